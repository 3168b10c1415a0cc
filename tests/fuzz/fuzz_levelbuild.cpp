// Reads the input as a level map ("map/fuzz.map" of a scratch data folder) and builds the level of
// it on a fresh game-state record, then its border corners, as the play screen does at a level
// start. The record has a figures library with every sprite the build takes (written once, as are
// the game and level layouts). Bad input may only throw Engine::CException: a missing layer or
// tile, a field above 128 cells, too few kinds to deal, a block that leaves the field, no deal in
// 1000; the build may neither hang nor touch memory it does not own.

#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "engine/mapfile/MapFileManager.h"
#include "engine/placefile/PlaceFileManager.h"
#include "game/field/GameState.h"
#include "tests/animsdk/SprTestSupport.h"
#include "tests/support/NullGraphics.h"
#include "tools/PlaceBuilder.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Engine::ref_ptr;

void WriteFile(const std::string& path, const void* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), std::streamsize(size));
}

// Every sprite the level build and the corners take, and the tiles the seeds' maps name.
std::vector<std::string> SpriteNames()
{
    std::vector<std::string> names = {
        "red", "red_h", "red_v", "red_g", "red_g2", "stone", "selection", "ground", "figures_area", "figures2_area",
        "figures2_statue_area", "glass_cube", "wall_rock", "lock2", "stone0", "stone1", "spring", "stone1_right",
        "room_tile", "room_tiles1", "room_tiles_preview1", "relic1", "door", "web", "fire", "dynamite", "rock_a",
        "earth_1", "relic1-3", "sbonus3_m", "statue2_m", "glass", "way_left_right", "way_start", "way_finish"};
    for (const char* suffix : {"_left", "_happy", "_right", "_up", "_down", "_idle", "_idle2", "_idle3", "_turn_lever",
                               "_turn_drosel"})
        names.push_back(std::string("girl") + suffix);
    for (const char* other : {"lever", "drosel"})
        names.push_back(other);
    for (int k = 1; k <= 9; ++k)
    {
        names.push_back("bonus" + std::to_string(k));
        names.push_back("bonus" + std::to_string(k) + "_v");
    }
    for (int k = 1; k <= 5; ++k)
        names.push_back("statue" + std::to_string(k));
    for (const char* mask : {"10000000", "10100000", "10010000", "01010000", "10001000", "00000100", "01000100",
                             "10100100", "10010100", "01010100", "00101010", "10101010", "01010101"})
        names.push_back(std::string("corner_0_") + mask);
    return names;
}

struct SWorld
{
    std::string folder;
    Tests::CNullGraphics graphics;
    ref_ptr<Engine::Graphics::SprFile::CSprFile> sprites;
    ref_ptr<Engine::Graphics::PlaceFile::CPlaceFile> gamePlace;
    ref_ptr<Engine::Graphics::PlaceFile::CPlaceFile> levelPlace;
    CPartGameBase screen;
    CGameApplicationBase application;
    CGameSettings settings;
    CLevelDesc level;
    CLevelPackDesc pack;

    SWorld()
    {
        try
        {
            Make();
        }
        catch (const Engine::CException& error)
        {
            // A world that cannot be made is a fault of the target, not of the input.
            fprintf(stderr, "fuzz_levelbuild: %s\n", error.GetMessage().GetString());
            std::abort();
        }
    }

    void Make()
    {
        char pattern[] = "/tmp/fuzz_levelbuild_XXXXXX";
        folder = mkdtemp(pattern);
        for (const char* sub : {"/spr", "/map", "/place"})
            std::system(("mkdir -p " + folder + sub).c_str());

        AnimSDK::CAnimFile document;
        AnimSDK::CCompressionProfile* profile = SprTest::AddLosslessProfile(document);
        AnimSDK::CAnimBitmap* bitmap = SprTest::AddBitmap(
            document, SprTest::MakeImage(8, 8, [](int x, int y) { return SprTest::RGBA(x * 30, y * 30, 90); }), profile);
        for (const std::string& name : SpriteNames())
            SprTest::AddSprite(document, name.c_str(), {SprTest::Piece(bitmap, 0, 0, 4, 4), SprTest::Piece(bitmap, 0, 0, 4, 4)});
        const SprTest::Bytes library = SprTest::WriteLibrary(document);
        WriteFile(folder + "/spr/figures.spr", library.data(), library.size());

        Engine::CFileManager& files = Engine::CFileManager::GetInstance();
        files.SetDataFolderMode(true);
        files.AddFolder(folder.c_str());
        // Delayed: the null driver makes no textures, the build needs none.
        sprites = graphics.GetSprFileManager()->LoadSprFile("spr/figures.spr", true);

        PlaceBuild::RegisterTypes();
        const std::string header = "file spr/figures.spr\nsprite glass\n";
        const std::vector<uint8_t> game = PlaceBuild::BuildPlace(
            header + "layer scroll\n"
                     "object sprite inner_scroll sprite=glass at=400,300 size=800,600\n"
                     "object sprite outer_scroll sprite=glass at=400,300 size=200,150\n"
                     "layer top_menu\nobject sprite tool_pos sprite=glass at=400,10 size=40,30\n"
                     "layer room\nobject sprite tiles sprite=glass at=100,100 size=40,30\n"
                     "object sprite preview sprite=glass at=600,100 size=40,30\n");
        WriteFile(folder + "/place/game.place", game.data(), game.size());
        const std::vector<uint8_t> relics =
            PlaceBuild::BuildPlace(header + "layer relic_tiles\nobject sprite relic1 sprite=glass at=10,10 size=10,10\n");
        WriteFile(folder + "/place/level1.place", relics.data(), relics.size());
        gamePlace = graphics.GetPlaceFileManager()->LoadPlaceFile("place/game.place");
        levelPlace = graphics.GetPlaceFileManager()->LoadPlaceFile("place/level1.place");

        level.m_FigureNames = {"red", "red", "red"};
        level.m_ToolCounts = std::vector<int>(CLevelDesc::TOOL_COUNT, 1);
        settings.InsertFloat("score_fly_time", 2.0f);
        settings.InsertFloat("score_fly_distance", 60.0f);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SWorld world;
    WriteFile(world.folder + "/map/fuzz.map", data, size);
    try
    {
        ref_ptr<Engine::Graphics::MapFile::CMapFile> map =
            world.graphics.GetMapFileManager()->GetMapFile("map/fuzz.map");
        auto state = std::make_unique<CGameState>(&world.screen, &world.application, world.sprites.Get(),
                                                  world.sprites.Get(), world.sprites.Get(), 0, &world.settings);
        state->gamePlace = world.gamePlace;
        state->levelPlace = world.levelPlace;
        state->BuildLevel(&world.pack, &world.level, map, 0.0f, 0.0f);
        state->BuildCorners();
    }
    catch (const Engine::CException&)
    {
    }
    return 0;
}
