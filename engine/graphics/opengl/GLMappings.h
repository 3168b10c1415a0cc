#pragma once
// How the engine's numbering of primitives, vertex fields, filters, comparisons, blend factors,
// switches, stencil operations and texture-stage operations turns into OpenGL's. Pure functions:
// the driver calls them with a context current, the tests without one.

#include "engine/graphics/opengl/GLEntryPoints.h"

#include <cstdint>

namespace Engine
{
namespace Graphics
{

// What a DrawPrimitive of `count` primitives from primitive `first` draws: the OpenGL mode, the
// first element (vertex or index) and the element count. `valid` is false for an unknown type.
struct SDrawRange
{
    GLenum m_nMode = GL_POINTS;
    int64_t m_nFirst = 0;
    int64_t m_nElements = 0;
    bool m_bValid = false;
};
SDrawRange GetDrawRange(int type, int first, int count);

// Where the fields of a vertex format lie: byte offsets from the vertex's start, -1 for a field
// the flags leave out, and the bytes of the fields together.
struct SVertexLayout
{
    int m_nPosition = -1;
    int m_nNormal = -1;
    int m_nDiffuse = -1;
    int m_nSpecular = -1;
    int m_TexCoords[4] = {-1, -1, -1, -1};
    int m_nSize = 0;
};
SVertexLayout GetVertexLayout(int vertexFlags);

// The minification and magnification filters of SetTextureFiltering (min, mag, mip); on this
// driver the mag value also chooses whether two mipmap levels are blended.
struct STextureFilters
{
    GLint m_nMin = GL_NEAREST;
    GLint m_nMag = GL_NEAREST;
};
STextureFilters MapTextureFilters(int minFilter, int magFilter, int mipFilter);

// Comparisons 1 to 8; other values pass unchanged.
GLenum MapComparison(int comparison);
// What a mapping gives for a value outside its table.
constexpr GLenum NO_GL_MAPPING = 0xFFFFFFFF;

// Blend factors of the source and of the destination; NO_GL_MAPPING for a value outside the tables
// (the driver then leaves the blend function as it is).
GLenum MapSourceBlend(int factor);
GLenum MapDestBlend(int factor);
// Address mode 1 repeats; every other value clamps.
GLint MapAddressMode(int mode);
// The capability a gSwitch state enables, 0 for states without one (2, depth writing, goes to
// glDepthMask instead).
GLenum MapSwitch(int state);
// Fog modes 1 to 3; 0 for others.
GLenum MapFogMode(int mode);
// Material faces 1 to 3; 0 for others.
GLenum MapMaterialFace(int face);
// The colour-material parameter of a material source (EMaterialSource); 0 for others.
GLenum MapMaterialSource(int source);
// Stencil operations (EStencilOp); the wrapping ones saturate where `wrapAvailable` is false
// (OpenGL before 1.4 without GL_EXT_stencil_wrap). GL_KEEP for other values.
GLenum MapStencilOp(int operation, bool wrapAvailable);
// The combiner function of texture-stage operations 0 to 12; GL_MODULATE for others.
GLenum MapTextureFunction(int operation);
// The combiner's scale: 2 for operations 4 and 5, else 1.
GLfloat MapTextureScale(int operation);
// Texture-stage sources 1 to 4 (1 previous, 2 texture, 3 constant, 4 vertex colour). Source 5,
// the specular colour, is added after texturing in OpenGL and cannot feed a combiner: it reads the
// vertex colour. Other values read the previous stage.
GLenum MapTextureSource(int source);

} // namespace Graphics
} // namespace Engine
