// Event dispatch: the climb to the parent, the capture, focus answers, characters with handlers of
// their own, handler lists, and the tracking of caption drags, border sizing and caption boxes.
#include "ControlsTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace ControlsTest;
using namespace Engine::Controls;
using Strings = std::vector<std::string>;

using ControlEvents = ControlsFixture;

// Copies the kind, the point and the hit code into a fresh record. Tests set any other field they
// need, such as the command id, key, character or control, on the returned record before they
// deliver it.
CControlEvent Record(int kind, int x = 0, int y = 0, int hit = 0)
{
    CControlEvent event;
    event.m_nKind = kind;
    event.m_x = x;
    event.m_y = y;
    event.m_nHitCode = hit;
    return event;
}

// A handler that notes its calls and answers as told.
class CNotingHandler : public IControlEventHandler
{
public:
    // The journal is not owned and must outlive the handler. The name begins every entry, and the
    // answer is what each Invoke returns.
    CNotingHandler(std::vector<std::string>* journal, std::string name, bool answer)
        : m_pJournal(journal), m_Name(std::move(name)), m_bAnswer(answer)
    {
    }
    // Each call appends exactly one entry. It holds the name, then " x,y" when the params are
    // mouse params, then " without control" when the control is null. For example, a left press at
    // 7,8 gives "dialog handler 7,8". The fixed answer lets a test choose whether this handler
    // claims the event.
    bool Invoke(const ref_ptr<CBaseControl>& control, CEventControlParams* params) override
    {
        std::string text = m_Name;
        if (auto* mouse = dynamic_cast<CMouseEventControlParams*>(params))
            text += Text(" %d,%d", mouse->m_x, mouse->m_y);
        if (!control)
            text += " without control";
        m_pJournal->push_back(text);
        return m_bAnswer;
    }

private:
    std::vector<std::string>* m_pJournal;
    std::string m_Name;
    bool m_bAnswer;
};

TEST_F(ControlEvents, UnclaimedEventsClimbUnchangedUntilTheCapture)
{
    ref_ptr<CProbe> dialog = Make("dialog", 100, 100, 200, 200, STYLE_VISIBLE);
    ref_ptr<CProbe> child = Make("child", 10, 10, 50, 50, STYLE_VISIBLE | STYLE_CHILD, dialog.Get());
    Take();
    // This handler answers false, so it does not claim the press, and the call still goes on to
    // the dialog's handler list.
    dialog->m_LButtonDownHandlers.push_back(new CNotingHandler(&m_Journal, "dialog handler", false));
    CControlEvent press = Record(EVENT_LBUTTONDOWN, 7, 8, HIT_CLIENT);
    EXPECT_TRUE(CControlEvent::Deliver(press, child.Get()));
    // The child, then the dialog, then the handler all see 7,8 with hit code 1. The point is
    // passed up to the parent untranslated, and the climb stops at the dialog's handler.
    EXPECT_EQ(Take(), (Strings{"child:ldown 7,8 hit 1", "dialog:ldown 7,8 hit 1", "dialog handler 7,8"}));

    // Commands and timers climb the same way; the desktop answers everything.
    CControlEvent command = Record(EVENT_COMMAND);
    // The result is true even though no handler in the chain claims the command.
    EXPECT_TRUE(CControlEvent::Deliver(command, child.Get()));
    EXPECT_EQ(Take(), (Strings{"child:command", "dialog:command"}));

    m_Manager.SetCaptureControl(child.Get());
    // Take() drops whatever was journaled while the capture was set, so the next check sees only
    // the delivery.
    Take();
    CControlEvent again = Record(EVENT_LBUTTONDOWN, 1, 2, HIT_CLIENT);
    EXPECT_TRUE(CControlEvent::Deliver(again, child.Get()));
    // With the child holding the capture, the dialog's override and its handler no longer appear.
    // The press goes no further than the capture.
    EXPECT_EQ(Take(), (Strings{"child:ldown 1,2 hit 1"})) << "the capture swallows it";
}

