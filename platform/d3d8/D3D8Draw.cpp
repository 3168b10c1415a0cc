// The Direct3D 8 device's states, transforms, lights and drawing, carried out with fixed-function
// OpenGL from client arrays.
#include "platform/d3d8/D3D8Objects.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Platform
{
namespace D3D8
{

namespace
{
// Number of OpenGL texture units that Draw and ApplyTextureStages set up; stage states past this
// index are stored by SetTextureStageState but are not applied by the code here.
constexpr int GL_STAGES = 4;

// Reads a render-state DWORD as the float whose bits it holds; memcpy keeps the reinterpretation
// well defined where a pointer cast would break strict aliasing.
float FloatOf(DWORD bits)
{
    float value = 0;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// Inverse of FloatOf, used to put float defaults such as the fog end into the DWORD state table.
DWORD BitsOf(float value)
{
    DWORD bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Splits an A8R8G8B8 D3DCOLOR into OpenGL's red, green, blue, alpha order in 0..1; for example
// 0x80FF0000 gives 1, 0, 0, 0.502.
void ColourOf(D3DCOLOR colour, float out[4])
{
    out[0] = float((colour >> 16) & 0xFF) / 255.0f;
    out[1] = float((colour >> 8) & 0xFF) / 255.0f;
    out[2] = float(colour & 0xFF) / 255.0f;
    out[3] = float(colour >> 24) / 255.0f;
}

// Value-initialising zeroes all sixteen entries before the diagonal is set.
D3DMATRIX Identity()
{
    D3DMATRIX m{};
    for (int i = 0; i < 4; ++i)
        m.m[i][i] = 1.0f;
    return m;
}

// Blend factors outside this list fall back to GL_ONE.
GLenum BlendOf(DWORD blend)
{
    switch (blend)
    {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ONE;
    }
}

// Both D3DCMP_ALWAYS and any unlisted value become GL_ALWAYS.
GLenum CompareOf(DWORD compare)
{
    switch (compare)
    {
    case D3DCMP_NEVER: return GL_NEVER;
    case D3DCMP_LESS: return GL_LESS;
    case D3DCMP_EQUAL: return GL_EQUAL;
    case D3DCMP_LESSEQUAL: return GL_LEQUAL;
    case D3DCMP_GREATER: return GL_GREATER;
    case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
    }
}

// Direct3D's saturating INCRSAT and DECRSAT match OpenGL's clamping GL_INCR and GL_DECR, while the
// wrapping INCR and DECR need the _WRAP forms; unknown operations keep the stencil value.
GLenum StencilOpOf(DWORD op)
{
    switch (op)
    {
    case D3DSTENCILOP_ZERO: return GL_ZERO;
    case D3DSTENCILOP_REPLACE: return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT: return GL_INCR;
    case D3DSTENCILOP_DECRSAT: return GL_DECR;
    case D3DSTENCILOP_INVERT: return GL_INVERT;
    case D3DSTENCILOP_INCR: return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR: return GL_DECR_WRAP;
    default: return GL_KEEP;
    }
}

// Wrap and any mode not listed, border for one, become GL_REPEAT.
GLint AddressOf(DWORD address)
{
    switch (address)
    {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    default: return GL_REPEAT;
    }
}

// The number of vertices `count` primitives of the type use; 0 for an unknown type or a count
// whose vertices no buffer could hold.
UINT ElementCount(D3DPRIMITIVETYPE type, UINT count)
{
    // Worked in 64 bits so the multiply can't wrap: a triangle list of 0x60000000 primitives needs
    // 0x120000000 vertices and yields 0 rather than a wrapped small number. A point list with a
    // count of 0 also yields 0, which the draw methods reject.
    uint64_t elements = 0;
    switch (type)
    {
    case D3DPT_POINTLIST: elements = count; break;
    case D3DPT_LINELIST: elements = uint64_t(count) * 2; break;
    case D3DPT_LINESTRIP: elements = uint64_t(count) + 1; break;
    case D3DPT_TRIANGLELIST: elements = uint64_t(count) * 3; break;
    // Strips and fans share their first two vertices: 3 triangles in a strip use 3 + 2 = 5
    // vertices.
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: elements = uint64_t(count) + 2; break;
    default: break;
    }
    return elements <= UINT32_MAX ? UINT(elements) : 0;
}

// Unknown types don't get here from DrawPrimitive or DrawIndexedPrimitive, because ElementCount
// has already returned 0 for them, so the default serves the triangle list.
GLenum ModeOf(D3DPRIMITIVETYPE type)
{
    switch (type)
    {
    case D3DPT_POINTLIST: return GL_POINTS;
    case D3DPT_LINELIST: return GL_LINES;
    case D3DPT_LINESTRIP: return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
    default: return GL_TRIANGLES;
    }
}

// Where the fields of a flexible vertex format lie.
struct SLayout
{
    // Bytes per vertex implied by the format; stays 0 when the position type is neither XYZ nor
    // XYZRHW, which Draw rejects.
    int size = 0;
    // Byte offset of the three-float normal, or -1 when absent; diffuse works the same way and
    // points at the four-byte colour.
    int normal = -1;
    int diffuse = -1;
    // Number of texture coordinate sets, each taken as two floats.
    int coordinates = 0;
    // Offset of the first set; set n lies n * 8 bytes further on.
    int texCoords = -1;
    // XYZRHW positions are already in screen pixels, so Draw skips the matrices, lighting and fog
    // for them.
    bool pretransformed = false;
};

// Offsets follow the fixed field order of the format: position, normal, point size, diffuse,
// specular, texture sets. For XYZ | NORMAL | DIFFUSE | TEX1 this gives normal at 12, diffuse at
// 24, texCoords at 28 and size 36.
SLayout LayoutOf(DWORD fvf)
{
    SLayout layout;
    const DWORD position = fvf & D3DFVF_POSITION_MASK;
    layout.pretransformed = position == D3DFVF_XYZRHW;
    layout.size = position == D3DFVF_XYZRHW ? 16 : (position == D3DFVF_XYZ ? 12 : 0);
    if (fvf & D3DFVF_NORMAL)
    {
        layout.normal = layout.size;
        layout.size += 12;
    }
    // Fields that Draw does not hand to OpenGL are still counted so that the offsets after them
    // come out right.
    if (fvf & 0x20) // point size
        layout.size += 4;
    if (fvf & D3DFVF_DIFFUSE)
    {
        layout.diffuse = layout.size;
        layout.size += 4;
    }
    if (fvf & D3DFVF_SPECULAR)
        layout.size += 4;
    // The per-set coordinate format bits are not read: every set counts as two floats.
    layout.coordinates = int((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
    if (layout.coordinates > 0)
    {
        layout.texCoords = layout.size;
        layout.size += layout.coordinates * 8;
    }
    return layout;
}

// Calls are kept only while the list holds fewer than D3D8_DRAW_CALL_RECORD_LIMIT entries; later
// ones are dropped rather than replacing older entries.
void RecordDrawCall(const SD3D8DrawCall& call)
{
    std::vector<SD3D8DrawCall>& calls = Switches().drawCalls;
    if (calls.size() < D3D8_DRAW_CALL_RECORD_LIMIT)
        calls.push_back(call);
}

// Modifier bits outside D3DTA_SELECTMASK are masked off, so only the argument's source is mapped.
// Stage 0 has no previous stage, so CURRENT there means the vertex colour.
GLint CombineSource(DWORD argument, int stage)
{
    switch (argument & D3DTA_SELECTMASK)
    {
    case D3DTA_CURRENT: return stage == 0 ? GL_PRIMARY_COLOR : GL_PREVIOUS;
    case D3DTA_TEXTURE: return GL_TEXTURE;
    case D3DTA_TFACTOR: return GL_CONSTANT;
    // Diffuse and every other source use the interpolated vertex colour.
    default: return GL_PRIMARY_COLOR;
    }
}

// One half (colour or alpha) of a stage as a combine setting of the texture environment.
void SetCombine(bool alpha, DWORD op, DWORD first, DWORD second, int stage)
{
    // Writes to whichever texture unit is active, so the caller must select the unit for `stage`
    // first.
    const SGLFunctions& gl = GL();
    const GLenum combine = alpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB;
    const GLenum source0 = alpha ? GL_SOURCE0_ALPHA : GL_SOURCE0_RGB;
    const GLenum source1 = alpha ? GL_SOURCE1_ALPHA : GL_SOURCE1_RGB;
    const GLenum source2 = alpha ? GL_SOURCE2_ALPHA : GL_SOURCE2_RGB;
    const GLenum operand0 = alpha ? GL_OPERAND0_ALPHA : GL_OPERAND0_RGB;
    const GLenum operand1 = alpha ? GL_OPERAND1_ALPHA : GL_OPERAND1_RGB;
    const GLenum operand2 = alpha ? GL_OPERAND2_ALPHA : GL_OPERAND2_RGB;
    const GLint operand = alpha ? GL_SRC_ALPHA : GL_SRC_COLOR;
    // The scale is reset to 1 first so that a 2X or 4X set on this unit for an earlier draw does
    // not linger.
    gl.glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_ALPHA_SCALE : GL_RGB_SCALE, 1);
    gl.glTexEnvi(GL_TEXTURE_ENV, operand0, operand);
    gl.glTexEnvi(GL_TEXTURE_ENV, operand1, operand);
    gl.glTexEnvi(GL_TEXTURE_ENV, source0, CombineSource(first, stage));
    gl.glTexEnvi(GL_TEXTURE_ENV, source1, CombineSource(second, stage));
    // Modulate (Arg0 * Arg1) serves MODULATE and every op not listed below.
    GLint mode = GL_MODULATE;
    switch (op)
    {
    case D3DTOP_SELECTARG1: mode = GL_REPLACE; break;
    // GL_REPLACE outputs source0 alone, so the second argument is moved into source0.
    case D3DTOP_SELECTARG2:
        mode = GL_REPLACE;
        gl.glTexEnvi(GL_TEXTURE_ENV, source0, CombineSource(second, stage));
        break;
    // Modulate with a scale of 2: a texel of 0.5 times a colour of 0.5 gives 0.5 rather than 0.25.
    case D3DTOP_MODULATE2X:
        gl.glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_ALPHA_SCALE : GL_RGB_SCALE, 2);
        break;
    case D3DTOP_MODULATE4X:
        gl.glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_ALPHA_SCALE : GL_RGB_SCALE, 4);
        break;
    case D3DTOP_ADD: mode = GL_ADD; break;
    case D3DTOP_ADDSIGNED: mode = GL_ADD_SIGNED; break;
    case D3DTOP_SUBTRACT: mode = GL_SUBTRACT; break;
    // GL_INTERPOLATE gives Arg0 * Arg2 + Arg1 * (1 - Arg2), with source2's alpha as the weight:
    // the texture for BLENDTEXTUREALPHA, the vertex colour for BLENDDIFFUSEALPHA, and the previous
    // stage (the vertex colour at stage 0) for BLENDCURRENTALPHA.
    case D3DTOP_BLENDDIFFUSEALPHA:
    case D3DTOP_BLENDTEXTUREALPHA:
    case D3DTOP_BLENDCURRENTALPHA:
        mode = GL_INTERPOLATE;
        gl.glTexEnvi(GL_TEXTURE_ENV, source2,
                     op == D3DTOP_BLENDTEXTUREALPHA ? GL_TEXTURE
                                                    : (op == D3DTOP_BLENDDIFFUSEALPHA || stage == 0 ? GL_PRIMARY_COLOR
                                                                                                    : GL_PREVIOUS));
        gl.glTexEnvi(GL_TEXTURE_ENV, operand2, GL_SRC_ALPHA);
        break;
    // GL_DOT3_RGBA writes the dot product into alpha as well, so the alpha half is given plain
    // modulate.
    case D3DTOP_DOTPRODUCT3:
        mode = alpha ? GL_MODULATE : GL_DOT3_RGBA;
        break;
    default: break;
    }
    gl.glTexEnvi(GL_TEXTURE_ENV, combine, mode);
}
} // namespace

void CDevice::SetDefaultStates()
{
    // Every render state and stage state not set below is 0, which leaves blending, alpha test,
    // stencil, fog and specular off. Nothing is sent to OpenGL here; the tables are applied at
    // each draw.
    std::fill(std::begin(m_RenderStates), std::end(m_RenderStates), 0u);
    DWORD* rs = m_RenderStates;
    // Depth testing starts on only when the presentation parameters asked for an automatic
    // depth-stencil buffer.
    rs[D3DRS_ZENABLE] = m_Parameters.EnableAutoDepthStencil ? TRUE : FALSE;
    rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    rs[D3DRS_ZWRITEENABLE] = TRUE;
    rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_FOGEND] = BitsOf(1.0f);
    rs[D3DRS_FOGDENSITY] = BitsOf(1.0f);
    rs[D3DRS_STENCILFAIL] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILZFAIL] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_STENCILMASK] = 0xFFFFFFFF;
    rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFF;
    rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFF;
    rs[D3DRS_LIGHTING] = TRUE;
    rs[D3DRS_COLORVERTEX] = TRUE;
    rs[D3DRS_LOCALVIEWER] = TRUE;
    rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    rs[D3DRS_COLORWRITEENABLE] = 0xF;
    // Stage 0 modulates texture by vertex colour and takes the texture's alpha; later stages start
    // disabled, so the chain ends after stage 0. Each stage reads the coordinate set of its own
    // number.
    for (DWORD stage = 0; stage < D3D8_TEXTURE_STAGES; ++stage)
    {
        DWORD* ts = m_StageStates[stage];
        std::fill(ts, ts + D3DTSS_STATE_COUNT, 0u);
        ts[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        ts[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        ts[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        ts[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        ts[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        ts[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        ts[D3DTSS_TEXCOORDINDEX] = stage;
        ts[D3DTSS_ADDRESSU] = D3DTADDRESS_WRAP;
        ts[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
        ts[D3DTSS_MAGFILTER] = D3DTEXF_POINT;
        ts[D3DTSS_MINFILTER] = D3DTEXF_POINT;
        ts[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
        m_Textures[stage] = nullptr;
        m_TextureMatrices[stage] = Identity();
    }
    m_View = Identity();
    m_Projection = Identity();
    m_World = Identity();
    m_Material = D3DMATERIAL8{};
    m_Lights.clear();
    m_nFVF = 0;
    m_Stream = SStream();
    m_pIndices = nullptr;
    m_nBaseVertexIndex = 0;
}

// Values are stored raw, float states as their bits; they take effect only when Draw calls
// ApplyStates.
HRESULT CDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    if (state >= D3DRS_STATE_COUNT)
        return D3DERR_INVALIDCALL;
    m_RenderStates[state] = value;
    return D3D_OK;
}

HRESULT CDevice::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value)
{
    if (state >= D3DRS_STATE_COUNT || !value)
        return D3DERR_INVALIDCALL;
    *value = m_RenderStates[state];
    return D3D_OK;
}

// Stored the same way, for ApplyTextureStages and Draw to read at the next draw.
HRESULT CDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value)
{
    if (stage >= D3D8_TEXTURE_STAGES || state >= D3DTSS_STATE_COUNT)
        return D3DERR_INVALIDCALL;
    m_StageStates[stage][state] = value;
    return D3D_OK;
}

HRESULT CDevice::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD* value)
{
    if (stage >= D3D8_TEXTURE_STAGES || state >= D3DTSS_STATE_COUNT || !value)
        return D3DERR_INVALIDCALL;
    *value = m_StageStates[stage][state];
    return D3D_OK;
}

// Only view, projection, world and the per-stage texture matrices are kept; other transform types
// are rejected. The matrix is copied, so the caller's storage can be reused.
HRESULT CDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    if (!matrix)
        return D3DERR_INVALIDCALL;
    if (state == D3DTS_VIEW)
        m_View = *matrix;
    else if (state == D3DTS_PROJECTION)
        m_Projection = *matrix;
    else if (state == D3DTS_WORLD)
        m_World = *matrix;
    else if (state >= D3DTS_TEXTURE0 && state < D3DTS_TEXTURE0 + D3D8_TEXTURE_STAGES)
        m_TextureMatrices[state - D3DTS_TEXTURE0] = *matrix;
    else
        return D3DERR_INVALIDCALL;
    return D3D_OK;
}

HRESULT CDevice::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix)
{
    if (!matrix)
        return D3DERR_INVALIDCALL;
    if (state == D3DTS_VIEW)
        *matrix = m_View;
    else if (state == D3DTS_PROJECTION)
        *matrix = m_Projection;
    else if (state == D3DTS_WORLD)
        *matrix = m_World;
    else if (state >= D3DTS_TEXTURE0 && state < D3DTS_TEXTURE0 + D3D8_TEXTURE_STAGES)
        *matrix = m_TextureMatrices[state - D3DTS_TEXTURE0];
    else
        return D3DERR_INVALIDCALL;
    return D3D_OK;
}

HRESULT CDevice::SetMaterial(const D3DMATERIAL8* material)
{
    if (!material)
        return D3DERR_INVALIDCALL;
    m_Material = *material;
    return D3D_OK;
}

// The limit of 8 matches the eight OpenGL lights ApplyTransforms walks. Setting index 5 on a list
// of two adds zeroed, disabled lights at 2 to 4; a light already present keeps its enable flag.
HRESULT CDevice::SetLight(DWORD index, const D3DLIGHT8* light)
{
    if (!light || index >= 8)
        return D3DERR_INVALIDCALL;
    if (m_Lights.size() <= index)
        m_Lights.resize(index + 1, {D3DLIGHT8{}, false});
    m_Lights[index].first = *light;
    return D3D_OK;
}

HRESULT CDevice::LightEnable(DWORD index, BOOL enable)
{
    if (index >= 8)
        return D3DERR_INVALIDCALL;
    if (m_Lights.size() <= index)
    {
        // Enabling a light never set gives the default light: white, directional, down +z.
        D3DLIGHT8 light{};
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse = D3DCOLORVALUE{1, 1, 1, 0};
        light.Direction = D3DVECTOR{0, 0, 1};
        // Gap entries below `index` get this same default light, disabled.
        m_Lights.resize(index + 1, {light, false});
    }
    // Any non-zero BOOL enables the light.
    m_Lights[index].second = enable != FALSE;
    return D3D_OK;
}

HRESULT CDevice::GetMaterial(D3DMATERIAL8* material)
{
    if (!material)
        return D3DERR_INVALIDCALL;
    *material = m_Material;
    return D3D_OK;
}

HRESULT CDevice::GetLight(DWORD index, D3DLIGHT8* light)
{
    // Indices never set or enabled are rejected rather than answered with a default light.
    if (!light || index >= m_Lights.size())
        return D3DERR_INVALIDCALL;
    *light = m_Lights[index].first;
    return D3D_OK;
}

HRESULT CDevice::GetLightEnable(DWORD index, BOOL* enable)
{
    if (!enable || index >= m_Lights.size())
        return D3DERR_INVALIDCALL;
    *enable = m_Lights[index].second ? TRUE : FALSE;
    return D3D_OK;
}

// A null texture clears the stage, which ApplyTextureStages treats as the end of the chain. The
// interface pointer is taken to be a CTexture.
HRESULT CDevice::SetTexture(DWORD stage, IDirect3DTexture8* texture)
{
    if (stage >= D3D8_TEXTURE_STAGES)
        return D3DERR_INVALIDCALL;
    m_Textures[stage] = static_cast<CTexture*>(texture);
    return D3D_OK;
}

HRESULT CDevice::SetVertexShader(DWORD fvf)
{
    // Only fixed-function vertex format codes are handled; LayoutOf decodes the value at each
    // draw.
    m_nFVF = fvf;
    return D3D_OK;
}

HRESULT CDevice::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride)
{
    // Only stream 0 exists. The stride is not checked here; Draw rejects one shorter than the
    // vertex format.
    if (stream != 0)
        return D3DERR_INVALIDCALL;
    m_Stream.buffer = static_cast<CVertexBuffer*>(buffer);
    m_Stream.stride = stride;
    return D3D_OK;
}

HRESULT CDevice::SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex)
{
    // The base index is added to every index that DrawIndexedPrimitive reads.
    m_pIndices = static_cast<CIndexBuffer*>(buffer);
    m_nBaseVertexIndex = baseVertexIndex;
    return D3D_OK;
}

