#pragma once
// The OpenGL graphics driver: fixed-function OpenGL 1.3 in a window of its own class ("OpenGL
// Rendering Class") through WGL: the pixel format and rendering context, the refusal of the
// system's software renderer, the extension entry points looked up by name (each optional one
// used only when found: swap interval, multitexture, secondary colour, S3TC uploads and
// frame-buffer objects), the texture formats, the requirement checks and the start-up test, the
// frame calls, full-screen display changes and video-mode changes. Drawing hands the vertex and
// index buffers, which live in system memory, to OpenGL as client arrays. The driver choice tries
// it after Direct3D 8.
//
// Depends on the graphics base (CGraphics, device objects, the state cache, the shared driver
// steps of DriverSteps.h and TextureUpload.h), the platform's window, display-mode and WGL calls,
// OpenGL and GLU; not on the application framework, which makes it through CreateGraphics_OGL.
// Front door of its folder. Used only by engine/app's driver choice.

#include "engine/core/String.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/opengl/DeviceObjects_OGL.h"
#include "engine/graphics/opengl/GLEntryPoints.h"
#include "engine/graphics/opengl/HardwareTexture_OGL.h"
#include "engine/graphics/opengl/TextureFormat_OGL.h"
#include "platform/wgl/Wgl.h"
#include "platform/windows/Windowing.h"

namespace Engine
{
namespace Graphics
{

class CGraphics_OGL : public CGraphics
{
public:
    static constexpr const char* WINDOW_CLASS_NAME = "OpenGL Rendering Class";
    static constexpr int TEXTURE_UNIT_COUNT = 4;

    explicit CGraphics_OGL(CWindow* window);
    CGraphics_OGL(const CGraphics_OGL&) = delete;
    CGraphics_OGL& operator=(const CGraphics_OGL&) = delete;

    // ---------------------------------------------------------------------------------------
    // The driver interface, in slot order.

    bool IsDirect3DStyle() override { return false; }
    void OnActivateApp(bool) override {}
    // Sets the cursor of the id and shows or hides the system cursor.
    void SetCursorShape(bool show, bool shownBefore, int cursorId, bool overClient) override;
    void SetCursorPosition(int, int) override {}
    // Releases the render targets and the extension string.
    ~CGraphics_OGL() override;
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
    // Applies the pending states and draws from the buffers' system memory. A draw that reaches
    // beyond the vertex or index buffer, or whose indices name vertices the buffer does not hold,
    // is skipped.
    void DrawPrimitive(int type, const ref_ptr<CVertexBuffer>& vertices, int first, int count,
                       const ref_ptr<CIndexBuffer>& indices) override;
    ref_ptr<CVertexBuffer> CreateVertexBuffer(int vertexCount, int stride, int vertexFlags, bool dynamic) override;
    ref_ptr<CIndexBuffer> CreateIndexBuffer(int indexFormat, int count, bool dynamic) override;
    // Both throw Engine::CException: shaders are not implemented.
    ref_ptr<CPixelShader> CreatePixelShader(const void* code) override;
    ref_ptr<CVertexShader> CreateVertexShader(const void* code) override;
    // Throws Engine::CException when the upload fails (a bitmap without pixels among others).
    ref_ptr<CHardwareTexture> CreateHardwareTexture(const STextureDescription& description) override;
    ref_ptr<CRenderTarget> CreateRenderTarget(int width, int height, const ref_ptr<CTextureFormat>& format) override;
    // Vertex colours come with red in the lowest byte (bytes red, green, blue, alpha in memory).
    bool UsesSwappedRedBlue() override { return true; }
    void gClear(int flags) override;
    // There is no device loss: always true.
    bool gBeginScene() override { return true; }
    void gEndScene() override;
    // Swaps the buffers once a frame has ended.
    void gFlipBuffers() override;
    bool LoadDriver() override { return true; }
    void UnloadDriver() override {}
    // Resizes the window and switches the display; when the full-screen switch fails, the previous
    // mode is restored and the result is false (a failure to restore throws Engine::CException).
    // The time spent does not count as game time.
    bool ChangeVideoMode(CParams params) override;
    bool Create(const char* title, const CParams* params) override;
    void Destroy() override;
    // Null or a dead target counts as the default one.
    void SetRenderTarget(const ref_ptr<CRenderTarget>& target) override;
    ref_ptr<CRenderTarget> GetRenderTarget() override { return m_pCurrentTarget.Get(); }
    ref_ptr<CRenderTarget> GetDefaultRenderTarget() override { return m_pDefaultTarget.Get(); }
    void SetRenderTargetOption(int, int) override {}
    void SetTexture(int stage, const ref_ptr<CRenderTarget>& target) override;
    void SetTextureFromTexture(int stage, const ref_ptr<CTexture>& texture) override;
    void SetTextureAddressMode(int stage, int u, int v) override;
    void SetTextureFiltering(int stage, int minFilter, int magFilter, int mipFilter, int unchangedMask) override;
    void SetCullMode(int mode) override;
    void SetFrontFace(int face) override;
    void gSwitch(int state, bool on) override;
    void SetBlendFunc(int source, int destination, int unchangedMask) override;
    void SetDepthFunc(int comparison) override;
    // The material colour of the source (EMaterialSource) follows the vertex colour while switch 9
    // is on; other values leave the choice as it is.
    void SetMaterialSources(int mode) override;
    void SetLocalViewer(bool local) override;
    void SetAmbient(float r, float g, float b, float a) override;
    void SetTwoSidedLighting(bool twoSided) override;
    void SetColorWriteMask(bool r, bool g, bool b, bool a) override;
    void SetAlphaTest(int comparison, float reference) override;
    void SetShadeMode(int mode) override;
    void SetStencilWriteMask(int mask) override;
    // Operations of EStencilOp for stencil failure, depth failure and pass.
    void SetStencilOp(int fail, int depthFail, int pass) override;
    void SetStencilFunc(int comparison, int reference, int mask) override;
    void SetTexCoordSource(int stage, int mode) override;
    void SetTextureMatrix(int stage, const float matrix[12]) override;
    void SetTextureStageOps(int stage, int op, int which, int firstSource, const CColor* firstColor, int secondSource,
                            const CColor* secondColor) override;
    void gSetViewport(int x, int y, int width, int height) override;

