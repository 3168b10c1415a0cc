// The Direct3D object (adapter queries and device creation), the OpenGL entry points, the test
// switches and the entry of "d3d8.dll" in the library table.
#include "platform/d3d8/D3D8Objects.h"

#include "platform/windows/DisplayModes.h"
#include "platform/kernel/Modules.h"
#include "platform/windows/Windowing.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Platform
{
namespace D3D8
{

namespace
{
// File-wide function table: Load fills it, GL() hands out read-only access and MutableGL()
// writable access to the same instance.
SGLFunctions s_GL;

template <class T>
void LookUp(T& entry, const char* name)
{
    // The entry stays null when SDL cannot resolve the name, which is how later checks tell a
    // missing function apart.
    entry = reinterpret_cast<T>(SDL_GL_GetProcAddress(name));
}

// Without the ARB names some drivers only offer the EXT ones.
template <class T>
void LookUpEither(T& entry, const char* name, const char* other)
{
    // The second name is only tried when the first lookup came back null, so a resolved ARB or
    // core entry is never replaced.
    LookUp(entry, name);
    if (!entry)
        LookUp(entry, other);
}
} // namespace

// Resolves every pointer by name through SDL, so a GL context is expected to be current. The
// return value covers only the names listed in D3D8_GL_CORE and D3D8_GL_EXTENSION; a null left by
// the other lookups here does not make it false.
bool SGLFunctions::Load()
{
#define D3D8_LOAD_CORE(name) LookUp(name, #name);
    D3D8_GL_CORE(D3D8_LOAD_CORE)
#undef D3D8_LOAD_CORE
    LookUp(glCompressedTexImage2D, "glCompressedTexImage2D");
    LookUp(glActiveTexture, "glActiveTexture");
    LookUp(glClientActiveTexture, "glClientActiveTexture");
    LookUpEither(glGenFramebuffers, "glGenFramebuffers", "glGenFramebuffersEXT");
    LookUpEither(glDeleteFramebuffers, "glDeleteFramebuffers", "glDeleteFramebuffersEXT");
    LookUpEither(glBindFramebuffer, "glBindFramebuffer", "glBindFramebufferEXT");
    LookUpEither(glFramebufferTexture2D, "glFramebufferTexture2D", "glFramebufferTexture2DEXT");
    LookUpEither(glFramebufferRenderbuffer, "glFramebufferRenderbuffer", "glFramebufferRenderbufferEXT");
    LookUpEither(glGenRenderbuffers, "glGenRenderbuffers", "glGenRenderbuffersEXT");
    LookUpEither(glDeleteRenderbuffers, "glDeleteRenderbuffers", "glDeleteRenderbuffersEXT");
    LookUpEither(glBindRenderbuffer, "glBindRenderbuffer", "glBindRenderbufferEXT");
    LookUpEither(glRenderbufferStorage, "glRenderbufferStorage", "glRenderbufferStorageEXT");
    LookUpEither(glCheckFramebufferStatus, "glCheckFramebufferStatus", "glCheckFramebufferStatusEXT");
    LookUpEither(glBlitFramebuffer, "glBlitFramebuffer", "glBlitFramebufferEXT");
    LookUp(glClipControl, "glClipControl");

    bool complete = true;
// Once one entry is null, complete stays false for the rest of the chain.
#define D3D8_CHECK_CORE(name) complete = complete && name != nullptr;
    D3D8_GL_CORE(D3D8_CHECK_CORE)
#undef D3D8_CHECK_CORE
#define D3D8_CHECK_EXTENSION(type, name) complete = complete && name != nullptr;
    D3D8_GL_EXTENSION(D3D8_CHECK_EXTENSION)
#undef D3D8_CHECK_EXTENSION
    return complete;
}

const SGLFunctions& GL()
{
    return s_GL;
}

SGLFunctions& MutableGL()
{
    return s_GL;
}

SSwitches& Switches()
{
    // Built on first call and shared by every caller, so the device code and the Set/Get functions
    // below all see the same switches.
    static SSwitches switches;
    return switches;
}

int FormatBytesPerPixel(D3DFORMAT format)
{
    // Uncompressed formats only; 0 means unknown or block-compressed, which IsTextureFormat and
    // LevelPitch rely on.
    switch (format)
    {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        return 4;
    case D3DFMT_R8G8B8:
        return 3;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
        return 2;
    default:
        return 0;
    }
}

int FormatBlockBytes(D3DFORMAT format)
{
    // Bytes per 4x4 block: 8 for DXT1 and 16 for DXT2 to DXT5; 0 for every other format.
    switch (format)
    {
    case D3DFMT_DXT1:
        return 8;
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
        return 16;
    default:
        return 0;
    }
}

bool IsTextureFormat(D3DFORMAT format)
{
    // A format counts as usable when it has either a per-pixel size or a block size.
    return FormatBytesPerPixel(format) != 0 || FormatBlockBytes(format) != 0;
}

UINT LevelPitch(D3DFORMAT format, UINT width)
{
    // Compressed rows count whole blocks: DXT1 at width 10 gives ((10+3)/4)*8 = 24 bytes, and
    // A8R8G8B8 at width 10 gives 10*4 = 40.
    if (const int block = FormatBlockBytes(format))
        return ((width + 3) / 4) * UINT(block);
    return width * UINT(FormatBytesPerPixel(format));
}

UINT LevelBytes(D3DFORMAT format, UINT width, UINT height)
{
    // Heights round up to block rows as well, so a 10x10 DXT1 level is 24 * 3 = 72 bytes.
    if (FormatBlockBytes(format))
        return LevelPitch(format, width) * ((height + 3) / 4);
    return LevelPitch(format, width) * height;
}

// ---------------------------------------------------------------------------------------------
// The Direct3D object

D3DCAPS8 CDirect3D::MakeCaps(GLint maxTexture)
{
    // Each field of the caps switch takes something away from the full set built below.
    const SD3D8CapsSwitch& removed = Switches().caps;
    D3DCAPS8 caps{};
    caps.DeviceType = D3DDEVTYPE_HAL;
    caps.AdapterOrdinal = 0;
    // Cleared when the switch asks for no windowed rendering.
    caps.Caps2 = removed.noWindowedRendering ? 0 : D3DCAPS2_CANRENDERWINDOWED;
    caps.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    caps.RasterCaps = 0;
    // The full blend set is built first, then the bits named in the switch are masked out.
    caps.SrcBlendCaps = (D3DPBLENDCAPS_ZERO | D3DPBLENDCAPS_ONE | D3DPBLENDCAPS_SRCCOLOR | D3DPBLENDCAPS_INVSRCCOLOR |
                         D3DPBLENDCAPS_SRCALPHA | D3DPBLENDCAPS_INVSRCALPHA | D3DPBLENDCAPS_DESTALPHA |
                         D3DPBLENDCAPS_INVDESTALPHA | D3DPBLENDCAPS_DESTCOLOR | D3DPBLENDCAPS_INVDESTCOLOR |
                         D3DPBLENDCAPS_SRCALPHASAT) &
                        ~removed.srcBlendCapsRemoved;
    caps.DestBlendCaps = (D3DPBLENDCAPS_ZERO | D3DPBLENDCAPS_ONE | D3DPBLENDCAPS_SRCCOLOR | D3DPBLENDCAPS_INVSRCCOLOR |
                          D3DPBLENDCAPS_SRCALPHA | D3DPBLENDCAPS_INVSRCALPHA | D3DPBLENDCAPS_DESTALPHA |
                          D3DPBLENDCAPS_INVDESTALPHA | D3DPBLENDCAPS_DESTCOLOR | D3DPBLENDCAPS_INVDESTCOLOR) &
                         ~removed.destBlendCapsRemoved;
    // DISABLE, SELECTARG1/2, MODULATE, 2X, 4X, ADD, ADDSIGNED, SUBTRACT, the blends, DOTPRODUCT3.
    caps.TextureOpCaps = 0x0080F7FF & ~removed.textureOpCapsRemoved;
    // A non-zero maxTextureSize switch wins; otherwise the GL limit is used if positive, else
    // 2048.
    const DWORD side = removed.maxTextureSize ? removed.maxTextureSize : DWORD(maxTexture > 0 ? maxTexture : 2048);
    caps.MaxTextureWidth = side;
    caps.MaxTextureHeight = side;
    caps.MaxTextureRepeat = 8192;
    caps.MaxSimultaneousTextures = 4;
    caps.MaxActiveLights = 8;
    return caps;
}

HRESULT CDirect3D::GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER8* identifier)
{
    // Only adapter 0 exists; any other ordinal, like a null output, is an invalid call.
    if (adapter != 0 || !identifier)
        return D3DERR_INVALIDCALL;
    *identifier = D3DADAPTER_IDENTIFIER8{};
    std::snprintf(identifier->Driver, sizeof(identifier->Driver), "%s", "d3d8 over OpenGL");
    // The renderer is known once a context exists; before that the video driver is named.
    const char* renderer = nullptr;
    // Both a loaded glGetString and a current context are needed before GL can be queried.
    if (GL().glGetString && SDL_GL_GetCurrentContext())
        renderer = reinterpret_cast<const char*>(GL().glGetString(GL_RENDERER));
    std::snprintf(identifier->Description, sizeof(identifier->Description), "%s",
                  renderer ? renderer : (SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "OpenGL"));
    // The driver version is a fixed pair of constants, not read from the system.
    identifier->DriverVersion.HighPart = 0x00080000;
    identifier->DriverVersion.LowPart = 0x00010001;
    identifier->VendorId = 0;
    identifier->DeviceId = 0;
    identifier->SubSysId = 0;
    identifier->Revision = 0;
    identifier->WHQLLevel = 0;
    return D3D_OK;
}

HRESULT CDirect3D::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode)
{
    // Only adapter 0 is accepted here too.
    if (adapter != 0 || !mode)
        return D3DERR_INVALIDCALL;
    DEVMODEA desktop{};
    desktop.dmSize = sizeof(DEVMODEA);
    // Size, width, height and refresh come from the current desktop settings; failure to read them
    // is reported as not available.
    if (!EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &desktop))
        return D3DERR_NOTAVAILABLE;
    mode->Width = desktop.dmPelsWidth;
    mode->Height = desktop.dmPelsHeight;
    mode->RefreshRate = desktop.dmDisplayFrequency;
    // The format comes from the switches, not from the desktop's bit depth.
    mode->Format = Switches().desktopFormat;
    return D3D_OK;
}

