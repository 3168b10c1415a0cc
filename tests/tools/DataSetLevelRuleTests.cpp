// The content checker's rules of a level's play, each broken on a small board that replaces a
// level's map: a level the player cannot win, or wins without playing, or plays without seeing what
// he must see or reach, is reported.
#include "tools/ContentChecker.h"
#include "tools/LevelBuilder.h"

#include "tests/tools/DataSetFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{

using DataSetFiles::Bytes;
using DataSetFiles::DataSet;

// The map of a small level built from its board: level 1-1's attributes, four kinds, the legend's
// characters and the way's pieces ('-', '|', ...) on the floor, without figures (a row of figures
// beside a one-row way joins its parts).
std::string LevelMap(const std::vector<std::string>& legend, const std::vector<std::string>& rows)
{
    std::string board = "library spr/figures.spr\ncell 40 30\nfloor ground\n"
                        "level music=level_music1 relics=1 time=150 need_clear=0 tool1_count=3 tool2_count=3 "
                        "tool3_count=3 tool4_count=3 tool5_count=3 tool6_count=3 tool7_count=3 tool8_count=3 "
                        "fig1=red fig2=blue fig3=green fig4=yellow\n"
                        "legend . background=ground figures=figures_area\n"
                        "legend S background=ground figures=figures_area way=way_start_right way_key_points=way_start\n"
                        "legend F background=ground figures=figures_area way=way_left_right way_key_points=way_finish "
                        "items=relic1-1 locks=lock1\n"
                        "legend a background=ground figures=figures_area way=way_left_right locks=lock1\n"
                        "legend A background=ground figures=figures_area way=way_left_right locks=lock2\n"
                        "legend B background=ground figures=figures_area way=way_top_bottom locks=lock2\n";
    for (const std::string& entry : legend)
        board += "legend " + entry + "\n";
    for (const std::string& row : rows)
        board += "row " + row + "\n";
    return Bytes(LevelBuild::BuildLevel(board, false).map);
}

// A board of `height` rows of 20 figure cells but for the rows given by their index.
std::vector<std::string> PlainRows(size_t height, const std::map<size_t, std::string>& rows)
{
    std::vector<std::string> board(height, std::string(20, '.'));
    for (const auto& [index, row] : rows)
        board.at(index) = row;
    return board;
}

