// Render targets of the OpenGL driver, through frame-buffer objects and, with the extension
// hidden, through the back buffer and the copy into the texture when the target is left: the
// texture size, what is drawn into a target (texture row 0 holds pixel row 0), drawing a target's
// texture on screen, the viewports, the copy from the back buffer, and the saved pixels that
// survive a video-mode change.
#include "OpenGLTestSupport.h"

#include "tests/engine/graphics/TargetPicture.h"

using namespace OpenGLTest;
using namespace Engine::Graphics;

namespace
{

using TargetPicture::BLUE;
using TargetPicture::GREEN;
using TargetPicture::RED;

std::vector<GLint> Viewport()
{
    std::vector<GLint> viewport(4);
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    return viewport;
}

class OpenGLTargets : public COpenGLDriverTest, public ::testing::WithParamInterface<bool>
{
protected:
    bool UsesFramebuffers() const { return GetParam(); }

    void SetUp() override
    {
        COpenGLDriverTest::SetUp();
        if (!UsesFramebuffers())
            Platform::SetHiddenGLExtensions({"GL_EXT_framebuffer_object"});
        ASSERT_TRUE(Start(WindowParams32(200, 150)));
        ASSERT_EQ(m_pGraphics->HasFramebufferObjects(), UsesFramebuffers());
    }

    ref_ptr<CRenderTarget> MakeTarget(int width, int height)
    {
        // The first 32-bit format with alpha (bytes red, green, blue, alpha).
        const int index = m_pGraphics->ChooseTextureFormat(g_PixelFormatStandard32, 32, 8);
        return m_pGraphics->CreateRenderTarget(width, height, m_pGraphics->GetTextureFormat(index));
    }

    void Fill(float x0, float y0, float x1, float y1, uint32_t rgb)
    {
        std::vector<CSpriteVertex> quad;
        AddQuad(quad, x0, y0, x1, y1, VertexColour(*m_pGraphics, 0xFF, rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF));
        m_pGraphics->SetTextureFromTexture(0, nullptr);
        m_pGraphics->DrawPrimitive(PRIM_QUAD_LIST, Vertices(quad), 0, 1, nullptr);
    }

    void DrawTargetPicture()
    {
        m_pGraphics->Set2DProjection(TargetPicture::WIDTH, TargetPicture::HEIGHT, 0, 1);
        for (const TargetPicture::SBlock& block : TargetPicture::BLOCKS)
            Fill(block.left, block.top, block.right, block.bottom, block.rgb);
    }

    static uint32_t PictureAt(int x, int y) { return TargetPicture::At(x, y); }

    // The texture holds the picture with pixel row 0 in texture row 0, or with `upsideDown` in
    // OpenGL's own row order (the window's bottom row first).
    void ExpectTexturePicture(const CRenderTarget& target, bool upsideDown = false)
    {
        const auto& own = static_cast<const CRenderTarget_OGL&>(target);
        int width = 0, height = 0;
        const std::vector<uint32_t> texels = ReadTexture(GLuint(own.GetTexture()), width, height);
        ASSERT_EQ(width, 64);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x)
                ASSERT_EQ(texels[size_t(upsideDown ? 31 - y : y) * 64 + x] & 0xFFFFFF, PictureAt(x, y))
                    << x << ", " << y;
    }
};

TEST_P(OpenGLTargets, ATargetGetsASquarePowerOfTwoTexture)
{
    ref_ptr<CRenderTarget> target = MakeTarget(300, 100);
    const auto& own = static_cast<const CRenderTarget_OGL&>(*target);
    EXPECT_EQ(own.GetTextureWidth(), 512);
    EXPECT_EQ(own.GetTextureHeight(), 512);
    int width = 0, height = 0;
    ReadTexture(GLuint(own.GetTexture()), width, height);
    EXPECT_EQ(width, 512);
    EXPECT_EQ(height, 512);
    const Engine::Geometry::CRectF covered = target->GetTexCoordRect();
    EXPECT_FLOAT_EQ(covered.right, 0.5859375f);
    EXPECT_FLOAT_EQ(covered.bottom, 0.1953125f);
    EXPECT_EQ(own.GetFramebuffer() != 0, UsesFramebuffers());
    // Sizes no texture can have make no target.
    EXPECT_EQ(static_cast<CRenderTarget_OGL&>(*MakeTarget(0, 10)).GetTexture(), -1);
    EXPECT_EQ(static_cast<CRenderTarget_OGL&>(*MakeTarget(40000, 10)).GetTexture(), -1);
}

