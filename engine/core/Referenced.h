#pragma once
// Shared objects: `CReferenced` carries a strong and a weak count; `ref_ptr` holds one strong
// reference and `weak_ptr` one weak reference. The object is destroyed when the last strong
// reference goes and its memory is freed once no weak reference remains either, so a weak
// reference can always ask whether its object still lives. Counts are plain integers: shared
// objects belong to the main thread.

#include "platform/kernel/Types.h"

#include <cstddef>
#include <vector>

namespace Engine
{

// The counts of a shared object. They outlive the object's destructor (its memory stays while
// weak references remain), so they are reached through this plain record, never through the
// destroyed object.
struct SReferenceCounts
{
    LONG m_nStrong;
    LONG m_nWeak;
    void* m_pMemory; // start of the whole object's allocation, set when its destruction begins
};

class CReferenced
{
public:
    // The strong count while the destructor runs: references taken and dropped by the
    // destructor itself never bring it back to 0.
    static constexpr LONG DESTROYING_COUNT = 0x40000000;

    CReferenced() : m_Counts{0, 0, nullptr} {}
    // Counts belong to the memory, not to the value: a copy starts unreferenced.
    CReferenced(const CReferenced&) : m_Counts{0, 0, nullptr} {}
    CReferenced& operator=(const CReferenced&) { return *this; }
    virtual ~CReferenced() {}

    LONG GetRefCount() const { return m_Counts.m_nStrong; }
    LONG GetWeakCount() const { return m_Counts.m_nWeak; }
    SReferenceCounts* GetCounts() { return &m_Counts; }

    void AddRef() { ++m_Counts.m_nStrong; }
    // Drops one strong reference; the last one destroys the object.
    void Release();
    void AddWeakRef() { ++m_Counts.m_nWeak; }
    // Drops one weak reference; frees the memory of an object already destroyed when it was the last.
    static void ReleaseWeak(SReferenceCounts* counts);

private:
    SReferenceCounts m_Counts;
};

template <class T>
class ref_ptr
{
public:
    ref_ptr() : m_pObject(nullptr) {}
    ref_ptr(std::nullptr_t) : m_pObject(nullptr) {}
    ref_ptr(T* object) : m_pObject(object) { AddRefTo(m_pObject); }
    ref_ptr(const ref_ptr& other) : m_pObject(other.m_pObject) { AddRefTo(m_pObject); }
    template <class U>
    ref_ptr(const ref_ptr<U>& other) : m_pObject(other.Get()) { AddRefTo(m_pObject); }
    ~ref_ptr() { ReleaseFrom(m_pObject); }

    ref_ptr& operator=(const ref_ptr& other) { AssignFrom(other); return *this; }
    ref_ptr& operator=(T* object) { Assign(object); return *this; }

    // The new object gains its reference before the old one loses its, so assigning the held
    // object again is safe.
    void AssignFrom(const ref_ptr& other) { Assign(other.m_pObject); }
    void Assign(T* object)
    {
        AddRefTo(object);
        T* old = m_pObject;
        m_pObject = object;
        ReleaseFrom(old);
    }
    // Empties the pointer first, then releases the object.
    void Reset()
    {
        T* old = m_pObject;
        m_pObject = nullptr;
        ReleaseFrom(old);
    }

    T* Get() const { return m_pObject; }
    T* operator->() const { return m_pObject; }
    T& operator*() const { return *m_pObject; }
    explicit operator bool() const { return m_pObject != nullptr; }
    bool operator==(const ref_ptr& other) const { return m_pObject == other.m_pObject; }
    bool operator==(const T* object) const { return m_pObject == object; }

private:
    static void AddRefTo(T* object)
    {
        if (object)
            static_cast<CReferenced*>(object)->AddRef();
    }
    static void ReleaseFrom(T* object)
    {
        if (object)
            static_cast<CReferenced*>(object)->Release();
    }

    T* m_pObject;
};

// Keeps the object's counts apart from the object: after the destructor has run only the
// counts may be read.
template <class T>
class weak_ptr
{
public:
    weak_ptr() : m_pObject(nullptr), m_pCounts(nullptr) {}
    weak_ptr(T* object) : m_pObject(nullptr), m_pCounts(nullptr) { Assign(object); }
    weak_ptr(const ref_ptr<T>& object) : m_pObject(nullptr), m_pCounts(nullptr) { Assign(object.Get()); }
    weak_ptr(const weak_ptr& other) : m_pObject(other.m_pObject), m_pCounts(other.m_pCounts)
    {
        if (m_pCounts)
            ++m_pCounts->m_nWeak;
    }
    ~weak_ptr() { CReferenced::ReleaseWeak(m_pCounts); }

    weak_ptr& operator=(const weak_ptr& other)
    {
        if (other.m_pCounts)
            ++other.m_pCounts->m_nWeak;
        SReferenceCounts* old = m_pCounts;
        m_pObject = other.m_pObject;
        m_pCounts = other.m_pCounts;
        CReferenced::ReleaseWeak(old);
        return *this;
    }
    // Taking a weak reference needs a live object.
    weak_ptr& operator=(T* object)
    {
        Assign(object);
        return *this;
    }
    void Reset() { Assign(nullptr); }

    // The object while its strong count is above 0 (also while it is being destroyed), else null.
    T* Get() const { return IsAlive() ? m_pObject : nullptr; }
    bool IsAlive() const { return m_pCounts && m_pCounts->m_nStrong > 0; }

private:
    void Assign(T* object)
    {
        SReferenceCounts* counts = nullptr;
        if (object)
        {
            counts = static_cast<CReferenced*>(object)->GetCounts();
            ++counts->m_nWeak;
        }
        SReferenceCounts* old = m_pCounts;
        m_pObject = object;
        m_pCounts = counts;
        CReferenced::ReleaseWeak(old);
    }

    T* m_pObject;
    SReferenceCounts* m_pCounts;
};

// A new strong reference to the element at `index`.
template <class T>
ref_ptr<T> GetRefAt(const std::vector<ref_ptr<T>>& items, size_t index)
{
    return items[index];
}

// Deletes every owned element of a vector of raw pointers and leaves it empty with no storage.
template <class T>
void DeleteAllPointers(std::vector<T*>& items)
{
    for (T* item : items)
        delete item;
    std::vector<T*>().swap(items);
}

} // namespace Engine
