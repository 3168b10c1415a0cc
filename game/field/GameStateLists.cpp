// Items leaving play, falling columns, the lists of objects that live above the field for a
// while with their per-tick passes and busy tests, and the display slot numbers.

#include "game/field/GameState.h"

#include "engine/graphics/SpriteBatch.h"

#include <algorithm>

using Engine::ref_ptr;

// A dead item is ignored. Otherwise the item is marked removed, its cached cell is forgotten, and
// its time and last cell are kept while it waits in destroyingItems.
void CGameState::SetItemRemoved(ref_ptr<CFieldItem> item, const CCell& cell, double time)
{
    if (!IsLive(item))
        return;
    item->m_bRemoved = true;
    ForgetItemCell(cell);
    item->m_dRemoveTime = time;
    item->m_nLastCellX = cell.x;
    item->m_nLastCellY = cell.y;
    destroyingItems.push_back(item);
}

void CGameState::StartRemoveCurve(double time)
{
    // Replaces any earlier curve with one from 0 to 1 that starts at time and lasts the
    // "item_destroy_time" setting.
    const float duration = settings->GetFloat("item_destroy_time");
    itemDestroyCurve = new CEasyCurve(nullptr, 0.0f, 1.0f, time, duration, 0.0, 0.0);
}

void CGameState::ReserveFallingColumn(ref_ptr<CFallingColumn> column)
{
    if (!IsLive(column))
        return;
    // Blocks the column's cells from its top row down through count plus drop rows. For example,
    // top row 2, count 3 and drop 2 block rows 2 to 6.
    for (int i = 0; i < column->m_nCount + column->m_nDrop; ++i)
        SetCellBlocked(CCell(column->m_nColumn, column->m_nTopRow + i), true);
}

void CGameState::SetCellBlocked(const CCell& cell, bool blocked)
{
    // The layer holds its grounds, so a ground there lives: the pointer alone tells, and the
    // ground itself is not read.
    if (!IsInArray(cell) || !staticItems[CellIndex(cell)])
        return;
    // Cells outside the field or without a ground are left alone. Only the GROUND_BLOCKED bit
    // changes, and the ground's other bits are kept.
    uint8_t& ground = itemCells[CellIndex(cell)].m_nGround;
    ground = static_cast<uint8_t>(blocked ? ground | SItemCell::GROUND_BLOCKED : ground & ~SItemCell::GROUND_BLOCKED);
}

void CGameState::AddFallingColumn(ref_ptr<CFallingColumn> column)
{
    fallingColumns.push_back(column);
}

void CGameState::AddCollectedTool(ref_ptr<CCollectedTool> tool)
{
    collectedTools.push_back(tool);
}

namespace
{

// Erases the first element that is the same live object as `object`; a dead or empty element
// matches a dead or empty object.
template <class T>
void EraseSameObject(std::vector<ref_ptr<T>>& list, const ref_ptr<T>& object)
{
    // Objects are compared by pointer, and a dead object counts as null. So erasing a dead object
    // removes the first dead or empty element, and only one element is ever removed.
    T* wanted = IsLive(object) ? object.Get() : nullptr;
    for (auto it = list.begin(); it != list.end(); ++it)
    {
        T* element = IsLive(*it) ? it->Get() : nullptr;
        if (element == wanted)
        {
            list.erase(it);
            return;
        }
    }
}

} // namespace

void CGameState::RemoveCollectedTool(ref_ptr<CCollectedTool> tool)
{
    EraseSameObject(collectedTools, tool);
}

void CGameState::RemoveCollectedBonus(ref_ptr<CCollectedBonus> bonus)
{
    EraseSameObject(collectedBonuses, bonus);
}

void CGameState::ReleaseUsedBonus()
{
    // The held bonus is copied before the reset, so the erase still has the object to look for.
    ref_ptr<CCollectedBonus> used = heldBonus;
    heldBonus.Reset();
    EraseSameObject(collectedBonuses, used);
}

bool CGameState::AreCollectedToolsBusy() const
{
    for (const ref_ptr<CCollectedTool>& tool : collectedTools)
    {
        // A live tool is busy while its action curve lives or while it is applied or acting.
        if (IsLive(tool) && (IsLive(tool->m_pActionCurve) || tool->m_bApplied || tool->m_bActing))
            return true;
    }
    return false;
}

bool CGameState::AreCollectedBonusesBusy() const
{
    for (const ref_ptr<CCollectedBonus>& bonus : collectedBonuses)
    {
        if (IsLive(bonus) && IsLive(bonus->m_pLink))
            return true;
    }
    return false;
}

bool CGameState::AreStonesBusy() const
{
    for (const ref_ptr<CStone>& stone : stones)
    {
        if (IsLive(stone) && IsLive(stone->m_pAnimGroup) && !stone->m_pAnimGroup->AreChildrenDone())
            return true;
    }
    return false;
}

bool CGameState::IsHintOpen() const
{
    for (const CHintSlot& slot : hintSlots)
    {
        if (IsLive(slot.dialog))
            return true;
    }
    return false;
}

