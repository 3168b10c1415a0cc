// Message boxes and the program's two dialog resources, shown as SDL message boxes.
#include "platform/kernel/Kernel.h"
#include "platform/windows/WindowObject.h"

#include <cstdio>
#include <cstring>

namespace Platform
{
namespace
{
// When set by SetDialogAnswer, IsHeadless reports true and ShowBox returns this id without showing
// anything; -1 makes RunDialog send WM_CLOSE, as a closed box does.
std::optional<int> s_answer; // test switch

struct SButton
{
    int id;
    const char* label; // with '&' marking the access key, as the resource has it
};

// The dialog resources of the program: their texts, link and buttons (the default first).
struct SDialogResource
{
    WORD id;
    const char* title;
    const char* text;
    const char* link; // text of the link control 1000, or null
    const char* afterLink;
    // Index 0 is the default button (RunDialog sets defaultButton to 0), and the button whose id
    // is CloseButtonId is the one Escape answers.
    SButton buttons[2];
};

// Ids of the items RunDialog creates beside the buttons; CloseButtonId is also the escapeButton of
// every resource box.
constexpr int LinkControlId = 1000;
constexpr int IconControlId = 1001;
constexpr int CloseButtonId = 8;

// The table FindResource searches; each entry supplies both the dialog's items and the text and
// buttons of the message box shown for it.
const SDialogResource DialogResources[] = {
    {201, "DirectX Upgrage",
     "Upgrade DirectX. This is a Microsoft component and it includes special drivers for video cards and sounds cards "
     "for virtually every manufacturer.\n\nThe most recent download location for DirectX is:",
     "https://www.microsoft.com/download/details.aspx?id=35",
     "It is therefore a very large download, but updating DirectX solves nearly all system problems that are "
     "encountered with our games.",
     {{IDOK, "&Download DirectX"}, {CloseButtonId, "&Close"}}},
    {202, "System Requirements",
     "The minimum system requirements for playing this game have not been detected on this computer. This "
     "application will not be alloed to run.\n\nPlease review the Compatibility section in ReadMe file.",
     nullptr, nullptr, {{IDOK, "&Show ReadMe"}, {CloseButtonId, "&Close"}}},
};

// "&Close" -> "Close"; "&&" stays one '&'.
std::string ButtonLabel(const char* label)
{
    std::string result;
    for (const char* c = label; *c; ++c)
    {
        // A lone '&' is dropped; for "&&" the first test fails, the second steps c onto the second
        // '&' and that one is kept, so "A&&B" gives "A&B". A trailing '&' sees '\0' next and is
        // dropped.
        if (*c == '&' && c[1] != '&')
            continue;
        if (*c == '&')
            ++c;
        result.push_back(*c);
    }
    return result;
}

bool IsHeadless()
{
    // The test switch and a failed video start both count as headless, as do the dummy and
    // offscreen drivers, which cannot show a box.
    if (s_answer || !EnsureVideo())
        return true;
    const char* driver = SDL_GetCurrentVideoDriver();
    return !driver || strcmp(driver, "dummy") == 0 || strcmp(driver, "offscreen") == 0;
}

struct SBox
{
    std::string title;
    std::string text;
    Uint32 icon;                 // SDL_MESSAGEBOX_* kind
    std::vector<std::pair<int, std::string>> buttons;
    // An index into `buttons`, while escapeButton is a button id.
    size_t defaultButton;
    int escapeButton;            // id answered by Escape, or 0 for none
};

// Shows the box and returns the id of the button pressed, or -1 when it was closed without one.
// Headless: writes it to stderr and answers with the default button (or the test switch's id).
int ShowBox(const SBox& box)
{
    if (IsHeadless())
    {
        fprintf(stderr, "%s: %s\n", box.title.c_str(), box.text.c_str());
        fflush(stderr);
        if (s_answer)
            return *s_answer;
        // The default button's id stands for a press, so callers cannot tell a headless answer
        // from a real one.
        return box.buttons[box.defaultButton].first;
    }
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (size_t i = 0; i < box.buttons.size(); ++i)
    {
        Uint32 flags = 0;
        if (i == box.defaultButton)
            flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (box.buttons[i].first == box.escapeButton)
            flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        buttons.push_back(SDL_MessageBoxButtonData{flags, box.buttons[i].first, box.buttons[i].second.c_str()});
    }
    // BUTTONS_LEFT_TO_RIGHT keeps the vector's order on screen, so the resource's default button
    // comes first.
    const SDL_MessageBoxData data{box.icon | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT,
                                  nullptr,
                                  box.title.c_str(),
                                  box.text.c_str(),
                                  static_cast<int>(buttons.size()),
                                  buttons.data(),
                                  nullptr};
    int pressed = -1;
    // A nonzero result means SDL could not show the box; `pressed` is only used on success.
    if (SDL_ShowMessageBox(&data, &pressed) != 0)
    {
        // No way to show it: tell it where it can be read and take the default.
        fprintf(stderr, "%s: %s\n", box.title.c_str(), box.text.c_str());
        return box.buttons[box.defaultButton].first;
    }
    return pressed;
}

int MessageBoxUtf8(const std::string& text, const std::string& caption, UINT type)
{
    // Indexed by the ID* values 1 to 7, so Labels[IDYES] is "Yes"; entry 0 is never used.
    static const char* const Labels[] = {"", "OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No"};
    std::vector<int> ids;
    // The low four bits choose the button set; MB_OK and any value not listed give a lone OK.
    switch (type & 0xF)
    {
    case MB_OKCANCEL:
        ids = {IDOK, IDCANCEL};
        break;
    case MB_ABORTRETRYIGNORE:
        ids = {IDABORT, IDRETRY, IDIGNORE};
        break;
    case MB_YESNOCANCEL:
        ids = {IDYES, IDNO, IDCANCEL};
        break;
    case MB_YESNO:
        ids = {IDYES, IDNO};
        break;
    case MB_RETRYCANCEL:
        ids = {IDRETRY, IDCANCEL};
        break;
    default:
        ids = {IDOK};
        break;
    }
    SBox box;
    box.title = caption;
    box.text = text;
    // Only the error and warning icons are told apart; question, information and no icon all show
    // as information.
    const UINT icon = type & 0xF0;
    box.icon = icon == MB_ICONERROR ? SDL_MESSAGEBOX_ERROR
               : icon == MB_ICONWARNING ? SDL_MESSAGEBOX_WARNING
                                        : SDL_MESSAGEBOX_INFORMATION;
    for (int id : ids)
        box.buttons.emplace_back(id, Labels[id]);
    // Bits 8 to 11 give the default's index, clamped to the last button: MB_YESNO | MB_DEFBUTTON3
    // gives min(2, 1) = 1, the No button.
    box.defaultButton = std::min<size_t>((type >> 8) & 0xF, ids.size() - 1);
    box.escapeButton = 0;
    // Escape answers only when there is a Cancel button; otherwise escapeButton stays 0, which no
    // button id equals.
    for (int id : ids)
    {
        if (id == IDCANCEL)
            box.escapeButton = IDCANCEL;
    }
    const int pressed = ShowBox(box);
    if (pressed != -1)
        return pressed;
    // Closed without a button: Cancel where there is one, else OK for a lone OK, else the default.
    if (box.escapeButton)
        return IDCANCEL;
    return ids.size() == 1 ? IDOK : ids[box.defaultButton];
}

const SDialogResource* FindResource(ULONG_PTR id)
{
    for (const SDialogResource& resource : DialogResources)
    {
        // A linear search; an unknown id gives null, which RunDialog reports as
        // ERROR_RESOURCE_NAME_NOT_FOUND.
        if (resource.id == id)
            return &resource;
    }
    return nullptr;
}

// Returns a pointer into the dialog's item vector; null when the handle is no window or a window
// that is not a dialog.
SDialogItem* FindItem(HWND dialog, int id)
{
    std::shared_ptr<CWindowObject> window = FindWindowObject(dialog);
    if (!window || !window->m_dialog)
        return nullptr;
    for (SDialogItem& item : window->m_dialog->items)
    {
        if (item.id == id)
            return &item;
    }
    return nullptr;
}

std::shared_ptr<SWindowClass> DialogClass(bool unicode)
{
    // A fresh class for each dialog, carrying only the dialog class name and whether messages are
    // wide.
    auto windowClass = std::make_shared<SWindowClass>();
    windowClass->name = "#32770"; // Windows' dialog class
    windowClass->unicode = unicode;
    return windowClass;
}

INT_PTR RunDialog(LPCVOID templateName, DLGPROC procedure, LPARAM initParam, bool unicode)
{
    const ULONG_PTR id = reinterpret_cast<ULONG_PTR>(templateName);
    // A MAKEINTRESOURCE id fits in the low 16 bits (201 stays 201); any value with higher bits
    // set, such as a name string's address, is taken as no resource.
    const SDialogResource* resource = (id >> 16) == 0 ? FindResource(id) : nullptr;
    if (!resource)
    {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return -1;
    }
    if (!procedure)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    // The dialog state is filled before AddWindowObject gives the window a handle, so FindItem and
    // EndDialog called from the procedure find it.
    auto window = std::make_shared<CWindowObject>();
    window->m_class = DialogClass(unicode);
    window->m_unicode = unicode;
    window->m_title = resource->title;
    window->m_dialog = std::make_unique<SDialogState>();
    SDialogState& state = *window->m_dialog;
    state.procedure = procedure;
    // Items are the two buttons, the icon and the link when there is one; their texts keep the '&'
    // marks, while box labels go through ButtonLabel.
    for (const SButton& button : resource->buttons)
        state.items.push_back(SDialogItem{button.id, button.label, nullptr});
    state.items.push_back(SDialogItem{IconControlId, std::string(), nullptr});
    if (resource->link)
        state.items.push_back(SDialogItem{LinkControlId, resource->link, nullptr});
    HWND dialog = AddWindowObject(window);

    SBox box;
    box.title = resource->title;
    box.text = resource->text;
    if (resource->link)
        box.text += std::string("\n") + resource->link + "\n\n" + resource->afterLink;
    box.icon = SDL_MESSAGEBOX_WARNING;
    for (const SButton& button : resource->buttons)
        box.buttons.emplace_back(button.id, ButtonLabel(button.label));
    box.defaultButton = 0;
    box.escapeButton = CloseButtonId;

    // An EndDialog call inside WM_INITDIALOG sets `ended` first, so the loop below never runs and
    // no box appears.
    CallWindowProcedure(window, WM_INITDIALOG, 0, initParam);
    // Headless there is no one to press another button: one answer, then the close box.
    const bool headless = IsHeadless();
    // Each round shows the box and passes its answer to the procedure until EndDialog. Headless,
    // round 0 gives the default or switch answer, round 1 sends WM_CLOSE, and round 2 gives up
    // with 0, so a procedure that never ends cannot hang a test.
    for (int round = 0; !state.ended; ++round)
    {
        if (headless && round == 2)
        {
            fprintf(stderr, "%s: the dialog did not end; answered 0\n", resource->title);
            state.result = 0;
            break;
        }
        const int pressed = headless && round == 1 ? -1 : ShowBox(box);
        if (pressed == -1)
            CallWindowProcedure(window, WM_CLOSE, 0, 0);
        else
            CallWindowProcedure(window, WM_COMMAND, MAKEWPARAM(pressed, 0), 0);
    }
    // The result is read before WM_DESTROY; once RemoveWindowObject has run, the dialog handle no
    // longer finds the window.
    const INT_PTR result = state.result;
    CallWindowProcedure(window, WM_DESTROY, 0, 0);
    RemoveWindowObject(dialog);
    return result;
}

LRESULT SendToItem(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam, bool wide)
{
    SDialogItem* item = FindItem(dialog, id);
    if (!item)
        return 0;
    switch (message)
    {
    case STM_SETICON:
    {
        // The handle is only stored and swapped; the item never destroys an icon.
        HICON previous = item->icon;
        item->icon = reinterpret_cast<HICON>(wParam);
        return reinterpret_cast<LRESULT>(previous);
    }
    case STM_GETICON:
        return reinterpret_cast<LRESULT>(item->icon);
    case WM_SETTEXT:
        // The `wide` flag picks the conversion; in the narrow form a null lParam clears the text.
        item->text = wide ? Utf16ToUtf8(WideString(reinterpret_cast<LPCWSTR>(lParam)))
                          : std::string(lParam ? reinterpret_cast<LPCSTR>(lParam) : "");
        return TRUE;
    case WM_GETTEXTLENGTH:
        // The length counts units of the caller's encoding: for "é" that is 1 wide and 2 narrow.
        return static_cast<LRESULT>(wide ? Utf8ToUtf16(item->text).size() : item->text.size());
    case WM_GETTEXT:
    {
        // wParam is the buffer size with room for the terminator: text "Close" with wParam 4
        // copies 3 characters, writes "Clo" and a terminating zero, and returns 3.
        if (wParam == 0 || !lParam)
            return 0;
        if (wide)
        {
            const std::u16string text = Utf8ToUtf16(item->text);
            const size_t count = std::min<size_t>(text.size(), wParam - 1);
            WCHAR* out = reinterpret_cast<WCHAR*>(lParam);
            memcpy(out, text.data(), count * sizeof(WCHAR));
            out[count] = 0;
            return static_cast<LRESULT>(count);
        }
        const size_t count = std::min<size_t>(item->text.size(), wParam - 1);
        char* out = reinterpret_cast<char*>(lParam);
        memcpy(out, item->text.data(), count);
        out[count] = '\0';
        return static_cast<LRESULT>(count);
    }
    default:
        return 0;
    }
}
}

// Applies to every message box and dialog shown afterwards, until it is reset with std::nullopt.
void SetDialogAnswer(std::optional<int> id)
{
    s_answer = id;
}
}

