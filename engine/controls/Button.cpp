/*
 * Turns mouse and key input into clicks for push, radio and check buttons, and draws the button's
 * state. Three flags carry a press: m_bPressed follows it while the capture is held, m_bKeyDown
 * marks a press begun by key, and m_bKeyArmed must be set for a key to start one. Mouse and key
 * presses both take the capture through the manager. OnLButtonUp, OnKeyUp or the capture-loss
 * handlers end the press. Auto-repeat buttons click at the press, then on each repeat-timer event
 * while hovered: first after the manager's repeat delay, later at its repeat interval.
 */
#include "engine/controls/Button.h"

#include "engine/controls/ControlsDrawContext.h"
#include "engine/controls/ControlsDrawing.h"
#include "engine/controls/ControlsManager.h"
#include "engine/graphics/Graphics.h"
#include "engine/placefile/PlaceObjects.h"
#include "engine/sprites/Font.h"

#include <iterator>

namespace Engine
{
namespace Controls
{

namespace
{
// The keywords of the button bits, in the order they are read.
constexpr SStyleKeyword BUTTON_KEYWORDS[] = {
    {"auto_repeat", BUTTON_AUTOREPEAT},       {"radio", BUTTON_RADIO},      {"check", BUTTON_CHECK},
    {"focus_on_hover", BUTTON_FOCUSONHOVER}, {"default", BUTTON_DEFAULT},
};
} // namespace

// Starts armed for keys and not pressed; frame control type 0 means the ordinary face and text are
// drawn.
CButton::CButton() : m_nFrameControlType(0), m_nFrameControlState(0), m_bKeyDown(0), m_bKeyArmed(1), m_bPressed(0)
{
}

CButton::~CButton()
{
    // The handler list holds raw pointers and owns them, so each handler is deleted here.
    DeleteAllPointers(m_ClickHandlers);
    m_pRepeatTimer.Reset();
}

void CButton::ReadStyle()
{
    // The base keywords are read first, then the button bits in the table's order.
    CBaseControl::ReadStyle();
    ReadStyleKeywords(BUTTON_KEYWORDS, std::size(BUTTON_KEYWORDS));
}

bool CButton::RefusesInput() const
{
    // Both the disabled style and the inactive state make every input handler below answer false,
    // leaving the event unhandled.
    return HasStyle(STYLE_DISABLED) || IsInactive();
}

void CButton::Click()
{
    // The command and the handlers may destroy or detach this button or its parent; the two
    // references keep both alive to the end, and parentAlive is taken before anything runs.
    ref_ptr<CBaseControl> hold = this;
    ref_ptr<CBaseControl> parent = m_pParent;
    const bool parentAlive = IsAlive(parent.Get());
    // Radio means the radio bit without the check bit. With both bits set the button is neither
    // radio nor check box, so nothing is checked or toggled, but the command and handlers still
    // run.
    if (IsRadio())
    {
        if (parentAlive)
            parent->CheckRadioButton(this);
    }
    else if (IsCheckBox())
    {
        m_dwStyle ^= STYLE_CHECKED;
    }
    // Sent only when the parent is alive, with code 0.
    if (parentAlive && m_pManager)
        m_pManager->SendCommand(parent.Get(), this, 0);
    InvokeHandlers(m_ClickHandlers, this, nullptr);
}

void CButton::StopRepeat()
{
    if (!m_pRepeatTimer)
        return;
    // The local copy keeps the timer object alive for the RemoveTimer call after the member is
    // cleared.
    ref_ptr<CTimer> timer = m_pRepeatTimer;
    m_pRepeatTimer.Reset();
    if (m_pManager && timer->GetRefCount() > 0)
        m_pManager->RemoveTimer(timer.Get());
}

void CButton::EndPress()
{
    StopRepeat();
    // Both flags are cleared so that neither a later mouse release nor a later key release clicks.
    m_bPressed = 0;
    m_bKeyDown = 0;
}

// ---------------------------------------------------------------------------------------------
// Mouse.

bool CButton::OnLButtonDown(int, int, int, int)
{
    if (RefusesInput())
        return false;
    ref_ptr<CBaseControl> hold = this;
    // With the capture, the button-up and the enter and leave events keep arriving here after the
    // mouse leaves the button.
    if (m_pManager)
        m_pManager->SetCaptureControl(this);
    m_bPressed = 1;
    if (HasStyle(BUTTON_AUTOREPEAT))
    {
        // Any timer left from an earlier press is removed first, so one press owns at most one
        // repeat timer.
        StopRepeat();
        if (m_pManager)
            m_pRepeatTimer = m_pManager->AddTimer(this, m_pManager->m_dRepeatDelay);
        Click();
    }
    return true;
}

bool CButton::OnMouseLeave()
{
    if (RefusesInput())
        return false;
    // Only during this button's own press: dragging off unpresses it, so a release outside does
    // not click.
    if (m_pManager && m_pManager->GetCapture() == this)
        m_bPressed = 0;
    return true;
}

bool CButton::OnMouseEnter()
{
    if (RefusesInput())
        return false;
    // Hovering without a press of this button changes nothing.
    if (!m_pManager || m_pManager->GetCapture() != this)
        return true;
    ref_ptr<CBaseControl> hold = this;
    // Coming back onto a repeating button clicks at once and sets the timer to the repeat interval
    // with its last time reset to 0.
    if (m_pRepeatTimer && m_pRepeatTimer->GetRefCount() > 0)
    {
        m_pRepeatTimer->m_dInterval = m_pManager->m_dRepeatInterval;
        m_pRepeatTimer->m_dLastTime = 0.0;
        Click();
    }
    m_bPressed = 1;
    return true;
}

bool CButton::OnLButtonUp(int, int, int, int)
{
    if (RefusesInput())
        return false;
    ref_ptr<CBaseControl> hold = this;
    // Clicks only if released while still pressed, that is over the button; auto-repeat buttons
    // clicked at the press already.
    if (m_bPressed)
    {
        if (!HasStyle(BUTTON_AUTOREPEAT))
            Click();
        m_bPressed = 0;
    }
    // The timer stops and the capture is released even when the press had been dragged off.
    StopRepeat();
    if (m_pManager)
        m_pManager->ReleaseCapture();
    return true;
}

bool CButton::OnMouseMove(int, int, int, int)
{
    if (RefusesInput())
        return false;
    // Only while no control holds the capture, so a drag elsewhere never moves the focus. The
    // focus goes to the hover control, which need not be this button.
    if (HasStyle(BUTTON_FOCUSONHOVER) && m_pManager && !m_pManager->GetCapture())
    {
        CBaseControl* hover = m_pManager->GetHover();
        if (hover)
            m_pManager->SetFocus(hover);
    }
    return true;
}

bool CButton::OnSetCursor()
{
    // Only the disabled style gives the arrow; an inactive button still shows the hand.
    if (m_pManager)
        m_pManager->SetCursor(HasStyle(STYLE_DISABLED) ? Graphics::CURSOR_ARROW : Graphics::CURSOR_HAND);
    return true;
}

bool CButton::OnCaptureReleased()
{
    EndPress();
    return false;
}

bool CButton::OnCaptureCancelled()
{
    EndPress();
    return false;
}

// ---------------------------------------------------------------------------------------------
// Keyboard.

void CButton::PressByKey()
{
    ref_ptr<CBaseControl> hold = this;
    // m_bKeyDown lets OnKeyUp tell a key press from a mouse press, which leaves it clear.
    m_bPressed = 1;
    m_bKeyDown = 1;
    if (m_pManager)
        m_pManager->SetCaptureControl(this);
    // A key press clicks once at the press and starts no repeat timer.
    if (HasStyle(BUTTON_AUTOREPEAT))
        Click();
}

bool CButton::OnKeyDown(int key, int)
{
    // Keys other than Space and Enter answer false, so the event stays unhandled here.
    if (RefusesInput() || (key != KEY_SPACE && key != KEY_ENTER))
        return false;
    // A disarmed button could never be released by key: it takes neither the press nor the
    // capture, and keeps the record from climbing back to a dialog that would hand it here again.
    if (m_bKeyArmed)
        PressByKey();
    return true;
}

bool CButton::OnKeyUp(int key, int)
{
    // A key-up counts only after PressByKey set m_bKeyDown, so a key pressed before disarming or
    // during a mouse press does not click.
    if (RefusesInput() || (key != KEY_SPACE && key != KEY_ENTER) || !m_bKeyArmed || !m_bKeyDown)
        return false;
    ref_ptr<CBaseControl> hold = this;
    m_bKeyDown = 0;
    m_bPressed = 0;
    if (m_pManager)
        m_pManager->ReleaseCapture();
    if (!HasStyle(BUTTON_AUTOREPEAT))
        Click();
    return true;
}

bool CButton::OnChar(char16_t character, int)
{
    // The carriage return and space characters press the button like their keys; the click still
    // waits for the key-up.
    if (RefusesInput() || (character != u'\r' && character != u' ') || !m_bKeyArmed)
        return false;
    PressByKey();
    return true;
}

int CButton::GetDlgCode()
{
    // Check boxes answer the radio code too, and BUTTON_DEFAULT is ignored for any two-state
    // button.
    if (IsTwoState())
        return DLGCODE_BUTTON | DLGCODE_RADIO;
    if (HasStyle(BUTTON_DEFAULT))
        return DLGCODE_BUTTON | DLGCODE_DEFPUSHBUTTON;
    return DLGCODE_BUTTON | DLGCODE_PUSHBUTTON;
}

void CButton::Update(double, double)
{
    // Only the three flags are cleared; the capture and the repeat timer are left as they are.
    if (IsVisible(true))
        return;
    m_bKeyDown = 0;
    m_bKeyArmed = 0;
    m_bPressed = 0;
}

bool CButton::OnEvent(CControlEvent& event)
{
    // Only this button's own live repeat timer is taken here; other timers, other kinds and a
    // refusing button's ticks go to the base class.
    if (event.m_nKind == EVENT_TIMER && event.m_pTimer && event.m_pTimer == m_pRepeatTimer.Get() &&
        m_pRepeatTimer->GetRefCount() > 0 && !RefusesInput())
    {
        ref_ptr<CBaseControl> hold = this;
        ref_ptr<CTimer> timer = m_pRepeatTimer;
        // A tick while the mouse is off the button is swallowed without a click, and the timer
        // keeps running so repeating resumes on return.
        if (IsMouseOver())
        {
            Click();
            if (m_pManager)
                timer->m_dInterval = m_pManager->m_dRepeatInterval;
        }
        return true;
    }
    return CBaseControl::OnEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Drawing.

int CButton::GetPictureFrame(int frameCount) const
{
    // A two-state picture shows frame 0 when checked and nothing when unchecked.
    if (IsTwoState())
        return HasStyle(STYLE_CHECKED) ? 0 : -1;
    int frame = FRAME_NORMAL;
    // Priority is disabled, then pressed, then focused, then normal.
    if (HasStyle(STYLE_DISABLED))
        frame = FRAME_DISABLED;
    else if (m_bPressed)
        frame = FRAME_PRESSED;
    else if (HasFocus())
        frame = FRAME_FOCUSED;
    // A state the sprite lacks falls back to normal: with 3 frames, disabled gives 3, which is not
    // below 3, so frame 0.
    return frame < frameCount ? frame : FRAME_NORMAL;
}

void CButton::Draw(CControlsDrawContext& context)
{
    // A picture button draws only its sprite frame, never its text.
    if (Graphics::PlaceFile::CPlaceSpriteObject* picture = GetPlaceSpriteObject())
    {
        Graphics::CSprite* sprite = picture->GetSprite();
        const int frame = GetPictureFrame(sprite->GetFrameCount());
        if (frame < 0)
            return;
        sprite->SetFrame(frame);
        context.EnableAlphaBlend();
        context.DrawPlaceObject(*picture, 0, 0, 1.0f);
        context.Flush();
        return;
    }
    CControlsDrawing* painter = m_pManager ? m_pManager->GetPainter() : nullptr;
    if (!painter)
        return;
    const int width = m_rcClient.right - m_rcClient.left;
    const int height = m_rcClient.bottom - m_rcClient.top;
    // A frame control replaces both face and text; a press adds DFCS_PUSHED to the stored state.
    if (m_nFrameControlType != 0)
    {
        Geometry::CRect rect(0, 0, width, height);
        painter->DrawFrameControl(context, rect, m_nFrameControlType,
                                  m_nFrameControlState | (m_bPressed ? DFCS_PUSHED : 0));
        context.Flush();
        return;
    }
    const bool checked = HasStyle(STYLE_CHECKED);
    if (IsTwoState())
        context.FillRect(COLOR_FACE, 0.0f, 0.0f, float(width), float(height));
    else
        painter->DrawButton(context, 0, 0, width, height, m_bPressed != 0);
    context.EnableAlphaBlend();
    ref_ptr<Graphics::CFont> font = GetFont();
    const int lineHeight = font ? font->GetLineHeight() : 0;
    // The line is centred vertically: height 24 and line height 16 give y 4.
    const int textY = (height - lineHeight) / 2;
    if (IsTwoState())
    {
        const int state = (checked ? DFCS_CHECKED : 0) | (m_bPressed ? DFCS_INACTIVE : 0) |
                          (IsRadio() ? DFCS_BUTTONRADIO : 0);
        Geometry::CRect box(0, 0, 0, 0);
        // The box starts empty; its size after the DFCS_MEASURE call gives the indicator's width
        // and height.
        painter->DrawFrameControl(context, box, DFC_BUTTON, state | DFCS_MEASURE);
        const int boxWidth = box.right - box.left;
        const int boxHeight = box.bottom - box.top;
        const int boxTop = (height - boxHeight) / 2;
        if (font)
        {
            // The text starts half a box width past the indicator: a 13-pixel box gives x 19.
            const int textX = boxWidth + boxWidth / 2;
            context.DrawText(font.Get(), GetTextW(), float(textX), float(textY), float(width - textX),
                             float(lineHeight), COLOR_BLACK, 0);
        }
        Geometry::CRect indicator(0, boxTop, boxWidth, boxTop + boxHeight);
        painter->DrawFrameControl(context, indicator, DFC_BUTTON, state);
    }
    else if (font)
    {
        // A pressed or checked push button moves its text 1 pixel right and down.
        const int offset = (checked || m_bPressed) ? 1 : 0;
        context.DrawText(font.Get(), GetTextW(), float(offset), float(textY + offset), float(width),
                         float(lineHeight), COLOR_BLACK, Graphics::TEXT_CENTER);
    }
    context.Flush();
}

} // namespace Controls
} // namespace Engine
