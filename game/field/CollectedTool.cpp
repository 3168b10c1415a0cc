// A collected tool's tick and drawing: its flight to the tool bar or the field, and the effect of
// its use on the cells and the walkers; the record's passes over all of them.

#include "game/field/GameState.h"

#include "engine/app/SystemTimer.h"
#include "engine/graphics/SpriteBatch.h"
#include "game/field/FieldDrawing.h"

#include <algorithm>
#include <cmath>

using Engine::ref_ptr;
using Engine::Geometry::CPoint;
using Engine::Graphics::CSprite;

namespace
{

// A null sprite counts as 0 by 0.
void FrameSize(const CSprite* sprite, float& width, float& height)
{
    int w = 0, h = 0;
    if (sprite != nullptr)
        sprite->GetFrameSize(w, h);
    width = static_cast<float>(w);
    height = static_cast<float>(h);
}

// (x, y) turned by quarter turns, each mapping (x, y) to (-y, x).
void Turn(float& x, float& y, int quarterTurns)
{
    // Negative counts wrap, so -1 becomes 3. One turn maps (1, 0) to (0, 1).
    const int turns = ((quarterTurns % 4) + 4) % 4;
    for (int i = 0; i < turns; ++i)
    {
        const float oldX = x;
        x = -y;
        y = oldX;
    }
}

} // namespace

// Runs up to two passes so that a tool whose flight ends in pass 0 starts working in pass 1 of the
// same tick. Returns true only when a relic piece has arrived and been handed to the record; every
// other path returns false.
bool CCollectedTool::Update(ref_ptr<CTimeObject> timeline, double time, double)
{
    CGameState& state = *m_pOwner;
    // flyingTime is both the flight's length and the amount taken off the action span's time, so
    // use time counts from the end of the flight.
    const float flyingTime = state.settings->GetFloat("bonus_flying_time");
    for (int pass = 0; pass < 2; ++pass)
    {
        // Emitter tracking.
        float width = 0.0f, height = 0.0f;
        FrameSize(m_pSprite, width, height);
        // The drawn position is the start point plus the working offset that UpdateClearing sets.
        const float x = m_fStartX + m_fX;
        const float y = m_fStartY + m_fY;
        if (IsLive(m_pEmitter))
        {
            // The torch emitter sits 8 left of the sprite's centre; in flight any emitter sits on
            // the centre; a pickaxe on the field puts it half a width back from the cell point
            // along its turned direction.
            if (m_nKind == TOOL_TORCH)
                m_pEmitter->SetPosition(x + width / 2.0f - 8.0f, y + height / 2.0f, 0.0f);
            else if (m_bPointerHidden)
                m_pEmitter->SetPosition(x + width / 2.0f, y + height / 2.0f, 0.0f);
            else if (m_nKind == TOOL_PICKAXE)
            {
                float dx = width / 2.0f, dy = 0.0f;
                Turn(dx, dy, m_nPictureTurns);
                const CPoint point = GetCellPoint();
                // Example: a width of 40 with one turn gives (dx, dy) = (0, 20), so the emitter
                // lands at (point.x, point.y - 20).
                m_pEmitter->SetPosition(static_cast<float>(point.x) - dx, static_cast<float>(point.y) - dy, 0.0f);
            }
        }

        // Use start.
        if (m_bUseOrder)
        {
            // These three kinds start their span at -1 instead of 0, which puts their elapsed
            // value one unit further along than the other kinds'.
            const bool early = m_nKind == TOOL_BRIDGE || m_nKind == TOOL_STAIRS || m_nKind == TOOL_TORCH;
            m_pActionCurve = new Engine::KeyFramer::CEndlessTimeSpan(timeline.Get(), early ? -1.0 : 0.0);
            m_bInHand = false;
            // Clearing the order makes the span once per use.
            m_bUseOrder = false;
            if (m_nKind == TOOL_KEY)
                state.GetSoundPart()->PlayFX("door_open");
            else if (m_nKind == TOOL_MATCH_STICK)
                state.GetSoundPart()->PlayFX("match_stick");
        }

        if (IsLive(m_pActionCurve))
        {
            // elapsed is negative while the tool is still flying; each case in UpdateUse checks
            // for this.
            const double elapsed = m_pActionCurve->GetCurrentTime() - m_pActionCurve->GetStart() - flyingTime;
            UpdateUse(elapsed, time);
        }

        // Flight start.
        if (m_bFlyOrder && m_bPointerHidden && !IsLive(m_pCurve1))
        {
            if (CGameState::IsRelicPieceKind(m_nKind))
                state.GetSoundPart()->PlayFX("relic_piece_fly");
            // X eases at both ends, while Y only decelerates.
            m_pCurve1 = new CEasyCurve(timeline.Get(), m_fStartX, m_fSlotX, 0.0, flyingTime, 1.0, 1.0);
            m_pCurve2 = new CEasyCurve(timeline.Get(), m_fStartY, m_fSlotY, 0.0, flyingTime, 0.0, 1.0);
        }

        // Flight.
        if (!IsLive(m_pCurve1))
            return false;
        const auto* curveX = dynamic_cast<CEasyCurve*>(m_pCurve1.Get());
        const auto* curveY = dynamic_cast<CEasyCurve*>(m_pCurve2.Get());
        if (curveX == nullptr)
            return false;
        // Each tick writes the curve values into the start point, which the drawn position
        // follows.
        m_fStartX = curveX->GetValue();
        if (curveY != nullptr)
            m_fStartY = curveY->GetValue();
        if (!curveX->IsFinished())
            return false;
        // The torch's emitter keeps running after arrival because its position keeps being
        // tracked.
        if (m_nKind != TOOL_TORCH && IsLive(m_pEmitter))
            m_pEmitter->SetEmitting(false);
        ReleaseCurves();
        m_bArrived = true;
        // With the pointer shown again, the flight-start test cannot pass in the second pass; that
        // pass only tracks, starts use and works.
        m_bPointerHidden = false;
        // A pickaxe already ordered to work starts the "byr" emitter and loop on arrival;
        // UpdateClearing stops the loop when the work ends.
        if (m_nKind == TOOL_PICKAXE && IsLive(m_pActionCurve))
        {
            if (state.fieldEffects)
                SetEmitter(state.fieldEffects->CreateEmitter("byr", static_cast<float>(time)).Get());
            state.GetSoundPart()->PlayFXLooped("byr");
        }
        if (CGameState::IsRelicPieceKind(m_nKind))
        {
            // The record lets the tool go; it must outlive this step.
            ref_ptr<CCollectedTool> self(this);
            state.OnRelicPieceArrived(self);
            return true;
        }
        // Only kinds whose value lies from TOOL_MACHETE to TOOL_PICKAXE go on to the second pass.
        if (m_nKind < TOOL_MACHETE || m_nKind > TOOL_PICKAXE)
            return false;
        // A tool that reached the field works in the same tick.
    }
    return false;
}

