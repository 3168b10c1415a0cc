#include "tools/ContentChecker.h"

#include "animsdk/AnimFile.h"
#include "animsdk/AnimSprite.h"
#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/File.h"
#include "engine/core/FileManager.h"
#include "engine/core/MemoryFile.h"
#include "engine/core/XMLElement.h"
#include "engine/core/XMLFile.h"
#include "particles/ZeltParticleLibrary.h"
#include "tools/BuilderText.h"
#include "tools/MapBuilder.h"
#include "tools/PlaceBuilder.h"

#include "engine/scene/Scene.h"
#include "placesdk/PlaceDoc.h"
#include "placesdk/PlaceGroupObject.h"
#include "placesdk/PlaceLayer.h"
#include "placesdk/PlaceRect.h"
#include "placesdk/PlaceSpriteObject.h"
#include "placesdk/PlaceZeltObject.h"
#include "placesdk/ZeltLibrary.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

namespace ContentCheck
{
namespace
{

// The folder the game's sound bank reads its samples from.
constexpr const char* SOUND_FOLDER = "ogg/";

// The play screen's size.
constexpr float SCREEN_WIDTH = 800;
constexpr float SCREEN_HEIGHT = 600;

// The neighbour masks of the field's 13 base border tiles, digit k for neighbour k.
const char* const CORNER_MASKS[] = {"10000000", "10100000", "10010000", "01010000", "10001000",
                                    "00000100", "01000100", "10100100", "10010100", "01010100",
                                    "00101010", "10101010", "01010101"};

// An effect file's bytes as the particle library's stream.
class CByteStream : public ZeltParticles::IZeltFileIO
{
public:
    explicit CByteStream(const std::string& bytes) : m_Bytes(bytes) {}
    int Read(void* buffer, int size) override
    {
        const int count = std::max(0, std::min(size, int(m_Bytes.size()) - m_nPosition));
        std::memcpy(buffer, m_Bytes.data() + m_nPosition, size_t(count));
        m_nPosition += count;
        return count;
    }
    int Write(const void*, int) override { return 0; }
    int Seek(int offset, int origin) override
    {
        const int base = origin == 0 ? 0 : origin == 1 ? m_nPosition : int(m_Bytes.size());
        m_nPosition = std::clamp(base + offset, 0, int(m_Bytes.size()));
        return 0;
    }
    int Tell() override { return m_nPosition; }

private:
    const std::string& m_Bytes;
    int m_nPosition = 0;
};

std::unique_ptr<Engine::CXMLFile> ParseXml(std::string& bytes)
{
    Engine::CMemoryFile file(bytes.data(), int(bytes.size()));
    auto xml = std::make_unique<Engine::CXMLFile>();
    if (!xml->Parse(file) || !xml->GetRoot())
        return nullptr;
    return xml;
}

// Every element of the tree named `name`, depth first.
void Collect(const Engine::CXMLElement* element, const char* name, std::vector<const Engine::CXMLElement*>& found)
{
    if (element->GetName() == name)
        found.push_back(element);
    for (int i = 0; i < element->GetChildCount(); ++i)
        Collect(element->GetChild(i), name, found);
}

// The number in a tile's name made by `pattern` ("statue%d_m%n": the number, then the characters
// read), the whole name; 0 for another name.
int TileNumber(const std::string& tile, const char* pattern)
{
    int n = 0, length = -1;
    return std::sscanf(tile.c_str(), pattern, &n, &length) == 1 && length == int(tile.size()) ? n : 0;
}

std::string Attribute(const Engine::CXMLElement* element, const char* name)
{
    const int index = element->GetAttributes().FindAttribute(name);
    return index < 0 ? std::string() : std::string(element->GetAttributes().GetAt(index).GetValue().GetString());
}

struct SObject
{
    std::string m_Name;
    bool m_bSprite = false;
    float m_fAlpha = 1;
    // The rectangle on the screen: left, top, right, bottom (the pivot and the scale applied).
    float m_fRect[4] = {0, 0, 0, 0};
    // Custom string values: "class", "id" (as text), "text_id", "zelt_file", "zelt_emitter",
    // "visible" ("true" or "false"), "velocity" (a float's text).
    std::map<std::string, std::string> m_Values;
};

struct SPlace
{
    // Layer -> its objects in order.
    std::map<std::string, std::vector<SObject>> m_Layers;
    // Referenced sprites (file, sprite) and emitters (file, emitter).
    std::vector<std::pair<std::string, std::string>> m_Sprites;
    std::vector<std::pair<std::string, std::string>> m_Emitters;
    bool m_bEndless = false;
    bool m_bSlow = false;
};

const SObject* FindObject(const std::vector<SObject>& objects, const std::string& name)
{
    if (name == "*")
        return objects.empty() ? nullptr : &objects.front();
    for (const SObject& object : objects)
        if (object.m_Name == name)
            return &object;
    return nullptr;
}

void ReadObject(const PlaceSDK::CPlaceObject& object, SPlace& place, std::vector<SObject>& objects)
{
    SObject entry;
    entry.m_Name = object.m_Name.GetString();
    entry.m_bSprite = object.GetKind() == PlaceSDK::KIND_SPRITE;
    entry.m_fAlpha = object.m_Color.a;
    const PlaceSDK::CPlaceRect& rect = object.GetRect();
    const float width = rect.m_Size.x * rect.m_Scale.x;
    const float height = rect.m_Size.y * rect.m_Scale.y;
    entry.m_fRect[0] = rect.m_Position.x - width * rect.m_Pivot.x;
    entry.m_fRect[1] = rect.m_Position.y - height * rect.m_Pivot.y;
    entry.m_fRect[2] = entry.m_fRect[0] + width;
    entry.m_fRect[3] = entry.m_fRect[1] + height;
    const PlaceSDK::CCustomPropertyValues& values = object.GetPropertyValues();
    for (const char* name : {"class", "text_id", "zelt_file", "zelt_emitter"})
        if (const auto* value = values.FindValue<Engine::CString>(name))
            entry.m_Values[name] = value->GetValue().GetString();
    if (const auto* id = values.FindValue<int>("id"))
        entry.m_Values["id"] = std::to_string(id->GetValue());
    if (const auto* visible = values.FindValue<bool>("visible"))
        entry.m_Values["visible"] = visible->GetValue() ? "true" : "false";
    if (const auto* velocity = values.FindValue<float>("velocity"))
        entry.m_Values["velocity"] = std::to_string(velocity->GetValue());
    if (const auto* sprite = dynamic_cast<const PlaceSDK::CPlaceSpriteObject*>(&object))
        if (const SprSDK::CSprSprite* reference = sprite->GetSprite())
            place.m_Sprites.emplace_back(reference->GetFile() ? reference->GetFile()->GetName().GetString() : "",
                                         reference->GetName().GetString());
    if (const auto* zelt = dynamic_cast<const PlaceSDK::CPlaceZeltObject*>(&object))
        if (const PlaceSDK::CZeltEmitter* emitter = zelt->GetEmitter())
            place.m_Emitters.emplace_back(emitter->GetFile()->GetName().GetString(), emitter->GetName().GetString());
    objects.push_back(entry);
    if (const auto* group = dynamic_cast<const PlaceSDK::CPlaceGroupObject*>(&object))
        for (const PlaceSDK::CPlaceObject* child : group->GetChildren())
            ReadObject(*child, place, objects);
}

class CChecker
{
public:
    CChecker(const Reader& read, bool play) : m_Read(read), m_bPlay(play) {}

    const std::set<SAskedName>& GetAsked() const { return m_Asked; }