    // ---------------------------------------------------------------------------------------
    // The driver's own operations.

    // The class procedure of "OpenGL Rendering Class".
    static LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    ATOM RegisterWindowClass();
    // Chooses and sets the pixel format for the parameters; false when none is found or set.
    bool SetupPixelFormat(const CParams& params, HDC dc);
    // The pixel-format record asked for by the parameters.
    static PIXELFORMATDESCRIPTOR MakePixelFormatDescriptor(const CParams& params);
    static void LogPixelFormatDescriptor(const PIXELFORMATDESCRIPTOR& descriptor);
    // Picks the display mode for the parameters' size and colour plus alpha bits with the highest
    // refresh up to the wanted one (any when 0); false, the stored mode unchanged, when none fits.
    bool FindDisplayMode(const CParams& params);
    // Reads the extension string and looks up the entry points (with the context current).
    void LoadExtensions();
    // The video memory, the texture-format list, and the initial states.
    void InitTextureFormats();
    // The requirement checks; a failure is logged and gives false.
    bool CheckDriver();
    // The start-up test of the device objects.
    bool TestGL();

    // ---------------------------------------------------------------------------------------
    // State.

    HGLRC GetRenderingContext() const { return m_hRC; }
    HDC GetDeviceContext() const { return m_hDC; }
    const DEVMODEA& GetDisplayMode() const { return m_DisplayMode; }
    const CString& GetExtensions() const { return m_Extensions; }
    const SWGLEntryPoints& GetWGLEntryPoints() const { return m_WGL; }
    const SGLEntryPoints& GetGLEntryPoints() const { return m_GL; }
    // Frame-buffer objects are used exactly when glFramebufferTexture2DEXT was found.
    bool HasFramebufferObjects() const { return m_GL.glFramebufferTexture2DEXT != nullptr; }
    GLenum GetFrontFace() const { return m_nFrontFace; }
    bool IsUnitWithoutTexture(int unit) const;
    // The frame-buffer object bound now (0: the window's).
    GLuint GetBoundFramebuffer() const { return m_nBoundFramebuffer; }
    // Binds a frame-buffer object (when the driver has them) and remembers it.
    void BindFramebuffer(GLuint framebuffer);
    // A texture target is current rather than the default one.
    bool IsRenderingToTexture() const;
    // Whether the current target is this one.
    bool IsCurrentTarget(const CRenderTarget_OGL* target) const;
    // Selects the stage's texture unit (glActiveTextureARB when it exists); false for a stage the
    // driver does not have (beyond the first without multitexture).
    bool SelectUnit(int stage);

private:
    LRESULT OnWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void OnDestroyMessage(HWND window);
    // Turns the window down after a failed check: device not ready, the window destroyed.
    void AbandonWindow();
    // glDisable of blending, depth test and lighting; counter-clockwise front faces.
    void SetInitialStates();
    // The turn of the logical picture into the viewport rectangle (or the flip of a texture target),
    // multiplied onto the projection matrix being set.
    void ApplyScreenTransform(float width, float height, bool perspective);
    // Loads the view x world product as the model-view matrix.
    void UpdateModelView();
    // The application's game clock, 0 without an application.
    int64_t ReadTimer() const;
    // Makes the texture name current on the stage's unit, as SetTexture does for a texture target.
    void BindStageTexture(int stage, GLuint texture);
    void UnbindStageTexture(int stage);
    bool IsStage(int stage) const { return stage >= 0 && stage < TEXTURE_UNIT_COUNT; }

    GLenum m_nFrontFace;
    HGLRC m_hRC;
    HDC m_hDC;
    DEVMODEA m_DisplayMode;
    SWGLEntryPoints m_WGL;
    CString m_Extensions;
    SGLEntryPoints m_GL;
    bool m_NoTexture[TEXTURE_UNIT_COUNT];
    ref_ptr<CRenderTarget_OGL> m_pDefaultTarget;
    ref_ptr<CRenderTarget_OGL> m_pCurrentTarget;
    // Vertex and index buffer objects are looked up but never used: both stay false, so every
    // buffer lives in system memory.
    bool m_bVertexBufferObjects;
    bool m_bIndexBufferObjects;
    GLuint m_nBoundFramebuffer;
    // Stencil wrapping is core from OpenGL 1.4 or comes with GL_EXT_stencil_wrap.
    bool m_bStencilWrap;
};

// The driver table's factory: a new OpenGL driver on the application's window record.
CGraphics* CreateGraphics_OGL(CWindow* window);

} // namespace Graphics
} // namespace Engine
