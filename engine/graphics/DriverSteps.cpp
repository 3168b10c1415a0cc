/*
 * Provides the setup steps the graphics drivers share: registering a window class whose extra word
 * keeps the graphics object, storing that object, reading video memory through an installable
 * query, requirement checks that throw, and a device-object test. The query lives in a file-scope
 * pointer that SetVideoMemoryQuery fills; until then DetermineVideoMemory reports nothing and the
 * figures stay unknown. The checks throw CException to their caller, while TestDeviceObjects
 * catches whatever its steps raise and turns it into a logged true or false.
 */
#include "engine/graphics/DriverSteps.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/graphics/Window.h"
#include "platform/kernel/Modules.h"

#include <cstdint>
#include <cstring>

namespace Engine
{
namespace Graphics
{

namespace
{
// Null until installed, and null means no query is made.
VideoMemoryQuery s_VideoMemoryQuery = nullptr;

constexpr int TEST_VERTEX_COUNT = 1024;
// Bytes per vertex, matching the 28-byte SQuadVertex; the lock below covers count times stride
// bytes.
constexpr int TEST_VERTEX_STRIDE = 28;
constexpr int TEST_INDEX_COUNT = 1024;
constexpr int TEST_BITMAP_SIDE = 256;
} // namespace

ATOM RegisterDriverWindowClass(CWindow& window, const char* className, WNDPROC procedure, HCURSOR cursor)
{
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = procedure;
    windowClass.cbClsExtra = 0;
    // Four extra bytes, read as window word 0, which holds the graphics object that
    // StoreDriverWindowObject writes.
    windowClass.cbWndExtra = 4;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(Platform::ApplicationIconId));
    windowClass.hCursor = cursor;
    // With the null brush, background erasing paints nothing.
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = className;
    return window.RegisterClass(windowClass);
}

void StoreDriverWindowObject(HWND window, CGraphics* graphics)
{
    if (IsWindows9x())
        SetWindowLongA(window, 0, reinterpret_cast<LONG_PTR>(graphics));
    else
        SetWindowLongW(window, 0, reinterpret_cast<LONG_PTR>(graphics));
}

unsigned HandleValue(const void* handle)
{
    return static_cast<unsigned>(reinterpret_cast<uintptr_t>(handle));
}

void SetVideoMemoryQuery(VideoMemoryQuery query)
{
    s_VideoMemoryQuery = query;
}

VideoMemoryQuery GetVideoMemoryQuery()
{
    return s_VideoMemoryQuery;
}

void DetermineVideoMemory(CGraphics& graphics)
{
    CScopedLogSection section("Video memory determination");
    // Both start unknown, so a figure the query leaves untouched reaches the reports as
    // VIDEO_MEMORY_UNKNOWN. Nothing is reported when the query returns false.
    DWORD total = VIDEO_MEMORY_UNKNOWN;
    DWORD free = VIDEO_MEMORY_UNKNOWN;
    if (s_VideoMemoryQuery && s_VideoMemoryQuery(total, free))
    {
        graphics.ReportTotalVideoMemory(total);
        graphics.ReportFreeVideoMemory(free);
    }
}

void CheckFreeVideoMemory(const SVideoMemory* memory, DWORD minimum)
{
    // Any unknown value skips the check: no record, no minimum, or free not measured. Free
    // 16777216 with minimum 33554432 throws; free equal to the minimum passes.
    if (!memory || minimum == VIDEO_MEMORY_UNKNOWN || memory->m_nFree == VIDEO_MEMORY_UNKNOWN ||
        memory->m_nFree >= minimum)
        return;
    // The figures are cast to int for %d, so an unknown total prints as -1.
    throw CException("Not enough free video memory (Free : %d, Minimum : %d, Total : %d)",
                     static_cast<int>(memory->m_nFree), static_cast<int>(minimum), static_cast<int>(memory->m_nTotal));
}

void CheckTextureFormatsAvailable(const CGraphics& graphics)
{
    if (graphics.GetTextureFormatCount() == 0)
        throw CException("There are no available texture formats");
}

void CheckAlphaTextureFormat(const CGraphics& graphics)
{
    const CGraphics::CParams& params = graphics.GetParams();
    // Asks for one alpha bit at colour plus alpha bits, e.g. 24 + 8 = 32. On an empty list,
    // ChooseTextureFormat throws before this check's own message is raised.
    const int index =
        graphics.ChooseTextureFormat(g_PixelFormatStandard32, params.m_nColorBits + params.m_nAlphaBits, 1);
    const ref_ptr<CTextureFormat> format = graphics.GetTextureFormat(index);
    // A null format, from an index outside the list, fails like a format without alpha.
    if (!format || !format->GetPixelFormat().HasAlpha())
        throw CException("There are no available alpha texture formats");
}

bool TestDeviceObjects(CGraphics& graphics, const char* sectionName, const char* testName)
{
    CScopedLogSection section(sectionName);
    // Stays false unless every step below finishes without throwing.
    bool passed = false;
    try
    {
        ref_ptr<CVertexBuffer> vertices =
            graphics.CreateVertexBuffer(TEST_VERTEX_COUNT, TEST_VERTEX_STRIDE, VERTEX_FORMAT_SPRITE, true);
        ref_ptr<CIndexBuffer> indices = graphics.CreateIndexBuffer(INDEX_FORMAT_16, TEST_INDEX_COUNT, true);
        ref_ptr<CBitmap> bitmap = new CBitmap();
        if (!bitmap->Create(TEST_BITMAP_SIDE, TEST_BITMAP_SIDE))
            throw CException("TestDeviceObjects() : Can't allocate the test bitmap");
        // The texture is built from defined, all-zero pixels.
        std::memset(bitmap->GetPixels(), 0, bitmap->GetPixelBytes());
        STextureDescription description;
        description.m_pBitmap = bitmap;
        description.m_bBuildMipmaps = false;
        description.m_bFreeBitmapPixels = false;
        description.m_nAlphaBits = -1;
        description.m_nColorDither = 1;
        description.m_nAlphaDither = 0;
        ref_ptr<CHardwareTexture> texture = graphics.CreateHardwareTexture(description);
        // A null result from any create call counts as a failure even though nothing threw.
        if (!vertices || !indices || !texture)
            throw CException("TestDeviceObjects() : FAILED");
        // The whole buffer, 1024 * 28 = 28672 bytes, is locked with discard.
        vertices->Lock(0, TEST_VERTEX_COUNT * TEST_VERTEX_STRIDE, true);
        vertices->Unlock();
        indices->Lock();
        indices->Unlock();
        // This is reached only when every create, lock and unlock returned. The block's references
        // are dropped as it ends.
        passed = true;
    }
    catch (...)
    {
        // Any failure of the API or of memory only fails the test.
        passed = false;
    }
    // Written while the log section is still open, so both outcomes appear inside it.
    CLog::GetInstance().WriteLine("%s : %s", testName, passed ? "OK" : "FAILED");
    return passed;
}

} // namespace Graphics
} // namespace Engine
