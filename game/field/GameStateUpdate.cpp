// The play tick of the field: the room phase, the right-button cancel, the walkers and the object
// passes, the tips and hint dialogs, hover and highlight frames, the destruction, selection and
// swap, runs, the move hint, pieces leaving at the bottom, matches, falls and the idle clock.

#include "engine/app/InputManager.h"
#include "engine/sprites/AnimSprite.h"
#include "engine/sprites/Sprite.h"
#include "animsdk/AnimSprite.h"
#include "game/field/GameState.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace
{
bool IsLiveTime(const Engine::ref_ptr<CTimeObject>& object)
{
    return object && object->GetRefCount() > 0;
}

bool IsRunningSpan(const Engine::ref_ptr<CTimeObject>& object)
{
    const Engine::KeyFramer::CBaseTimeSpan* span = dynamic_cast<const Engine::KeyFramer::CBaseTimeSpan*>(object.Get());
    return span && span->GetRefCount() > 0 && !span->IsFinished();
}

// The mouse buttons of this and the previous poll (left, right).
struct SButtons
{
    bool leftDown = false;
    bool leftWasDown = false;
    bool rightDown = false;
    bool rightWasDown = false;
};

SButtons ReadButtons(const CGameApplicationBase* application)
{
    SButtons buttons;
    if (!application || !application->m_pMouseInput)
        return buttons;
    const Engine::Input::CMouseState& mouse = application->m_pMouseInput->GetMouse();
    buttons.leftDown = mouse.IsButtonDown(0);
    buttons.leftWasDown = mouse.WasButtonDown(0);
    buttons.rightDown = mouse.IsButtonDown(1);
    buttons.rightWasDown = mouse.WasButtonDown(1);
    return buttons;
}

} // namespace

void CGameState::UpdateRelicDoneEffect(double time, double step)
{
    if (IsLive(relicDoneTimeline))
    {
        relicDoneTimeline->Update(time, step);
        auto value = [this](int k) {
            const CEasyCurve* curve = dynamic_cast<const CEasyCurve*>(relicDoneCurves[k].Get());
            return curve ? curve->GetValue() : 0.0f;
        };
        relicDoneFade = value(0);
        relicDonePos = Engine::Geometry::CVector2(value(1), value(2));
        relicDoneScale = value(3);
    }
    else
    {
        relicDoneFade = 0.0f;
        relicDoneScale = 1.0f;
        relicDonePos = relicDoneCentre;
    }
}

void CGameState::CancelWithRightButton()
{
    bool toolCancelled = false;
    if (IsLive(selectedTool) && !IsRunningSpan(selectedTool->m_pCurve1) && !selectedTool->IsAtWork() &&
        !selectedTool->m_bSpent && selectedTool->m_bArrived)
    {
        selectedTool->StopEmitter();
        selectedTool.Reset();
        toolCancelled = true;
    }
    if (cellSelected)
    {
        cellSelected = false;
        swapCellA = CCell(-1, -1);
    }
    // A bonus ordered to work or at work is no longer a choice to take back.
    if (IsLive(heldBonus) && !heldBonus->m_bActivationOrder && !IsLive(heldBonus->m_pLink) &&
        !IsRunningSpan(heldBonus->m_pCurve1))
    {
        heldBonus.Reset();
        PlayFieldSound("bonus_cancel");
    }
    else if (toolCancelled)
        PlayFieldSound("bonus_cancel");
}

void CGameState::UpdateSelectionFrame(double time)
{
    if (!selectionSprite || selectionSprite->GetFrame() < 0)
        return;
    Engine::Graphics::SprFile::CAnimSprite* anim = selectionSprite->GetAnimSprite();
    if (!anim)
        return;
    const int frame = anim->GetAnimSprite().m_Playback.GetFrameIndex(time, selectionSprite->GetFrameCount());
    if (frame >= 0)
        selectionSprite->SetFrame(frame);
}

