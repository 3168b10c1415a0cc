// The raft she rides, as the walker's drawing lays the shipped pictures (the statements of
// data/game/spr/game.txt and figures.txt drawn by the data generator): floating on the water she
// stands on the raft's planks, whichever way the stretch leads; stepping from the bank onto the
// first water cell her feet are on the planks from the first frame they are over the water; and
// the raft waiting at the stretch's first cell or moored at its last stays within the stretch's
// cells, so the figures round it are drawn whole. The step and the mooring are drawn by the
// software driver into memory, the field's passes in their order (ground and water, figures, the
// walker with the rafts). With MORAVEL_RAFT_SCREENS naming a folder, the pictures of the step and
// of the mooring are written there as PNG files too, to be looked at.
#include "tests/game/field/WayFixture.h"
#include "tools/DataGenerator.h"

#include "engine/graphics/SpriteBatch.h"
#include "tests/support/SoftwareFrame.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <sstream>

namespace
{

// The shipped statements of these sprites (the source under data/game/spr and the name), drawn
// by the generator.
struct SShippedName
{
    const char* file;
    const char* name;
};
const SShippedName SHIPPED[] = {
    {"game.txt", "raft"},        {"game.txt", "raft_down"},  {"game.txt", "girl_idle"},
    {"game.txt", "girl_idle2"},  {"game.txt", "girl_idle3"}, {"game.txt", "girl_happy"},
    {"game.txt", "girl_left"},   {"game.txt", "girl_right"}, {"game.txt", "girl_up"},
    {"game.txt", "girl_down"},   {"game.txt", "water"},      {"figures.txt", "ground"},
    {"figures.txt", "red"},
};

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
        for (const char* file : {"game.txt", "figures.txt"})
        {
            std::istringstream lines(Tests::CTestFolder::Read(root + "/data/game/spr/" + file));
            int number = 0;
            for (std::string line; std::getline(lines, line);)
            {
                ++number;
                std::istringstream in(line);
                std::vector<std::string> words;
                for (std::string word; in >> word;)
                    words.push_back(word);
                const bool wanted =
                    words.size() >= 4 && words[0] == "sprite" &&
                    std::any_of(std::begin(SHIPPED), std::end(SHIPPED), [&](const SShippedName& shipped) {
                        return words[1] == shipped.name && std::string(file) == shipped.file;
                    });
                if (!wanted)
                    continue;
                SShipped& shipped = m_Shipped[words[1]];
                shipped.picture = DataGen::DrawSprite(words, number, font);
                shipped.width = std::stoi(words[2]);
                shipped.height = std::stoi(words[3]);
                shipped.frames =
                    (shipped.picture.m_nWidth / shipped.width) * (shipped.picture.m_nHeight / shipped.height);
            }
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

using Engine::Graphics::CDrawCommand;
using Engine::Graphics::CSpriteBatch;

// The backdrops the coverage of a drawing is read against.
constexpr uint32_t BLACK = 0x000000;
constexpr uint32_t WHITE = 0xFFFFFF;
// The field's backdrop behind the ground.
constexpr uint32_t FIELD = 0x203040;
constexpr uint32_t OPAQUE_WHITE = 0xFFFFFFFF;

// How far a pixel's channel may move before a drawing shows there: what a clear pixel blended
// over it leaves is off by rounding.
constexpr int SHOWS = 8;

// The software driver drawing into memory, with the shipped pictures (spr/shipped.spr of the file
// manager's folders) loaded on it.
class CRaftScreen
{
public:
    static constexpr int WIDTH = 320;
    static constexpr int HEIGHT = 240;

    CRaftScreen() : m_Screen("Raft", WIDTH, HEIGHT), m_Graphics(m_Screen.Graphics())
    {
        if (m_Screen.IsStarted())
            m_pLibrary = m_Graphics.GetSprFileManager()->LoadSprFile("spr/shipped.spr", false);
    }
    ~CRaftScreen() { m_pLibrary.Reset(); }
    CRaftScreen(const CRaftScreen&) = delete;
    CRaftScreen& operator=(const CRaftScreen&) = delete;

    bool IsReady() const { return m_Screen.IsStarted() && m_pLibrary; }
    const Engine::ref_ptr<Engine::Graphics::SprFile::CSprFile>& Library() const { return m_pLibrary; }
    Engine::Graphics::CSprite* Sprite(const char* name) const { return m_pLibrary->GetSprite(name); }

    // The scene drawn over a backdrop of the colour as a frame of the game draws it, its batch
    // keeping the order it was queued in: the screen's pixels (0xRRGGBB, row by row). `queued`,
    // when given, receives the commands the scene left queued at its end.
    std::vector<uint32_t> Draw(uint32_t backdrop, const std::function<void(CSpriteBatch&)>& scene,
                               std::vector<CDrawCommand>* queued = nullptr)
    {
        std::vector<uint32_t> pixels = Tests::DrawOverBackdrop(m_Graphics, backdrop, [&] {
            CSpriteBatch batch(&m_Graphics, Engine::Graphics::BATCH_IN_ORDER);
            Engine::Graphics::CRenderQueue& queue = m_Graphics.GetRenderQueue();
            scene(batch);
            if (queued)
                for (int i = 0; i < queue.GetQueuedCount(); ++i)
                    queued->push_back(*queue.GetCommand(i));
            batch.FlushIfBatching();
        });
        EXPECT_EQ(pixels.size(), size_t(WIDTH) * HEIGHT);
        pixels.resize(size_t(WIDTH) * HEIGHT, backdrop);
        return pixels;
    }

    // Which pixels the commands, drawn alone, cover more than half: drawn over black and over
    // white, a pixel's opacity is what the white shows through less.
    std::vector<bool> Covered(const std::vector<CDrawCommand>& commands)
    {
        auto draw = [&](CSpriteBatch& batch) {
            for (const CDrawCommand& command : commands)
                batch.EmitCommand(command);
        };
        const std::vector<uint32_t> onBlack = Draw(BLACK, draw), onWhite = Draw(WHITE, draw);
        std::vector<bool> covered(onBlack.size());
        for (size_t i = 0; i < covered.size(); ++i)
        {
            int through = 0;
            for (int shift : {0, 8, 16})
                through += int((onWhite[i] >> shift) & 0xFF) - int((onBlack[i] >> shift) & 0xFF);
            covered[i] = through < 3 * 255 / 2;
        }
        return covered;
    }

private:
    Tests::CSoftwareWindow m_Screen;
    Engine::Graphics::CGraphics_SFTW& m_Graphics;
    Engine::ref_ptr<Engine::Graphics::SprFile::CSprFile> m_pLibrary;
};

// A stretch of water on a way: the grids of the way's layers, the path points of the stretch
// (she boards from the point before it), the point she stands on once the raft is moored behind
// her, and the raft the walker's drawing takes for it.
struct SStretchCase
{
    const char* name;
    std::vector<std::string> way;
    std::vector<std::string> keyPoints;
    int first;
    int last;
    int beyond;
    const char* raft;
};

const SStretchCase STRETCHES[] = {
    // A pond across the way: she boards from the left.
    {"across", {".......", "-------", "......."}, {".......", "S.....F", "......."}, 2, 4, 6, "raft"},
    // A stream down across the way: she boards from the bank above it and leaves it at the bottom.
    {"down",
     {"-7...", ".|...", ".|...", ".|...", ".L--.", "....."},
     {"S....", ".....", ".....", ".....", "...F.", "....."},
     2,
     4,
     6,
     "raft_down"},
};

// A rectangle of screen pixels, the right and bottom excluded.
struct SPixelBox
{
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Holds(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

class ShippedRaftOnScreen : public ShippedRaft
{
public:
    void SetUp() override
    {
        ShippedRaft::SetUp();
        if (HasFatalFailure())
            return;
        m_pScreen = std::make_unique<CRaftScreen>();
        ASSERT_TRUE(m_pScreen->IsReady());
        if (const char* folder = std::getenv("MORAVEL_RAFT_SCREENS"))
            m_Screens = folder;
    }
    void TearDown() override
    {
        if (m_pState)
        {
            m_pState->gameSprites.Reset();
            for (CWalker& walker : m_pState->walkers)
                walker.m_pLeft = walker.m_pRight = walker.m_pUp = walker.m_pDown = walker.m_pIdle = walker.m_pIdle2 =
                    walker.m_pIdle3 = walker.m_pHappy = nullptr;
        }
        m_pScreen.reset();
        ShippedRaft::TearDown();
    }

    // The way of the case, the walker drawn with the shipped pictures on the screen's driver, and
    // the stretch as the raft leaves it once applied: the stretch's cells passable, the rafts
    // shown, she on the bank before it with nothing left to wait for.
    void BuildStretch(const SStretchCase& stretch)
    {
        BuildWay(stretch.way, stretch.keyPoints);
        m_Water.clear();
        ASSERT_GT(Walker().m_Steps.size(), size_t(stretch.beyond));
        CGameState& state = *m_pState;
        state.gameSprites = m_pScreen->Library();
        CWalker& walker = Walker();
        walker.m_pLeft = m_pScreen->Sprite("girl_left");
        walker.m_pRight = m_pScreen->Sprite("girl_right");
        walker.m_pUp = m_pScreen->Sprite("girl_up");
        walker.m_pDown = m_pScreen->Sprite("girl_down");
        walker.m_pIdle = m_pScreen->Sprite("girl_idle");
        walker.m_pIdle2 = m_pScreen->Sprite("girl_idle2");
        walker.m_pIdle3 = m_pScreen->Sprite("girl_idle3");
        walker.m_pHappy = m_pScreen->Sprite("girl_happy");
        for (int i = stretch.first; i <= stretch.last; ++i)
        {
            const CWalkerStep& step = walker.m_Steps[size_t(i)];
            Way(step.m_nX, step.m_nY).m_bPassable = true;
            m_Water.insert({step.m_nX, step.m_nY});
        }
        walker.m_WaterStretches = {{stretch.first, stretch.last}};
        walker.m_nWaterStretch = 0;
        walker.m_bRaftShown = true;
        walker.m_nCurrentStep = stretch.first - 1;
        walker.m_fStartDelay = -1.0f;
    }

    // The cell's rectangle on the screen.
    SPixelBox CellBox(int x, int y) const
    {
        const CGameState& state = *m_pState;
        const Engine::ref_ptr<CFieldStaticItem> ground = state.GetStaticItem(CGameState::CCell(x, y));
        const int left = int(ground->m_fPosX + state.scrollOffset.x), top = int(ground->m_fPosY + state.scrollOffset.y);
        return {left, top, left + int(state.cellWidth), top + int(state.cellHeight)};
    }
    SPixelBox PointBox(int point)
    {
        const CWalkerStep& step = Walker().m_Steps[size_t(point)];
        return CellBox(step.m_nX, step.m_nY);
    }

    // The field's passes in their order: the ground of every cell and the water of the stretch,
    // the figures on every other cell, then the walker with the rafts.
    std::vector<uint32_t> DrawField()
    {
        CGameState& state = *m_pState;
        return m_pScreen->Draw(FIELD, [&](CSpriteBatch& batch) {
            Engine::Graphics::CSprite* water = m_pScreen->Sprite("water");
            water->SetFrame(0);
            for (bool wet : {false, true})
            {
                for (int y = 0; y < state.fieldHeight; ++y)
                    for (int x = 0; x < state.fieldWidth; ++x)
                        if (!wet || m_Water.count({x, y}))
                        {
                            const SPixelBox cell = CellBox(x, y);
                            batch.DrawColored(OPAQUE_WHITE, wet ? water : m_pScreen->Sprite("ground"),
                                              float(cell.left), float(cell.top));
                        }
                batch.FlushIfBatching();
            }
            for (int y = 0; y < state.fieldHeight; ++y)
                for (int x = 0; x < state.fieldWidth; ++x)
                    if (!m_Water.count({x, y}))
                    {
                        const SPixelBox cell = CellBox(x, y);
                        batch.DrawColored(OPAQUE_WHITE, m_pScreen->Sprite("red"), float(cell.left), float(cell.top));
                    }
            batch.FlushIfBatching();
            Walker().Draw(batch);
        });
    }

    void Keep(const std::string& name, const std::vector<uint32_t>& pixels)
    {
        if (!m_Screens.empty())
        {
            EXPECT_TRUE(Tests::WritePNGFile(m_Screens + "/" + name + ".png", pixels, CRaftScreen::WIDTH, 3)) << name;
        }
    }

    std::unique_ptr<CRaftScreen> m_pScreen;
    // The stretch's cells, column and row.
    std::set<std::pair<int, int>> m_Water;
    std::string m_Screens;
};

// Her feet on a frame: the lowest four rows her picture covers, each covered pixel of them.
struct SFeet
{
    std::vector<std::pair<int, int>> pixels;
    int top = 0, bottom = -1;
};

SFeet FeetOf(const std::vector<bool>& covered)
{
    SFeet feet;
    for (int y = CRaftScreen::HEIGHT - 1; y >= 0 && feet.bottom < 0; --y)
        for (int x = 0; x < CRaftScreen::WIDTH; ++x)
            if (covered[size_t(y) * CRaftScreen::WIDTH + size_t(x)])
                feet.bottom = y;
    feet.top = feet.bottom - 3;
    for (int y = std::max(feet.top, 0); y <= feet.bottom; ++y)
        for (int x = 0; x < CRaftScreen::WIDTH; ++x)
            if (covered[size_t(y) * CRaftScreen::WIDTH + size_t(x)])
                feet.pixels.emplace_back(x, y);
    return feet;
}

// The rows the raft covers in a column, from its first to its last.
SRows ColumnRows(const std::vector<bool>& covered, int x)
{
    SRows rows;
    for (int y = 0; y < CRaftScreen::HEIGHT; ++y)
        if (covered[size_t(y) * CRaftScreen::WIDTH + size_t(x)])
        {
            if (rows.last < rows.first)
                rows.first = float(y);
            rows.last = float(y);
        }
    return rows;
}

TEST_F(ShippedRaftOnScreen, SteppingOntoTheFirstWaterCellHerFeetAreOnThePlanksFromTheFirstFrameOverTheWater)
{
    for (const SStretchCase& stretch : STRETCHES)
    {
        SCOPED_TRACE(stretch.name);
        ASSERT_NO_FATAL_FAILURE(BuildStretch(stretch));
        CWalker& walker = Walker();
        const SPixelBox water = PointBox(stretch.first);
        Engine::Graphics::CSprite* raft = m_pScreen->Sprite(stretch.raft);
        // Ticks of a 32nd of a second, a frame drawn after each, from the bank until she has
        // arrived on the first water cell.
        const double dt = 1.0 / 32.0;
        int overWater = 0;
        for (int tick = 0; tick < 64 && walker.m_nCurrentStep < stretch.first; ++tick)
        {
            Tick(dt);
            std::vector<CDrawCommand> queued;
            m_pScreen->Draw(FIELD, [&](CSpriteBatch& batch) { walker.Draw(batch); }, &queued);
            std::vector<CDrawCommand> rafts, girl;
            for (const CDrawCommand& command : queued)
                (command.m_pSource == raft ? rafts : girl).push_back(command);
            ASSERT_EQ(rafts.size(), 1u) << "tick " << tick;
            ASSERT_FALSE(girl.empty()) << "tick " << tick;
            if (tick % 4 == 0)
                Keep(std::string(stretch.name) + "-step-" + std::to_string(tick / 4), DrawField());
            const std::vector<bool> deck = m_pScreen->Covered(rafts);
            const SFeet feet = FeetOf(m_pScreen->Covered(girl));
            ASSERT_FALSE(feet.pixels.empty()) << "tick " << tick;
            const bool over = std::all_of(feet.pixels.begin(), feet.pixels.end(),
                                          [&](const std::pair<int, int>& p) { return water.Holds(p.first, p.second); });
            if (!over)
                continue;
            ++overWater;
            std::set<int> columns;
            for (const auto& pixel : feet.pixels)
                columns.insert(pixel.first);
            for (int x : columns)
            {
                const SRows planks = ColumnRows(deck, x);
                EXPECT_TRUE(planks.first <= float(feet.top) && float(feet.bottom) <= planks.last)
                    << "tick " << tick << " (step " << walker.GetStepProgress() << "): her feet over the water in rows "
                    << feet.top << " to " << feet.bottom << ", the raft's planks in column " << x << " rows "
                    << planks.first << " to " << planks.last << " (the water cell's rows " << water.top << " to "
                    << water.bottom - 1 << ")";
            }
        }
        EXPECT_EQ(walker.m_nCurrentStep, stretch.first) << "she has not reached the water";
        // The step carries her feet well over the water before she arrives.
        EXPECT_GE(overWater, 8);
    }
}

TEST_F(ShippedRaftOnScreen, TheRaftWaitingAtTheFirstCellOrMooredAtTheLastStaysWithinTheStretchsCells)
{
    for (const SStretchCase& stretch : STRETCHES)
    {
        for (bool moored : {false, true})
        {
            SCOPED_TRACE(std::string(stretch.name) + (moored ? ", moored behind her" : ", waiting for her"));
            ASSERT_NO_FATAL_FAILURE(BuildStretch(stretch));
            CWalker& walker = Walker();
            if (moored)
            {
                walker.m_nWaterStretch = -1;
                walker.m_nCurrentStep = stretch.beyond;
            }
            std::vector<SPixelBox> cells;
            for (int i = stretch.first; i <= stretch.last; ++i)
                cells.push_back(PointBox(i));
            const std::vector<uint32_t> shown = DrawField();
            walker.m_bRaftShown = false;
            const std::vector<uint32_t> bare = DrawField();
            Keep(std::string(stretch.name) + (moored ? "-moored" : "-waiting"), shown);

            // Where the raft changes the field: within the stretch's cells only, the figures round
            // them whole.
            int inside = 0, outside = 0;
            int left = CRaftScreen::WIDTH, right = -1, top = CRaftScreen::HEIGHT, bottom = -1;
            for (int y = 0; y < CRaftScreen::HEIGHT; ++y)
                for (int x = 0; x < CRaftScreen::WIDTH; ++x)
                {
                    const size_t at = size_t(y) * CRaftScreen::WIDTH + size_t(x);
                    if (Tests::ChannelDistance(shown[at], bare[at]) <= SHOWS)
                        continue;
                    const auto holds = [&](const SPixelBox& cell) { return cell.Holds(x, y); };
                    if (std::any_of(cells.begin(), cells.end(), holds))
                    {
                        ++inside;
                        continue;
                    }
                    ++outside;
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            EXPECT_GE(inside, 200) << "the raft does not show";
            const SPixelBox& cell = cells[moored ? cells.size() - 1 : 0];
            EXPECT_EQ(outside, 0) << "the raft shows in " << outside << " pixels outside the stretch, columns " << left
                                  << " to " << right << ", rows " << top << " to " << bottom << " (its cell: columns "
                                  << cell.left << " to " << cell.right - 1 << ", rows " << cell.top << " to "
                                  << cell.bottom - 1 << ")";
        }
    }
}

} // namespace
