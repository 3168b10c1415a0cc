// The level build: the field's static items and items from the level map, the deal repeated until
// the field holds no run and a move, the obstacles, doors, statues, stones and relic pieces, the
// walkers and the view centred on the first, the level's relic and the room puzzle; the lock
// groups and the top menu's buttons.

#include "game/field/GameState.h"

#include "engine/controls/BaseControl.h"
#include "engine/core/Exception.h"
#include "engine/sprites/SprSDKSpriteLib.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>

using Engine::ref_ptr;
using Engine::CString;

namespace
{

typedef Engine::Graphics::CSprite CSprite;

// Nine map layers, "bonus1" to "bonus9", mark the bonuses a cell may take. Only the first
// DEALT_BONUSES of them enter the deal, so a flag in "bonus9" adds to a cell's count but never to
// its dealt number.
constexpr int BONUS_LAYERS = 9;
constexpr int DEALT_BONUSES = 8;
// After this many rejected deals, the map is refused instead of looping forever.
constexpr int MAX_DEALS = 1000;

// The drawable instance of a map cell's tile; null for an empty cell.
CSprite* TileSprite(const MapSDK::CMapLayer* layer, int x, int y)
{
    // GetMapCell gives null for an empty cell, which is checked before the cast to the engine's
    // sprite-file type.
    const SprSDK::CSprSprite* tile = CGameState::GetMapCell(layer, x, y);
    if (tile == nullptr)
        return nullptr;
    return static_cast<const Engine::Graphics::SprFile::CSprSDKSprite*>(tile)->GetSprite();
}

// The name of a map cell's tile; empty for an empty cell.
CString TileName(const MapSDK::CMapLayer* layer, int x, int y)
{
    const SprSDK::CSprSprite* tile = CGameState::GetMapCell(layer, x, y);
    return tile ? tile->GetName() : CString();
}

bool Is(const CString& name, const char* text)
{
    return name.EqualsText(text);
}

bool StartsWith(const CString& name, const char* prefix)
{
    // Compares only the prefix's bytes. An empty name fails any non-empty prefix, because its
    // terminator differs from the prefix's first character.
    return std::strncmp(name.GetString(), prefix, std::strlen(prefix)) == 0;
}

// Whether a "figures" tile lays a figures area: one the deal fills, or a glass cube's.
bool LaysFigures(const CString& tile)
{
    return Is(tile, "figures_area") || Is(tile, "figures2_area") || Is(tile, "figures2_statue_area") ||
           Is(tile, "glass_cube");
}

// The bonus layers of one cell: which of "bonus1" .. "bonus9" have a tile there.
struct SBonusCell
{
    // Indexed by layer: flags[k] is set when "bonus{k+1}" has a tile at the cell.
    bool flags[BONUS_LAYERS] = {};
    // Set flags over all nine layers.
    int count = 0;
    // Set flags among the first DEALT_BONUSES layers only. It is the number of extra choices the
    // deal adds to the figures at this cell.
    int dealt = 0;
};

// The deal's choice r of bonus j at a cell: the figure count plus j's place among the dealt flags;
// -1 when the cell cannot be dealt bonus j.
int BonusChoice(const SBonusCell& cell, int figureCount, int j)
{
    // Out-of-range bonuses and bonuses this cell has no flag for impose no choice, so the caller
    // treats -1 as no constraint.
    if (j < 0 || j >= DEALT_BONUSES || !cell.flags[j])
        return -1;
    // Counts the set flags before j. With flags {0, 2} and 5 figures, j = 2 has one flag before it
    // and gives 5 + 1 = 6.
    int place = 0;
    for (int k = 0; k < j; ++k)
        place += cell.flags[k] ? 1 : 0;
    return figureCount + place;
}

// The bonus j of the (n + 1)-th set flag among the dealt ones.
int DealtBonus(const SBonusCell& cell, int n)
{
    for (int j = 0; j < DEALT_BONUSES; ++j)
    {
        // The post-decrement reaches zero on the (n + 1)-th set flag, which makes this the inverse
        // of BonusChoice. With flags {0, 2}, n = 1 skips bonus 0 and returns 2, matching choice 6
        // above with 5 figures.
        if (cell.flags[j] && n-- == 0)
            return j;
    }
    return -1;
}

// Throws with the map's name and the offending cell. It is [[noreturn]], so callers can use it in
// place of a return on failed checks.
[[noreturn]] void Refuse(const Engine::Graphics::MapFile::CMapFile& map, const char* what, int x, int y)
{
    throw Engine::CException("CGameState::BuildLevel(...) : FAILED : Map '%s': %s at cell (%d, %d)",
                             map.GetResourceName().GetString(), what, x, y);
}

} // namespace

