#pragma once
// Text forms of values: a formatter turns a value into text, a parser turns text into a value.
// The place documents store custom property values as text through these. Parsers read the whole
// text: whitespace (blank, tab, carriage return, line feed) is allowed before and after the datum,
// anything else is a format error (CTypeFormatException, empty message).

#include "engine/core/String.h"
#include "engine/reflection/Forward.h"

#include <cstdint>

namespace Engine
{
namespace Reflection
{

class CTypeFormatter
{
public:
    // `options` is passed as 0 by every caller of this system.
    virtual void Format(CString& text, const CValue& value, uint8_t options = 0) const = 0;
    virtual ~CTypeFormatter() {}
};

class CTypeParser
{
public:
    virtual void Parse(CValue& value, const CString& text) const = 0;
    virtual ~CTypeParser() {}
};

namespace Formatters
{

// "%d".
class CIntTypeFormatter final : public CTypeFormatter
{
public:
    void Format(CString& text, const CValue& value, uint8_t options = 0) const override;
};

// "true" or "false".
class CBoolTypeFormatter final : public CTypeFormatter
{
public:
    void Format(CString& text, const CValue& value, uint8_t options = 0) const override;
};

// The float widened to double, "%f".
class CFloatTypeFormatter final : public CTypeFormatter
{
public:
    void Format(CString& text, const CValue& value, uint8_t options = 0) const override;
};

// "%lf".
class CDoubleTypeFormatter final : public CTypeFormatter
{
public:
    void Format(CString& text, const CValue& value, uint8_t options = 0) const override;
};

// The string itself, unchanged.
class CStringTypeFormatter final : public CTypeFormatter
{
public:
    void Format(CString& text, const CValue& value, uint8_t options = 0) const override;
};

} // namespace Formatters

namespace Parsers
{

// An optional "-" and decimal digits, accumulated in 32 bits that wrap around.
class CIntTypeParser final : public CTypeParser
{
public:
    void Parse(CValue& value, const CString& text) const override;
};

// "false" or "true", case-sensitive; "false" is tried first.
class CBoolTypeParser final : public CTypeParser
{
public:
    void Parse(CValue& value, const CString& text) const override;
};

// A number as ParseFloat reads it (no "+", no exponent); a lone "-" gives negative zero.
class CFloatTypeParser final : public CTypeParser
{
public:
    void Parse(CValue& value, const CString& text) const override;
};

// The whole text, whitespace at both ends kept.
class CStringTypeParser final : public CTypeParser
{
public:
    void Parse(CValue& value, const CString& text) const override;
};

} // namespace Parsers

} // namespace Reflection
} // namespace Engine
