// The Direct3D 8 driver's state operations, read back from the device: lights, material and fog
// records, the render-state tables (ambient, write mask, shading, material sources, culling,
// comparisons, switches, stencil), the matrices, the texture matrix and coordinate sources, and the
// texture-stage operations with their texture factor.
#include "D3D8TestSupport.h"

#include <cmath>
#include <cstring>

using namespace D3D8Test;

namespace
{

// The helpers read the device's state back directly, so each check sees the values the driver
// handed to Direct3D.
class D3D8States : public D3D8StartedDriver
{
protected:
    DWORD RenderState(D3DRENDERSTATETYPE state) const
    {
        // The variable starts at a marker value that no checked state holds, so it stays visible
        // if the call writes nothing.
        DWORD value = 0xDEADBEEF;
        EXPECT_EQ(Device()->GetRenderState(state, &value), D3D_OK);
        return value;
    }
    DWORD StageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state) const
    {
        DWORD value = 0xDEADBEEF;
        EXPECT_EQ(Device()->GetTextureStageState(stage, state, &value), D3D_OK);
        return value;
    }
    std::vector<float> Transform(D3DTRANSFORMSTATETYPE state) const
    {
        D3DMATRIX matrix{};
        EXPECT_EQ(Device()->GetTransform(state, &matrix), D3D_OK);
        // The 16 floats come out in Direct3D's m[row][column] order, row by row, so indices 12 to
        // 14 hold the last row.
        return std::vector<float>(&matrix.m[0][0], &matrix.m[0][0] + 16);
    }
    static float FloatOf(DWORD bits)
    {
        float value = 0;
        // Float render states such as fog start, end and density carry the float's bits in a
        // DWORD; memcpy reads them back unchanged.
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    }
};

void ExpectMatrixNear(const std::vector<float>& actual, const std::vector<float>& expected)
{
    // The sizes are asserted first, so the loop never reads past the shorter vector.
    ASSERT_EQ(actual.size(), expected.size());
    // Each element must lie within 1e-5, which allows for float rounding in the conversions.
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5f) << "element " << i;
}

void ExpectColour(const D3DCOLORVALUE& actual, const Engine::CColor& expected)
{
    EXPECT_FLOAT_EQ(actual.r, expected.r);
    EXPECT_FLOAT_EQ(actual.g, expected.g);
    EXPECT_FLOAT_EQ(actual.b, expected.b);
    EXPECT_FLOAT_EQ(actual.a, expected.a);
}

