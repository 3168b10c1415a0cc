// The OpenGL driver's textures on Mesa: the power-of-two resize, freeing the source pixels, the
// refusal of a bitmap without pixels, updates of a rectangle in its own place, mipmaps (also from
// 16-bit bitmaps), the texture-format rows against OpenGL's own reading of their layouts, and S3TC
// blocks uploaded as they are (partial blocks sized by DXTDataBytes) or decoded without S3TC.
#include "OpenGLTestSupport.h"

#include "engine/core/Exception.h"
#include "engine/images/PixelConverter.h"
#include "engine/images/DXT.h"
#include "engine/images/Image.h"

#include <cstdlib>
#include <cstring>

using namespace OpenGLTest;
using namespace Engine::Graphics;

namespace
{

// A bitmap that keeps `bytes` in `format` (compressed blocks or a 16-bit layout).
ref_ptr<CBitmap> BitmapOf(int width, int height, const CPixelFormat& format, const std::vector<uint8_t>& bytes)
{
    // The bytes are copied into a heap buffer of exactly bytes.size(), so the image gets storage
    // apart from the caller's vector, which goes away when the caller returns.
    uint8_t* data = static_cast<uint8_t*>(std::malloc(bytes.size()));
    std::memcpy(data, bytes.data(), bytes.size());
    CBitmapIO::CImage image;
    // The byte count is passed along rather than derived from the size, because a compressed
    // layout does not follow width times height: a 2 x 2 DXT1 bitmap still holds one whole 8-byte
    // block.
    image.Assign(width, height, data, bytes.size(), format);
    ref_ptr<CBitmap> bitmap = new CBitmap();
    bitmap->TakePixels(image);
    return bitmap;
}

// The bits per pixel come from DXTBitsPerPixel so the format agrees with how the variant is sized;
// the tests use variant 0 for the DXT1 block below.
CPixelFormat DXTFormat(int variant)
{
    CPixelFormat format;
    format.m_nCompression = PIXEL_COMPRESSION_DXT;
    format.m_nDXTVariant = variant;
    format.m_nBitsPerPixel = CBitmapIO::DXTBitsPerPixel(variant);
    return format;
}

bool Near(uint32_t a, uint32_t b, int tolerance)
{
    // Each of the four bytes is compared on its own, and the differences are not summed. With
    // tolerance 4, 0xFF102030 against 0xFF12202F passes (2, 0, 1), but a single channel off by 5
    // fails.
    for (int shift : {0, 8, 16, 24})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

class OpenGLTextures : public COpenGLDriverTest
{
protected:
    void SetUp() override
    {
        COpenGLDriverTest::SetUp();
        // Every test starts with a 200 x 150 window at 32 bits; tests that need other parameters
        // Stop and start a new driver.
        ASSERT_TRUE(Start(WindowParams32(200, 150)));
    }

    // The cast is unchecked and relies on every texture here being made by the OpenGL driver.
    static CHardwareTexture_OGL* Own(const ref_ptr<CTexture>& texture)
    {
        return static_cast<CHardwareTexture_OGL*>(texture->GetHardwareTexture().Get());
    }

    std::vector<uint32_t> Texels(const ref_ptr<CTexture>& texture, int& width, int& height)
    {
        // ReadTexture reports the stored texture size through width and height, so callers can
        // check the padded size as well as the texels.
        return ReadTexture(static_cast<GLuint>(Own(texture)->GetTextureName()), width, height);
    }
};

TEST_F(OpenGLTextures, SidesAreRoundedUpToPowersOfTwoEachByItself)
{
    Tests::CLogCapture log;
    // Each side is rounded up on its own (300 to 512, 200 to 256), not to a square 512 x 512. The
    // last argument true lets the upload free the bitmap's pixels.
    ref_ptr<CTexture> resized = MakeTexture(*m_pGraphics, MakeBitmap(300, 200, PatternTexel).Get(), true);
    EXPECT_TRUE(log.Contains("Resizing bitmap from (300, 200) to (512, 256)")) << log.Text();
    int width = 0, height = 0;
    Texels(resized, width, height);
    EXPECT_EQ(width, 512);
    EXPECT_EQ(height, 256);

    Tests::CLogCapture second;
    ref_ptr<CBitmap> exact = MakeBitmap(256, 64, PatternTexel);
    ref_ptr<CTexture> kept = MakeTexture(*m_pGraphics, exact.Get(), false);
    EXPECT_FALSE(second.Contains("Resizing"));
    const std::vector<uint32_t> texels = Texels(kept, width, height);
    EXPECT_EQ(width, 256);
    EXPECT_EQ(height, 64);
    // An exact power-of-two size is uploaded without resampling, so the last texel in row-major
    // order (63 * 256 + 255) equals the pattern exactly.
    EXPECT_EQ(texels[size_t(63) * 256 + 255], PatternTexel(255, 63));
    // With false, the bitmap keeps its pixels after the upload.
    EXPECT_NE(exact->GetPixels(), nullptr);
}

TEST_F(OpenGLTextures, TheSourcePixelsGoAfterTheUploadWhenTheDescriptionSaysSo)
{
    ref_ptr<CBitmap> bitmap = MakeBitmap(16, 16, PatternTexel);
    ref_ptr<CTexture> texture = MakeTexture(*m_pGraphics, bitmap.Get(), true);
    EXPECT_EQ(bitmap->GetPixels(), nullptr);
    // The bitmap keeps its size after its pixels are freed.
    EXPECT_EQ(bitmap->GetWidth(), 16);
    // A name of -1 marks a texture without an OpenGL object, as after DestroyTexture below.
    EXPECT_NE(Own(texture)->GetTextureName(), -1);
}

TEST_F(OpenGLTextures, DestroyingATextureDropsItsBitmapOnlyWhenAsked)
{
    ref_ptr<CBitmap> bitmap = MakeBitmap(16, 16, PatternTexel);
    ref_ptr<CTexture> texture = MakeTexture(*m_pGraphics, bitmap.Get(), false);
    CHardwareTexture_OGL* hardware = Own(texture);
    // DestroyTexture releases the name but keeps the source bitmap. Only after SetDropBitmap(true)
    // does a later destroy drop it. CreateFromBitmap re-uploads from the kept pixels first, so the
    // second destroy has a texture to release.
    hardware->DestroyTexture();
    EXPECT_EQ(hardware->GetTextureName(), -1);
    EXPECT_EQ(hardware->GetSourceBitmap(), bitmap.Get());
    hardware->CreateFromBitmap();
    hardware->SetDropBitmap(true);
    hardware->DestroyTexture();
    EXPECT_EQ(hardware->GetSourceBitmap(), nullptr);
}

TEST_F(OpenGLTextures, ABitmapWithoutPixelsCannotBecomeATexture)
{
    ref_ptr<CBitmap> bitmap = MakeBitmap(40, 30, PatternTexel);
    // The first upload frees the pixels, so the second MakeTexture on the same bitmap finds none.
    // The message still carries the size (40, 30), which the bitmap keeps.
    ref_ptr<CTexture> first = MakeTexture(*m_pGraphics, bitmap.Get(), true);
    const size_t objects = m_pGraphics->GetDeviceObjectManager().GetCount();
    try
    {
        MakeTexture(*m_pGraphics, bitmap.Get(), true);
        FAIL() << "no exception";
    }
    catch (const Engine::CException& failure)
    {
        EXPECT_STREQ(failure.GetMessage().GetString(),
                     "Graphics::CHardwareTexture_OGL::CreateFromBitmap(...) : Bitmap is not loaded (40, 30)");
    }
    // A failed creation leaves no device object registered behind.
    EXPECT_EQ(m_pGraphics->GetDeviceObjectManager().GetCount(), objects);
    STextureDescription none;
    none.m_pBitmap = nullptr;
    // A description without any bitmap is refused the same way.
    EXPECT_THROW(m_pGraphics->CreateHardwareTexture(none), Engine::CException);
}

TEST_F(OpenGLTextures, UpdateRectUploadsTheRectangleIntoItsOwnPlace)
{
    ref_ptr<CBitmap> bitmap = MakeBitmap(32, 16, PatternTexel);
    // At 32 x 16 no resize happens, so texel coordinates equal bitmap coordinates.
    ref_ptr<CTexture> texture = MakeTexture(*m_pGraphics, bitmap.Get(), false);
    // The whole bitmap changes; only the rectangle (8, 4)-(16, 12) is uploaded.
    const uint32_t changed = DriverTest::Argb(0xFF, 1, 2, 3);
    for (size_t i = 0; i < 32 * 16; ++i)
    {
        // Byte 0 is red, then green, blue and alpha, as the expected value Argb(0xFF, 1, 2, 3)
        // shows.
        uint8_t* p = bitmap->GetPixels() + i * 4;
        p[0] = 1;
        p[1] = 2;
        p[2] = 3;
        p[3] = 0xFF;
    }
    // Right and bottom are exclusive, matching the inside test below: columns 8 to 15 and rows 4
    // to 11.
    Own(texture)->UpdateRect(Engine::Geometry::CRect(8, 4, 16, 12));
    int width = 0, height = 0;
    std::vector<uint32_t> texels = Texels(texture, width, height);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
        {
            const bool inside = x >= 8 && x < 16 && y >= 4 && y < 12;
            ASSERT_EQ(texels[size_t(y) * 32 + x], inside ? changed : PatternTexel(x, y)) << x << ", " << y;
        }

    // A rectangle reaching beyond the bitmap is cut to it; an empty one changes nothing.
    Own(texture)->UpdateRect(Engine::Geometry::CRect(28, -5, 40, 2));
    // Left equals right, so this rectangle has zero width and texel (3, 3) keeps its pattern.
    Own(texture)->UpdateRect(Engine::Geometry::CRect(3, 3, 3, 9));
    texels = Texels(texture, width, height);
    // The cut rectangle covers columns 28 to 31 and rows 0 to 1, so (31, 0) is updated while (27,
    // 2) lies outside in both directions.
    EXPECT_EQ(texels[size_t(0) * 32 + 31], changed);
    EXPECT_EQ(texels[size_t(2) * 32 + 27], PatternTexel(27, 2));
    EXPECT_EQ(texels[size_t(3) * 32 + 3], PatternTexel(3, 3));
}

TEST_F(OpenGLTextures, UpdatingAResizedTextureUploadsItAgainAsAWhole)
{
    // The width of 20 becomes 32 and the height of 8 stays. A single colour everywhere keeps the
    // resampled texels exact.
    ref_ptr<CBitmap> bitmap = MakeBitmap(20, 8, [](int, int) { return DriverTest::Argb(0xFF, 10, 20, 30); });
    ref_ptr<CTexture> texture = MakeTexture(*m_pGraphics, bitmap.Get(), false);
    for (size_t i = 0; i < 20 * 8; ++i)
        bitmap->GetPixels()[i * 4] = 200;
    // In a resized texture the bitmap rectangle has no matching place among the texels. The whole
    // bitmap goes up again, as the corner (31, 7), far from the rectangle, shows.
    Own(texture)->UpdateRect(Engine::Geometry::CRect(0, 0, 2, 2));
    int width = 0, height = 0;
    const std::vector<uint32_t> texels = Texels(texture, width, height);
    EXPECT_EQ(width, 32);
    // Everywhere, not only at the rectangle (texels of the resampled picture).
    EXPECT_EQ(texels[size_t(7) * 32 + 31], DriverTest::Argb(0xFF, 200, 20, 30));
}

TEST_F(OpenGLTextures, MipmapsAreBuiltFromAnyUncompressedLayout)
{
    // The fourth argument asks for mipmaps. From a width of 16, the levels are 16, 8, 4, 2 and 1
    // wide, so level 3 is 2 wide.
    ref_ptr<CTexture> texture = MakeTexture(*m_pGraphics, MakeBitmap(16, 8, PatternTexel).Get(), false, true);
    EXPECT_TRUE(Own(texture)->HasMipmaps());
    glBindTexture(GL_TEXTURE_2D, GLuint(Own(texture)->GetTextureName()));
    GLint width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 3, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 2);
    GLint filter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    // The driver sets this minification filter when it builds mipmaps.
    EXPECT_EQ(filter, GL_NEAREST_MIPMAP_NEAREST);

    // A 16-bit bitmap: its pixels are converted before GLU reads them as bytes red, green, blue,
    // alpha (else GLU would read twice the bytes the bitmap has).
    std::vector<uint8_t> bytes(size_t(8) * 8 * 2);
    for (size_t i = 0; i < 64; ++i)
    {
        // In RGB565, red is bits 11 to 15 (31 is full), green bits 5 to 10 (i, 0 to 63) and blue
        // the low bits (7). For i = 32 the expected green is 32 * 255 / 63 = 129, and blue is 7 *
        // 255 / 31 = 57.
        const uint16_t pixel = uint16_t((31 << 11) | (i & 63) << 5 | 7);
        std::memcpy(&bytes[i * 2], &pixel, 2);
    }
    ref_ptr<CTexture> deep = MakeTexture(*m_pGraphics, BitmapOf(8, 8, g_PixelFormatRGB565, bytes).Get(), false, true);
    int w = 0, h = 0;
    const std::vector<uint32_t> texels = Texels(deep, w, h);
    // At 8 x 8 there is no resize, so exactly 64 texels come back.
    ASSERT_EQ(texels.size(), 64u);
    for (size_t i = 0; i < 64; ++i)
        EXPECT_TRUE(Near(texels[i], DriverTest::Argb(0xFF, 255, uint32_t((i & 63) * 255 / 63), 7 * 255 / 31), 4))
            << i << " " << std::hex << texels[i];
}

TEST_F(OpenGLTextures, EveryUncompressedFormatRowIsTheLayoutOpenGLReads)
{
    // A picture with distinct channels; each row's pixels are made by the engine's converter and
    // read back by OpenGL as bytes red, green, blue, alpha.
    ref_ptr<CBitmap> bitmap = MakeBitmap(8, 4, [](int x, int y) {
        // Argb takes alpha first: alpha falls with y, red rises with x, green falls with x and
        // blue rises with y. At (7, 3) that gives alpha 75, red 252, green 45 and blue 240.
        return DriverTest::Argb(uint32_t(255 - y * 60), uint32_t(x * 36), uint32_t(255 - x * 30), uint32_t(y * 80));
    });
    int checked = 0;
    for (int index = 0; index < m_pGraphics->GetTextureFormatCount(); ++index)
    {
        const ref_ptr<CTextureFormat> base = m_pGraphics->GetTextureFormat(index);
        const auto* format = static_cast<const CTextureFormat_OGL*>(base.Get());
        const CPixelFormat& layout = format->GetPixelFormat();
        // Only uncompressed rows can be filled by the converter, so compressed rows are skipped.
        if (layout.IsCompressed())
            continue;
        SCOPED_TRACE(index);
        // The buffer allows 4 bytes per pixel; narrower layouts use only its start.
        std::vector<uint8_t> converted(size_t(8) * 4 * 4);
        ConvertPixels(8, 4, g_PixelFormatStandard32, bitmap->GetPixels(), 0, layout, converted.data(), 0, 0, 0);
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        // Alignment 1 makes OpenGL read the converted rows one after another with no padding.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, format->GetInternalFormat(), 8, 4, 0, GLenum(format->GetGLFormat()),
                     GLenum(format->GetPixelType()), converted.data());
        int width = 0, height = 0;
        const std::vector<uint32_t> texels = ReadTexture(name, width, height);
        glDeleteTextures(1, &name);
        // Channels lose their low bits; a format without alpha reads opaque.
        const int lost = 8 - std::min({layout.m_nRedBits, layout.m_nGreenBits, layout.m_nBlueBits});
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x)
            {
                // The initial value is overwritten at once by the bitmap's own pixel.
                uint32_t expected = PatternTexel(0, 0);
                std::memcpy(&expected, bitmap->GetPixels() + (y * 8 + x) * 4, 4);
                // The bitmap's bytes, with red in the low byte, are rearranged into Argb's order.
                // Alpha becomes 0xFF when the layout has none, since OpenGL reads such a format as
                // opaque.
                const uint32_t argb = ((expected & 0xFF) << 16) | (expected & 0xFF00) | ((expected >> 16) & 0xFF) |
                                      (layout.HasAlpha() ? (expected & 0xFF000000) : 0xFF000000u);
                const uint32_t shown = texels[size_t(y) * 8 + x];
                const int alphaLost = layout.HasAlpha() ? 8 - layout.m_nAlphaBits : 0;
                EXPECT_TRUE(Near(shown & 0xFFFFFF, argb & 0xFFFFFF, (1 << lost)))
                    << x << ", " << y << ": " << std::hex << shown << " " << argb;
                // With 8 alpha bits the tolerance is 1 << 0 = 1. Without alpha, alphaLost is 0 and
                // the expected 0xFF must come back within 1.
                EXPECT_LE(std::abs(int(shown >> 24) - int(argb >> 24)), (1 << alphaLost)) << x << ", " << y;
            }
        ++checked;
    }
    // The count is fixed at nine, so adding or removing an uncompressed row in the driver's table
    // changes this expectation.
    EXPECT_EQ(checked, 9);
}

