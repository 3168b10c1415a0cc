#pragma once
// The story-book screen, shown before the first level of every pack: the book opens (in full only
// at the very start of a game), its pages of the pack's chapter turn with cross-fades under the
// pager's buttons, and after the last page a map shows the journey so far with the next stop
// blinking. Exit codes: 1 back to the main menu, 2 play the next level (GameApplication.h switches
// on them). Every change of screen goes through a one-second fade to black; the pager takes input
// only while no fade runs.

#include "engine/core/Referenced.h"
#include "engine/mapfile/MapFileManager.h"
#include "engine/placefile/PlaceFileManager.h"
#include "engine/scene/OneTimeCurves.h"
#include "engine/scene/TimeObjects.h"
#include "engine/sound/SampleBank.h"
#include "engine/sprites/Font.h"
#include "engine/sprites/SprFileManager.h"
#include "game/screens/GamePart.h"
#include "game/screens/HistoryPagerDlg.h"

class CPlayerProfile;

class CPartHistory : public CGamePart
{
public:
    static constexpr const char* PLACE_FILE = "place/history.place";
    static constexpr const char* BOOK_SPRITES = "spr/history.spr";
    static constexpr const char* COMMON_SPRITES = "spr/common.spr";
    static constexpr const char* PAGER_LAYER = "pager_dlg";
    // The pager's buttons.
    enum EButton
    {
        BUTTON_PREVIOUS = 1000,
        BUTTON_NEXT = 1001,
        BUTTON_BACK = 1002,
        BUTTON_PLAY = 1003,
        BUTTON_FINISH = 1004,
    };
    // Pending commands, which become the exit code once the fade to black has ended.
    enum ECommand
    {
        COMMAND_MENU = 1,
        COMMAND_PLAY = 2,
    };
    static constexpr double FADE_DURATION = 1.0;
    // Page turns cover this share of the remaining distance per second.
    static constexpr double PAGE_SPEED = 3.0;
    // The map's paths draw at this many frames a second, from this long after the last page.
    static constexpr double MAP_FRAME_RATE = 20.0;
    static constexpr double MAP_DELAY = 1.0;
    // The next stop on the map shows in the second half of every period.
    static constexpr double BLINK_PERIOD = 0.6;

    CPartHistory() = default;
    // Closes the pager, then releases the rest.
    ~CPartHistory() override;

    // The sound part, the managers, the layout, the pager (disabled and hidden), the chapter of the
    // profile's pack and the font; the files come through the delayed loader.
    virtual void Init(CGameApplication* application);
    void Update(double time, double step) override;
    void Draw() override;

    // The pack the pager's buttons are set for: the last pack once the story is finished, else the
    // profile's pack.
    int GetCurrentPack() const;
    int GetLastPack() const;
    bool HasNextPage() const;
    bool IsLastPageOfLastPack() const;
    // The displayed page split into the page below it, kept inside the chapter's list, and the
    // share of the next one.
    void GetShownPage(int& page, double& fraction) const;

    int m_nExitCode = 0;
    int m_nPendingCommand = 0;
    double m_dPagePosition = 0.0;
    int m_nPageIndex = 0;
    int m_nPageCount = 0;
    int m_nShownPack = 0;
    float m_fDim = 0.0f;
    int m_nMapFrame = 0;
    bool m_bFinished = false;
    Engine::ref_ptr<CHistoryPagerDlg> m_pPager;
    Engine::ref_ptr<Engine::KeyFramer::CEndlessTimeSpan> m_pClock;
    Engine::ref_ptr<Engine::KeyFramer::COneTimeEasyCurve<float>> m_pFade;
    Engine::ref_ptr<Engine::KeyFramer::CEndlessTimeSpan> m_pMapClock;

protected:
    // The pager, disabled (until the book has faded in) and hidden (until the book shows).
    void SetPager(CHistoryPagerDlg* pager);
    CPlayerProfile& Profile() const;
    const std::vector<int>& ShownPages() const;
    void PressButton(int id);
    void Finish();
    void DrawMap(float alpha, bool blink);
    void FillScreen(float alpha);

    CGameApplication* m_pApplication = nullptr;
    Engine::ref_ptr<Engine::Sound::CSampleBankPart> m_pSoundPart;
    Engine::ref_ptr<Engine::Graphics::PlaceFile::CPlaceFileLocalManager> m_pPlaceFiles;
    Engine::ref_ptr<Engine::Graphics::SprFile::CSprFileLocalManager> m_pSpriteFiles;
    Engine::ref_ptr<Engine::Graphics::MapFile::CMapFileLocalManager> m_pMapFiles;
    Engine::ref_ptr<Engine::Graphics::PlaceFile::CPlaceFile> m_pPlaceFile;
    Engine::ref_ptr<Engine::Graphics::SprFile::CSprFile> m_pCommonSprites;
    Engine::ref_ptr<Engine::Graphics::SprFile::CSprFile> m_pBookSprites;
    Engine::ref_ptr<Engine::Graphics::CFont> m_pFont;
    Engine::ref_ptr<Engine::Graphics::CPlainSprite> m_pBlank;
};
