#pragma once
// Render targets and shaders: the remaining device objects of the driver interface. A render
// target is a texture that can be drawn into (or the back buffer, the default target); shader
// objects exist in the interface but no driver implements them.

#include "engine/core/Rect.h"
#include "engine/core/Referenced.h"
#include "engine/graphics/DeviceObject.h"

namespace Engine
{
namespace Graphics
{

class CTextureFormat;

class CRenderTarget : public CDeviceObject
{
public:
    explicit CRenderTarget(CGraphics* graphics) : CDeviceObject(graphics) {}

    // Makes the target's texture of at least width x height pixels in the format.
    virtual bool Create(int width, int height, const ref_ptr<CTextureFormat>& format) = 0;
    // Keeps a system-memory copy of the pixels, restored with the device object.
    virtual void SaveImage() = 0;
    // Copies the back buffer into the target.
    virtual void CopyFromBackBuffer() = 0;
    // The part of the texture the target's pixels cover, in texture coordinates: the whole
    // texture unless a driver rounds the texture up.
    virtual Geometry::CRectF GetTexCoordRect() const { return Geometry::CRectF(0.0f, 0.0f, 1.0f, 1.0f); }
};

// Constructing a driver's shader throws "... : FAILED : NOT IMPLEMENTED".
class CPixelShader : public CDeviceObject
{
public:
    explicit CPixelShader(CGraphics* graphics) : CDeviceObject(graphics) {}
};

class CVertexShader : public CDeviceObject
{
public:
    explicit CVertexShader(CGraphics* graphics) : CDeviceObject(graphics) {}
};

} // namespace Graphics
} // namespace Engine
