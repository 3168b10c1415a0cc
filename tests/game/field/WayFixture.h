#pragma once
// A board with a walker's way: the figures library also holds the way pieces, the key points,
// the levers and valves, the sprites of the walker "girl", the rafts, relic pieces and working
// pictures of the tools; a level map is written from two text grids (the layers "way" and
// "way_key_points"), one character a cell, and loaded through the map-file manager. The record
// has the field's effect file, a game layout with the tool bar's "tool_pos" and a level layout
// with relic tiles, and the tests drive it with a clock of their own.

#include "EffectsFixture.h"
#include "PlaceTypes.h"

#include "engine/mapfile/MapFileManager.h"
#include "engine/placefile/PlaceFileManager.h"
#include "engine/scene/TimeObjects.h"
#include "tools/MapBuilder.h"

#include <algorithm>
#include <string>
#include <vector>

namespace BoardTest
{

// The tool bar's "tool_pos", a 40 x 30 object placed by its centre (400, 10).
constexpr float TOOL_POS_X = 400.0f;
constexpr float TOOL_POS_Y = 10.0f;
constexpr double FLYING_TIME = 1.0;
// Ticks of an exact binary fraction of a second.
constexpr double TICK = 0.125;

class WayFixture : public EffectsBoard
{
public:
    std::vector<SSpriteSpec> Sprites() const override { return WaySprites(); }

    void SetUp() override
    {
        RegisterPlaceTypesOnce();
        EffectsBoard::SetUp();
        Open(Sprites());
        m_pState->fieldEffects = m_pEffectsManager->LoadFile("zelt/field.ezelt", false);
        m_Settings.InsertFloat("bonus_flying_time", static_cast<float>(FLYING_TIME));
        m_pState->gamePlace = LoadPlace("layer top_menu\n"
                                        "object sprite tool_pos sprite=glass at=400,10 size=40,30\n"
                                        "object sprite bonus9 sprite=glass at=500,10 size=40,30\n"
                                        "layer bottom_menu\n"
                                        "object sprite panel sprite=glass at=0,560 size=40,30\n");
        m_pState->levelPlace = LoadPlace("layer relic_tiles\n"
                                         "object sprite tile_a sprite=glass at=10,10 size=10,10\n"
                                         "object sprite tile_b sprite=glass at=30,10 size=10,10\n"
                                         "layer other\n"
                                         "object sprite tile_c sprite=glass at=50,10 size=10,10\n");
        // The view rectangle is the whole screen: nothing scrolls unless a test narrows it.
        const float view[4] = {0.0f, 0.0f, CGameState::SCREEN_WIDTH, CGameState::SCREEN_HEIGHT};
        std::copy(view, view + 4, m_pState->viewRect);
        m_pRoot = new Engine::KeyFramer::CEndlessTimeSpan(nullptr, 0.0);
        m_fTime = 0.0;
    }
    void TearDown() override
    {
        m_pRoot.Reset();
        m_pMap.Reset();
        EffectsBoard::TearDown();
    }

    // A layout over the figures library.
    ref_ptr<Engine::Graphics::PlaceFile::CPlaceFile> LoadPlace(const std::string& description)
    {
        const std::string library = "file spr/figures" + std::to_string(m_nLibraries) + ".spr\nsprite glass\n";
        const std::vector<uint8_t> bytes = PlaceBuild::BuildPlace(library + description);
        const std::string path = "place/" + std::to_string(++m_nPlaces) + ".place";
        m_Folder.Write(path, std::string(bytes.begin(), bytes.end()));
        return m_Graphics.GetPlaceFileManager()->LoadPlaceFile(path.c_str());
    }

