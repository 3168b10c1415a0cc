// Samples shared by name through the sample manager, local managers giving their uses back, the
// voice operations of a sample, and the sound manager's volume updates.

#include "engine/core/Exception.h"
#include "engine/sound/Sample.h"
#include "engine/sound/SoundDriverNoSound.h"
#include "engine/sound/SoundManager.h"
#include "tests/engine/sound/ScriptedDriver.h"

#include <gtest/gtest.h>

namespace
{

using namespace Engine;
using namespace Engine::Sound;
using Tests::CScriptedSample;

// Each test runs against the process's sound manager with the scripted driver installed by the
// fixture, so m_Driver.m_Live lists the sample implementations that still exist at any point.
class SampleManager : public Tests::CSoundManagerFixture
{
};

TEST_F(SampleManager, ASecondCreateSharesTheFirstSampleWhateverElseItAsks)
{
    // The name is written with upper case and a backslash, yet the registered resource name comes
    // back lowercased with a forward slash, so the different spelling in the next create reaches
    // the same entry.
    ref_ptr<CSampleBase> first = Samples()->CreateSample("OGG\\Click.OGG", 3, SOUND_KIND_EFFECTS, 0.0, 0.0, 0.0);
    ASSERT_TRUE(first);
    EXPECT_STREQ(first->GetResourceName().GetString(), "ogg/click.ogg");
    // This create asks for one voice, the music kind and a delay, but it gets the first sample
    // back unchanged: three voices, the effects kind, one decoder step and one CreateBuffers call,
    // all from the first create.
    ref_ptr<CSampleBase> second = Samples()->CreateSample("ogg/click.ogg", 1, SOUND_KIND_MUSIC, 0.5, 0.0, 0.0);
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_EQ(first->GetImpl()->GetVoiceCount(), 3);
    EXPECT_EQ(first->GetKind(), SOUND_KIND_EFFECTS);
    CScriptedSample* impl = static_cast<CScriptedSample*>(first->GetImpl());
    EXPECT_EQ(impl->m_Decoders, (std::vector<std::string>{"file OGG\\Click.OGG"}));
    // Two creates count as two uses. Each ReleaseSample gives one back, and the entry leaves the
    // manager when the count reaches zero.
    EXPECT_EQ(Samples()->GetSampleUseCount("ogg/click.ogg"), 2);
    EXPECT_EQ(impl->m_nCreateBuffers, 1);

    Samples()->ReleaseSample(first.Get());
    EXPECT_EQ(Samples()->GetSampleUseCount("ogg/click.ogg"), 1);
    Samples()->ReleaseSample(first.Get());
    EXPECT_EQ(Samples()->GetSampleCount(), 0);
    // The callers' own references keep the sample until they go.
    EXPECT_EQ(m_Driver.m_Live.size(), 1u);
    first = nullptr;
    second = nullptr;
    EXPECT_TRUE(m_Driver.m_Live.empty());
}

TEST_F(SampleManager, TheDecoderListHoldsDelayFilePostDelayAndPadding)
{
    // Each case lists the decoder steps expected for a delay before the file, a delay after it and
    // a minimum duration. A zero value adds no step, so the first case holds only the file.
    const struct
    {
        double m_fDelay, m_fPost, m_fMin;
        std::vector<std::string> m_Expected;
    } cases[] = {
        {0.0, 0.0, 0.0, {"file a.ogg"}},
        {0.25, 0.0, 0.0, {"delay 0.250000", "file a.ogg"}},
        {0.0, 1.5, 2.0, {"file a.ogg", "delay 1.500000", "min 2.000000"}},
        {0.5, 0.5, 3.0, {"delay 0.500000", "file a.ogg", "delay 0.500000", "min 3.000000"}},
    };
    for (const auto& c : cases)
    {
        // Zero voices is passed here, and the implementation records that it was asked for 0.
        ref_ptr<CSampleBase> sample = Samples()->CreateSample("a.ogg", 0, SOUND_KIND_MUSIC, c.m_fDelay, c.m_fPost, c.m_fMin);
        ASSERT_TRUE(sample);
        CScriptedSample* impl = static_cast<CScriptedSample*>(sample->GetImpl());
        EXPECT_EQ(impl->m_Decoders, c.m_Expected);
        EXPECT_EQ(impl->m_nVoicesAsked, 0);
        EXPECT_EQ(impl->m_nKind, SOUND_KIND_MUSIC);
        // Released so that the next case creates a new entry under the same name, instead of
        // sharing this one with its old settings.
        Samples()->ReleaseSample(sample.Get());
    }
}

TEST_F(SampleManager, RefusedVoicesThrowAndRegisterNothing)
{
    // The driver copies this flag into each implementation when it creates it, so the flag must be
    // set before CreateSample.
    m_Driver.m_bRefuseVoices = true;
    try
    {
        Samples()->CreateSample("bad.ogg", 2, SOUND_KIND_EFFECTS, 0.0, 0.0, 0.0);
        FAIL() << "no exception";
    }
    catch (const CException& e)
    {
        // When SetVoices fails, the manager throws this message. Afterwards nothing is registered,
        // and the implementation it made is gone from m_Live.
        EXPECT_STREQ(e.GetMessage().GetString(), "CSoundManager::CreateSample(...) : FAILED");
    }
    EXPECT_EQ(Samples()->GetSampleCount(), 0);
    EXPECT_TRUE(m_Driver.m_Live.empty());
}

TEST_F(SampleManager, ALocalManagerGivesEveryUseBack)
{
    ref_ptr<CSampleLocalManager> local = new CSampleLocalManager(m_pManager);
    ref_ptr<CSampleBase> a = local->LoadSample("a.ogg");
    local->LoadSample("b.ogg");
    // "A.ogg" differs from "a.ogg" only in case, so it adds a second use of the same entry. That
    // gives three acquisitions but two distinct samples.
    local->LoadSample("A.ogg");
    EXPECT_EQ(Samples()->GetSampleUseCount("a.ogg"), 2);
    EXPECT_EQ(local->GetAcquiredObjects().size(), 3u);
    EXPECT_EQ(local->GetDistinctObjects().size(), 2u);
    std::vector<CString> names;
    // The live names are expected lowercase and in this order.
    Samples()->GetLiveObjectNames(names);
    EXPECT_EQ(names, (std::vector<CString>{"a.ogg", "b.ogg"}));

    // ReleaseAll returns every acquisition, including both uses of a.ogg, and empties both of the
    // local manager's lists.
    local->ReleaseAll();
    EXPECT_EQ(Samples()->GetSampleCount(), 0);
    EXPECT_TRUE(local->GetAcquiredObjects().empty());
    EXPECT_TRUE(local->GetDistinctObjects().empty());
    // Only the test's own reference keeps a.ogg.
    EXPECT_EQ(m_Driver.m_Live.size(), 1u);

    // A local manager's destructor gives back what it holds.
    local->LoadSample("c.ogg");
    local = nullptr;
    EXPECT_EQ(Samples()->GetSampleCount(), 0);
}

TEST_F(SampleManager, DoneDropsEverySampleAndTheDelayedLoaderHasNoItems)
{
    // A fresh manager's delayed loader has nothing queued between Begin and End.
    ref_ptr<IDelayedLoader> loader = Samples()->GetDelayedLoader();
    ASSERT_TRUE(loader);
    loader->Begin();
    EXPECT_EQ(loader->GetItemCount(), 0);
    loader->End();
    // Until Done, the sample manager is also what the manager returns as its object-manager
    // service.
    EXPECT_EQ(m_pManager->GetSampleManagerService(), static_cast<IObjectManagerService*>(Samples().Get()));

    Samples()->CreateSample("x.ogg", 1, SOUND_KIND_EFFECTS, 0.0, 0.0, 0.0);
    EXPECT_EQ(m_Driver.m_Live.size(), 1u);
    loader = nullptr;
    // Done runs while x.ogg is still registered and no test reference holds it. Afterwards its
    // implementation is deleted and the service pointer is null.
    m_pManager->Done();
    EXPECT_TRUE(m_Driver.m_Live.empty());
    EXPECT_EQ(m_pManager->GetSampleManagerService(), nullptr);
}

TEST_F(SampleManager, VoiceOperationsReachEveryVoiceUnderTheDriverLock)
{
    ref_ptr<CSampleBase> sample = Samples()->CreateSample("fx.ogg", 3, SOUND_KIND_EFFECTS, 0.0, 0.0, 0.0);
    CScriptedSample* impl = static_cast<CScriptedSample*>(sample->GetImpl());
    EXPECT_FALSE(sample->IsPlaying());
    CPlayParams params;
    params.m_fVolume = 0.5f;
    // This plays voice 2 directly on the implementation and bypasses the sample, so IsPlaying has
    // to look past voices 0 and 1 to see it.
    impl->Voice(2)->Play(params);
    const int locks = m_Driver.m_nLocks;
    EXPECT_TRUE(sample->IsPlaying());
    // IsPlaying is expected to take the driver lock three times, matching the three voices.
    EXPECT_EQ(m_Driver.m_nLocks - locks, 3);
    // RewindBuffers refills the voices from position 0. Voice 1 was never played, yet it still
    // gets the refill.
    sample->RewindBuffers();
    EXPECT_EQ(impl->Voice(1)->m_Refills, (std::vector<uint32_t>{0}));
    // The volume set on the sample lands in each voice's first factor.
    sample->SetBuffersVolume(0.25f);
    EXPECT_EQ(impl->Voice(0)->GetPlayParams().m_fFactor1, 0.25f);
    sample->Stop();
    EXPECT_FALSE(sample->IsPlaying());
    // A lock depth of zero means every lock taken above was also released.
    EXPECT_EQ(m_Driver.m_nLockDepth, 0);
}

TEST_F(SampleManager, UpdateVolumesReappliesTheVolumesOfOneKind)
{
    ref_ptr<CSampleBase> fx = Samples()->CreateSample("fx.ogg", 1, SOUND_KIND_EFFECTS, 0.0, 0.0, 0.0);
    ref_ptr<CSampleBase> music = Samples()->CreateSample("music.ogg", 0, SOUND_KIND_MUSIC, 0.0, 0.0, 0.0);
    CPlayParams params;
    params.m_fVolume = 0.75f;
    // Only the music voice is playing, at volume 0.75.
    static_cast<CScriptedSample*>(music->GetImpl())->Voice(0)->Play(params);
    m_pManager->SetMusicVolume(0.0f);
    // Updating the music kind calls SetVolume once on the music voice, with its play volume of
    // 0.75 and not a value scaled by the music volume of 0. The effects sample is of another kind
    // and gets no call.
    m_pManager->UpdateVolumes(SOUND_KIND_MUSIC);
    EXPECT_EQ(static_cast<CScriptedSample*>(music->GetImpl())->Voice(0)->m_Volumes, (std::vector<float>{0.75f}));
    EXPECT_TRUE(static_cast<CScriptedSample*>(fx->GetImpl())->Voice(0)->m_Volumes.empty());
    EXPECT_EQ(m_Driver.m_nLockDepth, 0);
    EXPECT_GT(m_Driver.m_nLocks, 0);
}

// This test runs without the fixture, so it installs the silent driver itself and removes it and
// calls Done at the end.
TEST(SampleManagerDrivers, SilentDriverSamplesNeverPlayAndNoDriverGivesNull)
{
    CSoundManager* manager = CSoundManager::GetInstance();
    SoundDriver_NoSound::CSoundDriver_NoSound silent(manager);
    manager->SetDriver(&silent);
    manager->Init();
    ref_ptr<CSampleLocalManager> local = new CSampleLocalManager(manager);
    ref_ptr<CSampleBase> sample = local->LoadSample("ogg/click.ogg");
    ASSERT_TRUE(sample);
    // The silent driver accepts Play, but its voices never report playing.
    sample->GetImpl()->Play(CPlayParams());
    EXPECT_FALSE(sample->IsPlaying());
    sample->Stop();
    EXPECT_FALSE(sample->IsPlaying());
    local->ReleaseAll();

    // With no driver, the local manager's LoadSample returns null and nothing is registered.
    manager->SetDriver(nullptr);
    EXPECT_FALSE(local->LoadSample("ogg/click.ogg"));
    EXPECT_EQ(manager->GetSampleManager()->GetSampleCount(), 0);
    manager->Done();
}

} // namespace
