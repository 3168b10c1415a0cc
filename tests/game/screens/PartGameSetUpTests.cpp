// The play screen's set-up over files of the place, sprite and effect writers: what Init loads
// for the profile's pack, its fonts and record, the loaders' refusals, and the level time.

#include "ScreenTestSupport.h"

#include "engine/controls/LocaleManager.h"
#include "engine/particles/ZeltParticleSystem.h"
#include "engine/placefile/PlaceFile.h"
#include "engine/sprites/SprFile.h"
#include "game/field/GameState.h"
#include "game/field/PlayerProfile.h"
#include "game/screens/GameConfigFile.h"
#include "game/screens/PartGame.h"
#include "tests/engine/particles/ParticleTestSupport.h"
#include "tests/game/field/PlaceTypes.h"
#include "tests/support/LogCapture.h"
#include "tools/PlaceBuilder.h"
#include "tools/ZeltWriter.h"

#include <memory>

namespace
{
using Engine::ref_ptr;

// The nine fonts the screen makes, every one over the sprite "digits" of its library.
std::string Locale()
{
    // Each id becomes one font element with ascent 9 over the sprite "digits", holding only the
    // glyphs '1' and '5', so every font the screen asks for by these ids can be built from the
    // shared sprite library.
    std::string fonts;
    for (const char* id : {"main_menu_font", "game_start_font", "game_main_font", "game_score_font",
                           "game_score_big_font", "main_menu_small_font", "game_dlg_font", "game_hint_font"})
        fonts += std::string("<font id=\"") + id +
                 "\" ascent=\"9\" sprite=\"digits\"><char symbol=\"1\"/><char symbol=\"5\"/></font>";
    // The one locale, EN, is also named active, so SetActiveLocale("EN") in SetUp finds it.
    return "<locales active=\"EN\"><locale lang=\"EN\"><fonts>" + fonts + "</fonts></locale></locales>";
}

// The game place needs a "room" layer holding the "tiles" and "room_time_indicator" objects; every
// object draws the "glass" sprite that WritePlace declares.
const char* const GAME_PLACE = "layer room\n"
                               "object sprite tiles sprite=glass at=10,20 size=40,30\n"
                               "object sprite room_time_indicator sprite=glass at=300,10 size=100,8\n";
// Each level place has the background, relic, relic_tiles and relic_done layers, with relic and
// relic_done objects; the missing-layer test rewrites this file without some of them to draw out
// the loader's messages.
const char* const LEVEL_PLACE = "layer background\n"
                                "object sprite back sprite=glass at=400,300 size=800,600\n"
                                "layer relic\n"
                                "object sprite relic sprite=glass at=700,500 size=61,40\n"
                                "layer relic_tiles\n"
                                "layer relic_done\n"
                                "object sprite relic_done sprite=glass at=101,50 size=60,41\n";

class PlayScreenSetUp : public ScreenTest::CDataFolderFixture
{
protected:
    // Every file is written and the locale loaded before the application is wired, so any screen
    // made by a test finds its pack, fonts and profile ready.
    void SetUp() override
    {
        CDataFolderFixture::SetUp();
        BoardTest::RegisterPlaceTypesOnce();
        // The same library text is written under every sprite path, so loading any of them gives
        // both "glass" and "digits".
        const std::string library =
            BoardTest::FiguresLibrary({{"glass", 1, 40, 30}, {"digits", 2, 8, 12}});
        // There are three level sprite files because pack index N loads level N+1 (pack 2 loads
        // spr/level3.spr in the first test).
        for (const char* path : {"spr/figures.spr", "spr/common.spr", "spr/game.spr", "spr/level1.spr", "spr/level2.spr",
                                 "spr/level3.spr"})
            m_Folder.Write(path, library);
        // One serialized spark effect serves as both effect files.
        const std::string effect = ZeltWrite::Write(ParticleTest::SparkEffect());
        m_Folder.Write("zelt/game.ezelt", effect);
        m_Folder.Write("zelt/game_back.ezelt", effect);
        WritePlace("place/game.place", GAME_PLACE);
        WritePlace("place/game_go.place", "layer go\n");
        WritePlace("place/game_ready.place", "layer ready\n");
        WritePlace("place/level1.place", LEVEL_PLACE);
        WritePlace("place/level2.place", LEVEL_PLACE);
        WritePlace("place/level3.place", LEVEL_PLACE);
        // The locale must be loaded and active before a screen's Init, which builds its fonts from
        // it.
        m_Folder.Write("Locale.xml", Locale());
        m_Locale.Load("Locale.xml");
        m_Locale.SetActiveLocale("EN");

        m_pParticles = std::make_unique<Engine::Particles::CZeltParticleSystem>(&m_App.Graphics());
        m_pParticles->Init();
        // The particle system is set up before it is handed over, and the application keeps only a
        // raw pointer; m_pParticles stays its owner.
        m_App.CGameApplicationBase::m_pParticleSystem = m_pParticles.get();
        m_App.CGameApplicationBase::m_pLocaleManager = &m_Locale;
        m_App.CGameApplicationBase::m_pProfiles = &m_Profiles;
        // m_pProfile is kept after it is added to m_Profiles so tests can set its pack and level
        // indexes before Init.
        m_pProfile = new CPlayerProfile();
        m_Profiles.AddProfile(m_pProfile);
        m_Profiles.SetCurrentProfile(m_pProfile);
        // Three packs of three levels each, lasting 300, 200 and 100; the level-time and clamping
        // tests rely on exactly these counts and times.
        for (int pack = 0; pack < 3; ++pack)
        {
            m_App.m_LevelPacks.emplace_back();
            for (float time : {300.0f, 200.0f, 100.0f})
            {
                m_App.m_LevelPacks.back().m_Levels.emplace_back();
                m_App.m_LevelPacks.back().m_Levels.back().m_fTime = time;
            }
        }
    }
    void TearDown() override
    {
        // The screen is released before the particle system it was set up with is destroyed.
        m_pScreen.Reset();
        m_pParticles.reset();
        CDataFolderFixture::TearDown();
    }

