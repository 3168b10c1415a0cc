#pragma once
// The screen painter: the generator's pictures of whole screens and their parts, painted with
// anti-aliased shapes, gradients and outlines (Canvas.h) instead of drawn as one shape: the story
// book and its pages with the story's words in the project's pixel font, the journey map with its
// stops and the paths between them, the play screen's heads-up bar with its gauges' labels and the
// gauges themselves, and the main menu's wallpapers.
//
// Statement, in a library's source beside the sprite statements (DataGenerator.h):
//   painting <name> <width> <height> <kind> [frames=n] [fps=n] [loops=n] [free_pixels=0|1] [key=value ...]
// Kinds and their keys (positions x,y and rectangles x,y,w,h on the 800 x 600 screen where the
// picture's top-left corner lies at at=x,y):
//   book                   the open book on its desk
//   pages                  the story book's pages, frame n showing page n: its scene (scenes=a,b,...
//                          by frame, ScenePainter.h) on the left, on the right the title of the
//                          string title=ID and the text of text=ID ("%d" in either stands for the
//                          frame); at=x,y where the page lies on the book, whose paper it continues
//   map                    the journey map with a mark at each of stops=x,y;x,y;... (the stops'
//                          sprites are drawn over the marks)
//   path                   the path of one pack between its stops: points=x,y;x,y;... on the screen
//                          with at=x,y; frame k shows it drawn k/(frames-1) of its length
//   stop, stop_current     a stop of the map, drawn centred on it; the current one stands out
//   hud, bottom_bar        the play screen's top and bottom bars: clear holes=x,y,w,h;... for
//                          what is drawn beneath, dark niches=x,y,w,h;... for what is drawn over
//                          it, and labels=ID@x,y,w,h;... painted into their rectangles
//   clock, clock_low       the clock's glass tube around fill=x,y,w,h (in the picture); the first
//                          frames sweep a glint over it, the low clock pulses red
//   clock_fill             the clock's fill in the same tube
//   clock_spark            the spark riding on the fill level
//   relic_gauge            frame 0 the empty relic vessel, frame 1 the full one
//   wallpapers             frame n a painted scene of scenes=... (as for pages)
//   room                   the room behind a door (RoomPainter.h): its walls with clear windows
//                          over wall=x,y,w,h (the wall puzzle's picture) and preview=x,y,w,h, the
//                          clock bar's slot round bar=x,y,w,h and the score's plaque round
//                          plaque=x,y,w,h
//   mural                  a room's picture of scene=... (mirror=1 turns it round) in a border of
//                          border=rrggbb with a medallion on each tile along the edges of its
//                          grid=columns,rows; painted=n paints it n pixels square and shrinks it
//                          (the preview of a wall of that size); frame gilt=n shows it framed
//   tile_frame             the frames over a room's tiles out of place: frame 0 of the tile chosen
//                          first, frame 1 of the others; clear inside
// A statement that names a string needs the strings of a language: the libraries below the
// folder "lang" are painted once per language (DataGenerator.h).

#include "tools/SpritePainter.h"

#include <map>
#include <string>
#include <vector>

namespace ScreenPaint
{

struct SPainting
{
    // The name, size and frames as a sprite's, its frames side by side as the generator lays out
    // every sprite's.
    DataGen::SSpriteStatement m_Sprite;
    Paint::SPicture m_Picture;
};

bool IsPainting(const std::vector<std::string>& words);

// Paints the statement. `strings` are the language's strings by id (empty for a library that is
// not a language's). Throws Engine::CException "line %d: ..." naming what is wrong, also a text
// that does not fit its place or a character without a glyph.
SPainting Paint(const std::vector<std::string>& words, int line, const std::string& pixelFont,
                const std::map<std::string, std::string>& strings);

} // namespace ScreenPaint
