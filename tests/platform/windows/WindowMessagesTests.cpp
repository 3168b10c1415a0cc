// Windows, the message queue and the messages a window procedure receives, under SDL's dummy
// driver. The scripted input here also runs under Xvfb (XvfbTest.cpp).
#include "tests/platform/windows/UiTestSupport.h"

#include "platform/kernel/Kernel.h"
#include "tests/support/WaitFor.h"

#include <atomic>
#include <thread>
#include <unistd.h>

namespace PlatformTest
{
namespace
{
// Flag bits for KeyBits and KeyUpBits in the expected key messages.
constexpr LPARAM Alt = KF_ALTDOWN_BIT;
constexpr LPARAM Extended = KF_EXTENDED_BIT;

// Keyboard messages in the order the procedure got them. Only returns them message by message, so
// an interleaving of kinds is kept.
std::vector<SMessage> KeyMessages(const SRecorder& recorder)
{
    return recorder.Only({WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSCHAR});
}

std::vector<SMessage> MouseMessages(const SRecorder& recorder)
{
    return recorder.Only({WM_SETCURSOR, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP,
                          WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MOUSEWHEEL, WM_MOUSELEAVE, WM_CAPTURECHANGED});
}

// The lParam of WM_SETCURSOR: HTCLIENT in the low word, the mouse message that caused it in the
// high word.
LPARAM SetCursorFor(UINT mouseMessage)
{
    return MAKELPARAM(HTCLIENT, mouseMessage);
}
}

// Four stages: keys, mouse, focus, closing. Each stage pushes SDL events, pumps, compares the
// filtered messages with a list, then clears the log. The window must be at least 100 x 100
// because the script places the pointer at 60, 60 as inside and 300, 300 as outside under capture.
void RunInputScript(HWND window, SRecorder& recorder)
{
    ASSERT_TRUE(IsWindow(window));
    PumpAll();
    // Tracking was armed in WM_CREATE while the pointer was not over the hidden window: Windows
    // answers that with WM_MOUSELEAVE at once.
    EXPECT_TRUE(recorder.mouseOutside);
    // CreateRecordingWindow passes the recorder itself as lpCreateParams.
    EXPECT_EQ(recorder.createParam, &recorder);
    // Drops the creation messages so that only the script's messages are compared.
    recorder.messages.clear();

    // Keys: plain, typed, auto-repeated; Alt+Enter and Alt alone; the generic modifier codes; the
    // control characters Windows makes from key-downs; text beyond ASCII and beyond the BMP.
    PushKey(window, true, SDL_SCANCODE_A, SDLK_a, KMOD_NONE);
    // Text becomes WM_CHAR with an lParam of 1, carrying no scan code. It lands between the key's
    // down and up, as pushed.
    PushText(window, "a");
    PushKey(window, false, SDL_SCANCODE_A, SDLK_a, KMOD_NONE);
    PushKey(window, true, SDL_SCANCODE_A, SDLK_a, KMOD_NONE);
    // The repeat flag of the SDL event becomes KF_REPEAT_BIT in the key-down's lParam.
    PushKey(window, true, SDL_SCANCODE_A, SDLK_a, KMOD_NONE, true);
    PushKey(window, false, SDL_SCANCODE_A, SDLK_a, KMOD_NONE);
    // With Alt held, Alt and Enter come as WM_SYSKEYDOWN and WM_SYSKEYUP with the Alt bit. Alt's
    // own release after Enter is a plain WM_KEYUP without it. Alt pressed and released alone ends
    // with WM_SYSKEYUP carrying the Alt bit.
    PushKey(window, true, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT);
    PushKey(window, true, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
    PushKey(window, false, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
    PushKey(window, false, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_NONE);
    PushKey(window, true, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT);
    PushKey(window, false, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_NONE);
    // The sided modifiers map to the generic VK_SHIFT and VK_CONTROL. Right Ctrl keeps scan code
    // 0x1D and adds the Extended bit.
    PushKey(window, true, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT);
    PushKey(window, false, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_NONE);
    PushKey(window, true, SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_RCTRL);
    PushKey(window, false, SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_NONE);
    // These key-downs make WM_CHAR 8, 9, 13 and 27 on their own, with no text pushed. Each carries
    // the key-down's lParam.
    PushKey(window, true, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE);
    PushKey(window, true, SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE);
    PushKey(window, true, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE);
    PushKey(window, true, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE);
    // A single text event becomes one WM_CHAR per UTF-16 unit. The character beyond the BMP
    // arrives as the surrogate pair 0xD83D, 0xDE00 at the end of the expected list.
    PushText(window, "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"); // é € 😀
    PumpAll();
    // KeyBits packs a repeat count of 1, the scan code from bit 16, and the given flags. KeyUpBits
    // adds the repeat and up bits.
    const std::vector<SMessage> keys = {
        {WM_KEYDOWN, 'A', KeyBits(0x1E)},
        {WM_CHAR, 'a', 1},
        {WM_KEYUP, 'A', KeyUpBits(0x1E)},
        {WM_KEYDOWN, 'A', KeyBits(0x1E)},
        {WM_KEYDOWN, 'A', KeyBits(0x1E, KF_REPEAT_BIT)},
        {WM_KEYUP, 'A', KeyUpBits(0x1E)},
        {WM_SYSKEYDOWN, VK_MENU, KeyBits(0x38, Alt)},
        {WM_SYSKEYDOWN, VK_RETURN, KeyBits(0x1C, Alt)},
        {WM_SYSKEYUP, VK_RETURN, KeyUpBits(0x1C, Alt)},
        {WM_KEYUP, VK_MENU, KeyUpBits(0x38)},
        {WM_SYSKEYDOWN, VK_MENU, KeyBits(0x38, Alt)},
        {WM_SYSKEYUP, VK_MENU, KeyUpBits(0x38, Alt)},
        {WM_KEYDOWN, VK_SHIFT, KeyBits(0x2A)},
        {WM_KEYUP, VK_SHIFT, KeyUpBits(0x2A)},
        {WM_KEYDOWN, VK_CONTROL, KeyBits(0x1D, Extended)},
        {WM_KEYUP, VK_CONTROL, KeyUpBits(0x1D, Extended)},
        {WM_KEYDOWN, VK_BACK, KeyBits(0x0E)},
        {WM_CHAR, 8, KeyBits(0x0E)},
        {WM_KEYDOWN, VK_TAB, KeyBits(0x0F)},
        {WM_CHAR, 9, KeyBits(0x0F)},
        {WM_KEYDOWN, VK_RETURN, KeyBits(0x1C)},
        {WM_CHAR, 13, KeyBits(0x1C)},
        {WM_KEYDOWN, VK_ESCAPE, KeyBits(0x01)},
        {WM_CHAR, 27, KeyBits(0x01)},
        {WM_CHAR, 0xE9, 1},
        {WM_CHAR, 0x20AC, 1},
        {WM_CHAR, 0xD83D, 1},
        {WM_CHAR, 0xDE00, 1},
    };
    // Compared as a whole list, so order, count and every lParam must all match.
    EXPECT_EQ(KeyMessages(recorder), keys);
    recorder.messages.clear();

    // Mouse: a move (WM_SETCURSOR first), a drag that leaves the client area under capture (signed
    // coordinates, no WM_SETCURSOR), the other buttons, the wheel, leaving and coming back.
    const WPARAM self = reinterpret_cast<WPARAM>(window);
    PushMotion(window, 10, 20);
    PushButton(window, true, SDL_BUTTON_LEFT, 10, 20);
    // The left button is down, so the procedure holds the capture. The move outside arrives with
    // negative client coordinates and no WM_SETCURSOR. The release ends the capture in the
    // procedure, which sends WM_CAPTURECHANGED.
    PushMotion(window, -5, -7, SDL_BUTTON_LMASK);
    PushButton(window, false, SDL_BUTTON_LEFT, -5, -7);
    PushButton(window, true, SDL_BUTTON_RIGHT, 30, 40);
    PushButton(window, false, SDL_BUTTON_RIGHT, 30, 40);
    PushButton(window, true, SDL_BUTTON_MIDDLE, 30, 40);
    PushButton(window, false, SDL_BUTTON_MIDDLE, 30, 40);
    // One notch becomes a delta of 120 in the high word of wParam, and -2 becomes -240. Unlike the
    // other mouse messages, the wheel's lParam is in screen coordinates: the last position, 30,
    // 40, through ClientToScreen.
    PushWheel(window, 1);
    PushWheel(window, -2);
    // The first leave sends WM_MOUSELEAVE, and the procedure sets mouseOutside.
    PushWindowEvent(window, SDL_WINDOWEVENT_LEAVE);
    PushWindowEvent(window, SDL_WINDOWEVENT_LEAVE); // tracking is one-shot: no second message
    PushWindowEvent(window, SDL_WINDOWEVENT_ENTER);
    // With no capture and mouseOutside set, this move calls TrackMouseEvent again, so a later
    // leave can be reported.
    PushMotion(window, 60, 60); // re-arms tracking in the procedure
    PushButton(window, true, SDL_BUTTON_LEFT, 60, 60);
    // It arrives after WM_CAPTURECHANGED, once the button-up below has released the capture.
    PushWindowEvent(window, SDL_WINDOWEVENT_LEAVE); // held back while the window has the capture
    // The capture takes the release to the window even at 300, 300, which is outside its client
    // area.
    PushButton(window, false, SDL_BUTTON_LEFT, 300, 300);
    PumpAll();
    POINT wheelPoint{30, 40};
    ClientToScreen(window, &wheelPoint);
    const LPARAM wheelAt = MAKELPARAM(wheelPoint.x, wheelPoint.y);
    const std::vector<SMessage> mouse = {
        {WM_SETCURSOR, self, SetCursorFor(WM_MOUSEMOVE)},
        {WM_MOUSEMOVE, 0, MAKELPARAM(10, 20)},
        {WM_SETCURSOR, self, SetCursorFor(WM_LBUTTONDOWN)},
        {WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20)},
        {WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(-5, -7)},
        {WM_LBUTTONUP, 0, MAKELPARAM(-5, -7)},
        {WM_CAPTURECHANGED, 0, 0},
        {WM_SETCURSOR, self, SetCursorFor(WM_RBUTTONDOWN)},
        {WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(30, 40)},
        {WM_SETCURSOR, self, SetCursorFor(WM_RBUTTONUP)},
        {WM_RBUTTONUP, 0, MAKELPARAM(30, 40)},
        {WM_SETCURSOR, self, SetCursorFor(WM_MBUTTONDOWN)},
        {WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(30, 40)},
        {WM_SETCURSOR, self, SetCursorFor(WM_MBUTTONUP)},
        {WM_MBUTTONUP, 0, MAKELPARAM(30, 40)},
        {WM_MOUSEWHEEL, MAKEWPARAM(0, 120), wheelAt},
        {WM_MOUSEWHEEL, MAKEWPARAM(0, -240), wheelAt},
        {WM_MOUSELEAVE, 0, 0},
        {WM_SETCURSOR, self, SetCursorFor(WM_MOUSEMOVE)},
        {WM_MOUSEMOVE, 0, MAKELPARAM(60, 60)},
        {WM_SETCURSOR, self, SetCursorFor(WM_LBUTTONDOWN)},
        {WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 60)},
        {WM_LBUTTONUP, 0, MAKELPARAM(300, 300)},
        {WM_CAPTURECHANGED, 0, 0},
        {WM_MOUSELEAVE, 0, 0},
    };
    EXPECT_EQ(MouseMessages(recorder), mouse);
    const std::vector<SMessage> moves = recorder.Only({WM_MOUSEMOVE});
    ASSERT_GE(moves.size(), 2u);
    // MAKELPARAM keeps only 16 bits. GET_X_LPARAM and GET_Y_LPARAM sign-extend them, so -5 and -7
    // come back as signed.
    EXPECT_EQ(GET_X_LPARAM(moves[1].lParam), -5);
    EXPECT_EQ(GET_Y_LPARAM(moves[1].lParam), -7);
    // The procedure released the capture on the last WM_LBUTTONUP.
    EXPECT_EQ(GetCapture(), nullptr);
    recorder.messages.clear();

    // Focus: activation only when it changes; the foreground follows it. (An X server may have
    // given the window the focus already: losing it first makes the start the same everywhere.)
    PushWindowEvent(window, SDL_WINDOWEVENT_FOCUS_LOST);
    PumpAll();
    recorder.messages.clear();
    // Two gains in a row give one WM_ACTIVATEAPP TRUE, and the two losses below give one FALSE.
    // Only a change of focus is reported.
    PushWindowEvent(window, SDL_WINDOWEVENT_FOCUS_GAINED);
    PushWindowEvent(window, SDL_WINDOWEVENT_FOCUS_GAINED);
    PumpAll();
    EXPECT_EQ(GetForegroundWindow(), window);
    EXPECT_EQ(GetActiveWindow(), window);
    PushWindowEvent(window, SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(window, SDL_WINDOWEVENT_FOCUS_LOST);
    PumpAll();
    // Losing the focus also clears the foreground window.
    EXPECT_EQ(GetForegroundWindow(), nullptr);
    const std::vector<SMessage> activation = {{WM_ACTIVATEAPP, TRUE, 0}, {WM_ACTIVATEAPP, FALSE, 0}};
    EXPECT_EQ(recorder.Only({WM_ACTIVATEAPP}), activation);

    // Closing asks the procedure, which keeps the window.
    PushWindowEvent(window, SDL_WINDOWEVENT_CLOSE);
    PumpAll();
    EXPECT_EQ(recorder.closes, 1);
    EXPECT_TRUE(IsWindow(window));
}

namespace
{
// Adds a way to open a window with an empty log to the dummy-video fixture.
class WindowMessagesTest : public CDummyVideoTest
{
protected:
    // A recording window of 120 x 100 at the origin, its creation messages taken and forgotten.
    HWND OpenQuietWindow()
    {
        HWND window = CreateRecordingWindow(m_recorder, 0, 0, 120, 100);
        EXPECT_NE(window, nullptr);
        // Taking and clearing the creation messages leaves each test only its own.
        PumpAll();
        m_recorder.messages.clear();
        return window;
    }
};

TEST_F(WindowMessagesTest, ScriptedInputReachesTheProcedureAsWindowsMessages)
{
    SRecorder& recorder = m_recorder;
    // 200 x 150 meets the script's minimum of 100 x 100.
    HWND window = CreateRecordingWindow(recorder, 0, 0, 200, 150);
    ASSERT_NE(window, nullptr);
    RunInputScript(window, recorder);
}

// A procedure that keeps every message and can refuse creation.
struct SCreation
{
    std::vector<UINT> messages;
    LRESULT createResult = 0;
    LONG_PTR extraDuringCreate = 0;
};

// Stores the create parameter in extra word 0 when WM_CREATE arrives, then finds its log there.
// Messages reaching it while the word is still 0 go to DefWindowProcA unlogged.
LRESULT CreationProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE)
        SetWindowLongPtrA(window, 0, reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams));
    auto* creation = reinterpret_cast<SCreation*>(GetWindowLongPtrA(window, 0));
    if (creation)
    {
        creation->messages.push_back(message);
        if (message == WM_CREATE)
        {
            creation->extraDuringCreate = GetWindowLongPtrA(window, 0);
            return creation->createResult;
        }
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Registers an ANSI class with 4 extra bytes. The result is not checked, so registering a name
// already taken leaves the first class in place.
void RegisterCreationClass(const char* name)
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &CreationProcedure;
    windowClass.cbWndExtra = 4;
    windowClass.lpszClassName = name;
    RegisterClassA(&windowClass);
}

TEST_F(WindowMessagesTest, CreationSendsCreateBeforeReturningAndKeepsAFullPointerInTheExtraWord)
{
    RegisterCreationClass("Creation Test Class");
    SCreation creation;
    // The class was registered in mixed case. Lookup here ignores case, as does the upper-case
    // duplicate refused further down.
    HWND window = CreateWindowExA(0, "creation test class", "", WS_POPUP, 0, 0, 64, 48, nullptr, nullptr, nullptr,
                                  &creation);
    ASSERT_NE(window, nullptr);
    ASSERT_FALSE(creation.messages.empty());
    EXPECT_EQ(creation.messages.front(), WM_CREATE);
    // All 64 bits survive, although the class asked for 4 extra bytes.
    EXPECT_EQ(creation.extraDuringCreate, reinterpret_cast<LONG_PTR>(&creation));
    // Slot 0 returns the full pointer. Index 4 lies inside the 4 bytes the class asked for, yet it
    // is refused with ERROR_INVALID_INDEX.
    EXPECT_EQ(GetWindowLongA(window, 0), reinterpret_cast<LONG_PTR>(&creation));
    EXPECT_EQ(GetWindowLongA(window, 4), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
    // A window made with CreateWindowExA is not a Unicode window.
    EXPECT_FALSE(IsWindowUnicode(window));
    // A window without WS_VISIBLE stays hidden.
    EXPECT_FALSE(SDL_GetWindowFlags(Platform::GetSdlWindow(window)) & SDL_WINDOW_SHOWN);
    EXPECT_FALSE(GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE);

    creation.messages.clear();
    ASSERT_TRUE(DestroyWindow(window));
    // Destruction sends WM_DESTROY, then WM_NCDESTROY. After that the handle is dead: a second
    // DestroyWindow fails with ERROR_INVALID_WINDOW_HANDLE, and posting to it fails.
    EXPECT_EQ(creation.messages, (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(DestroyWindow(window));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_FALSE(PostMessageA(window, WM_USER, 0, 0));
}

TEST_F(WindowMessagesTest, CreationFailsForUnknownClassesRefusedCreationAndGLClassesWithoutGL)
{
    RegisterCreationClass("Refusing Class");
    SCreation creation;
    // Returning -1 from WM_CREATE makes CreateWindowExA tear the window down at once (WM_DESTROY,
    // WM_NCDESTROY) and return null.
    creation.createResult = -1;
    EXPECT_EQ(CreateWindowExA(0, "Refusing Class", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, &creation),
              nullptr);
    EXPECT_EQ(creation.messages, (std::vector<UINT>{WM_CREATE, WM_DESTROY, WM_NCDESTROY}));

    // A class name never registered fails with ERROR_CANNOT_FIND_WND_CLASS.
    EXPECT_EQ(CreateWindowExA(0, "No Such Class", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);

    // The dummy driver has no OpenGL: a window of a GL class cannot be made, which sends the
    // engine on to its next driver.
    RegisterCreationClass("OpenGL Rendering Class");
    EXPECT_EQ(CreateWindowExA(0, "OpenGL Rendering Class", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                              nullptr),
              nullptr);
    WNDCLASSA duplicate{};
    duplicate.lpfnWndProc = &CreationProcedure;
    duplicate.lpszClassName = "OPENGL RENDERING CLASS";
    // The upper-case name matches the class just registered, so this registration fails with
    // ERROR_CLASS_ALREADY_EXISTS.
    EXPECT_EQ(RegisterClassA(&duplicate), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
}

TEST_F(WindowMessagesTest, InjectedMessagesReachTheProcedureWithTheirParameters)
{
    SRecorder& recorder = m_recorder;
    HWND window = OpenQuietWindow();
    ASSERT_NE(window, nullptr);
    // Each posted message must reach the procedure unchanged and in posting order.
    const std::vector<SMessage> injected = {
        {WM_SYSCOMMAND, SC_KEYMENU, 0},     {WM_SYSCOMMAND, SC_MONITORPOWER, 2},
        {WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, 0}, {WM_ENTERMENULOOP, 0, 0},
        {WM_EXITMENULOOP, 0, 0},            {WM_ENTERSIZEMOVE, 0, 0},
        {WM_EXITSIZEMOVE, 0, 0},            {WM_CANCELMODE, 0, 0},
    };
    for (const SMessage& message : injected)
        ASSERT_TRUE(PostMessageW(window, message.message, message.wParam, message.lParam));
    PumpAll();
    EXPECT_EQ(recorder.Only({WM_SYSCOMMAND, WM_POWERBROADCAST, WM_ENTERMENULOOP, WM_EXITMENULOOP, WM_ENTERSIZEMOVE,
                             WM_EXITSIZEMOVE, WM_CANCELMODE}),
              injected);
}

TEST_F(WindowMessagesTest, CtrlWithALetterGivesItsControlCharacter)
{
    SRecorder& recorder = m_recorder;
    HWND window = OpenQuietWindow();
    ASSERT_NE(window, nullptr);
    // Maps a lowercase letter to its scan code by its offset from 'a', uses the letter as the key
    // symbol, and pushes a key-down and a key-up with the given modifiers.
    const auto letter = [window](char lower, Uint16 modifiers) {
        const SDL_Scancode code = static_cast<SDL_Scancode>(SDL_SCANCODE_A + (lower - 'a'));
        PushKey(window, true, code, lower, modifiers);
        PushKey(window, false, code, lower, modifiers);
    };
    // Everything is queued before the first message is taken: the characters follow the Ctrl
    // key as the queue's messages have it, not as the keyboard is at the end.
    PushKey(window, true, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL);
    letter('c', KMOD_LCTRL);
    letter('v', KMOD_LCTRL);
    letter('x', KMOD_LCTRL);
    letter('a', KMOD_LCTRL);
    letter('z', KMOD_LCTRL);
    PushKey(window, false, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_NONE);
    letter('c', KMOD_NONE); // no control character, and no text pushed
    // The right Ctrl key; both held and one let go.
    PushKey(window, true, SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_RCTRL);
    letter('b', KMOD_RCTRL);
    PushKey(window, true, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_RCTRL | KMOD_LCTRL);
    PushKey(window, false, SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_LCTRL);
    letter('d', KMOD_LCTRL);
    // Ctrl+Alt (AltGr) gives none.
    PushKey(window, true, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LCTRL | KMOD_LALT);
    letter('e', KMOD_LCTRL | KMOD_LALT);
    PushKey(window, false, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LCTRL);
    letter('f', KMOD_LCTRL);
    PushKey(window, false, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_NONE);
    letter('g', KMOD_NONE);
    PumpAll();
    // The control character is the letter's place in the alphabet: 'c' gives 3, 'z' gives 26.
    const auto character = [](char lower) { return SMessage{WM_CHAR, WPARAM(lower - 'a' + 1), 0}; };
    std::vector<SMessage> characters = recorder.Only({WM_CHAR});
    // The lParam is cleared for this comparison; the loop below checks it against the key-down.
    for (SMessage& message : characters)
        message.lParam = 0;
    // Characters come from left Ctrl (c, v, x, a, z), from right Ctrl (b), and from left Ctrl
    // still held after right is released (d), and after Alt is released (f). Plain c, Ctrl+Alt+e
    // and g after Ctrl is released give none.
    EXPECT_EQ(characters, (std::vector<SMessage>{character('c'), character('v'), character('x'), character('a'),
                                                 character('z'), character('b'), character('d'), character('f')}));
    EXPECT_EQ(characters[0].wParam, 3u);
    EXPECT_EQ(characters[4].wParam, 26u);
    // Each comes right after its key-down, with the key's lParam.
    const std::vector<SMessage> keys = KeyMessages(recorder);
    // Each control character follows the key-down of its letter: wParam 3 must follow 'A' + 3 - 1
    // = 'C'. It shares that key-down's lParam.
    for (size_t i = 1; i < keys.size(); ++i)
        if (keys[i].message == WM_CHAR)
        {
            EXPECT_EQ(keys[i - 1].message, static_cast<UINT>(WM_KEYDOWN));
            EXPECT_EQ(keys[i - 1].wParam, 'A' + keys[i].wParam - 1);
            EXPECT_EQ(keys[i - 1].lParam, keys[i].lParam);
        }
}

// Alt and F4 are held down, with no releases pushed. The default procedure turns them into
// WM_SYSCOMMAND SC_CLOSE and then WM_CLOSE. The recorder counts one close and keeps the window.
TEST_F(WindowMessagesTest, AltF4GoesThroughTheDefaultProcedureToClose)
{
    SRecorder& recorder = m_recorder;
    HWND window = CreateRecordingWindow(recorder, 0, 0, 120, 100);
    ASSERT_NE(window, nullptr);
    PushKey(window, true, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT);
    PushKey(window, true, SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT);
    PumpAll();
    const std::vector<SMessage> close = recorder.Only({WM_SYSCOMMAND, WM_CLOSE});
    ASSERT_EQ(close.size(), 2u);
    EXPECT_EQ(close[0].message, static_cast<UINT>(WM_SYSCOMMAND));
    EXPECT_EQ(close[0].wParam, SC_CLOSE);
    EXPECT_EQ(recorder.closes, 1);
}

// PM_NOREMOVE shows WM_QUIT but leaves it queued. GetMessageA then takes it, returns FALSE and
// carries the exit code 3 in wParam, which empties the queue.
TEST_F(WindowMessagesTest, QuitEndsGetMessageWhetherWaitedForOrPeeked)
{
    MSG message;
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    PostQuitMessage(3);
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(GetMessageA(&message, nullptr, 0, 0), FALSE);
    EXPECT_EQ(message.wParam, 3u);
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));

    PostQuitMessage(0);
    // PeekMessage with PM_REMOVE also takes WM_QUIT, like any other message.
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
}

TEST_F(WindowMessagesTest, GetMessageWaitsUntilAnotherThreadPosts)
{
    std::atomic<bool> posted{false};
    // The message comes once this thread sleeps in GetMessage, however late it gets there.
    std::thread poster([&posted, pump = gettid()]() {
        EXPECT_TRUE(Tests::WaitFor([&] { return Tests::IsSleeping(pump); }));
        // Set before the post, so after the join the result can only have come from this thread.
        posted = true;
        // Posted with no window, from another thread, and still received by the GetMessageA of the
        // test thread.
        PostMessageA(nullptr, WM_USER + 7, 11, 12);
    });
    MSG message{};
    const BOOL result = GetMessageA(&message, nullptr, 0, 0);
    poster.join();
    EXPECT_TRUE(posted);
    EXPECT_EQ(result, TRUE);
    EXPECT_EQ(message.message, WM_USER + 7);
    EXPECT_EQ(message.wParam, 11u);
    EXPECT_EQ(message.lParam, 12);
}

TEST_F(WindowMessagesTest, PaintComesWhenNothingElseWaitsAndStopsOnceValidated)
{
    SRecorder& recorder = m_recorder;
    HWND window = CreateRecordingWindow(recorder, 0, 0, 80, 60);
    ASSERT_NE(window, nullptr);
    PumpAll(); // the first paint of a shown window, validated by the default procedure
    EXPECT_FALSE(recorder.Only({WM_PAINT}).empty());

    PostMessageA(window, WM_USER, 0, 0);
    // The whole client area is invalidated while a posted message waits in the queue.
    ASSERT_TRUE(InvalidateRect(window, nullptr, FALSE));
    MSG message;
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_USER); // posted messages first
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_PAINT));
    PAINTSTRUCT paint;
    // A null rectangle invalidated the whole client area, so the paint rectangle is 0, 0 to 80,
    // 60.
    ASSERT_NE(BeginPaint(window, &paint), nullptr);
    EXPECT_EQ(paint.rcPaint.left, 0);
    EXPECT_EQ(paint.rcPaint.top, 0);
    EXPECT_EQ(paint.rcPaint.right, 80);
    EXPECT_EQ(paint.rcPaint.bottom, 60);
    EndPaint(window, &paint);
    // EndPaint validated the area, so no further WM_PAINT is made.
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));

    // An exposure asks for the whole client area again.
    PushWindowEvent(window, SDL_WINDOWEVENT_EXPOSED);
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_PAINT));
    // ValidateRect with a null rectangle also stops the paint, without BeginPaint.
    ValidateRect(window, nullptr);
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WindowMessagesTest, StylesPlacementAndMinimisingAreVisibleFromAnyThread)
{
    SRecorder& recorder = m_recorder;
    HWND window = CreateRecordingWindow(recorder, 10, 20, 160, 120);
    ASSERT_NE(window, nullptr);
    RECT client;
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, 160);
    EXPECT_EQ(client.bottom, 120);
    POINT point{5, 6};
    ASSERT_TRUE(ClientToScreen(window, &point));
    EXPECT_EQ(point.x, 15);
    EXPECT_EQ(point.y, 26);
    ASSERT_TRUE(ScreenToClient(window, &point));
    EXPECT_EQ(point.x, 5);
    EXPECT_EQ(point.y, 6);

    // The windowed style of the engine, placed on top (the X server test checks what SDL makes of
    // them; the dummy driver keeps no window flags).
    EXPECT_EQ(SetWindowLongW(window, GWL_STYLE, 0x10CA0000), static_cast<LONG>(WS_POPUP | WS_VISIBLE));
    EXPECT_EQ(GetWindowLongW(window, GWL_STYLE), 0x10CA0000);
    // HWND_TOPMOST adds WS_EX_TOPMOST to the extended style. The client rectangle then reports the
    // size given, 200 x 100.
    ASSERT_TRUE(SetWindowPos(window, HWND_TOPMOST, 30, 40, 200, 100, SWP_SHOWWINDOW));
    EXPECT_TRUE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, 200);
    EXPECT_EQ(client.bottom, 100);
    // With SWP_NOMOVE and SWP_NOSIZE the call changes only the topmost state, clearing the flag.
    ASSERT_TRUE(SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_FALSE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST);

    // The sound mixer's questions, asked from its own thread.
    auto minimised = [window]() {
        bool result = false;
        std::thread mixer([&]() { result = IsWindow(window) && (GetWindowLongA(window, GWL_STYLE) & WS_MINIMIZE); });
        mixer.join();
        return result;
    };
    EXPECT_FALSE(minimised());
    // ShowWindow sets WS_MINIMIZE at once, while the SDL window events take effect only when
    // pumped.
    ShowWindow(window, SW_SHOWMINIMIZED);
    EXPECT_TRUE(minimised());
    ShowWindow(window, SW_SHOWNORMAL);
    EXPECT_FALSE(minimised());
    PushWindowEvent(window, SDL_WINDOWEVENT_MINIMIZED);
    PumpAll();
    EXPECT_TRUE(minimised());
    PushWindowEvent(window, SDL_WINDOWEVENT_RESTORED);
    PumpAll();
    EXPECT_FALSE(minimised());
}

