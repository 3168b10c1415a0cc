/*
 * Builds one level from a text description: the tile library, the cell size, a floor tile, the
 * level's attributes, a legend that gives each board character tiles on some layers, and the rows
 * of the board. After reading, it adds default way pieces for six characters and an empty '#',
 * then, when checked is set, tests the mandatory attributes, the number of figures, each cell's
 * kinds to deal, the room around door and statue blocks and that some relic piece exists. Finally
 * it writes a map description of the tiles and layers, builds it with MapBuild::BuildMap and
 * renders the attributes as a sub-level element.
 */
#include "tools/LevelBuilder.h"

#include "engine/core/Exception.h"
#include "tools/BuilderText.h"
#include "tools/MapBuilder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

namespace LevelBuild
{

using Engine::CException;

namespace
{

// The largest board width and height, each checked on its own.
constexpr int MAX_SIDE = 128;

const std::vector<std::string>& LayerNames()
{
    // Both the layer names a legend may use and the order in which layers are written into the map
    // description.
    static const std::vector<std::string> names = {
        "background", "figures", "locks",  "statue", "bonus",  "bonus1", "bonus2",     "bonus3", "bonus4",
        "bonus5",     "bonus6",  "bonus7", "bonus8", "bonus9", "relic_area", "items", "way",   "way_key_points"};
    return names;
}

bool IsRequired(const std::string& layer)
{
    // These layers are written into the map even when no cell has a tile on them.
    return layer == "background" || layer == "figures" || layer == "locks" || layer == "way" ||
           layer == "way_key_points";
}

// The tiles of one character by layer.
typedef std::map<std::string, std::string> CTiles;

// A tile name "relic%d-%d" of a relic piece (second number 1 to 14).
bool IsRelicPiece(const std::string& tile)
{
    int a = 0, b = 0, length = -1;
    // %n records how many characters were consumed, so a name with anything after the second
    // number, such as "relic1-3x", leaves length unequal to the tile's size and is refused.
    if (std::sscanf(tile.c_str(), "relic%d-%d%n", &a, &b, &length) != 2 || length != int(tile.size()))
        return false;
    // Holds for b from 1 to 14: "relic2-14" gives 45 and counts, "relic2-15" gives 46 and does
    // not.
    return b + 31 >= 32 && b + 31 <= 45;
}

std::string Escape(const std::string& text)
{
    // Replaces the four characters that would break a double-quoted XML attribute value.
    std::string escaped;
    for (char c : text)
    {
        switch (c)
        {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

} // namespace

SLevel BuildLevel(const std::string& description, bool checked)
{
    std::string library;
    // The cell size used when no "cell" statement is given.
    int cellWidth = 40;
    int cellHeight = 30;
    std::string floor;
    // Level attributes are kept in source order and not checked for repeats here; lookups take the
    // first.
    std::vector<std::pair<std::string, std::string>> attributes;
    std::map<char, CTiles> legend;
    std::vector<std::string> rows;
    int firstRowLine = 0;

    BuildText::ForEachStatement(description, [&](const std::vector<std::string>& words, int line) {
        const std::string& keyword = words[0];
        if (keyword == "library")
        {
            BuildText::Arguments(words, 1, 1, line);
            library = words[1];
        }
        else if (keyword == "cell")
        {
            BuildText::Arguments(words, 2, 2, line);
            cellWidth = int(BuildText::Number(words[1], line, 1, 4096, "cell width"));
            cellHeight = int(BuildText::Number(words[2], line, 1, 4096, "cell height"));
        }
        else if (keyword == "floor")
        {
            BuildText::Arguments(words, 1, 1, line);
            floor = words[1];
        }
        else if (keyword == "level")
        {
            for (size_t i = 1; i < words.size(); ++i)
            {
                const size_t equals = words[i].find('=');
                if (equals == std::string::npos || equals == 0)
                    throw CException("line %d: '%s' is no name=value", line, words[i].c_str());
                attributes.emplace_back(words[i].substr(0, equals), words[i].substr(equals + 1));
            }
        }
        else if (keyword == "legend")
        {
            // A legend statement for a character already given replaces its whole tile set.
            if (words.size() < 2 || words[1].size() != 1)
                throw CException("line %d: 'legend' takes one character and its tiles", line);
            CTiles tiles;
            for (size_t i = 2; i < words.size(); ++i)
            {
                const size_t equals = words[i].find('=');
                const std::string layer = equals == std::string::npos ? words[i] : words[i].substr(0, equals);
                if (std::find(LayerNames().begin(), LayerNames().end(), layer) == LayerNames().end())
                    throw CException("line %d: no layer '%s'", line, layer.c_str());
                // A word without '=' is still checked as a layer name first, then refused for
                // lacking a tile.
                if (equals == std::string::npos || equals + 1 == words[i].size())
                    throw CException("line %d: layer '%s' without a tile", line, layer.c_str());
                tiles[layer] = words[i].substr(equals + 1);
            }
            legend[words[1][0]] = tiles;
        }
        else if (keyword == "row")
        {
            BuildText::Arguments(words, 1, 1, line);
            // The first row fixes the board's width; every later row must match it, and its line
            // is kept for errors about cells.
            if (rows.empty())
                firstRowLine = line;
            else if (words[1].size() != rows[0].size())
                throw CException("line %d: the row has %zu cells, the first %zu", line, words[1].size(),
                                 rows[0].size());
            rows.push_back(words[1]);
        }
        else
        {
            throw CException("line %d: unknown statement '%s'", line, keyword.c_str());
        }
    });

    if (library.empty())
        throw CException("levelbuild : no 'library' of the tiles");
    if (rows.empty())
        throw CException("levelbuild : the board has no rows");
    const int width = int(rows[0].size());
    const int height = int(rows.size());
    // Only the first row's width needs checking, since every other row has the same length.
    if (width > MAX_SIDE || height > MAX_SIDE)
        throw CException("line %d: a board of %d x %d cells is above %d a side", firstRowLine, width, height,
                         MAX_SIDE);

    // The way's pieces on the floor, unless the legend has the character.
    static const std::pair<char, const char*> pieces[] = {{'-', "way_left_right"}, {'|', "way_top_bottom"},
                                                          {'7', "way_left_bottom"}, {'r', "way_right_bottom"},
                                                          {'J', "way_left_top"},    {'L', "way_right_top"}};
    // Each default way piece lies on the floor tile as background when a floor is given.
    for (const auto& piece : pieces)
    {
        if (legend.count(piece.first))
            continue;
        CTiles tiles = {{"way", piece.second}};
        if (!floor.empty())
            tiles["background"] = floor;
        legend[piece.first] = tiles;
    }
    // emplace leaves a legend entry for '#' in place; otherwise '#' is a cell with no tile on any
    // layer.
    legend.emplace('#', CTiles());

    auto tileAt = [&](int x, int y, const std::string& layer) -> std::string {
        const char c = rows[size_t(y)][size_t(x)];
        // A board character with no legend throws here, and since map building reads every cell,
        // this happens even when checked is false.
        auto entry = legend.find(c);
        if (entry == legend.end())
            throw CException("line %d: no legend for '%c' at cell (%d, %d)", firstRowLine + y, c, x, y);
        auto tile = entry->second.find(layer);
        // A layer the character does not name yields an empty string, meaning no tile there.
        return tile == entry->second.end() ? std::string() : tile->second;
    };

    // The sub-level.
    auto attribute = [&](const std::string& name) -> const std::string* {
        for (const auto& pair : attributes)
        {
            if (pair.first == name)
                return &pair.second;
        }
        return nullptr;
    };
    std::vector<std::string> mandatory = {"music", "relics", "time", "need_clear"};
    for (int t = 1; t <= 8; ++t)
        mandatory.push_back("tool" + std::to_string(t) + "_count");
    for (const std::string& name : mandatory)
    {
        if (checked && attribute(name) == nullptr)
            throw CException("levelbuild : the level has no '%s'", name.c_str());
    }
    int figures = 0;
    // Counts fig1, fig2 and so on up to the first missing or empty one: fig1, fig2 and fig4 give
    // two, since fig3 is absent.
    while (attribute("fig" + std::to_string(figures + 1)) && !attribute("fig" + std::to_string(figures + 1))->empty())
        ++figures;
    if (checked && figures < 2)
        throw CException("levelbuild : the level names %d figures, at least two are dealt", figures);

    // The cells, as the level build reads them.
    int relicPieces = 0;
    // The whole cell pass is skipped when checked is false.
    for (int y = 0; y < height && checked; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            int dealt = 0;
            for (int k = 1; k <= 8; ++k)
                dealt += tileAt(x, y, "bonus" + std::to_string(k)).empty() ? 0 : 1;
            // Each cell must offer three kinds: with two figures and no bonus1 to bonus8 tile the
            // sum is 2 and the build throws; one bonus tile makes it 3.
            if (figures + dealt < 3)
                throw CException("line %d: cell (%d, %d) has %d kinds to deal, at least three are needed",
                                 firstRowLine + y, x, y, figures + dealt);
            const std::string item = tileAt(x, y, "items");
            // A door needs a row above and a column to its right on the board.
            if ((item == "door" || item == "door_teleport" || item == "door_teleport_dest") &&
                (y < 1 || x + 1 >= width))
                throw CException("line %d: the door block at cell (%d, %d) leaves the field", firstRowLine + y, x, y);
            const std::string statue = tileAt(x, y, "statue");
            // Matches names like "statue3_m": nine characters, a digit from 1 to 5 after "statue",
            // then "_m". Such a block needs two rows above and two columns to its right.
            const bool statueBlock = statue.size() == 9 && statue.compare(0, 6, "statue") == 0 &&
                                     statue[6] >= '1' && statue[6] <= '5' && statue.compare(7, 2, "_m") == 0;
            if (statueBlock && (y < 2 || x + 2 >= width))
                throw CException("line %d: the statue block at cell (%d, %d) leaves the field", firstRowLine + y, x,
                                 y);
            // Relic pieces are counted on the items layer only.
            relicPieces += IsRelicPiece(item) ? 1 : 0;
        }
    }
    if (checked && relicPieces == 0)
        throw CException("levelbuild : the board has no relic piece, so the level's relic never completes");

    // The map description: the tiles used, then each layer that is required or used.
    std::set<std::string> tiles;
    // Every tile of every legend entry is listed as a sprite, whether or not the board uses it, so
    // the six default way pieces always appear.
    for (const auto& entry : legend)
    {
        for (const auto& tile : entry.second)
            tiles.insert(tile.second);
    }
    std::string map = "file " + library + "\n";
    for (const std::string& tile : tiles)
        map += "sprite " + tile + "\n";
    for (const std::string& layer : LayerNames())
    {
        std::string text = "layer " + layer + " " + std::to_string(width) + " " + std::to_string(height) + " " +
                           std::to_string(cellWidth) + " " + std::to_string(cellHeight) + "\n";
        bool used = false;
        for (int y = 0; y < height; ++y)
        {
            text += "row";
            for (int x = 0; x < width; ++x)
            {
                const std::string tile = tileAt(x, y, layer);
                used = used || !tile.empty();
                // An empty cell is written as ".".
                text += " " + (tile.empty() ? std::string(".") : tile);
            }
            text += "\n";
        }
        if (used || IsRequired(layer))
            map += text;
    }

    SLevel level;
    level.mapDescription = map;
    level.map = MapBuild::BuildMap(map);
    level.subLevel = "<sub-level";
    for (const auto& pair : attributes)
        level.subLevel += " " + pair.first + "=\"" + Escape(pair.second) + "\"";
    level.subLevel += "/>";
    return level;
}

} // namespace LevelBuild
