// The fundamental types and the two string types, declared like classes so that values of them
// can be boxed, compared, combined, created, printed and parsed by name. On this platform `long`
// is 64 bits wide and `long double` 80 bits; "long int" and "long double" stay types of their own
// beside "long long int" and "double".

#include "engine/reflection/Registration.h"
#include "engine/reflection/Reflector.h"

#include <string>

namespace Engine
{
namespace Reflection
{

namespace
{

// A number: a total order, its own arithmetic, a default value of 0.
template <class T>
CDeclaration<T> DeclareNumber(const char* name)
{
    CDeclaration<T> declaration = Declare<T>(name);
    declaration.template Comparator<CTotalOrderComparator<T>>().template Calculator<CTotalOrderCalculator<T>>();
    return declaration;
}

} // namespace

void RegisterBuiltinTypes()
{
    using namespace Formatters;
    using namespace Parsers;

    DeclareNumber<char>("char").ValueConstructor();
    DeclareNumber<signed char>("signed char").ValueConstructor();
    DeclareNumber<unsigned char>("unsigned char").ValueConstructor();
    DeclareNumber<int>("int").Formatter<CIntTypeFormatter>().Parser<CIntTypeParser>().ValueConstructor();
    DeclareNumber<unsigned int>("unsigned int").ValueConstructor();
    DeclareNumber<long>("long int").ValueConstructor();
    DeclareNumber<long long>("long long int").ValueConstructor();
    DeclareNumber<unsigned long>("unsigned long int").ValueConstructor();
    DeclareNumber<unsigned long long>("unsigned long long int").ValueConstructor();
    DeclareNumber<short>("short int").ValueConstructor();
    DeclareNumber<unsigned short>("unsigned short int").ValueConstructor();
    Declare<bool>("bool")
        .Comparator<CTotalOrderComparator<bool>>()
        .Calculator<CBoolOrderCalculator>()
        .Formatter<CBoolTypeFormatter>()
        .Parser<CBoolTypeParser>()
        .ValueConstructor();
    DeclareNumber<float>("float").Formatter<CFloatTypeFormatter>().Parser<CFloatTypeParser>().ValueConstructor();
    DeclareNumber<double>("double").Formatter<CDoubleTypeFormatter>().ValueConstructor();
    DeclareNumber<long double>("long double").ValueConstructor();
    Declare<std::string>("std::string")
        .Comparator<CTotalOrderComparator<std::string>>()
        .Calculator<CVoidCalculator<std::string>>()
        .ValueConstructor();
    Declare<CString>("Engine::CString")
        .Comparator<CTotalOrderComparator<CString>>()
        .Calculator<CVoidCalculator<CString>>()
        .Formatter<CStringTypeFormatter>()
        .Parser<CStringTypeParser>()
        .ValueConstructor();
}

// -------------------------------------------------------------------------------------------------

void CBoolOrderCalculator::Add(CValue& result, const CValue& a, const CValue& b) const
{
    result = CValue(a.GetValue<const bool&>() != b.GetValue<const bool&>());
}

void CBoolOrderCalculator::Subtract(CValue& result, const CValue& a, const CValue& b) const
{
    result = CValue(a.GetValue<const bool&>() != b.GetValue<const bool&>());
}

void CBoolOrderCalculator::Multiply(CValue& result, const CValue& a, const CValue& b) const
{
    bool first = a.GetValue<const bool&>();
    bool second = b.GetValue<const bool&>();
    result = CValue(first && second);
}

void CBoolOrderCalculator::Divide(CValue& result, const CValue& a, const CValue& b) const
{
    bool first = a.GetValue<const bool&>();
    bool second = b.GetValue<const bool&>();
    result = CValue(first && second);
}

} // namespace Reflection
} // namespace Engine