bool CCollectedTool::IsAtWork() const
{
    // A tool counts as at work while applied, while a use is ordered or while its action span is
    // live.
    return m_bApplied || m_bUseOrder || IsLive(m_pActionCurve);
}

void CCollectedTool::EndUse()
{
    // Dropping the span stops Update from calling UpdateUse again.
    m_pActionCurve.Reset();
    m_bSpent = true;
    m_bInHand = false;
}

// Dispatches on the tool's kind. A hidden pointer means the tool is still flying, so the raft,
// bridge and stairs wait.
void CCollectedTool::UpdateUse(double elapsed, double time)
{
    CGameState& state = *m_pOwner;
    const CPoint target(m_nUseCellX, m_nUseCellY);
    switch (m_nKind)
    {
    case TOOL_RAFT:
    {
        if (m_bPointerHidden)
            return;
        // The raft opens the target cell on way record 0.
        if (ref_ptr<CFieldStaticItem> ground = state.GetStaticItem(target))
            ground->m_Way[0].m_bPassable = true;
        bool onWater = false;
        // A walker with a water stretch index of 0 or more is on the water: she shows the raft and
        // the tool hides. The use ends only once no walker is on water, and then the water blocks
        // lift.
        for (CWalker& walker : state.walkers)
        {
            if (walker.m_nWaterStretch < 0)
                continue;
            walker.m_bRaftShown = true;
            m_bVisible = false;
            onWater = true;
        }
        if (onWater)
            return;
        EndUse();
        for (CWalker& walker : state.walkers)
            walker.m_bBlockedByWater = false;
        return;
    }
    case TOOL_BRIDGE:
    case TOOL_STAIRS:
    {
        if (m_bPointerHidden)
            return;
        bool running = false;
        // Walker i builds on way record i, so walkers beyond WAY_RECORDS are skipped.
        for (size_t i = 0; i < state.walkers.size() && i < size_t(CFieldStaticItem::WAY_RECORDS); ++i)
        {
            CWalker& walker = state.walkers[i];
            if (walker.m_nBridgeStretch < 0 || walker.m_nBridgeStretch >= static_cast<int>(walker.m_BridgeStretches.size()))
                continue;
            const CCellPair stretch = walker.m_BridgeStretches[size_t(walker.m_nBridgeStretch)];
            const int length = stretch.second - stretch.first + 1;
            // One cell is built per whole unit of elapsed, and a stretch is complete only when
            // built exceeds its length. Example: cells 3..6 give a length of 4; elapsed 2.7 builds
            // two cells, and elapsed 5.0 gives 5 > 4, which places all four.
            int built = static_cast<int>(elapsed);
            const bool complete = built > length;
            if (complete)
                built = length;
            for (int k = 0; k < built; ++k)
            {
                const int index = stretch.first + k;
                if (index < 0 || index >= static_cast<int>(walker.m_Steps.size()))
                    continue;
                const CWalkerStep& step = walker.m_Steps[size_t(index)];
                ref_ptr<CFieldStaticItem> ground = state.GetStaticItem(CPoint(step.m_nX, step.m_nY));
                if (!ground)
                    continue;
                CWayCell& way = ground->m_Way[i];
                // The sound plays once per cell, when its piece frame is first set.
                if (!way.m_bUsePieceFrame)
                {
                    state.GetSoundPart()->PlayFX(m_nKind == TOOL_STAIRS ? "stairs" : "bridge");
                    way.m_bUsePieceFrame = true;
                }
                if (complete)
                    way.m_bPiecePlaced = true;
            }
            if (!complete)
                running = true;
            m_bVisible = false;
        }
        // Any walker's unfinished stretch keeps the use running; otherwise the way blocks lift and
        // the use ends.
        if (running)
            return;
        for (CWalker& walker : state.walkers)
            walker.m_bBlockedByWay = false;
        EndUse();
        return;
    }
    case TOOL_MATCH_STICK:
        // The match stick waits one unit of elapsed before opening a closed door.
        if (elapsed < 1.0)
            return;
        if (state.IsDoorClosed(target))
            state.OpenDoor(target);
        EndUse();
        return;
    case TOOL_KEY:
    {
        if (!m_bPointerHidden)
            m_bVisible = false;
        // The door opens at half the elapsed rate, never below 0: elapsed 1.2 gives 0.6, and
        // elapsed 2.0 reaches 1, which opens it and ends the use.
        const float amount = static_cast<float>(std::max(0.0, elapsed * 0.5));
        state.SetDoorOpening(amount, target);
        if (amount < 1.0f)
            return;
        if (state.IsDoorClosed(target))
            state.OpenDoor(target);
        EndUse();
        return;
    }
    case TOOL_MACHETE:
    case TOOL_PICKAXE:
    case TOOL_EXTINGUISHER:
    case TOOL_TORCH:
    case TOOL_PLAIN:
        UpdateClearing(elapsed, time);
        return;
    default:
        return;
    }
}