// With the override on, GetForegroundWindow from another thread returns the window even though it
// never had focus. With it off, it returns null again.
TEST_F(WindowMessagesTest, ForegroundOverrideReportsTheWindowWithoutFocus)
{
    SRecorder& recorder = m_recorder;
    HWND window = CreateRecordingWindow(recorder, 0, 0, 100, 100);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetForegroundWindow(), nullptr);
    Platform::SetForegroundOverride(true);
    HWND seen = nullptr;
    std::thread mixer([&seen]() { seen = GetForegroundWindow(); });
    mixer.join();
    EXPECT_EQ(seen, window);
    Platform::SetForegroundOverride(false);
    EXPECT_EQ(GetForegroundWindow(), nullptr);
}

// Registers an ANSI class for the recording procedure under its own name.
TEST_F(WindowMessagesTest, AnsiWindowsGetUtf8BytesAndAltTextIsASystemCharacter)
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &RecordingProcedure;
    windowClass.cbWndExtra = 4;
    windowClass.lpszClassName = "Recording Window ANSI";
    RegisterClassA(&windowClass);
    SRecorder& recorder = m_recorder;
    HWND window = CreateWindowExA(0, "Recording Window ANSI", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr,
                                  nullptr, nullptr, &recorder);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(IsWindowUnicode(window));
    // An ANSI window gets one WM_CHAR per byte: 0xC3, then 0xA9.
    PushText(window, "\xC3\xA9"); // é: two bytes of the "ANSI" code page, UTF-8
    PushKey(window, true, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT);
    // Text typed while Alt is held becomes WM_SYSCHAR, with an lParam of 1 like any text.
    PushText(window, "x");
    PushKey(window, false, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_NONE);
    // F10 is a system key without Alt, as on Windows.
    PushKey(window, true, SDL_SCANCODE_F10, SDLK_F10, KMOD_NONE);
    PumpAll();
    const std::vector<SMessage> expected = {
        {WM_CHAR, 0xC3, 1},
        {WM_CHAR, 0xA9, 1},
        {WM_SYSKEYDOWN, VK_MENU, KeyBits(0x38, Alt)},
        {WM_SYSCHAR, 'x', 1},
        {WM_SYSKEYUP, VK_MENU, KeyUpBits(0x38, Alt)},
        {WM_SYSKEYDOWN, VK_F10, KeyBits(0x44)},
    };
    EXPECT_EQ(KeyMessages(recorder), expected);
}

TEST_F(WindowMessagesTest, TitlesAcceptNullAndWideText)
{
    SRecorder& recorder = m_recorder;
    HWND window = CreateRecordingWindow(recorder, 0, 0, 100, 100);
    ASSERT_NE(window, nullptr);
    // Wide text is handed to SDL as UTF-8.
    ASSERT_TRUE(SetWindowTextW(window, u"Caf\u00e9"));
    EXPECT_STREQ(SDL_GetWindowTitle(Platform::GetSdlWindow(window)), "Caf\xC3\xA9");
    // A null title is accepted and leaves SDL with an empty title.
    ASSERT_TRUE(SetWindowTextW(window, nullptr));
    EXPECT_STREQ(SDL_GetWindowTitle(Platform::GetSdlWindow(window)), "");
    // The recording class is registered through RegisterClassW, so its windows are Unicode
    // windows.
    EXPECT_TRUE(IsWindowUnicode(window));
}
}
}
