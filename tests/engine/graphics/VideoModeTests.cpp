// Video modes: the mode list, the presentation rectangle with pillar-boxing, the adjustment of the
// wanted parameters to a listed mode, the window's style and rectangle, and the screen rotation.
#include "GraphicsTestSupport.h"

#include "engine/core/Exception.h"
#include "platform/kernel/SystemInfo.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

using namespace Engine::Graphics;
using Engine::Geometry::CPoint;
using Engine::Geometry::CRect;
using GraphicsTest::CRecordingApplication;
using GraphicsTest::CRecordingGraphics;

namespace
{
using CParams = CGraphics::CParams;

// Builds the wanted parameters in logical pixels. Only size, full screen, depth and refresh are
// set; the default of 85 Hz gives the refresh cases something to lower or keep.
CParams Logical(int width, int height, bool fullScreen, int colorBits = 16, int refresh = 85)
{
    CParams params;
    params.m_nWidth = width;
    params.m_nHeight = height;
    params.m_bFullScreen = fullScreen;
    params.m_nColorBits = colorBits;
    params.m_nRefreshRate = refresh;
    return params;
}

// A graphics object with a window record whose application has the given rotation.
struct SRotatedGraphics
{
    // The members are built in the order they are declared, so the application exists before the
    // window takes its address, and the window exists before the graphics object takes its
    // address. Reordering these three would hand out pointers to unbuilt objects.
    CRecordingApplication application;
    Engine::CWindow window{&application};
    CRecordingGraphics graphics{&window};

    // The rotation is set after construction. The tests read it only later, when a mode is
    // adjusted or a rectangle is computed.
    explicit SRotatedGraphics(int rotation) { application.rotation = rotation; }
};

std::string Message(const Engine::CException& error)
{
    // Compares messages as plain strings, so a failure prints the text itself.
    return error.GetMessage().GetString();
}
} // namespace

TEST(VideoModes, ListKeepsModesOfSixteenBitsAndMoreInTheSystemsOrder)
{
    // The list holds an 8-bit and a 15-bit mode, both expected to be dropped. It also holds a
    // duplicate 800x600x16 that is expected twice, and a 24-bit mode with refresh 0 that is
    // expected to survive.
    Platform::SetDisplayModeList({{1024, 768, 32, 60},
                                  {640, 480, 8, 60},
                                  {800, 600, 16, 75},
                                  {800, 600, 16, 75},
                                  {1280, 1024, 15, 60},
                                  {1280, 1024, 24, 0}});
    Platform::SetDesktopDisplayMode({1280, 1024, 32, 60});
    CRecordingGraphics graphics;
    graphics.EnumVideoModes();
    using SVideoMode = CGraphics::SVideoMode;
    // The fields of a video mode are width, height, refresh, depth and a trailing 0. So the
    // system's {1024, 768, 32, 60} is expected as {1024, 768, 60, 32, 0}.
    const std::vector<SVideoMode> expected = {
        {1024, 768, 60, 32, 0}, {800, 600, 75, 16, 0}, {800, 600, 75, 16, 0}, {1280, 1024, 0, 24, 0}};
    EXPECT_EQ(graphics.GetVideoModes(), expected);
    EXPECT_EQ(graphics.GetDesktopVideoMode(), (SVideoMode{1280, 1024, 60, 32, 0}));

    // Listed once: a later change of the system's list is not seen until the list is emptied.
    Platform::SetDisplayModeList({{640, 480, 32, 60}});
    graphics.EnumVideoModes();
    EXPECT_EQ(graphics.GetVideoModes(), expected);
    // Emptying the cached list is what lets the next enumeration see the new single 640x480 mode.
    graphics.Modes().clear();
    graphics.EnumVideoModes();
    EXPECT_EQ(graphics.GetVideoModes(), (std::vector<SVideoMode>{{640, 480, 60, 32, 0}}));
    // Restores the platform's display list so that later tests do not enumerate this one.
    Platform::ResetDisplaySwitches();
}

