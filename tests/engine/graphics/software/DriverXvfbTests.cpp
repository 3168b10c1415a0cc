// The software driver on a real X server (an Xvfb the test starts, SDL's X11 driver): a frame
// drawn into the back buffer and presented reads back from the window pixel for pixel.
#include "DriverTestSupport.h"

using namespace DriverTest;

namespace
{

class SoftwareDriverOnX11 : public PlatformTest::CVideoTest
{
protected:
    static void SetUpTestSuite() { s_pServer = new PlatformTest::CXvfb(); }
    static void TearDownTestSuite()
    {
        delete s_pServer;
        s_pServer = nullptr;
    }
    void SetUp() override
    {
        Platform::ShutdownUserInterface();
        m_pDisplay = std::make_unique<Tests::CScopedEnvironment>("DISPLAY", s_pServer->Display().c_str());
        m_pDriver = std::make_unique<Tests::CScopedEnvironment>("SDL_VIDEODRIVER", "x11");
        ASSERT_STREQ(Platform::GetVideoDriverName(), "x11");
    }
    void TearDown() override
    {
        PlatformTest::CVideoTest::TearDown();
        m_pDriver.reset();
        m_pDisplay.reset();
    }

    static PlatformTest::CXvfb* s_pServer;
    std::unique_ptr<Tests::CScopedEnvironment> m_pDisplay;
    std::unique_ptr<Tests::CScopedEnvironment> m_pDriver;
};

PlatformTest::CXvfb* SoftwareDriverOnX11::s_pServer = nullptr;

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
