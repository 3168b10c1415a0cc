/*
 * Helpers and the fixture that the OpenGL driver tests build on: window parameters, vertex colours
 * in the driver's byte order, engine textures over driver textures, and read-back of frame-buffer
 * and texture pixels into packed 32-bit values with rows from the top. The fixture's SetUp makes
 * the window and the driver only after the X11 video setup succeeded. Start installs the
 * platform's display-mode list and desktop mode and then creates the driver. Stop releases the
 * kept textures before destroying the driver, and TearDown runs Stop before dropping the window
 * and resetting the platform's global switches and video-memory query.
 */
#include "OpenGLTestSupport.h"

#include "engine/graphics/DriverSteps.h"


namespace OpenGLTest
{

// 24 colour bits plus 8 alpha bits make a 32-bit back buffer; 85 Hz matches the 800 x 600 at 85
// mode that Start offers. Fields not set here keep the CParams defaults.
CParams WindowParams32(int width, int height)
{
    CParams params;
    params.m_nWidth = width;
    params.m_nHeight = height;
    params.m_nColorBits = 24;
    params.m_nAlphaBits = 8;
    params.m_nRefreshRate = 85;
    return params;
}

CParams FullScreenParams32(int width, int height)
{
    CParams params = WindowParams32(width, height);
    params.m_bFullScreen = true;
    return params;
}

// Packs the four channels as a 32-bit vertex colour; with a = 0xFF, r = 0x10, g = 0x20, b = 0x30
// this gives 0xFF302010 when the driver swaps red and blue and 0xFF102030 otherwise.
uint32_t VertexColour(CGraphics& graphics, uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    if (graphics.UsesSwappedRedBlue())
        return (a << 24) | (b << 16) | (g << 8) | r;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// freePixels and mipmaps are passed straight into the texture description, so whether the bitmap's
// pixels are freed after the upload is up to the driver.
ref_ptr<CTexture> MakeTexture(CGraphics& graphics, CBitmap* bitmap, bool freePixels, bool mipmaps)
{
    Engine::Graphics::STextureDescription description;
    description.m_pBitmap = bitmap;
    description.m_bFreeBitmapPixels = freePixels;
    description.m_bBuildMipmaps = mipmaps;
    ref_ptr<CHardwareTexture> driverTexture = graphics.CreateHardwareTexture(description);
    return new CTexture(driverTexture.Get());
}

std::vector<uint32_t> ReadFramebuffer(int x, int y, int width, int height, int pictureHeight)
{
    std::vector<uint8_t> bytes(size_t(width) * size_t(height) * 4);
    // Pack alignment 1 keeps each returned row exactly width * 4 bytes, which the row arithmetic
    // below depends on; row length 0 means rows are as long as the width.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    // The rectangle is given from the top, GL reads from the bottom: for a 150-row picture, y = 20
    // and height 32 the read starts at GL row 150 - 20 - 32 = 98.
    glReadPixels(x, pictureHeight - y - height, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (int row = 0; row < height; ++row)
    {
        // OpenGL's rows run from the bottom.
        const uint8_t* from = bytes.data() + size_t(height - 1 - row) * size_t(width) * 4;
        for (int column = 0; column < width; ++column, from += 4)
            pixels[size_t(row) * size_t(width) + size_t(column)] =
                (uint32_t(from[0]) << 16) | (uint32_t(from[1]) << 8) | uint32_t(from[2]);
    }
    return pixels;
}

// Leaves the texture bound to GL_TEXTURE_2D on the current unit. The width and height are taken
// from level 0 and written through the references before the buffers are sized.
std::vector<uint32_t> ReadTexture(GLuint texture, int& width, int& height)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    std::vector<uint8_t> bytes(size_t(width) * size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    std::vector<uint32_t> texels(size_t(width) * size_t(height));
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = (uint32_t(bytes[i * 4 + 3]) << 24) | (uint32_t(bytes[i * 4]) << 16) |
                    (uint32_t(bytes[i * 4 + 1]) << 8) | uint32_t(bytes[i * 4 + 2]);
    return texels;
}

void COpenGLDriverTest::SetUp()
{
    PlatformTest::CX11VideoTest::SetUp();
    // When the base setup fails fatally, no window or driver is made; TearDown copes with that
    // because Stop checks for a missing driver.
    if (HasFatalFailure())
        return;
    m_pWindow = std::make_unique<Engine::CWindow>(&m_Application);
    m_pGraphics = std::make_unique<CGraphics_OGL>(m_pWindow.get());
    // The hardware flag makes Create run the requirement checks, which read the video-memory
    // record set next.
    m_pGraphics->SetHardware(true);
    m_pGraphics->SetVideoMemoryRecord(&m_VideoMemory);
}

void COpenGLDriverTest::TearDown()
{
    // The driver is destroyed while its window still exists, then the platform switches and the
    // global video-memory query are reset so they do not carry into the next test.
    Stop();
    m_pWindow.reset();
    Platform::ResetGLSwitches();
    Engine::Graphics::SetVideoMemoryQuery(nullptr);
    PlatformTest::CX11VideoTest::TearDown();
}

bool COpenGLDriverTest::Start(const CParams& params)
{
    // Set on every Start, so each created driver sees the same five modes and a 1024 x 768
    // desktop.
    Platform::SetDisplayModeList(
        {{1024, 768, 32, 60}, {640, 480, 32, 60}, {640, 480, 32, 75}, {800, 600, 32, 60}, {800, 600, 32, 85}});
    Platform::SetDesktopDisplayMode(Platform::SDisplayMode{1024, 768, 32, 60});
    return m_pGraphics->Create("OpenGL driver test", &params);
}

void COpenGLDriverTest::Stop()
{
    // The kept textures are released while the driver still exists, before Destroy.
    m_Textures.clear();
    if (m_pGraphics)
        m_pGraphics->Destroy();
    m_pGraphics.reset();
}

void COpenGLDriverTest::Use2DProjection()
{
    const CParams& params = m_pGraphics->GetParams();
    // Maps the whole picture, in pixels, with depth from 0 to 1.
    m_pGraphics->Set2DProjection(float(params.m_nWidth), float(params.m_nHeight), 0.0f, 1.0f);
}

std::vector<uint32_t> COpenGLDriverTest::ReadWindow(int x, int y, int width, int height) const
{
    // Rows are flipped against the presentation height, which is the height of the window's back
    // buffer.
    return ReadFramebuffer(x, y, width, height, m_pGraphics->GetParams().m_nPresentationHeight);
}

uint32_t COpenGLDriverTest::WindowPixel(int x, int y) const
{
    return ReadWindow(x, y, 1, 1)[0];
}

CTexture* COpenGLDriverTest::PatternTexture(int width, int height, bool freePixels)
{
    // The texture is stored in m_Textures so the returned raw pointer stays valid until Stop.
    m_Textures.push_back(MakeTexture(*m_pGraphics, MakeBitmap(width, height, PatternTexel).Get(), freePixels));
    return m_Textures.back().Get();
}

ref_ptr<CVertexBuffer> COpenGLDriverTest::Vertices(const std::vector<CSpriteVertex>& vertices)
{
    return DriverTest::MakeVertices(*m_pGraphics, vertices);
}

} // namespace OpenGLTest
