/*
 * Builds a game data set from text sources: a pixel font, drawn sprite libraries, compiled places
 * and level maps, game and level XML, a sound bank, the locale, per-language libraries, particle
 * effect files and, on request, a screen manifest. CGenerator::Run fixes the order of the steps,
 * because later steps read state that earlier ones leave behind. Fonts fills m_Fonts and
 * m_FontRecords, which Library and Locale then read. Locale fills m_Locale, which Languages walks.
 * Libraries built with `keep` fill m_Pictures, which Manifest samples for colours. Guard puts the
 * source file's name in front of every builder error, and Path reads a test variant's file in
 * place of the shared one when it exists.
 */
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
#include "tools/SheetLayout.h"
#include "tools/SoundBankBuilder.h"
#include "tools/SprLibraryBuilder.h"
#include "tools/SpritePainter.h"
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
#include <list>
#include <map>
#include <optional>
#include <sstream>

using Engine::CException;

namespace DataGen
{
namespace
{

namespace fs = std::filesystem;

// Reads the whole file as raw bytes, with no newline translation, and throws only when the file
// cannot be opened.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw CException("Can't read '%s'", path.c_str());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Creates the parent folders first, so nested outputs such as "map/levels/x.map" need no setup. A
// failed open leaves the stream failed, so the single check after the write covers both open and
// write failures.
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
    // A missing folder gives an empty list rather than an error. The sort makes every build visit
    // files in the same order, whatever order the directory listing returns.
    std::vector<std::string> stems;
    if (!fs::is_directory(folder))
        return stems;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == extension)
            stems.push_back(entry.path().stem().string());
    std::sort(stems.begin(), stems.end());
    return stems;
}

// Encodes a picture of 4 bytes a pixel in the standard 32-bit format as a PNG. The pixels are
// copied into a malloc'd block handed to the image. The encoded block from SavePNG is written out
// and then released with free.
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

// Runs one generation. It keeps a reference to the options, so they must outlive the generator, as
// they do in Generate.
class CGenerator
{
public:
    explicit CGenerator(const SOptions& options) : m_Options(options) {}

    // Each step's inputs are prepared by an earlier step, so the order of the calls below matters.
    void Run()
    {
        fs::create_directories(m_Options.m_Output);
        fs::create_directories(m_Options.m_Work);
        m_PixelFont = ReadText(m_Options.m_Fonts + "/text.font");
        m_Text.emplace(m_PixelFont);
        Fonts();
        // A library named only by fonts.txt still gets built. Library then finds no source file
        // and lays out only the font glyphs.
        std::vector<std::string> libraries = Stems(m_Options.m_Sources + "/spr", ".txt");
        for (const auto& fonts : m_Fonts)
            if (std::find(libraries.begin(), libraries.end(), fonts.first) == libraries.end())
                libraries.push_back(fonts.first);
        for (const std::string& library : libraries)
            Library(library, "spr", m_Options.m_Output, m_Options.m_Work, {}, true);
        // The place builder's types must be registered before any place is built or visited here
        // or in Manifest.
        PlaceBuild::RegisterTypes();
        for (const std::string& place : Stems(m_Options.m_Sources + "/place", ".txt"))
        {
            const std::string source = "place/" + place + ".txt";
            const std::vector<uint8_t> bytes = Guard(source, [&] { return PlaceBuild::BuildPlace(Read(source)); });
            WriteBytes(Out("place/" + place + ".place"), bytes.data(), bytes.size());
        }
        // In the test variant, test levels with new names are added to the list. A same-named
        // level is still built only once, and Path reads its test copy.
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
        // The bank is written straight into the output folder by the bank builder.
        const SoundBankBuild::SBank bank = Guard("sound.txt", [&] { return SoundBankBuild::Build(Read("sound.txt")); });
        SoundBankBuild::WriteBank(bank, m_Options.m_Output);
        // Locale needs the font records made by Fonts and must run before Languages, which walks
        // m_Locale.
        Locale();
        Languages();
        for (const std::string& effect : Stems(m_Options.m_Sources + "/zelt", ".txt"))
            Effect(effect);
        // Manifest reads the places written above from the output folder and samples m_Pictures,
        // so it must come last.
        if (!m_Options.m_Manifest.empty())
            Manifest();
    }

private:
    // Rethrows a CException with the source in front, e.g. "game.txt: <message>". Other exception
    // types pass through unchanged. The return type is whatever `make` returns.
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

