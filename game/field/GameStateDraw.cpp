// The drawing of the play area: the room view's layers, or the field's passes in their stacking
// order, each pass flushed before the next. A pass of one cell-sized sprite a cell is sorted by
// texture; a pass whose sprites overlap (two layers on a cell, pieces larger than their cell, a
// walker over her raft) keeps the order it queues them in, since the sheets and the opaque and
// blended pieces of one sheet would otherwise stack by texture and state.

#include "engine/app/InputManager.h"
#include "engine/app/SystemTimer.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/mapfile/MapFile.h"
#include "engine/particles/ZeltFileManager.h"
#include "engine/placefile/PlaceObjects.h"
#include "engine/sprites/SprSDKSpriteLib.h"
#include "game/field/FieldDrawing.h"
#include "game/field/GameState.h"
#include "placesdk/SprSpriteLib.h"

#include <algorithm>
#include <cmath>

namespace
{
// Each pass below queues into a batch of this type and flushes it before the next pass starts.
typedef Engine::Graphics::CSpriteBatch CBatch;

// Opacity of a statue's or super bonus's picture near the game's cursor.
constexpr float GIRL_CURSOR_FADE = 0.7f;
// Used when the first walker is not named "girl"; right at the cursor the factor is 1 - 0.8 = 0.2,
// against 0.3 for "girl".
constexpr float WALKER_CURSOR_FADE = 0.8f;
// A way cell's direction d times this gives its piece's rotation in radians, so d = 2 turns the
// piece half round.
constexpr float QUARTER_TURN = 1.5707964f;
// Draw flags combined by OR; a way piece of direction 2 gets both this one and the vertical flip.
constexpr uint32_t DRAW_LINEAR = 4;
constexpr uint32_t DRAW_FLIP_VERTICAL = 2;

// A null sprite, as an empty map cell may give, never matches, so callers can pass GetMapCell's
// result straight in.
bool IsNamed(const SprSDK::CSprSprite* sprite, const char* name)
{
    return sprite && sprite->GetName().EqualsText(name);
}

// One pass: the sprite centred on every visible cell that passes the test, with the cell's
// opacity, then flushed.
void DrawCentredWhere(const CGameState& state, CBatch& batch, Engine::Graphics::CSprite* sprite,
                      const std::function<bool(int, int, const CFieldStaticItem&)>& test)
{
    // Cells without a static item are skipped by ForEachVisibleCell, so the test only ever sees
    // cells that have ground.
    state.ForEachVisibleCell([&](int x, int y, CFieldStaticItem& ground) {
        if (!test(x, y, ground))
            return;
        const Engine::Geometry::CVector2 c = state.GetDrawCellCentre(x, y);
        batch.DrawColoredCentered(FieldColor(ground.m_fAlpha), sprite, c.x, c.y);
    });
    // Flushing here stacks the whole pass under whatever the next pass queues.
    batch.FlushIfBatching();
}

// A live place layer of the file, or null.
Engine::Graphics::PlaceFile::CPlaceLayer* FindPlaceLayer(Engine::Graphics::PlaceFile::CPlaceFile* file,
                                                         const char* name)
{
    // A null file gives null too, so callers need only test the returned layer.
    return file ? file->FindLayer(name) : nullptr;
}
} // namespace

// Seconds since the first call from any game state, since the start time is a function-static set
// once.
double CGameState::GetFieldStopwatch()
{
    // Initialised on the first call only; later calls and other instances share it.
    static const double start = Engine::CSystemTimer::GetInstance().GetSeconds();
    return Engine::CSystemTimer::GetInstance().GetSeconds() - start;
}

