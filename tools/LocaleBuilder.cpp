/*
 * Reads locale source text line by line into an SLocaleSource, then writes it out as the engine's
 * locale XML, or writes font records back as source lines. CReader holds the parse position: the
 * language and the font that later string, char and kern lines attach to, and a new language
 * clears the font. ParseSource makes a fresh CReader for each text, so every source starts with no
 * language and the fonts at its top become shared fonts. WriteLocaleXml and WriteFontSource both
 * use Paddings, so they list padding attributes in the same order. BuildFile parses every source
 * before it opens the output.
 */
#include "tools/LocaleBuilder.h"

#include "engine/controls/LocaleFormat.h"
#include "engine/core/Exception.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace LocaleBuild
{

// Each character is copied as it is except the three markup characters, the double quote, CR, LF
// and tab, which become references. The single quote is left alone, since every attribute written
// here is in double quotes. Example: 1<2 & "x" becomes 1&lt;2 &amp; &quot;x&quot;.
std::string Escape(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        switch (c)
        {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\n':
            out += "&#10;";
            break;
        case '\r':
            out += "&#13;";
            break;
        case '\t':
            out += "&#9;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

namespace
{

using namespace Engine::LocaleFormat;
using Engine::CException;

// Cuts blanks, tabs and carriage returns at both ends. CR is among them because sources are read
// in binary and getline splits only at LF, so Windows line ends leave a CR on each line. A line of
// blanks only gives an empty string and never reaches substr with npos.
std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Splits at any run of whitespace, so "a   b" gives two words and an empty line gives none.
std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// The UTF-8 bytes of a 16-bit character.
std::string Utf8(char16_t c)
{
    // Three bytes are enough because a char16_t is at most 0xFFFF and ParseCharacter refuses the
    // surrogate range. Example: 0xE9 is below 0x800, so it gives 0xC0|3 = 0xC3 and 0x80|0x29 =
    // 0xA9. 0x20AC takes three bytes: 0xE2 0x82 0xAC.
    std::string out;
    if (c < 0x80)
        out += char(c);
    else if (c < 0x800)
    {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    }
    else
    {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
    return out;
}

// The padding attributes of a font that are not 0, in the order of the locale file.
std::vector<std::pair<const char*, int>> Paddings(const Engine::Graphics::CFontDesc& d)
{
    // Both arrays are in left, top, right, bottom order, which is the order Font uses to rebuild
    // the rectangles from the same attribute tables, so a font read back from either writer keeps
    // each side. All texture paddings come before all letter paddings.
    const int texture[4] = {d.m_rcTexturePadding.left, d.m_rcTexturePadding.top, d.m_rcTexturePadding.right,
                            d.m_rcTexturePadding.bottom};
    const int letter[4] = {d.m_rcLetterPadding.left, d.m_rcLetterPadding.top, d.m_rcLetterPadding.right,
                           d.m_rcLetterPadding.bottom};
    std::vector<std::pair<const char*, int>> paddings;
    for (int side = 0; side < 4; ++side)
        if (texture[side])
            paddings.emplace_back(ATTRIBUTE_TEXTURE_PADDING[side], texture[side]);
    for (int side = 0; side < 4; ++side)
        if (letter[side])
            paddings.emplace_back(ATTRIBUTE_LETTER_PADDING[side], letter[side]);
    return paddings;
}

// Parses one source's lines into the shared SLocaleSource. m_pLanguage and m_pFont point at the
// back elements of vectors that later lines grow. After each push_back the pointer is set again to
// the new back element. A new language clears m_pFont, so char and kern can never reach a font of
// an earlier language.
class CReader
{
public:
    CReader(const std::string& name, SLocaleSource& source) : m_Name(name), m_Source(source) {}

    // Blank lines and '#' lines are skipped after trimming. A line that begins with '[' must end
    // with ']' and hold at least one character between them, so [DE] names the language DE. Other
    // lines are told apart by their second word: if it starts with '=', as in "font = Hi", the
    // line is a string even though its id is a keyword.
    void Line(const std::string& raw, int number)
    {
        m_nLine = number;
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == '#')
            return;
        if (line.front() == '[')
        {
            if (line.back() != ']' || line.size() < 3)
                Fail("a language is written [XX]");
            m_Source.m_Languages.push_back(SLanguage{line.substr(1, line.size() - 2), {}, {}});
            m_pLanguage = &m_Source.m_Languages.back();
            m_pFont = nullptr;
            return;
        }
        const size_t equals = line.find('=');
        const std::vector<std::string> words = Words(line);
        const std::string& keyword = words[0];
        // A keyword followed by '=' is the id of a string.
        const bool statement = words.size() >= 2 && words[1][0] != '=';
        // active takes exactly one word, and the last active line wins. font needs at least an id
        // and a sprite: "font x" fails the test and, having no '=', ends in the error branch. A
        // line such as "title=Hi" is one word, so it reaches the '=' branch.
        if (statement && keyword == "active" && words.size() == 2)
            m_Source.m_Active = words[1];
        else if (statement && keyword == "font" && words.size() >= 3)
            Font(words);
        else if (statement && keyword == "char")
            Char(words);
        else if (statement && keyword == "kern")
            Kern(words);
        else if (equals != std::string::npos)
            String(Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)));
        else
            Fail("is neither a string (id = text) nor one of active, [XX], font, char, kern");
    }

private:
    // Messages carry the source name and the line that Line recorded, for example de.txt:12:
    // expects a whole number.
    [[noreturn]] void Fail(const char* what) const
    {
        throw CException("%s:%d: %s", m_Name.c_str(), m_nLine, what);
    }

    // strtol with base 0 reads decimal, 0x hexadecimal and octal with a leading 0, so 010 reads as
    // 8. The empty test is needed because strtol leaves end on the terminating null for an empty
    // text, which would otherwise pass. Any trailing character fails, and so does a value outside
    // int32.
    int Number(const std::string& text) const
    {
        char* end = nullptr;
        const long value = std::strtol(text.c_str(), &end, 0);
        if (text.empty() || *end || value < INT32_MIN || value > INT32_MAX)
            Fail("expects a whole number");
        return int(value);
    }

    // Turns the message from ParseCharacter into a failure that names the source and line.
    char16_t Character(const std::string& text) const
    {
        char16_t character = 0;
        if (const char* problem = ParseCharacter(text, character))
            Fail(problem);
        return character;
    }

    // Attributes after the id and the sprite are name=value words with whole-number values. Ascent
    // and height are set directly. The eight paddings are gathered per side and built into
    // rectangles only after all words are read, so attribute order does not matter, and a side
    // given twice keeps its last value. Any unknown name fails.
    void Font(const std::vector<std::string>& words)
    {
        SFont font;
        font.m_Id = words[1];
        font.m_Desc.m_strSprite = words[2].c_str();
        int texture[4] = {}, letter[4] = {};
        for (size_t i = 3; i < words.size(); ++i)
        {
            const size_t equals = words[i].find('=');
            if (equals == std::string::npos)
                Fail("font attributes are written name=value");
            const std::string key = words[i].substr(0, equals);
            const int value = Number(words[i].substr(equals + 1));
            bool known = false;
            if (key == ATTRIBUTE_ASCENT)
                font.m_Desc.m_nAscent = value, known = true;
            else if (key == ATTRIBUTE_HEIGHT)
                font.m_Desc.m_nHeight = value, known = true;
            for (int side = 0; side < 4; ++side)
            {
                if (key == ATTRIBUTE_TEXTURE_PADDING[side])
                    texture[side] = value, known = true;
                if (key == ATTRIBUTE_LETTER_PADDING[side])
                    letter[side] = value, known = true;
            }
            if (!known)
                Fail("names an unknown font attribute");
        }
        font.m_Desc.m_rcTexturePadding = Engine::Geometry::CRect(texture[0], texture[1], texture[2], texture[3]);
        font.m_Desc.m_rcLetterPadding = Engine::Geometry::CRect(letter[0], letter[1], letter[2], letter[3]);
        // A font read before any language of this source goes to the shared list, otherwise to the
        // current language. Either way it becomes the target of the char and kern lines that
        // follow.
        std::vector<SFont>& fonts = m_pLanguage ? m_pLanguage->m_Fonts : m_Source.m_SharedFonts;
        fonts.push_back(font);
        m_pFont = &fonts.back();
    }

    // With two words the glyph keeps the defaults of CFontDesc::SChar for its offsets and advance.
    // With five words all three are set, so x and y cannot be given without an advance.
    void Char(const std::vector<std::string>& words)
    {
        if (!m_pFont)
            Fail("char before any font");
        if (words.size() != 2 && words.size() != 5)
            Fail("char takes a character and optionally x, y and advance");
        Engine::Graphics::CFontDesc::SChar glyph;
        glyph.m_nChar = Character(words[1]);
        if (words.size() == 5)
        {
            glyph.m_nOffsetX = Number(words[2]);
            glyph.m_nOffsetY = Number(words[3]);
            glyph.m_nAdvance = Number(words[4]);
        }
        m_pFont->m_Desc.m_Chars.push_back(glyph);
    }

    // Both characters go through ParseCharacter, so "kern U+0041 V -1" and "kern A V -1" add the
    // same pair.
    void Kern(const std::vector<std::string>& words)
    {
        if (!m_pFont)
            Fail("kern before any font");
        if (words.size() != 4)
            Fail("kern takes two characters and an amount");
        m_pFont->m_Desc.m_KerningPairs.push_back({Character(words[1]), Character(words[2]), Number(words[3])});
    }

    // The text is copied in one pass with its escapes resolved. \s gives a blank that Trim would
    // otherwise cut from either end of the text. A backslash before any other character, or at the
    // very end, fails. The id has to be new only within the current language: the same id in
    // another language, or in a second [XX] block of the same name, is accepted.
    void String(const std::string& id, const std::string& text)
    {
        if (!m_pLanguage)
            Fail("a string before any language");
        if (id.empty())
            Fail("a string needs an id");
        std::string value;
        for (size_t i = 0; i < text.size(); ++i)
        {
            if (text[i] != '\\')
            {
                value += text[i];
                continue;
            }
            if (++i == text.size())
                Fail("ends with a lone backslash");
            switch (text[i])
            {
            case 'n':
                value += '\n';
                break;
            case 't':
                value += '\t';
                break;
            case 's':
                value += ' ';
                break;
            case '\\':
                value += '\\';
                break;
            default:
                Fail("knows the escapes \\n, \\t, \\s and \\\\ only");
            }
        }
        for (const auto& entry : m_pLanguage->m_Strings)
            if (entry.first == id)
                Fail("repeats a string id of its language");
        m_pLanguage->m_Strings.emplace_back(id, value);
    }

    std::string m_Name;
    SLocaleSource& m_Source;
    SLanguage* m_pLanguage = nullptr;
    SFont* m_pFont = nullptr;
    // The line of the statement being read, used by Fail.
    int m_nLine = 0;
};

// Writes one font element, with its glyphs and then its kerning pairs as children. Ascent is
// always written. Height and advance are left out when -1, and offsets when 0. Characters are
// written as escaped UTF-8 text. Example: glyph A with offsets 0 and advance -1 gives a char
// element with only its symbol attribute.
void WriteFont(std::ostringstream& out, const SFont& font)
{
    const Engine::Graphics::CFontDesc& d = font.m_Desc;
    out << "      <" << ELEMENT_FONT << " " << ATTRIBUTE_ID << "=\"" << Escape(font.m_Id) << "\" " << ATTRIBUTE_SPRITE
        << "=\"" << Escape(d.m_strSprite.GetString()) << "\" " << ATTRIBUTE_ASCENT << "=\"" << d.m_nAscent << "\"";
    if (d.m_nHeight != -1)
        out << " " << ATTRIBUTE_HEIGHT << "=\"" << d.m_nHeight << "\"";
    for (const auto& [name, value] : Paddings(d))
        out << " " << name << "=\"" << value << "\"";
    out << ">\n";
    for (const auto& glyph : d.m_Chars)
    {
        out << "        <" << ELEMENT_CHAR << " " << ATTRIBUTE_SYMBOL << "=\"" << Escape(Utf8(glyph.m_nChar)) << "\"";
        if (glyph.m_nOffsetX)
            out << " " << ATTRIBUTE_BITMAP_OFFSET_X << "=\"" << glyph.m_nOffsetX << "\"";
        if (glyph.m_nOffsetY)
            out << " " << ATTRIBUTE_BITMAP_OFFSET_Y << "=\"" << glyph.m_nOffsetY << "\"";
        if (glyph.m_nAdvance != -1)
            out << " " << ATTRIBUTE_HORZ_ADVANCE << "=\"" << glyph.m_nAdvance << "\"";
        out << "/>\n";
    }
    for (const auto& pair : d.m_KerningPairs)
        out << "        <" << ELEMENT_KERN_PAIR << " " << ATTRIBUTE_FIRST << "=\"" << Escape(Utf8(pair.m_nFirst)) << "\" "
            << ATTRIBUTE_SECOND << "=\"" << Escape(Utf8(pair.m_nSecond)) << "\" " << ATTRIBUTE_AMOUNT << "=\""
            << pair.m_nAmount << "\"/>\n";
    out << "      </" << ELEMENT_FONT << ">\n";
}

} // namespace

// The U+ form needs at least one character after the prefix. "U+" alone is read as UTF-8 text
// instead: that is two characters, so it is refused as not one character. Both forms can name the
// same character, for example U+20AC and the euro sign typed as itself.
const char* ParseCharacter(const std::string& text, char16_t& character)
{
    unsigned long value;
    if (text.size() > 2 && text[0] == 'U' && text[1] == '+')
    {
        char* end = nullptr;
        value = std::strtoul(text.c_str() + 2, &end, 16);
        // strtoul stops at the first character that is not hexadecimal, so U+41G fails on the G.
        // The limit is checked on the value, not on the number of digits.
        if (*end || value > 0xFFFF)
            return "expects U+ and at most four hexadecimal digits";
    }
    else
    {
        const Engine::CWideString wide = Engine::UTF8ToWide(text.c_str());
        if (wide.GetLength() != 1)
            return "expects one character";
        value = wide[0];
    }
    // Checked for both forms, so a lone surrogate written as U+D800 is refused as well.
    if (value >= 0xD800 && value <= 0xDFFF)
        return "a character of the surrogate range has no form in XML";
    character = char16_t(value);
    return nullptr;
}

// Lines are numbered from 1 as they are read. The reader, and with it the current language and
// font, lasts only for this text, while languages and fonts build up in source across calls.
void ParseSource(const std::string& text, const std::string& name, SLocaleSource& source)
{
    CReader reader(name, source);
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);)
        reader.Line(line, ++number);
}

