/*
 * Runs the in-level part of the game. Init must run first: it builds this part's sprite, place and
 * map managers, loads the files for the current profile's pack, makes the locale fonts, and
 * creates the game state that every test and action here reads through m_pGameState. The tests
 * combine the state's flying, busy, falling and hint flags into rest, idle, clock-hold and win
 * checks. The actions start and stop fire emitters on burning static items, close and commit hint
 * slots and step the idle animation. The destructor closes any live dialogs, then drops its
 * references, deleting the game state before the file managers.
 */
#include "game/screens/PartGame.h"

#include "engine/app/SystemTimer.h"
#include "engine/controls/ControlsManager.h"
#include "engine/controls/Desktop.h"
#include "engine/controls/LocaleManager.h"
#include "engine/core/Exception.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/SpriteSource.h"
#include "engine/particles/ZeltFile.h"
#include "engine/particles/ZeltParticleEmitter.h"
#include "engine/placefile/PlaceObjects.h"
#include "engine/sprites/SprFile.h"
#include "game/field/FieldObjects.h"
#include "game/field/FieldStaticItem.h"
#include "game/field/FieldItem.h"
#include "game/field/GameState.h"
#include "game/field/PlayerProfile.h"
#include "game/screens/GameApplication.h"
#include "game/screens/GameDrawing.h"
#include "game/screens/LevelDlgs.h"
#include "game/screens/PuzzleMessageDlg.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

using Engine::ref_ptr;
using Engine::Controls::CBaseControl;

namespace
{
// A field width beyond any screen's text.
constexpr size_t MAX_FIELD_WIDTH = 64;

// Destroys a dialog only while it is still alive, so one the desktop has already destroyed is
// skipped.
void CloseDialog(CBaseControl* dialog)
{
    if (CBaseControl::IsAlive(dialog))
        dialog->Destroy();
}
} // namespace

CPartGame::CPartGame() : CPartGameBase(CGamePart::m_bShowCursor)
{
    // The cursor stays shown during this part.
    CGamePart::m_bShowCursor = true;
}

CPartGame::~CPartGame()
{
    // Live dialogs are destroyed before their references are released. m_pStatDlg and
    // m_pTopMenuDlg are plain pointers, so they are only cleared.
    for (CBaseControl* dialog : {static_cast<CBaseControl*>(m_pReadyDlg.Get()),
                                 static_cast<CBaseControl*>(m_pStatDlgBase.Get()),
                                 static_cast<CBaseControl*>(m_pLoseDlg.Get()), static_cast<CBaseControl*>(m_pWinDlg.Get()),
                                 static_cast<CBaseControl*>(m_pGameMenuDlg.Get()), static_cast<CBaseControl*>(m_pTopMenu.Get())})
        CloseDialog(dialog);
    m_pReadyDlg.Reset();
    m_pStatDlgBase.Reset();
    m_pStatDlg = nullptr;
    m_pLoseDlg.Reset();
    m_pWinDlg.Reset();
    m_pGameMenuDlg.Reset();
    m_pTopMenu.Reset();
    m_pTopMenuDlg = nullptr;
    // The game state was built on raw pointers to this part's place and sprite files, and it is
    // deleted before the managers that loaded them are released.
    delete m_pGameState;
    m_pGameState = nullptr;
    m_pLevelMap.Reset();
    m_pPlaceFiles.Reset();
    m_pMapFiles.Reset();
    m_pSpriteFiles.Reset();
}

// -------------------------------------------------------------------------------------------------
// Set-up

