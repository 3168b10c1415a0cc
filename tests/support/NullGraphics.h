/*
 * Three fakes stand in for the platform so that engine code built on CGraphics can run without a
 * device. CNullGraphics is the one tests create: it keeps the base class's render queue and
 * pending-state logic, and counts each DrawPrimitive in drawCalls. The queue's vertex data goes to
 * CNullVertexBuffer, which is plain memory. Every other factory returns null, so only vertex
 * buffers are ever made. CNullTexture gives a texture a source bitmap of the asked size for code
 * that reads the size, and CNullApplication is the event sink the graphics layer calls back into.
 */
#pragma once
// Doubles that the tests and the benchmarks share: a graphics driver that draws nothing (the render
// queue, sprite cutting and text layout run in full; the driver only counts its draw calls, and its
// vertex buffers are memory), a driver texture of a bitmap size without pixels anywhere, and an
// application that answers the graphics layer's calls and does nothing else. Header-only.
#include "engine/graphics/ApplicationEvents.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Texture.h"
#include "engine/images/Bitmap.h"

#include <cstdint>
#include <vector>

namespace Tests
{
namespace NullDoubles
{
using namespace Engine;
using namespace Engine::Graphics;

// An application without a game clock, active unless `active` is cleared; every event is ignored.
class CNullApplication : public IApplicationEvents
{
public:
    // Read by IsActive; a test clears it to make the application report itself inactive.
    bool active = true;

    void OnActivate(bool) override {}
    void Suspend(bool) override {}
    void OnKeyDown(int) override {}
    void OnKeyUp(int) override {}
    void OnChar(char16_t) override {}
    void OnMouseWheel(int) override {}
    void OnMouseButtonDown(int) override {}
    void OnMouseButtonUp(int) override {}
    void OnMouseMove(int, int) override {}
    void OnMouseEnter() override {}
    void OnMouseLeave() override {}
    void RequestFullscreenToggle() override {}
    void ChooseVideoMode(CGraphics::CParams&) override {}
    // Returns true so that graphics creation goes on.
    bool OnGraphicsCreate() override { return true; }
    void OnGraphicsWindowCreated() override {}
    void OnGraphicsDestroy() override {}
    void OnGraphicsRestore() override {}
    void DrawProgress(int, int) override {}
    bool IsActive() const override { return active; }
    void BeginMessagePump() override {}
    bool IsPausePending() const override { return false; }
    int GetUseSystemCursor() const override { return 0; }
    int GetScreenRotation() const override { return 0; }
};

class CNullVertexBuffer : public CVertexBuffer
{
public:
    // The size is computed in size_t, so count * stride cannot overflow int; for example, 4
    // vertices of stride 24 reserve 96 bytes.
    CNullVertexBuffer(CGraphics* graphics, int count, int stride)
        : CVertexBuffer(graphics), m_Memory(size_t(count) * size_t(stride)), m_nOffset(0)
    {
    }
    // Only the byte offset is kept. GetLockedPointer returns the memory at that offset, so
    // Lock(48, ...) on the 96-byte buffer hands out its second half.
    void Lock(int offset, int, bool) override { m_nOffset = size_t(offset); }
    void Unlock() override {}
    void* GetLockedPointer() override { return m_Memory.data() + m_nOffset; }

private:
    std::vector<uint8_t> m_Memory;
    size_t m_nOffset;
};

class CNullTexture : public CHardwareTexture
{
public:
    CNullTexture(CGraphics* graphics, int width, int height) : CHardwareTexture(graphics)
    {
        // The bitmap gives the texture its width and height through SetSourceBitmap; the device
        // calls below do nothing.
        ref_ptr<CBitmap> bitmap = new CBitmap();
        bitmap->Create(width, height);
        SetSourceBitmap(bitmap.Get());
    }
    void ReleaseDeviceResources() override {}
    void CreateFromBitmap() override {}
    void UpdateRect(const Geometry::CRect&) override {}
    void DestroyTexture() override {}
};

class CNullGraphics : public CGraphics
{
public:
    // Increased once per DrawPrimitive, so a test can count how many batches the render queue
    // sent.
    int drawCalls = 0;

