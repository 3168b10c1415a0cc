#pragma once
// Named object managers: every file-backed resource (sprite libraries, maps, place files, sound
// samples, particle effects) is loaded once per resource name and shared. A global manager keeps
// a name table with a use count per name (gets minus releases); a local manager remembers what
// one owner took, so that the owner gives everything back at once; the managers of expensive
// kinds hand out a delayed loader that splits the rest of the loading into items, which a loading
// screen performs one per frame (CStdApplication::LoadDelayedResources).
//
// Header only, so that every subsystem with a managed kind can use it. Depends on the engine
// core's strings and shared objects. Main thread only: nothing here takes a lock.

#include "engine/core/Referenced.h"
#include "engine/core/String.h"

#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace Engine
{

// The name a path is stored and found under: ASCII capitals lowered, backslashes made slashes
// ("SPR\Common.SPR" -> "spr/common.spr").
inline CString MakeResourceName(const char* path)
{
    std::string name(path ? path : "");
    for (char& c : name)
    {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        else if (c == '\\')
            c = '/';
    }
    return CString(name.c_str());
}

// Base of every managed type: the resource name, fixed at construction.
class CManagedObject
{
public:
    explicit CManagedObject(const char* path) : m_ResourceName(MakeResourceName(path)) {}
    const CString& GetResourceName() const { return m_ResourceName; }

private:
    CString m_ResourceName;
};

// A shared object counts as alive while its strong count is above 0.
template <class T>
bool IsLiveObject(const T* object)
{
    return object && static_cast<const CReferenced*>(object)->GetRefCount() > 0;
}

// One run of delayed loading: Begin collects the items of every object that needs work, LoadItem
// performs one, End closes what the items left open and drops them.
class IDelayedLoader : public CReferenced
{
public:
    virtual void Begin() = 0;
    virtual void End() = 0;
    virtual int GetItemCount() = 0;
    // Performs item `index` (0 .. GetItemCount() - 1).
    virtual void LoadItem(int index) = 0;
};

// A named object manager as the application sees it: its delayed loader and the names it shares.
class IObjectManagerService
{
public:
    virtual ~IObjectManagerService() = default;
    // The loader of the objects asked for but not loaded yet; null when the manager has none.
    virtual ref_ptr<IDelayedLoader> GetDelayedLoader() = 0;
    // The names of the held objects that are still alive (strong count at least 1), in the
    // manager's order.
    virtual void GetLiveObjectNames(std::vector<CString>& names) = 0;
};

// The global name table of one managed kind T (derived from CReferenced and CManagedObject).
template <class T>
class CObjectManager
{
public:
    CObjectManager() = default;
    virtual ~CObjectManager() = default;
    CObjectManager(const CObjectManager&) = delete;
    CObjectManager& operator=(const CObjectManager&) = delete;

    // A new reference to the object of the normalised name, or null.
    ref_ptr<T> FindObject(const char* name) const
    {
        auto found = m_Objects.find(MakeResourceName(name));
        return found == m_Objects.end() ? ref_ptr<T>() : found->second.m_pObject;
    }
    // One more use of the object's name; the entry holds the object.
    void AddObject(T* object)
    {
        SEntry& entry = m_Objects[object->GetResourceName()];
        ++entry.m_nUseCount;
        entry.m_pObject = object;
    }
    // One use less; the entry goes (with its reference) when none is left. A null or dead object,
    // or a name without entry, changes nothing.
    void ReleaseObject(T* object)
    {
        if (!IsLiveObject(object))
            return;
        auto found = m_Objects.find(object->GetResourceName());
        if (found == m_Objects.end())
            return;
        if (--found->second.m_nUseCount <= 0)
            m_Objects.erase(found);
    }
    int GetObjectCount() const { return static_cast<int>(m_Objects.size()); }
    // The object of the i-th entry in name order; null outside the table.
    ref_ptr<T> GetObject(int index) const
    {
        if (index < 0 || index >= GetObjectCount())
            return nullptr;
        auto entry = m_Objects.begin();
        std::advance(entry, index);
        return entry->second.m_pObject;
    }
    // The use count of the normalised name, 0 without entry.
    int GetUseCount(const char* name) const
    {
        auto found = m_Objects.find(MakeResourceName(name));
        return found == m_Objects.end() ? 0 : found->second.m_nUseCount;
    }
    // Names of the entries whose objects are alive, in name order.
    void GetLiveObjectNames(std::vector<CString>& names) const
    {
        for (const auto& entry : m_Objects)
            if (IsLiveObject(entry.second.m_pObject.Get()))
                names.push_back(entry.first);
    }
    // Drops every entry whatever its use count.
    void RemoveAllObjects() { m_Objects.clear(); }

protected:
    // The get-or-load of every global manager: an entry whose object lives is used again,
    // otherwise `load` (path) builds the object, which throws on failure and leaves no entry.
    template <class LOAD>
    ref_ptr<T> GetOrLoad(const char* path, LOAD load)
    {
        ref_ptr<T> object = FindObject(path);
        if (!IsLiveObject(object.Get()))
            object = load(path);
        AddObject(object.Get());
        return object;
    }

    struct SEntry
    {
        int m_nUseCount = 0;
        ref_ptr<T> m_pObject;
    };
    // Ordered by the bytes of the resource names.
    std::map<CString, SEntry> m_Objects;
};

// A global manager whose objects finish loading in delayed items.
template <class T>
class CDelayedLoadingObjectManager : public CObjectManager<T>
{
public:
    // A new loader bound to this manager, for one run.
    virtual ref_ptr<IDelayedLoader> CreateDelayedLoader() = 0;
};

// What one owner acquired through a global manager: every acquisition in order (duplicates
// allowed) and each object once in the order of its first acquisition.
template <class T>
class CLocalObjectManager
{
public:
    CLocalObjectManager() = default;
    CLocalObjectManager(const CLocalObjectManager&) = delete;
    CLocalObjectManager& operator=(const CLocalObjectManager&) = delete;

    void AddObject(T* object)
    {
        if (!Contains(object))
            m_Distinct.push_back(object);
        m_Acquired.push_back(object);
    }
    // Forgets one acquisition; the object leaves the distinct list with its last one.
    void RemoveObject(T* object)
    {
        const T* key = LiveOrNull(object);
        for (auto it = m_Acquired.begin(); it != m_Acquired.end(); ++it)
        {
            if (LiveOrNull(it->Get()) == key)
            {
                m_Acquired.erase(it);
                break;
            }
        }
        if (Contains(object))
            return;
        for (auto it = m_Distinct.begin(); it != m_Distinct.end(); ++it)
        {
            if (LiveOrNull(it->Get()) == key)
            {
                m_Distinct.erase(it);
                break;
            }
        }
    }
    bool Contains(const T* object) const
    {
        const T* key = LiveOrNull(object);
        for (const ref_ptr<T>& held : m_Acquired)
            if (LiveOrNull(held.Get()) == key)
                return true;
        return false;
    }
    // Drops every reference of both lists.
    void FreeLists()
    {
        std::vector<ref_ptr<T>>().swap(m_Distinct);
        std::vector<ref_ptr<T>>().swap(m_Acquired);
    }

    const std::vector<ref_ptr<T>>& GetAcquiredObjects() const { return m_Acquired; }
    const std::vector<ref_ptr<T>>& GetDistinctObjects() const { return m_Distinct; }

protected:
    // Dead objects compare as null.
    static const T* LiveOrNull(const T* object) { return IsLiveObject(object) ? object : nullptr; }

    std::vector<ref_ptr<T>> m_Acquired;
    std::vector<ref_ptr<T>> m_Distinct;
};

} // namespace Engine
