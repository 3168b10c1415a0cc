// The screens of the sample data set as the generator writes them: the story pages are pictures
// with the story's words that lie only in the languages' archives, the map joins its stops with the
// packs' paths, each end of a level has its own word in a font big enough to read at a glance,
// every character of each language has its glyph with the capitals as tall as each other, the
// heads-up display keeps every gauge on the screen and labels them, and the six wallpapers are six
// pictures.
#include "tools/Canvas.h"
#include "tools/DataGenerator.h"
#include "tools/PlaceBuilder.h"
#include "tools/ScreenPainter.h"

#include "engine/core/Exception.h"
#include "engine/core/File.h"
#include "engine/core/MemoryFile.h"
#include "engine/core/PakFile.h"
#include "engine/core/PakWriter.h"
#include "engine/core/XMLFile.h"
#include "engine/images/Bitmap.h"
#include "placesdk/PlaceDoc.h"
#include "placesdk/PlaceLayer.h"
#include "placesdk/PlaceObject.h"
#include "placesdk/PlaceRect.h"
#include "placesdk/PlaceSpriteObject.h"
#include "placesdk/SprSpriteLib.h"
#include "engine/scene/Scene.h"
#include "tests/support/TestFolder.h"
#include "tests/tools/DataSetFixture.h"
#include "tests/tools/DrawnPictures.h"
#include "tests/tools/RoomSight.h"
#include "tests/tools/SamplePak.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

namespace
{

std::string ReadFile(const std::string& path)
{
    return Tests::CTestFolder::Read(path);
}

struct SBox
{
    int m_nLeft = 0, m_nTop = 0, m_nWidth = 0, m_nHeight = 0;
    int Right() const { return m_nLeft + m_nWidth; }
    int Bottom() const { return m_nTop + m_nHeight; }
    bool InsideScreen() const { return m_nLeft >= 0 && m_nTop >= 0 && Right() <= 800 && Bottom() <= 600; }
};

std::ostream& operator<<(std::ostream& out, const SBox& box)
{
    return out << box.m_nLeft << "," << box.m_nTop << " " << box.m_nWidth << "x" << box.m_nHeight;
}

// A layout object: its rectangle on the screen, the sprite it shows ("spr/x.spr:name", empty
// for a point) and a cloud's drift in pixels a second (its "velocity").
struct SLayoutObject
{
    SBox m_Box;
    std::string m_Sprite;
    std::optional<float> m_Velocity;
};

// layer/object -> the object, of a layout's bytes.
std::map<std::string, SLayoutObject> LayoutOf(const std::string& bytes)
{
    std::map<std::string, SLayoutObject> objects;
    PlaceBuild::VisitPlace(std::vector<uint8_t>(bytes.begin(), bytes.end()),
                           [&](const PlaceSDK::CPlaceDoc& document, const Engine::Scene::CScene&) {
                               for (const PlaceSDK::CPlaceLayer* layer : document.GetLayers())
                                   for (const PlaceSDK::CPlaceObject* object : layer->GetObjects())
                                   {
                                       const PlaceSDK::CPlaceRect& rect = object->GetRect();
                                       const float w = rect.m_Size.x * rect.m_Scale.x, h = rect.m_Size.y * rect.m_Scale.y;
                                       SLayoutObject& entry = objects[std::string(layer->m_Name.GetString()) + "/" +
                                                                      object->m_Name.GetString()];
                                       entry.m_Box = {int(std::lround(rect.m_Position.x - rect.m_Pivot.x * w)),
                                                      int(std::lround(rect.m_Position.y - rect.m_Pivot.y * h)),
                                                      int(std::lround(w)), int(std::lround(h))};
                                       const auto* sprite = dynamic_cast<const PlaceSDK::CPlaceSpriteObject*>(object);
                                       if (sprite && sprite->GetSprite() && sprite->GetSprite()->GetFile())
                                           entry.m_Sprite = std::string(sprite->GetSprite()->GetFile()->GetName().GetString()) +
                                                            ":" + sprite->GetSprite()->GetName().GetString();
                                       if (const auto* velocity = object->GetPropertyValues().FindValue<float>("velocity"))
                                           entry.m_Velocity = velocity->GetValue();
                                   }
                           });
    return objects;
}

// layer/object -> the object, of a generated layout.
std::map<std::string, SLayoutObject> Layout(const std::string& path)
{
    return LayoutOf(ReadFile(path));
}

using DrawnPictures::SDrawn;

SDrawn Drawing(const std::string& path)
{
    return DrawnPictures::Drawn(path);
}

// The shipped set, written once for the suite.
class DataSetScreens : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        PlaceBuild::RegisterTypes();
        s_pFolder = new Tests::CTestFolder();
        DataGen::SOptions options;
        options.m_Sources = std::string(MORAVEL_SOURCE_DIR) + "/data/game";
        options.m_Fonts = std::string(MORAVEL_SOURCE_DIR) + "/data/fonts";
        options.m_Output = Files();
        options.m_Work = Work();
        options.m_Manifest = Manifest();
        DataGen::Generate(options);
    }
    static void TearDownTestSuite()
    {
        delete s_pFolder;
        s_pFolder = nullptr;
    }

protected:
    static std::string Files(const std::string& language = "")
    {
        return s_pFolder->Path() + "/files" + (language.empty() ? "" : "." + language);
    }
    static std::string Work() { return s_pFolder->Path() + "/work"; }
    static std::string Manifest() { return s_pFolder->Path() + "/manifest.txt"; }
    static std::string Source(const std::string& name)
    {
        return ReadFile(std::string(MORAVEL_SOURCE_DIR) + "/data/game/" + name);
    }
    // The strings of a language of the generated locale file.
    static std::map<std::string, std::string> Strings(const std::string& language)
    {
        const std::string locale = ReadFile(Files() + "/Locale.xml");
        const size_t start = locale.find("<locale lang=\"" + language + "\"");
        const size_t end = locale.find("</locale>", start);
        std::map<std::string, std::string> strings;
        if (start == std::string::npos)
            return strings;
        const std::string part = locale.substr(start, end - start);
        const std::regex string("<string id=\"([A-Z0-9_]+)\">([^<]*)</string>");
        for (auto match = std::sregex_iterator(part.begin(), part.end(), string); match != std::sregex_iterator(); ++match)
            strings[(*match)[1]] = (*match)[2];
        return strings;
    }
    // The start font's measures as the letters dialog lays a word out in it: a letter's advance
    // (the glyph's cell plus the letter paddings), the glyph's height less the room the renderer
    // sets off above and below its cell, and its picture's width and height with that room.
    struct SStartFont
    {
        int m_nAdvance = 0;
        int m_nGlyphHeight = 0;
        int m_nPictureWidth = 0;
        int m_nPictureHeight = 0;
    };
    static SStartFont StartFont()
    {
        const std::string locale = ReadFile(Files() + "/Locale.xml");
        std::smatch font;
        std::regex_search(locale, font, std::regex("<font id=\"game_start_font\"[^>]*>"));
        EXPECT_FALSE(font.empty());
        const std::string record = font.str();
        auto attribute = [&record](const std::string& name) {
            std::smatch match;
            return std::regex_search(record, match, std::regex(name + "=\"(-?[0-9]+)\"")) ? std::stoi(match[1]) : 0;
        };
        // The font's picture holds its glyph cells 16 to a row, one for each glyph of the pixel font.
        const std::string pixelFont = ReadFile(std::string(MORAVEL_SOURCE_DIR) + "/data/fonts/text.font");
        int glyphCount = 0;
        for (size_t at = pixelFont.find("\nglyph "); at != std::string::npos; at = pixelFont.find("\nglyph ", at + 1))
            ++glyphCount;
        const SDrawn glyphs = Drawing(Work() + "/game_start_font.png");
        SStartFont measures;
        measures.m_nPictureWidth = glyphs.m_nWidth / 16;
        measures.m_nPictureHeight = glyphs.m_nHeight / std::max(1, (glyphCount + 15) / 16);
        measures.m_nGlyphHeight =
            measures.m_nPictureHeight - attribute("texture_padding_top") - attribute("texture_padding_bottom");
        measures.m_nAdvance = measures.m_nPictureWidth + attribute("letter_padding_left") + attribute("letter_padding_right");
        return measures;
    }
    // The letters dialog's size of a word: 0.9 with 9 letters, 0.6 with more, else 1.
    static double WordSize(size_t letters) { return letters == 9 ? 0.9 : letters > 9 ? 0.6 : 1.0; }

    static Tests::CTestFolder* s_pFolder;
};

