#include "tools/DataGenerator.h"

#include "engine/core/Exception.h"
#include "engine/images/BitmapIO.h"
#include "engine/images/Image.h"
#include "tools/BuilderText.h"
#include "tools/FontBuilder.h"
#include "tools/GameDataBuilder.h"
#include "tools/LevelBuilder.h"
#include "tools/LocaleBuilder.h"
#include "tools/PlaceBuilder.h"
#include "tools/ScreenPainter.h"
#include "tools/SoundBankBuilder.h"
#include "tools/SprLibraryBuilder.h"
#include "tools/ZeltWriter.h"

#include "engine/scene/Scene.h"
#include "placesdk/PlaceDoc.h"
#include "placesdk/PlaceLayer.h"
#include "placesdk/PlaceRect.h"
#include "placesdk/PlaceSpriteObject.h"
#include "placesdk/SprSpriteLib.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

using Engine::CException;

namespace DataGen
{
namespace
{

namespace fs = std::filesystem;

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw CException("Can't read '%s'", path.c_str());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteBytes(const std::string& path, const void* bytes, size_t size)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(bytes), std::streamsize(size));
    if (!out)
        throw CException("Can't write '%s'", path.c_str());
}

void WriteText(const std::string& path, const std::string& text)
{
    WriteBytes(path, text.data(), text.size());
}

// The names of the folder's files with the extension, without it, in byte order.
std::vector<std::string> Stems(const std::string& folder, const char* extension)
{
    std::vector<std::string> stems;
    if (!fs::is_directory(folder))
        return stems;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == extension)
            stems.push_back(entry.path().stem().string());
    std::sort(stems.begin(), stems.end());
    return stems;
}

struct SColour
{
    float r = 1, g = 1, b = 1;
};

SColour ParseColour(const std::string& text, int line)
{
    if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        throw CException("line %d: colour '%s' is not rrggbb", line, text.c_str());
    const unsigned long value = std::strtoul(text.c_str(), nullptr, 16);
    return {float((value >> 16) & 0xFF) / 255.0f, float((value >> 8) & 0xFF) / 255.0f, float(value & 0xFF) / 255.0f};
}

// The glyph rows of the pixel font by character (first font of the source).
typedef std::map<char16_t, std::vector<std::string>> GlyphMap;

GlyphMap Glyphs(const std::string& pixelFont)
{
    std::vector<FontBuild::SPixelFont> fonts;
    FontBuild::ParsePixelFonts(pixelFont, "text.font", fonts);
    GlyphMap glyphs;
    if (!fonts.empty())
        for (const FontBuild::SGlyph& glyph : fonts.front().m_Glyphs)
            glyphs[glyph.m_nChar] = glyph.m_Rows;
    return glyphs;
}

// Whether the point (u, v), both -1 .. 1 over the frame, lies on the shape.
bool Inside(const std::string& shape, float u, float v, float x, float y, float width, float height)
{
    const float r = std::sqrt(u * u + v * v);
    if (shape == "ellipse")
        return r <= 1.0f;
    if (shape == "diamond")
        return std::fabs(u) + std::fabs(v) <= 1.0f;
    if (shape == "triangle")
        return v >= -0.9f && v <= 0.9f && std::fabs(u) <= (v + 0.9f) / 1.8f;
    if (shape == "star")
        return r <= 0.55f + 0.4f * std::cos(5.0f * std::atan2(v, u));
    if (shape == "hex")
        return std::max(std::fabs(u) * 0.866f + std::fabs(v) * 0.5f, std::fabs(v)) <= 0.9f;
    if (shape == "cross")
        return (std::fabs(u) < 0.3f && std::fabs(v) < 0.9f) || (std::fabs(v) < 0.3f && std::fabs(u) < 0.9f);
    if (shape == "ring")
        return r >= 0.6f && r <= 1.0f;
    if (shape == "arrow")
        return x <= y * 0.7f && y <= height * 0.85f && x <= width;
    if (shape == "glyph")
        return false;
    if (shape == "ground")
        return y >= height * 2.0f / 3.0f;
    return true; // rect, frame, bar, button
}

struct SSpriteStatement
{
    std::string m_Name;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nFrames = 1;
    std::string m_Shape = "rect";
    SColour m_Colour;
    SColour m_Edge = {0.1f, 0.1f, 0.1f};
    // A toggle's face while it is on.
    SColour m_Lit = {0.2f, 0.65f, 0.35f};
    std::string m_Label;
    int m_nFps = 10;
    int m_nLoops = 0;
    // The texture upload may free the decoded pixels; a sprite the game renders into a bitmap
    // (the wallpapers) keeps them.
    bool m_bFreePixels = true;
};

