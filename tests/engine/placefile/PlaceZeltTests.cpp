// Zelt objects of place files: one running emitter in single mode; in multiple mode new running
// emitters at the emitter rate with the remainder carried, up to the limit, retired by the loop
// rules; the emitter time advanced by the object unless an animation wrapper drives it; paused
// while its bounding circle is off the screen; drawn emitter by emitter. The first particle update
// of a place file starts the emitters already running in its effect files at that update's time.
#include "PlaceFileTestSupport.h"

#include "engine/particles/ZeltFile.h"
#include "engine/particles/ZeltFileManager.h"
#include "engine/particles/ZeltParticleSystem.h"
#include "engine/placefile/PlaceZeltObject.h"
#include "placesdk/PlaceZeltObject.h"
#include "tests/engine/particles/EmitterDoubles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace
{

using namespace PlaceFileTest;
using Engine::Graphics::PlaceFile::CPlaceObject;
using Engine::Graphics::PlaceFile::CPlaceZeltObject;
using Engine::Graphics::PlaceFile::CZeltEmitter;
using Engine::Graphics::PlaceFile::CZeltFile;
using Engine::Graphics::PlaceFile::CZeltLibrary;

// A definition whose particles reach `radius` pixels from the emitter.
class CDefinition : public ParticleTest::CScriptedEmitter
{
public:
    CDefinition(float radius, std::vector<std::string>* journal, int* live)
        : CScriptedEmitter("definition", journal, live), m_fRadius(radius)
    {
    }
    float GetBoundingRadius() const override { return m_fRadius; }

private:
    float m_fRadius;
};

// The scripted file with a definition of the names it makes.
class CDefinedFile : public ParticleTest::CScriptedFile
{
public:
    CDefinedFile(std::set<std::string> names, float radius, std::vector<std::string>* journal, int* live)
        : CScriptedFile(names, journal, live), m_Names(std::move(names)), m_Definition(radius, journal, live)
    {
    }
    const ZeltParticles::IZeltParticleEmitter* FindEmitter(const char* name) const override
    {
        return m_Names.count(name) ? &m_Definition : nullptr;
    }

private:
    std::set<std::string> m_Names;
    CDefinition m_Definition;
};

class PlaceZelt : public CPlaceFileFixture
{
protected:
    // A file with one Zelt object "z" (its description's settings) showing the emitter "spark" of
    // a scripted particle file whose definitions reach `radius`.
    CPlaceZeltObject& Make(const std::string& settings, float radius = 10.0f)
    {
        m_pFile = new CPlaceFile(m_pGraphics.get(), "place/zelt.place", nullptr);
        PlaceBuild::BuildDocument("layer l\nobject zelt z " + settings + "\n", m_pFile->GetDocument(), *m_pFile->GetScene());
        auto* library = static_cast<CZeltLibrary*>(m_pFile->GetDocument().GetZeltLibrary());
        m_pScripted = new CDefinedFile({"spark"}, radius, &m_Journal, &m_nLive);
        auto* file = new CZeltFile(library, "zelt/test.zelt", new Engine::Particles::CZeltFile("zelt/test.zelt", m_pScripted));
        library->AddFile(file);
        auto& object = static_cast<CPlaceZeltObject&>(m_pFile->GetLayer("l").GetObject("z"));
        object.GetZeltObject()->SetEmitter(m_pFile->GetDocument().GetFactory()->CreateEmitter(file, "spark"));
        object.RegisterDelegates();
        m_Journal.clear();
        return object;
    }
    // Multiple mode at the rate, the time never restarted, running emitters retired only at the
    // loop length.
    static PlaceSDK::CPlaceZeltObject& Multiple(CPlaceZeltObject& object, float rate, float loopLength = 100.0f)
    {
        PlaceSDK::CPlaceZeltObject& settings = *object.GetZeltObject();
        settings.m_bMultipleEmitters = true;
        settings.m_bNoLoop = true;
        settings.m_bLoopOnIdle = false;
        settings.m_fLoopLength = loopLength;
        settings.m_fEmitterRate = rate;
        return settings;
    }
    size_t Running(const CPlaceZeltObject& object) const { return object.GetEmitter()->GetRunning().size(); }

    void TearDown() override
    {
        m_pFile.Reset();
        EXPECT_EQ(m_nLive, 0);
        CPlaceFileFixture::TearDown();
    }

    ref_ptr<CPlaceFile> m_pFile;
    CDefinedFile* m_pScripted = nullptr;
    std::vector<std::string> m_Journal;
    int m_nLive = 0;
};

TEST_F(PlaceZelt, InSingleModeThereIsExactlyOneRunningEmitterAfterEveryStep)
{
    CPlaceZeltObject& object = Make("at=100,200 size=10,10");
    object.GetZeltObject()->m_bNoLoop = true;
    for (double elapsed : {0.25, 0.5, 0.125})
    {
        object.Step(3.0f, 4.0f, elapsed);
        EXPECT_EQ(Running(object), 1u);
    }
    EXPECT_EQ(m_pScripted->m_Made.size(), 1u);
    EXPECT_FLOAT_EQ(object.GetEmitter()->m_fTime, 0.875f);
    // The running emitter is moved from its previous age by the step, at the object's centre (the
    // particles carry document positions; the offset is applied when they are drawn).
    EXPECT_EQ(m_Journal, (std::vector<std::string>{"spark0.Prepare(0.25,0)", "spark0.Move(0.25,0,100,200,0,1)",
                                                   "spark0.Prepare(0.25,0.5)", "spark0.Move(0.25,0.5,100,200,0,1)",
                                                   "spark0.Prepare(0.75,0.125)", "spark0.Move(0.75,0.125,100,200,0,1)"}));
}

TEST_F(PlaceZelt, InMultipleModeEmittersStartAtTheRateWithTheRemainderCarried)
{
    CPlaceZeltObject& object = Make("at=0,0 size=10,10");
    Multiple(object, 10.0f);
    // The time of the last spawn starts at -1: (0.1 + 1) x 10 = 11 at once.
    object.Step(0.0f, 0.0f, 0.1);
    EXPECT_EQ(Running(object), 11u);
    // 0.25 s later: 2.5 due, 2 started, 0.5 carried.
    object.Step(0.0f, 0.0f, 0.25);
    EXPECT_EQ(Running(object), 13u);
    EXPECT_NEAR(object.GetEmitter()->m_fCarry, 0.5, 1e-5);
    // 0.05 s and the carry: 1 more.
    object.Step(0.0f, 0.0f, 0.05);
    EXPECT_EQ(Running(object), 14u);
    // Running emitters start at the emitter time of their step.
    EXPECT_FLOAT_EQ(object.GetEmitter()->GetRunning().back()->m_fStartTime, object.GetEmitter()->m_fTime);
}

TEST_F(PlaceZelt, TheLimitCapsStartsAndRetiresTheOldestSurplus)
{
    CPlaceZeltObject& object = Make("at=0,0 size=10,10");
    PlaceSDK::CPlaceZeltObject& settings = Multiple(object, 1000.0f);
    settings.m_nEmitterLimit = 5;
    object.Step(0.0f, 0.0f, 0.5);
    EXPECT_EQ(Running(object), 5u);
    object.Step(0.0f, 0.0f, 0.5);
    ASSERT_EQ(Running(object), 5u);
    for (const auto& item : object.GetEmitter()->GetRunning())
        EXPECT_FLOAT_EQ(item->m_fStartTime, 1.0f);

    settings.m_nEmitterLimit = -3;
    object.Step(0.0f, 0.0f, 0.5);
    EXPECT_EQ(Running(object), 0u);
}

TEST_F(PlaceZelt, RunningEmittersRetireByTheLoopRules)
{
    CPlaceZeltObject& object = Make("at=0,0 size=10,10");
    // Loop length: an emitter goes once its age reaches it.
    PlaceSDK::CPlaceZeltObject& settings = Multiple(object, 1.0f, 1.0f);
    object.Step(0.0f, 0.0f, 0.0);
    ASSERT_EQ(Running(object), 1u);
    object.Step(0.0f, 0.0f, 0.75);
    EXPECT_EQ(Running(object), 1u);
    object.Step(0.0f, 0.0f, 0.25);
    EXPECT_EQ(Running(object), 1u) << "the first retired, one new";
    EXPECT_FLOAT_EQ(object.GetEmitter()->GetRunning()[0]->m_fStartTime, 1.0f);

    // Loop on idle: an emitter without particles goes once it is past the loop start and idle
    // for longer than the delay; one with particles stays.
    settings.m_bLoopOnIdle = true;
    settings.m_fLoopStart = 0.0f;
    settings.m_fIdleDelay = 0.2f;
    settings.m_fEmitterRate = 0.0f;
    m_pScripted->m_Made.back()->m_bHasParticles = true;
    object.Step(0.0f, 0.0f, 0.5);
    EXPECT_EQ(Running(object), 1u);
    m_pScripted->m_Made.back()->m_bHasParticles = false;
    object.Step(0.0f, 0.0f, 0.125);
    EXPECT_EQ(Running(object), 1u);
    object.Step(0.0f, 0.0f, 0.125);
    EXPECT_EQ(Running(object), 0u);
}

TEST_F(PlaceZelt, TheObjectAdvancesAndLoopsItsEmitterTimeOnlyWithoutAnAnimationWrapper)
{
    CPlaceZeltObject& object = Make("at=0,0 size=10,10");
    PlaceSDK::CPlaceZeltObject& settings = *object.GetZeltObject();
    settings.m_bLoopOnIdle = false;
    settings.m_fLoopLength = 1.0f;
    object.Step(0.0f, 0.0f, 0.75);
    EXPECT_FLOAT_EQ(object.GetEmitter()->m_fTime, 0.75f);
    object.Step(0.0f, 0.0f, 0.25);
    EXPECT_FLOAT_EQ(object.GetEmitter()->m_fTime, 0.0f) << "the loop length restarts the time";

    settings.CreateAnimatable();
    ASSERT_TRUE(settings.GetAnimatable());
    object.GetEmitter()->m_fTime = 3.0f;
    object.Step(0.0f, 0.0f, 0.5);
    EXPECT_FLOAT_EQ(object.GetEmitter()->m_fTime, 3.0f);
    // A time set backwards starts the running emitter's particles again.
    object.GetEmitter()->m_fTime = 1.0f;
    m_Journal.clear();
    object.Step(0.0f, 0.0f, 0.5);
    EXPECT_EQ(m_Journal.front(), "spark0.Prepare(1,0)");
}

TEST_F(PlaceZelt, TheBoundingCircleDecidesVisibilityAndTouchingTheScreenCounts)
{
    const float radius = 10.0f;
    const struct
    {
        float m_fX, m_fY;
        bool m_bVisible;
    } cases[] = {
        {400.0f, 300.0f, true},   {-radius, 300.0f, true},   {-radius - 1.0f, 300.0f, false},
        {400.0f, -radius, true},  {400.0f, -11.0f, false},   {800.0f + radius, 300.0f, true},
        {811.0f, 300.0f, false},  {400.0f, 611.0f, false},   {400.0f, 610.0f, true},
    };
    for (const auto& c : cases)
    {
        CPlaceZeltObject& object = Make("at=0,0 size=0,0", radius);
        object.GetZeltObject()->m_bClipTest = true;
        // The offset places the centre.
        EXPECT_EQ(object.IsVisible(c.m_fX, c.m_fY), c.m_bVisible) << c.m_fX << "," << c.m_fY;
        m_pGraphics->SetCulling(false);
        EXPECT_TRUE(object.IsVisible(c.m_fX, c.m_fY));
        m_pGraphics->SetCulling(true);
        object.GetZeltObject()->m_bClipTest = false;
        EXPECT_TRUE(object.IsVisible(c.m_fX, c.m_fY));
    }
}

TEST_F(PlaceZelt, AnObjectPausedWhileInvisibleOnlyCountsTheTimeItSkips)
{
    CPlaceZeltObject& object = Make("at=5000,5000 size=10,10");
    PlaceSDK::CPlaceZeltObject& settings = *object.GetZeltObject();
    settings.m_bClipTest = true;
    settings.m_bPauseWhenInvisible = true;
    object.Step(0.0f, 0.0f, 0.25);
    object.Step(0.0f, 0.0f, 0.5);
    EXPECT_DOUBLE_EQ(object.GetSkippedTime(), 0.75);
    EXPECT_FLOAT_EQ(object.GetEmitter()->m_fTime, 0.0f);
    EXPECT_EQ(Running(object), 0u);
    // Back on the screen through the offset: it runs again.
    object.Step(-4700.0f, -4700.0f, 0.125);
    EXPECT_EQ(Running(object), 1u);
    EXPECT_DOUBLE_EQ(object.GetSkippedTime(), 0.75);
}

TEST_F(PlaceZelt, DrawingRendersEveryRunningEmitterUnlessHiddenOrInvisible)
{
    CPlaceZeltObject& object = Make("at=100,100 size=10,10");
    PlaceSDK::CPlaceZeltObject& settings = Multiple(object, 2.0f);
    object.Step(0.0f, 0.0f, 0.0);
    ASSERT_EQ(Running(object), 2u);
    m_Journal.clear();
    object.Draw(0.0f, 0.0f, false, 1.0f);
    EXPECT_EQ(m_Journal, (std::vector<std::string>{"spark0.RenderAll", "spark1.RenderAll"}));

    m_Journal.clear();
    settings.m_bClipTest = true;
    object.Draw(5000.0f, 0.0f, false, 1.0f);
    settings.m_bHidden = true;
    object.Draw(0.0f, 0.0f, false, 1.0f);
    EXPECT_TRUE(m_Journal.empty());
    object.Draw(0.0f, 0.0f, true, 1.0f);
    EXPECT_EQ(m_Journal.size(), 2u);
}

// A particle's start as the particle library makes it: at the running emitter's position, then
// handed to the emitter's creation callback.
std::pair<float, float> ParticleStart(ParticleTest::CScriptedEmitter& running)
{
    ZeltParticles::ParticleCreationRecord record{};
    for (int i = 0; i < 3; ++i)
        record.m_Position[i] = record.m_Origin[i] = running.m_LastMove[i];
    if (running.m_pCallback)
        running.m_pCallback(&record, running.m_pContext);
    EXPECT_FLOAT_EQ(record.m_Origin[0], record.m_Position[0]) << "the origin moves alike";
    EXPECT_FLOAT_EQ(record.m_Origin[1], record.m_Position[1]);
    return {record.m_Position[0], record.m_Position[1]};
}

// The unit square as a mask: its corners (0, 0), (1, 0), (1, 1), (0, 1) a quarter of its length
// apart; the left half of it.
const char SQUARE_MASK[] = "\nknot 0 0\nknot 1 0\nknot 1 1\nknot 0 1";
const char LEFT_HALF_MASK[] = "\nknot 0 0\nknot 0.5 0\nknot 0.5 1\nknot 0 1";

TEST_F(PlaceZelt, OnTheMasksLineParticlesStartAtItsPointInTheDocument)
{
    // A 50 x 50 object at (100, 100): its unit rectangle covers 75..125 about its pivot.
    struct
    {
        const char* m_pSettings;
        float m_fShapeOffset;
        float m_fX, m_fY;
    } cases[] = {
        {"at=100,100 size=50,50", 0.0f, 75, 75}, // the corner (0, 0)
        {"at=100,100 size=50,50", 0.5f, 125, 125},
        {"at=100,100 size=50,50 angle=1.5707963", 0.0f, 125, 75}, // turned a quarter about its centre
        {"at=100,100 size=50,50 pivot=0,0", 0.5f, 150, 150},      // the pivot at the corner (0, 0)
        {"at=100,100 size=50,50 pivot=0,0 angle=1.5707963", 0.5f, 50, 150},
        {"at=100,100 size=50,50 pivot=1,0.5 scale=2,1", 0.25f, 100, 75},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.m_pSettings) + " at " + std::to_string(c.m_fShapeOffset));
        CPlaceZeltObject& object = Make(std::string(c.m_pSettings) + " frommask line" + SQUARE_MASK);
        PlaceSDK::CPlaceZeltObject& settings = *object.GetZeltObject();
        settings.m_fShapeOffset = c.m_fShapeOffset;
        settings.Rebuild();
        settings.m_bNoLoop = true;
        object.Step(0.0f, 0.0f, 0.0);
        ASSERT_EQ(m_pScripted->m_Made.size(), 1u);
        const std::pair<float, float> start = ParticleStart(*m_pScripted->m_Made[0]);
        EXPECT_NEAR(start.first, c.m_fX, 0.5f);
        EXPECT_NEAR(start.second, c.m_fY, 0.5f);
    }
}