    void WritePlace(const char* path, const std::string& layout)
    {
        // The header names spr/figures.spr and declares the sprite "glass", which every object
        // line uses through sprite=glass.
        const std::vector<uint8_t> bytes = PlaceBuild::BuildPlace("file spr/figures.spr\nsprite glass\n" + layout);
        m_Folder.Write(path, std::string(bytes.begin(), bytes.end()));
    }

    // The pack index goes into the profile before the screen exists, because the screen reads it
    // during Init.
    void Init(int pack)
    {
        m_pProfile->SetPackIndex(pack);
        m_pScreen = new CPartGame();
        m_pScreen->Init(&m_App);
    }

    ScreenTest::CScreensApplication m_App;
    Engine::CLocaleManager m_Locale;
    std::unique_ptr<Engine::Particles::CZeltParticleSystem> m_pParticles;
    CGamePlayerProfiles m_Profiles;
    CPlayerProfile* m_pProfile = nullptr;
    ref_ptr<CPartGame> m_pScreen;
};

TEST_F(PlayScreenSetUp, LoadsThePacksFilesByItsNumberAndGivesTheRecordItsIndex)
{
    // Pack 2 is the third pack, so it expects level3 files, packIndex 2 and m_LevelPacks[2].
    Init(2);
    CPartGame& screen = *m_pScreen;
    EXPECT_TRUE(screen.CGamePart::m_bShowCursor);
    ASSERT_TRUE(screen.m_pLevelPlace);
    EXPECT_EQ(std::string(screen.m_pLevelPlace->GetResourceName().GetString()),
              Engine::MakeResourceName("place/level3.place").GetString());
    EXPECT_EQ(std::string(screen.m_pLevelSprites->GetResourceName().GetString()),
              Engine::MakeResourceName("spr/level3.spr").GetString());
    ASSERT_NE(screen.m_pGameState, nullptr);
    EXPECT_EQ(screen.m_pGameState->packIndex, 2);
    EXPECT_EQ(screen.m_pLevelPack, &m_App.m_LevelPacks[2]);
    EXPECT_EQ(screen.GetLevelPlace().Get(), screen.m_pLevelPlace.Get());
    ASSERT_NE(screen.m_pRelicObject, nullptr);
    EXPECT_EQ(screen.m_pRelicObject->GetName(), "relic");
    for (const ref_ptr<Engine::Graphics::CFont>* font :
         {&screen.m_pMenuFont, &screen.m_pStartFont, &screen.m_pMainFont, &screen.m_pScoreFont,
          &screen.m_pScoreBigFont, &screen.m_pTopMenuFont, &screen.m_pSmallFont, &screen.m_pDialogFont,
          &screen.m_pHintFont})
        EXPECT_TRUE(*font);
    // The top menu's font is made a second time: a font of its own.
    EXPECT_NE(screen.m_pTopMenuFont.Get(), screen.m_pMenuFont.Get());
    // The room-done dialog's words are written in the game menu's font.
    EXPECT_EQ(screen.m_pRoomDialogFont.Get(), screen.m_pMenuFont.Get());
    EXPECT_TRUE(screen.m_pSampleManager);
}

TEST_F(PlayScreenSetUp, AMissingLayerOrObjectLeavesWithTheLoadersMessage)
{
    struct SCase
    {
        const char* path;
        std::string content;
        const char* message;
    };
    const SCase cases[] = {
        {"place/level1.place", "layer relic\nobject sprite relic sprite=glass at=1,1 size=2,2\n",
         "Can't find layer 'background'"},
        {"place/level1.place", "layer background\nlayer relic\n", "Can't find object 'relic'"},
        {"place/level1.place", "layer background\n", "Can't find layer 'relic'"},
    };
    // Each case overwrites level1.place, which is pack 0's place, so Init(0) must fail with that
    // case's message; the screen is reset before the next case.
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.message);
        WritePlace(c.path, c.content);
        const std::string message = Tests::ThrownMessage([&] { Init(0); });
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        m_pScreen.Reset();
    }
}

