// The game's controls drawn on the quad-keeping driver and fed with input: the button's picture
// frame by state and its centred text, the edit typing capitals, the static's keywords as text
// layout and its plain text without children, the volume slider's thumb on its track, and the
// players list cut at its client bottom with the selected row's colour.
#include "DialogTestSupport.h"

#include "engine/controls/Button.h"
#include "engine/controls/Static.h"
#include "engine/sprites/Font.h"
#include "engine/sprites/SprFileManager.h"
#include "engine/sprites/TextRenderer.h"
#include "game/screens/PlayersList.h"
#include "game/screens/PuzzleButton.h"
#include "game/screens/PuzzleEdit.h"
#include "game/screens/PuzzleSliders.h"
#include "game/screens/PuzzleStatic.h"
#include "tests/support/ThrownMessage.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using namespace DialogTest;
using namespace Engine::Controls;

constexpr uint32_t SHOWN = STYLE_CHILD | STYLE_VISIBLE;

class GameControls : public DialogFixture
{
protected:
    // The left edge of the quad drawn for a 4 x 4 object at x = 100 tells the frame.
    int DrawnFrame()
    {
        // Drawn() is called first and its result dropped, as elsewhere in these tests, so that the
        // quads read after the draw come from this draw only.
        Drawn();
        m_Manager.DrawControl(nullptr, nullptr);
        const std::vector<SQuadRecord> quads = m_Graphics.Quads();
        // Clearing the record here lets the next call start from nothing even when the caller
        // draws no more in between.
        m_Graphics.draws.clear();
        // Any count but one gives -1, a frame no case expects, so a missing picture or an extra
        // quad fails the comparison instead of reading the wrong quad.
        if (quads.size() != 1)
            return -1;
        // For example, a left edge at 102 gives frame 2, the frame the "four" object shows when
        // pressed or checked.
        return quads[0].m_Rect.left - 100;
    }
};

