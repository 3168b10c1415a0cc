// The bonus sprites and buttons of the heads-up display, the tool slots that fill from collected
// bonuses, the destruction of removed items with the statue bonuses, and the extra life.

#include "game/field/GameState.h"

#include <cmath>

using Engine::CString;
using Engine::ref_ptr;
using Engine::Geometry::CRect;

namespace
{

// Super bonus 3, item kind 2045.
constexpr int SUPER_BONUS_EXTRA_LIFE = 3;

} // namespace

CString CGameState::GetFigureName(int kind) const
{
    if (!levelDesc)
        throw Engine::CException("CGameState::GetFigureName(...) : FAILED : No level");
    return levelDesc->GetFigureName(kind);
}

// Finds the level's number by comparing the address of levelDesc with each entry of the pack's
// level list, so a number is found only when levelDesc points into that same vector. Both numbers
// are shown one-based: packIndex 0 and the third entry give "level 1-3". With no match, or with
// either description missing, the level shows as "?".
CString CGameState::DescribeLevel() const
{
    if (packDesc && levelDesc)
    {
        const std::vector<CLevelDesc>& levels = packDesc->m_Levels;
        for (size_t i = 0; i < levels.size(); ++i)
            if (&levels[i] == levelDesc)
                return CString::Format("level %d-%d", packIndex + 1, static_cast<int>(i) + 1);
    }
    return CString::Format("level %d-?", packIndex + 1);
}

// Sprite names are one-based while bonus indices are zero-based, so bonus 0 with suffix "_v" looks
// up "bonus1_v".
Engine::Graphics::CSprite* CGameState::GetBonusSprite(int bonus, const char* suffix) const
{
    const CString name = CString::Format("bonus%d%s", bonus + 1, suffix);
    return figuresSprites->GetSprite(name.GetString());
}

// The item is dereferenced, so it must be non-null; it gets the plain sprite and the "_v" sprite
// of the same bonus.
void CGameState::SetBonusSprites(int bonus, ref_ptr<CFieldItem> item) const
{
    item->m_pSprite = GetBonusSprite(bonus, "");
    item->m_pSpriteV = GetBonusSprite(bonus, "_v");
}

// Looks the button up on the "top_menu" layer by the same one-based name, with "_a" for the
// alternate button. GetLayer and GetObject are used directly, so the layer and object are expected
// to exist. An object of another kind gives nullptr.
CGameState::CPlaceObject* CGameState::GetBonusButton(int bonus, bool alternate) const
{
    const CString name = CString::Format("bonus%d%s", bonus + 1, alternate ? "_a" : "");
    CPlaceObject& object = gamePlace->GetLayer("top_menu").GetObject(name.GetString());
    return object.GetKind() == PlaceSDK::KIND_SPRITE ? &object : nullptr;
}

// Tolerant counterpart of GetBonusButton. A missing place, layer or object, or an object that is
// no sprite, yields nullptr, so callers can test whether a button exists before asking for its
// rect.
CGameState::CPlaceObject* CGameState::FindBonusButton(int bonus, bool alternate) const
{
    Engine::Graphics::PlaceFile::CPlaceLayer* layer = gamePlace ? gamePlace->FindLayer("top_menu") : nullptr;
    const CString name = CString::Format("bonus%d%s", bonus + 1, alternate ? "_a" : "");
    CPlaceObject* object = layer ? layer->FindObject(name.GetString()) : nullptr;
    return object && object->GetKind() == PlaceSDK::KIND_SPRITE ? object : nullptr;
}

CRect& CGameState::GetBonusButtonRect(CRect& rect, int bonus, bool alternate) const
{
    figuresSprites->GetSprite(CString::Format("bonus_b%d", bonus).GetString());
    // A button that is no sprite makes this throw with the one-based object name.
    // FindSuperBonusTarget therefore probes with FindBonusButton before calling here.
    CPlaceObject* button = GetBonusButton(bonus, alternate);
    if (!button)
        throw Engine::CException("CGameState::GetBonusButtonRect(...) : FAILED : Object '%s' is no sprite object",
                                 CString::Format("bonus%d%s", bonus + 1, alternate ? "_a" : "").GetString());
    rect = button->GetRect();
    return rect;
}

// Empties every slot and drops its tool reference; capacity and index keep their values.
void CGameState::ResetToolSlots()
{
    for (CToolSlot& slot : toolSlots)
    {
        slot.count = 0;
        slot.fill = 0.0f;
        slot.full = false;
        slot.tool.Reset();
    }
}

