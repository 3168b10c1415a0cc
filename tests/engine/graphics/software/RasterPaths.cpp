/*
 * Builds the list of paths a test can run the rasteriser on, and records and restores the global
 * path and packed-kernel choice around a test. AvailablePaths and the guard both call
 * InitRasterTables first, so the guard records the choice as that call leaves it. Select sets both
 * globals, and that choice holds until another Select or the guard's destructor.
 */
#include "RasterPaths.h"

using namespace Engine::Graphics;

namespace RasterModel
{

void CPathCase::Select() const
{
    SetRasterPath(ePath);
    SetPackedKernels(eKernels);
}

std::vector<CPathCase> AvailablePaths()
{
    InitRasterTables();
    std::vector<CPathCase> paths = {{"table", EPath::Table, ERasterPath::Table, EPackedKernels::Portable}};
    const std::pair<EPackedKernels, const char*> kernels[] = {{EPackedKernels::Portable, "packed/portable"},
                                                               {EPackedKernels::Sse2, "packed/sse2"},
                                                               {EPackedKernels::Avx2, "packed/avx2"},
                                                               {EPackedKernels::Avx512, "packed/avx512"}};
    // A packed case is added only for kernel sets that PackedKernelsSupported accepts on this
    // processor, in the order listed after the table case.
    for (const auto& [k, name] : kernels)
        if (PackedKernelsSupported(k))
            paths.push_back({name, EPath::Packed, ERasterPath::Packed, k});
    return paths;
}

CPathGuard::CPathGuard()
{
    InitRasterTables();
    m_ePath = GetRasterPath();
    m_eKernels = GetPackedKernels();
}

CPathGuard::~CPathGuard()
{
    SetRasterPath(m_ePath);
    SetPackedKernels(m_eKernels);
}

} // namespace RasterModel
