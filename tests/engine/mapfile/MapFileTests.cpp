// Map files through the graphics object's map-file manager: loaded once per normalised name and
// bound to their sprite files once, failures that leave nothing registered (a binding failure
// included) and damaged maps named in the log, exact layer names, and cell instances that outlive
// the map under ASan.
#include "engine/core/Exception.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpritePool.h"
#include "engine/mapfile/MapFileManager.h"
#include "tests/engine/sprites/SprFileFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ThrownMessage.h"
#include "tools/MapBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace
{

using Engine::ref_ptr;
using Engine::Graphics::CSprite;
using Engine::Graphics::MapFile::CMapFile;
using Engine::Graphics::MapFile::CMapFileLocalManager;
using Engine::Graphics::MapFile::CMapFileManager;
using Engine::Graphics::SprFile::CSprSDKSprite;

const char* const LEVEL = "file spr/tiles.spr\n"
                          "sprite wall\n"
                          "sprite floor\n"
                          "sprite lost\n"
                          "layer items 3 2 40 30\n"
                          "row wall . floor\n"
                          "row floor lost wall:1:2\n"
                          "layer Way 1 1 40 30\n"
                          "row .\n";

class MapFiles : public SprTest::CSprFileFixture
{
protected:
    void SetUp() override
    {
        CSprFileFixture::SetUp();
        WriteMap("map/levels/level1-1.map", LEVEL);
        m_pMaps = m_pGraphics->GetMapFileManager();
        ASSERT_TRUE(m_pMaps);
    }
    void TearDown() override
    {
        m_pMaps.Reset();
        CSprFileFixture::TearDown();
    }

    void WriteMap(const std::string& name, const std::string& description, size_t extraBytes = 0)
    {
        std::vector<uint8_t> bytes = MapBuild::BuildMap(description);
        bytes.resize(bytes.size() + extraBytes, 0);
        WriteData(name, bytes);
    }
    static CSprSDKSprite* Cell(CMapFile& map, const char* layer, int x, int y)
    {
        return static_cast<CSprSDKSprite*>(map.GetLayer(layer).GetSprite(x, y));
    }

    ref_ptr<CMapFileManager> m_pMaps;
};

TEST_F(MapFiles, AMapLoadsOnceAndItsCellsCarryInstances)
{
    ref_ptr<CMapFile> map = m_pMaps->GetMapFile("MAP\\Levels\\Level1-1.map");
    ASSERT_TRUE(map);
    EXPECT_STREQ(map->GetResourceName().GetString(), "map/levels/level1-1.map");
    EXPECT_TRUE(map->AreSpriteFilesBound());
    EXPECT_EQ(map->GetDocument().GetUserData(), map.Get());
    // Textures came at once.
    EXPECT_EQ(TextureCalls().size(), 1u);

    MapSDK::CMapLayer& items = map->GetLayer("items");
    EXPECT_EQ(items.GetUserData(), &items);
    EXPECT_EQ(items.GetCellWidth(), 40);
    CSprSDKSprite* wall = Cell(*map, "items", 0, 0);
    ASSERT_NE(wall, nullptr);
    ASSERT_NE(wall->GetSprite(), nullptr);
    EXPECT_STREQ(wall->GetSprite()->GetAnimSprite()->GetAnimSprite().GetName().GetString(), "wall");
    EXPECT_EQ(Cell(*map, "items", 2, 1), wall);
    EXPECT_EQ(Cell(*map, "items", 1, 0), nullptr);
    // A reference the sprite file lacks stays unresolved, without an instance; no check is run.
    CSprSDKSprite* lost = Cell(*map, "items", 1, 1);
    ASSERT_NE(lost, nullptr);
    EXPECT_FALSE(lost->IsResolved());
    EXPECT_EQ(lost->GetSprite(), nullptr);
    EXPECT_EQ(items.FindCell(2, 1)->m_nValue1, 1);

    // Again, also in delayed mode: the same object, its sprite files bound only once.
    EXPECT_EQ(m_pMaps->LoadMapFile("map/levels/level1-1.map", true).Get(), map.Get());
    EXPECT_EQ(m_pMaps->GetUseCount("map/levels/level1-1.map"), 2);
    EXPECT_EQ(m_pSprFiles->GetUseCount("spr/tiles.spr"), 1);
    EXPECT_EQ(Cell(*map, "items", 0, 0), wall);

    // Layer names count letter case.
    EXPECT_EQ(map->FindLayer("way"), nullptr);
    EXPECT_NE(map->FindLayer("Way"), nullptr);
    EXPECT_EQ(Tests::ThrownMessage([&] { map->GetLayer("ITEMS"); }),
              "Can't find layer 'ITEMS' in map file 'map/levels/level1-1.map'");
}

TEST_F(MapFiles, ADelayedMapGetsItsTexturesFromTheDelayedLoader)
{
    ref_ptr<CMapFile> map = m_pMaps->LoadMapFile("map/levels/level1-1.map", true);
    EXPECT_TRUE(TextureCalls().empty());
    EXPECT_NE(Cell(*map, "items", 0, 0)->GetSprite(), nullptr);
    ref_ptr<Engine::IDelayedLoader> loader = m_pMaps->CreateDelayedLoader();
    loader->Begin();
    EXPECT_EQ(loader->GetItemCount(), 0);
    loader->End();
    ref_ptr<Engine::IDelayedLoader> sprites = m_pSprFiles->CreateDelayedLoader();
    sprites->Begin();
    for (int i = 0; i < sprites->GetItemCount(); ++i)
        sprites->LoadItem(i);
    sprites->End();
    EXPECT_EQ(TextureCalls().size(), 1u);
}

TEST_F(MapFiles, FailedLoadsRegisterNothingAndDamagedMapsAreNamedWithWhatIsWrong)
{
    WriteMap("map/long.map", LEVEL, 1);
    WriteMap("map/unbound.map", "file spr/none.spr\nsprite x\nlayer l 1 1 8 8\nrow x\n");
    WriteData("map/bad.map", SprTest::Bytes{'m', 'a', 'p', 0, 0x13, 0x10, 0, 0});
    // A map written by the builder, then altered: its magic, the id of its first sprite
    // reference's chunk, and its end, inside the last layer's cells.
    const std::vector<uint8_t> level = MapBuild::BuildMap(LEVEL);
    std::vector<uint8_t> magic = level;
    magic[0] ^= 0x01;
    WriteData("map/magic.map", magic);
    const uint8_t referenceChunk[] = {0x20, 0x20, 0, 0, 0x01, 0x01, 0, 0};
    const auto chunk = std::search(level.begin(), level.end(), std::begin(referenceChunk), std::end(referenceChunk));
    ASSERT_NE(chunk, level.end());
    std::vector<uint8_t> flipped = level;
    flipped[static_cast<size_t>(chunk - level.begin())] ^= 0x04;
    WriteData("map/flipped.map", flipped);
    WriteData("map/cut.map", std::vector<uint8_t>(level.begin(), level.end() - 3));
    const struct
    {
        const char* m_pPath;
        const char* m_pMessage;
        const char* m_pLogged; // after "<the map, where it was found> : stopped at offset "; null: no such line
    } cases[] = {
        {"map/none.map", "CMapFileManager::LoadMapFile() : Unable to open file 'map/none.map'", nullptr},
        {"map/long.map", "CMapFileManager::LoadMapFile() : File corrupted 'map/long.map'", nullptr},
        {"map/bad.map", "", "8 : version 0x1013 (0x1012 at most)"},
        {"map/magic.map", "", "4 : magic 0x0070616C (0x0070616D expected)"},
        {"map/flipped.map", "CFileChunk:Error", " : CFileChunk:Error"},
        {"map/cut.map", "MapSDK::CMapLayer::Serialize() : FAILED : Layer 'Way' of 1 x 1 cells does not fit in the file",
         " : MapSDK::CMapLayer::Serialize() : FAILED : Layer 'Way' of 1 x 1 cells does not fit in the file"},
        {"map/unbound.map", "Unable to open .spr file 'spr/none.spr'", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pPath);
        // Twice: a failed map is not handed out by the next load either.
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            Tests::CLogCapture log;
            EXPECT_EQ(Tests::ThrownMessage([&] { m_pMaps->GetMapFile(c.m_pPath); }), c.m_pMessage);
            // The reader's refusal names no map: the line before it does.
            const std::string named = std::string("CMapFileManager::LoadMapFile(...) : FAILED : '") + c.m_pPath +
                                      "' in folder '" + m_Data.GetPath() + "' : stopped at offset ";
            if (c.m_pLogged)
            {
                const std::string last = log.LastLine();
                EXPECT_EQ(last.rfind(named, 0), 0u) << last;
                EXPECT_NE(last.find(c.m_pLogged), std::string::npos) << last;
            }
            else
                EXPECT_FALSE(log.Contains("CMapFileManager::LoadMapFile(...) : FAILED")) << log.Text();
        }
        EXPECT_EQ(m_pMaps->GetObjectCount(), 0);
    }
    EXPECT_EQ(m_pSprFiles->GetObjectCount(), 0);

    // Once its sprite file exists, the map loads.
    WriteData("spr/none.spr", SprTest::TilesLibrary());
    ref_ptr<CMapFile> map = m_pMaps->GetMapFile("map/unbound.map");
    EXPECT_TRUE(map->AreSpriteFilesBound());
    EXPECT_FALSE(Cell(*map, "l", 0, 0)->IsResolved());
}

