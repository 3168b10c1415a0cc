// The software driver's device: creation with its window and back buffer, presentation of the
// whole frame (also from paint messages and not while minimised), the cursor, destruction.
#include "DriverTestSupport.h"

#include "engine/core/Exception.h"
#include "tests/support/LogCapture.h"

#include <algorithm>

using namespace DriverTest;
using Engine::Graphics::CRenderTarget_SFTW;

namespace
{

// Gives the device tests their own suite name. The window, the driver object, the display modes
// and teardown all come from CDriverTest, and each test calls Start itself so it can pick the size
// or make the start fail.
class SoftwareDriver : public CDriverTest
{
};

// Returns false for an empty vector. WindowColours returns an empty vector when the window cannot
// be read, so an unread window never passes as a black picture.
bool AllBlack(const std::vector<uint32_t>& colours)
{
    return !colours.empty() && std::all_of(colours.begin(), colours.end(), [](uint32_t c) { return c == 0; });
}

TEST_F(SoftwareDriver, CreateMakesTheWindowAndATopDownBackBufferWithASpareRow)
{
    // Capturing starts before Start so the GetDC and Init lines written during creation are
    // caught.
    Tests::CLogCapture log;
    ASSERT_TRUE(Start(WindowParams(320, 240)));
    ASSERT_NE(Window(), nullptr);
    EXPECT_TRUE(m_pGraphics->IsInitialised());
    EXPECT_TRUE(m_pGraphics->IsDeviceReady());
    EXPECT_EQ(m_pGraphics->GetPresentationMode(), CGraphics_SFTW::PRESENTATION_GDI);

    const BITMAPINFO& info = m_pGraphics->GetBitmapInfo();
    // 40 is the size of a BITMAPINFOHEADER. With BI_BITFIELDS compression the three colour masks
    // follow the header in bmiColors.
    EXPECT_EQ(info.bmiHeader.biSize, 40u);
    EXPECT_EQ(info.bmiHeader.biWidth, 320);
    // A negative height makes the DIB top-down; its magnitude is the 240 shown rows plus the spare
    // row, 241.
    EXPECT_EQ(info.bmiHeader.biHeight, -241);
    EXPECT_EQ(info.bmiHeader.biPlanes, 1);
    EXPECT_EQ(info.bmiHeader.biBitCount, 32);
    EXPECT_EQ(info.bmiHeader.biCompression, BI_BITFIELDS);
    DWORD masks[3];
    std::memcpy(masks, info.bmiColors, sizeof(masks));
    EXPECT_EQ(masks[0], 0xFF0000u);
    EXPECT_EQ(masks[1], 0xFF00u);
    EXPECT_EQ(masks[2], 0xFFu);

    // The default target draws into the DIB section's bits.
    const CRenderTarget_SFTW& target = BackBuffer();
    EXPECT_EQ(target.GetPixels(), m_pGraphics->GetBackBufferBits());
    EXPECT_EQ(target.GetWidth(), 320);
    EXPECT_EQ(target.GetHeight(), 240);
    // The pitch is the width times four bytes, 320 × 4 = 1280, with no padding per row.
    EXPECT_EQ(target.GetPitch(), 1280);
    // The pixels belong to the DIB section, so the target must not free them.
    EXPECT_TRUE(target.DoesNotOwnPixels());
    EXPECT_EQ(m_pGraphics->GetRenderTarget().Get(), m_pGraphics->GetDefaultRenderTarget().Get());

    // One texture format in the back buffer's order, so textures are kept with red and blue
    // exchanged and vertex colours come as alpha, red, green, blue from the top byte down.
    ASSERT_EQ(m_pGraphics->GetTextureFormatCount(), 1);
    EXPECT_EQ(m_pGraphics->GetTextureFormat(0)->GetPixelFormat(), Engine::Graphics::g_PixelFormatARGB8888);
    EXPECT_TRUE(m_pGraphics->GetTextureSwap());
    EXPECT_FALSE(m_pGraphics->UsesSwappedRedBlue());
    EXPECT_TRUE(m_pGraphics->UsesDirtyRects());
    EXPECT_FALSE(m_pGraphics->IsDirect3DStyle());

    RECT client{};
    ASSERT_TRUE(GetClientRect(Window(), &client));
    EXPECT_EQ(client.right, 320);
    EXPECT_EQ(client.bottom, 240);
    // The window is reported before the device, and each call happens exactly once.
    EXPECT_EQ(m_Application.calls, (std::vector<std::string>{"OnGraphicsWindowCreated", "OnGraphicsCreate"}));
    EXPECT_TRUE(log.Contains("GetDC() : 0x")) << log.Text();
    // DirectDraw is tried first and fails here, so the driver falls back to GDI, which matches
    // PRESENTATION_GDI above.
    EXPECT_TRUE(log.Contains("InitDDraw() : FAILED")) << log.Text();
    EXPECT_TRUE(log.Contains("InitGDI() : OK")) << log.Text();
}

TEST_F(SoftwareDriver, ABackBufferThatCannotBeMadeFailsTheStart)
{
    // A DIB section has at most 16384 rows, and the back buffer needs one more than it shows.
    UseModes({{1024, 20000, 32, 60}});
    // Replaces the 1024 x 768 desktop that UseModes set, so the desktop is taller than the 16384
    // rows asked for.
    Platform::SetDesktopDisplayMode(Platform::SDisplayMode{1024, 20000, 32, 60});
    Tests::CLogCapture log;
    // 16384 shown rows need 16385 rows in the DIB, one past the limit.
    EXPECT_FALSE(Start(WindowParams(16, 16384)));
    EXPECT_FALSE(m_pGraphics->IsInitialised());
    EXPECT_EQ(m_pGraphics->GetPresentationMode(), CGraphics_SFTW::PRESENTATION_NONE);
    // A failed start leaves no bits behind and no presentation mode.
    EXPECT_EQ(m_pGraphics->GetBackBufferBits(), nullptr);
    EXPECT_TRUE(log.Contains("CGraphics_SFTW::InitGDI() : CreateDIBSection(...) : FAILED")) << log.Text();
    EXPECT_TRUE(log.Contains("InitGDI() : FAILED")) << log.Text();
    // The application is never told of a device that failed to start.
    EXPECT_EQ(std::count(m_Application.calls.begin(), m_Application.calls.end(), "OnGraphicsCreate"), 0);
    // Destroy still runs after a failed Create and removes the window that Create had made.
    m_pGraphics->Destroy();
    EXPECT_EQ(Window(), nullptr);
}

TEST_F(SoftwareDriver, TheWholeFrameIsPresentedOnceItHasEnded)
{
    ASSERT_TRUE(Start(WindowParams(128, 120)));
    DrawScene(*m_pGraphics, PatternTexture(32, 24));
    // gEndScene ran inside DrawScene; a new driver object would present nothing before it.
    m_pGraphics->gFlipBuffers();
    // The frame must hold some non-black pixel, else the comparison below would also pass against
    // a window that shows nothing.
    const std::vector<uint32_t> frame = BackBufferColours(*m_pGraphics);
    ASSERT_FALSE(AllBlack(frame));
    // The window shows exactly the back buffer's colours without alpha, all 128 × 120 = 15360
    // pixels.
    EXPECT_EQ(WindowColours(Window(), 128, 120), frame);
    // After a whole frame the presentation list is a single rectangle covering the full client
    // area.
    ASSERT_EQ(m_pGraphics->GetPresentationList().size(), 1u);
    const CGraphics_SFTW::SPresentRect& whole = m_pGraphics->GetPresentationList()[0];
    EXPECT_EQ(whole.left, 0);
    EXPECT_EQ(whole.right, 128);
    EXPECT_EQ(whole.top, 0);
    EXPECT_EQ(whole.bottom, 120);
}

TEST_F(SoftwareDriver, NothingIsPresentedBeforeTheFirstFrameEnds)
{
    ASSERT_TRUE(Start(WindowParams(64, 48)));
    std::vector<RasterModel::CSpriteVertex> quad;
    RasterModel::AddQuad(quad, 0, 0, 64, 48, Argb(0xFF, 0x20, 0x40, 0x60));
    // The quad covers the whole 64 x 48 target, but no gEndScene has run yet.
    m_pGraphics->DrawPrimitive(Engine::Graphics::PRIM_QUAD_LIST, MakeVertices(*m_pGraphics, quad), 0, 1, nullptr);
    m_pGraphics->gFlipBuffers();
    EXPECT_TRUE(AllBlack(WindowColours(Window(), 64, 48)));
    m_pGraphics->gEndScene();
    m_pGraphics->gFlipBuffers();
    // The window drops alpha: Argb(0xFF, 0x20, 0x40, 0x60) reads back as 0x204060 in all 3072
    // pixels.
    EXPECT_EQ(WindowColours(Window(), 64, 48), std::vector<uint32_t>(64 * 48, 0x204060u));
}

TEST_F(SoftwareDriver, APresentWhileTheWindowIsMinimisedShowsNothingUntilItIsRestored)
{
    ASSERT_TRUE(Start(WindowParams(96, 64)));
    DrawScene(*m_pGraphics, PatternTexture(16, 16));
    // While the window is minimised, the flip must not draw, so the window stays black.
    ShowWindow(Window(), SW_SHOWMINIMIZED);
    m_pGraphics->gFlipBuffers();
    EXPECT_TRUE(AllBlack(WindowColours(Window(), 96, 64)));

    ShowWindow(Window(), SW_RESTORE);
    // After the restore, the same frame is presented in full without being redrawn.
    m_pGraphics->gFlipBuffers();
    EXPECT_EQ(WindowColours(Window(), 96, 64), BackBufferColours(*m_pGraphics));
}

TEST_F(SoftwareDriver, APaintMessagePresentsTheLastFrameOnlyWhileTheApplicationIsInactive)
{
    ASSERT_TRUE(Start(WindowParams(80, 60)));
    DrawScene(*m_pGraphics, PatternTexture(16, 16));

    // Active: the frame loop presents; the paint rectangle waits for that present.
    m_Application.active = true;
    // Counts the rectangles already queued, so the check below sees only the one the paint message
    // adds.
    const size_t waiting = m_pGraphics->GetExtraDirtyRects().size();
    InvalidateRect(Window(), nullptr, FALSE);
    // UpdateWindow sends the paint message at once, so its effect is visible on the next line.
    UpdateWindow(Window());
    EXPECT_TRUE(AllBlack(WindowColours(Window(), 80, 60)));
    // The paint adds exactly one rectangle: the whole 80 x 60 client area in float coordinates.
    ASSERT_EQ(m_pGraphics->GetExtraDirtyRects().size(), waiting + 1);
    const CGraphics_SFTW::SDirtyRect& painted = m_pGraphics->GetExtraDirtyRects().back();
    EXPECT_EQ(painted.left, 0.0f);
    EXPECT_EQ(painted.right, 80.0f);
    EXPECT_EQ(painted.top, 0.0f);
    EXPECT_EQ(painted.bottom, 60.0f);

    // Inactive: the paint message presents at once and consumes the rectangles.
    m_Application.active = false;
    InvalidateRect(Window(), nullptr, FALSE);
    UpdateWindow(Window());
    // While inactive, the paint message itself copies the last frame to the window.
    EXPECT_EQ(WindowColours(Window(), 80, 60), BackBufferColours(*m_pGraphics));
    EXPECT_TRUE(m_pGraphics->GetExtraDirtyRects().empty());
}

TEST_F(SoftwareDriver, TheCursorShapeIsSetAndTheSystemCursorShownOrHidden)
{
    ASSERT_TRUE(Start(WindowParams(64, 48)));
    m_pGraphics->SetCursorShape(true, false, Engine::Graphics::CURSOR_TEXT, true);
    // CURSOR_TEXT maps to the system I-beam cursor.
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_IBEAM));
    // ShowCursor returns the new display count and TRUE adds one, so subtracting one gives the
    // count before the call. Zero or more means the system cursor was shown; the next line undoes
    // the increment.
    EXPECT_GE(ShowCursor(TRUE) - 1, 0);
    ShowCursor(FALSE);
    m_pGraphics->SetCursorShape(false, true, Engine::Graphics::CURSOR_NONE, true);
    // FALSE subtracts one, so adding one gives the count before the call, and below zero means the
    // cursor is hidden. The next line undoes the decrement.
    EXPECT_LT(ShowCursor(FALSE) + 1, 0);
    ShowCursor(TRUE);
    CGraphics::ShowCursorState(true);
}

