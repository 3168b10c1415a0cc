// The sound bank tells the name observer of each part, effect and music track it is asked for, with
// the bank's file, whether the bank holds the name or not.

#include "engine/core/Exception.h"
#include "engine/core/MemoryFile.h"
#include "engine/core/XMLFile.h"
#include "engine/sound/SampleBank.h"
#include "tests/engine/sound/ScriptedDriver.h"
#include "tests/support/NameRecorder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using namespace Engine;
using namespace Engine::Sound;

// Fixture whose SetUp builds a bank over the manager fixture's m_pManager and loads it from an
// in-memory XML text with one part, "game", holding the sample "pop" and the music "tune".
class SoundNames : public Tests::CSoundManagerFixture
{
protected:
    void SetUp() override
    {
        CSoundManagerFixture::SetUp();
        m_pBank = std::make_unique<CSampleBank>(m_pManager);
        // Every name recorded below carries this file name, as in "sound sound.xml game:pop".
        m_pBank->m_FileName = "sound.xml";
        std::string document = "<sounds><parts><part name='game'><sample id='pop' file='pop'/>"
                               "<music id='tune' file='tune'/></part></parts></sounds>";
        CMemoryFile file(document.data(), static_cast<int>(document.size()));
        CXMLFile xml;
        // A failed parse ends SetUp here, so Load is never given a missing root.
        ASSERT_TRUE(xml.Parse(file));
        m_pBank->Load(*xml.GetRoot());
    }
    void TearDown() override
    {
        // The bank is cleared and destroyed before the manager fixture tears down, since it was
        // built over that fixture's manager.
        m_pBank->Clear();
        m_pBank.reset();
        CSoundManagerFixture::TearDown();
    }
    std::unique_ptr<CSampleBank> m_pBank;
};

TEST_F(SoundNames, PartsEffectsAndMusicAskedForAreToldWithTheBanksFile)
{
    // The recorder is made before any lookup, so the expected list starts with the GetPart call
    // below.
    Tests::CNameRecorder recorder;
    ref_ptr<CSampleBankPart> part = m_pBank->GetPart("game");
    part->LoadSamples();
    // Each of these four calls on "pop" adds its own "game:pop" entry, so the expected list holds
    // four of them in a row.
    part->PlayFX("pop");
    part->PlayFXLooped("pop");
    part->StopFX("pop");
    part->IsFXPlaying("pop");
    part->PlayMusic("tune", 0.0);
    // No music is no name.
    part->PlayMusic(nullptr, -1.0);
    // Names the bank does not hold are still reported before the throw, giving the entries
    // "game:absent", "game:quiet" and "part ... menu".
    EXPECT_THROW(part->PlayFX("absent"), CException);
    EXPECT_THROW(part->PlayMusic("quiet", 0.0), CException);
    EXPECT_THROW(m_pBank->GetPart("menu"), CException);
    // Nine entries: one per named call, none for LoadSamples and none for the null music.
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"sound part sound.xml game", "sound sound.xml game:pop",
                                                         "sound sound.xml game:pop", "sound sound.xml game:pop",
                                                         "sound sound.xml game:pop", "sound sound.xml game:tune",
                                                         "sound sound.xml game:absent", "sound sound.xml game:quiet",
                                                         "sound part sound.xml menu"}));
}

} // namespace
