/*
 * Builds the particle library, the file manager and the device together, and tears them down with
 * the library shut down before its device goes.
 */
#include "engine/particles/ZeltParticleSystem.h"

namespace Engine
{
namespace Particles
{

CZeltParticleSystem::CZeltParticleSystem(Graphics::CGraphics* graphics)
    : m_pLibrary(std::make_unique<ZeltParticles::CZeltParticleLibrary>(
          ZeltParticles::IZeltParticleLibrary::FLAG_DEVICE_DECODES_IMAGES)),
      m_pFileManager(new CZeltFileManager(this)), m_pDevice(std::make_unique<CZeltGraphics_Engine>(graphics))
{
}

CZeltParticleSystem::~CZeltParticleSystem()
{
    ShutdownLibrary();
    m_pDevice.reset();
    // Other references may keep the manager alive after this system goes, so it is cut from its
    // owner before this reference is dropped.
    m_pFileManager->DetachOwner();
    m_pFileManager = nullptr;
}

void CZeltParticleSystem::Init()
{
    m_pLibrary->Init(m_pDevice.get());
}

void CZeltParticleSystem::DestroyTextures()
{
    m_pFileManager->DestroyTextures();
}

void CZeltParticleSystem::ShutdownLibrary()
{
    // A second call, or the destructor after an explicit shutdown, does nothing.
    if (!m_pLibrary)
        return;
    m_pLibrary->Done();
    m_pLibrary.reset();
}

} // namespace Particles
} // namespace Engine
