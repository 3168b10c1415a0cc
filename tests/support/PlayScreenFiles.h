/*
 * Puts a complete pack 1 for the play screen into a test folder, made with the project's own tools
 * rather than stored files. All sprite libraries share one FiguresLibrary built from
 * ScreenSprites, and the layouts go through the place-file builder. The effect files reuse one
 * spark effect under the emitter names the screen starts. WritePack turns text boards into maps
 * with the level builder and returns the pack's level records. Callers write the locale from
 * ScreenLocale themselves, and they must register the place builder's types before
 * WriteScreenFiles.
 */
#pragma once
// The play screen's files as the screens' tests and the play-screen benchmark write them: the
// sprite libraries of the level build and the heads-up display, the layouts of the screen and of
// pack 1 for the place-file builder, the effect files, a locale with the screen's fonts and texts,
// the settings the level flow reads, and the levels of pack 1 built from text boards by the level
// builder. Header-only, without the test framework.

#include "engine/core/Exception.h"
#include "engine/core/MemoryFile.h"
#include "engine/core/XMLFile.h"
#include "game/field/LevelDesc.h"
#include "tests/support/FieldFiles.h"
#include "tests/support/SparkEffect.h"
#include "tests/support/TestFolder.h"
#include "tools/LevelBuilder.h"
#include "tools/PlaceBuilder.h"
#include "tools/ZeltWriter.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace PlayScreenTest
{

// Defines eight fonts, each with ascent 9, drawn from the "digits" sprite, with glyphs only for
// '1', '5', '-' and 'x'. Each text the screen shows is "15", so every character it draws has a
// glyph. GAME_LEVEL_NUMBER is left as a "%d-%d" format, and hide_hints is set to 1.
inline std::string ScreenLocale()
{
    // Every font id gets the same four-glyph body.
    std::string fonts;
    for (const char* id : {"main_menu_font", "game_start_font", "game_main_font", "game_score_font",
                           "game_score_big_font", "main_menu_small_font", "game_dlg_font", "game_hint_font"})
        fonts += std::string("<font id=\"") + id + "\" ascent=\"9\" sprite=\"digits\">"
                 "<char symbol=\"1\"/><char symbol=\"5\"/><char symbol=\"-\"/><char symbol=\"x\"/></font>";
    std::string strings;
    for (const char* id : {"GAME_READY", "GAME_WIN", "GAME_TIMEOUT", "GAME_OVER", "GAME_NO_MOVES", "GAME_SCORE_TITLE",
                           "GAME_LEVEL_TITLE"})
        strings += std::string("<string id=\"") + id + "\">15</string>";
    // These two strings are not "15": one is the two-number format and the other a flag.
    strings += "<string id=\"GAME_LEVEL_NUMBER\">%d-%d</string><string id=\"hide_hints\">1</string>";
    return "<locales active=\"EN\"><locale lang=\"EN\"><strings>" + strings + "</strings><fonts>" + fonts +
           "</fonts></locale></locales>";
}

// The sprites of every library: the level build's and the heads-up display's.
inline std::vector<BoardTest::SSpriteSpec> ScreenSprites()
{
    // Starts from the level build's sprites, so every library written from this list also holds
    // the field's sprites.
    std::vector<BoardTest::SSpriteSpec> specs = BoardTest::LevelSprites();
    std::vector<std::string> more = {"bonus6", "bonus_b_line", "bridge", "bridge2", "door", "door_teleport",
                                     "door_teleport_dest", "drosel", "dynamite", "fire", "lattice", "lever",
                                     "portal", "room_tile", "sbonus1", "selection", "spring", "stairs", "stone",
                                     "tool_indicator", "water"};
    // Adds ten numbered pairs, "bonus0_v" to "bonus9_v" and "bonus_b0" to "bonus_b9", to the fixed
    // list above.
    for (int k = 0; k <= 9; ++k)
    {
        more.push_back("bonus" + std::to_string(k) + "_v");
        more.push_back("bonus_b" + std::to_string(k));
    }
    // The names outlive the specs that point at them; each is added once.
    static const std::vector<std::string> names = [&] {
        // Only runs on the first call. The specs it checks are the ones from that call, so names
        // already in LevelSprites are not added a second time.
        std::vector<std::string> missing;
        for (const std::string& name : more)
            if (std::none_of(specs.begin(), specs.end(),
                             [&](const BoardTest::SSpriteSpec& spec) { return name == spec.name; }))
                missing.push_back(name);
        return missing;
    }();
    // Each missing name becomes a 2-frame, 40 x 30 sprite. The specs point into the static list,
    // so the returned pointers stay valid after this function returns.
    for (const std::string& name : names)
        specs.push_back({name.c_str(), 2, 40, 30});
    // These are appended without a duplicate check and have their own frame counts and sizes; the
    // time indicator pieces are 20 x 100.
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
    // The specs' name pointers refer to strings owned by LevelSprites' sources and by the static
    // list above.
    return specs;
}

// The heads-up display, the room, the tool bar and the screen's three dialog layers.
inline std::string GameLayout()
{
    // Every object is a piece of the "glass" sprite. The "declare" lines give the types used by
    // the "value" lines that follow, so class is a string, id an int and visible a bool.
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
    // Makes 48 buttons, "bonus1" to "bonus24", each plain and with "_a". Button k sits at x = 20k,
    // so bonus3 and bonus3_a are both at 60,60.
    std::string buttons;
    for (int k = 1; k <= 24; ++k)
        for (const char* suffix : {"", "_a"})
            buttons += "object sprite bonus" + std::to_string(k) + suffix + " sprite=glass at=" +
                       std::to_string(20 * k) + ",60 size=16,16\n";
    // Replaces the "layer room_marker" line itself with the buttons. The buttons therefore become
    // objects of the top_menu layer before them, and no room_marker layer is left.
    text.replace(room, std::string("layer room_marker\n").size(), buttons);
    // Appended after the top_menu_dlg root, so ids 1001 to 1003 are that dialog's buttons, at x =
    // (id - 1000) * 50, that is 50, 100 and 150.
    for (int id = 1001; id <= 1003; ++id)
        text += "object point top" + std::to_string(id) + " at=" + std::to_string((id - 1000) * 50) +
                ",0 size=40,20 pivot=0,0\nvalue class CPuzzleButton\nvalue id " + std::to_string(id) +
                "\nvalue visible true\n";
    // In the game menu dialog, ok and cancel are buttons 1001 and 1002. The statics 1003 and 1004
    // have no visible value.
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
    // Six statics of the statistics dialog, stacked 30 pixels apart from y = 150 + 30 * (id -
    // 1000): id 1001 at 180 down to id 1006 at 330.
    for (int id = 1001; id <= 1006; ++id)
        text += "object point s" + std::to_string(id) + " at=220," + std::to_string(150 + (id - 1000) * 30) +
                " size=100,20 pivot=0,0\nvalue class CPuzzleStatic\nvalue id " + std::to_string(id) +
                "\nvalue visible true\n";
    // The close button uses id 1010, apart from the statics' 1001 to 1006.
    text += "object point done at=300,420 size=60,20 pivot=0,0\nvalue class CPuzzleButton\nvalue id 1010\n"
            "value visible true\n";
    return text;
}

// The pack's level layout: a background, the relic with its six tile places, the finished relic,
// and a closing scene.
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

// The settings of the level flow and the field, in seconds, pixels and frames a second.
inline std::map<std::string, float> ScreenSettings()
{
    // Every timing here lasts at most two seconds, and several start times are 0, so a test runs
    // the level flow in a few simulated seconds.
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

// Builds the layout with the place-file builder into `path` of the folder.
inline void WritePlace(const Tests::CTestFolder& folder, const std::string& path, const std::string& layout)
{
    // The builder returns the place file's bytes, which are written unchanged.
    const std::vector<uint8_t> bytes = PlaceBuild::BuildPlace(layout);
    folder.Write(path, std::string(bytes.begin(), bytes.end()));
}

// The screen's files of pack 1 but the locale: one sprite library under every name the screen
// loads, the field's and the background's effect files (every emitter the screen and the field
// start) and the four layouts. The place builder's types must be registered.
inline void WriteScreenFiles(const Tests::CTestFolder& folder)
{
    // One library is written under every name the screen loads, so whichever file a sprite is
    // looked for in, it is found.
    const std::string library = BoardTest::FiguresLibrary(ScreenSprites());
    for (const char* path : {"spr/figures.spr", "spr/common.spr", "spr/game.spr", "spr/level1.spr"})
        folder.Write(path, library);
    // Adds copies of the effect's first emitter under each name the screen and field start. Only
    // the name differs, so every effect behaves like the spark.
    ZeltWrite::SFile effect = ParticleTest::SparkEffect();
    for (const char* name : {"time_line", "fire", "bonus2_fly", "bonus_fly", "byr", "dirty", "dynamite", "earth",
                             "fire_off", "lattice", "match", "match_stick", "relic2_fly", "relic_fly", "stone", "torch",
                             "travka_off", "web_off", "win_life"})
    {
        effect.m_Emitters.push_back(effect.m_Emitters.front());
        effect.m_Emitters.back().m_Name = name;
    }
    // The field's and the background's effect files get the same bytes.
    const std::string effects = ZeltWrite::Write(effect);
    folder.Write("zelt/game.ezelt", effects);
    folder.Write("zelt/game_back.ezelt", effects);
    WritePlace(folder, "place/game.place", GameLayout());
    // The "go" and "ready" places hold one empty layer each.
    WritePlace(folder, "place/game_go.place", "file spr/figures.spr\nsprite glass\nlayer go\n");
    WritePlace(folder, "place/game_ready.place", "file spr/figures.spr\nsprite glass\nlayer ready\n");
    WritePlace(folder, "place/level1.place", LevelLayout());
}

// The boards as the levels of pack 1, each of the given seconds: their maps written as
// "map/levels/level1-%d.map" and the pack's records returned. The level builder's
// Engine::CException for a board it refuses.
inline CLevelPackDesc WritePack(const Tests::CTestFolder& folder, const std::vector<std::vector<std::string>>& boards,
                                const std::vector<float>& times)
{
    // One record per board, in board order.
    CLevelPackDesc pack;
    for (size_t i = 0; i < boards.size(); ++i)
    {
        // Every board shares the base legend and the default three-figure statement, and each text
        // row becomes a "row" line.
        std::string description = BoardTest::BaseLegend();
        description += BoardTest::LevelStatement();
        for (const std::string& row : boards[i])
            description += "row " + row + "\n";
        // Throws the builder's Engine::CException for a board it refuses, before anything of that
        // board is written.
        const LevelBuild::SLevel level = LevelBuild::BuildLevel(description);
        // Boards count from 1 in file names: the first board becomes "map/levels/level1-1.map".
        folder.Write("map/levels/level1-" + std::to_string(i + 1) + ".map",
                     std::string(level.map.begin(), level.map.end()));
        // The memory file reads from a writable copy of the sub-level text, not from the built
        // level's own string.
        std::string copy = level.subLevel;
        Engine::CMemoryFile stream(copy.data(), static_cast<int>(copy.size()));
        Engine::CXMLFile xml;
        // Reports the board with its 1-based number, matching its map file's name.
        if (!xml.Parse(stream))
            throw Engine::CException("The sub-level of board %d does not parse", static_cast<int>(i + 1));
        // The record is filled from the parsed sub-level XML.
        pack.m_Levels.emplace_back();
        pack.m_Levels.back().Load(*xml.GetRoot());
        // Set after Load, so the given seconds win over whatever Load read. `times` needs an entry
        // for every board.
        pack.m_Levels.back().m_fTime = times[i];
    }
    return pack;
}

} // namespace PlayScreenTest