// The active attribute is left out when no active line was read. A source without languages gives
// just the root element. Shared fonts are copied into every locale element, so a file of three
// languages repeats them three times.
std::string WriteLocaleXml(const SLocaleSource& source)
{
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" << ELEMENT_LOCALES;
    if (!source.m_Active.empty())
        out << " " << ATTRIBUTE_ACTIVE << "=\"" << Escape(source.m_Active) << "\"";
    out << ">\n";
    for (const SLanguage& language : source.m_Languages)
    {
        out << "  <" << ELEMENT_LOCALE << " " << ATTRIBUTE_LANG << "=\"" << Escape(language.m_Name) << "\">\n";
        out << "    <" << ELEMENT_STRINGS << ">\n";
        for (const auto& [id, text] : language.m_Strings)
            out << "      <" << ELEMENT_STRING << " " << ATTRIBUTE_ID << "=\"" << Escape(id) << "\">" << Escape(text)
                << "</" << ELEMENT_STRING << ">\n";
        out << "    </" << ELEMENT_STRINGS << ">\n";
        out << "    <" << ELEMENT_FONTS << ">\n";
        for (const SFont& font : source.m_SharedFonts)
            WriteFont(out, font);
        for (const SFont& font : language.m_Fonts)
            WriteFont(out, font);
        out << "    </" << ELEMENT_FONTS << ">\n";
        out << "  </" << ELEMENT_LOCALE << ">\n";
    }
    out << "</" << ELEMENT_LOCALES << ">\n";
    return out.str();
}