TEST_F(ControlEvents, HandlerListsRunEveryHandler)
{
    ref_ptr<CProbe> control = Make("c", 0, 0, 10, 10, STYLE_VISIBLE);
    // This first handler answers true, yet the second and third still run in insertion order. A
    // claiming answer does not stop the list.
    control->m_MouseMoveHandlers.push_back(new CNotingHandler(&m_Journal, "first", true));
    control->m_MouseMoveHandlers.push_back(new CNotingHandler(&m_Journal, "second", false));
    control->m_MouseMoveHandlers.push_back(new CNotingHandler(&m_Journal, "third", false));
    Take();
    // The list's result is true here because one of its handlers answered true.
    EXPECT_TRUE(control->OnMouseMove(3, 4, 0, HIT_CLIENT));
    EXPECT_EQ(Take(), (Strings{"first 3,4", "second 3,4", "third 3,4"}));
    control->m_SetCursorHandlers.push_back(new CNotingHandler(&m_Journal, "cursor", false));
    // With its only handler answering false, OnSetCursor returns false.
    EXPECT_FALSE(control->OnSetCursor());
    EXPECT_EQ(Take(), (Strings{"cursor"}));
}

// A control whose handlers note their name and claim the event.
class CEveryHandler : public CBaseControl
{
public:
    // Holds the name of the last override reached. It stays empty when the delivery reaches none
    // of them.
    std::string called;
    // Stores the name and returns true, so every override below claims its event.
    bool Note(const char* name) { return called = name, true; }
    bool OnCreate() override { return Note("OnCreate"); }
    bool OnDestroy() override { return Note("OnDestroy"); }
    // The "+" suffix records that a non-null control reached the override. The test passes one
    // through the record's m_pControl.
    bool OnChildCreated(const ref_ptr<CBaseControl>& c) override { return Note(c ? "OnChildCreated+" : "OnChildCreated"); }
    // The "(5,6)" form shows that the record's command id and code arrived unchanged. In the same
    // way, "(15)" on the key overrides shows the key arrived.
    bool OnCommand(int id, int code) override { return Note(id == 5 && code == 6 ? "OnCommand(5,6)" : "OnCommand"); }
    bool OnMouseEnter() override { return Note("OnMouseEnter"); }
    bool OnMouseLeave() override { return Note("OnMouseLeave"); }
    bool OnSetCursor() override { return Note("OnSetCursor"); }
    bool OnCaptureSet(const ref_ptr<CBaseControl>& c) override { return Note(c ? "OnCaptureSet+" : "OnCaptureSet"); }
    bool OnCaptureCancelled() override { return Note("OnCaptureCancelled"); }
    bool OnCaptureReleased() override { return Note("OnCaptureReleased"); }
    bool OnKillFocus(const ref_ptr<CBaseControl>& c) override { return Note(c ? "OnKillFocus+" : "OnKillFocus"); }
    bool OnSetFocus(bool*) override { return Note("OnSetFocus"); }
    bool OnLButtonDown(int, int, int, int) override { return Note("OnLButtonDown"); }
    bool OnRButtonDown(int, int, int, int) override { return Note("OnRButtonDown"); }
    bool OnMButtonDown(int, int, int, int) override { return Note("OnMButtonDown"); }
    bool OnLButtonUp(int, int, int, int) override { return Note("OnLButtonUp"); }
    bool OnRButtonUp(int, int, int, int) override { return Note("OnRButtonUp"); }
    bool OnMButtonUp(int, int, int, int) override { return Note("OnMButtonUp"); }
    bool OnNcLButtonDown(int, int, int, int) override { return Note("OnNcLButtonDown"); }
    bool OnNcRButtonDown(int, int, int, int) override { return Note("OnNcRButtonDown"); }
    bool OnNcMButtonDown(int, int, int, int) override { return Note("OnNcMButtonDown"); }
    bool OnNcLButtonUp(int, int, int, int) override { return Note("OnNcLButtonUp"); }
    bool OnNcRButtonUp(int, int, int, int) override { return Note("OnNcRButtonUp"); }
    bool OnNcMButtonUp(int, int, int, int) override { return Note("OnNcMButtonUp"); }
    bool OnMouseMove(int, int, int, int) override { return Note("OnMouseMove"); }
    bool OnNcMouseMove(int, int, int, int) override { return Note("OnNcMouseMove"); }
    bool OnKeyDown(int key, int) override { return Note(key == 15 ? "OnKeyDown(15)" : "OnKeyDown"); }
    bool OnKeyUp(int key, int) override { return Note(key == 15 ? "OnKeyUp(15)" : "OnKeyUp"); }
};

