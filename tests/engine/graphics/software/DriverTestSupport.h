#pragma once
// Fixtures of the software driver's tests: an application that records what the driver calls on
// it and keeps a game clock the test moves, a fixture that starts the driver in a window of
// SDL's dummy video driver, and helpers that build vertex buffers of sprite quads, bitmaps and
// textures.

#include "SpriteVertices.h"

#include "engine/graphics/ApplicationEvents.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Window.h"
#include "engine/graphics/software/Graphics_SFTW.h"
#include "tests/platform/windows/UiTestSupport.h"
#include "tests/support/NullGraphics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace DriverTest
{

using Engine::ref_ptr;
using Engine::Graphics::CBitmap;
using Engine::Graphics::CGraphics;
using Engine::Graphics::CGraphics_SFTW;
using Engine::Graphics::CHardwareTexture;
using Engine::Graphics::CHardwareTexture_SFTW;
using Engine::Graphics::CTexture;
using Engine::Graphics::CVertexBuffer;
using CParams = Engine::Graphics::CGraphics::CParams;

class CDriverApplication : public Tests::CNullApplication
{
public:
    std::vector<std::string> calls;
    // The game clock; OnGraphicsRestore moves it by `restoreTime` (a mode change that takes time).
    int64_t clock = 1000000;
    int64_t restoreTime = 0;
    std::vector<int64_t> shifts;
    // Run when the graphics object tells of its restore (after the textures have reloaded).
    std::function<void()> onRestore;
    // The last mouse position told, in the picture's coordinates.
    int mouseX = -1;
    int mouseY = -1;

    void OnActivate(bool value) override { active = value; }
    bool OnGraphicsCreate() override
    {
        calls.push_back("OnGraphicsCreate");
        return true;
    }
    void OnGraphicsWindowCreated() override { calls.push_back("OnGraphicsWindowCreated"); }
    void OnGraphicsDestroy() override { calls.push_back("OnGraphicsDestroy"); }
    void OnGraphicsRestore() override
    {
        calls.push_back("OnGraphicsRestore");
        clock += restoreTime;
        if (onRestore)
            onRestore();
    }
    void OnMouseMove(int x, int y) override
    {
        mouseX = x;
        mouseY = y;
    }
    int64_t GetTimerMicroseconds() const override { return clock; }
    void ShiftTimer(int64_t microseconds) override { shifts.push_back(microseconds); }
};

inline CParams WindowParams(int width, int height)
{
    CParams params;
    params.m_nWidth = width;
    params.m_nHeight = height;
    params.m_nColorBits = 16;
    params.m_nRefreshRate = 85;
    return params;
}

inline CParams FullScreenParams(int width, int height)
{
    CParams params = WindowParams(width, height);
    params.m_bFullScreen = true;
    params.m_nColorBits = 24;
    return params;
}

// A 32-bit pixel of the back buffer's order from its channels.
constexpr uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Vertices of sprite quads in a vertex buffer of the driver.
inline ref_ptr<CVertexBuffer> MakeVertices(CGraphics& graphics, const std::vector<RasterModel::CSpriteVertex>& vertices)
{
    ref_ptr<CVertexBuffer> buffer =
        graphics.CreateVertexBuffer(int(vertices.size()), 28, RasterModel::SPRITE_FLAGS, true);
    buffer->Lock(0, int(vertices.size()) * 28, true);
    std::memcpy(buffer->GetLockedPointer(), vertices.data(), vertices.size() * 28);
    buffer->Unlock();
    return buffer;
}

// A standard 32-bit bitmap (bytes red, green, blue, alpha) whose pixels come from `texel`, which
// returns them as Argb.
inline ref_ptr<CBitmap> MakeBitmap(int width, int height, const std::function<uint32_t(int x, int y)>& texel)
{
    ref_ptr<CBitmap> bitmap = new CBitmap();
    if (!bitmap->Create(width, height))
        return nullptr;
    uint8_t* p = bitmap->GetPixels();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, p += 4)
        {
            const uint32_t c = texel(x, y);
            p[0] = uint8_t(c >> 16);
            p[1] = uint8_t(c >> 8);
            p[2] = uint8_t(c);
            p[3] = uint8_t(c >> 24);
        }
    return bitmap;
}

// A texel pattern that differs at every position.
inline uint32_t PatternTexel(int x, int y)
{
    return Argb(0xFF, uint32_t(x * 37 + 11) & 0xFF, uint32_t(y * 53 + 7) & 0xFF, uint32_t(x * 5 + y * 17) & 0xFF);
}

