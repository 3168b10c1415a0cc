#pragma once
// The play screen: the levels of one pack played one after another from the current profile's
// position, around one game-state record; a screen of the game and the field's view of it
// (CPartGameBase), both reading one cursor flag. Exit codes: 1 the pack is finished (story book),
// 2 game over, 3 back to the main menu (GameApplication.h switches on them).
//
// Set-up and services are in PartGame.cpp, the per-tick level flow and the level end in
// PartGameUpdate.cpp, the drawing in PartGameDraw.cpp.

#include "engine/core/Referenced.h"
#include "engine/mapfile/MapFileManager.h"
#include "engine/particles/ZeltFileManager.h"
#include "engine/placefile/PlaceFileManager.h"
#include "engine/scene/OneTimeCurves.h"
#include "engine/scene/TimeObjects.h"
#include "engine/sound/Sample.h"
#include "engine/sprites/SprFileManager.h"
#include "game/field/LevelDesc.h"
#include "game/field/PartGameBase.h"
#include "game/screens/GamePart.h"

class CGameState;
class CGameStatDlg;
class CPlayerProfile;
class CPuzzleDlg;
class CPuzzleMessageLettersDlg;

namespace Engine
{
namespace Graphics
{
class CGraphics;
}
namespace Particles
{
class CZeltParticleEmitter;
}
} // namespace Engine

class CPartGame : public CGamePart, public CPartGameBase
{
public:
    typedef Engine::KeyFramer::COneTimeEasyCurve<float> CCurve;
    typedef Engine::ref_ptr<CCurve> CCurveRef;

    // Phases of m_nPhase.
    enum EPhase
    {
        PHASE_PLAY = 0,
        PHASE_PACK_WON = 1,
        PHASE_OVER = 2,
    };
    // Exit codes.
    enum EExit
    {
        EXIT_STORY = 1,
        EXIT_GAME_OVER = 2,
        EXIT_MENU = 3,
    };
    // Every retry of a level adds this many seconds.
    static constexpr float RETRY_SECONDS = 150.0f;
    // The level clock before a level starts.
    static constexpr double CLOCK_AT_REST = 1000000.0;
    static constexpr double EXIT_FADE_DURATION = 1.0;
    static constexpr double TIME_BAR_FILL = 2.0;
    // The style of the letter messages: visible, popup-like full-screen dialogs.
    static constexpr uint32_t LETTERS_STYLE = 0x21000000;

    CPartGame();
    // Closes the dialogs, deletes the record, then releases the files.
    ~CPartGame() override;

    // Loads and builds the screen's resources and the record; the files come through the delayed
    // loader.
    virtual void Init(CGameApplication* application);
    void Update(double time, double step) override;
    void Draw() override;

    // ---------------------------------------------------------------------------------------
    // Services.

    // The level's seconds (the profile's level kept inside the pack) plus 150 per retry.
    float GetLevelTime() const;
    // The record's counters and hints and the score into the profile, then the configuration saved.
    void SaveProgress();
    // The screen's own clock in seconds, at rate 1 whatever the game timer's rate.
    static double GetClockSeconds();
    // The pack's level record the profile's level index names, kept inside the pack; an
    // Engine::CException naming the pack when it has no levels.
    const CLevelDesc& GetLevelDesc(int level) const;

    // ---------------------------------------------------------------------------------------
    // Tests and actions of the level flow.

    bool IsFieldIdle() const;
    // Tests 2 to 7 of IsFieldIdle: the field objects are at rest.
    bool AreObjectsAtRest() const;
    bool IsLevelWon() const;
    // From the tick a win, time-out or no-moves end is detected until the next level starts
    // (for good after a game over): the game menu does not open then.
    bool IsLevelEnding() const;
    bool IsClockHeld() const;
    bool IsTimeLow() const;
    float GetTimeFraction() const;
    bool AreRelicsFlying() const;
    bool AreBonusesWaitingToFly() const;
    bool AreToolsInFlight() const;
    void LightFires(double time);
    void PutOutFires();
    void CloseHintDialogs(double time);
    void ShowMenuText(int pressed);
    void UpdateIdleAnimation(double step);
    void CommitHints();
    // The first hint slot with a live dialog (null for none) and its anchor.
    Engine::Controls::CBaseControl* GetFirstHintDialog() const;
    Engine::Geometry::CPoint GetFirstHintPoint() const;

    // ---------------------------------------------------------------------------------------
    // Drawing helpers.

    // The scale of a zoomed dialog at the time t = 1 - fade value: an overshooting ease-out while
    // it fades in (or rests), (t^2)^2 while it fades out; never below 0.001.
    static float GetZoomScale(float t, bool fadingOut);
    // The overlay's opacity from the dim, background, room and door values.
    static float GetOverlayAlpha(float dim, float background, float room, float door);
    // "GAME_LEVEL_NUMBER" with the pack and level numbers: only "%d" conversions (flags and width)
    // and "%%", at most two; any other conversion throws an Engine::CException naming the id.
    static Engine::CString FormatLevelNumber(const char* format, int pack, int level);

    // ---------------------------------------------------------------------------------------
    // State.