TEST_F(ControlEvents, EachKindReachesItsHandler)
{
    // This control is passed as the record's m_pControl, so the control-taking overrides can show
    // the "+" suffix.
    ref_ptr<CProbe> other = Make("other", 0, 0, 10, 10, STYLE_VISIBLE);
    const std::pair<int, const char*> cases[] = {
        {EVENT_COMMAND, "OnCommand(5,6)"},      {EVENT_CREATE, "OnCreate"},
        {EVENT_DESTROY, "OnDestroy"},           {EVENT_CHILDCREATED, "OnChildCreated+"},
        {EVENT_MOUSEMOVE, "OnMouseMove"},       {EVENT_NCMOUSEMOVE, "OnNcMouseMove"},
        {EVENT_MOUSEENTER, "OnMouseEnter"},     {EVENT_MOUSELEAVE, "OnMouseLeave"},
        {EVENT_LBUTTONDOWN, "OnLButtonDown"},   {EVENT_LBUTTONUP, "OnLButtonUp"},
        {EVENT_RBUTTONDOWN, "OnRButtonDown"},   {EVENT_RBUTTONUP, "OnRButtonUp"},
        {EVENT_MBUTTONDOWN, "OnMButtonDown"},   {EVENT_MBUTTONUP, "OnMButtonUp"},
        {EVENT_NCLBUTTONDOWN, "OnNcLButtonDown"}, {EVENT_NCLBUTTONUP, "OnNcLButtonUp"},
        {EVENT_NCRBUTTONDOWN, "OnNcRButtonDown"}, {EVENT_NCRBUTTONUP, "OnNcRButtonUp"},
        {EVENT_NCMBUTTONDOWN, "OnNcMButtonDown"}, {EVENT_NCMBUTTONUP, "OnNcMButtonUp"},
        {EVENT_KEYDOWN, "OnKeyDown(15)"},       {EVENT_KEYUP, "OnKeyUp(15)"},
        {EVENT_CAPTURERELEASED, "OnCaptureReleased"}, {EVENT_CAPTURESET, "OnCaptureSet+"},
        {EVENT_CAPTURECANCELLED, "OnCaptureCancelled"}, {EVENT_KILLFOCUS, "OnKillFocus+"},
        {EVENT_SETFOCUS, "OnSetFocus"},         {EVENT_SETCURSOR, "OnSetCursor"},
        {EVENT_NOTIFY, ""},                     {EVENT_TIMER, ""},
    };
    // Each kind gets a freshly created control, so one case's state cannot carry into the next.
    for (const auto& [kind, handler] : cases)
    {
        ref_ptr<CEveryHandler> control = new CEveryHandler();
        control->Create(&m_Manager, nullptr, 0, 0, 10, 10, "", STYLE_VISIBLE, 0);
        // Clearing after Create drops any name noted during creation, so called reflects this
        // delivery alone.
        control->called.clear();
        CControlEvent event = Record(kind);
        // Every record carries the same command id, code, key and control. Only the overrides that
        // read them change their noted name.
        event.m_nCommandID = 5;
        event.m_nCommandCode = 6;
        event.m_nKey = 15;
        event.m_pControl = other.Get();
        CControlEvent::Deliver(event, control.Get());
        // For EVENT_NOTIFY and EVENT_TIMER the expected name is empty: delivery reaches none of
        // this class's overrides.
        EXPECT_EQ(control->called, handler) << KindName(kind);
    }
    // The mouse button kinds follow one rule.
    EXPECT_EQ(MouseButtonKind(1, true, true), EVENT_RBUTTONUP);
    // Button 1 with true, true maps to EVENT_RBUTTONUP, and button 2 with false, false maps to
    // EVENT_NCMBUTTONDOWN.
    EXPECT_EQ(MouseButtonKind(2, false, false), EVENT_NCMBUTTONDOWN);
}

