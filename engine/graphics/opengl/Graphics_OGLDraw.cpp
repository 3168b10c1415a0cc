// The OpenGL driver's drawing side: DrawPrimitive from client arrays, the device objects it
// makes, the textures of the stages and the render target drawn into.
#include "engine/graphics/opengl/Graphics_OGL.h"

#include "engine/graphics/Texture.h"
#include "engine/graphics/opengl/GLMappings.h"

namespace Engine
{
namespace Graphics
{

// ---------------------------------------------------------------------------------------------
// Device objects

ref_ptr<CVertexBuffer> CGraphics_OGL::CreateVertexBuffer(int vertexCount, int stride, int vertexFlags, bool dynamic)
{
    return new CVertexBuffer_OGL(this, vertexCount, stride, vertexFlags, dynamic);
}

ref_ptr<CIndexBuffer> CGraphics_OGL::CreateIndexBuffer(int indexFormat, int count, bool dynamic)
{
    return new CIndexBuffer_OGL(this, indexFormat, count, dynamic);
}

ref_ptr<CPixelShader> CGraphics_OGL::CreatePixelShader(const void*)
{
    // The shader data pointer is not read; the object made depends only on the driver.
    return new CPixelShader_OGL(this);
}

ref_ptr<CVertexShader> CGraphics_OGL::CreateVertexShader(const void*)
{
    return new CVertexShader_OGL(this);
}

ref_ptr<CHardwareTexture> CGraphics_OGL::CreateHardwareTexture(const STextureDescription& description)
{
    // Recreate drops any GL texture and hands the description to the base class before the
    // reference is returned.
    ref_ptr<CHardwareTexture_OGL> texture = new CHardwareTexture_OGL(this);
    texture->Recreate(description);
    return texture;
}

ref_ptr<CRenderTarget> CGraphics_OGL::CreateRenderTarget(int width, int height, const ref_ptr<CTextureFormat>& format)
{
    ref_ptr<CRenderTarget_OGL> target = new CRenderTarget_OGL(this);
    // The target is sized and given its format before the caller receives it.
    target->Create(width, height, format);
    return target;
}

// ---------------------------------------------------------------------------------------------
// Render targets

void CGraphics_OGL::SetRenderTarget(const ref_ptr<CRenderTarget>& target)
{
    CRenderTarget_OGL* next = dynamic_cast<CRenderTarget_OGL*>(target.Get());
    // A null target, one from another driver or one with no references left falls back to the
    // default target.
    if (!next || next->GetRefCount() <= 0)
        next = m_pDefaultTarget.Get();
    // Choosing the current target again does nothing, so no rebinding happens.
    if (next == m_pCurrentTarget.Get())
        return;
    // The new target is activated with the previous one in hand before m_pCurrentTarget moves, so
    // SetActive can still see what it replaces.
    next->SetActive(m_pCurrentTarget.Get());
    m_pCurrentTarget = next;
}

bool CGraphics_OGL::IsRenderingToTexture() const
{
    // With no current target the method reports drawing to the screen; ApplyScreenTransform uses
    // this to decide whether to flip.
    return m_pCurrentTarget && m_pCurrentTarget.Get() != m_pDefaultTarget.Get();
}

bool CGraphics_OGL::IsCurrentTarget(const CRenderTarget_OGL* target) const
{
    return target && m_pCurrentTarget.Get() == target;
}

void CGraphics_OGL::BindFramebuffer(GLuint framebuffer)
{
    // Without the framebuffer extension nothing is bound and m_nBoundFramebuffer keeps its old
    // value.
    if (!m_GL.glBindFramebufferEXT)
        return;
    m_GL.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
    m_nBoundFramebuffer = framebuffer;
}

// ---------------------------------------------------------------------------------------------
// Texture stages

void CGraphics_OGL::BindStageTexture(int stage, GLuint texture)
{
    // Callers select the unit through SelectUnit first, so enabling and binding act on that
    // stage's unit.
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Filters are state of the texture object: the wanted ones go to the texture just bound.
    ResetStateCache(false);
    SetStageFilter(stage, FILTER_POINT, FILTER_POINT);
    ApplyPendingStates(false);
    // DrawPrimitive reads this flag to decide whether the unit gets a texture coordinate array.
    m_NoTexture[stage] = false;
}

void CGraphics_OGL::UnbindStageTexture(int stage)
{
    // The unit is left untextured, and DrawPrimitive then skips its texture coordinates.
    glDisable(GL_TEXTURE_2D);
    m_NoTexture[stage] = true;
}

void CGraphics_OGL::SetTexture(int stage, const ref_ptr<CRenderTarget>& target)
{
    // An out-of-range stage, or any stage but 0 without multitexture, leaves the unit untouched.
    if (!SelectUnit(stage))
        return;
    const CRenderTarget_OGL* own = dynamic_cast<const CRenderTarget_OGL*>(target.Get());
    // -1 stands for a target without a GL texture; such a target unbinds the stage just as a null
    // one does.
    if (!own || own->GetTexture() == -1)
        UnbindStageTexture(stage);
    else
        BindStageTexture(stage, static_cast<GLuint>(own->GetTexture()));
}

void CGraphics_OGL::SetTextureFromTexture(int stage, const ref_ptr<CTexture>& texture)
{
    if (!SelectUnit(stage))
        return;
    // A null texture gives a null hardware texture, so the stage is unbound.
    const ref_ptr<CHardwareTexture> driverTexture = texture ? texture->GetHardwareTexture() : nullptr;
    const auto* own = dynamic_cast<const CHardwareTexture_OGL*>(driverTexture.Get());
    if (own && own->GetRefCount() > 0 && own->GetTextureName() != -1)
        BindStageTexture(stage, static_cast<GLuint>(own->GetTextureName()));
    else
        UnbindStageTexture(stage);
}

// ---------------------------------------------------------------------------------------------
// Drawing

void CGraphics_OGL::DrawPrimitive(int type, const ref_ptr<CVertexBuffer>& vertices, int first, int count,
                                  const ref_ptr<CIndexBuffer>& indices)
{
    // States queued since the last draw reach GL before any array is set up.
    ApplyPendingStates(true);
    // White stands as the vertex colour whenever no colour array is enabled below.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);

    const SDrawRange range = GetDrawRange(type, first, count);
    CVertexBuffer_OGL* vertexBuffer = dynamic_cast<CVertexBuffer_OGL*>(vertices.Get());
    if (!range.m_bValid || range.m_nFirst < 0 || range.m_nElements <= 0 || !vertexBuffer)
        return;
    const SVertexLayout layout = GetVertexLayout(vertexBuffer->GetVertexFlags());
    const int stride = vertexBuffer->GetStride();
    if (stride <= 0 || stride < layout.m_nSize)
        return;
    const uint8_t* data = static_cast<const uint8_t*>(vertexBuffer->GetLockedPointer());
    // The locked pointer may sit past the buffer's start, and only the bytes from there to the end
    // count. For example, 1000 bytes locked at the start with a stride of 24 give 41 whole
    // vertices.
    const int64_t bytesLeft = vertexBuffer->GetByteCount() - (data - vertexBuffer->GetMemory());
    const int64_t vertexCount = bytesLeft / stride;

    CIndexBuffer_OGL* indexBuffer = dynamic_cast<CIndexBuffer_OGL*>(indices.Get());
    // An index buffer with no references left is treated as absent, so the non-indexed range check
    // applies.
    if (indexBuffer && indexBuffer->GetRefCount() <= 0)
        indexBuffer = nullptr;
    if (indexBuffer)
    {
        // OpenGL would read whatever the indices name: every one must lie in the buffer.
        if (range.m_nFirst + range.m_nElements > indexBuffer->GetCount() ||
            int64_t(indexBuffer->GetLargestIndex(range.m_nFirst, range.m_nElements)) >= vertexCount)
            return;
    }
    else if (range.m_nFirst + range.m_nElements > vertexCount)
    {
        return;
    }

    // Each array is enabled only when the layout gives it an offset; the matching tests after the
    // draw disable exactly these.
    if (layout.m_nPosition >= 0)
    {
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, stride, data + layout.m_nPosition);
    }
    if (layout.m_nNormal >= 0)
    {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, stride, data + layout.m_nNormal);
    }
    if (layout.m_nDiffuse >= 0)
    {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_UNSIGNED_BYTE, stride, data + layout.m_nDiffuse);
    }
    // The specular colour needs the extension entry point; without it the offset is ignored.
    const bool secondaryColour = layout.m_nSpecular >= 0 && m_GL.glSecondaryColorPointerEXT;
    if (secondaryColour)
    {
        glEnableClientState(GL_SECONDARY_COLOR_ARRAY_EXT);
        m_GL.glSecondaryColorPointerEXT(3, GL_UNSIGNED_BYTE, stride, data + layout.m_nSpecular);
    }
    // Units beyond the first need the client-side unit selection of multitexture.
    const int units = m_GL.glClientActiveTextureARB ? TEXTURE_UNIT_COUNT : 1;
    for (int unit = 0; unit < units; ++unit)
    {
        if (layout.m_TexCoords[unit] < 0)
            continue;
        // glTexCoordPointer binds to the active client unit, so that unit must be chosen first.
        if (m_GL.glClientActiveTextureARB)
            m_GL.glClientActiveTextureARB(GL_TEXTURE0_ARB + static_cast<GLenum>(unit));
        // Units marked untextured by UnbindStageTexture get no coordinate array.
        if (!m_NoTexture[unit])
        {
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, stride, data + layout.m_TexCoords[unit]);
        }
    }

    if (indexBuffer)
    {
        // The start is counted in indices, so first = 6 with 16-bit indices begins 12 bytes into
        // the buffer.
        const uint8_t* indexData = static_cast<const uint8_t*>(indexBuffer->GetLockedPointer()) +
                                   range.m_nFirst * indexBuffer->GetIndexSize();
        glDrawElements(range.m_nMode, static_cast<GLsizei>(range.m_nElements),
                       indexBuffer->GetFormat() == INDEX_FORMAT_16 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT, indexData);
    }
    else
    {
        glDrawArrays(range.m_nMode, static_cast<GLint>(range.m_nFirst), static_cast<GLsizei>(range.m_nElements));
    }

    if (layout.m_nPosition >= 0)
        glDisableClientState(GL_VERTEX_ARRAY);
    if (layout.m_nNormal >= 0)
        glDisableClientState(GL_NORMAL_ARRAY);
    if (layout.m_nDiffuse >= 0)
        glDisableClientState(GL_COLOR_ARRAY);
    if (secondaryColour)
        glDisableClientState(GL_SECONDARY_COLOR_ARRAY_EXT);
    // Walking back down leaves the lowest unit that had coordinates as the active client unit.
    for (int unit = units - 1; unit >= 0; --unit)
    {
        if (layout.m_TexCoords[unit] < 0)
            continue;
        if (m_GL.glClientActiveTextureARB)
            m_GL.glClientActiveTextureARB(GL_TEXTURE0_ARB + static_cast<GLenum>(unit));
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
}

} // namespace Graphics
} // namespace Engine
