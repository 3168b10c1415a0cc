/*
 * Keyboard and mouse drivers over DirectInput devices. Init builds one device through
 * CreateDevice, which holds one reference to the shared DirectInput object for as long as the
 * device lives. Release and the destructor both go through ReleaseDevice, which hands that
 * reference back. GetState reads the device each frame and turns the pressed bit of each key or
 * button into 0 or 1. When a read fails, it tries to acquire the device again and reports zeros
 * for that frame.
 */
#include "engine/app/DirectInputDrivers.h"

#include "engine/app/DirectXDrivers.h"
#include "engine/core/Log.h"

#include <cstring>

namespace Engine
{
namespace Input
{
namespace Drivers
{
namespace DirectInput
{

namespace
{
// Creates and sets up one device; on a failing step the device is released and the DirectInput
// reference taken by DIInit is given back.
IDirectInputDeviceA* CreateDevice(REFGUID device, const char* deviceName, LPCDIDATAFORMAT format, HWND window,
                                  DWORD cooperation)
{
    // A failed DIInit took no reference, so this path returns without calling DIDone.
    if (!CDirectXDrivers::DIInit())
        return nullptr;
    CLog& log = CLog::GetInstance();
    IDirectInputDeviceA* created = nullptr;
    HRESULT result = CDirectXDrivers::GetDirectInput()->CreateDevice(device, &created, nullptr);
    log.WriteLine("CreateDevice(%s,...) : %s", deviceName, CDirectXDrivers::GetResultName(result));
    if (SUCCEEDED(result) && created)
    {
        result = created->SetDataFormat(format);
        log.WriteLine("SetDataFormat(...) : %s", CDirectXDrivers::GetResultName(result));
        if (SUCCEEDED(result))
        {
            result = created->SetCooperativeLevel(window, cooperation);
            log.WriteLine("SetCooperativeLevel(...) : %s", CDirectXDrivers::GetResultName(result));
            if (SUCCEEDED(result))
            {
                // The result of Acquire is not checked; a device that is not acquired yet fails
                // its first GetDeviceState, and GetState then acquires it again.
                created->Acquire();
                return created;
            }
        }
    }
    if (created)
        created->Release();
    // Only reached after DIInit succeeded, so the reference count stays balanced.
    CDirectXDrivers::DIDone();
    return nullptr;
}

// Acquires the device again while it reports its input lost, a bounded number of times, so a lost
// device cannot hold the frame loop.
void Reacquire(IDirectInputDeviceA* device)
{
    for (int attempt = 0; attempt < MAX_REACQUIRE_ATTEMPTS; ++attempt)
    {
        if (device->Acquire() != DIERR_INPUTLOST)
            return;
    }
}

void ReleaseDevice(IDirectInputDeviceA*& device)
{
    if (!device)
        return;
    device->Unacquire();
    device->Release();
    // Nulling the pointer makes a second call, such as Release followed by the destructor, do
    // nothing instead of calling DIDone twice.
    device = nullptr;
    CDirectXDrivers::DIDone();
}
} // namespace

CKeyboard::~CKeyboard()
{
    ReleaseDevice(m_pDevice);
}

bool CKeyboard::Init(const CDriverParams* params)
{
    const CParams* own = dynamic_cast<const CParams*>(params);
    // Rejects parameters of another driver's type and a second Init while a device already exists.
    if (!own || m_pDevice)
        return false;
    // DISCL_NOWINKEY keeps the Windows key from taking the application out of the foreground while
    // the keyboard is in use.
    const DWORD cooperation =
        DISCL_FOREGROUND | DISCL_NOWINKEY | (own->m_bExclusive ? DISCL_EXCLUSIVE : DISCL_NONEXCLUSIVE);
    m_pDevice = CreateDevice(GUID_SysKeyboard, "GUID_SysKeyboard", &c_dfDIKeyboard, own->m_hWnd, cooperation);
    return m_pDevice != nullptr;
}

void CKeyboard::Release()
{
    ReleaseDevice(m_pDevice);
}

void CKeyboard::Acquire()
{
    if (m_pDevice)
        m_pDevice->Acquire();
}

void CKeyboard::Unacquire()
{
    if (m_pDevice)
        m_pDevice->Unacquire();
}

bool CKeyboard::GetState(BYTE keys[KEY_COUNT])
{
    BYTE state[KEY_COUNT];
    // The buffer size passed must match the keyboard data format set in Init.
    if (!m_pDevice || FAILED(m_pDevice->GetDeviceState(sizeof(state), state)))
    {
        if (m_pDevice)
            Reacquire(m_pDevice);
        // On failure every key reads as released, so a key held when input was lost does not stay
        // down.
        std::memset(keys, 0, KEY_COUNT);
        return false;
    }
    for (int i = 0; i < KEY_COUNT; ++i)
        keys[i] = (state[i] & 0x80) ? 1 : 0;
    return true;
}

CMouse::~CMouse()
{
    ReleaseDevice(m_pDevice);
}

bool CMouse::Init(const CDriverParams* params)
{
    const CParams* own = dynamic_cast<const CParams*>(params);
    if (!own || m_pDevice)
        return false;
    const DWORD cooperation = DISCL_FOREGROUND | (own->m_bExclusive ? DISCL_EXCLUSIVE : DISCL_NONEXCLUSIVE);
    // c_dfDIMouse2 is the format whose state is the DIMOUSESTATE2 that GetState reads.
    m_pDevice = CreateDevice(GUID_SysMouse, "GUID_SysMouse", &c_dfDIMouse2, own->m_hWnd, cooperation);
    return m_pDevice != nullptr;
}

void CMouse::Release()
{
    ReleaseDevice(m_pDevice);
}

void CMouse::Acquire()
{
    if (m_pDevice)
        m_pDevice->Acquire();
}

void CMouse::Unacquire()
{
    if (m_pDevice)
        m_pDevice->Unacquire();
}

// The position and size arguments are not used; dx, dy and wheel are the relative motion the
// device reports since its last read.
bool CMouse::GetState(int, int, int, int, int& dx, int& dy, int& wheel, BYTE buttons[MOUSE_BUTTON_COUNT])
{
    DIMOUSESTATE2 state{};
    if (!m_pDevice || FAILED(m_pDevice->GetDeviceState(sizeof(state), &state)))
    {
        if (m_pDevice)
            Reacquire(m_pDevice);
        dx = 0;
        dy = 0;
        std::memset(buttons, 0, MOUSE_BUTTON_COUNT);
        return false;
    }
    dx = state.lX;
    dy = state.lY;
    wheel = state.lZ;
    for (int i = 0; i < MOUSE_BUTTON_COUNT; ++i)
        buttons[i] = (state.rgbButtons[i] & 0x80) ? 1 : 0;
    return true;
}

} // namespace DirectInput
} // namespace Drivers
} // namespace Input
} // namespace Engine
