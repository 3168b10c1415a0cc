#include "engine/app/CallbackInputDrivers.h"

#include "engine/app/InputManager.h"
#include "platform/windows/Windowing.h"

#include <cstring>

namespace Engine
{
namespace Input
{
namespace Drivers
{
namespace Callback
{

CKeyboard::CKeyboard()
{
    std::memset(m_Keys, 0, sizeof(m_Keys));
}

bool CKeyboard::Init(const CDriverParams* params)
{
    return dynamic_cast<const CParams*>(params) != nullptr;
}

bool CKeyboard::GetState(BYTE keys[KEY_COUNT])
{
    std::memcpy(keys, m_Keys, sizeof(m_Keys));
    return true;
}

void CKeyboard::OnKeyDown(int key)
{
    if (key >= 0 && key < KEY_COUNT)
        m_Keys[key] = 1;
}

void CKeyboard::OnKeyUp(int key)
{
    if (key >= 0 && key < KEY_COUNT)
        m_Keys[key] = 0;
}

CMouse::CMouse(CMouseState* state) : m_pState(state), m_nWheel(0), m_nX(0), m_nY(0)
{
    std::memset(m_Buttons, 0, sizeof(m_Buttons));
    std::memset(m_Reported, 0, sizeof(m_Reported));
    std::memset(m_PressSeen, 0, sizeof(m_PressSeen));
    std::memset(m_ReleaseSeen, 0, sizeof(m_ReleaseSeen));
}

bool CMouse::Init(const CDriverParams* params)
{
    return dynamic_cast<const CParams*>(params) != nullptr;
}

bool CMouse::GetState(int x, int y, int, int, int& dx, int& dy, int& wheel, BYTE buttons[MOUSE_BUTTON_COUNT])
{
    wheel = m_nWheel;
    m_nWheel = 0;
    for (int b = 0; b < MOUSE_BUTTON_COUNT; ++b)
    {
        // One edge a call: a release the state has not seen goes first, then a press it has not
        // seen; what is left waits for the next call.
        if (m_Reported[b] && m_ReleaseSeen[b])
        {
            m_Reported[b] = 0;
            m_ReleaseSeen[b] = 0;
        }
        else if (!m_Reported[b] && m_PressSeen[b])
        {
            m_Reported[b] = 1;
            m_PressSeen[b] = 0;
            m_ReleaseSeen[b] = !m_Buttons[b];
        }
        else
        {
            m_Reported[b] = m_Buttons[b];
            m_PressSeen[b] = 0;
            m_ReleaseSeen[b] = 0;
        }
        buttons[b] = m_Reported[b];
    }
    int targetX = m_nX;
    int targetY = m_nY;
    if (m_pState && !m_pState->GetClamp())
    {
        // Without clamping the position follows the system cursor, also outside the window.
        POINT cursor{0, 0};
        GetCursorPos(&cursor);
        const HWND window = m_pState->GetManager() ? m_pState->GetManager()->GetWindow() : nullptr;
        if (window)
            ScreenToClient(window, &cursor);
        targetX = cursor.x;
        targetY = cursor.y;
    }
    // In 64 bits: positions far apart must not overflow the difference.
    const int64_t moveX = int64_t(targetX) - x;
    const int64_t moveY = int64_t(targetY) - y;
    dx = static_cast<int>(moveX < INT32_MIN ? INT32_MIN : moveX > INT32_MAX ? INT32_MAX : moveX);
    dy = static_cast<int>(moveY < INT32_MIN ? INT32_MIN : moveY > INT32_MAX ? INT32_MAX : moveY);
    return true;
}

void CMouse::OnWheel(int delta)
{
    m_nWheel = static_cast<int>(static_cast<uint32_t>(m_nWheel) + static_cast<uint32_t>(delta));
}

void CMouse::OnButtonUp(int button)
{
    if (button < 0 || button >= MOUSE_BUTTON_COUNT)
        return;
    m_Buttons[button] = 0;
    m_ReleaseSeen[button] = 1;
}

void CMouse::OnButtonDown(int button)
{
    if (button < 0 || button >= MOUSE_BUTTON_COUNT)
        return;
    m_Buttons[button] = 1;
    m_PressSeen[button] = 1;
}

void CMouse::OnMove(int x, int y)
{
    if (m_pState && m_pState->GetClamp())
    {
        m_nX = x;
        m_nY = y;
    }
}

} // namespace Callback
} // namespace Drivers
} // namespace Input
} // namespace Engine
