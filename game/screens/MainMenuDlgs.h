#pragma once
// The dialogs of the main-menu screen, each built from a layer of the menu's place file whose
// first object names the class: the main menu, the player-name dialog, the continue dialog, the
// options, the wallpaper chooser (CRulesDlg) and the players dialog. Here they are the classes the
// registry creates, with their fields; the three that only record their commands do so through
// CPuzzleDlg's command store. What the others do with their controls comes with the main menu.

#include "game/screens/PuzzleDlg.h"

class CGameConfigFile;
class CEditNameDlg;

class CMainMenuDlg : public CPuzzleDlg
{
public:
    bool OnCommand(int id, int) override { return StoreCommand(m_nCommand, id); }

    int m_nCommand = 0;
    // The name dialog, set by the screen.
    Engine::ref_ptr<CEditNameDlg> m_pNameDlg;
};

class CEditNameDlg : public CPuzzleDlg
{
public:
    // The dialog it notifies: the main-menu dialog or the players dialog.
    Engine::ref_ptr<CPuzzleDlg> m_pOwner;
    int m_nCommand = 0;
    // Opened by the main menu's Play command.
    BYTE m_bFromPlay = 0;
};

class CContinueMenuDlg : public CPuzzleDlg
{
public:
    bool OnCommand(int id, int) override { return StoreCommand(m_nCommand, id); }

    int m_nCommand = 0;
};

class COptionsDlg : public CPuzzleDlg
{
public:
    int m_nCommand = 0;
    // The game's configuration file, set by the screen.
    CGameConfigFile* m_pConfig = nullptr;
};

// The wallpaper chooser.
class CRulesDlg : public CPuzzleDlg
{
public:
    bool OnCommand(int id, int) override { return StoreCommand(m_nCommand, id); }

    int m_nCommand = 0;
};

class CPlayersDlg : public CPuzzleDlg
{
public:
    Engine::ref_ptr<CEditNameDlg> m_pNameDlg;
    int m_nCommand = 0;
};
