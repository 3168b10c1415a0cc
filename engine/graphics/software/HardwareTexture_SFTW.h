#pragma once
// The software driver's texture: its own 32-bit copy of the source bitmap, converted to the back
// buffer's byte order, from which the rasteriser reads texels. The copy is made once, at the
// first upload, and kept until the texture goes (a mode change loses nothing here), so the source
// bitmap's pixels may be freed after that upload.

#include "engine/graphics/HardwareTexture.h"
#include "engine/graphics/software/Rasteriser.h"
#include "engine/images/Bitmap.h"

namespace Engine
{
namespace Graphics
{

class CHardwareTexture_SFTW : public CHardwareTexture
{
public:
    // `swapped`: the copy is to hold red and blue exchanged (bytes blue, green, red, alpha).
    CHardwareTexture_SFTW(CGraphics* graphics, bool swapped);
    ~CHardwareTexture_SFTW() override;

    // The copy lives in system memory and survives the device: nothing is released.
    void ReleaseDeviceResources() override {}
    void OnDeviceReset() override {}
    // Makes the copy from the description's bitmap when there is none yet: converted to the
    // standard format, freeing the source's pixels when the description says so, then brought to
    // the texture's byte order. Throws Engine::CException "...Bitmap is not loaded (%d, %d)" when
    // the source has no pixels, and when the copy cannot be made (also for a side of
    // MAX_TEXTURE_SIZE or more).
    void CreateFromBitmap() override;
    // Converts the rectangle of the source bitmap (cut to the source and the copy) into the same
    // place of the copy, straight into the copy's byte order; the rest of the copy is untouched.
    // Without a copy yet it makes the whole copy. Throws like CreateFromBitmap when the source has
    // no pixels.
    void UpdateRect(const Geometry::CRect& rect) override;
    // A new description is a new picture: the copy is made again from it.
    bool Recreate(const STextureDescription& description) override;
    void DestroyTexture() override {}

    // Brings the copy to the byte order (exchanging red and blue when it differs) and keeps the
    // order for later uploads.
    void SetSwap(bool swapped);
    bool GetSwap() const { return m_bSwap; }
    // The copy, or null before the first upload.
    const CBitmap* GetCopy() const { return m_pCopy.Get(); }
    // The texels as the rasteriser reads them; false without a copy.
    bool GetRasterTexture(CRasterTexture& texture) const;

private:
    ref_ptr<CBitmap> m_pCopy;
    bool m_bSwap;
};

} // namespace Graphics
} // namespace Engine
