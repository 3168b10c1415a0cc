// The DirectDraw stand-in: the DirectDraw 7 object with its video-memory query, the device
// enumeration and the entry of "ddraw.dll" in the library table.
#include "platform/directx/DirectDraw.h"

#include "platform/kernel/Modules.h"

#include <atomic>
#include <mutex>

// This is the only interface identifier that DirectDrawCreateEx accepts, compared by value.
const IID IID_IDirectDraw7 = {0x15E65EC0, 0x3B9C, 0x11D2, {0xB9, 0x2F, 0x00, 0x60, 0x97, 0x97, 0xEA, 0x5B}};

namespace Platform
{
namespace
{
// Guards the three memory fields below. GetAvailableVidMem reads them, and SetVideoMemory and
// ClearVideoMemory write them.
std::mutex s_lock;
bool s_memoryKnown = false;
DWORD s_totalMemory = 0;
DWORD s_freeMemory = 0;
// Counts live CDirectDraw objects. It is atomic because the constructor and destructor take no
// lock.
std::atomic<int> s_objects{0};

class CDirectDraw final : public CComObject<IDirectDraw7, IID_IDirectDraw7>
{
public:
    CDirectDraw() { ++s_objects; }

    HRESULT GetAvailableVidMem(LPDDSCAPS2 caps, LPDWORD total, LPDWORD free) override
    {
        if (!caps || (!total && !free))
            return DDERR_INVALIDPARAMS;
        // Asking for local and non-local memory together is rejected before the lock is taken or
        // the figures are consulted.
        if ((caps->dwCaps & DDSCAPS_LOCALVIDMEM) && (caps->dwCaps & DDSCAPS_NONLOCALVIDMEM))
            return DDERR_INVALIDCAPS;
        std::lock_guard<std::mutex> guard(s_lock);
        // Only the local figures can be set; non-local (AGP) memory is never known.
        if (!s_memoryKnown || (caps->dwCaps & DDSCAPS_NONLOCALVIDMEM))
            return DDERR_UNSUPPORTED;
        // Either output may be null and is then skipped. The earlier check ensures at least one is
        // present.
        if (total)
            *total = s_totalMemory;
        if (free)
            *free = s_freeMemory;
        return DD_OK;
    }

private:
    // Private, so outside code cannot delete an object directly. The count drops here whenever an
    // object is destroyed.
    ~CDirectDraw() override { --s_objects; }
};

// Runs during static initialisation. The comma expression yields true, so a bool can hold the
// result of a call that returns nothing useful.
const bool s_registered = (RegisterLibrary("ddraw.dll", {{"DirectDrawCreateEx", &DirectDrawCreateEx},
                                                         {"DirectDrawEnumerateExA", &DirectDrawEnumerateExA}}),
                           true);
} // namespace

void SetVideoMemory(DWORD total, DWORD free)
{
    std::lock_guard<std::mutex> guard(s_lock);
    s_memoryKnown = true;
    s_totalMemory = total;
    s_freeMemory = free;
}

void ClearVideoMemory()
{
    std::lock_guard<std::mutex> guard(s_lock);
    s_memoryKnown = false;
}

int GetDirectDrawObjectCount()
{
    return s_objects;
}
} // namespace Platform

HRESULT DirectDrawCreateEx(GUID* driver, LPVOID* directDraw, REFIID iid, LPUNKNOWN outer)
{
    (void)Platform::s_registered;
    if (!directDraw)
        return DDERR_INVALIDPARAMS;
    *directDraw = nullptr;
    if (driver)
        return DDERR_INVALIDDIRECTDRAWGUID;
    if (!IsEqualGUID(iid, IID_IDirectDraw7))
        return DDERR_INVALIDPARAMS;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    *directDraw = static_cast<IDirectDraw7*>(new Platform::CDirectDraw());
    return DD_OK;
}

HRESULT DirectDrawEnumerateExA(LPDDENUMCALLBACKEXA callback, LPVOID context, DWORD)
{
    if (!callback)
        return DDERR_INVALIDPARAMS;
    // Writable arrays are used because the callback takes non-const LPSTR.
    char description[] = "Primary Display Driver";
    char name[] = "display";
    // Exactly one device is reported, and the callback's return value is ignored.
    callback(nullptr, description, name, context, nullptr);
    return DD_OK;
}
