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
    int CreateTexture(ZeltParticles::ZeltGraphics::ITexture**, ZeltParticles::ZeltGraphics::CBitmap*, uint32_t) override
    {
        return -1;
    }
    int CreateBitmap(ZeltParticles::ZeltGraphics::CBitmap**, void*, int, int, uint32_t) override { return -1; }
    int SetTransform(const float[3][4]) override { return 0; }
    int SetTexture(int, ZeltParticles::ZeltGraphics::ITexture*) override { return 0; }
    int Draw(IVertexBuffer2*, int, int, int) override { return 0; }
    bool UsesSwappedRedBlue() override { return false; }

    int m_nCreateResult = 0;
    int m_nWriteResult = 0;
    int m_nLiveBuffers = 0;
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
