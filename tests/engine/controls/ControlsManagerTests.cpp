// The controls manager: roles and their events, the closing of a subtree, screen rectangles,
// timers, the caret and the draw passes of the tree.
#include "ControlsTestSupport.h"

#include "engine/controls/ScreenFadeControl.h"

#include <gtest/gtest.h>

namespace
{
using namespace ControlsTest;
using namespace Engine::Controls;
using Strings = std::vector<std::string>;

using Manager = ControlsFixture;

// The fixture's manager is already created before each test.
TEST_F(Manager, CreateMakesAFocusedDesktopOverTheScreen)
{
    ref_ptr<CDesktop> desktop = m_Manager.GetDesktop();
    ASSERT_TRUE(desktop);
    // The desktop covers the fixture's 800x600 screen, and its style is exactly STYLE_VISIBLE.
    EXPECT_EQ(desktop->GetWindowRect(), CRect(0, 0, 800, 600));
    EXPECT_EQ(desktop->GetStyle(), STYLE_VISIBLE);
    EXPECT_EQ(desktop->GetID(), -1);
    EXPECT_EQ(m_Manager.GetFocus(), desktop.Get());
    EXPECT_EQ(m_Manager.m_Colors[21], 0xFF404040u);
    EXPECT_EQ(m_Manager.m_Colors[27], 0xFFF0CAA6u);
    EXPECT_EQ(m_Manager.GetCursor(), 1);
    // The style values a game may change: caret and focus-frame colours, scroll and caption sizes.
    EXPECT_EQ(m_Manager.m_clrCaret, 0xFF000000u);
    EXPECT_EQ(m_Manager.m_clrFocusFrame, 0xFF000000u);
    EXPECT_EQ(m_Manager.m_nScrollBarWidth, 16);
    EXPECT_EQ(m_Manager.m_nScrollArrowSize, 16);
    EXPECT_EQ(m_Manager.m_nCaptionHeight, 18);
}

TEST_F(Manager, FocusChangesCanBeRefusedOrRedirected)
{
    ref_ptr<CProbe> a = Make("a", 0, 0, 10, 10, STYLE_VISIBLE);
    ref_ptr<CProbe> b = Make("b", 0, 0, 10, 10, STYLE_VISIBLE);
    ref_ptr<CProbe> c = Make("c", 0, 0, 10, 10, STYLE_VISIBLE);
    ASSERT_TRUE(m_Manager.SetFocus(a.Get()));
    // SetFocus returns false when the focus does not move, here because the control already holds
    // it.
    EXPECT_FALSE(m_Manager.SetFocus(a.Get())) << "no change";
    Take();

    // b refuses: a keeps the focus and hears of it again.
    b->answer = [](CControlEvent& e) { return e.m_nKind == EVENT_SETFOCUS ? 0 : -1; };
    EXPECT_FALSE(m_Manager.SetFocus(b.Get()));
    EXPECT_EQ(m_Manager.GetFocus(), a.Get());
    // The old focus loses the focus before the new control is asked, so after a refusal it is told
    // setfocus again.
    EXPECT_EQ(Take(), (Strings{"a:killfocus", "b:setfocus", "a:setfocus"}));

    // b passes it on to c by naming c in the record.
    CProbe* target = c.Get();
    b->answer = [target](CControlEvent& e) {
        if (e.m_nKind != EVENT_SETFOCUS)
            return -1;
        // Writing another control into the record moves the focus to that control, and SetFocus
        // still reports success.
        e.m_pControl = target;
        return 1;
    };
    EXPECT_TRUE(m_Manager.SetFocus(b.Get()));
    EXPECT_EQ(m_Manager.GetFocus(), c.Get());

    // A control that will not let go of the focus.
    c->answer = [](CControlEvent& e) { return e.m_nKind == EVENT_KILLFOCUS ? 0 : -1; };
    Take();
    EXPECT_FALSE(m_Manager.SetFocus(a.Get()));
    EXPECT_EQ(m_Manager.GetFocus(), c.Get());
    EXPECT_EQ(Take(), (Strings{"c:killfocus"}));
}

TEST_F(Manager, CaptureAndHoverChangesAreAnnounced)
{
    ref_ptr<CProbe> a = Make("a", 0, 0, 10, 10, STYLE_VISIBLE);
    ref_ptr<CProbe> b = Make("b", 0, 0, 10, 10, STYLE_VISIBLE);
    Take();
    m_Manager.SetCaptureControl(a.Get());
    m_Manager.SetCaptureControl(b.Get());
    // Taking the capture away from b with the second argument true announces cancelled. Handing
    // the capture on from a to b announced released.
    m_Manager.SetCapture(nullptr, true);
    EXPECT_EQ(Take(), (Strings{"a:captureset", "a:released", "b:captureset", "b:cancelled"}));
    EXPECT_EQ(m_Manager.GetCapture(), nullptr);

    m_Manager.SetHover(a.Get());
    // A second hover of the same control announces nothing.
    m_Manager.SetHover(a.Get());
    m_Manager.SetHover(b.Get());
    m_Manager.SetHover(nullptr);
    EXPECT_EQ(Take(), (Strings{"a:enter", "a:leave", "b:enter", "b:leave"}));

    // Destroying the capture and hover control: released, not cancelled, and a leave.
    m_Manager.SetCaptureControl(a.Get());
    m_Manager.SetHover(a.Get());
    Take();
    a->Destroy();
    // Destroying the control sends its destroy record first, then the hover leave, then the
    // capture release; it is never a cancel.
    EXPECT_EQ(Take(), (Strings{"a:destroy", "a:leave", "a:released"}));
    EXPECT_EQ(m_Manager.GetCapture(), nullptr);
    EXPECT_EQ(m_Manager.GetHover(), nullptr);
}

TEST_F(Manager, DestroyClosesTheSubtreeAndReturnsTheFocusToTheParent)
{
    ref_ptr<CProbe> dialog = Make("dialog", 0, 0, 100, 100, STYLE_VISIBLE);
    ref_ptr<CProbe> first = Make("first", 0, 0, 10, 10, STYLE_VISIBLE | STYLE_CHILD, dialog.Get());
    ref_ptr<CProbe> second = Make("second", 0, 0, 10, 10, STYLE_VISIBLE | STYLE_CHILD, dialog.Get());
    ref_ptr<CProbe> inner = Make("inner", 0, 0, 10, 10, STYLE_VISIBLE | STYLE_CHILD, second.Get());
    m_Manager.SetFocus(inner.Get());
    m_Manager.SetModalControl(dialog.Get());
    m_Manager.AddTimer(first.Get(), 1.0);
    ref_ptr<CProbe> other = Make("other", 0, 0, 10, 10, STYLE_VISIBLE);
    m_Manager.AddTimer(other.Get(), 1.0);
    Take();

    dialog->Destroy();
    // Parent first, then each child in turn; unclaimed, each destroy record climbs to the parents.
    EXPECT_EQ(Take(), (Strings{"dialog:destroy", "first:destroy", "dialog:destroy", "second:destroy", "dialog:destroy",
                               "inner:destroy", "second:destroy", "dialog:destroy", "inner:killfocus"}));
    // The focus passes to the desktop, the dialog's parent, because the dialog itself is gone.
    EXPECT_EQ(m_Manager.GetFocus(), m_Manager.GetDesktop().Get());
    EXPECT_EQ(m_Manager.GetModalControl(), nullptr);
    EXPECT_EQ(m_Manager.GetDesktop()->GetChildCount(), 1) << "only `other` is left";
    for (CProbe* gone : {dialog.Get(), first.Get(), second.Get(), inner.Get()})
    {
        EXPECT_EQ(gone->GetStyle(), 0u);
        EXPECT_EQ(gone->GetParent(), nullptr);
        EXPECT_EQ(gone->GetChildCount(), 0);
    }
    // Only the timer of `other` survives; the one held by `first` went with the subtree.
    EXPECT_EQ(m_Manager.GetTimerCount(), 1) << "the timers of the subtree are gone";
}

TEST_F(Manager, ScreenRectanglesClimbThroughTheClientAreas)
{
    ref_ptr<CProbe> dialog = Make("dialog", 100, 100, 300, 200, STYLE_VISIBLE | STYLE_BORDER | STYLE_CAPTION);
    ref_ptr<CProbe> panel = Make("panel", 10, 10, 100, 100, STYLE_VISIBLE | STYLE_CHILD | STYLE_BORDER, dialog.Get());
    ref_ptr<CProbe> item = Make("item", 5, 5, 20, 10, STYLE_VISIBLE | STYLE_CHILD, panel.Get());
    ref_ptr<CProbe> popup = Make("popup", 300, 50, 40, 30, STYLE_VISIBLE, dialog.Get());
    EXPECT_EQ(dialog->GetScreenRect(), CRect(100, 100, 400, 300));
    // The dialog's client area starts after its 1-pixel border and 18-pixel caption, at (101,119);
    // adding panel's (10,10) gives (111,129).
    EXPECT_EQ(panel->GetScreenRect(), CRect(111, 129, 211, 229));
    // Panel's border puts its client area at (112,130); adding item's (5,5) gives (117,135), and
    // its 20x10 size ends at (137,145).
    EXPECT_EQ(item->GetScreenRect(), CRect(117, 135, 137, 145));
    // Without STYLE_CHILD, the position is taken as a screen position even though the control has
    // a parent.
    EXPECT_EQ(popup->GetScreenRect(), CRect(300, 50, 340, 80)) << "a top-level control stands as it is";
}

TEST_F(Manager, TimersTickOncePerUpdateAfterTheirInterval)
{
    ref_ptr<CProbe> control = Make("c", 0, 0, 10, 10, STYLE_VISIBLE);
    ref_ptr<CTimer> timer = m_Manager.AddTimer(control.Get(), 0.5);
    Take();
    std::string ticks;
    for (double time : {10.0, 10.25, 10.49, 10.5, 10.9, 11.0, 11.2, 30.0, 30.1})
    {
        m_Manager.Update(time, 0.1);
        if (!Take().empty())
            ticks += Text(" %g", time);
    }
    // The first update only starts the timer at 10.0. It then ticks at 10.5 and 11.0. After the
    // long gap it ticks once at 30.0, not repeatedly, and 30.1 stays quiet, so the tick time
    // becomes the new start.
    EXPECT_EQ(ticks, " 10.5 11 30");

    // Written 0, the timer starts again from the next update.
    timer->m_dLastTime = 0.0;
    m_Manager.Update(40.0, 0.1);
    m_Manager.Update(40.4, 0.1);
    EXPECT_TRUE(Take().empty());
    m_Manager.Update(40.5, 0.1);
    EXPECT_EQ(Take(), (Strings{"c:timer"}));
    m_Manager.RemoveTimer(timer.Get());
    // Removing the same timer twice is tolerated, and the count still ends at 0.
    m_Manager.RemoveTimer(timer.Get());
    EXPECT_EQ(m_Manager.GetTimerCount(), 0);
}

TEST_F(Manager, TimersRemovedDuringTheWalkNeitherSkipNorRepeatOthers)
{
    // Three due timers; the second one's tick removes a timer before it, itself or one after it.
    for (int removed = 0; removed < 3; ++removed)
    {
        std::vector<ref_ptr<CProbe>> controls;
        std::vector<ref_ptr<CTimer>> timers;
        for (const char* name : {"t0", "t1", "t2"})
        {
            controls.push_back(Make(name, 0, 0, 1, 1, STYLE_VISIBLE));
            timers.push_back(m_Manager.AddTimer(controls.back().Get(), 1.0));
        }
        // Across the three passes the victim is t0, t1 itself and t2: one before the ticking
        // timer, the ticking timer, and one after it.
        CTimer* victim = timers[size_t(removed)].Get();
        controls[1]->answer = [this, victim](CControlEvent& e) {
            if (e.m_nKind == EVENT_TIMER)
                m_Manager.RemoveTimer(victim);
            return -1;
        };
        // The first update only starts the three timers; the second, a full interval later, makes
        // all three due.
        m_Manager.Update(1.0, 0.0);
        Take();
        m_Manager.Update(2.0, 0.0);
        // t0 and t1 ticked before the removal; t2 ticks unless it was the one removed.
        Strings expected{"t0:timer", "t1:timer"};
        if (removed != 2)
            expected.push_back("t2:timer");
        EXPECT_EQ(Take(), expected) << "removed timer " << removed;
        // Each control is destroyed so that the next pass starts with no leftover timers or
        // controls.
        for (ref_ptr<CProbe>& c : controls)
            c->Destroy();
    }
}

TEST_F(Manager, ATickMayCloseTheDialogOfOtherTimers)
{
    ref_ptr<CProbe> dialog = Make("dialog", 0, 0, 100, 100, STYLE_VISIBLE);
    ref_ptr<CProbe> closer = Make("closer", 0, 0, 10, 10, STYLE_VISIBLE | STYLE_CHILD, dialog.Get());
    ref_ptr<CProbe> sibling = Make("sibling", 0, 0, 10, 10, STYLE_VISIBLE | STYLE_CHILD, dialog.Get());
    ref_ptr<CProbe> outside = Make("outside", 0, 0, 10, 10, STYLE_VISIBLE);
    m_Manager.AddTimer(closer.Get(), 1.0);
    m_Manager.AddTimer(sibling.Get(), 1.0);
    m_Manager.AddTimer(outside.Get(), 1.0);
    CProbe* toClose = dialog.Get();
    closer->answer = [toClose](CControlEvent& e) {
        if (e.m_nKind == EVENT_TIMER)
            toClose->Destroy();
        return e.m_nKind == EVENT_TIMER ? 1 : -1;
    };
    m_Manager.Update(1.0, 0.0);
    Take();
    m_Manager.Update(2.0, 0.0);
    const Strings journal = Take();
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "outside:timer"), 1);
    // Destroying the dialog took the sibling's timer with it before the walk reached it; only the
    // timer outside the dialog remains.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "sibling:timer"), 0);
    EXPECT_EQ(m_Manager.GetTimerCount(), 1);
}