// Gives up without drawing when there is no application or no graphics; otherwise draws each
// visible ground's overlay row by row in its own batch.
void CGameState::DrawStaticOverlays()
{
    Engine::Graphics::CGraphics* graphics = application ? application->m_pGraphics : nullptr;
    if (!graphics)
        return;
    CBatch batch(graphics);
    const Engine::Geometry::CRect view = GetVisibleCells();
    for (int y = view.top; y < view.bottom; ++y)
        for (int x = view.left; x < view.right; ++x)
            if (const Engine::ref_ptr<CFieldStaticItem>& ground = staticItems[CellIndex(CCell(x, y))])
                ground->DrawOverlay(batch);
    // One flush for the whole field, so the overlays keep their row-major queue order relative to
    // each other.
    batch.FlushIfBatching();
}

// The pixel centre of a cell: with scroll x 10 and cell width 40, column 2 gives 10 + 2.5 * 40 =
// 110.
Engine::Geometry::CVector2 CGameState::GetDrawCellCentre(int x, int y) const
{
    return Engine::Geometry::CVector2(scrollOffset.x + (x + 0.5f) * cellWidth, scrollOffset.y + (y + 0.5f) * cellHeight);
}

// Visits the visible cells row by row, top to bottom and left to right, passing a writable ground
// even though this method is const.
void CGameState::ForEachVisibleCell(const std::function<void(int, int, CFieldStaticItem&)>& visit) const
{
    const Engine::Geometry::CRect view = GetVisibleCells();
    for (int y = view.top; y < view.bottom; ++y)
    {
        for (int x = view.left; x < view.right; ++x)
        {
            const Engine::ref_ptr<CFieldStaticItem>& ground = staticItems[CellIndex(CCell(x, y))];
            if (ground)
                visit(x, y, *ground);
        }
    }
}

// The factor falls from 1 far away towards 1 - k at the cursor: 0.001 * d² in the divisor means at
// 100 pixels (d² = 10000) the fade is k / 11, about 0.064 for "girl".
float CGameState::GetCursorFactor(const Engine::Geometry::CVector2& point) const
{
    // Without a walker, or while a picture follows the mouse, nothing fades.
    if (walkers.empty() || !gameScreen || !gameScreen->m_bShowCursor || !application || !application->m_pMouseInput)
        return 1.0f;
    // The mouse's screen position is compared with the point directly, so the point must be in
    // screen coordinates, as GetDrawCellCentre gives.
    const Engine::Input::CMouseState& mouse = application->m_pMouseInput->GetMouse();
    const float dx = point.x - static_cast<float>(mouse.GetX());
    const float dy = point.y - static_cast<float>(mouse.GetY());
    const float k = walkers.front().m_sName.EqualsText("girl") ? GIRL_CURSOR_FADE : WALKER_CURSOR_FADE;
    return 1.0f - k / (1.0f + 0.001f * (dx * dx + dy * dy));
}

void CGameState::DrawStatues(CBatch& batch)
{
    // A statue's number sits on the bottom-left cell of its 3 x 3 block: the anchors whose block
    // meets the visible range lie from its first row to two rows below it and from two columns
    // left of it to its last column. Anchors on the first two rows have no block above them.
    const Engine::Geometry::CRect view = GetVisibleCells();
    // Anchors start at row 2 at least, so the row two above an anchor is always inside the field.
    const int y0 = std::max(view.top, 2);
    // With visible rows 5 to 10 (bottom exclusive), anchors run from row 5 up to row 11, whose
    // block covers rows 9 to 11.
    const int y1 = std::min(view.bottom + 2, fieldHeight);
    const int x0 = std::max(view.left - 2, 0);
    // Blocks reach rightwards from their anchor, so anchors up to two columns left of the view
    // still show.
    const int x1 = std::min(view.right, fieldWidth);
    for (int y = y0; y < y1; ++y)
    {
        for (int x = x0; x < x1; ++x)
        {
            const Engine::ref_ptr<CFieldStaticItem>& ground = staticItems[CellIndex(CCell(x, y))];
            // A statue number outside 0 to STATUES - 1, or one without a loaded sprite, draws
            // nothing.
            if (!ground || ground->m_nStatue < 0 || ground->m_nStatue >= STATUES || !statueSprites[ground->m_nStatue])
                continue;
            // The picture is placed at the position of the cell two rows above the anchor, the
            // block's top-left cell; without ground there nothing is drawn.
            const Engine::ref_ptr<CFieldStaticItem>& top = staticItems[CellIndex(CCell(x, y - 2))];
            if (!top)
                continue;
            batch.DrawColoredWithFlags(FieldColor(ground->m_fAlpha), statueSprites[ground->m_nStatue],
                                       scrollOffset.x + top->m_fPosX, scrollOffset.y + top->m_fPosY, DRAW_LINEAR);
        }
    }
}

