#pragma once
// The Direct3D 8 graphics driver: a window of its own class ("Direct3D8 Rendering Class"), the
// device with its capability and requirement checks, the log of the adapter and of the texture
// formats the device accepts, the shared quad index buffer, the frame calls, the recovery from a
// lost device (taken out of the game clock) and video-mode changes through Reset with a return to
// the previous mode when the new one fails. The driver choice tries it first.
//
// Depends on the graphics base (CGraphics, device objects, the state cache, the shared driver steps
// of DriverSteps.h and TextureUpload.h) and on the platform's Direct3D 8 and D3DX calls. The
// library loader and the result names belong to the application, which installs them with
// SetDirect3D8Library; without them the driver loads "d3d8.dll" itself.
// Front door of its folder. Used only by engine/app's driver choice.

#include "engine/graphics/Graphics.h"
#include "engine/graphics/d3d8/DeviceObjects_D3D8.h"
#include "platform/d3d8/D3D8.h"

namespace Engine
{
namespace Graphics
{

// The application's loader of "d3d8.dll" and its names of result codes.
struct SDirect3D8Library
{
    bool (*m_pLoad)() = nullptr;
    void (*m_pUnload)() = nullptr;
    FARPROC (*m_pGetCreate)() = nullptr;
    const char* (*m_pResultName)(HRESULT result) = nullptr;
};
void SetDirect3D8Library(const SDirect3D8Library& library);
// The name of a result code through the installed table ("Unknown HRESULT" without one).
const char* D3D8ResultName(HRESULT result);

class CTextureFormat_D3D8 : public CTextureFormat
{
public:
    CTextureFormat_D3D8(const CPixelFormat& format, D3DFORMAT d3dFormat) : CTextureFormat(format), m_nFormat(d3dFormat) {}
    D3DFORMAT GetD3DFormat() const { return m_nFormat; }

private:
    D3DFORMAT m_nFormat;
};

class CGraphics_D3D8 : public CGraphics
{
public:
    static constexpr const char* WINDOW_CLASS_NAME = "Direct3D8 Rendering Class";
    // Quads the shared index buffer holds at least.
    static constexpr int QUAD_CAPACITY = 2048;

    explicit CGraphics_D3D8(CWindow* window);
    CGraphics_D3D8(const CGraphics_D3D8&) = delete;
    CGraphics_D3D8& operator=(const CGraphics_D3D8&) = delete;

    bool IsDirect3DStyle() override { return true; }
    void OnActivateApp(bool) override {}
    void SetCursorShape(bool show, bool shownBefore, int cursorId, bool overClient) override;
    void SetCursorPosition(int, int) override {}
    ~CGraphics_D3D8() override;
    bool UsesDirtyRects() override { return false; }
    void SetLight(int index, const SLight* light) override;
    void SetMaterial(int face, const SMaterial* material) override;
    void SetFog(const SFog* fog) override;
    void GetProjectionMatrix(float out[16]) override;
    void SetProjectionMatrix(const float matrix[16]) override;
    void SetViewMatrix(const float matrix[12]) override;
    void SetWorldMatrix(const float matrix[12]) override;
    void SetPerspective(float width, float height, float nearPlane, float farPlane) override;
    void SetOrtho(float width, float height, float nearPlane, float farPlane) override;
    void Set2DProjection(float width, float height, float nearPlane, float farPlane) override;
    void GetPixelCenterOffset(float* x, float* y) override;
    void GetSecondaryPixelOffset(float* x, float* y) override;
    void DrawPrimitive(int type, const ref_ptr<CVertexBuffer>& vertices, int first, int count,
                       const ref_ptr<CIndexBuffer>& indices) override;
    ref_ptr<CVertexBuffer> CreateVertexBuffer(int vertexCount, int stride, int vertexFlags, bool dynamic) override;
    ref_ptr<CIndexBuffer> CreateIndexBuffer(int indexFormat, int count, bool dynamic) override;
    ref_ptr<CPixelShader> CreatePixelShader(const void* code) override;
    ref_ptr<CVertexShader> CreateVertexShader(const void* code) override;
    ref_ptr<CHardwareTexture> CreateHardwareTexture(const STextureDescription& description) override;
    ref_ptr<CRenderTarget> CreateRenderTarget(int width, int height, const ref_ptr<CTextureFormat>& format) override;
    bool UsesSwappedRedBlue() override { return false; }
    void gClear(int flags) override;
    bool gBeginScene() override;
    void gEndScene() override;
    void gFlipBuffers() override;
    bool LoadDriver() override;
    void UnloadDriver() override;
    bool ChangeVideoMode(CParams params) override;
    bool Create(const char* title, const CParams* params) override;
    void Destroy() override;
    void SetRenderTarget(const ref_ptr<CRenderTarget>& target) override;
    ref_ptr<CRenderTarget> GetRenderTarget() override { return m_pCurrentTarget.Get(); }
    ref_ptr<CRenderTarget> GetDefaultRenderTarget() override { return m_pDefaultTarget.Get(); }
    void SetRenderTargetOption(int, int) override {}
    void SetTexture(int stage, const ref_ptr<CRenderTarget>& target) override;
    void SetTextureFromTexture(int stage, const ref_ptr<CTexture>& texture) override;
    void SetTextureAddressMode(int stage, int u, int v) override;
    void SetTextureFiltering(int stage, int minFilter, int magFilter, int mipFilter, int unchangedMask) override;
    void SetCullMode(int mode) override;
    void SetFrontFace(int) override {}
    void gSwitch(int state, bool on) override;
    void SetBlendFunc(int source, int destination, int unchangedMask) override;
    void SetDepthFunc(int comparison) override;
    void SetMaterialSources(int mode) override;
    void SetLocalViewer(bool local) override;
    void SetAmbient(float r, float g, float b, float a) override;
    void SetTwoSidedLighting(bool) override {}
    void SetColorWriteMask(bool r, bool g, bool b, bool a) override;
    void SetAlphaTest(int comparison, float reference) override;
    void SetShadeMode(int mode) override;
    void SetStencilWriteMask(int mask) override;
    void SetStencilOp(int fail, int depthFail, int pass) override;
    void SetStencilFunc(int comparison, int reference, int mask) override;
    void SetTexCoordSource(int stage, int mode) override;
    void SetTextureMatrix(int stage, const float matrix[12]) override;
    void SetTextureStageOps(int stage, int op, int which, int firstSource, const CColor* firstColor, int secondSource,
                            const CColor* secondColor) override;
    void gSetViewport(int x, int y, int width, int height) override;

