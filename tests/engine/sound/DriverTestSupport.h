#pragma once
// Fixtures of the sound driver tests: the DirectSound driver over the stand-in on its manual clock
// (or SDL's dummy audio driver), with a window of SDL's dummy video driver that counts as the
// foreground window, a sound manager of its own, sample files in a scratch data folder, the log
// captured, and a fake millisecond clock for the mixing loop.

#include "engine/sound/SoundDriverDSound.h"
#include "engine/sound/SoundManager.h"
#include "platform/windows/Windowing.h"
#include "tests/engine/sound/SoundTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tools/SampleWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace Tests
{

// The volumes a voice applies, without the process's sound manager.
class CTestSoundManager : public Engine::Sound::ISoundManagerService
{
public:
    void SetDriver(Engine::Sound::CSoundDriver* driver) override { m_pDriver = driver; }
    Engine::Sound::CSoundDriver* GetDriver() override { return m_pDriver; }
    bool Init() override { return true; }
    void Done() override {}
    float GetSoundVolume() override { return m_fSoundVolume; }
    void SetSoundVolume(float volume) override { m_fSoundVolume = volume; }
    float GetMusicVolume() override { return m_fMusicVolume; }
    void SetMusicVolume(float volume) override { m_fMusicVolume = volume; }
    void UpdateVolumes(int) override {}
    Engine::IObjectManagerService* GetSampleManagerService() override { return nullptr; }

    Engine::Sound::CSoundDriver* m_pDriver = nullptr;
    float m_fSoundVolume = 1.0f;
    float m_fMusicVolume = 1.0f;
};

// DirectSound straight from the stand-in, counting its users.
class CTestSoundSource : public Engine::Sound::SoundDriver_DSound::IDirectSoundSource
{
public:
    IDirectSound* Acquire() override
    {
        IDirectSound* directSound = nullptr;
        if (FAILED(DirectSoundCreate(nullptr, &directSound, nullptr)))
            return nullptr;
        m_Objects.push_back(directSound);
        return directSound;
    }
    void Release() override
    {
        ASSERT_FALSE(m_Objects.empty());
        EXPECT_EQ(m_Objects.back()->Release(), 0u);
        m_Objects.pop_back();
    }
    int Users() const { return static_cast<int>(m_Objects.size()); }

private:
    std::vector<IDirectSound*> m_Objects;
};

// Milliseconds a test moves by hand.
inline std::atomic<DWORD> g_FakeMilliseconds{0};
inline DWORD FakeClock()
{
    return g_FakeMilliseconds.load();
}

// 16-bit samples counting up from `first` (wrapping), so that every frame can be told apart.
inline std::vector<int16_t> Ramp(uint32_t samples, int first = 1)
{
    std::vector<int16_t> ramp(samples);
    for (uint32_t i = 0; i < samples; ++i)
        ramp[i] = static_cast<int16_t>(first + static_cast<int>(i % 30000u));
    return ramp;
}

class CDriverTest : public ::testing::Test
{
protected:
    typedef Engine::Sound::SoundDriver_DSound::CSoundDriver_DSound CDriver;
    typedef Engine::Sound::SoundDriver_DSound::CBuffer_DSound CVoice;

    // Whether the stand-in mixes on the manual clock, and whether Init starts the mixing thread.
    explicit CDriverTest(bool manualClock = true, bool thread = false) : m_bManualClock(manualClock), m_bThread(thread)
    {
    }

    void SetUp() override
    {
        Platform::ShutdownUserInterface();
        m_pVideoDriver = std::make_unique<CScopedEnvironment>("SDL_VIDEODRIVER", "dummy");
        if (!m_bManualClock)
            m_pAudioDriver = std::make_unique<CScopedEnvironment>("SDL_AUDIODRIVER", "dummy");
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &DefWindowProcW;
        windowClass.lpszClassName = u"Sound Test Window";
        RegisterClassW(&windowClass);
        m_hWindow = CreateWindowExW(WS_EX_APPWINDOW, u"Sound Test Window", u"", WS_POPUP | WS_VISIBLE, 0, 0, 64, 64,
                                    nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_hWindow, nullptr);
        Platform::SetForegroundOverride(true);
        Platform::SetSoundManualClock(m_bManualClock);
        CDriver::SetMixingThreadEnabled(m_bThread);
        g_FakeMilliseconds = 1000;
        m_pDriver = std::make_unique<CDriver>(&m_Manager, &m_Source);
        m_pDriver->SetClock(&FakeClock);
        m_Manager.SetDriver(m_pDriver.get());
    }

    void TearDown() override
    {
        m_Samples.clear();
        if (m_pDriver)
            m_pDriver->Done();
        m_pDriver.reset();
        EXPECT_EQ(m_Source.Users(), 0);
        EXPECT_EQ(Platform::GetSoundBufferCount(), 0);
        Platform::ResetSoundSwitches();
        CDriver::SetMixingThreadEnabled(true);
        Platform::SetForegroundOverride(false);
        Platform::ShutdownUserInterface();
        m_pAudioDriver.reset();
        m_pVideoDriver.reset();
    }

    bool Init(int flags = 0)
    {
        const CDriver::CParams params(m_hWindow);
        return m_pDriver->Init(&params, 44100, flags);
    }

    // A sample of `voices` voices (0: one streamed voice) playing the wave file `name`.
    Engine::Sound::CSampleImplBase* MakeSample(const std::string& name, int voices, int kind = 0)
    {
        m_Samples.emplace_back(static_cast<Engine::Sound::CSampleImplBase*>(m_pDriver->CreateSample()));
        Engine::Sound::CSampleImplBase* sample = m_Samples.back().get();
        sample->SetFile(name.c_str());
        sample->SetVoices(voices, kind);
        sample->CreateBuffers();
        return sample;
    }
    // Writes a 16-bit wave file of `channels` channels.
    void WriteWave(const std::string& name, uint16_t channels, const std::vector<int16_t>& samples,
                   uint32_t rate = 44100)
    {
        m_Folder.Write(name, SampleWrite::PcmWave(channels, 16, rate, SampleWrite::Bytes16(samples)));
    }

    static CVoice* Voice(Engine::Sound::CSampleImplBase* sample, int index)
    {
        return static_cast<CVoice*>(sample->GetVoice(index));
    }

    // Mixes `frames` frames on the manual clock.
    static std::vector<int16_t> Mix(DWORD frames)
    {
        std::vector<int16_t> out(2 * static_cast<size_t>(frames), 0x5555);
        Platform::MixSoundFrames(out.data(), frames);
        return out;
    }

    CSoundFolder m_Folder;
    CLogCapture m_Log;
    CTestSoundManager m_Manager;
    CTestSoundSource m_Source;
    std::unique_ptr<CDriver> m_pDriver;
    std::vector<std::unique_ptr<Engine::Sound::CSampleImplBase>> m_Samples;
    HWND m_hWindow = nullptr;

private:
    bool m_bManualClock;
    bool m_bThread;
    std::unique_ptr<CScopedEnvironment> m_pVideoDriver;
    std::unique_ptr<CScopedEnvironment> m_pAudioDriver;
};

// The driver under the process's sound manager, as the game runs it: the driver's Init with
// `initFlags`, then the manager's driver and Init.
class CManagedDriverTest : public CDriverTest
{
protected:
    CManagedDriverTest(bool manualClock, bool thread, int initFlags)
        : CDriverTest(manualClock, thread), m_nInitFlags(initFlags)
    {
    }
    void SetUp() override
    {
        CDriverTest::SetUp();
        ASSERT_TRUE(Init(m_nInitFlags));
        m_pSound = Engine::Sound::CSoundManager::GetInstance();
        m_pSound->SetDriver(m_pDriver.get());
        m_pSound->Init();
        // The process's manager keeps its volumes from test to test.
        m_pSound->SetSoundVolume(1.0f);
        m_pSound->SetMusicVolume(1.0f);
    }
    void TearDown() override
    {
        m_pSound->Done();
        m_pSound->SetDriver(nullptr);
        CDriverTest::TearDown();
    }
    Engine::Sound::CSoundManager* m_pSound = nullptr;

private:
    int m_nInitFlags;
};

} // namespace Tests
