#pragma once
// A mouse driver the tests script: each poll moves the state to the set point with the set
// buttons, the buttons of the poll before becoming the previous ones.

#include "engine/app/InputDrivers.h"
#include "engine/app/InputManager.h"

#include <cstring>

namespace BoardTest
{

class CScriptedMouse : public Engine::Input::CMouseDriver
{
public:
    bool Init(const Engine::Input::CDriverParams*) override { return true; }
    void Release() override {}
    void Acquire() override {}
    void Unacquire() override {}
    bool GetState(int x, int y, int, int, int& dx, int& dy, int& wheel,
                  BYTE buttons[Engine::Input::MOUSE_BUTTON_COUNT]) override
    {
        dx = m_nX - x;
        dy = m_nY - y;
        wheel = 0;
        std::memset(buttons, 0, Engine::Input::MOUSE_BUTTON_COUNT);
        buttons[0] = m_bLeft ? 0x80 : 0;
        buttons[1] = m_bRight ? 0x80 : 0;
        return true;
    }
    void OnWheel(int) override {}
    void OnButtonUp(int) override {}
    void OnButtonDown(int) override {}
    void OnMove(int, int) override {}

    int m_nX = 0;
    int m_nY = 0;
    bool m_bLeft = false;
    bool m_bRight = false;
};

// An input manager whose mouse the test moves and clicks, poll by poll.
class CMouseScript
{
public:
    CMouseScript() : m_Input(nullptr)
    {
        m_pMouse = new CScriptedMouse();
        m_Input.GetMouse().SetDriver(m_pMouse);
        m_Input.GetMouse().SetScreenSize(800, 600);
    }
    // One poll with the mouse at (x, y) and the buttons.
    void Poll(int x, int y, bool left, bool right = false)
    {
        m_pMouse->m_nX = x;
        m_pMouse->m_nY = y;
        m_pMouse->m_bLeft = left;
        m_pMouse->m_bRight = right;
        m_Input.GetMouse().Poll();
    }
    Engine::Input::CInputManager& Get() { return m_Input; }

private:
    Engine::Input::CInputManager m_Input;
    CScriptedMouse* m_pMouse;
};

} // namespace BoardTest
