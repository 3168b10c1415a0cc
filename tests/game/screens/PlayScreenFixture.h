#pragma once
// The play screen over the real field: the game application of the dialog tests (controls,
// profiles, configuration file and scripted input), levels written by the level builder over the
// field tests' library, the layouts the screen and the record read written by the place builder,
// effect files of the effect writer, a locale with the screen's fonts and texts, and a sound part
// that records what it is asked to play. The engine timer and the screen's clock run on the test's
// clock, the random generator from the test's seed; every tick also runs the controls, as the
// application's frame does.

#include "engine/app/InputDrivers.h"
#include "engine/app/InputManager.h"
#include "engine/core/Random.h"
#include "engine/scene/TimeObjects.h"
#include "engine/sound/SampleBank.h"
#include "game/field/GameState.h"
#include "game/field/PlayerProfile.h"
#include "game/screens/LevelDlgs.h"
#include "game/screens/PartGame.h"
#include "tests/game/field/PlaceTypes.h"
#include "tests/game/screens/GameWindowSupport.h"
#include "tests/support/PlayScreenFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace PlayScreenTest
{

using Engine::ref_ptr;

// A keyboard whose keys the test presses.
class CTestKeyboard : public Engine::Input::CKeyboardDriver
{
public:
    bool Init(const Engine::Input::CDriverParams*) override { return true; }
    void Release() override {}
    void Acquire() override {}
    void Unacquire() override {}
    bool GetState(BYTE keys[Engine::Input::KEY_COUNT]) override
    {
        std::fill(keys, keys + Engine::Input::KEY_COUNT, BYTE(0));
        for (int key : down)
            keys[key] = 1;
        return true;
    }
    void OnKeyDown(int) override {}
    void OnKeyUp(int) override {}

    std::vector<int> down;
};

// The sound calls of the screen, in order ("play x", "stop x").
class CSoundLog : public Engine::Sound::IFXCallHook
{
public:
    void OnPlayFX(const char* id, float, float, float, bool) override { calls.push_back(std::string("play ") + id); }
    void OnStopFX(const char* id) override { calls.push_back(std::string("stop ") + id); }
    bool OnIsFXPlaying(const char*) override { return false; }
    int Count(const std::string& call) const { return static_cast<int>(std::count(calls.begin(), calls.end(), call)); }

    std::vector<std::string> calls;
};

class PlayScreenFixture : public GameWindowTest::CDialogWindowFixture
{
protected:
    // Tick length: an exact binary fraction of a second.
    static constexpr double TICK = 0.125;

    void SetUp() override
    {
        CDialogWindowFixture::SetUp();
        BoardTest::RegisterPlaceTypesOnce();
        WriteScreenFiles(m_Folder);
        UseLocale(m_App, ScreenLocale());
        m_pParticles = std::make_unique<Engine::Particles::CZeltParticleSystem>(&m_App.Graphics());
        m_pParticles->Init();
        m_App.CGameApplicationBase::m_pParticleSystem = m_pParticles.get();
        m_pInput = std::make_unique<Engine::Input::CInputManager>(&m_App);
        m_pKeyboard = new CTestKeyboard();
        m_pInput->GetKeyboard().SetDriver(m_pKeyboard);
        m_App.CGameApplicationBase::m_pMouseInput = m_pInput.get();
        m_App.SetConfigPath(m_Folder.GetPath() + "/Moravel.cfg");
        m_pProfile = &m_App.AddProfile("Ann");
        m_App.Profiles().SetCurrentProfile(m_pProfile);
        for (const auto& [name, value] : ScreenSettings())
            m_App.m_Settings.InsertFloat(name.c_str(), value);
        m_App.m_Settings.InsertInt("fall_new_items", 2);
        // The field's figures and the ones that fall in come from the process-wide generator,
        // seeded from the clock on first use and drawn on by whatever ran before: the test's own
        // seed deals each test the same field, alone or after others.
        Engine::CRandom::GetInstance().Seed(BoardTest::BOARD_SEED);
    }
    void TearDown() override
    {
        m_pScreen.Reset();
        m_App.CGameApplicationBase::m_pMouseInput = nullptr;
        m_pInput.reset();
        CDialogWindowFixture::TearDown();
        m_App.CGameApplicationBase::m_pParticleSystem = nullptr;
        m_pParticles.reset();
    }

    // A pack of the boards (each a level of the given seconds) written as maps "level1-%d".
    void WritePack(const std::vector<std::vector<std::string>>& boards, const std::vector<float>& times)
    {
        m_App.m_LevelPacks.clear();
        try
        {
            m_App.m_LevelPacks.push_back(PlayScreenTest::WritePack(m_Folder, boards, times));
        }
        catch (const Engine::CException& error)
        {
            FAIL() << error.GetMessage().GetString();
        }
    }

    // The screen made and initialised as the switcher does, with the recording sound part.
    void Open()
    {
        m_pScreen = new CPartGame();
        m_pScreen->Init(&m_App);
        m_pScreen->m_pSoundPart = new Engine::Sound::CSampleBankPart(&m_Sound);
    }

    // One frame: the keyboard polled, the controls and then the screen ticked, and the frame drawn.
    void Tick()
    {
        m_pInput->GetKeyboard().Poll();
        m_App.Controls().Update(m_dTime, TICK);
        try
        {
            m_pScreen->Update(m_dTime, TICK);
            m_App.Graphics().draws.clear();
            m_pScreen->Draw();
        }
        catch (const Engine::CException& error)
        {
            // The message, where the test would only see an exception of no standard type.
            ADD_FAILURE() << error.GetMessage().GetString();
            throw;
        }
        m_dTime += TICK;
        s_Clock = static_cast<DWORD>(m_dTime * 1000.0) + m_nClockShift;
    }
    // Moves the clocks (the engine timer's and the screen's) `milliseconds` ahead of the ticks'
    // time from now on.
    void ShiftClock(DWORD milliseconds)
    {
        m_nClockShift += milliseconds;
        s_Clock += milliseconds;
    }
    // The screen's clock as the next tick reads it, in whole milliseconds.
    static int64_t ScreenClock() { return std::llround(CPartGame::GetClockSeconds() * 1000.0); }
    void TickFor(double seconds)
    {
        for (double t = 0; t < seconds - 1e-9; t += TICK)
            Tick();
    }
    // Ticks until the test holds, at most `seconds`; whether it did.
    template <class F>
    bool TickUntil(F test, double seconds)
    {
        for (double t = 0; t < seconds; t += TICK)
        {
            if (static_cast<bool>(test()))
                return true;
            Tick();
        }
        return static_cast<bool>(test());
    }
    void PressTopMenu(int id)
    {
        static_cast<CGameTopMenuDlg*>(m_pScreen->m_pTopMenu.Get())->m_nCommand = id;
    }
    std::string ConfigBytes()
    {
        std::ifstream file(m_Folder.GetPath() + "/Moravel.cfg", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    std::unique_ptr<Engine::Particles::CZeltParticleSystem> m_pParticles;
    std::unique_ptr<Engine::Input::CInputManager> m_pInput;
    CTestKeyboard* m_pKeyboard = nullptr;
    CPlayerProfile* m_pProfile = nullptr;
    CSoundLog m_Sound;
    ref_ptr<CPartGame> m_pScreen;
    double m_dTime = 0.0;
    DWORD m_nClockShift = 0;
};

} // namespace PlayScreenTest
