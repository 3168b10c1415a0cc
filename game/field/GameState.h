#pragma once
// The record of the level being played: two layers of 128 x 128 cells (movable items and static
// items), the object lists of the running level, the tool and hint slots, the room puzzle's tile
// grid, the border-corner table, the resources the field draws with and the geometry that ties
// the field to the screen. The play screen owns one for its whole life and rebuilds it for every
// level; it holds its cell arrays inline, so it lives on the heap.
//
// Cells are addressed by column x and row y at index y * 128 + x in both layers. Reads outside
// the 128 x 128 arrays give an empty reference; writes there throw.

#include "engine/controls/BaseControl.h"
#include "engine/core/GeometryTypes.h"
#include "engine/core/Rect.h"
#include "engine/core/Referenced.h"
#include "engine/mapfile/MapFile.h"
#include "engine/particles/ZeltFile.h"
#include "engine/placefile/PlaceFile.h"
#include "engine/placefile/PlaceObjects.h"
#include "engine/particles/ZeltFileManager.h"
#include "engine/sound/Sample.h"
#include "engine/sprites/Font.h"
#include "engine/sprites/SprFile.h"
#include "game/field/FieldItem.h"
#include "game/field/FieldObjects.h"
#include "game/field/FieldStaticItem.h"
#include "game/field/GameApplicationBase.h"
#include "game/field/GameSettings.h"
#include "game/field/LevelDesc.h"
#include "game/field/PartGameBase.h"
#include "game/field/PlayerProfile.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Engine
{
namespace Controls
{
class CControlsBuilder;
}
} // namespace Engine

class CGameState;

// A possible move: the cell of the item that moves and the direction (0 left, 1 right, 2 up, 3 down).
struct CMoveRecord
{
    int x = 0;
    int y = 0;
    int m_nDir = 0;
};

// The cell offset of a direction code; (0, 0) for any other code.
Engine::Geometry::CPoint GetDirectionOffset(int code);

// A kind change that would make a line of three: the first cell, the second (taken only when
// m_nCells is 2) and the kind the cells take.
struct CConversion
{
    int m_nX1 = 0;
    int m_nY1 = 0;
    int m_nX2 = 0;
    int m_nY2 = 0;
    int m_nKind = -1;
    int m_nCells = 1;
};

// A value below n from the process-wide generator (the next number modulo n); 0 without a draw
// for n of 1 or less.
int DrawBelow(int n);

// A cell test handed to the field searches: (record, cell, extra value).
typedef bool (*CCellPredicate)(const CGameState& state, const Engine::Geometry::CPoint& cell, int extra);

class CGameState
{
public:
    typedef Engine::Geometry::CPoint CCell;
    typedef Engine::Graphics::SprFile::CSprFile CSprFile;
    typedef Engine::Graphics::PlaceFile::CPlaceFile CPlaceFile;
    typedef Engine::Graphics::PlaceFile::CPlaceObject CPlaceObject;

    static constexpr int FIELD_SIZE = 128;
    static constexpr int CELL_COUNT = FIELD_SIZE * FIELD_SIZE;
    static constexpr int TOOL_SLOTS = 8;
    static constexpr int STATUES = 5;
    static constexpr int HINT_SLOTS = 64;
    static constexpr int ROOM_TILES = 36;
    static constexpr int CORNER_ENTRIES = 256;
    static constexpr float SCREEN_WIDTH = 800.0f;
    static constexpr float SCREEN_HEIGHT = 600.0f;
    // Seconds without particles after which an emitter of the field's effects is finished.
    static constexpr float FIELD_EFFECTS_FINISH_TIMEOUT = 2.0f;

    // The record of a play screen: the screen's layouts ("place/game.place" and the pack's
    // "place/level%d.place"), its sprite files and the application's settings. Loads the field's
    // effect files through the application's particle system, makes the fonts "game_score_font"
    // and "game_hint_font" of the application's locale with `gameSprites`, and takes the relic and
    // room objects of the layouts; a missing file, font, layer or object throws Engine::CException.
    CGameState(CPartGameBase* gameScreen, CGameApplicationBase* application, CPlaceFile* gamePlace,
               CPlaceFile* levelPlace, CSprFile* figuresSprites, CSprFile* gameSprites, CSprFile* levelSprites,
               int packIndex, CGameSettings* settings);
    // A record over the field's sprite files and settings, without the play screen's layouts,
    // fonts and effect files: what the cell operations and the field objects need (tests and
    // tools build boards on it).
    CGameState(CPartGameBase* gameScreen, CGameApplicationBase* application, CSprFile* figuresSprites,
               CSprFile* gameSprites, CSprFile* levelSprites, int packIndex, CGameSettings* settings);
    // Closes open hint dialogs, then everything else goes.
    ~CGameState();
    CGameState(const CGameState&) = delete;
    CGameState& operator=(const CGameState&) = delete;

    // The play screen's sound part "game".
    Engine::ref_ptr<Engine::Sound::CSampleBankPart> GetSoundPart() const { return gameScreen->GetSoundPart(); }

    // ---------------------------------------------------------------------------------------
    // Cell access. Reads outside the arrays give an empty reference; writes there throw
    // Engine::CException naming the cell.

    static bool IsInArray(const CCell& cell)
    {
        return cell.x >= 0 && cell.x < FIELD_SIZE && cell.y >= 0 && cell.y < FIELD_SIZE;
    }
    static int CellIndex(const CCell& cell) { return cell.y * FIELD_SIZE + cell.x; }
    bool IsInField(const CCell& cell) const
    {
        return cell.x >= 0 && cell.x < fieldWidth && cell.y >= 0 && cell.y < fieldHeight;
    }
    // A field of an item set only when its value differs, so that a pass storing what is there
    // already leaves the item's cache line clean.
    template <class T>
    static void StoreChanged(T& field, T value)
    {
        if (field != value)
            field = value;
    }

    Engine::ref_ptr<CFieldItem> GetItem(const CCell& cell) const;
    Engine::ref_ptr<CFieldStaticItem> GetStaticItem(const CCell& cell) const;
    void SetItem(int x, int y, CFieldItem* item);
    void SetStaticItem(int x, int y, CFieldStaticItem* item);

    // ---------------------------------------------------------------------------------------
    // Geometry.

    // The cell-sized rectangle at a field position, on the screen.
    Engine::Geometry::CRectF GetCellRect(float x, float y) const;
    Engine::Geometry::CRectF GetItemRect(const CFieldItem& item) const;
    Engine::Geometry::CRectF GetStaticItemRect(const CFieldStaticItem& item) const;
    // Empty rectangles for an empty cell.
    Engine::Geometry::CRectF GetItemRectAt(const CCell& cell) const;
    Engine::Geometry::CRectF GetStaticItemRectAt(const CCell& cell) const;
    // The last row's first hit: on a shared edge the left column and the lower row win. Found
    // from the cells around the point and the falling columns near it, a few tests instead of a
    // field's: an item stands at most one cell away from its cell (a swap moves it by one) unless
    // a falling column carries it down its column; static items never move.
    bool FindItemAt(float x, float y, CCell& cell) const;
    bool FindStaticItemAt(float x, float y, CCell& cell) const;
    // The cells the 800 x 600 screen shows; right and bottom exclusive.
    Engine::Geometry::CRect GetVisibleCells() const;
    // Where a glass cube's sprite is drawn: its position plus the scroll offset.
    Engine::Geometry::CVector2 GetItemScreenPosition(const CFieldItem& item) const;

