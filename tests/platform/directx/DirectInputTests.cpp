// The DirectInput stand-in: object and device creation, data formats, cooperative levels,
// acquisition with the lost-input switch, the device state and the key codes.
#include "platform/directx/DirectInput.h"
#include "platform/kernel/Kernel.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <cstring>

namespace
{

class DirectInput : public testing::Test
{
protected:
    // The object count is recorded before the DirectInput object is made. TearDown compares
    // against this baseline rather than 0, so only the objects this test makes must be released.
    void SetUp() override
    {
        m_nObjects = Platform::GetDirectInputObjectCount();
        ASSERT_EQ(DirectInputCreateA(GetModuleHandleA(nullptr), 0x0700, &m_pDirectInput, nullptr), DI_OK);
    }
    // The device is released before the DirectInput object. The lost-input switch and the injected
    // keyboard and mouse states are then set back, so none of them carries into the next test.
    void TearDown() override
    {
        if (m_pDevice)
            m_pDevice->Release();
        m_pDirectInput->Release();
        Platform::SetDirectInputLost(0);
        Platform::SetDirectInputKeyboardState(nullptr);
        Platform::SetDirectInputMouseState(nullptr);
        EXPECT_EQ(Platform::GetDirectInputObjectCount(), m_nObjects);
    }

    // A keyboard with its format and a background, non-exclusive level (no window needed).
    void MakeKeyboard()
    {
        ASSERT_EQ(m_pDirectInput->CreateDevice(GUID_SysKeyboard, &m_pDevice, nullptr), DI_OK);
        ASSERT_EQ(m_pDevice->SetDataFormat(&c_dfDIKeyboard), DI_OK);
        ASSERT_EQ(m_pDevice->SetCooperativeLevel(nullptr, DISCL_BACKGROUND | DISCL_NONEXCLUSIVE), DI_OK);
    }

