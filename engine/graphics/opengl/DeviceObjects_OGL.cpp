/*
 * Implements the OpenGL render targets, the system-memory vertex and index buffers and the shader
 * objects. A render target keeps its asked size, the texture size from GetTargetTextureSize and
 * its format; Create stores these and calls Restore, which makes the texture and, where
 * frame-buffer objects exist, a frame-buffer object attached to it. ReleaseDeviceResources deletes
 * both, and a SaveImage before it reads the texture into m_pSavedPixels so that the next Restore
 * uploads the picture again. SetActive switches the target drawn into, either by binding its
 * frame-buffer object or by copying the back buffer's top-left region into the previous target's
 * texture. Buffers allocate their zeroed memory once through AllocateBuffer and have no device
 * objects to release or restore.
 */
#include "engine/graphics/opengl/DeviceObjects_OGL.h"

#include "engine/core/Exception.h"
#include "engine/graphics/opengl/Graphics_OGL.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Engine
{
namespace Graphics
{

namespace
{
// Buffers are kept below 1 GiB.
constexpr int64_t MAX_BUFFER_BYTES = int64_t(1) << 30;

// The trailing () value-initialises the block, so every byte starts at zero; nothrow new turns a
// failed allocation into a null pointer, which becomes a CException naming the caller and the
// asked size.
std::unique_ptr<uint8_t[]> AllocateBuffer(int64_t bytes, const char* caller)
{
    // One byte at least, so that an empty buffer still has an address.
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[static_cast<size_t>(std::max<int64_t>(bytes, 1))]());
    if (!block)
        throw CException("%s : FAILED : Can't allocate %lld bytes", caller, static_cast<long long>(bytes));
    return block;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Render targets

CRenderTarget_OGL::CRenderTarget_OGL(CGraphics_OGL* graphics)
    : CRenderTarget(graphics), m_nWidth(0), m_nHeight(0), m_nTextureWidth(0), m_nTextureHeight(0), m_nTexture(-1),
      m_nFramebuffer(0)
{
}

CRenderTarget_OGL::~CRenderTarget_OGL()
{
    ReleaseDeviceResources();
    // ReleaseDeviceResources keeps the saved pixels, so they are dropped here explicitly.
    m_pSavedPixels.reset();
    m_pFormat.Reset();
}

CGraphics_OGL* CRenderTarget_OGL::Driver() const
{
    return static_cast<CGraphics_OGL*>(m_pGraphics);
}

// Covers the whole texture (texture width by height, not the asked size) in the format's pixel
// layout; 0 without a format, which SaveImage takes as nothing to save.
uint64_t CRenderTarget_OGL::SavedPixelBytes() const
{
    if (!m_pFormat)
        return 0;
    return PixelDataBytes(m_nTextureWidth, m_nTextureHeight, m_pFormat->GetPixelFormat());
}

void CRenderTarget_OGL::ReleaseDeviceResources()
{
    CGraphics_OGL* driver = Driver();
    if (!driver)
    {
        // The driver and its context are gone, and the objects with them.
        m_nFramebuffer = 0;
        m_nTexture = -1;
        return;
    }
    if (m_nFramebuffer != 0)
    {
        const SGLEntryPoints& gl = driver->GetGLEntryPoints();
        // Unbinding through the driver keeps its record of the bound frame-buffer from naming the
        // object about to be deleted.
        if (driver->GetBoundFramebuffer() == m_nFramebuffer)
            driver->BindFramebuffer(0);
        // The entry point is null until found; without it the name is still forgotten, so later
        // calls see no frame-buffer object.
        if (gl.glDeleteFramebuffersEXT)
            gl.glDeleteFramebuffersEXT(1, &m_nFramebuffer);
        m_nFramebuffer = 0;
    }
    if (m_nTexture != -1)
    {
        // The texture name is kept as a GLint so that -1 can mean none, and is converted back for
        // the GL call.
        const GLuint name = static_cast<GLuint>(m_nTexture);
        glDeleteTextures(1, &name);
        m_nTexture = -1;
    }
}

// Unlike ReleaseDeviceResources no GL call is made: the names are only cleared.
void CRenderTarget_OGL::ForgetDeviceObjects()
{
    m_nTexture = -1;
    m_nFramebuffer = 0;
}

bool CRenderTarget_OGL::Create(int width, int height, const ref_ptr<CTextureFormat>& format)
{
    // Out-of-range sizes return false with every member left as it was.
    if (width <= 0 || height <= 0 || width > MAX_HARDWARE_TEXTURE_SIDE || height > MAX_HARDWARE_TEXTURE_SIDE)
        return false;
    m_nWidth = width;
    m_nHeight = height;
    const STargetTextureSize size = GetTargetTextureSize(width, height);
    m_nTextureWidth = size.m_nWidth;
    m_nTextureHeight = size.m_nHeight;
    // A format of another driver gives null here; Restore then makes no texture, yet Create still
    // returns true.
    m_pFormat = dynamic_cast<CTextureFormat_OGL*>(format.Get());
    Restore();
    return true;
}

void CRenderTarget_OGL::Restore()
{
    CGraphics_OGL* driver = Driver();
    // A compressed format has no pixel type to draw into.
    if (!driver || !m_pFormat || m_nTexture != -1 || m_pFormat->GetPixelType() == -1 || m_nTextureWidth <= 0)
        return;
    GLuint name = 0;
    glGenTextures(1, &name);
    m_nTexture = static_cast<GLint>(name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // Unpack alignment 1 reads the saved rows tightly packed, as SaveImage wrote them with pack
    // alignment 1.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // With no saved pixels the data pointer is null and OpenGL allocates the texture without
    // defining its contents.
    glTexImage2D(GL_TEXTURE_2D, 0, m_pFormat->GetInternalFormat(), m_nTextureWidth, m_nTextureHeight, 0,
                 static_cast<GLenum>(m_pFormat->GetGLFormat()), static_cast<GLenum>(m_pFormat->GetPixelType()),
                 m_pSavedPixels.get());

    const SGLEntryPoints& gl = driver->GetGLEntryPoints();
    if (driver->HasFramebufferObjects() && gl.glGenFramebuffersEXT && gl.glBindFramebufferEXT)
    {
        // Binding the new object to attach the texture changes OpenGL's binding, so the binding
        // the driver expects is put back below.
        gl.glGenFramebuffersEXT(1, &m_nFramebuffer);
        gl.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, m_nFramebuffer);
        gl.glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, name, 0);
        // A target restored while it is drawn into (a video-mode change) keeps being drawn into.
        if (driver->IsCurrentTarget(this))
            driver->BindFramebuffer(m_nFramebuffer);
        else
            gl.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, driver->GetBoundFramebuffer());
    }
}

void CRenderTarget_OGL::SaveImage()
{
    if (m_nTexture == -1 || !m_pFormat || !Driver())
        return;
    const uint64_t bytes = SavedPixelBytes();
    if (bytes == 0)
        return;
    // The block is allocated on the first save and reused by later ones.
    if (!m_pSavedPixels)
    {
        m_pSavedPixels.reset(new (std::nothrow) uint8_t[bytes]);
        if (!m_pSavedPixels)
            throw CException("Engine::Graphics::CRenderTarget_OGL::SaveImage() : FAILED : Can't allocate %llu bytes",
                             static_cast<unsigned long long>(bytes));
    }
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(m_nTexture));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, static_cast<GLenum>(m_pFormat->GetGLFormat()),
                  static_cast<GLenum>(m_pFormat->GetPixelType()), m_pSavedPixels.get());
}