    std::vector<std::string> Run()
    {
        for (const SName& name : FixedNames())
            Ask(name.m_pFile, name.m_pKind, name.m_pName);
        Levels();
        Places();
        Fonts();
        Translations();
        Sounds();
        Splash();
        return m_Lines;
    }

private:
    void Line(const std::string& line)
    {
        if (std::find(m_Lines.begin(), m_Lines.end(), line) == m_Lines.end())
            m_Lines.push_back(line);
    }
    void Report(const std::string& file, const std::string& kind, const std::string& name)
    {
        Line(file + ": " + kind + " '" + name + "'");
    }
    void Rule(const std::string& file, const std::string& what, const std::string& where)
    {
        Line(file + ": rule '" + what + "'" + (where.empty() ? "" : " (" + where + ")"));
    }

    // The file's bytes; a missing file is reported once as the pak's and answers null.
    const std::string* File(const std::string& name)
    {
        m_Asked.insert({"Moravel.pak", "file", name});
        auto found = m_Files.find(name);
        if (found == m_Files.end())
        {
            std::string bytes;
            const bool present = m_Read(name, bytes);
            found = m_Files.emplace(name, present ? std::make_unique<std::string>(std::move(bytes)) : nullptr).first;
        }
        if (!found->second)
            Report("Moravel.pak", "file", name);
        return found->second.get();
    }

    const SPlace* Place(const std::string& name)
    {
        auto found = m_Places.find(name);
        if (found != m_Places.end())
            return found->second.get();
        std::unique_ptr<SPlace> place;
        if (const std::string* bytes = File(name))
        {
            place = std::make_unique<SPlace>();
            try
            {
                PlaceBuild::VisitPlace(std::vector<uint8_t>(bytes->begin(), bytes->end()),
                                       [&](const PlaceSDK::CPlaceDoc& document, const Engine::Scene::CScene& scene) {
                                           for (const PlaceSDK::CPlaceLayer* layer : document.GetLayers())
                                           {
                                               std::vector<SObject>& objects = place->m_Layers[layer->m_Name.GetString()];
                                               for (const PlaceSDK::CPlaceObject* object : layer->GetObjects())
                                                   ReadObject(*object, *place, objects);
                                           }
                                           const Engine::Scene::CPlaybackTime& playback = scene.m_PlaybackTime;
                                           place->m_bEndless = playback.m_bEndless;
                                           place->m_bSlow = !(playback.m_fRate > 0) || !(playback.m_fRangeEnd > playback.m_fRangeStart);
                                       });
            }
            catch (const Engine::CException& error)
            {
                Rule(name, "readable", error.GetMessage().GetString());
                place.reset();
            }
        }
        return m_Places.emplace(name, std::move(place)).first->second.get();
    }

    // The sprite library's sprites with their frame counts.
    const std::map<std::string, int>* Sprites(const std::string& name)
    {
        auto found = m_Libraries.find(name);
        if (found != m_Libraries.end())
            return found->second.get();
        std::unique_ptr<std::map<std::string, int>> sprites;
        if (const std::string* bytes = File(name))
        {
            sprites = std::make_unique<std::map<std::string, int>>();
            std::string copy = *bytes;
            Engine::CMemoryFile file(copy.data(), int(copy.size()));
            Engine::CArchive archive(file, false);
            AnimSDK::CAnimFile document;
            try
            {
                document.Read(archive);
                for (int i = 0; i < document.GetSpriteCount(); ++i)
                    (*sprites)[document.GetSprite(i)->GetName().GetString()] = document.GetSprite(i)->GetFrameCount();
            }
            catch (const Engine::CException& error)
            {
                Rule(name, "readable", error.GetMessage().GetString());
                sprites.reset();
            }
        }
        return m_Libraries.emplace(name, std::move(sprites)).first->second.get();
    }

    const Engine::CXMLElement* Xml(const std::string& name)
    {
        auto found = m_Xml.find(name);
        if (found != m_Xml.end())
            return found->second ? found->second->GetRoot() : nullptr;
        std::unique_ptr<Engine::CXMLFile> xml;
        if (const std::string* bytes = File(name))
        {
            std::string copy = *bytes;
            xml = ParseXml(copy);
            if (!xml)
                Rule(name, "readable", "not an XML document");
        }
        return m_Xml.emplace(name, std::move(xml)).first->second ? m_Xml[name]->GetRoot() : nullptr;
    }

    void Ask(const std::string& file, const std::string& kind, const std::string& name)
    {
        m_Asked.insert({file, kind, name});
        if (kind == "file")
        {
            File(name);
            return;
        }
        if (kind == "layer" || kind == "object" || kind == "sprite object" || kind == "class" || kind == "control")
        {
            const SPlace* place = Place(file);
            if (!place)
                return;
            const size_t slash = name.find('/');
            const std::string layerName = kind == "layer" ? name : name.substr(0, slash);
            const auto layer = place->m_Layers.find(layerName);
            if (layer == place->m_Layers.end())
            {
                Report(file, "layer", layerName);
                return;
            }
            const std::string rest = kind == "layer" ? std::string() : name.substr(slash + 1);
            if (kind == "object" || kind == "sprite object")
            {
                const SObject* object = FindObject(layer->second, rest);
                if (!object || (kind == "sprite object" && !object->m_bSprite))
                    Report(file, kind, name);
            }
            else if (kind == "class")
            {
                const SObject* first = FindObject(layer->second, "*");
                if (!first || !first->m_Values.count("class") || first->m_Values.at("class") != rest)
                    Report(file, kind, name);
            }
            else if (kind == "control")
            {
                // "id" or "id:class".
                const size_t colon = rest.find(':');
                const std::string id = rest.substr(0, colon);
                const auto match = std::find_if(layer->second.begin(), layer->second.end(), [&](const SObject& object) {
                    const auto value = object.m_Values.find("id");
                    return value != object.m_Values.end() && value->second == id;
                });
                if (match == layer->second.end() ||
                    (colon != std::string::npos &&
                     (!match->m_Values.count("class") || match->m_Values.at("class") != rest.substr(colon + 1))))
                    Report(file, kind, name);
            }
            return;
        }
        if (kind == "sprite")
        {
            const auto* sprites = Sprites(file);
            if (sprites && !sprites->count(name))
                Report(file, kind, name);
            return;
        }
        if (kind == "emitter")
        {
            const std::string* bytes = File(file);
            if (!bytes)
                return;
            ZeltParticles::CZeltParticleLibrary library(0);
            CByteStream stream(*bytes);
            try
            {
                std::unique_ptr<ZeltParticles::IZeltFile> effects(library.LoadZeltFileFromStream(&stream));
                if (!effects || !effects->FindEmitter(name.c_str()))
                    Report(file, kind, name);
            }
            catch (const std::exception& error)
            {
                Rule(file, "readable", error.what());
            }
            return;
        }
        const Engine::CXMLElement* root = Xml(file);
        if (!root)
            return;
        if (kind == "sound part")
        {
            std::vector<const Engine::CXMLElement*> parts;
            Collect(root, "part", parts);
            if (std::none_of(parts.begin(), parts.end(),
                             [&](const Engine::CXMLElement* part) { return Attribute(part, "name") == name; }))
                Report(file, kind, name);
        }
        else if (kind == "sound")
        {
            const size_t colon = name.find(':');
            std::vector<const Engine::CXMLElement*> parts;
            Collect(root, "part", parts);
            bool found = false;
            for (const Engine::CXMLElement* part : parts)
                if (Attribute(part, "name") == name.substr(0, colon))
                    for (int i = 0; i < part->GetChildCount(); ++i)
                        found = found || Attribute(part->GetChild(i), "id") == name.substr(colon + 1);
            if (!found)
                Report(file, kind, name);
        }
        else if (kind == "string" || kind == "font")
        {
            std::vector<const Engine::CXMLElement*> locales;
            Collect(root, "locale", locales);
            for (const Engine::CXMLElement* locale : locales)
            {
                std::vector<const Engine::CXMLElement*> entries;
                Collect(locale, kind.c_str(), entries);
                if (std::none_of(entries.begin(), entries.end(),
                                 [&](const Engine::CXMLElement* entry) { return Attribute(entry, "id") == name; }))
                    Report(file, kind, name);
            }
        }
        else if (kind == "setting" || kind == "integer")
        {
            const Engine::CXMLElement* settings = root->GetChildCount() ? root->GetChild(0) : nullptr;
            const std::string value = settings ? Attribute(settings, name.c_str()) : std::string();
            if (!settings || settings->GetAttributes().FindAttribute(name.c_str()) < 0)
                Report(file, "setting", name);
            else if ((kind == "setting") != (value.find('.') != std::string::npos))
                Rule(file, kind == "setting" ? "a float written with a point" : "an integer written without a point", name);
        }
    }

