// ShellExecuteA and the wallpaper through programs on PATH (stand-ins written by the test, which
// record their argument vector and folder), and the Winsock start-up.
#include "platform/windows/Desktop.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/Sockets.h"
#include "tests/support/TestFolder.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace PlatformTest
{
using Tests::CScopedEnvironment;
using Tests::CTestFolder;
namespace
{
// Each test gets scripts named xdg-open and gsettings first on PATH, so calls that launch those
// programs can be checked through the logs the scripts leave in the test folder.
class DesktopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each program writes its folder and then its arguments, one per line, to "<name>.log".
        for (const char* name : {"xdg-open", "gsettings"})
        {
            // The script writes a .tmp file and then moves it into place, so Log, which waits only
            // for the final name, never reads a half-written log; the exit status comes from
            // FAKE_EXIT, or 0 when it is unset.
            const std::string script = std::string("#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '") +
                                       (m_folder / name) + ".log.tmp' && /bin/mv '" + (m_folder / name) + ".log.tmp' '" +
                                       (m_folder / name) + ".log'\nexit ${FAKE_EXIT:-0}\n";
            m_folder.WriteFile(std::string("bin/") + name, script);
            // Without the execute bit that owner_all grants, the script could not be launched from
            // PATH.
            std::filesystem::permissions(m_folder / (std::string("bin/") + name), std::filesystem::perms::owner_all);
        }
        // PATH holds only the bin folder, so any program found by name is one of these scripts; it
        // is held in a pointer so TearDown can restore the previous PATH.
        m_path = std::make_unique<CScopedEnvironment>("PATH", (m_folder / "bin").c_str());
    }
    void TearDown() override
    {
        m_path.reset();
    }

    // The recorded lines of a program's run, waiting for a program started in the background.
    std::vector<std::string> Log(const char* name)
    {
        const std::string path = m_folder / (std::string(name) + ".log");
        // The program may still be running after the call returns, so this waits for the log; a
        // failed wait is reported, but reading goes on and yields an empty vector.
        EXPECT_TRUE(Tests::WaitFor([&] { return std::filesystem::exists(path); })) << name << " did not run";
        std::ifstream file(path);
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);)
            lines.push_back(line);
        return lines;
    }

    CTestFolder m_folder;
    std::unique_ptr<CScopedEnvironment> m_path;
};

// ShellExecuteA returns its status in an HINSTANCE; as an integer, values above 32 mean success
// and smaller ones are SE_ERR codes.
INT_PTR Code(HINSTANCE result)
{
    return reinterpret_cast<INT_PTR>(result);
}

TEST_F(DesktopTest, ShellExecuteOpensFilesAndAddressesWithoutAShell)
{
    // A name full of shell syntax reaches xdg-open as one argument, unchanged.
    m_folder.WriteFile("Doc/Read Me; touch hacked $(x).htm", "<html/>");
    // The requested name differs from the file on disk in case and uses a backslash; the log shows
    // it resolved to the file's real path under the given folder.
    const HINSTANCE opened =
        ShellExecuteA(nullptr, "Open", "doc\\read me; touch hacked $(x).HTM", nullptr, m_folder.Path().c_str(), 5);
    EXPECT_GT(Code(opened), 32);
    const std::vector<std::string> lines = Log("xdg-open");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], m_folder.Path());
    EXPECT_EQ(lines[1], m_folder / "Doc/Read Me; touch hacked $(x).htm");
    // No file named hacked means the text after the semicolon was never run as a command.
    EXPECT_FALSE(std::filesystem::exists(m_folder / "hacked"));

    // Removing the first log makes the next Log wait for the second run instead of reading the old
    // file.
    std::filesystem::remove(m_folder / "xdg-open.log");
    EXPECT_GT(Code(ShellExecuteA(nullptr, nullptr, "https://example.org/a?b=c&d", nullptr, nullptr, 5)), 32);
    EXPECT_EQ(Log("xdg-open").at(1), "https://example.org/a?b=c&d");
}

