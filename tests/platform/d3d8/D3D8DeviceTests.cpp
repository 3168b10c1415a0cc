// The Direct3D 8 stand-in at its interfaces, on a window of the Direct3D 8 class under Xvfb with
// Mesa's software rasteriser: the pixel rule of pre-transformed vertices, colour byte order, each
// texture format's locks and channels, Reset's refusals, true reference counts, device loss, the
// caps and format switches, and the box-filtered mipmap chain of D3DX.
#include "tests/platform/d3d8/SurfacePixels.h"
#include "tests/platform/windows/UiTestSupport.h"

#include "platform/d3d8/D3DX8.h"
#include "platform/wgl/Wgl.h"


#include <cstring>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#include <iterator>
#include <memory>
#include <vector>

namespace
{

// Each test gets one window, one IDirect3D8 object and one device, all held in the members below.
// Open always releases what an earlier Open left before it creates new ones. Tests that release
// the device or the Direct3D object themselves set the member to nullptr, so Close does not
// release it a second time.
class D3D8Device : public PlatformTest::CX11VideoTest
{
protected:
    void TearDown() override
    {
        // Closing comes before the switches are reset, so the device is gone before the caps,
        // format, failure and cooperative-level switches a test set go back to their defaults.
        // Those switches never carry into the next test.
        Close();
        Platform::ResetD3D8Switches();
        PlatformTest::CX11VideoTest::TearDown();
    }

    // A window of the Direct3D 8 class with a client area of width x height and a windowed device
    // drawing into it.
    bool Open(int width, int height, DWORD behaviour = D3DCREATE_HARDWARE_VERTEXPROCESSING,
              D3DSWAPEFFECT swapEffect = D3DSWAPEFFECT_DISCARD)
    {
        // A second Open in one test drops the first device and window. The scene helper and the
        // resize loop below open twice in one test and rely on this.
        Close();
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = &DefWindowProcA;
        windowClass.lpszClassName = "Direct3D8 Rendering Class";
        // The result is not checked, so a second Open in the same process goes on to
        // CreateWindowExA with the same class name whether or not this registration succeeded.
        RegisterClassA(&windowClass);
        // WS_POPUP gives the window no frame, so its client area is exactly width by height. That
        // is the back buffer size set below and the size the read-back helpers are given.
        m_hWindow = CreateWindowExA(0, "Direct3D8 Rendering Class", "", WS_POPUP | WS_VISIBLE, 0, 0, width, height,
                                    nullptr, nullptr, nullptr, nullptr);
        m_pDirect3D = Direct3DCreate8(D3D_SDK_VERSION);
        // On failure whatever was already created stays in the members. The next Open or TearDown
        // releases it through Close.
        if (!m_hWindow || !m_pDirect3D)
            return false;
        // m_Present keeps the parameters of the last Open. Tests copy it and change single fields
        // to call Reset with the same device.
        m_Present = D3DPRESENT_PARAMETERS{};
        m_Present.BackBufferWidth = UINT(width);
        m_Present.BackBufferHeight = UINT(height);
        m_Present.BackBufferFormat = D3DFMT_X8R8G8B8;
        m_Present.BackBufferCount = 1;
        m_Present.SwapEffect = swapEffect;
        m_Present.Windowed = TRUE;
        // The result only says whether CreateDevice returned D3D_OK. Callers that go on after a
        // failure check m_pDevice before they use it.
        return m_pDirect3D->CreateDevice(0, D3DDEVTYPE_HAL, m_hWindow, behaviour, &m_Present, &m_pDevice) == D3D_OK;
    }
    // The device is released before the Direct3D object it holds, and the window is destroyed
    // last.
    void Close()
    {
        if (m_pDevice)
            m_pDevice->Release();
        if (m_pDirect3D)
            m_pDirect3D->Release();
        // Clearing the pointers makes Close a no-op the second time, as when Open closes and
        // TearDown closes again.
        m_pDevice = nullptr;
        m_pDirect3D = nullptr;
        if (m_hWindow)
            DestroyWindow(m_hWindow);
        m_hWindow = nullptr;
    }

    // The back buffer's pixels as 0xAARRGGBB, rows from the top, through an image surface.
    std::vector<uint32_t> ReadBackBuffer(int width, int height)
    {
        // GetBackBuffer and CreateImageSurface each hand out a reference, and both are released
        // before returning. A Reset later in the test is refused while a back buffer reference is
        // still held.
        IDirect3DSurface8* back = nullptr;
        IDirect3DSurface8* image = nullptr;
        EXPECT_EQ(m_pDevice->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
        EXPECT_EQ(m_pDevice->CreateImageSurface(UINT(width), UINT(height), D3DFMT_A8R8G8B8, &image), D3D_OK);
        const RECT whole{0, 0, width, height};
        const POINT origin{0, 0};
        // The back buffer is X8R8G8B8, so it is copied whole into an A8R8G8B8 image surface first.
        // ImageSurfacePixels then returns it row by row from the top, width by height values.
        EXPECT_EQ(m_pDevice->CopyRects(back, &whole, 1, image, &origin), D3D_OK);
        std::vector<uint32_t> pixels = Tests::ImageSurfacePixels(image, width, height);
        image->Release();
        back->Release();
        return pixels;
    }

    // The window's picture after the last present, as 0xRRGGBB, through GetFrontBuffer.
    std::vector<uint32_t> FrontBufferRgb(int width, int height)
    {
        IDirect3DSurface8* front = nullptr;
        // GetFrontBuffer fills a caller-made A8R8G8B8 surface, so the surface must be as large as
        // the window's client area. The resize test passes 80 by 60 for that reason.
        EXPECT_EQ(m_pDevice->CreateImageSurface(UINT(width), UINT(height), D3DFMT_A8R8G8B8, &front), D3D_OK);
        // If the surface could not be made, an empty vector comes back. A later size comparison
        // then fails instead of the test reading from a null surface.
        if (!front)
            return {};
        EXPECT_EQ(m_pDevice->GetFrontBuffer(front), D3D_OK);
        std::vector<uint32_t> pixels = Tests::ImageSurfacePixels(front, width, height);
        front->Release();
        return Rgb(pixels);
    }

    // The vector is taken by value, masked in place to 0xRRGGBB and returned. Pictures compare by
    // colour only, whatever alpha the read-back holds.
    static std::vector<uint32_t> Rgb(std::vector<uint32_t> pixels)
    {
        for (uint32_t& pixel : pixels)
            pixel &= 0xFFFFFF;
        return pixels;
    }

    // The layout matches D3DFVF_XYZRHW | D3DFVF_DIFFUSE: four floats and a DWORD, 20 bytes. That
    // is the stride the wrap test sets by hand.
    struct SColouredVertex
    {
        float x, y, z, rhw;
        D3DCOLOR colour;
    };

    // Draws pretransformed, coloured triangles (a triangle list) from a managed vertex buffer.
    HRESULT DrawColouredTriangles(const SColouredVertex* vertices, UINT triangles)
    {
        IDirect3DVertexBuffer8* buffer = nullptr;
        // A triangle list takes three vertices per triangle, so two triangles copy 2 x 3 x 20 =
        // 120 bytes. The caller's array must hold at least that many vertices.
        const UINT bytes = UINT(sizeof(SColouredVertex)) * 3 * triangles;
        EXPECT_EQ(m_pDevice->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, D3DFVF_XYZRHW | D3DFVF_DIFFUSE,
                                                D3DPOOL_MANAGED, &buffer),
                  D3D_OK);
        if (!buffer)
            return D3DERR_INVALIDCALL;
        BYTE* data = nullptr;
        EXPECT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
        std::memcpy(data, vertices, bytes);
        buffer->Unlock();
        // In Direct3D 8 an FVF code passed as the vertex shader selects the fixed-function
        // pipeline with that vertex layout.
        m_pDevice->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
        m_pDevice->SetStreamSource(0, buffer, sizeof(SColouredVertex));
        // Stage 0 is cleared so a texture bound by an earlier draw does not change the plain
        // vertex colours.
        m_pDevice->SetTexture(0, nullptr);
        const HRESULT result = m_pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, triangles);
        // The stream is unbound before the buffer is released, so the device is not left pointing
        // at a buffer this helper lets go.
        m_pDevice->SetStreamSource(0, nullptr, 0);
        buffer->Release();
        return result;
    }

