#pragma once
// What the application uses of the services that later subsystems provide: the sound manager
// (sound), the controls manager and builder and the locale manager (GUI controls and locale), the
// particle system (particles) and the named object managers of sprite, place, map, sample and
// effect files. The application owns or reaches them only through these interfaces; each
// subsystem's adapter implements one, and the application's factory hooks (CApplication,
// CStdApplication) hand them out. Until a subsystem exists its hook gives none.

#include "engine/core/ObjectManager.h"
#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "engine/particles/ParticleSystemService.h"
#include "engine/sound/SoundManager.h"

#include <vector>

namespace Engine
{

namespace Graphics
{
class CGraphics;
}


namespace Controls
{
// The controls manager: the desktop control and its tree of dialogs.
class IControlsManagerService
{
public:
    // Destroys the control tree.
    virtual ~IControlsManagerService() = default;
    // The second stage: builds the desktop control on the graphics object.
    virtual bool Create(Graphics::CGraphics* graphics) = 0;
    // Once per frame after the input poll: turns the input state and the keyboard events into
    // control events.
    virtual void ProcessInput() = 0;
    // Once per logic tick and per loading-screen frame.
    virtual void Update(double time, double elapsed) = 0;
    // Whether a control holds the mouse capture.
    virtual bool HasCapture() = 0;
    // Takes the capture from its control with the cancelled notification.
    virtual void CancelCapture() = 0;
    // Destroys the desktop control when it is still alive.
    virtual void DestroyDesktop() = 0;
};

// The controls builder: creates controls from layouts by class name.
class IControlsBuilderService
{
public:
    virtual ~IControlsBuilderService() = default;
};
} // namespace Controls

// (The particle system's interface, Particles::IParticleSystemService, lives with the particle
// adapters: engine/particles/ParticleSystemService.h.)

// The locale manager: strings and fonts by identifier for each language of the locale file.
class ILocaleService
{
public:
    virtual ~ILocaleService() = default;
    // Parses the locale file; throws Engine::CException when it cannot be opened or read.
    virtual void Load(const char* fileName) = 0;
    // The locale the file names as its default.
    virtual CString GetDefaultLocale() = 0;
    virtual bool HasLocale(const char* name) = 0;
    // Throws Engine::CException "CLocaleManager::SetActiveLocale(...) : FAILED : Can't find '%s' locale".
    virtual void SetActiveLocale(const char* name) = 0;
    // Frees every locale but the active one.
    virtual void FreeInactiveLocales() = 0;
    virtual int GetLocaleCount() = 0;
    // The active locale's string of that identifier (UTF-8).
    virtual bool HasString(const char* id) = 0;
    virtual CString FindString(const char* id) = 0;
};

// The object managers of the graphics object, in the order their loaders run.
struct SGraphicsObjectManagers
{
    IObjectManagerService* m_pSprFiles = nullptr;
    IObjectManagerService* m_pPlaceFiles = nullptr;
    IObjectManagerService* m_pMapFiles = nullptr;
};

} // namespace Engine
