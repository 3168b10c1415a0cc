// The edit control: keys and characters against text, caret and selection; the click index and a
// mouse drag through the manager's input; copy, cut and paste through the clipboard double; the
// caret and selection rectangles as drawn; a disabled edit.
#include "ControlsTestSupport.h"

#include "engine/controls/Edit.h"

#include <gtest/gtest.h>

namespace
{
using namespace ControlsTest;
using namespace Engine::Controls;
using Engine::CWideString;

// Glyphs 8 pixels wide and 16 high; '#' has none.
const std::u16string GLYPHS = u" abcdefghijklmnopqrstuvwxyz\u00e9\u20ac";

// Counts the edit's change notifications so the tests can tell text set from outside (SetText)
// from text changed by typing, deleting or Clear, which leave the count alone.
class CCountingEdit : public CEdit
{
public:
    // The base handler still runs after the count, so the edit's own response to a change is
    // unchanged.
    bool OnTextChanged() override
    {
        ++m_nChanges;
        return CEdit::OnTextChanged();
    }
    // Creating the edit with empty text leaves this at 0: the first SetText in a test brings it to
    // 1.
    int m_nChanges = 0;
};

// The edit sits on the desktop at (10, 10), 100 x 20, so desktop x = 10 + 8 * n falls on the
// boundary before character n. Its font gives each glyph 8 pixels, which is why the caret
// positions and rectangles below are multiples of 8.
class EditTest : public ControlsFixture
{
protected:
    EditTest()
    {
        // The font is made before the edit so SetFont can take it; characters outside GLYPHS have
        // no glyph and the edit drops them.
        m_pFont = MakeSymbolFont(&m_Graphics, GLYPHS, 8, 16);
        m_pEdit = new CCountingEdit();
        m_pEdit->Create(&m_Manager, m_Manager.GetDesktop().Get(), 10, 10, 100, 20, "", 0x68000000, 1);
        m_pEdit->SetFont(m_pFont.Get(), false);
    }