TEST_F(GameControls, TheButtonShowsTheFrameOfItsState)
{
    // Both objects sit on the same spot; the cases expect frame 0 from "one" in every state, while
    // "four" has a frame for each of plain, hover, pressed and disabled.
    Load("layer l\nobject sprite four at=100,100 size=4,4 pivot=0,0 sprite=four\n"
         "object sprite one at=100,100 size=4,4 pivot=0,0 sprite=one\n");
    // Each state is turned into style bits and input by the steps of the loop below.
    enum EState
    {
        PLAIN,
        DISABLED,
        PRESSED,
        CHECKED_RADIO,
        UNCHECKED_RADIO,
        CHECKED_BOX,
        HOVER,
        HOVER_INACTIVE,
        DISABLED_PRESSED_HOVER,
    };
    // Expected frames: 0 plain, 1 under the mouse, 2 pressed or checked, 3 disabled, and 0 for a
    // one-frame sprite whatever the state.
    const struct
    {
        const char* m_pName;
        const char* m_pObject;
        EState m_State;
        int m_nFrame;
    } cases[] = {
        {"plain", "four", PLAIN, 0},
        {"disabled, four frames", "four", DISABLED, 3},
        {"disabled, one frame", "one", DISABLED, 0},
        {"pressed", "four", PRESSED, 2},
        {"pressed, one frame", "one", PRESSED, 0},
        {"checked radio, not pressed", "four", CHECKED_RADIO, 2},
        {"unchecked radio", "four", UNCHECKED_RADIO, 0},
        {"checked box", "four", CHECKED_BOX, 2},
        {"under the mouse", "four", HOVER, 1},
        {"under the mouse while inactive", "four", HOVER_INACTIVE, 0},
        {"disabled wins", "four", DISABLED_PRESSED_HOVER, 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        // A fresh parent for each case keeps the previous case's button and any STATE_INACTIVE set
        // on the parent from reaching this case.
        NewParent();
        uint32_t style = SHOWN;
        if (c.m_State == DISABLED || c.m_State == DISABLED_PRESSED_HOVER)
            style |= STYLE_DISABLED;
        if (c.m_State == CHECKED_RADIO || c.m_State == UNCHECKED_RADIO)
            style |= BUTTON_RADIO;
        if (c.m_State == CHECKED_BOX)
            style |= BUTTON_CHECK;
        if (c.m_State == CHECKED_RADIO || c.m_State == CHECKED_BOX)
            style |= STYLE_CHECKED;
        ref_ptr<CPuzzleButton> button = Build<CPuzzleButton>(c.m_pObject, style);
        if (c.m_State == PRESSED)
        {
            // The press must be taken, which the following test shows fails while the dialog is
            // inactive or the button hidden.
            ASSERT_TRUE(button->OnLButtonDown(0, 0, 0, 1));
        }
        if (c.m_State == DISABLED_PRESSED_HOVER)
        {
            // The button is pressed with STYLE_DISABLED taken off and then given it back, so it
            // ends pressed, hovered and disabled at once; frame 3 shows disabled is drawn over
            // both.
            button->ModifyStyle(STYLE_DISABLED, 0);
            ASSERT_TRUE(button->OnLButtonDown(0, 0, 0, 1));
            button->ModifyStyle(0, STYLE_DISABLED);
        }
        if (c.m_State == HOVER || c.m_State == HOVER_INACTIVE || c.m_State == DISABLED_PRESSED_HOVER)
            m_Manager.SetHover(button.Get());
        // The hover is set on the button, but with its dialog inactive it draws the plain frame 0
        // instead of 1.
        if (c.m_State == HOVER_INACTIVE)
            m_pParent->ModifyStyle(0, STATE_INACTIVE);
        EXPECT_EQ(DrawnFrame(), c.m_nFrame);
        // A pressed button holds the manager's capture, and hover lives in the manager too, so
        // both are released before the next case.
        m_Manager.ReleaseCapture();
        m_Manager.SetHover(nullptr);
    }
}

TEST_F(GameControls, TheButtonIgnoresPressAndHoverWhileItsDialogIsInactiveOrItIsHidden)
{
    Load("layer l\nobject sprite four at=100,100 size=4,4 pivot=0,0 sprite=four\n");
    ref_ptr<CPuzzleButton> button = Build<CPuzzleButton>("four", SHOWN);
    // ModifyStyle takes the bits to remove, then the bits to add; here the parent dialog is made
    // inactive.
    m_pParent->ModifyStyle(0, STATE_INACTIVE);
    EXPECT_FALSE(button->OnLButtonDown(0, 0, 0, 1));
    EXPECT_FALSE(button->OnMouseEnter());
    EXPECT_FALSE(button->IsPressed());
    EXPECT_EQ(m_Manager.GetCapture(), nullptr);
    // The dialog becomes active again, but the button loses STYLE_VISIBLE, so a press is still
    // refused.
    m_pParent->ModifyStyle(STATE_INACTIVE, 0);
    button->ModifyStyle(STYLE_VISIBLE, 0);
    EXPECT_FALSE(button->OnLButtonDown(0, 0, 0, 1));
    EXPECT_FALSE(button->IsPressed());
    // Visible and in an active dialog, the press is taken and the button captures the mouse.
    button->ModifyStyle(0, STYLE_VISIBLE);
    EXPECT_TRUE(button->OnLButtonDown(0, 0, 0, 1));
    EXPECT_TRUE(button->IsPressed());
    EXPECT_EQ(m_Manager.GetCapture(), button.Get());
    // The capture is released so that it does not outlive the button.
    m_Manager.ReleaseCapture();
}

TEST_F(GameControls, TheButtonsTextIsCentredOnItsPicture)
{
    // The same 40 x 30 rectangle twice: once with a sprite picture and once as a point object with
    // no picture.
    Load("layer l\nobject sprite back at=100,100 size=40,30 pivot=0,0 sprite=back\n"
         "object point bare at=100,100 size=40,30 pivot=0,0\n");
    // The font's glyphs are 5 by 6 pixels, as the glyph quads in the tests below show.
    ref_ptr<Engine::Graphics::CFont> font = MakeSymbolFont(&m_Graphics, u"AB", 5, 6);
    ref_ptr<CPuzzleButton> button = Build<CPuzzleButton>("back", SHOWN, nullptr, nullptr, "AB");
    button->SetFont(font.Get(), false);
    const int lineHeight = font->GetLineHeight();
    // The width and height are taken from the font rather than written in, so the centring checks
    // hold whatever spacing the font adds.
    const int textWidth = int(Engine::Controls::CControlsDrawContext::GetTextWidth(font.Get(), "AB", 1.0f));
    Drawn();
    m_Manager.DrawControl(nullptr, nullptr);
    const std::vector<SQuadRecord> quads = m_Graphics.Quads();
    // The picture, then one quad per glyph of "AB".
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_EQ(quads[0].Describe(), "(100,100 40x30) FFFFFFFF");
    // Were the text 10 pixels wide, its left edge would be 100 + (40 - 10) / 2 = 115; the same
    // centring with the line height places the top.
    EXPECT_EQ(quads[1].m_Rect.left, 100 + (40 - textWidth) / 2);
    EXPECT_EQ(quads[1].m_Rect.top, 100 + (30 - lineHeight) / 2);
    m_Graphics.draws.clear();
    // Without a sprite picture the button draws nothing, not even its text.
    NewParent();
    ref_ptr<CPuzzleButton> bare = Build<CPuzzleButton>("bare", SHOWN, nullptr, nullptr, "AB");
    bare->SetFont(font.Get(), false);
    EXPECT_EQ(Drawn(), Strings{});
    m_Manager.DrawControl(nullptr, nullptr);
    EXPECT_EQ(Drawn(), Strings{});
}

// The table shows the filter looks at the character as typed, before it is made a capital: a font
// with only "A" or an allowed set of only "A" lets no "a" through.
TEST_F(GameControls, TheEditFiltersFirstThenTypesCapitals)
{
    const struct
    {
        const char* m_pName;
        std::u16string m_FontCharacters;
        std::u16string m_Allowed; // empty: every character
        char16_t m_Typed;
        std::u16string m_Text;
    } cases[] = {
        {"a lower-case letter", u"aA", u"", u'a', u"A"},
        {"a capital stays", u"aA", u"", u'A', u"A"},
        {"a digit stays", u"1", u"", u'1', u"1"},
        {"z", u"z", u"", u'z', u"Z"},
        {"a letter beyond a to z keeps its case", u"\u00e4", u"", u'\u00e4', u"\u00e4"},
        {"the font lacks the typed letter, not its capital", u"A", u"", u'a', u""},
        {"the allowed set lacks the typed letter", u"aA", u"A", u'a', u""},
        {"a control character", u"aA", u"", u'\t', u""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        NewParent();
        ref_ptr<CPuzzleEdit> edit = new CPuzzleEdit();
        edit->Create(&m_Manager, m_pParent.Get(), 10, 10, 100, 20, "", SHOWN, 1);
        ref_ptr<Engine::Graphics::CFont> font = MakeSymbolFont(&m_Graphics, c.m_FontCharacters, 5, 6);
        edit->SetFont(font.Get(), false);
        // The allowed set belongs to the manager and is shared by all cases, so it is emptied
        // before each case and again after it.
        m_Manager.GetAllowedChars().clear();
        for (char16_t allowed : c.m_Allowed)
            m_Manager.GetAllowedChars().insert(allowed);
        edit->ProcessKey(c.m_Typed, -1, 0);
        EXPECT_EQ(std::u16string(edit->GetTextW().GetString()), c.m_Text);
        // Emptied after the case too, so later tests see every character allowed.
        m_Manager.GetAllowedChars().clear();
    }
}

TEST_F(GameControls, TheEditDrawsItsTextInWhite)
{
    ref_ptr<CPuzzleEdit> edit = new CPuzzleEdit();
    edit->Create(&m_Manager, m_pParent.Get(), 10, 10, 100, 20, "", SHOWN, 1);
    ref_ptr<Engine::Graphics::CFont> font = MakeSymbolFont(&m_Graphics, u"A", 5, 6);
    edit->SetFont(font.Get(), false);
    edit->SetTextW(Engine::CWideString(u"A"));
    Drawn();
    m_Manager.DrawControl(nullptr, nullptr);
    const std::vector<SQuadRecord> quads = m_Graphics.Quads();
    ASSERT_FALSE(quads.empty());
    // The glyph is the last quad, after the box.
    EXPECT_EQ(quads.back().m_nColor, 0xFFFFFFFFu);
    // A width of 5 is the glyph's width, which tells the glyph apart from the edit's box.
    EXPECT_EQ(quads.back().m_Rect.right - quads.back().m_Rect.left, 5);
}

TEST_F(GameControls, TheStaticsKeywordsGiveItsTextLayout)
{
    // Read from the table: top or bottom takes 0x20 away and bottom adds 0x10; left, right or
    // middle takes 0x1 away, right adds 0x2 and middle 0x4; left wins over right and middle, top
    // over bottom; wordwrap adds 0x40.
    const struct
    {
        const char* m_pKeywords;
        uint32_t m_nLayout;
    } cases[] = {
        {"", 0x20 | 0x1},
        {"top", 0x1},
        {"bottom", 0x10 | 0x1},
        {"top bottom", 0x1},
        {"left", 0x20},
        {"right", 0x20 | 0x2},
        {"middle", 0x20 | 0x4},
        {"left right", 0x20},
        {"left middle", 0x20},
        {"left right middle", 0x20},
        {"wordwrap", 0x20 | 0x1 | 0x40},
        {"bottom right wordwrap", 0x10 | 0x2 | 0x40},
    };
    std::string layout = "layer l\n";
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        // One 10 x 10 point object per case, named s0, s1 and so on, followed by its keywords.
        layout += Text("object point s%zu at=0,0 size=10,10 pivot=0,0\n", i);
        std::string keywords = cases[i].m_pKeywords;
        // Each space-separated keyword becomes its own "value <keyword> true" line; "bottom right
        // wordwrap" gives three, an empty keyword string gives none.
        for (size_t start = 0; start < keywords.size();)
        {
            size_t end = keywords.find(' ', start);
            if (end == std::string::npos)
                end = keywords.size();
            layout += "value " + keywords.substr(start, end - start) + " true\n";
            start = end + 1;
        }
    }
    Load(layout);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        // Built with the default style, so any layout bits in it come from the object's keywords.
        ref_ptr<CPuzzleStatic> text = Build<CPuzzleStatic>(Text("s%zu", i).c_str(), CStatic::DEFAULT_STYLE);
        EXPECT_EQ(CStatic::GetTextLayout(text->GetStyle()), cases[i].m_nLayout) << cases[i].m_pKeywords;
    }
}

