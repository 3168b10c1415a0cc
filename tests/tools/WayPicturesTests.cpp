// What the player sees of the levers, the valves and the stairs on the shipped levels, drawn by the
// software driver from the set the generator wrote, as the play screen draws its scenery and field:
// each lever and valve of 2-4 and 3-6 shows its picture on its cell whenever the view shows it (at
// the level's start, after every figure has fallen anew, and while she turns it, standing beside it
// and reaching towards it); the stairs' gaps of 2-3 and 3-6 are marked before they are built at
// least as plainly as 2-3's bridge gap is, and each cell of stairs built shows the stairs' picture
// across the whole cell along her way, cell by cell as they are built. The pictures a cell must
// show are the generator's drawings of the shipped statements. With MORAVEL_WAY_SCREENS naming a
// folder, the frames are kept there as PNG files to be looked at.
#include "tests/tools/DataSetFixture.h"
#include "tests/tools/DrawnPictures.h"
#include "tests/tools/ShippedFieldScreen.h"

#include <algorithm>
#include <cstdlib>

namespace
{

using DataSetFiles::DataSet;
using ShippedField::CFieldScreen;
using ShippedField::SBox;
using CCell = CGameState::CCell;

constexpr int CELL_WIDTH = 40;
constexpr int CELL_HEIGHT = 30;
// How far a drawn pixel may lie from its picture's colour (the driver's rounding), and how far from
// the same pixel of a frame drawn without something (her, the field) before it shows that.
constexpr int SAME = 12;
constexpr int SHOWS = 24;
// Seconds of the clock she takes at most to walk to a lever or a gap, with room to spare.
constexpr double WALK_LIMIT = 120.0;
constexpr double TURN_LIMIT = 10.0;
// The clock's seconds between the frames kept as she crosses the stairs.
constexpr double SHOT_SECONDS = 0.25;

std::string KeptFolder()
{
    const char* folder = std::getenv("MORAVEL_WAY_SCREENS");
    return folder ? folder : "";
}

std::string LevelName(int pack, int level)
{
    return std::to_string(pack) + "-" + std::to_string(level);
}

uint32_t ScreenAt(const std::vector<uint32_t>& pixels, int x, int y)
{
    return pixels[size_t(y) * ShippedField::SCREEN_WIDTH + size_t(x)];
}

// A frame of a shipped picture as the generator drew it.
struct SPicture
{
    DrawnPictures::SDrawn drawn;
    int frame = 0;