    // ---------------------------------------------------------------------------------------
    // Item cells: what the whole-field passes read and write of each cell's item, one compact
    // entry a cell, so that a pass over a large field walks a few hundred kilobytes instead of
    // one item object a cell. The items keep their fields for everyone else; an entry is a copy
    // of its cell's item's and stays trusted from tick to tick: whoever changes a cell's item,
    // or one of the copied fields of an item in place, forgets the cell (one cell, or the whole
    // field where a change reaches many), and a pass reads a forgotten entry from its item again.
    // The frames' pass then touches only the items whose hover animation runs, that shimmer or
    // lie under the mouse. An entry also keeps whether its cell's ground stops a fall, read where
    // the ground is set in its cell (and for the whole field when the level is built), else when
    // the fall pass first asks, and kept in the same way: whoever changes a ground field the
    // falls read forgets the cell's ground.

    struct SItemCell
    {
        enum EFlag : uint16_t
        {
            READ = 1, // read from the cell's item (or its emptiness) and not forgotten since
            LIVE = 2,
            REMOVED = 4,
            IN_SWAP = 8,
            ENCASED = 16,
            ON_EARTH = 32,
            MATCHED = 64,
            NO_GROUP = 128, // m_nMatchGroup is -1
            ANIMATED = 256, // the hover animation runs (m_dHoverStart set) or the item shimmers
        };
        // A run length that does not fit: differs from every length the run search stores.
        static constexpr int16_t UNKNOWN_RUN = -1;

        enum EGround : uint8_t
        {
            GROUND_READ = 1, // read from the cell's ground and not forgotten since
            GROUND_BARRIER = 2,
            // A falling column holds the cell (the ground's blocked flag): kept here, not in the
            // ground, so that the falls reserve and free their cells without reading a ground.
            GROUND_BLOCKED = 4,
        };

        int m_nKind = 0;
        int16_t m_nRunH = 0;
        int16_t m_nRunV = 0;
        uint16_t m_nFlags = 0;
        // The ground's flags, kept when the item's part is read again; the blocked flag also when
    // the ground's part is forgotten.
        uint8_t m_nGround = 0;

        bool Has(EFlag flag) const { return (m_nFlags & flag) != 0; }
        void Set(EFlag flag, bool on) { m_nFlags = static_cast<uint16_t>(on ? m_nFlags | flag : m_nFlags & ~flag); }
    };
    // The entry of an item (or of an empty cell for none), marked read. An item held by a
    // reference lives, so its reference count is not read: the frames' pass then touches only
    // the item's fields after the counts, one cache line of an item more often than two.
    static SItemCell ReadItemCell(const Engine::ref_ptr<CFieldItem>& held)
    {
        SItemCell cell;
        cell.m_nFlags = SItemCell::READ;
        const CFieldItem* item = held.Get();
        if (!item)
            return cell;
        auto run = [](int length) {
            return length >= 0 && length <= INT16_MAX ? static_cast<int16_t>(length) : SItemCell::UNKNOWN_RUN;
        };
        cell.m_nKind = item->m_nKind;
        cell.m_nRunH = run(item->m_nRunH);
        cell.m_nRunV = run(item->m_nRunV);
        auto flag = [](bool on, SItemCell::EFlag flag) { return on ? static_cast<int>(flag) : 0; };
        cell.m_nFlags = static_cast<uint16_t>(
            SItemCell::READ | SItemCell::LIVE | flag(item->m_bRemoved, SItemCell::REMOVED) |
            flag(item->m_bInSwap, SItemCell::IN_SWAP) | flag(item->m_bEncased, SItemCell::ENCASED) |
            flag(item->m_bOnEarth, SItemCell::ON_EARTH) | flag(item->m_bMatched, SItemCell::MATCHED) |
            flag(item->m_nMatchGroup == -1, SItemCell::NO_GROUP) | flag(IsAnimated(*item), SItemCell::ANIMATED));
        return cell;
    }
    // Whether the frames' pass has to visit the item every tick: its hover animation runs or it
    // shimmers.
    static bool IsAnimated(const CFieldItem& item) { return item.m_dHoverStart >= 0.0 || item.m_bShimmer; }
    // The entry of the cell (by its index) for a pass: the stored one while the entries are
    // trusted and the cell is not forgotten, else read again from the cell's item (and stored).
    SItemCell& ItemCellAt(int index) const
    {
        SItemCell& cell = itemCells[index];
        if (!itemCellsCurrent || !cell.Has(SItemCell::READ))
        {
            const uint8_t ground = cell.m_nGround;
            cell = ReadItemCell(items[index]);
            cell.m_nGround = ground;
        }
        return cell;
    }
    // A ground no fall passes: a hole, a wall, ground the map lays nothing on, a stone, rock,
    // charge, lattice, fire or web, an occupied cell, a door cell; false for none. (A blocked cell
    // is the cell's, not the ground's.)
    static bool IsGroundFallBarrier(const CFieldStaticItem* ground);
    // Whether no fall passes the cell's ground (by its index), from its entry when read before:
    // the ground's own barrier or the cell blocked.
    bool IsGroundFallBarrierAt(int index) const
    {
        SItemCell& cell = itemCells[index];
        if (!(cell.m_nGround & SItemCell::GROUND_READ))
            ReadGroundCell(index);
        return (cell.m_nGround & (SItemCell::GROUND_BARRIER | SItemCell::GROUND_BLOCKED)) != 0;
    }
    // The entry's ground part read from the cell's ground (by its index), the blocked flag kept.
    void ReadGroundCell(int index) const
    {
        uint8_t& ground = itemCells[index].m_nGround;
        ground = static_cast<uint8_t>((ground & SItemCell::GROUND_BLOCKED) | SItemCell::GROUND_READ |
                                      (IsGroundFallBarrier(staticItems[index].Get()) ? SItemCell::GROUND_BARRIER : 0));
    }
    // The cell's ground changed: the fall pass reads it again. Whether the cell is blocked stays.
    void ForgetGroundCell(const CCell& cell)
    {
        if (IsInArray(cell))
            itemCells[CellIndex(cell)].m_nGround &= SItemCell::GROUND_BLOCKED;
    }
    // Every cell may have a new ground (the level's build and clearing): each is read again when
    // the fall pass asks, or with `readField` at once for the cells of the field; no cell stays
    // blocked.
    void ForgetGroundCells(bool readField = false);
    // Whether a falling column holds the cell: a swap refuses it, nothing else falls into it, a
    // stone or a bonus sweep passes it by. A cell without a ground is never blocked.
    bool IsCellBlocked(const CCell& cell) const
    {
        return IsInArray(cell) && (itemCells[CellIndex(cell)].m_nGround & SItemCell::GROUND_BLOCKED) != 0;
    }
    void SetCellBlocked(const CCell& cell, bool blocked);
    // The cell's item changed in place, or the cell its item: the passes read it again.
    void ForgetItemCell(const CCell& cell)
    {
        if (IsInArray(cell))
            itemCells[CellIndex(cell)].Set(SItemCell::READ, false);
    }
    // Something may have changed any item in place: until a pass has read the whole field
    // again (the frames' pass or the run search), every entry is read from its item.
    void ForgetItemCells() { itemCellsCurrent = false; }
    // A pass has read every cell of the field: the entries are trusted from now on.
    void TrustItemCells() { itemCellsCurrent = true; }
    // In builds with checks: while the entries are trusted, every entry read for its cell's item
    // holds that item's values, and every ground read holds its ground's, else Engine::CException.
    void CheckItemCells() const;

    // ---------------------------------------------------------------------------------------
    // Item and cell tests.

