#pragma once
// A screen of the game: the splash, the main menu, the story book or the play screen. The game
// application holds the current screen through one reference and replaces it when the screen's
// exit code asks for another (GameApplication.h). A screen never replaces itself.

#include "engine/core/Referenced.h"

class CGameApplication;

class CGamePart : public Engine::CReferenced
{
public:
    ~CGamePart() override {}

    // Queues the screen's picture; once per rendered frame.
    virtual void Draw() {}
    // One logic tick: the engine time and the tick length, in seconds.
    virtual void Update(double time, double step) { (void)time, (void)step; }

    // The game's cursor sprite is drawn over this screen.
    bool m_bShowCursor = true;
};
