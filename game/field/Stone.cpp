// A rolling stone: its free run, the start a lever orders (with an optional spring), the cells it
// sweeps while it rolls or falls, and its draw.

#include "game/field/GameState.h"

#include "engine/graphics/SpriteBatch.h"
#include "game/field/FieldDrawing.h"

#include <algorithm>
#include <cmath>

using Engine::ref_ptr;

namespace
{

// How far a falling stone goes, in cells.
constexpr int FALL_LENGTH = 15;
// Seconds the spring animation lasts. When a spring plays, the run curve starts this much later.
constexpr double SPRING_TIME = 0.5;
// Seconds the run takes, whatever its length in cells.
constexpr double RUN_TIME = 1.0;

} // namespace

// The run curve's value is the distance travelled in cells, from 0 to m_nRunLength. It is 0 before
// any roll has started.
float CStone::GetRunValue() const
{
    return IsLive(m_pRunCurve) ? m_pRunCurve->GetValue() : 0.0f;
}

// Counts the cells the stone can roll along its row. positions is how many columns remain in the
// field beyond `first` in m_nDirX. The scan stops at the first column whose block of width cells
// are all holes or off the field, and returns that index plus width, capped at positions - 1.
// Example: width 2 at x 3 rolling right in a field 10 wide gives first 6 and positions 4; if cells
// 6 and 7 are holes, i = 0 returns min(2, 3) = 2.
int CStone::CountFreeRun() const
{
    const CGameState& state = *m_pOwner;
    const int width = m_nSizeX;
    const int first = m_nCellX + width * m_nDirX + (m_nDirX > 0 ? width - 1 : 0);
    auto inField = [&](int column) { return state.IsInField(CGameState::CCell(column, m_nCellY)); };
    int positions = 0;
    while (inField(first + positions * m_nDirX))
        ++positions;
    for (int i = 0; i < positions; ++i)
    {
        const int column = first + i * m_nDirX;
        bool walls = true;
        for (int j = 0; j < width && walls; ++j)
        {
            // A block cell beyond the field counts as wall and is not read.
            const CGameState::CCell cell(column + j, m_nCellY);
            if (!state.IsInField(cell))
                continue;
            ref_ptr<CFieldStaticItem> ground = state.GetStaticItem(cell);
            walls = IsLive(ground) && ground->m_bHole;
        }
        if (walls)
            return std::min(i + width, positions - 1);
    }
    return positions;
}

// A lever sets m_bStartRoll, and the next tick rebuilds the run: a fall uses FALL_LENGTH and a
// roll uses the free run. While the curves play, each tick sweeps, with one more sweep on the tick
// they finish. From arrival on, every tick releases the swept cells again.
void CStone::Update(ref_ptr<CTimeObject> timeline, double time)
{
    if (m_bStartRoll)
    {
        m_Path.clear();
        m_nRunLength = m_nDirY > 0 ? FALL_LENGTH : CountFreeRun();
        m_bStartRoll = false;
        // The spring and run curves hang from this span, and its AreChildrenDone below marks
        // arrival.
        m_pAnimGroup = new Engine::KeyFramer::CEndlessTimeSpan(timeline.Get(), 0.0);
        // Only a rightward roll plays stone_roll. Leftward runs and falls, where m_nDirX is not
        // positive, play stone_fly.
        m_pOwner->GetSoundPart()->PlayFX(m_nDirX > 0 ? "stone_roll" : "stone_fly");
        m_fProgress = 0.0f;
        m_pSpringCurve.Reset();
        if (m_pSpringSprite)
        {
            m_pOwner->GetSoundPart()->PlayFX("spring");
            m_pSpringCurve = new CEasyCurve(m_pAnimGroup.Get(), 0.0f, static_cast<float>(m_pSpringSprite->GetFrameCount()),
                                            0.0, SPRING_TIME, 0.0, 0.0);
        }
        // With a spring, the run waits SPRING_TIME. For example, a 6-cell run then goes from 0 to
        // 6 between 0.5 s and 1.5 s after the span starts.
        m_pRunCurve = new CEasyCurve(m_pAnimGroup.Get(), 0.0f, static_cast<float>(m_nRunLength),
                                     IsLive(m_pSpringCurve) ? SPRING_TIME : 0.0, RUN_TIME, 0.0, 0.0);
    }
    // arrivalTick grants one last sweep on the tick the curves end, so cells reached at the final
    // value are still taken.
    bool arrivalTick = false;
    if (!m_bRolled && IsLive(m_pAnimGroup) && m_pAnimGroup->AreChildrenDone())
    {
        m_bRolled = true;
        arrivalTick = true;
    }
    if ((IsLive(m_pAnimGroup) && !m_pAnimGroup->AreChildrenDone()) || arrivalTick)
    {
        Sweep(timeline, time);
        m_bSwept = true;
    }
    // Swept cells stay occupied while the stone passes and are freed once it has arrived, through
    // both their ground flag and the state's ground cell record.
    if (m_bRolled)
    {
        for (const Engine::Geometry::CPoint& cell : m_Path)
        {
            ref_ptr<CFieldStaticItem> ground = m_pOwner->GetStaticItem(cell);
            if (IsLive(ground))
                ground->m_bOccupied = false;
            m_pOwner->ForgetGroundCell(cell);
        }
    }
    // Stored after the sweep, so the next Sweep covers from this tick's position to the next
    // tick's.
    m_fProgress = GetRunValue();
}

