// GDI: the object table, device contexts, the DIB section, SetDIBitsToDevice into the window
// surface, stock objects and the recorded text calls.
#include "platform/kernel/Kernel.h"
#include "platform/windows/WindowObject.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

namespace Platform
{
namespace
{
// The three DC kinds are what IsDC tests; bitmaps, brushes and fonts are what SelectObject and
// DeleteObject act on.
enum class EGdiKind
{
    WindowDC,
    ScreenDC,
    MemoryDC,
    Bitmap,
    Brush,
    Font,
};

// Bounds the width and the absolute height in IsSupportedDib: at most 16384 × 16384 pixels, 1 073
// 741 824 bytes at 4 bytes each, for CreateDIBSection.
constexpr int MaxDibSide = 16384;
// Bit fields are accepted only with exactly these masks, the same layout as a plain 32-bit DIB
// with blue in the low byte.
constexpr DWORD RedMask = 0xFF0000;
constexpr DWORD GreenMask = 0xFF00;
constexpr DWORD BlueMask = 0xFF;

// One record for every kind; only the fields of its kind are used.
struct SGdiObject
{
    EGdiKind kind;
    // Stock objects are never erased by DeleteObject, and a stock bitmap never records a DC in
    // selectedInto.
    bool stock = false;
    // Device contexts.
    HWND window = nullptr;
    HGDIOBJ bitmap = nullptr;
    HGDIOBJ brush = nullptr;
    HGDIOBJ font = nullptr;
    COLORREF textColor = 0;
    int backgroundMode = OPAQUE;
    // Bitmaps: the DC they are selected into, and a DIB section's pixels.
    HDC selectedInto = nullptr;
    // Only DIB sections have pixels; the caller writes through the pointer CreateDIBSection gave,
    // so the array lives until the record is erased.
    std::unique_ptr<uint32_t[]> pixels;
    int width = 0;
    int height = 0;
    // Fonts.
    int fontHeight = 0;
};

// Every access holds `lock`; handles are map keys, not addresses.
struct SGdiTable
{
    std::mutex lock;
    std::map<HANDLE, std::unique_ptr<SGdiObject>> objects;
    // Grows by 4 per object and only increments, so a deleted handle is not given to a newer
    // object: the first object gets 0x00A00010, the next 0x00A00014.
    ULONG_PTR nextHandle = 0x00A00010;
    // Maps a GetStockObject index to its handle, so each stock object is made once.
    std::map<int, HGDIOBJ> stock;
    HBITMAP defaultBitmap = nullptr;
    HDC screenDC = nullptr;
};

SGdiTable& Table()
{
    // Allocated and never freed, so no destructor runs for it at exit.
    static SGdiTable* table = new SGdiTable;
    return *table;
}

// Under the table's lock.
HANDLE Add(SGdiTable& table, std::unique_ptr<SGdiObject> object)
{
    HANDLE handle = reinterpret_cast<HANDLE>(table.nextHandle);
    table.nextHandle += 4;
    table.objects[handle] = std::move(object);
    return handle;
}

// Under the table's lock.
SGdiObject* Find(SGdiTable& table, HANDLE handle)
{
    auto found = table.objects.find(handle);
    return found == table.objects.end() ? nullptr : found->second.get();
}

// A null pointer counts as not a DC, so Find's result can be passed in directly.
bool IsDC(const SGdiObject* object)
{
    return object &&
           (object->kind == EGdiKind::WindowDC || object->kind == EGdiKind::ScreenDC || object->kind == EGdiKind::MemoryDC);
}

// Under the table's lock: the stock object `which`, made on first use.
HGDIOBJ Stock(SGdiTable& table, int which)
{
    // An index outside the brush range and the two fonts returns nullptr and is not cached; every
    // brush index makes a brush record with no colour, and both fonts get height 16.
    auto found = table.stock.find(which);
    if (found != table.stock.end())
        return found->second;
    auto object = std::make_unique<SGdiObject>();
    object->stock = true;
    if (which >= WHITE_BRUSH && which <= NULL_BRUSH)
        object->kind = EGdiKind::Brush;
    else if (which == SYSTEM_FONT || which == DEFAULT_GUI_FONT)
    {
        object->kind = EGdiKind::Font;
        object->fontHeight = 16;
    }
    else
        return nullptr;
    HGDIOBJ handle = Add(table, std::move(object));
    table.stock[which] = handle;
    return handle;
}

// Under the table's lock: a new DC with the default objects.
HDC NewDC(SGdiTable& table, EGdiKind kind, HWND window)
{
    // A 1×1 stock bitmap made once and selected into every new memory DC, so SelectObject of a DIB
    // returns it as the previous bitmap and it can be selected back.
    if (!table.defaultBitmap)
    {
        auto bitmap = std::make_unique<SGdiObject>();
        bitmap->kind = EGdiKind::Bitmap;
        bitmap->stock = true;
        bitmap->width = 1;
        bitmap->height = 1;
        table.defaultBitmap = Add(table, std::move(bitmap));
    }
    auto dc = std::make_unique<SGdiObject>();
    dc->kind = kind;
    dc->window = window;
    // Window and screen DCs carry no bitmap; SelectObject refuses bitmaps for them.
    dc->bitmap = kind == EGdiKind::MemoryDC ? table.defaultBitmap : nullptr;
    // Each DC starts with the white brush and the system font, which Stock creates on first use.
    dc->brush = Stock(table, WHITE_BRUSH);
    dc->font = Stock(table, SYSTEM_FONT);
    return Add(table, std::move(dc));
}

// The SDL window of a window whose pixels come from GDI: not one of a GL class, whose surface
// belongs to OpenGL.
SDL_Window* PresentableWindow(HWND window)
{
    // Null for an unknown window, one without an SDL window, or one whose class is marked openGL.
    std::shared_ptr<CWindowObject> object = FindWindowObject(window);
    if (!object || !object->m_sdlWindow || (object->m_class && object->m_class->openGL))
        return nullptr;
    return object->m_sdlWindow;
}

// The 32-bit layouts offered: plain, or bit fields with the masks of the software back buffer.
bool IsSupportedDib(const BITMAPINFO* info)
{
    // Accepts a positive width and a non-zero height of either sign (negative means top-down
    // rows), each at most MaxDibSide.
    if (!info)
        return false;
    const BITMAPINFOHEADER& header = info->bmiHeader;
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biPlanes != 1 || header.biBitCount != 32)
        return false;
    if (header.biWidth <= 0 || header.biWidth > MaxDibSide || header.biHeight == 0 || header.biHeight < -MaxDibSide ||
        header.biHeight > MaxDibSide)
        return false;
    if (header.biCompression == BI_RGB)
        return true;
    if (header.biCompression != BI_BITFIELDS)
        return false;
    // bmiColors is read as three DWORD masks through memcpy, since it is declared as colour
    // entries.
    DWORD masks[3];
    memcpy(masks, info->bmiColors, sizeof(masks));
    return masks[0] == RedMask && masks[1] == GreenMask && masks[2] == BlueMask;
}
}