TEST_F(SoftwareDriver, DestroyReleasesTheBackBufferTheDeviceContextAndTheWindow)
{
    ASSERT_TRUE(Start(WindowParams(64, 48)));
    // Capturing starts after Start, so only the messages of Destroy are caught.
    Tests::CLogCapture log;
    m_pGraphics->Destroy();
    EXPECT_EQ(Window(), nullptr);
    EXPECT_FALSE(m_pGraphics->IsInitialised());
    EXPECT_EQ(m_pGraphics->GetBackBufferBits(), nullptr);
    // The default target object remains, but its pixels went with the DIB section.
    EXPECT_EQ(BackBuffer().GetPixels(), nullptr);
    // OnGraphicsDestroy is the last call the application receives.
    EXPECT_EQ(m_Application.calls.back(), "OnGraphicsDestroy");
    EXPECT_TRUE(log.Contains("CGraphics_SFTW::Destroy()")) << log.Text();
    EXPECT_TRUE(log.Contains("CGraphics_SFTW::WM_DESTROY()")) << log.Text();
    EXPECT_TRUE(log.Contains("CApplication::OnGraphicsDestroy()")) << log.Text();
    // Drawing and presenting afterwards touch nothing.
    DrawScene(*m_pGraphics, nullptr);
    m_pGraphics->gFlipBuffers();
    // A destroyed driver refuses a mode change.
    EXPECT_FALSE(m_pGraphics->ChangeVideoMode(WindowParams(32, 32)));
}

