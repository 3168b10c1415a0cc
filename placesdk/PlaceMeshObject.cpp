/*
 * Mesh objects read and write their block after the common object body, and pass their work to an
 * owned, ordered list of mesh modifiers. Rebuild, EnumSprites, InvalidateModifiers and
 * ApplyModifiers each forward to every modifier in list order. Reading creates each modifier by
 * reflection from its class name and lets it read its own chunk. Only then is it handed to the
 * factory, which puts it in the list; the destructor takes each one out again through the factory.
 */
#include "placesdk/PlaceMeshObject.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/reflection/Members.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/reflection/Value.h"
#include "placesdk/PlaceDoc.h"
#include "placesdk/PlaceFileFactory.h"
#include "placesdk/PlaceModifier.h"

#include <typeinfo>

namespace PlaceSDK
{

using Engine::CArchive;
using Engine::CString;

namespace
{
// A modifier: a class name of at least one byte and a chunk header.
constexpr uint64_t MIN_MODIFIER_BYTES = 13;
} // namespace

CPlaceMeshObject::CPlaceMeshObject(CPlaceDoc* document) : CPlaceObject(document)
{
    SetKind(KIND_MESH);
}

CPlaceMeshObject::~CPlaceMeshObject()
{
    // A copy is walked because RemoveModifier acts on m_Modifiers and would otherwise change the
    // list under the loop.
    const std::vector<CPlaceBaseMeshModifier*> modifiers = m_Modifiers;
    for (CPlaceBaseMeshModifier* modifier : modifiers)
    {
        GetDocument()->GetFactory()->RemoveModifier(this, modifier);
        delete modifier;
    }
    m_Modifiers.clear();
    m_Mesh.Clear();
}

uint32_t CPlaceMeshObject::GetMeshFlagsWord() const
{
    // Bit 0 is flag A, bit 1 flag B, and bits 8-11 the blend mode; e.g. flag A with blend mode 3
    // gives 0x301, while blend mode 17 keeps only its low four bits, 1.
    return (m_bMeshFlagA ? 1u : 0u) | (m_bMeshFlagB ? 2u : 0u) | ((static_cast<uint32_t>(m_nBlendMode) & 0xF) << 8);
}

void CPlaceMeshObject::SetMeshFlagsWord(uint32_t flags)
{
    m_bMeshFlagA = (flags & 1) != 0;
    m_bMeshFlagB = (flags & 2) != 0;
    m_nBlendMode = static_cast<int32_t>((flags >> 8) & 0xF);
}

void CPlaceMeshObject::Rebuild()
{
    for (CPlaceBaseMeshModifier* modifier : m_Modifiers)
        modifier->OnSplineChanged();
}

void CPlaceMeshObject::EnumSprites(SprSDK::CSprSpriteVisitor& visitor)
{
    for (CPlaceBaseMeshModifier* modifier : m_Modifiers)
        modifier->EnumSprites(visitor);
}

void CPlaceMeshObject::InvalidateModifiers()
{
    for (CPlaceBaseMeshModifier* modifier : m_Modifiers)
        modifier->Invalidate();
}

void CPlaceMeshObject::ApplyModifiers(double time, double step)
{
    // Clearing every subset's bitmap first means any bitmap left after the pass was set by a
    // modifier during it.
    for (SPlaceMeshSubset& subset : m_Mesh.m_Subsets)
        subset.m_pBitmap = nullptr;
    for (CPlaceBaseMeshModifier* modifier : m_Modifiers)
        modifier->Apply(time, step);
}

void CPlaceMeshObject::Serialize(CArchive& archive, uint32_t version)
{
    using namespace Engine::Reflection;
    CPlaceObject::Serialize(archive, version);
    if (archive.IsStoring())
    {
        archive.WriteDWord(GetMeshFlagsWord());
        archive.WriteDWord(static_cast<uint32_t>(m_Modifiers.size()));
        for (CPlaceBaseMeshModifier* modifier : m_Modifiers)
        {
            archive.WriteString(TypeOf(typeid(*modifier))->GetFullName());
            modifier->Serialize(archive, version);
        }
        return;
    }

    // Older documents carry no flags word, so the object keeps what it has; a new object keeps
    // both flags false and blend mode 0.
    if (version >= DOCUMENT_VERSION_MESH_FLAGS)
        SetMeshFlagsWord(archive.ReadDWord());
    const uint32_t count = archive.ReadDWord();
    // CheckCount is given the smallest size of one modifier record, 13 bytes.
    CheckCount(archive, count, MIN_MODIFIER_BYTES, "mesh modifiers");
    CValueList arguments;
    arguments.push_back(CValue(this));
    for (uint32_t i = 0; i < count; ++i)
    {
        CString name;
        archive.ReadString(name);
        const CTypeInfo* type = GetTypeRegistry().FindTypeByName(name);
        if (!type)
            throw Engine::CException("Can't find modifier by type name '%s'", name.GetString());
        // A type that is no mesh modifier, or has no constructor from a mesh object, makes the
        // reflection core throw its failure value (the integer 1) before anything is created.
        CPlaceBaseMeshModifier* modifier = type->CreateObject<CPlaceBaseMeshModifier>(arguments);
        if (!modifier)
            throw Engine::CException("Can't create modifier of type '%s'", name.GetString());
        // Until AddModifier the modifier is in no list, so this function owns it and deletes it
        // when its chunk fails to read.
        try
        {
            modifier->Serialize(archive, version);
        }
        catch (...)
        {
            delete modifier;
            throw;
        }
        GetDocument()->GetFactory()->AddModifier(this, modifier);
    }
}

} // namespace PlaceSDK