    void Levels()
    {
        const Engine::CXMLElement* root = Xml("xml/levels.xml");
        if (!root)
            return;
        std::vector<const Engine::CXMLElement*> packs;
        for (int i = 0; i < root->GetChildCount(); ++i)
            if (root->GetChild(i)->GetName() == "level")
                packs.push_back(root->GetChild(i));
        int maxPage = -1;
        for (size_t p = 0; p < packs.size(); ++p)
        {
            const Engine::CXMLElement* pack = packs[p];
            const std::string where = "pack " + std::to_string(p + 1);
            if (std::atof(Attribute(pack, "tool_hint_period").c_str()) <= 0)
                Rule("xml/levels.xml", "tool_hint_period > 0", where);
            Ask("sound.xml", "sound", "game:" + Attribute(pack, "anim_fx"));
            std::vector<const Engine::CXMLElement*> pages;
            Collect(pack, "page", pages);
            if (pages.empty())
                Rule("xml/levels.xml", "a page in every pack", where);
            for (const Engine::CXMLElement* page : pages)
                maxPage = std::max(maxPage, std::atoi(page->GetText().GetString()));
            std::vector<const Engine::CXMLElement*> levels;
            for (int i = 0; i < pack->GetChildCount(); ++i)
                if (pack->GetChild(i)->GetName() == "sub-level")
                    levels.push_back(pack->GetChild(i));
            if (levels.empty() && p + 1 < packs.size())
                Rule("xml/levels.xml", "levels in every pack but the last", where);
            if (levels.empty())
                continue;
            const std::string number = std::to_string(p + 1);
            const std::string library = "spr/level" + number + ".spr";
            const std::string scenery = "place/level" + number + ".place";
            for (const char* layer : {"background", "relic", "relic_tiles", "relic_done", "anim", "anim2"})
                Ask(scenery, "layer", layer);
            Ask(scenery, "object", "relic/relic");
            Ask(scenery, "object", "relic_done/relic_done");
            // The border tiles of the pack's corner set: the field makes every other one from these.
            for (const char* mask : CORNER_MASKS)
                Ask("spr/figures.spr", "sprite", "corner_" + Attribute(pack, "corners") + "_" + mask);
            for (size_t l = 0; l < levels.size(); ++l)
            {
                const Engine::CXMLElement* level = levels[l];
                const std::string index = std::to_string(l + 1);
                const std::string levelWhere = "level " + number + "-" + index;
                if (std::atof(Attribute(level, "time").c_str()) <= 0)
                    Rule("xml/levels.xml", "time > 0", levelWhere);
                Ask("sound.xml", "sound", "game:" + Attribute(level, "music"));
                Ask(library, "sprite", "relic" + index);
                Ask(library, "sprite", "room_tiles" + index);
                Ask(library, "sprite", "room_tiles_preview" + index);
                Ask(scenery, "object", "relic_tiles/relic" + index);
                for (int f = 1; level->GetAttributes().FindAttribute(("fig" + std::to_string(f)).c_str()) >= 0; ++f)
                {
                    const std::string figure = Attribute(level, ("fig" + std::to_string(f)).c_str());
                    for (const char* suffix : {"", "_h", "_v", "_g", "_g2"})
                        Ask("spr/figures.spr", "sprite", figure + suffix);
                }
                Map("map/levels/level" + number + "-" + index + ".map", number, levelWhere, *level);
            }
        }
        // The loading screen reads every pack's scenery the set holds, also of packs without
        // levels (the test variant holds those of the shipped packs).
        for (size_t n = 1;; ++n)
        {
            bool held = false;
            for (const std::string& name : {"spr/level" + std::to_string(n) + ".spr", "place/level" + std::to_string(n) + ".place"})
            {
                std::string bytes;
                if (m_Read(name, bytes))
                {
                    m_Asked.insert({"Moravel.pak", "file", name});
                    held = true;
                }
            }
            if (!held && n > packs.size())
                break;
        }
        // The pages carry words: they are a language's pictures.
        const auto* pages = Sprites("spr/locale.spr");
        if (pages && pages->count("frames") && pages->at("frames") <= maxPage)
            Rule("spr/locale.spr", "a 'frames' frame for every page number", "page " + std::to_string(maxPage));
        // The book fades in to the alpha of its end colour.
        if (const SPlace* book = Place("place/history.place"))
            if (book->m_Layers.count("book"))
                if (const SObject* end = FindObject(book->m_Layers.at("book"), "book_fade_end"); end && !(end->m_fAlpha > 0))
                    Rule("place/history.place", "'book_fade_end' alpha > 0", "");
        // The story book's map: a path for every pack before the last, a point for every pack.
        for (size_t p = 0; p < packs.size(); ++p)
        {
            if (p + 1 < packs.size())
                Ask("place/history.place", "object", "levels/level" + std::to_string(p));
            Ask("place/history.place", "object", "points/point" + std::to_string(p + 1));
            Ask("place/history.place", "object", "points2/point" + std::to_string(p + 1));
        }
        const auto* menu = Sprites("spr/mainmenu.spr");
        if (menu && menu->count("wallpapers") && menu->at("wallpapers") < 6)
            Rule("spr/mainmenu.spr", "at least 6 'wallpapers' frames", "");
    }

