// The start-up measurement switch: which values of the environment set it, and the end of the
// process it brings once a frame has been presented.
#include "platform/kernel/FirstFrameExit.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

std::string g_Marker; // set before the fork; written by the child's exit handler

void WriteMarker()
{
    std::ofstream(g_Marker) << "exit handlers ran";
}

void SetSwitch(const char* value)
{
    if (value)
        setenv(Platform::EXIT_AFTER_FIRST_FRAME_VARIABLE, value, 1);
    else
        unsetenv(Platform::EXIT_AFTER_FIRST_FRAME_VARIABLE);
}

TEST(FirstFrameExit, AnyValueButEmptyOrZeroEndsTheProcessAtTheFirstPresentWithStatusZero)
{
    Tests::CTestFolder folder;
    g_Marker = folder / "marker";
    // A child that returns from the present ends with 100.
    constexpr int RETURNED = 100;
    const struct
    {
        const char* m_pValue; // null: unset
        bool m_bSet;
    } cases[] = {{nullptr, false}, {"", false}, {"0", false}, {"1", true}, {"yes", true}, {"00", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pValue ? c.m_pValue : "unset");
        std::filesystem::remove(g_Marker);
        fflush(nullptr);
        const pid_t child = fork();
        if (child == 0)
        {
            SetSwitch(c.m_pValue);
            atexit(&WriteMarker);
            if (Platform::IsExitAfterFirstFrameSet() != c.m_bSet)
                _exit(3);
            Platform::OnFramePresented();
            exit(RETURNED);
        }
        ASSERT_GT(child, 0);
        int status = -1;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.m_bSet ? 0 : RETURNED);
        // The process ends at once: no exit handler runs.
        EXPECT_EQ(std::filesystem::exists(g_Marker), !c.m_bSet);
    }
}

} // namespace
