// GDI: the DIB section of the software driver, SetDIBitsToDevice's row convention read back from
// the window, and the object rules (selection, deletion, stock objects).
#include "tests/platform/windows/UiTestSupport.h"

#include "platform/kernel/Kernel.h"
#include "tests/support/ScaledPicture.h"

#include <cstring>

namespace PlatformTest
{
namespace
{
// The back buffer's description: top-down, one spare row, 32-bit bit fields.
BITMAPINFO BackBufferInfo(int width, int height)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -(height + 1);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_BITFIELDS;
    const DWORD masks[3] = {0xFF0000, 0xFF00, 0xFF};
    memcpy(info.bmiColors, masks, sizeof(masks));
    return info;
}

// The pattern's colour of buffer pixel (x, row) as 0x00RRGGBB.
uint32_t Pattern(int x, int row)
{
    const uint32_t red = static_cast<uint32_t>(0x40 + (x + row) % 64);
    const uint32_t green = static_cast<uint32_t>(row * 5 % 256);
    const uint32_t blue = static_cast<uint32_t>(x * 3 % 256);
    return red << 16 | green << 8 | blue;
}

// Writes colour 0x00RRGGBB as the bytes B, G, R, A.
void Put(void* bits, int width, int x, int row, uint32_t color)
{
    uint8_t* pixel = static_cast<uint8_t*>(bits) + (static_cast<size_t>(row) * width + x) * 4;
    pixel[0] = static_cast<uint8_t>(color);
    pixel[1] = static_cast<uint8_t>(color >> 8);
    pixel[2] = static_cast<uint8_t>(color >> 16);
    pixel[3] = 0xFF;
}

HWND CreateSoftwareWindow(int width, int height)
{
    WNDCLASSA windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = &DefWindowProcA;
    windowClass.cbWndExtra = 4;
    windowClass.lpszClassName = "Software Rendering Class";
    RegisterClassA(&windowClass);
    return CreateWindowExA(WS_EX_APPWINDOW, "Software Rendering Class", "", WS_POPUP | WS_VISIBLE, 0, 0, width, height,
                           nullptr, nullptr, nullptr, nullptr);
}
}