void CGameState::DrawWaysAndPieces(CBatch& batch)
{
    // The sprites are looked up by name on the game sheet each call.
    CSprFile* sprites = gameSprites.Get();
    Engine::Graphics::CSprite* water = sprites->GetSprite("water");
    Engine::Graphics::CSprite* bridge = sprites->GetSprite("bridge");
    Engine::Graphics::CSprite* bridge2 = sprites->GetSprite("bridge2");
    Engine::Graphics::CSprite* stairs = sprites->GetSprite("stairs");
    // The fractional part of the stopwatch runs the water once a second: 8 frames at 0.5 seconds
    // in give frame 4, shared by every water cell this call.
    const double f = std::fmod(GetFieldStopwatch(), 1.0);
    water->SetFrame(ClampFrame(static_cast<int>(water->GetFrameCount() * f), *water));

    // Walls once a frame.
    ForEachVisibleCell([&](int, int, CFieldStaticItem& ground) {
        // Only walls with a tile set are drawn; a wall flag alone shows nothing.
        if (ground.m_bWall && ground.m_pWallTile)
            batch.DrawColored(FieldColor(ground.m_fAlpha), ground.m_pWallTile, scrollOffset.x + ground.m_fPosX,
                              scrollOffset.y + ground.m_fPosY);
    });
    // Walls are flushed before any way cell so every walker's water and pieces lie over them.
    batch.FlushIfBatching();

    const Engine::Geometry::CRect view = GetVisibleCells();
    // Each walker has its own way layer, read by GetWayCell with the row first, then the column,
    // then the walker index.
    for (size_t k = 0; k < walkers.size(); ++k)
    {
        for (int y = view.top; y < view.bottom; ++y)
        {
            for (int x = view.left; x < view.right; ++x)
            {
                const Engine::ref_ptr<CFieldStaticItem>& ground = staticItems[CellIndex(CCell(x, y))];
                if (!ground)
                    continue;
                const CWayCell& way = GetWayCell(y, x, static_cast<int>(k));
                const uint32_t color = FieldColor(ground->m_fAlpha);
                const float left = scrollOffset.x + ground->m_fPosX;
                const float top = scrollOffset.y + ground->m_fPosY;
                // Water goes down before the bridge or stairs of the same cell so the piece sits
                // on it.
                if (way.m_bWater)
                    batch.DrawColored(color, water, left, top);
                if (!way.m_bBridge && !way.m_bStairs)
                    continue;
                const int d = way.m_nDir;
                Engine::Graphics::CSprite* piece = nullptr;
                if (way.m_bBridge)
                {
                    // Directions 1 and 3 use the second bridge sprite, 0 and 2 the first; the
                    // rotation below turns either to its direction.
                    piece = (d == 1 || d == 3) ? bridge2 : bridge;
                    // Without an explicit piece frame the frame is offset by half the bridge
                    // sprite's frame count: 10 frames and piece frame 2 give frame 7, clamped to
                    // the chosen sprite.
                    const int frame = way.m_bUsePieceFrame ? way.m_nPieceFrame
                                                           : bridge->GetFrameCount() / 2 + way.m_nPieceFrame;
                    piece->SetFrame(ClampFrame(frame, *piece));
                }
                else if (way.m_bUsePieceFrame)
                {
                    // Stairs are drawn only with an explicit piece frame, which wraps round the
                    // sprite's frames; a stairs cell without one leaves the piece null and is
                    // skipped.
                    piece = stairs;
                    piece->SetFrameWrapped(way.m_nPieceFrame);
                }
                if (!piece)
                    continue;
                const float centre[2] = {left + cellWidth / 2, top + cellHeight / 2};
                // Rotated about the cell centre by d quarter turns; direction 2 is also flipped
                // vertically.
                batch.DrawColoredRotated(color, piece, centre, d * QUARTER_TURN,
                                         d == 2 ? DRAW_LINEAR | DRAW_FLIP_VERTICAL : DRAW_LINEAR);
            }
            // Flushed once per row, so each walker's rows stack top to bottom and later walkers
            // lie over earlier ones.
            batch.FlushIfBatching();
        }
    }
}

