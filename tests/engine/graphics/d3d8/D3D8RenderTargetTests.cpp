// Render targets of the Direct3D 8 driver: the square power-of-two texture and the part of it a
// target covers, what is drawn into a target (its texture, drawn on screen in turn), the device's
// target and viewport as targets change, the copy from the back buffer, and the saved pixels that
// survive a video-mode change.
#include "D3D8TestSupport.h"

#include "tests/engine/graphics/TargetPicture.h"
#include "tests/engine/graphics/software/SpriteVertices.h"

using namespace D3D8Test;

namespace
{

using TargetPicture::GREEN;
using TargetPicture::RED;

// Each test runs on a driver already started in a 200 x 150 window, so the default target's
// viewport is 200 x 150 unless a test changes the video mode.
class D3D8Targets : public D3D8StartedDriver
{
protected:
    // Width and height are the area the target covers; the first test checks how its texture may
    // be larger.
    ref_ptr<CRenderTarget> MakeTarget(int width, int height)
    {
        // The first 32-bit format with alpha.
        const int index = m_pGraphics->ChooseTextureFormat(g_PixelFormatStandard32, 32, 8);
        return m_pGraphics->CreateRenderTarget(width, height, m_pGraphics->GetTextureFormat(index));
    }
    // Reaches the driver's own target type to read its texture and surface; the cast holds because
    // every target here comes from MakeTarget on this driver.
    static CRenderTarget_D3D8& Own(const ref_ptr<CRenderTarget>& target)
    {
        return static_cast<CRenderTarget_D3D8&>(*target);
    }

    // Pre-transformed quads (Direct3D's pixel centres are whole numbers: corners half a pixel up
    // and left cover exactly the pixels between them).
    void DrawQuad(float x0, float y0, float x1, float y1, uint32_t rgb, float u1 = 1, float v1 = 1)
    {
        std::vector<RasterModel::CSpriteVertex> quad;
        // The colour always gets full alpha; texture coordinates run from (0, 0) to (u1, v1), so a
        // caller can draw just a target's covered part of its texture.
        RasterModel::AddQuad(quad, x0 - 0.5f, y0 - 0.5f, x1 - 0.5f, y1 - 0.5f, 0xFF000000u | rgb, 0, 0, u1, v1);
        m_pGraphics->DrawPrimitive(PRIM_QUAD_LIST, DriverTest::MakeVertices(*m_pGraphics, quad), 0, 1, nullptr);
    }
    void Fill(float x0, float y0, float x1, float y1, uint32_t rgb)
    {
        // With no texture bound, the quad shows its vertex colour alone.
        m_pGraphics->SetTextureFromTexture(0, nullptr);
        DrawQuad(x0, y0, x1, y1, rgb);
    }

