// The game application's screens: the switcher, the four creators and the load after the splash.
#include "game/screens/GameApplication.h"

#include "engine/app/DirectXDrivers.h"
#include "engine/app/SystemTimer.h"
#include "engine/controls/LocaleManager.h"
#include "engine/core/Exception.h"
#include "engine/graphics/Graphics.h"
#include "engine/sprites/SprFile.h"
#include "game/screens/GameDataFiles.h"
#include "game/screens/PartGame.h"
#include "game/screens/PartHistory.h"
#include "game/screens/PartMainMenu.h"
#include "game/screens/PartSplash.h"
#include "platform/windows/Windowing.h"

#include <cstdlib>

using Engine::ref_ptr;

namespace
{

// The exit code of the current screen when it is of class T.
template <class T>
bool Is(CGamePart* part, int& exitCode)
{
    // The dynamic_cast routes the switcher: a null part or one of another class fails it and
    // leaves the exit code untouched, so the next test is tried.
    T* screen = dynamic_cast<T*>(part);
    if (!screen)
        return false;
    exitCode = screen->m_nExitCode;
    return true;
}

// Throws rather than returning null, so a menu or play-screen branch that touches the profile ends
// the frame with an exception when no profile is current.
CPlayerProfile& CurrentProfile(const CGameApplication& application)
{
    CPlayerProfile* profile = application.GetCurrentProfile();
    if (!profile)
        throw Engine::CException("CGameApplication : FAILED : There is no current player profile");
    return *profile;
}

} // namespace

void CGameApplication::OnBeforeTicks(double, double)
{
    // A screen whose strong count has fallen to 0 comes back null and matches no branch, so this
    // frame switches nothing.
    CGamePart* part = GetLivePart();
    int code = 0;
    // In every branch, exit code 0 or a code the branch does not list leaves the screen current.
    if (Is<CPartSplash>(part, code))
    {
        if (code == 1)
        {
            // The splash is released before the menu is built, and the menu is built without
            // loading, because LoadGameResources loads the menu's files behind the bar.
            m_pCurrentPart.Reset();
            CreatePartMainMenu(false);
            LoadGameResources();
        }
    }
    else if (Is<CPartMainMenu>(part, code))
    {
        if (code == 1)
        {
            Quit();
        }
        else if (code == 2)
        {
            CPlayerProfile& profile = CurrentProfile(*this);
            Engine::ILocaleService* locale = GetLocaleManager();
            // A locale string "start_level" overrides the profile's pack; atoi reads "2" as pack 2
            // and a word as 0.
            if (locale && locale->HasString("start_level"))
            {
                // A pack the list does not hold is ignored: the profile's index would name none.
                const int pack = std::atoi(locale->FindString("start_level").GetString());
                if (pack >= 0 && static_cast<size_t>(pack) < m_LevelPacks.size())
                    profile.SetPackIndex(pack);
            }
            // A damaged or outdated profile goes on from what the level data has.
            ClampProfileProgress(profile);
            // Level index 0 after clamping opens the story book first; any later level goes
            // straight to play.
            if (profile.GetLevelIndex() == 0)
                CreatePartHistory();
            else
                CreatePartGame();
        }
    }
    else if (Is<CPartHistory>(part, code))
    {
        if (code == 1)
            CreatePartMainMenu(true);
        else if (code == 2)
            CreatePartGame();
    }
    else if (Is<CPartGame>(part, code))
    {
        if (code == 1)
        {
            CreatePartHistory();
        }
        else if (code == 2)
        {
            CurrentProfile(*this).ResetGameOver();
            CreatePartMainMenu(true);
        }
        else if (code == 3)
        {
            CreatePartMainMenu(true);
        }
    }
}

void CGameApplication::Quit()
{
    // The close is posted rather than sent, so it arrives through the message queue after this
    // switcher returns.
    PostMessageA(GetWindow().GetHandle(), WM_CLOSE, 0, 0);
}