Tests::CTestFolder* DataSetScreens::s_pFolder = nullptr;

const char* const LANGUAGES[] = {"EN", "DE"};
// The words the play screen shows over its middle.
const char* const END_WORDS[] = {"GAME_READY", "GAME_WIN", "GAME_TIMEOUT", "GAME_NO_MOVES", "GAME_OVER"};

TEST_F(DataSetScreens, ThePagePicturesLieOnlyInTheLanguagesArchivesAndDifferByLanguage)
{
    // The book's layout takes its page picture from the language's library.
    const std::map<std::string, SLayoutObject> book = Layout(Files() + "/place/history.place");
    ASSERT_TRUE(book.count("frames/frames"));
    EXPECT_EQ(book.at("frames/frames").m_Sprite, "spr/locale.spr:frames");

    SampleRun::Pack(Files(), s_pFolder->Path() + "/Moravel.pak");
    Engine::CPakFile common;
    ASSERT_TRUE(common.Open((s_pFolder->Path() + "/Moravel.pak").c_str()));
    EXPECT_LT(common.FindEntry("spr/locale.spr"), 0);
    EXPECT_GE(common.FindEntry("spr/history.spr"), 0);
    std::map<std::string, std::string> libraries;
    for (const char* language : LANGUAGES)
    {
        const std::string pak = s_pFolder->Path() + "/Moravel" + language + ".pak";
        SampleRun::Pack(Files(language), pak);
        Engine::CPakFile archive;
        ASSERT_TRUE(archive.Open(pak.c_str())) << language;
        const int entry = archive.FindEntry("spr/locale.spr");
        ASSERT_GE(entry, 0) << language;
        Engine::CFile file;
        ASSERT_TRUE(archive.OpenEntry(entry, file)) << language;
        std::string bytes(size_t(file.GetSize()), '\0');
        ASSERT_EQ(file.Read(bytes.data(), int(bytes.size())), int(bytes.size())) << language;
        libraries[language] = bytes;
    }
    EXPECT_NE(libraries["EN"], libraries["DE"]);

    // Page n is frame n: the same scene on the left page in both languages, the words on the right
    // differ; no two pages are the same picture.
    const SDrawn english = Drawing(Work() + "/EN/locale_frames.png");
    const SDrawn german = Drawing(Work() + "/DE/locale_frames.png");
    const int width = 680, height = 420, gutter = 340;
    for (int page = 1; page <= 8; ++page)
    {
        EXPECT_EQ(english.Difference(german, page, page, width, height, 0, 0, gutter - 4, height), 0.0) << page;
        EXPECT_GT(english.Difference(german, page, page, width, height, gutter + 4, 0, width, height), 1.0) << page;
        for (int other = 1; other < page; ++other)
            EXPECT_GT(english.Difference(english, page, other, width, height, 0, 0, width, height), 5.0) << page << " " << other;
    }
}

TEST_F(DataSetScreens, TheBookOpensOnceAndThenHoldsWithoutFlickering)
{
    // The screen sets the scene to its clock's time (plus one pass for a later chapter); the book's
    // opacity is the fade's colour at the mapped time, which must not wrap back to the fade's start.
    const std::string bytes = ReadFile(Files() + "/place/history.place");
    bool visited = false;
    PlaceBuild::VisitPlace(std::vector<uint8_t>(bytes.begin(), bytes.end()),
                           [&](const PlaceSDK::CPlaceDoc&, const Engine::Scene::CScene& scene) {
                               visited = true;
                               const Engine::Scene::CPlaybackTime& playback = scene.m_PlaybackTime;
                               const double pass = (playback.GetTimeRangeEnd() - playback.m_fRangeStart) / playback.m_fRate;
                               double last = playback.Map(0.0);
                               for (double time = 0.05; time < 60.0; time += 0.05)
                               {
                                   const double mapped = playback.Map(time);
                                   EXPECT_GE(mapped, last) << "at " << time << " s";
                                   last = mapped;
                               }
                               // The fade has ended (its last key is at the range's start plus 1).
                               EXPECT_GE(playback.Map(1.0), playback.m_fRangeStart + 1.0);
                               EXPECT_GE(playback.Map(pass + 0.05), playback.m_fRangeStart + 1.0);
                           });
    EXPECT_TRUE(visited);
}

TEST_F(DataSetScreens, TheMapHasAStopForEachPackAndEachPathJoinsItsTwoStops)
{
    const std::map<std::string, SLayoutObject> book = Layout(Files() + "/place/history.place");
    const std::map<std::string, DrawnPictures::SStatement> sizes = DrawnPictures::Statements(Source("spr/history.txt"));
    int stops = 0;
    while (book.count("points/point" + std::to_string(stops + 1)))
        ++stops;
    ASSERT_GE(stops, 4);
    for (int stop = 1; stop <= stops; ++stop)
    {
        const SLayoutObject& reached = book.at("points/point" + std::to_string(stop));
        const SLayoutObject& current = book.at("points2/point" + std::to_string(stop));
        // Both drawn centred on the same place of the map; the current one in a picture of its own.
        EXPECT_EQ(reached.m_Box.m_nLeft * 2 + reached.m_Box.m_nWidth, current.m_Box.m_nLeft * 2 + current.m_Box.m_nWidth);
        EXPECT_EQ(reached.m_Box.m_nTop * 2 + reached.m_Box.m_nHeight, current.m_Box.m_nTop * 2 + current.m_Box.m_nHeight);
        EXPECT_NE(reached.m_Sprite, current.m_Sprite);
        // Above the pager.
        EXPECT_TRUE(current.m_Box.InsideScreen() && current.m_Box.Bottom() <= 500) << current.m_Box;
    }
    for (int pack = 0; pack + 1 < stops; ++pack)
    {
        const std::string name = "levels/level" + std::to_string(pack);
        ASSERT_TRUE(book.count(name)) << name;
        const SLayoutObject& path = book.at(name);
        const std::string sprite = path.m_Sprite.substr(path.m_Sprite.find(':') + 1);
        ASSERT_TRUE(sizes.count(sprite)) << sprite;
        const int width = sizes.at(sprite).m_nWidth, height = sizes.at(sprite).m_nHeight;
        EXPECT_EQ(path.m_Box.m_nWidth, width) << name;
        EXPECT_EQ(path.m_Box.m_nHeight, height) << name;
        const SDrawn drawing = Drawing(Work() + "/history_" + sprite + ".png");
        const int frames = sizes.at(sprite).m_nFrames;
        ASSERT_GE(frames, 10) << name;
        // Drawn in full in its last frame from one stop to the next; in its first frame it has not
        // reached the next stop yet.
        for (int end = 0; end < 2; ++end)
        {
            const SBox& stop = book.at("points/point" + std::to_string(pack + 1 + end)).m_Box;
            const int x = stop.m_nLeft + stop.m_nWidth / 2 - path.m_Box.m_nLeft;
            const int y = stop.m_nTop + stop.m_nHeight / 2 - path.m_Box.m_nTop;
            ASSERT_TRUE(x >= 0 && y >= 0 && x < width && y < height) << name << " misses stop " << pack + 1 + end;
            int opaque = 0;
            for (int dy = -3; dy <= 3; ++dy)
                for (int dx = -3; dx <= 3; ++dx)
                    if (x + dx >= 0 && y + dy >= 0 && x + dx < width && y + dy < height)
                        opaque += drawing.At(frames - 1, width, height, x + dx, y + dy)[3] > 128;
            EXPECT_GT(opaque, 0) << name << " does not reach stop " << pack + 1 + end;
            if (end == 1)
            {
                EXPECT_EQ(drawing.At(0, width, height, x, y)[3], 0) << name;
            }
        }
    }
}