void CGameState::DrawCellContents(CBatch& batch)
{
    CSprFile* level = figuresSprites.Get();
    // A visit over the visible cells followed by a flush, so each call forms one pass.
    auto pass = [&](const std::function<void(int, int, CFieldStaticItem&)>& visit) {
        ForEachVisibleCell(visit);
        batch.FlushIfBatching();
    };
    // Passes that take sprites from the figures sheet run only when that sheet is loaded.
    if (level)
    {
        DrawCentredWhere(*this, batch, level->GetSprite("stone"),
                         [](int, int, const CFieldStaticItem& ground) { return ground.m_bStone; });
    }
    // The map's objects, each at its cell's corner.
    if (map && map->GetRefCount() > 0)
    {
        if (const MapSDK::CMapLayer* objects = map->FindLayer("objects"))
        {
            // Map object tiles are placed at the cell's top-left corner computed from the column
            // and row, not from the ground's stored position.
            ForEachVisibleCell([&](int x, int y, CFieldStaticItem& ground) {
                const auto* tile =
                    static_cast<const Engine::Graphics::SprFile::CSprSDKSprite*>(GetMapCell(objects, x, y));
                Engine::Graphics::CSprite* sprite = tile ? tile->GetSprite() : nullptr;
                if (sprite)
                    batch.DrawColored(FieldColor(ground.m_fAlpha), sprite, scrollOffset.x + x * cellWidth,
                                      scrollOffset.y + y * cellHeight);
            });
            batch.FlushIfBatching();
        }
    }
    if (level)
    {
        DrawCentredWhere(*this, batch, level->GetSprite("fire"),
                         [](int, int, const CFieldStaticItem& ground) { return ground.m_bFire; });
        DrawCentredWhere(*this, batch, level->GetSprite("dynamite"),
                         [](int, int, const CFieldStaticItem& ground) { return ground.m_bDynamite; });
    }
    // The tile chosen by the last set flag wins: a cell with both web and fire shows only the fire
    // tile, and rock beats web.
    pass([&](int x, int y, CFieldStaticItem& ground) {
        Engine::Graphics::CSprite* tile = nullptr;
        if (ground.m_bWeb)
            tile = ground.m_pWebTile;
        if (ground.m_bRock)
            tile = ground.m_pRockTile;
        if (ground.m_bFire)
            tile = ground.m_pFireTile;
        if (tile)
        {
            const Engine::Geometry::CVector2 c = GetDrawCellCentre(x, y);
            batch.DrawColoredCentered(FieldColor(ground.m_fAlpha), tile, c.x, c.y);
        }
    });
    if (level)
    {
        // Door sprites come from the game sheet; the frame index is the door sprite's frame count
        // times the opening, so 12 frames half open give frame 6, clamped to the sprite actually
        // drawn.
        Engine::Graphics::CSprite* door = gameSprites->GetSprite("door");
        Engine::Graphics::CSprite* teleport = gameSprites->GetSprite("door_teleport");
        Engine::Graphics::CSprite* destination = gameSprites->GetSprite("door_teleport_dest");
        pass([&](int x, int y, CFieldStaticItem& ground) {
            if (!ground.m_bDoorPart)
                return;
            const CCell cell(x, y);
            // A teleport door is tested first, so a cell that is both a teleport and a destination
            // shows the teleport sprite.
            Engine::Graphics::CSprite* s = IsTeleportDoor(cell) ? teleport : IsTeleportDest(cell) ? destination : door;
            s->SetFrame(ClampFrame(static_cast<int>(door->GetFrameCount() * ground.m_fDoorOpen), *s));
            // Centred on the corner between this cell and the next column at the cell's top edge.
            batch.DrawColoredCentered(FieldColor(ground.m_fAlpha), s, scrollOffset.x + (x + 1) * cellWidth,
                                      scrollOffset.y + y * cellHeight);
        });
    }
}