TEST_F(PlaceZelt, InAFilledMaskEveryParticleOrRunningEmitterStartsOnAPointOfItsOwn)
{
    struct SBounds
    {
        float m_fLeft, m_fTop, m_fRight, m_fBottom;
    };
    struct
    {
        const char* m_pSettings;
        const char* m_pMask;
        SBounds m_Bounds;
    } cases[] = {
        {"at=100,100 size=50,50", SQUARE_MASK, {75, 75, 125, 125}},
        // The left half turned a quarter about the centre is the upper half.
        {"at=100,100 size=50,50 angle=1.5707963", LEFT_HALF_MASK, {75, 75, 125, 100}},
        // About the corner (0, 0) at (100, 100): x from 50 to 100, y from 100 to 125.
        {"at=100,100 size=50,50 pivot=0,0 angle=1.5707963", LEFT_HALF_MASK, {50, 100, 100, 125}},
    };
    const float e = 1e-3f;
    for (const auto& c : cases)
    {
        for (bool multiple : {false, true})
        {
            SCOPED_TRACE(std::string(c.m_pSettings) + (multiple ? " multiple" : " single"));
            CPlaceZeltObject& object = Make(std::string(c.m_pSettings) + " frommask" + c.m_pMask);
            object.GetZeltObject()->Rebuild();
            object.GetZeltObject()->m_bNoLoop = true;
            if (multiple)
                Multiple(object, 20.0f);
            object.Step(0.0f, 0.0f, 0.0);
            std::set<std::pair<float, float>> starts;
            // Single mode: the particles of the one running emitter; multiple mode: each running
            // emitter's first particle (the emitter itself stands on the mask, its particles stay).
            const size_t count = multiple ? m_pScripted->m_Made.size() : 20;
            ASSERT_GE(count, 20u);
            for (size_t i = 0; i < count; ++i)
                starts.insert(ParticleStart(*m_pScripted->m_Made[multiple ? i : 0]));
            for (const auto& start : starts)
            {
                EXPECT_GE(start.first, c.m_Bounds.m_fLeft - e);
                EXPECT_LE(start.first, c.m_Bounds.m_fRight + e);
                EXPECT_GE(start.second, c.m_Bounds.m_fTop - e);
                EXPECT_LE(start.second, c.m_Bounds.m_fBottom + e);
            }
            EXPECT_GT(starts.size(), 10u) << "every start is a fresh point";
            // The points spread over the mask's area: some in each half of it.
            const float middleX = (c.m_Bounds.m_fLeft + c.m_Bounds.m_fRight) / 2;
            const float middleY = (c.m_Bounds.m_fTop + c.m_Bounds.m_fBottom) / 2;
            EXPECT_TRUE(std::any_of(starts.begin(), starts.end(), [&](const auto& s) { return s.first < middleX; }));
            EXPECT_TRUE(std::any_of(starts.begin(), starts.end(), [&](const auto& s) { return s.first > middleX; }));
            EXPECT_TRUE(std::any_of(starts.begin(), starts.end(), [&](const auto& s) { return s.second < middleY; }));
            EXPECT_TRUE(std::any_of(starts.begin(), starts.end(), [&](const auto& s) { return s.second > middleY; }));
        }
    }
}

