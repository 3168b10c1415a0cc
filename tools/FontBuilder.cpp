/*
 * Reads pixel fonts from text, enlarges them with an outline, and turns them into a sprite library
 * plus the locale's font records. ParsePixelFonts feeds each line to CReader, which appends a font
 * for each font line and attaches glyph lines and their '.'/'#' rows to the last font and glyph
 * read, so fonts, glyphs and rows must come in that order. Scaled derives a larger font whose rows
 * also mark outline pixels 'o'. BuildFonts writes one PNG per font with WritePicture, writes a
 * fonts.xml naming those pictures, builds the .spr from it, and returns one record per font whose
 * characters follow its strip's frame order.
 */
#include "tools/FontBuilder.h"

#include "engine/controls/LocaleFormat.h"
#include "engine/core/Exception.h"
#include "engine/images/BitmapIO.h"
#include "engine/images/Image.h"
#include "tools/SprLibraryBuilder.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace FontBuild
{

namespace
{

using Engine::CException;
using namespace Engine::LocaleFormat;

// Keeps the parse state between lines: fonts is the caller's vector and is only appended to, and
// m_nLine is the number Fail reports.
class CReader
{
public:
    CReader(const std::string& name, std::vector<SPixelFont>& fonts) : m_Name(name), m_Fonts(fonts) {}

    void Line(const std::string& raw, int number)
    {
        m_nLine = number;
        std::string line = raw;
        // Only trailing blanks are cut, so a non-empty line always ends in a non-blank character
        // and yields at least one word below.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        if (line.empty())
            return;
        // A row before a comment: rows may start with '#' too.
        if (line.find_first_not_of(".#") == std::string::npos)
        {
            Row(line);
            return;
        }
        // Any other line starting with '#' is a comment: "# note" holds a space and is skipped,
        // while "##.#" is a row.
        if (line[0] == '#')
            return;
        std::istringstream in(line);
        std::vector<std::string> words;
        for (std::string word; in >> word;)
            words.push_back(word);
        if (words[0] == "font" && words.size() >= 2)
            Font(words);
        else if (words[0] == "glyph" && (words.size() == 2 || words.size() == 3))
            Glyph(words[1], words.size() == 3 ? words[2] : std::string());
        else
            Fail("is neither font, glyph nor a row of '.' and '#'");
    }

    void Finish()
    {
        for (const SPixelFont& font : m_Fonts)
            if (font.m_Glyphs.empty())
                throw CException("%s: font '%s' has no glyphs", m_Name.c_str(), font.m_Id.c_str());
    }

private:
    // Every parse error names the source and the current line number.
    [[noreturn]] void Fail(const char* what) const { throw CException("%s:%d: %s", m_Name.c_str(), m_nLine, what); }

    // Accepts only a complete decimal string from low to 4096; empty text, trailing characters
    // such as "5x" or out-of-range values fail.
    int Number(const std::string& text, int low) const
    {
        char* end = nullptr;
        const long value = std::strtol(text.c_str(), &end, 10);
        if (text.empty() || *end || value < low || value > 4096)
            Fail("expects a whole number in range");
        return int(value);
    }

    void Font(const std::vector<std::string>& words)
    {
        SPixelFont font;
        font.m_Id = words[1];
        // Paddings are indexed by side in the order of the ATTRIBUTE_*_PADDING arrays; ascent gets
        // its own flag because 0 is a valid ascent.
        int texture[4] = {}, letter[4] = {};
        bool ascent = false;
        for (size_t i = 2; i < words.size(); ++i)
        {
            const size_t equals = words[i].find('=');
            if (equals == std::string::npos)
                Fail("font attributes are written name=value");
            const std::string key = words[i].substr(0, equals);
            const std::string value = words[i].substr(equals + 1);
            bool known = false;
            if (key == "cell")
            {
                const size_t x = value.find('x');
                if (x == std::string::npos)
                    Fail("cell is written WIDTHxHEIGHT");
                font.m_nCellWidth = Number(value.substr(0, x), 1);
                font.m_nCellHeight = Number(value.substr(x + 1), 1);
                known = true;
            }
            else if (key == ATTRIBUTE_ASCENT)
            {
                font.m_Metrics.m_nAscent = Number(value, 0);
                ascent = known = true;
            }
            // Every key is also tried against each side's padding names; letter padding may go
            // down to -64.
            for (int side = 0; side < 4; ++side)
            {
                if (key == ATTRIBUTE_TEXTURE_PADDING[side])
                    texture[side] = Number(value, 0), known = true;
                if (key == ATTRIBUTE_LETTER_PADDING[side])
                    letter[side] = Number(value, -64), known = true;
            }
            if (!known)
                Fail("names an unknown font attribute");
        }
        // Cell always sets both dimensions, so a zero width alone shows that cell was never given.
        if (!font.m_nCellWidth || !ascent)
            Fail("a font needs cell and ascent");
        // The glyphs' pictures hold the room around the cell.
        font.m_nCellWidth += texture[0] + texture[2];
        // Sides 0 and 2 widen the cell and sides 1 and 3 heighten it: cell=5x7 with paddings 1, 2,
        // 1, 0 for sides 0 to 3 gives 7 by 9.
        font.m_nCellHeight += texture[1] + texture[3];
        font.m_Metrics.m_rcTexturePadding = Engine::Geometry::CRect(texture[0], texture[1], texture[2], texture[3]);
        font.m_Metrics.m_rcLetterPadding = Engine::Geometry::CRect(letter[0], letter[1], letter[2], letter[3]);
        // The sprite name is the font id, which is the name BuildFonts gives the font's sprite.
        font.m_Metrics.m_strSprite = font.m_Id.c_str();
        m_Fonts.push_back(font);
    }

    // A glyph belongs to the last font read; a character may repeat across fonts but not within
    // one.
    void Glyph(const std::string& text, const std::string& attribute)
    {
        if (m_Fonts.empty())
            Fail("a glyph before any font");
        SGlyph glyph;
        if (const char* problem = LocaleBuild::ParseCharacter(text, glyph.m_nChar))
            Fail(problem);
        for (const SGlyph& other : m_Fonts.back().m_Glyphs)
            if (other.m_nChar == glyph.m_nChar)
                Fail("repeats a glyph of its font");
        int above = 0;
        if (!attribute.empty())
        {
            if (attribute.compare(0, 6, "above=") != 0)
                Fail("a glyph takes no attribute but above=n");
            above = Number(attribute.substr(6), 0);
        }
        // The top texture padding is the room above the cell; above= may reach into it but not
        // past it.
        const int room = m_Fonts.back().m_Metrics.m_rcTexturePadding.top;
        if (above > room)
            Fail("the glyph reaches above the room its font's texture_padding_top leaves");
        // Its rows start in its picture where its cell does, or as far above as it reaches.
        glyph.m_Rows.assign(size_t(room - above), std::string());
        // With a top padding of 2, above=0 leaves two empty rows so drawing starts on the cell's
        // top row, and above=2 leaves none.
        m_Fonts.back().m_Glyphs.push_back(glyph);
    }

    // A row belongs to the last glyph of the last font and is shifted right by the left texture
    // padding.
    void Row(const std::string& row)
    {
        if (m_Fonts.empty() || m_Fonts.back().m_Glyphs.empty())
            Fail("a row before any glyph");
        SPixelFont& font = m_Fonts.back();
        SGlyph& glyph = font.m_Glyphs.back();
        const int left = font.m_Metrics.m_rcTexturePadding.left;
        // The empty rows Glyph put first count toward the height. With a cell width of 7 and a
        // left padding of 1, a row may hold up to 6 characters.
        if (left + int(row.size()) > font.m_nCellWidth || int(glyph.m_Rows.size()) >= font.m_nCellHeight)
            Fail("the glyph does not fit its cell");
        glyph.m_Rows.push_back(std::string(size_t(left), '.') + row);
    }

    std::string m_Name;
    std::vector<SPixelFont>& m_Fonts;
    int m_nLine = 0;
};

// The picture of a font: its glyphs' cells, GLYPHS_PER_ROW to a row, as PNG.
void WritePicture(const SPixelFont& font, const std::string& path)
{
    // Cells fill rows left to right; with ten to a row, 23 glyphs give 10 columns and 3 rows.
    const int count = int(font.m_Glyphs.size());
    const int columns = count < GLYPHS_PER_ROW ? count : GLYPHS_PER_ROW;
    const int rows = (count + GLYPHS_PER_ROW - 1) / GLYPHS_PER_ROW;
    const int width = columns * font.m_nCellWidth;
    const int height = rows * font.m_nCellHeight;
    const size_t bytes = size_t(width) * size_t(height) * 4;
    // Zeroed memory makes every pixel transparent black, so '.' and the space past a short row
    // stay clear.
    uint8_t* pixels = static_cast<uint8_t*>(std::calloc(bytes, 1));
    if (!pixels)
        throw std::bad_alloc();
    for (int g = 0; g < count; ++g)
    {
        const int left = (g % GLYPHS_PER_ROW) * font.m_nCellWidth;
        const int top = (g / GLYPHS_PER_ROW) * font.m_nCellHeight;
        const SGlyph& glyph = font.m_Glyphs[size_t(g)];
        for (size_t y = 0; y < glyph.m_Rows.size(); ++y)
            for (size_t x = 0; x < glyph.m_Rows[y].size(); ++x)
            {
                uint8_t* pixel = pixels + ((size_t(top) + y) * size_t(width) + size_t(left) + x) * 4;
                // '#' is opaque white and 'o', the outline Scaled adds, is opaque black.
                if (glyph.m_Rows[y][x] == '#')
                    std::memset(pixel, 0xFF, 4);
                else if (glyph.m_Rows[y][x] == 'o')
                    pixel[3] = 0xFF;
            }
    }
    CBitmapIO::CImage image;
    image.Assign(width, height, pixels, bytes, Engine::Graphics::g_PixelFormatStandard32);
    void* block = nullptr;
    int size = 0;
    // The encoded bytes come back in block and size; block is released with std::free once
    // written.
    if (!CBitmapIO::SavePNG(image, block, size, true, CBitmapIO::CHANNEL_COLOUR))
        throw CException("Can't encode the picture of font '%s'", font.m_Id.c_str());
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(block), size);
    std::free(block);
    // The stream is checked only after the write and the release, so both happen either way.
    if (!out)
        throw CException("Can't write '%s'", path.c_str());
}

} // namespace

