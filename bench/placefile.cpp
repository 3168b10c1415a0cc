// Place files of 500 objects (five layers of 100: sprites of a 4 x 4 frame, every fifth turned,
// every seventh tiled, a point and a group of two in each layer) on a driver that draws nothing:
//  - Load: reading the file, binding its 400-odd sprite objects to their sprite instances and
//    setting the scene to time 0 (the sprite file stays loaded), in files per second;
//  - Draw: every layer drawn through the sprite batch and flushed, in objects per second.
#include "engine/core/FileManager.h"
#include "engine/graphics/Window.h"
#include "engine/placefile/PlaceFileManager.h"
#include "engine/sprites/SprFileManager.h"
#include "tests/engine/sprites/SprFileFixture.h"
#include "tests/support/NullGraphics.h"
#include "tests/support/TestFolder.h"
#include "tools/PlaceBuilder.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <string>

namespace
{

using namespace Engine;
using Engine::Graphics::PlaceFile::CPlaceFile;
using Engine::Graphics::PlaceFile::CPlaceFileManager;

constexpr int LAYERS = 5;
constexpr int OBJECTS_PER_LAYER = 100;

// Builds the text for PlaceBuild::BuildPlace: a line naming the sprite file and its two sprites,
// then one block per layer. Odd layers get " sort", so layer 1 reads "layer layer1 sort".
std::string Description()
{
    std::ostringstream text;
    text << "file spr/tiles.spr\nsprite wall\nsprite both\n";
    for (int layer = 0; layer < LAYERS; ++layer)
    {
        text << "layer layer" << layer << (layer % 2 ? " sort" : "") << "\n";
        text << "object point anchor" << layer << " at=400,300\n";
        text << "object group pair" << layer << "\n";
        for (int i = 0; i < 2; ++i)
            text << "object sprite inner" << i << " sprite=wall at=" << 20 * i << ",40 size=16,16\n";
        text << "end\n";
        // Loose sprites start at index 3. Example i = 15: 15 % 3 == 0 picks "both", the position
        // is (555, 795 % 600 = 195), 15 % 5 == 0 adds the angle, and 15 % 7 != 0 adds no tile.
        for (int i = 3; i < OBJECTS_PER_LAYER; ++i)
        {
            text << "object sprite s" << i << " sprite=" << (i % 3 ? "wall" : "both") << " at=" << (i * 37) % 800 << ","
                 << (i * 53) % 600 << " size=32,24";
            if (i % 5 == 0)
                text << " angle=0.7";
            if (i % 7 == 0)
                text << " tile=2,2";
            text << "\n";
        }
    }
    return text.str();
}

class CPlaceBench
{
public:
    // Members are built in declaration order: m_Window takes m_Application and m_Graphics takes
    // m_Window, so those three must stay in that order. The types are registered before the place
    // is built, and both files are written into the scratch folder before the file manager is
    // pointed at it.
    CPlaceBench() : m_Window(&m_Application), m_Graphics(800, 600, &m_Window)
    {
        PlaceBuild::RegisterTypes();
        const SprTest::Bytes tiles = SprTest::TilesLibrary();
        m_Data.Write("spr/tiles.spr", std::string(tiles.begin(), tiles.end()));
        const std::vector<uint8_t> place = PlaceBuild::BuildPlace(Description());
        m_Data.Write("place/bench.place", std::string(place.begin(), place.end()));
        CFileManager& files = CFileManager::GetInstance();
        // Starts the shared file manager empty, so the scratch folder is the one it searches.
        files.Clear();
        files.SetDataFolderMode(true);
        files.AddFolder(m_Data.GetPath().c_str());
        m_Graphics.GetRenderQueue().CreateVertexBuffer();
        m_Graphics.GetRenderQueue().AllocateCommands();
        m_pManager = m_Graphics.GetPlaceFileManager();
        m_pSprites = std::make_unique<Graphics::SprFile::CSprFileLocalManager>(&m_Graphics);
        // Loaded here and held by m_pSprites for the whole run, so the load benchmark never times
        // the sprite file.
        m_pSprites->GetSprFile("spr/tiles.spr", true);
    }
    // Tears down in reverse: placed objects first, then the sprite manager, the place manager
    // reference, and finally the shared file manager.
    ~CPlaceBench()
    {
        m_pManager->RemoveAllObjects();
        m_pSprites.reset();
        m_pManager.Reset();
        CFileManager::GetInstance().Clear();
    }

    Tests::CTestFolder m_Data;
    Tests::NullDoubles::CNullApplication m_Application;
    CWindow m_Window;
    Tests::CNullGraphics m_Graphics;
    ref_ptr<CPlaceFileManager> m_pManager;
    std::unique_ptr<Graphics::SprFile::CSprFileLocalManager> m_pSprites;
};

void BM_LoadPlaceFile(benchmark::State& state)
{
    CPlaceBench bench;
    for (auto _ : state)
    {
        // Each load is released within its own iteration, so loaded files do not pile up across
        // iterations.
        ref_ptr<CPlaceFile> file = bench.m_pManager->LoadPlaceFile("place/bench.place", true);
        benchmark::DoNotOptimize(file.Get());
        bench.m_pManager->ReleaseObject(file.Get());
    }
    state.counters["files"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LoadPlaceFile)->Unit(benchmark::kMillisecond);

void BM_DrawPlaceFile(benchmark::State& state)
{
    CPlaceBench bench;
    ref_ptr<CPlaceFile> file = bench.m_pManager->LoadPlaceFile("place/bench.place", true);
    for (auto _ : state)
    {
        // Layer names are rebuilt as in Description ("layer0" to "layer4"), and that lookup falls
        // inside the timed loop.
        for (int layer = 0; layer < LAYERS; ++layer)
            file->GetLayer(("layer" + std::to_string(layer)).c_str()).Draw(0.0f, 0.0f, 1.0f);
    }
    // Counts LAYERS * OBJECTS_PER_LAYER, which is 500 objects, per iteration.
    state.counters["objects"] =
        benchmark::Counter(double(state.iterations()) * LAYERS * OBJECTS_PER_LAYER, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DrawPlaceFile)->Unit(benchmark::kMicrosecond);

} // namespace