TEST_F(DataSet, ALevelThatCannotBeWonOrIsWonWithoutThePlayerIsReported)
{
    const std::string levels = SampleFile("xml/levels.xml");
    const std::string prefix = "map/levels/level1-1.map: rule ";
    const std::string prefix3 = "map/levels/level3-1.map: rule ";
    const std::string seen = prefix + "'what the player must see or reach where the view shows it' (level 1-1 ";
    const struct
    {
        const char* m_pCase;
        // The level whose map the board replaces: 1-1, or 3-1 where the way gives pack 3's tools.
        const char* m_pLevel;
        std::vector<std::string> m_Legend;
        std::vector<std::string> m_Rows;
        // The first level's need_clear.
        bool m_bNeedClear;
        std::vector<std::string> m_Expected;
    } cases[] = {
        {"ground on a cell without a figure", "1-1", {"x background=ground locks=lock1"},
         {"x.........", ".S-A-A-a-F"}, false,
         {prefix + "'ground only on cells a match reaches' (level 1-1 (0, 0))"}},
        {"a gap in the way", "1-1", {}, {"..........", ".S-A.A-a-F"}, false,
         {prefix + "'a way from its start to its finish' (level 1-1 ends at (3, 1))"}},
        {"a piece on a way apart", "1-1", {"P background=ground figures=figures_area way=way_left_right items=relic1-2"},
         {".S-A-A-a-F", "..........", "....P....."}, false,
         {prefix + "'every relic piece on the walker's path' (level 1-1 (4, 2))"}},
        {"the walker alone", "1-1", {"f background=ground figures=figures_area way=way_left_right way_key_points=way_finish items=relic1-1"},
         {".S------f."}, false,
         {prefix + "'three moves of the player's before the last relic piece' (level 1-1)"}},
        {"two layers of ground only", "1-1", {"f background=ground figures=figures_area way=way_left_right way_key_points=way_finish items=relic1-1"}, {".S--A---f.", ".........."}, false,
         {prefix + "'three moves of the player's before the last relic piece' (level 1-1)"}},
        {"ground behind the last piece only", "1-1", {"p background=ground figures=figures_area way=way_left_right items=relic1-1",
                                              "f background=ground figures=figures_area way=way_left_right way_key_points=way_finish locks=lock2"},
         {".S-p-A-A-f"}, false,
         {prefix + "'three moves of the player's before the last relic piece' (level 1-1)"}},
        {"a web without the torch's bonus", "1-1", {"W background=ground way=way_left_right items=web"},
         {"..........", ".S-A-W-aF.", ".........."}, false,
         {prefix + "'a tool for every obstacle on the way' (level 1-1 (5, 1))"}},
        {"the torch's bonus on too few cells", "1-1",
         {"W background=ground way=way_left_right items=web", "b background=ground figures=figures_area bonus6=bonus6"},
         {"bbbbbbbb..", ".S-A-W-aF.", ".........."}, false,
         {prefix + "'a tool for every obstacle on the way' (level 1-1 (5, 1))"}},
        {"the torch's bonus dealt enough", "1-1",
         {"W background=ground way=way_left_right items=web", "b background=ground figures=figures_area bonus6=bonus6"},
         {"bbbbbbbbb.", ".S-A-W-aF.", ".........."}, false, {}},
        {"a block of stone with nothing to break it", "1-1", {"O background=ground way=way_left_right items=stone"},
         {".S-A-O-aF.", ".........."}, false,
         {prefix + "'a tool for every obstacle on the way' (level 1-1 (5, 0))"}},
        {"a block of stone behind the stone breaker", "3-1",
         {"O background=ground way=way_left_right items=stone",
          "t background=ground figures=figures_area way=way_left_right items=relic3-24"},
         {".StA-O-aF.", ".........."}, false, {}},
        {"a block of stone that a lever's stone crushes", "1-1",
         {"O background=ground way=way_top_bottom items=stone", "s background=ground figures=figures_area way=way_start_bottom way_key_points=way_start",
          "v background=ground way=lever_right way_key_points=lever_right", "R background=ground figures=figures_area items=stone1_right",
          "f background=ground figures=figures_area way=way_top_bottom way_key_points=way_finish items=relic1-1 locks=lock2"},
         {"..s...", "..|v..", "R.O...", "..B...", "..f..."}, false, {}},
        // A lever's way tile is not drawn: its key point shows it, on a cell that holds no figure.
        {"a lever under a figure, one without its picture", "1-1",
         {"O background=ground way=way_top_bottom items=stone", "s background=ground figures=figures_area way=way_start_bottom way_key_points=way_start",
          "v background=ground figures=figures_area way=lever_right way_key_points=lever_right",
          "w background=ground way=drosel_left", "R background=ground figures=figures_area items=stone1_right",
          "f background=ground figures=figures_area way=way_top_bottom way_key_points=way_finish items=relic1-1 locks=lock2"},
         {"..s...", "..|v..", "R.O...", ".wB...", "..f..."}, false,
         {prefix + "'a lever or valve shown on a cell of its own' (level 1-1 (3, 1))",
          prefix + "'a lever or valve shown on a cell of its own' (level 1-1 (1, 3))"}},
        {"a block of stone out of the lever's stone's row", "1-1",
         {"O background=ground way=way_top_bottom items=stone", "s background=ground figures=figures_area way=way_start_bottom way_key_points=way_start",
          "v background=ground way=lever_right way_key_points=lever_right", "R background=ground figures=figures_area items=stone1_right",
          "f background=ground figures=figures_area way=way_top_bottom way_key_points=way_finish items=relic1-1 locks=lock2"},
         {"..s...", "R.|v..", "..O...", "..B...", "..f..."}, false,
         {prefix + "'a tool for every obstacle on the way' (level 1-1 (2, 2))"}},
        {"a door without a key, its frame without dynamite", "3-1",
         {"D background=ground way=way_left_right items=door", "E background=ground way=way_left_right", "d background=ground",
          "m background=ground figures=figures_area way=way_left_right items=relic3-25", "x background=ground items=fire"},
         {"x....dd...", ".SmA-DE-aF", ".........."}, false,
         {prefix3 + "'a tool for every obstacle on the way' (level 3-1 (5, 1))"}},
        {"a door blown open with the match stick", "3-1",
         {"D background=ground way=way_left_right items=door", "E background=ground way=way_left_right", "d background=ground",
          "m background=ground figures=figures_area way=way_left_right items=relic3-25", "x background=ground items=fire",
          "X background=ground items=dynamite"},
         {"x....dX...", ".SmA-DE-aF", ".........."}, false, {}},
        // The frame laid a column left of its door: the block's top-right cell holds a figure.
        {"a door's frame a column left of its door", "3-1",
         {"D background=ground way=way_left_right items=door", "E background=ground way=way_left_right", "d background=ground",
          "m background=ground figures=figures_area way=way_left_right items=relic3-25", "x background=ground items=fire",
          "X background=ground items=dynamite"},
         {"x...dX....", ".SmA-DE-aF", ".........."}, false,
         {prefix3 + "'a door's frame over its whole block' (level 3-1 (6, 0))"}},
        // The level build joins a cell with the ground cells it reaches through ground into a
        // group, and the field clears a group of four or more by itself.
        {"a plain way cell that joins ground on both sides into four cells", "1-1", {},
         {"..........", ".S-A-A-aF."}, false,
         {prefix + "'ground in groups of fewer than four cells' (level 1-1 (5, 1) (6, 1) (7, 1) (8, 1))"}},
        {"a block of ground off the way, with the cell above that starts its group", "1-1",
         {"x background=ground figures=figures_area locks=lock1"},
         {"..........", "..xx......", "..xx......", "..........", ".S-A-A-a-F"}, false,
         {prefix + "'ground in groups of fewer than four cells' (level 1-1 (2, 0) (2, 1) (3, 1) (2, 2) (3, 2))"}},
        {"a web that parts ground", "1-1",
         {"w background=ground figures=figures_area way=way_left_right items=web locks=lock1",
          "b background=ground figures=figures_area bonus6=bonus6"},
         {"bbbbbbbbb.", ".S-A-A-wF.", ".........."}, false, {}},
        {"ground to clear out of the view of a wide field", "1-1", {"x background=ground figures=figures_area locks=lock1"},
         {"...........................x..", ".S-A-A-a-F...................."}, true,
         {seen + "ground (27, 0))"}},
        {"ground to clear near the walker on a wide field", "1-1", {"x background=ground figures=figures_area locks=lock1"},
         {"...........x..................", ".S-A-A-a-F...................."}, true, {}},
        // A column of holes with a way cell without figures parts the field: the ground beyond it
        // lies in a part that no match on the walker's side changes.
        {"ground in a part apart", "1-1", {"E background=ground way=way_left_right"},
         {"....#.....", ".S-AEa-A-F", "....#....."}, false,
         {prefix + "'the ground to clear in one part of the field' (level 1-1 (5, 1))",
          prefix + "'the ground to clear in one part of the field' (level 1-1 (7, 1))",
          prefix + "'the ground to clear in one part of the field' (level 1-1 (9, 1))"}},
        {"ground in a part joined below the way", "1-1", {"E background=ground way=way_left_right"},
         {"....#.....", ".S-AEa-A-F", ".........."}, false, {}},
        // A field of 20 by 14 cells fits the screen, but the view centred at her start shows its
        // rows down to the tenth between the heads-up display's bars, and she never walks down.
        {"ground to clear under the bottom bar", "1-1", {"x background=ground figures=figures_area locks=lock1"},
         {"....................", "....................", ".S-A-A-a-F..........", "....................",
          "....................", "....................", "....................", "....................",
          "....................", "....................", "....................", ".....x..............",
          "....................", "...................."},
         true,
         {seen + "ground (5, 11) from (1, 2))"}},
        {"ground to clear above the bottom bar", "1-1", {"x background=ground figures=figures_area locks=lock1"},
         {"....................", "....................", ".S-A-A-a-F..........", "....................",
          "....................", "....................", "....................", "....................",
          "....................", "....................", ".....x..............", "....................",
          "....................", "...................."},
         true, {}},
        // What the player must see or reach, at her start under the bottom bar: the later views,
        // once she has walked down, show it.
        {"what the player must see under the bottom bar at her start", "1-1",
         {"x background=ground figures=figures_area locks=lock1", "g background=ground figures=figures_area relic_area=lattice",
          "e background=ground figures=figures2_area", "v background=ground way=drosel_left way_key_points=drosel_left",
          "b background=ground figures=figures_area bonus6=bonus6", "7 background=ground figures=figures_area way=way_left_bottom",
          "| background=ground figures=figures_area way=way_top_bottom",
          "f background=ground figures=figures_area way=way_top_bottom way_key_points=way_finish items=relic1-1 locks=lock1"},
         {"....................", "....................", ".S-A-A-a-7..........", ".........|..........",
          ".........|..........", ".........|..........", ".........|..........", ".........|..........",
          ".........|..........", ".........|..........", ".........f..........", ".x..g..e..v..b......",
          "....................", "...................."},
         true,
         {seen + "ground (1, 11) from (1, 2))",
          seen + "a lattice (4, 11) from (1, 2))",
          seen + "a caught figure (7, 11) from (1, 2))",
          seen + "a lever (10, 11) from (1, 2))",
          seen + "a bonus (13, 11) from (1, 2))"}},
        // A lattice that the view of her start shows goes under the heads-up display's bar when
        // she has walked down to her finish.
        {"a lattice under the top bar once she has walked down", "1-1",
         {"g background=ground figures=figures_area relic_area=lattice", "7 background=ground figures=figures_area way=way_left_bottom",
          "| background=ground figures=figures_area way=way_top_bottom",
          "f background=ground figures=figures_area way=way_top_bottom way_key_points=way_finish items=relic1-1 locks=lock1"},
         {".....g..............", "....................", ".S-A-A-a-7..........", ".........|..........",
          ".........|..........", ".........|..........", ".........|..........", ".........|..........",
          ".........|..........", ".........|..........", ".........|..........", ".........|..........",
          ".........|..........", ".........|..........", ".........f.........."},
         false,
         {seen + "a lattice (5, 0) from (9, 13))"}},
        // A statue's block, three by three cells from its bottom-left tile, its lower two rows
        // under the bottom bar at her start: the first match on its cells frees the statue's super
        // bonus, and the figures caught in a block are freed so. Statue 4 has no bonus to free.
        {"statues under the bottom bar at her start", "1-1",
         {"1 background=ground figures=figures_area statue=statue1_m",
          "T background=ground figures=figures2_statue_area statue=statue2_m", "s background=ground figures=figures2_statue_area",
          "4 background=ground figures=figures_area statue=statue4_m"},
         PlainRows(14, {{2, ".S-A-A-a-F.........."},
                        {10, "......sss..........."},
                        {11, "......sss..........."},
                        {12, ".1....Tss..4........"}}),
         false,
         {seen + "a statue (1, 11) from (1, 2))", seen + "a statue (2, 11) from (1, 2))",
          seen + "a statue (3, 11) from (1, 2))", seen + "a caught figure (6, 11) from (1, 2))",
          seen + "a caught figure (7, 11) from (1, 2))", seen + "a caught figure (8, 11) from (1, 2))",
          seen + "a statue (1, 12) from (1, 2))", seen + "a statue (2, 12) from (1, 2))",
          seen + "a statue (3, 12) from (1, 2))", seen + "a caught figure (6, 12) from (1, 2))",
          seen + "a caught figure (7, 12) from (1, 2))", seen + "a caught figure (8, 12) from (1, 2))"}},
    };
    for (const auto& c : cases)
    {
        Changes changes = {{"map/levels/level" + std::string(c.m_pLevel) + ".map", LevelMap(c.m_Legend, c.m_Rows)}};
        if (c.m_bNeedClear)
        {
            std::string needClear = levels;
            needClear.replace(needClear.find("need_clear=\"0\""), 14, "need_clear=\"1\"");
            changes["xml/levels.xml"] = needClear;
        }
        EXPECT_EQ(CheckChanged(changes), c.m_Expected) << c.m_pCase;
    }
}

} // namespace