// Lines are numbered from 1 for errors; Finish then checks every font in fonts, including any that
// were there before the call.
void ParsePixelFonts(const std::string& text, const std::string& name, std::vector<SPixelFont>& fonts)
{
    CReader reader(name, fonts);
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);)
        reader.Line(line, ++number);
    reader.Finish();
}

// Each source pixel becomes a scale-by-scale square, and a margin of outline pixels surrounds the
// whole cell.
SPixelFont Scaled(const SPixelFont& font, int scale, int outline)
{
    if (scale < 1 || outline < 0)
        throw CException("font '%s': scale %d and outline %d are out of range", font.m_Id.c_str(), scale, outline);
    SPixelFont scaled = font;
    // Scale 2 and outline 1 turn a 7 by 9 cell into 16 by 20; the ascent gains only the top
    // margin.
    scaled.m_nCellWidth = font.m_nCellWidth * scale + 2 * outline;
    scaled.m_nCellHeight = font.m_nCellHeight * scale + 2 * outline;
    Engine::Graphics::CFontDesc& metrics = scaled.m_Metrics;
    metrics.m_nAscent = font.m_Metrics.m_nAscent * scale + outline;
    // A height of zero or less stays as copied.
    if (font.m_Metrics.m_nHeight > 0)
        metrics.m_nHeight = font.m_Metrics.m_nHeight * scale + 2 * outline;
    const Engine::Geometry::CRect& letter = font.m_Metrics.m_rcLetterPadding;
    // The outline's width is taken off the letter padding in two parts: outline 3 takes 1 from the
    // left and 2 from the right.
    metrics.m_rcLetterPadding = Engine::Geometry::CRect(letter.left * scale - outline / 2, letter.top * scale,
                                                        letter.right * scale - (outline + 1) / 2, letter.bottom * scale);
    const Engine::Geometry::CRect& texture = font.m_Metrics.m_rcTexturePadding;
    metrics.m_rcTexturePadding =
        Engine::Geometry::CRect(texture.left * scale, texture.top * scale, texture.right * scale, texture.bottom * scale);
    // The outline is round: a pixel counts when its squared distance is within outline squared.
    const int reach = outline * outline;
    for (SGlyph& glyph : scaled.m_Glyphs)
    {
        std::vector<std::string> rows(size_t(scaled.m_nCellHeight), std::string(size_t(scaled.m_nCellWidth), '.'));
        // Maps a scaled pixel back to the source glyph, whose rows stay unchanged until 395, so
        // outlining tests the source shape and never the 'o' marks. Pixels in the margin or past
        // the source rows count as clear.
        auto set = [&](int x, int y) {
            const size_t row = size_t(y - outline) / size_t(scale);
            const size_t column = size_t(x - outline) / size_t(scale);
            return x >= outline && y >= outline && row < glyph.m_Rows.size() && column < glyph.m_Rows[row].size() &&
                   glyph.m_Rows[row][column] == '#';
        };
        bool any = false;
        for (int y = 0; y < scaled.m_nCellHeight; ++y)
            for (int x = 0; x < scaled.m_nCellWidth; ++x)
                if (set(x, y))
                {
                    rows[size_t(y)][size_t(x)] = '#';
                    any = true;
                }
        // The outline: every clear pixel within the outline's reach of a set one.
        for (int y = 0; any && y < scaled.m_nCellHeight; ++y)
            for (int x = 0; x < scaled.m_nCellWidth; ++x)
                for (int dy = -outline; rows[size_t(y)][size_t(x)] == '.' && dy <= outline; ++dy)
                    for (int dx = -outline; dx <= outline; ++dx)
                        if (dx * dx + dy * dy <= reach && set(x + dx, y + dy))
                        {
                            // The break ends the dx loop and the changed pixel ends the dy loop.
                            // With outline 0 only the pixel itself is tested, and it is clear, so
                            // no 'o' appears.
                            rows[size_t(y)][size_t(x)] = 'o';
                            break;
                        }
        // A glyph without a single '#' ends with no rows and is drawn blank.
        glyph.m_Rows = any ? rows : std::vector<std::string>();
    }
    return scaled;
}