TEST_F(PlaceZelt, AFilesParticleUpdateStepsEveryZeltObjectOfItsList)
{
    CPlaceZeltObject& object = Make("at=100,200 size=10,10");
    object.GetZeltObject()->m_bNoLoop = true;
    m_pFile->Bind(false);
    ASSERT_EQ(m_pFile->GetZeltObjects(), (std::vector<CPlaceZeltObject*>{&object}));
    m_pFile->UpdateParticles(3.0f, 4.0f, 10.0, 0.25);
    m_pFile->UpdateParticles(3.0f, 4.0f, 10.25, 0.5);
    EXPECT_FLOAT_EQ(object.GetEmitter()->m_fTime, 0.75f);
    EXPECT_EQ(m_Journal.back(), "spark0.Move(0.25,0.5,100,200,0,1)");
}

// Place files of a graphics object whose place-file manager runs the engine's particle system.
class PlaceParticles : public CPlaceFileFixture
{
protected:
    void SetUp() override
    {
        CPlaceFileFixture::SetUp();
        m_pSystem = std::make_unique<Engine::Particles::CZeltParticleSystem>(m_pGraphics.get());
        m_pSystem->Init();
        m_pManager->SetParticleSystem(m_pSystem.get());
        m_Data.Write("zelt/spark.zelt", ZeltWrite::Write(ParticleTest::SparkEffect()));
        ZeltWrite::SFile puff;
        puff.m_Emitters = {ParticleTest::OneParticleEmitter("puff", 25)};
        m_Data.Write("zelt/puff.zelt", ZeltWrite::Write(puff));
        WriteData("place/fx.place", WritePlace("zelt zelt/spark.zelt\nzelt zelt/puff.zelt\nlayer l\n"
                                               "object zelt z emitter=zelt/puff.zelt:puff at=100,100 size=10,10\n"));
    }
    void TearDown() override
    {
        m_pManager->RemoveAllObjects();
        m_pManager->SetParticleSystem(nullptr);
        m_pSystem.reset();
        CPlaceFileFixture::TearDown();
    }
    std::vector<Engine::CString> LiveEffects()
    {
        std::vector<Engine::CString> names;
        m_pSystem->GetFileManager()->GetLiveObjectNames(names);
        return names;
    }

