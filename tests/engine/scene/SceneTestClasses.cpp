/*
 * Registers the test classes with the reflection system and implements the test object and the int
 * key controller. A gtest global environment runs its SetUp once before the first test: it gathers
 * the scene's own registrations, adds RegisterTestClasses to the animatable-object pass and
 * registers everything together, which is how CTestIntController becomes the default controller of
 * int. The int controller owns its keys as raw pointers kept in time order by InsertKey and
 * SortKeys. GetValue steps through those keys, SetValue overwrites or adds a key and then notifies
 * dependents, and Serialize writes or reads a key chunk after the base controller's data.
 */
#include "tests/engine/scene/SceneTestClasses.h"

#include "engine/reflection/Reflector.h"
#include "engine/scene/SceneAttributes.h"
#include "engine/scene/SceneReflection.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Engine;
using namespace Engine::Reflection;
using namespace Engine::Scene;

namespace SceneTest
{

namespace
{

// Id of the key chunk; loading throws 1 when the next chunk has any other id.
constexpr uint32_t CHUNK_TEST_KEYS = 0x7E57;

class CRegistrationEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        CRegistrationList registrations;
        AddSceneRegistrations(registrations).Add(REGISTRATION_ANIMATABLE_OBJECTS, &RegisterTestClasses);
        RegisterAll(registrations);
    }
};

// Registering the environment during static initialisation makes gtest run its SetUp before the
// first test; the global exists only for that side effect.
[[maybe_unused]] ::testing::Environment* const g_pEnvironment =
    ::testing::AddGlobalTestEnvironment(new CRegistrationEnvironment());

} // namespace

// The interface types carry their value type through IValueTypeAttribute. Each class declares a
// constructor taking IAnimatableTarget* named pTarget, its bases in order and its properties. Only
// CTestIntController carries IDefaultController, so no text controller is a default controller.
void RegisterTestClasses()
{
    Declare<IIntController>("SceneTest::IIntController").Attribute<IValueTypeAttribute>(TypeOf<int>());
    Declare<CTestObject>("SceneTest::CTestObject", REFLECT_REF_PTR)
        .VoidPointerConverter()
        .Constructor<IAnimatableTarget*>("pTarget")
        .Base<CAnimatable>()
        .Property("Width", &CTestObject::SetWidth, &CTestObject::GetWidth)
        .Property("Height", &CTestObject::SetHeight, &CTestObject::GetHeight);
    Declare<CLabelObject>("SceneTest::CLabelObject", REFLECT_REF_PTR)
        .VoidPointerConverter()
        .Constructor<IAnimatableTarget*>("pTarget")
        .Base<CAnimatable>()
        .Property("Label", &CLabelObject::SetLabel, &CLabelObject::GetLabel);
    Declare<CTestIntController>("SceneTest::CTestIntController", REFLECT_REF_PTR)
        .VoidPointerConverter()
        .Attribute<IDefaultController>()
        .Constructor<IAnimatableTarget*>("pTarget")
        .Base<IKeyControl>()
        .Base<CController>()
        .Interface<IIntController>()
        .Property("Bias", &CTestIntController::SetBias, &CTestIntController::GetBias);
    Declare<ITextController>("SceneTest::ITextController").Attribute<IValueTypeAttribute>(TypeOf<CString>());
    Declare<CTextController>("SceneTest::CTextController", REFLECT_REF_PTR)
        .VoidPointerConverter()
        .Constructor<IAnimatableTarget*>("pTarget")
        .Base<CController>()
        .Interface<ITextController>();
}

CTestObject::CTestObject()
{
    ++s_nLiveCount;
    SetSelfValue(CValue(this));
    CreateSubAnims();
}

CLabelObject::CLabelObject()
{
    SetSelfValue(CValue(this));
}

CTestIntController::CTestIntController()
{
    ++s_nLiveCount;
    SetSelfValue(CValue(this));
    CreateSubAnims();
}

CTestIntController::~CTestIntController()
{
    --s_nLiveCount;
    // The keys are owned as raw pointers, so they are deleted together with the controller.
    DeleteAllPointers(m_Keys);
}

void CTestIntController::GetValue(double time, CValue& value)
{
    ++m_nGetValueCalls;
    // Starts from the first key so that times before every key give its value, and 0 without keys;
    // the loop needs time order so the last key at or before the time wins. With keys (0, 5) and
    // (10, 8): time -1 gives 5, 4 gives 5, 10 and 20 give 8.
    int result = m_Keys.empty() ? 0 : m_Keys.front()->m_nValue;
    for (const SKey* key : m_Keys)
    {
        if (key->m_fTime <= time)
            result = key->m_nValue;
    }
    value = CValue(result);
}

void CTestIntController::SetValue(double time, const CValue& value, int)
{
    int number = value.GetValue<int>();
    for (SKey* key : m_Keys)
    {
        // A key at exactly this time is overwritten; otherwise a new key is added. Either path
        // sends REFMSG_CHANGE with propagation.
        if (key->m_fTime == time)
        {
            key->m_nValue = number;
            NotifyDependents(REFMSG_CHANGE, true);
            return;
        }
    }
    AddIntKey(time, number);
    NotifyDependents(REFMSG_CHANGE, true);
}

void CTestIntController::AddIntKey(double time, int value)
{
    SKey* key = new SKey();
    key->m_fTime = time;
    key->m_nValue = value;
    // InsertKey sorts, which keeps m_Keys in time order for GetValue.
    InsertKey(key);
}

bool CTestIntController::Serialize(CArchive& archive, uint32_t version)
{
    // The base controller's data comes first; if it fails, false is returned and the keys are not
    // touched.
    if (!CController::Serialize(archive, version))
        return false;
    if (archive.IsStoring())
    {
        archive.BeginChunk(CHUNK_TEST_KEYS, 1);
        archive.WriteDWord(static_cast<uint32_t>(m_Keys.size()));
        for (const SKey* key : m_Keys)
        {
            archive.WriteDouble(key->m_fTime);
            archive.WriteDWord(static_cast<uint32_t>(key->m_nValue));
        }
        archive.EndChunk();
        return true;
    }
    CArchive::CChunkHeader header;
    // Loading expects the key chunk right after the base data. Loaded keys are added to any keys
    // already present, not put in their place.
    archive.ReadChunkHeader(header);
    if (header.m_nID != CHUNK_TEST_KEYS)
        throw 1;
    uint32_t count = archive.ReadDWord();
    for (uint32_t i = 0; i < count; ++i)
    {
        double time = archive.ReadDouble();
        AddIntKey(time, static_cast<int>(archive.ReadDWord()));
    }
    return true;
}

void CTestIntController::OffsetKeyValues(const CValue& delta, bool)
{
    // Counts calls and adds the offset to every key; the selectedOnly flag is not used.
    ++m_nOffsetCalls;
    int offset = delta.GetValue<int>();
    for (SKey* key : m_Keys)
        key->m_nValue += offset;
}

int CTestIntController::InsertKey(IKey* key)
{
    m_Keys.push_back(static_cast<SKey*>(key));
    SortKeys();
    // Returns the new key's position after sorting. Because the sort is stable, a key with the
    // same time as an existing one lands after it: inserting time 5 into 0, 5, 10 gives index 2.
    return static_cast<int>(std::find(m_Keys.begin(), m_Keys.end(), key) - m_Keys.begin());
}

void CTestIntController::SortKeys()
{
    std::stable_sort(m_Keys.begin(), m_Keys.end(), [](const SKey* a, const SKey* b) { return a->m_fTime < b->m_fTime; });
}

} // namespace SceneTest
