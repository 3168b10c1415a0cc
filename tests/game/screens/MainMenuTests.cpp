// The main menu on a fake clock, its place file from the place-file builder and its input scripted
// through the controls manager: the coming in, the first play with the name dialog, play with
// progress and the continue dialog, the options, the wallpapers and their preview, the players,
// the quit, the sounds of the sub-dialogs, the drawing order and a play without a current profile;
// and a click on the options' BACK after an Escape, through the window-message drivers.
#include "MainMenuTestSupport.h"

#include "engine/app/CallbackInputDrivers.h"
#include "engine/controls/List.h"
#include "engine/controls/Slider.h"
#include "engine/placefile/PlaceObjects.h"
#include "game/screens/PuzzleSliders.h"
#include "tests/support/ThrownMessage.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace
{

using namespace MenuTest;
using Engine::Controls::STATE_INACTIVE;
using Engine::Controls::STYLE_CHECKED;
using Engine::Controls::STYLE_DISABLED;
using Engine::Controls::STYLE_VISIBLE;

class MainMenu : public MenuFixture
{
};

TEST_F(MainMenu, ComesInFromBlackThenPlaysTheSceneWithTheDialogRidingAlong)
{
    CPartMainMenu& menu = MakeMenu();
    // The scene lasts 1.99 s; the later checks convert menu progress back to seconds with this
    // length.
    EXPECT_NEAR(menu.GetSceneLength(), 1.99, 1e-9);
    // A single tick starts the menu music and builds the main dialog, which begins inactive and
    // hidden, along with every child.
    Tick();
    EXPECT_EQ(CurrentMusic(), "menu_music");
    ASSERT_NE(menu.GetMainDialog(), nullptr);
    CMainMenuDlg& dialog = *menu.GetMainDialog();
    EXPECT_FALSE(menu.m_bShowCursor);
    EXPECT_TRUE(menu.IsScreenFading());
    EXPECT_TRUE(dialog.HasStyle(STATE_INACTIVE));
    EXPECT_FALSE(dialog.HasStyle(STYLE_VISIBLE));
    for (const auto& child : dialog.GetChildren())
        EXPECT_FALSE(child->HasStyle(STYLE_VISIBLE)) << child->GetID();

    // Black for a second; the controls show only when it has gone.
    TickFor(0.98);
    EXPECT_TRUE(menu.IsScreenFading());
    EXPECT_FALSE(dialog.GetChildByID(MENU_PLAY)->HasStyle(STYLE_VISIBLE));
    TickFor(0.04);
    EXPECT_FALSE(menu.IsScreenFading());
    EXPECT_TRUE(dialog.HasStyle(STYLE_VISIBLE));
    for (const auto& child : dialog.GetChildren())
        EXPECT_TRUE(child->HasStyle(STYLE_VISIBLE)) << child->GetID();
    // Shown is not the same as active: the dialog takes no input while the scene still plays.
    EXPECT_TRUE(dialog.HasStyle(STATE_INACTIVE));

    // The scene plays forwards (5 frames a second); the dialog rides with "back_front", which moves
    // by (10, 5) a frame.
    for (double wait : {0.5, 0.8})
    {
        TickFor(wait);
        // Elapsed scene time is progress times length. At 5 frames a second and (10, 5) a frame,
        // "back_front" moves (50, 25) a second, so its top-left is (50e, 25e).
        const double e = menu.GetMenuProgress() * menu.GetSceneLength();
        float left = 0.0f, top = 0.0f;
        menu.GetPlaceFile()->GetBackFrontObject().GetTopLeft(left, top);
        EXPECT_NEAR(left, 50.0 * e, 0.01);
        EXPECT_NEAR(top, 25.0 * e, 0.01);
        // The dialog's rectangle is (300, 200)-(500, 350), 200 by 150, shifted by the object's
        // position rounded half up. For example, 24.4 gives floor(24.9) = 24.
        EXPECT_EQ(dialog.GetWindowRect(),
                  Engine::Geometry::CRect(300 + int(std::floor(left + 0.5f)), 200 + int(std::floor(top + 0.5f)),
                                          500 + int(std::floor(left + 0.5f)), 350 + int(std::floor(top + 0.5f))));
        // The cursor stays hidden for the whole scene, not only the black.
        EXPECT_FALSE(menu.m_bShowCursor);
    }
    // Once the menu has come in, the dialog is active, progress is exactly 1 and no exit code has
    // been set.
    ComeIn();
    EXPECT_FALSE(dialog.HasStyle(STATE_INACTIVE));
    EXPECT_EQ(menu.GetMenuProgress(), 1.0f);
    EXPECT_EQ(menu.m_nExitCode, 0);
    // The scene rests at 1.99 s: "back_front" at (99.5, 49.75).
    EXPECT_EQ(dialog.GetWindowRect(), Engine::Geometry::CRect(400, 250, 600, 400));
}

TEST_F(MainMenu, TheFirstPlayAsksForANameAndPlaysAtOnceWithTheNewProfile)
{
    CPartMainMenu& menu = MakeMenu();
    ComeIn();
    // With no profiles at all, PLAY opens the name dialog, not the continue dialog. That dialog
    // becomes the open, modal sub-dialog, is marked as coming from play, and plays the open sound
    // once.
    Click(*menu.GetMainDialog(), MENU_PLAY);
    ASSERT_NE(menu.GetNameDialog(), nullptr);
    CEditNameDlg& name = *menu.GetNameDialog();
    EXPECT_EQ(menu.GetOpenDialog(), &name);
    EXPECT_EQ(m_App.Controls().GetModalControl(), &name);
    EXPECT_TRUE(name.m_bFromPlay);
    EXPECT_EQ(menu.GetPending(), CPartMainMenu::PENDING_SUB_DIALOG);
    EXPECT_EQ(Plays("open"), 1);
    // The dialog has to finish coming in before it takes input.
    WaitForSubDialog();

    // Capitals, at most twelve.
    Type("anna");
    // Typed letters come out capitalised.
    EXPECT_EQ(std::string(name.GetName().GetString()), "ANNA");
    Type("bcdefghij");
    // "ANNA" plus nine letters would make 13, but input stops at twelve, so the final "J" is
    // dropped.
    EXPECT_EQ(std::string(name.GetName().GetString()), "ANNABCDEFGHI");
    // An empty name, and cancel, change nothing.
    name.SetName("");
    Click(name, NAME_OK);
    Click(name, NAME_CANCEL);
    // Even 0.6 s later there is no profile, and the same dialog remains with no fade-out
    // requested.
    TickFor(0.6);
    EXPECT_EQ(m_App.Profiles().GetProfileCount(), 0);
    EXPECT_EQ(menu.GetNameDialog(), &name);
    EXPECT_FALSE(name.m_bFadeOutWanted);

    // Clicking the edit gives it the keyboard again before typing.
    Click(name, NAME_EDIT);
    Type("zoe");
    Click(name, NAME_OK);
    // OK with a non-empty name creates a profile, makes it current, and starts it at pack 0, level
    // 0.
    ASSERT_EQ(m_App.Profiles().GetProfileCount(), 1);
    CPlayerProfile* profile = m_App.GetCurrentProfile();
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(std::string(profile->GetName().GetString()), "ZOE");
    EXPECT_EQ(profile->GetPackIndex(), 0);
    EXPECT_EQ(profile->GetLevelIndex(), 0);
    // The name dialog fades out, then the menu goes out to play without the continue dialog.
    for (int n = 0; n < 200 && menu.m_nExitCode == 0; ++n)
    {
        Tick();
        EXPECT_EQ(menu.GetContinueDialog(), nullptr);
    }
    EXPECT_EQ(menu.m_nExitCode, CPartMainMenu::PENDING_PLAY);
    EXPECT_EQ(menu.GetNameDialog(), nullptr);
    // Going out to play leaves the menu music running.
    EXPECT_EQ(CurrentMusic(), "menu_music") << "the music plays on into the game";
}

TEST_F(MainMenu, PlayWithProgressOffersTheContinueDialog)
{
    // Each continue-dialog command is paired with the exit code and the pack and level the profile
    // should end with. BACK stays in the menu with the progress kept. NEW GAME exits with 2 and
    // restarts at 0, 0. SAVED exits with 2 and keeps 2, 4.
    const struct
    {
        int command;
        int exitCode;
        int pack;
        int level;
    } cases[] = {{CONTINUE_BACK, 0, 2, 4}, {CONTINUE_NEW_GAME, 2, 0, 0}, {CONTINUE_SAVED, 2, 2, 4}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.command);
        // Each case starts from a single profile "BOB" at pack 2, level 4.
        CPlayerProfile& profile = OnlyProfile("BOB", 2, 4);
        profile.SetScore(1234);
        CPartMainMenu& menu = MakeMenu();
        ComeIn();
        Click(*menu.GetMainDialog(), MENU_PLAY);
        ASSERT_NE(menu.GetContinueDialog(), nullptr);
        CContinueMenuDlg& dialog = *menu.GetContinueDialog();
        EXPECT_EQ(m_App.Controls().GetModalControl(), &dialog);
        // The score is shown as a plain number.
        EXPECT_STREQ(dialog.GetChildByID(CONTINUE_SCORE)->GetText().GetString(), "1234");
        // Pack 2, level 4 is shown one-based as "3-5".
        EXPECT_STREQ(dialog.GetChildByID(CONTINUE_LEVEL)->GetText().GetString(), "3-5");
        WaitForSubDialog();
        Click(dialog, c.command);
        // At most 300 ticks are allowed for the dialog to fade out and be released.
        for (int n = 0; n < 300 && menu.GetContinueDialog(); ++n)
            Tick();
        EXPECT_EQ(menu.GetContinueDialog(), nullptr);
        // 2.5 s is enough for the menu to go out when a command leads to play.
        TickFor(2.5);
        EXPECT_EQ(menu.m_nExitCode, c.exitCode);
        EXPECT_EQ(profile.GetPackIndex(), c.pack);
        EXPECT_EQ(profile.GetLevelIndex(), c.level);
        // After BACK the menu is still in place: nothing is pending and the main dialog takes
        // input again.
        if (c.exitCode == 0)
        {
            EXPECT_EQ(menu.GetPending(), CPartMainMenu::PENDING_NONE);
            EXPECT_FALSE(menu.GetMainDialog()->HasStyle(STATE_INACTIVE));
        }
    }
}

