// The walker on her way path: her steps, what blocks them, the levers and valves she turns, the
// pick-ups she collects, the doors she passes and her drawing with the rafts under her.

#include "game/field/GameState.h"

#include "engine/app/InputManager.h"
#include "engine/core/Exception.h"
#include "engine/graphics/SpriteBatch.h"
#include "game/field/FieldDrawing.h"

#include <cmath>

using Engine::ref_ptr;
using Engine::Geometry::CPoint;
using Engine::Geometry::CVector2;
using Engine::Graphics::CSprite;

namespace
{

// Seconds of one step on land and on water.
constexpr double STEP_TIME = 0.5;
// A water step on a raft takes twice as long as a land step.
constexpr double WATER_STEP_TIME = 1.0;
// Seconds to turn a lever or valve. PullLever runs when it ends.
constexpr double ACTION_TIME = 1.0;
// Seconds of one idle cycle. The happy pose runs a cycle twice as long.
constexpr double IDLE_TIME = 0.9;
constexpr double HAPPY_IDLE_TIME = 1.8;

// An ease curve from 0 to 1 without parent, starting at `start`.
ref_ptr<CEasyCurve> NewCurve(double start, double duration)
{
    // Without a parent, Update drives these curves by hand through their own Update(time, dt).
    return new CEasyCurve(nullptr, 0.0f, 1.0f, start, duration, 0.0, 0.0);
}

// The sprite's frames, at least 1.
int FrameCount(const CSprite* sprite)
{
    // Keeps Draw's frame arithmetic working for a null sprite or one that reports no frames.
    return sprite ? std::max(sprite->GetFrameCount(), 1) : 1;
}

// Queues the sprite centred at (x, y), scaled, with draw flags.
void DrawCentredScaled(Engine::Graphics::CSpriteBatch& batch, uint32_t color, CSprite* sprite, float x, float y,
                       float scale, uint32_t flags)
{
    if (sprite == nullptr)
        return;
    Engine::Graphics::CDrawCommand* command = batch.AllocCommand();
    // When the batch hands out no command, the draw is dropped.
    if (command == nullptr)
        return;
    *command = sprite->GetCommandTemplate();
    // The command starts from the sprite's template, and only position, colour, centring, scale
    // and flags are overridden.
    command->m_fX = x;
    command->m_fY = y;
    command->SetColor(color);
    command->m_bCentered = 1;
    command->m_fScaleX = scale;
    command->m_fScaleY = scale;
    command->m_nFlags = flags;
    batch.CommitCommand();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Position and queries.

const CWalkerStep* CWalker::GetCurrentStep() const
{
    // Any index outside m_Steps, negative ones included, gives null instead of being read.
    if (m_nCurrentStep < 0 || m_nCurrentStep >= static_cast<int>(m_Steps.size()))
        return nullptr;
    return &m_Steps[size_t(m_nCurrentStep)];
}

CWalkerStep* CWalker::GetCurrentStep()
{
    // The non-const overload reuses the const check and casts the result back.
    return const_cast<CWalkerStep*>(static_cast<const CWalker*>(this)->GetCurrentStep());
}

CSprite* CWalker::GetDirectionSprite() const
{
    const CWalkerStep* step = GetCurrentStep();
    if (step == nullptr)
        return m_pIdle;
    // The way cell's second exit is the direction the walker leaves by. A zero or diagonal exit
    // falls back to the idle sprite.
    const CWayCell& way = m_pOwner->GetWayCell(step->m_nY, step->m_nX, m_nWayIndex);
    const CPoint direction(way.m_nExit2X, way.m_nExit2Y);
    if (direction == CPoint(-1, 0))
        return m_pLeft;
    if (direction == CPoint(1, 0))
        return m_pRight;
    if (direction == CPoint(0, -1))
        return m_pUp;
    if (direction == CPoint(0, 1))
        return m_pDown;
    return m_pIdle;
}

bool CWalker::IsCrossingDoor() const
{
    const CWalkerStep* step = GetCurrentStep();
    // A crossing needs both the current step and the next one on door cells, and the last step has
    // no next one.
    if (step == nullptr || m_nCurrentStep + 1 >= static_cast<int>(m_Steps.size()))
        return false;
    const CWalkerStep& next = m_Steps[size_t(m_nCurrentStep + 1)];
    return m_pOwner->IsDoorCell(CPoint(step->m_nX, step->m_nY)) && m_pOwner->IsDoorCell(CPoint(next.m_nX, next.m_nY));
}

// During a door crossing the progress is remapped: she walks to the cell's middle in the first
// quarter, stays there through the middle half, and finishes in the last quarter. For example, p
// 0.1 gives 0.2, p 0.6 gives 0.5 and p 0.9 gives 0.8.
float CWalker::GetStepProgress() const
{
    const float p = IsLive(m_pStepCurve) ? m_pStepCurve->GetValue() : 0.0f;
    if (!IsCrossingDoor())
        return p;
    if (p < 0.25f)
        return 2.0f * p;
    if (p <= 0.75f)
        return 0.5f;
    return 2.0f * p - 1.0f;
}

// Foot position: the ground's drawn position, or the grid position when the cell has no ground,
// rounded to whole pixels and moved down one cell height to the cell's bottom edge. It is then
// advanced along the exit by the step progress.
CVector2 CWalker::GetScreenPosition(bool withScroll) const
{
    const CWalkerStep* step = GetCurrentStep();
    if (step == nullptr)
        return CVector2(0.0f, 0.0f);
    const CGameState& state = *m_pOwner;
    ref_ptr<CFieldStaticItem> ground = state.GetStaticItem(CPoint(step->m_nX, step->m_nY));
    float x = ground ? ground->m_fPosX : step->m_nX * state.cellWidth;
    float y = ground ? ground->m_fPosY : step->m_nY * state.cellHeight;
    if (withScroll)
    {
        x += state.scrollOffset.x;
        y += state.scrollOffset.y;
    }
    x = std::floor(x + 0.5f);
    y = std::floor(y + state.cellHeight + 0.5f);
    const CWayCell& way = state.GetWayCell(step->m_nY, step->m_nX, m_nWayIndex);
    const float progress = GetStepProgress();
    return CVector2(x + way.m_nExit2X * state.cellWidth * progress, y + way.m_nExit2Y * state.cellHeight * progress);
}

// Fades the walker near a shown cursor: 1 far from the mouse, falling toward 1 - k right on top of
// it. For the girl, k is 0.7, so 10 px away (dx² + dy² = 100) gives 1 - 0.7 / 1.1, about 0.36. Any
// other name uses k 0.8.
float CWalker::GetCursorFade(float x, float y) const
{
    const CGameState& state = *m_pOwner;
    // With no screen, a hidden cursor or no mouse input, the walker stays opaque.
    if (state.gameScreen == nullptr || !state.gameScreen->m_bShowCursor || state.application == nullptr ||
        state.application->m_pMouseInput == nullptr)
        return 1.0f;
    const Engine::Input::CMouseState& mouse = state.application->m_pMouseInput->GetMouse();
    const float dx = x - static_cast<float>(mouse.GetX());
    const float dy = y - static_cast<float>(mouse.GetY());
    const float k = m_sName.EqualsText("girl") ? 0.7f : 0.8f;
    return 1.0f - k / (1.0f + 0.001f * (dx * dx + dy * dy));
}

void CWalker::StartResumeStep(double time)
{
    // The curve starts half a second back, so after the teleport wait she resumes with half of the
    // one-second step already elapsed.
    m_pStepCurve = NewCurve(time - 0.5, 1.0);
}

void CWalker::PlayHappySound()
{
    m_pOwner->GetSoundPart()->PlayFX("girl_happy");
}

// ---------------------------------------------------------------------------------------------
// Update.

void CWalker::Update(ref_ptr<CTimeObject> timeline, double time, double dt)
{
    // Each tick waits for the view after a teleport, then loops over finishing actions and steps,
    // so a finished step can hand over to the next one within the same tick. It ends with the idle
    // cycles.
    CGameState& state = *m_pOwner;
    if (m_bWaitForView)
    {
        // While the destination is still out of view, nothing moves.
        if (state.IsWalkerOutOfView())
            return;
        m_bWaitForView = false;
        StartResumeStep(time);
    }
    // These block flags are cleared first, and TryStep sets them again on every tick a block
    // persists.
    m_bBlockedByDoor = false;
    m_bBlockedByGrass = false;
    m_bBlockedByFire = false;
    m_bBlockedByWay = false;
    // Holding any tool other than kind 48 stops her, while holding none or kind 48 lets her walk.
    const bool otherToolHeld = IsLive(state.selectedTool) && state.selectedTool->m_nKind != 48;

    for (;;)
    {
        CWalkerStep* point = GetCurrentStep();
        // Until the action completes, the turn fraction is copied to the step for Draw's frame
        // choice.
        if (!m_bActionDone && IsLive(m_pActionCurve) && point != nullptr)
            point->m_fTurn = m_pActionCurve->GetValue();
        if (IsLive(m_pActionCurve) && m_pActionCurve->IsFinished())
        {
            m_pActionCurve.Reset();
            m_bActionDone = true;
            if (point != nullptr)
                state.PullLever(*this, timeline, point->m_nX, point->m_nY, time);
        }
        // A lever or valve step starts its action once, when she stands still on it. m_bActionDone
        // stays set until TryStep starts the next step, so the lever is not pulled twice.
        if (!m_bActionDone && !IsLive(m_pActionCurve) && !IsLive(m_pStepCurve) && point != nullptr &&
            (point->m_bLeverLeft || point->m_bLeverRight))
        {
            m_bActionIsValve = point->m_bDrosel;
            m_pActionCurve = NewCurve(time, ACTION_TIME);
            state.GetSoundPart()->PlayFX(m_bActionIsValve ? "girl_drosel" : "girl_lever");
            m_nIdleCycles = 0;
        }
        // She only tries to move on when nothing plays and a later step exists.
        if (!IsLive(m_pActionCurve) && !IsLive(m_pStepCurve) && point != nullptr &&
            m_nCurrentStep < static_cast<int>(m_Steps.size()) - 1)
            TryStep(time, dt, otherToolHeld);
        if (!IsLive(m_pStepCurve))
            break;
        // The step curve is advanced here. When it ends, the index moves on, Arrive handles the
        // new cell, and the loop tries the next step.
        m_pStepCurve->Update(time, dt);
        if (!m_pStepCurve->IsFinished())
            break;
        ++m_nCurrentStep;
        Arrive(timeline, time, dt);
        m_pStepCurve.Reset();
    }

    // Idle cycles pause during an action.
    if (!IsLive(m_pActionCurve) && IsLive(m_pIdleCurve))
    {
        m_pIdleCurve->Update(time, dt);
        if (m_pIdleCurve->IsFinished())
            m_pIdleCurve.Reset();
    }
    // When nothing else plays, a new idle cycle starts. A pending happy event turns one cycle into
    // the longer happy pose, with its sound.
    if (!IsLive(m_pActionCurve) && !IsLive(m_pStepCurve) && !IsLive(m_pIdleCurve))
    {
        if (m_bHappyPending)
        {
            PlayHappySound();
            m_bHappyPose = true;
            m_bHappyPending = false;
        }
        else
            m_bHappyPose = false;
        // The cycle count picks the rare idle sprites in Draw, at cycles 24 and 49 of every 50.
        ++m_nIdleCycles;
        m_pIdleCurve = NewCurve(time, m_bHappyPose ? HAPPY_IDLE_TIME : IDLE_TIME);
    }
    // The action curve advances last, so its end is noticed by the loop on the following tick.
    if (IsLive(m_pActionCurve))
        m_pActionCurve->Update(time, dt);
}

// Looks at the cell the current way cell exits to, decides whether she may enter it, and if so
// starts the step with its timing and sound.
void CWalker::TryStep(double time, double dt, bool otherToolHeld)
{
    CGameState& state = *m_pOwner;
    const CWalkerStep& point = m_Steps[size_t(m_nCurrentStep)];
    const CWayCell& here = state.GetWayCell(point.m_nY, point.m_nX, m_nWayIndex);
    const CPoint next(point.m_nX + here.m_nExit2X, point.m_nY + here.m_nExit2Y);
    ref_ptr<CFieldStaticItem> ground = state.GetStaticItem(next);
    ref_ptr<CFieldItem> item = state.GetItem(next);

    // The timing conditions in order; the start delay runs down only on ticks that reach it.
    bool timing = IsLive(ground) && ground->m_nClearCount == 0 && !ground->m_bStone && !state.IsHintOpen();
    if (timing)
    {
        m_fStartDelay -= static_cast<float>(dt);
        timing = m_fStartDelay < 0.0f;
    }
    // A held tool blocks the step, but it neither halts the start delay nor sets a block flag.
    bool allowed = timing && !otherToolHeld;
    if (IsLive(ground))
    {
        const CWayCell& way = state.GetWayCell(next.y, next.x, m_nWayIndex);
        // Each active block vetoes the step. Its flag is raised only when the timing conditions
        // passed, so a block is not reported while the delay still runs.
        const std::pair<bool, bool*> blocks[] = {
            {state.IsDoorClosed(next), &m_bBlockedByDoor},
            {IsLive(item) && item->m_bOnEarth, &m_bBlockedByGrass},
            {ground->m_bFire, &m_bBlockedByFire},
            {ground->m_bWeb, &m_bBlockedByWeb},
            {!way.m_bPassable, &m_bBlockedByWater},
            {!way.m_bPiecePlaced, &m_bBlockedByWay},
            {ground->m_bRock, &m_bBlockedByRock},
        };
        for (const auto& block : blocks)
        {
            if (!block.first)
                continue;
            allowed = false;
            if (timing)
                *block.second = true;
        }
    }

    // A stretch whose last step is the current one is left before the next step, so that step uses
    // land timing and sound. The bridge stretch below is handled the same way.
    if (m_nWaterStretch >= 0 && m_nWaterStretch < static_cast<int>(m_WaterStretches.size()) &&
        m_WaterStretches[size_t(m_nWaterStretch)].second == m_nCurrentStep)
        m_nWaterStretch = -1;
    if (m_nBridgeStretch >= 0 && m_nBridgeStretch < static_cast<int>(m_BridgeStretches.size()) &&
        m_BridgeStretches[size_t(m_nBridgeStretch)].second == m_nCurrentStep)
        m_nBridgeStretch = -1;
    if (!allowed)
        return;

    // Starting a step resets idling and the door and teleport state of the previous crossing.
    m_nIdleCycles = 0;
    m_pIdleCurve.Reset();
    double duration = m_nWaterStretch >= 0 ? WATER_STEP_TIME : STEP_TIME;
    if (IsCrossingDoor())
        duration *= 2.0;
    m_bExitReached = false;
    m_bTeleported = false;
    m_bWaitForView = false;
    m_pStepCurve = NewCurve(time, duration);
    m_bActionDone = false;
    ref_ptr<Engine::Sound::CSampleBankPart> sounds = state.GetSoundPart();
    // On land the water loop stops and one step sound plays, the bridge sound on a bridge stretch.
    // On water the loop only starts when it is not already playing, so it is not restarted each
    // step.
    if (m_nWaterStretch < 0)
    {
        sounds->StopFX("girl_water");
        sounds->PlayFX(m_nBridgeStretch < 0 ? "girl_go" : "girl_bridge");
    }
    else if (!sounds->IsFXPlaying("girl_water"))
        sounds->PlayFXLooped("girl_water");
}

// Runs when a step ends on a new cell. It collects a relic piece or tool lying there, then a super
// bonus, clearing each from the ground. A cell without ground is skipped.
void CWalker::Arrive(ref_ptr<CTimeObject> timeline, double time, double dt)
{
    CGameState& state = *m_pOwner;
    const CWalkerStep& point = m_Steps[size_t(m_nCurrentStep)];
    ref_ptr<CFieldStaticItem> ground = state.GetStaticItem(CPoint(point.m_nX, point.m_nY));
    if (!IsLive(ground))
        return;
    const CVector2 screen(ground->m_fPosX + state.scrollOffset.x, ground->m_fPosY + state.scrollOffset.y);

    // The pick-up flies from the cell's screen position to the tool bar, centred on its target by
    // half its frame size.
    if (ground->m_nRelicPiece != 0)
    {
        const int kind = ground->m_nRelicPiece;
        const int slot = state.AllocateSlotNumber();
        const Engine::CString name = state.GetRelicSpriteName(kind);
        // Only relic pieces count towards the relic; a tool laid on the path does not.
        if (CGameState::IsRelicPieceKind(kind))
        {
            // The happy pose is flagged when this piece completes the relic. For example, with 5
            // pieces needed and 4 picked before, the fifth sets it.
            if (state.pickedPieceCount + 1 >= state.relicPieceCount)
                m_bHappyPending = true;
            ++state.pickedPieceCount;
        }
        CSprite* sprite = state.figuresSprites->GetSpriteByString(name);
        int width = 0, height = 0;
        sprite->GetFrameSize(width, height);
        const CVector2 target = state.GetToolBarPosition();
        ref_ptr<CCollectedTool> tool =
            new CCollectedTool(sprite, &state, kind, slot, target.x - static_cast<float>(width / 2),
                               target.y - static_cast<float>(height / 2), screen.x, screen.y);
        tool->m_bFlyOrder = true;
        if (state.fieldEffects)
            tool->SetEmitter(state.fieldEffects->CreateEmitter("relic2_fly", static_cast<float>(time)).Get());
        state.collectedTools.push_back(tool);
        ground->m_nRelicPiece = 0;
    }

    const int superBonus = ground->m_nSuperBonus;
    // Super bonus values start at 43. Value 43 makes item 2043, looks for target 1 and uses the
    // sprite sbonus1_a.
    if (superBonus >= 43)
    {
        ref_ptr<CFieldItem> item = new CFieldItem(superBonus + 2000, &state, state.figuresSprites.Get());
        item->m_fPosX = ground->m_fPosX;
        item->m_fPosY = ground->m_fPosY;
        Engine::Geometry::CRect rect;
        // Without a target the item is dropped, but the cell's bonus is still cleared below.
        if (state.FindSuperBonusTarget(superBonus - 42, *item, rect))
        {
            ref_ptr<CCollectedBonus> bonus = new CCollectedBonus(*state.settings, &state, item.Get(),
                                                                 state.fieldEffects.Get(), rect.left, rect.top,
                                                                 rect.right, rect.bottom);
            item->m_pSprite =
                state.figuresSprites->GetSpriteByString(Engine::CString::Format("sbonus%d_a", superBonus - 42));
            state.collectedBonuses.push_back(bonus);
            bonus->Update(timeline, false, false, time, dt);
        }
        // Nothing lies on the cell any more: its picture goes with it.
        ground->m_nSuperBonus = -1;
        ground->m_pSuperBonusSprite = nullptr;
    }
}


// ---------------------------------------------------------------------------------------------
// Drawing.

void CWalker::Draw(Engine::Graphics::CSpriteBatch& batch)
{
    // Draws nothing while she waits for the view after a teleport. The door amounts are cleared on
    // every draw and set again only during a crossing.
    if (m_bWaitForView)
        return;
    CGameState& state = *m_pOwner;
    state.doorAmount = 0.0f;
    state.exitDoorAmount = 0.0f;
    const CWalkerStep* point = GetCurrentStep();
    if (point == nullptr)
        return;
    CSprite* sprite = nullptr;
    bool mirrored = false;
    int frame = 0;

    if (IsLive(m_pStepCurve))
    {
        sprite = GetDirectionSprite();
        // Within a water stretch she rides the raft in the idle sprite.
        if (m_nWaterStretch >= 0 && m_nWaterStretch < static_cast<int>(m_WaterStretches.size()) &&
            m_nCurrentStep >= m_WaterStretches[size_t(m_nWaterStretch)].first)
            sprite = m_pIdle;
        const float p = m_pStepCurve->GetValue();
        float t = p;
        // A door crossing runs in quarters: walk in, go up into the door as the amount rises from
        // 0 to 1, come back down as it falls, and walk out. Each quarter runs the sprite's frames
        // once; for example, p 0.4 shows m_pUp at t 0.6.
        if (IsCrossingDoor())
        {
            float amount = 0.0f;
            if (p < 0.25f)
                t = 4.0f * p;
            else if (p <= 0.5f)
            {
                sprite = m_pUp;
                t = 4.0f * (p - 0.25f);
                amount = t;
            }
            else if (p <= 0.75f)
            {
                sprite = m_pDown;
                t = 4.0f * (p - 0.5f);
                amount = 1.0f - t;
            }
            else
                t = 4.0f * (p - 0.75f);
            const CPoint cell(point->m_nX, point->m_nY);
            const bool teleport = state.IsTeleportDoor(cell) || state.IsTeleportDest(cell);
            state.doorAmount = amount;
            // A teleport door leaves the exit door amount at 0.
            if (!teleport)
                state.exitDoorAmount = amount;
            // From the middle of the crossing on, PassDoor is called on each draw until both flags
            // are set, and PassDoor itself acts only once per part.
            if (p > 0.5f && !(m_bExitReached && m_bTeleported))
                PassDoor(teleport);
        }
        // At the end of a quarter, t reaches 1, which gives one past the last frame, and
        // ClampFrame below takes it.
        frame = static_cast<int>(std::floor(FrameCount(sprite) * t));
    }
    else if (IsLive(m_pActionCurve))
    {
        sprite = m_bActionIsValve ? m_pTurnDrosel : m_pTurnLever;
        frame = static_cast<int>(FrameCount(sprite) * point->m_fTurn);
        mirrored = point->m_bLeverRight;
    }
    else
    {
        if (m_bHappyPose)
            sprite = m_pHappy;
        else if (m_nIdleCycles % 50 == 24)
            sprite = m_pIdle2;
        else if (m_nIdleCycles % 50 == 49)
            sprite = m_pIdle3;
        else
            sprite = m_pIdle;
        if (IsLive(m_pIdleCurve))
        {
            frame = static_cast<int>(std::floor(FrameCount(sprite) * m_pIdleCurve->GetValue()));
            // Happy frames wrap instead of being clamped.
            if (m_bHappyPose)
                frame %= FrameCount(sprite);
        }
    }
    if (sprite == nullptr)
        return;
    sprite->SetFrame(ClampFrame(frame, *sprite));

    const CVector2 foot = GetScreenPosition(true);
    int spriteWidth = 0, height = 0;
    sprite->GetFrameSize(spriteWidth, height);
    const float width = state.cellWidth;
    // At the door's deepest point (amount 1) she shrinks to half size, unless the exit sequence
    // runs.
    const float scale = state.exitRunning ? 1.0f : 1.0f / (1.0f + state.doorAmount);
    // The rafts are queued first so she is drawn over them.
    if (m_bRaftShown)
        DrawRafts(batch, foot);
    const CWalkerStep* standing = GetCurrentStep();
    ref_ptr<CFieldStaticItem> ground = state.GetStaticItem(CPoint(standing->m_nX, standing->m_nY));
    // The ground alpha is multiplied by the cursor fade, measured at her centre.
    const float alpha = (ground ? ground->m_fAlpha : 1.0f) *
                        GetCursorFade(foot.x + width / 2.0f, foot.y - static_cast<float>(height) / 2.0f);
    // She is centred half a cell across from the foot and half her height up, then raised a
    // further 3 pixels.
    DrawCentredScaled(batch, FieldColor(alpha), sprite, foot.x + width / 2.0f,
                      foot.y - static_cast<float>(height) / 2.0f - 3.0f, scale,
                      Engine::Graphics::DRAW_SMOOTH | (mirrored ? Engine::Graphics::DRAW_MIRROR_X : 0u));
}

// An ordinary door raises the exit signal once. A teleport door moves the step index forward to
// the next teleport destination and makes her wait until the view reaches her there.
void CWalker::PassDoor(bool teleport)
{
    CGameState& state = *m_pOwner;
    if (!teleport)
    {
        if (!m_bExitReached)
        {
            state.exitSignal = true;
            m_bExitReached = true;
        }
        return;
    }
    if (m_bTeleported)
        return;
    const int last = static_cast<int>(m_Steps.size()) - 1;
    // When no destination follows, she ends on the last step.
    while (m_nCurrentStep < last)
    {
        ++m_nCurrentStep;
        const CWalkerStep& step = m_Steps[size_t(m_nCurrentStep)];
        if (state.IsTeleportDest(CPoint(step.m_nX, step.m_nY)))
            break;
    }
    m_bWaitForView = true;
    m_bTeleported = true;
}

// Draws one raft for each water stretch whose bounds lie inside the path. The current stretch's
// raft sits at its first cell until she boards, then under her feet. Every other stretch's raft
// waits at its last cell. The raft points down when the end cell's first way exits vertically.
void CWalker::DrawRafts(Engine::Graphics::CSpriteBatch& batch, const CVector2& foot)
{
    CGameState& state = *m_pOwner;
    for (size_t i = 0; i < m_WaterStretches.size(); ++i)
    {
        const CCellPair& stretch = m_WaterStretches[i];
        if (stretch.first < 0 || stretch.second < 0 || stretch.first >= static_cast<int>(m_Steps.size()) ||
            stretch.second >= static_cast<int>(m_Steps.size()))
            continue;
        const CWalkerStep& last = m_Steps[size_t(stretch.second)];
        ref_ptr<CFieldStaticItem> end = state.GetStaticItem(CPoint(last.m_nX, last.m_nY));
        if (!IsLive(end))
            continue;
        const bool down = end->m_Way[0].m_nExit2Y != 0;
        CSprite* raft = state.gameSprites->GetSprite(down ? "raft_down" : "raft");
        int raftWidth = 0, raftHeight = 0;
        raft->GetFrameSize(raftWidth, raftHeight);
        float x = 0.0f, y = 0.0f;
        auto atCell = [&](int index) {
            const CWalkerStep& step = m_Steps[size_t(index)];
            ref_ptr<CFieldStaticItem> cell = state.GetStaticItem(CPoint(step.m_nX, step.m_nY));
            x = (cell ? cell->m_fPosX : 0.0f) + state.scrollOffset.x;
            y = (cell ? cell->m_fPosY : 0.0f) + state.scrollOffset.y + state.cellHeight -
                static_cast<float>(raftHeight);
        };
        if (static_cast<int>(i) == m_nWaterStretch)
        {
            if (m_nCurrentStep < stretch.first)
                atCell(stretch.first);
            else
            {
                x = foot.x;
                y = foot.y - static_cast<float>(raftHeight);
            }
        }
        else
            atCell(stretch.second);
        // The raft is drawn 3 px left of and 25 px below the computed corner, tinted by the end
        // cell's alpha.
        batch.DrawColored(FieldColor(end->m_fAlpha), raft, x - 3.0f, y + 25.0f);
    }
}
