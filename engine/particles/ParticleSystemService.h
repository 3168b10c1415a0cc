#pragma once
// What the application uses of its particle system: the library with its effect-file manager and
// graphics adapter, made when the graphics driver has started. CZeltParticleSystem
// (ZeltParticleSystem.h) implements it; the application's tests put doubles in its place.

#include "engine/core/ObjectManager.h"

namespace Engine
{
namespace Particles
{

class IParticleSystemService
{
public:
    // Deletes the adapter and the effect-file manager.
    virtual ~IParticleSystemService() = default;
    // Every loaded effect file frees its textures.
    virtual void DestroyTextures() = 0;
    // Shuts the library down (scratch memory, vertex buffer) and deletes it.
    virtual void ShutdownLibrary() = 0;
    virtual IObjectManagerService* GetFileManager() = 0;
};

} // namespace Particles
} // namespace Engine