    // The test variant prefers "<sources>/test/<relative>" when that file exists, so a test file
    // replaces the shared one with the same path.
    std::string Path(const std::string& relative) const
    {
        if (m_Options.m_bTestVariant && fs::exists(m_Options.m_Sources + "/test/" + relative))
            return m_Options.m_Sources + "/test/" + relative;
        return m_Options.m_Sources + "/" + relative;
    }
    std::string Read(const std::string& relative) const { return ReadText(Path(relative)); }
    std::string Out(const std::string& relative) const { return m_Options.m_Output + "/" + relative; }

    // The fonts of fonts.txt drawn from the pixel font, and the controls' symbol font in the
    // common library: their records, and their pictures ("<id>.png" in the scratch folder, the
    // glyphs' cells GLYPHS_PER_ROW to a row) by library.
    void Fonts()
    {
        std::vector<FontBuild::SPixelFont> fonts;
        std::map<std::string, std::string> libraries;
        const std::string header = "font text_font ";
        // Every font in fonts.txt reuses the glyphs of "text_font". Only its header is rewritten
        // below, so this header must be present in text.font.
        const size_t at = m_PixelFont.find(header);
        if (at == std::string::npos)
            throw CException("text.font: no font 'text_font'");
        // Statements read "font <id> <library>" followed by optional scale=n, outline=n and
        // leading=n settings.
        BuildText::ForEachStatement(Read("fonts.txt"), [&](const std::vector<std::string>& words, int line) {
            BuildText::Arguments(words, 2, 5, line);
            if (words[0] != "font")
                throw CException("fonts.txt: line %d: unknown statement '%s'", line, words[0].c_str());
            // A big font: its glyphs scaled, with an outline; lines spaced wider by the leading,
            // half of it above the glyphs and half below.
            int scale = 1, outline = 0, leading = 0;
            for (size_t i = 3; i < words.size(); ++i)
            {
                const size_t equals = words[i].find('=');
                // A word without '=' yields an empty key and is rejected as unknown.
                const std::string key = words[i].substr(0, equals == std::string::npos ? 0 : equals);
                // Scale takes 1 to 16, while outline and leading take 0 to 16. When a key is
                // repeated, its last value wins.
                if (key != "scale" && key != "outline" && key != "leading")
                    throw CException("fonts.txt: line %d: '%s' is neither scale=n, outline=n nor leading=n", line,
                                     words[i].c_str());
                (key == "scale" ? scale : key == "outline" ? outline : leading) =
                    int(BuildText::Number(words[i].substr(equals + 1), line, key == "scale" ? 1 : 0, 16, key.c_str()));
            }
            std::string source = m_PixelFont;
            std::string paddings;
            // An odd leading puts the extra row on top: leading=5 gives letter_padding_top=3 and
            // letter_padding_bottom=2.
            if (leading > 0)
                paddings = "letter_padding_top=" + std::to_string(leading - leading / 2) +
                           " letter_padding_bottom=" + std::to_string(leading / 2) + " ";
            // Only the copy is changed. The header becomes "font <id> <paddings>", so each parse
            // yields a font with its own id and spacing over the same glyphs.
            source.replace(at, header.size(), "font " + words[1] + " " + paddings);
            FontBuild::ParsePixelFonts(source, words[1], fonts);
            // The font just parsed is the last record, and it is replaced by its scaled and
            // outlined form.
            if (scale != 1 || outline != 0)
                fonts.back() = FontBuild::Scaled(fonts.back(), scale, outline);
            libraries[words[1]] = words[2];
        });
        // Parsed last, the symbol font's record is the one fonts.back() names on the next line.
        FontBuild::ParsePixelFonts(ReadText(m_Options.m_Fonts + "/symbols.font"), "symbols.font", fonts);
        // The application reads the controls' symbol font from a library of its own.
        libraries[fonts.back().m_Id] = "fonts";
        // Writes each font's glyph picture "<id>.png" into the scratch folder. It also returns the
        // records that Locale adds to the shared fonts.
        m_FontRecords = FontBuild::BuildFonts(fonts, m_Options.m_Work, m_Options.m_Work + "/fonts.spr");
        // Groups the fonts' cell sizes and glyph counts by library, for Library to add as sprites.
        for (const FontBuild::SPixelFont& font : fonts)
            m_Fonts[libraries[font.m_Id]].push_back(
                {font.m_Id, font.m_nCellWidth, font.m_nCellHeight, int(font.m_Glyphs.size())});
    }