    // Draws the texture on stage 0 over the pixels (0, 0) .. (size - 1, size - 1), alpha-blended over
    // what is there, sampled with point filters (and the nearest level when `mipmapped`).
    HRESULT DrawTexturedSquare(IDirect3DTexture8* texture, float size, bool mipmapped)
    {
        struct SVertex
        {
            float x, y, z, rhw;
            D3DCOLOR colour;
            float u, v;
        };
        // Pretransformed pixel centres lie on whole coordinates, so corners at -0.5 and size - 0.5
        // cover exactly pixels 0 to size - 1. For size 8, e is 7.5.
        const float e = size - 0.5f;
        // Two triangles cover the square with u and v from 0 to 1, so the whole texture maps onto
        // size by size pixels.
        const SVertex quad[6] = {{-0.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0, 0}, {e, -0.5f, 0, 1, 0xFFFFFFFF, 1, 0},
                                 {e, e, 0, 1, 0xFFFFFFFF, 1, 1},         {-0.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0, 0},
                                 {e, e, 0, 1, 0xFFFFFFFF, 1, 1},         {-0.5f, e, 0, 1, 0xFFFFFFFF, 0, 1}};
        const DWORD fvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
        IDirect3DVertexBuffer8* buffer = nullptr;
        EXPECT_EQ(m_pDevice->CreateVertexBuffer(sizeof(quad), D3DUSAGE_WRITEONLY, fvf, D3DPOOL_MANAGED, &buffer),
                  D3D_OK);
        if (!buffer)
            return D3DERR_INVALIDCALL;
        BYTE* data = nullptr;
        EXPECT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
        std::memcpy(data, quad, sizeof(quad));
        buffer->Unlock();
        // Source-alpha blending leaves the target unchanged wherever a texel's alpha is zero. The
        // tests of unwritten texels read red back because of this.
        m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        m_pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        m_pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        m_pDevice->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
        m_pDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
        // With MIPFILTER NONE only level 0 is sampled. With POINT, an 8 by 8 texture drawn on 4 by
        // 4 pixels is a 2:1 minification, so point mip selection picks level 1.
        m_pDevice->SetTextureStageState(0, D3DTSS_MIPFILTER, mipmapped ? D3DTEXF_POINT : D3DTEXF_NONE);
        m_pDevice->SetVertexShader(fvf);
        m_pDevice->SetStreamSource(0, buffer, sizeof(SVertex));
        m_pDevice->SetTexture(0, texture);
        const HRESULT result = m_pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2);
        // Texture, stream and blending are put back so that DrawColouredTriangles, which never
        // sets blending, draws unblended afterwards.
        m_pDevice->SetTexture(0, nullptr);
        m_pDevice->SetStreamSource(0, nullptr, 0);
        m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        buffer->Release();
        return result;
    }

    HWND m_hWindow = nullptr;
    IDirect3D8* m_pDirect3D = nullptr;
    IDirect3DDevice8* m_pDevice = nullptr;
    // The fields are set by Open and cleared by Close, and TearDown clears them through Close.
    D3DPRESENT_PARAMETERS m_Present{};
};


TEST_F(D3D8Device, APretransformedQuadCoversExactlyItsPixelsInColourByteOrder)
{
    ASSERT_TRUE(Open(64, 48));
    IDirect3DDevice8* device = m_pDevice;
    // The target is cleared to black first, so the only pixels of colour 0x102030 are the ones the
    // quad drew.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
    const float w = 20;
    const float h = 10;
    // Drawn as a triangle list, corners -0.5 .. w - 0.5.
    const SColouredVertex quad[6] = {{-0.5f, -0.5f, 0, 1, 0xFF102030}, {w - 0.5f, -0.5f, 0, 1, 0xFF102030},
                             {w - 0.5f, h - 0.5f, 0, 1, 0xFF102030}, {-0.5f, -0.5f, 0, 1, 0xFF102030},
                             {w - 0.5f, h - 0.5f, 0, 1, 0xFF102030}, {-0.5f, h - 0.5f, 0, 1, 0xFF102030}};
    ASSERT_EQ(DrawColouredTriangles(quad, 2), D3D_OK);
    const std::vector<uint32_t> pixels = ReadBackBuffer(64, 48);
    int covered = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const uint32_t rgb = pixels[size_t(y) * 64 + size_t(x)] & 0xFFFFFF;
            if (rgb == 0x102030)
                ++covered;
            if (x < 20 && y < 10)
            {
                EXPECT_EQ(rgb, 0x102030u) << x << ", " << y;
            }
        }
    // 20 x 10 = 200. Counting the colour across the whole 64 by 48 buffer shows that no pixel
    // outside the quad was drawn.
    EXPECT_EQ(covered, 200);
}

