// The steps the hardware drivers share (DriverSteps.h, TextureUpload.h), without a context:
// texture sizes, the part of a bitmap an update takes, the bitmap checks and pixel freeing, the resampled and converted upload pixels,
// the requirement checks and the video-memory determination.
#include "engine/core/Exception.h"
#include "engine/graphics/DriverSteps.h"
#include "engine/graphics/TextureUpload.h"
#include "engine/graphics/opengl/Graphics_OGL.h"
#include "tests/engine/graphics/software/DriverTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace Engine::Graphics;
using DriverTest::MakeBitmap;
using Engine::CException;
using Engine::ref_ptr;

namespace
{

// NextPowerOfTwo maps zero and negative sizes to 0, keeps exact powers such as 256 and 16384, and
// rounds others up (3 to 4, 300 to 512).
TEST(SharedDriverSteps, TexturesAndTargetsRoundUpToPowersOfTwo)
{
    const int cases[][2] = {{0, 0}, {-5, 0}, {1, 1}, {2, 2}, {3, 4}, {200, 256}, {256, 256}, {300, 512}, {16384, 16384}};
    for (const auto& c : cases)
        EXPECT_EQ(NextPowerOfTwo(c[0]), c[1]) << c[0];

    // A target asked at 300 x 100 gets a 512 x 512 texture, of which it covers the top-left part.
    const STargetTextureSize size = GetTargetTextureSize(300, 100);
    EXPECT_EQ(size.m_nWidth, 512);
    EXPECT_EQ(size.m_nHeight, 512);
    const Engine::Geometry::CRectF covered = GetTargetTexCoordRect(300, 100, size);
    EXPECT_FLOAT_EQ(covered.left, 0.0f);
    EXPECT_FLOAT_EQ(covered.top, 0.0f);
    // The covered fractions are the asked size over the texture size: 300 / 512 = 0.5859375 and
    // 100 / 512 = 0.1953125.
    EXPECT_FLOAT_EQ(covered.right, 0.5859375f);
    EXPECT_FLOAT_EQ(covered.bottom, 0.1953125f);
}

// ClampToBitmap intersects a rectangle with a 32 x 64 bitmap and returns whether anything is left;
// {20, 30, 100, 100} is cut to {20, 30, 32, 64}.
TEST(SharedDriverSteps, AnUpdatedRectangleIsCutToTheBitmap)
{
    using Engine::Geometry::CRect;
    const struct
    {
        CRect rect;
        bool inside;
        CRect part;
    } cases[] = {
        {{8, 4, 16, 12}, true, {8, 4, 16, 12}},
        {{-5, -3, 10, 10}, true, {0, 0, 10, 10}},
        {{20, 30, 100, 100}, true, {20, 30, 32, 64}},
        {{-10, -10, 100, 100}, true, {0, 0, 32, 64}},
        {{32, 0, 40, 10}, false, {}},  // right of the bitmap
        {{0, 64, 10, 70}, false, {}},  // below it
        {{10, 10, 10, 20}, false, {}}, // empty
        {{10, 20, 5, 10}, false, {}},  // turned over
        {{-20, -20, -1, -1}, false, {}},
    };
    for (const auto& c : cases)
    {
        // The part is filled with -1 first so the test can tell that a rejected rectangle leaves
        // it unwritten.
        CRect part(-1, -1, -1, -1);
        ASSERT_EQ(ClampToBitmap(c.rect, 32, 64, part), c.inside) << c.rect.left << ", " << c.rect.top;
        const CRect expected = c.inside ? c.part : CRect(-1, -1, -1, -1);
        EXPECT_EQ(part.left, expected.left);
        EXPECT_EQ(part.top, expected.top);
        EXPECT_EQ(part.right, expected.right);
        EXPECT_EQ(part.bottom, expected.bottom);
    }
}

// DXT sizes count whole 4 x 4 blocks: variant 0 takes 8 bytes a block and variant 4 takes 16, so 8
// x 4 is two blocks, 16 bytes. Uncompressed formats take width * height * bytes per pixel, so 3 x
// 3 at 16 bits is 18 and a zero width gives 0.
TEST(SharedDriverSteps, DataBytesRoundPartialBlocksUp)
{
    CPixelFormat dxt1;
    dxt1.m_nCompression = PIXEL_COMPRESSION_DXT;
    dxt1.m_nDXTVariant = 0;
    dxt1.m_nBitsPerPixel = 4;
    CPixelFormat dxt5 = dxt1;
    dxt5.m_nDXTVariant = 4;
    dxt5.m_nBitsPerPixel = 8;
    // A 2 x 2 texture is one whole block, not w x h x bits / 8 bytes.
    EXPECT_EQ(PixelDataBytes(2, 2, dxt1), 8u);
    EXPECT_EQ(PixelDataBytes(2, 2, dxt5), 16u);
    EXPECT_EQ(PixelDataBytes(8, 4, dxt1), 16u);
    EXPECT_EQ(PixelDataBytes(3, 3, g_PixelFormatRGB565), 18u);
    EXPECT_EQ(PixelDataBytes(0, 3, g_PixelFormatStandard32), 0u);
}

// A null bitmap and a default-constructed one both count as having no pixels.
TEST(SharedDriverSteps, ABitmapWithoutItsPixelsIsNotLoaded)
{
    EXPECT_FALSE(HasBitmapPixels(nullptr));
    ref_ptr<CBitmap> empty = new CBitmap();
    EXPECT_FALSE(HasBitmapPixels(empty.Get()));

    ref_ptr<CBitmap> bitmap = MakeBitmap(6, 5, DriverTest::PatternTexel);
    EXPECT_TRUE(HasBitmapPixels(bitmap.Get()));
    EXPECT_NO_THROW(RequireBitmapPixels(bitmap.Get(), "Caller"));
    // Freeing drops only the pixel memory; the width and height stay, and they appear in the
    // failure text.
    FreeBitmapPixels(*bitmap);
    EXPECT_EQ(bitmap->GetPixels(), nullptr);
    EXPECT_EQ(bitmap->GetWidth(), 6);
    EXPECT_EQ(bitmap->GetHeight(), 5);
    EXPECT_FALSE(HasBitmapPixels(bitmap.Get()));
    try
    {
        RequireBitmapPixels(bitmap.Get(), "Graphics::CHardwareTexture_OGL::CreateFromBitmap(...)");
        FAIL() << "no exception";
    }
    catch (const CException& failure)
    {
        // The message is the caller's name, " : Bitmap is not loaded " and the size as (width,
        // height).
        EXPECT_STREQ(failure.GetMessage().GetString(),
                     "Graphics::CHardwareTexture_OGL::CreateFromBitmap(...) : Bitmap is not loaded (6, 5)");
    }
}

TEST(SharedDriverSteps, UploadPixelsAreTheBitmapsOwnOrAResampledCopy)
{
    ref_ptr<CBitmap> bitmap = MakeBitmap(256, 64, DriverTest::PatternTexel);
    {
        Tests::CLogCapture log;
        // At the bitmap's own size the upload uses the bitmap's pixel memory itself, with no copy,
        // no resize flag and no log line.
        CUploadPixels same(*bitmap, 256, 64);
        EXPECT_EQ(same.GetPixels(), bitmap->GetPixels());
        EXPECT_FALSE(same.WasResized());
        EXPECT_FALSE(log.Contains("Resizing"));
    }

    // A flat picture stays flat when it is resampled: the box filter averages equal texels.
    ref_ptr<CBitmap> flat = MakeBitmap(300, 200, [](int, int) { return DriverTest::Argb(0x80, 10, 200, 30); });
    Tests::CLogCapture log;
    // A different size resamples into a 32-bit copy in g_PixelFormatStandard32 and logs both
    // sizes; 512 * 256 texels at 4 bytes each.
    CUploadPixels resized(*flat, 512, 256);
    EXPECT_TRUE(log.Contains("Resizing bitmap from (300, 200) to (512, 256)")) << log.Text();
    EXPECT_TRUE(resized.WasResized());
    EXPECT_EQ(resized.GetWidth(), 512);
    EXPECT_EQ(resized.GetHeight(), 256);
    EXPECT_EQ(resized.GetFormat(), g_PixelFormatStandard32);
    EXPECT_EQ(resized.GetByteCount(), 512u * 256u * 4u);
    const uint8_t* p = static_cast<const uint8_t*>(resized.GetPixels());
    // Checked texels: the first, the last of row 0, and one in the last row. Bytes come out as
    // red, green, blue, alpha (10, 200, 30, 0x80).
    for (size_t i : {size_t(0), size_t(511), size_t(512 * 255 + 7)})
    {
        EXPECT_EQ(p[i * 4], 10);
        EXPECT_EQ(p[i * 4 + 1], 200);
        EXPECT_EQ(p[i * 4 + 2], 30);
        EXPECT_EQ(p[i * 4 + 3], 0x80);
    }

    // Converted to a 16-bit layout: 5-6-5 of the same texel.
    resized.ConvertTo(g_PixelFormatRGB565, 0, 0);
    EXPECT_EQ(resized.GetFormat(), g_PixelFormatRGB565);
    EXPECT_EQ(resized.GetByteCount(), 512u * 256u * 2u);
    uint16_t texel;
    std::memcpy(&texel, resized.GetPixels(), 2);
    EXPECT_EQ(texel, uint16_t(((10 >> 3) << 11) | ((200 >> 2) << 5) | (30 >> 3)));
}

// The resampled pixels are the box filter's, whatever other textures are made before them or while
// they are in use, larger or smaller.
TEST(SharedDriverSteps, ResampledUploadPixelsAreTheFiltersWhateverIsMadeBeforeOrAlongside)
{
    // What the box filter gives for a bitmap at a size.
    const auto filtered = [](const CBitmap& bitmap, int width, int height) {
        // The reference result is the pixel converter's own resample of a copy of the bitmap's
        // 4-byte texels.
        CPixelConverter source, target;
        source.Allocate(bitmap.GetWidth(), bitmap.GetHeight());
        std::memcpy(source.GetPixels(), bitmap.GetPixels(), size_t(bitmap.GetWidth()) * size_t(bitmap.GetHeight()) * 4);
        source.ResampleTo(width, height, target);
        return std::vector<uint32_t>(target.GetPixels(), target.GetPixels() + size_t(width) * size_t(height));
    };
    const auto pixelsOf = [](CUploadPixels& pixels) {
        const uint32_t* p = static_cast<const uint32_t*>(pixels.GetPixels());
        return std::vector<uint32_t>(p, p + size_t(pixels.GetWidth()) * size_t(pixels.GetHeight()));
    };
    // The cases nest one upload inside another, then make a larger one after both and a smaller
    // one last, so a resample that kept or shared state between uploads would show as a
    // difference.
    Tests::CLogCapture log;
    ref_ptr<CBitmap> a = MakeBitmap(37, 23, DriverTest::PatternTexel);
    ref_ptr<CBitmap> b = MakeBitmap(5, 7, [](int x, int y) { return DriverTest::Argb(0x40, x * 50, y * 30, 255); });
    {
        CUploadPixels first(*a, 64, 32);
        const std::vector<uint32_t> expected = filtered(*a, 64, 32);
        EXPECT_EQ(pixelsOf(first), expected);
        {
            CUploadPixels alongside(*b, 16, 16);
            EXPECT_EQ(pixelsOf(alongside), filtered(*b, 16, 16));
        }
        // The first upload's pixels are compared again after the nested one is gone.
        EXPECT_EQ(pixelsOf(first), expected);
    }
    ref_ptr<CBitmap> larger = MakeBitmap(100, 3, DriverTest::PatternTexel);
    {
        CUploadPixels after(*larger, 128, 128);
        EXPECT_EQ(pixelsOf(after), filtered(*larger, 128, 128));
    }
    CUploadPixels smaller(*b, 8, 8);
    EXPECT_EQ(pixelsOf(smaller), filtered(*b, 8, 8));
}

// A deferred resize goes straight into a texture's 32-bit rows, red and blue exchanged for the
// blue-first layout, as converting the resized pixels would give; anything else is left to the
// caller's conversion of GetPixels.
TEST(SharedDriverSteps, ADeferredResizeIsWrittenIntoPackedThirtyTwoBitRowsOrLeftToTheCaller)
{
    // Both uploads go to 512 x 512, so a resize is needed; the reference converts the eager
    // resize's 32-bit pixels into the target format with ConvertPixels.
    ref_ptr<CBitmap> bitmap = MakeBitmap(300, 200, DriverTest::PatternTexel);
    const auto converted = [&](const CPixelFormat& format) {
        CUploadPixels pixels(*bitmap, 512, 512);
        std::vector<uint32_t> block(512 * 512);
        ConvertPixels(512, 512, pixels.GetFormat(), pixels.GetPixels(), 0, format, block.data(), 0, 0, 0);
        return block;
    };
    for (const CPixelFormat* format : {&g_PixelFormatARGB8888, &g_PixelFormatStandard32})
    {
        Tests::CLogCapture log;
        // The fourth argument defers the resize; it is still logged at construction, and WriteInto
        // then writes the resampled texels straight into tightly packed rows of the given format.
        CUploadPixels deferred(*bitmap, 512, 512, true);
        EXPECT_TRUE(log.Contains("Resizing bitmap from (300, 200) to (512, 512)")) << log.Text();
        std::vector<uint32_t> texture(512 * 512);
        ASSERT_TRUE(deferred.WriteInto(*format, texture.data(), 512 * 4));
        EXPECT_EQ(texture, converted(*format));
    }

    // Every texel starts at the same marker value so any write by a refused WriteInto shows up.
    std::vector<uint32_t> texture(1024 * 512, 0xDEADBEEFu);
    const auto untouched = [&] {
        return std::all_of(texture.begin(), texture.end(), [](uint32_t texel) { return texel == 0xDEADBEEFu; });
    };
    // Rows with padding, a 16-bit format, a resize already made, no resize at all.
    CUploadPixels padded(*bitmap, 512, 512, true);
    // A pitch of 1024 * 4 bytes for 512-texel rows leaves padding, and RGB565 is not 32-bit, so
    // both calls are refused.
    EXPECT_FALSE(padded.WriteInto(g_PixelFormatARGB8888, texture.data(), 1024 * 4));
    EXPECT_FALSE(padded.WriteInto(g_PixelFormatRGB565, texture.data(), 512 * 2));
    EXPECT_TRUE(untouched());
    // After the refusals GetPixels performs the resize itself, and the result matches the
    // Standard32 conversion.
    const uint32_t* resized = static_cast<const uint32_t*>(padded.GetPixels());
    EXPECT_EQ(std::vector<uint32_t>(resized, resized + 512 * 512), converted(g_PixelFormatStandard32));
    // Once GetPixels has made the resize, WriteInto refuses; so does an upload that resized
    // eagerly, or one at the bitmap's own size that needed no resize.
    EXPECT_FALSE(padded.WriteInto(g_PixelFormatARGB8888, texture.data(), 512 * 4));
    CUploadPixels eager(*bitmap, 512, 512);
    EXPECT_FALSE(eager.WriteInto(g_PixelFormatARGB8888, texture.data(), 512 * 4));
    CUploadPixels same(*bitmap, 300, 200, true);
    EXPECT_FALSE(same.WriteInto(g_PixelFormatStandard32, texture.data(), 300 * 4));
    EXPECT_EQ(same.GetPixels(), bitmap->GetPixels());
    EXPECT_TRUE(untouched());
}

TEST(SharedDriverSteps, RequirementChecksFailWithTheirTexts)
{
    // Runs a check and returns the CException's text, or an empty string when nothing is thrown.
    auto message = [](auto&& check) -> std::string {
        try
        {
            check();
        }
        catch (const CException& failure)
        {
            return failure.GetMessage().GetString();
        }
        return "";
    };

    SVideoMemory memory;
    memory.m_nTotal = 64u << 20;
    memory.m_nFree = 8u << 20;
    // Free memory below the minimum fails with byte counts: 8 << 20 = 8388608 free against 16 <<
    // 20 = 16777216, of 64 << 20 = 67108864.
    EXPECT_EQ(message([&] { CheckFreeVideoMemory(&memory, 16u << 20); }),
              "Not enough free video memory (Free : 8388608, Minimum : 16777216, Total : 67108864)");
    // Free equal to the minimum passes, as do an unknown minimum, a null record and an unknown
    // free amount.
    EXPECT_EQ(message([&] { CheckFreeVideoMemory(&memory, 8u << 20); }), "");
    EXPECT_EQ(message([&] { CheckFreeVideoMemory(&memory, VIDEO_MEMORY_UNKNOWN); }), "");
    EXPECT_EQ(message([&] { CheckFreeVideoMemory(nullptr, 16u << 20); }), "");
    memory.m_nFree = VIDEO_MEMORY_UNKNOWN;
    EXPECT_EQ(message([&] { CheckFreeVideoMemory(&memory, 16u << 20); }), "");

    // A driver that was never created: only its format list is used.
    CGraphics_OGL graphics(nullptr);
    EXPECT_EQ(message([&] { CheckTextureFormatsAvailable(graphics); }), "There are no available texture formats");
    CPixelFormat opaque;
    // A 5-6-5 format with an alpha mask of 0 counts as an available format but not as an alpha
    // one; g_PixelFormatStandard32 satisfies the alpha check.
    opaque.FromMasks(0xF800, 0x7E0, 0x1F, 0);
    opaque.m_nBitsPerPixel = 16;
    graphics.AddTextureFormat(new CTextureFormat(opaque));
    EXPECT_EQ(message([&] { CheckTextureFormatsAvailable(graphics); }), "");
    EXPECT_EQ(message([&] { CheckAlphaTextureFormat(graphics); }), "There are no available alpha texture formats");
    graphics.AddTextureFormat(new CTextureFormat(g_PixelFormatStandard32));
    EXPECT_EQ(message([&] { CheckAlphaTextureFormat(graphics); }), "");
}

// A query that reports 64 MiB total, 8 MiB free and success.
bool QueryEightMegabytesFree(DWORD& total, DWORD& free)
{
    total = 64u << 20;
    free = 8u << 20;
    return true;
}

// A query that reports failure with both amounts unknown.
bool QueryFails(DWORD& total, DWORD& free)
{
    total = VIDEO_MEMORY_UNKNOWN;
    free = VIDEO_MEMORY_UNKNOWN;
    return false;
}

// DetermineVideoMemory fills the record set with SetVideoMemoryRecord from the globally installed
// query.
TEST(SharedDriverSteps, VideoMemoryIsReportedFromTheInstalledQuery)
{
    CGraphics_OGL graphics(nullptr);
    SVideoMemory memory;
    graphics.SetVideoMemoryRecord(&memory);

    // With no query installed the free amount is recorded as unknown.
    SetVideoMemoryQuery(nullptr);
    DetermineVideoMemory(graphics);
    EXPECT_EQ(memory.m_nFree, VIDEO_MEMORY_UNKNOWN);

    // A failing query leaves the total unknown.
    SetVideoMemoryQuery(&QueryFails);
    DetermineVideoMemory(graphics);
    EXPECT_EQ(memory.m_nTotal, VIDEO_MEMORY_UNKNOWN);

    Tests::CLogCapture log;
    SetVideoMemoryQuery(&QueryEightMegabytesFree);
    DetermineVideoMemory(graphics);
    // The query is a global, so it is cleared again before the checks to keep it from reaching
    // later tests.
    SetVideoMemoryQuery(nullptr);
    EXPECT_EQ(memory.m_nTotal, 64u << 20);
    EXPECT_EQ(memory.m_nFree, 8u << 20);
    EXPECT_TRUE(log.Contains("[Video memory determination begin]"));
}

} // namespace
