// The play screen's tick: the level flow around the record and the level end.

#include "engine/app/InputManager.h"
#include "engine/app/MemoryLeakTracker.h"
#include "engine/controls/ControlsBuilder.h"
#include "engine/controls/ControlsManager.h"
#include "engine/controls/Desktop.h"
#include "engine/core/Exception.h"
#include "engine/graphics/Graphics.h"
#include "engine/particles/ZeltFile.h"
#include "engine/particles/ZeltParticleEmitter.h"
#include "engine/placefile/PlaceObjects.h"
#include "engine/scene/Scene.h"
#include "game/field/FieldObjects.h"
#include "game/field/FieldItem.h"
#include "game/field/GameState.h"
#include "game/field/PlayerProfile.h"
#include "game/screens/GameApplication.h"
#include "game/screens/LevelDlgs.h"
#include "game/screens/PartGame.h"
#include "game/screens/PuzzleMessageDlg.h"

#include <algorithm>
#include <cmath>

using Engine::ref_ptr;
using Engine::Controls::CBaseControl;
using Engine::Controls::STATE_INACTIVE;
using Engine::Controls::STYLE_VISIBLE;
using Engine::KeyFramer::CEndlessTimeSpan;

namespace
{
// Engine key codes.
constexpr int KEY_ESCAPE = 1;
constexpr int KEY_F4 = 0x3E;
// Top-menu and game-menu commands.
constexpr int TOP_MENU = 1001;
constexpr int TOP_RESTART = 1002;
constexpr int TOP_ACTION = 1003;
// The game menu's commands reuse the top menu's values, but they are read from the game menu's own
// m_nCommand, so the two sets are never compared against each other.
constexpr int MENU_CONFIRM = 1001;
constexpr int MENU_CANCEL = 1002;
// An open scene range counts its end here.
constexpr double OPEN_RANGE_END = 2147483392.0;

// Destroys the dialog only while the controls layer still counts it alive, so a dialog already
// destroyed elsewhere is passed over.
void CloseDialog(CBaseControl* dialog)
{
    if (CBaseControl::IsAlive(dialog))
        dialog->Destroy();
}

// Gives the address of the command field of whichever of the two menu dialog types the pointer
// holds, so callers can both read it and clear it; any other type, or a null pointer, yields
// nullptr through dynamic_cast.
int* CommandOf(CPuzzleDlg* dialog)
{
    if (auto* top = dynamic_cast<CGameTopMenuDlg*>(dialog))
        return &top->m_nCommand;
    if (auto* menu = dynamic_cast<CGameMenuDlg*>(dialog))
        return &menu->m_nCommand;
    return nullptr;
}

// True only on the tick a key goes down: it must be down now while WasKeyDown reports it not, so
// holding the key fires once. A missing input manager gives false.
bool HasKeyEdge(Engine::Input::CInputManager* input, int key)
{
    return input && input->GetKeyboard().IsKeyDown(key) && !input->GetKeyboard().WasKeyDown(key);
}

// The length of one pass of the scene's playback range.
double GetSceneLength(const Engine::Scene::CScene& scene)
{
    const Engine::Scene::CPlaybackTime& playback = scene.m_PlaybackTime;
    double end = playback.GetTimeRangeEnd();
    // An infinite range end is replaced by OPEN_RANGE_END before the division. A range from 0 to
    // 10 at rate 2 gives a length of 5.
    if (!std::isfinite(end))
        end = OPEN_RANGE_END;
    return (end - playback.m_fRangeStart) / playback.m_fRate;
}

// Throws instead of returning null, so every dialog-opening call can dereference the builder
// directly.
Engine::Controls::CControlsBuilder& Builder(CGameApplication& application)
{
    Engine::Controls::CControlsBuilder* builder = application.GetGameControlsBuilder();
    if (!builder)
        throw Engine::CException("CPartGame : FAILED : No controls builder");
    return *builder;
}
} // namespace

// Gives 0 when the top menu is missing or is not a menu dialog. Otherwise it gives the menu's last
// command, which stays set until UpdateGameMenu clears it.
int CPartGame::GetPressedTopMenuId() const
{
    const int* command = CommandOf(m_pTopMenu.Get());
    return command ? *command : 0;
}

// Changes only the STATE_INACTIVE bit and leaves the other style bits alone; a dead top menu is
// skipped.
void CPartGame::SetTopMenuInactive(bool inactive)
{
    if (CBaseControl::IsAlive(m_pTopMenu.Get()))
        m_pTopMenu->ModifyStyle(STATE_INACTIVE, inactive ? STATE_INACTIVE : 0);
}

