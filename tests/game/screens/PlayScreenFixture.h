#pragma once
// The play screen over the real field: the game application of the dialog tests (controls,
// profiles, configuration file and scripted input), levels written by the level builder over the
// field tests' library, the layouts the screen and the record read written by the place builder,
// effect files of the effect writer, a locale with the screen's fonts and texts, and a sound part
// that records what it is asked to play. The engine timer and the screen's clock run on the test's
// clock; every tick also runs the controls, as the application's frame does.

#include "engine/app/InputDrivers.h"
#include "engine/app/InputManager.h"
#include "engine/scene/TimeObjects.h"
#include "engine/sound/SampleBank.h"
#include "game/field/GameState.h"
#include "game/field/PlayerProfile.h"
#include "game/screens/LevelDlgs.h"
#include "game/screens/PartGame.h"
#include "tests/engine/particles/ParticleTestSupport.h"
#include "tests/game/field/LevelFixture.h"
#include "tests/game/field/PlaceTypes.h"
#include "tests/game/screens/GameWindowSupport.h"
#include "tools/LevelBuilder.h"
#include "tools/ZeltWriter.h"

#include <algorithm>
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

inline std::string ScreenLocale()
{
    std::string fonts;
    for (const char* id : {"main_menu_font", "game_start_font", "game_main_font", "game_score_font",
                           "game_score_big_font", "main_menu_small_font", "game_dlg_font", "game_hint_font"})
        fonts += std::string("<font id=\"") + id + "\" ascent=\"9\" sprite=\"digits\">"
                 "<char symbol=\"1\"/><char symbol=\"5\"/><char symbol=\"-\"/><char symbol=\"x\"/></font>";
    std::string strings;
    for (const char* id : {"GAME_READY", "GAME_WIN", "GAME_TIMEOUT", "GAME_OVER", "GAME_NO_MOVES", "GAME_SCORE_TITLE",
                           "GAME_LEVEL_TITLE"})
        strings += std::string("<string id=\"") + id + "\">15</string>";
    strings += "<string id=\"GAME_LEVEL_NUMBER\">%d-%d</string><string id=\"hide_hints\">1</string>";
    return "<locales active=\"EN\"><locale lang=\"EN\"><strings>" + strings + "</strings><fonts>" + fonts +
           "</fonts></locale></locales>";
}

// The sprites of every library: the level build's and the heads-up display's.
inline std::vector<BoardTest::SSpriteSpec> ScreenSprites()
{
    std::vector<BoardTest::SSpriteSpec> specs = BoardTest::LevelSprites();
    std::vector<std::string> more = {"bonus6", "bonus_b_line", "bridge", "bridge2", "door", "door_teleport",
                                     "door_teleport_dest", "drosel", "dynamite", "fire", "lattice", "lever",
                                     "portal", "room_tile", "sbonus1", "selection", "spring", "stairs", "stone",
                                     "tool_indicator", "water"};
    for (int k = 0; k <= 9; ++k)
    {
        more.push_back("bonus" + std::to_string(k) + "_v");
        more.push_back("bonus_b" + std::to_string(k));
    }
    static std::vector<std::string> names;
    for (const std::string& name : more)
        if (std::none_of(specs.begin(), specs.end(), [&](const BoardTest::SSpriteSpec& spec) { return name == spec.name; }))
            names.push_back(name);
    for (const std::string& name : names)
        specs.push_back({name.c_str(), 2, 40, 30});
    for (const BoardTest::SSpriteSpec& extra :
         std::vector<BoardTest::SSpriteSpec>{{"lama1", 3, 40, 30},
                                             {"lama2", 3, 40, 30},
                                             {"time_indicator", 4, 20, 100},
                                             {"time_indicator_low", 4, 20, 100},
                                             {"time_line", 1, 20, 100},
                                             {"time_anim", 3, 10, 10},
                                             {"relic3", 2, 40, 30},
                                             {"relic4", 2, 40, 30},
                                             {"relic5", 2, 40, 30},
                                             {"relic6", 2, 40, 30}})
        specs.push_back(extra);
    return specs;
}

