// The level's life around the play ticks: the ground test of the win, the retry, the clearing
// of the level, the stored super bonuses and the profile's hint records and counters.

#include "engine/controls/BaseControl.h"
#include "engine/core/Exception.h"
#include "engine/sound/SampleBank.h"
#include "game/field/GameState.h"

namespace
{
// The sounds that loop while the field plays.
const char* const LOOPING_SOUNDS[] = {"byr", "girl_water", "bonus_fly_akcent"};

// Closes a live dialog and lets the reference go.
void CloseDialog(Engine::ref_ptr<Engine::Controls::CBaseControl>& dialog)
{
    // The dialog may already have been destroyed elsewhere, so Destroy is called only on a live
    // control; the reference is released either way.
    if (Engine::Controls::CBaseControl::IsAlive(dialog.Get()))
        dialog->Destroy();
    dialog.Reset();
}
} // namespace

void CGameState::StopLoopingSounds()
{
    // Without a game screen no sound part is looked up, and with no part there is nothing to stop.
    Engine::ref_ptr<Engine::Sound::CSampleBankPart> part = gameScreen ? GetSoundPart() : nullptr;
    if (!part)
        return;
    for (const char* name : LOOPING_SOUNDS)
        part->StopFX(name);
}

// An empty cell counts as cleared, so a field whose width or height is zero, as ClearLevel leaves
// it, also gives true.
bool CGameState::AreStaticItemsCleared() const
{
    for (int y = 0; y < fieldHeight; ++y)
    {
        for (int x = 0; x < fieldWidth; ++x)
        {
            const Engine::ref_ptr<CFieldStaticItem>& cell = staticItems[CellIndex(CCell(x, y))];
            if (cell && cell->m_nClearCount > 0)
                return false;
        }
    }
    return true;
}

// Puts the level's counters back for another try: the extra-time count goes up by one, slot
// numbers start again from zero, and the relic count and every hint slot are copied back from
// their start values.
void CGameState::PrepareRetry()
{
    StopLoopingSounds();
    ++extraTimeCount;
    ClearSlotNumbers();
    // The last assembled relic is dropped only when no relic is still pending.
    if (pendingRelics.empty() && !assembledRelics.empty())
        assembledRelics.pop_back();
    relicCount = relicCountAtStart;
    for (int h = 0; h < HINT_SLOTS; ++h)
        hintSlots[h] = hintSlotsAtStart[h];
}

// Looping sounds are stopped first, while the game screen and its sound part can still be reached.
void CGameState::ClearLevel()
{
    StopLoopingSounds();
    ResetToolSlots();
    for (int y = 0; y < fieldHeight; ++y)
    {
        for (int x = 0; x < fieldWidth; ++x)
        {
            items[CellIndex(CCell(x, y))].Reset();
            staticItems[CellIndex(CCell(x, y))].Reset();
        }
    }
    // The size is zeroed only after the loops above, which read it to walk the field.
    fieldWidth = 0;
    fieldHeight = 0;
    ForgetItemCells();
    ForgetGroundCells();

    fallingColumns.clear();
    flyingScores.clear();
    // The collected bonuses stay in the bar, finished: the profile's super bonus counters are
    // written from them after the level, and the assembled relics stay for the relic area.
    for (const Engine::ref_ptr<CCollectedBonus>& bonus : collectedBonuses)
    {
        if (bonus)
            bonus->Finish();
    }
    collectedTools.clear();
    stones.clear();
    walkers.clear();
    pendingRelics.clear();

    for (CHintSlot& slot : hintSlots)
        CloseDialog(slot.dialog);
    CloseDialog(hintDialog);
    CloseDialog(hintDialog2);

    cellSelected = false;
    swapRunning = false;
    swapBack = false;
    swapCurve.Reset();

    // The emitter is stopped only while the tool still has a reference count above zero, and
    // before the tool reference is reset.
    if (selectedTool && selectedTool->GetRefCount() > 0)
        selectedTool->StopEmitter();
    heldBonus.Reset();
    pickedBonus.Reset();
    selectedTool.Reset();

    itemsLayer = nullptr;
    relicAreaLayer = nullptr;
    figuresLayer = nullptr;
    backgroundLayer = nullptr;
    map.Reset();

    // Input is accepted again once the level is cleared.
    if (gameScreen)
        gameScreen->m_bAcceptInput = true;
}

// Entry i-1 of counts is the number kept of super bonus i, which uses button slot 7+i, item kind
// SUPER_BONUS_BASE_KIND+i-1 and sprite "sbonusi_a". For example, counts {0, 2} skips i=1 and, if
// button 9 exists, adds two finished bonuses of kind BASE+1 with sprite "sbonus2_a".
// SaveCountersToProfile maps a kind back to the same index.
void CGameState::CreateSuperBonuses(const std::vector<int>& counts)
{
    for (size_t i = 1; i <= counts.size(); ++i)
    {
        // A kept bonus whose slot the display lacks could never be chosen: it is not set out.
        if (counts[i - 1] <= 0 || !FindBonusButton(7 + static_cast<int>(i), false))
            continue;
        for (int n = 0; n < counts[i - 1]; ++n)
        {
            Engine::ref_ptr<CFieldItem> item = new CFieldItem(SUPER_BONUS_BASE_KIND + static_cast<int>(i) - 1, this,
                                                              figuresSprites.Get());
            Engine::CString name;
            name.AssignFormat("sbonus%d_a", static_cast<int>(i));
            item->m_pSprite = figuresSprites->GetSprite(name.GetString());
            Engine::Geometry::CRect rect;
            GetBonusButtonRect(rect, 7 + static_cast<int>(i), false);
            Engine::ref_ptr<CCollectedBonus> bonus = new CCollectedBonus(
                *settings, this, item.Get(), fieldEffects.Get(), rect.left, rect.top, rect.right, rect.bottom);
            bonus->Finish();
            collectedBonuses.push_back(bonus);
        }
    }
}

// Throws with the calling operation's name when there is no application or it has no current
// profile.
CPlayerProfile& CGameState::RequireProfile(const char* operation) const
{
    CPlayerProfile* profile = application ? application->GetCurrentProfile() : nullptr;
    if (!profile)
        throw Engine::CException("CGameState::%s() : FAILED : There is no current player profile", operation);
    return *profile;
}

void CGameState::SaveHintsToProfile()
{
    CPlayerProfile& profile = RequireProfile("SaveHintsToProfile");
    for (int h = 0; h < HINT_SLOTS; ++h)
    {
        profile.m_HintShown[h] = hintSlots[h].shown;
        profile.m_HintTimes[h] = hintSlots[h].time;
    }
}

void CGameState::SaveCountersToProfile()
{
    CPlayerProfile& profile = RequireProfile("SaveCountersToProfile");
    // Every kind is written, so a kind with no finished bonus is stored as 0. An item kind outside
    // the super bonus range is ignored.
    int counts[CPlayerProfile::SUPER_BONUS_KINDS] = {};
    for (const Engine::ref_ptr<CCollectedBonus>& bonus : collectedBonuses)
    {
        if (!bonus || bonus->GetRefCount() <= 0 || !bonus->m_bDone || !bonus->m_pItem)
            continue;
        const int k = bonus->m_pItem->m_nKind - SUPER_BONUS_BASE_KIND;
        if (k >= 0 && k < CPlayerProfile::SUPER_BONUS_KINDS)
            ++counts[k];
    }
    for (int k = 0; k < CPlayerProfile::SUPER_BONUS_KINDS; ++k)
        profile.SetSuperBonus(k, counts[k]);
}
