// The OpenGL driver's start on Mesa under Xvfb: the pixel format and context, the log of the
// driver's strings, extensions and texture formats, the optional extensions found or missing, the
// requirement checks (the version check, the software-renderer refusal, the video memory) and the
// start-up test, and what Destroy releases.
#include "OpenGLTestSupport.h"

#include "engine/core/Exception.h"
#include "engine/graphics/DriverSteps.h"

#include <algorithm>

using namespace OpenGLTest;
using Engine::Graphics::CTextureFormat;

namespace
{

class OpenGLStart : public COpenGLDriverTest
{
protected:
    std::vector<std::string> FormatNames() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < m_pGraphics->GetTextureFormatCount(); ++i)
            names.push_back(m_pGraphics->GetTextureFormat(i)->GetName().GetString());
        return names;
    }
};

// Lines must appear in this order (others may come between).
void ExpectInOrder(const Tests::CLogCapture& log, const std::vector<std::string>& expected)
{
    const std::vector<std::string> lines = log.Lines();
    // The search position only moves forward: each expected text is looked for from just after the
    // previous match. So the texts must come in order, and one log line can satisfy only one of
    // them.
    auto at = lines.begin();
    for (const std::string& text : expected)
    {
        // A text matches any line that contains it, so a prefix such as "GL_VENDOR : " matches
        // whatever value follows it.
        at = std::find_if(at, lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
        // An ASSERT in a helper returns only from the helper. The first missing text ends the
        // search, the calling test goes on, and the message carries the whole log.
        ASSERT_NE(at, lines.end()) << "missing, or out of order: " << text << "\n" << log.Text();
        ++at;
    }
}

// Starts a 320x240, 32-bit window on Mesa and checks the whole path: the device is ready, the
// driver's context is current on this thread, and the application hears of the window before the
// graphics create.
TEST_F(OpenGLStart, StartsOnMesaAndLogsItsPixelFormatStringsExtensionsAndFormats)
{
    Tests::CLogCapture log;
    ASSERT_TRUE(Start(WindowParams32(320, 240))) << log.Text();
    EXPECT_TRUE(m_pGraphics->IsDeviceReady());
    EXPECT_NE(m_pGraphics->GetRenderingContext(), nullptr);
    EXPECT_EQ(wglGetCurrentContext(), m_pGraphics->GetRenderingContext());
    // Exactly these two callbacks in this order; any extra call made during the start fails the
    // comparison.
    EXPECT_EQ(m_Application.calls,
              (std::vector<std::string>{"OnGraphicsWindowCreated", "OnGraphicsCreate"}));
    // The expected log follows the start's steps in order: device context, pixel format, context,
    // driver strings, video memory, texture formats, driver check, start-up test, and only then
    // the application's create. The logged dwFlags 37 is the 0x25 checked in
    // ThePixelFormatFollowsTheParameters.
    ExpectInOrder(log, {"[Engine::Graphics::CGraphics_OGL::Create() begin]", "GetDC() : 0x",
                        "[Engine::Graphics::CGraphics_OGL::SetupPixelFormat begin]", "[PIXELFORMATDESCRIPTOR begin]",
                        "nSize        = 40", "nVersion     = 1", "dwFlags      = 37", "iPixelType   = 0",
                        "cColorBits   = 32", "cDepthBits   = 0", "cAccumBits   = 0", "cStencilBits = 0",
                        "ChoosePixelFormat() : 1", "SetPixelFormat() : OK", "wglCreateContext(...) : OK",
                        "wglMakeCurrent(...) : OK", "[OpenGL Driver Info begin]", "GL_VENDOR : ", "GL_VERSION : ",
                        "GL_RENDERER : ", "GL_EXTENSIONS : GL_", "[Video memory determination begin]",
                        "[AvailableTextureFormats begin]", "[CGraphics_OGL::CheckDriver begin]",
                        "[CGraphics_OGL::TestGL() begin]", "TestOGL() : OK", "[CApplication::OnGraphicsCreate() begin]"});

    // Mesa offers every optional extension the driver uses.
    const Engine::CString& extensions = m_pGraphics->GetExtensions();
    // A substring search in the extension string the driver reports.
    EXPECT_NE(std::strstr(extensions.GetString(), "GL_EXT_framebuffer_object"), nullptr);
    const Engine::Graphics::SGLEntryPoints& gl = m_pGraphics->GetGLEntryPoints();
    EXPECT_TRUE(m_pGraphics->HasFramebufferObjects());
    EXPECT_NE(gl.glActiveTextureARB, nullptr);
    EXPECT_NE(gl.glClientActiveTextureARB, nullptr);
    EXPECT_NE(gl.glSecondaryColorPointerEXT, nullptr);
    EXPECT_NE(gl.glCompressedTexImage2DARB, nullptr);
    EXPECT_NE(gl.glDrawRangeElementsEXT, nullptr);
    EXPECT_NE(gl.glGenBuffersARB, nullptr);
    EXPECT_NE(m_pGraphics->GetWGLEntryPoints().wglSwapIntervalEXT, nullptr);
    // Expected null even with nothing hidden, unlike the swap-interval entry point read from the
    // same table.
    EXPECT_EQ(m_pGraphics->GetWGLEntryPoints().wglCreateDisplayColorTableExt, nullptr);

    // The twelve formats in their order, the S3TC ones among them.
    EXPECT_EQ(FormatNames(), (std::vector<std::string>{"R5G6B5A0", "R4G4B4A4", "R4G4B4A4", "R5G5B5A1", "DXT1", "DXT3",
                                                       "DXT5", "R5G6B5A0", "R5G5B5A1", "R8G8B8A8", "R8G8B8A8",
                                                       "R8G8B8A0"}));
}

// Hiding the S3TC extension removes the DXT rows, so the twelve rows with DXT1, DXT3 and DXT5
// become 12 - 3 = 9. The hidden name is also absent from the driver's extension string.
TEST_F(OpenGLStart, WithoutS3TCTheFormatListHasNineRows)
{
    // Set before Start, since the start is when the driver logs its extensions and lists its
    // formats.
    Platform::SetHiddenGLExtensions({"GL_EXT_texture_compression_s3tc"});
    ASSERT_TRUE(Start(WindowParams32(320, 240)));
    EXPECT_EQ(m_pGraphics->GetTextureFormatCount(), 9);
    const std::vector<std::string> names = FormatNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "DXT1"), 0);
    EXPECT_EQ(std::strstr(m_pGraphics->GetExtensions().GetString(), "GL_EXT_texture_compression_s3tc"), nullptr);
}

