/*
 * Runs the main menu screen. Init loads the sounds, place file, sprites and fonts; the first
 * Update builds the main dialog behind a fade from black, and when the fade ends the menu scene
 * plays forward on its own time span while the dialog stays inactive. The main dialog's commands
 * open sub-dialogs over a darkening shade, and each one is polled in HandleSubDialog until it
 * closes and the shade lifts. Quit and play start the going out, which plays the scene backwards
 * and then copies the pending command into m_nExitCode, after which Update does nothing more. Draw
 * stacks the scene layers, particles, clouds and controls, drawing the controls twice: first the
 * main dialog under the shade, then the open sub-dialog above it.
 */
#include "game/screens/PartMainMenu.h"

#include "engine/app/SystemTimer.h"
#include "engine/controls/ControlsBuilder.h"
#include "engine/controls/ControlsManager.h"
#include "engine/controls/LocaleManager.h"
#include "engine/core/Exception.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/placefile/PlaceObjects.h"
#include "engine/scene/Scene.h"
#include "engine/sprites/SprFile.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/TextRenderer.h"
#include "game/field/PlayerProfile.h"
#include "game/screens/GameApplication.h"
#include "game/screens/GameConfigFile.h"
#include "game/screens/GameDrawing.h"
#include "game/screens/MainMenuDlgs.h"
#include "placesdk/PlaceLayer.h"
#include "placesdk/PlaceObject.h"

#include <algorithm>
#include <cmath>

using Engine::ref_ptr;
using Engine::Controls::CBaseControl;
using Engine::Controls::STATE_INACTIVE;
using Engine::Controls::STYLE_CHECKED;
using Engine::Controls::STYLE_VISIBLE;
using Engine::Graphics::PlaceFile::CPlaceLayer;
using Engine::Graphics::PlaceFile::CPlaceObject;
using Engine::KeyFramer::CEndlessTimeSpan;

namespace
{
constexpr double SCREEN_FADE_DURATION = 1.0;
// The menu curve starts this many seconds into the menu span that begins when the screen fade
// ends.
constexpr double APPEAR_DELAY = 0.56;
constexpr double PREVIEW_DURATION = 1.0;
// Taken off the scene's playing length, so the last time the scene is set to stays just short of
// its range end.
constexpr double SCENE_END_MARGIN = 0.01;
// Clouds wrap around every this many pixels, and each is drawn three times, one period apart.
constexpr float CLOUDS_PERIOD = 800.0f;
constexpr float COPYRIGHT_X = 786.0f;
constexpr float COPYRIGHT_Y = 586.0f;
constexpr uint32_t TEXT_CENTRED = 0x1;
constexpr uint32_t TEXT_RIGHT_BOTTOM = 0x12;
constexpr uint32_t WHITE = Engine::Graphics::COLOR_OPAQUE_WHITE;
// Wallpapers: the completed game opens all of them.
constexpr int ALL_WALLPAPERS = 7;

const char* const MUSIC = "menu";
const char* const OPEN_SOUND = "window_open";
const char* const CLOSE_SOUND = "window_close";

template <class T>
bool Alive(const ref_ptr<T>& object)
{
    // A curve that was never made or has been reset counts as not alive.
    return IsLiveObject(object.Get());
}

bool HasEnded(const ref_ptr<Engine::KeyFramer::COneTimeEasyCurve<float>>& curve)
{
    // A reset curve never counts as ended, so a check such as the one that calls EndScreenFade
    // fires once, because that call resets the curve.
    return Alive(curve) && curve->IsFinished();
}

// Sets or clears the visible bit of the control and of its direct children.
void ShowWithChildren(CBaseControl& control, bool show)
{
    control.ModifyStyle(STYLE_VISIBLE, show ? STYLE_VISIBLE : 0);
    for (const ref_ptr<CBaseControl>& child : control.GetChildren())
        child->ModifyStyle(STYLE_VISIBLE, show ? STYLE_VISIBLE : 0);
}

template <class DIALOG>
DIALOG& As(CPuzzleDlg* dialog, const char* layer)
{
    // The layer decides which dialog class gets built; a layer that builds another class throws,
    // and the message names the layer.
    DIALOG* typed = dynamic_cast<DIALOG*>(dialog);
    if (!typed)
        throw Engine::CException("CPartMainMenu : FAILED : Layer '%s' does not "
                                 "make the dialog the menu needs",
                                 layer);
    return *typed;
}
} // namespace

// Live dialogs are destroyed before their references are dropped. m_pOpenDlg is reset only after
// all of them, since it may point at any one of them.
CPartMainMenu::~CPartMainMenu()
{
    // The name dialog and its owner hold each other: the links go before the dialogs.
    if (m_pNameDlg)
        m_pNameDlg->m_pOwner.Reset();
    if (m_pMainDlg)
        m_pMainDlg->m_pNameDlg.Reset();
    if (m_pPlayersDlg)
        m_pPlayersDlg->m_pNameDlg.Reset();
    for (CPuzzleDlg* dialog :
         {static_cast<CPuzzleDlg*>(m_pContinueDlg.Get()), static_cast<CPuzzleDlg*>(m_pMainDlg.Get()),
          static_cast<CPuzzleDlg*>(m_pWallpaperDlg.Get()), static_cast<CPuzzleDlg*>(m_pPlayersDlg.Get()),
          static_cast<CPuzzleDlg*>(m_pOptionsDlg.Get()), static_cast<CPuzzleDlg*>(m_pNameDlg.Get())})
        if (CBaseControl::IsAlive(dialog))
            dialog->Destroy();
    m_pContinueDlg.Reset();
    m_pMainDlg.Reset();
    m_pWallpaperDlg.Reset();
    m_pPlayersDlg.Reset();
    m_pOptionsDlg.Reset();
    m_pNameDlg.Reset();
    m_pOpenDlg.Reset();
    m_pMenuSprites.Reset();
    m_pPlaceFile.Reset();
    m_pSpriteManager.Reset();
    m_pPlaceManager.Reset();
    m_pMenuFont.Reset();
    m_pBigFont.Reset();
    m_pBig2Font.Reset();
    m_pSmallFont.Reset();
    m_pPlayerFont.Reset();
    m_pTitleFont.Reset();
    m_pScoreFont.Reset();
}