    // One play tick of `dt` seconds: the clock, the walkers in order, the view and the tools.
    void Tick(double dt)
    {
        m_fTime += dt;
        m_pRoot->Update(m_fTime, dt);
        CGameState& state = *m_pState;
        for (size_t i = 0; i < state.walkers.size(); ++i)
            state.walkers[i].Update(m_pRoot, m_fTime, dt);
        state.ScrollTowardsWalker(m_pRoot, dt);
        state.UpdateCollectedTools(m_pRoot, m_fTime, dt);
    }
    // Ticks of TICK until the condition holds (at most `limit` seconds); the seconds passed, or -1.
    template <class CONDITION>
    double TickUntil(CONDITION condition, double limit = 10.0)
    {
        const double start = m_fTime;
        while (m_fTime - start < limit)
        {
            Tick(TICK);
            if (condition())
                return m_fTime - start;
        }
        return -1.0;
    }

    // Ticks of `dt` until `seconds` have passed.
    void Run(double seconds, double dt = 0.05)
    {
        const int ticks = static_cast<int>(std::lround(seconds / dt));
        for (int i = 0; i < ticks; ++i)
            Tick(dt);
    }

    // The map description's layer of a grid; every row as long as the first.
    static std::string Layer(const char* name, const std::vector<std::string>& rows,
                             const std::map<char, const char*>& tiles)
    {
        std::string text = std::string("layer ") + name + " " + std::to_string(rows.empty() ? 0 : rows[0].size()) +
                            " " + std::to_string(rows.size()) + " 40 30\n";
        for (const std::string& row : rows)
        {
            text += "row";
            for (char c : row)
            {
                auto found = tiles.find(c);
                text += " ";
                text += found == tiles.end() ? "." : found->second;
            }
            text += "\n";
        }
        return text;
    }

    // Writes and loads a level map with the two layers.
    ref_ptr<Engine::Graphics::MapFile::CMapFile> LoadWayMap(const std::vector<std::string>& way,
                                                            const std::vector<std::string>& keyPoints)
    {
        std::string description = "file spr/figures" + std::to_string(m_nLibraries) + ".spr\n";
        for (const SSpriteSpec& spec : WaySprites())
            description += std::string("sprite ") + spec.name + "\n";
        description += Layer("way", way, WayTiles());
        description += Layer("way_key_points", keyPoints, KeyPointTiles());
        const std::vector<uint8_t> bytes = MapBuild::BuildMap(description);
        const std::string path = "map/way" + std::to_string(++m_nMaps) + ".map";
        m_Folder.Write(path, std::string(bytes.begin(), bytes.end()));
        return m_Graphics.GetMapFileManager()->GetMapFile(path.c_str());
    }

    // A board of red items as large as the way grid, the map's layers and walker 0's path.
    void BuildWay(const std::vector<std::string>& way, const std::vector<std::string>& keyPoints)
    {

        Board(std::vector<std::string>(way.size(), std::string(way.empty() ? 0 : way[0].size(), 'r')));
        m_pMap = LoadWayMap(way, keyPoints);
        ASSERT_TRUE(m_pMap);
        CGameState& state = *m_pState;
        state.map = m_pMap;
        state.wayLayer = m_pMap->FindLayer("way");
        state.wayKeyPointsLayer = m_pMap->FindLayer("way_key_points");
        state.BuildWalkerPath(state.wayLayer, state.wayKeyPointsLayer, m_pFigures.Get(), "girl");
    }

    CWalker& Walker() { return m_pState->walkers.at(0); }
    CWayCell& Way(int x, int y) { return Ground(x, y).m_Way[0]; }

    // The walker's steps as cells.
    std::vector<CCell> Steps()
    {
        std::vector<CCell> cells;
        for (const CWalkerStep& step : Walker().m_Steps)
            cells.push_back(CCell(step.m_nX, step.m_nY));
        return cells;
    }

    int m_nMaps = 0;
    int m_nPlaces = 0;
    ref_ptr<Engine::Graphics::MapFile::CMapFile> m_pMap;
    ref_ptr<CTimeObject> m_pRoot;
    double m_fTime = 0.0;
};

} // namespace BoardTest
