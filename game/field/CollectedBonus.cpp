// A collected bonus: its flight to the slot of the heads-up display, what it does on arrival, and
// the bomb and cross lightning that a selected super bonus lets loose on the field.

#include "game/field/GameState.h"

#include "engine/app/SystemTimer.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/particles/ZeltParticleEmitter.h"
#include "engine/sprites/TextRenderer.h"
#include "game/field/FieldDrawing.h"

#include <cmath>

using Engine::ref_ptr;
using Engine::Geometry::CVector2;

namespace
{

// Item kinds of the bonuses handled here apart from the tool bonuses, which are counted from
// ITEM_BONUS_FIRST.
constexpr int BONUS_BOMB = 2043;
constexpr int BONUS_LIGHTNING = 2044;
constexpr int BONUS_LIFE = 2045;
// The most bombs and lightnings a player keeps.
constexpr int MAX_BOMBS = 20;
constexpr int MAX_LIGHTNINGS = 15;

// The timeline's current time less its start, so it reads 0 when the timeline begins.
double Elapsed(const CTimeObject& timeline)
{
    return timeline.GetCurrentTime() - timeline.GetStart();
}

// Cell steps for left, right, up and down; CountRays, BlastLine and Draw all index the rays in
// this order.
const int RAY_DIRECTIONS[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};

} // namespace

// The item's position is its top-left corner. An item without a sprite keeps a size of 0 by 0, so
// it gives back the position itself.
CVector2 CCollectedBonus::GetItemCenter() const
{
    int width = 0, height = 0;
    if (m_pItem->m_pSprite)
        m_pItem->m_pSprite->GetFrameSize(width, height);
    return CVector2(m_pItem->m_fPosX + static_cast<float>(width) * 0.5f,
                    m_pItem->m_fPosY + static_cast<float>(height) * 0.5f);
}

// Walks from (x, y) by (dx, dy) and counts each cell that has live ground that is not a hole; the
// start cell counts too. It stops at the first bad ground or after stepping out of the field.
// Example: a good start cell with two more good cells to its right before the edge gives 3, while
// a start cell with no ground gives 0.
int CCollectedBonus::CountFreeCells(int x, int y, int dx, int dy) const
{
    const CGameState& state = *m_pOwner;
    int count = 0;
    for (;;)
    {
        ref_ptr<CFieldStaticItem> ground = state.GetStaticItem(CGameState::CCell(x, y));
        if (!IsLive(ground) || ground->m_bHole)
            return count;
        x += dx;
        y += dy;
        ++count;
        if (!state.IsInField(CGameState::CCell(x, y)))
            return count;
    }
}

// Gives the ray lengths from the target cell in the order of RAY_DIRECTIONS, and the target cell
// is counted in each of the four rays.
void CCollectedBonus::CountRays(int counts[4]) const
{
    for (int i = 0; i < 4; ++i)
        counts[i] = CountFreeCells(m_nTargetCellX, m_nTargetCellY, RAY_DIRECTIONS[i][0], RAY_DIRECTIONS[i][1]);
}

// Clears up to n cells along the ray, starting with (x, y). It passes over any cell whose item is
// not live, holds IsKind1000, is on earth or in a swap. It also passes over a cell whose ground is
// not live, is web, rock or wall, or when the cell is blocked. Each cell it does clear has its
// item removed at the timeline's elapsed time and is recorded in m_SweptCells. It returns whether
// any cell was cleared.
bool CCollectedBonus::BlastLine(CTimeObject* timeline, int n, int x, int y, int dx, int dy)
{
    CGameState& state = *m_pOwner;
    const double elapsed = Elapsed(*timeline);
    bool hit = false;
    for (int i = 0; i < n; ++i)
    {
        const CGameState::CCell cell(x + i * dx, y + i * dy);
        ref_ptr<CFieldItem> item = state.GetItem(cell);
        ref_ptr<CFieldStaticItem> ground = state.GetStaticItem(cell);
        if (!IsLive(item) || item->IsKind1000() || item->m_bOnEarth || item->m_bInSwap || !IsLive(ground) ||
            ground->m_bWeb || ground->m_bRock || ground->m_bWall || state.IsCellBlocked(cell))
            continue;
        if (ground->m_nClearCount > 0)
            --ground->m_nClearCount;
        // The cell stays occupied until the lightning reaches full length, when Update frees every
        // swept cell.
        ground->m_bOccupied = true;
        state.ForgetGroundCell(cell);
        m_SweptCells.push_back(cell);
        state.SetItemRemoved(item, cell, elapsed);
        state.SetItem(cell.x, cell.y, nullptr);
        hit = true;
    }
    return hit;
}

