#pragma once
// The Direct3D 8 driver's device objects: render targets (a render-target texture, or the back
// buffer for the default target), driver textures uploaded from bitmaps into the managed pool,
// vertex buffers in the default pool (lost and made again on every reset) and index buffers in
// the managed pool, and the shader objects, which cannot be made.

#include "engine/graphics/HardwareTexture.h"
#include "engine/graphics/RenderTarget.h"
#include "engine/graphics/TextureUpload.h"
#include "engine/graphics/VertexBuffer.h"
#include "platform/d3d8/D3D8.h"

namespace Engine
{
namespace Graphics
{

class CGraphics_D3D8;

// The flexible vertex format of engine vertex flags.
DWORD VertexFormatOf(int vertexFlags);

class CRenderTarget_D3D8 : public CRenderTarget
{
public:
    explicit CRenderTarget_D3D8(CGraphics_D3D8* graphics);
    ~CRenderTarget_D3D8() override;

    void ReleaseDeviceResources() override;
    void Restore() override;
    bool Create(int width, int height, const ref_ptr<CTextureFormat>& format) override;
    void SaveImage() override;
    void CopyFromBackBuffer() override;
    Geometry::CRectF GetTexCoordRect() const override;

    // Takes the back buffer and the depth surface of the device.
    void CreateDefault();
    void SetActive();
    // Releases every surface, the saved copy too.
    void ReleaseSurfaces();

    IDirect3DTexture8* GetTexture() const { return m_pTexture; }
    IDirect3DSurface8* GetSurface() const { return m_pSurface; }
    int GetTextureWidth() const { return m_nTextureWidth; }
    int GetTextureHeight() const { return m_nTextureHeight; }
    bool IsDefault() const { return m_bDefault; }

private:
    CGraphics_D3D8* Driver() const;
    void CreateTextureSurface(const char* textureFailure, const char* surfaceFailure);

    int m_nWidth;
    int m_nHeight;
    int m_nTextureWidth;
    int m_nTextureHeight;
    IDirect3DSurface8* m_pSurface;
    IDirect3DTexture8* m_pTexture;
    IDirect3DSurface8* m_pDepthSurface;
    IDirect3DSurface8* m_pSavedCopy;
    D3DFORMAT m_nFormat;
    bool m_bDefault;
};

class CHardwareTexture_D3D8 : public CHardwareTexture
{
public:
    explicit CHardwareTexture_D3D8(CGraphics_D3D8* graphics);
    ~CHardwareTexture_D3D8() override;

    void ReleaseDeviceResources() override;
    void CreateFromBitmap() override;
    // Converts the rectangle of the bitmap into the same place of the texture; a texture whose
    // size differs from the bitmap's (it was resized) is uploaded again as a whole. The mipmap
    // chain is built again from the new top level.
    void UpdateRect(const Geometry::CRect& rect) override;
    bool Recreate(const STextureDescription& description) override;
    void DestroyTexture() override;

    IDirect3DTexture8* GetTexture() const { return m_pTexture; }

private:
    CGraphics_D3D8* Driver() const;
    void ReleaseTexture();
    // Locks the top level; a failed lock or a null buffer releases the texture and throws.
    void LockTopLevel(D3DLOCKED_RECT& locked);
    // Unlocks the top level (a failure releases the texture and throws), then filters the lower
    // levels from it when there are any.
    void UnlockTopLevel();

    IDirect3DTexture8* m_pTexture;
    int m_nTextureWidth;
    int m_nTextureHeight;
};

class CVertexBuffer_D3D8 : public CVertexBuffer
{
public:
    CVertexBuffer_D3D8(CGraphics_D3D8* graphics, int vertexCount, int stride, int vertexFlags, bool dynamic);
    ~CVertexBuffer_D3D8() override;

    void ReleaseDeviceResources() override;
    void Restore() override;
    void Lock(int offset, int size, bool discard) override;
    void Unlock() override;
    void* GetLockedPointer() override { return m_pLocked; }

    IDirect3DVertexBuffer8* GetBuffer() const { return m_pBuffer; }
    int GetVertexCount() const { return m_nVertexCount; }
    int GetStride() const { return m_nStride; }
    int GetVertexFlags() const { return m_nVertexFlags; }

private:
    CGraphics_D3D8* Driver() const;

    int m_nVertexCount;
    int m_nStride;
    int m_nVertexFlags;
    bool m_bDynamic;
    IDirect3DVertexBuffer8* m_pBuffer;
    void* m_pLocked;
    bool m_bLocked;
};

class CIndexBuffer_D3D8 : public CIndexBuffer
{
public:
    CIndexBuffer_D3D8(CGraphics_D3D8* graphics, int indexFormat, int count, bool dynamic);
    ~CIndexBuffer_D3D8() override;

    bool Lock() override;
    void Unlock() override;
    void* GetLockedPointer() override { return m_pLocked; }

    IDirect3DIndexBuffer8* GetBuffer() const { return m_pBuffer; }
    int GetCount() const { return m_nCount; }

private:
    int m_nFormat;
    int m_nIndexSize;
    bool m_bDynamic;
    IDirect3DIndexBuffer8* m_pBuffer;
    void* m_pLocked;
    int m_nCount;
    bool m_bLocked;
};

class CPixelShader_D3D8 : public CPixelShader
{
public:
    explicit CPixelShader_D3D8(CGraphics* graphics);
};

class CVertexShader_D3D8 : public CVertexShader
{
public:
    explicit CVertexShader_D3D8(CGraphics* graphics);
};

} // namespace Graphics
} // namespace Engine
