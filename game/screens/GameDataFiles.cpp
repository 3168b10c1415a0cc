#include "game/screens/GameDataFiles.h"

#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "engine/core/Log.h"
#include "engine/core/XMLElement.h"
#include "engine/core/XMLFile.h"

#include <cstdlib>
#include <cstring>

namespace
{
// Whether the whole text (spaces around it aside) is a number as atof or atoi reads it.
bool IsWholeNumber(const char* text, bool isFloat)
{
    char* end = nullptr;
    if (isFloat)
        std::strtod(text, &end);
    else
        std::strtol(text, &end, 10);
    if (end == text)
        return false;
    while (*end == ' ' || *end == '\t')
        ++end;
    return *end == '\0';
}

// The line before a refusal whose message does not say which file it is about.
void LogRefusedFile(const char* where, const char* fileName, const Engine::CException& error)
{
    Engine::CLog::GetInstance().WriteLine("%s : FAILED : %s : %s", where,
                                          Engine::CFileManager::GetInstance().DescribeFile(fileName).GetString(),
                                          error.GetMessage().GetString());
}
} // namespace

void LoadGameSettings(CGameSettings& settings, const char* fileName)
{
    Engine::CXMLFile file;
    file.Load(fileName);
    try
    {
        LoadGameSettings(settings, *file.GetRoot(), fileName);
    }
    catch (const Engine::CException& error)
    {
        LogRefusedFile("CGameSettings::Load(...)", fileName, error);
        throw;
    }
}

void LoadGameSettings(CGameSettings& settings, const Engine::CXMLElement& root, const char* fileName)
{
    if (root.GetChildCount() == 0)
        throw Engine::CException("CGameSettings::Load(...) : FAILED : The root of '%s' has no settings element",
                                 fileName);
    const Engine::CXMLAttrList& attributes = root.GetChild(0)->GetAttributes();
    for (int i = 0; i < attributes.GetCount(); ++i)
    {
        const Engine::CXMLAttr& attribute = attributes[i];
        const char* text = attribute.GetValue().GetString();
        // A '.' makes a float setting, anything else an int; a text that is not wholly a number
        // of that type keeps the value the reading gives (0 for a word) and is logged.
        const bool isFloat = std::strchr(text, '.') != nullptr;
        if (!IsWholeNumber(text, isFloat))
            Engine::CLog::GetInstance().WriteLine(
                "CGameSettings::Load(...) : WARNING : Setting '%s' of %s : '%s' does not parse as %s",
                attribute.GetName().GetString(), Engine::CFileManager::GetInstance().DescribeFile(fileName).GetString(),
                text, isFloat ? "a float" : "an int");
        if (isFloat)
            settings.InsertFloat(attribute.GetName().GetString(), static_cast<float>(std::atof(text)));
        else
            settings.InsertInt(attribute.GetName().GetString(), std::atoi(text));
    }
}

void LoadLevelPacks(std::vector<CLevelPackDesc>& packs, const char* fileName)
{
    Engine::CXMLFile file;
    file.Load(fileName);
    try
    {
        LoadLevelPacks(packs, *file.GetRoot());
    }
    catch (const Engine::CException& error)
    {
        LogRefusedFile("CLevelPackDesc::Load(...)", fileName, error);
        throw;
    }
}

void LoadLevelPacks(std::vector<CLevelPackDesc>& packs, const Engine::CXMLElement& root)
{
    for (Engine::CXMLElement* level = root.FindChild("level"); level; level = root.FindChild("level", level))
    {
        packs.emplace_back();
        packs.back().Load(*level);
    }
}
