#pragma once
// Test pictures as image files: RGBA bytes written by the engine's own TGA writer. Header-only,
// without the test framework (the benchmarks write their effect files with it too).

#include "engine/images/BitmapIO.h"
#include "engine/images/PixelFormat.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace TestSupport
{

// An image file of `width` x `height` pixels given as RGBA bytes, four a pixel; a std::runtime_error
// when the writer refuses it.
inline std::string TGAFile(int width, int height, const std::vector<uint8_t>& rgba)
{
    CBitmapIO::CImage image;
    auto* pixels = static_cast<uint8_t*>(std::malloc(rgba.size()));
    std::memcpy(pixels, rgba.data(), rgba.size());
    image.Assign(width, height, pixels, int(rgba.size()), Engine::Graphics::g_PixelFormatStandard32);
    void* block = nullptr;
    int size = 0;
    if (!CBitmapIO::SaveTGA(image, block, size))
        throw std::runtime_error("the TGA writer refused a picture of " + std::to_string(width) + " x " +
                                 std::to_string(height));
    std::string file(static_cast<const char*>(block), size_t(size));
    std::free(block);
    return file;
}

} // namespace TestSupport