// The game draws the reached stops and blinks the current one: the map itself marks every stop, so
// that the first pack's map, whose only stop is the current one, shows it in the blink's dark half.
TEST_F(DataSetScreens, TheMapMarksEveryStopUnderItsSprites)
{
    const std::map<std::string, SLayoutObject> book = Layout(Files() + "/place/history.place");
    const SDrawn map = Drawing(Work() + "/history_map.png");
    ASSERT_EQ(map.m_nWidth, 800);
    for (int stop = 1; book.count("points/point" + std::to_string(stop)); ++stop)
    {
        const SBox& box = book.at("points/point" + std::to_string(stop)).m_Box;
        const int cx = box.m_nLeft + box.m_nWidth / 2, cy = box.m_nTop + box.m_nHeight / 2;
        // A dark ring round a pale middle, both within the reached stop's sprite.
        int ring = 0;
        for (int dy = -box.m_nHeight / 2; dy <= box.m_nHeight / 2; ++dy)
            for (int dx = -box.m_nWidth / 2; dx <= box.m_nWidth / 2; ++dx)
            {
                const uint8_t* pixel = map.At(0, 800, 600, cx + dx, cy + dy);
                ring += std::abs(pixel[0] - 0x5a) + std::abs(pixel[1] - 0x30) + std::abs(pixel[2] - 0x18) < 24;
            }
        EXPECT_GE(ring, 20) << "stop " << stop;
        const uint8_t* middle = map.At(0, 800, 600, cx, cy);
        EXPECT_GT(middle[0] + middle[1] + middle[2], 3 * 0xc0) << "stop " << stop;
    }
}

TEST_F(DataSetScreens, EachWordOverThePlayScreenIsItsOwnAndReadsAtAGlance)
{
    // The letters dialog lays the word out in the start font: each letter the glyph's advance plus
    // the letter paddings wide, the word at 0.9 of that with 9 letters and 0.6 with more; its
    // letters swell to 1.4 times that size and settle at 0.85.
    const SStartFont font = StartFont();
    const Paint::CPixelText text(ReadFile(std::string(MORAVEL_SOURCE_DIR) + "/data/fonts/text.font"));
    for (const char* language : LANGUAGES)
    {
        const std::map<std::string, std::string> strings = Strings(language);
        std::set<std::string> seen;
        for (const char* id : END_WORDS)
        {
            ASSERT_TRUE(strings.count(id)) << language << " " << id;
            const std::string& word = strings.at(id);
            EXPECT_TRUE(seen.insert(word).second) << language << " " << id << " repeats '" << word << "'";
            EXPECT_TRUE(text.Covers(word)) << word;
            const size_t letters = Paint::Decode(word).size();
            const double size = WordSize(letters);
            EXPECT_LE(double(letters) * font.m_nAdvance * size * 1.4, 780.0) << language << " '" << word << "' leaves the screen";
            EXPECT_GE(font.m_nGlyphHeight * size * 0.85, 24.0) << language << " '" << word << "' settles too small";
        }
    }
}

// The rows of a glyph's body: the run of rows holding a lit pixel that ends at the lowest of them,
// which leaves out the dots apart above a capital umlaut; {-1, -1} when nothing is lit.
std::pair<int, int> BodyRows(int width, int height, const std::function<bool(int x, int y)>& lit)
{
    auto litRow = [&](int y) {
        for (int x = 0; x < width; ++x)
            if (lit(x, y))
                return true;
        return false;
    };
    int bottom = height - 1;
    while (bottom >= 0 && !litRow(bottom))
        --bottom;
    int top = bottom;
    while (top > 0 && litRow(top - 1))
        --top;
    return {top, bottom};
}

