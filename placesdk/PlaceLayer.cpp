/*
 * Reads and writes a layer chunk: the ID, the name, flags packed into two words, a reserved chunk,
 * the custom values and the top-level objects. Each object is read as a full object by the
 * document and appended with the factory's InsertIntoLayer. A layer gets a fresh ID from the
 * document when it is built; reading a chunk of version 0x102 or later replaces that ID with the
 * stored one and registers it with the document.
 */
#include "placesdk/PlaceLayer.h"

#include "engine/core/Archive.h"
#include "placesdk/PlaceDoc.h"
#include "placesdk/PlaceException.h"
#include "placesdk/PlaceFileFactory.h"
#include "placesdk/PlaceFormat.h"
#include "placesdk/PlaceObject.h"

#include <strings.h>

namespace PlaceSDK
{

using Engine::CArchive;

namespace
{
// Layer chunks from this version on store the layer's ID.
constexpr uint32_t LAYER_VERSION_ID = 0x102;
// The smallest object: a kind code, an object body header and its fixed fields.
constexpr uint64_t MIN_OBJECT_BYTES = 16;
} // namespace

CPlaceLayer::CPlaceLayer(CPlaceDoc* document)
    : m_Values(&document->GetDeclarations()), m_pDocument(document), m_nID(document->AllocateID())
{
}

CPlaceLayer::~CPlaceLayer() = default;

void CPlaceLayer::EnumPropertyContainers(IPlaceCustomPropertyVisitor& visitor)
{
    visitor.Visit(m_Values);
}

CPlaceObject* CPlaceLayer::FindObject(const char* name) const
{
    for (CPlaceObject* object : m_Objects)
    {
        // The match ignores case, and a null name matches an object with an empty name. Only the
        // layer's own list is searched, not group children.
        if (strcasecmp(object->m_Name.GetString(), name ? name : "") == 0)
            return object;
    }
    return nullptr;
}

void CPlaceLayer::Serialize(CArchive& archive, uint32_t version)
{
    if (archive.IsStoring())
    {
        archive.BeginChunk(LAYER_CHUNK_ID, LAYER_CHUNK_VERSION);
        archive.WriteDWord(m_nID);
        archive.WriteString(m_Name);
        archive.WriteBool(true);
        archive.WriteBool(m_bFlagA);
        archive.WriteDWord((m_bFlagB ? 2u : 0u) | (m_bSort ? 4u : 0u));
        // Bit 1 of the second word is set when m_bFlagE is off, and reading inverts it back.
        archive.WriteDWord((m_bFlagD ? 1u : 0u) | (m_bFlagE ? 0u : 2u));
        archive.BeginChunk(0, 1);
        archive.WriteDWord(0);
        archive.EndChunk();
        m_Values.Serialize(archive);
        archive.WriteDWord(static_cast<uint32_t>(m_Objects.size()));
        for (CPlaceObject* object : m_Objects)
            CPlaceDoc::WriteObject(archive, *object);
        archive.EndChunk();
        return;
    }

    CArchive::CChunkHeader header;
    archive.ReadChunkHeader(header);
    if (header.m_nID != LAYER_CHUNK_ID)
        throw CPlaceException(Engine::CString(" Layer Serialize:Error Chunk ! "));
    if (header.m_nVersion >= LAYER_VERSION_ID)
    {
        m_nID = archive.ReadDWord();
        // Older chunks keep the ID the constructor allocated.
        m_pDocument->NoteID(m_nID);
        m_pDocument->MapLayerID(m_nID, this);
    }
    archive.ReadString(m_Name);
    archive.ReadBool();
    m_bFlagA = archive.ReadBool();
    const uint32_t flags = archive.ReadDWord();
    m_bFlagB = (flags & 2) != 0;
    m_bSort = (flags & 4) != 0;
    const uint32_t flags2 = archive.ReadDWord();
    m_bFlagD = (flags2 & 1) != 0;
    m_bFlagE = (flags2 & 2) == 0;
    CArchive::CChunkHeader reserved;
    archive.ReadChunkHeader(reserved);
    // The reserved chunk is read as its header plus the one word the writer puts in it, not
    // skipped by its size.
    archive.ReadDWord();
    m_Values.Serialize(archive);
    const uint32_t count = archive.ReadDWord();
    CheckCount(archive, count, MIN_OBJECT_BYTES, "layer objects");
    m_Objects.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        CPlaceObject* object = m_pDocument->ReadObject(archive, version);
        m_pDocument->GetFactory()->InsertIntoLayer(object, this, -1);
    }
}

} // namespace PlaceSDK
