// Place files whose mesh objects carry the six mesh modifiers, written by the place-file builder:
// the delayed loader leaves the meshes empty until it runs and then holds, for every mesh object,
// the mesh its modifiers give when invalidated and applied at time 0, as the immediate path does.
#include "PlaceFileTestSupport.h"

#include "engine/core/MemoryFile.h"
#include "engine/core/ObjectManager.h"
#include "engine/placefile/PlaceMeshObject.h"
#include "placesdk/PlaceLayer.h"
#include "placesdk/PlaceMeshObject.h"
#include "placesdk/PlainPlaceFactory.h"
#include "placesdk/SprSpriteLib.h"

#include <gtest/gtest.h>

namespace
{

using namespace PlaceFileTest;

const char* const LAYOUT = R"(file spr/tiles.spr
sprite wall
sprite both
layer main
object mesh flag size=64,32
modifier flag sprite=wall segments=4,3
object mesh tile size=32,32
modifier editable sprite=wall vertices=0,0,0,0;1,0,1,0;0,1,0.5,0.5 indices=0,1,2
object mesh blob
modifier morph vertices=0,0;1,1 indices=0,1,1
target 1 0,0;1,1
target 3 2,0;0,2
object mesh gleam size=100,100
knot 0 0.5
knot 1 0.5
modifier highlight Segments=4
object mesh beam size=100,50
knot 0 0.5
knot 1 0.5
modifier ray ShowParticle=1 ParticleSprite=wall
object mesh pond size=100,100
knot 0.1 0.1
knot 0.9 0.1
knot 0.5 0.9
modifier noise MeshRefinements=1
object mesh stack size=100,100
modifier morph vertices=0,0;1,1 indices=0,1,1
target 1 5,5;6,6
modifier editable vertices=0,0,0,0;1,0,1,0;0,1,0,1 indices=0,1,2
)";

const char* const NAMES[] = {"flag", "tile", "blob", "gleam", "beam", "pond", "stack"};

// What the mesh of a mesh object shows, but its texture positions and bitmaps (which depend on
// whether the sprites are loaded).
struct SShape
{
    std::vector<float> m_Positions;
    std::vector<uint32_t> m_Colors;
    std::vector<uint16_t> m_Indices;
    std::vector<int32_t> m_Triangles;

    explicit SShape(const PlaceSDK::SPlaceMesh& mesh) : m_Indices(mesh.m_Indices)
    {
        for (const PlaceSDK::SPlaceMeshVertex& vertex : mesh.m_Vertices)
        {
            m_Positions.insert(m_Positions.end(), {vertex.x, vertex.y, vertex.z});
            m_Colors.push_back(vertex.color);
        }
        for (const PlaceSDK::SPlaceMeshSubset& subset : mesh.m_Subsets)
            m_Triangles.push_back(subset.m_nTriangles);
    }
    bool operator==(const SShape& other) const
    {
        return m_Positions == other.m_Positions && m_Colors == other.m_Colors && m_Indices == other.m_Indices &&
               m_Triangles == other.m_Triangles;
    }
};

const PlaceSDK::SPlaceMesh& MeshOf(CPlaceFile& file, const char* name)
{
    return static_cast<PlaceSDK::CPlaceMeshObject*>(file.GetLayer("main").GetObject(name).GetObject())->GetMesh();
}

// The document of the bytes read apart from the engine, its modifiers invalidated and applied at
// time 0: the shape of each mesh object.
std::vector<SShape> AppliedApart(const std::string& bytes)
{
    // The library outlives the document, which lets go of its sprites when it goes.
    struct SDocument
    {
        SDocument() : m_Library(&m_Document), m_Document(&m_Factory, nullptr) { m_Document.SetSpriteLib(&m_Library); }
        PlaceSDK::CPlainPlaceFactory m_Factory;
        SprSDK::CSprSpriteLib m_Library;
        PlaceSDK::CPlaceDoc m_Document;
    } owner;
    PlaceSDK::CPlaceDoc& document = owner.m_Document;
    ref_ptr<Engine::Scene::CScene> scene(new Engine::Scene::CScene());
    {
        Engine::CMemoryFile file(reinterpret_cast<uint8_t*>(const_cast<char*>(bytes.data())), int(bytes.size()));
        Engine::CArchive archive(file, false);
        PlaceBuild::ReadPlace(archive, document, *scene);
    }
    std::vector<SShape> shapes;
    for (PlaceSDK::CPlaceObject* object : document.GetLayer(0)->GetObjects())
    {
        auto* mesh = static_cast<PlaceSDK::CPlaceMeshObject*>(object);
        mesh->InvalidateModifiers();
        mesh->ApplyModifiers(0.0, 0.0);
        shapes.emplace_back(mesh->GetMesh());
    }
    scene->ClearItems();
    scene->DeleteAllReferences();
    return shapes;
}

