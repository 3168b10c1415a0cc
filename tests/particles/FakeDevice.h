/*
 * Tests inject this device into the particle library and read back what the library did to it.
 * Buffers and textures it makes raise a live counter owned by the device and lower it in their
 * destructors, so a test can see whether the library released them. Draw, SetTexture, SetBlendFunc
 * and SetTransform append to one ordered call log, each buffer keeps its own log of writes, and
 * SetBlend keeps only its latest state. Each m_n…Result field makes the matching call fail when
 * negative, and CMemoryStream feeds the loader bytes from a string.
 */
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
    // live must point at a counter that outlives the buffer; the constructor raises it and the
    // destructor lowers it, so the counter equals the buffers made but not yet deleted.
    CFakeVertexBuffer(int vertexCount, int stride, uint32_t flags, int writeResult, int* live)
        : m_nVertexCount(vertexCount), m_nStride(stride), m_nFlags(flags), m_nWriteResult(writeResult),
          m_pLive(live)
    {
        ++*m_pLive;
    }
    ~CFakeVertexBuffer() override { --*m_pLive; }
    int Restore() override { return 0; }
    int Invalidate() override { return 0; }
    // Every call is logged before the result check, so failed writes appear in m_Writes too. On
    // success m_Bytes grows to cover offset + count and the new gap is zero-filled. For example,
    // offset 48 and count 24 on an empty buffer give 72 bytes, with bytes 0 to 47 left at zero.
    int Write(const void* data, int offset, int count, bool discard) override
    {
        m_Writes.push_back({offset, count, discard});
        if (m_nWriteResult < 0)
            return m_nWriteResult;
        // Returning here leaves m_Bytes unresized and skips the copy entirely.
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
    // Copied from the device when the buffer is made, so changing the device's value later does
    // not affect buffers that already exist.
    int m_nWriteResult;
    int* m_pLive;
    std::vector<uint8_t> m_Bytes;
    struct CWrite
    {
        int m_nOffset, m_nCount;
        bool m_bDiscard;
    };
    std::vector<CWrite> m_Writes;
};

class CFakeTexture : public ZeltParticles::ZeltGraphics::ITexture
{
public:
    explicit CFakeTexture(int* live) : m_pLive(live) { ++*m_pLive; }
    ~CFakeTexture() override { --*m_pLive; }
    int Restore() override { return 0; }
    // Counts calls so tests can check how often the library invalidated a texture.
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

    // One call of Write on a vertex buffer, Draw, SetTexture, SetBlendFunc or SetTransform, in order.
    struct CCall
    {
        enum EKind { WRITE, DRAW, TEXTURE, BLEND_FUNC, TRANSFORM } m_eKind;
        int m_nA = 0; // Write: byte offset; Draw: first quad; SetTexture: texture index (-1 none); SetBlendFunc: source
        int m_nB = 0; // Write: byte count; Draw: quad count; SetBlendFunc: destination
        bool m_bDiscard = false;
        // Filled only for TRANSFORM calls; left zeroed for the other kinds.
        float m_Matrix[3][4] = {};
    };

