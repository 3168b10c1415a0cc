#pragma once
// The little of COM that the DirectX stand-ins share: interface identifiers and the IUnknown base
// with its reference count. Objects are C++ classes with virtual methods in the interface's slot
// order; nothing is registered with a system and no apartment exists (CoInitialize is a no-op).

#include "platform/Types.h"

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

// The IUnknown of a stand-in object: a true reference count (a new object holds one reference),
// deletion when Release brings it to 0, and QueryInterface that answers IID_IUnknown and the
// further identifier the class names with OwnInterface (none by default) with the object itself.
// Objects are used on one thread, as the stand-ins' devices are.
template <class INTERFACE>
class CComObject : public INTERFACE
{
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (!IsEqualGUID(iid, IID_IUnknown) && !OwnInterface(iid))
            return E_NOINTERFACE;
        AddRef();
        *object = static_cast<INTERFACE*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return ++m_nReferences; }
    ULONG Release() override
    {
        const ULONG left = --m_nReferences;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    ~CComObject() override = default;
    // Whether `iid` is an interface the object offers besides IUnknown.
    virtual bool OwnInterface(REFIID) const { return false; }

private:
    ULONG m_nReferences = 1;
};
