#pragma once
// Helpers shared by the codecs: the checked size of a pixel block, the bytes left in a stream,
// a buffered reader for the codecs that read a few bytes at a time, and the memory form of a writer.

#include "engine/core/ByteOrder.h"
#include "engine/images/Image.h"
#include "engine/images/ImageStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace CBitmapIO
{
namespace Detail
{

// Bytes of width x height pixels of `bytesPerPixel` (1 to 4) bytes. Goes through the pixel
// converter's one checked multiply, whose cap (MAX_PIXEL_COUNT, 2^28 pixels: 16384 x 16384, 1 GiB of
// 32-bit pixels) is far above any image our own builders write. False for a size below 0 or above it.
bool CheckedImageBytes(int64_t width, int64_t height, int bytesPerPixel, uint64_t& bytes);
// The same for `depth` slices of width x height elements of `elementBytes` (1 to 16) bytes: the
// slice's pixels go through the checked multiply, and all slices together stay under the same cap.
bool CheckedVolumeBytes(int64_t width, int64_t height, int64_t depth, int elementBytes, uint64_t& bytes);

// A malloc block of width x height pixels of `bytesPerPixel` bytes, contents undefined; null when
// the size fails CheckedImageBytes or the memory is not there. `bytes` gets the block's size.
uint8_t* AllocateImagePixels(int64_t width, int64_t height, int bytesPerPixel, size_t& bytes);

// Size minus position, never below 0.
int64_t RemainingBytes(CFile& stream);

// Reads a stream through a buffer of its own. Whatever it read ahead is given back on destruction
// (the stream is left just after the last byte taken).
class CStreamReader
{
public:
    explicit CStreamReader(CFile& stream);
    ~CStreamReader();
    CStreamReader(const CStreamReader&) = delete;
    CStreamReader& operator=(const CStreamReader&) = delete;

    // All `count` bytes or false.
    bool Read(void* target, size_t count);
    bool ReadByte(uint8_t& value)
    {
        if (m_nNext < m_nEnd)
        {
            value = m_pBuffer[m_nNext++];
            return true;
        }
        return Read(&value, 1);
    }
    bool ReadU16BE(uint16_t& value);
    bool ReadU32BE(uint32_t& value);
    // Skips `count` bytes; false (nothing skipped) when fewer remain.
    bool Skip(uint64_t count);
    // Bytes left in the buffer and the stream.
    int64_t Remaining() const { return m_nStreamRemaining + (m_nEnd - m_nNext); }

private:
    bool Fill();

    static constexpr size_t BUFFER_SIZE = 65536;
    CFile& m_Stream;
    uint8_t* m_pBuffer;
    size_t m_nNext;
    size_t m_nEnd;
    int64_t m_nStreamRemaining;
};

// The memory form of a writer: runs `write` on a fresh memory stream and hands its block (cut to
// size, from malloc) to the caller. On failure the block is freed and the caller gets null and 0.
template <class WRITE>
bool WriteToMemory(void*& block, int& size, WRITE write)
{
    block = nullptr;
    size = 0;
    CMemoryFile stream;
    if (!write(static_cast<CFile&>(stream)))
        return false;
    int bytes = 0;
    uint8_t* data = stream.DetachBuffer(bytes);
    if (!data)
        return false;
    block = data;
    size = bytes;
    return true;
}

// The little-endian helpers of the engine core.
using Engine::ReadLE16;
using Engine::ReadLE32;
using Engine::WriteLE16;
using Engine::WriteLE32;
} // namespace Detail
} // namespace CBitmapIO
