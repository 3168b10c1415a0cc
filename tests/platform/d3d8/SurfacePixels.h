#pragma once
// Reads a locked 32-bit image surface of the Direct3D 8 stand-in, for the stand-in's own tests and
// the Direct3D 8 driver's.

#include "platform/d3d8/D3D8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace Tests
{

// The top-left width x height pixels of an image surface as 0xAARRGGBB, rows from the top.
inline std::vector<uint32_t> ImageSurfacePixels(IDirect3DSurface8* image, int width, int height)
{
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(image->LockRect(&locked, nullptr, 0), D3D_OK);
    if (!locked.pBits)
        return pixels;
    for (int y = 0; y < height; ++y)
        std::memcpy(&pixels[size_t(y) * size_t(width)], static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch,
                    size_t(width) * 4);
    image->UnlockRect();
    return pixels;
}

} // namespace Tests