HRESULT CDirect3D::CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT, DWORD usage,
                                     D3DRESOURCETYPE resourceType, D3DFORMAT format)
{
    // Checks run in order: adapter and device type, then the refused list, resource type, known
    // format, render-target width and finally S3TC support, so a refused format fails before any
    // GL query.
    if (adapter != 0 || type != D3DDEVTYPE_HAL)
        return D3DERR_INVALIDCALL;
    // Formats listed through SetD3D8RefusedFormats are refused regardless of other support.
    const std::vector<D3DFORMAT>& refused = Switches().refusedFormats;
    if (std::find(refused.begin(), refused.end(), format) != refused.end())
        return D3DERR_NOTAVAILABLE;
    if (resourceType != D3DRTYPE_TEXTURE && resourceType != D3DRTYPE_SURFACE)
        return D3DERR_NOTAVAILABLE;
    if (!IsTextureFormat(format))
        return D3DERR_NOTAVAILABLE;
    // Render targets are 32-bit; compressed textures need S3TC from the GL library.
    if ((usage & D3DUSAGE_RENDERTARGET) && FormatBytesPerPixel(format) != 4)
        return D3DERR_NOTAVAILABLE;
    if (FormatBlockBytes(format))
    {
        const char* extensions = nullptr;
        if (GL().glGetString && SDL_GL_GetCurrentContext())
            extensions = reinterpret_cast<const char*>(GL().glGetString(GL_EXTENSIONS));
        // A plain substring search of the extension string; with no context there is no string, so
        // compressed formats are refused.
        if (!extensions || !std::strstr(extensions, "GL_EXT_texture_compression_s3tc"))
            return D3DERR_NOTAVAILABLE;
    }
    return D3D_OK;
}