// Clears the cells between the previous progress p and the current value t. Columns span from the
// floor of the rear edge at p to the ceiling of the front edge at t, exclusive. For example, x 3,
// width 2, rolling right, p 1.2 and t 2.6 cover columns 4 to 7. Rows are built the same way and
// span just the stone's height when m_nDirY is 0.
void CStone::Sweep(ref_ptr<CTimeObject>, double time)
{
    CGameState& state = *m_pOwner;
    const float p = m_fProgress;
    const float t = GetRunValue();
    auto range = [](float from, float to, int& low, int& high) {
        low = static_cast<int>(std::floor(from));
        high = static_cast<int>(std::ceil(to));
        // For a leftward or upward run, the front can end below the rear, so the bounds are
        // swapped.
        if (high < low)
            std::swap(low, high);
    };
    int c0, c1, r0, r1;
    range(static_cast<float>(m_nCellX) + static_cast<float>(m_nDirX) * p,
          static_cast<float>(m_nSizeX + m_nCellX) + static_cast<float>(m_nDirX) * t, c0, c1);
    range(static_cast<float>(m_nCellY) + static_cast<float>(m_nDirY) * p,
          static_cast<float>(m_nSizeY + m_nCellY) + static_cast<float>(m_nDirY) * t, r0, r1);
    for (int row = r0; row < r1; ++row)
    {
        for (int column = c0; column < c1; ++column)
        {
            const CGameState::CCell cell(column, row);
            if (!state.IsInField(cell))
                continue;
            ref_ptr<CFieldItem> item = state.GetItem(cell);
            ref_ptr<CFieldStaticItem> ground = state.GetStaticItem(cell);
            const bool stoneBlock = IsLive(ground) && ground->m_bStone;
            // Cells holding neither an item nor a stone block are left alone, as are blocked
            // cells; no swap is cancelled there.
            if ((!IsLive(item) && !stoneBlock) || state.IsCellBlocked(cell))
                continue;
            // Any swap through a reached cell is cancelled, even when the item there survives.
            state.CancelSwapAt(cell);
            // Kind-1000 items and items on earth survive the stone, and their cell's ground is
            // left untouched.
            if (IsLive(item) && (item->IsKind1000() || item->m_bOnEarth))
                continue;
            if (IsLive(ground))
            {
                // The clear count goes down by one per pass and stops at 0.
                if (ground->m_nClearCount > 0)
                    --ground->m_nClearCount;
                ground->m_bOccupied = true;
                ground->m_bStone = false;
                state.ForgetGroundCell(cell);
            }
            // Recorded so Update can free the cell after arrival. Once cleared, the cell has no
            // item or stone block left and is skipped by later sweeps.
            m_Path.push_back(cell);
            state.PlayStoneEffect(column, row, time);
            state.SetItem(column, row, nullptr);
        }
    }
}

// Draws the spring one cell behind the start cell and the stone at its fractional cell, each
// tinted by the ground alpha. A finished fall is no longer drawn.
void CStone::Draw()
{
    const CGameState& state = *m_pOwner;
    Engine::Graphics::CGraphics* graphics = state.application ? state.application->m_pGraphics : nullptr;
    if (!graphics || !m_pSprite || (m_nDirY > 0 && m_bRolled))
        return;
    const float t = GetRunValue();
    const float cellX = static_cast<float>(m_nCellX) + static_cast<float>(m_nDirX) * t;
    const float cellY = static_cast<float>(m_nCellY) + static_cast<float>(m_nDirY) * t;
    // A run of length 0 shows its first frame (the frame formula divides by the length).
    if (IsLive(m_pRunCurve) && m_nRunLength > 0)
        m_pSprite->SetFrameWrapped(static_cast<int>((1.0f - t / static_cast<float>(m_nRunLength)) * 14.0f));
    else
        m_pSprite->SetFrame(0);
    // The stone rolls over its spring.
    Engine::Graphics::CSpriteBatch batch(graphics, Engine::Graphics::BATCH_IN_ORDER);
    // A cell without ground draws fully opaque.
    auto alphaAt = [&](int x, int y) {
        ref_ptr<CFieldStaticItem> ground = state.GetStaticItem(CGameState::CCell(x, y));
        return IsLive(ground) ? ground->m_fAlpha : 1.0f;
    };
    if (m_pSpringSprite)
    {
        // The spring curve ends at the frame count itself, one past the last frame index, and its
        // value goes through ClampFrame.
        const int frame = IsLive(m_pSpringCurve) ? static_cast<int>(m_pSpringCurve->GetValue()) : 0;
        m_pSpringSprite->SetFrame(ClampFrame(frame, *m_pSpringSprite));
        // The spring is mirrored when the stone runs left.
        batch.DrawColoredWithFlags(FieldColor(alphaAt(m_nCellX, m_nCellY)), m_pSpringSprite,
                                   static_cast<float>(m_nCellX - m_nDirX) * state.cellWidth + state.scrollOffset.x,
                                   static_cast<float>(m_nCellY - m_nDirY) * state.cellHeight + state.scrollOffset.y,
                                   m_nDirX < 0 ? 1u : 0u);
    }
    // The ground under the stone is the nearest cell, clamped into the field. For example, cellX
    // 4.6 rounds to 5, and a stone part-way past the edge still asks for a field cell.
    const int underX = std::clamp(static_cast<int>(std::floor(cellX + 0.5f)), 0, std::max(state.fieldWidth - 1, 0));
    const int underY = std::clamp(static_cast<int>(std::floor(cellY + 0.5f)), 0, std::max(state.fieldHeight - 1, 0));
    batch.DrawColored(FieldColor(alphaAt(underX, underY)), m_pSprite, cellX * state.cellWidth + state.scrollOffset.x,
                      cellY * state.cellHeight + state.scrollOffset.y);
    batch.FlushIfBatching();
}
