// Kernel objects behind HANDLE: events, unnamed mutexes, threads, waits, handles and the last error.
#include "platform/kernel/Kernel.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
using Clock = std::chrono::steady_clock;

// Elapsed whole milliseconds since start on the steady clock. duration_cast truncates, so 50.9 ms
// counts as 50, which keeps the "not early" checks strict: a reading of at least 50 means the wait
// really lasted that long.
long long MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// _beginthreadex returns the handle as an integer, and 0 on failure, so a failed start comes back
// as a null HANDLE. When id is given, it receives the new thread's id.
HANDLE StartThread(_beginthreadex_proc_type routine, void* argument, unsigned* id = nullptr)
{
    return reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, routine, argument, 0, id));
}
}

TEST(Event, AutoResetLetsOneWaitThroughAndTimesOutOtherwise)
{
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);

    const auto start = Clock::now();
    // A 50 ms wait on an unsignalled event must both time out and take at least the full 50 ms.
    EXPECT_EQ(WaitForSingleObject(event, 50), WAIT_TIMEOUT);
    EXPECT_GE(MillisecondsSince(start), 50) << "a timed wait must not end early";

    ASSERT_TRUE(SetEvent(event));
    // After SetEvent the wait returns at once. Auto-reset (bManualReset FALSE) means this wait
    // itself consumes the signal, which the zero-timeout poll on the next line confirms.
    EXPECT_EQ(WaitForSingleObject(event, 50), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT) << "the signalled wait reset the event";

    // Set and then reset before anyone waits: the signal is dropped, so the poll below times out.
    ASSERT_TRUE(SetEvent(event));
    ASSERT_TRUE(ResetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(CloseHandle(event));
}

TEST(Event, ManualResetStaysSignalledUntilReset)
{
    // Manual reset and initially signalled (TRUE, TRUE): waits do not consume the signal, so both
    // the poll and the INFINITE wait succeed at once. Only ResetEvent makes the next wait time
    // out.
    HANDLE event = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, INFINITE), WAIT_OBJECT_0);
    ResetEvent(event);
    EXPECT_EQ(WaitForSingleObject(event, 10), WAIT_TIMEOUT);
    CloseHandle(event);
}

TEST(Event, AutoResetWakesOneOfSeveralWaitersPerSignal)
{
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    std::atomic<int> woken{0};
    auto wait = [&] {
        if (WaitForSingleObject(event, INFINITE) == WAIT_OBJECT_0)
            ++woken;
    };
    // Two threads wait INFINITE on one auto-reset event. Each SetEvent must release exactly one of
    // them, so woken goes 0, then 1, then 2.
    std::thread first(wait), second(wait);
    SetEvent(event);
    EXPECT_TRUE(Tests::WaitFor([&] { return woken == 1; }));
    Sleep(30); // a faulty event would let the second waiter through meanwhile
    EXPECT_EQ(woken, 1);
    // The second signal releases the remaining waiter; without it the join below would block
    // forever.
    SetEvent(event);
    first.join();
    second.join();
    EXPECT_EQ(woken, 2);
    CloseHandle(event);
}

TEST(Event, WakesATimedWaiterWithTheSignalNotTheTimeout)
{
    // The mixing loop's shape: wait 50 ms at a time and read the stop flag only after a signal.
    HANDLE wake = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    std::atomic<bool> stop{false};
    std::atomic<int> timeouts{0};
    std::atomic<bool> stoppedBySignal{false};
    std::thread mixer([&] {
        for (;;)
        {
            // A timeout only counts and loops. The stop flag is read only after WAIT_OBJECT_0, so
            // the thread can end only through a signal.
            const DWORD result = WaitForSingleObject(wake, 50);
            if (result == WAIT_TIMEOUT)
            {
                ++timeouts;
                continue;
            }
            if (result == WAIT_OBJECT_0 && stop)
            {
                stoppedBySignal = true;
                return;
            }
        }
    });
    // Two timeouts prove the mixer is looping in timed waits before the signal is sent.
    EXPECT_TRUE(Tests::WaitFor([&] { return timeouts >= 2; }));
    // stop is stored before SetEvent so the woken thread reads it as true. In the other order the
    // thread could wake, read false and go back to timing out forever with the signal used up, and
    // the join would hang.
    stop = true;
    SetEvent(wake);
    mixer.join();
    EXPECT_TRUE(stoppedBySignal);
    CloseHandle(wake);
}

