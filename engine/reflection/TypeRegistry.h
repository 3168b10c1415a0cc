#pragma once
// The process-wide type registry: one type info per native type (keyed by its run-time type
// identity), a second index by full type name, the conversion graph, and the arena that holds
// every reflection record until the registry goes at process exit. It comes into being at the
// first lookup, is filled by the ordered registrations (Registration.h) before the program's
// main work, and is only read afterwards, from the main thread; it has no lock.

#include "engine/core/BlockArena.h"
#include "engine/core/String.h"
#include "engine/reflection/Forward.h"

#include <cstddef>
#include <map>
#include <new>
#include <set>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace Engine
{
namespace Reflection
{

class CTypeRegistry
{
public:
    typedef std::map<std::type_index, CTypeInfo*> CTypeMap;
    typedef std::map<const CTypeInfo*, std::map<const CTypeInfo*, CConverter*>> CConversionGraph;

    // Block size of the arena, as the records were laid out for.
    static constexpr size_t ARENA_BLOCK_SIZE = 32764;

    CTypeRegistry();
    ~CTypeRegistry();
    CTypeRegistry(const CTypeRegistry&) = delete;
    CTypeRegistry& operator=(const CTypeRegistry&) = delete;

    // Raw arena memory, aligned for any object; nothing allocated here is freed on its own and no
    // destructor is run for it.
    void* Allocate(size_t size);
    // A record constructed in the arena; its destructor runs when the registry is destroyed.
    template <class T, class... A>
    T* New(A&&... arguments)
    {
        T* record = new (Allocate(sizeof(T))) T(std::forward<A>(arguments)...);
        m_Destructors.push_back({record, [](void* p) { static_cast<T*>(p)->~T(); }});
        return record;
    }
    // A copy of a string inside the arena (the empty string stays the shared empty string).
    CString CopyToArena(const CString& text);
    size_t GetObjectCount() const { return m_nObjectCount; }
    size_t GetByteCount() const { return m_nByteCount; }

    // The type info of a native type, created empty on a miss. With `isExplicit` set, an entry
    // whose declared flag is set is replaced by a fresh type info that keeps only its short name
    // and namespace; the old one stays valid (and keeps its place in the name map) until the
    // registry goes.
    CTypeInfo* FindType(const std::type_info& nativeType, bool isExplicit);
    // The type info of void; also the type of the empty value.
    CTypeInfo* GetRootType() const { return m_pRootType; }
    // Every type met so far, in a fixed order of their native types.
    const CTypeMap& GetTypes() const { return m_Types; }

    // Enters a declared type under its full name. The name already there for the same native type
    // changes nothing; for another native type it throws CReflectionException
    // "Duplicate type name found '%s'".
    void RegisterTypeName(CTypeInfo* type);
    // The type entered under exactly that full name (case-sensitive), or null.
    CTypeInfo* FindTypeByName(const CString& fullName) const;
    CTypeInfo* FindTypeByName(const char* fullName) const { return FindTypeByName(CString(fullName)); }

    // Sets the converter of the edge source -> target, replacing an earlier one.
    void AddConverter(const CTypeInfo* source, const CTypeInfo* target, CConverter* converter);
    // The same in the separate table of conversions from an untyped pointer, which nothing searches.
    void AddVoidPointerConverter(const CTypeInfo* source, const CTypeInfo* target, CConverter* converter);
    const CConversionGraph& GetConversionGraph() const { return m_Conversions; }
    const CConversionGraph& GetVoidPointerConversions() const { return m_VoidPointerConversions; }
    // The converter of the edge that ends a path from source to target (depth first, each type
    // expanded once, edges in the graph's order), or null when there is no path. The converter
    // reads its own source type out of the value, which finds the rest of the path the same way.
    // Results are kept until the graph changes.
    CConverter* FindConversion(const CTypeInfo* source, const CTypeInfo* target);

    // Changes whenever a type info is replaced or a registry is made or destroyed, so that cached
    // lookups know to look again.
    static unsigned GetGeneration() { return s_nGeneration; }

private:
    friend class CTypeRegistryHolder;
    void CreateRootTypes();
    CTypeInfo* NewTypeInfo(const std::type_info& nativeType);
    bool SearchPath(const CTypeInfo* source, const CTypeInfo* target, CConverter*& found,
                    std::set<const CTypeInfo*>& visited) const;

    struct SDestructor
    {
        void* m_pRecord;
        void (*m_pDestroy)(void*);
    };

    CBlockArena m_Arena;
    size_t m_nObjectCount = 0;
    size_t m_nByteCount = 0;
    CTypeMap m_Types;
    CTypeInfo* m_pRootType = nullptr;
    CConversionGraph m_Conversions;
    CConversionGraph m_VoidPointerConversions;
    std::map<std::pair<const CTypeInfo*, const CTypeInfo*>, CConverter*> m_PathCache;
    std::map<CString, CTypeInfo*> m_Names;
    std::vector<SDestructor> m_Destructors;

    static unsigned s_nGeneration;
};

// Holds the one registry of the process: null until first use, destroyed at process exit.
class CTypeRegistryHolder
{
public:
    CTypeRegistryHolder() {}
    ~CTypeRegistryHolder();
    CTypeRegistryHolder(const CTypeRegistryHolder&) = delete;
    CTypeRegistryHolder& operator=(const CTypeRegistryHolder&) = delete;

    // The registry, created with the type infos of void and void * on first use.
    CTypeRegistry& GetRegistry()
    {
        if (!m_pRegistry)
            Create();
        return *m_pRegistry;
    }
    bool HasRegistry() const { return m_pRegistry != nullptr; }

private:
    void Create();

    CTypeRegistry* m_pRegistry = nullptr;
};

// The process-wide holder; every lookup goes through it.
CTypeRegistryHolder& GetTypeRegistryHolder();

inline CTypeRegistry& GetTypeRegistry()
{
    return GetTypeRegistryHolder().GetRegistry();
}

// The type info of a native type, created empty on a miss; never fails.
inline CTypeInfo* TypeOf(const std::type_info& nativeType)
{
    return GetTypeRegistry().FindType(nativeType, false);
}

// TypeOf for a type known at compile time, remembered until the registry changes generation.
template <class T>
CTypeInfo* TypeOf()
{
    static CTypeInfo* s_pType = nullptr;
    static unsigned s_nGeneration = 0;
    CTypeRegistry& registry = GetTypeRegistry();
    if (!s_pType || s_nGeneration != CTypeRegistry::GetGeneration())
    {
        s_pType = registry.FindType(typeid(T), false);
        s_nGeneration = CTypeRegistry::GetGeneration();
    }
    return s_pType;
}

// Splits a declared type name at its last "::" outside angle brackets into namespace and short
// name; without one the namespace is empty and the short name is the whole text.
void SplitTypeName(const CString& text, CString& nameSpace, CString& shortName);
// A copy in which every " COMMA " is replaced by ", " (declarations write template argument
// lists with this placeholder).
CString ReplaceCommaPlaceholders(const CString& text);

} // namespace Reflection
} // namespace Engine