void CPartMainMenu::Init(CGameApplication* application)
{
    // Resources load here and not in StartMenu. StartMenu runs on the first Update and builds the
    // dialogs and emitters.
    application->ReportResources();
    m_pApp = application;
    if (Engine::Sound::CSampleBank* bank = application->GetSoundBank())
    {
        // The "mainmenu" part is optional: without a sound bank m_pSoundPart stays null, and every
        // PlayFX call below checks it first.
        m_pSoundPart = bank->GetPart("mainmenu");
        if (!m_pSoundPart->IsLoaded())
            m_pSoundPart->LoadSamples();
    }
    Engine::Graphics::CGraphics* graphics = application->GetGraphics();
    m_pPlaceManager = new Engine::Graphics::PlaceFile::CPlaceFileLocalManager(graphics);
    m_pPlaceFile = m_pPlaceManager->GetPlaceFile(PLACE_FILE, true);
    m_pSpriteManager = new Engine::Graphics::SprFile::CSprFileLocalManager(graphics);
    m_pMenuSprites = m_pSpriteManager->LoadSprFile(MENU_SPRITES);
    m_pCommonSprites = m_pSpriteManager->LoadSprFile(COMMON_SPRITES);
    // Each entry fills one font pointer from a locale font name and the sprite file that holds its
    // glyphs; only the title font comes from the menu sprites. The last argument names the caller
    // for error reports.
    CreateLocaleFonts(*graphics, application->CGameApplicationBase::m_pLocaleManager,
                      {
                          {&m_pMenuFont, "main_menu_font", m_pCommonSprites.Get()},
                          {&m_pBigFont, "main_menu_big_font", m_pCommonSprites.Get()},
                          {&m_pBig2Font, "main_menu_big2_font", m_pCommonSprites.Get()},
                          {&m_pSmallFont, "main_menu_small_font", m_pCommonSprites.Get()},
                          {&m_pPlayerFont, "main_menu_player_font", m_pCommonSprites.Get()},
                          {&m_pTitleFont, "menu_title_font", m_pMenuSprites.Get()},
                          {&m_pScoreFont, "game_score_big_font", m_pCommonSprites.Get()},
                      },
                      "CPartMainMenu::Init(...)");
    m_pSampleManager = new Engine::Sound::CSampleLocalManager(application->CGameApplicationBase::m_pSoundManager);
    // Plain sprite used by FillScreen for the shade and the fade to black.
    m_pBlank = new Engine::Graphics::CPlainSprite(graphics);
}

float CPartMainMenu::GetSetting(const char* name) const
{
    return m_pApp->m_Settings.GetFloat(name);
}

double CPartMainMenu::GetSceneLength() const
{
    ref_ptr<Engine::Scene::CScene> scene = m_pPlaceFile->GetScene();
    if (!scene)
        return 0.0;
    const Engine::Scene::CPlaybackTime& playback = scene->m_PlaybackTime;
    // Scene length in seconds is the range size divided by the playback rate. For example, a range
    // of 0 to 4 at rate 2 gives 2 - 0.01 = 1.99. With no scene the length is 0, and PlayScene then
    // ends the menu span on its first call.
    const double length = std::fabs(playback.GetTimeRangeEnd() - playback.m_fRangeStart);
    return length / playback.m_fRate - SCENE_END_MARGIN;
}

float CPartMainMenu::GetPreviewOpacity() const
{
    // Zero when no preview runs. When both curves are alive the fade-out's value wins over the
    // fade-in's.
    if (!IsLiveObject(m_pPreviewIn.Get()) && !IsLiveObject(m_pPreviewOut.Get()))
        return 0.0f;
    float opacity = 1.0f;
    if (IsLiveObject(m_pPreviewIn.Get()))
        opacity = m_pPreviewIn->GetValue();
    if (IsLiveObject(m_pPreviewOut.Get()))
        opacity = m_pPreviewOut->GetValue();
    return opacity;
}

// -------------------------------------------------------------------------------------------------
// Update