// A control that keeps its own repeat timer, as buttons do.
class CRepeating : public CBaseControl
{
public:
    // The control holds its own timer.
    ref_ptr<CTimer> m_pTimer;
};

TEST_F(Manager, ADestroyedControlHoldingItsTimerIsFreed)
{
    weak_ptr<CRepeating> watch;
    {
        ref_ptr<CRepeating> button = new CRepeating();
        button->Create(&m_Manager, m_Manager.GetDesktop().Get(), 0, 0, 10, 10, "", STYLE_VISIBLE, 0);
        button->m_pTimer = m_Manager.AddTimer(button.Get(), 0.04);
        watch = button.Get();
        button->Destroy();
    }
    // Once the scope ends and the control is destroyed, the control is freed even though it held
    // its timer.
    EXPECT_EQ(watch.Get(), nullptr) << "the timer no longer holds the control";
    EXPECT_EQ(m_Manager.GetTimerCount(), 0);
    // These updates must not tick the timer of the freed control.
    m_Manager.Update(1.0, 0.0);
    m_Manager.Update(2.0, 0.0);
}

TEST_F(Manager, TheCaretBlinksFromItsLastRestart)
{
    ref_ptr<CProbe> owner = Make("owner", 0, 0, 10, 10, STYLE_VISIBLE);
    m_Manager.SetCaretOwner(owner.Get());
    std::string phases;
    for (double time : {5.0, 5.2, 5.26, 5.28, 5.39, 5.41, 5.66, 5.7})
    {
        m_Manager.Update(time, 0.0);
        // One character per update records whether the caret is showing.
        phases += m_Manager.IsCaretOn() ? "1" : "0";
    }
    EXPECT_EQ(phases, "11100110");
    m_Manager.RestartCaret();
    m_Manager.Update(6.0, 0.0);
    // 0.3 seconds after the restart, the caret is off.
    m_Manager.Update(6.3, 0.0);
    EXPECT_FALSE(m_Manager.IsCaretOn());
    // Without an owner the phase stands still.
    m_Manager.SetCaretOwner(nullptr);
    m_Manager.Update(6.45, 0.0);
    // Between 6.3 and 6.45 the caret would otherwise have had time to change; without an owner it
    // stays off.
    EXPECT_FALSE(m_Manager.IsCaretOn());
}