TEST_F(SoftwareDriver, ShadersCannotBeMadeAndRenderTargetsAreNoTextures)
{
    ASSERT_TRUE(Start(WindowParams(64, 48)));
    // The object count is taken before the failing creations, so the check below proves they
    // register nothing.
    const size_t objects = m_pGraphics->GetDeviceObjectManager().GetCount();
    try
    {
        m_pGraphics->CreatePixelShader(nullptr);
        ADD_FAILURE() << "no exception";
    }
    catch (const Engine::CException& exception)
    {
        EXPECT_STREQ(exception.GetMessage().GetString(),
                     "Engine::Graphics::CPixelShader_SFTW : FAILED : NOT IMPLEMENTED");
    }
    try
    {
        m_pGraphics->CreateVertexShader(nullptr);
        ADD_FAILURE() << "no exception";
    }
    catch (const Engine::CException& exception)
    {
        EXPECT_STREQ(exception.GetMessage().GetString(),
                     "Engine::Graphics::CVertexShader_SFTW : FAILED : NOT IMPLEMENTED");
    }
    EXPECT_EQ(m_pGraphics->GetDeviceObjectManager().GetCount(), objects);

    // Binding a render target through SetTexture leaves stage 0 empty: a triangle then ends the
    // draw call without drawing.
    CTexture* texture = PatternTexture(8, 8);
    // Binds a real texture first, so the next line must replace it rather than find stage 0
    // already empty.
    m_pGraphics->SetTextureFromTexture(0, texture);
    m_pGraphics->SetTexture(0, m_pGraphics->GetDefaultRenderTarget());
    const std::vector<RasterModel::CSpriteVertex> triangle = {
        {0, 0, 0, 1, 0xFFFFFFFF, 0, 0}, {64, 0, 0, 1, 0xFFFFFFFF, 1, 0}, {0, 48, 0, 1, 0xFFFFFFFF, 0, 1}};
    m_pGraphics->DrawPrimitive(Engine::Graphics::PRIM_TRIANGLE_LIST, MakeVertices(*m_pGraphics, triangle), 0, 1,
                               nullptr);
    // The back buffer holds only zeros while nothing has drawn, so any texel the triangle wrote
    // would show here.
    EXPECT_TRUE(AllBlack(BackBufferColours(*m_pGraphics)));
    m_pGraphics->SetTextureFromTexture(0, texture);
    m_pGraphics->DrawPrimitive(Engine::Graphics::PRIM_TRIANGLE_LIST, MakeVertices(*m_pGraphics, triangle), 0, 1,
                               nullptr);
    // With the texture bound again, the same triangle does draw.
    EXPECT_FALSE(AllBlack(BackBufferColours(*m_pGraphics)));
}

} // namespace