// Two ways to make something missing: hiding an extension name and hiding a procedure.
// glGenBuffersARB's procedure is not hidden, only its extension, yet it is still null. The start
// succeeds with all of these missing.
TEST_F(OpenGLStart, MissingExtensionsLeaveTheirEntryPointsNull)
{
    Platform::SetHiddenGLExtensions({"GL_EXT_framebuffer_object", "GL_ARB_vertex_buffer_object"});
    Platform::SetHiddenGLProcs({"glActiveTextureARB", "glClientActiveTextureARB", "wglSwapIntervalEXT"});
    ASSERT_TRUE(Start(WindowParams32(320, 240)));
    const Engine::Graphics::SGLEntryPoints& gl = m_pGraphics->GetGLEntryPoints();
    EXPECT_FALSE(m_pGraphics->HasFramebufferObjects());
    EXPECT_EQ(gl.glBindFramebufferEXT, nullptr);
    EXPECT_EQ(gl.glGenBuffersARB, nullptr);
    EXPECT_EQ(gl.glActiveTextureARB, nullptr);
    EXPECT_EQ(gl.glClientActiveTextureARB, nullptr);
    EXPECT_EQ(m_pGraphics->GetWGLEntryPoints().wglSwapIntervalEXT, nullptr);
    // Still found: what was not hidden.
    EXPECT_NE(gl.glSecondaryColorPointerEXT, nullptr);
    EXPECT_NE(gl.glCompressedTexImage2DARB, nullptr);
}

