// Text layout, in glyphs per second (the "glyphs" counter): a paragraph of about 2000 characters
// laid out with a 96-glyph bitmap font and queued through the render queue of a driver that draws
// nothing, so that the figure is the layout's and the queue's own cost:
//  - plain: lines cut at line feeds, each measured and placed, no wrapping;
//  - wrapped: the same words wrapped into a 400-pixel box by the line-breaking rules;
//  - justified: wrapped and justified;
//  - measured: wrapped, measured only (nothing queued).
#include "engine/sprites/Font.h"
#include "engine/sprites/FontDesc.h"
#include "engine/graphics/Graphics.h"
#include "engine/sprites/TextRenderer.h"
#include "engine/graphics/VertexBuffer.h"
#include "engine/sprites/SprFile.h"
#include "tests/support/NullGraphics.h"
#include "tests/animsdk/SprTestSupport.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace Engine;
using namespace Engine::Graphics;
using Tests::CNullGraphics;

namespace
{

constexpr float BOX_WIDTH = 400.0f;

// The graphics object, a font of the 96 printable ASCII characters (5 to 12 pixels wide, 16 high,
// with a few kerning pairs) and a renderer, made once.
struct SSetUp
{
    CNullGraphics graphics;
    ref_ptr<SprFile::CSprFile> file;
    ref_ptr<CFont> font;
    std::unique_ptr<CTextRenderer> renderer;
    std::u16string paragraph;
    // Characters that become glyphs.
    int glyphs = 0;

    SSetUp()
    {
        graphics.GetRenderQueue().CreateVertexBuffer();
        graphics.GetRenderQueue().AllocateCommands();
        file = new SprFile::CSprFile("spr/bench.spr", &graphics);
        CFontDesc description;
        std::vector<AnimSDK::CAnimFramePiece> pieces;
        for (char16_t c = 32; c < 128; ++c)
        {
            pieces.push_back(SprTest::Piece(nullptr, 0, 0, 5 + c % 8, 16));
            description.m_Chars.push_back(CFontDesc::SChar{c, 0, 0, -1});
        }
        description.m_KerningPairs = {{u'A', u'V', -2}, {u'T', u'o', -1}, {u'V', u'a', -1}};
        description.m_rcLetterPadding = Geometry::CRect(1, 0, 1, 2);
        description.m_strSprite = "glyphs";
        SprTest::AddSprite(file->GetDocument(), "glyphs", pieces);
        font = graphics.CreateFont(file.Get(), description);
        renderer = std::make_unique<CTextRenderer>(&graphics);
        renderer->SetFont(font.Get());

        static const char16_t* const words[] = {u"layout", u"of",   u"the",  u"AVa", u"glyphs", u"To",
                                                u"wrapped", u"text", u"in",  u"a",   u"box",    u"justified,"};
        uint32_t seed = 12345;
        int column = 0;
        while (paragraph.size() < 2000)
        {
            seed = seed * 1664525u + 1013904223u;
            const std::u16string word = words[(seed >> 16) % 12];
            paragraph += word;
            column += int(word.size()) + 1;
            // Lines of about 60 characters for the plain layout; wrapping treats the line feeds as
            // paragraph ends.
            paragraph += column > 60 ? u'\n' : u' ';
            if (column > 60)
                column = 0;
        }
        for (char16_t c : paragraph)
            glyphs += c != u'\n' ? 1 : 0;
    }
};

SSetUp& Shared()
{
    static SSetUp setUp;
    return setUp;
}

void RunLayout(benchmark::State& state, uint32_t flags)
{
    SSetUp& setUp = Shared();
    CTextRenderer& renderer = *setUp.renderer;
    for (auto _ : state)
    {
        renderer.DrawText(0, 0, setUp.paragraph.c_str(), int(setUp.paragraph.size()), BOX_WIDTH, 600, 1, 1, flags,
                          0);
        renderer.GetBatch()->FlushIfBatching();
        benchmark::ClobberMemory();
    }
    state.counters["glyphs"] =
        benchmark::Counter(double(state.iterations()) * setUp.glyphs, benchmark::Counter::kIsRate);
}

void BM_TextPlain(benchmark::State& state)
{
    RunLayout(state, 0);
}
BENCHMARK(BM_TextPlain);

void BM_TextWrapped(benchmark::State& state)
{
    RunLayout(state, TEXT_WORD_WRAP);
}
BENCHMARK(BM_TextWrapped);

void BM_TextJustified(benchmark::State& state)
{
    RunLayout(state, TEXT_WORD_WRAP | TEXT_JUSTIFY);
}
BENCHMARK(BM_TextJustified);

void BM_TextMeasured(benchmark::State& state)
{
    RunLayout(state, TEXT_WORD_WRAP | TEXT_MEASURE);
}
BENCHMARK(BM_TextMeasured);

} // namespace