    // A level map: readable, with a relic piece in its items on a cell of the walker's way; the
    // picture of every piece its items lay ("relic<pack>-<n>" for an item "relic<k>-<n>") and every
    // tile it names; and winnable as built (Winnable).
    void Map(const std::string& name, const std::string& pack, const std::string& where,
             const Engine::CXMLElement& level)
    {
        const std::string* bytes = File(name);
        if (!bytes)
            return;
        try
        {
            const std::string text = MapBuild::DescribeMap(std::vector<uint8_t>(bytes->begin(), bytes->end()));
            CLayers layers;
            std::vector<std::vector<std::string>>* rows = nullptr;
            BuildText::ForEachStatement(text, [&](const std::vector<std::string>& words, int) {
                if (words[0] == "layer" && words.size() > 1)
                    rows = &layers[words[1]];
                else if (words[0] == "row" && rows)
                {
                    rows->emplace_back();
                    // "name", "name@file" or "name:a:b": the tile's name.
                    for (auto word = words.begin() + 1; word != words.end(); ++word)
                        rows->back().push_back(word->substr(0, word->find_first_of("@:")));
                }
            });
            bool relic = false;
            std::set<std::string> tiles;
            for (const auto& [layer, cells] : layers)
                for (const auto& row : cells)
                    for (const std::string& tile : row)
                        if (tile != ".")
                            tiles.insert(tile);
            for (const std::string& tile : tiles)
            {
                Ask("spr/figures.spr", "sprite", tile);
                // A statue's or the way's super bonus flies to its slot in the bar.
                const int n = std::max(TileNumber(tile, "statue%d_m%n"), TileNumber(tile, "sbonus%d_m%n"));
                if (n >= 1 && n <= 3)
                {
                    Ask("place/game.place", "sprite object", "top_menu/bonus" + std::to_string(n + 8));
                    Ask("spr/figures.spr", "sprite", "bonus_b" + std::to_string(n + 7));
                    Ask("spr/figures.spr", "sprite", "sbonus" + std::to_string(n));
                    Ask("spr/figures.spr", "sprite", "sbonus" + std::to_string(n) + "_a");
                }
                if (const size_t dash = tile.find('-'); tile.rfind("relic", 0) == 0 && dash != std::string::npos)
                    Ask("spr/figures.spr", "sprite", "relic" + pack + tile.substr(dash));
            }
            // The field's effects: ground worn by a match, a caught figure freed, a tool flying to
            // its target (all but the torch), the match stick's flame.
            const auto lays = [&](const char* layer, const std::function<bool(const std::string&)>& test) {
                for (const auto& row : layers[layer])
                    if (std::any_of(row.begin(), row.end(), test))
                        return true;
                return false;
            };
            const auto any = [](const std::string& tile) { return tile != "."; };
            const auto is = [](const char* name) { return [name](const std::string& tile) { return tile == name; }; };
            const auto pathTool = [](const std::string& tile) {
                return tile.rfind("relic", 0) == 0 && tile.size() > 3 && tile.compare(tile.size() - 3, 3, "-25") == 0;
            };
            if (lays("locks", any))
                Ask("zelt/game.ezelt", "emitter", "match");
            if (lays("figures", is("figures2_area")))
            {
                Ask("zelt/game.ezelt", "emitter", "dirty");
                Ask("sound.xml", "sound", "game:match_unlock");
            }
            if (lays("items", [](const std::string& tile) {
                    return tile == "fire" || tile == "door" || tile == "door_teleport" || tile == "stone" ||
                           tile.rfind("rock_", 0) == 0 || tile.rfind("earth_", 0) == 0;
                }) ||
                lays("way_key_points", [](const std::string& tile) {
                    return tile == "water" || tile == "bridge" || tile == "stairs";
                }))
                Ask("zelt/game.ezelt", "emitter", "bonus2_fly");
            if (lays("items", pathTool))
                Ask("zelt/game.ezelt", "emitter", "match_stick");
            const auto& items = layers["items"];
            const auto& way = layers["way"];
            // A door's picture covers its block, two by two cells from its bottom-left tile, which
            // its frame lays with ground alone: a figure dealt on a cell of the block would stand
            // over the door and, once swapped away, never come back.
            const auto& figures = layers["figures"];
            for (size_t y = 0; y < items.size(); ++y)
                for (size_t x = 0; x < items[y].size(); ++x)
                {
                    const std::string& item = items[y][x];
                    if (item != "door" && item != "door_teleport" && item != "door_teleport_dest")
                        continue;
                    for (size_t row = y - std::min<size_t>(y, 1); row <= y; ++row)
                        for (size_t column = x; column <= x + 1; ++column)
                            if (row < figures.size() && column < figures[row].size() && figures[row][column] != ".")
                                Rule(name, "a door's frame over its whole block",
                                     where + " (" + std::to_string(column) + ", " + std::to_string(row) + ")");
                }
            // A lever or valve shows on its cell only as the cell's key point (its way tile names it
            // for the walker and is not drawn), where no figure is dealt or falls to hide it.
            const auto& keyPoints = layers["way_key_points"];
            const auto at = [](const std::vector<std::vector<std::string>>& rows, size_t x, size_t y) {
                return y < rows.size() && x < rows[y].size() ? rows[y][x] : std::string(".");
            };
            for (size_t y = 0; y < way.size(); ++y)
                for (size_t x = 0; x < way[y].size(); ++x)
                {
                    const std::string& tile = way[y][x];
                    if ((tile.rfind("lever_", 0) == 0 || tile.rfind("drosel_", 0) == 0) &&
                        (at(figures, x, y) != "." || at(keyPoints, x, y) != tile))
                        Rule(name, "a lever or valve shown on a cell of its own",
                             where + " (" + std::to_string(x) + ", " + std::to_string(y) + ")");
                }
            for (size_t y = 0; y < items.size(); ++y)
                for (size_t x = 0; x < items[y].size(); ++x)
                    relic = relic || (items[y][x].rfind("relic", 0) == 0 && y < way.size() && x < way[y].size() &&
                                      way[y][x] != ".");
            if (!relic)
                Rule(name, "a relic piece on the level's way", where);
            else if (m_bPlay)
                Winnable(name, where, level, layers);
        }
        catch (const Engine::CException& error)
        {
            Rule(name, "readable", error.GetMessage().GetString());
        }
    }

    // Layer -> its rows of tile names ("." for none).
    typedef std::map<std::string, std::vector<std::vector<std::string>>> CLayers;

    // The tool slot (1 to 8, as "tool%d_count" and the map layer "bonus%d") whose tool clears an
    // obstacle of the walker's way; 0 for none.
    enum EObstacle
    {
        OBSTACLE_NONE = 0,
        OBSTACLE_GRASS = 1,
        OBSTACLE_DOOR = 2,
        OBSTACLE_WATER = 3,
        OBSTACLE_BRIDGE = 4,
        OBSTACLE_FIRE = 5,
        OBSTACLE_WEB = 6,
        OBSTACLE_STAIRS = 7,
        OBSTACLE_ROCK = 8,
        OBSTACLE_STONE = 9,
    };

    // A level the player can win, and only by playing, as its map and its description build it:
    // ground only where matches reach, in groups of fewer than four cells; a way that leads from
    // its start to its finish past every relic piece; before the last piece at least three moves
    // of the player's (a layer of ground on the way, a bonus to match for an obstacle's tool, a
    // tool found on the way to use); for every obstacle on the way its tool: the slot's bonus
    // dealt on the field (three times as many cells as the slot takes), or the tool that only the
    // way gives lying on it before the obstacle, or the lever whose stone rolls over a block of
    // stone; the ground the player must clear in the part of the field where the walker starts;
    // and what the player must see or reach (ground to clear, obstacles, relic pieces, tools and
    // super bonuses on the way, lattices, caught figures, statues, levers and valves, dealt
    // bonuses) where the view shows it, never under the heads-up display's bars.
    void Winnable(const std::string& name, const std::string& where, const Engine::CXMLElement& level,
                  CLayers& layers)
    {
        const auto tile = [&](const char* layer, int x, int y) -> const std::string& {
            static const std::string none = ".";
            const auto& rows = layers[layer];
            return y >= 0 && x >= 0 && size_t(y) < rows.size() && size_t(x) < rows[size_t(y)].size()
                       ? rows[size_t(y)][size_t(x)]
                       : none;
        };
        const auto& background = layers["background"];
        const int height = int(background.size());
        const int width = height ? int(background[0].size()) : 0;
        const auto cell = [](int x, int y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; };
        const auto matchable = [&](int x, int y) {
            const std::string& figure = tile("figures", x, y);
            return figure == "figures_area" || figure == "figures2_area" || figure == "figures2_statue_area";
        };
        const std::map<std::string, int>* sprites = Sprites("spr/figures.spr");
        const auto layersOf = [&](int x, int y) {
            const std::string& lock = tile("locks", x, y);
            if (lock == ".")
                return 0;
            if (!sprites || !sprites->count(lock))
                return 1;
            return std::max(sprites->at(lock), 1);
        };

        // Ground only where matches reach.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (tile("locks", x, y) != "." && !matchable(x, y))
                    Rule(name, "ground only on cells a match reaches", where + " " + cell(x, y));

        // Ground parted into groups of fewer than four cells. The level build joins a cell and
        // the cells with ground it reaches through cells with ground (those that burn, hold a web,
        // are water of the way or have grass over their figure stay out) into a group, in rows
        // from the top and columns from the left, and keeps a group of four cells or more: when
        // one that the view shows has no move, the field changes its figures until it holds a
        // run, and so clears ground that nobody played (or ends the level without moves when the
        // group has no figure to change).
        {
            const auto joins = [&](int x, int y) {
                const std::string& item = tile("items", x, y);
                return x >= 0 && y >= 0 && x < width && y < height && tile("background", x, y) != "." &&
                       layersOf(x, y) > 0 && item != "fire" && item != "web" && item.rfind("earth_", 0) != 0 &&
                       tile("way_key_points", x, y) != "water";
            };
            std::vector<int> group(size_t(width) * size_t(height), -1);
            int id = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x, ++id)
                {
                    if (group[size_t(y * width + x)] != -1 || tile("background", x, y) == ".")
                        continue;
                    std::vector<std::pair<int, int>> members = Flood(x, y, width, group, id, joins);
                    if (members.size() < 4)
                    {
                        for (const auto& [mx, my] : members)
                            group[size_t(my * width + mx)] = -1;
                        continue;
                    }
                    std::sort(members.begin(), members.end(),
                              [](const auto& a, const auto& b) { return std::tie(a.second, a.first) < std::tie(b.second, b.first); });
                    std::string cells;
                    for (const auto& [mx, my] : members)
                        cells += " " + cell(mx, my);
                    Rule(name, "ground in groups of fewer than four cells", where + cells);
                }
        }

