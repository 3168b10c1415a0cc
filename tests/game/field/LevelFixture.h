#pragma once
// Levels built from text boards by the level builder (tools/levelbuild) over the way fixture's
// library, extended by the tiles and sprites the level build takes: ground, areas, locks,
// statues, bonuses, super bonuses, stones, the room's pictures, the relic and the 13 border
// corners of set 0. The game layout has the scroll rectangles, the tool bar and the room; the
// level layout the relic tiles "relic1" and "relic2".

#include "MatchFixture.h"
#include "WayFixture.h"

#include "engine/core/MemoryFile.h"
#include "engine/core/XMLFile.h"
#include "tools/LevelBuilder.h"

namespace BoardTest
{

inline const std::vector<std::string>& LevelTileNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list = {"ground", "figures_area", "figures2_area", "figures2_statue_area",
                                         "glass_cube", "wall_rock", "lock2", "lock3", "selection", "lattice",
                                         "stone0", "stone1", "spring", "stone0_left", "stone1_right",
                                         "stone1_bottom", "room_tile", "room_tiles1", "room_tiles_preview1",
                                         "relic1", "relic2", "door", "door_teleport", "door_teleport_dest",
                                         "rock_a", "web", "fire", "dynamite", "earth_1", "relic1-3", "relic1-20",
                                         "sbonus1_m", "sbonus3_m", "statue2_m"};
        for (int k = 1; k <= 5; ++k)
            list.push_back("statue" + std::to_string(k));
        for (const char* mask : {"10000000", "10100000", "10010000", "01010000", "10001000", "00000100", "01000100",
                                 "10100100", "10010100", "01010100", "00101010", "10101010", "01010101"})
            list.push_back(std::string("corner_0_") + mask);
        for (const std::string& bonus : MatchFixture::BonusNames())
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

class LevelFixture : public WayFixture
{
public:
    void SetUp() override
    {
        WayFixture::SetUp();
        Open(LevelSprites());
        m_pState->fieldEffects = m_pEffectsManager->LoadFile("zelt/field.ezelt", false);
        m_Settings.InsertFloat("bonus_flying_time", 1.0f);
        m_pState->gamePlace = LoadPlace("layer scroll\n"
                                        "object sprite inner_scroll sprite=glass at=400,300 size=800,600\n"
                                        "object sprite outer_scroll sprite=glass at=400,300 size=200,150\n"
                                        "layer top_menu\n"
                                        "object sprite tool_pos sprite=glass at=400,10 size=40,30\n"
                                        "layer room\n"
                                        "object sprite tiles sprite=glass at=100,100 size=40,30\n"
                                        "object sprite preview sprite=glass at=600,100 size=40,30\n");
        m_pState->levelPlace = LoadPlace("layer relic_tiles\n"
                                         "object sprite relic2 sprite=glass at=30,10 size=10,10\n"
                                         "object sprite relic1 sprite=glass at=10,10 size=10,10\n");
        m_Pack.m_nCorners = 0;
    }

    // The library path the boards name is the record's current one.
    std::string Description(const std::string& extra, const std::vector<std::string>& rows,
                            const std::string& level = LevelStatement())
    {
        std::string text = BaseLegend();
        const std::string library = "spr/figures.spr";
        text.replace(text.find(library), library.size(), LibraryPath());
        text += level + extra;
        for (const std::string& row : rows)
            text += "row " + row + "\n";
        return text;
    }

    std::string LibraryPath() const { return "spr/figures" + std::to_string(m_nLibraries) + ".spr"; }

    // Writes the level's map and loads it with its sub-level into m_Level.
    ref_ptr<Engine::Graphics::MapFile::CMapFile> LoadLevel(const std::string& description)
    {
        const LevelBuild::SLevel level = LevelBuild::BuildLevel(description);
        return LoadMap(level.map, level.subLevel);
    }

    ref_ptr<Engine::Graphics::MapFile::CMapFile> LoadMap(const std::vector<uint8_t>& bytes, const std::string& subLevel)
    {
        const std::string path = "map/level" + std::to_string(++m_nMaps) + ".map";
        m_Folder.Write(path, std::string(bytes.begin(), bytes.end()));
        if (!subLevel.empty())
        {
            Engine::CXMLFile xml;
            std::string copy = subLevel;
            Engine::CMemoryFile stream(copy.data(), static_cast<int>(copy.size()));
            xml.Parse(stream);
            m_Level = CLevelDesc();
            m_Level.Load(*xml.GetRoot());
        }
        return m_Graphics.GetMapFileManager()->GetMapFile(path.c_str());
    }

    // Builds the board; the pack and level records of the fixture.
    void Build(const std::string& extra, const std::vector<std::string>& rows, const std::string& level = LevelStatement())
    {
        ref_ptr<Engine::Graphics::MapFile::CMapFile> map = LoadLevel(Description(extra, rows, level));
        ASSERT_TRUE(map);
        m_pState->BuildLevel(&m_Pack, &m_Level, map, 0.0f, 0.0f);
    }

    // Whether the sprite shows the named sprite of the library (map tiles are instances of their
    // own).
    bool IsTile(const Engine::Graphics::CSprite* sprite, const char* name)
    {
        return sprite != nullptr && sprite->GetAnimSprite() == Sprite(name)->GetAnimSprite();
    }

    CLevelPackDesc m_Pack;
};

} // namespace BoardTest
