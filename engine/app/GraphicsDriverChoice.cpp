// Choosing and starting the graphics driver, and the dialogs shown when none starts.
#include "engine/app/Application.h"

#include "engine/app/SystemUtilities.h"
#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/particles/ZeltParticleSystem.h"
#include "engine/placefile/PlaceFileManager.h"
#include "platform/windows/DeviceContext.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/Dialogs.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/Runtime.h"

namespace Engine
{

namespace
{
constexpr int DIALOG_DIRECTX_UPGRADE = 201;
constexpr int DIALOG_SYSTEM_REQUIREMENTS = 202;
// Control and command ids used inside the two dialog templates: CONTROL_LINK is the link control
// of dialog 201, CONTROL_ICON is the static control that receives the warning icon, and
// COMMAND_CLOSE ends either dialog with 0.
constexpr int CONTROL_LINK = 1000;
constexpr int CONTROL_ICON = 1001;
constexpr int COMMAND_CLOSE = 8;
const char* const DIRECTX_DOWNLOAD_PAGE = "https://www.microsoft.com/download/details.aspx?id=35";

// What both dialogs do; `upgrade` for dialog 201.
INT_PTR HandleDialogMessage(HWND dialog, UINT message, WPARAM wParam, bool upgrade)
{
    // Follows the dialog procedure rule: TRUE when the message was handled, FALSE to let the
    // dialog manager apply its default.
    switch (message)
    {
    case WM_INITDIALOG:
        // The large and small title-bar icons both become the application icon, and the static
        // control gets the system warning icon.
        SendMessageA(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(GetApplicationIcon()));
        SendMessageA(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(GetApplicationIcon()));
        SendDlgItemMessageA(dialog, CONTROL_ICON, STM_SETICON,
                            reinterpret_cast<WPARAM>(LoadIconA(nullptr, IDI_WARNING)), 0);
        return TRUE;
    case WM_COMMAND:
    {
        const int command = LOWORD(wParam);
        // OK ends the dialog with 1, and in dialog 201 so does a click on the link; the caller
        // takes 1 as the request to open the readme or the download page, while the close command
        // and WM_CLOSE end with 0 and open nothing.
        if (command == IDOK || (upgrade && command == CONTROL_LINK))
        {
            if (upgrade)
            {
                char link[256];
                GetDlgItemTextA(dialog, CONTROL_LINK, link, sizeof(link));
            }
            EndDialog(dialog, 1);
            return TRUE;
        }
        if (command == COMMAND_CLOSE)
        {
            EndDialog(dialog, 0);
            return TRUE;
        }
        return FALSE;
    }
    case WM_CLOSE:
        EndDialog(dialog, 0);
        return TRUE;
    default:
        return FALSE;
    }
}

// Each template gets its own callback, with the `upgrade` flag fixed for it.
INT_PTR UpgradeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    return HandleDialogMessage(dialog, message, wParam, true);
}

INT_PTR RequirementsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    return HandleDialogMessage(dialog, message, wParam, false);
}

// The "SimpleLink" control of dialog 201: every message is answered without default processing.
// (The platform shows its link as part of the dialog's text.)
LRESULT SimpleLinkProc(HWND, UINT, WPARAM, LPARAM)
{
    return 1;
}
} // namespace

// Matches case-insensitively against each record's short name m_Name, and the first match wins. A
// null name or no match gives null.
const SGraphicsDriverRecord* CApplication::FindGraphicsDriver(const char* name) const
{
    if (!name)
        return nullptr;
    for (const SGraphicsDriverRecord& record : m_GraphicsDrivers)
    {
        if (_stricmp(record.m_Name.GetString(), name) == 0)
            return &record;
    }
    return nullptr;
}

