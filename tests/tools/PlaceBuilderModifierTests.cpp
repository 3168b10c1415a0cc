// The place-file builder's mesh modifiers: flags, editable meshes and morphs with their targets
// written into mesh objects and read back through the engine's readers, and the statements it
// refuses.
#include "tools/PlaceBuilder.h"

#include "engine/core/Archive.h"
#include "engine/core/MemoryFile.h"
#include "engine/scene/Scene.h"
#include "placesdk/PlaceLayer.h"
#include "placesdk/PlaceMeshObject.h"
#include "placesdk/PlainPlaceFactory.h"
#include "placesdk/modifiers/EditableMeshModifier.h"
#include "placesdk/modifiers/HotelFlagModifier.h"
#include "placesdk/modifiers/MeshMorphModifier.h"
#include "tests/support/ThrownMessage.h"

#include <gtest/gtest.h>

namespace
{

using namespace PlaceSDK;

class PlaceBuilderModifiers : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { PlaceBuild::RegisterTypes(); }
};

struct SPlaceFile
{
    SPlaceFile() : m_Library(&m_Document), m_Document(&m_Factory, nullptr) { m_Document.SetSpriteLib(&m_Library); }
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
    EXPECT_EQ(flag->GetFlagsWord(), 9u);

    auto* editable = dynamic_cast<CPlaceEditableMeshModifier*>(static_cast<CPlaceMeshObject*>(layer->GetObject(1))->GetModifiers()[0]);
    ASSERT_NE(editable, nullptr);
    ASSERT_EQ(editable->GetVertices().size(), 3u);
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

TEST_F(PlaceBuilderModifiers, RefusedStatements)
{
    struct SCase
    {
        const char* m_Description;
        const char* m_Message;
    };
    const SCase cases[] = {
        {"layer a\nobject point p\nmodifier flag", "line 3: modifier 'flag' without a mesh object"},
        {"layer a\nobject mesh m\nmodifier wave", "line 3: unknown modifier kind 'wave'"},
        {"layer a\nobject mesh m\nmodifier flag colour=1", "line 3: unknown modifier key 'colour'"},
        {"layer a\nobject mesh m\nmodifier editable vertices=0,0,0,0 indices=0,0,1", "line 3: index '1' is not below the 1 vertices"},
        {"layer a\nobject mesh m\nmodifier morph vertices=0,0 indices=0,0", "line 3: 2 indices are no whole triangles"},
        {"layer a\nobject mesh m\nmodifier morph vertices=0,0\ntarget 1 0,0;1,1", "line 4: 2 positions for 1 vertices"},
        {"layer a\nobject mesh m\ntarget 1 0,0", "line 3: target without a morph modifier"},
        {"layer a\nobject mesh m\nmodifier flag fix=middle", "line 3: unknown flag edge 'middle'"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_Description);
        EXPECT_EQ(Tests::ThrownMessage([&] { PlaceBuild::BuildPlace(c.m_Description); }), c.m_Message);
    }
}

} // namespace