    int m_nObjects = 0;
    IDirectInputA* m_pDirectInput = nullptr;
    IDirectInputDeviceA* m_pDevice = nullptr;
};

TEST_F(DirectInput, CreationChecksVersionInstanceAndAggregation)
{
    // Preset to 1 so the first refusal can be seen to write nullptr.
    IDirectInputA* other = reinterpret_cast<IDirectInputA*>(1);
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    // The version is checked: 0x0200 is refused as too old and 0x0900 is reported as a beta
    // version, while 0x0700, the value SetUp uses, succeeds.
    EXPECT_EQ(DirectInputCreateA(instance, 0x0200, &other, nullptr), DIERR_OLDDIRECTINPUTVERSION);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(DirectInputCreateA(instance, 0x0900, &other, nullptr), DIERR_BETADIRECTINPUTVERSION);
    // A non-null outer object, a null instance and a null out pointer are each refused with their
    // own error.
    EXPECT_EQ(DirectInputCreateA(instance, 0x0700, &other, m_pDirectInput), DIERR_NOAGGREGATION);
    EXPECT_EQ(DirectInputCreateA(nullptr, 0x0700, &other, nullptr), DIERR_INVALIDPARAM);
    EXPECT_EQ(DirectInputCreateA(instance, 0x0700, nullptr, nullptr), DIERR_INVALIDPARAM);
    EXPECT_EQ(m_pDirectInput->CreateDevice(GUID_SysKeyboard, nullptr, nullptr), DIERR_INVALIDPARAM);
    // A GUID other than the system keyboard's and mouse's. CreateDevice answers DIERR_DEVICENOTREG
    // and leaves the out pointer null, so TearDown has no device to release.
    const GUID joystick = {0x6F1D2B70, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
    EXPECT_EQ(m_pDirectInput->CreateDevice(joystick, &m_pDevice, nullptr), DIERR_DEVICENOTREG);
    EXPECT_EQ(m_pDevice, nullptr);
}

TEST_F(DirectInput, TheLibraryTableExportsTheCreationFunction)
{
    // The library is found by the name "DINPUT", with no .dll extension.
    HMODULE library = LoadLibraryA("DINPUT");
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(GetProcAddress(library, "DirectInputCreateA"), reinterpret_cast<FARPROC>(&DirectInputCreateA));
    FreeLibrary(library);
}

TEST_F(DirectInput, FormatsAndCooperativeLevelsAreChecked)
{
    ASSERT_EQ(m_pDirectInput->CreateDevice(GUID_SysKeyboard, &m_pDevice, nullptr), DI_OK);
    // A new device has no data format, so Acquire fails. A keyboard also refuses the mouse format.
    EXPECT_EQ(m_pDevice->Acquire(), DIERR_INVALIDPARAM);
    EXPECT_EQ(m_pDevice->SetDataFormat(&c_dfDIMouse2), DIERR_INVALIDPARAM);
    EXPECT_EQ(m_pDevice->SetDataFormat(&c_dfDIKeyboard), DI_OK);
    // Each row pairs cooperative flags with the result expected for a null window. Of these rows
    // only background, non-exclusive succeeds, and it also accepts DISCL_NOWINKEY. The unknown bit
    // 0x100 and any contradictory pair are DIERR_INVALIDPARAM.
    const struct
    {
        DWORD m_nFlags;
        HRESULT m_nResult;
    } levels[] = {
        {DISCL_FOREGROUND, DIERR_INVALIDPARAM},
        {DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, DIERR_INVALIDPARAM},
        {DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_BACKGROUND, DIERR_INVALIDPARAM},
        {DISCL_NONEXCLUSIVE | 0x100, DIERR_INVALIDPARAM},
        {DISCL_EXCLUSIVE | DISCL_BACKGROUND, DIERR_INVALIDPARAM},
        // Foreground and exclusive levels need a live window.
        {DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, DIERR_HANDLE},
        {DISCL_NONEXCLUSIVE | DISCL_BACKGROUND | DISCL_NOWINKEY, DI_OK},
    };
    // The flags are streamed into the message so a failing row can be identified.
    for (const auto& level : levels)
        EXPECT_EQ(m_pDevice->SetCooperativeLevel(nullptr, level.m_nFlags), level.m_nResult) << level.m_nFlags;
    // A second Acquire reports DI_NOEFFECT, and the format can't be changed while the device is
    // acquired. Unacquire answers the same way: DI_OK the first time, DI_NOEFFECT the second.
    EXPECT_EQ(m_pDevice->Acquire(), DI_OK);
    EXPECT_EQ(m_pDevice->Acquire(), DI_NOEFFECT);
    EXPECT_EQ(m_pDevice->SetDataFormat(&c_dfDIKeyboard), DIERR_ACQUIRED);
    EXPECT_EQ(m_pDevice->Unacquire(), DI_OK);
    EXPECT_EQ(m_pDevice->Unacquire(), DI_NOEFFECT);
}

TEST_F(DirectInput, TheStateIsDeliveredOnlyWhileAcquired)
{
    MakeKeyboard();
    BYTE keys[256];
    // Reading before Acquire fails even though the format and the level are set.
    EXPECT_EQ(m_pDevice->GetDeviceState(sizeof(keys), keys), DIERR_NOTACQUIRED);
    ASSERT_EQ(m_pDevice->Acquire(), DI_OK);
    // The size must match the keyboard format's 256 bytes, so 20 is refused.
    EXPECT_EQ(m_pDevice->GetDeviceState(20, keys), DIERR_INVALIDPARAM);
    BYTE state[256] = {};
    // 0x39 is the space key in the scan-code table tested at the end, and 0x80 marks it as down.
    // The injected bytes come back unchanged.
    state[0x39] = 0x80;
    Platform::SetDirectInputKeyboardState(state);
    ASSERT_EQ(m_pDevice->GetDeviceState(sizeof(keys), keys), DI_OK);
    EXPECT_EQ(std::memcmp(keys, state, sizeof(keys)), 0);
}

TEST_F(DirectInput, ALostDeviceMustBeAcquiredAgain)
{
    MakeKeyboard();
    ASSERT_EQ(m_pDevice->Acquire(), DI_OK);
    BYTE keys[256];
    // With the switch at 2, the acquired device first reports DIERR_INPUTLOST once and is then
    // unacquired. The next two Acquire calls also fail with DIERR_INPUTLOST and the third
    // succeeds. All three are counted as attempts.
    Platform::SetDirectInputLost(2);
    EXPECT_EQ(m_pDevice->GetDeviceState(sizeof(keys), keys), DIERR_INPUTLOST);
    EXPECT_EQ(m_pDevice->GetDeviceState(sizeof(keys), keys), DIERR_NOTACQUIRED);
    const int before = Platform::GetDirectInputAcquireCount();
    EXPECT_EQ(m_pDevice->Acquire(), DIERR_INPUTLOST);
    EXPECT_EQ(m_pDevice->Acquire(), DIERR_INPUTLOST);
    EXPECT_EQ(m_pDevice->Acquire(), DI_OK);
    EXPECT_EQ(Platform::GetDirectInputAcquireCount() - before, 3);
    EXPECT_EQ(m_pDevice->GetDeviceState(sizeof(keys), keys), DI_OK);

    // With -1, every Acquire fails (20 tries here) until the switch is set back to 0.
    Platform::SetDirectInputLost(-1);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(m_pDevice->Acquire(), DIERR_INPUTLOST);
    Platform::SetDirectInputLost(0);
    EXPECT_EQ(m_pDevice->Acquire(), DI_OK);
}

TEST_F(DirectInput, TheMouseReportsAnInjectedMovementOnce)
{
    // A mouse refuses the keyboard format and takes c_dfDIMouse2, the reverse of the keyboard.
    ASSERT_EQ(m_pDirectInput->CreateDevice(GUID_SysMouse, &m_pDevice, nullptr), DI_OK);
    EXPECT_EQ(m_pDevice->SetDataFormat(&c_dfDIKeyboard), DIERR_INVALIDPARAM);
    ASSERT_EQ(m_pDevice->SetDataFormat(&c_dfDIMouse2), DI_OK);
    ASSERT_EQ(m_pDevice->SetCooperativeLevel(nullptr, DISCL_BACKGROUND | DISCL_NONEXCLUSIVE), DI_OK);
    ASSERT_EQ(m_pDevice->Acquire(), DI_OK);
    // lZ is the wheel, and 0x80 in a button byte marks the button as pressed.
    DIMOUSESTATE2 injected{};
    injected.lX = -4;
    injected.lY = 9;
    injected.lZ = -120;
    injected.rgbButtons[1] = 0x80;
    Platform::SetDirectInputMouseState(&injected);
    DIMOUSESTATE2 state{};
    ASSERT_EQ(m_pDevice->GetDeviceState(sizeof(state), &state), DI_OK);
    EXPECT_EQ(state.lX, -4);
    EXPECT_EQ(state.lY, 9);
    EXPECT_EQ(state.lZ, -120);
    EXPECT_EQ(state.rgbButtons[1], 0x80);
    // Movement is delivered once: the second read reports zero motion and wheel, while the button
    // still reads as pressed.
    ASSERT_EQ(m_pDevice->GetDeviceState(sizeof(state), &state), DI_OK);
    EXPECT_EQ(state.lX, 0);
    EXPECT_EQ(state.lZ, 0);
    EXPECT_EQ(state.rgbButtons[1], 0x80);
    // Once c_dfDIMouse2 is set, the smaller DIMOUSESTATE size is refused.
    EXPECT_EQ(m_pDevice->GetDeviceState(sizeof(DIMOUSESTATE), &state), DIERR_INVALIDPARAM);
}

// Extended keys are their base scan code plus 0x80: Return is 0x1C and keypad Enter is 0x9C.
// SDL_SCANCODE_UNKNOWN gives 0.
TEST(DirectInputKeys, SdlKeysGiveTheirScanCodesWithExtendedKeysAbove0x80)
{
    const struct
    {
        SDL_Scancode m_Scancode;
        BYTE m_nKey;
    } cases[] = {
        {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_A, 0x1E},       {SDL_SCANCODE_1, 0x02},
        {SDL_SCANCODE_0, 0x0B},      {SDL_SCANCODE_RETURN, 0x1C},  {SDL_SCANCODE_KP_ENTER, 0x9C},
        {SDL_SCANCODE_UP, 0xC8},     {SDL_SCANCODE_RCTRL, 0x9D},   {SDL_SCANCODE_LGUI, 0xDB},
        {SDL_SCANCODE_KP_7, 0x47},   {SDL_SCANCODE_SPACE, 0x39},   {SDL_SCANCODE_UNKNOWN, 0x00},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Platform::DirectInputKeyFromSdlScancode(c.m_Scancode), c.m_nKey) << SDL_GetScancodeName(c.m_Scancode);
    // Values below the range and at SDL_NUM_SCANCODES also give 0.
    EXPECT_EQ(Platform::DirectInputKeyFromSdlScancode(-5), 0);
    EXPECT_EQ(Platform::DirectInputKeyFromSdlScancode(SDL_NUM_SCANCODES), 0);
}

} // namespace
