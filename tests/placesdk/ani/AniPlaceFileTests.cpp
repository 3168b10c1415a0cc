// A layout of the place-file builder loaded as a place file by the engine's place-file manager and
// drawn through the software driver at two scene times: the wrappers read from its scene bind to
// the file's objects and move, fade and turn the sprites; unloading the file leaves no wrapper.
// Controllers on mesh modifiers give their time-0 values to the mesh the loading applies.
#include "AniTestSupport.h"

#include "engine/core/FileManager.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/graphics/SpriteSource.h"
#include "engine/placefile/PlaceFile.h"
#include "engine/placefile/PlaceFileManager.h"
#include "engine/particles/ZeltParticleSystem.h"
#include "engine/placefile/PlaceMeshObject.h"
#include "engine/placefile/PlaceObjects.h"
#include "placesdk/ani/AniMeshModifiers.h"
#include "engine/core/ObjectManager.h"
#include "engine/scene/Scene.h"
#include "placesdk/PlaceZeltObject.h"
#include "placesdk/ZeltLibrary.h"
#include "tests/engine/graphics/software/DriverTestSupport.h"
#include "tests/engine/particles/ParticleTestSupport.h"
#include "tests/engine/sprites/SprFileFixture.h"
#include "tests/support/TestFolder.h"
#include "tools/PlaceBuilder.h"

#include <gtest/gtest.h>

#include <memory>

namespace AniTest
{
namespace
{

using Engine::Graphics::PlaceFile::CPlaceFile;
using Engine::Graphics::PlaceFile::CPlaceFileManager;

// Back-buffer pixels (alpha, red, green, blue from the top byte down).
constexpr uint32_t BLACK = 0xFF000000u;
constexpr uint32_t RED = 0xFFFF0000u;

// "wall" is red, 4 x 4; "both" shows red and half-transparent blue side by side in its first frame
// and red alone in its second (the sprite-file tests' library). Each object is 16 pixels high.
const char* const LAYOUT = R"(file spr/tiles.spr
sprite wall
sprite both
layer main
object sprite mover at=100,100 size=16,16 sprite=wall
object sprite fader at=300,300 size=16,16 sprite=wall
object sprite turner at=500,300 size=32,16 sprite=both
scene s 0 10
subscene a
animate mover Position linear 0:100,100 2:300,100
animate fader Opacity linear 0:100 2:0
animate turner Frame step 0:0 1:50
)";

class AniPlaceFile : public DriverTest::CDriverTest
{
protected:
    void SetUp() override
    {
        CDriverTest::SetUp();
        ASSERT_TRUE(Start(DriverTest::WindowParams(640, 480)));
        const SprTest::Bytes tiles = SprTest::TilesLibrary();
        m_Data.Write("spr/tiles.spr", std::string(tiles.begin(), tiles.end()));
        const std::vector<uint8_t> place = PlaceBuild::BuildPlace(LAYOUT);
        m_Data.Write("place/anim.place", std::string(place.begin(), place.end()));
        Engine::CFileManager& files = Engine::CFileManager::GetInstance();
        files.Clear();
        files.SetDataFolderMode(true);
        files.AddFolder(m_Data.GetPath().c_str());
        m_pGraphics->GetRenderQueue().CreateVertexBuffer();
        m_pGraphics->GetRenderQueue().AllocateCommands();
        m_pBackground = std::make_unique<Engine::Graphics::CPlainSprite>(m_pGraphics.get());
        m_pManager = m_pGraphics->GetPlaceFileManager();
        ASSERT_TRUE(m_pManager);
    }
    void TearDown() override
    {
        m_pManager = nullptr;
        m_pBackground.reset();
        Stop();
        Engine::CFileManager::GetInstance().Clear();
        CDriverTest::TearDown();
    }

    // One frame: a black background, then the file's layer at the time (the scene runs at its
    // default rate of five units a second).
    void Frame(CPlaceFile& file, double time)
    {
        file.SetTime(time);
        m_pGraphics->gBeginScene();
        m_pGraphics->DisableState(Engine::Graphics::RS_ALPHA_BLEND);
        {
            Engine::Graphics::CSpriteBatch batch(m_pGraphics.get());
            batch.DrawColoredRegion(BLACK, m_pBackground.get(), 640, 480);
        }
        file.GetLayer("main").Draw(0.0f, 0.0f, 1.0f);
        m_pGraphics->gEndScene();
        m_pGraphics->gFlipBuffers();
    }
    uint32_t Pixel(int x, int y) const { return DriverTest::TargetPixel(BackBuffer(), x, y) | 0xFF000000u; }

