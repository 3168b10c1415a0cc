/*
 * Implements the lifetime, conversion and operators of CValue. A copy clones the other value's
 * box. A move hands over the box and the list of kept conversions, and leaves the source empty.
 * Conversion asks the registry for the converter that ends a path to the target and runs it
 * through a one-step composite converter. Equality and subtraction use the comparator or
 * calculator of one operand's type and first convert the other operand to that type.
 */
#include "engine/reflection/Value.h"

#include "engine/reflection/Comparator.h"
#include "engine/reflection/Converter.h"

namespace Engine
{
namespace Reflection
{

// One converted value held alive for a reference that GetValue returned, linked to the one kept
// before it. ReleaseKept frees the whole chain.
struct CValue::SKept
{
    CValue m_Value;
    SKept* m_pNext;
};

// Deleting a view that was never made does nothing; a counted box has only its value view.
CValue::CInstanceBoxBase::~CInstanceBoxBase()
{
    delete m_pValueView;
    delete m_pReferenceView;
    delete m_pConstReferenceView;
}

CValue::CValue()
    : m_pBox(nullptr), m_pType(GetTypeRegistry().GetRootType()), m_pPointeeType(nullptr), m_pKept(nullptr)
{
}

// The kept list is not copied, so references already taken from `other` through conversions stay
// tied to `other`.
CValue::CValue(const CValue& other)
    : m_pBox(other.m_pBox ? other.m_pBox->Clone() : nullptr), m_pType(other.m_pType),
      m_pPointeeType(other.m_pPointeeType), m_pKept(nullptr)
{
}

// The moved-from value keeps its type but has no box, so IsEmpty reports it as empty.
CValue::CValue(CValue&& other) noexcept
    : m_pBox(other.m_pBox), m_pType(other.m_pType), m_pPointeeType(other.m_pPointeeType), m_pKept(other.m_pKept)
{
    other.m_pBox = nullptr;
    other.m_pPointeeType = nullptr;
    other.m_pKept = nullptr;
}

CValue::~CValue()
{
    delete m_pBox;
    ReleaseKept();
}

// The try block frees the fresh clone if deleting the old box throws. Any reference taken earlier
// from this value through a conversion is no longer valid after the kept list is released.
CValue& CValue::operator=(const CValue& other)
{
    CInstanceBoxBase* clone = other.m_pBox ? other.m_pBox->Clone() : nullptr;
    try
    {
        delete m_pBox;
    }
    catch (...)
    {
        delete clone;
        throw;
    }
    m_pBox = clone;
    m_pType = other.m_pType;
    m_pPointeeType = other.m_pPointeeType;
    ReleaseKept();
    return *this;
}

CValue& CValue::operator=(CValue&& other) noexcept
{
    // Without this check, self-move would delete the box and then adopt the freed pointer.
    if (this == &other)
        return *this;
    delete m_pBox;
    ReleaseKept();
    m_pBox = other.m_pBox;
    m_pType = other.m_pType;
    m_pPointeeType = other.m_pPointeeType;
    m_pKept = other.m_pKept;
    other.m_pBox = nullptr;
    other.m_pPointeeType = nullptr;
    other.m_pKept = nullptr;
    return *this;
}

// The value takes ownership of `box`; a null box gives the empty value of type void.
CValue CValue::FromBox(CInstanceBoxBase* box)
{
    CValue value;
    if (box)
    {
        value.m_pBox = box;
        value.m_pType = box->GetType();
        value.m_pPointeeType = box->GetPointeeType();
    }
    return value;
}

void CValue::CheckNotEmpty() const
{
    if (IsEmpty())
        throw CEmptyValueException();
}

// Const, because m_pKept is mutable; the newest kept value goes to the front of the chain.
void CValue::Keep(CValue&& converted) const
{
    m_pKept = new SKept{std::move(converted), m_pKept};
}

void CValue::ReleaseKept()
{
    while (m_pKept)
    {
        SKept* next = m_pKept->m_pNext;
        delete m_pKept;
        m_pKept = next;
    }
}

CValue CValue::TryConvertTo(const CTypeInfo* target) const
{
    CheckNotEmpty();
    if (m_pType == target || m_pType->IsSameNativeType(*target))
        return CValue(*this);
    // A pointer to const never becomes a pointer to non-const.
    if (m_pType->GetPointee() && target->GetPointee() && m_pType->IsConst() && !target->IsConst())
        return CValue();
    // Only the last edge of the path is returned; at run time that converter finds the earlier
    // edges from the value's own type.
    CConverter* converter = GetTypeRegistry().FindConversion(m_pType, target);
    if (!converter)
        return CValue();
    CCompositeConverter composite({converter});
    CValue result;
    composite.Convert(result, *this);
    return result;
}

CValue CValue::ConvertTo(const CTypeInfo* target) const
{
    CValue result = TryConvertTo(target);
    // A missing box here means no conversion was found; TryConvertTo already threw for an empty
    // source.
    if (!result.m_pBox)
        ThrowConversionFailure();
    return result;
}

bool CValue::operator==(const CValue& other) const
{
    if (!m_pBox || !other.m_pBox)
        return !m_pBox && !other.m_pBox;
    CComparator* rightComparator = other.m_pType ? other.m_pType->GetComparator() : nullptr;
    CComparator* leftComparator = m_pType ? m_pType->GetComparator() : nullptr;
    if (!rightComparator && !leftComparator)
        throw CComparisonNotPermittedException();
    // Both null was rejected above, so equal pointers here are not null; both operands are
    // compared without conversion, even when their types differ.
    if (rightComparator == leftComparator)
        return rightComparator->Equal(other, *this);
    if (rightComparator)
    {
        // Example: left has no comparator and right does; the left operand is converted to the
        // right's type, and a failed conversion throws rather than returning false.
        CValue converted = ConvertTo(other.m_pType);
        return rightComparator->Equal(other, converted);
    }
    CValue converted = other.ConvertTo(m_pType);
    return leftComparator->Equal(converted, *this);
}

CValue CValue::operator-(const CValue& other) const
{
    CCalculator* rightCalculator = other.m_pType ? other.m_pType->GetCalculator() : nullptr;
    CCalculator* leftCalculator = m_pType ? m_pType->GetCalculator() : nullptr;
    if (!rightCalculator && !leftCalculator)
        throw CCalculationNotPermittedException();
    CValue result;
    // As in operator==, a shared calculator works on both operands unconverted.
    if (rightCalculator == leftCalculator)
    {
        rightCalculator->Subtract(result, other, *this);
    }
    else if (rightCalculator)
    {
        CValue converted = ConvertTo(other.m_pType);
        rightCalculator->Subtract(result, other, converted);
    }
    else
    {
        CValue converted = other.ConvertTo(m_pType);
        leftCalculator->Subtract(result, converted, *this);
    }
    return result;
}

// -------------------------------------------------------------------------------------------------

void CCompositeConverter::Convert(CValue& result, const CValue& source) const
{
    // Each converter's output is the next one's input; with no converters, the result is a copy of
    // `source`.
    CValue current(source);
    for (const CConverter* converter : m_Converters)
    {
        CValue next;
        converter->Convert(next, current);
        current = std::move(next);
    }
    result = std::move(current);
}

} // namespace Reflection
} // namespace Engine
