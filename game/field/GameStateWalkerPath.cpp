// The walker's path: way records from the map layers "way" and "way_key_points", the walker
// record with its sprites, the trace of its steps and the frames of bridge and stairs pieces.

#include "game/field/GameState.h"

#include "engine/sprites/SprSDKSpriteLib.h"

#include <cstring>

namespace
{

// A way piece: its tile name and its two open sides.
struct SWayPiece
{
    // Offsets in cells of the two neighbours the piece opens onto, with y growing towards the
    // bottom: way_left_bottom opens to (-1, 0) as exit 1 and (0, 1) as exit 2.
    const char* name;
    int exit1X, exit1Y;
    int exit2X, exit2Y;
};

// Searched in order by FindWayPiece. Each start piece is listed with two opposite exits, so it
// traces like a straight piece.
const SWayPiece WAY_PIECES[] = {
    {"way_start_left", -1, 0, 1, 0},    {"way_start_top", 0, -1, 0, 1},   {"way_start_right", 1, 0, -1, 0},
    {"way_start_bottom", 0, 1, 0, -1},  {"way_left_right", -1, 0, 1, 0},  {"way_top_bottom", 0, -1, 0, 1},
    {"way_left_bottom", -1, 0, 0, 1},   {"way_right_bottom", 1, 0, 0, 1}, {"way_left_top", -1, 0, 0, -1},
    {"way_right_top", 1, 0, 0, -1},
};

// The piece of a tile name; the name with "2" appended is the same piece.
const SWayPiece* FindWayPiece(const Engine::CString& name)
{
    const char* text = name.GetString();
    if (text == nullptr)
        return nullptr;
    const size_t length = std::strlen(text);
    for (const SWayPiece& piece : WAY_PIECES)
    {
        const size_t pieceLength = std::strlen(piece.name);
        // The prefix test alone would let a longer name match, so the length check below decides.
        // "way_left_right2" (15 chars) matches "way_left_right" (14) because text[14] is '2',
        // while "way_left_right3" matches nothing.
        if (std::strncmp(text, piece.name, pieceLength) != 0)
            continue;
        if (length == pieceLength || (length == pieceLength + 1 && text[pieceLength] == '2'))
            return &piece;
    }
    return nullptr;
}

// The drawable instance of a map tile (none for a tile that the engine's sprite library did not
// resolve).
Engine::Graphics::CSprite* TileSprite(const SprSDK::CSprSprite* tile)
{
    // A tile of any other sprite class yields no drawable instance. A null tile also ends here,
    // since dynamic_cast of null gives null.
    const auto* resolved = dynamic_cast<const Engine::Graphics::SprFile::CSprSDKSprite*>(tile);
    return resolved ? resolved->GetSprite() : nullptr;
}

bool TileNamed(const SprSDK::CSprSprite* tile, const char* name)
{
    return tile != nullptr && tile->GetName().EqualsText(name);
}

// Way record 0 of a cell from its tiles of the two layers.
CWayCell MakeWayCell(const SprSDK::CSprSprite* wayTile, const SprSDK::CSprSprite* keyPoint)
{
    CWayCell way;
    way.m_bHidden = TileNamed(keyPoint, "hidden_way");
    way.m_bStart = TileNamed(keyPoint, "way_start");
    way.m_bFinish = TileNamed(keyPoint, "way_finish");
    way.m_bWater = TileNamed(keyPoint, "water");
    // Water is the one key point that makes a cell impassable.
    way.m_bPassable = !way.m_bWater;
    way.m_bStairs = TileNamed(keyPoint, "stairs");
    way.m_bBridge = TileNamed(keyPoint, "bridge");
    // Bridge and stairs cells start without their piece. Their frames come later, from the traced
    // path.
    way.m_bPiecePlaced = !way.m_bBridge && !way.m_bStairs;
    // The key point's own sprite is kept only for plain markers, so start, finish, bridge and
    // stairs tiles draw none here.
    if (!way.m_bStart && !way.m_bFinish && way.m_bPiecePlaced)
        way.m_pSprite2 = TileSprite(keyPoint);
    // Any tile on the way layer marks a way cell. Only a recognised piece name sets its sprite and
    // exits; otherwise the exits keep the record's defaults.
    if (wayTile != nullptr)
    {
        way.m_bWay = true;
        if (const SWayPiece* piece = FindWayPiece(wayTile->GetName()))
        {
            way.m_pSprite = TileSprite(wayTile);
            way.m_nExit1X = piece->exit1X;
            way.m_nExit1Y = piece->exit1Y;
            way.m_nExit2X = piece->exit2X;
            way.m_nExit2Y = piece->exit2Y;
        }
    }
    return way;
}

bool IsBridgeOrStairs(const CWayCell& way)
{
    return way.m_bBridge || way.m_bStairs;
}

} // namespace