// Steps the activation effect first and then the flight to the slot. It returns false early when a
// bomb or lightning arrives over its limit; otherwise it returns whether the activation link is
// still live.
bool CCollectedBonus::Update(ref_ptr<CTimeObject> timeline, bool selected, bool picked, double time, double dt)
{
    CGameState& state = *m_pOwner;
    // The pick time adds up only while the bonus is picked, and any step without a pick sets it
    // back to 0.
    m_fPickTime = picked ? m_fPickTime + static_cast<float>(dt) : 0.0f;
    const int kind = IsLive(m_pItem) ? m_pItem->m_nKind : -1;

    // A pending activation order starts the effect only on a step where the bonus is selected. The
    // swept list is emptied, the order is cleared and a new endless time span is made on the
    // timeline.
    if (selected && m_bActivationOrder)
    {
        m_SweptCells.clear();
        m_bActivationOrder = false;
        m_pLink = new Engine::KeyFramer::CEndlessTimeSpan(timeline.Get(), 0.0);
    }
    // Once started, the effect runs to its end even when the bonus is no longer the chosen one:
    // left half done, it would keep the field busy for good.
    auto finish = [&]() {
        m_pLink.Reset();
        if (IsLive(state.heldBonus) && state.heldBonus.Get() == this)
            state.ReleaseUsedBonus();
        else
            state.RemoveCollectedBonus(ref_ptr<CCollectedBonus>(this));
    };
    // The effect runs only while the link is live and is a time object.
    auto* activation = dynamic_cast<CTimeObject*>(m_pLink.Get());
    if (IsLive(m_pLink) && activation)
    {
        const double e = Elapsed(*activation);
        const CGameState::CCell target(m_nTargetCellX, m_nTargetCellY);
        // The bomb waits until 0.5 of activation time has passed. Then, in one step, it takes one
        // clear count off the target ground, removes the target's item if there is one and
        // finishes.
        if (kind == BONUS_BOMB && e >= 0.5)
        {
            ref_ptr<CFieldStaticItem> ground = state.GetStaticItem(target);
            if (IsLive(ground) && ground->m_nClearCount > 0)
                --ground->m_nClearCount;
            ref_ptr<CFieldItem> item = state.GetItem(target);
            if (IsLive(item))
            {
                state.SetItem(target.x, target.y, nullptr);
                state.SetItemRemoved(item, target, Elapsed(*timeline));
                state.StartRemoveCurve(time);
            }
            finish();
        }
        else if (kind == BONUS_LIGHTNING)
        {
            // The rays grow at 1.5 times the elapsed time. At e = 0.5, s = 0.75, so a ray of 4
            // free cells blasts its first 3. From s >= 1 every ray is blasted at full length and
            // the effect ends in that same step.
            const double s = 1.5 * e;
            int counts[4];
            CountRays(counts);
            bool hit = false;
            for (int i = 0; i < 4; ++i)
            {
                const int n = s < 1.0 ? static_cast<int>(counts[i] * s) : counts[i];
                // The call comes before the ||, so every ray is blasted even after an earlier ray
                // has hit.
                hit = BlastLine(timeline.Get(), n, target.x, target.y, RAY_DIRECTIONS[i][0], RAY_DIRECTIONS[i][1]) ||
                      hit;
            }
            if (hit)
                state.StartRemoveCurve(time);
            // At full length each swept cell's ground is freed and forgotten, the list is emptied
            // and the bonus finishes.
            if (s >= 1.0)
            {
                for (const Engine::Geometry::CPoint& cell : m_SweptCells)
                {
                    ref_ptr<CFieldStaticItem> ground = state.GetStaticItem(cell);
                    if (IsLive(ground))
                        ground->m_bOccupied = false;
                    state.ForgetGroundCell(cell);
                }
                m_SweptCells.clear();
                finish();
            }
        }
    }

    // The flight starts on the first step that has the flag set and no live x curve. The x and y
    // curves run from the item's position plus the scroll offset to the slot target over
    // bonus_flying_time, and the bonus_fly emitter starts when there is a particle file.
    if (m_bFlying && !IsLive(m_pCurve1) && IsLive(m_pItem))
    {
        const float duration = m_Settings.GetFloat("bonus_flying_time");
        m_pCurve1 = new CEasyCurve(timeline.Get(), m_pItem->m_fPosX + state.scrollOffset.x,
                                   static_cast<float>(m_nTargetX), 0.0, duration, 1.0, 1.0);
        m_pCurve2 = new CEasyCurve(timeline.Get(), m_pItem->m_fPosY + state.scrollOffset.y,
                                   static_cast<float>(m_nTargetY), 0.0, duration, 0.0, 1.0);
        if (m_pZeltFile)
            m_pEmitter = m_pZeltFile->CreateEmitter("bonus_fly", static_cast<float>(time));
        // Only kinds at or past the tool slots play this sound.
        if (kind - ITEM_BONUS_FIRST >= CGameState::TOOL_SLOTS)
            state.GetSoundPart()->PlayFX("bonus_fly3");
    }
    auto* curveX = static_cast<CEasyCurve*>(m_pCurve1.Get());
    auto* curveY = static_cast<CEasyCurve*>(m_pCurve2.Get());
    if (IsLive(m_pCurve1) && IsLive(m_pItem))
    {
        m_pItem->m_fPosX = curveX->GetValue();
        // The y position follows its curve only while that curve is live; otherwise it keeps its
        // value.
        m_pItem->m_fPosY = IsLive(m_pCurve2) ? curveY->GetValue() : m_pItem->m_fPosY;
        if (IsLive(m_pEmitter))
        {
            const CVector2 centre = GetItemCenter();
            m_pEmitter->SetPosition(centre.x, centre.y, 0.0f);
        }
    }
    // Arrival is judged on the x curve alone.
    if (IsLive(m_pCurve1) && curveX->IsFinished())
    {
        ReleaseCurves();
        if (IsLive(m_pEmitter))
            m_pEmitter->SetEmitting(false);
        m_bDone = true;
        m_bFlying = false;
        const int bonus = kind - ITEM_BONUS_FIRST;
        // A tool bonus adds one to its slot up to the slot's capacity, so a full slot gains
        // nothing, and the bonus expires either way.
        if (bonus >= 0 && bonus < CGameState::TOOL_SLOTS)
        {
            CToolSlot& slot = state.toolSlots[bonus];
            if (slot.count < slot.capacity)
                ++slot.count;
            m_bExpired = true;
        }
        else if (kind == BONUS_BOMB || kind == BONUS_LIGHTNING)
        {
            // Counts the other arrived bonuses of the same kind. With 20 other bombs held (or 15
            // other lightnings), this one expires and the step returns false. Below that limit it
            // stays, marked done, as one more held bonus.
            int owned = 0;
            for (const ref_ptr<CCollectedBonus>& other : state.collectedBonuses)
            {
                if (IsLive(other) && other.Get() != this && other->m_bDone && IsLive(other->m_pItem) &&
                    other->m_pItem->m_nKind == kind)
                    ++owned;
            }
            if (owned >= (kind == BONUS_BOMB ? MAX_BOMBS : MAX_LIGHTNINGS))
            {
                // The pass that runs this step takes the bonus out after it.
                m_bExpired = true;
                return false;
            }
        }
        else if (kind == BONUS_LIFE)
        {
            // A life bonus adds a life at once, expires, and places the win_life emitter at the
            // item's centre when there is a particle file.
            state.AddExtraLife();
            m_bExpired = true;
            if (m_pZeltFile)
            {
                ref_ptr<Engine::Particles::CZeltParticleEmitter> life =
                    m_pZeltFile->CreateEmitter("win_life", static_cast<float>(time));
                const CVector2 centre = GetItemCenter();
                life->SetPosition(centre.x, centre.y, 0.0f);
            }
        }
    }
    // False once the activation has finished, and also for a bonus that was never activated.
    return IsLive(m_pLink);
}