// The code is held rather than applied: Update copies it into m_nExitCode only once this curve
// reports finished. The curve has no parent span, so Update advances it by hand every tick.
void CPartGame::StartExitFade(double time, int code)
{
    m_nPendingExitCode = code;
    m_pExitFadeCurve = new CCurve(nullptr, 0.0f, 1.0f, time, EXIT_FADE_DURATION, 0.0, 0.0);
}

// Builds a full-screen letters dialog on the desktop, sized to the graphics mode, with the start
// font and the given text id. Callers keep the result in a member and poll IsAnimationDone. Throws
// when there is no controls manager.
ref_ptr<CPuzzleMessageLettersDlg> CPartGame::CreateLetters(const char* window, const char* textId)
{
    Engine::Controls::CControlsManager* controls = m_pApplication->GetGameControlsManager();
    if (!controls)
        throw Engine::CException("CPartGame : FAILED : No controls manager");
    ref_ptr<CPuzzleMessageLettersDlg> dialog = new CPuzzleMessageLettersDlg();
    const Engine::Graphics::CGraphics::CParams& params = m_pGraphics->GetParams();
    dialog->Create(controls, controls->GetDesktop().Get(), 0, 0, params.m_nWidth, params.m_nHeight, window,
                   LETTERS_STYLE, -1);
    dialog->SetFont(m_pStartFont.Get(), false);
    dialog->m_sTextId = textId;
    return dialog;
}

// -------------------------------------------------------------------------------------------------
// The tick

void CPartGame::Update(double time, double step)
{
    // 1.
    if (m_bPackEndScene)
    {
        // A negative pack-end time is held at 0. The level place's scene and its particles follow
        // m_dPackEndSceneTime, which FinishLevel advances, rather than the screen clock.
        const double sceneTime = std::max(0.0, m_dPackEndSceneTime);
        m_pLevelPlace->SetTime(sceneTime);
        m_pLevelPlace->UpdateParticles(0.0f, 0.0f, sceneTime, step);
    }
    // 2.
    UpdateIdleAnimation(step);
    // 3.
    if (HasKeyEdge(m_pApplication->CGameApplicationBase::m_pMouseInput, KEY_F4))
        Engine::GetMemoryLeakTracker().ReportLeaks();
    // 4.
    UpdateEffects(time, step);
    // 5.
    if (m_nExitCode == EXIT_STORY || m_nExitCode == EXIT_GAME_OVER)
        return;
    // 6.
    if (!IsLive(m_pRootTime))
    {
        // Runs on the first tick, or whenever the root span has died. It creates the root span at
        // the current time and resets the level flow: play phase, clock at rest, the ready letters
        // still to come, the next level appearing for the first time. It also opens the top menu.
        // The steps above this still run after a story or game-over exit code has stopped the rest
        // of the tick.
        m_pRootTime = new CEndlessTimeSpan(nullptr, time);
        m_pRootTime->Update(time, step);
        m_dTimeLeft = CLOCK_AT_REST;
        m_nPhase = PHASE_PLAY;
        m_bReadyDone = false;
        m_bFirstAppear = true;
        OpenPuzzleDialog(m_pTopMenu, Builder(*m_pApplication), *m_pGamePlace, "top_menu_dlg", false, false,
                         [this](CPuzzleDlg& dialog) { dialog.SetFont(m_pTopMenuFont.Get(), false); });
        // m_pTopMenuDlg keeps a second, raw pointer to the same dialog.
        m_pTopMenuDlg = m_pTopMenu.Get();
    }
    // 7.
    UpdateTimeLow();
    // 8. No level starts while the exit fade runs.
    if (m_nPhase == PHASE_PLAY && !IsLive(m_pLevelTime) && !IsLive(m_pExitFadeCurve))
        StartLevel();
    // 9.
    if (!IsLive(m_pLevelTime) && (m_nPhase == PHASE_OVER || (m_nPhase == PHASE_PACK_WON && m_pWinDlg)))
        StartDisappearance();
    // 10.
    m_fDim = IsLive(m_pDimCurve) ? m_pDimCurve->GetValue() : 0.0f;
    m_pRootTime->Update(time, step);
    // Each value is copied only while its curve is live, so a field keeps its last value after its
    // curve dies. The dim is the exception: it falls to 0.
    if (IsLive(m_pRelicCurve))
        m_fRelicOffset = m_pRelicCurve->GetValue();
    if (IsLive(m_pFieldAlphaCurve))
        m_fFieldAlpha = m_pFieldAlphaCurve->GetValue();
    if (IsLive(m_pBackgroundCurve))
        m_fBackgroundFade = m_pBackgroundCurve->GetValue();
    if (IsLive(m_pItemsCurve))
        m_fItemsAppear = m_pItemsCurve->GetValue();
    // 11.
    if (IsLive(m_pExitFadeCurve) && m_pExitFadeCurve->IsFinished())
    {
        // The exit code takes effect only once the fade has ended, and the top menu is made active
        // again at that point.
        m_nExitCode = m_nPendingExitCode;
        SetTopMenuInactive(false);
    }
    // 12. - 14.
    UpdateGameMenu(time);
    // 15.
    if (IsLive(m_pExitFadeCurve))
        m_pExitFadeCurve->Update(time, step);
    // 16.
    m_pGameState->UpdateRowAppear(m_fItemsAppear);
    // 17.
    UpdateField(time, step);
    // 18.
    UpdateStatistics();
    // 19.
    UpdateTransition(time, step);
}

