// The sound bank's music fader over simulated ticks: cross-fades and their absence, fade duration
// 0, the start frame, ducking under effects, a part released while its track fades out, and
// clearing the bank.

#include "engine/core/MemoryFile.h"
#include "engine/core/XMLFile.h"
#include "engine/sound/SampleBank.h"
#include "tests/engine/sound/ScriptedDriver.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using namespace Engine;
using namespace Engine::Sound;
using Tests::CScriptedSample;
using Tests::CScriptedVoice;

// Gives each test a sample bank over the fixture's sound manager and scripted driver. Ticks are
// driven by hand, 0.1 s each.
class MusicFade : public Tests::CSoundManagerFixture
{
protected:
    void SetUp() override
    {
        CSoundManagerFixture::SetUp();
        m_pBank = std::make_unique<CSampleBank>(m_pManager);
    }
    void TearDown() override
    {
        // Clear must remove the bank's fade callback, which is checked next, before the bank is
        // destroyed.
        m_pBank->Clear();
        EXPECT_FALSE(m_Driver.HasFadeCallback());
        m_pBank.reset();
        CSoundManagerFixture::TearDown();
    }
    // Loads the document, attaches the bank and loads the part "p".
    ref_ptr<CSampleBankPart> Start(const std::string& rootAttributes, const std::string& entries)
    {
        // Part "q" holds one more track, so the bank always has two parts, and m_Parts[0] is "p".
        std::string document = "<sounds " + rootAttributes + "><parts><part name='p'>" + entries +
                               "</part><part name='q'><music id='other' file='other'/></part></parts></sounds>";
        CMemoryFile file(document.data(), static_cast<int>(document.size()));
        CXMLFile xml;
        EXPECT_TRUE(xml.Parse(file));
        // The fade callback is in place only once the bank has been attached and the document
        // loaded.
        m_pBank->AttachToDriver();
        m_pBank->Load(*xml.GetRoot());
        EXPECT_TRUE(m_Driver.HasFadeCallback());
        ref_ptr<CSampleBankPart> part = m_pBank->GetPart("p");
        // Only the samples of part "p" are loaded here.
        part->LoadSamples();
        return part;
    }
    // The first voice of the scripted sample for that file. Find returns null once the sample is
    // gone, so this must only be used while it is loaded.
    CScriptedVoice* Voice(const char* file) { return m_Driver.Find(file)->Voice(0); }
    std::unique_ptr<CSampleBank> m_pBank;
};

// With a 2.0 s fade and 0.1 s ticks, each tick moves a track's fade factor by 0.1 / 2.0 = 0.05.
TEST_F(MusicFade, CrossFadeRaisesTheNewTrackWhileTheOldOneFalls)
{
    ref_ptr<CSampleBankPart> part =
        Start("music_fade_duration='2.0'", "<music id='a' file='a' volume='50'/><music id='b' file='b'/>");
    part->PlayMusic("a", -1.0);
    // PlayMusic only requests the track, and the next tick starts it.
    EXPECT_FALSE(Voice("a")->m_bPlaying);
    m_Driver.Tick(0.1f);
    CScriptedVoice* a = Voice("a");
    EXPECT_TRUE(a->m_bPlaying);
    EXPECT_FLOAT_EQ(a->GetFactor2(), 0.05f);
    // The entry's volume of 50 becomes a play volume of 0.5, and music is played looped.
    EXPECT_EQ(a->GetPlayParams().m_fVolume, 0.5f);
    EXPECT_EQ(a->GetPlayParams().m_bLoop, 1u);
    // The bank took the playing track.
    EXPECT_EQ(Samples()->GetSampleUseCount("a"), 2);
    // 19 more ticks make 20 in all, and 20 x 0.05 brings the factor to exactly 1.0.
    for (int i = 1; i < 20; ++i)
        m_Driver.Tick(0.1f);
    EXPECT_EQ(a->GetFactor2(), 1.0f);
    // Fading in never restarts the voice.
    EXPECT_EQ(a->m_nPlays, 1);

    part->PlayMusic("b", -1.0);
    CScriptedVoice* b = Voice("b");
    int ticks = 0;
    // The cap of 40 ticks keeps the loop finite. Old and new move by the same 0.05 each tick, and
    // the new track stops rising at 1.
    while (a->m_bPlaying && ticks < 40)
    {
        m_Driver.Tick(0.1f);
        ++ticks;
        if (a->m_bPlaying)
        {
            EXPECT_NEAR(a->GetFactor2(), 1.0f - 0.05f * static_cast<float>(ticks), 1e-5f);
        }
        EXPECT_NEAR(b->GetFactor2(), std::min(1.0f, 0.05f * static_cast<float>(ticks)), 1e-5f);
    }
    // Down over the same 20 ticks (float steps may leave a last sliver for one more).
    EXPECT_GE(ticks, 20);
    EXPECT_LE(ticks, 21);
    EXPECT_EQ(a->GetFactor2(), 0.0f);
    EXPECT_TRUE(b->m_bPlaying);
    // Once "a" has faded out, the bank gives it back and only the part holds it. "b" is held by
    // both the part and the bank.
    EXPECT_EQ(Samples()->GetSampleUseCount("a"), 1);
    EXPECT_EQ(Samples()->GetSampleUseCount("b"), 2);
    // Every Lock taken during the fades was matched by an Unlock.
    EXPECT_EQ(m_Driver.m_nLockDepth, 0);
}

