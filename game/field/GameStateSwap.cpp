// Selection of a cell and the swap of two neighbouring items: forward, and back when the exchange
// makes no match.

#include "engine/controls/ControlsBuilder.h"
#include "engine/controls/ControlsManager.h"
#include "engine/controls/Desktop.h"
#include "game/field/GameState.h"

#include <cmath>

using Engine::ref_ptr;

// Rejects negative coordinates first, which covers the (-1, -1) of an empty selection. Both cells
// need live ground and live items. Neither cell may be blocked, the target's ground must not be
// occupied, and neither item may be on earth, encased or of kind 3000. Only orthogonal neighbours
// pass: (2,3) and (3,3) give dx+dy 1, while the diagonal (3,4) gives 2.
bool CGameState::IsSwapPartner(const CCell& s, const CCell& t) const
{
    if (s.x < 0 || s.y < 0 || t.x < 0 || t.y < 0)
        return false;
    ref_ptr<CFieldStaticItem> groundS = GetStaticItem(s);
    ref_ptr<CFieldStaticItem> groundT = GetStaticItem(t);
    if (!IsLive(groundS) || !IsLive(groundT))
        return false;
    if (IsCellBlocked(s) || IsCellBlocked(t) || groundT->m_bOccupied)
        return false;
    ref_ptr<CFieldItem> itemS = GetItem(s);
    ref_ptr<CFieldItem> itemT = GetItem(t);
    if (!IsLive(itemS) || !IsLive(itemT))
        return false;
    for (const CFieldItem* item : {itemS.Get(), itemT.Get()})
    {
        if (item->m_bOnEarth || item->m_bEncased || item->IsKind3000())
            return false;
    }
    const int dx = std::abs(s.x - t.x);
    const int dy = std::abs(s.y - t.y);
    return dx + dy == 1;
}

// True when a control other than the desktop lies under the point, so a press there belongs to a
// dialog. No application, builder or controls manager means no dialog.
bool CGameState::IsDialogAt(float x, float y) const
{
    Engine::Controls::CControlsManager* controls =
        application && application->m_pDialogBuilder ? application->m_pDialogBuilder->GetControlsManager() : nullptr;
    if (!controls)
        return false;
    Engine::ref_ptr<Engine::Controls::CBaseControl> hit =
        controls->ControlFromPoint(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
    return hit && hit.Get() != controls->GetDesktop().Get();
}

// Returns whether the button counts as held for the field. A press that starts over a dialog sets
// waitForRelease, and no cell is selected until the button is released. A cell that is no partner
// of the current selection becomes the selection, with the sound only on the press edge. A partner
// starts the swap, so dragging onto a neighbour while held swaps as well.
bool CGameState::UpdateSelection(bool leftDown, bool leftWasDown, float mouseX, float mouseY, bool bonusAtWork)
{
    if (leftWasDown && !leftDown)
        waitForRelease = false;
    if (leftDown && !leftWasDown && IsDialogAt(mouseX, mouseY))
        waitForRelease = true;
    const bool held =
        leftDown && !waitForRelease && ((gameScreen && gameScreen->m_bAcceptInput) || IsLive(heldBonus));
    const bool pressEdge = leftDown && !leftWasDown;
    // Selection pauses while a bonus works, a tool or bonus is in hand, or a swap runs.
    if (bonusAtWork || !held || IsLive(selectedTool) || IsLive(heldBonus) || swapRunning)
        return held;
    CCell target;
    if (!FindItemAt(mouseX, mouseY, target))
        return held;
    if (!IsSwapPartner(swapCellA, target))
    {
        thinkTime = -1.0;
        cellSelected = true;
        swapCellA = target;
        if (pressEdge)
            PlayFieldSound("select");
        return held;
    }
    // A partner always differs from the selected cell.
    swapRunning = true;
    cellSelected = false;
    swapCellB = target;
    GetItem(target)->m_bInSwap = true;
    GetItem(swapCellA)->m_bInSwap = true;
    ForgetItemCell(target);
    ForgetItemCell(swapCellA);
    return held;
}

namespace
{

// The swap's curve from a to b over "swapping_time", starting at the time.
ref_ptr<CTimeObject> MakeSwapCurve(const CGameSettings& settings, float a, float b, double time)
{
    return new CEasyCurve(nullptr, a, b, time, settings.GetFloat("swapping_time"), 1.0, 1.0);
}

} // namespace

// Sets both flags together and drops the cached state of both swap cells.
void CGameState::SetInSwap(CFieldItem* a, CFieldItem* b, bool inSwap)
{
    a->m_bInSwap = b->m_bInSwap = inSwap;
    ForgetItemCell(swapCellA);
    ForgetItemCell(swapCellB);
}

// Runs every tick while swapRunning. The first call builds a curve from a's to b's coordinate on
// the axis the cells differ in, and b mirrors a: from 100 to 140 with v 110 puts b at 130. Setting
// waitForRelease stops the still-held button from selecting again after the swap.
void CGameState::UpdateSwap(double time, double step)
{
    if (!swapRunning)
        return;
    thinkTime = -1.0;
    const bool horizontal = swapCellB.x != swapCellA.x;
    ref_ptr<CFieldItem> a = GetItem(swapCellA);
    ref_ptr<CFieldItem> b = GetItem(swapCellB);
    if (!IsLive(a) || !IsLive(b))
    {
        swapRunning = false;
        swapCellA = CCell(-1, -1);
        swapCellB = CCell(-1, -1);
        return;
    }
    float CFieldItem::*axis = horizontal ? &CFieldItem::m_fPosX : &CFieldItem::m_fPosY;
    if (!IsLive(swapCurve))
    {
        swapCurve = MakeSwapCurve(*settings, (*a).*axis, (*b).*axis, time);
        waitForRelease = true;
    }
    CEasyCurve* curve = static_cast<CEasyCurve*>(swapCurve.Get());
    curve->Update(time, step);
    const float v = curve->GetValue();
    (*a).*axis = v;
    (*b).*axis = (curve->GetFrom() + curve->GetTo()) - v;
    // The move ends only once the curve's time has passed start + duration.
    if (!(curve->GetCurrentTime() > curve->GetStart() + curve->GetDuration()))
        return;

    // When the forward move arrives, the items trade cells and FindRuns runs with the swap flags
    // cleared, so the moved items can take part in runs. Without a match the cells are restored,
    // runs are found again, and a curve from the items' current places sends them back. swapBack
    // makes the next arrival finish without another test.
    bool matched = false;
    if (!swapBack)
    {
        SetItem(swapCellA.x, swapCellA.y, b.Get());
        SetItem(swapCellB.x, swapCellB.y, a.Get());
        SetInSwap(a.Get(), b.Get(), false);
        FindRuns(-1);
        matched = a->m_bMatched || b->m_bMatched;
        SetInSwap(a.Get(), b.Get(), true);
        if (!matched)
        {
            SetItem(swapCellA.x, swapCellA.y, a.Get());
            SetItem(swapCellB.x, swapCellB.y, b.Get());
            FindRuns(-1);
            swapCurve = MakeSwapCurve(*settings, (*a).*axis, (*b).*axis, time);
            swapBack = true;
            return;
        }
    }
    // Matched stays false at the end of a move back, so "mismatch" plays only then.
    SetInSwap(a.Get(), b.Get(), false);
    swapCurve.Reset();
    swapRunning = false;
    swapBack = false;
    cellSelected = false;
    swapCellA = CCell(-1, -1);
    if (!matched)
        PlayFieldSound("mismatch");
}