// Arguments run row first (y, x), then the record index k. Out-of-field cells, a bad k and cells
// without a static item all get one shared const default record, so callers may read neighbours
// without bounds checks.
const CWayCell& CGameState::GetWayCell(int y, int x, int k) const
{
    static const CWayCell outside;
    if (!IsInField(CCell(x, y)) || k < 0 || k >= CFieldStaticItem::WAY_RECORDS)
        return outside;
    const Engine::ref_ptr<CFieldStaticItem>& ground = staticItems[CellIndex(CCell(x, y))];
    return ground ? ground->m_Way[k] : outside;
}

void CGameState::BuildWalkerPath(const MapSDK::CMapLayer* way, const MapSDK::CMapLayer* keyPoints, CSprFile* sprites,
                                 const char* name)
{
    CWalker walker(this);
    for (int y = 0; y < fieldHeight; ++y)
    {
        for (int x = 0; x < fieldWidth; ++x)
        {
            // Records are built for every cell but stored only where a static item exists. With
            // several start or finish tiles, the last one in row-major order wins.
            const CWayCell record = MakeWayCell(GetMapCell(way, x, y), GetMapCell(keyPoints, x, y));
            if (record.m_bStart)
            {
                walker.m_nStartX = x;
                walker.m_nStartY = y;
            }
            if (record.m_bFinish)
            {
                walker.m_nFinishX = x;
                walker.m_nFinishY = y;
            }
            if (Engine::ref_ptr<CFieldStaticItem> ground = GetStaticItem(CCell(x, y)))
                ground->m_Way[0] = record;
        }
    }

    walker.m_sName = name;
    // Sprite names are the walker name plus a suffix, e.g. name + "_left".
    auto named = [&](const char* suffix) {
        Engine::CString spriteName(name);
        spriteName += suffix;
        return sprites->GetSpriteByString(spriteName);
    };
    walker.m_pLeft = named("_left");
    walker.m_pHappy = named("_happy");
    walker.m_pRight = named("_right");
    walker.m_pUp = named("_up");
    walker.m_pDown = named("_down");
    walker.m_pIdle = named("_idle");
    walker.m_pIdle2 = named("_idle2");
    walker.m_pIdle3 = named("_idle3");
    walker.m_pTurnLever = named("_turn_lever");
    walker.m_pTurnDrosel = named("_turn_drosel");
    walker.m_pLever = sprites->GetSprite("lever");
    walker.m_pDrosel = sprites->GetSprite("drosel");
    // The walker list is replaced by one copy of this walker. The trace must follow the push_back,
    // because it appends steps to walkers[k], not to the local copy.
    walkers.clear();
    walkers.push_back(walker);
    const int k = 0;
    TraceWalkerPath(k, walker.m_nStartX, walker.m_nStartY);

    // Bridge and stairs frames: a run of bridge cells reads 0, 1, ..., 1, 2 (a single one 2), a
    // stairs cell its step's index. Levers and valves by their tile's name, whichever side it
    // stands on.
    std::vector<CWalkerStep>& steps = walkers[size_t(k)].m_Steps;
    bool afterPiece = false;
    // A three-cell bridge run gets frames 0, 1, 2: the first cell has no piece before it, the
    // middle is not last, and the last has a plain next step. afterPiece also stays set across
    // stairs, so a bridge straight after stairs starts at 1.
    for (size_t i = 0; i < steps.size(); ++i)
    {
        CWalkerStep& step = steps[i];
        Engine::ref_ptr<CFieldStaticItem> ground = GetStaticItem(CCell(step.m_nX, step.m_nY));
        if (!ground)
            continue;
        CWayCell& record = ground->m_Way[0];
        if (!IsBridgeOrStairs(record))
            afterPiece = false;
        else
        {
            // A cell marked both bridge and stairs takes the bridge frames.
            if (record.m_bStairs && !record.m_bBridge)
                record.m_nPieceFrame = static_cast<int>(i);
            else
            {
                // The path's final step also counts as the end of a run, so a one-cell bridge
                // there gets frame 2.
                const bool last = i + 1 == steps.size() ||
                                  !IsBridgeOrStairs(GetWayCell(steps[i + 1].m_nY, steps[i + 1].m_nX, 0));
                record.m_nPieceFrame = last ? 2 : (afterPiece ? 1 : 0);
            }
            afterPiece = true;
        }
        // Levers and valves are looked up on the way layer, to the left and right of each step.
        // Tiles on both sides can set both flags.
        for (int dx : {-1, 1})
        {
            const int x = step.m_nX + dx;
            if (x < 0 || x >= fieldWidth)
                continue;
            const SprSDK::CSprSprite* tile = GetMapCell(way, x, step.m_nY);
            if (TileNamed(tile, "lever_left"))
                step.m_bLeverLeft = true;
            else if (TileNamed(tile, "lever_right"))
                step.m_bLeverRight = true;
            else if (TileNamed(tile, "drosel_left"))
                step.m_bDrosel = step.m_bLeverLeft = true;
            else if (TileNamed(tile, "drosel_right"))
                step.m_bDrosel = step.m_bLeverRight = true;
        }
    }
}