TEST(Event, ClosingTheHandleDuringATimedWaitIsSafe)
{
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    std::atomic<bool> waiting{false};
    DWORD result = 0;
    // The waiter is in, or about to enter, a 100 ms wait when the handle is closed. Both a timeout
    // and WAIT_FAILED are accepted because the close can land before or during the wait.
    std::thread waiter([&] {
        waiting = true;
        result = WaitForSingleObject(event, 100);
    });
    ASSERT_TRUE(Tests::WaitFor([&] { return waiting.load(); }));
    EXPECT_TRUE(CloseHandle(event));
    waiter.join();
    EXPECT_TRUE(result == WAIT_TIMEOUT || result == WAIT_FAILED) << result;
    // Once closed, the handle names no event, so a poll fails instead of timing out.
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_FAILED);
}

TEST(Mutex, UnnamedMutexIsReentrantForItsOwnerAndExclusiveForOthers)
{
    // Initial ownership (TRUE) means the creating thread holds it once. An unnamed mutex never
    // already exists, hence ERROR_SUCCESS.
    HANDLE mutex = CreateMutexA(nullptr, TRUE, nullptr);
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_EQ(WaitForSingleObject(mutex, INFINITE), WAIT_OBJECT_0) << "the owner waits again";

    DWORD otherWait = 0;
    BOOL otherRelease = TRUE;
    DWORD otherError = 0;
    // Another thread can neither take the held mutex within 20 ms nor release what it does not
    // own; its ReleaseMutex fails with ERROR_NOT_OWNER.
    std::thread([&] {
        otherWait = WaitForSingleObject(mutex, 20);
        otherRelease = ReleaseMutex(mutex);
        otherError = GetLastError();
    }).join();
    EXPECT_EQ(otherWait, WAIT_TIMEOUT);
    EXPECT_FALSE(otherRelease);
    EXPECT_EQ(otherError, ERROR_NOT_OWNER);

    // The owner holds it twice (initial ownership plus the wait), so after one release another
    // thread's zero-timeout poll still times out.
    EXPECT_TRUE(ReleaseMutex(mutex));
    std::thread([&] { otherWait = WaitForSingleObject(mutex, 0); }).join();
    EXPECT_EQ(otherWait, WAIT_TIMEOUT) << "one of the two holds is still outstanding";

    // The second release frees it, and a third has nothing left to release.
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_FALSE(ReleaseMutex(mutex)) << "released more often than taken";
    // Now another thread takes it at once, then releases it before ending.
    std::thread([&] {
        otherWait = WaitForSingleObject(mutex, 0);
        ReleaseMutex(mutex);
    }).join();
    EXPECT_EQ(otherWait, WAIT_OBJECT_0);
    CloseHandle(mutex);
}

