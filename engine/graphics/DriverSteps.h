#pragma once
// Steps that the drivers share, written once. All three (Direct3D 8, OpenGL, software): the
// registration of their window class, the graphics object kept with the
// window and the value a handle is logged as. The two hardware drivers: the video-memory
// determination, the requirement checks that do not depend on the graphics API, the start-up test
// that makes and releases the device objects the render queue needs, and the engine's codes for
// the stencil operations and the material sources, which the drivers map onto their APIs.
//
// Depends on the graphics base (CGraphics, device objects, texture formats), the log and the
// platform's window calls. The video-memory query itself belongs to the application (its
// DirectDraw loader), which installs it with SetVideoMemoryQuery.

#include "engine/graphics/Graphics.h"

namespace Engine
{

class CWindow;

namespace Graphics
{

// Stencil operations of SetStencilOp.
enum EStencilOp
{
    STENCIL_KEEP = 1,
    STENCIL_ZERO = 2,
    STENCIL_INCREMENT_CLAMP = 3,
    STENCIL_REPLACE = 4,
    STENCIL_DECREMENT_CLAMP = 5,
    STENCIL_INVERT = 6,
    STENCIL_INCREMENT_WRAP = 7,
    STENCIL_DECREMENT_WRAP = 8,
};

// The material colour that follows the vertex colour (SetMaterialSources) while switch 9 is on.
enum EMaterialSource
{
    MATERIAL_SOURCE_EMISSIVE = 1,
    MATERIAL_SOURCE_AMBIENT = 2,
    MATERIAL_SOURCE_DIFFUSE = 3,
    MATERIAL_SOURCE_SPECULAR = 4,
};

// Registers a driver's window class: CS_HREDRAW | CS_VREDRAW, one extra word that holds the graphics
// object, the application's icon, the given cursor and the null brush, no menu. The class atom; 0
// when the class exists already (an earlier driver object registered it), which is harmless.
ATOM RegisterDriverWindowClass(CWindow& window, const char* className, WNDPROC procedure, HCURSOR cursor);

// Keeps the graphics object in the window's first extra word (null: forgets it), through the wide
// or ANSI call as the platform wants, as the drivers' class procedures read it back.
void StoreDriverWindowObject(HWND window, CGraphics* graphics);

// A handle as the drivers log it ("0x%08x"): its low 32 bits.
unsigned HandleValue(const void* handle);

// Reads the local video memory in bytes; false (both figures VIDEO_MEMORY_UNKNOWN) when it cannot.
typedef bool (*VideoMemoryQuery)(DWORD& total, DWORD& free);
// Installs the query (null: none, so the video memory stays unknown). The application installs its
// DirectDraw query before it creates a driver.
void SetVideoMemoryQuery(VideoMemoryQuery query);
VideoMemoryQuery GetVideoMemoryQuery();
// Inside the log section "Video memory determination": the query and, when it succeeds, its total
// and free figures reported to the graphics object.
void DetermineVideoMemory(CGraphics& graphics);

// The requirement checks shared by both drivers' CheckDriver, in their order. Each throws
// Engine::CException with its text when the check fails:
// - free video memory below the minimum, when the record, the minimum and the free figure are all
//   known: "Not enough free video memory (Free : %d, Minimum : %d, Total : %d)";
void CheckFreeVideoMemory(const SVideoMemory* memory, DWORD minimum);
// - an empty texture-format list: "There are no available texture formats";
void CheckTextureFormatsAvailable(const CGraphics& graphics);
// - the format chosen for the standard 32-bit pixels at the parameters' colour plus alpha bits with
//   one alpha bit wanted has no alpha: "There are no available alpha texture formats".
void CheckAlphaTextureFormat(const CGraphics& graphics);

// The start-up test of both drivers, inside the log section `sectionName`: through the driver's own
// operations a dynamic vertex buffer of 1024 sprite vertices (stride 28, flags 43), an index buffer
// of 1024 16-bit indices and a hardware texture from a 256 x 256 bitmap (both description bytes
// false, alpha bits -1, dither 1 and 0); the whole vertex buffer locked with discard and unlocked,
// the index buffer locked and unlocked; everything released. Logs "<testName> : OK" or
// "<testName> : FAILED"; true when nothing threw.
bool TestDeviceObjects(CGraphics& graphics, const char* sectionName, const char* testName);

} // namespace Graphics
} // namespace Engine
