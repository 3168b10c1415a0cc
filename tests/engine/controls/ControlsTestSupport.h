#pragma once
// Doubles for the controls tests: a null driver that keeps every quad it is asked to draw (with
// its rectangle and corner colours, in drawing order), a scripted input layer that the manager
// finds through the window record's application, a probe control that writes the events it
// receives into a journal, and a fixture that puts a manager with its desktop over them.

#include "engine/controls/BaseControl.h"
#include "engine/controls/ControlsManager.h"
#include "engine/controls/Desktop.h"
#include "engine/controls/InputSource.h"
#include "engine/graphics/Window.h"
#include "tests/engine/sprites/FontTestSupport.h"
#include "tests/support/NullGraphics.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ControlsTest
{

using Engine::ref_ptr;
using Engine::weak_ptr;
using Engine::Controls::CBaseControl;
using Engine::Controls::CControlEvent;
using Engine::Controls::CControlsManager;
using Engine::Geometry::CRect;

inline std::string Text(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline std::string Text(const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    return buffer;
}

// One drawn quad: its rectangle (rounded to whole pixels) and the colour of its top-left and
// top-right corners.
struct SQuadRecord
{
    CRect m_Rect;
    uint32_t m_nColor;
    uint32_t m_nRightColor;

    std::string Describe() const
    {
        return Text("(%d,%d %dx%d) %08X", m_Rect.left, m_Rect.top, m_Rect.right - m_Rect.left,
                    m_Rect.bottom - m_Rect.top, m_nColor);
    }
};

class CMemoryVertexBuffer : public Engine::Graphics::CVertexBuffer
{
public:
    CMemoryVertexBuffer(Engine::Graphics::CGraphics* graphics, int count, int stride)
        : CVertexBuffer(graphics), m_Memory(size_t(count) * size_t(stride)), m_nOffset(0)
    {
    }
    void Lock(int offset, int, bool) override { m_nOffset = size_t(offset); }
    void Unlock() override {}
    void* GetLockedPointer() override { return m_Memory.data() + m_nOffset; }
    const uint8_t* Memory() const { return m_Memory.data(); }

private:
    std::vector<uint8_t> m_Memory;
    size_t m_nOffset;
};

// The null driver with a real render queue whose quads are kept, colours as the controls give them.
class CQuadGraphics : public Tests::CNullGraphics
{
public:
    std::vector<SQuadRecord> quads;
    std::vector<std::string> states;

    CQuadGraphics(int width, int height, Engine::CWindow* window) : CNullGraphics(width, height, window)
    {
        m_RenderQueue.CreateVertexBuffer();
        m_RenderQueue.AllocateCommands();
    }
    bool UsesSwappedRedBlue() override { return true; }
    Engine::ref_ptr<Engine::Graphics::CVertexBuffer> CreateVertexBuffer(int count, int stride, int, bool) override
    {
        m_pBuffer = new CMemoryVertexBuffer(this, count, stride);
        return m_pBuffer.Get();
    }
    void DrawPrimitive(int, const Engine::ref_ptr<Engine::Graphics::CVertexBuffer>&, int first, int count,
                       const Engine::ref_ptr<Engine::Graphics::CIndexBuffer>&) override
    {
        CNullGraphics::DrawPrimitive(0, nullptr, 0, 0, nullptr);
        const auto* quad = reinterpret_cast<const Engine::Graphics::SQuad*>(m_pBuffer->Memory()) + first;
        for (int i = 0; i < count; ++i, ++quad)
        {
            const auto& tl = quad->v[0];
            const auto& br = quad->v[2];
            quads.push_back(SQuadRecord{CRect(Round(tl.x), Round(tl.y), Round(br.x), Round(br.y)), tl.color,
                                        quad->v[1].color});
        }
    }
    void gSwitch(int state, bool on) override { states.push_back(Text("switch %d %d", state, on)); }
    void SetBlendFunc(int source, int destination, int) override
    {
        states.push_back(Text("blend %d %d", source, destination));
    }

    std::vector<std::string> Described() const
    {
        std::vector<std::string> out;
        for (const SQuadRecord& quad : quads)
            out.push_back(quad.Describe());
        return out;
    }

private:
    static int Round(float v) { return static_cast<int>(v < 0 ? v - 0.5f : v + 0.5f); }
    Engine::ref_ptr<CMemoryVertexBuffer> m_pBuffer;
};

// The input layer as a test scripts it.
class CScriptedInput : public Tests::CNullApplication, public Engine::Controls::IControlsInputSource
{
public:
    BYTE keys[256] = {};
    std::vector<Engine::Controls::SKeyRecord> records;
    bool buttons[3] = {};
    bool previousButtons[3] = {};
    int x = 0, y = 0, dx = 0, dy = 0;
    Engine::CWideString clipboard;

    const BYTE* GetKeyTable() override { return keys; }
    int GetKeyRecordCount() override { return static_cast<int>(records.size()); }
    Engine::Controls::SKeyRecord GetKeyRecord(int index) override { return records[size_t(index)]; }
    void ClearKeyRecords() override { records.clear(); }
    bool IsMouseButtonDown(int button) override { return buttons[button]; }
    bool WasMouseButtonDown(int button) override { return previousButtons[button]; }
    void GetMousePosition(int& outX, int& outY) override
    {
        outX = x;
        outY = y;
    }
    void GetMouseMovement(int& outX, int& outY) override
    {
        outX = dx;
        outY = dy;
    }
    Engine::CWideString GetClipboardText() override { return clipboard; }
    void SetClipboardText(const Engine::CWideString& text) override { clipboard = text; }

    // A new poll: the buttons become the previous ones, the mouse moves to (newX, newY).
    void Poll(int newX, int newY, bool left, bool right = false, bool middle = false)
    {
        for (int b = 0; b < 3; ++b)
            previousButtons[b] = buttons[b];
        buttons[0] = left;
        buttons[1] = right;
        buttons[2] = middle;
        dx = newX - x;
        dy = newY - y;
        x = newX;
        y = newY;
    }
    void Key(int kind, int key, char16_t character = 0) { records.push_back({kind, key, character}); }
};

// The event kinds by name, for journals.
inline const char* KindName(int kind)
{
    static const std::map<int, const char*> names = {
        {1, "tracking"},   {7, "command"},     {8, "notify"},      {9, "timer"},        {10, "create"},
        {11, "destroy"},   {12, "childcreated"}, {14, "move"},     {15, "ncmove"},      {16, "enter"},
        {17, "leave"},     {18, "ldown"},      {19, "lup"},        {20, "rdown"},       {21, "rup"},
        {22, "mdown"},     {23, "mup"},        {24, "ncldown"},    {25, "nclup"},       {26, "ncrdown"},
        {27, "ncrup"},     {28, "ncmdown"},    {29, "ncmup"},      {31, "keydown"},     {32, "keyup"},
        {33, "char"},      {34, "released"},   {35, "captureset"}, {36, "cancelled"},   {37, "killfocus"},
        {38, "setfocus"},  {40, "setcursor"}};
    auto it = names.find(kind);
    return it == names.end() ? "?" : it->second;
}

// A control that notes every event it receives as "name:kind" (with the fields that matter for
// the kind), then answers through `answer` (default: the base behaviour).
class CProbe : public CBaseControl
{
public:
    CProbe(std::vector<std::string>* journal, const char* name) : m_pJournal(journal), m_Name(name) {}

    bool OnEvent(CControlEvent& event) override
    {
        if (m_pJournal && (!m_bQuietCursor || event.m_nKind != Engine::Controls::EVENT_SETCURSOR))
            m_pJournal->push_back(Describe(event));
        if (answer)
        {
            int result = answer(event);
            if (result >= 0)
                return result != 0;
        }
        return CBaseControl::OnEvent(event);
    }

    std::string Describe(const CControlEvent& event) const
    {
        using namespace Engine::Controls;
        std::string text = m_Name + ":" + KindName(event.m_nKind);
        const int kind = event.m_nKind == EVENT_NCTRACKING ? event.m_nOriginalKind : event.m_nKind;
        if (event.m_nKind == EVENT_NCTRACKING)
            text += std::string("(") + KindName(kind) + ")";
        if ((kind >= EVENT_MOUSEMOVE && kind <= EVENT_MOUSEMOVE + 1) || (kind >= 18 && kind <= 29))
            text += Text(" %d,%d hit %d", event.m_x, event.m_y, event.m_nHitCode);
        if (kind == EVENT_KEYDOWN || kind == EVENT_KEYUP)
            text += Text(" %d flags %d", event.m_nKey, event.m_nFlags);
        if (kind == EVENT_CHAR)
            text += Text(" '%c'", char(event.m_wChar));
        return text;
    }

    // -1: the base behaviour; 0 or 1: the answer.
    std::function<int(CControlEvent&)> answer;
    bool m_bQuietCursor = true;

private:
    std::vector<std::string>* m_pJournal;
    std::string m_Name;
};

// A manager with its desktop (800 x 600) over the quad-keeping driver and the scripted input.
class ControlsFixture : public ::testing::Test
{
protected:
    ControlsFixture() : m_Window(&m_Input), m_Graphics(800, 600, &m_Window), m_Manager(&m_Graphics)
    {
        m_Manager.Create(&m_Graphics);
    }

    // A probe created under `parent` (the desktop when null).
    ref_ptr<CProbe> Make(const char* name, int x, int y, int width, int height, uint32_t style,
                         CBaseControl* parent = nullptr, int id = 0)
    {
        ref_ptr<CProbe> probe = new CProbe(&m_Journal, name);
        ref_ptr<Engine::Controls::CDesktop> desktop = m_Manager.GetDesktop();
        probe->Create(&m_Manager, parent ? parent : desktop.Get(), x, y, width, height, name, style, id);
        return probe;
    }

    // The journal since the last call.
    std::vector<std::string> Take()
    {
        std::vector<std::string> out;
        out.swap(m_Journal);
        return out;
    }

    std::vector<std::string> m_Journal;
    CScriptedInput m_Input;
    Engine::CWindow m_Window;
    CQuadGraphics m_Graphics;
    CControlsManager m_Manager;
};

// A symbol font whose glyphs are untextured frames of the given sizes per character.
inline ref_ptr<Engine::Graphics::CFont> MakeSymbolFont(Engine::Graphics::CGraphics* graphics,
                                                       const std::u16string& characters, int width, int height)
{
    ref_ptr<FontTest::CSprFile> file =
        FontTest::MakeGlyphFile(graphics, "glyphs", FontTest::SameSizes(characters.size(), width, height));
    return graphics->CreateFont(file.Get(), FontTest::Describe(characters));
}

} // namespace ControlsTest