TEST_F(D3D8States, LightsBecomeDirect3DLightsOfTheirKind)
{
    // One light record serves every case; only the directional flag and the cutoff change between
    // cases.
    SLight light;
    light.m_fSpotExponent = 3.0f;
    light.m_fSpotCutoff = 0.5f;
    light.m_fInnerAngle = 0.25f;
    light.m_fConstantAttenuation = 0.5f;
    light.m_fLinearAttenuation = 0.25f;
    light.m_fQuadraticAttenuation = 0.125f;
    light.m_Ambient = Engine::CColor(0.1f, 0.2f, 0.3f, 0.4f);
    light.m_Diffuse = Engine::CColor(0.5f, 0.25f, 1.0f, 1.0f);
    light.m_Specular = Engine::CColor(1.0f, 0.75f, 0.5f, 0.25f);
    light.m_Position[0] = 1.0f;
    light.m_Position[1] = 2.0f;
    light.m_Position[2] = 3.0f;
    light.m_Direction[0] = 0.0f;
    light.m_Direction[1] = -1.0f;
    light.m_Direction[2] = 0.0f;
    // Specular is turned off first, so the check after the loop shows that setting a light turns
    // it on.
    Device()->SetRenderState(D3DRS_SPECULARENABLE, FALSE);

    // The lights go to indices 2, 0 and 7, in that order, which leaves index 1 unset.
    const struct
    {
        DWORD index;
        bool directional;
        float cutoff;
        D3DLIGHTTYPE type;
    } cases[] = {
        {2, false, 0.5f, D3DLIGHT_SPOT},
        {0, false, LIGHT_POINT_CUTOFF, D3DLIGHT_POINT}, // a cutoff of exactly pi is a point light
        {7, true, 0.5f, D3DLIGHT_DIRECTIONAL},          // directional whatever the cutoff
    };
    for (const auto& c : cases)
    {
        light.m_bDirectional = c.directional;
        light.m_fSpotCutoff = c.cutoff;
        m_pGraphics->SetLight(int(c.index), &light);
        D3DLIGHT8 record{};
        ASSERT_EQ(Device()->GetLight(c.index, &record), D3D_OK) << c.index;
        BOOL enabled = FALSE;
        ASSERT_EQ(Device()->GetLightEnable(c.index, &enabled), D3D_OK);
        EXPECT_TRUE(enabled) << c.index;
        // The directional flag decides the kind first; otherwise the cutoff does: 0.5 gives a spot
        // light and LIGHT_POINT_CUTOFF a point light.
        EXPECT_EQ(record.Type, c.type) << c.index;
        ExpectColour(record.Ambient, light.m_Ambient);
        ExpectColour(record.Diffuse, light.m_Diffuse);
        ExpectColour(record.Specular, light.m_Specular);
        EXPECT_FLOAT_EQ(record.Position.y, 2.0f);
        EXPECT_FLOAT_EQ(record.Position.z, 3.0f);
        EXPECT_FLOAT_EQ(record.Direction.y, -1.0f);
        // The range is a fixed 1000000 for every kind of light.
        EXPECT_FLOAT_EQ(record.Range, 1000000.0f);
        // The spot exponent becomes the falloff.
        EXPECT_FLOAT_EQ(record.Falloff, 3.0f);
        EXPECT_FLOAT_EQ(record.Attenuation0, 0.5f);
        EXPECT_FLOAT_EQ(record.Attenuation1, 0.25f);
        EXPECT_FLOAT_EQ(record.Attenuation2, 0.125f);
        // The cone angles are whole angles: twice the record's half-angles.
        EXPECT_FLOAT_EQ(record.Theta, 0.5f);
        // A cutoff of 0.5 gives Phi 1.0 in the spot and directional cases; the point case gives
        // twice LIGHT_POINT_CUTOFF.
        EXPECT_FLOAT_EQ(record.Phi, 2.0f * c.cutoff);
    }
    // The SetLight calls turned specular on, even though it was off before the loop.
    EXPECT_EQ(RenderState(D3DRS_SPECULARENABLE), DWORD(TRUE));
    BOOL enabled = TRUE;
    ASSERT_EQ(Device()->GetLightEnable(1, &enabled), D3D_OK);
    EXPECT_FALSE(enabled) << "a light between those set stays off";
}

TEST_F(D3D8States, MaterialAndFogRecords)
{
    SMaterial material;
    material.m_Ambient = Engine::CColor(0.1f, 0.2f, 0.3f, 0.4f);
    material.m_Diffuse = Engine::CColor(0.5f, 0.6f, 0.7f, 0.8f);
    material.m_Specular = Engine::CColor(0.9f, 1.0f, 0.0f, 0.5f);
    material.m_Emissive = Engine::CColor(0.25f, 0.5f, 0.75f, 1.0f);
    material.m_fShininess = 20.0f;
    m_pGraphics->SetMaterial(1, &material);
    D3DMATERIAL8 record{};
    // The device keeps one material, and GetMaterial returns all of it.
    ASSERT_EQ(Device()->GetMaterial(&record), D3D_OK);
    ExpectColour(record.Ambient, material.m_Ambient);
    ExpectColour(record.Diffuse, material.m_Diffuse);
    ExpectColour(record.Specular, material.m_Specular);
    ExpectColour(record.Emissive, material.m_Emissive);
    // Shininess passes through unchanged as the specular power.
    EXPECT_FLOAT_EQ(record.Power, 20.0f);

    const struct
    {
        int mode;
        DWORD table;
    } modes[] = {{FOG_LINEAR, D3DFOG_LINEAR}, {FOG_EXPONENTIAL, D3DFOG_EXP}, {FOG_EXPONENTIAL_SQUARED, D3DFOG_EXP2}};
    for (const auto& c : modes)
    {
        SFog fog;
        fog.m_nMode = c.mode;
        fog.m_fDensity = 0.5f;
        fog.m_fStart = 2.0f;
        fog.m_fEnd = 9.0f;
        // Channels x 255.5 truncated and clamped: 0.5 gives 127, 1.5 gives 255, -1 gives 0; alpha byte 0.
        fog.m_Color = Engine::CColor(0.5f, 1.5f, -1.0f, 1.0f);
        m_pGraphics->SetFog(&fog);
        EXPECT_EQ(RenderState(D3DRS_FOGTABLEMODE), c.table) << c.mode;
        EXPECT_EQ(RenderState(D3DRS_FOGCOLOR), 0x007FFF00u);
        EXPECT_FLOAT_EQ(FloatOf(RenderState(D3DRS_FOGSTART)), 2.0f);
        EXPECT_FLOAT_EQ(FloatOf(RenderState(D3DRS_FOGEND)), 9.0f);
        EXPECT_FLOAT_EQ(FloatOf(RenderState(D3DRS_FOGDENSITY)), 0.5f);
    }
    // The fog switch maps onto D3DRS_FOGENABLE.
    m_pGraphics->gSwitch(RS_FOG, true);
    EXPECT_EQ(RenderState(D3DRS_FOGENABLE), DWORD(TRUE));
}