// ---------------------------------------------------------------------------------------------
// Drawing

HRESULT CDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    // The call is recorded before validation, so rejected calls show up in the record too.
    SD3D8DrawCall call;
    call.type = type;
    call.start = startVertex;
    call.primitiveCount = primitiveCount;
    RecordDrawCall(call);
    const UINT elements = ElementCount(type, primitiveCount);
    if (elements == 0 || primitiveCount == 0)
        return D3DERR_INVALIDCALL;
    // Draw offsets the vertex data by startVertex and draws `elements` vertices: a list of 2
    // triangles from vertex 6 reads vertices 6 to 11.
    return Draw(type, primitiveCount, nullptr, startVertex, elements);
}

HRESULT CDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount, UINT startIndex,
                                      UINT primitiveCount)
{
    SD3D8DrawCall call;
    call.indexed = true;
    call.type = type;
    call.baseVertexIndex = m_nBaseVertexIndex;
    // minIndex and vertexCount are only recorded; the vertex range drawn is worked out from the
    // indices themselves.
    call.minIndex = minIndex;
    call.vertexCount = vertexCount;
    call.start = startIndex;
    call.primitiveCount = primitiveCount;
    RecordDrawCall(call);
    const UINT elements = ElementCount(type, primitiveCount);
    // Indices are read straight from the buffer's memory, so a missing or locked buffer is
    // refused.
    if (elements == 0 || primitiveCount == 0 || !m_pIndices || m_pIndices->IsLocked())
        return D3DERR_INVALIDCALL;
    const std::vector<uint8_t>& memory = m_pIndices->GetMemory();
    const int size = m_pIndices->GetIndexSize();
    // Checked in 64 bits, so a start index near 2^32 cannot wrap the end back under the buffer
    // size.
    if ((uint64_t(startIndex) + elements) * uint64_t(size) > memory.size())
        return D3DERR_INVALIDCALL;
    // Indices taken relative to the lowest vertex they reach.
    std::vector<uint32_t>& indices = m_Indices;
    indices.resize(elements);
    uint64_t lowest = UINT64_MAX;
    uint64_t highest = 0;
    for (UINT i = 0; i < elements; ++i)
    {
        uint32_t index = 0;
        // Index size is 2 or 4 bytes; any size other than 2 is read as 32-bit.
        if (size == 2)
        {
            uint16_t value = 0;
            std::memcpy(&value, memory.data() + (size_t(startIndex) + i) * 2, 2);
            index = value;
        }
        else
        {
            std::memcpy(&index, memory.data() + (size_t(startIndex) + i) * 4, 4);
        }
        const uint64_t vertex = uint64_t(index) + m_nBaseVertexIndex;
        lowest = std::min(lowest, vertex);
        highest = std::max(highest, vertex);
        indices[i] = index;
    }
    // A range of 2^32 vertices fits no buffer (and would wrap the count to 0).
    if (highest > UINT32_MAX || highest - lowest >= UINT32_MAX)
        return D3DERR_INVALIDCALL;
    // Example: indices 10, 11, 12 with base 100 reach vertices 110 to 112, become 0, 1, 2, and
    // Draw receives firstVertex 110 and vertexCount 3, so only those three vertices are
    // bounds-checked, copied and bound.
    for (uint32_t& index : indices)
        index = uint32_t(uint64_t(index) + m_nBaseVertexIndex - lowest);
    return Draw(type, primitiveCount, &indices, UINT(lowest), UINT(highest - lowest + 1));
}