    // The library "spr/<library>.spr" from "<folder>/<library>.txt" into the output folder, with
    // the strings of a language for its paintings; `keep` keeps its pictures for the manifest.
    // Each drawing is written to the scratch folder as "<library>_<sprite>.png" (its frames side
    // by side); the library's bitmaps are the sheets its frames are laid out on (SheetLayout.h),
    // "<library>_sheet<n>.png".
    void Library(const std::string& library, const std::string& folder, const std::string& output,
                 const std::string& work, const std::map<std::string, std::string>& strings, bool keep)
    {
        const bool language = folder == "lang/spr";
        const std::string source = folder + "/" + library + ".txt";
        // When the library has no source, the loop below sees no statements and the library holds
        // only its fonts.
        const bool drawn = fs::exists(Path(source));
        fs::create_directories(work);
        // Each sprite's name and the attributes of its element.
        std::vector<std::pair<std::string, std::string>> sprites;
        // These four vectors, together with `sprites`, run in parallel, one entry per sprite. The
        // layout's places are indexed the same way.
        std::vector<SSheetPicture> pictures;
        std::vector<const SPicture*> drawings;
        std::vector<int> columns;
        // A list keeps its elements in place as it grows, so the pointers in `drawings` stay
        // valid. The same holds for the map entries in m_Pictures.
        std::list<SPicture> scratch;
        BuildText::ForEachStatement(drawn ? Read(source) : std::string(), [&](const std::vector<std::string>& words, int line) {
            SSpriteStatement sprite;
            SPicture drawing;
            if (ScreenPaint::IsPainting(words))
            {
                ScreenPaint::SPainting painting =
                    Guard(source, [&] { return ScreenPaint::Paint(words, line, m_PixelFont, strings); });
                sprite = painting.m_Sprite;
                drawing = std::move(painting.m_Picture);
            }
            else
            {
                sprite = Guard(source, [&] { return ParseSprite(words, line); });
                // A language's picture writes the language's string its label names.
                if (language && !sprite.m_Label.empty())
                {
                    const auto found = strings.find(sprite.m_Label);
                    if (found == strings.end())
                        throw CException("%s: line %d: no string '%s'", source.c_str(), line, sprite.m_Label.c_str());
                    sprite.m_Label = found->second;
                }
                drawing = Draw(sprite, *m_Text);
            }
            // A kept picture is stored under "spr/<library>.spr:<sprite>", the key Colour looks
            // up. A later sprite with the same key replaces it.
            SPicture& picture = keep ? m_Pictures["spr/" + library + ".spr:" + sprite.m_Name] : scratch.emplace_back();
            picture = std::move(drawing);
            // Every drawing is also written out alone, with its frames side by side.
            WritePng(picture, work + "/" + library + "_" + sprite.m_Name + ".png");
            // Pictures whose pixels stay after the upload share no sheet with the others.
            pictures.push_back({sprite.m_nWidth, sprite.m_nHeight, sprite.m_nFrames, sprite.m_bFreePixels ? 0 : 1});
            drawings.push_back(&picture);
            columns.push_back(Columns(sprite));
            // The attribute text is pasted straight into the sprite element of the description.
            sprites.push_back({sprite.m_Name, " fps=\"" + std::to_string(sprite.m_nFps) + "\" loops=\"" +
                                                  std::to_string(sprite.m_nLoops) + "\" free_pixels=\"" +
                                                  (sprite.m_bFreePixels ? "1" : "0") + "\""});
        });
        // The library's fonts: a frame a glyph.
        for (const SFontPicture& font : m_Fonts[library])
        {
            CBitmapIO::CImage image;
            // The font's picture comes from the main scratch folder where Fonts wrote it, even
            // when `work` is a language's own folder.
            SprBuild::LoadImageFile(m_Options.m_Work + "/" + font.m_Id + ".png", image);
            SPicture& picture = scratch.emplace_back();
            picture.m_nWidth = image.m_nWidth;
            picture.m_nHeight = image.m_nHeight;
            // The glyph picture is copied at 4 bytes a pixel, width times height times 4 bytes in
            // all.
            picture.m_Pixels.assign(image.m_pPixels, image.m_pPixels + size_t(image.m_nWidth) * size_t(image.m_nHeight) * 4);
            // Font glyphs always take the last field as 0, the same grouping as sprites that keep
            // their pixels.
            pictures.push_back({font.m_nCellWidth, font.m_nCellHeight, font.m_nGlyphs, 0});
            drawings.push_back(&picture);
            columns.push_back(FontBuild::GLYPHS_PER_ROW);
            sprites.push_back({font.m_Id, ""});
        }
        // A layout failure is reported against the library's source file.
        const SSheetLayout layout = Guard(source, [&] { return LayOutSheets(pictures); });
        const std::vector<SPicture> sheets = PaintSheets(layout, pictures, drawings, columns);
        std::ostringstream description;
        // Writes a library description for SprBuild, with one bitmap element per sheet and one
        // frame per placed frame.
        description << "<sprlib>\n  <profile name=\"lossless\" image_method=\"6\" alpha_method=\"0\"/>\n";
        for (size_t s = 0; s < sheets.size(); ++s)
        {
            const std::string bitmap = library + "_sheet" + std::to_string(s);
            WritePng(sheets[s], work + "/" + bitmap + ".png");
            description << "  <bitmap name=\"" << bitmap << "\" image=\"" << bitmap << ".png\"/>\n";
        }
        for (size_t p = 0; p < sprites.size(); ++p)
        {
            const SSheetPicture& picture = pictures[p];
            description << "  <sprite name=\"" << sprites[p].first << "\"" << sprites[p].second << ">\n";
            // Each frame is a piece of its sheet. A frame placed at left 32 with a width of 16
            // gets right="48", and the bottom is found the same way.
            for (const SSheetPlace& place : layout.m_Places[p])
                description << "    <frame width=\"" << picture.m_nWidth << "\" height=\"" << picture.m_nHeight
                            << "\"><piece bitmap=\"" << library << "_sheet" << place.m_nSheet << "\" left=\""
                            << place.m_nLeft << "\" top=\"" << place.m_nTop << "\" right=\""
                            << place.m_nLeft + picture.m_nWidth << "\" bottom=\"" << place.m_nTop + picture.m_nHeight
                            << "\"/></frame>\n";
            description << "  </sprite>\n";
        }
        description << "</sprlib>\n";
        const std::string path = work + "/" + library + ".xml";
        WriteText(path, description.str());
        fs::create_directories(output + "/spr");
        // The lambda returns 0 only so that Guard has a value type to return.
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
        // The list of libraries comes from the shared "lang/spr" folder. Their text is still read
        // through Path.
        const std::vector<std::string> libraries = Stems(m_Options.m_Sources + "/lang/spr", ".txt");
        for (const LocaleBuild::SLanguage& language : m_Locale.m_Languages)
        {
            const std::string output = m_Options.m_Output + "." + language.m_Name;
            // The language folder is cleared first, so files left from an earlier run are not
            // packed into the language's archive.
            fs::remove_all(output);
            fs::create_directories(output);
            const std::map<std::string, std::string> strings(language.m_Strings.begin(), language.m_Strings.end());
            // Each language paints into its own scratch subfolder, so the same library's PNGs for
            // different languages do not overwrite each other.
            for (const std::string& library : libraries)
                Library(library, "lang/spr", output, m_Options.m_Work + "/" + language.m_Name, strings,
                        language.m_Name == m_Locale.m_Active);
        }
    }