// Tries one driver in order: the factory builds the graphics object on the main window, the driver
// is loaded, the settings are passed, then Create opens it. Before Create the object is given the
// caller's video-memory record, which the caller reads after a failure. On any failure m_pGraphics
// ends up empty, so the caller can try the next record.
bool CApplication::InitGraphicsDriver(const SGraphicsDriverRecord& record, const Graphics::CGraphics::CParams& params,
                                      const char* title, DWORD minimumFreeVideoMemory, bool hardware,
                                      Graphics::SVideoMemory& videoMemory)
{
    CLog::GetInstance().WriteLine("CApplication::InitGraphicsDriver(...) : Initializing Graphic Driver '%s'...",
                                  record.m_LongName.GetString());
    // A record without a factory counts as a failed start.
    m_pGraphics.reset(record.m_pFactory ? record.m_pFactory(&m_Window) : nullptr);
    if (m_pGraphics && m_pGraphics->LoadDriver())
    {
        m_pGraphics->SetHardware(hardware);
        m_pGraphics->SetVideoMemoryRecord(&videoMemory);
        m_pGraphics->SetMinimumFreeVideoMemory(minimumFreeVideoMemory);
        m_pGraphics->SetAllowAspectPreservingFullScreen(m_bModeAdjust);
        if (m_pGraphics->Create(title, &params))
            return true;
        // Destroy comes before UnloadDriver, so the object is torn down while its driver is still
        // loaded.
        m_pGraphics->Destroy();
        m_pGraphics->UnloadDriver();
    }
    m_pGraphics.reset();
    return false;
}

// Starts either the named driver or the first enabled record that starts. Throws CException after
// the dialog when none starts. It then hands the window to input and creates the requested
// optional features, returning the mask of those that succeeded; for example, PARTICLES|LINE_BATCH
// with failing line-batch buffers returns PARTICLES only.
int CApplication::InitGraphicsWindow(const SGraphicsDriverRecord* driver, const Graphics::CGraphics::CParams& params,
                                     int features, DWORD minimumFreeVideoMemory)
{
    m_hDefaultCursor = LoadCursorA(nullptr, IDC_ARROW);
    // A window title taken from the locale wins over the application title.
    const CString title = m_WindowTitle.IsEmpty() ? m_Title : m_WindowTitle;
    Graphics::SVideoMemory videoMemory;

    bool started = false;
    if (driver)
    {
        // A driver named explicitly is always started with hardware false, whatever its record
        // says.
        started = InitGraphicsDriver(*driver, params, title.GetString(), minimumFreeVideoMemory, false, videoMemory);
    }
    else
    {
        // Once set, later hardware records are skipped but software ones are still tried. For
        // example, with a minimum of 64 and a failed attempt reporting m_nFree 48, the skip is
        // set; with the no-rule minimum or an unknown free amount it never is.
        bool skipHardware = false;
        for (const SGraphicsDriverRecord& record : m_GraphicsDrivers)
        {
            if (!record.m_bEnabled || (skipHardware && record.m_bHardware))
                continue;
            if (InitGraphicsDriver(record, params, title.GetString(), minimumFreeVideoMemory, record.m_bHardware,
                                   videoMemory))
            {
                started = true;
                break;
            }
            // A card with too little free video memory will not run the other hardware driver either.
            if (minimumFreeVideoMemory != NO_VIDEO_MEMORY_RULE &&
                videoMemory.m_nFree != Graphics::VIDEO_MEMORY_UNKNOWN && videoMemory.m_nFree < minimumFreeVideoMemory)
                skipHardware = true;
        }
    }
    if (!started)
    {
        // The dialog runs modally before the exception unwinds, so the user sees it first.
        ShowDirectXMissingDialog();
        throw CException("Unable to init Graphics driver");
    }
    // The record lives on this frame only.
    m_pGraphics->SetVideoMemoryRecord(nullptr);
    // The window handle exists only after Create succeeded.
    m_pInputManager->SetWindow(m_Window.GetHandle());

    int done = 0;
    if (features & GRAPHICS_FEATURE_PARTICLES)
    {
        // The place-file manager is given the particle system even when creation failed or the
        // system is not a CZeltParticleSystem; in both cases dynamic_cast passes null.
        m_pParticleSystem.reset(CreateParticleSystem(*m_pGraphics));
        if (m_pParticleSystem)
            done |= GRAPHICS_FEATURE_PARTICLES;
        // Place files run their particle effects through the engine's particle system.
        if (ref_ptr<Graphics::PlaceFile::CPlaceFileManager> placeFiles = m_pGraphics->GetPlaceFileManager())
            placeFiles->SetParticleSystem(dynamic_cast<Particles::CZeltParticleSystem*>(m_pParticleSystem.get()));
    }
    // The && short-circuits, so these objects are created only when requested.
    if ((features & GRAPHICS_FEATURE_RENDER_QUEUE) && CreateRenderQueueObjects())
        done |= GRAPHICS_FEATURE_RENDER_QUEUE;
    if ((features & GRAPHICS_FEATURE_LINE_BATCH) && CreateLineBatchObjects())
        done |= GRAPHICS_FEATURE_LINE_BATCH;
    return done;
}

