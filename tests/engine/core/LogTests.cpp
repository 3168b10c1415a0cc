/*
 * Tests for CLog that write through it into a file in a temporary CTestFolder, read the file back,
 * split it with Lines and check each line's "[hh:mm:ss] " stamp and remaining text with
 * ExpectStamped. They cover section indentation, lines from several threads at once, the unstamped
 * Write/Append forms, very long messages, a disabled log, unopenable paths and the stderr fallback
 * for warnings, append versus truncate, a process ending through _exit, and backslash paths. Most
 * tests end the log's scope before reading the file back.
 */
#include "engine/core/Log.h"

#include "tests/support/TestFolder.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using Engine::CLog;
using Tests::CTestFolder;

namespace
{
// Splits on '\n' without keeping the separators, so "a\nb\n" and "a\nb" both give {"a", "b"},
// "a\n\nb" gives {"a", "", "b"} and "" gives no lines.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // find returns npos once no newline is left, which ends the loop; start then moves past each
    // newline found.
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    // Keeps text after the last newline, but adds no empty entry when the text ends in a newline.
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

// Checks a stamped line: "[hh:mm:ss] " then exactly `rest`.
void ExpectStamped(const std::string& line, const std::string& rest)
{
    // Each '0' in the shape accepts any digit and every other character must match exactly,
    // including the trailing space, 11 characters in all.
    const char* shape = "[00:00:00] ";
    // A line shorter than the stamp fails the check here rather than being indexed past its end.
    bool stamped = line.size() >= 11;
    for (size_t i = 0; stamped && i < 11; ++i)
        stamped = shape[i] == '0' ? isdigit(static_cast<unsigned char>(line[i])) != 0 : line[i] == shape[i];
    EXPECT_TRUE(stamped) << line;
    // A line too short for a stamp is compared whole, so the failure shows all of it.
    EXPECT_EQ(line.substr(line.size() < 11 ? 0 : 11), rest) << line;
}
}

// Each BeginSection writes "[name begin]" at the current indent and adds four spaces for the lines
// after it; EndSection removes them and writes "[name end]" at the outer indent.
TEST(Log, SectionsIndentTheLinesInside)
{
    CTestFolder folder;
    std::string path = folder.File("app.log");
    {
        CLog log;
        log.Init(path.c_str());
        log.BeginSection("Initializing Keyboard");
        log.WriteLine("OK");
        log.BeginSection("Inner");
        log.WriteLine("deep %d", 2);
        log.EndSection();
        log.EndSection();
        EXPECT_EQ(log.GetDepth(), 0);
    }
    std::vector<std::string> lines = Lines(CTestFolder::Read(path));
    // Two begin lines, two end lines and two messages.
    ASSERT_EQ(lines.size(), 6u);
    ExpectStamped(lines[0], "[Initializing Keyboard begin]");
    ExpectStamped(lines[1], "    OK");
    ExpectStamped(lines[2], "    [Inner begin]");
    ExpectStamped(lines[3], "        deep 2");
    ExpectStamped(lines[4], "    [Inner end]");
    ExpectStamped(lines[5], "[Initializing Keyboard end]");
}