SSpriteStatement ParseSprite(const std::vector<std::string>& words, int line)
{
    BuildText::Arguments(words, 3, 12, line);
    if (words[0] != "sprite")
        throw CException("line %d: unknown statement '%s'", line, words[0].c_str());
    SSpriteStatement sprite;
    sprite.m_Name = words[1];
    sprite.m_nWidth = int(BuildText::Number(words[2], line, 1, 4096, "width"));
    sprite.m_nHeight = int(BuildText::Number(words[3], line, 1, 4096, "height"));
    for (size_t i = 4; i < words.size(); ++i)
    {
        const size_t equals = words[i].find('=');
        if (equals == std::string::npos)
            throw CException("line %d: '%s' is no key=value", line, words[i].c_str());
        const std::string key = words[i].substr(0, equals);
        const std::string value = words[i].substr(equals + 1);
        if (key == "frames")
            sprite.m_nFrames = int(BuildText::Number(value, line, 1, 256, "frames"));
        else if (key == "shape")
            sprite.m_Shape = value;
        else if (key == "color")
            sprite.m_Colour = ParseColour(value, line);
        else if (key == "edge")
            sprite.m_Edge = ParseColour(value, line);
        else if (key == "lit")
            sprite.m_Lit = ParseColour(value, line);
        else if (key == "label")
            sprite.m_Label = value;
        else if (key == "fps")
            sprite.m_nFps = int(BuildText::Number(value, line, 0, 1000, "fps"));
        else if (key == "loops")
            sprite.m_nLoops = int(BuildText::Number(value, line, 0, 1000, "loops"));
        else if (key == "free_pixels")
            sprite.m_bFreePixels = BuildText::Number(value, line, 0, 1, "free_pixels") != 0;
        else
            throw CException("line %d: unknown key '%s'", line, key.c_str());
    }
    static const char* const shapes[] = {"rect", "ellipse", "diamond", "triangle", "star",   "hex",
                                         "cross", "ring",   "frame",   "arrow",    "bar",    "button",
                                         "toggle", "glyph", "ground"};
    if (std::find(std::begin(shapes), std::end(shapes), sprite.m_Shape) == std::end(shapes))
        throw CException("line %d: unknown shape '%s'", line, sprite.m_Shape.c_str());
    if (sprite.m_Shape == "button" || sprite.m_Shape == "toggle")
        sprite.m_nFrames = 4;
    return sprite;
}

// Frames a row of the sprite's picture holds.
int Columns(const SSpriteStatement& sprite)
{
    return std::clamp(2048 / sprite.m_nWidth, 1, sprite.m_nFrames);
}

void Put(SPicture& picture, int x, int y, SColour c, float alpha)
{
    if (x < 0 || y < 0 || x >= picture.m_nWidth || y >= picture.m_nHeight)
        return;
    uint8_t* p = &picture.m_Pixels[(size_t(y) * size_t(picture.m_nWidth) + size_t(x)) * 4];
    auto byte = [](float value) { return uint8_t(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f); };
    p[0] = byte(c.r);
    p[1] = byte(c.g);
    p[2] = byte(c.b);
    p[3] = byte(alpha);
}

// The label centred on the frame whose top-left corner is (left, top), white on a dark shadow.
void DrawLabel(SPicture& picture, const SSpriteStatement& sprite, int left, int top, int shift, const GlyphMap& glyphs,
               const SColour& ink)
{
    if (sprite.m_Label.empty())
        return;
    const int length = int(sprite.m_Label.size());
    const int scale = std::max(1, std::min(sprite.m_nHeight / 12, sprite.m_nWidth / (length * 6 + 4)));
    const int x0 = left + (sprite.m_nWidth - length * 6 * scale) / 2 + shift;
    const int y0 = top + (sprite.m_nHeight - 7 * scale) / 2 + shift;
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < length; ++i)
        {
            const char c = sprite.m_Label[size_t(i)] == '_' ? ' ' : sprite.m_Label[size_t(i)];
            const auto glyph = glyphs.find(char16_t(uint8_t(c)));
            if (glyph == glyphs.end())
                continue;
            for (size_t row = 0; row < glyph->second.size(); ++row)
                for (size_t column = 0; column < glyph->second[row].size(); ++column)
                    if (glyph->second[row][column] == '#')
                        for (int dy = 0; dy < scale; ++dy)
                            for (int dx = 0; dx < scale; ++dx)
                                Put(picture, x0 + (i * 6 + int(column)) * scale + dx + (pass ? 0 : 1),
                                    y0 + int(row) * scale + dy + (pass ? 0 : 1), pass ? ink : SColour{0, 0, 0}, 1.0f);
        }
}