void CGameState::UpdateToolSlots(ref_ptr<CTimeObject> parent, double dt)
{
    // Filling is judged before each slot advances. A slot counts as filling while its fill lags
    // count/capacity by more than 0.001, so float rounding near the target does not keep the sound
    // running. The looping "bonus_fly_akcent" effect starts only when it is not already playing,
    // and stops once no slot is filling.
    bool filling = false;
    for (CToolSlot& slot : toolSlots)
    {
        if (slot.capacity > 0 &&
            slot.fill < static_cast<float>(slot.count) / static_cast<float>(slot.capacity) - 0.001f)
            filling = true;
        slot.Update(parent, dt);
    }
    Engine::ref_ptr<Engine::Sound::CSampleBankPart> sounds = GetSoundPart();
    if (!filling)
        sounds->StopFX("bonus_fly_akcent");
    else if (!sounds->IsFXPlaying("bonus_fly_akcent"))
        sounds->PlayFX("bonus_fly_akcent");
}

// Advances fill by half a unit per second of dt towards count/capacity. For example, count 2 of
// capacity 4 gives a target of 0.5, reached one second after starting from zero. Overshoot is
// clamped to the target, and a slot with no capacity never moves.
void CToolSlot::Update(ref_ptr<CTimeObject>, double dt)
{
    if (capacity <= 0)
        return;
    fill += static_cast<float>(dt * 0.5);
    const float target = static_cast<float>(count) / static_cast<float>(capacity);
    if (fill <= target)
        return;
    fill = target;
    // The full flag makes a slot create its tool once, and only when count has reached capacity,
    // not on every partial target.
    if (!full && count == capacity)
    {
        full = true;
        CreateTool();
    }
}

// Builds the slot's tool from the "_v" sprite of its bonus, placed just inside the slot's
// alternate button, and adds it hidden to the owner's collected tools.
void CToolSlot::CreateTool()
{
    const CString name = CString::Format("bonus%d_v", index + 1);
    CRect rect;
    owner->GetBonusButtonRect(rect, index, true);
    const float x = static_cast<float>(rect.left) + 6.0f;
    const float y = static_cast<float>(rect.top) + 3.0f;
    tool = new CCollectedTool(owner->figuresSprites->GetSprite(name.GetString()), owner, 46 + index, 0, x, y, x, y);
    tool->m_bVisible = false;
    // Made where it rests, the tool has no flight ahead of it: left in flight, it would never
    // arrive, so it would never work on the field and the field would never come to rest.
    tool->m_bPointerHidden = false;
    tool->m_bArrived = true;
    owner->AddCollectedTool(tool);
}

// Walks destroyingItems and erases entries in place; the index advances only when nothing was
// erased. Removed items that are not held fade, spin and scatter over item_destroy_time, then
// leave the list. Bonus items whose slot is not full leave the list at once as flying bonuses.
// Returns true when at least one item finished its destruction in this call.
bool CGameState::UpdateDestroyingItems(ref_ptr<CTimeObject> timeline, double time, double dt)
{
    itemDestroyCurve.Reset();
    const float destroyTime = settings->GetFloat("item_destroy_time");
    // Elapsed time is measured on the timeline since its start, the same base as each item's
    // m_dRemoveTime.
    const double elapsed = timeline->GetCurrentTime() - timeline->GetStart();
    bool finished = false;
    bool flyPlayed = false;
    for (size_t i = 0; i < destroyingItems.size();)
    {
        ref_ptr<CFieldItem> item = destroyingItems[i];
        if (IsLive(item) && item->m_bRemoved && !item->m_bHold)
        {
            // The progress is single precision: at half the time a figure shows frame 10, not the
            // 9 that the double quotient just below 0.5 would give.
            const float duration = item->IsKind3000() ? destroyTime * 0.5f : destroyTime;
            // With destroyTime 1.0, an item removed at 2.0 and elapsed 2.5, p is 0.5: alpha is
            // 0.75, the x offset is half of m_fScatterX and the y offset a quarter of m_fScatterY.
            // A p above 1 ends the destruction, and a negative p leaves the item as it is.
            const float p = static_cast<float>(elapsed - item->m_dRemoveTime) / duration;
            if (p > 1.0f)
            {
                const CCell cell(item->m_nLastCellX, item->m_nLastCellY);
                // Kind-3000 items free their last cell again before the statue check runs on that
                // same cell.
                if (item->IsKind3000())
                    SetCellBlocked(cell, false);
                ReleaseStatueBonus(item, timeline, cell.x, cell.y, time, dt);
                // After erasing, continue skips ++i, so the item that moved into position i is
                // examined next.
                destroyingItems.erase(destroyingItems.begin() + std::ptrdiff_t(i));
                ++destroyedItemCount;
                finished = true;
                continue;
            }
            if (p >= 0.0f)
            {
                item->m_nFrame = static_cast<int>(std::floor(20.0f * p));
                item->m_fAngle = item->m_fScatterSpin * p;
                item->m_fAlphaFactor = 1.0f - p * p;
                item->m_fOffsetX = p * item->m_fScatterX;
                item->m_fOffsetY = p * p * item->m_fScatterY;
            }
        }
        // The bonus is the zero-based tool slot derived from the item kind. Kinds outside
        // ITEM_BONUS_FIRST to ITEM_BONUS_FIRST + TOOL_SLOTS - 1 are no bonus here. A bonus item
        // whose slot is already full stays in the list and is destroyed like a figure.
        const int bonus = IsLive(item) ? item->m_nKind - ITEM_BONUS_FIRST : -1;
        if (IsLive(item) && item->m_bRemoved && bonus >= 0 && bonus < TOOL_SLOTS &&
            toolSlots[bonus].count != toolSlots[bonus].capacity)
        {
            // flyPlayed limits "bonus_fly" to one play per call, however many bonuses leave at
            // once.
            if (!flyPlayed)
                GetSoundPart()->PlayFX("bonus_fly");
            flyPlayed = true;
            CRect rect;
            // The flight's target is the slot's plain button, not the alternate one used by
            // CreateTool.
            GetBonusButtonRect(rect, bonus, false);
            ref_ptr<CCollectedBonus> flying = new CCollectedBonus(*settings, this, item.Get(), fieldEffects.Get(),
                                                                  rect.left, rect.top, rect.right, rect.bottom);
            collectedBonuses.push_back(flying);
            ForgetItemCells();
            flying->Update(timeline, false, false, time, dt);
            destroyingItems.erase(destroyingItems.begin() + std::ptrdiff_t(i));
            continue;
        }
        ++i;
    }
    return finished;
}

