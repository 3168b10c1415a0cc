/*
 * Size checks, pixel allocation and buffered reading shared by the codecs. The two size checks
 * validate dimensions before AllocateImagePixels or a reader allocates anything. CStreamReader
 * takes the stream in 64 KiB chunks and never asks for more than the bytes remaining when it was
 * built. On destruction it seeks back over any unread buffered bytes, so the stream resumes just
 * after the last byte taken.
 */
#include "engine/images/CodecSupport.h"

#include "engine/core/Exception.h"
#include "engine/images/PixelConverter.h"

#include <climits>
#include <cstring>

namespace CBitmapIO
{
namespace Detail
{

bool CheckedImageBytes(int64_t width, int64_t height, int bytesPerPixel, uint64_t& bytes)
{
    // Bytes stays 0 on every failure path.
    bytes = 0;
    if (bytesPerPixel < 1 || bytesPerPixel > 4)
        return false;
    return CheckedVolumeBytes(width, height, 1, bytesPerPixel, bytes);
}

bool CheckedVolumeBytes(int64_t width, int64_t height, int64_t depth, int elementBytes, uint64_t& bytes)
{
    bytes = 0;
    // The bounds are checked before the sizes are narrowed to int for the converter's multiply.
    if (width < 0 || height < 0 || width > INT_MAX || height > INT_MAX || depth < 1 || depth > INT_MAX ||
        elementBytes < 1 || elementBytes > 16)
        return false;
    try
    {
        // The result is bytes of 32-bit pixels, so dividing by 4 gives the pixel count. For
        // example, 100 x 50 gives 20000 / 4 = 5000 pixels, and with depth 3 and 8-byte elements
        // that becomes 15000 pixels and 120000 bytes. Any CException thrown here becomes false
        // below.
        const uint64_t pixels = Engine::Graphics::CheckedPixelBlockBytes(static_cast<int>(width), static_cast<int>(height),
                                                                         "CBitmapIO") / 4;
        // pixels <= 2^28 and depth < 2^31: the product cannot overflow.
        const uint64_t total = pixels * static_cast<uint64_t>(depth);
        // The cap applies to all slices together, not only to one slice.
        if (total > static_cast<uint64_t>(Engine::Graphics::MAX_PIXEL_COUNT))
            return false;
        bytes = total * static_cast<uint64_t>(elementBytes);
        return true;
    }
    catch (const Engine::CException&)
    {
        return false;
    }
}

uint8_t* AllocateImagePixels(int64_t width, int64_t height, int bytesPerPixel, size_t& bytes)
{
    bytes = 0;
    uint64_t size = 0;
    if (!CheckedImageBytes(width, height, bytesPerPixel, size))
        return nullptr;
    // malloc(0) may give null; an empty image still gets a block so that "has pixels" holds.
    uint8_t* block = static_cast<uint8_t*>(malloc(size == 0 ? 1 : static_cast<size_t>(size)));
    // The size is reported only on success. An empty image gets a 1-byte block but a size of 0.
    if (block)
        bytes = static_cast<size_t>(size);
    return block;
}

int64_t RemainingBytes(CFile& stream)
{
    // Size and position are widened before subtracting; a position past the end gives 0.
    const int64_t remaining = int64_t(stream.GetSize()) - int64_t(stream.Tell());
    return remaining < 0 ? 0 : remaining;
}

// The remaining count is taken once here. After that only Fill and Skip reduce it.
CStreamReader::CStreamReader(CFile& stream)
    : m_Stream(stream), m_pBuffer(nullptr), m_nNext(0), m_nEnd(0), m_nStreamRemaining(RemainingBytes(stream))
{
}

CStreamReader::~CStreamReader()
{
    // Read-ahead bytes are returned to the stream by seeking back over them.
    if (m_nEnd > m_nNext)
        m_Stream.Seek(-static_cast<int>(m_nEnd - m_nNext), CFile::SEEK_FROM_CURRENT);
    free(m_pBuffer);
}

bool CStreamReader::Fill()
{
    if (!m_pBuffer)
    {
        // The buffer is allocated lazily, on the first fill.
        m_pBuffer = static_cast<uint8_t*>(malloc(BUFFER_SIZE));
        if (!m_pBuffer)
            return false;
    }
    // The buffer is emptied before the checks, so a failed fill leaves nothing to read and Read
    // stops.
    m_nNext = 0;
    m_nEnd = 0;
    if (m_nStreamRemaining <= 0)
        return false;
    const int want = m_nStreamRemaining < int64_t(BUFFER_SIZE) ? static_cast<int>(m_nStreamRemaining) : int(BUFFER_SIZE);
    const int got = m_Stream.Read(m_pBuffer, want);
    if (got <= 0)
    {
        // A short or failed read ends the stream for this reader.
        m_nStreamRemaining = 0;
        return false;
    }
    m_nEnd = static_cast<size_t>(got);
    m_nStreamRemaining -= got;
    return true;
}

bool CStreamReader::Read(void* target, size_t count)
{
    uint8_t* out = static_cast<uint8_t*>(target);
    while (count > 0)
    {
        if (m_nNext == m_nEnd && !Fill())
            return false;
        size_t n = m_nEnd - m_nNext;
        if (n > count)
            n = count;
        memcpy(out, m_pBuffer + m_nNext, n);
        m_nNext += n;
        out += n;
        count -= n;
    }
    return true;
}

bool CStreamReader::ReadU16BE(uint16_t& value)
{
    uint8_t b[2];
    if (!Read(b, 2))
        return false;
    value = static_cast<uint16_t>((b[0] << 8) | b[1]);
    return true;
}

bool CStreamReader::ReadU32BE(uint32_t& value)
{
    uint8_t b[4];
    if (!Read(b, 4))
        return false;
    value = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
    return true;
}

bool CStreamReader::Skip(uint64_t count)
{
    // Remaining counts buffered and unread stream bytes together, so a count larger than both is
    // refused before any position changes.
    if (count > static_cast<uint64_t>(Remaining()))
        return false;
    const uint64_t buffered = m_nEnd - m_nNext;
    if (count <= buffered)
    {
        m_nNext += static_cast<size_t>(count);
        return true;
    }
    count -= buffered;
    // The buffered bytes are discarded and the rest is sought past. For example, with 10 bytes
    // buffered, skipping 25 seeks 15 bytes from the current position.
    m_nNext = m_nEnd = 0;
    m_Stream.Seek(static_cast<int>(count), CFile::SEEK_FROM_CURRENT);
    m_nStreamRemaining -= static_cast<int64_t>(count);
    return true;
}

} // namespace Detail
} // namespace CBitmapIO