void CGameState::ShowRoomButtons(bool roomMode)
{
    // Without a screen or top menu there is nothing to show or hide, and the call does nothing.
    if (gameScreen == nullptr || gameScreen->m_pTopMenuDlg == nullptr)
        return;
    // Button 1001 shows only outside room mode; buttons 1002 and 1003 show only in room mode.
    const struct
    {
        int id;
        bool visible;
    } buttons[] = {{1001, !roomMode}, {1002, roomMode}, {1003, roomMode}};
    for (const auto& button : buttons)
    {
        ref_ptr<Engine::Controls::CBaseControl> child = gameScreen->m_pTopMenuDlg->FindChildByID(button.id);
        // A menu lacking one of these children is tolerated: that button is skipped.
        if (!child)
            continue;
        if (button.visible)
            child->ModifyStyle(0, Engine::Controls::STYLE_VISIBLE);
        else
            child->ModifyStyle(Engine::Controls::STYLE_VISIBLE, 0);
    }
}

void CGameState::CentreViewOnCell(int a, int b)
{
    // Picks the shift of the outer view window that covers the most ground. Only cells inside the
    // field with a non-hole static item count.
    const Engine::Geometry::CPoint window = ChooseViewWindow(a, b, outerViewHalf, [this](int c, int r) {
        ref_ptr<CFieldStaticItem> ground = GetStaticItem(CCell(c, r));
        return IsInField(CCell(c, r)) && ground && !ground->m_bHole;
    });
    // Puts the centre of cell (a + window.x) at the centre of viewRect. For example, with viewRect
    // spanning 0..800, cellWidth 40, a = 3 and window.x = 2: 400 - (5 + 0.5) * 40 = 180. Flooring
    // keeps the offset on whole pixels.
    scrollOffset.x =
        std::floor((viewRect[0] + viewRect[2]) * 0.5f - (static_cast<float>(a + window.x) + 0.5f) * cellWidth);
    scrollOffset.y =
        std::floor((viewRect[1] + viewRect[3]) * 0.5f - (static_cast<float>(b + window.y) + 0.5f) * cellHeight);
}

Engine::Geometry::CPoint CGameState::ChooseViewWindow(int a, int b, const Engine::Geometry::CPoint& half,
                                                      const std::function<bool(int, int)>& counts)
{
    // bestSum starts far above any reachable dx + dy, so the first window examined is always
    // recorded. If no window counts any cell, the result is the smallest dx + dy, (-hw, -hh).
    int best = 0;
    int bestSum = 1000000;
    int bx = 0;
    int by = 0;
    const int hw = half.x;
    const int hh = half.y;
    // Tries every shift in [-hw, hw] x [-hh, hh]. Each shift counts a (2hw + 1) x (2hh + 1) window
    // centred on (a + dx, b + dy), so the predicate runs (2hw + 1)^2 (2hh + 1)^2 times. With half
    // (4, 3) that is 81 * 49 = 3969 calls.
    for (int dy = -hh; dy <= hh; ++dy)
    {
        for (int dx = -hw; dx <= hw; ++dx)
        {
            int count = 0;
            for (int r = b + dy - hh; r <= b + dy + hh; ++r)
            {
                for (int c = a + dx - hw; c <= a + dx + hw; ++c)
                {
                    if (counts(c, r))
                        ++count;
                }
            }
            // A strictly larger count always wins the shift.
            if (count > best)
            {
                best = count;
                bx = dx;
                by = dy;
            }
            // A window with at least the best count also wins when its dx + dy is below the
            // smallest sum recorded so far. This favours shifts toward the top left.
            if (count >= best && dx + dy < bestSum)
            {
                bestSum = dx + dy;
                bx = dx;
                by = dy;
            }
        }
    }
    return Engine::Geometry::CPoint(bx, by);
}