TEST_F(MainMenu, OptionsShowTheVolumesApplySlidersAtOnceAndKeepOrApplyTheDisplay)
{
    // Windowed at 32 bits, so the dialog opens with true colour checked and full screen unchecked.
    m_App.Graphics().SetMode(false, 32);
    m_App.Config().SetMusicVolume(0.29f);
    m_App.Config().SetSoundVolume(0.5f);
    CPartMainMenu& menu = MakeMenu();
    ComeIn();
    Click(*menu.GetMainDialog(), MENU_OPTIONS);
    ASSERT_NE(menu.GetOptionsDialog(), nullptr);
    COptionsDlg* options = menu.GetOptionsDialog();
    // The sliders are fetched again on every use, because reopening the options builds a new
    // dialog.
    auto slider = [&](int id) -> CPuzzleVolumeSlider& {
        return dynamic_cast<CPuzzleVolumeSlider&>(*menu.GetOptionsDialog()->GetChildByID(id));
    };
    // Volumes are shown as slider positions of 0 to 100: 0.29 gives 29 and 0.5 gives 50.
    EXPECT_EQ(slider(OPTIONS_MUSIC).GetPosition(), 29);
    EXPECT_EQ(slider(OPTIONS_SOUND).GetPosition(), 50);
    EXPECT_TRUE(options->GetChildByID(OPTIONS_TRUE_COLOR)->HasStyle(STYLE_CHECKED));
    EXPECT_FALSE(options->GetChildByID(OPTIONS_FULL_SCREEN)->HasStyle(STYLE_CHECKED));
    WaitForSubDialog();
    // A slider whose position maps to the applied volume changes nothing.
    m_pManager->SetMusicVolume(0.9f);
    Tick();
    EXPECT_EQ(m_pManager->GetMusicVolume(), 0.9f);
    // Moving to 70 sets 0.7 at once, in both the sound manager and the configuration.
    slider(OPTIONS_MUSIC).SetPosition(70);
    Tick();
    EXPECT_NEAR(m_pManager->GetMusicVolume(), 0.7f, 1e-6);
    EXPECT_NEAR(m_App.Config().GetMusicVolume(), 0.7f, 1e-6);
    // The manager's sound volume stays at 1.0, not the configured 0.5, because its slider was
    // never moved.
    EXPECT_NEAR(m_pManager->GetSoundVolume(), 1.0f, 1e-6) << "the other slider is untouched";

    // Close keeps the display mode and saves the volumes.
    Click(*options, OPTIONS_CLOSE);
    // Close requests no display mode.
    WaitForClosed();
    EXPECT_TRUE(m_App.Graphics().requested.empty());
    {
        // The saved file is loaded into a fresh configuration. The configuration is pointed at a
        // local profile list, and is unhooked before the block ends, because the list is destroyed
        // first.
        CGameConfigFile saved;
        CGamePlayerProfiles profiles;
        saved.SetPlayerProfiles(&profiles);
        ASSERT_TRUE(saved.Load((m_Folder / "Moravel.cfg").c_str()));
        EXPECT_NEAR(saved.GetMusicVolume(), 0.7f, 1e-6);
        saved.SetPlayerProfiles(nullptr);
    }

    // OK applies the boxes; the configuration keeps what the display gave (16 bits here).
    TickFor(0.5);
    // On reopening, the music slider shows the saved 70.
    Click(*menu.GetMainDialog(), MENU_OPTIONS);
    options = menu.GetOptionsDialog();
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(slider(OPTIONS_MUSIC).GetPosition(), 70);
    WaitForSubDialog();
    Click(*options, OPTIONS_FULL_SCREEN);
    EXPECT_TRUE(options->GetChildByID(OPTIONS_FULL_SCREEN)->HasStyle(STYLE_CHECKED));
    // OK requests exactly one mode: full screen at 24 colour bits. The configuration then records
    // full screen and no 32-bit colour, because the display gave 16 bits.
    Click(*options, OPTIONS_OK);
    ASSERT_EQ(m_App.Graphics().requested.size(), 1u);
    EXPECT_TRUE(m_App.Graphics().requested[0].m_bFullScreen);
    EXPECT_EQ(m_App.Graphics().requested[0].m_nColorBits, 24);
    EXPECT_TRUE(m_App.Config().GetFullScreen());
    EXPECT_FALSE(m_App.Config().Get32BitColor());
    WaitForClosed();
}