    // Each block of the shared picture is filled at its own pixel rectangle; ExpectPicture later
    // compares the 64 x 32 area they make up.
    void DrawTargetPicture()
    {
        for (const TargetPicture::SBlock& block : TargetPicture::BLOCKS)
            Fill(block.left, block.top, block.right, block.bottom, block.rgb);
    }
    static uint32_t PictureAt(int x, int y) { return TargetPicture::At(x, y); }
    void ExpectPicture(const std::vector<uint32_t>& pixels, int width)
    {
        // Only the top-left 64 x 32 pixels are compared, with rows width pixels apart and the
        // alpha byte masked off; the first wrong pixel stops the test and reports its position.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x)
                ASSERT_EQ(pixels[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF, PictureAt(x, y)) << x << ", " << y;
    }
    void ExpectTargetPicture(const ref_ptr<CRenderTarget>& target)
    {
        // The surface is read at 64 x 32 even when the texture behind it is larger.
        ExpectPicture(ReadSurface(Own(target).GetSurface(), 64, 32), 64);
    }
    D3DVIEWPORT8 Viewport() const
    {
        D3DVIEWPORT8 viewport{};
        EXPECT_EQ(Device()->GetViewport(&viewport), D3D_OK);
        return viewport;
    }
    IDirect3DSurface8* DeviceTarget() const
    {
        IDirect3DSurface8* surface = nullptr;
        // GetRenderTarget adds a reference, which is dropped at once: the pointer is only compared
        // with others while the device still holds the surface.
        EXPECT_EQ(Device()->GetRenderTarget(&surface), D3D_OK);
        if (surface)
            surface->Release();
        return surface;
    }
};

TEST_F(D3D8Targets, ATargetGetsASquarePowerOfTwoTexture)
{
    const struct
    {
        int width, height, side;
        float right, bottom;
    } cases[] = {{300, 100, 512, 0.5859375f, 0.1953125f}, {64, 32, 64, 1.0f, 0.5f}, {17, 130, 256, 0.06640625f, 0.5078125f}};
    for (const auto& c : cases)
    {
        ref_ptr<CRenderTarget> target = MakeTarget(c.width, c.height);
        EXPECT_EQ(Own(target).GetTextureWidth(), c.side);
        EXPECT_EQ(Own(target).GetTextureHeight(), c.side);
        ASSERT_NE(Own(target).GetTexture(), nullptr);
        D3DSURFACE_DESC desc{};
        ASSERT_EQ(Own(target).GetTexture()->GetLevelDesc(0, &desc), D3D_OK);
        EXPECT_EQ(desc.Width, UINT(c.side));
        EXPECT_EQ(desc.Height, UINT(c.side));
        // The texture must be usable as a render target, so the device can draw into it directly.
        EXPECT_EQ(desc.Usage, DWORD(D3DUSAGE_RENDERTARGET));
        const Engine::Geometry::CRectF covered = target->GetTexCoordRect();
        EXPECT_FLOAT_EQ(covered.left, 0.0f);
        EXPECT_FLOAT_EQ(covered.top, 0.0f);
        EXPECT_FLOAT_EQ(covered.right, c.right) << c.width;
        EXPECT_FLOAT_EQ(covered.bottom, c.bottom) << c.height;
    }
}

TEST_F(D3D8Targets, WhatIsDrawnIntoATargetIsItsTextureAndDrawsOnScreen)
{
    ref_ptr<CRenderTarget> target = MakeTarget(64, 32);
    IDirect3DSurface8* back = DeviceTarget();
    m_pGraphics->SetRenderTarget(target);
    EXPECT_EQ(m_pGraphics->GetRenderTarget().Get(), target.Get());
    // The device draws into the target's own surface, and the viewport shrinks to the target's
    // size.
    EXPECT_EQ(DeviceTarget(), Own(target).GetSurface());
    EXPECT_EQ(Viewport().Width, 64u);
    EXPECT_EQ(Viewport().Height, 32u);
    DrawTargetPicture();
    // A null target is the default one: the back buffer at the logical size.
    m_pGraphics->SetRenderTarget(nullptr);
    EXPECT_EQ(m_pGraphics->GetRenderTarget().Get(), m_pGraphics->GetDefaultRenderTarget().Get());
    EXPECT_EQ(DeviceTarget(), back);
    EXPECT_EQ(Viewport().Width, 200u);
    EXPECT_EQ(Viewport().Height, 150u);
    // The picture is read after the target has been let go, so it shows what stayed in its
    // texture.
    ExpectTargetPicture(target);

    // The target's texture drawn at (10, 20), its covered part one to one.
    Fill(0, 0, 200, 150, 0);
    const Engine::Geometry::CRectF covered = target->GetTexCoordRect();
    m_pGraphics->SetTexture(0, target);
    // A 64 x 32 quad with texture coordinates up to the covered part, (1, 0.5) of the 64-sided
    // texture, maps each texel onto one pixel.
    DrawQuad(10, 20, 74, 52, 0xFFFFFF, covered.right, covered.bottom);
    const std::vector<uint32_t> shown = ReadBackBuffer(200, 150);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(shown[size_t(y + 20) * 200 + size_t(x + 10)] & 0xFFFFFF, PictureAt(x, y)) << x << ", " << y;
    // The pixel just left of the quad's top-left corner and the one just below its bottom edge
    // must keep the black background.
    EXPECT_EQ(shown[size_t(20) * 200 + 9] & 0xFFFFFF, 0u);
    EXPECT_EQ(shown[size_t(52) * 200 + 10] & 0xFFFFFF, 0u);
}

TEST_F(D3D8Targets, SwitchingStraightToAnotherTargetKeepsTheFirstOnesPicture)
{
    ref_ptr<CRenderTarget> first = MakeTarget(64, 32);
    ref_ptr<CRenderTarget> second = MakeTarget(16, 16);
    m_pGraphics->SetRenderTarget(first);
    DrawTargetPicture();
    // There is no return to the default target in between: setting the second target must not
    // disturb the first one's texture.
    m_pGraphics->SetRenderTarget(second);
    EXPECT_EQ(Viewport().Width, 16u);
    Fill(0, 0, 16, 16, GREEN);
    // Passing the default target works the same as passing null.
    m_pGraphics->SetRenderTarget(m_pGraphics->GetDefaultRenderTarget());
    ExpectTargetPicture(first);
    const std::vector<uint32_t> texels = ReadSurface(Own(second).GetSurface(), 16, 16);
    EXPECT_EQ(texels[0] & 0xFFFFFF, GREEN);
    // The first and last texels show the fill covered the whole 16 x 16 target.
    EXPECT_EQ(texels[size_t(15) * 16 + 15] & 0xFFFFFF, GREEN);
}

TEST_F(D3D8Targets, CopyFromBackBufferTakesTheTopLeftRegionUpright)
{
    ref_ptr<CRenderTarget> target = MakeTarget(64, 32);
    // Red lies everywhere the picture does not, so a copy reaching beyond the top-left 64 x 32
    // would bring red in, and a flipped copy would give wrong rows.
    Fill(0, 0, 200, 150, RED); // outside the target's picture
    DrawTargetPicture();
    // The copy is taken while the back buffer is still the device's target.
    target->CopyFromBackBuffer();
    ExpectTargetPicture(target);
}

TEST_F(D3D8Targets, SavedPixelsComeBackAfterAVideoModeChange)
{
    ref_ptr<CRenderTarget> target = MakeTarget(64, 32);
    m_pGraphics->SetRenderTarget(target);
    DrawTargetPicture();
    m_pGraphics->SetRenderTarget(nullptr);
    // The pixels are saved after drawing into the target is done and before the mode change.
    target->SaveImage();
    ASSERT_TRUE(m_pGraphics->ChangeVideoMode(Window32(240, 180)));
    // The target has a surface again after the change, and the picture is read from it.
    ASSERT_NE(Own(target).GetSurface(), nullptr);
    ExpectTargetPicture(target);

    // Drawing after the change reaches the target again.
    m_pGraphics->SetRenderTarget(target);
    // The fill covers the target's whole 64 x 32 area.
    Fill(0, 0, 64, 32, GREEN);
    m_pGraphics->SetRenderTarget(nullptr);
    const std::vector<uint32_t> texels = ReadSurface(Own(target).GetSurface(), 64, 32);
    // Green in both opposite corners shows the whole area was redrawn.
    EXPECT_EQ(texels[size_t(31) * 64 + 63] & 0xFFFFFF, GREEN);
    EXPECT_EQ(texels[0] & 0xFFFFFF, GREEN);
}

} // namespace