// Erases the record whatever its kind and takes the lock itself, so the caller must not hold it.
void ReleaseWindowDC(HDC dc)
{
    SGdiTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    table.objects.erase(dc);
}

// Fills `pixels` with width × height values of 0x00RRGGBB, top row first; false for a window
// without a GDI surface or when the conversion fails.
bool ReadWindowPixels(HWND window, int& width, int& height, std::vector<uint32_t>& pixels)
{
    SDL_Window* sdl = PresentableWindow(window);
    if (!sdl)
        return false;
    SDL_Surface* surface = SDL_GetWindowSurface(sdl);
    if (!surface)
        return false;
    width = surface->w;
    height = surface->h;
    pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    if (SDL_MUSTLOCK(surface))
        SDL_LockSurface(surface);
    // Converted to XRGB8888 row by row, whatever the window's format.
    const int status = SDL_ConvertPixels(width, height, surface->format->format, surface->pixels, surface->pitch,
                                         SDL_PIXELFORMAT_RGB888, pixels.data(), width * 4);
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    // RGB888 leaves the top byte unused; clearing it gives callers 0x00RRGGBB.
    for (uint32_t& pixel : pixels)
        pixel &= 0x00FFFFFF;
    return status == 0;
}
}

// NULL gives one shared screen DC made on first call; each window keeps one DC in m_dc, returned
// on every call.
HDC GetDC(HWND window)
{
    Platform::SGdiTable& table = Platform::Table();
    if (!window)
    {
        std::lock_guard<std::mutex> guard(table.lock);
        if (!table.screenDC)
            table.screenDC = Platform::NewDC(table, Platform::EGdiKind::ScreenDC, nullptr);
        return table.screenDC;
    }
    std::shared_ptr<Platform::CWindowObject> object = Platform::FindWindowObject(window);
    if (!object)
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (!object->m_dc)
    {
        std::lock_guard<std::mutex> guard(table.lock);
        object->m_dc = Platform::NewDC(table, Platform::EGdiKind::WindowDC, window);
    }
    return object->m_dc;
}

