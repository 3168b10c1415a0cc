// The clipboard over SDL's: OpenClipboard, EmptyClipboard, SetClipboardData, GetClipboardData,
// IsClipboardFormatAvailable, CloseClipboard.
#include "platform/kernel/Kernel.h"
#include "platform/windows/WindowObject.h"

#include <cstring>
#include <map>

namespace Platform
{
namespace
{
// Only touched by the user-interface thread.
bool s_open = false;
// Once given, a block belongs to the clipboard. A replaced block and an emptied block are freed.
std::map<UINT, HGLOBAL> s_given;     // blocks handed over by SetClipboardData, by format
std::vector<HGLOBAL> s_handedOut;    // blocks made by GetClipboardData
std::string s_localText;             // the clipboard when no video driver can start

// Only these two text formats are accepted or answered anywhere in this document.
bool IsTextFormat(UINT format)
{
    return format == CF_TEXT || format == CF_UNICODETEXT;
}

// Blocks from GetClipboardData live until CloseClipboard or EmptyClipboard frees them here.
void FreeHandedOut()
{
    for (HGLOBAL block : s_handedOut)
        FreeClipboardGlobal(block);
    s_handedOut.clear();
}

std::string ReadText()
{
    // Without video, the locally kept text serves as the clipboard.
    if (!EnsureVideo())
        return s_localText;
    if (!SDL_HasClipboardText())
        return std::string();
    char* text = SDL_GetClipboardText();
    std::string result(text ? text : "");
    SDL_free(text);
    return result;
}

void WriteText(const std::string& text)
{
    if (!EnsureVideo())
    {
        s_localText = text;
        return;
    }
    SDL_SetClipboardText(text.c_str());
}

// The text of a block: UTF-16 up to its terminator or a UTF-8 string, in UTF-8 (malformed bytes
// become U+FFFD, so SDL only ever gets valid UTF-8).
std::string BlockText(UINT format, HGLOBAL block)
{
    std::vector<uint8_t> bytes;
    if (!ReadGlobalBlock(block, bytes))
        return std::string();
    if (format == CF_UNICODETEXT)
    {
        std::u16string text;
        // Reads two bytes at a time. An odd last byte is ignored, and a block without a terminator
        // is read to its end.
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        {
            char16_t unit;
            memcpy(&unit, &bytes[i], sizeof(unit));
            if (unit == 0)
                break;
            text.push_back(unit);
        }
        return Utf16ToUtf8(text);
    }
    // ANSI text stops at its first zero byte or at the block's end.
    std::string text(reinterpret_cast<const char*>(bytes.data()), strnlen(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return Utf16ToUtf8(Utf8ToUtf16(text));
}

void Publish()
{
    // Unicode text wins when both formats were given, and only one string reaches SDL.
    auto unicode = s_given.find(CF_UNICODETEXT);
    if (unicode != s_given.end())
        WriteText(BlockText(CF_UNICODETEXT, unicode->second));
    else if (s_given.count(CF_TEXT))
        WriteText(BlockText(CF_TEXT, s_given[CF_TEXT]));
}
}
}

BOOL OpenClipboard(HWND owner)
{
    // A second open fails with access denied; a null owner is allowed.
    if (Platform::s_open || (owner && !IsWindow(owner)))
    {
        SetLastError(Platform::s_open ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    Platform::s_open = true;
    return TRUE;
}

BOOL CloseClipboard()
{
    if (!Platform::s_open)
    {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    Platform::FreeHandedOut();
    Platform::s_open = false;
    return TRUE;
}

BOOL EmptyClipboard()
{
    if (!Platform::s_open)
    {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    for (const auto& entry : Platform::s_given)
        Platform::FreeClipboardGlobal(entry.second);
    Platform::s_given.clear();
    Platform::FreeHandedOut();
    // Emptying also clears the text the clipboard shows.
    Platform::WriteText(std::string());
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data)
{
    if (!Platform::s_open)
    {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    // Ownership passes only for a text format and a non-null block. A refusal by
    // SetGlobalOwnedByClipboard rejects the data as well.
    if (!Platform::IsTextFormat(format) || !data || !Platform::SetGlobalOwnedByClipboard(data, true))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto previous = Platform::s_given.find(format);
    // Giving the same block again does not free it.
    if (previous != Platform::s_given.end() && previous->second != data)
        Platform::FreeClipboardGlobal(previous->second);
    Platform::s_given[format] = data;
    Platform::Publish();
    return data;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    // Works without the clipboard being open, and empty text counts as unavailable.
    return Platform::IsTextFormat(format) && !Platform::ReadText().empty() ? TRUE : FALSE;
}

HANDLE GetClipboardData(UINT format)
{
    if (!Platform::s_open)
    {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    if (!Platform::IsTextFormat(format))
        return nullptr;
    const std::string text = Platform::ReadText();
    // Empty text gives null rather than an empty block.
    if (text.empty())
        return nullptr;
    HGLOBAL block;
    if (format == CF_UNICODETEXT)
    {
        const std::u16string wide = Platform::Utf8ToUtf16(text);
        // The sizes include the terminator: "hi" takes 3 bytes as CF_TEXT and 6 as CF_UNICODETEXT.
        block = Platform::MakeGlobalBlock(wide.c_str(), (wide.size() + 1) * sizeof(char16_t));
    }
    else
        block = Platform::MakeGlobalBlock(text.c_str(), text.size() + 1);
    if (!block)
        return nullptr;
    // Marked as the clipboard's and recorded, so FreeHandedOut frees it later.
    Platform::SetGlobalOwnedByClipboard(block, true);
    Platform::s_handedOut.push_back(block);
    return block;
}
