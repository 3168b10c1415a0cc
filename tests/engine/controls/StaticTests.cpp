// Statics: the text layout of the style keywords, the text drawn in the whole window, the picture
// frame of m_nFrame, and a static never taking the focus.
#include "ControlsTestSupport.h"

#include "engine/controls/Static.h"
#include "engine/sprites/TextRenderer.h"

#include <gtest/gtest.h>

namespace
{
using namespace ControlsTest;
using namespace Engine::Controls;
using namespace Engine::Graphics;

// MakeStatic places a 100 x 40 static at desktop (100, 100) with ID 1 and the default style plus
// the keywords of a case.
class Statics : public ControlsFixture
{
protected:
    ref_ptr<CStatic> MakeStatic(uint32_t extraStyle, const char* text = "ab")
    {
        ref_ptr<CStatic> control = new CStatic();
        ref_ptr<Engine::Controls::CDesktop> desktop = m_Manager.GetDesktop();
        control->Create(&m_Manager, desktop.Get(), 100, 100, 100, 40, text, CStatic::DEFAULT_STYLE | extraStyle, 1);
        return control;
    }
};

// TOP drops the vertical centring, and TOP with BOTTOM also reads as top; any two of LEFT, RIGHT
// and MIDDLE give left alignment; WORDWRAP only adds word wrapping.
TEST_F(Statics, TheKeywordsGiveTheTextLayout)
{
    const struct
    {
        uint32_t m_nStyle;
        uint32_t m_nLayout;
    } cases[] = {
        {0, TEXT_VCENTER | TEXT_CENTER},
        {STATIC_TOP, TEXT_CENTER},
        {STATIC_BOTTOM, TEXT_BOTTOM | TEXT_CENTER},
        {STATIC_TOP | STATIC_BOTTOM, TEXT_CENTER},
        {STATIC_LEFT, TEXT_VCENTER},
        {STATIC_RIGHT, TEXT_VCENTER | TEXT_RIGHT},
        {STATIC_MIDDLE, TEXT_VCENTER | TEXT_JUSTIFY},
        {STATIC_LEFT | STATIC_RIGHT, TEXT_VCENTER},
        {STATIC_LEFT | STATIC_MIDDLE, TEXT_VCENTER},
        {STATIC_RIGHT | STATIC_MIDDLE, TEXT_VCENTER},
        {STATIC_LEFT | STATIC_RIGHT | STATIC_MIDDLE, TEXT_VCENTER},
        {STATIC_WORDWRAP, TEXT_VCENTER | TEXT_CENTER | TEXT_WORD_WRAP},
        {STATIC_MIDDLE | STATIC_WORDWRAP | STATIC_BOTTOM, TEXT_BOTTOM | TEXT_JUSTIFY | TEXT_WORD_WRAP},
        {STATIC_RIGHT | STATIC_TOP | STATIC_WORDWRAP, TEXT_RIGHT | TEXT_WORD_WRAP},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CStatic::GetTextLayout(c.m_nStyle), c.m_nLayout) << "style " << std::hex << c.m_nStyle;
}

// Two 10 x 10 glyphs make a text 20 wide: centred, x = 100 + (100 - 20) / 2 = 140 and y = 100 +
// (40 - 10) / 2 = 115; right and bottom give 200 - 20 = 180 and 140 - 10 = 130.
TEST_F(Statics, TheTextFillsTheWholeWindowInTheStaticsColour)
{
    ref_ptr<CFont> font = MakeSymbolFont(&m_Graphics, u"ab", 10, 10);
    const struct
    {
        uint32_t m_nStyle;
        int m_nX;
        int m_nY;
    } cases[] = {
        {0, 140, 115},
        {STATIC_LEFT | STATIC_TOP, 100, 100},
        {STATIC_RIGHT | STATIC_BOTTOM, 180, 130},
        // A frame style adds no inset: the text keeps the whole window.
        {STYLE_BORDER | STATIC_LEFT | STATIC_TOP, 100, 100},
    };
    for (const auto& c : cases)
    {
        ref_ptr<CStatic> control = MakeStatic(c.m_nStyle);
        control->SetFont(font.Get(), false);
        control->m_dwTextColor = 0xFF102030;
        EXPECT_EQ(control->GetClientRect().right - control->GetClientRect().left, 100);
        m_Graphics.draws.clear();
        m_Manager.DrawControl(control.Get(), nullptr);
        const std::vector<SQuadRecord> quads = m_Graphics.Quads();
        ASSERT_FALSE(quads.empty()) << std::hex << c.m_nStyle;
        // The glyphs are the last two quads (a border comes first).
        const SQuadRecord& first = quads[quads.size() - 2];
        EXPECT_EQ(first.m_Rect, CRect(c.m_nX, c.m_nY, c.m_nX + 10, c.m_nY + 10)) << std::hex << c.m_nStyle;
        EXPECT_EQ(first.m_nColor, 0xFF102030u);
        control->Destroy();
    }

    // Without a font nothing is drawn.
    ref_ptr<CStatic> plain = MakeStatic(0);
    m_Graphics.draws.clear();
    m_Manager.DrawControl(plain.Get(), nullptr);
    EXPECT_TRUE(m_Graphics.Quads().empty());
}

TEST_F(Statics, ThePictureFrameIsTheFrameFieldWithinTheCount)
{
    CStatic control;
    const struct
    {
        int m_nFrame;
        int m_nCount;
        int m_nShown;
    } cases[] = {{-1, 3, -1}, {0, 3, 0}, {2, 3, 2}, {5, 3, 2}, {5, 1, 0}, {3, 0, 0}};
    for (const auto& c : cases)
    {
        control.m_nFrame = c.m_nFrame;
        EXPECT_EQ(control.GetPictureFrame(c.m_nCount), c.m_nShown) << c.m_nFrame << " of " << c.m_nCount;
    }
}

TEST_F(Statics, AStaticNeverTakesTheFocus)
{
    // STYLE_TABSTOP is set on purpose: even a tab stop static refuses the focus.
    ref_ptr<CStatic> control = MakeStatic(STYLE_TABSTOP);
    ref_ptr<CBaseControl> desktop = m_Manager.GetDesktop();
    m_Manager.SetFocus(desktop.Get());
    EXPECT_FALSE(m_Manager.SetFocus(control.Get()));
    EXPECT_EQ(m_Manager.GetFocus(), desktop.Get());
    // A click on it leaves the focus where it was.
    m_Input.Poll(150, 120, false);
    m_Manager.ProcessInput();
    m_Input.Poll(150, 120, true);
    m_Manager.ProcessInput();
    EXPECT_EQ(m_Manager.GetFocus(), desktop.Get());
}

} // namespace
