/*
 * Translates the engine's enumerations into OpenGL constants and derives draw ranges and vertex
 * layouts, touching no OpenGL state. Each mapper is a switch or a short test over its input with
 * its own result for values outside its table: the value unchanged, NO_GL_MAPPING, 0, GL_KEEP,
 * GL_MODULATE or GL_PREVIOUS_ARB, as the header lists.
 */
#include "engine/graphics/opengl/GLMappings.h"

#include "engine/graphics/DriverSteps.h"
#include "engine/graphics/Graphics.h"

namespace Engine
{
namespace Graphics
{

SDrawRange GetDrawRange(int type, int first, int count)
{
    SDrawRange range;
    // Widened to 64 bits so that multiplying by up to 4 or adding 2 cannot overflow int.
    const int64_t f = first;
    const int64_t n = count;
    switch (type)
    {
    case PRIM_POINT_LIST:
        range = {GL_POINTS, f, n, true};
        break;
    // Lists start at primitive times vertices per primitive: 10 triangles from triangle 5 give
    // first 15 and 30 elements.
    case PRIM_LINE_LIST:
        range = {GL_LINES, f * 2, n * 2, true};
        break;
    // Strips and fans share vertices, so first is not multiplied: n strip lines need n + 1
    // vertices, and n strip or fan triangles need n + 2, so 4 strip triangles from 0 give first 0
    // and 6 elements.
    case PRIM_LINE_STRIP:
        range = {GL_LINE_STRIP, f, n + 1, true};
        break;
    case PRIM_TRIANGLE_LIST:
        range = {GL_TRIANGLES, f * 3, n * 3, true};
        break;
    case PRIM_TRIANGLE_STRIP:
        range = {GL_TRIANGLE_STRIP, f, n + 2, true};
        break;
    case PRIM_TRIANGLE_FAN:
        range = {GL_TRIANGLE_FAN, f, n + 2, true};
        break;
    case PRIM_QUAD_LIST:
        range = {GL_QUADS, f * 4, n * 4, true};
        break;
    default:
        // An unknown type keeps the defaults: mode GL_POINTS, no elements and not valid.
        range = SDrawRange();
        break;
    }
    return range;
}

SVertexLayout GetVertexLayout(int vertexFlags)
{
    SVertexLayout layout;
    // Fields are packed in a fixed order, each only when its flag is set: position 12 bytes, RHW
    // 4, normal 12, diffuse 4, specular 4, then each texture-coordinate set 8. Position, diffuse
    // and set 0 give offsets 0, 12 and 16 and a size of 24; position, RHW and diffuse put diffuse
    // at 16, size 20.
    int offset = 0;
    if (vertexFlags & VERTEX_POSITION)
    {
        layout.m_nPosition = offset;
        offset += 12;
    }
    // The reciprocal w of a pre-transformed position is not used by this driver.
    if (vertexFlags & VERTEX_RHW)
        offset += 4;
    if (vertexFlags & VERTEX_NORMAL)
    {
        layout.m_nNormal = offset;
        offset += 12;
    }
    if (vertexFlags & VERTEX_DIFFUSE)
    {
        layout.m_nDiffuse = offset;
        offset += 4;
    }
    if (vertexFlags & VERTEX_SPECULAR)
    {
        layout.m_nSpecular = offset;
        offset += 4;
    }
    const int texCoordFlags[4] = {VERTEX_TEXCOORD0, VERTEX_TEXCOORD1, VERTEX_TEXCOORD2, VERTEX_TEXCOORD3};
    for (int unit = 0; unit < 4; ++unit)
    {
        if (vertexFlags & texCoordFlags[unit])
        {
            // Sets are placed in unit order with no gaps, so a set 1 without set 0 lies straight
            // after the preceding fields.
            layout.m_TexCoords[unit] = offset;
            offset += 8;
        }
    }
    layout.m_nSize = offset;
    return layout;
}

STextureFilters MapTextureFilters(int minFilter, int magFilter, int mipFilter)
{
    // Anisotropic filtering is treated as linear; any other unknown value is neither linear nor
    // known.
    const bool minLinear = minFilter == FILTER_LINEAR || minFilter == FILTER_ANISOTROPIC;
    const bool magLinear = magFilter == FILTER_LINEAR || magFilter == FILTER_ANISOTROPIC;
    const bool minKnown = minLinear || minFilter == FILTER_POINT;
    const bool magKnown = magLinear || magFilter == FILTER_POINT;
    STextureFilters filters;
    // A point mip filter gives plain, non-mipmap filters.
    if (mipFilter == FILTER_POINT)
    {
        filters.m_nMin = minLinear ? GL_LINEAR : GL_NEAREST;
        filters.m_nMag = magLinear ? GL_LINEAR : GL_NEAREST;
    }
    else if ((mipFilter == FILTER_LINEAR || mipFilter == FILTER_ANISOTROPIC) && minKnown && magKnown)
    {
        // Linear min with point mag gives GL_LINEAR_MIPMAP_NEAREST; linear with linear gives
        // GL_LINEAR_MIPMAP_LINEAR.
        if (minLinear)
            filters.m_nMin = magLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST;
        else
            filters.m_nMin = magLinear ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST;
        filters.m_nMag = magLinear ? GL_LINEAR : GL_NEAREST;
    }
    // An unknown mip filter, or an unknown min or mag with a linear mip filter, leaves both at
    // GL_NEAREST.
    return filters;
}

GLenum MapComparison(int comparison)
{
    switch (comparison)
    {
    case CMP_NEVER:
        return GL_NEVER;
    case CMP_LESS:
        return GL_LESS;
    case CMP_LESS_EQUAL:
        return GL_LEQUAL;
    case CMP_EQUAL:
        return GL_EQUAL;
    case CMP_GREATER:
        return GL_GREATER;
    case CMP_NOT_EQUAL:
        return GL_NOTEQUAL;
    case CMP_GREATER_EQUAL:
        return GL_GEQUAL;
    case CMP_ALWAYS:
        return GL_ALWAYS;
    default:
        // Values outside the table are cast and passed through unchanged.
        return static_cast<GLenum>(comparison);
    }
}

GLenum MapSourceBlend(int factor)
{
    // The source table takes the destination colour and alpha saturation, the destination table
    // the source colour, so a factor known to only one gives NO_GL_MAPPING from the other.
    switch (factor)
    {
    case BLEND_ZERO:
        return GL_ZERO;
    case BLEND_ONE:
        return GL_ONE;
    case BLEND_DEST_COLOR:
        return GL_DST_COLOR;
    case BLEND_INV_DEST_COLOR:
        return GL_ONE_MINUS_DST_COLOR;
    case BLEND_SRC_ALPHA:
        return GL_SRC_ALPHA;
    case BLEND_INV_SRC_ALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case BLEND_DEST_ALPHA:
        return GL_DST_ALPHA;
    case BLEND_INV_DEST_ALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    case BLEND_SRC_ALPHA_SAT:
        return GL_SRC_ALPHA_SATURATE;
    default:
        return NO_GL_MAPPING;
    }
}

GLenum MapDestBlend(int factor)
{
    switch (factor)
    {
    case BLEND_ZERO:
        return GL_ZERO;
    case BLEND_ONE:
        return GL_ONE;
    case BLEND_SRC_ALPHA:
        return GL_SRC_ALPHA;
    case BLEND_INV_SRC_ALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case BLEND_DEST_ALPHA:
        return GL_DST_ALPHA;
    case BLEND_INV_DEST_ALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    case BLEND_SRC_COLOR:
        return GL_SRC_COLOR;
    case BLEND_INV_SRC_COLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    default:
        return NO_GL_MAPPING;
    }
}

GLint MapAddressMode(int mode)
{
    return mode == 1 ? GL_REPEAT : GL_CLAMP;
}

GLenum MapSwitch(int state)
{
    switch (state)
    {
    case RS_DEPTH_TEST:
        return GL_DEPTH_TEST;
    case RS_ALPHA_BLEND:
        return GL_BLEND;
    case RS_LIGHTING:
        return GL_LIGHTING;
    case RS_FOG:
        return GL_FOG;
    case RS_NORMALIZE:
        return GL_NORMALIZE;
    case RS_STENCIL_TEST:
        return GL_STENCIL_TEST;
    case RS_VERTEX_COLOR_MATERIAL:
        return GL_COLOR_MATERIAL;
    case RS_ALPHA_TEST:
        return GL_ALPHA_TEST;
    case RS_DITHER:
        return GL_DITHER;
    default:
        return 0;
    }
}

GLenum MapFogMode(int mode)
{
    switch (mode)
    {
    case FOG_LINEAR:
        return GL_LINEAR;
    case FOG_EXPONENTIAL:
        return GL_EXP;
    case FOG_EXPONENTIAL_SQUARED:
        return GL_EXP2;
    default:
        return 0;
    }
}

GLenum MapMaterialFace(int face)
{
    switch (face)
    {
    case 1:
        return GL_FRONT;
    case 2:
        return GL_BACK;
    case 3:
        return GL_FRONT_AND_BACK;
    default:
        return 0;
    }
}

GLenum MapMaterialSource(int source)
{
    switch (source)
    {
    case MATERIAL_SOURCE_EMISSIVE:
        return GL_EMISSION;
    case MATERIAL_SOURCE_AMBIENT:
        return GL_AMBIENT;
    case MATERIAL_SOURCE_DIFFUSE:
        return GL_DIFFUSE;
    case MATERIAL_SOURCE_SPECULAR:
        return GL_SPECULAR;
    default:
        return 0;
    }
}

GLenum MapStencilOp(int operation, bool wrapAvailable)
{
    switch (operation)
    {
    case STENCIL_KEEP:
        return GL_KEEP;
    case STENCIL_ZERO:
        return GL_ZERO;
    case STENCIL_INCREMENT_CLAMP:
        return GL_INCR;
    case STENCIL_REPLACE:
        return GL_REPLACE;
    case STENCIL_DECREMENT_CLAMP:
        return GL_DECR;
    case STENCIL_INVERT:
        return GL_INVERT;
    case STENCIL_INCREMENT_WRAP:
        return wrapAvailable ? GL_INCR_WRAP : GL_INCR;
    case STENCIL_DECREMENT_WRAP:
        return wrapAvailable ? GL_DECR_WRAP : GL_DECR;
    default:
        // An unknown operation keeps the stencil value unchanged.
        return GL_KEEP;
    }
}

GLenum MapTextureFunction(int operation)
{
    // Several operation numbers share one combiner function; 3, 4 and 5 all modulate and differ
    // only in the scale MapTextureScale gives.
    switch (operation)
    {
    case 0:
    case 1:
    case 2:
        return GL_REPLACE;
    case 3:
    case 4:
    case 5:
        return GL_MODULATE;
    case 6:
        return GL_ADD;
    case 7:
        return GL_ADD_SIGNED_ARB;
    case 8:
        return GL_SUBTRACT_ARB;
    case 9:
    case 10:
    case 11:
        return GL_INTERPOLATE_ARB;
    case 12:
        return GL_DOT3_RGB_ARB;
    default:
        return GL_MODULATE;
    }
}

GLfloat MapTextureScale(int operation)
{
    return operation == 4 || operation == 5 ? 2.0f : 1.0f;
}

GLenum MapTextureSource(int source)
{
    switch (source)
    {
    // 0 and any value outside the table read the previous stage, the same as 1.
    case 1:
        return GL_PREVIOUS_ARB;
    case 2:
        return GL_TEXTURE;
    case 3:
        return GL_CONSTANT_ARB;
    case 4:
    case 5:
        return GL_PRIMARY_COLOR_ARB;
    default:
        return GL_PREVIOUS_ARB;
    }
}

} // namespace Graphics
} // namespace Engine