TEST_F(OpenGLTextures, FormatsAreChosenForThePresentationAndTheWantedAlpha)
{
    // The running driver is stopped and a new one made, so it starts with 16-bit colour and no
    // alpha.
    Stop();
    m_pGraphics = std::make_unique<CGraphics_OGL>(m_pWindow.get());
    CParams params = WindowParams32(64, 64);
    params.m_nColorBits = 16;
    params.m_nAlphaBits = 0;
    ASSERT_TRUE(Start(params));
    const struct
    {
        int alphaBits;
        GLint internalFormat;
        GLint type;
    } cases[] = {{0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5}, {4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4},
                 {1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1}, {8, GL_RGBA, GL_UNSIGNED_INT_8_8_8_8_REV}};
    for (const auto& c : cases)
    {
        // With 16 bits asked for, the alpha bits pick the layout: 0 gives 5-6-5, 1 gives 5-5-5-1,
        // 4 gives 4-4-4-4 and 8 gives 8-8-8-8 even on this 16-bit presentation.
        const int index = m_pGraphics->ChooseTextureFormat(g_PixelFormatStandard32, 16, c.alphaBits);
        const ref_ptr<CTextureFormat> chosen = m_pGraphics->GetTextureFormat(index);
        const auto* format = static_cast<const CTextureFormat_OGL*>(chosen.Get());
        EXPECT_EQ(format->GetInternalFormat(), c.internalFormat) << c.alphaBits;
        EXPECT_EQ(format->GetPixelType(), c.type) << c.alphaBits;
    }
    // An opaque 16-bit texture keeps its 5-6-5 colours.
    STextureDescription description;
    // 0xF8, 0xFC and 0x08 sit exactly on 5-6-5 steps (red 31, green 63, blue 1), and with
    // dithering off every pixel is the same. Expanded back, they come close to 0xFF, 0xFF and
    // 0x08; texel 5 is (1, 1).
    description.m_pBitmap = MakeBitmap(4, 4, [](int, int) { return DriverTest::Argb(0xFF, 0xF8, 0xFC, 0x08); });
    description.m_nAlphaBits = 0;
    description.m_nColorDither = 0;
    ref_ptr<CHardwareTexture> texture = m_pGraphics->CreateHardwareTexture(description);
    int width = 0, height = 0;
    const std::vector<uint32_t> texels =
        ReadTexture(GLuint(static_cast<CHardwareTexture_OGL*>(texture.Get())->GetTextureName()), width, height);
    EXPECT_TRUE(Near(texels[5], DriverTest::Argb(0xFF, 0xFF, 0xFF, 0x08), 8)) << std::hex << texels[5];
}

