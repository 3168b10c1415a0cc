// The game stage in the program's start: a name held twice ends the start before the application
// is made, with the registry's message shown and the exit code -1. Run in a fresh copy of this
// program that leaves its registration pass to the test.
#include "engine/app/ApplicationMain.h"
#include "engine/reflection/Reflector.h"
#include "game/screens/GameReflection.h"
#include "platform/windows/Dialogs.h"
#include "tests/game/screens/ScreensTestRegistration.h"
#include "tests/game/screens/SelfRun.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

// Set in the copy: the file that takes its standard error.
constexpr const char* DUPLICATE_START_VARIABLE = "MORAVEL_SCREENS_DUPLICATE_START";

// A class of another program part that claims a game class's name.
class CImpostor
{
public:
    virtual ~CImpostor() = default;
};

void DeclareImpostor()
{
    Engine::Reflection::Declare<CImpostor>("CPuzzleDlg");
}

int g_nFactoryCalls = 0;
Engine::CStdApplication* CountingFactory()
{
    ++g_nFactoryCalls;
    return nullptr;
}

TEST(GameStart, ANameHeldTwiceEndsTheStartWithTheRegistrysMessage)
{
    if (const char* errors = getenv(DUPLICATE_START_VARIABLE))
    {
        if (!freopen(errors, "w", stderr))
            _exit(3);
        Platform::SetDialogAnswer(1);
        Engine::Reflection::CRegistrationList list;
        list.Add(Engine::Reflection::REGISTRATION_GAME_CLASSES, &DeclareImpostor);
        AddGameRegistrations(list);
        const int code = Engine::ApplicationMain(nullptr, "", &CountingFactory, list);
        fprintf(stderr, "exit code %d, factory calls %d\n", code, g_nFactoryCalls);
        fflush(stderr);
        _exit(code & 0xFF);
    }
    Tests::CTestFolder folder;
    const std::string errors = folder.File("stderr.txt");
    const int status = DialogTest::RunTestInCopy("GameStart.ANameHeldTwiceEndsTheStartWithTheRegistrysMessage",
                                                  {{DUPLICATE_START_VARIABLE, errors}, {NO_REGISTRATION_VARIABLE, "1"}});
    EXPECT_EQ(status, 255);
    const std::string text = DialogTest::ReadWholeFile(errors);
    EXPECT_NE(text.find("Duplicate type name found 'CPuzzleDlg'"), std::string::npos) << text;
    EXPECT_NE(text.find("exit code -1, factory calls 0"), std::string::npos) << text;
}

} // namespace
