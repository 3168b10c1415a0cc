/*
 * Keyboard and mouse drivers that collect window messages between polls and hand them over once
 * per poll. OnKeyDown/OnKeyUp and OnButtonDown/OnButtonUp queue edges in a CEdgeKeeper, OnWheel
 * adds up wheel deltas, and OnMove records the last position. GetState then drains everything
 * gathered since the previous poll. Init accepts only this namespace's CParams, so a driver given
 * another driver family's parameters fails to initialise.
 */
#include "engine/app/CallbackInputDrivers.h"

#include "engine/app/InputManager.h"
#include "platform/windows/Windowing.h"


namespace Engine
{
namespace Input
{
namespace Drivers
{
namespace Callback
{

bool CKeyboard::Init(const CDriverParams* params)
{
    return dynamic_cast<const CParams*>(params) != nullptr;
}

bool CKeyboard::GetState(BYTE keys[KEY_COUNT])
{
    m_Keys.Read(keys);
    return true;
}

void CKeyboard::OnKeyDown(int key)
{
    m_Keys.OnDown(key);
}

void CKeyboard::OnKeyUp(int key)
{
    m_Keys.OnUp(key);
}

CMouse::CMouse(CMouseState* state) : m_pState(state), m_nWheel(0), m_nX(0), m_nY(0) {}

bool CMouse::Init(const CDriverParams* params)
{
    return dynamic_cast<const CParams*>(params) != nullptr;
}

bool CMouse::GetState(int x, int y, int, int, int& dx, int& dy, int& wheel, BYTE buttons[MOUSE_BUTTON_COUNT])
{
    // The wheel total is returned and then reset, so each delta is reported exactly once.
    wheel = m_nWheel;
    m_nWheel = 0;
    CEdgeKeeper<MOUSE_BUTTON_COUNT>::SPlace places[MOUSE_BUTTON_COUNT];
    m_Buttons.Read(buttons, places);
    int targetX = m_nX;
    int targetY = m_nY;
    // A null state counts as clamping, so the unclamped branch below only runs with a non-null
    // m_pState.
    const bool clamped = !m_pState || m_pState->GetClamp();
    // The first button in index order that has an edge in this read decides the target. For
    // example, with button 0 pressed at (10,20) and a last move to (50,60), this poll moves to
    // (10,20) and the next poll moves to (50,60).
    for (const auto& place : places)
    {
        if (place.m_bEdge && clamped)
        {
            targetX = place.m_nX;
            targetY = place.m_nY;
            break;
        }
    }
    if (!clamped)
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
    // The sum is done in unsigned arithmetic so that an overflowing total wraps instead of being
    // undefined.
    m_nWheel = static_cast<int>(static_cast<uint32_t>(m_nWheel) + static_cast<uint32_t>(delta));
}

void CMouse::OnButtonUp(int button)
{
    // The edge is tagged with the last clamped move position; while clamping is off, m_nX and m_nY
    // keep their old values.
    m_Buttons.OnUp(button, m_nX, m_nY);
}

void CMouse::OnButtonDown(int button)
{
    m_Buttons.OnDown(button, m_nX, m_nY);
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
