#pragma once
// The chunks of a PNG file, and damage to its compressed image data that keeps every chunk's own
// checksum right, as a fault before the file was framed would (header only: the sprite tests
// damage the packs of their libraries with it).

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Tests
{

struct CPNGChunk
{
    size_t m_nOffset = 0; // of its length field
    uint32_t m_nLength = 0;
    std::string m_Type;

    size_t DataOffset() const { return m_nOffset + 8; }
    size_t CRCOffset() const { return DataOffset() + m_nLength; }
};

inline uint32_t ReadBigEndian32(const uint8_t* bytes)
{
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
}

// The chunks after the signature, up to the first that runs past the end.
inline std::vector<CPNGChunk> PNGChunks(const uint8_t* png, size_t size)
{
    std::vector<CPNGChunk> chunks;
    for (size_t offset = 8; offset + 12 <= size;)
    {
        CPNGChunk chunk;
        chunk.m_nOffset = offset;
        chunk.m_nLength = ReadBigEndian32(png + offset);
        chunk.m_Type.assign(png + offset + 4, png + offset + 8);
        if (chunk.m_nLength > size - offset - 12)
            break;
        chunks.push_back(chunk);
        offset = chunk.CRCOffset() + 4;
    }
    return chunks;
}

// The CRC over a chunk's type and data.
inline uint32_t PNGChunkCRC(const uint8_t* typeAndData, size_t length)
{
    return uint32_t(crc32(0, typeAndData, uInt(length)));
}

// Writes the CRC that the chunk's type and data call for.
inline void MendPNGChunkCRC(uint8_t* png, const CPNGChunk& chunk)
{
    const uint32_t crc = PNGChunkCRC(png + chunk.m_nOffset + 4, size_t(chunk.m_nLength) + 4);
    for (size_t k = 0; k < 4; ++k)
        png[chunk.CRCOffset() + k] = uint8_t(crc >> (24 - 8 * k));
}

// Moves the data check (the adler32 that ends the compressed image data) into the last IDAT chunk
// alone, the rest of that chunk's bytes into the IDAT chunk before it, flips a bit of the check and
// mends both chunks' CRCs; the file keeps its length. The rows decode to the picture's pixels and
// end before the check's chunk, which fails only after the last row. False unless the file ends
// its image data with two IDAT chunks (our writer starts one every 8192 bytes).
inline bool FailPNGDataCheckApart(uint8_t* png, size_t size)
{
    const std::vector<CPNGChunk> chunks = PNGChunks(png, size);
    size_t last = chunks.size();
    for (size_t i = 0; i < chunks.size(); ++i)
        if (chunks[i].m_Type == "IDAT")
            last = i;
    if (last == chunks.size() || last == 0 || chunks[last - 1].m_Type != "IDAT")
        return false;
    const CPNGChunk& before = chunks[last - 1];
    const CPNGChunk& after = chunks[last];
    std::vector<uint8_t> stream(png + before.DataOffset(), png + before.CRCOffset());
    stream.insert(stream.end(), png + after.DataOffset(), png + after.CRCOffset());
    if (stream.size() < 4)
        return false;
    stream.back() ^= 0x01;
    CPNGChunk rows = before;
    rows.m_nLength = uint32_t(stream.size() - 4);
    CPNGChunk check = rows;
    check.m_nOffset = rows.CRCOffset() + 4;
    check.m_nLength = 4;
    for (const CPNGChunk* chunk : {&rows, &check})
    {
        for (size_t k = 0; k < 4; ++k)
            png[chunk->m_nOffset + k] = uint8_t(chunk->m_nLength >> (24 - 8 * k));
        std::copy(chunk->m_Type.begin(), chunk->m_Type.end(), png + chunk->m_nOffset + 4);
    }
    std::copy(stream.begin(), stream.end() - 4, png + rows.DataOffset());
    std::copy(stream.end() - 4, stream.end(), png + check.DataOffset());
    MendPNGChunkCRC(png, rows);
    MendPNGChunkCRC(png, check);
    return true;
}

} // namespace Tests