void CPartMainMenu::Update(double time, double step)
{
    // Only these three curves update on their own; the menu and shade curves hang under
    // m_pTimeRoot, which updates inside the loop below.
    for (CCurve* curve : {m_pPreviewIn.Get(), m_pScreenFade.Get(), m_pPreviewOut.Get()})
        if (IsLiveObject(curve))
            curve->Update(time, step);
    // A fresh click, meaning the button is down now but was not down last tick, ends a fully shown
    // wallpaper preview with a one-second fade from 1 to 0. The fade-out is updated at once so
    // that its first value is ready for this tick's Draw.
    if (HasEnded(m_pPreviewIn) && m_pApp->IsMouseButtonDown(0) && !m_pApp->WasMouseButtonDown(0))
    {
        m_pPreviewIn.Reset();
        m_pPreviewOut = new CCurve(nullptr, 1.0f, 0.0f, time, PREVIEW_DURATION, 1.0, 1.0);
        m_pPreviewOut->Update(time, step);
    }
    // PlayScene has already copied quit or play into the exit code, so the screen is done and
    // nothing else runs.
    if (m_nExitCode == PENDING_QUIT || m_nExitCode == PENDING_PLAY)
        return;
    // On the first tick, the main dialog is built and the fade from black begins.
    if (!m_pMainDlg)
        StartMenu(time, step);
    if (HasEnded(m_pScreenFade))
        EndScreenFade();
    UpdateParticles(time, step);
    // PlayScene returns false only when the going out has finished. Update then stops before any
    // dialog is handled.
    if (Alive(m_pMenuSpan) && !PlayScene())
        return;
    bool subDialogWasOpen = false;
    // The loop usually runs once. It runs again only when HandleSubDialog returns true: then
    // m_nPending has just become play, and StartGoingOut starts on the next pass.
    for (;;)
    {
        // This starts the going out only once the appearing scene has finished, which is when
        // PlayScene resets m_pMenuSpan. StartGoingOut makes a new span, so it is not called twice.
        if (!Alive(m_pMenuSpan) && (m_nPending == PENDING_QUIT || m_nPending == PENDING_PLAY))
            StartGoingOut();
        m_pTimeRoot->Update(time, step);
        m_fShade = Alive(m_pMenuCurve) ? m_pMenuCurve->GetValue() : 0.0f;
        subDialogWasOpen = Alive(m_pOpenDlg);
        // While a sub-dialog is open and its shade curve has been dropped, the shade holds at the
        // dialog's background alpha from the settings.
        if (subDialogWasOpen && !Alive(m_pMenuCurve))
            m_fShade = GetSetting("mainmenu_dialog_appear_bg_alpha");
        // The continue dialog's play starts the going out in this same tick.
        if (!HandleSubDialog(time, step, subDialogWasOpen))
            break;
    }
    if (!m_pMainDlg || Alive(m_pOpenDlg))
    {
        if (m_nPending == PENDING_SUB_DIALOG && HasEnded(m_pMenuCurve) && Alive(m_pOpenDlg) && m_pOpenDlg->m_bFadedIn)
            m_pMenuCurve.Reset();
        return;
    }
    // The dialog that was open before this pass has gone: the main command is cleared, the shade
    // fades from the dialog alpha back to 0, and the pending state returns to none.
    if (subDialogWasOpen && m_nPending != PENDING_NONE)
    {
        m_pMainDlg->m_nCommand = 0;
        StartShadeCurve(GetSetting("mainmenu_dialog_appear_bg_alpha"), 0.0f);
        m_nPending = PENDING_NONE;
    }
    // The appear curve has ended and the scene is no longer playing, so the main dialog takes
    // input.
    if (HasEnded(m_pMenuCurve) && !Alive(m_pMenuSpan))
    {
        m_pMenuCurve.Reset();
        m_pMainDlg->ModifyStyle(STATE_INACTIVE, 0);
    }
    HandleMainCommand();
    // HandleMainCommand has just opened a sub-dialog. The open sound plays, the shade starts
    // rising, and PENDING_SUB_DIALOG keeps this block from running again while the dialog stays
    // open.
    if (Alive(m_pOpenDlg) && m_nPending == PENDING_NONE)
    {
        if (m_pSoundPart)
            m_pSoundPart->PlayFX(OPEN_SOUND);
        StartShadeCurve(0.0f, GetSetting("mainmenu_dialog_appear_bg_alpha"));
        m_nPending = PENDING_SUB_DIALOG;
        m_pOpenDlg->FadeIn();
    }
}

void CPartMainMenu::StartMenu(double time, double step)
{
    if (ref_ptr<Engine::Sound::CSampleBankPart> common = m_pApp->GetCommonSoundPart())
        common->PlayMusic(MUSIC, -1.0);
    Engine::Particles::CZeltParticleSystem* particles = m_pApp->CGameApplicationBase::m_pParticleSystem;
    // Each of the three layers gets its own set of particle emitters, started at the current time;
    // UpdateParticles and Draw use them in the same order.
    m_pHoleEmitters = CGameApplication::CreateLayerEmitters(m_pPlaceFile->GetLayer("hole_particles"), particles, time);
    m_pBackEmitters = CGameApplication::CreateLayerEmitters(m_pPlaceFile->GetLayer("zelt_back"), particles, time);
    m_pFrontEmitters = CGameApplication::CreateLayerEmitters(m_pPlaceFile->GetLayer("zelt_front"), particles, time);
    Engine::Controls::CControlsBuilder* builder = m_pApp->GetGameControlsBuilder();
    if (!builder)
        throw Engine::CException("CPartMainMenu : FAILED : No controls builder");
    ref_ptr<CPuzzleDlg> dialog;
    OpenPuzzleDialog(dialog, *builder, *m_pPlaceFile, "mainmenu_dlg", false, false);
    // As throws unless "mainmenu_dlg" builds a CMainMenuDlg, so m_pMainDlg is never left holding a
    // dialog of another class.
    m_pMainDlg = &As<CMainMenuDlg>(dialog.Get(), "mainmenu_dlg");
    m_pMainDlg->SetFont(m_pMenuFont.Get(), false);
    m_pMainDlg->GetChildByID(MENU_PLAY)->SetFont(m_pBigFont.Get(), false);
    m_pTimeRoot = new CEndlessTimeSpan(nullptr, time);
    m_pTimeRoot->Update(time, step);
    // The screen fades from 1 (black) to 0 over one second. Until it ends, the dialog is inactive
    // and its children are hidden, and the cursor stays hidden until PlayScene finishes the scene.
    m_pScreenFade = new CCurve(nullptr, 1.0f, 0.0f, time, SCREEN_FADE_DURATION, 0.0, 1.0);
    m_pScreenFade->Update(time, step);
    m_pMainDlg->ModifyStyle(0, STATE_INACTIVE);
    // Draw adds the visible bit back to the main dialog itself on every frame, so during the fade
    // it is the children that this hide keeps out of sight.
    ShowWithChildren(*m_pMainDlg, false);
    m_bShowCursor = false;
}

