#pragma once
// The software graphics driver: a window of its own class ("Software Rendering Class"), a 32-bit
// back buffer in a GDI DIB section (bytes blue, green, red, alpha; one spare row below the
// visible ones), textures converted to that byte order in system memory, drawing through the
// software rasteriser (Rasteriser.h, PrimitiveDispatch.h) and presentation into the window with
// SetDIBitsToDevice. It needs no graphics hardware and is the last driver the application tries.
//
// Depends on the graphics base (CGraphics, device objects, the window record and the
// application's events) and the platform's window, GDI and display-mode calls; not on the
// application framework, which makes it through CreateGraphics_SFTW.
// Front door of its folder. Used only by engine/app's driver choice.

#include "engine/graphics/Graphics.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/software/DeviceObjects_SFTW.h"
#include "engine/graphics/software/HardwareTexture_SFTW.h"
#include "engine/graphics/software/Rasteriser.h"
#include "platform/windows/Windowing.h"

#include <vector>

namespace Engine
{
namespace Graphics
{

class CGraphics_SFTW : public CGraphics
{
public:
    using EBlendMode = Graphics::EBlendMode;

    // How frames reach the window.
    enum EPresentationMode
    {
        PRESENTATION_NONE = -1,
        PRESENTATION_GDI = 0,
    };

    // Rectangles in pixels: left, right, top, bottom; the dirty grid's own forms.
    typedef CDirtyRects::SPixelRect SDirtyRect;
    typedef CDirtyRects::SPresentRect SPresentRect;

    static constexpr const char* WINDOW_CLASS_NAME = "Software Rendering Class";
    static constexpr int TEXTURE_STAGE_COUNT = 4;

    explicit CGraphics_SFTW(CWindow* window);
    CGraphics_SFTW(const CGraphics_SFTW&) = delete;
    CGraphics_SFTW& operator=(const CGraphics_SFTW&) = delete;

    // ---------------------------------------------------------------------------------------
    // The driver interface, in slot order.

    bool IsDirect3DStyle() override { return false; }
    void OnActivateApp(bool) override {}
    // Sets the cursor of the id and shows or hides the system cursor.
    void SetCursorShape(bool show, bool shownBefore, int cursorId, bool overClient) override;
    void SetCursorPosition(int, int) override {}
    // Releases the render targets and the paint rectangles; a back buffer still there goes too.
    ~CGraphics_SFTW() override;
    bool UsesDirtyRects() override { return true; }
    void SetLight(int, const SLight*) override {}
    void SetMaterial(int, const SMaterial*) override {}
    void SetFog(const SFog*) override {}
    void SetProjectionMatrix(const float[16]) override {}
    void SetPerspective(float, float, float, float) override {}
    void SetOrtho(float, float, float, float) override {}
    void Set2DProjection(float, float, float, float) override {}
    void GetPixelCenterOffset(float* x, float* y) override;
    void GetSecondaryPixelOffset(float* x, float* y) override;
    // Applies the pending states, then draws through the rasteriser into the current target with
    // the texture of stage 0 and the blend mode of the blending switch and factor pair.
    void DrawPrimitive(int type, const ref_ptr<CVertexBuffer>& vertices, int first, int count,
                       const ref_ptr<CIndexBuffer>& indices) override;
    ref_ptr<CVertexBuffer> CreateVertexBuffer(int vertexCount, int stride, int vertexFlags, bool dynamic) override;
    ref_ptr<CIndexBuffer> CreateIndexBuffer(int indexFormat, int count, bool dynamic) override;
    // Both throw Engine::CException: shaders are not implemented.
    ref_ptr<CPixelShader> CreatePixelShader(const void* code) override;
    ref_ptr<CVertexShader> CreateVertexShader(const void* code) override;
    // A texture in the driver's byte order; throws Engine::CException when the upload fails.
    ref_ptr<CHardwareTexture> CreateHardwareTexture(const STextureDescription& description) override;
    ref_ptr<CRenderTarget> CreateRenderTarget(int width, int height, const ref_ptr<CTextureFormat>& format) override;
    // False with the back buffer's byte order: colours come packed alpha, red, green, blue from the
    // top byte down.
    bool UsesSwappedRedBlue() override { return !m_bTextureSwap; }
    // Depth and stencil do not exist. In recording mode a colour clear is queued as a quad
    // (ClearRecordedColor); outside it nothing happens: the back buffer keeps its pixels.
    void gClear(int flags) override;
    bool gBeginScene() override { return true; }
    void gEndScene() override { m_bFrameEnded = true; }
    // Presents into the window the dirty cells with the rectangles of paint messages, or the whole
    // frame without dirty rectangles; nothing before the first gEndScene, nothing while the window
    // is minimised or entirely off the screen.
    void gFlipBuffers() override;
    bool LoadDriver() override { return true; }
    void UnloadDriver() override {}
    // Re-creates the back buffer at the new size and switches the display; when the full-screen
    // switch fails, the previous mode is restored and the result is false (a failure to restore
    // throws Engine::CException). The time spent does not count as game time.
    bool ChangeVideoMode(CParams params) override;
    bool Create(const char* title, const CParams* params) override;
    void Destroy() override;
    void SetRenderTarget(const ref_ptr<CRenderTarget>& target) override;
    ref_ptr<CRenderTarget> GetRenderTarget() override { return m_pCurrentTarget.Get(); }
    ref_ptr<CRenderTarget> GetDefaultRenderTarget() override { return m_pDefaultTarget.Get(); }
    void SetRenderTargetOption(int, int) override {}
    // Render targets cannot be textures here: the stage is only cleared.
    void SetTexture(int stage, const ref_ptr<CRenderTarget>& target) override;
    void SetTextureFromTexture(int stage, const ref_ptr<CTexture>& texture) override;
    void SetTextureAddressMode(int, int, int) override {}
    void SetTextureFiltering(int, int, int, int, int) override {}
    void SetCullMode(int) override {}
    void SetFrontFace(int) override {}
    // Only blending (state 3) is kept.
    void gSwitch(int state, bool on) override;
    void SetBlendFunc(int source, int destination, int unchangedMask) override;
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

