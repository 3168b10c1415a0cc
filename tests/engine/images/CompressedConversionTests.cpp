// Bitmaps that kept their DXT or PVRTC data are converted by the pixel converter through the
// block decoders that the image code installs when the library loads.

#include "DXTTestSupport.h"
#include "PVRTestSupport.h"

#include "engine/images/PixelConverter.h"
#include "engine/images/DXT.h"

#include <gtest/gtest.h>

using namespace CBitmapIO;
using namespace Tests;
using namespace Engine::Graphics;

namespace
{
// Runs before any test can convert anything: the decoders must already be there.
const CCompressedDecoders g_AtStart = GetCompressedDecoders();

CImage Kept(const Bytes& file)
{
    CImage image;
    EXPECT_TRUE(LoadFromMemory(file.data(), int(file.size()), image, false, false, false));
    EXPECT_TRUE(image.m_PixelFormat.IsCompressed());
    return image;
}
CImage Decoded(const Bytes& file)
{
    CImage image;
    EXPECT_TRUE(LoadFromMemory(file.data(), int(file.size()), image, false, true, true));
    return image;
}

// The kept data converted to standard pixels, and to BGR565 with dithering, beside the decoded
// image converted the same way.
void ExpectConversionsMatch(const Bytes& file)
{
    const CImage kept = Kept(file);
    const CImage decoded = Decoded(file);
    const int width = kept.m_nWidth, height = kept.m_nHeight;
    std::vector<uint32_t> standard(size_t(width) * size_t(height));
    ConvertPixels(width, height, kept.m_PixelFormat, kept.m_pPixels, 0, g_PixelFormatStandard32, standard.data(), 0, 0, 0);
    EXPECT_EQ(standard, Pixels(decoded));

    std::vector<uint16_t> fromKept(size_t(width) * size_t(height)), fromDecoded(size_t(width) * size_t(height));
    ConvertPixels(width, height, kept.m_PixelFormat, kept.m_pPixels, 0, g_PixelFormatBGR565, fromKept.data(), 0, 1, 0);
    ConvertPixels(width, height, g_PixelFormatStandard32, decoded.m_pPixels, 0, g_PixelFormatBGR565, fromDecoded.data(), 0,
                  1, 0);
    EXPECT_EQ(fromKept, fromDecoded);
}
} // namespace

TEST(CompressedConversion, DecodersAreInstalledWhenTheLibraryLoads)
{
    EXPECT_NE(g_AtStart.m_pDecompressDXT, nullptr);
    EXPECT_EQ(g_AtStart.m_pDecompressPVRTC, &DecompressPVRTC);
}

TEST(CompressedConversion, DXTSourcesDecodeLikeTheReader)
{
    for (int variant = 0; variant < 5; ++variant)
    {
        const char* fourCC[] = {"DXT1", "DXT2", "DXT3", "DXT4", "DXT5"};
        ExpectConversionsMatch(DDSFile(CDDSHeader::DXT(10, 7, fourCC[variant]), VariedBlocks(variant, 3 * 2)));
    }
}

TEST(CompressedConversion, PVRTCSourcesDecodeLikeTheReader)
{
    for (uint32_t flags : {0x20Du, 0x20Cu})
    {
        const bool twoBits = flags == 0x20C;
        const int width = 32, height = 16;
        const int gw = PVRTCGridWidth(width, twoBits), gh = PVRTCGridHeight(height);
        std::vector<CPVRTCBlock> blocks;
        for (int i = 0; i < gw * gh; ++i)
            blocks.push_back({0x9E3779B9u * uint32_t(i + 1), OpaqueA(i & 31, 31 - (i & 31), 7), TranslucentB(5, i & 15, 9, 2),
                              i % 3 == 0});
        CPVRHeader header;
        header.m_nWidth = width;
        header.m_nHeight = height;
        header.m_nFlags = flags;
        ExpectConversionsMatch(PVRFile(header, PVRTCData(blocks, gw, gh)));
    }
}

TEST(CompressedConversion, SameDXTVariantCopiesWholeBlocks)
{
    // 6 x 6 DXT5 is 2 x 2 blocks of 16 bytes: 64 bytes, not 6 x 6 x 8 / 8 = 36.
    const Bytes blocks = VariedBlocks(4, 4);
    CPixelFormat format;
    format.m_nCompression = PIXEL_COMPRESSION_DXT;
    format.m_nDXTVariant = 4;
    format.m_nBitsPerPixel = 8;
    Bytes target(80, 0xCD);
    ConvertPixels(6, 6, format, blocks.data(), 0, format, target.data(), 0, 0, 0);
    EXPECT_TRUE(std::equal(blocks.begin(), blocks.end(), target.begin()));
    EXPECT_EQ(Bytes(target.begin() + 64, target.end()), Bytes(16, 0xCD));
}