void CPartGame::Init(CGameApplication* application)
{
    // 1.
    m_pApplication = application;
    if (Engine::Sound::CSampleBank* bank = application->GetSoundBank())
        m_pSoundPart = bank->GetPart("game");
    application->ReportResources();
    // 2.
    m_pTimeLineEmitter.Reset();
    m_pFieldEffects.Reset();
    // 3.
    m_pGraphics = application->GetGraphics();
    m_pPlaceFiles = new Engine::Graphics::PlaceFile::CPlaceFileLocalManager(m_pGraphics);
    m_pSpriteFiles = new Engine::Graphics::SprFile::CSprFileLocalManager(m_pGraphics);
    m_pMapFiles = new Engine::Graphics::MapFile::CMapFileLocalManager(m_pGraphics);
    // 4.
    m_pFigureSprites = m_pSpriteFiles->LoadSprFile("spr/figures.spr");
    m_pCommonSprites = m_pSpriteFiles->LoadSprFile("spr/common.spr");
    // 5. A damaged or outdated profile plays what the level data has.
    application->ClampProfileProgress(Profile());
    const int pack = Profile().GetPackIndex();
    // Pack indices count from 0 and file names from 1, so pack 0 loads "spr/level1.spr".
    m_pLevelSprites = m_pSpriteFiles->LoadSprFile(Engine::CString::Format("spr/level%d.spr", pack + 1).GetString());
    // 6.
    m_pGamePlace = m_pPlaceFiles->GetPlaceFile("place/game.place", true);
    m_pGoPlace = m_pPlaceFiles->GetPlaceFile("place/game_go.place", true);
    m_pReadyPlace = m_pPlaceFiles->GetPlaceFile("place/game_ready.place", true);
    m_pLevelPlace =
        m_pPlaceFiles->GetPlaceFile(Engine::CString::Format("place/level%d.place", pack + 1).GetString(), true);
    // 7.
    m_pLevelPlace->GetLayer("background");
    // The pointer refers to an object inside the level place, which m_pLevelPlace keeps loaded.
    m_pRelicObject = &m_pLevelPlace->GetLayer("relic").GetObject("relic").AsSpriteObject();
    // 8.
    m_pGameSprites = m_pSpriteFiles->LoadSprFile("spr/game.spr");
    // 9.
    CreateLocaleFonts(*m_pGraphics, application->CGameApplicationBase::m_pLocaleManager,
                      {
                          {&m_pMenuFont, "main_menu_font", m_pCommonSprites.Get()},
                          {&m_pStartFont, "game_start_font", m_pCommonSprites.Get()},
                          {&m_pMainFont, "game_main_font", m_pGameSprites.Get()},
                          {&m_pScoreFont, "game_score_font", m_pGameSprites.Get()},
                          {&m_pScoreBigFont, "game_score_big_font", m_pCommonSprites.Get()},
                          {&m_pTopMenuFont, "main_menu_font", m_pCommonSprites.Get()},
                          {&m_pSmallFont, "main_menu_small_font", m_pCommonSprites.Get()},
                          {&m_pDialogFont, "game_dlg_font", m_pGameSprites.Get()},
                          {&m_pHintFont, "game_hint_font", m_pGameSprites.Get()},
                      },
                      "CPartGame::Init(...)");
    // The room-done dialog speaks in the game menu's font.
    m_pRoomDialogFont = m_pMenuFont;
    // 10.
    m_pLevelPack = &application->GetLevelPack(pack);
    // 11.
    m_pGameState = new CGameState(this, application, m_pGamePlace.Get(), m_pLevelPlace.Get(), m_pFigureSprites.Get(),
                                  m_pGameSprites.Get(), m_pLevelSprites.Get(), pack, &application->m_Settings);
    // 12.
    m_pSampleManager = new Engine::Sound::CSampleLocalManager(application->CGameApplicationBase::m_pSoundManager);
    // 13.
    if (m_pSoundPart && !m_pSoundPart->IsLoaded())
        m_pSoundPart->LoadSamples();
    m_pBlank = new Engine::Graphics::CPlainSprite(m_pGraphics);
}

CPlayerProfile& CPartGame::Profile() const
{
    CPlayerProfile* profile = m_pApplication->GetCurrentProfile();
    // Throws when there is no current player, so Init and every level query require a selected
    // profile.
    if (!profile)
        throw Engine::CException("CPartGame : FAILED : There is no current player profile");
    return *profile;
}

// -------------------------------------------------------------------------------------------------
// Services

const CLevelDesc& CPartGame::GetLevelDesc(int level) const
{
    // Any level index is clamped into the pack. With 5 levels, level 7 reads index 4 and level -1
    // reads index 0. Only an empty pack throws.
    const int count = static_cast<int>(m_pLevelPack->m_Levels.size());
    if (count == 0)
        throw Engine::CException("CPartGame : FAILED : Level pack %d has no levels", Profile().GetPackIndex() + 1);
    return m_pLevelPack->m_Levels[static_cast<size_t>(std::clamp(level, 0, count - 1))];
}

