// The loading frames: the bar filled to the progress with its text centred on "line_bg1", and the
// spinner on black turning with the engine timer, or nothing after a full preload.
#include "ScreenTestSupport.h"

#include "engine/app/SystemTimer.h"
#include "engine/controls/LocaleManager.h"
#include "engine/placefile/PlaceFile.h"
#include "placesdk/PlaceObject.h"
#include "placesdk/PlaceRect.h"
#include "tools/PlaceBuilder.h"

#include <algorithm>

namespace
{

DWORD g_Clock = 1000;
DWORD Clock()
{
    return g_Clock;
}

// The layout: a background, the fill (200 x 20, its left edge at x 300) with the text box
// "line_bg1" (centre 420, 505), the bar's frame and the spinner.
const char* const LOADING_PLACE = "file spr/loading.spr\n"
                                  "sprite back\nsprite bar\nsprite spin\nsprite digits\n"
                                  "layer bg\n"
                                  "object sprite back sprite=back at=400,300 size=64,64\n"
                                  "layer line_bg\n"
                                  "object sprite fill sprite=bar at=400,500 size=200,20\n"
                                  "object sprite line_bg1 sprite=back at=420,505 size=100,30 hidden\n"
                                  "layer line\n"
                                  "object sprite frame sprite=back at=400,500 size=64,64\n"
                                  "layer line2\n"
                                  "object sprite line2 sprite=spin at=400,300 size=32,32\n";

const char* const LOCALE = "<locales active=\"EN\"><locale lang=\"EN\">"
                           "<strings><string id=\"LOADING_LINE\">151</string></strings><fonts>"
                           "<font id=\"main_menu_font\" ascent=\"9\" sprite=\"digits\">"
                           "<char symbol=\"1\"/><char symbol=\"5\"/><char symbol=\"+\"/></font>"
                           "</fonts></locale></locales>";

class LoadingScreen : public ScreenTest::CDataFolderFixture
{
protected:
    void SetUp() override
    {
        CDataFolderFixture::SetUp();
        ScreenTest::RegisterPlaceTypes();
        m_Folder.Write("spr/loading.spr", BoardTest::FiguresLibrary({{"back", 1, 64, 64},
                                                                      {"bar", 1, 200, 20},
                                                                      {"spin", 1, 32, 32},
                                                                      {"digits", 3, 8, 12}}));
        const std::vector<uint8_t> place = PlaceBuild::BuildPlace(LOADING_PLACE);
        m_Folder.Write("place/loading.place", std::string(place.begin(), place.end()));
        m_Folder.Write("Locale.xml", LOCALE);
        m_Locale.Load("Locale.xml");
        m_Locale.SetActiveLocale("EN");
        m_App.CGameApplicationBase::m_pLocaleManager = &m_Locale;
        m_App.SetLoadingPlace("place/loading.place");
        // The timer starts at 1000 on the test's clock, wherever an earlier test left it.
        g_Clock = 1000;
        Engine::CSystemTimer::SetClock(&Clock);
        Engine::CSystemTimer::GetInstance().Init();
    }
    void TearDown() override
    {
        Engine::CSystemTimer::GetInstance().Done();
        Engine::CSystemTimer::SetClock(nullptr);
        CDataFolderFixture::TearDown();
    }

    // The draws of one frame, as rectangles (left, top, right, bottom) of their first quad.
    std::vector<std::vector<float>> Frame(float progress, bool reload)
    {
        BoardTest::CBoardGraphics& graphics = m_App.Graphics();
        graphics.draws.clear();
        m_App.DrawLoadingScreen(progress, reload);
        std::vector<std::vector<float>> rects;
        for (const auto& draw : graphics.draws)
        {
            for (size_t q = 0; q + 4 <= draw.vertices.size(); q += 4)
            {
                std::vector<float> r = {1e9f, 1e9f, -1e9f, -1e9f};
                for (size_t v = q; v < q + 4; ++v)
                {
                    r[0] = std::min(r[0], draw.vertices[v].x);
                    r[1] = std::min(r[1], draw.vertices[v].y);
                    r[2] = std::max(r[2], draw.vertices[v].x);
                    r[3] = std::max(r[3], draw.vertices[v].y);
                }
                rects.push_back(r);
            }
        }
        return rects;
    }

