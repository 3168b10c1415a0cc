#pragma once
// The device the particle library draws through. The library knows nothing of the engine's
// graphics: the engine supplies an IDevice (and its textures and vertex buffers). Results of
// device calls are 0 or more on success and negative on failure.

#include <cstdint>

namespace ZeltParticles
{
namespace ZeltGraphics
{

// Vertex format flags of CreateVertexBuffer.
enum EVertexFormat : uint32_t
{
    VF_POSITION = 0x1,
    VF_TRANSFORMED = 0x4, // a reciprocal w follows x, y, z
    VF_COLOR = 0x8,       // one packed 32-bit colour
    VF_TEX1 = 0x10000,
    VF_TEX2 = 0x20000,
    VF_TEX3 = 0x40000,
    VF_TEX4 = 0x80000,
    // Particle quads: position, reciprocal w, colour, one pair (28 bytes).
    VF_PARTICLE = VF_POSITION | VF_TRANSFORMED | VF_COLOR | VF_TEX1,
    // Mesh geometry: position, colour, one pair (24 bytes).
    VF_MESH = VF_POSITION | VF_COLOR | VF_TEX1,
};

// Blend factors of SetBlendFunc.
enum EBlendFactor : int
{
    BLEND_ZERO = 0,
    BLEND_ONE = 1,
    BLEND_SRC_COLOR = 2,
    BLEND_INV_SRC_COLOR = 3,
    BLEND_SRC_ALPHA = 4,
    BLEND_INV_SRC_ALPHA = 5,
    BLEND_DEST_ALPHA = 6,
    BLEND_INV_DEST_ALPHA = 7,
    BLEND_DEST_COLOR = 8,
};

// An image handed to the device: decoded 32-bit pixels (width x height) or, with flag bit 0, the
// bytes of an encoded image file (width is then the byte count, height 0).
class CBitmap
{
public:
    enum { FLAG_ENCODED = 1 };
    virtual ~CBitmap() {}

    void* m_pData = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
    uint32_t m_nFlags = 0;
};

class IDeviceObject
{
public:
    virtual int Restore() = 0;
    virtual int Invalidate() = 0;

protected:
    ~IDeviceObject() {}
};

class ITexture : public IDeviceObject
{
public:
    virtual ~ITexture() {}
};

class IVertexBuffer2 : public IDeviceObject
{
public:
    // Copies `count` bytes to `offset`; with `discard` the previous contents may be thrown away.
    virtual int Write(const void* data, int offset, int count, bool discard) = 0;
    virtual ~IVertexBuffer2() {}
};

class IDevice
{
public:
    virtual int SetBlend(bool off, bool alpha) = 0;
    virtual int SetBlendFunc(int sourceFactor, int destinationFactor) = 0;
    // First-generation buffers: the library never uses them; the base answers -1.
    virtual int CreateVertexBuffer1(void** buffer, int vertexCount, int stride, uint32_t flags, int pool);
    virtual int CreateVertexBuffer(IVertexBuffer2** buffer, int vertexCount, int stride, uint32_t flags, int pool) = 0;
    virtual int CreateIndexBuffer(void** buffer, int count);
    virtual int CreateTexture(ITexture** texture, CBitmap* bitmap, uint32_t flags) = 0;
    virtual int CreateBitmap(CBitmap** bitmap, void* data, int widthOrSize, int height, uint32_t flags) = 0;
    virtual int SetTransform(const float matrix[3][4]) = 0;
    virtual int SetTexture(int stage, ITexture* texture) = 0;
    virtual int Draw1(void* buffer, int firstQuad, int quadCount);
    // Draws `quadCount` quads (4 vertices each) starting at quad `firstQuad`.
    virtual int Draw(IVertexBuffer2* buffer, int firstQuad, int quadCount, int reserved) = 0;
    // True when packed vertex colours hold red in the low byte.
    virtual bool UsesSwappedRedBlue() = 0;
    virtual ~IDevice() {}
};

} // namespace ZeltGraphics
} // namespace ZeltParticles
