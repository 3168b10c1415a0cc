// What the player sees of the levers and the valves on the shipped levels, drawn by the software
// driver from the set the generator wrote, as the play screen draws its scenery and field: each
// lever and valve of 2-4 and 3-6 shows its picture on its cell whenever the view shows it (at the
// level's start, after every figure has fallen anew, and while she turns it, standing beside it and
// reaching towards it). The pictures a cell must show are the generator's drawings of the shipped
// statements. With MORAVEL_WAY_SCREENS naming a folder, the frames are kept there as PNG files to
// be looked at.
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
// How far a drawn pixel may lie from its picture's colour (the driver's rounding), and from the
// frame without her before it shows her.
constexpr int SAME = 12;
constexpr int SHOWS = 24;
// Seconds of the clock she takes at most to walk to a lever, and to turn it, with room to spare.
constexpr double WALK_LIMIT = 120.0;
constexpr double TURN_LIMIT = 10.0;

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

// The shipped picture of a figures tile, from the generator's scratch folder.
SPicture Figure(const std::string& work, const std::string& name)
{
    return {DrawnPictures::Drawn(work + "/figures_" + name + ".png"), 0};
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

} // namespace
