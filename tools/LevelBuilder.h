#pragma once
// The level builder: a level drawn as a text board (one character a cell, each character's tiles
// given by a legend) becomes the level map (written by the map builder, its tiles named from one
// sprite library) and the level's `sub-level` element for "xml/levels.xml".
//
// Description (one statement a line; blank lines and lines starting with '#' are skipped; words
// are separated by blanks):
//   library spr/figures.spr             the sprite file that holds every tile (required)
//   cell 40 30                          the cell size in pixels (40 x 30 when left out)
//   floor ground                        the background tile of the way's piece characters
//   level music=m1 relics=1 time=300 need_clear=0 tool1_count=0 ... tool8_count=0 fig1=red fig2=blue
//                                       the sub-level's attributes, written in this order
//   legend C layer=tile [layer=tile ...]
//                                       what the character C puts into the map layers
//   row ..-S-F..                        the next row of the board (all rows equally long)
// Layers: background, figures, locks, statue, bonus, bonus1 .. bonus9, relic_area, items, way,
// way_key_points. The way's pieces have characters of their own unless the legend redefines them:
// '-' way_left_right, '|' way_top_bottom, '7' way_left_bottom, 'r' way_right_bottom, 'J'
// way_left_top, 'L' way_right_top, each on the floor tile; a character without a legend entry is
// refused, except '#' (nothing: outside the play area).
//
// Refused (Engine::CException "line %d: ..." or "levelbuild : ..."), as the level build refuses
// them or as they could never be won: a board above 128 cells a side; fewer than two "fig%d"
// names; a cell with fewer than three kinds to deal (figures plus the bonus layers 1 to 8 on it);
// a door block (its tile at the bottom-left of two by two cells) or a statue block (three by three)
// that leaves the field; no relic piece ("relic%d-%d" in the items layer, second number 1 to 14);
// a missing mandatory sub-level attribute ("music", "relics", "time", "need_clear", "tool1_count"
// to "tool8_count").

#include <cstdint>
#include <string>
#include <vector>

namespace LevelBuild
{

struct SLevel
{
    // The map file's bytes.
    std::vector<uint8_t> map;
    // The map builder's description it was written from.
    std::string mapDescription;
    // `<sub-level .../>`.
    std::string subLevel;
};

// Unchecked, the refusals of the level's content are left to the game (the description's own
// errors still throw): maps for the tests and fuzz seeds of the game's refusals.
SLevel BuildLevel(const std::string& description, bool checked = true);

} // namespace LevelBuild