void CGameState::UpdateItemFrames(double time, double step, float mouseX, float mouseY)
{
    // The highlight's frame from the move hint's time line, when one runs.
    bool highlight = false;
    int highlightFrame = 0;
    if (IsLiveTime(moveHintTimeline))
    {
        moveHintTimeline->Update(time, step);
        const double fps = settings->GetFloat("level_move_highlight_fps");
        highlightFrame = static_cast<int>(
            std::floor(fps * (moveHintTimeline->GetCurrentTime() - moveHintTimeline->GetStart())));
        highlight = true;
    }
    // The cell under the mouse depends on the items' positions only, which the frames leave alone.
    const bool swapping = swapRunning;
    CCell hovered(-1, -1);
    if (!(gameScreen && gameScreen->m_bAcceptInput && FindItemAt(mouseX, mouseY, hovered) &&
          !(swapping && (hovered == swapCellA || hovered == swapCellB))))
        hovered = CCell(-1, -1);
    CheckItemCells();
    const int hoveredIndex = hovered.x >= 0 ? CellIndex(hovered) : -1;
    const double fps = settings->GetFloat("level_item_hover_fps");
    // One pass over the entries (reading forgotten ones from their items): each visited item's
    // highlight, then its hover start, then its "_v" frame, as the three steps one after another
    // would leave it (each step touches the item alone). An item neither animated nor hovered
    // has no hover start, so the steps would leave it as it is (no "_v" frame).
    for (int y = 0; y < fieldHeight; ++y)
    {
        for (int x = 0; x < fieldWidth; ++x)
        {
            const int index = CellIndex(CCell(x, y));
            SItemCell& cell = ItemCellAt(index);
            if (!cell.Has(SItemCell::ANIMATED) && index != hoveredIndex)
                continue;
            // Held by its cell, a present item lives.
            CFieldItem* item = items[index].Get();
            if (!item)
                continue;
            if (highlight && !item->m_bRemoved && item->m_bShimmer)
            {
                item->m_nHTick = highlightFrame;
                item->m_dHoverStart = -1.0;
            }
            if (index == hoveredIndex && !item->m_bRemoved && (item->m_dHoverStart < 0.0 || item->IsVDone()))
                item->m_dHoverStart = time;
            // Written only when it changes: most items rest, and their cache lines stay clean.
            StoreChanged(item->m_nVFrame, !item->m_bRemoved && item->m_dHoverStart >= 0.0
                                              ? static_cast<int>(std::floor((time - item->m_dHoverStart) * fps))
                                              : -1);
            cell.Set(SItemCell::ANIMATED, IsAnimated(*item));
        }
    }
    TrustItemCells();
}