    std::unique_ptr<Engine::Particles::CZeltParticleSystem> m_pSystem;
};

TEST_F(PlaceParticles, TheDocumentsEffectFilesLoadWithThePlaceFileAndGoWithIt)
{
    {
        ref_ptr<CPlaceFile> file = Load("place/fx.place");
        EXPECT_EQ(LiveEffects(), (std::vector<Engine::CString>{"zelt/puff.zelt", "zelt/spark.zelt"}));
        EXPECT_EQ(file->GetZeltFileLocalManager()->GetFileCount(), 2);
        // The spark's frame has its texture at once.
        EXPECT_FALSE(m_pGraphics->Starting("CreateHardwareTexture").empty());

        auto& object = static_cast<CPlaceZeltObject&>(file->GetLayer("l").GetObject("z"));
        ASSERT_NE(object.GetEmitter(), nullptr);
        EXPECT_EQ(object.GetEmitter()->GetFile()->GetEmitterCount(), 1);
        EXPECT_EQ(object.GetEmitter()->GetFile()->GetEmitterName(0), Engine::CString("puff"));
        file->UpdateParticles(0.0f, 0.0f, 5.0, 0.02);
        ASSERT_EQ(object.GetEmitter()->GetRunning().size(), 1u);
        EXPECT_EQ(object.GetEmitter()->GetLiveCount(), 1) << "the burst's particle lives";
        m_pManager->RemoveAllObjects();
    }
    EXPECT_TRUE(LiveEffects().empty());
}

