#pragma once
// The game's application object. The engine's standard application starts it and calls its
// overridden operations: the game's file names, its configuration record and profiles, the
// first-frame set-up (OnCreateGame), the screen switcher once per frame before the ticks
// (OnBeforeTicks), the ticks and the drawing of the current screen with the game's own cursor
// sprite, the loading frames, and the release of the game's resources at the end (OnDestroyGame).
// It is also the field's view of the application (CGameApplicationBase), whose members it fills
// in the first-frame set-up; three of them share their names with the engine application's own
// members, so through a CGameApplication write CGameApplicationBase::m_pGraphics,
// m_pParticleSystem and m_pLocaleManager, or use the engine's getters (m_pMouseInput and
// m_pDialogBuilder are the field's own names). It offers the screens the
// settings, the level packs, the common sprites and sounds and the particle-emitter operations
// for place layers.
//
// Screens (GamePart.h) never replace themselves: they set their exit code and the switcher builds
// the next screen. The four creators share one sequence: read the timer (t0), release the current
// screen, build and initialise the new one, load the delayed files (with loading frames for the
// story book and the play screen, and for the main menu when it is to load at once), read the
// timer again (t1) and, while it runs, advance its base by t1 - t0, then make the new screen
// current. Nothing here catches: a failure ends the program through the engine's guard.

#include "engine/app/StdGameApplication.h"
#include "engine/core/Referenced.h"
#include "engine/mapfile/MapFileManager.h"
#include "engine/particles/ZeltFileManager.h"
#include "engine/placefile/PlaceFileManager.h"
#include "engine/sound/SampleBank.h"
#include "engine/sprites/Font.h"
#include "engine/sprites/SprFileManager.h"
#include "game/field/GameApplicationBase.h"
#include "game/screens/GamePart.h"

#include <functional>
#include <memory>
#include <vector>

namespace Engine
{
namespace Controls
{
class CBaseControl;
class CControlsManager;
class CControlsBuilder;
} // namespace Controls
} // namespace Engine

class CGameApplication : public Engine::CStdGameApplication, public CGameApplicationBase
{
public:
    // The three interface sounds; loaded by the first-frame set-up and released at the end.
    class CSounds : public Engine::CReferenced
    {
    public:
        Engine::ref_ptr<Engine::Sound::CSampleBase> m_pNameTyping;
        Engine::ref_ptr<Engine::Sound::CSampleBase> m_pDoorOpen;
        Engine::ref_ptr<Engine::Sound::CSampleBase> m_pDoorClose;
    };

    // The screens the creators build.
    enum EPart
    {
        PART_SPLASH,
        PART_MAIN_MENU,
        PART_HISTORY,
        PART_GAME,
    };

    static constexpr const char* SETTINGS_FILE = "xml/game.xml";
    static constexpr const char* LEVELS_FILE = CLevelPackDesc::FILE_NAME;
    static constexpr const char* SOUND_FILE = "sound.xml";
    static constexpr const char* COMMON_SPRITES = "spr/common.spr";
    static constexpr const char* LOADING_PLACE = "place/loading.place";
    // The memory test of LoadGameResources: more available physical memory than this, and at
    // least this much total local video memory (a failed query gives 0xFFFFFFFF, which passes).
    static constexpr int64_t PRELOAD_PHYSICAL_MEMORY = 268435456;
    static constexpr DWORD PRELOAD_VIDEO_MEMORY = 66060288;

    CGameApplication();
    // Releases the members in the reverse order of their declaration.
    ~CGameApplication() override;

    // The factory the entry point calls: the application with the game's name, company, shared
    // data folder, an 800 x 600 window and a 500 frames a second cap.
    static Engine::CStdApplication* Create();

    // ---------------------------------------------------------------------------------------
    // Operations of the standard application.

    void GetConfigFileName(Engine::CString& name) override { name = "Moravel.cfg"; }
    void GetPakFileName(Engine::CString& name) override { name = "Moravel.pak"; }
    void GetLocaleFileName(Engine::CString& name) override { name = "Locale.xml"; }
    Engine::CStdGameConfigFile* CreateConfigFile() override;
    Engine::CStdGamePlayerProfile* CreatePlayerProfile() override;
    // The engine's checks, then each profile's values (CPlayerProfile::CheckLoadedValues).
    void CheckLoadedConfig() override;
    // One loading frame (LoadingScreen.cpp): the bar with its text inside LoadGameResources,
    // else the spinner on black (nothing after a full preload unless reloading).
    void DrawLoadingScreen(float progress, bool reload) override;
    void OnCreateGame() override;
    void OnDestroyGame() override;
    // The common sprites and the splash's, loaded at once by OnCreateGame.
    void GetReadAheadSprFiles(std::vector<Engine::CString>& names) const override;
    // A start or a frame that throws gives back what the game holds before the exception goes on
    // to the fatal exit, which takes the services down without the game's hook: the textures,
    // samples and layouts are released while their managers live, and the leak report that
    // follows shows real leaks only.
    void Init() override;
    void Main() override;
    // The screen switcher.
    void OnBeforeTicks(double time, double step) override;
    void OnTick(double time, double step) override;
    void Draw() override;

private:
    // The releases of OnDestroyGame, in its order.
    void ReleaseGameResources();
    // Runs the operation; when it throws, ReleaseGameResources (whose own failure is logged and
    // dropped) and the exception goes on.
    void ReleaseOnFailure(const std::function<void()>& operation);

public:

    // ---------------------------------------------------------------------------------------
    // Screens (GameApplicationScreens.cpp).