    void Locale()
    {
        LocaleBuild::SLocaleSource source;
        Guard("texts.txt", [&] {
            // Read directly rather than through Path, so a test texts.txt adds strings instead of
            // replacing the file.
            LocaleBuild::ParseSource(ReadText(m_Options.m_Sources + "/texts.txt"), "texts.txt", source);
            return 0;
        });
        const std::string extra = m_Options.m_Sources + "/test/texts.txt";
        if (m_Options.m_bTestVariant && fs::exists(extra))
        {
            LocaleBuild::SLocaleSource added;
            LocaleBuild::ParseSource(ReadText(extra), "test/texts.txt", added);
            // Test strings are appended to the language of the same name. A language that appears
            // only in the test file is dropped.
            for (LocaleBuild::SLanguage& language : added.m_Languages)
                for (LocaleBuild::SLanguage& target : source.m_Languages)
                    if (target.m_Name == language.m_Name)
                        target.m_Strings.insert(target.m_Strings.end(), language.m_Strings.begin(),
                                                language.m_Strings.end());
        }
        source.m_SharedFonts.insert(source.m_SharedFonts.end(), m_FontRecords.begin(), m_FontRecords.end());
        WriteText(Out("Locale.xml"), LocaleBuild::WriteLocaleXml(source));
        // Kept for Languages, which paints each language's libraries with its strings.
        m_Locale = source;
    }

