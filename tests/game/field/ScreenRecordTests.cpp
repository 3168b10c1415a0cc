// The record as the play screen makes it: over its layouts, effect files and the locale's fonts,
// and the failures of each of them.
#include "BoardFixture.h"
#include "PlaceTypes.h"

#include "engine/controls/LocaleManager.h"
#include "engine/particles/ZeltParticleSystem.h"
#include "engine/placefile/PlaceFileManager.h"
#include "engine/scene/TimeObjects.h"
#include "tests/engine/particles/ParticleTestSupport.h"
#include "tests/support/ThrownMessage.h"
#include "tools/PlaceBuilder.h"
#include "tools/ZeltWriter.h"

#include <filesystem>
#include <functional>

using namespace BoardTest;
using Engine::Graphics::PlaceFile::CPlaceFile;

namespace
{

// The game layout: layer "room" with the "tiles" and "room_time_indicator" sprite objects, which
// the failure cases below rename one at a time. "at=" places an object by its centre, so the
// 100-wide indicator at x = 300 has its left edge at 250, as the first test checks.
const char* const GAME_PLACE = "layer room\n"
                               "object sprite tiles sprite=glass at=10,20 size=40,30\n"
                               "object sprite room_time_indicator sprite=glass at=300,10 size=100,8\n";
// The level layout: the "relic_tiles" layer and the "relic_done" layer holding a 60 x 41 object
// centred on (101, 50), from which the record takes its relic centre.
const char* const LEVEL_PLACE = "layer relic_tiles\n"
                                "layer relic_done\n"
                                "object sprite relic_done sprite=glass at=101,50 size=60,41\n";
// Both fonts use the "digits" sprite, have ascent 9 and hold the glyphs "+", "1", "5" and "x",
// which are enough for the texts "+15", "+1" and "x15" drawn below.
const char* const LOCALE = "<locales active=\"EN\"><locale lang=\"EN\"><fonts>"
                           "<font id=\"game_score_font\" ascent=\"9\" sprite=\"digits\">"
                           "<char symbol=\"+\"/><char symbol=\"1\"/><char symbol=\"5\"/><char symbol=\"x\"/></font>"
                           "<font id=\"game_hint_font\" ascent=\"9\" sprite=\"digits\">"
                           "<char symbol=\"+\"/><char symbol=\"1\"/><char symbol=\"5\"/><char symbol=\"x\"/></font>"
                           "</fonts></locale></locales>";

// Builds the record from real place files, effect files and a locale file written into the test
// folder, so each test can change one of them and watch construction succeed or fail.
class ScreenRecord : public BoardFixture
{
public:
    // The place types are registered before the base setup runs. Both effect files hold the same
    // written spark effect. The graphics, particle system and locale manager are then wired into
    // the application so that the record can find them when it is constructed.
    void SetUp() override
    {
        RegisterPlaceTypesOnce();
        BoardFixture::SetUp();
        const std::string effect = ZeltWrite::Write(ParticleTest::SparkEffect());
        m_Folder.Write("zelt/game.ezelt", effect);
        m_Folder.Write("zelt/game_back.ezelt", effect);
        m_pParticles = std::make_unique<Engine::Particles::CZeltParticleSystem>(&m_Graphics);
        m_pParticles->Init();
        m_Application.m_pGraphics = &m_Graphics;
        m_Application.m_pParticleSystem = m_pParticles.get();
        m_Application.m_pLocaleManager = &m_Locale;
    }
    void TearDown() override
    {
        // The record goes first, then the layouts and the particle system; the record holds
        // references to these, and releasing it lowers the layout's reference count, as the first
        // test checks.
        m_pState.reset();
        m_pGamePlace.Reset();
        m_pLevelPlace.Reset();
        m_pParticles.reset();
        BoardFixture::TearDown();
    }

    // Writes the layouts and the locale file and loads them; then the record.
    void Make(const std::string& gamePlace, const std::string& levelPlace, const std::string& locale)
    {
        // This sprite-library header is prefixed to every layout and declares the "glass" sprite
        // that the objects name.
        const std::string library = "file spr/figures" + std::to_string(m_nLibraries) + ".spr\nsprite glass\n";
        auto place = [&](const std::string& description) {
            const std::vector<uint8_t> bytes = PlaceBuild::BuildPlace(library + description);
            return std::string(bytes.begin(), bytes.end());
        };
        // Each call gets its own pair of place file names, even a call that throws, so repeated
        // calls in one test never reuse a file. The failure test predicts these names with
        // m_nPlaces + 1.
        const std::string prefix = "place/" + std::to_string(++m_nPlaces);
        m_Folder.Write(prefix + "game.place", place(gamePlace));
        m_Folder.Write(prefix + "level1.place", place(levelPlace));
        m_Folder.Write("Locale.xml", locale);
        // The locale is cleared before it is reloaded, so a font renamed away in a failure case is
        // really gone and not left over from an earlier call.
        m_Locale.Clear();
        m_Locale.Load("Locale.xml");
        m_Locale.SetActiveLocale("EN");
        auto places = m_Graphics.GetPlaceFileManager();
        m_pGamePlace = places->LoadPlaceFile((prefix + "game.place").c_str());
        m_pLevelPlace = places->LoadPlaceFile((prefix + "level1.place").c_str());
        // The old record is destroyed before the new one is built. If the constructor throws,
        // m_pState stays null, which the failure tests check.
        m_pState.reset();
        // The three figure libraries are all the fixture's one figure set. The 4 becomes the
        // record's packIndex.
        m_pState = std::make_unique<CGameState>(&m_Screen, &m_Application, m_pGamePlace.Get(), m_pLevelPlace.Get(),
                                                m_pFigures.Get(), m_pFigures.Get(), m_pFigures.Get(), 4, &m_Settings);
    }

