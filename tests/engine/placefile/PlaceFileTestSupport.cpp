/*
 * Supports the place-file tests. A gtest global environment registers the reflection classes once,
 * before any test runs. CTestModifier rebuilds a one-triangle mesh and logs its calls.
 * CPointWrapper ties an animatable to a place object, which it finds again by ID. CPlaceGraphics
 * records buffer and draw calls and decodes the drawn quads from its memory vertex buffers. The
 * fixture writes the sprite library, mounts the data folder, then builds the graphics and its
 * place-file manager, and tears them down in the reverse order.
 */
#include "PlaceFileTestSupport.h"

#include "engine/core/Exception.h"
#include "engine/reflection/Reflector.h"
#include "engine/reflection/Registration.h"
#include "placesdk/modifiers/ModifierReflection.h"
#include "engine/scene/SceneReflection.h"
#include "placesdk/CustomPropertyReflection.h"
#include "placesdk/PlaceMeshObject.h"
#include "placesdk/PlaceRect.h"
#include "tests/placesdk/PlaceTestClasses.h"

namespace PlaceFileTest
{

std::vector<std::string>& CTestModifier::Log()
{
    // A function-local static: one log shared by every instance and every test for the whole
    // program run.
    static std::vector<std::string> log;
    return log;
}

// Storing writes one chunk holding the value. Loading reads the header first and throws on any
// other ID rather than misreading the float. The version argument is not used.
void CTestModifier::Serialize(Engine::CArchive& archive, uint32_t)
{
    if (archive.IsStoring())
    {
        archive.BeginChunk(CHUNK_ID, 1);
        archive.WriteFloat(m_fValue);
        archive.EndChunk();
        return;
    }
    Engine::CArchive::CChunkHeader header;
    archive.ReadChunkHeader(header);
    if (header.m_nID != CHUNK_ID)
        throw Engine::CException("Can't read modifier chunk");
    m_fValue = archive.ReadFloat();
}

void CTestModifier::Apply(double time, double step)
{
    // std::to_string prints doubles with six decimals, for example "apply 0.000000 0.100000".
    Log().push_back("apply " + std::to_string(time) + " " + std::to_string(step));
    PlaceSDK::SPlaceMesh& mesh = GetMeshObject()->GetMesh();
    // Cleared first, so each Apply leaves exactly three vertices and indices 0, 1, 2, rather than
    // adding to the previous mesh.
    mesh.Clear();
    for (int i = 0; i < 3; ++i)
    {
        PlaceSDK::SPlaceMeshVertex vertex;
        vertex.x = m_fValue;
        vertex.y = float(i);
        mesh.m_Vertices.push_back(vertex);
        mesh.m_Indices.push_back(uint16_t(i));
    }
    mesh.m_Subsets.push_back(PlaceSDK::SPlaceMeshSubset{1, nullptr});
}

CPointWrapper::CPointWrapper(Engine::Scene::IAnimatableTarget* target)
    : m_pObject(dynamic_cast<PlaceSDK::CPlaceObject*>(target))
{
    SetSelfValue(Engine::Reflection::CValue(this));
    CreateSubAnims();
    if (m_pObject)
        m_pObject->SetAnimatable(this);
}

void CPointWrapper::DeleteAllReferences()
{
    // Cleared before the base call, so later SetX and GetX calls do nothing and return 0.
    m_pObject = nullptr;
    Engine::Scene::CAnimatable::DeleteAllReferences();
}

bool CPointWrapper::Serialize(Engine::CArchive& archive, uint32_t version)
{
    // The animatable body comes first in the stream; if it fails, the ID is neither written nor
    // read.
    if (!Engine::Scene::CAnimatable::Serialize(archive, version))
        return false;
    if (archive.IsStoring())
    {
        // A detached wrapper stores 0.
        archive.WriteDWord(m_pObject ? m_pObject->GetID() : 0);
        return true;
    }
    // g_pLoadingPlaceDoc is dereferenced unconditionally, so this path runs only while a document
    // is being loaded.
    m_pObject = g_pLoadingPlaceDoc->GetObjectByID(archive.ReadDWord());
    if (m_pObject)
        m_pObject->SetAnimatable(this);
    return true;
}

void CPointWrapper::SetX(float x)
{
    // A detached wrapper ignores the set; GetX then reports 0.
    if (m_pObject)
        m_pObject->GetRect().m_Position.x = x;
}

float CPointWrapper::GetX() const
{
    return m_pObject ? m_pObject->GetRect().m_Position.x : 0.0f;
}

std::string WritePlace(const std::string& description, const PlaceBuild::PlaceEdit& edit)
{
    // The range constructor keeps every byte, including zero bytes, since WriteData takes a
    // std::string.
    const std::vector<uint8_t> bytes = PlaceBuild::BuildPlace(description, edit);
    return std::string(bytes.begin(), bytes.end());
}

namespace
{

class CMemoryIndexBuffer : public Engine::Graphics::CIndexBuffer
{
public:
    // Two bytes per index whatever the format, so the test's 3 indices take 6 bytes; Lock always
    // succeeds.
    CMemoryIndexBuffer(Engine::Graphics::CGraphics* graphics, int count) : CIndexBuffer(graphics), m_Memory(size_t(count) * 2) {}
    bool Lock() override { return true; }
    void Unlock() override {}
    void* GetLockedPointer() override { return m_Memory.data(); }

private:
    std::vector<uint8_t> m_Memory;
};

void RegisterTestClasses()
{
    using namespace Engine::Reflection;
    // The constructor argument names are passed as strings, for example "pMeshObject" and
    // "pTarget".
    Declare<CTestModifier>("PlaceFileTest::CTestModifier")
        .Base<PlaceSDK::CPlaceBaseMeshModifier>()
        .Constructor<PlaceSDK::CPlaceMeshObject*>("pMeshObject");
    // These three wrappers are registered under the names "CAniPointObject", "CAniZeltObject" and
    // "CAniSpriteObject".
    Declare<CPointWrapper>("CAniPointObject", REFLECT_REF_PTR)
        .VoidPointerConverter()
        .Constructor<Engine::Scene::IAnimatableTarget*>("pTarget")
        .Base<Engine::Scene::CAnimatable>()
        .Property("X", &CPointWrapper::SetX, &CPointWrapper::GetX);
    Declare<PlaceTest::CTestWrapper<10>>("CAniZeltObject", REFLECT_REF_PTR)
        .Base<Engine::Scene::CAnimatable>()
        .Constructor<Engine::Scene::IAnimatableTarget*>("pTarget");
    Declare<PlaceTest::CTestWrapper<11>>("CAniSpriteObject", REFLECT_REF_PTR)
        .Base<Engine::Scene::CAnimatable>()
        .Constructor<Engine::Scene::IAnimatableTarget*>("pTarget");
}

class CRegistration : public ::testing::Environment
{
public:
    void SetUp() override
    {
        using namespace Engine::Reflection;
        CRegistrationList list;
        Engine::Scene::AddSceneRegistrations(list);
        // The test classes go in under the mesh-modifier category, after the place SDK's modifier
        // bases and modifiers.
        list.Add(REGISTRATION_PLACE_PROPERTIES, &PlaceSDK::RegisterCustomPropertyValueTypes)
            .Add(REGISTRATION_MESH_MODIFIERS, &PlaceSDK::RegisterModifierBases)
            .Add(REGISTRATION_MESH_MODIFIERS, &PlaceSDK::RegisterMeshModifiers)
            .Add(REGISTRATION_MESH_MODIFIERS, &RegisterTestClasses);
        RegisterAll(list);
    }
};
// Added during static initialisation, so gtest runs SetUp once before the first test.
[[maybe_unused]] ::testing::Environment* const g_pRegistration = ::testing::AddGlobalTestEnvironment(new CRegistration());

} // namespace

CPlaceGraphics::CPlaceGraphics()
{
    Params().m_nWidth = 800;
    Params().m_nHeight = 600;
    // EXPECT rather than ASSERT: a failure is reported, but the constructor still finishes.
    EXPECT_TRUE(m_RenderQueue.CreateVertexBuffer());
    EXPECT_TRUE(m_RenderQueue.AllocateCommands());
}

CPlaceGraphics::~CPlaceGraphics()
{
    m_RenderQueue.ReleaseVertexBuffer();
    m_RenderQueue.FreeCommands();
}

Engine::ref_ptr<Engine::Graphics::CVertexBuffer> CPlaceGraphics::CreateVertexBuffer(int count, int stride, int flags,
                                                                                 bool dynamic)
{
    calls.push_back(GraphicsTest::Text("CreateVertexBuffer(%d,%d,0x%X,%d)", count, stride, flags, dynamic));
    return new QueueTest::CMemoryVertexBuffer(this, &calls, count, stride);
}

Engine::ref_ptr<Engine::Graphics::CIndexBuffer> CPlaceGraphics::CreateIndexBuffer(int format, int count, bool dynamic)
{
    calls.push_back(GraphicsTest::Text("CreateIndexBuffer(%d,%d,%d)", format, count, dynamic));
    return new CMemoryIndexBuffer(this, count);
}

void CPlaceGraphics::DrawPrimitive(int type, const ref_ptr<Engine::Graphics::CVertexBuffer>& vertices, int first,
                                   int count, const ref_ptr<Engine::Graphics::CIndexBuffer>& indices)
{
    // The call is recorded for every draw. An indexed draw also copies the whole vertex buffer, so
    // meshVertices holds the last one.
    calls.push_back(GraphicsTest::Text("DrawPrimitive(%d,%d,%d,%s)", type, first, count, indices ? "indexed" : "plain"));
    const auto* buffer = static_cast<const QueueTest::CMemoryVertexBuffer*>(vertices.Get());
    if (indices)
        meshVertices.assign(buffer->Memory(), buffer->Memory() + buffer->Bytes());
    if (type != Engine::Graphics::PRIM_QUAD_LIST)
        return;
    const auto* corners = reinterpret_cast<const Engine::Graphics::SQuadVertex*>(buffer->Memory());
    for (int quad = first; quad < first + count; ++quad)
    {
        // Reading stops at a quad whose four corners would pass the buffer's end. For example,
        // first 1 and count 1 reads corners 4 to 7 only if the buffer holds at least 8 corners.
        if (size_t(quad + 1) * 4 * sizeof(Engine::Graphics::SQuadVertex) > buffer->Bytes())
            break;
        quads.emplace_back(corners + quad * 4, corners + quad * 4 + 4);
    }
}

void CPlaceFileFixture::SetUp()
{
    const SprTest::Bytes tiles = SprTest::TilesLibrary();
    // The library is written before the folder is mounted, and the graphics object comes after the
    // mount, so its manager sees the files.
    WriteData("spr/tiles.spr", std::string(tiles.begin(), tiles.end()));
    Engine::CFileManager& files = Engine::CFileManager::GetInstance();
    files.Clear();
    files.SetDataFolderMode(true);
    files.AddFolder(m_Data.GetPath().c_str());
    m_pGraphics = std::make_unique<CPlaceGraphics>();
    m_pManager = m_pGraphics->GetPlaceFileManager();
    // An ASSERT in SetUp ends the test before its body runs.
    ASSERT_TRUE(m_pManager);
}

void CPlaceFileFixture::TearDown()
{
    // The manager is released before the graphics object that supplied it; the file manager is
    // cleared so the next test starts with no folders.
    m_pManager.Reset();
    m_pGraphics.reset();
    Engine::CFileManager::GetInstance().Clear();
}

} // namespace PlaceFileTest
