// Tips and hint dialogs: the one-at-a-time tip with its position window and its closing, the hint
// bubble built from the layout, the tips the game update checks, the two hint dialogs of the
// first level and the move highlight's clearing.

#include "engine/controls/ControlsBuilder.h"
#include "engine/controls/ControlsManager.h"
#include "engine/controls/Dialog.h"
#include "engine/controls/Desktop.h"
#include "engine/controls/LocaleManager.h"
#include "engine/core/Exception.h"
#include "game/field/FieldDialogs.h"
#include "game/field/GameState.h"

#include <cmath>

namespace
{
// Tips with a position check open only for points inside this window.
constexpr int TIP_WINDOW_LEFT = 100;
constexpr int TIP_WINDOW_TOP = 100;
constexpr int TIP_WINDOW_RIGHT = 700;
constexpr int TIP_WINDOW_BOTTOM = 500;

// The window is half-open: x from 100 to 699 and y from 100 to 499 pass, so (700, 300) fails.
bool IsInTipWindow(int x, int y)
{
    return x >= TIP_WINDOW_LEFT && x < TIP_WINDOW_RIGHT && y >= TIP_WINDOW_TOP && y < TIP_WINDOW_BOTTOM;
}

bool IsAliveControl(const Engine::ref_ptr<Engine::Controls::CBaseControl>& control)
{
    return Engine::Controls::CBaseControl::IsAlive(control.Get());
}
} // namespace

// Hints are hidden when the locale holds a string named hide_hints, whatever its text; with no
// application or locale manager, hints show.
bool CGameState::AreHintsHidden() const
{
    return application && application->m_pLocaleManager && application->m_pLocaleManager->HasString("hide_hints");
}

// Throws, naming the caller's operation, unless the application, its dialog builder and that
// builder's controls manager all exist.
Engine::Controls::CControlsBuilder& CGameState::RequireControlsBuilder(const char* operation) const
{
    if (!application || !application->m_pDialogBuilder || !application->m_pDialogBuilder->GetControlsManager())
        throw Engine::CException("CGameState::%s() : FAILED : The application has no controls builder", operation);
    return *application->m_pDialogBuilder;
}

// Builds the tip dialog for hint id from the layout layer hint_dlg on the desktop, checks it, then
// sets its sprites, fonts and text. The sound plays before any check, so it plays even when this
// throws.
Engine::ref_ptr<Engine::Controls::CBaseControl> CGameState::CreateHintDialog(int id)
{
    PlayFieldSound("hint");
    Engine::Controls::CControlsBuilder& builder = RequireControlsBuilder("CreateHintDialog");
    if (!gamePlace)
        throw Engine::CException("CGameState::CreateHintDialog() : FAILED : The record has no layout");
    static const char* const LAYER = "hint_dlg";
    Engine::Graphics::PlaceFile::CPlaceLayer& layer = gamePlace->GetLayer(LAYER);
    Engine::ref_ptr<Engine::Controls::CDesktop> desktop = builder.GetControlsManager()->GetDesktop();
    Engine::ref_ptr<Engine::Controls::CBaseControl> dialog;
    try
    {
        dialog = builder.CreateControlsFromPlaceLayer(desktop.Get(), &layer, nullptr).Get();
    }
    catch (const Engine::CException& failure)
    {
        // The dialog's own set-up names the control it misses; the layer is named here.
        throw Engine::CException("CGameState::CreateHintDialog() : FAILED : Layer '%s': %s", LAYER,
                                 failure.GetMessage().GetString());
    }
    IFieldHintDialog* hint = GetFieldDialog<IFieldHintDialog>(dialog.Get());
    // The result is 0 when the control is not both a hint dialog and a field dialog, otherwise the
    // first of controls 1001 and 1002 that it lacks, otherwise -1. AnswerTip and
    // UpdateHintDialogClosing close a tip when 1001 is pressed.
    const int missing = !hint || !GetFieldDialog<IFieldDialog>(dialog.Get()) ? 0
                        : !dialog->FindChildByID(1001) ? 1001
                        : !dialog->FindChildByID(1002) ? 1002
                                                       : -1;
    if (missing >= 0)
    {
        // The built dialog is destroyed before throwing so that no unchecked dialog stays on the
        // desktop.
        if (IsAliveControl(dialog))
            dialog->Destroy();
        if (missing == 0)
            throw Engine::CException("CGameState::CreateHintDialog() : FAILED : Layer '%s' makes no hint dialog", LAYER);
        throw Engine::CException("CGameState::CreateHintDialog() : FAILED : Layer '%s' has no control %d", LAYER,
                                 missing);
    }
    hint->SetTipSprites(gameSprites.Get());
    if (gameScreen && gameScreen->m_pDialogFont)
        dialog->SetFont(gameScreen->m_pDialogFont.Get(), false);
    hint->SetTextFont(hintFont.Get());
    hint->SetHintText(id, application->m_pLocaleManager);
    // Fitting comes last, after the text and its font are set.
    hint->FitText();
    return dialog;
}

