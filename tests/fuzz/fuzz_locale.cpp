// Reads the input as a locale file with the locale manager, twice into one manager (the second
// load must start from the root whatever the first one left), looks every string and font of the
// active language up, frees the other languages, and then loads a known document, which must load
// with its text: a failed load leaves nothing half-read behind.

#include "engine/controls/LocaleManager.h"
#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

using Engine::CException;
using Engine::CLocaleManager;

namespace
{
void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void WriteFile(const char* name, const void* data, size_t size)
{
    FILE* stream = std::fopen(name, "wb");
    Check(stream != nullptr);
    Check(std::fwrite(data, 1, size, stream) == size);
    std::fclose(stream);
}

void Load(CLocaleManager& manager, const char* name)
{
    try
    {
        manager.Load(name);
    }
    catch (const CException&)
    {
    }
}

const char KNOWN[] = "<locales active=\"ZZ\"><locale lang=\"ZZ\"><strings><string id=\"k\">known</string>"
                     "</strings></locale></locales>";
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Files are read from the current folder.
    Engine::CFileManager& files = Engine::CFileManager::GetInstance();
    files.Clear();
    files.SetDataFolderMode(true);
    WriteFile("Locale.xml", data, size);
    WriteFile("Known.xml", KNOWN, sizeof(KNOWN) - 1);

    CLocaleManager manager;
    Load(manager, "Locale.xml");
    Load(manager, "Locale.xml");

    const CLocaleManager::CLocale* active = manager.GetActiveLocale();
    if (active)
    {
        bool listed = false;
        for (int i = 0; i < manager.GetLocaleCount(); ++i)
            listed = listed || manager.GetLocale(i) == active;
        Check(listed);
        for (const auto& entry : active->m_Strings)
        {
            Check(manager.HasString(entry.first.GetString()));
            Check(manager.FindString(entry.first.GetString()).GetLength() == entry.second.m_strText.GetLength());
            manager.FindStringWByString(entry.first);
        }
        for (const auto& entry : active->m_Fonts)
            Check(&manager.FindFont(entry.first.GetString()) == &entry.second);
    }
    manager.FreeInactiveLocales();
    Check(manager.GetLocaleCount() == (active ? 1 : 0));

    manager.Load("Known.xml");
    Check(std::strcmp(manager.FindString("k").GetString(), "known") == 0);
    files.Clear();
    return 0;
}