TEST_F(ControlEvents, FocusIsAcceptedOrRefusedByTheHandlers)
{
    ref_ptr<CProbe> control = Make("c", 0, 0, 10, 10, STYLE_VISIBLE);
    CControlEvent focus = Record(EVENT_SETFOCUS);
    // With no set-focus handlers, the control becomes the caret owner and Deliver returns true.
    EXPECT_TRUE(CControlEvent::Deliver(focus, control.Get()));
    EXPECT_EQ(m_Manager.GetCaretOwner(), control.Get()) << "accepted without handlers";
    CControlEvent kill = Record(EVENT_KILLFOCUS);
    // Delivering kill-focus clears the caret owner again.
    EXPECT_TRUE(CControlEvent::Deliver(kill, control.Get()));
    EXPECT_EQ(m_Manager.GetCaretOwner(), nullptr);

    // Writes through m_pRefuse, a pointer that the set-focus params carry back to the deliverer.
    // The static_cast assumes it only ever sits in a set-focus handler list.
    struct CRefusing : IControlEventHandler
    {
        bool Invoke(const ref_ptr<CBaseControl>&, CEventControlParams* params) override
        {
            *static_cast<CSetFocusControlParams*>(params)->m_pRefuse = true;
            return true;
        }
    };
    control->m_SetFocusHandlers.push_back(new CRefusing());
    CControlEvent refused = Record(EVENT_SETFOCUS);
    // The refusal makes Deliver return false even though the handler itself answered true. The
    // caret then stays without an owner.
    EXPECT_FALSE(CControlEvent::Deliver(refused, control.Get()));
    EXPECT_EQ(m_Manager.GetCaretOwner(), nullptr);
}

TEST_F(ControlEvents, CharactersWithHandlersOfTheirOwn)
{
    // Each override records its call with a trailing space and returns true, so the character
    // event is claimed.
    struct CEditing : CBaseControl
    {
        std::string calls;
        bool OnCopy() override { return calls += "copy ", true; }
        bool OnPaste() override { return calls += "paste ", true; }
        bool OnCut() override { return calls += "cut ", true; }
        bool OnChar(char16_t c, int flags) override { return calls += Text("char %d/%d ", int(c), flags), true; }
    };
    // Characters 3, 22 and 24 reach OnCopy, OnPaste and OnCut instead of OnChar. Others, such as
    // 13 and 'a' (97), reach OnChar with the record's flags. Here those are MODIFIER_CTRL, which
    // shows as 4.
    const std::pair<char16_t, const char*> cases[] = {{3, "copy "}, {22, "paste "}, {24, "cut "}, {13, "char 13/4 "},
                                                      {u'a', "char 97/4 "}};
    for (const auto& [character, expected] : cases)
    {
        ref_ptr<CEditing> edit = new CEditing();
        edit->Create(&m_Manager, nullptr, 0, 0, 10, 10, "", STYLE_VISIBLE, 0);
        CControlEvent event = Record(EVENT_CHAR);
        event.m_wChar = character;
        event.m_nFlags = MODIFIER_CTRL;
        EXPECT_TRUE(CControlEvent::Deliver(event, edit.Get()));
        EXPECT_EQ(edit->calls, expected) << int(character);
    }
}

// A window that notes its size-move calls and keeps the limits it is asked for.
class CSizable : public CProbe
{
public:
    using CProbe::CProbe;
    // Each enter or exit call appends one entry with the size it was given. The sizing test shows
    // this is the client size: a 202x152 thick-framed window reports 200x150.
    std::vector<std::string> calls;
    void OnEnterSizeMove(int w, int h) override { calls.push_back(Text("enter %dx%d", w, h)); }
    void OnExitSizeMove(int w, int h) override { calls.push_back(Text("exit %dx%d", w, h)); }
};