void CGameState::UpdateFlyingScores(ref_ptr<CTimeObject>, double)
{
    // The index moves only when nothing is erased. A dead score is skipped but kept in the list.
    for (size_t i = 0; i < flyingScores.size();)
    {
        ref_ptr<CFlyingScore> score = flyingScores[i];
        if (!IsLive(score))
        {
            ++i;
            continue;
        }
        score->Update();
        if (score->IsDone())
            flyingScores.erase(flyingScores.begin() + std::ptrdiff_t(i));
        else
            ++i;
    }
}

void CGameState::DrawFlyingScores()
{
    // Without graphics nothing is drawn.
    if (!application || !application->m_pGraphics)
        return;
    // Scores rising from one match overlap: each over the ones before it.
    Engine::Graphics::CSpriteBatch batch(application->m_pGraphics, Engine::Graphics::BATCH_IN_ORDER);
    for (const ref_ptr<CFlyingScore>& score : flyingScores)
    {
        if (IsLive(score))
            score->Draw(batch);
    }
    batch.FlushIfBatching();
}

// Reuses the oldest released number first. Otherwise it takes the smallest number not in use. For
// example, with used {0,1,3} and nothing free it returns 2; with free {3,1} it returns 3.
int CGameState::AllocateSlotNumber()
{
    int number = 0;
    if (!freeToolBarSlots.empty())
    {
        number = freeToolBarSlots.front();
        freeToolBarSlots.erase(freeToolBarSlots.begin());
    }
    else
    {
        while (std::find(usedToolBarSlots.begin(), usedToolBarSlots.end(), number) != usedToolBarSlots.end())
            ++number;
    }
    usedToolBarSlots.push_back(number);
    return number;
}

// A number that is not in use is ignored, so a second release cannot put it on the free list
// twice.
void CGameState::ReleaseSlotNumber(int number)
{
    auto used = std::find(usedToolBarSlots.begin(), usedToolBarSlots.end(), number);
    if (used == usedToolBarSlots.end())
        return;
    usedToolBarSlots.erase(used);
    freeToolBarSlots.push_back(number);
}

// After this, the next allocation starts again from 0.
void CGameState::ClearSlotNumbers()
{
    freeToolBarSlots.clear();
    usedToolBarSlots.clear();
}

// Gives an empty rectangle for a dead bonus or item; otherwise one cell's size at the item's
// position.
Engine::Geometry::CRectF CGameState::GetCollectedBonusRect(ref_ptr<CCollectedBonus> bonus) const
{
    if (!IsLive(bonus) || !IsLive(bonus->m_pItem))
        return Engine::Geometry::CRectF();
    const CFieldItem& item = *bonus->m_pItem;
    return Engine::Geometry::CRectF(item.m_fPosX, item.m_fPosY, item.m_fPosX + cellWidth, item.m_fPosY + cellHeight);
}

void CGameState::UpdateFlyingRelics(ref_ptr<CTimeObject> parent, double time)
{
    for (size_t i = 0; i < assembledRelics.size(); ++i)
    {
        ref_ptr<CCollectedRelic> relic = assembledRelics[i];
        if (IsLive(relic))
            relic->UpdateFlight(parent, time);
    }
}

void CGameState::UpdateStones(ref_ptr<CTimeObject> parent, double time)
{
    for (size_t i = 0; i < stones.size(); ++i)
    {
        ref_ptr<CStone> stone = stones[i];
        if (IsLive(stone))
            stone->Update(parent, time);
    }
}

// Returns true when any bonus's update did. After each update the bonus is found again, because
// the update may have changed the list. An expired bonus is erased and the index stays at its
// place; otherwise the index moves past it.
bool CGameState::UpdateCollectedBonuses(ref_ptr<CTimeObject> parent, double time, double dt)
{
    bool any = false;
    for (size_t i = 0; i < collectedBonuses.size();)
    {
        // Held through the step: a bomb or lightning that ends takes itself out of the list.
        const ref_ptr<CCollectedBonus> bonus = collectedBonuses[i];
        const ref_ptr<CCollectedBonus> following =
            i + 1 < collectedBonuses.size() ? collectedBonuses[i + 1] : ref_ptr<CCollectedBonus>();
        if (!IsLive(bonus))
        {
            ++i;
            continue;
        }
        // Held and picked are decided by pointer identity with the live held and picked bonuses.
        const bool selected = IsLive(heldBonus) && heldBonus.Get() == bonus.Get();
        const bool picked = IsLive(pickedBonus) && pickedBonus.Get() == bonus.Get();
        if (bonus->Update(parent, selected, picked, time, dt))
            any = true;
        auto stepped = std::find(collectedBonuses.begin(), collectedBonuses.end(), bonus);
        if (stepped != collectedBonuses.end())
        {
            if (bonus->m_bExpired)
                i = size_t(collectedBonuses.erase(stepped) - collectedBonuses.begin());
            else
                i = size_t(stepped - collectedBonuses.begin()) + 1;
            continue;
        }
        // The step took the bonus out: go on with the one that followed it.
        auto next = following ? std::find(collectedBonuses.begin(), collectedBonuses.end(), following)
                              : collectedBonuses.end();
        // For example, in [A,B,C], if A removes itself, B is found at 0 and i becomes 0. If the
        // following bonus is gone too, or there was none, i reaches the end and the loop stops.
        i = size_t(next - collectedBonuses.begin());
    }
    return any;
}
