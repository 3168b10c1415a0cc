/*
 * Carries the out-of-line work of constructor, method and property infos. Each kind collects its
 * matching members in the owner's direct bases as attribute providers. Constructors score an
 * argument list for overload choice. Methods compare signatures and, through static helpers their
 * templated families call, pick the const or non-const bound function from how the object is held.
 * Properties route reads through the getter's read-only invoke and writes through the setter's
 * modifying one.
 */
#include "engine/reflection/Members.h"

namespace Engine
{
namespace Reflection
{

// -------------------------------------------------------------------------------------------------
// Constructors

void CConstructorInfo::GetBaseProviders(std::vector<const CCustomAttributeProvider*>& providers) const
{
    for (const CTypeInfo* base : m_pOwner->GetBases())
    {
        for (const CConstructorInfo* constructor : base->GetConstructors())
        {
            // Only the first match per base is taken, so one base contributes at most one
            // provider.
            if (HaveSameParameters(constructor->GetParameters(), m_Parameters))
            {
                providers.push_back(constructor);
                break;
            }
        }
    }
}

bool CConstructorInfo::MatchScore(const CValueList& arguments, float& score) const
{
    // A parameterless constructor fits only an empty argument list, and still reports the top
    // score 1.
    if (m_Parameters.empty())
    {
        score = 1.0f;
        return arguments.empty();
    }
    if (arguments.size() < m_Parameters.size())
        return false;
    // Counts arguments whose type is the parameter's native type; the rest only need to convert.
    // With two parameters, one exact and one convertible, the score is 1/2 = 0.5.
    int exact = 0;
    for (size_t i = 0; i < m_Parameters.size(); ++i)
    {
        const CTypeInfo* parameterType = m_Parameters[i].m_pType;
        const CValue& argument = arguments[i];
        // A parameter without a type info makes the constructor unusable.
        if (!parameterType)
            return false;
        if (argument.GetType() && argument.GetType()->IsSameNativeType(*parameterType))
        {
            ++exact;
            continue;
        }
        // A trial conversion decides applicability; its result is dropped.
        if (argument.TryConvertTo(parameterType).IsEmpty())
            return false;
    }
    score = static_cast<float>(exact) / static_cast<float>(m_Parameters.size());
    return true;
}

// -------------------------------------------------------------------------------------------------
// Methods

void CMethodInfo::GetBaseProviders(std::vector<const CCustomAttributeProvider*>& providers) const
{
    for (const CTypeInfo* base : m_pOwner->GetBases())
    {
        if (CMethodInfo* method = base->FindMethod(m_Name.GetString(), m_Parameters, false))
            providers.push_back(method);
    }
}

// These defaults throw; each method family overrides only the forms it supports.
void CMethodInfo::InvokeStatic(CValue&, const CValueList&) const
{
    throw CInvokeNotImplementedException();
}

void CMethodInfo::Invoke(CValue&, const CValue&, const CValueList&) const
{
    throw CInvokeNotImplementedException();
}

void CMethodInfo::InvokeConst(CValue&, const CValue&, const CValueList&) const
{
    throw CInvokeNotImplementedException();
}

bool CMethodInfo::HasSameSignature(const CMethodInfo& other) const
{
    if (IsConst() != other.IsConst())
        return false;
    if (!m_pOwner->IsSameNativeType(*other.m_pOwner) || !m_pReturnType->IsSameNativeType(*other.m_pReturnType))
        return false;
    if (!m_Name.Equals(other.m_Name) || m_Parameters.size() != other.m_Parameters.size())
        return false;
    for (size_t i = 0; i < m_Parameters.size(); ++i)
    {
        // Parameter types are compared by type-info pointer, while owner and return type are
        // compared by native type.
        if (m_Parameters[i].m_pType != other.m_Parameters[i].m_pType)
            return false;
    }
    return true;
}

CMethodInfo::EObjectForm CMethodInfo::GetObjectForm(const CValue& object)
{
    const CTypeInfo* type = object.GetType();
    // Only a pointer type yields a pointer form; a value with no type, or any non-pointer, counts
    // as held.
    if (type && type->GetPointee())
        return type->IsConst() ? OBJECT_CONST_POINTER : OBJECT_POINTER;
    return OBJECT_HELD;
}

bool CMethodInfo::ChooseConst(EObjectForm form, bool readOnly, bool hasNonConst, bool hasConst)
{
    // A pointer to non-const never forces the const function, even for a read-only call. Example:
    // held object, readOnly true, only non-const bound, throws CConstIsConstException.
    bool constOnly = form == OBJECT_CONST_POINTER || (form == OBJECT_HELD && readOnly);
    if (constOnly)
    {
        if (hasConst)
            return true;
        if (hasNonConst)
            throw CConstIsConstException();
        throw CInvalidFunctionPointerException();
    }
    if (!hasConst && !hasNonConst)
        throw CInvalidFunctionPointerException();
    // When both are bound and the call may modify, the const function still wins.
    return hasConst;
}

void CMethodInfo::CheckObject(const void* object)
{
    // A member function has no object to run on.
    if (!object)
        throw CEmptyValueException();
}

const CValue& CMethodInfo::FirstArgument(const CValueList& arguments)
{
    // Setters need their value here; an empty list is reported as an empty value.
    if (arguments.empty())
        throw CEmptyValueException();
    return arguments[0];
}

// -------------------------------------------------------------------------------------------------
// Properties

void CPropertyInfo::GetBaseProviders(std::vector<const CCustomAttributeProvider*>& providers) const
{
    for (const CTypeInfo* base : m_pOwner->GetBases())
    {
        for (CPropertyInfo* property : base->GetProperties())
        {
            if (property->GetName().Equals(m_Name) && property->m_pValueType->IsSameNativeType(*m_pValueType))
            {
                providers.push_back(property);
                break;
            }
        }
    }
}

void CPropertyInfo::GetValue(const CValue& object, CValue& result) const
{
    if (!m_pGetter)
        throw CInvalidFunctionPointerException();
    // Getters take no arguments, so an empty list is passed.
    m_pGetter->InvokeConst(result, object, CValueList());
}

CValue CPropertyInfo::GetValue(const CValue& object) const
{
    CValue result;
    GetValue(object, result);
    return result;
}

void CPropertyInfo::SetValue(const CValue& object, const CValue& value) const
{
    if (!m_pSetter)
        throw CInvalidFunctionPointerException();
    CValueList arguments;
    // The setter reads the value from the first argument.
    arguments.push_back(value);
    CValue result;
    m_pSetter->Invoke(result, object, arguments);
}

} // namespace Reflection
} // namespace Engine
