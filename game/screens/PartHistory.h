#pragma once
// The story-book screen, shown before the first level of every pack. Exit codes: 1 back to the
// main menu, 2 play the next level (GameApplication.h switches on them).

#include "game/screens/GamePart.h"

class CPartHistory : public CGamePart
{
public:
    // Asks for the screen's files (its delayed loads run afterwards).
    virtual void Init(CGameApplication* application) { m_pApplication = application; }

    int m_nExitCode = 0;

protected:
    CGameApplication* m_pApplication = nullptr;
};
