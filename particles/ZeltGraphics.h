#pragma once
// The device the particle library draws through. The library knows nothing of the engine's
// graphics: the engine supplies an IDevice (and its textures and vertex buffers). Results of
// device calls are 0 or more on success and negative on failure. A device that only knows
// first-generation buffers (CreateVertexBuffer1, Draw1) is served by the base CreateVertexBuffer
// and Draw, which hand the library those buffers wrapped in a CVertexBuffer2Adaptor.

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

// A first-generation vertex buffer: memory the caller locks, fills and unlocks; destroyed through
// its destructor.
class IVertexBuffer1
{
public:
    // Maps `count` bytes from byte `offset` for writing into `*data`; with `discard` the previous
    // contents may be thrown away.
    virtual int Lock(int offset, int count, void** data, bool discard) = 0;
    virtual int Unlock() = 0;
    virtual ~IVertexBuffer1() {}
};

// A first-generation buffer seen as an IVertexBuffer2: Write locks it, copies and unlocks it; the
// adaptor owns the buffer and destroys it with itself.
class CVertexBuffer2Adaptor : public IVertexBuffer2
{
public:
    explicit CVertexBuffer2Adaptor(IVertexBuffer1* inner) : m_pInner(inner) {}
    ~CVertexBuffer2Adaptor() override;
    CVertexBuffer2Adaptor(const CVertexBuffer2Adaptor&) = delete;
    CVertexBuffer2Adaptor& operator=(const CVertexBuffer2Adaptor&) = delete;

    // A first-generation buffer has nothing to restore or give up.
    int Restore() override { return 0; }
    int Invalidate() override { return 0; }
    int Write(const void* data, int offset, int count, bool discard) override;

    IVertexBuffer1* GetInner() const { return m_pInner; }

private:
    IVertexBuffer1* m_pInner;
};

class IDevice
{
public:
    virtual int SetBlend(bool off, bool alpha) = 0;
    virtual int SetBlendFunc(int sourceFactor, int destinationFactor) = 0;
    // First-generation buffers: the library reaches them only through the base CreateVertexBuffer
    // and Draw. The base answers -1.
    virtual int CreateVertexBuffer1(IVertexBuffer1** buffer, int vertexCount, int stride, uint32_t flags, int pool);
    // The base makes a first-generation buffer and wraps it in a CVertexBuffer2Adaptor.
    virtual int CreateVertexBuffer(IVertexBuffer2** buffer, int vertexCount, int stride, uint32_t flags, int pool);
    virtual int CreateIndexBuffer(void** buffer, int count);
    virtual int CreateTexture(ITexture** texture, CBitmap* bitmap, uint32_t flags) = 0;
    virtual int CreateBitmap(CBitmap** bitmap, void* data, int widthOrSize, int height, uint32_t flags) = 0;
    virtual int SetTransform(const float matrix[3][4]) = 0;
    virtual int SetTexture(int stage, ITexture* texture) = 0;
    virtual int Draw1(IVertexBuffer1* buffer, int firstQuad, int quadCount);
    // Draws `quadCount` quads (4 vertices each) starting at quad `firstQuad`. The base draws the
    // first-generation buffer of an adaptor through Draw1 and answers -1 for any other buffer.
    virtual int Draw(IVertexBuffer2* buffer, int firstQuad, int quadCount, int reserved);
    // True when packed vertex colours hold red in the low byte.
    virtual bool UsesSwappedRedBlue() = 0;
    virtual ~IDevice() {}
};

} // namespace ZeltGraphics
} // namespace ZeltParticles
