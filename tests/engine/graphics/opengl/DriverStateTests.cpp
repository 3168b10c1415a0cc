// The OpenGL driver's state operations, read back from the live context: filters of the bound
// texture (and their reset when a texture is bound), address modes, culling with the cached front
// face, the switches, blend factors, lights, material and fog, stencil and alpha tests, the
// matrices and the projections with the screen transform, and the texture-stage combiners.
#include "OpenGLTestSupport.h"

#include "engine/graphics/DriverSteps.h"

#include <cmath>

using namespace OpenGLTest;
using namespace Engine::Graphics;

namespace
{

// Reads a parameter of the texture bound to GL_TEXTURE_2D on the active unit. What it reports
// depends on which unit the last call left active.
GLint TextureParameter(GLenum name)
{
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

// Starts at 0, so a query that writes nothing reads as 0.
GLint Integer(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// OpenGL returns the 16 values column by column, so entries 12 to 14 hold the translation.
std::vector<float> Matrix(GLenum name)
{
    std::vector<float> matrix(16);
    glGetFloatv(name, matrix.data());
    return matrix;
}

// Compares all 16 entries within 1e-5 and names the failing index. Both vectors must hold at least
// 16 entries.
void ExpectMatrixNear(const std::vector<float>& actual, const std::vector<float>& expected)
{
    for (size_t i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5f) << i;
}

// The application whose screen is turned.
class CTurnedApplication : public CDriverApplication
{
public:
    // The turn reported to the driver; ATurnedScreenTurnsThePicture sets 2 for half a turn.
    int rotation = 0;
    int GetScreenRotation() const override { return rotation; }
};

// Every test starts on a 200x150 window. A failed start in SetUp is fatal, and gtest then skips
// the test body.
class OpenGLStates : public COpenGLDriverTest
{
protected:
    void SetUp() override
    {
        COpenGLDriverTest::SetUp();
        ASSERT_TRUE(Start(WindowParams32(200, 150)));
    }

    // The OpenGL name of the texture's hardware object, for comparison with GL_TEXTURE_BINDING_2D.
    GLint BoundName(CTexture* texture) const
    {
        return static_cast<CHardwareTexture_OGL*>(texture->GetHardwareTexture().Get())->GetTextureName();
    }
};

// Stage 0 binds first, and its filters are set on it directly. Binding second then resets it to
// nearest sampling, and ApplyPendingStates(true) brings GL_LINEAR back. Stage 1 gets its own unit,
// and a null texture disables texturing there.
TEST_F(OpenGLStates, FiltersAreSetOnTheBoundTextureAndResetWhenATextureIsBound)
{
    CTexture* first = PatternTexture(16, 16);
    CTexture* second = PatternTexture(16, 16);
    m_pGraphics->SetTextureFromTexture(0, first);
    EXPECT_EQ(Integer(GL_TEXTURE_BINDING_2D), BoundName(first));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));

    m_pGraphics->SetTextureFiltering(0, FILTER_POINT, FILTER_LINEAR, FILTER_LINEAR, 0);
    EXPECT_EQ(TextureParameter(GL_TEXTURE_MIN_FILTER), GL_NEAREST_MIPMAP_LINEAR);
    EXPECT_EQ(TextureParameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    // The mask is ignored: both filters are set.
    m_pGraphics->SetTextureFiltering(0, FILTER_LINEAR, FILTER_POINT, FILTER_POINT, 7);
    EXPECT_EQ(TextureParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(TextureParameter(GL_TEXTURE_MAG_FILTER), GL_NEAREST);

    // Binding goes back to point sampling, whatever the state cache believed.
    m_pGraphics->SetStageFilter(0, FILTER_LINEAR, FILTER_LINEAR);
    m_pGraphics->ApplyPendingStates(false);
    // Binding second gives GL_NEAREST for both filters, even though linear was applied through the
    // cache before the bind.
    m_pGraphics->SetTextureFromTexture(0, second);
    EXPECT_EQ(TextureParameter(GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(TextureParameter(GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    // ... and the filters wanted next reach the texture at the next draw.
    m_pGraphics->SetStageFilter(0, FILTER_LINEAR, FILTER_LINEAR);
    m_pGraphics->ApplyPendingStates(true);
    EXPECT_EQ(TextureParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR);

    // Another stage has its own unit (stage 0's texture stays bound on its own).
    m_pGraphics->SetTextureFromTexture(1, first);
    // GL_TEXTURE_BINDING_2D reads the active unit. Still seeing second shows the stage-1 call did
    // not leave unit 1 active, so the test selects unit 1 itself to look there.
    EXPECT_EQ(Integer(GL_TEXTURE_BINDING_2D), BoundName(second));
    glActiveTexture(GL_TEXTURE1);
    EXPECT_EQ(Integer(GL_TEXTURE_BINDING_2D), BoundName(first));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    // With nullptr the unit's 2D texturing is disabled and the driver records the unit as empty.
    m_pGraphics->SetTextureFromTexture(1, nullptr);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(m_pGraphics->IsUnitWithoutTexture(1));
    EXPECT_FALSE(m_pGraphics->IsUnitWithoutTexture(0));
}

TEST_F(OpenGLStates, AddressModesRepeatOrClamp)
{
    m_pGraphics->SetTextureFromTexture(0, PatternTexture(16, 16));
    // Mode 1 gives GL_REPEAT, and modes 2 and 3 both give GL_CLAMP. The second argument sets S and
    // the third sets T.
    m_pGraphics->SetTextureAddressMode(0, 1, 2);
    EXPECT_EQ(TextureParameter(GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(TextureParameter(GL_TEXTURE_WRAP_T), GL_CLAMP);
    m_pGraphics->SetTextureAddressMode(0, 3, 1);
    EXPECT_EQ(TextureParameter(GL_TEXTURE_WRAP_S), GL_CLAMP);
    EXPECT_EQ(TextureParameter(GL_TEXTURE_WRAP_T), GL_REPEAT);
}

// The cull mode becomes a GL face by way of the cached front face. With GL_CCW, mode 1 culls
// GL_FRONT and mode 2 culls GL_BACK. After SetFrontFace(1) makes it GL_CW, the same modes give
// GL_BACK and GL_FRONT. Mode 0 disables culling.
TEST_F(OpenGLStates, CullingFollowsTheCachedFrontFace)
{
    EXPECT_EQ(m_pGraphics->GetFrontFace(), GLenum(GL_CCW));
    m_pGraphics->SetCullMode(1);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(Integer(GL_CULL_FACE_MODE), GL_FRONT);
    m_pGraphics->SetCullMode(2);
    EXPECT_EQ(Integer(GL_CULL_FACE_MODE), GL_BACK);

    m_pGraphics->SetFrontFace(1);
    EXPECT_EQ(Integer(GL_FRONT_FACE), GL_CW);
    m_pGraphics->SetCullMode(1);
    EXPECT_EQ(Integer(GL_CULL_FACE_MODE), GL_BACK);
    m_pGraphics->SetCullMode(2);
    EXPECT_EQ(Integer(GL_CULL_FACE_MODE), GL_FRONT);
    m_pGraphics->SetCullMode(0);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    // Front face 2 gives GL_CCW again, the value the driver starts with.
    m_pGraphics->SetFrontFace(2);
    EXPECT_EQ(Integer(GL_FRONT_FACE), GL_CCW);
}

// Each table state switches its capability on and off. RS_DEPTH_WRITE drives the depth write mask
// rather than an enable.
TEST_F(OpenGLStates, SwitchesEnableTheirCapabilities)
{
    const struct
    {
        int state;
        GLenum capability;
    } cases[] = {{RS_DEPTH_TEST, GL_DEPTH_TEST},     {RS_ALPHA_BLEND, GL_BLEND},   {RS_LIGHTING, GL_LIGHTING},
                 {RS_FOG, GL_FOG},                   {RS_NORMALIZE, GL_NORMALIZE}, {RS_STENCIL_TEST, GL_STENCIL_TEST},
                 {RS_VERTEX_COLOR_MATERIAL, GL_COLOR_MATERIAL}, {RS_ALPHA_TEST, GL_ALPHA_TEST},
                 {RS_DITHER, GL_DITHER}};
    for (const auto& c : cases)
    {
        m_pGraphics->gSwitch(c.state, true);
        EXPECT_TRUE(glIsEnabled(c.capability)) << c.state;
        m_pGraphics->gSwitch(c.state, false);
        EXPECT_FALSE(glIsEnabled(c.capability)) << c.state;
    }
    m_pGraphics->gSwitch(RS_DEPTH_WRITE, false);
    GLboolean writing = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &writing);
    EXPECT_EQ(writing, GL_FALSE);
    m_pGraphics->gSwitch(RS_DEPTH_WRITE, true);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &writing);
    EXPECT_EQ(writing, GL_TRUE);

    // State 5 and states beyond the table do nothing (and leave no error behind).
    Tests::CLogCapture log;
    // Drains every error already queued, so the check after the loop sees only what these gSwitch
    // calls leave.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    for (int state : {0, 5, 12, 40})
        m_pGraphics->gSwitch(state, true);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // The switches also log nothing.
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(OpenGLStates, BlendDepthAlphaAndStencilFunctions)
{
    m_pGraphics->SetBlendFunc(BLEND_SRC_ALPHA, BLEND_INV_SRC_ALPHA, 1);
    EXPECT_EQ(Integer(GL_BLEND_SRC), GL_SRC_ALPHA);
    EXPECT_EQ(Integer(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
    // A factor outside the tables leaves the function as it was.
    m_pGraphics->SetBlendFunc(BLEND_SRC_COLOR, BLEND_ONE, 0);
    EXPECT_EQ(Integer(GL_BLEND_SRC), GL_SRC_ALPHA);

    m_pGraphics->SetDepthFunc(CMP_LESS_EQUAL);
    EXPECT_EQ(Integer(GL_DEPTH_FUNC), GL_LEQUAL);
    m_pGraphics->SetAlphaTest(CMP_GREATER, 0.5f);
    EXPECT_EQ(Integer(GL_ALPHA_TEST_FUNC), GL_GREATER);
    GLfloat reference = 0;
    glGetFloatv(GL_ALPHA_TEST_REF, &reference);
    EXPECT_FLOAT_EQ(reference, 0.5f);

    // Reference 3 and compare mask 0x0F are set together; the write mask 0x3C is set on its own
    // and reads back unchanged.
    m_pGraphics->SetStencilFunc(CMP_EQUAL, 3, 0x0F);
    EXPECT_EQ(Integer(GL_STENCIL_FUNC), GL_EQUAL);
    EXPECT_EQ(Integer(GL_STENCIL_REF), 3);
    EXPECT_EQ(Integer(GL_STENCIL_VALUE_MASK), 0x0F);
    m_pGraphics->SetStencilWriteMask(0x3C);
    EXPECT_EQ(Integer(GL_STENCIL_WRITEMASK), 0x3C);
    // Mesa offers OpenGL 1.4's wrapping operations.
    m_pGraphics->SetStencilOp(STENCIL_REPLACE, STENCIL_INCREMENT_WRAP, STENCIL_DECREMENT_CLAMP);
    // The clamped decrement is plain GL_DECR. The wrapping increment needs GL_INCR_WRAP.
    EXPECT_EQ(Integer(GL_STENCIL_FAIL), GL_REPLACE);
    EXPECT_EQ(Integer(GL_STENCIL_PASS_DEPTH_FAIL), GL_INCR_WRAP);
    EXPECT_EQ(Integer(GL_STENCIL_PASS_DEPTH_PASS), GL_DECR);

    m_pGraphics->SetColorWriteMask(true, false, true, false);
    GLboolean mask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_EQ(mask[0], GL_TRUE);
    EXPECT_EQ(mask[1], GL_FALSE);
    EXPECT_EQ(mask[2], GL_TRUE);
    EXPECT_EQ(mask[3], GL_FALSE);
    // Restored to all channels so the context is not left with green and alpha masked.
    m_pGraphics->SetColorWriteMask(true, true, true, true);
    m_pGraphics->SetShadeMode(2);
    EXPECT_EQ(Integer(GL_SHADE_MODEL), GL_SMOOTH);
    m_pGraphics->SetShadeMode(1);
    EXPECT_EQ(Integer(GL_SHADE_MODEL), GL_FLAT);
}

// SetLight on index 2 enables GL_LIGHT2 and sets its values. The cutoff is given in radians and
// read back in degrees: 0.5 × 180 / pi ≈ 28.64789. A light that is not directional gets w 1.
TEST_F(OpenGLStates, LightsMaterialAndFog)
{
    SLight light;
    light.m_fSpotCutoff = 0.5f;
    light.m_fSpotExponent = 3.0f;
    light.m_fLinearAttenuation = 0.25f;
    light.m_Diffuse = Engine::CColor(0.5f, 0.25f, 1.0f, 1.0f);
    light.m_Position[0] = 1.0f;
    m_pGraphics->SetLight(2, &light);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT2));
    GLfloat value[4] = {};
    glGetLightfv(GL_LIGHT2, GL_SPOT_CUTOFF, value);
    EXPECT_NEAR(value[0], 28.64789f, 1e-4f);
    glGetLightfv(GL_LIGHT2, GL_SPOT_EXPONENT, value);
    EXPECT_FLOAT_EQ(value[0], 3.0f);
    glGetLightfv(GL_LIGHT2, GL_LINEAR_ATTENUATION, value);
    EXPECT_FLOAT_EQ(value[0], 0.25f);
    glGetLightfv(GL_LIGHT2, GL_DIFFUSE, value);
    EXPECT_FLOAT_EQ(value[1], 0.25f);
    glGetLightfv(GL_LIGHT2, GL_POSITION, value);
    EXPECT_FLOAT_EQ(value[3], 1.0f);

    // A cutoff of exactly pi is a point light: 180 degrees. A directional light has w 0.
    light.m_fSpotCutoff = LIGHT_POINT_CUTOFF;
    light.m_bDirectional = true;
    m_pGraphics->SetLight(0, &light);
    glGetLightfv(GL_LIGHT0, GL_SPOT_CUTOFF, value);
    EXPECT_FLOAT_EQ(value[0], 180.0f);
    glGetLightfv(GL_LIGHT0, GL_POSITION, value);
    EXPECT_FLOAT_EQ(value[3], 0.0f);
    m_pGraphics->SetLight(8, &light); // beyond the lights OpenGL guarantees: nothing
    m_pGraphics->SetLight(-1, &light);

    SMaterial material;
    material.m_Emissive = Engine::CColor(0.1f, 0.2f, 0.3f, 1.0f);
    material.m_fShininess = 20.0f;
    // Face 2's values are read back from GL_BACK.
    m_pGraphics->SetMaterial(2, &material);
    glGetMaterialfv(GL_BACK, GL_EMISSION, value);
    EXPECT_FLOAT_EQ(value[2], 0.3f);
    glGetMaterialfv(GL_BACK, GL_SHININESS, value);
    EXPECT_FLOAT_EQ(value[0], 20.0f);

    m_pGraphics->SetMaterialSources(MATERIAL_SOURCE_SPECULAR);
    EXPECT_EQ(Integer(GL_COLOR_MATERIAL_PARAMETER), GL_SPECULAR);
    m_pGraphics->SetMaterialSources(7);
    EXPECT_EQ(Integer(GL_COLOR_MATERIAL_PARAMETER), GL_SPECULAR);
    m_pGraphics->SetLocalViewer(true);
    EXPECT_EQ(Integer(GL_LIGHT_MODEL_LOCAL_VIEWER), 1);
    m_pGraphics->SetTwoSidedLighting(true);
    EXPECT_EQ(Integer(GL_LIGHT_MODEL_TWO_SIDE), 1);
    m_pGraphics->SetAmbient(0.1f, 0.2f, 0.3f, 0.4f);
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, value);
    EXPECT_FLOAT_EQ(value[3], 0.4f);

    SFog fog;
    fog.m_nMode = FOG_EXPONENTIAL_SQUARED;
    fog.m_fDensity = 0.5f;
    fog.m_fStart = 2.0f;
    fog.m_fEnd = 9.0f;
    fog.m_Color = Engine::CColor(0.0f, 1.0f, 0.0f, 1.0f);
    // Exponential squared maps to GL_EXP2. The end and the colour are read back to confirm the
    // other values went in with it.
    m_pGraphics->SetFog(&fog);
    EXPECT_EQ(Integer(GL_FOG_MODE), GL_EXP2);
    glGetFloatv(GL_FOG_END, value);
    EXPECT_FLOAT_EQ(value[0], 9.0f);
    glGetFloatv(GL_FOG_COLOR, value);
    EXPECT_FLOAT_EQ(value[1], 1.0f);
}

TEST_F(OpenGLStates, MatricesReachOpenGLTransposed)
{
    // The engine's rows (for column vectors) are OpenGL's columns.
    const float projection[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // The engine's array runs row by row and OpenGL's column by column. Row 0, column 1 holds 2 in
    // the engine and lands at OpenGL entry 4. The call leaves GL_MODELVIEW current, and
    // GetProjectionMatrix returns the engine's layout untransposed.
    m_pGraphics->SetProjectionMatrix(projection);
    EXPECT_EQ(Integer(GL_MATRIX_MODE), GL_MODELVIEW);
    ExpectMatrixNear(Matrix(GL_PROJECTION_MATRIX), {1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16});
    float back[16];
    m_pGraphics->GetProjectionMatrix(back);
    EXPECT_EQ(std::vector<float>(back, back + 16), std::vector<float>(projection, projection + 16));

    // The model-view matrix is view x world: the world matrix first.
    const float world[12] = {1, 0, 0, 5, 0, 1, 0, 0, 0, 0, 1, 0};   // translate x by 5
    const float view[12] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0};    // scale by 2
    // Each 12-value array gives three rows, with 0, 0, 0, 1 completing the matrix. A point's x
    // becomes 2 × (x + 5) = 2x + 10, so 10 is OpenGL's entry 12.
    m_pGraphics->SetWorldMatrix(world);
    m_pGraphics->SetViewMatrix(view);
    ExpectMatrixNear(Matrix(GL_MODELVIEW_MATRIX), {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 10, 0, 0, 1});

    // A texture matrix is completed with 0, 0, 0, 1 and loaded like any other.
    m_pGraphics->SetTextureMatrix(0, world);
    glMatrixMode(GL_TEXTURE);
    ExpectMatrixNear(Matrix(GL_TEXTURE_MATRIX), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1});
    glMatrixMode(GL_MODELVIEW);
    const float identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    m_pGraphics->SetTextureMatrix(0, identity);
    // Source 3 turns on coordinate generation and loads a scale and bias of 0.5 into the texture
    // matrix. A generated coordinate v becomes 0.5v + 0.5, so -1 maps to 0 and 1 maps to 1.
    m_pGraphics->SetTexCoordSource(0, 3);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_S));
    glMatrixMode(GL_TEXTURE);
    ExpectMatrixNear(Matrix(GL_TEXTURE_MATRIX), {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0.5f, 0.5f, 0.5f, 1});
    glMatrixMode(GL_MODELVIEW);
    m_pGraphics->SetTexCoordSource(0, 1);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
    // This check follows the driver's SetTexCoordSource call, so it shows that call left the
    // matrix mode at GL_MODELVIEW.
    EXPECT_EQ(Integer(GL_MATRIX_MODE), GL_MODELVIEW);
}

TEST_F(OpenGLStates, TheTwoDimensionalProjectionIsAPlainOrthoOnAnUnturnedScreen)
{
    // On an unturned screen the 2D projection for 200x150 equals glOrtho(0, 200, 150, 0, 0, 1).
    // With bottom 150 and top 0, y = 0 is the top edge and y grows downward.
    m_pGraphics->Set2DProjection(200, 150, 0, 1);
    glMatrixMode(GL_PROJECTION);
    const std::vector<float> projection = Matrix(GL_PROJECTION_MATRIX);
    // glOrtho multiplies the current matrix, so the identity is loaded first to get the bare
    // ortho.
    glLoadIdentity();
    glOrtho(0, 200, 150, 0, 0, 1);
    const std::vector<float> ortho = Matrix(GL_PROJECTION_MATRIX);
    // Back to GL_MODELVIEW, the mode the driver's calls leave current.
    glMatrixMode(GL_MODELVIEW);
    ExpectMatrixNear(projection, ortho);
}

TEST_F(OpenGLStates, ATurnedScreenTurnsThePicture)
{
    // The fixture's driver is stopped and replaced by one on a window whose application reports a
    // rotation of 2.
    Stop();
    CTurnedApplication application;
    application.rotation = 2;
    Engine::CWindow window(&application);
    m_pGraphics = std::make_unique<CGraphics_OGL>(&window);
    ASSERT_TRUE(Start(WindowParams32(200, 150)));
    Use2DProjection();
    m_pGraphics->SetClearColor(Engine::CColor(0, 0, 0, 1));
    m_pGraphics->gClear(CLEAR_COLOR);
    std::vector<CSpriteVertex> quad;
    // A white 10x10 quad at the top left covers x 0 to 9 and y 0 to 9. Turned half way in the
    // 200x150 window, it covers x 190 to 199 and y 140 to 149, which holds (195, 145), while (0,
    // 0) stays cleared to black.
    AddQuad(quad, 0, 0, 10, 10, VertexColour(*m_pGraphics, 0xFF, 255, 255, 255));
    m_pGraphics->DrawPrimitive(PRIM_QUAD_LIST, Vertices(quad), 0, 1, nullptr);
    // Half a turn: the top-left corner is shown at the bottom right.
    EXPECT_EQ(WindowPixel(0, 0), 0u);
    EXPECT_EQ(WindowPixel(195, 145), 0xFFFFFFu);
    // Stopped here, while the local window and application still exist, since the driver was made
    // on them.
    Stop();
}

TEST_F(OpenGLStates, TextureStageCombiners)
{
    const Engine::CColor first(0.25f, 0.5f, 0.75f, 1.0f);
    const Engine::CColor second(1.0f, 0.0f, 0.5f, 1.0f);
    // Reads the environment of the active texture unit.
    auto env = [](GLenum name) {
        GLint value = 0;
        glGetTexEnviv(GL_TEXTURE_ENV, name, &value);
        return value;
    };
    m_pGraphics->SetTextureStageOps(1, 4, 1, 2, nullptr, 3, &first);
    // The driver leaves unit 1 active; the environment reads below rely on that.
    EXPECT_EQ(Integer(GL_ACTIVE_TEXTURE), GL_TEXTURE1);
    EXPECT_EQ(env(GL_TEXTURE_ENV_MODE), GL_COMBINE_ARB);
    EXPECT_EQ(env(GL_COMBINE_RGB_ARB), GL_MODULATE);
    EXPECT_EQ(env(GL_SOURCE0_RGB_ARB), GL_TEXTURE);
    EXPECT_EQ(env(GL_SOURCE1_RGB_ARB), GL_CONSTANT_ARB);
    EXPECT_EQ(env(GL_SOURCE2_RGB_ARB), GL_CONSTANT_ARB);
    EXPECT_EQ(env(GL_OPERAND2_RGB_ARB), GL_SRC_ALPHA);
    GLfloat scale = 0;
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_RGB_SCALE_ARB, &scale);
    EXPECT_FLOAT_EQ(scale, 2.0f);
    GLfloat colour[4];
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[0], 0.25f);
    EXPECT_FLOAT_EQ(colour[2], 0.75f);
    EXPECT_FLOAT_EQ(colour[3], 0.0f);

    // The alpha combiner: interpolation weighted by the texture's alpha, the constant's alpha from
    // the colour's first component (the second constant wins).
    m_pGraphics->SetTextureStageOps(0, 10, 2, 3, &first, 3, &second);
    EXPECT_EQ(env(GL_COMBINE_ALPHA_ARB), GL_INTERPOLATE_ARB);
    EXPECT_EQ(env(GL_SOURCE2_RGB_ARB), GL_TEXTURE);
    EXPECT_EQ(env(GL_SOURCE2_ALPHA_ARB), GL_TEXTURE);
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_ALPHA_SCALE, &scale);
    EXPECT_FLOAT_EQ(scale, 1.0f);
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[0], 0.0f);
    EXPECT_FLOAT_EQ(colour[3], 1.0f);
}

} // namespace