TEST_F(DesktopTest, ShellExecuteRefusesWhatItCannotOpen)
{
    // A file that is not there gives SE_ERR_FNF; a verb other than open, or any parameters, give
    // SE_ERR_NOASSOC even for a file that exists.
    EXPECT_EQ(Code(ShellExecuteA(nullptr, "open", "missing.htm", nullptr, m_folder.Path().c_str(), 5)), SE_ERR_FNF);
    m_folder.WriteFile("present.htm", "x");
    EXPECT_EQ(Code(ShellExecuteA(nullptr, "print", "present.htm", nullptr, m_folder.Path().c_str(), 5)),
              SE_ERR_NOASSOC);
    EXPECT_EQ(Code(ShellExecuteA(nullptr, "open", "present.htm", "-x", m_folder.Path().c_str(), 5)), SE_ERR_NOASSOC);
    // No xdg-open on the machine.
    CScopedEnvironment empty("PATH", (m_folder / "nothing").c_str());
    // PATH now points at an empty location, so xdg-open cannot be found, and that is also reported
    // as SE_ERR_NOASSOC.
    EXPECT_EQ(Code(ShellExecuteA(nullptr, "open", "present.htm", nullptr, m_folder.Path().c_str(), 5)), SE_ERR_NOASSOC);
}

TEST_F(DesktopTest, WallpaperIsSetThroughGsettingsWhereItWorks)
{
    m_folder.WriteFile("my wall%paper.bmp", "BM");
    const std::string path = m_folder / "my wall%paper.bmp";
    EXPECT_TRUE(SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, const_cast<char*>(path.c_str()),
                                      SPIF_UPDATEINIFILE | SPIF_SENDWININICHANGE));
    // Each run replaces the log, so it shows only the last run: its folder, then set, the schema,
    // the key and the value.
    const std::vector<std::string> lines = Log("gsettings");
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1], "set");
    EXPECT_EQ(lines[2], "org.gnome.desktop.background");
    // The last run sets the dark-style key; both name the same file.
    EXPECT_EQ(lines[3], "picture-uri-dark");
    // The space and the percent sign in the file name are percent-encoded in the URI, as %20 and
    // %25.
    EXPECT_EQ(lines[4], "file://" + m_folder.Path() + "/my%20wall%25paper.bmp");

    {
        CScopedEnvironment failing("FAKE_EXIT", "1");
        // With FAKE_EXIT set to 1 the script exits with a failure status, which the call reports
        // as false; the scope restores the variable afterwards.
        EXPECT_FALSE(SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, const_cast<char*>(path.c_str()), 0));
    }
    std::string missing = m_folder / "missing.bmp";
    EXPECT_FALSE(SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, missing.data(), 0));
    // An action other than SPI_SETDESKWALLPAPER fails and sets ERROR_INVALID_PARAMETER.
    EXPECT_FALSE(SystemParametersInfoA(0x0071, 0, const_cast<char*>(path.c_str()), 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    CScopedEnvironment empty("PATH", (m_folder / "nothing").c_str());
    EXPECT_FALSE(SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, const_cast<char*>(path.c_str()), 0));
}

TEST(SocketsTest, StartupSucceedsUnlessTheSwitchSaysOtherwise)
{
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
    // The requested version 1.1 is echoed in wVersion, while wHighVersion reports 2.2.
    EXPECT_EQ(data.wVersion, MAKEWORD(1, 1));
    EXPECT_EQ(data.wHighVersion, MAKEWORD(2, 2));
    EXPECT_EQ(WSACleanup(), 0);
    // Each cleanup pairs with one startup, so a second cleanup fails and sets WSANOTINITIALISED.
    EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
    EXPECT_EQ(WSAStartup(MAKEWORD(0, 9), &data), WSAVERNOTSUPPORTED);
    // The switch holds until it is reset, so it is turned off before the final startup and
    // cleanup.
    Platform::SetSocketStartupFails(true);
    EXPECT_EQ(WSAStartup(MAKEWORD(1, 1), &data), WSASYSNOTREADY);
    Platform::SetSocketStartupFails(false);
    EXPECT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
    EXPECT_EQ(WSACleanup(), 0);
}
}
}
