// The OpenGL driver's fixed-function state: lights, material and fog, the matrices and the three
// projections with the screen transform, the render states of the state cache, and the texture
// stages' filters, address modes, coordinate sources, matrices and combiners.
#include "engine/graphics/opengl/Graphics_OGL.h"

#include "engine/graphics/ApplicationEvents.h"
#include "engine/graphics/opengl/GLMappings.h"

#include <cmath>

namespace Engine
{
namespace Graphics
{

namespace
{
constexpr float RADIANS_TO_DEGREES = 57.29578f;
constexpr float POINT_LIGHT_CUTOFF_DEGREES = 180.0f;
// The fixed-function pipeline offers at least eight lights.
constexpr int LIGHT_COUNT = 8;

void ColorArray(const CColor& color, GLfloat out[4])
{
    out[0] = color.r;
    out[1] = color.g;
    out[2] = color.b;
    out[3] = color.a;
}

// An engine matrix (rows for column vectors, 3 x 4 completed with the row 0, 0, 0, 1) as OpenGL
// takes it: column after column.
void ToGL(const float (&matrix)[3][4], GLfloat out[16])
{
    // Column 3 holds the translation, so matrix[0][3] = 5 lands in out[12], with out[15] = 1 and
    // out[3], out[7] and out[11] = 0.
    for (int column = 0; column < 4; ++column)
    {
        for (int row = 0; row < 3; ++row)
            out[column * 4 + row] = matrix[row][column];
        out[column * 4 + 3] = column == 3 ? 1.0f : 0.0f;
    }
}

// Composes two affine 3 x 4 matrices as if each had the row 0, 0, 0, 1, so b acts first and then
// a. Only a's translation is added directly, while b's passes through a's 3 x 3 part; translations
// of (1, 0, 0) and (2, 0, 0) with identity rotations give 3 in out[0][3].
void Multiply(const float (&a)[3][4], const float (&b)[3][4], float (&out)[3][4])
{
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
        {
            float sum = column == 3 ? a[row][3] : 0.0f;
            for (int k = 0; k < 3; ++k)
                sum += a[row][k] * b[k][column];
            out[row][column] = sum;
        }
}

// The quarter-turn angle of the screen rotation; other values give no turn.
float RotationAngle(int rotation)
{
    // Rotations 1, 2 and 3 give a quarter, half and three-quarter turn in radians.
    switch (rotation)
    {
    case 1:
        return 1.5707964f;
    case 2:
        return 3.1415927f;
    case 3:
        return 4.712389f;
    default:
        return 0.0f;
    }
}
} // namespace

void CGraphics_OGL::GetPixelCenterOffset(float* x, float* y)
{
    *x = 0.0f;
    *y = 0.0f;
}

void CGraphics_OGL::GetSecondaryPixelOffset(float* x, float* y)
{
    *x = 0.0f;
    *y = 0.0f;
}

bool CGraphics_OGL::IsUnitWithoutTexture(int unit) const
{
    // An out-of-range unit counts as untextured, so callers need not check the range first.
    return !IsStage(unit) || m_NoTexture[unit];
}

bool CGraphics_OGL::SelectUnit(int stage)
{
    // A false result tells the caller to skip its GL calls, which would otherwise land on
    // whichever unit was last active.
    if (!IsStage(stage))
        return false;
    if (m_GL.glActiveTextureARB)
    {
        m_GL.glActiveTextureARB(GL_TEXTURE0_ARB + static_cast<GLenum>(stage));
        return true;
    }
    // Without multitexture only the first unit exists.
    return stage == 0;
}

// ---------------------------------------------------------------------------------------------
// Lighting and fog

void CGraphics_OGL::SetLight(int index, const SLight* light)
{
    // Indices past the eight fixed-function lights are ignored; a valid call also enables the
    // light.
    if (!light || index < 0 || index >= LIGHT_COUNT)
        return;
    const GLenum id = GL_LIGHT0 + static_cast<GLenum>(index);
    glLightf(id, GL_SPOT_EXPONENT, light->m_fSpotExponent);
    // The engine gives the cone in radians, so 0.5 becomes about 28.6 degrees. The point-light
    // marker maps to 180, which OpenGL reads as no cone.
    glLightf(id, GL_SPOT_CUTOFF,
             light->m_fSpotCutoff == LIGHT_POINT_CUTOFF ? POINT_LIGHT_CUTOFF_DEGREES
                                                        : light->m_fSpotCutoff * RADIANS_TO_DEGREES);
    glLightf(id, GL_CONSTANT_ATTENUATION, light->m_fConstantAttenuation);
    glLightf(id, GL_LINEAR_ATTENUATION, light->m_fLinearAttenuation);
    glLightf(id, GL_QUADRATIC_ATTENUATION, light->m_fQuadraticAttenuation);
    glEnable(id);
    GLfloat color[4];
    ColorArray(light->m_Ambient, color);
    glLightfv(id, GL_AMBIENT, color);
    ColorArray(light->m_Diffuse, color);
    glLightfv(id, GL_DIFFUSE, color);
    ColorArray(light->m_Specular, color);
    glLightfv(id, GL_SPECULAR, color);
    // A w of 0 makes OpenGL treat the position as a direction. Position and spot direction are
    // transformed by the modelview matrix loaded at this call, so the light follows whatever view
    // and world matrices are set when it is set.
    const GLfloat position[4] = {light->m_Position[0], light->m_Position[1], light->m_Position[2],
                                 light->m_bDirectional ? 0.0f : 1.0f};
    glLightfv(id, GL_POSITION, position);
    glLightfv(id, GL_SPOT_DIRECTION, light->m_Direction);
}

void CGraphics_OGL::SetMaterial(int face, const SMaterial* material)
{
    const GLenum side = MapMaterialFace(face);
    // A face that MapMaterialFace does not know maps to 0 and the call does nothing.
    if (!material || side == 0)
        return;
    GLfloat color[4];
    ColorArray(material->m_Ambient, color);
    glMaterialfv(side, GL_AMBIENT, color);
    ColorArray(material->m_Diffuse, color);
    glMaterialfv(side, GL_DIFFUSE, color);
    ColorArray(material->m_Specular, color);
    glMaterialfv(side, GL_SPECULAR, color);
    ColorArray(material->m_Emissive, color);
    glMaterialfv(side, GL_EMISSION, color);
    glMaterialf(side, GL_SHININESS, material->m_fShininess);
}

void CGraphics_OGL::SetFog(const SFog* fog)
{
    if (!fog)
        return;
    const GLenum mode = MapFogMode(fog->m_nMode);
    // An unknown mode keeps the previous GL fog mode, while density, range and colour are still
    // written.
    if (mode != 0)
        glFogi(GL_FOG_MODE, static_cast<GLint>(mode));
    glFogf(GL_FOG_DENSITY, fog->m_fDensity);
    glFogf(GL_FOG_START, fog->m_fStart);
    glFogf(GL_FOG_END, fog->m_fEnd);
    GLfloat color[4];
    ColorArray(fog->m_Color, color);
    glFogfv(GL_FOG_COLOR, color);
}

void CGraphics_OGL::SetMaterialSources(int mode)
{
    const GLenum parameter = MapMaterialSource(mode);
    // An unmapped mode leaves the colour-material parameter as it was; front and back faces always
    // share one source.
    if (parameter != 0)
        glColorMaterial(GL_FRONT_AND_BACK, parameter);
}

void CGraphics_OGL::SetLocalViewer(bool local)
{
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, local ? 1 : 0);
}

void CGraphics_OGL::SetAmbient(float r, float g, float b, float a)
{
    const GLfloat ambient[4] = {r, g, b, a};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
}

void CGraphics_OGL::SetTwoSidedLighting(bool twoSided)
{
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, twoSided ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------
// Matrices and projections

void CGraphics_OGL::GetProjectionMatrix(float out[16])
{
    GLfloat matrix[16];
    glGetFloatv(GL_PROJECTION_MATRIX, matrix);
    // OpenGL stores column after column and the loop returns row after row, so out[3] receives the
    // x translation from matrix[12].
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            out[row * 4 + column] = matrix[column * 4 + row];
}

void CGraphics_OGL::SetProjectionMatrix(const float matrix[16])
{
    // This reverses GetProjectionMatrix's reordering, so a matrix read there loads back unchanged.
    GLfloat transposed[16];
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            transposed[column * 4 + row] = matrix[row * 4 + column];
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(transposed);
    // Returning to modelview mode keeps later matrix calls from landing on the projection.
    glMatrixMode(GL_MODELVIEW);
}

void CGraphics_OGL::SetViewMatrix(const float matrix[12])
{
    // The base class stores the matrix; the GL modelview is rebuilt from both stored matrices
    // whenever either one changes.
    CGraphics::SetViewMatrix(matrix);
    UpdateModelView();
}

void CGraphics_OGL::SetWorldMatrix(const float matrix[12])
{
    CGraphics::SetWorldMatrix(matrix);
    UpdateModelView();
}

void CGraphics_OGL::UpdateModelView()
{
    float product[3][4];
    // The product is view times world, so a vertex is moved by the world matrix first and then by
    // the view.
    Multiply(m_ViewMatrix, m_WorldMatrix, product);
    GLfloat matrix[16];
    ToGL(product, matrix);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(matrix);
}

void CGraphics_OGL::SetPerspective(float width, float height, float nearPlane, float farPlane)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Width and height span the view at the near plane, centred on the axis.
    glFrustum(-width / 2, width / 2, -height / 2, height / 2, nearPlane, farPlane);
    // The screen transform is multiplied on after the frustum, so apart from the final viewport
    // offset it acts on eye-space coordinates before projection.
    ApplyScreenTransform(width, height, true);
    glMatrixMode(GL_MODELVIEW);
}

void CGraphics_OGL::SetOrtho(float width, float height, float nearPlane, float farPlane)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-width / 2, width / 2, -height / 2, height / 2, nearPlane, farPlane);
    ApplyScreenTransform(width, height, false);
    glMatrixMode(GL_MODELVIEW);
}

