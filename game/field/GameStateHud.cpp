// The heads-up display's field part: the relic gauge and percentage, the collected bonuses with
// their counts, the tool slot buttons, the removed items still animating and the picture that
// follows the mouse, which also decides whether the menu takes input.

#include "engine/app/InputManager.h"
#include "engine/app/SystemTimer.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/placefile/PlaceObjects.h"
#include "engine/sprites/TextRenderer.h"
#include "game/field/FieldDrawing.h"
#include "game/field/GameState.h"

#include <algorithm>
#include <map>

namespace
{
// A quarter turn in radians; the pointer picture turns by this much per m_nPictureTurns step.
constexpr float QUARTER_TURN = 1.5707964f;
constexpr uint32_t DRAW_LINEAR = 4;
// Centred both ways.
constexpr uint32_t TEXT_CENTRED = 33;
// A held bonus of this kind animates its pointer picture while its link runs and is drawn 22
// pixels right of the pointer.
constexpr int HAMMER_KIND = 2043;

// The bonus's index counted from ITEM_BONUS_FIRST, e.g. 0 to 8 for bonuses taken from the bonus
// layers; -1 when there is no item.
int BonusNumber(const CCollectedBonus& bonus)
{
    return bonus.m_pItem ? bonus.m_pItem->m_nKind - ITEM_BONUS_FIRST : -1;
}

bool IsLiveBonus(const Engine::ref_ptr<CCollectedBonus>& bonus)
{
    return bonus && bonus->GetRefCount() > 0;
}
} // namespace

// Clamps the arrivals to 0 to relicPieceCount, then scales them. E.g. height 120 with 3 of 8
// pieces gives fill 45 and percent 37 (integer division). With no expected pieces both are 0.
void CGameState::GetRelicGauge(int height, int& fill, int& percent) const
{
    // More arrivals than expected fill the gauge and read 100.
    const int arrived = std::clamp(collectedPieceCount, 0, std::max(relicPieceCount, 0));
    fill = relicPieceCount > 0 ? height * arrived / relicPieceCount : 0;
    percent = relicPieceCount > 0 ? arrived * 100 / relicPieceCount : 0;
}

// Draws the gauge from two frames: frame 0 for the top height - fill rows and frame 1 for the
// bottom fill rows, taken from the same rows of the picture, so the gauge fills from the bottom.
// E.g. height 120 and fill 45: frame 0 covers rows 0 to 74 and frame 1 rows 75 to 119.
void CGameState::DrawRelicGauge(Engine::Graphics::CGraphics* graphics)
{
    Engine::Graphics::PlaceFile::CPlaceLayer& menu = gamePlace->GetLayer("top_menu");
    const CPlaceObject& gauge = menu.GetObject("tool_indicator");
    Engine::Graphics::CSprite* sprite = gameSprites->GetSprite("tool_indicator");
    int width = 0;
    int height = 0;
    sprite->SetFrame(0);
    sprite->GetFrameSize(width, height);
    int fill = 0;
    int percent = 0;
    GetRelicGauge(height, fill, percent);
    const int x = gauge.GetLeft();
    const int y = gauge.GetTop();
    sprite->DrawRegionFromRow(x, y, 0, width, height - fill);
    sprite->SetFrame(1);
    int width1 = 0;
    int height1 = 0;
    sprite->GetFrameSize(width1, height1);
    // fill is measured against frame 0's height, so it is capped at frame 1's height.
    const int fill1 = std::min(fill, height1);
    sprite->DrawRegionFromRow(x, y + height1 - fill1, height1 - fill1, width1, fill1);
    (void)graphics;
}

void CGameState::DrawRelicPercent(Engine::Graphics::CGraphics* graphics)
{
    const CPlaceObject& label = gamePlace->GetLayer("top_menu").GetObject("tool_indicator_percent");
    int fill = 0;
    int percent = 0;
    // Height 0 is passed because only the percentage is needed.
    GetRelicGauge(0, fill, percent);
    Engine::CString text;
    text.AssignFormat("%d%%", percent);
    const Engine::Geometry::CVector2 centre = label.GetCenterF();
    Engine::Graphics::CTextRenderer renderer(graphics);
    renderer.SetFont(scoreFont.Get());
    renderer.DrawTextUTF8(centre.x, centre.y, text.GetString(), -1, 0.0f, 0.0f, 1.0f, 1.0f, TEXT_CENTRED, 0);
}