    ScreenTest::CScreensApplication m_App;
    Engine::CLocaleManager m_Locale;
};

// The quads whose top edge lies on the bar's row (y 490) and start at its left edge.
std::vector<float> FillWidths(const std::vector<std::vector<float>>& rects)
{
    std::vector<float> widths;
    for (const auto& r : rects)
    {
        if (std::abs(r[0] - 300.0f) < 0.6f && std::abs(r[1] - 490.0f) < 0.6f && std::abs(r[3] - 510.0f) < 0.6f)
            widths.push_back(r[2] - r[0]);
    }
    return widths;
}

TEST_F(LoadingScreen, TheBarFillsToTheProgressUnderItsCentredText)
{
    m_App.SetLoadingBar(true);
    m_App.SetLoadingFont(m_App.Graphics().CreateFont(
        m_App.GetLoadingPlace()->GetSprFileLocalManager().GetSprFileNow("spr/loading.spr").Get(),
        m_Locale.FindFont("main_menu_font")).Get());
    // Progress 0 covers no pixel (a quad of no width at most); 1 the whole sprite.
    for (float progress : {0.0f, 0.5f, 1.0f})
    {
        SCOPED_TRACE(progress);
        const auto rects = Frame(progress, false);
        const std::vector<float> widths = FillWidths(rects);
        EXPECT_LE(widths.size(), 1u);
        if (progress > 0.0f)
        {
            ASSERT_EQ(widths.size(), 1u);
        }
        for (float width : widths)
            EXPECT_NEAR(width, 200.0f * progress, 0.51f);
        // Background, frame and three glyphs of "151" centred on (420, 505).
        std::vector<std::vector<float>> glyphs;
        for (const auto& r : rects)
        {
            if (r[2] - r[0] == 8.0f && r[3] - r[1] == 12.0f)
                glyphs.push_back(r);
        }
        ASSERT_EQ(glyphs.size(), 3u);
        EXPECT_NEAR((glyphs.front()[0] + glyphs.back()[2]) / 2.0f, 420.0f, 1.01f);
    }
}

TEST_F(LoadingScreen, TheSpinnerTurnsWithTheTimerAndAPreloadHidesItUnlessReloading)
{
    m_App.SetLoadingBar(false);
    Engine::Graphics::PlaceFile::CPlaceObject& spinner = m_App.GetLoadingPlace()->GetLayer("line2").GetObject("line2");
    struct SCase
    {
        DWORD milliseconds; // since the timer started
        bool preload;
        bool reload;
        bool drawn;
        float angle;
    };
    const SCase cases[] = {
        {0, false, false, true, 0.0f},  {2000, false, false, true, 3.0f}, {3000, false, true, true, 4.5f},
        {4000, true, false, false, 4.5f}, {5000, true, true, true, 7.5f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.milliseconds);
        g_Clock = 1000 + c.milliseconds;
        m_App.SetPreloadAll(c.preload);
        const auto rects = Frame(0.5f, c.reload);
        EXPECT_EQ(rects.size(), c.drawn ? 1u : 0u);
        EXPECT_NEAR(spinner.GetObject()->GetRect().m_fAngle, c.angle, 1e-4);
        if (c.drawn)
        {
            // About the object's centre whatever the angle.
            EXPECT_NEAR((rects[0][0] + rects[0][2]) / 2.0f, 400.0f, 0.6f);
            EXPECT_NEAR((rects[0][1] + rects[0][3]) / 2.0f, 300.0f, 0.6f);
            EXPECT_EQ(m_App.Graphics().GetClearColor().a, 1.0f);
        }
    }
}

} // namespace