TEST_F(MainMenu, TheWallpapersOpenWithTheProgressAndTheFurthestChecked)
{
    // Each case gives a profile's progress (with or without a profile), the number of wallpapers
    // expected to be enabled, and the checked button id, with -1 for none. The chosen index is
    // that id minus WALLPAPER_FIRST; clicking 1101 gives index 1, so 1102 gives 2.
    const struct
    {
        bool profile;
        int pack;
        int level;
        int completion;
        int enabled;
        int checked;
    } cases[] = {{false, 0, 0, 0, 0, -1}, {true, 0, 0, 0, 0, -1}, {true, 0, 1, 0, 0, -1}, {true, 3, 1, 0, 3, 1102},
                 {true, 3, 2, 0, 4, 1103}, {true, 9, 5, 0, 6, 1105}, {true, 0, 0, 1, 6, 1105}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.pack << "," << c.level << "," << c.completion);
        // Each case replaces whatever profiles the previous case left.
        if (c.profile)
            OnlyProfile("EVE", c.pack, c.level).SetCompletion(c.completion);
        else
            ClearProfiles();
        CPartMainMenu& menu = MakeMenu();
        ComeIn();
        Click(*menu.GetMainDialog(), MENU_WALLPAPERS);
        ASSERT_NE(menu.GetWallpaperDialog(), nullptr);
        CRulesDlg& dialog = *menu.GetWallpaperDialog();
        int enabled = 0;
        int checked = -1;
        // The loop counts the buttons that are not disabled and keeps the last checked one.
        for (int id = WALLPAPER_FIRST; id < WALLPAPER_FIRST + WALLPAPER_COUNT; ++id)
        {
            if (!dialog.GetChildByID(id)->HasStyle(STYLE_DISABLED))
                ++enabled;
            if (dialog.GetChildByID(id)->HasStyle(STYLE_CHECKED))
                checked = id;
        }
        EXPECT_EQ(enabled, c.enabled);
        EXPECT_EQ(checked, c.checked);
        // With no checked button the chosen wallpaper is -1; otherwise it is the button's offset,
        // for example 1105 gives 5.
        EXPECT_EQ(dialog.GetChosenWallpaper(), c.checked < 0 ? -1 : c.checked - WALLPAPER_FIRST);
        // Without a choice the preview does nothing.
        if (c.checked < 0)
        {
            // With nothing chosen, the preview leaves the opacity at 0.
            WaitForSubDialog();
            Click(dialog, WALLPAPER_PREVIEW);
            EXPECT_EQ(menu.GetPreviewOpacity(), 0.0f);
        }
    }
}

