/*
 * The game application: Create builds it with its window settings, and OnCreateGame copies the
 * engine's services into the CGameApplicationBase fields the field reads, then loads the sound
 * bank, the sprite, place and map managers, the interface sounds and the loading place, and ends
 * with the splash part. Each tick and frame goes to the current part only while it is still
 * referenced, and Draw adds the game's own cursor on top of it. The game's resources are released
 * in OnDestroyGame, and also when Init or Main throws, through ReleaseOnFailure, which rethrows
 * afterwards. Helpers place a place layer's particle emitters and play a sample with neutral
 * parameters.
 */
#include "game/screens/GameApplication.h"

#include "engine/app/ControlsAccess.h"
#include "engine/app/DirectXDrivers.h"
#include "engine/app/LocaleService.h"
#include "engine/controls/ControlsManager.h"
#include "engine/core/Exception.h"
#include "engine/core/File.h"
#include "engine/core/Log.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/particles/ZeltFile.h"
#include "engine/particles/ZeltParticleEmitter.h"
#include "engine/particles/ZeltParticleSystem.h"
#include "engine/placefile/PlaceFile.h"
#include "engine/sound/SoundManager.h"
#include "engine/sprites/Sprite.h"
#include "game/screens/GameConfigFile.h"
#include "game/screens/GameDataFiles.h"
#include "game/screens/PartSplash.h"

using Engine::ref_ptr;
using namespace Engine::Graphics;

namespace
{
// The controls manager's colour of the selected list row.
constexpr int LIST_SELECTION_COLOR = 13;

// An interface sound through the sample manager. The sample manager makes a silent sample of a
// file that is not there, so a missing file is refused here with the file manager's message.
ref_ptr<Engine::Sound::CSampleBase> LoadInterfaceSound(Engine::Sound::CSampleLocalManager& samples, const char* path)
{
    // The open is only an existence check; the file is closed again and the sample manager loads
    // it by path.
    Engine::CFile file;
    if (!file.Open(path))
        throw Engine::CException("CFileManager::CFile::Open(...) : FAILED : Can't open file '%s'", path);
    file.Close();
    return samples.LoadSample(path);
}
} // namespace

CGameApplication::CGameApplication() {}

// Drops every reference the application still holds, with m_bPreloadAll cleared first.
CGameApplication::~CGameApplication()
{
    m_bPreloadAll = false;
    m_pSounds.Reset();
    m_pLoadingFont.Reset();
    m_pCommonSoundPart.Reset();
    m_LevelPacks.clear();
    m_pSamples.Reset();
    m_pLoadingPlaceFiles.Reset();
    m_pLoadingPlace.Reset();
    m_pCommonSprites.Reset();
    m_pMapFiles.Reset();
    m_pPlaceFiles.Reset();
    m_pSprFiles.Reset();
    m_pCurrentPart.Reset();
    m_pSoundBank.reset();
}

Engine::CStdApplication* CGameApplication::Create()
{
    // Handed to Engine::ApplicationMain in main.cpp as the factory of the application.
    CGameApplication* application = new CGameApplication();
    application->SetTitle("Moravel");
    application->SetCompany("Vantaro");
    application->SetUseSharedDataFolder(true);
    application->SetWindowSize(800, 600);
    application->SetMaxFps(500);
    return application;
}

Engine::CStdGameConfigFile* CGameApplication::CreateConfigFile()
{
    return new CGameConfigFile();
}

Engine::CStdGamePlayerProfile* CGameApplication::CreatePlayerProfile()
{
    return new CPlayerProfile();
}

void CGameApplication::CheckLoadedConfig()
{
    // The engine's own check runs first; each profile is then checked with its 1-based number, and
    // profiles of another type are skipped.
    Engine::CStdGameApplication::CheckLoadedConfig();
    Engine::CStdGamePlayerProfiles* profiles = GetPlayerProfiles();
    for (int i = 0; profiles && i < profiles->GetProfileCount(); ++i)
        if (auto* profile = dynamic_cast<CPlayerProfile*>(profiles->GetProfile(i)))
            profile->CheckLoadedValues(GetConfigFilePath().GetString(), i + 1);
}

Engine::Controls::CControlsManager* CGameApplication::GetGameControlsManager() const
{
    // Null when the engine's controls manager is not the service type, so callers must test the
    // result.
    auto* service = dynamic_cast<Engine::Controls::CControlsManagerService*>(GetControlsManager());
    return service ? &service->GetManager() : nullptr;
}

