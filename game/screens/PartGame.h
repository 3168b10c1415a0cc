#pragma once
// The play screen: a screen of the game and the field's view of it (CPartGameBase), both reading
// one cursor flag. Exit codes: 1 the pack is finished (story book), 2 game over, 3 back to the
// main menu (GameApplication.h switches on them).

#include "game/field/PartGameBase.h"
#include "game/screens/GamePart.h"

class CPartGame : public CGamePart, public CPartGameBase
{
public:
    CPartGame() : CPartGameBase(CGamePart::m_bShowCursor) {}

    // Asks for the screen's files (its delayed loads run afterwards).
    virtual void Init(CGameApplication* application) { m_pApplication = application; }

    int m_nExitCode = 0;

protected:
    CGameApplication* m_pApplication = nullptr;
};
