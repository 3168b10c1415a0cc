// MultiByteToWideChar / WideCharToMultiByte between UTF-8 and UTF-16 (char16_t).
#include "platform/kernel/Kernel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::u16string ToWide(const std::string& text, UINT codePage = CP_UTF8)
{
    // The first call asks only for the size (null output, size 0), and the second must fill a
    // string of exactly that size. Because the length is explicit, no terminator is counted or
    // written, so embedded zeros survive. For empty text both calls return 0, as the zero-length
    // case further down expects, and the result is empty.
    const int units = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::u16string wide(static_cast<size_t>(units), u'\0');
    EXPECT_EQ(MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), units), units);
    return wide;
}

std::string ToNarrow(const std::u16string& text)
{
    // This uses the same two steps in the other direction: a size query, then a conversion that
    // must produce exactly that many bytes. The two trailing nulls are the default character and
    // its used flag, and UTF-8 refuses a default character.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(bytes), '\0');
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), bytes, nullptr,
                                  nullptr),
              bytes);
    return narrow;
}
}

TEST(TextConversion, RoundTripsUtf8AndUtf16IncludingSurrogatePairs)
{
    struct SCase
    {
        std::string narrow;
        std::u16string wide;
    };
    // Each pair is checked in both directions. U+1F3B2 lies above U+FFFF, so its four UTF-8 bytes
    // become the surrogates 0xD83C 0xDFB2. U+10FFFF gives the largest pair, 0xDBFF 0xDFFF.
    const SCase cases[] = {
        {"Software Rendering Class", u"Software Rendering Class"},
        {"Gr\xC3\xBC\xC3\x9F" "e", u"Gr\u00FC\u00DFe"},          // two-byte sequences
        {"\xE2\x82\xAC 5", u"\u20AC 5"},                        // three bytes
        {"\xF0\x9F\x8E\xB2!", std::u16string{0xD83C, 0xDFB2, u'!'}}, // U+1F3B2: a surrogate pair
        {"\xF4\x8F\xBF\xBF", std::u16string{0xDBFF, 0xDFFF}},   // U+10FFFF, the last code point
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},   // embedded zero with an explicit length
    };
    for (const SCase& c : cases)
    {
        EXPECT_EQ(ToWide(c.narrow), c.wide) << c.narrow;
        EXPECT_EQ(ToNarrow(c.wide), c.narrow) << c.narrow;
        EXPECT_EQ(ToWide(c.narrow, CP_ACP), c.wide) << "the ANSI code page is UTF-8";
    }
}

TEST(TextConversion, SizeQueryCountsTheTerminatorWhenTheLengthIsMinusOne)
{
    const char* text = "\xF0\x9F\x8E\xB2x"; // a pair and one more unit
    // With length -1 the terminator is converted and counted: two units for the pair, one for x
    // and one for the zero make 4. The explicit length 5 covers the same bytes without the zero
    // and gives 3.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0), 4);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, 5, nullptr, 0), 3);
    // The array is filled with 1 so the check below proves the terminator was written rather than
    // left over.
    WCHAR wide[4] = {1, 1, 1, 1};
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, -1, wide, 4), 4);
    EXPECT_EQ(wide[3], u'\0');

    const WCHAR source[] = {0xD83C, 0xDFB2, u'x', 0};
    // The narrow size is four bytes for the pair, one for x and one for the terminator, 6 in all.
    // The output array holds all six, so EXPECT_STREQ sees a terminated string.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, source, -1, nullptr, 0, nullptr, nullptr), 6);
    char narrow[6];
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, source, -1, narrow, 6, nullptr, nullptr), 6);
    EXPECT_STREQ(narrow, text);
}

TEST(TextConversion, TooSmallOutputAndBadArgumentsFailWithTheirErrors)
{
    WCHAR wide[2];
    SetLastError(0);
    // "abc" with its terminator needs 4 units and only 2 fit, so the call returns 0 and sets
    // ERROR_INSUFFICIENT_BUFFER.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, wide, 2), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);

    struct SCase
    {
        const char* what;
        int result;
    };
    // The calls run while the array is initialised, so the loop checks only their stored results.
    // The error of the code-page case is reproduced on its own after the loop.
    const SCase cases[] = {
        {"code page 1252", MultiByteToWideChar(1252, 0, "abc", -1, wide, 2)},
        {"NULL input", MultiByteToWideChar(CP_UTF8, 0, nullptr, -1, nullptr, 0)},
        {"zero length", MultiByteToWideChar(CP_UTF8, 0, "abc", 0, nullptr, 0)},
        {"length below -1", MultiByteToWideChar(CP_UTF8, 0, "abc", -2, nullptr, 0)},
        {"NULL output with a size", MultiByteToWideChar(CP_UTF8, 0, "abc", 3, nullptr, 3)},
        {"default char for UTF-8", WideCharToMultiByte(CP_UTF8, 0, u"a", 1, nullptr, 0, "?", nullptr)},
    };
    for (const SCase& c : cases)
    {
        SetLastError(0);
        EXPECT_EQ(c.result, 0) << c.what;
    }
    SetLastError(0);
    MultiByteToWideChar(1252, 0, "abc", -1, wide, 2);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(TextConversion, MalformedInputBecomesReplacementCharactersUnlessStrict)
{
    struct SCase
    {
        const char* what;
        std::string narrow;
        std::u16string wide;
    };
    // Without flags each bad sequence becomes U+FFFD. The stray byte and the truncated E2 82 give
    // one each. The overlong form, the encoded surrogate and the value above U+10FFFF give one per
    // byte: 2, 3 and 4.
    const SCase cases[] = {
        {"stray continuation byte", "a\x80" "b", u"a\uFFFDb"},
        {"truncated sequence", "a\xE2\x82", u"a\uFFFD"},
        {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    };
    for (const SCase& c : cases)
    {
        EXPECT_EQ(ToWide(c.narrow), c.wide) << c.what;
        SetLastError(0);
        // With MB_ERR_INVALID_CHARS the same input makes even the size query fail with
        // ERROR_NO_UNICODE_TRANSLATION.
        EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, c.narrow.data(), static_cast<int>(c.narrow.size()),
                                      nullptr, 0),
                  0)
            << c.what;
        EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION) << c.what;
    }

    // The string has an unpaired high surrogate before b and an unpaired low surrogate at the end.
    // Each becomes EF BF BD, the UTF-8 form of U+FFFD, unless WC_ERR_INVALID_CHARS is given, in
    // which case the conversion fails.
    const std::u16string lone = {u'a', 0xD800, u'b', 0xDC00};
    EXPECT_EQ(ToNarrow(lone), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone.data(), 4, nullptr, 0, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
}