    // Two live items that may stand in one run: neither removed, a piece, in a swap, a glass cube
    // or under grass (nor encased with `refuseEncased`), of one kind or, with `allowWildcard`, a
    // joker beside a figure or bonus. Inline: the run search asks it twice for every cell.
    static bool CanItemCellsMatch(const SItemCell& a, const SItemCell& b, bool refuseEncased, bool allowWildcard)
    {
        if (!MayStandInRun(a) || !MayStandInRun(b))
            return false;
        if (refuseEncased && (a.Has(SItemCell::ENCASED) || b.Has(SItemCell::ENCASED)))
            return false;
        return AreRunKinds(a.m_nKind, b.m_nKind, allowWildcard);
    }
    // The item is live and none of removed, a piece, in a swap, a glass cube or under grass.
    static bool MayStandInRun(const SItemCell& cell)
    {
        constexpr uint16_t BARS = SItemCell::REMOVED | SItemCell::IN_SWAP | SItemCell::ON_EARTH;
        return cell.Has(SItemCell::LIVE) && (cell.m_nFlags & BARS) == 0 && !CFieldItem::IsKind1000(cell.m_nKind) &&
               !CFieldItem::IsKind3000(cell.m_nKind);
    }
    // Two kinds of one run: equal or, with `allowWildcard`, a joker beside a figure or bonus.
    static bool AreRunKinds(int a, int b, bool allowWildcard)
    {
        if (a == b)
            return true;
        if (!allowWildcard)
            return false;
        return (CFieldItem::IsWildcard(a) && CFieldItem::IsWildcardMatchable(b)) ||
               (CFieldItem::IsWildcardMatchable(a) && CFieldItem::IsWildcard(b));
    }
    static bool CanItemsMatch(const Engine::ref_ptr<CFieldItem>& a, const Engine::ref_ptr<CFieldItem>& b,
                              bool refuseEncased, bool allowWildcard)
    {
        return CanItemCellsMatch(ReadItemCell(a), ReadItemCell(b), refuseEncased, allowWildcard);
    }
    static bool CanItemCellsMatch3(const SItemCell& a, const SItemCell& b, const SItemCell& c, bool refuseEncased);
    static bool CanItemsMatch3(const Engine::ref_ptr<CFieldItem>& a, const Engine::ref_ptr<CFieldItem>& b,
                               const Engine::ref_ptr<CFieldItem>& c, bool refuseEncased);
    bool CanSwapCells(const CCell& a, const CCell& b) const;
    bool CanCellsMatch(const CCell& a, const CCell& b, int area) const;
    bool CanCellsMatch3(const CCell& a, const CCell& b, const CCell& c, int area) const;

    static bool IsRelicPieceCell(const CGameState& state, const CCell& cell, int extra);
    static bool IsClearedWayCell(const CGameState& state, const CCell& cell, int extra);
    static bool IsGlassCubeCell(const CGameState& state, const CCell& cell, int extra);
    static bool IsEncasedItemCell(const CGameState& state, const CCell& cell, int extra);
    static bool IsSuperBonusCell(const CGameState& state, const CCell& cell, int extra);
    static bool IsStoneCell(const CGameState& state, const CCell& cell, int extra);
    static bool IsEarthCell(const CGameState& state, const CCell& cell, int extra);
    static bool IsWebCell(const CGameState& state, const CCell& cell, int extra);
    static bool IsFireCell(const CGameState& state, const CCell& cell, int extra);
    static bool IsDynamiteCell(const CGameState& state, const CCell& cell, int extra);
    // The visible cell nearest the middle of the visible range that passes the test (the first
    // in scan order among equals), or (-1, -1).
    CCell& FindNearestVisibleCell(CCell& out, CCellPredicate predicate, int extra) const;

    // The swaps of two side neighbours that would make a line of three in the area (-1: any),
    // over the visible cells or the whole field. With stopAtFirst: true at the first move, the
    // list left empty; otherwise false, the moves in the list.
    bool FindPossibleMoves(std::vector<CMoveRecord>& moves, bool stopAtFirst, bool visibleOnly, int area) const;
    // Whether the area has a possible move.
    bool AreaHasMove(bool visibleOnly, int area) const;
    // Appends, in the input order, the areas without a possible move.
    void GetAreasWithoutMoves(std::vector<int>& out, bool visibleOnly, std::vector<int> areas) const;

    // ---------------------------------------------------------------------------------------
    // Removed items and falling columns, the object lists with their passes and busy tests,
    // display slot numbers.

    // A live item leaves play: it is marked removed at the time, keeps the cell it left in
    // m_nLastCellX/Y and joins destroyingItems (the caller empties the cell). Nothing for none.
    void SetItemRemoved(Engine::ref_ptr<CFieldItem> item, const CCell& cell, double time);
    // itemDestroyCurve becomes a new straight ramp from 0 to 1 over "item_destroy_time", without
    // parent, starting at the time.
    void StartRemoveCurve(double time);
    // Sets the stone guard of every cell the column passes (its count plus its drop, down from
    // its top row).
    void ReserveFallingColumn(Engine::ref_ptr<CFallingColumn> column);
    void AddFallingColumn(Engine::ref_ptr<CFallingColumn> column);
    void AddCollectedTool(Engine::ref_ptr<CCollectedTool> tool);
    // Erase the first element that is the same live object (a dead or empty element matches a
    // dead or empty argument); the others keep their order.
    void RemoveCollectedTool(Engine::ref_ptr<CCollectedTool> tool);
    void RemoveCollectedBonus(Engine::ref_ptr<CCollectedBonus> bonus);
    // Takes heldBonus out of collectedBonuses and clears it.
    void ReleaseUsedBonus();

    // The per-tick passes: each object's step in list order.
    void UpdateFlyingRelics(Engine::ref_ptr<CTimeObject> parent, double time);
    void UpdateStones(Engine::ref_ptr<CTimeObject> parent, double time);
    // Each bonus's step, told whether it is heldBonus and whether it is pickedBonus; a bonus whose
    // step set m_bExpired leaves the list after its step. A bonus that leaves the list during its
    // own step is held until the step returns, and the pass goes on with the bonus that followed
    // it. True when any step returned true.
    bool UpdateCollectedBonuses(Engine::ref_ptr<CTimeObject> parent, double time, double dt);
    // The scores take their curves' values; a score whose two curves have ended leaves the list.
    void UpdateFlyingScores(Engine::ref_ptr<CTimeObject> parent, double time);

    bool AreCollectedToolsBusy() const;
    bool AreCollectedBonusesBusy() const;
    bool AreStonesBusy() const;
    // A hint dialog is open.
    bool IsHintOpen() const;

    // The flying scores through a batch of the application's graphics.
    void DrawFlyingScores();

    // The first number given back, else the smallest number not in use; it is then in use.
    int AllocateSlotNumber();
    // A number in use is given back; any other number is left alone (it would be handed out
    // twice).
    void ReleaseSlotNumber(int number);
    void ClearSlotNumbers();

    // The carried item's rectangle in field pixels (no scroll offset); empty without an item.
    Engine::Geometry::CRectF GetCollectedBonusRect(Engine::ref_ptr<CCollectedBonus> bonus) const;
    // Where a tool of the bar takes a click: its picture, or the button of the slot that made it.
    Engine::Geometry::CRectF GetCollectedToolRect(Engine::ref_ptr<CCollectedTool> tool) const;