        // The walker's path as the level build traces it.
        static const std::map<std::string, std::array<int, 4>> pieces = {
            {"way_start_left", {-1, 0, 1, 0}},  {"way_start_top", {0, -1, 0, 1}},   {"way_start_right", {1, 0, -1, 0}},
            {"way_start_bottom", {0, 1, 0, -1}}, {"way_left_right", {-1, 0, 1, 0}},  {"way_top_bottom", {0, -1, 0, 1}},
            {"way_left_bottom", {-1, 0, 0, 1}},  {"way_right_bottom", {1, 0, 0, 1}}, {"way_left_top", {-1, 0, 0, -1}},
            {"way_right_top", {1, 0, 0, -1}}};
        const auto exits = [&](int x, int y) {
            std::string piece = tile("way", x, y);
            if (!piece.empty() && piece.back() == '2')
                piece.pop_back();
            const auto found = pieces.find(piece);
            return found == pieces.end() ? std::array<int, 4>{0, 0, 0, 0} : found->second;
        };
        int startX = 0, startY = 0, finishX = 0, finishY = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                if (tile("way_key_points", x, y) == "way_start")
                    startX = x, startY = y;
                if (tile("way_key_points", x, y) == "way_finish")
                    finishX = x, finishY = y;
            }
        std::vector<std::pair<int, int>> path;
        std::set<std::pair<int, int>> visited;
        for (int x = startX, y = startY;;)
        {
            path.emplace_back(x, y);
            visited.insert({x, y});
            if (x == finishX && y == finishY)
                break;
            const std::array<int, 4> open = exits(x, y);
            const auto next = [&](int dx, int dy) {
                return tile("way", x + dx, y + dy) != "." && !visited.count({x + dx, y + dy});
            };
            if (next(open[0], open[1]))
                x += open[0], y += open[1];
            else if (next(open[2], open[3]))
                x += open[2], y += open[3];
            else
                break;
        }
        if (path.back() != std::make_pair(finishX, finishY))
        {
            Rule(name, "a way from its start to its finish", where + " ends at " + cell(path.back().first, path.back().second));
            return;
        }
        const auto isPiece = [](const std::string& item) {
            int a = 0, b = 0, length = -1;
            return std::sscanf(item.c_str(), "relic%d-%d%n", &a, &b, &length) == 2 && length == int(item.size()) &&
                   b >= 1 && b <= 14;
        };
        const auto isPathTool = [&](const std::string& item, int kind) {
            int a = 0, b = 0, length = -1;
            return std::sscanf(item.c_str(), "relic%d-%d%n", &a, &b, &length) == 2 && length == int(item.size()) &&
                   b + 31 == kind;
        };
        size_t lastPiece = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (isPiece(tile("items", x, y)))
                {
                    const auto at = std::find(path.begin(), path.end(), std::make_pair(x, y));
                    if (at == path.end())
                        Rule(name, "every relic piece on the walker's path", where + " " + cell(x, y));
                    else
                        lastPiece = std::max(lastPiece, size_t(at - path.begin()));
                }

        // The door block (two by two from its bottom-left tile) a cell belongs to: its anchor.
        const auto doorAnchor = [&](int x, int y, std::pair<int, int>& anchor) {
            for (int dx = 0; dx <= 1; ++dx)
                for (int dy = -1; dy <= 0; ++dy)
                {
                    const std::string& item = tile("items", x - dx, y - dy);
                    if (item == "door" || item == "door_teleport" || item == "door_teleport_dest")
                    {
                        anchor = {x - dx, y - dy};
                        return true;
                    }
                }
            return false;
        };
        const auto obstacle = [&](int x, int y) {
            std::pair<int, int> anchor;
            if (doorAnchor(x, y, anchor) && tile("items", anchor.first, anchor.second) != "door_teleport_dest")
                return OBSTACLE_DOOR;
            // The tile (or the start of its name) that lays each other obstacle.
            static const struct
            {
                const char* m_pLayer;
                const char* m_pName;
                bool m_bPrefix;
                EObstacle m_eKind;
            } marks[] = {{"items", "earth_", true, OBSTACLE_GRASS},         {"items", "fire", false, OBSTACLE_FIRE},
                         {"items", "web", false, OBSTACLE_WEB},             {"items", "rock_", true, OBSTACLE_ROCK},
                         {"items", "stone", false, OBSTACLE_STONE},         {"way_key_points", "water", false, OBSTACLE_WATER},
                         {"way_key_points", "bridge", false, OBSTACLE_BRIDGE}, {"way_key_points", "stairs", false, OBSTACLE_STAIRS}};
            for (const auto& mark : marks)
            {
                const std::string& name = tile(mark.m_pLayer, x, y);
                if (mark.m_bPrefix ? name.rfind(mark.m_pName, 0) == 0 : name == mark.m_pName)
                    return mark.m_eKind;
            }
            return OBSTACLE_NONE;
        };
        const auto count = [&](int slot) {
            return std::atoi(Attribute(&level, ("tool" + std::to_string(slot) + "_count").c_str()).c_str());
        };
        const auto dealtHere = [&](int slot, int x, int y) {
            return matchable(x, y) && tile(("bonus" + std::to_string(slot)).c_str(), x, y) != ".";
        };
        const auto dealt = [&](int slot) {
            int cells = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    cells += dealtHere(slot, x, y);
            return cells;
        };
        // The stones that a lever beside an earlier step of the path releases roll along their row
        // ("_left", "_right") or fall down their column ("_bottom").
        const auto crushed = [&](int x, int y, size_t before) {
            bool lever = false;
            for (size_t i = 0; i < before && !lever; ++i)
                for (int dx : {-1, 1})
                {
                    const std::string& side = tile("way", path[i].first + dx, path[i].second);
                    lever = lever || side.rfind("lever_", 0) == 0 || side.rfind("drosel_", 0) == 0;
                }
            for (int sy = 0; sy < height && lever; ++sy)
                for (int sx = 0; sx < width; ++sx)
                {
                    const std::string& stone = tile("items", sx, sy);
                    if (stone.rfind("stone0_", 0) != 0 && stone.rfind("stone1_", 0) != 0)
                        continue;
                    const int size = stone[5] == '0' ? 2 : 1;
                    const bool falls = stone.size() > 7 && stone.substr(7) == "bottom";
                    if (falls ? (x >= sx && x < sx + size && y > sy) : (y >= sy && y < sy + size))
                        return true;
                }
            return false;
        };
        int moves = 0;
        std::set<std::pair<int, int>> doors;
        for (size_t i = 0; i < path.size(); ++i)
        {
            const auto [x, y] = path[i];
            const int ground = layersOf(x, y);
            const EObstacle kind = obstacle(x, y);
            if (i <= lastPiece)
                moves += ground;
            if (kind == OBSTACLE_NONE)
                continue;
            // A run of the same obstacle takes one tool; a door block is one door.
            std::pair<int, int> anchor;
            if (kind == OBSTACLE_DOOR && (!doorAnchor(x, y, anchor) || !doors.insert(anchor).second))
                continue;
            if (kind != OBSTACLE_DOOR && i > 0 && obstacle(path[i - 1].first, path[i - 1].second) == kind)
                continue;
            bool found = false;
            for (size_t k = 0; k < i; ++k)
            {
                const std::string& item = tile("items", path[k].first, path[k].second);
                // The match stick opens a door whose frame holds dynamite, lit at a fire.
                if (kind == OBSTACLE_DOOR && isPathTool(item, 56))
                {
                    bool charge = false, fire = false;
                    for (int dx = 0; dx <= 1; ++dx)
                        for (int dy = -1; dy <= 0; ++dy)
                            charge = charge || tile("items", anchor.first + dx, anchor.second + dy) == "dynamite";
                    for (int fy = 0; fy < height; ++fy)
                        for (int fx = 0; fx < width; ++fx)
                            fire = fire || tile("items", fx, fy) == "fire";
                    found = found || (charge && fire);
                }
                found = found || (kind == OBSTACLE_STONE && isPathTool(item, 55));
            }
            if (found)
                moves += i <= lastPiece ? 1 : 0;
            else if (kind == OBSTACLE_STONE)
                found = crushed(x, y, i);
            else if (count(kind) > 0 && dealt(kind) >= 3 * count(kind))
            {
                found = true;
                moves += i <= lastPiece ? count(kind) : 0;
            }
            if (!found)
                Rule(name, "a tool for every obstacle on the way", where + " " + cell(x, y));
        }
        if (moves < 3)
            Rule(name, "three moves of the player's before the last relic piece", where);

