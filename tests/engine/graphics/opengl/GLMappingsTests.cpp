// The OpenGL driver's translation tables, checked without a context: what DrawPrimitive draws for
// each primitive type (elements and first element), where the vertex fields lie, the
// texture-filter mapping, and the tables of comparisons, blend factors, stencil operations and
// texture-stage operations. The same mappings are checked against a live context in the drawing
// and state tests.
#include "engine/graphics/DriverSteps.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/opengl/GLMappings.h"

#include <gtest/gtest.h>

using namespace Engine::Graphics;

namespace
{

// GetDrawRange turns a primitive count into the OpenGL mode, first element and element count of a
// single glDrawArrays. Lists scale both first and count by vertices per primitive: a line list at
// 2 with 5 lines starts at element 4 and draws 10, and a quad list at 3 with 2 quads starts at 12
// and draws 8. Strips and fans keep first as given and add the shared vertices: line strip count +
// 1, triangle strip and fan count + 2, so a fan at 1 with 4 triangles draws 6.
TEST(OpenGLMappings, DrawPrimitiveCountsPrimitivesAndStartsAtTheirFirstElement)
{
    // Inputs are the engine primitive type, first primitive and primitive count, then the expected
    // mode, first element and element count; the expected values are 64-bit so the overflow case
    // below can be stated exactly.
    struct SCase
    {
        int type, first, count;
        GLenum mode;
        int64_t firstElement, elements;
    };
    const SCase cases[] = {
        {PRIM_POINT_LIST, 3, 7, GL_POINTS, 3, 7},
        {PRIM_LINE_LIST, 2, 5, GL_LINES, 4, 10},
        {PRIM_LINE_STRIP, 0, 4, GL_LINE_STRIP, 0, 5},         // 4 lines: a strip of 5 vertices
        {PRIM_TRIANGLE_LIST, 2, 3, GL_TRIANGLES, 6, 9},       // glDrawArrays (GL_TRIANGLES, 6, 9)
        {PRIM_TRIANGLE_STRIP, 0, 10, GL_TRIANGLE_STRIP, 0, 12},
        {PRIM_TRIANGLE_FAN, 1, 4, GL_TRIANGLE_FAN, 1, 6},
        {PRIM_QUAD_LIST, 0, 5000, GL_QUADS, 0, 20000},        // one draw, not split into chunks
        {PRIM_QUAD_LIST, 3, 2, GL_QUADS, 12, 8},
    };
    for (const SCase& c : cases)
    {
        const SDrawRange range = GetDrawRange(c.type, c.first, c.count);
        EXPECT_TRUE(range.m_bValid) << c.type;
        EXPECT_EQ(range.m_nMode, c.mode) << c.type;
        EXPECT_EQ(range.m_nFirst, c.firstElement) << c.type;
        EXPECT_EQ(range.m_nElements, c.elements) << c.type;
    }
    // Type values 0 and 8 are no primitive type, so the range is marked invalid.
    EXPECT_FALSE(GetDrawRange(0, 0, 1).m_bValid);
    EXPECT_FALSE(GetDrawRange(8, 0, 1).m_bValid);
    // Counts that overflow an int stay exact (the driver then refuses the draw for its buffer).
    EXPECT_EQ(GetDrawRange(PRIM_QUAD_LIST, 0, 0x7FFFFFFF).m_nElements, int64_t(0x7FFFFFFF) * 4);
}

// GetVertexLayout gives each field's byte offset in flag order, -1 for a field the flags leave
// out, and the stride in m_nSize.
TEST(OpenGLMappings, VertexFieldsFollowInFlagOrder)
{
    // The render queue's vertices (flags 43, stride 28): position at 0, colour at 16 (after the
    // unused reciprocal w), unit 0's coordinates at 20.
    const SVertexLayout sprite = GetVertexLayout(VERTEX_FORMAT_SPRITE);
    EXPECT_EQ(sprite.m_nPosition, 0);
    EXPECT_EQ(sprite.m_nNormal, -1);
    EXPECT_EQ(sprite.m_nDiffuse, 16);
    EXPECT_EQ(sprite.m_nSpecular, -1);
    EXPECT_EQ(sprite.m_TexCoords[0], 20);
    EXPECT_EQ(sprite.m_TexCoords[1], -1);
    EXPECT_EQ(sprite.m_nSize, 28);

    // With every flag set the fields pack with no gaps: position 12 bytes, normal 12 (to 24),
    // diffuse 4 (to 28), specular 4 (to 32), then four 8-byte coordinate pairs at 32, 40, 48 and
    // 56, for a stride of 64.
    const SVertexLayout all = GetVertexLayout(VERTEX_POSITION | VERTEX_NORMAL | VERTEX_DIFFUSE | VERTEX_SPECULAR |
                                              VERTEX_TEXCOORD0 | VERTEX_TEXCOORD1 | VERTEX_TEXCOORD2 |
                                              VERTEX_TEXCOORD3);
    EXPECT_EQ(all.m_nPosition, 0);
    EXPECT_EQ(all.m_nNormal, 12);
    EXPECT_EQ(all.m_nDiffuse, 24);
    EXPECT_EQ(all.m_nSpecular, 28);
    EXPECT_EQ(all.m_TexCoords[0], 32);
    EXPECT_EQ(all.m_TexCoords[1], 40);
    EXPECT_EQ(all.m_TexCoords[2], 48);
    EXPECT_EQ(all.m_TexCoords[3], 56);
    EXPECT_EQ(all.m_nSize, 64);
}

// MapTextureFilters takes engine filter values for minification, magnification and mipmapping and
// returns the GL min and mag filters.
TEST(OpenGLMappings, FilterTableSetsBothFiltersAndLetsMagnificationChooseMipmapBlending)
{
    struct SCase
    {
        int min, mag, mip;
        GLint glMin, glMag;
    };
    // Without mipmaps (mip 1) a filter value of 2 or 3 gives GL_LINEAR and 1 gives GL_NEAREST,
    // each filter on its own; values such as 7 and 9 fall to GL_NEAREST. With mip 2 or 3 the two
    // behave alike: min 1 versus 2 or 3 picks NEAREST_ or LINEAR_ within a level, and a linear mag
    // turns on _MIPMAP_LINEAR, so min 1, mag 2, mip 2 gives GL_NEAREST_MIPMAP_LINEAR. A min of 0,
    // a mag of 4 or a mip of 0 or 4 drops both filters to GL_NEAREST.
    const SCase cases[] = {
        // No mipmaps.
        {1, 1, 1, GL_NEAREST, GL_NEAREST},
        {2, 1, 1, GL_LINEAR, GL_NEAREST},
        {3, 3, 1, GL_LINEAR, GL_LINEAR},
        {1, 2, 1, GL_NEAREST, GL_LINEAR},
        {7, 9, 1, GL_NEAREST, GL_NEAREST},
        // Mipmaps: min chooses the filter within a level, mag whether two levels are blended.
        {1, 1, 2, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST},
        {1, 2, 2, GL_NEAREST_MIPMAP_LINEAR, GL_LINEAR},
        {1, 3, 3, GL_NEAREST_MIPMAP_LINEAR, GL_LINEAR},
        {2, 1, 2, GL_LINEAR_MIPMAP_NEAREST, GL_NEAREST},
        {3, 1, 3, GL_LINEAR_MIPMAP_NEAREST, GL_NEAREST},
        {2, 2, 3, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR},
        {3, 3, 2, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR},
        // Any other combination.
        {0, 2, 2, GL_NEAREST, GL_NEAREST},
        {2, 4, 2, GL_NEAREST, GL_NEAREST},
        {2, 2, 0, GL_NEAREST, GL_NEAREST},
        {2, 2, 4, GL_NEAREST, GL_NEAREST},
    };
    // The three inputs are streamed into each failure message so a failing row can be found.
    for (const SCase& c : cases)
    {
        const STextureFilters filters = MapTextureFilters(c.min, c.mag, c.mip);
        EXPECT_EQ(filters.m_nMin, c.glMin) << c.min << " " << c.mag << " " << c.mip;
        EXPECT_EQ(filters.m_nMag, c.glMag) << c.min << " " << c.mag << " " << c.mip;
    }
}

TEST(OpenGLMappings, ComparisonsBlendFactorsAndSwitches)
{
    // Engine comparisons 1 to 8 index this table at i - 1, so the test fixes both the order and
    // that numbering.
    const GLenum comparisons[] = {GL_NEVER, GL_LESS, GL_LEQUAL, GL_EQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(MapComparison(i + 1), comparisons[i]);
    EXPECT_EQ(MapComparison(0x207), 0x207u); // passed unchanged

    EXPECT_EQ(MapSourceBlend(BLEND_SRC_ALPHA), GLenum(GL_SRC_ALPHA));
    EXPECT_EQ(MapDestBlend(BLEND_INV_SRC_ALPHA), GLenum(GL_ONE_MINUS_SRC_ALPHA));
    EXPECT_EQ(MapSourceBlend(BLEND_ZERO), GLenum(GL_ZERO));
    EXPECT_EQ(MapSourceBlend(BLEND_SRC_ALPHA_SAT), GLenum(GL_SRC_ALPHA_SATURATE));
    EXPECT_EQ(MapDestBlend(BLEND_SRC_COLOR), GLenum(GL_SRC_COLOR));
    EXPECT_EQ(MapDestBlend(BLEND_INV_SRC_COLOR), GLenum(GL_ONE_MINUS_SRC_COLOR));
    // Destination colour factors are not sources, saturation is not a destination.
    EXPECT_EQ(MapSourceBlend(BLEND_SRC_COLOR), NO_GL_MAPPING);
    EXPECT_EQ(MapDestBlend(BLEND_SRC_ALPHA_SAT), NO_GL_MAPPING);
    EXPECT_EQ(MapDestBlend(BLEND_DEST_COLOR), NO_GL_MAPPING);

    EXPECT_EQ(MapSwitch(RS_NORMALIZE), GLenum(GL_NORMALIZE));
    EXPECT_EQ(MapSwitch(RS_DITHER), GLenum(GL_DITHER));
    // Render states that have no GL enable switch, including 0 and -1, map to 0.
    for (int state : {0, 2, 5, 12, 13, -1})
        EXPECT_EQ(MapSwitch(state), 0u) << state;
    EXPECT_EQ(MapAddressMode(1), GL_REPEAT);
    EXPECT_EQ(MapAddressMode(2), GL_CLAMP);
    EXPECT_EQ(MapAddressMode(3), GL_CLAMP); // mirror clamps too
}

// MapStencilOp maps engine operations to GL, the second argument saying whether wrapping increment
// and decrement are available.
TEST(OpenGLMappings, StencilOperationsWrapOnlyWhereOpenGLCan)
{
    const GLenum withWrap[] = {GL_KEEP, GL_ZERO, GL_INCR, GL_REPLACE, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
    // Without wrap support the two wrapping operations fall back to the saturating GL_INCR and
    // GL_DECR; the other six map the same either way.
    const GLenum withoutWrap[] = {GL_KEEP, GL_ZERO, GL_INCR, GL_REPLACE, GL_DECR, GL_INVERT, GL_INCR, GL_DECR};
    // The tables are indexed at op - 1, so STENCIL_KEEP is operation 1 and STENCIL_DECREMENT_WRAP
    // the eighth.
    for (int op = STENCIL_KEEP; op <= STENCIL_DECREMENT_WRAP; ++op)
    {
        EXPECT_EQ(MapStencilOp(op, true), withWrap[op - 1]) << op;
        EXPECT_EQ(MapStencilOp(op, false), withoutWrap[op - 1]) << op;
    }
    // Values outside 1 to 8, here 0 and 9, become GL_KEEP.
    EXPECT_EQ(MapStencilOp(0, true), GLenum(GL_KEEP));
    EXPECT_EQ(MapStencilOp(9, true), GLenum(GL_KEEP));
}

TEST(OpenGLMappings, TextureStageOperationsAndSources)
{
    // The texture-stage operations 0 to 12 in order: three replaces, three modulates, add, signed
    // add, subtract, three interpolations and the dot product.
    const GLenum functions[] = {GL_REPLACE,       GL_REPLACE,       GL_REPLACE,          GL_MODULATE,        GL_MODULATE,
                                GL_MODULATE,      GL_ADD,           GL_ADD_SIGNED_ARB,   GL_SUBTRACT_ARB,    GL_INTERPOLATE_ARB,
                                GL_INTERPOLATE_ARB, GL_INTERPOLATE_ARB, GL_DOT3_RGB_ARB};
    for (int op = 0; op <= 12; ++op)
        EXPECT_EQ(MapTextureFunction(op), functions[op]) << op;
    // Operations 4 and 5 double (5 does not quadruple here).
    EXPECT_EQ(MapTextureScale(3), 1.0f);
    EXPECT_EQ(MapTextureScale(4), 2.0f);
    EXPECT_EQ(MapTextureScale(5), 2.0f);
    // Sources 4 and 5 both read the primary (vertex) colour.
    EXPECT_EQ(MapTextureSource(1), GLenum(GL_PREVIOUS_ARB));
    EXPECT_EQ(MapTextureSource(2), GLenum(GL_TEXTURE));
    EXPECT_EQ(MapTextureSource(3), GLenum(GL_CONSTANT_ARB));
    EXPECT_EQ(MapTextureSource(4), GLenum(GL_PRIMARY_COLOR_ARB));
    EXPECT_EQ(MapTextureSource(5), GLenum(GL_PRIMARY_COLOR_ARB));
}

// Fog modes, material faces and material sources each map a small range of engine values, and a
// value past that range, such as fog 4, face 0 or source 5, gives 0.
TEST(OpenGLMappings, FogMaterialFacesAndMaterialSources)
{
    EXPECT_EQ(MapFogMode(FOG_LINEAR), GLenum(GL_LINEAR));
    EXPECT_EQ(MapFogMode(FOG_EXPONENTIAL), GLenum(GL_EXP));
    EXPECT_EQ(MapFogMode(FOG_EXPONENTIAL_SQUARED), GLenum(GL_EXP2));
    EXPECT_EQ(MapFogMode(4), 0u);
    EXPECT_EQ(MapMaterialFace(1), GLenum(GL_FRONT));
    EXPECT_EQ(MapMaterialFace(2), GLenum(GL_BACK));
    EXPECT_EQ(MapMaterialFace(3), GLenum(GL_FRONT_AND_BACK));
    EXPECT_EQ(MapMaterialFace(0), 0u);
    EXPECT_EQ(MapMaterialSource(MATERIAL_SOURCE_EMISSIVE), GLenum(GL_EMISSION));
    EXPECT_EQ(MapMaterialSource(MATERIAL_SOURCE_AMBIENT), GLenum(GL_AMBIENT));
    EXPECT_EQ(MapMaterialSource(MATERIAL_SOURCE_DIFFUSE), GLenum(GL_DIFFUSE));
    EXPECT_EQ(MapMaterialSource(MATERIAL_SOURCE_SPECULAR), GLenum(GL_SPECULAR));
    EXPECT_EQ(MapMaterialSource(5), 0u);
}

} // namespace
