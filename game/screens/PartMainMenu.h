#pragma once
// The main menu screen, between the splash or a finished game and the play screen or the end of the
// program. Exit codes: 1 the player quits, 2 the player plays with the current profile
// (GameApplication.h switches on them).
//
// Its backdrop comes from "place/mainmenu.place": the layer "back" (the picture "back", the front
// part "back_front" that the file's scene moves, "logo" and "canvas"), drifting clouds, the layers
// "front" and "front2", and three particle sets. The first tick starts the music and a one-second
// fade from black; then the scene plays forwards while the main dialog rides along with
// "back_front" and comes in. Sub-dialogs open over a black shade; the going out plays the scene
// backwards and only then sets the exit code.

#include "engine/core/Referenced.h"
#include "engine/graphics/SpriteSource.h"
#include "engine/particles/ZeltFileManager.h"
#include "engine/placefile/PlaceFile.h"
#include "engine/placefile/PlaceFileManager.h"
#include "engine/scene/OneTimeCurves.h"
#include "engine/sound/SampleBank.h"
#include "engine/sprites/Font.h"
#include "engine/sprites/SprFileManager.h"
#include "game/screens/GamePart.h"
#include "game/screens/MainMenuDlgs.h"

class CPartMainMenu : public CGamePart
{
public:
    // Exit codes and the pending states of the screen.
    enum EPending
    {
        PENDING_NONE = 0,
        PENDING_QUIT = 1,
        PENDING_PLAY = 2,
        PENDING_SUB_DIALOG = 3,
    };

    static constexpr const char* PLACE_FILE = "place/mainmenu.place";
    static constexpr const char* MENU_SPRITES = "spr/mainmenu.spr";
    static constexpr const char* COMMON_SPRITES = "spr/common.spr";
    // The built-in notice drawn when the locale has no "COPYRIGHT".
    static constexpr const char* BUILT_IN_COPYRIGHT = "Copyright (c) Vantaro. All rights reserved.";

    CPartMainMenu() = default;
    // Closes the dialogs it holds (continue, main, wallpaper, players, options, name), then
    // releases its files, managers and fonts.
    ~CPartMainMenu() override;

    // Asks for the screen's files and makes its fonts (the place file's load is delayed).
    virtual void Init(CGameApplication* application);
    void Update(double time, double step) override;
    void Draw() override;

    // The screen's font "main_menu_font"; null before the screen has made it.
    Engine::ref_ptr<Engine::Graphics::CFont> GetFont() const { return m_pMenuFont; }

    // The scene's playback length less 0.01 s: the time of the coming in and the going out.
    double GetSceneLength() const;
    // Read-only views for the owner and the tests.
    int GetPending() const { return m_nPending; }
    float GetMenuProgress() const { return m_fMenuProgress; }
    float GetShade() const { return m_fShade; }
    CMainMenuDlg* GetMainDialog() const { return m_pMainDlg.Get(); }
    CPuzzleDlg* GetOpenDialog() const { return m_pOpenDlg.Get(); }
    CEditNameDlg* GetNameDialog() const { return m_pNameDlg.Get(); }
    CContinueMenuDlg* GetContinueDialog() const { return m_pContinueDlg.Get(); }
    COptionsDlg* GetOptionsDialog() const { return m_pOptionsDlg.Get(); }
    CRulesDlg* GetWallpaperDialog() const { return m_pWallpaperDlg.Get(); }
    CPlayersDlg* GetPlayersDialog() const { return m_pPlayersDlg.Get(); }
    // The wallpaper preview's opacity now: 0 without a preview curve.
    float GetPreviewOpacity() const;
    bool IsScreenFading() const { return IsLiveObject(m_pScreenFade.Get()); }
    Engine::ref_ptr<Engine::Graphics::PlaceFile::CPlaceFile> GetPlaceFile() const { return m_pPlaceFile; }

    int m_nExitCode = 0;

protected:
    typedef Engine::KeyFramer::COneTimeEasyCurve<float> CCurve;
    typedef Engine::ref_ptr<CCurve> CCurveRef;
    typedef Engine::ref_ptr<Engine::Particles::CZeltFileLocalManager> CEmittersRef;

