/*
 * Implements the lookups of a type info. Attribute, property and method searches walk the type's
 * own lists first and then recurse into its direct bases in declaration order, so a derived type's
 * entries come before those of its bases. Type infos are compared by native type rather than by
 * pointer, so results stay right when a redeclaration has replaced a type info while bases and
 * parameters still point at the old one. Constructor selection scores each constructor against the
 * arguments. The enumerator map and its names are allocated in the registry's arena, so they last
 * as long as the registry.
 */
#include "engine/reflection/TypeInfo.h"

#include "engine/reflection/Exceptions.h"
#include "engine/reflection/Formatters.h"
#include "engine/reflection/Members.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/reflection/Value.h"

#include <cstring>

namespace Engine
{
namespace Reflection
{

CCustomAttribute::~CCustomAttribute() {}

CCustomAttributeProvider::~CCustomAttributeProvider() {}

CCustomAttribute* CCustomAttributeProvider::FindAttribute(const std::type_info& type) const
{
    for (CCustomAttribute* attribute : m_Attributes)
    {
        // The match is on the attribute's exact dynamic type, so an attribute whose class derives
        // from the requested one is not returned.
        if (typeid(*attribute) == type)
            return attribute;
    }
    // Own attributes come before inherited ones; bases are searched depth first, each base's whole
    // chain before the next base.
    std::vector<const CCustomAttributeProvider*> bases;
    GetBaseProviders(bases);
    for (const CCustomAttributeProvider* base : bases)
    {
        if (CCustomAttribute* attribute = base->FindAttribute(type))
            return attribute;
    }
    return nullptr;
}

// -------------------------------------------------------------------------------------------------

bool HaveSameParameters(const CParameterList& first, const CParameterList& second)
{
    if (first.size() != second.size())
        return false;
    for (size_t i = 0; i < first.size(); ++i)
    {
        const CTypeInfo* a = first[i].m_pType;
        const CTypeInfo* b = second[i].m_pType;
        // Pointer equality covers two nulls; otherwise both must be non-null and share a native
        // type, so a replaced type info still matches a parameter recorded against the earlier
        // one.
        if (a != b && (!a || !b || !a->IsSameNativeType(*b)))
            return false;
        if (first[i].m_nFlags != second[i].m_nFlags)
            return false;
    }
    return true;
}

CTypeInfo::CTypeInfo(const std::type_info& nativeType) : m_pNativeType(&nativeType) {}

CTypeInfo::~CTypeInfo() {}

void CTypeInfo::GetBaseProviders(std::vector<const CCustomAttributeProvider*>& providers) const
{
    for (CTypeInfo* base : m_Bases)
        providers.push_back(base);
}

void CTypeInfo::SetNames(const CString& nameSpace, const CString& shortName)
{
    m_Namespace = nameSpace;
    m_ShortName = shortName;
}

CString CTypeInfo::GetFullName() const
{
    CString name;
    // Example: a const pointer type named Engine and CColor with a pointee gives "const
    // Engine::CColor *".
    if (m_bIsConst)
        name += "const ";
    if (!m_Namespace.IsEmpty())
    {
        name += m_Namespace;
        name += "::";
    }
    name += m_ShortName;
    if (m_pPointee)
        name += " *";
    return name;
}

void CTypeInfo::SetRefPtrType(CTypeInfo* pointee)
{
    // One partner field serves both directions, so the later of SetRefPtrType and SetRefPtrForm
    // decides what it holds.
    m_bIsRefPtrType = true;
    m_pRefPtrPartner = pointee;
}

void CTypeInfo::SetRefPtrForm(CTypeInfo* refPtrType)
{
    m_bHasRefPtrForm = true;
    m_pRefPtrPartner = refPtrType;
}

CTypeFormatter* CTypeInfo::GetFormatter() const
{
    if (!m_pFormatter)
        throw CReflectionException("Can't find formatter for type '%s'", GetFullName().GetString());
    return m_pFormatter;
}

CTypeParser* CTypeInfo::GetParser() const
{
    if (!m_pParser)
        throw CReflectionException("Can't find parser for type '%s'", GetFullName().GetString());
    return m_pParser;
}

bool CTypeInfo::IsSubclassOf(const CTypeInfo* other) const
{
    if (!other)
        return false;
    for (const CTypeInfo* base : m_Bases)
    {
        // Comparing native types keeps the answer true when other is a replacement info for the
        // base recorded here.
        if (base->IsSameNativeType(*other) || base->IsSubclassOf(other))
            return true;
    }
    return false;
}

void CTypeInfo::CollectProperties(std::vector<CPropertyInfo*>& properties) const
{
    // Bases come first, so inherited properties precede the type's own; a base reached along two
    // paths contributes its properties twice.
    for (const CTypeInfo* base : m_Bases)
        base->CollectProperties(properties);
    properties.insert(properties.end(), m_Properties.begin(), m_Properties.end());
}

CPropertyInfo* CTypeInfo::FindProperty(const char* name) const
{
    for (CPropertyInfo* property : m_Properties)
    {
        if (strcmp(property->GetName().GetString(), name) == 0)
            return property;
    }
    for (const CTypeInfo* base : m_Bases)
    {
        if (CPropertyInfo* property = base->FindProperty(name))
            return property;
    }
    return nullptr;
}

CMethodInfo* CTypeInfo::FindMethod(const char* name, const CParameterList& parameters, bool searchBases) const
{
    for (CMethodInfo* method : m_Methods)
    {
        if (strcmp(method->GetName().GetString(), name) == 0 && HaveSameParameters(method->GetParameters(), parameters))
            return method;
    }
    if (searchBases)
    {
        for (const CTypeInfo* base : m_Bases)
        {
            if (CMethodInfo* method = base->FindMethod(name, parameters, true))
                return method;
        }
    }
    return nullptr;
}

void CTypeInfo::CreateInstance(const CValueList& arguments, CValue& result) const
{
    if (m_bIsAbstract)
        ThrowConversionFailure();
    // Highest score wins; among equal scores the constructor declared first.
    const CConstructorInfo* best = nullptr;
    float bestScore = 0.0f;
    for (const CConstructorInfo* constructor : m_Constructors)
    {
        float score = 0.0f;
        if (!constructor->MatchScore(arguments, score))
            continue;
        // The first matching constructor is taken even with score 0 because best is still null;
        // later ones replace it only with a strictly higher score, so scores 0.5, 1.0, 1.0 pick
        // the second.
        if (!best || score > bestScore)
        {
            best = constructor;
            bestScore = score;
        }
    }
    if (!best)
        ThrowConversionFailure();
    best->Invoke(result, arguments);
}

CValue CTypeInfo::CreateInstance(const CValueList& arguments) const
{
    CValue result;
    CreateInstance(arguments, result);
    return result;
}

void CTypeInfo::AddEnumerator(int32_t value, const CString& name)
{
    CTypeRegistry& registry = GetTypeRegistry();
    // The map is made lazily in the arena, so GetEnumerators stays null until the first
    // enumerator; emplace keeps the first name given to a repeated value.
    if (!m_pEnumerators)
        m_pEnumerators = registry.New<std::map<int32_t, CString>>();
    m_pEnumerators->emplace(value, registry.CopyToArena(name));
}

} // namespace Reflection
} // namespace Engine
