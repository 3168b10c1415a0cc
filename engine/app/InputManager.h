#pragma once
// The input layer of the application (Engine::Input): keyboard, mouse, touch-screen and
// accelerometer states, each with its exchangeable driver (InputDrivers.h). The keyboard and mouse
// keep the current and the previous frame, so a key or button counts as pressed in a frame when it
// is down now and was not down in the previous frame. The keyboard also queues its key and
// character events for the controls. Key codes are engine key codes (numbered like DirectInput
// scan codes, 0-255). Used from the main thread only.

#include "engine/app/InputDrivers.h"

#include <memory>
#include <vector>

namespace Engine
{

class CApplication;

namespace Input
{

class CInputManager;

// Kinds of keyboard events.
enum EKeyboardEventKind
{
    KEY_EVENT_DOWN = 1,
    KEY_EVENT_UP = 2,
    KEY_EVENT_CHAR = 3,
};

struct SKeyboardEvent
{
    int m_nKind = 0;
    // The engine key; 0 for characters.
    int m_nKey = 0;
    // The character; 0 for keys.
    char16_t m_Char = 0;

    bool operator==(const SKeyboardEvent& other) const = default;
};

class CKeyboardState
{
public:
    explicit CKeyboardState(CInputManager* manager);
    ~CKeyboardState();
    CKeyboardState(const CKeyboardState&) = delete;
    CKeyboardState& operator=(const CKeyboardState&) = delete;

    // Takes the driver (null: none), deleting the one held.
    void SetDriver(CKeyboardDriver* driver);
    CKeyboardDriver* GetDriver() const { return m_pDriver.get(); }
    // Hands the driver over to the caller.
    CKeyboardDriver* ReleaseDriver() { return m_pDriver.release(); }

    // Once per frame: the current table becomes the previous one and the driver reports the new one.
    void Poll();

    // Keys outside 0-255 are never down.
    bool IsKeyDown(int key) const;
    bool WasKeyDown(int key) const;
    // Down now and not in the previous frame.
    bool IsKeyPressed(int key) const;
    const BYTE* GetKeys() const { return m_Keys; }
    const BYTE* GetPreviousKeys() const { return m_PreviousKeys; }

    // The events of the window's key and character messages, until the controls drain them. The
    // queue has no cap.
    void QueueEvent(const SKeyboardEvent& event) { m_Events.push_back(event); }
    std::vector<SKeyboardEvent>& GetEvents() { return m_Events; }

    CInputManager* GetManager() const { return m_pManager; }

private:
    std::unique_ptr<CKeyboardDriver> m_pDriver;
    BYTE m_Keys[KEY_COUNT];
    BYTE m_PreviousKeys[KEY_COUNT];
    CInputManager* m_pManager;
    std::vector<SKeyboardEvent> m_Events;
};

class CMouseState
{
public:
    explicit CMouseState(CInputManager* manager);
    ~CMouseState();
    CMouseState(const CMouseState&) = delete;
    CMouseState& operator=(const CMouseState&) = delete;

    void SetDriver(CMouseDriver* driver);
    CMouseDriver* GetDriver() const { return m_pDriver.get(); }
    CMouseDriver* ReleaseDriver() { return m_pDriver.release(); }

    // Once per frame (and when the window becomes active): the buttons become the previous ones,
    // the driver reports movement, wheel and buttons, and the position moves (clamped to the
    // screen when the clamp flag is set); dx and dy are the movement actually applied. False when
    // there is no driver or it failed.
    bool Poll();

    void SetScreenSize(int width, int height);
    int GetScreenWidth() const { return m_nScreenWidth; }
    int GetScreenHeight() const { return m_nScreenHeight; }
    void SetClamp(bool clamp) { m_bClamp = clamp; }
    bool GetClamp() const { return m_bClamp; }

    // Buttons 0 left, 1 right, 2 middle; others are never down.
    bool IsButtonDown(int button) const;
    bool WasButtonDown(int button) const;
    bool IsButtonPressed(int button) const;

    int GetX() const { return m_nX; }
    int GetY() const { return m_nY; }
    void SetPosition(int x, int y)
    {
        m_nX = x;
        m_nY = y;
    }
    int GetDX() const { return m_nDX; }
    int GetDY() const { return m_nDY; }
    int GetWheelDelta() const { return m_nWheelDelta; }
    // Polls so far: tells one input frame from the next to a reader that runs several times in
    // one (the logic ticks of a frame all see the frame's press edges).
    unsigned GetPollCount() const { return m_nPolls; }
    int GetWheelTotal() const { return m_nWheelTotal; }

    CInputManager* GetManager() const { return m_pManager; }

private:
    std::unique_ptr<CMouseDriver> m_pDriver;
    int m_nScreenWidth;
    int m_nScreenHeight;
    CInputManager* m_pManager;
    BYTE m_Buttons[MOUSE_BUTTON_COUNT];
    BYTE m_PreviousButtons[MOUSE_BUTTON_COUNT];
    BYTE m_nReserved;
    bool m_bClamp;
    int m_nDX;
    int m_nDY;
    int m_nWheelDelta;
    int m_nX;
    int m_nY;
    int m_nWheelTotal;
    unsigned m_nPolls = 0;
};

class CTouchHolder
{
public:
    explicit CTouchHolder(CInputManager* manager) : m_pManager(manager) {}

    void SetDriver(CTouchScreenDriver* driver) { m_pDriver.reset(driver); }
    CTouchScreenDriver* GetDriver() const { return m_pDriver.get(); }
    CTouchScreenDriver* ReleaseDriver() { return m_pDriver.release(); }
    std::vector<STouch>& GetTouches() { return m_Touches; }
    CInputManager* GetManager() const { return m_pManager; }

private:
    CInputManager* m_pManager;
    std::unique_ptr<CTouchScreenDriver> m_pDriver;
    std::vector<STouch> m_Touches;
};

class CAccelerometerHolder
{
public:
    explicit CAccelerometerHolder(CInputManager* manager) : m_pManager(manager) {}

    void SetDriver(CAccelerometerDriver* driver) { m_pDriver.reset(driver); }
    CAccelerometerDriver* GetDriver() const { return m_pDriver.get(); }
    CAccelerometerDriver* ReleaseDriver() { return m_pDriver.release(); }
    // Asks the driver for its values.
    void Poll();

    float m_fX = 0.0f;
    float m_fY = 0.0f;
    float m_fZ = 0.0f;
    int m_nFirst = 0;
    int m_nSecond = 0;

    CInputManager* GetManager() const { return m_pManager; }

private:
    CInputManager* m_pManager;
    std::unique_ptr<CAccelerometerDriver> m_pDriver;
};

class CInputManager
{
public:
    explicit CInputManager(CApplication* application);
    CInputManager(const CInputManager&) = delete;
    CInputManager& operator=(const CInputManager&) = delete;

    CApplication* GetApplication() const { return m_pApplication; }
    CMouseState& GetMouse() { return m_Mouse; }
    CKeyboardState& GetKeyboard() { return m_Keyboard; }
    CTouchHolder& GetTouch() { return m_Touch; }
    CAccelerometerHolder& GetAccelerometer() { return m_Accelerometer; }
    // The main window, once the graphics object has made it.
    HWND GetWindow() const { return m_hWnd; }
    void SetWindow(HWND window) { m_hWnd = window; }

private:
    CApplication* m_pApplication;
    CMouseState m_Mouse;
    CKeyboardState m_Keyboard;
    CTouchHolder m_Touch;
    CAccelerometerHolder m_Accelerometer;
    HWND m_hWnd;
};

} // namespace Input
} // namespace Engine
