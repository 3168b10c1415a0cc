// Dialogs: the first tab stop takes the focus as children are created, Tab and Shift+Tab, the
// arrows to the nearest tab stop, Enter handed to the default button, and the desktop answering
// everything.
#include "ControlsTestSupport.h"

#include "engine/controls/Button.h"
#include "engine/controls/Dialog.h"
#include "engine/controls/Static.h"

#include <gtest/gtest.h>

namespace
{
using namespace ControlsTest;
using namespace Engine::Controls;
using Strings = std::vector<std::string>;

constexpr int KEY_RECORD_DOWN = 1;
constexpr int KEY_RECORD_UP = 2;

// A button that notes the key records it is handed.
class CCountingButton : public CButton
{
public:
    bool OnEvent(CControlEvent& event) override
    {
        if (event.m_nKind == EVENT_KEYDOWN)
            ++m_nKeyDowns;
        return CButton::OnEvent(event);
    }
    int m_nKeyDowns = 0;
};

class Dialogs : public ControlsFixture
{
protected:
    Dialogs()
    {
        // The dialog's parent notes what climbs out of the dialog.
        m_pOuter = Make("outer", 0, 0, 800, 600, STYLE_VISIBLE);
        m_pDialog = new CDialog();
        m_pDialog->Create(&m_Manager, m_pOuter.Get(), 100, 100, 400, 300, "", STYLE_VISIBLE | STYLE_CHILD, 0);
        m_pOuter->answer = [this](CControlEvent& event) {
            if (event.m_nKind == EVENT_COMMAND)
                m_Commands.push_back(event.m_nCommandID);
            return -1;
        };
    }

    template <class T = CButton>
    ref_ptr<T> AddButton(int x, int y, uint32_t extraStyle, int id)
    {
        ref_ptr<T> button = new T();
        button->Create(&m_Manager, m_pDialog.Get(), x, y, 80, 30, "B", CButton::DEFAULT_STYLE | extraStyle, id);
        return button;
    }

    void Keys(std::initializer_list<std::pair<int, int>> keys)
    {
        m_Input.Poll(790, 590, false);
        for (const auto& [kind, key] : keys)
            m_Input.Key(kind, key);
        m_Manager.ProcessInput();
    }

    // The key-down records that reached the dialog's parent.
    Strings OuterKeyDowns()
    {
        Strings out;
        for (const std::string& entry : Take())
            if (entry.rfind("outer:keydown", 0) == 0)
                out.push_back(entry);
        return out;
    }

