#pragma once
// The main menu screen. Exit codes: 1 the player quits, 2 the player plays with the current
// profile (GameApplication.h switches on them).

#include "engine/core/Referenced.h"
#include "engine/sprites/Font.h"
#include "game/screens/GamePart.h"

class CPartMainMenu : public CGamePart
{
public:
    // Asks for the screen's files (its delayed loads run afterwards).
    virtual void Init(CGameApplication* application) { m_pApplication = application; }
    // The screen's font "main_menu_font"; null before the screen has made it.
    Engine::ref_ptr<Engine::Graphics::CFont> GetFont() const { return m_pFont; }

    int m_nExitCode = 0;

protected:
    CGameApplication* m_pApplication = nullptr;
    Engine::ref_ptr<Engine::Graphics::CFont> m_pFont;
};