// A 0.5 s fade gives steps of 0.2 per tick.
TEST_F(MusicFade, WithoutCrossFadeTheNewTrackWaitsForTheOldOneOfItsPart)
{
    ref_ptr<CSampleBankPart> part = Start("music_fade_duration='0.5' music_cross_fade='false'",
                                          "<music id='a' file='a'/><music id='b' file='b'/>");
    part->PlayMusic("a", -1.0);
    // Five ticks x 0.2 bring "a" to full.
    for (int i = 0; i < 5; ++i)
        m_Driver.Tick(0.1f);
    CScriptedVoice* a = Voice("a");
    CScriptedVoice* b = Voice("b");
    EXPECT_EQ(a->GetFactor2(), 1.0f);
    part->PlayMusic("b", -1.0);
    int ticks = 0;
    while (a->m_bPlaying)
    {
        // "a" needs about five ticks to fall, and 20 only bounds the loop.
        ASSERT_LT(++ticks, 20);
        m_Driver.Tick(0.1f);
        EXPECT_FALSE(b->m_bPlaying);
        EXPECT_EQ(b->GetFactor2(), 0.0f);
    }
    // "b" starts on the first tick after "a" stopped, and it gets one 0.2 step on that tick.
    m_Driver.Tick(0.1f);
    EXPECT_TRUE(b->m_bPlaying);
    EXPECT_FLOAT_EQ(b->GetFactor2(), 0.2f);
}

// Without a music_fade_duration attribute, a single tick stops the old track and brings the new
// one to full.
TEST_F(MusicFade, FadeDurationZeroSwitchesOnOneTick)
{
    ref_ptr<CSampleBankPart> part = Start("", "<music id='a' file='a'/><music id='b' file='b'/>");
    part->PlayMusic("a", -1.0);
    m_Driver.Tick(0.1f);
    EXPECT_EQ(Voice("a")->GetFactor2(), 1.0f);
    part->PlayMusic("b", -1.0);
    m_Driver.Tick(0.1f);
    EXPECT_FALSE(Voice("a")->m_bPlaying);
    EXPECT_EQ(Voice("a")->GetFactor2(), 0.0f);
    EXPECT_TRUE(Voice("b")->m_bPlaying);
    EXPECT_EQ(Voice("b")->GetFactor2(), 1.0f);
    // No music: the current track fades out too.
    part->PlayMusic(nullptr, -1.0);
    // A null id fades out the current track with nothing to follow it.
    m_Driver.Tick(0.1f);
    EXPECT_FALSE(Voice("b")->m_bPlaying);
}