TEST_F(D3D8Device, ADeviceThatDrewLeavesNothingBehindOnceTheVideoIsShutDown)
{
    // As the game quits: draw, present, release the device and its window, then shut the video
    // down, which closes the display.
    ASSERT_TRUE(Open(64, 48));
    ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
    const SColouredVertex triangle[3] = {
        {0, 0, 0, 1, 0xFF102030}, {30, 0, 0, 1, 0xFF102030}, {0, 20, 0, 1, 0xFF102030}};
    ASSERT_EQ(DrawColouredTriangles(triangle, 1), D3D_OK);
    EXPECT_EQ(m_pDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // The list is taken after drawing and presenting, while the device still exists, and is
    // compared after the shutdown.
    const std::vector<std::string> drivers = Platform::LoadedRenderingDrivers();
    ASSERT_FALSE(drivers.empty());
    Close();
    Platform::ShutdownUserInterface();

    // Mesa's driver still holds what the context's drawing left in its static data.
    EXPECT_EQ(Platform::LoadedRenderingDrivers(), drivers);
#if defined(__SANITIZE_ADDRESS__)
    // The recoverable check reports leaks found so far without ending the process. It is built
    // only under AddressSanitizer.
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}

TEST_F(D3D8Device, DrawsReachingPastTheirBuffersFailWhateverTheNumbersWrapTo)
{
    ASSERT_TRUE(Open(64, 48));
    IDirect3DDevice8* device = m_pDevice;
    const DWORD fvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
    const UINT stride = 20;
    IDirect3DVertexBuffer8* vertices = nullptr;
    // 65536 bytes at stride 20 hold 3276 whole vertices, with 16 bytes over. whole is 3276.
    ASSERT_EQ(device->CreateVertexBuffer(65536, D3DUSAGE_WRITEONLY, fvf, D3DPOOL_MANAGED, &vertices), D3D_OK);
    device->SetVertexShader(fvf);
    device->SetStreamSource(0, vertices, stride);
    // The last whole vertex is in reach, one more is not.
    const UINT whole = 65536 / stride;
    // Vertex 3275 ends at byte 65520, inside the buffer. Vertex 3276 would end at byte 65540, past
    // its end.
    EXPECT_EQ(device->DrawPrimitive(D3DPT_POINTLIST, whole - 1, 1), D3D_OK);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_POINTLIST, whole, 1), D3DERR_INVALIDCALL);
    // 0x55555556 triangles are 2^32 + 2 vertices.
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 0x55555556u), D3DERR_INVALIDCALL);
    // A strip of 0xFFFFFFFF triangles needs 0xFFFFFFFF + 2 vertices. In 32 bits that is 1.
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 0xFFFFFFFFu), D3DERR_INVALIDCALL);
    // (65537 + 2^32 - 1) vertices of 2^32 - 65535 bytes end 2^64 + 65536 bytes in.
    device->SetStreamSource(0, vertices, 0xFFFF0001u);
    // Reduced to 64 bits, the end lands exactly on the 65536-byte buffer size. Only arithmetic
    // that notices the wrap refuses this draw.
    EXPECT_EQ(device->DrawPrimitive(D3DPT_POINTLIST, 65537, 0xFFFFFFFFu), D3DERR_INVALIDCALL);
    // The real stride is set back for the indexed draws below.
    device->SetStreamSource(0, vertices, stride);

    // Indices spanning every 32-bit vertex number: a range of 2^32 vertices.
    IDirect3DIndexBuffer8* indices = nullptr;
    // 12 bytes hold three 32-bit indices, one triangle.
    ASSERT_EQ(device->CreateIndexBuffer(12, 0, D3DFMT_INDEX32, D3DPOOL_MANAGED, &indices), D3D_OK);
    BYTE* data = nullptr;
    ASSERT_EQ(indices->Lock(0, 0, &data, 0), D3D_OK);
    const uint32_t spread[3] = {0, 0xFFFFFFFFu, 1};
    std::memcpy(data, spread, sizeof(spread));
    indices->Unlock();
    device->SetIndices(indices, 0);
    // The arguments are minimum index 0, 3 vertices, start index 0 and one triangle. The indices 0
    // and 0xFFFFFFFF span 2^32 vertices, a count that is 0 in 32 bits.
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 3, 0, 1), D3DERR_INVALIDCALL);
    ASSERT_EQ(indices->Lock(0, 0, &data, 0), D3D_OK);
    const uint32_t near[3] = {0, 2, 1};
    std::memcpy(data, near, sizeof(near));
    indices->Unlock();
    // Indices 0 to 2 with base vertex 0 stay within the 3276 vertices.
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 3, 0, 1), D3D_OK);
    // A base vertex of 3274 moves index 2 to vertex 3276, one past the last whole vertex 3275, so
    // the draw is refused.
    device->SetIndices(indices, whole - 2);
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 3, 0, 1), D3DERR_INVALIDCALL);
    indices->Release();
    vertices->Release();
}

TEST_F(D3D8Device, TheDrawCallRecordStopsGrowingAtItsLimit)
{
    ASSERT_TRUE(Open(64, 48));
    Platform::ClearD3D8DrawCalls();
    // Each call draws zero points but records its start value i. That lets the test see which
    // calls the record kept.
    for (size_t i = 0; i < Platform::D3D8_DRAW_CALL_RECORD_LIMIT + 10; ++i)
        m_pDevice->DrawPrimitive(D3DPT_POINTLIST, UINT(i), 0);
    ASSERT_EQ(Platform::GetD3D8DrawCalls().size(), Platform::D3D8_DRAW_CALL_RECORD_LIMIT);
    // The last entry kept has start limit - 1. The record keeps the first calls and drops the ten
    // that come after the limit.
    EXPECT_EQ(Platform::GetD3D8DrawCalls().back().start, UINT(Platform::D3D8_DRAW_CALL_RECORD_LIMIT - 1));
    // Clearing empties the record, so growth starts again from one entry.
    Platform::ClearD3D8DrawCalls();
    m_pDevice->DrawPrimitive(D3DPT_POINTLIST, 7, 0);
    ASSERT_EQ(Platform::GetD3D8DrawCalls().size(), 1u);
    EXPECT_EQ(Platform::GetD3D8DrawCalls()[0].start, 7u);
}

TEST_F(D3D8Device, CopyRectsRefusesDestinationsOffTheSurface)
{
    ASSERT_TRUE(Open(64, 48));
    IDirect3DSurface8* source = nullptr;
    IDirect3DSurface8* destination = nullptr;
    ASSERT_EQ(m_pDevice->CreateImageSurface(8, 8, D3DFMT_A8R8G8B8, &source), D3D_OK);
    ASSERT_EQ(m_pDevice->CreateImageSurface(8, 8, D3DFMT_A8R8G8B8, &destination), D3D_OK);
    const RECT rect{0, 0, 4, 4};
    // A 4 by 4 rect at (4, 4) ends exactly at the edge of the 8 by 8 surface. (5, 0) overruns by
    // one column and (-1, 0) starts off it. 0x7FFFFFFE plus 4 overflows a 32-bit LONG, so an edge
    // check done by addition must not wrap.
    const POINT points[] = {{4, 4}, {5, 0}, {-1, 0}, {0x7FFFFFFE, 0}, {0, 0x7FFFFFFE}};
    const HRESULT expected[] = {D3D_OK, D3DERR_INVALIDCALL, D3DERR_INVALIDCALL, D3DERR_INVALIDCALL,
                                D3DERR_INVALIDCALL};
    for (size_t i = 0; i < std::size(points); ++i)
        EXPECT_EQ(m_pDevice->CopyRects(source, &rect, 1, destination, &points[i]), expected[i]) << i;
    // left is greater than right, a rect of negative width.
    const RECT reversed{4, 0, 2, 4};
    const POINT origin{0, 0};
    EXPECT_EQ(m_pDevice->CopyRects(source, &reversed, 1, destination, &origin), D3DERR_INVALIDCALL);
    destination->Release();
    source->Release();
}

