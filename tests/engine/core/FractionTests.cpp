// Reduction of ratios.
#include "engine/core/Fraction.h"

#include <gtest/gtest.h>

#include <climits>

// ReduceFraction divides both parts by their common divisor in place: 1920/1080 by 120 gives 16/9.
// A zero denominator gives 1/0, a zero numerator 0/1, and INT_MIN/INT_MIN becomes -1/-1 with the
// signs left as they were.
TEST(ReduceFraction, Table)
{
    struct SCase
    {
        int numerator, denominator;
        int expectedNumerator, expectedDenominator;
    };
    const SCase cases[] = {
        {800, 600, 4, 3},     {1280, 800, 8, 5},  {1920, 1080, 16, 9}, {7, 5, 7, 5},
        {-6, 4, -3, 2},       {0, 5, 0, 1},       {5, 0, 1, 0},
        {0, 0, 0, 0}, // an unknown size: no divisor, nothing to divide by
        {INT_MIN, 2, INT_MIN / 2, 1}, {INT_MIN, INT_MIN, -1, -1},
    };
    for (const SCase& test : cases)
    {
        int numerator = test.numerator;
        int denominator = test.denominator;
        Engine::ReduceFraction(numerator, denominator);
        EXPECT_EQ(numerator, test.expectedNumerator) << test.numerator << "/" << test.denominator;
        EXPECT_EQ(denominator, test.expectedDenominator) << test.numerator << "/" << test.denominator;
    }
}