void CCollectedTool::UpdateClearing(double elapsed, double time)
{
    CGameState& state = *m_pOwner;
    const int cells = static_cast<int>(m_Points.size());
    const bool flying = m_bPointerHidden;
    // n is the index of the cell being worked on and fraction the progress within it; both are
    // negative during flight, which the n >= 0 checks skip.
    int n = static_cast<int>(std::floor(elapsed));
    const double fraction = std::fmod(elapsed, 1.0);

    // The working picture.
    switch (m_nKind)
    {
    case TOOL_TORCH:
        m_fX = 0.0f;
        m_fY = 0.0f;
        m_pSprite = state.figuresSprites->GetSprite("bonus6");
        break;
    case TOOL_MACHETE:
        m_fX = 0.0f;
        m_fY = -15.0f;
        m_pSprite = state.figuresSprites->GetSprite("bonus1_a");
        if (!flying)
            m_bVisible = false;
        break;
    case TOOL_PICKAXE:
        if (!flying)
        {
            m_pSprite = state.figuresSprites->GetSprite("bonus8_a");
            // Example: a cell width of 40 and a fraction of 0.25 give x = 90, one more cell width
            // back once elapsed reaches the cell count, then turned with the picture.
            float x = static_cast<float>(100.0 - fraction * state.cellWidth);
            if (elapsed >= cells)
                x -= state.cellWidth;
            float y = 0.0f;
            Turn(x, y, m_nPictureTurns);
            m_fX = x;
            m_fY = y;
            m_bVisible = false;
        }
        break;
    case TOOL_EXTINGUISHER:
        m_fX = 16.0f;
        m_fY = -40.0f;
        m_pSprite = state.figuresSprites->GetSprite("bonus5_a");
        if (!flying)
            m_bVisible = false;
        break;
    default:
        break;
    }

    if (!flying && n >= 0)
    {
        if (m_pSprite != nullptr)
            m_nPictureFrame = static_cast<int>(fraction * m_pSprite->GetFrameCount());
        // Clamping n to the cell count keeps the clearing loop inside m_Points.
        n = std::min(n, cells);
        // The stone breaker's stones broke when it was applied: it only passes over its cells.
        if (m_nKind == TOOL_PLAIN)
            m_nLastCellDone = std::max(m_nLastCellDone, n - 1);
        else if (n - 1 > m_nLastCellDone)
        {
            bool handled = false;
            // ClearCell runs first in each step, so every cell is cleared even after handled is
            // true; handled lets later empty cells still show their effect.
            for (int k = std::max(m_nLastCellDone + 1, 0); k < n; ++k)
                handled = ClearCell(m_Points[size_t(k)], handled, time) || handled;
            // The sound plays once per batch of cleared cells; kinds missing from this table stay
            // silent.
            static const std::pair<int, const char*> sounds[] = {{TOOL_PICKAXE, "rock"},
                                                                 {TOOL_MACHETE, "machete"},
                                                                 {TOOL_TORCH, "fakel"},
                                                                 {TOOL_EXTINGUISHER, "fire_out"}};
            for (const auto& sound : sounds)
            {
                if (sound.first == m_nKind)
                    state.GetSoundPart()->PlayFX(sound.second);
            }
            m_nLastCellDone = n - 1;
        }
    }

    if (n >= 0 && n < cells)
    {
        const CPoint cell = m_Points[size_t(n)];
        m_bOwnPosition = true;
        // The tool moves to the current cell's centre plus the scroll, with its start point at the
        // cell's top-left. Example: cell (2, 3) with 40 by 40 cells and no scroll gives an offset
        // of (100, 140) and a start of (80, 120).
        m_nOffsetX = static_cast<int>((cell.x + 0.5f) * state.cellWidth + state.scrollOffset.x);
        m_nOffsetY = static_cast<int>((cell.y + 0.5f) * state.cellHeight + state.scrollOffset.y);
        m_fStartX = static_cast<float>(m_nOffsetX) - state.cellWidth / 2.0f;
        m_fStartY = static_cast<float>(m_nOffsetY) - state.cellHeight / 2.0f;
    }

    // A tool without cells ends once it has reached the field.
    const bool worked = cells == 0 ? !flying && n >= 0 : m_nLastCellDone >= cells - 1;
    if (!worked)
        return;
    // The pickaxe lingers until 0.75 past its last cell.
    if (m_nKind == TOOL_PICKAXE && !(elapsed > cells + 0.75))
        return;
    ref_ptr<Engine::Sound::CSampleBankPart> sounds = state.GetSoundPart();
    // The "byr" loop is stopped whatever the kind.
    sounds->StopFX("byr");
    // The water's loop comes back only while a walker floats on a water stretch.
    bool onWater = false;
    for (const CWalker& walker : state.walkers)
        onWater = onWater || walker.m_nWaterStretch >= 0;
    if (onWater)
        sounds->PlayFXLooped("girl_water");
    for (CWalker& walker : state.walkers)
    {
        // Each kind lifts its own block from every walker; the default case lifts fire blocks.
        switch (m_nKind)
        {
        case TOOL_PICKAXE:
            StopEmitter();
            walker.m_bBlockedByRock = false;
            break;
        case TOOL_TORCH:
            StopEmitter();
            walker.m_bBlockedByWeb = false;
            break;
        case TOOL_MACHETE:
            walker.m_bBlockedByGrass = false;
            break;
        case TOOL_PLAIN:
            break;
        default:
            walker.m_bBlockedByFire = false;
            break;
        }
    }
    EndUse();
}

