// The manager's input step over a scripted input layer: focus, hover and cursor changes, the
// queued key, button and move records with their coordinates, the modal control, the order of a
// frame's records, and a steady stream of input without allocations.
#include "ControlsTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<bool> g_bCounting{false};
std::atomic<long> g_nAllocations{0};
} // namespace

// Counts the allocations made while a test asks for it.
void* operator new(size_t size)
{
    if (g_bCounting)
        ++g_nAllocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// The nothrow form comes from the same heap, so that the replaced deletes free what it gives.
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    if (g_bCounting)
        ++g_nAllocations;
    return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}

namespace
{
using namespace ControlsTest;
using namespace Engine::Controls;
using Strings = std::vector<std::string>;

class Input : public ControlsFixture
{
protected:
    // One frame: the mouse at (x, y) with the left button as given.
    Strings Frame(int x, int y, bool left = false)
    {
        m_Input.Poll(x, y, left);
        m_Manager.ProcessInput();
        return Take();
    }
};

TEST_F(Input, APressMovesTheFocusBeforeItsRecordArrives)
{
    ref_ptr<CProbe> a = Make("a", 0, 0, 100, 100, STYLE_VISIBLE);
    ref_ptr<CProbe> b = Make("b", 200, 0, 100, 100, STYLE_VISIBLE);
    m_Manager.SetFocus(a.Get());
    Frame(250, 50);
    EXPECT_EQ(Frame(250, 50, true), (Strings{"a:killfocus", "b:setfocus", "b:ldown 50,50 hit 1"}));
    EXPECT_EQ(m_Manager.GetFocus(), b.Get());
    // The release over the focus control.
    EXPECT_EQ(Frame(260, 60, false), (Strings{"b:lup 60,60 hit 1", "b:move 60,60 hit 1"}));
}

TEST_F(Input, ReleasesNeedTheFocusOrTheCapture)
{
    ref_ptr<CProbe> a = Make("a", 0, 0, 100, 100, STYLE_VISIBLE);
    ref_ptr<CProbe> b = Make("b", 200, 0, 100, 100, STYLE_VISIBLE | STYLE_BORDER);
    m_Manager.SetFocus(a.Get());
    Frame(250, 50, true);
    m_Manager.SetFocus(a.Get());
    Take();
    EXPECT_EQ(Frame(250, 50, false), Strings{}) << "b has neither focus nor capture";

    // With the capture, the release goes to the capture control as a client release in window
    // coordinates, wherever the mouse is.
    Frame(250, 50, true);
    m_Manager.SetCaptureControl(b.Get());
    Take();
    EXPECT_EQ(Frame(50, 60, false), (Strings{"b:leave", "b:lup -150,60 hit 1", "b:move -151,59 hit 1"}))
        << "under the capture, only the capture control can be the hover control";
}

TEST_F(Input, APressUnderAnotherCaptureGoesToTheControlUnderTheMouse)
{
    ref_ptr<CProbe> holder = Make("holder", 0, 0, 100, 100, STYLE_VISIBLE);
    ref_ptr<CProbe> framed = Make("framed", 200, 0, 100, 100, STYLE_VISIBLE | STYLE_BORDER | STYLE_CAPTION);
    Frame(150, 150);
    m_Manager.SetCaptureControl(holder.Get());
    m_Manager.SetFocus(framed.Get());
    Take();
    // On the border: a non-client press in window coordinates.
    EXPECT_EQ(Frame(200, 50, true), (Strings{"framed:ncldown 0,50 hit 1", "holder:move 200,50 hit 1"}));
    EXPECT_EQ(m_Manager.GetCapture(), holder.Get());
    // In the client area: a client press in client coordinates.
    Frame(200, 50, false);
    Take();
    EXPECT_EQ(Frame(250, 50, true), (Strings{"framed:ldown 49,31 hit 1", "holder:move 250,50 hit 1"}));
}

TEST_F(Input, ClientAndWindowCoordinatesOfAFramedControl)
{
    ref_ptr<CProbe> framed = Make("framed", 100, 100, 200, 100, STYLE_VISIBLE | STYLE_BORDER | STYLE_CLIENTEDGE);
    Frame(150, 150);
    m_Manager.SetFocus(framed.Get());
    Take();
    // Client press and move: client-relative (origin 3, 3); client release: window-relative.
    EXPECT_EQ(Frame(150, 150, true), (Strings{"framed:ldown 47,47 hit 1"}));
    EXPECT_EQ(Frame(160, 150, true), (Strings{"framed:move 57,47 hit 1"}));
    EXPECT_EQ(Frame(160, 150, false), (Strings{"framed:lup 60,50 hit 1"}));
    // On the frame: a non-client move in window coordinates.
    EXPECT_EQ(Frame(101, 150, false), (Strings{"framed:ncmove 1,50 hit 1"}));
}

TEST_F(Input, KeyRecordsKeepTheOrderTheyWereTypedIn)
{
    ref_ptr<CProbe> edit = Make("edit", 0, 0, 100, 100, STYLE_VISIBLE);
    m_Manager.SetFocus(edit.Get());
    Take();
    m_Input.keys[42] = 0x80;
    m_Input.Key(KEY_RECORD_DOWN, 30);
    m_Input.Key(KEY_RECORD_CHAR, 0, u'a');
    m_Input.Key(KEY_RECORD_UP, 30);
    m_Input.Key(KEY_RECORD_CHAR, 0, u'b');
    m_Input.Key(7, 1);
    EXPECT_EQ(Frame(500, 500), (Strings{"edit:keydown 30 flags 1", "edit:char 'a'", "edit:keyup 30 flags 1",
                                        "edit:char 'b'"}));
    EXPECT_TRUE(m_Input.records.empty());
}

TEST_F(Input, AKeyRecordGoesWhereTheKeyboardPointsWhenItIsDelivered)
{
    // Enter tapped within one frame: the focus control hands the key-down to a default button,
    // which takes the capture; the key-up must reach that button and let it go.
    ref_ptr<CProbe> field = Make("field", 0, 0, 100, 100, STYLE_VISIBLE);
    ref_ptr<CProbe> button = Make("button", 200, 0, 100, 100, STYLE_VISIBLE);
    CProbe* defaultButton = button.Get();
    field->answer = [this, defaultButton](CControlEvent& e) {
        if (e.m_nKind != EVENT_KEYDOWN)
            return -1;
        m_Manager.SetCaptureControl(defaultButton);
        return 1;
    };
    button->answer = [this](CControlEvent& e) {
        if (e.m_nKind != EVENT_KEYUP)
            return -1;
        m_Manager.ReleaseCapture();
        return 1;
    };
    m_Manager.SetFocus(field.Get());
    Take();
    m_Input.Key(KEY_RECORD_DOWN, KEY_ENTER);
    m_Input.Key(KEY_RECORD_UP, KEY_ENTER);
    EXPECT_EQ(Frame(500, 500), (Strings{"field:keydown 28 flags 0", "button:captureset", "button:keyup 28 flags 0",
                                        "button:released"}));
    EXPECT_EQ(m_Manager.GetCapture(), nullptr);

    // A frame whose keyboard target dies on the way drops the rest of its key records.
    field->answer = [](CControlEvent& e) {
        if (e.m_nKind == EVENT_KEYDOWN)
            static_cast<CBaseControl*>(e.m_pTarget)->Destroy();
        return -1;
    };
    button.Reset();
    m_Manager.SetFocus(field.Get());
    m_Manager.SetFocus(nullptr);
    m_Manager.SetFocus(field.Get());
    Take();
    m_Input.Key(KEY_RECORD_DOWN, 1);
    m_Input.Key(KEY_RECORD_UP, 1);
    const Strings journal = Frame(500, 500);
    EXPECT_EQ(journal.front(), "field:keydown 1 flags 0");
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "field:keyup 1 flags 0"), 0);
}