TEST_F(D3D8States, RenderStatesFollowTheirTables)
{
    // The red 0.5 becomes 0x7F, the green 1.5 is clamped to 0xFF, and the blue 0 stays 0x00.
    m_pGraphics->SetAmbient(0.5f, 1.5f, 0.0f, 0.0f);
    EXPECT_EQ(RenderState(D3DRS_AMBIENT), 0xFF7FFF00u) << "alpha 0xFF whatever the argument";
    m_pGraphics->SetColorWriteMask(true, false, true, false);
    // Red, green, blue and alpha are bits 1, 2, 4 and 8 of the mask: red with blue gives 5, and
    // green with alpha gives 10.
    EXPECT_EQ(RenderState(D3DRS_COLORWRITEENABLE), 5u);
    m_pGraphics->SetColorWriteMask(false, true, false, true);
    EXPECT_EQ(RenderState(D3DRS_COLORWRITEENABLE), 10u);
    m_pGraphics->SetShadeMode(2);
    EXPECT_EQ(RenderState(D3DRS_SHADEMODE), DWORD(D3DSHADE_GOURAUD));
    // Mode 2 selects Gouraud shading, and mode 5 gives flat shading.
    m_pGraphics->SetShadeMode(5);
    EXPECT_EQ(RenderState(D3DRS_SHADEMODE), DWORD(D3DSHADE_FLAT));
    m_pGraphics->SetLocalViewer(true);
    EXPECT_EQ(RenderState(D3DRS_LOCALVIEWER), DWORD(TRUE));

    // The chosen material source follows the vertex colour, the others the material.
    const D3DRENDERSTATETYPE sources[] = {D3DRS_EMISSIVEMATERIALSOURCE, D3DRS_AMBIENTMATERIALSOURCE,
                                          D3DRS_DIFFUSEMATERIALSOURCE, D3DRS_SPECULARMATERIALSOURCE};
    // Modes 1 to 4 each take one of emissive, ambient, diffuse and specular from the vertex
    // colour; modes 0 and 5 leave all four on the material.
    for (int mode = 0; mode <= 5; ++mode)
    {
        m_pGraphics->SetMaterialSources(mode);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(RenderState(sources[i]), DWORD(mode == i + 1 ? D3DMCS_COLOR1 : D3DMCS_MATERIAL))
                << "mode " << mode << ", source " << i;
    }

    const DWORD culls[] = {D3DCULL_NONE, D3DCULL_CCW, D3DCULL_CW};
    for (int mode = 0; mode < 3; ++mode)
    {
        m_pGraphics->SetCullMode(mode);
        EXPECT_EQ(RenderState(D3DRS_CULLMODE), culls[mode]);
    }
    // The value 3 is outside the table, so the mode stays at the CW set by the call with 2.
    m_pGraphics->SetCullMode(3);
    EXPECT_EQ(RenderState(D3DRS_CULLMODE), DWORD(D3DCULL_CW)) << "other values leave the mode";

    const DWORD comparisons[] = {D3DCMP_NEVER,   D3DCMP_LESS,     D3DCMP_LESSEQUAL,    D3DCMP_EQUAL,
                                 D3DCMP_GREATER, D3DCMP_NOTEQUAL, D3DCMP_GREATEREQUAL, D3DCMP_ALWAYS};
    // The table is read at comparison minus 1, so CMP_NEVER is expected to take its first entry,
    // D3DCMP_NEVER.
    for (int comparison = CMP_NEVER; comparison <= CMP_ALWAYS; ++comparison)
    {
        m_pGraphics->SetDepthFunc(comparison);
        EXPECT_EQ(RenderState(D3DRS_ZFUNC), comparisons[comparison - 1]);
        // Stencil comparisons use the same mapping as depth; the reference 3 and mask 0x0F are
        // passed every time and checked once after the loop.
        m_pGraphics->SetStencilFunc(comparison, 3, 0x0F);
        EXPECT_EQ(RenderState(D3DRS_STENCILFUNC), comparisons[comparison - 1]);
    }
    EXPECT_EQ(RenderState(D3DRS_STENCILREF), 3u);
    EXPECT_EQ(RenderState(D3DRS_STENCILMASK), 0x0Fu);
    m_pGraphics->SetStencilWriteMask(0x3C);
    EXPECT_EQ(RenderState(D3DRS_STENCILWRITEMASK), 0x3Cu);

    const struct
    {
        int state;
        D3DRENDERSTATETYPE target;
    } switches[] = {{RS_DEPTH_TEST, D3DRS_ZENABLE}, {RS_DEPTH_WRITE, D3DRS_ZWRITEENABLE},
                    {RS_ALPHA_BLEND, D3DRS_ALPHABLENDENABLE}, {RS_LIGHTING, D3DRS_LIGHTING},
                    {RS_FOG, D3DRS_FOGENABLE}, {RS_VERTEX_COLOR_MATERIAL, D3DRS_COLORVERTEX}};
    // Each switch is turned on and then off, so a state that could only be turned on would fail.
    for (const auto& c : switches)
        for (bool on : {true, false})
        {
            m_pGraphics->gSwitch(c.state, on);
            EXPECT_EQ(RenderState(c.target), DWORD(on ? TRUE : FALSE)) << c.state;
        }

    const struct
    {
        int factor;
        DWORD source, destination;
    } blends[] = {{BLEND_ZERO, D3DBLEND_ZERO, D3DBLEND_ZERO},
                  {BLEND_ONE, D3DBLEND_ONE, D3DBLEND_ONE},
                  {BLEND_DEST_COLOR, D3DBLEND_DESTCOLOR, 0},
                  {BLEND_INV_DEST_COLOR, D3DBLEND_INVDESTCOLOR, 0},
                  {BLEND_SRC_ALPHA, D3DBLEND_SRCALPHA, D3DBLEND_SRCALPHA},
                  {BLEND_INV_SRC_ALPHA, D3DBLEND_INVSRCALPHA, D3DBLEND_INVSRCALPHA},
                  {BLEND_DEST_ALPHA, D3DBLEND_DESTALPHA, D3DBLEND_DESTALPHA},
                  {BLEND_INV_DEST_ALPHA, D3DBLEND_INVDESTALPHA, D3DBLEND_INVDESTALPHA},
                  {BLEND_SRC_ALPHA_SAT, D3DBLEND_SRCALPHASAT, 0},
                  {BLEND_SRC_COLOR, 0, D3DBLEND_SRCCOLOR},
                  {BLEND_INV_SRC_COLOR, 0, D3DBLEND_INVSRCCOLOR}};
    for (const auto& c : blends)
    {
        // The same factor goes to both sides; a row with 0 expects the driver to write 0 for that
        // side: destination colour, its inverse and saturated source alpha as destinations, and
        // source colour and its inverse as sources.
        m_pGraphics->SetBlendFunc(c.factor, c.factor, 0);
        EXPECT_EQ(RenderState(D3DRS_SRCBLEND), c.source) << c.factor;
        EXPECT_EQ(RenderState(D3DRS_DESTBLEND), c.destination) << c.factor;
    }
}