TEST_F(GameControls, TheStaticDrawsPlainTextSmoothlyInItsColourWithoutItsChildren)
{
    Load("layer l\nobject point text at=100,100 size=40,20 pivot=0,0\nvalue left true\n"
         "value top true\nobject sprite child at=100,100 size=4,4 pivot=0,0 sprite=one\n"
         "object sprite picture at=200,100 size=40,30 pivot=0,0 sprite=back\n");
    ref_ptr<Engine::Graphics::CFont> font = MakeSymbolFont(&m_Graphics, u"A", 5, 6);
    ref_ptr<CPuzzleStatic> text = Build<CPuzzleStatic>("text", CStatic::DEFAULT_STYLE, nullptr, nullptr, "A");
    text->SetFont(font.Get(), false);
    // The text colour is set directly, and the expected glyph quad must carry it.
    text->m_dwTextColor = 0xFF336699u;
    // The child is built under the text static; only the text static's glyph is drawn, not the
    // child's picture.
    ref_ptr<CPuzzleStatic> child = Build<CPuzzleStatic>("child", CStatic::DEFAULT_STYLE, text.Get(), &Object("text"));
    Drawn();
    m_Manager.DrawControl(nullptr, nullptr);
    // The glyph at the top-left, in the static's colour; the child's picture is not drawn.
    EXPECT_EQ(Drawn(), (Strings{"(100,100 5x6) FF336699"}));

    // With a sprite picture it draws as the engine static: the picture, then the text.
    NewParent();
    ref_ptr<CPuzzleStatic> picture = Build<CPuzzleStatic>("picture", CStatic::DEFAULT_STYLE, nullptr, nullptr, "A");
    picture->SetFont(font.Get(), false);
    picture->m_dwTextColor = 0xFF336699u;
    m_Manager.DrawControl(nullptr, nullptr);
    const Strings drawn = Drawn();
    ASSERT_EQ(drawn.size(), 2u);
    // The picture comes first in white; the glyph follows it.
    EXPECT_EQ(drawn[0], "(200,100 40x30) FFFFFFFF");
}

