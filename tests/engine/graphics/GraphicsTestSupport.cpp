#include "GraphicsTestSupport.h"

namespace GraphicsTest
{

void CDummyVideoTest::SetUp()
{
    Platform::ShutdownUserInterface();
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_STREQ(Platform::GetVideoDriverName(), "dummy");
}

void CDummyVideoTest::TearDown()
{
    Platform::ShutdownUserInterface();
    Platform::ResetDisplaySwitches();
    Platform::SetForegroundOverride(false);
}

} // namespace GraphicsTest