// Creates the field and background effect managers lazily, on the first tick that has a particle
// system, each loading its own effects file. The time-line emitter is then made from the field
// effects. On every tick, each existing manager first retires its finished emitters, then prepares
// and moves the rest at the tick's time.
void CPartGame::UpdateEffects(double time, double step)
{
    Engine::Particles::CZeltParticleSystem* particles = m_pApplication->CGameApplicationBase::m_pParticleSystem;
    if (!m_pFieldEffectManager && particles)
    {
        m_pFieldEffectManager = new Engine::Particles::CZeltFileLocalManager(particles);
        m_pFieldEffects = m_pFieldEffectManager->LoadFile("zelt/game.ezelt", true);
    }
    if (!m_pBackEffectManager && particles)
    {
        m_pBackEffectManager = new Engine::Particles::CZeltFileLocalManager(particles);
        m_pBackEffects = m_pBackEffectManager->LoadFile("zelt/game_back.ezelt", true);
    }
    if (!m_pTimeLineEmitter && m_pFieldEffects)
        m_pTimeLineEmitter = m_pFieldEffects->CreateEmitter("time_line", static_cast<float>(time));
    // A manager not yet created is skipped, so this loop does nothing until a particle system
    // exists.
    for (Engine::Particles::CZeltFileLocalManager* manager : {m_pFieldEffectManager.Get(), m_pBackEffectManager.Get()})
    {
        if (!manager)
            continue;
        manager->UpdateFinished(static_cast<float>(time));
        manager->RemoveFinishedEmitters();
        manager->Prepare(static_cast<float>(time), static_cast<float>(step));
        manager->Move(static_cast<float>(time), static_cast<float>(step));
    }
}

// While the clock is low, plays the warning sound once per period, aligned to whole periods of the
// clock. When the clock is not low, the event is dropped, so the next low stretch builds a fresh
// one.
void CPartGame::UpdateTimeLow()
{
    if (!IsTimeLow())
    {
        m_pTimeLowEvent.Reset();
        return;
    }
    const double period = m_fTimeLowPeriod;
    if (!IsLive(m_pTimeLowEvent))
        m_pTimeLowEvent = new Engine::KeyFramer::COneTimeEvent(
            m_pRootTime.Get(), period - 1.0 - std::fmod(GetClockSeconds(), period));
    if (m_pTimeLowEvent->IsDue())
    {
        const double start = m_pTimeLowEvent->GetStart();
        // Moves the start forward by just enough whole periods to reach the current time, then
        // re-arms the event. Start 1.5, period 4 and current 7 give ceil(5.5 / 4) = 2, so the new
        // start is 9.5. A late tick skips the periods it missed instead of sounding once for each.
        m_pTimeLowEvent->SetStart(start + period * std::ceil((m_pTimeLowEvent->GetCurrentTime() - start) / period));
        m_pTimeLowEvent->SetFired(false);
        if (m_pSoundPart)
            m_pSoundPart->PlayFX("time_low");
    }
}