void CPartMainMenu::EndScreenFade()
{
    // The menu span is a child of the time root. PlayScene reads its elapsed time to set the
    // scene's time, and m_pMenuSpan stays alive until PlayScene resets it.
    m_pMenuSpan = new CEndlessTimeSpan(m_pTimeRoot.Get(), 0.0);
    m_pMenuCurve =
        new CCurve(m_pMenuSpan.Get(), 0.0f, 0.0f, APPEAR_DELAY, GetSetting("mainmenu_appear_duration"), 0.0, 1.0);
    m_pScreenFade.Reset();
    ShowWithChildren(*m_pMainDlg, true);
}

void CPartMainMenu::UpdateParticles(double time, double step)
{
    for (const CEmittersRef& emitters : {m_pHoleEmitters, m_pBackEmitters, m_pFrontEmitters})
    {
        if (!emitters)
            continue;
        // Emitters are marked finished and removed before the survivors are prepared and moved for
        // this step.
        emitters->UpdateFinished(static_cast<float>(time));
        emitters->RemoveFinishedEmitters();
        emitters->Prepare(static_cast<float>(time), static_cast<float>(step));
        emitters->Move(static_cast<float>(time), static_cast<float>(step));
    }
}

bool CPartMainMenu::PlayScene()
{
    const double length = GetSceneLength();
    const double elapsed = m_pMenuSpan->GetCurrentTime() - m_pMenuSpan->GetStart();
    const bool goingOut = m_nPending == PENDING_QUIT || m_nPending == PENDING_PLAY;
    if (elapsed < length)
    {
        // The fraction of the scene played drives the progress control's alpha in Draw. With a
        // length of 2 and an elapsed time of 0.5, the appear sets the time to 0.5 with a progress
        // of 0.25; the going out sets it to 1.5 with a progress of 0.75, so the scene runs
        // backwards.
        m_fMenuProgress = static_cast<float>(elapsed / length);
        if (goingOut)
        {
            m_pPlaceFile->SetTime(length - elapsed);
            m_fMenuProgress = static_cast<float>(1.0 - elapsed / length);
        }
        else
        {
            m_pPlaceFile->SetTime(elapsed);
        }
    }
    else
    {
        // The scene is over: the cursor shows, the dialog becomes active, and the span with its
        // children is detached from the time root and released.
        m_bShowCursor = true;
        m_pMainDlg->ModifyStyle(STATE_INACTIVE, 0);
        m_pMenuCurve.Reset();
        while (m_pMenuSpan->GetChildCount() > 0)
            m_pMenuSpan->RemoveChild(m_pMenuSpan->GetChild(0).Get());
        if (m_pTimeRoot)
            m_pTimeRoot->RemoveChild(m_pMenuSpan.Get());
        m_pMenuSpan.Reset();
        m_fMenuProgress = 1.0f;
        // The pending value becomes the exit code. After a going out this is quit or play, which
        // makes the check at the start of Update return from then on.
        m_nExitCode = m_nPending;
        if (goingOut)
            return false;
        // The scene is held at its last frame once the appear has finished.
        m_pPlaceFile->SetTime(length);
    }
    // The dialog rides along with "back_front", which the scene moves.
    if (CPlaceObject* source = m_pMainDlg->GetPlaceObject())
    {
        // The dialog's layout rectangle is moved by the rounded top-left of "back_front", so the
        // dialog follows that object however the scene moves it.
        const Engine::Controls::SPlaceObjectRect rect = Engine::Controls::GetPlaceObjectRect(*source);
        float left = 0.0f, top = 0.0f;
        m_pPlaceFile->GetBackFrontObject().GetTopLeft(left, top);
        const int dx = Engine::Graphics::PlaceFile::RoundPlaceCoordinate(left);
        const int dy = Engine::Graphics::PlaceFile::RoundPlaceCoordinate(top);
        m_pMainDlg->MoveWindow(rect.m_nLeft + dx, rect.m_nTop + dy, rect.m_nLeft + dx + rect.m_nWidth,
                               rect.m_nTop + dy + rect.m_nHeight);
    }
    return true;
}

void CPartMainMenu::StartGoingOut()
{
    m_pMainDlg->ModifyStyle(0, STATE_INACTIVE);
    m_pMenuSpan = new CEndlessTimeSpan(m_pTimeRoot.Get(), 0.0);
    // The going out gets a new span, so PlayScene runs again and plays the scene backwards. Its
    // curve raises the shade from 0 to 1, timed by the disappear settings.
    m_pMenuCurve = new CCurve(m_pMenuSpan.Get(), 0.0f, 1.0f, GetSetting("mainmenu_disappear_start_time"),
                              GetSetting("mainmenu_disappear_duration"), 1.0, 0.0);
    // Music gets no track for quit; play leaves the menu music as it is.
    if (m_nPending != PENDING_PLAY && m_pSoundPart)
        m_pSoundPart->PlayMusic(nullptr, -1.0);
}

void CPartMainMenu::StartShadeCurve(float from, float to)
{
    m_pMenuCurve =
        new CCurve(m_pTimeRoot.Get(), from, to, 0.0, GetSetting("mainmenu_dialog_appear_bg_alpha_duration"), 1.0, 1.0);
}

template <class DIALOG>
bool CPartMainMenu::CloseSubDialog(ref_ptr<DIALOG>& slot)
{
    // ClosePuzzleDialog is called on every tick while the command stays set. The close sound plays
    // whenever it returns true, and the slot is released only once it has cleared the reference.
    ref_ptr<CPuzzleDlg> dialog = slot.Get();
    if (ClosePuzzleDialog(dialog) && m_pSoundPart)
        m_pSoundPart->PlayFX(CLOSE_SOUND);
    if (dialog)
        return false;
    // Clears the open dialog only if it is this one, so a different open dialog is kept.
    if (m_pOpenDlg.Get() == static_cast<CPuzzleDlg*>(slot.Get()))
        m_pOpenDlg.Reset();
    slot.Reset();
    return true;
}

