// The flows' reading of the play screen and their choice of swap, on captures painted here: a
// board of 1-1's size written here (its way "S-A-A-a-F." across the fourth row, the ground on A, a
// and F) beside the shipped figures' and bubble's colours, each cell's figure as a block of its
// kind's colour (the green ones triangles, whose base reaches out near the cell's bottom corners as
// the shipped triangle's does), the corners of a cell with ground in soil browns and those of a
// cleared way cell in the backdrop's blue.
#include "tests/e2e/FieldReader.h"
#include "tests/support/TGAFile.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace E2E
{
namespace
{

constexpr int LEFT = 220;
constexpr int TOP = 195;
constexpr int CELL_W = 40;
constexpr int CELL_H = 30;
constexpr uint32_t SOIL = 0x7d613f;
constexpr uint32_t FRAME = 0x936d43;
constexpr uint32_t BACKDROP = 0x8aaec8;
// The backdrop's hills below the field, in a green near the green figures'.
constexpr uint32_t HILLS = 0x40a048;
// The walker's hair, a brown nearer the soil's than the backdrop's.
constexpr uint32_t HAIR = 0x804020;
// The halo the move hint's frames pulse in ("_h" sprites of spr/figures.txt).
constexpr uint32_t HINT_HALO = 0x40e0e0;
// The kinds of 1-1 ("fig1" to "fig4") as spr/figures.txt draws them: r, b, g, y.
const std::map<char, uint32_t> FIGURES = {{'r', 0xd03030}, {'b', 0x3050e0}, {'g', 0x30b040}, {'y', 0xe0c020}};
const std::string WAY_ROW = "S-A-A-a-F.";

// The reader of the board: its sources, level 1-1 with the way row across the fourth of seven rows
// of figure cells, and the shipped sprite descriptions whose colours it reads.
CFieldReader BoardReader()
{
    const std::string plain = "row ..........\n";
    const std::string board =
        "cell 40 30\n"
        "level need_clear=0 fig1=red fig2=blue fig3=green fig4=yellow\n"
        "legend - background=ground figures=figures_area way=way_left_right\n"
        "legend . background=ground figures=figures_area\n"
        "legend A background=ground figures=figures_area way=way_left_right locks=lock2\n"
        "legend F background=ground figures=figures_area way=way_left_right way_key_points=way_finish "
        "items=relic1-1 locks=lock1\n"
        "legend S background=ground figures=figures_area way=way_start_right way_key_points=way_start\n"
        "legend a background=ground figures=figures_area way=way_left_right locks=lock1\n" +
        plain + plain + plain + "row " + WAY_ROW + "\n" + plain + plain + plain;
    Tests::CTestFolder sources;
    sources.Write("levels/level1-1.txt", board);
    for (const char* library : {"spr/figures.txt", "spr/game.txt"})
        sources.Write(library, Tests::CTestFolder::Read(CFlow::SourceFolder() + "/data/game/" + library));
    return CFieldReader(sources.Path(), 1, 1);
}

// A capture of the 800 x 600 window: seven rows of figures ('.' for none seen), the way's cells
// whose ground has been cleared, the hills from right below the field's first place down, and the
// walker; the field's left edge at `left` (the view glides after the walker); the move hint's
// halo behind the figures of the cells `hinted`.
CScreenShot Paint(const std::vector<std::string>& rows, const std::set<int>& cleared = {}, int walker = -1,
                  int left = LEFT, const std::set<std::pair<int, int>>& hinted = {})
{
    std::vector<uint8_t> rgba(size_t(800 * 600 * 4), 0);
    const auto fill = [&](int x0, int y0, int x1, int y1, uint32_t colour) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
            {
                uint8_t* pixel = &rgba[size_t((y * 800 + x) * 4)];
                pixel[0] = uint8_t(colour >> 16);
                pixel[1] = uint8_t(colour >> 8);
                pixel[2] = uint8_t(colour);
                pixel[3] = 0xFF;
            }
    };
    fill(0, 0, 800, 600, BACKDROP);
    fill(0, TOP + 7 * CELL_H, 800, 600, HILLS);
    for (int y = 0; y < int(rows.size()); ++y)
        for (int x = 0; x < int(rows[size_t(y)].size()); ++x)
        {
            const int cellLeft = left + x * CELL_W, top = TOP + y * CELL_H;
            const char tile = y == 3 ? WAY_ROW[size_t(x)] : '.';
            const bool ground = (tile == 'A' || tile == 'a' || tile == 'F') && !cleared.count(x);
            fill(cellLeft, top, cellLeft + CELL_W, top + CELL_H, tile == '.' ? SOIL : ground ? FRAME : BACKDROP);
            const char kind = rows[size_t(y)][size_t(x)];
            const auto figure = FIGURES.find(kind);
            if (figure == FIGURES.end())
                continue;
            if (hinted.count({x, y}))
                fill(cellLeft + 6, top + 2, cellLeft + 34, top + 28, HINT_HALO);
            if (kind != 'g')
            {
                fill(cellLeft + 10, top + 7, cellLeft + 30, top + 23, figure->second);
                continue;
            }
            // From its apex four rows down to its base on the row of the bottom corners a reader
            // looks at, two points clear of them on either side.
            for (int row = 4; row <= 26; ++row)
            {
                const int half = 1 + (row - 4) * 14 / 22;
                fill(cellLeft + 20 - half, top + row, cellLeft + 20 + half, top + row + 1, figure->second);
            }
        }
    // The walker on the way's cell `walker`: her hair over the top corners beside it.
    if (walker >= 0)
        fill(left + walker * CELL_W - 6, TOP + 3 * CELL_H, left + (walker + 1) * CELL_W + 6, TOP + 3 * CELL_H + 8, HAIR);
    CScreenShot shot = CScreenShot::Decode(TestSupport::TGAFile(800, 600, rgba));
    shot.SetWindow(SWindow{0, 0, 0, 800, 600});
    return shot;
}

// The kind a row's character paints (-1 for none).
int KindOf(char figure)
{
    const size_t kind = std::string("rbgy").find(figure);
    return kind == std::string::npos ? -1 : int(kind);
}

std::pair<std::pair<int, int>, std::pair<int, int>> Cells(const SSwap& swap)
{
    std::pair<int, int> a{swap.m_From.x, swap.m_From.y}, b{swap.m_To.x, swap.m_To.y};
    return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
}

typedef std::pair<std::pair<int, int>, std::pair<int, int>> CSwapCells;

struct SChoiceCase
{
    const char* m_pName;
    std::vector<std::string> m_Rows;
    // Way columns whose ground has been cleared.
    std::set<int> m_Cleared;
    CSwapCells m_Expected;
};

class FieldReaderChoice : public ::testing::TestWithParam<SChoiceCase>
{
};

// Each board offers a few swaps; a "." cell shows no figure (the walker stands there). The walker
// waits before the first ground left on her way; the field's place and its ground are read off
// the capture.
TEST_P(FieldReaderChoice, AimsLikeAPlayer)
{
    const SChoiceCase& test = GetParam();
    CFieldReader field = BoardReader();
    ASSERT_TRUE(field.Read(Paint(test.m_Rows, test.m_Cleared)));
    // The figures' middles, and the figures seen.
    EXPECT_NEAR(field.CentreX(0), LEFT + CELL_W / 2, 1);
    EXPECT_NEAR(field.CentreY(0), TOP + CELL_H / 2, 1);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(field.Kind(x, y), KindOf(test.m_Rows[size_t(y)][size_t(x)]))
                << x << "," << y << "\n" << field.Text();
    for (int x = 0; x < 10; ++x)
    {
        const char tile = WAY_ROW[size_t(x)];
        EXPECT_EQ(field.HasGround(x, 3), (tile == 'A' || tile == 'a' || tile == 'F') && !test.m_Cleared.count(x))
            << "column " << x << "\n" << field.Text();
    }
    SSwap swap;
    ASSERT_TRUE(field.ChooseSwap(swap)) << field.Text();
    EXPECT_EQ(Cells(swap), test.m_Expected) << field.Text();
}

INSTANTIATE_TEST_SUITE_P(
    Boards, FieldReaderChoice,
    ::testing::Values(
        // The walker at (1, 3) waits before the ground at (2, 3): the run over it goes before the
        // run over more ground further on, (4, 3) and (6, 3), and before the longest runs.
        SChoiceCase{"HoldingGroundFirst",
                    {"rbgyrbgyrb", "gygbgyrbgy", "rbgyrbgyrb", "g.bgbggbgy", "rbryrbgyrb", "gyrbgyrbgy", "rrgrrbgyrb"},
                    {},
                    {{2, 3}, {3, 3}}},
        // Once that ground is cleared she waits before (4, 3): the run over it and (6, 3) goes
        // before the one over the cleared cell.
        SChoiceCase{"ClearedGroundLeftBehind",
                    {"rbgyrbgyrb", "gygbgyrbgy", "rbgyrbgyrb", "gybgbggbgy", "rbryrbgyrb", "gyrbgyrbgy", "rrgrrbgyrb"},
                    {2},
                    {{3, 3}, {4, 3}}},
        // The finish (8, 3) holds her last: the vertical run that the swap from its right makes
        // over it goes before the longest run.
        SChoiceCase{"FinishByAVerticalRun",
                    {"rbgyrbgyrb", "gyrbgyrbgy", "rbgyrbgyyb", "gyrbgyr.gy", "rbgyrbgyyb", "gyrbgyrbgy", "rrgrrbgyrb"},
                    {2, 4, 6},
                    {{8, 3}, {9, 3}}}),
    [](const ::testing::TestParamInfo<SChoiceCase>& info) { return std::string(info.param.m_pName); });

// The field's left edge in the captures a reader sees one after another.
struct SGlideCase
{
    const char* m_pName;
    std::vector<int> m_Lefts;
};

class FieldReaderGlide : public ::testing::TestWithParam<SGlideCase>
{
};

// The view glides after the walker, and the field with it, by parts of a cell: the reader follows
// it from capture to capture. On this board every swap that lines up three moves a green triangle
// ((2, 2) down, (6, 2) right, (4, 3) left): a reader still placed a few points off the field sees
// the corners of a cell on a triangle's base, and no swap.
TEST_P(FieldReaderGlide, FollowsTheField)
{
    const std::vector<std::string> rows = {"gbbggbybrb", "ryyrbbgryy", "bbgryrgbgg", "yrbygrrybr",
                                           "brrgybyggb", "ygybrgrbyy", "bgrgbgyrgb"};
    const std::set<CSwapCells> legal = {{{2, 2}, {2, 3}}, {{6, 2}, {7, 2}}, {{3, 3}, {4, 3}}};
    CFieldReader field = BoardReader();
    for (const int left : GetParam().m_Lefts)
    {
        ASSERT_TRUE(field.Read(Paint(rows, {}, -1, left))) << "left " << left;
        EXPECT_NEAR(field.CentreX(0), left + CELL_W / 2, 1) << "left " << left << "\n" << field.Text();
        EXPECT_NEAR(field.CentreY(0), TOP + CELL_H / 2, 1) << "left " << left << "\n" << field.Text();
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 10; ++x)
                EXPECT_EQ(field.Kind(x, y), KindOf(rows[size_t(y)][size_t(x)]))
                    << x << "," << y << " left " << left << "\n" << field.Text();
        SSwap swap;
        ASSERT_TRUE(field.ChooseSwap(swap)) << "left " << left << "\n" << field.Text();
        EXPECT_TRUE(legal.count(Cells(swap))) << "left " << left << "\n" << field.Text();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Glides, FieldReaderGlide,
    ::testing::Values(
        // A few points: every cell still shows a figure's colour at its old middle.
        SGlideCase{"AFewPoints", {LEFT, LEFT - 4}},
        // Caught on its way (the capture found the field there), then at rest a few points on.
        SGlideCase{"SeenOnItsWayThenAtRest", {LEFT, LEFT - 27, LEFT - 31}},
        // More than half a cell at once: the old middles lie nearer the next cells'.
        SGlideCase{"MoreThanHalfACell", {LEFT, LEFT - 31}},
        SGlideCase{"MoreThanACell", {LEFT, LEFT - 52}},
        // Back to the right, as at the next try.
        SGlideCase{"Back", {LEFT - 31, LEFT - 10, LEFT}}),
    [](const ::testing::TestParamInfo<SGlideCase>& info) { return std::string(info.param.m_pName); });

// When the figures seen line up nothing, the game's move may run through a figure the reading
// cannot tell (frozen in ice, under the walker): the swap its hint shows is made, as a player who
// sees no move takes it. On this board the one move takes the green at (4, 2) right, under the
// unseen green at (5, 1) and the green at (5, 0). The hint goes unheeded while a swap shows.
TEST(FieldReader, HintTakenWhenNoSwapShows)
{
    const std::vector<std::string> rows = {"grbyygrgbb", "brgbr.yggy", "bbgygbrybr", "gyrrybgryr",
                                           "rbrggrybbg", "ygybyrrygg", "ggybgygbby"};
    CFieldReader field = BoardReader();
    ASSERT_TRUE(field.Read(Paint(rows)));
    SSwap swap;
    EXPECT_FALSE(field.ChooseSwap(swap)) << field.Text();
    ASSERT_TRUE(field.Read(Paint(rows, {}, -1, LEFT, {{4, 2}, {5, 2}})));
    ASSERT_TRUE(field.ChooseSwap(swap)) << field.Text();
    EXPECT_TRUE(field.ChoseHint());
    EXPECT_EQ(Cells(swap), CSwapCells({4, 2}, {5, 2}));

    const std::vector<std::string> swappable = {"rbgyrbgyrb", "gygbgyrbgy", "rbgyrbgyrb", "g.bgbggbgy",
                                                "rbryrbgyrb", "gyrbgyrbgy", "rrgrrbgyrb"};
    ASSERT_TRUE(field.Read(Paint(swappable, {}, -1, LEFT, {{0, 0}, {1, 0}})));
    ASSERT_TRUE(field.ChooseSwap(swap)) << field.Text();
    EXPECT_FALSE(field.ChoseHint());
    EXPECT_EQ(Cells(swap), CSwapCells({2, 3}, {3, 3}));
}

// The field is where its cells show figures, not where a region of one colour fills more cells:
// with a tip over the top row's right half, a placing lower down would see more cells of the
// hills' green than the field shows figures.
TEST(FieldReader, FieldFoundAboveTheHills)
{
    CFieldReader field = BoardReader();
    ASSERT_TRUE(field.Read(
        Paint({"rbgyr.....", "gygbgyrbgy", "rbgyrbgyrb", "g.bgbggbgy", "rbryrbgyrb", "gyrbgyrbgy", "rrgrrbgyrb"})));
    EXPECT_NEAR(field.CentreX(0), LEFT + CELL_W / 2, 1) << field.Text();
    EXPECT_NEAR(field.CentreY(0), TOP + CELL_H / 2, 1) << field.Text();
}

// The walker gone on over the cleared ground at (2, 3) waits at (3, 3), her hair over its right
// corner and over the left one of the ground at (4, 3): the corners clear of her tell.
TEST(FieldReader, GroundReadBesideTheWalker)
{
    CFieldReader field = BoardReader();
    ASSERT_TRUE(field.Read(
        Paint({"rbgyrbgyrb", "gygbgyrbgy", "rbgyrbgyrb", "gyb.bggbgy", "rbryrbgyrb", "gyrbgyrbgy", "rrgrrbgyrb"}, {2},
              3)));
    EXPECT_FALSE(field.HasGround(2, 3)) << field.Text();
    EXPECT_TRUE(field.HasGround(4, 3)) << field.Text();
    EXPECT_TRUE(field.HasGround(6, 3)) << field.Text();
    EXPECT_EQ(field.Wishes().m_Hold, Tests::CBoardCell(4, 3));
}

// A swap that left the field as it read is not made again on that field: the next best comes,
// and once each has been tried the best again. A field that reads otherwise starts afresh.
TEST(FieldReader, SwapNotTakenIsNotRepeatedOnTheSameField)
{
    CFieldReader field = BoardReader();
    const std::vector<std::string> rows = {"rbgyrbgyrb", "gygbgyrbgy", "rbgyrbgyrb", "g.bgbyrbgy",
                                           "rbgyrbgyrb", "gyrbgyrbgy", "rrgrrbgyrb"};
    ASSERT_TRUE(field.Read(Paint(rows)));
    const std::vector<SSwap> ranked = field.Swaps();
    ASSERT_GE(ranked.size(), 2u);
    std::vector<CSwapCells> chosen;
    for (size_t k = 0; k <= ranked.size(); ++k)
    {
        SSwap swap;
        ASSERT_TRUE(field.ChooseSwap(swap));
        chosen.push_back(Cells(swap));
    }
    for (size_t k = 0; k < ranked.size(); ++k)
        EXPECT_EQ(chosen[k], Cells(ranked[k])) << "choice " << k;
    EXPECT_EQ(chosen.back(), Cells(ranked.front()));

    std::vector<std::string> moved = rows;
    moved[0][9] = 'y';
    ASSERT_TRUE(field.Read(Paint(moved)));
    SSwap swap;
    ASSERT_TRUE(field.ChooseSwap(swap));
    EXPECT_EQ(Cells(swap), Cells(field.Swaps().front()));
}

} // namespace
} // namespace E2E
