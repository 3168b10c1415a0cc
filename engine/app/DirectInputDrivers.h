#pragma once
// The DirectInput keyboard and mouse drivers: they read the devices' state every frame through the
// shared DirectInput object of CDirectXDrivers. A device that lost its input is acquired again a
// bounded number of times; when it stays lost, that frame reports nothing.

#include "engine/app/InputDrivers.h"
#include "platform/directx/DirectInput.h"

namespace Engine
{
namespace Input
{
namespace Drivers
{
namespace DirectInput
{

// How often one poll tries to acquire a device again while it reports its input lost.
constexpr int MAX_REACQUIRE_ATTEMPTS = 8;

class CKeyboard : public CKeyboardDriver
{
public:
    class CParams : public CDriverParams
    {
    public:
        CParams(bool exclusive, HWND window) : m_bExclusive(exclusive), m_hWnd(window) {}
        bool m_bExclusive;
        HWND m_hWnd;
    };

    CKeyboard() : m_pDevice(nullptr) {}
    ~CKeyboard() override;

    bool Init(const CDriverParams* params) override;
    void Release() override;
    void Acquire() override;
    void Unacquire() override;
    bool GetState(BYTE keys[KEY_COUNT]) override;
    void OnKeyDown(int) override {}
    void OnKeyUp(int) override {}

private:
    IDirectInputDeviceA* m_pDevice;
};

class CMouse : public CMouseDriver
{
public:
    class CParams : public CDriverParams
    {
    public:
        CParams(bool exclusive, HWND window) : m_bExclusive(exclusive), m_hWnd(window) {}
        bool m_bExclusive;
        HWND m_hWnd;
    };

    CMouse() : m_pDevice(nullptr) {}
    ~CMouse() override;

    bool Init(const CDriverParams* params) override;
    void Release() override;
    void Acquire() override;
    void Unacquire() override;
    bool GetState(int x, int y, int width, int height, int& dx, int& dy, int& wheel,
                  BYTE buttons[MOUSE_BUTTON_COUNT]) override;
    void OnWheel(int) override {}
    void OnButtonUp(int) override {}
    void OnButtonDown(int) override {}
    void OnMove(int, int) override {}

private:
    IDirectInputDeviceA* m_pDevice;
};

} // namespace DirectInput
} // namespace Drivers
} // namespace Input
} // namespace Engine