// A toggle's lamp, a square at the left end of the frame whose top-left corner is (left, top):
// hollow and dark while off, filled bright while on.
void DrawLamp(SPicture& picture, const SSpriteStatement& sprite, int left, int top, bool on, const SColour& face)
{
    const int size = std::max(4, std::min(sprite.m_nHeight - 12, 16));
    const int x0 = left + 8;
    const int y0 = top + (sprite.m_nHeight - size) / 2;
    const SColour bright = {std::min(1.0f, face.r * 1.8f + 0.35f), std::min(1.0f, face.g * 1.8f + 0.35f),
                            std::min(1.0f, face.b * 1.8f + 0.35f)};
    const SColour dark = {face.r * 0.25f, face.g * 0.25f, face.b * 0.25f};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const bool rim = x < 2 || y < 2 || x >= size - 2 || y >= size - 2;
            Put(picture, x0 + x, y0 + y, rim ? sprite.m_Edge : on ? bright : dark, 1.0f);
        }
}

SPicture Draw(const SSpriteStatement& sprite, const GlyphMap& glyphs)
{
    const int columns = Columns(sprite);
    const int rows = (sprite.m_nFrames + columns - 1) / columns;
    SPicture picture;
    picture.m_nWidth = columns * sprite.m_nWidth;
    picture.m_nHeight = rows * sprite.m_nHeight;
    picture.m_Pixels.assign(size_t(picture.m_nWidth) * size_t(picture.m_nHeight) * 4, 0);
    const float w = float(sprite.m_nWidth);
    const float h = float(sprite.m_nHeight);
    const bool toggle = sprite.m_Shape == "toggle";
    const bool button = sprite.m_Shape == "button" || toggle;
    const float pi = 3.14159265f;
    for (int f = 0; f < sprite.m_nFrames; ++f)
    {
        const int left = (f % columns) * sprite.m_nWidth;
        const int top = (f / columns) * sprite.m_nHeight;
        const float phase = float(f) / float(sprite.m_nFrames);
        // Buttons: normal, hovered (lighter), pressed (darker), disabled (grey); toggles: off,
        // off hovered (lighter), on (lit in their own colour), disabled (grey); other sprites pulse
        // and turn through their frames.
        float light = 1.0f + (button ? 0.0f : 0.25f * std::sin(2.0f * pi * phase));
        SColour colour = sprite.m_Colour;
        if (button && f == 1)
            light = 1.3f;
        if (button && f == 2)
            light = toggle ? 1.0f : 0.7f;
        if (toggle && f == 2)
            colour = sprite.m_Lit;
        if (button && f == 3)
        {
            const float grey = (colour.r + colour.g + colour.b) / 3.0f;
            colour = {grey, grey, grey};
        }
        const float turn = button ? 0.0f : 0.5f * pi * phase;
        const float ct = std::cos(turn);
        const float st = std::sin(turn);
        auto inside = [&](float x, float y) {
            const float su = (x - w / 2) / (w / 2);
            const float sv = (y - h / 2) / (h / 2);
            return Inside(sprite.m_Shape, su * ct + sv * st, -su * st + sv * ct, x, y, w, h);
        };
        for (int y = 0; y < sprite.m_nHeight; ++y)
            for (int x = 0; x < sprite.m_nWidth; ++x)
            {
                const float px = float(x) + 0.5f;
                const float py = float(y) + 0.5f;
                if (!inside(px, py))
                    continue;
                const bool edge = !inside(px - 2, py) || !inside(px + 2, py) || !inside(px, py - 2) ||
                                  !inside(px, py + 2) || x < 2 || y < 2 || x >= sprite.m_nWidth - 2 ||
                                  y >= sprite.m_nHeight - 2;
                float alpha = 1.0f;
                if (sprite.m_Shape == "frame" && !edge)
                    alpha = 0.35f;
                // Lit from the top: a vertical gradient, and across for bars.
                const float shade = sprite.m_Shape == "bar" ? 0.6f + 0.4f * px / w : 1.15f - 0.3f * py / h;
                const SColour c = edge ? sprite.m_Edge
                                       : SColour{colour.r * shade * light, colour.g * shade * light,
                                                 colour.b * shade * light};
                Put(picture, left + x, top + y, c, alpha);
            }
        if (toggle)
            DrawLamp(picture, sprite, left, top, f == 2, colour);
        DrawLabel(picture, sprite, left, top, button && !toggle && f == 2 ? 1 : 0, glyphs,
                  button && f == 3 ? SColour{0.6f, 0.6f, 0.6f} : SColour{1, 1, 1});
    }
    return picture;
}

