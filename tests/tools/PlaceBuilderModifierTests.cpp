// The place-file builder's mesh modifiers: flags, editable meshes and morphs with their targets
// written into mesh objects and read back through the engine's readers, and the statements it
// refuses.
#include "tools/PlaceBuilder.h"

#include "engine/core/Archive.h"
#include "engine/core/MemoryFile.h"
#include "engine/reflection/TypeInfo.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/scene/Scene.h"
#include "placesdk/PlaceLayer.h"
#include "placesdk/PlaceMeshObject.h"
#include "placesdk/PlainPlaceFactory.h"
#include "placesdk/modifiers/EditableMeshModifier.h"
#include "placesdk/modifiers/HotelFlagModifier.h"
#include "placesdk/modifiers/MeshMorphModifier.h"
#include "placesdk/modifiers/SplineHighlightModifier.h"
#include "placesdk/modifiers/SplineNoiseModifier.h"
#include "placesdk/modifiers/SplineRayModifier.h"
#include "engine/scene/Controller.h"
#include "placesdk/ani/AniMeshModifiers.h"
#include "tests/support/ThrownMessage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <typeinfo>

namespace
{

using namespace PlaceSDK;

class PlaceBuilderModifiers : public ::testing::Test
{
protected:
    // The types are registered once before any test in the suite, since reading a place and TypeOf
    // both depend on them.
    static void SetUpTestSuite() { PlaceBuild::RegisterTypes(); }
};

struct SPlaceFile
{
    SPlaceFile() : m_Library(&m_Document), m_Document(&m_Factory, nullptr) { m_Document.SetSpriteLib(&m_Library); }
    // The destructor body runs before any member is destroyed, so the scene is emptied while the
    // document, library and factory still exist.
    ~SPlaceFile()
    {
        m_pScene->ClearItems();
        m_pScene->DeleteAllReferences();
    }
    void Read(const std::vector<uint8_t>& bytes)
    {
        Engine::CMemoryFile file(const_cast<uint8_t*>(bytes.data()), int(bytes.size()));
        Engine::CArchive archive(file, false);
        PlaceBuild::ReadPlace(archive, m_Document, *m_pScene);
    }
    CPlainPlaceFactory m_Factory;
    SprSDK::CSprSpriteLib m_Library;
    CPlaceDoc m_Document;
    Engine::ref_ptr<Engine::Scene::CScene> m_pScene{new Engine::Scene::CScene()};
};

// Each object line starts a mesh, and the modifier line after it attaches to that mesh; "target"
// lines add weighted shapes to the morph above them.
TEST_F(PlaceBuilderModifiers, ModifiersReadBack)
{
    const std::vector<uint8_t> bytes = PlaceBuild::BuildPlace(R"(
file spr/cloth.spr
sprite banner
layer front
object mesh flag at=10,20
modifier flag sprite=banner segments=4,3 size=2,1 start=0.5,0 angles=0,0.5 wave=0.1,0.2 amp=0.5 speed=2 fix=left,bottom
object mesh tile
modifier editable sprite=banner vertices=0,0,0,0;1,0,1,0;0,1,0,1 indices=0,1,2,2,1,0
object mesh blob
modifier morph vertices=0,0;1,1 indices=0,1,1
target 1 0,0;1,1
target 3 2,0;0,2
)");
    SPlaceFile place;
    place.Read(bytes);
    CPlaceLayer* layer = place.m_Document.GetLayer(0);
    ASSERT_EQ(layer->GetObjectCount(), 3);

    auto* flagMesh = static_cast<CPlaceMeshObject*>(layer->GetObject(0));
    ASSERT_EQ(flagMesh->GetModifiers().size(), 1u);
    auto* flag = dynamic_cast<CPlaceMeshHotelFlagModifier*>(flagMesh->GetModifiers()[0]);
    ASSERT_NE(flag, nullptr);
    ASSERT_NE(flag->GetSprite(), nullptr);
    EXPECT_STREQ(flag->GetSprite()->GetName().GetString(), "banner");
    EXPECT_EQ(flag->GetSegments(), Engine::Geometry::CPoint(4, 3));
    EXPECT_EQ(flag->GetSize().x, 2.0f);
    EXPECT_EQ(flag->GetStart().x, 0.5f);
    EXPECT_EQ(flag->GetYAngle(), 0.5f);
    EXPECT_EQ(flag->GetWaveDir().y, 0.2f);
    EXPECT_EQ(flag->GetWaveAmp(), 0.5f);
    EXPECT_EQ(flag->GetSpeed(), 2.0f);
    // The comparisons show that the second "angles" value is the Y angle and the second "wave"
    // value is the wave direction's y.
    EXPECT_EQ(flag->GetFlagsWord(), 9u);

    auto* editable = dynamic_cast<CPlaceEditableMeshModifier*>(static_cast<CPlaceMeshObject*>(layer->GetObject(1))->GetModifiers()[0]);
    ASSERT_NE(editable, nullptr);
    ASSERT_EQ(editable->GetVertices().size(), 3u);
    // Editable vertices take four numbers each, with the first read back as x and the last as v;
    // the six indices make two triangles.
    EXPECT_EQ(editable->GetVertices()[1].x, 1.0f);
    EXPECT_EQ(editable->GetVertices()[2].v, 1.0f);
    EXPECT_EQ(editable->GetIndices(), (std::vector<uint16_t>{0, 1, 2, 2, 1, 0}));

    auto* blob = static_cast<CPlaceMeshObject*>(layer->GetObject(2));
    auto* morph = dynamic_cast<CPlaceMeshMorphModifier*>(blob->GetModifiers()[0]);
    ASSERT_NE(morph, nullptr);
    ASSERT_EQ(morph->GetTargets().size(), 2u);
    EXPECT_EQ(morph->GetTargets()[1]->m_fWeight, 3.0f);
    // Applied at load: a quarter of the first shape and three quarters of the second.
    blob->ApplyModifiers(0.0, 0.0);
    ASSERT_EQ(blob->GetMesh().m_Vertices.size(), 2u);
    EXPECT_FLOAT_EQ(blob->GetMesh().m_Vertices[1].x, 0.25f);
    EXPECT_FLOAT_EQ(blob->GetMesh().m_Vertices[1].y, 1.75f);
}

// "knot" lines add spline points to the mesh above them; key case follows each modifier's own
// property names, so highlight takes "sprite" and ray takes "Sprite".
TEST_F(PlaceBuilderModifiers, SplineModifiersAndTheirWrappersReadBack)
{
    const std::vector<uint8_t> bytes = PlaceBuild::BuildPlace(R"(
file spr/light.spr
sprite gleam
sprite spark
layer front
object mesh path size=100,100
knot 0 0.5
knot 1 0.5
modifier highlight sprite=gleam Segments=4 Width=0.05 Length=0.25 BothDirections=0
modifier ray Sprite=gleam ParticleSprite=spark ShowParticle=1 Length=0.3 ParticleOffset=0.5
object mesh pond size=100,100
knot 0.1 0.1
knot 0.9 0.1
knot 0.5 0.9
modifier noise StrenghtX=0.05 StrenghtY=0.1 MeshRefinements=1 3DNoise=1
modifier morph vertices=0,0;1,1 indices=0,1,1
target 1 0,0;1,1
scene s 0 10
subscene a
animate path#1 Offset linear 0:0 10:100
animate pond#1#0 Weight linear 0:100 10:50
)");
    SPlaceFile place;
    place.Read(bytes);
    CPlaceLayer* layer = place.m_Document.GetLayer(0);
    auto* path = static_cast<CPlaceMeshObject*>(layer->GetObject(0));
    ASSERT_EQ(path->GetModifiers().size(), 2u);
    auto* highlight = dynamic_cast<CPlaceMeshSplineHighlightModifier*>(path->GetModifiers()[0]);
    auto* ray = dynamic_cast<CPlaceMeshSplineRayModifier*>(path->GetModifiers()[1]);
    ASSERT_NE(highlight, nullptr);
    ASSERT_NE(ray, nullptr);
    EXPECT_EQ(highlight->GetSegments(), 4);
    EXPECT_EQ(highlight->GetWidth(), 0.05f);
    EXPECT_FALSE(highlight->GetBothDirections());
    EXPECT_STREQ(highlight->GetSprite()->GetName().GetString(), "gleam");
    EXPECT_STREQ(ray->GetParticleSprite()->GetName().GetString(), "spark");
    EXPECT_TRUE(ray->GetShowParticle());
    EXPECT_EQ(ray->GetParticleOffset(), 0.5f);
    auto* pond = static_cast<CPlaceMeshObject*>(layer->GetObject(1));
    auto* noise = dynamic_cast<CPlaceMeshSplineNoiseModifier*>(pond->GetModifiers()[0]);
    ASSERT_NE(noise, nullptr);
    EXPECT_EQ(noise->GetStrenghtY(), 0.1f);
    EXPECT_EQ(noise->GetMeshRefinements(), 1);
    EXPECT_TRUE(noise->Get3DNoise());

    // The wrappers came back below the mesh wrappers with their controllers.
    auto* rayWrapper = dynamic_cast<CAniMeshSplineRayModifier*>(ray->GetAnimatable().Get());
    ASSERT_NE(rayWrapper, nullptr);
    EXPECT_TRUE(rayWrapper->GetSubController(1));
    auto* morph = static_cast<CPlaceMeshMorphModifier*>(pond->GetModifiers()[1]);
    auto* targetWrapper = dynamic_cast<CAniMeshMorphModifierTarget*>(morph->GetTargets()[0]->GetAnimatable().Get());
    ASSERT_NE(targetWrapper, nullptr);
    place.m_pScene->SetTime(5.0);
    // At time 5, Offset runs halfway from 0 to 100, giving 50, read as 0.5; Weight runs from 100
    // to 50, giving 75, read as 0.75.
    EXPECT_FLOAT_EQ(ray->GetOffset(), 0.5f);
    EXPECT_FLOAT_EQ(morph->GetTargets()[0]->m_fWeight, 0.75f);
}

// The mesh sample layout of data/ builds, and every mesh object of it gets a mesh when loaded, with
// the modifiers' parameters at their controllers' time-0 values.
TEST_F(PlaceBuilderModifiers, MeshSampleLayout)
{
    // The layout is read from the source tree that MORAVEL_SOURCE_DIR names; empty text fails the
    // test before anything is built from it.
    std::ifstream source(std::string(MORAVEL_SOURCE_DIR) + "/data/meshes/layout.txt");
    std::stringstream text;
    text << source.rdbuf();
    ASSERT_FALSE(text.str().empty());
    SPlaceFile place;
    place.Read(PlaceBuild::BuildPlace(text.str()));
    // Setting the sub-scenes to time 0 moves every controlled parameter to its time-0 value before
    // the checks.
    place.m_pScene->SetSubScenesTime(0.0);
    CPlaceLayer* layer = place.m_Document.GetLayer(0);
    ASSERT_EQ(layer->GetObjectCount(), 6);
    std::vector<std::string> kinds;
    for (CPlaceObject* object : layer->GetObjects())
    {
        auto* mesh = static_cast<CPlaceMeshObject*>(object);
        SCOPED_TRACE(mesh->m_Name.GetString());
        ASSERT_EQ(mesh->GetModifiers().size(), 1u);
        // The short name comes from the reflection types registered in SetUpTestSuite.
        kinds.push_back(Engine::Reflection::TypeOf(typeid(*mesh->GetModifiers()[0]))->GetShortName().GetString());
        mesh->InvalidateModifiers();
        mesh->ApplyModifiers(0.0, 0.0);
        const SPlaceMesh& shape = mesh->GetMesh();
        EXPECT_FALSE(shape.m_Vertices.empty());
        EXPECT_FALSE(shape.m_Indices.empty());
        // Every index must fall below the vertex count, so the mesh built at time 0 refers only to
        // vertices that exist.
        for (uint16_t index : shape.m_Indices)
            ASSERT_LT(index, shape.m_Vertices.size());
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"CPlaceMeshHotelFlagModifier", "CPlaceEditableMeshModifier", "CPlaceMeshMorphModifier",
                                               "CPlaceMeshSplineHighlightModifier", "CPlaceMeshSplineRayModifier",
                                               "CPlaceMeshSplineNoiseModifier"}));
    auto modifier = [&](int object) { return static_cast<CPlaceMeshObject*>(layer->GetObject(object))->GetModifiers()[0]; };
    EXPECT_FLOAT_EQ(static_cast<CPlaceMeshSplineHighlightModifier*>(modifier(3))->GetOffset(), 0.25f);
    EXPECT_FLOAT_EQ(static_cast<CPlaceMeshSplineRayModifier*>(modifier(4))->GetWidth(), 0.03f);
    EXPECT_FLOAT_EQ(static_cast<CPlaceMeshMorphModifier*>(modifier(2))->GetTargets()[1]->m_fWeight, 0.5f);
}

