// The D3DX 8 calls: texture creation, the box-filtered mipmap chain and two projection matrices.
#include "platform/d3d8/D3DX8.h"

#include "platform/d3d8/D3D8Objects.h"

#include <cstring>

HRESULT D3DXCreateTexture(IDirect3DDevice8* device, UINT width, UINT height, UINT levels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture8** texture)
{
    if (!device || !texture || width == 0 || height == 0)
        return D3DERR_INVALIDCALL;
    // D3DX_DEFAULT is turned into 0, which CreateTexture takes as the full chain, so both values
    // ask for every level down to 1 x 1. Any other count goes to the device unchanged.
    return device->CreateTexture(width, height, levels == D3DX_DEFAULT ? 0 : levels, usage, format, pool, texture);
}

namespace
{
// The channels of a 16- or 32-bit format: shift and width of each.
struct SChannels
{
    // Bytes per texel, 2 or 4. ReadTexel and the write-back in D3DXFilterTexture copy exactly this
    // many bytes.
    int bytes;
    int shift[4];
    // A width of 0 marks a channel the format lacks, such as alpha in R5G6B5. The filter skips
    // that channel both when summing and when packing.
    int bits[4];
};

// Any format not listed returns false, which D3DXFilterTexture turns into D3DERR_INVALIDCALL. The
// X formats take the layout of their alpha twins, so their unused bits are averaged like alpha.
bool ChannelsOf(D3DFORMAT format, SChannels& channels)
{
    switch (format)
    {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8: channels = {4, {0, 8, 16, 24}, {8, 8, 8, 8}}; return true;
    case D3DFMT_R5G6B5: channels = {2, {0, 5, 11, 16}, {5, 6, 5, 0}}; return true;
    case D3DFMT_A1R5G5B5:
    case D3DFMT_X1R5G5B5: channels = {2, {0, 5, 10, 15}, {5, 5, 5, 1}}; return true;
    case D3DFMT_A4R4G4B4: channels = {2, {0, 4, 8, 12}, {4, 4, 4, 4}}; return true;
    default: return false;
    }
}

uint32_t ReadTexel(const uint8_t* row, int x, int bytes)
{
    uint32_t value = 0;
    // Only `bytes` bytes are copied and `value` starts at 0, so the upper half of a 16-bit texel
    // stays zero.
    std::memcpy(&value, row + size_t(x) * size_t(bytes), size_t(bytes));
    return value;
}
} // namespace

HRESULT D3DXFilterTexture(IDirect3DTexture8* texture, const void* palette, UINT sourceLevel, DWORD filter)
{
    if (!texture || palette || (filter != D3DX_FILTER_BOX && filter != D3DX_DEFAULT))
        return D3DERR_INVALIDCALL;
    const UINT levels = texture->GetLevelCount();
    if (sourceLevel >= levels)
        return D3DERR_INVALIDCALL;
    // Only the source level's format is checked, since every level of one texture shares it.
    D3DSURFACE_DESC desc{};
    if (FAILED(texture->GetLevelDesc(sourceLevel, &desc)))
        return D3DERR_INVALIDCALL;
    SChannels channels{};
    if (!ChannelsOf(desc.Format, channels))
        return D3DERR_INVALIDCALL;
    // Each level is built from the level above it, which an earlier pass may just have written.
    // For example, sourceLevel 0 on a 5-level texture fills levels 1, 2, 3 and 4 in that order.
    for (UINT level = sourceLevel + 1; level < levels; ++level)
    {
        D3DSURFACE_DESC big{};
        D3DSURFACE_DESC small{};
        texture->GetLevelDesc(level - 1, &big);
        texture->GetLevelDesc(level, &small);
        D3DLOCKED_RECT from{};
        D3DLOCKED_RECT to{};
        if (FAILED(texture->LockRect(level - 1, &from, nullptr, D3DLOCK_READONLY)))
            return D3DERR_INVALIDCALL;
        // If this lock fails, the source level is unlocked before returning, so no level is left
        // locked.
        if (FAILED(texture->LockRect(level, &to, nullptr, 0)))
        {
            texture->UnlockRect(level - 1);
            return D3DERR_INVALIDCALL;
        }
        // A side that is already 1 texel is not halved. For example, a 4 x 1 level feeds a 2 x 1
        // level from 2 x 1 blocks, so count is 2.
        const UINT stepX = big.Width > 1 ? 2 : 1;
        const UINT stepY = big.Height > 1 ? 2 : 1;
        for (UINT y = 0; y < small.Height; ++y)
        {
            uint8_t* out = static_cast<uint8_t*>(to.pBits) + size_t(y) * size_t(to.Pitch);
            for (UINT x = 0; x < small.Width; ++x)
            {
                uint32_t sums[4] = {0, 0, 0, 0};
                for (UINT dy = 0; dy < stepY; ++dy)
                {
                    // Rows are addressed through Pitch rather than Width times bytes, so any row
                    // padding is skipped.
                    const uint8_t* row = static_cast<const uint8_t*>(from.pBits) + size_t(y * stepY + dy) * size_t(from.Pitch);
                    for (UINT dx = 0; dx < stepX; ++dx)
                    {
                        const uint32_t texel = ReadTexel(row, int(x * stepX + dx), channels.bytes);
                        for (int c = 0; c < 4; ++c)
                            if (channels.bits[c])
                                sums[c] += (texel >> channels.shift[c]) & ((1u << channels.bits[c]) - 1);
                    }
                }
                const uint32_t count = stepX * stepY;
                uint32_t texel = 0;
                for (int c = 0; c < 4; ++c)
                    if (channels.bits[c])
                        texel |= ((sums[c] + count / 2) / count) << channels.shift[c];
                std::memcpy(out + size_t(x) * size_t(channels.bytes), &texel, size_t(channels.bytes));
            }
        }
        // Both levels are released before the next pass, which locks the level just written as its
        // source.
        texture->UnlockRect(level);
        texture->UnlockRect(level - 1);
    }
    return D3D_OK;
}

D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float w, float h, float zn, float zf)
{
    if (!out)
        return nullptr;
    *out = D3DXMATRIX{};
    // This maps x in [-w/2, w/2] to [-1, 1]. For example, with w = 640, x = 320 becomes 1.
    out->m[0][0] = 2.0f / w;
    out->m[1][1] = 2.0f / h;
    // With m[3][2], z' = (z - zn) / (zf - zn). For zn = 1 and zf = 11, z = 1 gives 0 and z = 11
    // gives 1.
    out->m[2][2] = 1.0f / (zf - zn);
    out->m[3][2] = zn / (zn - zf);
    out->m[3][3] = 1.0f;
    return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveOffCenterLH(D3DXMATRIX* out, float l, float r, float b, float t, float zn, float zf)
{
    if (!out)
        return nullptr;
    *out = D3DXMATRIX{};
    out->m[0][0] = 2.0f * zn / (r - l);
    out->m[1][1] = 2.0f * zn / (t - b);
    // These terms shift an off-centre window back to [-1, 1] after the divide by w. For a
    // symmetric window, where l = -r, they are 0.
    out->m[2][0] = (l + r) / (l - r);
    out->m[2][1] = (t + b) / (b - t);
    out->m[2][2] = zf / (zf - zn);
    // This puts view z into w. With m[3][2], z' = zf(z - zn) / ((zf - zn) z), which is 0 at zn and
    // 1 at zf. For example, zn = 1 and zf = 101 give 1 at z = 101.
    out->m[2][3] = 1.0f;
    out->m[3][2] = zn * zf / (zn - zf);
    return out;
}
