#pragma once
// The game's static: a picture is drawn as the engine static draws it; plain text is drawn
// smoothly in the static's own colour, laid out by its style keywords, and its children are not
// drawn.

#include "engine/controls/Static.h"

class CPuzzleStatic : public Engine::Controls::CStatic
{
public:
    void Draw(Engine::Controls::CControlsDrawContext& context) override;
};
