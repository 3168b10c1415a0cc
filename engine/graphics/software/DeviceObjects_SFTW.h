#pragma once
// The software driver's device objects other than textures: render targets (the back buffer and
// targets of their own), vertex and index buffers in system memory, and the shader objects,
// which cannot be made. Nothing here lives in an API, so losing the device loses nothing.

#include "engine/graphics/RenderTarget.h"
#include "engine/graphics/VertexBuffer.h"
#include "engine/graphics/software/Rasteriser.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Engine
{
namespace Graphics
{

class CRenderTarget_SFTW : public CRenderTarget
{
public:
    explicit CRenderTarget_SFTW(CGraphics* graphics);
    // Frees the pixels unless they belong to someone else (the back buffer's DIB section).
    ~CRenderTarget_SFTW() override;

    void ReleaseDeviceResources() override {}
    void OnDeviceReset() override {}
    void Restore() override {}
    // Width x height 32-bit pixels of its own, zeroed, with pitch width x 4; false (and no pixels)
    // for a size of 0, a negative one or one beyond MAX_PIXEL_COUNT.
    bool Create(int width, int height, const ref_ptr<CTextureFormat>& format) override;
    void SaveImage() override {}
    void CopyFromBackBuffer() override {}

    // Points the target at pixels it does not own (the back buffer); null detaches it.
    void AttachPixels(uint8_t* pixels, int width, int height, ptrdiff_t pitch);
    void SetDoesNotOwnPixels(bool notOwned) { m_bDoesNotOwnPixels = notOwned; }
    bool DoesNotOwnPixels() const { return m_bDoesNotOwnPixels; }

    // What the rasteriser draws into: the target's own pixels, size and pitch.
    CRasterTarget GetRasterTarget() const;
    uint8_t* GetPixels() const { return m_pPixels; }
    ptrdiff_t GetPitch() const { return m_nPitch; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }

private:
    void FreePixels();

    uint8_t* m_pPixels;
    ptrdiff_t m_nPitch;
    int m_nWidth;
    int m_nHeight;
    bool m_bDoesNotOwnPixels;
};

class CVertexBuffer_SFTW : public CVertexBuffer
{
public:
    // Memory of count x stride bytes, zeroed. Throws Engine::CException for a negative or too large
    // size.
    CVertexBuffer_SFTW(CGraphics* graphics, int vertexCount, int stride, int vertexFlags, bool dynamic);

    void ReleaseDeviceResources() override {}
    void OnDeviceReset() override {}
    void Restore() override {}
    // The lock address is the memory from `offset` (cut to the buffer).
    void Lock(int offset, int size, bool discard) override;
    void Unlock() override;
    // The lock address while locked, else the start of the memory.
    void* GetLockedPointer() override;

    int GetVertexCount() const { return m_nVertexCount; }
    int GetStride() const { return m_nStride; }
    int GetVertexFlags() const { return m_nVertexFlags; }
    bool IsDynamic() const { return m_bDynamic; }
    bool IsLocked() const { return m_bLocked; }
    const uint8_t* GetMemory() const { return m_pMemory.get(); }

private:
    int m_nVertexCount;
    int m_nStride;
    int m_nVertexFlags;
    bool m_bDynamic;
    std::unique_ptr<uint8_t[]> m_pMemory;
    uint8_t* m_pLockAddress;
    bool m_bLocked;
};

class CIndexBuffer_SFTW : public CIndexBuffer
{
public:
    // Format 2: 16-bit indices, any other: 32-bit; memory of count elements, zeroed. Throws
    // Engine::CException for a negative or too large count.
    CIndexBuffer_SFTW(CGraphics* graphics, int indexFormat, int count, bool dynamic);

    void ReleaseDeviceResources() override {}
    void OnDeviceReset() override {}
    void Restore() override {}
    bool Lock() override;
    void Unlock() override;
    void* GetLockedPointer() override { return m_pMemory.get(); }

    int GetFormat() const { return m_nFormat; }
    int GetElementSize() const { return m_nElementSize; }
    int GetCount() const { return m_nCount; }
    bool IsLocked() const { return m_bLocked; }

private:
    int m_nFormat;
    int m_nElementSize;
    int m_nCount;
    bool m_bDynamic;
    std::unique_ptr<uint8_t[]> m_pMemory;
    bool m_bLocked;
};

// Constructing either throws Engine::CException "... : FAILED : NOT IMPLEMENTED".
class CPixelShader_SFTW : public CPixelShader
{
public:
    explicit CPixelShader_SFTW(CGraphics* graphics);
};

class CVertexShader_SFTW : public CVertexShader
{
public:
    explicit CVertexShader_SFTW(CGraphics* graphics);
};

} // namespace Graphics
} // namespace Engine
