#pragma once
// The field tests' data, also written by the play-screen benchmark: sprite libraries of named
// sprites cut from one picture (the menu's libraries too), the sprite names of the figures, the bonuses, the ways, the walker
// and the level build, and the level builder's legend and level statement of the test boards.
// Header-only, without the test framework.

#include "tests/animsdk/SprTestSupport.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace BoardTest
{

// Sprites of "spr/figures.spr": name and frame count; every frame is one piece of its own size.
struct SSpriteSpec
{
    const char* name;
    int frames;
    int width;
    int height;
};

// The figures "red" and "blue" with all their sprites, "stone", a few others the tests draw, and
// the map references of the way layers.
inline std::vector<SSpriteSpec> FigureSprites()
{
    return {{"red", 1, 40, 30},       {"red_h", 10, 40, 30},   {"red_v", 4, 36, 28},   {"red_g", 3, 40, 30},
            {"red_g2", 3, 40, 30},    {"blue", 1, 38, 28},     {"blue_h", 10, 38, 28}, {"blue_v", 4, 38, 28},
            {"blue_g", 3, 38, 28},    {"blue_g2", 3, 38, 28},  {"stone", 1, 40, 30},   {"special", 1, 20, 10},
            {"glass", 4, 40, 30},     {"earth_0", 1, 40, 30},  {"ground", 3, 40, 30},  {"under", 1, 40, 30},
            {"bridge", 1, 40, 30},    {"hidden_way", 1, 40, 30}, {"way", 1, 40, 30},   {"corner", 2, 24, 12},
            {"digits", 4, 8, 12}};
}

// A library of the specs over one picture of `width` x `height` pixels coloured by `colour`
// (x, y): every frame is the picture's top-left piece of the sprite's size.
template <class COLOUR>
std::string PieceLibrary(const std::vector<SSpriteSpec>& specs, int width, int height, COLOUR colour)
{
    AnimSDK::CAnimFile document;
    AnimSDK::CCompressionProfile* profile = SprTest::AddLosslessProfile(document);
    AnimSDK::CAnimBitmap* bitmap = SprTest::AddBitmap(document, SprTest::MakeImage(width, height, colour), profile);
    for (const SSpriteSpec& spec : specs)
    {
        std::vector<AnimSDK::CAnimFramePiece> pieces;
        for (int i = 0; i < spec.frames; ++i)
            pieces.push_back(SprTest::Piece(bitmap, 0, 0, spec.width, spec.height));
        SprTest::AddSprite(document, spec.name, pieces);
    }
    const SprTest::Bytes bytes = SprTest::WriteLibrary(document);
    return std::string(bytes.begin(), bytes.end());
}

// A library of the specs, each sprite cut from one 64 x 64 picture.
inline std::string FiguresLibrary(const std::vector<SSpriteSpec>& specs)
{
    return PieceLibrary(specs, 64, 64, [](int x, int y) { return SprTest::RGBA(x * 4, y * 4, 90); });
}

// The bonus sprite names the match tests' library adds ("bonus1" ... "bonus9_v").
inline const std::vector<std::string>& BonusNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (int k = 1; k <= 9; ++k)
        {
            list.push_back("bonus" + std::to_string(k));
            list.push_back("bonus" + std::to_string(k) + "_v");
        }
        return list;
    }();
    return names;
}

// The way layer's characters.
inline const std::map<char, const char*>& WayTiles()
{
    static const std::map<char, const char*> tiles = {
        {'<', "way_start_left"},   {'^', "way_start_top"},     {'>', "way_start_right"}, {'v', "way_start_bottom"},
        {'-', "way_left_right"},   {'|', "way_top_bottom"},    {'7', "way_left_bottom"}, {'r', "way_right_bottom"},
        {'J', "way_left_top"},     {'L', "way_right_top"},     {'=', "way_left_right2"}, {'q', "lever_left"},
        {'p', "lever_right"},      {'d', "drosel_left"},       {'b', "drosel_right"},    {'x', "way_decor"},
        {'X', "way_left_right2x"},
    };
    return tiles;
}

// The key points layer's characters.
inline const std::map<char, const char*>& KeyPointTiles()
{
    static const std::map<char, const char*> tiles = {{'S', "way_start"}, {'F', "way_finish"}, {'H', "hidden_way"},
                                                      {'W', "water"},     {'B', "bridge"},     {'T', "stairs"}};
    return tiles;
}

