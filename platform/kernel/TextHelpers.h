#pragma once
// Inside platform/: the text helpers the stand-ins share: UTF-8 <-> UTF-16 strings (through
// MultiByteToWideChar and WideCharToMultiByte, TextConversion.cpp) and ASCII case folding. Engine
// code never includes this.

#include "platform/kernel/Types.h"

#include <string>

namespace Platform
{
// Converts between UTF-8 and UTF-16 strings (invalid input becomes U+FFFD).
std::u16string Utf8ToUtf16(const std::string& text);
std::string Utf16ToUtf8(const std::u16string& text);
// A NUL-terminated UTF-16 string as std::u16string (NULL: empty).
std::u16string WideString(LPCWSTR text);

// 'A'..'Z' to 'a'..'z'; every other byte as it is (no locale).
inline char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
} // namespace Platform