        // The ground to clear in one part of the field, the cells with figures joined through
        // their side neighbours: items fall in their columns and a run takes cells in a line, so a
        // match changes only the part it is made in. A part apart from the one the walker starts
        // in that is left without a move stays so whatever the player does, and its ground can
        // never be cleared.
        const bool needClear = std::atoi(Attribute(&level, "need_clear").c_str()) > 0;
        {
            std::vector<int> part(size_t(width) * size_t(height), -1);
            int parts = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                {
                    if (!matchable(x, y) || part[size_t(y * width + x)] >= 0)
                        continue;
                    Flood(x, y, width, part, parts++, [&](int nx, int ny)
                          { return nx >= 0 && ny >= 0 && nx < width && ny < height && matchable(nx, ny); });
                }
            const int startPart = part[size_t(startY * width + startX)];
            for (int y = 0; y < height && startPart >= 0; ++y)
                for (int x = 0; x < width; ++x)
                {
                    const auto on = std::find(path.begin(), path.end(), std::make_pair(x, y));
                    const bool toClear = needClear || (on != path.end() && size_t(on - path.begin()) <= lastPiece);
                    if (layersOf(x, y) > 0 && toClear && matchable(x, y) && part[size_t(y * width + x)] != startPart)
                        Rule(name, "the ground to clear in one part of the field", where + " " + cell(x, y));
                }
        }

