#pragma once
// The font builder: draws bitmap fonts from a small pixel-font source of our own, packs their
// glyphs into one sprite library with the sprite-library builder (one bitmap and one animated
// sprite per font, frame i showing the i-th glyph), and gives the matching font records, which
// the locale builder (LocaleBuilder.h) puts into the locale file.
//
// Pixel-font source (one statement a line; blank lines are skipped, and so are lines starting with
// '#' that are not rows, such as "# a comment"):
//   font text_font cell=6x8 ascent=7 [letter_padding_left=0 ...]
//                          a font: id (also its sprite's name), the cell every glyph is drawn in,
//                          the ascent, and any of the eight padding attributes of the locale file
//   glyph A                a glyph: the character as itself or U+hex; the rows that follow, of
//   .###.                  '.' (clear) and '#' (set), are its picture from the cell's top-left
//   #...#                  corner; a glyph without rows (the blank) is clear
//   glyph U+00C4 above=2   a glyph whose first rows (here two) lie above its cell, such as the
//                          dots over a capital: at most the font's texture_padding_top
// The texture paddings are room around the cell in each glyph's picture, which the text renderer
// sets off again: a glyph may reach into the room above its cell, and text is placed and advanced
// by the cells alone.
// Glyphs are white where set and transparent elsewhere, so that text takes the colour it is
// drawn in; a scaled font (Scaled) may ring them with a black outline, which stays black in any
// colour.

#include "tools/LocaleBuilder.h"

#include <string>
#include <vector>

namespace FontBuild
{

struct SGlyph
{
    char16_t m_nChar = 0;
    // From the top-left corner of the glyph's picture.
    std::vector<std::string> m_Rows;
};

struct SPixelFont
{
    std::string m_Id;
    // The size of each glyph's picture: the source's cell grown by the texture paddings.
    int m_nCellWidth = 0;
    int m_nCellHeight = 0;
    // The ascent and paddings as the font records give them.
    Engine::Graphics::CFontDesc m_Metrics;
    std::vector<SGlyph> m_Glyphs;
};

// Glyphs a row of the font's bitmap holds.
constexpr int GLYPHS_PER_ROW = 16;

// Adds the fonts of one source. Throws Engine::CException "<name>:<line>: ..." naming what is wrong.
void ParsePixelFonts(const std::string& text, const std::string& name, std::vector<SPixelFont>& fonts);

// The font with every glyph pixel drawn as a square of `scale` pixels and ringed by an outline
// `outline` pixels wide (rows of '.', '#' and 'o' for the outline), its cell, ascent and paddings
// grown to match; the outlines of neighbouring letters overlap by the outline's width.
SPixelFont Scaled(const SPixelFont& font, int scale, int outline);

// Writes the fonts' pictures ("<id>.png") and the sprite description ("fonts.xml") into
// `folder`, the sprite library to `spr`, and returns the font records.
std::vector<LocaleBuild::SFont> BuildFonts(const std::vector<SPixelFont>& fonts, const std::string& folder,
                                           const std::string& spr);

} // namespace FontBuild
