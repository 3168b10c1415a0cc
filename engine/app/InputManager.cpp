/*
 * Implements the per-frame input states. The keyboard and mouse first copy their current tables
 * into the previous ones, then ask their driver for new ones; the press queries compare the two.
 * The accelerometer holder only copies its driver's values. Each state owns its driver through a
 * unique pointer, so SetDriver deletes the old one.
 */
#include "engine/app/InputManager.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace Engine
{
namespace Input
{

CKeyboardState::CKeyboardState(CInputManager* manager) : m_pManager(manager)
{
    std::memset(m_Keys, 0, sizeof(m_Keys));
    std::memset(m_PreviousKeys, 0, sizeof(m_PreviousKeys));
}

CKeyboardState::~CKeyboardState() = default;

void CKeyboardState::SetDriver(CKeyboardDriver* driver)
{
    m_pDriver.reset(driver);
}

void CKeyboardState::Poll()
{
    // The copy happens even without a driver, so a key counts as pressed for one poll only; with
    // no driver nothing is pressed afterwards.
    std::memcpy(m_PreviousKeys, m_Keys, sizeof(m_Keys));
    if (m_pDriver)
        m_pDriver->GetState(m_Keys);
}

bool CKeyboardState::IsKeyDown(int key) const
{
    // The range check comes first, so keys such as -1 or 256 never index the arrays.
    return key >= 0 && key < KEY_COUNT && m_Keys[key] != 0;
}

bool CKeyboardState::WasKeyDown(int key) const
{
    return key >= 0 && key < KEY_COUNT && m_PreviousKeys[key] != 0;
}

bool CKeyboardState::IsKeyPressed(int key) const
{
    return IsKeyDown(key) && !WasKeyDown(key);
}

CMouseState::CMouseState(CInputManager* manager)
    : m_nScreenWidth(0), m_nScreenHeight(0), m_pManager(manager), m_nReserved(0), m_bClamp(true), m_nDX(0), m_nDY(0),
      m_nWheelDelta(0), m_nX(0), m_nY(0), m_nWheelTotal(0)
{
    std::memset(m_Buttons, 0, sizeof(m_Buttons));
    std::memset(m_PreviousButtons, 0, sizeof(m_PreviousButtons));
}

CMouseState::~CMouseState() = default;

void CMouseState::SetDriver(CMouseDriver* driver)
{
    m_pDriver.reset(driver);
}

void CMouseState::SetScreenSize(int width, int height)
{
    m_nScreenWidth = width;
    m_nScreenHeight = height;
}

bool CMouseState::Poll()
{
    // Counted even when there is no driver or it fails.
    ++m_nPolls;
    std::memcpy(m_PreviousButtons, m_Buttons, sizeof(m_Buttons));
    if (!m_pDriver)
        return false;
    int dx = 0;
    int dy = 0;
    int wheel = 0;
    // On failure, the position, deltas and wheel keep the last poll's values.
    if (!m_pDriver->GetState(m_nX, m_nY, m_nScreenWidth, m_nScreenHeight, dx, dy, wheel, m_Buttons))
        return false;
    // 64-bit sums: a driver's movement must not overflow the position.
    int64_t x = int64_t(m_nX) + dx;
    int64_t y = int64_t(m_nY) + dy;
    if (m_bClamp)
    {
        // For example, on a screen 800 wide, x 790 with dx 30 gives 820, clamped to 799, so m_nDX
        // becomes 9. A zero or negative size collapses the range to [0, 0].
        x = std::clamp<int64_t>(x, 0, std::max(m_nScreenWidth - 1, 0));
        y = std::clamp<int64_t>(y, 0, std::max(m_nScreenHeight - 1, 0));
    }
    else
    {
        x = std::clamp<int64_t>(x, INT32_MIN, INT32_MAX);
        y = std::clamp<int64_t>(y, INT32_MIN, INT32_MAX);
    }
    m_nDX = static_cast<int>(x - m_nX);
    m_nDY = static_cast<int>(y - m_nY);
    m_nWheelDelta = wheel;
    m_nX = static_cast<int>(x);
    m_nY = static_cast<int>(y);
    // Wraps like the 32-bit counter it is, without overflowing.
    m_nWheelTotal = static_cast<int>(static_cast<uint32_t>(m_nWheelTotal) + static_cast<uint32_t>(m_nWheelDelta));
    return true;
}

bool CMouseState::IsButtonDown(int button) const
{
    return button >= 0 && button < MOUSE_BUTTON_COUNT && m_Buttons[button] != 0;
}

bool CMouseState::WasButtonDown(int button) const
{
    return button >= 0 && button < MOUSE_BUTTON_COUNT && m_PreviousButtons[button] != 0;
}

bool CMouseState::IsButtonPressed(int button) const
{
    return IsButtonDown(button) && !WasButtonDown(button);
}

void CAccelerometerHolder::Poll()
{
    if (m_pDriver)
        m_pDriver->GetValues(m_fX, m_fY, m_fZ, m_nFirst, m_nSecond);
}

// The four states store this manager's pointer; m_hWnd stays null until SetWindow.
CInputManager::CInputManager(CApplication* application)
    : m_pApplication(application), m_Mouse(this), m_Keyboard(this), m_Touch(this), m_Accelerometer(this),
      m_hWnd(nullptr)
{
}

} // namespace Input
} // namespace Engine