TEST(VideoModes, DesktopOfOldWindowsComesFromTheRegistryAndIsUnknownWithoutIt)
{
    // A version record of major version 4 on the NT platform sends the desktop lookup to the
    // registry. The test registry is empty, so the desktop mode comes out as all zeros.
    OSVERSIONINFOEXA nt4{};
    nt4.dwMajorVersion = 4;
    nt4.dwPlatformId = VER_PLATFORM_WIN32_NT;
    Platform::SetVersionRecord(&nt4);
    Platform::SetDisplayModeList({{800, 600, 32, 60}});
    CRecordingGraphics graphics;
    graphics.EnumVideoModes();
    // The version record and display list are put back right after the only call that reads them.
    Platform::SetVersionRecord(nullptr);
    Platform::ResetDisplaySwitches();
    EXPECT_EQ(graphics.GetDesktopVideoMode(), CGraphics::SVideoMode{}) << "nothing under the configuration root";
    // The mode list itself is still read from the system list.
    EXPECT_EQ(graphics.GetVideoModes().size(), 1u);
}

TEST(VideoModes, LogTableIsColumnMajor)
{
    Tests::CLogCapture capture;
    CRecordingGraphics graphics;
    // Five modes are printed with two rows per column, column by column. The first column holds
    // 640x480x16 and 800x600x16, the second holds 800x600x32 and 1024x768x32, and the third holds
    // 1280x800 alone.
    graphics.SetDesktop(1280, 800, 32, 60);
    graphics.AddMode(640, 480, 16, 60);
    graphics.AddMode(800, 600, 16, 60);
    graphics.AddMode(800, 600, 32, 75);
    graphics.AddMode(1024, 768, 32, 60);
    graphics.AddMode(1280, 800, 32, 60);
    graphics.LogVideoModes();
    const std::vector<std::string> expected = {
        "Desktop Video Mode : 1280x800x32 60 Hz",
        "[Available Video Modes begin]",
        "     640x 480x16  60 Hz,  800x 600x32  75 Hz, 1280x 800x32  60 Hz",
        "     800x 600x16  60 Hz, 1024x 768x32  60 Hz",
        "[Available Video Modes end]",
    };
    EXPECT_EQ(capture.Lines(), expected) << capture.Text();
}

TEST(UpdateViewport, PillarBoxTable)
{
    struct SCase
    {
        const char* what;
        int width, height;
        bool fullScreen;
        int desktopWidth, desktopHeight;
        bool allow;
        bool pillarBoxed;
        int presentationWidth, presentationHeight, aspectNumerator, aspectDenominator;
        CRect viewport;
    };
    // The first case works out as follows. The 800 x 600 picture is scaled to the desktop height
    // of 800, which makes it 1066 wide. It is then centred at (1280 - 1066) / 2 = 107, giving
    // 107..1173. The presentation takes the desktop size, and its aspect is 1280:800 reduced to
    // 8:5. Every other case leaves the picture at its own size and ratio, with a viewport at the
    // origin.
    const SCase cases[] = {
        {"full screen on a wider desktop", 800, 600, true, 1280, 800, true, true, 1280, 800, 8, 5,
         CRect(107, 0, 1173, 800)},
        {"a driver that cannot pillar-box", 800, 600, true, 1280, 800, false, false, 800, 600, 4, 3,
         CRect(0, 0, 800, 600)},
        {"a window", 800, 600, false, 1280, 800, true, false, 800, 600, 4, 3, CRect(0, 0, 800, 600)},
        {"same ratio", 800, 600, true, 1024, 768, true, false, 800, 600, 4, 3, CRect(0, 0, 800, 600)},
        {"a desktop narrower than the picture", 1280, 720, true, 1024, 768, true, false, 1280, 720, 16, 9,
         CRect(0, 0, 1280, 720)},
        {"unknown desktop", 800, 600, true, 0, 0, true, false, 800, 600, 4, 3, CRect(0, 0, 800, 600)},
    };
    for (const SCase& test : cases)
    {
        CParams params = Logical(test.width, test.height, test.fullScreen);
        // The desktop size and the driver's ability to pillar-box are passed in, so the function
        // is tested without a graphics object.
        CGraphics::UpdateViewport(params, test.desktopWidth, test.desktopHeight, test.allow);
        EXPECT_EQ(params.m_bPillarBoxed, test.pillarBoxed) << test.what;
        EXPECT_EQ(params.m_nPresentationWidth, test.presentationWidth) << test.what;
        EXPECT_EQ(params.m_nPresentationHeight, test.presentationHeight) << test.what;
        EXPECT_EQ(params.m_nAspectNumerator, test.aspectNumerator) << test.what;
        EXPECT_EQ(params.m_nAspectDenominator, test.aspectDenominator) << test.what;
        EXPECT_EQ(params.m_Viewport, test.viewport) << test.what;
    }
}