void CGameState::DrawDoorLeaves(CBatch& batch)
{
    // Leaves of every walker are drawn in one queue and flushed once after the last walker.
    for (const CWalker& walker : walkers)
    {
        for (const CDoorLeaf& leaf : walker.m_DoorLeaves)
        {
            const CCell cell(leaf.m_nX, leaf.m_nY);
            Engine::Graphics::CSprite* sprite = leaf.m_bSecondSprite ? walker.m_pDoorSprite2 : walker.m_pDoorSprite;
            // A leaf without its sprite, outside the field or on a cell without ground is skipped.
            if (!sprite || !IsInField(cell))
                continue;
            const Engine::ref_ptr<CFieldStaticItem>& ground = staticItems[CellIndex(cell)];
            if (!ground)
                continue;
            sprite->SetFrame(ClampFrame(static_cast<int>(leaf.m_fOpening * sprite->GetFrameCount()), *sprite));
            const uint32_t color = FieldColor(ground->m_fAlpha);
            const float left = scrollOffset.x + leaf.m_nX * cellWidth;
            const float top = scrollOffset.y + leaf.m_nY * cellHeight;
            // A left leaf is drawn one cell left of the leaf's cell.
            if (leaf.m_bLeft)
                batch.DrawColored(color, sprite, left - cellWidth, top);
            if (leaf.m_bRight)
            {
                int width = 0;
                int height = 0;
                sprite->GetFrameSize(width, height);
                // A right leaf is mirrored and placed so its right edge lands two cells right of
                // the leaf cell's left: width 60, cell width 40 and left 100 give x = 120.
                batch.DrawColoredWithFlags(color, sprite, left + 2 * cellWidth - static_cast<float>(width), top,
                                           Engine::Graphics::DRAW_MIRROR_X);
            }
        }
    }
    batch.FlushIfBatching();
}

// With outside false it draws live items whose kind lies in firstKind to lastKind inclusive; with
// outside true it draws those outside that range.
void CGameState::DrawItems(CBatch& batch, int firstKind, int lastKind, bool outside)
{
    ForEachVisibleCell([&](int x, int y, CFieldStaticItem&) {
        const Engine::ref_ptr<CFieldItem>& item = items[CellIndex(CCell(x, y))];
        if (!IsLive(item))
            return;
        const bool inside = item->m_nKind >= firstKind && item->m_nKind <= lastKind;
        if (inside != outside)
            item->Draw(batch);
    });
    batch.FlushIfBatching();
}