void CPartMainMenu::DropNameDialog()
{
    if (!m_pNameDlg)
        return;
    // The name dialog and its owners hold references to each other, so every link is cut before
    // the dialog is destroyed.
    m_pNameDlg->m_pOwner.Reset();
    if (m_pMainDlg)
        m_pMainDlg->m_pNameDlg.Reset();
    if (m_pPlayersDlg)
        m_pPlayersDlg->m_pNameDlg.Reset();
    if (CBaseControl::IsAlive(m_pNameDlg.Get()))
        m_pNameDlg->Destroy();
    if (m_pOpenDlg.Get() == static_cast<CPuzzleDlg*>(m_pNameDlg.Get()))
        m_pOpenDlg.Reset();
    m_pNameDlg.Reset();
}

bool CPartMainMenu::HandleSubDialog(double time, double step, bool& subDialogWasOpen)
{
    // Only the first sub-dialog that exists is handled per call, in this order: continue,
    // wallpaper, options, players, then name.
    if (m_pContinueDlg)
    {
        const int command = m_pContinueDlg->m_nCommand;
        if (command == CONTINUE_NEW_GAME || command == CONTINUE_SAVED)
        {
            // Play waits for the fade-out: until then each call keeps the dialog closing and
            // returns false, and the new game's reset and the going out begin only once the
            // fade-out is done.
            if (!m_pContinueDlg->m_bFadedOut)
            {
                CloseSubDialog(m_pContinueDlg);
                return false;
            }
            if (command == CONTINUE_NEW_GAME)
                if (CPlayerProfile* profile = m_pApp->GetCurrentProfile())
                    profile->ResetProgress(true, false);
            CloseSubDialog(m_pContinueDlg);
            m_nPending = PENDING_PLAY;
            m_pMainDlg->m_nCommand = 0;
            StartShadeCurve(GetSetting("mainmenu_dialog_appear_bg_alpha"), 0.0f);
            return true;
        }
        if (command == CONTINUE_BACK)
            CloseSubDialog(m_pContinueDlg);
        return false;
    }
    if (m_pWallpaperDlg)
    {
        CRulesDlg& dialog = *m_pWallpaperDlg;
        if (dialog.m_nCommand == WALLPAPER_CLOSE)
        {
            CloseSubDialog(m_pWallpaperDlg);
        }
        else if (dialog.m_nCommand == WALLPAPER_PREVIEW)
        {
            // A preview fades in only for a chosen wallpaper and while no preview runs; the dialog
            // stays inactive until the fade-out started by the click in Update has ended.
            if (dialog.GetChosenWallpaper() >= 0 && !Alive(m_pPreviewIn) && !Alive(m_pPreviewOut))
            {
                dialog.ModifyStyle(0, STATE_INACTIVE);
                m_pPreviewIn = new CCurve(nullptr, 0.0f, 1.0f, time, PREVIEW_DURATION, 1.0, 1.0);
                m_pPreviewIn->Update(time, step);
            }
            if (HasEnded(m_pPreviewOut))
            {
                m_pPreviewOut.Reset();
                dialog.m_nCommand = 0;
                dialog.ModifyStyle(STATE_INACTIVE, 0);
            }
        }
        else if (dialog.m_nCommand == WALLPAPER_SET)
        {
            const int index = dialog.GetChosenWallpaper();
            // When no wallpaper is chosen, the set command stays pending and is retried on the
            // next tick.
            if (index >= 0)
            {
                Engine::Graphics::CSprite* wallpapers = m_pMenuSprites->GetSprite("wallpapers");
                wallpapers->SetFrame(index);
                // The wallpaper's name is built from its index, so index 3 gives "moravel3".
                m_pApp->SetWallpaperFromSprite(wallpapers, index,
                                               Engine::CString::Format("moravel%d", index).GetString());
                dialog.m_nCommand = 0;
            }
        }
        return false;
    }
    if (m_pOptionsDlg)
    {
        const int command = m_pOptionsDlg->m_nCommand;
        if (command == OPTIONS_CLOSE || command == OPTIONS_OK)
        {
            // The config is saved, for both close and OK, only on ticks where the dialog has
            // already faded out.
            if (m_pOptionsDlg->m_bFadedOut)
                m_pApp->SaveConfig();
            CloseSubDialog(m_pOptionsDlg);
        }
        return false;
    }
    if (m_pPlayersDlg)
    {
        if (m_pPlayersDlg->m_nCommand == PLAYERS_CLOSE)
        {
            // The players dialog owns a hidden name dialog, which is dropped once the players
            // dialog has faded out.
            if (m_pPlayersDlg->m_bFadedOut)
                DropNameDialog();
            CloseSubDialog(m_pPlayersDlg);
        }
        return false;
    }
    if (m_pNameDlg && m_pNameDlg->m_nCommand == NAME_OK && m_pNameDlg->m_bFadedOut)
    {
        Engine::CStdGamePlayerProfiles* profiles = m_pApp->GetPlayerProfiles();
        if (m_pNameDlg->m_bFromPlay && profiles && profiles->GetProfileCount() > 0)
        {
            m_pMainDlg->m_nCommand = MENU_PLAY;
            subDialogWasOpen = false;
        }
        DropNameDialog();
    }
    return false;
}

// -------------------------------------------------------------------------------------------------
// The main dialog's commands