TEST(AdjustVideoMode, PillarBoxesOnlyForDirect3DStyleDrivers)
{
    // The same 800 x 600 request on a 1280 x 800 desktop is run through both kinds of driver. Only
    // the Direct3D-style one presents at 1280 with the 107..1173 viewport; the other keeps the
    // plain 800 x 600 viewport.
    for (bool direct3D : {true, false})
    {
        CRecordingGraphics graphics;
        graphics.direct3DStyle = direct3D;
        graphics.SetDesktop(1280, 800, 32);
        graphics.AddMode(800, 600, 32, 60);
        graphics.AddMode(1280, 800, 32, 60);
        // The wanted depth is 24, but a 32-bit mode is listed, so the request is expected to stay
        // full screen.
        CParams params = Logical(800, 600, true, 24);
        graphics.AdjustVideoMode(params);
        EXPECT_EQ(params.m_bPillarBoxed, direct3D);
        EXPECT_EQ(params.m_nPresentationWidth, direct3D ? 1280 : 800);
        EXPECT_EQ(params.m_Viewport, direct3D ? CRect(107, 0, 1173, 800) : CRect(0, 0, 800, 600));
        EXPECT_TRUE(params.m_bFullScreen);
    }
}

TEST(AdjustVideoMode, FullScreenDepthAndRefreshFromTheList)
{
    struct SMode
    {
        int width, height, bits, refresh;
    };
    struct SCase
    {
        const char* what;
        std::vector<SMode> modes;
        int colorBits, refresh;
        int expectedColorBits, expectedAlphaBits, expectedRefresh;
    };
    // Each case shows how depth and refresh are picked from the modes of the wanted size. A listed
    // 32-bit mode yields 24 colour bits plus 8 alpha bits, even when 16 bits are wanted. A 16-bit
    // mode of that size yields 16 and no alpha; a 32-bit mode of another size does not count. A
    // 24-bit mode yields 24 without alpha. For refresh, the wanted 85 drops to 75 when the 32-bit
    // modes reach only 60 and 75; the 85 Hz mode is 16-bit and is not used. The wanted 85 stays
    // when a faster 100 is listed. A mode listed at 0 gives 0, and a wanted 0 stays 0.
    const SCase cases[] = {
        {"32 bits listed", {{800, 600, 16, 60}, {800, 600, 32, 60}}, 24, 60, 24, 8, 60},
        {"only 16 bits listed", {{800, 600, 16, 60}, {1024, 768, 32, 60}}, 24, 60, 16, 0, 60},
        {"16 bits wanted, only 32 listed", {{800, 600, 32, 60}}, 16, 60, 24, 8, 60},
        {"24-bit modes", {{800, 600, 24, 60}}, 24, 60, 24, 0, 60},
        {"the highest refresh is below the wanted one", {{800, 600, 32, 60}, {800, 600, 32, 75}, {800, 600, 16, 85}},
         24, 85, 24, 8, 75},
        {"a mode listed faster than wanted keeps the wanted refresh", {{800, 600, 32, 100}, {800, 600, 32, 60}}, 24, 85, 24,
         8, 85},
        {"listed with refresh 0 only", {{800, 600, 32, 0}}, 24, 85, 24, 8, 0},
        {"any refresh wanted", {{800, 600, 32, 75}}, 24, 0, 24, 8, 0},
    };
    for (const SCase& test : cases)
    {
        CRecordingGraphics graphics;
        // The desktop is 1024 x 768, larger than the 800 x 600 request, so none of these cases
        // falls back to a window.
        graphics.SetDesktop(1024, 768, 32);
        for (const SMode& mode : test.modes)
            graphics.AddMode(mode.width, mode.height, mode.bits, mode.refresh);
        CParams params = Logical(800, 600, true, test.colorBits, test.refresh);
        graphics.AdjustVideoMode(params);
        EXPECT_TRUE(params.m_bFullScreen) << test.what;
        EXPECT_EQ(params.m_nColorBits, test.expectedColorBits) << test.what;
        EXPECT_EQ(params.m_nAlphaBits, test.expectedAlphaBits) << test.what;
        EXPECT_EQ(params.m_nRefreshRate, test.expectedRefresh) << test.what;
    }
}

