#pragma once
// The game's data generator: draws every picture of the game's sprite libraries itself and drives
// the builders over the sources of a data folder (data/game), writing the files the game reads
// into an output folder, which pakbuild then packs into "Moravel.pak".
//
// Sources below the folder (statements as in BuilderText.h):
//   spr/<library>.txt      the sprites of "spr/<library>.spr", one a line:
//                            sprite <name> <width> <height> [frames=n] [shape=<shape>]
//                                   [color=rrggbb] [edge=rrggbb] [lit=rrggbb] [label=TEXT] [fps=n]
//                                   [loops=n] [free_pixels=0|1] [shade=flat|soft|ball]
//                                   [outline=px] [shadow=0|1] [anim=<anim>] [cover=ice|chain]
//                                   [ends=lrtb] [tail=n] [pose=<pose>] [piece=n] [parts=n]
//                                   [tool=<tool>] [mask=dddddddd]
//                          Every edge is anti-aliased and every shape lit from the top left
//                          (lighter there, a lit and a shaded rim); shade=flat leaves it one
//                          colour, shade=ball adds a gloss spot and edges it in a darker shade of
//                          its colour unless edge= is given; outline= is the edge's width in
//                          pixels; shadow=1 adds a drop shadow to the bottom right.
//                          plain shapes: rect ellipse diamond triangle star hex heart square cross
//                          ring frame (a translucent pane in a rim) arrow (a pointer whose tip is
//                          the top-left corner) bar button (four frames: normal, hovered, pressed
//                          and sunk, disabled) toggle (four frames: off, off hovered, on in the
//                          lit colour with its lamp glowing, disabled) glyph (nothing but the
//                          label) ground (the bottom third); frames after the first change
//                          brightness and turn the shape unless anim= names another way.
//                          composed pictures, outlined in the edge colour: the tools machete key
//                          raft bridge extinguisher torch stairs pickaxe bomb lightning joker
//                          (the wildcard) on a round badge of the colour (none with shade=flat);
//                          obstacles web fire rock boulder (rolling over its frames) dynamite
//                          lattice grass (soil under the lit colour's grass) soil door (opening
//                          over its frames) teleport portal water (waves running over the frames,
//                          tiling) glass lever valve (standing on the lit colour's soil over the
//                          whole cell when lit= is given; a lever of one frame leans to the side
//                          of ends=) spring block (a stone cell cracking over its frames) planks
//                          (a bridge's planks, the second half of the frames the gap) steps (a
//                          flight of stone steps between kerbs along the frame, climbing over the
//                          first half of the frames and going down over the second) ledges (the
//                          kerbs of steps to come and the drop between them) logs (the raft she
//                          rides: its deck from the frame's top down to just above its last 25
//                          rows, which the walker's drawing lays below the cell, across the
//                          cell's columns 3 pixels in from each side);
//                          path (a way cell open to the sides of ends=) flag;
//                          relic (a medallion, lit= its gem; piece=k of parts=n, 3 by default, the
//                          k-th sector of it); breaker (the stone breaker found on the way) match
//                          (the match stick found on the way); slot (a tool slot of the heads-up
//                          display showing tool=<tool>: four frames, empty, filled in the colour,
//                          pressed, full; two clear rows at the top and bottom); fill_line (the
//                          slot's fill level, clear at the ends); statue
//                          and idol (a seated figure of the colour's stone, the idol breathing in
//                          a halo of the lit colour); walker (a girl in a dress of the colour,
//                          pose= left right up down happy idle idle2 idle3 lever valve, turning a
//                          lever or a valve on her left); clock (its hand going round over the
//                          frames); border (a field border piece:
//                          a rail on each side and a post on each corner whose digit of mask= is
//                          1, digits for left, top left, top, top right, right, bottom right,
//                          bottom, bottom left); panel (a rounded board with a
//                          bevelled rim and an inner line); bubble (a speech bubble's piece
//                          edged on the sides of ends=, the last tail= rows of a bottom piece
//                          below the body, the tail drawn there by the bottom-left one); sky
//                          (full-screen scenery from the colour at the top to the lit colour at
//                          the horizon, the edge colour's hills);
//                          hills (the main menu's front hill); butterfly (its wings beating);
//                          cloud (puffs lit in the colour over the lit colour underneath,
//                          piece= varies them).
//                          anim=: turn, pulse, bounce (the first frame is the plain picture),
//                          glow (a halo of the edge colour, no gloss), spin, sway, still.
//                          cover=: the picture frozen in ice or bound in chains, breaking over
//                          the frames.
//                          free_pixels=0 keeps the decoded pixels after the texture upload
//                          (default 1); a label ('_' for a blank) is written in the project's
//                          pixel font centred on each frame.
//                          A library's source may hold paintings too (ScreenPainter.h):
//                            painting <name> <width> <height> <kind> [frames=n] ... [key=value]
//                          The frames of a library's pictures and of its fonts are laid out on
//                          square sheets whose side is a power of two (SheetLayout.h), its
//                          bitmaps.
//   lang/spr/<library>.txt the sprites and paintings of a language's "spr/<library>.spr", painted
//                          once for each language of texts.txt with its strings (the pictures
//                          with words) into the folder "<output>.<language>", which is packed
//                          into the language's archive ("MoravelEN.pak" for "Moravel.pak"); a
//                          sprite's label names the string it writes
//   fonts.txt              the locale's fonts: "font <id> <library> [scale=n] [outline=n]
//                          [leading=n]", each drawn from the pixel font data/fonts/text.font into
//                          the library's pictures (scaled, with a black outline, its lines n
//                          glyph pixels further apart); the controls' symbol font
//                          (data/fonts/symbols.font) goes into "spr/fonts.spr"
//   place/<name>.txt       placebuild descriptions of "place/<name>.place"
//   levels/<name>.txt      levelbuild boards of "map/levels/<name>.map"
//   game.txt, levels.txt   gamedatabuild sources of "xml/game.xml" and "xml/levels.xml"
//   sound.txt              the soundbankbuild source of "sound.xml" and its Ogg Vorbis files
//   texts.txt              the localebuild source of "Locale.xml" (the font records are added)
//   zelt/<name>.txt        effect files "zelt/<name>.ezelt": "emitter <name> [color=rrggbb]
//                          [size=n] [life=n] [count=n] [speed=n]"
//   manifest.txt           the manifest's signature points and animated regions
// The test variant reads a file of the folder "test" instead of its namesake when there is one,
// except texts.txt, whose strings the test file adds to those of the shipped one; its levels are
// those of both folders.

#include "tools/SpritePainter.h"

#include <string>
#include <vector>

namespace DataGen
{

struct SOptions
{
    // The folder of the sources (data/game) and the project's pixel fonts (data/fonts).
    std::string m_Sources;
    std::string m_Fonts;
    // Where the game's files are written (created when missing).
    std::string m_Output;
    // Scratch folder for pictures and descriptions.
    std::string m_Work;
    // Where the manifest goes (none when empty): the rectangles of the dialog layers' controls,
    // the signature points with their colours and the regions that animate or differ per driver.
    std::string m_Manifest;
    bool m_bTestVariant = false;
};

// Writes every file of the data set. Throws Engine::CException naming the source and what is
// wrong.
void Generate(const SOptions& options);

// The sprite statement's frames side by side, as the generator draws them; for the tests of
// the drawing.
SPicture DrawSprite(const std::vector<std::string>& words, int line, const std::string& pixelFont);

} // namespace DataGen