TEST_F(D3D8States, MatricesReachDirect3DTransposed)
{
    // The engine's rows (for column vectors) are Direct3D's columns.
    const float projection[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    m_pGraphics->SetProjectionMatrix(projection);
    // The engine's first row, 1, 2, 3, 4, lands at Direct3D indices 0, 4, 8 and 12, its first
    // column.
    ExpectMatrixNear(Transform(D3DTS_PROJECTION), {1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16});
    float back[16];
    m_pGraphics->GetProjectionMatrix(back);
    // The getter returns the matrix in the engine's layout, exactly as it was set.
    EXPECT_EQ(std::vector<float>(back, back + 16), std::vector<float>(projection, projection + 16));

    // A 3x4 matrix is completed with 0, 0, 0, 1: its translation is Direct3D's last row.
    const float world[12] = {1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7};
    const float view[12] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0};
    m_pGraphics->SetWorldMatrix(world);
    m_pGraphics->SetViewMatrix(view);
    // The engine rows (1, 0, 0, 5), (0, 1, 0, 6) and (0, 0, 1, 7) put 5, 6 and 7 at indices 12 to
    // 14, with 1 at index 15.
    ExpectMatrixNear(Transform(D3DTS_WORLD), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1});
    // The view matrix has no translation, so its last row is 0, 0, 0, 1.
    ExpectMatrixNear(Transform(D3DTS_VIEW), {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1});

    // The 2-D projection: pixel (0.5, 0.5) is the top-left corner of clip space, (w + 0.5, h + 0.5)
    // the bottom-right one.
    m_pGraphics->Set2DProjection(200, 100, 0, 1);
    const std::vector<float> m = Transform(D3DTS_PROJECTION);
    // A row vector (x, y, 0, 1) times the matrix, keeping only clip x and y; z drops out and w is
    // taken as 1.
    auto clip = [&](float x, float y) {
        return std::pair<float, float>{x * m[0] + y * m[4] + m[12], x * m[1] + y * m[5] + m[13]};
    };
    EXPECT_NEAR(clip(0.5f, 0.5f).first, -1.0f, 1e-5f);
    EXPECT_NEAR(clip(0.5f, 0.5f).second, 1.0f, 1e-5f);
    // Clip x runs from -1 to 1 across 200 pixels, 0.01 of clip space per pixel, so moving 200
    // pixels from 0.5 reaches 1.
    EXPECT_NEAR(clip(200.5f, 100.5f).first, 1.0f, 1e-5f);
    EXPECT_NEAR(clip(200.5f, 100.5f).second, -1.0f, 1e-5f);
}