// Shared by both draw methods: checks the stream, prepares the vertex bytes, applies all stored
// state to OpenGL, binds client arrays at the offsets from LayoutOf, draws, then turns the arrays
// off. With indices null it draws ElementCount vertices in order from firstVertex.
HRESULT CDevice::Draw(D3DPRIMITIVETYPE type, UINT primitiveCount, const std::vector<uint32_t>* indices,
                      UINT firstVertex, UINT vertexCount)
{
    const SLayout layout = LayoutOf(m_nFVF);
    // The stride must cover every field the format places, or later offsets would read into the
    // next vertex.
    if (!m_Stream.buffer || m_Stream.buffer->IsLocked() || layout.size == 0 || m_Stream.stride < UINT(layout.size))
        return D3DERR_INVALIDCALL;
    const std::vector<uint8_t>& memory = m_Stream.buffer->GetMemory();
    // Example: a 100-byte buffer with stride 36 holds 2 whole vertices, so firstVertex 1 with
    // vertexCount 2 needs 3 and is refused; a failed MakeCurrent is refused in the same test.
    const uint64_t stride = m_Stream.stride;
    // Counted in whole vertices, so that no product of the caller's numbers can wrap.
    if (uint64_t(firstVertex) + vertexCount > memory.size() / stride || !MakeCurrent())
        return D3DERR_INVALIDCALL;

    // D3DCOLOR is blue, green, red, alpha in memory: OpenGL reads the buffer itself with BGRA
    // colour arrays; without them, from a copy of the vertices used with red and blue exchanged.
    const uint8_t* data = memory.data() + firstVertex * stride;
    if (!m_bBgraColours && layout.diffuse >= 0)
    {
        // The copy covers only the vertices drawn; in each, bytes 0 and 2 of the diffuse colour
        // trade places, turning B, G, R, A into R, G, B, A.
        m_Scratch.assign(data, data + vertexCount * stride);
        for (UINT i = 0; i < vertexCount; ++i)
        {
            uint8_t* vertex = m_Scratch.data() + i * stride;
            std::swap(vertex[layout.diffuse], vertex[layout.diffuse + 2]);
        }
        data = m_Scratch.data();
    }

    const SGLFunctions& gl = GL();
    // Order matters: state is applied with the target and viewport already bound, and
    // ApplyTextureStages leaves texture unit 0 active before the arrays are set up.
    BindTarget();
    ApplyViewportAndScissor();
    ApplyStates(layout.pretransformed);
    ApplyTransforms(layout.pretransformed);
    ApplyTextureStages(layout.coordinates);

    const GLsizei glStride = GLsizei(stride);
    gl.glEnableClientState(GL_VERTEX_ARRAY);
    // Only x, y and z are read; for XYZRHW the fourth float is stepped over by the stride.
    gl.glVertexPointer(3, GL_FLOAT, glStride, data);
    if (layout.normal >= 0)
    {
        gl.glEnableClientState(GL_NORMAL_ARRAY);
        gl.glNormalPointer(GL_FLOAT, glStride, data + layout.normal);
    }
    if (layout.diffuse >= 0)
    {
        gl.glEnableClientState(GL_COLOR_ARRAY);
        gl.glColorPointer(m_bBgraColours ? GL_BGRA : 4, GL_UNSIGNED_BYTE, glStride, data + layout.diffuse);
    }
    else
    {
        // Without vertex colours the current colour is set to opaque white, so a colour left by
        // earlier OpenGL calls cannot tint the draw.
        gl.glColor4f(1, 1, 1, 1);
    }
    for (int stage = 0; stage < GL_STAGES; ++stage)
    {
        // The low 16 bits select the coordinate set; the high bits hold the generation mode, which
        // ApplyTextureStages reads.
        const int set = int(m_StageStates[stage][D3DTSS_TEXCOORDINDEX] & 0xFFFF);
        gl.glClientActiveTexture(GLenum(GL_TEXTURE0 + stage));
        // A set beyond those in the format, such as for a stage using generated coordinates, gets
        // no array.
        if (set < layout.coordinates)
        {
            gl.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            gl.glTexCoordPointer(2, GL_FLOAT, glStride, data + layout.texCoords + set * 8);
        }
        else
        {
            gl.glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
    }

    if (indices)
        gl.glDrawElements(ModeOf(type), GLsizei(indices->size()), GL_UNSIGNED_INT, indices->data());
    else
        gl.glDrawArrays(ModeOf(type), 0, GLsizei(ElementCount(type, primitiveCount)));

    // All arrays are disabled after the draw so the next draw, whose format may lack normals or
    // colours, starts clean; the descending loop leaves client texture unit 0 active.
    gl.glDisableClientState(GL_VERTEX_ARRAY);
    gl.glDisableClientState(GL_NORMAL_ARRAY);
    gl.glDisableClientState(GL_COLOR_ARRAY);
    for (int stage = GL_STAGES - 1; stage >= 0; --stage)
    {
        gl.glClientActiveTexture(GLenum(GL_TEXTURE0 + stage));
        gl.glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    return D3D_OK;
}

void CDevice::ApplyStates(bool pretransformed)
{
    // Runs on every draw and switches each feature explicitly on or off, so nothing from an
    // earlier draw carries over.
    const SGLFunctions& gl = GL();
    const DWORD* rs = m_RenderStates;
    if (rs[D3DRS_ALPHABLENDENABLE])
    {
        gl.glEnable(GL_BLEND);
        gl.glBlendFunc(BlendOf(rs[D3DRS_SRCBLEND]), BlendOf(rs[D3DRS_DESTBLEND]));
    }
    else
    {
        gl.glDisable(GL_BLEND);
    }
    if (rs[D3DRS_ALPHATESTENABLE])
    {
        gl.glEnable(GL_ALPHA_TEST);
        // The reference uses the low 8 bits: 128 becomes 128 / 255, about 0.502.
        gl.glAlphaFunc(CompareOf(rs[D3DRS_ALPHAFUNC]), float(rs[D3DRS_ALPHAREF] & 0xFF) / 255.0f);
    }
    else
    {
        gl.glDisable(GL_ALPHA_TEST);
    }
    // Depth testing needs a depth buffer and is used only while the back surface is the render
    // target; drawing to any other target runs without it.
    const bool depth = rs[D3DRS_ZENABLE] && m_pDepth && m_pTarget == m_pBackSurface.get();
    if (depth)
    {
        gl.glEnable(GL_DEPTH_TEST);
        gl.glDepthFunc(CompareOf(rs[D3DRS_ZFUNC]));
        gl.glDepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    }
    else
    {
        gl.glDisable(GL_DEPTH_TEST);
    }
    // Direct3D's clockwise (y downwards) is OpenGL's counter-clockwise (same rows, y upwards).
    gl.glFrontFace(GL_CCW);
    // D3DCULL_CCW, the default, removes counter-clockwise triangles, which after the flip above
    // are OpenGL's back faces; D3DCULL_NONE and unknown values disable culling.
    if (rs[D3DRS_CULLMODE] == D3DCULL_CCW || rs[D3DRS_CULLMODE] == D3DCULL_CW)
    {
        gl.glEnable(GL_CULL_FACE);
        gl.glCullFace(rs[D3DRS_CULLMODE] == D3DCULL_CCW ? GL_BACK : GL_FRONT);
    }
    else
    {
        gl.glDisable(GL_CULL_FACE);
    }
    gl.glShadeModel(rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT ? GL_FLAT : GL_SMOOTH);
    const DWORD mask = rs[D3DRS_COLORWRITEENABLE];
    // The low four bits enable red, green, blue and alpha writes, in that order.
    gl.glColorMask((mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0);
    // Unlike depth testing, stencil does not check which target is bound, only that m_pDepth
    // exists.
    if (rs[D3DRS_STENCILENABLE] && m_pDepth)
    {
        gl.glEnable(GL_STENCIL_TEST);
        gl.glStencilFunc(CompareOf(rs[D3DRS_STENCILFUNC]), GLint(rs[D3DRS_STENCILREF]), rs[D3DRS_STENCILMASK]);
        gl.glStencilOp(StencilOpOf(rs[D3DRS_STENCILFAIL]), StencilOpOf(rs[D3DRS_STENCILZFAIL]),
                       StencilOpOf(rs[D3DRS_STENCILPASS]));
        gl.glStencilMask(rs[D3DRS_STENCILWRITEMASK]);
    }
    else
    {
        gl.glDisable(GL_STENCIL_TEST);
    }
    // Only the table fog mode is read, and screen-space vertices get no fog. Any table mode other
    // than linear or exp uses EXP2; start, end and density are stored as float bits.
    if (rs[D3DRS_FOGENABLE] && !pretransformed && rs[D3DRS_FOGTABLEMODE] != D3DFOG_NONE)
    {
        gl.glEnable(GL_FOG);
        const DWORD mode = rs[D3DRS_FOGTABLEMODE];
        gl.glFogi(GL_FOG_MODE, mode == D3DFOG_LINEAR ? GL_LINEAR : (mode == D3DFOG_EXP ? GL_EXP : GL_EXP2));
        float colour[4];
        ColourOf(rs[D3DRS_FOGCOLOR], colour);
        gl.glFogfv(GL_FOG_COLOR, colour);
        gl.glFogf(GL_FOG_START, FloatOf(rs[D3DRS_FOGSTART]));
        gl.glFogf(GL_FOG_END, FloatOf(rs[D3DRS_FOGEND]));
        gl.glFogf(GL_FOG_DENSITY, FloatOf(rs[D3DRS_FOGDENSITY]));
    }
    else
    {
        gl.glDisable(GL_FOG);
    }
}

void CDevice::ApplyTransforms(bool pretransformed)
{
    // Loads the projection and modelview matrices and, for transformed vertices, lights and
    // material. Order matters: lights are placed while the modelview holds only the view matrix,
    // and the world matrix is multiplied in last.
    const SGLFunctions& gl = GL();
    const float width = float(m_Viewport.Width);
    const float height = float(m_Viewport.Height);
    gl.glMatrixMode(GL_PROJECTION);
    gl.glLoadIdentity();
    gl.glMatrixMode(GL_MODELVIEW);
    gl.glLoadIdentity();
    if (pretransformed)
    {
        // Pixel centres on whole coordinates: pixel x covers x - 0.5 .. x + 0.5; z 0..1 is the
        // depth range.
        gl.glMatrixMode(GL_PROJECTION);
        const double left = double(m_Viewport.X) - 0.5;
        const double top = double(m_Viewport.Y) - 0.5;
        // glOrtho with near 0 and far -1 maps z 0 to -1 and z 1 to +1. With X 0 and width 640, x
        // spans -0.5 to 639.5, so pixel 0's centre at x 0 lies half a pixel inside the edge.
        gl.glOrtho(left, left + width, top, top + height, 0.0, -1.0);
        gl.glMatrixMode(GL_MODELVIEW);
        // Pretransformed vertices carry their final colours, so lighting is turned off.
        gl.glDisable(GL_LIGHTING);
        return;
    }
    // Direct3D's clip space (z 0..1, y upwards on a picture whose rows run downwards, pixel
    // centres half a pixel right of and below OpenGL's) to OpenGL's.
    const float clip[16] = {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 2, 0, 1.0f / width, 1.0f / height, -1, 1};
    // Read by columns, clip maps x to x + w / width, y to -y + w / height and z to 2z - w: z from
    // 0 to w becomes -w to w, and w / width is half a pixel because a pixel spans 2 / width in
    // normalized coordinates.
    gl.glMatrixMode(GL_PROJECTION);
    gl.glLoadMatrixf(clip);
    // Direct3D's row-major matrices for row vectors share their memory layout with OpenGL's
    // column-major matrices for column vectors, so they load unchanged; the product is clip times
    // projection.
    gl.glMultMatrixf(&m_Projection.m[0][0]);
    gl.glMatrixMode(GL_MODELVIEW);
    // Lights are given in world space: placed under the view matrix alone.
    gl.glLoadMatrixf(&m_View.m[0][0]);
    const DWORD* rs = m_RenderStates;
    if (rs[D3DRS_LIGHTING])
    {
        gl.glEnable(GL_LIGHTING);
        // Eight lights are walked; any index not set or not enabled is switched off.
        for (size_t i = 0; i < 8; ++i)
        {
            const GLenum name = GLenum(GL_LIGHT0 + i);
            if (i >= m_Lights.size() || !m_Lights[i].second)
            {
                gl.glDisable(name);
                continue;
            }
            const D3DLIGHT8& light = m_Lights[i].first;
            gl.glEnable(name);
            gl.glLightfv(name, GL_DIFFUSE, &light.Diffuse.r);
            gl.glLightfv(name, GL_SPECULAR, &light.Specular.r);
            gl.glLightfv(name, GL_AMBIENT, &light.Ambient.r);
            if (light.Type == D3DLIGHT_DIRECTIONAL)
            {
                // Direct3D gives the direction the light travels, while OpenGL's w = 0 position
                // points toward the light, so the vector is negated. A cutoff of 180 marks a light
                // that is not a spot.
                const float direction[4] = {-light.Direction.x, -light.Direction.y, -light.Direction.z, 0};
                gl.glLightfv(name, GL_POSITION, direction);
                gl.glLightf(name, GL_SPOT_CUTOFF, 180.0f);
            }
            else
            {
                const float position[4] = {light.Position.x, light.Position.y, light.Position.z, 1};
                gl.glLightfv(name, GL_POSITION, position);
                gl.glLightfv(name, GL_SPOT_DIRECTION, &light.Direction.x);
                // Phi is the full outer cone angle in radians; half of it in degrees (57.29578 per
                // radian) is OpenGL's cutoff, so Phi 1.0 gives about 28.6. OpenGL accepts only 0
                // to 90 or 180, so wider cones become unlimited.
                const float cutoff = light.Type == D3DLIGHT_SPOT ? light.Phi * 0.5f * 57.29578f : 180.0f;
                gl.glLightf(name, GL_SPOT_CUTOFF, cutoff <= 90.0f ? cutoff : 180.0f);
                // Falloff, like the material Power below, is clamped to OpenGL's 0 to 128 exponent
                // range.
                gl.glLightf(name, GL_SPOT_EXPONENT, std::clamp(light.Falloff, 0.0f, 128.0f));
            }
            gl.glLightf(name, GL_CONSTANT_ATTENUATION, light.Attenuation0);
            gl.glLightf(name, GL_LINEAR_ATTENUATION, light.Attenuation1);
            gl.glLightf(name, GL_QUADRATIC_ATTENUATION, light.Attenuation2);
        }
        float ambient[4];
        ColourOf(rs[D3DRS_AMBIENT], ambient);
        gl.glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
        gl.glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, rs[D3DRS_LOCALVIEWER] ? 1 : 0);
        gl.glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL,
                         rs[D3DRS_SPECULARENABLE] ? GL_SEPARATE_SPECULAR_COLOR : GL_SINGLE_COLOR);
        gl.glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, &m_Material.Diffuse.r);
        gl.glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, &m_Material.Ambient.r);
        gl.glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, &m_Material.Specular.r);
        gl.glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, &m_Material.Emissive.r);
        gl.glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(m_Material.Power, 0.0f, 128.0f));
        // OpenGL lets vertex colour drive one material property, or ambient and diffuse together,
        // so the first match in this order wins: both, diffuse, ambient, emissive, specular. With
        // the defaults diffuse follows COLOR1.
        const bool diffuse = rs[D3DRS_DIFFUSEMATERIALSOURCE] == D3DMCS_COLOR1;
        const bool ambientSource = rs[D3DRS_AMBIENTMATERIALSOURCE] == D3DMCS_COLOR1;
        GLenum follows = 0;
        if (diffuse && ambientSource)
            follows = GL_AMBIENT_AND_DIFFUSE;
        else if (diffuse)
            follows = GL_DIFFUSE;
        else if (ambientSource)
            follows = GL_AMBIENT;
        else if (rs[D3DRS_EMISSIVEMATERIALSOURCE] == D3DMCS_COLOR1)
            follows = GL_EMISSION;
        else if (rs[D3DRS_SPECULARMATERIALSOURCE] == D3DMCS_COLOR1)
            follows = GL_SPECULAR;
        // Colour material is used only when the format carries a diffuse colour; otherwise the
        // material values set above apply.
        if (rs[D3DRS_COLORVERTEX] && follows && (m_nFVF & D3DFVF_DIFFUSE))
        {
            gl.glColorMaterial(GL_FRONT_AND_BACK, follows);
            gl.glEnable(GL_COLOR_MATERIAL);
        }
        else
        {
            gl.glDisable(GL_COLOR_MATERIAL);
        }
        if (rs[D3DRS_NORMALIZENORMALS])
            gl.glEnable(GL_NORMALIZE);
        else
            gl.glDisable(GL_NORMALIZE);
    }
    else
    {
        gl.glDisable(GL_LIGHTING);
        gl.glDisable(GL_COLOR_MATERIAL);
    }
    // Multiplied after the lights are placed, so vertices get view times world while lights stay
    // in world space.
    gl.glMultMatrixf(&m_World.m[0][0]);
}

