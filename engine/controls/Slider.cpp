/*
 * Keeps a slider's position in [m_nMin, m_nMax] and its thumb offset in pixels along the track in
 * step. SetPositionRaw derives the offset from the position, SetThumbOffset the position from the
 * offset, both through ScaleInt. SetPosition and DragThumb wrap them and notify only on a change.
 * OnEvent turns keys, arrow-button commands and mouse press, move and release into these calls; a
 * press takes the capture and drags the thumb. CProgressBar draws the filled part of its sprite in
 * proportion to its value.
 */
#include "engine/controls/Slider.h"

#include "engine/controls/Button.h"
#include "engine/controls/ControlsManager.h"
#include "engine/placefile/PlaceObjects.h"
#include "engine/sprites/Sprite.h"

#include <cstdint>

namespace Engine
{
namespace Controls
{

namespace
{
// The metrics of a slider without a manager.
constexpr int DEFAULT_METRIC = 16;
// Style of the arrow buttons: child, visible, auto-repeat.
constexpr uint32_t ARROW_STYLE = STYLE_CHILD | STYLE_VISIBLE | BUTTON_AUTOREPEAT;

// a x b / c in 64 bits; c is not 0.
int64_t ScaleInt(int64_t a, int64_t b, int64_t c)
{
    // The 64-bit product keeps a x b from overflowing int, e.g. a range of 10,000,000 times a
    // 500-pixel track; the division truncates toward zero.
    return a * b / c;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// CSlider

CSlider::~CSlider()
{
    DeleteAllPointers(m_PositionHandlers);
    m_pArrowFirst.Reset();
    m_pArrowSecond.Reset();
}

int CSlider::ArrowLength() const
{
    // The metrics are read from the manager on each call, so Draw and HitTest follow it, while
    // m_nArrowLength and m_nThickness keep the values taken at CreateChildControls.
    return m_pManager ? m_pManager->m_nScrollArrowSize : DEFAULT_METRIC;
}

int CSlider::ThumbLength() const
{
    return m_pManager ? m_pManager->m_nScrollThumbSize : DEFAULT_METRIC;
}

int CSlider::GetTrackLength()
{
    const int length = IsVertical() ? m_rcClient.bottom - m_rcClient.top : m_rcClient.right - m_rcClient.left;
    // A vertical slider 100 pixels high with the default metrics gives 100 - 32 - 16 = 52.
    return length - 2 * ArrowLength() - ThumbLength();
}

void CSlider::CreateArrowButton()
{
    m_pArrowFirst = new CButton();
    m_pArrowSecond = new CButton();
}

void CSlider::CreateChildControls()
{
    m_nArrowLength = ArrowLength();
    m_nThickness = m_pManager ? m_pManager->m_nScrollBarWidth : DEFAULT_METRIC;
    // Without CreateArrowButton there are no arrows, but the metrics are still cached for later
    // placing.
    if (!m_pArrowFirst || !m_pArrowSecond)
        return;
    const bool vertical = IsVertical();
    const char* texts[2] = {vertical ? "^" : "<", vertical ? "u" : ">"};
    CBaseControl* arrows[2] = {m_pArrowFirst.Get(), m_pArrowSecond.Get()};
    for (int i = 0; i < 2; ++i)
    {
        // Created with an empty rectangle; PlaceArrowButtons below gives them their size.
        arrows[i]->Create(m_pManager, this, 0, 0, 0, 0, texts[i], ARROW_STYLE, -1);
        // CreateArrowButton is virtual, so an override may make other controls; only buttons get
        // the frame-control settings.
        if (CButton* button = dynamic_cast<CButton*>(arrows[i]))
        {
            button->m_nFrameControlType = DFC_SCROLL;
            button->m_nFrameControlState = (vertical ? 0 : 2) + i;
        }
    }
    PlaceArrowButtons(m_rcClient.right - m_rcClient.left, m_rcClient.bottom - m_rcClient.top);
}

void CSlider::PlaceArrowButtons(int width, int height)
{
    if (!m_pArrowFirst || !m_pArrowSecond)
        return;
    const int length = m_nArrowLength;
    const int thickness = m_nThickness;
    if (IsVertical())
    {
        // Arrows are centred across the slider: width 20 and thickness 16 give x = 2, spanning 2
        // to 18.
        const int x = (width - thickness) / 2;
        m_pArrowFirst->MoveWindow(x, 0, x + thickness, length);
        m_pArrowSecond->MoveWindow(x, height - length, x + thickness, height);
    }
    else
    {
        const int y = (height - thickness) / 2;
        m_pArrowFirst->MoveWindow(0, y, length, y + thickness);
        m_pArrowSecond->MoveWindow(width - length, y, width, y + thickness);
    }
}

void CSlider::OnSize(int width, int height)
{
    PlaceArrowButtons(width, height);
}

bool CSlider::SetPositionRaw(int position)
{
    // With an empty range the answer is true only when the position actually moved to the minimum;
    // the thumb goes to the start either way.
    if (m_nMax <= m_nMin)
    {
        const bool changed = m_nPos != m_nMin;
        m_nPos = m_nMin;
        m_nThumbOffset = 0;
        return changed;
    }
    if (position < m_nMin)
        position = m_nMin;
    if (position > m_nMax)
        position = m_nMax;
    // An unchanged position leaves the thumb offset as it was, even if the track length has
    // changed since.
    if (position == m_nPos)
        return false;
    m_nPos = position;
    const int track = GetTrackLength();
    // Range 0..100, track 52 and position 25 give 52 x 25 / 100 = 13.
    m_nThumbOffset = track <= 0 ? 0 : static_cast<int>(ScaleInt(track, int64_t(position) - m_nMin, int64_t(m_nMax) - m_nMin));
    return true;
}

void CSlider::NotifyPositionChanged()
{
    // Both references keep the slider and its parent alive while the notify code and the handlers
    // run, since either may release them.
    ref_ptr<CBaseControl> hold = this;
    ref_ptr<CBaseControl> parent = m_pParent;
    if (IsAlive(parent.Get()) && m_pManager)
        m_pManager->SendNotifyCode(parent.Get(), this, 0);
    CEventControlParams params;
    InvokeHandlers(m_PositionHandlers, this, &params);
}

bool CSlider::SetPosition(int position)
{
    if (!SetPositionRaw(position))
        return false;
    NotifyPositionChanged();
    return true;
}

bool CSlider::SetThumbOffset(int offset)
{
    const int track = GetTrackLength();
    if (track <= 0)
    {
        m_nThumbOffset = 0;
        return false;
    }
    if (offset < 0)
        offset = 0;
    if (offset > track)
        offset = track;
    if (offset == m_nThumbOffset)
        return false;
    m_nThumbOffset = offset;
    // Offset 13 on track 52 with range 0..100 gives 0 + 100 x 13 / 52 = 25.
    m_nPos = static_cast<int>(m_nMin + ScaleInt(int64_t(m_nMax) - m_nMin, offset, track));
    return true;
}

bool CSlider::DragThumb(int offset)
{
    if (!SetThumbOffset(offset))
        return false;
    NotifyPositionChanged();
    return true;
}

void CSlider::Draw(CControlsDrawContext& context)
{
    if (!HasStyle(STYLE_VISIBLE))
        return;
    const int a = ArrowLength();
    const int t = ThumbLength();
    const int width = m_rcClient.right - m_rcClient.left;
    const int height = m_rcClient.bottom - m_rcClient.top;
    CControlsDrawing* painter = m_pManager ? m_pManager->GetPainter() : nullptr;
    if (IsVertical())
    {
        // The track fills the length between the arrows at full thickness, and the thumb is drawn
        // as a button t long at a + m_nThumbOffset.
        context.FillRect(TRACK_COLOR, 0.0f, float(a), float(width), float(height - 2 * a));
        context.Flush();
        if (painter)
            painter->DrawButton(context, 0, a + m_nThumbOffset, width, a + m_nThumbOffset + t, false);
    }
    else
    {
        context.FillRect(TRACK_COLOR, float(a), 0.0f, float(width - 2 * a), float(height));
        context.Flush();
        if (painter)
            painter->DrawButton(context, a + m_nThumbOffset, 0, a + m_nThumbOffset + t, height, false);
    }
    context.Flush();
    CBaseControl::Draw(context);
}

int CSlider::HitTest(int x, int y)
{
    const int a = ArrowLength();
    const int t = ThumbLength();
    const int along = IsVertical() ? y : x;
    const int across = IsVertical() ? x : y;
    const int thickness = IsVertical() ? m_rcClient.right - m_rcClient.left : m_rcClient.bottom - m_rcClient.top;
    // With a = 16, offset 13 and t = 16, points 29 to 44 along are the thumb; all other points,
    // arrow ends included, are the track.
    if (along >= a + m_nThumbOffset && along < a + m_nThumbOffset + t && across >= 0 && across < thickness)
        return SLIDER_HIT_THUMB;
    return SLIDER_HIT_TRACK;
}

bool CSlider::OnKeyStep(int key)
{
    // While any control holds the capture, such as during a thumb drag, keys leave the position
    // alone.
    if (m_pManager && m_pManager->GetCapture())
        return false;
    switch (key)
    {
    case KEY_HOME:
        SetPosition(m_nMin);
        return true;
    case KEY_LEFT:
        SetPosition(m_nPos - m_nLineStep);
        return true;
    case KEY_RIGHT:
        SetPosition(m_nPos + m_nLineStep);
        return true;
    case KEY_END:
        SetPosition(m_nMax);
        return true;
    default:
        return false;
    }
}

bool CSlider::OnEvent(CControlEvent& event)
{
    ref_ptr<CBaseControl> hold = this;
    // A handled key step ends here without the base OnEvent.
    if (event.m_nKind == EVENT_CHAR && OnKeyStep(event.m_nKey))
        return true;
    const int u = IsVertical() ? event.m_y : event.m_x;
    const int a = ArrowLength();
    switch (event.m_nKind)
    {
    case EVENT_COMMAND:
        // Both arrows step by the line step; SetPosition clamps to the range.
        if (event.m_pControl && event.m_pControl == m_pArrowFirst.Get())
        {
            SetPosition(m_nPos - m_nLineStep);
            return true;
        }
        if (event.m_pControl && event.m_pControl == m_pArrowSecond.Get())
        {
            SetPosition(m_nPos + m_nLineStep);
            return true;
        }
        break;
    case EVENT_LBUTTONDOWN:
        if (m_pManager)
            m_pManager->SetCaptureControl(this);
        m_bDragging = 0;
        if (event.m_nHitCode == SLIDER_HIT_THUMB)
        {
            m_bDragging = 1;
            // The grab offset keeps the same thumb point under the cursor: press at u = 35 with a
            // = 16 and offset 13 gives 6, and a move to u = 45 drags to 45 - 16 - 6 = 23.
            m_nGrabOffset = u - a - m_nThumbOffset;
        }
        else
        {
            // A track press centres the thumb on the point and drags from its middle: u = 60 with
            // t = 16 and a = 16 drags to 36.
            const int t = ThumbLength();
            DragThumb(u - t / 2 - a);
            m_bDragging = 1;
            m_nGrabOffset = t / 2;
        }
        break;
    case EVENT_MOUSEMOVE:
        // Moves drag only while this slider holds the capture.
        if (m_bDragging && m_pManager && m_pManager->GetCapture() == this)
            DragThumb(u - a - m_nGrabOffset);
        break;
    case EVENT_LBUTTONUP:
        if (m_pManager && m_pManager->GetCapture() == this)
            m_pManager->ReleaseCapture();
        break;
    default:
        break;
    }
    return CBaseControl::OnEvent(event);
}

// ---------------------------------------------------------------------------------------------
// CProgressBar

int CProgressBar::GetProgressWidth(int width) const
{
    // Range 0..100, value 30 and width 200 give 30 x 200 / 100 = 60.
    if (m_nMax == m_nMin || width == 0)
        return width;
    return static_cast<int>(ScaleInt(int64_t(m_nValue) - m_nMin, width, int64_t(m_nMax) - m_nMin));
}

void CProgressBar::SetPicture(Graphics::CSprite* sprite)
{
    m_pPicture = sprite;
}

Graphics::CSprite* CProgressBar::GetPicture() const
{
    // The place object's sprite comes before the one set by SetPicture.
    if (Graphics::PlaceFile::CPlaceSpriteObject* object = GetPlaceSpriteObject())
        return object->GetSprite();
    return m_pPicture.Get();
}

void CProgressBar::Draw(CControlsDrawContext& context)
{
    if (Graphics::CSprite* sprite = GetPicture())
    {
        const int w = m_rcClient.right - m_rcClient.left;
        const int h = m_rcClient.bottom - m_rcClient.top;
        const int l = GetProgressWidth(w);
        const int frames = sprite->GetFrameCount();
        // One piece of a frame: the quad at (x, 0) shows the frame's columns from x on.
        const auto queue = [&](int frame, int x, int width, uint32_t flags) {
            // A null command skips that piece; each committed piece is flushed at once.
            Graphics::CDrawCommand* command = context.GetSpriteBatch().AllocCommand();
            if (!command)
                return;
            *command = sprite->GetCommandTemplate();
            command->m_nFrame = frame;
            command->m_fX = float(x);
            command->m_fY = 0.0f;
            command->m_fSourceX = float(x);
            command->m_fSourceY = 0.0f;
            command->m_fSourceWidth = float(width);
            command->m_fSourceHeight = float(h);
            command->m_nFlags = flags;
            context.GetSpriteBatch().CommitCommand();
            context.Flush();
        };
        // With w = 200 and l = 60, frame 0 shows columns 0 to 59 and frame 1 columns 60 to 199;
        // other frame counts draw no picture.
        if (frames == 2)
        {
            queue(0, 0, l, SPLIT_FLAGS);
            queue(1, l, w - l, SPLIT_FLAGS);
        }
        else if (frames == 1)
        {
            queue(0, 0, l, SINGLE_FLAGS);
        }
    }
    CBaseControl::Draw(context);
}

} // namespace Controls
} // namespace Engine
