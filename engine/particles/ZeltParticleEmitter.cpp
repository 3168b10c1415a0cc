/*
 * Keeps each engine emitter in its file's m_Made list from construction to destruction, and routes
 * the library's C-style creation callback, through the context pointer, to the emitter's delegate.
 */
#include "engine/particles/ZeltParticleEmitter.h"

#include "engine/particles/ZeltFile.h"

namespace Engine
{
namespace Particles
{

CZeltParticleEmitter::CZeltParticleEmitter(CZeltFile* file, ZeltParticles::IZeltParticleEmitter* emitter, float time)
    : m_pEmitter(emitter), m_fStartTime(time), m_fLastAliveTime(time), m_pFile(file)
{
    if (m_pFile)
        m_pFile->m_Made.push_back(this);
}

CZeltParticleEmitter::~CZeltParticleEmitter()
{
    if (m_pFile)
        std::erase(m_pFile->m_Made, this);
}

void CZeltParticleEmitter::Detach()
{
    m_pEmitter.reset();
    // With the file pointer cleared, the destructor no longer erases this emitter from the list of
    // a file that is gone.
    m_pFile = nullptr;
}

void CZeltParticleEmitter::SetCreationDelegate(IZeltParticleEmitterCreationDelegate* delegate)
{
    m_pCreationDelegate = delegate;
    // A null delegate also passes a null callback and context, so the library stops calling
    // OnCreation.
    if (m_pEmitter)
        m_pEmitter->SetCreationCallback(delegate ? &CZeltParticleEmitter::OnCreation : nullptr,
                                        delegate ? this : nullptr);
}

void CZeltParticleEmitter::OnCreation(ZeltParticles::ParticleCreationRecord* record, void* context)
{
    auto* emitter = static_cast<CZeltParticleEmitter*>(context);
    if (emitter->m_pCreationDelegate && record)
        emitter->m_pCreationDelegate->OnParticleCreated(*record);
}

} // namespace Particles
} // namespace Engine