// A statue releases once. The ground under the removed item points by m_nStatueDX/DY to the
// statue's anchor cell, whose m_bStatueUsed blocks a second release. The use is spent even when
// the statue number has no super bonus or no target is found.
void CGameState::ReleaseStatueBonus(ref_ptr<CFieldItem> item, ref_ptr<CTimeObject> timeline, int x, int y,
                                    double time, double dt)
{
    if (!IsStatueCell(CCell(x, y)))
        return;
    ref_ptr<CFieldStaticItem> ground = GetStaticItem(CCell(x, y));
    ref_ptr<CFieldStaticItem> anchor = GetStaticItem(CCell(x - ground->m_nStatueDX, y - ground->m_nStatueDY));
    if (!IsLive(anchor) || anchor->m_bStatueUsed)
        return;
    anchor->m_bStatueUsed = true;
    // m_nStatue is zero-based; statue 3 makes item kind 2045, as SUPER_BONUS_EXTRA_LIFE expects.
    const int statue = anchor->m_nStatue + 1;
    // Only the first three statues have a super bonus kind; the others would carry a figure's
    // kind into the bonus list.
    if (statue < 1 || statue > 3 || !IsLive(item))
        return;
    CRect rect;
    // Without a target the item keeps its kind and sprite, and no bonus flies.
    if (!FindSuperBonusTarget(statue, *item, rect))
        return;
    ref_ptr<CCollectedBonus> bonus =
        new CCollectedBonus(*settings, this, item.Get(), fieldEffects.Get(), rect.left, rect.top, rect.right, rect.bottom);
    item->m_nKind = 2042 + statue;
    // The bonus's first step may change items of the field.
    ForgetItemCells();
    // The sprite name is one-based by statue: "sbonus1" to "sbonus3".
    item->m_pSprite = figuresSprites->GetSprite(CString::Format("sbonus%d", statue).GetString());
    collectedBonuses.push_back(bonus);
    bonus->Update(timeline, false, false, time, dt);
}

// Super bonus n targets the bar button with index n + 7. For example, statue 1 probes index 8, the
// object "bonus9". Only super bonus 3 has a fallback when its button is absent.
bool CGameState::FindSuperBonusTarget(int n, const CFieldItem& item, CRect& rect) const
{
    if (FindBonusButton(n + 7, false))
    {
        GetBonusButtonRect(rect, n + 7, false);
        return true;
    }
    if (n != SUPER_BONUS_EXTRA_LIFE)
        return false;
    // The flight starts from the item's screen position: ending there, it arrives where it lies.
    const float x = item.m_fPosX + scrollOffset.x;
    const float y = item.m_fPosY + scrollOffset.y;
    // The fallback rect is one cell in size at the item's screen position, each edge rounded to
    // the nearest pixel.
    rect = CRect(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)),
                 static_cast<int>(std::lround(x + cellWidth)), static_cast<int>(std::lround(y + cellHeight)));
    return true;
}

void CGameState::AddExtraLife()
{
    // The sound plays even when there is no application or profile to credit the life to.
    GetSoundPart()->PlayFX("bonus_life");
    if (CPlayerProfile* profile = application ? application->GetCurrentProfile() : nullptr)
        profile->SetLives(profile->GetLives() + 1);
}
