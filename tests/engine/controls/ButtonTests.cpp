// Buttons driven through the controls manager's input step: mouse clicks on release over the
// button, auto-repeat on the manager's timers, keys, radio groups and check boxes, disabled
// buttons, the key arming lost when a button is hidden, the end of a press when the capture goes,
// the dialog codes, and the drawing through the painter.
#include "ControlsTestSupport.h"

#include "engine/controls/Button.h"
#include "engine/controls/ControlsDrawing.h"

#include <gtest/gtest.h>

#include <utility>

namespace
{
using namespace ControlsTest;
using namespace Engine::Controls;
using Commands = std::vector<std::pair<int, int>>;

// The fixture's parent is a visible 400 x 300 control at the origin, so the tests can click
// buttons at the coordinates they were made with. m_Commands collects every command event the
// parent receives until TakeCommands drains it.
class Buttons : public ControlsFixture
{
protected:
    Buttons()
    {
        m_pParent = Make("parent", 0, 0, 400, 300, STYLE_VISIBLE);
        // The parent notes the commands it receives as (id, code).
        m_pParent->answer = [this](CControlEvent& event) {
            // Other kinds of event return -1 and are not noted. Each command is appended as (id,
            // code) and answered with 1.
            if (event.m_nKind != EVENT_COMMAND)
                return -1;
            m_Commands.emplace_back(event.m_nCommandID, event.m_nCommandCode);
            return 1;
        };
    }

    // Every button is 100 x 30, captioned "OK", with DEFAULT_STYLE plus extraStyle, under the
    // fixture's parent unless one is given. For example, MakeButton(10, 10, ...) covers x 10..110
    // and y 10..40, so (20, 20) is over it and (300, 200) is off it.
    ref_ptr<CButton> MakeButton(int x, int y, uint32_t extraStyle, int id, CBaseControl* parent = nullptr)
    {
        ref_ptr<CButton> button = new CButton();
        button->Create(&m_Manager, parent ? parent : m_pParent.Get(), x, y, 100, 30, "OK",
                       CButton::DEFAULT_STYLE | extraStyle, id);
        return button;
    }

    // One frame of input: the mouse at (x, y) with the left button as given, then the key records.
    void Frame(int x, int y, bool left, std::initializer_list<std::pair<int, int>> keys = {})
    {
        // The mouse state is set before the key records are queued, so one ProcessInput handles
        // both in the same step.
        m_Input.Poll(x, y, left);
        for (const auto& [kind, key] : keys)
            m_Input.Key(kind, key);
        m_Manager.ProcessInput();
    }

    Commands TakeCommands()
    {
        Commands out;
        // Swapping hands back everything noted since the last call and leaves the list empty. Each
        // check therefore sees only the commands from its own frames.
        out.swap(m_Commands);
        return out;
    }

