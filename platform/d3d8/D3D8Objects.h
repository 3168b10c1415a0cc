#pragma once
// The objects behind the Direct3D 8 interfaces (D3D8.h): the Direct3D object, the device with its
// OpenGL state, and the resources. Private to the stand-in.

#include "platform/d3d8/D3D8.h"
#include "platform/wgl/Wgl.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace Platform
{
namespace D3D8
{

// The OpenGL entry points the stand-in calls, looked up through SDL once a context exists, so that
// platform/ needs no link to the GL library.
#define D3D8_GL_CORE(X)                                                                                                \
    X(glEnable) X(glDisable) X(glViewport) X(glScissor) X(glClearColor) X(glClearDepth) X(glClearStencil) X(glClear)   \
    X(glColorMask) X(glDepthMask) X(glDepthFunc) X(glBlendFunc) X(glAlphaFunc) X(glCullFace) X(glFrontFace)            \
    X(glShadeModel) X(glStencilFunc) X(glStencilOp) X(glStencilMask) X(glMatrixMode) X(glLoadMatrixf)                 \
    X(glLoadIdentity) X(glMultMatrixf) X(glOrtho) X(glEnableClientState) X(glDisableClientState) X(glVertexPointer)   \
    X(glNormalPointer) X(glColorPointer) X(glTexCoordPointer) X(glDrawArrays) X(glDrawElements) X(glGenTextures)      \
    X(glDeleteTextures) X(glBindTexture) X(glTexImage2D) X(glTexSubImage2D) X(glTexParameteri) X(glTexEnvi)          \
    X(glTexEnvfv) X(glCopyTexSubImage2D) X(glReadPixels) X(glPixelStorei) X(glLightfv) X(glLightf) X(glMaterialfv)   \
    X(glMaterialf) X(glLightModelfv) X(glLightModeli) X(glColorMaterial) X(glFogi) X(glFogf) X(glFogfv) X(glTexGeni) \
    X(glGetIntegerv) X(glGetString) X(glFlush) X(glColor4f) X(glLightModelf) X(glGetTexImage)
#define D3D8_GL_EXTENSION(X)                                                                                           \
    X(PFNGLCOMPRESSEDTEXIMAGE2DPROC, glCompressedTexImage2D)                                                           \
    X(PFNGLACTIVETEXTUREARBPROC, glActiveTexture)                                                                         \
    X(PFNGLCLIENTACTIVETEXTUREARBPROC, glClientActiveTexture)                                                             \
    X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)                                                                     \
    X(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers)                                                               \
    X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)                                                                     \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)                                                           \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, glFramebufferRenderbuffer)                                                     \
    X(PFNGLGENRENDERBUFFERSPROC, glGenRenderbuffers)                                                                   \
    X(PFNGLDELETERENDERBUFFERSPROC, glDeleteRenderbuffers)                                                             \
    X(PFNGLBINDRENDERBUFFERPROC, glBindRenderbuffer)                                                                   \
    X(PFNGLRENDERBUFFERSTORAGEPROC, glRenderbufferStorage)                                                             \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus)                                                       \
    X(PFNGLBLITFRAMEBUFFERPROC, glBlitFramebuffer)

struct SGLFunctions
{
#define D3D8_DECLARE_CORE(name) decltype(&::name) name = nullptr;
#define D3D8_DECLARE_EXTENSION(type, name) type name = nullptr;
    D3D8_GL_CORE(D3D8_DECLARE_CORE)
    D3D8_GL_EXTENSION(D3D8_DECLARE_EXTENSION)
#undef D3D8_DECLARE_CORE
#undef D3D8_DECLARE_EXTENSION
    // Optional: with it the back buffer can be the window's own (rows from the top).
    PFNGLCLIPCONTROLPROC glClipControl = nullptr;

    // Looks every entry point up; false when one the device cannot do without is missing.
    bool Load();
};
const SGLFunctions& GL();
SGLFunctions& MutableGL();

// The switches of D3D8.h and the object count.
struct SSwitches
{
    HRESULT cooperativeLevel = D3D_OK;
    SD3D8CapsSwitch caps;
    bool hardwareVertexProcessingFails = false;
    std::vector<D3DFORMAT> refusedFormats;
    int resetFailures = 0;
    bool createFails = false;
    UINT textureMemory = 64u << 20;
    D3DFORMAT desktopFormat = D3DFMT_X8R8G8B8;
    std::vector<SD3D8DrawCall> drawCalls;
    DWORD lastBehaviour = 0;
    int objects = 0;
};
SSwitches& Switches();

