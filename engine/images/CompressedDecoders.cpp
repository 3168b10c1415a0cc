// Hands the DXT and PVRTC block decoders to the pixel converter. The graphics core converts
// bitmaps that kept their blocks (DDS and PVR files loaded without decoding) but cannot decode
// them itself; installing the decoders while the library loads puts them in place before any
// conversion can run.

#include "engine/images/BitmapIO.h"
#include "engine/images/DXT.h"
#include "engine/images/PVRTC.h"

#include "engine/images/PixelConverter.h"

namespace CBitmapIO
{

void InstallCompressedDecoders()
{
    Engine::Graphics::CCompressedDecoders decoders;
    decoders.m_pDecompressDXT = [](int width, int height, const void* blocks, int variant, uint32_t* target) {
        DecompressDXT(width, height, blocks, variant, target);
    };
    decoders.m_pDecompressPVRTC = &DecompressPVRTC;
    Engine::Graphics::SetCompressedDecoders(decoders);
}

namespace
{
// The converter's decoder table is constant-initialised (all null), so it is in place before this
// dynamic initialiser runs, whatever the order of initialisation.
const bool g_bDecodersInstalled = (InstallCompressedDecoders(), true);
} // namespace

} // namespace CBitmapIO
