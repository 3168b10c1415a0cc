#pragma once
// The clipboard in its two text formats over SDL's clipboard (UTF-8 text; under X11 the system
// clipboard, under the dummy driver one kept by SDL in the process), and the movable global memory
// blocks that clipboard data travels in.

#include "platform/kernel/Types.h"

// ---------------------------------------------------------------------------------------------
// Global memory blocks

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_DDESHARE = 0x2000;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// A block of `bytes` bytes (zeroed with GMEM_ZEROINIT); the handle is not the address (except for
// GMEM_FIXED blocks, as on Windows), so GlobalLock must be used. NULL with ERROR_NOT_ENOUGH_MEMORY.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
// The block's address; counts a lock. NULL with ERROR_INVALID_HANDLE for a bad handle.
LPVOID GlobalLock(HGLOBAL block);
// Undoes one lock: TRUE while locks remain, FALSE with ERROR_SUCCESS when none remain, FALSE with
// ERROR_NOT_LOCKED (158) when it was not locked.
BOOL GlobalUnlock(HGLOBAL block);
// The block's size in bytes; 0 for a bad handle.
SIZE_T GlobalSize(HGLOBAL block);
// Frees the block and returns NULL; the handle itself when it is bad or owned by the clipboard.
HGLOBAL GlobalFree(HGLOBAL block);

constexpr DWORD ERROR_NOT_LOCKED = 158;

// ---------------------------------------------------------------------------------------------
// Clipboard

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_UNICODETEXT = 13;

// Opens the clipboard for this thread (the window may be NULL); FALSE when it is open already.
BOOL OpenClipboard(HWND owner);
// Closes it; FALSE when it was not open.
BOOL CloseClipboard();
// Empties the clipboard (both formats) and frees the blocks it was given; FALSE when not open.
BOOL EmptyClipboard();
// Puts text on the clipboard: CF_UNICODETEXT is UTF-16 up to its terminator (or the block's end),
// CF_TEXT the "ANSI" (UTF-8) bytes up to theirs. The clipboard takes the block (freed by the next
// EmptyClipboard) and returns it. The text is handed to SDL at once; Unicode text wins when both
// are given, since both hold the same text. NULL with ERROR_CLIPBOARD_NOT_OPEN, or
// ERROR_INVALID_PARAMETER for other formats, a NULL block (delayed rendering is not offered) or a
// bad handle.
HANDLE SetClipboardData(UINT format, HANDLE data);
// Whether the clipboard holds text: both formats are available whenever SDL has text, as Windows
// converts between them.
BOOL IsClipboardFormatAvailable(UINT format);
// The clipboard text as a block in the format asked for (UTF-16 or UTF-8, terminated), owned by
// the clipboard: valid until it is closed or emptied, never freed by the caller. NULL with
// ERROR_CLIPBOARD_NOT_OPEN, or when there is no text (or another format is asked for).
HANDLE GetClipboardData(UINT format);