// Messages carry only "line n"; index ranges count from 0, so a mesh with one modifier accepts
// only #0.
TEST_F(PlaceBuilderModifiers, RefusedStatements)
{
    struct SCase
    {
        const char* m_Description;
        const char* m_Message;
    };
    // Indices must come in whole triangles and stay below the vertex count, and each target gives
    // one position per vertex; VertexWeights is a known property that the builder does not let a
    // source set.
    const SCase cases[] = {
        {"layer a\nobject point p\nmodifier flag", "line 3: modifier 'flag' without a mesh object"},
        {"layer a\nobject mesh m\nmodifier wave", "line 3: unknown modifier kind 'wave'"},
        {"layer a\nobject mesh m\nmodifier flag colour=1", "line 3: unknown modifier key 'colour'"},
        {"layer a\nobject mesh m\nmodifier editable vertices=0,0,0,0 indices=0,0,1", "line 3: index '1' is not below the 1 vertices"},
        {"layer a\nobject mesh m\nmodifier morph vertices=0,0 indices=0,0", "line 3: 2 indices are no whole triangles"},
        {"layer a\nobject mesh m\nmodifier morph vertices=0,0\ntarget 1 0,0;1,1", "line 4: 2 positions for 1 vertices"},
        {"layer a\nobject mesh m\ntarget 1 0,0", "line 3: target without a morph modifier"},
        {"layer a\nobject mesh m\nmodifier flag fix=middle", "line 3: unknown flag edge 'middle'"},
        {"layer a\nobject mesh m\nmodifier ray Colour=1", "line 3: unknown modifier key 'Colour'"},
        {"layer a\nobject mesh m\nmodifier noise VertexWeights=1", "line 3: property 'VertexWeights' is not set here"},
        {"layer a\nobject mesh m\nmodifier ray ShowParticle=2", "line 3: ShowParticle '2' is not a number from 0 to 1"},
        {"layer a\nobject mesh m\nscene s\nsubscene a\nanimate m#0 Offset linear 0:1", "line 5: mesh 'm' has no modifier"},
        {"layer a\nobject mesh m\nmodifier ray\nscene s\nsubscene a\nanimate m#1 Offset linear 0:1",
         "line 6: modifier '1' is not a number from 0 to 0"},
        {"layer a\nobject mesh m\nmodifier ray\nscene s\nsubscene a\nanimate m#0#0 Weight linear 0:1",
         "line 6: modifier 0 of 'm' has no morph target"},
        {"layer a\nobject point p\nscene s\nsubscene a\nanimate p#0 Offset linear 0:1", "line 5: 'p' names no modifier"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_Description);
        EXPECT_EQ(Tests::ThrownMessage([&] { PlaceBuild::BuildPlace(c.m_Description); }), c.m_Message);
    }
}

} // namespace