void WritePng(const SPicture& picture, const std::string& path)
{
    CBitmapIO::CImage image;
    const size_t bytes = picture.m_Pixels.size();
    uint8_t* pixels = static_cast<uint8_t*>(std::malloc(bytes));
    if (!pixels)
        throw std::bad_alloc();
    std::copy(picture.m_Pixels.begin(), picture.m_Pixels.end(), pixels);
    image.Assign(picture.m_nWidth, picture.m_nHeight, pixels, bytes, Engine::Graphics::g_PixelFormatStandard32);
    void* block = nullptr;
    int size = 0;
    if (!CBitmapIO::SavePNG(image, block, size, true, CBitmapIO::CHANNEL_COLOUR))
        throw CException("Can't encode '%s'", path.c_str());
    WriteBytes(path, block, size_t(size));
    std::free(block);
}

class CGenerator
{
public:
    explicit CGenerator(const SOptions& options) : m_Options(options) {}

    void Run()
    {
        fs::create_directories(m_Options.m_Output);
        fs::create_directories(m_Options.m_Work);
        m_PixelFont = ReadText(m_Options.m_Fonts + "/text.font");
        m_Glyphs = Glyphs(m_PixelFont);
        Fonts();
        std::vector<std::string> libraries = Stems(m_Options.m_Sources + "/spr", ".txt");
        for (const auto& fonts : m_FontLines)
            if (std::find(libraries.begin(), libraries.end(), fonts.first) == libraries.end())
                libraries.push_back(fonts.first);
        for (const std::string& library : libraries)
            Library(library, "spr", m_Options.m_Output, m_Options.m_Work, {}, true);
        PlaceBuild::RegisterTypes();
        for (const std::string& place : Stems(m_Options.m_Sources + "/place", ".txt"))
        {
            const std::string source = "place/" + place + ".txt";
            const std::vector<uint8_t> bytes = Guard(source, [&] { return PlaceBuild::BuildPlace(Read(source)); });
            WriteBytes(Out("place/" + place + ".place"), bytes.data(), bytes.size());
        }
        std::vector<std::string> levels = Stems(m_Options.m_Sources + "/levels", ".txt");
        if (m_Options.m_bTestVariant)
            for (const std::string& level : Stems(m_Options.m_Sources + "/test/levels", ".txt"))
                if (std::find(levels.begin(), levels.end(), level) == levels.end())
                    levels.push_back(level);
        for (const std::string& level : levels)
        {
            const LevelBuild::SLevel built = Guard("levels/" + level + ".txt",
                                                   [&] { return LevelBuild::BuildLevel(Read("levels/" + level + ".txt")); });
            WriteBytes(Out("map/levels/" + level + ".map"), built.map.data(), built.map.size());
        }
        WriteText(Out("xml/game.xml"),
                  Guard("game.txt", [&] { return GameDataBuild::BuildGameSettings(Read("game.txt")); }));
        WriteText(Out("xml/levels.xml"), Guard("levels.txt", [&] { return GameDataBuild::BuildLevels(Read("levels.txt")); }));
        const SoundBankBuild::SBank bank = Guard("sound.txt", [&] { return SoundBankBuild::Build(Read("sound.txt")); });
        SoundBankBuild::WriteBank(bank, m_Options.m_Output);
        Locale();
        Languages();
        for (const std::string& effect : Stems(m_Options.m_Sources + "/zelt", ".txt"))
            Effect(effect);
        if (!m_Options.m_Manifest.empty())
            Manifest();
    }

private:
    template <class F>
    auto Guard(const std::string& source, F make) -> decltype(make())
    {
        try
        {
            return make();
        }
        catch (const CException& error)
        {
            throw CException("%s: %s", source.c_str(), error.GetMessage().GetString());
        }
    }

    std::string Path(const std::string& relative) const
    {
        if (m_Options.m_bTestVariant && fs::exists(m_Options.m_Sources + "/test/" + relative))
            return m_Options.m_Sources + "/test/" + relative;
        return m_Options.m_Sources + "/" + relative;
    }
    std::string Read(const std::string& relative) const { return ReadText(Path(relative)); }
    std::string Out(const std::string& relative) const { return m_Options.m_Output + "/" + relative; }