        // What the player must see or reach where the view shows it. The views at the level's start
        // and at each of the walker's stops (her start, the cells where she waits, her finish)
        // never leave such a cell on the screen under the heads-up display's bar or the bottom
        // bar, both drawn over the field: a field that fits between the bars hides nothing under
        // them. And one of these views shows it between the bars: one before she reaches it when
        // it lies on her way, and the one where she waits before it when she waits for it (ground
        // to clear, an obstacle).
        const int cellWidth = std::max(1, CellSize(name, true));
        const int cellHeight = std::max(1, CellSize(name, false));
        const std::vector<std::pair<float, float>> views =
            Views(path, width, height, cellWidth, cellHeight, [&](int x, int y) { return tile("background", x, y) != "."; });
        if (views.empty())
            return;
        const SObject* top = PlaceObject("place/game.place", "top_menu", "top_menu_bg");
        const SObject* bottom = PlaceObject("place/game.place", "bottom_menu", "bottom_menu");
        if (!top || !bottom)
            return;
        // Where the view of a stop puts the cell's centre: on the screen, and there between the
        // bars or under one.
        const auto onScreen = [&](int x, int y, size_t stop) {
            const float centreX = (float(x) + 0.5f) * float(cellWidth) + views[stop].first;
            const float centreY = (float(y) + 0.5f) * float(cellHeight) + views[stop].second;
            return centreX >= 0 && centreX < SCREEN_WIDTH && centreY >= 0 && centreY < SCREEN_HEIGHT;
        };
        const auto underBar = [&](int x, int y, size_t stop) {
            const float centreY = (float(y) + 0.5f) * float(cellHeight) + views[stop].second;
            return onScreen(x, y, stop) && (centreY < top->m_fRect[3] || centreY >= bottom->m_fRect[1]);
        };
        const auto shows = [&](int x, int y, size_t stop) { return onScreen(x, y, stop) && !underBar(x, y, stop); };
        // A statue's block, three by three cells from its bottom-left tile: the first match on one
        // of them frees the statue's super bonus (statues 1 to 3 have one).
        const auto statue = [&](int x, int y) {
            for (int dx = 0; dx <= 2; ++dx)
                for (int dy = 0; dy <= 2; ++dy)
                    if (const int n = TileNumber(tile("statue", x - dx, y + dy), "statue%d_m%n"); n >= 1 && n <= 3)
                        return true;
            return false;
        };
        std::vector<size_t> stops = {0, path.size() - 1};
        for (size_t i = 1; i < path.size(); ++i)
            if (layersOf(path[i].first, path[i].second) > 0 || obstacle(path[i].first, path[i].second) != OBSTACLE_NONE)
                stops.push_back(i - 1);
        std::sort(stops.begin(), stops.end());
        stops.erase(std::unique(stops.begin(), stops.end()), stops.end());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const size_t step = size_t(std::find(path.begin(), path.end(), std::make_pair(x, y)) - path.begin());
                const bool onWay = step < path.size();
                const std::string& item = tile("items", x, y);
                // The walker waits before ground to clear and an obstacle of her way and picks up
                // what lies on it; the views before she reaches such a cell count. The rest counts
                // in every view.
                bool waits = false, picked = false;
                const char* what = nullptr;
                if (layersOf(x, y) > 0 && (needClear || (onWay && step <= lastPiece)))
                    what = "ground", waits = onWay;
                else if (obstacle(x, y) != OBSTACLE_NONE || item == "dynamite")
                    what = "an obstacle", waits = onWay;
                else if (onWay && isPiece(item))
                    what = "a relic piece", picked = true;
                else if (onWay && item.rfind("relic", 0) == 0)
                    what = "a tool", picked = true;
                else if (onWay && tile("bonus", x, y).rfind("sbonus", 0) == 0)
                    what = "a super bonus", picked = true;
                else if (tile("relic_area", x, y) == "lattice")
                    what = "a lattice";
                else if (tile("figures", x, y).rfind("figures2_", 0) == 0)
                    what = "a caught figure";
                else if (statue(x, y))
                    what = "a statue";
                else if (tile("way", x, y).rfind("lever_", 0) == 0 || tile("way", x, y).rfind("drosel_", 0) == 0)
                    what = "a lever";
                for (int slot = 1; slot <= 8 && !what; ++slot)
                    if (dealtHere(slot, x, y))
                        what = "a bonus";
                // The views of her start show the cell she starts on, and she stands where she
                // picks up.
                if (!what || ((waits || picked) && step == 0))
                    continue;
                const auto counts = [&](size_t stop) { return !(waits || picked) || stop < step; };
                const auto report = [&](const std::string& from) {
                    Rule(name, "what the player must see or reach where the view shows it",
                         where + " " + what + " " + cell(x, y) + from);
                };
                const auto hidden = std::find_if(stops.begin(), stops.end(),
                                                 [&](size_t stop) { return counts(stop) && underBar(x, y, stop); });
                if (hidden != stops.end())
                    report(" from " + cell(path[*hidden].first, path[*hidden].second));
                else if (waits && !shows(x, y, step - 1))
                    report(" from " + cell(path[step - 1].first, path[step - 1].second));
                else if (!waits && !picked &&
                         std::none_of(stops.begin(), stops.end(), [&](size_t stop) { return shows(x, y, stop); }))
                    report("");
            }
    }

    // The cells reached from (x, y) through side neighbours that `joins` takes (the first whatever
    // it says), in the order reached; each is marked `mark` in `marks` (row by row, -1 for none),
    // and a cell marked already is left out.
    static std::vector<std::pair<int, int>> Flood(int x, int y, int width, std::vector<int>& marks, int mark,
                                                  const std::function<bool(int, int)>& joins)
    {
        std::vector<std::pair<int, int>> members = {{x, y}};
        marks[size_t(y * width + x)] = mark;
        for (size_t i = 0; i < members.size(); ++i)
            for (const auto& step : {std::pair(1, 0), std::pair(-1, 0), std::pair(0, 1), std::pair(0, -1)})
            {
                const int nx = members[i].first + step.first, ny = members[i].second + step.second;
                if (joins(nx, ny) && marks[size_t(ny * width + nx)] == -1)
                {
                    marks[size_t(ny * width + nx)] = mark;
                    members.emplace_back(nx, ny);
                }
            }
        return members;
    }

    // The object of the layout's layer; null when the layout or the object is missing (the check
    // of the names reports it).
    const SObject* PlaceObject(const std::string& file, const std::string& layer, const std::string& object)
    {
        const SPlace* place = Place(file);
        if (!place)
            return nullptr;
        const auto found = place->m_Layers.find(layer);
        return found == place->m_Layers.end() ? nullptr : FindObject(found->second, object);
    }

    // The view's scroll offset while the walker stands on each cell of her path, as the level
    // build centres the view at her start and the view follows her: the screen position of the
    // field's top-left corner. The level build centres on the window of the outer view rectangle's
    // size in cells around her start that holds the most cells of the field, the first one in rows
    // from the top and columns from the left (one with a smaller sum of its offsets from her start
    // than every window before it wins); as she walks, the view moves just enough to keep her foot
    // (the cell's lower left corner) inside the inner view rectangle. Empty without the layout's
    // rectangles.
    std::vector<std::pair<float, float>> Views(const std::vector<std::pair<int, int>>& path, int width, int height,
                                               int cellWidth, int cellHeight, const std::function<bool(int, int)>& inField)
    {
        const SObject* inner = PlaceObject("place/game.place", "scroll", "inner_scroll");
        const SObject* outer = PlaceObject("place/game.place", "scroll", "outer_scroll");
        if (!inner || !outer || path.empty())
            return {};
        const int halfX = int(std::floor((outer->m_fRect[2] - outer->m_fRect[0]) / float(cellWidth) + 0.5f)) / 2;
        const int halfY = int(std::floor((outer->m_fRect[3] - outer->m_fRect[1]) / float(cellHeight) + 0.5f)) / 2;
        const auto [startX, startY] = path.front();
        int best = 0, bestSum = 1000000, bestX = 0, bestY = 0;
        for (int dy = -halfY; dy <= halfY; ++dy)
            for (int dx = -halfX; dx <= halfX; ++dx)
            {
                int count = 0;
                for (int y = startY + dy - halfY; y <= startY + dy + halfY; ++y)
                    for (int x = startX + dx - halfX; x <= startX + dx + halfX; ++x)
                        count += x >= 0 && y >= 0 && x < width && y < height && inField(x, y);
                if (count > best)
                    best = count, bestX = dx, bestY = dy;
                if (count >= best && dx + dy < bestSum)
                    bestSum = dx + dy, bestX = dx, bestY = dy;
            }
        float scrollX = std::floor((inner->m_fRect[0] + inner->m_fRect[2]) * 0.5f -
                                   (float(startX + bestX) + 0.5f) * float(cellWidth));
        float scrollY = std::floor((inner->m_fRect[1] + inner->m_fRect[3]) * 0.5f -
                                   (float(startY + bestY) + 0.5f) * float(cellHeight));
        std::vector<std::pair<float, float>> views;
        for (const auto& [x, y] : path)
        {
            const float footX = std::floor(float(x * cellWidth) + 0.5f);
            const float footY = std::floor(float(y * cellHeight + cellHeight) + 0.5f);
            scrollX = std::floor(std::clamp(footX + scrollX, inner->m_fRect[0], inner->m_fRect[2]) - footX);
            scrollY = std::floor(std::clamp(footY + scrollY, inner->m_fRect[1], inner->m_fRect[3]) - footY);
            views.emplace_back(scrollX, scrollY);
        }
        return views;
    }

    // The cell size of the level map's first layer.
    int CellSize(const std::string& name, bool width)
    {
        const std::string* bytes = File(name);
        const std::string text = MapBuild::DescribeMap(std::vector<uint8_t>(bytes->begin(), bytes->end()));
        int size = 0;
        BuildText::ForEachStatement(text, [&](const std::vector<std::string>& words, int) {
            if (words[0] == "layer" && words.size() > 5 && size == 0)
                size = std::atoi(words[width ? 4 : 5].c_str());
        });
        return size;
    }

    // The sprites and emitters every layout names, and finite scenes.
    void Places()
    {
        for (const auto& [name, place] : m_Places)
        {
            if (!place)
                continue;
            // The story book's scene may be endless: its book fades in once and then holds.
            if (place->m_bEndless && name != "place/history.place")
                Rule(name, "a finite scene", "");
            if (place->m_bSlow)
                Rule(name, "a scene speed and range above 0", "");
            for (const auto& [layer, objects] : place->m_Layers)
            {
                HiddenControls(name, layer, objects);
                for (const SObject& object : objects)
                {
                    const auto value = [&](const char* key) {
                        const auto found = object.m_Values.find(key);
                        return found == object.m_Values.end() ? std::string() : found->second;
                    };
                    if (!value("text_id").empty())
                        Ask("Locale.xml", "string", value("text_id"));
                    if (!value("zelt_file").empty())
                        Ask(value("zelt_file"), "emitter", value("zelt_emitter"));
                    // The screens draw each cloud's sprite where its drift has taken it.
                    if (layer == "clouds" && (!object.m_bSprite || value("velocity").empty()))
                        Rule(name, "a sprite object with a float 'velocity' for every cloud", layer + "/" + object.m_Name);
                }
            }
            for (const auto& [file, sprite] : place->m_Sprites)
                Ask(file, "sprite", sprite);
            for (const auto& [file, emitter] : place->m_Emitters)
                Ask(file, "emitter", emitter);
        }
    }

    // The game's edit, list, button and sliders start as children only: built from a dialog layer
    // without a "visible" value they stay hidden, and a hidden control takes no input. Every
    // object of a dialog layer is made a control: each needs its class.
    void HiddenControls(const std::string& file, const std::string& layer, const std::vector<SObject>& objects)
    {
        if (objects.empty() || !objects.front().m_Values.count("class"))
            return;
        static const std::set<std::string> hidden = {"CPuzzleEdit", "CPlayersList", "CPuzzleButton",
                                                     "CPuzzleVolumeSlider", "CPuzzleScroll"};
        for (size_t i = 1; i < objects.size(); ++i)
        {
            const std::map<std::string, std::string>& values = objects[i].m_Values;
            const auto type = values.find("class");
            // The dialog's builder makes a control of every object of the layer.
            if (type == values.end())
                Rule(file, "a class on every object of a dialog layer", layer + "/" + objects[i].m_Name);
            if (type == values.end() || !hidden.count(type->second) || values.count("visible"))
                continue;
            const auto id = values.find("id");
            Rule(file, "a 'visible' value on every control created hidden",
                 layer + "/" + (id == values.end() ? objects[i].m_Name : id->second));
        }
    }

    // The glyph sprite of every font record, in the library the screens create the font from; no
    // "start_level" string, which would move every player to its pack when play starts.
    void Fonts()
    {
        const Engine::CXMLElement* root = Xml("Locale.xml");
        if (!root)
            return;
        std::vector<const Engine::CXMLElement*> strings;
        Collect(root, "string", strings);
        if (std::any_of(strings.begin(), strings.end(),
                        [](const Engine::CXMLElement* string) { return Attribute(string, "id") == "start_level"; }))
            Rule("Locale.xml", "no 'start_level' string", "");
        // The menu greets the player with this text followed by the name and "!": a conversion
        // in it would show as it is.
        if (std::any_of(strings.begin(), strings.end(), [](const Engine::CXMLElement* string) {
                return Attribute(string, "id") == "MENU_WELCOME" && string->GetText().FindChar('%') >= 0;
            }))
            Rule("Locale.xml", "no conversion in 'MENU_WELCOME'", "");
        std::vector<const Engine::CXMLElement*> fonts;
        Collect(root, "font", fonts);
        for (const Engine::CXMLElement* font : fonts)
        {
            // The name edit refuses a typed character its font lacks before it turns it into a
            // capital: the edit's fonts need the small letters.
            const std::string id = Attribute(font, "id");
            if (id == "main_menu_font" || id == "main_menu_small_font")
            {
                std::set<std::string> symbols;
                for (int i = 0; i < font->GetChildCount(); ++i)
                    symbols.insert(Attribute(font->GetChild(i), "symbol"));
                for (char letter = 'a'; letter <= 'z'; ++letter)
                    if (!symbols.count(std::string(1, letter)))
                    {
                        Rule("Locale.xml", "every small letter in the name edit's fonts", id + " '" + letter + "'");
                        break;
                    }
            }
            // The library each screen makes the font from: the play screen's own fonts from the
            // game library, the menu's title font from the menu's, the controls' symbol font from
            // a library of its own (the application's), the others from the common library.
            static const std::map<std::string, const char*> libraries = {
                {"game_main_font", "spr/game.spr"},        {"game_score_font", "spr/game.spr"},
                {"game_dlg_font", "spr/game.spr"},         {"game_hint_font", "spr/game.spr"},
                {"menu_title_font", "spr/mainmenu.spr"},   {"controls_symbol_font", "spr/fonts.spr"}};
            const auto library = libraries.find(Attribute(font, "id"));
            Ask(library == libraries.end() ? "spr/common.spr" : library->second, "sprite", Attribute(font, "sprite"));
        }
    }

    // Every language's strings written in that language. A string the same as the English one
    // is one nobody translated, unless each of its words is one the language writes too: in a
    // string of its own that differs from the English one. Names and the words languages share
    // pass so ("MORAVEL", "LEVEL", "BONUS"); numbers, conversions and words of one or two letters
    // ("OK") are taken as they are.
    void Translations()
    {
        const Engine::CXMLElement* root = Xml("Locale.xml");
        if (!root)
            return;
        std::map<std::string, std::map<std::string, std::string>> languages;
        for (int l = 0; l < root->GetChildCount(); ++l)
        {
            const Engine::CXMLElement* language = root->GetChild(l);
            std::vector<const Engine::CXMLElement*> strings;
            Collect(language, "string", strings);
            for (const Engine::CXMLElement* string : strings)
                languages[Attribute(language, "lang")][Attribute(string, "id")] = string->GetText().GetString();
        }
        const auto english = languages.find("EN");
        if (english == languages.end())
            return;
        // The words of a text: runs of letters (any byte of a multi-byte character counts as one).
        const auto words = [](const std::string& text) {
            std::vector<std::string> found(1);
            for (const char c : text)
            {
                if (std::isalpha(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 0x80)
                    found.back() += c;
                else if (!found.back().empty())
                    found.emplace_back();
            }
            return found;
        };
        for (const auto& [name, strings] : languages)
        {
            if (name == english->first)
                continue;
            std::set<std::string> written;
            for (const auto& [id, text] : strings)
                if (const auto other = english->second.find(id); other != english->second.end() && other->second != text)
                    for (const std::string& word : words(text))
                        written.insert(word);
            for (const auto& [id, text] : strings)
            {
                const auto other = english->second.find(id);
                if (other == english->second.end() || other->second != text)
                    continue;
                for (const std::string& word : words(text))
                    if (word.size() > 2 && !written.count(word))
                    {
                        Rule("Locale.xml", "every string translated", name + " " + id + " '" + word + "'");
                        break;
                    }
            }
        }
    }

    // The file of every effect and music track of the bank, below the folder the game gives the
    // bank.
    void Sounds()
    {
        const Engine::CXMLElement* root = Xml("sound.xml");
        if (!root)
            return;
        std::vector<const Engine::CXMLElement*> parts;
        Collect(root, "part", parts);
        for (const Engine::CXMLElement* part : parts)
            for (int i = 0; i < part->GetChildCount(); ++i)
                if (const std::string file = Attribute(part->GetChild(i), "file"); !file.empty())
                    File(std::string(SOUND_FOLDER) + file);
    }

    // The splash shows those of its pictures the library holds: one at least.
    void Splash()
    {
        const auto* sprites = Sprites("spr/splash.spr");
        if (sprites && std::none_of(OptionalNames().begin(), OptionalNames().end(), [&](const SName& name) {
                return std::string(name.m_pFile) == "spr/splash.spr" && sprites->count(name.m_pName);
            }))
            Rule("spr/splash.spr", "a splash picture", "");
    }

    Reader m_Read;
    bool m_bPlay;
    std::vector<std::string> m_Lines;
    std::set<SAskedName> m_Asked;
    std::map<std::string, std::unique_ptr<std::string>> m_Files;
    std::map<std::string, std::unique_ptr<SPlace>> m_Places;
    std::map<std::string, std::unique_ptr<std::map<std::string, int>>> m_Libraries;
    std::map<std::string, std::unique_ptr<Engine::CXMLFile>> m_Xml;
};

} // namespace

