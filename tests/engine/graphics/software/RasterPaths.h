#pragma once
// Every path the rasteriser can take on this machine (the table path, then the packed path on
// each instruction set the processor runs), and a guard that restores the choice after a test.

#include "RasterModel.h"

#include "engine/graphics/software/RasterTables.h"

#include <string>
#include <vector>

namespace RasterModel
{

struct CPathCase
{
    std::string name;
    EPath eModelPath;
    Engine::Graphics::ERasterPath ePath;
    Engine::Graphics::EPackedKernels eKernels;

    // Makes the routines take this path.
    void Select() const;
};

std::vector<CPathCase> AvailablePaths();

class CPathGuard
{
public:
    CPathGuard();
    ~CPathGuard();

private:
    Engine::Graphics::ERasterPath m_ePath;
    Engine::Graphics::EPackedKernels m_eKernels;
};

} // namespace RasterModel