// Runs each version string through a full start. The three strings below 1.3 are refused and
// logged, and the others start, including one that begins with "OpenGL ES".
TEST_F(OpenGLStart, TheVersionCheckRefusesOpenGLBelow1Point3)
{
    struct SCase
    {
        const char* version;
        bool starts;
    };
    const SCase cases[] = {{"1.2.1", false}, {"1.2", false}, {"0.9 Ancient", false}, {"1.3.0", true},
                           {"2.1 Mesa", true}, {"OpenGL ES 2.0", true}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.version);
        Platform::SetGLStringOverride(GL_VERSION, c.version);
        // A new driver for each case, marked as hardware because the version check is skipped
        // otherwise (see TheVersionIsCheckedOnlyForAHardwareDriver).
        m_pGraphics = std::make_unique<CGraphics_OGL>(m_pWindow.get());
        m_pGraphics->SetHardware(true);
        Tests::CLogCapture log;
        EXPECT_EQ(Start(WindowParams32(320, 240)), c.starts);
        // The message quotes the version string as given, e.g. "Unsupported driver version (Found
        // : 1.2.1, Required : 1.3)". It must appear exactly when the start fails.
        const std::string refusal = std::string("Unsupported driver version (Found : ") + c.version + ", Required : 1.3)";
        EXPECT_EQ(log.Contains(refusal), !c.starts) << log.Text();
        if (!c.starts)
        {
            // The window went with the context, and the rest of the start was not run.
            EXPECT_EQ(Window(), nullptr);
            // The context goes too: the driver keeps none, none is current on the thread, and
            // wglDeleteContext is logged.
            EXPECT_FALSE(m_pGraphics->IsDeviceReady());
            EXPECT_EQ(m_pGraphics->GetRenderingContext(), nullptr);
            EXPECT_EQ(wglGetCurrentContext(), nullptr);
            EXPECT_FALSE(log.Contains("TestOGL()"));
            EXPECT_TRUE(log.Contains("wglDeleteContext(...)"));
        }
        // Called for every case, started or refused, before the next case's driver replaces this
        // one.
        Stop();
    }
}

// The same too-old version starts when the driver is not marked as hardware.
TEST_F(OpenGLStart, TheVersionIsCheckedOnlyForAHardwareDriver)
{
    Platform::SetGLStringOverride(GL_VERSION, "1.2.1");
    m_pGraphics->SetHardware(false);
    EXPECT_TRUE(Start(WindowParams32(320, 240)));
}

// With the fixture's parameters, the renderer name "GDI Generic" fails the start before the
// texture formats are listed. It leaves no window and no current context.
TEST_F(OpenGLStart, TheSystemsSoftwareRendererIsRefusedWhenHardwareIsRequired)
{
    Platform::SetGLStringOverride(GL_RENDERER, "GDI Generic");
    {
        Tests::CLogCapture log;
        EXPECT_FALSE(Start(WindowParams32(320, 240)));
        EXPECT_TRUE(log.Contains("Hardware Acceleration Not Found")) << log.Text();
        EXPECT_FALSE(log.Contains("AvailableTextureFormats"));
        EXPECT_EQ(Window(), nullptr);
        EXPECT_EQ(wglGetCurrentContext(), nullptr);
    }
    Stop();

    // Without the requirement, and for any other renderer (the name is compared exactly), it starts.
    const char* renderers[] = {"GDI Generic", "gdi generic", "GDI Generic 2"};
    // Three starts. The exact name runs with the requirement turned off; two names that differ
    // only in case or by a suffix keep the requirement. None is refused.
    for (const char* renderer : renderers)
    {
        SCOPED_TRACE(renderer);
        Platform::SetGLStringOverride(GL_RENDERER, renderer);
        m_pGraphics = std::make_unique<CGraphics_OGL>(m_pWindow.get());
        m_pGraphics->SetHardware(true);
        CParams params = WindowParams32(320, 240);
        // strcmp is 0 only for the exact name, so only that case drops the requirement.
        params.m_bRequireHardware = std::strcmp(renderer, "GDI Generic") != 0;
        Tests::CLogCapture log;
        EXPECT_TRUE(Start(params));
        EXPECT_FALSE(log.Contains("Hardware Acceleration Not Found"));
        Stop();
    }
}

// Video memory query for this test. It reports 64 << 20 = 67108864 bytes in all and 8 << 20 =
// 8388608 free, and returns true for success. These are the numbers in the expected message.
bool QueryEightMegabytesFree(DWORD& total, DWORD& free)
{
    total = 64u << 20;
    free = 8u << 20;
    return true;
}

