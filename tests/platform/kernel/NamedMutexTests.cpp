// The named mutex: an flock'ed file in the user's runtime folder, seen across processes.
#include "platform/kernel/Kernel.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Runs `body` in a forked child and returns its exit code (-1 when it did not exit normally).
int InChild(const std::function<int()>& body)
{
    // Flushes stdio first so buffered output is not written twice, once by each process.
    fflush(nullptr);
    const pid_t child = fork();
    // _exit ends the child without running exit handlers or other teardown on its copy of the
    // process state.
    if (child == 0)
        _exit(body());
    int status = 0;
    // A fork failure, a failed wait or an end by signal all give -1, which none of the tested
    // codes equals.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// What CreateMutexA reported in another process: 0 new, 1 already existed, 2 failed.
int CreateInChild(const std::string& name)
{
    // The child asks for initial ownership and ends right after, so whatever it took goes away
    // with its process.
    return InChild([&] {
        HANDLE mutex = CreateMutexA(nullptr, TRUE, name.c_str());
        if (!mutex)
            return 2;
        return GetLastError() == ERROR_ALREADY_EXISTS ? 1 : 0;
    });
}

class NamedMutex : public testing::Test
{
protected:
    // Points XDG_RUNTIME_DIR at a fresh folder for the fixture's lifetime. m_folder is declared
    // before m_runtime, so it already exists when its path is read here.
    NamedMutex() : m_runtime("XDG_RUNTIME_DIR", m_folder.Path().c_str())
    {
    }

    // A name no other test run uses.
    std::string Name(const char* base) const
    {
        // The process id keeps test runs in parallel from sharing a lock file.
        return std::string(base) + "_" + std::to_string(getpid()) + "_GlobalMutex";
    }

    Tests::CTestFolder m_folder;
    Tests::CScopedEnvironment m_runtime;
};
}

TEST_F(NamedMutex, ASecondProcessSeesItAsExistingUntilTheHolderClosesIt)
{
    const std::string name = Name("Moravel: Test");
    HANDLE held = CreateMutexA(nullptr, TRUE, name.c_str());
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);

    // Another process sees 1 (already exists) while this process holds the name, and 0 once it is
    // closed.
    EXPECT_EQ(CreateInChild(name), 1) << "the second instance must learn that one runs";
    EXPECT_TRUE(CloseHandle(held));
    EXPECT_EQ(CreateInChild(name), 0) << "free again after the holder closed it";
}

TEST_F(NamedMutex, AHolderThatEndsWithoutClosingLeavesTheNameFree)
{
    const std::string name = Name("Crashed");
    // The child creates and owns the mutex, then exits without CloseHandle. Its lock ends with the
    // process, so this process still gets ERROR_SUCCESS although the file remains.
    EXPECT_EQ(CreateInChild(name), 0);
    HANDLE mutex = CreateMutexA(nullptr, TRUE, name.c_str());
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << "a lock file left behind must not block the next start";
    CloseHandle(mutex);
}

TEST_F(NamedMutex, AnEarlierHandleInThisProcessAlsoCounts)
{
    const std::string name = Name("Twice");
    HANDLE first = CreateMutexA(nullptr, TRUE, name.c_str());
    SetLastError(ERROR_ALREADY_EXISTS); // a stale value must be cleared on success
    HANDLE other = CreateMutexA(nullptr, TRUE, Name("Other").c_str());
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    // A second handle to the same name in this process reports ERROR_ALREADY_EXISTS and still
    // receives its own handle.
    HANDLE second = CreateMutexA(nullptr, TRUE, name.c_str());
    ASSERT_NE(second, nullptr) << "the handle is returned although the name exists";
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_NE(first, second);
    CloseHandle(second);
    CloseHandle(other);

    // The name counts as existing until the first handle is closed; only then is it new again.
    HANDLE third = CreateMutexA(nullptr, TRUE, name.c_str());
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS) << "the first handle still holds it";
    CloseHandle(third);
    CloseHandle(first);
    HANDLE fourth = CreateMutexA(nullptr, TRUE, name.c_str());
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(fourth);
}

TEST_F(NamedMutex, OwnershipPassesBetweenHandlesThroughWaitAndRelease)
{
    const std::string name = Name("Handover");
    HANDLE owner = CreateMutexA(nullptr, TRUE, name.c_str());
    // owner took the mutex at creation. waiter is a second handle to the same name and cannot take
    // it within 20 ms.
    HANDLE waiter = CreateMutexA(nullptr, FALSE, name.c_str());
    EXPECT_EQ(WaitForSingleObject(waiter, 20), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(owner, 0), WAIT_OBJECT_0) << "re-entrant for the owner";
    // Two releases match owner's two holds (creation and the re-entrant wait). Only then does
    // waiter acquire it; after that owner is shut out, and another process sees the name as
    // existing.
    EXPECT_TRUE(ReleaseMutex(owner));
    EXPECT_TRUE(ReleaseMutex(owner));
    EXPECT_EQ(WaitForSingleObject(waiter, 1000), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(owner, 0), WAIT_TIMEOUT);
    EXPECT_EQ(CreateInChild(name), 1);
    EXPECT_TRUE(ReleaseMutex(waiter));
    CloseHandle(waiter);
    CloseHandle(owner);
}

TEST_F(NamedMutex, NamesBecomeFileNamesInsideTheLockFolderAndStayDistinct)
{
    // Names with separators, dots, a backslash, a percent escape and a 1000-character name, plus
    // one differing only in a final character. Each must get its own lock file with no collision
    // and stay inside the folder.
    const std::string names[] = {
        "../../escape",  "/absolute/path", "Global\\Moravel", ".hidden", "a/b", "a_b", "a%2Fb",
        std::string(1000, 'x'), std::string(1000, 'x') + "y",
    };
    std::vector<HANDLE> handles;
    for (const std::string& name : names)
    {
        HANDLE mutex = CreateMutexA(nullptr, TRUE, name.c_str());
        ASSERT_NE(mutex, nullptr) << name;
        EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << "collides with an earlier name: " << name;
        handles.push_back(mutex);
    }
    // Nothing outside the lock folder, nothing below it.
    std::vector<std::string> top;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder.Path()))
        top.push_back(entry.path().filename().string());
    // The runtime folder holds only moravel-locks. Inside it there is one regular file per name
    // and no subfolders.
    EXPECT_EQ(top, std::vector<std::string>{"moravel-locks"});
    size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_folder / "moravel-locks"))
    {
        EXPECT_TRUE(entry.is_regular_file()) << entry.path();
        ++files;
    }
    EXPECT_EQ(files, std::size(names));
    for (HANDLE mutex : handles)
        CloseHandle(mutex);
}

TEST_F(NamedMutex, UnnamedAndEmptyNamesArePrivateToTheProcess)
{
    // Empty names give process-private mutexes: both succeed without ERROR_ALREADY_EXISTS, and no
    // lock folder is created.
    HANDLE first = CreateMutexA(nullptr, TRUE, "");
    HANDLE second = CreateMutexA(nullptr, TRUE, "");
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_FALSE(std::filesystem::exists(m_folder / "moravel-locks"));
    CloseHandle(first);
    CloseHandle(second);
}
