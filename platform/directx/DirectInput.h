#pragma once
// DirectInput 7 as the engine's DirectInput keyboard and mouse drivers use it: the DirectInput
// object, the system keyboard and mouse devices, their data formats, cooperative levels,
// acquisition and immediate state. "dinput.dll" of the in-process library table exports
// DirectInputCreateA. The keyboard reads SDL's keyboard state, translated to DirectInput key codes
// (PC set-1 scan codes, +0x80 for extended keys: the engine's key codes); the mouse reads SDL's
// relative motion since the previous read, its buttons and the wheel turns seen by the event pump
// (120 per notch). Test switches make the devices lose their input, stand in for the hardware
// state and count acquisitions.
// Front door of platform/directx: this header and DirectDraw.h (the video-memory query). Uses
// platform/windows and platform/kernel. Used by engine/app (its input drivers and the video-memory
// report).

#include "platform/kernel/ComBase.h"

constexpr DWORD DIRECTINPUT_VERSION_0700 = 0x0700;

constexpr HRESULT DI_OK = S_OK;
constexpr HRESULT DI_NOEFFECT = S_FALSE;
constexpr HRESULT DIERR_OLDDIRECTINPUTVERSION = static_cast<HRESULT>(0x8007047E);
constexpr HRESULT DIERR_BETADIRECTINPUTVERSION = static_cast<HRESULT>(0x80070481);
constexpr HRESULT DIERR_DEVICENOTREG = static_cast<HRESULT>(0x80040154);
constexpr HRESULT DIERR_INVALIDPARAM = static_cast<HRESULT>(0x80070057);
constexpr HRESULT DIERR_NOAGGREGATION = CLASS_E_NOAGGREGATION;
constexpr HRESULT DIERR_INPUTLOST = static_cast<HRESULT>(0x8007001E);
constexpr HRESULT DIERR_NOTACQUIRED = static_cast<HRESULT>(0x8007000C);
constexpr HRESULT DIERR_ACQUIRED = static_cast<HRESULT>(0x800700AA);
constexpr HRESULT DIERR_OTHERAPPHASPRIO = static_cast<HRESULT>(0x80070005);
constexpr HRESULT DIERR_HANDLE = static_cast<HRESULT>(0x80070006);

// Cooperative levels: exactly one of EXCLUSIVE and NONEXCLUSIVE, one of FOREGROUND and BACKGROUND.
constexpr DWORD DISCL_EXCLUSIVE = 0x00000001;
constexpr DWORD DISCL_NONEXCLUSIVE = 0x00000002;
constexpr DWORD DISCL_FOREGROUND = 0x00000004;
constexpr DWORD DISCL_BACKGROUND = 0x00000008;
constexpr DWORD DISCL_NOWINKEY = 0x00000010;

extern const GUID GUID_SysKeyboard;
extern const GUID GUID_SysMouse;

// A data format: what the device's GetDeviceState delivers. Only the predefined formats below are
// accepted; their object lists are not spelled out (the stand-in knows them by address).
struct DIOBJECTDATAFORMAT
{
    const GUID* pguid;
    DWORD dwOfs;
    DWORD dwType;
    DWORD dwFlags;
};
struct DIDATAFORMAT
{
    DWORD dwSize;
    DWORD dwObjSize;
    DWORD dwFlags;
    DWORD dwDataSize;
    DWORD dwNumObjs;
    const DIOBJECTDATAFORMAT* rgodf;
};
typedef const DIDATAFORMAT* LPCDIDATAFORMAT;

// 256 bytes, one per DirectInput key code; bit 7 set while the key is down.
extern const DIDATAFORMAT c_dfDIKeyboard;
// DIMOUSESTATE (16 bytes) and DIMOUSESTATE2 (20 bytes).
extern const DIDATAFORMAT c_dfDIMouse;
extern const DIDATAFORMAT c_dfDIMouse2;