    // ---------------------------------------------------------------------------------------
    // The driver's own operations.

    // The initialisation once the window exists: rasteriser tables, the DIB back buffer, the
    // texture byte order. False when no back buffer can be made.
    bool InitSFTW();
    // Makes the back buffer at the parameters' size (top-down, one spare row) and points the
    // default target at it; logs and returns false on failure.
    bool InitGDI();
    void DoneGDI();
    bool ResizeBuffer();
    // The class procedure of "Software Rendering Class".
    static LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    ATOM RegisterWindowClass();
    // Picks the display mode for the parameters' size and depth with the highest refresh up to the
    // wanted one (any when 0); false, the stored mode unchanged, when none matches.
    bool FindDisplayMode(const CParams& params);
    // Stores the texture byte order and brings every texture of the driver to it.
    void SetTextureSwap(bool swapped);
    // Copies the rectangles of the presentation list to the window.
    void PresentRects();

    // ---------------------------------------------------------------------------------------
    // State.

    int GetPresentationMode() const { return m_nPresentationMode; }
    bool IsInitialised() const { return m_bInitialised; }
    const DEVMODEA& GetDisplayMode() const { return m_DisplayMode; }
    const BITMAPINFO& GetBitmapInfo() const { return m_BitmapInfo; }
    // The back buffer's first visible pixel (null without one).
    uint8_t* GetBackBufferBits() const { return m_pBackBufferBits; }
    bool GetTextureSwap() const { return m_bTextureSwap; }
    bool IsBlending() const { return m_bBlending; }
    // The mode the next draw blends with.
    EBlendMode GetBlendMode() const;
    const std::vector<SDirtyRect>& GetExtraDirtyRects() const { return m_ExtraDirtyRects; }
    const std::vector<SPresentRect>& GetPresentationList() const { return m_PresentationList; }

private:
    LRESULT OnWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // FindDisplayMode and the switch to the stored mode; false when either fails.
    bool SwitchToFullScreen(const CParams& params);
    // The application's game clock, 0 without an application.
    int64_t ReadTimer() const;

    int m_nPresentationMode;
    bool m_bInitialised;
    HDC m_hWindowDC;
    HDC m_hMemoryDC;
    HBITMAP m_hDIBSection;
    HGDIOBJ m_hPreviousBitmap;
    uint8_t* m_pBackBufferBits;
    BITMAPINFO m_BitmapInfo;
    DEVMODEA m_DisplayMode;
    ref_ptr<CRenderTarget_SFTW> m_pDefaultTarget;
    ref_ptr<CRenderTarget_SFTW> m_pCurrentTarget;
    DWORD m_nRedMask;
    DWORD m_nGreenMask;
    DWORD m_nBlueMask;
    bool m_bTextureSwap;
    bool m_bBlending;
    int m_nBlendSource;
    int m_nBlendDest;
    ref_ptr<CTexture> m_Stages[TEXTURE_STAGE_COUNT];
    // Added by paint messages, consumed by every present.
    std::vector<SDirtyRect> m_ExtraDirtyRects;
    // What the present copies, kept between presents so that presenting allocates nothing.
    std::vector<SPresentRect> m_PresentationList;
};

// The driver table's factory: a new software driver on the application's window record.
CGraphics* CreateGraphics_SFTW(CWindow* window);

} // namespace Graphics
} // namespace Engine
