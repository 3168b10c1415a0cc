/*
 * Byte-wise little-endian packing and unpacking. It works the same on any host byte order and
 * needs no alignment, so a buffer can be read or written at any offset.
 */
#pragma once
// Little-endian values inside byte buffers, as every file format of the engine stores them.

#include <cstdint>

namespace Engine
{

inline uint16_t ReadLE16(const uint8_t* bytes)
{
    // The bytes are promoted to int before the shift, so the result is narrowed back to 16 bits.
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

inline uint32_t ReadLE32(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) | (static_cast<uint32_t>(bytes[2]) << 16) |
           (static_cast<uint32_t>(bytes[3]) << 24);
}

inline uint64_t ReadLE64(const uint8_t* bytes)
{
    // The low word comes from the first four bytes. For example, the bytes 01 00 00 00 02 00 00 00
    // give 0x200000001.
    return static_cast<uint64_t>(ReadLE32(bytes)) | (static_cast<uint64_t>(ReadLE32(bytes + 4)) << 32);
}

inline void WriteLE16(uint8_t* bytes, uint16_t value)
{
    bytes[0] = static_cast<uint8_t>(value);
    bytes[1] = static_cast<uint8_t>(value >> 8);
}

inline void WriteLE32(uint8_t* bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

inline void WriteLE64(uint8_t* bytes, uint64_t value)
{
    WriteLE32(bytes, static_cast<uint32_t>(value));
    WriteLE32(bytes + 4, static_cast<uint32_t>(value >> 32));
}

} // namespace Engine