class PlaceModifiers : public CPlaceFileFixture
{
};

TEST_F(PlaceModifiers, TheDelayedLoaderAppliesEveryModifierOnceAtTimeZero)
{
    const std::string bytes = WritePlace(LAYOUT);
    WriteData("place/later.place", bytes);
    WriteData("place/now.place", bytes);
    ref_ptr<CPlaceFile> later = Load("place/later.place", true);
    ASSERT_TRUE(later);
    EXPECT_EQ(later->GetMeshObjects().size(), std::size(NAMES));
    for (const char* name : NAMES)
        EXPECT_TRUE(MeshOf(*later, name).m_Vertices.empty()) << name;

    ref_ptr<Engine::IDelayedLoader> loader = m_pManager->CreateDelayedLoader();
    loader->Begin();
    for (int i = 0; i < loader->GetItemCount(); ++i)
        loader->LoadItem(i);
    loader->End();
    ref_ptr<CPlaceFile> now = Load("place/now.place");

    const std::vector<SShape> apart = AppliedApart(bytes);
    for (size_t i = 0; i < std::size(NAMES); ++i)
    {
        SCOPED_TRACE(NAMES[i]);
        EXPECT_FALSE(apart[i].m_Indices.empty());
        EXPECT_TRUE(SShape(MeshOf(*later, NAMES[i])) == apart[i]);
        EXPECT_TRUE(SShape(MeshOf(*now, NAMES[i])) == apart[i]);
    }

    // What each modifier made: a 4 x 3 flag; the editable triangle in the sprite's piece; the
    // morph's weighted blend; a highlight strip; a ray of ten segments with its particle.
    EXPECT_EQ(MeshOf(*later, "flag").m_Vertices.size(), 20u);
    EXPECT_EQ(SShape(MeshOf(*later, "flag")).m_Triangles, std::vector<int32_t>{24});
    const PlaceSDK::SPlaceMesh& tile = MeshOf(*later, "tile");
    ASSERT_EQ(tile.m_Vertices.size(), 3u);
    EXPECT_NE(tile.m_Subsets[0].m_pBitmap, nullptr);
    const PlaceSDK::SPlaceMesh& blob = MeshOf(*later, "blob");
    EXPECT_FLOAT_EQ(blob.m_Vertices[1].x, 0.25f);
    EXPECT_FLOAT_EQ(blob.m_Vertices[1].y, 1.75f);
    // The highlight's mask is closed: four segments out along the line and back.
    ASSERT_EQ(SShape(MeshOf(*later, "gleam")).m_Triangles.size(), 1u);
    EXPECT_GE(SShape(MeshOf(*later, "gleam")).m_Triangles[0], 4);
    EXPECT_EQ(SShape(MeshOf(*later, "beam")).m_Triangles, (std::vector<int32_t>{20, 2}));
    EXPECT_GE(MeshOf(*later, "pond").m_Vertices.size(), 3u);
    // A morph followed by an editable mesh shows the editable mesh.
    const PlaceSDK::SPlaceMesh& stack = MeshOf(*later, "stack");
    ASSERT_EQ(stack.m_Vertices.size(), 3u);
    EXPECT_EQ(stack.m_Vertices[1].x, 1.0f);

    // A second run of the loader applies nothing again.
    const SShape before(MeshOf(*later, "pond"));
    ref_ptr<Engine::IDelayedLoader> again = m_pManager->CreateDelayedLoader();
    again->Begin();
    for (int i = 0; i < again->GetItemCount(); ++i)
        again->LoadItem(i);
    again->End();
    later->SetTime(3.0);
    EXPECT_TRUE(SShape(MeshOf(*later, "pond")) == before);
}

} // namespace