TEST_F(MusicFade, PlayingTheCurrentTrackAgainChangesNothing)
{
    ref_ptr<CSampleBankPart> part = Start("", "<music id='a' file='a'/>");
    // A start of 2.0 s at the scripted 44100 Hz gives frame 2.0 x 44100 = 88200.
    part->PlayMusic("a", 2.0);
    m_Driver.Tick(0.1f);
    EXPECT_EQ(Voice("a")->GetPlayParams().m_nStart, 88200u);
    part->PlayMusic("a", 5.0);
    // Asking again for the track already playing does not store the new position of 5.0.
    EXPECT_EQ(m_pBank->m_Parts[0]->FindMusic("a")->m_fStartPosition, 2.0);
    m_Driver.Tick(0.1f);
    EXPECT_EQ(Voice("a")->m_nPlays, 1);
    // A negative position keeps the stored one.
    part->PlayMusic(nullptr, -1.0);
    // After a stop, a negative position plays from the stored 2.0 s.
    part->PlayMusic("a", -1.0);
    EXPECT_EQ(m_pBank->m_Parts[0]->FindMusic("a")->m_fStartPosition, 2.0);
}

TEST_F(MusicFade, TheStartFrameWrapsForLoopsAndStopsShortOfTheEndOtherwise)
{
    // Positions in seconds against lengths in frames at 44100 Hz. Looped, 2.25 s is 99225 frames,
    // which wraps to 99225 - 2 x 44100 = 11025. Not looped, it is held at the last frame, 44099. A
    // length of 0 gives 0, and 0.00001 s is 0.441 frames, which truncates to 0.
    const struct
    {
        bool m_bLoop;
        uint32_t m_nLength;
        double m_fPosition;
        uint32_t m_nExpected;
    } cases[] = {
        {true, 44100, 0.5, 22050},   {true, 44100, 2.25, 11025}, {false, 44100, 2.25, 44099},
        {false, 44100, 0.75, 33075}, {true, 0, 3.0, 0},          {false, 44100, 0.00001, 0},
    };
    ref_ptr<CSampleBankPart> part = Start("", "<music id='a' file='a'/><music id='b' file='b'/>");
    CScriptedSample* a = m_Driver.Find("a");
    for (const auto& c : cases)
    {
        // Playing "b" and ticking twice leaves "a" stopped, as asserted, so the next PlayMusic
        // starts it afresh.
        part->PlayMusic("b", -1.0);
        m_Driver.Tick(0.1f);
        m_Driver.Tick(0.1f);
        ASSERT_FALSE(a->Voice(0)->m_bPlaying);
        // The scripted length and the bank entry's loop flag are changed before each play.
        a->m_nLength = c.m_nLength;
        m_pBank->m_Parts[0]->FindMusic("a")->m_bLoop = c.m_bLoop;
        part->PlayMusic("a", c.m_fPosition);
        m_Driver.Tick(0.1f);
        EXPECT_EQ(a->Voice(0)->GetPlayParams().m_nStart, c.m_nExpected) << c.m_fPosition << " " << c.m_nLength;
        EXPECT_EQ(a->Voice(0)->GetPlayParams().m_bLoop, c.m_bLoop ? 1u : 0u);
    }
}