// Frees nothing: it returns 1 only when `dc` is a window or screen DC of `window` (NULL for the
// screen), else 0; the record lives until ReleaseWindowDC.
int ReleaseDC(HWND window, HDC dc)
{
    Platform::SGdiTable& table = Platform::Table();
    std::lock_guard<std::mutex> guard(table.lock);
    Platform::SGdiObject* object = Platform::Find(table, dc);
    if (!object || (object->kind != Platform::EGdiKind::WindowDC && object->kind != Platform::EGdiKind::ScreenDC) ||
        object->window != window)
        return 0;
    return 1;
}

// The given DC is only validated; the new memory DC has no window and the default objects.
HDC CreateCompatibleDC(HDC dc)
{
    Platform::SGdiTable& table = Platform::Table();
    std::lock_guard<std::mutex> guard(table.lock);
    if (dc && !Platform::IsDC(Platform::Find(table, dc)))
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return Platform::NewDC(table, Platform::EGdiKind::MemoryDC, nullptr);
}

// Only memory DCs; its bitmap is marked unselected, so it can be deleted or selected elsewhere,
// but is not itself deleted.
BOOL DeleteDC(HDC dc)
{
    Platform::SGdiTable& table = Platform::Table();
    std::lock_guard<std::mutex> guard(table.lock);
    Platform::SGdiObject* object = Platform::Find(table, dc);
    if (!object || object->kind != Platform::EGdiKind::MemoryDC)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (Platform::SGdiObject* bitmap = Platform::Find(table, object->bitmap))
        bitmap->selectedInto = nullptr;
    table.objects.erase(dc);
    return TRUE;
}

// Returns the previously selected object of the same kind; bitmaps go only into memory DCs, and
// one selected into another DC is refused with ERROR_INVALID_PARAMETER.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ handle)
{
    Platform::SGdiTable& table = Platform::Table();
    std::lock_guard<std::mutex> guard(table.lock);
    Platform::SGdiObject* context = Platform::Find(table, dc);
    Platform::SGdiObject* object = Platform::Find(table, handle);
    if (!Platform::IsDC(context) || !object || Platform::IsDC(object))
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    HGDIOBJ previous = nullptr;
    switch (object->kind)
    {
    case Platform::EGdiKind::Bitmap:
        if (context->kind != Platform::EGdiKind::MemoryDC || (object->selectedInto && object->selectedInto != dc))
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        previous = context->bitmap;
        // The old bitmap is unmarked first, so it becomes deletable; selecting the same bitmap
        // again unmarks and then re-marks it.
        if (Platform::SGdiObject* old = Platform::Find(table, previous))
            old->selectedInto = nullptr;
        if (!object->stock)
            object->selectedInto = dc;
        context->bitmap = handle;
        break;
    case Platform::EGdiKind::Brush:
        previous = context->brush;
        context->brush = handle;
        break;
    case Platform::EGdiKind::Font:
        previous = context->font;
        context->font = handle;
        break;
    default:
        break;
    }
    return previous;
}

// A stock object returns TRUE without being erased; a bitmap still selected returns FALSE without
// setting an error.
BOOL DeleteObject(HGDIOBJ handle)
{
    Platform::SGdiTable& table = Platform::Table();
    std::lock_guard<std::mutex> guard(table.lock);
    Platform::SGdiObject* object = Platform::Find(table, handle);
    if (!object || Platform::IsDC(object))
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (object->stock)
        return TRUE;
    if (object->selectedInto)
        return FALSE;
    table.objects.erase(handle);
    return TRUE;
}

HGDIOBJ GetStockObject(int which)
{
    Platform::SGdiTable& table = Platform::Table();
    std::lock_guard<std::mutex> guard(table.lock);
    return Platform::Stock(table, which);
}

