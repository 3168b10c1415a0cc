#pragma once
// Message boxes and the program's two modal dialog resources (201 "DirectX Upgrage" and 202
// "System Requirements"), shown as SDL message boxes with the dialog's texts and buttons. The
// dialog procedure is driven as Windows drives it: WM_INITDIALOG, then WM_COMMAND with the id of
// the button pressed (or WM_CLOSE when the box is closed), until it calls EndDialog.
//
// Headless (the dummy or offscreen video driver, no video driver at all, or
// Platform::SetDialogAnswer): nothing is shown; the text is written to stderr and the default
// button answers.

#include "platform/kernel/Types.h"

#include <optional>

typedef INT_PTR (*DLGPROC)(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
constexpr UINT MB_ICONERROR = 0x00000010;
constexpr UINT MB_ICONHAND = MB_ICONERROR;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONWARNING = 0x00000030;
constexpr UINT MB_ICONEXCLAMATION = MB_ICONWARNING;
constexpr UINT MB_ICONINFORMATION = 0x00000040;
constexpr UINT MB_DEFBUTTON1 = 0x00000000;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_DEFBUTTON3 = 0x00000200;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows `text` under `caption` (NULL: "Error") with the buttons of `type` and returns the id of
// the button pressed; closing the box answers IDCANCEL when there is such a button, else the
// default one. Headless: "caption: text" on stderr and the default button (MB_DEFBUTTON*). The
// owner window is ignored. Texts are UTF-8.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
// The same with UTF-16 texts.
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

// Runs the modal dialog resource `templateName` (MAKEINTRESOURCE(201) or (202); any instance) with
// `procedure`, passing `initParam` with WM_INITDIALOG, and returns the value given to EndDialog.
// The dialog is a window without an SDL window of its own: SendMessage, SendDlgItemMessage and
// GetDlgItemTextA work on it and its items while it runs. Differs: the "SimpleLink" control is
// not created (its text is part of the message box). -1 with ERROR_RESOURCE_NAME_NOT_FOUND for
// other templates, ERROR_INVALID_PARAMETER without a procedure.
INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC procedure, LPARAM initParam);
INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC procedure, LPARAM initParam);
// Ends a running dialog with `result`; FALSE for a window that is not one.
BOOL EndDialog(HWND dialog, INT_PTR result);
// Copies the text of item `id` (UTF-8, cut to fit, always terminated) and returns its length;
// 0 for an unknown item or dialog.
UINT GetDlgItemTextA(HWND dialog, int id, LPSTR text, int size);
// Sends a message to item `id`: STM_SETICON keeps the icon and returns the previous one,
// WM_SETTEXT / WM_GETTEXT / WM_GETTEXTLENGTH work on its text; anything else gives 0.
LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);

constexpr UINT STM_SETICON = 0x0170;
constexpr UINT STM_GETICON = 0x0171;

namespace Platform
{
// Test switch: message boxes and dialogs show nothing and answer with button `id` (-1: the box is
// closed without a button), writing their text to stderr; std::nullopt restores normal showing.
void SetDialogAnswer(std::optional<int> id);
}
