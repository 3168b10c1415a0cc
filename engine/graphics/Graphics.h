#pragma once
// The graphics layer's driver interface. CGraphics is the abstract graphics device and its window;
// the application creates exactly one, as one of the Direct3D 8, OpenGL or software drivers, which
// override the 64 virtual operations declared here in this order. The base class holds everything
// that does not depend on the graphics API: the window link, the render-state cache with its
// recording-mode helpers, the 2-D sprite transform, the render queue (RenderQueue.h), the line
// batch (LineBatch.h) and the dirty-rectangle recorder (DirtyRects.h), the device-object list, the
// texture formats, the video modes and the presentation parameters; it runs the shared window
// handler, the message pump and the cursor policy, the video-mode logic and the texture-format
// choice.
//
// Depends on the engine core (strings, log, shared objects, geometry, colour, key codes), the
// pixel formats and bitmaps of engine/images, and the platform's window, message and display
// calls. It reaches the application only through IApplicationEvents (ApplicationEvents.h), which
// the application implements, and the sprite-file and map-file layers above it only through the
// factories they install (InstallSpriteLayer, InstallMapFileManagerFactory,
// InstallPlaceFileManagerFactory).
//
// Front door of engine/graphics, which also holds the window, device objects, textures and texture
// formats, video modes, the render queue, dirty rectangles, lines, the sprite batch and line
// breaking. Uses the engine core, images, platform/windows and platform/kernel. Used by the three
// drivers below it (d3d8, opengl, software: only engine/app's driver choice names them),
// engine/sprites, engine/mapfile, engine/particles, engine/placefile, engine/controls, engine/app
// and game/. Start reading here, then RenderQueue.h.

#include "engine/core/Color.h"
#include "engine/core/GeometryTypes.h"
#include "engine/core/Matrix.h"
#include "engine/core/Rect.h"
#include "engine/core/Referenced.h"
#include "engine/graphics/DeviceObject.h"
#include "engine/graphics/DirtyRects.h"
#include "engine/graphics/HardwareTexture.h"
#include "engine/graphics/LineBatch.h"
#include "engine/images/PixelFormat.h"
#include "engine/graphics/RenderQueue.h"
#include "engine/graphics/RenderRecords.h"
#include "engine/graphics/RenderTarget.h"
#include "engine/graphics/TextureFormat.h"
#include "engine/graphics/VertexBuffer.h"
#include "platform/windows/Windowing.h"

#include <cstdint>
#include <set>
#include <vector>