// *bits is cleared first, so every failure leaves it null; only 32-bit DIBs with DIB_RGB_COLORS
// and no section are made, and the DC is only validated.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD)
{
    if (bits)
        *bits = nullptr;
    if (!Platform::IsSupportedDib(info) || usage != DIB_RGB_COLORS || section || !bits)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Platform::SGdiTable& table = Platform::Table();
    std::lock_guard<std::mutex> guard(table.lock);
    if (dc && !Platform::IsDC(Platform::Find(table, dc)))
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    const int width = info->bmiHeader.biWidth;
    // Only the absolute height is kept; the orientation is not stored.
    const int height = info->bmiHeader.biHeight < 0 ? -info->bmiHeader.biHeight : info->bmiHeader.biHeight;
    auto bitmap = std::make_unique<Platform::SGdiObject>();
    bitmap->kind = Platform::EGdiKind::Bitmap;
    bitmap->width = width;
    bitmap->height = height;
    // nothrow turns an allocation failure into ERROR_NOT_ENOUGH_MEMORY, and () zeroes the pixels.
    bitmap->pixels.reset(new (std::nothrow) uint32_t[static_cast<size_t>(width) * static_cast<size_t>(height)]());
    if (!bitmap->pixels)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    *bits = bitmap->pixels.get();
    return Platform::Add(table, std::move(bitmap));
}

int SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc, UINT startScan,
                      UINT lines, const void* bits, const BITMAPINFO* info, UINT usage)
{
    // Only a window DC has a window here; a memory or screen DC leaves it null and fails with
    // ERROR_INVALID_PARAMETER below. The lock is dropped before the window is looked up.
    HWND window = nullptr;
    {
        Platform::SGdiTable& table = Platform::Table();
        std::lock_guard<std::mutex> guard(table.lock);
        Platform::SGdiObject* context = Platform::Find(table, dc);
        if (context && context->kind == Platform::EGdiKind::WindowDC)
            window = context->window;
    }
    SDL_Window* sdl = Platform::PresentableWindow(window);
    if (!sdl || !bits || !Platform::IsSupportedDib(info) ||
        usage != DIB_RGB_COLORS)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(sdl);
    std::shared_ptr<Platform::CWindowObject> object = Platform::FindWindowObject(window);
    if (!surface || !object)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The rows go into the window surface, or for a window showing a display mode into its
    // mode-sized copy of the client area, which is then scaled into the surface.
    const bool inMode = object->m_modeWidth > 0;
    // When the mode size changes, the copy is refilled with opaque black before rows are written.
    if (inMode && object->m_modePixels.size() != size_t(object->m_modeWidth) * size_t(object->m_modeHeight))
        object->m_modePixels.assign(size_t(object->m_modeWidth) * size_t(object->m_modeHeight), 0xFF000000u);
    Uint8* const targetPixels = inMode ? reinterpret_cast<Uint8*>(object->m_modePixels.data()) : static_cast<Uint8*>(surface->pixels);
    const int64_t targetWidth = inMode ? object->m_modeWidth : surface->w;
    const int64_t targetHeight = inMode ? object->m_modeHeight : surface->h;
    const int64_t targetPitch = inMode ? targetWidth * 4 : surface->pitch;
    const Uint32 targetFormat = inMode ? Uint32(SDL_PIXELFORMAT_ARGB8888) : surface->format->format;
    const int64_t targetBytes = inMode ? 4 : surface->format->BytesPerPixel;
    // Everything in 64-bit arithmetic: the arguments come from the caller unchecked.
    const int64_t dibWidth = info->bmiHeader.biWidth;
    const int64_t dibHeight = info->bmiHeader.biHeight < 0 ? -static_cast<int64_t>(info->bmiHeader.biHeight)
                                                           : info->bmiHeader.biHeight;
    const bool topDown = info->bmiHeader.biHeight < 0;
    const int64_t bandStart = startScan;
    const int64_t bandEnd = std::min<int64_t>(static_cast<int64_t>(startScan) + lines, dibHeight);
    const int64_t bandLines = bandEnd - bandStart; // rows actually in `bits`
    // Columns: clip the source span to the DIB and the destination span to the target.
    int64_t firstColumn = std::max<int64_t>({0, -static_cast<int64_t>(xSrc), -static_cast<int64_t>(xDest)});
    int64_t lastColumn = std::min<int64_t>({static_cast<int64_t>(width), dibWidth - xSrc, targetWidth - xDest});
    if (bandLines <= 0 || lastColumn <= firstColumn)
        return 0;
    const int columns = static_cast<int>(lastColumn - firstColumn);
    const uint32_t* source = static_cast<const uint32_t*>(bits);
    const bool locked = !inMode && SDL_MUSTLOCK(surface);
    if (locked)
        SDL_LockSurface(surface);
    int copied = 0;
    int64_t top = -1;
    int64_t bottom = -1;
    // Walks every requested row; rows outside the band or the target are skipped rather than
    // failing the call.
    for (int64_t i = 0; i < static_cast<int64_t>(height); ++i)
    {
        // Destination row yDest + i shows the DIB row numbered ySrc + height - 1 - i from the bottom.
        const int64_t row = static_cast<int64_t>(ySrc) + static_cast<int64_t>(height) - 1 - i;
        const int64_t target = yDest + i;
        if (row < bandStart || row >= bandEnd || target < 0 || target >= targetHeight)
            continue;
        // Bottom-up DIBs store the band's lowest row first, top-down ones its highest: with
        // bandStart 10 and 5 lines, row 11 is memory row 1 bottom-up and 3 top-down.
        const int64_t memoryRow = topDown ? (bandStart + bandLines - 1 - row) : (row - bandStart);
        const uint32_t* from = source + memoryRow * dibWidth + xSrc + firstColumn;
        Uint8* to = targetPixels + target * targetPitch + (xDest + firstColumn) * targetBytes;
        // The DIB's bytes B, G, R, A are the memory order of ARGB8888 on this little-endian machine.
        SDL_ConvertPixels(columns, 1, SDL_PIXELFORMAT_ARGB8888, from, columns * 4, targetFormat, to,
                          static_cast<int>(targetPitch));
        // top and bottom record the first and last target rows written, so the update covers only
        // them.
        if (top < 0)
            top = target;
        bottom = target;
        ++copied;
    }
    if (locked)
        SDL_UnlockSurface(surface);
    if (copied > 0)
    {
        // The changed rectangle is scaled from the mode copy by PresentModePixels, or else pushed
        // to the screen from the surface.
        const SDL_Rect area{static_cast<int>(xDest + firstColumn), static_cast<int>(std::min(top, bottom)), columns,
                            static_cast<int>(std::max(top, bottom) - std::min(top, bottom) + 1)};
        if (inMode)
            Platform::PresentModePixels(*object, surface, area);
        else
            SDL_UpdateWindowSurfaceRects(sdl, &area, 1);
    }
    // The number of rows copied; 0 when nothing overlaps.
    return copied;
}