TEST_F(MainMenu, ThePreviewFadesInIgnoresClicksUntilShownAndFadesOutOnAClick)
{
    OnlyProfile("EVE", 3, 1);
    CPartMainMenu& menu = MakeMenu();
    ComeIn();
    Click(*menu.GetMainDialog(), MENU_WALLPAPERS);
    CRulesDlg& dialog = *menu.GetWallpaperDialog();
    WaitForSubDialog();
    // Another enabled picture may be chosen.
    Click(dialog, 1101);
    EXPECT_EQ(dialog.GetChosenWallpaper(), 1);
    Click(dialog, WALLPAPER_PREVIEW);
    // The preview takes input away from the dialog while it is shown.
    EXPECT_TRUE(dialog.HasStyle(STATE_INACTIVE));
    Tick();
    // After a single tick the fade-in has only just begun.
    const float early = menu.GetPreviewOpacity();
    EXPECT_GT(early, 0.0f);
    EXPECT_LT(early, 0.5f);
    // A click during the fade-in is ignored.
    m_App.m_Input.Poll(10, 10, true);
    Tick();
    m_App.m_Input.Poll(10, 10, false);
    Tick();
    TickFor(1.0);
    EXPECT_EQ(menu.GetPreviewOpacity(), 1.0f);
    // The picture covers the screen at frame 1.
    m_App.Graphics().draws.clear();
    menu.Draw();
    const std::vector<SDrawnQuad> quads = DrawnQuads(m_App.Graphics());
    ASSERT_FALSE(quads.empty());
    // The last quad drawn, the picture, is 800 by 600, covering the whole screen.
    EXPECT_NEAR(quads.back().right - quads.back().left, 800.0f, 0.01f);
    EXPECT_NEAR(quads.back().bottom - quads.back().top, 600.0f, 0.01f);
    // A click anywhere starts the one-second fade-out; then the dialog takes input again.
    m_App.m_Input.Poll(10, 10, true);
    Tick();
    m_App.m_Input.Poll(10, 10, false);
    TickFor(0.5);
    EXPECT_GT(menu.GetPreviewOpacity(), 0.0f);
    EXPECT_LT(menu.GetPreviewOpacity(), 1.0f);
    TickFor(0.6);
    EXPECT_EQ(menu.GetPreviewOpacity(), 0.0f);
    EXPECT_FALSE(dialog.HasStyle(STATE_INACTIVE));
    // The click that ended the preview did not become a dialog command.
    EXPECT_EQ(dialog.m_nCommand, 0);
}

TEST_F(MainMenu, SettingTheWallpaperHandsTheChosenFrameToTheDesktop)
{
    // The desktop's settings tool is a stand-in that notes its arguments, in folders of the test.
    m_Folder.Write("bin/gsettings", "#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"" + (m_Folder / "gsettings.txt") + "\"\n");
    // Without the owner's execute permission the script could not be run.
    std::filesystem::permissions(m_Folder / "bin/gsettings", std::filesystem::perms::owner_all);
    // PATH points only at the test's bin folder, so that script is the one found. The cache folder
    // is also redirected into the test folder.
    Tests::CScopedEnvironment path("PATH", (m_Folder / "bin").c_str());
    Tests::CScopedEnvironment cache("XDG_CACHE_HOME", (m_Folder / "cache").c_str());
    char folder[MAX_PATH] = {};
    // The picture is expected in the system's temporary folder.
    ASSERT_GT(GetTempPathA(sizeof(folder), folder), 0u);
    const std::string picture = std::string(folder) + "moravel5.bmp";

    OnlyProfile("EVE", 1, 0).SetCompletion(1);
    CPartMainMenu& menu = MakeMenu();
    ComeIn();
    Click(*menu.GetMainDialog(), MENU_WALLPAPERS);
    CRulesDlg& dialog = *menu.GetWallpaperDialog();
    WaitForSubDialog();
    // SET writes the picture, hands it to the desktop, and leaves no command behind.
    Click(dialog, WALLPAPER_SET);
    EXPECT_EQ(dialog.m_nCommand, 0);
    std::ifstream written(picture, std::ios::binary);
    ASSERT_TRUE(written.good()) << picture;
    std::string header(2, '\0');
    written.read(header.data(), 2);
    // A bitmap file starts with "BM".
    EXPECT_EQ(header, "BM");
    std::ifstream noted(m_Folder / "gsettings.txt");
    std::string line;
    ASSERT_TRUE(std::getline(noted, line));
    // The first noted call names the written picture.
    EXPECT_NE(line.find("moravel5.bmp"), std::string::npos) << line;
}

namespace
{
// The names of the profiles in order.
std::vector<std::string> Names(Engine::CStdGamePlayerProfiles& profiles)
{
    // The helper reads the names in list order, so the test checks both the names and their order.
    std::vector<std::string> names;
    for (int i = 0; i < profiles.GetProfileCount(); ++i)
        names.push_back(profiles.GetProfile(i)->GetName().GetString());
    return names;
}
} // namespace

