// The DirectSound stand-in on real SDL audio devices: the dummy driver (real-time callbacks, output
// dropped) and the disk driver (the mixed output written to a file).
#include "tests/platform/sound/SoundTestSupport.h"
#include "tests/support/WaitFor.h"

#include <algorithm>
#include <fstream>

namespace PlatformTest
{
namespace
{
using Tests::WaitFor;

// The left channel of a file of 16-bit stereo frames whose channels agree (what the disk driver has
// written so far); `agree` is cleared at the first frame whose channels differ.
std::vector<int16_t> ReadMix(const std::string& path, bool& agree)
{
    std::ifstream file(path, std::ios::binary);
    std::vector<int16_t> samples;
    int16_t pair[2];
    agree = true;
    while (agree && file.read(reinterpret_cast<char*>(pair), sizeof(pair)))
    {
        agree = pair[0] == pair[1];
        samples.push_back(pair[0]);
    }
    return samples;
}

class CSdlAudioTest : public CDirectSoundTest
{
protected:
    explicit CSdlAudioTest(const char* driver) : CDirectSoundTest(false), m_pDriverName(driver) {}

    void SetUp() override
    {
        m_pDriver = std::make_unique<CScopedEnvironment>("SDL_AUDIODRIVER", m_pDriverName);
        m_pFile = std::make_unique<CScopedEnvironment>("SDL_DISKAUDIOFILE", m_Folder.File("mix.raw").c_str());
        CDirectSoundTest::SetUp();
    }
    void TearDown() override
    {
        CDirectSoundTest::TearDown();
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
        m_pFile.reset();
        m_pDriver.reset();
    }

    // Sets the primary format as the engine does (8-bit stereo at 44100 Hz), which opens the device.
    void OpenDevice()
    {
        DSBUFFERDESC desc = BufferDesc(DSBCAPS_PRIMARYBUFFER, 0, nullptr);
        ASSERT_EQ(m_pDirectSound->CreateSoundBuffer(&desc, &m_pPrimary, nullptr), DS_OK);
        WAVEFORMATEX format = PcmFormat(2, 8);
        ASSERT_EQ(m_pPrimary->SetFormat(&format), DS_OK);
    }
    void ReleasePrimary()
    {
        if (m_pPrimary)
        {
            EXPECT_EQ(m_pPrimary->Release(), 0u);
            m_pPrimary = nullptr;
        }
    }