TEST_F(Manager, UpdateReachesEveryControlVisibleOrNot)
{
    struct CUpdated : CBaseControl
    {
        std::string* log = nullptr;
        // Each call appends the control's text together with the time and elapsed values it
        // received.
        void Update(double time, double elapsed) override { *log += Text("%s@%g/%g ", GetText().GetString(), time, elapsed); }
    };
    std::string log;
    auto make = [&](const char* name, CBaseControl* parent, uint32_t style) {
        ref_ptr<CUpdated> c = new CUpdated();
        c->log = &log;
        c->Create(&m_Manager, parent, 0, 0, 1, 1, name, style, 0);
        return c;
    };
    ref_ptr<CUpdated> a = make("a", m_Manager.GetDesktop().Get(), STYLE_VISIBLE);
    ref_ptr<CUpdated> b = make("b", a.Get(), STYLE_CHILD);
    ref_ptr<CUpdated> c = make("c", m_Manager.GetDesktop().Get(), 0);
    m_Manager.Update(2.0, 0.5);
    // The walk is depth-first in tree order: b, a hidden child, is reached under a, and c has no
    // style bits at all.
    EXPECT_EQ(log, "a@2/0.5 b@2/0.5 c@2/0.5 ");
}

// A control that fills a rectangle of its client area when drawn.
class CPainted : public CProbe
{
public:
    CPainted(uint32_t color, CRect fill) : CProbe(nullptr, "painted"), m_nColor(color), m_Fill(fill) {}
    void Draw(CControlsDrawContext& context) override
    {
        // The fill is given in client coordinates and is cut by the context's clip.
        context.FillRect(m_nColor, float(m_Fill.left), float(m_Fill.top), float(m_Fill.right - m_Fill.left),
                         float(m_Fill.bottom - m_Fill.top));
        // The flush puts the fill's quad on record before anything added by the base draw.
        context.Flush();
        CBaseControl::Draw(context);
    }
    uint32_t m_nColor;
    CRect m_Fill;
};