Engine::Controls::CControlsBuilder* CGameApplication::GetGameControlsBuilder() const
{
    auto* service = dynamic_cast<Engine::Controls::CControlsBuilderService*>(GetControlsBuilder());
    return service ? &service->GetBuilder() : nullptr;
}

// Follows control to manager to graphics to application; a null at any step gives null.
CGameApplication* CGameApplication::FromControl(const Engine::Controls::CBaseControl& control)
{
    Engine::Controls::CControlsManager* manager = control.GetManager();
    Engine::Graphics::CGraphics* graphics = manager ? manager->GetGraphics() : nullptr;
    return graphics ? dynamic_cast<CGameApplication*>(graphics->GetApplication()) : nullptr;
}

// Throws instead of returning null, so controls can use the result directly.
Engine::CLocaleManager& CGameApplication::GetLocale(const Engine::Controls::CBaseControl& control)
{
    CGameApplication* application = FromControl(control);
    if (!application || !application->CGameApplicationBase::m_pLocaleManager)
        throw Engine::CException("CGameApplication::GetLocale(...) : FAILED : No locale manager");
    return *application->CGameApplicationBase::m_pLocaleManager;
}

// The order is needed: the sound bank comes before its "common" part, the sprite manager before
// the common sprites, the controls builder before the dialog builder, the loading place manager
// before the loading place, and the splash last, once everything it may use exists.
void CGameApplication::OnCreateGame()
{
    // The field's view of the services.
    CGameApplicationBase::m_pGraphics = GetGraphics();
    CGameApplicationBase::m_pParticleSystem =
        dynamic_cast<Engine::Particles::CZeltParticleSystem*>(CStdGameApplication::GetParticleSystem());
    CGameApplicationBase::m_pSoundManager = GetSoundManager();
    Engine::CLocaleService* locale = dynamic_cast<Engine::CLocaleService*>(GetLocaleManager());
    CGameApplicationBase::m_pLocaleManager = locale ? &locale->GetManager() : nullptr;
    CGameApplicationBase::m_pProfiles = GetPlayerProfiles();
    CGameApplicationBase::m_pMouseInput = &GetInputManager();

    // 1. The sound bank.
    m_pSoundBank.reset(new Engine::Sound::CSampleBank(GetSoundManager()));
    m_pSoundBank->AttachToDriver();
    m_pSoundBank->m_FolderPrefix = "ogg/";
    m_pSoundBank->LoadSoundXML();
    m_pSoundBank->m_FileName = SOUND_FILE;
    // 2.
    m_bLoadingBar = false;
    // 3. No engine scroll bars or arrow buttons; a white focus frame (which no control draws).
    Engine::Controls::CControlsManager* controls = GetGameControlsManager();
    if (controls)
    {
        // Zero sizes so the engine lays out and draws no scroll bars or arrows.
        controls->m_nScrollBarWidth = 0;
        controls->m_nScrollArrowSize = 0;
        controls->m_clrFocusFrame = 0xFFFFFFFFu;
    }
    // 4.
    Engine::Graphics::CGraphics* graphics = GetGraphics();
    graphics->SetShowReloadProgress(true);
    // 5, 6.
    LoadGameSettings(m_Settings, SETTINGS_FILE);
    Engine::CLog::GetInstance().WriteLine("OnCreateFrame");
    // 7, 8. The game draws its own cursor.
    if (m_nUseSystemCursor != 0)
    {
        m_nUseSystemCursor = 0;
        graphics->UpdateCursor();
    }
    m_bCustomCursor = true;
    // 9, 10.
    m_pSprFiles = new SprFile::CSprFileLocalManager(graphics);
    m_pPlaceFiles = new PlaceFile::CPlaceFileLocalManager(graphics);
    m_pMapFiles = new MapFile::CMapFileLocalManager(graphics);
    m_pCommonSprites = m_pSprFiles->GetSprFileNow(COMMON_SPRITES);
    // 11-13.
    m_pSamples = new Engine::Sound::CSampleLocalManager(GetSoundManager());
    m_pSounds = new CSounds();
    m_pCommonSoundPart = m_pSoundBank->GetPart("common");
    // The common samples are loaded only once, however often the part is fetched.
    if (!m_pCommonSoundPart->IsLoaded())
        m_pCommonSoundPart->LoadSamples();
    // A missing file throws here, so OnCreateGame stops before the builder, the loading place and
    // the splash are set up.
    m_pSounds->m_pNameTyping = LoadInterfaceSound(*m_pSamples, "ogg/fx/name.ogg");
    m_pSounds->m_pDoorOpen = LoadInterfaceSound(*m_pSamples, "ogg/fx/open_door.ogg");
    m_pSounds->m_pDoorClose = LoadInterfaceSound(*m_pSamples, "ogg/fx/close_door.ogg");
    // 14.
    if (Engine::Controls::CControlsBuilder* builder = GetGameControlsBuilder())
        builder->SetLocaleManager(CGameApplicationBase::m_pLocaleManager);
    // Can be null when the builder is not the service type.
    m_pDialogBuilder = GetGameControlsBuilder();
    if (controls)
        controls->m_Colors[LIST_SELECTION_COLOR] = 0xFF441D0A;
    // 15.
    m_pLoadingPlaceFiles = new PlaceFile::CPlaceFileLocalManager(graphics);
    m_pLoadingPlace = m_pLoadingPlaceFiles->LoadPlaceFile(LOADING_PLACE);
    m_pLoadingPlace->DetachListedObjects();
    // 16.
    CreatePartSplash();
}

