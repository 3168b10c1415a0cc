#pragma once
// The locale builder: turns a small text source of languages, strings and font records into the
// locale file the engine reads ("Locale.xml"), with the element and attribute names the reader
// uses (engine/controls/LocaleFormat.h).
//
// Source (UTF-8, one statement a line; blank lines and lines starting with '#' are skipped):
//   active EN                        the language the file makes active
//   [DE]                             starts a language; the strings and fonts below belong to it
//   WINDOW_TITLE = Moravel           a string: id, '=', the text (blanks around both cut); in the
//                                    text \n is a line break, \t a tab, \s a blank, \\ a backslash
//   font text_font text_glyphs ascent=7 height=9 letter_padding_right=1
//                                    a font: id, glyph sprite, then any of ascent, height and the
//                                    eight padding attributes (texture_padding_left, ...)
//   char U+0041 [x y advance]        a glyph of the last font: the character as U+hex or as itself,
//                                    then its bitmap offsets and advance (0 0 -1 when left out)
//   kern A V -1                      a kerning pair of the last font
// Fonts declared before the first language of a source are given to every language. Several
// sources may be read into one file (the font builder writes its records as such a source).

#include "engine/sprites/FontDesc.h"

#include <string>
#include <utility>
#include <vector>

namespace LocaleBuild
{

struct SFont
{
    std::string m_Id;
    Engine::Graphics::CFontDesc m_Desc;
};

struct SLanguage
{
    std::string m_Name;
    std::vector<std::pair<std::string, std::string>> m_Strings;
    std::vector<SFont> m_Fonts;
};

struct SLocaleSource
{
    std::string m_Active;
    std::vector<SLanguage> m_Languages;
    // Fonts of every language.
    std::vector<SFont> m_SharedFonts;
};

// A character written as U+hex or as itself (UTF-8 of one 16-bit character, outside the surrogate
// range, which XML cannot hold): null, or what is wrong with it.
const char* ParseCharacter(const std::string& text, char16_t& character);

// Text for an XML attribute or element: markup characters, quotes and the blanks that a reader
// would fold are written as references.
std::string Escape(const std::string& text);

// Adds one source text. Throws Engine::CException "<name>:<line>: ..." naming what is wrong.
void ParseSource(const std::string& text, const std::string& name, SLocaleSource& source);

// The locale file of a source: the languages in order, each with its strings and then the shared
// fonts and its own.
std::string WriteLocaleXml(const SLocaleSource& source);

// Font records as source lines (characters written as U+hex).
std::string WriteFontSource(const std::vector<SFont>& fonts);

// Reads the sources in order and writes the locale file to `output`.
void BuildFile(const std::vector<std::string>& sources, const std::string& output);

} // namespace LocaleBuild