TEST_F(GameControls, TheVolumeSlidersThumbSitsAtItsOffsetOnATrackWithoutArrows)
{
    Load("layer l\nobject sprite track at=100,200 size=106,8 pivot=0,0 sprite=back\n");
    ref_ptr<CPuzzleVolumeSlider> slider = Build<CPuzzleVolumeSlider>("track", SHOWN);
    // The applied value starts at -1, before any volume has been applied.
    EXPECT_EQ(slider->m_fAppliedValue, -1.0f);
    EXPECT_EQ(slider->GetMin(), 0);
    EXPECT_EQ(slider->GetMax(), 100);
    ref_ptr<Engine::Graphics::SprFile::CSprFile> sprites =
        m_Graphics.GetSprFileManager()->LoadSprFile("spr/screens.spr", false);
    ASSERT_TRUE(sprites);
    slider->SetThumbSprite(sprites.Get(), "thumb");
    // The thumb sprite also sets the manager's scroll sizes: the thumb is 6 pixels and there are
    // no arrow buttons.
    EXPECT_EQ(m_Manager.m_nScrollThumbSize, 6);
    EXPECT_EQ(m_Manager.m_nScrollArrowSize, 0);
    // 106 pixels less the 6-pixel thumb: a 100-pixel track.
    EXPECT_EQ(slider->GetTrackLength(), 100);
    // With a range of 0 to 100 on a 100-pixel track each step is one pixel, so position 50 puts
    // the thumb at 100 + 50 = 150, as the second quad shows.
    slider->SetPosition(50);
    EXPECT_EQ(slider->GetThumbOffset(), 50);
    Drawn();
    m_Manager.DrawControl(nullptr, nullptr);
    const std::vector<SQuadRecord> quads = m_Graphics.Quads();
    ASSERT_EQ(quads.size(), 2u) << "the picture and the thumb, no arrow buttons";
    EXPECT_EQ(quads[0].m_Rect.left, 100);
    EXPECT_EQ(quads[1].Describe(), "(150,200 6x8) FFFFFFFF");
    m_Graphics.draws.clear();

    // A thumb name the sprite file lacks throws, and the message names it.
    EXPECT_NE(Tests::ThrownMessage([&] { slider->SetThumbSprite(sprites.Get(), "nothing"); }).find("'nothing'"),
              std::string::npos);

    // A slider that was given no thumb draws only its picture.
    NewParent();
    // A new slider on the same track object, never given a thumb sprite.
    ref_ptr<CPuzzleVolumeSlider> bare = Build<CPuzzleVolumeSlider>("track", SHOWN);
    m_Manager.DrawControl(nullptr, nullptr);
    EXPECT_EQ(m_Graphics.Quads().size(), 1u);
}

