// The software driver's drawing side: render states, texture stages, render targets, the device
// objects it makes, the clear and DrawPrimitive through the rasteriser's dispatcher.
#include "engine/graphics/software/Graphics_SFTW.h"

#include "engine/graphics/software/PrimitiveDispatch.h"

namespace Engine
{
namespace Graphics
{

namespace
{
// Both texture setters use this bound, so a stage outside 0 to 3 is ignored without error.
bool IsStage(int stage)
{
    return stage >= 0 && stage < CGraphics_SFTW::TEXTURE_STAGE_COUNT;
}
} // namespace

// Both pixel offsets are zero here; the pointers are written without a null check, so callers must
// pass valid ones.
void CGraphics_SFTW::GetPixelCenterOffset(float* x, float* y)
{
    *x = 0.0f;
    *y = 0.0f;
}

void CGraphics_SFTW::GetSecondaryPixelOffset(float* x, float* y)
{
    *x = 0.0f;
    *y = 0.0f;
}

// ---------------------------------------------------------------------------------------------
// States

void CGraphics_SFTW::gSwitch(int state, bool on)
{
    // Every other state is dropped, so only the blending switch can reach GetBlendMode.
    if (state == RS_ALPHA_BLEND)
        m_bBlending = on;
}

// The pair is only stored and is read again at each draw; the third argument, the unchanged mask,
// has no effect in this driver.
void CGraphics_SFTW::SetBlendFunc(int source, int destination, int)
{
    m_nBlendSource = source;
    m_nBlendDest = destination;
}

CGraphics_SFTW::EBlendMode CGraphics_SFTW::GetBlendMode() const
{
    return BlendModeFromState(m_bBlending, m_nBlendSource, m_nBlendDest);
}

void CGraphics_SFTW::SetTexture(int stage, const ref_ptr<CRenderTarget>&)
{
    // The target itself is not used, so a draw after this samples no texture on that stage.
    if (IsStage(stage))
        m_Stages[stage].Reset();
}

void CGraphics_SFTW::SetTextureFromTexture(int stage, const ref_ptr<CTexture>& texture)
{
    // A null texture empties the stage, in the same way as SetTexture.
    if (IsStage(stage))
        m_Stages[stage] = texture;
}

void CGraphics_SFTW::SetRenderTarget(const ref_ptr<CRenderTarget>& target)
{
    // A null target, or one made by another driver, falls back to the default target, so drawing
    // always goes to one of this driver's own targets.
    CRenderTarget_SFTW* own = dynamic_cast<CRenderTarget_SFTW*>(target.Get());
    m_pCurrentTarget = own ? own : m_pDefaultTarget.Get();
}

void CGraphics_SFTW::SetTextureSwap(bool swapped)
{
    // The order is stored before the loop so that textures made later by CreateHardwareTexture
    // start in it. The loop changes only this driver's textures, and SetSwap exchanges bytes only
    // in copies whose order differs.
    m_bTextureSwap = swapped;
    for (size_t index = 0; index < m_DeviceObjects.GetCount(); ++index)
    {
        if (auto* texture = dynamic_cast<CHardwareTexture_SFTW*>(m_DeviceObjects.GetAt(index)))
            texture->SetSwap(swapped);
    }
}

// ---------------------------------------------------------------------------------------------
// Device objects

ref_ptr<CVertexBuffer> CGraphics_SFTW::CreateVertexBuffer(int vertexCount, int stride, int vertexFlags, bool dynamic)
{
    return new CVertexBuffer_SFTW(this, vertexCount, stride, vertexFlags, dynamic);
}

ref_ptr<CIndexBuffer> CGraphics_SFTW::CreateIndexBuffer(int indexFormat, int count, bool dynamic)
{
    return new CIndexBuffer_SFTW(this, indexFormat, count, dynamic);
}

ref_ptr<CPixelShader> CGraphics_SFTW::CreatePixelShader(const void*)
{
    return new CPixelShader_SFTW(this);
}

ref_ptr<CVertexShader> CGraphics_SFTW::CreateVertexShader(const void*)
{
    return new CVertexShader_SFTW(this);
}

ref_ptr<CHardwareTexture> CGraphics_SFTW::CreateHardwareTexture(const STextureDescription& description)
{
    ref_ptr<CHardwareTexture_SFTW> texture = new CHardwareTexture_SFTW(this, m_bTextureSwap);
    texture->Recreate(description);
    return texture;
}

ref_ptr<CRenderTarget> CGraphics_SFTW::CreateRenderTarget(int width, int height,
                                                          const ref_ptr<CTextureFormat>& format)
{
    ref_ptr<CRenderTarget_SFTW> target = new CRenderTarget_SFTW(this);
    target->Create(width, height, format);
    return target;
}

// ---------------------------------------------------------------------------------------------
// Drawing

void CGraphics_SFTW::gClear(int flags)
{
    // Only a colour clear in recording mode does anything: it becomes a full-screen quad, redrawn
    // where it changed like any other. The back buffer keeps its pixels between frames, and
    // nothing else (depth, stencil) exists to clear.
    ClearRecordedColor(flags);
}

void CGraphics_SFTW::DrawPrimitive(int type, const ref_ptr<CVertexBuffer>& vertices, int first, int count,
                                   const ref_ptr<CIndexBuffer>& indices)
{
    // Pending states are applied before the early returns below, so they still take effect when a
    // draw is dropped.
    ApplyPendingStates(true);
    CVertexBuffer_SFTW* vertexBuffer = dynamic_cast<CVertexBuffer_SFTW*>(vertices.Get());
    if (!vertexBuffer || !m_pCurrentTarget)
        return;
    CIndexBuffer_SFTW* indexBuffer = dynamic_cast<CIndexBuffer_SFTW*>(indices.Get());
    // A null index buffer means a non-indexed draw. A buffer of another driver drops the draw
    // instead of drawing it unindexed.
    if (indices && !indexBuffer)
        return;

    CPrimitiveBuffers buffers;
    vertexBuffer->Lock(0, vertexBuffer->GetVertexCount() * vertexBuffer->GetStride(), false);
    buffers.pVertices = static_cast<const uint8_t*>(vertexBuffer->GetLockedPointer());
    vertexBuffer->Unlock();
    buffers.nVertexCount = vertexBuffer->GetVertexCount();
    buffers.nStride = vertexBuffer->GetStride();
    buffers.nVertexFlags = vertexBuffer->GetVertexFlags();
    bool indicesLocked = false;
    // When the lock fails, the index fields keep their CPrimitiveBuffers defaults, and the buffer
    // is not unlocked later.
    if (indexBuffer && indexBuffer->GetRefCount() > 0 && indexBuffer->Lock())
    {
        indicesLocked = true;
        buffers.pIndices = static_cast<const uint8_t*>(indexBuffer->GetLockedPointer());
        buffers.nIndexCount = indexBuffer->GetCount();
        buffers.nIndexSize = indexBuffer->GetElementSize();
    }

    // The texture of stage 0, when its driver texture is one of ours, alive and uploaded.
    CRasterTexture texture;
    // The value stays null when stage 0 is empty, was cleared by SetTexture, holds a foreign
    // driver texture, or has no copy yet. GetRasterTexture returns false before the first upload.
    const CRasterTexture* usable = nullptr;
    if (CTexture* engineTexture = m_Stages[0].Get())
    {
        const ref_ptr<CHardwareTexture> driverTexture = engineTexture->GetHardwareTexture();
        const auto* own = dynamic_cast<const CHardwareTexture_SFTW*>(driverTexture.Get());
        if (own && own->GetRefCount() > 0 && own->GetRasterTexture(texture))
            usable = &texture;
    }

    // The local texture points into the copy's pixels and is valid only during this call. The
    // index buffer stays locked until the dispatcher has read its indices.
    DrawPrimitives(m_pCurrentTarget->GetRasterTarget(), usable, type, first, count, buffers, GetBlendMode());
    if (indicesLocked)
        indexBuffer->Unlock();
}

} // namespace Graphics
} // namespace Engine