    Engine::ref_ptr<CCollectedTool> GetActiveTool() const { return selectedTool; }
    Engine::ref_ptr<Engine::Graphics::CFont> GetScoreFont() const { return scoreFont; }
    Engine::ref_ptr<CSprFile> GetItemSprites() const { return gameSprites; }
    Engine::ref_ptr<Engine::Particles::CZeltFile> GetZeltFile() const { return fieldEffects; }
    Engine::ref_ptr<CSprFile> GetFieldSprites() const { return figuresSprites; }

    // ---------------------------------------------------------------------------------------
    // Item sprites, bonus buttons and tool slots; the destruction of removed items, the statue
    // bonuses and the extra life.

    // The level's name of figure kind k (CLevelDesc::GetFigureName's exception outside its list).
    Engine::CString GetFigureName(int kind) const;
    // "level <pack>-<level>" of the level record played (numbers from 1), for the lines that name
    // a value of the packs' file; "level <pack>-?" when the record is not among its pack's.
    Engine::CString DescribeLevel() const;
    // The shared instance of "bonus%d%s" (k + 1, suffix) of figuresSprites.
    Engine::Graphics::CSprite* GetBonusSprite(int bonus, const char* suffix) const;
    // The item shows "bonus%d" and "bonus%d_v" (k + 1).
    void SetBonusSprites(int bonus, Engine::ref_ptr<CFieldItem> item) const;
    // The sprite object "bonus%d" (k + 1, "_a" when alternate) of gamePlace's layer "top_menu";
    // null when the object is no sprite object with a sprite. The place file's exception when the
    // layer or object is missing.
    CPlaceObject* GetBonusButton(int bonus, bool alternate) const;
    // The same button, null when "top_menu" or the object is missing too: a display may lack it.
    CPlaceObject* FindBonusButton(int bonus, bool alternate) const;
    // Requires the sprite "bonus_b%d" (k) of figuresSprites, then the button's rounded rectangle;
    // Engine::CException naming the object when the button is no sprite object.
    Engine::Geometry::CRect& GetBonusButtonRect(Engine::Geometry::CRect& rect, int bonus, bool alternate) const;
    // Every slot empty (its capacity kept).
    void ResetToolSlots();
    // Each slot's step in index order; "bonus_fly_akcent" plays while a bar still rises to within
    // 0.001 of its target and stops once none does.
    void UpdateToolSlots(Engine::ref_ptr<CTimeObject> parent, double dt);
    // One tick of the removed items: each item's destruction (glass in half the time) ends with
    // its statue bonus, and an ordinary bonus whose slot is not full flies to it ("bonus_fly" once
    // a call). True when an item finished.
    bool UpdateDestroyingItems(Engine::ref_ptr<CTimeObject> timeline, double time, double dt);
    // The first item destroyed on a statue's cells becomes the statue's super bonus (kinds 2043
    // to 2045 for statues 0 to 2) and flies to "bonus%d" (statue + 9), as FindSuperBonusTarget
    // says when the display lacks it; later items, and statues without a bonus kind, release nothing.
    void ReleaseStatueBonus(Engine::ref_ptr<CFieldItem> item, Engine::ref_ptr<CTimeObject> timeline, int x, int y,
                            double time, double dt);
    // Where the item, made super bonus n (1 bomb, 2 cross lightning, 3 extra life), flies: the
    // rectangle of its heads-up slot "bonus%d" (n + 8), as GetBonusButtonRect gives it (which
    // requires the slot's sprite "bonus_b%d", n + 7). A display without that slot has no place
    // for it in the bar: an extra life then lands where the item lies and counts all the same,
    // while a bomb or a cross lightning, which could never be chosen, has no target (false) and
    // is dropped.
    bool FindSuperBonusTarget(int n, const CFieldItem& item, Engine::Geometry::CRect& rect) const;
    // "bonus_life" and one more life in the current profile.
    void AddExtraLife();

    // ---------------------------------------------------------------------------------------
    // Obstacles and field effects. Each effect is an emitter of fieldEffects started at the time
    // at the cell's centre on the screen; the field keeps no reference to it (none without an
    // effect file).

    Engine::Geometry::CVector2 GetCellCenter(int x, int y) const;
    void PlayWebOffEffect(int x, int y, double time);
    void PlayGrassOffEffect(int x, int y, double time);
    void PlayFireOffEffect(int x, int y, double time);
    void PlayEarthEffect(int x, int y, double time);
    void PlayStoneEffect(int x, int y, double time);
    // The live fire emitters of burning cells take the scroll offset as their offset.
    void PlaceFireEmitters();
    // The lever at (x, y) that the walker turns: the nearest charge strictly nearer than the
    // nearest resting stone explodes with its connected charges (the walker waits 0.5 s); else
    // that stone gets its start order; else the first lattice of every row opens.
    void PullLever(CWalker& walker, Engine::ref_ptr<CTimeObject> parent, int x, int y, double time);

    // ---------------------------------------------------------------------------------------
    // Connected cells.

    // The start cell first (not tested), then the field cells reachable from it over side
    // neighbours that pass the test (called with 0), breadth first (right, left, down, up), each
    // once.
    std::vector<CCell> CollectConnectedCells(const CCell& start, CCellPredicate predicate) const;
    // The dynamite charges connected to the start cell, the start cell first; replaces the list.
    void CollectDynamiteCells(const CCell& start, std::vector<CCell>& cells) const;

    // Match rules: runs and score, the move hint, the no-move handling, selection and swap,
    // falling columns and refill, the level-start appearance.

    // Run lengths of every item (the wildcard pairing) within the area (-1: any), m_bMatched on
    // the items of triples that match as a whole. True for any run of three, matched or not.
    // With `pieceCells`, appends there the cells of the live items of kinds 1000 to 1999 (the
    // pass reads every item's kind anyway).
    bool FindRuns(int area, std::vector<CCell>* pieceCells = nullptr);
    // FindRuns, true only when an item of the field got m_bMatched.
    bool FindMatchedRuns(int area);
    // Removes the matched items (an encased one loses a layer, and on its last goes free, or on a
    // statue block leaves with its cell), wears the ground under them, shows and adds their
    // points. Runs only while nothing falls (or, with `hold`, when a check is pending) and no
    // stone moves; `found` tells whether an item left or went free.
    void ResolveMatches(CTimeObject* parent, bool hold, bool& found, double time);
    // The time a removal is stamped with: the time line's current time past its start.
    static double GetElapsedTime(const CTimeObject* parent);
    // Starts the named effect of the field's effect file at a screen point (nothing without one).
    void StartFieldEffect(const char* name, double time, float x, float y);
    // The points of a removed or freed item: by the longer of its two runs, 2 more when a ground
    // layer of its cell wore.
    static int GetMatchScore(const CFieldItem& item, bool groundWore);
    // The area ids of the visible range shrunk by three cells on every side, ascending.
    std::vector<int> GetVisibleAreas() const;
    // Appends the kind changes over the visible range that would make a line of three: the strict
    // ones, and only without any the relaxed ones. Returns the list's size.
    int FindConversions(std::vector<CConversion>& list, int area) const;
    // Whether the line a, b, c gives a conversion (pass 0 strict, 1 relaxed); fills the record.
    bool TestConversion(const CCell& c, const CCell& a, const CCell& b, CConversion& record, int area,
                        int pass) const;
    // Lets the two items of the first visible move that moves no item of the 1000 range shimmer
    // and writes its upper or left cell; true when any visible move exists.
    bool ShowMoveHint(CCell& out);
    // Areas of the visible field without a possible move and without a run get items converted
    // until a run matches; an area where nothing converts sets `noMoves`. True when an item was
    // converted.
    bool ResolveStuckAreas();