// One DXT1 block: colour 0 opaque red, colour 1 blue, the pixel rows using indices 0, 1, 2, 3.
std::vector<uint8_t> DXT1Block()
{
    // In 5-6-5, 0xF800 is full red and 0x001F full blue. Colour 0 is the larger value, so DXT1
    // uses its four-colour mode: indices 2 and 3 are blends and no pixel is transparent.
    const uint16_t red = 0xF800;
    const uint16_t blue = 0x001F;
    const uint32_t indices = 0xE4E4E4E4; // per row: 0, 1, 2, 3
    std::vector<uint8_t> block(8);
    std::memcpy(&block[0], &red, 2);
    std::memcpy(&block[2], &blue, 2);
    std::memcpy(&block[4], &indices, 4);
    return block;
}

TEST_F(OpenGLTextures, S3TCBlocksAreUploadedAsTheyAreEvenForPartialBlocks)
{
    for (int side : {2, 4})
    {
        SCOPED_TRACE(side);
        // 2 x 2 pixels still take one whole 8-byte block.
        ref_ptr<CBitmap> bitmap = BitmapOf(side, side, DXTFormat(0), DXT1Block());
        // DXTDataBytes counts whole 4 x 4 blocks, so sides 2 and 4 both need 8 bytes.
        ASSERT_EQ(bitmap->GetPixelBytes(), CBitmapIO::DXTDataBytes(side, side, 0));
        ref_ptr<CTexture> texture = MakeTexture(*m_pGraphics, bitmap.Get(), false);
        EXPECT_TRUE(Own(texture)->IsCompressed());
        glBindTexture(GL_TEXTURE_2D, GLuint(Own(texture)->GetTextureName()));
        GLint value = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &value);
        EXPECT_EQ(value, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_COMPRESSED_IMAGE_SIZE, &value);
        // Both sides leave a compressed size of 8 bytes, so the block went up unchanged rather
        // than re-encoded or padded.
        EXPECT_EQ(value, 8);

        // OpenGL decodes what the engine's decoder decodes (up to the rounding of the 5-6-5 ends).
        std::vector<uint32_t> decoded(size_t(side) * side);
        // The engine's decoder writes red in the low byte; the line below reorders that into Argb
        // before comparing.
        CBitmapIO::DecompressDXT(side, side, DXT1Block().data(), 0, decoded.data());
        int width = 0, height = 0;
        const std::vector<uint32_t> texels = Texels(texture, width, height);
        ASSERT_EQ(texels.size(), decoded.size());
        for (size_t i = 0; i < texels.size(); ++i)
        {
            const uint32_t c = decoded[i];
            const uint32_t argb = (c & 0xFF000000) | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
            EXPECT_TRUE(Near(texels[i], argb, 8)) << i << ": " << std::hex << texels[i] << " " << argb;
        }
    }
}