HRESULT CDirect3D::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps)
{
    // The getDeviceCapsFails switch turns otherwise valid calls into invalid-call results.
    if (adapter != 0 || type != D3DDEVTYPE_HAL || !caps || Switches().caps.getDeviceCapsFails)
        return D3DERR_INVALIDCALL;
    // Stays 0 without a context, and MakeCaps then falls back to 2048.
    GLint largest = 0;
    if (GL().glGetIntegerv && SDL_GL_GetCurrentContext())
        GL().glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    *caps = MakeCaps(largest);
    return D3D_OK;
}

HRESULT CDirect3D::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focus, DWORD behaviour,
                                D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device)
{
    if (!device)
        return D3DERR_INVALIDCALL;
    *device = nullptr;
    if (adapter != 0 || type != D3DDEVTYPE_HAL || !parameters || !IsWindow(focus))
        return D3DERR_INVALIDCALL;
    // Exactly one of the two flags must be set: with both, processing equals their OR and matches
    // neither constant; with none it is 0.
    const DWORD processing = behaviour & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING);
    if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING && processing != D3DCREATE_HARDWARE_VERTEXPROCESSING)
        return D3DERR_INVALIDCALL;
    // A test switch that fails hardware processing only, leaving software processing available.
    if ((behaviour & D3DCREATE_HARDWARE_VERTEXPROCESSING) && Switches().hardwareVertexProcessingFails)
        return D3DERR_NOTAVAILABLE;
    // Initialise runs on the new object before it is handed out.
    CDevice* created = new CDevice(this, focus, behaviour);
    const HRESULT result = created->Initialise(*parameters);
    if (FAILED(result))
    {
        // A failed device goes through Release rather than delete, keeping to the COM lifetime.
        created->Release();
        return result;
    }
    // Recorded only for successful creations, for GetD3D8LastBehaviourFlags.
    Switches().lastBehaviour = behaviour;
    *device = created;
    return D3D_OK;
}

} // namespace D3D8