void CPartGame::StartLevel()
{
    // 1.
    m_dTimeLeft = CLOCK_AT_REST;
    CPlayerProfile& profile = Profile();
    const int pack = profile.GetPackIndex();
    const int count = static_cast<int>(m_pLevelPack->m_Levels.size());
    const CLevelDesc& levelDesc = GetLevelDesc(profile.GetLevelIndex());
    // The map path uses this clamped index, counted from 1 in the file name. Pack index 0 and
    // level index 0 give "map/levels/level1-1.map".
    const int level = std::clamp(profile.GetLevelIndex(), 0, count - 1);
    // 2. The map and the record name the same level.
    const Engine::CString path = Engine::CString::Format("map/levels/level%d-%d.map", pack + 1, level + 1);
    // A map is fetched only when none is held or the held one has another resource name.
    // FinishLevel drops the map after each level.
    if (!m_pLevelMap || m_pLevelMap->GetResourceName() != Engine::MakeResourceName(path.GetString()))
        m_pLevelMap = m_pMapFiles->GetMapFile(path.GetString());
    // 3. The names the level's record gives (its music, its pack's corner set, the relics of the
    // levels before) are looked up in the screen's files: a refusal's line before says which.
    const char* where = "CPartGame::StartLevel()";
    // The music plays only when there is a sound part. A failure is reported with the level and
    // the music name built by the first lambda.
    if (m_pSoundPart)
        RunNamingLevelValue(
            where,
            [&] {
                return Engine::CString::Format("level %d-%d : music '%s'", pack + 1, level + 1,
                                               levelDesc.m_sMusic.GetString());
            },
            [&] { m_pSoundPart->PlayMusic(levelDesc.m_sMusic.GetString(), -1.0); });
    // 4. The level takes the player's clicks on the field from its start; a screen opened on a
    // saved level has cleared no level before that would have allowed them.
    m_bMenuForAction = false;
    m_bAcceptInput = true;
    // The field is built from the level record and the map before the pack's corners are added.
    m_pGameState->BuildLevel(m_pLevelPack, const_cast<CLevelDesc*>(&levelDesc), m_pLevelMap, 0, 0);
    RunNamingLevelValue(
        where, [&] { return Engine::CString::Format("pack %d : corners %d", pack + 1, m_pLevelPack->m_nCorners); },
        [&] { m_pGameState->BuildCorners(); });
    // 5.
    if (!m_bRelicsPlaced)
    {
        // The flag is set first, so relics, score, super bonuses and hints are loaded from the
        // profile only once while it stays set. Later levels and retries keep the game state's own
        // values.
        m_bRelicsPlaced = true;
        int relics = 0;
        // Relics are the sum over every level before the current one: at level index 2 this adds
        // the counts of levels 0 and 1.
        for (int i = 0; i < profile.GetLevelIndex(); ++i)
            relics += GetLevelDesc(i).m_nRelics;
        RunNamingLevelValue(
            where,
            [&] {
                return Engine::CString::Format("levels %d-1 to %d-%d : relics %d in all", pack + 1, pack + 1,
                                               profile.GetLevelIndex(), relics);
            },
            [&] { m_pGameState->CreateCollectedRelics(relics); });
        m_pGameState->relicCountAtStart = relics;
        m_pGameState->score = profile.GetScore();
        m_dShownScore = profile.GetScore();
        std::vector<int> counts;
        // One count per super-bonus kind, in kind order, is read from the profile.
        for (int k = 0; k < CPlayerProfile::SUPER_BONUS_KINDS; ++k)
            counts.push_back(profile.GetSuperBonus(k));
        m_pGameState->CreateSuperBonuses(counts);
        for (int i = 0; i < CPlayerProfile::HINT_COUNT; ++i)
        {
            m_pGameState->hintSlots[i].shown = profile.m_HintShown[i];
            m_pGameState->hintSlots[i].time = profile.m_HintTimes[i];
        }
    }
    // 6.
    m_pGameState->scoreAtStart = profile.GetScore();
    // These snapshots are taken at every level start, retries included. OpenStatistics hands
    // scoreAtStart to the statistics as the starting score.
    std::copy(std::begin(m_pGameState->hintSlots), std::end(m_pGameState->hintSlots),
              std::begin(m_pGameState->hintSlotsAtStart));
    // 7.
    m_pLevelTime = new CEndlessTimeSpan(m_pRootTime.Get(), 0.0);
    // 8.
    MakeLevelCurves(true);
    // 9.
    m_dTimeLeft = GetLevelTime();
}