std::string Utf8(char16_t c)
{
    if (c < 0x80)
        return std::string(1, char(c));
    if (c < 0x800)
        return {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
    return {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
}

TEST_F(DataSetScreens, EveryCharacterOfEachLanguageHasAGlyphAndItsCapitalsStandAsTallAsEachOther)
{
    // The screens write a language's strings in the fonts of its locale; the story pages and the
    // top bar paint them in the pixel font. Every character of the strings (the conversions filled
    // in) has a glyph in each of them, and every capital stands on the rows
    // of the others: a capital umlaut is its capital with the dots above, not a small letter.
    std::string source = ReadFile(Files() + "/Locale.xml");
    Engine::CMemoryFile memory(source.data(), static_cast<int>(source.size()));
    Engine::CXMLFile locale;
    ASSERT_TRUE(locale.Parse(memory));
    const Paint::CPixelText painted(ReadFile(std::string(MORAVEL_SOURCE_DIR) + "/data/fonts/text.font"));
    const std::regex conversion("%[-+ #0-9.]*[a-z%]");
    auto capital = [](char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7); };
    std::set<std::string> languages;
    for (int l = 0; l < locale.GetRoot()->GetChildCount(); ++l)
    {
        const Engine::CXMLElement* language = locale.GetRoot()->GetChild(l);
        const Engine::CXMLElement* strings = language->FindChild("strings");
        const Engine::CXMLElement* fonts = language->FindChild("fonts");
        ASSERT_TRUE(strings && fonts);
        const std::string name = language->GetAttributes().GetValue("lang").GetString();
        languages.insert(name);
        std::set<char16_t> characters;
        for (int s = 0; s < strings->GetChildCount(); ++s)
            for (char16_t c : Paint::Decode(std::regex_replace(std::string(strings->GetChild(s)->GetText().GetString()), conversion, "")))
                characters.insert(c);
        // And those the game writes itself: numbers, the relic gauge's "%d%%" and a stacked bonus's
        // count "x%d".
        for (char16_t c : std::u16string(u"0123456789%x"))
            characters.insert(c);
        std::set<char16_t> capitals;
        std::copy_if(characters.begin(), characters.end(), std::inserter(capitals, capitals.end()), capital);
        ASSERT_TRUE(capitals.count(u'A')) << name;

        // The locale's fonts: the glyph of character i is frame i of the font's picture, whose
        // frames lie 16 to a row.
        int checked = 0;
        for (int f = 0; f < fonts->GetChildCount(); ++f)
        {
            const Engine::CXMLElement* font = fonts->GetChild(f);
            const std::string id = font->GetAttributes().GetValue("id").GetString();
            if (id == "controls_symbol_font")
                continue;
            std::vector<char16_t> symbols;
            for (int c = 0; c < font->GetChildCount(); ++c)
            {
                const std::u16string symbol = Paint::Decode(font->GetChild(c)->GetAttributes().GetValue("symbol").GetString());
                symbols.push_back(symbol.empty() ? 0 : symbol[0]);
            }
            for (char16_t c : characters)
                EXPECT_NE(std::find(symbols.begin(), symbols.end(), c), symbols.end())
                    << name << " " << id << " lacks '" << Utf8(c) << "'";
            const SDrawn picture = Drawing(Work() + "/" + font->GetAttributes().GetValue("sprite").GetString() + ".png");
            const int count = int(symbols.size());
            const int width = picture.m_nWidth / std::min(count, 16), height = picture.m_nHeight / ((count + 15) / 16);
            auto body = [&](char16_t c) {
                const int frame = int(std::find(symbols.begin(), symbols.end(), c) - symbols.begin());
                const int left = frame % 16 * width, top = frame / 16 * height;
                // The glyph is white; a scaled font's outline is black.
                return BodyRows(width, height, [&](int x, int y) {
                    const uint8_t* pixel = &picture.m_Pixels[(size_t(top + y) * size_t(picture.m_nWidth) + size_t(left + x)) * 4];
                    return pixel[3] > 127 && pixel[0] > 127;
                });
            };
            for (char16_t c : capitals)
                EXPECT_EQ(body(c), body(u'A')) << name << " " << id << ": '" << Utf8(c) << "' stands on other rows than 'A'";
            ++checked;
        }
        // Every font of fonts.txt.
        const std::string list = Source("fonts.txt");
        const std::regex statement("(^|\n)font ");
        EXPECT_EQ(checked, std::distance(std::sregex_iterator(list.begin(), list.end(), statement), std::sregex_iterator()))
            << name;

        // The painted words, at the size of the story pages' text.
        for (char16_t c : characters)
            EXPECT_TRUE(painted.Covers(Utf8(c))) << name << " the pixel font lacks '" << Utf8(c) << "'";
        auto paintedBody = [&](char16_t c) {
            Paint::CCanvas canvas(painted.CellWidth() * 2 + 8, painted.CellHeight() * 4);
            painted.Draw(canvas, Utf8(c), 4, float(painted.CellHeight()) * 2, 2.0f, Paint::Hex(0xffffff));
            return BodyRows(canvas.Width(), canvas.Height(), [&](int x, int y) { return canvas.At(x, y).a > 0.5f; });
        };
        for (char16_t c : capitals)
            EXPECT_EQ(paintedBody(c), paintedBody(u'A')) << name << ": the painted '" << Utf8(c) << "' stands on other rows than 'A'";
    }
    EXPECT_EQ(languages, (std::set<std::string>{"EN", "DE"}));
}

TEST_F(DataSetScreens, TheHeadsUpDisplayKeepsEveryGaugeOnTheScreenAndLabelsThem)
{
    const std::map<std::string, SLayoutObject> game = Layout(Files() + "/place/game.place");
    const std::map<std::string, DrawnPictures::SStatement> statements = DrawnPictures::Statements(Source("spr/game.txt"));
    for (const auto& [name, object] : game)
        if (name.rfind("top_menu/", 0) == 0)
        {
            EXPECT_TRUE(object.m_Box.InsideScreen()) << name << " at " << object.m_Box;
        }
    auto box = [&](const std::string& name) { return game.at("top_menu/" + name).m_Box; };
    auto size = [&](const std::string& sprite) {
        EXPECT_TRUE(statements.count(sprite)) << sprite;
        return statements.count(sprite) ? std::make_pair(statements.at(sprite).m_nWidth, statements.at(sprite).m_nHeight)
                                        : std::pair<int, int>();
    };
    // The statue, centred on "budda".
    for (const char* lama : {"lama1", "lama2"})
    {
        const SBox budda = box("budda");
        const auto [w, h] = size(lama);
        const SBox drawn{budda.m_nLeft + budda.m_nWidth / 2 - w / 2, budda.m_nTop + budda.m_nHeight / 2 - h / 2, w, h};
        EXPECT_TRUE(drawn.InsideScreen()) << lama << " at " << drawn;
    }
    // The clock at its top-left; its fill level y runs over the fill area, the spark riding on it
    // and the fill drawn from the level down.
    const SBox clock = box("time_indicator"), fill = box("time_indicator_fill_area");
    for (const char* sprite : {"time_indicator", "time_indicator_low"})
    {
        const auto [w, h] = size(sprite);
        EXPECT_TRUE((SBox{clock.m_nLeft, clock.m_nTop, w, h}.InsideScreen())) << sprite;
    }
    EXPECT_TRUE(fill.m_nLeft >= clock.m_nLeft && fill.m_nTop >= clock.m_nTop && fill.Right() <= clock.Right() &&
                fill.Bottom() <= clock.Bottom())
        << fill;
    const auto [sparkWidth, sparkHeight] = size("time_anim");
    const auto [lineWidth, lineHeight] = size("time_line");
    for (int y = fill.m_nTop; y <= fill.Bottom(); ++y)
    {
        const SBox spark{clock.m_nLeft + 15, y + 5 - sparkHeight, sparkWidth, sparkHeight};
        EXPECT_TRUE(spark.InsideScreen()) << "the spark at " << spark;
        // The fill's rows lie as the clock's: those above the level are skipped.
        const int skipped = y - clock.m_nTop;
        const SBox line{clock.m_nLeft, y, lineWidth, std::max(0, lineHeight - skipped)};
        EXPECT_TRUE(line.InsideScreen()) << "the fill at " << line;
    }
    // The paintings of the clock draw their tube around the fill area.
    const std::string fillKey = "fill=" + std::to_string(fill.m_nLeft - clock.m_nLeft) + "," +
                                std::to_string(fill.m_nTop - clock.m_nTop) + "," + std::to_string(fill.m_nWidth) + "," +
                                std::to_string(fill.m_nHeight);
    for (const char* sprite : {"time_indicator ", "time_indicator_low ", "time_line "})
    {
        const std::string source = Source("spr/game.txt");
        const size_t line = source.find("painting " + std::string(sprite));
        EXPECT_TRUE(line != std::string::npos &&
                    source.substr(line, source.find('\n', line) - line).find(fillKey) != std::string::npos)
            << sprite << fillKey;
    }
    const auto [gaugeWidth, gaugeHeight] = size("tool_indicator");
    EXPECT_TRUE((SBox{box("tool_indicator").m_nLeft, box("tool_indicator").m_nTop, gaugeWidth, gaugeHeight}.InsideScreen()));

    // The top bar is a language's picture with a label over the lives, the relic gauge and the
    // clock; the labels are the language's words.
    EXPECT_EQ(game.at("top_menu/top_menu_bg").m_Sprite, "spr/locale.spr:hud");
    const std::string bar = Source("lang/spr/locale.txt");
    const std::map<std::string, std::string> labelled = {
        {"HUD_LIVES", "life_count"}, {"HUD_RELICS", "tool_indicator"}, {"HUD_TIME", "time_indicator"}};
    const SDrawn english = Drawing(Work() + "/EN/locale_hud.png");
    const SDrawn german = Drawing(Work() + "/DE/locale_hud.png");
    for (const auto& [label, gauge] : labelled)
    {
        std::smatch match;
        ASSERT_TRUE(std::regex_search(bar, match, std::regex(label + "@([0-9]+),([0-9]+),([0-9]+),([0-9]+)"))) << label;
        const SBox place{std::stoi(match[1]), std::stoi(match[2]), std::stoi(match[3]), std::stoi(match[4])};
        const SBox target = box(gauge);
        const int centre = target.m_nLeft + target.m_nWidth / 2;
        EXPECT_TRUE(centre >= place.m_nLeft && centre < place.Right() && place.Bottom() <= target.m_nTop + 2)
            << label << " at " << place << " over " << gauge << " at " << target;
        EXPECT_NE(Strings("EN").at(label), Strings("DE").at(label));
        EXPECT_GT(english.Difference(german, 0, 0, 800, 64, place.m_nLeft, place.m_nTop, place.Right(), place.Bottom()), 1.0)
            << label;
    }
}

TEST_F(DataSetScreens, TheSixWallpapersAreSixPictures)
{
    const SDrawn wallpapers = Drawing(Work() + "/mainmenu_wallpapers.png");
    ASSERT_EQ(DrawnPictures::Statements(Source("spr/mainmenu.txt"))["wallpapers"].m_nFrames, 6);
    for (int a = 0; a < 6; ++a)
        for (int b = a + 1; b < 6; ++b)
            EXPECT_GT(wallpapers.Difference(wallpapers, a, b, 400, 300, 0, 0, 400, 300), 12.0) << a << " and " << b;
}

// Every room's picture, of every pack, can be laid by sight: shown as the room shows it (each tile
// out of place in its frame, the preview beside it), each piece is read as the part of the preview
// it shows and clearly unlike every other part; and the wall's two frames, the wall under the tiles
// and the picture the pieces are cut from, are one picture.
TEST_F(DataSetScreens, EveryRoomsPiecesAreToldApartByThePreview)
{
    const auto game = DrawnPictures::Statements(Source("spr/game.txt"));
    const int tile = game.at("room_tile").m_nWidth;
    const SDrawn frames = Drawing(Work() + "/game_room_tile.png");
    for (int pack = 1; pack <= 3; ++pack)
    {
        const std::string library = "level" + std::to_string(pack);
        const auto statements = DrawnPictures::Statements(Source("spr/" + library + ".txt"));
        EXPECT_TRUE(statements.count("room_tiles1")) << library;
        for (int n = 1; statements.count("room_tiles" + std::to_string(n)); ++n)
        {
            const std::string name = library + " room_tiles" + std::to_string(n);
            const DrawnPictures::SStatement& wallStatement = statements.at("room_tiles" + std::to_string(n));
            const DrawnPictures::SStatement& previewStatement = statements.at("room_tiles_preview" + std::to_string(n));
            ASSERT_EQ(wallStatement.m_nFrames, 2) << name;
            ASSERT_EQ(previewStatement.m_nFrames, 2) << name;
            const int size = wallStatement.m_nWidth, small = previewStatement.m_nWidth, grid = size / tile;
            const SDrawn wall = Drawing(Work() + "/" + library + "_room_tiles" + std::to_string(n) + ".png");
            const SDrawn preview = Drawing(Work() + "/" + library + "_room_tiles_preview" + std::to_string(n) + ".png");
            EXPECT_LT(wall.Difference(wall, 0, 1, size, size, 0, 0, size, size), 0.5) << name;
            // The room: the wall's pieces in their frames at the left, the preview at the right.
            const int width = size + 16 + small;
            std::vector<uint32_t> screen(size_t(width) * size_t(size), 0);
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    screen[size_t(y) * size_t(width) + size_t(x)] = DrawnPictures::Over(
                        DrawnPictures::Over(0, wall.At(1, size, size, x, y)), frames.At(1, tile, tile, x % tile, y % tile));
            for (int y = 0; y < small; ++y)
                for (int x = 0; x < small; ++x)
                    screen[size_t(y) * size_t(width) + size_t(size + 16 + x)] =
                        DrawnPictures::Over(0, preview.At(0, small, small, x, y));
            RoomSight::SLayout layout;
            layout.m_nScreenWidth = width;
            layout.m_nTileWidth = layout.m_nTileHeight = tile;
            layout.m_nColumns = layout.m_nRows = grid;
            layout.m_nPreviewLeft = size + 16;
            layout.m_nPreviewWidth = layout.m_nPreviewHeight = small;
            const RoomSight::SReading reading = RoomSight::Read(screen, layout);
            for (int cell = 0; cell < grid * grid; ++cell)
            {
                EXPECT_EQ(reading.m_Homes[size_t(cell)], cell) << name << ": piece " << cell << " is read as another";
                double unlike = 255.0;
                for (int other = 0; other < grid * grid; ++other)
                    if (other != cell)
                        unlike = std::min(unlike, reading.m_Costs[size_t(cell)][size_t(other)]);
                EXPECT_LT(reading.m_Costs[size_t(cell)][size_t(cell)], 4.0)
                    << name << ": the preview shows piece " << cell << " otherwise";
                EXPECT_GT(unlike - reading.m_Costs[size_t(cell)][size_t(cell)], 6.0)
                    << name << ": piece " << cell << " is hard to tell from another part of the preview";
            }
        }
    }
}

namespace
{

bool Overlap(const SBox& a, const SBox& b)
{
    return a.m_nLeft < b.Right() && b.m_nLeft < a.Right() && a.m_nTop < b.Bottom() && b.m_nTop < a.Bottom();
}

// The rectangles "x,y,w,h" listed under a key of a painting statement (labels: "ID@x,y,w,h").
std::vector<SBox> PaintedBoxes(const std::string& source, const std::string& painting, const std::string& key)
{
    std::vector<SBox> boxes;
    const size_t line = source.find("painting " + painting + " ");
    if (line == std::string::npos)
        return boxes;
    const std::string statement = source.substr(line, source.find('\n', line) - line);
    std::smatch list;
    if (!std::regex_search(statement, list, std::regex(" " + key + "=([^ ]+)")))
        return boxes;
    const std::string items = list[1];
    const std::regex box("(?:^|[;@])(-?[0-9]+),(-?[0-9]+),([0-9]+),([0-9]+)");
    for (auto match = std::sregex_iterator(items.begin(), items.end(), box); match != std::sregex_iterator(); ++match)
        boxes.push_back({std::stoi((*match)[1]), std::stoi((*match)[2]), std::stoi((*match)[3]), std::stoi((*match)[4])});
    return boxes;
}

double Luminance(const uint8_t* pixel)
{
    return 0.3 * pixel[0] + 0.59 * pixel[1] + 0.11 * pixel[2];
}

} // namespace

TEST_F(DataSetScreens, TheToolSlotsLieSideBySideInTheBarsFrameAndTheFillLineOverEachSlot)
{
    const std::map<std::string, SLayoutObject> game = Layout(Files() + "/place/game.place");
    const std::map<std::string, DrawnPictures::SStatement> figures = DrawnPictures::Statements(Source("spr/figures.txt"));
    // The bar's frame is the hole of the top bar's picture over "bonus_bg".
    const SBox frame = game.at("top_menu/bonus_bg").m_Box;
    const std::vector<SBox> holes = PaintedBoxes(Source("lang/spr/locale.txt"), "hud", "holes");
    ASSERT_FALSE(holes.empty());
    EXPECT_TRUE(holes[0].m_nLeft == frame.m_nLeft && holes[0].m_nTop == frame.m_nTop &&
                holes[0].m_nWidth == frame.m_nWidth && holes[0].m_nHeight == frame.m_nHeight)
        << holes[0] << " and " << frame;
    EXPECT_LE(frame.Bottom(), 64 - 6) << "the frame reaches the bar's rim";
    // Slot q's picture "bonus_b<q>" is drawn at the top-left of its place "bonus<q+1>" in its own
    // size, and so is the full slot's picture at "bonus<q+1>_a"; the super bonuses rest in the
    // places "bonus9" and "bonus10".
    std::vector<std::pair<std::string, SBox>> places;
    const DrawnPictures::SStatement line = figures.at("bonus_b_line");
    const SDrawn linePicture = Drawing(Work() + "/figures_bonus_b_line.png");
    for (int q = 0; q < 10; ++q)
    {
        const std::string sprite = "bonus_b" + std::to_string(q);
        ASSERT_TRUE(figures.count(sprite)) << sprite;
        const DrawnPictures::SStatement picture = figures.at(sprite);
        for (const std::string suffix : {"", "_a"})
        {
            const std::string name = "bonus" + std::to_string(q + 1) + suffix;
            const SLayoutObject& place = game.at("top_menu/" + name);
            EXPECT_EQ(place.m_Sprite, "spr/figures.spr:" + sprite) << name;
            EXPECT_TRUE(place.m_Box.m_nWidth == picture.m_nWidth && place.m_Box.m_nHeight == picture.m_nHeight)
                << name << " " << place.m_Box << " shows " << sprite << " of " << picture.m_nWidth << "x"
                << picture.m_nHeight;
            EXPECT_TRUE(place.m_Box.m_nLeft >= frame.m_nLeft && place.m_Box.m_nTop >= frame.m_nTop &&
                        place.m_Box.Right() <= frame.Right() && place.m_Box.Bottom() <= frame.Bottom())
                << name << " at " << place.m_Box << " leaves the frame " << frame;
        }
        places.emplace_back(sprite, game.at("top_menu/bonus" + std::to_string(q + 1)).m_Box);
        if (q >= 8)
            continue;
        // The fill line of a slot: its columns 0 to 40 from two columns left of x0 = left +
        // width / 2 - 20, its last two columns from x0 + 39; every column it shows lies over the
        // slot.
        const SBox slot = places.back().second;
        const int x0 = slot.m_nLeft + picture.m_nWidth / 2 - 20;
        for (int c = 0; c < line.m_nWidth; ++c)
        {
            int x = x0 - 2 + c;
            if (c > 40 && c < line.m_nWidth - 2)
                continue;
            if (c > 40)
                x = x0 + 39 + (c - (line.m_nWidth - 2));
            for (int y = 0; y < line.m_nHeight; ++y)
                if (linePicture.At(0, line.m_nWidth, line.m_nHeight, c, y)[3] > 16)
                {
                    EXPECT_TRUE(x >= slot.m_nLeft && x < slot.Right()) << sprite << ": the fill line's column " << c
                                                                       << " at " << x << " beside " << slot;
                    break;
                }
        }
    }
    for (size_t a = 0; a < places.size(); ++a)
        for (size_t b = a + 1; b < places.size(); ++b)
            EXPECT_FALSE(Overlap(places[a].second, places[b].second))
                << places[a].first << " at " << places[a].second << " and " << places[b].first << " at " << places[b].second;
}

TEST_F(DataSetScreens, AToolSlotShowsHowFullItIs)
{
    // The display shows a slot's empty frame above its fill level and the filled frame (the full
    // one once the tool is made) below it: the frames share their clear top and bottom rows, the
    // filled inside is far brighter than the empty one, and the full slot stands out again.
    const std::map<std::string, DrawnPictures::SStatement> figures = DrawnPictures::Statements(Source("spr/figures.txt"));
    for (int q = 0; q < 8; ++q)
    {
        const std::string sprite = "bonus_b" + std::to_string(q);
        const int w = figures.at(sprite).m_nWidth, h = figures.at(sprite).m_nHeight;
        const SDrawn slot = Drawing(Work() + "/figures_" + sprite + ".png");
        for (int frame : {0, 1, 3})
            for (int y : {0, 1, h - 2, h - 1})
                for (int x = 0; x < w; ++x)
                    EXPECT_LT(slot.At(frame, w, h, x, y)[3], 8) << sprite << " frame " << frame << " row " << y;
        auto inside = [&](int frame) {
            double sum = 0;
            int count = 0;
            for (int y = 8; y < h - 8; ++y)
                for (int x = 6; x < w - 6; ++x, ++count)
                    sum += Luminance(slot.At(frame, w, h, x, y));
            return sum / count;
        };
        EXPECT_GT(inside(1), inside(0) + 60) << sprite << ": filled " << inside(1) << ", empty " << inside(0);
        EXPECT_GT(slot.Difference(slot, 3, 1, w, h, 0, 2, w, h - 2), 8.0) << sprite << ": full looks filling";
    }
}

TEST_F(DataSetScreens, TheWaitingRelicAndThePacksRelicsCoverNoGauge)
{
    const std::map<std::string, SLayoutObject> game = Layout(Files() + "/place/game.place");
    // What the relic and its pieces must leave uncovered: the top bar's gauges and their labels,
    // the tool bar, the statue, and the menu of the bottom bar.
    std::vector<std::pair<std::string, SBox>> gauges;
    for (const char* name : {"bonus_bg", "life", "life_count", "tool_indicator", "tool_indicator_percent",
                             "time_indicator", "level_title", "level_number_area", "score_title", "score_area", "budda"})
        gauges.emplace_back(name, game.at(std::string("top_menu/") + name).m_Box);
    for (const SBox& label : PaintedBoxes(Source("lang/spr/locale.txt"), "hud", "labels"))
        gauges.emplace_back("a label", label);
    gauges.emplace_back("the menu", game.at("top_menu_dlg/top_menu_dlg").m_Box);
    // The relic waits for its last piece centred on "tool_pos", where the pieces fly.
    const SBox pos = game.at("top_menu/tool_pos").m_Box;
    const int cx = pos.m_nLeft + pos.m_nWidth / 2, cy = pos.m_nTop + pos.m_nHeight / 2;
    const std::vector<SBox> windows = PaintedBoxes(Source("spr/game.txt"), "bottom_menu", "holes");
    const SDrawn bottom = Drawing(Work() + "/game_bottom_menu.png");
    const SBox bar = game.at("bottom_menu/bottom_menu").m_Box;
    for (int pack = 1; pack <= 3; ++pack)
    {
        const std::string library = "spr/level" + std::to_string(pack) + ".txt";
        const std::map<std::string, DrawnPictures::SStatement> relics = DrawnPictures::Statements(Source(library));
        const std::map<std::string, SLayoutObject> level = Layout(Files() + "/place/level" + std::to_string(pack) + ".place");
        for (const auto& [name, object] : level)
        {
            if (name.rfind("relic_tiles/", 0) != 0)
                continue;
            const std::string relic = name.substr(12);
            ASSERT_TRUE(relics.count(relic)) << library << " " << relic;
            const DrawnPictures::SStatement& picture = relics.at(relic);
            // A relic flies on its first frame and rests on its second.
            EXPECT_GE(picture.m_nFrames, 2) << library << " " << relic;
            const SBox waiting{cx - picture.m_nWidth / 2, cy - picture.m_nHeight / 2, picture.m_nWidth, picture.m_nHeight};
            const SBox resting = object.m_Box;
            for (const auto& [what, box] : {std::make_pair("waiting", waiting), std::make_pair("resting", resting)})
            {
                EXPECT_TRUE(box.InsideScreen()) << library << " " << relic << " " << what << " at " << box;
                for (const auto& [gauge, place] : gauges)
                    EXPECT_FALSE(Overlap(box, place))
                        << library << " " << relic << " " << what << " at " << box << " covers " << gauge << " at " << place;
            }
            // The bottom bar is laid over the field and the relics resting in their places: a
            // window of it shows each.
            const int x = resting.m_nLeft + resting.m_nWidth / 2 - bar.m_nLeft, y = resting.m_nTop + resting.m_nHeight / 2 - bar.m_nTop;
            ASSERT_TRUE(x >= 0 && y >= 0 && x < bottom.m_nWidth && y < bottom.m_nHeight) << relic << " at " << resting;
            EXPECT_EQ(bottom.At(0, bottom.m_nWidth, bottom.m_nHeight, x, y)[3], 0)
                << library << " " << relic << ": the bottom bar covers its place " << resting;
        }
    }
    EXPECT_FALSE(windows.empty());
}

TEST_F(DataSetScreens, NoPictureOfThePlayScreenIsALabelledStandIn)
{
    // The field's, the play screen's and the packs' pictures are drawn as what they show: none is
    // a plain shape with letters on it, every relic is drawn as a relic (the tools found on the way
    // as themselves) and every room as a picture.
    for (const char* library : {"spr/figures.txt", "spr/game.txt", "spr/level1.txt", "spr/level2.txt", "spr/level3.txt",
                                "test/spr/level1.txt"})
    {
        std::istringstream lines(Source(library));
        for (std::string line; std::getline(lines, line);)
        {
            std::istringstream in(line);
            std::string keyword, name;
            in >> keyword >> name;
            if (keyword != "sprite")
                continue;
            std::string shape;
            for (std::string word; in >> word;)
            {
                if (word.rfind("label=", 0) == 0)
                {
                    EXPECT_EQ(word, "label=_") << library << ": " << line;
                }
                if (word.rfind("shape=", 0) == 0)
                    shape = word.substr(6);
            }
            if (name.rfind("relic", 0) == 0)
            {
                EXPECT_TRUE(shape == "relic" || shape == "breaker" || shape == "match") << library << ": " << line;
            }
            if (name.rfind("room_tiles", 0) == 0)
            {
                EXPECT_EQ(shape, "mural") << library << ": " << line;
            }
        }
    }
}

TEST_F(DataSetScreens, EveryBorderPieceStaysOnItsCellWhenTheFieldTurnsIt)
{
    // The level build serves a border mask by a base piece turned by n quarter turns (clockwise on
    // the screen) about the cell's centre, the mask rotated right by 2n bits being the base's. On a
    // cell wider than high a turned piece reaches past the cell: there it may only lie under a
    // field cell, which is drawn over it.
    const std::map<std::string, DrawnPictures::SStatement> figures = DrawnPictures::Statements(Source("spr/figures.txt"));
    int pieces = 0;
    for (const auto& [name, statement] : figures)
    {
        if (name.rfind("corner_1_", 0) != 0)
            continue;
        ++pieces;
        const std::string digits = name.substr(9);
        int base = 0;
        for (int k = 0; k < 8; ++k)
            base |= digits[size_t(k)] == '1' ? 1 << k : 0;
        const int w = statement.m_nWidth, h = statement.m_nHeight;
        const SDrawn piece = Drawing(Work() + "/figures_" + name + ".png");
        // The neighbours by their offset: left, up-left, up, up-right, right, down-right, down,
        // down-left.
        const int offsets[8][2] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}};
        for (int n = 0; n < 4; ++n)
        {
            const int mask = ((base << (2 * n)) | (base >> (8 - 2 * n))) & 0xFF;
            int stray = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                {
                    if (piece.At(0, w, h, x, y)[3] < 32)
                        continue;
                    float u = float(x) + 0.5f - float(w) / 2, v = float(y) + 0.5f - float(h) / 2;
                    for (int turn = 0; turn < n; ++turn)
                    {
                        const float t = u;
                        u = -v;
                        v = t;
                    }
                    const int dx = u < -float(w) / 2 ? -1 : u > float(w) / 2 ? 1 : 0;
                    const int dy = v < -float(h) / 2 ? -1 : v > float(h) / 2 ? 1 : 0;
                    if (dx == 0 && dy == 0)
                        continue;
                    for (int k = 0; k < 8; ++k)
                        if (offsets[k][0] == dx && offsets[k][1] == dy && !(mask & (1 << k)))
                            ++stray;
                }
            EXPECT_EQ(stray, 0) << name << " turned " << n << " times shows " << stray
                                << " pixels on cells outside the field";
        }
    }
    EXPECT_EQ(pieces, 13);
}