// The sound mixer's thread logs while the main thread does: every line arrives whole.
TEST(Log, LinesWrittenFromSeveralThreadsStayWhole)
{
    CTestFolder folder;
    std::string path = folder.File("threads.log");
    // 4 threads of 300 lines give 1200 lines in the file.
    constexpr int THREADS = 4;
    constexpr int LINES = 300;
    {
        CLog log;
        log.Init(path.c_str());
        // Every thread writes its second half only once all have written their first, so that the
        // threads' writing overlaps however they are scheduled.
        std::atomic<int> halfway{0};
        // Set when WaitFor gives up, so a thread that is never joined by the others is reported
        // instead of blocking the test.
        std::atomic<bool> stranded{false};
        std::vector<std::thread> writers;
        for (int t = 0; t < THREADS; ++t)
            writers.emplace_back([&, t] {
                for (int i = 0; i < LINES; ++i)
                {
                    if (i == LINES / 2)
                    {
                        ++halfway;
                        if (!Tests::WaitFor([&] { return halfway == THREADS; }))
                            stranded = true;
                    }
                    log.WriteLine("thread %d line %03d %s", t, i, std::string(40 + (i % 7) * 30, 'a' + t).c_str());
                }
            });
        // Every writer is joined before the log leaves its scope.
        for (std::thread& writer : writers)
            writer.join();
        EXPECT_FALSE(stranded) << "a thread did not reach its halfway line within " << Tests::WAIT_LIMIT.count() << " s";
    }
    std::vector<std::string> lines = Lines(CTestFolder::Read(path));
    ASSERT_EQ(lines.size(), static_cast<size_t>(THREADS * LINES));
    // Per thread, the index of the next line expected from it, so each thread's lines must appear
    // in the order it wrote them.
    std::vector<int> next(THREADS, 0);
    for (const std::string& line : lines)
    {
        ASSERT_GT(line.size(), 11u) << line;
        // The stamp takes 11 characters and "thread " 7 more, so the thread's digit sits at index
        // 18.
        const int t = line[18] - '0';
        ASSERT_TRUE(t >= 0 && t < THREADS) << line;
        char expected[32];
        snprintf(expected, sizeof(expected), "thread %d line %03d ", t, next[t]);
        ExpectStamped(line, expected + std::string(40 + (next[t] % 7) * 30, 'a' + t));
        ++next[t];
    }
}

// Write starts a stamped line and leaves it open, AppendLine finishes it, and Append adds text
// with no stamp and no indent.
TEST(Log, WriteFormsAndMultiLineMessages)
{
    CTestFolder folder;
    std::string path = folder.File("forms.log");
    {
        CLog log;
        log.Init(path.c_str());
        // Together with the next call this gives the single stamped line "Opening 'a.pak' : OK".
        log.Write("Opening '%s' : ", "a.pak");
        log.AppendLine("OK");
        log.BeginSection("S");
        // Each piece of a multi-line message is stamped and indented on its own line.
        log.WriteLine("a\nb");
        log.Append("x\ny");
        // The "%d" arrives as an argument, so it must show literally, "y100%d", and not be
        // formatted a second time.
        log.AppendLine("%s", "100%d");
        log.EndSection();
    }
    std::vector<std::string> lines = Lines(CTestFolder::Read(path));
    ASSERT_EQ(lines.size(), 7u);
    ExpectStamped(lines[0], "Opening 'a.pak' : OK");
    ExpectStamped(lines[1], "[S begin]");
    ExpectStamped(lines[2], "    a");
    ExpectStamped(lines[3], "    b");
    EXPECT_EQ(lines[4], "x") << "unprefixed forms stamp no line";
    EXPECT_EQ(lines[5], "y100%d") << "message text is not interpreted again";
    ExpectStamped(lines[6], "[S end]");
}

TEST(Log, LongMessageIsWrittenWhole)
{
    CTestFolder folder;
    std::string path = folder.File("long.log");
    // 10000 characters, with one 'M' at index 4095 so that a lost or shifted character around the
    // 4096 mark shows in the comparison.
    std::string longText(10000, 'L');
    longText[4095] = 'M';
    {
        CLog log;
        log.Init(path.c_str());
        log.WriteLine("%s|%s", longText.c_str(), "end");
        // A short line after the long one must start on a fresh line of its own.
        log.WriteLine("next");
    }
    std::vector<std::string> lines = Lines(CTestFolder::Read(path));
    ASSERT_EQ(lines.size(), 2u);
    ExpectStamped(lines[0], longText + "|end");
    ExpectStamped(lines[1], "next");
}

// Init(nullptr) disables the log; BeginSection leaves the depth at 0 while disabled, and
// EndSection does not take it below 0.
TEST(Log, WithoutPathNothingIsWrittenAndDepthStays)
{
    CLog log;
    log.Init(nullptr);
    EXPECT_TRUE(log.IsDisabled());
    log.BeginSection("S");
    EXPECT_EQ(log.GetDepth(), 0);
    log.WriteLine("dropped");
    log.EndSection();
    EXPECT_EQ(log.GetDepth(), 0);
    EXPECT_FALSE(log.IsOpen());
}

// A path below folders that do not exist leaves the log closed; the following calls only have to
// return.
TEST(Log, UnopenablePathDropsWritesSilently)
{
    CTestFolder folder;
    CLog log;
    log.Init(folder.File("missing/folder/x.log").c_str());
    EXPECT_FALSE(log.IsOpen());
    log.WriteLine("dropped %d", 1);
    log.BeginSection("S");
    log.EndSection();
}