// Builds all of a level's fade curves on the current level span, which both callers have just
// replaced. With appear false, the field and the items fade from 1 to 0 and the relic and
// background curves stay flat at 0. With appear true, the field, items and time bar rise from 0 to
// 1. Only on the screen's first appearance does the background fade out from 1 while the relic
// slides in from minus its rounded width.
void CPartGame::MakeLevelCurves(bool appear)
{
    const CGameSettings& settings = m_pApplication->m_Settings;
    auto get = [&settings](const char* name) { return static_cast<double>(settings.GetFloat(name)); };
    // UpdateField and UpdateTransition wait on this span's AreChildrenDone, so these curves set
    // how long an appearance or a disappearance lasts.
    CEndlessTimeSpan* span = m_pLevelTime.Get();
    if (!appear)
    {
        m_pRelicCurve = new CCurve(span, 0.0f, 0.0f, 0.0, 0.0, 0.0, 0.0);
        m_pBackgroundCurve = new CCurve(span, 0.0f, 0.0f, 0.0, 0.0, 0.0, 0.0);
        m_pFieldAlphaCurve = new CCurve(span, 1.0f, 0.0f, get("level_field_alpha_disappear_start_time"),
                                        get("level_field_alpha_disappear_time"), 1.0, 0.0);
        m_pItemsCurve = new CCurve(span, 1.0f, 0.0f, get("level_items_disappear_start_time"),
                                   get("level_items_disappear_time"), 0.0, 0.0);
        return;
    }
    if (m_bFirstAppear)
    {
        m_pBackgroundCurve = new CCurve(span, 1.0f, 0.0f, 0.0, get("level_background_appear_time"), 0.0, 0.0);
        float width = 0.0f, height = 0.0f;
        m_pRelicObject->GetSize(width, height);
        // The width is rounded to the nearest pixel: 63.6 gives 64, so the relic starts 64 to the
        // left of its place.
        const float w = std::floor(width + 0.5f);
        m_pRelicCurve = new CCurve(span, -w, 0.0f, get("level_relic_appear_start_time"), get("level_relic_appear_time"),
                                   0.0, 1.0);
    }
    else
    {
        m_pRelicCurve = new CCurve(span, 0.0f, 0.0f, 0.0, 0.0, 0.0, 0.0);
        m_pBackgroundCurve = new CCurve(span, 0.0f, 0.0f, 0.0, 0.0, 0.0, 0.0);
    }
    m_pFieldAlphaCurve = new CCurve(span, 0.0f, 1.0f, get("level_field_alpha_appear_start_time"),
                                    get("level_field_alpha_appear_time"), 0.0, 1.0);
    m_pItemsCurve = new CCurve(span, 0.0f, 1.0f, get("level_items_appear_start_time"), get("level_items_appear_time"),
                               0.0, 0.0);
    // The time bar fills over TIME_BAR_FILL, starting with the level span.
    m_pTimeBarCurve = new CCurve(span, 0.0f, 1.0f, 0.0, TIME_BAR_FILL, 0.0, 0.0);
}

// UpdatePlay drops m_pLevelTime when a level is won or lost, so Update calls this on the next
// tick. The fires are put out, and the fresh span carries only the disappearance curves that
// UpdateTransition waits on.
void CPartGame::StartDisappearance()
{
    PutOutFires();
    m_pLevelTime = new CEndlessTimeSpan(m_pRootTime.Get(), 0.0);
    MakeLevelCurves(false);
}

// Opens the game menu from the top menu or Escape, and acts on its confirm or cancel. Its numbered
// steps continue Update's.
void CPartGame::UpdateGameMenu(double time)
{
    const int pressed = GetPressedTopMenuId();
    // 12. Not while the level ends: the menu would cover the statistics that come up under it. A
    // command given then is dropped, so it does not open the menu over the next level.
    if (!m_pGameMenuDlg && IsLevelEnding())
    {
        if (int* command = CommandOf(m_pTopMenu.Get()))
            *command = 0;
    }
    else if (!m_pGameMenuDlg)
    {
        const bool escape = HasKeyEdge(m_pApplication->CGameApplicationBase::m_pMouseInput, KEY_ESCAPE);
        // Escape and the menu button open the menu only when the field's objects are at rest;
        // restart and action open it at once.
        if ((AreObjectsAtRest() && (escape || pressed == TOP_MENU)) || pressed == TOP_RESTART || pressed == TOP_ACTION)
        {
            // These sounds are stopped before the menu covers the field.
            if (m_pSoundPart)
                for (const char* sound : {"girl_water", "byr", "bonus_fly_akcent"})
                    m_pSoundPart->StopFX(sound);
            // This flag decides what confirm means later: perform the action, or quit.
            m_bMenuForAction = pressed == TOP_ACTION;
            CloseHintDialogs(time);
            OpenPuzzleDialog(m_pGameMenuDlg, Builder(*m_pApplication), *m_pGamePlace, "gamemenu_dlg", false, false,
                             [this](CPuzzleDlg& dialog) { dialog.SetFont(m_pMenuFont.Get(), true); });
            ShowMenuText(pressed);
            // The top menu's command is cleared so the same press does not reopen the menu after
            // it closes.
            if (int* command = CommandOf(m_pTopMenu.Get()))
                *command = 0;
            SetTopMenuInactive(true);
            const CGameSettings& settings = m_pApplication->m_Settings;
            // The dim curve rises to level_fade_alpha on the level span. It is dropped only once
            // the menu is gone and the curve has finished.
            m_pDimCurve = new CCurve(m_pLevelTime.Get(), 0.0f, settings.GetFloat("level_fade_alpha"), 0.0,
                                     settings.GetFloat("level_fade_time"), 0.0, 1.0);
        }
    }
    // 13.
    if (!m_pGameMenuDlg && IsLive(m_pDimCurve) && m_pDimCurve->IsFinished())
        m_pDimCurve.Reset();
    // 14.
    if (!m_pGameMenuDlg)
        return;
    int* command = CommandOf(m_pGameMenuDlg.Get());
    const int result = command ? *command : 0;
    // When the menu was opened for the action button, confirm closes it and sets
    // m_bActionConfirmed. Otherwise confirm starts the quit fade with EXIT_MENU.
    if (result == MENU_CONFIRM && m_bMenuForAction)
    {
        CloseDialog(m_pGameMenuDlg.Get());
        m_pGameMenuDlg.Reset();
        SetTopMenuInactive(false);
        m_bActionConfirmed = true;
    }
    else if (result == MENU_CONFIRM)
    {
        // The quit changes no counter and saves nothing.
        if (!IsLive(m_pExitFadeCurve))
        {
            // The guard keeps repeated confirm ticks from restarting the fade. The menu stays open
            // until the exit code takes over.
            StartExitFade(time, EXIT_MENU);
            SetTopMenuInactive(true);
        }
    }
    else if (result == MENU_CANCEL)
    {
        // Cancel clears any earlier action confirmation along with closing the menu.
        m_bActionConfirmed = false;
        CloseDialog(m_pGameMenuDlg.Get());
        m_pGameMenuDlg.Reset();
        SetTopMenuInactive(false);
    }
}

