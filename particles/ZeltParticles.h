#pragma once
// The particle library's public interfaces: the library object, loaded effect files and the
// stream the library reads through, with the two exported entry points.
//
// Front door of particles/, the particle library (ZeltParticles): its device and stream interfaces
// (ZeltGraphics.h), the library object (ZeltParticleLibrary.h), effect files (".zelt", ".ezelt",
// ZeltFile.h) with their scene block (ZeltScene.h), shapes and emitter definitions, running
// emitters (ZeltEmitter.h: spawning, particle life and motion from a shared particle pool,
// ZeltSimulation.h) and their drawing as batched quads (ZeltRender.h). It is a shared library that
// links the engine core and images as shared libraries, so it shares the process-wide state
// (random generator, file manager, string pools) with the engine; it knows nothing of the graphics
// drivers and draws through its own device interface. Used by engine/particles (the engine's
// adapters) and tools/. Start reading here, then ZeltParticleLibrary.h.

#include "particles/ZeltException.h"
#include "particles/ZeltGraphics.h"

#include <cstdint>

namespace ZeltParticles
{

class CZeltParticleEmitter;

// The values of a new particle, handed to an emitter's creation callback, which may change any of
// them; the particle takes them back.
struct ParticleCreationRecord
{
    float m_Position[3];
    float m_Direction[3];
    float m_fAngle; // radians
    float m_Origin[3];
};

// Called as function (record, context) for every particle an emitter creates.
typedef void (*ParticleCreationCallback)(ParticleCreationRecord* record, void* context);

// What a deflector reports of a collision: when it happens (seconds from the start of the
// remaining step) and the particle's position, velocity and direction right after it.
struct CZeltCollision
{
    float m_fTime;
    float m_Position[3];
    float m_Velocity[3];
    float m_Direction[3];
};

// A surface particles bounce off. The emitter does not own it.
class IZeltDeflector
{
public:
    // A particle at `position` moving with `velocity` (units a second) for `time` seconds in the
    // direction `direction`: true with `hit` filled when it meets this deflector within that time.
    virtual bool Collide(const float position[3], const float velocity[3], const float direction[3], float time,
                         CZeltCollision& hit) = 0;

protected:
    ~IZeltDeflector() {}
};

// A running emitter, or an emitter definition inside a loaded file. Times are seconds.
class IZeltParticleEmitter
{
public:
    // Returns every particle to the pool (destroying the emitters attached to them), and lets burst
    // layers burst again.
    virtual void Reset() = 0;
    // Draws at most `limit` particles (all of them when negative; with `randomSubset` a random
    // choice of them) and returns the number drawn, those of attached emitters included.
    virtual int Render(int limit, bool randomSubset) = 0;
    virtual int RenderAll() = 0;
    // Places the emitter at (x, y, z), evaluates its curves at `time`, spawns when `emit` is set
    // and updates every particle.
    virtual void Move(float time, float timeStep, float x, float y, float z, bool emit) = 0;
    // Move at the position of the last Move (the origin before any), emitting.
    virtual void MoveAtStoredPosition(float time, float timeStep) = 0;
    // Moves every particle by the time step.
    virtual void Prepare(float time, float timeStep) = 0;
    // The three-dimensional flag of the root emitter (the top of the parent chain).
    virtual bool Is3D() const = 0;
    // Null when the emitter has no name (instances never have one).
    virtual const char* GetName() const = 0;
    // Keeps the 3 x 3 rotation part (the billboard rotation of three-dimensional layers).
    virtual void SetMatrix(const float matrix[3][4]) = 0;
    // The output transform of drawn corners.
    virtual void SetTransform(const float matrix[3][4]) = 0;
    virtual void SetWind(float x, float y, float z) = 0;
    virtual void GetWind(float& x, float& y, float& z) const = 0;
    // The tint colour.
    virtual void SetColor(float r, float g, float b, float a) = 0;
    virtual void GetColor(float& r, float& g, float& b, float& a) const = 0;
    // Multiplies every drawn colour; 1, 1, 1, 1 at first.
    virtual void SetColorMultiplier(float r, float g, float b, float a) = 0;
    virtual void GetColorMultiplier(float& r, float& g, float& b, float& a) const = 0;
    virtual bool HasParticles() const = 0;
    // Living and dying particles of every layer, with those of the emitters attached to them.
    virtual int GetParticleCount() const = 0;
    virtual void AddDeflector(IZeltDeflector* deflector) = 0;
    // The output offset and scale of drawn corners.
    virtual void SetOffset(float x, float y, float z) = 0;
    virtual void GetOffset(float& x, float& y, float& z) const = 0;
    virtual void SetScale(float scale) = 0;
    virtual float GetScale() const = 0;
    // A null function turns the callback off.
    virtual void SetCreationCallback(ParticleCreationCallback function, void* context) = 0;
    virtual void SetUserData(uint32_t value) = 0;
    virtual uint32_t GetUserData() const = 0;
    virtual float GetTimeOffset() const = 0;
    // True when some layer keeps its particles forever (they never age).
    virtual bool AnyLayerActive() const = 0;
    // The radius around the emitter position that its particles cover, derived from the definition:
    // the extent of the spawn shape plus the largest particle size times its largest scale (the
    // rule in full at CZeltParticleEmitter::ComputeBoundingRadius).
    virtual float GetBoundingRadius() const = 0;
    virtual ~IZeltParticleEmitter() {}
};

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
    // A new running emitter owned by the caller, a copy of the definition named `name`; throws
    // CZeltException when the file has none.
    virtual IZeltParticleEmitter* CreateEmitter(const char* name) = 0;
    virtual int GetEmitterCount() const = 0;
    // The first definition named exactly `name` (case counts); definitions without a name never match.
    virtual const IZeltParticleEmitter* FindEmitter(const char* name) const = 0;
    // Null for an index below 0 or not below the count.
    virtual const IZeltParticleEmitter* GetEmitter(int index) const = 0;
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
