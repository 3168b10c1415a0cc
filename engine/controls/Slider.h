#pragma once
// A horizontal or vertical slider with a track, a thumb dragged with the mouse and optional arrow
// buttons (the list's scroll bar and the base of the game's volume slider), and the progress bar,
// which shows a value between a minimum and a maximum as part of its picture. Metrics come from
// the controls manager: the arrow length, the thumb length and the scroll-bar width (the arrow
// buttons' thickness).

#include "engine/controls/BaseControl.h"

namespace Engine
{
namespace Graphics
{
class CSprite;
}

namespace Controls
{

constexpr uint32_t SLIDER_VERTICAL = 0x1;
constexpr int SLIDER_HIT_THUMB = 11;
constexpr int SLIDER_HIT_TRACK = 12;

class CSlider : public CBaseControl
{
public:
    static constexpr uint32_t TRACK_COLOR = 0xFFE3E8E9u;
    // Key codes of the keyboard steps.
    static constexpr int KEY_HOME = 199;
    static constexpr int KEY_END = 207;

    CSlider() = default;
    // Deletes the position handlers and releases the arrow buttons.
    ~CSlider() override;

    void CreateChildControls() override;
    void Draw(CControlsDrawContext& context) override;
    int HitTest(int x, int y) override;
    void OnSize(int width, int height) override;
    bool OnEvent(CControlEvent& event) override;
    // Makes the two arrow buttons (replacing older ones); CreateChildControls puts them in the
    // tree. Nothing in the toolkit calls it, so its sliders have none.
    virtual void CreateArrowButton();
    // The room the thumb moves in: the length along the slider less both arrows and the thumb.
    virtual int GetTrackLength();

    // Clamps to the range; false when the position stays. The thumb follows the position. An
    // empty range (maximum at or below the minimum) holds the position at the minimum with the
    // thumb at the start, and a track without room keeps the thumb at the start.
    bool SetPositionRaw(int position);
    // SetPositionRaw; a change notifies the parent (code 0) and runs the position handlers.
    bool SetPosition(int position);
    // Clamps to the track; false when the offset stays. The position follows the thumb. A track
    // without room (48 pixels or less along a slider with the default metrics) holds the thumb at
    // the start, keeps the position and answers false.
    bool SetThumbOffset(int offset);
    // SetThumbOffset with the notification and handlers of a change, as a thumb drag makes them.
    bool DragThumb(int offset);
    // Sets the range without moving the position.
    void SetRange(int minimum, int maximum)
    {
        m_nMin = minimum;
        m_nMax = maximum;
    }

    int GetMin() const { return m_nMin; }
    int GetMax() const { return m_nMax; }
    int GetPosition() const { return m_nPos; }
    int GetThumbOffset() const { return m_nThumbOffset; }
    bool IsDragging() const { return m_bDragging != 0; }
    int GetLineStep() const { return m_nLineStep; }
    void SetLineStep(int step) { m_nLineStep = step; }
    int GetPageStep() const { return m_nPageStep; }
    void SetPageStep(int step) { m_nPageStep = step; }
    CBaseControl* GetFirstArrow() const { return m_pArrowFirst.Get(); }
    CBaseControl* GetSecondArrow() const { return m_pArrowSecond.Get(); }

    CControlEventHandlers m_PositionHandlers;

protected:
    bool IsVertical() const { return HasStyle(SLIDER_VERTICAL); }
    int ArrowLength() const;
    int ThumbLength() const;
    // Places existing arrow buttons for the client size.
    void PlaceArrowButtons(int width, int height);
    void NotifyPositionChanged();
    // The keyboard steps: Home, line back, line on, End; false for other keys or while any
    // control holds the capture.
    // They ride on character records, as the toolkit always had them: the key of those is 0, so
    // the steps run only for records that carry a key.
    bool OnKeyStep(int key);

    int m_nMin = 0;
    int m_nMax = 100;
    int m_nPos = 0;
    int m_nThumbOffset = 0;
    int m_bDragging = 0;
    int m_nGrabOffset = 0;
    int m_nLineStep = 1;
    int m_nPageStep = 10;
    int m_nArrowLength = 0;
    int m_nThickness = 0;
    ref_ptr<CBaseControl> m_pArrowFirst;
    ref_ptr<CBaseControl> m_pArrowSecond;
};

class CProgressBar : public CBaseControl
{
public:
    static constexpr uint32_t SPLIT_FLAGS = 0x1840;
    static constexpr uint32_t SINGLE_FLAGS = 0x40;

    void Draw(CControlsDrawContext& context) override;

    // The filled part of `width`: (value - minimum) x width / (maximum - minimum), or the whole
    // width for an empty range or a width of 0.
    int GetProgressWidth(int width) const;
    // The picture: the sprite of the place object the bar was built from, else the one set here
    // (for a bar made by code). Two frames show the filled part in frame 0 and the rest in frame
    // 1, one frame only the filled part.
    void SetPicture(Graphics::CSprite* sprite);
    Graphics::CSprite* GetPicture() const;

    int GetMin() const { return m_nMin; }
    int GetMax() const { return m_nMax; }
    void SetRange(int minimum, int maximum)
    {
        m_nMin = minimum;
        m_nMax = maximum;
    }
    int GetValue() const { return m_nValue; }
    void SetValue(int value) { m_nValue = value; }

protected:
    int m_nMin = 0;
    int m_nMax = 100;
    // Until its owner sets it, the value is the minimum.
    int m_nValue = 0;
    ref_ptr<Graphics::CSprite> m_pPicture;
};

} // namespace Controls
} // namespace Engine