// A depth of 30 lowers music to 0.7, and a fade volume of 40 lowers it to 0.4. With both playing,
// the lower value, 0.4, applies.
TEST_F(MusicFade, EffectsWithADepthDuckEveryMusicVoice)
{
    ref_ptr<CSampleBankPart> part =
        Start("", "<sample id='x' file='x' music_fade_depth='30'/><sample id='y' file='y' music_fade_volume='40'/>"
                  "<sample id='ramp' file='ramp' music_fade_depth='50' music_fade_out_duration='1'"
                  " music_fade_in_duration='1' music_fade_duration='4'/><music id='a' file='a'/>");
    part->PlayMusic("a", -1.0);
    m_Driver.Tick(0.1f);
    CScriptedVoice* music = Voice("a");
    EXPECT_EQ(music->GetPlayParams().m_fFactor1, 1.0f);

    part->PlayFX("x");
    part->PlayFX("y");
    m_Driver.Tick(0.1f);
    EXPECT_FLOAT_EQ(music->GetPlayParams().m_fFactor1, 0.4f);
    part->StopFX("y");
    m_Driver.Tick(0.1f);
    EXPECT_FLOAT_EQ(music->GetPlayParams().m_fFactor1, 0.7f);
    // Beyond the effect's length (10 s of the scripted sample) it ducks no more.
    Voice("x")->m_nPosition = 44100 * 10;
    m_Driver.Tick(0.1f);
    EXPECT_EQ(music->GetPlayParams().m_fFactor1, 1.0f);
    part->StopFX("x");

    // Down over the first second, held, back up over the last second of the 4.
    part->PlayFX("ramp");
    const struct
    {
        double m_fSeconds;
        float m_fExpected;
    } ramp[] = {{0.0, 1.0f}, {0.5, 0.75f}, {1.0, 0.5f}, {2.0, 0.5f}, {3.5, 0.75f}, {3.99, 0.995f}, {4.0, 1.0f}};
    for (const auto& r : ramp)
    {
        Voice("ramp")->m_nPosition = static_cast<int64_t>(r.m_fSeconds * 44100.0);
        m_Driver.Tick(0.1f);
        EXPECT_NEAR(music->GetPlayParams().m_fFactor1, r.m_fExpected, 1e-3f) << r.m_fSeconds;
    }
    // A looping effect ducks fully from its start.
    m_pBank->m_Parts[0]->FindFX("ramp")->m_bLoop = true;
    // When looping, position 0 already ducks by the full depth of 50, with no ramp down.
    Voice("ramp")->m_nPosition = 0;
    m_Driver.Tick(0.1f);
    EXPECT_FLOAT_EQ(music->GetPlayParams().m_fFactor1, 0.5f);
}

TEST_F(MusicFade, AReleasedPartsTrackFadesOutInTheBankAndIsThenGivenBack)
{
    ref_ptr<CSampleBankPart> part = Start("music_fade_duration='1'", "<music id='a' file='a'/>");
    part->PlayMusic("a", -1.0);
    for (int i = 0; i < 10; ++i)
        m_Driver.Tick(0.1f);
    CScriptedVoice* a = Voice("a");
    ASSERT_EQ(a->GetFactor2(), 1.0f);
    // Dropping the last reference releases the part while its track plays at full level.
    part = nullptr;
    EXPECT_EQ(m_Driver.m_nLockDepth, 0);
    // The bank's first current-music slot is emptied, though the track goes on fading.
    EXPECT_TRUE(m_pBank->m_CurrentMusic[0].IsEmpty());
    // Only the bank holds it now; it stays audible while it falls.
    EXPECT_EQ(Samples()->GetSampleUseCount("a"), 1);
    m_Driver.Tick(0.1f);
    ASSERT_NE(m_Driver.Find("a"), nullptr);
    EXPECT_TRUE(a->m_bPlaying);
    // The 1 s fade takes 0.1 per tick.
    EXPECT_NEAR(a->GetFactor2(), 0.9f, 1e-5f);
    // Nine more ticks finish the fade, and the cap of 12 leaves room to spare while the loop ends
    // as soon as the sample is gone.
    for (int i = 0; i < 12 && m_Driver.Find("a"); ++i)
        m_Driver.Tick(0.1f);
    // Stopped at the end of the fade and given back: nothing holds it any more.
    EXPECT_EQ(m_Driver.Find("a"), nullptr);
    // Nothing is left in the manager once the bank gives the track back.
    EXPECT_EQ(Samples()->GetSampleCount(), 0);
}

TEST_F(MusicFade, ClearRemovesTheCallbackAndGivesTheBanksSamplesBack)
{
    ref_ptr<CSampleBankPart> part = Start("", "<music id='a' file='a'/>");
    part->PlayMusic("a", -1.0);
    m_Driver.Tick(0.1f);
    // After the part is released, only the bank holds the track.
    part = nullptr;
    EXPECT_EQ(Samples()->GetSampleUseCount("a"), 1);
    m_pBank->Clear();
    EXPECT_FALSE(m_Driver.HasFadeCallback());
    EXPECT_TRUE(m_pBank->m_Parts.empty());
    EXPECT_EQ(Samples()->GetSampleCount(), 0);
    // No scripted voice is left alive after Clear.
    EXPECT_TRUE(m_Driver.m_Live.empty());
    EXPECT_EQ(m_Driver.m_nLockDepth, 0);
}

} // namespace
