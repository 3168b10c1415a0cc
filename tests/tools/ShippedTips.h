#pragma once
// The tips a player meets in the shipped levels, worked out from the level maps and the game's
// own rules rather than by playing: one profile plays every level of every pack in order (a new
// game always starts at the first level, and a tip once shown stays shown for the profile). At
// each level's start the game update opens, one after the other and before the player's first
// move, every tip whose condition already holds, in the order of its checks: the statue of the
// pack, the super bonuses lying on the way (8, 9), the relic piece nearest the middle (3), the
// glass cubes (4), the caught figures (7), and on the profile's first level its two hint dialogs
// (1, the move; 2, the cleared way cell). The cell tips look for the visible cell nearest the
// middle of the view as the level build places it over the walker's start, and open only when
// that cell lies inside the tip window. Later in the level the tips of what the player's moves
// bring open: each bonus the map deals (its bonus in the bar and the tool slot it fills), the super
// bonuses of the statues and of the way, relic pieces and tools under ground, the room behind a
// door. A tip the level cannot be won without (the bonus of a tool an obstacle of the way needs,
// a relic piece, a super bonus on the way, a door) surely opens there; any other may, and may
// still open at a later level.

#include <functional>
#include <string>
#include <vector>

namespace ShippedTips
{

// What a tip points at.
enum EMeaning
{
    MEANING_MOVE,             // the first hint dialog: a possible move
    MEANING_CLEARED_WAY,      // the second: a cell of her way without ground
    MEANING_STATUE,           // the statue of the pack in the bar
    MEANING_TOOL_SLOT,        // a tool slot that a bonus has begun to fill
    MEANING_BONUS,            // a collected bonus in the bar
    MEANING_SUPER_BONUS_CELL, // a super bonus lying on the field
    MEANING_SUPER_BONUS,      // a collected super bonus in the bar
    MEANING_RELIC_PIECE,      // a relic piece on the field
    MEANING_WAY_TOOL,         // a tool lying on the way (the stone breaker, the match stick)
    MEANING_GLASS,            // a glass cube
    MEANING_CAUGHT,           // a caught figure
    MEANING_ROOM,             // the room's wall puzzle
};

struct SMeaning
{
    EMeaning m_eKind = MEANING_MOVE;
    // The tool slot (0 .. 7) of a slot or bonus, the number (1 .. 3) of a super bonus, the pack
    // of a statue; 0 otherwise.
    int m_nIndex = 0;
    // A collected super bonus a statue freed (not one picked up on the way).
    bool m_bFromStatue = false;

    bool operator<(const SMeaning& other) const;
    bool operator==(const SMeaning& other) const;
};

std::string Describe(const SMeaning& meaning);

struct STip
{
    int m_nId = 0;
    SMeaning m_Meaning;
    // True when the tip opens for sure (it is not shown before); false when it may have opened
    // already at an earlier level.
    bool m_bSure = true;
};

struct SLevel
{
    std::string m_Name; // "1-1"
    // In order, before the player's first move.
    std::vector<STip> m_Opening;
    // What may open later in the level, tips already shown for sure left out.
    std::vector<STip> m_Later;
};

// Reads a file of the data set by its name ("" when it is missing).
typedef std::function<std::string(const std::string&)> Reader;

// Every level of the data set's packs ("xml/levels.xml") in order, their maps read as
// "map/levels/level<p>-<n>.map", the view from the play screen's layout ("place/game.place", its
// scroll rectangles). Throws std::runtime_error for a map without a walker's start or a layout
// without the rectangles.
std::vector<SLevel> PlayThrough(const Reader& read);

} // namespace ShippedTips
