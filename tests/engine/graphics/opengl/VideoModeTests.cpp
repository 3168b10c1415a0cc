// The OpenGL driver's video-mode changes on Mesa under Xvfb: a new window size keeps drawing and
// keeps the textures whose bitmaps still hold their pixels (a texture whose pixels went with its
// first upload stays empty, logged, instead of ending the program), the switch to full screen and
// back, the restore of the previous mode when the switch fails and the exception when that fails
// too, the display-mode choice, and full screen losing and regaining activation.
#include "OpenGLTestSupport.h"

#include "CrossDriverScenes.h"

#include "engine/core/Exception.h"
#include "tests/support/XScreen.h"

using namespace OpenGLTest;
using namespace Engine::Graphics;

namespace
{

DEVMODEA CurrentDisplay()
{
    DEVMODEA mode{};
    EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode);
    return mode;
}

class OpenGLVideoMode : public COpenGLDriverTest
{
protected:
    void DrawQuad(float x0, float y0, float x1, float y1, CTexture* texture, uint32_t rgb = 0xFFFFFF)
    {
        std::vector<CSpriteVertex> quad;
        AddQuad(quad, x0, y0, x1, y1, VertexColour(*m_pGraphics, 0xFF, rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF));
        m_pGraphics->SetTextureFromTexture(0, texture);
        m_pGraphics->DrawPrimitive(PRIM_QUAD_LIST, Vertices(quad), 0, 1, nullptr);
    }
};

TEST_F(OpenGLVideoMode, ANewSizeKeepsDrawingAndTheTexturesThatCanBeUploadedAgain)
{
    ASSERT_TRUE(Start(WindowParams32(320, 240)));
    CTexture* kept = PatternTexture(16, 16, false);
    CTexture* freed = PatternTexture(16, 16, true);
    m_pGraphics->gEndScene();
    EXPECT_TRUE(m_pGraphics->IsFrameEnded());
    m_Application.restoreTime = 250000;

    Tests::CLogCapture log;
    ASSERT_TRUE(m_pGraphics->ChangeVideoMode(WindowParams32(400, 300)));
    EXPECT_EQ(m_pGraphics->GetParams().m_nWidth, 400);
    RECT client{};
    ASSERT_TRUE(GetClientRect(Window(), &client));
    EXPECT_EQ(client.right, 400);
    EXPECT_EQ(client.bottom, 300);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 400);
    EXPECT_EQ(viewport[3], 300);
    EXPECT_FALSE(m_pGraphics->IsFrameEnded());
    EXPECT_EQ(m_Application.calls.back(), "OnGraphicsRestore");
    // The time the change took is not game time.
    ASSERT_FALSE(m_Application.shifts.empty());
    EXPECT_EQ(m_Application.shifts.back(), 250000);
    // The texture without pixels is left empty and says so.
    EXPECT_TRUE(log.Contains("Graphics::CHardwareTexture_OGL::Restore() : Bitmap is not loaded (16, 16)")) << log.Text();
    EXPECT_EQ(static_cast<CHardwareTexture_OGL*>(freed->GetHardwareTexture().Get())->GetTextureName(), -1);

    // Drawn at the new bottom-right corner: the kept texture's texels, the empty one untextured.
    // (Mesa's software rasteriser under Xvfb takes the window's new size for its back buffer at
    // the next presentation, as the frame loop's next frame would.)
    m_pGraphics->gEndScene();
    m_pGraphics->gFlipBuffers();
    Use2DProjection();
    m_pGraphics->SetClearColor(Engine::CColor(0, 0, 0, 1));
    m_pGraphics->gClear(CLEAR_COLOR);
    DrawQuad(384, 284, 400, 300, kept);
    EXPECT_EQ(WindowPixel(384, 284), PatternTexel(0, 0) & 0xFFFFFF);
    EXPECT_EQ(WindowPixel(399, 299), PatternTexel(15, 15) & 0xFFFFFF);
    DrawQuad(0, 0, 16, 16, freed, 0x123456);
    EXPECT_TRUE(m_pGraphics->IsUnitWithoutTexture(0));
    EXPECT_EQ(WindowPixel(8, 8), 0x123456u);
    m_pGraphics->gEndScene();
    m_pGraphics->gFlipBuffers();
}