TEST_F(D3D8States, TextureMatricesAndCoordinateSources)
{
    // u' = 2u + 0.5v + 0.25, v' = 3v + 0.75; the third row and column are not used.
    const float matrix[12] = {2, 0.5f, 9, 0.25f, 0, 3, 9, 0.75f, 9, 9, 9, 9};
    m_pGraphics->SetTextureMatrix(1, matrix);
    // A matrix other than the identity turns the transform on, counting three coordinates.
    EXPECT_EQ(StageState(1, D3DTSS_TEXTURETRANSFORMFLAGS), DWORD(D3DTTFF_COUNT3));
    // The 2 x 2 part comes out transposed, the translations 0.25 and 0.75 sit in the third row,
    // and everything else is identity.
    ExpectMatrixNear(Transform(D3DTRANSFORMSTATETYPE(D3DTS_TEXTURE0 + 1)),
                     {2, 0, 0, 0, 0.5f, 3, 0, 0, 0.25f, 0.75f, 1, 0, 0, 0, 0, 1});
    const float identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    m_pGraphics->SetTextureMatrix(1, identity);
    // The identity matrix turns the transform off.
    EXPECT_EQ(StageState(1, D3DTSS_TEXTURETRANSFORMFLAGS), DWORD(D3DTTFF_DISABLE));

    // Generated coordinates map -1..1 to 0..1 with v turned over.
    const std::vector<float> generated = {0.5f, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0, 1};
    const struct
    {
        int mode;
        DWORD index;
    } sources[] = {{2, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR}, {3, D3DTSS_TCI_CAMERASPACENORMAL}};
    for (const auto& c : sources)
    {
        // The stage is reset to identity before each case, so the generated matrix seen afterwards
        // comes from SetTexCoordSource itself.
        m_pGraphics->SetTextureMatrix(2, identity);
        m_pGraphics->SetTexCoordSource(2, c.mode);
        // Mode 2 selects the camera-space reflection vector, and mode 3 the camera-space normal.
        EXPECT_EQ(StageState(2, D3DTSS_TEXCOORDINDEX), c.index);
        // Generated coordinates are transformed as two coordinates.
        EXPECT_EQ(StageState(2, D3DTSS_TEXTURETRANSFORMFLAGS), DWORD(D3DTTFF_COUNT2));
        ExpectMatrixNear(Transform(D3DTRANSFORMSTATETYPE(D3DTS_TEXTURE0 + 2)), generated);
    }
    m_pGraphics->SetTexCoordSource(2, 4);
    // Mode 4 has no mapping, so the index stays at the normal set by mode 3.
    EXPECT_EQ(StageState(2, D3DTSS_TEXCOORDINDEX), DWORD(D3DTSS_TCI_CAMERASPACENORMAL)) << "other modes change nothing";
    // The vertex's own coordinates again; the transform is left as it was.
    m_pGraphics->SetTexCoordSource(2, 1);
    // Mode 1 selects the vertex's coordinate set 0.
    EXPECT_EQ(StageState(2, D3DTSS_TEXCOORDINDEX), 0u);
    EXPECT_EQ(StageState(2, D3DTSS_TEXTURETRANSFORMFLAGS), DWORD(D3DTTFF_COUNT2));
}

