#pragma once
// The driver texture: a device object made from a bitmap by the texture description, uploaded
// again from that bitmap whenever the device object is restored.

#include "engine/core/Rect.h"
#include "engine/core/Referenced.h"
#include "engine/graphics/DeviceObject.h"
#include "engine/images/Bitmap.h"

namespace Engine
{
namespace Graphics
{

// How a driver texture is made from its bitmap.
struct STextureDescription
{
    // The source bitmap (counted; copying a description takes another reference).
    ref_ptr<CBitmap> m_pBitmap;
    // Build a mipmap chain.
    bool m_bBuildMipmaps = false;
    // Free the bitmap's pixels after the upload.
    bool m_bFreeBitmapPixels = true;
    // Alpha bits wanted of the texture format; -1 means 8 to the format choice.
    int m_nAlphaBits = -1;
    // Dither modes handed to the pixel converter: colour channels and alpha.
    int m_nColorDither = 1;
    int m_nAlphaDither = 0;
};

class CHardwareTexture : public CDeviceObject
{
public:
    // The default description.
    explicit CHardwareTexture(CGraphics* graphics);
    // Releases the bitmap reference; the device object leaves the list.
    ~CHardwareTexture() override;

    // The device object's Restore is the upload from the description's bitmap.
    void Restore() override { CreateFromBitmap(); }

    void ReleaseDeviceResources() override = 0;
    // Uploads from the description's bitmap (nothing when the texture exists).
    virtual void CreateFromBitmap() = 0;
    // Converts the top-left block of the bitmap, the rectangle's size, into the texture.
    virtual void UpdateRect(const Geometry::CRect& rect) = 0;
    // Copies the description and uploads from it; true.
    virtual bool Recreate(const STextureDescription& description);
    // Drops the API texture.
    virtual void DestroyTexture() = 0;

    // Replaces the description's bitmap (null drops it).
    void SetSourceBitmap(CBitmap* bitmap);
    CBitmap* GetSourceBitmap() const { return m_Description.m_pBitmap.Get(); }
    const STextureDescription& GetDescription() const { return m_Description; }
    // Makes the hardware drivers' DestroyTexture drop the description's bitmap too.
    void SetDropBitmap(bool drop) { m_bDropBitmap = drop; }

protected:
    // The last step of a hardware driver's DestroyTexture: with the drop-bitmap flag set, the
    // description's bitmap goes and the flag is cleared.
    void DropBitmapIfAsked()
    {
        if (m_bDropBitmap)
        {
            SetSourceBitmap(nullptr);
            m_bDropBitmap = false;
        }
    }

    STextureDescription m_Description;

private:
    bool m_bDropBitmap = false;
};

} // namespace Graphics
} // namespace Engine
