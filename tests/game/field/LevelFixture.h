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

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace BoardTest
{

// The board of a level of the sample data set (data/game), as its level builder reads it, over
// the level fixture's library: its figure kinds drawn with the library's two figure pictures, the
// relic piece of pack 3 with a picture it has.
inline std::string SampleBoard(const std::string& name)
{
    const char* root = std::getenv("MORAVEL_SOURCE_DIR");
    const std::string here = __FILE__;
    const std::string source = root ? root : here.substr(0, here.rfind("/tests/"));
    std::ifstream file(source + "/data/game/" + name);
    // Without MORAVEL_SOURCE_DIR the path is the one the compiler was given, from the build folder.
    EXPECT_TRUE(file) << source << "/data/game/" << name;
    std::ostringstream text;
    text << file.rdbuf();
    std::string board = text.str();
    const std::pair<std::string, std::string> renamed[] = {{"fig3=green", "fig3=red"},
                                                           {"fig4=yellow", "fig4=blue"},
                                                           {"fig5=purple", "fig5=red"},
                                                           {"relic3-1", "relic1-1"}};
    for (const auto& [from, to] : renamed)
        for (size_t at = board.find(from); at != std::string::npos; at = board.find(from, at))
            board.replace(at, from.size(), to);
    return board;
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

    // Builds the sample board (SampleBoard) with the library the fixture names.
    void BuildSample(const std::string& name)
    {
        std::string board = SampleBoard(name);
        const std::string library = "spr/figures.spr";
        const size_t at = board.find(library);
        ASSERT_NE(at, std::string::npos) << name;
        board.replace(at, library.size(), LibraryPath());
        ref_ptr<Engine::Graphics::MapFile::CMapFile> map = LoadLevel(board);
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
