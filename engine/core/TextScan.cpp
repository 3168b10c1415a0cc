/*
 * Implements the two scanners declared in the header, reading the string's characters by index.
 * The caller's cursor moves only past what was accepted, and a refused number leaves it where it
 * was.
 */
#include "engine/core/TextScan.h"

namespace Engine
{

namespace
{
bool IsDigit(char ch)
{
    return ch >= '0' && ch <= '9';
}
} // namespace

int SkipWhitespace(const CString& text, int& cursor)
{
    int length = text.GetLength();
    if (cursor < 0 || cursor >= length)
        return 0;
    const char* chars = text.GetString();
    int start = cursor;
    while (cursor < length &&
           (chars[cursor] == ' ' || chars[cursor] == '\t' || chars[cursor] == '\r' || chars[cursor] == '\n'))
        ++cursor;
    return cursor - start;
}

bool ParseFloat(const CString& text, int& cursor, float& value)
{
    int length = text.GetLength();
    if (cursor < 0 || cursor >= length)
        return false;
    const char* chars = text.GetString();
    int start = cursor;
    int position = cursor;
    float sign = 1.0f;
    if (chars[position] == '-')
    {
        sign = -1.0f;
        ++position;
    }
    float number = 0.0f;
    bool hasDigits = false;
    while (position < length && IsDigit(chars[position]))
    {
        // Each digit is folded in as number * 10 + digit in single precision, so "12" goes 0, 1,
        // 12.
        number = number * 10.0f + static_cast<float>(chars[position] - '0');
        hasDigits = true;
        ++position;
    }
    if (position < length && chars[position] == '.')
    {
        // A "." needs a digit on at least one side: "5." reads 5 and consumes the dot, ".5" reads
        // 0.5, and a lone "." is refused.
        bool digitFollows = position + 1 < length && IsDigit(chars[position + 1]);
        if (!hasDigits && !digitFollows)
        {
            cursor = start;
            return false;
        }
        ++position;
        // Each fraction digit is scaled by a factor that shrinks tenfold per place, so "0.25" adds
        // 2 * 0.1, then 5 * 0.01.
        float factor = 0.1f;
        while (position < length && IsDigit(chars[position]))
        {
            number += static_cast<float>(chars[position] - '0') * factor;
            factor *= 0.1f;
            ++position;
        }
    }
    cursor = position;
    value = sign * number;
    return true;
}

} // namespace Engine