namespace Engine
{

class CWindow;

namespace Graphics
{

class IApplicationEvents;
class CFont;
class CFontDesc;
class CTexture;
class CTextureManager;
namespace SprFile
{
class CSprFile;
class CSprFileManager;
}
namespace MapFile
{
class CMapFileManager;
}
namespace PlaceFile
{
class CPlaceFileManager;
}

// The driver chooser's video-memory figures in bytes, each VIDEO_MEMORY_UNKNOWN until measured.
constexpr DWORD VIDEO_MEMORY_UNKNOWN = 0xFFFFFFFF;
struct SVideoMemory
{
    DWORD m_nTotal = VIDEO_MEMORY_UNKNOWN;
    DWORD m_nFree = VIDEO_MEMORY_UNKNOWN;
};

// Render-state switches of gSwitch and of the state cache. Switch 12 is not a device state: it
// only turns off the culling of off-screen sprites (DisableState).
enum ERenderState
{
    RS_NONE = 0,
    RS_DEPTH_TEST = 1,
    RS_DEPTH_WRITE = 2,
    RS_ALPHA_BLEND = 3,
    RS_LIGHTING = 4,
    RS_FOG = 6,
    RS_NORMALIZE = 7,
    RS_STENCIL_TEST = 8,
    RS_VERTEX_COLOR_MATERIAL = 9,
    RS_ALPHA_TEST = 10,
    RS_DITHER = 11,
    RS_CULL_OFFSCREEN_SPRITES = 12,
};
constexpr int RENDER_STATE_COUNT = 12;

// Blend factors.
enum EBlendFactor
{
    BLEND_ZERO = 1,
    BLEND_ONE = 2,
    BLEND_DEST_COLOR = 3,
    BLEND_INV_DEST_COLOR = 4,
    BLEND_SRC_ALPHA = 5,
    BLEND_INV_SRC_ALPHA = 6,
    BLEND_DEST_ALPHA = 7,
    BLEND_INV_DEST_ALPHA = 8,
    BLEND_SRC_ALPHA_SAT = 9,
    BLEND_SRC_COLOR = 10,
    BLEND_INV_SRC_COLOR = 11,
};

// Comparisons of depth, alpha and stencil tests; other values reach the API unchanged.
enum ECompare
{
    CMP_NEVER = 1,
    CMP_LESS = 2,
    CMP_LESS_EQUAL = 3,
    CMP_EQUAL = 4,
    CMP_GREATER = 5,
    CMP_NOT_EQUAL = 6,
    CMP_GREATER_EQUAL = 7,
    CMP_ALWAYS = 8,
};

// Primitive types of DrawPrimitive; a quad is four vertices top-left, top-right, bottom-right,
// bottom-left, drawn as two triangles.
enum EPrimitiveType
{
    PRIM_POINT_LIST = 1,
    PRIM_LINE_LIST = 2,
    PRIM_LINE_STRIP = 3,
    PRIM_TRIANGLE_LIST = 4,
    PRIM_TRIANGLE_STRIP = 5,
    PRIM_TRIANGLE_FAN = 6,
    PRIM_QUAD_LIST = 7,
};

// Texture filters: 1 point (for mip: none), 2 linear, 3 anisotropic. Mask bits of
// SetTextureFiltering and SetBlendFunc tell which values need not be sent.
constexpr int FILTER_POINT = 1;
constexpr int FILTER_LINEAR = 2;
constexpr int FILTER_ANISOTROPIC = 3;
constexpr int FILTER_UNCHANGED_MIN = 1;
constexpr int FILTER_UNCHANGED_MAG = 2;
constexpr int FILTER_UNCHANGED_MIP = 4;
constexpr int BLEND_UNCHANGED_SOURCE = 1;
constexpr int BLEND_UNCHANGED_DEST = 2;

// Clear flags of gClear.
constexpr int CLEAR_COLOR = 1;
constexpr int CLEAR_DEPTH = 2;
constexpr int CLEAR_STENCIL = 4;

// Cursor ids of SetCursorId; any id not listed shows the arrow.
enum ECursorId
{
    CURSOR_ARROW = 1,
    CURSOR_TEXT = 2,
    CURSOR_WAIT = 3,
    CURSOR_CROSS = 4,
    CURSOR_UP_ARROW = 5,
    CURSOR_SIZE_NWSE = 6,
    CURSOR_SIZE_NESW = 7,
    CURSOR_SIZE_WE = 8,
    CURSOR_SIZE_NS = 9,
    CURSOR_SIZE_ALL = 10,
    CURSOR_NOT_ALLOWED = 11,
    CURSOR_HAND = 12,
    CURSOR_ARROW_WAIT = 13,
    CURSOR_HELP = 14,
    CURSOR_NONE = 15, // the system cursor is hidden
};

class CGraphics
{
public:
    // The presentation parameters: what the application asks for and, after AdjustVideoMode, what
    // is in force. Copied field by field.
    class CParams
    {
    public:
        CParams() = default;
        CParams(const CParams&) = default;
        CParams& operator=(const CParams&) = default;

        // Outer rectangle position when neither centred nor full screen.
        int m_nWindowX = 0;
        int m_nWindowY = 0;
        // The game's drawing size (the logical size).
        int m_nWidth = 0;
        int m_nHeight = 0;
        // 16 or 24, and 0 or 8.
        int m_nColorBits = 0;
        int m_nAlphaBits = 0;
        // Depth and stencil buffer bits, 0 = none.
        int m_nDepthBits = 0;
        int m_nStencilBits = 0;
        // Not read by the graphics layer.
        int m_nReserved = 0;
        // Hz, 0 = any.
        int m_nRefreshRate = 0;
        bool m_bFullScreen = false;
        bool m_bVerticalSync = false;
        // The window is not moved.
        bool m_bKeepPosition = false;
        bool m_bCenterWindow = true;
        // The OpenGL driver refuses the system's software renderer.
        bool m_bRequireHardware = true;
        bool m_bForceFullScreen = false;
        bool m_bForceWindowed = false;
        // A full-screen window stays on top.
        bool m_bTopmost = true;
        // Size of the video mode or of the window's client area.
        int m_nPresentationWidth = 0;
        int m_nPresentationHeight = 0;
        // Reduced ratio of the presentation size.
        int m_nAspectNumerator = 0;
        int m_nAspectDenominator = 1;
        // Where the logical picture lies within the presentation size.
        Geometry::CRect m_Viewport;
        bool m_bPillarBoxed = false;
    };