// Bytes per pixel of an uncompressed format (0 for others); block bytes of a DXT format (0 for
// others).
int FormatBytesPerPixel(D3DFORMAT format);
int FormatBlockBytes(D3DFORMAT format);
bool IsTextureFormat(D3DFORMAT format);
// The bytes of one level's row and of the whole level.
UINT LevelPitch(D3DFORMAT format, UINT width);
UINT LevelBytes(D3DFORMAT format, UINT width, UINT height);

// Level 0 of `texture` made width x height (32 bits) and attached to a new frame-buffer object,
// cleared to transparent black; false when the frame buffer is not complete (`framebuffer` is made
// all the same).
bool CreateColourFramebuffer(GLuint texture, UINT width, UINT height, GLuint& framebuffer);

// The QueryInterface of an object that offers no interface beyond IUnknown: the object itself,
// with a reference added, for IID_IUnknown; E_NOINTERFACE (null) for any other.
inline HRESULT QueryUnknownOnly(IUnknown* self, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid == IID_IUnknown)
    {
        *object = self;
        self->AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

// A counted object of the device's family (the object count of the switches).
template <class INTERFACE>
class CUnknownObject : public CComObject<INTERFACE, IID_IUnknown>
{
public:
    CUnknownObject() { ++Switches().objects; }

protected:
    ~CUnknownObject() override { --Switches().objects; }
};

class CDevice;
class CTexture;

// Blocks of system memory that texture levels hold while they are locked or copied. A level whose
// texels come back from the GL texture unchanged gives its block back once it is uploaded, and
// the next level to be locked takes it again: textures are filled one after another, and memory
// used again costs nothing new. Up to KEPT_BYTES are kept; the rest is freed.
class CLevelMemoryPool
{
public:
    static constexpr size_t KEPT_BYTES = size_t(64) << 20;

    CLevelMemoryPool() = default;
    CLevelMemoryPool(const CLevelMemoryPool&) = delete;
    CLevelMemoryPool& operator=(const CLevelMemoryPool&) = delete;
    ~CLevelMemoryPool();

    // A block of at least `bytes` (its size into `capacity`): the smallest kept one that is large
    // enough and at most twice as large, else a new one; its first `bytes` zeros when `zeroed`.
    // Null when memory cannot be had.
    uint8_t* Take(size_t bytes, bool zeroed, size_t& capacity);
    // Takes a block back from Take, to keep or to free.
    void Give(uint8_t* block, size_t capacity);
    size_t GetKeptBytes() const { return m_nKept; }

private:
    struct SBlock
    {
        uint8_t* memory;
        size_t capacity;
    };
    std::vector<SBlock> m_Blocks;
    size_t m_nKept = 0;
};

class CDirect3D : public CUnknownObject<IDirect3D8>
{
public:
    UINT GetAdapterCount() override { return 1; }
    HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER8* identifier) override;
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override;
    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT format) override;
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focus, DWORD behaviour, D3DPRESENT_PARAMETERS* parameters,
                         IDirect3DDevice8** device) override;

    // The caps the adapter reports, with the switches applied; `maxTexture` from the GL context
    // (0: unknown, 2048 is reported).
    static D3DCAPS8 MakeCaps(GLint maxTexture);
};

// A surface: the device's back buffer or depth buffer (owned by the device, counted while the
// application holds it), a level of a texture (sharing the texture's count), or an image surface
// in system memory.
class CSurface : public IDirect3DSurface8
{
public:
    enum EKind
    {
        KIND_BACK_BUFFER,
        KIND_DEPTH,
        KIND_TEXTURE_LEVEL,
        KIND_IMAGE,
    };

    CSurface(CDevice* device, EKind kind, CTexture* texture, UINT level, UINT width, UINT height, D3DFORMAT format);
    ~CSurface() override;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;

