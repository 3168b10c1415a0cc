#pragma once
// An effect file as the engine shares it: the library's loaded file under its resource name, with
// the running emitters made from its definitions. The file manager (ZeltFileManager.h) loads each
// path once; the local managers of the files' owners drive the emitters each frame:
// UpdateFinished, RemoveFinishedEmitters, Prepare, Move and, when drawing, RenderEmitters. An
// emitter's own time is the owner's time minus the time it started at.
//
// Depends on the particle library's file and emitter interfaces and the named object managers.
// Main thread only.

#include "engine/core/ObjectManager.h"
#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "engine/particles/ZeltParticleEmitter.h"
#include "particles/ZeltParticles.h"

#include <memory>
#include <vector>

namespace Engine
{
namespace Particles
{

class CZeltFile : public CReferenced, public CManagedObject
{
public:
    // An emitter is finished once it has had no particles for longer than this (seconds).
    static constexpr float FINISH_TIMEOUT = 0.2f;

    // Takes the library's file over.
    CZeltFile(const char* path, ZeltParticles::IZeltFile* file);
    // Emitters still held elsewhere lose their library emitters before the library's file goes.
    ~CZeltFile() override;

    // A new emitter of the definition `name`, started at `time` and kept in the emitter list.
    // Throws the library's CZeltException "Unable to find Zelt emitter '%s'" for a name the file
    // does not define.
    ref_ptr<CZeltParticleEmitter> CreateEmitter(const char* name, float time);
    // Takes every entry of the emitter out of the list, then drops the caller's reference.
    void RemoveEmitter(ref_ptr<CZeltParticleEmitter>& emitter);
    // Every emitter at its own time, at its position, emitting as its flag says.
    void Move(float time, float timeStep);
    // Every emitter's particles move by the time step.
    void Prepare(float time, float timeStep);
    // Draws every emitter and notes whether it drew some particle.
    void RenderEmitters();
    // An emitter with particles was alive at `time`; one without any for longer than the finish
    // timeout is finished.
    void UpdateFinished(float time);
    // Takes the finished emitters out of the list, keeping the order of the others.
    void RemoveFinishedEmitters();

    // The textures of the shapes the file's layers use and the bitmaps of its embedded images
    // (the library's CreateTextures). A refusal (a picture that cannot become a texture, "Can't
    // create shape texture") goes on after a log line naming the file, where it was found, what
    // was wrong and the device's result.
    void CreateTextures();

    ZeltParticles::IZeltFile* GetZeltFile() const { return m_pFile.get(); }
    const CString& GetPath() const { return m_Path; }
    float GetFinishTimeout() const { return m_fFinishTimeout; }
    void SetFinishTimeout(float seconds) { m_fFinishTimeout = seconds; }
    const std::vector<ref_ptr<CZeltParticleEmitter>>& GetEmitters() const { return m_Emitters; }

private:
    friend class CZeltParticleEmitter;

    std::unique_ptr<ZeltParticles::IZeltFile> m_pFile;
    CString m_Path;
    float m_fFinishTimeout = FINISH_TIMEOUT;
    std::vector<ref_ptr<CZeltParticleEmitter>> m_Emitters;
    // Every live emitter made here, listed or not (they list and unlist themselves).
    std::vector<CZeltParticleEmitter*> m_Made;
};

// Inside a handler of an exception of the particle library or the engine that stopped work on the
// effect file `path`: the log line "<reader> : FAILED : <the file, where it was found> : <the
// message>", with the device's result for a graphics exception. The exception goes on unchanged
// with the handler's rethrow.
void LogZeltRefusal(const char* reader, const char* path);

} // namespace Particles
} // namespace Engine
