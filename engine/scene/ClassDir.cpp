/*
 * Keeps the process-wide class directory, created on first use together with a map from value
 * types to default controller classes. During an archive it maps serial IDs to objects, so that
 * references met again resolve to one shared object. ReadAnimatableReference reads a class name
 * and an ID, then either returns the earlier object or creates a new one through its reflected
 * constructor and reads its body. CAnimatable::Serialize writes or reads that body: a chunk with
 * the flags word and the bound controllers, each named by its sub-anim. CArchiveScope empties the
 * ID map around an archive, and CNestingLevel bounds the recursion of nested reads.
 */
#include "engine/scene/ClassDir.h"

#include "engine/core/Archive.h"
#include "engine/reflection/Members.h"
#include "engine/reflection/TypeInfo.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/scene/Controller.h"
#include "engine/scene/SceneAttributes.h"

#include <exception>
#include <typeinfo>
#include <vector>

namespace Engine
{
namespace Scene
{

using Reflection::CPropertyInfo;
using Reflection::CTypeInfo;
using Reflection::CValue;
using Reflection::CValueList;

namespace
{

constexpr uint32_t CHUNK_ANIMATABLE = 0xCCDD;
constexpr uint32_t CHUNK_OLD_BINDINGS = 0x12D2;
// Chunks of this version and newer hold bindings by sub-anim name; older ones go through
// ReadOldBindings.
constexpr uint32_t ANIMATABLE_VERSION = 258;
constexpr uint32_t MARK_CLEAR_BIT = 0x80000000u;
// Written for a missing class, and read back as a null reference.
constexpr char NULL_CLASS_NAME[] = "NULL";
constexpr char CONTROLLER_CLASS_NAME[] = "Engine::Scene::CController";

} // namespace

// Owns the lazily created directory and deletes it at static destruction.
struct SClassDirHolder
{
    CClassDir* m_pDirectory = nullptr;
    ~SClassDirHolder() { delete m_pDirectory; }
};

namespace
{
SClassDirHolder g_ClassDirHolder;
}

// -------------------------------------------------------------------------------------------------

CClassDir::CNestingLevel::CNestingLevel()
{
    CClassDir& directory = GetInstance();
    // The check comes before the increment, so a throwing constructor leaves the depth unchanged
    // and its destructor never runs.
    if (directory.m_nReadDepth >= MAX_REFERENCE_DEPTH)
        throw CException("CClassDir::ReadAnimatableReference(...) : FAILED : Object references nested deeper than %d",
                         MAX_REFERENCE_DEPTH);
    ++directory.m_nReadDepth;
}

CClassDir::CNestingLevel::~CNestingLevel()
{
    --GetInstance().m_nReadDepth;
}

CClassDir::CArchiveScope::CArchiveScope() : m_nExceptions(std::uncaught_exceptions())
{
    GetInstance().ClearObjects();
}

CClassDir::CArchiveScope::~CArchiveScope()
{
    CClassDir& directory = GetInstance();
    // On unwinding, the links of every object read so far are cut before the map is cleared, so
    // partly built graphs do not stay linked.
    if (std::uncaught_exceptions() > m_nExceptions)
        directory.CutAllLinks();
    directory.ClearObjects();
}

CClassDir::CClassDir() {}

CClassDir::~CClassDir() {}

CClassDir& CClassDir::GetInstance()
{
    if (!g_ClassDirHolder.m_pDirectory)
    {
        CClassDir* directory = new CClassDir();
        // If building the map throws, nothing is stored and the next call builds it again.
        try
        {
            directory->BuildDefaultControllerMap();
        }
        catch (...)
        {
            delete directory;
            throw;
        }
        g_ClassDirHolder.m_pDirectory = directory;
    }
    return *g_ClassDirHolder.m_pDirectory;
}

void CClassDir::BuildDefaultControllerMap()
{
    CTypeInfo* controllerType = Reflection::TypeOf<CController>();
    for (const auto& entry : Reflection::GetTypeRegistry().GetTypes())
    {
        CTypeInfo* type = entry.second;
        // Only declared subclasses of CController with the default-controller attribute take part.
        if (!type->IsDeclared() || !type->IsSubclassOf(controllerType))
            continue;
        if (!type->GetCustomAttribute<IDefaultController>())
            continue;
        CTypeInfo* valueType = GetValueTypeOfController(type);
        std::type_index key(valueType->GetNativeType());
        // Two default controllers for one native value type make the directory unusable, because
        // GetInstance rethrows.
        if (m_DefaultControllers.count(key))
            throw CException("Duplicate default controller for type '%s'", valueType->GetShortName().GetString());
        m_DefaultControllers[key] = type;
    }
}

CTypeInfo* CClassDir::FindClass(const char* name)
{
    return Reflection::GetTypeRegistry().FindTypeByName(name);
}

ref_ptr<CAnimatable> CClassDir::CreateObject(const CTypeInfo* type, IAnimatableTarget* target)
{
    CValueList arguments;
    // The one constructor argument is the target, which may be null.
    arguments.push_back(CValue(target));
    return ref_ptr<CAnimatable>(Reflection::CreateInstanceAs<CAnimatable>(type, arguments));
}

void CClassDir::SerializeClass(CArchive& archive, CTypeInfo*& type)
{
    if (archive.IsStoring())
    {
        archive.WriteString(type ? type->GetFullName() : CString(NULL_CLASS_NAME));
        return;
    }
    CString name;
    archive.ReadString(name);
    // Loading sets the type to whatever the registry answers for the name read.
    type = FindClass(name.GetString());
}

bool CClassDir::RegisterObject(uint32_t id, CAnimatable* object)
{
    for (;;)
    {
        std::map<uint32_t, ref_ptr<CAnimatable>>::iterator found = m_Objects.find(id);
        // A free slot or a dead entry takes the object, and the call answers false.
        if (found == m_Objects.end() || !CReferenceTarget::IsLive(found->second.Get()))
        {
            m_Objects[id] = object;
            return false;
        }
        // True only when this same live object already holds the ID, meaning it was handled in
        // this archive.
        if (found->second.Get() == object && CReferenceTarget::IsLive(object))
            return true;
        // Another live object holds the ID, so the object gets the first free ID from the counter
        // on and the counter moves past it. With 1001 and 1002 taken and the counter at 1001, the
        // new ID is 1003 and the counter becomes 1004.
        uint32_t fresh = CAnimatable::GetSerialCounter();
        while (m_Objects.count(fresh))
            ++fresh;
        object->SetSerialID(fresh);
        CAnimatable::SetSerialCounter(fresh + 1);
        id = fresh;
    }
}

ref_ptr<CAnimatable> CClassDir::FindObject(uint32_t id) const
{
    std::map<uint32_t, ref_ptr<CAnimatable>>::const_iterator found = m_Objects.find(id);
    if (found == m_Objects.end() || !CReferenceTarget::IsLive(found->second.Get()))
        return ref_ptr<CAnimatable>();
    return found->second;
}

void CClassDir::ClearObjects()
{
    std::map<uint32_t, ref_ptr<CAnimatable>> objects;
    // Swapping first leaves the member map empty before the old references are released.
    objects.swap(m_Objects);
    objects.clear();
}

void CClassDir::CutAllLinks()
{
    // Copies the references first, so the loop does not walk the map while objects cut their
    // links, and each object is held for the duration.
    std::vector<ref_ptr<CAnimatable>> objects;
    for (const auto& entry : m_Objects)
        objects.push_back(entry.second);
    for (const ref_ptr<CAnimatable>& object : objects)
    {
        if (CReferenceTarget::IsLive(object.Get()))
            object->DeleteAllReferences();
    }
}

ref_ptr<CAnimatable> CClassDir::ReadAnimatableReference(CArchive& archive, uint32_t version, IAnimatableTarget* target)
{
    if (archive.IsStoring())
        return ref_ptr<CAnimatable>();
    CString name;
    archive.ReadString(name);
    // Compared with EqualsText, so the name read must match the "NULL" marker.
    if (name.EqualsText(NULL_CLASS_NAME))
        return ref_ptr<CAnimatable>();
    CTypeInfo* type = FindClass(name.GetString());
    if (!type)
        throw CException("CClassDir::ReadAnimatableReference(...) : FAILED : Unknown class '%s'", name.GetString());
    uint32_t id = archive.ReadDWord();
    std::map<uint32_t, ref_ptr<CAnimatable>>::iterator found = m_Objects.find(id);
    // An earlier live object with the same ID is shared only if its dynamic class is exactly the
    // class read. It is returned without reading, matching the writer, which writes only the name
    // and the ID for an object met again.
    if (found != m_Objects.end() && CReferenceTarget::IsLive(found->second.Get()))
    {
        const CAnimatable& earlier = *found->second;
        if (typeid(earlier) == type->GetNativeType())
            return found->second;
    }

    // Held across creation and Serialize, so every nested reference read inside the body counts
    // one level deeper.
    CNestingLevel level;
    ref_ptr<CAnimatable> object = CreateObject(type, target);
    if (CReferenceTarget::IsLive(object.Get()))
    {
        object->SetSerialID(id);
        // An object whose ID another live object holds gets a fresh ID inside Serialize's
        // RegisterObject.
        object->Serialize(archive, version);
    }
    return object;
}

CTypeInfo* CClassDir::FindDefaultController(const CTypeInfo* valueType) const
{
    if (!valueType)
        return nullptr;
    std::map<std::type_index, CTypeInfo*>::const_iterator found =
        m_DefaultControllers.find(std::type_index(valueType->GetNativeType()));
    return found == m_DefaultControllers.end() ? nullptr : found->second;
}

CTypeInfo* CClassDir::GetValueTypeOfController(const CTypeInfo* controllerType)
{
    IValueTypeAttribute* attribute = controllerType->GetCustomAttribute<IValueTypeAttribute>();
    // A controller without a declared value type throws rather than being given a null key.
    if (!attribute || !attribute->GetValueType() || !attribute->GetValueType()->IsDeclared())
        throw CException("Controller \"%s\" Value Type Attribute not Defined", controllerType->GetShortName().GetString());
    return attribute->GetValueType();
}

CPropertyInfo* CClassDir::FindProperty(const CTypeInfo* type, const char* name)
{
    if (!type || !name)
        return nullptr;
    std::vector<CPropertyInfo*> properties;
    // Returns the first collected property whose name matches.
    type->CollectProperties(properties);
    for (CPropertyInfo* property : properties)
    {
        if (property->GetName().EqualsText(name))
            return property;
    }
    return nullptr;
}

void CClassDir::DropObject(CAnimatable* object)
{
    // An object that something still depends on keeps its links.
    if (CReferenceTarget::IsLive(object) && object->GetDependentCount() == 0)
        object->DeleteAllReferences();
}

void CClassDir::ThrowWrongClass(const char* reader, const CAnimatable* object, const char* expectedClass)
{
    throw CException("%s(...) : FAILED : An object of class '%s' where a '%s' was expected", reader,
                     object->GetClassName().GetString(), expectedClass);
}

// -------------------------------------------------------------------------------------------------
// The archive form of an animatable

bool CAnimatable::Serialize(CArchive& archive, uint32_t version)
{
    CClassDir& directory = CClassDir::GetInstance();
    if (!archive.IsStoring())
    {
        // True means this object was read already in this archive, so nothing more is consumed.
        if (directory.RegisterObject(m_nSerialID, this))
            return false;
        CArchive::CChunkHeader header;
        archive.ReadChunkHeader(header);
        // A wrong chunk aborts loading by throwing an int, not a CException.
        if (header.m_nID != CHUNK_ANIMATABLE)
            throw 1;
        uint32_t flags = archive.ReadDWord();
        // Bit 31 set means the mark is clear; the remaining bits become the flags word.
        m_bMarked = (flags & MARK_CLEAR_BIT) == 0;
        m_nFlags = flags & ~MARK_CLEAR_BIT;
        if (header.m_nVersion >= ANIMATABLE_VERSION)
            ReadBindings(archive, version);
        else
            ReadOldBindings(archive, version);
        return true;
    }

    // The class name is written before the ID, the same order ReadAnimatableReference reads them
    // in.
    CTypeInfo* type = Reflection::TypeOf(typeid(*this));
    CClassDir::SerializeClass(archive, type);
    // Registering first gives an object whose ID another object of this archive holds a fresh
    // one before the ID is written.
    bool known = directory.RegisterObject(m_nSerialID, this);
    archive.WriteDWord(m_nSerialID);
    if (known)
        return false;
    archive.BeginChunk(CHUNK_ANIMATABLE, ANIMATABLE_VERSION);
    archive.WriteDWord((m_nFlags & ~MARK_CLEAR_BIT) | (m_bMarked ? 0u : MARK_CLEAR_BIT));
    CClassDir::SerializeClass(archive, type);
    // Counts only live controllers, and the loop below skips the same ones, so the count matches
    // the pairs written.
    uint32_t count = 0;
    for (const SBinding& binding : m_Bindings)
    {
        if (IsLive(binding.m_pController.Get()))
            ++count;
    }
    archive.WriteDWord(count);
    for (int i = 0; i < GetBindingCount(); ++i)
    {
        ref_ptr<CController> controller = m_Bindings[static_cast<size_t>(i)].m_pController;
        if (!IsLive(controller.Get()))
            continue;
        archive.WriteString(GetSubAnimName(i));
        controller->Serialize(archive, version);
    }
    archive.EndChunk();
    return true;
}

void CAnimatable::ReadBindings(CArchive& archive, uint32_t version)
{
    CClassDir& directory = CClassDir::GetInstance();
    CTypeInfo* unused = nullptr;
    // The class name stored in the chunk is read and discarded.
    CClassDir::SerializeClass(archive, unused);
    uint32_t count = archive.ReadDWord();
    for (uint32_t i = 0; i < count; ++i)
    {
        CString name;
        archive.ReadString(name);
        int index = FindSubAnimByName(name.GetString());
        // The controller is read even for an unknown name, to keep the archive position.
        ref_ptr<CController> controller =
            directory.ReadReferenceAs<CController>(archive, version, nullptr, CONTROLLER_CLASS_NAME);
        if (index >= 0 && index < GetBindingCount())
            AttachController(index, controller.Get());
        else
            CClassDir::DropObject(controller.Get());
    }
}

void CAnimatable::ReadOldBindings(CArchive& archive, uint32_t version)
{
    if (!HasOldBindingChunk())
        return;
    CClassDir& directory = CClassDir::GetInstance();
    CArchive::CChunkHeader header;
    archive.ReadChunkHeader(header);
    if (header.m_nID != CHUNK_OLD_BINDINGS)
        throw 1;
    // Bit 0 of this byte clear means the chunk holds no bindings.
    if ((archive.ReadByte() & 1) == 0)
        return;
    CTypeInfo* type = nullptr;
    CClassDir::SerializeClass(archive, type);
    uint32_t count = archive.ReadDWord();
    for (uint32_t i = 0; i < count; ++i)
    {
        CString name;
        archive.ReadString(name);
        // Properties are looked up by name on the class stored in the chunk, not on this object's
        // class.
        CPropertyInfo* property = CClassDir::FindProperty(type, name.GetString());
        ref_ptr<CController> controller =
            directory.ReadReferenceAs<CController>(archive, version, nullptr, CONTROLLER_CLASS_NAME);
        if (!property)
        {
            CClassDir::DropObject(controller.Get());
            continue;
        }
        // A controller whose value type differs from the property's is dropped, and the binding
        // keeps a null controller.
        if (IsLive(controller.Get()) &&
            !controller->GetValueType()->IsSameNativeType(*property->GetValueType()))
        {
            CClassDir::DropObject(controller.Get());
            controller.Reset();
        }
        int index = FindBindingByProperty(property);
        // A property without a binding gets one appended.
        if (index == -1)
            AddBinding(controller.Get(), property);
        else
            AttachController(index, controller.Get());
    }
}

} // namespace Scene
} // namespace Engine
