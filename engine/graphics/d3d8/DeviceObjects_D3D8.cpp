/*
 * Direct3D 8 device objects for the driver: render targets, textures filled from bitmaps, vertex
 * and index buffers, and two shader classes that throw when constructed. Each object reaches the
 * device through its driver, got by casting the stored graphics pointer. Default-pool objects are
 * freed by ReleaseDeviceResources and made again by Restore; a render target can copy its contents
 * to a system-memory image with SaveImage, and Restore writes them back. Textures are created in
 * the managed pool and filled by locking their top level. Failures throw CException, except index
 * buffer Lock, which logs and returns false.
 */
#include "engine/graphics/d3d8/DeviceObjects_D3D8.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/graphics/d3d8/Graphics_D3D8.h"
#include "platform/d3d8/D3DX8.h"

#include <algorithm>

namespace Engine
{
namespace Graphics
{

namespace
{
// Caller name placed in CreateFromBitmap's error messages.
constexpr const char* CREATE_CALLER = "Graphics::CHardwareTexture_D3D8::CreateInternal(...)";

template <class T>
void ReleaseAndLog(T*& object, const char* line)
{
    if (!object)
        return;
    const ULONG left = object->Release();
    object = nullptr;
    if (line)
        CLog::GetInstance().WriteLine(line, static_cast<int>(left));
}
} // namespace

// RHW takes precedence when both position flags are set; with neither, no position bits are set.
// For example VERTEX_POSITION | VERTEX_DIFFUSE | VERTEX_TEXCOORD0 gives D3DFVF_XYZ |
// D3DFVF_DIFFUSE | D3DFVF_TEX1.
DWORD VertexFormatOf(int flags)
{
    DWORD fvf = 0;
    if (flags & VERTEX_RHW)
        fvf |= D3DFVF_XYZRHW;
    else if (flags & VERTEX_POSITION)
        fvf |= D3DFVF_XYZ;
    if (flags & VERTEX_NORMAL)
        fvf |= D3DFVF_NORMAL;
    if (flags & VERTEX_DIFFUSE)
        fvf |= D3DFVF_DIFFUSE;
    if (flags & VERTEX_SPECULAR)
        fvf |= D3DFVF_SPECULAR;
    if (flags & VERTEX_TEXCOORD0)
        fvf |= D3DFVF_TEX1;
    if (flags & VERTEX_TEXCOORD1)
        fvf |= D3DFVF_TEX2;
    if (flags & VERTEX_TEXCOORD2)
        fvf |= D3DFVF_TEX3;
    if (flags & VERTEX_TEXCOORD3)
        fvf |= D3DFVF_TEX4;
    return fvf;
}

// ---------------------------------------------------------------------------------------------
// Render targets

CRenderTarget_D3D8::CRenderTarget_D3D8(CGraphics_D3D8* graphics)
    : CRenderTarget(graphics), m_nWidth(0), m_nHeight(0), m_nTextureWidth(0), m_nTextureHeight(0), m_pSurface(nullptr),
      m_pTexture(nullptr), m_pDepthSurface(nullptr), m_pSavedCopy(nullptr), m_nFormat(D3DFMT_A8R8G8B8), m_bDefault(false)
{
}

CRenderTarget_D3D8::~CRenderTarget_D3D8()
{
    ReleaseAndLog(m_pSavedCopy, nullptr);
    ReleaseAndLog(m_pDepthSurface, nullptr);
    ReleaseAndLog(m_pSurface, nullptr);
    ReleaseAndLog(m_pTexture, nullptr);
}

CGraphics_D3D8* CRenderTarget_D3D8::Driver() const
{
    return static_cast<CGraphics_D3D8*>(m_pGraphics);
}

// On device loss, depth, surface and texture are dropped but m_pSavedCopy and m_bDefault are kept,
// so Restore can rebuild the target and copy its content back.
void CRenderTarget_D3D8::ReleaseDeviceResources()
{
    ReleaseAndLog(m_pDepthSurface, "m_pd3dZBuffer->Release() : %d");
    ReleaseAndLog(m_pSurface, "m_pd3dSurface->Release() : %d");
    ReleaseAndLog(m_pTexture, "m_pd3dTexture->Release() : %d");
}

// Unlike ReleaseDeviceResources this also drops the saved copy and clears the default flag,
// leaving nothing for Restore to copy back.
void CRenderTarget_D3D8::ReleaseSurfaces()
{
    ReleaseAndLog(m_pSavedCopy, "m_pd3dRestoreSurface->Release() : %d");
    ReleaseAndLog(m_pSurface, "m_pd3dSurface->Release() : %d");
    ReleaseAndLog(m_pTexture, "m_pd3dTexture->Release() : %d");
    ReleaseAndLog(m_pDepthSurface, "m_pd3dZBuffer->Release() : %d");
    m_bDefault = false;
}

// Makes a one-level render-target texture of the padded size in the default pool and takes its top
// surface; if the surface cannot be had, the texture is released so no half-made pair remains.
void CRenderTarget_D3D8::CreateTextureSurface(const char* textureFailure, const char* surfaceFailure)
{
    IDirect3DDevice8* device = Driver() ? Driver()->GetDevice() : nullptr;
    if (!device || FAILED(D3DXCreateTexture(device, UINT(m_nTextureWidth), UINT(m_nTextureHeight), 1,
                                            D3DUSAGE_RENDERTARGET, m_nFormat, D3DPOOL_DEFAULT, &m_pTexture)))
        throw CException("%s", textureFailure);
    if (FAILED(m_pTexture->GetSurfaceLevel(0, &m_pSurface)))
    {
        ReleaseAndLog(m_pTexture, nullptr);
        throw CException("%s", surfaceFailure);
    }
}

// The requested size and the padded texture size from GetTargetTextureSize are kept apart;
// GetTexCoordRect uses both so drawing covers only the used part. A format of another driver falls
// back to A8R8G8B8. It returns true or throws.
bool CRenderTarget_D3D8::Create(int width, int height, const ref_ptr<CTextureFormat>& format)
{
    const auto* own = dynamic_cast<const CTextureFormat_D3D8*>(format.Get());
    m_nWidth = width;
    m_nHeight = height;
    m_nFormat = own ? own->GetD3DFormat() : D3DFMT_A8R8G8B8;
    const STargetTextureSize size = GetTargetTextureSize(width, height);
    m_nTextureWidth = size.m_nWidth;
    m_nTextureHeight = size.m_nHeight;
    CreateTextureSurface("CRenderTarget_D3D8::Create(...) : FAILED",
                         "CRenderTarget_D3D8::Create(...) : GetSurfaceLevel(...) : FAILED");
    return true;
}

// Wraps the device's own back buffer instead of a texture; m_bDefault is set first so Restore
// fetches the surfaces again rather than making a texture, and the depth surface is fetched so
// SetActive binds both.
void CRenderTarget_D3D8::CreateDefault()
{
    IDirect3DDevice8* device = Driver()->GetDevice();
    m_bDefault = true;
    if (!device || FAILED(device->GetRenderTarget(&m_pSurface)))
        throw CException("CRenderTarget_D3D8::CreateDefault() : FAILED");
    m_nFormat = Driver()->GetPresentParameters().BackBufferFormat;
    device->GetDepthStencilSurface(&m_pDepthSurface);
}

// Nothing happens while a texture exists or without a device. A default target fetches any missing
// surface, the depth one only with auto depth-stencil; a texture target of known size remakes its
// texture; any other returns. A saved copy is then copied over the whole padded area.
void CRenderTarget_D3D8::Restore()
{
    if (m_pTexture)
        return;
    IDirect3DDevice8* device = Driver() ? Driver()->GetDevice() : nullptr;
    if (!device)
        return;
    if (m_bDefault)
    {
        if (!m_pSurface && FAILED(device->GetRenderTarget(&m_pSurface)))
            throw CException("CRenderTarget_D3D8::Restore() : GetRenderTarget(...) : FAILED");
        if (!m_pDepthSurface && Driver()->GetPresentParameters().EnableAutoDepthStencil &&
            FAILED(device->GetDepthStencilSurface(&m_pDepthSurface)))
            throw CException("CRenderTarget_D3D8::Restore() : GetDepthStencilSurface(...) : FAILED");
    }
    else if (m_nTextureWidth > 0)
    {
        CreateTextureSurface("CRenderTarget_D3D8::Restore() : D3DXCreateTexture(...) : FAILED",
                             "CRenderTarget_D3D8::Restore() : GetSurfaceLevel(...) : FAILED");
    }
    else
    {
        return;
    }
    if (m_pSavedCopy && m_pSurface)
    {
        const RECT whole{0, 0, m_nTextureWidth, m_nTextureHeight};
        const POINT origin{0, 0};
        // A failed copy is only logged: the target stays usable, its old content lost.
        if (FAILED(device->CopyRects(m_pSavedCopy, &whole, 1, m_pSurface, &origin)))
            CLog::GetInstance().WriteLine("CRenderTarget_D3D8::Restore() : CopyRects(...) : FAILED");
    }
}

// Copies the whole padded surface into a system-memory image so the content outlives
// ReleaseDeviceResources; the image is made once and reused. A failed copy releases the image, so
// Restore cannot copy stale content back, then throws.
void CRenderTarget_D3D8::SaveImage()
{
    IDirect3DDevice8* device = Driver() ? Driver()->GetDevice() : nullptr;
    if (!device || !m_pSurface)
        return;
    if (!m_pSavedCopy &&
        FAILED(device->CreateImageSurface(UINT(m_nTextureWidth), UINT(m_nTextureHeight), m_nFormat, &m_pSavedCopy)))
        throw CException("CRenderTarget_D3D8::SaveImage() : CreateImageSurface() : FAILED");
    const RECT whole{0, 0, m_nTextureWidth, m_nTextureHeight};
    const POINT origin{0, 0};
    if (FAILED(device->CopyRects(m_pSurface, &whole, 1, m_pSavedCopy, &origin)))
    {
        ReleaseAndLog(m_pSavedCopy, "m_pd3dRestoreSurface->Release() : %d");
        throw CException("CRenderTarget_D3D8::Invalidate() : CopyRects(...) : FAILED");
    }
}

// Fills this target from the default target's surface; a missing device, default target or surface
// makes it do nothing.
void CRenderTarget_D3D8::CopyFromBackBuffer()
{
    IDirect3DDevice8* device = Driver() ? Driver()->GetDevice() : nullptr;
    const ref_ptr<CRenderTarget> fallback = Driver() ? Driver()->GetDefaultRenderTarget() : nullptr;
    const auto* defaultTarget = dynamic_cast<const CRenderTarget_D3D8*>(fallback.Get());
    if (!device || !defaultTarget || !defaultTarget->m_pSurface || !m_pSurface)
        return;
    // The back buffer is usually larger than the texture: the top-left part that fits is copied.
    D3DSURFACE_DESC back{};
    defaultTarget->m_pSurface->GetDesc(&back);
    // A 1024x768 back buffer and a 512x512 texture copy 512x512; 640x480 and 1024x1024 copy
    // 640x480.
    const RECT part{0, 0, LONG(std::min<UINT>(back.Width, UINT(m_nTextureWidth))),
                    LONG(std::min<UINT>(back.Height, UINT(m_nTextureHeight)))};
    const POINT origin{0, 0};
    device->CopyRects(defaultTarget->m_pSurface, &part, 1, m_pSurface, &origin);
}

Geometry::CRectF CRenderTarget_D3D8::GetTexCoordRect() const
{
    return GetTargetTexCoordRect(m_nWidth, m_nHeight, STargetTextureSize{m_nTextureWidth, m_nTextureHeight});
}

// The viewport starts at the top-left: a default target uses the driver's current width and
// height, a texture target its requested size, not the padded one.
void CRenderTarget_D3D8::SetActive()
{
    CGraphics_D3D8* driver = Driver();
    IDirect3DDevice8* device = driver ? driver->GetDevice() : nullptr;
    if (!device || !m_pSurface)
        return;
    if (FAILED(device->SetRenderTarget(m_pSurface, m_pDepthSurface)))
        throw CException("CRenderTarget_D3D8::SetActive() : FAILED");
    const CGraphics::CParams& params = driver->GetParams();
    D3DVIEWPORT8 viewport{0, 0, DWORD(m_bDefault ? params.m_nWidth : m_nWidth),
                          DWORD(m_bDefault ? params.m_nHeight : m_nHeight), 0.0f, 1.0f};
    if (FAILED(device->SetViewport(&viewport)))
        throw CException("CRenderTarget_D3D8::SetActive() : SetViewport(...) : FAILED");
}

// ---------------------------------------------------------------------------------------------
// Textures

CHardwareTexture_D3D8::CHardwareTexture_D3D8(CGraphics_D3D8* graphics)
    : CHardwareTexture(graphics), m_pTexture(nullptr), m_nTextureWidth(0), m_nTextureHeight(0)
{
}

CHardwareTexture_D3D8::~CHardwareTexture_D3D8()
{
    ReleaseTexture();
}

CGraphics_D3D8* CHardwareTexture_D3D8::Driver() const
{
    return static_cast<CGraphics_D3D8*>(m_pGraphics);
}

// The size is reset with the pointer; UpdateRect compares that size with the bitmap's to decide
// between a partial update and a rebuild.
void CHardwareTexture_D3D8::ReleaseTexture()
{
    if (m_pTexture)
        m_pTexture->Release();
    m_pTexture = nullptr;
    m_nTextureWidth = 0;
    m_nTextureHeight = 0;
}

// Locks the whole top level; on failure or a null pointer the texture is released before throwing,
// so no half-filled texture stays.
void CHardwareTexture_D3D8::LockTopLevel(D3DLOCKED_RECT& locked)
{
    const HRESULT result = m_pTexture->LockRect(0, &locked, nullptr, 0);
    if (FAILED(result))
    {
        ReleaseTexture();
        throw CException("CHardwareTexture_D3D8::CreateFromBitmap()::CreateTexture() : LockRect(...) : %s",
                         D3D8ResultName(result));
    }
    if (!locked.pBits)
    {
        ReleaseTexture();
        throw CException("CHardwareTexture_D3D8::CreateFromBitmap()::CreateTexture() : LockRect(...) : FAILED : NULL "
                         "buffer pointer");
    }
}

void CHardwareTexture_D3D8::UnlockTopLevel()
{
    const HRESULT result = m_pTexture->UnlockRect(0);
    if (FAILED(result))
    {
        ReleaseTexture();
        throw CException("CHardwareTexture_D3D8::CreateFromBitmap()::CreateTexture() : UnlockRect(...) : %s",
                         D3D8ResultName(result));
    }
    // Lower mip levels are rebuilt from the top one with a box filter, keeping the chain in step
    // after both full and partial uploads.
    if (m_pTexture->GetLevelCount() > 1)
        D3DXFilterTexture(m_pTexture, nullptr, 0, D3DX_FILTER_BOX);
}

void CHardwareTexture_D3D8::ReleaseDeviceResources()
{
    ReleaseTexture();
}

// Does nothing while a texture exists. The bitmap size is cut to the device maximum and the
// texture made square on the larger rounded side: if NextPowerOfTwo gives 512 for 300 and 128 for
// 100, a 300x100 bitmap gets a 512x512 texture.
void CHardwareTexture_D3D8::CreateFromBitmap()
{
    if (m_pTexture)
        return;
    CGraphics_D3D8* driver = Driver();
    IDirect3DDevice8* device = driver ? driver->GetDevice() : nullptr;
    if (!device)
        throw CException("%s : FAILED : No device", CREATE_CALLER);
    CBitmap* bitmap = GetSourceBitmap();
    RequireBitmapPixels(bitmap, CREATE_CALLER);
    int width = bitmap->GetWidth();
    int height = bitmap->GetHeight();
    D3DCAPS8 caps{};
    if (driver->GetDeviceCaps(caps))
    {
        width = std::min(width, int(caps.MaxTextureWidth));
        height = std::min(height, int(caps.MaxTextureHeight));
    }
    const int side = std::max(NextPowerOfTwo(width), NextPowerOfTwo(height));
    // A side of 0 or less, or above MAX_HARDWARE_TEXTURE_SIDE, throws with the bitmap's own size.
    if (side <= 0 || side > MAX_HARDWARE_TEXTURE_SIDE)
        throw CException("%s : FAILED : Texture too large (%d, %d)", CREATE_CALLER, bitmap->GetWidth(),
                         bitmap->GetHeight());
    // A resize waits for the locked level: into a 32-bit format it is made there directly.
    CUploadPixels pixels(*bitmap, side, side, true);
    const CGraphics::CParams& params = driver->GetParams();
    // The format is chosen from the upload pixels' format, the display's colour plus alpha bits
    // and the alpha bits the description asks for.
    const int index = driver->ChooseTextureFormat(pixels.GetFormat(), params.m_nColorBits + params.m_nAlphaBits,
                                                  m_Description.m_nAlphaBits);
    const ref_ptr<CTextureFormat> chosen = driver->GetTextureFormat(index);
    const auto* format = dynamic_cast<const CTextureFormat_D3D8*>(chosen.Get());
    if (!format)
        throw CException("%s : FAILED : No texture format of this driver", CREATE_CALLER);
    // One level unless mipmaps are asked for; then the whole chain, filled from the top level.
    // Compressed blocks cannot be filtered: they keep one level.
    const bool mipmaps = m_Description.m_bBuildMipmaps && !format->GetPixelFormat().IsCompressed();
    ReleaseTexture();
    // D3DX_DEFAULT asks for the full mip chain down to 1x1; the managed pool leaves restoring
    // after device loss to Direct3D.
    HRESULT result = D3DXCreateTexture(device, UINT(side), UINT(side), mipmaps ? D3DX_DEFAULT : 1, 0,
                                       format->GetD3DFormat(), D3DPOOL_MANAGED, &m_pTexture);
    if (FAILED(result))
    {
        m_pTexture = nullptr;
        throw CException("CHardwareTexture_D3D8::CreateFromBitmap()::CreateTexture() : %s : %s", "D3DPOOL_MANAGED",
                         D3D8ResultName(result));
    }
    D3DSURFACE_DESC desc{};
    result = m_pTexture->GetLevelDesc(0, &desc);
    if (FAILED(result))
    {
        ReleaseTexture();
        throw CException("CHardwareTexture_D3D8::CreateFromBitmap()::CreateTexture() : GetLevelDesc(...) : %s",
                         D3D8ResultName(result));
    }
    D3DLOCKED_RECT locked{};
    LockTopLevel(locked);
    try
    {
        // WriteInto is tried first; when it returns false the texels are converted into the locked
        // level with the description's dithering.
        if (!pixels.WriteInto(format->GetPixelFormat(), locked.pBits, locked.Pitch))
            format->ConvertPixels(side, side, pixels.GetFormat(), pixels.GetPixels(), 0, locked.pBits, locked.Pitch,
                                  m_Description.m_nColorDither, m_Description.m_nAlphaDither);
    }
    catch (...)
    {
        // Any exception unlocks and releases before rethrowing, leaving no texture rather than a
        // locked one.
        m_pTexture->UnlockRect(0);
        ReleaseTexture();
        throw;
    }
    UnlockTopLevel();
    // The size is recorded only once the texture is filled, so after a failure it stays 0.
    m_nTextureWidth = side;
    m_nTextureHeight = side;
    // With the pixels freed, later calls to UpdateRect or CreateFromBitmap go through
    // RequireBitmapPixels before reading pixels.
    if (m_Description.m_bFreeBitmapPixels)
        FreeBitmapPixels(*bitmap);
}

// Updates a part in place only when the texture matches the bitmap texel for texel and the source
// is uncompressed; otherwise the whole texture is rebuilt. The rectangle is clamped to the bitmap,
// and an empty result does nothing.
void CHardwareTexture_D3D8::UpdateRect(const Geometry::CRect& rect)
{
    CBitmap* bitmap = GetSourceBitmap();
    RequireBitmapPixels(bitmap, "Graphics::CHardwareTexture_D3D8::UpdateRect(...)");
    const int width = bitmap->GetWidth();
    const int height = bitmap->GetHeight();
    const CPixelFormat& source = bitmap->GetPixelFormat();
    // A resized texture has no texels that match the bitmap's one by one.
    if (!m_pTexture || m_nTextureWidth != width || m_nTextureHeight != height || source.IsCompressed())
    {
        ReleaseTexture();
        CreateFromBitmap();
        return;
    }
    Geometry::CRect part;
    if (!ClampToBitmap(rect, width, height, part))
        return;
    const int left = part.left;
    const int top = part.top;
    const int right = part.right;
    const int bottom = part.bottom;
    CGraphics_D3D8* driver = Driver();
    D3DLOCKED_RECT locked{};
    LockTopLevel(locked);
    const CGraphics::CParams& params = driver->GetParams();
    const int index = driver->ChooseTextureFormat(source, params.m_nColorBits + params.m_nAlphaBits,
                                                  m_Description.m_nAlphaBits);
    const ref_ptr<CTextureFormat> format = driver->GetTextureFormat(index);
    const int sourceBytes = source.GetBytesPerPixel();
    const int targetBytes = format->GetPixelFormat().GetBytesPerPixel();
    const int sourcePitch = width * sourceBytes;
    // The bitmap rows are packed at width times bytes per pixel, the texture rows at the lock's
    // pitch: for a 256-wide 4-byte bitmap, left 10 and top 2 give a source offset of 2*1024 + 10*4
    // = 2088. Offsets are computed in 64 bits.
    const uint8_t* from = bitmap->GetPixels() + int64_t(top) * sourcePitch + int64_t(left) * sourceBytes;
    uint8_t* to = static_cast<uint8_t*>(locked.pBits) + int64_t(top) * locked.Pitch + int64_t(left) * targetBytes;
    try
    {
        format->ConvertPixels(right - left, bottom - top, source, from, sourcePitch, to, locked.Pitch,
                              m_Description.m_nColorDither, m_Description.m_nAlphaDither);
    }
    catch (...)
    {
        // A failed conversion unlocks but keeps the texture, possibly partly updated.
        m_pTexture->UnlockRect(0);
        throw;
    }
    UnlockTopLevel();
}

// The texture is released before the base class takes the new description; CreateFromBitmap
// returns early only while a texture exists.
bool CHardwareTexture_D3D8::Recreate(const STextureDescription& description)
{
    ReleaseTexture();
    return CHardwareTexture::Recreate(description);
}

void CHardwareTexture_D3D8::DestroyTexture()
{
    ReleaseTexture();
    DropBitmapIfAsked();
}

// ---------------------------------------------------------------------------------------------
// Buffers

CVertexBuffer_D3D8::CVertexBuffer_D3D8(CGraphics_D3D8* graphics, int vertexCount, int stride, int vertexFlags,
                                       bool dynamic)
    : CVertexBuffer(graphics), m_nVertexCount(vertexCount), m_nStride(stride), m_nVertexFlags(vertexFlags),
      m_bDynamic(dynamic), m_pBuffer(nullptr), m_pLocked(nullptr), m_bLocked(false)
{
    // Empty buffers and byte sizes past INT32_MAX are refused before Restore multiplies them:
    // 1,000,000 vertices of stride 4,000 are refused.
    if (vertexCount <= 0 || stride <= 0 || int64_t(vertexCount) * stride > INT32_MAX)
        throw CException("CVertexBuffer_D3D8::CreateVertexBuffer() : FAILED");
    // The buffer is made at once; it lives in the default pool, so ReleaseDeviceResources and
    // Restore drop and remake it around device loss.
    Restore();
}

CVertexBuffer_D3D8::~CVertexBuffer_D3D8()
{
    // Qualified so the destructor runs this class's release, which unlocks a locked buffer before
    // releasing it.
    CVertexBuffer_D3D8::ReleaseDeviceResources();
}

CGraphics_D3D8* CVertexBuffer_D3D8::Driver() const
{
    return static_cast<CGraphics_D3D8*>(m_pGraphics);
}

void CVertexBuffer_D3D8::ReleaseDeviceResources()
{
    if (m_pBuffer)
    {
        if (m_bLocked)
            m_pBuffer->Unlock();
        m_pBuffer->Release();
    }
    m_pBuffer = nullptr;
    m_pLocked = nullptr;
    m_bLocked = false;
}

void CVertexBuffer_D3D8::Restore()
{
    if (m_pBuffer)
        return;
    IDirect3DDevice8* device = Driver() ? Driver()->GetDevice() : nullptr;
    if (!device || FAILED(device->CreateVertexBuffer(UINT(m_nVertexCount * m_nStride),
                                                     D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC,
                                                     VertexFormatOf(m_nVertexFlags), D3DPOOL_DEFAULT, &m_pBuffer)))
    {
        m_pBuffer = nullptr;
        throw CException("CVertexBuffer_D3D8::CreateVertexBuffer() : FAILED");
    }
}

// DISCARD asks for fresh memory for the buffer, NOOVERWRITE promises not to touch data in use; a
// negative offset or size becomes 0, and size 0 locks the whole buffer. Without a buffer the lock
// fails as an invalid call and throws.
void CVertexBuffer_D3D8::Lock(int offset, int size, bool discard)
{
    BYTE* data = nullptr;
    const HRESULT result = m_pBuffer ? m_pBuffer->Lock(UINT(std::max(offset, 0)), UINT(std::max(size, 0)), &data,
                                                       discard ? D3DLOCK_DISCARD : D3DLOCK_NOOVERWRITE)
                                     : D3DERR_INVALIDCALL;
    if (FAILED(result))
        throw CException("CVertexBuffer_D3D8::Lock() : %s", D3D8ResultName(result));
    m_pLocked = data;
    m_bLocked = true;
}

// Unlocks only while a lock is held and clears the state either way, so a second call does
// nothing.
void CVertexBuffer_D3D8::Unlock()
{
    if (m_pBuffer && m_bLocked)
        m_pBuffer->Unlock();
    m_bLocked = false;
    m_pLocked = nullptr;
}

// The index size is 2 bytes for INDEX_FORMAT_16 and 4 for any other value; the buffer lives in the
// managed pool.
CIndexBuffer_D3D8::CIndexBuffer_D3D8(CGraphics_D3D8* graphics, int indexFormat, int count, bool dynamic)
    : CIndexBuffer(graphics), m_nFormat(indexFormat), m_nIndexSize(indexFormat == INDEX_FORMAT_16 ? 2 : 4),
      m_bDynamic(dynamic), m_pBuffer(nullptr), m_pLocked(nullptr), m_nCount(count), m_bLocked(false)
{
    IDirect3DDevice8* device = graphics ? graphics->GetDevice() : nullptr;
    // The byte size is checked against INT32_MAX before the multiplication passed to
    // CreateIndexBuffer.
    if (!device || count <= 0 || int64_t(count) * m_nIndexSize > INT32_MAX ||
        FAILED(device->CreateIndexBuffer(UINT(count * m_nIndexSize), 0,
                                         indexFormat == INDEX_FORMAT_32 ? D3DFMT_INDEX32 : D3DFMT_INDEX16,
                                         D3DPOOL_MANAGED, &m_pBuffer)))
    {
        m_pBuffer = nullptr;
        throw CException("CIndexBuffer_D3D8::CreateIndexBuffer() : FAILED");
    }
}

CIndexBuffer_D3D8::~CIndexBuffer_D3D8()
{
    if (m_pBuffer)
    {
        if (m_bLocked)
            m_pBuffer->Unlock();
        m_pBuffer->Release();
    }
}

// Locks the whole buffer with offset and size 0; unlike the vertex buffer, a failure is logged and
// reported as false rather than thrown.
bool CIndexBuffer_D3D8::Lock()
{
    BYTE* data = nullptr;
    const HRESULT result = m_pBuffer ? m_pBuffer->Lock(0, 0, &data, 0) : D3DERR_INVALIDCALL;
    if (FAILED(result))
    {
        CLog::GetInstance().WriteLine("CIndexBuffer_D3D8::Lock() : %s", D3D8ResultName(result));
        return false;
    }
    m_pLocked = data;
    m_bLocked = true;
    return true;
}

void CIndexBuffer_D3D8::Unlock()
{
    if (m_pBuffer && m_bLocked)
        m_pBuffer->Unlock();
    m_bLocked = false;
    m_pLocked = nullptr;
}

// This driver has no shaders: constructing either shader class always throws.
CPixelShader_D3D8::CPixelShader_D3D8(CGraphics* graphics) : CPixelShader(graphics)
{
    throw CException("Engine::Graphics::CPixelShader_D3D8 : FAILED : NOT IMPLEMENTED");
}

CVertexShader_D3D8::CVertexShader_D3D8(CGraphics* graphics) : CVertexShader(graphics)
{
    throw CException("Engine::Graphics::CVertexShader_D3D8 : FAILED : NOT IMPLEMENTED");
}

} // namespace Graphics
} // namespace Engine