    // Hands a key-down straight to the edit, bypassing the manager's input step, and returns
    // whether the edit handled it; MODIFIER_SHIFT in flags extends the selection.
    bool Key(int key, int flags = 0)
    {
        CControlEvent event;
        event.m_nKind = EVENT_KEYDOWN;
        event.m_nKey = key;
        event.m_nFlags = flags;
        return CControlEvent::Deliver(event, m_pEdit.Get());
    }
    // CHAR_COPY, CHAR_CUT and CHAR_PASTE are delivered through this same path as character
    // records.
    bool Char(char16_t character)
    {
        CControlEvent event;
        event.m_nKind = EVENT_CHAR;
        event.m_wChar = character;
        return CControlEvent::Deliver(event, m_pEdit.Get());
    }
    // One character record per UTF-16 unit, in order.
    void Type(const std::u16string& text)
    {
        for (char16_t character : text)
            Char(character);
    }
    // Text, caret and selection as "text|caret|start-end".
    std::string State()
    {
        // Wide text goes through UTF-8 so non-ASCII characters can be compared as plain strings:
        // after typing "abc" this reads "abc|3|0-0", the selection collapsed to 0-0 rather than to
        // the caret.
        return Engine::WideToUTF8(m_pEdit->GetTextW()).GetString() + ControlsTest::Text("|%d|%d-%d", m_pEdit->GetCaret(),
                                                                                      m_pEdit->GetSelectionStart(),
                                                                                      m_pEdit->GetSelectionEnd());
    }
    ref_ptr<Engine::Graphics::CFont> m_pFont;
    ref_ptr<CCountingEdit> m_pEdit;
};

TEST_F(EditTest, KeyAndCharacterSequences)
{
    constexpr int SHIFT = MODIFIER_SHIFT;
    // A step with key 0 is a character step; flags only matter for key steps.
    struct SStep
    {
        int key;             // 0: a character
        char16_t character;
        int flags;
    };
    const SStep left{KEY_LEFT, 0, 0}, right{KEY_RIGHT, 0, 0}, shiftLeft{KEY_LEFT, 0, SHIFT},
        shiftRight{KEY_RIGHT, 0, SHIFT}, home{CEdit::KEY_HOME, 0, 0}, end{CEdit::KEY_END, 0, 0},
        backspace{CEdit::KEY_BACKSPACE, 0, 0}, del{CEdit::KEY_DELETE, 0, 0};
    const auto ch = [](char16_t c) { return SStep{0, c, 0}; };
    struct SCase
    {
        const char* name;
        const char* text; // set from outside first: caret at its end
        // -1 is used in every case that puts no limit on the length.
        int maxLength;
        std::vector<SStep> steps;
        const char* expected;
    };
    // Trace of "then shift-right": from the caret at 3, shift-left gives caret 2 and selection
    // 2-3, again caret 1 and 1-3; shift-right moves the caret back to 2 and shrinks the selection
    // to 2-3, the anchor staying at 3. In "maximum length" only 'x' fits after "ab"; in the last
    // case tab, 31 and '#' are dropped and only the glyph-bearing accented letter is added.
    const SCase cases[] = {
        {"typing", "", -1, {ch('a'), ch('b'), ch('c')}, "abc|3|0-0"},
        {"backspace after typing", "", -1, {ch('a'), ch('b'), ch('c'), backspace}, "ab|2|0-0"},
        {"backspace at the start", "ab", -1, {home, backspace}, "ab|0|0-0"},
        {"shift-left twice from the end", "abc", -1, {shiftLeft, shiftLeft}, "abc|1|1-3"},
        {"then shift-right", "abc", -1, {shiftLeft, shiftLeft, shiftRight}, "abc|2|2-3"},
        {"shift-right from the start", "abc", -1, {home, shiftRight, shiftRight}, "abc|2|0-2"},
        {"left at 0 keeps the selection", "abc", -1, {shiftLeft, shiftLeft, shiftLeft, left}, "abc|0|0-3"},
        {"home clears it", "abc", -1, {shiftLeft, shiftLeft, shiftLeft, left, home}, "abc|0|0-0"},
        {"right at the end keeps the selection", "abc", -1, {home, shiftRight, shiftRight, shiftRight, right},
         "abc|3|0-3"},
        {"left without shift clears", "abc", -1, {shiftLeft, left}, "abc|1|0-0"},
        {"end", "abc", -1, {home, right, end}, "abc|3|0-0"},
        {"delete at the caret", "abc", -1, {home, del}, "bc|0|0-0"},
        {"delete at the end", "abc", -1, {del}, "abc|3|0-0"},
        {"delete a selection", "abc", -1, {shiftLeft, shiftLeft, del}, "a|1|1-1"},
        {"backspace a selection", "abc", -1, {home, shiftRight, backspace}, "bc|0|0-0"},
        {"typing replaces the selection", "abc", -1, {shiftLeft, shiftLeft, ch('x')}, "ax|2|0-0"},
        {"inserting in the middle", "ac", -1, {left, ch('b')}, "abc|2|0-0"},
        {"maximum length", "ab", 3, {ch('x'), ch('y'), ch('z')}, "abx|3|0-0"},
        {"a full edit still replaces a selection", "abc", 3, {shiftLeft, ch('z')}, "abz|3|0-0"},
        {"control characters and characters without glyph", "a", -1, {ch(9), ch(31), ch('#'), ch(u'\u00e9')},
         "a\xC3\xA9|2|0-0"},
    };
    // One edit serves all cases: the limit and text are set again each time so nothing carries
    // over from the previous case.
    for (const SCase& c : cases)
    {
        m_pEdit->SetMaxLength(c.maxLength);
        m_pEdit->SetText(c.text);
        for (const SStep& step : c.steps)
        {
            // Only key steps must be handled; a rejected character may go unhandled, so character
            // results are not checked.
            if (step.key)
                EXPECT_TRUE(Key(step.key, step.flags)) << c.name;
            else
                Char(step.character);
        }
        EXPECT_EQ(State(), c.expected) << c.name;
    }
}

TEST_F(EditTest, OnlyTheTextFromOutsideNotifiesAndOtherKeysAreNotHandled)
{
    // Setting text from outside notifies once and puts the caret at the end.
    m_pEdit->SetText("hello");
    EXPECT_EQ(State(), "hello|5|0-0");
    EXPECT_EQ(m_pEdit->m_nChanges, 1);
    // Typing "ab", one backspace and Home change the text to "helloa" without a further
    // notification.
    Type(u"ab");
    Key(CEdit::KEY_BACKSPACE);
    Key(CEdit::KEY_HOME);
    EXPECT_EQ(m_pEdit->m_nChanges, 1);
    // The UTF-8 twin follows the edited wide text.
    EXPECT_STREQ(m_pEdit->GetText().GetString(), "helloa");

    // A key the edit does not know climbs to the parent; a control character too.
    ref_ptr<CProbe> parent = Make("parent", 200, 200, 100, 100, STYLE_VISIBLE);
    // A second edit under a probe parent, so whatever it does not handle shows up in the parent's
    // records; Take drops the records made while creating it.
    ref_ptr<CCountingEdit> edit = new CCountingEdit();
    edit->Create(&m_Manager, parent.Get(), 0, 0, 50, 20, "", 0x68000000, 2);
    Take();
    CControlEvent event;
    event.m_nKind = EVENT_KEYDOWN;
    event.m_nKey = 30;
    CControlEvent::Deliver(event, edit.Get());
    // The event is reset so the key-down's fields do not ride along on the character record.
    event = CControlEvent();
    event.m_nKind = EVENT_CHAR;
    event.m_wChar = 1;
    CControlEvent::Deliver(event, edit.Get());
    EXPECT_EQ(Take(), (std::vector<std::string>{"parent:keydown 30 flags 0", "parent:char '\x01'"}));
}

TEST_F(EditTest, TheAllowedSetOfTheManagerLimitsTypingAndPasting)
{
    // Only 'a' and 'b' may be typed: "abcab" loses its 'c' and leaves the caret at 4.
    m_Manager.GetAllowedChars() = {u'a', u'b'};
    Type(u"abcab");
    EXPECT_EQ(State(), "abab|4|0-0");
    // The clipboard double of the fixture's input; pasting "bcd a" keeps only 'b' and 'a', and the
    // caret and selection both land at 6.
    m_Input.clipboard = CWideString(u"bcd a");
    Char(CHAR_PASTE);
    EXPECT_EQ(State(), "ababba|6|6-6");
}

TEST_F(EditTest, TheClickIndexFallsBeforeACharacterLeftOfItsMiddle)
{
    m_pEdit->SetText("abc");
    struct SCase
    {
        int x;
        int caret;
    };
    // The edit's client area starts at desktop x = 10; characters are 8 wide (middles at 4, 12, 20).
    const SCase cases[] = {{0, 0}, {3, 0}, {4, 1}, {11, 1}, {12, 2}, {19, 2}, {20, 3}, {90, 3}};
    // Each case is a press and a release in two frames, so the capture taken by the press is gone
    // before the next case.
    for (const SCase& c : cases)
    {
        // The press moves the caret and collapses the selection onto it, e.g. desktop x 14 (local
        // 4) is 'a's middle and gives 1.
        Frame(10 + c.x, 15, true);
        EXPECT_EQ(m_pEdit->GetCaret(), c.caret) << c.x;
        EXPECT_EQ(m_Manager.GetCapture(), m_pEdit.Get());
        EXPECT_EQ(State(), ControlsTest::Text("abc|%d|%d-%d", c.caret, c.caret, c.caret)) << c.x;
        Frame(10 + c.x, 15, false);
        EXPECT_EQ(m_Manager.GetCapture(), nullptr);
    }
}

TEST_F(EditTest, AMouseDragSelectsFromTheAnchorEitherWay)
{
    m_pEdit->SetText("abcdef");
    // Local x 18 is left of 'c's middle at 20, so the caret and the drag's anchor are at 2.
    Frame(10 + 18, 15, true); // caret 2
    Frame(10 + 35, 15, true); // over the middle of 'e': 4
    EXPECT_EQ(State(), "abcdef|4|2-4");
    // Local x 1 gives 0, and the selection now runs from the caret to the anchor, 0-2.
    Frame(10 + 1, 15, true); // back past the anchor
    EXPECT_EQ(State(), "abcdef|0|0-2");
    Frame(10 + 1, 15, false);
    EXPECT_EQ(m_Manager.GetCapture(), nullptr);
    EXPECT_EQ(State(), "abcdef|0|0-2");
    // Keys under the capture are not typed: a press holds it until the release.
    Frame(10 + 50, 15, true);
    m_Input.Key(KEY_RECORD_CHAR, 0, u'x');
    Frame(10 + 50, 15, true);
    EXPECT_EQ(State(), "abcdef|6|6-6");
    Frame(10 + 50, 15, false);
    // After the release the queued 'x' is typed at the caret on the next frame, collapsing the
    // selection to 0-0.
    m_Input.Key(KEY_RECORD_CHAR, 0, u'x');
    Frame(10 + 50, 15, false);
    EXPECT_EQ(State(), "abcdefx|7|0-0");
}

TEST_F(EditTest, CopyCutAndPasteGoThroughTheClipboard)
{
    m_pEdit->SetText("abcd");
    // Two shift-lefts from the end of "abcd" select "cd", 2-4.
    Key(KEY_LEFT, MODIFIER_SHIFT);
    Key(KEY_LEFT, MODIFIER_SHIFT);
    Char(CHAR_COPY);
    EXPECT_TRUE(m_Input.clipboard == CWideString(u"cd"));
    EXPECT_EQ(State(), "abcd|2|2-4");
    // Cut removes the selection and collapses it at its start, 2.
    Char(CHAR_CUT);
    EXPECT_TRUE(m_Input.clipboard == CWideString(u"cd"));
    EXPECT_EQ(State(), "ab|2|2-2");
    // Copy without a selection empties the clipboard; cut without one changes nothing else.
    Char(CHAR_COPY);
    EXPECT_TRUE(m_Input.clipboard.IsEmpty());
    Char(CHAR_CUT);
    EXPECT_EQ(State(), "ab|2|2-2");
    // Pasting filters what the edit cannot take and leaves caret and selection after the text.
    m_Input.clipboard = CWideString(u"x\u0001y#\u20acz");
    Key(CEdit::KEY_HOME);
    Char(CHAR_PASTE);
    EXPECT_EQ(State(), "xy\xE2\x82\xAC" "zab|4|4-4");
    // Pasting over a selection replaces it.
    Key(KEY_RIGHT, MODIFIER_SHIFT);
    m_Input.clipboard = CWideString(u"QQ");
    Char(CHAR_PASTE);
    EXPECT_EQ(State(), "xy\xE2\x82\xAC" "zb|4|4-4") << "Q has no glyph";
    m_Input.clipboard = CWideString(u"qq");
    Key(KEY_RIGHT, MODIFIER_SHIFT);
    Char(CHAR_PASTE);
    // Shift-right selects 'b', which "qq" replaces, ending at 6.
    EXPECT_EQ(State(), "xy\xE2\x82\xAC" "zqq|6|6-6");
}

TEST_F(EditTest, ThePasteLimitDoesNotCountTheCharactersItReplaces)
{
    struct SCase
    {
        const char* text;
        int selectLeft; // characters selected left of the caret at the end
        const char16_t* clipboard;
        const char* expected;
    };
    // With the limit at 3: selecting both of "ab" leaves room for all of "xyz", one selected
    // leaves room for two, none for one, and a full "abc" takes nothing. The last case shows '#'
    // is filtered before the limit cuts "xyzw" to three.
    const SCase cases[] = {
        {"ab", 2, u"xyz", "xyz|3|3-3"},
        {"ab", 1, u"xyz", "axy|3|3-3"},
        {"ab", 0, u"xyz", "abx|3|3-3"},
        {"abc", 0, u"xyz", "abc|3|3-3"},
        {"", 0, u"x#yzw", "xyz|3|3-3"},
    };
    m_pEdit->SetMaxLength(3);
    for (const SCase& c : cases)
    {
        m_pEdit->SetText(c.text);
        // Each shift-left extends the selection one character left of the caret, which SetText put
        // at the end.
        for (int i = 0; i < c.selectLeft; ++i)
            Key(KEY_LEFT, MODIFIER_SHIFT);
        m_Input.clipboard = CWideString(c.clipboard);
        Char(CHAR_PASTE);
        EXPECT_EQ(State(), c.expected) << c.text << " " << c.selectLeft;
    }
}

TEST_F(EditTest, TheCaretAndTheSelectionAreDrawnWhereTheTextIs)
{
    m_pEdit->SetText("abcd");
    m_Manager.SetFocus(m_pEdit.Get());
    // The caret: after the fourth character, centred vertically ((20 - 16) / 2).
    EXPECT_EQ(m_pEdit->GetCaretRect(), CRect(32, 2, 33, 18));
    Key(KEY_LEFT, MODIFIER_SHIFT);
    Key(KEY_LEFT, MODIFIER_SHIFT);
    // Two shift-lefts move the caret to 2, so its rectangle starts at 2 * 8 = 16.
    EXPECT_EQ(m_pEdit->GetCaretRect(), CRect(16, 2, 17, 18));
    m_Manager.Update(1.0, 0.0); // the caret shows at once after a key
    // Asserted because the quads below include the caret only when it is on.
    ASSERT_TRUE(m_Manager.IsCaretOn());
    // Only the quads of this one draw are inspected.
    m_Graphics.draws.clear();
    m_Manager.DrawControl(nullptr, nullptr);
    std::vector<std::string> boxes;
    // Keeps every quad that is not black plus any 1 pixel wide (the caret), dropping the black
    // 8-wide glyph quads. The selection over characters 2..3 starts at 10 + 16 = 26 and is 2 * 8 =
    // 16 wide; its top is 10 + 2 = 12.
    for (const SQuadRecord& quad : m_Graphics.Quads())
        if (quad.m_nColor != 0xFF000000u || quad.m_Rect.right - quad.m_Rect.left == 1)
            boxes.push_back(quad.Describe());
    // The white box, the selection over "cd" and the caret, at the edit's desktop place.
    EXPECT_EQ(boxes, (std::vector<std::string>{"(10,10 100x20) FFFFFFFF", "(26,12 16x16) FFC56A31",
                                               "(26,12 1x16) FF000000"}));
    // The text's glyphs sit at the same height, one per character.
    int glyphs = 0;
    for (const SQuadRecord& quad : m_Graphics.Quads())
        if (quad.m_nColor == 0xFF000000u && quad.m_Rect.right - quad.m_Rect.left == 8)
        {
            // 10 for the edit's top plus the 2-pixel vertical centring.
            EXPECT_EQ(quad.m_Rect.top, 12);
            ++glyphs;
        }
    // One glyph quad for each character of "abcd".
    EXPECT_EQ(glyphs, 4);
}

TEST_F(EditTest, ADisabledOrInactiveEditPassesEverythingOn)
{
    ref_ptr<CProbe> parent = Make("parent", 200, 200, 100, 100, STYLE_VISIBLE);
    ref_ptr<CCountingEdit> edit = new CCountingEdit();
    edit->Create(&m_Manager, parent.Get(), 0, 0, 50, 20, "ab", 0x68000000 | STYLE_DISABLED, 2);
    edit->SetFont(m_pFont.Get(), false);
    Take();
    // The event carries both a character and a key so each kind, as the parent records it, shows
    // its own field.
    for (int kind : {EVENT_CHAR, EVENT_KEYDOWN})
    {
        CControlEvent event;
        event.m_nKind = kind;
        event.m_wChar = u'x';
        event.m_nKey = CEdit::KEY_BACKSPACE;
        CControlEvent::Deliver(event, edit.Get());
    }
    // The disabled edit typed and deleted nothing; both records went on to the parent.
    EXPECT_STREQ(edit->GetText().GetString(), "ab");
    EXPECT_EQ(Take(), (std::vector<std::string>{"parent:char 'x'", "parent:keydown 14 flags 0"}));

    edit->ModifyStyle(STYLE_DISABLED, 0);
    // The edit is enabled again, but its parent being inactive still keeps the character from
    // being typed.
    parent->ModifyStyle(0, STATE_INACTIVE);
    CControlEvent event;
    event.m_nKind = EVENT_CHAR;
    event.m_wChar = u'x';
    CControlEvent::Deliver(event, edit.Get());
    EXPECT_STREQ(edit->GetText().GetString(), "ab");
    parent->ModifyStyle(STATE_INACTIVE, 0);
    // With the parent active again the same record is typed, at position 0.
    CControlEvent::Deliver(event, edit.Get());
    // Created while disabled, it never put its caret at the end.
    EXPECT_STREQ(edit->GetText().GetString(), "xab");
}

TEST_F(EditTest, TheTextCursorAndClearing)
{
    CControlEvent event;
    event.m_nKind = EVENT_SETCURSOR;
    // The edit handles the set-cursor record and picks the text cursor.
    EXPECT_TRUE(CControlEvent::Deliver(event, m_pEdit.Get()));
    EXPECT_EQ(m_Manager.GetCursor(), Engine::Graphics::CURSOR_TEXT);
    m_pEdit->SetText("abc");
    Key(KEY_LEFT, MODIFIER_SHIFT);
    // Clear empties the text, puts caret and selection at 0 and, with the count still 1 from
    // SetText, sends no notification.
    m_pEdit->Clear();
    EXPECT_EQ(State(), "|0|0-0");
    EXPECT_EQ(m_pEdit->GetCaretRect(), CRect(0, 2, 1, 18));
    EXPECT_EQ(m_pEdit->m_nChanges, 1);
}

} // namespace