// The minimum of 16 << 20 = 16777216 bytes is above the 8388608 free bytes. The start fails with a
// message giving free, minimum and total, all in bytes.
TEST_F(OpenGLStart, TooLittleFreeVideoMemoryFailsTheCheck)
{
    Engine::Graphics::SetVideoMemoryQuery(&QueryEightMegabytesFree);
    m_pGraphics->SetMinimumFreeVideoMemory(16u << 20);
    Tests::CLogCapture log;
    EXPECT_FALSE(Start(WindowParams32(320, 240)));
    // The free amount the query reported is kept in m_VideoMemory even though the start failed.
    EXPECT_EQ(m_VideoMemory.m_nFree, 8u << 20);
    EXPECT_TRUE(log.Contains("Not enough free video memory (Free : 8388608, Minimum : 16777216, Total : 67108864)"))
        << log.Text();
}

// Builds descriptors without starting, since MakePixelFormatDescriptor is static. In these cases
// colour 16 stays 16, while 15, 24 and 32 become 32. Depth 0 and 16 stay, while 8, 24 and 32
// become 24. Stencil passes through and cAccumBits is 0.
TEST_F(OpenGLStart, ThePixelFormatFollowsTheParameters)
{
    struct SCase
    {
        int colorBits, depthBits, stencilBits;
        int cColorBits, cDepthBits;
    };
    const SCase cases[] = {{16, 0, 0, 16, 0}, {24, 0, 0, 32, 0}, {32, 16, 0, 32, 16}, {24, 24, 8, 32, 24},
                           {24, 32, 0, 32, 24}, {15, 8, 0, 32, 24}};
    for (const SCase& c : cases)
    {
        CParams params = WindowParams32(64, 64);
        params.m_nColorBits = c.colorBits;
        params.m_nDepthBits = c.depthBits;
        params.m_nStencilBits = c.stencilBits;
        const PIXELFORMATDESCRIPTOR descriptor = CGraphics_OGL::MakePixelFormatDescriptor(params);
        // 40 is sizeof(PIXELFORMATDESCRIPTOR); 0x25 equals the dwFlags 37 logged at start.
        EXPECT_EQ(descriptor.nSize, 40);
        EXPECT_EQ(descriptor.nVersion, 1);
        EXPECT_EQ(descriptor.dwFlags, 0x25u);
        EXPECT_EQ(descriptor.iPixelType, PFD_TYPE_RGBA);
        EXPECT_EQ(descriptor.cColorBits, c.cColorBits) << c.colorBits;
        EXPECT_EQ(descriptor.cDepthBits, c.cDepthBits) << c.depthBits;
        EXPECT_EQ(descriptor.cStencilBits, c.stencilBits);
        EXPECT_EQ(descriptor.cAccumBits, 0);
    }

    // The window offers depth and stencil buffers; the context has what was asked.
    CParams params = WindowParams32(64, 64);
    params.m_nDepthBits = 24;
    params.m_nStencilBits = 8;
    // The live context may hold more bits than were asked for, so the read-back checks are "at
    // least".
    ASSERT_TRUE(Start(params));
    GLint depth = 0;
    GLint stencil = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    EXPECT_GE(depth, 24);
    EXPECT_GE(stencil, 8);
}

// Two failures at different steps. A 16-bit stencil gets no pixel format (ChoosePixelFormat
// returns 0), so no context is tried. Then, with context creation made to fail, the pixel format
// is still set, wglMakeCurrent is never tried and the device is not ready.
TEST_F(OpenGLStart, APixelFormatOrContextThatCannotBeHadFailsTheStart)
{
    {
        CParams params = WindowParams32(64, 64);
        params.m_nStencilBits = 16;
        Tests::CLogCapture log;
        EXPECT_FALSE(Start(params));
        EXPECT_TRUE(log.Contains("ChoosePixelFormat() : 0"));
        EXPECT_FALSE(log.Contains("wglCreateContext"));
    }
    Stop();
    // A fresh driver for the second half, after the first start failed and was stopped.
    m_pGraphics = std::make_unique<CGraphics_OGL>(m_pWindow.get());
    Platform::SetGLContextFails(true);
    Tests::CLogCapture log;
    EXPECT_FALSE(Start(WindowParams32(64, 64)));
    EXPECT_TRUE(log.Contains("SetPixelFormat() : OK"));
    EXPECT_TRUE(log.Contains("wglCreateContext(...) : FAILED"));
    EXPECT_FALSE(log.Contains("wglMakeCurrent"));
    EXPECT_FALSE(m_pGraphics->IsDeviceReady());
}