TEST_F(OpenGLTextures, WithoutS3TCBlocksAreDecodedIntoAnUncompressedFormat)
{
    Stop();
    // The extension is hidden before the new driver object starts, so the driver finds no S3TC
    // support.
    Platform::SetHiddenGLExtensions({"GL_EXT_texture_compression_s3tc"});
    m_pGraphics = std::make_unique<CGraphics_OGL>(m_pWindow.get());
    ASSERT_TRUE(Start(WindowParams32(64, 64)));
    ref_ptr<CTexture> texture = MakeTexture(*m_pGraphics, BitmapOf(4, 4, DXTFormat(0), DXT1Block()).Get(), false);
    EXPECT_FALSE(Own(texture)->IsCompressed());
    std::vector<uint32_t> decoded(16);
    CBitmapIO::DecompressDXT(4, 4, DXT1Block().data(), 0, decoded.data());
    int width = 0, height = 0;
    const std::vector<uint32_t> texels = Texels(texture, width, height);
    for (size_t i = 0; i < 16; ++i)
    {
        const uint32_t c = decoded[i];
        // Here the match is exact, unlike the tolerance of 8 allowed against OpenGL's own decoding
        // above.
        EXPECT_EQ(texels[i], (c & 0xFF000000) | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF)) << i;
    }
}

} // namespace
