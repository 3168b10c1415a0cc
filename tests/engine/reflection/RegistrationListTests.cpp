// The registration list: stages run in their fixed order, a contribution added again runs once,
// and one added to a second stage is refused. The pass runs in a child process, since the test
// program's own pass has already declared the core types.

#include "engine/reflection/Registration.h"
#include "tests/support/ThrownMessage.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>

using namespace Engine::Reflection;

namespace
{

std::string g_Calls;

void First()
{
    g_Calls += "first ";
}

void Second()
{
    g_Calls += "second ";
}

void Game()
{
    g_Calls += "game ";
}

// Runs the list's pass in a child process and returns the calls it made, in order.
std::string CallsOfRun(const CRegistrationList& list)
{
    int channel[2];
    if (pipe(channel) != 0)
        return "no pipe";
    const pid_t child = fork();
    if (child == 0)
    {
        close(channel[0]);
        g_Calls.clear();
        list.Run();
        const bool written = write(channel[1], g_Calls.data(), g_Calls.size()) == static_cast<ssize_t>(g_Calls.size());
        _exit(written ? 0 : 1);
    }
    close(channel[1]);
    std::string calls;
    char buffer[256];
    for (ssize_t got; (got = read(channel[0], buffer, sizeof(buffer))) > 0;)
        calls.append(buffer, static_cast<size_t>(got));
    close(channel[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "child failed";
    return calls;
}

} // namespace

TEST(RegistrationList, AContributionAddedAgainToItsStageRunsOnceAtItsFirstPlace)
{
    struct
    {
        const char* name;
        CRegistrationList list;
        const char* calls;
    } cases[] = {
        {"each once", CRegistrationList().Add(REGISTRATION_SCENE, &First).Add(REGISTRATION_SCENE, &Second),
         "first second "},
        {"the first again after the second",
         CRegistrationList().Add(REGISTRATION_SCENE, &First).Add(REGISTRATION_SCENE, &Second).Add(REGISTRATION_SCENE, &First),
         "first second "},
        // A program's list that already holds what the entry point adds beside it.
        {"two lists of the same contributions",
         CRegistrationList()
             .Add(REGISTRATION_SCENE, &Second)
             .Add(REGISTRATION_GAME_CLASSES, &Game)
             .Add(REGISTRATION_SCENE, &First)
             .Add(REGISTRATION_SCENE, &Second)
             .Add(REGISTRATION_SCENE, &First),
         "game second first "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CallsOfRun(c.list), c.calls) << c.name;
}

TEST(RegistrationList, AContributionAddedToASecondStageIsRefused)
{
    CRegistrationList list;
    list.Add(REGISTRATION_SCENE, &First);
    EXPECT_EQ(Tests::ThrownMessage([&] { list.Add(REGISTRATION_MESH_MODIFIERS, &First); }),
              "CRegistrationList::Add(...) : FAILED : Registration already added to stage 5, not also to stage 9");
    // The list is as it was.
    EXPECT_EQ(CallsOfRun(list), "first ");
}