TEST_F(PlaceParticles, ADelayedFileMakesItsParticleTexturesInTheLoadingRun)
{
    ref_ptr<CPlaceFile> file = Load("place/fx.place", true);
    EXPECT_TRUE(m_pGraphics->Starting("CreateHardwareTexture").empty());
    ref_ptr<Engine::IDelayedLoader> loader = m_pManager->CreateDelayedLoader();
    loader->Begin();
    ASSERT_EQ(loader->GetItemCount(), 1);
    loader->LoadItem(0);
    EXPECT_FALSE(m_pGraphics->Starting("CreateHardwareTexture").empty());
    EXPECT_TRUE(file->AreParticlesReady());
}

TEST_F(PlaceParticles, TheFirstParticleUpdateStartsTheEmittersOfTheEffectFilesAtItsTimeAndLaterOnesDoNot)
{
    using Engine::Particles::CZeltParticleEmitter;
    ref_ptr<CPlaceFile> file = Load("place/fx.place");
    ASSERT_TRUE(file->IsFirstParticleUpdatePending());
    ref_ptr<Engine::Particles::CZeltFileLocalManager> effects = file->GetZeltFileLocalManager();
    ASSERT_EQ(effects->GetFileCount(), 2);
    // Made while loading, at 0.5 s of the loader's clock: per file one emitter that emits nothing
    // (nothing but its start keeps it alive) and one that bursts its particle when it starts.
    std::vector<ref_ptr<CZeltParticleEmitter>> made;
    for (int i = 0; i < effects->GetFileCount(); ++i)
    {
        ref_ptr<Engine::Particles::CZeltFile> effect = effects->GetFile(i);
        const char* name = effect->GetZeltFile()->GetEmitter(0)->GetName();
        made.push_back(effect->CreateEmitter(name, 0.5f));
        made.back()->SetEmitting(false);
        made.push_back(effect->CreateEmitter(name, 0.5f));
    }
    const auto listed = [](const ref_ptr<CZeltParticleEmitter>& emitter) {
        const auto& emitters = emitter->GetFile()->GetEmitters();
        return std::find(emitters.begin(), emitters.end(), emitter) != emitters.end();
    };

    file->UpdateParticles(0.0f, 0.0f, 5.0, 0.02);
    EXPECT_FALSE(file->IsFirstParticleUpdatePending());
    for (size_t i = 0; i < made.size(); ++i)
    {
        EXPECT_EQ(made[i]->GetStartTime(), 5.0f) << i;
        // Their finish rule counts from the new start: none is taken for long idle.
        EXPECT_GE(made[i]->GetLastAliveTime(), 5.0f) << i;
        EXPECT_TRUE(listed(made[i])) << i;
    }
    // The puff bursts at its own time 0, that is at the first update.
    const auto puff = std::find_if(made.begin(), made.end(), [](const ref_ptr<CZeltParticleEmitter>& emitter) {
        return emitter->IsEmitting() && emitter->GetFile()->GetResourceName() == Engine::CString("zelt/puff.zelt");
    });
    ASSERT_NE(puff, made.end());
    EXPECT_TRUE((*puff)->GetEmitter()->HasParticles());

    // Later updates leave start times alone, also those of emitters made after the first one.
    ref_ptr<Engine::Particles::CZeltFile> first = effects->GetFile(0);
    ref_ptr<CZeltParticleEmitter> later = first->CreateEmitter(first->GetZeltFile()->GetEmitter(0)->GetName(), 5.05f);
    file->UpdateParticles(0.0f, 0.0f, 5.125, 0.125);
    EXPECT_EQ(made[0]->GetStartTime(), 5.0f);
    EXPECT_EQ(later->GetStartTime(), 5.05f);
    EXPECT_TRUE(listed(made[0]));
    // Past the finish timeout after the first update the silent ones go.
    file->UpdateParticles(0.0f, 0.0f, 5.25, 0.125);
    EXPECT_FALSE(listed(made[0]));
    EXPECT_FALSE(listed(made[2]));
    EXPECT_EQ(made[2]->GetStartTime(), 5.0f);
}

} // namespace
