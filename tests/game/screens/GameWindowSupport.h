#pragma once
// The game application as the game's dialogs and the main menu meet it, without a start: its own
// window record carries it, so its controls find it (and its locale, profiles, configuration and
// sounds) through their manager; the drawing goes to the controls tests' quad-keeping driver, the
// input comes from a scripted source, the video mode from a stand-in that grants a colour depth of
// its own choosing, and the sound bank and volumes from the sound tests' scripted driver. Files come
// from a test folder mounted in data-folder mode.

#include "engine/app/ControlsAccess.h"
#include "engine/app/SystemTimer.h"
#include "engine/controls/LocaleManager.h"
#include "engine/core/MemoryFile.h"
#include "engine/core/XMLFile.h"
#include "engine/particles/ZeltParticleSystem.h"
#include "engine/sound/SampleBank.h"
#include "game/screens/GameApplication.h"
#include "game/screens/GameConfigFile.h"
#include "tests/engine/controls/ControlsTestSupport.h"
#include "tests/engine/sound/ScriptedDriver.h"
#include "tests/support/ScriptedInput.h"
#include "tests/game/field/BoardFixture.h"
#include "tests/support/DataFolder.h"
#include "engine/placefile/PlaceFile.h"
#include "engine/placefile/PlaceFileManager.h"
#include "tools/PlaceBuilder.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace GameWindowTest
{

using Engine::ref_ptr;

// The quad-keeping driver with a display-mode stand-in: a change is recorded and granted in full
// screen as asked, but with the colour depth in `grantedBits`; dirty rectangles when told.
class CModeGraphics : public ControlsTest::CQuadGraphics
{
public:
    using CQuadGraphics::CQuadGraphics;

    bool ChangeVideoMode(CParams params) override
    {
        requested.push_back(params);
        params.m_nColorBits = grantedBits;
        m_Params = params;
        return true;
    }
    bool UsesDirtyRects() override { return dirtyRects; }
    void SetMode(bool fullScreen, int bits)
    {
        m_Params.m_bFullScreen = fullScreen;
        m_Params.m_nColorBits = bits;
    }

    std::vector<CParams> requested;
    int grantedBits = 16;
    bool dirtyRects = false;
};

class CWindowedApplication : public Tests::CScriptedInputApplication<CGameApplication>
{
public:
    CWindowedApplication()
    {
        m_pModeGraphics = new CModeGraphics(800, 600, &GetWindow());
        CApplication::m_pGraphics.reset(m_pModeGraphics);
        CGameApplicationBase::m_pGraphics = m_pModeGraphics;
        auto* controls = new Engine::Controls::CControlsManagerService(m_pModeGraphics);
        m_pControlsManager.reset(controls);
        controls->Create(m_pModeGraphics);
        auto* builder = new Engine::Controls::CControlsBuilderService(&controls->GetManager());
        CApplication::m_pControlsBuilder.reset(builder);
        m_pDialogBuilder = &builder->GetBuilder();
        m_pPlayerProfiles.reset(new CGamePlayerProfiles());
        m_pConfigFile.reset(new CGameConfigFile());
        m_pConfigFile->SetPlayerProfiles(m_pPlayerProfiles.get());
        CGameApplicationBase::m_pProfiles = m_pPlayerProfiles.get();
        m_pParticles = std::make_unique<Engine::Particles::CZeltParticleSystem>(m_pModeGraphics);
        m_pParticles->Init();
        CGameApplicationBase::m_pParticleSystem = m_pParticles.get();
    }
    ~CWindowedApplication() override
    {
        m_pCurrentPart.Reset();
        m_pCommonSoundPart.Reset();
        if (m_pSoundBank)
            m_pSoundBank->Clear();
        m_pSoundBank.reset();
        if (m_pConfigFile)
            m_pConfigFile->SetPlayerProfiles(nullptr);
        m_pParticles.reset();
    }

    Engine::Sound::ISoundManagerService* GetSoundManager() override { return m_pSound; }

    CModeGraphics& Graphics() { return *m_pModeGraphics; }
    Engine::Controls::CControlsManager& Controls() { return *GetGameControlsManager(); }
    Engine::Controls::CControlsBuilder& Builder() { return *GetGameControlsBuilder(); }
    void SetLocale(Engine::CLocaleManager* locale)
    {
        CGameApplicationBase::m_pLocaleManager = locale;
        Builder().SetLocaleManager(locale);
    }
    void SetSound(Engine::Sound::ISoundManagerService* sound)
    {
        m_pSound = sound;
        CGameApplicationBase::m_pSoundManager = sound;
    }
    // A bank of the sound description; its part "common" becomes the common part.
    void SetSoundBank(const std::string& description)
    {
        m_pSoundBank.reset(new Engine::Sound::CSampleBank(m_pSound));
        std::string document = description;
        Engine::CMemoryFile file(document.data(), static_cast<int>(document.size()));
        Engine::CXMLFile xml;
        ASSERT_TRUE(xml.Parse(file));
        m_pSoundBank->Load(*xml.GetRoot());
        m_pCommonSoundPart = m_pSoundBank->GetPart("common");
        m_pCommonSoundPart->LoadSamples();
    }
    void SetConfigPath(const std::string& path) { m_ConfigFilePath = path.c_str(); }
    void SetCurrentPart(CGamePart* part) { m_pCurrentPart = part; }
    CGameConfigFile& Config() { return static_cast<CGameConfigFile&>(*m_pConfigFile); }
    Engine::CStdGamePlayerProfiles& Profiles() { return *m_pPlayerProfiles; }
    // A profile of the name at the end of the list.
    CPlayerProfile& AddProfile(const char* name, int pack = 0, int level = 0)
    {
        CPlayerProfile* profile = new CPlayerProfile();
        profile->SetName(name);
        profile->SetPackIndex(pack);
        profile->SetLevelIndex(level);
        m_pPlayerProfiles->AddProfile(profile);
        return *profile;
    }


private:
    CModeGraphics* m_pModeGraphics;
    std::unique_ptr<Engine::Particles::CZeltParticleSystem> m_pParticles;
    Engine::Sound::ISoundManagerService* m_pSound = nullptr;
};

// A test folder mounted as the only data folder, the engine timer on a clock of the test's and a
// locale file loaded into the application.
class CGameWindowFixture : public Tests::CSoundManagerFixture
{
protected:
    void SetUp() override
    {
        CSoundManagerFixture::SetUp();
        // The timer starts at the clock's 0, not at what an earlier test left it at.
        s_Clock = 0;
        Engine::CSystemTimer::SetClock(&Clock);
        Engine::CSystemTimer::GetInstance().Init();
    }
    void TearDown() override
    {
        Engine::CSystemTimer::GetInstance().Done();
        Engine::CSystemTimer::SetClock(nullptr);
        CSoundManagerFixture::TearDown();
    }

    // Writes the locale file and makes a new locale of it the application's.
    void UseLocale(CWindowedApplication& application, const std::string& document, const char* active = "EN")
    {
        m_Folder.Write("Locale.xml", document);
        m_pLocale = std::make_unique<Engine::CLocaleManager>();
        m_pLocale->Load("Locale.xml");
        m_pLocale->SetActiveLocale(active);
        application.SetLocale(m_pLocale.get());
    }
    Engine::CLocaleManager& Locale() { return *m_pLocale; }
    // Builds the layout and writes it as a place file.
    void WritePlace(const std::string& path, const std::string& layout)
    {
        const std::vector<uint8_t> bytes = PlaceBuild::BuildPlace(layout);
        m_Folder.Write(path, std::string(bytes.begin(), bytes.end()));
    }

    static DWORD Clock() { return s_Clock; }

    static inline DWORD s_Clock = 0;
    Tests::CDataFolder m_Folder;
    std::unique_ptr<Engine::CLocaleManager> m_pLocale;
};

// The application over the fixture, its dialogs closed at the end.
class CDialogWindowFixture : public CGameWindowFixture
{
protected:
    void TearDown() override
    {
        for (const ref_ptr<Engine::Controls::CBaseControl>& child : m_App.Controls().GetDesktop()->GetChildren())
            child->Destroy();
        CGameWindowFixture::TearDown();
    }

    // The quads the control's branch draws.
    std::vector<struct SDrawnQuad> Draw(Engine::Controls::CBaseControl& control);
    // The dialog of the layer's first object, built under the desktop.
    template <class DIALOG>
    ref_ptr<DIALOG> BuildDialog(Engine::Graphics::PlaceFile::CPlaceFile& file, const char* layer)
    {
        ref_ptr<Engine::Controls::CDialog> built = m_App.Builder().CreateControlsFromPlaceLayer(
            m_App.Controls().GetDesktop().Get(), &file.GetLayer(layer), nullptr);
        return dynamic_cast<DIALOG*>(built.Get());
    }
    ref_ptr<Engine::Graphics::PlaceFile::CPlaceFile> LoadPlace(const std::string& path, const std::string& layout)
    {
        WritePlace(path, layout);
        return m_App.GetGraphics()->GetPlaceFileManager()->LoadPlaceFile(path.c_str());
    }

    CWindowedApplication m_App;
};

// The rectangles of the quads drawn, as left, top, right, bottom, and their top-left colour.
struct SDrawnQuad
{
    float left, top, right, bottom;
    uint32_t color;
};

inline std::vector<SDrawnQuad> DrawnQuads(const ControlsTest::CQuadGraphics& graphics)
{
    std::vector<SDrawnQuad> quads;
    for (const QueueTest::SDraw& draw : graphics.draws)
        for (size_t q = 0; q + 4 <= draw.vertices.size(); q += 4)
        {
            SDrawnQuad quad{1e9f, 1e9f, -1e9f, -1e9f, draw.vertices[q].color};
            for (size_t v = q; v < q + 4; ++v)
            {
                quad.left = std::min(quad.left, draw.vertices[v].x);
                quad.top = std::min(quad.top, draw.vertices[v].y);
                quad.right = std::max(quad.right, draw.vertices[v].x);
                quad.bottom = std::max(quad.bottom, draw.vertices[v].y);
            }
            quads.push_back(quad);
        }
    return quads;
}

inline std::vector<SDrawnQuad> CDialogWindowFixture::Draw(Engine::Controls::CBaseControl& control)
{
    m_App.Graphics().draws.clear();
    m_App.Controls().DrawControl(&control, nullptr);
    return DrawnQuads(m_App.Graphics());
}

} // namespace GameWindowTest
