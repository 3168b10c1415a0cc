#pragma once
// The software rasteriser: the pixel routines the software graphics driver draws with (solid fill,
// one-to-one blit, stretched blit, affine textured triangle), the five blend modes with their exact
// integer arithmetic, and the lookup tables behind them (RasterTables.h). Every routine has two
// paths: the packed path (16-bit words, four per pixel; chosen when the processor reports MMX and
// run on the vector instructions it has, RasterTables.h) and the table path (byte lookup tables),
// whose results differ for the Copy and Alpha modes. The dispatcher that turns vertex data into calls of
// these routines is in PrimitiveDispatch.h.
//
// Depends on platform/ only (CPUID). Knows nothing of the graphics driver object: the driver hands
// in plain target and texture records. Nothing here allocates while drawing.

#include <cstddef>
#include <cstdint>

namespace Engine
{
namespace Graphics
{

// How a source pixel is combined with the target pixel.
enum class EBlendMode : int
{
    Copy = 0,
    Add = 1,
    PremultipliedAlpha = 2,
    Alpha = 3,
    AddAlpha = 4,
};

constexpr int BLEND_MODE_COUNT = 5;

// The blend mode of a draw call from the blending switch and the blend-factor pair (engine
// numbering: 2 one, 5 source alpha, 6 inverse source alpha). Anything unlisted copies.
EBlendMode BlendModeFromState(bool blending, int sourceFactor, int destinationFactor);

// A 32-bit drawing surface. Bytes of a pixel by address: 0, 1, 2, then alpha. Every render target
// brings its own size and pitch; the routines never touch a byte outside width x height.
struct CRasterTarget
{
    uint8_t* pBits = nullptr; // pixel (0, 0)
    ptrdiff_t nPitch = 0;     // bytes from one row to the next (may be negative or exceed width x 4)
    int nWidth = 0;
    int nHeight = 0;

    // Pixels present, a size of 1 .. 2^28 a side, a pitch that holds a row, 4-byte alignment.
    bool IsValid() const;
};

// Texels in the target's byte order, rows packed (the width is the pitch).
struct CRasterTexture
{
    const uint32_t* pTexels = nullptr;
    int nWidth = 0;
    int nHeight = 0;

    // Texels present and a size in 1 .. MAX_TEXTURE_SIZE - 1 in both directions (so that every
    // 16.16 texel coordinate fits 32 bits).
    bool IsValid() const;
};

constexpr int MAX_TEXTURE_SIZE = 32768;

// A triangle corner: position in pixels, texture coordinates in texels.
struct CRasterPoint
{
    float x = 0;
    float y = 0;
    float u = 0;
    float v = 0;
};

// The colour that leaves texels unmodulated.
constexpr uint32_t RASTER_NO_MODULATION = 0xFFFFFFFFu;

// Pixel coverage, common to all routines: a span from a to b covers the pixels whose centres lie
// in [a, b). Corners are in pixels; a colour other than RASTER_NO_MODULATION modulates every texel
// (FillRect never modulates: its colour is the source). Degenerate or off-target shapes draw
// nothing; so do invalid records and non-finite coordinates.

// Fills the rectangle (x0, y0) - (x1, y1) with `colour` blended by `mode`.
void FillRect(const CRasterTarget& target, float x0, float y0, float x1, float y1, EBlendMode mode,
              uint32_t colour);

// Draws texels one-to-one; (u0, v0) is the 16.16 texel coordinate of the corner (x0, y0). Pixels
// whose texel falls outside the texture are not drawn.
void BlitRect(const CRasterTarget& target, const CRasterTexture& texture, float x0, float y0, float x1,
              float y1, int32_t u0, int32_t v0, EBlendMode mode, uint32_t colour);

// Draws the texel rectangle (u0, v0) - (u1, v1) (16.16) scaled onto (x0, y0) - (x1, y1), nearest
// texel. Pixels whose texel falls outside the texture are not drawn.
void StretchRect(const CRasterTarget& target, const CRasterTexture& texture, float x0, float y0, float x1,
                 float y1, int32_t u0, int32_t v0, int32_t u1, int32_t v1, EBlendMode mode, uint32_t colour);

// Draws an affine-textured triangle, nearest texel. Along each row the texture coordinates are
// kept between those of the row's two edge points and inside the texture. The texture must fit
// the row table (ReserveTextureRows); a taller one draws nothing.
void DrawTriangle(const CRasterTarget& target, const CRasterTexture& texture, const CRasterPoint& p0,
                  const CRasterPoint& p1, const CRasterPoint& p2, EBlendMode mode, uint32_t colour);

} // namespace Graphics
} // namespace Engine
