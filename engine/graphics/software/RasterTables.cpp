#include "engine/graphics/software/RasterTables.h"

#include "engine/graphics/software/Rasteriser.h"
#include "engine/graphics/software/SpanKernels.h"
#include "platform/kernel/SystemInfo.h"

#include <cstring>
#include <vector>

namespace Engine
{
namespace Graphics
{

uint8_t g_SatTable[512];
uint8_t g_MulTable[256][256];
uint64_t g_InvAlpha2Table[256];
uint64_t g_Alpha2Table[256];
uint64_t g_AlphaTable[256];

namespace
{
constexpr DWORD CPUID_FEATURES = 1;
constexpr DWORD FEATURE_MMX = 1u << 23; // EDX of the feature leaf
constexpr int INITIAL_TEXTURE_ROWS = 2048;

bool g_bTablesReady = false;
bool g_bFactorTablesReady = false;
ERasterPath g_ePath = ERasterPath::Table;
EPackedKernels g_ePackedKernels = EPackedKernels::Portable;
bool g_bPackedKernelsChosen = false;

// The row table starts with room for INITIAL_TEXTURE_ROWS rows and is replaced by a larger one
// only from ReserveTextureRows.
const uint32_t* g_InitialRows[INITIAL_TEXTURE_ROWS];
std::vector<const uint32_t*> g_GrownRows;
const uint32_t** g_pRows = g_InitialRows;
int g_nRowCapacity = INITIAL_TEXTURE_ROWS;
// What the row table holds now; a triangle of the same texture skips the refill.
const uint32_t* g_pRowsTexels = nullptr;
int g_nRowsWidth = 0;
int g_nRowsFilled = 0;

uint64_t FourWords(uint32_t word)
{
    const uint64_t w = word & 0xFFFFu;
    return w | (w << 16) | (w << 32) | (w << 48);
}

void BuildFactorTables()
{
    if (g_bFactorTablesReady)
        return;
    for (uint32_t i = 0; i < 256; ++i)
    {
        g_InvAlpha2Table[i] = FourWords(512 - 2 * i);
        g_Alpha2Table[i] = FourWords(2 * (i + 1));
        g_AlphaTable[i] = FourWords(i + 1);
    }
    g_bFactorTablesReady = true;
}

void BuildByteTables()
{
    for (int i = 0; i < 512; ++i)
        g_SatTable[i] = static_cast<uint8_t>(i < 255 ? i : 255);
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b)
            g_MulTable[a][b] = static_cast<uint8_t>((a * (b + 1)) >> 8);
}

bool ProcessorHasMmx()
{
    DWORD registers[4];
    Platform::CpuId(CPUID_FEATURES, registers);
    return (registers[3] & FEATURE_MMX) != 0;
}

const CSpanKernels* PackedSet(EPackedKernels kernels)
{
    switch (kernels)
    {
    case EPackedKernels::Portable:
        return &GetPortableSpanKernels();
    case EPackedKernels::Sse2:
        return GetSse2SpanKernels();
    case EPackedKernels::Avx2:
        return GetAvx2SpanKernels();
    case EPackedKernels::Avx512:
        return GetAvx512SpanKernels();
    }
    return nullptr;
}

// The instruction set the packed path runs on unless told otherwise. AVX2 comes first: on the
// processors measured, 512-bit registers blend alpha no faster (the multiplies and shifts have
// fewer ports at that width) and lose where rows start off a cache-line boundary.
EPackedKernels PreferredPackedKernels()
{
    for (EPackedKernels k : {EPackedKernels::Avx2, EPackedKernels::Avx512, EPackedKernels::Sse2})
        if (PackedKernelsSupported(k))
            return k;
    return EPackedKernels::Portable;
}

void EnsureTables()
{
    if (!g_bTablesReady)
        InitRasterTables();
}
} // namespace

void InitRasterTables()
{
    if (!g_bTablesReady)
    {
        BuildByteTables();
        g_bTablesReady = true;
    }
    if (!g_bPackedKernelsChosen)
    {
        g_ePackedKernels = PreferredPackedKernels();
        g_bPackedKernelsChosen = true;
    }
    g_ePath = ProcessorHasMmx() ? ERasterPath::Packed : ERasterPath::Table;
    if (g_ePath == ERasterPath::Packed)
        BuildFactorTables();
}

bool RasterTablesReady()
{
    return g_bTablesReady;
}

ERasterPath GetRasterPath()
{
    return g_ePath;
}

void SetRasterPath(ERasterPath path)
{
    EnsureTables();
    g_ePath = path;
    if (path == ERasterPath::Packed)
        BuildFactorTables();
}

EPackedKernels GetPackedKernels()
{
    EnsureTables();
    return g_ePackedKernels;
}

bool PackedKernelsSupported(EPackedKernels kernels)
{
    if (PackedSet(kernels) == nullptr)
        return false;
#if defined(__x86_64__) || defined(__i386__)
    // May run from a static initialiser, before the compiler's own feature probe.
    __builtin_cpu_init();
    switch (kernels)
    {
    case EPackedKernels::Portable:
        return true;
    case EPackedKernels::Sse2:
        return __builtin_cpu_supports("sse2");
    case EPackedKernels::Avx2:
        return __builtin_cpu_supports("avx2");
    case EPackedKernels::Avx512:
        return __builtin_cpu_supports("avx512bw");
    }
    return false;
#else
    return kernels == EPackedKernels::Portable;
#endif
}

bool SetPackedKernels(EPackedKernels kernels)
{
    EnsureTables();
    if (!PackedKernelsSupported(kernels))
        return false;
    g_ePackedKernels = kernels;
    return true;
}

const CSpanKernels& GetActiveSpanKernels()
{
    EnsureTables();
    if (g_ePath == ERasterPath::Table)
        return GetTableSpanKernels();
    return *PackedSet(g_ePackedKernels);
}

bool ReserveTextureRows(int rows)
{
    if (rows < 0 || rows >= MAX_TEXTURE_SIZE)
        return false;
    if (rows <= g_nRowCapacity)
        return true;
    g_GrownRows.assign(static_cast<size_t>(rows), nullptr);
    g_pRows = g_GrownRows.data();
    g_nRowCapacity = rows;
    g_pRowsTexels = nullptr;
    g_nRowsFilled = 0;
    return true;
}

int GetTextureRowCapacity()
{
    return g_nRowCapacity;
}

const uint32_t* const* FillTextureRowTable(const uint32_t* texels, int width, int height)
{
    if (height > g_nRowCapacity)
        return nullptr;
    // A row's start depends only on the base and the width, so rows filled for the same texels
    // and width stay right.
    if (texels != g_pRowsTexels || width != g_nRowsWidth)
    {
        g_pRowsTexels = texels;
        g_nRowsWidth = width;
        g_nRowsFilled = 0;
    }
    for (int i = g_nRowsFilled; i < height; ++i)
        g_pRows[i] = texels + static_cast<ptrdiff_t>(i) * width;
    if (height > g_nRowsFilled)
        g_nRowsFilled = height;
    return g_pRows;
}

void CopySpan(uint32_t* target, const uint32_t* source, int count, uint32_t)
{
    std::memcpy(target, source, static_cast<size_t>(count) * sizeof(uint32_t));
}

} // namespace Graphics
} // namespace Engine
