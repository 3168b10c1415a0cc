// The application's particle service for real: the particle feature of the graphics start makes the
// particle system with its library attached to the renderer, the services' take-down shuts it
// down after the controls and before the graphics device objects, the guard turns the particle
// library's exceptions into the program's fatal message, and the resource report lists the
// effect files.
#include "AppTestSupport.h"

#include "engine/particles/ZeltParticleSystem.h"
#include "engine/sprites/TextureManager.h"
#include "tests/engine/particles/ParticleTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace AppTest
{
namespace
{

using Engine::ref_ptr;
using Engine::Particles::CZeltFileLocalManager;
using Engine::Particles::CZeltParticleSystem;

// The fake software driver with vertex buffers in memory.
using CVertexFakeGraphics = ParticleTest::CWithMemoryVertexBuffers<CTextureFakeGraphics>;

Engine::Graphics::CGraphics* MakeVertexFake(Engine::CWindow* window)
{
    return new CVertexFakeGraphics(window, "SFTW", FakeDriver(Engine::GRAPHICS_DRIVER_SOFTWARE));
}

// The test application with the engine's particle system in place of the double. When the
// graphics device objects are released it notes what the particle system left behind.
class CRealParticlesApplication : public CTestApplication
{
public:
    CRealParticlesApplication()
    {
        for (Engine::SGraphicsDriverRecord& record : GetGraphicsDrivers())
            record.m_pFactory = &MakeVertexFake;
    }
    Engine::Particles::IParticleSystemService* CreateParticleSystem(Engine::Graphics::CGraphics& graphics) override
    {
        return Engine::CApplication::CreateParticleSystem(graphics);
    }
    void ReleaseGraphicsDeviceObjects() override
    {
        CTestApplication::ReleaseGraphicsDeviceObjects();
        m_bParticlesGoneFirst = !GetParticleSystem();
        m_nTexturesLeft = GetGraphics()->GetTextureManager()->GetEntryCount();
        m_nDeviceObjectsLeft = int(GetGraphics()->GetDeviceObjectManager().GetCount());
    }
    CZeltParticleSystem* System() const { return dynamic_cast<CZeltParticleSystem*>(GetParticleSystem()); }
    // Starts the graphics with the features asked for.
    int StartGraphics(int features)
    {
        Engine::Graphics::CGraphics::CParams params;
        params.m_nWidth = 800;
        params.m_nHeight = 600;
        return InitGraphicsWindow(FindGraphicsDriver("sftw"), params, features, Engine::NO_VIDEO_MEMORY_RULE);
    }

    bool m_bParticlesGoneFirst = false;
    int m_nTexturesLeft = -1;
    int m_nDeviceObjectsLeft = -1;
};

class ParticleService : public CAppFixture
{
protected:
    ParticleService() : CAppFixture(false) {}
    void SetUp() override
    {
        CAppFixture::SetUp();
        FakeDriver(Engine::GRAPHICS_DRIVER_SOFTWARE).m_bRealWindow = false;
        CVertexFakeGraphics::s_bRefuseVertexBuffers = false;
        Engine::CFileManager& files = Engine::CFileManager::GetInstance();
        files.Clear();
        files.SetDataFolderMode(true);
        files.AddFolder(m_Data.GetPath().c_str());
        m_Data.Write("zelt/spark.zelt", ZeltWrite::Write(ParticleTest::SparkEffect()));
    }
    void TearDown() override
    {
        CVertexFakeGraphics::s_bRefuseVertexBuffers = false;
        Engine::CFileManager::GetInstance().Clear();
        CAppFixture::TearDown();
    }

    Tests::CTestFolder m_Data;
};

TEST_F(ParticleService, TheParticleFeatureAttachesTheLibraryToTheStartedRenderer)
{
    CRealParticlesApplication application;
    EXPECT_EQ(application.StartGraphics(Engine::GRAPHICS_FEATURE_PARTICLES), Engine::GRAPHICS_FEATURE_PARTICLES);
    CZeltParticleSystem* system = application.System();
    ASSERT_NE(system, nullptr);
    ASSERT_NE(system->GetLibrary(), nullptr);
    EXPECT_NE(system->GetLibrary()->GetVertexBuffer(), nullptr);
    EXPECT_EQ(system->GetLibrary()->GetBatchCapacity(), 512);
    // Embedded images go to the device still encoded.
    EXPECT_EQ(system->GetLibrary()->GetFlags(), 1u);
    auto* graphics = static_cast<CVertexFakeGraphics*>(application.GetGraphics());
    EXPECT_EQ(graphics->Starting("CreateVertexBuffer"), std::vector<std::string>{"CreateVertexBuffer(2048,28,0x2B,1)"});
    application.DestroyServices(false);

    CRealParticlesApplication without;
    EXPECT_EQ(without.StartGraphics(Engine::GRAPHICS_FEATURE_RENDER_QUEUE), Engine::GRAPHICS_FEATURE_RENDER_QUEUE);
    EXPECT_EQ(without.GetParticleSystem(), nullptr);
    EXPECT_TRUE(static_cast<CVertexFakeGraphics*>(without.GetGraphics())->Starting("CreateVertexBuffer").empty());
    without.DestroyServices(false);
}

TEST_F(ParticleService, TheTakeDownShutsTheParticlesDownBeforeTheDeviceObjectsAndHeldFilesStaySafe)
{
    CRealParticlesApplication application;
    application.StartGraphics(Engine::GRAPHICS_FEATURE_PARTICLES);
    const int deviceObjectsBefore = int(application.GetGraphics()->GetDeviceObjectManager().GetCount());
    ref_ptr<CZeltFileLocalManager> owner = new CZeltFileLocalManager(application.System());
    owner->LoadFile("zelt/spark.zelt", true);
    ASSERT_EQ(application.GetGraphics()->GetTextureManager()->GetEntryCount(), 1);

    Tests::CLogCapture log;
    application.DestroyServices(false);
    EXPECT_TRUE(application.m_bParticlesGoneFirst);
    // The effect file's texture went back to the texture manager and the library's vertex buffer
    // is gone, though an owner still holds the file.
    EXPECT_EQ(application.m_nTexturesLeft, 0);
    EXPECT_EQ(application.m_nDeviceObjectsLeft, deviceObjectsBefore - 1);
    EXPECT_EQ(application.GetGraphics(), nullptr);
    EXPECT_TRUE(log.Contains("graphics: ReleaseDeviceObjects")) << log.Text();
    owner->ReleaseAll();
}

TEST_F(ParticleService, TheGuardTurnsParticleExceptionsIntoTheFatalMessage)
{
    const struct
    {
        const char* m_pName;
        std::function<void()> m_Throw;
        const char* m_pMessage;
    } cases[] = {
        {"a particle exception", [] { throw ZeltParticles::CZeltException("Unable to find Zelt emitter '%s'", "x"); },
         "Unable to find Zelt emitter 'x'"},
        {"a graphics exception",
         [] { throw ZeltParticles::ZeltGraphics::CZeltGraphicsException(-3, "Can't create shape texture"); },
         "Can't create shape texture"},
        {"one without a message", [] { throw ZeltParticles::CZeltException(); },
         "ZeltParticles::CZeltException (no message)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        Tests::CLogCapture log;
        CTestApplication application;
        application.m_InitOverride = c.m_Throw;
        EXPECT_TRUE(application.TryCall(&Engine::CApplication::Init));
        EXPECT_STREQ(application.GetFatalMessage().GetString(), c.m_pMessage);
        EXPECT_TRUE(log.Contains(std::string("EXCEPTION FOUND: ") + c.m_pMessage)) << log.Text();
    }

    // A renderer without vertex buffers fails the particle start with the library's message.
    CVertexFakeGraphics::s_bRefuseVertexBuffers = true;
    CRealParticlesApplication application;
    application.m_InitOverride = [&] { application.StartGraphics(Engine::GRAPHICS_FEATURES_ALL); };
    EXPECT_TRUE(application.TryCall(&Engine::CApplication::Init));
    EXPECT_STREQ(application.GetFatalMessage().GetString(), "Can't particles vertex buffer");
    EXPECT_EQ(application.GetParticleSystem(), nullptr);
    application.DestroyServices(false);
}

TEST_F(ParticleService, TheResourceReportListsTheLiveEffectFiles)
{
    CRealParticlesApplication application;
    application.StartGraphics(Engine::GRAPHICS_FEATURE_PARTICLES);
    ref_ptr<CZeltFileLocalManager> owner = new CZeltFileLocalManager(application.System());
    owner->LoadFile("Zelt\\Spark.zelt", false);
    {
        Tests::CLogCapture log;
        application.ReportResources();
        const std::vector<std::string> lines = log.Lines();
        const auto section = std::find(lines.begin(), lines.end(), "    [ZeltFileManager begin]");
        ASSERT_NE(section, lines.end()) << log.Text();
        EXPECT_EQ(*(section + 1), "        'zelt/spark.zelt'");
        EXPECT_EQ(*(section + 2), "    [ZeltFileManager end]");
    }
    owner->ReleaseAll();
    {
        Tests::CLogCapture log;
        application.ReportResources();
        EXPECT_FALSE(log.Contains("ZeltFileManager")) << log.Text();
    }
    application.DestroyServices(false);
}

} // namespace
} // namespace AppTest