    // Whether T may be exchanged with S (both cells in use, free, neighbours, items movable).
    bool IsSwapPartner(const CCell& s, const CCell& t) const;
    // The left button over the field (down now, down in the previous poll): whether it is held
    // for the field (the screen takes input or a bonus is held; never while a drag's release is
    // awaited, which its release edge ends). Unless a collected bonus is at work, a held button
    // over a cell selects it or starts a swap with the selected cell. Returns the held state.
    // A press on a dialog (a tip's button, a menu's) is the dialog's: it is awaited like a
    // drag's release.
    bool UpdateSelection(bool leftDown, bool leftWasDown, float mouseX, float mouseY, bool bonusAtWork);
    // Whether a control of the desktop lies at the point (window pixels).
    bool IsDialogAt(float x, float y) const;
    // Advances the running swap; the cells exchange their items when the forward move ends.
    void UpdateSwap(double time, double step);
    // m_bInSwap of the swap's two items, which stand in its two cells.
    void SetInSwap(CFieldItem* a, CFieldItem* b, bool inSwap);

    // Whether a falling run stops at the cell: outside the field, a hole, a wall, a blocking item or
    // obstacle. Nothing falls into such a cell and no refill fills it.
    bool IsFallBarrier(const CCell& cell) const;
    // Appends the falling columns of the current field (matched items count as gone) and reserves
    // their cells. With `matchedCells`, appends there the cells of the matched live items, row by
    // row from the top, each row from the left.
    void BuildFallingColumns(std::vector<CCell>* matchedCells = nullptr);
    // Starts, moves and lands the falling columns; true when a landing broke a glass cube.
    bool UpdateFallingColumns(CTimeObject* parent);
    // A new item for the refill: a random figure kind that is not `avoidKind` (-1: any).
    Engine::ref_ptr<CFieldItem> CreateRefillItem(int avoidKind);

    // Fades the cells in diagonal by diagonal for the appearance progress x in [0, 1].
    void UpdateRowAppear(float x);
    // The relics of the earlier levels ("relic1" .. "relic<count>" of the level layout's
    // "relic_tiles"), each at its place and arrived, in the layer's order; relicCount = count.
    int CreateCollectedRelics(int count);
    // The tick while the field takes no input: the relic-done effect, then relic flights, tool
    // slots, the view after the walker, stones, flying scores, collected bonuses, collected tools
    // and the destruction of removed items, in this order.
    void UpdateAnimationsOnly(Engine::ref_ptr<CTimeObject> parent, double time, double dt);

    // The choices of tools and bonuses of a tick (the left button held for the field, its press
    // edge, the mouse): a collected bonus picked in the bar, a tool chosen for a walker waiting at
    // an obstacle once the field is quiet, the chosen tool started on a valid target, a held super
    // bonus applied to the item under the mouse. True when a tool or bonus was engaged.
    bool UpdateToolsAndBonuses(bool heldForField, bool pressEdge, float mouseX, float mouseY, double time);
    // Makes the tool the chosen one (a torch lights its flame).
    void ChooseTool(Engine::ref_ptr<CCollectedTool> tool, double time);
    // Whether the cell is a target of the tool's kind; with `apply`, the raft's and the bridge's
    // stretches are handed to the walkers (a match lights at a fire cell whatever `apply`).
    bool TestToolTarget(CCollectedTool& tool, const CCell& target, double time, bool apply);
    // Water (raft), bridge or stairs cells of the walkers' ways at the target that still need the
    // tool; with `apply` the stretch from the target goes to each such walker.
    bool FindToolSpan(int kind, const CCell& target, bool apply);
    // The tool at work changes the field once: blasts, work cells, flights; a spent tool leaves.
    void UpdateToolAtWork(Engine::ref_ptr<CTimeObject> parent, double time);

    // Plays an effect of the screen's "game" sound part (nothing without one).
    void PlayFieldSound(const char* id);

    // ---------------------------------------------------------------------------------------
    // The level build and the field's border corners.

    // Builds the level of the map (taken by value) for the pack and level records with the scroll
    // offset (originX, originY): static items and dealt items of every field cell, obstacles,
    // doors, statues, stones, relic pieces, walkers and the view, the level's relic, the room
    // puzzle and the lock groups. The deal repeats until no run and a move. Throws
    // Engine::CException for a missing layer, sprite or layout object, a field above 128 cells, a
    // level with fewer than two figures, a cell with fewer than three kinds to deal, no accepted
    // deal in 1000, and a door or statue block that leaves the field (naming the map and cell).
    void BuildLevel(CLevelPackDesc* packDesc, CLevelDesc* levelDesc,
                    Engine::ref_ptr<Engine::Graphics::MapFile::CMapFile> map, float originX, float originY);
    // The scroll offset that centres in `viewRect` the window around (a, b) that shows the most
    // play cells (the smallest dx + dy among equals).
    void CentreViewOnCell(int a, int b);
    // That window's offset (dx, dy) from (a, b), each at most `half`, for windows of
    // (2 half.x + 1) x (2 half.y + 1) cells counting the cells `counts` takes.
    static Engine::Geometry::CPoint ChooseViewWindow(int a, int b, const Engine::Geometry::CPoint& half,
                                                     const std::function<bool(int, int)>& counts);
    // Numbers the groups of at least four connected cells with locks in m_nArea (-1 otherwise).
    void LabelLockGroups();
    // The top menu's buttons: 1001 for the field, 1002 and 1003 for the room.
    void ShowRoomButtons(bool roomMode);
    // The corner table from the pack's 13 corner sprites, and every cell's entry by its
    // neighbour mask.
    void BuildCorners();

    // ---------------------------------------------------------------------------------------
    // Doors and statues. The door operations move from the cell to its door's anchor; for a
    // cell outside every door the tests are false and the writes do nothing.

    bool IsDoorCell(const CCell& cell) const;
    bool IsStatueCell(const CCell& cell) const;
    bool IsDoorClosed(const CCell& cell) const;
    bool IsTeleportDoor(const CCell& cell) const;
    bool IsTeleportDest(const CCell& cell) const;
    void OpenDoor(const CCell& cell);
    void SetDoorOpening(float value, const CCell& cell);

    // Drops the selection or the swap that involves the cell while a swap runs.
    void CancelSwapAt(const CCell& cell);

    // ---------------------------------------------------------------------------------------
    // The room puzzle's tile grid. Throws Engine::CException for a grid above 36 tiles and for a
    // cell outside the grid.

    CCell GetRoomTile(int column, int row) const;
    void SetRoomTile(int column, int row, int homeColumn, int homeRow);
    bool IsRoomSolved() const;
    // Every tile away from home (from the process-wide generator); a grid under two tiles stays
    // as it is.
    void ShuffleRoomTiles();

    // ---------------------------------------------------------------------------------------
    // Field positions.

    // Whether the cell counts as outside the play area for the border corners.
    bool IsCornerOutside(int x, int y) const;
    // The sprite reference a map layer holds at a cell: null without a layer, for an empty cell
    // and beyond the layer's size.
    static SprSDK::CSprSprite* GetMapCell(const MapSDK::CMapLayer* layer, int x, int y);

    // ---------------------------------------------------------------------------------------
    // The walker's path, from the map layers "way" (pieces, levers, valves) and "way_key_points"
    // (start, finish, hidden cells, water, bridges, stairs).