    explicit CNullGraphics(int width = 800, int height = 600, CWindow* window = nullptr) : CGraphics(window)
    {
        // Only the size is set here. Create replaces all of m_Params when it is given params.
        m_Params.m_nWidth = width;
        m_Params.m_nHeight = height;
    }
    ~CNullGraphics() override
    {
        // The derived destructor runs before CGraphics's, so the queue's vertex buffer, made by
        // this object's CreateVertexBuffer, and its commands are let go while this driver is still
        // whole.
        m_RenderQueue.ReleaseVertexBuffer();
        m_RenderQueue.FreeCommands();
    }
    void SetLight(int, const SLight*) override {}
    void SetMaterial(int, const SMaterial*) override {}
    void SetFog(const SFog*) override {}
    void SetPerspective(float, float, float, float) override {}
    void SetOrtho(float, float, float, float) override {}
    void Set2DProjection(float, float, float, float) override {}
    void DrawPrimitive(int, const ref_ptr<CVertexBuffer>&, int, int, const ref_ptr<CIndexBuffer>&) override
    {
        // Pending render states are applied as a real driver would apply them before a draw, so
        // the base class's state handling is exercised; then the call is counted.
        ApplyPendingStates(true);
        ++drawCalls;
    }
    ref_ptr<CVertexBuffer> CreateVertexBuffer(int count, int stride, int, bool) override
    {
        return new CNullVertexBuffer(this, count, stride);
    }
    // These factories return null, so callers get no index buffers, shaders, hardware textures or
    // render targets.
    ref_ptr<CIndexBuffer> CreateIndexBuffer(int, int, bool) override { return nullptr; }
    ref_ptr<CPixelShader> CreatePixelShader(const void*) override { return nullptr; }
    ref_ptr<CVertexShader> CreateVertexShader(const void*) override { return nullptr; }
    ref_ptr<CHardwareTexture> CreateHardwareTexture(const STextureDescription&) override { return nullptr; }
    ref_ptr<CRenderTarget> CreateRenderTarget(int, int, const ref_ptr<CTextureFormat>&) override { return nullptr; }
    bool UsesSwappedRedBlue() override { return true; }
    void gClear(int) override {}
    bool gBeginScene() override { return true; }
    void gEndScene() override {}
    void gFlipBuffers() override {}
    bool LoadDriver() override { return true; }
    void UnloadDriver() override {}
    // Video mode changes always fail, and the message pump reports no quit.
    bool ChangeVideoMode(CParams) override { return false; }
    bool PumpMessages(bool) override { return false; }
    // Copies params when they are given. Marking the device ready lets the base class treat the
    // driver as created.
    bool Create(const char*, const CParams* params) override
    {
        if (params)
            m_Params = *params;
        m_bDeviceReady = true;
        return true;
    }
    void Destroy() override {}
    void SetRenderTarget(const ref_ptr<CRenderTarget>&) override {}
    ref_ptr<CRenderTarget> GetRenderTarget() override { return nullptr; }
    ref_ptr<CRenderTarget> GetDefaultRenderTarget() override { return nullptr; }
    void SetRenderTargetOption(int, int) override {}
    void SetTexture(int, const ref_ptr<CRenderTarget>&) override {}
    void SetTextureFromTexture(int, const ref_ptr<CTexture>&) override {}
    void SetTextureAddressMode(int, int, int) override {}
    void SetTextureFiltering(int, int, int, int, int) override {}
    void SetCullMode(int) override {}
    void SetFrontFace(int) override {}
    void gSwitch(int, bool) override {}
    void SetBlendFunc(int, int, int) override {}
    void SetDepthFunc(int) override {}
    void SetMaterialSources(int) override {}
    void SetLocalViewer(bool) override {}
    void SetAmbient(float, float, float, float) override {}
    void SetTwoSidedLighting(bool) override {}
    void SetColorWriteMask(bool, bool, bool, bool) override {}
    void SetAlphaTest(int, float) override {}
    void SetShadeMode(int) override {}
    void SetStencilWriteMask(int) override {}
    void SetStencilOp(int, int, int) override {}
    void SetStencilFunc(int, int, int) override {}
    void SetTexCoordSource(int, int) override {}
    void SetTextureMatrix(int, const float[12]) override {}
    void SetTextureStageOps(int, int, int, int, const CColor*, int, const CColor*) override {}
    void gSetViewport(int, int, int, int) override {}
};

} // namespace NullDoubles

using NullDoubles::CNullApplication;
using NullDoubles::CNullGraphics;
using NullDoubles::CNullTexture;
using NullDoubles::CNullVertexBuffer;

} // namespace Tests