// Clears the shimmer of every shimmering item and forgets those cells through ForgetItemCell;
// cells without an item are skipped.
void CGameState::ClearHintHighlight()
{
    for (int y = 0; y < fieldHeight; ++y)
    {
        for (int x = 0; x < fieldWidth; ++x)
        {
            const Engine::ref_ptr<CFieldItem>& item = items[CellIndex(CCell(x, y))];
            if (item && item->m_bShimmer)
            {
                item->m_bShimmer = false;
                ForgetItemCell(CCell(x, y));
            }
        }
    }
}

// Advances a tip by one step and is called every tick. condition says whether the tip has a reason
// to show. A negative delay shows the tip at once and only once; a delay of 0 or more waits that
// long after the condition first holds. x and y are the screen point the tip points at. Returns
// whether the tip's dialog is alive afterwards.
bool CGameState::ShowTip(bool condition, int id, bool positionCheck, int x, int y, double time, double delay)
{
    // A tip id names one of the hint slots; any other id (a statue tip of a late pack) shows nothing.
    if (id < 0 || id >= HINT_SLOTS)
        return false;
    CHintSlot& slot = hintSlots[id];
    // With no dialog open, the point must lie in the tip window; an open dialog stays wherever the
    // point is.
    if (!IsAliveControl(slot.dialog) && positionCheck && !IsInTipWindow(x, y))
        return false;
    if (AreHintsHidden())
        return false;
    // slot.time 0 means no clock has started. An unshown tip's clock starts delay early so it
    // opens on the first later call: e.g. time 10 and delay 3 set 7, and 7 + 3 < time holds once
    // time passes 10. A tip shown before waits the full delay.
    if (condition && slot.time == 0.0 && delay >= 0.0)
        slot.time = slot.shown ? time : time - delay;

    // Only one tip opens at a time; an open tip keeps others from opening, but each slot still
    // answers its own presses below.
    if (!IsHintOpen())
    {
        bool open = false;
        if ((!slot.shown || delay > 0.0) && condition)
        {
            // A negative delay marks the tip shown so it never opens again; a delayed tip is only
            // marked pending and can open again after its delay.
            if (delay < 0.0)
            {
                slot.shown = true;
                open = true;
            }
            else if (slot.time + delay < time)
            {
                slot.pending = true;
                open = true;
            }
        }
        if (open)
        {
            slot.dialog = CreateHintDialog(id);
            GetFieldDialog<IFieldDialog>(slot.dialog.Get())->FadeIn();
            GetFieldDialog<IFieldHintDialog>(slot.dialog.Get())->PlaceAt(x, y);
            // anchor keeps the screen point the dialog points at, stored in a cell.
            slot.anchor = CCell(x, y);
        }
    }

    AnswerTip(slot, time);
    return IsAliveControl(slot.dialog);
}

// A press on 1001 first starts the fade-out. A later call, once the fade is done, destroys the
// dialog and restarts the slot's clock at time, so closing takes at least two calls.
void CGameState::AnswerTip(CHintSlot& slot, double time)
{
    IFieldDialog* dialog = GetFieldDialog<IFieldDialog>(slot.dialog.Get());
    if (!dialog || dialog->GetPressedControlId() != 1001)
        return;
    if (dialog->IsFadedOut())
    {
        slot.dialog->Destroy();
        slot.dialog.Reset();
        slot.time = time;
    }
    else
        dialog->FadeOut();
}

// Answers presses on every open tip except the two first-level hint dialogs.
void CGameState::CloseAnsweredTips(double time)
{
    for (CHintSlot& slot : hintSlots)
    {
        // The two hint dialogs close by their own steps.
        if (IsAliveControl(slot.dialog) && slot.dialog != hintDialog && slot.dialog != hintDialog2)
            AnswerTip(slot, time);
    }
}

// Returns the screen point of the cell's centre: e.g. scroll 10, cells 60 wide and column 2 give
// 10 + 2.5 * 60 = 160.
Engine::Geometry::CPoint CGameState::GetCellTipPoint(const CCell& cell) const
{
    return Engine::Geometry::CPoint(static_cast<int>(std::lround(scrollOffset.x + (cell.x + 0.5f) * cellWidth)),
                                    static_cast<int>(std::lround(scrollOffset.y + (cell.y + 0.5f) * cellHeight)));
}

