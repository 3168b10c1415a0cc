/*
 * Holds what every place object shares: its transform record, transform parent, flags, colour,
 * mask and custom values, and the matrices derived from the record along the transform-parent
 * chain. The transform record and the mask come from the document's factory and go back to it, and
 * SetTransformParent keeps each parent's count of transform children in step. Serialize writes the
 * object body chunk at the current version and reads older versions too, with the kinds adding
 * their blocks after it. Point and spline objects close the file.
 */
#include "placesdk/PlaceObject.h"

#include "engine/core/Archive.h"
#include "engine/core/Quaternion.h"
#include "placesdk/PlaceDoc.h"
#include "placesdk/PlaceException.h"
#include "placesdk/PlaceFileFactory.h"
#include "placesdk/PlaceGroupObject.h"
#include "placesdk/PlaceRect.h"
#include "placesdk/PlaceSpline.h"

#include <cmath>

namespace PlaceSDK
{

using Engine::CArchive;
using Engine::Geometry::CMatrix34;

namespace
{
// Chunk versions of the object body from which the colour, the colour of every kind and the
// transform parent are stored.
constexpr uint32_t OBJECT_VERSION_COLOR = 0x102;
constexpr uint32_t OBJECT_VERSION_COLOR_ALL_KINDS = 0x103;
constexpr uint32_t OBJECT_VERSION_PARENT = 0x104;
// Masks in 0x7383 chunks up to this version hold document coordinates.
constexpr uint32_t MASK_VERSION_DOCUMENT_COORDINATES = 0x100;

// A size component that small counts as 1 in the unit-rectangle matrix.
float UnitSide(float size)
{
    // Example: a size of (200, 0, 0) gives the scale (200, 1, 1), so a flat rectangle still maps
    // unit coordinates without a zero factor.
    return std::fabs(size) < 0.00001f ? 1.0f : size;
}
} // namespace

CPlaceObject::CPlaceObject(CPlaceDoc* document)
    : m_pRect(document->GetFactory()->CreateTransformRecord()), m_Values(&document->GetDeclarations()),
      m_pDocument(document), m_nID(document->AllocateID())
{
}

CPlaceObject::~CPlaceObject()
{
    // Keeps the former parent's transform-child count in step with the increment made by
    // SetTransformParent.
    if (m_pTransformParent)
        --m_pTransformParent->m_nTransformChildren;
    DestroyMask();
    m_pDocument->GetFactory()->DestroyTransformRecord(m_pRect);
}

void CPlaceObject::EnumPropertyContainers(IPlaceCustomPropertyVisitor& visitor)
{
    visitor.Visit(m_Values);
}

void CPlaceObject::EnumSprites(SprSDK::CSprSpriteVisitor&)
{
}

CPlaceObject* CPlaceObject::Match(CPlaceObject* object)
{
    return object == this ? this : nullptr;
}

CPlaceSpline* CPlaceObject::CreateMask()
{
    // Calling it again returns the same mask; the factory is asked only once.
    if (!m_pMask)
        m_pMask = m_pDocument->GetFactory()->CreateSpline();
    return m_pMask;
}

void CPlaceObject::DestroyMask()
{
    if (m_pMask)
        m_pDocument->GetFactory()->DestroySpline(m_pMask);
    m_pMask = nullptr;
}

void CPlaceObject::CopyTo(CPlaceObject& destination) const
{
    destination.GetRect() = *m_pRect;
    destination.SetFlagsWord(GetFlagsWord());
    destination.m_Color = m_Color;
    destination.m_Name = m_Name;
    destination.m_nKind = m_nKind;
    // A source without a mask leaves a spline destination's spline in place, since spline objects
    // keep their spline as their mask.
    if (m_pMask)
        *destination.CreateMask() = *m_pMask;
    else if (destination.m_nKind != KIND_SPLINE)
        destination.DestroyMask();
    destination.m_Values.CopyFrom(m_Values);
}

uint32_t CPlaceObject::GetFlagsWord() const
{
    // Group open is stored inverted in bit 8; example: hidden and flip X in an open group give
    // 0x9, and in a closed group 0x109. Bits 5 and 6 are never set.
    return (m_bHidden ? 1u : 0u) | (m_bFlag1 ? 2u : 0u) | (m_bOpaque ? 4u : 0u) | (m_bFlipX ? 8u : 0u) |
           (m_bFlipY ? 0x10u : 0u) | (m_bFlag7 ? 0x80u : 0u) | (m_bGroupOpen ? 0u : 0x100u) | (m_bFlag9 ? 0x200u : 0u);
}

void CPlaceObject::SetFlagsWord(uint32_t flags)
{
    m_bHidden = (flags & 1) != 0;
    m_bFlag1 = (flags & 2) != 0;
    m_bOpaque = (flags & 4) != 0;
    m_bFlipX = (flags & 8) != 0;
    m_bFlipY = (flags & 0x10) != 0;
    m_bFlag7 = (flags & 0x80) != 0;
    m_bGroupOpen = (flags & 0x100) == 0;
    m_bFlag9 = (flags & 0x200) != 0;
}

void CPlaceObject::SetPackedColor(uint32_t packed)
{
    m_Color = Engine::CColorFromPacked(packed);
}

bool CPlaceObject::IsHiddenInTree() const
{
    // Walks up the owning groups; the first hidden object on the way answers true.
    for (const CPlaceObject* object = this; object; object = object->m_pOwningGroup)
    {
        if (object->m_bHidden)
            return true;
    }
    return false;
}

CPlaceLayer* CPlaceObject::GetTopLayer() const
{
    const CPlaceObject* top = this;
    // Only the topmost object's owning layer is read; the groups below it are not consulted for a
    // layer.
    while (top->m_pOwningGroup)
        top = top->m_pOwningGroup;
    return top->m_pOwningLayer;
}

bool CPlaceObject::CanSetTransformParent(const CPlaceObject* parent) const
{
    // Keeping the current parent, or clearing it, cannot make a loop.
    if (!parent || parent == m_pTransformParent)
        return true;
    // Setting the parent adds the edge parent -> this; it closes a loop exactly when this object
    // already lies on the parent's chain (the parent is this object or one below it).
    for (const CPlaceObject* ancestor = parent; ancestor; ancestor = ancestor->m_pTransformParent)
    {
        if (ancestor == this)
            return false;
    }
    return true;
}

void CPlaceObject::SetTransformParent(CPlaceObject* parent)
{
    if (!CanSetTransformParent(parent))
        throw CPlaceException(Engine::CString("PlaceSDK::CPlaceObject::SetTransformParent(...) : FAILED : Unable to set "
                                              "transform parent: reference loop found"));
    // The old parent loses one transform child and the new one gains one, so each count matches
    // the objects pointing at it.
    if (m_pTransformParent)
        --m_pTransformParent->m_nTransformChildren;
    m_pTransformParent = parent;
    if (m_pTransformParent)
        ++m_pTransformParent->m_nTransformChildren;
}

CMatrix34 CPlaceObject::GetLocalMatrix() const
{
    using namespace Engine::Geometry;
    const CPlaceRect& rect = *m_pRect;
    CMatrix34 matrix;
    matrix.m[0][3] = rect.m_Position.x;
    matrix.m[1][3] = rect.m_Position.y;
    matrix.m[2][3] = rect.m_Position.z;
    const CAXYZ rotation(rect.m_fAngle, rect.m_RotationAxis.x, rect.m_RotationAxis.y, rect.m_RotationAxis.z);
    // The rotation is built from the angle and the axis components; the scale is then applied
    // between the two scale-orientation matrices so it acts along the orientation's axes, and a z
    // scale of 0 counts as 1.
    matrix.Multiply(matrix, InverseMatrixFromQuaternion(rotation.ToQuaternion()));
    matrix.Multiply(matrix, InverseMatrixFromQuaternion(rect.m_ScaleOrientation));
    matrix.ScaleColumns(rect.m_Scale.x, rect.m_Scale.y, rect.m_Scale.z == 0.0f ? 1.0f : rect.m_Scale.z, 1.0f);
    matrix.Multiply(matrix, MatrixFromQuaternion(rect.m_ScaleOrientation));
    return matrix;
}

CMatrix34 CPlaceObject::GetParentMatrix() const
{
    // Recurses up the transform-parent chain, so each call rebuilds every ancestor's world matrix.
    return m_pTransformParent ? m_pTransformParent->GetWorldMatrix() : CMatrix34();
}

CMatrix34 CPlaceObject::GetWorldMatrix() const
{
    CMatrix34 world;
    world.Multiply(GetParentMatrix(), GetLocalMatrix());
    return world;
}

CMatrix34 CPlaceObject::GetScaleRotationMatrix() const
{
    CMatrix34 matrix;
    matrix.Scale(UnitSide(m_pRect->m_Size.x), UnitSide(m_pRect->m_Size.y), UnitSide(m_pRect->m_Size.z));
    matrix.Untranslate(m_pRect->m_Pivot);
    return matrix;
}

CMatrix34 CPlaceObject::GetUnitRectToWorldMatrix() const
{
    CMatrix34 matrix;
    matrix.Multiply(GetWorldMatrixNoOffset(), GetScaleRotationMatrix());
    return matrix;
}

void CPlaceObject::SerializeTransform(CArchive& archive, uint32_t version)
{
    m_pRect->Serialize(archive, version);
}

void CPlaceObject::SerializeMask(CArchive& archive)
{
    if (archive.IsStoring())
    {
        // Both chunks are always written; for spline objects the inner one stays empty because
        // their spline follows the body.
        archive.BeginChunk(0, MASK_WRAPPER_CHUNK_VERSION);
        archive.BeginChunk(MASK_CHUNK_ID, MASK_CHUNK_VERSION);
        if (m_nKind != KIND_SPLINE)
        {
            archive.WriteBoolByte(m_pMask != nullptr);
            if (m_pMask)
                m_pMask->Serialize(archive);
        }
        archive.EndChunk();
        archive.EndChunk();
        return;
    }

    CArchive::CChunkHeader wrapper;
    archive.ReadChunkHeader(wrapper);
    // A wrapper older than MASK_WRAPPER_CHUNK_VERSION is skipped whole, leaving any mask the
    // object already has.
    if (wrapper.m_nVersion < MASK_WRAPPER_CHUNK_VERSION)
    {
        SkipChunkPayload(archive, wrapper);
        return;
    }
    CArchive::CChunkHeader header;
    archive.ReadChunkHeader(header);
    if (header.m_nID != MASK_CHUNK_ID)
        throw CPlaceException(Engine::CString("Can't find SplineMaskChunk"));
    // Spline objects skip the inner chunk; their spline is read after the body.
    if (m_nKind == KIND_SPLINE)
    {
        SkipChunkPayload(archive, header);
        return;
    }
    // A false flag means no mask is stored; an existing mask is kept as it is.
    if (!archive.ReadBoolByte())
        return;
    CPlaceSpline* mask = CreateMask();
    mask->Serialize(archive);
    // Inner chunks of version 0x100 or older hold the mask in document coordinates, which are
    // converted here against the transform record just read.
    if (header.m_nVersion <= MASK_VERSION_DOCUMENT_COORDINATES)
        mask->ConvertFromDocumentCoordinates(*m_pRect);
}

void CPlaceObject::Serialize(CArchive& archive, uint32_t version)
{
    if (archive.IsStoring())
    {
        // Writing always uses the current chunk version, so every optional field is written.
        archive.BeginChunk(OBJECT_CHUNK_ID, OBJECT_CHUNK_VERSION);
        archive.WriteString(m_Name);
        archive.WriteDWord(m_nID);
        SerializeTransform(archive, version);
        archive.WriteDWord(GetFlagsWord());
        archive.WriteDWord(GetPackedColor());
        archive.WriteDWord(m_pTransformParent ? m_pTransformParent->GetID() : 0);
        SerializeMask(archive);
        m_Values.Serialize(archive);
        archive.EndChunk();
        return;
    }

    const CArchive::CChunkHeader header = ReadChunk(archive, OBJECT_CHUNK_ID);
    archive.ReadString(m_Name);
    m_nID = archive.ReadDWord();
    // The read ID replaces the one allocated at construction and is handed to the document so that
    // references by ID can find this object.
    m_pDocument->NoteID(m_nID);
    m_pDocument->MapObjectID(m_nID, this);
    SerializeTransform(archive, version);
    SetFlagsWord(archive.ReadDWord());
    if (header.m_nVersion >= OBJECT_VERSION_COLOR)
        SetPackedColor(archive.ReadDWord());
    // Example: chunk version 0x102 reads a colour but still resets it to white for any kind except
    // KIND_SPRITE; 0x101 reads no colour and sets white for every kind.
    if (header.m_nVersion < OBJECT_VERSION_COLOR || (header.m_nVersion < OBJECT_VERSION_COLOR_ALL_KINDS && m_nKind != KIND_SPRITE))
        m_Color = Engine::CColor(1.0f, 1.0f, 1.0f, 1.0f);
    if (header.m_nVersion >= OBJECT_VERSION_PARENT)
    {
        // 0 means no parent; a nonzero ID is left with the document to resolve, since the parent
        // may not have been read yet.
        const uint32_t parentID = archive.ReadDWord();
        if (parentID != 0)
            m_pDocument->AddPendingParent(this, parentID);
    }
    SerializeMask(archive);
    m_Values.Serialize(archive);
}

// -------------------------------------------------------------------------------------------------
// Points and spline objects

CPlacePointObject::CPlacePointObject(CPlaceDoc* document) : CPlaceObject(document)
{
    SetKind(KIND_POINT);
}

CPlaceSplineObject::CPlaceSplineObject(CPlaceDoc* document) : CPlaceObject(document)
{
    SetKind(KIND_SPLINE);
    // The spline is made with the object and kept as its mask, so GetSpline can dereference it.
    CreateMask();
}

void CPlaceSplineObject::Serialize(CArchive& archive, uint32_t version)
{
    CPlaceObject::Serialize(archive, version);
    // The spline chunk follows the body in both directions.
    GetSpline().Serialize(archive);
    // Only documents read at or below DOCUMENT_VERSION_FLOAT_RECT are converted, against the
    // object's transform record.
    if (!archive.IsStoring() && version <= DOCUMENT_VERSION_FLOAT_RECT)
        GetSpline().ConvertFromDocumentCoordinates(GetRect());
}

} // namespace PlaceSDK
