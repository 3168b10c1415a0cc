// The locale manager over a locale file of three languages with 5,000 strings each (written by the
// locale builder), in bytes per second of the file:
//  - Load: the whole file into a new manager (the missing-string report finds nothing);
//  - ExpatAlone: the same bytes through Expat with handlers that do nothing, the floor under Load;
//  - FindString: one lookup by id in the active language, ids taken in a scattered order.
#include "engine/controls/LocaleManager.h"
#include "tests/support/DataFolder.h"
#include "tools/LocaleBuilder.h"

#include <benchmark/benchmark.h>
#include <expat.h>

#include <string>
#include <vector>

namespace
{

constexpr int LANGUAGES = 3;
constexpr int STRINGS = 5000;

std::string Id(int i)
{
    return "STRING_" + std::to_string(i);
}

// The locale file, written once into a scratch folder that the file manager reads.
struct SLocaleFile
{
    SLocaleFile()
    {
        LocaleBuild::SLocaleSource source;
        source.m_Active = "EN";
        const char* names[LANGUAGES] = {"EN", "DE", "FR"};
        for (const char* name : names)
        {
            LocaleBuild::SLanguage language;
            language.m_Name = name;
            for (int i = 0; i < STRINGS; ++i)
                language.m_Strings.emplace_back(Id(i), std::string(name) + " text number " + std::to_string(i) +
                                                           ", long enough for a short sentence & more");
            source.m_Languages.push_back(language);
        }
        m_Xml = LocaleBuild::WriteLocaleXml(source);
        m_Folder.Write("Locale.xml", m_Xml);
    }

    Tests::CDataFolder m_Folder;
    std::string m_Xml;
};

const SLocaleFile& File()
{
    static SLocaleFile file;
    return file;
}

void Load(benchmark::State& state)
{
    const SLocaleFile& file = File();
    for (auto _ : state)
    {
        Engine::CLocaleManager manager;
        manager.Load("Locale.xml");
        benchmark::DoNotOptimize(manager.GetLocaleCount());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.m_Xml.size()));
}
BENCHMARK(Load)->Unit(benchmark::kMillisecond);

void XMLCALL StartElement(void*, const XML_Char*, const XML_Char**) {}
void XMLCALL EndElement(void*, const XML_Char*) {}
void XMLCALL CharacterData(void*, const XML_Char*, int) {}

void ExpatAlone(benchmark::State& state)
{
    const SLocaleFile& file = File();
    for (auto _ : state)
    {
        XML_Parser parser = XML_ParserCreate(nullptr);
        XML_SetElementHandler(parser, StartElement, EndElement);
        XML_SetCharacterDataHandler(parser, CharacterData);
        const XML_Status status = XML_Parse(parser, file.m_Xml.data(), int(file.m_Xml.size()), XML_TRUE);
        benchmark::DoNotOptimize(status);
        XML_ParserFree(parser);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.m_Xml.size()));
}
BENCHMARK(ExpatAlone)->Unit(benchmark::kMillisecond);

void FindString(benchmark::State& state)
{
    File();
    Engine::CLocaleManager manager;
    manager.Load("Locale.xml");
    std::vector<std::string> ids;
    for (int i = 0; i < STRINGS; ++i)
        ids.push_back(Id((i * 7919) % STRINGS));
    size_t next = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(manager.FindString(ids[next].c_str()).GetString());
        next = next + 1 == ids.size() ? 0 : next + 1;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(FindString);

} // namespace
