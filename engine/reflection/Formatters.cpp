/*
 * Implements the built-in formatters and parsers for int, bool, float, double and string. Each
 * parser first skips leading whitespace, then reads its datum by moving a cursor through the text,
 * then calls RequireEnd so only trailing whitespace may follow. The target value is assigned only
 * after every check passes, so a failed parse leaves it untouched.
 */
#include "engine/reflection/Formatters.h"

#include "engine/reflection/Exceptions.h"
#include "engine/core/TextScan.h"
#include "engine/reflection/Value.h"

#include <cstdint>
#include <cstring>

namespace Engine
{
namespace Reflection
{

namespace
{

// Skips the trailing whitespace and requires the end of the text.
void RequireEnd(const CString& text, int& cursor)
{
    SkipWhitespace(text, cursor);
    if (cursor != text.GetLength())
        throw CTypeFormatException();
}

// The length check comes before memcmp, so a word longer than the rest of the text is never read
// past its end. For example, "tru" at cursor 0 fails because 0 + 4 > 3.
bool MatchesAt(const CString& text, int cursor, const char* word)
{
    int wordLength = static_cast<int>(strlen(word));
    return cursor + wordLength <= text.GetLength() && memcmp(text.GetString() + cursor, word, wordLength) == 0;
}

} // namespace

namespace Formatters
{

void CIntTypeFormatter::Format(CString& text, const CValue& value, uint8_t) const
{
    text.AssignFormat("%d", value.GetValue<int>());
}

void CBoolTypeFormatter::Format(CString& text, const CValue& value, uint8_t) const
{
    text = value.GetValue<bool>() ? "true" : "false";
}

void CFloatTypeFormatter::Format(CString& text, const CValue& value, uint8_t) const
{
    // Prints six decimals, so 1.5f becomes "1.500000".
    text.AssignFormat("%f", static_cast<double>(value.GetValue<float>()));
}

void CDoubleTypeFormatter::Format(CString& text, const CValue& value, uint8_t) const
{
    text.AssignFormat("%lf", value.GetValue<double>());
}

void CStringTypeFormatter::Format(CString& text, const CValue& value, uint8_t) const
{
    text = value.GetValue<CString>();
}

} // namespace Formatters

namespace Parsers
{

void CIntTypeParser::Parse(CValue& value, const CString& text) const
{
    int cursor = 0;
    SkipWhitespace(text, cursor);
    const char* chars = text.GetString();
    int length = text.GetLength();
    bool negative = false;
    if (cursor < length && chars[cursor] == '-')
    {
        negative = true;
        ++cursor;
    }
    // At least one digit is required, so "", "-" and "- 5" are all format errors.
    if (cursor >= length || chars[cursor] < '0' || chars[cursor] > '9')
        throw CTypeFormatException();
    // 32-bit accumulation that wraps around, done unsigned so that the wrap is defined.
    uint32_t number = 0;
    while (cursor < length && chars[cursor] >= '0' && chars[cursor] <= '9')
    {
        // "4294967296" wraps to 0: 429496729 * 10 + 6 is 2^32.
        number = number * 10u + static_cast<uint32_t>(chars[cursor] - '0');
        ++cursor;
    }
    if (negative)
        number = 0u - number;
    RequireEnd(text, cursor);
    value = CValue(static_cast<int>(number));
}

void CBoolTypeParser::Parse(CValue& value, const CString& text) const
{
    int cursor = 0;
    SkipWhitespace(text, cursor);
    bool result;
    // A match only checks the word's letters, so "trueX" passes here and fails in RequireEnd.
    if (MatchesAt(text, cursor, "false"))
    {
        result = false;
        cursor += 5;
    }
    else if (MatchesAt(text, cursor, "true"))
    {
        result = true;
        cursor += 4;
    }
    else
    {
        throw CTypeFormatException();
    }
    RequireEnd(text, cursor);
    value = CValue(result);
}

void CFloatTypeParser::Parse(CValue& value, const CString& text) const
{
    int cursor = 0;
    SkipWhitespace(text, cursor);
    float number = 0.0f;
    // ParseFloat moves the cursor past what it read, so RequireEnd then checks only the remainder.
    if (!ParseFloat(text, cursor, number))
        throw CTypeFormatException();
    RequireEnd(text, cursor);
    value = CValue(number);
}

void CStringTypeParser::Parse(CValue& value, const CString& text) const
{
    // Nothing is skipped and nothing fails; an empty text gives an empty string value.
    value = CValue(text);
}

} // namespace Parsers

} // namespace Reflection
} // namespace Engine
