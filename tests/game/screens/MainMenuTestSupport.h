#pragma once
// The main menu over the windowed game application: its place file from the place-file builder
// (the backdrop with a finite scene moving "back_front", clouds, the six dialog layers and empty
// emitter layers), its sprite libraries, locale, settings and sound bank, and the ticks of a frame
// on a fake clock: the scripted input through the controls manager, the controls' update, then the
// screen's. Shared by the tests and the benchmark.

#include "GameWindowSupport.h"

#include "game/screens/MainMenuDlgs.h"
#include "game/screens/PartMainMenu.h"

#include <string>

namespace MenuTest
{

using namespace GameWindowTest;

// Letters, digits and a few signs, each glyph 8 x 12.
const char16_t* const GLYPHS = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-!:() .";

inline std::string FontElement(const char* id, const char* sprite, const std::u16string& characters)
{
    std::string font = std::string("<font id=\"") + id + "\" ascent=\"10\" sprite=\"" + sprite + "\">";
    for (char16_t c : characters)
        font += std::string("<char symbol=\"") + (c == u' ' ? std::string(" ") : std::string(1, char(c))) + "\"/>";
    return font + "</font>";
}

inline std::string MenuLocale(bool copyright)
{
    std::string fonts;
    for (const char* id : {"main_menu_font", "main_menu_big_font", "main_menu_big2_font", "main_menu_small_font",
                           "main_menu_player_font", "game_score_big_font"})
        fonts += FontElement(id, "glyphs", GLYPHS);
    fonts += FontElement("menu_title_font", "title", u"A");
    return std::string("<locales active=\"EN\"><locale lang=\"EN\"><strings>"
                       "<string id=\"MENU_WELCOME\">Hello </string>"
                       "<string id=\"MENU_WELCOME_NO_NAME\">Welcome</string>"
                       "<string id=\"MENU_CREATE_NEW_PLAYER\">New</string>") +
           (copyright ? "<string id=\"COPYRIGHT\">(c) 2026</string>" : "") + "</strings><fonts>" + fonts +
           "</fonts></locale></locales>";
}

// A control object of the class at (x, y) relative to the page, w x h, with an id.
inline std::string Control(const char* name, const char* type, int id, int x, int y, int w = 40, int h = 20,
                           const std::string& extra = "")
{
    return GraphicsTest::Text("object point %s at=%d,%d size=%d,%d pivot=0,0\nvalue class %s\nvalue id %d\n"
                              "value child true\nvalue visible true\n",
                              name, x, y, w, h, type, id) +
           extra;
}

// A dialog layer: its root at (x, y), w x h, of the class, then the controls.
inline std::string DialogLayer(const char* layer, const char* type, int x, int y, int w, int h,
                               const std::string& controls, const char* sprite = "dialog")
{
    return GraphicsTest::Text("layer %s\nobject sprite %s_root at=%d,%d size=%d,%d pivot=0,0 sprite=%s\n"
                              "value class %s\nvalue visible true\n",
                              layer, layer, x, y, w, h, sprite, type) +
           controls;
}

// The menu's layout. The scene runs frames 0 to 10 at the default 5 frames a second (1.99 s of
// playback) and moves "back_front" from (0, 0) by (10, 5) a frame.
inline std::string MenuLayout(bool clouds, bool publisherLogo)
{
    std::string layout = "file spr/mainmenu.spr\nsprite bg\nsprite dialog\nsprite cloud\nsprite marker\n"
                         "declare class string\ndeclare id int\ndeclare visible bool\ndeclare child bool\n"
                         "declare radio bool\ndeclare check bool\ndeclare group bool\ndeclare velocity float\n"
                         "layer back\n"
                         "object sprite back at=0,0 size=100,50 pivot=0,0 sprite=bg\n"
                         "object sprite back_front at=0,0 size=60,30 pivot=0,0 sprite=bg\n"
                         "object sprite logo at=700,10 size=30,10 pivot=0,0 sprite=marker\n"
                         "object sprite canvas at=700,30 size=32,12 pivot=0,0 sprite=marker\n";
    if (clouds)
        layout += "layer clouds\nobject sprite c1 at=100,40 size=50,20 pivot=0,0 sprite=cloud\nvalue velocity 10.0\n";
    layout += "layer front\nobject sprite player_name at=300,500 size=200,20 pivot=0,0 sprite=marker hidden\n";
    if (publisherLogo)
        layout += "object sprite publisher_logo at=10.4,560.6 size=20,10 pivot=0,0 sprite=marker hidden\n";
    layout += "layer front2\nobject sprite f2 at=700,60 size=34,14 pivot=0,0 sprite=marker\n"
              "layer hole_particles\nlayer zelt_back\nlayer zelt_front\n";
    layout += DialogLayer("mainmenu_dlg", "CMainMenuDlg", 300, 200, 200, 150,
                          Control("play", "CPuzzleButton", 1001, 310, 210) +
                              Control("options", "CPuzzleButton", 1002, 310, 235) +
                              Control("wallpapers", "CPuzzleButton", 1003, 310, 260) +
                              Control("players", "CPuzzleButton", 1004, 310, 285) +
                              Control("quit", "CPuzzleButton", 1005, 310, 310) +
                              Control("progress", "CPuzzleStatic", 1006, 400, 210, 80, 20));
    layout += DialogLayer("editname_dlg", "CEditNameDlg", 250, 150, 300, 200,
                          Control("cancel", "CPuzzleButton", 1001, 260, 300) +
                              Control("ok", "CPuzzleButton", 1002, 320, 300) +
                              Control("name", "CPuzzleEdit", 1003, 260, 200, 200, 20) +
                              Control("caption", "CPuzzleStatic", 1010, 260, 160, 100, 20));
    layout += DialogLayer("continue_dlg", "CContinueMenuDlg", 250, 150, 300, 200,
                          Control("new", "CPuzzleButton", 1001, 260, 300) +
                              Control("continue", "CPuzzleButton", 1002, 320, 300) +
                              Control("back", "CPuzzleButton", 1003, 380, 300) +
                              Control("caption", "CPuzzleStatic", 1010, 260, 160, 100, 20) +
                              Control("score", "CPuzzleStatic", 1011, 260, 200, 100, 20) +
                              Control("level", "CPuzzleStatic", 1012, 260, 230, 100, 20));
    layout += DialogLayer("options_dlg", "COptionsDlg", 250, 150, 300, 200,
                          Control("full", "CPuzzleButton", 1003, 260, 160, 20, 20, "value check true\n") +
                              Control("colour", "CPuzzleButton", 1004, 260, 190, 20, 20, "value check true\n") +
                              Control("music", "CPuzzleVolumeSlider", 1020, 300, 220, 106, 8) +
                              Control("sound", "CPuzzleVolumeSlider", 1021, 300, 240, 106, 8) +
                              Control("close", "CPuzzleButton", 1001, 260, 300) +
                              Control("ok", "CPuzzleButton", 1002, 320, 300) +
                              Control("caption", "CPuzzleStatic", 1010, 400, 160, 100, 20));
    std::string radios;
    for (int i = 0; i < 6; ++i)
        radios += Control(GraphicsTest::Text("w%d", i).c_str(), "CPuzzleButton", 1100 + i, 260 + 30 * i, 170, 20, 20,
                          i == 0 ? "value radio true\nvalue group true\n" : "value radio true\n");
    layout += DialogLayer("rules_dlg", "CRulesDlg", 250, 150, 300, 200,
                          radios + Control("close", "CPuzzleButton", 1002, 260, 300) +
                              Control("preview", "CPuzzleButton", 1020, 320, 300) +
                              Control("set", "CPuzzleButton", 1021, 380, 300) +
                              Control("caption", "CPuzzleStatic", 1010, 260, 160, 100, 10, "value group true\n"));
    layout += DialogLayer("players_dlg", "CPlayersDlg", 250, 150, 300, 200,
                          Control("list", "CPlayersList", 1004, 260, 160, 200, 100) +
                              Control("new", "CPuzzleButton", 1006, 260, 300) +
                              Control("delete", "CPuzzleButton", 1002, 320, 300) +
                              Control("close", "CPuzzleButton", 1001, 380, 300));
    layout += "scene main 0 10\nsubscene a\nanimate back_front Position linear 0:0,0 10:100,50\n";
    return layout;
}

constexpr double START = 1.0;
constexpr double STEP = 0.02;

class MenuFixture : public CGameWindowFixture
{
protected:
    void SetUp() override
    {
        CGameWindowFixture::SetUp();
        const std::u16string glyphs(GLYPHS);
        m_Folder.Write("spr/common.spr", BoardTest::FiguresLibrary({{"glyphs", int(glyphs.size()), 8, 12},
                                                                     {"cursor", 1, 8, 8}}));
        m_Folder.Write("spr/mainmenu.spr", BoardTest::FiguresLibrary({{"bg", 1, 100, 50},
                                                                       {"dialog", 1, 200, 150},
                                                                       {"cloud", 1, 50, 20},
                                                                       {"marker", 1, 4, 4},
                                                                       {"title", 1, 8, 8},
                                                                       {"wallpapers", 6, 80, 60},
                                                                       {"slider", 1, 6, 8},
                                                                       {"slider2", 1, 6, 8},
                                                                       {"publisher_logo", 1, 20, 10}}));
        WriteMenu(true, true);
        UseLocale(m_App, MenuLocale(true));
        for (const auto& [name, value] : std::vector<std::pair<const char*, float>>{
                 {"mainmenu_appear_duration", 0.5f},
                 {"mainmenu_disappear_start_time", 0.2f},
                 {"mainmenu_disappear_duration", 0.5f},
                 {"mainmenu_dialog_appear_bg_alpha", 0.6f},
                 {"mainmenu_dialog_appear_bg_alpha_duration", 0.3f}})
            m_App.m_Settings.InsertFloat(name, value);
        m_App.SetSound(m_pManager);
        m_App.SetSoundBank("<sounds><parts><part name='common'><sample id='button1' file='click'/>"
                           "<sample id='button2' file='hover'/><music id='menu' file='menu_music'/></part>"
                           "<part name='mainmenu'><sample id='window_open' file='open'/>"
                           "<sample id='window_close' file='close'/></part></parts></sounds>");
        m_App.SetConfigPath(m_Folder / "Moravel.cfg");
    }
    void TearDown() override
    {
        m_pMenu.Reset();
        m_App.SetCurrentPart(nullptr);
        CGameWindowFixture::TearDown();
    }

