// The GL driver loaded on a thread of its own before the window: only on SDL's X11 video with a
// display, harmless without one, and a window and context made on the main thread meanwhile work
// as without it.
#include "platform/wgl/GLDriverLoad.h"
#include "platform/wgl/Wgl.h"
#include "tests/platform/windows/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace PlatformTest
{
namespace
{

TEST(GLDriverLoad, NothingStartsWithoutAnX11Display)
{
    const struct
    {
        const char* display;
        const char* video;
        bool applies;
    } cases[] = {
        {nullptr, nullptr, false},
        {"", nullptr, false},
        {":0", "dummy", false},
        {":0", "offscreen", false},
        {":0", "wayland", false},
        {":0", nullptr, true},
        {":0", "", true},
        {":0", "x11", true},
    };
    for (const auto& c : cases)
    {
        CScopedEnvironment display("DISPLAY", c.display);
        CScopedEnvironment video("SDL_VIDEODRIVER", c.video);
        EXPECT_EQ(Platform::CGLDriverLoad::AppliesHere(), c.applies)
            << (c.display ? c.display : "(unset)") << " " << (c.video ? c.video : "(unset)");
        if (!c.applies)
        {
            Platform::CGLDriverLoad load;
            EXPECT_FALSE(load.Start());
            load.Finish();
            EXPECT_FALSE(load.Answered());
        }
    }
}

TEST(GLDriverLoad, ADisplayThatCannotBeOpenedLeavesTheStartAsItWas)
{
    // A display number no server listens on (a local socket that does not exist).
    CScopedEnvironment display("DISPLAY", ":65000");
    CScopedEnvironment video("SDL_VIDEODRIVER", "x11");
    Platform::CGLDriverLoad load;
    EXPECT_TRUE(load.Start());
    EXPECT_FALSE(load.Start());
    load.Finish();
    EXPECT_FALSE(load.Answered());
    load.Finish();
}

class GLDriverLoadX11 : public CX11VideoTest
{
public:
    // The driver is not loaded ahead here: the test loads it itself while the window is made.
    static void SetUpTestSuite() { StartServer(false); }
};

typedef void (*ClearColorFunction)(float, float, float, float);
typedef void (*ClearFunction)(unsigned int);
typedef void (*ReadPixelsFunction)(int, int, int, int, unsigned int, unsigned int, void*);
constexpr unsigned int GL_COLOR_BUFFER_BIT = 0x4000;
constexpr unsigned int GL_RGBA = 0x1908;
constexpr unsigned int GL_UNSIGNED_BYTE = 0x1401;

TEST_F(GLDriverLoadX11, AWindowAndContextMadeWhileTheDriverLoadsDrawAndTheDriverStays)
{
    Platform::CGLDriverLoad load;
    ASSERT_TRUE(load.Start());
    // The main thread goes on to its window and context at once, as a start whose files are
    // quickly mounted does.
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &DefWindowProcA;
    windowClass.cbWndExtra = 4;
    windowClass.lpszClassName = "OpenGL Rendering Class";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, "OpenGL Rendering Class", "", WS_POPUP | WS_VISIBLE, 0, 0, 32, 32, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    HDC dc = GetDC(window);
    PIXELFORMATDESCRIPTOR format{};
    format.nSize = sizeof(format);
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.cColorBits = 24;
    ASSERT_TRUE(SetPixelFormat(dc, ChoosePixelFormat(dc, &format), &format));
    HGLRC context = wglCreateContext(dc);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(wglMakeCurrent(dc, context));

    load.Finish();
    EXPECT_TRUE(load.Answered());
    EXPECT_FALSE(Platform::LoadedRenderingDrivers().empty());

    // The context draws after the loader's connection has closed.
    const auto clearColor = reinterpret_cast<ClearColorFunction>(wglGetProcAddress("glClearColor"));
    const auto clear = reinterpret_cast<ClearFunction>(wglGetProcAddress("glClear"));
    const auto readPixels = reinterpret_cast<ReadPixelsFunction>(wglGetProcAddress("glReadPixels"));
    ASSERT_TRUE(clearColor && clear && readPixels);
    clearColor(0.0f, 1.0f, 0.0f, 1.0f);
    clear(GL_COLOR_BUFFER_BIT);
    uint8_t pixel[4] = {};
    readPixels(4, 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 0);
    EXPECT_EQ(pixel[1], 255);
    EXPECT_EQ(pixel[2], 0);

    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(context);
    ReleaseDC(window, dc);
    DestroyWindow(window);
}

// Xlib and the GL driver read the environment on the loading thread, and setenv may move the table
// getenv walks: the address the video start sets for itself is set before the thread starts and
// removed after it ends, so the video started meanwhile changes nothing. An address the user has is
// left alone throughout.
TEST_F(GLDriverLoadX11, TheEnvironmentDoesNotChangeWhileTheDriverLoads)
{
    ForEachBusAddressWithoutABus([](const char* address) {
        Platform::CGLDriverLoad load;
        ASSERT_TRUE(load.Start());
        EXPECT_EQ(BusAddress(), address ? address : "disabled:");
        char** const table = environ;
        // The video starts while the driver loads, as the game's first window does.
        ASSERT_STREQ(Platform::GetVideoDriverName(), "x11");
        EXPECT_EQ(environ, table);
        EXPECT_EQ(BusAddress(), address ? address : "disabled:");
        load.Finish();
        EXPECT_EQ(BusAddress(), address ? address : "(none)");
    });
}

} // namespace
} // namespace PlatformTest