    // A display mode: width, height, refresh in Hz, bits per pixel and a word that is always 0.
    struct SVideoMode
    {
        int m_nWidth = 0;
        int m_nHeight = 0;
        int m_nRefreshRate = 0;
        int m_nBitsPerPixel = 0;
        int m_nReserved = 0;

        bool operator==(const SVideoMode& other) const = default;
    };

    // The window record may be null (no window, no application).
    explicit CGraphics(CWindow* window);
    CGraphics(const CGraphics&) = delete;
    CGraphics& operator=(const CGraphics&) = delete;

    // ---------------------------------------------------------------------------------------
    // The driver interface, in slot order.

    // When false the presentation is never pillar-boxed.
    virtual bool IsDirect3DStyle() { return true; }
    // The application is (de)activated; called before the application hears of it.
    virtual void OnActivateApp(bool active);
    // Shows the cursor of the id or hides the system cursor.
    virtual void SetCursorShape(bool show, bool shownBefore, int cursorId, bool overClient);
    // Every mouse move, in client pixels.
    virtual void SetCursorPosition(int x, int y);
    // Releases the texture formats, the recorder and the key set, then reports device objects left.
    virtual ~CGraphics();
    // True only for the software driver: the application then records dirty rectangles.
    virtual bool UsesDirtyRects() { return false; }
    virtual void SetLight(int index, const SLight* light) = 0;
    // Face 1 front, 2 back, 3 both.
    virtual void SetMaterial(int face, const SMaterial* material) = 0;
    virtual void SetFog(const SFog* fog) = 0;
    // Base: 16 zeros.
    virtual void GetProjectionMatrix(float out[16]);
    virtual void SetProjectionMatrix(const float matrix[16]);
    // Base: copied into the view and world matrices.
    virtual void SetViewMatrix(const float matrix[12]);
    virtual void SetWorldMatrix(const float matrix[12]);
    virtual void SetPerspective(float width, float height, float nearPlane, float farPlane) = 0;
    virtual void SetOrtho(float width, float height, float nearPlane, float farPlane) = 0;
    // Pixels (0, 0)-(width, height), y downwards, onto the target.
    virtual void Set2DProjection(float width, float height, float nearPlane, float farPlane) = 0;
    // Added to every sprite vertex; base (0, 0).
    virtual void GetPixelCenterOffset(float* x, float* y);
    virtual void GetSecondaryPixelOffset(float* x, float* y);
    // Draws `count` primitives of `type` from primitive `first` (quads count quads), applying the
    // pending render states first.
    virtual void DrawPrimitive(int type, const ref_ptr<CVertexBuffer>& vertices, int first, int count,
                               const ref_ptr<CIndexBuffer>& indices) = 0;
    virtual ref_ptr<CVertexBuffer> CreateVertexBuffer(int vertexCount, int stride, int vertexFlags, bool dynamic) = 0;
    // Format 2: 16-bit indices, any other: 32-bit.
    virtual ref_ptr<CIndexBuffer> CreateIndexBuffer(int indexFormat, int count, bool dynamic) = 0;
    virtual ref_ptr<CPixelShader> CreatePixelShader(const void* code) = 0;
    virtual ref_ptr<CVertexShader> CreateVertexShader(const void* code) = 0;
    // Uploads the description's bitmap; failures throw Engine::CException.
    virtual ref_ptr<CHardwareTexture> CreateHardwareTexture(const STextureDescription& description) = 0;
    virtual ref_ptr<CRenderTarget> CreateRenderTarget(int width, int height, const ref_ptr<CTextureFormat>& format) = 0;
    // True when packed colours go to the driver with red in the lowest byte.
    virtual bool UsesSwappedRedBlue() = 0;
    // Flags CLEAR_*; clears with the clear colour, depth 1 and stencil 0.
    virtual void gClear(int flags) = 0;
    virtual bool gBeginScene() = 0;
    virtual void gEndScene() = 0;
    virtual void gFlipBuffers() = 0;
    virtual bool LoadDriver() = 0;
    virtual void UnloadDriver() = 0;
    // Takes the window messages there are; true when the program is to end. See WindowMessages.cpp.
    virtual bool PumpMessages(bool mayWait);
    // On failure the previous parameters are restored.
    virtual bool ChangeVideoMode(CParams params) = 0;
    // Creates window and device from the parameters; `title` is UTF-8.
    virtual bool Create(const char* title, const CParams* params) = 0;
    virtual void Destroy() = 0;
    // Null: the default target.
    virtual void SetRenderTarget(const ref_ptr<CRenderTarget>& target) = 0;
    virtual ref_ptr<CRenderTarget> GetRenderTarget() = 0;
    virtual ref_ptr<CRenderTarget> GetDefaultRenderTarget() = 0;
    virtual void SetRenderTargetOption(int option, int value) = 0;
    virtual void SetTexture(int stage, const ref_ptr<CRenderTarget>& target) = 0;
    // Null, or an engine texture without a driver texture, unbinds the stage.
    virtual void SetTextureFromTexture(int stage, const ref_ptr<CTexture>& texture) = 0;
    // 1 wrap, 2 clamp, 3 mirror.
    virtual void SetTextureAddressMode(int stage, int u, int v) = 0;
    virtual void SetTextureFiltering(int stage, int minFilter, int magFilter, int mipFilter, int unchangedMask) = 0;
    // 0 none, 1 counter-clockwise faces, 2 clockwise faces.
    virtual void SetCullMode(int mode) = 0;
    virtual void SetFrontFace(int face) = 0;
    virtual void gSwitch(int state, bool on) = 0;
    // Stores the wanted cursor and runs UpdateCursor.
    virtual void SetCursorId(int id);
    virtual void SetBlendFunc(int source, int destination, int unchangedMask) = 0;
    virtual void SetDepthFunc(int comparison) = 0;
    // 1 to 4 select the material colour that follows the vertex colour.
    virtual void SetMaterialSources(int mode) = 0;
    virtual void SetLocalViewer(bool local) = 0;
    virtual void SetAmbient(float r, float g, float b, float a) = 0;
    virtual void SetTwoSidedLighting(bool twoSided) = 0;
    virtual void SetColorWriteMask(bool r, bool g, bool b, bool a) = 0;
    // Reference 0..1.
    virtual void SetAlphaTest(int comparison, float reference) = 0;
    // 1 flat, 2 smooth.
    virtual void SetShadeMode(int mode) = 0;
    virtual void SetStencilWriteMask(int mask) = 0;
    virtual void SetStencilOp(int fail, int depthFail, int pass) = 0;
    virtual void SetStencilFunc(int comparison, int reference, int mask) = 0;
    // 1 the vertex's coordinates, 2 camera-space reflection vector, 3 camera-space normal.
    virtual void SetTexCoordSource(int stage, int mode) = 0;
    // An identity matrix switches the texture transform off.
    virtual void SetTextureMatrix(int stage, const float matrix[12]) = 0;
    virtual void SetTextureStageOps(int stage, int op, int which, int firstSource, const CColor* firstColor,
                                    int secondSource, const CColor* secondColor) = 0;
    // Depth range 0..1.
    virtual void gSetViewport(int x, int y, int width, int height) = 0;