TEST_F(ControlEvents, ACaptionDragMovesTheWindowByTheMouseMovement)
{
    ref_ptr<CSizable> window = new CSizable(&m_Journal, "w");
    window->Create(&m_Manager, m_Manager.GetDesktop().Get(), 100, 100, 200, 150, "",
                   STYLE_VISIBLE | STYLE_BORDER | STYLE_CAPTION, 0);
    // Press on the caption at window point (50, 5): tracking begins with the capture.
    CControlEvent press = Record(EVENT_NCLBUTTONDOWN, 50, 5, HIT_CAPTION);
    // A press on the caption takes the capture and sets tracking to 1. Tracking goes back to 0
    // once the button is released.
    CControlEvent::Deliver(press, window.Get());
    EXPECT_EQ(m_Manager.GetCapture(), window.Get());
    EXPECT_EQ(window->GetTracking(), 1);
    // The mouse moves by (30, -20): move records are client-relative under the capture.
    CControlEvent move = Record(EVENT_MOUSEMOVE, 50 + 30 - 1, 5 - 20 - 19, HIT_CLIENT);
    // Adding the client offset (1,19) back to 79,-34 gives window point 80,-15. That is (30,-20)
    // from the press at 50,5, so the window rect (100,100,300,250) moves to (130,80,330,230).
    CControlEvent::Deliver(move, window.Get());
    EXPECT_EQ(window->GetWindowRect(), CRect(130, 80, 330, 230));
    EXPECT_EQ(move.m_nKind, EVENT_MOUSEMOVE) << "the record is restored after the delivery";
    CControlEvent release = Record(EVENT_LBUTTONUP, 50, 5, HIT_CAPTION);
    CControlEvent::Deliver(release, window.Get());
    EXPECT_EQ(m_Manager.GetCapture(), nullptr);
    EXPECT_EQ(window->GetTracking(), 0);
    EXPECT_TRUE(window->calls.empty()) << "a drag is no size-move";
    const Strings journal = Take();
    // The probe saw the move as a tracking(move) kind carrying the client point 79,-34. The
    // caller's record was set back to EVENT_MOUSEMOVE afterwards.
    EXPECT_NE(std::find(journal.begin(), journal.end(), "w:tracking(move) 79,-34 hit 1"), journal.end());
}

TEST_F(ControlEvents, SizingFromTheLeftEdgeStopsAtTheMinimumWidth)
{
    ref_ptr<CSizable> window = new CSizable(nullptr, "w");
    // A 202x152 thick-framed window has a 200x150 client, which leaves a 1-pixel frame on each
    // side.
    window->Create(&m_Manager, m_Manager.GetDesktop().Get(), 100, 100, 202, 152, "", STYLE_VISIBLE | STYLE_THICKFRAME,
                   0);
    CControlEvent press = Record(EVENT_NCLBUTTONDOWN, 0, 50, HIT_LEFT);
    // A press on the left edge starts a size-move and reports the starting client size through
    // OnEnterSizeMove.
    CControlEvent::Deliver(press, window.Get());
    EXPECT_EQ(window->calls, (Strings{"enter 200x150"}));
    // The mouse to desktop x 200: the left edge follows it.
    CControlEvent move = Record(EVENT_MOUSEMOVE, 200 - 101, 49, HIT_CLIENT);
    CControlEvent::Deliver(move, window.Get());
    EXPECT_EQ(window->GetWindowRect(), CRect(200, 100, 302, 252));
    // The mouse to desktop x 280, where the client would be 20 wide: the left edge stays at the
    // mouse and the right edge moves out to keep 64.
    const int left = window->GetWindowRect().left;
    // With left at 200, the record's x is 79, which is desktop x 280. The client would then be 302
    // - 280 - 2 = 20 wide. The right edge is pushed to 280 + 66 instead: a 64-wide client plus the
    // 2 frame pixels.
    CControlEvent far = Record(EVENT_MOUSEMOVE, 280 - left - 1, 49, HIT_CLIENT);
    CControlEvent::Deliver(far, window.Get());
    EXPECT_EQ(window->GetWindowRect(), CRect(280, 100, 280 + 66, 252));
    EXPECT_EQ(window->GetClientRect(), CRect(0, 0, 64, 150));
    CControlEvent release = Record(EVENT_LBUTTONUP, 0, 0, HIT_CLIENT);
    CControlEvent::Deliver(release, window.Get());
    // The release ends the size-move, and OnExitSizeMove gets the final client size of 64x150.
    EXPECT_EQ(window->calls, (Strings{"enter 200x150", "exit 64x150"}));
}