// Writes each font as a font line followed by its char and kern lines. Height and all three glyph
// numbers are always written, so ParseSource reads the text back to the same records. Characters
// are written as U+ and four hex digits, for example A as U+0041. Paddings of 0 are left out, and
// Font reads a missing padding as 0.
std::string WriteFontSource(const std::vector<SFont>& fonts)
{
    std::ostringstream out;
    for (const SFont& font : fonts)
    {
        const Engine::Graphics::CFontDesc& d = font.m_Desc;
        out << "font " << font.m_Id << " " << d.m_strSprite.GetString() << " " << ATTRIBUTE_ASCENT << "=" << d.m_nAscent
            << " " << ATTRIBUTE_HEIGHT << "=" << d.m_nHeight;
        for (const auto& [name, value] : Paddings(d))
            out << " " << name << "=" << value;
        out << "\n";
        char code[16];
        for (const auto& glyph : d.m_Chars)
        {
            std::snprintf(code, sizeof(code), "U+%04X", unsigned(glyph.m_nChar));
            out << "char " << code << " " << glyph.m_nOffsetX << " " << glyph.m_nOffsetY << " " << glyph.m_nAdvance
                << "\n";
        }
        for (const auto& pair : d.m_KerningPairs)
        {
            char second[16];
            std::snprintf(code, sizeof(code), "U+%04X", unsigned(pair.m_nFirst));
            std::snprintf(second, sizeof(second), "U+%04X", unsigned(pair.m_nSecond));
            out << "kern " << code << " " << second << " " << pair.m_nAmount << "\n";
        }
    }
    return out.str();
}

// Each source is read whole in binary, so its bytes reach ParseSource unchanged and line ends are
// trimmed there. A source that fails stops the build before the output is opened. The state of out
// is tested after writing, which catches both a file that could not be opened and a write that
// failed.
void BuildFile(const std::vector<std::string>& sources, const std::string& output)
{
    SLocaleSource source;
    for (const std::string& path : sources)
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            throw CException("Can't open '%s' for reading", path.c_str());
        std::ostringstream text;
        text << in.rdbuf();
        ParseSource(text.str(), path, source);
    }
    std::ofstream out(output, std::ios::binary);
    out << WriteLocaleXml(source);
    if (!out)
        throw CException("Can't write '%s'", output.c_str());
}

} // namespace LocaleBuild
