#pragma once
// The sheets of the data generator's sprite libraries: every frame of a library's pictures placed
// on square sheets whose side is a power of two. A driver that squares its textures (Direct3D 8
// rounds both sides up to a power of two and takes the larger for both) or rounds each side
// (OpenGL) then loads a sheet as it is, without resampling it, and the texture holds little beyond
// the frames; a sprite's own strip of frames, 64 x 64 frames eight to a row, cost Direct3D 8 a
// 512 x 512 texture for 512 x 64 pixels. Each frame keeps a ring of its own edge pixels around
// it, so that a filtered draw at its edge reads its own colour, never a neighbour's.
//
// The layout takes the pictures of a library in groups that never share a sheet (the pictures
// whose pixels stay in memory after the upload, free_pixels=0, are kept apart, so that no other
// picture's pixels stay with them). A group's frames are placed largest first, each where it
// leaves the least space beside it (maximal free rectangles, best short side), sheet after sheet;
// each sheet's side is the one, from the smallest that holds the largest frame left up to
// MAX_SHEET_SIDE, whose frames fill the most of its area (and of a small cost a sheet, so that of
// two sheets filled alike the larger, and fewer textures, is taken).

#include "tools/Canvas.h"

#include <vector>

namespace DataGen
{

using Paint::SPicture;

// The largest sheet: 2048 x 2048 (16 MB of texture) holds six frames of the screen's size.
constexpr int MAX_SHEET_SIDE = 2048;
// The ring of edge pixels around each frame.
constexpr int SHEET_RING = 1;

// A picture of a library: its frames' size and count, and its group.
struct SSheetPicture
{
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nFrames = 1;
    int m_nGroup = 0;
};

// Where a frame lies: its sheet and its top-left corner there (inside its ring).
struct SSheetPlace
{
    int m_nSheet = 0;
    int m_nLeft = 0;
    int m_nTop = 0;
};

struct SSheetLayout
{
    // The side of each sheet, the sheets of the first group first.
    std::vector<int> m_Sides;
    // For each picture, the place of each of its frames.
    std::vector<std::vector<SSheetPlace>> m_Places;
};

// Lays out the pictures' frames. Throws Engine::CException for a frame that no sheet holds (a
// side above MAX_SHEET_SIDE less the ring) or an empty one.
SSheetLayout LayOutSheets(const std::vector<SSheetPicture>& pictures);

// The sheets' pixels: each frame of each picture copied from `drawings` (a picture's frames side
// by side, Columns(...) to a row, as the painters draw them; `columns` gives each picture's count
// to a row) to its place, with its ring of edge pixels; the rest clear.
std::vector<SPicture> PaintSheets(const SSheetLayout& layout, const std::vector<SSheetPicture>& pictures,
                                  const std::vector<const SPicture*>& drawings, const std::vector<int>& columns);

} // namespace DataGen
