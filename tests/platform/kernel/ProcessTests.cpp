// Process control: termination without destructors, and local memory.
#include "platform/kernel/Kernel.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
std::string g_marker; // set before the fork; written by the child's exit handler

// Registered with atexit in the child. The file it writes is the evidence that exit handlers ran.
void WriteMarker()
{
    std::ofstream(g_marker) << "exit handlers ran";
}

struct SExitReport
{
    bool exited = false;
    int code = 0;
};

// Stdio is flushed before the fork so the child's copy of unflushed parent buffers is not written
// a second time. The report marks exited only when waitpid returns this child and it ended
// normally. A failed fork, a failed wait or death by a signal leave exited false and code 0.
SExitReport RunChild(const std::function<void()> body)
{
    fflush(nullptr);
    const pid_t child = fork();
    if (child == 0)
    {
        body();
        _exit(100); // not reached when the body ends the process
    }
    int status = 0;
    SExitReport report;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
    {
        report.exited = true;
        report.code = WEXITSTATUS(status);
    }
    return report;
}
}

TEST(Process, TerminateEndsAtOnceWithTheLowByteOfTheCodeAndNoExitHandlers)
{
    Tests::CTestFolder folder;
    struct SCase
    {
        const char* what;
        std::function<void()> end;
        int code;
    };
    // static_cast<UINT>(-1) is 0xFFFFFFFF, and waitpid reports only its low byte 0xFF, so the
    // expected code is 255.
    const SCase cases[] = {
        {"TerminateProcess(-1)", [] { TerminateProcess(GetCurrentProcess(), static_cast<UINT>(-1)); }, 255},
        {"TerminateProcess(3)", [] { TerminateProcess(GetCurrentProcess(), 3); }, 3},
        {"ExitProcess(0)", [] { ExitProcess(0); }, 0},
    };
    for (const SCase& c : cases)
    {
        // Set before each fork so the child's copy of memory holds the path. The lambda captures c
        // by reference, which stays valid because each child runs within its own iteration.
        g_marker = folder / "marker";
        const SExitReport report = RunChild([&] {
            atexit(&WriteMarker);
            c.end();
        });
        EXPECT_TRUE(report.exited) << c.what;
        EXPECT_EQ(report.code, c.code) << c.what;
        EXPECT_FALSE(std::filesystem::exists(g_marker)) << c.what << ": no exit handler may run";
    }
}

TEST(Process, TerminateFlushesBufferedOutputFirst)
{
    Tests::CTestFolder folder;
    const std::string log = folder / "last.log";
    RunChild([&] {
        // The stream is never flushed or closed by the child. The line can only reach the file if
        // TerminateProcess flushes stdio itself.
        FILE* stream = fopen(log.c_str(), "w");
        fputs("EXCEPTION FOUND: last words\n", stream);
        TerminateProcess(GetCurrentProcess(), static_cast<UINT>(-1));
    });
    std::ifstream written(log);
    std::string line;
    std::getline(written, line);
    EXPECT_EQ(line, "EXCEPTION FOUND: last words");
}

TEST(Process, OtherProcessHandlesAreRefused)
{
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    // The error is cleared first so the ERROR_INVALID_HANDLE checked below must come from this
    // call.
    SetLastError(0);
    EXPECT_FALSE(TerminateProcess(event, 1));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    CloseHandle(event);
    EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
}

TEST(LocalMemory, AllocatesZeroedMemoryAndFreesToNull)
{
    // LPTR asks for zero-filled memory. LocalFree returns null on success, and also returns null
    // for a null pointer.
    auto* bytes = static_cast<unsigned char*>(LocalAlloc(LPTR, 64));
    ASSERT_NE(bytes, nullptr);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(bytes[i], 0);
    EXPECT_EQ(LocalFree(bytes), nullptr);
    EXPECT_EQ(LocalFree(nullptr), nullptr);
}

namespace
{
LONG TestFilter(EXCEPTION_POINTERS*)
{
    return EXCEPTION_EXECUTE_HANDLER;
}
}

TEST(ExceptionFilter, SetReturnsThePreviousFilterSoItCanBeRestored)
{
    const LPTOP_LEVEL_EXCEPTION_FILTER original = SetUnhandledExceptionFilter(&TestFilter);
    // Setting the original back at once leaves the process-wide filter as it was for later tests.
    EXPECT_EQ(SetUnhandledExceptionFilter(original), &TestFilter);
}