    std::unique_ptr<Engine::Particles::CZeltParticleSystem> m_pParticles;
    Engine::CLocaleManager m_Locale;
    ref_ptr<CPlaceFile> m_pGamePlace;
    ref_ptr<CPlaceFile> m_pLevelPlace;
    int m_nPlaces = 0;
};

} // namespace

TEST_F(ScreenRecord, TakesItsLayoutsEffectsAndFonts)
{
    Make(GAME_PLACE, LEVEL_PLACE, LOCALE);
    const CGameState& state = *m_pState;
    EXPECT_EQ(state.packIndex, 4);
    EXPECT_EQ(state.gamePlace.Get(), m_pGamePlace.Get());
    EXPECT_EQ(state.levelPlace.Get(), m_pLevelPlace.Get());
    ASSERT_TRUE(state.fieldEffects);
    ASSERT_TRUE(state.backEffects);
    // The field effects finish after 2 s, while the background effects keep the effect file's
    // default finish timeout.
    EXPECT_EQ(state.fieldEffects->GetFinishTimeout(), 2.0f);
    EXPECT_EQ(state.backEffects->GetFinishTimeout(), Engine::Particles::CZeltFile::FINISH_TIMEOUT);
    EXPECT_NE(state.fieldEffects.Get(), state.backEffects.Get());
    ASSERT_TRUE(state.scoreFont);
    ASSERT_TRUE(state.hintFont);
    EXPECT_EQ(state.scoreFont->GetAscent(), 9);
    EXPECT_TRUE(state.sampleManager);
    // The 60 x 41 object centred on (101, 50) has the rectangle (71, 30, 131, 71): its centre in
    // integers is ((71 + 131) / 2, (30 + 71) / 2).
    EXPECT_EQ(state.relicDoneCentre.x, 101.0f);
    EXPECT_EQ(state.relicDoneCentre.y, 50.0f);
    // Only y is checked for the relic position, and it matches the centre's y.
    EXPECT_EQ(state.relicDonePos.y, 50.0f);
    ASSERT_NE(state.roomLayer, nullptr);
    EXPECT_EQ(state.roomLayer, m_pGamePlace->FindLayer("room"));
    ASSERT_NE(state.roomTimeIndicator, nullptr);
    EXPECT_EQ(state.roomTimeIndicator->GetLeft(), 250);
    // The room clock starts at 240 s, the full length of the clock bar.
    EXPECT_EQ(state.roomTimeLeft, 240.0);
    EXPECT_EQ(state.toolSlots[5].index, 5);

    // The record lets its layouts and effect files go.
    const Engine::CString effects = state.fieldEffects->GetResourceName();
    // The reference count is read before the release so that the drop can be measured.
    const LONG placeRefs = m_pGamePlace->GetRefCount();
    m_pState.reset();
    EXPECT_LT(m_pGamePlace->GetRefCount(), placeRefs);
    EXPECT_EQ(m_pParticles->GetZeltFileManager()->FindObject(effects.GetString()), nullptr);
}