namespace
{

// The manifest's rectangles of a kind ("dialog" with its layout, "differs", "animated") on a
// screen or in a layout: each with its name or what it says.
std::vector<std::pair<std::string, SBox>> ManifestBoxes(const std::string& manifest, const std::string& kind,
                                                        const std::string& where)
{
    std::vector<std::pair<std::string, SBox>> boxes;
    std::istringstream lines(manifest);
    for (std::string line; std::getline(lines, line);)
    {
        std::istringstream words(line);
        std::string keyword, name;
        words >> keyword >> name;
        if (keyword != kind)
            continue;
        SBox box;
        if (kind == "dialog")
        {
            std::string place, cls;
            words >> place >> cls >> box.m_nLeft >> box.m_nTop >> box.m_nWidth >> box.m_nHeight;
            if (place == where)
                boxes.emplace_back(name, box);
        }
        else if (name == where)
        {
            words >> box.m_nLeft >> box.m_nTop >> box.m_nWidth >> box.m_nHeight;
            std::string what;
            std::getline(words >> std::ws, what);
            boxes.emplace_back(what, box);
        }
    }
    return boxes;
}

// The fields of a pack's levels that fit the play area, centred on the layout's inner view (the
// view opens on a field where its walker starts, lower down on the shipped levels, and moves it up
// only as far as she walks down). Read from the level boards of the folders, the later one's board
// of a level taking the place of the earlier one's.
std::vector<std::pair<std::string, SBox>> FittingFields(const std::vector<std::string>& folders, int pack,
                                                        const SBox& inner)
{
    std::map<std::string, std::string> boards;
    for (const std::string& folder : folders)
    {
        if (!std::filesystem::is_directory(folder))
            continue;
        const std::string prefix = "level" + std::to_string(pack) + "-";
        for (const auto& entry : std::filesystem::directory_iterator(folder))
        {
            const std::string name = entry.path().filename().string();
            if (name.rfind(prefix, 0) == 0 && entry.path().extension() == ".txt")
                boards[name] = ReadFile(entry.path().string());
        }
    }
    std::vector<std::pair<std::string, SBox>> fields;
    for (const auto& [name, board] : boards)
    {
        const DataSetFiles::SBoardSize size = DataSetFiles::BoardSize(board);
        const int width = size.m_nColumns * size.m_nCellWidth, height = size.m_nRows * size.m_nCellHeight;
        const SBox field{inner.m_nLeft + inner.m_nWidth / 2 - width / 2, inner.m_nTop + inner.m_nHeight / 2 - height / 2,
                         width, height};
        if (field.m_nWidth > 0 && field.m_nHeight > 0 && field.InsideScreen())
            fields.emplace_back(name, field);
    }
    return fields;
}

// A pack's scenery: the shipped layout of each pack, and the test variant's of the first pack,
// which the end-to-end flows play.
struct SScenery
{
    std::string m_Name;
    int m_nPack = 0;
    std::map<std::string, SLayoutObject> m_Layout;
    // Where the boards of its levels lie, in the order the set reads them.
    std::vector<std::string> m_LevelFolders;
    // The shipped set's, whose pictures the suite drew.
    bool m_bShipped = true;
};

std::vector<SScenery> Sceneries(const std::string& files)
{
    const std::string sources = std::string(MORAVEL_SOURCE_DIR) + "/data/game";
    std::vector<SScenery> sceneries;
    for (int pack = 1; pack <= 3; ++pack)
        sceneries.push_back({"level" + std::to_string(pack), pack,
                             Layout(files + "/place/level" + std::to_string(pack) + ".place"), {sources + "/levels"}});
    const std::vector<uint8_t> test = PlaceBuild::BuildPlace(ReadFile(sources + "/test/place/level1.txt"));
    sceneries.push_back({"the test variant's level1", 1, LayoutOf(std::string(test.begin(), test.end())),
                         {sources + "/levels", sources + "/test/levels"}, false});
    return sceneries;
}

} // namespace