void CGraphics_OGL::Set2DProjection(float width, float height, float nearPlane, float farPlane)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Swapping bottom and top puts the origin at the top left, with y growing downwards in units
    // of width and height.
    glOrtho(0, width, height, 0, nearPlane, farPlane);
    ApplyScreenTransform(width, height, false);
    glMatrixMode(GL_MODELVIEW);
}

void CGraphics_OGL::ApplyScreenTransform(float width, float height, bool perspective)
{
    if (IsRenderingToTexture())
    {
        // Texture row 0 receives pixel row 0.
        glScalef(1.0f, -1.0f, 1.0f);
        // In the 2D projection a vertex at y = 0 becomes height - 0 = height, which glOrtho(0,
        // width, height, 0) sends to the bottom edge, where GL keeps texture row 0.
        glTranslatef(0.0f, -height, 0.0f);
        // Render targets skip the rotation and viewport mapping, which belong only to the
        // presented screen.
        return;
    }
    const float presentationWidth = static_cast<float>(m_Params.m_nPresentationWidth);
    const float presentationHeight = static_cast<float>(m_Params.m_nPresentationHeight);
    // Zero sizes return early, before the divisions by width, height and the presentation size
    // below.
    if (width == 0.0f || height == 0.0f || presentationWidth <= 0.0f || presentationHeight <= 0.0f)
        return;
    const IApplicationEvents* application = GetApplication();
    // Without an application object the screen counts as unturned.
    const int rotation = application ? application->GetScreenRotation() : 0;
    const float angle = RotationAngle(rotation);
    // Turning the width-height vector gives the turned extents. At rotation 1, 640 x 480 gives
    // about 480 x 640, since quarter-turn sines and cosines are 0 or plus or minus 1 up to
    // rounding.
    const float turnedX = width * std::cos(angle) - height * std::sin(angle);
    const float turnedY = width * std::sin(angle) + height * std::cos(angle);
    const float turnedWidth = std::fabs(turnedX);
    const float turnedHeight = std::fabs(turnedY);

    float left = static_cast<float>(m_Params.m_Viewport.left);
    float top = static_cast<float>(m_Params.m_Viewport.top);
    float right = static_cast<float>(m_Params.m_Viewport.right);
    float bottom = static_cast<float>(m_Params.m_Viewport.bottom);
    // For perspective the viewport is re-expressed around a centre. With a presentation width of
    // 800, left 100 and right 500, centreX is 100 + (800 - 600) / 2 = 200, which gives left -100
    // and right 300.
    if (perspective)
    {
        const float centreX = left + (presentationWidth - (left + right)) / 2;
        const float centreY = top + (presentationHeight - (top + bottom)) / 2;
        left -= centreX;
        right -= centreX;
        top -= centreY;
        bottom -= centreY;
    }

    // Each call multiplies on the right, so the last one acts first. Vertices are scaled to the
    // viewport fraction, moved so the centre is at the origin, rescaled for the turn, optionally
    // flipped, rotated and moved back.
    glTranslatef(width / 2, height / 2, 0.0f);
    glRotatef(angle * RADIANS_TO_DEGREES, 0.0f, 0.0f, 1.0f);
    if (perspective && (rotation == 1 || rotation == 3))
        glScalef(-1.0f, -1.0f, 1.0f);
    // At 640 x 480 and rotation 1 this scales x by 0.75 and y by about 1.33, so the turned image
    // keeps the same extents.
    glScalef(turnedWidth / width, turnedHeight / height, 1.0f);
    glTranslatef(-width / 2, -height / 2, 0.0f);
    // For example, a viewport 400 wide on an 800-wide presentation halves x.
    glScalef((right - left) / presentationWidth, (bottom - top) / presentationHeight, 1.0f);

    // The viewport rectangle's offset, applied after the projection.
    GLfloat projection[16];
    // The offset must act after projection, so the current matrix is read back and the translation
    // is placed in front of it.
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    // Clip space spans 2 across the presentation, so a left edge of 200 on 800 pixels shifts by
    // 0.5. The shift is turned by the negative screen angle before use.
    const float offsetX = 2 * left / presentationWidth;
    const float offsetY = -2 * top / presentationHeight;
    const float back = -angle;
    const float shiftX = offsetX * std::cos(back) - offsetY * std::sin(back);
    const float shiftY = offsetX * std::sin(back) + offsetY * std::cos(back);
    glLoadIdentity();
    glTranslatef(shiftX, shiftY, 0.0f);
    glMultMatrixf(projection);
}

