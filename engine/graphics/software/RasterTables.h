#pragma once
// The rasteriser's process-wide state: the byte lookup tables of the table path, the factor tables
// of the packed path, the texture row table of the triangle routine, and the path every routine
// takes. Written by InitRasterTables (and ReserveTextureRows) outside drawing, read by the routines.

#include <cstdint>

namespace Engine
{
namespace Graphics
{

// Entry i = min(i, 255): the saturated sum of two bytes.
extern uint8_t g_SatTable[512];
// Row a, column b: (a x (b + 1)) >> 8, written P(a, b).
extern uint8_t g_MulTable[256][256];
// Packed-path factors, four equal 16-bit words per entry: 512 - 2i, 2 (i + 1) and i + 1.
extern uint64_t g_InvAlpha2Table[256];
extern uint64_t g_Alpha2Table[256];
extern uint64_t g_AlphaTable[256];

enum class ERasterPath : int
{
    Table = 0,  // byte lookup tables
    Packed = 1, // 16-bit words
};

// The instruction sets the packed path can run on. All give the same results.
enum class EPackedKernels : int
{
    Portable = 0, // plain integer code
    Sse2 = 1,
    Avx2 = 2,
    Avx512 = 3, // AVX-512 BW
};

// Builds the lookup tables on the first call (the factor tables when the packed path is chosen),
// makes room for textures of 2048 rows, and picks the path from the processor's MMX feature
// (platform CPUID, so the platform's MMX-hiding switch selects the table path) on every call.
// Runs before the first draw; a routine called earlier builds the tables itself.
void InitRasterTables();

// Whether the tables exist.
bool RasterTablesReady();

// The path the routines take.
ERasterPath GetRasterPath();
// Forces a path (tests and benchmarks); the packed path builds its factor tables if needed.
void SetRasterPath(ERasterPath path);

// The instruction set of the packed path: AVX2 where the processor has it, else the widest it
// supports, unless forced.
EPackedKernels GetPackedKernels();
// Whether this processor (and build) can run `kernels`.
bool PackedKernelsSupported(EPackedKernels kernels);
// Forces the packed path's instruction set; false (nothing changed) when unsupported.
bool SetPackedKernels(EPackedKernels kernels);

// Grows the triangle routine's texture row table to at least `rows` rows. Called when a texture
// is created, never while drawing. False for a height the rasteriser cannot draw.
bool ReserveTextureRows(int rows);
// How many texture rows the table holds.
int GetTextureRowCapacity();

} // namespace Graphics
} // namespace Engine
