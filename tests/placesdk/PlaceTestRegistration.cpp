// The registration pass of this test program (once per process): the reflection of the core, the
// scene, the custom property values, the modifier bases, and the test-only classes; and the
// test-only classes' bodies.
#include "PlaceTestClasses.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/reflection/Reflector.h"
#include "engine/reflection/Registration.h"
#include "engine/scene/SceneReflection.h"
#include "placesdk/CustomPropertyReflection.h"
#include "placesdk/PlaceDoc.h"
#include "placesdk/PlaceMeshObject.h"

#include <gtest/gtest.h>

namespace PlaceTest
{

using Engine::CArchive;

int CTestMeshModifier::s_nAlive = 0;

std::vector<std::string>& CTestMeshModifier::Log()
{
    static std::vector<std::string> log;
    return log;
}

CTestMeshModifier::CTestMeshModifier(PlaceSDK::CPlaceMeshObject* meshObject) : CPlaceBaseMeshModifier(meshObject)
{
    ++s_nAlive;
}

CTestMeshModifier::~CTestMeshModifier()
{
    --s_nAlive;
}

void CTestMeshModifier::EnumSprites(SprSDK::CSprSpriteVisitor& visitor)
{
    if (m_pSprite)
        visitor.Visit(m_pSprite, this);
}

void CTestMeshModifier::Serialize(CArchive& archive, uint32_t)
{
    if (archive.IsStoring())
    {
        archive.BeginChunk(CHUNK_ID, 1);
        archive.WriteDWord(m_pSprite ? GetMeshObject()->GetDocument()->GetWriteID(m_pSprite) : 0);
        archive.WriteFloat(m_fValue);
        archive.WriteDWord(static_cast<uint32_t>(m_nIndex));
        archive.EndChunk();
        return;
    }
    CArchive::CChunkHeader header;
    archive.ReadChunkHeader(header);
    if (header.m_nID != CHUNK_ID)
        throw Engine::CException("Can't read modifier chunk");
    const uint32_t sprite = archive.ReadDWord();
    m_pSprite = sprite ? GetMeshObject()->GetDocument()->FindSpriteByID(sprite) : nullptr;
    m_fValue = archive.ReadFloat();
    m_nIndex = static_cast<int32_t>(archive.ReadDWord());
}

void CTestMeshModifier::Apply(double time, double step)
{
    Log().push_back(std::to_string(m_nIndex) + " apply " + std::to_string(time) + " " + std::to_string(step));
    PlaceSDK::SPlaceMesh& mesh = GetMeshObject()->GetMesh();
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

void CTestMeshModifier::Invalidate()
{
    Log().push_back(std::to_string(m_nIndex) + " invalidate");
}

void CTestMeshModifier::OnSplineChanged()
{
    Log().push_back(std::to_string(m_nIndex) + " spline");
}

namespace
{
void RegisterTestClasses()
{
    using namespace Engine::Reflection;
    Declare<CTestMeshModifier>("PlaceTest::CTestMeshModifier")
        .Base<PlaceSDK::CPlaceBaseMeshModifier>()
        .Constructor<PlaceSDK::CPlaceMeshObject*>("pMeshObject");
    Declare<CNotAModifier>("PlaceTest::CNotAModifier").Constructor<PlaceSDK::CPlaceMeshObject*>("pMeshObject");
    Declare<CSpriteWrapper>("CAniSpriteObject", REFLECT_REF_PTR)
        .Base<Engine::Scene::CAnimatable>()
        .Constructor<Engine::Scene::IAnimatableTarget*>("pTarget");
    Declare<CMeshWrapper>("CAniMeshObject", REFLECT_REF_PTR)
        .Base<Engine::Scene::CAnimatable>()
        .Constructor<Engine::Scene::IAnimatableTarget*>("pTarget");
    Declare<CModifierWrapper>("PlaceTest::CModifierWrapper", REFLECT_REF_PTR)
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
        list.Add(REGISTRATION_PLACE_PROPERTIES, &PlaceSDK::RegisterCustomPropertyValueTypes)
            .Add(REGISTRATION_MESH_MODIFIERS, &PlaceSDK::RegisterModifierBases)
            .Add(REGISTRATION_MESH_MODIFIERS, &RegisterTestClasses);
        RegisterAll(list);
    }
};
[[maybe_unused]] ::testing::Environment* const g_pRegistration = ::testing::AddGlobalTestEnvironment(new CRegistration());
} // namespace

} // namespace PlaceTest
