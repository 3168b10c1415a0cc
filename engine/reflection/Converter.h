#pragma once
// Converters: one object per edge of the registry's conversion graph. Class registrations enter
// up-casts from a class pointer to its bases' pointers and down-casts tested at run time the other
// way, in const and non-const forms; no edge ever removes const. No other conversions exist:
// none between number types, none between numbers and text, none to `void *`.

#include "engine/reflection/Value.h"

#include <type_traits>
#include <vector>

namespace Engine
{
namespace Reflection
{

class CConverter
{
public:
    // Makes a value of the converter's target type from the source value.
    virtual void Convert(CValue& result, const CValue& source) const = 0;
    virtual ~CConverter() {}
};

// Reads a From out of the source and converts it implicitly to To (an up-cast, adjusting the
// address as the layout needs; from `void *` the address is taken unchanged).
template <class From, class To>
class CStaticConverter final : public CConverter
{
public:
    void Convert(CValue& result, const CValue& source) const override
    {
        From from = source.GetValue<From>();
        result = CValue(static_cast<To>(from));
    }
};

// Reads a From out of the source and down-casts it with the run-time type test: an object that is
// not a To gives a value holding a null To, not a failure.
template <class From, class To>
class CDynamicConverter final : public CConverter
{
    static_assert(std::is_polymorphic_v<std::remove_cv_t<std::remove_pointer_t<From>>>,
                  "a run-time down-cast needs a base with virtual functions");

public:
    void Convert(CValue& result, const CValue& source) const override
    {
        From from = source.GetValue<From>();
        result = CValue(dynamic_cast<To>(from));
    }
};

// Applies a list of converters one after another (the list is not owned).
class CCompositeConverter final : public CConverter
{
public:
    explicit CCompositeConverter(std::vector<const CConverter*> converters) : m_Converters(std::move(converters)) {}
    void Convert(CValue& result, const CValue& source) const override;

private:
    std::vector<const CConverter*> m_Converters;
};

} // namespace Reflection
} // namespace Engine
