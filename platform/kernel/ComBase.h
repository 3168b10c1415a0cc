#pragma once
// The little of COM that the DirectX stand-ins share: interface identifiers and the IUnknown base
// with its reference count. Objects are C++ classes with virtual methods in the interface's slot
// order; nothing is registered with a system and no apartment exists (CoInitialize is a no-op).

#include "platform/kernel/Types.h"

#include <atomic>
#include <cstring>

// A 128-bit interface or device identifier.
struct GUID
{
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
typedef GUID IID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const GUID* LPCGUID;

inline bool IsEqualGUID(REFGUID a, REFGUID b)
{
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}
inline bool operator==(REFGUID a, REFGUID b)
{
    return IsEqualGUID(a, b);
}

constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110);

extern const IID IID_IUnknown;

// The base of every interface: QueryInterface, AddRef and Release in COM's slot order. Release
// returns the count left and destroys the object at 0.
struct IUnknown
{
    virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~IUnknown() = default;
};
typedef IUnknown* LPUNKNOWN;

namespace Platform
{
// IUnknown for an object of one interface: QueryInterface answers IID_IUnknown and `Iid`, the count
// is safe from any thread, and the object is deleted when the count falls to 0.
template <class Interface, const IID& Iid>
class CComObject : public Interface
{
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (!IsEqualGUID(iid, IID_IUnknown) && !IsEqualGUID(iid, Iid))
            return E_NOINTERFACE;
        AddRef();
        *object = static_cast<Interface*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override
    {
        const ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    ~CComObject() override = default;

private:
    std::atomic<ULONG> m_references{1};
};
}