    EKind GetKind() const { return m_nKind; }
    CTexture* GetTexture() const { return m_pTexture; }
    UINT GetLevel() const { return m_nLevel; }
    UINT GetWidth() const { return m_nWidth; }
    UINT GetHeight() const { return m_nHeight; }
    D3DFORMAT GetFormat() const { return m_nFormat; }
    // The count the application holds (implicit surfaces and image surfaces).
    ULONG GetCount() const { return m_nCount; }
    void SetSize(UINT width, UINT height, D3DFORMAT format);
    // The frame-buffer object that draws into this surface (0 for none).
    GLuint GetFramebuffer() const;
    std::vector<uint8_t>& Memory() { return m_Memory; }

private:
    CDevice* m_pDevice;
    EKind m_nKind;
    CTexture* m_pTexture;
    UINT m_nLevel;
    UINT m_nWidth;
    UINT m_nHeight;
    D3DFORMAT m_nFormat;
    ULONG m_nCount;
    bool m_bLocked;
    std::vector<uint8_t> m_Memory; // image surfaces
};

class CTexture : public CUnknownObject<IDirect3DTexture8>
{
public:
    CTexture(CDevice* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    ~CTexture() override;

    DWORD GetLevelCount() override { return static_cast<DWORD>(m_Levels.size()); }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;

    // False when the GL texture or the frame-buffer object could not be made.
    bool Create();
    GLuint GetName() const { return m_nTexture; }
    GLuint GetFramebuffer() const { return m_nFramebuffer; }
    bool IsRenderTarget() const { return (m_nUsage & D3DUSAGE_RENDERTARGET) != 0; }
    D3DPOOL GetPool() const { return m_nPool; }
    D3DFORMAT GetFormat() const { return m_nFormat; }
    UINT GetLevelWidth(UINT level) const;
    UINT GetLevelHeight(UINT level) const;
    // A level's bytes in system memory (LevelBytes of its size, rows of LevelPitch): zeros for a
    // level never uploaded, else what the GL texture holds. Null when the memory cannot be had.
    uint8_t* LevelMemory(UINT level);
    // Uploads a level's memory to the GL texture; a level of a format that reads back unchanged
    // then lets its memory go.
    void UploadLevel(UINT level);
    // Lets the memory of an uploaded level go when the level's format reads back unchanged and
    // the level is not locked; the next LevelMemory reads it back.
    void ReleaseLevelMemory(UINT level);
    // Gives the GL texture every level that was never uploaded (as zeros), so that it can be
    // sampled; the device calls it before drawing with the texture.
    void PrepareForSampling();
    // Whether the texels of this texture's format come back from the GL texture as they went in
    // (the formats without unused bits, uncompressed).
    bool ReadsBackUnchanged() const;
    bool HoldsLevelMemory(UINT level) const { return m_Levels[level].memory != nullptr; }
    CDevice* GetDevice() const { return m_pDevice; }

private:
    struct SLevel
    {
        // Taken from the device's pool when the level is first locked or copied.
        uint8_t* memory = nullptr;
        size_t capacity = 0;
        // Whether the GL texture holds this level (uploaded at least once).
        bool uploaded = false;
        bool locked = false;
        bool readOnly = false;
        std::unique_ptr<CSurface> surface;
    };

    CDevice* m_pDevice;
    UINT m_nWidth;
    UINT m_nHeight;
    DWORD m_nUsage;
    D3DFORMAT m_nFormat;
    D3DPOOL m_nPool;
    std::vector<SLevel> m_Levels;
    // Levels not uploaded yet (PrepareForSampling has them to do).
    UINT m_nLevelsToUpload;
    GLuint m_nTexture;
    GLuint m_nFramebuffer;
};

class CVertexBuffer : public CUnknownObject<IDirect3DVertexBuffer8>
{
public:
    CVertexBuffer(CDevice* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);
    ~CVertexBuffer() override;
    HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override;
    HRESULT Unlock() override;

    const std::vector<uint8_t>& GetMemory() const { return m_Memory; }
    bool IsLocked() const { return m_bLocked; }

private:
    CDevice* m_pDevice;
    D3DPOOL m_nPool;
    std::vector<uint8_t> m_Memory;
    bool m_bLocked;
};

class CIndexBuffer : public CUnknownObject<IDirect3DIndexBuffer8>
{
public:
    CIndexBuffer(CDevice* device, UINT length, D3DFORMAT format, D3DPOOL pool);
    ~CIndexBuffer() override;
    HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override;
    HRESULT Unlock() override;

