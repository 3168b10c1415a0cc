// The input layer: key and button edges, the keyboard event queue, the mouse position and wheel,
// touch and accelerometer holders, and the DirectInput drivers over the stand-in.
#include "AppTestSupport.h"

#include "engine/app/CallbackInputDrivers.h"
#include "engine/app/DirectInputDrivers.h"
#include "engine/app/DirectXDrivers.h"
#include "platform/directx/DirectInput.h"
#include "platform/kernel/Kernel.h"

#include <gtest/gtest.h>

namespace AppTest
{
namespace
{

using Engine::Input::SKeyboardEvent;

// An application with the window-message keyboard and mouse on a 640 x 480 screen.
class MessageInput : public ::testing::Test
{
protected:
    // Start-up must return exactly the expected value, and ASSERT_EQ ends the test at once
    // otherwise, so no later check runs against services that were never made.
    void SetUp() override
    {
        ASSERT_EQ(m_App.OnCreate(Engine::SERVICE_KEYBOARD | Engine::SERVICE_MOUSE | Engine::SERVICE_KEYBOARD_MESSAGES |
                                 Engine::SERVICE_MOUSE_MESSAGES | Engine::SERVICE_TOUCH_SCREEN |
                                 Engine::SERVICE_ACCELEROMETER),
                  0xC303);
        // Sets the clamping range of the mouse: positions stay within 0..639 and 0..479, as the
        // move table below relies on.
        Mouse().SetScreenSize(640, 480);
    }
    // The services are destroyed while m_App is still alive; the application itself goes with the
    // fixture.
    void TearDown() override { m_App.DestroyServices(false); }

    // Both accessors return references into the application's input manager, so each read sees the
    // state left by the latest PollInput.
    Engine::Input::CKeyboardState& Keyboard() { return m_App.GetInputManager().GetKeyboard(); }
    Engine::Input::CMouseState& Mouse() { return m_App.GetInputManager().GetMouse(); }