TEST_F(D3D8Device, EachFormatLocksUnlocksAndDrawsItsOwnChannels)
{
    ASSERT_TRUE(Open(64, 48));
    IDirect3DDevice8* device = m_pDevice;
    // Red, then blue, of each format as its bytes in memory.
    const struct
    {
        D3DFORMAT format;
        int bytes;
        std::vector<uint8_t> red;
        std::vector<uint8_t> blue;
    } cases[] = {
        {D3DFMT_A8R8G8B8, 4, {0x00, 0x00, 0xFF, 0xFF}, {0xFF, 0x00, 0x00, 0xFF}},
        {D3DFMT_X8R8G8B8, 4, {0x00, 0x00, 0xFF, 0x00}, {0xFF, 0x00, 0x00, 0x00}},
        {D3DFMT_R8G8B8, 3, {0x00, 0x00, 0xFF}, {0xFF, 0x00, 0x00}},
        {D3DFMT_R5G6B5, 2, {0x00, 0xF8}, {0x1F, 0x00}},
        {D3DFMT_A1R5G5B5, 2, {0x00, 0xFC}, {0x1F, 0x80}},
        {D3DFMT_A4R4G4B4, 2, {0x00, 0xFF}, {0x0F, 0xF0}},
    };
    struct SVertex
    {
        float x, y, z, rhw;
        D3DCOLOR colour;
        float u, v;
    };
    // The quad covers pixels 0 to 7 and maps the whole 8 by 8 texture onto them one texel per
    // pixel.
    const SVertex quad[6] = {{-0.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0, 0}, {7.5f, -0.5f, 0, 1, 0xFFFFFFFF, 1, 0},
                             {7.5f, 7.5f, 0, 1, 0xFFFFFFFF, 1, 1},   {-0.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0, 0},
                             {7.5f, 7.5f, 0, 1, 0xFFFFFFFF, 1, 1},   {-0.5f, 7.5f, 0, 1, 0xFFFFFFFF, 0, 1}};
    const DWORD fvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
    IDirect3DVertexBuffer8* buffer = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(sizeof(quad), D3DUSAGE_WRITEONLY, fvf, D3DPOOL_MANAGED, &buffer), D3D_OK);
    BYTE* data = nullptr;
    ASSERT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
    std::memcpy(data, quad, sizeof(quad));
    // A second lock while the buffer is locked is refused. So is an unlock of a buffer that is not
    // locked, two lines below.
    EXPECT_EQ(buffer->Lock(0, 0, &data, 0), D3DERR_INVALIDCALL);
    ASSERT_EQ(buffer->Unlock(), D3D_OK);
    EXPECT_EQ(buffer->Unlock(), D3DERR_INVALIDCALL);
    for (const auto& c : cases)
        for (const std::vector<uint8_t>* texel : {&c.red, &c.blue})
        {
            IDirect3DTexture8* texture = nullptr;
            ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, c.format, D3DPOOL_MANAGED, &texture), D3D_OK) << c.format;
            D3DLOCKED_RECT locked{};
            ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
            // The rows are tightly packed: 8 texels times the format's size, for example 24 bytes
            // for R8G8B8.
            EXPECT_EQ(locked.Pitch, 8 * c.bytes);
            EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
            // The copy still steps by locked.Pitch, so it writes every texel whatever the pitch.
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * c.bytes, texel->data(),
                                size_t(c.bytes));
            ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
            EXPECT_EQ(texture->UnlockRect(0), D3DERR_INVALIDCALL);
            device->SetVertexShader(fvf);
            device->SetStreamSource(0, buffer, sizeof(SVertex));
            device->SetTexture(0, texture);
            ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
            // Blending is off here, so the X formats and A8R8G8B8 show their colour whatever the
            // alpha byte holds. Pixel (3, 3) lies inside the 8 by 8 quad.
            const uint32_t shown = ReadBackBuffer(8, 8)[size_t(3) * 8 + 3] & 0xFFFFFF;
            EXPECT_EQ(shown, texel == &c.red ? 0xFF0000u : 0x0000FFu) << "format " << c.format;
            device->SetTexture(0, nullptr);
            // After SetTexture(0, nullptr) the count must reach 0, so the device keeps no
            // reference to a texture it no longer binds.
            EXPECT_EQ(texture->Release(), 0u);
        }
    buffer->Release();
}

TEST_F(D3D8Device, ResetIsRefusedWhileADefaultPoolResourceOrTheBackBufferIsHeld)
{
    ASSERT_TRUE(Open(64, 48));
    IDirect3DVertexBuffer8* buffer = nullptr;
    ASSERT_EQ(m_pDevice->CreateVertexBuffer(64, D3DUSAGE_WRITEONLY, D3DFVF_XYZRHW, D3DPOOL_DEFAULT, &buffer), D3D_OK);
    IDirect3DIndexBuffer8* managed = nullptr;
    ASSERT_EQ(m_pDevice->CreateIndexBuffer(64, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &managed), D3D_OK);
    D3DPRESENT_PARAMETERS present = m_Present;
    // The only hold here is the default-pool vertex buffer. The managed index buffer alone would
    // not block Reset.
    EXPECT_EQ(m_pDevice->Reset(&present), D3DERR_INVALIDCALL);
    EXPECT_EQ(buffer->Release(), 0u);
    IDirect3DSurface8* back = nullptr;
    // GetRenderTarget hands out a reference to the back buffer. Holding it refuses Reset just as a
    // default-pool resource does.
    ASSERT_EQ(m_pDevice->GetRenderTarget(&back), D3D_OK);
    EXPECT_EQ(m_pDevice->Reset(&present), D3DERR_INVALIDCALL);
    EXPECT_EQ(back->Release(), 0u);
    // Managed resources survive.
    present.BackBufferWidth = 32;
    EXPECT_EQ(m_pDevice->Reset(&present), D3D_OK);
    BYTE* data = nullptr;
    EXPECT_EQ(managed->Lock(0, 0, &data, 0), D3D_OK);
    managed->Unlock();
    EXPECT_EQ(managed->Release(), 0u);
}

TEST_F(D3D8Device, ReferenceCountsAreTrue)
{
    ASSERT_TRUE(Open(64, 48));
    // The device holds the Direct3D object; every resource and every held surface holds the device.
    EXPECT_EQ(m_pDirect3D->AddRef(), 3u);
    EXPECT_EQ(m_pDirect3D->Release(), 2u);
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(D3DXCreateTexture(m_pDevice, 8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture),
              D3D_OK);
    IDirect3DSurface8* level = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3D_OK);
    IDirect3DSurface8* back = nullptr;
    ASSERT_EQ(m_pDevice->GetRenderTarget(&back), D3D_OK);
    // The device is held by the test, the texture and the render-target surface, so its count is 3
    // and AddRef makes it 4. The level adds nothing to the device, because it counts with its
    // texture.
    EXPECT_EQ(m_pDevice->AddRef(), 4u);
    EXPECT_EQ(m_pDevice->Release(), 3u);
    EXPECT_EQ(back->Release(), 0u);
    // GetSurfaceLevel raised the texture's shared count to 2, so releasing the level leaves 1 and
    // the texture's own release reaches 0.
    EXPECT_EQ(level->Release(), 1u);
    EXPECT_EQ(texture->Release(), 0u);
    EXPECT_EQ(m_pDevice->Release(), 0u);
    // The device is gone, so the members are cleared for Close. GetD3D8ObjectCount then shows that
    // no object outlives its last release.
    m_pDevice = nullptr;
    EXPECT_EQ(m_pDirect3D->Release(), 0u);
    m_pDirect3D = nullptr;
    EXPECT_EQ(Platform::GetD3D8ObjectCount(), 0);
}