    // ---------------------------------------------------------------------------------------
    // Render-state cache and recording mode (StateCache.cpp). Outside recording mode the 2-D layer
    // writes wanted values and ApplyPendingStates sends only the differences before a draw.

    // The dirty-rectangle recorder is alive.
    bool IsRecording() const;
    void SetBlendPair(int source, int destination);
    void EnableAlphaBlend();
    // State 12 only stops the culling of off-screen sprites.
    void DisableState(int state);
    void SetStageFilter(int stage, int minFilter, int magFilter);
    void ResetFilterToPoint();
    // With `full` the switches and the blend pair, always the stage-0 filters.
    void ApplyPendingStates(bool full);
    // After a device reset: with `all` the current switches and blend pair become unknown, the
    // current filters always, so that everything is sent again.
    void ResetStateCache(bool all);

    // ---------------------------------------------------------------------------------------
    // The 2-D layer's drawing helpers (Graphics2D.cpp).

    CRenderQueue& GetRenderQueue() { return m_RenderQueue; }
    CLineBatch& GetLineBatch() { return m_LineBatch; }
    // Turns a draw command's flags into states: linear filters for DRAW_SMOOTH, then the blending
    // of the first blend bit set (none set: nothing).
    void ApplyDrawFlags(uint32_t flags);
    // In recording mode a colour clear is queued as a full-screen quad of the clear colour, so that
    // it is recorded like any sprite, and CLEAR_COLOR leaves `clearFlags`.
    void ClearRecordedColor(int& clearFlags);
    // Draws `count` quads from quad `first` of the buffer with the texture; in recording mode they
    // are recorded instead. The buffer must hold them.
    void DrawQuadList(int first, int count, const ref_ptr<CVertexBuffer>& vertices, const ref_ptr<CTexture>& texture);

