// The full-screen video mode the application picks, and the display options of the game.
#include "AppTestSupport.h"

#include <gtest/gtest.h>

namespace AppTest
{
namespace
{

using SVideoMode = Engine::Graphics::CGraphics::SVideoMode;

SVideoMode Mode(int width, int height)
{
    // Every mode built here runs at 60 Hz with 32 bits, so only the width and height differ
    // between modes.
    return SVideoMode{width, height, 60, 32, 0};
}

TEST(VideoModeChoice, AcceptableModesLieWithinTheLimitsAndTheRatios)
{
    CTestApplication application;
    const struct
    {
        int m_nWidth;
        int m_nHeight;
        bool m_bAccepted;
    } defaults[] = {{800, 600, true}, {1024, 768, true}, {1280, 1024, false}, {1280, 720, false},
                    {640, 480, true},  {0, 0, false},     {-640, -480, false}};
    // With the default settings, 640x480, 800x600 and 1024x768 pass, while 1280x1024 and 1280x720
    // fail; zero and negative sizes fail too.
    for (const auto& c : defaults)
        EXPECT_EQ(application.IsAcceptableVideoMode(c.m_nWidth, c.m_nHeight), c.m_bAccepted)
            << c.m_nWidth << "x" << c.m_nHeight;

    // The two ratios act as a range, not as a list. For example, 720x480 is 1.5, which lies
    // between 5:4 (1.25) and 16:9 (about 1.78), so it passes; 1024x480 is about 2.13, so it fails.
    application.SetVideoModeLimits(640, 480, 1024, 768);
    application.SetAcceptedAspectRatios(5, 4, 16, 9);
    const struct
    {
        int m_nWidth;
        int m_nHeight;
        bool m_bAccepted;
    } limited[] = {{640, 480, true},  {1024, 768, true}, {1024, 576, true},  {1280, 1024, false},
                   {960, 768, true},  {600, 480, false}, {1024, 480, false}, {720, 480, true}};
    for (const auto& c : limited)
        EXPECT_EQ(application.IsAcceptableVideoMode(c.m_nWidth, c.m_nHeight), c.m_bAccepted)
            << c.m_nWidth << "x" << c.m_nHeight;
}

TEST(VideoModeChoice, TheComparatorRanksDesktopThenLargerThanDesktopThenRatioThenArea)
{
    // The desktop of 1280x1024 has a 5:4 ratio, which serves as the reference when two fitting
    // modes are ranked.
    const int desktopWidth = 1280;
    const int desktopHeight = 1024;
    const struct
    {
        SVideoMode m_X;
        SVideoMode m_Y;
        bool m_bXFirst;
    } cases[] = {
        {Mode(1280, 1024), Mode(800, 600), true},
        {Mode(800, 600), Mode(1280, 1024), false},
        {Mode(800, 600), Mode(800, 600), false},
        // A mode larger than the desktop comes before one that fits.
        {Mode(1600, 1200), Mode(800, 600), true},
        {Mode(800, 600), Mode(1600, 1200), false},
        // Both fit: the ratio closer to 5:4 first, then the larger area.
        {Mode(1000, 800), Mode(1024, 768), true},
        {Mode(1024, 768), Mode(800, 600), true},
        {Mode(640, 480), Mode(800, 600), false},
        // Neither fits: the smaller area first.
        {Mode(1600, 1200), Mode(2048, 1536), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Engine::CStdApplication::IsBetterVideoMode(c.m_X, c.m_Y, desktopWidth, desktopHeight), c.m_bXFirst)
            << c.m_X.m_nWidth << "x" << c.m_X.m_nHeight << " against " << c.m_Y.m_nWidth << "x" << c.m_Y.m_nHeight;
}

class ChooseVideoMode : public CAppFixture
{
protected:
    ChooseVideoMode() : CAppFixture(false) {}

    void SetUp() override
    {
        CAppFixture::SetUp();
        // The graphics object has no real window and offers the desktop's modes. 800x600 is listed
        // twice, so it appears twice in the logged ranking.
        SFakeDriverBehaviour behaviour;
        behaviour.m_bRealWindow = false;
        m_pGraphics = new CFakeGraphics(&m_App.GetWindow(), "SFTW", behaviour);
        m_pGraphics->SetDesktop(1280, 1024, 32);
        for (const SVideoMode& mode :
             {Mode(640, 480), Mode(720, 480), Mode(800, 600), Mode(1024, 768), Mode(1152, 864), Mode(1280, 960),
              Mode(1280, 1024), Mode(800, 600)})
            m_pGraphics->AddMode(mode.m_nWidth, mode.m_nHeight, 32, 60);
        m_App.AttachGraphics(m_pGraphics);
        // Each test starts from a full-screen 800x600 request, which ChooseVideoMode may replace.
        m_Params.m_bFullScreen = true;
        m_Params.m_nWidth = 800;
        m_Params.m_nHeight = 600;
    }

    Tests::CLogCapture m_Log;
    CTestApplication m_App;
    CFakeGraphics* m_pGraphics = nullptr;
    Engine::Graphics::CGraphics::CParams m_Params;
};

TEST_F(ChooseVideoMode, TheBestAcceptableModeBecomesTheSizeAndTheRankingIsLogged)
{
    // Capping the size at 1024x768 drops 1152x864 and every larger mode. 720x480 also stays out,
    // because its 3:2 ratio fails the default ratios.
    m_App.SetVideoModeLimits(640, 480, 1024, 768);
    m_App.ChooseVideoMode(m_Params);
    EXPECT_EQ(m_Params.m_nWidth, 1024);
    EXPECT_EQ(m_Params.m_nHeight, 768);
    // The list is written in comparator order and keeps duplicates. Each area is width times
    // height, for example 1024 × 768 = 786432.
    const std::vector<std::string> expected = {
        "[Acceptable Video Modes begin]",
        "    1024x768 (Area = 786432, Ratio = 1.333333 (4/3), Desktop Ratio Delta = 1)",
        "    800x600 (Area = 480000, Ratio = 1.333333 (4/3), Desktop Ratio Delta = 1)",
        "    800x600 (Area = 480000, Ratio = 1.333333 (4/3), Desktop Ratio Delta = 1)",
        "    640x480 (Area = 307200, Ratio = 1.333333 (4/3), Desktop Ratio Delta = 1)",
        "[Acceptable Video Modes end]",
        "[Best Video Mode Selection begin]",
        "    Before : 800x600",
        "    After : 1024x768",
        "[Best Video Mode Selection end]",
    };
    EXPECT_EQ(m_Log.Lines(), expected) << m_Log.Text();
}

TEST_F(ChooseVideoMode, NothingChangesWithoutLimitsInAWindowOrWithoutACandidate)
{
    // Without limits set, the request is left as it is.
    m_App.ChooseVideoMode(m_Params);
    EXPECT_EQ(m_Params.m_nWidth, 800);

    m_App.SetVideoModeLimits(640, 480, 1024, 768);
    m_Params.m_bFullScreen = false;
    m_App.ChooseVideoMode(m_Params);
    EXPECT_EQ(m_Params.m_nWidth, 800);

    m_Params.m_bFullScreen = true;
    // A minimum of 2000x1500 exceeds every listed mode, so no candidate exists and the request
    // stays 800x600.
    m_App.SetVideoModeLimits(2000, 1500, 4000, 3000);
    m_App.ChooseVideoMode(m_Params);
    EXPECT_EQ(m_Params.m_nWidth, 800);
    // None of the three calls writes to the log.
    EXPECT_TRUE(m_Log.Lines().empty()) << m_Log.Text();
}

TEST_F(ChooseVideoMode, TheGamesDisplayOptionsChangeTheModeOnlyWhenTheyDiffer)
{
    Engine::Graphics::CGraphics::CParams window;
    window.m_nWidth = 800;
    window.m_nHeight = 600;
    window.m_nColorBits = 16;
    // The current parameters are windowed 800x600 at 16 bits, so the first call, which asks for a
    // window, finds nothing to change.
    m_pGraphics->Params() = window;
    m_App.ApplyDisplaySettings(false, false);
    EXPECT_TRUE(m_pGraphics->m_ModeChanges.empty());
    EXPECT_EQ(m_App.GetUseSystemCursorValue(), 0);

    m_App.ApplyDisplaySettings(true, true);
    // Switching to full screen records exactly one mode change: 24-bit colour with the width kept
    // at 800.
    ASSERT_EQ(m_pGraphics->m_ModeChanges.size(), 1u);
    EXPECT_TRUE(m_pGraphics->m_ModeChanges[0].m_bFullScreen);
    EXPECT_EQ(m_pGraphics->m_ModeChanges[0].m_nColorBits, 24);
    EXPECT_EQ(m_pGraphics->m_ModeChanges[0].m_nWidth, 800);

    // Back to a window: the colour depth is the window's business and stays.
    m_App.ApplyDisplaySettings(false, false);
    // Each call whose settings differ from the current ones adds exactly one entry to
    // m_ModeChanges.
    ASSERT_EQ(m_pGraphics->m_ModeChanges.size(), 2u);
    EXPECT_FALSE(m_pGraphics->m_ModeChanges[1].m_bFullScreen);
    EXPECT_EQ(m_pGraphics->m_ModeChanges[1].m_nColorBits, 24);
}

} // namespace
} // namespace AppTest
