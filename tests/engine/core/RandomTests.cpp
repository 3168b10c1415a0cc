/*
 * Checks CRandom: its output for fixed seeds, repeatability after reseeding, how its two lag
 * indices advance, the range of its float helpers, and that GetInstance returns a single object.
 * The sequence tests build their own generators from explicit seeds, so each result depends only
 * on the seed and on how many Next calls came before it.
 */
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <cstdint>

using Engine::CRandom;

TEST(Random, SequenceFollowsTheSeed)
{
    // Expected values computed from the generator's formulas by a separate script.
    struct Case
    {
        uint32_t seed;
        uint32_t first[4];
        // The 400th value: the first loop reads four, the skip loop discards 395 more, and the
        // next read is number 400.
        uint32_t at400;
    };
    const Case cases[] = {
        {0u, {3548144070u, 1079026025u, 1019338585u, 2181961533u}, 70703037u},
        {12345u, {1606992877u, 1029996137u, 2342447353u, 3473708685u}, 931382388u},
        {0xFFFFFFFFu, {3548144070u, 1340645737u, 2765164377u, 4271248381u}, 161232368u},
    };
    for (const Case& c : cases)
    {
        CRandom r(c.seed);
        for (uint32_t expected : c.first)
            EXPECT_EQ(r.Next(), expected) << c.seed;
        for (int i = 4; i < 399; ++i)
            r.Next();
        EXPECT_EQ(r.Next(), c.at400) << c.seed;
    }
}

TEST(Random, ReseedingAndTwinInstancesRepeatTheSequence)
{
    CRandom a(777), b(1);
    // b started from another seed, so Seed must reset all of b's state for the two sequences to
    // match.
    b.Seed(777);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(a.Next(), b.Next());
    // a has drawn 1000 values, and reseeding must return it to the start of its sequence.
    a.Seed(777);
    CRandom c(777);
    EXPECT_EQ(a.Next(), c.Next());
}

TEST(Random, LagIndicesNeverMeet)
{
    struct Case
    {
        int i, j;
        int nextI, nextJ;
    };
    // Indices run from 0 to 16, and each row gives the pair expected after one Next. For example,
    // {16, 15} becomes {0, 16}: i wraps to 0 and j steps to 16.
    const Case cases[] = {
        {0, 1, 1, 2},
        {15, 16, 15, 0}, // i does not move when j wraps
        {16, 0, 0, 1},   // i wraps
        {16, 15, 0, 16},
        {0, 16, 16, 0},  // j wraps onto i: both step on until they part
    };
    for (const Case& c : cases)
    {
        CRandom r(5);
        r.SetIndices(c.i, c.j);
        r.Next();
        EXPECT_EQ(r.GetIndexI(), c.nextI) << c.i << "," << c.j;
        EXPECT_EQ(r.GetIndexJ(), c.nextJ) << c.i << "," << c.j;
    }

    CRandom r(9);
    // Over a long run, i must differ from j after every call.
    for (int step = 0; step < 100000; ++step)
    {
        r.Next();
        ASSERT_NE(r.GetIndexI(), r.GetIndexJ());
    }
}

TEST(Random, FloatForms)
{
    CRandom a(42), b(42);
    // NextUnitFloat divides one Next value by 2^32 - 1 in double, so the extremes map exactly to 0
    // and 1, hence the closed range checked below.
    EXPECT_EQ(a.NextUnitFloat(), static_cast<float>(b.Next() / 4294967295.0));

    CRandom r(3), untouched(3);
    EXPECT_EQ(r.NextFloatRange(2.0f, 2.0f), 2.0f);
    // Equal bounds return the bound without a draw, so r stays in step with untouched.
    EXPECT_EQ(r.Next(), untouched.Next()) << "equal bounds draw nothing";

    for (int i = 0; i < 10000; ++i)
    {
        float unit = r.NextUnitFloat();
        ASSERT_GE(unit, 0.0f);
        ASSERT_LE(unit, 1.0f);
        // Bounds given high-first still yield values between them.
        float v = r.NextFloatRange(5.0f, 1.0f);
        ASSERT_GE(v, 1.0f);
        ASSERT_LE(v, 5.0f);
    }
}

TEST(Random, ProcessWideInstanceIsOne)
{
    EXPECT_EQ(&CRandom::GetInstance(), &CRandom::GetInstance());
}