void CGameState::DrawField(Engine::Graphics::CGraphics* graphics)
{
    // The pack's end scene replaces the field entirely: place layers, assembled relics and relic
    // pieces, then the bottom menu, and nothing below runs.
    if (gameScreen && gameScreen->m_bPackEndScene)
    {
        Engine::Graphics::PlaceFile::CPlaceFile* screenPlace = gameScreen->GetLevelPlace().Get();
        if (Engine::Graphics::PlaceFile::CPlaceLayer* anim = FindPlaceLayer(screenPlace, "anim"))
            anim->Draw(0.0f, 0.0f, 1.0f);
        // Assembled relics are drawn between the two animation layers except for pack indices 0, 4
        // and 5.
        if (packIndex != 0 && packIndex != 4 && packIndex != 5)
            for (const Engine::ref_ptr<CCollectedRelic>& relic : assembledRelics)
                if (relic && relic->m_bArrived && relic->m_bVisible)
                    relic->Draw();
        if (Engine::Graphics::PlaceFile::CPlaceLayer* anim2 = FindPlaceLayer(screenPlace, "anim2"))
            anim2->Draw(0.0f, 0.0f, 1.0f);
        gamePlace->GetLayer("canvas").Draw(0.0f, 0.0f, 1.0f);
        {
            // This batch's lifetime ends with the block, before the bottom menu layer draws over
            // the relic pieces.
            CBatch batch(graphics);
            DrawRelicPieces(batch);
        }
        if (Engine::Graphics::PlaceFile::CPlaceLayer* bottom = FindPlaceLayer(gamePlace.Get(), "bottom_menu2"))
            bottom->Draw(0.0f, 0.0f, 1.0f);
        return;
    }
    // While the exit runs, the room view is drawn instead of the field.
    if (exitRunning)
    {
        DrawRoom(graphics);
        return;
    }

    // The sorted batch takes the passes of one sprite a cell; the in-order batch takes the passes
    // whose sprites overlap.
    CBatch batch(graphics);
    CBatch layered(graphics, Engine::Graphics::BATCH_IN_ORDER);
    // 1.
    for (const Engine::ref_ptr<CCollectedRelic>& relic : assembledRelics)
        if (relic && relic->m_bArrived && relic->m_bVisible)
            relic->Draw();
    // 2.
    DrawStaticOverlays();
    // 3. The under tiles, then the ground over them: each of the cell's size, so that a layer at a
    // time stacks them as a cell at a time would.
    for (CFieldStaticItem::ELayer layer : {CFieldStaticItem::LAYER_UNDER, CFieldStaticItem::LAYER_GROUND})
    {
        // Each ground draws only the layer asked for, so the under tiles of every cell are queued
        // before any ground tile.
        ForEachVisibleCell([&](int, int, CFieldStaticItem& ground) { ground.Draw(batch, layer); });
        batch.FlushIfBatching();
    }
    // 4.
    DrawStatues(batch);
    batch.FlushIfBatching();
    // 5, 6.
    if (relicAreaLayer)
        DrawCentredWhere(*this, batch, gameSprites->GetSprite("portal"), [this](int x, int y, const CFieldStaticItem&) {
            // A portal sprite is centred on each visible grounded cell whose relic-area map tile
            // is named "portal".
            return IsNamed(GetMapCell(relicAreaLayer, x, y), "portal");
        });
    if (itemsLayer)
    {
        ForEachVisibleCell([&](int x, int y, CFieldStaticItem& ground) {
            const SprSDK::CSprSprite* end = GetMapCell(itemsLayer, x, y);
            if (IsNamed(end, "way_enter") || IsNamed(end, "way_shaft"))
            {
                const Engine::Geometry::CVector2 c = GetDrawCellCentre(x, y);
                // The drawn sprite is looked up on the game sheet by the map tile's own name.
                batch.DrawColoredCentered(FieldColor(ground.m_fAlpha), gameSprites->GetSprite(end->GetName().GetString()),
                                          c.x, c.y);
            }
        });
        batch.FlushIfBatching();
    }
    // 7.
    for (size_t k = 0; k < walkers.size(); ++k)
    {
        // Each walker's way is drawn with that walker's current direction sprite.
        const Engine::Graphics::CSprite* walkerSprite = walkers[k].GetDirectionSprite();
        ForEachVisibleCell([&](int x, int y, CFieldStaticItem& ground) {
            const CWayCell& way = GetWayCell(y, x, static_cast<int>(k));
            // Bridge and stairs cells are left out here because DrawWaysAndPieces draws them;
            // hidden cells and cells still to be cleared are skipped too.
            if (ground.m_nClearCount == 0 && !way.m_bHidden && !way.m_bBridge && !way.m_bStairs)
                ground.DrawWay(static_cast<int>(k), walkerSprite, layered);
        });
        // Flushed per walker so a later walker's way stacks over an earlier one's.
        layered.FlushIfBatching();
    }
    // 8 - 10.
    DrawWaysAndPieces(layered);
    // 11.
    if (cellSelected && swapCellA.y >= 0 && selectionSprite)
    {
        // The selection frame marks the first cell of the swap only, placed at its ground's
        // position.
        if (Engine::ref_ptr<CFieldStaticItem> ground = GetStaticItem(swapCellA))
            batch.DrawColored(FieldColor(ground->m_fAlpha), selectionSprite, scrollOffset.x + ground->m_fPosX,
                              scrollOffset.y + ground->m_fPosY);
        batch.FlushIfBatching();
    }
    // 12.
    DrawDoorLeaves(layered);
    // 13 - 18.
    DrawCellContents(layered);
    // 19 - 20.
    DrawItems(batch, ITEM_SPECIAL_FIRST, ITEM_GLASS_LAST, true);
    // Kinds outside the special-to-glass range go first, then the special-to-bonus range; the
    // glass range waits until after the walkers and stones.
    DrawItems(batch, ITEM_SPECIAL_FIRST, ITEM_BONUS_LAST, false);
    // 21.
    for (const Engine::ref_ptr<CFallingColumn>& column : fallingColumns)
        for (const Engine::ref_ptr<CFieldItem>& item : column->m_NewItems)
            if (IsLive(item))
                item->Draw(batch);
    // Items entering through falling columns are flushed on top of the field's items.
    batch.FlushIfBatching();
    // 22.
    DrawCollectedTools(layered, 0);
    // Tools are flushed before the walkers so the walkers draw over them.
    layered.FlushIfBatching();
    // 23.
    for (CWalker& walker : walkers)
        walker.Draw(layered);
    layered.FlushIfBatching();
    // 24.
    for (const Engine::ref_ptr<CStone>& stone : stones)
        if (stone)
            stone->Draw();
    // 25.
    DrawItems(batch, ITEM_GLASS_FIRST, ITEM_GLASS_LAST, false);
    // 26.
    for (const Engine::ref_ptr<CCollectedRelic>& relic : pendingRelics)
        if (relic && !relic->m_bStarted && relic->m_bVisible)
            relic->Draw();
    // 27.
    const double t = Engine::CSystemTimer::GetInstance().GetSeconds();
    // A super bonus picture is reset to frame 0 each draw; only super bonus 45 is animated, at 20
    // frames a second of the system timer.
    ForEachVisibleCell([&](int x, int y, CFieldStaticItem& ground) {
        Engine::Graphics::CSprite* sprite = ground.m_pSuperBonusSprite;
        if (!sprite)
            return;
        sprite->SetFrame(0);
        if (ground.m_nSuperBonus == 45)
            sprite->SetFrameWrapped(static_cast<int>(t * 20));
        const Engine::Geometry::CVector2 c = GetDrawCellCentre(x, y);
        // The ground's opacity is scaled by the cursor factor so the picture fades as the mouse
        // nears its centre.
        batch.DrawColoredCentered(FieldColor(ground.m_fAlpha * GetCursorFactor(c)), sprite, c.x, c.y);
    });
    batch.FlushIfBatching();
    // 28.
    if (fieldEffectsManager)
        fieldEffectsManager->Render();
    // 29, 30.
    gamePlace->GetLayer("canvas").Draw(0.0f, 0.0f, 1.0f);
    // Relic pieces follow the canvas layer so they lie over it.
    DrawRelicPieces(batch);
    // Flushed before the blend mode changes, so the queued pieces are drawn with the blending they
    // were queued under.
    batch.FlushIfBatching();
    // 31.
    graphics->SetBlendPair(Engine::Graphics::BLEND_SRC_ALPHA, Engine::Graphics::BLEND_INV_SRC_ALPHA);
    // 32.
    if (relicAreaLayer)
        DrawCentredWhere(*this, batch, gameSprites->GetSprite("lattice"),
                         [](int, int, const CFieldStaticItem& ground) { return ground.m_bLattice; });
    // 33.
    DrawFlyingScores();
}
