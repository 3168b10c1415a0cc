#pragma once
// A running effect as the engine drives it: the library's emitter with the time it started at, the
// position and emitting flag its owner sets, and the end-of-life rule of its file (finished once
// it has had no particles for longer than the file's finish timeout). A creation delegate sees
// every new particle and may change it.
//
// Depends on the particle library's emitter interface. Main thread only.

#include "engine/core/Referenced.h"
#include "particles/ZeltParticles.h"

#include <memory>

namespace Engine
{
namespace Particles
{

class CZeltFile;

// Sees every particle an emitter creates; what it leaves in the record is what the particle takes.
class IZeltParticleEmitterCreationDelegate
{
public:
    virtual void OnParticleCreated(ZeltParticles::ParticleCreationRecord& record) = 0;

protected:
    ~IZeltParticleEmitterCreationDelegate() {}
};

class CZeltParticleEmitter : public CReferenced
{
public:
    // Takes the library's emitter over; started at `time` (seconds of the owner's clock). The file
    // that made it releases the library's emitter when it goes first.
    CZeltParticleEmitter(CZeltFile* file, ZeltParticles::IZeltParticleEmitter* emitter, float time);
    ~CZeltParticleEmitter() override;
    CZeltParticleEmitter(const CZeltParticleEmitter&) = delete;
    CZeltParticleEmitter& operator=(const CZeltParticleEmitter&) = delete;

    // Null clears the library emitter's creation callback.
    void SetCreationDelegate(IZeltParticleEmitterCreationDelegate* delegate);
    IZeltParticleEmitterCreationDelegate* GetCreationDelegate() const { return m_pCreationDelegate; }

    // Null once its file is gone.
    ZeltParticles::IZeltParticleEmitter* GetEmitter() const { return m_pEmitter.get(); }
    CZeltFile* GetFile() const { return m_pFile; }

    void SetPosition(float x, float y, float z)
    {
        m_Position[0] = x;
        m_Position[1] = y;
        m_Position[2] = z;
    }
    const float* GetPosition() const { return m_Position; }
    void SetEmitting(bool emitting) { m_bEmitting = emitting; }
    bool IsEmitting() const { return m_bEmitting; }
    bool IsFinished() const { return m_bFinished; }
    // Whether the last RenderEmitters of its file drew some particle.
    bool IsDrawn() const { return m_bDrawn; }
    float GetStartTime() const { return m_fStartTime; }
    // Starts the emitter's own time again at `time` (seconds of the owner's clock); the finish
    // rule counts from there too, as from its creation.
    void SetStartTime(float time)
    {
        m_fStartTime = time;
        m_fLastAliveTime = time;
    }
    float GetLastAliveTime() const { return m_fLastAliveTime; }

private:
    friend class CZeltFile;

    // The library emitter is released: its file goes.
    void Detach();
    static void OnCreation(ZeltParticles::ParticleCreationRecord* record, void* context);

    IZeltParticleEmitterCreationDelegate* m_pCreationDelegate = nullptr;
    std::unique_ptr<ZeltParticles::IZeltParticleEmitter> m_pEmitter;
    bool m_bFinished = false;
    float m_fStartTime;
    float m_fLastAliveTime;
    bool m_bDrawn = false;
    float m_Position[3] = {};
    bool m_bEmitting = true;
    CZeltFile* m_pFile;
};

} // namespace Particles
} // namespace Engine