void CGameState::TraceWalkerPath(int k, int x, int y)
{
    // The trace writes m_Way[k], so k must index both the walkers and the records.
    if (k < 0 || k >= static_cast<int>(walkers.size()) || k >= CFieldStaticItem::WAY_RECORDS)
        return;
    CWalker& walker = walkers[size_t(k)];
    // One pass per step: a path may cross the whole field, so no call depth grows with it.
    for (;;)
    {
        // Each cell is marked before its exits are read, so a loop back to an earlier cell counts
        // as a dead end.
        Engine::ref_ptr<CFieldStaticItem> ground = GetStaticItem(CCell(x, y));
        if (IsInField(CCell(x, y)) && ground)
            ground->m_Way[k].m_bVisited = true;
        CWalkerStep step;
        step.m_nX = x;
        step.m_nY = y;
        walker.m_Steps.push_back(step);
        // The finish cell is appended before this check, so it is always the last step when
        // reached.
        if (x == walker.m_nFinishX && y == walker.m_nFinishY)
            return;
        // An off-field or ground-less cell stays in the steps but ends the path.
        if (!IsInField(CCell(x, y)) || !ground)
            return;
        CWayCell& record = ground->m_Way[k];
        const CCell a(x + record.m_nExit1X, y + record.m_nExit1Y);
        const CCell b(x + record.m_nExit2X, y + record.m_nExit2Y);
        const CWayCell& wayA = GetWayCell(a.y, a.x, k);
        const CWayCell& wayB = GetWayCell(b.y, b.x, k);
        // Exit 1 is preferred when both neighbours are unvisited ways. The swap leaves exit 2
        // facing the next step, which is already true when exit 2 is taken, so after the trace
        // each passed cell's exit 2 leads on along the path.
        if (wayA.m_bWay && !wayA.m_bVisited)
        {
            std::swap(record.m_nExit1X, record.m_nExit2X);
            std::swap(record.m_nExit1Y, record.m_nExit2Y);
            x = a.x;
            y = a.y;
        }
        else if (wayB.m_bWay && !wayB.m_bVisited)
        {
            x = b.x;
            y = b.y;
        }
        else
            return;
    }
}