void CheckDibPresentation(HWND window)
{
    constexpr int Width = 64;
    constexpr int Height = 48;
    HDC windowDC = GetDC(window);
    ASSERT_NE(windowDC, nullptr);
    HDC memoryDC = CreateCompatibleDC(nullptr);
    ASSERT_NE(memoryDC, nullptr);
    BITMAPINFO info = BackBufferInfo(Width, Height);
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(memoryDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(section, nullptr);
    ASSERT_NE(bits, nullptr);
    HGDIOBJ previous = SelectObject(memoryDC, section);
    ASSERT_NE(previous, nullptr);

    // The spare row (index Height) is never shown: paint it a colour the pattern lacks.
    for (int x = 0; x < Width; ++x)
        Put(bits, Width, x, Height, 0xFFFFFF);
    // Present the black buffer in full: rectangle (0, Width, 0, Height) has source y 1.
    EXPECT_EQ(SetDIBitsToDevice(windowDC, 0, 0, Width, Height, 0, 1, 0, Height + 1, bits, &info, DIB_RGB_COLORS),
              Height);
    // Then the pattern, presented only in the rectangle (8, 40, 4, 30): source y = (h + 1) - bottom.
    for (int row = 0; row < Height; ++row)
    {
        for (int x = 0; x < Width; ++x)
            Put(bits, Width, x, row, Pattern(x, row));
    }
    const int left = 8, right = 40, top = 4, bottom = 30;
    EXPECT_EQ(SetDIBitsToDevice(windowDC, left, top, right - left, bottom - top, left, (Height + 1) - bottom, 0,
                                Height + 1, bits, &info, DIB_RGB_COLORS),
              bottom - top);

    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(Platform::ReadWindowPixels(window, width, height, pixels));
    ASSERT_GE(width, Width);
    ASSERT_GE(height, Height);
    int wrong = 0;
    for (int y = 0; y < Height && wrong < 5; ++y)
    {
        for (int x = 0; x < Width && wrong < 5; ++x)
        {
            const bool inside = x >= left && x < right && y >= top && y < bottom;
            const uint32_t expected = inside ? Pattern(x, y) : 0;
            const uint32_t seen = pixels[static_cast<size_t>(y) * width + x];
            if (seen != expected)
            {
                ++wrong;
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is 0x" << std::hex << seen << ", expected 0x"
                              << expected;
            }
        }
    }

    // The whole buffer: rows 0 .. Height - 1 land on the same window rows; the spare row nowhere.
    EXPECT_EQ(SetDIBitsToDevice(windowDC, 0, 0, Width, Height, 0, 1, 0, Height + 1, bits, &info, DIB_RGB_COLORS),
              Height);
    ASSERT_TRUE(Platform::ReadWindowPixels(window, width, height, pixels));
    EXPECT_EQ(pixels[0], Pattern(0, 0));
    EXPECT_EQ(pixels[static_cast<size_t>(Height - 1) * width + 5], Pattern(5, Height - 1));

    EXPECT_FALSE(DeleteObject(section)); // still selected
    EXPECT_EQ(SelectObject(memoryDC, previous), section);
    EXPECT_TRUE(DeleteObject(section));
    EXPECT_TRUE(DeleteDC(memoryDC));
    EXPECT_EQ(ReleaseDC(window, windowDC), 1);
}

namespace
{
class DeviceContextTest : public CDummyVideoTest
{
};

TEST_F(DeviceContextTest, PresentedRectanglesFollowTheRowConventionInTheWindow)
{
    HWND window = CreateSoftwareWindow(64, 48);
    ASSERT_NE(window, nullptr);
    CheckDibPresentation(window);
}

// Each case copies a 4 x 3 source rectangle of an 8 x 6 DIB whose pixel colour is its top-down row
// index; `rows` are the top-down rows expected on window rows 0, 1, 2 (-1: nothing copied).
struct SConventionCase
{
    const char* name;
    bool topDown;
    int ySrc;
    UINT startScan;
    UINT lines;
    int rows[3];
};

TEST_F(DeviceContextTest, SourceRowsAreCountedFromTheBottomWhateverTheMemoryOrder)
{
    const SConventionCase cases[] = {
        // H = 6, height 3: window row i shows top-down row H - ySrc - 3 + i.
        {"top-down, ySrc 0: the bottom rows", true, 0, 0, 6, {3, 4, 5}},
        {"top-down, ySrc 3: the top rows", true, 3, 0, 6, {0, 1, 2}},
        {"bottom-up, ySrc 0: the bottom rows", false, 0, 0, 6, {3, 4, 5}},
        {"ySrc 5 runs off the top", true, 5, 0, 6, {-1, -1, 0}},
        {"a band of scan lines 0-1 holds only the lowest rows", false, 0, 0, 2, {-1, 4, 5}},
    };
    HWND window = CreateSoftwareWindow(16, 8);
    ASSERT_NE(window, nullptr);
    HDC dc = GetDC(window);
    for (const SConventionCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = 8;
        info.bmiHeader.biHeight = test.topDown ? -6 : 6;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        // Memory holds the band's scan lines: top-down DIBs from the highest scan line down.
        std::vector<uint32_t> memory(static_cast<size_t>(test.lines) * 8);
        for (UINT line = 0; line < test.lines; ++line)
        {
            const UINT scanLine = test.startScan + line;   // counted from the bottom
            const uint32_t topDownRow = 5 - scanLine;
            const size_t memoryRow = test.topDown ? test.lines - 1 - line : line;
            for (int x = 0; x < 8; ++x)
                memory[memoryRow * 8 + static_cast<size_t>(x)] = 0x100000u + topDownRow;
        }
        // Clear the target area first.
        const std::vector<uint32_t> black(8 * 6, 0);
        BITMAPINFO clear = info;
        clear.bmiHeader.biHeight = -6;
        SetDIBitsToDevice(dc, 0, 0, 8, 6, 0, 0, 0, 6, black.data(), &clear, DIB_RGB_COLORS);

        SetDIBitsToDevice(dc, 0, 0, 4, 3, 0, test.ySrc, test.startScan, test.lines, memory.data(), &info,
                          DIB_RGB_COLORS);
        int width, height;
        std::vector<uint32_t> pixels;
        ASSERT_TRUE(Platform::ReadWindowPixels(window, width, height, pixels));
        for (int y = 0; y < 3; ++y)
        {
            const uint32_t expected = test.rows[y] < 0 ? 0 : 0x100000u + static_cast<uint32_t>(test.rows[y]);
            EXPECT_EQ(pixels[static_cast<size_t>(y) * width], expected) << "window row " << y;
            EXPECT_EQ(pixels[static_cast<size_t>(y) * width + 4], 0u) << "column 4 is outside the rectangle";
        }
    }
}

TEST_F(DeviceContextTest, CreateDibSectionRefusesWhatItCannotHold)
{
    struct SCase
    {
        const char* name;
        LONG width;
        LONG height;
        WORD bits;
        DWORD compression;
        DWORD redMask;
    };
    const SCase cases[] = {
        {"24-bit pixels", 8, -8, 24, BI_RGB, 0xFF0000},
        {"other masks", 8, -8, 32, BI_BITFIELDS, 0xFF},
        {"zero width", 0, -8, 32, BI_RGB, 0xFF0000},
        {"zero height", 8, 0, 32, BI_RGB, 0xFF0000},
        {"too wide", 20000, -8, 32, BI_RGB, 0xFF0000},
        {"most negative height", 8, INT32_MIN, 32, BI_RGB, 0xFF0000},
    };
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        BITMAPINFO info = BackBufferInfo(8, 8);
        info.bmiHeader.biWidth = test.width;
        info.bmiHeader.biHeight = test.height;
        info.bmiHeader.biBitCount = test.bits;
        info.bmiHeader.biCompression = test.compression;
        memcpy(info.bmiColors, &test.redMask, sizeof(DWORD));
        void* bits = reinterpret_cast<void*>(1);
        EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
        EXPECT_EQ(bits, nullptr);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    // The software driver's 800 x 600 buffer: 601 rows of 800 zeroed pixels.
    BITMAPINFO info = BackBufferInfo(800, 600);
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(section, nullptr);
    const uint32_t* pixels = static_cast<const uint32_t*>(bits);
    EXPECT_EQ(pixels[0], 0u);
    EXPECT_EQ(pixels[800 * 601 - 1], 0u);
    EXPECT_TRUE(DeleteObject(section));
    EXPECT_FALSE(DeleteObject(section));
}

TEST_F(DeviceContextTest, ObjectsFollowTheSelectionRules)
{
    HWND window = CreateSoftwareWindow(32, 32);
    ASSERT_NE(window, nullptr);
    HDC windowDC = GetDC(window);
    EXPECT_EQ(GetDC(window), windowDC); // one DC per window
    HDC first = CreateCompatibleDC(nullptr);
    HDC second = CreateCompatibleDC(windowDC);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    BITMAPINFO info = BackBufferInfo(4, 4);
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(first, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(section, nullptr);
    ASSERT_NE(SelectObject(first, section), nullptr);
    EXPECT_EQ(SelectObject(second, section), nullptr); // selected elsewhere already
    EXPECT_EQ(SelectObject(windowDC, section), nullptr); // not into a window DC
    // A memory DC is no presentation target.
    EXPECT_EQ(SetDIBitsToDevice(first, 0, 0, 4, 4, 0, 1, 0, 5, bits, &info, DIB_RGB_COLORS), 0);
    // Deleting the DC deselects the bitmap, which may then go.
    EXPECT_TRUE(DeleteDC(first));
    EXPECT_TRUE(DeleteObject(section));
    EXPECT_TRUE(DeleteDC(second));
    EXPECT_FALSE(DeleteDC(windowDC));

    HGDIOBJ brush = GetStockObject(NULL_BRUSH);
    EXPECT_EQ(brush, GetStockObject(HOLLOW_BRUSH));
    EXPECT_TRUE(DeleteObject(brush)); // stock objects survive deletion
    EXPECT_EQ(GetStockObject(NULL_BRUSH), brush);
    EXPECT_EQ(SetBkMode(windowDC, TRANSPARENT), OPAQUE);
    EXPECT_EQ(SetTextColor(windowDC, RGB(0, 0, 128)), 0u);
    EXPECT_EQ(SetTextColor(windowDC, 0), RGB(0, 0, 128));

    // The window's DC goes with the window.
    ASSERT_TRUE(DestroyWindow(window));
    EXPECT_EQ(SetBkMode(windowDC, OPAQUE), 0);
}

// Full screen in a display mode on the dummy driver's 1024 x 768 desktop: the client area is the
// mode's size, and what is presented into it fills the screen as far as its shape allows.
TEST_F(DeviceContextTest, AWindowInADisplayModeShowsThePictureScaledOverTheScreen)
{
    struct SCase
    {
        int width;
        int height;
        Tests::SScreenArea area;
    };
    const SCase cases[] = {
        {800, 600, {0, 0, 1024, 768}},
        {640, 480, {0, 0, 1024, 768}},
        {1024, 600, {0, 84, 1024, 600}}, // wider than the screen: bars above and below
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        HWND window = CreateSoftwareWindow(c.width, c.height);
        ASSERT_NE(window, nullptr);
        DEVMODEA mode{};
        mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
        mode.dmPelsWidth = DWORD(c.width);
        mode.dmPelsHeight = DWORD(c.height);
        ASSERT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
        RECT client{};
        ASSERT_TRUE(GetClientRect(window, &client));
        EXPECT_EQ(client.right, c.width);
        EXPECT_EQ(client.bottom, c.height);

        const Tests::SCellGrid grid{c.width, c.height};
        BITMAPINFO info = BackBufferInfo(c.width, c.height);
        HDC memoryDC = CreateCompatibleDC(nullptr);
        void* bits = nullptr;
        HBITMAP section = CreateDIBSection(memoryDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(bits, nullptr);
        for (int y = 0; y < c.height; ++y)
        {
            for (int x = 0; x < c.width; ++x)
                Put(bits, c.width, x, y, grid.At(x, y));
        }
        HDC windowDC = GetDC(window);
        EXPECT_EQ(SetDIBitsToDevice(windowDC, 0, 0, DWORD(c.width), DWORD(c.height), 0, 1, 0, UINT(c.height + 1), bits,
                                    &info, DIB_RGB_COLORS),
                  c.height);
        int width = 0;
        int height = 0;
        std::vector<uint32_t> pixels;
        ASSERT_TRUE(Platform::ReadWindowPixels(window, width, height, pixels));
        ASSERT_EQ(width, 1024);
        ASSERT_EQ(height, 768);
        EXPECT_EQ(Tests::CompareScaled(grid, pixels, width, height, c.area), "");

        // A rectangle presented alone lands where its part of the picture is shown: cell (3, 2)
        // made black, its neighbour (4, 2) left as it was.
        const int left = grid.CellLeft(3), right = grid.CellLeft(4), top = grid.CellTop(2), bottom = grid.CellTop(3);
        for (int y = top; y < bottom; ++y)
        {
            for (int x = left; x < right; ++x)
                Put(bits, c.width, x, y, 0);
        }
        EXPECT_EQ(SetDIBitsToDevice(windowDC, left, top, DWORD(right - left), DWORD(bottom - top), left,
                                    (c.height + 1) - bottom, 0, UINT(c.height + 1), bits, &info, DIB_RGB_COLORS),
                  bottom - top);
        ASSERT_TRUE(Platform::ReadWindowPixels(window, width, height, pixels));
        const auto shown = [&](int x, int y)
        {
            const int screenX = c.area.x + (x * c.area.width) / c.width;
            const int screenY = c.area.y + (y * c.area.height) / c.height;
            return pixels[size_t(screenY) * size_t(width) + size_t(screenX)];
        };
        const int middle = (top + bottom) / 2;
        EXPECT_EQ(shown((left + right) / 2, middle), 0u);
        EXPECT_EQ(shown(right + (right - left) / 2, middle), Tests::SCellGrid::CellColour(4, 2));

        EXPECT_TRUE(DeleteDC(memoryDC));
        EXPECT_TRUE(DeleteObject(section));
        EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
        ASSERT_TRUE(DestroyWindow(window));
    }
}
}
}