    Tests::CTestFolder m_Data;
    std::unique_ptr<Engine::Graphics::CPlainSprite> m_pBackground;
    ref_ptr<CPlaceFileManager> m_pManager;
};

TEST_F(AniPlaceFile, ScenesMoveFadeAndTurnTheDrawnObjects)
{
    ref_ptr<CPlaceFile> file = m_pManager->LoadPlaceFile("place/anim.place");
    ASSERT_TRUE(file);
    PlaceSDK::CPlaceLayer& layer = *file->GetDocument().GetLayer(0);
    auto* mover = layer.GetObject(0);
    auto* fader = layer.GetObject(1);
    auto* turner = dynamic_cast<PlaceSDK::CPlaceSpriteObject*>(layer.GetObject(2));
    ASSERT_NE(turner, nullptr);
    ASSERT_NE(dynamic_cast<CAniSpriteObject*>(mover->GetAnimatable().Get()), nullptr);
    EXPECT_EQ(static_cast<CAniSpriteObject*>(mover->GetAnimatable().Get())->GetPlaceObject(), mover);

    Frame(*file, 0.0);
    EXPECT_EQ(Pixel(100, 100), RED);
    EXPECT_EQ(Pixel(200, 100), BLACK);
    EXPECT_EQ(Pixel(300, 300), RED);
    EXPECT_EQ(turner->GetFrame(), 0);
    // The first frame's right half is blue.
    EXPECT_NE(Pixel(510, 300), RED);

    Frame(*file, 0.2);
    EXPECT_EQ(Pixel(100, 100), BLACK);
    EXPECT_EQ(Pixel(200, 100), RED);
    EXPECT_EQ(mover->GetRect().m_Position.x, 200.0f);
    // Half the alpha: 127 of red over black.
    EXPECT_EQ(fader->GetPackedColor() >> 24, 127u);
    const uint32_t faded = Pixel(300, 300);
    EXPECT_NEAR(int((faded >> 16) & 0xFF), 127, 2);
    EXPECT_EQ(faded & 0xFFFF, 0u);
    // Frame 50 % of two: the second frame, red all across.
    EXPECT_EQ(turner->GetFrame(), 1);
    EXPECT_EQ(Pixel(510, 300), RED);
}

TEST_F(AniPlaceFile, AZeltWrappersTimeIsTheEmittersTime)
{
    m_Data.Write("zelt/sparks.zelt", ZeltWrite::Write(ParticleTest::SparkEffect()));
    const std::vector<uint8_t> place = PlaceBuild::BuildPlace("zelt zelt/sparks.zelt\nlayer main\n"
                                                              "object zelt keyed emitter=zelt/sparks.zelt:spark\n"
                                                              "object zelt free emitter=zelt/sparks.zelt:spark\n"
                                                              "scene s 0 50\nsubscene a\nanimate keyed Time linear 0:0 10:10\n");
    m_Data.Write("place/zelt.place", std::string(place.begin(), place.end()));
    auto system = std::make_unique<Engine::Particles::CZeltParticleSystem>(m_pGraphics.get());
    system->Init();
    m_pManager->SetParticleSystem(system.get());
    {
        ref_ptr<CPlaceFile> file = m_pManager->LoadPlaceFile("place/zelt.place");
        ASSERT_TRUE(file);
        PlaceSDK::CPlaceLayer& layer = *file->GetDocument().GetLayer(0);
        auto* keyed = dynamic_cast<PlaceSDK::CPlaceZeltObject*>(layer.GetObject(0));
        auto* free = dynamic_cast<PlaceSDK::CPlaceZeltObject*>(layer.GetObject(1));
        ASSERT_TRUE(keyed && keyed->GetEmitter() && free && free->GetEmitter());
        // Scene time 1 sets the keyed emitter's time; the particle step adds time to the other only
        // (a step shorter than the idle delay, after which an idle emitter's time starts again).
        file->SetTime(0.2);
        EXPECT_EQ(keyed->GetEmitter()->m_fTime, 1.0f);
        file->UpdateParticles(0.0f, 0.0f, 0.2, 0.125);
        EXPECT_EQ(keyed->GetEmitter()->m_fTime, 1.0f);
        EXPECT_EQ(free->GetEmitter()->m_fTime, 0.125f);
        m_pManager->ReleaseObject(file.Get());
    }
    m_pManager->SetParticleSystem(nullptr);
    system->DestroyTextures();
    system->ShutdownLibrary();
}

TEST_F(AniPlaceFile, UnloadingTheFileLeavesNoWrapper)
{
    std::vector<Engine::weak_ptr<CAnimatable>> wrappers;
    {
        ref_ptr<CPlaceFile> file = m_pManager->LoadPlaceFile("place/anim.place");
        ASSERT_TRUE(file);
        ref_ptr<Engine::Scene::CScene> scene = file->GetScene();
        Engine::Scene::CSubScene* items = scene->GetSubScene(0);
        ASSERT_EQ(items->GetSubAnimCount(), 3);
        for (int i = 0; i < items->GetSubAnimCount(); ++i)
            wrappers.emplace_back(items->GetSubAnim(i));
    }
    for (const auto& wrapper : wrappers)
        EXPECT_TRUE(wrapper.IsAlive());
    // The manager drops the file with its scene and document.
    m_pManager = nullptr;
    m_pGraphics->Destroy();
    m_pGraphics.reset();
    for (const auto& wrapper : wrappers)
        EXPECT_FALSE(wrapper.IsAlive());
}

// A ray whose Offset, and a morph whose second target's Weight, controllers drive.
const char* const MODIFIERS = R"(layer main
object mesh ray size=100,100
knot 0 0.5
knot 1 0.5
modifier ray
object mesh blob
modifier morph vertices=0,0;1,1 indices=0,1,1
target 1 0,0;1,1
target 1 2,0;0,2
scene s 0 10
subscene a
animate ray#0 Offset linear 0:20 10:70
animate blob#0#1 Weight linear 0:300 10:0
)";