    // ---------------------------------------------------------------------------------------
    // The dirty-rectangle recorder's hooks (DirtyRedraw.cpp).

    // Creates the grid and three empty recorded-quad containers: recording mode begins.
    void EnableDirtyRects();
    // Empties the three containers.
    void ClearRecordedQuads();
    // After a reset or a mode change: empties the containers, resizes the grid and cleans it.
    void BeginDirtyFrame();
    // After a frame was drawn: compares it with the last frame, redraws what changed, empties the
    // last frame's container and rotates the containers.
    void FinishDirtyRects();
    // The frame just recorded becomes the last one; with three recorded frames three rotate.
    void RotateSpriteContainers();
    // Releases the grid and the containers: recording mode ends.
    void DisableDirtyRects();
    // The grid, null outside recording mode.
    CDirtyRects* GetDirtyRects() const { return m_pDirtyRects.Get(); }
    // The container this frame records into, null outside recording mode.
    CBufferedSpritesContainer* GetRecordedQuads() const { return m_pCurrentQuads.Get(); }
    CBufferedSpritesContainer* GetLastRecordedQuads() const { return m_pLastQuads.Get(); }
    // The blend state that quads are recorded with.
    CBufferedSpritesContainer::SState GetRecordedState() const
    {
        return CBufferedSpritesContainer::SState{m_nRecordedBlendSource, m_nRecordedBlendDest,
                                                 m_bRecordedBlendEnable ? 1 : 0};
    }

    // ---------------------------------------------------------------------------------------
    // Texture formats (TextureFormat.cpp).

    void AddTextureFormat(const ref_ptr<CTextureFormat>& format);
    void ClearTextureFormats();
    // A new reference, null for an index outside the list.
    ref_ptr<CTextureFormat> GetTextureFormat(int index) const;
    int GetTextureFormatCount() const { return static_cast<int>(m_TextureFormats.size()); }
    // The index of the format that suits a bitmap of `wanted` for a presentation of `bits` (colour
    // plus alpha bits) and a texture that wants `alphaBits` (-1: 8). Throws Engine::CException for
    // an empty list.
    int ChooseTextureFormat(const CPixelFormat& wanted, int bits, int alphaBits) const;
    // The log section "AvailableTextureFormats".
    void LogTextureFormats() const;

    // ---------------------------------------------------------------------------------------
    // Window messages, pump and cursor (WindowMessages.cpp).