    CGameApplication* m_pApplication = nullptr;
    Engine::Graphics::CGraphics* m_pGraphics = nullptr;
    CGameState* m_pGameState = nullptr;
    Engine::ref_ptr<Engine::Sound::CSampleLocalManager> m_pSampleManager;
    Engine::ref_ptr<Engine::Graphics::PlaceFile::CPlaceFileLocalManager> m_pPlaceFiles;
    Engine::ref_ptr<Engine::Graphics::SprFile::CSprFileLocalManager> m_pSpriteFiles;
    Engine::ref_ptr<Engine::Graphics::MapFile::CMapFileLocalManager> m_pMapFiles;
    Engine::ref_ptr<Engine::Graphics::SprFile::CSprFile> m_pFigureSprites;
    Engine::ref_ptr<Engine::Graphics::SprFile::CSprFile> m_pCommonSprites;
    Engine::ref_ptr<Engine::Graphics::SprFile::CSprFile> m_pLevelSprites;
    Engine::ref_ptr<Engine::Graphics::SprFile::CSprFile> m_pGameSprites;
    Engine::ref_ptr<Engine::Graphics::PlaceFile::CPlaceFile> m_pGamePlace;
    Engine::ref_ptr<Engine::Graphics::PlaceFile::CPlaceFile> m_pGoPlace;
    Engine::ref_ptr<Engine::Graphics::PlaceFile::CPlaceFile> m_pReadyPlace;
    Engine::Graphics::PlaceFile::CPlaceSpriteObject* m_pRelicObject = nullptr;
    CLevelPackDesc* m_pLevelPack = nullptr;

    Engine::ref_ptr<Engine::Graphics::CFont> m_pTopMenuFont;
    Engine::ref_ptr<Engine::Graphics::CFont> m_pMenuFont;
    Engine::ref_ptr<Engine::Graphics::CFont> m_pMainFont;
    Engine::ref_ptr<Engine::Graphics::CFont> m_pScoreFont;
    Engine::ref_ptr<Engine::Graphics::CFont> m_pScoreBigFont;
    Engine::ref_ptr<Engine::Graphics::CFont> m_pSmallFont;
    Engine::ref_ptr<Engine::Graphics::CFont> m_pHintFont;

    Engine::ref_ptr<Engine::Particles::CZeltFileLocalManager> m_pFieldEffectManager;
    Engine::ref_ptr<Engine::Particles::CZeltFileLocalManager> m_pBackEffectManager;
    Engine::ref_ptr<Engine::Particles::CZeltFile> m_pFieldEffects;
    Engine::ref_ptr<Engine::Particles::CZeltFile> m_pBackEffects;
    Engine::ref_ptr<Engine::Particles::CZeltParticleEmitter> m_pTimeLineEmitter;

    Engine::ref_ptr<Engine::Graphics::MapFile::CMapFile> m_pLevelMap;
    int m_nPhase = PHASE_PLAY;
    int m_nExitCode = 0;
    int m_nPendingExitCode = 0;
    double m_dTimeLeft = 0.0;
    double m_dShownScore = 0.0;
    float m_fTimeLowPeriod = 2.0f;
    double m_dPackEndSceneTime = -1.0;
    int m_nShownPack = -1;
    int m_nShownLevel = -1;
    double m_dIdleClock = 0.0;
    int m_nIdleVariant = 0;
    int m_nIdleFrame = 0;
    float m_fRelicOffset = 0.0f;
    float m_fFieldAlpha = 0.0f;
    float m_fBackgroundFade = 0.0f;
    float m_fDim = 0.0f;
    bool m_bFirstAppear = false;
    bool m_bRelicsPlaced = false;
    bool m_bReadyDone = false;
    bool m_bMenuForAction = false;
    bool m_bPackEnd = false;

    Engine::ref_ptr<Engine::KeyFramer::CEndlessTimeSpan> m_pRootTime;
    Engine::ref_ptr<Engine::KeyFramer::CEndlessTimeSpan> m_pLevelTime;
    CCurveRef m_pFieldAlphaCurve;
    CCurveRef m_pBackgroundCurve;
    CCurveRef m_pRelicCurve;
    CCurveRef m_pItemsCurve;
    CCurveRef m_pTimeBarCurve;
    CCurveRef m_pDimCurve;
    CCurveRef m_pExitFadeCurve;
    Engine::ref_ptr<Engine::KeyFramer::COneTimeEvent> m_pTimeLowEvent;

    Engine::ref_ptr<CPuzzleDlg> m_pGameMenuDlg;
    Engine::ref_ptr<CPuzzleMessageLettersDlg> m_pReadyDlg;
    Engine::ref_ptr<CPuzzleMessageLettersDlg> m_pWinDlg;
    Engine::ref_ptr<CPuzzleMessageLettersDlg> m_pLoseDlg;
    Engine::ref_ptr<CPuzzleDlg> m_pStatDlgBase;
    CGameStatDlg* m_pStatDlg = nullptr;
    Engine::ref_ptr<CPuzzleDlg> m_pTopMenu;

protected:
    CPlayerProfile& Profile() const;
    int GetPressedTopMenuId() const;
    void SetTopMenuInactive(bool inactive);
    void StartExitFade(double time, int code);
    Engine::ref_ptr<CPuzzleMessageLettersDlg> CreateLetters(const char* window, const char* textId);

    // The steps of Update.
    void UpdateEffects(double time, double step);
    void UpdateTimeLow();
    void StartLevel();
    void MakeLevelCurves(bool appear);
    void StartDisappearance();
    void UpdateGameMenu(double time);
    void UpdateField(double time, double step);
    void UpdatePlay(double time, double step, int mouseX, int mouseY);
    void UpdateStatistics();
    void UpdateTransition(double time, double step);
    void OpenStatistics();
    void FinishLevel(double time, double step);

    // The parts of Draw.
    void DrawScenery(double clock);
    void DrawHudPanel(double clock);
    void DrawTexts();
    void DrawZoomed(Engine::Controls::CBaseControl* dialog, float px, float py);
    void FillScreen(float alpha);

    Engine::ref_ptr<Engine::Graphics::CPlainSprite> m_pBlank;
};