    const std::vector<uint8_t>& GetMemory() const { return m_Memory; }
    int GetIndexSize() const { return m_nFormat == D3DFMT_INDEX32 ? 4 : 2; }
    bool IsLocked() const { return m_bLocked; }

private:
    CDevice* m_pDevice;
    D3DFORMAT m_nFormat;
    D3DPOOL m_nPool;
    std::vector<uint8_t> m_Memory;
    bool m_bLocked;
};

class CDevice : public CUnknownObject<IDirect3DDevice8>
{
public:
    CDevice(CDirect3D* direct3D, HWND window, DWORD behaviour);
    ~CDevice() override;

    // Makes the GL context and the back buffer for the parameters; false (nothing kept) on failure.
    HRESULT Initialise(const D3DPRESENT_PARAMETERS& parameters);

    HRESULT TestCooperativeLevel() override;
    UINT GetAvailableTextureMem() override;
    HRESULT GetDirect3D(IDirect3D8** direct3D) override;
    HRESULT GetDeviceCaps(D3DCAPS8* caps) override;
    BOOL ShowCursor(BOOL show) override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
    HRESULT Present(const RECT* source, const RECT* destination, HWND override, const void* dirty) override;
    HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface) override;
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture8** texture) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer8** buffer) override;
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer8** buffer) override;
    HRESULT CreateImageSurface(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface8** surface) override;
    HRESULT CopyRects(IDirect3DSurface8* source, const RECT* rects, UINT count, IDirect3DSurface8* destination,
                      const POINT* points) override;
    HRESULT GetFrontBuffer(IDirect3DSurface8* destination) override;
    HRESULT SetRenderTarget(IDirect3DSurface8* target, IDirect3DSurface8* depth) override;
    HRESULT GetRenderTarget(IDirect3DSurface8** target) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface8** depth) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT SetViewport(const D3DVIEWPORT8* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT8* viewport) override;
    HRESULT SetMaterial(const D3DMATERIAL8* material) override;
    HRESULT SetLight(DWORD index, const D3DLIGHT8* light) override;
    HRESULT LightEnable(DWORD index, BOOL enable) override;
    HRESULT GetMaterial(D3DMATERIAL8* material) override;
    HRESULT GetLight(DWORD index, D3DLIGHT8* light) override;
    HRESULT GetLightEnable(DWORD index, BOOL* enable) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT SetTexture(DWORD stage, IDirect3DTexture8* texture) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD* value) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount, UINT startIndex,
                                 UINT primitiveCount) override;
    HRESULT SetVertexShader(DWORD fvf) override;
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex) override;

    // Makes the device's context current; false when the window is gone.
    bool MakeCurrent();
    // Resources of D3DPOOL_DEFAULT come and go.
    void AddDefaultResource() { ++m_nDefaultResources; }
    void RemoveDefaultResource() { --m_nDefaultResources; }
    // A resource is destroyed: the device forgets it wherever it is bound.
    void Forget(const void* resource);
    // Implicit surfaces taken or given back by the application.
    void OnImplicitReference(int change) { m_nImplicitReferences += change; }
    // The frame buffer the back buffer is drawn into: 0 when it is the window's own.
    GLuint GetBackBufferFramebuffer() const { return m_bWindowBackBuffer ? 0 : m_nBackFramebuffer; }
    // True when the back buffer is the window's own frame buffer, presented without a copy.
    bool DrawsIntoWindow() const { return m_bWindowBackBuffer; }
    GLint GetMaxTextureSize() const { return m_nMaxTextureSize; }
    CLevelMemoryPool& GetLevelMemoryPool() { return m_LevelMemory; }
    // Reads a rectangle of a frame buffer into 32-bit rows from the top (bytes blue, green, red,
    // alpha); the window's rows, which run from the bottom, are turned over.
    void ReadPixels(GLuint framebuffer, const RECT& rect, uint8_t* rows, int pitch);

