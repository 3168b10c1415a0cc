#pragma once
// A recording device for the particle tests: vertex buffers keep the bytes written to them, and a
// call can be set to fail with a given result.

#include "particles/ZeltParticles.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace ZeltTest
{

class CFakeVertexBuffer : public ZeltParticles::ZeltGraphics::IVertexBuffer2
{
public:
    CFakeVertexBuffer(int vertexCount, int stride, uint32_t flags, int writeResult, int* live)
        : m_nVertexCount(vertexCount), m_nStride(stride), m_nFlags(flags), m_nWriteResult(writeResult), m_pLive(live)
    {
        ++*m_pLive;
    }
    ~CFakeVertexBuffer() override { --*m_pLive; }
    int Restore() override { return 0; }
    int Invalidate() override { return 0; }
    int Write(const void* data, int offset, int count, bool) override
    {
        if (m_nWriteResult < 0)
            return m_nWriteResult;
        if (count == 0) // a mesh without faces writes nothing
            return 0;
        if (m_Bytes.size() < size_t(offset + count))
            m_Bytes.resize(size_t(offset + count));
        std::memcpy(m_Bytes.data() + offset, data, size_t(count));
        return 0;
    }

    int m_nVertexCount;
    int m_nStride;
    uint32_t m_nFlags;
    int m_nWriteResult;
    int* m_pLive;
    std::vector<uint8_t> m_Bytes;
};

class CFakeTexture : public ZeltParticles::ZeltGraphics::ITexture
{
public:
    explicit CFakeTexture(int* live) : m_pLive(live) { ++*m_pLive; }
    ~CFakeTexture() override { --*m_pLive; }
    int Restore() override { return 0; }
    int Invalidate() override
    {
        ++m_nInvalidated;
        return 0;
    }

    int* m_pLive;
    int m_nInvalidated = 0;
    // The bitmap it was made from, copied: encoded bytes or 32-bit pixels.
    uint32_t m_nBitmapFlags = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::string m_Data;
};

class CFakeDevice : public ZeltParticles::ZeltGraphics::IDevice
{
public:
    using IVertexBuffer2 = ZeltParticles::ZeltGraphics::IVertexBuffer2;

    int SetBlend(bool, bool) override { return 0; }
    int SetBlendFunc(int, int) override { return 0; }
    int CreateVertexBuffer(IVertexBuffer2** buffer, int vertexCount, int stride, uint32_t flags, int) override
    {
        if (m_nCreateResult < 0)
            return m_nCreateResult;
        auto* made = new CFakeVertexBuffer(vertexCount, stride, flags, m_nWriteResult, &m_nLiveBuffers);
        m_Buffers.push_back(made);
        *buffer = made;
        return 0;
    }
    int CreateTexture(ZeltParticles::ZeltGraphics::ITexture** texture, ZeltParticles::ZeltGraphics::CBitmap* bitmap,
                      uint32_t) override
    {
        if (m_nTextureResult < 0)
            return m_nTextureResult;
        auto* made = new CFakeTexture(&m_nLiveTextures);
        made->m_nBitmapFlags = bitmap->m_nFlags;
        made->m_nWidth = bitmap->m_nWidth;
        made->m_nHeight = bitmap->m_nHeight;
        size_t bytes = bitmap->m_nFlags & 1 ? size_t(bitmap->m_nWidth) : size_t(bitmap->m_nWidth) * bitmap->m_nHeight * 4;
        made->m_Data.assign(static_cast<const char*>(bitmap->m_pData), bytes);
        m_Textures.push_back(made);
        *texture = made;
        return 0;
    }
    int CreateBitmap(ZeltParticles::ZeltGraphics::CBitmap** bitmap, void* data, int widthOrSize, int height,
                     uint32_t flags) override
    {
        if (m_nBitmapResult < 0)
            return m_nBitmapResult;
        auto* made = new ZeltParticles::ZeltGraphics::CBitmap;
        made->m_pData = data;
        made->m_nWidth = widthOrSize;
        made->m_nHeight = height;
        made->m_nFlags = flags;
        ++m_nBitmapsMade;
        *bitmap = made;
        return 0;
    }
    int SetTransform(const float[3][4]) override { return 0; }
    int SetTexture(int, ZeltParticles::ZeltGraphics::ITexture*) override { return 0; }
    int Draw(IVertexBuffer2*, int, int, int) override { return 0; }
    bool UsesSwappedRedBlue() override { return false; }

    int m_nCreateResult = 0;
    int m_nWriteResult = 0;
    int m_nTextureResult = 0;
    int m_nBitmapResult = 0;
    int m_nLiveBuffers = 0;
    int m_nLiveTextures = 0;
    int m_nBitmapsMade = 0;
    std::vector<CFakeTexture*> m_Textures;
    // Every buffer made, in order (pointers only valid while the buffer lives).
    std::vector<CFakeVertexBuffer*> m_Buffers;
};

// The caller's stream over bytes in memory.
class CMemoryStream : public ZeltParticles::IZeltFileIO
{
public:
    explicit CMemoryStream(std::string bytes) : m_Bytes(std::move(bytes)) {}
    int Read(void* buffer, int size) override
    {
        int count = std::max(0, std::min(size, int(m_Bytes.size()) - m_nPosition));
        std::memcpy(buffer, m_Bytes.data() + m_nPosition, size_t(count));
        m_nPosition += count;
        return count;
    }
    int Write(const void*, int) override { return 0; }
    int Seek(int offset, int origin) override
    {
        int base = origin == 0 ? 0 : origin == 1 ? m_nPosition : int(m_Bytes.size());
        m_nPosition = std::clamp(base + offset, 0, int(m_Bytes.size()));
        return 0;
    }
    int Tell() override { return m_nPosition; }

private:
    std::string m_Bytes;
    int m_nPosition = 0;
};

} // namespace ZeltTest