TEST_F(GameControls, ThePlayersListDrawsRowsFromTheScrollPositionCutAtItsBottom)
{
    ref_ptr<Engine::Graphics::CFont> font = MakeSymbolFont(&m_Graphics, u"ABCDE", 5, 6);
    const int rowHeight = font->GetLineHeight();
    ASSERT_GT(rowHeight, 0);
    // Two and a half rows fit.
    ref_ptr<CPlayersList> list = new CPlayersList();
    // The list is two and a half rows high; with 6-pixel rows that is 15 pixels, from 100 to 115.
    list->Create(&m_Manager, m_pParent.Get(), 100, 100, 60, rowHeight * 5 / 2, "", SHOWN, 1);
    list->SetFont(font.Get(), false);
    const char* names[] = {"A", "B", "C", "D", "E"};
    for (const char* name : names)
        list->AddItem(name, 0, 0);
    // The rows the list adds are players-list items, whose selected colour is checked below.
    ASSERT_NE(dynamic_cast<CPlayersListItem*>(list->GetRow(0)), nullptr);
    list->RecalcLayout();
    // The raw scroll position 1 makes row B the top row; row D is selected.
    list->GetScrollBar()->SetPositionRaw(1);
    list->SetSelection(list->GetRow(3));
    ASSERT_EQ(list->GetTopRow(), 1);
    Drawn();
    m_Manager.DrawControl(nullptr, nullptr);
    const std::vector<SQuadRecord> quads = m_Graphics.Quads();
    // Rows B and C whole, then D's fill and glyph cut at the client bottom; nothing of A or E, no
    // background and no scroll bar.
    ASSERT_EQ(quads.size(), 4u);
    EXPECT_EQ(quads[0].m_Rect.top, 100);
    // Row B is not selected, so its glyph is the first quad, in white.
    EXPECT_EQ(quads[0].m_nColor, 0xFFFFFFFFu);
    EXPECT_EQ(quads[1].m_Rect.top, 100 + rowHeight);
    const int bottom = 100 + rowHeight * 5 / 2;
    // The selected row's fill comes before its glyph and uses the list item's selected colour.
    EXPECT_EQ(quads[2].m_nColor, CPlayersListItem::SELECTED_COLOR);
    EXPECT_EQ(quads[2].m_Rect.top, 100 + 2 * rowHeight);
    EXPECT_EQ(quads[2].m_Rect.bottom, bottom);
    EXPECT_EQ(quads[3].m_nColor, 0xFFFFFFFFu);
    EXPECT_EQ(quads[3].m_Rect.bottom, bottom);

    // An empty list draws nothing.
    while (list->GetRowCount() > 0)
        list->DeleteItem(0);
    m_Graphics.draws.clear();
    m_Manager.DrawControl(nullptr, nullptr);
    EXPECT_EQ(Drawn(), Strings{});
}

} // namespace
