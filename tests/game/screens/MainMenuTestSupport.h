#pragma once
// The main menu over the windowed game application with its files (MainMenuLayout.h), settings and
// sound bank, and the ticks of a frame on a fake clock: the scripted input through the controls
// manager, the controls' update, then the screen's.

#include "GameWindowSupport.h"
#include "MainMenuLayout.h"

#include "game/screens/MainMenuDlgs.h"
#include "game/screens/PartMainMenu.h"

#include <string>

namespace MenuTest
{

using namespace GameWindowTest;

constexpr double START = 1.0;
constexpr double STEP = 0.02;

class MenuFixture : public CGameWindowFixture
{
protected:
    void SetUp() override
    {
        CGameWindowFixture::SetUp();
        m_Folder.Write("spr/common.spr", CommonLibrary());
        m_Folder.Write("spr/mainmenu.spr", MenuLibrary());
        WriteMenu(true, true);
        UseLocale(m_App, MenuLocale(true));
        for (const auto& [name, value] : MenuSettings())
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
    void ClearProfiles()
    {
        while (m_App.Profiles().GetProfileCount() > 0)
            delete m_App.Profiles().RemoveProfileAt(0);
    }
    // The one profile of the store, current.
    CPlayerProfile& OnlyProfile(const char* name, int pack = 0, int level = 0)
    {
        ClearProfiles();
        CPlayerProfile& profile = m_App.AddProfile(name, pack, level);
        m_App.Profiles().SetCurrentProfile(&profile);
        return profile;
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
