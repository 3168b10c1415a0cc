// The C run-time stand-ins: _vsnprintf with MSVC's results and _stricmp.
#include "platform/kernel/Runtime.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Formats into a buffer of `count` bytes followed by guard bytes; returns the result.
int Format(std::vector<char>& buffer, size_t count, const char* format, ...)
{
    buffer.assign(count + 4, '#');
    va_list args;
    va_start(args, format);
    const int result = _vsnprintf(buffer.data(), count, format, args);
    va_end(args);
    return result;
}

// The engine's retry loop: the same va_list is handed to _vsnprintf again with a larger buffer.
std::string FormatGrowing(size_t start, int* attempts, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vector<char> buffer(start);
    *attempts = 0;
    for (;;)
    {
        ++*attempts;
        const int result = _vsnprintf(buffer.data(), buffer.size() - 1, format, args);
        if (result >= 0)
        {
            buffer[static_cast<size_t>(result)] = '\0';
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    va_end(args);
    return buffer.data();
}
}

TEST(Vsnprintf, ResultsFollowMsvc)
{
    struct SCase
    {
        size_t count;
        int expected;
        const char* written; // what the buffer holds (nullptr: not checked)
        bool terminated;
    };
    // "abc-12" is six characters.
    const SCase cases[] = {
        {16, 6, "abc-12", true},  // fits with room for the terminator
        {6, 6, "abc-12", false},  // exactly full: unterminated
        {5, -1, nullptr, false},  // does not fit: negative
        {0, -1, nullptr, false},  // no room at all
    };
    for (const SCase& c : cases)
    {
        std::vector<char> buffer;
        EXPECT_EQ(Format(buffer, c.count, "%s-%d", "abc", 12), c.expected) << "count " << c.count;
        if (c.written)
        {
            EXPECT_EQ(std::string(buffer.data(), strlen(c.written)), c.written);
        }
        if (c.expected >= 0)
        {
            EXPECT_EQ(buffer[static_cast<size_t>(c.expected)], c.terminated ? '\0' : '#') << "count " << c.count;
        }
        for (size_t i = c.count; i < buffer.size(); ++i)
            EXPECT_EQ(buffer[i], '#') << "written past the count at " << i;
    }
    std::vector<char> buffer;
    EXPECT_EQ(Format(buffer, 0, "%s", ""), 0) << "an empty text fits anywhere";
}

TEST(Vsnprintf, LeavesTheCallersArgumentsUsableForARetry)
{
    int attempts = 0;
    const std::string text = FormatGrowing(4, &attempts, "%s %d %s %.1f", "first", 12345, "third", 2.5);
    EXPECT_EQ(text, "first 12345 third 2.5");
    EXPECT_GT(attempts, 1) << "the retry path was not taken";
}

TEST(Snprintf, FormatsLikeVsnprintf)
{
    char buffer[8];
    EXPECT_EQ(_snprintf(buffer, sizeof buffer, "%d", 1234567), 7);
    EXPECT_STREQ(buffer, "1234567");
    EXPECT_LT(_snprintf(buffer, sizeof buffer, "%d", 123456789), 0);
}

TEST(Stricmp, ComparesAsciiWithoutCaseWithTheSignOfStrcmp)
{
    struct SCase
    {
        const char* a;
        const char* b;
        int sign;
    };
    const SCase cases[] = {
        {"DSOUND.DLL", "dsound.dll", 0}, {"abc", "ABD", -1}, {"b", "A", 1},
        {"abc", "ab", 1},                {"", "a", -1},      {"Z_", "z_", 0},
    };
    for (const SCase& c : cases)
    {
        const int result = _stricmp(c.a, c.b);
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
    }
    EXPECT_EQ(_strnicmp("Game.XML", "game.xmlx", 8), 0);
    EXPECT_NE(_strnicmp("Game.XML", "game.xmlx", 9), 0);
}