// The heads-up display, the room, the tool bar and the screen's three dialog layers.
inline std::string GameLayout()
{
    std::string text = "file spr/figures.spr\nsprite glass\n"
                       "layer scroll\n"
                       "object sprite inner_scroll sprite=glass at=400,300 size=800,600\n"
                       "object sprite outer_scroll sprite=glass at=400,300 size=200,150\n"
                       "layer canvas\n"
                       "layer bottom_menu\n"
                       "object sprite panel sprite=glass at=0,560 size=40,30\n"
                       "layer top_menu\n"
                       "object sprite tool_pos sprite=glass at=400,10 size=40,30\n"
                       "object sprite tool_indicator sprite=glass at=450,10 size=40,30\n"
                       "object sprite tool_indicator_percent sprite=glass at=450,40 size=40,20\n"
                       "object sprite bonus_bg sprite=glass at=100,20 size=40,30\n"
                       "object sprite budda sprite=glass at=700,20 size=40,30\n"
                       "object sprite top_menu_bg sprite=glass at=400,20 size=40,30\n"
                       "object sprite time_indicator sprite=glass at=770,300 size=20,100\n"
                       "object sprite time_indicator_fill_area sprite=glass at=770,300 size=20,80\n"
                       "object sprite score_title sprite=glass at=200,10 size=80,20\n"
                       "object sprite level_title sprite=glass at=300,10 size=80,20\n"
                       "object sprite life sprite=glass at=500,10 size=20,20\n"
                       "object sprite life_count sprite=glass at=530,10 size=20,20\n"
                       "object sprite Level_Number_Area sprite=glass at=300,30 size=80,20\n"
                       "object sprite score_area sprite=glass at=200,30 size=80,20\n"
                       "layer room_marker\n"
                       "layer room\n"
                       "object sprite tiles sprite=glass at=100,100 size=40,30\n"
                       "object sprite preview sprite=glass at=600,100 size=40,30\n"
                       "object sprite room_time_indicator sprite=glass at=300,10 size=100,8\n"
                       "object sprite score_title sprite=glass at=200,10 size=80,20\n"
                       "object sprite score_area sprite=glass at=200,30 size=80,20\n"
                       "declare class string\ndeclare id int\ndeclare visible bool\n"
                       "layer top_menu_dlg\n"
                       "object point root at=0,0 size=800,40 pivot=0,0\nvalue class CGameTopMenuDlg\nvalue visible true\n";
    // The heads-up buttons of the bonuses, plain and alternate.
    const size_t room = text.find("layer room_marker\n");
    std::string buttons;
    for (int k = 1; k <= 24; ++k)
        for (const char* suffix : {"", "_a"})
            buttons += "object sprite bonus" + std::to_string(k) + suffix + " sprite=glass at=" +
                       std::to_string(20 * k) + ",60 size=16,16\n";
    text.replace(room, std::string("layer room_marker\n").size(), buttons);
    for (int id = 1001; id <= 1003; ++id)
        text += "object point top" + std::to_string(id) + " at=" + std::to_string((id - 1000) * 50) +
                ",0 size=40,20 pivot=0,0\nvalue class CPuzzleButton\nvalue id " + std::to_string(id) +
                "\nvalue visible true\n";
    text += "layer gamemenu_dlg\n"
            "object point root at=200,200 size=400,200 pivot=0,0\nvalue class CGameMenuDlg\nvalue visible true\n"
            "object point ok at=210,350 size=60,20 pivot=0,0\nvalue class CPuzzleButton\nvalue id 1001\n"
            "value visible true\n"
            "object point cancel at=300,350 size=60,20 pivot=0,0\nvalue class CPuzzleButton\nvalue id 1002\n"
            "value visible true\n"
            "object point action at=210,220 size=300,20 pivot=0,0\nvalue class CPuzzleStatic\nvalue id 1003\n"
            "object point quit at=210,250 size=300,20 pivot=0,0\nvalue class CPuzzleStatic\nvalue id 1004\n"
            "layer stat_dlg\n"
            "object point root at=200,150 size=400,300 pivot=0,0\nvalue class CGameStatDlg\nvalue visible true\n";
    for (int id = 1001; id <= 1006; ++id)
        text += "object point s" + std::to_string(id) + " at=220," + std::to_string(150 + (id - 1000) * 30) +
                " size=100,20 pivot=0,0\nvalue class CPuzzleStatic\nvalue id " + std::to_string(id) +
                "\nvalue visible true\n";
    text += "object point done at=300,420 size=60,20 pivot=0,0\nvalue class CPuzzleButton\nvalue id 1010\n"
            "value visible true\n";
    return text;
}

inline std::string LevelLayout()
{
    return "file spr/figures.spr\nsprite glass\n"
           "layer background\n"
           "object sprite back sprite=glass at=400,300 size=800,600\n"
           "layer relic\n"
           "object sprite relic sprite=glass at=700,500 size=61,40\n"
           "layer relic_tiles\n"
           "object sprite relic1 sprite=glass at=10,10 size=10,10\n"
           "object sprite relic2 sprite=glass at=30,10 size=10,10\n"
           "object sprite relic3 sprite=glass at=50,10 size=10,10\n"
           "object sprite relic4 sprite=glass at=70,10 size=10,10\n"
           "object sprite relic5 sprite=glass at=90,10 size=10,10\n"
           "object sprite relic6 sprite=glass at=110,10 size=10,10\n"
           "layer relic_done\n"
           "object sprite relic_done sprite=glass at=101,50 size=60,41\n"
           // The pack's closing scene: one second at the default rate of 5.
           "scene closing 0 5\n";
}

