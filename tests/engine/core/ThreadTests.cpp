/*
 * Checks that CThread runs each routine with its own argument and can be waited on and closed, and
 * that CMutex is re-entrant and excludes other threads in both constructor modes.
 */
#include "engine/core/Exception.h"
#include "engine/core/Mutex.h"
#include "engine/core/Thread.h"

#include <gtest/gtest.h>

#include <atomic>

using Engine::CMutex;
using Engine::CThread;

namespace
{
// Shared by two threads at once; only the mutex keeps the counter's increments from being lost.
struct SWork
{
    CMutex* m_pMutex;
    int m_nCounter;
    int m_nIterations;
};

void Increment(void* argument)
{
    SWork* work = static_cast<SWork*>(argument);
    for (int i = 0; i < work->m_nIterations; ++i)
    {
        work->m_pMutex->Lock();
        // The owner locks twice and must unlock twice before the other thread can get in.
        work->m_pMutex->Lock(); // re-entered by its owner
        ++work->m_nCounter;
        work->m_pMutex->Unlock();
        work->m_pMutex->Unlock();
    }
}

void StoreOne(void* argument)
{
    static_cast<std::atomic<int>*>(argument)->store(1);
}

void StoreTwo(void* argument)
{
    static_cast<std::atomic<int>*>(argument)->store(2);
}
}

TEST(Thread, StartsAtOnceAndIsJoined)
{
    std::atomic<int> first{0}, second{0};
    CThread a, b;
    a.Create(StoreOne, &first);
    b.Create(StoreTwo, &second);
    EXPECT_NE(a.GetHandle(), nullptr);
    EXPECT_NE(a.GetId(), b.GetId());
    a.Wait();
    b.Wait();
    EXPECT_EQ(first, 1) << "each start carries its own routine and argument";
    EXPECT_EQ(second, 2);
    a.Close();
    // After Close the handle reads null.
    EXPECT_EQ(a.GetHandle(), nullptr);
}

TEST(Mutex, CriticalSectionModeIsReentrantAndExcludesOthers)
{
    // The same checks run for both constructor modes.
    for (bool useHandle : {false, true})
    {
        CMutex mutex(useHandle);
        EXPECT_TRUE(mutex.Lock());
        EXPECT_TRUE(mutex.Lock());
        EXPECT_TRUE(mutex.Unlock());
        EXPECT_TRUE(mutex.Unlock());

        // Two threads doing 20000 guarded increments each give 40000 only if no increment is lost.
        SWork work{&mutex, 0, 20000};
        CThread t1, t2;
        t1.Create(Increment, &work);
        t2.Create(Increment, &work);
        t1.Wait();
        t2.Wait();
        EXPECT_EQ(work.m_nCounter, 40000) << useHandle;
    }
}

TEST(Mutex, HandleModeReportsAReleaseItDoesNotOwn)
{
    CMutex mutex(true);
    // The mutex was never locked, so this thread holds nothing to release, and Unlock reports
    // false.
    EXPECT_FALSE(mutex.Unlock());
}
