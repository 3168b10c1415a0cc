#pragma once
// The particle library's public interfaces: the library object, loaded effect files and the
// stream the library reads through, with the two exported entry points.

#include "particles/ZeltException.h"
#include "particles/ZeltGraphics.h"

#include <cstdint>

namespace ZeltParticles
{

class CZeltParticleEmitter;

// The caller's stream. Seek origins: 0 start, 1 current, 2 end.
class IZeltFileIO
{
public:
    virtual int Read(void* buffer, int size) = 0;
    virtual int Write(const void* buffer, int size) = 0;
    virtual int Seek(int offset, int origin) = 0;
    virtual int Tell() = 0;

protected:
    ~IZeltFileIO() {}
};

// A loaded effect file: emitter definitions, shapes and the scene block.
class IZeltFile
{
public:
    // Creates the textures of every frame of the shapes some layer draws (frames that have one
    // keep it) and the device bitmaps of the embedded images.
    virtual void CreateTextures() = 0;
    // Destroys every frame texture.
    virtual void DestroyTextures() = 0;
    // Invalidates every frame texture (the device was lost).
    virtual void InvalidateTextures() = 0;
    virtual int GetEmitterCount() const = 0;
    // The first definition named exactly `name` (case counts); definitions without a name never match.
    virtual const CZeltParticleEmitter* FindEmitter(const char* name) const = 0;
    // Null for an index below 0 or not below the count.
    virtual const CZeltParticleEmitter* GetEmitter(int index) const = 0;
    virtual ~IZeltFile() {}
};

class IZeltParticleLibrary
{
public:
    enum ELibraryFlags : uint32_t
    {
        // Embedded images go to the device still encoded; clear: the library decodes them first.
        FLAG_DEVICE_DECODES_IMAGES = 1,
    };

    // Both return a new file owned by the caller.
    virtual IZeltFile* LoadZeltFileFromStream(IZeltFileIO* stream) = 0;
    virtual IZeltFile* LoadZeltFile(const char* path) = 0;
    virtual void Init(ZeltGraphics::IDevice* device) = 0;
    virtual void Done() = 0;
    virtual int GetBatchCapacity() const = 0;

protected:
    ~IZeltParticleLibrary() {}
};

// The version word the library was built as (1.1.10).
constexpr uint32_t ZELT_SDK_VERSION = 0x1010A;

} // namespace ZeltParticles

// Exported entry points. CreateParticleLibrary throws CZeltException when `version` is not
// ZELT_SDK_VERSION; it returns null when memory runs out. The caller calls Done before
// DestroyParticleLibrary.
extern "C++" ZeltParticles::IZeltParticleLibrary* CreateParticleLibrary(uint32_t version, uint32_t flags);
extern "C++" void DestroyParticleLibrary(ZeltParticles::IZeltParticleLibrary* library);