void CRenderTarget_OGL::CopyFromBackBuffer()
{
    CGraphics_OGL* driver = Driver();
    if (m_nTexture == -1 || !driver)
        return;
    // glCopyTexSubImage2D writes into the bound texture at (0, 0); with a window height of 600 and
    // a target height of 256 the source y is 344, so rows 344 to 599 from the bottom, the window's
    // top 256 rows, are copied.
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(m_nTexture));
    // Window rows count from the bottom: the top-left region of the target's size.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, driver->GetParams().m_nHeight - m_nHeight, m_nWidth, m_nHeight);
}

Geometry::CRectF CRenderTarget_OGL::GetTexCoordRect() const
{
    // For an asked 300 by 200 in a 512 by 512 texture this gives about (0, 0, 0.586, 0.391).
    return GetTargetTexCoordRect(m_nWidth, m_nHeight, STargetTextureSize{m_nTextureWidth, m_nTextureHeight});
}

void CRenderTarget_OGL::SetActive(CRenderTarget_OGL* current)
{
    CGraphics_OGL* driver = Driver();
    if (!driver)
        return;
    const int logicalHeight = driver->GetParams().m_nHeight;
    if (driver->HasFramebufferObjects())
    {
        // The default target's name is 0, which binds the window itself and so takes the whole
        // viewport.
        driver->BindFramebuffer(m_nFramebuffer);
        if (m_nFramebuffer != 0)
            glViewport(0, 0, m_nWidth, m_nHeight);
        else
            driver->SetFullViewport();
        return;
    }
    // Without frame-buffer objects a target is drawn in the back buffer's top-left region, which
    // goes into its texture when it is left.
    if (current && current->m_nTexture != -1)
    {
        driver->SetFullViewport();
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(current->m_nTexture));
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, logicalHeight - current->m_nHeight, current->m_nWidth,
                            current->m_nHeight);
    }
    // A textured target draws into the top-left region, whose bottom row is logicalHeight minus
    // its height, the same region the copy above and CopyFromBackBuffer read back.
    if (m_nTexture == -1)
        driver->SetFullViewport();
    else
        glViewport(0, logicalHeight - m_nHeight, m_nWidth, m_nHeight);
}

