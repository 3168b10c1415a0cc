#pragma once
// The OpenGL driver's device objects other than textures: render targets (textures drawn into
// through a frame-buffer object, or in the back buffer and copied into the texture when the
// target is left), vertex and index buffers in system memory, which every draw hands to OpenGL
// as client arrays, and the shader objects, which cannot be made.

#include "engine/graphics/RenderTarget.h"
#include "engine/graphics/TextureUpload.h"
#include "engine/graphics/VertexBuffer.h"
#include "engine/graphics/opengl/TextureFormat_OGL.h"

#include <cstdint>
#include <memory>

namespace Engine
{
namespace Graphics
{

class CGraphics_OGL;

class CRenderTarget_OGL : public CRenderTarget
{
public:
    // No size, no texture: what the default target (the window's back buffer) stays.
    explicit CRenderTarget_OGL(CGraphics_OGL* graphics);
    // Releases the OpenGL objects; the saved pixels and the format go too.
    ~CRenderTarget_OGL() override;

    // Deletes the frame-buffer object and the texture; the saved pixels are kept.
    void ReleaseDeviceResources() override;
    // Makes the texture (with the saved pixels when there are some) and, where the driver has
    // frame-buffer objects, the frame-buffer object drawing into it; nothing while a texture exists
    // or without a format of this driver.
    void Restore() override;
    // Keeps the asked size and the format; the texture is the next power of two of the larger
    // side, square. Then Restore. True.
    bool Create(int width, int height, const ref_ptr<CTextureFormat>& format) override;
    // Reads the texture back into system memory, from which Restore uploads it again.
    void SaveImage() override;
    // Copies the window's top-left region of the asked size into the texture.
    void CopyFromBackBuffer() override;
    // (0, 0, asked width / texture width, asked height / texture height).
    Geometry::CRectF GetTexCoordRect() const override;

    // Makes this target the one drawn into; `current` is the target drawn into until now (null:
    // none). With frame-buffer objects its object is bound; without, the picture drawn for the
    // current target in the back buffer goes into that target's texture first. Then the viewport.
    void SetActive(CRenderTarget_OGL* current);
    // Forgets the texture and the frame-buffer object names without deleting them (the default
    // target owns none).
    void ForgetDeviceObjects();

    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    int GetTextureWidth() const { return m_nTextureWidth; }
    int GetTextureHeight() const { return m_nTextureHeight; }
    // -1 without a texture (always for the default target).
    GLint GetTexture() const { return m_nTexture; }
    GLuint GetFramebuffer() const { return m_nFramebuffer; }
    bool HasSavedPixels() const { return m_pSavedPixels != nullptr; }
    const ref_ptr<CTextureFormat_OGL>& GetFormat() const { return m_pFormat; }

private:
    // The driver while it lives (null once it is gone).
    CGraphics_OGL* Driver() const;
    uint64_t SavedPixelBytes() const;

    int m_nWidth;
    int m_nHeight;
    int m_nTextureWidth;
    int m_nTextureHeight;
    GLint m_nTexture;
    GLuint m_nFramebuffer;
    std::unique_ptr<uint8_t[]> m_pSavedPixels;
    ref_ptr<CTextureFormat_OGL> m_pFormat;
};

class CVertexBuffer_OGL : public CVertexBuffer
{
public:
    // Memory of count x stride bytes, zeroed. Throws Engine::CException for a negative or too large
    // size.
    CVertexBuffer_OGL(CGraphics* graphics, int vertexCount, int stride, int vertexFlags, bool dynamic);

    // System memory survives the device: nothing is released or restored.
    void ReleaseDeviceResources() override {}
    void Restore() override {}
    // The lock address is the memory from `offset` (cut to the buffer); nothing fails.
    void Lock(int offset, int size, bool discard) override;
    void Unlock() override;
    // The lock address while locked, else the memory block.
    void* GetLockedPointer() override;

    int GetVertexCount() const { return m_nVertexCount; }
    int GetStride() const { return m_nStride; }
    int GetVertexFlags() const { return m_nVertexFlags; }
    bool IsDynamic() const { return m_bDynamic; }
    bool IsLocked() const { return m_bLocked; }
    // Bytes of the memory block.
    int64_t GetByteCount() const { return int64_t(m_nVertexCount) * m_nStride; }
    const uint8_t* GetMemory() const { return m_pMemory.get(); }

private:
    int m_nVertexCount;
    int m_nStride;
    int m_nVertexFlags;
    bool m_bDynamic;
    bool m_bLocked;
    std::unique_ptr<uint8_t[]> m_pMemory;
    uint8_t* m_pLocked;
    int m_nLockedSize;
    int m_nLockedOffset;
    bool m_bDiscard;
};

class CIndexBuffer_OGL : public CIndexBuffer
{
public:
    // Format 2: 16-bit indices, any other: 32-bit; memory of count indices, zeroed. Throws
    // Engine::CException for a negative or too large count.
    CIndexBuffer_OGL(CGraphics* graphics, int indexFormat, int count, bool dynamic);

    void ReleaseDeviceResources() override {}
    void Restore() override {}
    bool Lock() override;
    void Unlock() override;
    // The memory block, locked or not.
    void* GetLockedPointer() override { return m_pMemory.get(); }

    int GetFormat() const { return m_nFormat; }
    int GetIndexSize() const { return m_nIndexSize; }
    int GetCount() const { return m_nCount; }
    bool IsLocked() const { return m_bLocked; }
    // The largest index among `count` indices from index `first` (which the caller keeps within
    // the buffer).
    uint32_t GetLargestIndex(int64_t first, int64_t count) const;

private:
    int m_nFormat;
    int m_nIndexSize;
    bool m_bDynamic;
    std::unique_ptr<uint8_t[]> m_pMemory;
    bool m_bLocked;
    int m_nCount;
};

// Constructing either throws Engine::CException "... : FAILED : NOT IMPLEMENTED".
class CPixelShader_OGL : public CPixelShader
{
public:
    explicit CPixelShader_OGL(CGraphics* graphics);
};

class CVertexShader_OGL : public CVertexShader
{
public:
    explicit CVertexShader_OGL(CGraphics* graphics);
};

} // namespace Graphics
} // namespace Engine