    // The fonts of fonts.txt drawn from the pixel font, and the controls' symbol font in the
    // common library: their records and their sprites' description lines by library.
    void Fonts()
    {
        std::vector<FontBuild::SPixelFont> fonts;
        std::map<std::string, std::string> libraries;
        const std::string header = "font text_font ";
        const size_t at = m_PixelFont.find(header);
        if (at == std::string::npos)
            throw CException("text.font: no font 'text_font'");
        BuildText::ForEachStatement(Read("fonts.txt"), [&](const std::vector<std::string>& words, int line) {
            BuildText::Arguments(words, 2, 4, line);
            if (words[0] != "font")
                throw CException("fonts.txt: line %d: unknown statement '%s'", line, words[0].c_str());
            std::string source = m_PixelFont;
            source.replace(at, header.size(), "font " + words[1] + " ");
            FontBuild::ParsePixelFonts(source, words[1], fonts);
            // A big font: its glyphs scaled, with an outline.
            int scale = 1, outline = 0;
            for (size_t i = 3; i < words.size(); ++i)
            {
                const size_t equals = words[i].find('=');
                const std::string key = words[i].substr(0, equals == std::string::npos ? 0 : equals);
                if (key != "scale" && key != "outline")
                    throw CException("fonts.txt: line %d: '%s' is neither scale=n nor outline=n", line, words[i].c_str());
                (key == "scale" ? scale : outline) =
                    int(BuildText::Number(words[i].substr(equals + 1), line, key == "scale" ? 1 : 0, 16, key.c_str()));
            }
            if (scale != 1 || outline != 0)
                fonts.back() = FontBuild::Scaled(fonts.back(), scale, outline);
            libraries[words[1]] = words[2];
        });
        FontBuild::ParsePixelFonts(ReadText(m_Options.m_Fonts + "/symbols.font"), "symbols.font", fonts);
        // The application reads the controls' symbol font from a library of its own.
        libraries[fonts.back().m_Id] = "fonts";
        m_FontRecords = FontBuild::BuildFonts(fonts, m_Options.m_Work, m_Options.m_Work + "/fonts.spr");
        // The font builder's description: a bitmap line and a sprite of three lines per font.
        std::istringstream description(ReadText(m_Options.m_Work + "/fonts.xml"));
        std::string line;
        std::string current;
        while (std::getline(description, line))
        {
            const size_t name = line.find("<bitmap name=\"");
            if (name != std::string::npos)
            {
                const size_t start = name + 14;
                current = libraries[line.substr(start, line.find('"', start) - start)];
            }
            if (!current.empty() && line.find("<profile") == std::string::npos &&
                line.find("sprlib>") == std::string::npos)
                m_FontLines[current] += line + "\n";
        }
    }

    // The library "spr/<library>.spr" from "<folder>/<library>.txt" into the output folder, with
    // the strings of a language for its paintings; `keep` keeps its pictures for the manifest.
    void Library(const std::string& library, const std::string& folder, const std::string& output,
                 const std::string& work, const std::map<std::string, std::string>& strings, bool keep)
    {
        std::ostringstream description;
        description << "<sprlib>\n  <profile name=\"lossless\" image_method=\"6\" alpha_method=\"0\"/>\n";
        const std::string source = folder + "/" + library + ".txt";
        const bool drawn = fs::exists(Path(source));
        fs::create_directories(work);
        BuildText::ForEachStatement(drawn ? Read(source) : std::string(), [&](const std::vector<std::string>& words, int line) {
            SSpriteStatement sprite;
            SPicture drawing;
            if (ScreenPaint::IsPainting(words))
            {
                ScreenPaint::SPainting painting =
                    Guard(source, [&] { return ScreenPaint::Paint(words, line, m_PixelFont, strings); });
                sprite.m_Name = painting.m_Name;
                sprite.m_nWidth = painting.m_nWidth;
                sprite.m_nHeight = painting.m_nHeight;
                sprite.m_nFrames = painting.m_nFrames;
                sprite.m_nFps = painting.m_nFps;
                sprite.m_nLoops = painting.m_nLoops;
                sprite.m_bFreePixels = painting.m_bFreePixels;
                drawing = std::move(painting.m_Picture);
            }
            else
            {
                sprite = Guard(source, [&] { return ParseSprite(words, line); });
                drawing = Draw(sprite, m_Glyphs);
            }
            const std::string bitmap = library + "_" + sprite.m_Name;
            SPicture scratch;
            SPicture& picture = keep ? m_Pictures["spr/" + library + ".spr:" + sprite.m_Name] : scratch;
            picture = std::move(drawing);
            // The manifest reads the first frame.
            WritePng(picture, work + "/" + bitmap + ".png");
            description << "  <bitmap name=\"" << bitmap << "\" image=\"" << bitmap << ".png\"/>\n"
                        << "  <sprite name=\"" << sprite.m_Name << "\" fps=\"" << sprite.m_nFps << "\" loops=\""
                        << sprite.m_nLoops << "\" free_pixels=\"" << (sprite.m_bFreePixels ? 1 : 0)
                        << "\">\n    <strip bitmap=\"" << bitmap << "\" width=\"" << sprite.m_nWidth
                        << "\" height=\"" << sprite.m_nHeight << "\" count=\"" << sprite.m_nFrames
                        << "\" columns=\"" << Columns(sprite) << "\"/>\n  </sprite>\n";
        });
        description << m_FontLines[library] << "</sprlib>\n";
        const std::string path = work + "/" + library + ".xml";
        WriteText(path, description.str());
        fs::create_directories(output + "/spr");
        Guard(source, [&] {
            SprBuild::BuildFile(path, output + "/spr/" + library + ".spr");
            return 0;
        });
    }