void CDevice::ApplyTextureStages(int coordinateSets)
{
    // Sets up units 0 to 3 as combine environments from the stage tables and bound textures. It
    // changes the active unit and matrix mode as it goes; on return unit 0 is active and the
    // modelview matrix is current.
    const SGLFunctions& gl = GL();
    bool ended = false;
    float factor[4];
    // The texture factor becomes each unit's constant colour, the source used for D3DTA_TFACTOR.
    ColourOf(m_RenderStates[D3DRS_TEXTUREFACTOR], factor);
    for (int stage = 0; stage < GL_STAGES; ++stage)
    {
        const DWORD* ts = m_StageStates[stage];
        CTexture* texture = m_Textures[stage];
        gl.glActiveTexture(GLenum(GL_TEXTURE0 + stage));
        // A stage without a texture passes the colour on; the first disabled stage ends the chain.
        if (ended || ts[D3DTSS_COLOROP] == D3DTOP_DISABLE || !texture)
        {
            gl.glDisable(GL_TEXTURE_2D);
            gl.glDisable(GL_TEXTURE_GEN_S);
            gl.glDisable(GL_TEXTURE_GEN_T);
            gl.glDisable(GL_TEXTURE_GEN_R);
            ended = true;
            continue;
        }
        // PrepareForSampling is called before the texture's name is bound.
        texture->PrepareForSampling();
        gl.glEnable(GL_TEXTURE_2D);
        gl.glBindTexture(GL_TEXTURE_2D, texture->GetName());
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, AddressOf(ts[D3DTSS_ADDRESSU]));
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, AddressOf(ts[D3DTSS_ADDRESSV]));
        // Any filter from LINEAR up, anisotropic for one, is treated as linear.
        const bool linear = ts[D3DTSS_MINFILTER] >= D3DTEXF_LINEAR;
        GLint minFilter = linear ? GL_LINEAR : GL_NEAREST;
        // Mipmapped minification is chosen only for textures with more than one level; POINT picks
        // the nearest level, other mip filters blend two.
        if (texture->GetLevelCount() > 1 && ts[D3DTSS_MIPFILTER] != D3DTEXF_NONE)
        {
            if (ts[D3DTSS_MIPFILTER] == D3DTEXF_POINT)
                minFilter = linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
            else
                minFilter = linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        }
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                           ts[D3DTSS_MAGFILTER] >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
        gl.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        gl.glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, factor);
        SetCombine(false, ts[D3DTSS_COLOROP], ts[D3DTSS_COLORARG1], ts[D3DTSS_COLORARG2], stage);
        // A disabled alpha op becomes SELECTARG1 of CURRENT, passing the incoming alpha through
        // unchanged.
        const DWORD alphaOp = ts[D3DTSS_ALPHAOP] == D3DTOP_DISABLE ? D3DTOP_SELECTARG1 : ts[D3DTSS_ALPHAOP];
        const DWORD alphaFirst = ts[D3DTSS_ALPHAOP] == D3DTOP_DISABLE ? D3DTA_CURRENT : ts[D3DTSS_ALPHAARG1];
        SetCombine(true, alphaOp, alphaFirst, ts[D3DTSS_ALPHAARG2], stage);

        // Generated coordinates and the texture transform.
        const DWORD generation = ts[D3DTSS_TEXCOORDINDEX] & 0xFFFF0000u;
        const bool generated = generation == D3DTSS_TCI_CAMERASPACENORMAL ||
                               generation == D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR;
        if (generated)
        {
            const GLint mode = generation == D3DTSS_TCI_CAMERASPACENORMAL ? GL_NORMAL_MAP : GL_REFLECTION_MAP;
            gl.glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, mode);
            gl.glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, mode);
            gl.glTexGeni(GL_R, GL_TEXTURE_GEN_MODE, mode);
            gl.glEnable(GL_TEXTURE_GEN_S);
            gl.glEnable(GL_TEXTURE_GEN_T);
            gl.glEnable(GL_TEXTURE_GEN_R);
        }
        else
        {
            gl.glDisable(GL_TEXTURE_GEN_S);
            gl.glDisable(GL_TEXTURE_GEN_T);
            gl.glDisable(GL_TEXTURE_GEN_R);
        }
        gl.glMatrixMode(GL_TEXTURE);
        // Only the low byte is read; any non-zero value loads the stage matrix.
        const DWORD flags = ts[D3DTSS_TEXTURETRANSFORMFLAGS] & 0xFF;
        if (flags == D3DTTFF_DISABLE)
        {
            gl.glLoadIdentity();
        }
        else
        {
            const D3DMATRIX& m = m_TextureMatrices[stage];
            float matrix[16] = {};
            // OpenGL's columns are Direct3D's rows. Two given coordinates are (u, v, 1) to
            // Direct3D but (s, t, 0, 1) to OpenGL: the third row acts on OpenGL's fourth element.
            for (int row = 0; row < 4; ++row)
            {
                int column = row;
                // Example: a 2D scroll in row 2, m[2][0] and m[2][1], lands in column 3, OpenGL's
                // translation, at matrix[12] and matrix[13]. With generated coordinates or no
                // coordinate sets the rows map straight across.
                if (!generated && coordinateSets > 0)
                    column = row == 2 ? 3 : (row == 3 ? 2 : row);
                for (int j = 0; j < 4; ++j)
                    matrix[column * 4 + j] = m.m[row][j];
            }
            gl.glLoadMatrixf(matrix);
        }
        // The modelview matrix is made current again before the next unit.
        gl.glMatrixMode(GL_MODELVIEW);
    }
    // Unit 0 is left active for the texture calls that follow.
    gl.glActiveTexture(GL_TEXTURE0);
}

} // namespace D3D8
} // namespace Platform
