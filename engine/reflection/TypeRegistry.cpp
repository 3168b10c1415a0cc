/*
 * Owns the type infos and reflection records of the process in one arena and indexes them by
 * native type, by full name and by conversion edges. FindType creates an empty type info the first
 * time it sees a native type; a second explicit declaration swaps in a fresh one and bumps the
 * shared generation counter, which construction and destruction also bump. Converters form a graph
 * searched depth first, and each result, misses included, is cached per pair until a new edge is
 * added. The registry lives in a holder made on first use. Two helpers split qualified names and
 * turn comma placeholders back into commas.
 */
#include "engine/reflection/TypeRegistry.h"

#include "engine/reflection/Exceptions.h"
#include "engine/reflection/TypeInfo.h"

#include <cstring>

namespace Engine
{
namespace Reflection
{

unsigned CTypeRegistry::s_nGeneration = 0;

CTypeRegistry::CTypeRegistry() : m_Arena(ARENA_BLOCK_SIZE)
{
    // The shared counter moves on each construction, destruction and type-info replacement.
    ++s_nGeneration;
}

CTypeRegistry::~CTypeRegistry()
{
    ++s_nGeneration;
    // The indexes are emptied before any record is destroyed, so no map holds a pointer to a
    // destroyed record while the destructors run.
    m_pRootType = nullptr;
    m_Types.clear();
    m_Names.clear();
    m_Conversions.clear();
    m_VoidPointerConversions.clear();
    m_PathCache.clear();
    // Every record made in the arena, replaced type infos and dropped declarations included, in
    // the reverse order of their making; the arena's blocks go with m_Arena.
    for (auto it = m_Destructors.rbegin(); it != m_Destructors.rend(); ++it)
        it->m_pDestroy(it->m_pRecord);
    m_Destructors.clear();
}

void* CTypeRegistry::Allocate(size_t size)
{
    void* memory = m_Arena.Allocate(size);
    // Each arena allocation adds one object and its requested size to the totals.
    ++m_nObjectCount;
    m_nByteCount += size;
    return memory;
}

CString CTypeRegistry::CopyToArena(const CString& text)
{
    return text.CopyToArena(m_Arena);
}

CTypeInfo* CTypeRegistry::NewTypeInfo(const std::type_info& nativeType)
{
    return New<CTypeInfo>(nativeType);
}

void CTypeRegistry::CreateRootTypes()
{
    CTypeInfo* voidType = NewTypeInfo(typeid(void));
    // void is stored directly rather than through FindType. The void* info that FindType then
    // creates takes void's names and points back to it, and it is marked declared, so a later
    // explicit declaration of void* gets a fresh info.
    m_Types[std::type_index(typeid(void))] = voidType;
    CTypeInfo* voidPointer = FindType(typeid(void*), true);
    voidType->SetPointerType(voidPointer);
    voidPointer->SetNames(voidType->GetNamespace(), voidType->GetShortName());
    voidPointer->SetPointee(voidType);
    voidPointer->SetDeclared(true);
    m_pRootType = voidType;
}

CTypeInfo* CTypeRegistry::FindType(const std::type_info& nativeType, bool isExplicit)
{
    std::type_index key(nativeType);
    auto it = m_Types.find(key);
    if (it == m_Types.end())
    {
        CTypeInfo* type = NewTypeInfo(nativeType);
        m_Types.emplace(key, type);
        return type;
    }
    CTypeInfo* existing = it->second;
    // Implicit lookups never replace anything, and the first explicit declaration fills in the
    // existing empty info.
    if (!isExplicit || !existing->IsDeclared())
        return existing;

    // A second declaration starts from a fresh type info that keeps only the names. The old one is
    // left where other records point to it (bases, pointer links, the name map).
    CTypeInfo* fresh = NewTypeInfo(nativeType);
    fresh->SetNames(existing->GetNamespace(), existing->GetShortName());
    it->second = fresh;
    ++s_nGeneration;
    return fresh;
}

void CTypeRegistry::RegisterTypeName(CTypeInfo* type)
{
    CString fullName = type->GetFullName();
    auto it = m_Names.find(fullName);
    if (it == m_Names.end())
    {
        // The key is copied into the arena so it lives as long as the map, not as long as the
        // caller's string.
        m_Names.emplace(CopyToArena(fullName), type);
        return;
    }
    // The same native type under its name again, such as a replaced type info registering its kept
    // names, leaves the first record in place; only a different native type under that name
    // throws.
    if (it->second->IsSameNativeType(*type))
        return;
    throw CReflectionException("Duplicate type name found '%s'", fullName.GetString());
}

CTypeInfo* CTypeRegistry::FindTypeByName(const CString& fullName) const
{
    auto it = m_Names.find(fullName);
    return it == m_Names.end() ? nullptr : it->second;
}

void CTypeRegistry::AddConverter(const CTypeInfo* source, const CTypeInfo* target, CConverter* converter)
{
    m_Conversions[source][target] = converter;
    // A new edge can open a path for a pair that was cached as a miss, so the whole cache is
    // dropped.
    m_PathCache.clear();
}

void CTypeRegistry::AddVoidPointerConverter(const CTypeInfo* source, const CTypeInfo* target, CConverter* converter)
{
    // This map takes no part in the path search, so the cache is left alone.
    m_VoidPointerConversions[source][target] = converter;
}

CConverter* CTypeRegistry::FindConversion(const CTypeInfo* source, const CTypeInfo* target)
{
    auto key = std::make_pair(source, target);
    auto cached = m_PathCache.find(key);
    if (cached != m_PathCache.end())
        return cached->second;
    CConverter* found = nullptr;
    std::set<const CTypeInfo*> visited;
    // Misses are cached as null too, so a pair with no path is searched only once until the next
    // AddConverter.
    if (!SearchPath(source, target, found, visited))
        found = nullptr;
    m_PathCache.emplace(key, found);
    return found;
}

bool CTypeRegistry::SearchPath(const CTypeInfo* source, const CTypeInfo* target, CConverter*& found,
                               std::set<const CTypeInfo*>& visited) const
{
    // The visited set stops cycles such as A to B to A; a type already seen yields false.
    if (!visited.insert(source).second)
        return false;
    auto edges = m_Conversions.find(source);
    if (edges == m_Conversions.end())
        return false;
    auto direct = edges->second.find(target);
    if (direct != edges->second.end())
    {
        found = direct->second;
        return true;
    }
    for (const auto& edge : edges->second)
    {
        if (SearchPath(edge.first, target, found, visited))
            return true;
    }
    return false;
}

// -------------------------------------------------------------------------------------------------

CTypeRegistryHolder::~CTypeRegistryHolder()
{
    delete m_pRegistry;
    m_pRegistry = nullptr;
}

void CTypeRegistryHolder::Create()
{
    CTypeRegistry* registry = new CTypeRegistry();
    try
    {
        // If the root types can't be made, the half-built registry is deleted and the exception
        // passes on, leaving m_pRegistry as it was.
        registry->CreateRootTypes();
    }
    catch (...)
    {
        delete registry;
        throw;
    }
    m_pRegistry = registry;
}

CTypeRegistryHolder& GetTypeRegistryHolder()
{
    // Made on first use, so its exit-time destructor runs after those of everything made later.
    static CTypeRegistryHolder s_Holder;
    return s_Holder;
}

// -------------------------------------------------------------------------------------------------

void SplitTypeName(const CString& text, CString& nameSpace, CString& shortName)
{
    const char* chars = text.GetString();
    int length = text.GetLength();
    int depth = 0;
    int split = -1;
    // Only a :: at template depth 0 splits, and the last one wins. For example, "std::map<int,
    // A::B>" gives the namespace "std" and the short name "map<int, A::B>"; with no :: the
    // namespace is empty.
    for (int i = 0; i < length; ++i)
    {
        if (chars[i] == '<')
            ++depth;
        else if (chars[i] == '>')
            --depth;
        else if (depth == 0 && chars[i] == ':' && i + 1 < length && chars[i + 1] == ':')
            split = i;
    }
    if (split < 0)
    {
        nameSpace = CString();
        shortName = text;
        return;
    }
    nameSpace = text.Mid(0, split);
    shortName = text.Mid(split + 2, length - split - 2);
}

CString ReplaceCommaPlaceholders(const CString& text)
{
    static const char PLACEHOLDER[] = " COMMA ";
    const int placeholderLength = static_cast<int>(sizeof(PLACEHOLDER) - 1);
    CString result;
    const char* chars = text.GetString();
    int length = text.GetLength();
    int start = 0;
    // Example: "map<int COMMA float>" becomes "map<int, float>", because the spaces around the
    // word are part of the placeholder.
    for (int i = 0; i < length;)
    {
        if (i + placeholderLength <= length && memcmp(chars + i, PLACEHOLDER, placeholderLength) == 0)
        {
            result.Append(i - start, chars + start);
            result.Append(2, ", ");
            i += placeholderLength;
            start = i;
        }
        else
        {
            ++i;
        }
    }
    // start stays 0 only when nothing was replaced, since each replacement moves it past the
    // placeholder; the text is then returned as given.
    if (start == 0)
        return text;
    result.Append(length - start, chars + start);
    return result;
}

} // namespace Reflection
} // namespace Engine
