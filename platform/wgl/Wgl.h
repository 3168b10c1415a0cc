#pragma once
// The WGL stand-in and GDI's pixel-format calls, over SDL2's OpenGL contexts. A window of a
// GL-capable class ("Direct3D8 Rendering Class", "OpenGL Rendering Class", see RegisterClassA) is
// an SDL window with OpenGL from its creation, made with the attributes of SetGLWindowAttributes (WindowObject.h):
// 8 bits per colour channel, a 24-bit depth and an 8-bit stencil buffer, double buffering, and a
// compatibility profile, because the drivers use fixed-function state, client arrays and the
// matrix stack. That one pixel format is fixed with the window: ChoosePixelFormat and
// SetPixelFormat only check a request against it. Rendering contexts are SDL's; wglGetProcAddress
// answers through SDL. Test switches override strings of glGetString, hide extensions and entry
// points and make context creation fail, so that the drivers' refusals can run on Mesa. Depends
// on the windowing half; one user-interface thread.
// Front door of platform/wgl. Uses platform/windows and platform/kernel. Used by platform/d3d8
// (its device draws through a WGL context) and the OpenGL driver (engine/graphics/opengl).

#include "platform/kernel/Types.h"

#include <string>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Pixel formats (GDI)

constexpr DWORD ERROR_INVALID_PIXEL_FORMAT = 2000;

constexpr DWORD PFD_DOUBLEBUFFER = 0x00000001;
constexpr DWORD PFD_STEREO = 0x00000002;
constexpr DWORD PFD_DRAW_TO_WINDOW = 0x00000004;
constexpr DWORD PFD_DRAW_TO_BITMAP = 0x00000008;
constexpr DWORD PFD_SUPPORT_GDI = 0x00000010;
constexpr DWORD PFD_SUPPORT_OPENGL = 0x00000020;
constexpr BYTE PFD_TYPE_RGBA = 0;
constexpr BYTE PFD_TYPE_COLORINDEX = 1;
constexpr BYTE PFD_MAIN_PLANE = 0;

// A pixel format: the 40-byte record of the pixel-format calls.
struct PIXELFORMATDESCRIPTOR
{
    WORD nSize;
    WORD nVersion;
    DWORD dwFlags;
    BYTE iPixelType;
    BYTE cColorBits;
    BYTE cRedBits;
    BYTE cRedShift;
    BYTE cGreenBits;
    BYTE cGreenShift;
    BYTE cBlueBits;
    BYTE cBlueShift;
    BYTE cAlphaBits;
    BYTE cAlphaShift;
    BYTE cAccumBits;
    BYTE cAccumRedBits;
    BYTE cAccumGreenBits;
    BYTE cAccumBlueBits;
    BYTE cAccumAlphaBits;
    BYTE cDepthBits;
    BYTE cStencilBits;
    BYTE cAuxBuffers;
    BYTE iLayerType;
    BYTE bReserved;
    DWORD dwLayerMask;
    DWORD dwVisibleMask;
    DWORD dwDamageMask;
};
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40, "the pixel-format record is 40 bytes");

// The index of the window's pixel format (1, the only one) when it satisfies the request: RGBA,
// drawing to a window through OpenGL, at most 32 colour bits, no alpha, depth, stencil or
// accumulation bits beyond the window's, no GDI, bitmap or stereo drawing. 0 (with
// ERROR_INVALID_PIXEL_FORMAT) when it does not, and for a DC that is not of a GL-capable window.
// Differs: there is no search among several formats.
int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* descriptor);
// Fills `descriptor` (when not NULL and `size` covers it) with format `index` of the DC's window and
// returns the number of formats, 1. 0 with ERROR_INVALID_PIXEL_FORMAT for another index or a DC
// that is not of a GL-capable window.
int DescribePixelFormat(HDC dc, int index, UINT size, PIXELFORMATDESCRIPTOR* descriptor);
// Sets the pixel format of the DC's window: TRUE for index 1 on a GL-capable window (also when it
// was set before), else FALSE with ERROR_INVALID_PIXEL_FORMAT. Differs: only records the choice,
// which the window made at its creation.
BOOL SetPixelFormat(HDC dc, int index, const PIXELFORMATDESCRIPTOR* descriptor);
// The pixel format set on the DC's window, 0 when none was.
int GetPixelFormat(HDC dc);
// Presents the back buffer of the DC's window (SDL_GL_SwapWindow). A window showing a display mode
// (DisplayModes.h) is as large as the desktop while the program draws its client area of the
// mode's size into the bottom-left corner: that picture is first scaled over the whole back buffer
// with its aspect kept (black bars beside it, nearest pixel), with the context's state left as it
// was. FALSE unless a context is current on that window.
BOOL SwapBuffers(HDC dc);

// ---------------------------------------------------------------------------------------------
// Rendering contexts (WGL)

// A rendering context: an SDL GL context made for one window.
typedef struct SGLContext* HGLRC;
typedef FARPROC PROC;

// A new context for the DC's window, whose pixel format must be set (else NULL with
// ERROR_INVALID_PIXEL_FORMAT); NULL also when SDL cannot make one or the test switch says so. The
// context current before the call stays current.
HGLRC wglCreateContext(HDC dc);
// Makes the context current on the DC's window; (NULL, NULL) makes no context current. FALSE for a
// context that is gone, a DC that is not of a GL-capable window or a window other than the one
// the context was made for.
BOOL wglMakeCurrent(HDC dc, HGLRC context);
// Deletes a context (made not current first when it is). FALSE for a context that is gone.
BOOL wglDeleteContext(HGLRC context);
// The current context and the DC of its window, or NULL.
HGLRC wglGetCurrentContext();
HDC wglGetCurrentDC();
// An entry point of the current context by name: NULL without a current context, for a name the
// test switch hides, and for the display-colour-table functions ("wglCreateDisplayColorTableExt"
// and its three companions), which do not exist here. "wglSwapIntervalEXT" and
// "wglGetSwapIntervalEXT" set and read SDL's swap interval; every other name is
// SDL_GL_GetProcAddress's answer. Differs: under GLX an unknown "gl..." name may still give an
// entry point, so callers test the extension string first (as the drivers do).
PROC wglGetProcAddress(LPCSTR name);

namespace Platform
{
// glGetString of the current context, with the test switches applied: an overridden string in
// place of the context's, and GL_EXTENSIONS without the hidden names. NULL without a current
// context. The text stays valid until the next call for the same name.
const unsigned char* GetGLString(unsigned int name);

// Test switch: GetGLString reports `value` for `name` (GL_RENDERER, GL_VERSION, ...; the
// number of the GL enumeration); NULL removes the override.
void SetGLStringOverride(unsigned int name, const char* value);
// Test switch: GetGLString(GL_EXTENSIONS) leaves out these extension names, and wglGetProcAddress
// answers NULL for these entry-point names.
void SetHiddenGLExtensions(const std::vector<std::string>& extensions);
void SetHiddenGLProcs(const std::vector<std::string>& procs);
// Test switch: wglCreateContext fails.
void SetGLContextFails(bool fails);
// Clears every GL test switch.
void ResetGLSwitches();

// The paths of the Mesa rendering drivers (DRI drivers, the Gallium library) loaded in this
// process. A rendering context keeps the drivers loaded for it until the process ends: Mesa leaves
// blocks of a context's first drawing in the driver's static data, which an unloaded driver would
// leave behind unreferenced when the display closes.
std::vector<std::string> LoadedRenderingDrivers();
// Keeps the rendering drivers loaded now (LoadedRenderingDrivers) until the process ends.
void KeepRenderingDriversLoaded();

}
