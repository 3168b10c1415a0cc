#pragma once
// Comparators (equality and ordering) and calculators (the four arithmetic operations) of a type,
// and their families. Each operation takes its operands out of values as the family's T and every
// calculator result is a new value holding a T. A type's own behaviour plugs in through the
// traits CValueEquality (equality of partial orders) and CValueArithmetic (add and subtract).

#include "engine/core/String.h"
#include "engine/reflection/Exceptions.h"
#include "engine/reflection/Value.h"

#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

namespace Engine
{
namespace Reflection
{

class CComparator
{
public:
    virtual bool Equal(const CValue& a, const CValue& b) const = 0;
    virtual bool LessOrEqual(const CValue& a, const CValue& b) const = 0;
    virtual ~CComparator() {}
};

class CCalculator
{
public:
    virtual void Add(CValue& result, const CValue& a, const CValue& b) const = 0;
    virtual void Subtract(CValue& result, const CValue& a, const CValue& b) const = 0;
    virtual void Multiply(CValue& result, const CValue& a, const CValue& b) const = 0;
    virtual void Divide(CValue& result, const CValue& a, const CValue& b) const = 0;
    virtual ~CCalculator() {}

    // The refusal of an operation: CCalculationNotPermittedException with an empty message.
    [[noreturn]] static void NotPermitted() { throw CCalculationNotPermittedException(); }
};

// -------------------------------------------------------------------------------------------------
// Traits

// The less-than of a total order. Floating-point values count an unordered pair (a NaN operand) as
// less, so Equal and LessOrEqual are both false for NaN; pointers compare as unsigned addresses;
// strings compare their characters as unsigned bytes, then by length.
template <class T>
struct CValueOrder
{
    static bool Less(const T& a, const T& b)
    {
        if constexpr (std::is_floating_point_v<T>)
            return !(a >= b);
        else if constexpr (std::is_pointer_v<T>)
            return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b);
        else
            return a < b;
    }
};

template <>
struct CValueOrder<std::string>
{
    static bool Less(const std::string& a, const std::string& b) { return a.compare(b) < 0; }
};

// The greater-than of engine strings: b orders before a by the string's own order (the shared
// empty string first, then the characters as unsigned bytes, a prefix before the longer string).
inline bool IsGreater(const CString& a, const CString& b)
{
    return b < a;
}

template <>
struct CValueOrder<CString>
{
    static bool Less(const CString& a, const CString& b) { return IsGreater(b, a); }
};

// The equality of a partial order: the type's own ==, unless a type says otherwise.
template <class T>
struct CValueEquality
{
    static bool Equal(const T& a, const T& b) { return a == b; }
};

// Sum and difference of an add-and-subtract calculator: the type's own + and -, unless a type
// says otherwise.
template <class T>
struct CValueArithmetic
{
    static T Add(const T& a, const T& b) { return a + b; }
    static T Subtract(const T& a, const T& b) { return a - b; }
};

// The arithmetic of a total order in T's own arithmetic. Integers wrap around (computed in an
// unsigned type, so overflow is defined); types narrower than int are computed in int and
// truncated. An integer division by zero, and the smallest signed value divided by -1, have no
// result and are refused.
template <class T>
struct CTotalOrderArithmetic
{
    static T Add(T a, T b)
    {
        if constexpr (std::is_integral_v<T>)
            return static_cast<T>(static_cast<Wide>(a) + static_cast<Wide>(b));
        else
            return a + b;
    }
    static T Subtract(T a, T b)
    {
        if constexpr (std::is_integral_v<T>)
            return static_cast<T>(static_cast<Wide>(a) - static_cast<Wide>(b));
        else
            return a - b;
    }
    static T Multiply(T a, T b)
    {
        if constexpr (std::is_integral_v<T>)
            return static_cast<T>(static_cast<Wide>(a) * static_cast<Wide>(b));
        else
            return a * b;
    }
    static T Divide(T a, T b)
    {
        if constexpr (std::is_integral_v<T>)
        {
            if (b == 0)
                CCalculator::NotPermitted();
            if constexpr (sizeof(T) < sizeof(int))
            {
                return static_cast<T>(static_cast<int>(a) / static_cast<int>(b));
            }
            else
            {
                if constexpr (std::is_signed_v<T>)
                {
                    if (a == std::numeric_limits<T>::min() && b == -1)
                        CCalculator::NotPermitted();
                }
                return a / b;
            }
        }
        else
        {
            return a / b;
        }
    }

private:
    template <class U, bool = std::is_integral_v<U>>
    struct SWide
    {
        typedef U Type;
    };
    template <class U>
    struct SWide<U, true>
    {
        typedef std::conditional_t<(sizeof(U) > sizeof(unsigned)), std::make_unsigned_t<U>, unsigned> Type;
    };
    typedef typename SWide<T>::Type Wide;
};

// -------------------------------------------------------------------------------------------------
// Comparators

// Equal: neither a < b nor b < a; LessOrEqual: not b < a.
template <class T>
class CTotalOrderComparator final : public CComparator
{
public:
    bool Equal(const CValue& a, const CValue& b) const override
    {
        const T& first = a.GetValue<const T&>();
        const T& second = b.GetValue<const T&>();
        return !CValueOrder<T>::Less(first, second) && !CValueOrder<T>::Less(second, first);
    }
    bool LessOrEqual(const CValue& a, const CValue& b) const override
    {
        const T& first = a.GetValue<const T&>();
        const T& second = b.GetValue<const T&>();
        return !CValueOrder<T>::Less(second, first);
    }
};

// Equality only; asking for an order throws CComparisonOperatorNotSupportedException.
template <class T>
class CPartialOrderComparator final : public CComparator
{
public:
    bool Equal(const CValue& a, const CValue& b) const override
    {
        const T& first = a.GetValue<const T&>();
        const T& second = b.GetValue<const T&>();
        return CValueEquality<T>::Equal(first, second);
    }
    bool LessOrEqual(const CValue&, const CValue&) const override { throw CComparisonOperatorNotSupportedException(); }
};

// -------------------------------------------------------------------------------------------------
// Calculators

template <class T>
class CTotalOrderCalculator final : public CCalculator
{
public:
    void Add(CValue& result, const CValue& a, const CValue& b) const override
    {
        result = CValue(CTotalOrderArithmetic<T>::Add(a.GetValue<const T&>(), b.GetValue<const T&>()));
    }
    void Subtract(CValue& result, const CValue& a, const CValue& b) const override
    {
        result = CValue(CTotalOrderArithmetic<T>::Subtract(a.GetValue<const T&>(), b.GetValue<const T&>()));
    }
    void Multiply(CValue& result, const CValue& a, const CValue& b) const override
    {
        result = CValue(CTotalOrderArithmetic<T>::Multiply(a.GetValue<const T&>(), b.GetValue<const T&>()));
    }
    void Divide(CValue& result, const CValue& a, const CValue& b) const override
    {
        result = CValue(CTotalOrderArithmetic<T>::Divide(a.GetValue<const T&>(), b.GetValue<const T&>()));
    }
};

// bool: add and subtract are exclusive-or, multiply and divide are and.
class CBoolOrderCalculator final : public CCalculator
{
public:
    void Add(CValue& result, const CValue& a, const CValue& b) const override;
    void Subtract(CValue& result, const CValue& a, const CValue& b) const override;
    void Multiply(CValue& result, const CValue& a, const CValue& b) const override;
    void Divide(CValue& result, const CValue& a, const CValue& b) const override;
};

// Adds and subtracts; multiplying and dividing are refused.
template <class T>
class CAddSubCalculator final : public CCalculator
{
public:
    void Add(CValue& result, const CValue& a, const CValue& b) const override
    {
        result = CValue(CValueArithmetic<T>::Add(a.GetValue<const T&>(), b.GetValue<const T&>()));
    }
    void Subtract(CValue& result, const CValue& a, const CValue& b) const override
    {
        result = CValue(CValueArithmetic<T>::Subtract(a.GetValue<const T&>(), b.GetValue<const T&>()));
    }
    void Multiply(CValue&, const CValue&, const CValue&) const override { NotPermitted(); }
    void Divide(CValue&, const CValue&, const CValue&) const override { NotPermitted(); }
};

// Refuses every operation.
template <class T>
class CVoidCalculator final : public CCalculator
{
public:
    void Add(CValue&, const CValue&, const CValue&) const override { NotPermitted(); }
    void Subtract(CValue&, const CValue&, const CValue&) const override { NotPermitted(); }
    void Multiply(CValue&, const CValue&, const CValue&) const override { NotPermitted(); }
    void Divide(CValue&, const CValue&, const CValue&) const override { NotPermitted(); }
};

} // namespace Reflection
} // namespace Engine

// The equality and arithmetic of the geometry value types, visible wherever the families are.
#include "engine/reflection/GeometryReflection.h"
