// MultiByteToWideChar and WideCharToMultiByte between UTF-8 and UTF-16.
#include "platform/kernel/Kernel.h"
#include "platform/kernel/TextHelpers.h"

#include <climits>
#include <cstring>
#include <vector>

namespace
{
// Stands in for malformed input when the caller did not ask for strict conversion.
constexpr char32_t ReplacementCharacter = 0xFFFD;

bool IsUtf8CodePage(UINT codePage)
{
    // CP_ACP, CP_OEMCP and CP_THREAD_ACP are all treated as UTF-8. Convert rejects any other code
    // page.
    return codePage == CP_ACP || codePage == CP_OEMCP || codePage == CP_THREAD_ACP || codePage == CP_UTF8;
}

// Decodes the UTF-8 sequence at text[0..length); returns the bytes used and stores the code point,
// or U+FFFD with `valid` false for a malformed sequence (the bytes of its longest valid start are
// used, at least one).
size_t DecodeUtf8(const unsigned char* text, size_t length, char32_t& codePoint, bool& valid)
{
    const unsigned char lead = text[0];
    valid = true;
    if (lead < 0x80)
    {
        codePoint = lead;
        return 1;
    }
    size_t needed;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // Leads C0, C1 and F5 to FF, and stray continuation bytes 80 to BF, fall to the malformed
    // branch and use one byte.
    if (lead >= 0xC2 && lead <= 0xDF)
    {
        needed = 1;
        codePoint = lead & 0x1F;
    }
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        needed = 2;
        codePoint = lead & 0x0F;
        // The narrowed bounds apply to the first continuation byte only. The loop resets them to
        // 80..BF after that byte.
        if (lead == 0xE0)
            low = 0xA0; // no overlong forms
        else if (lead == 0xED)
            high = 0x9F; // no surrogates
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        needed = 3;
        codePoint = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90; // no overlong forms
        else if (lead == 0xF4)
            high = 0x8F; // nothing above U+10FFFF
    }
    else
    {
        valid = false;
        codePoint = ReplacementCharacter;
        return 1;
    }
    size_t used = 1;
    for (size_t i = 0; i < needed; ++i, ++used)
    {
        // A truncated or out-of-range continuation ends the sequence there. For E2 82 41 this
        // returns 2, so 41 is decoded next as 'A'.
        if (used >= length || text[used] < low || text[used] > high)
        {
            valid = false;
            codePoint = ReplacementCharacter;
            return used;
        }
        // For E2 82 AC: the lead gives 0x2, then (0x2 << 6) | 0x02 = 0x82, then (0x82 << 6) | 0x2C
        // = 0x20AC.
        codePoint = (codePoint << 6) | (text[used] & 0x3F);
        low = 0x80;
        high = 0xBF;
    }
    return used;
}

// Decodes the UTF-16 unit(s) at text[0..length); an unpaired surrogate gives U+FFFD, `valid` false.
size_t DecodeUtf16(const WCHAR* text, size_t length, char32_t& codePoint, bool& valid)
{
    const char32_t first = text[0];
    valid = true;
    // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The length check keeps a high
    // surrogate at the end of the input from reading past it.
    if (first >= 0xD800 && first <= 0xDBFF && length > 1 && text[1] >= 0xDC00 && text[1] <= 0xDFFF)
    {
        codePoint = 0x10000 + ((first - 0xD800) << 10) + (static_cast<char32_t>(text[1]) - 0xDC00);
        return 2;
    }
    if (first >= 0xD800 && first <= 0xDFFF)
    {
        valid = false;
        codePoint = ReplacementCharacter;
        return 1;
    }
    codePoint = first;
    return 1;
}

// Receives only code points from the decoders, valid or U+FFFD. `out` needs room for 4 bytes. For
// example, 0x20AC becomes E2 82 AC.
size_t EncodeUtf8(char32_t codePoint, unsigned char* out)
{
    if (codePoint < 0x80)
    {
        out[0] = static_cast<unsigned char>(codePoint);
        return 1;
    }
    if (codePoint < 0x800)
    {
        out[0] = static_cast<unsigned char>(0xC0 | (codePoint >> 6));
        out[1] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
        return 2;
    }
    if (codePoint < 0x10000)
    {
        out[0] = static_cast<unsigned char>(0xE0 | (codePoint >> 12));
        out[1] = static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
        return 3;
    }
    out[0] = static_cast<unsigned char>(0xF0 | (codePoint >> 18));
    out[1] = static_cast<unsigned char>(0x80 | ((codePoint >> 12) & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3F));
    out[3] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
    return 4;
}

