#pragma once
// The window-message ("Callback") input drivers: the application's window event slots feed them
// key, button, wheel, move and touch messages, and the frame's poll reads what they gathered.

#include "engine/app/InputDrivers.h"

namespace Engine
{
namespace Input
{

class CMouseState;

namespace Drivers
{
namespace Callback
{

class CKeyboard : public CKeyboardDriver
{
public:
    class CParams : public CDriverParams
    {
    };

    CKeyboard();

    bool Init(const CDriverParams* params) override;
    void Release() override {}
    void Acquire() override {}
    void Unacquire() override {}
    bool GetState(BYTE keys[KEY_COUNT]) override;
    // Keys outside 0-255 (the window gives -1 for keys the engine does not know) are ignored.
    void OnKeyDown(int key) override;
    void OnKeyUp(int key) override;

private:
    BYTE m_Keys[KEY_COUNT];
};

class CMouse : public CMouseDriver
{
public:
    class CParams : public CDriverParams
    {
    };

    explicit CMouse(CMouseState* state);

    bool Init(const CDriverParams* params) override;
    void Release() override {}
    void Acquire() override {}
    void Unacquire() override {}
    // The wheel gathered since the last call (then 0), the buttons, and the movement from the
    // state's position to the last message position (clamping state) or to the system cursor in
    // the window's client coordinates (no clamping). Always true.
    // No button message is lost between two calls: a press already released is reported down at
    // this call and up at the next, and a release followed by a new press is reported up at this
    // call and down at the next, so the state sees both edges.
    bool GetState(int x, int y, int width, int height, int& dx, int& dy, int& wheel,
                  BYTE buttons[MOUSE_BUTTON_COUNT]) override;
    void OnWheel(int delta) override;
    void OnButtonUp(int button) override;
    void OnButtonDown(int button) override;
    // Remembered only while the state clamps its position.
    void OnMove(int x, int y) override;

private:
    CMouseState* m_pState;
    int m_nWheel;
    // The buttons as the messages left them.
    BYTE m_Buttons[MOUSE_BUTTON_COUNT];
    // What the last call reported, and the edges the messages brought since then.
    BYTE m_Reported[MOUSE_BUTTON_COUNT];
    BYTE m_PressSeen[MOUSE_BUTTON_COUNT];
    BYTE m_ReleaseSeen[MOUSE_BUTTON_COUNT];
    int m_nX;
    int m_nY;
};

class CTouchScreen : public CTouchScreenDriver
{
public:
    class CParams : public CDriverParams
    {
    };

    void GetTouches(std::vector<STouch>& touches) override { touches = m_Touches; }
    void SetTouches(const std::vector<STouch>& touches) override { m_Touches = touches; }
    bool Init(const CDriverParams*) override { return true; }
    void Done() override {}

private:
    std::vector<STouch> m_Touches;
};

} // namespace Callback
} // namespace Drivers
} // namespace Input
} // namespace Engine
