#pragma once
// Doubles for the controls tests: a null driver that keeps every quad it is asked to draw (with
// its rectangle and corner colours, in drawing order) and makes textures of its bitmaps' sizes, a
// scripted input layer that the manager finds through the window record's application, a probe
// control that writes the events it receives into a journal, and a fixture that puts a manager
// with its desktop over them.

#include "engine/controls/BaseControl.h"
#include "engine/controls/ControlsManager.h"
#include "engine/controls/Desktop.h"
#include "engine/controls/InputSource.h"
#include "engine/graphics/Window.h"
#include "tests/engine/graphics/RenderQueueTestSupport.h"
#include "tests/engine/sprites/FontTestSupport.h"
#include "tests/support/NullGraphics.h"
#include "tests/support/ScriptedInput.h"

#include <gtest/gtest.h>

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

using GraphicsTest::Text;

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

// The render-queue tests' driver, which keeps every draw with its vertices, on a window record
// that carries the scripted input; colours reach it as the controls give them.
class CQuadGraphics : public QueueTest::CQueueGraphics
{
public:
    CQuadGraphics(int width, int height, Engine::CWindow* window) : CQueueGraphics(width, height)
    {
        m_pWindow = window;
        swappedRedBlue = true;
        SetUpQueue();
    }

    // The quads drawn so far, in drawing order.
    std::vector<SQuadRecord> Quads() const
    {
        std::vector<SQuadRecord> out;
        for (const QueueTest::SDraw& draw : draws)
            for (size_t q = 0; q + 3 < draw.vertices.size(); q += 4)
            {
                const auto& tl = draw.vertices[q];
                const auto& br = draw.vertices[q + 2];
                out.push_back(SQuadRecord{CRect(Round(tl.x), Round(tl.y), Round(br.x), Round(br.y)), tl.color,
                                          draw.vertices[q + 1].color});
            }
        return out;
    }
    std::vector<std::string> Described() const
    {
        std::vector<std::string> out;
        for (const SQuadRecord& quad : Quads())
            out.push_back(quad.Describe());
        return out;
    }

    // Textures of the bitmaps' sizes, so that sprite files with pictures load.
    ref_ptr<Engine::Graphics::CHardwareTexture>
    CreateHardwareTexture(const Engine::Graphics::STextureDescription& description) override
    {
        const Engine::Graphics::CBitmap* bitmap = description.m_pBitmap.Get();
        return new QueueTest::CSizedHardwareTexture(this, bitmap ? bitmap->GetWidth() : 1, bitmap ? bitmap->GetHeight() : 1);
    }
    // Gives the line batch its buffers, so that line drawers collect and draw segments.
    void EnableLines() { ASSERT_TRUE(GetLineBatch().CreateBuffers()); }
    // Line lists are kept as segments "x1,y1-x2,y2" in screen coordinates; the rest as quads.
    void DrawPrimitive(int type, const ref_ptr<Engine::Graphics::CVertexBuffer>& vertices, int first, int count,
                       const ref_ptr<Engine::Graphics::CIndexBuffer>& indices) override
    {
        if (type != Engine::Graphics::PRIM_LINE_LIST)
        {
            CQueueGraphics::DrawPrimitive(type, vertices, first, count, indices);
            return;
        }
        const auto* buffer = static_cast<const QueueTest::CMemoryVertexBuffer*>(vertices.Get());
        const auto* vertex = reinterpret_cast<const Engine::Graphics::SLineVertex*>(buffer->Memory()) + 2 * first;
        for (int i = 0; i < count; ++i, vertex += 2)
            lines.push_back(Text("%g,%g-%g,%g", vertex[0].x, vertex[0].y, vertex[1].x, vertex[1].y));
    }
    std::vector<std::string> lines;

private:
    static int Round(float v) { return static_cast<int>(v < 0 ? v - 0.5f : v + 0.5f); }
};

using Tests::CScriptedInput;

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

    // One frame of the manager's input with the mouse at desktop (x, y), the left button as given.
    void Frame(int x, int y, bool left)
    {
        m_Input.Poll(x, y, left);
        m_Manager.ProcessInput();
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

// A fixture with a parent probe over the desktop (800 x 600 at its origin) that notes the
// notifications, commands and menu cancellations it receives, as "notify <code> from <id>" (with
// " with <id>" for a control as extra object), "command <id> from <id>" and "cancel from <id>".
class ParentFixture : public ControlsFixture
{
protected:
    ParentFixture() { NewParent(); }
    // The manager closes the tree after the notes are gone.
    ~ParentFixture() override { m_pParent->answer = nullptr; }

    // Replaces the parent (and so everything made under it) with a new one.
    void NewParent()
    {
        if (m_pParent)
        {
            m_pParent->answer = nullptr;
            m_pParent->Destroy();
        }
        m_pParent = Make("parent", 0, 0, 800, 600, Engine::Controls::STYLE_VISIBLE);
        m_pParent->answer = [this](CControlEvent& event) {
            const std::string note = Note(event);
            if (!note.empty())
                m_Notes.push_back(note);
            return -1;
        };
    }
    static int IdOf(const Engine::CReferenced* object)
    {
        const auto* control = dynamic_cast<const CBaseControl*>(object);
        return control ? control->GetID() : -1;
    }
    static std::string Note(const CControlEvent& event)
    {
        using namespace Engine::Controls;
        switch (event.m_nKind)
        {
        case EVENT_NOTIFY:
            return Text("notify %d from %d", event.m_nNotifyCode, event.m_nNotifyID) +
                   (event.m_pExtra ? Text(" with %d", IdOf(event.m_pExtra)) : "");
        case EVENT_COMMAND:
            return Text("command %d from %d", event.m_nCommandID, IdOf(event.m_pControl));
        case EVENT_MENUCANCEL:
            return Text("cancel from %d", IdOf(event.m_pControl));
        default:
            return "";
        }
    }
    std::vector<std::string> TakeNotes()
    {
        std::vector<std::string> out;
        out.swap(m_Notes);
        return out;
    }

    ref_ptr<CProbe> m_pParent;
    std::vector<std::string> m_Notes;
};

// Counts the runs of a handler list.
class CCountingHandler : public Engine::Controls::IControlEventHandler
{
public:
    explicit CCountingHandler(int* count) : m_pCount(count) {}
    bool Invoke(const ref_ptr<CBaseControl>&, Engine::Controls::CEventControlParams*) override
    {
        return ++*m_pCount, true;
    }

private:
    int* m_pCount;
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