    // The shared handler every driver's class procedure ends in.
    LRESULT HandleWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // The graphics object kept in the window's first extra word; on WM_CREATE it is first taken from
    // the creation parameters and stored there.
    static CGraphics* FromWindowMessage(HWND window, UINT message, LPARAM lParam);
    // The end of a driver's class procedure: the shared handler of the window's graphics object,
    // or the default procedure while there is none.
    static LRESULT RouteWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // A driver's class procedure: `handler` of the window's graphics object when it is a DRIVER,
    // else RouteWindowMessage.
    template <class DRIVER>
    static LRESULT DispatchDriverMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                         LRESULT (DRIVER::*handler)(HWND, UINT, WPARAM, LPARAM))
    {
        DRIVER* graphics = dynamic_cast<DRIVER*>(FromWindowMessage(window, message, lParam));
        if (!graphics)
            return RouteWindowMessage(window, message, wParam, lParam);
        return (graphics->*handler)(window, message, wParam, lParam);
    }
    // A driver's WM_PAINT: the frame loop does not draw while the application is inactive (or
    // without one), so the last frame is shown again (gFlipBuffers).
    void ShowLastFrameWhenInactive();
    // The default procedure: wide for a Unicode window; without a graphics object or window record
    // ANSI on Windows 9x, else wide.
    static LRESULT DefaultWindowProc(const CGraphics* graphics, HWND window, UINT message, WPARAM wParam,
                                     LPARAM lParam);
    // The cursor policy.
    void UpdateCursor();
    HCURSOR LoadCursorForId(int id) const;
    // ShowCursor(show) until the display count is 0 or more (showing) or below 0 (hiding); the
    // last count.
    static int ShowCursorState(bool show);
    // A client point to the logical picture: rotated by the screen rotation, then scaled from the
    // viewport to the logical size.
    Geometry::CPoint MapWindowPointToLogical(const Geometry::CPoint& point) const;

    // ---------------------------------------------------------------------------------------
    // Video modes, window placement, presentation rectangle (VideoModes.cpp).

    // Fills the mode list and the desktop mode once.
    void EnumVideoModes();
    void LogVideoModes() const;
    // Adjusts the parameters to a mode that exists; throws Engine::CException when none fits.
    void AdjustVideoMode(CParams& params);
    static void UpdateViewport(CParams& params, int desktopWidth, int desktopHeight, bool allowPillarBox);
    void ComputeWindowRect(const CParams& params, RECT& rect, DWORD& style, DWORD& exStyle) const;
    void ApplyWindowStyle(const CParams& params, HWND window) const;
    // gSetViewport over the whole presentation, turned by the rotation.
    void SetFullViewport();
    // (w, h) turned by the application's rotation, as magnitudes: exchanged for odd turns.
    static Geometry::CPoint RotateSize(const IApplicationEvents* application, const Geometry::CPoint& size);
    // A vector turned back by the rotation, signs kept.
    static Geometry::CPoint UnrotateVector(const IApplicationEvents* application, const Geometry::CPoint& vector);
    // A pixel of a (W, H) picture turned by `quarterTurns`.
    static Geometry::CPoint RotateScreenPoint(const Geometry::CPoint& point, const Geometry::CPoint& size,
                                              int quarterTurns);

    const std::vector<SVideoMode>& GetVideoModes() const { return m_VideoModes; }
    const SVideoMode& GetDesktopVideoMode() const { return m_DesktopMode; }

    // The window of every driver's Create (Graphics.cpp): the video modes listed, m_Params adjusted
    // to a mode that exists, a window of the class at the placement those parameters give, with
    // this object as its creation parameter, titled `title` (null: empty). The window; null when it
    // cannot be made.
    HWND CreateDriverWindow(const char* className, const char* title);
    // Clears the window's first extra word when it still holds this object, so that a window left
    // behind by a driver being destroyed no longer reaches it.
    void DetachFromWindow();
    // The application's OnGraphicsCreate and OnGraphicsDestroy, each inside the log section
    // "CApplication::OnGraphicsCreate()" or "CApplication::OnGraphicsDestroy()"; nothing without an
    // application.
    void CallApplicationCreateHook();
    void CallApplicationDestroyHook();

    // ---------------------------------------------------------------------------------------
    // Video memory (set up by the driver chooser before Create).