// Only the height is kept, without its sign; face, weight and the other arguments are ignored.
HFONT CreateFontA(int height, int, int, int, int, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, LPCSTR)
{
    Platform::SGdiTable& table = Platform::Table();
    std::lock_guard<std::mutex> guard(table.lock);
    auto font = std::make_unique<Platform::SGdiObject>();
    font->kind = Platform::EGdiKind::Font;
    font->fontHeight = height < 0 ? -height : height;
    return Platform::Add(table, std::move(font));
}

// CLR_INVALID for anything but a DC; the colour is only stored, and no call in this file reads it.
COLORREF SetTextColor(HDC dc, COLORREF color)
{
    Platform::SGdiTable& table = Platform::Table();
    std::lock_guard<std::mutex> guard(table.lock);
    Platform::SGdiObject* context = Platform::Find(table, dc);
    if (!Platform::IsDC(context))
        return CLR_INVALID;
    const COLORREF previous = context->textColor;
    context->textColor = color;
    return previous;
}

// 0 for a bad DC or a mode other than TRANSPARENT or OPAQUE, otherwise the previous mode.
int SetBkMode(HDC dc, int mode)
{
    Platform::SGdiTable& table = Platform::Table();
    std::lock_guard<std::mutex> guard(table.lock);
    Platform::SGdiObject* context = Platform::Find(table, dc);
    if (!Platform::IsDC(context) || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    const int previous = context->backgroundMode;
    context->backgroundMode = mode;
    return previous;
}

// Draws nothing: it returns the selected font's height, or 8 when the font is missing or its
// height is 0, and 0 for a bad DC, text or rectangle.
int DrawTextA(HDC dc, LPCSTR text, int, LPRECT rect, UINT)
{
    Platform::SGdiTable& table = Platform::Table();
    std::lock_guard<std::mutex> guard(table.lock);
    Platform::SGdiObject* context = Platform::Find(table, dc);
    if (!Platform::IsDC(context) || !text || !rect)
        return 0;
    const Platform::SGdiObject* font = Platform::Find(table, context->font);
    return font && font->fontHeight > 0 ? font->fontHeight : 8;
}
