#pragma once
// Particle effects of place files: the document's Zelt library whose files are loaded through the
// place file's Zelt file local manager, the emitters of Zelt objects with their running emitters,
// and the engine partner of Zelt objects (kind 6), which steps its running emitters each frame and
// draws them.
//
// A Zelt object runs one emitter (single mode) or keeps starting new running emitters at its
// emitter rate up to its limit (multiple mode), each made from the particle file's definition of
// the emitter's name; running emitters retire by the object's loop rules. Without an animation
// wrapper the object advances its emitter time itself and applies its time rule; with one, the
// wrapper's Time animation sets the emitter time.

#include "engine/core/GeometryTypes.h"
#include "engine/core/Referenced.h"
#include "engine/particles/ZeltFile.h"
#include "engine/placefile/PlaceObjects.h"
#include "placesdk/PlaceZeltObject.h"
#include "placesdk/ZeltLibrary.h"

#include <memory>
#include <vector>

namespace Engine
{
namespace Graphics
{
namespace PlaceFile
{

class CPlaceFile;
class CZeltEmitter;

// A particle file of a place document, with the loaded effect file (none when the graphics has no
// particle system).
class CZeltFile : public PlaceSDK::CZeltFile
{
public:
    CZeltFile(PlaceSDK::CZeltLibrary* library, const CString& name, Particles::CZeltFile* loaded)
        : PlaceSDK::CZeltFile(library, name), m_pLoaded(loaded)
    {
    }
    // The loaded file's definitions.
    CString GetEmitterName(int index) const override;
    int GetEmitterCount() const override;

    Particles::CZeltFile* GetLoaded() const { return m_pLoaded.Get(); }

private:
    ref_ptr<Particles::CZeltFile> m_pLoaded;
};

// The Zelt library of a place file: files are loaded through the file's Zelt file local manager.
class CZeltLibrary : public PlaceSDK::CZeltLibrary
{
public:
    explicit CZeltLibrary(CPlaceFile* file) : m_pFile(file) {}
    // Files are destroyed here, while the engine's file type is still whole.
    ~CZeltLibrary() override;
    // Loads the particle file (without textures, which come with the file's particle preparation);
    // the file manager's errors propagate.
    PlaceSDK::CZeltFile* CreateFile(const CString& name) override;
    CPlaceFile* GetPlaceFile() const { return m_pFile; }

private:
    CPlaceFile* m_pFile;
};

// Moves a running emitter when it is made (the Zelt object's emitter-creation delegate).
class IZeltEmitterCreationDelegate
{
public:
    virtual void OnEmitterCreated(float (&offset)[3]) = 0;

protected:
    ~IZeltEmitterCreationDelegate() = default;
};

// Changes a new particle of a running emitter (the Zelt object's particle-creation delegate).
class IZeltParticleCreationDelegate
{
public:
    virtual void OnParticleCreated(ZeltParticles::ParticleCreationRecord& record) = 0;

protected:
    ~IZeltParticleCreationDelegate() = default;
};

class CZeltEmitter : public PlaceSDK::CZeltEmitter
{
public:
    // One running emitter: alive while its particle emitter has particles.
    struct CZeltEmitterListItem
    {
        CZeltEmitter* m_pOwner = nullptr;
        // Emitter time at creation in multiple mode, else 0.
        float m_fStartTime = 0.0f;
        // The age at which it last had particles.
        float m_fLastAliveAge = 0.0f;
        // The age of the last step; below 0 before the first.
        float m_fLastStepAge = -1.0f;
        float m_Offset[3] = {0.0f, 0.0f, 0.0f};
        std::unique_ptr<ZeltParticles::IZeltParticleEmitter> m_pEmitter;

        bool IsAlive() const { return m_pEmitter && m_pEmitter->HasParticles(); }
    };

    CZeltEmitter(PlaceSDK::CZeltFile* file, const CString& name) : PlaceSDK::CZeltEmitter(file, name) {}
    // Particles alive in the running emitters.
    int GetLiveCount() const override;