TEST_F(D3D8States, TextureStageOperationsSourcesAndTheFactor)
{
    // The table has 13 operations for op 0 to 12; ops 1 and 2 both select the first argument.
    const DWORD ops[] = {D3DTOP_DISABLE,    D3DTOP_SELECTARG1,         D3DTOP_SELECTARG1,         D3DTOP_MODULATE,
                         D3DTOP_MODULATE2X, D3DTOP_MODULATE4X,         D3DTOP_ADD,                D3DTOP_ADDSIGNED,
                         D3DTOP_SUBTRACT,   D3DTOP_BLENDDIFFUSEALPHA,  D3DTOP_BLENDTEXTUREALPHA,  D3DTOP_BLENDCURRENTALPHA,
                         D3DTOP_DOTPRODUCT3};
    // Engine sources 1 to 5 appear in this order, so source s sits at index s minus 1.
    const DWORD sources[] = {D3DTA_CURRENT, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTA_DIFFUSE, D3DTA_SPECULAR};
    for (int op = 0; op <= 12; ++op)
    {
        // Every op gets two different sources: op 0 gives 1 and 3 (current and factor), and op 4
        // gives 5 and 2 (specular and texture).
        const int first = op % 5 + 1;
        const int second = (op + 2) % 5 + 1;
        // The third argument picks the half: 1 sets the colour operation and arguments, and 2 sets
        // the alpha ones.
        m_pGraphics->SetTextureStageOps(1, op, 1, first, nullptr, second, nullptr);
        EXPECT_EQ(StageState(1, D3DTSS_COLOROP), ops[op]) << op;
        EXPECT_EQ(StageState(1, D3DTSS_COLORARG1), sources[first - 1]) << op;
        EXPECT_EQ(StageState(1, D3DTSS_COLORARG2), sources[second - 1]) << op;
        // The alpha half gets the sources swapped, so arguments crossing between the two halves
        // would show.
        m_pGraphics->SetTextureStageOps(1, op, 2, second, nullptr, first, nullptr);
        EXPECT_EQ(StageState(1, D3DTSS_ALPHAOP), ops[op]) << op;
        EXPECT_EQ(StageState(1, D3DTSS_ALPHAARG1), sources[second - 1]) << op;
        EXPECT_EQ(StageState(1, D3DTSS_ALPHAARG2), sources[first - 1]) << op;
    }

    // The factor: the colour for the colour operation (alpha 1), the first component as alpha for
    // the alpha operation; each channel clamped, x 255 + 0.5, truncated.
    const Engine::CColor first(0.25f, 0.5f, 1.5f, 0.0f);
    const Engine::CColor second(1.0f, 0.0f, -0.5f, 1.0f);
    // Modulate (op 3) of the texture with the factor as second argument, taken from the first
    // colour.
    m_pGraphics->SetTextureStageOps(0, 3, 1, 2, nullptr, 3, &first);
    // The red 0.25 x 255 + 0.5 truncates to 0x40, 0.5 gives 0x80, 1.5 is clamped to 0xFF, and
    // alpha is 0xFF.
    EXPECT_EQ(RenderState(D3DRS_TEXTUREFACTOR), 0xFF4080FFu);
    m_pGraphics->SetTextureStageOps(0, 3, 2, 3, &first, 2, nullptr);
    // As alpha, the first component 0.25 gives 0x40, and the colour bytes are 0.
    EXPECT_EQ(RenderState(D3DRS_TEXTUREFACTOR), 0x40000000u);
    // With both sources the factor, the second colour is the one left.
    m_pGraphics->SetTextureStageOps(0, 6, 1, 3, &first, 3, &second);
    // The second colour (1, 0, -0.5) gives 0xFF and 0x00, and -0.5 is clamped to 0x00, with alpha
    // 0xFF.
    EXPECT_EQ(RenderState(D3DRS_TEXTUREFACTOR), 0xFFFF0000u);
    EXPECT_EQ(StageState(0, D3DTSS_COLORARG1), DWORD(D3DTA_TFACTOR));
    EXPECT_EQ(StageState(0, D3DTSS_COLORARG2), DWORD(D3DTA_TFACTOR));
}

} // namespace
