// Tools and bonuses in use: choosing a collected bonus in the bar, applying a super bonus,
// choosing a tool for a waiting walker, the targets each tool kind accepts, and the tool at work.

#include "game/field/GameState.h"

#include <chrono>

using Engine::ref_ptr;

namespace
{

typedef CGameState::CCell CCell;

// Steady-clock seconds from a microsecond count, unaffected by changes to the system time; this is
// the base of m_dApplyTime.
double ClockSeconds()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()) * 0.000001;
}

} // namespace

// Each entry pairs a walker flag, reached through a member pointer, with the tool that clears that
// obstacle. The list order decides which obstacle is served first when several walkers wait.
const std::array<SWalkerWait, 7> WALKER_WAITS = {{{&CWalker::m_bBlockedByWater, TOOL_RAFT},
                                                  {&CWalker::m_bBlockedByDoor, TOOL_KEY},
                                                  {&CWalker::m_bBlockedByWeb, TOOL_TORCH},
                                                  {&CWalker::m_bBlockedByFire, TOOL_EXTINGUISHER},
                                                  {&CWalker::m_bBlockedByGrass, TOOL_MACHETE},
                                                  {&CWalker::m_bBlockedByWay, TOOL_BRIDGE},
                                                  {&CWalker::m_bBlockedByRock, TOOL_PICKAXE}}};

// A torch gets its "torch" emitter once, and only when field effects exist and it has no live
// emitter.
void CGameState::ChooseTool(ref_ptr<CCollectedTool> tool, double time)
{
    selectedTool = tool;
    tool->m_bInHand = true;
    if (tool->m_nKind == TOOL_TORCH && fieldEffects && !IsLive(tool->GetEmitter()))
        tool->SetEmitter(fieldEffects->CreateEmitter("torch", static_cast<float>(time)).Get());
}

// Handles each walker up to WAY_RECORDS. The target's way record k must need this tool: unpassable
// water for a raft, an unplaced bridge for a bridge, and unplaced stairs for any other kind. With
// apply, the stretch runs from the target's first position in the walker's steps through the
// following steps of the same sort. If steps 4 to 6 are water and the target is step 4, the pair
// is (4, 6), and steps 5 and 6 turn passable. A walker whose steps miss the target still makes the
// result true, but gets no stretch.
bool CGameState::FindToolSpan(int kind, const CCell& target, bool apply)
{
    bool valid = false;
    for (size_t k = 0; k < walkers.size() && k < size_t(CFieldStaticItem::WAY_RECORDS); ++k)
    {
        ref_ptr<CFieldStaticItem> ground = GetStaticItem(target);
        if (!IsLive(ground))
            return false;
        const CWayCell& way = ground->m_Way[k];
        const bool qualifies = kind == TOOL_RAFT ? way.m_bWater && !way.m_bPassable
                               : kind == TOOL_BRIDGE ? way.m_bBridge && !way.m_bPiecePlaced
                                                          : way.m_bStairs && !way.m_bPiecePlaced;
        if (!qualifies)
            continue;
        valid = true;
        if (!apply)
            continue;
        CWalker& walker = walkers[k];
        auto sameSort = [&](const CWalkerStep& step) {
            ref_ptr<CFieldStaticItem> cell = GetStaticItem(CCell(step.m_nX, step.m_nY));
            if (!cell)
                return false;
            const CWayCell& record = cell->m_Way[k];
            // Bridge and stairs cells join into one stretch.
            return kind == TOOL_RAFT ? record.m_bWater : (record.m_bBridge || record.m_bStairs);
        };
        const int n = static_cast<int>(walker.m_Steps.size());
        int first = -1;
        for (int i = 0; i < n && first < 0; ++i)
        {
            if (walker.m_Steps[size_t(i)].m_nX == target.x && walker.m_Steps[size_t(i)].m_nY == target.y)
                first = i;
        }
        if (first < 0)
            continue;
        int last = first;
        while (last + 1 < n && sameSort(walker.m_Steps[size_t(last + 1)]))
            ++last;
        if (kind == TOOL_RAFT)
        {
            // The first cell turns passable when the raft arrives.
            for (int i = first + 1; i <= last; ++i)
                GetStaticItem(CCell(walker.m_Steps[size_t(i)].m_nX, walker.m_Steps[size_t(i)].m_nY))->m_Way[k].m_bPassable =
                    true;
            walker.m_WaterStretches.push_back(CCellPair(first, last));
            walker.m_nWaterStretch = static_cast<int>(walker.m_WaterStretches.size()) - 1;
            walker.m_bRaftShown = false;
        }
        else
        {
            walker.m_BridgeStretches.push_back(CCellPair(first, last));
            walker.m_nBridgeStretch = static_cast<int>(walker.m_BridgeStretches.size()) - 1;
        }
    }
    return valid;
}