// Shows tip id at the nearest visible cell that predicate accepts, passing extra on to the search.
// When nothing is found the point is (0, 0), which lies outside the tip window, so a closed tip
// does not open.
bool CGameState::ShowCellTip(int id, CCellPredicate predicate, int extra, double time)
{
    // A tip shown before opens no more, and while its dialog is open or gone where its cell lies
    // changes nothing: no search (every tick asks for each tip).
    if (id >= 0 && id < HINT_SLOTS && hintSlots[id].shown &&
        (!hintSlots[id].dialog || IsAliveControl(hintSlots[id].dialog)))
        return ShowTip(false, id, true, 0, 0, time, -1.0);
    CCell cell;
    FindNearestVisibleCell(cell, predicate, extra);
    // A negative x counts as no cell found.
    const bool found = cell.x >= 0;
    const Engine::Geometry::CPoint point = found ? GetCellTipPoint(cell) : Engine::Geometry::CPoint(0, 0);
    return ShowTip(found, id, true, point.x, point.y, time, -1.0);
}

// Tries the statue tip, then a tip for each tool slot with at least one tool, each pointing at its
// picture's centre; the first that shows ends the search. No tip opens while collected bonuses or
// tools are busy, and tool tips wait while columns fall.
bool CGameState::ShowStatueAndToolTips(double time)
{
    if (AreCollectedBonusesBusy() || AreCollectedToolsBusy())
        return false;
    if (gamePlace)
    {
        const CPlaceObject& statue = gamePlace->GetLayer("top_menu").GetObject("budda");
        const CPlayerProfile* profile = application ? application->GetCurrentProfile() : nullptr;
        // The pack index picks the statue tip as STATUE_TIP plus the index; without a profile the
        // index is 0.
        const int counter = profile ? profile->GetPackIndex() : 0;
        if (ShowTip(true, STATUE_TIP + counter, false, statue.GetCenterX(), statue.GetCenterY(), time, -1.0))
            return true;
    }
    if (!fallingColumns.empty())
        return false;
    for (int q = 0; q < TOOL_SLOTS; ++q)
    {
        if (toolSlots[q].count < 1)
            continue;
        Engine::Geometry::CRect rect;
        GetBonusButtonRect(rect, q, false);
        if (ShowTip(true, TOOL_TIP + q, false, (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2, time, -1.0))
            return true;
    }
    return false;
}

// Maps a bonus kind to its tip id: kinds 2000 to 2007 give 21 to 28, the super bonus kinds give
// kind - 2012, and any other kind gives -1.
int CGameState::GetBonusTipId(int kind)
{
    if (kind >= 2000 && kind <= 2007)
        return kind - 1979;
    if (kind >= SUPER_BONUS_BASE_KIND && kind < SUPER_BONUS_BASE_KIND + CPlayerProfile::SUPER_BONUS_KINDS)
        return kind - 2012;
    return -1;
}

// Tries field tips in order of precedence: the two super bonus tips, one per collected bonus, the
// relic piece tip, the glass cube tip and the encased item tip. The first to show ends the search.
// Nothing opens while bonuses or tools are busy or a bonus is at work.
bool CGameState::ShowFieldTips(bool bonusAtWork, double time)
{
    if (AreCollectedBonusesBusy() || AreCollectedToolsBusy() || bonusAtWork)
        return false;
    const bool bonusSelected = heldBonus && heldBonus->GetRefCount() > 0;
    // Super bonus and bar bonus tips wait while a bonus is held.
    if (!bonusSelected)
    {
        if (ShowCellTip(8, &CGameState::IsSuperBonusCell, 43, time) ||
            ShowCellTip(9, &CGameState::IsSuperBonusCell, 44, time))
            return true;
        for (size_t i = 0; i < collectedBonuses.size(); ++i)
        {
            Engine::ref_ptr<CCollectedBonus> bonus = collectedBonuses[i];
            if (!bonus || bonus->GetRefCount() <= 0 || !bonus->m_pItem)
                continue;
            const int id = GetBonusTipId(bonus->m_pItem->m_nKind);
            if (id < 0)
                continue;
            const CFieldItem& item = *bonus->m_pItem;
            int w = 0;
            int h = 0;
            if (item.m_pSprite)
                item.m_pSprite->GetFrameSize(w, h);
            // The tip points at the middle of the bonus's picture in the bar.
            if (ShowTip(true, id, false, static_cast<int>(item.m_fPosX) + w / 2, static_cast<int>(item.m_fPosY) + h / 2,
                        time, -1.0))
                return true;
        }
    }
    // The relic piece tip waits until no column is falling.
    if (fallingColumns.empty() && ShowCellTip(3, &CGameState::IsRelicPieceCell, 0, time))
        return true;
    // Reaching this point marks every collected tool seen, whether or not a tip shows below.
    for (const Engine::ref_ptr<CCollectedTool>& tool : collectedTools)
    {
        if (tool)
            tool->m_bSeen = true;
    }
    // The encased item tip is not tried when the glass cube tip shows.
    return ShowCellTip(4, &CGameState::IsGlassCubeCell, 0, time) ||
           ShowCellTip(7, &CGameState::IsEncasedItemCell, 0, time);
}

// Opens hint 1 unless it was shown before, hints are hidden or a bonus is at work. The dialog is
// kept both in hintDialog and in slot 1, whose shown flag keeps it from opening again;
// CloseAnsweredTips leaves it to UpdateHintDialogClosing.
bool CGameState::OpenFirstHintDialog(Engine::ref_ptr<CTimeObject> parent, bool bonusAtWork)
{
    if (bonusAtWork || AreHintsHidden() || hintSlots[1].shown)
        return false;
    hintDialog = CreateHintDialog(1);
    IFieldHintDialog* hint = GetFieldDialog<IFieldHintDialog>(hintDialog.Get());
    GetFieldDialog<IFieldDialog>(hintDialog.Get())->FadeIn();
    hintShownFlag = true;
    hintSlots[1].dialog = hintDialog;
    hintSlots[1].shown = true;
    CCell cell;
    // The dialog points at the hinted move's item when one is found; otherwise PlaceAt is not
    // called. moveHintTimeline lives until the dialog closes.
    if (ShowMoveHint(cell))
    {
        Engine::ref_ptr<CFieldItem> item = GetItem(cell);
        if (item && item->GetRefCount() > 0)
        {
            moveHintTimeline = new Engine::KeyFramer::CEndlessTimeSpan(parent.Get(), 0.0);
            const int x = static_cast<int>(std::lround(scrollOffset.x + item->m_fPosX + cellWidth / 2));
            const int y = static_cast<int>(std::lround(scrollOffset.y + item->m_fPosY + cellHeight / 2));
            hint->PlaceAt(x, y);
            hintSlots[1].anchor = CCell(x, y);
        }
    }
    return true;
}

// Advances a first-level hint dialog's closing by one step per call: NONE without a dialog, OPEN
// until 1001 is pressed, CLOSING while it fades, CLOSED once it is destroyed. dialog is the
// caller's reference, so the caller's member is reset too.
CGameState::EHintDialogState CGameState::UpdateHintDialogClosing(Engine::ref_ptr<Engine::Controls::CBaseControl>& dialog,
                                                                 int id)
{
    IFieldDialog* open = GetFieldDialog<IFieldDialog>(dialog.Get());
    if (!open)
        return HINT_DIALOG_NONE;
    if (open->GetPressedControlId() != 1001)
        return HINT_DIALOG_OPEN;
    if (!open->IsFadedOut())
    {
        open->FadeOut();
        return HINT_DIALOG_CLOSING;
    }
    dialog->Destroy();
    dialog.Reset();
    // The slot keeps its shown flag: the hint is not shown again and is saved as seen.
    hintSlots[id].dialog.Reset();
    // Closing also ends the move highlight: both the timeline and every shimmer go.
    moveHintTimeline.Reset();
    ClearHintHighlight();
    return HINT_DIALOG_CLOSED;
}

// Opens hint 2 only when a visible cleared-way cell exists. Without one it returns false and
// leaves the slot unshown, so a later call may open it.
bool CGameState::OpenSecondHintDialog(bool bonusAtWork)
{
    if (bonusAtWork || AreHintsHidden() || hintSlots[2].shown)
        return false;
    CCell cell;
    FindNearestVisibleCell(cell, &CGameState::IsClearedWayCell, 0);
    if (cell.x < 0)
        return false;
    hintDialog2 = CreateHintDialog(2);
    IFieldHintDialog* hint = GetFieldDialog<IFieldHintDialog>(hintDialog2.Get());
    GetFieldDialog<IFieldDialog>(hintDialog2.Get())->FadeIn();
    hintShownFlag2 = true;
    hintSlots[2].dialog = hintDialog2;
    hintSlots[2].shown = true;
    // The found cell must hold a static item, because that item's position places the dialog.
    Engine::ref_ptr<CFieldStaticItem> ground = GetStaticItem(cell);
    const int x = static_cast<int>(std::lround(scrollOffset.x + ground->m_fPosX + cellWidth / 2));
    const int y = static_cast<int>(std::lround(scrollOffset.y + ground->m_fPosY + cellHeight / 2));
    hint->PlaceAt(x, y);
    hintSlots[2].anchor = CCell(x, y);
    return true;
}
