// The DirectInput stand-in: the DirectInput object, the keyboard and mouse devices over SDL, and
// the entry of "dinput.dll" in the library table.
#include "platform/directx/DirectInput.h"

#include "platform/kernel/Kernel.h"
#include "platform/windows/WindowObject.h"

#include <SDL.h>

#include <atomic>
#include <cstring>
#include <mutex>

// CreateDevice compares against these by value to choose the device kind.
const GUID GUID_SysKeyboard = {0x6F1D2B61, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_SysMouse = {0x6F1D2B60, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

// SetDataFormat accepts a format only by address, so callers must pass these objects themselves.
// Their data size is the size GetDeviceState demands, which is 256 bytes for the keyboard.
const DIDATAFORMAT c_dfDIKeyboard = {sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), 0x2, 256, 0, nullptr};
const DIDATAFORMAT c_dfDIMouse = {sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), 0x2, sizeof(DIMOUSESTATE), 0,
                                  nullptr};
const DIDATAFORMAT c_dfDIMouse2 = {sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), 0x2, sizeof(DIMOUSESTATE2), 0,
                                   nullptr};

namespace Platform
{
namespace
{
constexpr int WHEEL_DELTA_PER_NOTCH = 120;

// Guards the lost, override and watcher-count state below. s_wheel, s_acquires and s_objects are
// atomics and are also touched outside it.
std::mutex s_lock;
int s_lostFailures = 0;       // Acquire calls still to fail; -1 for ever
unsigned s_lostGeneration = 0; // raised by every SetDirectInputLost with failures
bool s_keyboardOverride = false;
BYTE s_keyboardState[256];
bool s_mouseOverride = false;
// Set by each SetDirectInputMouseState call, so the override's movement is delivered by only one
// read.
bool s_mouseOverridePending = false;
DIMOUSESTATE2 s_mouseState;
std::atomic<int> s_acquires{0};
std::atomic<int> s_objects{0};

// Wheel turns seen by the event pump while a mouse device exists.
std::atomic<int> s_wheel{0};
// Counts live mouse devices. The SDL event watch is installed at the first and removed at the
// last.
int s_wheelWatchers = 0;

int WheelWatch(void*, SDL_Event* event)
{
    if (event->type == SDL_MOUSEWHEEL)
    {
        // A flipped wheel has its sign reversed, so two notches away from the user give +240
        // either way.
        const int notches = event->wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event->wheel.y : event->wheel.y;
        s_wheel += notches * WHEEL_DELTA_PER_NOTCH;
    }
    return 1;
}

void AddWheelWatcher()
{
    std::lock_guard<std::mutex> guard(s_lock);
    // The post-increment makes only the step from 0 to 1 reset the wheel total and install the
    // watch.
    if (s_wheelWatchers++ == 0)
    {
        s_wheel = 0;
        SDL_AddEventWatch(&WheelWatch, nullptr);
    }
}

void RemoveWheelWatcher()
{
    std::lock_guard<std::mutex> guard(s_lock);
    if (--s_wheelWatchers == 0)
        SDL_DelEventWatch(&WheelWatch, nullptr);
}

enum class EDeviceKind
{
    Keyboard,
    Mouse,
};

// The expected order is SetDataFormat and SetCooperativeLevel while unacquired, then Acquire, then
// GetDeviceState. Both setters refuse with DIERR_ACQUIRED while acquired.
class CDirectInputDevice final : public CComObject<IDirectInputDeviceA, IID_IUnknown>
{
public:
    explicit CDirectInputDevice(EDeviceKind kind) : m_kind(kind)
    {
        ++s_objects;
        if (m_kind == EDeviceKind::Mouse)
            AddWheelWatcher();
    }

    HRESULT Acquire() override
    {
        // Counted before any check, so failed attempts are included.
        ++s_acquires;
        if (!m_format)
            return DIERR_INVALIDPARAM;
        {
            std::lock_guard<std::mutex> guard(s_lock);
            // A pending failure also drops any earlier acquisition. Only positive counts are used
            // up; -1 never reaches 0.
            if (s_lostFailures != 0)
            {
                if (s_lostFailures > 0)
                    --s_lostFailures;
                m_acquired = false;
                return DIERR_INPUTLOST;
            }
            // Recorded before the foreground test. A later SetDirectInputLost then changes the
            // generation, and GetDeviceState reports the loss.
            m_seenGeneration = s_lostGeneration;
        }
        if ((m_flags & DISCL_FOREGROUND) && !IsForeground())
            return DIERR_OTHERAPPHASPRIO;
        // A repeated Acquire still refreshes the recorded generation above.
        if (m_acquired)
            return DI_NOEFFECT;
        m_acquired = true;
        // Movement from before the acquisition is not reported.
        if (m_kind == EDeviceKind::Mouse)
        {
            int ignored = 0;
            // Reading the relative state discards motion SDL has accumulated, and s_wheel is reset
            // for the same reason.
            SDL_GetRelativeMouseState(&ignored, &ignored);
            s_wheel = 0;
        }
        return DI_OK;
    }

