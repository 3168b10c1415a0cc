#pragma once
// The byte streams the image codecs read and write: the abstract `CBitmapIO::CFile` and the
// growable memory stream `CBitmapIO::CMemoryFile` that the writers' memory forms fill. Engine files
// reach the codecs through `Engine::Graphics::CBitmap::CBitmapFile` (Bitmap.h).

#include <cstdint>

namespace CBitmapIO
{

class CFile
{
public:
    enum
    {
        SEEK_FROM_START = 0,
        SEEK_FROM_CURRENT = 1,
        SEEK_FROM_END = 2,
    };

    virtual ~CFile() {}
    // Bytes read; 0 at the end or for a count of 0 or below.
    virtual int Read(void* buffer, int count) = 0;
    // Bytes written.
    virtual int Write(const void* buffer, int count) = 0;
    virtual int GetSize() = 0;
    // Returns the new position.
    virtual int Seek(int offset, int origin) = 0;
    virtual int Tell() = 0;
};

// A stream over a memory block. Over a caller's block it neither owns nor frees it; a write that
// needs more room moves the data into a block of its own (blocks the stream owns come from malloc).
class CMemoryFile : public CFile
{
public:
    static constexpr int INITIAL_CAPACITY = 128;

    // An empty stream with no block.
    CMemoryFile();
    // A stream over `size` bytes at `buffer`; `owned` hands over a malloc block.
    CMemoryFile(const void* buffer, int size, bool owned = false);
    ~CMemoryFile() override;
    CMemoryFile(const CMemoryFile&) = delete;
    CMemoryFile& operator=(const CMemoryFile&) = delete;

    // Copies min(count, size - position) bytes. A position outside the block reads nothing.
    int Read(void* buffer, int count) override;
    // Writes at the position, the capacity growing from 0 to 128 and then doubling; a gap left
    // by a seek past the size reads as zeros. Returns count, or 0 when the position is negative
    // or the block cannot grow.
    int Write(const void* buffer, int count) override;
    int GetSize() override { return m_nSize; }
    // From the start, from the position, or to the size whatever the offset; not clamped.
    int Seek(int offset, int origin) override;
    int Tell() override { return m_nPosition; }

    const uint8_t* GetBuffer() const { return m_pBuffer; }
    int GetCapacity() const { return m_nCapacity; }
    bool OwnsBuffer() const { return m_bOwned; }
    // Hands the block, cut to the size, to the caller (who frees it with free()) and leaves the
    // stream empty. Null for an empty stream or when the block is not the stream's own.
    uint8_t* DetachBuffer(int& size);

private:
    bool Reserve(int64_t needed);

    int32_t m_nSize;
    int32_t m_nCapacity;
    int32_t m_nPosition;
    uint8_t* m_pBuffer;
    bool m_bOwned;
};

} // namespace CBitmapIO
