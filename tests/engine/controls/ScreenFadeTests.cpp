// The screen fade: runs toward either end in steps of the elapsed time, the finished handlers, the
// overlay it draws, and runs without duration.
#include "ControlsTestSupport.h"

#include "engine/controls/ScreenFadeControl.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace ControlsTest;
using namespace Engine::Controls;

class ScreenFade : public ControlsFixture
{
protected:
    ScreenFade()
    {
        m_pFade = new CScreenFadeControl();
        m_pFade->Create(&m_Manager, m_Manager.GetDesktop().Get(), 0, 0, 800, 600, "", CScreenFadeControl::DEFAULT_STYLE,
                        0);
        m_pFade->m_FinishedHandlers.push_back(new CCountingHandler(&m_nFinished));
    }

    ref_ptr<CScreenFadeControl> m_pFade;
    int m_nFinished = 0;
};

TEST_F(ScreenFade, ARunEndsAtTheStepThatPassesTheEnd)
{
    m_pFade->m_nCommand = FADE_COMMAND_TOWARD_ONE;
    std::string amounts;
    for (int tick = 1; tick <= 5; ++tick)
    {
        m_Manager.Update(tick * 0.125, 0.125);
        amounts += Text(" %g%s", m_pFade->m_dFadeAmount, m_pFade->IsRunning() ? "" : " ended");
        EXPECT_EQ(m_nFinished, tick == 5 ? 1 : 0) << tick;
    }
    EXPECT_EQ(amounts, " 0.25 0.5 0.75 1 1 ended");
    EXPECT_EQ(m_pFade->m_nCommand, FADE_COMMAND_NONE);

    // Back toward 0, stopped half-way: the amount stays.
    m_pFade->m_nCommand = FADE_COMMAND_TOWARD_ZERO;
    m_Manager.Update(1.0, 0.125);
    m_Manager.Update(1.1, 0.125);
    m_pFade->m_nCommand = FADE_COMMAND_STOP;
    m_Manager.Update(1.2, 0.125);
    EXPECT_EQ(m_pFade->m_dFadeAmount, 0.5);
    EXPECT_FALSE(m_pFade->IsRunning());
    EXPECT_EQ(m_nFinished, 1);
}

TEST_F(ScreenFade, ARunWithoutDurationEndsAtTheNextUpdate)
{
    for (float duration : {0.0f, -1.0f})
    {
        m_pFade->m_fFadeDuration = duration;
        m_pFade->m_dFadeAmount = 0.0;
        m_pFade->m_nCommand = FADE_COMMAND_TOWARD_ONE;
        m_nFinished = 0;
        // Reload frames pass no elapsed time.
        m_Manager.Update(1.0, 0.0);
        EXPECT_EQ(m_pFade->m_dFadeAmount, 1.0) << duration;
        EXPECT_FALSE(m_pFade->IsRunning());
        EXPECT_EQ(m_nFinished, 1);
    }
    // With a duration, a step of no time changes nothing and the run goes on.
    m_pFade->m_fFadeDuration = 0.5f;
    m_pFade->m_dFadeAmount = 0.5;
    m_pFade->m_nCommand = FADE_COMMAND_TOWARD_ZERO;
    m_Manager.Update(2.0, 0.0);
    EXPECT_EQ(m_pFade->m_dFadeAmount, 0.5);
    EXPECT_TRUE(m_pFade->IsRunning());
    EXPECT_FALSE(std::isnan(m_pFade->GetOverlayAlpha()));
}

TEST_F(ScreenFade, TheOverlayCoversTheScreenWhenItIsVisibleEnough)
{
    m_Manager.DrawControl(nullptr, nullptr);
    EXPECT_TRUE(m_Graphics.Quads().empty()) << "amount 0: alpha 0";
    m_pFade->m_dFadeAmount = 0.0009;
    m_Manager.DrawControl(nullptr, nullptr);
    EXPECT_TRUE(m_Graphics.Quads().empty()) << "alpha below 0.001";

    m_pFade->m_dFadeAmount = 1.0;
    m_Manager.DrawControl(nullptr, nullptr);
    EXPECT_EQ(m_Graphics.Described(), (std::vector<std::string>{"(0,0 800x600) FF000000"}));
    m_Graphics.draws.clear();

    // Alphas between the in and out values follow the amount.
    m_pFade->m_fFadeInAlpha = 0.2f;
    m_pFade->m_fFadeOutAlpha = 0.6f;
    m_pFade->m_dFadeAmount = 0.5;
    EXPECT_FLOAT_EQ(m_pFade->GetOverlayAlpha(), 0.4f);
    m_Manager.DrawControl(nullptr, nullptr);
    ASSERT_EQ(m_Graphics.Quads().size(), 1u);
    EXPECT_EQ(m_Graphics.Quads()[0].m_nColor, Engine::CColor(0.0f, 0.0f, 0.0f, 0.4f).PackRGBA());
}

} // namespace