TEST_F(DataSetScreens, ThePacksRelicStandsInTheSceneryClearOfTheFieldTheWordsAndTheDialogs)
{
    // The play screen draws the relic with its scenery, under the field, the bars, the words over
    // its middle and its dialogs: it stands where none of them covers it, nor it any of them.
    const std::map<std::string, SLayoutObject> game = Layout(Files() + "/place/game.place");
    const std::string manifest = ReadFile(Manifest());
    std::vector<std::pair<std::string, SBox>> above = ManifestBoxes(manifest, "dialog", "place/game.place");
    ASSERT_GE(above.size(), 3u);
    for (const char* view : {"scroll/inner_scroll", "scroll/outer_scroll"})
        above.emplace_back(std::string("the field's view ") + view, game.at(view).m_Box);
    // Each word swollen to the most it grows, centred on the screen's centre.
    const SStartFont font = StartFont();
    for (const char* language : LANGUAGES)
        for (const char* id : END_WORDS)
        {
            const std::string word = Strings(language).at(id);
            const size_t letters = Paint::Decode(word).size();
            const double scale = WordSize(letters) * 1.4;
            const int width = int(std::ceil(double(letters) * std::max(font.m_nAdvance, font.m_nPictureWidth) * scale));
            const int height = int(std::ceil(font.m_nPictureHeight * scale));
            above.emplace_back(std::string(language) + " '" + word + "'", SBox{400 - width / 2, 300 - height / 2, width, height});
        }
    const std::vector<std::pair<std::string, SBox>> bars = {{"the top bar", game.at("top_menu/top_menu_bg").m_Box},
                                                           {"the bottom bar", game.at("bottom_menu/bottom_menu").m_Box}};
    for (const SScenery& scenery : Sceneries(Files()))
    {
        SCOPED_TRACE(scenery.m_Name);
        ASSERT_TRUE(scenery.m_Layout.count("relic/relic"));
        const SBox relic = scenery.m_Layout.at("relic/relic").m_Box;
        EXPECT_TRUE(relic.InsideScreen()) << relic;
        for (const auto& [bar, box] : bars)
            EXPECT_FALSE(Overlap(relic, box)) << "the relic at " << relic << " lies under " << bar << " at " << box;
        // It slides in from its own width to the left as a level first opens.
        const SBox sliding{relic.m_nLeft - relic.m_nWidth, relic.m_nTop, 2 * relic.m_nWidth, relic.m_nHeight};
        std::vector<std::pair<std::string, SBox>> clear = above;
        const std::vector<std::pair<std::string, SBox>> fields =
            FittingFields(scenery.m_LevelFolders, scenery.m_nPack, game.at("scroll/inner_scroll").m_Box);
        EXPECT_FALSE(fields.empty());
        for (const auto& [level, field] : fields)
            clear.emplace_back("the field of " + level, field);
        for (const auto& [what, box] : clear)
            EXPECT_FALSE(Overlap(sliding, box)) << "the relic at " << relic << " meets " << what << " at " << box;
    }
}