TEST_F(D3D8Device, ALostDeviceRefusesScenesAndResetUntilItCanBeReset)
{
    ASSERT_TRUE(Open(64, 48));
    D3DPRESENT_PARAMETERS present = m_Present;
    // The switch sets what the device reports as its cooperative state. While it reports lost,
    // scenes, presents and Reset are all refused with D3DERR_DEVICELOST.
    Platform::SetD3D8CooperativeLevel(D3DERR_DEVICELOST);
    EXPECT_EQ(m_pDevice->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(m_pDevice->BeginScene(), D3DERR_DEVICELOST);
    EXPECT_EQ(m_pDevice->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(m_pDevice->Reset(&present), D3DERR_DEVICELOST);
    // Only once the state says the device can be reset does Reset succeed. After that the device
    // reports D3D_OK and scenes work again.
    Platform::SetD3D8CooperativeLevel(D3DERR_DEVICENOTRESET);
    EXPECT_EQ(m_pDevice->Reset(&present), D3D_OK);
    EXPECT_EQ(m_pDevice->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(m_pDevice->BeginScene(), D3D_OK);
    EXPECT_EQ(m_pDevice->EndScene(), D3D_OK);
}

TEST_F(D3D8Device, PresentShowsThePictureUprightAndBlackOutsideTheDestination)
{
    ASSERT_TRUE(Open(64, 48));
    // Top ten rows red, the rest blue; the left column of the lower part green.
    ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), D3D_OK);
    const RECT top{0, 0, 64, 10};
    const RECT left{0, 10, 4, 48};
    ASSERT_EQ(m_pDevice->Clear(1, &top, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
    ASSERT_EQ(m_pDevice->Clear(1, &left, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
    IDirect3DSurface8* front = nullptr;
    ASSERT_EQ(m_pDevice->CreateImageSurface(64, 48, D3DFMT_A8R8G8B8, &front), D3D_OK);
    // The front buffer has no picture until the first Present, so reading it before then is
    // refused.
    EXPECT_EQ(m_pDevice->GetFrontBuffer(front), D3DERR_INVALIDCALL) << "nothing presented yet";
    front->Release();
    struct SCase
    {
        bool part;
        RECT from, to;
    };
    // The whole picture; then its lower-right 32 x 24 unscaled into (8, 12) - (40, 36), the rest black.
    const SCase cases[] = {{false, {}, {}}, {true, {32, 8, 64, 32}, {8, 12, 40, 36}}};
    for (const SCase& c : cases)
    {
        EXPECT_EQ(m_pDevice->Present(c.part ? &c.from : nullptr, c.part ? &c.to : nullptr, nullptr, nullptr), D3D_OK);
        const std::vector<uint32_t> pixels = FrontBufferRgb(64, 48);
        int differing = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
            {
                int sx = x, sy = y;
                uint32_t expected = 0;
                const bool inside = !c.part || (x >= c.to.left && x < c.to.right && y >= c.to.top && y < c.to.bottom);
                if (c.part)
                {
                    // A destination pixel maps back by the offset between the rectangles. For
                    // example (8, 12) reads source (32, 8), which lies in the red top rows.
                    sx = x - c.to.left + c.from.left;
                    sy = y - c.to.top + c.from.top;
                }
                if (inside)
                    expected = sy < 10 ? 0xFF0000u : sx < 4 ? 0x00FF00u : 0x0000FFu;
                // Only the first wrong pixel is reported, to keep the output short. differing
                // counts them all and is checked once the scan is done.
                if (pixels[size_t(y) * 64 + size_t(x)] != expected && differing++ == 0)
                    ADD_FAILURE() << "part " << c.part << ": (" << x << ", " << y << ") is " << std::hex
                                  << pixels[size_t(y) * 64 + size_t(x)] << ", not " << expected;
            }
        EXPECT_EQ(differing, 0) << "part " << c.part;
    }
}

// The pictures of one scene on a device whose back buffer is the window's own (discarding swap
// effect) and on one that draws into a frame-buffer object (copying swap effect): the back buffer
// read after the drawing, the window after a whole and after a partial present, and the back
// buffer again after them.
struct SWindowScenePictures
{
    // drawsIntoWindow records Platform::D3D8DeviceDrawsIntoWindow for the device, that is whether
    // its back buffer is the window's own.
    bool drawsIntoWindow = false;
    std::vector<uint32_t> back, whole, part, backAfter;
};

TEST_F(D3D8Device, TheBackBufferInTheWindowShowsWhatTheCopiedOneShows)
{
    const int width = 64;
    const int height = 48;
    // Each call goes through Open, so the second swap effect's device replaces the first one's and
    // all pictures are copied out before that.
    auto drawScene = [&](D3DSWAPEFFECT swapEffect) {
        SWindowScenePictures pictures;
        EXPECT_TRUE(Open(width, height, D3DCREATE_HARDWARE_VERTEXPROCESSING, swapEffect));
        if (!m_pDevice)
            return pictures;
        IDirect3DDevice8* device = m_pDevice;
        pictures.drawsIntoWindow = Platform::D3D8DeviceDrawsIntoWindow(device);
        // Blue with a red top band, cleared through rectangles too.
        EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), D3D_OK);
        const RECT band{0, 0, width, 6};
        EXPECT_EQ(device->Clear(1, &band, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
        // A viewport off the corner: the scissor cuts what is drawn past it.
        const D3DVIEWPORT8 viewport{8, 10, 36, 30, 0.0f, 1.0f};
        EXPECT_EQ(device->SetViewport(&viewport), D3D_OK);
        // A clockwise green triangle reaching past the viewport's right and bottom edges, and a
        // counter-clockwise white one that the default culling drops.
        const SColouredVertex triangles[6] = {{10, 12, 0, 1, 0xFF00FF00}, {60, 12, 0, 1, 0xFF00FF00},
                                      {10, 46, 0, 1, 0xFF00FF00}, {20, 20, 0, 1, 0xFFFFFFFF},
                                      {20, 30, 0, 1, 0xFFFFFFFF}, {30, 20, 0, 1, 0xFFFFFFFF}};
        EXPECT_EQ(device->BeginScene(), D3D_OK);
        EXPECT_EQ(DrawColouredTriangles(triangles, 2), D3D_OK);
        EXPECT_EQ(device->EndScene(), D3D_OK);
        // Pixels copied in from memory: an 8 x 8 picture whose top row differs from the rest.
        IDirect3DSurface8* image = nullptr;
        IDirect3DSurface8* back = nullptr;
        EXPECT_EQ(device->CreateImageSurface(8, 8, D3DFMT_A8R8G8B8, &image), D3D_OK);
        EXPECT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(image->LockRect(&locked, nullptr, 0), D3D_OK);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
            {
                // As a little-endian A8R8G8B8 texel, 0xFFFFFF00 is yellow and 0xFF00FFFF cyan.
                // These are the colours expected at rows 30 and 31 to 37.
                const uint32_t colour = y == 0 ? 0xFFFFFF00u : 0xFF00FFFFu;
                std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, &colour, 4);
            }
        image->UnlockRect();
        const RECT all{0, 0, 8, 8};
        // The 8 by 8 picture lands on x 52 to 59 and y 30 to 37 of the back buffer.
        const POINT at{52, 30};
        EXPECT_EQ(device->CopyRects(image, &all, 1, back, &at), D3D_OK);
        image->Release();
        back->Release();
        pictures.back = Rgb(ReadBackBuffer(width, height));
        EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        pictures.whole = FrontBufferRgb(width, height);
        const RECT from{32, 8, 64, 32};
        const RECT to{8, 12, 40, 36};
        // The same rectangles as the earlier present test, so the partial picture is compared
        // across swap effects and not by hand.
        EXPECT_EQ(device->Present(&from, &to, nullptr, nullptr), D3D_OK);
        pictures.part = FrontBufferRgb(width, height);
        // Reading the back buffer again shows that neither present changed it, for either swap
        // effect.
        pictures.backAfter = Rgb(ReadBackBuffer(width, height));
        return pictures;
    };

    const SWindowScenePictures window = drawScene(D3DSWAPEFFECT_DISCARD);
    const SWindowScenePictures copied = drawScene(D3DSWAPEFFECT_COPY);
    EXPECT_TRUE(window.drawsIntoWindow);
    EXPECT_FALSE(copied.drawsIntoWindow);
    ASSERT_EQ(copied.back.size(), size_t(width) * size_t(height));
    // The scene itself, upright: the band, the triangle inside the viewport only, no culled
    // triangle, the copied picture's top row on top.
    auto at = [&](const std::vector<uint32_t>& pixels, int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; };
    const struct
    {
        int x, y;
        uint32_t colour;
    } expected[] = {{0, 0, 0xFF0000}, {63, 5, 0xFF0000}, {0, 6, 0x0000FF}, {11, 13, 0x00FF00}, {43, 13, 0x00FF00},
                    {44, 13, 0x0000FF}, {11, 39, 0x00FF00}, {11, 40, 0x0000FF}, {22, 22, 0x00FF00},
                    {52, 30, 0xFFFF00}, {59, 30, 0xFFFF00}, {52, 31, 0x00FFFF}, {59, 37, 0x00FFFF}};
    for (const auto& e : expected)
        EXPECT_EQ(at(copied.back, e.x, e.y), e.colour) << e.x << ", " << e.y;
    for (const auto* pictures : {&window, &copied})
        EXPECT_EQ(pictures->backAfter, pictures->back) << "a present leaves the back buffer as it was";
    // A whole present of the copying device shows exactly the back buffer in the window.
    EXPECT_EQ(copied.whole, copied.back);
    // The window-drawing device must give the same back buffer, whole picture and partial picture
    // pixel for pixel.
    EXPECT_EQ(window.back, copied.back);
    EXPECT_EQ(window.whole, copied.whole);
    EXPECT_EQ(window.part, copied.part);
}

TEST_F(D3D8Device, AWindowResizedUnderItsBackBufferGivesItUpAndPresentsItStretched)
{
    // The same steps on a device drawing into the window and on one drawing into an object.
    std::vector<uint32_t> backs[2];
    std::vector<uint32_t> fronts[2];
    const D3DSWAPEFFECT effects[2] = {D3DSWAPEFFECT_DISCARD, D3DSWAPEFFECT_COPY};
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_TRUE(Open(64, 48, D3DCREATE_HARDWARE_VERTEXPROCESSING, effects[i]));
        EXPECT_EQ(Platform::D3D8DeviceDrawsIntoWindow(m_pDevice), i == 0);
        ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
        // The window grows to 80 by 60 while the back buffer stays 64 by 48. Even the discarding
        // device then stops drawing into the window.
        ASSERT_TRUE(SetWindowPos(m_hWindow, nullptr, 0, 0, 80, 60, SWP_NOMOVE | SWP_NOZORDER));
        // Blue with a green bottom band, drawn after the resize.
        ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), D3D_OK);
        const RECT band{0, 40, 64, 48};
        ASSERT_EQ(m_pDevice->Clear(1, &band, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
        EXPECT_FALSE(Platform::D3D8DeviceDrawsIntoWindow(m_pDevice));
        backs[i] = Rgb(ReadBackBuffer(64, 48));
        ASSERT_EQ(m_pDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        // The front buffer is read at the window's new size, since GetFrontBuffer gives the
        // window's picture.
        fronts[i] = FrontBufferRgb(80, 60);
        ASSERT_EQ(fronts[i].size(), size_t(80 * 60));
        // Row 39 is the last blue row and row 40 the first green row of the 64 by 48 back buffer.
        EXPECT_EQ(backs[i][39 * 64], 0x0000FFu) << i;
        EXPECT_EQ(backs[i][40 * 64 + 63], 0x00FF00u) << i;
        // The window's top-left pixel is blue and its bottom-right green, so the 64 by 48 picture
        // fills the whole 80 by 60 window, stretched.
        EXPECT_EQ(fronts[i][0], 0x0000FFu) << i;
        EXPECT_EQ(fronts[i][59 * 80 + 79], 0x00FF00u) << i;
    }
    EXPECT_EQ(backs[0], backs[1]);
    EXPECT_EQ(fronts[0], fronts[1]);
}

TEST_F(D3D8Device, CapsAndFormatsFollowTheSwitches)
{
    ASSERT_TRUE(Open(64, 48));
    D3DCAPS8 caps{};
    ASSERT_EQ(m_pDirect3D->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_NE(caps.Caps2 & D3DCAPS2_CANRENDERWINDOWED, 0u);
    EXPECT_NE(caps.SrcBlendCaps & D3DPBLENDCAPS_SRCALPHA, 0u);
    // The switch removes the windowed-rendering cap and the source-alpha blend cap, and caps the
    // texture size at 256. The device's GetDeviceCaps reports these after SetD3D8Caps.
    Platform::SD3D8CapsSwitch removed;
    removed.noWindowedRendering = true;
    removed.srcBlendCapsRemoved = D3DPBLENDCAPS_SRCALPHA;
    removed.maxTextureSize = 256;
    Platform::SetD3D8Caps(removed);
    ASSERT_EQ(m_pDevice->GetDeviceCaps(&caps), D3D_OK);
    EXPECT_EQ(caps.Caps2 & D3DCAPS2_CANRENDERWINDOWED, 0u);
    EXPECT_EQ(caps.SrcBlendCaps & D3DPBLENDCAPS_SRCALPHA, 0u);
    EXPECT_EQ(caps.MaxTextureWidth, 256u);
    EXPECT_EQ(m_pDirect3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_R5G6B5),
              D3D_OK);
    // The refused list makes CheckDeviceFormat answer D3DERR_NOTAVAILABLE for R5G6B5 textures,
    // which were available a line before.
    Platform::SetD3D8RefusedFormats({D3DFMT_R5G6B5});
    EXPECT_EQ(m_pDirect3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_R5G6B5),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(m_pDirect3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_D16),
              D3DERR_NOTAVAILABLE);
    // The amount the device reports is the one the switch set.
    Platform::SetD3D8AvailableTextureMemory(1234);
    EXPECT_EQ(m_pDevice->GetAvailableTextureMem(), 1234u);
}

TEST_F(D3D8Device, CreationRefusesWhatTheSwitchesRefuse)
{
    // While this switch is on, Direct3DCreate8 returns null even with the right SDK version.
    Platform::SetD3D8CreateFails(true);
    EXPECT_EQ(Direct3DCreate8(D3D_SDK_VERSION), nullptr);
    Platform::SetD3D8CreateFails(false);
    // An SDK version other than D3D_SDK_VERSION is refused too.
    EXPECT_EQ(Direct3DCreate8(D3D_SDK_VERSION - 1), nullptr);
    Platform::SetD3D8HardwareVertexProcessingFails(true);
    // With hardware vertex processing made to fail, only the Open that asks for software vertex
    // processing gets a device. That Open first closes what the failed one left.
    EXPECT_FALSE(Open(64, 48, D3DCREATE_HARDWARE_VERTEXPROCESSING));
    EXPECT_TRUE(Open(64, 48, D3DCREATE_SOFTWARE_VERTEXPROCESSING));
}

TEST_F(D3D8Device, AMipmappedTexturesLevelOneIsTheBoxFilteredLevelZero)
{
    ASSERT_TRUE(Open(64, 48));
    IDirect3DTexture8* texture = nullptr;
    // D3DX_DEFAULT levels on 4 by 4 give the full chain of 4, 2 and 1, which is three levels.
    ASSERT_EQ(D3DXCreateTexture(m_pDevice, 4, 4, D3DX_DEFAULT, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    EXPECT_EQ(texture->GetLevelCount(), 3u);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            // Red is x * 60, green y * 50 and blue x * y * 10, so each 2 by 2 block of level 0 has
            // its own averages.
            const uint32_t texel = (uint32_t(x * 60) << 16) | (uint32_t(y * 50) << 8) | uint32_t(x * y * 10) | 0xFF000000;
            std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, &texel, 4);
        }
    texture->UnlockRect(0);
    // The third argument is the source level, 0, so level 1 and level 2 are filtered down from
    // level 0.
    ASSERT_EQ(D3DXFilterTexture(texture, nullptr, 0, D3DX_FILTER_BOX), D3D_OK);
    ASSERT_EQ(texture->LockRect(1, &locked, nullptr, 0), D3D_OK);
    uint32_t topLeft = 0;
    uint32_t bottomRight = 0;
    std::memcpy(&topLeft, locked.pBits, 4);
    // One pitch and 4 bytes in is texel (1, 1) of the 2 by 2 level 1.
    std::memcpy(&bottomRight, static_cast<uint8_t*>(locked.pBits) + locked.Pitch + 4, 4);
    texture->UnlockRect(1);
    // (0..1, 0..1): red (0 + 60 + 0 + 60) / 4 = 30, green 25, blue (0 + 0 + 0 + 10) / 4 rounded = 3.
    EXPECT_EQ(topLeft, 0xFF1E1903u);
    // (2..3, 2..3): red 150, green 125, blue (40 + 60 + 60 + 90) / 4 rounded = 63.
    EXPECT_EQ(bottomRight, 0xFF967D3Fu);
    // Surfaces of a texture share its count.
    IDirect3DSurface8* level = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3D_OK);
    // GetSurfaceLevel raised the texture's shared count to 2, so releasing the surface leaves 1
    // and the texture's release reaches 0.
    EXPECT_EQ(level->Release(), 1u);
    EXPECT_EQ(texture->Release(), 0u);
}

// A full-screen device shows its window in the display mode of its back buffer: the window covers
// the 1024 x 768 screen while the client area, and the current mode, are the back buffer's. A mode
// that is not offered is refused and leaves the one in force; a windowed Reset and the device's
// release return to the desktop.
TEST_F(D3D8Device, AFullScreenDeviceShowsItsWindowInTheBackBuffersMode)
{
    // The device starts windowed at 800 by 600 and goes full screen by Reset below.
    ASSERT_TRUE(Open(800, 600));
    SDL_Window* sdl = Platform::GetSdlWindow(m_hWindow);
    // currentWidth reads the width of the display mode in force now.
    const auto currentWidth = []()
    {
        DEVMODEA mode{};
        EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode);
        return mode.dmPelsWidth;
    };
    // fullScreen copies the windowed parameters, changes the mode fields, and returns what Reset
    // returns.
    const auto fullScreen = [&](UINT width, UINT height, D3DFORMAT format)
    {
        D3DPRESENT_PARAMETERS present = m_Present;
        present.Windowed = FALSE;
        present.BackBufferWidth = width;
        present.BackBufferHeight = height;
        present.BackBufferFormat = format;
        return m_pDevice->Reset(&present);
    };
    ASSERT_EQ(fullScreen(800, 600, D3DFMT_X8R8G8B8), D3D_OK);
    EXPECT_EQ(currentWidth(), 800u);
    // The window is flagged full screen on the desktop, while the client area keeps the 800 by 600
    // of the back buffer.
    EXPECT_EQ(SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN_DESKTOP, SDL_WINDOW_FULLSCREEN_DESKTOP);
    RECT client{};
    ASSERT_TRUE(GetClientRect(m_hWindow, &client));
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, 600);

    // Both refused Resets leave the 800 wide mode in force, and a mode that is offered then
    // changes it.
    EXPECT_EQ(fullScreen(1000, 700, D3DFMT_X8R8G8B8), D3DERR_INVALIDCALL);
    EXPECT_EQ(fullScreen(640, 480, D3DFMT_R5G6B5), D3DERR_INVALIDCALL); // the desktop's depth only
    EXPECT_EQ(currentWidth(), 800u);
    ASSERT_EQ(fullScreen(640, 480, D3DFMT_X8R8G8B8), D3D_OK);
    EXPECT_EQ(currentWidth(), 640u);

    D3DPRESENT_PARAMETERS windowed = m_Present;
    ASSERT_EQ(m_pDevice->Reset(&windowed), D3D_OK);
    // A windowed Reset goes back to the 1024 wide desktop and takes the full-screen flag off the
    // window.
    EXPECT_EQ(currentWidth(), 1024u);
    EXPECT_FALSE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN);

    ASSERT_EQ(fullScreen(800, 600, D3DFMT_X8R8G8B8), D3D_OK);
    // Releasing a full-screen device also restores the desktop mode. The member is cleared so
    // Close does not release it again.
    EXPECT_EQ(m_pDevice->Release(), 0u);
    m_pDevice = nullptr;
    EXPECT_EQ(currentWidth(), 1024u);
    EXPECT_FALSE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN);

    // Created full screen in a mode that is not offered: refused.
    D3DPRESENT_PARAMETERS present = m_Present;
    present.Windowed = FALSE;
    present.BackBufferWidth = 1000;
    present.BackBufferHeight = 700;
    IDirect3DDevice8* device = nullptr;
    // Creating a device straight into a mode that is not offered is refused, and no device comes
    // back.
    EXPECT_EQ(m_pDirect3D->CreateDevice(0, D3DDEVTYPE_HAL, m_hWindow, D3DCREATE_HARDWARE_VERTEXPROCESSING, &present,
                                        &device),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(device, nullptr);
}