    ref_ptr<CProbe> m_pParent;
    Commands m_Commands;
};

// Record kinds passed to m_Input.Key: a key going down and a key coming up.
constexpr int KEY_RECORD_DOWN = 1;
constexpr int KEY_RECORD_UP = 2;

TEST_F(Buttons, AMouseClickNeedsTheReleaseOverTheButton)
{
    ref_ptr<CButton> button = MakeButton(10, 10, 0, 7);
    // The mouse first rests over the button with the left button up, so that the next frame's held
    // button is a fresh press there.
    Frame(20, 20, false);
    Frame(20, 20, true);
    EXPECT_TRUE(button->IsPressed());
    EXPECT_EQ(m_Manager.GetCapture(), button.Get());
    EXPECT_EQ(TakeCommands(), Commands{}) << "no click on the press";

    // Off the button: shown released; the release there clicks nothing.
    Frame(300, 200, true);
    EXPECT_FALSE(button->IsPressed());
    Frame(300, 200, false);
    EXPECT_EQ(TakeCommands(), Commands{});
    EXPECT_EQ(m_Manager.GetCapture(), nullptr);

    // Off and back again before the release: pressed again, one click.
    Frame(20, 20, false);
    Frame(20, 20, true);
    Frame(300, 200, true);
    Frame(25, 25, true);
    EXPECT_TRUE(button->IsPressed());
    Frame(25, 25, false);
    EXPECT_EQ(TakeCommands(), (Commands{{7, 0}}));
    EXPECT_FALSE(button->IsPressed());
    EXPECT_EQ(m_Manager.GetCapture(), nullptr);
}

// The press at k = 0 clicks at once. The first repeat comes at k = 15, that is 15/30 = 0.5 s
// later, and the next two ticks after it, at k = 17. The release at k = 18 brings no click and
// removes the timer.
TEST_F(Buttons, AutoRepeatClicksAtThePressAfterTheDelayAndAtEachInterval)
{
    ref_ptr<CButton> button = MakeButton(10, 10, BUTTON_AUTOREPEAT, 3);
    Frame(20, 20, false);
    // Pressed at time 1.0, held over 1/30 s ticks, released at the 18th.
    std::vector<int> clicksAt;
    for (int k = 0; k <= 18; ++k)
    {
        Frame(20, 20, k < 18);
        // Update takes the absolute time and then the time elapsed since the last call.
        m_Manager.Update(1.0 + k / 30.0, 1.0 / 30.0);
        for (size_t i = 0; i < TakeCommands().size(); ++i)
            clicksAt.push_back(k);
    }
    EXPECT_EQ(clicksAt, (std::vector<int>{0, 15, 17}));
    EXPECT_EQ(button->GetRepeatTimer(), nullptr);
    EXPECT_EQ(m_Manager.GetTimerCount(), 0);
}

TEST_F(Buttons, AutoRepeatPausesOffTheButtonAndRestartsOnReturn)
{
    ref_ptr<CButton> button = MakeButton(10, 10, BUTTON_AUTOREPEAT, 3);
    Frame(20, 20, false);
    Frame(20, 20, true);
    // The click counted here is the one from the press.
    m_Manager.Update(1.0, 0.0);
    EXPECT_EQ(TakeCommands().size(), 1u);
    Frame(300, 200, true);
    // A whole second passes with the mouse off the button.
    m_Manager.Update(2.0, 1.0);
    EXPECT_EQ(TakeCommands().size(), 0u) << "the timer fires off the button without a click";
    // Coming back clicks at once and restarts the timer at the repeat interval.
    Frame(20, 20, true);
    EXPECT_EQ(TakeCommands().size(), 1u);
    ASSERT_NE(button->GetRepeatTimer(), nullptr);
    EXPECT_DOUBLE_EQ(button->GetRepeatTimer()->m_dInterval, m_Manager.m_dRepeatInterval);
    m_Manager.Update(3.0, 1.0);
    EXPECT_EQ(TakeCommands().size(), 0u) << "the restart only notes the time";
    // A click 0.05 s after the restart puts the repeat interval at no more than 0.05 s.
    m_Manager.Update(3.05, 0.05);
    EXPECT_EQ(TakeCommands().size(), 1u);
    // With auto-repeat the clicks come from the press and the timer, so a release over the button
    // adds none.
    Frame(20, 20, false);
    EXPECT_EQ(TakeCommands().size(), 0u);
}

TEST_F(Buttons, ACaptureLostMidRepeatEndsThePress)
{
    // The mouse leaving the window cancels the capture; another control may take it.
    const struct
    {
        const char* m_pName;
        bool m_bCancel;
    } cases[] = {{"cancelled", true}, {"taken by another control", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        ref_ptr<CButton> button = MakeButton(10, 10, BUTTON_AUTOREPEAT, 3);
        ref_ptr<CProbe> other = Make("other", 200, 200, 50, 50, STYLE_VISIBLE);
        Frame(20, 20, false);
        Frame(20, 20, true);
        m_Manager.Update(1.0, 0.0);
        EXPECT_EQ(TakeCommands().size(), 1u);
        // In the cancel case the capture goes to nullptr with the cancel flag set. In the other
        // case the capture moves to `other` without the flag.
        m_Manager.SetCapture(c.m_bCancel ? nullptr : other.Get(), c.m_bCancel);
        EXPECT_FALSE(button->IsPressed());
        EXPECT_EQ(button->GetRepeatTimer(), nullptr);
        EXPECT_EQ(m_Manager.GetTimerCount(), 0);
        // The capture is released so that `other` does not keep it for the frames below.
        m_Manager.ReleaseCapture();
        // The button released elsewhere, the mouse passing over it later: no click.
        Frame(300, 250, false);
        // The mouse crosses on (x = 20) and off (x = 300) the button with the left button up for
        // 40 ticks. That is longer than the 0.5 s the first repeat needed, and still nothing may
        // click.
        for (int k = 1; k <= 40; ++k)
        {
            Frame(k % 2 ? 20 : 300, 20, false);
            m_Manager.Update(1.0 + k / 30.0, 1.0 / 30.0);
        }
        EXPECT_EQ(TakeCommands(), Commands{});
        // Both controls are destroyed before the next case, so that case meets only its own.
        button->Destroy();
        other->Destroy();
        Take();
    }
}

// STYLE_GROUP on the first radio and on the check box starts a new group at each of them. The
// buttons span y 0..30, 40..70, 80..110 and 120..150. Clicking y = 130 twice toggles the check box
// on and then off. The last click, at y = 90, lands on the radio that is already checked: it stays
// checked and still sends id 3.
TEST_F(Buttons, RadioGroupsAndCheckBoxesChangeStateAndSendTheirIdWithCodeZero)
{
    ref_ptr<CButton> radios[3] = {MakeButton(0, 0, BUTTON_RADIO | STYLE_GROUP, 1), MakeButton(0, 40, BUTTON_RADIO, 2),
                                  MakeButton(0, 80, BUTTON_RADIO, 3)};
    ref_ptr<CButton> check = MakeButton(0, 120, BUTTON_CHECK | STYLE_GROUP, 4);
    int handlerCalls = 0;
    // The handler counts its calls and expects a click to pass no parameters.
    struct CCounter : IControlEventHandler
    {
        explicit CCounter(int* count) : m_pCount(count) {}
        bool Invoke(const ref_ptr<CBaseControl>&, CEventControlParams* params) override
        {
            EXPECT_EQ(params, nullptr);
            ++*m_pCount;
            return true;
        }
        int* m_pCount;
    };
    check->m_ClickHandlers.push_back(new CCounter(&handlerCalls));

    auto checked = [&]() {
        std::vector<bool> out;
        for (const auto& b : radios)
            out.push_back(b->HasStyle(STYLE_CHECKED));
        out.push_back(check->HasStyle(STYLE_CHECKED));
        return out;
    };
    const struct
    {
        int m_nClickY;
        std::vector<bool> m_Checked;
        int m_nId;
    } clicks[] = {
        {50, {false, true, false, false}, 2},  {10, {true, false, false, false}, 1},
        {90, {false, false, true, false}, 3},  {130, {false, false, true, true}, 4},
        {130, {false, false, true, false}, 4}, {90, {false, false, true, false}, 3},
    };
    for (const auto& click : clicks)
    {
        SCOPED_TRACE(click.m_nClickY);
        Frame(5, click.m_nClickY, false);
        Frame(5, click.m_nClickY, true);
        Frame(5, click.m_nClickY, false);
        EXPECT_EQ(checked(), click.m_Checked);
        EXPECT_EQ(TakeCommands(), (Commands{{click.m_nId, 0}}));
    }
    // Two of the six clicks land on the check box.
    EXPECT_EQ(handlerCalls, 2) << "the check box's handlers run on each of its clicks";
}

TEST_F(Buttons, ADisabledButtonTakesNoInputAndShowsTheArrow)
{
    ref_ptr<CButton> button = MakeButton(10, 10, STYLE_DISABLED, 5);
    // The disabled button gets the focus, so Space would reach it if it took keys at all.
    m_Manager.SetFocus(button.Get());
    Frame(20, 20, false);
    EXPECT_EQ(m_Manager.GetCursor(), Engine::Graphics::CURSOR_ARROW);
    Frame(20, 20, true, {{KEY_RECORD_DOWN, KEY_SPACE}});
    EXPECT_FALSE(button->IsPressed());
    EXPECT_NE(m_Manager.GetCapture(), button.Get());
    Frame(20, 20, false, {{KEY_RECORD_UP, KEY_SPACE}});
    EXPECT_EQ(TakeCommands(), Commands{});

    // ModifyStyle's first argument is cleared and its second is set, so this enables the button.
    button->ModifyStyle(STYLE_DISABLED, 0);
    Frame(21, 21, false);
    // The cursor over the enabled button turns to the hand.
    EXPECT_EQ(m_Manager.GetCursor(), Engine::Graphics::CURSOR_HAND);
}

// With four frames, the order is normal 0, focused 1, pressed 2, disabled 3. Fewer frames fall
// back to 0 for the disabled and pressed states. A check box that is pressed but unchecked gives
// -1, and a checked one gives 0.
TEST_F(Buttons, ThePictureFrameFollowsTheState)
{
    ref_ptr<CButton> button = MakeButton(10, 10, 0, 5);
    ref_ptr<CButton> check = MakeButton(10, 50, BUTTON_CHECK, 6);
    m_Manager.SetFocus(m_pParent.Get());
    const struct
    {
        const char* m_pName;
        CButton* m_pButton;
        uint32_t m_nStyle;
        bool m_bPressed;
        bool m_bFocus;
        int m_nFrames;
        int m_nFrame;
    } cases[] = {
        {"normal", button.Get(), 0, false, false, 4, 0},
        {"focused", button.Get(), 0, false, true, 4, 1},
        {"pressed", button.Get(), 0, true, true, 4, 2},
        {"disabled, four frames", button.Get(), STYLE_DISABLED, false, true, 4, 3},
        {"disabled, three frames", button.Get(), STYLE_DISABLED, false, false, 3, 0},
        {"pressed, two frames", button.Get(), 0, true, false, 2, 0},
        {"check box unchecked", check.Get(), 0, true, true, 4, -1},
        {"check box checked", check.Get(), STYLE_CHECKED, true, true, 4, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        // Both bits are cleared first, then only the case's style is set, so no case inherits the
        // previous one's state.
        c.m_pButton->ModifyStyle(STYLE_DISABLED | STYLE_CHECKED, c.m_nStyle);
        // The cast gives both branches of the conditional one pointer type.
        m_Manager.SetFocus(c.m_bFocus ? static_cast<CBaseControl*>(c.m_pButton) : m_pParent.Get());
        // The capture is set directly and the key is sent straight to the button, so the press
        // needs no input frame.
        m_Manager.SetCaptureControl(c.m_bPressed ? c.m_pButton : nullptr);
        if (c.m_bPressed)
            c.m_pButton->OnKeyDown(KEY_SPACE, 0);
        EXPECT_EQ(c.m_pButton->IsPressed(), c.m_bPressed && !(c.m_nStyle & STYLE_DISABLED)) << "disabled buttons take no key";
        EXPECT_EQ(c.m_pButton->GetPictureFrame(c.m_nFrames), c.m_nFrame);
        // The capture is released so that the next case starts unpressed.
        m_Manager.ReleaseCapture();
    }
}

TEST_F(Buttons, EnterOrSpaceOnTheFocusedButtonClicksOnceOnRelease)
{
    for (int key : {KEY_ENTER, KEY_SPACE})
    {
        SCOPED_TRACE(key);
        ref_ptr<CButton> button = MakeButton(10, 10, 0, 9);
        m_Manager.SetFocus(button.Get());
        // The mouse stays off the button at (300, 200), so only the key can press it.
        Frame(300, 200, false, {{KEY_RECORD_DOWN, key}});
        EXPECT_TRUE(button->IsPressed());
        EXPECT_TRUE(button->IsKeyDown());
        EXPECT_EQ(m_Manager.GetCapture(), button.Get());
        EXPECT_EQ(TakeCommands(), Commands{});
        Frame(300, 200, false, {{KEY_RECORD_UP, key}});
        EXPECT_EQ(TakeCommands(), (Commands{{9, 0}}));
        EXPECT_FALSE(button->IsPressed());
        EXPECT_EQ(m_Manager.GetCapture(), nullptr);
        // Another key is not the button's.
        EXPECT_FALSE(button->OnKeyDown(KEY_TAB, 0));
        // The button is destroyed so that the next key's button, which has the same id, is alone
        // under the parent.
        button->Destroy();
    }
}

TEST_F(Buttons, AButtonHiddenOnceIgnoresKeysButStillClicksByMouse)
{
    ref_ptr<CButton> button = MakeButton(10, 10, 0, 9);
    // The button is hidden for one update and then shown again, and after that it is no longer
    // key-armed.
    button->ModifyStyle(STYLE_VISIBLE, 0);
    m_Manager.Update(1.0, 0.0);
    button->ModifyStyle(0, STYLE_VISIBLE);
    m_Manager.Update(1.1, 0.1);
    EXPECT_FALSE(button->IsKeyArmed());

    m_Manager.SetFocus(button.Get());
    Frame(300, 200, false, {{KEY_RECORD_DOWN, KEY_SPACE}});
    EXPECT_FALSE(button->IsPressed()) << "a press that no key release could end";
    EXPECT_EQ(m_Manager.GetCapture(), nullptr);
    Frame(300, 200, false, {{KEY_RECORD_UP, KEY_SPACE}});
    EXPECT_EQ(TakeCommands(), Commands{});
    // The Space character is refused as well.
    EXPECT_FALSE(button->OnChar(u' ', 0));
    EXPECT_FALSE(button->IsPressed());

    // The mouse path is unaffected by the lost key arming.
    Frame(20, 20, false);
    Frame(20, 20, true);
    Frame(20, 20, false);
    EXPECT_EQ(TakeCommands(), (Commands{{9, 0}}));
}

// The radio bit decides the code even when BUTTON_DEFAULT is also set. A check box, alone or with
// the radio bit, also reports DLGCODE_RADIO.
TEST_F(Buttons, TheDialogCodeTellsTheKindOfButton)
{
    const struct
    {
        uint32_t m_nStyle;
        int m_nCode;
    } cases[] = {
        {0, DLGCODE_BUTTON | DLGCODE_PUSHBUTTON},
        {BUTTON_DEFAULT, DLGCODE_BUTTON | DLGCODE_DEFPUSHBUTTON},
        {BUTTON_RADIO | BUTTON_DEFAULT, DLGCODE_BUTTON | DLGCODE_RADIO},
        {BUTTON_CHECK, DLGCODE_BUTTON | DLGCODE_RADIO},
        {BUTTON_CHECK | BUTTON_RADIO, DLGCODE_BUTTON | DLGCODE_RADIO},
    };
    for (const auto& c : cases)
    {
        ref_ptr<CButton> button = MakeButton(0, 0, c.m_nStyle, 1);
        EXPECT_EQ(button->GetDlgCode(), c.m_nCode) << std::hex << c.m_nStyle;
        button->Destroy();
    }
    // Both bits: two-state but neither radio nor check box.
    CButton both;
    both.SetStyle(BUTTON_CHECK | BUTTON_RADIO);
    EXPECT_FALSE(both.IsRadio());
    EXPECT_FALSE(both.IsCheckBox());
}

} // namespace

namespace
{

// The fixture records the quads of a draw as text such as "(x,y wxh) AARRGGBB".
class ButtonDrawing : public Buttons
{
protected:
    // The quads of one draw of the tree.
    std::vector<std::string> Drawn()
    {
        // The records are cleared before and after, so each call returns only its own draw and
        // leaves nothing behind for later checks.
        m_Graphics.draws.clear();
        m_Manager.DrawControl(nullptr, nullptr);
        std::vector<std::string> out = m_Graphics.Described();
        m_Graphics.draws.clear();
        return out;
    }
    // The last `count` quads of one draw.
    std::vector<std::string> LastDrawn(size_t count)
    {
        std::vector<std::string> all = Drawn();
        // When there are fewer quads than asked for, all of them are returned.
        if (all.size() < count)
            return all;
        // `count` is turned signed for the iterator arithmetic.
        return std::vector<std::string>(all.end() - long(count), all.end());
    }
};

// The button is 100 x 30 at (10, 10), and the face is inset two pixels: (12, 12) 96 x 26. "OK" is
// two glyphs of 8 x 10, 16 wide, so it starts at x = 10 + (100 - 16) / 2 = 52 and y = 10 + (30 -
// 10) / 2 = 20. The second glyph is at x = 60.
TEST_F(ButtonDrawing, APushButtonIsThePaintersFaceWithItsTextCentredAndShiftedWhenPressed)
{
    ref_ptr<CButton> button = MakeButton(10, 10, 0, 1);
    ref_ptr<Engine::Graphics::CFont> font = MakeSymbolFont(&m_Graphics, u"OK", 8, 10);
    button->SetFont(font.Get(), false);

    // The painter's raised face over the client rectangle, then "OK" (16 wide) centred in black.
    std::vector<std::string> quads = Drawn();
    ASSERT_EQ(quads.size(), 11u);
    EXPECT_EQ(quads.front(), "(12,12 96x26) FFC8D0D4");
    EXPECT_EQ(quads[3], "(11,11 98x1) FFFFFFFF") << "the raised face's light edge";
    EXPECT_EQ(std::vector<std::string>(quads.end() - 2, quads.end()),
              (std::vector<std::string>{"(52,20 8x10) FF000000", "(60,20 8x10) FF000000"}));

    // Pressed (or checked): the sunken face and the text one pixel right and down.
    for (const auto& [pressed, checked] : {std::pair(true, false), std::pair(false, true)})
    {
        if (pressed)
            button->OnLButtonDown(5, 5, 0, HIT_CLIENT);
        button->ModifyStyle(STYLE_CHECKED, checked ? STYLE_CHECKED : 0);
        quads = Drawn();
        ASSERT_EQ(quads.size(), 11u);
        EXPECT_EQ(quads[3], pressed ? "(11,11 98x1) FF808080" : "(11,11 98x1) FFFFFFFF");
        EXPECT_EQ(std::vector<std::string>(quads.end() - 2, quads.end()),
                  (std::vector<std::string>{"(53,21 8x10) FF000000", "(61,21 8x10) FF000000"}));
        // The capture is released so that the checked pass is drawn unpressed.
        m_Manager.ReleaseCapture();
    }
}

TEST_F(ButtonDrawing, CheckAndRadioButtonsDrawTheFaceTheTextAndTheIndicator)
{
    std::u16string symbols;
    // Thirteen symbol glyphs of 12 x 13 are made for the indicator.
    for (char16_t c = 98; c <= 110; ++c)
        symbols += c;
    ref_ptr<Engine::Graphics::CFont> symbolFont = MakeSymbolFont(&m_Graphics, symbols, 12, 13);
    ref_ptr<Engine::Graphics::CFont> font = MakeSymbolFont(&m_Graphics, u"OK", 8, 10);
    ref_ptr<CButton> check = MakeButton(10, 10, BUTTON_CHECK, 1);
    check->SetFont(font.Get(), false);

    // Without a symbol font only the face and the text: the indicator box measures nothing.
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"(10,10 100x30) FFC8D0D4", "(10,20 8x10) FF000000",
                                                 "(18,20 8x10) FF000000"}));

