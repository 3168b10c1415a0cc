#pragma once
// The dialogs of the main-menu screen, each built from a layer of the menu's place file whose first
// object names the class: the main menu, the player-name dialog, the continue dialog, the options,
// the wallpaper chooser (CRulesDlg) and the players dialog. The screen reacts to their commands
// (PartMainMenu.h); here is what each does with its own controls.
//
// The name dialog tells its owner (the main menu or the players dialog) of cancel and OK with a
// notification of code NAME_NOTIFY; the owner checks the name and, when it takes it, makes the
// profile and fades the name dialog out.

#include "engine/controls/List.h"
#include "engine/core/String.h"
#include "game/field/PlayerProfile.h"
#include "game/screens/PuzzleDlg.h"

class CGameConfigFile;
class CEditNameDlg;
class CPlayerProfile;
class CPuzzleEdit;

namespace Engine
{
namespace Graphics
{
namespace SprFile
{
class CSprFile;
}
} // namespace Graphics
} // namespace Engine

// Ids the main-menu dialogs share.
enum EMainMenuControl
{
    MENU_PLAY = 1001,
    MENU_OPTIONS = 1002,
    MENU_WALLPAPERS = 1003,
    MENU_PLAYERS = 1004,
    MENU_QUIT = 1005,
    MENU_PROGRESS_CONTROL = 1006,

    NAME_CANCEL = 1001,
    NAME_OK = 1002,
    NAME_EDIT = 1003,
    NAME_CAPTION = 1010,

    CONTINUE_NEW_GAME = 1001,
    CONTINUE_SAVED = 1002,
    CONTINUE_BACK = 1003,
    CONTINUE_CAPTION = 1010,
    CONTINUE_SCORE = 1011,
    CONTINUE_LEVEL = 1012,

    OPTIONS_CLOSE = 1001,
    OPTIONS_OK = 1002,
    OPTIONS_FULL_SCREEN = 1003,
    OPTIONS_TRUE_COLOR = 1004,
    OPTIONS_CAPTION = 1010,
    OPTIONS_MUSIC = 1020,
    OPTIONS_SOUND = 1021,

    WALLPAPER_CLOSE = 1002,
    WALLPAPER_CAPTION = 1010,
    WALLPAPER_PREVIEW = 1020,
    WALLPAPER_SET = 1021,
    WALLPAPER_FIRST = 1100,
    WALLPAPER_COUNT = 6,

    PLAYERS_CLOSE = 1001,
    PLAYERS_DELETE = 1002,
    PLAYERS_LIST = 1004,
    PLAYERS_NEW = 1006,
};

// The notification code of the name dialog to its owner.
constexpr int NAME_NOTIFY = 12000;

class CMainMenuDlg : public CPuzzleDlg
{
public:
    ~CMainMenuDlg() override;
    bool OnCommand(int id, int) override { return StoreCommand(m_nCommand, id); }
    // Its picture at its place position (which the screen's scene moves) at full opacity, then the
    // children.
    void Draw(Engine::Controls::CControlsDrawContext& context) override;
    // The name dialog's OK with a name makes the first profile, makes it current, fades the name
    // dialog out and turns into Play.
    bool OnEvent(Engine::Controls::CControlEvent& event) override;

    int m_nCommand = 0;
    // The name dialog, set by the screen.
    Engine::ref_ptr<CEditNameDlg> m_pNameDlg;
};

class CEditNameDlg : public CPuzzleDlg
{
public:
    static constexpr int MAX_NAME_LENGTH = CPlayerProfile::MAX_NAME_LENGTH;

    ~CEditNameDlg() override;
    // Stores the command; cancel and OK notify the owner.
    bool OnCommand(int id, int code) override;
    // The plain control dispatcher: Tab and the arrows do not move the focus, Enter presses
    // nothing.
    bool OnEvent(Engine::Controls::CControlEvent& event) override;
    // The edit gets the main menu's "main_menu_font" and the length limit; the caption's text is
    // kept as the prompt.
    void OnInitDialog() override;

    Engine::CString GetName();
    void SetName(const char* text);
    // The length limit, the prompt in the caption and the keyboard focus on the edit.
    void PrepareEdit();
    // Tells why the name was refused: the caption shows the locale's text of the id
    // (NAME_EMPTY_TEXT, NAME_IN_USE_TEXT) and the edit takes the keyboard back from the button.
    void RefuseName(const char* textId);

    static constexpr const char* NAME_EMPTY_TEXT = "MENU_NAME_EMPTY";
    static constexpr const char* NAME_IN_USE_TEXT = "MENU_NAME_IN_USE";

    // The dialog it notifies: the main-menu dialog or the players dialog.
    Engine::ref_ptr<CPuzzleDlg> m_pOwner;
    int m_nCommand = 0;
    // Opened by the main menu's Play command.
    BYTE m_bFromPlay = 0;
    // The caption's text as the layout gave it.
    Engine::CWideString m_sPrompt;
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
    // Stores the command; OK applies the display choice and stores the device's resulting state.
    bool OnCommand(int id, int code) override;
    // A slider whose position maps to another volume than the one applied applies it at once.
    void Update(double time, double elapsed) override;
    // The check boxes show the device's colour depth and full-screen state.
    void OnInitDialog() override;

    // The configuration, and the sliders at its volumes.
    void SetConfig(CGameConfigFile* config);
    void SetThumbSprites(Engine::Graphics::SprFile::CSprFile* sprites);

    int m_nCommand = 0;
    // The game's configuration file, set by the screen.
    CGameConfigFile* m_pConfig = nullptr;
};

// The wallpaper chooser.
class CRulesDlg : public CPuzzleDlg
{
public:
    bool OnCommand(int id, int) override { return StoreCommand(m_nCommand, id); }

    // The index of the first checked and enabled radio button, -1 when none.
    int GetChosenWallpaper() const;
    // The first `count` buttons enabled, the others disabled.
    void EnableWallpapers(int count);

    int m_nCommand = 0;
};

class CPlayersDlg : public CPuzzleDlg
{
public:
    static constexpr int MAX_PROFILES = 4;

    ~CPlayersDlg() override;
    bool OnCommand(int id, int code) override;
    // Takes the input back once the name dialog has faded out.
    void Update(double time, double elapsed) override;
    // The list's selection makes the current profile; the name dialog's OK adds a profile.
    bool OnEvent(Engine::Controls::CControlEvent& event) override;
    // One row per profile, the current one selected.
    void OnInitDialog() override;

    int GetSelectedIndex() const;
    Engine::Controls::CList::CListItem* AddPlayerRow(CPlayerProfile& profile);

    Engine::ref_ptr<CEditNameDlg> m_pNameDlg;
    int m_nCommand = 0;

private:
    // Shows the name dialog over this one, empty, fading in, modal, with the focus on its edit.
    void ShowNameDialog();
    Engine::Controls::CList& GetList() const;
};