    // Each language's own files: the libraries of "lang/spr", painted with the language's strings,
    // into the folder "<output>.<language>", which is packed into the language's archive. The
    // manifest keeps the pictures of the active language.
    void Languages()
    {
        const std::vector<std::string> libraries = Stems(m_Options.m_Sources + "/lang/spr", ".txt");
        for (const LocaleBuild::SLanguage& language : m_Locale.m_Languages)
        {
            const std::string output = m_Options.m_Output + "." + language.m_Name;
            fs::remove_all(output);
            fs::create_directories(output);
            const std::map<std::string, std::string> strings(language.m_Strings.begin(), language.m_Strings.end());
            for (const std::string& library : libraries)
                Library(library, "lang/spr", output, m_Options.m_Work + "/" + language.m_Name, strings,
                        language.m_Name == m_Locale.m_Active);
        }
    }

    void Locale()
    {
        LocaleBuild::SLocaleSource source;
        Guard("texts.txt", [&] {
            LocaleBuild::ParseSource(ReadText(m_Options.m_Sources + "/texts.txt"), "texts.txt", source);
            return 0;
        });
        const std::string extra = m_Options.m_Sources + "/test/texts.txt";
        if (m_Options.m_bTestVariant && fs::exists(extra))
        {
            LocaleBuild::SLocaleSource added;
            LocaleBuild::ParseSource(ReadText(extra), "test/texts.txt", added);
            for (LocaleBuild::SLanguage& language : added.m_Languages)
                for (LocaleBuild::SLanguage& target : source.m_Languages)
                    if (target.m_Name == language.m_Name)
                        target.m_Strings.insert(target.m_Strings.end(), language.m_Strings.begin(),
                                                language.m_Strings.end());
        }
        source.m_SharedFonts.insert(source.m_SharedFonts.end(), m_FontRecords.begin(), m_FontRecords.end());
        WriteText(Out("Locale.xml"), LocaleBuild::WriteLocaleXml(source));
        m_Locale = source;
    }