    // The text starts at 10 + 1.5 * 12 = 28, and the box sits at y = 10 + 8 = 18.
    m_Manager.SetSymbolFont(symbolFont.Get());
    // The text starts one and a half box widths in; the box (12 x 13) sits at the left, centred
    // vertically: (30 - 13) / 2 = 8.
    const std::vector<std::string> text = {"(28,20 8x10) FF000000", "(36,20 8x10) FF000000"};
    const std::string face = "(10,10 100x30) FFC8D0D4";
    // Every layer of the indicator covers the same 12 x 13 box and differs only in colour.
    auto layer = [](uint32_t color) { return Text("(10,18 12x13) %08X", color); };
    const struct
    {
        const char* m_pName;
        uint32_t m_nStyle;
        bool m_bPressed;
        std::vector<std::string> m_Layers;
    } cases[] = {
        {"unchecked", 0, false,
         {layer(0xFFFFFFFF), layer(0xFF808080), layer(0xFFFFFFFF), layer(0xFF000000), layer(0xFFC8D0D4)}},
        {"checked", STYLE_CHECKED, false,
         {layer(0xFFFFFFFF), layer(0xFF808080), layer(0xFFFFFFFF), layer(0xFF000000), layer(0xFFC8D0D4),
          layer(0xFF000000)}},
        {"pressed: no white background", 0, true,
         {layer(0xFF808080), layer(0xFFFFFFFF), layer(0xFF000000), layer(0xFFC8D0D4)}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        // Only the checked bit is changed between cases.
        check->ModifyStyle(STYLE_CHECKED, c.m_nStyle);
        if (c.m_bPressed)
            check->OnLButtonDown(5, 5, 0, HIT_CLIENT);
        std::vector<std::string> expected = {face};
        expected.insert(expected.end(), text.begin(), text.end());
        expected.insert(expected.end(), c.m_Layers.begin(), c.m_Layers.end());
        EXPECT_EQ(Drawn(), expected);
        m_Manager.ReleaseCapture();
    }
}

TEST_F(ButtonDrawing, AFrameControlButtonIsDrawnAsThatControlAndPushedWhilePressed)
{
    ref_ptr<Engine::Graphics::CFont> symbolFont = MakeSymbolFont(&m_Graphics, u"5", 6, 7);
    m_Manager.SetSymbolFont(symbolFont.Get());
    ref_ptr<CButton> arrow = MakeButton(10, 10, 0, 1);
    // DFC_SCROLL makes the button draw as that frame control instead of as a face with text.
    arrow->m_nFrameControlType = DFC_SCROLL;
    arrow->m_nFrameControlState = 0;
    // The up-arrow glyph (53) centred: (100 - 6) / 2 = 47, (30 - 7) / 2 = 11.
    EXPECT_EQ(LastDrawn(1), std::vector<std::string>{"(57,21 6x7) FF000000"});
    // A press moves the glyph to (58, 22).
    arrow->OnLButtonDown(5, 5, 0, HIT_CLIENT);
    EXPECT_EQ(LastDrawn(1), std::vector<std::string>{"(58,22 6x7) FF000000"}) << "pushed: one pixel right and down";
}

} // namespace