TEST_F(ScreenRecord, EachMissingPartStopsTheConstructionWithItsMessage)
{
    // Each case edits one of the three texts, game layout, level layout or locale, and gives the
    // expected message. In the message, %LEVEL% or %GAME% stands for the place file path, which is
    // filled in below.
    struct SCase
    {
        const char* name;
        std::function<void(std::string&, std::string&, std::string&)> change;
        const char* message;
    } cases[] = {
        {"score font", [](std::string&, std::string&, std::string& l) { l.replace(l.find("game_score_font"), 15, "other_font"); },
         "Engine::CLocaleManager::FindFont(...) : FAILED: Can't find font 'game_score_font'"},
        {"hint font", [](std::string&, std::string&, std::string& l) { l.replace(l.find("game_hint_font"), 14, "hint"); },
         "Engine::CLocaleManager::FindFont(...) : FAILED: Can't find font 'game_hint_font'"},
        {"relic tiles", [](std::string&, std::string& v, std::string&) { v.replace(v.find("relic_tiles"), 11, "tiles"); },
         "Can't find layer 'relic_tiles' in place file '%LEVEL%'"},
        {"relic done layer", [](std::string&, std::string& v, std::string&) { v.replace(v.find("layer relic_done"), 16, "layer done"); },
         "Can't find layer 'relic_done' in place file '%LEVEL%'"},
        {"relic done object", [](std::string&, std::string& v, std::string&) { v.replace(v.find("sprite relic_done"), 17, "sprite done"); },
         "Can't find object 'relic_done' in place layer 'relic_done'"},
        {"room", [](std::string& g, std::string&, std::string&) { g.replace(g.find("layer room"), 10, "layer hall"); },
         "Can't find layer 'room' in place file '%GAME%'"},
        {"time indicator", [](std::string& g, std::string&, std::string&) { g.replace(g.find("room_time_indicator"), 19, "clock"); },
         "Can't find object 'room_time_indicator' in place layer 'room'"},
        {"time indicator as a point",
         [](std::string& g, std::string&, std::string&) { g.replace(g.find("sprite room_time_indicator sprite=glass"), 39, "point room_time_indicator"); },
         "Incompatible region type in 'room_time_indicator', SpriteObject requested"},
    };
    for (const SCase& c : cases)
    {
        std::string game = GAME_PLACE, level = LEVEL_PLACE, locale = LOCALE;
        c.change(game, level, locale);
        std::string message = c.message;
        // Make will increment m_nPlaces before writing, so m_nPlaces + 1 is the number in the file
        // names that its message will show.
        const std::string prefix = "place/" + std::to_string(m_nPlaces + 1);
        for (const auto& [key, file] : {std::pair<std::string, std::string>{"%LEVEL%", prefix + "level1.place"},
                                        std::pair<std::string, std::string>{"%GAME%", prefix + "game.place"}})
        {
            // Only the first occurrence of a key is replaced; each message holds at most one key.
            if (message.find(key) != std::string::npos)
                message.replace(message.find(key), key.size(), file);
        }
        // The construction fails with exactly the case's message, and because Make resets the
        // record first, no record is left.
        EXPECT_EQ(Tests::ThrownMessage([&] { Make(game, level, locale); }), message) << c.name;
        EXPECT_EQ(m_pState, nullptr) << c.name;
    }
    // The effect files are needed too.
    std::filesystem::remove(std::filesystem::path(m_Folder.GetPath()) / "zelt" / "game_back.ezelt");
    // With game_back.ezelt deleted, the error comes from opening that file. game.ezelt still
    // exists.
    EXPECT_EQ(Tests::ThrownMessage([&] { Make(GAME_PLACE, LEVEL_PLACE, LOCALE); }),
              "CFileManager::CFile::Open(...) : FAILED : Can't open file 'zelt/game_back.ezelt'");
}

TEST_F(ScreenRecord, AFailedConstructionReportsItsOwnErrorBeforeTheSoundsAreLoaded)
{
    // The play screen makes the record before its sound part's samples are loaded: stopping a
    // looping sound then throws, also in the destructor that runs when the construction fails.
    class CUnloadedSounds : public SoundTest::CFXCallRecorder
    {
    public:
        // Every stop of a sound throws, as with a sound part whose samples are not loaded yet.
        void OnStopFX(const char* id) override
        {
            throw Engine::CException("Sound part 'game' has no loaded sample for id '%s'", id);
        }
    } unloaded;
    // Any earlier record is released while the normal sound part is still in place, so that only
    // the record built below meets the throwing sound part.
    m_pState.reset();
    m_Screen.m_pSoundPart = new Engine::Sound::CSampleBankPart(&unloaded);
    std::string game = GAME_PLACE;
    game.replace(game.find("room_time_indicator"), 19, "clock");
    // The message is the layout error, not the sound error thrown when the half-built record is
    // torn down.
    EXPECT_EQ(Tests::ThrownMessage([&] { Make(game, LEVEL_PLACE, LOCALE); }),
              "Can't find object 'room_time_indicator' in place layer 'room'");
    EXPECT_EQ(m_pState, nullptr);
    // The throwing sound part is released before teardown, so no later code stops a sound through
    // it.
    m_Screen.m_pSoundPart.Reset();
}

