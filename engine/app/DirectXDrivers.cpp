/*
 * Loads the four DirectX libraries on demand and shares them through one static record per
 * library. Each record holds the module handle, a reference count, the resolved entry points and,
 * for DirectInput and DirectSound, the shared object. An Init call loads the library if needed,
 * resolves its creation function, and adds one reference. If that function is missing, Init frees
 * the library and fails. The matching Done removes one reference; at zero it releases the shared
 * object, frees the library and resets the record. The getters return the stored pointers, which
 * are null before the first successful Init.
 */
#include "engine/app/DirectXDrivers.h"

#include "engine/app/SystemUtilities.h"
#include "engine/core/Log.h"
#include "platform/directx/DirectDraw.h"
#include "platform/kernel/Kernel.h"

namespace Engine
{

namespace
{
// m_nCount counts successful DIInit calls not yet matched by DIDone; m_pDI is set while it is
// above zero.
struct SDirectInputLibrary
{
    HMODULE m_hDInputLib = nullptr;
    int m_nCount = 0;
    CDirectXDrivers::DirectInputCreateFunction m_pCreate = nullptr;
    IDirectInputA* m_pDI = nullptr;
};

// DirectDraw keeps no shared object; callers create their own through m_pCreate.
struct SDirectDrawLibrary
{
    HMODULE m_hDDrawLib = nullptr;
    int m_nCount = 0;
    CDirectXDrivers::DirectDrawCreateExFunction m_pCreate = nullptr;
    CDirectXDrivers::DirectDrawEnumerateExFunction m_pEnumerate = nullptr;
};

struct SDirect3D8Library
{
    HMODULE m_hD3D8Lib = nullptr;
    int m_nCount = 0;
    CDirectXDrivers::Direct3DCreate8Function m_pCreate = nullptr;
};

struct SDirectSoundLibrary
{
    HMODULE m_hDSoundLib = nullptr;
    int m_nCount = 0;
    CDirectXDrivers::DirectSoundCreateFunction m_pCreate = nullptr;
    IDirectSound* m_pDS = nullptr;
};

// File-scope records shared by every caller, starting from the member defaults.
SDirectInputLibrary s_DInput;
SDirectDrawLibrary s_DDraw;
SDirect3D8Library s_D3D8;
SDirectSoundLibrary s_DSound;

// The interface version requested from DirectInputCreateA.
constexpr DWORD DIRECTINPUT_VERSION_USED = 0x0700;

struct SResultName
{
    HRESULT m_nCode;
    const char* m_pName;
};

// Lets table entries be written as unsigned hex literals; a literal above the signed range would
// be a narrowing error in the brace initialisers of an HRESULT.
constexpr HRESULT Code(uint32_t value)
{
    return static_cast<HRESULT>(value);
}

// Codes shared by several names appear once, under the name the log uses.
const SResultName s_ResultNames[] = {
    {Code(0x00000000), "S_OK"},
    {Code(0x00000001), "S_FALSE"},
    {Code(0x00000002), "DI_POLLEDDEVICE"},
    {Code(0x00000003), "DI_DOWNLOADSKIPPED"},
    {Code(0x00000004), "DI_EFFECTRESTARTED"},
    {Code(0x00000008), "DI_TRUNCATED"},
    {Code(0x0000000B), "DI_SETTINGSNOTSAVED"},
    {Code(0x0000000C), "DI_TRUNCATEDANDRESTARTED"},
    {Code(0x00000013), "DI_WRITEPROTECT"},
    {Code(0x8000000A), "E_PENDING"},
    {Code(0x80004001), "DXERR_UNSUPPORTED"},
    {Code(0x80004002), "DXERR_NOINTERFACE"},
    {Code(0x80004003), "E_POINTER"},
    {Code(0x80004005), "DXERR_GENERIC"},
    {Code(0x80040110), "DXERR_NOAGGREGATION"},
    {Code(0x80040154), "DIERR_DEVICENOTREG"},
    {Code(0x80040201), "DIERR_DEVICEFULL"},
    {Code(0x80040202), "DIERR_MOREDATA"},
    {Code(0x80040203), "DIERR_NOTDOWNLOADED"},
    {Code(0x80040204), "DIERR_HASEFFECTS"},
    {Code(0x80040205), "DIERR_NOTEXCLUSIVEACQUIRED"},
    {Code(0x80040206), "DIERR_INCOMPLETEEFFECT"},
    {Code(0x80040207), "DIERR_NOTBUFFERED"},
    {Code(0x80040208), "DIERR_EFFECTPLAYING"},
    {Code(0x80040209), "DIERR_UNPLUGGED"},
    {Code(0x8004020A), "DIERR_REPORTFULL"},
    {Code(0x8004020B), "DIERR_MAPFILEFAIL"},
    {Code(0x80070002), "DIERR_NOTFOUND"},
    {Code(0x80070005), "E_ACCESSDENIED"},
    {Code(0x80070006), "E_HANDLE"},
    {Code(0x8007000C), "DIERR_NOTACQUIRED"},
    {Code(0x8007000E), "DXERR_OUTOFMEMORY"},
    {Code(0x80070015), "DIERR_NOTINITIALIZED"},
    {Code(0x8007001E), "DIERR_INPUTLOST"},
    {Code(0x80070057), "DXERR_INVALIDPARAM"},
    {Code(0x80070077), "DIERR_BADDRIVERVER"},
    {Code(0x800700AA), "DIERR_ACQUIRED"},
    {Code(0x8007047E), "DIERR_OLDDIRECTINPUTVERSION"},
    {Code(0x80070481), "DIERR_BETADIRECTINPUTVERSION"},
    {Code(0x800704DF), "DIERR_ALREADYINITIALIZED"},
    {Code(0x8878000A), "DSERR_ALLOCATED"},
    {Code(0x8878001E), "DSERR_CONTROLUNAVAIL"},
    {Code(0x88780032), "DSERR_INVALIDCALL"},
    {Code(0x88780046), "DSERR_PRIOLEVELNEEDED"},
    {Code(0x88780064), "DSERR_BADFORMAT"},
    {Code(0x88780078), "DSERR_NODRIVER"},
    {Code(0x88780082), "DSERR_ALREADYINITIALIZED"},
    {Code(0x88780096), "DSERR_BUFFERLOST"},
    {Code(0x887800A0), "DSERR_OTHERAPPHASPRIO"},
    {Code(0x887800AA), "DSERR_UNINITIALIZED"},
    {Code(0x887800B4), "DSERR_BUFFERTOOSMALL"},
    {Code(0x887800BE), "DSERR_DS8_REQUIRED"},
    {Code(0x887800C8), "DSERR_SENDLOOP"},
    {Code(0x887800D2), "DSERR_BADSENDBUFFERGUID"},
    {Code(0x88781161), "DSERR_OBJECTNOTFOUND"},
};

// Casts a resolved FARPROC to the typed function pointer a record stores.
template <class Function>
Function ProcAs(FARPROC proc)
{
    return reinterpret_cast<Function>(proc);
}
} // namespace

bool CDirectXDrivers::DIInit()
{
    CLog& log = CLog::GetInstance();
    // The library is loaded once; later calls with it loaded go straight to the reference count.
    if (!s_DInput.m_hDInputLib)
    {
        s_DInput.m_hDInputLib = LoadLibraryA("dinput.dll");
        if (!s_DInput.m_hDInputLib)
        {
            log.WriteLine("LoadLibrary(\"dinput.dll\") : FAILED");
            return false;
        }
        s_DInput.m_pCreate =
            ProcAs<DirectInputCreateFunction>(GetProcAddress(s_DInput.m_hDInputLib, "DirectInputCreateA"));
        if (!s_DInput.m_pCreate)
        {
            log.WriteLine("GetProcAddress(m_hDInputLib, \"DirectInputCreateA\") : FAILED");
            // Kept loaded without its function, the library would make the next call use a null
            // pointer: it is freed, like the other libraries.
            FreeLibrary(s_DInput.m_hDInputLib);
            s_DInput.m_hDInputLib = nullptr;
            return false;
        }
    }
    // Only the first user creates the object; if creation fails, the count stays at 0, the library
    // stays loaded, and the next call tries the creation again.
    if (s_DInput.m_nCount == 0)
    {
        IDirectInputA* directInput = nullptr;
        const HRESULT result =
            s_DInput.m_pCreate(GetInstanceHandle(), DIRECTINPUT_VERSION_USED, &directInput, nullptr);
        log.WriteLine("DirectInputCreate(...) : %s", GetResultName(result));
        if (FAILED(result) || !directInput)
            return false;
        s_DInput.m_pDI = directInput;
    }
    ++s_DInput.m_nCount;
    return true;
}

void CDirectXDrivers::DIDone()
{
    // A Done without a matching Init is ignored, so the count never goes below 0.
    if (s_DInput.m_nCount <= 0)
        return;
    if (--s_DInput.m_nCount > 0)
        return;
    if (s_DInput.m_pDI)
    {
        s_DInput.m_pDI->Release();
        s_DInput.m_pDI = nullptr;
    }
    // The object is released before the library is freed, since the object's code lives in that
    // library.
    FreeLibrary(s_DInput.m_hDInputLib);
    s_DInput.m_hDInputLib = nullptr;
    s_DInput.m_pCreate = nullptr;
}

IDirectInputA* CDirectXDrivers::GetDirectInput()
{
    return s_DInput.m_pDI;
}

bool CDirectXDrivers::DDInit()
{
    CLog& log = CLog::GetInstance();
    if (!s_DDraw.m_hDDrawLib)
    {
        s_DDraw.m_hDDrawLib = LoadLibraryA("ddraw.dll");
        if (!s_DDraw.m_hDDrawLib)
        {
            log.WriteLine("LoadLibrary(\"ddraw.dll\") : FAILED");
            return false;
        }
        s_DDraw.m_pCreate =
            ProcAs<DirectDrawCreateExFunction>(GetProcAddressW(u"DirectDrawCreateEx", s_DDraw.m_hDDrawLib));
        if (!s_DDraw.m_pCreate)
        {
            log.WriteLine("GetProcAddress(m_hDDrawLib, \"DirectDrawCreateEx\") : FAILED");
            FreeLibrary(s_DDraw.m_hDDrawLib);
            s_DDraw.m_hDDrawLib = nullptr;
            return false;
        }
        // DirectDrawEnumerateExA is optional: when it is missing, DDInit still succeeds and the
        // getter returns null.
        s_DDraw.m_pEnumerate = GetProcAddressW(u"DirectDrawEnumerateExA", s_DDraw.m_hDDrawLib);
    }
    ++s_DDraw.m_nCount;
    return true;
}

void CDirectXDrivers::DDDone()
{
    if (s_DDraw.m_nCount <= 0)
        return;
    if (--s_DDraw.m_nCount > 0)
        return;
    FreeLibrary(s_DDraw.m_hDDrawLib);
    // Assigning a default record clears the handle, both function pointers and the count in one
    // step.
    s_DDraw = SDirectDrawLibrary();
    CLog::GetInstance().WriteLine("Engine::CDirectXDrivers::DDDone() : FreeLibrary(...)");
}

CDirectXDrivers::DirectDrawCreateExFunction CDirectXDrivers::GetDirectDrawCreateEx()
{
    return s_DDraw.m_pCreate;
}

CDirectXDrivers::DirectDrawEnumerateExFunction CDirectXDrivers::GetDirectDrawEnumerateEx()
{
    return s_DDraw.m_pEnumerate;
}

bool CDirectXDrivers::D3D8Init()
{
    CLog& log = CLog::GetInstance();
    if (!s_D3D8.m_hD3D8Lib)
    {
        s_D3D8.m_hD3D8Lib = LoadLibraryA("d3d8.dll");
        if (!s_D3D8.m_hD3D8Lib)
        {
            log.WriteLine("LoadLibrary(\"d3d8.dll\") : FAILED");
            return false;
        }
        s_D3D8.m_pCreate = GetProcAddressW(u"Direct3DCreate8", s_D3D8.m_hD3D8Lib);
        if (!s_D3D8.m_pCreate)
        {
            log.WriteLine("GetProcAddress(m_hD3D8Lib, \"Direct3DCreate8\") : FAILED");
            FreeLibrary(s_D3D8.m_hD3D8Lib);
            s_D3D8.m_hD3D8Lib = nullptr;
            return false;
        }
    }
    ++s_D3D8.m_nCount;
    return true;
}

void CDirectXDrivers::D3D8Done()
{
    if (s_D3D8.m_nCount <= 0)
        return;
    if (--s_D3D8.m_nCount > 0)
        return;
    FreeLibrary(s_D3D8.m_hD3D8Lib);
    s_D3D8 = SDirect3D8Library();
}

CDirectXDrivers::Direct3DCreate8Function CDirectXDrivers::GetDirect3DCreate8()
{
    return s_D3D8.m_pCreate;
}

bool CDirectXDrivers::DSInit()
{
    CLog& log = CLog::GetInstance();
    if (!s_DSound.m_hDSoundLib)
    {
        s_DSound.m_hDSoundLib = LoadLibraryA("dsound.dll");
        if (!s_DSound.m_hDSoundLib)
        {
            log.WriteLine("LoadLibrary(\"dsound.dll\") : FAILED");
            return false;
        }
        s_DSound.m_pCreate =
            ProcAs<DirectSoundCreateFunction>(GetProcAddressW(u"DirectSoundCreate", s_DSound.m_hDSoundLib));
        if (!s_DSound.m_pCreate)
        {
            log.WriteLine("GetProcAddress(m_hDSoundLib, \"DirectSoundCreate\") : FAILED");
            FreeLibrary(s_DSound.m_hDSoundLib);
            s_DSound.m_hDSoundLib = nullptr;
            return false;
        }
    }
    // A count above 0 means the shared object already exists, so later users only add a reference.
    if (s_DSound.m_nCount > 0)
    {
        ++s_DSound.m_nCount;
        return true;
    }
    IDirectSound* directSound = nullptr;
    const HRESULT result = s_DSound.m_pCreate(nullptr, &directSound, nullptr);
    log.WriteLine("DirectSoundCreate(...) : %s", GetResultName(result));
    if (FAILED(result) || !directSound)
    {
        // A failed creation frees the library and resets the record, so a failed DSInit leaves no
        // library loaded and a count of 0.
        FreeLibrary(s_DSound.m_hDSoundLib);
        s_DSound = SDirectSoundLibrary();
        return false;
    }
    s_DSound.m_pDS = directSound;
    // This path runs only while the count is 0, so the first user sets it to exactly 1.
    s_DSound.m_nCount = 1;
    return true;
}

void CDirectXDrivers::DSDone()
{
    if (s_DSound.m_nCount <= 0)
        return;
    if (--s_DSound.m_nCount > 0)
        return;
    if (s_DSound.m_pDS)
    {
        // Release returns the references left on the object; a nonzero value in the log means
        // something else still holds it.
        const ULONG left = s_DSound.m_pDS->Release();
        CLog::GetInstance().WriteLine("m_pDS->Release() : %d", static_cast<int>(left));
    }
    FreeLibrary(s_DSound.m_hDSoundLib);
    s_DSound = SDirectSoundLibrary();
}

IDirectSound* CDirectXDrivers::GetDirectSound()
{
    return s_DSound.m_pDS;
}

bool CDirectXDrivers::GetVideoMemory(DWORD& total, DWORD& free)
{
    // Set before DDInit so that every failure path, including a failed load, returns these values.
    total = 0xFFFFFFFF;
    free = 0xFFFFFFFF;
    // Takes its own DirectDraw reference for the query and gives it back at DDDone below; the
    // library stays loaded if another user holds it.
    if (!DDInit())
        return false;
    bool known = false;
    LPVOID object = nullptr;
    // Requesting IID_IDirectDraw7 is what makes the returned pointer an IDirectDraw7.
    if (SUCCEEDED(s_DDraw.m_pCreate(nullptr, &object, IID_IDirectDraw7, nullptr)) && object)
    {
        IDirectDraw7* directDraw = static_cast<IDirectDraw7*>(object);
        DDSCAPS2 caps{};
        // Only memory on the video card is counted, not non-local memory.
        caps.dwCaps = DDSCAPS_LOCALVIDMEM;
        DWORD totalMemory = 0;
        DWORD freeMemory = 0;
        if (SUCCEEDED(directDraw->GetAvailableVidMem(&caps, &totalMemory, &freeMemory)))
        {
            total = totalMemory;
            free = freeMemory;
            CLog& log = CLog::GetInstance();
            log.WriteLine("Total Video Memory (local) : %d", static_cast<int>(total));
            log.WriteLine("Free Video Memory (local) : %d", static_cast<int>(free));
            known = true;
        }
        // Released on every path, the success path included.
        directDraw->Release();
    }
    DDDone();
    return known;
}

const char* CDirectXDrivers::GetResultName(HRESULT result)
{
    // A linear search where the first match wins; each code appears once in the table.
    for (const SResultName& entry : s_ResultNames)
    {
        if (entry.m_nCode == result)
            return entry.m_pName;
    }
    return "Unknown HRESULT";
}

// These counts read the records directly and change with every Init and Done.
int CDirectXDrivers::GetDirectInputReferences()
{
    return s_DInput.m_nCount;
}

int CDirectXDrivers::GetDirectDrawReferences()
{
    return s_DDraw.m_nCount;
}

int CDirectXDrivers::GetDirect3D8References()
{
    return s_D3D8.m_nCount;
}

int CDirectXDrivers::GetDirectSoundReferences()
{
    return s_DSound.m_nCount;
}

} // namespace Engine
