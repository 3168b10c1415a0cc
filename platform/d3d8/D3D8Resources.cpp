// The Direct3D 8 resources: surfaces, textures (a GL texture object with system memory for a level
// while it is locked or copied, kept for the formats the GL texture cannot give back unchanged; or
// a frame-buffer object for a render target), vertex and index buffers in system memory.
#include "platform/d3d8/D3D8Objects.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Platform
{
namespace D3D8
{

namespace
{
// The GL description of a Direct3D format, passed to the texture upload and read-back calls; for
// compressed formats only internalFormat is used, and format and type are left 0.
struct SUploadFormat
{
    GLint internalFormat;
    GLenum format;
    GLenum type;
    bool compressed;
};

// Any format not listed, including DXT4 and DXT5, is treated as DXT5.
SUploadFormat UploadFormatOf(D3DFORMAT format)
{
    switch (format)
    {
    // A 32-bit D3D texel sits in memory as blue, green, red, alpha bytes, which is what GL_BGRA
    // with GL_UNSIGNED_BYTE reads.
    case D3DFMT_A8R8G8B8: return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, false};
    case D3DFMT_X8R8G8B8: return {GL_RGB8, GL_BGRA, GL_UNSIGNED_BYTE, false};
    case D3DFMT_R8G8B8: return {GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, false};
    // GL's packed 5_6_5 with GL_RGB puts red in the top five bits, the same layout as R5G6B5, so
    // no swizzle is needed.
    case D3DFMT_R5G6B5: return {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, false};
    // The REV packed types with GL_BGRA put the top bit in alpha and then red, green, blue,
    // matching the D3D 16-bit layouts; X1R5G5B5's unused top bit is dropped by the GL_RGB5
    // internal format.
    case D3DFMT_X1R5G5B5: return {GL_RGB5, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, false};
    case D3DFMT_A1R5G5B5: return {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, false};
    case D3DFMT_A4R4G4B4: return {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, false};
    case D3DFMT_DXT1: return {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, true};
    // DXT2 has the same block layout as DXT3.
    case D3DFMT_DXT2:
    case D3DFMT_DXT3: return {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, true};
    default: return {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, true};
    }
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Level memory

CLevelMemoryPool::~CLevelMemoryPool()
{
    // Only blocks kept in the pool are freed here; blocks still held by levels come back through
    // the textures' destructors, which run first because each texture holds a device reference.
    for (const SBlock& block : m_Blocks)
        std::free(block.memory);
}

uint8_t* CLevelMemoryPool::Take(size_t bytes, bool zeroed, size_t& capacity)
{
    // Best fit: the smallest block that holds `bytes` without being more than twice as large. With
    // kept blocks of 4096 and 10000 and a request of 3000, 4096 qualifies but 10000 is rejected
    // (5000 > 3000); with a request of 1000, both are rejected (2048 > 1000), so a new block is
    // allocated.
    auto best = m_Blocks.end();
    for (auto it = m_Blocks.begin(); it != m_Blocks.end(); ++it)
        if (it->capacity >= bytes && it->capacity / 2 <= bytes &&
            (best == m_Blocks.end() || it->capacity < best->capacity))
            best = it;
    if (best == m_Blocks.end())
    {
        // A new block is exactly `bytes` long; it is not counted in m_nKept until it is given
        // back.
        capacity = bytes;
        // At least one byte is allocated, so a zero-byte request still gets a non-null pointer,
        // and null always means failure.
        return static_cast<uint8_t*>(zeroed ? std::calloc(std::max<size_t>(bytes, 1), 1)
                                            : std::malloc(std::max<size_t>(bytes, 1)));
    }
    // The block's full capacity is reported, so a later Give returns all of it.
    uint8_t* memory = best->memory;
    capacity = best->capacity;
    m_nKept -= best->capacity;
    m_Blocks.erase(best);
    // Only the requested bytes are cleared; the rest of a larger reused block keeps old contents.
    if (zeroed)
        std::memset(memory, 0, bytes);
    return memory;
}

void CLevelMemoryPool::Give(uint8_t* block, size_t capacity)
{
    if (!block)
        return;
    // Blocks that would push the kept total past KEPT_BYTES are freed: with 60 MiB kept, an 8 MiB
    // block is freed rather than kept.
    if (m_nKept + capacity > KEPT_BYTES)
    {
        std::free(block);
        return;
    }
    m_Blocks.push_back(SBlock{block, capacity});
    m_nKept += capacity;
}

// ---------------------------------------------------------------------------------------------
// Surfaces

CSurface::CSurface(CDevice* device, EKind kind, CTexture* texture, UINT level, UINT width, UINT height,
                   D3DFORMAT format)
    : m_pDevice(device), m_nKind(kind), m_pTexture(texture), m_nLevel(level), m_nWidth(width), m_nHeight(height),
      m_nFormat(format), m_nCount(kind == KIND_IMAGE ? 1 : 0), m_bLocked(false)
{
    // Image surfaces are not CUnknownObjects, so they count themselves in the object count and
    // hold the device alive for as long as they exist.
    if (kind == KIND_IMAGE)
    {
        ++Switches().objects;
        m_pDevice->AddRef();
        // Zero-filled and tightly packed (width × bytes per pixel per row); for a format with no
        // bytes per pixel, such as DXT, the memory is empty.
        m_Memory.assign(size_t(width) * size_t(height) * size_t(FormatBytesPerPixel(format)), 0);
    }
}

CSurface::~CSurface()
{
    if (m_nKind == KIND_IMAGE)
        --Switches().objects;
}

void CSurface::SetSize(UINT width, UINT height, D3DFORMAT format)
{
    m_nWidth = width;
    m_nHeight = height;
    m_nFormat = format;
}

HRESULT CSurface::QueryInterface(REFIID iid, void** object)
{
    return QueryUnknownOnly(static_cast<IUnknown*>(this), iid, object);
}

// The count a caller sees depends on the kind: a texture level returns the texture's count, while
// image and device surfaces keep their own.
ULONG CSurface::AddRef()
{
    switch (m_nKind)
    {
    case KIND_TEXTURE_LEVEL:
        return m_pTexture->AddRef();
    case KIND_IMAGE:
        return ++m_nCount;
    default:
        // The device's own surfaces: each reference the application holds holds the device too.
        m_pDevice->AddRef();
        // The device is told how many implicit surface references the application holds.
        m_pDevice->OnImplicitReference(1);
        return ++m_nCount;
    }
}

ULONG CSurface::Release()
{
    switch (m_nKind)
    {
    case KIND_TEXTURE_LEVEL:
        return m_pTexture->Release();
    case KIND_IMAGE:
    {
        // The device pointer is copied before `delete this`, because members cannot be read after
        // the object is gone; releasing the device last means the device outlives its surface.
        const ULONG left = --m_nCount;
        if (left == 0)
        {
            CDevice* device = m_pDevice;
            delete this;
            device->Release();
        }
        return left;
    }
    default:
    {
        // A Release without a matching AddRef leaves the device's count untouched.
        if (m_nCount == 0)
            return 0;
        const ULONG left = --m_nCount;
        m_pDevice->OnImplicitReference(-1);
        m_pDevice->Release();
        return left;
    }
    }
}

HRESULT CSurface::GetDesc(D3DSURFACE_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    *desc = D3DSURFACE_DESC{};
    desc->Format = m_nFormat;
    desc->Type = D3DRTYPE_SURFACE;
    // Back and depth buffers have no texture and report D3DPOOL_DEFAULT.
    desc->Pool = m_nKind == KIND_IMAGE ? D3DPOOL_SYSTEMMEM : (m_pTexture ? m_pTexture->GetPool() : D3DPOOL_DEFAULT);
    desc->Usage = m_nKind == KIND_BACK_BUFFER ? D3DUSAGE_RENDERTARGET : (m_nKind == KIND_DEPTH ? D3DUSAGE_DEPTHSTENCIL : 0);
    desc->Width = m_nWidth;
    desc->Height = m_nHeight;
    // Formats without a bytes-per-pixel value (DXT, depth) report a size of 0 here, unlike
    // CTexture::GetLevelDesc.
    desc->Size = FormatBytesPerPixel(m_nFormat) ? LevelBytes(m_nFormat, m_nWidth, m_nHeight) : 0;
    return D3D_OK;
}

HRESULT CSurface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    if (m_nKind == KIND_TEXTURE_LEVEL)
        return m_pTexture->LockRect(m_nLevel, locked, rect, flags);
    // Only whole-surface locks of image surfaces are accepted; back and depth buffers cannot be
    // locked, and a second lock before an unlock is refused.
    if (m_nKind != KIND_IMAGE || !locked || rect || m_bLocked)
        return D3DERR_INVALIDCALL;
    locked->pBits = m_Memory.data();
    // Rows are tightly packed, matching the allocation in the constructor.
    locked->Pitch = INT(m_nWidth) * FormatBytesPerPixel(m_nFormat);
    m_bLocked = true;
    return D3D_OK;
}

HRESULT CSurface::UnlockRect()
{
    if (m_nKind == KIND_TEXTURE_LEVEL)
        return m_pTexture->UnlockRect(m_nLevel);
    if (m_nKind != KIND_IMAGE || !m_bLocked)
        return D3DERR_INVALIDCALL;
    m_bLocked = false;
    return D3D_OK;
}

GLuint CSurface::GetFramebuffer() const
{
    if (m_nKind == KIND_BACK_BUFFER)
        return m_pDevice->GetBackBufferFramebuffer();
    // Only level 0 can be a render target; for an ordinary texture, GetFramebuffer returns 0
    // because Create never made a frame-buffer object.
    if (m_nKind == KIND_TEXTURE_LEVEL && m_nLevel == 0)
        return m_pTexture->GetFramebuffer();
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Textures

CTexture::CTexture(CDevice* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : m_pDevice(device), m_nWidth(width), m_nHeight(height), m_nUsage(usage), m_nFormat(format), m_nPool(pool),
      m_nLevelsToUpload(0), m_nTexture(0), m_nFramebuffer(0)
{
    // Each texture holds a device reference, so the device, its GL context and its level-memory
    // pool outlive it.
    m_pDevice->AddRef();
    if (m_nPool == D3DPOOL_DEFAULT)
        m_pDevice->AddDefaultResource();
    // A render target has one level and no copy in memory.
    if (IsRenderTarget())
        levels = 1;
    else
        m_nLevelsToUpload = levels;
    // Each level gets a KIND_TEXTURE_LEVEL surface whose reference counting is forwarded to this
    // texture.
    m_Levels.resize(levels);
    for (UINT level = 0; level < levels; ++level)
        m_Levels[level].surface.reset(new CSurface(device, CSurface::KIND_TEXTURE_LEVEL, this, level,
                                                   GetLevelWidth(level), GetLevelHeight(level), format));
}

CTexture::~CTexture()
{
    // The device must drop every binding of this texture before the object goes away.
    m_pDevice->Forget(this);
    // The GL names are deleted only when the device's context can be made current; otherwise they
    // are not deleted.
    if (m_pDevice->MakeCurrent())
    {
        if (m_nFramebuffer)
            GL().glDeleteFramebuffers(1, &m_nFramebuffer);
        if (m_nTexture)
            GL().glDeleteTextures(1, &m_nTexture);
    }
    // Level blocks go back to the device's pool, which must happen before the device reference is
    // released below.
    for (SLevel& level : m_Levels)
        if (level.memory)
            m_pDevice->GetLevelMemoryPool().Give(level.memory, level.capacity);
    // The level surfaces are destroyed while the device is still alive, because the last Release
    // can destroy the device.
    m_Levels.clear();
    if (m_nPool == D3DPOOL_DEFAULT)
        m_pDevice->RemoveDefaultResource();
    m_pDevice->Release();
}

bool CreateColourFramebuffer(GLuint texture, UINT width, UINT height, GLuint& framebuffer)
{
    const SGLFunctions& gl = GL();
    gl.glBindTexture(GL_TEXTURE_2D, texture);
    // Null data allocates the storage without uploading anything; the clear below then defines its
    // contents.
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(width), GLsizei(height), 0, GL_BGRA, GL_UNSIGNED_BYTE,
                    nullptr);
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    gl.glGenFramebuffers(1, &framebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    // The frame-buffer ID is kept even when the frame buffer is incomplete, so the caller still
    // owns it and must delete it.
    const bool complete = gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete)
    {
        // The scissor test is turned off and all colour channels are unmasked, so the whole
        // texture is cleared whatever state the device had set. These settings, and the clear
        // colour, stay changed afterwards.
        gl.glDisable(GL_SCISSOR_TEST);
        gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl.glClearColor(0, 0, 0, 0);
        gl.glClear(GL_COLOR_BUFFER_BIT);
    }
    // On return, GL_FRAMEBUFFER is bound to 0; the caller has to bind its target again.
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return complete;
}

UINT CTexture::GetLevelWidth(UINT level) const
{
    // Each level halves the size, with a minimum of 1: a width of 300 gives 75 at level 2, and a
    // width of 256 gives 1 at level 9 (256 >> 9 is 0).
    return std::max(m_nWidth >> level, 1u);
}

UINT CTexture::GetLevelHeight(UINT level) const
{
    return std::max(m_nHeight >> level, 1u);
}

bool CTexture::Create()
{
    const SGLFunctions& gl = GL();
    const SUploadFormat upload = UploadFormatOf(m_nFormat);
    // The compressed upload is an extension entry point and may be missing; without it, DXT
    // textures cannot be created.
    if (upload.compressed && !gl.glCompressedTexImage2D)
        return false;
    gl.glGenTextures(1, &m_nTexture);
    gl.glBindTexture(GL_TEXTURE_2D, m_nTexture);
    // Setting the maximum level to levels − 1 makes a texture with a partial mip chain complete;
    // for example, 3 levels give a maximum level of 2.
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(m_Levels.size()) - 1);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    if (IsRenderTarget())
        return CreateColourFramebuffer(m_nTexture, m_nWidth, m_nHeight, m_nFramebuffer);
    // The levels reach the GL texture when they are first unlocked, or as zeros when the texture
    // is drawn with before that (PrepareForSampling): a texture is filled right after it is made,
    // and uploading its zeros first would only be copied over.
    return true;
}

// GL_RGB8 and GL_RGB5 store no X bits, so X8R8G8B8 and X1R5G5B5 read back with different unused
// bits. Compressed data is never read back, so those formats keep their level memory.
bool CTexture::ReadsBackUnchanged() const
{
    switch (m_nFormat)
    {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_R8G8B8:
    case D3DFMT_R5G6B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4: return true;
    default: return false;
    }
}

uint8_t* CTexture::LevelMemory(UINT level)
{
    SLevel& entry = m_Levels[level];
    // A render target has no memory copy and always gets null.
    if (entry.memory || IsRenderTarget())
        return entry.memory;
    // A level that has been uploaded but has no memory can only be one whose memory was released.
    // That happens only for formats that read back unchanged, so the read-back below never runs
    // for compressed formats.
    const size_t bytes = LevelBytes(m_nFormat, GetLevelWidth(level), GetLevelHeight(level));
    // A level never uploaded is zeros; one uploaded is read back from the GL texture.
    const bool readBack = entry.uploaded;
    if (readBack && !m_pDevice->MakeCurrent())
        return nullptr;
    // A block is zeroed only when it will not be filled by the read-back.
    entry.memory = m_pDevice->GetLevelMemoryPool().Take(bytes, !readBack, entry.capacity);
    if (entry.memory && readBack)
    {
        const SGLFunctions& gl = GL();
        const SUploadFormat upload = UploadFormatOf(m_nFormat);
        gl.glBindTexture(GL_TEXTURE_2D, m_nTexture);
        // Pack alignment 1 makes GL write rows with no padding: a 3-texel R8G8B8 row stays 9
        // bytes, instead of 12 under the default alignment of 4.
        gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gl.glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        gl.glGetTexImage(GL_TEXTURE_2D, GLint(level), upload.format, upload.type, entry.memory);
        gl.glBindTexture(GL_TEXTURE_2D, 0);
    }
    return entry.memory;
}

void CTexture::ReleaseLevelMemory(UINT level)
{
    SLevel& entry = m_Levels[level];
    // Memory is kept while the level is locked, because the application still holds its pointer.
    // It is also kept before the first upload, because the GL texture holds nothing to read back.
    if (!entry.memory || !entry.uploaded || entry.locked || !ReadsBackUnchanged())
        return;
    m_pDevice->GetLevelMemoryPool().Give(entry.memory, entry.capacity);
    entry.memory = nullptr;
    entry.capacity = 0;
}

void CTexture::UploadLevel(UINT level)
{
    // Returns without uploading when the context is lost; the level stays counted in
    // m_nLevelsToUpload.
    if (level >= m_Levels.size() || IsRenderTarget() || !m_pDevice->MakeCurrent())
        return;
    const uint8_t* memory = LevelMemory(level);
    if (!memory)
        return;
    const SGLFunctions& gl = GL();
    const SUploadFormat upload = UploadFormatOf(m_nFormat);
    SLevel& entry = m_Levels[level];
    const GLsizei width = GLsizei(GetLevelWidth(level));
    const GLsizei height = GLsizei(GetLevelHeight(level));
    gl.glBindTexture(GL_TEXTURE_2D, m_nTexture);
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // A compressed level is re-specified whole on every upload, because there is no sub-image path
    // for it here.
    if (upload.compressed)
        gl.glCompressedTexImage2D(GL_TEXTURE_2D, GLint(level), GLenum(upload.internalFormat), width, height, 0,
                                  GLsizei(LevelBytes(m_nFormat, UINT(width), UINT(height))), memory);
    else if (entry.uploaded)
        // The level has its storage already: only its texels are replaced.
        gl.glTexSubImage2D(GL_TEXTURE_2D, GLint(level), 0, 0, width, height, upload.format, upload.type, memory);
    else
        gl.glTexImage2D(GL_TEXTURE_2D, GLint(level), upload.internalFormat, width, height, 0, upload.format,
                        upload.type, memory);
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    // m_nLevelsToUpload goes down only on a level's first upload, so repeated uploads do not drive
    // it below zero.
    if (!entry.uploaded)
    {
        entry.uploaded = true;
        --m_nLevelsToUpload;
    }
    ReleaseLevelMemory(level);
}

void CTexture::PrepareForSampling()
{
    // The loop stops as soon as the count reaches 0, so a fully uploaded texture costs nothing per
    // draw.
    for (UINT level = 0; m_nLevelsToUpload > 0 && level < m_Levels.size(); ++level)
        if (!m_Levels[level].uploaded)
            UploadLevel(level);
}

HRESULT CTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    if (level >= m_Levels.size() || !desc)
        return D3DERR_INVALIDCALL;
    *desc = D3DSURFACE_DESC{};
    desc->Format = m_nFormat;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = m_nUsage;
    desc->Pool = m_nPool;
    desc->Width = GetLevelWidth(level);
    desc->Height = GetLevelHeight(level);
    desc->Size = LevelBytes(m_nFormat, desc->Width, desc->Height);
    return D3D_OK;
}

HRESULT CTexture::GetSurfaceLevel(UINT level, IDirect3DSurface8** surface)
{
    if (level >= m_Levels.size() || !surface)
        return D3DERR_INVALIDCALL;
    // The surface shares the texture's count, so this reference is the one the caller gives back
    // through the surface's Release.
    AddRef();
    *surface = m_Levels[level].surface.get();
    return D3D_OK;
}

HRESULT CTexture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    // Only whole-level locks are accepted; render-target textures cannot be locked, and a level
    // that is already locked cannot be locked again.
    if (level >= m_Levels.size() || !locked || rect || IsRenderTarget() || m_Levels[level].locked)
        return D3DERR_INVALIDCALL;
    uint8_t* memory = LevelMemory(level);
    if (!memory)
        return D3DERR_OUTOFVIDEOMEMORY;
    locked->pBits = memory;
    locked->Pitch = INT(LevelPitch(m_nFormat, GetLevelWidth(level)));
    m_Levels[level].locked = true;
    // The read-only flag decides at unlock time whether the level is uploaded or its memory is
    // only released.
    m_Levels[level].readOnly = (flags & D3DLOCK_READONLY) != 0;
    return D3D_OK;
}