TEST_F(DataSetScreens, TheMainMenuAndEveryPacksSceneryHaveCloudsDriftingOverTheSkyMaskedFromTheDriverComparison)
{
    // The hardware drivers draw the clouds, the software driver none: the manifest's regions that
    // differ by driver cover every row a cloud drifts along over the whole width of the screen,
    // but where a dialog of the idle screen lies over it.
    const std::string manifest = ReadFile(Manifest());
    const std::map<std::string, SLayoutObject> game = Layout(Files() + "/place/game.place");
    struct SScreen
    {
        std::string m_Name, m_Screen, m_Library;
        std::map<std::string, SLayoutObject> m_Layout;
        // Rows the clouds keep clear of, across the screen.
        std::vector<std::pair<std::string, SBox>> m_Clear;
        // What lies over the clouds on the compared idle screen, less the edges through which they show.
        std::vector<SBox> m_Over;
        bool m_bDrawn = true;
    };
    std::vector<SScreen> screens;
    const std::map<std::string, SLayoutObject> menu = Layout(Files() + "/place/mainmenu.place");
    SBox dialog = ManifestBoxes(manifest, "dialog", "place/mainmenu.place").at(0).second;
    ASSERT_EQ(ManifestBoxes(manifest, "dialog", "place/mainmenu.place").at(0).first, "mainmenu_dlg");
    dialog = {dialog.m_nLeft + 6, dialog.m_nTop + 12, dialog.m_nWidth - 12, dialog.m_nHeight - 24};
    screens.push_back({"the main menu", "mainmenu", "spr/mainmenu.spr", menu,
                       {{"the welcome line", menu.at("front/player_name").m_Box}}, {dialog}});
    for (const SScenery& scenery : Sceneries(Files()))
    {
        SScreen screen{scenery.m_Name, "game", "spr/level" + std::to_string(scenery.m_nPack) + ".spr", scenery.m_Layout,
                       FittingFields(scenery.m_LevelFolders, scenery.m_nPack, game.at("scroll/inner_scroll").m_Box), {}};
        screen.m_Clear.emplace_back("the top bar", game.at("top_menu/top_menu_bg").m_Box);
        screen.m_bDrawn = scenery.m_bShipped;
        screens.push_back(screen);
    }
    for (const SScreen& screen : screens)
    {
        SCOPED_TRACE(screen.m_Name);
        std::vector<SBox> masked;
        for (const auto& [what, box] : ManifestBoxes(manifest, "differs", screen.m_Screen))
            if (box.m_nWidth < 800 || box.m_nHeight < 600)
                masked.push_back(box);
        masked.insert(masked.end(), screen.m_Over.begin(), screen.m_Over.end());
        std::set<float> speeds;
        int clouds = 0;
        for (const auto& [name, cloud] : screen.m_Layout)
        {
            if (name.rfind("clouds/", 0) != 0)
                continue;
            ++clouds;
            const SBox box = cloud.m_Box;
            ASSERT_TRUE(cloud.m_Velocity) << name;
            // Slow enough to follow, and each at its own speed.
            EXPECT_TRUE(std::fabs(*cloud.m_Velocity) >= 2.0f && std::fabs(*cloud.m_Velocity) <= 30.0f)
                << name << " drifts at " << *cloud.m_Velocity;
            speeds.insert(*cloud.m_Velocity);
            ASSERT_EQ(cloud.m_Sprite.rfind(screen.m_Library + ":", 0), 0u) << name << " shows " << cloud.m_Sprite;
            EXPECT_TRUE(box.InsideScreen()) << name << " at " << box;
            const SBox row{0, box.m_nTop, 800, box.m_nHeight};
            for (const auto& [what, clear] : screen.m_Clear)
                EXPECT_FALSE(Overlap(row, SBox{0, clear.m_nTop, 800, clear.m_nHeight}))
                    << name << " at " << box << " drifts over " << what << " at " << clear;
            int open = 0;
            for (int y = box.m_nTop; y < box.Bottom(); ++y)
                for (int x = 0; x < 800; ++x)
                    open += std::none_of(masked.begin(), masked.end(), [&](const SBox& mask) {
                        return x >= mask.m_nLeft && x < mask.Right() && y >= mask.m_nTop && y < mask.Bottom();
                    }) ? 1 : 0;
            EXPECT_EQ(open, 0) << name << " at " << box << ": pixels of its rows the comparison of the drivers sees";
            if (!screen.m_bDrawn)
                continue;
            // A cloud's picture: soft puffs, clear round its edge and its corners.
            const std::string sprite = cloud.m_Sprite.substr(cloud.m_Sprite.find(':') + 1);
            const std::string library = screen.m_Library.substr(4, screen.m_Library.size() - 8);
            const SDrawn picture = Drawing(Work() + "/" + library + "_" + sprite + ".png");
            ASSERT_EQ(picture.m_nWidth, box.m_nWidth) << name;
            ASSERT_EQ(picture.m_nHeight, box.m_nHeight) << name;
            int opaque = 0, bright = 0;
            for (int y = 0; y < picture.m_nHeight; ++y)
                for (int x = 0; x < picture.m_nWidth; ++x)
                {
                    const uint8_t* pixel = picture.At(0, picture.m_nWidth, picture.m_nHeight, x, y);
                    opaque += pixel[3] > 200 ? 1 : 0;
                    bright += pixel[3] > 200 && Luminance(pixel) > 150 ? 1 : 0;
                }
            const int area = picture.m_nWidth * picture.m_nHeight;
            EXPECT_GT(opaque, area / 5) << name;
            EXPECT_GT(bright, opaque / 3) << name;
            for (const auto& [x, y] : {std::pair<int, int>{0, 0}, {picture.m_nWidth - 1, 0}, {0, picture.m_nHeight - 1}})
                EXPECT_EQ(picture.At(0, picture.m_nWidth, picture.m_nHeight, x, y)[3], 0) << name << " at " << x << ", " << y;
        }
        EXPECT_GE(clouds, 3);
        EXPECT_EQ(int(speeds.size()), clouds);
    }
}