// Forgets the ground cell, then clears by kind. The pickaxe, torch and extinguisher always return
// true with their effect. Other kinds lift a live item off the cell; a cell without one returns
// false unless an earlier cell in the batch was handled.
bool CCollectedTool::ClearCell(const CPoint& cell, bool handledBefore, double time)
{
    CGameState& state = *m_pOwner;
    ref_ptr<CFieldStaticItem> ground = state.GetStaticItem(cell);
    // The tool clears the cell's rock, web or fire below.
    state.ForgetGroundCell(cell);
    switch (m_nKind)
    {
    case TOOL_PICKAXE:
        if (ground)
            ground->m_bRock = false;
        state.PlayEarthEffect(cell.x, cell.y, time);
        return true;
    case TOOL_TORCH:
        if (ground)
            ground->m_bWeb = false;
        state.PlayWebOffEffect(cell.x, cell.y, time);
        return true;
    case TOOL_EXTINGUISHER:
        if (ground)
        {
            ground->m_bFire = false;
            ref_ptr<Engine::Particles::CZeltParticleEmitter> fire = ground->GetFireEmitter();
            // The fire's emitter is stopped, then detached from the ground.
            if (IsLive(fire))
                fire->SetEmitting(false);
            ground->SetFireEmitter(nullptr);
        }
        state.PlayFireOffEffect(cell.x, cell.y, time);
        return true;
    default:
    {
        ref_ptr<CFieldItem> item = state.GetItem(cell);
        if (IsLive(item))
        {
            item->m_bOnEarth = false;
            state.ForgetItemCell(cell);
        }
        else if (!handledBefore)
            return false;
        state.PlayGrassOffEffect(cell.x, cell.y, time);
        return true;
    }
    }
}

