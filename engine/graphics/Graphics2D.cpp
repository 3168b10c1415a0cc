// The graphics object's helpers for the 2-D layer: draw flags to render states, the recorded
// colour clear and quad lists drawn or recorded.
#include "engine/graphics/Graphics.h"

#include "engine/graphics/SpriteBatch.h"
#include "engine/graphics/SpriteSource.h"

namespace Engine
{
namespace Graphics
{

void CGraphics::ApplyDrawFlags(uint32_t flags)
{
    if (flags & DRAW_SMOOTH)
        SetStageFilter(0, FILTER_LINEAR, FILTER_LINEAR);
    if (!(flags & DRAW_BLEND_MASK))
        return;
    if (flags & DRAW_OPAQUE)
    {
        DisableState(RS_ALPHA_BLEND);
        return;
    }
    EnableAlphaBlend();
    if (flags & DRAW_BLEND_ALPHA)
        SetBlendPair(BLEND_SRC_ALPHA, BLEND_INV_SRC_ALPHA);
    else if (flags & DRAW_BLEND_ADD)
        SetBlendPair(BLEND_ONE, BLEND_ONE);
    else if (flags & DRAW_BLEND_ADD_ALPHA)
        SetBlendPair(BLEND_SRC_ALPHA, BLEND_ONE);
    else
        SetBlendPair(BLEND_ONE, BLEND_INV_SRC_ALPHA);
}

void CGraphics::ClearRecordedColor(int& clearFlags)
{
    if (!(clearFlags & CLEAR_COLOR) || !IsRecording() || !m_RenderQueue.IsReady())
        return;
    // An untextured quad over the logical screen, recorded like any sprite.
    CPlainSprite sprite(this);
    {
        CSpriteBatch batch(this);
        batch.DrawColoredRegion(m_ClearColor.PackRGBA(), &sprite, m_Params.m_nWidth, m_Params.m_nHeight);
        batch.FlushIfBatching();
    }
    clearFlags &= ~CLEAR_COLOR;
}

void CGraphics::DrawQuadList(int first, int count, const ref_ptr<CVertexBuffer>& vertices,
                             const ref_ptr<CTexture>& texture)
{
    if (!vertices || first < 0 || count <= 0)
        return;
    if (!IsRecording())
    {
        DrawPrimitive(PRIM_QUAD_LIST, vertices, first, count, nullptr);
        return;
    }
    CBufferedSpritesContainer* container = GetRecordedQuads();
    if (!container)
        return;
    // Size 0: the whole buffer.
    vertices->Lock(0, 0, false);
    const auto* quads = static_cast<const SQuad*>(vertices->GetLockedPointer());
    if (quads)
        container->RecordQuads(GetRecordedState(), quads[first].v, count, texture.Get());
    vertices->Unlock();
}

} // namespace Graphics
} // namespace Engine