// Writes every font's picture and the description into folder, then builds spr from them.
std::vector<LocaleBuild::SFont> BuildFonts(const std::vector<SPixelFont>& fonts, const std::string& folder,
                                           const std::string& spr)
{
    std::ostringstream description;
    // A single lossless profile serves every bitmap of the library.
    description << "<sprlib>\n  <profile name=\"lossless\" image_method=\"6\" alpha_method=\"0\"/>\n";
    std::vector<LocaleBuild::SFont> records;
    for (const SPixelFont& font : fonts)
    {
        WritePicture(font, folder + "/" + font.m_Id + ".png");
        const int count = int(font.m_Glyphs.size());
        // The strip cuts count cells of the font's cell size in GLYPHS_PER_ROW columns, the same
        // layout WritePicture draws.
        description << "  <bitmap name=\"" << font.m_Id << "\" image=\"" << font.m_Id << ".png\"/>\n"
                    << "  <sprite name=\"" << font.m_Id << "\">\n    <strip bitmap=\"" << font.m_Id << "\" width=\""
                    << font.m_nCellWidth << "\" height=\"" << font.m_nCellHeight << "\" count=\"" << count
                    << "\" columns=\"" << GLYPHS_PER_ROW << "\"/>\n  </sprite>\n";
        LocaleBuild::SFont record;
        record.m_Id = font.m_Id;
        record.m_Desc = font.m_Metrics;
        // One entry per glyph in glyph order, so the n-th character is the strip's n-th frame;
        // only the character code is set.
        for (const SGlyph& glyph : font.m_Glyphs)
        {
            Engine::Graphics::CFontDesc::SChar entry;
            entry.m_nChar = glyph.m_nChar;
            record.m_Desc.m_Chars.push_back(entry);
        }
        records.push_back(record);
    }
    description << "</sprlib>\n";
    const std::string descriptionPath = folder + "/fonts.xml";
    {
        std::ofstream out(descriptionPath, std::ios::binary);
        out << description.str();
        if (!out)
            throw CException("Can't write '%s'", descriptionPath.c_str());
    }
    SprBuild::BuildFile(descriptionPath, spr);
    return records;
}

} // namespace FontBuild
