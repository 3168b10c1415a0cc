#include "game/screens/GameDataFiles.h"

#include "engine/core/Exception.h"
#include "engine/core/XMLElement.h"
#include "engine/core/XMLFile.h"

#include <cstdlib>
#include <cstring>

void LoadGameSettings(CGameSettings& settings, const char* fileName)
{
    Engine::CXMLFile file;
    file.Load(fileName);
    LoadGameSettings(settings, *file.GetRoot(), fileName);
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
        if (std::strchr(text, '.') != nullptr)
            settings.InsertFloat(attribute.GetName().GetString(), static_cast<float>(std::atof(text)));
        else
            settings.InsertInt(attribute.GetName().GetString(), std::atoi(text));
    }
}

void LoadLevelPacks(std::vector<CLevelPackDesc>& packs, const char* fileName)
{
    Engine::CXMLFile file;
    file.Load(fileName);
    LoadLevelPacks(packs, *file.GetRoot());
}

void LoadLevelPacks(std::vector<CLevelPackDesc>& packs, const Engine::CXMLElement& root)
{
    for (Engine::CXMLElement* level = root.FindChild("level"); level; level = root.FindChild("level", level))
    {
        packs.emplace_back();
        packs.back().Load(*level);
    }
}