// Draws the bonus sprite, animated or at its first frame. While a lightning is active, four copies
// of the sprite at its current frame are drawn first, spreading out from the target cell's centre.
void CCollectedBonus::Draw(bool animate)
{
    Engine::Graphics::CGraphics* graphics = m_pOwner->application ? m_pOwner->application->m_pGraphics : nullptr;
    if (!graphics || !IsLive(m_pItem) || !m_pItem->m_pSprite)
        return;
    const CGameState& state = *m_pOwner;
    Engine::Graphics::CSprite& sprite = *m_pItem->m_pSprite;
    // The bonus over its rays, whose frames may lie on other sheets.
    Engine::Graphics::CSpriteBatch batch(graphics, Engine::Graphics::BATCH_IN_ORDER);
    const uint32_t white = FieldColor(1.0f);
    auto* activation = dynamic_cast<CTimeObject*>(m_pLink.Get());
    if (IsLive(m_pLink) && activation && m_pItem->m_nKind == BONUS_LIGHTNING)
    {
        const float e = static_cast<float>(Elapsed(*activation));
        int counts[4];
        CountRays(counts);
        const CVector2 centre((static_cast<float>(m_nTargetCellX) + 0.5f) * state.cellWidth + state.scrollOffset.x,
                              (static_cast<float>(m_nTargetCellY) + 0.5f) * state.cellHeight + state.scrollOffset.y);
        for (int i = 0; i < 4; ++i)
        {
            // Each copy moves out by count × elapsed cells, so a ray of 4 cells at e = 0.5 puts
            // its copy 2 cells from the centre.
            const float reach = static_cast<float>(counts[i]) * e;
            batch.DrawColored(white, &sprite, centre.x + static_cast<float>(RAY_DIRECTIONS[i][0]) * state.cellWidth * reach,
                              centre.y + static_cast<float>(RAY_DIRECTIONS[i][1]) * state.cellHeight * reach);
        }
    }
    // The frame is changed only for this draw and restored afterwards, so the sprite's own frame
    // stays as it was.
    const int previous = sprite.GetFrame();
    if (animate)
    {
        const double t = Engine::CSystemTimer::GetInstance().GetSeconds();
        // Advances frame count frames per second of system time, so the animation makes one full
        // cycle each second.
        sprite.SetFrameWrapped(static_cast<int>(t * sprite.GetFrameCount()));
    }
    else
        sprite.SetFrame(0);
    batch.DrawColored(white, &sprite, m_pItem->m_fPosX, m_pItem->m_fPosY);
    sprite.SetFrame(previous);
    batch.FlushIfBatching();
}

// Writes "x<count>" in the score font into the slot rectangle moved 3 down. The 0x21 flags are
// TEXT_CENTER with TEXT_VCENTER, and the box height works out to the bottom less the slot's top.
void CCollectedBonus::DrawCount(int count)
{
    Engine::Graphics::CGraphics* graphics = m_pOwner->application ? m_pOwner->application->m_pGraphics : nullptr;
    if (!graphics)
        return;
    Engine::Graphics::CSpriteBatch batch(graphics);
    Engine::Graphics::CTextRenderer text(&batch);
    text.SetFont(m_pOwner->scoreFont.Get());
    const Engine::CString label = Engine::CString::Format("x%d", count);
    const float left = static_cast<float>(m_nTargetX);
    const float top = static_cast<float>(m_nTargetY) + 3.0f;
    text.DrawTextUTF8(left, top, label.GetString(), -1, static_cast<float>(m_nTargetRight) - left,
                      static_cast<float>(m_nTargetBottom) + 3.0f - top, 1.0f, 1.0f, 0x21, 0);
    // The batch is local, so it is flushed before it goes out of scope.
    batch.FlushIfBatching();
}
