// Critical sections (re-entrant for the owner, exclusive for everyone else) and interlocked counters.
#include "platform/kernel/Kernel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
// Holds a section for the length of one test: initialised on construction, deleted on destruction,
// including when an ASSERT returns early.
struct SCriticalSection
{
    SCriticalSection()
    {
        InitializeCriticalSection(&section);
    }
    ~SCriticalSection()
    {
        DeleteCriticalSection(&section);
    }
    CRITICAL_SECTION section;
};

// Probes the section from a fresh thread, which is never the owner, so the owner's re-entry cannot
// make the probe succeed. A successful probe leaves at once, so the section ends as it was.
bool TryFromAnotherThread(CRITICAL_SECTION& section)
{
    bool taken = false;
    std::thread([&] {
        taken = TryEnterCriticalSection(&section) != FALSE;
        if (taken)
            LeaveCriticalSection(&section);
    }).join();
    return taken;
}
}

TEST(CriticalSection, OwnerReentersWhileAnotherThreadWaitsForTheLastLeave)
{
    SCriticalSection lock;
    EnterCriticalSection(&lock.section);
    EnterCriticalSection(&lock.section); // would deadlock if not re-entrant
    // The owner now holds three entries, and each needs its own Leave.
    EXPECT_TRUE(TryEnterCriticalSection(&lock.section)) << "the owner's TryEnter re-enters too";
    EXPECT_FALSE(TryFromAnotherThread(lock.section));

    std::atomic<bool> acquired{false};
    std::thread waiter([&] {
        EnterCriticalSection(&lock.section);
        acquired = true;
        LeaveCriticalSection(&lock.section);
    });
    // Two of the three Leaves. One entry remains, so both the probe and the waiting thread must
    // stay out.
    LeaveCriticalSection(&lock.section);
    LeaveCriticalSection(&lock.section);
    EXPECT_FALSE(TryFromAnotherThread(lock.section)) << "one Enter is still outstanding";
    Sleep(20); // gives a faulty lock the chance to let the waiter through
    EXPECT_FALSE(acquired);

    // The third Leave frees the section and lets the waiter in.
    LeaveCriticalSection(&lock.section);
    waiter.join();
    EXPECT_TRUE(acquired);
    EXPECT_TRUE(TryFromAnotherThread(lock.section));
}

TEST(CriticalSection, KeepsNestedUpdatesFromSeveralThreadsExclusive)
{
    SCriticalSection lock;
    long long total = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i)
            {
                // Nested entry per increment, with the read and the write of total split apart.
                // Four threads times 20000 give 80000 only if no update is lost between them.
                EnterCriticalSection(&lock.section);
                EnterCriticalSection(&lock.section);
                const long long seen = total;
                total = seen + 1;
                LeaveCriticalSection(&lock.section);
                LeaveCriticalSection(&lock.section);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(total, 80000);
}

TEST(Interlocked, CountsFromManyThreadsWithoutLosingUpdates)
{
    LONG volatile counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
    {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20000; ++i)
            {
                // Even threads add 1 per iteration; odd threads add 2 and subtract 1, a net of 1.
                // The total is therefore 8 × 20000 = 160000 only if none of the mixed operations
                // is lost.
                if (t % 2 == 0)
                    InterlockedIncrement(&counter);
                else
                    InterlockedIncrement(&counter), InterlockedIncrement(&counter), InterlockedDecrement(&counter);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(counter, 8 * 20000);
}

TEST(Interlocked, ReturnsTheNewValueOrThePreviousOneAsWindowsDoes)
{
    LONG volatile value = 5;
    // Increment and decrement return the new value (6, then 5), while exchange returns the old
    // value (5) and stores 42.
    EXPECT_EQ(InterlockedIncrement(&value), 6);
    EXPECT_EQ(InterlockedDecrement(&value), 5);
    EXPECT_EQ(InterlockedExchange(&value, 42), 5);
    EXPECT_EQ(value, 42);

    struct SCase
    {
        LONG start, exchange, comparand, previous, after;
    };
    // Compare-exchange returns the previous value and stores exchange only when the value equals
    // comparand. In the second row, 42 differs from 41, so the value stays 42.
    const SCase cases[] = {
        {42, 7, 42, 42, 7},   // comparand matches: stored
        {42, 7, 41, 42, 42},  // no match: unchanged
        {-1, 0, -1, -1, 0},
    };
    for (const SCase& c : cases)
    {
        value = c.start;
        EXPECT_EQ(InterlockedCompareExchange(&value, c.exchange, c.comparand), c.previous);
        EXPECT_EQ(value, c.after);
    }
}
