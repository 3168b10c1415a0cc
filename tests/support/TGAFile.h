#pragma once
// Test pictures as image files: RGBA bytes written by the engine's own TGA writer.

#include "engine/images/BitmapIO.h"
#include "engine/images/PixelFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace TestSupport
{

// An image file of `width` x `height` pixels given as RGBA bytes, four a pixel.
inline std::string TGAFile(int width, int height, const std::vector<uint8_t>& rgba)
{
    CBitmapIO::CImage image;
    auto* pixels = static_cast<uint8_t*>(std::malloc(rgba.size()));
    std::memcpy(pixels, rgba.data(), rgba.size());
    image.Assign(width, height, pixels, int(rgba.size()), Engine::Graphics::g_PixelFormatStandard32);
    void* block = nullptr;
    int size = 0;
    EXPECT_TRUE(CBitmapIO::SaveTGA(image, block, size));
    std::string file(static_cast<const char*>(block), size_t(size));
    std::free(block);
    return file;
}

} // namespace TestSupport
