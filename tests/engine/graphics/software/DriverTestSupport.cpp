/*
 * Draws the device tests' shared scene into the driver's current render target, sized from that
 * target. Eight opaque bands come first, then two sprites and a triangle blended over them. The
 * frame ends afterwards, so a following gFlipBuffers has something to present.
 */
#include "DriverTestSupport.h"

namespace DriverTest
{

using RasterModel::AddQuad;
using RasterModel::CSpriteVertex;

void DrawScene(CGraphics_SFTW& graphics, CTexture* texture)
{
    const auto* target =
        static_cast<const Engine::Graphics::CRenderTarget_SFTW*>(graphics.GetRenderTarget().Get());
    const float width = float(target->GetWidth());
    const float height = float(target->GetHeight());

    std::vector<CSpriteVertex> bands;
    // Band i spans width·i/8 to width·(i+1)/8; at width 128, band 1 covers 16 to 32 in Argb(0xFF,
    // 32, 223, 80).
    for (uint32_t i = 0; i < 8; ++i)
        AddQuad(bands, width * float(i) / 8, 0, width * float(i + 1) / 8, height,
                Argb(0xFF, i * 32, 255 - i * 32, (i * 80) & 0xFF));
    graphics.SetTextureFromTexture(0, nullptr);
    graphics.gSwitch(Engine::Graphics::RS_ALPHA_BLEND, false);
    graphics.DrawPrimitive(Engine::Graphics::PRIM_QUAD_LIST, MakeVertices(graphics, bands), 0, 8, nullptr);

    // A blit at half alpha and a stretched copy, blended over the bands.
    std::vector<CSpriteVertex> sprites;
    AddQuad(sprites, 10, 10, 42, 34, Argb(0x80, 0xFF, 0xFF, 0xFF));
    AddQuad(sprites, 40.5f, 20.25f, 100, 70, 0xFFFFFFFF);
    // The texture may be null, as in the destroy test.
    graphics.SetTextureFromTexture(0, texture);
    graphics.gSwitch(Engine::Graphics::RS_ALPHA_BLEND, true);
    graphics.SetBlendFunc(Engine::Graphics::BLEND_SRC_ALPHA, Engine::Graphics::BLEND_INV_SRC_ALPHA, 0);
    graphics.DrawPrimitive(Engine::Graphics::PRIM_QUAD_LIST, MakeVertices(graphics, sprites), 0, 2, nullptr);

    const std::vector<CSpriteVertex> triangle = {{5, 60, 0, 1, 0xFFFFFFFF, 0, 0},
                                                 {70, 75, 0, 1, 0xFFFFFFFF, 1, 0.25f},
                                                 {30, 110, 0, 1, 0xFFFFFFFF, 0.5f, 1}};
    graphics.DrawPrimitive(Engine::Graphics::PRIM_TRIANGLE_LIST, MakeVertices(graphics, triangle), 0, 1, nullptr);
    // Switches blending off and empties stage 0, so later draws start from the same state the
    // bands were drawn in.
    graphics.gSwitch(Engine::Graphics::RS_ALPHA_BLEND, false);
    graphics.SetTextureFromTexture(0, nullptr);
    graphics.gEndScene();
}

} // namespace DriverTest
