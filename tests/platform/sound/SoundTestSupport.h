#pragma once
// Fixtures of the DirectSound tests: a DirectSound object at the priority level for a window of
// SDL's dummy video driver, buffers filled through Lock, the stand-in's messages collected, and
// helpers that read cursors, status and mixed output.

#include "platform/sound/DirectSound.h"
#include "tests/platform/windows/UiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace PlatformTest
{
// Every control the engine's voices ask for.
constexpr DWORD AllControls = DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS |
                              DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_LOCSOFTWARE;

struct SReleaser
{
    void operator()(IUnknown* object) const { object->Release(); }
};
using CBufferPtr = std::unique_ptr<IDirectSoundBuffer, SReleaser>;

inline WAVEFORMATEX PcmFormat(WORD channels, WORD bits, DWORD rate = 44100)
{
    return Platform::MakePcmFormat(channels, bits, rate);
}

// A description as the engine writes it: dwSize 36.
inline DSBUFFERDESC BufferDesc(DWORD flags, DWORD bytes, LPWAVEFORMATEX format)
{
    DSBUFFERDESC desc{};
    desc.dwSize = DSBUFFERDESC_SIZE_WIN32;
    desc.dwFlags = flags;
    desc.dwBufferBytes = bytes;
    desc.lpwfxFormat = format;
    return desc;
}

inline DWORD PlayCursor(IDirectSoundBuffer* buffer)
{
    DWORD play = 0xFFFFFFFF;
    EXPECT_EQ(buffer->GetCurrentPosition(&play, nullptr), DS_OK);
    return play;
}

inline DWORD Status(IDirectSoundBuffer* buffer)
{
    DWORD status = 0xFFFFFFFF;
    EXPECT_EQ(buffer->GetStatus(&status), DS_OK);
    return status;
}

inline void CollectMessage(const char* message, void* context)
{
    static_cast<std::vector<std::string>*>(context)->push_back(message);
}

// A DirectSound object with a window at DSSCL_PRIORITY. Every buffer must be gone by the end.
class CDirectSoundTest : public CDummyVideoTest
{
protected:
    // Whether the device is the manual clock (the conformance tests) or SDL's.
    explicit CDirectSoundTest(bool manualClock = true) : m_bManualClock(manualClock) {}

    void SetUp() override
    {
        CDummyVideoTest::SetUp();
        Platform::SetSoundManualClock(m_bManualClock);
        Platform::SetSoundMessageSink(&CollectMessage, &m_Messages);
        m_hWindow = CreateRecordingWindow(m_recorder, 0, 0, 64, 64);
        ASSERT_NE(m_hWindow, nullptr);
    }
    void TearDown() override
    {
        if (m_pDirectSound)
        {
            EXPECT_EQ(m_pDirectSound->Release(), 0u);
            m_pDirectSound = nullptr;
        }
        EXPECT_FALSE(Platform::IsSoundDeviceOpen());
        EXPECT_EQ(Platform::GetSoundBufferCount(), 0);
        Platform::ResetSoundSwitches();
        Platform::SetSoundMessageSink(nullptr, nullptr);
        CDummyVideoTest::TearDown();
    }

    // Creates the DirectSound object and sets the priority level.
    void Start()
    {
        ASSERT_EQ(DirectSoundCreate(nullptr, &m_pDirectSound, nullptr), DS_OK);
        ASSERT_EQ(m_pDirectSound->SetCooperativeLevel(m_hWindow, DSSCL_PRIORITY), DS_OK);
    }

    // A secondary buffer holding `data` (whole frames of the format), or null when creation fails.
    CBufferPtr MakeBuffer(WAVEFORMATEX format, const void* data, DWORD bytes, DWORD flags = AllControls)
    {
        DSBUFFERDESC desc = BufferDesc(flags, bytes, &format);
        LPDIRECTSOUNDBUFFER buffer = nullptr;
        const HRESULT result = m_pDirectSound->CreateSoundBuffer(&desc, &buffer, nullptr);
        EXPECT_EQ(result, DS_OK);
        if (result != DS_OK)
            return nullptr;
        if (data)
            Write(buffer, 0, data, bytes);
        return CBufferPtr(buffer);
    }
    CBufferPtr MakeBuffer16(WORD channels, const std::vector<int16_t>& samples, DWORD rate = 44100)
    {
        return MakeBuffer(PcmFormat(channels, 16, rate), samples.data(),
                          static_cast<DWORD>(samples.size() * sizeof(int16_t)));
    }

    // Writes through Lock and Unlock, both parts of a wrapping range.
    static void Write(IDirectSoundBuffer* buffer, DWORD offset, const void* data, DWORD bytes)
    {
        LPVOID first = nullptr, second = nullptr;
        DWORD firstBytes = 0, secondBytes = 0;
        ASSERT_EQ(buffer->Lock(offset, bytes, &first, &firstBytes, &second, &secondBytes, 0), DS_OK);
        ASSERT_EQ(firstBytes + secondBytes, bytes);
        std::memcpy(first, data, firstBytes);
        if (secondBytes)
            std::memcpy(second, static_cast<const BYTE*>(data) + firstBytes, secondBytes);
        ASSERT_EQ(buffer->Unlock(first, firstBytes, second, secondBytes), DS_OK);
    }

    // Mixes `frames` frames on the manual clock.
    static std::vector<int16_t> Mix(DWORD frames)
    {
        std::vector<int16_t> out(2 * frames, 0x5555);
        Platform::MixSoundFrames(out.data(), frames);
        return out;
    }

    HWND m_hWindow = nullptr;
    LPDIRECTSOUND m_pDirectSound = nullptr;
    std::vector<std::string> m_Messages;

private:
    bool m_bManualClock;
};
}