// ---------------------------------------------------------------------------------------------
// Buffers

CVertexBuffer_OGL::CVertexBuffer_OGL(CGraphics* graphics, int vertexCount, int stride, int vertexFlags, bool dynamic)
    : CVertexBuffer(graphics), m_nVertexCount(vertexCount), m_nStride(stride), m_nVertexFlags(vertexFlags),
      m_bDynamic(dynamic), m_bLocked(false), m_pLocked(nullptr), m_nLockedSize(0), m_nLockedOffset(0),
      m_bDiscard(false)
{
    // The product is formed in 64 bits, so it cannot overflow before the comparison: 100000
    // vertices of 32000 bytes give 3.2e9 bytes, above the limit, and throw.
    if (vertexCount < 0 || stride < 0 || int64_t(vertexCount) * stride > MAX_BUFFER_BYTES)
        throw CException("Engine::Graphics::CVertexBuffer_OGL : FAILED : Invalid size (%d vertices of %d bytes)",
                         vertexCount, stride);
    m_pMemory = AllocateBuffer(int64_t(vertexCount) * stride, "Engine::Graphics::CVertexBuffer_OGL");
}

void CVertexBuffer_OGL::Lock(int offset, int size, bool discard)
{
    // The offset is clamped to 0 through the byte count: an offset of -5 locks at the start, one
    // past the end locks at the end address.
    const int64_t clamped = std::clamp<int64_t>(offset, 0, GetByteCount());
    m_pLocked = m_pMemory.get() + clamped;
    m_nLockedOffset = static_cast<int>(clamped);
    m_nLockedSize = size;
    m_bDiscard = discard;
    m_bLocked = true;
}

void CVertexBuffer_OGL::Unlock()
{
    m_bLocked = false;
    m_pLocked = nullptr;
    m_nLockedSize = 0;
    m_nLockedOffset = 0;
}

void* CVertexBuffer_OGL::GetLockedPointer()
{
    // After Unlock m_pLocked is null, so the whole block is returned.
    return m_pLocked ? m_pLocked : m_pMemory.get();
}

CIndexBuffer_OGL::CIndexBuffer_OGL(CGraphics* graphics, int indexFormat, int count, bool dynamic)
    : CIndexBuffer(graphics), m_nFormat(indexFormat), m_nIndexSize(indexFormat == INDEX_FORMAT_16 ? 2 : 4),
      m_bDynamic(dynamic), m_bLocked(false), m_nCount(count)
{
    // Checked in 64 bits like the vertex buffer; the index size is already 2 or 4 from the
    // initialiser.
    if (count < 0 || int64_t(count) * m_nIndexSize > MAX_BUFFER_BYTES)
        throw CException("Engine::Graphics::CIndexBuffer_OGL : FAILED : Invalid size (%d indices)", count);
    m_pMemory = AllocateBuffer(int64_t(count) * m_nIndexSize, "Engine::Graphics::CIndexBuffer_OGL");
}

bool CIndexBuffer_OGL::Lock()
{
    // The memory is in system memory, so locking only records the state and cannot fail.
    m_bLocked = true;
    return true;
}

void CIndexBuffer_OGL::Unlock()
{
    m_bLocked = false;
}

uint32_t CIndexBuffer_OGL::GetLargestIndex(int64_t first, int64_t count) const
{
    // With count zero or less the loop does not run and 0 is returned.
    uint32_t largest = 0;
    const uint8_t* data = m_pMemory.get();
    for (int64_t i = first; i < first + count; ++i)
    {
        uint32_t index;
        if (m_nIndexSize == 2)
        {
            uint16_t small;
            // memcpy reads each index in native byte order whatever the block's alignment; for
            // 16-bit indices 3, 7, 2 with first 0 and count 3 the result is 7.
            std::memcpy(&small, data + i * 2, 2);
            index = small;
        }
        else
        {
            std::memcpy(&index, data + i * 4, 4);
        }
        largest = std::max(largest, index);
    }
    return largest;
}

// ---------------------------------------------------------------------------------------------
// Shaders

CPixelShader_OGL::CPixelShader_OGL(CGraphics* graphics) : CPixelShader(graphics)
{
    throw CException("Engine::Graphics::CPixelShader_OGL : FAILED : NOT IMPLEMENTED");
}

CVertexShader_OGL::CVertexShader_OGL(CGraphics* graphics) : CVertexShader(graphics)
{
    throw CException("Engine::Graphics::CVertexShader_OGL : FAILED : NOT IMPLEMENTED");
}

} // namespace Graphics
} // namespace Engine