float CPartGame::GetLevelTime() const
{
    // Each extra-time grant adds RETRY_SECONDS to the level's own time; before the game state
    // exists only the base time counts.
    float time = GetLevelDesc(Profile().GetLevelIndex()).m_fTime;
    if (m_pGameState)
        time += RETRY_SECONDS * static_cast<float>(m_pGameState->extraTimeCount);
    return time;
}

void CPartGame::SaveProgress()
{
    // Counters, hints and score go into the profile first, and the application's save comes last.
    m_pGameState->SaveCountersToProfile();
    m_pGameState->SaveHintsToProfile();
    Profile().SetScore(m_pGameState->score);
    m_pApplication->SaveConfig();
}

double CPartGame::GetClockSeconds()
{
    // One timer is created on the first call and shared by all later calls. Microseconds times
    // 0.000001 give seconds, so 2,500,000 reads as 2.5.
    static Engine::CSystemTimer* clock = nullptr;
    if (!clock)
    {
        clock = new Engine::CSystemTimer();
        clock->Init();
        clock->SetMultiplier(1.0);
    }
    return static_cast<double>(clock->GetMicroseconds()) * 0.000001;
}

// -------------------------------------------------------------------------------------------------
// Tests of the level flow

bool CPartGame::AreRelicsFlying() const
{
    for (const ref_ptr<CCollectedRelic>& relic : m_pGameState->assembledRelics)
        if (relic->m_bFlying)
            return true;
    return false;
}

bool CPartGame::AreBonusesWaitingToFly() const
{
    for (const ref_ptr<CCollectedBonus>& bonus : m_pGameState->collectedBonuses)
        if (bonus->m_bFlying)
            return true;
    return false;
}

bool CPartGame::AreToolsInFlight() const
{
    for (const ref_ptr<CCollectedTool>& tool : m_pGameState->collectedTools)
        if (tool->m_bPointerHidden)
            return true;
    return false;
}

bool CPartGame::AreObjectsAtRest() const
{
    // True only when none of the six motion tests holds, so any busy stone, relic, tool or bonus
    // keeps the field from resting.
    return !m_pGameState->AreStonesBusy() && !AreRelicsFlying() && !m_pGameState->AreCollectedToolsBusy() &&
           !AreBonusesWaitingToFly() && !m_pGameState->AreCollectedBonusesBusy() && !AreToolsInFlight();
}

bool CPartGame::IsFieldIdle() const
{
    // Idle also needs no open hint, no falling columns and no live swap curve.
    if (m_pGameState->IsHintOpen() || !AreObjectsAtRest())
        return false;
    if (!m_pGameState->fallingColumns.empty())
        return false;
    return !IsLive(m_pGameState->swapCurve);
}

bool CPartGame::IsLevelEnding() const
{
    // A level that plays has its span from its start; the end drops it, and so does the move to
    // the next level, whose start makes a new one.
    return m_nPhase != PHASE_PLAY || !IsLive(m_pLevelTime);
}

bool CPartGame::IsLevelWon() const
{
    const CGameState& state = *m_pGameState;
    // A level that needs clearing is not won until its static items are gone. Beyond that, every
    // assembled relic must have arrived with none pending; empty lists count as arrived.
    if (state.levelDesc && state.levelDesc->m_bNeedClear && !state.AreStaticItemsCleared())
        return false;
    if (!state.pendingRelics.empty())
        return false;
    for (const ref_ptr<CCollectedRelic>& relic : state.assembledRelics)
        if (!relic->m_bArrived)
            return false;
    return true;
}

bool CPartGame::IsClockHeld() const
{
    return m_pGameState->exitRunning || AreRelicsFlying() || m_pGameState->IsHintOpen();
}

float CPartGame::GetTimeFraction() const
{
    // The base factor is 1, or 0 during the pack-end scene, and an active time-bar curve replaces
    // it. While the statistics dialog shows, its bonus progress drains the bar. With 30 seconds
    // left of 60, no curve and no dialog, the result is 0.5.
    double a = m_bPackEndScene ? 0.0 : 1.0;
    if (IsLive(m_pTimeBarCurve) && m_pTimeBarCurve->IsActive())
        a = m_pTimeBarCurve->GetValue();
    const double b = std::max(a * m_dTimeLeft, 0.0);
    const double c = m_pStatDlg ? 1.0 - m_pStatDlg->GetBonusProgress() : 1.0;
    return static_cast<float>(c * b / GetLevelTime());
}