class DrawPass : public ControlsFixture
{
protected:
    ref_ptr<CPainted> Paint(uint32_t color, CBaseControl* parent, int x, int y, int w, int h, uint32_t style,
                            CRect fill = CRect(-1000, -1000, 1000, 1000))
    {
        ref_ptr<CPainted> c = new CPainted(color, fill);
        // A null parent means the desktop.
        c->Create(&m_Manager, parent ? parent : m_Manager.GetDesktop().Get(), x, y, w, h, "", style, 0);
        return c;
    }
    // There is no flush here: each CPainted flushes its own fill, and the manager draws through
    // its own context.
    Strings Drawn()
    {
        Strings out = m_Graphics.Described();
        m_Graphics.draws.clear();
        return out;
    }
};

TEST_F(DrawPass, ChildrenAreClippedToTheirParentsClientArea)
{
    ref_ptr<CPainted> dialog = Paint(0xFF000001, nullptr, 100, 100, 200, 150, STYLE_VISIBLE | STYLE_BORDER);
    ref_ptr<CPainted> clipped = Paint(0xFF000002, dialog.Get(), 150, 10, 100, 50, STYLE_VISIBLE | STYLE_CHILD);
    ref_ptr<CPainted> free = Paint(0xFF000003, dialog.Get(), 150, 70, 100, 20, STYLE_VISIBLE | STYLE_CHILD,
                                   CRect(0, 0, 100, 20));
    free->SetNoClip(true);
    ref_ptr<CPainted> hidden = Paint(0xFF000004, dialog.Get(), 0, 0, 10, 10, STYLE_CHILD);
    ref_ptr<CPainted> outside = Paint(0xFF000005, dialog.Get(), 500, 0, 10, 10, STYLE_VISIBLE | STYLE_CHILD);
    clipped->SetCaretRect(CRect(2, 2, 4, 12));
    m_Manager.SetCaretOwner(clipped.Get());
    // An update is needed first to switch the caret on; the draw pass paints the caret only while
    // it is on.
    m_Manager.Update(0.0, 0.0);
    ASSERT_TRUE(m_Manager.IsCaretOn());

    m_Manager.DrawControl(nullptr, nullptr);
    // The dialog's border comes first, then its client area at (101,101). The clipped child at
    // (251,111) is cut at the client's right edge, x = 299, to 48 wide. The caret (2,2)-(4,12)
    // lands at (253,113) in black. The no-clip child shows its full 100 pixels. The hidden child
    // and the child at x = 500 add nothing.
    EXPECT_EQ(Drawn(), (Strings{"(100,100 200x1) FF000000", "(100,249 200x1) FF000000", "(100,101 1x148) FF000000",
                                "(299,101 1x148) FF000000", "(101,101 198x148) FF000001", "(251,111 48x50) FF000002",
                                "(253,113 2x10) FF000000", "(251,171 100x20) FF000003"}));

    // Drawing only the child: the dialog is walked through but not painted; the caret still shows.
    m_Manager.DrawControl(clipped.Get(), nullptr);
    EXPECT_EQ(Drawn(), (Strings{"(251,111 48x50) FF000002", "(253,113 2x10) FF000000"}));

    // Excluded controls are left out of a pass.
    m_Manager.DrawControl(nullptr, clipped.Get());
    EXPECT_EQ(Drawn(), (Strings{"(100,100 200x1) FF000000", "(100,249 200x1) FF000000", "(100,101 1x148) FF000000",
                                "(299,101 1x148) FF000000", "(101,101 198x148) FF000001", "(251,171 100x20) FF000003"}));
    // ... and come back in the next one.
    m_Manager.DrawControl(nullptr, nullptr);
    EXPECT_EQ(Drawn().size(), 8u);

    // An invisible top control draws nothing at all.
    m_Manager.DrawControl(hidden.Get(), nullptr);
    EXPECT_TRUE(Drawn().empty());
}

TEST_F(DrawPass, TopLevelWindowsAreDrawnInDesktopCoordinatesInOrder)
{
    ref_ptr<CPainted> back = Paint(0xFF000001, nullptr, 0, 0, 100, 100, STYLE_VISIBLE);
    ref_ptr<CPainted> front = Paint(0xFF000002, nullptr, 50, 50, 100, 100, STYLE_VISIBLE);
    ref_ptr<CPainted> popup = Paint(0xFF000003, back.Get(), 700, 500, 200, 200, STYLE_VISIBLE);
    m_Manager.DrawControl(nullptr, nullptr);
    // A control without STYLE_CHILD is placed in desktop coordinates and cut by the 800x600 screen
    // to 100x100. It is drawn right after its parent `back`, before the next top-level control.
    EXPECT_EQ(Drawn(), (Strings{"(0,0 100x100) FF000001", "(700,500 100x100) FF000003", "(50,50 100x100) FF000002"}));
    // Drawing `front` alone hides its sibling `back` with its popup.
    m_Manager.DrawControl(front.Get(), nullptr);
    EXPECT_EQ(Drawn(), (Strings{"(50,50 100x100) FF000002"}));
}

} // namespace