TEST_P(OpenGLTargets, WhatIsDrawnIntoATargetIsItsTextureAndDrawsOnScreen)
{
    ref_ptr<CRenderTarget> target = MakeTarget(64, 32);
    m_pGraphics->SetRenderTarget(target);
    EXPECT_EQ(m_pGraphics->GetRenderTarget().Get(), target.Get());
    EXPECT_TRUE(m_pGraphics->IsRenderingToTexture());
    EXPECT_EQ(Viewport(), UsesFramebuffers() ? (std::vector<GLint>{0, 0, 64, 32}) : (std::vector<GLint>{0, 118, 64, 32}));
    DrawTargetPicture();
    m_pGraphics->SetRenderTarget(nullptr);
    EXPECT_FALSE(m_pGraphics->IsRenderingToTexture());
    EXPECT_EQ(Viewport(), (std::vector<GLint>{0, 0, 200, 150}));
    ExpectTexturePicture(*target);

    // The target's texture drawn at (10, 20), its covered part one to one.
    Use2DProjection();
    m_pGraphics->SetClearColor(Engine::CColor(0, 0, 0, 1));
    m_pGraphics->gClear(CLEAR_COLOR);
    const Engine::Geometry::CRectF covered = target->GetTexCoordRect();
    std::vector<CSpriteVertex> quad;
    AddQuad(quad, 10, 20, 74, 52, VertexColour(*m_pGraphics, 0xFF, 255, 255, 255), 0, 0, covered.right,
            covered.bottom);
    m_pGraphics->SetTexture(0, target);
    m_pGraphics->DrawPrimitive(PRIM_QUAD_LIST, Vertices(quad), 0, 1, nullptr);
    const std::vector<uint32_t> shown = ReadWindow(10, 20, 64, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(shown[size_t(y) * 64 + x], PictureAt(x, y)) << x << ", " << y;
    EXPECT_EQ(WindowPixel(9, 20), 0u);

    // The default target has no texture: binding it unbinds the stage.
    m_pGraphics->SetTexture(0, m_pGraphics->GetDefaultRenderTarget());
    EXPECT_TRUE(m_pGraphics->IsUnitWithoutTexture(0));
}

TEST_P(OpenGLTargets, SwitchingStraightToAnotherTargetKeepsTheFirstOnesPicture)
{
    ref_ptr<CRenderTarget> first = MakeTarget(64, 32);
    ref_ptr<CRenderTarget> second = MakeTarget(16, 16);
    m_pGraphics->SetRenderTarget(first);
    DrawTargetPicture();
    m_pGraphics->SetRenderTarget(first); // already current: nothing happens
    m_pGraphics->SetRenderTarget(second);
    m_pGraphics->Set2DProjection(16, 16, 0, 1);
    Fill(0, 0, 16, 16, GREEN);
    m_pGraphics->SetRenderTarget(m_pGraphics->GetDefaultRenderTarget());
    ExpectTexturePicture(*first);
    int width = 0, height = 0;
    const std::vector<uint32_t> texels =
        ReadTexture(GLuint(static_cast<CRenderTarget_OGL&>(*second).GetTexture()), width, height);
    EXPECT_EQ(texels[0] & 0xFFFFFF, GREEN);
    EXPECT_EQ(texels[size_t(15) * 16 + 15] & 0xFFFFFF, GREEN);
}

TEST_P(OpenGLTargets, CopyFromBackBufferTakesTheWindowsTopLeftRegion)
{
    ref_ptr<CRenderTarget> target = MakeTarget(64, 32);
    Use2DProjection();
    Fill(0, 0, 200, 150, BLUE);
    Fill(0, 0, 8, 4, RED);
    Fill(60, 28, 64, 32, GREEN);
    Fill(64, 0, 200, 150, RED); // outside the region
    Fill(0, 32, 64, 150, RED);
    // A plain copy of the window region: its rows arrive in OpenGL's order, bottom row first.
    target->CopyFromBackBuffer();
    ExpectTexturePicture(*target, true);
}

TEST_P(OpenGLTargets, SavedPixelsComeBackAfterAVideoModeChange)
{
    ref_ptr<CRenderTarget> target = MakeTarget(64, 32);
    m_pGraphics->SetRenderTarget(target);
    DrawTargetPicture();
    m_pGraphics->SetRenderTarget(nullptr);
    target->SaveImage();
    EXPECT_TRUE(static_cast<CRenderTarget_OGL&>(*target).HasSavedPixels());
    ASSERT_TRUE(m_pGraphics->ChangeVideoMode(WindowParams32(240, 180)));
    EXPECT_NE(static_cast<CRenderTarget_OGL&>(*target).GetTexture(), -1);
    ExpectTexturePicture(*target);

    // A target that is current across the change is drawn into afterwards too.
    m_pGraphics->SetRenderTarget(target);
    ASSERT_TRUE(m_pGraphics->ChangeVideoMode(WindowParams32(200, 150)));
    if (UsesFramebuffers())
    {
        EXPECT_EQ(m_pGraphics->GetBoundFramebuffer(), static_cast<CRenderTarget_OGL&>(*target).GetFramebuffer());
    }
    m_pGraphics->Set2DProjection(64, 32, 0, 1);
    Fill(0, 0, 64, 32, GREEN);
    m_pGraphics->SetRenderTarget(nullptr);
    int width = 0, height = 0;
    const std::vector<uint32_t> texels =
        ReadTexture(GLuint(static_cast<CRenderTarget_OGL&>(*target).GetTexture()), width, height);
    EXPECT_EQ(texels[size_t(31) * 64 + 63] & 0xFFFFFF, GREEN);
}

INSTANTIATE_TEST_SUITE_P(FramebufferObjectsAndCopyBack, OpenGLTargets, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "FramebufferObjects" : "CopyBack";
                         });

} // namespace