    // An effect file of emitters whose one layer sends out round sparks of the emitter's colour.
    void Effect(const std::string& name)
    {
        // The file has one spark shape with ID 1, which every emitter's single layer refers to.
        ZeltWrite::SFile file;
        const std::string source = "zelt/" + name + ".txt";
        SSpriteStatement spark;
        spark.m_Name = "spark";
        spark.m_nWidth = spark.m_nHeight = 16;
        spark.m_Shape = "ellipse";
        // The edge takes the fill colour, giving a plain round 16 x 16 spark.
        spark.m_Edge = spark.m_Colour;
        const SPicture picture = Draw(spark, *m_Text);
        const std::string sparkPath = m_Options.m_Work + "/" + name + "_spark.png";
        WritePng(picture, sparkPath);
        ZeltWrite::SShape shape;
        shape.m_nID = 1;
        shape.m_Name = "spark";
        // The frame holds the PNG's encoded bytes, read back from the file just written.
        shape.m_Frames = {{ReadText(sparkPath), 16, 16}};
        file.m_Shapes.push_back(shape);
        BuildText::ForEachStatement(Read(source), [&](const std::vector<std::string>& words, int line) {
            if (words[0] != "emitter" || words.size() < 2)
                throw CException("%s: line %d: expected 'emitter <name> ...'", source.c_str(), line);
            // These are the defaults for any setting a statement leaves out. Only these four keys
            // and "color" are accepted.
            std::map<std::string, float> values = {{"size", 0.5f}, {"life", 40}, {"count", 4}, {"speed", 1}};
            SColour colour = {1, 1, 1};
            for (size_t i = 2; i < words.size(); ++i)
            {
                const size_t equals = words[i].find('=');
                const std::string key = words[i].substr(0, equals);
                // A word without '=' is rejected even when it spells a known key.
                if (equals == std::string::npos || (key != "color" && !values.count(key)))
                    throw CException("%s: line %d: unknown setting '%s'", source.c_str(), line, words[i].c_str());
                if (key == "color")
                    colour = Paint::ParseColour(words[i].substr(equals + 1), line);
                else
                    values[key] = float(BuildText::Real(words[i].substr(equals + 1), line, key.c_str()));
            }
            ZeltWrite::SLayer layer;
            layer.m_bHasShape = true;
            layer.m_nShapeID = 1;
            layer.m_nFlags = 1; // burst
            // The count is truncated toward zero, so count=4.7 sends 4 sparks.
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
            // Curve 3 carries the speed. The other curves listed above are set to 1, and the life
            // and size come from the settings.
            layer.m_Curves[3] = ZeltWrite::Constant(values["speed"]);
            ZeltWrite::SEmitter emitter;
            emitter.m_Name = words[1];
            emitter.m_Layers.push_back(layer);
            // Every emitter-level curve is a constant 1.
            for (int curve = 0; curve < ZeltWrite::EMITTER_CURVES; ++curve)
                emitter.m_Curves[curve] = ZeltWrite::Constant(1);
            file.m_Emitters.push_back(emitter);
        });
        WriteText(Out("zelt/" + name + ".ezelt"), ZeltWrite::Write(file));
    }