Engine::Geometry::CRectF CGameState::GetCollectedToolRect(ref_ptr<CCollectedTool> tool) const
{
    // A dead tool gets an empty rect; a slot's tool uses the slot button only when gamePlace
    // exists.
    if (!IsLive(tool))
        return Engine::Geometry::CRectF();
    // A slot's tool is not drawn: its slot's button stands for it.
    for (int q = 0; q < TOOL_SLOTS; ++q)
    {
        if (toolSlots[q].tool != tool || !gamePlace)
            continue;
        Engine::Geometry::CRect rect;
        GetBonusButtonRect(rect, q, false);
        return Engine::Geometry::CRectF(float(rect.left), float(rect.top), float(rect.right), float(rect.bottom));
    }
    // Any other rests where its flight ended.
    int w = 0;
    int h = 0;
    if (tool->m_pSprite)
        tool->m_pSprite->GetFrameSize(w, h);
    return Engine::Geometry::CRectF(tool->m_fSlotX, tool->m_fSlotY, tool->m_fSlotX + float(w), tool->m_fSlotY + float(h));
}

// Rejects cells outside the field or without ground, then applies the kind's own test. Keys need a
// closed door that is no teleport destination. Raft, bridge and stairs record their stretches here
// when apply is set.
bool CGameState::TestToolTarget(CCollectedTool& tool, const CCell& target, double time, bool apply)
{
    ref_ptr<CFieldStaticItem> ground = GetStaticItem(target);
    if (!IsInField(target) || !IsLive(ground))
        return false;
    switch (tool.m_nKind)
    {
    case TOOL_MACHETE: return IsEarthCell(*this, target, 0);
    case TOOL_KEY: return IsDoorCell(target) && IsDoorClosed(target) && !IsTeleportDest(target);
    case TOOL_RAFT:
    case TOOL_BRIDGE:
    case TOOL_STAIRS: return FindToolSpan(tool.m_nKind, target, apply);
    case TOOL_EXTINGUISHER: return IsFireCell(*this, target, 0);
    case TOOL_TORCH: return IsWebCell(*this, target, 0);
    case TOOL_PICKAXE: return ground->m_bRock;
    case TOOL_PLAIN: return IsStoneCell(*this, target, 0);
    // The match stick takes two clicks. One on a fire lights it and returns false, so it is not
    // used up. Only a lit match accepts a dynamite cell, and there its flame stops emitting.
    case TOOL_MATCH_STICK:
        if (IsFireCell(*this, target, 0) && !IsLive(tool.GetEmitter()))
        {
            // The match is lit at a fire first.
            if (fieldEffects)
            {
                ref_ptr<Engine::Particles::CZeltParticleEmitter> flame =
                    fieldEffects->CreateEmitter("match_stick", static_cast<float>(time));
                if (flame)
                    flame->SetPosition(-100.0f, 100.0f, 0.0f);
                tool.SetEmitter(flame.Get());
            }
            PlayFieldSound("match_stick");
            return false;
        }
        if (IsLive(tool.GetEmitter()) && IsDynamiteCell(*this, target, 0))
        {
            tool.GetEmitter()->SetEmitting(false);
            return true;
        }
        return false;
    default: return false;
    }
}