TEST_F(Input, RecordsForControlsDestroyedEarlierInTheFrameAreSkipped)
{
    ref_ptr<CProbe> holder = Make("holder", 0, 0, 100, 100, STYLE_VISIBLE);
    weak_ptr<CProbe> target;
    {
        ref_ptr<CProbe> doomed = Make("doomed", 200, 0, 100, 100, STYLE_VISIBLE);
        target = doomed.Get();
    }
    Frame(250, 50);
    m_Input.Poll(250, 50, false, true);
    m_Manager.ProcessInput();
    m_Manager.SetCaptureControl(holder.Get());
    holder->answer = [&target](CControlEvent& e) {
        if (e.m_nKind == EVENT_RBUTTONUP && target.Get())
            target.Get()->Destroy();
        return -1;
    };
    Take();
    // One frame: the right button goes up (to the capture, which destroys `doomed`) and the left
    // one goes down over `doomed`, whose record comes after.
    m_Input.Poll(250, 50, true, false);
    m_Manager.ProcessInput();
    EXPECT_EQ(target.Get(), nullptr);
    EXPECT_EQ(Take(), (Strings{"doomed:leave", "holder:rup 250,50 hit 1", "doomed:destroy", "doomed:killfocus"}))
        << "no press record reaches the destroyed control";
}

