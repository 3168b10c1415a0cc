// The software driver's video-mode change: the back buffer made again at the new size, the
// restore of the previous mode when the full-screen switch fails (and the exception when that
// fails too), the game clock shifted by the time spent, and the display mode's refresh choice.
#include "DriverTestSupport.h"

#include "engine/core/Exception.h"
#include "tests/engine/graphics/opengl/CrossDriverScenes.h"
#include "tests/support/LogCapture.h"

using namespace DriverTest;
using Engine::Graphics::CRenderTarget_SFTW;

namespace
{

// No SetUp of its own: each test chooses its start parameters, and the tests of a change before
// any device and of FindDisplayMode use the driver without Start.
class SoftwareVideoMode : public CDriverTest
{
protected:
    // Reads the display's current settings; the return value is not checked and the structure
    // starts zeroed.
    DEVMODEA CurrentDisplay() const
    {
        DEVMODEA mode{};
        EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode);
        return mode;
    }
};

TEST_F(SoftwareVideoMode, ANewSizeMakesANewBackBufferAndKeepsTheTextures)
{
    ASSERT_TRUE(Start(WindowParams(320, 240)));
    CTexture* texture = PatternTexture(24, 16);
    DrawScene(*m_pGraphics, texture);
    m_pGraphics->gFlipBuffers();

    // Going from 320 x 240 to 400 x 300 must rebuild the back buffer at the new size.
    ASSERT_TRUE(m_pGraphics->ChangeVideoMode(WindowParams(400, 300)));
    EXPECT_EQ(m_pGraphics->GetParams().m_nWidth, 400);
    EXPECT_EQ(m_pGraphics->GetBitmapInfo().bmiHeader.biWidth, 400);
    // The header's height is negative, a top-down bitmap, and one row more than the target's 300
    // rows.
    EXPECT_EQ(m_pGraphics->GetBitmapInfo().bmiHeader.biHeight, -301);
    // The render target draws straight into the presented bits, with a pitch of 400 * 4 = 1600
    // bytes.
    const CRenderTarget_SFTW& target = BackBuffer();
    EXPECT_EQ(target.GetPixels(), m_pGraphics->GetBackBufferBits());
    EXPECT_EQ(target.GetWidth(), 400);
    EXPECT_EQ(target.GetHeight(), 300);
    EXPECT_EQ(target.GetPitch(), 1600);
    RECT client{};
    ASSERT_TRUE(GetClientRect(Window(), &client));
    EXPECT_EQ(client.right, 400);
    EXPECT_EQ(client.bottom, 300);
    // The application's restore callback is the last one made by the change.
    EXPECT_EQ(m_Application.calls.back(), "OnGraphicsRestore");

    // The frame must end again before anything is presented; then the texture, whose source
    // pixels went with its first upload, still draws the same texels.
    EXPECT_FALSE(m_pGraphics->IsFrameEnded());
    std::vector<RasterModel::CSpriteVertex> quad;
    // A 24 x 16 quad in the bottom-right corner, (376, 284) to (400, 300), maps the 24 x 16
    // texture one texel per pixel, so its first and last pixels show texels (0, 0) and (23, 15).
    RasterModel::AddQuad(quad, 376, 284, 400, 300, 0xFFFFFFFF);
    m_pGraphics->SetTextureFromTexture(0, texture);
    m_pGraphics->DrawPrimitive(Engine::Graphics::PRIM_QUAD_LIST, MakeVertices(*m_pGraphics, quad), 0, 1, nullptr);
    EXPECT_EQ(TargetPixel(target, 376, 284), PatternTexel(0, 0));
    EXPECT_EQ(TargetPixel(target, 399, 299), PatternTexel(23, 15));
    m_pGraphics->gEndScene();
    m_pGraphics->gFlipBuffers();
    // Once the frame has ended and been flipped, the window shows the back buffer exactly.
    EXPECT_EQ(WindowColours(Window(), 400, 300), BackBufferColours(*m_pGraphics));
}