    // ---------------------------------------------------------------------------------------
    // The driver's own operations.

    static LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    ATOM RegisterWindowClass();
    bool CreateDevice(HWND window);
    // The present parameters for the base parameters (and the desktop format for a window).
    static D3DPRESENT_PARAMETERS MakePresentParameters(const CParams& params, D3DFORMAT desktopFormat);
    void FillPresentParameters();
    bool CheckDriver();
    bool TestD3D();
    void SetDefaultRenderStates();
    void EnsureQuadIndexBuffer();
    void ResizeQuadIndexBuffer();
    void ReleaseDevice();

    IDirect3D8* GetDirect3D() const { return m_pD3D; }
    IDirect3DDevice8* GetDevice() const { return m_pDevice; }
    const D3DPRESENT_PARAMETERS& GetPresentParameters() const { return m_PresentParameters; }
    const D3DDISPLAYMODE& GetDesktopDisplayMode() const { return m_DesktopMode; }
    int GetQuadCapacity() const { return m_nQuadCapacity; }
    // The device-lost time of all driver objects (0 while no device is lost).
    static int64_t GetDeviceLostTime();
    // The device's caps (MaxTextureWidth/Height 0 when unknown).
    bool GetDeviceCaps(D3DCAPS8& caps) const;

private:
    LRESULT OnWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    int64_t ReadTimer() const;
    void ShiftTimer(int64_t microseconds);
    void ClearBothBuffersBlack();
    void ReleaseQuadIndices();
    // After a reset or a mode change: a new dirty-rectangle frame (both buffers cleared black when
    // pillar-boxed in full screen), then the device objects, quad buffer, states and textures
    // again; the time since `start` is taken off the application's timer.
    void RestoreAfterReset(int64_t start);

    IDirect3D8* m_pD3D;
    IDirect3DDevice8* m_pDevice;
    D3DDISPLAYMODE m_DesktopMode;
    D3DPRESENT_PARAMETERS m_PresentParameters;
    IDirect3DIndexBuffer8* m_pQuadIndices;
    int m_nQuadCapacity;
    ref_ptr<CRenderTarget_D3D8> m_pDefaultTarget;
    ref_ptr<CRenderTarget_D3D8> m_pCurrentTarget;
    bool m_bLibraryLoaded;
};

// The driver table's factory.
CGraphics* CreateGraphics_D3D8(CWindow* window);

} // namespace Graphics
} // namespace Engine
