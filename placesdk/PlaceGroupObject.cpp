/*
 * Reads and writes group objects: first the common object body through the base class, then the
 * group chunk, with each child written and read as a full object by the document. Children that
 * are read are appended through the factory's InsertIntoGroup, which also sets their owning group,
 * so the file's order becomes the list order.
 */
#include "placesdk/PlaceGroupObject.h"

#include "engine/core/Archive.h"
#include "placesdk/PlaceDoc.h"
#include "placesdk/PlaceFileFactory.h"

namespace PlaceSDK
{

using Engine::CArchive;

namespace
{
// The smallest object: a kind code, an object body header and its fixed fields.
constexpr uint64_t MIN_OBJECT_BYTES = 16;
} // namespace

CPlaceGroupObject::CPlaceGroupObject(CPlaceDoc* document) : CPlaceObject(document)
{
    SetKind(KIND_GROUP);
}

void CPlaceGroupObject::EnumPropertyContainers(IPlaceCustomPropertyVisitor& visitor)
{
    CPlaceObject::EnumPropertyContainers(visitor);
    for (CPlaceObject* child : m_Children)
        child->EnumPropertyContainers(visitor);
}

void CPlaceGroupObject::EnumSprites(SprSDK::CSprSpriteVisitor& visitor)
{
    for (CPlaceObject* child : m_Children)
        child->EnumSprites(visitor);
}

void CPlaceGroupObject::Serialize(CArchive& archive, uint32_t version)
{
    CPlaceObject::Serialize(archive, version);
    if (archive.IsStoring())
    {
        archive.BeginChunk(GROUP_CHUNK_ID, GROUP_CHUNK_VERSION);
        archive.WriteDWord(static_cast<uint32_t>(m_Children.size()));
        archive.BeginChunk(GROUP_RESERVED_CHUNK_ID, 1);
        archive.EndChunk();
        for (CPlaceObject* child : m_Children)
            CPlaceDoc::WriteObject(archive, *child);
        archive.EndChunk();
        return;
    }

    ReadChunk(archive, GROUP_CHUNK_ID);
    const uint32_t count = archive.ReadDWord();
    CArchive::CChunkHeader reserved;
    // The reserved header's id is not checked, and its payload is skipped by its size.
    archive.ReadChunkHeader(reserved);
    SkipChunkPayload(archive, reserved);
    // Checked after the reserved chunk is skipped, against the bytes that remain for the children,
    // at 16 bytes per child at least.
    CheckCount(archive, count, MIN_OBJECT_BYTES, "group children");
    m_Children.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        CPlaceObject* child = GetDocument()->ReadObject(archive, version);
        GetDocument()->GetFactory()->InsertIntoGroup(child, this, -1);
    }
}

} // namespace PlaceSDK