// During play, once every appear curve on the level span is done and no menu is open, this lights
// the fires, shows the ready letters once per level, waits for their animation, and only then runs
// UpdatePlay. Outside that case the field either gets a full update or only its animations.
void CPartGame::UpdateField(double time, double step)
{
    int mouseX = 0, mouseY = 0;
    if (Engine::Input::CInputManager* input = m_pApplication->CGameApplicationBase::m_pMouseInput)
    {
        mouseX = input->GetMouse().GetX();
        mouseY = input->GetMouse().GetY();
    }
    const bool appeared = IsLive(m_pLevelTime) && m_pLevelTime->AreChildrenDone();
    if (m_nPhase == PHASE_PLAY && appeared && !m_pGameMenuDlg)
    {
        LightFires(time);
        // m_bReadyDone is cleared by FinishLevel and when the root span is made, so each level
        // start shows the letters again.
        if (!m_pReadyDlg && !m_bReadyDone)
        {
            m_pReadyDlg = CreateLetters("Ready", "GAME_READY");
            if (m_pSoundPart)
                m_pSoundPart->PlayFX("get_ready");
            // While the ready letters are up, the game state is not updated at all, not even its
            // animations.
            return;
        }
        if (m_pReadyDlg)
        {
            if (m_pReadyDlg->IsAnimationDone())
            {
                CloseDialog(m_pReadyDlg.Get());
                m_pReadyDlg.Reset();
                m_bReadyDone = true;
            }
            return;
        }
        UpdatePlay(time, step, mouseX, mouseY);
        return;
    }
    // After play, a field that is not yet idle gets a full update so its moving pieces can settle.
    // Otherwise only the animations run; this includes play while the menu is open or the level is
    // still appearing.
    if (m_nPhase != PHASE_PLAY && !IsFieldIdle())
        m_pGameState->Update(m_pRootTime, mouseX, mouseY, time, step);
    else
        m_pGameState->UpdateAnimationsOnly(m_pRootTime, time, step);
}

void CPartGame::UpdatePlay(double time, double step, int mouseX, int mouseY)
{
    CGameState& state = *m_pGameState;
    state.Update(m_pRootTime, mouseX, mouseY, time, step);
    // The shown score: one step a tick towards the score.
    const double speed = m_pApplication->m_Settings.GetFloat("level_score_update_speed");
    // The shown score moves by at most speed per tick. With speed 5, shown 100 and score 112, it
    // reads 105, 110 and then 112.
    const double difference = state.score - m_dShownScore;
    if (difference > 0)
        m_dShownScore = std::min(m_dShownScore + speed, static_cast<double>(state.score));
    else if (difference < 0)
        m_dShownScore = std::max(m_dShownScore - speed, static_cast<double>(state.score));
    // The clock.
    Engine::Controls::CControlsManager* controls = m_pApplication->GetGameControlsManager();
    // The clock runs only while the desktop has at most one top-level child and the clock is not
    // held.
    const int dialogs = controls ? controls->GetDesktop()->CountTopLevelChildren() : 0;
    if (dialogs <= 1 && !IsClockHeld())
        m_dTimeLeft -= step;
    // Win, before the time-out.
    const bool idle = IsFieldIdle();
    // A win is checked first, so a field cleared on the tick the clock passes 0 counts as won.
    if (idle && IsLevelWon())
    {
        const int count = static_cast<int>(m_pLevelPack->m_Levels.size());
        // The level is the pack's last when the next index reaches the level count: index 4 of 5
        // levels.
        const bool last = Profile().GetLevelIndex() + 1 >= count;
        if (m_pSoundPart)
            m_pSoundPart->PlayFX(last ? "level_pack_end" : "level_end");
        m_nPhase = last ? PHASE_PACK_WON : PHASE_OVER;
        // Dropping the level span makes Update start the disappearance on the next tick.
        m_pLevelTime.Reset();
        m_pWinDlg = CreateLetters("", "GAME_WIN");
        return;
    }
    // A time-out waits for the field to go idle, so a cascade still running can win first. Lives
    // go down by one, and the game is over once they are negative: 0 lives become -1 and give
    // GAME_OVER.
    if (m_dTimeLeft < 0.0 && idle)
    {
        if (m_pSoundPart)
            m_pSoundPart->PlayFX("time_out");
        CPlayerProfile& profile = Profile();
        profile.SetLives(profile.GetLives() - 1);
        m_pLoseDlg = CreateLetters("", profile.GetLives() >= 0 ? "GAME_TIMEOUT" : "GAME_OVER");
        m_pLevelTime.Reset();
        m_nPhase = PHASE_OVER;
    }
    else if (state.noMoves)
    {
        if (m_pSoundPart)
            m_pSoundPart->PlayFX("time_out");
        // Running out of moves ends the level without taking a life.
        m_pLoseDlg = CreateLetters("", "GAME_NO_MOVES");
        m_pLevelTime.Reset();
        m_nPhase = PHASE_OVER;
    }
}

