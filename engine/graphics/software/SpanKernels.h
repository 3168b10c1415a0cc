#pragma once
// The inner loops of the rasteriser: one loop per blend mode, modulation and path, each working
// on a run of consecutive target pixels. The routines pick one set per call and feed it rows
// (blits) or gathered texels (stretches and triangles).

#include "engine/graphics/software/RasterTables.h"

#include <cstddef>
#include <cstdint>

namespace Engine
{
namespace Graphics
{

// target[i] = blend(target[i], colour) for i < count; the colour is the source, never modulated.
using FillSpanFunction = void (*)(uint32_t* target, int count, uint32_t colour);
// target[i] = blend(target[i], source[i]) for i < count; the modulated variants modulate every
// source pixel by `colour` first, the others ignore it.
using BlendSpanFunction = void (*)(uint32_t* target, const uint32_t* source, int count, uint32_t colour);

// The blend of a rectangle: `rows` rows of `count` pixels, the target's rows `targetPitch` bytes
// apart, the source's `sourcePitch` pixels apart; each row as the span loop of the same mode would
// blend it. One call per rectangle keeps the per-call set-up and the tail out of the row loop.
using BlendRowsFunction = void (*)(uint32_t* target, ptrdiff_t targetPitch, const uint32_t* source,
                                   ptrdiff_t sourcePitch, int count, int rows, uint32_t colour);

struct CSpanKernels
{
    FillSpanFunction Fill[5];          // by blend mode
    BlendSpanFunction Blend[5][2];     // by blend mode, then unmodulated / modulated
    BlendRowsFunction BlendRows[5][2]; // the same pairs, rectangle by rectangle
};

// The rectangle loop of a set that has none of its own: the span loop row by row. Private to
// each file that uses it, as the vector sets' loops are.
namespace
{
template <BlendSpanFunction Blend>
void BlendRowsBySpans(uint32_t* target, ptrdiff_t targetPitch, const uint32_t* source, ptrdiff_t sourcePitch,
                      int count, int rows, uint32_t colour)
{
    for (int j = 0; j < rows; ++j, source += sourcePitch)
    {
        Blend(target, source, count, colour);
        target = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(target) + targetPitch);
    }
}
} // namespace

// The sets of each path and instruction set; the vector sets are null where the build or the
// processor lacks them.
const CSpanKernels& GetTableSpanKernels();
const CSpanKernels& GetPortableSpanKernels();
const CSpanKernels* GetSse2SpanKernels();
const CSpanKernels* GetAvx2SpanKernels();
const CSpanKernels* GetAvx512SpanKernels();

// The set the routines use now (path and instruction set as chosen in RasterTables.h). Builds the
// tables when nobody did.
const CSpanKernels& GetActiveSpanKernels();

// Copies `count` pixels (the unmodulated Copy loop of both paths).
void CopySpan(uint32_t* target, const uint32_t* source, int count, uint32_t colour);

// The triangle routine's texture row table: the start of texel row i at index i, for the texture
// it was last filled for. Returns null when the texture is taller than the table.
const uint32_t* const* FillTextureRowTable(const uint32_t* texels, int width, int height);

} // namespace Graphics
} // namespace Engine
