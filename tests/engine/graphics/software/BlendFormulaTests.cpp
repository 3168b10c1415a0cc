// The five blend modes on both paths against results worked out by hand from the formulas,
// through the fill and the blit, on every instruction set; the same cases check the test model.
#include "RasterModel.h"
#include "RasterPaths.h"

#include "engine/graphics/software/Rasteriser.h"

#include <gtest/gtest.h>

using namespace Engine::Graphics;
using namespace RasterModel;

namespace
{

// One hand-worked case; the two expected fields differ where the paths round differently or treat
// alpha differently. In the "alpha 128" case the packed path blends the alpha byte like the colour
// bytes, 40 + floor(88 · 129 / 256) = 84, while the table path gives 128.
struct CBlendCase
{
    const char* what;
    // Cast to EBlendMode by the tests below. The case labels use 0 for copy, 1 add, 2
    // premultiplied, 3 alpha and 4 add alpha.
    int mode;
    uint32_t target;
    uint32_t source;
    uint32_t colour; // 0xFFFFFFFF: unmodulated
    uint32_t packed; // expected on the packed path
    uint32_t table;  // expected on the table path
};

// Opaque white. With m = (s (c + 1)) >> 8 every byte keeps its value, e.g. (200 · 256) >> 8 = 200.
// So this value both marks a case as unmodulated for the fill test and leaves texels unchanged in
// the blit.
constexpr uint32_t NONE = 0xFFFFFFFFu;

// Traced examples. Premultiplied gives s + ((d (256 − As)) >> 8), so 10 + (200 · 128 >> 8) = 110.
// Add alpha gives d + ((s (As + 1)) >> 8), so 10 + (200 · 129 >> 8) = 110, and at As 255 the byte
// 250 + 200 saturates to 255. Modulated copy gives (100 · 129) >> 8 = 50 and (50 · 1) >> 8 = 0,
// hence the packed 200, 50, 0, 128.
const CBlendCase CASES[] = {
    {"copy", 0, Pixel(1, 2, 3, 4), Pixel(200, 100, 50, 128), NONE, Pixel(200, 100, 50, 128), Pixel(200, 100, 50, 128)},
    {"add saturates", 1, Pixel(100, 200, 30, 200), Pixel(200, 100, 50, 128), NONE, Pixel(255, 255, 80, 255),
     Pixel(255, 255, 80, 255)},
    {"premultiplied, alpha 128", 2, Pixel(200, 100, 50, 0), Pixel(10, 20, 30, 128), NONE, Pixel(110, 70, 55, 128),
     Pixel(110, 70, 55, 128)},
    {"premultiplied, alpha 0 adds with saturation", 2, Pixel(250, 250, 250, 250), Pixel(10, 20, 30, 0), NONE,
     Pixel(255, 255, 255, 250), Pixel(255, 255, 255, 250)},
    {"premultiplied, alpha 255 gives the source", 2, Pixel(250, 250, 250, 250), Pixel(10, 20, 30, 255), NONE,
     Pixel(10, 20, 30, 255), Pixel(10, 20, 30, 255)},
    // Packed: d + floor((s - d) 129 / 256) on every byte; table: P(s, 128) + P(d, 127), alpha = As.
    {"alpha 128", 3, Pixel(10, 20, 30, 40), Pixel(200, 100, 50, 128), NONE, Pixel(105, 60, 40, 84),
     Pixel(105, 60, 40, 128)},
    {"alpha 0 over a lighter target rounds down", 3, Pixel(100, 100, 100, 100), Pixel(0, 0, 0, 0), NONE,
     Pixel(99, 99, 99, 99), Pixel(100, 100, 100, 0)},
    {"alpha 0 over a darker target", 3, Pixel(100, 100, 100, 100), Pixel(200, 150, 101, 0), NONE,
     Pixel(100, 100, 100, 99), Pixel(100, 100, 100, 0)},
    {"alpha 255 gives the source", 3, Pixel(200, 200, 200, 200), Pixel(1, 2, 3, 255), NONE, Pixel(1, 2, 3, 255),
     Pixel(1, 2, 3, 255)},
    {"add alpha", 4, Pixel(10, 20, 30, 40), Pixel(200, 100, 50, 128), NONE, Pixel(110, 70, 55, 104),
     Pixel(110, 70, 55, 104)},
    {"add alpha saturates", 4, Pixel(250, 10, 0, 255), Pixel(200, 100, 50, 255), NONE, Pixel(255, 110, 50, 255),
     Pixel(255, 110, 50, 255)},
    // Modulated: m = (s (c + 1)) >> 8 first.
    {"modulated copy (the table path copies the texel)", 0, Pixel(1, 2, 3, 4), Pixel(200, 100, 50, 128),
     Pixel(255, 128, 0, 255), Pixel(200, 50, 0, 128), Pixel(200, 100, 50, 128)},
    {"modulated alpha at colour alpha 128", 3, Pixel(0, 0, 0, 0), Pixel(200, 100, 50, 255), Pixel(255, 255, 255, 128),
     Pixel(100, 50, 25, 64), Pixel(100, 50, 25, 128)},
    {"modulated add", 1, Pixel(250, 0, 100, 0), Pixel(200, 100, 50, 200), Pixel(128, 255, 0, 255),
     Pixel(255, 100, 100, 200), Pixel(255, 100, 100, 200)},
    {"modulated premultiplied", 2, Pixel(200, 100, 50, 0), Pixel(20, 40, 60, 255), Pixel(255, 255, 255, 127),
     Pixel(120, 90, 85, 127), Pixel(120, 90, 85, 127)},
    {"modulated add alpha", 4, Pixel(10, 20, 30, 40), Pixel(200, 100, 50, 255), Pixel(255, 255, 255, 128),
     Pixel(110, 70, 55, 104), Pixel(110, 70, 55, 104)},
    {"white colour is no modulation", 3, Pixel(10, 20, 30, 40), Pixel(200, 100, 50, 128), 0xFFFFFFFFu,
     Pixel(105, 60, 40, 84), Pixel(105, 60, 40, 128)},
};

constexpr int SPAN = 37; // long enough for every vector width and a tail

TEST(BlendFormulas, TestModelGivesTheHandWorkedResults)
{
    // Runs the table through the test model on both paths, so the model and the hand-worked
    // numbers are known to agree before the rasteriser is compared with either.
    for (const CBlendCase& c : CASES)
    {
        EXPECT_EQ(Blend(c.target, c.source, c.mode, c.colour, true, EPath::Packed), c.packed) << c.what;
        EXPECT_EQ(Blend(c.target, c.source, c.mode, c.colour, true, EPath::Table), c.table) << c.what;
    }
}

TEST(BlendFormulas, BlitGivesEachPathsOwnResultOnEveryInstructionSet)
{
    CPathGuard guard;
    // Each instruction set available on this machine is selected in turn, and every case is run
    // through the rasteriser's blit under it.
    for (const CPathCase& path : AvailablePaths())
    {
        path.Select();
        for (const CBlendCase& c : CASES)
        {
            // A new image for each case, every pixel set to the case's target, so no earlier
            // case's result is blended over.
            CImage image(SPAN, 1);
            for (int x = 0; x < SPAN; ++x)
                image.At(x, 0) = c.target;
            // SPAN identical texels, so every pixel must come out the same whether a vector loop
            // or the scalar tail wrote it. The assertion reports the first x that differs.
            CTexels texture{SPAN, 1, std::vector<uint32_t>(SPAN, c.source)};
            BlitRect(image.Target(), texture.Source(), 0, 0, SPAN, 1, 0, 0, EBlendMode(c.mode), c.colour);
            // The selected path names which model its rounding follows, and that picks the packed
            // or the table expectation.
            const uint32_t expected = path.eModelPath == EPath::Packed ? c.packed : c.table;
            for (int x = 0; x < SPAN; ++x)
                ASSERT_EQ(image.At(x, 0), expected) << path.name << ": " << c.what << " at " << x;
        }
    }
}

TEST(BlendFormulas, FillUsesTheColourAsTheSourceWithoutModulation)
{
    CPathGuard guard;
    for (const CPathCase& path : AvailablePaths())
    {
        path.Select();
        for (const CBlendCase& c : CASES)
        {
            // FillRect takes no modulation colour, so only the unmodulated cases apply, and the
            // case's source becomes the fill colour.
            if (c.colour != NONE)
                continue;
            // Two rows, so the fill is checked past the end of the first row as well.
            CImage image(SPAN, 2);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < SPAN; ++x)
                    image.At(x, y) = c.target;
            FillRect(image.Target(), 0, 0, SPAN, 2, EBlendMode(c.mode), c.source);
            const uint32_t expected = path.eModelPath == EPath::Packed ? c.packed : c.table;
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < SPAN; ++x)
                    ASSERT_EQ(image.At(x, y), expected) << path.name << ": " << c.what << " at " << x;
        }
    }
}

TEST(BlendFormulas, CopyFillStoresTheColourAlphaIncluded)
{
    CPathGuard guard;
    for (const CPathCase& path : AvailablePaths())
    {
        path.Select();
        CImage image(5, 1);
        // Copy mode must write all four bytes of the fill value, alpha included, on every path.
        FillRect(image.Target(), 0, 0, 5, 1, EBlendMode::Copy, 0x12345678u);
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(image.At(x, 0), 0x12345678u) << path.name;
    }
}

} // namespace