    HRESULT Unacquire() override
    {
        if (!m_acquired)
            return DI_NOEFFECT;
        m_acquired = false;
        return DI_OK;
    }

    HRESULT GetDeviceState(DWORD size, LPVOID data) override
    {
        if (!data || !m_format || size != m_format->dwDataSize)
            return DIERR_INVALIDPARAM;
        if (!m_acquired)
            return DIERR_NOTACQUIRED;
        {
            std::lock_guard<std::mutex> guard(s_lock);
            // A generation change since Acquire unacquires the device. It then fails until Acquire
            // succeeds again.
            if (m_seenGeneration != s_lostGeneration)
            {
                m_acquired = false;
                return DIERR_INPUTLOST;
            }
        }
        if ((m_flags & DISCL_FOREGROUND) && !IsForeground())
        {
            m_acquired = false;
            return DIERR_INPUTLOST;
        }
        if (m_kind == EDeviceKind::Keyboard)
            ReadKeyboard(static_cast<BYTE*>(data));
        else
            ReadMouse(data, size);
        return DI_OK;
    }

    HRESULT SetDataFormat(LPCDIDATAFORMAT format) override
    {
        if (m_acquired)
            return DIERR_ACQUIRED;
        // A keyboard takes only c_dfDIKeyboard, and a mouse takes either mouse format.
        const bool valid = m_kind == EDeviceKind::Keyboard ? format == &c_dfDIKeyboard
                                                           : format == &c_dfDIMouse || format == &c_dfDIMouse2;
        if (!valid)
            return DIERR_INVALIDPARAM;
        m_format = format;
        return DI_OK;
    }

    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override
    {
        if (m_acquired)
            return DIERR_ACQUIRED;
        const DWORD known = DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_BACKGROUND | DISCL_NOWINKEY;
        // Exactly one sharing flag and one focus flag are needed. For example, EXCLUSIVE |
        // FOREGROUND passes, while NONEXCLUSIVE alone fails oneFocus.
        const bool oneSharing = ((flags & DISCL_EXCLUSIVE) != 0) != ((flags & DISCL_NONEXCLUSIVE) != 0);
        const bool oneFocus = ((flags & DISCL_FOREGROUND) != 0) != ((flags & DISCL_BACKGROUND) != 0);
        if ((flags & ~known) || !oneSharing || !oneFocus)
            return DIERR_INVALIDPARAM;
        // Windows refuses an exclusive background keyboard.
        if (m_kind == EDeviceKind::Keyboard && (flags & DISCL_EXCLUSIVE) && (flags & DISCL_BACKGROUND))
            return DIERR_INVALIDPARAM;
        // The window is checked only for foreground or exclusive use. Non-exclusive background
        // accepts any handle, including null.
        if ((flags & (DISCL_FOREGROUND | DISCL_EXCLUSIVE)) && !IsWindow(window))
            return DIERR_HANDLE;
        m_window = window;
        m_flags = flags;
        return DI_OK;
    }

private:
    ~CDirectInputDevice() override
    {
        if (m_kind == EDeviceKind::Mouse)
            RemoveWheelWatcher();
        --s_objects;
    }

    // A null window never counts as foreground, so a foreground device without a window cannot be
    // acquired.
    bool IsForeground() const { return m_window && GetForegroundWindow() == m_window; }

    static void ReadKeyboard(BYTE* keys)
    {
        std::lock_guard<std::mutex> guard(s_lock);
        if (s_keyboardOverride)
        {
            // The 256-byte override is returned as set, and SDL is not read.
            std::memcpy(keys, s_keyboardState, sizeof(s_keyboardState));
            return;
        }
        std::memset(keys, 0, 256);
        int count = 0;
        const Uint8* state = SDL_GetKeyboardState(&count);
        for (int scancode = 0; state && scancode < count; ++scancode)
        {
            if (!state[scancode])
                continue;
            // Scan codes with no DirectInput code are dropped, and each pressed key gets 0x80.
            const BYTE key = DirectInputKeyFromSdlScancode(scancode);
            if (key != 0)
                keys[key] = 0x80;
        }
    }