    void WriteMenu(bool clouds, bool publisherLogo)
    {
        WritePlace("place/mainmenu.place", MenuLayout(clouds, publisherLogo));
    }
    // The screen, initialised and current, its delayed files loaded.
    CPartMainMenu& MakeMenu()
    {
        m_pMenu = new CPartMainMenu();
        m_pMenu->Init(&m_App);
        m_App.SetCurrentPart(m_pMenu.Get());
        m_App.LoadDelayedResources(false, 0.0);
        m_fTime = START;
        return *m_pMenu;
    }
    // One frame at the next time: the input, the controls, the screen.
    void Tick()
    {
        m_App.Controls().ProcessInput();
        m_App.Controls().Update(m_fTime, STEP);
        m_pMenu->Update(m_fTime, STEP);
        m_fTime += STEP;
    }
    void TickFor(double seconds)
    {
        const double end = m_fTime + seconds - STEP / 2;
        while (m_fTime < end)
            Tick();
    }
    // Ticks until the menu has come in (at most 10 s).
    void ComeIn()
    {
        Tick();
        for (int n = 0; n < 500 && !m_pMenu->m_bShowCursor; ++n)
            Tick();
        ASSERT_TRUE(m_pMenu->m_bShowCursor);
    }
    // Ticks until the open sub-dialog has faded in, the shade risen (at most 2 s).
    void WaitForSubDialog()
    {
        for (int n = 0; n < 100; ++n)
        {
            Tick();
            CPuzzleDlg* open = m_pMenu->GetOpenDialog();
            if (open && open->m_bFadedIn)
                return;
        }
        FAIL() << "no sub-dialog faded in";
    }
    // Ticks until no sub-dialog is open (at most 2 s).
    void WaitForClosed()
    {
        for (int n = 0; n < 100 && m_pMenu->GetOpenDialog(); ++n)
            Tick();
        ASSERT_EQ(m_pMenu->GetOpenDialog(), nullptr);
    }
    // A click in the middle of the control of the dialog.
    void Click(Engine::Controls::CBaseControl& dialog, int id)
    {
        const Engine::Geometry::CRect rect = dialog.GetChildByID(id)->GetScreenRect();
        const int x = (rect.left + rect.right) / 2;
        const int y = (rect.top + rect.bottom) / 2;
        m_App.m_Input.Poll(x, y, true);
        Tick();
        m_App.m_Input.Poll(x, y, false);
        Tick();
    }
    void Type(const char* text)
    {
        for (const char* c = text; *c; ++c)
            m_App.m_Input.Key(Engine::Controls::KEY_RECORD_CHAR, 0, char16_t(*c));
        Tick();
    }
    // The plays of a sample file of the bank.
    int Plays(const char* file)
    {
        Tests::CScriptedSample* sample = m_Driver.Find(std::string("ogg/") + file);
        if (!sample)
            sample = m_Driver.Find(file);
        if (!sample)
            return 0;
        int plays = 0;
        for (int i = 0; i < sample->GetVoiceCount(); ++i)
            plays += sample->Voice(i)->m_nPlays;
        return plays;
    }
    std::string CurrentMusic() { return m_App.GetSoundBank()->m_CurrentMusic[0].GetString(); }

    CWindowedApplication m_App;
    ref_ptr<CPartMainMenu> m_pMenu;
    double m_fTime = START;
};

} // namespace MenuTest