TEST_F(ScreenRecord, AFlyingScoreIsDrawnCentredOnItsPointInTheScoreFont)
{
    Make(GAME_PLACE, LEVEL_PLACE, LOCALE);
    // An endless time span starting at 0 serves as the score's time parent.
    ref_ptr<Engine::KeyFramer::CEndlessTimeSpan> root = new Engine::KeyFramer::CEndlessTimeSpan(nullptr, 0.0);
    ref_ptr<CFlyingScore> score = new CFlyingScore(m_Settings, root.Get(), 15, m_pState->scoreFont.Get(), 200.0f, 300.0f);
    // An alpha of 0.5 of 255 becomes 127 in the top byte of each vertex colour, as checked below.
    score->m_fAlpha = 0.5f;
    const int lineHeight = m_pState->scoreFont->GetLineHeight();
    // The text renderer flushes its batch when it is done: the glyphs are read from the quads drawn.
    m_Graphics.draws.clear();
    {
        Engine::Graphics::CSpriteBatch batch(&m_Graphics);
        score->Draw(batch);
    }
    std::vector<const Engine::Graphics::SQuadVertex*> quads;
    // Each recorded draw holds four vertices per glyph quad; corner 0 is the top left and corner 2
    // lies 12 pixels lower. A trailing group of fewer than four vertices is skipped.
    for (const QueueTest::SDraw& draw : m_Graphics.draws)
        for (size_t i = 0; i + 3 < draw.vertices.size(); i += 4)
            quads.push_back(&draw.vertices[i]);
    // "+15": three glyphs of 8 x 12 pixels, 24 wide in all, centred on x = 200, their top half a
    // line above y = 300.
    ASSERT_EQ(quads.size(), 3u);
    for (size_t i = 0; i < quads.size(); ++i)
    {
        // 200 - 24 / 2 = 188 for the "+", then 196 for the "1" and 204 for the "5".
        EXPECT_FLOAT_EQ(quads[i][0].x, 188.0f + 8.0f * i) << i;
        // lineHeight is an int, so the half line is halved in integers.
        EXPECT_FLOAT_EQ(quads[i][0].y, 300.0f - lineHeight / 2) << i;
        EXPECT_FLOAT_EQ(quads[i][2].y - quads[i][0].y, 12.0f) << i;
        EXPECT_EQ(quads[i][0].color >> 24, 127u) << i;
    }
}

TEST_F(ScreenRecord, TheFlyingScoresAndABonusCountAreDrawnInTheScoreFont)
{
    Make(GAME_PLACE, LEVEL_PLACE, LOCALE);
    CGameState& state = *m_pState;
    // Clears the recorded draws, runs one drawing call and returns the top-left corner of every
    // glyph quad in drawing order.
    auto glyphs = [&](auto draw) {
        m_Graphics.draws.clear();
        draw();
        std::vector<std::pair<float, float>> corners;
        for (const QueueTest::SDraw& d : m_Graphics.draws)
            for (size_t i = 0; i + 3 < d.vertices.size(); i += 4)
                corners.emplace_back(d.vertices[i].x, d.vertices[i].y);
        return corners;
    };
    const float lineHeight = static_cast<float>(state.scoreFont->GetLineHeight());

    // Two scores, "+15" and "+1", in list order through one batch.
    ref_ptr<Engine::KeyFramer::CEndlessTimeSpan> root = new Engine::KeyFramer::CEndlessTimeSpan(nullptr, 0.0);
    state.flyingScores = {new CFlyingScore(m_Settings, root.Get(), 15, state.scoreFont.Get(), 200.0f, 300.0f),
                          new CFlyingScore(m_Settings, root.Get(), 1, state.scoreFont.Get(), 100.0f, 50.0f)};
    const auto scores = glyphs([&] { state.DrawFlyingScores(); });
    // The floor matches the integer halving of the line height in the test above.
    const float top1 = 300.0f - std::floor(lineHeight / 2), top2 = 50.0f - std::floor(lineHeight / 2);
    // "+1" is two glyphs, 16 wide, centred on x = 100, giving 92 and 100.
    EXPECT_EQ(scores, (std::vector<std::pair<float, float>>{{188.0f, top1}, {196.0f, top1}, {204.0f, top1},
                                                            {92.0f, top2}, {100.0f, top2}}));

    // "x15" centred in the slot (200, 10)-(230, 30) moved down by 3 pixels.
    ref_ptr<CFieldItem> item = new CFieldItem(2043, &state, m_pFigures.Get());
    ref_ptr<CCollectedBonus> bonus = new CCollectedBonus(m_Settings, &state, item.Get(), nullptr, 200, 10, 230, 30);
    // The count is drawn as "x15", three glyphs.
    const auto count = glyphs([&] { bonus->DrawCount(15); });
    ASSERT_EQ(count.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(count[i].first, 203.0f + 8.0f * float(i)) << i;
    // Only a range is checked: the top must lie below 10 + 3, and the bottom may be at most one
    // pixel past 30 + 3.
    EXPECT_GT(count[0].second, 13.0f);
    EXPECT_LT(count[0].second + 12.0f, 33.0f + 1.0f);
}