// Texels of a texture no lock has written are zeros, transparent black, wherever they are read:
// through a lock, or drawn, from the top level or from a level of a chain of which only the top
// was written.
TEST_F(D3D8Device, TexelsNeverWrittenReadAndDrawAsTransparentBlack)
{
    ASSERT_TRUE(Open(64, 48));
    const struct
    {
        const char* name;
        UINT levels;
        // The top level is written only in the last case, so the read and the draw look at level 1
        // of the chain.
        bool writeTop; // the top level is written opaque blue, the levels below are not
        // Drawn on 4 by 4 pixels with point mip selection, the 8 by 8 chain is sampled from its
        // second level.
        float drawnSize; // 8 draws the top level, 4 the second level of a chain
    } cases[] = {
        {"a single level drawn", 1, false, 8},
        {"a chain drawn from its top", 3, false, 8},
        {"a chain drawn from its unwritten second level", 3, true, 4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        IDirect3DTexture8* texture = nullptr;
        ASSERT_EQ(m_pDevice->CreateTexture(8, 8, c.levels, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
        D3DLOCKED_RECT locked{};
        if (c.writeTop)
        {
            ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, "\xFF\0\0\xFF", 4);
            ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
        }
        // When the top was written, the unwritten level 1 is checked. It is 8 >> 1 = 4 texels
        // square, 16 bytes per row in A8R8G8B8.
        const UINT readLevel = c.writeTop ? 1 : 0;
        ASSERT_EQ(texture->LockRect(readLevel, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        const int side = 8 >> readLevel;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side * 4; ++x)
                ASSERT_EQ(static_cast<const uint8_t*>(locked.pBits)[y * locked.Pitch + x], 0) << x << ", " << y;
        ASSERT_EQ(texture->UnlockRect(readLevel), D3D_OK);

        // Over red, zeros leave the red as it is; a level the GL texture lacks would sample as
        // opaque black.
        ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
        // Mip selection is used only when the texture has more than one level.
        ASSERT_EQ(DrawTexturedSquare(texture, c.drawnSize, c.levels > 1), D3D_OK);
        const std::vector<uint32_t> pixels = ReadBackBuffer(8, 8);
        const int drawn = int(c.drawnSize);
        for (int y = 0; y < drawn; ++y)
            for (int x = 0; x < drawn; ++x)
                ASSERT_EQ(pixels[size_t(y) * 8 + size_t(x)] & 0xFFFFFF, 0xFF0000u) << x << ", " << y;
        EXPECT_EQ(texture->Release(), 0u);
    }
}

// A lock that writes part of a level leaves the rest as it was: zeros at first, then what an
// earlier lock wrote; both in the level's memory and in what is drawn.
TEST_F(D3D8Device, ALockWritingPartOfALevelKeepsTheRest)
{
    ASSERT_TRUE(Open(64, 48));
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(m_pDevice->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    // Writes an opaque colour (0xRRGGBB) into the columns [left, right) of every row.
    const auto writeColumns = [&](int left, int right, uint32_t colour) {
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        const uint32_t texel = 0xFF000000u | colour;
        for (int y = 0; y < 8; ++y)
            for (int x = left; x < right; ++x)
                std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, &texel, 4);
        ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    };
    // What each column shows drawn over red, and what the level's memory holds.
    const auto expectColumns = [&](const uint32_t (&shown)[8]) {
        ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
        ASSERT_EQ(DrawTexturedSquare(texture, 8, false), D3D_OK);
        const std::vector<uint32_t> pixels = ReadBackBuffer(8, 8);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
            {
                EXPECT_EQ(pixels[size_t(y) * 8 + size_t(x)] & 0xFFFFFF, shown[x]) << x << ", " << y;
                uint32_t texel = 0;
                std::memcpy(&texel, static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
                EXPECT_EQ(texel, shown[x] == 0xFF0000u ? 0u : 0xFF000000u | shown[x]) << x << ", " << y;
            }
        texture->UnlockRect(0);
    };
    writeColumns(0, 3, 0x0000FF);
    expectColumns({0x0000FF, 0x0000FF, 0x0000FF, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000});
    // Columns 0 to 2 stay blue after this second lock, which writes only columns 5 to 7.
    writeColumns(5, 8, 0x00FF00);
    expectColumns({0x0000FF, 0x0000FF, 0x0000FF, 0xFF0000, 0xFF0000, 0x00FF00, 0x00FF00, 0x00FF00});
    EXPECT_EQ(texture->Release(), 0u);
}

// What a lock writes is what later locks read, byte for byte, in every format: after the upload
// that the unlock makes, after the texture was drawn with, and after a copy into another level.
// A texture made after others were filled and let go still starts as zeros.
TEST_F(D3D8Device, EveryFormatReadsBackWhatWasWrittenThroughUploadsDrawsAndCopies)
{
    ASSERT_TRUE(Open(64, 48));
    const D3DFORMAT formats[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R8G8B8, D3DFMT_R5G6B5,
                                 D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_DXT1, D3DFMT_DXT5};
    // At 16 by 16 with two levels, level 0 is 16 square and level 1 is 8 square.
    const UINT side = 16;
    // Locks a level and checks or writes every byte of it: byte i of row y is pattern(y, i).
    const auto lockLevel = [](IDirect3DTexture8* texture, UINT level, DWORD flags, auto&& each) {
        D3DSURFACE_DESC desc{};
        ASSERT_EQ(texture->GetLevelDesc(level, &desc), D3D_OK);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(level, &locked, nullptr, flags), D3D_OK);
        // Rows come from the level's byte size over its pitch. For DXT formats the pitch covers a
        // row of 4 by 4 blocks, so each row here is a row of blocks.
        const UINT rows = desc.Size / UINT(locked.Pitch);
        for (UINT y = 0; y < rows; ++y)
            for (INT i = 0; i < locked.Pitch; ++i)
                each(static_cast<uint8_t*>(locked.pBits)[y * UINT(locked.Pitch) + UINT(i)], y, i);
        ASSERT_EQ(texture->UnlockRect(level), D3D_OK);
    };
    // The byte depends on level, row and position, reduced to 8 bits. For example level 0, row 0,
    // byte 1 gives 18. A byte read from the wrong level or place would differ.
    const auto pattern = [](UINT level, UINT y, INT i) { return uint8_t(level * 71 + y * 29 + UINT(i) * 13 + 5); };
    for (D3DFORMAT format : formats)
    {
        SCOPED_TRACE(testing::Message() << "format " << format);
        IDirect3DTexture8* texture = nullptr;
        const HRESULT created = m_pDevice->CreateTexture(side, side, 2, 0, format, D3DPOOL_MANAGED, &texture);
        // DXT formats are skipped when the GL in use cannot create them. Every other format must
        // be created.
        if (format == D3DFMT_DXT1 || format == D3DFMT_DXT5)
        {
            if (created != D3D_OK)
                continue; // no S3TC in this GL
        }
        ASSERT_EQ(created, D3D_OK);
        for (UINT level = 0; level < 2; ++level)
        {
            // Both levels are checked for zeros before anything is written. Because the textures
            // made before were filled and released, this also covers a new texture starting clean.
            lockLevel(texture, level, D3DLOCK_READONLY,
                      [&](uint8_t& byte, UINT y, INT i) { ASSERT_EQ(byte, 0) << "fresh, row " << y << " byte " << i; });
            lockLevel(texture, level, 0, [&](uint8_t& byte, UINT y, INT i) { byte = pattern(level, y, i); });
        }
        const auto expectPattern = [&](const char* after) {
            for (UINT level = 0; level < 2; ++level)
                lockLevel(texture, level, D3DLOCK_READONLY, [&](uint8_t& byte, UINT y, INT i) {
                    ASSERT_EQ(byte, pattern(level, y, i)) << after << ", level " << level << " row " << y << " byte " << i;
                });
        };
        expectPattern("unlocked");
        ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
        // The draw uses both levels and must not change the bytes a later lock reads.
        ASSERT_EQ(DrawTexturedSquare(texture, 8, true), D3D_OK);
        expectPattern("drawn");
        EXPECT_EQ(texture->Release(), 0u);
    }

    // A copy into a level writes the level; the rest of it reads back as it was.
    IDirect3DTexture8* from = nullptr;
    IDirect3DTexture8* into = nullptr;
    ASSERT_EQ(m_pDevice->CreateTexture(side, side, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &from), D3D_OK);
    ASSERT_EQ(m_pDevice->CreateTexture(side, side, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &into), D3D_OK);
    lockLevel(from, 0, 0, [&](uint8_t& byte, UINT y, INT i) { byte = pattern(0, y, i); });
    lockLevel(into, 0, 0, [&](uint8_t& byte, UINT y, INT i) { byte = pattern(1, y, i); });
    IDirect3DSurface8* source = nullptr;
    IDirect3DSurface8* target = nullptr;
    ASSERT_EQ(from->GetSurfaceLevel(0, &source), D3D_OK);
    ASSERT_EQ(into->GetSurfaceLevel(0, &target), D3D_OK);
    // The rect is 4 wide and 2 high. Placed at (8, 10) it covers rows 10 and 11 and bytes 32 to 47
    // of the A8R8G8B8 rows.
    const RECT part{2, 3, 6, 5};
    const POINT at{8, 10};
    ASSERT_EQ(m_pDevice->CopyRects(source, &part, 1, target, &at), D3D_OK);
    lockLevel(into, 0, D3DLOCK_READONLY, [&](uint8_t& byte, UINT y, INT i) {
        // A copied byte comes from source row y - 10 + 3 and byte i - 32 + 8. For example row 10,
        // byte 32 is source row 3, byte 8, which is what y - 7 and i - 24 give.
        const bool copied = y >= 10 && y < 12 && i >= 8 * 4 && i < 12 * 4;
        ASSERT_EQ(byte, copied ? pattern(0, y - 7, i - 6 * 4) : pattern(1, y, i)) << "row " << y << " byte " << i;
    });
    source->Release();
    target->Release();
    EXPECT_EQ(from->Release(), 0u);
    EXPECT_EQ(into->Release(), 0u);
}

} // namespace