// A plain file where a folder should be makes the open fail with ENOTDIR, shown as "(Not a
// directory)".
TEST(Log, AFileThatCannotBeOpenedIsReportedAndWarningsGoToStderrInstead)
{
    CTestFolder folder;
    folder.Write("plain-file", "a file where the log's folder should be");
    const std::string path = folder.File("plain-file/x.log");
    CLog log;
    // The capture starts before Init so that the report of the failed open is caught as well.
    testing::internal::CaptureStderr();
    log.Init(path.c_str());
    log.WriteLine("an ordinary line");
    log.WriteWarning("Settings : %s refused", "this");
    const std::string failed = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(log.HasFailed());
    EXPECT_NE(failed.find("Cannot open the log file '" + path + "' for writing (Not a directory)"), std::string::npos)
        << failed;
    EXPECT_NE(failed.find("Settings : this refused\n"), std::string::npos) << failed;
    // Only warnings go to stderr when the file failed; ordinary lines are dropped.
    EXPECT_EQ(failed.find("an ordinary line"), std::string::npos) << failed;

    // A working log, or none asked for, keeps its warnings off stderr.
    const std::string working = folder.File("x.log");
    // The same object is initialized again: a working file or no file at all clears HasFailed, and
    // its warnings produce no stderr output.
    for (const char* target : {working.c_str(), static_cast<const char*>(nullptr)})
    {
        testing::internal::CaptureStderr();
        log.Init(target);
        log.WriteWarning("kept in the log");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_FALSE(log.HasFailed());
    }
    EXPECT_NE(CTestFolder::Read(working).find("kept in the log"), std::string::npos);
}

TEST(Log, AppendModeKeepsEarlierRuns)
{
    CTestFolder folder;
    std::string path = folder.File("append.log");
    {
        CLog log;
        log.Init(path.c_str());
        log.WriteLine("first");
    }
    {
        CLog log;
        // The second argument true appends to the existing file; without it Init truncates, as the
        // third run shows.
        log.Init(path.c_str(), true);
        log.WriteLine("second");
    }
    EXPECT_EQ(Lines(CTestFolder::Read(path)).size(), 2u);
    {
        CLog log;
        log.Init(path.c_str());
        log.WriteLine("third");
    }
    EXPECT_EQ(Lines(CTestFolder::Read(path)).size(), 1u) << "a new run truncates";
}

// _exit skips destructors and atexit handlers, so the test expects each line to be in the file
// already by the time the call that wrote it returns.
TEST(Log, SurvivesAProcessEndingWithoutDestructors)
{
    CTestFolder folder;
    std::string path = folder.File("fatal.log");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // Created with new and never deleted, so no destructor runs for it.
        CLog* log = new CLog;
        log->Init(path.c_str());
        log->BeginSection("Fatal");
        log->Write("partial ");
        log->WriteLine("Unable to Init Application");
        _exit(255);
    }
    int status = 0;
    // waitpid reaps the child; exit status 255 shows it reached _exit rather than crashing.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 255);
    std::vector<std::string> lines = Lines(CTestFolder::Read(path));
    // The open Write and the WriteLine end up together on the second line; find checks each piece
    // carries the section's four-space indent without fixing how they are joined.
    ASSERT_EQ(lines.size(), 2u);
    ExpectStamped(lines[0], "[Fatal begin]");
    EXPECT_NE(lines[1].find("    partial "), std::string::npos);
    EXPECT_NE(lines[1].find("    Unable to Init Application"), std::string::npos);
}

TEST(Log, BackslashPathsAreAccepted)
{
    CTestFolder folder;
    std::string dir = folder.File("Logs");
    // Creates the "Logs" folder; the path below spells it "LOGS" with backslashes, and the test
    // expects the file to land in "Logs" under forward slashes.
    folder.Write("Logs/keep", "");
    std::string windowsStyle = folder.GetPath() + "\\LOGS\\game.log";
    {
        CLog log;
        log.Init(windowsStyle.c_str());
        log.WriteLine("hello");
    }
    EXPECT_EQ(Lines(CTestFolder::Read(dir + "/game.log")).size(), 1u);
}