TEST_F(SoftwareVideoMode, FullScreenSwitchesTheDisplayAndAWindowSwitchesBack)
{
    ASSERT_TRUE(Start(WindowParams(320, 240)));
    // Full screen at 800 x 600 changes the display itself, expected at 85 Hz, and the back buffer
    // follows the new size.
    ASSERT_TRUE(m_pGraphics->ChangeVideoMode(FullScreenParams(800, 600)));
    EXPECT_TRUE(m_pGraphics->GetParams().m_bFullScreen);
    EXPECT_EQ(CurrentDisplay().dmPelsWidth, 800u);
    EXPECT_EQ(CurrentDisplay().dmDisplayFrequency, 85u);
    EXPECT_EQ(BackBuffer().GetWidth(), 800);
    ASSERT_TRUE(m_pGraphics->ChangeVideoMode(WindowParams(320, 240)));
    EXPECT_FALSE(m_pGraphics->GetParams().m_bFullScreen);
    // Back in a window the display returns to the 1024-wide desktop.
    EXPECT_EQ(CurrentDisplay().dmPelsWidth, 1024u);
}

// On the dummy driver's 1024 x 768 desktop with the platform's own modes: full screen at 800 x 600,
// from the start or switched to from a window, fills the screen with the picture scaled; back in a
// window, the picture is shown one to one.
TEST_F(SoftwareVideoMode, FullScreenOnALargerDesktopShowsThePictureScaledAndTheMouseComesBack)
{
    // Both ways in run in one test: each pass makes a fresh driver on the same window and stops it
    // at the end.
    for (const bool fromWindow : {false, true})
    {
        SCOPED_TRACE(fromWindow ? "switched to from a window" : "started full screen");
        m_pGraphics = std::make_unique<CGraphics_SFTW>(m_pWindow.get());
        const CParams params = fromWindow ? WindowParams(320, 240) : FullScreenParams(800, 600);
        ASSERT_TRUE(m_pGraphics->Create("Driver test", &params));
        if (fromWindow)
        {
            ASSERT_TRUE(m_pGraphics->ChangeVideoMode(FullScreenParams(800, 600)));
        }
        // The whole 1024 x 768 window is read, since full screen covers the desktop.
        CrossDriverScenes::CheckScaledFullScreen(*m_pGraphics, Window(), m_Application,
                                                 [this]() { return WindowColours(Window(), 1024, 768); });

        // An 800 x 600 window after full screen must leave the SDL window out of full screen at
        // that size and show the grid one to one.
        ASSERT_TRUE(m_pGraphics->ChangeVideoMode(WindowParams(800, 600)));
        SDL_Window* sdl = Platform::GetSdlWindow(Window());
        EXPECT_FALSE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN);
        int width = 0, height = 0;
        SDL_GetWindowSize(sdl, &width, &height);
        EXPECT_EQ(width, 800);
        EXPECT_EQ(height, 600);
        CrossDriverScenes::DrawCellGrid(*m_pGraphics, Tests::SCellGrid{800, 600});
        EXPECT_EQ(WindowColours(Window(), 800, 600), BackBufferColours(*m_pGraphics));
        // Stopped before the next pass replaces m_pGraphics.
        Stop();
    }
}

TEST_F(SoftwareVideoMode, AFailedFullScreenSwitchFromAWindowRestoresTheWindow)
{
    ASSERT_TRUE(Start(WindowParams(320, 240)));
    Tests::CLogCapture log;
    // Display changes fail only around this one call; the flag is cleared at once so the checks
    // and teardown run with working changes.
    Platform::SetDisplayChangeFails(true);
    EXPECT_FALSE(m_pGraphics->ChangeVideoMode(FullScreenParams(800, 600)));
    Platform::SetDisplayChangeFails(false);
    EXPECT_TRUE(log.Contains("Engine::Graphics::CGraphics_SFTW::WindowProc()::ChangeDisplaySettings(...) : FAILED : "
                             "Trying to restore previous mode"))
        << log.Text();
    // The driver is back in its 320 x 240 window state: parameters, back buffer, bits and client
    // size.
    EXPECT_FALSE(m_pGraphics->GetParams().m_bFullScreen);
    EXPECT_EQ(m_pGraphics->GetParams().m_nWidth, 320);
    EXPECT_EQ(BackBuffer().GetWidth(), 320);
    EXPECT_EQ(BackBuffer().GetHeight(), 240);
    EXPECT_NE(m_pGraphics->GetBackBufferBits(), nullptr);
    RECT client{};
    ASSERT_TRUE(GetClientRect(Window(), &client));
    EXPECT_EQ(client.right, 320);
    // The driver still draws and presents.
    DrawScene(*m_pGraphics, nullptr);
    m_pGraphics->gFlipBuffers();
    EXPECT_EQ(WindowColours(Window(), 320, 240), BackBufferColours(*m_pGraphics));
}