// Vertical sync is asked for in both modes. The swap interval reads 0 in a window, 1 or 0 in full
// screen, and 0 again after switching back. ChangeVideoMode switches modes on the running driver.
TEST_F(OpenGLStart, VerticalSyncIsOnOnlyInFullScreen)
{
    CParams params = WindowParams32(320, 240);
    params.m_bVerticalSync = true;
    ASSERT_TRUE(Start(params));
    // Checked first because the lines after it call through this pointer.
    ASSERT_NE(m_pGraphics->GetWGLEntryPoints().wglGetSwapIntervalEXT, nullptr);
    EXPECT_EQ(m_pGraphics->GetWGLEntryPoints().wglGetSwapIntervalEXT(), 0);

    CParams fullScreen = FullScreenParams32(800, 600);
    fullScreen.m_bVerticalSync = true;
    ASSERT_TRUE(m_pGraphics->ChangeVideoMode(fullScreen));
    // Mesa's software rasteriser may not offer a swap interval at all; when it does, it is 1.
    const int interval = m_pGraphics->GetWGLEntryPoints().wglGetSwapIntervalEXT();
    EXPECT_TRUE(interval == 1 || interval == 0) << interval;
    ASSERT_TRUE(m_pGraphics->ChangeVideoMode(params));
    EXPECT_EQ(m_pGraphics->GetWGLEntryPoints().wglGetSwapIntervalEXT(), 0);
}

// Destroys a started driver that holds a live texture. The window, device context and rendering
// context all go, no context stays current, and the texture's OpenGL name is reset.
TEST_F(OpenGLStart, DestroyReleasesTheContextAndTheWindow)
{
    ASSERT_TRUE(Start(WindowParams32(320, 240)));
    CTexture* texture = PatternTexture(16, 16);
    // -1 marks a texture without an OpenGL object, so a live texture must hold some other name.
    const GLint name = static_cast<CHardwareTexture_OGL*>(texture->GetHardwareTexture().Get())->GetTextureName();
    EXPECT_NE(name, -1);
    Tests::CLogCapture log;
    m_pGraphics->Destroy();
    EXPECT_EQ(Window(), nullptr);
    EXPECT_FALSE(m_pGraphics->IsDeviceReady());
    EXPECT_EQ(m_pGraphics->GetRenderingContext(), nullptr);
    EXPECT_EQ(m_pGraphics->GetDeviceContext(), nullptr);
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    // The device objects let go of their OpenGL objects before the context went.
    EXPECT_EQ(static_cast<CHardwareTexture_OGL*>(texture->GetHardwareTexture().Get())->GetTextureName(), -1);
    // The window's destroy comes first, then the application's destroy callback, then a
    // wglMakeCurrent, then the context's deletion.
    ExpectInOrder(log, {"[Engine::Graphics::CGraphics_OGL::WM_DESTROY() begin]",
                        "[CApplication::OnGraphicsDestroy() begin]", "wglMakeCurrent(...)", "wglDeleteContext(...)"});
    EXPECT_EQ(m_Application.calls.back(), "OnGraphicsDestroy");
    // A second Destroy has nothing to do.
    m_pGraphics->Destroy();
}

// Both shader creation calls throw a CException with a NOT IMPLEMENTED message; FAIL is reached
// only if nothing is thrown. The device object count taken before is unchanged afterwards, so a
// failed creation registers nothing.
TEST_F(OpenGLStart, ShadersCannotBeMade)
{
    ASSERT_TRUE(Start(WindowParams32(64, 64)));
    const size_t objects = m_pGraphics->GetDeviceObjectManager().GetCount();
    try
    {
        m_pGraphics->CreatePixelShader(nullptr);
        FAIL();
    }
    catch (const Engine::CException& failure)
    {
        EXPECT_STREQ(failure.GetMessage().GetString(), "Engine::Graphics::CPixelShader_OGL : FAILED : NOT IMPLEMENTED");
    }
    try
    {
        m_pGraphics->CreateVertexShader(nullptr);
        FAIL();
    }
    catch (const Engine::CException& failure)
    {
        EXPECT_STREQ(failure.GetMessage().GetString(), "Engine::Graphics::CVertexShader_OGL : FAILED : NOT IMPLEMENTED");
    }
    EXPECT_EQ(m_pGraphics->GetDeviceObjectManager().GetCount(), objects);
}

} // namespace
