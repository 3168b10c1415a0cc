#pragma once
// The content checker: prints each name the game asks for that a data set lacks, one line a name,
// "file: kind 'name'" ("spr/common.spr: sprite 'cursor'", "Moravel.pak: file 'sound.xml'"), and
// each broken rule the screens rely on as "file: rule 'what' (where)".
//
// It keeps a table of the names the code asks for by themselves (ContentNames.cpp) and follows
// the names the data names: the music, `anim_fx`, figures and level files of "xml/levels.xml",
// the border tiles of each pack's corner set, the pictures of the relic pieces the level maps
// lay, the sprites and effect emitters that layouts name, and the glyph sprites of the font
// records.
// It follows the "text_id", "zelt_file" and "zelt_emitter" values of layout objects too.
// Rules: level "time" and pack "tool_hint_period" above 0, a page in every pack, levels in every
// pack but the last, finite scenes (but the story book's) with a speed and range above 0 in layouts, "book_fade_end"
// alpha above 0, at least six "wallpapers" frames, a "frames" frame for every page number, a
// relic piece on the walker's way in every level map, every level winnable by the player's moves
// alone (the rules of CChecker::Winnable), no "start_level" string, every language's strings
// translated (CChecker::Translations), float settings written with a point and integer settings
// without one, a splash picture. The samples the sound
// bank names are files the set must hold ("ogg/" and the file).

#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace ContentCheck
{

struct SName
{
    const char* m_pFile;
    // file, layer, object ("layer/object", "*" the layer's first), sprite object, class
    // ("layer/class" of the layer's first object), control ("layer/id" or "layer/id:class"),
    // sprite, sound part, sound ("part:id"), string, font, setting (a float), integer (an integer
    // setting), emitter.
    const char* m_pKind;
    const char* m_pName;
};

const std::vector<SName>& FixedNames();

// Names the code looks for and does without when the set lacks them: the splash's pictures (it
// shows those it finds; the checker asks for one), the window title, the controls' symbol font,
// the menu's clouds and publisher logo, the string that hides the tips, a string that would move
// players to another pack, and the extra layers of a pack's scenery ("%d" in a file name stands
// for every pack's number). The checker does not report them.
const std::vector<SName>& OptionalNames();

// A name the checker looks for, with the file it looks in, as in SName.
struct SAskedName
{
    std::string m_File;
    std::string m_Kind;
    std::string m_Name;
    bool operator<(const SAskedName& other) const
    {
        return std::tie(m_File, m_Kind, m_Name) < std::tie(other.m_File, other.m_Kind, other.m_Name);
    }
};

// Reads a file of the data set by its name in the pak ("spr/common.spr"); false when it is missing.
typedef std::function<bool(const std::string& name, std::string& bytes)> Reader;

Reader FolderReader(const std::string& folder);
// Reads from a pak archive (through the engine's file manager, which this mounts behind those
// mounted before).
Reader PakReader(const std::string& path);
// Reads through the readers in order, the first that holds a name giving it: a language's files
// before the set's, as the game searches them.
Reader ChainReader(const std::vector<Reader>& readers);

// The lines of what is missing or broken (the place builder's types registered,
// PlaceBuild::RegisterTypes), in table order and then in the order followed; empty
// for a complete set. Without `play` the rules of a winnable level are left out (the test
// variant's levels serve the flows: one is won by the walker alone, others can never be won).
std::vector<std::string> Check(const Reader& read, bool play = true);

// Every name a check of the set looks for: the table's and those the set's data names (the files
// read as "file" names of "Moravel.pak"), found or not.
std::set<SAskedName> AskedNames(const Reader& read);

} // namespace ContentCheck