TEST_F(MainMenu, PlayersAreAddedUpToFourAndDeletedDownToOneWithTheFileSaved)
{
    // Four profiles is the most allowed. Bob, at index 1, is made current.
    for (const char* name : {"Anna", "Bob", "Carl", "Dora"})
        m_App.AddProfile(name);
    m_App.Profiles().SetCurrentProfile(m_App.Profiles().GetProfile(1));
    CPartMainMenu& menu = MakeMenu();
    ComeIn();
    Click(*menu.GetMainDialog(), MENU_PLAYERS);
    ASSERT_NE(menu.GetPlayersDialog(), nullptr);
    CPlayersDlg& players = *menu.GetPlayersDialog();
    // The players dialog creates a hidden name dialog right away, not marked as coming from play,
    // while the players dialog keeps the modal input.
    ASSERT_NE(menu.GetNameDialog(), nullptr);
    CEditNameDlg& name = *menu.GetNameDialog();
    EXPECT_FALSE(name.HasStyle(STYLE_VISIBLE));
    EXPECT_FALSE(name.m_bFromPlay);
    EXPECT_EQ(m_App.Controls().GetModalControl(), &players);
    auto& list = dynamic_cast<Engine::Controls::CList&>(*players.GetChildByID(PLAYERS_LIST));
    ASSERT_EQ(list.GetRowCount(), 4);
    // The list opens with the current profile selected.
    EXPECT_EQ(players.GetSelectedIndex(), 1);
    WaitForSubDialog();

    // A fifth is refused.
    Click(players, PLAYERS_NEW);
    EXPECT_FALSE(name.HasStyle(STYLE_VISIBLE));
    // Choosing a row makes its profile current; deleting the last row selects the one above.
    const Engine::Geometry::CRect rect = list.GetScreenRect();
    // The fourth row's middle is at top + 3h + h/2; with 20-pixel rows that is top + 70.
    const int rowHeight = list.GetRow(0)->GetHeight();
    ASSERT_GT(rowHeight, 0);
    m_App.m_Input.Poll(rect.left + 5, rect.top + 3 * rowHeight + rowHeight / 2, true);
    Tick();
    m_App.m_Input.Poll(rect.left + 5, rect.top + 3 * rowHeight + rowHeight / 2, false);
    // Pressing and releasing over a row selects it and makes its profile current.
    Tick();
    EXPECT_EQ(players.GetSelectedIndex(), 3);
    EXPECT_EQ(m_App.Profiles().GetCurrentProfile(), m_App.Profiles().GetProfile(3));
    // Deleting the last row moves the selection up to index 2 and makes Carl current.
    Click(players, PLAYERS_DELETE);
    EXPECT_EQ(Names(m_App.Profiles()), (std::vector<std::string>{"Anna", "Bob", "Carl"}));
    EXPECT_EQ(players.GetSelectedIndex(), 2);
    EXPECT_EQ(m_App.Profiles().GetCurrentProfile(), m_App.Profiles().GetProfile(2));
    {
        // Deleting a profile writes the configuration file, so a fresh load shows the three
        // remaining names.
        CGameConfigFile saved;
        CGamePlayerProfiles profiles;
        saved.SetPlayerProfiles(&profiles);
        ASSERT_TRUE(saved.Load((m_Folder / "Moravel.cfg").c_str()));
        EXPECT_EQ(Names(profiles), (std::vector<std::string>{"Anna", "Bob", "Carl"}));
        saved.SetPlayerProfiles(nullptr);
    }

    // A new name: shown over the players, refused while it differs from one only in case.
    Click(players, PLAYERS_NEW);
    EXPECT_TRUE(name.HasStyle(STYLE_VISIBLE));
    EXPECT_EQ(m_App.Controls().GetModalControl(), &name);
    TickFor(0.6);
    // "anna" becomes "ANNA", which differs from "Anna" only in case. It is refused: the count
    // stays 3 and the dialog stays open without fading.
    Type("anna");
    Click(name, NAME_OK);
    EXPECT_EQ(m_App.Profiles().GetProfileCount(), 3);
    EXPECT_TRUE(name.HasStyle(STYLE_VISIBLE));
    EXPECT_FALSE(name.m_bFadeOutWanted);
    // The edit takes the keyboard back and is cleared, because the refused text is still in it.
    Click(name, NAME_EDIT);
    name.SetName("");
    Type("eve");
    Click(name, NAME_OK);
    // The new profile goes to the end of the list, is selected, and becomes current.
    EXPECT_EQ(Names(m_App.Profiles()), (std::vector<std::string>{"Anna", "Bob", "Carl", "EVE"}));
    EXPECT_EQ(players.GetSelectedIndex(), 3);
    EXPECT_EQ(m_App.Profiles().GetCurrentProfile(), m_App.Profiles().GetProfile(3));
    // After the fade-out the name dialog is hidden, and the players dialog is modal and active
    // again.
    TickFor(0.6);
    EXPECT_FALSE(name.HasStyle(STYLE_VISIBLE));
    EXPECT_EQ(m_App.Controls().GetModalControl(), &players);
    EXPECT_FALSE(players.HasStyle(STATE_INACTIVE));

    // Down to one profile, which stays.
    for (int n = 0; n < 4; ++n)
        Click(players, PLAYERS_DELETE);
    EXPECT_EQ(Names(m_App.Profiles()), (std::vector<std::string>{"Anna"}));
    EXPECT_EQ(list.GetRowCount(), 1);
    EXPECT_EQ(m_App.Profiles().GetCurrentProfile(), m_App.Profiles().GetProfile(0));

    // Closing the players dialog releases it and its name dialog.
    Click(players, PLAYERS_CLOSE);
    WaitForClosed();
    EXPECT_EQ(menu.GetPlayersDialog(), nullptr);
    EXPECT_EQ(menu.GetNameDialog(), nullptr);
}

