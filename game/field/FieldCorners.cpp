// The border tiles of the cells outside the play area: 13 base sprites, every other neighbour
// mask derived from them by turning and mirroring.

#include "game/field/GameState.h"

#include "engine/core/Exception.h"

namespace
{

// The 13 masks with a sprite of their own; digit k of the name is bit k.
const uint8_t BASE_MASKS[] = {0x01, 0x05, 0x09, 0x0A, 0x11, 0x20, 0x22, 0x25, 0x29, 0x2A, 0x54, 0x55, 0xAA};

uint8_t RotateRight(uint8_t mask, int bits)
{
    bits %= 8;
    // Example: 0x01 turned right by 2 gives 0x40. A shift of 0 leaves the mask as it is, because
    // the left shift by 8 is masked away.
    return static_cast<uint8_t>(((mask >> bits) | (mask << (8 - bits))) & 0xFF);
}

// A diagonal next to a set side does not count.
uint8_t Reduce(uint8_t r)
{
    // Even bits are sides and odd bits diagonals; each set side clears its two diagonals, so side
    // 0 clears bits 1 and 7 and 0x03 reduces to 0x01.
    static const int sides[4][3] = {{0, 1, 7}, {2, 1, 3}, {4, 3, 5}, {6, 5, 7}};
    for (const auto& side : sides)
    {
        if (r & (1 << side[0]))
            r = static_cast<uint8_t>(r & ~((1 << side[1]) | (1 << side[2])));
    }
    return r;
}

// Bit k moves to bit map(k).
uint8_t Permute(uint8_t r, int (*map)(int))
{
    uint8_t result = 0;
    for (int k = 0; k < 8; ++k)
    {
        if (r & (1 << k))
            result = static_cast<uint8_t>(result | (1 << map(k)));
    }
    return result;
}

std::string MaskDigits(uint8_t mask)
{
    std::string digits;
    // Digit k is bit k, so 0x05 gives "10100000".
    for (int k = 0; k < 8; ++k)
        digits += (mask & (1 << k)) ? '1' : '0';
    return digits;
}

} // namespace

void CGameState::BuildCorners()
{
    // All entries are reset before the sprite lookups, so masks from an earlier build do not
    // linger.
    for (CCornerEntry& entry : corners)
        entry = CCornerEntry();
    // Without a pack, set 0 is used.
    const int set = packDesc ? packDesc->m_nCorners : 0;
    for (uint8_t mask : BASE_MASKS)
    {
        const Engine::CString name = Engine::CString::Format("corner_%d_%s", set, MaskDigits(mask).c_str());
        CCornerEntry& entry = corners[mask];
        entry.sprite = figuresSprites->GetSprite(name.GetString());
        entry.isBase = true;
    }
    // Bit maps k to k, 4 - k, -k and k + 4 (mod 8). Variants 1 and 3 set mirrorX and variants 2
    // and 3 set mirrorY.
    static int (*const variants[4])(int) = {
        [](int k) { return k; },
        [](int k) { return (4 - k + 8) % 8; },
        [](int k) { return (8 - k) % 8; },
        [](int k) { return (k + 4) % 8; },
    };
    // Each mask without a sprite tries every variant and even rotation of its reduced form until
    // it finds a base entry, then takes that sprite, the rotation n and the mirror flags. A mask
    // with no match keeps no sprite.
    for (int m = 0; m < CORNER_ENTRIES; ++m)
    {
        CCornerEntry& entry = corners[m];
        for (int v = 0; v < 4 && entry.sprite == nullptr; ++v)
        {
            for (int n = 0; n < 4 && entry.sprite == nullptr; ++n)
            {
                const uint8_t c = Permute(Reduce(RotateRight(static_cast<uint8_t>(m), 2 * n)), variants[v]);
                const CCornerEntry& base = corners[c];
                if (base.sprite == nullptr || !base.isBase)
                    continue;
                entry.sprite = base.sprite;
                entry.rotation = n;
                entry.mirrorX = v == 1 || v == 3;
                entry.mirrorY = v == 2 || v == 3;
            }
        }
    }
    // Neighbour k sits on bit k: 0 left, 2 up, 4 right, 6 down, with the odd bits as diagonals.
    static const int neighbours[8][2] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}};
    for (int y = 0; y < fieldHeight; ++y)
    {
        for (int x = 0; x < fieldWidth; ++x)
        {
            int mask = 0;
            // Only cells outside the play area get a mask; other cells point to entry 0.
            if (IsCornerOutside(x, y))
            {
                for (int k = 0; k < 8; ++k)
                {
                    const int nx = x + neighbours[k][0];
                    const int ny = y + neighbours[k][1];
                    // A bit is set for each neighbour that is in the field and inside the play
                    // area.
                    if (IsInField(CCell(nx, ny)) && !IsCornerOutside(nx, ny))
                        mask |= 1 << k;
                }
            }
            Engine::ref_ptr<CFieldStaticItem> ground = GetStaticItem(CCell(x, y));
            if (ground)
                ground->m_pOverlay = &corners[mask];
        }
    }
}
