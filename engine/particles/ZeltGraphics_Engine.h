#pragma once
// The particle library's device over the engine renderer: blend states and texture filters go
// into the renderer's state cache (or straight to the driver while the dirty-rectangle recorder
// runs), vertex buffers are renderer buffers, textures are engine textures made through the
// graphics object's texture manager, and quads are drawn with DrawQuadList, bypassing the render
// queue (callers flush their sprite batch before particles draw).
//
// Depends on the graphics interface, the texture manager of engine/sprites and the particle
// library's device interface. Main thread only.

#include "engine/core/Referenced.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/VertexBuffer.h"
#include "engine/images/Bitmap.h"
#include "engine/sprites/TextureManager.h"
#include "particles/ZeltGraphics.h"

namespace Engine
{
namespace Graphics
{
class CGraphics;
}

namespace Particles
{

// The adapter's texture list, shared with the textures it made so that a texture destroyed after
// the adapter (by an effect file that outlived the particle system) still finds it; the adapter
// empties it when it goes.
class CZeltTextureList : public CReferenced
{
public:
    explicit CZeltTextureList(Graphics::CGraphics* graphics) : m_List(graphics) {}
    Graphics::CTextureList& Get() { return m_List; }

private:
    Graphics::CTextureList m_List;
};

class CZeltTexture_Engine : public ZeltParticles::ZeltGraphics::ITexture
{
public:
    CZeltTexture_Engine(Graphics::CTexture* texture, Graphics::CBitmap* bitmap, CZeltTextureList* list)
        : m_pTexture(texture), m_pBitmap(bitmap), m_pList(list)
    {
    }
    // Hands the texture back through the adapter's list.
    ~CZeltTexture_Engine() override;

    int Restore() override { return 0; }
    int Invalidate() override { return 0; }

    const ref_ptr<Graphics::CTexture>& GetTexture() const { return m_pTexture; }
    const ref_ptr<Graphics::CBitmap>& GetBitmap() const { return m_pBitmap; }

private:
    ref_ptr<Graphics::CTexture> m_pTexture;
    ref_ptr<Graphics::CBitmap> m_pBitmap;
    ref_ptr<CZeltTextureList> m_pList;
};

class CZeltVertexBuffer_Engine : public ZeltParticles::ZeltGraphics::IVertexBuffer2
{
public:
    explicit CZeltVertexBuffer_Engine(Graphics::CVertexBuffer* buffer) : m_pBuffer(buffer) {}

    int Restore() override;
    int Invalidate() override;
    // Locks the byte range, copies and unlocks; -1 when the buffer gives no memory.
    int Write(const void* data, int offset, int count, bool discard) override;

    const ref_ptr<Graphics::CVertexBuffer>& GetBuffer() const { return m_pBuffer; }

private:
    ref_ptr<Graphics::CVertexBuffer> m_pBuffer;
};

class CZeltGraphics_Engine : public ZeltParticles::ZeltGraphics::IDevice
{
public:
    explicit CZeltGraphics_Engine(Graphics::CGraphics* graphics);
    // Hands every texture it made back to the texture manager and drops the current texture.
    ~CZeltGraphics_Engine() override;
    CZeltGraphics_Engine(const CZeltGraphics_Engine&) = delete;
    CZeltGraphics_Engine& operator=(const CZeltGraphics_Engine&) = delete;

    // Off: nothing; else blending on (alpha) or off.
    int SetBlend(bool off, bool alpha) override;
    // The library's factors become the renderer's of the same meaning; a pair with a factor the
    // library does not number changes nothing.
    int SetBlendFunc(int sourceFactor, int destinationFactor) override;
    int CreateVertexBuffer(ZeltParticles::ZeltGraphics::IVertexBuffer2** buffer, int vertexCount, int stride,
                           uint32_t flags, int pool) override;
    // Makes a renderer index buffer of that count and lets it go at once; nothing is handed out.
    int CreateIndexBuffer(void** buffer, int count) override;
    // Decodes an encoded image (-1 when it cannot be) or copies 32-bit pixels into an engine
    // bitmap and makes an engine texture of it through the adapter's list.
    int CreateTexture(ZeltParticles::ZeltGraphics::ITexture** texture, ZeltParticles::ZeltGraphics::CBitmap* bitmap,
                      uint32_t flags) override;
    int CreateBitmap(ZeltParticles::ZeltGraphics::CBitmap** bitmap, void* data, int widthOrSize, int height,
                     uint32_t flags) override;
    // Mesh transforms are not drawn by the engine.
    int SetTransform(const float[3][4]) override { return 0; }
    // Stage 0 always; a texture turns linear filtering on.
    int SetTexture(int stage, ZeltParticles::ZeltGraphics::ITexture* texture) override;
    int Draw(ZeltParticles::ZeltGraphics::IVertexBuffer2* buffer, int firstQuad, int quadCount, int reserved) override;
    bool UsesSwappedRedBlue() override;

    // The renderer's vertex flags of the library's (other bits are dropped).
    static int TranslateVertexFlags(uint32_t flags);
    // The renderer's blend factor of the library's, or 0 for a factor the library does not number.
    static int TranslateBlendFactor(int factor);

    Graphics::CGraphics* GetGraphics() const { return m_pGraphics; }
    const ref_ptr<Graphics::CTexture>& GetCurrentTexture() const { return m_pCurrentTexture; }
    Graphics::CTextureList& GetTextureList() { return m_pTextures->Get(); }

private:
    Graphics::CGraphics* m_pGraphics;
    ref_ptr<Graphics::CTexture> m_pCurrentTexture;
    ref_ptr<CZeltTextureList> m_pTextures;
};

} // namespace Particles
} // namespace Engine
