// The game application's own operations on a recording driver: its factory values and file
// names, the ticks and drawing of the current screen with the game's cursor, the emitters it
// makes for place layers and the samples it plays.
#include "ScreenTestSupport.h"

#include "engine/particles/ZeltFile.h"
#include "engine/particles/ZeltParticleEmitter.h"
#include "engine/particles/ZeltParticleSystem.h"
#include "engine/placefile/PlaceFile.h"
#include "engine/sound/SoundDriverNoSound.h"
#include "game/screens/GameConfigFile.h"
#include "tests/engine/particles/ParticleTestSupport.h"
#include "tools/PlaceBuilder.h"
#include "tools/ZeltWriter.h"

#include <memory>

namespace
{

using Engine::ref_ptr;

// Every test gets a fresh screens application in m_App. SetUp runs the base fixture first, then
// registers the place types, then writes the sprite library "spr/common.spr". That library holds
// the cursor figure, which the drawing test expects around the mouse, and the glass figure, which
// the Emitters layers give their objects.
class GameApplication : public ScreenTest::CDataFolderFixture
{
protected:
    void SetUp() override
    {
        CDataFolderFixture::SetUp();
        ScreenTest::RegisterPlaceTypes();
        m_Folder.Write("spr/common.spr", BoardTest::FiguresLibrary({{"cursor", 1, 16, 24}, {"glass", 1, 40, 30}}));
    }

    ScreenTest::CScreensApplication m_App;
};

TEST_F(GameApplication, TheFactoryNamesTheGameAndItsFiles)
{
    // Create hands back a base-class pointer that the unique_ptr owns. The dynamic_cast to a
    // reference throws std::bad_cast, failing the test, if the factory made some other type.
    std::unique_ptr<Engine::CStdApplication> made(CGameApplication::Create());
    CGameApplication& application = dynamic_cast<CGameApplication&>(*made);
    EXPECT_EQ(std::string(application.GetTitle().GetString()), "Moravel");
    EXPECT_EQ(std::string(application.GetCompany().GetString()), "Vantaro");
    EXPECT_EQ(application.GetWindowWidth(), 800);
    EXPECT_EQ(application.GetWindowHeight(), 600);
    EXPECT_EQ(application.GetMaxFps(), 500);
    // One string serves all three file-name getters, and each getter writes its own name into it.
    Engine::CString name;
    application.GetConfigFileName(name);
    EXPECT_EQ(std::string(name.GetString()), "Moravel.cfg");
    application.GetPakFileName(name);
    EXPECT_EQ(std::string(name.GetString()), "Moravel.pak");
    application.GetLocaleFileName(name);
    EXPECT_EQ(std::string(name.GetString()), "Locale.xml");
    // The config record and the player profile made by the factory are deleted when these
    // unique_ptrs leave scope. The casts check that the game's own types were made, not just the
    // engine bases.
    std::unique_ptr<Engine::CStdGameConfigFile> config(application.CreateConfigFile());
    EXPECT_NE(dynamic_cast<CGameConfigFile*>(config.get()), nullptr);
    std::unique_ptr<Engine::CStdGamePlayerProfile> profile(application.CreatePlayerProfile());
    EXPECT_NE(dynamic_cast<CPlayerProfile*>(profile.get()), nullptr);
    // A fresh application has no current screen and no custom cursor. The next test turns the
    // cursor on by loading the common sprites.
    EXPECT_EQ(application.GetCurrentPart().Get(), nullptr);
    EXPECT_FALSE(application.IsCustomCursor());
}

// A screen that counts its ticks and draws.
class CCountingPart : public CGamePart
{
public:
    // Each tick records its (time, step) pair, so a test can compare exactly what OnTick passed
    // through. Draw only counts, so the test graphics see nothing from the screen itself.
    void Update(double time, double step) override { ticks.push_back({time, step}); }
    void Draw() override { ++draws; }
    std::vector<std::pair<double, double>> ticks;
    int draws = 0;
};

TEST_F(GameApplication, TheScreenTicksAndDrawsAndTheCursorFollowsTheMouse)
{
    ref_ptr<CCountingPart> part = new CCountingPart();
    m_App.SetCurrentPart(part.Get());
    // One OnTick gives the screen exactly one Update with the same time and step.
    m_App.OnTick(2.5, 0.02);
    EXPECT_EQ(part->ticks, (std::vector<std::pair<double, double>>{{2.5, 0.02}}));

    BoardTest::CBoardGraphics& graphics = m_App.Graphics();
    // The mouse is put at (300, 200), and the cursor bounds below are measured from it.
    m_App.GetInputManager().GetMouse().SetPosition(300, 200);
    struct SCase
    {
        bool customCursor;
        bool showCursor;
        bool cursorDrawn;
    };
    // The cursor is drawn only when the application has a custom cursor and the screen asks for
    // one. The order matters: the sprites are loaded in the second case and are still set in the
    // third.
    for (const SCase& c : {SCase{false, true, false}, SCase{true, false, false}, SCase{true, true, true}})
    {
        SCOPED_TRACE(testing::Message() << c.customCursor << c.showCursor);
        // The common sprites are loaded at most once. After the second case IsCustomCursor is
        // already true, so the third case skips the load.
        if (c.customCursor && !m_App.IsCustomCursor())
            m_App.SetCommonSprites("spr/common.spr");
        part->m_bShowCursor = c.showCursor;
        // The graphics record is cleared each round, so its size counts only the cursor quads from
        // this Draw.
        graphics.draws.clear();
        const int draws = part->draws;
        m_App.Draw();
        // The screen is drawn exactly once per Draw, whatever happens to the cursor.
        EXPECT_EQ(part->draws, draws + 1);
        ASSERT_EQ(graphics.draws.size(), c.cursorDrawn ? 1u : 0u);
        if (!c.cursorDrawn)
            continue;
        const auto& v = graphics.draws[0].vertices;
        ASSERT_EQ(v.size(), 4u);
        // The 0.51 tolerance absorbs half-pixel rounding. With the mouse at x = 300 the quad spans
        // 292 to 308, 8 each side, and its top is at 197. Only the top edge and both side edges
        // are checked.
        EXPECT_NEAR(std::min({v[0].x, v[1].x, v[2].x, v[3].x}), 292.0f, 0.51f);
        EXPECT_NEAR(std::min({v[0].y, v[1].y, v[2].y, v[3].y}), 197.0f, 0.51f);
        EXPECT_NEAR(std::max({v[0].x, v[1].x, v[2].x, v[3].x}), 308.0f, 0.51f);
    }
}

// Writes two effect files, a and b, that differ only in the name of their first emitter. File a
// keeps the name "spark" that Layer asks for, and file b's is renamed to "ember". The particle
// system is built on the application's graphics and initialised before any layer emitters are
// made.
class Emitters : public GameApplication
{
protected:
    void SetUp() override
    {
        GameApplication::SetUp();
        ZeltWrite::SFile a = ParticleTest::SparkEffect();
        ZeltWrite::SFile b = ParticleTest::SparkEffect();
        b.m_Emitters[0].m_Name = "ember";
        m_Folder.Write("zelt/a.ezelt", ZeltWrite::Write(a));
        m_Folder.Write("zelt/b.ezelt", ZeltWrite::Write(b));
        m_pParticles = std::make_unique<Engine::Particles::CZeltParticleSystem>(&m_App.Graphics());
        m_pParticles->Init();
    }
    void TearDown() override
    {
        // The place is released first, then the particle system, and both before the base
        // fixture's teardown runs.
        m_pPlace.Reset();
        m_pParticles.reset();
        GameApplication::TearDown();
    }

