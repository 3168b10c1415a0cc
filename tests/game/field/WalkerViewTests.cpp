// The view after the first walker: her offset from the view rectangle, the whole-pixel snap
// inside it, the glide of at most 80 (120) pixels a second and the stop while a hint is open.
#include "WayFixture.h"

#include "engine/controls/BaseControl.h"

#include <cmath>

using namespace BoardTest;
using Engine::Geometry::CVector2;

namespace
{

class WalkerView : public WayFixture
{
public:
    void SetUp() override
    {
        WayFixture::SetUp();
        // A straight way of 30 cells; her foot point is the bottom-left corner of cell (0, 0).
        BuildWay({std::string(30, '-')}, {"S" + std::string(28, '.') + "F"});
        const float view[4] = {100.0f, 100.0f, 700.0f, 500.0f};
        std::copy(view, view + 4, m_pState->viewRect);
    }
};

} // namespace

TEST_F(WalkerView, TheOffsetIsHowFarTheWalkerStandsOutsideTheRectangle)
{
    CGameState& state = *m_pState;
    struct SCase
    {
        float scrollX, scrollY;
        float offsetX, offsetY;
    } cases[] = {
        {150.0f, 120.0f, 0.0f, 0.0f},  // foot (150, 150): inside
        {100.0f, 70.0f, 0.0f, 0.0f},   // on the top-left corner: inside
        {50.0f, 120.0f, -50.0f, 0.0f}, // left of it
        {900.0f, 600.0f, 200.0f, 130.0f},
        {150.0f, 20.0f, 0.0f, -50.0f},
    };
    for (const SCase& c : cases)
    {
        state.scrollOffset = CVector2(c.scrollX, c.scrollY);
        const CVector2 offset = state.GetWalkerViewOffset();
        EXPECT_EQ(offset.x, c.offsetX) << c.scrollX << ", " << c.scrollY;
        EXPECT_EQ(offset.y, c.offsetY) << c.scrollX << ", " << c.scrollY;
        EXPECT_EQ(state.IsWalkerOutOfView(), c.offsetX != 0.0f || c.offsetY != 0.0f);
    }
    state.walkers.clear();
    state.scrollOffset = CVector2(900.0f, 600.0f);
    EXPECT_FALSE(state.IsWalkerOutOfView());
    state.ScrollTowardsWalker(m_pRoot, 1.0);
    EXPECT_EQ(state.scrollOffset.x, 900.0f);
}

TEST_F(WalkerView, InsideTheRectangleTheOffsetOnlyLosesItsFraction)
{
    CGameState& state = *m_pState;
    state.scrollOffset = CVector2(150.4f, 120.7f);
    state.ScrollTowardsWalker(m_pRoot, 0.1);
    EXPECT_EQ(state.scrollOffset.x, 150.0f);
    EXPECT_EQ(state.scrollOffset.y, 120.0f);
    state.ScrollTowardsWalker(m_pRoot, 0.1);
    EXPECT_EQ(state.scrollOffset.x, 150.0f);
    EXPECT_EQ(state.scrollOffset.y, 120.0f);
}

// While she walks inside the rectangle her foot lies between whole pixels; the view holds still on
// every tick of her step, however the sum of her foot and the offset rounds.
TEST_F(WalkerView, WhileSheWalksInsideTheRectangleTheViewHoldsStill)
{
    CGameState& state = *m_pState;
    // Her foot from 120 to 160 on the screen: the sums pass 128, where floats grow coarser.
    const CVector2 start(120.0f, 120.0f);
    state.scrollOffset = start;
    constexpr int TICKS = 2000;
    Walker().m_pStepCurve = new CEasyCurve(nullptr, 0.0f, 1.0f, m_fTime, 1.0, 0.0, 0.0);
    int fractional = 0;
    for (int i = 0; i < TICKS; ++i)
    {
        Walker().m_pStepCurve->Update(m_fTime + double(i) / TICKS, 0.0);
        const CVector2 foot = Walker().GetScreenPosition(false);
        fractional += foot.x != std::floor(foot.x) ? 1 : 0;
        ASSERT_FALSE(state.IsWalkerOutOfView()) << i;
        state.ScrollTowardsWalker(m_pRoot, 1.0 / TICKS);
        ASSERT_EQ(state.scrollOffset.x, start.x) << "tick " << i << ", her foot at " << foot.x;
        ASSERT_EQ(state.scrollOffset.y, start.y) << "tick " << i;
    }
    // Her step took her between the pixels.
    EXPECT_GT(fractional, TICKS / 2);
}

TEST_F(WalkerView, TheViewGlidesAtMost80PixelsASecondAnd120WhileSheWaits)
{
    CGameState& state = *m_pState;
    struct SCase
    {
        bool waiting;
        float scrollX, scrollY;
        float perSecond;
    } cases[] = {
        {false, 900.0f, 120.0f, 80.0f},
        {true, 900.0f, 120.0f, 120.0f},
        {false, 900.0f, 800.0f, 80.0f}, // diagonally: the length of the move counts
        {true, -400.0f, -300.0f, 120.0f},
    };
    for (const SCase& c : cases)
    {
        state.walkers[0].m_bWaitForView = c.waiting;
        state.scrollOffset = CVector2(c.scrollX, c.scrollY);
        for (int i = 0; i < 10; ++i)
        {
            const CVector2 before = state.scrollOffset;
            state.ScrollTowardsWalker(m_pRoot, 0.1);
            const float moved = std::hypot(state.scrollOffset.x - before.x, state.scrollOffset.y - before.y);
            EXPECT_NEAR(moved, c.perSecond * 0.1f, 1e-3f) << c.scrollX << ", " << c.scrollY << " tick " << i;
        }
        // Towards the walker: the offset shrinks.
        const float before = std::hypot(c.scrollX - 150.0f, c.scrollY - 120.0f);
        EXPECT_LT(std::hypot(state.scrollOffset.x - 150.0f, state.scrollOffset.y - 120.0f), before);
    }
    // Once she is inside again the view stops there, on whole pixels.
    state.walkers[0].m_bWaitForView = false;
    state.scrollOffset = CVector2(710.5f, 120.0f);
    for (int i = 0; i < 10; ++i)
        state.ScrollTowardsWalker(m_pRoot, 0.1);
    EXPECT_EQ(state.scrollOffset.x, std::floor(state.scrollOffset.x));
    EXPECT_LE(state.scrollOffset.x, 700.0f);
    EXPECT_FALSE(state.IsWalkerOutOfView());
}

TEST_F(WalkerView, NothingScrollsWhileAHintIsOpen)
{
    CGameState& state = *m_pState;
    state.hintSlots[5].dialog = new Engine::Controls::CBaseControl();
    state.scrollOffset = CVector2(900.3f, 120.0f);
    state.ScrollTowardsWalker(m_pRoot, 1.0);
    EXPECT_EQ(state.scrollOffset.x, 900.3f);
    state.hintSlots[5].dialog.Reset();
    state.ScrollTowardsWalker(m_pRoot, 1.0);
    EXPECT_LT(state.scrollOffset.x, 900.0f);
}