void CPartMainMenu::HandleMainCommand()
{
    switch (m_pMainDlg->m_nCommand)
    {
    case MENU_PLAY: {
        Engine::CStdGamePlayerProfiles* profiles = m_pApp->GetPlayerProfiles();
        if (!profiles || profiles->GetProfileCount() == 0)
        {
            OpenNameDialogForPlay();
            break;
        }
        // A stored index outside the list or a cleared selection leaves no current profile: the
        // first one plays.
        if (!profiles->GetCurrentProfile())
            profiles->SetCurrentProfile(profiles->GetProfile(0));
        // This throws when the current profile is not a CPlayerProfile.
        CPlayerProfile* profile = m_pApp->GetCurrentProfile();
        if (!profile)
            throw Engine::CException("CPartMainMenu : FAILED : The current profile is not a game profile");
        // A profile still at pack 0, level 0 starts at once; any other profile is first asked
        // whether to continue.
        if (profile->GetPackIndex() == 0 && profile->GetLevelIndex() == 0)
            m_nPending = PENDING_PLAY;
        else
            OpenContinueDialog(*profile);
        break;
    }
    case MENU_OPTIONS:
        OpenOptionsDialog();
        break;
    case MENU_WALLPAPERS:
        OpenWallpaperDialog();
        break;
    case MENU_PLAYERS:
        OpenPlayersDialog();
        break;
    case MENU_QUIT:
        // The going out starts in the loop of the next Update, once the appear scene has finished.
        m_nPending = PENDING_QUIT;
        break;
    default:
        break;
    }
}

namespace
{
Engine::Controls::CControlsBuilder& Builder(CGameApplication& application)
{
    Engine::Controls::CControlsBuilder* builder = application.GetGameControlsBuilder();
    if (!builder)
        throw Engine::CException("CPartMainMenu : FAILED : No controls builder");
    return *builder;
}

// Builds a sub-dialog of the class from the layer into `slot` and makes it the open one.
template <class DIALOG>
DIALOG& OpenSubDialog(CGameApplication& application, Engine::Graphics::PlaceFile::CPlaceFile& file, const char* layer,
                      bool modal, ref_ptr<DIALOG>& slot, ref_ptr<CPuzzleDlg>* open)
{
    ref_ptr<CPuzzleDlg> dialog;
    OpenPuzzleDialog(dialog, Builder(application), file, layer, false, false);
    DIALOG& typed = As<DIALOG>(dialog.Get(), layer);
    slot = &typed;
    // Callers pass null to build a dialog without making it the open one, as OpenPlayersDialog
    // does for the hidden name dialog.
    if (open)
        *open = &typed;
    // A modal dialog becomes its manager's modal control; without a manager this is skipped.
    if (modal)
        if (Engine::Controls::CControlsManager* manager = typed.GetManager())
            manager->SetModalControl(&typed);
    return typed;
}

void SetChildFont(CBaseControl& dialog, int id, Engine::Graphics::CFont* font)
{
    dialog.GetChildByID(id)->SetFont(font, false);
}
} // namespace

void CPartMainMenu::OpenNameDialogForPlay()
{
    CEditNameDlg& name = OpenSubDialog(*m_pApp, *m_pPlaceFile, "editname_dlg", true, m_pNameDlg, &m_pOpenDlg);
    name.SetFont(m_pMenuFont.Get(), true);
    SetChildFont(name, NAME_EDIT, m_pSmallFont.Get());
    name.m_pOwner = m_pMainDlg.Get();
    m_pMainDlg->m_pNameDlg = &name;
    name.PrepareEdit();
    // Marks the name as asked for by play, which HandleSubDialog uses to resume play after
    // NAME_OK.
    name.m_bFromPlay = 1;
}

void CPartMainMenu::OpenContinueDialog(const CPlayerProfile& profile)
{
    CContinueMenuDlg& dialog =
        OpenSubDialog(*m_pApp, *m_pPlaceFile, "continue_dlg", false, m_pContinueDlg, &m_pOpenDlg);
    dialog.SetFont(m_pMenuFont.Get(), true);
    SetChildFont(dialog, CONTINUE_CAPTION, m_pMenuFont.Get());
    for (int id : {int(CONTINUE_SCORE), int(CONTINUE_LEVEL)})
        SetChildFont(dialog, id, m_pScoreFont.Get());
    // Pack and level are stored from 0 and shown from 1, so pack 2, level 4 reads "3-5".
    dialog.GetChildByID(CONTINUE_SCORE)->SetText(Engine::CString::Format("%d", profile.GetScore()).GetString());
    dialog.GetChildByID(CONTINUE_LEVEL)
        ->SetText(
            Engine::CString::Format("%d-%d", profile.GetPackIndex() + 1, profile.GetLevelIndex() + 1).GetString());
    if (Engine::Controls::CControlsManager* manager = dialog.GetManager())
        manager->SetModalControl(&dialog);
}

void CPartMainMenu::OpenOptionsDialog()
{
    COptionsDlg& dialog = OpenSubDialog(*m_pApp, *m_pPlaceFile, "options_dlg", false, m_pOptionsDlg, &m_pOpenDlg);
    dialog.SetFont(m_pSmallFont.Get(), true);
    dialog.SetConfig(dynamic_cast<CGameConfigFile*>(m_pApp->GetConfigFile()));
    dialog.SetThumbSprites(m_pMenuSprites.Get());
    for (int id : {int(OPTIONS_CAPTION), int(OPTIONS_OK), int(OPTIONS_CLOSE)})
        SetChildFont(dialog, id, m_pMenuFont.Get());
    if (Engine::Controls::CControlsManager* manager = dialog.GetManager())
        manager->SetModalControl(&dialog);
}

void CPartMainMenu::OpenWallpaperDialog()
{
    CRulesDlg& dialog = OpenSubDialog(*m_pApp, *m_pPlaceFile, "rules_dlg", false, m_pWallpaperDlg, &m_pOpenDlg);
    dialog.SetFont(m_pMenuFont.Get(), true);
    int pack = 0;
    int level = 0;
    int completion = 0;
    if (const CPlayerProfile* profile = m_pApp->GetCurrentProfile())
    {
        pack = profile->GetPackIndex();
        level = profile->GetLevelIndex();
        completion = profile->GetCompletion();
    }
    // Wallpapers open with progress. Pack 3 at level 2 gives n = 3, enabling four and checking the
    // fourth button. Pack 0 at level 1, or no profile, gives n = -1, enabling none and checking
    // none. Any completion opens all of them.
    int n = level >= 2 ? pack : pack - 1;
    if (completion > 0)
        n = ALL_WALLPAPERS;
    dialog.EnableWallpapers(n + 1);
    if (n >= 0)
    {
        // The checked button is clamped to the last of WALLPAPER_COUNT buttons.
        ref_ptr<CBaseControl> button = dialog.GetChildByID(WALLPAPER_FIRST + std::min(n, WALLPAPER_COUNT - 1));
        dialog.CheckRadioButton(button.Get());
    }
    SetChildFont(dialog, WALLPAPER_CAPTION, m_pMenuFont.Get());
    if (Engine::Controls::CControlsManager* manager = dialog.GetManager())
        manager->SetModalControl(&dialog);
}

