#pragma once
// The push, radio and check button. A click runs when a press ends over the button (mouse) or
// with the release of Space or Enter (keys); with BUTTON_AUTOREPEAT it clicks at the press and
// then on the manager's repeat timer while the mouse stays over it. A click checks a radio button
// within its group or toggles a check box, sends EVENT_COMMAND with code 0 to the parent and runs
// the click handlers. A button built from a sprite object shows the sprite frame of its state;
// others are drawn by the painter, as a frame control when one is set.

#include "engine/controls/BaseControl.h"
#include "engine/controls/Timer.h"

namespace Engine
{
namespace Controls
{

// Style bits of the low word.
constexpr uint32_t BUTTON_AUTOREPEAT = 0x1;
constexpr uint32_t BUTTON_RADIO = 0x2;
constexpr uint32_t BUTTON_CHECK = 0x4;
constexpr uint32_t BUTTON_FOCUSONHOVER = 0x8;
constexpr uint32_t BUTTON_DEFAULT = 0x10;

// Dialog codes answered by GetDlgCode.
constexpr int DLGCODE_DEFPUSHBUTTON = 0x0010;
constexpr int DLGCODE_PUSHBUTTON = 0x0020;
constexpr int DLGCODE_RADIO = 0x0040;
constexpr int DLGCODE_BUTTON = 0x2000;

class CButton : public CBaseControl
{
public:
    static constexpr uint32_t DEFAULT_STYLE = STYLE_CHILD | STYLE_VISIBLE | STYLE_TABSTOP | BUTTON_FOCUSONHOVER;
    // Sprite frames of a push button's picture.
    static constexpr int FRAME_NORMAL = 0;
    static constexpr int FRAME_FOCUSED = 1;
    static constexpr int FRAME_PRESSED = 2;
    static constexpr int FRAME_DISABLED = 3;

    CButton();
    // Deletes the click handlers and releases the repeat timer.
    ~CButton() override;

    // The base keywords, then "auto_repeat", "radio", "check", "focus_on_hover" and "default".
    void ReadStyle() override;
    bool OnCreate() override { return true; }
    bool OnDestroy() override { return true; }
    bool OnMouseEnter() override;
    bool OnMouseLeave() override;
    bool OnSetCursor() override;
    bool OnLButtonDown(int x, int y, int flags, int hitCode) override;
    bool OnLButtonUp(int x, int y, int flags, int hitCode) override;
    bool OnMouseMove(int x, int y, int flags, int hitCode) override;
    bool OnKeyDown(int key, int flags) override;
    bool OnKeyUp(int key, int flags) override;
    bool OnChar(char16_t character, int flags) override;
    // Losing the capture ends a press: the repeat timer goes and the button is no longer pressed.
    bool OnCaptureReleased() override;
    bool OnCaptureCancelled() override;
    int GetDlgCode() override;
    // A button that is not visible (with its ancestors) drops its press and its key arming.
    void Update(double time, double elapsed) override;
    // The sprite frame of the state from the place object's sprite (no text), else the painter's
    // face, frame control or indicator with the text.
    void Draw(CControlsDrawContext& context) override;
    bool OnEvent(CControlEvent& event) override;

    // Checks a radio button in its group or toggles a check box, sends the command to the parent
    // and runs the click handlers.
    void Click();

    bool IsRadio() const { return (m_dwStyle & (BUTTON_RADIO | BUTTON_CHECK)) == BUTTON_RADIO; }
    bool IsCheckBox() const { return (m_dwStyle & (BUTTON_RADIO | BUTTON_CHECK)) == BUTTON_CHECK; }
    bool IsTwoState() const { return (m_dwStyle & (BUTTON_RADIO | BUTTON_CHECK)) != 0; }
    bool IsPressed() const { return m_bPressed != 0; }
    bool IsKeyDown() const { return m_bKeyDown != 0; }
    bool IsKeyArmed() const { return m_bKeyArmed != 0; }
    CTimer* GetRepeatTimer() const { return m_pRepeatTimer.Get(); }
    // The sprite frame that shows the button's state in a picture of `frameCount` frames; -1
    // when nothing is drawn (an unchecked two-state button).
    int GetPictureFrame(int frameCount) const;

    // Drawn as this painter frame control when not 0 (DFC_SCROLL for the slider's arrows).
    int m_nFrameControlType;
    int m_nFrameControlState;
    // Run on every click with the button and no parameters.
    CControlEventHandlers m_ClickHandlers;

protected:
    // Disabled or inactive: no input.
    bool RefusesInput() const;
    // Space or Enter down (or their characters): pressed by key, holding the capture.
    void PressByKey();
    void StopRepeat();
    // Pressed and key-down cleared, the repeat timer gone.
    void EndPress();

    ref_ptr<CTimer> m_pRepeatTimer;
    BYTE m_bKeyDown;
    BYTE m_bKeyArmed;
    BYTE m_bPressed;
};

} // namespace Controls
} // namespace Engine
