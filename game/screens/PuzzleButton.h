#pragma once
// The game's button: it plays the click and hover sounds of the application's common sound part
// and shows the frame of its state from its place picture, with its text centred on it. An
// inactive button (itself or through its dialog, as while the dialog fades) or one without its
// own visible bit neither sounds nor reacts.

#include "engine/controls/Button.h"

class CPuzzleButton : public Engine::Controls::CButton
{
public:
    // Sound ids in the common sound part.
    static constexpr const char* PRESS_SOUND = "button1";
    static constexpr const char* HOVER_SOUND = "button2";
    // Picture frames by state.
    static constexpr int FRAME_NORMAL = 0;
    static constexpr int FRAME_HOVER = 1;
    static constexpr int FRAME_PRESSED = 2;
    static constexpr int FRAME_DISABLED = 3;

    bool OnMouseEnter() override;
    bool OnLButtonDown(int x, int y, int flags, int hitCode) override;
    // Only with a sprite picture: the frame of the state, then the text centred in the client area.
    void Draw(Engine::Controls::CControlsDrawContext& context) override;

    // The frame of the state in a picture of `frameCount` frames: 3 disabled; 2 pressed, or a
    // checked radio or check button; 1 under the mouse while active; else 0; 0 for a frame the
    // picture lacks.
    int GetStateFrame(int frameCount) const;

private:
    // Inactive, or without its own visible bit.
    bool IgnoresInput() const;
    // Plays the effect of the application's common sound part.
    void PlayCommonSound(const char* id);
};
