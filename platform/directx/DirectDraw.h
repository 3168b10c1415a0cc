#pragma once
// DirectDraw 7 as far as the engine's video-memory query uses it: creating the DirectDraw object,
// enumerating the display devices and asking for the available local video memory. "ddraw.dll"
// of the in-process library table exports DirectDrawCreateEx and DirectDrawEnumerateExA. Linux
// offers no portable video-memory figure, so the query answers "unsupported" (the engine then
// keeps its "unknown" value) unless a test sets figures.

#include "platform/kernel/ComBase.h"

typedef HANDLE HMONITOR;

constexpr HRESULT DD_OK = S_OK;
constexpr HRESULT DDERR_UNSUPPORTED = E_NOTIMPL;
constexpr HRESULT DDERR_INVALIDPARAMS = static_cast<HRESULT>(0x80070057);
constexpr HRESULT DDERR_INVALIDCAPS = static_cast<HRESULT>(0x88760064);
constexpr HRESULT DDERR_INVALIDDIRECTDRAWGUID = static_cast<HRESULT>(0x88760231);

constexpr DWORD DDSCAPS_TEXTURE = 0x00001000;
constexpr DWORD DDSCAPS_VIDEOMEMORY = 0x00004000;
constexpr DWORD DDSCAPS_LOCALVIDMEM = 0x10000000;
constexpr DWORD DDSCAPS_NONLOCALVIDMEM = 0x20000000;

struct DDSCAPS2
{
    DWORD dwCaps;
    DWORD dwCaps2;
    DWORD dwCaps3;
    DWORD dwCaps4;
};
typedef DDSCAPS2* LPDDSCAPS2;

extern const IID IID_IDirectDraw7;

// Differs: only the method the engine calls after IUnknown's.
struct IDirectDraw7 : IUnknown
{
    // The total and free video memory of the kind `caps` names, in bytes. DDERR_INVALIDPARAMS
    // without caps or without both outputs, DDERR_INVALIDCAPS when both local and non-local memory
    // are asked for, DDERR_UNSUPPORTED (outputs untouched) while no figures are set.
    virtual HRESULT GetAvailableVidMem(LPDDSCAPS2 caps, LPDWORD total, LPDWORD free) = 0;
};
typedef IDirectDraw7* LPDIRECTDRAW7;

// Creates a DirectDraw 7 object for the primary display (`driver` must be NULL) into *directDraw
// with reference count 1. DDERR_INVALIDPARAMS without an output or for another interface than
// IID_IDirectDraw7, DDERR_INVALIDDIRECTDRAWGUID for any driver identifier, CLASS_E_NOAGGREGATION with
// an outer object.
HRESULT DirectDrawCreateEx(GUID* driver, LPVOID* directDraw, REFIID iid, LPUNKNOWN outer);

typedef BOOL (*LPDDENUMCALLBACKEXA)(GUID* driver, LPSTR description, LPSTR name, LPVOID context, HMONITOR monitor);
// Reports one device, the primary display (NULL identifier, "Primary Display Driver", "display"),
// to the callback. DDERR_INVALIDPARAMS without a callback.
HRESULT DirectDrawEnumerateExA(LPDDENUMCALLBACKEXA callback, LPVOID context, DWORD flags);

namespace Platform
{
// Test switch: GetAvailableVidMem of local video memory reports these figures.
void SetVideoMemory(DWORD total, DWORD free);
// Restores the "unsupported" answer.
void ClearVideoMemory();
// DirectDraw objects alive.
int GetDirectDrawObjectCount();
}
