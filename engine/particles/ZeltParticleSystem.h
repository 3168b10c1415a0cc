#pragma once
// The engine's particle system (namespace Engine::Particles): the particle library object, the
// effect-file manager and the library's device over the renderer, owned by the application from
// the start of its graphics (when its features ask for particles) to its shutdown. The library is
// built directly, handing embedded images to the device encoded, 512 particles a batch.
//
// The engine's adapters around it: the device (ZeltGraphics_Engine.h), effect files shared by
// name and their local managers (ZeltFileManager.h, ZeltFile.h). Depends on the particle library
// (particles/), the graphics interface and the texture manager of engine/sprites; the application
// (engine/app) builds on it. Main thread only.
// Front door of engine/particles. Used by engine/placefile (Zelt objects), engine/app and game/.

#include "engine/core/Referenced.h"
#include "engine/particles/ParticleSystemService.h"
#include "engine/particles/ZeltFileManager.h"
#include "engine/particles/ZeltGraphics_Engine.h"
#include "particles/ZeltParticleLibrary.h"

#include <memory>

namespace Engine
{
namespace Graphics
{
class CGraphics;
}

namespace Particles
{

class CZeltParticleSystem : public IParticleSystemService
{
public:
    // The library, the file manager and the device over `graphics`; the library is not attached to
    // the device yet (Init).
    explicit CZeltParticleSystem(Graphics::CGraphics* graphics);
    // Shuts the library down when that has not happened, then deletes the device (its textures go
    // back to the texture manager) and drops the file manager.
    ~CZeltParticleSystem() override;
    CZeltParticleSystem(const CZeltParticleSystem&) = delete;
    CZeltParticleSystem& operator=(const CZeltParticleSystem&) = delete;

    // The library's Init with the device: its vertex buffer and scratch memory. Throws the
    // library's exception when the renderer gives no vertex buffer.
    void Init();

    void DestroyTextures() override;
    void ShutdownLibrary() override;
    IObjectManagerService* GetFileManager() override { return m_pFileManager.Get(); }

    // Null once the library was shut down.
    ZeltParticles::CZeltParticleLibrary* GetLibrary() const { return m_pLibrary.get(); }
    const ref_ptr<CZeltFileManager>& GetZeltFileManager() const { return m_pFileManager; }
    CZeltGraphics_Engine* GetDevice() const { return m_pDevice.get(); }

private:
    std::unique_ptr<ZeltParticles::CZeltParticleLibrary> m_pLibrary;
    ref_ptr<CZeltFileManager> m_pFileManager;
    std::unique_ptr<CZeltGraphics_Engine> m_pDevice;
};

} // namespace Particles
} // namespace Engine