    // Update's parts, in their order.
    void StartMenu(double time, double step);
    void EndScreenFade();
    void UpdateParticles(double time, double step);
    // False when the tick ends here.
    bool PlayScene();
    void StartGoingOut();
    // The results of the first sub-dialog that exists; true when the going out is to start in this
    // tick (the continue dialog's play).
    bool HandleSubDialog(double time, double step, bool& subDialogWasOpen);
    void HandleMainCommand();

    // The main dialog's commands.
    void OpenNameDialogForPlay();
    void OpenContinueDialog(const class CPlayerProfile& profile);
    void OpenOptionsDialog();
    void OpenWallpaperDialog();
    void OpenPlayersDialog();
    // The closing step of a sub-dialog: destroyed once faded out (the slot and the open dialog
    // emptied), else its fade-out started with the closing sound once. True once it is closed.
    template <class DIALOG>
    bool CloseSubDialog(Engine::ref_ptr<DIALOG>& slot);
    // Destroys the name dialog and cuts its links with its owner.
    void DropNameDialog();
    // A curve of the shade between its open value and 0, starting now under the time root.
    void StartShadeCurve(float from, float to);
    float GetSetting(const char* name) const;

    // Draw's parts.
    void DrawClouds(Engine::Graphics::CGraphics& graphics);
    void DrawWelcome(Engine::Graphics::CGraphics& graphics);
    void DrawCopyright(Engine::Graphics::CGraphics& graphics);
    void DrawPublisherLogo(Engine::Graphics::CGraphics& graphics);
    void DrawPreview(Engine::Graphics::CGraphics& graphics);
    void FillScreen(Engine::Graphics::CGraphics& graphics, float alpha);
    void RenderEmitters(const CEmittersRef& emitters);

    Engine::ref_ptr<Engine::Sound::CSampleBankPart> m_pSoundPart;
    CEmittersRef m_pHoleEmitters;
    CEmittersRef m_pBackEmitters;
    CEmittersRef m_pFrontEmitters;
    Engine::ref_ptr<Engine::Graphics::PlaceFile::CPlaceFile> m_pPlaceFile;
    Engine::ref_ptr<Engine::Graphics::PlaceFile::CPlaceFileLocalManager> m_pPlaceManager;
    CCurveRef m_pScreenFade;
    Engine::ref_ptr<CMainMenuDlg> m_pMainDlg;
    Engine::ref_ptr<CRulesDlg> m_pWallpaperDlg;
    Engine::ref_ptr<CPlayersDlg> m_pPlayersDlg;
    Engine::ref_ptr<COptionsDlg> m_pOptionsDlg;
    Engine::ref_ptr<CContinueMenuDlg> m_pContinueDlg;
    Engine::ref_ptr<CEditNameDlg> m_pNameDlg;
    Engine::ref_ptr<CPuzzleDlg> m_pOpenDlg;
    Engine::ref_ptr<Engine::KeyFramer::CEndlessTimeSpan> m_pTimeRoot;
    Engine::ref_ptr<Engine::KeyFramer::CEndlessTimeSpan> m_pMenuSpan;
    CCurveRef m_pMenuCurve;
    Engine::ref_ptr<Engine::Graphics::SprFile::CSprFileLocalManager> m_pSpriteManager;
    Engine::ref_ptr<Engine::Graphics::SprFile::CSprFile> m_pMenuSprites;
    Engine::ref_ptr<Engine::Graphics::SprFile::CSprFile> m_pCommonSprites;
    Engine::ref_ptr<Engine::Sound::CSampleLocalManager> m_pSampleManager;
    Engine::ref_ptr<Engine::Graphics::CFont> m_pMenuFont;
    Engine::ref_ptr<Engine::Graphics::CFont> m_pBigFont;
    Engine::ref_ptr<Engine::Graphics::CFont> m_pBig2Font;
    Engine::ref_ptr<Engine::Graphics::CFont> m_pSmallFont;
    Engine::ref_ptr<Engine::Graphics::CFont> m_pPlayerFont;
    Engine::ref_ptr<Engine::Graphics::CFont> m_pTitleFont;
    Engine::ref_ptr<Engine::Graphics::CFont> m_pScoreFont;
    CCurveRef m_pPreviewIn;
    CCurveRef m_pPreviewOut;
    CGameApplication* m_pApp = nullptr;
    float m_fShade = 1.0f;
    int m_nPending = PENDING_NONE;
    float m_fMenuProgress = 0.0f;
    // The empty sprite of the shade and the fades.
    Engine::ref_ptr<Engine::Graphics::CPlainSprite> m_pBlank;
};
