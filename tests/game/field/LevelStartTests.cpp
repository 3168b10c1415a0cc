// The level start: the cells appearing diagonal by diagonal.
#include "MatchFixture.h"

using namespace BoardTest;

namespace
{

class LevelStart : public MatchFixture
{
};

} // namespace

TEST_F(LevelStart, CellsAppearDiagonalByDiagonal)
{
    // 10 x 8 cells, "row_appear_time" 0.5, "row_appear_step" 0.05: the whole takes 1.3.
    Field(std::vector<std::string>(8, "0101010101"));
    CGameState& state = *m_pState;
    state.UpdateRowAppear(0.2f);
    for (int y = 0; y < 8; ++y)
    {
        for (int x = 0; x < 10; ++x)
        {
            const float expected = x + y == 0 ? 0.52f : x + y == 5 ? 0.02f : x + y >= 6 ? 0.0f : -1.0f;
            if (expected < 0.0f)
                continue;
            EXPECT_NEAR(Item(x, y).m_fAlpha, expected, 1e-5) << x << "," << y;
            EXPECT_NEAR(Ground(x, y).m_fAlpha, expected, 1e-5) << x << "," << y;
        }
    }
    EXPECT_NEAR(Item(1, 1).m_fAlpha, 0.32f, 1e-5);
    state.UpdateRowAppear(1.0f);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_FLOAT_EQ(Item(x, y).m_fAlpha, 1.0f) << x << "," << y;
}

TEST_F(LevelStart, FadeTimesNotAboveTheStep)
{
    struct SCase
    {
        float time;
        float x;
        float corner;
        float far;
    } cases[] = {
        // Fade 0.05 = step: total 0.05 x 3, the last diagonal opaque before x = 1.
        {0.05f, 0.9f, 1.0f, 0.7f},
        // No fade time: a cell shows as soon as its diagonal starts.
        {0.0f, 0.0f, 1.0f, 0.0f},
        {0.0f, 0.5f, 1.0f, 0.0f},
        {0.0f, 0.7f, 1.0f, 1.0f},
        {-1.0f, 0.7f, 1.0f, 1.0f},
    };
    for (const SCase& c : cases)
    {
        SetUp();
        m_Settings.m_Floats["row_appear_time"] = c.time;
        Field({"01", "10"});
        m_pState->UpdateRowAppear(c.x);
        EXPECT_NEAR(Item(0, 0).m_fAlpha, c.corner, 1e-5) << c.time << " " << c.x;
        EXPECT_NEAR(Item(1, 1).m_fAlpha, c.far, 1e-5) << c.time << " " << c.x;
    }
}