// Draws one picture per bonus number. Done bonuses of a number share the picture of the last of
// them, shown with their count; a bonus that is not done draws only while flying or linked. A held
// bonus of the same number takes one off the count and is drawn in place of the bar's bonus.
void CGameState::DrawHudBonuses()
{
    std::map<int, int> all;
    std::map<int, int> done;
    for (const Engine::ref_ptr<CCollectedBonus>& bonus : collectedBonuses)
    {
        if (!IsLiveBonus(bonus))
            continue;
        // all counts every live bonus per number and done counts only the finished ones; a count
        // is shown only when the two match.
        ++all[BonusNumber(*bonus)];
        if (bonus->m_bDone)
            ++done[BonusNumber(*bonus)];
    }
    const bool held = IsLiveBonus(heldBonus);
    const bool picked = IsLiveBonus(pickedBonus);
    for (size_t i = 0; i < collectedBonuses.size(); ++i)
    {
        const Engine::ref_ptr<CCollectedBonus>& b = collectedBonuses[i];
        if (!IsLiveBonus(b))
            continue;
        const int number = BonusNumber(*b);
        int count = 0;
        if (b->m_bDone)
        {
            // Only the last done bonus of a number draws, so earlier ones are skipped: e.g. three
            // done bonuses of number 2 draw once, with count 3.
            const bool laterDone = std::any_of(collectedBonuses.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                               collectedBonuses.end(), [&](const Engine::ref_ptr<CCollectedBonus>& o) {
                                                   return IsLiveBonus(o) && o->m_bDone && BonusNumber(*o) == number;
                                               });
            if (laterDone)
                continue;
            count = done[number];
        }
        const bool heldSame = held && BonusNumber(*heldBonus) == number;
        const int shown = count - (heldSame ? 1 : 0);
        CCollectedBonus& g = heldSame ? *heldBonus : *b;
        // Draw receives whether the picked bonus has this number.
        if (shown > 0 || g.m_bFlying || (g.m_pLink && g.m_pLink->GetRefCount() > 0))
            g.Draw(picked && BonusNumber(*pickedBonus) == number);
        // A single bonus shows no count.
        if (shown >= 2 && count == all[number])
            b->DrawCount(shown);
    }
}

void CGameState::DrawToolSlotButtons(Engine::Graphics::CGraphics* graphics)
{
    Engine::Graphics::CSprite* line = figuresSprites->GetSprite("bonus_b_line");
    for (int q = 0; q < TOOL_SLOTS; ++q)
    {
        const CToolSlot& slot = toolSlots[q];
        Engine::CString name;
        name.AssignFormat("bonus_b%d", q);
        Engine::Graphics::CSprite* button = figuresSprites->GetSprite(name.GetString());
        Engine::Geometry::CRect rect;
        GetBonusButtonRect(rect, q, false);
        int w = 0;
        int h = 0;
        button->GetFrameSize(w, h);
        const int e = static_cast<int>((1.0f - slot.fill) * static_cast<float>(h - 4));
        button->SetFrame(0);
        button->DrawRegionFromRow(rect.left, rect.top, 0, w, e + 2);
        button->SetFrame(slot.full ? 3 : 1);
        int w1 = 0;
        int h1 = 0;
        button->GetFrameSize(w1, h1);
        button->DrawRegionFromRow(rect.left, rect.top + e + 2, e + 2, w1, h1 - (e + 2));
        // The edge line marks the split only while the slot is partly filled, drawn as a 39-column
        // middle and its two 2-column ends.
        if (slot.fill != 0.0f && slot.fill != 1.0f)
        {
            int lw = 0;
            int lh = 0;
            line->GetFrameSize(lw, lh);
            const int x0 = rect.left + w / 2 - 20;
            const int y0 = rect.top + e - lh / 2 + 2;
            line->DrawRegionFromColumnSmooth(x0, y0, 2, 39, lh);
            line->DrawRegionFromColumnSmooth(x0 - 2, y0, 0, 2, lh);
            line->DrawRegionFromColumnSmooth(x0 + 39, y0, lw - 2, 2, lh);
        }
        if (slot.full)
        {
            name.AssignFormat("bonus%d_v", q + 1);
            Engine::Graphics::CSprite* glow = figuresSprites->GetSprite(name.GetString());
            // The glow of a full slot runs at 20 frames per second of the field stopwatch and is
            // centred in the active button rectangle.
            glow->SetFrameWrapped(static_cast<int>(GetFieldStopwatch() * 20));
            Engine::Geometry::CRect active;
            GetBonusButtonRect(active, q, true);
            int gw = 0;
            int gh = 0;
            glow->GetFrameSize(gw, gh);
            glow->DrawColoredInt(0xFFFFFFFFu, active.left + (active.right - active.left - gw) / 2,
                                 active.top + (active.bottom - active.top - gh) / 2);
        }
    }
    (void)graphics;
}

