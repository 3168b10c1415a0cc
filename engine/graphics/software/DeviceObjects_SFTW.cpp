/*
 * Implements the software driver's render targets, vertex and index buffers and shader objects on
 * plain system memory. A render target either owns a zeroed block from calloc or points at pixels
 * attached from outside. FreePixels frees only owned blocks, and every Create or AttachPixels
 * calls it first, so an owned block is released before the target takes new pixels. Buffers get
 * one zeroed block from AllocateBuffer, sized once in the constructor after a size check. Locking
 * only sets a flag and a pointer into that block. Both shader constructors throw, so neither
 * shader object can be made.
 */
#include "engine/graphics/software/DeviceObjects_SFTW.h"

#include "engine/core/Exception.h"
#include "engine/images/PixelConverter.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace Engine
{
namespace Graphics
{

namespace
{
// Buffers are kept below 1 GiB.
constexpr int64_t MAX_BUFFER_BYTES = int64_t(1) << 30;

// A size of 0 still gets a one-byte block. The () value-initialises the block, which is why
// buffers start zeroed. Callers check the size against MAX_BUFFER_BYTES first, so the cast to
// size_t cannot shrink it.
std::unique_ptr<uint8_t[]> AllocateBuffer(int64_t bytes)
{
    // One byte at least, so that an empty buffer still has an address.
    return std::unique_ptr<uint8_t[]>(new uint8_t[static_cast<size_t>(std::max<int64_t>(bytes, 1))]());
}
} // namespace

// ---------------------------------------------------------------------------------------------

CRenderTarget_SFTW::CRenderTarget_SFTW(CGraphics* graphics)
    : CRenderTarget(graphics), m_pPixels(nullptr), m_nPitch(0), m_nWidth(0), m_nHeight(0), m_bDoesNotOwnPixels(false)
{
}

CRenderTarget_SFTW::~CRenderTarget_SFTW()
{
    // Goes through FreePixels, so attached pixels are left alone.
    FreePixels();
}

void CRenderTarget_SFTW::FreePixels()
{
    // Attached pixels (the DIB section) are only forgotten. Owned ones came from calloc in Create,
    // so they are released with free.
    if (!m_bDoesNotOwnPixels)
        std::free(m_pPixels);
    m_pPixels = nullptr;
    m_nPitch = 0;
    m_nWidth = 0;
    m_nHeight = 0;
}

bool CRenderTarget_SFTW::Create(int width, int height, const ref_ptr<CTextureFormat>&)
{
    FreePixels();
    // Cleared only after FreePixels, so attached pixels are still not freed, and the calloc block
    // below will be freed later.
    m_bDoesNotOwnPixels = false;
    // The product is taken in 64 bits, so 65536 x 65536 cannot wrap below MAX_PIXEL_COUNT and slip
    // past the check.
    if (width <= 0 || height <= 0 || int64_t(width) * height > MAX_PIXEL_COUNT)
        return false;
    // calloc zeroes the pixels. On failure the target stays empty with size 0, as FreePixels left
    // it.
    m_pPixels = static_cast<uint8_t*>(std::calloc(size_t(width) * size_t(height), 4));
    if (!m_pPixels)
        return false;
    m_nWidth = width;
    m_nHeight = height;
    m_nPitch = ptrdiff_t(width) * 4;
    return true;
}

void CRenderTarget_SFTW::AttachPixels(uint8_t* pixels, int width, int height, ptrdiff_t pitch)
{
    FreePixels();
    // The flag is set even for null, so no later FreePixels frees these pixels. With null, the
    // size stays 0 from FreePixels.
    m_bDoesNotOwnPixels = true;
    if (!pixels)
        return;
    m_pPixels = pixels;
    m_nWidth = width;
    m_nHeight = height;
    m_nPitch = pitch;
}

CRasterTarget CRenderTarget_SFTW::GetRasterTarget() const
{
    CRasterTarget target;
    target.pBits = m_pPixels;
    target.nPitch = m_nPitch;
    target.nWidth = m_nWidth;
    target.nHeight = m_nHeight;
    return target;
}

// ---------------------------------------------------------------------------------------------

CVertexBuffer_SFTW::CVertexBuffer_SFTW(CGraphics* graphics, int vertexCount, int stride, int vertexFlags,
                                       bool dynamic)
    : CVertexBuffer(graphics), m_nVertexCount(vertexCount), m_nStride(stride), m_nVertexFlags(vertexFlags),
      m_bDynamic(dynamic), m_pLockAddress(nullptr), m_bLocked(false)
{
    // Checked in 64 bits before allocating. For example, 1,000,000 vertices of 2,000 bytes is
    // about 2 GB, which is past the 1 GiB limit, so the constructor throws instead of allocating.
    if (vertexCount < 0 || stride < 0 || int64_t(vertexCount) * stride > MAX_BUFFER_BYTES)
        throw CException("Engine::Graphics::CVertexBuffer_SFTW : FAILED : Invalid size (%d vertices of %d bytes)",
                         vertexCount, stride);
    m_pMemory = AllocateBuffer(int64_t(vertexCount) * stride);
}

void CVertexBuffer_SFTW::Lock(int offset, int, bool)
{
    const int64_t bytes = int64_t(m_nVertexCount) * m_nStride;
    m_bLocked = true;
    // The offset is clamped to 0 to count x stride. An offset of 100 into a 64-byte buffer locks
    // at its end, and a negative one locks at its start. The size and discard arguments are not
    // used.
    m_pLockAddress = m_pMemory.get() + std::clamp<int64_t>(offset, 0, bytes);
}

void CVertexBuffer_SFTW::Unlock()
{
    m_bLocked = false;
    m_pLockAddress = nullptr;
}

void* CVertexBuffer_SFTW::GetLockedPointer()
{
    // When unlocked, callers still get the start of the memory rather than null.
    return m_bLocked ? m_pLockAddress : m_pMemory.get();
}

// ---------------------------------------------------------------------------------------------

CIndexBuffer_SFTW::CIndexBuffer_SFTW(CGraphics* graphics, int indexFormat, int count, bool dynamic)
    : CIndexBuffer(graphics), m_nFormat(indexFormat), m_nElementSize(indexFormat == INDEX_FORMAT_16 ? 2 : 4),
      m_nCount(count), m_bDynamic(dynamic), m_bLocked(false)
{
    // The element size is 2 only for INDEX_FORMAT_16, otherwise 4. The product is checked in 64
    // bits, like the vertex buffer's.
    if (count < 0 || int64_t(count) * m_nElementSize > MAX_BUFFER_BYTES)
        throw CException("Engine::Graphics::CIndexBuffer_SFTW : FAILED : Invalid size (%d indices)", count);
    m_pMemory = AllocateBuffer(int64_t(count) * m_nElementSize);
}

bool CIndexBuffer_SFTW::Lock()
{
    // Locking only sets the flag; GetLockedPointer returns the start of the memory whether locked
    // or not.
    m_bLocked = true;
    return true;
}

void CIndexBuffer_SFTW::Unlock()
{
    m_bLocked = false;
}

// ---------------------------------------------------------------------------------------------

CPixelShader_SFTW::CPixelShader_SFTW(CGraphics* graphics) : CPixelShader(graphics)
{
    throw CException("Engine::Graphics::CPixelShader_SFTW : FAILED : NOT IMPLEMENTED");
}

CVertexShader_SFTW::CVertexShader_SFTW(CGraphics* graphics) : CVertexShader(graphics)
{
    throw CException("Engine::Graphics::CVertexShader_SFTW : FAILED : NOT IMPLEMENTED");
}

} // namespace Graphics
} // namespace Engine