// ---------------------------------------------------------------------------------------------
// Render states

void CGraphics_OGL::SetCullMode(int mode)
{
    // Mode 0 turns culling off. Mode 1 culls counter-clockwise triangles and mode 2 clockwise
    // ones, whatever the front face: with a CCW front, mode 1 culls GL_FRONT, and with a CW front
    // it culls GL_BACK, both being the counter-clockwise ones. Other modes change nothing, and
    // since the choice is fixed here, a later SetFrontFace swaps which winding is culled.
    switch (mode)
    {
    case 0:
        glDisable(GL_CULL_FACE);
        return;
    case 1:
        glCullFace(m_nFrontFace == GL_CCW ? GL_FRONT : GL_BACK);
        break;
    case 2:
        glCullFace(m_nFrontFace == GL_CW ? GL_FRONT : GL_BACK);
        break;
    default:
        return;
    }
    glEnable(GL_CULL_FACE);
}

void CGraphics_OGL::SetFrontFace(int face)
{
    // Face 2 means counter-clockwise and every other value clockwise; m_nFrontFace is kept for
    // SetCullMode.
    m_nFrontFace = face == 2 ? GL_CCW : GL_CW;
    glFrontFace(m_nFrontFace);
}

void CGraphics_OGL::gSwitch(int state, bool on)
{
    // Depth writes are a mask rather than a GL capability, so they are handled before MapSwitch;
    // states that map to 0 are ignored.
    if (state == RS_DEPTH_WRITE)
    {
        glDepthMask(on ? GL_TRUE : GL_FALSE);
        return;
    }
    const GLenum capability = MapSwitch(state);
    if (capability == 0)
        return;
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}