ref_ptr<CGamePart> CGameApplication::MakePart(EPart kind)
{
    switch (kind)
    {
    case PART_SPLASH:
    {
        ref_ptr<CPartSplash> part = new CPartSplash();
        part->Init(this);
        return part;
    }
    case PART_MAIN_MENU:
    {
        ref_ptr<CPartMainMenu> part = new CPartMainMenu();
        part->Init(this);
        return part;
    }
    case PART_HISTORY:
    {
        ref_ptr<CPartHistory> part = new CPartHistory();
        part->Init(this);
        return part;
    }
    case PART_GAME:
    {
        ref_ptr<CPartGame> part = new CPartGame();
        part->Init(this);
        return part;
    }
    }
    // An EPart value outside the four cases gives a null screen, which then becomes current.
    return nullptr;
}

void CGameApplication::ReplacePart(EPart kind, bool load)
{
    Engine::CSystemTimer& timer = Engine::CSystemTimer::GetInstance();
    // Switching and loading time is cut out of the running clock: if t1 - t0 is 400000
    // microseconds, the base advances by that much, so the new screen's first tick sees no 0.4 s
    // jump.
    const int64_t t0 = timer.GetMicroseconds();
    // The application's reference to the old screen goes before the new one is built, and
    // m_pCurrentPart stays null during the build and the load.
    m_pCurrentPart.Reset();
    ref_ptr<CGamePart> part = MakePart(kind);
    if (load)
        LoadDelayedResources(true, 0.0);
    const int64_t t1 = timer.GetMicroseconds();
    if (timer.IsRunning())
        timer.Shift(t1 - t0);
    m_pCurrentPart = part;
}

void CGameApplication::CreatePartSplash()
{
    ReplacePart(PART_SPLASH, false);
}

void CGameApplication::CreatePartMainMenu(bool loadNow)
{
    ReplacePart(PART_MAIN_MENU, loadNow);
}

void CGameApplication::CreatePartHistory()
{
    ReplacePart(PART_HISTORY, true);
}

void CGameApplication::CreatePartGame()
{
    ReplacePart(PART_GAME, true);
}

void CGameApplication::LoadLevels()
{
    LoadLevelPacks(m_LevelPacks, LEVELS_FILE);
}

void CGameApplication::LoadGameResources()
{
    LoadLevels();
    // Both start at 0xFFFFFFFF so that a failed query, which leaves them unchanged, passes the
    // video test.
    DWORD totalVideo = 0xFFFFFFFF;
    DWORD freeVideo = 0xFFFFFFFF;
    Engine::CDirectXDrivers::GetVideoMemory(totalVideo, freeVideo);
    // Preloading needs both tests: more than 256 MiB of available physical memory and at least 63
    // MiB of total video memory.
    if (GetAvailablePhysicalMemory() > PRELOAD_PHYSICAL_MEMORY && totalVideo >= PRELOAD_VIDEO_MEMORY)
    {
        m_bPreloadAll = true;
        m_pSprFiles->LoadAllSprFiles();
        m_pPlaceFiles->LoadAllPlaceFiles();
    }
    // The bar flag and the font exist only for this load, because DrawLoadingScreen reads them;
    // both are cleared once it ends.
    m_bLoadingBar = true;
    if (!CGameApplicationBase::m_pLocaleManager)
        throw Engine::CException("CGameApplication::LoadGameResources() : FAILED : No locale manager");
    // The font is built from the common sprites with the locale's "main_menu_font"; the check
    // above throws first when there is no locale manager.
    m_pLoadingFont = GetGraphics()->CreateFont(m_pCommonSprites.Get(),
                                               CGameApplicationBase::m_pLocaleManager->FindFont("main_menu_font"));
    LoadDelayedResources(true, 1.0);
    m_pLoadingFont.Reset();
    m_bLoadingBar = false;
}