Reader FolderReader(const std::string& folder)
{
    return [folder](const std::string& name, std::string& bytes) {
        std::ifstream in(folder + "/" + name, std::ios::binary);
        if (!in)
            return false;
        std::ostringstream text;
        text << in.rdbuf();
        bytes = text.str();
        return true;
    };
}

Reader PakReader(const std::string& path)
{
    if (!Engine::CFileManager::GetInstance().AddPak(path.c_str(), -1))
        throw Engine::CException("'%s' is not a readable pak archive", path.c_str());
    return [](const std::string& name, std::string& bytes) {
        Engine::CFile file;
        if (!file.Open(name.c_str()))
            return false;
        bytes.clear();
        char block[65536];
        int got;
        while ((got = file.Read(block, sizeof(block))) > 0)
            bytes.append(block, size_t(got));
        return true;
    };
}

Reader ChainReader(const std::vector<Reader>& readers)
{
    return [readers](const std::string& name, std::string& bytes) {
        for (const Reader& read : readers)
            if (read(name, bytes))
                return true;
        return false;
    };
}

std::vector<std::string> Check(const Reader& read, bool play)
{
    return CChecker(read, play).Run();
}

std::set<SAskedName> AskedNames(const Reader& read)
{
    CChecker checker(read, true);
    checker.Run();
    return checker.GetAsked();
}

} // namespace ContentCheck