// Tells whether the first attempt InitGraphicsWindow would make uses hardware: the named driver's
// flag, else the first enabled record's, else false when none is enabled.
bool CApplication::StartsGLDriver(const SGraphicsDriverRecord* driver) const
{
    if (driver)
        return driver->m_bHardware;
    for (const SGraphicsDriverRecord& record : m_GraphicsDrivers)
    {
        if (record.m_bEnabled)
            return record.m_bHardware;
    }
    return false;
}

// The commands are allocated only after the vertex buffer was created.
bool CApplication::CreateRenderQueueObjects()
{
    if (!m_pGraphics)
        return false;
    Graphics::CRenderQueue& queue = m_pGraphics->GetRenderQueue();
    return queue.CreateVertexBuffer() && queue.AllocateCommands();
}

bool CApplication::CreateLineBatchObjects()
{
    return m_pGraphics && m_pGraphics->GetLineBatch().CreateBuffers();
}

// Calls every release whether or not the matching create succeeded.
void CApplication::ReleaseGraphicsDeviceObjects()
{
    if (!m_pGraphics)
        return;
    Graphics::CRenderQueue& queue = m_pGraphics->GetRenderQueue();
    queue.ReleaseVertexBuffer();
    queue.FreeCommands();
    m_pGraphics->GetLineBatch().ReleaseBuffers();
}

void CApplication::ShowDirectXMissingDialog()
{
    // Loading d3d8.dll only probes whether Direct3D 8 is present, and it is freed at once. If it
    // is present, the requirements dialog is shown; otherwise the upgrade dialog is.
    if (HMODULE direct3D = LoadLibraryA("d3d8.dll"))
    {
        FreeLibrary(direct3D);
        const INT_PTR answer = DialogBoxParamA(GetInstanceHandle(), MAKEINTRESOURCEA(DIALOG_SYSTEM_REQUIREMENTS),
                                               nullptr, &RequirementsDialogProc, 0);
        if (answer == 1)
        {
            char folder[MAX_PATH] = {};
            GetCurrentDirectoryA(sizeof(folder), folder);
            // The readme path is relative to the current directory.
            ShellExecuteA(nullptr, "Open", "Doc\\ReadMe.htm", nullptr, folder, SW_SHOW);
        }
        return;
    }
    // The "SimpleLink" class must be registered before DialogBoxParamA builds dialog 201, whose
    // link control uses it.
    WNDCLASSA link{};
    link.style = CS_HREDRAW | CS_VREDRAW;
    link.lpfnWndProc = &SimpleLinkProc;
    link.hInstance = GetInstanceHandle();
    // Uses the hand cursor, falling back to the arrow where the system has no hand cursor.
    link.hCursor = LoadCursorA(nullptr, IDC_HAND);
    if (!link.hCursor)
        link.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    link.hbrBackground = GetStockObject(HOLLOW_BRUSH);
    link.lpszClassName = "SimpleLink";
    // Registered once per process; a second registration fails harmlessly.
    RegisterClassA(&link);
    const INT_PTR answer =
        DialogBoxParamA(GetInstanceHandle(), MAKEINTRESOURCEA(DIALOG_DIRECTX_UPGRADE), nullptr, &UpgradeDialogProc, 0);
    // Answer 1, from OK or the link, opens the download page with ShellExecuteA.
    if (answer == 1)
        ShellExecuteA(nullptr, "Open", DIRECTX_DOWNLOAD_PAGE, nullptr, nullptr, SW_SHOW);
}

} // namespace Engine