void CGameState::LabelLockGroups()
{
    // Clears every label first, so groups from an earlier labelling never leak into this one.
    for (int y = 0; y < fieldHeight; ++y)
    {
        for (int x = 0; x < fieldWidth; ++x)
        {
            ref_ptr<CFieldStaticItem> ground = GetStaticItem(CCell(x, y));
            if (ground)
                ground->m_nArea = -1;
        }
    }
    // Decides whether a neighbour may be added to the group being grown. Only in-field, non-hole
    // ground that is not on fire, burning or webbed, has a positive clear count, has no water on
    // way record 0, is still unlabelled and carries no item on earth can join. Checking m_nArea
    // here also stops the flood from visiting a cell twice.
    auto joins = [this](const CCell& cell) {
        if (!IsInField(cell))
            return false;
        ref_ptr<CFieldStaticItem> ground = GetStaticItem(cell);
        if (!ground || ground->m_bHole || ground->m_bFire || ground->m_bBurning || ground->m_bWeb ||
            ground->m_nClearCount <= 0 || ground->m_Way[0].m_bWater || ground->m_nArea != -1)
            return false;
        ref_ptr<CFieldItem> item = GetItem(cell);
        return !(item && item->m_bOnEarth);
    };
    int id = 0;
    for (int y = 0; y < fieldHeight; ++y)
    {
        for (int x = 0; x < fieldWidth; ++x)
        {
            ref_ptr<CFieldStaticItem> start = GetStaticItem(CCell(x, y));
            // A start cell is only required to be unlabelled ground and not a hole. It may itself
            // fail the joins test, such as a fire cell, and still seed a group.
            if (!start || start->m_nArea != -1 || start->m_bHole)
                continue;
            std::vector<CCell> members = {CCell(x, y)};
            start->m_nArea = id;
            std::deque<CCell> queue = {CCell(x, y)};
            // Breadth-first flood over the four orthogonal neighbours. A cell is labelled when
            // queued, so it is queued at most once.
            while (!queue.empty())
            {
                const CCell cell = queue.front();
                queue.pop_front();
                for (const CCell& next : {CCell(cell.x + 1, cell.y), CCell(cell.x - 1, cell.y),
                                          CCell(cell.x, cell.y + 1), CCell(cell.x, cell.y - 1)})
                {
                    if (!joins(next))
                        continue;
                    GetStaticItem(next)->m_nArea = id;
                    members.push_back(next);
                    queue.push_back(next);
                }
            }
            // Groups of fewer than four cells are dropped back to -1, but their id is still spent,
            // so group ids need not be contiguous. A dropped member stays unlabelled and is tried
            // again as a start later in the scan.
            if (members.size() < 4)
            {
                for (const CCell& member : members)
                    GetStaticItem(member)->m_nArea = -1;
            }
            ++id;
        }
    }
}

