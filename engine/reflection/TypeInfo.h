#pragma once
// A type's run-time description: names, flags, bases, constructors, methods, properties,
// comparator, calculator, formatter, parser and the links between a type, its pointer types and
// its counted-pointer form. Type infos live in the registry's arena; a type that nothing declares
// keeps the empty state it was created in (no names, no flags, empty lists).

#include "engine/core/String.h"
#include "engine/reflection/CustomAttribute.h"

#include <cstdint>
#include <map>
#include <typeinfo>
#include <vector>

namespace Engine
{
namespace Reflection
{

// One parameter of a constructor or method info. The flag is 0 in every registration; it takes
// part in the comparison of parameter lists.
struct CParameterRecord
{
    CString m_Name;
    CTypeInfo* m_pType = nullptr;
    uint32_t m_nFlags = 0;
};
typedef std::vector<CParameterRecord> CParameterList;

// Same number of parameters and, at every position, the same native type and flag.
bool HaveSameParameters(const CParameterList& first, const CParameterList& second);

class CTypeInfo : public CCustomAttributeProvider
{
public:
    explicit CTypeInfo(const std::type_info& nativeType);
    ~CTypeInfo() override;

    // The type infos of the direct bases, in declaration order.
    void GetBaseProviders(std::vector<const CCustomAttributeProvider*>& providers) const override;

    // Names. The full name is "const " for a pointer to const, the namespace and "::" when there is
    // one, the short name, and " *" for a pointer type; the empty text for an undeclared type.
    const CString& GetShortName() const { return m_ShortName; }
    const CString& GetNamespace() const { return m_Namespace; }
    void SetNames(const CString& nameSpace, const CString& shortName);
    CString GetFullName() const;

    const std::type_info& GetNativeType() const { return *m_pNativeType; }
    bool IsSameNativeType(const CTypeInfo& other) const { return *m_pNativeType == *other.m_pNativeType; }

    // Flags.
    bool IsConst() const { return m_bIsConst; }
    void SetConst(bool isConst) { m_bIsConst = isConst; }
    bool IsAbstract() const { return m_bIsAbstract; }
    void SetAbstract(bool isAbstract) { m_bIsAbstract = isAbstract; }
    bool IsDeclared() const { return m_bIsDeclared; }
    void SetDeclared(bool isDeclared) { m_bIsDeclared = isDeclared; }

    // Pointer links: on a pointer type its pointee; on a declared type its two pointer types.
    CTypeInfo* GetPointee() const { return m_pPointee; }
    void SetPointee(CTypeInfo* pointee) { m_pPointee = pointee; }
    CTypeInfo* GetPointerType() const { return m_pPointerType; }
    void SetPointerType(CTypeInfo* type) { m_pPointerType = type; }
    CTypeInfo* GetConstPointerType() const { return m_pConstPointerType; }
    void SetConstPointerType(CTypeInfo* type) { m_pConstPointerType = type; }

    // Counted-pointer pairing: on `ref_ptr<T>` the partner is T, on T it is `ref_ptr<T>`.
    bool IsRefPtrType() const { return m_bIsRefPtrType; }
    bool HasRefPtrForm() const { return m_bHasRefPtrForm; }
    CTypeInfo* GetRefPtrPartner() const { return m_pRefPtrPartner; }
    void SetRefPtrType(CTypeInfo* pointee);
    void SetRefPtrForm(CTypeInfo* refPtrType);

    // Value operations; each is null when the type has none. The records live in the arena.
    CComparator* GetComparator() const { return m_pComparator; }
    void SetComparator(CComparator* comparator) { m_pComparator = comparator; }
    CCalculator* GetCalculator() const { return m_pCalculator; }
    void SetCalculator(CCalculator* calculator) { m_pCalculator = calculator; }
    void SetFormatter(CTypeFormatter* formatter) { m_pFormatter = formatter; }
    void SetParser(CTypeParser* parser) { m_pParser = parser; }
    bool HasFormatter() const { return m_pFormatter != nullptr; }
    bool HasParser() const { return m_pParser != nullptr; }
    // Throw CReflectionException "Can't find formatter for type '%s'" / "Can't find parser for
    // type '%s'" (the full name) when the type has none.
    CTypeFormatter* GetFormatter() const;
    CTypeParser* GetParser() const;

    // Member lists, in declaration order. Appending never checks for duplicates.
    const std::vector<CTypeInfo*>& GetBases() const { return m_Bases; }
    const std::vector<CConstructorInfo*>& GetConstructors() const { return m_Constructors; }
    const std::vector<CMethodInfo*>& GetMethods() const { return m_Methods; }
    const std::vector<CPropertyInfo*>& GetProperties() const { return m_Properties; }
    void AddBase(CTypeInfo* base) { m_Bases.push_back(base); }
    void AddConstructor(CConstructorInfo* constructor) { m_Constructors.push_back(constructor); }
    void AddMethod(CMethodInfo* method) { m_Methods.push_back(method); }
    void AddProperty(CPropertyInfo* property) { m_Properties.push_back(property); }

    // True when `other` is a direct or indirect base, compared by native type; never for the type itself.
    bool IsSubclassOf(const CTypeInfo* other) const;
    // Appends the properties of every base (recursively, base by base), then the type's own.
    void CollectProperties(std::vector<CPropertyInfo*>& properties) const;
    // The first property of that name among the type's own, then the bases' (depth first); null if none.
    CPropertyInfo* FindProperty(const char* name) const;
    // The first own method of that name and parameter list; with `searchBases` the bases are
    // searched in order when the own list has none.
    CMethodInfo* FindMethod(const char* name, const CParameterList& parameters, bool searchBases) const;

    // Creates an instance with the constructor that best matches the arguments (the share of
    // exact parameter types, ties to the one declared first). Throws the integer 1 for an abstract
    // type and when no constructor applies.
    void CreateInstance(const CValueList& arguments, CValue& result) const;
    CValue CreateInstance(const CValueList& arguments) const;
    // CreateInstance for a type that is T or derives from it, returning the object as a T*
    // (null when the result holds no pointer); any other type throws the integer 1.
    template <class T>
    T* CreateObject(const CValueList& arguments) const;

    // Enumeration value names; null until the first enumerator is declared. The first name given
    // to a value stays.
    void AddEnumerator(int32_t value, const CString& name);
    const std::map<int32_t, CString>* GetEnumerators() const { return m_pEnumerators; }

private:
    CString m_ShortName;
    CString m_Namespace;
    const std::type_info* m_pNativeType;
    bool m_bIsRefPtrType = false;
    bool m_bHasRefPtrForm = false;
    CTypeInfo* m_pRefPtrPartner = nullptr;
    CTypeFormatter* m_pFormatter = nullptr;
    CTypeParser* m_pParser = nullptr;
    CComparator* m_pComparator = nullptr;
    CCalculator* m_pCalculator = nullptr;
    std::map<int32_t, CString>* m_pEnumerators = nullptr;
    bool m_bIsConst = false;
    bool m_bIsAbstract = false;
    bool m_bIsDeclared = false;
    CTypeInfo* m_pPointee = nullptr;
    CTypeInfo* m_pPointerType = nullptr;
    CTypeInfo* m_pConstPointerType = nullptr;
    std::vector<CTypeInfo*> m_Bases;
    std::vector<CConstructorInfo*> m_Constructors;
    std::vector<CMethodInfo*> m_Methods;
    std::vector<CPropertyInfo*> m_Properties;
};

} // namespace Reflection
} // namespace Engine