TEST_F(OpenGLVideoMode, FullScreenSwitchesTheDisplayAndAWindowSwitchesBack)
{
    ASSERT_TRUE(Start(WindowParams32(320, 240)));
    ASSERT_TRUE(m_pGraphics->ChangeVideoMode(FullScreenParams32(800, 600)));
    EXPECT_TRUE(m_pGraphics->GetParams().m_bFullScreen);
    EXPECT_EQ(CurrentDisplay().dmPelsWidth, 800u);
    EXPECT_EQ(CurrentDisplay().dmDisplayFrequency, 85u);
    ASSERT_TRUE(m_pGraphics->ChangeVideoMode(WindowParams32(320, 240)));
    EXPECT_FALSE(m_pGraphics->GetParams().m_bFullScreen);
    EXPECT_EQ(CurrentDisplay().dmPelsWidth, 1024u);
}

// With the platform's own modes on the 1024 x 768 desktop: full screen at 800 x 600, from the start
// or switched to from a window, fills the screen with the picture scaled.
TEST_F(OpenGLVideoMode, FullScreenOnALargerDesktopShowsThePictureScaledAndTheMouseComesBack)
{
    for (const bool fromWindow : {false, true})
    {
        SCOPED_TRACE(fromWindow ? "switched to from a window" : "started full screen");
        m_pGraphics = std::make_unique<CGraphics_OGL>(m_pWindow.get());
        m_pGraphics->SetHardware(true);
        m_pGraphics->SetVideoMemoryRecord(&m_VideoMemory);
        const CParams params = fromWindow ? WindowParams32(320, 240) : FullScreenParams32(800, 600);
        ASSERT_TRUE(m_pGraphics->Create("OpenGL driver test", &params));
        if (fromWindow)
        {
            ASSERT_TRUE(m_pGraphics->ChangeVideoMode(FullScreenParams32(800, 600)));
        }
        CrossDriverScenes::CheckScaledFullScreen(*m_pGraphics, Window(), m_Application,
                                                 []()
                                             {
                                                 int width = 0, height = 0;
                                                 return Tests::ReadXScreen(width, height);
                                             });
        Stop();
    }
}

TEST_F(OpenGLVideoMode, AFailedFullScreenSwitchRestoresTheWindow)
{
    ASSERT_TRUE(Start(WindowParams32(320, 240)));
    CTexture* texture = PatternTexture(16, 16, false);
    Platform::SetDisplayChangeFails(true);
    Tests::CLogCapture log;
    EXPECT_FALSE(m_pGraphics->ChangeVideoMode(FullScreenParams32(800, 600)));
    EXPECT_TRUE(log.Contains("Engine::Graphics::CGraphics_OGL::WindowProc()::ChangeDisplaySettings(...) : FAILED : "
                             "Trying to restore previous mode"))
        << log.Text();
    EXPECT_FALSE(m_pGraphics->GetParams().m_bFullScreen);
    EXPECT_EQ(m_pGraphics->GetParams().m_nWidth, 320);
    RECT client{};
    ASSERT_TRUE(GetClientRect(Window(), &client));
    EXPECT_EQ(client.right, 320);
    // The device objects came back for the restored mode.
    EXPECT_NE(static_cast<CHardwareTexture_OGL*>(texture->GetHardwareTexture().Get())->GetTextureName(), -1);
    EXPECT_EQ(m_Application.calls.back(), "OnGraphicsRestore");
}

TEST_F(OpenGLVideoMode, FailingToRestoreAFullScreenModeThrows)
{
    ASSERT_TRUE(Start(FullScreenParams32(640, 480)));
    EXPECT_EQ(CurrentDisplay().dmPelsWidth, 640u);
    EXPECT_EQ(CurrentDisplay().dmDisplayFrequency, 75u);
    Platform::SetDisplayChangeFails(true);
    try
    {
        m_pGraphics->ChangeVideoMode(FullScreenParams32(800, 600));
        FAIL() << "no exception";
    }
    catch (const Engine::CException& failure)
    {
        EXPECT_STREQ(failure.GetMessage().GetString(),
                     "Engine::Graphics::CGraphics_OGL::WindowProc()::ChangeDisplaySettings(...) : FAILED");
    }
    // The previous parameters are back in place.
    EXPECT_EQ(m_pGraphics->GetParams().m_nWidth, 640);
    Platform::SetDisplayChangeFails(false);
}