// The walker's sprites: "girl" and its suffixes, the lever and the valve.
inline std::vector<std::string> WalkerSpriteNames()
{
    std::vector<std::string> names;
    for (const char* suffix : {"_left", "_happy", "_right", "_up", "_down", "_idle", "_idle2", "_idle3",
                               "_turn_lever", "_turn_drosel"})
        names.push_back(std::string("girl") + suffix);
    for (const char* other : {"lever", "drosel", "raft", "raft_down", "relic1-1", "relic1-2", "relic1-24", "relic1-25",
                              "relic2-1", "bonus6", "bonus1_a", "bonus8_a", "bonus5_a", "tool_glow", "sbonus1_a",
                              "sbonus2_a", "sbonus3_a", "bonus6_v", "bonus_b5", "bonus_b8"})
        names.push_back(other);
    return names;
}

inline std::vector<SSpriteSpec> WaySprites()
{
    static std::vector<std::string> names;
    if (names.empty())
    {
        for (const auto& tile : WayTiles())
            names.push_back(tile.second);
        for (const auto& tile : KeyPointTiles())
            names.push_back(tile.second);
        for (const std::string& name : WalkerSpriteNames())
            names.push_back(name);
    }
    std::vector<SSpriteSpec> specs = FigureSprites();
    for (const std::string& name : names)
    {
        const bool known = std::any_of(specs.begin(), specs.end(),
                                       [&](const SSpriteSpec& spec) { return name == spec.name; });
        if (!known)
            specs.push_back({name.c_str(), 4, 40, 30});
    }
    return specs;
}

inline const std::vector<std::string>& LevelTileNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list = {"ground", "figures_area", "figures2_area", "figures2_statue_area",
                                         "glass_cube", "wall_rock", "lock2", "lock3", "selection", "lattice",
                                         "stone0", "stone1", "spring", "stone0_left", "stone1_right",
                                         "stone1_bottom", "room_tile", "room_tiles1", "room_tiles_preview1",
                                         "room_tiles2", "room_tiles_preview2",
                                         "relic1", "relic2", "door", "door_teleport", "door_teleport_dest",
                                         "rock_a", "web", "fire", "dynamite", "earth_1", "relic1-3", "relic1-20",
                                         "sbonus1_m", "sbonus3_m", "statue1_m", "statue2_m", "statue3_m",
                                         "stone0_bottom", "lock1"};
        for (int k = 1; k <= 5; ++k)
            list.push_back("statue" + std::to_string(k));
        for (const char* mask : {"10000000", "10100000", "10010000", "01010000", "10001000", "00000100", "01000100",
                                 "10100100", "10010100", "01010100", "00101010", "10101010", "01010101"})
            list.push_back(std::string("corner_0_") + mask);
        for (const std::string& bonus : BonusNames())
            list.push_back(bonus);
        return list;
    }();
    return names;
}

inline std::vector<SSpriteSpec> LevelSprites()
{
    std::vector<SSpriteSpec> specs = WaySprites();
    for (const std::string& name : LevelTileNames())
    {
        const bool known = std::any_of(specs.begin(), specs.end(),
                                       [&](const SSpriteSpec& spec) { return name == spec.name; });
        if (!known)
            specs.push_back({name.c_str(), name.compare(0, 4, "lock") == 0 ? (name[4] - '0') : 2, 40, 30});
    }
    return specs;
}

// The sub-level attributes of the test levels: three figures unless a case says otherwise.
inline std::string LevelStatement(const std::string& figures = "fig1=red fig2=blue fig3=red")
{
    return "level music=m1 relics=1 time=300 need_clear=0 tool1_count=3 tool2_count=0 tool3_count=1 "
           "tool4_count=0 tool5_count=0 tool6_count=0 tool7_count=0 tool8_count=2 " +
           figures + "\n";
}

// The legend every test board shares: '.' a dealt cell, 'S' and 'F' the way's start and finish
// (the finish with a relic piece), '#' a cell outside the play area, 'g' a glass cube,
// 'w' an inner wall, 'e' an encased cell, 's' a statue cell, 'k' a dealt cell with two locks.
inline std::string BaseLegend()
{
    return "library spr/figures.spr\nfloor ground\n"
           "legend . background=ground figures=figures_area\n"
           "legend S background=ground way=way_left_right way_key_points=way_start\n"
           "legend F background=ground way=way_left_right way_key_points=way_finish items=relic1-3\n"
           "legend g background=ground figures=glass_cube\n"
           "legend w background=ground figures=wall_rock\n"
           "legend e background=ground figures=figures2_area\n"
           "legend s background=ground figures=figures2_statue_area\n"
           "legend k background=ground figures=figures_area locks=lock2\n";
}

} // namespace BoardTest