private:
    struct SStream
    {
        CVertexBuffer* buffer = nullptr;
        UINT stride = 0;
    };

    void SetDefaultStates();
    bool CreateBackBuffer();
    void DeleteBackBuffer();
    // The size of the surface drawn into now.
    UINT TargetWidth() const;
    UINT TargetHeight() const;
    void BindTarget();
    // Whether the back buffer can live in the window: same size, no depth buffer of its own, the
    // picture discarded at present, and the clip origin of the window's rows at hand.
    bool CanDrawIntoWindow() const;
    // A full-screen device shows its window in the display mode of the back buffer's size and
    // format (the refresh when one is asked); a windowed one returns it to the desktop. False
    // when the mode is not offered.
    bool ApplyDisplayMode();
    bool WindowHasBackBufferSize() const;
    // A window resized under a back buffer drawn into it: the back buffer moves into the
    // frame-buffer object for good (until a Reset), with what the window still holds of it.
    void LeaveResizedWindow();
    // A rectangle of a surface (rows from the top) in the frame buffer's coordinates for a blit:
    // the window's rows are counted from the bottom, so its top and bottom change places.
    RECT BlitRect(GLuint framebuffer, const RECT& rect) const;
    // Copies a rectangle between two frame buffers (rows from the top in both), unscaled.
    void BlitRects(GLuint sourceFramebuffer, const RECT& from, GLuint destinationFramebuffer, const RECT& to);
    // The first row of a rectangle top .. top + height of the target in OpenGL's window coordinates.
    GLint TargetRow(LONG top, LONG height) const;
    void ApplyViewportAndScissor();
    void ApplyStates(bool pretransformed);
    void ApplyTextureStages(int coordinateSets);
    void ApplyTransforms(bool pretransformed);
    HRESULT Draw(D3DPRIMITIVETYPE type, UINT primitiveCount, const std::vector<uint32_t>* indices, UINT firstVertex,
                 UINT vertexCount);

    CDirect3D* m_pDirect3D;
    HWND m_hWindow;
    HDC m_hDC;
    HGLRC m_hRC;
    DWORD m_nBehaviour;
    D3DPRESENT_PARAMETERS m_Parameters;
    GLint m_nMaxTextureSize;
    CLevelMemoryPool m_LevelMemory;
    // The back buffer: a texture drawn into through a frame-buffer object, with a depth and
    // stencil render buffer when asked; the window's size at the last present (0 before it) and
    // that present's rectangles.
    // When the back buffer is the window's own (m_bWindowBackBuffer), the frame-buffer object
    // only carries pictures on their way in or out: pixels copied into the back buffer, and a
    // present into part of the window or a window of another size.
    GLuint m_nBackFramebuffer;
    GLuint m_nBackTexture;
    bool m_bWindowBackBuffer;
    // The window shows the back buffer's display mode (a full-screen device).
    bool m_bShowsMode;
    GLuint m_nDepthBuffer;
    UINT m_nFrontWidth;
    UINT m_nFrontHeight;
    RECT m_LastPresentSource;
    RECT m_LastPresentDestination;
    std::unique_ptr<CSurface> m_pBackSurface;
    std::unique_ptr<CSurface> m_pDepthSurface;
    CSurface* m_pTarget;
    CSurface* m_pDepth;
    int m_nDefaultResources;
    int m_nImplicitReferences;
    bool m_bInScene;

    DWORD m_RenderStates[D3DRS_STATE_COUNT];
    DWORD m_StageStates[D3D8_TEXTURE_STAGES][D3DTSS_STATE_COUNT];
    CTexture* m_Textures[D3D8_TEXTURE_STAGES];
    D3DMATRIX m_View;
    D3DMATRIX m_Projection;
    D3DMATRIX m_World;
    D3DMATRIX m_TextureMatrices[D3D8_TEXTURE_STAGES];
    D3DVIEWPORT8 m_Viewport;
    D3DMATERIAL8 m_Material;
    std::vector<std::pair<D3DLIGHT8, bool>> m_Lights;
    DWORD m_nFVF;
    SStream m_Stream;
    CIndexBuffer* m_pIndices;
    UINT m_nBaseVertexIndex;
    // OpenGL takes D3DCOLOR's byte order in colour arrays.
    bool m_bBgraColours;
    // Kept between draws: the vertices with their colours turned (without BGRA arrays) and the
    // indices of an indexed draw.
    std::vector<uint8_t> m_Scratch;
    std::vector<uint32_t> m_Indices;
};

} // namespace D3D8
} // namespace Platform
