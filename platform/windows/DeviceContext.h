#pragma once
// The GDI stand-in: device contexts of windows and memory, the DIB section that is the software
// driver's back buffer, SetDIBitsToDevice that presents it into the window (the SDL window
// surface, so a test can read the pixels back headless), stock objects, and the few text calls
// of a painted link control. Objects are entries of a handle table, so a stale or foreign handle
// fails instead of crashing. Built over SDL2 surfaces; see Windowing.h for the windows.

#include "platform/kernel/Types.h"

#include <cstdint>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Device contexts and objects

// The window's device context: one per window for its whole life (as a CS_OWNDC class gives),
// NULL for a window that is gone. A NULL window gives a DC of the screen that nothing can be
// drawn into.
HDC GetDC(HWND window);
// Releases a DC from GetDC; 1. The window's DC stays valid until the window is destroyed.
int ReleaseDC(HWND window, HDC dc);
// A memory DC holding a 1 x 1 default bitmap (the `dc` argument only has to be NULL or a DC).
HDC CreateCompatibleDC(HDC dc);
// Deletes a memory DC; the bitmap selected into it is only deselected. FALSE for other handles.
BOOL DeleteDC(HDC dc);
// Selects a bitmap, brush or font into a DC and returns the object it replaces; NULL with
// ERROR_INVALID_HANDLE when either handle is bad, or when a bitmap is selected into a window DC
// or is already selected into another DC (as Windows refuses).
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Deletes a bitmap, brush or font and frees what it owns (a DIB section's pixels). Stock objects
// are never deleted (TRUE). FALSE while the object is selected into a DC, and for bad handles.
BOOL DeleteObject(HGDIOBJ object);

constexpr int WHITE_BRUSH = 0;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int SYSTEM_FONT = 13;
constexpr int DEFAULT_GUI_FONT = 17;

// A stock object (the brushes and fonts above): the same handle on every call; NULL otherwise.
HGDIOBJ GetStockObject(int which);

// ---------------------------------------------------------------------------------------------
// Device-independent bitmaps

constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_BITFIELDS = 3;
constexpr UINT DIB_RGB_COLORS = 0;
constexpr UINT DIB_PAL_COLORS = 1;

struct BITMAPINFOHEADER
{
    DWORD biSize;
    LONG biWidth;
    LONG biHeight; // negative: rows run top-down
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40, "the bitmap header is 40 bytes");

struct RGBQUAD
{
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

// The header followed by the colour masks (BI_BITFIELDS: three DWORDs read from bmiColors).
struct BITMAPINFO
{
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[3];
};

// Makes a 32-bit DIB section: width x |height| pixels of four bytes B, G, R, A (pitch width x 4),
// zeroed, top-down for a negative height. Accepts BI_RGB, and BI_BITFIELDS with the masks
// 0xFF0000, 0xFF00, 0xFF (the only layout offered); `section` must be NULL. Stores the pixel
// address in `bits` and returns the bitmap. NULL (and `bits` NULL) with ERROR_INVALID_PARAMETER
// for any other format, a size of 0 or one above 16384 in either direction, or
// ERROR_NOT_ENOUGH_MEMORY. The `dc` is not needed.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);

// Copies a rectangle of a 32-bit DIB into the window of `dc` and presents just that rectangle.
// Windows' convention for the source: DIB rows are numbered from the bottom whatever the row order
// in memory, so with H = |biHeight| the destination row yDest + i takes top-down row
// H - ySrc - height + i; for a top-down DIB of h + 1 rows, ySrc = (h + 1) - bottom copies top-down
// rows top .. bottom - 1 of the rectangle (left, right, top, bottom) to the same place in the
// window. `bits` holds the scan lines startScan .. startScan + lines - 1 (bottom-up numbering);
// rows outside them, outside the DIB or outside the window are skipped. A window showing a display
// mode (DisplayModes.h) takes them into its picture of the mode's size, which it shows scaled to
// the full-screen window (black bars beside it when the shapes differ). Returns the number of
// rows copied; 0 with ERROR_INVALID_PARAMETER for a DIB that is not 32-bit or a DC without a
// window surface (a memory DC, a GL window).
int SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc, UINT startScan,
                      UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);

// ---------------------------------------------------------------------------------------------
// Text (a painted link control; recorded, not rendered)

#define RGB(r, g, b) (static_cast<COLORREF>(static_cast<BYTE>(r) | (static_cast<WORD>(static_cast<BYTE>(g)) << 8) | (static_cast<DWORD>(static_cast<BYTE>(b)) << 16)))
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;
constexpr DWORD DEFAULT_CHARSET = 1;
constexpr DWORD OUT_DEFAULT_PRECIS = 0;
constexpr DWORD CLIP_DEFAULT_PRECIS = 0;
constexpr DWORD DEFAULT_QUALITY = 0;
constexpr DWORD DEFAULT_PITCH = 0;
constexpr DWORD FF_DONTCARE = 0;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_SINGLELINE = 0x0020;

// A font object with the given face and height. Differs: no glyphs exist; it is only selected and
// deleted.
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCSTR faceName);
// Sets the DC's text colour; returns the previous one (CLR_INVALID for a bad DC).
COLORREF SetTextColor(HDC dc, COLORREF color);
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
// Sets the DC's background mode (TRANSPARENT or OPAQUE); returns the previous one, 0 on failure.
int SetBkMode(HDC dc, int mode);
// Differs: draws nothing (no fonts exist); returns the height of one line of the selected font's
// size (8 when none), or 0 for a bad DC or text.
int DrawTextA(HDC dc, LPCSTR text, int length, LPRECT rect, UINT format);

namespace Platform
{
// Reads back what was presented into a window: width x height pixels as 0x00RRGGBB, row by row
// from the top. False for a window that is gone or has no surface (a GL window).
bool ReadWindowPixels(HWND window, int& width, int& height, std::vector<uint32_t>& pixels);
}
