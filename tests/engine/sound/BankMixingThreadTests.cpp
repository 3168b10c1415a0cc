// The sound bank on the DirectSound driver's real mixing thread: effects, music changes, part
// handles released and taken again and volume updates on the main thread while the fader ticks
// on the mixing thread (the thread-sanitised run checks the locking).

#include "engine/core/MemoryFile.h"
#include "engine/core/XMLFile.h"
#include "engine/sound/SampleBank.h"
#include "tests/engine/sound/DriverTestSupport.h"
#include "tests/support/WaitFor.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace
{

using namespace Engine;
using namespace Engine::Sound;

class BankOnTheMixingThread : public Tests::CManagedDriverTest
{
protected:
    BankOnTheMixingThread() : CManagedDriverTest(true, true, 2) {}
    void SetUp() override
    {
        CManagedDriverTest::SetUp();
        ASSERT_TRUE(m_pDriver->HasThread());
        WriteWave("hit.wav", 1, Tests::Ramp(4410));
        WriteWave("a.wav", 2, Tests::Ramp(2 * 44100));
        WriteWave("b.wav", 2, Tests::Ramp(2 * 44100, 7));
    }
    // The bank attached to the driver with the "sound.xml" document loaded.
    void LoadBank(CSampleBank& bank, std::string document)
    {
        CMemoryFile file(document.data(), static_cast<int>(document.size()));
        CXMLFile xml;
        ASSERT_TRUE(xml.Parse(file));
        bank.AttachToDriver();
        bank.Load(*xml.GetRoot());
    }
    // Voice 0 of the live sample of `path`: its state and cross-fade level, read under the lock.
    std::pair<bool, float> MusicState(const char* path)
    {
        CSoundDriverLock lock(m_pSound);
        ref_ptr<CSampleBase> sample = m_pSound->GetSampleManager()->FindSample(path);
        if (!sample)
            return {false, -1.0f};
        CBuffer* voice = sample->GetImpl()->GetVoice(0);
        return {voice->GetState() == BUFFER_PLAYING, voice->GetFactor2()};
    }
};

// The bank's fade callback as the mixing thread calls it, counting its ticks.
struct SCountedFade
{
    static void Tick(void* data, float seconds)
    {
        SCountedFade* fade = static_cast<SCountedFade*>(data);
        CSampleBank::UpdateMusicFade(fade->bank, seconds);
        ++fade->ticks;
    }
    // Waits for a tick after this call.
    bool WaitForTick() const
    {
        const int seen = ticks;
        return Tests::WaitFor([&] { return ticks > seen; });
    }

    CSampleBank* bank = nullptr;
    std::atomic<int> ticks{0};
};

TEST_F(BankOnTheMixingThread, MainThreadOperationsInterleaveWithFaderTicks)
{
    SCountedFade fade; // outlives the bank, whose callback it is until the bank is cleared
    CSampleBank bank(m_pSound);
    LoadBank(bank, "<sounds music_fade_duration='0.3'><parts><part name='p'>"
                   "<sample id='hit' file='hit.wav' channels='3' music_fade_depth='50' volume='50/100'/>"
                   "<music id='a' file='a.wav'/><music id='b' file='b.wav' preload='yes'/></part></parts></sounds>");
    fade.bank = &bank;
    {
        CSoundDriverLock lock(m_pSound);
        m_pDriver->SetFadeCallback(&SCountedFade::Tick, &fade);
    }
    ref_ptr<CSampleBankPart> part = bank.GetPart("p");
    part->LoadSamples();

    std::atomic<bool> go{true};
    // The stand-in's clock stands for the device: a feeder mixes in 50 ms steps.
    std::thread device([&] {
        while (go)
        {
            Mix(2205);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    for (int i = 0; i < 60; ++i)
    {
        part->PlayFX("hit");
        if (i % 7 == 0)
            part->PlayMusic(i % 2 ? "a" : "b", 0.25 * i);
        if (i % 20 == 19)
        {
            // The screen leaves and comes back while its track fades.
            part = nullptr;
            part = bank.GetPart("p");
            part->LoadSamples();
        }
        if (i % 10 == 5)
        {
            m_pSound->SetMusicVolume(i % 20 == 5 ? 0.5f : 1.0f);
            m_pSound->UpdateVolumes(SOUND_KIND_MUSIC);
        }
        // The mixing thread's next pass ticks the fader between this step and the next.
        Tests::g_FakeMilliseconds += 100;
        if (!fade.WaitForTick())
        {
            ADD_FAILURE() << "the mixing thread did not tick the fader within " << Tests::WAIT_LIMIT.count() << " s";
            break;
        }
    }
    part->PlayMusic("a", -1.0);
    // The fake clock runs on while the mixing thread finishes the cross-fade.
    Tests::WaitFor([&] {
        Tests::g_FakeMilliseconds += 100;
        return MusicState("a.wav").second == 1.0f && !MusicState("b.wav").first;
    });
    EXPECT_EQ(MusicState("a.wav"), std::make_pair(true, 1.0f));
    EXPECT_FALSE(MusicState("b.wav").first);
    go = false;
    device.join();
    part = nullptr;
    bank.Clear();
    EXPECT_EQ(m_pSound->GetSampleManager()->GetSampleCount(), 0);
}

// Effect samples load outside the driver lock while the fader reads their entries on the mixing
// thread: every change of a count the fader reads must happen under the lock.
TEST_F(BankOnTheMixingThread, LoadingEffectsKeepsTheFaderOutOfTheirReferenceCounts)
{
    CSampleBank bank(m_pSound);
    LoadBank(bank, "<sounds><parts><part name='p'><sample id='hit' file='hit.wav' music_fade_depth='50'/>"
                   "<sample id='a' file='a.wav' channels='2'/></part></parts></sounds>");

    // Stands for the mixing thread's fade ticks, as often as the lock allows.
    std::atomic<bool> go{true};
    SCountedFade fade;
    fade.bank = &bank;
    std::thread fader([&] {
        while (go)
        {
            CSoundDriverLock lock(m_pSound);
            SCountedFade::Tick(&fade, 0.01f);
        }
    });
    // Every load starts while the fader runs: it has ticked before the first and between any two,
    // however the threads are scheduled.
    ref_ptr<CSampleBankPart> part;
    bool ticking = true;
    for (int i = 0; i < 40 && ticking; ++i)
    {
        ticking = fade.WaitForTick();
        part = nullptr;
        part = bank.GetPart("p");
        part->LoadSamples();
    }
    go = false;
    fader.join();
    EXPECT_TRUE(ticking) << "the fader did not tick within " << Tests::WAIT_LIMIT.count() << " s";
    EXPECT_NE(bank.m_Parts[0]->FindFX("hit")->m_pSample.Get(), nullptr);
    part = nullptr;
    bank.Clear();
    EXPECT_EQ(m_pSound->GetSampleManager()->GetSampleCount(), 0);
}

} // namespace