    // Rewrites way record 0 of every field cell from the two layers, makes walker 0 (the only
    // walker) named `name` with its sprites from `sprites` (a missing sprite throws
    // Engine::CException), traces its path from the start and marks the bridge and stairs frames
    // and the lever steps.
    void BuildWalkerPath(const MapSDK::CMapLayer* way, const MapSDK::CMapLayer* keyPoints, CSprFile* sprites,
                         const char* name);
    // Way record k of the cell's static item; for a cell outside the field (or k outside the
    // records) a shared default record.
    const CWayCell& GetWayCell(int y, int x, int k) const;
    // Appends to walker k's steps the path from (x, y): each cell once, leaving by the piece's
    // first open side to an unvisited way cell, else by its second, up to the finish or a dead end.
    void TraceWalkerPath(int k, int x, int y);

    // ---------------------------------------------------------------------------------------
    // The view after the first walker: she stays inside `viewRect`.

    // How far the first walker's foot point lies outside `viewRect` per axis (0 inside; (0, 0)
    // without walkers).
    Engine::Geometry::CVector2 GetWalkerViewOffset() const;
    // There is a walker and the offset is not (0, 0).
    bool IsWalkerOutOfView() const;
    // Where pick-ups fly: the centre of the object "tool_pos" of the layer "top_menu" of
    // `gamePlace` (the place file's exceptions for a missing layer or object; Engine::CException
    // without the layout).
    Engine::Geometry::CVector2 GetToolBarPosition() const;
    // Glides the view towards the first walker: 80 pixels a second, 120 while she waits for the
    // view; nothing without walkers or while a hint is open.
    void ScrollTowardsWalker(Engine::ref_ptr<CTimeObject> timeline, double dt);
    // One scroll step: the offset that puts the walker moved by `move` into `viewRect`, floored
    // to whole pixels, reached by at most `largestStep` pixels.
    void ScrollViewBy(const Engine::Geometry::CVector2& move, float largestStep);

    // ---------------------------------------------------------------------------------------
    // Relic pieces on the field and in the relic area.

    // 31 + the second number of a name "relic%d-%d", else 0.
    static int ParseRelicPieceCode(const char* name);
    // Kinds 32 to 45: pieces of the relic (higher kinds laid on the path are tools).
    static bool IsRelicPieceKind(int kind) { return kind >= 32 && kind <= 45; }
    // "relic%d-%d" with the current profile's pack index + 1 and kind - 31; empty for kind 0.
    Engine::CString GetRelicSpriteName(int kind) const;
    // Every uncovered piece of the visible cells centred on its cell, then the level layout's
    // layer "bottom_menu" over them.
    void DrawRelicPieces(Engine::Graphics::CSpriteBatch& batch);
    // A carried piece has landed: the tool leaves the list, the first waiting relic shows with
    // the first piece and flies once every expected piece has arrived.
    void OnRelicPieceArrived(Engine::ref_ptr<CCollectedTool> tool);
    static bool CompareRelicOrder(Engine::ref_ptr<CCollectedRelic> a, Engine::ref_ptr<CCollectedRelic> b);
    // The object's place in the layer "relic_tiles" of `levelPlace`; 0 also outside the layer.
    int GetRelicTileIndex(const Engine::Graphics::PlaceFile::CPlaceObject* object) const;

    // ---------------------------------------------------------------------------------------
    // Collected tools: every tool's step and draw.

    // Each tool of the list once, in order; a tool that leaves the list during its step (a relic
    // piece that arrived) does not make the next one skip its tick.
    void UpdateCollectedTools(Engine::ref_ptr<CTimeObject> timeline, double time, double dt);
    // Each tool with the pass: 0 from the field drawing, 1 from the heads-up display.
    void DrawCollectedTools(Engine::Graphics::CSpriteBatch& batch, int pass);


    // ---------------------------------------------------------------------------------------
    // Level clear, retry, stored super bonuses and the profile's records.

    // Super bonus k of the profile is the collected bonus of item kind 2043 + k.
    static constexpr int SUPER_BONUS_BASE_KIND = 2043;
    // Stops "byr", "girl_water" and "bonus_fly_akcent".
    void StopLoopingSounds();
    // No field cell has ground left to clear.
    bool AreStaticItemsCleared() const;
    // The attempt's bookkeeping rewinds: one more retry, the slot numbers cleared, a relic in
    // flight without a waiting one dropped, the relic count and the hint slots as at the start.
    void PrepareRetry();
    // The level's field and objects go (the collected bonuses are finished and stay in the bar,
    // the assembled relics stay), every hint dialog is closed, the selection, swap, tool and
    // bonus choice and the map are dropped, and the screen takes input.
    void ClearLevel();
    // counts[i - 1] finished collected bonuses of kind 2042 + i ("sbonus%d_a") at button 7 + i;
    // none of a kind whose button the display lacks.
    void CreateSuperBonuses(const std::vector<int>& counts);
    // The hint slots' shown flags and times into the current profile.
    void SaveHintsToProfile();
    // Profile counter k = the finished collected bonuses of kind 2043 + k.
    void SaveCountersToProfile();

    // ---------------------------------------------------------------------------------------
    // Tips and hint dialogs.

    // The tip of the statue of pack p has the id 24 + p.
    static constexpr int STATUE_TIP = 24;
    // The tip of tool slot q has the id 16 + q.
    static constexpr int TOOL_TIP = 16;
    // The locale has "hide_hints".
    bool AreHintsHidden() const;
    // The hint bubble of the layer "hint_dlg" of `gamePlace` on the desktop ("hint" plays): tip
    // sprites of `gameSprites`, the screen's dialog font, the text "HINT%d" in `hintFont`, fitted.
    // Engine::CException naming the layer and the id for a layout without control 1001 or 1002.
    Engine::ref_ptr<Engine::Controls::CBaseControl> CreateHintDialog(int id);
    // No item shimmers.
    void ClearHintHighlight();
    // One tip (id 0 .. 63; any other id shows nothing): opens when nothing else is open, the
    // condition holds and it is due (a one-shot tip with a negative delay once; a repeating one
    // `delay` seconds after its first time), at (x, y), inside the window 100 .. 700 x 100 .. 500
    // with the position check; closes after its button 1001 and the fade-out. True while open.
    bool ShowTip(bool condition, int id, bool positionCheck, int x, int y, double time, double delay);
    // Every open tip whose OK has been pressed fades out, and once faded is closed: whether or not
    // what showed it is still there to show (a bonus that has reached its slot, a slot whose tool
    // has been used) and whatever keeps the field busy.
    void CloseAnsweredTips(double time);
    // The tip's button 1001 pressed: its fade-out starts, and once it has faded the tip closes.
    void AnswerTip(CHintSlot& slot, double time);
    // The rounded centre of a cell on the screen.
    Engine::Geometry::CPoint GetCellTipPoint(const CCell& cell) const;
    // A tip at the visible cell nearest the middle that passes the test, with the position check.
    bool ShowCellTip(int id, CCellPredicate predicate, int extra, double time);
    // The statue tip and the tool slots' tips (while nothing falls), unless a bonus or tool is busy.
    bool ShowStatueAndToolTips(double time);
    // The tip of a collected bonus of that kind; -1 for none.
    static int GetBonusTipId(int kind);
    // The bonus, relic, glass and encased tips; the tools are marked seen.
    bool ShowFieldTips(bool bonusAtWork, double time);
    // The first hint dialog (hint 1) at the item of the first possible move; true when opened.
    bool OpenFirstHintDialog(Engine::ref_ptr<CTimeObject> parent, bool bonusAtWork);
    // The second hint dialog (hint 2) at the nearest cleared way cell; true when opened.
    bool OpenSecondHintDialog(bool bonusAtWork);
    enum EHintDialogState
    {
        HINT_DIALOG_NONE,
        HINT_DIALOG_OPEN,
        HINT_DIALOG_CLOSING,
        HINT_DIALOG_CLOSED
    };
    // The closing of a hint dialog of slot `id`: open until its button 1001, then faded out and
    // closed; the slot keeps its shown flag. Closing either dialog releases the move-hint timer
    // and clears the hint highlight.
    EHintDialogState UpdateHintDialogClosing(Engine::ref_ptr<Engine::Controls::CBaseControl>& dialog, int id);