// -------------------------------------------------------------------------------------------------
// The level end

void CPartGame::UpdateStatistics()
{
    // While the statistics dialog is open, its shown total drives both the game state's score and
    // the shown score.
    if (!m_pStatDlg)
        return;
    m_pGameState->score = m_pStatDlg->GetShownTotal();
    m_dShownScore = m_pStatDlg->GetShownTotal();
    // At a pack's end, finished statistics are hidden but kept, and the phase becomes over.
    if (m_pStatDlg->m_bDone && m_nPhase == PHASE_PACK_WON)
    {
        m_pStatDlg->ModifyStyle(STYLE_VISIBLE, 0);
        m_nPhase = PHASE_OVER;
    }
}

// Opens the statistics layer and requires it to be a CGameStatDlg; otherwise it destroys the layer
// and throws. Then it sets fonts by child ID and fills in the level's figures.
void CPartGame::OpenStatistics()
{
    const double total = GetLevelTime();
    OpenPuzzleDialog(m_pStatDlgBase, Builder(*m_pApplication), *m_pGamePlace, "stat_dlg", false, false);
    m_pStatDlg = dynamic_cast<CGameStatDlg*>(m_pStatDlgBase.Get());
    if (!m_pStatDlg)
    {
        CloseDialog(m_pStatDlgBase.Get());
        m_pStatDlgBase.Reset();
        throw Engine::CException("CPartGame : FAILED : Layer '%s' does not make the statistics", "stat_dlg");
    }
    m_pStatDlg->m_pGame = this;
    m_pStatDlg->FadeIn();
    m_pStatDlg->SetFont(m_pMenuFont.Get(), true);
    for (int id : {1004, 1005, 1003, 1002, 1001})
        m_pStatDlg->GetChildByID(id)->SetFont(m_pScoreBigFont.Get(), false);
    m_pStatDlg->GetChildByID(1006)->SetFont(m_pTopMenuFont.Get(), false);
    const CGameState& state = *m_pGameState;
    // Time left is floored at 0. A total of 90 s with -2 left gives 0 left and 90 used. A total of
    // 90 s with 30.7 left gives 59 used (int of 59.3) and 30 whole seconds left.
    const double left = std::max(m_dTimeLeft, 0.0);
    m_pStatDlg->m_nDestroyed = state.destroyedItemCount;
    m_pStatDlg->m_nSecondsUsed = static_cast<int>(std::max(total - left, 0.0));
    m_pStatDlg->m_fSecondsLeft = left;
    m_pStatDlg->m_nSecondsLeft = static_cast<int>(left);
    m_pStatDlg->m_nScore = state.score;
    m_pStatDlg->m_nStartScore = state.scoreAtStart;
}

// Once the pack-end scene has started, FinishLevel runs every tick to advance it. Otherwise this
// waits for the level to be ending, its disappearance curves to be done, and the lose letters, the
// win letters or the statistics to have finished.
void CPartGame::UpdateTransition(double time, double step)
{
    if (m_bPackEndScene)
    {
        FinishLevel(time, step);
        return;
    }
    if (m_nPhase != PHASE_PACK_WON && m_nPhase != PHASE_OVER)
        return;
    if (!IsLive(m_pLevelTime) || !m_pLevelTime->AreChildrenDone())
        return;
    const bool ready = (m_pLoseDlg && m_pLoseDlg->IsAnimationDone()) || (m_pWinDlg && m_pWinDlg->IsAnimationDone()) ||
                       (m_pStatDlg && m_pStatDlg->m_bDone);
    if (ready)
        FinishLevel(time, step);
}