    const uint8_t* At(int x, int y) const { return drawn.At(frame, CELL_WIDTH, CELL_HEIGHT, x, y); }
    bool Opaque(int x, int y) const { return At(x, y)[3] == 255; }
};

// How a cell on the screen shows a picture: of the pixels the picture covers wholly, how many the
// screen shows in the picture's colours, and how many it covers.
struct SShown
{
    int matching = 0;
    int covered = 0;
};

SShown Shown(const std::vector<uint32_t>& screen, const SBox& cell, const SPicture& picture)
{
    SShown shown;
    for (int y = 0; y < CELL_HEIGHT; ++y)
        for (int x = 0; x < CELL_WIDTH; ++x)
        {
            if (!picture.Opaque(x, y))
                continue;
            ++shown.covered;
            const uint8_t* p = picture.At(x, y);
            const uint32_t colour = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
            shown.matching += Tests::ChannelDistance(ScreenAt(screen, cell.left + x, cell.top + y), colour) <= SAME;
        }
    return shown;
}

bool Within(const SBox& inner, const SBox& outer)
{
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
           inner.bottom <= outer.bottom;
}

// A lever or valve beside her way: its cell, the step of her way she turns it from and the name
// of its tile.
struct SLever
{
    CCell cell;
    int step = 0;
    std::string name;
};

std::vector<SLever> Levers(CFieldScreen& screen)
{
    CGameState& state = screen.State();
    std::vector<SLever> levers;
    const std::vector<CWalkerStep>& steps = screen.Walker().m_Steps;
    for (size_t i = 0; i < steps.size(); ++i)
        for (int dx : {-1, 1})
        {
            const SprSDK::CSprSprite* tile = CGameState::GetMapCell(state.wayLayer, steps[i].m_nX + dx, steps[i].m_nY);
            const std::string name = tile ? tile->GetName().GetString() : "";
            if (name.rfind("lever_", 0) == 0 || name.rfind("drosel_", 0) == 0)
                levers.push_back({CCell(steps[i].m_nX + dx, steps[i].m_nY), int(i), name});
        }
    return levers;
}

// How far her picture reaches out from the middle of her cell at the height of her arms (the
// middle fifth of the rows it covers, below her hair and above her knees): towards the side
// `side` (1 right, -1 left) and away from it. Her picture is what the frame drawn with her
// shows over the one drawn without her.
struct SReach
{
    int towards = 0;
    int away = 0;
};

SReach ReachOf(const std::vector<uint32_t>& with, const std::vector<uint32_t>& without, const SBox& cell, int side)
{
    std::vector<std::pair<int, int>> her;
    int top = ShippedField::SCREEN_HEIGHT, bottom = -1;
    for (int y = 0; y < ShippedField::SCREEN_HEIGHT; ++y)
        for (int x = cell.left - CELL_WIDTH; x < cell.right + CELL_WIDTH; ++x)
            if (Tests::ChannelDistance(ScreenAt(with, x, y), ScreenAt(without, x, y)) > SHOWS)
            {
                her.emplace_back(x, y);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    SReach reach;
    const int centre = (cell.left + cell.right) / 2, band = (bottom - top + 1) * 2 / 5;
    for (const auto& [x, y] : her)
    {
        if (y < top + band || y > bottom - band)
            continue;
        const int out = (x - centre) * side;
        if (out > 0)
            reach.towards = std::max(reach.towards, out);
        else
            reach.away = std::max(reach.away, -out);
    }
    return reach;
}

// The shipped picture of a figures tile, or a frame of a picture of the play screen's, from the
// generator's scratch folder.
SPicture Figure(const std::string& work, const std::string& name)
{
    return {DrawnPictures::Drawn(work + "/figures_" + name + ".png"), 0};
}
SPicture Game(const std::string& work, const std::string& name, int frame)
{
    return {DrawnPictures::Drawn(work + "/game_" + name + ".png"), frame};
}

// Expects the lever's cell, when it lies in the part of the screen the bars leave the field, to
// show its picture whole; when `mustShow`, the view must show the cell. `when` names the moment.
void ExpectLeverShown(CFieldScreen& screen, const std::string& work, const std::vector<uint32_t>& pixels,
                      const SLever& lever, bool mustShow, const std::string& when)
{
    SCOPED_TRACE(lever.name + " at (" + std::to_string(lever.cell.x) + ", " + std::to_string(lever.cell.y) + ") " +
                 when);
    const SBox cell = screen.CellBox(lever.cell);
    const bool inView = Within(cell, screen.FieldView());
    EXPECT_TRUE(inView || !mustShow) << "the view does not show the cell";
    if (!inView)
        return;
    const SShown shown = Shown(pixels, cell, Figure(work, lever.name));
    // The picture fills the cell: what lies behind the field does not show through it.
    EXPECT_EQ(shown.covered, CELL_WIDTH * CELL_HEIGHT) << "the picture leaves part of its cell clear";
    EXPECT_GE(shown.matching, shown.covered * 95 / 100)
        << "the cell shows " << shown.matching << " of the " << shown.covered << " pixels of its picture";
}

TEST_F(DataSet, EachLeverAndValveShowsItsPictureWhenTheViewShowsItAndSheReachesTowardsItAsSheTurnsIt)
{
    const std::string kept = KeptFolder();
    for (const auto& [pack, level] : {std::pair(2, 4), std::pair(3, 6)})
    {
        const std::string name = LevelName(pack, level);
        SCOPED_TRACE(name);
        CFieldScreen screen(Folder(), "EN", pack, level);
        ASSERT_TRUE(screen.IsReady());
        const std::vector<SLever> levers = Levers(screen);
        ASSERT_FALSE(levers.empty());

        // At the level's start and once every figure has fallen anew.
        std::vector<uint32_t> pixels = screen.Draw();
        CFieldScreen::Keep(kept, name + "-start", pixels);
        for (const SLever& lever : levers)
            ExpectLeverShown(screen, Work(), pixels, lever, false, "at the start");
        ASSERT_TRUE(screen.MatchAllAndFall());
        pixels = screen.Draw();
        CFieldScreen::Keep(kept, name + "-fallen", pixels);
        for (const SLever& lever : levers)
            ExpectLeverShown(screen, Work(), pixels, lever, false, "after the falls");

        // She walks to each in turn and turns it: the view shows it beside her, and her picture
        // reaches out further on its side than on the other.
        CWalker& walker = screen.Walker();
        for (const SLever& lever : levers)
        {
            ASSERT_TRUE(screen.WalkTo(lever.step, WALK_LIMIT)) << lever.name << " at step " << lever.step;
            ASSERT_TRUE(screen.TickUntil(
                [&] { return IsLive(walker.m_pActionCurve) && walker.m_Steps[size_t(lever.step)].m_fTurn >= 0.5f; },
                TURN_LIMIT));
            pixels = screen.Draw();
            CFieldScreen::Keep(kept, name + "-turning-" + lever.name + "-" + std::to_string(lever.step), pixels);
            ExpectLeverShown(screen, Work(), pixels, lever, true, "while she turns it");
            // The frame without her: a walker waiting for the view is not drawn.
            walker.m_bWaitForView = true;
            const std::vector<uint32_t> without = screen.Draw();
            walker.m_bWaitForView = false;
            const CWalkerStep& step = walker.m_Steps[size_t(lever.step)];
            const SBox cell = screen.CellBox(CCell(step.m_nX, step.m_nY));
            const SReach reach = ReachOf(pixels, without, cell, lever.cell.x > step.m_nX ? 1 : -1);
            EXPECT_GE(reach.towards, reach.away + 3)
                << lever.name << ": at the height of her arms she reaches " << reach.towards
                << " pixels out towards it and " << reach.away << " the other way";
            ASSERT_TRUE(screen.TickUntil([&] { return !IsLive(walker.m_pActionCurve); }, TURN_LIMIT));
        }
    }
}

// The share of the cell where the frame shows something drawn over the scenery.
double MarkedShare(const std::vector<uint32_t>& frame, const std::vector<uint32_t>& scenery, const SBox& cell)
{
    int marked = 0;
    for (int y = cell.top; y < cell.bottom; ++y)
        for (int x = cell.left; x < cell.right; ++x)
            marked += Tests::ChannelDistance(ScreenAt(frame, x, y), ScreenAt(scenery, x, y)) > SHOWS;
    return double(marked) / double(CELL_WIDTH * CELL_HEIGHT);
}

// The steps of her way of the cells of a bridge (or of stairs), in order.
std::vector<int> GapSteps(CFieldScreen& screen, bool stairs)
{
    std::vector<int> steps;
    const std::vector<CWalkerStep>& path = screen.Walker().m_Steps;
    for (size_t i = 0; i < path.size(); ++i)
    {
        const CWayCell& way = screen.State().GetWayCell(path[i].m_nY, path[i].m_nX, 0);
        if (stairs ? way.m_bStairs : way.m_bBridge)
            steps.push_back(int(i));
    }
    return steps;
}

CCell StepCell(CFieldScreen& screen, int step)
{
    const CWalkerStep& at = screen.Walker().m_Steps.at(size_t(step));
    return CCell(at.m_nX, at.m_nY);
}

// Expects a built cell of stairs to show its frame of the stairs' picture, and the picture to reach
// across the cell along her way (its middle row).
void ExpectStairsShown(CFieldScreen& screen, const std::string& work, const std::vector<uint32_t>& pixels, int step)
{
    const CCell cell = StepCell(screen, step);
    const CWayCell& way = screen.State().GetWayCell(cell.y, cell.x, 0);
    SCOPED_TRACE("stairs at (" + std::to_string(cell.x) + ", " + std::to_string(cell.y) + ")");
    // Her way runs to the right here: the piece is drawn as the picture is.
    ASSERT_EQ(way.m_nDir, 0);
    ASSERT_TRUE(way.m_bUsePieceFrame);
    const int frames = screen.State().gameSprites->GetSprite("stairs")->GetFrameCount();
    const SPicture picture = Game(work, "stairs", way.m_nPieceFrame % frames);
    const SBox box = screen.CellBox(cell);
    ASSERT_TRUE(Within(box, screen.FieldView()));
    const SShown shown = Shown(pixels, box, picture);
    EXPECT_GE(shown.matching, shown.covered * 95 / 100)
        << "the cell shows " << shown.matching << " of the " << shown.covered << " pixels of its picture";
    int across = 0;
    for (int x = 0; x < CELL_WIDTH; ++x)
        across += picture.Opaque(x, CELL_HEIGHT / 2);
    EXPECT_EQ(across, CELL_WIDTH) << "the stairs cover " << across << " of the cell's columns along her way";
}

TEST_F(DataSet, TheStairsGapIsMarkedAsPlainlyAsTheBridgeGapAndItsStairsFillItsCellsAlongHerWayAsTheyAreBuilt)
{
    const std::string kept = KeptFolder();
    // How much of the least marked cell of 2-3's bridge gap its rails and border mark.
    double bridge = 1.0;
    for (const auto& [pack, level] : {std::pair(2, 3), std::pair(3, 6)})
    {
        const std::string name = LevelName(pack, level);
        SCOPED_TRACE(name);
        CFieldScreen screen(Folder(), "EN", pack, level);
        ASSERT_TRUE(screen.IsReady());
        const std::vector<int> stairs = GapSteps(screen, true);
        ASSERT_FALSE(stairs.empty());
        const auto expectMarked = [&](const std::vector<uint32_t>& frame, const std::vector<uint32_t>& scenery,
                                      int step, const char* when) {
            const SBox box = screen.CellBox(StepCell(screen, step));
            ASSERT_TRUE(Within(box, screen.FieldView())) << when;
            const double share = MarkedShare(frame, scenery, box);
            EXPECT_GE(share, bridge) << "the stairs' gap at step " << step << " " << when << ": " << share
                                     << " of its cell marked, the bridge's gap " << bridge;
        };

        // Before: each cell of the gap is marked at least as plainly as the bridge's.
        std::vector<uint32_t> pixels = screen.Draw();
        const std::vector<uint32_t> scenery = screen.Draw(CFieldScreen::SCENERY);
        CFieldScreen::Keep(kept, name + "-gaps", pixels);
        for (int step : GapSteps(screen, false))
        {
            const SBox box = screen.CellBox(StepCell(screen, step));
            ASSERT_TRUE(Within(box, screen.FieldView()));
            bridge = std::min(bridge, MarkedShare(pixels, scenery, box));
        }
        ASSERT_GT(bridge, 0.1) << "the bridge's gap is hardly marked";
        for (int step : stairs)
            expectMarked(pixels, scenery, step, "before it is built");

        // During: the first cell built shows its stairs, the others still their gap.
        CWalker& walker = screen.Walker();
        ASSERT_TRUE(screen.WalkTo(stairs.front() - 1, WALK_LIMIT));
        const CCell first = StepCell(screen, stairs.front());
        ASSERT_TRUE(screen.TickUntil(
            [&] { return screen.State().GetWayCell(first.y, first.x, 0).m_bUsePieceFrame; }, WALK_LIMIT));
        pixels = screen.Draw();
        CFieldScreen::Keep(kept, name + "-stairs-building", pixels);
        ExpectStairsShown(screen, Work(), pixels, stairs.front());
        const std::vector<uint32_t> behind = screen.Draw(CFieldScreen::SCENERY);
        for (size_t i = 1; i < stairs.size(); ++i)
            expectMarked(pixels, behind, stairs[i], "while the first cell is built");

        // After: every cell shows its stairs, and she walks over them.
        ASSERT_TRUE(screen.TickUntil(
            [&] {
                const CCell last = StepCell(screen, stairs.back());
                return screen.State().GetWayCell(last.y, last.x, 0).m_bPiecePlaced;
            },
            WALK_LIMIT));
        pixels = screen.Draw();
        CFieldScreen::Keep(kept, name + "-stairs-built", pixels);
        for (int step : stairs)
            ExpectStairsShown(screen, Work(), pixels, step);
        for (int shot = 0; walker.m_nCurrentStep <= stairs.back(); ++shot)
        {
            ASSERT_LT(shot, int(WALK_LIMIT / SHOT_SECONDS)) << "she does not cross the stairs";
            screen.Run(SHOT_SECONDS);
            if (!kept.empty())
                CFieldScreen::Keep(kept, name + "-stairs-crossing-" + std::to_string(shot), screen.Draw());
        }
    }
}

} // namespace
