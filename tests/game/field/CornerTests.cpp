// The border corners: the 13 base sprites of the pack's set, every other neighbour mask derived
// by turning (first) and mirroring, and each cell pointing at the entry of its mask.
#include "LevelFixture.h"

using namespace BoardTest;

namespace
{

class Corners : public LevelFixture
{
};

} // namespace

// Each case rebuilds the board and checks that the cell's overlay points at the corner entry of
// the expected mask. Cases without a sprite check only that pointer and the empty sprite.
TEST_F(Corners, CellsTakeTheEntryOfTheirPlayableNeighbours)
{
    struct SCase
    {
        const char* name;
        std::vector<std::string> rows;
        CCell cell;
        const char* sprite;
        int rotation;
        bool mirrorX, mirrorY;
        // Bit k is the neighbour k eighth-turns clockwise from the left (0 left, 1 up-left, 2 up,
        // 4 right), so even bits are sides and odd bits are diagonals.
        int mask;
    } cases[] = {
        {"only the right neighbour plays", {"#r"}, CCell(0, 0), "corner_0_10000000", 2, false, false, 0x10},
        {"left and up-left play: the diagonal drops", {"r#", "r#"}, CCell(1, 1), "corner_0_10000000", 0, false,
         false, 0x03},
        {"left and up", {"rr", "r#"}, CCell(1, 1), "corner_0_10100000", 0, false, false, 0x07},
        {"right and up-left: the mirrored base", {"r##", "##r", "###"}, CCell(1, 1), "corner_0_10010000", 0, true,
         false, 0x12},
        {"a playable cell", {"#r"}, CCell(1, 0), nullptr, 0, false, false, 0x00},
        {"no playable neighbour", {"##", "##"}, CCell(0, 0), nullptr, 0, false, false, 0x00},
    };
    for (const SCase& c : cases)
    {
        // This resets the fixture so each case starts from an empty level.
        SetUp();
        Board(c.rows);
        CGameState& state = *m_pState;
        state.packDesc = &m_Pack;
        state.BuildCorners();
        const CCornerEntry* entry = Ground(c.cell.x, c.cell.y).m_pOverlay;
        // The assert stops the case here, so the checks below never read a wrong entry.
        ASSERT_EQ(entry, &state.corners[c.mask]) << c.name;
        EXPECT_EQ(entry->sprite, c.sprite ? Sprite(c.sprite) : nullptr) << c.name;
        if (!c.sprite)
            continue;
        EXPECT_EQ(entry->rotation, c.rotation) << c.name;
        EXPECT_EQ(entry->mirrorX, c.mirrorX) << c.name;
        EXPECT_EQ(entry->mirrorY, c.mirrorY) << c.name;
    }
}

TEST_F(Corners, BaseEntriesAndDerivedOnesMapBackToTheirBase)
{
    Board({"#"});
    CGameState& state = *m_pState;
    state.packDesc = &m_Pack;
    state.BuildCorners();
    int bases = 0;
    for (int m = 0; m < CGameState::CORNER_ENTRIES; ++m)
    {
        const CCornerEntry& entry = state.corners[m];
        bases += entry.isBase ? 1 : 0;
        if (entry.sprite == nullptr || entry.isBase)
            continue;
        // Turning the mask by the entry's quarter turns and mirroring it as the entry says gives a
        // base mask with the same sprite (after dropping diagonals next to sides).
        int r = ((m >> (2 * entry.rotation)) | (m << (8 - 2 * entry.rotation))) & 0xFF;
        // A diagonal next to a playable side adds nothing, as in the "left and up-left" case,
        // where 0x03 reduces to 0x01.
        for (int side = 0; side < 8; side += 2)
        {
            if (r & (1 << side))
                r &= ~((1 << ((side + 1) % 8)) | (1 << ((side + 7) % 8)));
        }
        int c = 0;
        for (int k = 0; k < 8; ++k)
        {
            if (!(r & (1 << k)))
                continue;
            int to = k;
            // Mirroring in x swaps left and right and keeps up and down. For example, the mirrored
            // case 0x12 (bits 1 and 4) maps to bits 3 and 0, the base 0x09.
            if (entry.mirrorX && entry.mirrorY)
                to = (k + 4) % 8;
            else if (entry.mirrorX)
                to = (12 - k) % 8;
            else if (entry.mirrorY)
                to = (8 - k) % 8;
            c |= 1 << to;
        }
        EXPECT_TRUE(state.corners[c].isBase) << m;
        EXPECT_EQ(state.corners[c].sprite, entry.sprite) << m;
    }
    // Exactly 13 masks carry their own base sprite.
    EXPECT_EQ(bases, 13);
    // Mask 0, with no playable neighbour, has no sprite.
    EXPECT_EQ(state.corners[0].sprite, nullptr);
}

TEST_F(Corners, CellWithLocksNeverGetsACorner)
{
    Board({"#r"});
    // A nonzero clear count gives the cell the empty entry even though its right neighbour plays.
    Ground(0, 0).m_nClearCount = 1;
    CGameState& state = *m_pState;
    state.packDesc = &m_Pack;
    state.BuildCorners();
    EXPECT_EQ(Ground(0, 0).m_pOverlay, &state.corners[0]);
}

TEST_F(Corners, MissingCornerSpriteThrows)
{
    Board({"#r"});
    CGameState& state = *m_pState;
    // Lowering m_nCorners to 7 leaves some base corner sprite missing, which BuildCorners reports
    // by throwing.
    m_Pack.m_nCorners = 7;
    state.packDesc = &m_Pack;
    EXPECT_THROW(state.BuildCorners(), Engine::CException);
}