void CGameState::ReleaseLeavingPieces(std::vector<CCell> pieceCells)
{
    std::sort(pieceCells.begin(), pieceCells.end(),
              [](const CCell& a, const CCell& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    for (const CCell& cell : pieceCells)
    {
        const int x = cell.x;
        const int y = cell.y;
        if (!IsInField(cell))
            continue;
        const Engine::ref_ptr<CFieldItem>& item = items[CellIndex(cell)];
        if (!IsLive(item) || !item->IsKind1000())
            continue;
        bool leaves = y == fieldHeight - 1;
        if (!leaves)
        {
            const Engine::ref_ptr<CFieldStaticItem>& below = staticItems[CellIndex(CCell(x, y + 1))];
            leaves = !below || below->m_pUnder == nullptr;
        }
        if (!leaves)
            continue;
        items[CellIndex(cell)].Reset();
        ForgetItemCell(cell);
        for (CWalker& walker : walkers)
            walker.m_bPieceArrived = true;
    }
}

void CGameState::Update(Engine::ref_ptr<CTimeObject> parent, int mouseX, int mouseY, double time, double step)
{
    const float mx = static_cast<float>(mouseX);
    const float my = static_cast<float>(mouseY);
    // 1. The room runs alone until it has finished.
    if (exitSignal)
    {
        roomDoneFlag = false;
        exitRunning = true;
        UpdateRoom(parent, time, step);
        if (!roomDoneFlag)
            return;
        roomDoneFlag = false;
        roomWinDelay = 1.0;
        exitRunning = false;
        exitSignal = false;
        roomSolved = false;
    }
    // 2.
    ShowRoomButtons(false);
    // 3.
    const SButtons buttons = ReadButtons(application);
    if (buttons.rightDown && !buttons.rightWasDown)
        CancelWithRightButton();
    // 4.
    if (!IsLiveTime(moveHintTimeline))
        moveHintTimeline = new Engine::KeyFramer::CEndlessTimeSpan(parent.Get(), 0.0);
    // 5.
    UpdateRelicDoneEffect(time, step);
    // 6.
    for (CWalker& walker : walkers)
        walker.Update(parent, time, step);
    // 7.
    PlaceFireEmitters();
    UpdateFlyingRelics(parent, time);
    UpdateToolSlots(parent, step);
    ScrollTowardsWalker(parent, step);
    UpdateStones(parent, time);
    // 8.
    CloseAnsweredTips(time);
    if (ShowStatueAndToolTips(time))
        return;
    // 9.
    const bool bonusAtWork = UpdateCollectedBonuses(parent, time, step);
    UpdateCollectedTools(parent, time, step);
    UpdateFlyingScores(parent, time);
    // 10.
    UpdateSelectionFrame(time);
    // 11. No walker script runs on this field: nothing ends the tick here.
    // 12.
    if (ShowFieldTips(bonusAtWork, time))
        return;
    // 13.
    if (IsLive(selectedTool) && (IsRunningSpan(selectedTool->m_pCurve1) || selectedTool->m_bApplied ||
                                 selectedTool->m_bSpent))
    {
        UpdateToolAtWork(parent, time);
        return;
    }
    // 14.
    OpenFirstHintDialog(parent, bonusAtWork);
    // 15 - 17. The passes over the field, from the frames' pass to the falls, take the items'
    // values from the item cells.
    UpdateItemFrames(time, step, mx, my);
    // 18.
    if (UpdateHintDialogClosing(hintDialog, 1) == HINT_DIALOG_OPEN)
        return;
    // 19.
    const bool hold = UpdateDestroyingItems(parent, time, step);
    // 20.
    bool skipSwap = OpenSecondHintDialog(bonusAtWork);
    switch (UpdateHintDialogClosing(hintDialog2, 2))
    {
    case HINT_DIALOG_OPEN:
        return;
    case HINT_DIALOG_CLOSED:
        skipSwap = true;
        break;
    default:
        break;
    }
    // 21.
    const bool heldForField = UpdateSelection(buttons.leftDown, buttons.leftWasDown, mx, my, bonusAtWork);
    // 22.
    if (!hold && !skipSwap)
        UpdateSwap(time, step);
    // 23.
    std::vector<CCell> pieceCells;
    FindRuns(-1, &pieceCells);
    // 24.
    if (!fallingColumns.empty())
        thinkTime = -1.0;
    // 25.
    if (settings->GetFloat("level_think_time") < thinkTime && !moveHintShown)
    {
        CCell cell;
        if (ShowMoveHint(cell))
        {
            PlayFieldSound("hint_match");
            moveHintTimeline = new Engine::KeyFramer::CEndlessTimeSpan(parent.Get(), 0.0);
            moveHintShown = true;
        }
    }
    // 26.
    if (thinkTime < 0.0 && moveHintShown)
    {
        ClearHintHighlight();
        moveHintTimeline.Reset();
        moveHintShown = false;
    }
    // 27.
    if (fallingColumns.empty() && !swapRunning)
        ReleaseLeavingPieces(std::move(pieceCells));
    // 28.
    bool found = false;
    ResolveMatches(parent.Get(), hold, found, time);
    if (found)
    {
        StartRemoveCurve(time);
        PlayFieldSound("match");
        return;
    }
    if (!swapRunning && fallingColumns.empty())
        ResolveStuckAreas();
    // 29.
    if (UpdateFallingColumns(parent.Get()))
    {
        StartRemoveCurve(time);
        PlayFieldSound("match");
        return;
    }
    // 30.
    if (bonusAtWork)
        return;
    if (thinkTime < 0.0)
        thinkTime = 0.0;
    thinkTime += step;
    // A tool or bonus engaged by the player counts as an action: the idle clock starts again.
    if (UpdateToolsAndBonuses(heldForField, buttons.leftDown && !buttons.leftWasDown, mx, my, time))
        thinkTime = -1.0;
}