    ref_ptr<CProbe> m_pOuter;
    ref_ptr<CDialog> m_pDialog;
    std::vector<int> m_Commands;
};

TEST_F(Dialogs, TheFirstTabStopTakesTheFocusAndTabCyclesThroughTheStops)
{
    ref_ptr<CStatic> label = new CStatic();
    label->Create(&m_Manager, m_pDialog.Get(), 0, 0, 50, 20, "label", CStatic::DEFAULT_STYLE, 1);
    ref_ptr<CButton> a = AddButton(0, 40, 0, 2);
    ref_ptr<CButton> b = AddButton(100, 40, 0, 3);
    EXPECT_EQ(m_Manager.GetFocus(), a.Get());

    const struct
    {
        int m_nFlags;
        CBaseControl* m_pFocus;
    } steps[] = {{0, b.Get()}, {0, a.Get()}, {MODIFIER_SHIFT, b.Get()}, {MODIFIER_SHIFT, a.Get()}};
    for (const auto& step : steps)
    {
        CControlEvent tab;
        tab.m_nKind = EVENT_KEYDOWN;
        tab.m_nKey = KEY_TAB;
        tab.m_nFlags = step.m_nFlags;
        EXPECT_TRUE(CControlEvent::Deliver(tab, m_pDialog.Get()));
        EXPECT_EQ(m_Manager.GetFocus(), step.m_pFocus);
    }
    Take();
    // Through the input step, from the focused button: the record climbs to the dialog and no further.
    Keys({{KEY_RECORD_DOWN, KEY_TAB}});
    EXPECT_EQ(m_Manager.GetFocus(), b.Get());
    EXPECT_EQ(OuterKeyDowns(), Strings{}) << "the dialog's parent sees no key-down";
}

TEST_F(Dialogs, EnterPressesTheDefaultButtonWhichClicksOnTheKeyUp)
{
    ref_ptr<CButton> other = AddButton(0, 0, 0, 1);
    ref_ptr<CCountingButton> ok = AddButton<CCountingButton>(100, 0, BUTTON_DEFAULT, 2);
    EXPECT_EQ(m_pDialog->GetDefaultButton().Get(), ok.Get());
    m_Manager.SetFocus(m_pDialog.Get());

    Keys({{KEY_RECORD_DOWN, KEY_ENTER}});
    EXPECT_TRUE(ok->IsPressed());
    EXPECT_EQ(m_Manager.GetCapture(), ok.Get());
    EXPECT_EQ(m_Commands, std::vector<int>{});
    // The key-up of a later frame goes to the capture: the default button clicks.
    Keys({{KEY_RECORD_UP, KEY_ENTER}});
    EXPECT_EQ(m_Commands, std::vector<int>{2});
    EXPECT_FALSE(ok->IsPressed());
    EXPECT_EQ(ok->m_nKeyDowns, 1);

    // A character record goes to the default button only when it carries the Enter key, which the
    // input step's records never do.
    m_Input.Key(3, 0, u'\r');
    m_Manager.ProcessInput();
    EXPECT_FALSE(ok->IsPressed());
    CControlEvent enterChar;
    enterChar.m_nKind = EVENT_CHAR;
    enterChar.m_nKey = KEY_ENTER;
    enterChar.m_wChar = u'\r';
    EXPECT_TRUE(CControlEvent::Deliver(enterChar, m_pDialog.Get()));
    EXPECT_TRUE(ok->IsPressed());
    EXPECT_EQ(m_Manager.GetCapture(), ok.Get());
}

TEST_F(Dialogs, EnterDoesNothingWithoutAUsableDefaultButtonAndNeverClimbsOut)
{
    const struct
    {
        const char* m_pName;
        uint32_t m_nStyle;
        bool m_bHideOnce;
    } cases[] = {
        {"no default button", 0, false},
        {"disabled", BUTTON_DEFAULT | STYLE_DISABLED, false},
        {"inactive", BUTTON_DEFAULT | STATE_INACTIVE, false},
        {"hidden once", BUTTON_DEFAULT, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        ref_ptr<CCountingButton> button = AddButton<CCountingButton>(0, 0, c.m_nStyle, 5);
        if (c.m_bHideOnce)
        {
            button->ModifyStyle(STYLE_VISIBLE, 0);
            m_Manager.Update(1.0, 0.0);
            button->ModifyStyle(0, STYLE_VISIBLE);
        }
        m_Manager.SetFocus(m_pDialog.Get());
        Take();
        Keys({{KEY_RECORD_DOWN, KEY_ENTER}});
        Keys({{KEY_RECORD_UP, KEY_ENTER}});
        EXPECT_EQ(m_Commands, std::vector<int>{});
        EXPECT_EQ(m_Manager.GetCapture(), nullptr);
        EXPECT_FALSE(button->IsPressed());
        EXPECT_EQ(button->m_nKeyDowns, c.m_bHideOnce ? 1 : 0) << "handed over once, and only when usable";
        EXPECT_EQ(OuterKeyDowns(), Strings{}) << "the key-down does not reach the dialog's parent";
        button->Destroy();
    }
}

TEST_F(Dialogs, ArrowsMoveTheFocusToTheNearestTabStopInTheirDirection)
{
    // A 2 x 2 grid of buttons and one far to the right of the top row.
    ref_ptr<CButton> topLeft = AddButton(0, 0, 0, 1);
    ref_ptr<CButton> topRight = AddButton(100, 0, 0, 2);
    ref_ptr<CButton> bottomLeft = AddButton(0, 100, 0, 3);
    ref_ptr<CButton> bottomRight = AddButton(100, 100, 0, 4);
    ref_ptr<CButton> far = AddButton(300, 0, 0, 5);
    const struct
    {
        CBaseControl* m_pFrom;
        int m_nKey;
        CBaseControl* m_pTo;
    } cases[] = {
        {topLeft.Get(), KEY_RIGHT, topRight.Get()},     {topRight.Get(), KEY_RIGHT, far.Get()},
        {topLeft.Get(), KEY_DOWN, bottomLeft.Get()},    {bottomRight.Get(), KEY_UP, topRight.Get()},
        {bottomRight.Get(), KEY_LEFT, bottomLeft.Get()}, {topLeft.Get(), KEY_LEFT, topLeft.Get()},
        {topLeft.Get(), KEY_UP, topLeft.Get()},
    };
    for (const auto& c : cases)
    {
        m_Manager.SetFocus(c.m_pFrom);
        Keys({{KEY_RECORD_DOWN, c.m_nKey}});
        EXPECT_EQ(m_Manager.GetFocus(), c.m_pTo) << "from " << c.m_pFrom->GetID() << " key " << c.m_nKey;
    }
    // With the focus outside the dialog the arrows move nothing, and the dialog still answers them.
    ref_ptr<CBaseControl> outer = m_pOuter;
    m_Manager.SetFocus(outer.Get());
    CControlEvent right;
    right.m_nKind = EVENT_KEYDOWN;
    right.m_nKey = KEY_RIGHT;
    EXPECT_TRUE(CControlEvent::Deliver(right, m_pDialog.Get()));
    EXPECT_EQ(m_Manager.GetFocus(), outer.Get());
}

TEST_F(Dialogs, ADialogAcceptsTheFocusAndTheDesktopAnswersEverything)
{
    EXPECT_TRUE(m_Manager.SetFocus(m_pDialog.Get()));
    EXPECT_EQ(m_Manager.GetFocus(), m_pDialog.Get());
    EXPECT_EQ(m_Manager.GetCaretOwner(), nullptr) << "a dialog does not become the caret owner";

    ref_ptr<CDesktop> desktop = m_Manager.GetDesktop();
    m_Manager.SetCursor(12);
    for (int kind : {EVENT_KEYDOWN, EVENT_COMMAND, EVENT_SETCURSOR, EVENT_CHAR, EVENT_NOTIFY})
    {
        CControlEvent event;
        event.m_nKind = kind;
        EXPECT_TRUE(CControlEvent::Deliver(event, desktop.Get())) << kind;
    }
    EXPECT_EQ(m_Manager.GetCursor(), 1);
}

} // namespace
