#pragma once
// Frames of the software driver read back from memory: the driver started on a window of SDL's
// dummy video driver, a scene drawn over a plain backdrop, the screen's pixels as 0xRRGGBB, how
// far two such colours lie apart, and a PNG file of the pixels to look at. Header-only, without
// the test framework.

#include "engine/core/Color.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/graphics/SpriteSource.h"
#include "engine/graphics/software/DeviceObjects_SFTW.h"
#include "engine/graphics/software/Graphics_SFTW.h"
#include "engine/images/BitmapIO.h"
#include "engine/graphics/Window.h"
#include "engine/images/PixelFormat.h"
#include "platform/windows/Windowing.h"
#include "tests/support/NullGraphics.h"
#include "tests/support/TestFolder.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace Tests
{

// The software driver on a window of SDL's dummy video driver, drawing into memory: 24-bit colour
// with 8 bits of alpha, its render queue ready. SDL's video is shut down with it.
class CSoftwareWindow
{
public:
    CSoftwareWindow(const char* title, int width, int height)
        : m_Video("SDL_VIDEODRIVER", "dummy"), m_Window(&m_Application), m_Graphics(&m_Window)
    {
        Engine::Graphics::CGraphics::CParams params;
        params.m_nWidth = width;
        params.m_nHeight = height;
        params.m_nColorBits = 24;
        params.m_nAlphaBits = 8;
        params.m_nRefreshRate = 60;
        m_bStarted = m_Graphics.Create(title, &params) && m_Graphics.GetRenderQueue().CreateVertexBuffer() &&
                     m_Graphics.GetRenderQueue().AllocateCommands();
    }
    ~CSoftwareWindow()
    {
        m_Graphics.Destroy();
        Platform::ShutdownUserInterface();
    }
    CSoftwareWindow(const CSoftwareWindow&) = delete;
    CSoftwareWindow& operator=(const CSoftwareWindow&) = delete;

    bool IsStarted() const { return m_bStarted; }
    Engine::Graphics::CGraphics_SFTW& Graphics() { return m_Graphics; }

private:
    CScopedEnvironment m_Video;
    CNullApplication m_Application;
    Engine::CWindow m_Window;
    Engine::Graphics::CGraphics_SFTW m_Graphics;
    bool m_bStarted = false;
};

// The largest difference between the channels of two colours (0xRRGGBB).
inline int ChannelDistance(uint32_t a, uint32_t b)
{
    int largest = 0;
    for (int shift : {0, 8, 16})
        largest = std::max(largest, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return largest;
}

// The driver's screen as last drawn: 0xRRGGBB a pixel, row by row.
inline std::vector<uint32_t> ScreenPixels(Engine::Graphics::CGraphics_SFTW& graphics)
{
    const auto* target =
        static_cast<const Engine::Graphics::CRenderTarget_SFTW*>(graphics.GetDefaultRenderTarget().Get());
    std::vector<uint32_t> pixels;
    pixels.reserve(size_t(target->GetWidth()) * size_t(target->GetHeight()));
    for (int y = 0; y < target->GetHeight(); ++y)
        for (int x = 0; x < target->GetWidth(); ++x)
        {
            uint32_t pixel;
            std::memcpy(&pixel, target->GetPixels() + y * target->GetPitch() + x * 4, 4);
            pixels.push_back(pixel & 0x00FFFFFF);
        }
    return pixels;
}

// One scene of the screen's size: the backdrop (0xRRGGBB) over all of it, then what `draw`
// queues, the queue flushed as a frame of the game flushes it. The screen's pixels; none when
// the scene does not begin.
inline std::vector<uint32_t> DrawOverBackdrop(Engine::Graphics::CGraphics_SFTW& graphics, uint32_t backdrop,
                                              const std::function<void()>& draw)
{
    const auto* target =
        static_cast<const Engine::Graphics::CRenderTarget_SFTW*>(graphics.GetDefaultRenderTarget().Get());
    const float width = float(target->GetWidth()), height = float(target->GetHeight());
    if (!graphics.gBeginScene())
        return {};
    graphics.Set2DProjection(width, height, -1.0f, 1.0f);
    {
        Engine::ref_ptr<Engine::Graphics::CPlainSprite> fill = new Engine::Graphics::CPlainSprite(&graphics);
        Engine::Graphics::CSpriteBatch batch(&graphics);
        batch.DrawColoredScaled(Engine::CColor::PackRGBA(float((backdrop >> 16) & 0xFF) / 255.0f,
                                                         float((backdrop >> 8) & 0xFF) / 255.0f,
                                                         float(backdrop & 0xFF) / 255.0f, 1.0f),
                                fill.Get(), 0, 0, width, height);
        batch.FlushIfBatching();
    }
    draw();
    graphics.GetRenderQueue().Flush(nullptr, true);
    graphics.gEndScene();
    return ScreenPixels(graphics);
}

// The pixels (0xRRGGBB, `width` a row), each drawn as a square of `zoom`, written as a PNG file;
// false when it cannot be.
inline bool WritePNGFile(const std::string& path, const std::vector<uint32_t>& pixels, int width, int zoom = 1)
{
    if (width < 1 || zoom < 1 || pixels.empty() || pixels.size() % size_t(width) != 0)
        return false;
    const int height = int(pixels.size() / size_t(width));
    const int zoomedWidth = width * zoom, zoomedHeight = height * zoom;
    const size_t bytes = size_t(zoomedWidth) * size_t(zoomedHeight) * 4;
    auto* data = static_cast<uint8_t*>(std::malloc(bytes));
    if (!data)
        return false;
    for (int y = 0; y < zoomedHeight; ++y)
        for (int x = 0; x < zoomedWidth; ++x)
        {
            const uint32_t pixel = pixels[size_t(y / zoom) * size_t(width) + size_t(x / zoom)];
            uint8_t* p = data + (size_t(y) * size_t(zoomedWidth) + size_t(x)) * 4;
            p[0] = uint8_t(pixel >> 16);
            p[1] = uint8_t(pixel >> 8);
            p[2] = uint8_t(pixel);
            p[3] = 0xFF;
        }
    CBitmapIO::CImage image;
    image.Assign(zoomedWidth, zoomedHeight, data, bytes, Engine::Graphics::g_PixelFormatStandard32);
    void* block = nullptr;
    int size = 0;
    if (!CBitmapIO::SavePNG(image, block, size, false, CBitmapIO::CHANNEL_COLOUR))
        return false;
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(block), size);
    std::free(block);
    return bool(out);
}

} // namespace Tests