    // A layer "fx" of three objects with their files and emitters; centres (100, 50), (201, 80)
    // and (300, 120) in integer division.
    Engine::Graphics::PlaceFile::CPlaceLayer& Layer(const char* file0, const char* file1, const char* file2)
    {
        // The header names the sprite library and the glass sprite, and declares the two string
        // properties each object then sets.
        std::string text = "file spr/common.spr\nsprite glass\n"
                           "declare zelt_file string\ndeclare zelt_emitter string\nlayer fx\n";
        const char* files[] = {file0, file1, file2};
        const char* objects[] = {"at=100,50 size=11,20", "at=201,80 size=10,10", "at=300,120 size=9,9"};
        // Each object points at "zelt/<name>.ezelt". Its emitter name comes from the file name's
        // first letter: 'a' gives "spark", anything else "ember".
        for (int i = 0; i < 3; ++i)
        {
            text += "object sprite o" + std::to_string(i) + " sprite=glass " + objects[i] + "\n";
            text += std::string("value zelt_file zelt/") + files[i] + ".ezelt\n";
            text += std::string("value zelt_emitter ") + (files[i][0] == 'a' ? "spark" : "ember") + "\n";
        }
        const std::vector<uint8_t> bytes = PlaceBuild::BuildPlace(text);
        // The counter gives each call its own file name (fx1, fx2, ...), so no two calls in one
        // test write the same place file.
        const std::string name = "place/fx" + std::to_string(++m_nPlaces) + ".place";
        m_Folder.Write(name, std::string(bytes.begin(), bytes.end()));
        // The returned layer belongs to the place held in m_pPlace, and the next call replaces
        // that place.
        m_pPlace = m_App.Graphics().GetPlaceFileManager()->LoadPlaceFile(name.c_str());
        return m_pPlace->GetLayer("fx");
    }

    // Takes the x and y of each emitter's position, in the order the file lists its emitters.
    static std::vector<std::pair<float, float>> Positions(Engine::Particles::CZeltFile& file)
    {
        std::vector<std::pair<float, float>> positions;
        for (const auto& emitter : file.GetEmitters())
            positions.push_back({emitter->GetPosition()[0], emitter->GetPosition()[1]});
        return positions;
    }

