/*
 * Adapts the particle library's device interface to the engine renderer. Textures come from a
 * texture list owned by a shared CZeltTextureList, and each CZeltTexture_Engine keeps a reference
 * to it, so a texture outliving the adapter still returns itself to that list. Vertex buffers wrap
 * renderer buffers and are written by lock, copy and unlock. Blend factors and vertex flags are
 * translated through fixed tables. SetTexture remembers the engine texture that Draw later passes
 * to DrawQuadList.
 */
#include "engine/particles/ZeltGraphics_Engine.h"

#include "engine/core/MemoryFile.h"
#include "engine/graphics/Graphics.h"

#include <cstring>

namespace Engine
{
namespace Particles
{

using ZeltParticles::ZeltGraphics::CBitmap;
using ZeltParticles::ZeltGraphics::ITexture;
using ZeltParticles::ZeltGraphics::IVertexBuffer2;
namespace Zelt = ZeltParticles::ZeltGraphics;

// ---------------------------------------------------------------------------------------------
// Textures and vertex buffers

CZeltTexture_Engine::~CZeltTexture_Engine()
{
    // A texture made without a list has nothing to hand back to.
    if (m_pList)
        m_pList->Get().ReleaseTexture(m_pTexture.Get());
}

int CZeltVertexBuffer_Engine::Restore()
{
    // 0 is returned whatever the buffer's restore did.
    m_pBuffer->Restore();
    return 0;
}

int CZeltVertexBuffer_Engine::Invalidate()
{
    m_pBuffer->ReleaseDeviceResources();
    return 0;
}

int CZeltVertexBuffer_Engine::Write(const void* data, int offset, int count, bool discard)
{
    // An empty or negative write returns 0 without locking the buffer.
    if (count <= 0)
        return 0;
    m_pBuffer->Lock(offset, count, discard);
    void* target = m_pBuffer->GetLockedPointer();
    if (target)
        std::memcpy(target, data, static_cast<size_t>(count));
    // Unlock runs even when no pointer was given, which keeps each Lock matched by an Unlock.
    m_pBuffer->Unlock();
    return target ? 0 : -1;
}

// ---------------------------------------------------------------------------------------------
// The device

CZeltGraphics_Engine::CZeltGraphics_Engine(Graphics::CGraphics* graphics)
    : m_pGraphics(graphics), m_pTextures(new CZeltTextureList(graphics))
{
}

CZeltGraphics_Engine::~CZeltGraphics_Engine()
{
    // The list is cleared here, but textures still alive keep the list object itself through their
    // own references.
    m_pTextures->Get().Clear();
    m_pCurrentTexture = nullptr;
}

int CZeltGraphics_Engine::SetBlend(bool off, bool alpha)
{
    // With off, the blend state is left exactly as it was.
    if (off)
        return 0;
    if (alpha)
        m_pGraphics->EnableAlphaBlend();
    else
        m_pGraphics->DisableState(Graphics::RS_ALPHA_BLEND);
    return 0;
}

int CZeltGraphics_Engine::TranslateBlendFactor(int factor)
{
    // Indexed by the library's numbering.
    static constexpr int renderer[] = {
        Graphics::BLEND_ZERO,          Graphics::BLEND_ONE,           Graphics::BLEND_SRC_COLOR,
        Graphics::BLEND_INV_SRC_COLOR, Graphics::BLEND_SRC_ALPHA,     Graphics::BLEND_INV_SRC_ALPHA,
        Graphics::BLEND_DEST_ALPHA,    Graphics::BLEND_INV_DEST_ALPHA, Graphics::BLEND_DEST_COLOR,
    };
    // This ties the table's length to the library's last factor, so a library numbering change
    // fails to compile instead of reading past the table.
    static_assert(sizeof(renderer) / sizeof(renderer[0]) == Zelt::BLEND_DEST_COLOR + 1);
    // A factor is translated by its position in the table. For example, 4 gives BLEND_SRC_ALPHA,
    // while -1 or any value past BLEND_DEST_COLOR gives 0.
    return factor >= 0 && factor <= Zelt::BLEND_DEST_COLOR ? renderer[factor] : 0;
}

int CZeltGraphics_Engine::SetBlendFunc(int sourceFactor, int destinationFactor)
{
    const int source = TranslateBlendFactor(sourceFactor);
    const int destination = TranslateBlendFactor(destinationFactor);
    // If either factor translated to 0, the current blend pair stays in place.
    if (source && destination)
        m_pGraphics->SetBlendPair(source, destination);
    return 0;
}

int CZeltGraphics_Engine::TranslateVertexFlags(uint32_t flags)
{
    static constexpr struct
    {
        uint32_t m_nLibrary;
        int m_nRenderer;
    } table[] = {
        {Zelt::VF_POSITION, Graphics::VERTEX_POSITION}, {Zelt::VF_TRANSFORMED, Graphics::VERTEX_RHW},
        {Zelt::VF_COLOR, Graphics::VERTEX_DIFFUSE},     {Zelt::VF_TEX1, Graphics::VERTEX_TEXCOORD0},
        {Zelt::VF_TEX2, Graphics::VERTEX_TEXCOORD1},    {Zelt::VF_TEX3, Graphics::VERTEX_TEXCOORD2},
        {Zelt::VF_TEX4, Graphics::VERTEX_TEXCOORD3},
    };
    // Each set library bit adds its renderer flag. For example, VF_POSITION|VF_COLOR becomes
    // VERTEX_POSITION|VERTEX_DIFFUSE.
    int translated = 0;
    for (const auto& entry : table)
        if (flags & entry.m_nLibrary)
            translated |= entry.m_nRenderer;
    return translated;
}

int CZeltGraphics_Engine::CreateVertexBuffer(IVertexBuffer2** buffer, int vertexCount, int stride, uint32_t flags,
                                             int)
{
    ref_ptr<Graphics::CVertexBuffer> vertices =
        m_pGraphics->CreateVertexBuffer(vertexCount, stride, TranslateVertexFlags(flags), true);
    // On failure, *buffer is left untouched.
    if (!vertices)
        return -1;
    *buffer = new CZeltVertexBuffer_Engine(vertices.Get());
    return 0;
}

int CZeltGraphics_Engine::CreateIndexBuffer(void**, int count)
{
    m_pGraphics->CreateIndexBuffer(Graphics::INDEX_FORMAT_16, count, false);
    return 0;
}

int CZeltGraphics_Engine::CreateTexture(ITexture** texture, CBitmap* bitmap, uint32_t)
{
    // A missing bitmap or one without data is refused before anything is allocated.
    if (!bitmap || !bitmap->m_pData)
        return -1;
    ref_ptr<Graphics::CBitmap> image = new Graphics::CBitmap();
    if (bitmap->m_nFlags & CBitmap::FLAG_ENCODED)
    {
        // For an encoded bitmap, m_nWidth holds the byte size, as CreateBitmap's widthOrSize
        // parameter is stored there.
        CMemoryFile bytes(bitmap->m_pData, bitmap->m_nWidth);
        if (!image->LoadFromFile(bytes))
            return -1;
    }
    else
    {
        // Raw pixels are 4 bytes each. For example, a 16 by 8 bitmap copies 512 bytes.
        if (bitmap->m_nWidth <= 0 || bitmap->m_nHeight <= 0 || !image->Create(bitmap->m_nWidth, bitmap->m_nHeight))
            return -1;
        std::memcpy(image->GetPixels(), bitmap->m_pData,
                    static_cast<size_t>(bitmap->m_nWidth) * static_cast<size_t>(bitmap->m_nHeight) * 4);
    }
    // The bitmap stays with the texture (its pixels too), so that a lost device can upload it again.
    ref_ptr<Graphics::CTexture> made = m_pTextures->Get().CreateTexture(image.Get(), false, nullptr, false, -1, 1, 0);
    *texture = new CZeltTexture_Engine(made.Get(), image.Get(), m_pTextures.Get());
    return 0;
}

int CZeltGraphics_Engine::CreateBitmap(CBitmap** bitmap, void* data, int widthOrSize, int height, uint32_t flags)
{
    // Only the data pointer is stored; the bytes are not copied.
    auto* made = new CBitmap();
    made->m_pData = data;
    made->m_nWidth = widthOrSize;
    made->m_nHeight = height;
    made->m_nFlags = flags;
    *bitmap = made;
    return 0;
}

int CZeltGraphics_Engine::SetTexture(int, ITexture* texture)
{
    // A null texture, or one not made by this adapter, unbinds stage 0.
    auto* engineTexture = dynamic_cast<CZeltTexture_Engine*>(texture);
    if (!engineTexture)
    {
        m_pCurrentTexture = nullptr;
        m_pGraphics->SetTextureFromTexture(0, nullptr);
        return 0;
    }
    // The texture is kept so that Draw can pass it to DrawQuadList.
    m_pCurrentTexture = engineTexture->GetTexture();
    m_pGraphics->SetTextureFromTexture(0, m_pCurrentTexture);
    // Filtering is set only when a texture is bound.
    m_pGraphics->SetStageFilter(0, Graphics::FILTER_LINEAR, Graphics::FILTER_LINEAR);
    return 0;
}

int CZeltGraphics_Engine::Draw(IVertexBuffer2* buffer, int firstQuad, int quadCount, int)
{
    // A buffer not made by this adapter is refused with -1.
    auto* vertices = dynamic_cast<CZeltVertexBuffer_Engine*>(buffer);
    if (!vertices)
        return -1;
    // The quads are drawn with whatever texture SetTexture last bound, or none.
    m_pGraphics->DrawQuadList(firstQuad, quadCount, vertices->GetBuffer(), m_pCurrentTexture);
    return 0;
}

bool CZeltGraphics_Engine::UsesSwappedRedBlue()
{
    return m_pGraphics->UsesSwappedRedBlue();
}

} // namespace Particles
} // namespace Engine