void CGameApplication::GetReadAheadSprFiles(std::vector<Engine::CString>& names) const
{
    // Both the common sprites and the splash sprites are read ahead, so the splash can be drawn
    // without waiting for them.
    names.emplace_back(COMMON_SPRITES);
    names.emplace_back(CPartSplash::SPLASH_SPRITES);
}

void CGameApplication::OnDestroyGame()
{
    // Resources are released before they are reported, so the report shows what remains held after
    // the release.
    ReleaseGameResources();
    ReportResources();
    Engine::CLog::GetInstance().WriteLine("OnCreateDestroy");
}

void CGameApplication::Init()
{
    // Init and Main run through ReleaseOnFailure so that a fatal exception still frees the game's
    // resources.
    ReleaseOnFailure([this] { Engine::CStdGameApplication::Init(); });
}

void CGameApplication::Main()
{
    ReleaseOnFailure([this] { Engine::CStdGameApplication::Main(); });
}

void CGameApplication::ReleaseOnFailure(const std::function<void()>& operation)
{
    try
    {
        operation();
    }
    catch (...)
    {
        // A failing release is only logged, so the first exception, not this one, is the one
        // rethrown by the bare throw below.
        try
        {
            ReleaseGameResources();
        }
        catch (...)
        {
            Engine::CLog::GetInstance().WriteLine("CGameApplication : the game's resources could not all be released "
                                                  "before the fatal exit");
        }
        throw;
    }
}

void CGameApplication::ReleaseGameResources()
{
    // Holders are dropped before what they came from: the loading place before its manager, the
    // current part before the place and map managers, the sounds before the samples, the loading
    // font before the common sprites and the sprite manager. The sound bank itself is kept and
    // only cleared.
    m_pCommonSoundPart.Reset();
    m_pLoadingPlace.Reset();
    m_pLoadingPlaceFiles.Reset();
    m_pCurrentPart.Reset();
    m_pPlaceFiles.Reset();
    m_pMapFiles.Reset();
    m_pSounds.Reset();
    m_pSamples.Reset();
    // Made from the common sprites for the load after the splash, and left when that load fails.
    m_pLoadingFont.Reset();
    m_pCommonSprites.Reset();
    m_pSprFiles.Reset();
    if (m_pSoundBank)
        m_pSoundBank->Clear();
}

CGamePart* CGameApplication::GetLivePart() const
{
    CGamePart* part = m_pCurrentPart.Get();
    // A part whose reference count has reached zero while still stored counts as no part.
    return part && part->GetRefCount() > 0 ? part : nullptr;
}

void CGameApplication::OnTick(double time, double step)
{
    if (CGamePart* part = GetLivePart())
        part->Update(time, step);
}

