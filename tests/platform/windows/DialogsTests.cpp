// Message boxes and the two dialog resources, headless (the dummy driver, or the answer switch).
#include "tests/platform/windows/UiTestSupport.h"

#include "platform/kernel/Kernel.h"

namespace PlatformTest
{
namespace
{
// Fixture for the dialog tests. TearDown clears the answer switch before the base TearDown runs,
// so an answer set by one test cannot decide the boxes or dialogs of the next.
class DialogsTest : public CDummyVideoTest
{
protected:
    void TearDown() override
    {
        Platform::SetDialogAnswer(std::nullopt);
        CDummyVideoTest::TearDown();
    }
};

TEST_F(DialogsTest, HeadlessMessageBoxesWriteToStderrAndTakeTheDefaultButton)
{
    ::testing::internal::CaptureStderr();
    // No box is shown under the dummy driver. The caption and text go to stderr as "caption:
    // text", and the call returns the default button: here the only one, IDOK.
    EXPECT_EQ(MessageBoxA(nullptr, "Unable to Init Application", "Application Error", MB_OK | MB_ICONERROR), IDOK);
    const std::string written = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(written.find("Application Error: Unable to Init Application"), std::string::npos);

    ::testing::internal::CaptureStderr();
    // A null caption is accepted. MB_DEFBUTTON2 makes the second of Yes, No and Cancel the
    // default, so the result is IDNO. The MB_OKCANCEL box below has no default flag, so it returns
    // its first button, IDOK.
    EXPECT_EQ(MessageBoxA(nullptr, "?", nullptr, MB_YESNOCANCEL | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(MessageBoxW(nullptr, u"?", u"Q", MB_OKCANCEL), IDOK);
    // Closed without a button: Cancel where there is one.
    Platform::SetDialogAnswer(-1);
    EXPECT_EQ(MessageBoxA(nullptr, "?", "Q", MB_OKCANCEL), IDCANCEL);
    // A box with only OK has no Cancel to fall back on, so the same answer of -1 still gives IDOK.
    EXPECT_EQ(MessageBoxA(nullptr, "?", "Q", MB_OK), IDOK);
    ::testing::internal::GetCapturedStderr();
}

// A dialog procedure as the engine writes it: icons on creation, 1 (and 1000) end with 1, 8 and
// closing with 0; it records what it saw.
struct SDialogLog
{
    std::vector<UINT> messages;
    std::vector<WPARAM> commands;
    std::string linkText;
    LPARAM initParam = 0;
};

// The procedure takes no pointer to its log, so each case points this at a stack SDialogLog before
// the dialog runs. The test resets it to null afterwards, and it must be set whenever
// DialogProcedure can be called.
SDialogLog* s_log = nullptr;

// Logs every message, including ones it leaves to the default handling. That is how the test sees
// WM_INITDIALOG first and WM_DESTROY last. Commands 1 and 1000 end the dialog with 1; command 8
// and WM_CLOSE end it with 0.
INT_PTR DialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    s_log->messages.push_back(message);
    switch (message)
    {
    case WM_INITDIALOG:
    {
        // This is the last argument of DialogBoxParamA, which the tests check arrives as 77.
        s_log->initParam = lParam;
        HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(101));
        SendMessageA(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
        SendMessageA(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
        SendDlgItemMessageA(dialog, 1001, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconA(nullptr, IDI_WARNING)), 0);
        char link[256] = {};
        // Reads the text of control 1000. Resource 201 gives an https link that the dialog also
        // writes to stderr; resource 202 leaves it empty.
        GetDlgItemTextA(dialog, 1000, link, sizeof(link));
        s_log->linkText = link;
        return TRUE;
    }
    case WM_COMMAND:
        // Every command id is logged, including ids that do not end the dialog.
        s_log->commands.push_back(LOWORD(wParam));
        if (LOWORD(wParam) == 1 || LOWORD(wParam) == 1000)
            EndDialog(dialog, 1);
        else if (LOWORD(wParam) == 8)
            EndDialog(dialog, 0);
        return TRUE;
    case WM_CLOSE:
        EndDialog(dialog, 0);
        return TRUE;
    default:
        // FALSE hands the message to the default dialog handling.
        return FALSE;
    }
}

TEST_F(DialogsTest, DialogsRunTheirProcedureUntilItEnds)
{
    // One run of a dialog. `answer` goes to SetDialogAnswer: nullopt takes the default button, 8
    // presses button 8, and -1 closes the window. For example, "201, Close" sends WM_COMMAND 8,
    // which calls EndDialog(…, 0), so the result is 0 and the commands are {8}. "201, window
    // closed" goes through WM_CLOSE instead, so no command is logged.
    struct SCase
    {
        const char* name;
        WORD resource;
        std::optional<int> answer;
        INT_PTR result;
        std::vector<WPARAM> commands;
    };
    const SCase cases[] = {
        {"201, default button", 201, std::nullopt, 1, {1}},
        {"201, Close", 201, 8, 0, {8}},
        {"201, window closed", 201, -1, 0, {}},
        {"202, default button", 202, std::nullopt, 1, {1}},
        {"202, Close", 202, 8, 0, {8}},
    };
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        SDialogLog log;
        s_log = &log;
        Platform::SetDialogAnswer(test.answer);
        ::testing::internal::CaptureStderr();
        const INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(test.resource), nullptr,
                                               &DialogProcedure, 77);
        const std::string written = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, test.result);
        EXPECT_EQ(log.commands, test.commands);
        EXPECT_EQ(log.initParam, 77);
        // Asserted so that front() and back() below never run on an empty vector.
        ASSERT_FALSE(log.messages.empty());
        EXPECT_EQ(log.messages.front(), static_cast<UINT>(WM_INITDIALOG));
        EXPECT_EQ(log.messages.back(), static_cast<UINT>(WM_DESTROY));
        if (test.resource == 201)
        {
            EXPECT_NE(written.find("DirectX Upgrage: Upgrade DirectX."), std::string::npos);
            EXPECT_EQ(log.linkText.rfind("https://", 0), 0u);
            EXPECT_NE(written.find(log.linkText), std::string::npos);
        }
        else
        {
            EXPECT_NE(written.find("System Requirements: The minimum system requirements"), std::string::npos);
            EXPECT_NE(written.find("will not be alloed to run.\n\nPlease review the Compatibility section in ReadMe "
                                   "file."),
                      std::string::npos);
            EXPECT_EQ(log.linkText, "");
        }
    }
    // Nothing may reach the stack logs of the finished iterations through this pointer.
    s_log = nullptr;
}

// Returns TRUE for every message and never calls EndDialog. Headless, the dialog still ends, and
// DialogBoxParamW returns 0.
INT_PTR StubbornProcedure(HWND, UINT, WPARAM, LPARAM)
{
    return TRUE; // never ends the dialog
}

TEST_F(DialogsTest, UnknownDialogsFailAndAStubbornOneEndsHeadless)
{
    // Resource 203 is not one of the two known dialogs: the call returns -1 and sets
    // ERROR_RESOURCE_NAME_NOT_FOUND.
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(203), nullptr, &DialogProcedure, 0), -1);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    // A known resource with a null procedure also returns -1.
    EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(201), nullptr, nullptr, 0), -1);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(202), nullptr, &StubbornProcedure, 0), 0);
    ::testing::internal::GetCapturedStderr();
    // EndDialog on a null handle fails.
    EXPECT_FALSE(EndDialog(nullptr, 1));
}
}
}