// Runs in stages across ticks. A loss resets the level for a retry or the game over. A win first
// opens the statistics; the next call, after they finish, moves on to the next level. At a pack's
// end, each tick advances the closing scene until it ends and the profile moves to the next pack.
void CPartGame::FinishLevel(double time, double step)
{
    CGameState& state = *m_pGameState;
    CPlayerProfile& profile = Profile();
    // 1., 2.
    if (m_pLoseDlg)
        state.PrepareRetry();
    else
        CommitHints();
    // The next level appears without the first-time relic slide, and it shows the ready letters
    // again.
    m_bFirstAppear = false;
    m_bReadyDone = false;
    // 3. A lost level: a retry, or the game over with one save of the reset profile.
    if (m_pLoseDlg)
    {
        m_pLevelTime.Reset();
        // The game over starts its fade once, saves the state's counters, hints and score into the
        // profile, resets the profile and saves the configuration.
        if (profile.GetLives() < 0)
        {
            if (!IsLive(m_pExitFadeCurve))
            {
                StartExitFade(time, EXIT_GAME_OVER);
                SetTopMenuInactive(true);
            }
            state.SaveCountersToProfile();
            state.SaveHintsToProfile();
            profile.SetScore(state.score);
            profile.ResetGameOver();
            m_pApplication->SaveConfig();
        }
        state.ClearLevel();
        m_pLevelMap.Reset();
        CloseDialog(m_pLoseDlg.Get());
        m_pLoseDlg.Reset();
        // Back to play: the next tick's StartLevel runs the same level index again, unless the
        // game-over fade is running, which holds it off.
        m_nPhase = PHASE_PLAY;
        return;
    }
    // 4. A won level: the statistics.
    if (!m_pStatDlg && !m_bPackEndScene)
    {
        if (m_pWinDlg)
        {
            OpenStatistics();
            state.ClearLevel();
            m_pLevelMap.Reset();
            CloseDialog(m_pWinDlg.Get());
            m_pWinDlg.Reset();
        }
        return;
    }
    // 5.
    if (m_pStatDlg)
    {
        // The final score is ten per destroyed item, plus whole seconds left, plus the score. For
        // example, 12 items, 30 s and 500 give 650.
        const int total = m_pStatDlg->m_nDestroyed * 10 + m_pStatDlg->m_nSecondsLeft + m_pStatDlg->m_nScore;
        state.score = total;
        m_dShownScore = total;
    }
    m_pLevelTime.Reset();
    // 6. The next level.
    const int count = static_cast<int>(m_pLevelPack->m_Levels.size());
    // The level index advances only inside the pack. The progress is saved, and the play phase
    // lets Update's StartLevel begin the next level.
    if (!m_bPackEnd && profile.GetLevelIndex() + 1 < count)
    {
        profile.SetLevelIndex(profile.GetLevelIndex() + 1);
        m_dTimeLeft = 0.0;
        state.extraTimeCount = 0;
        CloseDialog(m_pStatDlgBase.Get());
        m_pStatDlgBase.Reset();
        m_pStatDlg = nullptr;
        m_nPhase = PHASE_PLAY;
        SaveProgress();
        return;
    }
    // 7. The pack's end.
    if (!m_bPackEndScene)
    {
        m_bPackEnd = true;
        if (m_pSoundPart)
            m_pSoundPart->PlayFX(m_pLevelPack->m_sAnimFx.GetString());
    }
    CloseDialog(m_pStatDlgBase.Get());
    m_pStatDlgBase.Reset();
    m_pStatDlg = nullptr;
    m_bPackEndScene = true;
    // Once the exit fade runs, the scene time stops advancing.
    if (IsLive(m_pExitFadeCurve))
        return;
    SetTopMenuInactive(true);
    ref_ptr<Engine::Scene::CScene> scene = m_pLevelPlace->GetScene();
    // With no scene the length is 0, so the first tick ends the scene.
    const double length = scene ? GetSceneLength(*scene) : 0.0;
    m_dPackEndSceneTime += step;
    if (m_dPackEndSceneTime >= length)
    {
        // The scene time is held 0.001 below the length for the rest of the fade, so the scene
        // keeps showing its end.
        m_dPackEndSceneTime = length - 0.001;
        StartExitFade(time, EXIT_STORY);
        // For example, pack 0 with 5 levels at index 4: the index becomes 5, the shown level
        // becomes 4 and the shown pack 0, and the profile then moves to pack 1, level 0.
        profile.SetLevelIndex(profile.GetLevelIndex() + 1);
        m_dTimeLeft = 0.0;
        m_nShownPack = profile.GetPackIndex();
        m_nShownLevel = profile.GetLevelIndex() - 1;
        profile.SetPackIndex(profile.GetPackIndex() + 1);
        profile.SetLevelIndex(0);
        SaveProgress();
        m_pLevelTime.Reset();
    }
}