void CGameApplication::Draw()
{
    CGamePart* part = GetLivePart();
    if (!part)
        return;
    // Drawing the part can change or release the current part, so it is fetched and checked again.
    part->Draw();
    part = GetLivePart();
    if (!part || !m_bCustomCursor || !part->m_bShowCursor)
        return;
    Engine::Graphics::CGraphics* graphics = GetGraphics();
    // The blend state is set even when the cursor sprite turns out to be unavailable.
    graphics->SetBlendPair(BLEND_SRC_ALPHA, BLEND_INV_SRC_ALPHA);
    graphics->EnableAlphaBlend();
    if (!m_pCommonSprites || m_pCommonSprites->GetRefCount() <= 0)
        return;
    const Engine::Input::CMouseState& mouse = GetInputManager().GetMouse();
    CSpriteBatch batch(graphics);
    // The sprite is offset from the mouse: a mouse at (100, 50) draws it at (92, 47).
    batch.DrawColored(0xFFFFFFFFu, m_pCommonSprites->GetSprite("cursor"), static_cast<float>(mouse.GetX() - 8),
                      static_cast<float>(mouse.GetY() - 3));
}

ref_ptr<Engine::Particles::CZeltFileLocalManager>
CGameApplication::CreateLayerEmitters(PlaceFile::CPlaceLayer& layer, Engine::Particles::CZeltParticleSystem* particles,
                                      double time)
{
    ref_ptr<Engine::Particles::CZeltFileLocalManager> manager = new Engine::Particles::CZeltFileLocalManager(particles);
    // Each object of the layer loads its "zelt_file" and creates its "zelt_emitter" emitter at the
    // object's centre; the centre uses integer division before the cast, so a rect from 11 to 30
    // gives 20.
    for (PlaceSDK::CPlaceObject* element : layer.GetLayer()->GetObjects())
    {
        PlaceFile::CPlaceObject* object = PlaceFile::CPlaceObject::FromElement(element);
        const Engine::CString& fileName = object->GetStringProperty("zelt_file");
        const Engine::CString& emitterName = object->GetStringProperty("zelt_emitter");
        ref_ptr<Engine::Particles::CZeltFile> file = manager->LoadFile(fileName.GetString(), true);
        ref_ptr<Engine::Particles::CZeltParticleEmitter> emitter =
            file->CreateEmitter(emitterName.GetString(), static_cast<float>(time));
        const Engine::Geometry::CRect rect = object->GetRect();
        emitter->SetPosition(static_cast<float>((rect.left + rect.right) / 2),
                             static_cast<float>((rect.top + rect.bottom) / 2), 0.0f);
    }
    // With zero offsets this only places again the emitters of the first file, object by object.
    PlaceLayerEmitters(manager, layer, 0.0f, 0.0f);
    manager->CreateTextures();
    return manager;
}

ref_ptr<Engine::Particles::CZeltFileLocalManager>
CGameApplication::PlaceLayerEmitters(const ref_ptr<Engine::Particles::CZeltFileLocalManager>& manager,
                                     PlaceFile::CPlaceLayer& layer, float dx, float dy)
{
    // An empty manager is returned unchanged and no textures are created.
    if (manager->GetFileCount() == 0)
        return manager;
    ref_ptr<Engine::Particles::CZeltFile> first = manager->GetFile(0);
    const auto& emitters = first->GetEmitters();
    const std::vector<PlaceSDK::CPlaceObject*>& objects = layer.GetLayer()->GetObjects();
    // Only the first file's emitters are paired with the layer's objects, by index; the loop stops
    // at the shorter list, so extra objects or emitters keep their positions. A non-zero dx, dy
    // moves every placed emitter by that amount.
    for (size_t i = 0; i < emitters.size() && i < objects.size(); ++i)
    {
        const Engine::Geometry::CRect rect = PlaceFile::CPlaceObject::FromElement(objects[i])->GetRect();
        emitters[i]->SetPosition(static_cast<float>((rect.left + rect.right) / 2) + dx,
                                 static_cast<float>((rect.top + rect.bottom) / 2) + dy, 0.0f);
    }
    manager->CreateTextures();
    return manager;
}

bool CGameApplication::PlaySample(Engine::Sound::CSampleBase* sample)
{
    // False for a null sample or one with no implementation, as well as when Play itself fails.
    if (!sample || !sample->GetImpl())
        return false;
    // Neutral parameters: unit frequency and volume, centred pan, no loop, played from the start
    // at full fade level.
    Engine::Sound::CPlayParams params;
    params.m_fFrequency = 1.0f;
    params.m_fVolume = 1.0f;
    params.m_fPan = 0.0f;
    params.m_bLoop = 0;
    params.m_nStart = 0;
    params.m_fFadeLevel = 1.0f;
    params.m_fFactor1 = 1.0f;
    params.m_fFactor2 = 1.0f;
    return sample->GetImpl()->Play(params);
}
