#pragma once
// The game's sliders: the volume slider of the options dialog, drawn as its place picture with a
// sprite thumb and without arrow buttons, and a plain slider the layouts may name.

#include "engine/controls/Slider.h"
#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "engine/sprites/SprFile.h"

class CPuzzleVolumeSlider : public Engine::Controls::CSlider
{
public:
    CPuzzleVolumeSlider() = default;
    // Releases the thumb's sprite file.
    ~CPuzzleVolumeSlider() override;

    // The place picture, then the thumb at the client left plus the thumb offset. Without a thumb
    // sprite file only the picture is drawn; a thumb name the file lacks throws.
    void Draw(Engine::Controls::CControlsDrawContext& context) override;

    // Keeps the file and the name, then sets the controls manager's slider metrics that every
    // slider's track uses: the thumb length to the width of the named sprite's current frame (a
    // name the file lacks throws) and the arrow-button size to 0.
    void SetThumbSprite(Engine::Graphics::SprFile::CSprFile* file, const char* name);

    // The volume the options dialog last applied; -1 before it applied one.
    float m_fAppliedValue = -1.0f;
    Engine::ref_ptr<Engine::Graphics::SprFile::CSprFile> m_pThumbSprites;
    Engine::CString m_sThumbName;
};

// A slider without behaviour of its own.
class CPuzzleScroll : public Engine::Controls::CSlider
{
};