TEST(AdjustVideoMode, WindowsAndThePlacesWhereTheyBecomeFullScreen)
{
    {
        CRecordingGraphics graphics;
        graphics.SetDesktop(1024, 768, 32);
        graphics.AddMode(1024, 768, 32, 60);
        // The window is the desktop's exact size, which is not larger, so it stays a window. It
        // takes 24 colour bits and 8 alpha bits from the 32-bit desktop and keeps the wanted 85
        // Hz.
        CParams params = Logical(1024, 768, false, 16, 85);
        graphics.AdjustVideoMode(params);
        EXPECT_FALSE(params.m_bFullScreen) << "a window as large as the desktop stays a window";
        EXPECT_EQ(params.m_nColorBits, 24) << "the desktop's depth";
        EXPECT_EQ(params.m_nAlphaBits, 8);
        EXPECT_EQ(params.m_nRefreshRate, 85) << "a window leaves the refresh alone";
    }
    {
        CRecordingGraphics graphics;
        graphics.SetDesktop(1024, 768, 32);
        graphics.AddMode(1280, 1024, 32, 60);
        // A 1280 x 1024 window on a 1024 x 768 desktop is expected to become full screen. It then
        // takes the 60 Hz of its listed mode.
        CParams params = Logical(1280, 1024, false, 16, 85);
        graphics.AdjustVideoMode(params);
        EXPECT_TRUE(params.m_bFullScreen) << "a window larger than the desktop";
        EXPECT_EQ(params.m_nRefreshRate, 60);
    }
    {
        CRecordingGraphics graphics;
        // A 16-bit desktop gives a window 16 colour bits and no alpha, even though 24 were wanted.
        graphics.SetDesktop(1024, 768, 16);
        CParams params = Logical(800, 600, false, 24);
        graphics.AdjustVideoMode(params);
        EXPECT_EQ(params.m_nColorBits, 16) << "a 16-bit desktop";
        EXPECT_EQ(params.m_nAlphaBits, 0);
    }
}

TEST(AdjustVideoMode, UnlistedSizeFallsBackToAWindowOrThrows)
{
    {
        CRecordingGraphics graphics;
        graphics.SetDesktop(1280, 1024, 32);
        graphics.AddMode(1024, 768, 32, 60);
        // 1000 x 700 is not listed, but the 1280 x 1024 desktop can hold it. The request is
        // therefore expected to become a window even though full screen was forced: the forcing
        // flags flip, and the depth is 24 with no alpha.
        CParams params = Logical(1000, 700, true, 16);
        params.m_bForceFullScreen = true;
        graphics.AdjustVideoMode(params);
        EXPECT_FALSE(params.m_bFullScreen);
        EXPECT_TRUE(params.m_bForceWindowed);
        EXPECT_FALSE(params.m_bForceFullScreen);
        EXPECT_EQ(params.m_nColorBits, 24);
        EXPECT_EQ(params.m_nAlphaBits, 0);
    }
    {
        Tests::CLogCapture capture;
        CRecordingGraphics graphics;
        graphics.SetDesktop(800, 600, 32);
        graphics.AddMode(800, 600, 32, 60);
        // Here the 800 x 600 desktop cannot hold the unlisted 1000 x 700, so no window fallback is
        // possible and the call throws.
        CParams params = Logical(1000, 700, true, 24);
        try
        {
            graphics.AdjustVideoMode(params);
            FAIL() << "no exception";
        }
        catch (const Engine::CException& error)
        {
            EXPECT_EQ(Message(error), "Engine::Graphics::CGraphics::AdjustVideoMode(...) : Unsupported video mode 1000x700x-1");
        }
        // The last log line shows the logged section is closed even on the throwing path.
        EXPECT_EQ(capture.Lines().back(), "[CGraphics::AdjustVideoMode end]") << "the section is closed";
    }
}

TEST(AdjustVideoMode, ForcingAndTheApplicationsChoiceComeFirst)
{
    Tests::CLogCapture capture;
    CRecordingApplication application;
    // The application's choice of 1024 x 768 replaces the wanted 800 x 600 before anything is
    // logged. The "Before" line already shows 1024x768 and Fullscreen.
    application.chosenWidth = 1024;
    application.chosenHeight = 768;
    Engine::CWindow window(&application);
    CRecordingGraphics graphics(&window);
    graphics.SetDesktop(1280, 1024, 32);
    graphics.AddMode(1024, 768, 32, 60);
    CParams params = Logical(800, 600, false, 24, 85);
    params.m_bForceWindowed = true;
    // With both forcing flags set, the test expects full screen. The refresh then drops from 85 to
    // the 60 of the listed 1024 x 768 mode.
    params.m_bForceFullScreen = true;
    graphics.AdjustVideoMode(params);
    EXPECT_EQ(application.calls, std::vector<std::string>{"ChooseVideoMode"});
    EXPECT_TRUE(params.m_bFullScreen) << "force full screen wins";
    EXPECT_EQ(params.m_nPresentationWidth, 1024);
    EXPECT_EQ(params.m_nRefreshRate, 60);
    EXPECT_TRUE(capture.Contains("Before: 1024x768x24 85 Hz Fullscreen")) << capture.Text();
    EXPECT_TRUE(capture.Contains("After: 1024x768x24 60 Hz Fullscreen")) << capture.Text();
}

