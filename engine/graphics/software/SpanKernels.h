#pragma once
// The inner loops of the rasteriser: one loop per blend mode, modulation and path, each working
// on a run of consecutive target pixels. The routines pick one set per call and feed it rows
// (blits) or gathered texels (stretches and triangles).

#include "engine/graphics/software/RasterTables.h"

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

struct CSpanKernels
{
    FillSpanFunction Fill[5];        // by blend mode
    BlendSpanFunction Blend[5][2];   // by blend mode, then unmodulated / modulated
};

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