    // ---------------------------------------------------------------------------------------
    // The room wall puzzle's tick and drawing.

    // One room tick: the one-second opening delay, the tip 10 (the clock stands still while it is
    // open), the clock, the exchange of two chosen tiles (+15 for each tile that reaches home),
    // the win ("room_wall_win" and the room-done dialog) or the time-out ("GAME_TIMEOUT"), the
    // closing delay and every walker resumed when the room is done.
    void UpdateRoom(Engine::ref_ptr<CTimeObject> parent, double time, double step);
    void DrawRoom(Engine::Graphics::CGraphics* graphics);
    // The home position of a grid cell under the object "tiles" (its unrounded top-left).
    Engine::Geometry::CVector2 GetRoomTileHome(int column, int row) const;
    // Where the tile of a grid cell is drawn: between the two chosen cells while they exchange.
    Engine::Geometry::CVector2 GetRoomTilePosition(int column, int row) const;
    // The home cell's piece of `roomPicture` at (x, y).
    void QueueRoomTilePiece(Engine::Graphics::CSpriteBatch& batch, float x, float y, int homeColumn, int homeRow);
    // The grid cell under a screen point whose tile is away from home.
    bool RoomTileFromPoint(int x, int y, int& column, int& row) const;
    // Sets or clears the inactive bit of the screen's menu control.
    void SetMenuControlInactive(bool inactive);
    // The pointer picture's hold on the menu control: with a picture an active menu becomes
    // inactive; without one the menu becomes active again only when the picture made it inactive.
    void HoldMenuForPicture(bool hold);


    // ---------------------------------------------------------------------------------------
    // The play tick.

    // One tick of the level being played (mouse in window pixels, screen time and tick length):
    // the room alone while it runs, then the field in its fixed order; a shown tip, an open hint
    // dialog, a tool at work, a match or a broken glass cube end the tick early.
    void Update(Engine::ref_ptr<CTimeObject> parent, int mouseX, int mouseY, double time, double step);
    // The relic-done effect's values from its curves, or at rest (no fade, scale 1, at the centre).
    void UpdateRelicDoneEffect(double time, double step);
    // The right button's press: a chosen tool in the bar goes back, the selection goes, a selected
    // bonus is dropped ("bonus_cancel" once for a tool or a bonus).
    void CancelWithRightButton();
    // The selection sprite's frame at the time by its animation's playback.
    void UpdateSelectionFrame(double time);
    // In one pass over the item cells: the highlighted items' "_h" frame from the move hint's
    // time line, the hover start of the item under the mouse and every item's "_v" frame. Only
    // the items marked animated in their cells and the one under the mouse are visited: every
    // other item rests with no "_v" frame, which it keeps. Leaves the entries trusted.
    void UpdateItemFrames(double time, double step, float mouseX, float mouseY);
    // Pieces of kinds 1000 to 1999 in the bottom row or above a cell without ground leave the
    // field, column by column from the left; every walker notes it. Only the cells given are
    // looked at: the tick passes those its run search found pieces in, as nothing between the two
    // steps moves or changes an item.
    void ReleaseLeavingPieces(std::vector<CCell> pieceCells);


    // ---------------------------------------------------------------------------------------
    // The drawing of the play area and the heads-up display.

    // The room view's layers, the room while it is shown, or the field's passes in their order
    // (each pass flushed before the next).
    void DrawField(Engine::Graphics::CGraphics* graphics);
    // Every visible cell's overlay through a batch of the application's graphics.
    void DrawStaticOverlays();
    // The relic gauge and percentage, the collected bonuses, the tool slot buttons, the removed
    // items and the picture that follows the mouse (with the screen's pointer flag and the menu's
    // inactive bit).
    void DrawHud();
    // Seconds since the field's first drawing (the water and the tool slots' glow).
    static double GetFieldStopwatch();
    // The cell's centre on the screen.
    Engine::Geometry::CVector2 GetDrawCellCentre(int x, int y) const;
    // Each visible cell with its ground, row by row.
    void ForEachVisibleCell(const std::function<void(int, int, CFieldStaticItem&)>& visit) const;
    // The opacity factor of a picture near the game's cursor (the first walker's); 1 without a
    // walker or while a picture follows the mouse.
    float GetCursorFactor(const Engine::Geometry::CVector2& point) const;
    // The gauge's full rows of `height` and the percentage; arrivals past the expected count count
    // as the expected count.
    void GetRelicGauge(int height, int& fill, int& percent) const;

    // ---------------------------------------------------------------------------------------
    // The record (fields in declaration order).

