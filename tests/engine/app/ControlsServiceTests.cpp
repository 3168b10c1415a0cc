// The controls service of the standard application: the real controls manager made at the start,
// its desktop over the screen, and the application's input reaching the controls.
#include "AppTestSupport.h"

#include "engine/app/ControlsAccess.h"
#include "engine/controls/Button.h"
#include "engine/controls/Desktop.h"
#include "engine/controls/LocaleManager.h"
#include "tests/support/LogCapture.h"
#include "tests/support/NullGraphics.h"

#include <gtest/gtest.h>

namespace AppTest
{
namespace
{
using Engine::ref_ptr;
using namespace Engine::Controls;

// A control that notes the clicks and characters it receives.
class CNoting : public CBaseControl
{
public:
    std::vector<std::string> events;
    bool OnLButtonDown(int x, int y, int, int) override
    {
        events.push_back("down " + std::to_string(x) + "," + std::to_string(y));
        return true;
    }
    bool OnChar(char16_t character, int) override
    {
        events.push_back(std::string("char ") + char(character));
        return true;
    }
};

TEST(ControlsService, TheStartMakesADesktopOverTheScreenThatHearsTheApplicationsInput)
{
    Tests::CLogCapture log;
    CTestApplication application;
    application.m_bRealControls = true;
    application.AttachGraphics(new Tests::CNullGraphics(640, 480, &application.GetWindow()));
    const int mask = Engine::SERVICE_KEYBOARD | Engine::SERVICE_MOUSE | Engine::SERVICE_KEYBOARD_MESSAGES |
                     Engine::SERVICE_MOUSE_MESSAGES | Engine::SERVICE_CONTROLS;
    EXPECT_EQ(application.OnCreate(mask), mask);
    EXPECT_TRUE(log.Contains("Initializing Controls")) << log.Text();

    auto* service = dynamic_cast<CControlsManagerService*>(application.GetControlsManager());
    ASSERT_NE(service, nullptr);
    CControlsManager& manager = service->GetManager();
    ref_ptr<CDesktop> desktop = manager.GetDesktop();
    ASSERT_TRUE(desktop);
    EXPECT_EQ(desktop->GetWindowRect(), Engine::Geometry::CRect(0, 0, 640, 480));
    EXPECT_EQ(FindInputSource(application.GetGraphics()), static_cast<IControlsInputSource*>(&application));

    ref_ptr<CNoting> control = new CNoting();
    control->Create(&manager, desktop.Get(), 10, 10, 100, 100, "", STYLE_VISIBLE, 0);
    application.OnMouseMove(50, 60);
    application.OnMouseButtonDown(0);
    application.PollInput();
    application.GetControlsManager()->ProcessInput();
    EXPECT_EQ(manager.GetFocus(), control.Get());
    application.OnChar(u'q');
    application.OnMouseButtonUp(0);
    application.PollInput();
    application.GetControlsManager()->ProcessInput();
    EXPECT_EQ(control->events, (std::vector<std::string>{"down 40,50", "char q"}));
    EXPECT_TRUE(application.GetInputManager().GetKeyboard().GetEvents().empty()) << "the controls took the key queue";

    // The mouse leaving the window cancels a capture.
    manager.SetCaptureControl(control.Get());
    application.OnMouseLeave();
    EXPECT_EQ(manager.GetCapture(), nullptr);

    application.DestroyServices(false);
    EXPECT_EQ(application.GetControlsManager(), nullptr);
    EXPECT_EQ(control->GetStyle(), 0u) << "the desktop was closed with its tree";
}

// A parent that notes the commands of its children.
class CCommands : public CBaseControl
{
public:
    std::vector<int> commands;
    bool OnCommand(int id, int) override
    {
        commands.push_back(id);
        return true;
    }
};

// A tap (press and release between two polls, as a touchpad or a synthetic click gives them) is a
// press at the first poll and a release at the next: the button under it clicks once, also when
// the mouse has moved off it before the poll (a slow frame). A press on the button released off it
// clicks nothing.
TEST(ControlsService, ATapBetweenTwoPollsClicksAButtonOnce)
{
    const struct
    {
        const char* name;
        int releaseX; // where the button goes up, then where the mouse goes before the poll
        int parkX;
        int clicks;
    } cases[] = {
        {"a tap", 140, 140, 1},
        {"a tap, the mouse moved away before the poll", 140, 400, 1},
        {"a press on the button released off it", 400, 400, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTestApplication application;
        application.m_bRealControls = true;
        application.AttachGraphics(new Tests::CNullGraphics(640, 480, &application.GetWindow()));
        const int mask = Engine::SERVICE_MOUSE | Engine::SERVICE_MOUSE_MESSAGES | Engine::SERVICE_CONTROLS;
        ASSERT_EQ(application.OnCreate(mask), mask);
        auto* service = dynamic_cast<CControlsManagerService*>(application.GetControlsManager());
        ASSERT_NE(service, nullptr);
        CControlsManager& manager = service->GetManager();
        ref_ptr<CCommands> parent = new CCommands();
        parent->Create(&manager, manager.GetDesktop().Get(), 0, 0, 640, 480, "", STYLE_VISIBLE, 0);
        ref_ptr<CButton> button = new CButton();
        button->Create(&manager, parent.Get(), 100, 100, 80, 30, "OK", CButton::DEFAULT_STYLE, 7);
        auto frame = [&] {
            application.PollInput();
            application.GetControlsManager()->ProcessInput();
        };
        application.OnMouseMove(5, 5);
        frame();
        application.OnMouseMove(140, 115);
        application.OnMouseButtonDown(0);
        application.OnMouseMove(c.releaseX, 115);
        application.OnMouseButtonUp(0);
        application.OnMouseMove(c.parkX, 115);
        frame();
        EXPECT_TRUE(parent->commands.empty()) << "a button clicks at the release";
        for (int more = 0; more < 3; ++more)
            frame();
        EXPECT_EQ(parent->commands, std::vector<int>(size_t(c.clicks), 7));
        application.DestroyServices(false);
    }
}

TEST(ControlsService, TheBuilderServiceIsBoundToTheControlsManagerWithoutALocale)
{
    const int mask = Engine::SERVICE_CONTROLS | Engine::SERVICE_CONTROLS_BUILDER;
    {
        Tests::CLogCapture log;
        CTestApplication application;
        application.m_bRealControls = true;
        application.m_bRealBuilder = true;
        application.AttachGraphics(new Tests::CNullGraphics(640, 480, &application.GetWindow()));
        EXPECT_EQ(application.OnCreate(mask), mask);
        EXPECT_TRUE(log.Contains("Initializing Controls Builder")) << log.Text();
        auto* controls = dynamic_cast<CControlsManagerService*>(application.GetControlsManager());
        auto* builder = dynamic_cast<CControlsBuilderService*>(application.GetControlsBuilder());
        ASSERT_NE(controls, nullptr);
        ASSERT_NE(builder, nullptr);
        EXPECT_EQ(builder->GetBuilder().GetControlsManager(), &controls->GetManager());
        EXPECT_EQ(builder->GetBuilder().GetLocaleManager(), nullptr) << "the game hands the locale over later";
        Engine::CLocaleManager locale;
        builder->GetBuilder().SetLocaleManager(&locale);
        EXPECT_EQ(builder->GetBuilder().GetLocaleManager(), &locale);
        application.DestroyServices(false);
        EXPECT_EQ(application.GetControlsBuilder(), nullptr);
    }
    // Without the controls service there is no manager to bind: the builder service does not start.
    CTestApplication application;
    application.m_bHasControls = false;
    application.m_bRealBuilder = true;
    application.AttachGraphics(new Tests::CNullGraphics(640, 480, &application.GetWindow()));
    EXPECT_EQ(application.OnCreate(mask), 0);
    EXPECT_EQ(application.GetControlsBuilder(), nullptr);
    application.DestroyServices(false);
}

} // namespace
} // namespace AppTest
