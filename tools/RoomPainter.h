#pragma once
// The pictures of the room behind a door (ScreenPainter.h paints them by kind): the room's stone
// walls around clear windows for what the room draws beneath them, the pictures of its wall
// puzzle and the frames laid over the wall's tiles.
//
// The room draws, lowest first: the preview, the wall, the tiles out of place with their frames,
// the flash of a placed tile, then the walls ("room_background"), then the clock bar and the
// words over them. So the walls leave a window over the wall's picture and one over the preview,
// a slot for the clock bar and a plaque for the score; the tile frames are clear inside.

#include "tools/Canvas.h"

#include <string>

namespace Paint
{

struct SBox
{
    float x = 0, y = 0, w = 0, h = 0;
};

// The room's walls on a canvas of the screen's size: `wall` and `preview` stay clear, framed in
// carved stone and in a gilt picture frame; the clock bar's slot lies round `bar` and a dark
// plaque round `plaque`, where the score is written in light letters.
void PaintRoom(CCanvas& canvas, const SBox& wall, const SBox& preview, const SBox& bar, const SBox& plaque);

// A room's picture of `scene` (ScenePainter.h), mirrored on request, in a border of the colour
// with a medallion of its own over each tile along the edges of a grid of `columns` by `rows`, so
// that every piece of the picture can be told from the others. With `gilt` the picture is
// framed as a painting (the preview that the room-done dialog shows). With `paintedSize` other
// than the canvas's size (and above 0) it is painted that large and shrunk onto the canvas.
void PaintMural(CCanvas& canvas, const std::string& scene, bool mirrored, const SColour& border, int columns, int rows,
                bool gilt, int paintedSize);

// The frame laid over a tile out of place, clear inside: a bright glowing frame for the tile
// chosen first, a thin dark one for the others.
void PaintTileFrame(CCanvas& canvas, bool chosen);

} // namespace Paint