    std::unique_ptr<Engine::Particles::CZeltParticleSystem> m_pParticles;
    ref_ptr<Engine::Graphics::PlaceFile::CPlaceFile> m_pPlace;
    int m_nPlaces = 0;
};

typedef std::vector<std::pair<float, float>> Points;

TEST_F(Emitters, OneFileGivesEveryObjectItsEmitterAtItsIntegerCentre)
{
    ref_ptr<Engine::Particles::CZeltFileLocalManager> manager =
        CGameApplication::CreateLayerEmitters(Layer("a", "a", "a"), m_pParticles.get(), 3.0);
    ASSERT_EQ(manager->GetFileCount(), 1);
    EXPECT_EQ(Positions(*manager->GetFile(0)), (Points{{100, 50}, {201, 80}, {300, 120}}));

    // Moved as a whole with the offset.
    CGameApplication::PlaceLayerEmitters(manager, m_pPlace->GetLayer("fx"), 5.0f, -2.0f);
    // The offset is added to every emitter. For example, (100, 50) plus (5, -2) gives (105, 48).
    EXPECT_EQ(Positions(*manager->GetFile(0)), (Points{{105, 48}, {206, 78}, {305, 118}}));
}

TEST_F(Emitters, WithTwoFilesTheFirstFilesEmittersSitOnTheFirstObjects)
{
    ref_ptr<Engine::Particles::CZeltFileLocalManager> manager =
        CGameApplication::CreateLayerEmitters(Layer("a", "b", "a"), m_pParticles.get(), 3.0);
    // The files appear in the order first named: a, used by objects 0 and 2, is file 0, and b,
    // used by object 1, is file 1.
    ASSERT_EQ(manager->GetFileCount(), 2);
    // File a made the emitters of objects 0 and 2; they now stand on objects 0 and 1.
    EXPECT_EQ(Positions(*manager->GetFile(0)), (Points{{100, 50}, {201, 80}}));
    // File b's one emitter also sits on object 1, so both files place an emitter at (201, 80).
    EXPECT_EQ(Positions(*manager->GetFile(1)), (Points{{201, 80}}));
}

TEST_F(Emitters, AManagerWithoutFilesIsLeftAlone)
{
    ref_ptr<Engine::Particles::CZeltFileLocalManager> empty =
        new Engine::Particles::CZeltFileLocalManager(m_pParticles.get());
    // PlaceLayerEmitters hands back the manager it was given, and with no files it adds none.
    EXPECT_EQ(CGameApplication::PlaceLayerEmitters(empty, Layer("a", "a", "a"), 1.0f, 1.0f).Get(), empty.Get());
    EXPECT_EQ(empty->GetFileCount(), 0);
}

// A silent driver sample that notes how it was played and answers as told.
class CRecordingSample : public Engine::Sound::SoundDriver_NoSound::CSample_NoSound
{
public:
    // The answer is returned from every Play, so the test can check that PlaySample passes the
    // driver's result through.
    explicit CRecordingSample(bool answer) : m_bAnswer(answer) {}
    bool Play(const Engine::Sound::CPlayParams& params) override
    {
        // Every call's parameters are kept, so the test can count the plays and check their
        // values.
        m_Plays.push_back(params);
        return m_bAnswer;
    }
    bool m_bAnswer;
    std::vector<Engine::Sound::CPlayParams> m_Plays;
};

TEST_F(GameApplication, ASampleIsPlayedOnceWithTheDefaultParametersWhenItHasADriverSample)
{
    // A null sample and a sample with no driver sample both give false.
    EXPECT_FALSE(CGameApplication::PlaySample(nullptr));
    ref_ptr<Engine::Sound::CSampleBase> silent = new Engine::Sound::CSample("ogg/fx/name.ogg", nullptr);
    EXPECT_FALSE(CGameApplication::PlaySample(silent.Get()));

    for (bool answer : {true, false})
    {
        // The raw pointer is kept so the recorded plays can be read after PlaySample returns.
        CRecordingSample* impl = new CRecordingSample(answer);
        ref_ptr<Engine::Sound::CSampleBase> sample = new Engine::Sound::CSample("ogg/fx/open_door.ogg", impl);
        // PlaySample returns whatever the driver sample's Play answered, true or false.
        EXPECT_EQ(CGameApplication::PlaySample(sample.Get()), answer);
        // There is exactly one Play even when it reports failure.
        ASSERT_EQ(impl->m_Plays.size(), 1u);
        const Engine::Sound::CPlayParams& p = impl->m_Plays[0];
        EXPECT_EQ(p.m_fFrequency, 1.0f);
        EXPECT_EQ(p.m_fVolume, 1.0f);
        EXPECT_EQ(p.m_fPan, 0.0f);
        EXPECT_EQ(p.m_bLoop, 0u);
        EXPECT_EQ(p.m_nStart, 0u);
        EXPECT_EQ(p.m_fFadeLevel, 1.0f);
        EXPECT_EQ(p.m_fFactor1, 1.0f);
        EXPECT_EQ(p.m_fFactor2, 1.0f);
    }
}

} // namespace
