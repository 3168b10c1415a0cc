#pragma once
// The DirectX libraries, loaded at run time: "dinput.dll", "ddraw.dll", "d3d8.dll" and
// "dsound.dll" are loaded by their first user and shared with a reference count per library
// (DirectInput and DirectSound also share the object they create), so a machine without one only
// loses the drivers that need it. Every failing step logs its line and answers false; nothing is
// thrown. Also turns DirectX result codes into their names for log lines. Main thread only.

#include "platform/kernel/ComBase.h"
#include "platform/directx/DirectInput.h"
#include "platform/sound/DirectSound.h"

namespace Engine
{

class CDirectXDrivers
{
public:
    // DirectSoundCreate (device, object out, outer object): the creation function of "dsound.dll".
    typedef HRESULT (*DirectSoundCreateFunction)(LPCGUID device, LPDIRECTSOUND* directSound, LPUNKNOWN outer);
    // Direct3DCreate8 (SDK version): the creation function of "d3d8.dll"; the Direct3D 8 driver
    // casts it to its own type.
    typedef FARPROC Direct3DCreate8Function;
    typedef HRESULT (*DirectInputCreateFunction)(HINSTANCE instance, DWORD version, LPDIRECTINPUTA* directInput,
                                                 LPUNKNOWN outer);
    typedef HRESULT (*DirectDrawCreateExFunction)(GUID* driver, LPVOID* directDraw, REFIID iid, LPUNKNOWN outer);
    typedef FARPROC DirectDrawEnumerateExFunction;

    // Loads DirectInput and creates the shared DirectInput object (version 0x0700) when nobody
    // holds it; one more reference.
    static bool DIInit();
    // One reference fewer; at 0 the object is released and the library freed.
    static void DIDone();
    static IDirectInputA* GetDirectInput();

    // Loads DirectDraw (no object is kept); one more reference.
    static bool DDInit();
    static void DDDone();
    static DirectDrawCreateExFunction GetDirectDrawCreateEx();
    // Null when the library lacks it.
    static DirectDrawEnumerateExFunction GetDirectDrawEnumerateEx();

    // Loads Direct3D 8; one more reference.
    static bool D3D8Init();
    static void D3D8Done();
    static Direct3DCreate8Function GetDirect3DCreate8();

    // Loads DirectSound and creates the shared DirectSound object on the default device when nobody
    // holds it; one more reference.
    static bool DSInit();
    // One reference fewer; at 0 the object is released and the library freed.
    static void DSDone();
    static IDirectSound* GetDirectSound();

    // The local video memory in bytes through a DirectDraw 7 object. Both outputs are 0xFFFFFFFF
    // unless the query succeeds; the object and the library are released on every path.
    static bool GetVideoMemory(DWORD& total, DWORD& free);

    // The symbolic name of a DirectX result code, "Unknown HRESULT" for codes not in the table.
    static const char* GetResultName(HRESULT result);

    // How many references each library has (for reports and tests).
    static int GetDirectInputReferences();
    static int GetDirectDrawReferences();
    static int GetDirect3D8References();
    static int GetDirectSoundReferences();
};

} // namespace Engine