TEST(AdjustVideoMode, RotationAsksForTheTurnedMode)
{
    SRotatedGraphics rotated(1);
    // Pillar-boxing is turned off so that the test sees only the mode lookup.
    rotated.graphics.SetAllowAspectPreservingFullScreen(false);
    rotated.graphics.SetDesktop(1024, 768, 32);
    // Rotation 1 turns the wanted 600 x 800 into 800 x 600. The result takes 24 bits and 75 Hz
    // from the 32-bit 800 x 600 mode, not from the 16-bit 600 x 800 one.
    rotated.graphics.AddMode(600, 800, 16, 60);
    rotated.graphics.AddMode(800, 600, 32, 75);
    CParams params = Logical(600, 800, true, 24);
    rotated.graphics.AdjustVideoMode(params);
    EXPECT_TRUE(params.m_bFullScreen);
    EXPECT_EQ(params.m_nColorBits, 24) << "the 800 x 600 mode's depth";
    EXPECT_EQ(params.m_nRefreshRate, 75);
}

TEST(AdjustVideoMode, UnknownDesktopKeepsTheWantedWindow)
{
    // No desktop is set, so the desktop is unknown.
    CRecordingGraphics graphics;
    graphics.AddMode(800, 600, 32, 60);
    CParams params = Logical(800, 600, false, 24);
    graphics.AdjustVideoMode(params);
    EXPECT_FALSE(params.m_bFullScreen) << "no desktop to be larger than";
    EXPECT_FALSE(params.m_bPillarBoxed);
    EXPECT_EQ(params.m_Viewport, CRect(0, 0, 800, 600));
    EXPECT_EQ(params.m_nColorBits, 16) << "the window takes the desktop's depth, unknown as 0";

    // A full-screen request on the same object finds its 800 x 600 mode listed. It keeps 24 bits
    // and is not pillar-boxed, because the desktop size is unknown.
    CParams full = Logical(800, 600, true, 24);
    graphics.AdjustVideoMode(full);
    EXPECT_TRUE(full.m_bFullScreen);
    EXPECT_FALSE(full.m_bPillarBoxed);
    EXPECT_EQ(full.m_nColorBits, 24);
}

TEST(ComputeWindowRect, Cases)
{
    struct SCase
    {
        const char* what;
        CParams params;
        DWORD style, exStyle;
        RECT rect;
    };
    // UpdateViewport with a zero desktop and no pillar-boxing gives each case a plain viewport.
    // The window position 30, 40 shows which cases keep a given place and which compute their own.
    auto params = [](int width, int height, bool fullScreen) {
        CParams result = Logical(width, height, fullScreen);
        CGraphics::UpdateViewport(result, 0, 0, false);
        result.m_nWindowX = 30;
        result.m_nWindowY = 40;
        return result;
    };
    CParams notTopmost = params(800, 600, true);
    notTopmost.m_bTopmost = false;
    CParams uncentred = params(800, 600, false);
    uncentred.m_bCenterWindow = false;
    CParams kept = params(800, 600, false);
    kept.m_bKeepPosition = true;
    // On the 1280 x 1024 desktop, the centred 800 x 600 window sits at (1280 - 800) / 2 = 240 and
    // (1024 - 600) / 2 = 212. A full-screen window, or one kept where it is, stays at 30, 40. A
    // window at least the desktop's size goes to the origin with the style full screen uses.
    const SCase cases[] = {
        {"full screen", params(800, 600, true), 0x80000000, 0x40008, {30, 40, 830, 640}},
        {"full screen, not topmost", notTopmost, 0x80000000, 0x40000, {30, 40, 830, 640}},
        {"centred window", params(800, 600, false), 0x10CA0000, 0x40000, {240, 212, 1040, 812}},
        {"window at the origin", uncentred, 0x10CA0000, 0x40000, {0, 0, 800, 600}},
        {"window kept where it is", kept, 0x10CA0000, 0x40000, {30, 40, 830, 640}},
        {"window as large as the desktop", params(1280, 1024, false), 0x90000000, 0x40000, {0, 0, 1280, 1024}},
        {"window larger than the desktop", params(1600, 1200, false), 0x90000000, 0x40000, {0, 0, 1600, 1200}},
    };
    CRecordingGraphics graphics;
    graphics.SetDesktop(1280, 1024, 32);
    for (const SCase& test : cases)
    {
        RECT rect{};
        DWORD style = 0, exStyle = 0;
        graphics.ComputeWindowRect(test.params, rect, style, exStyle);
        EXPECT_EQ(style, test.style) << test.what;
        EXPECT_EQ(exStyle, test.exStyle) << test.what;
        EXPECT_EQ(rect.left, test.rect.left) << test.what;
        EXPECT_EQ(rect.top, test.rect.top) << test.what;
        EXPECT_EQ(rect.right, test.rect.right) << test.what;
        EXPECT_EQ(rect.bottom, test.rect.bottom) << test.what;
    }
}