    // Declared before m_App, so the capture is built first and destroyed last, and it records log
    // output for the application's whole life, its destruction included.
    Tests::CLogCapture m_Log;
    CTestApplication m_App;
};

// Each row sends one event, then polls once; the three flags describe key 30 after that poll, so a
// row's event only shows up through PollInput.
TEST_F(MessageInput, AKeyIsPressedInTheFirstFrameItIsDownAndHeldAfterwards)
{
    const struct
    {
        std::function<void(CTestApplication&)> m_Event;
        bool m_bDown;
        bool m_bWasDown;
        bool m_bPressed;
    } frames[] = {
        {[](CTestApplication& a) { a.OnKeyDown(30); }, true, false, true},
        {[](CTestApplication&) {}, true, true, false},
        // Auto-repeat: another key-down of a held key is no new press.
        {[](CTestApplication& a) { a.OnKeyDown(30); }, true, true, false},
        {[](CTestApplication& a) { a.OnKeyUp(30); }, false, true, false},
        {[](CTestApplication&) {}, false, false, false},
    };
    // Counts the rows so a failing check names the frame it came from.
    int frame = 0;
    for (const auto& f : frames)
    {
        SCOPED_TRACE(frame++);
        f.m_Event(m_App);
        m_App.PollInput();
        EXPECT_EQ(Keyboard().IsKeyDown(30), f.m_bDown);
        EXPECT_EQ(Keyboard().WasKeyDown(30), f.m_bWasDown);
        EXPECT_EQ(Keyboard().IsKeyPressed(30), f.m_bPressed);
    }
}

// Codes -1, 256 and 300 fall outside the key table: they still enter the event queue in order, but
// no key state changes, while code 0 is inside and becomes down.
TEST_F(MessageInput, KeysOutsideTheTableAreQueuedButChangeNothing)
{
    for (int key : {-1, 300, 256})
        m_App.OnKeyDown(key);
    m_App.OnKeyDown(0);
    m_App.OnChar(u'\u00E9');
    m_App.OnKeyUp(-1);
    m_App.PollInput();
    // Starts at 1 because key 0 was pressed above and is checked separately.
    for (int key = 1; key < Engine::Input::KEY_COUNT; ++key)
        EXPECT_FALSE(Keyboard().IsKeyDown(key)) << key;
    EXPECT_TRUE(Keyboard().IsKeyDown(0));
    EXPECT_FALSE(Keyboard().IsKeyDown(-1));
    EXPECT_FALSE(Keyboard().IsKeyDown(300));
    // The first field is 1 for each OnKeyDown, 3 for OnChar and 2 for OnKeyUp; the events keep the
    // order of the calls, the out-of-range keys included.
    const std::vector<SKeyboardEvent> expected = {{1, -1, 0}, {1, 300, 0}, {1, 256, 0}, {1, 0, 0},
                                                  {3, 0, u'\u00E9'}, {2, -1, 0}};
    EXPECT_EQ(Keyboard().GetEvents(), expected);
}

// The movement is the difference between clamped positions: from (0, 5) a move to (700, 500) lands
// on (639, 479), so the movement is (639, 474), not (700, 495).
TEST_F(MessageInput, TheMousePositionIsClampedAndTheMovementIsWhatWasApplied)
{
    const struct
    {
        int m_nX;
        int m_nY;
        int m_nExpectedX;
        int m_nExpectedY;
        int m_nDX;
        int m_nDY;
    } moves[] = {
        {10, 10, 10, 10, 10, 10},
        {-20, 5, 0, 5, -10, -5},
        {700, 500, 639, 479, 639, 474},
        {639, 479, 639, 479, 0, 0},
    };
    // Rows run in order on one mouse, so each row's movement is measured from the previous row's
    // clamped position.
    for (const auto& m : moves)
    {
        SCOPED_TRACE(m.m_nX);
        m_App.OnMouseMove(m.m_nX, m.m_nY);
        m_App.PollInput();
        EXPECT_EQ(Mouse().GetX(), m.m_nExpectedX);
        EXPECT_EQ(Mouse().GetY(), m.m_nExpectedY);
        EXPECT_EQ(Mouse().GetDX(), m.m_nDX);
        EXPECT_EQ(Mouse().GetDY(), m.m_nDY);
    }
}

// Turns received between two polls add up (120 + 120 = 240) and are reported by one poll only; the
// total keeps the sum of everything reported, 240 - 120 = 120.
TEST_F(MessageInput, WheelTurnsOfAFrameAddUpAndAreReportedOnce)
{
    m_App.OnMouseWheel(120);
    m_App.OnMouseWheel(120);
    m_App.PollInput();
    EXPECT_EQ(Mouse().GetWheelDelta(), 240);
    m_App.PollInput();
    EXPECT_EQ(Mouse().GetWheelDelta(), 0);
    m_App.OnMouseWheel(-120);
    m_App.PollInput();
    EXPECT_EQ(Mouse().GetWheelDelta(), -120);
    EXPECT_EQ(Mouse().GetWheelTotal(), 120);
}

// Button 1 is known; 5 and -1 are dropped without touching any button, and button 0 stays up.
TEST_F(MessageInput, ButtonsHaveEdgesAndUnknownButtonsAreIgnored)
{
    m_App.OnMouseButtonDown(1);
    m_App.OnMouseButtonDown(5);
    m_App.OnMouseButtonDown(-1);
    m_App.PollInput();
    EXPECT_TRUE(Mouse().IsButtonPressed(1));
    EXPECT_FALSE(Mouse().IsButtonDown(0));
    EXPECT_FALSE(Mouse().IsButtonDown(5));
    // A second poll with no new message turns the press into a plain hold.
    m_App.PollInput();
    EXPECT_TRUE(Mouse().IsButtonDown(1));
    EXPECT_FALSE(Mouse().IsButtonPressed(1));
    // After the release the previous poll's state is still readable through WasButtonDown.
    m_App.OnMouseButtonUp(1);
    m_App.PollInput();
    EXPECT_FALSE(Mouse().IsButtonDown(1));
    EXPECT_TRUE(Mouse().WasButtonDown(1));
}

// The two messages a key or button case can send; the test maps them to key or mouse-button calls.
enum EMessage
{
    DOWN,
    UP
};

// Makes count taps, that is 2 * count messages, each DOWN followed by UP.
std::vector<EMessage> Taps(int count)
{
    std::vector<EMessage> messages;
    for (int i = 0; i < count; ++i)
        messages.insert(messages.end(), {DOWN, UP});
    return messages;
}

// `edges` polls down and up by turns from a press, then one up.
std::vector<bool> Alternating(int edges)
{
    // For example Alternating(3) gives {true, false, true, false}: the edges, starting with a
    // press, then a final poll that sees the key or button up.
    std::vector<bool> polls;
    for (int i = 0; i < edges; ++i)
        polls.push_back(i % 2 == 0);
    polls.push_back(false);
    return polls;
}

// Key and button messages that arrive between two polls keep their edges in order: each poll reports
// one more of them, so a tap is a press, then a release, two taps in one long frame are two presses
// and releases, and a quick release and press of a held key or button is a release, then a press.
// A program that does not poll keeps the last edges only.
TEST_F(MessageInput, KeyAndButtonMessagesBetweenTwoPollsAreReportedAsOneEdgeAPoll)
{
    // before is sent and settled by one poll; between arrives before the polls under test; polls
    // lists the expected down state after each of those polls.
    const struct
    {
        const char* name;
        std::vector<EMessage> before;
        std::vector<EMessage> between;
        std::vector<bool> polls;
    } cases[] = {
        {"a tap", {}, {DOWN, UP}, {true, false, false}},
        {"a held press", {}, {DOWN}, {true, true}},
        {"a repeated down of a held one", {DOWN}, {DOWN, DOWN}, {true, true}},
        {"a quick release and press of a held one", {DOWN}, {UP, DOWN}, {false, true, true}},
        {"a quick release, press and release", {DOWN}, {UP, DOWN, UP}, {false, true, false, false}},
        {"a release of a held one", {DOWN}, {UP}, {false, false}},
        {"two taps", {}, {DOWN, UP, DOWN, UP}, {true, false, true, false, false}},
        {"three taps and a held press", {}, {DOWN, UP, DOWN, UP, DOWN, UP, DOWN},
         {true, false, true, false, true, false, true, true}},
        {"more taps than are kept", {}, Taps(20), Alternating(16)},
    };
    // Key code 1 on the keyboard run; the mouse run uses button 0 instead.
    const int escape = 1;
    for (const bool keyboard : {true, false})
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(keyboard ? "key: " : "button: ") + c.name);
            // A fresh application per case, so edges left over from one case cannot show up in the
            // next.
            CTestApplication application;
            const int mask = keyboard ? Engine::SERVICE_KEYBOARD | Engine::SERVICE_KEYBOARD_MESSAGES
                                      : Engine::SERVICE_MOUSE | Engine::SERVICE_MOUSE_MESSAGES;
            // Only the services of the device under test are started, and they must all be
            // reported back.
            ASSERT_EQ(application.OnCreate(mask), mask);
            Engine::Input::CKeyboardState& keys = application.GetInputManager().GetKeyboard();
            Engine::Input::CMouseState& mouse = application.GetInputManager().GetMouse();
            auto send = [&](const std::vector<EMessage>& messages) {
                for (EMessage message : messages)
                {
                    if (keyboard)
                        message == DOWN ? application.OnKeyDown(escape) : application.OnKeyUp(escape);
                    else
                        message == DOWN ? application.OnMouseButtonDown(0) : application.OnMouseButtonUp(0);
                }
            };
            // Sending before and polling once settles a held key or button before the messages
            // under test arrive.
            send(c.before);
            application.PollInput();
            send(c.between);
            // Each poll is checked against its own expected state, so the order of the reported
            // edges is tested, not only the final state.
            for (size_t poll = 0; poll < c.polls.size(); ++poll)
            {
                application.PollInput();
                EXPECT_EQ(keyboard ? keys.IsKeyDown(escape) : mouse.IsButtonDown(0), c.polls[poll]) << "poll " << poll;
            }
            application.DestroyServices(false);
        }
    }
}