    Engine::Graphics::CSprite* statueSprites[STATUES] = {};
    bool waitForRelease = false;
    int packIndex = 0;
    CHintSlot hintSlotsAtStart[HINT_SLOTS];
    CHintSlot hintSlots[HINT_SLOTS];
    Engine::ref_ptr<CTimeObject> overlayCurve;
    CToolSlot toolSlots[TOOL_SLOTS];
    CPartGameBase* gameScreen = nullptr;
    int destroyedItemCount = 0;
    bool matchCheckPending = false;
    std::vector<int> freeToolBarSlots;
    std::vector<int> usedToolBarSlots;
    std::vector<Engine::ref_ptr<CStone>> stones;
    Engine::ref_ptr<Engine::Particles::CZeltFileLocalManager> fieldEffectsManager;
    Engine::ref_ptr<Engine::Particles::CZeltFileLocalManager> backEffectsManager;
    MapSDK::CMapLayer* figuresLayer = nullptr;
    MapSDK::CMapLayer* wayLayer = nullptr;
    MapSDK::CMapLayer* wayKeyPointsLayer = nullptr;
    MapSDK::CMapLayer* relicAreaLayer = nullptr;
    MapSDK::CMapLayer* itemsLayer = nullptr;
    Engine::ref_ptr<Engine::Particles::CZeltFile> fieldEffects;
    Engine::ref_ptr<Engine::Particles::CZeltFile> backEffects;
    Engine::ref_ptr<Engine::Sound::CSampleLocalManager> sampleManager;
    Engine::ref_ptr<CSprFile> gameSprites;
    Engine::ref_ptr<CSprFile> levelSprites;
    bool moveHintShown = false;
    Engine::ref_ptr<CFieldItem> items[CELL_COUNT];
    Engine::ref_ptr<CFieldStaticItem> staticItems[CELL_COUNT];
    // The item cells (see SItemCell): the entries and whether those read for their items are
    // trusted.
    mutable SItemCell itemCells[CELL_COUNT];
    bool itemCellsCurrent = false;
    // Set once a static item of this record has been given a fire emitter (directly, or placed
    // in a cell with one): until then the fire emitters' pass has nothing to place.
    bool fireEmitterSet = false;
    Engine::ref_ptr<CTimeObject> itemDestroyCurve;
    Engine::ref_ptr<CTimeObject> moveHintTimeline;
    int fieldWidth = 0;
    int fieldHeight = 0;
    std::vector<CWalker> walkers;
    Engine::ref_ptr<CPlaceFile> gamePlace;
    CGameApplicationBase* application = nullptr;
    Engine::ref_ptr<Engine::Controls::CBaseControl> hintDialog;
    Engine::ref_ptr<Engine::Controls::CBaseControl> hintDialog2;
    std::vector<Engine::ref_ptr<CCollectedBonus>> collectedBonuses;
    std::vector<Engine::ref_ptr<CCollectedTool>> collectedTools;
    std::vector<Engine::ref_ptr<CCollectedRelic>> assembledRelics;
    std::vector<Engine::ref_ptr<CCollectedRelic>> pendingRelics;
    std::vector<Engine::ref_ptr<CFlyingScore>> flyingScores;
    bool cellSelected = false;
    CCell swapCellA{-1, -1};
    bool swapBack = false;
    bool swapRunning = false;
    CCell swapCellB{-1, -1};
    float cellWidth = 0.0f;
    float cellHeight = 0.0f;
    Engine::ref_ptr<CTimeObject> swapCurve;
    Engine::ref_ptr<CSprFile> figuresSprites;
    std::vector<Engine::ref_ptr<CFallingColumn>> fallingColumns;
    Engine::Geometry::CVector2 scrollOffset;
    Engine::ref_ptr<Engine::Graphics::MapFile::CMapFile> map;
    Engine::Graphics::CSprite* selectionSprite = nullptr;
    CGameSettings* settings = nullptr;
    MapSDK::CMapLayer* backgroundLayer = nullptr;
    Engine::ref_ptr<Engine::Graphics::CFont> scoreFont;
    Engine::ref_ptr<Engine::Graphics::CFont> hintFont;
    int relicCount = 0;
    CLevelDesc* levelDesc = nullptr;
    CLevelPackDesc* packDesc = nullptr;
    double thinkTime = 0.0;
    int score = 0;
    int scoreAtStart = 0;
    int relicPieceCount = 0;
    int collectedPieceCount = 0;
    int pickedPieceCount = 0;
    Engine::ref_ptr<CCollectedBonus> heldBonus;
    Engine::ref_ptr<CCollectedBonus> pickedBonus;
    Engine::ref_ptr<CCollectedTool> selectedTool;
    int relicCountAtStart = 0;
    Engine::ref_ptr<CPlaceFile> levelPlace;
    float relicDoneFade = 0.0f;
    float relicDoneScale = 1.0f;
    Engine::Geometry::CVector2 relicDonePos;
    Engine::Geometry::CVector2 relicDoneCentre;
    Engine::ref_ptr<CTimeObject> relicDoneTimeline;
    Engine::ref_ptr<CTimeObject> relicDoneCurves[4];
    int extraTimeCount = 0;
    float viewRect[4] = {};
    Engine::ref_ptr<Engine::CReferenced> roomRef1;
    Engine::ref_ptr<Engine::CReferenced> roomRef2;
    Engine::Graphics::PlaceFile::CPlaceLayer* roomLayer = nullptr;
    Engine::Graphics::PlaceFile::CPlaceSpriteObject* roomTimeIndicator = nullptr;
    CCell roomPermutation[ROOM_TILES];
    double roomTimeLeft = 240.0;
    double roomTimeTotal = 240.0;
    bool roomSolved = false;
    double roomWinDelay = 1.0;
    float exitDoorAmount = 0.0f;
    float doorAmount = 0.0f;
    CCell roomPickA{-1, -1};
    CCell roomPickB{-1, -1};
    // The input poll whose press edge the room last took.
    bool roomPressTaken = false;
    unsigned roomPressPoll = 0;
    int roomColumns = 0;
    int roomRows = 0;
    int roomTileWidth = 0;
    int roomTileHeight = 0;
    Engine::Graphics::CSprite* roomPicture = nullptr;
    Engine::Graphics::CSprite* roomTileSprite = nullptr;
    Engine::Graphics::CSprite* roomPreviewPicture = nullptr;
    Engine::Graphics::PlaceFile::CPlaceObject* roomTilesObject = nullptr;
    Engine::Graphics::PlaceFile::CPlaceObject* roomPreviewObject = nullptr;
    bool exitRunning = false;
    bool exitSignal = false;
    bool roomDoneFlag = false;
    Engine::ref_ptr<CTimeObject> roomSwapAnim;
    Engine::ref_ptr<CTimeObject> roomRef3;
    std::vector<Engine::ref_ptr<CFieldItem>> destroyingItems;
    bool noMoves = false;
    Engine::Geometry::CPoint outerViewHalf;
    CCornerEntry corners[CORNER_ENTRIES];

    // The menu control that the pointer picture made inactive (compared, never used), or null.
    const Engine::Controls::CBaseControl* menuHeldByPicture = nullptr;

    // Set when the first and the second hint dialog open (nothing reads them).
    bool hintShownFlag = false;
    bool hintShownFlag2 = false;

private:
    // Field passes.
    void DrawStatues(Engine::Graphics::CSpriteBatch& batch);
    void DrawWaysAndPieces(Engine::Graphics::CSpriteBatch& batch);
    void DrawCellContents(Engine::Graphics::CSpriteBatch& batch);
    // Every walker's door leaves, each with the opacity of its cell (leaves of cells outside the
    // field or without a sprite are skipped).
    void DrawDoorLeaves(Engine::Graphics::CSpriteBatch& batch);
    // The visible items whose kind lies in [first, last] (outside it with `outside`).
    void DrawItems(Engine::Graphics::CSpriteBatch& batch, int firstKind, int lastKind, bool outside);
    // Heads-up display parts.
    void DrawRelicGauge(Engine::Graphics::CGraphics* graphics);
    void DrawRelicPercent(Engine::Graphics::CGraphics* graphics);
    void DrawHudBonuses();
    void DrawToolSlotButtons(Engine::Graphics::CGraphics* graphics);
    // The picture that follows the mouse (held bonus, then the chosen tool); `withheld` while a
    // door key or torch works.
    Engine::Graphics::CSprite* GetPointerPicture(bool& withheld);
    // A flying 15 at the middle of the cell's tile, and 15 points.
    void AddRoomTileScore(Engine::ref_ptr<CTimeObject> parent, const CCell& cell);
    // The letters dialog "GAME_TIMEOUT" over the screen.
    Engine::ref_ptr<Engine::Controls::CBaseControl> CreateTimeoutDialog();
    // The dialog of the layer "room_done_dlg" with the room dialog font and the preview picture.
    Engine::ref_ptr<Engine::Controls::CBaseControl> CreateRoomDoneDialog();
    // The current profile; Engine::CException naming the operation without one.
    CPlayerProfile& RequireProfile(const char* operation) const;
    // The application's controls builder; Engine::CException naming the operation without one.
    Engine::Controls::CControlsBuilder& RequireControlsBuilder(const char* operation) const;
    void PlayCellEffect(const char* name, int x, int y, double time);
    // A charge and the charges connected to it clear their 3 x 3 blocks.
    void ExplodeCharges(CWalker& walker, CTimeObject* parent, const CCell& charge, double time);
    // The charges connected to `charge` clear their 3 x 3 blocks (items that are no bonus or piece
    // leave, grass, stones, lattices and holes go), then "dynamite_explosion"; set off by the match
    // stick a block's swap is cancelled, by a lever its ground layers wear.
    void BlastCharges(const CCell& charge, CTimeObject* parent, double time, bool byMatchStick);
    // The door's anchor cell, or false for a cell outside every door.
    bool FindDoorAnchor(const CCell& cell, CCell& anchor) const;
    // The room grid's slot of a cell; throws for a grid above 36 tiles or a cell outside it.
    int RoomSlot(int column, int row) const;
};