TEST_F(SoftwareVideoMode, AFailedSwitchBetweenFullScreenModesReturnsToThePreviousOne)
{
    ASSERT_TRUE(Start(FullScreenParams(640, 480)));
    EXPECT_EQ(CurrentDisplay().dmPelsWidth, 640u);
    // The system stops offering 800 x 600 after the mode list was read.
    Platform::SetDisplayModeList({{1024, 768, 32, 60}, {640, 480, 32, 60}, {640, 480, 32, 75}});
    Tests::CLogCapture log;
    EXPECT_FALSE(m_pGraphics->ChangeVideoMode(FullScreenParams(800, 600)));
    EXPECT_TRUE(log.Contains("Trying to restore previous mode")) << log.Text();
    // The previous full-screen mode returns: 640 x 480, expected at 75 Hz.
    EXPECT_TRUE(m_pGraphics->GetParams().m_bFullScreen);
    EXPECT_EQ(m_pGraphics->GetParams().m_nWidth, 640);
    EXPECT_EQ(BackBuffer().GetWidth(), 640);
    EXPECT_EQ(CurrentDisplay().dmPelsWidth, 640u);
    EXPECT_EQ(CurrentDisplay().dmPelsHeight, 480u);
    EXPECT_EQ(CurrentDisplay().dmDisplayFrequency, 75u);
}

TEST_F(SoftwareVideoMode, FailingToRestoreThePreviousFullScreenModeThrows)
{
    // Here every change fails, so the restore of 640 x 480 fails too and ChangeVideoMode throws
    // instead of returning false; the message has no restore suffix.
    ASSERT_TRUE(Start(FullScreenParams(640, 480)));
    Platform::SetDisplayChangeFails(true);
    try
    {
        m_pGraphics->ChangeVideoMode(FullScreenParams(800, 600));
        ADD_FAILURE() << "no exception";
    }
    catch (const Engine::CException& exception)
    {
        EXPECT_STREQ(exception.GetMessage().GetString(),
                     "Engine::Graphics::CGraphics_SFTW::WindowProc()::ChangeDisplaySettings(...) : FAILED");
    }
    // After the try and catch, so the failures stop whether or not the call threw.
    Platform::SetDisplayChangeFails(false);
}

TEST_F(SoftwareVideoMode, AFailedSwitchAtCreationIsOnlyLogged)
{
    Platform::SetDisplayChangeFails(true);
    Tests::CLogCapture log;
    // A failed switch during creation does not fail Start, which still returns true with a
    // 640-wide back buffer.
    EXPECT_TRUE(Start(FullScreenParams(640, 480)));
    Platform::SetDisplayChangeFails(false);
    EXPECT_TRUE(log.Contains("Engine::Graphics::CGraphics_SFTW::Create()::ChangeDisplaySettings(...) : FAILED"))
        << log.Text();
    EXPECT_EQ(BackBuffer().GetWidth(), 640);
}

TEST_F(SoftwareVideoMode, LosingActivationInFullScreenMinimisesAndReturnsToTheDesktop)
{
    ASSERT_TRUE(Start(FullScreenParams(640, 480)));
    ASSERT_EQ(CurrentDisplay().dmPelsWidth, 640u);
    // Deactivation (wParam 0) in full screen marks the application inactive, minimises the window
    // and brings back the 1024-wide desktop; activation (wParam 1) undoes all three.
    SendMessageW(Window(), WM_ACTIVATEAPP, 0, 0);
    EXPECT_FALSE(m_Application.active);
    EXPECT_TRUE(GetWindowLongW(Window(), GWL_STYLE) & WS_MINIMIZE);
    EXPECT_EQ(CurrentDisplay().dmPelsWidth, 1024u);
    SendMessageW(Window(), WM_ACTIVATEAPP, 1, 0);
    EXPECT_TRUE(m_Application.active);
    EXPECT_FALSE(GetWindowLongW(Window(), GWL_STYLE) & WS_MINIMIZE);
    EXPECT_EQ(CurrentDisplay().dmPelsWidth, 640u);
}