void CGameState::BuildLevel(CLevelPackDesc* packDesc_, CLevelDesc* levelDesc_,
                            ref_ptr<Engine::Graphics::MapFile::CMapFile> map_, float originX, float originY)
{
    // Nothing is reset before this check, so a missing map leaves the previous level's state
    // untouched.
    if (!map_)
        throw Engine::CException("CGameState::BuildLevel(...) : FAILED : No level map");
    const Engine::Graphics::MapFile::CMapFile& levelMap = *map_;

    // 1. Reset.
    wayKeyPointsLayer = nullptr;
    ShowRoomButtons(false);
    relicPieceCount = collectedPieceCount = pickedPieceCount = 0;
    noMoves = false;
    destroyedItemCount = 0;
    // Records the relics held on entry, before any piece of this level is found.
    relicCountAtStart = relicCount;
    heldBonus.Reset();
    cellSelected = false;
    thinkTime = 1.0;

    // 2. Level records, tool slot capacities, the map and the origin.
    levelDesc = levelDesc_;
    packDesc = packDesc_;
    // Only the slots the level record lists get a new capacity; the rest keep whatever capacity
    // they had.
    for (int k = 0; k < TOOL_SLOTS; ++k)
    {
        if (static_cast<size_t>(k) < levelDesc->m_ToolCounts.size())
            toolSlots[k].capacity = levelDesc->m_ToolCounts[size_t(k)];
    }
    map = map_;
    scrollOffset = Engine::Geometry::CVector2(originX, originY);

    // 3. Layers and the field's size.
    backgroundLayer = &levelMap.GetLayer("background");
    figuresLayer = &levelMap.GetLayer("figures");
    const MapSDK::CMapLayer* locksLayer = &levelMap.GetLayer("locks");
    const MapSDK::CMapLayer* statueLayer = levelMap.FindLayer("statue");
    swapBack = swapRunning = cellSelected = false;
    fieldWidth = backgroundLayer->GetWidth();
    fieldHeight = backgroundLayer->GetHeight();
    // The field's arrays hold at most FIELD_SIZE cells per side. The size is zeroed before
    // throwing so that loops over the field see an empty one. The rejected size is copied first so
    // the message still reports it.
    if (fieldWidth < 0 || fieldHeight < 0 || fieldWidth > FIELD_SIZE || fieldHeight > FIELD_SIZE)
    {
        const int width = fieldWidth;
        const int height = fieldHeight;
        fieldWidth = fieldHeight = 0;
        throw Engine::CException("CGameState::BuildLevel(...) : FAILED : Map '%s': a field of %d x %d cells",
                                 levelMap.GetResourceName().GetString(), width, height);
    }
    cellWidth = static_cast<float>(backgroundLayer->GetCellWidth());
    cellHeight = static_cast<float>(backgroundLayer->GetCellHeight());
    // Shared by every static item made below, so it must be fetched before step 4.
    selectionSprite = figuresSprites->GetSprite("selection");

    // 4. Static items.
    for (int y = 0; y < fieldHeight; ++y)
    {
        for (int x = 0; x < fieldWidth; ++x)
        {
            // Every cell gets a static item, holes included. Later steps call GetStaticItem on any
            // in-field cell and use the result without a null check.
            ref_ptr<CFieldStaticItem> ground = new CFieldStaticItem(
                this, figuresSprites.Get(), TileSprite(locksLayer, x, y), TileSprite(backgroundLayer, x, y));
            ground->m_pSelectionSprite = selectionSprite;
            ground->m_bHole = TileSprite(backgroundLayer, x, y) == nullptr;
            const CString figures = TileName(figuresLayer, x, y);
            const bool wall = StartsWith(figures, "wall_");
            ground->m_bWall = wall;
            // A hole holds nothing by itself, until a blast opens it into ground that figures fall
            // into; an obstacle's cell is freed below.
            ground->m_bNoFigures = !ground->m_bHole && !LaysFigures(figures);
            ground->m_pWallTile = wall ? TileSprite(figuresLayer, x, y) : nullptr;
            SetStaticItem(x, y, ground.Get());
        }
    }

    // 5. Super bonuses lying on cells.
    if (const MapSDK::CMapLayer* bonusLayer = levelMap.FindLayer("bonus"))
    {
        for (int y = 0; y < fieldHeight; ++y)
        {
            for (int x = 0; x < fieldWidth; ++x)
            {
                int n = 0;
                int length = -1;
                const CString name = TileName(bonusLayer, x, y);
                // %n stores how many characters the pattern consumed, and it does not count toward
                // sscanf's return value. "sbonus3_m" gives n = 3 and length 9, equal to the name's
                // length, so it is kept. "sbonus3_mx" stops at length 9 of 10 and is skipped, as
                // is an empty name.
                if (std::sscanf(name.GetString(), "sbonus%d_m%n", &n, &length) != 1 ||
                    length != name.GetLength())
                    continue;
                ref_ptr<CFieldStaticItem> ground = GetStaticItem(CCell(x, y));
                ground->m_pSuperBonusSprite = figuresSprites->GetSprite(CString::Format("sbonus%d_m", n).GetString());
                ground->m_nSuperBonus = n + 42;
            }
        }
    }

    // 6. Optional layers.
    relicAreaLayer = levelMap.FindLayer("relic_area");
    itemsLayer = levelMap.FindLayer("items");

    // 7. The view rectangles of the game layout.
    Engine::Graphics::PlaceFile::CPlaceLayer& scroll = gamePlace->GetLayer("scroll");
    auto bounds = [](const Engine::Graphics::PlaceFile::CPlaceObject& object, float rect[4]) {
        float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
        object.GetTopLeft(x, y);
        object.GetSize(w, h);
        rect[0] = x;
        rect[1] = y;
        rect[2] = x + w;
        rect[3] = y + h;
    };
    // viewRect and outerViewHalf must both be set before step 8, because CentreViewOnCell reads
    // them.
    bounds(scroll.GetObject("inner_scroll"), viewRect);
    float outer[4];
    bounds(scroll.GetObject("outer_scroll"), outer);
    // The outer rectangle in whole cells, rounded to nearest. A width of 600 with 64-pixel cells
    // gives floor(9.375 + 0.5) = 9 columns, so a half of 4.
    const int columns = static_cast<int>(std::floor((outer[2] - outer[0]) / cellWidth + 0.5f));
    const int rows = static_cast<int>(std::floor((outer[3] - outer[1]) / cellHeight + 0.5f));
    outerViewHalf = Engine::Geometry::CPoint(columns / 2, rows / 2);

    // 8. The walkers and the view on the first one's start.
    wayLayer = &levelMap.GetLayer("way");
    wayKeyPointsLayer = &levelMap.GetLayer("way_key_points");
    // The level needs at least one walker, since the view is centred on the first walker's start
    // cell.
    BuildWalkerPath(wayLayer, wayKeyPointsLayer, gameSprites.Get(), "girl");
    if (walkers.empty())
        throw Engine::CException("CGameState::BuildLevel(...) : FAILED : Map '%s' makes no walker",
                                 levelMap.GetResourceName().GetString());
    CentreViewOnCell(walkers[0].m_nStartX, walkers[0].m_nStartY);

    // 9. Which bonuses each cell may be dealt.
    const MapSDK::CMapLayer* bonusLayers[BONUS_LAYERS];
    for (int k = 0; k < BONUS_LAYERS; ++k)
        bonusLayers[k] = levelMap.FindLayer(CString::Format("bonus%d", k + 1).GetString());
    std::vector<SBonusCell> bonusCells(size_t(fieldWidth) * size_t(fieldHeight));
    const int figureCount = static_cast<int>(levelDesc->m_FigureNames.size());
    // For fewer than two figures, the level's naming hook gets a description of the missing figure
    // and a callback that throws.
    if (figureCount < 2)
        RunNamingLevelValue(
            "CGameState::BuildLevel(...)",
            [&] { return DescribeLevel() + CString::Format(" : fig%d missing", figureCount + 1); },
            [&] {
                throw Engine::CException("CGameState::BuildLevel(...) : FAILED : Map '%s': the level names %d figures",
                                         levelMap.GetResourceName().GetString(), figureCount);
            });
    for (int y = 0; y < fieldHeight; ++y)
    {
        for (int x = 0; x < fieldWidth; ++x)
        {
            // The bonus flags are stored row-major, one entry per field cell.
            SBonusCell& cell = bonusCells[size_t(y * fieldWidth + x)];
            for (int k = 0; k < BONUS_LAYERS; ++k)
            {
                cell.flags[k] = GetMapCell(bonusLayers[k], x, y) != nullptr;
                cell.count += cell.flags[k] ? 1 : 0;
                cell.dealt += cell.flags[k] && k < DEALT_BONUSES ? 1 : 0;
            }
            // Two equal neighbours on each side may forbid two choices; a third must remain.
            if (figureCount + cell.dealt < 3)
                Refuse(levelMap, CString::Format("%d kinds to deal", figureCount + cell.dealt).GetString(), x, y);
        }
    }

    // 10. The deal, until it holds no run and a move.
    Engine::CRandom& random = Engine::CRandom::GetInstance();
    // Each pass redeals every figure cell over the previous attempt's items, and the loop leaves
    // only through the accepted-deal break or Refuse.
    for (int deal = 0;; ++deal)
    {
        if (deal == MAX_DEALS)
            Refuse(levelMap, CString::Format("no deal without a run and with a move in %d tries", MAX_DEALS).GetString(),
                   0, 0);
        // Cells are filled column by column, top to bottom. The two cells to the left and the two
        // above are therefore already dealt in this pass when a cell is drawn.
        for (int x = 0; x < fieldWidth; ++x)
        {
            for (int y = 0; y < fieldHeight; ++y)
            {
                const SBonusCell& cell = bonusCells[size_t(y * fieldWidth + x)];
                const int n = figureCount + cell.dealt;
                int forbidden[2] = {-1, -1};
                auto forbid = [&](int slot, const CCell& first, const CCell& second) {
                    ref_ptr<CFieldItem> a = GetItem(first);
                    ref_ptr<CFieldItem> b = GetItem(second);
                    if (!a || !b || a->m_nKind != b->m_nKind)
                        return;
                    const int kind = a->m_nKind;
                    // A neighbouring pair of equal kinds forbids the choice that would make a run
                    // of three. A figure kind is its own choice index. A bonus is mapped to this
                    // cell's choice for it, or gives -1 when this cell cannot be dealt that bonus.
                    forbidden[slot] = CFieldItem::IsBonus(kind) ? BonusChoice(cell, figureCount, kind - ITEM_BONUS_FIRST)
                                                                : kind;
                };
                if (x >= 2)
                    forbid(0, CCell(x - 1, y), CCell(x - 2, y));
                if (y >= 2)
                    forbid(1, CCell(x, y - 1), CCell(x, y - 2));
                int r;
                do
                {
                    // At most two choices are forbidden, and step 9 guarantees at least three per
                    // cell, so the redraw loop ends. The draw is made even for cells the tile
                    // check below then skips.
                    r = n == 1 ? 0 : static_cast<int>(random.Next() % static_cast<uint32_t>(n));
                } while ((forbidden[0] >= 0 && r == forbidden[0]) || (forbidden[1] >= 0 && r == forbidden[1]));
                const CString tile = TileName(figuresLayer, x, y);
                const bool plain = Is(tile, "figures_area");
                const bool covered = Is(tile, "figures2_area");
                const bool statue = Is(tile, "figures2_statue_area");
                if (!plain && !covered && !statue)
                    continue;
                // Choices below figureCount are plain figures. With 5 figures and flags {0, 2}, r
                // = 6 picks DealtBonus(cell, 1) = 2, so the kind is ITEM_BONUS_FIRST + 2.
                const int bonus = r < figureCount ? -1 : DealtBonus(cell, r - figureCount);
                const int kind = bonus < 0 ? r : ITEM_BONUS_FIRST + bonus;
                ref_ptr<CFieldItem> item = new CFieldItem(kind, this, figuresSprites.Get());
                SetItem(x, y, item.Get());
                if (bonus >= 0)
                    SetBonusSprites(bonus, item);
                // Reset explicitly because each pass makes a fresh item. Only figure kinds on
                // covered or statue areas are encased; dealt bonuses there are not.
                item->m_bEncased = false;
                if (covered && CFieldItem::IsFigureKind(kind))
                    item->m_bEncased = true;
                if (statue && CFieldItem::IsFigureKind(kind))
                {
                    item->m_bEncased = true;
                    item->m_nUseG2 = 1;
                    item->m_nGFrame = 2;
                }
            }
        }
        std::vector<CMoveRecord> moves;
        // The deal is kept only when FindRuns finds no ready-made run and at least one possible
        // move exists.
        if (!FindRuns(-1) && FindPossibleMoves(moves, true, false, -1))
            break;
    }

    // 11. - 12. Stones go; statues.
    stones.clear();
    for (int k = 0; k < STATUES; ++k)
        statueSprites[k] = figuresSprites->GetSprite(CString::Format("statue%d", k + 1).GetString());
    if (statueLayer != nullptr)
    {
        for (int x = 0; x < fieldWidth; ++x)
        {
            for (int y = 0; y < fieldHeight; ++y)
            {
                if (GetMapCell(statueLayer, x, y) == nullptr)
                    continue;
                const CString tile = TileName(statueLayer, x, y);
                int kind = -1;
                for (int k = 0; k < STATUES; ++k)
                {
                    if (Is(tile, CString::Format("statue%d_m", k + 1).GetString()))
                        kind = k;
                }
                // A statue tile matching no "statue{k}_m" name stores -1 and lays no block.
                GetStaticItem(CCell(x, y))->m_nStatue = kind;
                if (kind < 0)
                    continue;
                // The marked tile is the bottom-left cell of a 3 x 3 block spanning x..x+2 and
                // y-2..y. The check keeps all nine cells inside the field before their offsets are
                // written.
                if (y < 2 || x + 2 >= fieldWidth)
                    Refuse(levelMap, "a statue block leaves the field", x, y);
                for (int i = 0; i < 3; ++i)
                {
                    for (int row = -2; row <= 0; ++row)
                    {
                        ref_ptr<CFieldStaticItem> part = GetStaticItem(CCell(x + i, y + row));
                        part->m_nStatueDX = i;
                        part->m_nStatueDY = row;
                    }
                }
            }
        }
    }

    // 13. Lattices.
    if (relicAreaLayer != nullptr)
    {
        for (int y = 0; y < fieldHeight; ++y)
        {
            for (int x = 0; x < fieldWidth; ++x)
            {
                if (Is(TileName(relicAreaLayer, x, y), "lattice"))
                    GetStaticItem(CCell(x, y))->m_bLattice = true;
            }
        }
    }

    // 14. The items layer: grass, stones, obstacles, doors and relic pieces.
    bool hasDoor = false;
    if (itemsLayer != nullptr)
    {
        for (int x = 0; x < fieldWidth; ++x)
        {
            for (int y = 0; y < fieldHeight; ++y)
            {
                if (GetMapCell(itemsLayer, x, y) == nullptr)
                    continue;
                const CString t = TileName(itemsLayer, x, y);
                CSprite* tile = TileSprite(itemsLayer, x, y);
                // Only items the deal placed here are affected. An "earth_0" to "earth_3" tile
                // puts the item on earth, which later keeps its cell out of lock groups.
                if (ref_ptr<CFieldItem> item = GetItem(CCell(x, y)))
                {
                    item->m_bOnEarth =
                        Is(t, "earth_0") || Is(t, "earth_1") || Is(t, "earth_2") || Is(t, "earth_3");
                    ForgetItemCell(CCell(x, y));
                    if (item->m_bOnEarth)
                        item->m_pEarthSprite = tile;
                }
                ref_ptr<CFieldStaticItem> s = GetStaticItem(CCell(x, y));
                if (!s)
                    continue;
                static const struct
                {
                    const char* name;
                    int size;
                    int dx, dy;
                } stoneTiles[] = {{"stone0_left", 2, -1, 0}, {"stone0_right", 2, 1, 0}, {"stone0_bottom", 2, 0, 1},
                                  {"stone1_left", 1, -1, 0}, {"stone1_right", 1, 1, 0}, {"stone1_bottom", 1, 0, 1}};
                for (const auto& stoneTile : stoneTiles)
                {
                    if (!Is(t, stoneTile.name))
                        continue;
                    ref_ptr<CStone> stone =
                        new CStone(stoneTile.size, this, stoneTile.size,
                                   gameSprites->GetSprite(stoneTile.size == 2 ? "stone0" : "stone1"), stoneTile.dx,
                                   stoneTile.dy, x, y);
                    // The cell on the side opposite the stone's direction. For "stone1_left" at
                    // (5, 3), dx = -1, so the spring is looked for at (6, 3).
                    const CCell behind(x - stoneTile.dx, y - stoneTile.dy);
                    if (stoneTile.size == 1 && IsInField(behind) && Is(TileName(itemsLayer, behind.x, behind.y), "spring"))
                        stone->m_pSpringSprite = gameSprites->GetSprite("spring");
                    stones.push_back(stone);
                }
                // The plain "stone" obstacle is a separate flag from the stone0_* and stone1_*
                // tiles, which make moving CStone objects above.
                s->m_bStone = Is(t, "stone");
                s->m_bDynamite = Is(t, "dynamite");
                s->m_bRock = StartsWith(t, "rock_");
                s->m_bFire = Is(t, "fire");
                s->m_bWeb = Is(t, "web");
                // What clears an obstacle leaves free ground, though the map lays no figures there.
                if (s->m_bStone || s->m_bDynamite || s->m_bRock || s->m_bFire || s->m_bWeb)
                    s->m_bNoFigures = false;
                s->m_bDoorPart = Is(t, "door") || Is(t, "door_teleport") || Is(t, "door_teleport_dest");
                // A teleport's destination is part of a door block but is never closed.
                s->m_bDoorClosed = Is(t, "door") || Is(t, "door_teleport");
                s->m_bTeleport = Is(t, "door_teleport");
                s->m_bTeleportDest = Is(t, "door_teleport_dest");
                // Only a plain "door" tile counts here. Teleport doors alone load no room
                // pictures.
                hasDoor = hasDoor || Is(t, "door");
                if (s->m_bDoorPart)
                {
                    // The marked tile is the bottom-left cell of a 2 x 2 block spanning x..x+1 and
                    // y-1..y. All four cells get their offsets within the block.
                    if (y < 1 || x + 1 >= fieldWidth)
                        Refuse(levelMap, "a door block leaves the field", x, y);
                    for (int i = 0; i < 2; ++i)
                    {
                        for (int row = -1; row <= 0; ++row)
                        {
                            ref_ptr<CFieldStaticItem> part = GetStaticItem(CCell(x + i, y + row));
                            part->m_nDoorDX = i;
                            part->m_nDoorDY = row;
                        }
                    }
                }
                s->m_nRelicPiece = ParseRelicPieceCode(t.GetString());
                // Only pieces of the relic count: higher codes laid on the path are tools.
                if (IsRelicPieceKind(s->m_nRelicPiece))
                    ++relicPieceCount;
                if (s->m_bRock)
                    s->m_pRockTile = tile;
                if (s->m_bWeb)
                    s->m_pWebTile = tile;
                if (s->m_bFire)
                    s->m_pFireTile = tile;
            }
        }
    }

    // 15. The room's pictures: those of the level whose record is played, which is the pack's
    // last one for a profile past the pack's end.
    const CPlayerProfile* profile = application ? application->GetCurrentProfile() : nullptr;
    const int packLevels = packDesc ? static_cast<int>(packDesc->m_Levels.size()) : 0;
    const int profileLevel = (profile ? profile->GetLevelIndex() : 0) + 1;
    // Clamped to the pack's levels when a pack is known. With 10 levels and a profile index of 12,
    // 13 becomes 10. Without a pack, the profile's level is used unclamped.
    const int levelNumber = packLevels > 0 ? std::clamp(profileLevel, 1, packLevels) : profileLevel;
    if (hasDoor)
    {
        roomPicture = levelSprites->GetSprite(CString::Format("room_tiles%d", levelNumber).GetString());
        roomPreviewPicture = levelSprites->GetSprite(CString::Format("room_tiles_preview%d", levelNumber).GetString());
    }

    // 16. - 18. Figure sprites, glass cubes, positions.
    for (int x = 0; x < fieldWidth; ++x)
    {
        for (int y = 0; y < fieldHeight; ++y)
        {
            if (ref_ptr<CFieldItem> item = GetItem(CCell(x, y)))
                item->ChooseSprites();
        }
    }
    for (int x = 0; x < fieldWidth; ++x)
    {
        for (int y = 0; y < fieldHeight; ++y)
        {
            // Glass cube cells are never dealt an item, so this only fills cells the deal skipped.
            if (!Is(TileName(figuresLayer, x, y), "glass_cube"))
                continue;
            ref_ptr<CFieldItem> glass = new CFieldItem(0, this, figuresSprites.Get());
            SetItem(x, y, glass.Get());
            // Made with kind 0 and then given the glass kind directly.
            glass->m_nKind = ITEM_GLASS_FIRST;
            glass->m_pSprite = TileSprite(figuresLayer, x, y);
        }
    }
    for (int y = 0; y < fieldHeight; ++y)
    {
        for (int x = 0; x < fieldWidth; ++x)
        {
            // Pixel positions relative to the field's top left, one cell per cellWidth x
            // cellHeight. Every in-field cell has a ground from step 4.
            const float px = static_cast<float>(x) * cellWidth;
            const float py = static_cast<float>(y) * cellHeight;
            if (ref_ptr<CFieldItem> item = GetItem(CCell(x, y)))
            {
                item->m_fPosX = px;
                item->m_fPosY = py;
            }
            ref_ptr<CFieldStaticItem> ground = GetStaticItem(CCell(x, y));
            ground->m_fPosX = px;
            ground->m_fPosY = py;
        }
    }

    // 19. The level's relic, waiting until its pieces are found: that of the played level too.
    const CString relicName = CString::Format("relic%d", levelNumber);
    CSprite* relicSprite = levelSprites->GetSprite(relicName.GetString());
    const Engine::Geometry::CVector2 toolBar = GetToolBarPosition();
    const Engine::Graphics::PlaceFile::CPlaceObject& relicObject =
        levelPlace->GetLayer("relic_tiles").GetObject(relicName.GetString());
    const Engine::Geometry::CVector2 place = relicObject.GetCenterF();
    ref_ptr<CCollectedRelic> relic = new CCollectedRelic(*settings, this, relicSprite, fieldEffects.Get(),
                                                         GetRelicTileIndex(&relicObject), toolBar.x, toolBar.y,
                                                         place.x, place.y);
    // Hidden and queued as pending, so it waits until its pieces are found.
    relic->m_bVisible = false;
    pendingRelics.push_back(relic);

    // 20. The room puzzle.
    roomColumns = roomRows = 4;
    roomTileSprite = gameSprites->GetSprite("room_tile");
    // Measured on its first frame: the room's drawing of an earlier level leaves the sprite on its
    // frame of unchosen tiles, which a one-frame picture does not have.
    roomTileSprite->SetFrame(0);
    roomTileSprite->GetFrameSize(roomTileWidth, roomTileHeight);
    Engine::Graphics::PlaceFile::CPlaceLayer& room = gamePlace->GetLayer("room");
    roomTilesObject = &room.GetObject("tiles");
    roomPreviewObject = &room.GetObject("preview");
    // (-1, -1) marks that no room tile is picked yet.
    roomPickA = roomPickB = CCell(-1, -1);
    ShuffleRoomTiles();

    // 21. Bridge and stairs stretches along each walker's path.
    for (size_t w = 0; w < walkers.size() && w < size_t(CFieldStaticItem::WAY_RECORDS); ++w)
    {
        const std::vector<CWalkerStep>& steps = walkers[w].m_Steps;
        const int n = static_cast<int>(steps.size());
        auto wayAt = [&](int i) -> CWayCell* {
            ref_ptr<CFieldStaticItem> ground = GetStaticItem(CCell(steps[size_t(i)].m_nX, steps[size_t(i)].m_nY));
            return ground ? &ground->m_Way[w] : nullptr;
        };
        auto crossing = [&](int i) {
            const CWayCell* way = wayAt(i);
            return way && (way->m_bBridge || way->m_bStairs);
        };
        // Scans the walker's steps for stretches of consecutive steps on bridge or stairs, and
        // marks each stretch from its first step to its last.
        int i = 0;
        while (true)
        {
            while (i < n - 1 && !crossing(i))
                ++i;
            if (i >= n)
                break;
            const int start = i;
            while (i < n - 1 && crossing(i + 1))
                ++i;
            const int end = i;
            const CWalkerStep& first = steps[size_t(start)];
            const CWalkerStep& last = steps[size_t(end)];
            // The direction runs from the stretch's first step to its last. Checking x first gives
            // 0 for right and 2 for left; otherwise y gives 1 for down and 3 for up. A one-cell
            // stretch gets 0.
            const int dir = last.m_nX > first.m_nX ? 0 : last.m_nX < first.m_nX ? 2 : last.m_nY > first.m_nY ? 1
                                                                                   : last.m_nY < first.m_nY ? 3 : 0;
            for (int m = start; m <= end; ++m)
            {
                CWayCell* way = wayAt(m);
                if (way == nullptr)
                    continue;
                way->m_nDir = dir;
                if (way->m_bBridge)
                    way->m_nPieceFrame = m == start ? 0 : m == end ? 2 : 1;
            }
            i = end + 1;
        }
    }

    // 22. Lock groups.
    LabelLockGroups();
    // The steps above changed items and grounds in place: the passes read the new field afresh,
    // the grounds at once.
    ForgetItemCells();
    ForgetGroundCells(true);
}