void CCollectedTool::Draw(Engine::Graphics::CSpriteBatch& batch, bool selected, int pass)
{
    // The torch draws only in pass 0, and every other kind draws only in the other passes.
    if ((m_nKind == TOOL_TORCH) != (pass == 0) || !m_bVisible || m_pSprite == nullptr)
        return;
    const int previous = m_pSprite->GetFrame();
    // Frame 1 marks a selected tool when the sprite has one, frame 0 otherwise. The previous frame
    // is restored afterwards, so the working frame set in UpdateClearing survives.
    m_pSprite->SetFrame(std::min(selected ? 1 : 0, std::max(m_pSprite->GetFrameCount() - 1, 0)));
    batch.DrawColored(FieldColor(1.0f), m_pSprite, m_fStartX + m_fX, m_fStartY + m_fY);
    m_pSprite->SetFrame(previous);
    if (!m_bPointerHidden && m_pGlowSprite != nullptr)
    {
        const double t = Engine::CSystemTimer::GetInstance().GetSeconds();
        // The glow's tint is (2t + 1) * 0.5, that is t + 0.5, taken from the system timer; it is
        // drawn 10 up and left, and only while the pointer shows.
        batch.DrawColored(FieldColor(static_cast<float>((2.0 * t + 1.0) * 0.5)), m_pGlowSprite, m_fStartX - 10.0f,
                          m_fStartY - 10.0f);
    }
}

// ---------------------------------------------------------------------------------------------
// The record's passes.

void CGameState::UpdateCollectedTools(ref_ptr<CTimeObject> timeline, double time, double dt)
{
    // Each tool once: a tool that leaves the list in its own step (an arrived relic piece) or
    // takes another out does not make the next one skip its tick.
    const std::vector<ref_ptr<CCollectedTool>> tools = collectedTools;
    for (const ref_ptr<CCollectedTool>& tool : tools)
    {
        // A tool taken out of the list by an earlier tool's step is skipped.
        if (std::find(collectedTools.begin(), collectedTools.end(), tool) != collectedTools.end())
            tool->Update(timeline, time, dt);
    }
}

void CGameState::DrawCollectedTools(Engine::Graphics::CSpriteBatch& batch, int pass)
{
    for (const ref_ptr<CCollectedTool>& tool : collectedTools)
        tool->Draw(batch, IsLive(selectedTool) && selectedTool == tool, pass);
}