TEST_F(ControlEvents, ACaptionBoxShowsPressedOnlyUnderTheMouse)
{
    ref_ptr<CProbe> window = Make("w", 0, 0, 200, 100, STYLE_VISIBLE | STYLE_CAPTION | STYLE_CAPTIONBUTTONS);
    CControlEvent press = Record(EVENT_NCLBUTTONDOWN, 190, 5, HIT_CLOSEBOX);
    // Pressing the close box shows it as pressed (1). The moves below then change only the pressed
    // state, not the window.
    CControlEvent::Deliver(press, window.Get());
    std::string shown = Text("%d", window->GetPressedCaptionButtons());
    for (int hit : {HIT_CAPTION, HIT_SECONDBOX, HIT_CLOSEBOX})
    {
        CControlEvent move = Record(EVENT_MOUSEMOVE, 0, 0, hit);
        CControlEvent::Deliver(move, window.Get());
        shown += Text(" %d", window->GetPressedCaptionButtons());
    }
    CControlEvent release = Record(EVENT_LBUTTONUP, 0, 0, HIT_CLOSEBOX);
    CControlEvent::Deliver(release, window.Get());
    shown += Text(" %d", window->GetPressedCaptionButtons());
    // Over the caption or the second box the close box shows 0, and back over the close box it
    // shows 1 again. After the release it shows 0, and the capture is gone.
    EXPECT_EQ(shown, "1 0 0 1 0");
    EXPECT_EQ(m_Manager.GetCapture(), nullptr);
}

TEST_F(ControlEvents, AWindowDestroyedWhileSizingLeavesNoSizingBehind)
{
    ref_ptr<CSizable> sized = new CSizable(nullptr, "sized");
    sized->Create(&m_Manager, m_Manager.GetDesktop().Get(), 0, 0, 202, 152, "", STYLE_VISIBLE | STYLE_THICKFRAME, 0);
    CControlEvent press = Record(EVENT_NCLBUTTONDOWN, 0, 50, HIT_LEFT);
    // A left-edge press starts a size-move on this window. The window is then destroyed before any
    // release.
    CControlEvent::Deliver(press, sized.Get());
    sized->Destroy();

    // The next press of a caption box tracks the box; it neither sizes the window nor ends a
    // size-move.
    ref_ptr<CSizable> window = new CSizable(nullptr, "w");
    window->Create(&m_Manager, m_Manager.GetDesktop().Get(), 100, 100, 200, 150, "",
                   STYLE_VISIBLE | STYLE_CAPTION | STYLE_CAPTIONBUTTONS, 0);
    CControlEvent box = Record(EVENT_NCLBUTTONDOWN, 190, 5, HIT_CLOSEBOX);
    CControlEvent::Deliver(box, window.Get());
    // A move over the caption while the close box is tracked. The rect stays at (100,100,300,250)
    // and the box unpressed, so no sizing state survived the destroyed window.
    CControlEvent move = Record(EVENT_MOUSEMOVE, 60, -13, HIT_CAPTION);
    CControlEvent::Deliver(move, window.Get());
    EXPECT_EQ(window->GetWindowRect(), CRect(100, 100, 300, 250));
    EXPECT_EQ(window->GetPressedCaptionButtons(), 0);
    CControlEvent release = Record(EVENT_LBUTTONUP, 0, 0, HIT_CAPTION);
    CControlEvent::Deliver(release, window.Get());
    // Neither OnEnterSizeMove nor OnExitSizeMove ran for this window.
    EXPECT_TRUE(window->calls.empty());
}

} // namespace