bool CPartGame::IsTimeLow() const
{
    // The warning is never given while the time bar is animating, while the statistics dialog is
    // shown, or when no time is left.
    if (IsLive(m_pTimeBarCurve) && m_pTimeBarCurve->IsActive())
        return false;
    if (m_pStatDlg || !(m_dTimeLeft > 0.0))
        return false;
    // Below a fifth of the level time: with 60 seconds, under 12 seconds left during play.
    return GetTimeFraction() < 0.2f && m_nPhase == PHASE_PLAY;
}

// -------------------------------------------------------------------------------------------------
// Actions of the level flow

void CPartGame::LightFires(double time)
{
    CGameState& state = *m_pGameState;
    // Without a back-effects set no fire can be made, so nothing is lit.
    if (!state.backEffects)
        return;
    for (int row = 0; row < state.fieldHeight; ++row)
        for (int column = 0; column < state.fieldWidth; ++column)
        {
            CFieldStaticItem* item = state.staticItems[CGameState::CellIndex({column, row})].Get();
            if (!item || !item->m_bBurning)
                continue;
            ref_ptr<Engine::Particles::CZeltParticleEmitter> fire = item->GetFireEmitter();
            // An item whose emitter is still referenced keeps it, so repeated calls do not pile up
            // emitters.
            if (fire && fire->GetRefCount() >= 1)
                continue;
            fire = state.backEffects->CreateEmitter("fire", static_cast<float>(time));
            if (!fire)
                continue;
            // Emitters sit at cell centres. Column 2 with 40-pixel cells gives x = 2.5 × 40 = 100.
            fire->SetPosition((column + 0.5f) * state.cellWidth, (row + 0.5f) * state.cellHeight, 0.0f);
            item->SetFireEmitter(fire.Get());
        }
    state.PlaceFireEmitters();
}

void CPartGame::PutOutFires()
{
    CGameState& state = *m_pGameState;
    for (ref_ptr<CFieldStaticItem>& item : state.staticItems)
    {
        if (!item || !item->m_bBurning)
            continue;
        ref_ptr<Engine::Particles::CZeltParticleEmitter> fire = item->GetFireEmitter();
        // Only items that hold a live emitter are changed. Emission stops and the item lets go of
        // the emitter.
        if (!fire || fire->GetRefCount() < 1)
            continue;
        fire->SetEmitting(false);
        item->SetFireEmitter(nullptr);
    }
}

void CPartGame::CloseHintDialogs(double time)
{
    // Each destroyed hint stamps its slot with the closing time.
    for (CHintSlot& slot : m_pGameState->hintSlots)
        if (CBaseControl::IsAlive(slot.dialog.Get()))
        {
            slot.dialog->Destroy();
            slot.dialog.Reset();
            slot.time = time;
        }
}

void CPartGame::ShowMenuText(int pressed)
{
    // Child 1003 is shown only when 1003 was pressed, and child 1004 only otherwise, so exactly
    // one of the two is visible.
    const bool action = pressed == 1003;
    if (ref_ptr<CBaseControl> text = m_pGameMenuDlg->FindChildByID(1003))
        text->ModifyStyle(Engine::Controls::STYLE_VISIBLE, action ? Engine::Controls::STYLE_VISIBLE : 0);
    if (ref_ptr<CBaseControl> text = m_pGameMenuDlg->FindChildByID(1004))
        text->ModifyStyle(Engine::Controls::STYLE_VISIBLE, action ? 0 : Engine::Controls::STYLE_VISIBLE);
}

void CPartGame::UpdateIdleAnimation(double step)
{
    m_dIdleClock += step;
    // The variant is 1 for the first five of every six ten-unit spans and 0 for the sixth: clock
    // 55 gives floor 5, and 5 mod 6 is not below 5, so 0. The frame runs 0 to 99 within each span:
    // clock 23.45 gives 3.45 × 10, so 34.
    m_nIdleVariant = std::fmod(std::floor(m_dIdleClock / 10.0), 6.0) < 5.0 ? 1 : 0;
    m_nIdleFrame = static_cast<int>(std::fmod(m_dIdleClock, 10.0) * 10.0);
}