    // The colour of the first frame of a drawn sprite ("spr/x.spr:name") at (x, y), as rrggbb.
    std::string Colour(const std::string& sprite, int x, int y, const std::string& where)
    {
        // Only libraries built with `keep` are in m_Pictures, so a language library of an inactive
        // language is never found.
        const auto found = m_Pictures.find(sprite);
        if (found == m_Pictures.end())
            throw CException("manifest.txt: %s: no drawn sprite '%s'", where.c_str(), sprite.c_str());
        const SPicture& picture = found->second;
        // The point must lie inside the stored picture, which for a sprite of several frames is
        // the whole strip.
        if (x < 0 || y < 0 || x >= picture.m_nWidth || y >= picture.m_nHeight)
            throw CException("manifest.txt: %s: (%d, %d) lies outside '%s'", where.c_str(), x, y, sprite.c_str());
        // The pixels are row-major at 4 bytes each. In a 10-pixel-wide picture, (3, 2) starts at
        // byte (2 * 10 + 3) * 4 = 92.
        const uint8_t* p = &picture.m_Pixels[(size_t(y) * size_t(picture.m_nWidth) + size_t(x)) * 4];
        char text[8];
        // Only the first three bytes are printed, so the alpha channel is not part of the colour.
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
        // The bytes of each place are kept for the signature statements, which visit them again.
        std::map<std::string, std::vector<uint8_t>> places;
        for (const std::string& place : Stems(m_Options.m_Sources + "/place", ".txt"))
        {
            const std::string name = "place/" + place + ".place";
            places[name] = BinaryFile(Out(name));
            PlaceBuild::VisitPlace(places[name], [&](const PlaceSDK::CPlaceDoc& document, const Engine::Scene::CScene&) {
                for (const PlaceSDK::CPlaceLayer* layer : document.GetLayers())
                {
                    const auto& objects = layer->GetObjects();
                    // Only layers whose first object has a "class" string are dialogs. All other
                    // layers are skipped.
                    if (objects.empty() || !objects.front()->GetPropertyValues().FindValue<Engine::CString>("class"))
                        continue;
                    // The hint bubble opens at a point of the field: its rectangles are offsets
                    // from that point.
                    const Engine::CString& type =
                        objects.front()->GetPropertyValues().FindValue<Engine::CString>("class")->GetValue();
                    const bool bubble = type == "CGameHintDlg";
                    out << (bubble ? "bubble " : "dialog ") << layer->m_Name.GetString() << " " << name << " "
                        << type.GetString() << " " << Rectangle(*objects.front()) << "\n";
                    // Every object with an integer "id", the first one included, gets a control
                    // line with its rectangle.
                    for (const PlaceSDK::CPlaceObject* object : objects)
                        if (const auto* id = object->GetPropertyValues().FindValue<int>("id"))
                            out << (bubble ? "bubble_control " : "control ") << layer->m_Name.GetString() << " "
                                << id->GetValue() << " " << Rectangle(*object) << "\n";
                }
            });
        }
        BuildText::ForEachStatement(Read("manifest.txt"), [&](const std::vector<std::string>& words, int line) {
            const std::string where = "line " + std::to_string(line);
            // These lines are copied through with their words joined by single spaces, after
            // checking that they have at least seven words.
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
            // For a library file the point is given in the sprite's own picture and is written as
            // it stands.
            if (words[2].rfind("spr/", 0) == 0)
            {
                out << "signature " << words[1] << " " << dx << " " << dy << " " << Colour(words[2] + ":" + words[3], dx, dy, where)
                    << "\n";
                return;
            }
            // For a place the point is relative to the named sprite object. The object's top-left
            // corner from Bounds is added, and the colour is sampled from the object's sprite.
            const auto place = places.find(words[2]);
            const size_t slash = words[3].find('/');
            bool found = false;
            if (place != places.end())
                PlaceBuild::VisitPlace(place->second, [&](const PlaceSDK::CPlaceDoc& document, const Engine::Scene::CScene&) {
                    for (const PlaceSDK::CPlaceLayer* layer : document.GetLayers())
                        for (const PlaceSDK::CPlaceObject* object : layer->GetObjects())
                        {
                            const auto* sprite = dynamic_cast<const PlaceSDK::CPlaceSpriteObject*>(object);
                            // Only the first matching object is used, and objects whose sprite has
                            // no file are passed over.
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
            // The statement fails when the place is not among those built or holds no such sprite
            // object.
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
        // Position 400, pivot 0.5, size 100 and scale 2 give a width of 200 and a left edge of 400
        // - 0.5 * 200 = 300, each value rounded to the nearest integer.
        const PlaceSDK::CPlaceRect& rect = object.GetRect();
        const float width = rect.m_Size.x * rect.m_Scale.x;
        const float height = rect.m_Size.y * rect.m_Scale.y;
        return {int(std::lround(rect.m_Position.x - rect.m_Pivot.x * width)),
                int(std::lround(rect.m_Position.y - rect.m_Pivot.y * height)), int(std::lround(width)),
                int(std::lround(height))};
    }
    // Formats the bounds as "left top width height", the form the manifest uses.
    static std::string Rectangle(const PlaceSDK::CPlaceObject& object)
    {
        const SRect rect = Bounds(object);
        return std::to_string(rect.m_nLeft) + " " + std::to_string(rect.m_nTop) + " " + std::to_string(rect.m_nWidth) +
               " " + std::to_string(rect.m_nHeight);
    }

    // Reuses ReadText's byte-exact read, so the place's bytes arrive unchanged.
    static std::vector<uint8_t> BinaryFile(const std::string& path)
    {
        const std::string text = ReadText(path);
        return std::vector<uint8_t>(text.begin(), text.end());
    }

    const SOptions& m_Options;
    // Kept pictures, keyed "spr/<library>.spr:<sprite>", for Colour to sample.
    std::map<std::string, SPicture> m_Pictures;
    std::string m_PixelFont;
    // Constructed in Run once the pixel font's text has been read, and used by Draw for sprite
    // labels.
    std::optional<Paint::CPixelText> m_Text;
    std::vector<LocaleBuild::SFont> m_FontRecords;
    LocaleBuild::SLocaleSource m_Locale;
    struct SFontPicture
    {
        std::string m_Id;
        int m_nCellWidth, m_nCellHeight, m_nGlyphs;
    };
    // The fonts each library lays out, keyed by library name, filled by Fonts.
    std::map<std::string, std::vector<SFontPicture>> m_Fonts;
};

} // namespace

// Parses a single sprite statement and draws it with a pixel text made from the given font text.
SPicture DrawSprite(const std::vector<std::string>& words, int line, const std::string& pixelFont)
{
    return Draw(ParseSprite(words, line), Paint::CPixelText(pixelFont));
}

// The generator is a temporary, so the options outlive its reference to them.
void Generate(const SOptions& options)
{
    CGenerator(options).Run();
}

} // namespace DataGen
