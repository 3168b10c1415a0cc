// `Engine::CReferenced` (abstract, paired with its counted pointer) and `Engine::CColor` (value
// semantics: equality, sum and difference, a constructor of transparent black, an empty text form).

#include "engine/reflection/ColorReflection.h"

#include "engine/core/Color.h"
#include "engine/core/Referenced.h"
#include "engine/reflection/Registration.h"
#include "engine/reflection/Reflector.h"

namespace Engine
{

namespace Formatters
{

void CColorTypeFormatter::Format(CString& text, const Reflection::CValue&, uint8_t) const
{
    text = CString();
}

} // namespace Formatters

namespace Reflection
{

namespace Parsers
{

void CColorTypeParser::Parse(CValue&, const CString&) const
{
    throw CTypeFormatException();
}

} // namespace Parsers

void RegisterReferencedType()
{
    Declare<CReferenced>("Engine::CReferenced", REFLECT_REF_PTR | REFLECT_ABSTRACT);
}

void RegisterColorType()
{
    Declare<CColor>("Engine::CColor")
        .Comparator<CPartialOrderComparator<CColor>>()
        .Calculator<CAddSubCalculator<CColor>>()
        .Formatter<::Engine::Formatters::CColorTypeFormatter>()
        .Parser<Parsers::CColorTypeParser>()
        .ValueConstructor();
}

} // namespace Reflection
} // namespace Engine
