#pragma once
// The input layer and clipboard as the controls manager reads them (engine/controls/InputSource.h),
// scripted by a test or a benchmark: the key table, the key-record queue, the mouse buttons of this
// and the previous poll, the position with its movement, and a clipboard text. It is also the
// graphics layer's null application, so a window record can carry it to the manager. Header-only.
#include "engine/controls/InputSource.h"
#include "tests/support/NullGraphics.h"

#include <vector>

namespace Tests
{

class CScriptedInput : public CNullApplication, public Engine::Controls::IControlsInputSource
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

// An application whose input layer is a scripted one (`m_Input`), as the controls read it; with
// `m_bScripted` cleared the application's own input layer answers again.
template <class TApplication> class CScriptedInputApplication : public TApplication
{
public:
    using TApplication::TApplication;

    const BYTE* GetKeyTable() override { return m_bScripted ? m_Input.GetKeyTable() : TApplication::GetKeyTable(); }
    int GetKeyRecordCount() override
    {
        return m_bScripted ? m_Input.GetKeyRecordCount() : TApplication::GetKeyRecordCount();
    }
    Engine::Controls::SKeyRecord GetKeyRecord(int index) override
    {
        return m_bScripted ? m_Input.GetKeyRecord(index) : TApplication::GetKeyRecord(index);
    }
    void ClearKeyRecords() override { m_bScripted ? m_Input.ClearKeyRecords() : TApplication::ClearKeyRecords(); }
    bool IsMouseButtonDown(int button) override
    {
        return m_bScripted ? m_Input.IsMouseButtonDown(button) : TApplication::IsMouseButtonDown(button);
    }
    bool WasMouseButtonDown(int button) override
    {
        return m_bScripted ? m_Input.WasMouseButtonDown(button) : TApplication::WasMouseButtonDown(button);
    }
    void GetMousePosition(int& x, int& y) override
    {
        m_bScripted ? m_Input.GetMousePosition(x, y) : TApplication::GetMousePosition(x, y);
    }
    void GetMouseMovement(int& x, int& y) override
    {
        m_bScripted ? m_Input.GetMouseMovement(x, y) : TApplication::GetMouseMovement(x, y);
    }

    bool m_bScripted = true;
    CScriptedInput m_Input;
};

} // namespace Tests
