/*
 * Runs each CDummyVideoTest on SDL's dummy video driver and shuts video down afterwards.
 */
#include "GraphicsTestSupport.h"

namespace GraphicsTest
{

void CDummyVideoTest::SetUp()
{
    // Video is shut down first, so that it starts again on the dummy driver.
    Platform::ShutdownUserInterface();
    m_pVideo = std::make_unique<Tests::CScopedEnvironment>("SDL_VIDEODRIVER", "dummy");
    ASSERT_STREQ(Platform::GetVideoDriverName(), "dummy");
}

void CDummyVideoTest::TearDown()
{
    Platform::ShutdownUserInterface();
    Platform::ResetDisplaySwitches();
    Platform::SetForegroundOverride(false);
    m_pVideo.reset();
}

} // namespace GraphicsTest