inline ref_ptr<CTexture> MakeTexture(CGraphics& graphics, CBitmap* bitmap, bool freePixels = true)
{
    Engine::Graphics::STextureDescription description;
    description.m_pBitmap = bitmap;
    description.m_bFreeBitmapPixels = freePixels;
    ref_ptr<CHardwareTexture> driverTexture = graphics.CreateHardwareTexture(description);
    return new CTexture(driverTexture.Get());
}

inline uint32_t TargetPixel(const Engine::Graphics::CRenderTarget_SFTW& target, int x, int y)
{
    uint32_t pixel;
    std::memcpy(&pixel, target.GetPixels() + y * target.GetPitch() + x * 4, 4);
    return pixel;
}

// The back buffer's visible pixels without alpha, as the window shows them.
inline std::vector<uint32_t> BackBufferColours(CGraphics_SFTW& graphics)
{
    const auto* target =
        static_cast<const Engine::Graphics::CRenderTarget_SFTW*>(graphics.GetDefaultRenderTarget().Get());
    std::vector<uint32_t> colours;
    for (int y = 0; y < target->GetHeight(); ++y)
        for (int x = 0; x < target->GetWidth(); ++x)
            colours.push_back(TargetPixel(*target, x, y) & 0x00FFFFFF);
    return colours;
}

// What the window shows, cut to width x height from its top-left corner.
inline std::vector<uint32_t> WindowColours(HWND window, int width, int height)
{
    int shownWidth = 0, shownHeight = 0;
    std::vector<uint32_t> pixels;
    if (!Platform::ReadWindowPixels(window, shownWidth, shownHeight, pixels) || shownWidth < width ||
        shownHeight < height)
        return {};
    std::vector<uint32_t> colours;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            colours.push_back(pixels[size_t(y) * shownWidth + x]);
    return colours;
}

// Draws a small scene: a gradient of filled quads, a textured quad blended over them and a
// textured triangle; ends the frame.
void DrawScene(CGraphics_SFTW& graphics, CTexture* texture);

// The driver on a window record of a recording application, under SDL's dummy video driver.
class CDriverTest : public PlatformTest::CDummyVideoTest
{
protected:
    CDriverApplication m_Application;
    std::unique_ptr<Engine::CWindow> m_pWindow;
    std::unique_ptr<CGraphics_SFTW> m_pGraphics;

    void SetUp() override
    {
        PlatformTest::CDummyVideoTest::SetUp();
        m_pWindow = std::make_unique<Engine::CWindow>(&m_Application);
        m_pGraphics = std::make_unique<CGraphics_SFTW>(m_pWindow.get());
    }
    void TearDown() override
    {
        Stop();
        PlatformTest::CDummyVideoTest::TearDown();
    }
    // Creates the driver; the display list offers 640 x 480 and 800 x 600 at several rates
    // (desktop 1024 x 768) unless the test set its own.
    bool Start(const CParams& params)
    {
        if (!m_bOwnModes)
            UseModes(
                {{1024, 768, 32, 60}, {640, 480, 32, 60}, {640, 480, 32, 75}, {800, 600, 32, 60}, {800, 600, 32, 85}});
        return m_pGraphics->Create("Driver test", &params);
    }
    void UseModes(const std::vector<Platform::SDisplayMode>& modes)
    {
        Platform::SetDisplayModeList(modes);
        Platform::SetDesktopDisplayMode(Platform::SDisplayMode{1024, 768, 32, 60});
        m_bOwnModes = true;
    }
    void Stop()
    {
        if (m_pGraphics)
            m_pGraphics->Destroy();
        m_Textures.clear();
        m_pGraphics.reset();
    }
    HWND Window() const { return m_pWindow->GetHandle(); }
    const Engine::Graphics::CRenderTarget_SFTW& BackBuffer() const
    {
        return *static_cast<const Engine::Graphics::CRenderTarget_SFTW*>(m_pGraphics->GetDefaultRenderTarget().Get());
    }
    // A texture of the pattern, kept until the driver goes.
    CTexture* PatternTexture(int width, int height, bool freePixels = true)
    {
        m_Textures.push_back(MakeTexture(*m_pGraphics, MakeBitmap(width, height, PatternTexel).Get(), freePixels));
        return m_Textures.back().Get();
    }

private:
    bool m_bOwnModes = false;
    std::vector<ref_ptr<CTexture>> m_Textures;
};

} // namespace DriverTest
