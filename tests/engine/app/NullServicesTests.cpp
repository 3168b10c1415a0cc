// The objects that stand in for services the machine does not have: the void social service, the
// null accelerometer and the demo writer that only routes.
#include "AppTestSupport.h"

#include "engine/app/Social.h"

#include <gtest/gtest.h>

#include <memory>

namespace AppTest
{
namespace
{

TEST(VoidSocial, OnlyThePendingEventReachesTheApplication)
{
    struct CSocialApplication : CTestApplication
    {
        std::vector<int> m_Events;
        void OnSocialEvent(int event) override { m_Events.push_back(event); }
    } application;
    Engine::Social::ISocial* social = application.GetSocial();
    ASSERT_NE(social, nullptr);
    EXPECT_FALSE(social->IsAvailable());
    EXPECT_FALSE(social->IsSignedIn());
    social->SubmitScore(1, 2, 3);
    social->RaisePendingEvent();
    EXPECT_EQ(application.m_Events, std::vector<int>{0});

    Engine::Social::CVoidSocial unbound;
    unbound.RaisePendingEvent();
    unbound.SetApplication(&application);
    unbound.RaisePendingEvent();
    EXPECT_EQ(application.m_Events, (std::vector<int>{0, 0}));
}

TEST(DemoWriter, TheNullWriterRoutesEachCallToItsApplication)
{
    CTestApplication application;
    Engine::IStdApplicationDemoWriter* writer = application.GetDemoWriter();
    writer->BeginFrame();
    writer->OnFrameInput();
    writer->BeforeTicks(1.0, 0.5);
    writer->Tick(1.0, 0.25);
    writer->AfterTicks(1.5, 0.5);
    EXPECT_EQ(application.m_BeforeTicks, (std::vector<std::pair<double, double>>{{1.0, 0.5}}));
    ASSERT_EQ(application.m_Ticks.size(), 1u);
    EXPECT_EQ(application.m_Ticks[0].m_fStep, 0.25);
    EXPECT_EQ(application.m_AfterTicks, (std::vector<std::pair<double, double>>{{1.5, 0.5}}));
    // Without a graphics object nothing can be drawn.
    EXPECT_FALSE(writer->Render());
    EXPECT_EQ(application.m_nDraws, 0);
}

} // namespace
} // namespace AppTest