TEST_F(PlayScreenSetUp, TheLevelTimeKeepsTheLevelInsideThePackAndAddsTheRetries)
{
    struct SCase
    {
        int level;
        int retries;
        float time;
    };
    const SCase cases[] = {{0, 0, 300.0f}, {1, 0, 200.0f}, {2, 0, 100.0f}, {7, 0, 100.0f}, {0, 2, 600.0f},
                           {7, 1, 250.0f}};
    // Pack 1 has the times 300, 200 and 100. The level index is set after Init and still changes
    // the result, so GetLevelTime reads it on each call.
    Init(1);
    for (const SCase& c : cases)
    {
        m_pProfile->SetLevelIndex(c.level);
        m_pScreen->m_pGameState->extraTimeCount = c.retries;
        // Level 7 is past the three levels and gives the last level's 100. The retry cases fit 150
        // added per retry: 300 + 2 × 150 = 600, and 100 + 1 × 150 = 250.
        EXPECT_FLOAT_EQ(m_pScreen->GetLevelTime(), c.time) << c.level << " " << c.retries;
    }
}

TEST_F(PlayScreenSetUp, ADamagedProfilePlaysThePackAndLevelTheDataHasAndSaysSo)
{
    struct SCase
    {
        int pack, level;
        int expectedPack, expectedLevel;
    };
    // Pack 5 falls to the last pack, 2, and keeps level 1. Pack 3 with level 9 becomes pack 2,
    // level 2. Negative values become 0. The last case is in range, so it is left as it is and
    // nothing is logged.
    const SCase cases[] = {{5, 1, 2, 1}, {3, 9, 2, 2}, {-1, -4, 0, 0}, {1, 2, 1, 2}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "pack " << c.pack << " level " << c.level);
        Tests::CLogCapture log;
        m_pProfile->SetLevelIndex(c.level);
        ASSERT_NO_THROW(Init(c.pack));
        // Init rewrites the profile's own indexes, not only the screen's copies.
        EXPECT_EQ(m_pProfile->GetPackIndex(), c.expectedPack);
        EXPECT_EQ(m_pProfile->GetLevelIndex(), c.expectedLevel);
        EXPECT_EQ(m_pScreen->m_pLevelPack, &m_App.m_LevelPacks[size_t(c.expectedPack)]);
        EXPECT_EQ(m_pScreen->m_pGameState->packIndex, c.expectedPack);
        EXPECT_EQ(std::string(m_pScreen->m_pLevelPlace->GetResourceName().GetString()),
                  Engine::MakeResourceName(("place/level" + std::to_string(c.expectedPack + 1) + ".place").c_str())
                      .GetString());
        // The "outside the level data" line must be logged exactly when either index was changed.
        const bool clamped = c.pack != c.expectedPack || c.level != c.expectedLevel;
        EXPECT_EQ(log.Contains("outside the level data"), clamped) << log.Text();
        m_pScreen.Reset();
    }
}

TEST_F(PlayScreenSetUp, APackWithoutLevelsIsRefusedByName)
{
    // Init still succeeds with an empty pack; only GetLevelTime refuses, and its message numbers
    // the pack from one (index 1 is "pack 2").
    m_App.m_LevelPacks[1].m_Levels.clear();
    Init(1);
    const std::string message = Tests::ThrownMessage([&] { m_pScreen->GetLevelTime(); });
    EXPECT_NE(message.find("Level pack 2 has no levels"), std::string::npos) << message;
}

TEST_F(PlayScreenSetUp, WithoutPacksTheRefusalsLineNamesTheLevelsFile)
{
    m_App.m_LevelPacks.clear();
    Tests::CLogCapture log;
    const std::string message = Tests::ThrownMessage([&] { Init(0); });
    // With no packs, even index 0 is out of range, and the thrown text reports a pack count of 0.
    EXPECT_EQ(message, "CGameApplication : FAILED : Level pack index 0 out of range (pack count = 0)");
    const std::vector<std::string> lines = log.Lines();
    ASSERT_FALSE(lines.empty());
    // The last log line puts the levels file path and the missing 'level' element before the same
    // message that was thrown.
    EXPECT_EQ(lines.back(), "CGameApplication::GetLevelPack(...) : FAILED : 'xml/levels.xml' : no 'level' element : " +
                                message)
        << log.Text();
}

} // namespace
