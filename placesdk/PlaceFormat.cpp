/*
 * Implements the reading checks every block shares. A wrong chunk id raises a refusal naming where
 * it was found, and an oversized skip or count throws before the stream is moved or anything is
 * reserved.
 */
#include "placesdk/PlaceFormat.h"

#include "engine/core/AbstractFile.h"
#include "engine/core/Exception.h"
#include "placesdk/PlaceException.h"

#include <algorithm>

namespace PlaceSDK
{

namespace
{
// Id, version and size.
constexpr int CHUNK_HEADER_BYTES = 12;
} // namespace

Engine::CArchive::CChunkHeader ReadChunk(Engine::CArchive& archive, uint32_t id)
{
    Engine::CArchive::CChunkHeader header;
    archive.ReadChunkHeader(header);
    if (header.m_nID != id)
        ThrowUnexpectedChunk(archive, header.m_nID, id);
    return header;
}

void ThrowUnexpectedChunk(Engine::CArchive& archive, uint32_t found, uint32_t expected)
{
    // The header has just been read, so its start is 12 bytes back: a header ending at offset 112
    // is reported at 100.
    ThrowRefusal(Engine::CString::Format("unknown chunk id 0x%08X at offset %d (0x%08X expected)", found,
                                         archive.GetFile().Tell() - CHUNK_HEADER_BYTES, expected));
}

void SkipChunkPayload(Engine::CArchive& archive, const Engine::CArchive::CChunkHeader& header)
{
    const int64_t left = archive.GetFile().GetBytesLeft();
    // Compared as 64-bit so that a size above INT32_MAX is not taken as negative; the message
    // clamps the size to fit %d.
    if (int64_t(header.m_nSize) > left)
        throw Engine::CException("Archive serialization error: Cannot read %d bytes, %d readed",
                                 static_cast<int>(std::min<uint32_t>(header.m_nSize, INT32_MAX)), static_cast<int>(left));
    archive.GetFile().Skip(static_cast<int>(header.m_nSize));
}

void CheckCount(Engine::CArchive& archive, uint64_t count, uint64_t recordBytes, const char* what)
{
    const int64_t left = archive.GetFile().GetBytesLeft();
    // Dividing the bytes left, instead of multiplying the count, cannot overflow; a recordBytes of
    // 0 turns the check off.
    if (recordBytes > 0 && count > uint64_t(left) / recordBytes)
        throw Engine::CException("PlaceSDK::CPlaceDoc::Serialize() : FAILED : %llu %s need more than the %lld bytes left",
                                 static_cast<unsigned long long>(count), what, static_cast<long long>(left));
}

} // namespace PlaceSDK