    static void ReadMouse(LPVOID data, DWORD size)
    {
        DIMOUSESTATE2 state{};
        {
            std::lock_guard<std::mutex> guard(s_lock);
            if (s_mouseOverride)
            {
                state = s_mouseState;
                if (!s_mouseOverridePending)
                    state.lX = state.lY = state.lZ = 0;
                s_mouseOverridePending = false;
                // size was checked against the format, so a DIMOUSESTATE read receives the leading
                // part of DIMOUSESTATE2.
                std::memcpy(data, &state, size);
                return;
            }
        }
        int x = 0;
        int y = 0;
        SDL_GetRelativeMouseState(&x, &y);
        const Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
        state.lX = x;
        state.lY = y;
        // exchange reads and clears the total in one step, so a notch the watch adds is counted
        // exactly once.
        state.lZ = s_wheel.exchange(0);
        const Uint32 masks[5] = {SDL_BUTTON_LMASK, SDL_BUTTON_RMASK, SDL_BUTTON_MMASK, SDL_BUTTON_X1MASK,
                                 SDL_BUTTON_X2MASK};
        // Only the first five buttons are filled, and rgbButtons 5 to 7 stay 0.
        for (int i = 0; i < 5; ++i)
            state.rgbButtons[i] = (buttons & masks[i]) ? 0x80 : 0;
        std::memcpy(data, &state, size);
    }

    EDeviceKind m_kind;
    LPCDIDATAFORMAT m_format = nullptr;
    HWND m_window = nullptr;
    DWORD m_flags = 0;
    bool m_acquired = false;
    unsigned m_seenGeneration = 0;
};

class CDirectInput final : public CComObject<IDirectInputA, IID_IUnknown>
{
public:
    CDirectInput() { ++s_objects; }

    HRESULT CreateDevice(REFGUID device, LPDIRECTINPUTDEVICEA* created, LPUNKNOWN outer) override
    {
        if (!created)
            return DIERR_INVALIDPARAM;
        *created = nullptr;
        // Every failure leaves *created null, because it was cleared above.
        if (outer)
            return DIERR_NOAGGREGATION;
        if (IsEqualGUID(device, GUID_SysKeyboard))
            *created = new CDirectInputDevice(EDeviceKind::Keyboard);
        else if (IsEqualGUID(device, GUID_SysMouse))
            *created = new CDirectInputDevice(EDeviceKind::Mouse);
        else
            return DIERR_DEVICENOTREG;
        return DI_OK;
    }

private:
    ~CDirectInput() override { --s_objects; }
};

const bool s_registered =
    (RegisterLibrary("dinput.dll", {{"DirectInputCreateA", &DirectInputCreateA}}), true);
} // namespace

// A positive count fails that many Acquire calls, -1 fails them all and 0 ends the failures. Any
// nonzero value also raises the generation, so every device acquired before it reports
// DIERR_INPUTLOST.
void SetDirectInputLost(int failures)
{
    std::lock_guard<std::mutex> guard(s_lock);
    s_lostFailures = failures;
    if (failures != 0)
        ++s_lostGeneration;
}

void SetDirectInputKeyboardState(const BYTE* keys)
{
    std::lock_guard<std::mutex> guard(s_lock);
    s_keyboardOverride = keys != nullptr;
    if (keys)
        std::memcpy(s_keyboardState, keys, sizeof(s_keyboardState));
}

// A null state ends the override, and SDL is read again.
void SetDirectInputMouseState(const DIMOUSESTATE2* state)
{
    std::lock_guard<std::mutex> guard(s_lock);
    s_mouseOverride = state != nullptr;
    s_mouseOverridePending = state != nullptr;
    if (state)
        s_mouseState = *state;
}

int GetDirectInputAcquireCount()
{
    return s_acquires;
}

int GetDirectInputObjectCount()
{
    return s_objects;
}

// Out-of-range codes and keys the lookup cannot name give 0, so keys[0] is never set. Extended
// keys add 0x80; for example, scan code 0x1C extended becomes 0x9C.
BYTE DirectInputKeyFromSdlScancode(int scancode)
{
    if (scancode <= SDL_SCANCODE_UNKNOWN || scancode >= SDL_NUM_SCANCODES)
        return 0;
    SDL_Keysym key{};
    key.scancode = static_cast<SDL_Scancode>(scancode);
    key.sym = SDL_GetKeyFromScancode(key.scancode);
    // The keypad reads as its digits, as the scan codes do whatever Num Lock says.
    key.mod = KMOD_NUM;
    const SKeyCode code = LookupVirtualKey(key);
    if (code.scanCode == 0)
        return 0;
    return static_cast<BYTE>(code.scanCode | (code.extended ? 0x80 : 0));
}
} // namespace Platform

HRESULT DirectInputCreateA(HINSTANCE instance, DWORD version, LPDIRECTINPUTA* directInput, LPUNKNOWN outer)
{
    (void)Platform::s_registered;
    // An instance handle is required. The output is cleared only after this check.
    if (!directInput || !instance)
        return DIERR_INVALIDPARAM;
    *directInput = nullptr;
    // Only versions from 0x0300 to 0x0800 inclusive are accepted.
    if (version < 0x0300)
        return DIERR_OLDDIRECTINPUTVERSION;
    if (version > 0x0800)
        return DIERR_BETADIRECTINPUTVERSION;
    if (outer)
        return DIERR_NOAGGREGATION;
    *directInput = new Platform::CDirectInput();
    return DI_OK;
}
