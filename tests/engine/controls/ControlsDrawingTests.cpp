// The painter's classic look as the quads it draws, the draw context's clip stack, and the frame
// of a control.
#include "ControlsTestSupport.h"

#include "engine/controls/ControlsDrawing.h"

#include <gtest/gtest.h>

namespace
{
using namespace ControlsTest;
using namespace Engine::Controls;
using Strings = std::vector<std::string>;

// Every test draws through one context that the fixture owns, so queued quads and clip state carry
// over from one call to the next unless Drawn() or PopClip clears them.
class Painter : public ControlsFixture
{
protected:
    // The origin is (0,0), the clip is empty and clipping is off, so quads reach the graphics stub
    // at exactly the coordinates the painter passes.
    Painter() : m_Context(&m_Graphics, &m_Manager) { m_Context.SetState(Engine::Geometry::CPoint(0, 0), CRect(), false); }

    // The painter pointer is dereferenced without a check, so the fixture's manager must already
    // have one.
    CControlsDrawing& Paint() { return *m_Manager.GetPainter(); }
    Strings Drawn()
    {
        // The flush must come first, because the context queues quads: the BF_ADJUST case shows
        // the graphics stub still empty until a flush.
        m_Context.Flush();
        Strings out = m_Graphics.Described();
        // The record is cleared so that each expectation sees only the quads from the calls made
        // since the last Drawn().
        m_Graphics.draws.clear();
        return out;
    }