    // An effect file of emitters whose one layer sends out round sparks of the emitter's colour.
    void Effect(const std::string& name)
    {
        ZeltWrite::SFile file;
        const std::string source = "zelt/" + name + ".txt";
        SSpriteStatement spark;
        spark.m_Name = "spark";
        spark.m_nWidth = spark.m_nHeight = 16;
        spark.m_Shape = "ellipse";
        spark.m_Edge = spark.m_Colour;
        const SPicture picture = Draw(spark, m_Glyphs);
        const std::string sparkPath = m_Options.m_Work + "/" + name + "_spark.png";
        WritePng(picture, sparkPath);
        ZeltWrite::SShape shape;
        shape.m_nID = 1;
        shape.m_Name = "spark";
        shape.m_Frames = {{ReadText(sparkPath), 16, 16}};
        file.m_Shapes.push_back(shape);
        BuildText::ForEachStatement(Read(source), [&](const std::vector<std::string>& words, int line) {
            if (words[0] != "emitter" || words.size() < 2)
                throw CException("%s: line %d: expected 'emitter <name> ...'", source.c_str(), line);
            std::map<std::string, float> values = {{"size", 0.5f}, {"life", 40}, {"count", 4}, {"speed", 1}};
            SColour colour;
            for (size_t i = 2; i < words.size(); ++i)
            {
                const size_t equals = words[i].find('=');
                const std::string key = words[i].substr(0, equals);
                if (equals == std::string::npos || (key != "color" && !values.count(key)))
                    throw CException("%s: line %d: unknown setting '%s'", source.c_str(), line, words[i].c_str());
                if (key == "color")
                    colour = ParseColour(words[i].substr(equals + 1), line);
                else
                    values[key] = float(BuildText::Real(words[i].substr(equals + 1), line, key.c_str()));
            }
            ZeltWrite::SLayer layer;
            layer.m_bHasShape = true;
            layer.m_nShapeID = 1;
            layer.m_nFlags = 1; // burst
            layer.m_nBurstCount = uint32_t(values["count"]);
            layer.m_bSourceAlpha = true;
            ZeltWrite::SColorKey key;
            key.m_Color[0] = colour.r;
            key.m_Color[1] = colour.g;
            key.m_Color[2] = colour.b;
            layer.m_Color.m_Keys = {key};
            // Life, size, opacity and every over-life factor of the layer (the reader's curve order).
            const std::pair<int, float> layerValues[] = {
                {0, values["life"]}, {1, values["size"]}, {5, 1}, {12, 1}, {13, 1}, {14, 1}, {15, 1},
                {17, 1},             {21, 1},             {22, 1}, {32, 1}, {33, 1}, {37, 1}};
            for (const auto& [curve, value] : layerValues)
                layer.m_Curves[curve] = ZeltWrite::Constant(value);
            layer.m_Curves[3] = ZeltWrite::Constant(values["speed"]);
            ZeltWrite::SEmitter emitter;
            emitter.m_Name = words[1];
            emitter.m_Layers.push_back(layer);
            for (int curve = 0; curve < ZeltWrite::EMITTER_CURVES; ++curve)
                emitter.m_Curves[curve] = ZeltWrite::Constant(1);
            file.m_Emitters.push_back(emitter);
        });
        WriteText(Out("zelt/" + name + ".ezelt"), ZeltWrite::Write(file));
    }

    // The colour of the first frame of a drawn sprite ("spr/x.spr:name") at (x, y), as rrggbb.
    std::string Colour(const std::string& sprite, int x, int y, const std::string& where)
    {
        const auto found = m_Pictures.find(sprite);
        if (found == m_Pictures.end())
            throw CException("manifest.txt: %s: no drawn sprite '%s'", where.c_str(), sprite.c_str());
        const SPicture& picture = found->second;
        if (x < 0 || y < 0 || x >= picture.m_nWidth || y >= picture.m_nHeight)
            throw CException("manifest.txt: %s: (%d, %d) lies outside '%s'", where.c_str(), x, y, sprite.c_str());
        const uint8_t* p = &picture.m_Pixels[(size_t(y) * size_t(picture.m_nWidth) + size_t(x)) * 4];
        char text[8];
        snprintf(text, sizeof(text), "%02x%02x%02x", p[0], p[1], p[2]);
        return text;
    }