int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type)
{
    // A null text becomes empty and a null caption becomes "Error", as for MessageBoxW.
    return Platform::MessageBoxUtf8(text ? text : "", caption ? caption : "Error", type);
}

int MessageBoxW(HWND, LPCWSTR text, LPCWSTR caption, UINT type)
{
    return Platform::MessageBoxUtf8(Platform::Utf16ToUtf8(Platform::WideString(text)),
                                    caption ? Platform::Utf16ToUtf8(Platform::WideString(caption)) : "Error", type);
}

INT_PTR DialogBoxParamA(HINSTANCE, LPCSTR templateName, HWND, DLGPROC procedure, LPARAM initParam)
{
    // The A and W forms differ only in the flag that marks the dialog window's messages as wide.
    return Platform::RunDialog(templateName, procedure, initParam, false);
}

INT_PTR DialogBoxParamW(HINSTANCE, LPCWSTR templateName, HWND, DLGPROC procedure, LPARAM initParam)
{
    return Platform::RunDialog(templateName, procedure, initParam, true);
}

BOOL EndDialog(HWND dialog, INT_PTR result)
{
    std::shared_ptr<Platform::CWindowObject> window = Platform::FindWindowObject(dialog);
    if (!window || !window->m_dialog)
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Only marks the state; RunDialog's loop sees it once the current message returns, so the
    // procedure may still run code after calling EndDialog.
    window->m_dialog->ended = true;
    window->m_dialog->result = result;
    return TRUE;
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR text, int size)
{
    // Zero and negative sizes are refused here, before the size is converted to an unsigned
    // WPARAM.
    if (!text || size <= 0)
        return 0;
    return static_cast<UINT>(Platform::SendToItem(dialog, id, WM_GETTEXT, static_cast<WPARAM>(size),
                                                  reinterpret_cast<LPARAM>(text), false));
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Platform::SendToItem(dialog, id, message, wParam, lParam, false);
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Platform::SendToItem(dialog, id, message, wParam, lParam, true);
}