void CPartMainMenu::OpenPlayersDialog()
{
    CPlayersDlg& players = OpenSubDialog(*m_pApp, *m_pPlaceFile, "players_dlg", false, m_pPlayersDlg, &m_pOpenDlg);
    CEditNameDlg& name = OpenSubDialog(*m_pApp, *m_pPlaceFile, "editname_dlg", false, m_pNameDlg,
                                       static_cast<ref_ptr<CPuzzleDlg>*>(nullptr));
    name.m_bFromPlay = 0;
    players.SetFont(m_pMenuFont.Get(), true);
    name.SetFont(m_pMenuFont.Get(), true);
    SetChildFont(name, NAME_EDIT, m_pSmallFont.Get());
    name.m_pOwner = &players;
    players.m_pNameDlg = &name;
    SetChildFont(name, NAME_CAPTION, m_pMenuFont.Get());
    if (Engine::Controls::CControlsManager* manager = players.GetManager())
        manager->SetModalControl(&players);
    // The name dialog starts hidden; the players dialog is the modal one and the owner of the name
    // dialog.
    name.ModifyStyle(STYLE_VISIBLE, 0);
}

// -------------------------------------------------------------------------------------------------
// Draw

void CPartMainMenu::FillScreen(Engine::Graphics::CGraphics& graphics, float alpha)
{
    ::FillScreen(graphics, m_pBlank.Get(), alpha);
}

void CPartMainMenu::RenderEmitters(const CEmittersRef& emitters)
{
    if (emitters)
        emitters->Render();
}

void CPartMainMenu::DrawClouds(Engine::Graphics::CGraphics& graphics)
{
    CPlaceLayer* clouds = m_pPlaceFile->FindLayer("clouds");
    // Clouds are skipped without the layer and when the graphics draws through dirty rects.
    if (!clouds || graphics.UsesDirtyRects())
        return;
    const double seconds = Engine::CSystemTimer::GetInstance().GetSeconds();
    // The clouds overlap: each over the ones before it.
    Engine::Graphics::CSpriteBatch batch(&graphics, Engine::Graphics::BATCH_IN_ORDER);
    for (PlaceSDK::CPlaceObject* element : clouds->GetLayer()->GetObjects())
    {
        Engine::Graphics::PlaceFile::CPlaceSpriteObject& cloud = CPlaceObject::FromElement(element)->AsSpriteObject();
        const float velocity = cloud.GetFloatProperty("velocity");
        float left = 0.0f, top = 0.0f;
        cloud.GetTopLeft(left, top);
        // Each cloud drifts at its own "velocity" from its placed left edge, wrapping every
        // period. With x = 750, copies land at 1550, 750 and -50, so the area around one period is
        // covered while one copy scrolls off.
        const float x = static_cast<float>(std::fmod(seconds * velocity + left, static_cast<double>(CLOUDS_PERIOD)));
        for (int k = -1; k <= 1; ++k)
            QueueSprite(batch, cloud.GetSprite(), x - k * CLOUDS_PERIOD, top, 1.0f, 1.0f, WHITE,
                        Engine::Graphics::DRAW_SMOOTH, false);
    }
    batch.FlushIfBatching();
}

void CPartMainMenu::DrawWelcome(Engine::Graphics::CGraphics& graphics)
{
    Engine::CLocaleManager& locale = *m_pApp->CGameApplicationBase::m_pLocaleManager;
    Engine::CWideString text;
    // With a profile, the text is the welcome string, the name and "!"; otherwise it is the
    // no-name string, centred in the "player_name" box.
    if (const CPlayerProfile* profile = m_pApp->GetCurrentProfile())
        text = locale.FindStringW("MENU_WELCOME") + Engine::UTF8ToWide(profile->GetName().GetString()) +
               Engine::UTF8ToWide("!");
    else
        text = locale.FindStringW("MENU_WELCOME_NO_NAME");
    CPlaceObject& box = m_pPlaceFile->GetLayer("front").GetObject("player_name");
    float left = 0.0f, top = 0.0f, width = 0.0f, height = 0.0f;
    box.GetTopLeft(left, top);
    box.GetSize(width, height);
    Engine::Graphics::CTextRenderer renderer(&graphics);
    renderer.SetFont(m_pMenuFont.Get());
    renderer.SetColor(WHITE);
    renderer.DrawText(left, top, text.GetString(), text.GetLength(), width, height, 1.0f, 1.0f, TEXT_CENTRED, 0);
    if (renderer.GetBatch())
        renderer.GetBatch()->FlushIfBatching();
}

void CPartMainMenu::DrawCopyright(Engine::Graphics::CGraphics& graphics)
{
    Engine::CLocaleManager& locale = *m_pApp->CGameApplicationBase::m_pLocaleManager;
    const Engine::CWideString text =
        locale.HasString("COPYRIGHT") ? locale.FindStringW("COPYRIGHT") : Engine::UTF8ToWide(BUILT_IN_COPYRIGHT);
    Engine::Graphics::CTextRenderer renderer(&graphics);
    renderer.SetFont(m_pSmallFont.Get());
    renderer.SetColor(WHITE);
    renderer.DrawText(COPYRIGHT_X, COPYRIGHT_Y, text.GetString(), text.GetLength(), 0.0f, 0.0f, 1.0f, 1.0f,
                      TEXT_RIGHT_BOTTOM, 0);
    if (renderer.GetBatch())
        renderer.GetBatch()->FlushIfBatching();
}

