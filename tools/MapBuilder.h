#pragma once
// The map builder: turns a small text description of sprite references and layers of cells into
// a map file through the engine's own map writer (MapSDK::CMapDoc), and describes a map file in
// the same text form (so that a level map can be read, edited and written again).
//
// Description (one statement a line; blank lines and lines starting with '#' are skipped; words
// are separated by blanks):
//   file spr/tiles.spr                      a sprite file of the map's library
//   sprite wall [value1 value2]             a reference to a sprite of the last file (the two
//                                           numbers the library carries, -1 when left out)
//   layer items 12 9 40 40                  a layer: name, width, height, cell width, cell height
//   row wall . floor wall:1:2 ...           the next row of the last layer: exactly width cells
// A cell is "." (empty) or a reference name, either alone or followed by "@" and its file's name
// when two files have a reference of that name, optionally followed by ":a:b", the cell's two
// small values (0..255). A layer needs exactly height rows. Names hold no blanks.
// Numbers are decimal or 0x hexadecimal.

#include "placesdk/MapDoc.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace MapBuild
{

// Fills an empty document whose sprite library is set. Throws Engine::CException "line %d: ..."
// naming what is wrong.
void BuildDocument(const std::string& description, MapSDK::CMapDoc& document);

// The map file bytes of a description (version 0x1012, references numbered 1, 2, ...).
std::vector<uint8_t> BuildMap(const std::string& description);

// The description of a map file read by the engine's reader (its errors propagate). Cells whose
// reference no library entry holds any more read as empty.
std::string DescribeMap(const std::vector<uint8_t>& bytes);

} // namespace MapBuild