class PlayScreenFixture : public GameWindowTest::CDialogWindowFixture
{
protected:
    // Tick length: an exact binary fraction of a second.
    static constexpr double TICK = 0.125;

    void SetUp() override
    {
        CDialogWindowFixture::SetUp();
        BoardTest::RegisterPlaceTypesOnce();
        const std::string library = BoardTest::FiguresLibrary(ScreenSprites());
        for (const char* path : {"spr/figures.spr", "spr/common.spr", "spr/game.spr", "spr/level1.spr"})
            m_Folder.Write(path, library);
        ZeltWrite::SFile effect = ParticleTest::SparkEffect();
        for (const char* name : {"time_line", "fire", "bonus2_fly", "bonus_fly", "byr", "dirty", "dynamite", "earth",
                                 "fire_off", "lattice", "match", "match_stick", "relic2_fly", "relic_fly", "stone",
                                 "torch", "travka_off", "web_off", "win_life"})
        {
            effect.m_Emitters.push_back(effect.m_Emitters.front());
            effect.m_Emitters.back().m_Name = name;
        }
        const std::string effects = ZeltWrite::Write(effect);
        m_Folder.Write("zelt/game.ezelt", effects);
        m_Folder.Write("zelt/game_back.ezelt", effects);
        WritePlace("place/game.place", GameLayout());
        WritePlace("place/game_go.place", "file spr/figures.spr\nsprite glass\nlayer go\n");
        WritePlace("place/game_ready.place", "file spr/figures.spr\nsprite glass\nlayer ready\n");
        WritePlace("place/level1.place", LevelLayout());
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
        for (const auto& [name, value] : Settings())
            m_App.m_Settings.InsertFloat(name.c_str(), value);
        m_App.m_Settings.InsertInt("fall_new_items", 2);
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

    static std::map<std::string, float> Settings()
    {
        return {{"level_background_appear_time", 1.0f},
                {"level_relic_appear_start_time", 0.5f},
                {"level_relic_appear_time", 1.0f},
                {"level_field_alpha_appear_start_time", 0.0f},
                {"level_field_alpha_appear_time", 1.0f},
                {"level_items_appear_start_time", 0.0f},
                {"level_items_appear_time", 1.0f},
                {"level_field_alpha_disappear_start_time", 0.0f},
                {"level_field_alpha_disappear_time", 0.5f},
                {"level_items_disappear_start_time", 0.0f},
                {"level_items_disappear_time", 0.5f},
                {"level_fade_alpha", 0.6f},
                {"level_fade_time", 0.25f},
                {"level_score_update_speed", 10.0f},
                {"bonus_flying_time", 1.0f},
                {"relic_flying_time", 1.0f},
                {"swapping_time", 0.25f},
                {"fall_acceleration", 2000.0f},
                {"item_destroy_time", 0.25f},
                {"row_appear_step", 0.05f},
                {"row_appear_time", 0.25f},
                {"score_fly_distance", 20.0f},
                {"score_fly_time", 0.5f},
                {"level_item_hover_fps", 20.0f},
                {"level_move_highlight_fps", 10.0f},
                {"level_think_time", 2.0f}};
    }

    // A pack of the boards (each a level of the given seconds) written as maps "level1-%d".
    void WritePack(const std::vector<std::vector<std::string>>& boards, const std::vector<float>& times)
    {
        m_App.m_LevelPacks.clear();
        m_App.m_LevelPacks.emplace_back();
        CLevelPackDesc& pack = m_App.m_LevelPacks.back();
        for (size_t i = 0; i < boards.size(); ++i)
        {
            std::string description = BoardTest::BaseLegend();
            description += BoardTest::LevelStatement();
            for (const std::string& row : boards[i])
                description += "row " + row + "\n";
            LevelBuild::SLevel level;
            try
            {
                level = LevelBuild::BuildLevel(description);
            }
            catch (const Engine::CException& error)
            {
                FAIL() << error.GetMessage().GetString();
            }
            m_Folder.Write("map/levels/level1-" + std::to_string(i + 1) + ".map",
                           std::string(level.map.begin(), level.map.end()));
            std::string copy = level.subLevel;
            Engine::CMemoryFile stream(copy.data(), static_cast<int>(copy.size()));
            Engine::CXMLFile xml;
            ASSERT_TRUE(xml.Parse(stream));
            pack.m_Levels.emplace_back();
            pack.m_Levels.back().Load(*xml.GetRoot());
            pack.m_Levels.back().m_fTime = times[i];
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
        s_Clock = static_cast<DWORD>(m_dTime * 1000.0);
    }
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
};

} // namespace PlayScreenTest