TEST_F(Input, AModalControlHoldsInputOutsideIt)
{
    ref_ptr<CProbe> modal = Make("modal", 0, 0, 100, 100, STYLE_VISIBLE);
    ref_ptr<CProbe> inside = Make("inside", 10, 10, 20, 20, STYLE_VISIBLE | STYLE_CHILD, modal.Get());
    ref_ptr<CProbe> outside = Make("outside", 200, 0, 100, 100, STYLE_VISIBLE);
    outside->m_bQuietCursor = false;
    m_Manager.SetFocus(outside.Get());
    m_Manager.SetModalControl(modal.Get());
    Take();
    m_Input.Key(KEY_RECORD_CHAR, 0, u'x');
    EXPECT_EQ(Frame(250, 50, true), Strings{}) << "no hover, no records, no cursor record";
    EXPECT_EQ(m_Manager.GetHover(), nullptr);
    EXPECT_EQ(m_Input.records.size(), 1u) << "the key waits in the input layer";

    Frame(250, 50, false);
    m_Manager.SetFocus(inside.Get());
    Take();
    EXPECT_EQ(Frame(20, 20), (Strings{"inside:enter", "modal:enter", "inside:char 'x'", "modal:char 'x'",
                                      "inside:move 10,10 hit 1", "modal:move 10,10 hit 1"}));
    EXPECT_TRUE(m_Input.records.empty());
}

TEST_F(Input, TheCursorIsAskedForEveryFrameAndHoverFollowsAStillMouse)
{
    ref_ptr<CProbe> panel = Make("panel", 0, 0, 100, 100, STYLE_VISIBLE);
    panel->m_bQuietCursor = false;
    Frame(50, 50);
    EXPECT_EQ(Frame(50, 50), (Strings{"panel:setcursor"})) << "no move record without movement";
    EXPECT_EQ(m_Manager.GetCursor(), 1) << "unclaimed, the record climbs to the desktop's arrow";

    panel->answer = [this](CControlEvent& e) {
        if (e.m_nKind != EVENT_SETCURSOR)
            return -1;
        m_Manager.SetCursor(12);
        return 1;
    };
    EXPECT_EQ(Frame(50, 50), (Strings{"panel:setcursor"}));
    EXPECT_EQ(m_Manager.GetCursor(), 12);

    // A control appears under the still mouse.
    ref_ptr<CProbe> popup = Make("popup", 40, 40, 20, 20, STYLE_VISIBLE);
    Take();
    EXPECT_EQ(Frame(50, 50), (Strings{"panel:leave", "popup:enter"}));
}

TEST_F(Input, AMovedMouseTransformMapsToDesktopCoordinates)
{
    m_Manager.m_MouseTransform[0] = 0.5f;
    m_Manager.m_MouseTransform[2] = 10.0f;
    m_Input.Poll(100, 40, false);
    m_Input.Poll(103, 40, false);
    m_Manager.ProcessInput();
    EXPECT_EQ(m_Manager.GetInput().m_ptCurrent, Engine::Geometry::CPoint(62, 40));
    EXPECT_EQ(m_Manager.GetInput().m_ptDelta, Engine::Geometry::CPoint(2, 0));
    EXPECT_EQ(m_Manager.GetInput().m_ptPrevious, Engine::Geometry::CPoint(60, 40));
}

TEST_F(Input, ASteadyStreamOfInputAllocatesNothingAfterTheFirstFrames)
{
    ref_ptr<CBaseControl> edit = new CBaseControl();
    edit->Create(&m_Manager, m_Manager.GetDesktop().Get(), 0, 0, 400, 400, "", STYLE_VISIBLE, 0);
    ref_ptr<CBaseControl> other = new CBaseControl();
    other->Create(&m_Manager, m_Manager.GetDesktop().Get(), 400, 0, 400, 400, "", STYLE_VISIBLE, 0);
    m_Input.records.reserve(16);
    auto frame = [this](int i) {
        m_Input.Key(KEY_RECORD_DOWN, 30);
        m_Input.Key(KEY_RECORD_CHAR, 0, u'a');
        m_Input.Key(KEY_RECORD_UP, 30);
        m_Input.Poll(100 + (i % 2) * 400, 100 + i % 7, i % 3 == 0);
        m_Manager.ProcessInput();
        m_Manager.Update(i * 0.03, 0.03);
    };
    // The first frames make the queue's nodes (which shows that the count works).
    g_nAllocations = 0;
    g_bCounting = true;
    for (int i = 0; i < 10; ++i)
        frame(i);
    g_bCounting = false;
    EXPECT_GT(g_nAllocations.load(), 0);
    g_nAllocations = 0;
    g_bCounting = true;
    for (int i = 10; i < 60; ++i)
        frame(i);
    g_bCounting = false;
    EXPECT_EQ(g_nAllocations.load(), 0);
    EXPECT_EQ(m_Manager.GetQueuedEventCount(), 0);
}

} // namespace