    void SetVideoMemoryRecord(SVideoMemory* record) { m_pVideoMemory = record; }
    // Keeps the largest non-zero total reported.
    void ReportTotalVideoMemory(DWORD bytes);
    // Keeps the first figure, then the largest known one.
    void ReportFreeVideoMemory(DWORD bytes);
    void SetHardware(bool hardware) { m_bHardware = hardware; }
    bool IsHardware() const { return m_bHardware; }
    void SetMinimumFreeVideoMemory(DWORD bytes) { m_nMinimumFreeVideoMemory = bytes; }
    DWORD GetMinimumFreeVideoMemory() const { return m_nMinimumFreeVideoMemory; }

    // ---------------------------------------------------------------------------------------
    // Plain state.

    CWindow* GetWindow() const { return m_pWindow; }
    // The application of the window record, or null.
    IApplicationEvents* GetApplication() const;
    const CParams& GetParams() const { return m_Params; }
    CDeviceObjectManager& GetDeviceObjectManager() { return m_DeviceObjects; }
    bool IsQuitRequested() const { return m_bQuit; }
    bool IsDeviceReady() const { return m_bDeviceReady; }
    bool IsFrameEnded() const { return m_bFrameEnded; }
    float GetGlobalAlpha() const { return m_fGlobalAlpha; }
    void SetGlobalAlpha(float alpha) { m_fGlobalAlpha = alpha; }
    const CColor& GetClearColor() const { return m_ClearColor; }
    void SetClearColor(const CColor& color) { m_ClearColor = color; }
    const Geometry::CSpriteTransform& GetSpriteTransform() const { return m_SpriteTransform; }
    void SetSpriteTransform(const Geometry::CMatrix23& matrix) { m_SpriteTransform.Set(matrix); }
    bool IsCullingOffScreenSprites() const { return m_bCullOffScreenSprites; }
    void SetShowReloadProgress(bool show) { m_bShowReloadProgress = show; }

    // ---------------------------------------------------------------------------------------
    // The managers of textures, sprite files and map files, and fonts. They are built above the
    // graphics layer (engine/sprites, engine/mapfile): their libraries install the factories the
    // constructor makes the managers with, and callers that include the managers' headers get them
    // typed. Each is null when its library is not loaded.

    // A bitmap font of the description's glyph sprite in the sprite file (engine/sprites/Font.h,
    // where it is defined); throws Engine::CException for a sprite the file lacks or one that does
    // not fit the description.
    ref_ptr<CFont> CreateFont(SprFile::CSprFile* sprFile, const CFontDesc& description);

    // New references to the managers the graphics object made at construction.
    template <class MANAGER = SprFile::CSprFileManager>
    ref_ptr<MANAGER> GetSprFileManager() const
    {
        return static_cast<MANAGER*>(m_pSprFileManager.Get());
    }
    template <class MANAGER = CTextureManager>
    ref_ptr<MANAGER> GetTextureManager() const
    {
        return static_cast<MANAGER*>(m_pTextureManager.Get());
    }
    template <class MANAGER = MapFile::CMapFileManager>
    ref_ptr<MANAGER> GetMapFileManager() const
    {
        return static_cast<MANAGER*>(m_pMapFileManager.Get());
    }
    template <class MANAGER = PlaceFile::CPlaceFileManager>
    ref_ptr<MANAGER> GetPlaceFileManager() const
    {
        return static_cast<MANAGER*>(m_pPlaceFileManager.Get());
    }
    typedef CReferenced* (*ManagerFactory)(CGraphics* graphics);
    // The sprite-file layer: the factories of the texture and sprite-file managers, and the
    // reload of the sprite files' bitmaps that ReloadTextures runs (progress: the application
    // that draws the reload's progress, or null for none).
    struct SSpriteLayer
    {
        ManagerFactory m_pCreateTextureManager;
        ManagerFactory m_pCreateSprFileManager;
        void (*m_pReloadBitmaps)(CReferenced* sprFileManager, IApplicationEvents* progress);
    };
    static void InstallSpriteLayer(const SSpriteLayer& layer);
    static void InstallMapFileManagerFactory(ManagerFactory factory);
    static void InstallPlaceFileManagerFactory(ManagerFactory factory);
    // After a video-mode change or a lost device: the sprite files reload their bitmaps (those with
    // the priority flag first, without progress; then the others, drawing the application's
    // progress when the show-reload-progress byte is set), then the application's OnGraphicsRestore.
    void ReloadTextures();
    void SetAllowAspectPreservingFullScreen(bool allow) { m_bAllowAspectPreservingFullScreen = allow; }
    bool GetThreeRecordedFrames() const { return m_bThreeRecordedFrames; }
    void SetThreeRecordedFrames(bool three) { m_bThreeRecordedFrames = three; }
    int GetCursorIdShown() const { return m_nCursorShown; }
    int GetCursorIdWanted() const { return m_nCursorWanted; }

protected:
    // The wanted and current values of the state cache; -1 is unknown.
    struct SStateCache
    {
        int m_Switches[RENDER_STATE_COUNT];
        int m_nBlendSource;
        int m_nBlendDest;
        int m_nMinFilter;
        int m_nMagFilter;
        int m_nMipFilter;