void CPartGame::CommitHints()
{
    for (CHintSlot& slot : m_pGameState->hintSlots)
    {
        // Any slot that is pending or shown restarts its time at 0, and a pending value is copied
        // into shown.
        if (slot.pending || slot.shown)
            slot.time = 0.0;
        if (slot.pending)
            slot.shown = slot.pending;
    }
}

CBaseControl* CPartGame::GetFirstHintDialog() const
{
    // Slots are searched in order, and the first with a live dialog gives the result. With none,
    // the result is null here and a default point in GetFirstHintPoint.
    for (const CHintSlot& slot : m_pGameState->hintSlots)
        if (CBaseControl::IsAlive(slot.dialog.Get()))
            return slot.dialog.Get();
    return nullptr;
}

Engine::Geometry::CPoint CPartGame::GetFirstHintPoint() const
{
    for (const CHintSlot& slot : m_pGameState->hintSlots)
        if (CBaseControl::IsAlive(slot.dialog.Get()))
            return slot.anchor;
    return Engine::Geometry::CPoint();
}

// -------------------------------------------------------------------------------------------------
// Drawing helpers

float CPartGame::GetZoomScale(float t, bool fadingOut)
{
    const double u = t - 1.0;
    // Without fading, t = 1 gives u = 0 and e = 1, so the scale is 1; t = 0 gives e = 1 − 2.70158
    // + 1.70158 = 0. Fading out, e is t squared, so the result is t to the fourth. Results are
    // floored at 0.001: t = 0 gives 0.001 either way.
    const double e = fadingOut ? double(t) * t : 1.0 + 2.70158 * u * u * u + 1.70158 * u * u;
    return static_cast<float>(std::max(e * e, 0.001));
}

float CPartGame::GetOverlayAlpha(float dim, float background, float room, float door)
{
    // Layers combine like stacked covers: any input of 1 gives 1. Dim 0.5 with door 0.5 gives 1 −
    // 0.5 × 0.5 = 0.75.
    return 1.0f - (1.0f - dim) * (1.0f - background) * (1.0f - room) * (1.0f - door);
}

Engine::CString CPartGame::FormatLevelNumber(const char* format, int pack, int level)
{
    const int values[2] = {pack, level};
    int used = 0;
    std::string out;
    // Handles a printf-like subset: %%, the flags - + space 0 (# is accepted and ignored), a width
    // capped at MAX_FIELD_WIDTH, and up to two %d. The pack is filled in first, then the level. A
    // third %d, any other conversion or a trailing % throws. "%d-%02d" with 1 and 3 gives "1-03".
    for (const char* p = format; *p; ++p)
    {
        if (*p != '%')
        {
            out += *p;
            continue;
        }
        ++p;
        if (*p == '%')
        {
            out += '%';
            continue;
        }
        bool left = false, zeros = false, plus = false, space = false;
        for (; *p && std::strchr("-+ #0", *p); ++p)
        {
            left |= *p == '-';
            zeros |= *p == '0';
            plus |= *p == '+';
            space |= *p == ' ';
        }
        size_t width = 0;
        for (; *p >= '0' && *p <= '9'; ++p)
            width = std::min<size_t>(width * 10 + static_cast<size_t>(*p - '0'), MAX_FIELD_WIDTH);
        if (*p != 'd' || used == 2)
            throw Engine::CException("CPartGame : FAILED : Text '%s' is not a level number format",
                                     "GAME_LEVEL_NUMBER");
        // Values are widened before negating, so the most negative int still has a positive
        // magnitude.
        const long long value = values[used++];
        std::string digits = std::to_string(value < 0 ? -value : value);
        const std::string sign = value < 0 ? "-" : plus ? "+" : space ? " " : "";
        const size_t length = sign.size() + digits.size();
        // Zero padding goes between the sign and the digits, left alignment pads after them, and
        // otherwise spaces go in front. With width 4, -5 becomes "-005" with 0, "-5  " with -, and
        // "  -5" with neither.
        if (width > length)
        {
            if (left)
                digits += std::string(width - length, ' ');
            else if (zeros)
                digits.insert(0, width - length, '0');
        }
        std::string field = sign + digits;
        if (width > field.size())
            field.insert(0, width - field.size(), ' ');
        out += field;
    }
    return Engine::CString(out.c_str());
}