TEST_F(SoftwareVideoMode, TheTimeSpentDoesNotCountAsGameTime)
{
    ASSERT_TRUE(Start(WindowParams(320, 240)));
    // Each change is expected to shift the game clock by exactly one restoreTime: 250000 here,
    // then 40000 for the failed change, giving {250000, 40000}.
    m_Application.restoreTime = 250000;
    ASSERT_TRUE(m_pGraphics->ChangeVideoMode(WindowParams(200, 100)));
    EXPECT_EQ(m_Application.shifts, std::vector<int64_t>{250000});
    // A failed change is taken out of the game time as well.
    Platform::SetDisplayChangeFails(true);
    m_Application.restoreTime = 40000;
    EXPECT_FALSE(m_pGraphics->ChangeVideoMode(FullScreenParams(640, 480)));
    Platform::SetDisplayChangeFails(false);
    EXPECT_EQ(m_Application.shifts, (std::vector<int64_t>{250000, 40000}));
}

TEST_F(SoftwareVideoMode, NoModeChangeBeforeTheDeviceExists)
{
    // Without Start there is no device: the change returns false and makes no clock shift.
    EXPECT_FALSE(m_pGraphics->ChangeVideoMode(WindowParams(320, 240)));
    EXPECT_TRUE(m_Application.shifts.empty());
}

TEST_F(SoftwareVideoMode, TheDisplayModeHasTheHighestRefreshUpToTheWantedOne)
{
    using Modes = std::vector<Platform::SDisplayMode>;
    // Three 800 x 600 32-bit modes at 60, 85 and 75 Hz, in that order.
    const Modes rates = {{800, 600, 32, 60}, {800, 600, 32, 85}, {800, 600, 32, 75}};
    // Only the last mode has both the wanted size and 32 bits; the 16-bit 800 x 600 mode at 120 Hz
    // serves the 16-bit case.
    const Modes mixed = {{1024, 768, 32, 120}, {800, 600, 16, 120}, {800, 600, 32, 60}};
    // Traced: with no wanted refresh (0) the highest rate wins, 85; with 80 wanted, the highest
    // not above it, 75; with {100, 60} and 70 wanted, 100 stays because a later mode replaces the
    // first match only when higher within the wanted rate. 24 colour bits take 32-bit modes, 16
    // take 16-bit ones, and alpha bits require 32 bits.
    struct
    {
        const char* name;
        Modes modes;
        int colourBits, alphaBits, refresh;
        bool found;
        DWORD bits, frequency;
    } const cases[] = {
        {"any refresh: the highest", rates, 24, 0, 0, true, 32, 85},
        {"the highest up to the wanted", rates, 24, 0, 80, true, 32, 75},
        {"exactly the wanted", rates, 24, 0, 75, true, 32, 75},
        {"the first match stays when no later one is higher within the wanted",
         {{800, 600, 32, 100}, {800, 600, 32, 60}}, 24, 0, 70, true, 32, 100},
        {"other sizes and depths do not count", mixed, 24, 0, 0, true, 32, 60},
        {"16-bit colour wants a 16-bit mode", mixed, 16, 0, 0, true, 16, 120},
        {"alpha bits want a 32-bit mode", {{800, 600, 16, 85}, {800, 600, 32, 60}}, 16, 8, 0, true, 32, 60},
        {"no mode of the size", {{640, 480, 32, 60}}, 24, 0, 0, false, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case installs its own mode list before the search.
        Platform::SetDisplayModeList(c.modes);
        CParams params = FullScreenParams(800, 600);
        // Both the presentation size and the mode size are 800 x 600.
        params.m_nPresentationWidth = 800;
        params.m_nPresentationHeight = 600;
        params.m_nColorBits = c.colourBits;
        params.m_nAlphaBits = c.alphaBits;
        params.m_nRefreshRate = c.refresh;
        // Kept to check that a failed search leaves the stored mode unchanged.
        const DEVMODEA before = m_pGraphics->GetDisplayMode();
        ASSERT_EQ(m_pGraphics->FindDisplayMode(params), c.found);
        const DEVMODEA& mode = m_pGraphics->GetDisplayMode();
        if (!c.found)
        {
            // The stored mode is left as it was.
            EXPECT_EQ(mode.dmPelsWidth, before.dmPelsWidth);
            EXPECT_EQ(mode.dmBitsPerPel, before.dmBitsPerPel);
            EXPECT_EQ(mode.dmDisplayFrequency, before.dmDisplayFrequency);
            continue;
        }
        EXPECT_EQ(mode.dmPelsWidth, 800u);
        EXPECT_EQ(mode.dmPelsHeight, 600u);
        EXPECT_EQ(mode.dmBitsPerPel, c.bits);
        EXPECT_EQ(mode.dmDisplayFrequency, c.frequency);
    }
}

} // namespace
