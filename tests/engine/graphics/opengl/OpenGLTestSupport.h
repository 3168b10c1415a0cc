#pragma once
// Fixtures of the OpenGL driver's tests: an Xvfb server started for the test program, Mesa's
// software rasteriser (LIBGL_ALWAYS_SOFTWARE, llvmpipe) behind SDL's X11 driver, the driver on a
// window record of a recording application (the software driver's test double), a display-mode
// list of the platform's test switch, and read-back of the pixels the driver drew. The sprite
// vertices, bitmaps and colours are the software driver tests' helpers, so that one scene can be
// drawn by both drivers.

#include "engine/graphics/opengl/Graphics_OGL.h"
#include "tests/engine/graphics/software/DriverTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace OpenGLTest
{

using DriverTest::CDriverApplication;
using DriverTest::CParams;
using DriverTest::MakeBitmap;
using DriverTest::PatternTexel;
using Engine::ref_ptr;
using Engine::Graphics::CBitmap;
using Engine::Graphics::CGraphics;
using Engine::Graphics::CGraphics_OGL;
using Engine::Graphics::CHardwareTexture;
using Engine::Graphics::CHardwareTexture_OGL;
using Engine::Graphics::CRenderTarget;
using Engine::Graphics::CRenderTarget_OGL;
using Engine::Graphics::CTexture;
using Engine::Graphics::CVertexBuffer;
using RasterModel::AddQuad;
using RasterModel::CSpriteVertex;

// A window of width x height with 24 colour and 8 alpha bits (the back buffer's 8 bits per
// channel), no depth or stencil.
CParams WindowParams32(int width, int height);
CParams FullScreenParams32(int width, int height);

// A vertex colour as the driver takes it (UsesSwappedRedBlue: bytes red, green, blue, alpha in
// memory; else blue, green, red, alpha).
uint32_t VertexColour(CGraphics& graphics, uint32_t a, uint32_t r, uint32_t g, uint32_t b);

// A driver texture of the bitmap wrapped in an engine texture.
ref_ptr<CTexture> MakeTexture(CGraphics& graphics, CBitmap* bitmap, bool freePixels, bool mipmaps = false);

// The pixels OpenGL holds for the current frame buffer in a rectangle given from the top left of a
// picture `pictureHeight` rows high: 0x00RRGGBB, rows from the top.
std::vector<uint32_t> ReadFramebuffer(int x, int y, int width, int height, int pictureHeight);
// The texels of level 0 of a texture object as 0xAARRGGBB, rows from the first.
std::vector<uint32_t> ReadTexture(GLuint texture, int& width, int& height);

// The driver on a window record of a recording application, under SDL's X11 driver on the test
// program's Xvfb with Mesa's software rasteriser.
class COpenGLDriverTest : public PlatformTest::CX11VideoTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates the driver with the hardware flag set (so the requirement checks run); the display
    // list offers 640 x 480 and 800 x 600 at several rates (desktop 1024 x 768).
    bool Start(const CParams& params);
    void Stop();
    HWND Window() const { return m_pWindow->GetHandle(); }
    // Set2DProjection of the whole picture.
    void Use2DProjection();
    // The back buffer of the window (the default target must be current).
    std::vector<uint32_t> ReadWindow(int x, int y, int width, int height) const;
    uint32_t WindowPixel(int x, int y) const;
    // A texture of the pattern, kept until the driver goes.
    CTexture* PatternTexture(int width, int height, bool freePixels = false);
    // Quads in a vertex buffer of the driver.
    ref_ptr<CVertexBuffer> Vertices(const std::vector<CSpriteVertex>& vertices);

    CDriverApplication m_Application;
    std::unique_ptr<Engine::CWindow> m_pWindow;
    std::unique_ptr<CGraphics_OGL> m_pGraphics;
    Engine::Graphics::SVideoMemory m_VideoMemory;
    std::vector<ref_ptr<CTexture>> m_Textures;
};

} // namespace OpenGLTest
