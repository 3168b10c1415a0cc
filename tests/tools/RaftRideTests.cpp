// The raft she rides, as the walker's drawing lays the shipped pictures (the statements of
// data/game/spr/game.txt drawn by the data generator): floating on the water she stands on the
// raft's planks, whichever way the stretch leads.
#include "tests/game/field/WayFixture.h"
#include "tools/DataGenerator.h"

#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

namespace
{

// The shipped statements of these sprites, drawn by the generator.
const char* const SHIPPED[] = {"raft", "raft_down", "girl_idle"};

struct SShipped
{
    DataGen::SPicture picture;
    int width = 0;
    int height = 0;
    int frames = 0;

    // Whether the pixel (x, y) of the frame is more than half covered.
    bool Covered(int frame, int x, int y) const
    {
        const int columns = picture.m_nWidth / width;
        const int left = (frame % columns) * width, top = (frame / columns) * height;
        return picture.m_Pixels[(size_t(top + y) * size_t(picture.m_nWidth) + size_t(left + x)) * 4 + 3] > 127;
    }
};

class ShippedRaft : public BoardTest::WayFixture
{
public:
    void SetUp() override
    {
        WayFixture::SetUp();
        const std::string root = MORAVEL_SOURCE_DIR;
        const std::string font = Tests::CTestFolder::Read(root + "/data/fonts/text.font");
        std::istringstream lines(Tests::CTestFolder::Read(root + "/data/game/spr/game.txt"));
        int number = 0;
        for (std::string line; std::getline(lines, line);)
        {
            ++number;
            std::istringstream in(line);
            std::vector<std::string> words;
            for (std::string word; in >> word;)
                words.push_back(word);
            if (words.size() < 4 || words[0] != "sprite" ||
                std::find(std::begin(SHIPPED), std::end(SHIPPED), words[1]) == std::end(SHIPPED))
                continue;
            SShipped& shipped = m_Shipped[words[1]];
            shipped.picture = DataGen::DrawSprite(words, number, font);
            shipped.width = std::stoi(words[2]);
            shipped.height = std::stoi(words[3]);
            shipped.frames = (shipped.picture.m_nWidth / shipped.width) * (shipped.picture.m_nHeight / shipped.height);
        }
        ASSERT_EQ(m_Shipped.size(), std::size(SHIPPED));
        // The pictures as a library, each frame cut from its sprite's picture.
        AnimSDK::CAnimFile document;
        AnimSDK::CCompressionProfile* profile = SprTest::AddLosslessProfile(document);
        for (const auto& [name, shipped] : m_Shipped)
        {
            const DataGen::SPicture& picture = shipped.picture;
            auto pixel = [&](int x, int y) {
                const uint8_t* p = &picture.m_Pixels[(size_t(y) * size_t(picture.m_nWidth) + size_t(x)) * 4];
                return SprTest::RGBA(p[0], p[1], p[2], p[3]);
            };
            AnimSDK::CAnimBitmap* bitmap =
                SprTest::AddBitmap(document, SprTest::MakeImage(picture.m_nWidth, picture.m_nHeight, pixel), profile);
            std::vector<AnimSDK::CAnimFramePiece> pieces;
            const int columns = picture.m_nWidth / shipped.width;
            for (int frame = 0; frame < shipped.frames; ++frame)
            {
                const int left = (frame % columns) * shipped.width, top = (frame / columns) * shipped.height;
                pieces.push_back(SprTest::Piece(bitmap, left, top, left + shipped.width, top + shipped.height));
            }
            SprTest::AddSprite(document, name.c_str(), pieces);
        }
        const SprTest::Bytes bytes = SprTest::WriteLibrary(document);
        m_Folder.Write("spr/shipped.spr", std::string(bytes.begin(), bytes.end()));
        m_pShipped = m_Graphics.GetSprFileManager()->LoadSprFile("spr/shipped.spr", false);
        ASSERT_TRUE(m_pShipped);
    }
    void TearDown() override
    {
        if (m_pState)
            m_pState->gameSprites.Reset();
        m_pShipped.Reset();
        WayFixture::TearDown();
    }

    std::map<std::string, SShipped> m_Shipped;
    Engine::ref_ptr<Engine::Graphics::SprFile::CSprFile> m_pShipped;
};

// The rows from `first` to `last` (inclusive) on the screen.
struct SRows
{
    float first = 0, last = -1;
};

TEST_F(ShippedRaft, SheStandsOnThePlanksOfTheRaftSheFloatsOn)
{
    // A way of seven cells, points 1 to 5 water; she floats on point 3.
    BuildWay({"-------"}, {"S.....F"});
    CGameState& state = *m_pState;
    CWalker& walker = Walker();
    state.gameSprites = m_pShipped;
    walker.m_pIdle = m_pShipped->GetSprite("girl_idle");
    walker.m_WaterStretches = {{1, 5}};
    walker.m_nWaterStretch = 0;
    walker.m_bRaftShown = true;
    walker.m_nCurrentStep = 3;
    for (bool down : {false, true})
    {
        SCOPED_TRACE(down ? "leading down" : "leading across");
        Way(5, 0).m_nExit2X = down ? 0 : 1;
        Way(5, 0).m_nExit2Y = down ? 1 : 0;
        const std::vector<Engine::Graphics::CDrawCommand> commands =
            Queued([&](Engine::Graphics::CSpriteBatch& batch) { walker.Draw(batch); });
        ASSERT_EQ(commands.size(), 2u);
        const SShipped& raft = m_Shipped.at(down ? "raft_down" : "raft");
        const SShipped& girl = m_Shipped.at("girl_idle");
        ASSERT_EQ(commands[0].m_pSource, m_pShipped->GetSprite(down ? "raft_down" : "raft"));
        ASSERT_EQ(commands[1].m_pSource, walker.m_pIdle);

        // The planks: the rows the raft covers down its middle.
        SRows planks;
        const int middle = raft.width / 2;
        for (int y = 0; y < raft.height; ++y)
            if (raft.Covered(0, middle, y))
            {
                if (planks.last < planks.first)
                    planks.first = commands[0].m_fY + float(y);
                planks.last = commands[0].m_fY + float(y);
            }
        ASSERT_LE(planks.first, planks.last) << "the raft covers nothing";

        // Her feet: the lowest rows her picture covers, drawn centred at its place at its scale.
        const int frame = std::clamp(commands[1].m_nFrame, 0, girl.frames - 1);
        int lowest = -1;
        for (int y = 0; y < girl.height; ++y)
            for (int x = 0; x < girl.width; ++x)
                if (girl.Covered(frame, x, y))
                    lowest = y;
        ASSERT_GE(lowest, 0);
        const float scale = commands[1].m_fScaleY;
        const float top = commands[1].m_fY - float(girl.height) * scale / 2.0f;
        const SRows feet{top + float(lowest - 3) * scale, top + float(lowest) * scale};
        EXPECT_GE(feet.first, planks.first) << "her feet stand above the raft: planks " << planks.first << " to "
                                            << planks.last << ", feet " << feet.first << " to " << feet.last;
        EXPECT_LE(feet.last, planks.last) << "her feet stand below the raft: planks " << planks.first << " to "
                                          << planks.last << ", feet " << feet.first << " to " << feet.last;
    }
}

} // namespace
