#pragma once
// The fixture of the Direct3D 8 driver's tests: an Xvfb server started for the test program, Mesa's
// software rasteriser behind SDL's X11 driver, the driver on a window record of a recording
// application (the software driver's test double) with the hardware flag set, a display-mode list
// of the platform's test switch, and read-back of the back buffer through the device's own calls.

#include "engine/graphics/DriverSteps.h"
#include "engine/graphics/d3d8/Graphics_D3D8.h"
#include "tests/engine/graphics/software/DriverTestSupport.h"
#include "tests/platform/d3d8/SurfacePixels.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>


#include <cstring>
#include <memory>
#include <vector>

namespace D3D8Test
{

using namespace Engine::Graphics;
using DriverTest::CDriverApplication;
using DriverTest::CParams;
using Engine::ref_ptr;

inline CParams Window32(int width, int height)
{
    CParams params;
    params.m_nWidth = width;
    params.m_nHeight = height;
    params.m_nColorBits = 24;
    params.m_nAlphaBits = 8;
    params.m_nRefreshRate = 85;
    return params;
}

class D3D8Driver : public PlatformTest::CX11VideoTest
{
protected:
    void SetUp() override
    {
        PlatformTest::CX11VideoTest::SetUp();
        if (HasFatalFailure())
            return;
        m_pWindow = std::make_unique<Engine::CWindow>(&m_Application);
        m_pGraphics = std::make_unique<CGraphics_D3D8>(m_pWindow.get());
        m_pGraphics->SetHardware(true);
        m_pGraphics->SetVideoMemoryRecord(&m_VideoMemory);
        Platform::SetDisplayModeList({{1024, 768, 32, 60}, {640, 480, 32, 60}, {800, 600, 32, 60}});
        Platform::SetDesktopDisplayMode(Platform::SDisplayMode{1024, 768, 32, 60});
    }
    void TearDown() override
    {
        if (m_pGraphics)
            m_pGraphics->Destroy();
        m_pGraphics.reset();
        m_pWindow.reset();
        Platform::ResetD3D8Switches();
        SetVideoMemoryQuery(nullptr);
        PlatformTest::CX11VideoTest::TearDown();
    }

    bool Start(const CParams& params) { return m_pGraphics->Create("Direct3D 8 driver test", &params); }
    IDirect3DDevice8* Device() const { return m_pGraphics->GetDevice(); }

    // The back buffer's pixels as 0xAARRGGBB, rows from the top.
    std::vector<uint32_t> ReadBackBuffer(int width, int height)
    {
        IDirect3DSurface8* back = nullptr;
        EXPECT_EQ(Device()->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
        std::vector<uint32_t> pixels = ReadSurface(back, width, height);
        if (back)
            back->Release();
        return pixels;
    }

    // The top-left width x height pixels of a 32-bit surface the device draws into (the back
    // buffer, a render target's level) as 0xAARRGGBB, rows from the top, through an image surface.
    std::vector<uint32_t> ReadSurface(IDirect3DSurface8* surface, int width, int height)
    {
        std::vector<uint32_t> pixels(size_t(width) * size_t(height));
        IDirect3DSurface8* image = nullptr;
        EXPECT_EQ(Device()->CreateImageSurface(UINT(width), UINT(height), D3DFMT_A8R8G8B8, &image), D3D_OK);
        if (!surface || !image)
            return pixels;
        const RECT whole{0, 0, width, height};
        const POINT origin{0, 0};
        EXPECT_EQ(Device()->CopyRects(surface, &whole, 1, image, &origin), D3D_OK);
        pixels = Tests::ImageSurfacePixels(image, width, height);
        image->Release();
        return pixels;
    }

    CDriverApplication m_Application;
    std::unique_ptr<Engine::CWindow> m_pWindow;
    std::unique_ptr<CGraphics_D3D8> m_pGraphics;
    SVideoMemory m_VideoMemory;
};

// The driver started in a 200 x 150 window of 32 bits for every test.
class D3D8StartedDriver : public D3D8Driver
{
protected:
    void SetUp() override
    {
        D3D8Driver::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(Start(Window32(200, 150)));
    }
};

} // namespace D3D8Test