    // Not logged; a later call overwrites the earlier state.
    int SetBlend(bool off, bool alpha) override
    {
        m_bBlendOff = off;
        m_bBlendAlpha = alpha;
        return 0;
    }
    int SetBlendFunc(int source, int destination) override
    {
        CCall call{CCall::BLEND_FUNC};
        call.m_nA = source;
        call.m_nB = destination;
        m_Calls.push_back(call);
        return 0;
    }
    // On a negative m_nCreateResult the call returns before anything is made and *buffer is left
    // untouched. A new buffer takes the device's current write result. The device only keeps a raw
    // pointer and never deletes it.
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
        // With flag bit 1 set, the data is encoded and its byte length arrives as the width;
        // otherwise it is 32-bit pixels. For example, a 16 by 8 bitmap copies 16 × 8 × 4 = 512
        // bytes.
        size_t bytes = bitmap->m_nFlags & 1 ? size_t(bitmap->m_nWidth) : size_t(bitmap->m_nWidth) * bitmap->m_nHeight * 4;
        // The bytes are copied, so the texture keeps them after the bitmap's data goes away.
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
        // The bitmap only points at the caller's data and copies nothing; the device never deletes
        // it, and only counts it in m_nBitmapsMade.
        auto* made = new ZeltParticles::ZeltGraphics::CBitmap;
        made->m_pData = data;
        made->m_nWidth = widthOrSize;
        made->m_nHeight = height;
        made->m_nFlags = flags;
        ++m_nBitmapsMade;
        *bitmap = made;
        return 0;
    }
    int SetTransform(const float matrix[3][4]) override
    {
        CCall call{CCall::TRANSFORM};
        std::memcpy(call.m_Matrix, matrix, sizeof call.m_Matrix);
        m_Calls.push_back(call);
        return 0;
    }
    int SetTexture(int, ZeltParticles::ZeltGraphics::ITexture* texture) override
    {
        CCall call{CCall::TEXTURE};
        auto found = std::find(m_Textures.begin(), m_Textures.end(), texture);
        // This is the texture's position in m_Textures, or -1 for null or for a texture this
        // device did not make.
        call.m_nA = texture && found != m_Textures.end() ? int(found - m_Textures.begin()) : -1;
        m_Calls.push_back(call);
        return 0;
    }
    int Draw(IVertexBuffer2* buffer, int firstQuad, int quadCount, int) override
    {
        CCall call{CCall::DRAW};
        call.m_nA = firstQuad;
        call.m_nB = quadCount;
        m_Calls.push_back(call);
        // The quads drawn, as the buffer holds them now.
        auto* fake = static_cast<CFakeVertexBuffer*>(buffer);
        // A quad is four vertices of m_nStride bytes each. For example, firstQuad 2, quadCount 3
        // and stride 24 copy bytes 192 up to 480. The range must lie within m_Bytes, and the copy
        // reflects the buffer at draw time, so later writes leave m_Drawn unchanged.
        size_t begin = size_t(firstQuad) * 4 * size_t(fake->m_nStride);
        size_t end = begin + size_t(quadCount) * 4 * size_t(fake->m_nStride);
        m_Drawn.insert(m_Drawn.end(), fake->m_Bytes.begin() + long(begin), fake->m_Bytes.begin() + long(end));
        return 0;
    }
    bool UsesSwappedRedBlue() override { return m_bSwappedRedBlue; }

    // The calls of the given kind.
    std::vector<CCall> CallsOf(CCall::EKind kind) const
    {
        std::vector<CCall> found;
        for (const CCall& call : m_Calls)
            if (call.m_eKind == kind)
                found.push_back(call);
        return found;
    }

    // Each is checked at every call: 0 lets the call succeed, and a negative value is returned as
    // that call's failure.
    int m_nCreateResult = 0;
    int m_nWriteResult = 0;
    int m_nTextureResult = 0;
    int m_nBitmapResult = 0;
    // Raised and lowered by the fakes themselves through the pointers they were given.
    int m_nLiveBuffers = 0;
    int m_nLiveTextures = 0;
    int m_nBitmapsMade = 0;
    bool m_bSwappedRedBlue = false;
    bool m_bBlendOff = true;
    bool m_bBlendAlpha = false;
    std::vector<CCall> m_Calls;
    // The bytes of every quad drawn, in drawing order.
    std::vector<uint8_t> m_Drawn;
    // Kept in creation order; SetTexture logs positions in this list. The device does not own
    // these.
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
        // The count is clamped to the bytes left and never goes below 0. For example, with 10
        // bytes at position 8, Read(buf, 5) returns 2, and a further read returns 0.
        int count = std::max(0, std::min(size, int(m_Bytes.size()) - m_nPosition));
        std::memcpy(buffer, m_Bytes.data() + m_nPosition, size_t(count));
        m_nPosition += count;
        return count;
    }
    // Discards the data and reports success.
    int Write(const void*, int) override { return 0; }
    // Origin 0 counts from the start, 1 from the current position, and anything else from the end.
    // The result is clamped to [0, size] and the call always returns 0. For example, with 10
    // bytes, Seek(-3, 2) gives 7, and Seek(5, 1) from 8 gives 10.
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