// The mesh of a file's object: positions of its vertices.
std::vector<float> Positions(CPlaceFile& file, const char* name)
{
    std::vector<float> positions;
    auto& object = static_cast<PlaceSDK::CPlaceMeshObject&>(*file.GetLayer("main").GetObject(name).GetObject());
    for (const PlaceSDK::SPlaceMeshVertex& vertex : object.GetMesh().m_Vertices)
    {
        positions.push_back(vertex.x);
        positions.push_back(vertex.y);
    }
    return positions;
}

TEST_F(AniPlaceFile, ModifierParametersAtTimeZeroReachTheLoadedMesh)
{
    const std::vector<uint8_t> place = PlaceBuild::BuildPlace(MODIFIERS);
    m_Data.Write("place/now.place", std::string(place.begin(), place.end()));
    m_Data.Write("place/later.place", std::string(place.begin(), place.end()));
    std::vector<Engine::weak_ptr<CAnimatable>> wrappers;
    {
        ref_ptr<CPlaceFile> now = m_pManager->LoadPlaceFile("place/now.place");
        ref_ptr<CPlaceFile> later = m_pManager->LoadPlaceFile("place/later.place", true);
        ASSERT_TRUE(now && later);
        EXPECT_TRUE(Positions(*later, "ray").empty());
        ref_ptr<Engine::IDelayedLoader> loader = m_pManager->CreateDelayedLoader();
        loader->Begin();
        for (int i = 0; i < loader->GetItemCount(); ++i)
            loader->LoadItem(i);
        loader->End();

        // Offset 20 % at time 0: the ribbon starts a fifth along the spline, on both paths. The
        // mask is closed: out along the line (0.4 at a fifth) and back (0.6 at 0.7).
        for (CPlaceFile* file : {now.Get(), later.Get()})
        {
            const std::vector<float> ray = Positions(*file, "ray");
            ASSERT_EQ(ray.size(), 2u * 26u);
            EXPECT_NEAR(ray[0], 0.4f, 1e-5f);
            EXPECT_NEAR(ray[2 * 20], 0.6f, 1e-5f);
            // Weights 1 and 3: a quarter of the first shape and three quarters of the second.
            const std::vector<float> blob = Positions(*file, "blob");
            ASSERT_EQ(blob.size(), 4u);
            EXPECT_FLOAT_EQ(blob[2], 0.25f);
            EXPECT_FLOAT_EQ(blob[3], 1.75f);
        }
        EXPECT_EQ(Positions(*now, "ray"), Positions(*later, "ray"));

        // Later times change the parameters, not the mesh.
        auto* ray = static_cast<PlaceSDK::CPlaceMeshObject*>(now->GetLayer("main").GetObject("ray").GetObject());
        auto* modifier = static_cast<PlaceSDK::CPlaceMeshSplineRayModifier*>(ray->GetModifiers()[0]);
        const std::vector<float> before = Positions(*now, "ray");
        now->SetTime(5.0);
        EXPECT_FLOAT_EQ(modifier->GetOffset(), 0.45f);
        EXPECT_EQ(Positions(*now, "ray"), before);

        for (CPlaceFile* file : {now.Get(), later.Get()})
        {
            for (const char* name : {"ray", "blob"})
            {
                auto* object = static_cast<PlaceSDK::CPlaceMeshObject*>(file->GetLayer("main").GetObject(name).GetObject());
                wrappers.emplace_back(object->GetModifiers()[0]->GetAnimatable());
                EXPECT_TRUE(wrappers.back().IsAlive());
            }
        }
        m_pManager->ReleaseObject(now.Get());
        m_pManager->ReleaseObject(later.Get());
    }
    m_pManager = nullptr;
    m_pGraphics->Destroy();
    m_pGraphics.reset();
    for (const auto& wrapper : wrappers)
        EXPECT_FALSE(wrapper.IsAlive());
}

} // namespace
} // namespace AniTest