    void CreatePartSplash();
    void CreatePartMainMenu(bool loadNow);
    void CreatePartHistory();
    void CreatePartGame();
    // After the splash: the level packs, the memory test with the preload, and the main menu's
    // files loaded behind the loading bar.
    virtual void LoadGameResources();
    // Appends the packs of "xml/levels.xml" to m_LevelPacks.
    void LoadLevels();
    // A new reference to the current screen.
    Engine::ref_ptr<CGamePart> GetCurrentPart() const { return m_pCurrentPart; }
    // The game application whose window the control's graphics object draws into; null outside
    // the game (no manager, no graphics or another application).
    static CGameApplication* FromControl(const Engine::Controls::CBaseControl& control);
    // The locale of the application the control draws for; Engine::CException when there is none.
    static Engine::CLocaleManager& GetLocale(const Engine::Controls::CBaseControl& control);

    // ---------------------------------------------------------------------------------------
    // Shared resources and operations.

    Engine::ref_ptr<CSounds> GetSounds() const { return m_pSounds; }
    Engine::ref_ptr<Engine::Sound::CSampleBankPart> GetCommonSoundPart() const { return m_pCommonSoundPart; }
    Engine::Sound::CSampleBank* GetSoundBank() const { return m_pSoundBank.get(); }
    Engine::ref_ptr<Engine::Graphics::SprFile::CSprFile> GetCommonSprites() const { return m_pCommonSprites; }
    Engine::ref_ptr<Engine::Graphics::PlaceFile::CPlaceFile> GetLoadingPlace() const { return m_pLoadingPlace; }
    Engine::ref_ptr<Engine::Graphics::SprFile::CSprFileLocalManager> GetSprFiles() const { return m_pSprFiles; }
    Engine::ref_ptr<Engine::Graphics::PlaceFile::CPlaceFileLocalManager> GetPlaceFiles() const
    {
        return m_pPlaceFiles;
    }
    Engine::ref_ptr<Engine::Graphics::MapFile::CMapFileLocalManager> GetMapFiles() const { return m_pMapFiles; }
    Engine::ref_ptr<Engine::Sound::CSampleLocalManager> GetSampleManager() const { return m_pSamples; }
    // The engine's controls manager and builder when the application runs the real ones; null
    // otherwise.
    Engine::Controls::CControlsManager* GetGameControlsManager() const;
    Engine::Controls::CControlsBuilder* GetGameControlsBuilder() const;
    bool IsCustomCursor() const { return m_bCustomCursor; }
    bool IsLoadingBar() const { return m_bLoadingBar; }
    bool IsPreloadAll() const { return m_bPreloadAll; }
    Engine::ref_ptr<Engine::Graphics::CFont> GetLoadingFont() const { return m_pLoadingFont; }

    // One emitter per object of the layer: the object's "zelt_emitter" of its "zelt_file" started
    // at `time` at the centre of the object's integer rectangle; then the emitters of the first
    // file placed on the objects in order (PlaceLayerEmitters).
    static Engine::ref_ptr<Engine::Particles::CZeltFileLocalManager>
    CreateLayerEmitters(Engine::Graphics::PlaceFile::CPlaceLayer& layer,
                        Engine::Particles::CZeltParticleSystem* particles, double time);
    // Emitter i of the manager's first file goes to the centre of object i of the layer plus (dx,
    // dy), for i below both counts; nothing without a file.
    static Engine::ref_ptr<Engine::Particles::CZeltFileLocalManager>
    PlaceLayerEmitters(const Engine::ref_ptr<Engine::Particles::CZeltFileLocalManager>& manager,
                       Engine::Graphics::PlaceFile::CPlaceLayer& layer, float dx, float dy);
    // Plays the sample with the default parameters; false when it holds no driver sample.
    static bool PlaySample(Engine::Sound::CSampleBase* sample);

protected:
    // Asks the main loop to end: the window's close message sets the graphics window's quit flag.
    virtual void Quit();
    // Builds and initialises a new screen of the kind (the screen's own Init with the application).
    virtual Engine::ref_ptr<CGamePart> MakePart(EPart kind);
    // The creators' sequence for a new screen of the kind; `drawFrames` and `load` choose the
    // delayed load.
    void ReplacePart(EPart kind, bool load);

    // The current screen when it is alive (strong count above 0); null otherwise.
    CGamePart* GetLivePart() const;

    std::unique_ptr<Engine::Sound::CSampleBank> m_pSoundBank;
    Engine::ref_ptr<CGamePart> m_pCurrentPart;
    Engine::ref_ptr<Engine::Graphics::SprFile::CSprFileLocalManager> m_pSprFiles;
    Engine::ref_ptr<Engine::Graphics::PlaceFile::CPlaceFileLocalManager> m_pPlaceFiles;
    Engine::ref_ptr<Engine::Graphics::MapFile::CMapFileLocalManager> m_pMapFiles;
    Engine::ref_ptr<Engine::Graphics::SprFile::CSprFile> m_pCommonSprites;
    Engine::ref_ptr<Engine::Graphics::PlaceFile::CPlaceFile> m_pLoadingPlace;
    Engine::ref_ptr<Engine::Graphics::PlaceFile::CPlaceFileLocalManager> m_pLoadingPlaceFiles;
    Engine::ref_ptr<Engine::Sound::CSampleLocalManager> m_pSamples;
    bool m_bCustomCursor = false;
    Engine::ref_ptr<Engine::Sound::CSampleBankPart> m_pCommonSoundPart;
    bool m_bLoadingBar = false;
    Engine::ref_ptr<Engine::Graphics::CFont> m_pLoadingFont;
    Engine::ref_ptr<CSounds> m_pSounds;
    bool m_bPreloadAll = false;
};
