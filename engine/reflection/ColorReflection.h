#pragma once
// The text form of the colour: the formatter gives the empty text and the parser accepts no text,
// so colours never travel through text.

#include "engine/core/Color.h"
#include "engine/reflection/Formatters.h"

namespace Engine
{
namespace Formatters
{

class CColorTypeFormatter final : public Reflection::CTypeFormatter
{
public:
    void Format(CString& text, const Reflection::CValue& value, uint8_t options = 0) const override;
};

} // namespace Formatters

namespace Reflection
{
namespace Parsers
{

class CColorTypeParser final : public CTypeParser
{
public:
    // Throws CTypeFormatException, whatever the text.
    void Parse(CValue& value, const CString& text) const override;
};

} // namespace Parsers
} // namespace Reflection
} // namespace Engine