HRESULT CTexture::UnlockRect(UINT level)
{
    if (level >= m_Levels.size() || !m_Levels[level].locked)
        return D3DERR_INVALIDCALL;
    m_Levels[level].locked = false;
    // A level only read has nothing new to upload.
    if (!m_Levels[level].readOnly)
        UploadLevel(level);
    else
        ReleaseLevelMemory(level);
    return D3D_OK;
}

// ---------------------------------------------------------------------------------------------
// Buffers

CVertexBuffer::CVertexBuffer(CDevice* device, UINT length, DWORD, DWORD, D3DPOOL pool)
    : m_pDevice(device), m_nPool(pool), m_Memory(length, 0), m_bLocked(false)
{
    // Usage and FVF are ignored; the buffer is plain zeroed system memory, so Lock returns a
    // pointer into it, and Unlock only clears the locked flag.
    m_pDevice->AddRef();
    if (m_nPool == D3DPOOL_DEFAULT)
        m_pDevice->AddDefaultResource();
}

CVertexBuffer::~CVertexBuffer()
{
    m_pDevice->Forget(this);
    if (m_nPool == D3DPOOL_DEFAULT)
        m_pDevice->RemoveDefaultResource();
    m_pDevice->Release();
}

HRESULT CVertexBuffer::Lock(UINT offset, UINT size, BYTE** data, DWORD)
{
    // The end is computed in 64 bits so it cannot wrap around: with an offset of 0xFFFFFFF0 and a
    // size of 0x20, a 32-bit sum would be 0x10, but the 64-bit sum 0x100000010 exceeds the buffer
    // size and is refused.
    if (!data || m_bLocked || offset > m_Memory.size() || uint64_t(offset) + size > m_Memory.size())
        return D3DERR_INVALIDCALL;
    *data = m_Memory.data() + offset;
    m_bLocked = true;
    return D3D_OK;
}

