// The Direct3D 8 driver's states, matrices, device objects and drawing.
#include "engine/graphics/d3d8/Graphics_D3D8.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/graphics/DriverSteps.h"
#include "engine/graphics/Texture.h"
#include "platform/d3d8/D3DX8.h"

#include <algorithm>
#include <cstring>

namespace Engine
{
namespace Graphics
{

namespace
{
// Codes 1 to 8 are looked up in the table, so 2 gives D3DCMP_LESS and 8 gives D3DCMP_ALWAYS. Any
// other code is handed to the device unchanged as a raw comparison value. The depth, alpha and
// stencil setters all share this mapping.
DWORD CompareOf(int comparison)
{
    static const DWORD table[] = {D3DCMP_NEVER, D3DCMP_LESS, D3DCMP_LESSEQUAL, D3DCMP_EQUAL,
                                  D3DCMP_GREATER, D3DCMP_NOTEQUAL, D3DCMP_GREATEREQUAL, D3DCMP_ALWAYS};
    return comparison >= 1 && comparison <= 8 ? table[comparison - 1] : DWORD(comparison);
}

// Only the listed factors are accepted as source factors; any other code, including
// BLEND_SRC_COLOR, gives 0.
DWORD SourceBlendOf(int factor)
{
    switch (factor)
    {
    case BLEND_ZERO: return D3DBLEND_ZERO;
    case BLEND_ONE: return D3DBLEND_ONE;
    case BLEND_DEST_COLOR: return D3DBLEND_DESTCOLOR;
    case BLEND_INV_DEST_COLOR: return D3DBLEND_INVDESTCOLOR;
    case BLEND_SRC_ALPHA: return D3DBLEND_SRCALPHA;
    case BLEND_INV_SRC_ALPHA: return D3DBLEND_INVSRCALPHA;
    case BLEND_DEST_ALPHA: return D3DBLEND_DESTALPHA;
    case BLEND_INV_DEST_ALPHA: return D3DBLEND_INVDESTALPHA;
    case BLEND_SRC_ALPHA_SAT: return D3DBLEND_SRCALPHASAT;
    default: return 0;
    }
}

// The destination list differs from the source list: it accepts SRC_COLOR and its inverse but not
// DEST_COLOR or SRC_ALPHA_SAT, and those give 0.
DWORD DestBlendOf(int factor)
{
    switch (factor)
    {
    case BLEND_ZERO: return D3DBLEND_ZERO;
    case BLEND_ONE: return D3DBLEND_ONE;
    case BLEND_SRC_ALPHA: return D3DBLEND_SRCALPHA;
    case BLEND_INV_SRC_ALPHA: return D3DBLEND_INVSRCALPHA;
    case BLEND_DEST_ALPHA: return D3DBLEND_DESTALPHA;
    case BLEND_INV_DEST_ALPHA: return D3DBLEND_INVDESTALPHA;
    case BLEND_SRC_COLOR: return D3DBLEND_SRCCOLOR;
    case BLEND_INV_SRC_COLOR: return D3DBLEND_INVSRCCOLOR;
    default: return 0;
    }
}

DWORD Byte(float value)
{
    // Clamps to 0..1 and rounds to the nearest step of 255, so 0.5 gives 127.5 + 0.5, which
    // truncates to 128. Values below 0 give 0 and values above 1 give 255.
    return DWORD(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}

D3DCOLORVALUE ColourValue(const CColor& colour)
{
    return D3DCOLORVALUE{colour.r, colour.g, colour.b, colour.a};
}

DWORD Bits(float value)
{
    DWORD bits = 0;
    // Direct3D takes the fog start, end and density render states as a float's bit pattern inside
    // a DWORD, so the bytes are copied rather than converted.
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// A 3x4 engine matrix (rows for column vectors) as a Direct3D matrix (rows for row vectors).
D3DMATRIX FromMatrix34(const float m[12])
{
    // Engine row r, column c goes to out.m[c][r]. The translation m[3], m[7], m[11] therefore
    // lands in the fourth row, and the fourth column stays 0 apart from m[3][3].
    D3DMATRIX out{};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            out.m[column][row] = m[row * 4 + column];
    out.m[3][3] = 1.0f;
    return out;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Lighting and fog

void CGraphics_D3D8::SetLight(int index, const SLight* light)
{
    // A null light or a negative index does nothing, and no light is disabled.
    if (!m_pDevice || !light || index < 0)
        return;
    D3DLIGHT8 record{};
    // A light is a spot only when its cutoff differs from LIGHT_POINT_CUTOFF; otherwise it is a
    // point light, unless it is directional.
    record.Type = light->m_bDirectional ? D3DLIGHT_DIRECTIONAL
                                        : (light->m_fSpotCutoff != LIGHT_POINT_CUTOFF ? D3DLIGHT_SPOT : D3DLIGHT_POINT);
    record.Diffuse = ColourValue(light->m_Diffuse);
    record.Specular = ColourValue(light->m_Specular);
    record.Ambient = ColourValue(light->m_Ambient);
    record.Position = D3DVECTOR{light->m_Position[0], light->m_Position[1], light->m_Position[2]};
    record.Direction = D3DVECTOR{light->m_Direction[0], light->m_Direction[1], light->m_Direction[2]};
    // The range is fixed, so distance limits come only from the attenuation terms.
    record.Range = 1000000.0f;
    record.Falloff = light->m_fSpotExponent;
    record.Attenuation0 = light->m_fConstantAttenuation;
    record.Attenuation1 = light->m_fLinearAttenuation;
    record.Attenuation2 = light->m_fQuadraticAttenuation;
    // The angles are doubled because Direct3D's Theta and Phi are full cone angles.
    record.Theta = 2.0f * light->m_fInnerAngle;
    record.Phi = 2.0f * light->m_fSpotCutoff;
    m_pDevice->SetLight(DWORD(index), &record);
    m_pDevice->LightEnable(DWORD(index), TRUE);
    // Specular is switched on for the whole device each time any light is set.
    m_pDevice->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
}

// The face argument is ignored: one material serves both faces.
void CGraphics_D3D8::SetMaterial(int, const SMaterial* material)
{
    if (!m_pDevice || !material)
        return;
    D3DMATERIAL8 record{};
    record.Diffuse = ColourValue(material->m_Diffuse);
    record.Ambient = ColourValue(material->m_Ambient);
    record.Specular = ColourValue(material->m_Specular);
    record.Emissive = ColourValue(material->m_Emissive);
    record.Power = material->m_fShininess;
    m_pDevice->SetMaterial(&record);
}

void CGraphics_D3D8::SetFog(const SFog* fog)
{
    if (!m_pDevice || !fog)
        return;
    // Any mode other than the three listed turns table fog off.
    const DWORD mode = fog->m_nMode == FOG_LINEAR ? D3DFOG_LINEAR
                       : fog->m_nMode == FOG_EXPONENTIAL ? D3DFOG_EXP
                       : fog->m_nMode == FOG_EXPONENTIAL_SQUARED ? D3DFOG_EXP2
                                                                 : D3DFOG_NONE;
    m_pDevice->SetRenderState(D3DRS_FOGTABLEMODE, mode);
    // The value is truncated after scaling by 255.5, so 1.0 gives 255 and 0.5 gives 127. The clamp
    // comes after the int conversion, so negative values give 0.
    auto channel = [](float value) { return DWORD(std::clamp(int(value * 255.5f), 0, 255)); };
    // The fog colour is packed as 0x00RRGGBB, and the fog colour's alpha is not used.
    m_pDevice->SetRenderState(D3DRS_FOGCOLOR, (channel(fog->m_Color.r) << 16) | (channel(fog->m_Color.g) << 8) |
                                                  channel(fog->m_Color.b));
    m_pDevice->SetRenderState(D3DRS_FOGSTART, Bits(fog->m_fStart));
    m_pDevice->SetRenderState(D3DRS_FOGEND, Bits(fog->m_fEnd));
    m_pDevice->SetRenderState(D3DRS_FOGDENSITY, Bits(fog->m_fDensity));
}

// ---------------------------------------------------------------------------------------------
// Matrices

void CGraphics_D3D8::GetProjectionMatrix(float out[16])
{
    // Without a device, the zero-filled matrix is returned.
    D3DMATRIX matrix{};
    if (m_pDevice)
        m_pDevice->GetTransform(D3DTS_PROJECTION, &matrix);
    // This undoes the transpose made by SetProjectionMatrix, handing back the engine's
    // row-per-column-vector layout.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            out[row * 4 + column] = matrix.m[column][row];
}

void CGraphics_D3D8::SetProjectionMatrix(const float matrix[16])
{
    D3DMATRIX transposed{};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            transposed.m[column][row] = matrix[row * 4 + column];
    if (m_pDevice)
        m_pDevice->SetTransform(D3DTS_PROJECTION, &transposed);
}

void CGraphics_D3D8::SetViewMatrix(const float matrix[12])
{
    CGraphics::SetViewMatrix(matrix);
    const D3DMATRIX view = FromMatrix34(matrix);
    if (m_pDevice)
        m_pDevice->SetTransform(D3DTS_VIEW, &view);
}

void CGraphics_D3D8::SetWorldMatrix(const float matrix[12])
{
    CGraphics::SetWorldMatrix(matrix);
    const D3DMATRIX world = FromMatrix34(matrix);
    if (m_pDevice)
        m_pDevice->SetTransform(D3DTS_WORLD, &world);
}

void CGraphics_D3D8::SetPerspective(float width, float height, float nearPlane, float farPlane)
{
    const float pw = float(m_Params.m_nPresentationWidth);
    const float ph = float(m_Params.m_nPresentationHeight);
    const float lw = float(m_Params.m_nWidth);
    const float lh = float(m_Params.m_nHeight);
    // With any of the four sizes at zero or below, the projection is left as it was.
    if (pw <= 0 || ph <= 0 || lw <= 0 || lh <= 0)
        return;
    // The frustum is widened by the ratio of the presentation size to the logical size. It is then
    // shifted so that the logical area keeps its left and top edges. Example: pw=800, lw=640,
    // width=2 gives m=2.5 and left=0.25-1.25=-1, so x spans -1..1.5. Likewise ph=600, lh=480,
    // height=2 gives n=2.5 and bottom=-1.5, so y spans -1.5..1.
    const float m = width * pw / lw;
    const float n = height * ph / lh;
    const float left = (pw - lw) * (m / pw) / 2 - m / 2;
    const float bottom = -(ph - lh) * (n / ph) / 2 - n / 2;
    D3DXMATRIX matrix;
    D3DXMatrixPerspectiveOffCenterLH(&matrix, left, left + m, bottom, bottom + n, nearPlane, farPlane);
    // Negating the third row flips the sign of the view-space z input. This turns the left-handed
    // D3DX matrix into one for a view looking down negative z.
    for (float& value : matrix.m[2])
        value = -value;
    if (m_pDevice)
        m_pDevice->SetTransform(D3DTS_PROJECTION, &matrix);
}

void CGraphics_D3D8::SetOrtho(float width, float height, float nearPlane, float farPlane)
{
    D3DXMATRIX matrix;
    D3DXMatrixOrthoLH(&matrix, width, height, nearPlane, farPlane);
    // The same z flip as in SetPerspective is applied to the orthographic matrix.
    for (float& value : matrix.m[2])
        value = -value;
    if (m_pDevice)
        m_pDevice->SetTransform(D3DTS_PROJECTION, &matrix);
}

void CGraphics_D3D8::Set2DProjection(float w, float h, float zn, float zf)
{
    D3DMATRIX matrix{};
    // Pixel coordinates are mapped straight to clip space, with y pointing down.
    matrix.m[0][0] = 2.0f / w;
    matrix.m[1][1] = -2.0f / h;
    matrix.m[2][2] = zf / (zf - zn);
    // The extra 0.5 shifts the mapping by half a pixel. With w=640, x=0.5 maps to -1 and x=640.5
    // maps to 1; with h=480, y=0.5 maps to +1 at the top.
    matrix.m[3][0] = (-w / 2 - 0.5f) * 2.0f / w;
    matrix.m[3][1] = (-h / 2 - 0.5f) * -2.0f / h;
    // Depth follows the usual left-handed mapping: zn gives 0 and zf gives 1.
    matrix.m[3][2] = -zn * zf / (zf - zn);
    matrix.m[3][3] = 1.0f;
    if (m_pDevice)
        m_pDevice->SetTransform(D3DTS_PROJECTION, &matrix);
}

// Direct3D 8 puts pixel centres on integer coordinates, so callers shift by minus half a pixel.
void CGraphics_D3D8::GetPixelCenterOffset(float* x, float* y)
{
    *x = -0.5f;
    *y = -0.5f;
}

void CGraphics_D3D8::GetSecondaryPixelOffset(float* x, float* y)
{
    *x = 0.0f;
    *y = 0.0f;
}

// ---------------------------------------------------------------------------------------------
// Device objects

ref_ptr<CVertexBuffer> CGraphics_D3D8::CreateVertexBuffer(int vertexCount, int stride, int vertexFlags, bool dynamic)
{
    return new CVertexBuffer_D3D8(this, vertexCount, stride, vertexFlags, dynamic);
}

ref_ptr<CIndexBuffer> CGraphics_D3D8::CreateIndexBuffer(int indexFormat, int count, bool dynamic)
{
    return new CIndexBuffer_D3D8(this, indexFormat, count, dynamic);
}

ref_ptr<CPixelShader> CGraphics_D3D8::CreatePixelShader(const void*)
{
    return new CPixelShader_D3D8(this);
}

ref_ptr<CVertexShader> CGraphics_D3D8::CreateVertexShader(const void*)
{
    return new CVertexShader_D3D8(this);
}

ref_ptr<CHardwareTexture> CGraphics_D3D8::CreateHardwareTexture(const STextureDescription& description)
{
    // The texture is created first and then filled from the description. Recreate runs through the
    // texture object, which keeps its link to this driver.
    ref_ptr<CHardwareTexture_D3D8> texture = new CHardwareTexture_D3D8(this);
    texture->Recreate(description);
    return texture;
}

ref_ptr<CRenderTarget> CGraphics_D3D8::CreateRenderTarget(int width, int height, const ref_ptr<CTextureFormat>& format)
{
    ref_ptr<CRenderTarget_D3D8> target = new CRenderTarget_D3D8(this);
    target->Create(width, height, format);
    return target;
}

void CGraphics_D3D8::SetRenderTarget(const ref_ptr<CRenderTarget>& target)
{
    // A target that is not a Direct3D 8 target, a null target, or one with no references left
    // falls back to the default target.
    CRenderTarget_D3D8* next = dynamic_cast<CRenderTarget_D3D8*>(target.Get());
    if (!next || next->GetRefCount() <= 0)
        next = m_pDefaultTarget.Get();
    // Re-selecting the current target makes no device call.
    if (next == m_pCurrentTarget.Get())
        return;
    // The target is activated on the device before it becomes current, so GetRenderTarget reports
    // only a target that has been applied.
    next->SetActive();
    m_pCurrentTarget = next;
}

void CGraphics_D3D8::SetTexture(int stage, const ref_ptr<CRenderTarget>& target)
{
    const auto* own = dynamic_cast<const CRenderTarget_D3D8*>(target.Get());
    // A target of another driver, or a null target, unbinds the stage.
    if (m_pDevice)
        m_pDevice->SetTexture(DWORD(stage), own ? own->GetTexture() : nullptr);
}

void CGraphics_D3D8::SetTextureFromTexture(int stage, const ref_ptr<CTexture>& texture)
{
    if (!m_pDevice)
        return;
    const ref_ptr<CHardwareTexture> driverTexture = texture ? texture->GetHardwareTexture() : nullptr;
    const auto* own = dynamic_cast<const CHardwareTexture_D3D8*>(driverTexture.Get());
    // A missing texture, one without a Direct3D 8 hardware texture, or one with no references left
    // unbinds the stage.
    if (!own || own->GetRefCount() <= 0)
    {
        m_pDevice->SetTexture(DWORD(stage), nullptr);
        return;
    }
    m_pDevice->SetTexture(DWORD(stage), own->GetTexture());
    // Binding a texture resets its filtering to point. Stages other than 0, or any stage while
    // recording, get all three filters directly. Stage 0 otherwise goes through SetStageFilter
    // with min and mag only.
    if (stage != 0 || IsRecording())
        SetTextureFiltering(stage, FILTER_POINT, FILTER_POINT, FILTER_POINT, 0);
    else
        SetStageFilter(stage, FILTER_POINT, FILTER_POINT);
}

void CGraphics_D3D8::SetTextureAddressMode(int stage, int u, int v)
{
    auto address = [](int mode) {
        // Code 2 clamps and code 3 mirrors; every other code, including unknown ones, wraps.
        return mode == 2 ? D3DTADDRESS_CLAMP : (mode == 3 ? D3DTADDRESS_MIRROR : D3DTADDRESS_WRAP);
    };
    if (!m_pDevice)
        return;
    m_pDevice->SetTextureStageState(DWORD(stage), D3DTSS_ADDRESSU, address(u));
    m_pDevice->SetTextureStageState(DWORD(stage), D3DTSS_ADDRESSV, address(v));
}

void CGraphics_D3D8::SetTextureFiltering(int stage, int minFilter, int magFilter, int mipFilter, int unchangedMask)
{
    if (!m_pDevice)
        return;
    auto filter = [](int value) {
        // Any filter code other than linear or anisotropic falls back to point.
        return value == FILTER_LINEAR ? D3DTEXF_LINEAR : (value == FILTER_ANISOTROPIC ? D3DTEXF_ANISOTROPIC : D3DTEXF_POINT);
    };
    // Each bit set in unchangedMask leaves that filter's current device state untouched.
    if (!(unchangedMask & FILTER_UNCHANGED_MIN))
        m_pDevice->SetTextureStageState(DWORD(stage), D3DTSS_MINFILTER, filter(minFilter));
    if (!(unchangedMask & FILTER_UNCHANGED_MAG))
        m_pDevice->SetTextureStageState(DWORD(stage), D3DTSS_MAGFILTER, filter(magFilter));
    // For mipmaps, linear maps to linear and the raw code 3 is passed through. Anything else,
    // including point, turns mipmapping off.
    if (!(unchangedMask & FILTER_UNCHANGED_MIP))
        m_pDevice->SetTextureStageState(DWORD(stage), D3DTSS_MIPFILTER,
                                        mipFilter == FILTER_LINEAR ? D3DTEXF_LINEAR
                                                                   : (mipFilter == 3 ? DWORD(3) : DWORD(D3DTEXF_NONE)));
}

// ---------------------------------------------------------------------------------------------
// Render states

void CGraphics_D3D8::SetDefaultRenderStates()
{
    if (!m_pDevice)
        return;
    m_pDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    m_pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    m_pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // These are the per-stage defaults for all eight stages: wrap addressing, point sampling
    // without mips, and colour and alpha modulated between texture and diffuse.
    for (DWORD stage = 0; stage < 8; ++stage)
    {
        m_pDevice->SetTextureStageState(stage, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
        m_pDevice->SetTextureStageState(stage, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
        m_pDevice->SetTextureStageState(stage, D3DTSS_MINFILTER, D3DTEXF_POINT);
        m_pDevice->SetTextureStageState(stage, D3DTSS_MAGFILTER, D3DTEXF_POINT);
        m_pDevice->SetTextureStageState(stage, D3DTSS_MIPFILTER, D3DTEXF_NONE);
        m_pDevice->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_MODULATE);
        m_pDevice->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        m_pDevice->SetTextureStageState(stage, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        m_pDevice->SetTextureStageState(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    }
    m_pDevice->ShowCursor(FALSE);
}

void CGraphics_D3D8::SetCullMode(int mode)
{
    // Codes 0, 1 and 2 mean no culling, counter-clockwise culling and clockwise culling. Any other
    // code is ignored.
    if (!m_pDevice || mode < 0 || mode > 2)
        return;
    static const DWORD modes[] = {D3DCULL_NONE, D3DCULL_CCW, D3DCULL_CW};
    m_pDevice->SetRenderState(D3DRS_CULLMODE, modes[mode]);
}

void CGraphics_D3D8::gSwitch(int state, bool on)
{
    D3DRENDERSTATETYPE target;
    switch (state)
    {
    case RS_DEPTH_TEST: target = D3DRS_ZENABLE; break;
    case RS_DEPTH_WRITE: target = D3DRS_ZWRITEENABLE; break;
    case RS_ALPHA_BLEND: target = D3DRS_ALPHABLENDENABLE; break;
    case RS_LIGHTING: target = D3DRS_LIGHTING; break;
    case RS_FOG: target = D3DRS_FOGENABLE; break;
    case RS_VERTEX_COLOR_MATERIAL: target = D3DRS_COLORVERTEX; break;
    // An unknown state is logged and ignored, whether or not a device exists.
    default:
        CLog::GetInstance().WriteLine("CGraphics_D3D8::gSwitch(%d) : Undefined value", state);
        return;
    }
    if (m_pDevice)
        m_pDevice->SetRenderState(target, on ? TRUE : FALSE);
}

void CGraphics_D3D8::SetBlendFunc(int source, int destination, int unchangedMask)
{
    if (!m_pDevice)
        return;
    // As with filtering, bits set in unchangedMask keep the current device factor.
    if (!(unchangedMask & BLEND_UNCHANGED_SOURCE))
        m_pDevice->SetRenderState(D3DRS_SRCBLEND, SourceBlendOf(source));
    if (!(unchangedMask & BLEND_UNCHANGED_DEST))
        m_pDevice->SetRenderState(D3DRS_DESTBLEND, DestBlendOf(destination));
}

void CGraphics_D3D8::SetDepthFunc(int comparison)
{
    if (m_pDevice)
        m_pDevice->SetRenderState(D3DRS_ZFUNC, CompareOf(comparison));
}

void CGraphics_D3D8::SetMaterialSources(int mode)
{
    if (!m_pDevice)
        return;
    const D3DRENDERSTATETYPE states[] = {D3DRS_EMISSIVEMATERIALSOURCE, D3DRS_AMBIENTMATERIALSOURCE,
                                         D3DRS_DIFFUSEMATERIALSOURCE, D3DRS_SPECULARMATERIALSOURCE};
    // Modes 1 to 4 take emissive, ambient, diffuse or specular, respectively, from the vertex
    // colour, and the other three come from the material. Any other mode takes all four from the
    // material.
    for (int i = 0; i < 4; ++i)
        m_pDevice->SetRenderState(states[i], mode == i + 1 ? D3DMCS_COLOR1 : D3DMCS_MATERIAL);
}

void CGraphics_D3D8::SetLocalViewer(bool local)
{
    if (m_pDevice)
        m_pDevice->SetRenderState(D3DRS_LOCALVIEWER, local ? TRUE : FALSE);
}

void CGraphics_D3D8::SetAmbient(float r, float g, float b, float)
{
    // The alpha argument is ignored, and the ambient colour is always packed fully opaque.
    auto channel = [](float value) { return DWORD(std::clamp(int(value * 255.5f), 0, 255)); };
    if (m_pDevice)
        m_pDevice->SetRenderState(D3DRS_AMBIENT, 0xFF000000u | (channel(r) << 16) | (channel(g) << 8) | channel(b));
}

void CGraphics_D3D8::SetColorWriteMask(bool r, bool g, bool b, bool a)
{
    // The bits 1, 2, 4 and 8 are Direct3D's red, green, blue and alpha write-enable flags.
    if (m_pDevice)
        m_pDevice->SetRenderState(D3DRS_COLORWRITEENABLE, (r ? 1u : 0u) | (g ? 2u : 0u) | (b ? 4u : 0u) | (a ? 8u : 0u));
}

void CGraphics_D3D8::SetAlphaTest(int comparison, float reference)
{
    if (!m_pDevice)
        return;
    m_pDevice->SetRenderState(D3DRS_ALPHAFUNC, CompareOf(comparison));
    // The reference runs from 0 to 1 and is scaled to a byte: 0.5 gives 127 and 1.0 gives 255.
    m_pDevice->SetRenderState(D3DRS_ALPHAREF, DWORD(std::clamp(int(reference * 255.5f), 0, 255)));
}

void CGraphics_D3D8::SetShadeMode(int mode)
{
    // Only mode 2 selects Gouraud shading; every other mode is flat.
    if (m_pDevice)
        m_pDevice->SetRenderState(D3DRS_SHADEMODE, mode == 2 ? D3DSHADE_GOURAUD : D3DSHADE_FLAT);
}

void CGraphics_D3D8::SetStencilWriteMask(int mask)
{
    if (m_pDevice)
        m_pDevice->SetRenderState(D3DRS_STENCILWRITEMASK, DWORD(mask));
}

void CGraphics_D3D8::SetStencilOp(int fail, int depthFail, int pass)
{
    // The engine's codes (EStencilOp) mean the same operations on both hardware drivers.
    auto op = [](int code) {
        switch (code)
        {
        case STENCIL_ZERO: return D3DSTENCILOP_ZERO;
        case STENCIL_INCREMENT_CLAMP: return D3DSTENCILOP_INCRSAT;
        case STENCIL_REPLACE: return D3DSTENCILOP_REPLACE;
        case STENCIL_DECREMENT_CLAMP: return D3DSTENCILOP_DECRSAT;
        case STENCIL_INVERT: return D3DSTENCILOP_INVERT;
        case STENCIL_INCREMENT_WRAP: return D3DSTENCILOP_INCR;
        case STENCIL_DECREMENT_WRAP: return D3DSTENCILOP_DECR;
        // Unknown operation codes keep the stencil value unchanged.
        default: return D3DSTENCILOP_KEEP;
        }
    };
    if (!m_pDevice)
        return;
    m_pDevice->SetRenderState(D3DRS_STENCILFAIL, op(fail));
    m_pDevice->SetRenderState(D3DRS_STENCILZFAIL, op(depthFail));
    m_pDevice->SetRenderState(D3DRS_STENCILPASS, op(pass));
}

void CGraphics_D3D8::SetStencilFunc(int comparison, int reference, int mask)
{
    if (!m_pDevice)
        return;
    m_pDevice->SetRenderState(D3DRS_STENCILFUNC, CompareOf(comparison));
    // The reference and the mask go to the device unchanged, with no clamping to the stencil
    // depth.
    m_pDevice->SetRenderState(D3DRS_STENCILREF, DWORD(reference));
    m_pDevice->SetRenderState(D3DRS_STENCILMASK, DWORD(mask));
}

void CGraphics_D3D8::SetTexCoordSource(int stage, int mode)
{
    if (!m_pDevice)
        return;
    // Mode 1 reads the stage's first texture coordinate set again. The texture transform flags are
    // left as they were.
    if (mode == 1)
    {
        m_pDevice->SetTextureStageState(DWORD(stage), D3DTSS_TEXCOORDINDEX, 0);
        return;
    }
    // Modes other than 1, 2 and 3 are ignored.
    if (mode != 2 && mode != 3)
        return;
    D3DMATRIX matrix{};
    // The camera-space vector's x and y are mapped from -1..1 to texture space 0..1, with v
    // flipped: u=0.5x+0.5 and v=-0.5y+0.5. A normal of (1, 0) thus gives u=1 and v=0.5.
    matrix.m[0][0] = 0.5f;
    matrix.m[1][1] = -0.5f;
    matrix.m[2][2] = 1.0f;
    matrix.m[3][0] = 0.5f;
    matrix.m[3][1] = 0.5f;
    matrix.m[3][3] = 1.0f;
    m_pDevice->SetTransform(D3DTRANSFORMSTATETYPE(D3DTS_TEXTURE0 + stage), &matrix);
    m_pDevice->SetTextureStageState(DWORD(stage), D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    // Mode 2 uses the reflection vector and mode 3 uses the normal.
    m_pDevice->SetTextureStageState(DWORD(stage), D3DTSS_TEXCOORDINDEX,
                                    mode == 2 ? D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR : D3DTSS_TCI_CAMERASPACENORMAL);
}

void CGraphics_D3D8::SetTextureMatrix(int stage, const float m[12])
{
    if (!m_pDevice)
        return;
    static const float identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    // An exact identity turns the stage's transform off, so untransformed coordinates skip the
    // matrix.
    if (std::equal(m, m + 12, identity))
    {
        m_pDevice->SetTextureStageState(DWORD(stage), D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
        return;
    }
    // Two-component coordinates enter the matrix as (u, v, 1). That is why the translation m[3],
    // m[7] goes in the third row, giving u'=m0*u+m1*v+m3 and v'=m4*u+m5*v+m7. The engine's z terms
    // m[2] and m[6] are dropped.
    m_pDevice->SetTextureStageState(DWORD(stage), D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3);
    D3DMATRIX matrix{};
    matrix.m[0][0] = m[0];
    matrix.m[0][1] = m[4];
    matrix.m[1][0] = m[1];
    matrix.m[1][1] = m[5];
    matrix.m[2][0] = m[3];
    matrix.m[2][1] = m[7];
    matrix.m[2][2] = 1.0f;
    matrix.m[3][3] = 1.0f;
    m_pDevice->SetTransform(D3DTRANSFORMSTATETYPE(D3DTS_TEXTURE0 + stage), &matrix);
}

void CGraphics_D3D8::SetTextureStageOps(int stage, int op, int which, int firstSource, const CColor* firstColor,
                                        int secondSource, const CColor* secondColor)
{
    if (!m_pDevice)
        return;
    // The engine's operation codes 0 to 12 index this table, and codes 1 and 2 both select the
    // first argument.
    static const DWORD ops[] = {D3DTOP_DISABLE, D3DTOP_SELECTARG1, D3DTOP_SELECTARG1, D3DTOP_MODULATE,
                                D3DTOP_MODULATE2X, D3DTOP_MODULATE4X, D3DTOP_ADD, D3DTOP_ADDSIGNED,
                                D3DTOP_SUBTRACT, D3DTOP_BLENDDIFFUSEALPHA, D3DTOP_BLENDTEXTUREALPHA,
                                D3DTOP_BLENDCURRENTALPHA, D3DTOP_DOTPRODUCT3};
    static const DWORD sources[] = {D3DTA_CURRENT, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTA_DIFFUSE, D3DTA_SPECULAR};
    // Only which == 1 sets the colour operation; any other value sets the alpha operation.
    const bool colour = which == 1;
    auto source = [&](int value, const CColor* factor) {
        // Source 3 is the texture factor. When a colour comes with it, the factor is stored first:
        // opaque RGB for the colour operation, or r alone in the alpha byte for the alpha
        // operation. If both sources carry one, the second source's colour is the one left set.
        if (value == 3 && factor)
        {
            const D3DCOLOR packed = colour ? (0xFFu << 24) | (Byte(factor->r) << 16) | (Byte(factor->g) << 8) |
                                                 Byte(factor->b)
                                           : Byte(factor->r) << 24;
            m_pDevice->SetRenderState(D3DRS_TEXTUREFACTOR, packed);
        }
        // Source codes outside 1 to 5 are passed to the device unchanged.
        return value >= 1 && value <= 5 ? sources[value - 1] : DWORD(value);
    };
    const DWORD first = source(firstSource, firstColor);
    const DWORD second = source(secondSource, secondColor);
    const DWORD operation = op >= 0 && op <= 12 ? ops[op] : DWORD(op);
    m_pDevice->SetTextureStageState(DWORD(stage), colour ? D3DTSS_COLOROP : D3DTSS_ALPHAOP, operation);
    m_pDevice->SetTextureStageState(DWORD(stage), colour ? D3DTSS_COLORARG1 : D3DTSS_ALPHAARG1, first);
    m_pDevice->SetTextureStageState(DWORD(stage), colour ? D3DTSS_COLORARG2 : D3DTSS_ALPHAARG2, second);
}

void CGraphics_D3D8::gSetViewport(int x, int y, int width, int height)
{
    if (!m_pDevice)
        return;
    // The viewport always covers the full depth range, 0 to 1.
    const D3DVIEWPORT8 viewport{DWORD(x), DWORD(y), DWORD(width), DWORD(height), 0.0f, 1.0f};
    // A failed viewport throws instead of being ignored like the other state calls.
    if (FAILED(m_pDevice->SetViewport(&viewport)))
        throw CException("gSetViewport() : SetViewport(...) : FAILED");
}

// ---------------------------------------------------------------------------------------------
// Drawing

void CGraphics_D3D8::DrawPrimitive(int type, const ref_ptr<CVertexBuffer>& vertices, int first, int count,
                                   const ref_ptr<CIndexBuffer>& indices)
{
    CVertexBuffer_D3D8* vertexBuffer = dynamic_cast<CVertexBuffer_D3D8*>(vertices.Get());
    // Drawing is skipped without a device, without a Direct3D 8 vertex buffer that holds a device
    // buffer, with no primitives, with a negative first primitive, or with a type outside 1 to 7.
    if (!m_pDevice || !vertexBuffer || !vertexBuffer->GetBuffer() || count <= 0 || first < 0 || type < 1 || type > 7)
        return;
    // The device counts in 32 bits: a first vertex or index past them would wrap into another,
    // valid-looking part of the buffers.
    const int64_t perPrimitive =
        type == PRIM_QUAD_LIST ? 4 : (type == PRIM_TRIANGLE_LIST ? 3 : (type == PRIM_LINE_LIST ? 2 : 1));
    if ((int64_t(first) + count) * perPrimitive > int64_t(UINT32_MAX))
        return;
    // Pending states are applied before the vertex format and stream are set, so each draw sees
    // the latest states.
    ApplyPendingStates(true);
    m_pDevice->SetVertexShader(VertexFormatOf(vertexBuffer->GetVertexFlags()));
    m_pDevice->SetStreamSource(0, vertexBuffer->GetBuffer(), UINT(vertexBuffer->GetStride()));
    if (type == PRIM_QUAD_LIST)
    {
        // Quad lists ignore the indices argument and always draw through the shared quad index
        // buffer. Without that buffer they draw nothing.
        if (!m_pQuadIndices || m_nQuadCapacity <= 0)
            return;
        while (count > 0)
        {
            // The shared buffer holds m_nQuadCapacity quads, so long lists go in batches. The base
            // vertex index is first*4, so each batch reads its indices from 0. Example: with
            // capacity 2048, 5000 quads draw as 2048, 2048 and 904, at first, first+2048 and
            // first+4096. Each quad is 4 vertices and 2 triangles.
            const int quads = std::min(count, m_nQuadCapacity);
            m_pDevice->SetIndices(m_pQuadIndices, UINT(first) * 4);
            m_pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, UINT(quads) * 4, 0, UINT(quads) * 2);
            first += m_nQuadCapacity;
            count -= m_nQuadCapacity;
        }
        return;
    }
    // For every other type, the engine's type number is cast straight to a Direct3D primitive
    // type.
    const D3DPRIMITIVETYPE primitive = D3DPRIMITIVETYPE(type);
    UINT start = UINT(first);
    // For lists, first counts primitives and is turned into a vertex or index offset: first*2 for
    // lines and first*3 for triangles. Strips, fans and points use first as it is.
    if (type == PRIM_LINE_LIST)
        start = UINT(first) * 2;
    else if (type == PRIM_TRIANGLE_LIST)
        start = UINT(first) * 3;
    CIndexBuffer_D3D8* indexBuffer = dynamic_cast<CIndexBuffer_D3D8*>(indices.Get());
    // An index buffer is used only if it is a Direct3D 8 buffer with references left and a device
    // buffer. It spans all of the vertex buffer's vertices, starting at index start. Without one,
    // the vertices are drawn directly from start.
    if (indexBuffer && indexBuffer->GetRefCount() > 0 && indexBuffer->GetBuffer())
    {
        m_pDevice->SetIndices(indexBuffer->GetBuffer(), 0);
        m_pDevice->DrawIndexedPrimitive(primitive, 0, UINT(vertexBuffer->GetVertexCount()), start, UINT(count));
        return;
    }
    m_pDevice->DrawPrimitive(primitive, start, UINT(count));
}

} // namespace Graphics
} // namespace Engine
