// Text drawn through the software driver: glyphs of a sprite library laid out by the text renderer
// land in the back buffer where the font's metrics put them, texel for texel.
#include "DriverTestSupport.h"

#include "engine/core/Archive.h"
#include "engine/sprites/Font.h"
#include "engine/sprites/FontDesc.h"
#include "engine/sprites/TextRenderer.h"
#include "engine/sprites/SprFile.h"
#include "tests/animsdk/SprTestSupport.h"

#include <cstring>
#include <string>
#include <vector>

using namespace DriverTest;
using Engine::Graphics::CFont;
using Engine::Graphics::CFontDesc;
using Engine::Graphics::CTextRenderer;
using Engine::Graphics::SprFile::CSprFile;

namespace
{

constexpr int GLYPH_WIDTH = 6;
constexpr int GLYPH_HEIGHT = 8;
const char16_t GLYPHS[] = u"abc";

// Glyph g's texel at (x, y) of its cell: opaque, different at every position, its texture padding
// (the outermost ring) dark. Opaque glyphs in opaque white are copied without blending, so every
// pixel of a frame shows where it landed.
uint32_t GlyphTexel(int glyph, int x, int y)
{
    const bool padding = x == 0 || y == 0 || x == GLYPH_WIDTH - 1 || y == GLYPH_HEIGHT - 1;
    const uint32_t red = uint32_t(40 + glyph * 70);
    return padding ? SprTest::RGBA(red / 4, uint32_t(x * 7), uint32_t(y * 9))
                   : SprTest::RGBA(red, uint32_t(x * 40), uint32_t(y * 30));
}

// One bitmap of the three glyph cells side by side; the sprite "glyphs" has one frame per cell.
SprTest::Bytes GlyphLibrary()
{
    AnimSDK::CAnimFile document;
    AnimSDK::CCompressionProfile* profile = SprTest::AddLosslessProfile(document);
    const CBitmapIO::CImage cells = SprTest::MakeImage(GLYPH_WIDTH * 3, GLYPH_HEIGHT, [](int x, int y) {
        return GlyphTexel(x / GLYPH_WIDTH, x % GLYPH_WIDTH, y);
    });
    AnimSDK::CAnimBitmap* bitmap = SprTest::AddBitmap(document, cells, profile);
    std::vector<AnimSDK::CAnimFramePiece> pieces;
    for (int glyph = 0; glyph < 3; ++glyph)
        pieces.push_back(SprTest::Piece(bitmap, glyph * GLYPH_WIDTH, 0, (glyph + 1) * GLYPH_WIDTH, GLYPH_HEIGHT));
    SprTest::AddSprite(document, "glyphs", pieces);
    return SprTest::WriteLibrary(document);
}

class SoftwareText : public CDriverTest
{
protected:
    void SetUp() override
    {
        CDriverTest::SetUp();
        ASSERT_TRUE(Start(WindowParams(64, 48)));
        ASSERT_TRUE(m_pGraphics->GetRenderQueue().CreateVertexBuffer());
        ASSERT_TRUE(m_pGraphics->GetRenderQueue().AllocateCommands());
    }

    ref_ptr<CSprFile> LoadGlyphs()
    {
        SprTest::CByteStream stream(GlyphLibrary());
        Engine::CArchive archive(stream.File(), false);
        ref_ptr<CSprFile> file = new CSprFile("spr/glyphs.spr", m_pGraphics.get());
        file->Read(archive);
        EXPECT_TRUE(file->CreateTextures(archive));
        return file;
    }

    // The back buffer's colours (alpha left out).
    std::vector<uint32_t> Colours() const
    {
        const auto& target = BackBuffer();
        std::vector<uint32_t> colours;
        for (int y = 0; y < target.GetHeight(); ++y)
            for (int x = 0; x < target.GetWidth(); ++x)
                colours.push_back(TargetPixel(target, x, y) & 0x00FFFFFFu);
        return colours;
    }
    // Fills the back buffer with a pattern; returns its colours.
    std::vector<uint32_t> Background()
    {
        const auto& target = BackBuffer();
        for (int y = 0; y < target.GetHeight(); ++y)
            for (int x = 0; x < target.GetWidth(); ++x)
            {
                const uint32_t pixel = Argb(0xFF, uint32_t(x * 4), uint32_t(y * 5), 0x60);
                std::memcpy(target.GetPixels() + y * target.GetPitch() + x * 4, &pixel, 4);
            }
        return Colours();
    }
    // Puts glyph g's frame with its top-left corner at (left, top) into the picture.
    static void Stamp(std::vector<uint32_t>& picture, int glyph, int left, int top)
    {
        for (int y = 0; y < GLYPH_HEIGHT; ++y)
            for (int x = 0; x < GLYPH_WIDTH; ++x)
            {
                const uint32_t texel = GlyphTexel(glyph, x, y);
                picture[size_t(top + y) * 64 + size_t(left + x)] =
                    ((texel & 0xFF) << 16) | (texel & 0xFF00) | ((texel >> 16) & 0xFF);
            }
    }
};

TEST_F(SoftwareText, GlyphsLandWhereTheMetricsPutThemPixelForPixel)
{
    ref_ptr<CSprFile> file = LoadGlyphs();
    CFontDesc description;
    for (const char16_t* c = GLYPHS; *c; ++c)
        description.m_Chars.push_back(CFontDesc::SChar{*c, 0, 0, -1});
    // 'b' sits one pixel low.
    description.m_Chars[1].m_nOffsetY = 1;
    description.m_rcTexturePadding = Engine::Geometry::CRect(1, 1, 1, 1);
    description.m_rcLetterPadding = Engine::Geometry::CRect(1, 0, 1, 3);
    description.m_strSprite = "glyphs";
    ref_ptr<CFont> font = m_pGraphics->CreateFont(file.Get(), description);
    // Advance 6 - 2 = 4, with the letter paddings 6; line height 8 + 3 - 2 = 9.
    ASSERT_EQ(font->GetCharWidth(u'a'), 6);
    ASSERT_EQ(font->GetLineHeight(), 9);

    std::vector<uint32_t> expected = Background();
    {
        CTextRenderer renderer(m_pGraphics.get());
        renderer.SetFont(font.Get());
        renderer.DrawText(3, 5, u"abc\ncab", -1, 0, 0, 1, 1, 0, 0);
        // Right-aligned in a box 60 wide: 12 wide, so from 48.
        renderer.DrawText(0, 30, u"ab", -1, 60, 0, 1, 1, Engine::Graphics::TEXT_RIGHT, 0);
    }
    // A glyph's frame lies at the pen plus (letter padding left - texture padding left) across and
    // (letter padding top - texture padding top + its offset) down.
    Stamp(expected, 0, 3, 4);
    Stamp(expected, 1, 9, 5);
    Stamp(expected, 2, 15, 4);
    Stamp(expected, 2, 3, 13);
    Stamp(expected, 0, 9, 13);
    Stamp(expected, 1, 15, 14);
    Stamp(expected, 0, 48, 29);
    Stamp(expected, 1, 54, 30);
    const std::vector<uint32_t> drawn = Colours();
    ASSERT_EQ(drawn.size(), expected.size());
    for (size_t i = 0; i < drawn.size(); ++i)
        ASSERT_EQ(drawn[i], expected[i]) << "at " << i % 64 << "," << i / 64;
}

} // namespace
