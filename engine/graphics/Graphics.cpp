/*
 * Provides the parts of the graphics base that do not depend on the graphics API: construction
 * with its managers, teardown in dependency order, default bodies of the optional driver
 * operations, window creation and detachment, the application hooks, the video-memory reports and
 * the texture reload. The manager factories and the sprite layer sit in file-scope variables that
 * the static Install functions set. Only the constructor calls the factories, so they must be
 * installed before a graphics object is built. The destructor drops queue buffers and recorded
 * quads before the managers, then the managers in the order place files, maps, sprite files,
 * textures.
 */
#include "engine/graphics/Graphics.h"

#include "engine/core/Log.h"

#include "engine/graphics/ApplicationEvents.h"
#include "engine/graphics/DriverSteps.h"
#include "engine/graphics/Window.h"
#include "platform/kernel/Modules.h"

#include <cstring>

namespace Engine
{
namespace Graphics
{

namespace
{
// System cursor resources.
constexpr int RESOURCE_ARROW = 32512;
constexpr int RESOURCE_HAND = 32649;

CGraphics::ManagerFactory g_pMapFileManagerFactory = nullptr;
CGraphics::ManagerFactory g_pPlaceFileManagerFactory = nullptr;
// Zero-filled, so every factory and the reload stay null until InstallSpriteLayer.
CGraphics::SSpriteLayer g_SpriteLayer{};

// Writes 1 on the diagonal of the 3x4 block and 0 elsewhere, so column 3 is all zeros.
void SetIdentity(float (&matrix)[3][4])
{
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            matrix[row][column] = row == column ? 1.0f : 0.0f;
}
} // namespace

CGraphics::CGraphics(CWindow* window)
    : m_LineBatch(this), m_RenderQueue(this), m_nReserved(0), m_fGlobalAlpha(1.0f), m_pVideoMemory(nullptr),
      m_bHardware(false), m_nMinimumFreeVideoMemory(VIDEO_MEMORY_UNKNOWN), m_bMouseOutside(false), m_bShowReloadProgress(false),
      m_bAllowAspectPreservingFullScreen(true), m_nRecordedBlendSource(BLEND_ONE), m_nRecordedBlendDest(BLEND_ONE),
      m_bRecordedBlendEnable(false), m_pWindow(window), m_bDeviceReady(false), m_bFrameEnded(false), m_bQuit(false),
      m_nCursorShown(0), m_nCursorWanted(CURSOR_ARROW), m_hDefaultCursor(nullptr), m_nHandCursorResource(RESOURCE_HAND),
      m_bSystemCursorShown(true), m_bThreeRecordedFrames(false), m_bCullOffScreenSprites(true)
{
    // Both caches start unknown (-1), so no cached value matches a device state yet.
    m_Current.SetUnknown();
    m_Wanted.SetUnknown();
    SetIdentity(m_WorldMatrix);
    SetIdentity(m_ViewMatrix);
    m_hDefaultCursor = LoadCursorA(nullptr, IDC_ARROW);
    // Windows 95 and NT 4 have no hand cursor.
    const int major = GetWindowsMajorVersion();
    // A major version of 0 keeps the hand. Major 4 gives 32512 and major 5 gives 32649.
    m_nHandCursorResource = major != 0 && major <= 4 ? RESOURCE_ARROW : RESOURCE_HAND;
    // A factory installed after this constructor runs leaves this object's manager null.
    if (g_SpriteLayer.m_pCreateSprFileManager)
        m_pSprFileManager = g_SpriteLayer.m_pCreateSprFileManager(this);
    if (g_SpriteLayer.m_pCreateTextureManager)
        m_pTextureManager = g_SpriteLayer.m_pCreateTextureManager(this);
    if (g_pPlaceFileManagerFactory)
        m_pPlaceFileManager = g_pPlaceFileManagerFactory(this);
    if (g_pMapFileManagerFactory)
        m_pMapFileManager = g_pMapFileManagerFactory(this);
}

void CGraphics::InstallSpriteLayer(const SSpriteLayer& layer)
{
    g_SpriteLayer = layer;
}

void CGraphics::InstallMapFileManagerFactory(ManagerFactory factory)
{
    g_pMapFileManagerFactory = factory;
}

void CGraphics::InstallPlaceFileManagerFactory(ManagerFactory factory)
{
    g_pPlaceFileManagerFactory = factory;
}

CGraphics::~CGraphics()
{
    // The render queue's and the line batch's buffers go first, so that their device objects are
    // gone before the check below; the recorded quads let go of their textures before the managers
    // report what is left.
    m_LineBatch.ReleaseBuffers();
    m_RenderQueue.ReleaseVertexBuffer();
    m_RenderQueue.FreeCommands();
    DisableDirtyRects();
    // Place files and maps hold sprite files; the sprite files hand their textures back before the
    // texture manager reports what is left.
    m_pPlaceFileManager.Reset();
    m_pMapFileManager.Reset();
    m_pSprFileManager.Reset();
    m_pTextureManager.Reset();
    m_TextureFormats.clear();
    m_SwallowedKeys.clear();
    // m_DeviceObjects reports what is left as it is destroyed.
}

void CGraphics::OnActivateApp(bool)
{
}

// Empty base bodies: a driver that does not override these gets no cursor or activation handling.
void CGraphics::SetCursorShape(bool, bool, int, bool)
{
}

void CGraphics::SetCursorPosition(int, int)
{
}

void CGraphics::GetProjectionMatrix(float out[16])
{
    for (int i = 0; i < 16; ++i)
        out[i] = 0.0f;
}

void CGraphics::SetProjectionMatrix(const float[16])
{
}

void CGraphics::SetViewMatrix(const float matrix[12])
{
    // Copies 48 bytes (3 x 4 floats); the caller's array must hold 12 values.
    std::memcpy(m_ViewMatrix, matrix, sizeof(m_ViewMatrix));
}

void CGraphics::SetWorldMatrix(const float matrix[12])
{
    std::memcpy(m_WorldMatrix, matrix, sizeof(m_WorldMatrix));
}

void CGraphics::GetPixelCenterOffset(float* x, float* y)
{
    *x = 0.0f;
    *y = 0.0f;
}

void CGraphics::GetSecondaryPixelOffset(float* x, float* y)
{
    *x = 0.0f;
    *y = 0.0f;
}

void CGraphics::SetCursorId(int id)
{
    // The id is stored first so that UpdateCursor acts on the new one.
    m_nCursorWanted = id;
    UpdateCursor();
}

HWND CGraphics::CreateDriverWindow(const char* className, const char* title)
{
    // The mode list must exist before AdjustVideoMode picks from it. The adjusted parameters then
    // give the rectangle and styles.
    EnumVideoModes();
    AdjustVideoMode(m_Params);
    RECT rect{0, 0, 0, 0};
    DWORD style = 0;
    DWORD exStyle = 0;
    ComputeWindowRect(m_Params, rect, style, exStyle);
    // Passing this as the creation parameter lets FromWindowMessage store the object during
    // WM_CREATE, before Create returns.
    if (!m_pWindow->Create(exStyle, className, style, rect.left, rect.top, rect.right - rect.left,
                           rect.bottom - rect.top, nullptr, nullptr, GetModuleHandleA(nullptr), this))
        return nullptr;
    HWND window = m_pWindow->GetHandle();
    m_pWindow->SetTitle(window, title ? title : "");
    return window;
}

void CGraphics::ShowLastFrameWhenInactive()
{
    IApplicationEvents* application = GetApplication();
    if (!application || !application->IsActive())
        gFlipBuffers();
}

void CGraphics::DetachFromWindow()
{
    HWND window = m_pWindow ? m_pWindow->GetHandle() : nullptr;
    // WM_NULL is not WM_CREATE, so the call only reads the stored object. The word is cleared only
    // while it still points here, so another graphics object stored in the window is left alone.
    if (window && IsWindow(window) && FromWindowMessage(window, WM_NULL, 0) == this)
        StoreDriverWindowObject(window, nullptr);
}

void CGraphics::CallApplicationCreateHook()
{
    if (IApplicationEvents* application = GetApplication())
    {
        CScopedLogSection hook("CApplication::OnGraphicsCreate()");
        application->OnGraphicsCreate();
    }
}

void CGraphics::CallApplicationDestroyHook()
{
    if (IApplicationEvents* application = GetApplication())
    {
        CScopedLogSection hook("CApplication::OnGraphicsDestroy()");
        application->OnGraphicsDestroy();
    }
}

IApplicationEvents* CGraphics::GetApplication() const
{
    return m_pWindow ? m_pWindow->GetApplication() : nullptr;
}

void CGraphics::ReportTotalVideoMemory(DWORD bytes)
{
    // Without a record from SetVideoMemoryRecord, reports are dropped.
    if (!m_pVideoMemory)
        return;
    DWORD& stored = m_pVideoMemory->m_nTotal;
    // Zero is ignored and a larger figure wins. Stored 67108864 with a report of 134217728 keeps
    // 134217728; a later report of 33554432 changes nothing.
    if (bytes != 0 && (stored == VIDEO_MEMORY_UNKNOWN || bytes > stored))
        stored = bytes;
}

void CGraphics::ReportFreeVideoMemory(DWORD bytes)
{
    if (!m_pVideoMemory)
        return;
    DWORD& stored = m_pVideoMemory->m_nFree;
    // While the stored figure is unknown any report is taken. After that, an unknown or smaller
    // report is ignored: stored 20971520 with a report of 31457280 gives 31457280.
    if (stored == VIDEO_MEMORY_UNKNOWN || (bytes != VIDEO_MEMORY_UNKNOWN && bytes > stored))
        stored = bytes;
}

void CGraphics::ReloadTextures()
{
    IApplicationEvents* application = GetApplication();
    // The reload runs only when both the sprite-file manager and the layer's reload exist. It gets
    // the application as progress only when m_bShowReloadProgress is set.
    if (m_pSprFileManager && g_SpriteLayer.m_pReloadBitmaps)
        g_SpriteLayer.m_pReloadBitmaps(m_pSprFileManager.Get(), m_bShowReloadProgress ? application : nullptr);
    // OnGraphicsRestore runs even when no reload happened.
    if (application)
        application->OnGraphicsRestore();
}

} // namespace Graphics
} // namespace Engine
