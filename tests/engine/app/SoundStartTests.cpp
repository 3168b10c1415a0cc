// The application's sound service for real: the DirectSound driver over SDL's disk audio driver,
// the process's sound manager with its sample manager, and an effect of "sound.xml" played through
// the mixing thread into the disk driver's file.
#include "AppTestSupport.h"

#include "engine/core/FileManager.h"
#include "engine/sound/SampleBank.h"
#include "engine/sound/SoundDriverDSound.h"
#include "engine/sound/SoundManager.h"
#include "tests/support/LogCapture.h"
#include "tests/support/WaitFor.h"
#include "tools/SampleWriter.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace AppTest
{
namespace
{

// The test application with the process's sound manager and the DirectSound driver of the
// standard application in place of the doubles.
class CRealSoundApplication : public CTestApplication
{
public:
    Engine::Sound::ISoundManagerService* GetSoundManager() override { return Engine::CStdApplication::GetSoundManager(); }
    Engine::Sound::CSoundDriver* CreateDirectSoundDriver() override
    {
        return Engine::CStdApplication::CreateDirectSoundDriver();
    }
};

// The log's lines without their section indentation.
std::vector<std::string> Trimmed(const std::vector<std::string>& lines)
{
    std::vector<std::string> trimmed;
    for (const std::string& line : lines)
        trimmed.push_back(line.substr(std::min(line.find_first_not_of(' '), line.size())));
    return trimmed;
}

class SoundStart : public CAppFixture
{
protected:
    void SetUp() override
    {
        m_pAudio = std::make_unique<Tests::CScopedEnvironment>("SDL_AUDIODRIVER", "disk");
        m_pFile = std::make_unique<Tests::CScopedEnvironment>("SDL_DISKAUDIOFILE", (m_Folder / "mix.raw").c_str());
        CAppFixture::SetUp();
    }
    void TearDown() override
    {
        CAppFixture::TearDown();
        m_pFile.reset();
        m_pAudio.reset();
    }
    std::unique_ptr<Tests::CScopedEnvironment> m_pAudio;
    std::unique_ptr<Tests::CScopedEnvironment> m_pFile;
};

TEST_F(SoundStart, AnEffectOfTheBankPlaysThroughTheDiskAudioDriver)
{
    m_Folder.Write("game/sound.xml",
                   "<sounds><parts><part name='common'><sample id='beep' file='Beep.wav' volume='100'/>"
                   "</part></parts></sounds>");
    m_Folder.Write("game/beep.wav", SampleWrite::PcmWave(1, 16, 44100, SampleWrite::Bytes16(std::vector<int16_t>(4410, 3000))));

    Tests::CLogCapture log;
    CRealSoundApplication application;
    application.Init();
    Engine::CFileManager& files = Engine::CFileManager::GetInstance();
    files.Clear();
    files.SetDataFolderMode(true);
    files.AddFolder((m_Folder / "game").c_str());

    const std::vector<std::string> lines = Trimmed(log.Lines());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "[Initializing Sound begin]"), lines.end()) << log.Text();
    Engine::Sound::CSoundManager* manager = Engine::Sound::CSoundManager::GetInstance();
    ASSERT_NE(dynamic_cast<Engine::Sound::SoundDriver_DSound::CSoundDriver_DSound*>(application.GetSoundDriver()),
              nullptr);
    EXPECT_EQ(manager->GetDriver(), application.GetSoundDriver());
    ASSERT_TRUE(manager->GetSampleManager());
    EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "disk");

    {
        Engine::Sound::CSampleBank bank(manager);
        bank.AttachToDriver();
        bank.LoadSoundXML();
        Engine::ref_ptr<Engine::Sound::CSampleBankPart> part = bank.GetPart("common");
        part->LoadSamples();
        // The configuration's effects volume applies; at full volume the samples come out unchanged.
        manager->SetSoundVolume(1.0f);
        manager->UpdateVolumes(Engine::Sound::SOUND_KIND_EFFECTS);
        part->PlayFX("beep");
        // The effect stops in the audio callback that mixes its last frames, and SDL's audio
        // thread hands that callback's buffer to the disk driver even when the device is closed
        // right after: once it stops, the whole effect reaches the file.
        EXPECT_TRUE(Tests::WaitFor([&] { return !part->IsFXPlaying("beep"); }));

        // The resource report names the sample under its resource name.
        Tests::CLogCapture report;
        application.ReportResources();
        const std::vector<std::string> reported = Trimmed(report.Lines());
        const auto section = std::find(reported.begin(), reported.end(), "[SampleFileManager begin]");
        ASSERT_NE(section, reported.end()) << report.Text();
        EXPECT_EQ(*(section + 1), "'beep.wav'");
        part = nullptr;
        bank.Clear();
    }
    application.Done();
    EXPECT_EQ(manager->GetDriver(), nullptr);
    EXPECT_FALSE(manager->GetSampleManager());

    std::ifstream file(m_Folder / "mix.raw", std::ios::binary);
    std::vector<int16_t> samples;
    int16_t pair[2];
    while (file.read(reinterpret_cast<char*>(pair), sizeof(pair)))
    {
        ASSERT_EQ(pair[0], pair[1]) << "frame " << samples.size();
        samples.push_back(pair[0]);
    }
    const auto first = std::find_if(samples.begin(), samples.end(), [](int16_t s) { return s != 0; });
    ASSERT_NE(first, samples.end()) << samples.size() << " silent frames";
    const auto last = std::find_if(samples.rbegin(), samples.rend(), [](int16_t s) { return s != 0; }).base();
    EXPECT_EQ(last - first, 4410);
    EXPECT_TRUE(std::all_of(first, last, [](int16_t s) { return s == 3000; })) << *first;
}

} // namespace
} // namespace AppTest
