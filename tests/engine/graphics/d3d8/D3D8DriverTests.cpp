// The Direct3D 8 driver on the Direct3D 8 stand-in, under Xvfb with Mesa's software rasteriser:
// start-up and its log, the present parameters, the requirement checks, the device-loss recovery,
// the video-mode change, pillar-boxed presentation, the quad draws, state mappings and the driver
// textures (the stand-in's own interfaces are tested in tests/platform/d3d8/D3D8DeviceTests.cpp).
#include "D3D8TestSupport.h"

#include "platform/d3d8/D3DX8.h"
#include "tests/engine/graphics/opengl/CrossDriverScenes.h"
#include "tests/support/XScreen.h"

#include <algorithm>
#include <cstring>

using namespace D3D8Test;

namespace
{

// Checks the D3DPRESENT_PARAMETERS built from engine parameters for five mixes of screen mode,
// colour, depth, stencil, vertical sync and pillar boxing, with an A8R8G8B8 desktop.
TEST(D3D8PresentParameters, FollowTheParameters)
{
    // In these rows, full-screen 24-bit colour gives X8R8G8B8 even with 8 alpha bits and 16-bit
    // gives R5G6B5; 16 depth bits give D16, 24 give D24X8 and 8 stencil bits give D24S8; no depth
    // and no stencil turns automatic depth off; the immediate interval appears only in full screen
    // without vertical sync; and pillar boxing selects the copy swap effect.
    const struct
    {
        bool fullScreen;
        int colour, alpha, depth, stencil;
        bool vsync, pillar;
        D3DFORMAT backBuffer;
        BOOL autoDepth;
        D3DFORMAT depthFormat;
        UINT interval;
        D3DSWAPEFFECT swap;
    } cases[] = {
        {true, 24, 8, 0, 0, false, false, D3DFMT_X8R8G8B8, FALSE, D3DFMT_UNKNOWN, D3DPRESENT_INTERVAL_IMMEDIATE,
         D3DSWAPEFFECT_DISCARD},
        {true, 16, 0, 16, 0, true, false, D3DFMT_R5G6B5, TRUE, D3DFMT_D16, 0, D3DSWAPEFFECT_DISCARD},
        {true, 24, 0, 24, 0, true, true, D3DFMT_X8R8G8B8, TRUE, D3DFMT_D24X8, 0, D3DSWAPEFFECT_COPY},
        {false, 16, 0, 0, 8, false, false, D3DFMT_A8R8G8B8, TRUE, D3DFMT_D24S8, 0, D3DSWAPEFFECT_DISCARD},
        {false, 24, 8, 16, 0, false, true, D3DFMT_A8R8G8B8, TRUE, D3DFMT_D16, 0, D3DSWAPEFFECT_COPY},
    };
    for (const auto& c : cases)
    {
        CParams params;
        params.m_bFullScreen = c.fullScreen;
        params.m_nColorBits = c.colour;
        params.m_nAlphaBits = c.alpha;
        params.m_nDepthBits = c.depth;
        params.m_nStencilBits = c.stencil;
        params.m_bVerticalSync = c.vsync;
        params.m_bPillarBoxed = c.pillar;
        params.m_nPresentationWidth = 640;
        params.m_nPresentationHeight = 480;
        // A window takes the desktop's format, whatever the parameters say.
        const D3DPRESENT_PARAMETERS present = CGraphics_D3D8::MakePresentParameters(params, D3DFMT_A8R8G8B8);
        EXPECT_EQ(present.BackBufferFormat, c.backBuffer);
        EXPECT_EQ(present.EnableAutoDepthStencil, c.autoDepth);
        EXPECT_EQ(present.AutoDepthStencilFormat, c.depthFormat);
        EXPECT_EQ(present.FullScreen_PresentationInterval, c.interval);
        EXPECT_EQ(present.SwapEffect, c.swap);
        // In every case, Windowed is the inverse of full screen, and the back buffer keeps the 640
        // presentation width and a count of 1.
        EXPECT_EQ(present.Windowed, c.fullScreen ? FALSE : TRUE);
        EXPECT_EQ(present.BackBufferWidth, 640u);
        EXPECT_EQ(present.BackBufferCount, 1u);
    }
}

// A normal start in a 200 x 150 window, with no injected failure.
TEST_F(D3D8Driver, StartsAndLogsTheAdapterCapsAndFormats)
{
    Tests::CLogCapture log;
    ASSERT_TRUE(Start(Window32(200, 150)));
    EXPECT_TRUE(log.Contains("CGraphics_D3D8::Direct3DCreate8() : OK"));
    EXPECT_TRUE(log.Contains("MaxTextureWidth : "));
    EXPECT_TRUE(log.Contains("CGraphics_D3D8::CreateDevice() : S_OK"));
    // 67108864 bytes is 64 x 2^20.
    EXPECT_TRUE(log.Contains("Available Texture Memory : 67108864"));
    EXPECT_TRUE(log.Contains("TestD3D() : OK"));
    // The quad index capacity set up at start-up.
    EXPECT_EQ(m_pGraphics->GetQuadCapacity(), 2048);
    // A8R8G8B8 among the formats, with the masks of the table.
    bool found = false;
    // Every listed format must be a CTextureFormat_D3D8, and at least one of them must carry
    // A8R8G8B8.
    for (int i = 0; i < m_pGraphics->GetTextureFormatCount(); ++i)
    {
        const auto* format = dynamic_cast<const CTextureFormat_D3D8*>(m_pGraphics->GetTextureFormat(i).Get());
        ASSERT_NE(format, nullptr);
        found = found || format->GetD3DFormat() == D3DFMT_A8R8G8B8;
    }
    EXPECT_TRUE(found);
    // Without injected failures, the device is created with hardware vertex processing.
    EXPECT_EQ(Platform::GetD3D8LastBehaviourFlags(), D3DCREATE_HARDWARE_VERTEXPROCESSING);
}

TEST_F(D3D8Driver, FallsBackToSoftwareVertexProcessing)
{
    // Makes creation with hardware vertex processing fail, so start-up logs that attempt and
    // retries with software vertex processing.
    Platform::SetD3D8HardwareVertexProcessingFails(true);
    Tests::CLogCapture log;
    ASSERT_TRUE(Start(Window32(200, 150)));
    EXPECT_TRUE(log.Contains("CGraphics_D3D8::CreateDevice() : [HARDWARE_VERTEXPROCESSING] : Unknown HRESULT"));
    EXPECT_EQ(Platform::GetD3D8LastBehaviourFlags(), D3DCREATE_SOFTWARE_VERTEXPROCESSING);
}

TEST_F(D3D8Driver, ADeviceThatCannotRenderWindowedEndsInFullScreen)
{
    // A device without windowed rendering turns a windowed request into full screen, both in the
    // kept parameters and in the present parameters.
    Platform::SD3D8CapsSwitch caps;
    caps.noWindowedRendering = true;
    Platform::SetD3D8Caps(caps);
    ASSERT_TRUE(Start(Window32(640, 480)));
    EXPECT_TRUE(m_pGraphics->GetParams().m_bFullScreen);
    EXPECT_EQ(m_pGraphics->GetPresentParameters().Windowed, FALSE);
}

// Each case removes a blend capability or refuses a set of formats, and start-up must then fail
// with the given log line and no device.
TEST_F(D3D8Driver, CheckDriverRefusesWithItsLogLines)
{
    const struct
    {
        DWORD srcRemoved;
        DWORD destRemoved;
        std::vector<D3DFORMAT> refused;
        const char* line;
    } cases[] = {
        {D3DPBLENDCAPS_SRCALPHA, 0, {}, "Checking for SrcBlendCaps : SRCALPHA : FAILED"},
        {0, D3DPBLENDCAPS_INVSRCALPHA, {}, "Checking for DestBlendCaps : INVSRCALPHA : FAILED"},
        {0, 0, {D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5, D3DFMT_DXT1, D3DFMT_DXT2, D3DFMT_DXT3, D3DFMT_DXT4,
                D3DFMT_DXT5},
         "There are no available alpha texture formats"},
        {0, 0, {D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5, D3DFMT_X8R8G8B8, D3DFMT_R8G8B8, D3DFMT_R5G6B5,
                D3DFMT_DXT1, D3DFMT_DXT2, D3DFMT_DXT3, D3DFMT_DXT4, D3DFMT_DXT5},
         "There are no available texture formats"},
    };
    // The third case refuses the alpha formats, while X8R8G8B8, R8G8B8 and R5G6B5 remain; the
    // fourth refuses those as well, so no format is left.
    for (const auto& c : cases)
    {
        // The switch is built fresh in each pass, so it holds only this case's removals.
        Platform::SD3D8CapsSwitch caps;
        caps.srcBlendCapsRemoved = c.srcRemoved;
        caps.destBlendCapsRemoved = c.destRemoved;
        Platform::SetD3D8Caps(caps);
        Platform::SetD3D8RefusedFormats(c.refused);
        Tests::CLogCapture log;
        EXPECT_FALSE(Start(Window32(200, 150))) << c.line;
        EXPECT_TRUE(log.Contains(c.line)) << c.line;
        EXPECT_EQ(m_pGraphics->GetDevice(), nullptr);
        // After a failed start, the driver is replaced by a new one on the same window with
        // hardware set again, so the next case starts from a driver that has never started.
        m_pGraphics->Destroy();
        m_pGraphics = std::make_unique<CGraphics_D3D8>(m_pWindow.get());
        m_pGraphics->SetHardware(true);
    }
}

TEST_F(D3D8Driver, TooLittleFreeVideoMemoryRefusesTheDevice)
{
    // The unary plus turns the captureless lambda into a plain function pointer; it reports 64 MiB
    // in total and 8 MiB free.
    SetVideoMemoryQuery(+[](DWORD& total, DWORD& free) {
        total = 64u << 20;
        free = 8u << 20;
        return true;
    });
    // A 16 MiB minimum against 8 MiB free makes start-up refuse; the log gives the byte counts
    // 67108864, 8388608 and 16777216.
    m_pGraphics->SetMinimumFreeVideoMemory(16u << 20);
    Tests::CLogCapture log;
    EXPECT_FALSE(Start(Window32(200, 150)));
    EXPECT_TRUE(log.Contains("Total Video Memory (local) : 67108864"));
    EXPECT_TRUE(log.Contains("Free Video Memory (local) : 8388608"));
    EXPECT_TRUE(log.Contains("Not enough free video memory (Free : 8388608, Minimum : 16777216, Total : 67108864)"));
    EXPECT_EQ(m_pGraphics->GetDevice(), nullptr);
}

TEST_F(D3D8Driver, QuadsSplitAtTheIndexBuffersCapacity)
{
    ASSERT_TRUE(Start(Window32(200, 150)));
    // 20000 vertices of 28 bytes in the sprite format: room for 5000 quads of four vertices.
    ref_ptr<CVertexBuffer> vertices = m_pGraphics->CreateVertexBuffer(20000, 28, VERTEX_FORMAT_SPRITE, true);
    Platform::ClearD3D8DrawCalls();
    // 5000 quads exceed the 2048-quad index capacity, so the draw splits into 2048 + 2048 + 904
    // quads.
    m_pGraphics->DrawPrimitive(PRIM_QUAD_LIST, vertices, 0, 5000, nullptr);
    const std::vector<Platform::SD3D8DrawCall>& calls = Platform::GetD3D8DrawCalls();
    ASSERT_EQ(calls.size(), 3u);
    const UINT bases[] = {0, 8192, 16384};
    const UINT quads[] = {2048, 2048, 904};
    for (size_t i = 0; i < 3; ++i)
    {
        // Each part is an indexed call whose base vertex advances by 2048 x 4 = 8192, and which
        // draws two triangles and four vertices per quad.
        EXPECT_TRUE(calls[i].indexed);
        EXPECT_EQ(calls[i].baseVertexIndex, bases[i]);
        EXPECT_EQ(calls[i].primitiveCount, quads[i] * 2);
        EXPECT_EQ(calls[i].vertexCount, quads[i] * 4);
    }
    // An indexed triangle list starts at index first x 3.
    ref_ptr<CIndexBuffer> indices = m_pGraphics->CreateIndexBuffer(INDEX_FORMAT_16, 30, false);
    Platform::ClearD3D8DrawCalls();
    // A triangle list from primitive 2 with three primitives over an index buffer starts at index
    // 2 x 3 = 6.
    m_pGraphics->DrawPrimitive(PRIM_TRIANGLE_LIST, vertices, 2, 3, indices);
    ASSERT_EQ(Platform::GetD3D8DrawCalls().size(), 1u);
    EXPECT_EQ(Platform::GetD3D8DrawCalls()[0].start, 6u);
    EXPECT_EQ(Platform::GetD3D8DrawCalls()[0].primitiveCount, 3u);
}

TEST_F(D3D8Driver, AFirstPrimitivePastThirtyTwoBitsDrawsNothingRatherThanAnotherPart)
{
    ASSERT_TRUE(Start(Window32(200, 150)));
    ref_ptr<CVertexBuffer> vertices = m_pGraphics->CreateVertexBuffer(20000, 28, VERTEX_FORMAT_SPRITE, true);
    ref_ptr<CIndexBuffer> indices = m_pGraphics->CreateIndexBuffer(INDEX_FORMAT_16, 30, false);
    // Each first below times the vertices or indices of a primitive is 2^32 plus a small number.
    const struct
    {
        int type;
        int first;
        bool indexed;
    } cases[] = {
        {PRIM_QUAD_LIST, 1 << 30, false},
        {PRIM_TRIANGLE_LIST, 0x55555556, false},
        {PRIM_TRIANGLE_LIST, 0x55555556, true},
    };
    // 1 << 30 quads times 4 vertices is exactly 2^32, and 0x55555556 triangles times 3 is 2^32 +
    // 2. Wrapped to 32 bits, these would start at vertex 0 or at vertex or index 2, so the driver
    // must make no draw call at all.
    for (const auto& c : cases)
    {
        Platform::ClearD3D8DrawCalls();
        m_pGraphics->DrawPrimitive(c.type, vertices, c.first, 1, c.indexed ? indices : nullptr);
        EXPECT_TRUE(Platform::GetD3D8DrawCalls().empty()) << c.type << " from " << c.first;
    }
}

TEST_F(D3D8Driver, StatesMapOntoTheDevice)
{
    ASSERT_TRUE(Start(Window32(200, 150)));
    DWORD value = 0;
    // Reference 0.5 arrives on the device as 127, and CMP_GREATER as D3DCMP_GREATER.
    m_pGraphics->SetAlphaTest(CMP_GREATER, 0.5f);
    Device()->GetRenderState(D3DRS_ALPHAFUNC, &value);
    EXPECT_EQ(value, DWORD(D3DCMP_GREATER));
    Device()->GetRenderState(D3DRS_ALPHAREF, &value);
    EXPECT_EQ(value, 127u);
    // The source factor is set on the device directly first, which shows that
    // BLEND_UNCHANGED_SOURCE leaves it at ONE while the destination becomes INVSRCALPHA.
    Device()->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    m_pGraphics->SetBlendFunc(BLEND_SRC_ALPHA, BLEND_INV_SRC_ALPHA, BLEND_UNCHANGED_SOURCE);
    Device()->GetRenderState(D3DRS_SRCBLEND, &value);
    EXPECT_EQ(value, DWORD(D3DBLEND_ONE));
    Device()->GetRenderState(D3DRS_DESTBLEND, &value);
    EXPECT_EQ(value, DWORD(D3DBLEND_INVSRCALPHA));
    Tests::CLogCapture log;
    // A state the driver cannot map is only logged, by its number.
    m_pGraphics->gSwitch(RS_NORMALIZE, true);
    EXPECT_TRUE(log.Contains("CGraphics_D3D8::gSwitch(7) : Undefined value"));
}

// While the device is lost, each gBeginScene fails; once a reset is possible the scene begins
// again, the lost time goes back to the application, and the device objects are rebuilt.
TEST_F(D3D8Driver, RecoversFromALostDeviceWithoutMovingTheGameClock)
{
    ASSERT_TRUE(Start(Window32(200, 150)));
    ASSERT_TRUE(m_pGraphics->gBeginScene());
    m_pGraphics->gEndScene();
    Platform::SetD3D8CooperativeLevel(D3DERR_DEVICELOST);
    EXPECT_FALSE(m_pGraphics->gBeginScene());
    // The game clock moves on while the device is lost; recovery must hand back exactly this
    // amount through the application's shift calls.
    m_Application.clock += 10000000;
    EXPECT_FALSE(m_pGraphics->gBeginScene());
    Platform::SetD3D8CooperativeLevel(D3DERR_DEVICENOTRESET);
    // Cleared so that the search below sees only the calls made during recovery.
    m_Application.calls.clear();
    ASSERT_TRUE(m_pGraphics->gBeginScene());
    int64_t shifted = 0;
    for (int64_t shift : m_Application.shifts)
        shifted += shift;
    // The shifts may come in several calls, but they must total the 10000000 that passed while the
    // device was lost.
    EXPECT_EQ(shifted, 10000000);
    // The device objects came back (Reset refuses while a default-pool one lives) and the
    // application heard of it.
    EXPECT_NE(std::find(m_Application.calls.begin(), m_Application.calls.end(), "OnGraphicsRestore"),
              m_Application.calls.end());
    // The quad capacity is 2048 again, a frame is in progress, and the recorded lost time is
    // cleared.
    EXPECT_EQ(m_pGraphics->GetQuadCapacity(), 2048);
    EXPECT_FALSE(m_pGraphics->IsFrameEnded());
    EXPECT_EQ(CGraphics_D3D8::GetDeviceLostTime(), 0);
    m_pGraphics->gEndScene();
}

TEST_F(D3D8Driver, AFailedModeChangeRestoresThePreviousMode)
{
    ASSERT_TRUE(Start(Window32(200, 150)));
    Tests::CLogCapture log;
    // The next device reset fails once, so the first mode change reports failure and falls back to
    // the previous 200-wide mode; the second attempt resets normally.
    Platform::SetD3D8ResetFailures(1);
    EXPECT_FALSE(m_pGraphics->ChangeVideoMode(Window32(320, 240)));
    EXPECT_TRUE(log.Contains("Trying to restore previous mode"));
    EXPECT_EQ(m_pGraphics->GetParams().m_nWidth, 200);
    EXPECT_TRUE(m_pGraphics->ChangeVideoMode(Window32(320, 240)));
    // The successful change reaches the device's back buffer.
    EXPECT_EQ(m_pGraphics->GetPresentParameters().BackBufferWidth, 320u);
}

TEST_F(D3D8Driver, TheRenderQueueDrawsWhileTheTexturesReloadAfterAModeChange)
{
    // The game shows the loading screen's progress while the textures reload after its options
    // change the video mode: the queue's vertex buffer must be back by then.
    ASSERT_TRUE(Start(Window32(200, 150)));
    CRenderQueue& queue = m_pGraphics->GetRenderQueue();
    ASSERT_TRUE(queue.CreateVertexBuffer());
    int written = 0;
    // Runs in the restore callback during ChangeVideoMode: it locks and zeroes four 28-byte
    // vertices of the queue's buffer, which needs that buffer to exist again by then.
    m_Application.onRestore = [&] {
        ref_ptr<CVertexBuffer> buffer = queue.GetVertexBuffer();
        buffer->Lock(0, 4 * 28, true);
        std::memset(buffer->GetLockedPointer(), 0, 4 * 28);
        buffer->Unlock();
        ++written;
    };
    EXPECT_NO_THROW(EXPECT_TRUE(m_pGraphics->ChangeVideoMode(Window32(320, 240))));
    // Exactly one restore callback per mode change.
    EXPECT_EQ(written, 1);
    // Cleared because the callback captures locals of this test by reference.
    m_Application.onRestore = nullptr;
    queue.ReleaseVertexBuffer();
}

// Level `level` of a driver texture as 0xAARRGGBB (an A8R8G8B8 texture).
std::vector<uint32_t> TextureLevel(IDirect3DTexture8* texture, UINT level, UINT& width)
{
    D3DSURFACE_DESC desc{};
    EXPECT_EQ(texture->GetLevelDesc(level, &desc), D3D_OK);
    EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
    width = desc.Width;
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Rows are copied one at a time, because the locked pitch can be wider than Width x 4 bytes.
    std::vector<uint32_t> texels(size_t(desc.Width) * desc.Height);
    for (UINT y = 0; y < desc.Height; ++y)
        std::memcpy(&texels[size_t(y) * desc.Width], static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch,
                    size_t(desc.Width) * 4);
    texture->UnlockRect(level);
    return texels;
}

// Builds a driver texture from a bitmap and keeps the bitmap's pixels, so a test can change them
// and upload a part again; the cast gives null when the texture is not a Direct3D 8 one.
ref_ptr<CHardwareTexture_D3D8> MakeDriverTexture(CGraphics& graphics, CBitmap* bitmap, bool mipmaps)
{
    STextureDescription description;
    description.m_pBitmap = bitmap;
    description.m_bFreeBitmapPixels = false;
    description.m_bBuildMipmaps = mipmaps;
    ref_ptr<CHardwareTexture> texture = graphics.CreateHardwareTexture(description);
    return dynamic_cast<CHardwareTexture_D3D8*>(texture.Get());
}

TEST_F(D3D8Driver, UpdateRectWritesTheRectanglesOwnPlace)
{
    ASSERT_TRUE(Start(Window32(64, 48)));
    ref_ptr<CBitmap> bitmap = DriverTest::MakeBitmap(32, 32, DriverTest::PatternTexel);
    ref_ptr<CHardwareTexture_D3D8> texture = MakeDriverTexture(*m_pGraphics, bitmap.Get(), false);
    ASSERT_TRUE(texture && texture->GetTexture());
    // Paints columns 8 to 15 of rows 4 to 11 white, in the bitmap only; the texture sees the
    // change through UpdateRect.
    for (int y = 4; y < 12; ++y)
        std::memset(bitmap->GetPixels() + (y * 32 + 8) * 4, 0xFF, 8 * 4);
    // The right and bottom edges of (8, 4)-(16, 12) are exclusive: texel (15, 11) changes, while
    // (8, 12) and (7, 4) keep the pattern.
    texture->UpdateRect(Engine::Geometry::CRect(8, 4, 16, 12));
    UINT width = 0;
    const std::vector<uint32_t> texels = TextureLevel(texture->GetTexture(), 0, width);
    ASSERT_EQ(width, 32u);
    EXPECT_EQ(texels[4 * 32 + 8], 0xFFFFFFFFu);
    EXPECT_EQ(texels[11 * 32 + 15], 0xFFFFFFFFu);
    // Outside the rectangle, the top-left corner too, the pattern stays.
    EXPECT_EQ(texels[0], DriverTest::PatternTexel(0, 0));
    EXPECT_EQ(texels[4 * 32 + 7], DriverTest::PatternTexel(7, 4));
    EXPECT_EQ(texels[12 * 32 + 8], DriverTest::PatternTexel(8, 12));
}

TEST_F(D3D8Driver, TexturesHaveOneLevelUnlessMipmapsAreAskedForThenAFilledChain)
{
    ASSERT_TRUE(Start(Window32(64, 48)));
    ref_ptr<CBitmap> bitmap = DriverTest::MakeBitmap(32, 32, DriverTest::PatternTexel);
    ref_ptr<CHardwareTexture_D3D8> plain = MakeDriverTexture(*m_pGraphics, bitmap.Get(), false);
    // Without mipmaps there is a single level; with them, a 32 x 32 texture has levels of 32, 16,
    // 8, 4, 2 and 1, which is six.
    EXPECT_EQ(plain->GetTexture()->GetLevelCount(), 1u);
    ref_ptr<CHardwareTexture_D3D8> mipmapped = MakeDriverTexture(*m_pGraphics, bitmap.Get(), true);
    ASSERT_EQ(mipmapped->GetTexture()->GetLevelCount(), 6u);
    UINT width = 0;
    const std::vector<uint32_t> top = TextureLevel(mipmapped->GetTexture(), 0, width);
    const std::vector<uint32_t> next = TextureLevel(mipmapped->GetTexture(), 1, width);
    ASSERT_EQ(width, 16u);
    // Samples every fifth row and every third column of level 1, in each of the four bytes.
    for (int y = 0; y < 16; y += 5)
        for (int x = 0; x < 16; x += 3)
            for (int shift : {0, 8, 16, 24})
            {
                uint32_t sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        sum += (top[size_t(y * 2 + dy) * 32 + size_t(x * 2 + dx)] >> shift) & 0xFF;
                // Each byte must be the rounded mean of the 2 x 2 block above it; for example, 10,
                // 11, 11 and 12 sum to 44, and (44 + 2) / 4 gives 11.
                EXPECT_EQ((next[size_t(y) * 16 + size_t(x)] >> shift) & 0xFF, (sum + 2) / 4) << x << ", " << y;
            }
}

TEST_F(D3D8Driver, PillarBoxedFullScreenPresentsTheLogicalPictureBetweenBlackBars)
{
    // The desktop is 960 x 540, 640 x 480 is also on offer, and aspect-preserving full screen is
    // allowed, so a 640 x 480 full-screen request is pillar-boxed on the desktop mode.
    Platform::SetDisplayModeList({{960, 540, 32, 60}, {640, 480, 32, 60}});
    Platform::SetDesktopDisplayMode(Platform::SDisplayMode{960, 540, 32, 60});
    m_pGraphics->SetAllowAspectPreservingFullScreen(true);
    CParams params = Window32(640, 480);
    params.m_bFullScreen = true;
    ASSERT_TRUE(Start(params));
    const CParams& shown = m_pGraphics->GetParams();
    ASSERT_TRUE(shown.m_bPillarBoxed);
    // Pillar boxing uses the copy swap effect and a back buffer of the desktop's width.
    EXPECT_EQ(m_pGraphics->GetPresentParameters().SwapEffect, D3DSWAPEFFECT_COPY);
    EXPECT_EQ(m_pGraphics->GetPresentParameters().BackBufferWidth, 960u);
    ASSERT_TRUE(m_pGraphics->gBeginScene());
    m_pGraphics->SetClearColor(Engine::CColor(1.0f, 0.0f, 0.0f, 1.0f));
    m_pGraphics->gClear(CLEAR_COLOR);
    m_pGraphics->gEndScene();
    m_pGraphics->gFlipBuffers();
    IDirect3DSurface8* front = nullptr;
    // After the red frame is presented, the front buffer is copied into a 960 x 540 image surface
    // so it can be read.
    ASSERT_EQ(Device()->CreateImageSurface(960, 540, D3DFMT_A8R8G8B8, &front), D3D_OK);
    ASSERT_EQ(Device()->GetFrontBuffer(front), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(front->LockRect(&locked, nullptr, 0), D3D_OK);
    // Reads one pixel of the locked copy, without its alpha byte.
    auto pixel = [&](int x, int y) {
        uint32_t value = 0;
        std::memcpy(&value, static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
        return value & 0xFFFFFF;
    };
    // The 640 x 480 picture scaled into (120, 0) - (840, 540).
    EXPECT_EQ(pixel(60, 270), 0u);
    // The scale is 540 / 480 = 1.125, so the picture is 720 wide, with (960 - 720) / 2 = 120 black
    // columns on each side; column 119 is black and column 121 is red.
    EXPECT_EQ(pixel(119, 10), 0u);
    EXPECT_EQ(pixel(121, 10), 0xFF0000u);
    EXPECT_EQ(pixel(480, 270), 0xFF0000u);
    EXPECT_EQ(pixel(838, 530), 0xFF0000u);
    EXPECT_EQ(pixel(900, 270), 0u);
    front->UnlockRect();
    front->Release();
}

// With the platform's own modes on the 1024 x 768 desktop, a full-screen device of 800 x 600 shows
// its window in that mode: the picture fills the screen, scaled.
TEST_F(D3D8Driver, FullScreenOnALargerDesktopShowsThePictureScaledAndTheMouseComesBack)
{
    // Goes back to the platform's own display modes, so the desktop is not one set by an earlier
    // test.
    Platform::ResetDisplaySwitches();
    CParams params = Window32(800, 600);
    params.m_bFullScreen = true;
    ASSERT_TRUE(Start(params));
    EXPECT_EQ(m_pGraphics->GetPresentParameters().Windowed, FALSE);
    // The X screen is read back so the check sees what is actually shown; the width and height it
    // fills in are not used here.
    CrossDriverScenes::CheckScaledFullScreen(*m_pGraphics, m_pWindow->GetHandle(), m_Application,
                                             []()
                                             {
                                                 int width = 0, height = 0;
                                                 return Tests::ReadXScreen(width, height);
                                             });
    // Back in a window, the window has the picture's size again.
    ASSERT_TRUE(m_pGraphics->ChangeVideoMode(Window32(800, 600)));
    SDL_Window* sdl = Platform::GetSdlWindow(m_pWindow->GetHandle());
    // Back in a window, SDL's full-screen flag must be gone.
    EXPECT_FALSE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN);
    int width = 0, height = 0;
    SDL_GetWindowSize(sdl, &width, &height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
}

} // namespace