    CTestFolder m_Folder;
    LPDIRECTSOUNDBUFFER m_pPrimary = nullptr;

private:
    const char* m_pDriverName;
    std::unique_ptr<CScopedEnvironment> m_pDriver;
    std::unique_ptr<CScopedEnvironment> m_pFile;
};

class DummyAudio : public CSdlAudioTest
{
protected:
    DummyAudio() : CSdlAudioTest("dummy") {}
};

class DiskAudio : public CSdlAudioTest
{
protected:
    DiskAudio() : CSdlAudioTest("disk") {}
};

TEST_F(DummyAudio, TheDeviceOpensWithThePrimaryFormatAndClosesWithTheLastObject)
{
    ASSERT_GT(SDL_GetNumAudioDrivers(), 0);
    Start();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), static_cast<Uint32>(SDL_INIT_AUDIO));
    EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");
    EXPECT_FALSE(Platform::IsSoundDeviceOpen());
    OpenDevice();
    EXPECT_TRUE(Platform::IsSoundDeviceOpen());
    ReleasePrimary();
    // The device stays open with the DirectSound object, and closes with it.
    EXPECT_TRUE(Platform::IsSoundDeviceOpen());
    EXPECT_EQ(m_pDirectSound->Release(), 0u);
    m_pDirectSound = nullptr;
    EXPECT_FALSE(Platform::IsSoundDeviceOpen());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

TEST_F(DummyAudio, ABufferPlaysWithItsCursorAdvancingAndStopsByItselfAtItsEnd)
{
    Start();
    // The first Play opens the device when the primary format was never set.
    CBufferPtr looping = MakeBuffer16(2, std::vector<int16_t>(2 * 44100, 1000));
    ASSERT_EQ(looping->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_TRUE(Platform::IsSoundDeviceOpen());
    EXPECT_TRUE(WaitFor([&] { return PlayCursor(looping.get()) >= 4 * 2048; }));
    const DWORD before = PlayCursor(looping.get());
    EXPECT_TRUE(WaitFor([&] { return PlayCursor(looping.get()) != before; }));
    ASSERT_EQ(looping->Stop(), DS_OK);

    // A tenth of a second, not looping: it stops by itself.
    CBufferPtr once = MakeBuffer16(1, std::vector<int16_t>(4410, 1000));
    ASSERT_EQ(once->Play(0, 0, 0), DS_OK);
    EXPECT_TRUE(WaitFor([&] { return Status(once.get()) == 0; }));
    EXPECT_EQ(PlayCursor(once.get()), 0u);
}

TEST_F(DummyAudio, ADriverThatDoesNotExistLeavesNoDevice)
{
    CScopedEnvironment driver("SDL_AUDIODRIVER", "no-such-driver");
    LPDIRECTSOUND directSound = nullptr;
    EXPECT_EQ(DirectSoundCreate(nullptr, &directSound, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(directSound, nullptr);
    ASSERT_EQ(m_Messages.size(), 1u);
    EXPECT_EQ(m_Messages[0].rfind("DirectSound: no audio driver starts (", 0), 0u) << m_Messages[0];
}

// Two buffers played together: a stereo one at full volume (1000 on both channels, 4410 frames)
// and a mono one at -6.02 dB and double speed (3000 -> 1500 on both channels, 4410 frames heard in
// 2205). The file holds silence, then 4410 frames with 1000 added, 2205 of them with 1500 added
// too, then silence.
TEST_F(DiskAudio, TheFileHoldsTheMixOfThePlayingBuffers)
{
    Start();
    CBufferPtr stereo = MakeBuffer16(2, std::vector<int16_t>(2 * 4410, 1000));
    CBufferPtr mono = MakeBuffer16(1, std::vector<int16_t>(4410, 3000));
    ASSERT_EQ(mono->SetVolume(-602), DS_OK);
    ASSERT_EQ(mono->SetFrequency(88200), DS_OK);
    OpenDevice();
    EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "disk");
    ASSERT_EQ(stereo->Play(0, 0, 0), DS_OK);
    ASSERT_EQ(mono->Play(0, 0, 0), DS_OK);
    ASSERT_TRUE(WaitFor([&] { return Status(stereo.get()) == 0 && Status(mono.get()) == 0; }));
    // Some silence after them in the file (the device writes on at its own pace), then the device
    // closes with the DirectSound object.
    const std::string path = m_Folder.File("mix.raw");
    EXPECT_TRUE(WaitFor([&] {
        bool agree = true;
        const std::vector<int16_t> written = ReadMix(path, agree);
        return !agree || (std::any_of(written.begin(), written.end(), [](int16_t s) { return s != 0; }) &&
                          written.back() == 0);
    })) << "no silence after the mix";
    stereo.reset();
    mono.reset();
    ReleasePrimary();
    EXPECT_EQ(m_pDirectSound->Release(), 0u);
    m_pDirectSound = nullptr;

    bool agree = true;
    const std::vector<int16_t> samples = ReadMix(path, agree);
    ASSERT_TRUE(agree) << "the channels differ at frame " << samples.size() - 1;
    ASSERT_FALSE(samples.empty());
    const auto first = std::find_if(samples.begin(), samples.end(), [](int16_t s) { return s != 0; });
    const auto last = std::find_if(samples.rbegin(), samples.rend(), [](int16_t s) { return s != 0; }).base();
    ASSERT_NE(first, samples.end());
    int stereoFrames = 0, monoFrames = 0;
    for (auto at = first; at != last; ++at)
    {
        ASSERT_TRUE(*at == 1000 || *at == 1500 || *at == 2500) << *at << " at frame " << (at - samples.begin());
        stereoFrames += *at != 1500;
        monoFrames += *at != 1000;
    }
    EXPECT_EQ(stereoFrames, 4410);
    EXPECT_EQ(monoFrames, 2205);
    EXPECT_GT(samples.end() - last, 0) << "silence follows";
}
} // namespace
} // namespace PlatformTest