    void SetDelegates(IZeltEmitterCreationDelegate* emitterDelegate, IZeltParticleCreationDelegate* particleDelegate)
    {
        m_pEmitterDelegate = emitterDelegate;
        m_pParticleDelegate = particleDelegate;
    }
    IZeltEmitterCreationDelegate* GetEmitterDelegate() const { return m_pEmitterDelegate; }
    IZeltParticleCreationDelegate* GetParticleDelegate() const { return m_pParticleDelegate; }
    // The loaded effect file of the emitter's file, or null.
    Particles::CZeltFile* GetLoadedFile() const;

    // A running emitter of the definition of the emitter's name, started at `start`, moved by the
    // emitter-creation delegate, its particles handed to the particle-creation delegate. Null when
    // no loaded file defines the name.
    CZeltEmitterListItem* Spawn(float start);
    std::vector<std::unique_ptr<CZeltEmitterListItem>>& GetRunning() { return m_Running; }
    const std::vector<std::unique_ptr<CZeltEmitterListItem>>& GetRunning() const { return m_Running; }

    // The emitter time of the last spawn (-1 before the first) and the spawn remainder carried.
    double m_fLastSpawnTime = -1.0;
    double m_fCarry = 0.0;

private:
    static void OnParticle(ZeltParticles::ParticleCreationRecord* record, void* context);

    std::vector<std::unique_ptr<CZeltEmitterListItem>> m_Running;
    IZeltEmitterCreationDelegate* m_pEmitterDelegate = nullptr;
    IZeltParticleCreationDelegate* m_pParticleDelegate = nullptr;
};

class CPlaceZeltObject : public CPlaceObject
{
public:
    // Adds a fresh mask offset to each new running emitter when it fills its mask in multiple mode.
    class CPlaceEmitterCreationDelegate : public IZeltEmitterCreationDelegate
    {
    public:
        explicit CPlaceEmitterCreationDelegate(CPlaceZeltObject* owner) : m_pOwner(owner) {}
        void OnEmitterCreated(float (&offset)[3]) override;

    private:
        CPlaceZeltObject* m_pOwner;
    };
    // Adds a fresh mask offset to each new particle when it fills its mask in single mode.
    class CPlaceParticleCreationDelegate : public IZeltParticleCreationDelegate
    {
    public:
        explicit CPlaceParticleCreationDelegate(CPlaceZeltObject* owner) : m_pOwner(owner) {}
        void OnParticleCreated(ZeltParticles::ParticleCreationRecord& record) override;

    private:
        CPlaceZeltObject* m_pOwner;
    };

    explicit CPlaceZeltObject(PlaceSDK::CPlaceZeltObject* object);

    // Every running emitter at its place, tinted with the object colour (alpha times `alpha`).
    void Draw(float x, float y, bool ignoreHidden, float alpha) override;
    // True unless the clip test is on, the graphics culls off-screen sprites and the emitter's
    // bounding circle about the object's centre (offset by x, y) lies wholly outside the screen.
    bool IsVisible(float x, float y) const;
    // One frame of emitter time (see the top of this file).
    void Step(float x, float y, double elapsed);
    // The emitter and the object's delegates are joined.
    void RegisterDelegates();

    PlaceSDK::CPlaceZeltObject* GetZeltObject() const { return static_cast<PlaceSDK::CPlaceZeltObject*>(m_pObject); }
    CZeltEmitter* GetEmitter() const;
    double GetSkippedTime() const { return m_fSkippedTime; }

private:
    // The graphics culls off-screen sprites.
    bool IsOffScreenTestInForce() const;
    // A new start point on the mask, relative to the object's centre (where the step puts the
    // emitter and where local emitters are drawn).
    Geometry::CVector3 FreshMaskOffset() const;

    CPlaceEmitterCreationDelegate m_EmitterDelegate;
    CPlaceParticleCreationDelegate m_ParticleDelegate;
    double m_fSkippedTime = 0.0;
};

} // namespace PlaceFile
} // namespace Graphics
} // namespace Engine