    // The manifest: the rectangles of every dialog layer's controls (the layer's first object
    // names a class and the others an id), the signature points with their colours and the
    // regions that animate or differ per driver.
    void Manifest()
    {
        std::ostringstream out;
        out << "# The manifest of the data set, written by datagen: screen rectangles on the 800 x 600\n"
               "# logical screen as left top width height, colours as rrggbb.\n";
        std::map<std::string, std::vector<uint8_t>> places;
        for (const std::string& place : Stems(m_Options.m_Sources + "/place", ".txt"))
        {
            const std::string name = "place/" + place + ".place";
            places[name] = BinaryFile(Out(name));
            PlaceBuild::VisitPlace(places[name], [&](const PlaceSDK::CPlaceDoc& document, const Engine::Scene::CScene&) {
                for (const PlaceSDK::CPlaceLayer* layer : document.GetLayers())
                {
                    const auto& objects = layer->GetObjects();
                    if (objects.empty() || !objects.front()->GetPropertyValues().FindValue<Engine::CString>("class"))
                        continue;
                    // The hint bubble opens at a point of the field: its rectangles are offsets
                    // from that point.
                    const Engine::CString& type =
                        objects.front()->GetPropertyValues().FindValue<Engine::CString>("class")->GetValue();
                    const bool bubble = type == "CGameHintDlg";
                    out << (bubble ? "bubble " : "dialog ") << layer->m_Name.GetString() << " " << name << " "
                        << type.GetString() << " " << Rectangle(*objects.front()) << "\n";
                    for (const PlaceSDK::CPlaceObject* object : objects)
                        if (const auto* id = object->GetPropertyValues().FindValue<int>("id"))
                            out << (bubble ? "bubble_control " : "control ") << layer->m_Name.GetString() << " "
                                << id->GetValue() << " " << Rectangle(*object) << "\n";
                }
            });
        }
        BuildText::ForEachStatement(Read("manifest.txt"), [&](const std::vector<std::string>& words, int line) {
            const std::string where = "line " + std::to_string(line);
            if (words[0] == "animated" || words[0] == "differs")
            {
                if (words.size() < 7)
                    throw CException("manifest.txt: %s: expected '%s <screen> <left> <top> <width> <height> <what>'",
                                     where.c_str(), words[0].c_str());
                std::string line;
                for (const std::string& word : words)
                    line += (line.empty() ? "" : " ") + word;
                out << line << "\n";
                return;
            }
            if (words[0] != "signature" || words.size() != 6)
                throw CException("manifest.txt: %s: unknown statement", where.c_str());
            const int dx = int(BuildText::Number(words[4], line, 0, 4096, "x"));
            const int dy = int(BuildText::Number(words[5], line, 0, 4096, "y"));
            if (words[2].rfind("spr/", 0) == 0)
            {
                out << "signature " << words[1] << " " << dx << " " << dy << " " << Colour(words[2] + ":" + words[3], dx, dy, where)
                    << "\n";
                return;
            }
            const auto place = places.find(words[2]);
            const size_t slash = words[3].find('/');
            bool found = false;
            if (place != places.end())
                PlaceBuild::VisitPlace(place->second, [&](const PlaceSDK::CPlaceDoc& document, const Engine::Scene::CScene&) {
                    for (const PlaceSDK::CPlaceLayer* layer : document.GetLayers())
                        for (const PlaceSDK::CPlaceObject* object : layer->GetObjects())
                        {
                            const auto* sprite = dynamic_cast<const PlaceSDK::CPlaceSpriteObject*>(object);
                            if (found || layer->m_Name != words[3].substr(0, slash).c_str() ||
                                object->m_Name != words[3].substr(slash + 1).c_str() || !sprite || !sprite->GetSprite() ||
                                !sprite->GetSprite()->GetFile())
                                continue;
                            found = true;
                            const SRect rect = Bounds(*object);
                            const int left = rect.m_nLeft;
                            const int top = rect.m_nTop;
                            out << "signature " << words[1] << " " << left + dx << " " << top + dy << " "
                                << Colour(std::string(sprite->GetSprite()->GetFile()->GetName().GetString()) + ":" +
                                              sprite->GetSprite()->GetName().GetString(),
                                          dx, dy, where)
                                << "\n";
                        }
                });
            if (!found)
                throw CException("manifest.txt: %s: no sprite object '%s' in '%s'", where.c_str(), words[3].c_str(),
                                 words[2].c_str());
        });
        WriteText(m_Options.m_Manifest, out.str());
    }

    struct SRect
    {
        int m_nLeft, m_nTop, m_nWidth, m_nHeight;
    };
    // The object's rectangle: its pivot's place less the pivot's share of its scaled size.
    static SRect Bounds(const PlaceSDK::CPlaceObject& object)
    {
        const PlaceSDK::CPlaceRect& rect = object.GetRect();
        const float width = rect.m_Size.x * rect.m_Scale.x;
        const float height = rect.m_Size.y * rect.m_Scale.y;
        return {int(std::lround(rect.m_Position.x - rect.m_Pivot.x * width)),
                int(std::lround(rect.m_Position.y - rect.m_Pivot.y * height)), int(std::lround(width)),
                int(std::lround(height))};
    }
    static std::string Rectangle(const PlaceSDK::CPlaceObject& object)
    {
        const SRect rect = Bounds(object);
        return std::to_string(rect.m_nLeft) + " " + std::to_string(rect.m_nTop) + " " + std::to_string(rect.m_nWidth) +
               " " + std::to_string(rect.m_nHeight);
    }

    static std::vector<uint8_t> BinaryFile(const std::string& path)
    {
        const std::string text = ReadText(path);
        return std::vector<uint8_t>(text.begin(), text.end());
    }

    const SOptions& m_Options;
    std::map<std::string, SPicture> m_Pictures;
    std::string m_PixelFont;
    GlyphMap m_Glyphs;
    std::vector<LocaleBuild::SFont> m_FontRecords;
    LocaleBuild::SLocaleSource m_Locale;
    std::map<std::string, std::string> m_FontLines;
};

} // namespace

SPicture DrawSprite(const std::vector<std::string>& words, int line, const std::string& pixelFont)
{
    return Draw(ParseSprite(words, line), Glyphs(pixelFont));
}

void Generate(const SOptions& options)
{
    CGenerator(options).Run();
}

} // namespace DataGen
