#pragma once
// The game's data generator: draws every picture of the game's sprite libraries itself and drives
// the builders over the sources of a data folder (data/game), writing the files the game reads
// into an output folder, which pakbuild then packs into "Moravel.pak".
//
// Sources below the folder (statements as in BuilderText.h):
//   spr/<library>.txt      the sprites of "spr/<library>.spr", one a line:
//                            sprite <name> <width> <height> [frames=n] [shape=<shape>]
//                                   [color=rrggbb] [edge=rrggbb] [lit=rrggbb] [label=TEXT] [fps=n]
//                                   [loops=n] [free_pixels=0|1]
//                          shapes: rect ellipse diamond triangle star hex cross ring frame arrow
//                          bar button (four frames: normal, hovered, pressed, disabled) toggle
//                          (four frames: off, off hovered, on in the lit colour with its lamp
//                          filled, disabled) glyph (nothing but the label) ground (the bottom
//                          third); free_pixels=0 keeps the decoded pixels after the texture
//                          upload (default 1); a label ('_' for a blank) is written in the
//                          project's pixel font centred on each frame; frames after the first
//                          change brightness and turn the shape so that animations show
//                          A library's source may hold paintings too (ScreenPainter.h):
//                            painting <name> <width> <height> <kind> [frames=n] ... [key=value]
//   lang/spr/<library>.txt the sprites and paintings of a language's "spr/<library>.spr", painted
//                          once for each language of texts.txt with its strings (the pictures
//                          with words) into the folder "<output>.<language>", which is packed
//                          into the language's archive ("MoravelEN.pak" for "Moravel.pak")
//   fonts.txt              the locale's fonts: "font <id> <library> [scale=n] [outline=n]", each
//                          drawn from the pixel font data/fonts/text.font into the library's
//                          pictures (scaled, with a black outline); the controls'
//                          symbol font (data/fonts/symbols.font) goes into "spr/fonts.spr"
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

// A picture of the sprite statement's frames side by side (RGBA, rows top to bottom), as the
// generator draws it; for the tests of the drawing.
struct SPicture
{
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::vector<uint8_t> m_Pixels;
};
SPicture DrawSprite(const std::vector<std::string>& words, int line, const std::string& pixelFont);

} // namespace DataGen
