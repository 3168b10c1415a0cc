#include "particles/ZeltCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

using namespace ZeltParticles;

namespace
{

CZeltCurve Curve(std::initializer_list<std::pair<float, float>> keys, bool smooth = false)
{
    CZeltCurve curve;
    for (const auto& [time, value] : keys)
    {
        CZeltCurve::CKey key;
        key.m_fTime = time;
        key.m_fValue = value;
        key.m_Extra[0] = 12345; // stored values play no part
        curve.m_Keys.push_back(key);
    }
    curve.m_bSmooth = smooth;
    return curve;
}

struct CColorKey
{
    float m_fTime;
    float m_Color[4];
};

CZeltColorCurve ColorCurve(std::initializer_list<CColorKey> keys, int repeat = 0)
{
    CZeltColorCurve curve;
    for (const CColorKey& k : keys)
    {
        CZeltColorCurve::CKey key;
        key.m_fTime = k.m_fTime;
        std::copy(k.m_Color, k.m_Color + 4, key.m_Color);
        curve.m_Keys.push_back(key);
    }
    curve.m_nRepeatCount = repeat;
    return curve;
}

} // namespace

TEST(ZeltCurve, ValuesBetweenBeforeAndAfterTheKeys)
{
    struct
    {
        CZeltCurve m_Curve;
        float m_fX;
        float m_fExpected;
    } cases[] = {
        {Curve({}), 3, 0},                       // no keys
        {Curve({{5, 7}}), -100, 7},              // one key: everywhere
        {Curve({{5, 7}}), 1e9f, 7},
        {Curve({{0, 0}, {10, 1}}), 5, 0.5f},     // linear
        {Curve({{0, 0}, {10, 1}}), 2.5f, 0.25f},
        {Curve({{0, 0}, {10, 1}}, true), 5, 0.5f}, // eased
        {Curve({{0, 0}, {10, 1}}, true), 2.5f, 0.15625f},
        {Curve({{0, 2}, {10, 4}}), -1, 2},       // before the first key
        {Curve({{0, 2}, {10, 4}}), 11, 4},       // after the last
        {Curve({{0, 0}, {1, 10}, {3, 30}, {4, -10}}), 2, 20},
        {Curve({{0, 0}, {1, 10}, {3, 30}, {4, -10}}), 3.5f, 10},
        {Curve({{0, 0}, {1, 10}, {3, 30}, {4, -10}}), 1, 10},
        {Curve({{0, 1}, {2, 5}, {2, 9}, {4, 9}}), 2, 5}, // two keys at one time: the first segment reaching x
        {Curve({{0, 3}, {10, 4}}), std::nanf(""), 4}, // no segment reaches it: the last value
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_fX);
        EXPECT_FLOAT_EQ(c.m_Curve.Evaluate(c.m_fX), c.m_fExpected);
    }
}

TEST(ZeltCurve, KeysOutOfOrderGiveTheFirstSegmentReachingTheTime)
{
    // Keys of a damaged file, not in time order.
    CZeltCurve curve = Curve({{0, 0}, {8, 1}, {4, 2}, {4, 3}, {9, 4}});
    EXPECT_FLOAT_EQ(curve.Evaluate(5), 0.625f);
    EXPECT_FLOAT_EQ(curve.Evaluate(8.5f), 3.9f);
    EXPECT_FLOAT_EQ(curve.GetMaxMagnitude(), 4);
    EXPECT_FLOAT_EQ(Curve({{0, -6}, {1, 2}}).GetMaxMagnitude(), 6);
    EXPECT_FLOAT_EQ(Curve({}).GetMaxMagnitude(), 0);
}

TEST(ZeltColorCurve, ColoursRepeatedAndBetweenKeys)
{
    const CZeltColorCurve red = ColorCurve({{0, {1, 0, 0, 1}}});
    const CZeltColorCurve fade = ColorCurve({{0, {0, 0, 0, 0}}, {1, {1, 0.5f, 0.25f, 1}}});
    const CZeltColorCurve repeated = ColorCurve({{0, {0, 0, 0, 0}}, {1, {1, 0.5f, 0.25f, 1}}}, 2);
    const CZeltColorCurve once = ColorCurve({{0, {0, 0, 0, 0}}, {1, {1, 0.5f, 0.25f, 1}}}, 1);
    // Repeated with first and last keys at one time: there is no span to repeat over.
    const CZeltColorCurve flat = ColorCurve({{2, {0, 0, 0, 0}}, {2, {0, 1, 0, 1}}}, 3);
    const CZeltColorCurve none = ColorCurve({}, 2);
    // Repeated onto the first time exactly, where the first segment has no length.
    const CZeltColorCurve doubled = ColorCurve({{0, {0, 0, 0, 0}}, {0, {0, 0, 1, 1}}, {1, {1, 1, 1, 1}}}, 2);
    struct
    {
        const CZeltColorCurve* m_pCurve;
        float m_fX;
        float m_Expected[4];
    } cases[] = {
        {&red, 0.7f, {1, 0, 0, 1}},
        {&fade, -1, {0, 0, 0, 0}},
        {&fade, 0.5f, {0.5f, 0.25f, 0.125f, 0.5f}},
        {&fade, 3, {1, 0.5f, 0.25f, 1}},
        {&repeated, 0.75f, {0.5f, 0.25f, 0.125f, 0.5f}}, // the colour at 0.5
        {&repeated, 0.25f, {0.5f, 0.25f, 0.125f, 0.5f}},
        {&repeated, 1.2f, {0.4f, 0.2f, 0.1f, 0.4f}},
        {&once, 1.5f, {1, 0.5f, 0.25f, 1}}, // a count of 1 does not repeat
        {&flat, 5, {0, 1, 0, 1}},
        {&none, 0.5f, {1, 1, 1, 1}}, // no keys: white, the frame's own colours
        {&doubled, 0.5f, {0, 0, 1, 1}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_fX);
        float color[4];
        c.m_pCurve->Evaluate(c.m_fX, color);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(color[i], c.m_Expected[i], 1e-5f) << i;
    }
}