// Each tick runs these steps in order: find the cells under the mouse, pick a bar bonus, pick a
// tool by click, choose a tool for a waiting walker, start the tool in hand, and arm a held super
// bonus. The two picking steps return false and end the tick. Returns true when a tool or a super
// bonus was set to work.
bool CGameState::UpdateToolsAndBonuses(bool heldForField, bool pressEdge, float mouseX, float mouseY, double time)
{
    // Targets under the mouse.
    CCell staticCell(-1, -1);
    const bool overStatic = FindStaticItemAt(mouseX, mouseY, staticCell);
    CCell itemCell(-1, -1);
    const bool overItem = FindItemAt(mouseX, mouseY, itemCell);
    ref_ptr<CFieldItem> plain;
    // The plain item is what a super bonus may hit. It must be live, not removed, of no kind 3000,
    // not encased, swapping or on earth. It must not be over fire, web or rock ground, and its own
    // cell must have no lattice or stone.
    if (overItem)
    {
        ref_ptr<CFieldItem> item = GetItem(itemCell);
        ref_ptr<CFieldStaticItem> under = GetStaticItem(staticCell);
        ref_ptr<CFieldStaticItem> own = GetStaticItem(itemCell);
        if (IsLive(item) && !item->m_bRemoved && !item->IsKind3000() && !item->m_bEncased && !item->m_bInSwap &&
            !item->m_bOnEarth && !(overStatic && under && (under->m_bFire || under->m_bWeb || under->m_bRock)) &&
            !(own && (own->m_bLattice || own->m_bStone)))
            plain = item;
    }

    // A collected bonus chosen in the bar.
    pickedBonus.Reset();
    // Only finished, resting and unexpired bonuses can be picked; the first under the mouse wins.
    for (const ref_ptr<CCollectedBonus>& bonus : collectedBonuses)
    {
        if (!IsLive(bonus) || !bonus->m_bDone || bonus->m_bFlying || bonus->m_bExpired)
            continue;
        if (GetCollectedBonusRect(bonus).Contains(Engine::Geometry::CVector2(mouseX, mouseY)))
        {
            pickedBonus = bonus;
            break;
        }
    }
    // Holding the button over a bar bonus uses up the tick even without a new press; only the
    // press edge takes the bonus into hand.
    if (heldForField && IsLive(pickedBonus))
    {
        if (pressEdge)
        {
            heldBonus = pickedBonus;
            cellSelected = false;
            PlayFieldSound("bonus_select");
        }
        return false;
    }

    // A tool in the bar chosen by a click: the tools the way gives are chosen no other way, and a
    // full slot's tool can be taken before the walker needs it.
    if (heldForField && pressEdge && !IsLive(selectedTool))
    {
        const Engine::Geometry::CVector2 mouse(mouseX, mouseY);
        // Searched from the back, so the latest tool wins where rects overlap. Relic pieces, and
        // tools still flying, hidden, applied, ordered or spent, are skipped.
        for (auto entry = collectedTools.rbegin(); entry != collectedTools.rend(); ++entry)
        {
            const ref_ptr<CCollectedTool>& tool = *entry;
            if (!IsLive(tool) || IsRelicPieceKind(tool->m_nKind) || !tool->m_bArrived || tool->m_bPointerHidden ||
                tool->m_bApplied || tool->m_bUseOrder || tool->m_bSpent || !GetCollectedToolRect(tool).Contains(mouse))
                continue;
            ChooseTool(tool, time);
            PlayFieldSound("bonus_select");
            return false;
        }
    }

    // A tool for a walker that waits at an obstacle, once the field is quiet.
    const bool quiet = !IsWalkerOutOfView() && destroyingItems.empty() && !swapRunning;
    bool chosenForWalker = false;
    CCell walkerTarget(-1, -1);
    if (!IsLive(selectedTool))
    {
        for (const SWalkerWait& wait : WALKER_WAITS)
        {
            const CWalker* waiting = nullptr;
            // The last waiting walker with a next step wins; a choice is made only while the field
            // is quiet.
            for (const CWalker& walker : walkers)
            {
                if (walker.*wait.m_pFlag && walker.m_nCurrentStep + 1 < static_cast<int>(walker.m_Steps.size()))
                    waiting = &walker;
            }
            if (waiting == nullptr || !quiet)
                continue;
            const CWalkerStep& next = waiting->m_Steps[size_t(waiting->m_nCurrentStep + 1)];
            const CCell target(next.m_nX, next.m_nY);
            // The way's gap takes a bridge or stairs, as the cell needs.
            int kind = wait.m_nKind;
            if (kind == TOOL_BRIDGE)
            {
                ref_ptr<CFieldStaticItem> ground = GetStaticItem(target);
                // Only way record 0 decides between bridge and stairs.
                if (ground && ground->m_Way[0].m_bStairs)
                    kind = TOOL_STAIRS;
            }
            ref_ptr<CCollectedTool> tool;
            // The last live tool of the wanted kind in collectedTools is the one chosen.
            for (const ref_ptr<CCollectedTool>& candidate : collectedTools)
            {
                if (IsLive(candidate) && candidate->m_nKind == kind)
                    tool = candidate;
            }
            if (!tool)
                continue;
            ChooseTool(tool, time);
            // The pickaxe's use cell is stored as soon as it is chosen, before any target test.
            if (kind == TOOL_PICKAXE)
            {
                tool->m_nUseCellX = target.x;
                tool->m_nUseCellY = target.y;
            }
            walkerTarget = target;
            chosenForWalker = true;
            break;
        }
    }

    // The chosen tool starts on a valid target: the walker's cell, or the cell under the mouse.
    bool engaged = false;
    // Only a tool still in the hand takes a target: one at work would start its work over on every
    // tick the mouse rests on cells it has not yet cleared, and never end.
    if (IsLive(selectedTool) && !selectedTool->IsAtWork() && !selectedTool->m_bSpent)
    {
        CCollectedTool& tool = *selectedTool;
        CCell target(-1, -1);
        // The target is the walker's cell first, then the item cell for a machete, then the ground
        // cell. An unset target keeps x at -1 and is skipped.
        if (chosenForWalker)
            target = walkerTarget;
        else if (tool.m_nKind == TOOL_MACHETE && overItem)
            target = itemCell;
        else if (overStatic)
            target = staticCell;
        if (target.x >= 0 && TestToolTarget(tool, target, time, true))
        {
            PlayFieldSound("bonus_fly2");
            // A torch keeps its own emitter; any other kind gets a new "bonus2_fly" emitter.
            if (tool.m_nKind != TOOL_TORCH && fieldEffects)
                tool.SetEmitter(fieldEffects->CreateEmitter("bonus2_fly", static_cast<float>(time)).Get());
            tool.m_bInHand = true;
            tool.m_bApplied = true;
            tool.m_dApplyTime = ClockSeconds();
            tool.m_nUseCellX = target.x;
            tool.m_nUseCellY = target.y;
            engaged = true;
        }
    }

    // A held super bonus on the item under the mouse.
    if (heldForField && IsLive(heldBonus) && heldBonus->m_pItem && overItem)
    {
        ref_ptr<CFieldItem> item = GetItem(itemCell);
        ref_ptr<CFieldItem> target = plain;
        // When no plain item lies under the mouse, an unencased kind-3000 item can still be the
        // target.
        if (!target && IsLive(item) && !item->m_bEncased && item->IsKind3000())
            target = item;
        const int kind = heldBonus->m_pItem->m_nKind;
        // Kind ITEM_BONUS_FIRST + 43 refuses kind-1000 targets, while ITEM_BONUS_FIRST + 44 takes
        // any target. Either one records the target cell and plays its sound.
        if (target && ((kind == ITEM_BONUS_FIRST + 43 && !target->IsKind1000()) || kind == ITEM_BONUS_FIRST + 44))
        {
            heldBonus->m_bActivationOrder = true;
            heldBonus->m_nTargetCellX = itemCell.x;
            heldBonus->m_nTargetCellY = itemCell.y;
            PlayFieldSound(kind == ITEM_BONUS_FIRST + 43 ? "bonus_ham" : "bonus_lightning");
            engaged = true;
        }
    }
    return engaged;
}