TEST(Mutex, WaitOnAClosedHandleFails)
{
    // Not owned at creation. After the close, even an INFINITE wait returns immediately with
    // WAIT_FAILED and ERROR_INVALID_HANDLE instead of blocking.
    HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
    ASSERT_TRUE(CloseHandle(mutex));
    EXPECT_EQ(WaitForSingleObject(mutex, INFINITE), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

namespace
{
// Shared between a test and the RecordThread it starts. The thread reads input and writes the
// other fields; the test reads them only after the thread has ended or output has appeared.
struct SThreadRecord
{
    int input = 0;
    int output = 0;
    DWORD seenId = 0;
    int seenPriority = 0;
    HANDLE release = nullptr; // when set, the routine waits for it before returning
};

// Thread routine for _beginthreadex. It records its own id, optionally parks on release, records
// its priority, writes output as input times 2 and returns input as the exit code. For example,
// input 21 gives output 42 and exit code 21.
unsigned RecordThread(void* argument)
{
    auto* record = static_cast<SThreadRecord*>(argument);
    // Copied first because once output is written the test may return and destroy the record. The
    // return value uses this copy, not the record.
    const int input = record->input;
    record->seenId = GetCurrentThreadId();
    if (record->release)
        WaitForSingleObject(record->release, INFINITE);
    // Read after the release so that a priority the test set while the thread was parked is what
    // gets recorded.
    record->seenPriority = GetThreadPriority(GetCurrentThread());
    record->output = input * 2; // the last touch of the record
    return static_cast<unsigned>(input);
}
}

TEST(Thread, StartsAtOnceWithItsOwnArgumentAndIsJoinedByTheWait)
{
    SThreadRecord first, second;
    first.input = 21;
    second.input = 50;
    unsigned firstId = 0, secondId = 0;
    // Both threads run at the same time on separate records. The INFINITE waits on their handles
    // act as joins, after which output and seenId can be read.
    HANDLE a = StartThread(&RecordThread, &first, &firstId);
    HANDLE b = StartThread(&RecordThread, &second, &secondId);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(WaitForSingleObject(a, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(b, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(first.output, 42);
    EXPECT_EQ(second.output, 100);
    EXPECT_EQ(first.seenId, firstId) << "the id _beginthreadex reports is the thread's own";
    EXPECT_EQ(second.seenId, secondId);
    EXPECT_NE(firstId, secondId);
    EXPECT_NE(firstId, GetCurrentThreadId());
    EXPECT_NE(GetCurrentThreadId(), 0u);
    EXPECT_EQ(GetCurrentThreadId(), GetCurrentThreadId());

    DWORD exitCode = 0;
    // The exit code is the routine's return value, here first.input, 21.
    EXPECT_TRUE(GetExitCodeThread(a, &exitCode));
    EXPECT_EQ(exitCode, 21u);
    EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_OBJECT_0) << "an ended thread stays signalled";
    EXPECT_TRUE(CloseHandle(a));
    EXPECT_TRUE(CloseHandle(b));
}

TEST(Thread, RunningThreadTimesOutReportsStillActiveAndTakesItsPriority)
{
    SThreadRecord record;
    // A manual-reset event left unsignalled parks the thread inside RecordThread, so it is still
    // running for the checks below.
    record.release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = StartThread(&RecordThread, &record);
    ASSERT_NE(thread, nullptr);
    // A running thread's handle is unsignalled: the 20 ms wait times out and the exit code reads
    // STILL_ACTIVE.
    EXPECT_EQ(WaitForSingleObject(thread, 20), WAIT_TIMEOUT);
    DWORD exitCode = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &exitCode));
    EXPECT_EQ(exitCode, STILL_ACTIVE);

    // The mixer raises its thread to time-critical: best effort, never refused for privileges.
    EXPECT_TRUE(SetThreadPriority(thread, THREAD_PRIORITY_TIME_CRITICAL));
    EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_TIME_CRITICAL);
    // Releasing the event lets the routine read its priority and return.
    SetEvent(record.release);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(record.seenPriority, THREAD_PRIORITY_TIME_CRITICAL) << "the thread's own view agrees";
    CloseHandle(thread);
    CloseHandle(record.release);
}

TEST(Thread, KeepsRunningAfterItsHandleIsClosed)
{
    SThreadRecord record;
    record.input = 3;
    record.release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = StartThread(&RecordThread, &record);
    // Closing the only handle right after the start must not end the thread. With no handle left
    // to wait on, the test polls for output 3 * 2 = 6 instead.
    ASSERT_TRUE(CloseHandle(thread));
    SetEvent(record.release);
    EXPECT_TRUE(Tests::WaitFor([&] { return record.output == 6; }));
    CloseHandle(record.release);
}

TEST(Thread, RefusesWhatItCannotDo)
{
    SThreadRecord record;
    const unsigned createSuspended = 4;
    // A suspended start (flag value 4) and a null routine are both refused with 0 instead of a
    // handle.
    EXPECT_EQ(_beginthreadex(nullptr, 0, &RecordThread, &record, createSuspended, nullptr), 0u);
    EXPECT_EQ(_beginthreadex(nullptr, 0, nullptr, &record, 0, nullptr), 0u);
}

TEST(Thread, PriorityOfTheCallingThreadIsRecordedAndCheckedForRange)
{
    // The calling thread starts at NORMAL, HIGHEST is read back, and 3 is refused with
    // ERROR_INVALID_PARAMETER. The priority is then restored to NORMAL so later code on this
    // thread starts from the default.
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_NORMAL);
    EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST));
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_HIGHEST);
    EXPECT_FALSE(SetThreadPriority(GetCurrentThread(), 3));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL));

    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    // An event handle is not a thread: setting its priority fails with ERROR_INVALID_HANDLE, and
    // reading it returns THREAD_PRIORITY_ERROR_RETURN.
    EXPECT_FALSE(SetThreadPriority(event, THREAD_PRIORITY_NORMAL));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(GetThreadPriority(event), THREAD_PRIORITY_ERROR_RETURN);
    CloseHandle(event);
}