void CGraphics_OGL::SetBlendFunc(int source, int destination, int)
{
    const GLenum sourceFactor = MapSourceBlend(source);
    const GLenum destFactor = MapDestBlend(destination);
    // The third argument is ignored, and if either factor has no GL counterpart the previous blend
    // function stays.
    if (sourceFactor != NO_GL_MAPPING && destFactor != NO_GL_MAPPING)
        glBlendFunc(sourceFactor, destFactor);
}

void CGraphics_OGL::SetDepthFunc(int comparison)
{
    glDepthFunc(MapComparison(comparison));
}

void CGraphics_OGL::SetColorWriteMask(bool r, bool g, bool b, bool a)
{
    glColorMask(r ? GL_TRUE : GL_FALSE, g ? GL_TRUE : GL_FALSE, b ? GL_TRUE : GL_FALSE, a ? GL_TRUE : GL_FALSE);
}

void CGraphics_OGL::SetAlphaTest(int comparison, float reference)
{
    glAlphaFunc(MapComparison(comparison), reference);
}

void CGraphics_OGL::SetShadeMode(int mode)
{
    // Mode 2 selects smooth shading and every other value flat.
    glShadeModel(mode == 2 ? GL_SMOOTH : GL_FLAT);
}

void CGraphics_OGL::SetStencilWriteMask(int mask)
{
    glStencilMask(static_cast<GLuint>(mask));
}