// Picks the picture that follows the pointer: the held bonus's picture, replaced by the selected
// tool's when a tool is live. withheld tells the caller not to draw it.
Engine::Graphics::CSprite* CGameState::GetPointerPicture(bool& withheld)
{
    withheld = false;
    Engine::Graphics::CSprite* picture = nullptr;
    // Held bonuses other than the hammer cycle at 10 frames per second of system time; the hammer
    // shows frame 0 once its link is gone.
    if (IsLiveBonus(heldBonus) && heldBonus->m_pItem)
    {
        picture = heldBonus->m_pItem->m_pSprite;
        if (heldBonus->m_pItem->m_nKind == HAMMER_KIND)
        {
            const CTimeObject* link = dynamic_cast<const CTimeObject*>(heldBonus->m_pLink.Get());
            if (link && link->GetRefCount() > 0)
            {
                picture = figuresSprites->GetSprite("sbonus1");
                const double elapsed = link->GetCurrentTime() - link->GetStart();
                // E.g. a 10-frame picture 0.2 seconds into the link shows frame 5; the whole run
                // takes about 0.37 seconds.
                picture->SetFrame(ClampFrame(static_cast<int>(picture->GetFrameCount() * elapsed * 2.7), *picture));
            }
            else if (picture)
                picture->SetFrame(0);
        }
        else if (picture)
            picture->SetFrameWrapped(static_cast<int>(Engine::CSystemTimer::GetInstance().GetSeconds() * 10));
    }
    if (IsLive(selectedTool))
    {
        picture = selectedTool->m_pSprite;
        if (picture)
            picture->SetFrame(0);
        // The picture is withheld for kinds 47 and 51 only while their action curve lives.
        withheld = (selectedTool->m_nKind == 47 || selectedTool->m_nKind == 51) && IsLive(selectedTool->m_pActionCurve);
    }
    return picture;
}

