#pragma once
// A texture format the device accepts: the pixel-format descriptor, extended by each driver with
// the API's own format codes. The graphics object keeps the list its driver fills and chooses a
// format for each bitmap from it (CGraphics::ChooseTextureFormat).

#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "engine/images/PixelFormat.h"

namespace Engine
{
namespace Graphics
{

class CTextureFormat : public CReferenced
{
public:
    CTextureFormat() = default;
    explicit CTextureFormat(const CPixelFormat& format) : m_Format(format) {}

    // "DXT%d" (variant + 1), "PVRTC4" or "PVRTC2", "R%dG%dB%dA%d" with the bit counts of an
    // uncompressed format; empty for any other kind.
    CString GetName() const;

    // Converts a block of pixels of `sourceFormat` into this format (see Graphics::ConvertPixels).
    void ConvertPixels(int width, int height, const CPixelFormat& sourceFormat, const void* source, int sourcePitch,
                       void* target, int targetPitch, int colourDither, int alphaDither) const;

    const CPixelFormat& GetPixelFormat() const { return m_Format; }
    // Sum of the four channel bit counts.
    unsigned GetTotalBits() const;

protected:
    CPixelFormat m_Format;
};

} // namespace Graphics
} // namespace Engine