HRESULT CVertexBuffer::Unlock()
{
    if (!m_bLocked)
        return D3DERR_INVALIDCALL;
    m_bLocked = false;
    return D3D_OK;
}

CIndexBuffer::CIndexBuffer(CDevice* device, UINT length, D3DFORMAT format, D3DPOOL pool)
    : m_pDevice(device), m_nFormat(format), m_nPool(pool), m_Memory(length, 0), m_bLocked(false)
{
    m_pDevice->AddRef();
    if (m_nPool == D3DPOOL_DEFAULT)
        m_pDevice->AddDefaultResource();
}

CIndexBuffer::~CIndexBuffer()
{
    m_pDevice->Forget(this);
    if (m_nPool == D3DPOOL_DEFAULT)
        m_pDevice->RemoveDefaultResource();
    m_pDevice->Release();
}

// This works the same as CVertexBuffer::Lock, including the 64-bit end check; the index size comes
// from the format, not from this lock.
HRESULT CIndexBuffer::Lock(UINT offset, UINT size, BYTE** data, DWORD)
{
    if (!data || m_bLocked || offset > m_Memory.size() || uint64_t(offset) + size > m_Memory.size())
        return D3DERR_INVALIDCALL;
    *data = m_Memory.data() + offset;
    m_bLocked = true;
    return D3D_OK;
}

HRESULT CIndexBuffer::Unlock()
{
    if (!m_bLocked)
        return D3DERR_INVALIDCALL;
    m_bLocked = false;
    return D3D_OK;
}

} // namespace D3D8
} // namespace Platform