// Draws the HUD in a fixed order, each step over the earlier ones. It ends by setting the cursor
// and the menu's input from whether a pointer picture exists, and does nothing without graphics.
void CGameState::DrawHud()
{
    Engine::Graphics::CGraphics* graphics = application ? application->m_pGraphics : nullptr;
    if (!graphics)
        return;
    // In the pack end scene, pending relics are not drawn, and neither are assembled ones in packs
    // 0, 4 and 5.
    const bool roomView = gameScreen && gameScreen->m_bPackEndScene;
    // 1.
    if (!roomView)
        for (const Engine::ref_ptr<CCollectedRelic>& relic : pendingRelics)
            if (relic && relic->m_bStarted && relic->m_bVisible)
                relic->Draw();
    // 2.
    DrawRelicGauge(graphics);
    // 3.
    if (!(roomView && (packIndex == 0 || packIndex == 4 || packIndex == 5)))
        for (const Engine::ref_ptr<CCollectedRelic>& relic : assembledRelics)
            if (relic && !relic->m_bArrived && relic->m_bVisible)
                relic->Draw();
    // 4 - 6.
    DrawRelicPercent(graphics);
    DrawHudBonuses();
    DrawToolSlotButtons(graphics);
    // 7.
    if (Engine::Graphics::PlaceFile::CPlaceLayer* bottom = gamePlace->FindLayer("bottom_menu2"))
        bottom->Draw(0.0f, 0.0f, 1.0f);
    // 8, 9.
    {
        // A tool under its glow; the removed items over one another as they go.
        Engine::Graphics::CSpriteBatch batch(graphics, Engine::Graphics::BATCH_IN_ORDER);
        DrawCollectedTools(batch, 1);
        batch.FlushIfBatching();
        for (const Engine::ref_ptr<CFieldItem>& item : destroyingItems)
            if (item)
                item->Draw(batch);
        batch.FlushIfBatching();
    }
    // 10.
    bool withheld = false;
    Engine::Graphics::CSprite* picture = GetPointerPicture(withheld);
    if (picture && !withheld)
    {
        Engine::Geometry::CPoint at;
        // A tool with its own position puts the picture at its cell point; otherwise the picture
        // follows the mouse, and with neither it stays at the default point.
        if (IsLive(selectedTool) && selectedTool->m_bOwnPosition)
            at = selectedTool->GetCellPoint();
        else if (application->m_pMouseInput)
        {
            const Engine::Input::CMouseState& mouse = application->m_pMouseInput->GetMouse();
            at = Engine::Geometry::CPoint(mouse.GetX(), mouse.GetY());
        }
        if (IsLiveBonus(heldBonus) && heldBonus->m_pItem && heldBonus->m_pItem->m_nKind == HAMMER_KIND)
            at.x += 22;
        bool hidden = false;
        int turns = 0;
        if (IsLive(selectedTool))
        {
            const int kind = selectedTool->m_nKind;
            picture->SetFrame(ClampFrame(selectedTool->m_nPictureFrame, *picture));
            // Some tool kinds never show the picture, and others hide it while m_bPointerHidden is
            // set.
            hidden = kind == 48 || kind == 49 || kind == 52 ||
                     ((kind == 46 || kind == 50 || kind == 53) && selectedTool->m_bPointerHidden);
            turns = selectedTool->m_nPictureTurns;
        }
        if (!hidden)
        {
            const int point[2] = {at.x, at.y};
            picture->DrawRotatedAtPoint(point, static_cast<float>(turns) * QUARTER_TURN);
        }
    }
    // 11.
    if (gameScreen)
        gameScreen->m_bShowCursor = picture == nullptr;
    // The menu stays inactive while a picture follows the pointer.
    HoldMenuForPicture(picture != nullptr);
    (void)DRAW_LINEAR;
}

// Keeps the top menu inactive while hold is set, remembering the menu only when this call made it
// inactive; on later holds the menu is already inactive, so menuHeldByPicture stays as it was. A
// release makes the menu active again only when it is the very menu this display made inactive,
// and a dead menu is forgotten.
void CGameState::HoldMenuForPicture(bool hold)
{
    Engine::Controls::CBaseControl* menu = gameScreen ? gameScreen->m_pTopMenuDlg : nullptr;
    if (!Engine::Controls::CBaseControl::IsAlive(menu))
    {
        menuHeldByPicture = nullptr;
        return;
    }
    // The screen makes its menu inactive too (its game menu, its exit fade): without a picture
    // the display lets go only of the inactive state it set itself.
    if (hold)
    {
        if (!menu->HasStyle(Engine::Controls::STATE_INACTIVE))
        {
            SetMenuControlInactive(true);
            menuHeldByPicture = menu;
        }
        return;
    }
    if (menuHeldByPicture == menu)
        SetMenuControlInactive(false);
    menuHeldByPicture = nullptr;
}