TEST(ComputeWindowRect, RotatedWindowIsCentredAsTheScreenShowsIt)
{
    SRotatedGraphics rotated(1);
    rotated.graphics.SetDesktop(1024, 768, 32);
    CParams params = Logical(600, 800, false);
    // Rotation 1 makes the 1024 x 768 desktop 768 x 1024 as the program sees it. The rectangle is
    // computed in screen terms as 800 x 600, centred at (1024 - 800) / 2 = 112 and (768 - 600) / 2
    // = 84.
    CGraphics::UpdateViewport(params, 1024, 768, false);
    RECT rect{};
    DWORD style = 0, exStyle = 0;
    rotated.graphics.ComputeWindowRect(params, rect, style, exStyle);
    EXPECT_EQ(style, 0x10CA0000u) << "600 x 800 fits the turned desktop of 768 x 1024";
    EXPECT_EQ(rect.left, 112);
    EXPECT_EQ(rect.top, 84);
    EXPECT_EQ(rect.right - rect.left, 800);
    EXPECT_EQ(rect.bottom - rect.top, 600);
}

TEST(Rotation, SizesVectorsAndPoints)
{
    const CPoint size(800, 600);
    const CPoint point(10, 20);
    struct SCase
    {
        int rotation;
        CPoint size, vector, point;
    };
    // The rotation is taken modulo 4, so -1 acts as 3 and 5 acts as 1. Point (10, 20) in an 800 x
    // 600 area traces as follows. Rotation 1 gives (20, 599 - 10 = 589). Rotation 2 gives (799 -
    // 10, 599 - 20) = (789, 579). Rotation 3 gives (799 - 20, 10) = (779, 10).
    const SCase cases[] = {
        {0, {800, 600}, {800, 600}, {10, 20}},
        {1, {600, 800}, {600, -800}, {20, 589}},
        {2, {800, 600}, {-800, -600}, {789, 579}},
        {3, {600, 800}, {-600, 800}, {779, 10}},
        {-1, {600, 800}, {-600, 800}, {779, 10}},
        {5, {600, 800}, {600, -800}, {20, 589}},
    };
    for (const SCase& test : cases)
    {
        CRecordingApplication application;
        application.rotation = test.rotation;
        EXPECT_EQ(CGraphics::RotateSize(&application, size), test.size) << test.rotation;
        EXPECT_EQ(CGraphics::UnrotateVector(&application, size), test.vector) << test.rotation;
        EXPECT_EQ(CGraphics::RotateScreenPoint(point, size, test.rotation), test.point) << test.rotation;
    }
    // Without an application there is no rotation, so the size passes through unchanged.
    EXPECT_EQ(CGraphics::RotateSize(nullptr, size), size) << "no application, no rotation";
}

TEST(Rotation, FullViewportIsTheTurnedPresentation)
{
    SRotatedGraphics rotated(3);
    // A 600 x 800 logical picture under rotation 3 is expected to set a viewport of 800 x 600.
    rotated.graphics.Params() = Logical(600, 800, true);
    CGraphics::UpdateViewport(rotated.graphics.Params(), 0, 0, false);
    rotated.graphics.SetFullViewport();
    EXPECT_EQ(rotated.graphics.calls, std::vector<std::string>{"gSetViewport(0,0,800,600)"});
}
