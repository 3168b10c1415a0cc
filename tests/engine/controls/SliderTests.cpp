// The slider: positions and thumb offsets both ways, notifications, clicks and drags through the
// manager's input, sliders too short for a track, empty ranges, the arrow buttons and the keyboard
// steps; the progress bar's width and picture.
#include "ControlsTestSupport.h"

#include "engine/controls/Button.h"
#include "engine/controls/Slider.h"
#include "engine/sprites/Sprite.h"

#include <gtest/gtest.h>

#include <climits>

namespace
{
using namespace ControlsTest;
using namespace Engine::Controls;
using Strings = std::vector<std::string>;

// Each test builds its sliders through MakeSlider, which puts a probe parent under the desktop and
// hangs a counting handler on the slider, so a test can check both what the parent is told and how
// often the position handlers ran.
class SliderTest : public ControlsFixture
{
protected:
    // A slider at desktop (100, 100) under a parent probe that notes its notifications.
    ref_ptr<CSlider> MakeSlider(int width, int height, uint32_t style = 0, bool arrows = false)
    {
        // A new parent at the desktop's origin for each slider, so a slider made at (100, 100)
        // also sits at (100, 100) on the screen, which is what the mouse coordinates of the tests
        // below count on.
        m_pParent = Make("parent", 0, 0, 800, 600, STYLE_VISIBLE);
        ref_ptr<CSlider> slider = new CSlider();
        // The arrows are asked for before Create; the arrow test reads their rectangles straight
        // after MakeSlider with no further layout call.
        if (arrows)
            slider->CreateArrowButton();
        slider->Create(&m_Manager, m_pParent.Get(), 100, 100, width, height, "", STYLE_CHILD | STYLE_VISIBLE | style, 7);
        slider->m_PositionHandlers.push_back(new CCountingHandler(&m_nHandlerRuns));
        // Drains the journal so the entries that creating the slider produced are not counted by
        // the next Notifications call.
        Take();
        return slider;
    }
    // The notifications the parent received since the last call.
    int Notifications()
    {
        int count = 0;
        // Only entries equal to "parent:notify" count; other journal entries are taken and
        // dropped.
        for (const std::string& entry : Take())
            count += entry == "parent:notify";
        return count;
    }

