// The bodies of the test-only mesh modifier and the registrations the place-document test programs
// share (PlaceTestClasses.h); the animatable place objects' tests use them too.
#include "PlaceTestClasses.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/reflection/Reflector.h"
#include "engine/scene/SceneReflection.h"
#include "placesdk/CustomPropertyReflection.h"
#include "placesdk/PlaceMeshObject.h"

namespace PlaceTest
{

using Engine::CArchive;

// Count of live test modifiers. The constructor raises it and the destructor lowers it, so a test
// can check that every modifier a document made was also destroyed.
int CTestMeshModifier::s_nAlive = 0;

std::vector<std::string>& CTestMeshModifier::Log()
{
    // This function-local static is built on first use, is shared by every test modifier and lasts
    // for the whole process. A check of the log has to look only at the entries its own steps
    // added.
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
    // Reports the one sprite reference, if there is one, with this modifier as its user. This lets
    // the document's reference visitors find and clear what the modifier holds.
    if (m_pSprite)
        visitor.Visit(m_pSprite, this);
}

void CTestMeshModifier::Serialize(CArchive& archive, uint32_t)
{
    if (archive.IsStoring())
    {
        archive.BeginChunk(CHUNK_ID, 1);
        // The sprite is stored as the document's write ID for it, and 0 stands for no sprite. On
        // reading, 0 becomes nullptr and any other value is looked up through FindSpriteByID.
        archive.WriteDWord(m_pSprite ? GetMeshObject()->GetDocument()->GetWriteID(m_pSprite) : 0);
        archive.WriteFloat(m_fValue);
        archive.WriteDWord(static_cast<uint32_t>(m_nIndex));
        archive.EndChunk();
        return;
    }
    // Reading expects exactly the chunk written above. Neither the version argument nor the
    // chunk's own version is checked.
    CArchive::CChunkHeader header;
    archive.ReadChunkHeader(header);
    if (header.m_nID != CHUNK_ID)
        throw Engine::CException("Can't read modifier chunk");
    const uint32_t sprite = archive.ReadDWord();
    m_pSprite = sprite ? GetMeshObject()->GetDocument()->FindSpriteByID(sprite) : nullptr;
    m_fValue = archive.ReadFloat();
    // The signed index travels as a DWord and is cast back, so -1 round-trips through 0xFFFFFFFF.
    m_nIndex = static_cast<int32_t>(archive.ReadDWord());
}

void CTestMeshModifier::Apply(double time, double step)
{
    // Builds a log entry such as "2 apply 0.500000 0.100000" for index 2, time 0.5 and step 0.1,
    // since std::to_string prints doubles with six decimals.
    Log().push_back(std::to_string(m_nIndex) + " apply " + std::to_string(time) + " " + std::to_string(step));
    PlaceSDK::SPlaceMesh& mesh = GetMeshObject()->GetMesh();
    // Clearing first makes each Apply replace the mesh instead of adding to it. The result is
    // three vertices at (value, 0), (value, 1) and (value, 2), indices 0, 1 and 2, and a single
    // subset.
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
    // The test modifier is declared with CPlaceBaseMeshModifier as its base and a mesh-object
    // constructor, so it can be made by name as a modifier. CNotAModifier has the same constructor
    // but no base. CModifierWrapper is held by ref_ptr and carries the name that NewAnimatable
    // asks for.
    Declare<CTestMeshModifier>("PlaceTest::CTestMeshModifier")
        .Base<PlaceSDK::CPlaceBaseMeshModifier>()
        .Constructor<PlaceSDK::CPlaceMeshObject*>("pMeshObject");
    Declare<CNotAModifier>("PlaceTest::CNotAModifier").Constructor<PlaceSDK::CPlaceMeshObject*>("pMeshObject");
    Declare<CModifierWrapper>("PlaceTest::CModifierWrapper", REFLECT_REF_PTR)
        .Base<Engine::Scene::CAnimatable>()
        .Constructor<Engine::Scene::IAnimatableTarget*>("pTarget");
}
} // namespace

Engine::Reflection::CRegistrationList& AddPlaceTestRegistrations(Engine::Reflection::CRegistrationList& list)
{
    using namespace Engine::Reflection;
    // The scene registrations come first. Inside the mesh-modifier stage, the modifier bases are
    // added before the test classes that name one of them as their base.
    Engine::Scene::AddSceneRegistrations(list);
    return list.Add(REGISTRATION_PLACE_PROPERTIES, &PlaceSDK::RegisterCustomPropertyValueTypes)
        .Add(REGISTRATION_MESH_MODIFIERS, &PlaceSDK::RegisterModifierBases)
        .Add(REGISTRATION_MESH_MODIFIERS, &RegisterTestClasses);
}

} // namespace PlaceTest