void SetD3D8CooperativeLevel(HRESULT result)
{
    // These setters only store into the shared switches; the code that reads them decides when
    // they take effect.
    D3D8::Switches().cooperativeLevel = result;
}

void SetD3D8Caps(const SD3D8CapsSwitch& caps)
{
    D3D8::Switches().caps = caps;
}

void SetD3D8HardwareVertexProcessingFails(bool fails)
{
    D3D8::Switches().hardwareVertexProcessingFails = fails;
}

void SetD3D8RefusedFormats(const std::vector<D3DFORMAT>& formats)
{
    // Replaces the whole list rather than adding to it.
    D3D8::Switches().refusedFormats = formats;
}

void SetD3D8ResetFailures(int count)
{
    D3D8::Switches().resetFailures = count;
}

void SetD3D8CreateFails(bool fails)
{
    D3D8::Switches().createFails = fails;
}

void SetD3D8AvailableTextureMemory(UINT bytes)
{
    D3D8::Switches().textureMemory = bytes;
}

void SetD3D8DesktopFormat(D3DFORMAT format)
{
    D3D8::Switches().desktopFormat = format;
}

const std::vector<SD3D8DrawCall>& GetD3D8DrawCalls()
{
    // The reference points into the shared switches and sees later draws until cleared.
    return D3D8::Switches().drawCalls;
}

void ClearD3D8DrawCalls()
{
    D3D8::Switches().drawCalls.clear();
}

DWORD GetD3D8LastBehaviourFlags()
{
    return D3D8::Switches().lastBehaviour;
}

int GetD3D8ObjectCount()
{
    return D3D8::Switches().objects;
}

bool D3D8DeviceDrawsIntoWindow(IDirect3DDevice8* device)
{
    // The cast assumes the device came from CreateDevice above; null gives false.
    return device && static_cast<D3D8::CDevice*>(device)->DrawsIntoWindow();
}

void ResetD3D8Switches()
{
    // Every switch returns to its default except the live object count, which still describes
    // objects that exist.
    D3D8::SSwitches& switches = D3D8::Switches();
    const int objects = switches.objects;
    switches = D3D8::SSwitches();
    switches.objects = objects;
}

} // namespace Platform

IDirect3D8* Direct3DCreate8(UINT sdkVersion)
{
    // Only the exact SDK version is accepted, and the createFails switch makes creation return
    // null.
    if (sdkVersion != D3D_SDK_VERSION || Platform::D3D8::Switches().createFails)
        return nullptr;
    return new Platform::D3D8::CDirect3D();
}

namespace
{
// The comma expression makes the registration run while this constant is initialised at static
// start-up, before main.
const bool s_registered = (Platform::RegisterLibrary("d3d8.dll", {{"Direct3DCreate8", &Direct3DCreate8}}), true);
}