void CGraphics_OGL::SetStencilOp(int fail, int depthFail, int pass)
{
    // m_bStencilWrap is passed to each mapping, so the same engine op can map to a different GL op
    // depending on that flag.
    glStencilOp(MapStencilOp(fail, m_bStencilWrap), MapStencilOp(depthFail, m_bStencilWrap),
                MapStencilOp(pass, m_bStencilWrap));
}

void CGraphics_OGL::SetStencilFunc(int comparison, int reference, int mask)
{
    glStencilFunc(MapComparison(comparison), reference, static_cast<GLuint>(mask));
}

void CGraphics_OGL::gSetViewport(int x, int y, int width, int height)
{
    glViewport(x, y, width, height);
}

// ---------------------------------------------------------------------------------------------
// Texture stages

void CGraphics_OGL::SetTextureAddressMode(int stage, int u, int v)
{
    if (!SelectUnit(stage))
        return;
    // Wrap modes and filters are stored in the texture object bound on the unit, not in the stage,
    // so they stay with that texture; BindStageTexture re-applies the filters after each bind.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, MapAddressMode(u));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, MapAddressMode(v));
}

void CGraphics_OGL::SetTextureFiltering(int stage, int minFilter, int magFilter, int mipFilter, int)
{
    if (!SelectUnit(stage))
        return;
    // The fifth argument is ignored, and the mip filter reaches GL only through the min filter
    // MapTextureFilters returns.
    const STextureFilters filters = MapTextureFilters(minFilter, magFilter, mipFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filters.m_nMin);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filters.m_nMag);
}