    CControlsDrawContext m_Context;
};

TEST_F(Painter, ButtonFacesAndThreeDimensionalFrames)
{
    // Unpushed, the 10x10 button gets the face fill inset by two (2,2 6x6). The top-left is light
    // on the outside and white on the inside; the bottom-right is black on the outside and grey on
    // the inside. The top line is 9 long and the right line is a full 10 tall at x = 9.
    Paint().DrawButton(m_Context, 0, 0, 10, 10, false);
    EXPECT_EQ(Drawn(), (Strings{"(2,2 6x6) FFC8D0D4", "(0,0 9x1) FFC8D0D4", "(0,1 1x8) FFC8D0D4", "(1,1 8x1) FFFFFFFF",
                                "(1,2 1x7) FFFFFFFF", "(0,9 9x1) FF000000", "(9,0 1x10) FF000000",
                                "(1,8 7x1) FF808080", "(8,1 1x8) FF808080"}));
    // Pushed changes only the top-left pair, to black outside and grey inside. The face fill and
    // the bottom-right lines are the same as unpushed.
    Paint().DrawButton(m_Context, 0, 0, 10, 10, true);
    EXPECT_EQ(Drawn(), (Strings{"(2,2 6x6) FFC8D0D4", "(0,0 9x1) FF000000", "(0,1 1x8) FF000000", "(1,1 8x1) FF808080",
                                "(1,2 1x7) FF808080", "(0,9 9x1) FF000000", "(9,0 1x10) FF000000",
                                "(1,8 7x1) FF808080", "(8,1 1x8) FF808080"}));
    // The last two arguments act as right and bottom, not width and height: from (10,20) the top
    // line is 30 - 10 - 1 = 19 long, and the right line at x = 29 is 30 - 20 = 10 tall. True puts
    // grey and black at the top-left and white and face at the bottom-right.
    Paint().DrawFrame3D(m_Context, 10, 20, 30, 30, true);
    EXPECT_EQ(Drawn(), (Strings{"(10,20 19x1) FF808080", "(10,21 1x8) FF808080", "(11,21 18x1) FF000000",
                                "(11,22 1x7) FF000000", "(10,29 19x1) FFFFFFFF", "(29,20 1x10) FFFFFFFF",
                                "(11,28 17x1) FFC8D0D4", "(28,21 1x8) FFC8D0D4"}));
    // False mirrors the colours: face and white at the top-left, black and grey at the
    // bottom-right, over the same quads.
    Paint().DrawFrame3D(m_Context, 10, 20, 30, 30, false);
    EXPECT_EQ(Drawn(), (Strings{"(10,20 19x1) FFC8D0D4", "(10,21 1x8) FFC8D0D4", "(11,21 18x1) FFFFFFFF",
                                "(11,22 1x7) FFFFFFFF", "(10,29 19x1) FF000000", "(29,20 1x10) FF000000",
                                "(11,28 17x1) FF808080", "(28,21 1x8) FF808080"}));
}

TEST_F(Painter, EdgesOfBothTypesWithEachFlag)
{
    struct SCase
    {
        // The edge type is passed through unchanged; the case comments call 5 raised and 10
        // sunken.
        int edge;
        int flags;
        Strings quads;
    };
    // Every case edges the box (10,10)-(20,20). With all four sides, the outer bottom line starts
    // one pixel left, at x = 9. The inner lines start one pixel in and are 8 long, two shorter
    // than the outer ones.
    const SCase cases[] = {
        // Raised, all sides: light and white at the top-left, dark shadow and shadow at the bottom-right.
        {5, BF_RECT, {"(10,10 10x1) FFC8D0D4", "(10,10 1x10) FFC8D0D4", "(9,19 10x1) FF404040", "(19,10 1x10) FF404040",
                      "(11,11 8x1) FFFFFFFF", "(11,11 1x8) FFFFFFFF", "(10,18 8x1) FF808080", "(18,11 1x8) FF808080"}},
        // Sunken: shadow and dark shadow at the top-left, white and light at the bottom-right.
        {10, BF_RECT, {"(10,10 10x1) FF808080", "(10,10 1x10) FF808080", "(9,19 10x1) FFFFFFFF", "(19,10 1x10) FFFFFFFF",
                       "(11,11 8x1) FF404040", "(11,11 1x8) FF404040", "(10,18 8x1) FFC8D0D4", "(18,11 1x8) FFC8D0D4"}},
        // One side at a time: no corner adjustment.
        {5, BF_LEFT, {"(10,10 1x10) FFC8D0D4", "(11,10 1x10) FFFFFFFF"}},
        {5, BF_TOP, {"(10,10 10x1) FFC8D0D4", "(10,11 10x1) FFFFFFFF"}},
        {10, BF_RIGHT, {"(19,10 1x10) FFFFFFFF", "(18,10 1x10) FFC8D0D4"}},
        {10, BF_BOTTOM, {"(9,19 10x1) FFFFFFFF", "(9,18 10x1) FFC8D0D4"}},
        // Soft swaps the top-left colours.
        {5, BF_TOP | BF_SOFT, {"(10,10 10x1) FFFFFFFF", "(10,11 10x1) FFC8D0D4"}},
        {10, BF_LEFT | BF_SOFT, {"(10,10 1x10) FF404040", "(11,10 1x10) FF808080"}},
        // Flat: shadow outside, face inside; mono: window frame outside, window inside.
        {5, BF_TOP | BF_FLAT, {"(10,10 10x1) FF808080", "(10,11 10x1) FFC8D0D4"}},
        {10, BF_TOP | BF_MONO, {"(10,10 10x1) FF000000", "(10,11 10x1) FFFFFFFF"}},
        // The middle fill inside the two-pixel edge, in the face colour (the window colour when mono).
        {5, BF_RECT | BF_MIDDLE, {"(10,10 10x1) FFC8D0D4", "(10,10 1x10) FFC8D0D4", "(9,19 10x1) FF404040",
                                  "(19,10 1x10) FF404040", "(11,11 8x1) FFFFFFFF", "(11,11 1x8) FFFFFFFF",
                                  "(10,18 8x1) FF808080", "(18,11 1x8) FF808080", "(12,12 6x6) FFC8D0D4"}},
        {10, BF_LEFT | BF_MIDDLE | BF_MONO, {"(10,10 1x10) FF000000", "(11,10 1x10) FFFFFFFF", "(12,10 8x10) FFFFFFFF"}},
    };
    for (const SCase& c : cases)
    {
        // Drawn() flushes after every case, so no case's quads spill into the next.
        Paint().DrawEdge(m_Context, 10, 10, 20, 20, c.edge, c.flags);
        // The flags are printed in hex so that a failing case can be told apart by its bit set.
        EXPECT_EQ(Drawn(), c.quads) << "edge " << c.edge << " flags " << std::hex << c.flags;
    }
    // The adjust flag leaves the lines queued.
    Paint().DrawEdge(m_Context, 10, 10, 20, 20, 5, BF_TOP | BF_ADJUST);
    // Nothing has reached the graphics stub yet; the following Drawn() flushes the two queued
    // lines.
    EXPECT_TRUE(m_Graphics.Quads().empty());
    EXPECT_EQ(Drawn(), (Strings{"(10,10 10x1) FFC8D0D4", "(10,11 10x1) FFFFFFFF"}));
}

TEST_F(Painter, FrameControlsMeasureAndDrawTheirGlyphs)
{
    // No symbol font: glyphs count as 10 x 10 and nothing is drawn of them.
    CRect measured;
    Paint().DrawFrameControl(m_Context, measured, DFC_CAPTION, DFCS_MEASURE);
    // With no symbol font the glyph counts as 10x10, and the measure adds 6 across and 3 down: 16
    // x 13.
    EXPECT_EQ(measured, CRect(0, 0, 16, 13));

    // The font is built from the fixture helper with these two glyphs at 8x9, and the manager
    // takes it next.
    ref_ptr<Engine::Graphics::CFont> font = MakeSymbolFont(&m_Graphics, u"r5", 8, 9);
    m_Manager.SetSymbolFont(font.Get());
    Paint().DrawFrameControl(m_Context, measured, DFC_CAPTION, DFCS_MEASURE);
    // The same padding over the font's 8x9 glyphs gives 8 + 6 = 14 by 9 + 3 = 12.
    EXPECT_EQ(measured, CRect(0, 0, 14, 12));
    EXPECT_TRUE(Drawn().empty()) << "measuring draws nothing";

    // Type 3 state 4 has no glyph: only the raised edge with its middle.
    CRect box(0, 0, 20, 20);
    Paint().DrawFrameControl(m_Context, box, DFC_SCROLL, 4);
    const Strings raised = Drawn();
    // The reference is drawn through DrawEdge on the same box, so the two quad lists must match
    // one for one.
    Paint().DrawEdge(m_Context, 0, 0, 20, 20, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    EXPECT_EQ(raised, Drawn());
    // That is eight edge lines plus the middle fill.
    EXPECT_EQ(raised.size(), 9u);

    // Scroll arrow up (glyph '5'): the edge, then the glyph centred, one pixel further when pushed.
    Paint().DrawFrameControl(m_Context, box, DFC_SCROLL, 0);
    Strings arrow = Drawn();
    ASSERT_EQ(arrow.size(), 10u);
    // The glyph is centred in the 20x20 box: (20 - 8) / 2 = 6 across and (20 - 9) / 2 = 5.5,
    // truncated to 5, down. It is the last quad, drawn after the edge.
    EXPECT_EQ(arrow.back(), "(6,5 8x9) FF000000");
    Paint().DrawFrameControl(m_Context, box, DFC_SCROLL, DFCS_PUSHED);
    arrow = Drawn();
    ASSERT_FALSE(arrow.empty());
    EXPECT_EQ(arrow.back(), "(7,6 8x9) FF000000");
    // The top outer line of a sunken edge is grey and spans the full 20 pixels.
    EXPECT_EQ(arrow.front(), "(0,0 20x1) FF808080") << "pushed boxes are sunken";

    // The font dies: the painter no longer draws its glyphs.
    font.Reset();
    EXPECT_EQ(m_Manager.GetSymbolFont(), nullptr);
    Paint().DrawFrameControl(m_Context, box, DFC_SCROLL, 0);
    // Only the edge and its middle are drawn, with no glyph quad.
    EXPECT_EQ(Drawn().size(), 9u);
}

TEST_F(Painter, CheckAndRadioIndicatorsAreLayersOfTheSymbolFont)
{
    CRect box(0, 0, 20, 20);
    Paint().DrawFrameControl(m_Context, box, DFC_BUTTON, DFCS_CHECKED);
    // Unlike the caption case, a button with no symbol font draws nothing at all, not even an
    // edge.
    EXPECT_TRUE(Drawn().empty()) << "without a symbol font nothing is drawn";

    std::u16string glyphs;
    // Thirteen consecutive code units, 98 through 110, serve as the font's glyphs.
    for (char16_t c = 98; c <= 110; ++c)
        glyphs += c;
    ref_ptr<Engine::Graphics::CFont> font = MakeSymbolFont(&m_Graphics, glyphs, 12, 13);
    m_Manager.SetSymbolFont(font.Get());

    CRect measured;
    Paint().DrawFrameControl(m_Context, measured, DFC_BUTTON, DFCS_MEASURE);
    // The button measure is the bare glyph size, with none of the caption's padding.
    EXPECT_EQ(measured, CRect(0, 0, 12, 13));

    struct SCase
    {
        int state;
        Strings quads;
    };
    // Each layer is a whole 12x13 glyph centred in the box: (20 - 12) / 2 = 4 and (20 - 13) / 2 =
    // 3. The layers come in the listed colour order, five for the plain and inactive cases and six
    // for the checked radio.
    const SCase cases[] = {
        {0, {"(4,3 12x13) FFFFFFFF", "(4,3 12x13) FF808080", "(4,3 12x13) FFFFFFFF", "(4,3 12x13) FF000000",
             "(4,3 12x13) FFC8D0D4"}},
        {DFCS_INACTIVE | DFCS_CHECKED, {"(4,3 12x13) FF808080", "(4,3 12x13) FFFFFFFF", "(4,3 12x13) FF000000",
                                        "(4,3 12x13) FFC8D0D4", "(4,3 12x13) FF000000"}},
        {DFCS_BUTTONRADIO | DFCS_CHECKED, {"(4,3 12x13) FFFFFFFF", "(4,3 12x13) FF808080", "(4,3 12x13) FFFFFFFF",
                                           "(4,3 12x13) FF000000", "(4,3 12x13) FFC8D0D4", "(4,3 12x13) FF000000"}},
    };
    for (const SCase& c : cases)
    {
        Paint().DrawFrameControl(m_Context, box, DFC_BUTTON, c.state);
        EXPECT_EQ(Drawn(), c.quads) << "state " << std::hex << c.state;
    }
}

TEST_F(Painter, TheClipStackRestoresEachLevel)
{
    // An empty stack reports failure and leaves clipping off.
    EXPECT_FALSE(m_Context.PopClip()) << "an empty stack";
    EXPECT_FALSE(m_Context.IsClipOn());

    // Clipping off: the origin is set, then each push moves it and narrows the clip.
    m_Context.PushClip(100, 50, 0, 0, 200, 100);
    // Clipping is turned on at the current origin, so that later pushes have a clip to narrow.
    m_Context.SetState(m_Context.GetOrigin(), CRect(0, 0, 200, 100), true);
    // The old clip (0,0,200,100), seen from the new origin 10 pixels further on, is
    // (-10,-10,190,90). Intersected with (0,0,500,40), it gives (0,0,190,40).
    m_Context.PushClip(10, 10, 0, 0, 500, 40);
    EXPECT_EQ(m_Context.GetOrigin(), Engine::Geometry::CPoint(110, 60));
    EXPECT_EQ(m_Context.GetClip(), CRect(0, 0, 190, 40));
    // Shifted by 5, the clip becomes (-5,-5,185,35). Intersected with (-20,-20,30,30), it gives
    // (-5,-5,30,30), at origin (115,65).
    m_Context.PushClip(5, 5, -20, -20, 30, 30);
    EXPECT_EQ(m_Context.GetOrigin(), Engine::Geometry::CPoint(115, 65));
    EXPECT_EQ(m_Context.GetClip(), CRect(-5, -5, 30, 30));
    m_Context.FillRect(0xFF112233, -50, -50, 500, 500);
    // The fill is cut to the local clip (-5,-5,30,30) and moved by the origin: (110,60), 35 pixels
    // each way.
    EXPECT_EQ(Drawn(), (Strings{"(110,60 35x35) FF112233"}));

    ASSERT_TRUE(m_Context.PopClip());
    EXPECT_EQ(m_Context.GetOrigin(), Engine::Geometry::CPoint(110, 60));
    EXPECT_EQ(m_Context.GetClip(), CRect(0, 0, 190, 40));
    ASSERT_TRUE(m_Context.PopClip());
    EXPECT_EQ(m_Context.GetOrigin(), Engine::Geometry::CPoint(100, 50));
    EXPECT_EQ(m_Context.GetClip(), CRect(0, 0, 200, 100));
    // The last four arguments of the fill are a width and a height, so 500x500 is cut back to the
    // 200x100 clip at (100,50).
    m_Context.FillRect(0xFF112233, 0, 0, 500, 500);
    EXPECT_EQ(Drawn(), (Strings{"(100,50 200x100) FF112233"}));
    ASSERT_TRUE(m_Context.PopClip());
    // The last pop restores the state recorded by the first push: clipping off at origin (0,0).
    EXPECT_FALSE(m_Context.IsClipOn());
    EXPECT_EQ(m_Context.GetOrigin(), Engine::Geometry::CPoint(0, 0));
    EXPECT_FALSE(m_Context.PopClip());
}

TEST_F(Painter, ControlFramesByStyle)
{
    struct SCase
    {
        uint32_t style;
        Strings quads;
    };
    // Each control is 40x30. A border draws black lines whose sides fit between the top and bottom
    // lines, 28 tall. A thick frame uses the face colour with full-height sides. A caption fills a
    // band 18 high, starting one pixel in when there is a border.
    const SCase cases[] = {
        {0, {}},
        {STYLE_BORDER, {"(0,0 40x1) FF000000", "(0,29 40x1) FF000000", "(0,1 1x28) FF000000", "(39,1 1x28) FF000000"}},
        {STYLE_THICKFRAME, {"(0,0 40x1) FFC8D0D4", "(0,29 40x1) FFC8D0D4", "(0,0 1x30) FFC8D0D4", "(39,0 1x30) FFC8D0D4"}},
        // A caption alone: the gradient over the full width at the top, no lines.
        {STYLE_CAPTION, {"(0,0 40x18) FF6A240A"}},
        {STYLE_BORDER | STYLE_CAPTION, {"(0,0 40x1) FF000000", "(0,29 40x1) FF000000", "(0,1 1x28) FF000000",
                                        "(39,1 1x28) FF000000", "(1,1 38x18) FF6A240A"}},
    };
    for (const SCase& c : cases)
    {
        ref_ptr<CBaseControl> control = new CBaseControl();
        control->Create(&m_Manager, nullptr, 0, 0, 40, 30, "", c.style, 0);
        control->DrawFrame(m_Context);
        EXPECT_EQ(Drawn(), c.quads) << std::hex << c.style;
    }
    ref_ptr<CBaseControl> caption = new CBaseControl();
    caption->Create(&m_Manager, nullptr, 0, 0, 40, 30, "", STYLE_CAPTION, 0);
    caption->DrawFrame(m_Context);
    // The quads are flushed straight to the stub here, because the descriptions do not carry the
    // right-hand colour checked next.
    m_Context.Flush();
    ASSERT_EQ(m_Graphics.Quads().size(), 1u);
    EXPECT_EQ(m_Graphics.Quads()[0].m_nRightColor, 0xFFEFC9A5u) << "the gradient's right end";
}

} // namespace
