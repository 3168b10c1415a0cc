#include "engine/particles/ZeltFile.h"

namespace Engine
{
namespace Particles
{

CZeltFile::CZeltFile(const char* path, ZeltParticles::IZeltFile* file)
    : CManagedObject(path), m_pFile(file), m_Path(path)
{
}

CZeltFile::~CZeltFile() = default;

} // namespace Particles
} // namespace Engine