void CGraphics_OGL::SetTexCoordSource(int stage, int mode)
{
    if (!SelectUnit(stage))
        return;
    switch (mode)
    {
    // Mode 1 stops generation so the vertices' own coordinates are used again; the texture matrix
    // is left as it is.
    case 1:
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        break;
    case 2:
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
        glMatrixMode(GL_TEXTURE);
        // Sphere mapping also resets the texture matrix to identity.
        glLoadIdentity();
        break;
    case 3:
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_NORMAL_MAP_ARB);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_NORMAL_MAP_ARB);
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
        // Eye-space normals from -1..1 to 0..1.
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        // Translating and then scaling gives t = 0.5 n + 0.5, so a component of -1 becomes 0 and 1
        // stays 1.
        glTranslatef(0.5f, 0.5f, 0.5f);
        glScalef(0.5f, 0.5f, 0.5f);
        break;
    default:
        break;
    }
    // Every mode, unknown ones included, ends back in modelview mode.
    glMatrixMode(GL_MODELVIEW);
}

void CGraphics_OGL::SetTextureMatrix(int stage, const float matrix[12])
{
    if (!matrix || !SelectUnit(stage))
        return;
    // The 12 floats are three rows of four with the translation last, so matrix[3] = 0.5 shifts u
    // by half a texture.
    float rows[3][4];
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            rows[row][column] = matrix[row * 4 + column];
    GLfloat completed[16];
    ToGL(rows, completed);
    glMatrixMode(GL_TEXTURE);
    glLoadMatrixf(completed);
    glMatrixMode(GL_MODELVIEW);
}

void CGraphics_OGL::SetTextureStageOps(int stage, int op, int which, int firstSource, const CColor* firstColor,
                                       int secondSource, const CColor* secondColor)
{
    if (!SelectUnit(stage))
        return;
    // which == 1 configures the colour half of the combiner, and any other value the alpha half.
    const bool colour = which == 1;
    // The combine mode replaces whatever environment mode the unit had before.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
    const GLint function = static_cast<GLint>(MapTextureFunction(op));
    const GLint first = static_cast<GLint>(MapTextureSource(firstSource));
    const GLint second = static_cast<GLint>(MapTextureSource(secondSource));
    if (colour)
    {
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, function);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, first);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB_ARB, second);
        // The third source defaults to the constant colour; the interpolating ops below replace
        // it.
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_RGB_ARB, GL_CONSTANT_ARB);
    }
    else
    {
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, function);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA_ARB, first);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA_ARB, second);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_ALPHA_ARB, GL_CONSTANT_ARB);
    }
    // The interpolating operations weigh by the alpha of the vertex colour, the texture or the
    // previous stage.
    GLint weight = 0;
    if (op == 9)
        weight = GL_PRIMARY_COLOR_ARB;
    else if (op == 10)
        weight = GL_TEXTURE;
    else if (op == 11)
        weight = GL_PREVIOUS_ARB;
    if (weight != 0)
    {
        // The weight replaces the third source for both halves, whichever half this call
        // configures.
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_RGB_ARB, weight);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_ALPHA_ARB, weight);
    }
    glTexEnvf(GL_TEXTURE_ENV, colour ? GL_RGB_SCALE_ARB : GL_ALPHA_SCALE, MapTextureScale(op));
    // Operands are fixed: the colour and alpha of the first two sources, and the alpha of the
    // third as the weight.
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB_ARB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB_ARB, GL_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA_ARB, GL_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA_ARB, GL_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_ALPHA_ARB, GL_SRC_ALPHA);
    // The constant colour: the second source's wins when both are constant.
    const struct
    {
        int source;
        const CColor* color;
    } constants[2] = {{firstSource, firstColor}, {secondSource, secondColor}};
    // Only a source equal to 3 that comes with a colour writes the constant; first is handled
    // before second, so the second overwrites.
    for (const auto& constant : constants)
    {
        if (constant.source != 3 || !constant.color)
            continue;
        const CColor& c = *constant.color;
        const GLfloat value[4] = {colour ? c.r : 0.0f, colour ? c.g : 0.0f, colour ? c.b : 0.0f, colour ? 0.0f : c.r};
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, value);
    }
}

} // namespace Graphics
} // namespace Engine