// Relative movement since the previous read (x, y, wheel) and the buttons (bit 7 = down):
// left, right, middle, then the side buttons.
struct DIMOUSESTATE
{
    LONG lX;
    LONG lY;
    LONG lZ;
    BYTE rgbButtons[4];
};
struct DIMOUSESTATE2
{
    LONG lX;
    LONG lY;
    LONG lZ;
    BYTE rgbButtons[8];
};
static_assert(sizeof(DIMOUSESTATE) == 16, "DIMOUSESTATE is 16 bytes");
static_assert(sizeof(DIMOUSESTATE2) == 20, "DIMOUSESTATE2 is 20 bytes");

// A device of the DirectInput object. Differs: only the methods the engine calls, in an order of
// our own after IUnknown's.
struct IDirectInputDeviceA : IUnknown
{
    // Starts delivering state. DI_NOEFFECT when already acquired; DIERR_INVALIDPARAM before a data
    // format is set; DIERR_INPUTLOST while the lost switch holds; DIERR_OTHERAPPHASPRIO for a
    // foreground device whose window is not the foreground window.
    virtual HRESULT Acquire() = 0;
    // Stops delivering state; DI_NOEFFECT when not acquired.
    virtual HRESULT Unacquire() = 0;
    // Copies the device's current state (`size` must be the format's size). DIERR_NOTACQUIRED when
    // not acquired; DIERR_INPUTLOST (and the device is no longer acquired) when its input was lost
    // or a foreground device's window lost the foreground.
    virtual HRESULT GetDeviceState(DWORD size, LPVOID data) = 0;
    // c_dfDIKeyboard for the keyboard, c_dfDIMouse or c_dfDIMouse2 for the mouse, else
    // DIERR_INVALIDPARAM; DIERR_ACQUIRED while acquired.
    virtual HRESULT SetDataFormat(LPCDIDATAFORMAT format) = 0;
    // DIERR_INVALIDPARAM for an invalid combination of flags, DIERR_HANDLE for a foreground or
    // exclusive level without a live window, DIERR_ACQUIRED while acquired.
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
};
typedef IDirectInputDeviceA* LPDIRECTINPUTDEVICEA;

struct IDirectInputA : IUnknown
{
    // GUID_SysKeyboard or GUID_SysMouse; DIERR_DEVICENOTREG for any other, DIERR_NOAGGREGATION with
    // an outer object, DIERR_INVALIDPARAM without an output.
    virtual HRESULT CreateDevice(REFGUID device, LPDIRECTINPUTDEVICEA* created, LPUNKNOWN outer) = 0;
};
typedef IDirectInputA* LPDIRECTINPUTA;

// Creates the DirectInput object (reference count 1). DIERR_INVALIDPARAM without an instance
// handle or an output, DIERR_OLDDIRECTINPUTVERSION below 0x0300, DIERR_BETADIRECTINPUTVERSION
// above 0x0800, DIERR_NOAGGREGATION with an outer object.
HRESULT DirectInputCreateA(HINSTANCE instance, DWORD version, LPDIRECTINPUTA* directInput, LPUNKNOWN outer);

namespace Platform
{
// Test switch: every device loses its input (the next GetDeviceState answers DIERR_INPUTLOST), and
// the next `failures` Acquire calls answer DIERR_INPUTLOST; -1 keeps them failing until the switch
// is set again. 0 clears the switch.
void SetDirectInputLost(int failures);
// Test switch: the keyboard reports these 256 bytes (DirectInput key codes) instead of SDL's
// keyboard; null restores SDL.
void SetDirectInputKeyboardState(const BYTE* keys);
// Test switch: the mouse reports this state once per set (later reads report no movement and the
// same buttons) instead of SDL's mouse; null restores SDL.
void SetDirectInputMouseState(const DIMOUSESTATE2* state);
// Acquire calls on any device since the process started.
int GetDirectInputAcquireCount();
// DirectInput objects and devices alive.
int GetDirectInputObjectCount();
// The DirectInput key code of an SDL scan code (0 when it has none): the set-1 scan code of the
// key, +0x80 for the extended keys.
BYTE DirectInputKeyFromSdlScancode(int scancode);
}
