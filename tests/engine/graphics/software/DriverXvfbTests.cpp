// The software driver on a real X server (an Xvfb the test starts, SDL's X11 driver): a frame
// drawn into the back buffer and presented reads back from the window pixel for pixel.
#include "DriverTestSupport.h"

using namespace DriverTest;

namespace
{

class SoftwareDriverOnX11 : public PlatformTest::CX11VideoTest
{
};

TEST_F(SoftwareDriverOnX11, AFrameDrawnInMemoryIsWhatTheWindowShows)
{
    CDriverApplication application;
    Engine::CWindow window(&application);
    {
        CGraphics_SFTW graphics(&window);
        const CParams params = WindowParams(200, 150);
        ASSERT_TRUE(graphics.Create("Software driver on X11", &params));
        ref_ptr<CTexture> texture = MakeTexture(graphics, MakeBitmap(40, 30, PatternTexel).Get());
        DrawScene(graphics, texture.Get());
        graphics.gFlipBuffers();
        const std::vector<uint32_t> frame = BackBufferColours(graphics);
        EXPECT_EQ(WindowColours(window.GetHandle(), 200, 150), frame);

        // An exposure while the application is inactive shows the same frame again.
        std::memset(graphics.GetBackBufferBits(), 0, 200 * 4 * 10);
        application.active = false;
        InvalidateRect(window.GetHandle(), nullptr, FALSE);
        UpdateWindow(window.GetHandle());
        EXPECT_EQ(WindowColours(window.GetHandle(), 200, 150), BackBufferColours(graphics));
        texture.Reset();
        graphics.Destroy();
    }
}

} // namespace
