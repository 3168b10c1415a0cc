#pragma once
// Vertex and index buffers: device objects holding the vertices and indices handed to
// DrawPrimitive. Each driver keeps them in its own memory or API objects.

#include "engine/graphics/DeviceObject.h"

namespace Engine
{
namespace Graphics
{

// Vertex-format flags: fields follow in this order.
enum EVertexFlags
{
    VERTEX_POSITION = 0x1,       // x, y, z
    VERTEX_RHW = 0x2,            // one float after the position (reciprocal w)
    VERTEX_NORMAL = 0x4,         // 3 floats
    VERTEX_DIFFUSE = 0x8,        // packed colour
    VERTEX_SPECULAR = 0x10,      // packed secondary colour
    VERTEX_TEXCOORD0 = 0x20,     // 2 floats each, sets 0 to 3
    VERTEX_TEXCOORD1 = 0x40,
    VERTEX_TEXCOORD2 = 0x80,
    VERTEX_TEXCOORD3 = 0x100,
};

// The render queue's vertices: position, reciprocal w, colour, one coordinate set (28 bytes).
constexpr int VERTEX_FORMAT_SPRITE = VERTEX_POSITION | VERTEX_RHW | VERTEX_DIFFUSE | VERTEX_TEXCOORD0;
// The line batch's vertices: position, reciprocal w, colour (20 bytes).
constexpr int VERTEX_FORMAT_LINE = VERTEX_POSITION | VERTEX_RHW | VERTEX_DIFFUSE;

class CVertexBuffer : public CDeviceObject
{
public:
    explicit CVertexBuffer(CGraphics* graphics) : CDeviceObject(graphics) {}

    // Opens `size` bytes from byte `offset` for writing; `discard` allows the driver to drop
    // what the buffer held.
    virtual void Lock(int offset, int size, bool discard) = 0;
    virtual void Unlock() = 0;
    // Where the vertices are written while locked.
    virtual void* GetLockedPointer() = 0;
};

// Index formats of CreateIndexBuffer: 2 gives 16-bit indices, any other value 32-bit ones.
constexpr int INDEX_FORMAT_16 = 2;
constexpr int INDEX_FORMAT_32 = 3;

class CIndexBuffer : public CDeviceObject
{
public:
    explicit CIndexBuffer(CGraphics* graphics) : CDeviceObject(graphics) {}

    // Opens the whole buffer; false when the driver cannot.
    virtual bool Lock() = 0;
    virtual void Unlock() = 0;
    virtual void* GetLockedPointer() = 0;
};

} // namespace Graphics
} // namespace Engine