    ref_ptr<CProbe> m_pParent;
    int m_nHandlerRuns = 0;
};

TEST_F(SliderTest, PositionsClampAndNotifyOnlyWhenTheyChange)
{
    // 148 pixels long gives a track of 100; SetPosition(150) landing on 100 shows the range before
    // any SetRange is 0 to 100, so position and offset are equal here.
    ref_ptr<CSlider> slider = MakeSlider(148, 16);
    // A change returns true, notifies the parent once and runs the handler once.
    EXPECT_TRUE(slider->SetPosition(150));
    EXPECT_EQ(slider->GetPosition(), 100);
    EXPECT_EQ(slider->GetThumbOffset(), 100);
    EXPECT_EQ(Notifications(), 1);
    EXPECT_EQ(m_nHandlerRuns, 1);
    // Asking for the current position again is no change: false, and neither the parent nor the
    // handler hears of it.
    EXPECT_FALSE(slider->SetPosition(100));
    EXPECT_EQ(Notifications(), 0);
    EXPECT_EQ(m_nHandlerRuns, 1);
    // The raw form moves without telling anyone.
    EXPECT_TRUE(slider->SetPositionRaw(-5));
    // -5 is clamped to the minimum 0, still without a notification.
    EXPECT_EQ(slider->GetPosition(), 0);
    EXPECT_EQ(Notifications(), 0);
}

TEST_F(SliderTest, OffsetsAndPositionsConvertBothWaysAlongEitherDirection)
{
    // Positions follow minimum + offset x (maximum - minimum) / track: for 10..20 offset 50 gives
    // 10 + 50 x 10 / 100 = 15, and for -50..50 offset 25 gives -50 + 25 = -25.
    struct SCase
    {
        uint32_t style;
        int width, height;
        int minimum, maximum;
        int offset, position; // an offset gives the position, and the position the offset
    };
    // Tracks of 100 pixels: 148 less two arrows of 16 and a thumb of 16.
    const SCase cases[] = {
        {0, 148, 16, 10, 20, 50, 15},
        {SLIDER_VERTICAL, 16, 148, 10, 20, 50, 15},
        {0, 148, 16, 0, 100, 100, 100},
        {0, 148, 16, -50, 50, 25, -25},
        // Products and ranges beyond 32 bits: 100 x 1e9, 2e9 x 50 and the whole int range.
        {0, 148, 16, 0, 2000000000, 50, 1000000000},
        {0, 148, 16, INT_MIN, INT_MAX, 100, INT_MAX},
    };
    for (const SCase& c : cases)
    {
        ref_ptr<CSlider> slider = MakeSlider(c.width, c.height, c.style);
        // The same 100-pixel track holds across the slider, whether it runs horizontally or
        // vertically.
        ASSERT_EQ(slider->GetTrackLength(), 100);
        slider->SetRange(c.minimum, c.maximum);
        slider->SetThumbOffset(c.offset);
        EXPECT_EQ(slider->GetPosition(), c.position) << c.offset;
        // Moves the position to the other end first, so the next SetPositionRaw is a real change
        // and the offset is then derived from the position rather than left from SetThumbOffset;
        // when the position is the minimum it goes to the maximum instead.
        slider->SetPositionRaw(c.minimum == c.position ? c.maximum : c.minimum);
        slider->SetPositionRaw(c.position);
        EXPECT_EQ(slider->GetThumbOffset(), c.offset) << c.position;
        // Offsets beyond the track are held at its ends.
        slider->SetThumbOffset(-20);
        // -20 is held at the track's start, offset 0, which is the minimum.
        EXPECT_EQ(slider->GetPosition(), c.minimum);
        slider->SetThumbOffset(500);
        EXPECT_EQ(slider->GetThumbOffset(), 100);
        // 500 is held at offset 100, the track's end, which is the maximum; for INT_MIN..INT_MAX
        // that is INT_MAX.
        EXPECT_EQ(slider->GetPosition(), c.maximum);
    }
}

// The slider spans x 100 to 248 and y 100 to 116; the track begins 16 pixels in and the thumb is
// 16 pixels wide.
TEST_F(SliderTest, AClickOnTheTrackCentresTheThumbAndMovesDragItFromItsMiddle)
{
    ref_ptr<CSlider> slider = MakeSlider(148, 16);
    slider->SetRange(10, 20);
    // The track starts 16 pixels in; the thumb's middle goes under the mouse: offset 50.
    Frame(100 + 16 + 50 + 8, 108, true);
    // The press takes the mouse capture and starts a drag.
    EXPECT_EQ(m_Manager.GetCapture(), slider.Get());
    EXPECT_TRUE(slider->IsDragging());
    EXPECT_EQ(slider->GetThumbOffset(), 50);
    // Offset 50 of 100 in the range 10..20 gives 15.
    EXPECT_EQ(slider->GetPosition(), 15);
    // The press's move is reported to the parent once.
    EXPECT_EQ(Notifications(), 1);
    // y 140 is below the slider's 100..116, yet the drag goes on through the capture: offset 70
    // gives 10 + 7 = 17.
    Frame(100 + 16 + 70 + 8, 140, true); // dragged sideways out of the slider
    EXPECT_EQ(slider->GetThumbOffset(), 70);
    EXPECT_EQ(slider->GetPosition(), 17);
    Frame(100 + 16 + 70 + 8, 140, false);
    // Releasing the button ends the capture.
    EXPECT_EQ(m_Manager.GetCapture(), nullptr);
    Frame(100 + 16 + 10, 108, false);
    EXPECT_EQ(slider->GetThumbOffset(), 70) << "no drag without the button";

    // A press on the thumb keeps the grab point: the thumb moves with the mouse.
    Frame(100 + 16 + 70 + 3, 108, true);
    // The thumb covers screen x 186 to 202, so x 189 is on it, 3 pixels in: the offset stays 70
    // and the grab point is kept.
    EXPECT_EQ(slider->GetThumbOffset(), 70);
    Frame(100 + 16 + 40 + 3, 108, true);
    EXPECT_EQ(slider->GetThumbOffset(), 40);
    // The mouse 30 pixels to the left moves the thumb to offset 40, giving 10 + 4 = 14.
    EXPECT_EQ(slider->GetPosition(), 14);
    Frame(100 + 16 + 40 + 3, 108, false);
}

TEST_F(SliderTest, SlidersWithoutRoomForATrackIgnoreClicks)
{
    // 48 pixels: a track of 0; 40 pixels: a track of -8 (a short list's scroll bar).
    for (int height : {48, 40})
    {
        // Vertical, 16 wide: 48 less two arrow spaces of 16 and a thumb of 16 leaves 0, and 40
        // leaves -8.
        ref_ptr<CSlider> slider = MakeSlider(16, height, SLIDER_VERTICAL);
        slider->SetRange(0, 5);
        slider->SetPositionRaw(3);
        // With no track there is no room to move, so a position of 3 still shows at offset 0.
        EXPECT_EQ(slider->GetThumbOffset(), 0) << height;
        // A press and a drag inside the slider, near its bottom end.
        Frame(108, 100 + height - 20, true);
        Frame(108, 100 + height - 2, true);
        Frame(108, 100 + height - 2, false);
        EXPECT_EQ(slider->GetPosition(), 3) << height;
        EXPECT_EQ(slider->GetThumbOffset(), 0) << height;
        // SetThumbOffset reports no change when there is no track.
        EXPECT_FALSE(slider->SetThumbOffset(10));
        EXPECT_EQ(Notifications(), 0) << height;
        EXPECT_EQ(m_nHandlerRuns, 0);
        // Removes this slider with its parent, so the next one, made at the same place, is the
        // only slider under the mouse.
        m_pParent->Destroy();
    }
}

TEST_F(SliderTest, AnEmptyRangeHoldsThePositionAtTheMinimum)
{
    ref_ptr<CSlider> slider = MakeSlider(148, 16);
    struct SCase
    {
        int minimum, maximum, request;
        bool changed;
    };
    // Requests are held at the minimum even when the maximum is below it; changed is true only
    // when the held value differs from the last one: 0 to 5, then 5 again, then 10, then 10 again.
    const SCase cases[] = {{5, 5, 7, true}, {5, 5, 9, false}, {10, 3, 4, true}, {10, 3, 10, false}};
    for (const SCase& c : cases)
    {
        slider->SetRange(c.minimum, c.maximum);
        EXPECT_EQ(slider->SetPositionRaw(c.request), c.changed) << c.minimum << ".." << c.maximum;
        EXPECT_EQ(slider->GetPosition(), c.minimum);
        // An empty range always draws the thumb at the track's start.
        EXPECT_EQ(slider->GetThumbOffset(), 0);
    }
}

TEST_F(SliderTest, ArrowButtonsStepByTheLineStep)
{
    ref_ptr<CSlider> slider = MakeSlider(148, 20, 0, true);
    ASSERT_NE(slider->GetFirstArrow(), nullptr);
    auto* first = dynamic_cast<CButton*>(slider->GetFirstArrow());
    auto* second = dynamic_cast<CButton*>(slider->GetSecondArrow());
    ASSERT_TRUE(first && second);
    // 148 x 20 horizontal: 16-pixel arrows at both ends, centred across as y 2 to 18, in the
    // slider's coordinates.
    EXPECT_EQ(first->GetWindowRect(), CRect(0, 2, 16, 18));
    EXPECT_EQ(second->GetWindowRect(), CRect(132, 2, 148, 18));
    EXPECT_EQ(first->m_nFrameControlType, DFC_SCROLL);
    EXPECT_EQ(first->m_nFrameControlState, 2);
    EXPECT_EQ(second->m_nFrameControlState, 3);
    EXPECT_STREQ(second->GetText().GetString(), ">");
    slider->SetLineStep(5);
    slider->SetPositionRaw(50);
    // Auto-repeat buttons click at the press.
    Frame(100 + 140, 110, true);
    Frame(100 + 140, 110, false);
    EXPECT_EQ(slider->GetPosition(), 55);
    // x 105 is on the first arrow; two clicks step down twice, 55 to 45.
    Frame(100 + 5, 110, true);
    Frame(100 + 5, 110, false);
    Frame(100 + 5, 110, true);
    Frame(100 + 5, 110, false);
    EXPECT_EQ(slider->GetPosition(), 45);

    // Vertical: above and below the track, centred across; resizing moves them.
    ref_ptr<CSlider> vertical = MakeSlider(20, 148, SLIDER_VERTICAL, true);
    EXPECT_EQ(vertical->GetFirstArrow()->GetWindowRect(), CRect(2, 0, 18, 16));
    EXPECT_EQ(vertical->GetSecondArrow()->GetWindowRect(), CRect(2, 132, 18, 148));
    EXPECT_STREQ(vertical->GetFirstArrow()->GetText().GetString(), "^");
    // MoveWindow takes corners: 24 x 100, so the second arrow moves to y 100 - 16 = 84 and to x
    // (24 - 16) / 2 = 4.
    vertical->MoveWindow(100, 100, 124, 200);
    EXPECT_EQ(vertical->GetSecondArrow()->GetWindowRect(), CRect(4, 84, 20, 100));
}

// Each case starts where the one before ended: 50, then 51, 50, the maximum 100, the minimum 0;
// KEY_DOWN leaves 0, which a clamp at the minimum would give in any case.
TEST_F(SliderTest, KeyboardStepsRunForCharacterRecordsThatCarryAKey)
{
    ref_ptr<CSlider> slider = MakeSlider(148, 16);
    slider->SetPositionRaw(50);
    struct SCase
    {
        int key;
        int position;
    };
    const SCase cases[] = {{KEY_RIGHT, 51}, {KEY_LEFT, 50}, {CSlider::KEY_END, 100}, {CSlider::KEY_HOME, 0},
                           {KEY_DOWN, 0}};
    for (const SCase& c : cases)
    {
        CControlEvent event;
        event.m_nKind = EVENT_CHAR;
        event.m_nKey = c.key;
        CControlEvent::Deliver(event, slider.Get());
        EXPECT_EQ(slider->GetPosition(), c.position) << c.key;
    }
    // Not while a control holds the capture.
    slider->SetPositionRaw(50);
    // While the parent holds the capture, KEY_END leaves the position at 50.
    m_Manager.SetCaptureControl(m_pParent.Get());
    CControlEvent event;
    event.m_nKind = EVENT_CHAR;
    event.m_nKey = CSlider::KEY_END;
    CControlEvent::Deliver(event, slider.Get());
    EXPECT_EQ(slider->GetPosition(), 50);
}

TEST_F(SliderTest, TrackAndThumbAreDrawnAlongTheSlider)
{
    ref_ptr<CSlider> slider = MakeSlider(148, 16);
    slider->SetPositionRaw(50);
    m_Graphics.draws.clear();
    m_Manager.DrawControl(slider.Get(), nullptr);
    const std::vector<SQuadRecord> quads = m_Graphics.Quads();
    ASSERT_GE(quads.size(), 2u);
    // The track runs from 16 pixels in for 116 pixels, the track of 100 plus the thumb's 16.
    EXPECT_EQ(quads[0].Describe(), "(116,100 116x16) FFE3E8E9");
    // The thumb's face: a button over (16 + 50, 0) - (16 + 50 + 16, 16).
    EXPECT_EQ(quads[1].Describe(), "(168,102 12x12) FFC8D0D4");
}

// ---------------------------------------------------------------------------------------------
// The progress bar.

TEST_F(SliderTest, TheProgressWidthIsTheValuesShare)
{
    // A progress bar that was never created still answers from its default state.
    CProgressBar bar;
    EXPECT_EQ(bar.GetValue(), 0) << "the minimum before the owner sets it";
    EXPECT_EQ(bar.GetProgressWidth(200), 0);
    struct SCase
    {
        int minimum, maximum, value, width, expected;
    };
    // Width = width x (value - minimum) / (maximum - minimum): 25 of 0..100 over 200 is 50, and 75
    // of 50..150 is 50; an empty range fills the whole width, and 1e9 of 2e9 over 1000 needs a
    // product beyond 32 bits.
    const SCase cases[] = {
        {0, 100, 25, 200, 50},   {0, 100, 100, 200, 200}, {50, 150, 75, 200, 50}, {0, 0, 10, 200, 200},
        {0, 100, 25, 0, 0},      {0, 2000000000, 1000000000, 1000, 500},
    };
    for (const SCase& c : cases)
    {
        bar.SetRange(c.minimum, c.maximum);
        bar.SetValue(c.value);
        EXPECT_EQ(bar.GetProgressWidth(c.width), c.expected) << c.minimum << " " << c.maximum << " " << c.value;
    }
}

TEST_F(SliderTest, TheProgressPictureCutsBothFramesAtTheValue)
{
    struct SCase
    {
        int frames;
        Strings quads;
    };
    // Value 25 gives 50 of 200 pixels: with two frames the first covers the part up to the value
    // and the second the rest from x 150; with one frame only the filled part is drawn; three
    // frames draw nothing.
    const SCase cases[] = {
        {2, {"(100,300 50x10) FFFFFFFF", "(150,300 150x10) FFFFFFFF"}},
        {1, {"(100,300 50x10) FFFFFFFF"}},
        {3, {}},
    };
    for (const SCase& c : cases)
    {
        ref_ptr<FontTest::CSprFile> file =
            FontTest::MakeGlyphFile(&m_Graphics, "bar", FontTest::SameSizes(size_t(c.frames), 200, 10));
        ref_ptr<CProgressBar> bar = new CProgressBar();
        bar->Create(&m_Manager, m_Manager.GetDesktop().Get(), 100, 300, 200, 10, "", STYLE_VISIBLE, 3);
        bar->SetPicture(file->GetSprite("bar"));
        bar->SetValue(25);
        m_Graphics.draws.clear();
        m_Manager.DrawControl(bar.Get(), nullptr);
        EXPECT_EQ(m_Graphics.Described(), c.quads) << c.frames;
        // Destroyed so each iteration's bar is the only one on the desktop.
        bar->Destroy();
    }
}

} // namespace
