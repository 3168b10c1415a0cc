// The play screen's frame on the recording driver over the real field: the time bar as it fills at
// a level's start, follows the time left and empties while the statistics count the seconds into
// points, and the lives once the game is over.

#include "PlayScreenFixture.h"

#include "engine/controls/Desktop.h"
#include "engine/particles/ZeltParticleEmitter.h"
#include "engine/placefile/PlaceObjects.h"

#include <cmath>

namespace
{
using namespace PlayScreenTest;
using Engine::Geometry::CRect;

// A level the walker cannot finish, and one the walker finishes alone.
const std::vector<std::string> BLOCKED = {"......", "S....F", "......"};
const std::vector<std::string> WALK = {"......", "S----F", "......"};

class PlayScreenTimeBar : public PlayScreenFixture
{
protected:
    CRect TopMenuRect(const char* name) const
    {
        return m_pScreen->m_pGamePlace->GetLayer("top_menu").GetObject(name).GetRect();
    }
    // The frame drawn anew.
    void Redraw()
    {
        m_App.Graphics().draws.clear();
        m_pScreen->Draw();
    }
    // How many pixels of the fill area the last frame's bar filled: the part of "time_line" drawn
    // from the fill level down to the bottom of the indicator's 100-pixel picture. The time-line
    // emitter rides on the same level.
    int DrawnFill()
    {
        const CRect indicator = TopMenuRect("time_indicator");
        const CRect area = TopMenuRect("time_indicator_fill_area");
        std::vector<float> tops;
        for (const GameWindowTest::SDrawnQuad& quad : GameWindowTest::DrawnQuads(m_App.Graphics()))
            if (quad.left == indicator.left && quad.right == indicator.left + 20 &&
                quad.bottom == indicator.top + 100 && quad.top > indicator.top)
                tops.push_back(quad.top);
        EXPECT_EQ(tops.size(), 1u) << "time-line quads";
        if (tops.size() != 1)
            return -1;
        EXPECT_EQ(m_pScreen->m_pTimeLineEmitter->GetPosition()[1], tops[0]);
        return area.bottom - static_cast<int>(tops[0]);
    }
};

TEST_F(PlayScreenTimeBar, StartsEmptyFillsOverTwoSecondsAndThenFollowsTheTimeLeft)
{
    WritePack({BLOCKED}, {100.0f});
    Open();
    const CRect area = TopMenuRect("time_indicator_fill_area");
    ASSERT_EQ(area.bottom - area.top, 80);
    // The level starts on the first tick; the bar fills linearly over its first two seconds while
    // the clock stands still for the ready word.
    std::vector<int> fills;
    for (int k = 0; k <= 16; ++k)
    {
        Tick();
        EXPECT_DOUBLE_EQ(m_pScreen->m_dTimeLeft, 100.0);
        fills.push_back(DrawnFill());
    }
    const struct
    {
        int tick;
        int fill;
    } filling[] = {{0, 0}, {1, 5}, {4, 20}, {8, 40}, {12, 60}, {16, 80}};
    for (const auto& c : filling)
        EXPECT_EQ(fills[static_cast<size_t>(c.tick)], c.fill) << "at " << c.tick * TICK << " s";
    // Then the bar is the time left of the level's time, in whole pixels.
    ASSERT_TRUE(TickUntil([&] { return m_pScreen->m_bReadyDone; }, 10.0));
    const struct
    {
        double left;
        int fill;
    } following[] = {{100.0, 80}, {75.0, 60}, {50.0, 40}, {19.0, 15}, {0.5, 0}, {0.0, 0}, {-3.0, 0}};
    for (const auto& c : following)
    {
        m_pScreen->m_dTimeLeft = c.left;
        Redraw();
        EXPECT_EQ(DrawnFill(), c.fill) << c.left << " s left";
    }
}

TEST_F(PlayScreenTimeBar, EmptiesWhileTheStatisticsCountTheSecondsLeft)
{
    WritePack({WALK, WALK}, {300.0f, 300.0f});
    Open();
    ASSERT_TRUE(TickUntil([&] { return m_pScreen->m_pStatDlg != nullptr; }, 120.0));
    const double left = m_pScreen->m_dTimeLeft;
    ASSERT_GT(left, 150.0);
    // The bar starts at the seconds left and runs down to empty with the count.
    std::vector<int> fills = {DrawnFill()};
    EXPECT_EQ(fills.front(), static_cast<int>(80 * left / 300.0));
    ASSERT_TRUE(TickUntil(
        [&] {
            fills.push_back(DrawnFill());
            return fills.back() == 0;
        },
        30.0));
    EXPECT_DOUBLE_EQ(m_pScreen->m_dTimeLeft, left);
    EXPECT_TRUE(std::is_sorted(fills.rbegin(), fills.rend())) << "the bar never rises again";
    EXPECT_TRUE(std::any_of(fills.begin(), fills.end(), [&](int fill) { return fill > 0 && fill < fills.front(); }))
        << "the bar empties in steps";
}

// The lives' font draws each digit that many pixels lower, so the digit a frame shows in
// "life_count" is read from where its glyph lies.
class PlayScreenLives : public PlayScreenFixture
{
protected:
    void SetUp() override
    {
        PlayScreenFixture::SetUp();
        std::string locale = ScreenLocale();
        const std::string id = "<font id=\"game_score_big_font\"";
        const size_t begin = locale.find(id);
        const size_t end = locale.find("</font>", begin) + std::string("</font>").size();
        std::string digits;
        for (int digit = 0; digit <= 3; ++digit)
        {
            const std::string text = std::to_string(digit);
            digits += "<char symbol=\"" + text + "\" bitmap_offset_y=\"" + text + "\"/>";
        }
        locale.replace(begin, end - begin, id + " ascent=\"9\" sprite=\"digits\">" + digits + "</font>");
        UseLocale(m_App, locale);
    }
    // The tops of the glyphs the last frame drew in the box of "life_count".
    std::vector<float> LivesGlyphTops()
    {
        const CRect box = m_pScreen->m_pGamePlace->GetLayer("top_menu").GetObject("life_count").GetRect();
        std::vector<float> tops;
        for (const GameWindowTest::SDrawnQuad& quad : GameWindowTest::DrawnQuads(m_App.Graphics()))
            if (quad.left >= box.left && quad.right <= box.right && quad.top >= box.top && quad.top < box.bottom &&
                quad.right - quad.left == 8.0f && quad.bottom - quad.top == 12.0f)
                tops.push_back(quad.top);
        return tops;
    }
};

TEST_F(PlayScreenLives, ShowNoneOnceTheGameHasEndedWithCodeTwo)
{
    WritePack({BLOCKED}, {15.0f});
    m_pProfile->SetLives(0);
    Open();
    Tick();
    const std::vector<float> zero = LivesGlyphTops();
    ASSERT_EQ(zero.size(), 1u);
    auto shown = [&] {
        const std::vector<float> tops = LivesGlyphTops();
        return tops.size() == 1 ? static_cast<int>(tops[0] - zero[0]) : -1;
    };
    m_pProfile->SetLives(2);
    Tick();
    EXPECT_EQ(shown(), 2);
    m_pProfile->SetLives(0);
    ASSERT_TRUE(TickUntil([&] { return m_pScreen->m_bReadyDone; }, 10.0));
    m_pScreen->m_dTimeLeft = 0.0;
    ASSERT_TRUE(TickUntil([&] { return m_pScreen->m_pExitFadeCurve; }, 15.0));
    // The profile holds the game-over reset, which the fade still shows.
    ASSERT_EQ(m_pProfile->GetLives(), CPlayerProfile::START_LIVES);
    EXPECT_EQ(shown(), CPlayerProfile::START_LIVES);
    ASSERT_TRUE(TickUntil([&] { return m_pScreen->m_nExitCode == CPartGame::EXIT_GAME_OVER; }, 2.0));
    Tick();
    EXPECT_EQ(shown(), 0);
    EXPECT_EQ(m_pProfile->GetLives(), CPlayerProfile::START_LIVES);
}

} // namespace