// For 0x1F600, subtracting 0x10000 leaves 0xF600, which splits into D83D and DE00.
size_t EncodeUtf16(char32_t codePoint, WCHAR* out)
{
    if (codePoint < 0x10000)
    {
        out[0] = static_cast<WCHAR>(codePoint);
        return 1;
    }
    codePoint -= 0x10000;
    out[0] = static_cast<WCHAR>(0xD800 + (codePoint >> 10));
    out[1] = static_cast<WCHAR>(0xDC00 + (codePoint & 0x3FF));
    return 2;
}

// The shared shape of both calls: checks, the size query, and the copy when it fits.
template <class Input, class Output, class Decode, class Encode>
int Convert(UINT codePage, bool strict, const Input* text, int length, Output* output, int capacity, Decode decode,
            Encode encode, size_t inputLength)
{
    // Rejects a non-UTF-8 code page, NULL text, a length of 0 or below -1, a negative capacity,
    // and a nonzero capacity with no buffer.
    if (!IsUtf8CodePage(codePage) || !text || length == 0 || length < -1 || capacity < 0 || (capacity > 0 && !output))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // With -1 the terminator is converted and counted too: "ab" gives 3 units, the last one 0.
    const size_t count = length == -1 ? inputLength + 1 : static_cast<size_t>(length);
    // Converts into a temporary first, so the full size is known before anything is written. On
    // any failure the caller's buffer stays untouched.
    std::vector<Output> converted;
    converted.reserve(count);
    // Holds one encoded code point: at most 4 UTF-8 bytes or 2 UTF-16 units.
    Output units[4];
    for (size_t position = 0; position < count;)
    {
        char32_t codePoint;
        bool valid;
        position += decode(text + position, count - position, codePoint, valid);
        // In strict mode the first malformed sequence fails the whole call. Otherwise it becomes
        // U+FFFD, which is 3 UTF-8 bytes or 1 UTF-16 unit.
        if (!valid && strict)
        {
            SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return 0;
        }
        const size_t produced = encode(codePoint, units);
        converted.insert(converted.end(), units, units + produced);
    }
    // The result count must fit the int return value.
    if (converted.size() > static_cast<size_t>(INT_MAX))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const int needed = static_cast<int>(converted.size());
    // A capacity of 0 is the size query: the count is returned and nothing is written.
    if (capacity == 0)
        return needed;
    if (needed > capacity)
    {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    memcpy(output, converted.data(), converted.size() * sizeof(Output));
    return needed;
}

size_t Utf16Length(const WCHAR* text)
{
    size_t length = 0;
    while (text[length] != 0)
        ++length;
    return length;
}
}

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int bytes, LPWSTR output, int units)
{
    // The input is measured only when -1 asks for NUL-terminated text. Convert then adds one for
    // the terminator.
    const size_t length = (text && bytes == -1) ? strlen(text) : 0;
    auto decode = [](const char* at, size_t left, char32_t& codePoint, bool& valid) {
        return DecodeUtf8(reinterpret_cast<const unsigned char*>(at), left, codePoint, valid);
    };
    return Convert(codePage, (flags & MB_ERR_INVALID_CHARS) != 0, text, bytes, output, units, decode, EncodeUtf16, length);
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR text, int units, LPSTR output, int bytes, LPCSTR defaultChar,
                        BOOL* usedDefaultChar)
{
    // No default-character substitution is supported, so any request for it fails.
    if (defaultChar || usedDefaultChar)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const size_t length = (text && units == -1) ? Utf16Length(text) : 0;
    auto encode = [](char32_t codePoint, char* out) { return EncodeUtf8(codePoint, reinterpret_cast<unsigned char*>(out)); };
    return Convert(codePage, (flags & WC_ERR_INVALID_CHARS) != 0, text, units, output, bytes, DecodeUtf16, encode, length);
}

namespace Platform
{
std::u16string Utf8ToUtf16(const std::string& text)
{
    if (text.empty())
        return std::u16string();
    // Makes two passes: a size query, then the conversion into a string of that size. The explicit
    // length means no terminator is added, and an embedded NUL converts like any other character.
    // A failed query gives an empty result.
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::u16string result(static_cast<size_t>(units > 0 ? units : 0), u'\0');
    if (units > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), units);
    return result;
}

std::string Utf16ToUtf8(const std::u16string& text)
{
    if (text.empty())
        return std::string();
    // Uses the same two passes as Utf8ToUtf16. Unpaired surrogates become the 3-byte U+FFFD.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                          nullptr);
    std::string result(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), bytes, nullptr,
                            nullptr);
    return result;
}

std::u16string WideString(LPCWSTR text)
{
    if (!text)
        return std::u16string();
    size_t length = 0;
    while (text[length])
        ++length;
    return std::u16string(text, length);
}
} // namespace Platform
