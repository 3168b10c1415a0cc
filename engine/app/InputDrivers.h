#pragma once
// The exchangeable input drivers behind the input manager's device states: keyboard and mouse
// drivers read either the hardware state (DirectInput) or what the window's messages told them
// (the "Callback" drivers); touch-screen and accelerometer drivers hold what the window or the
// system reported. Every driver checks at Init that it was given its own parameter type.

#include "platform/kernel/Types.h"

#include <vector>

namespace Engine
{
namespace Input
{

// Parameters of a driver's Init; each driver derives its own.
class CDriverParams
{
public:
    virtual ~CDriverParams() = default;
};

constexpr int KEY_COUNT = 256;
constexpr int MOUSE_BUTTON_COUNT = 3;

class CKeyboardDriver
{
public:
    virtual ~CKeyboardDriver() = default;
    virtual bool Init(const CDriverParams* params) = 0;
    virtual void Release() = 0;
    virtual void Acquire() = 0;
    virtual void Unacquire() = 0;
    // The key table, one byte per engine key, 1 = down.
    virtual bool GetState(BYTE keys[KEY_COUNT]) = 0;
    virtual void OnKeyDown(int key) = 0;
    virtual void OnKeyUp(int key) = 0;
};

class CMouseDriver
{
public:
    virtual ~CMouseDriver() = default;
    virtual bool Init(const CDriverParams* params) = 0;
    virtual void Release() = 0;
    virtual void Acquire() = 0;
    virtual void Unacquire() = 0;
    // From the state's position and screen size: the movement, the wheel turned since the last
    // call, and the buttons (left, right, middle; 1 = down).
    virtual bool GetState(int x, int y, int width, int height, int& dx, int& dy, int& wheel,
                          BYTE buttons[MOUSE_BUTTON_COUNT]) = 0;
    virtual void OnWheel(int delta) = 0;
    virtual void OnButtonUp(int button) = 0;
    virtual void OnButtonDown(int button) = 0;
    virtual void OnMove(int x, int y) = 0;
};

// One touch as the touch screen reported it.
struct STouch
{
    int m_nId = 0;
    int m_nX = 0;
    int m_nY = 0;
    // 0 began, 1 moved, 2 ended.
    int m_nPhase = 0;

    bool operator==(const STouch& other) const = default;
};

class CTouchScreenDriver
{
public:
    virtual ~CTouchScreenDriver() = default;
    virtual void GetTouches(std::vector<STouch>& touches) = 0;
    virtual void SetTouches(const std::vector<STouch>& touches) = 0;
    virtual bool Init(const CDriverParams* params) = 0;
    virtual void Done() = 0;
};

class CAccelerometerDriver
{
public:
    virtual ~CAccelerometerDriver() = default;
    virtual void GetValues(float& x, float& y, float& z, int& first, int& second) = 0;
    virtual void OnValues(float x, float y, float z, int first, int second) = 0;
    virtual bool Init(const CDriverParams* params) = 0;
    virtual void Done() = 0;
};

namespace Drivers
{
// The accelerometer of a machine without one: all values 0.
class CAccelerometerDriver_NoAccelerometer : public CAccelerometerDriver
{
public:
    void GetValues(float& x, float& y, float& z, int& first, int& second) override
    {
        x = y = z = 0.0f;
        first = second = 0;
    }
    void OnValues(float, float, float, int, int) override {}
    bool Init(const CDriverParams*) override { return true; }
    void Done() override {}
};
} // namespace Drivers

} // namespace Input
} // namespace Engine