TEST(Handle, BadHandlesFailWithInvalidHandleInsteadOfCrashing)
{
    int notAnObject = 0;
    // The address of a stack int poses as a handle. Every call below must recognise that it is not
    // a kernel object and fail.
    HANDLE bogus = &notAnObject;
    struct SCase
    {
        const char* call;
        bool failed;
    };
    HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
    // Each call runs, in order, while the array is built, and only its outcome is kept; the string
    // names the call in a failure message. Besides bogus and null handles, the rows include
    // wrong-type uses: SetEvent and FindClose on a mutex, and a wait on the current-thread pseudo
    // handle.
    const SCase cases[] = {
        {"CloseHandle(bogus)", CloseHandle(bogus) == FALSE},
        {"CloseHandle(nullptr)", CloseHandle(nullptr) == FALSE},
        {"WaitForSingleObject(bogus)", WaitForSingleObject(bogus, INFINITE) == WAIT_FAILED},
        {"WaitForSingleObject(GetCurrentThread())", WaitForSingleObject(GetCurrentThread(), INFINITE) == WAIT_FAILED},
        {"SetEvent(mutex)", SetEvent(mutex) == FALSE},
        {"ReleaseMutex(bogus)", ReleaseMutex(bogus) == FALSE},
        {"FindClose(mutex)", FindClose(mutex) == FALSE},
    };
    for (const SCase& c : cases)
        EXPECT_TRUE(c.failed) << c.call;
    // Cleared first so ERROR_INVALID_HANDLE can only come from this CloseHandle.
    SetLastError(0);
    EXPECT_FALSE(CloseHandle(bogus));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_TRUE(CloseHandle(mutex));
    EXPECT_FALSE(CloseHandle(mutex)) << "closed twice";
    EXPECT_TRUE(CloseHandle(GetCurrentProcess())) << "pseudo handles close without effect";
    EXPECT_TRUE(CloseHandle(GetCurrentThread()));
}

TEST(LastError, IsKeptPerThread)
{
    // Set on the main thread before another thread starts. The new thread reads and changes only
    // its own value, and the main thread's value survives.
    SetLastError(ERROR_ACCESS_DENIED);
    DWORD inThread = 0;
    std::thread([&] {
        inThread = GetLastError();
        SetLastError(ERROR_FILE_NOT_FOUND);
    }).join();
    EXPECT_EQ(inThread, ERROR_SUCCESS) << "a new thread starts clean";
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

    // Creating an object replaces the ERROR_ACCESS_DENIED left over above with ERROR_SUCCESS.
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << "creation clears a stale error";
    CloseHandle(event);
}