// A refused name says why in the dialog's caption, and the keyboard stays with the edit, so the
// player types the next name at once; shown again, the dialog has its own caption back.
TEST_F(MainMenu, ARefusedNameSaysWhyAndTheEditKeepsTheKeyboard)
{
    // Each case gives the route to the name dialog, the text typed, and the caption expected after
    // OK. "Empty" and "In use" are the captions that the fixture's locale is assumed to provide.
    const struct
    {
        const char* name;
        bool fromPlay;
        const char* typed;
        const char* message;
    } cases[] = {
        {"an empty first name", true, "", "Empty"},
        {"an empty new player", false, "", "Empty"},
        {"a name in use", false, "anna", "In use"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClearProfiles();
        if (!c.fromPlay)
            OnlyProfile("Anna");
        CPartMainMenu& menu = MakeMenu();
        ComeIn();
        Click(*menu.GetMainDialog(), c.fromPlay ? MENU_PLAY : MENU_PLAYERS);
        if (!c.fromPlay)
        {
            WaitForSubDialog();
            Click(*menu.GetPlayersDialog(), PLAYERS_NEW);
        }
        ASSERT_NE(menu.GetNameDialog(), nullptr);
        CEditNameDlg& name = *menu.GetNameDialog();
        TickFor(0.6);
        // The caption shown before any refusal, used to check that it comes back.
        const std::string prompt = name.GetChildByID(NAME_CAPTION)->GetText().GetString();
        Type(c.typed);
        Click(name, NAME_OK);
        EXPECT_STREQ(name.GetChildByID(NAME_CAPTION)->GetText().GetString(), c.message);
        EXPECT_FALSE(name.m_bFadeOutWanted);
        // Focus is compared as a raw pointer.
        EXPECT_EQ(m_App.Controls().GetFocus(), name.GetChildByID(NAME_EDIT).Get());
        // The refused text is cleared, and "zoe" is accepted.
        name.SetName("");
        Type("zoe");
        EXPECT_STREQ(name.GetName().GetString(), "ZOE");
        Click(name, NAME_OK);
        EXPECT_TRUE(name.m_bFadeOutWanted);
        if (!c.fromPlay)
        {
            // Only the players route can reopen the same dialog, so only that route checks that
            // the prompt is restored.
            TickFor(0.6);
            ASSERT_FALSE(name.HasStyle(STYLE_VISIBLE));
            Click(*menu.GetPlayersDialog(), PLAYERS_NEW);
            EXPECT_EQ(name.GetChildByID(NAME_CAPTION)->GetText().GetString(), prompt);
        }
        // Between cases the menu is dropped, the part is cleared, and every desktop control is
        // destroyed, so the next case starts with an empty desktop.
        m_pMenu.Reset();
        m_App.SetCurrentPart(nullptr);
        for (const ref_ptr<Engine::Controls::CBaseControl>& child : m_App.Controls().GetDesktop()->GetChildren())
            child->Destroy();
    }
}

TEST_F(MainMenu, ThePlayersDialogNeedsTheNewPlayerCaptionInTheLocale)
{
    std::string locale = MenuLocale(true);
    // The players' new-player caption is removed from the locale.
    const std::string caption = "<string id=\"MENU_CREATE_NEW_PLAYER\">New</string>";
    locale.erase(locale.find(caption), caption.size());
    UseLocale(m_App, locale);
    // The message from looking up the caption directly; a non-empty message shows the lookup
    // fails.
    const std::string expected = Tests::ThrownMessage([&] { Locale().FindStringW("MENU_CREATE_NEW_PLAYER"); });
    ASSERT_FALSE(expected.empty());
    CPartMainMenu& menu = MakeMenu();
    ComeIn();
    // Opening the players dialog lets the same message through.
    EXPECT_EQ(Tests::ThrownMessage([&] { Click(*menu.GetMainDialog(), MENU_PLAYERS); }), expected);
}

TEST_F(MainMenu, QuittingPlaysTheSceneBackwardsStopsTheMusicAndEndsWithCodeOne)
{
    CPartMainMenu& menu = MakeMenu();
    ComeIn();
    // QUIT sets the pending quit at once.
    Click(*menu.GetMainDialog(), MENU_QUIT);
    EXPECT_EQ(menu.GetPending(), CPartMainMenu::PENDING_QUIT);
    // A single tick takes input from the main dialog and stops the music.
    Tick();
    EXPECT_TRUE(menu.GetMainDialog()->HasStyle(STATE_INACTIVE));
    EXPECT_EQ(CurrentMusic(), "");
    float previous = 1e9f;
    // The scene runs backwards, so the left edge of "back_front" never grows, allowing 1e-3 for
    // rounding. The loop stops at the exit code, or after 300 ticks.
    for (int n = 0; n < 300 && menu.m_nExitCode == 0; ++n)
    {
        float left = 0.0f, top = 0.0f;
        menu.GetPlaceFile()->GetBackFrontObject().GetTopLeft(left, top);
        EXPECT_LE(left, previous + 1e-3f);
        previous = left;
        Tick();
    }
    EXPECT_EQ(menu.m_nExitCode, CPartMainMenu::PENDING_QUIT);
    // Under 5 pixels means the scene has played close to its start, where the offset is 0.
    EXPECT_LT(previous, 5.0f) << "back at the scene's start";
    EXPECT_NEAR(menu.GetShade(), 1.0f, 1e-6) << "the black has risen";
    // Quitting plays neither the open nor the close sound.
    EXPECT_EQ(Plays("open"), 0);
    EXPECT_EQ(Plays("close"), 0);
    // Nothing more happens.
    const double shade = menu.GetShade();
    TickFor(0.5);
    EXPECT_EQ(menu.m_nExitCode, CPartMainMenu::PENDING_QUIT);
    EXPECT_EQ(menu.GetShade(), shade);
}

TEST_F(MainMenu, ASubDialogOpensAndClosesWithOneSoundEachOverTheShade)
{
    CPartMainMenu& menu = MakeMenu();
    ComeIn();
    // A sub-dialog raises the shade from 0 to 0.6 over 0.6 s.
    EXPECT_EQ(menu.GetShade(), 0.0f);
    Click(*menu.GetMainDialog(), MENU_OPTIONS);
    EXPECT_EQ(Plays("open"), 1);
    TickFor(0.6);
    EXPECT_NEAR(menu.GetShade(), 0.6f, 1e-6);
    WaitForSubDialog();
    COptionsDlg& options = *menu.GetOptionsDialog();
    // The main dialog takes no command meanwhile.
    menu.GetMainDialog()->m_nCommand = MENU_QUIT;
    Tick();
    EXPECT_EQ(menu.GetPending(), CPartMainMenu::PENDING_SUB_DIALOG);
    menu.GetMainDialog()->m_nCommand = 0;
    Click(options, OPTIONS_CLOSE);
    Tick();
    // Close is given a second time while the dialog is already closing, yet the close sound plays
    // only once.
    options.m_nCommand = OPTIONS_CLOSE;
    Tick();
    WaitForClosed();
    EXPECT_EQ(Plays("close"), 1);
    EXPECT_EQ(menu.GetPending(), CPartMainMenu::PENDING_NONE);
    // After closing, the shade is gone within 0.4 s, no second open sound has played, and the main
    // dialog is active again.
    TickFor(0.4);
    EXPECT_EQ(menu.GetShade(), 0.0f);
    EXPECT_EQ(Plays("open"), 1);
    EXPECT_FALSE(menu.GetMainDialog()->HasStyle(STATE_INACTIVE));
}

// The menu over the application's own input layer: the window's key and button messages go
// through the window-message drivers, and each frame polls them before the controls read them, as
// the game's frame does. A tap stands for a 30 ms press inside one frame of a busy machine.
class MainMenuMessages : public MainMenu
{
protected:
    void SetUp() override
    {
        MainMenu::SetUp();
        // Not scripted, so the controls read the application's input manager, which is fed by the
        // window-message drivers set up here.
        m_App.m_bScripted = false;
        Engine::Input::CInputManager& input = m_App.GetInputManager();
        auto* keyboard = new Engine::Input::Drivers::Callback::CKeyboard();
        const Engine::Input::Drivers::Callback::CKeyboard::CParams keyboardParams;
        ASSERT_TRUE(keyboard->Init(&keyboardParams));
        input.GetKeyboard().SetDriver(keyboard);
        auto* mouse = new Engine::Input::Drivers::Callback::CMouse(&input.GetMouse());
        const Engine::Input::Drivers::Callback::CMouse::CParams mouseParams;
        ASSERT_TRUE(mouse->Init(&mouseParams));
        input.GetMouse().SetDriver(mouse);
        // The mouse is given the 800 by 600 screen and clamped to it, so the pointer positions
        // sent match the controls' screen coordinates.
        input.GetMouse().SetScreenSize(800, 600);
        input.GetMouse().SetClamp(true);
    }
    void Frame()
    {
        Engine::Input::CInputManager& input = m_App.GetInputManager();
        // Each frame polls the mouse and then the keyboard before the tick, so the controls see
        // the messages received since the last frame.
        input.GetMouse().Poll();
        input.GetKeyboard().Poll();
        Tick();
    }
    void FrameFor(double seconds)
    {
        // Frames run until the time is within half a step of the goal, so rounding in the time
        // neither adds a frame nor drops one.
        const double end = m_fTime + seconds - STEP / 2;
        while (m_fTime < end)
            Frame();
    }
    // The messages of a key as the window gives them: down, its character, up.
    void KeyDown(int key, char16_t character)
    {
        m_App.OnKeyDown(key);
        if (character)
            m_App.OnChar(character);
    }
    Engine::Geometry::CPoint Centre(Engine::Controls::CBaseControl& dialog, int id)
    {
        const Engine::Geometry::CRect rect = dialog.GetChildByID(id)->GetScreenRect();
        // The integer midpoint of the control's screen rectangle.
        return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    }
    // The pointer onto the control, then a press over `frames` polls (0: a tap between two polls).
    void ClickFor(Engine::Controls::CBaseControl& dialog, int id, int frames)
    {
        const Engine::Geometry::CPoint at = Centre(dialog, id);
        // The move is polled in a frame of its own, so the pointer is over the control before the
        // button goes down.
        m_App.OnMouseMove(at.x, at.y);
        Frame();
        m_App.OnMouseButtonDown(0);
        for (int n = 0; n < frames; ++n)
            Frame();
        // Two frames after the release let the controls see the up and act on it.
        m_App.OnMouseButtonUp(0);
        Frame();
        Frame();
    }
};

TEST_F(MainMenuMessages, AClickOnBackClosesTheOptionsAfterAnEscape)
{
    // Escape is sent down, with its character, held for escapeFrames polls, then released. Two
    // frames follow before the click.
    constexpr int KEY_ESCAPE = 1;
    const struct
    {
        const char* name;
        // Escape is pressed over 0, 1 or 5 polls, or not at all. The click lasts 2 polls, 1 poll,
        // or none at all, as a tap that falls between two polls.
        int escapeFrames; // -1: no Escape; 0: down and up between two polls
        int clickFrames;  // 0: a tap between two polls; 2: a press of about 30 ms
    } cases[] = {
        {"no Escape, a 30 ms click", -1, 2},
        {"Escape in one poll, a 30 ms click", 0, 2},
        {"Escape over two polls, a 30 ms click", 1, 2},
        {"Escape held, a 30 ms click", 5, 2},
        {"no Escape, a tap", -1, 0},
        {"Escape in one poll, a tap", 0, 0},
        {"Escape over two polls, a one-poll click", 1, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CPartMainMenu& menu = MakeMenu();
        ComeIn();
        ClickFor(*menu.GetMainDialog(), MENU_OPTIONS, 2);
        ASSERT_NE(menu.GetOptionsDialog(), nullptr);
        WaitForSubDialog();
        COptionsDlg& options = *menu.GetOptionsDialog();
        if (c.escapeFrames >= 0)
        {
            KeyDown(KEY_ESCAPE, u'\x1B');
            for (int n = 0; n < c.escapeFrames; ++n)
                Frame();
            m_App.OnKeyUp(KEY_ESCAPE);
            Frame();
            Frame();
        }
        // Whatever the Escape did, a click on BACK must still set the close command. After 0.6 s
        // the dialog must be gone.
        ClickFor(options, OPTIONS_CLOSE, c.clickFrames);
        EXPECT_EQ(options.m_nCommand, OPTIONS_CLOSE);
        FrameFor(0.6);
        EXPECT_EQ(menu.GetOptionsDialog(), nullptr);
        // The same teardown as between name cases: the desktop is emptied before the next case.
        m_pMenu.Reset();
        m_App.SetCurrentPart(nullptr);
        for (const ref_ptr<Engine::Controls::CBaseControl>& child : m_App.Controls().GetDesktop()->GetChildren())
            child->Destroy();
    }
}

TEST_F(MainMenu, PlayWithProfilesButNoneCurrentPlaysTheFirst)
{
    m_App.AddProfile("ANNA");
    m_App.AddProfile("BOB", 2, 3);
    // Profiles exist, but none is current.
    ASSERT_EQ(m_App.Profiles().GetCurrentProfile(), nullptr);
    CPartMainMenu& menu = MakeMenu();
    ComeIn();
    // PLAY makes the first profile current and goes straight to play, with no continue dialog,
    // because that profile starts at 0, 0.
    Click(*menu.GetMainDialog(), MENU_PLAY);
    EXPECT_EQ(m_App.Profiles().GetCurrentProfile(), m_App.Profiles().GetProfile(0));
    EXPECT_EQ(menu.GetPending(), CPartMainMenu::PENDING_PLAY);
    EXPECT_EQ(menu.GetContinueDialog(), nullptr);
    TickFor(2.5);
    EXPECT_EQ(menu.m_nExitCode, CPartMainMenu::PENDING_PLAY);
}

// -------------------------------------------------------------------------------------------------
// Drawing

namespace
{
// The drawn quads as "WxH" (glyph runs as one "text").
std::vector<std::string> Shapes(const std::vector<SDrawnQuad>& quads)
{
    // Sizes are rounded to whole pixels. An 8 by 12 quad is a glyph, and consecutive glyphs merge
    // into a single "text". For example, two glyphs followed by a 20 by 10 quad give "text",
    // "20x10".
    std::vector<std::string> shapes;
    for (const SDrawnQuad& quad : quads)
    {
        const int width = int(std::lround(quad.right - quad.left));
        const int height = int(std::lround(quad.bottom - quad.top));
        std::string shape = width == 8 && height == 12 ? "text" : GraphicsTest::Text("%dx%d", width, height);
        if (shape == "text" && !shapes.empty() && shapes.back() == "text")
            continue;
        shapes.push_back(shape);
    }
    return shapes;
}
} // namespace

TEST_F(MainMenu, TheFirstFrameShowsTheBackdropUnderFullBlack)
{
    CPartMainMenu& menu = MakeMenu();
    // The first tick has not yet rendered any black away.
    Tick();
    m_App.Graphics().draws.clear();
    menu.Draw();
    const std::vector<SDrawnQuad> quads = DrawnQuads(m_App.Graphics());
    ASSERT_GE(quads.size(), 2u);
    // The 100 by 50 backdrop comes first and the full-screen quad last, with the top byte of its
    // colour at 0xFF.
    EXPECT_EQ(Shapes(quads).front(), "100x50");
    EXPECT_EQ(Shapes(quads).back(), "800x600");
    EXPECT_EQ(quads.back().color >> 24, 0xFFu);
}

TEST_F(MainMenu, TheLayersDialogsAndTextsAreDrawnInTheirOrder)
{
    // The expected order of shapes on one frame, with and without dirty rectangles. With them, the
    // 50 by 20 layer is not drawn.
    const struct
    {
        bool dirtyRects;
        std::vector<std::string> shapes;
    } cases[] = {
        {false,
         {"100x50", "50x20", "60x30", "200x150", "30x10", "32x12", "34x14", "text", "20x10"}},
        {true, {"100x50", "60x30", "200x150", "30x10", "32x12", "34x14", "text", "20x10"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.dirtyRects);
        // The setting is made before the menu is built.
        m_App.Graphics().dirtyRects = c.dirtyRects;
        CPartMainMenu& menu = MakeMenu();
        ComeIn();
        m_App.Graphics().draws.clear();
        menu.Draw();
        EXPECT_EQ(Shapes(DrawnQuads(m_App.Graphics())), c.shapes);
    }
    // A sub-dialog lies over the shade, the main dialog under it.
    CPartMainMenu& menu = *m_pMenu;
    Click(*menu.GetMainDialog(), MENU_OPTIONS);
    WaitForSubDialog();
    m_App.Graphics().draws.clear();
    menu.Draw();
    const std::vector<std::string> shapes = Shapes(DrawnQuads(m_App.Graphics()));
    // The first full-screen quad is taken as the shade. The 200 by 150 main dialog must come
    // before it and the 300 by 200 options dialog after it.
    const auto shade = std::find(shapes.begin(), shapes.end(), "800x600");
    ASSERT_NE(shade, shapes.end());
    EXPECT_NE(std::find(shapes.begin(), shade, "200x150"), shade) << "the main dialog before the shade";
    EXPECT_NE(std::find(shade, shapes.end(), "300x200"), shapes.end()) << "the options after it";
}

TEST_F(MainMenu, TheWelcomeNamesTheCurrentPlayerAndTheCopyrightSitsBottomRight)
{
    const struct
    {
        const char* player;
        bool copyright;
    } cases[] = {{nullptr, true}, {"BO", true}, {"ANNA", false}};
    std::vector<int> welcome;
    std::vector<float> copyrightLeft;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.player ? c.player : "none");
        if (c.player)
            OnlyProfile(c.player);
        else
            ClearProfiles();
        UseLocale(m_App, MenuLocale(c.copyright));
        CPartMainMenu& menu = MakeMenu();
        ComeIn();
        m_App.Graphics().draws.clear();
        menu.Draw();
        int inBox = 0;
        float left = 1e9f, right = 0.0f, bottom = 0.0f;
        for (const SDrawnQuad& quad : DrawnQuads(m_App.Graphics()))
        {
            if (std::lround(quad.right - quad.left) != 8 || std::lround(quad.bottom - quad.top) != 12)
                continue;
            if (quad.top >= 500.0f && quad.bottom <= 520.0f && quad.left >= 300.0f && quad.right <= 500.0f)
                ++inBox;
            else if (quad.bottom > 560.0f)
            {
                left = std::min(left, quad.left);
                right = std::max(right, quad.right);
                bottom = std::max(bottom, quad.bottom);
            }
        }
        welcome.push_back(inBox);
        copyrightLeft.push_back(left);
        EXPECT_NEAR(right, 786.0f, 8.5f);
        EXPECT_LE(right, 786.5f);
        EXPECT_NEAR(bottom, 586.0f, 12.5f);
        EXPECT_LE(bottom, 586.5f);
    }
    // "Welcome" has 7 letters; "Hello BO!" and "Hello ANNA!" differ by the two letters of the name.
    EXPECT_EQ(welcome[0], 7);
    EXPECT_EQ(welcome[2] - welcome[1], 2);
    // The built-in notice is longer than "(c) 2026".
    EXPECT_LT(copyrightLeft[2], copyrightLeft[1] - 100.0f);
}

} // namespace