void CPartMainMenu::DrawPublisherLogo(Engine::Graphics::CGraphics& graphics)
{
    CPlaceObject* place = m_pPlaceFile->GetLayer("front").FindObject("publisher_logo");
    if (!place)
        return;
    float left = 0.0f, top = 0.0f;
    place->GetTopLeft(left, top);
    Engine::Graphics::CSpriteBatch batch(&graphics);
    QueueSprite(batch, m_pMenuSprites->GetSprite("publisher_logo"),
                static_cast<float>(Engine::Graphics::PlaceFile::RoundPlaceCoordinate(left)),
                static_cast<float>(Engine::Graphics::PlaceFile::RoundPlaceCoordinate(top)), 1.0f, 1.0f, WHITE, 0,
                false);
    batch.FlushIfBatching();
}

void CPartMainMenu::DrawPreview(Engine::Graphics::CGraphics& graphics)
{
    if (!m_pWallpaperDlg || (!Alive(m_pPreviewIn) && !Alive(m_pPreviewOut)))
        return;
    Engine::Graphics::CSprite* wallpapers = m_pMenuSprites->GetSprite("wallpapers");
    // A negative choice shows frame 0.
    wallpapers->SetFrame(std::max(0, m_pWallpaperDlg->GetChosenWallpaper()));
    int width = 0, height = 0;
    wallpapers->GetFrameSize(width, height);
    if (width <= 0 || height <= 0)
        return;
    const Engine::Graphics::CGraphics::CParams& params = graphics.GetParams();
    Engine::Graphics::CSpriteBatch batch(&graphics);
    // The wallpaper is stretched to the screen on each axis; an 800x600 frame on a 1024x768 screen
    // scales by 1.28 in both. A frame without size draws nothing.
    QueueSprite(batch, wallpapers, 0.0f, 0.0f, static_cast<float>(params.m_nWidth) / width,
                static_cast<float>(params.m_nHeight) / height, WhiteWithAlpha(GetPreviewOpacity()), 0, false);
    batch.FlushIfBatching();
}

void CPartMainMenu::Draw()
{
    Engine::Graphics::CGraphics* graphics = m_pApp->GetGraphics();
    Engine::Controls::CControlsManager* controls = m_pApp->GetGameControlsManager();
    auto blend = [graphics]() {
        graphics->SetBlendPair(Engine::Graphics::BLEND_SRC_ALPHA, Engine::Graphics::BLEND_INV_SRC_ALPHA);
        graphics->EnableAlphaBlend();
    };
    blend();
    CPlaceLayer& back = m_pPlaceFile->GetLayer("back");
    back.GetObject("back").Draw(0.0f, 0.0f, true, 1.0f);
    RenderEmitters(m_pHoleEmitters);
    RenderEmitters(m_pBackEmitters);
    DrawClouds(*graphics);
    back.GetObject("back_front").Draw(0.0f, 0.0f, true, 1.0f);
    // The progress control is hidden in the first control pass and drawn alone after the logo and
    // canvas, with global alpha at m_fMenuProgress.
    ref_ptr<CBaseControl> progressControl = m_pMainDlg ? m_pMainDlg->FindChildByID(MENU_PROGRESS_CONTROL) : nullptr;
    // First control pass: the main dialog is visible and any open sub-dialog is hidden, so the
    // scene's front layers, the texts and the shade all lie over the main dialog.
    if (m_pMainDlg)
        m_pMainDlg->ModifyStyle(0, STYLE_VISIBLE);
    if (Alive(m_pOpenDlg))
        m_pOpenDlg->ModifyStyle(STYLE_VISIBLE, 0);
    if (progressControl)
        progressControl->ModifyStyle(STYLE_VISIBLE, 0);
    if (controls)
        controls->DrawControl(nullptr, nullptr);
    back.GetObject("logo").Draw(0.0f, 0.0f, true, 1.0f);
    back.GetObject("canvas").Draw(0.0f, 0.0f, true, 1.0f);
    blend();
    if (progressControl && controls)
    {
        graphics->SetGlobalAlpha(std::clamp(m_fMenuProgress, 0.0f, 1.0f));
        progressControl->ModifyStyle(0, STYLE_VISIBLE);
        controls->DrawControl(progressControl.Get(), nullptr);
        graphics->SetGlobalAlpha(1.0f);
    }
    m_pPlaceFile->GetLayer("front").Draw(0.0f, 0.0f, 1.0f);
    m_pPlaceFile->GetLayer("front2").Draw(0.0f, 0.0f, 1.0f);
    RenderEmitters(m_pFrontEmitters);
    blend();
    DrawWelcome(*graphics);
    DrawCopyright(*graphics);
    DrawPublisherLogo(*graphics);
    if (m_fShade > 0.0f)
        FillScreen(*graphics, m_fShade);
    // Second control pass: only the open sub-dialog is visible, so it draws above the shade. The
    // main dialog is then made visible again.
    if (m_pMainDlg)
        m_pMainDlg->ModifyStyle(STYLE_VISIBLE, 0);
    if (Alive(m_pOpenDlg))
        m_pOpenDlg->ModifyStyle(0, STYLE_VISIBLE);
    if (controls)
        controls->DrawControl(nullptr, nullptr);
    if (m_pMainDlg)
        m_pMainDlg->ModifyStyle(0, STYLE_VISIBLE);
    DrawPreview(*graphics);
    // The screen fade goes over everything, the preview included.
    if (Alive(m_pScreenFade))
    {
        blend();
        FillScreen(*graphics, m_pScreenFade->GetValue());
    }
}