        void SetUnknown();
    };

    CLineBatch m_LineBatch;
    CRenderQueue m_RenderQueue;

    // Not read by the graphics layer.
    BYTE m_nReserved;
    // Multiplies every sprite and line vertex alpha.
    float m_fGlobalAlpha;
    SVideoMemory* m_pVideoMemory;
    bool m_bHardware;
    DWORD m_nMinimumFreeVideoMemory;
    bool m_bMouseOutside;
    // Virtual keys whose key messages are swallowed until their key-up (Alt+Enter).
    std::set<uint32_t> m_SwallowedKeys;
    // The 2-D sprite transform, its inverse and the flags kept with them.
    Geometry::CSpriteTransform m_SpriteTransform;
    bool m_bShowReloadProgress;
    bool m_bAllowAspectPreservingFullScreen;

    ref_ptr<CReferenced> m_pSprFileManager;

    SStateCache m_Current;
    SStateCache m_Wanted;
    int m_nRecordedBlendSource;
    int m_nRecordedBlendDest;
    bool m_bRecordedBlendEnable;

    std::vector<ref_ptr<CTextureFormat>> m_TextureFormats;
    CWindow* m_pWindow;
    bool m_bDeviceReady;
    bool m_bFrameEnded;
    bool m_bQuit;
    CColor m_ClearColor;
    float m_WorldMatrix[3][4];
    float m_ViewMatrix[3][4];
    int m_nCursorShown;
    int m_nCursorWanted;
    HCURSOR m_hDefaultCursor;
    // The system cursor resource shown for CURSOR_HAND.
    int m_nHandCursorResource;
    // Show-system-cursor of the last UpdateCursor (true before the first).
    bool m_bSystemCursorShown;
    bool m_bThreeRecordedFrames;
    bool m_bCullOffScreenSprites;

    // The dirty-rectangle recorder: the quads of this frame, of the last one and of the one before,
    // and the grid. Recording mode is on while the grid is held with a positive count. All null
    // until dirty rectangles are enabled.
    ref_ptr<CBufferedSpritesContainer> m_pCurrentQuads;
    ref_ptr<CBufferedSpritesContainer> m_pLastQuads;
    ref_ptr<CBufferedSpritesContainer> m_pThirdQuads;
    ref_ptr<CDirtyRects> m_pDirtyRects;

    ref_ptr<CReferenced> m_pTextureManager;
    ref_ptr<CReferenced> m_pPlaceFileManager;
    ref_ptr<CReferenced> m_pMapFileManager;

    CParams m_Params;
    CDeviceObjectManager m_DeviceObjects;
    std::vector<SVideoMode> m_VideoModes;
    SVideoMode m_DesktopMode;

private:
    void TrackMouseLeave(HWND window, bool cancel) const;
    bool IsCursorOverClient(HWND window) const;
    // Marks the cells of every quad that appeared, disappeared or changed between the two frames
    // and redraws this frame's quads cut to the dirty cells (DirtyRedraw.cpp).
    void CompareAndRedraw(CBufferedSpritesContainer& current, CBufferedSpritesContainer& last);
    // Draws one recorded quad cut to a pixel rectangle.
    void RedrawCut(const SRecordedQuad& record, const CDirtyRects::SPresentRect& rect);
};

} // namespace Graphics
} // namespace Engine