TEST(ScreenPainter, APaintingWhoseWordsDoNotFitOrAreMissingIsRefused)
{
    const std::string font = ReadFile(std::string(MORAVEL_SOURCE_DIR) + "/data/fonts/text.font");
    const std::map<std::string, std::string> strings = {
        {"T0", "TITLE"}, {"P0", "A SHORT PAGE."}, {"LONG", std::string(400, 'W')}, {"WIDE", std::string(60, 'W')}};
    auto paint = [&](const std::string& statement) {
        std::istringstream in(statement);
        std::vector<std::string> words;
        for (std::string word; in >> word;)
            words.push_back(word);
        return ScreenPaint::Paint(words, 7, font, strings);
    };
    const ScreenPaint::SPainting page = paint("painting frames 680 420 pages at=60,40 title=T%d text=P%d scenes=road");
    EXPECT_EQ(page.m_Picture.m_nWidth, 680);
    const struct
    {
        const char* m_pStatement;
        const char* m_pMessage;
    } cases[] = {
        {"painting frames 680 420 pages at=60,40 title=T%d text=LONG scenes=road", "does not fit"},
        {"painting frames 680 420 pages at=60,40 title=WIDE text=P%d scenes=road", "does not fit"},
        {"painting frames 680 420 pages at=60,40 title=T%d text=P1 scenes=road", "no string 'P1'"},
        {"painting frames 680 420 pages at=60,40 title=T%d text=P%d scenes=moon", "unknown scene 'moon'"},
        {"painting frames 680 420 pages frames=2 at=60,40 title=T%d text=P%d scenes=road", "one scene a frame"},
        {"painting bar 800 64 hud labels=P0@0,0,20,10 holes=0,0,1,1", "does not fit"},
        {"painting bar 800 64 sky", "unknown kind 'sky'"},
    };
    for (const auto& c : cases)
    {
        try
        {
            paint(c.m_pStatement);
            ADD_FAILURE() << c.m_pStatement;
        }
        catch (const Engine::CException& error)
        {
            const std::string message = error.GetMessage().GetString();
            EXPECT_NE(message.find(c.m_pMessage), std::string::npos) << message;
            EXPECT_EQ(message.rfind("line 7:", 0), 0u) << message;
        }
    }
}

} // namespace