// Starts the selected tool's work once, while m_bApplied is set. When m_bSpent is set, the tool
// leaves the collected tools, frees its slot number and any slot that holds it, and the selection
// is cleared.
void CGameState::UpdateToolAtWork(ref_ptr<CTimeObject> parent, double time)
{
    if (!IsLive(selectedTool))
        return;
    ref_ptr<CCollectedTool> tool = selectedTool;
    const CCell target(tool->m_nUseCellX, tool->m_nUseCellY);
    // The work done replaces the tool's "at work" state, so the work runs once.
    auto done = [&tool]() {
        tool->m_bApplied = false;
        tool->m_bUseOrder = true;
    };
    // Tools that carry their work to the cell fly there.
    auto flyTo = [this, &tool](const CCell& cell) {
        // Converts the cell to screen coordinates with the cell size and scroll offset.
        tool->m_fSlotX = static_cast<float>(cell.x) * cellWidth + scrollOffset.x;
        tool->m_fSlotY = static_cast<float>(cell.y) * cellHeight + scrollOffset.y;
        tool->m_bFlyOrder = true;
        tool->m_bPointerHidden = true;
    };
    auto connected = [&](CCellPredicate predicate) {
        // Floods from the target through neighbours that pass the predicate; the tool receives
        // those cells as its points.
        tool->SetPoints(CollectConnectedCells(target, predicate));
        done();
    };
    if (tool->m_bApplied)
    {
        switch (tool->m_nKind)
        {
        case TOOL_MATCH_STICK:
        {
            // The match blasts the charges at once, then drops its curves and hides.
            BlastCharges(target, parent.Get(), time, true);
            done();
            tool->ReleaseCurves();
            tool->m_bVisible = false;
            break;
        }
        case TOOL_MACHETE: connected(IsEarthCell); break;
        case TOOL_EXTINGUISHER: connected(IsFireCell); break;
        case TOOL_TORCH: connected(IsWebCell); break;
        case TOOL_PICKAXE:
        {
            // The rock row runs the way the walker's path leaves the target.
            ref_ptr<CFieldStaticItem> ground = GetStaticItem(target);
            // An exit of (1,0) gives code 0 and 2 picture turns, with the row stepping +x. An exit
            // of (0,-1) gives code 3, 5 turns, stepping -y. The row stops at the first cell
            // without rock or at the field's edge. With no exit it holds only the target, and a
            // target without rock gives no points.
            const int dx = ground ? ground->m_Way[0].m_nExit2X : 0;
            const int dy = ground ? ground->m_Way[0].m_nExit2Y : 0;
            const int code = dx > 0 ? 0 : dy > 0 ? 1 : dx < 0 ? 2 : 3;
            tool->m_nPictureTurns = code + 2;
            std::vector<CCell> rocks;
            for (CCell cell = target; IsInField(cell) && GetStaticItem(cell)->m_bRock;
                 cell = CCell(cell.x + (dx > 0 ? 1 : dx < 0 ? -1 : 0), cell.y + (dy > 0 ? 1 : dy < 0 ? -1 : 0)))
            {
                rocks.push_back(cell);
                if (dx == 0 && dy == 0)
                    break;
            }
            tool->SetPoints(rocks);
            done();
            break;
        }
        case TOOL_PLAIN:
        {
            // The stones break at once; the tool then passes over them and its use ends with the last.
            const std::vector<CCell> stones = CollectConnectedCells(target, IsStoneCell);
            // Every connected stone cell shows its effect, loses its stone and drops its cached
            // ground state; "pickax" plays once for all of them.
            for (const CCell& cell : stones)
            {
                PlayStoneEffect(cell.x, cell.y, time);
                GetStaticItem(cell)->m_bStone = false;
                ForgetGroundCell(cell);
            }
            PlayFieldSound("pickax");
            tool->SetPoints(stones);
            done();
            break;
        }
        case TOOL_KEY:
        {
            CCell anchor = target;
            ref_ptr<CFieldStaticItem> ground = GetStaticItem(target);
            // A door part with m_nDoorDX of 0 or more points back to the door's anchor cell, and
            // the key flies there.
            if (ground && ground->m_nDoorDX >= 0)
                anchor = CCell(target.x - ground->m_nDoorDX, target.y - ground->m_nDoorDY);
            flyTo(anchor);
            done();
            break;
        }
        case TOOL_RAFT:
        case TOOL_BRIDGE:
        case TOOL_STAIRS:
            flyTo(target);
            done();
            break;
        default: done(); break;
        }
    }
    if (tool->m_bSpent)
    {
        // The local reference keeps the tool alive, so m_nSlot can still be read after it has left
        // the list.
        RemoveCollectedTool(tool);
        ReleaseSlotNumber(tool->m_nSlot);
        for (CToolSlot& slot : toolSlots)
            slot.ReleaseIfObject(tool);
        tool->m_bSpent = false;
        tool->m_bVisible = false;
        selectedTool.Reset();
    }
}