TEST_F(MapFiles, CellInstancesOutliveTheMapThatHeldTheLastSpriteFile)
{
    ref_ptr<CSprite> kept;
    {
        ref_ptr<CMapFileLocalManager> local = new CMapFileLocalManager(m_pGraphics.get());
        ref_ptr<CMapFile> map = local->GetMapFile("map/levels/level1-1.map");
        kept = Cell(*map, "items", 0, 0)->GetSprite();
        EXPECT_EQ(kept->GetFrameCount(), 1);
        local->ReleaseAll();
        EXPECT_EQ(m_pMaps->GetObjectCount(), 0);
        // The map is the sprite file's last holder: both go with this reference.
    }
    EXPECT_EQ(m_pSprFiles->GetObjectCount(), 0);
    EXPECT_EQ(kept->GetSprFile(), nullptr);
    EXPECT_EQ(kept->GetFrameCount(), 0);
    kept.Reset();
}

TEST_F(MapFiles, TheSpriteFileOfTheManagerIsSharedWithOtherHolders)
{
    ref_ptr<Engine::Graphics::SprFile::CSprFile> tiles = m_pSprFiles->LoadSprFile("spr/tiles.spr", false);
    ref_ptr<CSprite> shared = tiles->GetSprite("wall");
    {
        ref_ptr<CMapFile> map = m_pMaps->GetMapFile("map/levels/level1-1.map");
        EXPECT_EQ(m_pSprFiles->GetUseCount("spr/tiles.spr"), 2);
        // References get instances of their own, not the file's shared ones.
        EXPECT_NE(Cell(*map, "items", 0, 0)->GetSprite(), shared.Get());
        m_pMaps->ReleaseMapFile(map.Get());
    }
    EXPECT_EQ(m_pSprFiles->GetUseCount("spr/tiles.spr"), 1);
    EXPECT_EQ(shared->GetFrameCount(), 1);
    EXPECT_EQ(tiles->GetSpritePool().GetLiveCount(), 1);
}

} // namespace