// A button's press and release are reported where the mouse was at their messages, also when the
// mouse moved on before the poll (a click on a slow frame, or a synthetic click that parks the
// mouse at once); the poll after them moves on to where the mouse is.
TEST_F(MessageInput, ButtonEdgesAreReportedWhereTheyHappened)
{
    // One message between polls: a move carries a position; a down or up uses the position of the
    // latest move.
    struct SMessage
    {
        char kind; // 'm' move, 'd' down, 'u' up
        int x = 0;
        int y = 0;
    };
    // The expected position and down state of button 0 after one poll.
    struct SPoll
    {
        int x;
        int y;
        bool down;
    };
    const struct
    {
        const char* name;
        std::vector<SMessage> between;
        std::vector<SPoll> polls;
    } cases[] = {
        {"a click, then the mouse parked",
         {{'m', 100, 50}, {'d'}, {'u'}, {'m', 0, 0}},
         {{100, 50, true}, {100, 50, false}, {0, 0, false}}},
        {"a press, a drag and a release",
         {{'m', 100, 50}, {'d'}, {'m', 200, 60}, {'u'}, {'m', 300, 70}},
         {{100, 50, true}, {200, 60, false}, {300, 70, false}}},
        {"a press held while the mouse moves on",
         {{'m', 100, 50}, {'d'}, {'m', 200, 60}},
         {{100, 50, true}, {200, 60, true}, {200, 60, true}}},
        {"a plain move", {{'m', 30, 40}}, {{30, 40, false}, {30, 40, false}}},
        {"two clicks at two places, the mouse parked after each",
         {{'m', 100, 50}, {'d'}, {'u'}, {'m', 0, 0}, {'m', 300, 70}, {'d'}, {'u'}, {'m', 0, 0}},
         {{100, 50, true}, {100, 50, false}, {300, 70, true}, {300, 70, false}, {0, 0, false}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTestApplication application;
        const int mask = Engine::SERVICE_MOUSE | Engine::SERVICE_MOUSE_MESSAGES;
        ASSERT_EQ(application.OnCreate(mask), mask);
        Engine::Input::CMouseState& mouse = application.GetInputManager().GetMouse();
        // Gives a clamping range that holds every position used in the cases.
        mouse.SetScreenSize(640, 480);
        // Starts every case from a known position, already polled, so the first poll under test
        // reports only the case's messages.
        application.OnMouseMove(10, 10);
        application.PollInput();
        for (const SMessage& message : c.between)
        {
            if (message.kind == 'm')
                application.OnMouseMove(message.x, message.y);
            else
                message.kind == 'd' ? application.OnMouseButtonDown(0) : application.OnMouseButtonUp(0);
        }
        for (size_t poll = 0; poll < c.polls.size(); ++poll)
        {
            application.PollInput();
            EXPECT_EQ(mouse.GetX(), c.polls[poll].x) << "poll " << poll;
            EXPECT_EQ(mouse.GetY(), c.polls[poll].y) << "poll " << poll;
            EXPECT_EQ(mouse.IsButtonDown(0), c.polls[poll].down) << "poll " << poll;
        }
        application.DestroyServices(false);
    }
}

// OnActivate(true) polls the mouse itself: the position from the move is readable without a
// PollInput call.
TEST_F(MessageInput, ActivationPollsTheMouseSoItsPositionIsCurrent)
{
    m_App.OnMouseMove(100, 200);
    m_App.OnActivate(true);
    EXPECT_EQ(Mouse().GetX(), 100);
    EXPECT_EQ(Mouse().GetY(), 200);
    EXPECT_TRUE(m_App.HasBecomeActive());
    // Going inactive clears the became-active flag; the became-inactive flag lasts until the next
    // BeginMessagePump.
    m_App.OnActivate(false);
    EXPECT_TRUE(m_App.HasBecomeInactive());
    EXPECT_FALSE(m_App.HasBecomeActive());
    m_App.BeginMessagePump();
    EXPECT_FALSE(m_App.HasBecomeInactive());
}

// The touch list reaches the touch driver unchanged, in order.
TEST_F(MessageInput, TouchesAndTheNullAccelerometerArePassedThrough)
{
    const std::vector<Engine::Input::STouch> touches = {{1, 10, 20, 0}, {2, 30, 40, 1}};
    m_App.OnTouch(touches);
    std::vector<Engine::Input::STouch> read;
    m_App.GetInputManager().GetTouch().GetDriver()->GetTouches(read);
    EXPECT_EQ(read, touches);

    // The preset nonzero values show that the poll overwrites the holder: with the null
    // accelerometer every field reads zero, whatever OnAccelerometer passed.
    Engine::Input::CAccelerometerHolder& accelerometer = m_App.GetInputManager().GetAccelerometer();
    accelerometer.m_fX = 5.0f;
    accelerometer.m_nSecond = 3;
    m_App.OnAccelerometer(1.0f, 2.0f, 3.0f, 4, 5);
    m_App.PollInput();
    EXPECT_EQ(accelerometer.m_fX, 0.0f);
    EXPECT_EQ(accelerometer.m_nSecond, 0);
}

TEST_F(MessageInput, LeavingTheWindowCancelsAControlsMouseCapture)
{
    // A separate application that starts only the controls service, whose manager must be the test
    // double for the cast to succeed.
    CTestApplication application;
    application.OnCreate(Engine::SERVICE_CONTROLS);
    auto* controls = dynamic_cast<CControlsManagerDouble*>(application.GetControlsManager());
    ASSERT_NE(controls, nullptr);
    // With no capture in progress, leaving the window does not cancel anything.
    application.OnMouseLeave();
    EXPECT_FALSE(m_Log.Contains("CancelCapture"));
    controls->m_bCapture = true;
    application.OnMouseLeave();
    EXPECT_TRUE(m_Log.Contains("controls manager: CancelCapture")) << m_Log.Text();
    application.DestroyServices(false);
}

// Each callback driver accepts only its own parameter type; the keyboard also refuses a null
// pointer.
TEST(CallbackDrivers, EachDriverWantsItsOwnParameters)
{
    Engine::Input::Drivers::Callback::CKeyboard keyboard;
    Engine::Input::Drivers::Callback::CMouse mouse(nullptr);
    const Engine::Input::Drivers::Callback::CKeyboard::CParams keyboardParams;
    const Engine::Input::Drivers::Callback::CMouse::CParams mouseParams;
    EXPECT_TRUE(keyboard.Init(&keyboardParams));
    EXPECT_FALSE(keyboard.Init(&mouseParams));
    EXPECT_FALSE(keyboard.Init(nullptr));
    EXPECT_TRUE(mouse.Init(&mouseParams));
    EXPECT_FALSE(mouse.Init(&keyboardParams));
}

// ---------------------------------------------------------------------------------------------
// DirectInput drivers over the stand-in, on a real (dummy-video) window in the foreground.

class DirectInputDrivers : public CAppFixture
{
protected:
    // The window is made to count as foreground and a graphics window is created, so the drivers
    // below have a real window handle to bind to.
    void SetUp() override
    {
        CAppFixture::SetUp();
        Platform::SetForegroundOverride(true);
        Engine::Graphics::CGraphics::CParams params;
        params.m_nWidth = 320;
        params.m_nHeight = 240;
        m_App.InitGraphicsWindow(nullptr, params, Engine::GRAPHICS_FEATURES_ALL, Engine::NO_VIDEO_MEMORY_RULE);
        m_hWnd = m_App.GetWindow().GetHandle();
        ASSERT_NE(m_hWnd, nullptr);
    }
    // Services go first, then the fixture's own teardown, the reverse of SetUp.
    void TearDown() override
    {
        m_App.DestroyServices(false);
        CAppFixture::TearDown();
    }

    Tests::CLogCapture m_Log;
    CTestApplication m_App;
    HWND m_hWnd = nullptr;
};

// Only bit 7 of a device byte counts: 0x80 and 0xFF read as 1, 0x7F reads as 0.
TEST_F(DirectInputDrivers, TheKeyboardReportsBit7OfTheDeviceState)
{
    Engine::Input::Drivers::DirectInput::CKeyboard keyboard;
    const Engine::Input::Drivers::DirectInput::CKeyboard::CParams params(false, m_hWnd);
    ASSERT_TRUE(keyboard.Init(&params)) << m_Log.Text();
    BYTE state[256] = {};
    state[0x1E] = 0x80;
    state[0xC8] = 0xFF;
    state[0x10] = 0x7F;
    Platform::SetDirectInputKeyboardState(state);
    BYTE keys[256];
    ASSERT_TRUE(keyboard.GetState(keys));
    for (int key = 0; key < 256; ++key)
        EXPECT_EQ(keys[key], key == 0x1E || key == 0xC8 ? 1 : 0) << key;
    // Releasing the only driver brings the shared DirectInput reference count back to zero.
    keyboard.Release();
    EXPECT_EQ(Engine::CDirectXDrivers::GetDirectInputReferences(), 0);
}

// The movement and wheel are passed through as given; a button reads 1 when bit 7 of its byte is
// set.
TEST_F(DirectInputDrivers, TheMouseReportsMovementWheelAndButtons)
{
    Engine::Input::Drivers::DirectInput::CMouse mouse;
    const Engine::Input::Drivers::DirectInput::CMouse::CParams params(true, m_hWnd);
    ASSERT_TRUE(mouse.Init(&params)) << m_Log.Text();
    DIMOUSESTATE2 state{};
    state.lX = 5;
    state.lY = -3;
    state.lZ = 120;
    state.rgbButtons[0] = 0x80;
    state.rgbButtons[2] = 0x80;
    Platform::SetDirectInputMouseState(&state);
    int dx = 0;
    int dy = 0;
    int wheel = 0;
    BYTE buttons[3];
    // The rectangle 0, 0, 320, 240 matches the window created in SetUp.
    ASSERT_TRUE(mouse.GetState(0, 0, 320, 240, dx, dy, wheel, buttons));
    EXPECT_EQ(dx, 5);
    EXPECT_EQ(dy, -3);
    EXPECT_EQ(wheel, 120);
    EXPECT_EQ(buttons[0], 1);
    EXPECT_EQ(buttons[1], 0);
    EXPECT_EQ(buttons[2], 1);
}

TEST_F(DirectInputDrivers, ALostDeviceIsAcquiredAgainABoundedNumberOfTimes)
{
    Engine::Input::Drivers::DirectInput::CKeyboard keyboard;
    const Engine::Input::Drivers::DirectInput::CKeyboard::CParams params(false, m_hWnd);
    ASSERT_TRUE(keyboard.Init(&params));
    BYTE state[256] = {};
    state[1] = 0x80;
    Platform::SetDirectInputKeyboardState(state);

    // A device that stays lost: the poll gives up and reports nothing instead of hanging.
    Platform::SetDirectInputLost(-1);
    BYTE keys[256];
    // Preset to 1 so the check below shows that a failed poll clears the keys rather than leaving
    // old data.
    keys[1] = 1;
    const int before = Platform::GetDirectInputAcquireCount();
    EXPECT_FALSE(keyboard.GetState(keys));
    // The poll tries to acquire again exactly MAX_REACQUIRE_ATTEMPTS times before giving up.
    EXPECT_EQ(Platform::GetDirectInputAcquireCount() - before,
              Engine::Input::Drivers::DirectInput::MAX_REACQUIRE_ATTEMPTS);
    EXPECT_EQ(keys[1], 0);

    // A device that comes back after two refusals: that frame is empty, the next one reads.
    Platform::SetDirectInputLost(2);
    EXPECT_FALSE(keyboard.GetState(keys));
    EXPECT_TRUE(keyboard.GetState(keys));
    EXPECT_EQ(keys[1], 1);

    // The mouse does the same and zeroes its movement and buttons.
    Engine::Input::Drivers::DirectInput::CMouse mouse;
    const Engine::Input::Drivers::DirectInput::CMouse::CParams mouseParams(false, m_hWnd);
    ASSERT_TRUE(mouse.Init(&mouseParams));
    Platform::SetDirectInputLost(-1);
    // Nonzero presets show that a failed mouse poll zeroes the movement and the buttons.
    int dx = 7;
    int dy = 7;
    int wheel = 0;
    BYTE buttons[3] = {1, 1, 1};
    EXPECT_FALSE(mouse.GetState(0, 0, 320, 240, dx, dy, wheel, buttons));
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
    EXPECT_EQ(buttons[0] | buttons[1] | buttons[2], 0);
}

} // namespace
} // namespace AppTest
