#pragma once
// An effect file as the engine shares it: the library's loaded file under its resource name, with
// the running emitters made from its definitions. The file manager (ZeltFileManager.h) loads each
// path once; local managers drive the emitters of the files their owner holds.
//
// Depends on the particle library's file interface and the named object managers. Main thread
// only.

#include "engine/core/ObjectManager.h"
#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "particles/ZeltParticles.h"

#include <memory>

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
    ~CZeltFile() override;

    ZeltParticles::IZeltFile* GetZeltFile() const { return m_pFile.get(); }
    const CString& GetPath() const { return m_Path; }
    float GetFinishTimeout() const { return m_fFinishTimeout; }

private:
    std::unique_ptr<ZeltParticles::IZeltFile> m_pFile;
    CString m_Path;
    float m_fFinishTimeout = FINISH_TIMEOUT;
};

} // namespace Particles
} // namespace Engine
