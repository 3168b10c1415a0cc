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
    wheel = m_nWheel;
    m_nWheel = 0;
    int edges[MOUSE_BUTTON_COUNT] = {};
    m_Buttons.Read(buttons, edges);
    int targetX = m_nX;
    int targetY = m_nY;
    const bool clamped = !m_pState || m_pState->GetClamp();
    bool placed = false;
    for (int b = 0; b < MOUSE_BUTTON_COUNT; ++b)
    {
        using CKeeper = CEdgeKeeper<MOUSE_BUTTON_COUNT>;
        SEdgePlace* place = edges[b] == CKeeper::EDGE_PRESS     ? &m_PressPlaces[b]
                            : edges[b] == CKeeper::EDGE_RELEASE ? &m_ReleasePlaces[b]
                                                                : nullptr;
        if (!place)
        {
            // No edge now: none is waiting either, and the places of repeated messages go.
            m_PressPlaces[b].m_bKept = false;
            m_ReleasePlaces[b].m_bKept = false;
            continue;
        }
        if (place->m_bKept && clamped && !placed)
        {
            targetX = place->m_nX;
            targetY = place->m_nY;
            placed = true;
        }
        place->m_bKept = false;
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
    m_nWheel = static_cast<int>(static_cast<uint32_t>(m_nWheel) + static_cast<uint32_t>(delta));
}

void CMouse::KeepPlace(SEdgePlace& place) const
{
    if (place.m_bKept)
        return;
    place.m_bKept = true;
    place.m_nX = m_nX;
    place.m_nY = m_nY;
}

void CMouse::OnButtonUp(int button)
{
    if (button >= 0 && button < MOUSE_BUTTON_COUNT)
        KeepPlace(m_ReleasePlaces[button]);
    m_Buttons.OnUp(button);
}

void CMouse::OnButtonDown(int button)
{
    if (button >= 0 && button < MOUSE_BUTTON_COUNT)
        KeepPlace(m_PressPlaces[button]);
    m_Buttons.OnDown(button);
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
