// The room puzzle's tile grid and the field positions of the border corners.

#include "game/field/GameState.h"

#include "engine/core/Exception.h"
#include "engine/core/Random.h"

// Checks the grid against ROOM_TILES and the position against the grid, throwing CException on
// either failure. It then returns the row-major slot: with 4 columns, (1, 2) is slot 9.
int CGameState::RoomSlot(int column, int row) const
{
    if (roomColumns < 0 || roomRows < 0 || roomColumns * roomRows > ROOM_TILES)
        throw Engine::CException("CGameState : FAILED : A room grid of %d x %d tiles is larger than %d tiles",
                                 roomColumns, roomRows, ROOM_TILES);
    if (column < 0 || column >= roomColumns || row < 0 || row >= roomRows)
        throw Engine::CException("CGameState : FAILED : Room tile (%d, %d) lies outside the %d x %d grid", column,
                                 row, roomColumns, roomRows);
    return row * roomColumns + column;
}

// Gives the home cell of the tile that now lies at (column, row).
CGameState::CCell CGameState::GetRoomTile(int column, int row) const
{
    return roomPermutation[RoomSlot(column, row)];
}

void CGameState::SetRoomTile(int column, int row, int homeColumn, int homeRow)
{
    roomPermutation[RoomSlot(column, row)] = CCell(homeColumn, homeRow);
}

// Solved when every position holds its own home tile; a grid with no rows or columns counts as
// solved.
bool CGameState::IsRoomSolved() const
{
    for (int row = 0; row < roomRows; ++row)
    {
        for (int column = 0; column < roomColumns; ++column)
        {
            if (GetRoomTile(column, row) != CCell(column, row))
                return false;
        }
    }
    return true;
}

// Starts from the solved order, then swaps each tile still at home with a random slot. Passes
// repeat until one finds no tile at home. A draw can hit the tile's own slot, which swaps nothing
// and needs another pass.
void CGameState::ShuffleRoomTiles()
{
    for (int row = 0; row < roomRows; ++row)
    {
        for (int column = 0; column < roomColumns; ++column)
            SetRoomTile(column, row, column, row);
    }
    // One tile can never leave its home: such a grid stays solved.
    if (roomColumns * roomRows < 2)
        return;
    Engine::CRandom& random = Engine::CRandom::GetInstance();
    for (bool tileAtHome = true; tileAtHome;)
    {
        tileAtHome = false;
        for (int row = 0; row < roomRows; ++row)
        {
            for (int column = 0; column < roomColumns; ++column)
            {
                const int slot = RoomSlot(column, row);
                if (roomPermutation[slot] != CCell(column, row))
                    continue;
                tileAtHome = true;
                // With one row, k is 0 without a draw; otherwise it is Next() modulo the row
                // count, and the column works the same way.
                const int k = roomRows == 1 ? 0 : static_cast<int>(random.Next() % static_cast<uint32_t>(roomRows));
                const int e =
                    roomColumns == 1 ? 0 : static_cast<int>(random.Next() % static_cast<uint32_t>(roomColumns));
                std::swap(roomPermutation[slot], roomPermutation[RoomSlot(e, k)]);
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Field positions.

SprSDK::CSprSprite* CGameState::GetMapCell(const MapSDK::CMapLayer* layer, int x, int y)
{
    // Returns the sprite of the layer's cell at (x, y), or null without a layer or a cell.
    if (layer == nullptr)
        return nullptr;
    const MapSDK::SMapCell* cell = layer->FindCell(x, y);
    return cell ? cell->m_pSprite : nullptr;
}

// Tests in order. A ground with clear count above 0 is inside. A key point decides next:
// "hidden_way" follows the hole flag, "bridge" is outside, and any other is inside. A way cell is
// inside. Otherwise the hole flag decides.
bool CGameState::IsCornerOutside(int x, int y) const
{
    Engine::ref_ptr<CFieldStaticItem> ground = GetStaticItem(CCell(x, y));
    // A cell without a background tile lies outside the play area.
    const bool wall = ground && ground->m_bHole;
    if (ground && ground->m_nClearCount > 0)
        return false;
    if (const SprSDK::CSprSprite* keyPoint = GetMapCell(wayKeyPointsLayer, x, y))
    {
        if (keyPoint->GetName().EqualsText("hidden_way"))
            return wall;
        if (keyPoint->GetName().EqualsText("bridge"))
            return true;
        return false;
    }
    if (GetMapCell(wayLayer, x, y) != nullptr)
        return false;
    return wall;
}