TEST_F(OpenGLVideoMode, TheDisplayModeHasTheSizeTheDepthAndTheBestRefreshAllowed)
{
    ASSERT_TRUE(Start(WindowParams32(320, 240)));
    Platform::SetDisplayModeList({{1024, 768, 32, 60},
                                  {800, 600, 32, 60},
                                  {800, 600, 32, 100},
                                  {800, 600, 16, 120},
                                  {800, 600, 32, 85},
                                  {800, 600, 32, 75},
                                  {640, 480, 32, 120},
                                  {640, 480, 32, 100}});
    CParams params = FullScreenParams32(800, 600);
    params.m_nPresentationWidth = 800;
    params.m_nPresentationHeight = 600;
    const struct
    {
        int width, height, colorBits, alphaBits, refresh;
        bool found;
        DWORD frequency;
    } cases[] = {
        {800, 600, 24, 8, 85, true, 85},   // the highest not above 85
        {800, 600, 24, 8, 0, true, 100},   // any: the highest
        {800, 600, 24, 8, 80, true, 75},
        {800, 600, 24, 8, 50, true, 60},   // the first match stays when no later one qualifies
        {800, 600, 16, 0, 0, true, 120},   // colour plus alpha bits: 16
        {640, 480, 24, 8, 110, true, 120}, // the first is above the limit and no later one is higher
        {800, 600, 24, 0, 0, false, 0},    // 24 bits: no such mode
        {320, 200, 24, 8, 0, false, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.width * 1000 + c.refresh);
        params.m_nPresentationWidth = c.width;
        params.m_nPresentationHeight = c.height;
        params.m_nColorBits = c.colorBits;
        params.m_nAlphaBits = c.alphaBits;
        params.m_nRefreshRate = c.refresh;
        const DWORD before = m_pGraphics->GetDisplayMode().dmDisplayFrequency;
        EXPECT_EQ(m_pGraphics->FindDisplayMode(params), c.found);
        EXPECT_EQ(m_pGraphics->GetDisplayMode().dmDisplayFrequency, c.found ? c.frequency : before);
    }
}

TEST_F(OpenGLVideoMode, FullScreenGivesTheDisplayBackWhileInactive)
{
    ASSERT_TRUE(Start(FullScreenParams32(800, 600)));
    EXPECT_EQ(CurrentDisplay().dmPelsWidth, 800u);
    SendMessageW(Window(), WM_ACTIVATEAPP, 0, 0);
    EXPECT_NE(GetWindowLongW(Window(), GWL_STYLE) & WS_MINIMIZE, 0);
    EXPECT_EQ(CurrentDisplay().dmPelsWidth, 1024u);
    EXPECT_FALSE(m_Application.active);
    SendMessageW(Window(), WM_ACTIVATEAPP, 1, 0);
    EXPECT_EQ(CurrentDisplay().dmPelsWidth, 800u);
    EXPECT_EQ(GetWindowLongW(Window(), GWL_STYLE) & WS_MINIMIZE, 0);

    // A switch that fails on activation is only logged.
    SendMessageW(Window(), WM_ACTIVATEAPP, 0, 0);
    Platform::SetDisplayChangeFails(true);
    Tests::CLogCapture log;
    SendMessageW(Window(), WM_ACTIVATEAPP, 1, 0);
    EXPECT_TRUE(log.Contains("Engine::Graphics::CGraphics_OGL::WindowProc()::ChangeDisplaySettings(...) : FAILED"));
    Platform::SetDisplayChangeFails(false);
}

TEST_F(OpenGLVideoMode, AFullScreenModeThatCannotBeSetIsOnlyLoggedAtTheStart)
{
    Platform::SetDisplayChangeFails(true);
    Tests::CLogCapture log;
    EXPECT_TRUE(Start(FullScreenParams32(800, 600)));
    EXPECT_TRUE(log.Contains("Engine::Graphics::CGraphics_OGL::Create()::ChangeDisplaySettings(...) : FAILED"));
    Platform::SetDisplayChangeFails(false);
}

} // namespace
