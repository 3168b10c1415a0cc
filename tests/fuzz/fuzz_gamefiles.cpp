// Reads the input as the game's data files through the game's readers: as "xml/game.xml" into
// the settings and as "xml/levels.xml" into a pack list that already holds one pack. Loads may
// throw Engine::CException. The settings hold exactly the attributes of the root's first child,
// each in the map its text chose (a value with a '.' among the floats); the pack list keeps its
// first pack and gains one pack per "level" child read, the one that failed included.

#include "FuzzXmlDocument.h"
#include "engine/core/Exception.h"
#include "engine/core/XMLFile.h"
#include "game/screens/GameDataFiles.h"

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace
{
void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void CheckSettings(const CGameSettings& settings, const Engine::CXMLElement& root)
{
    const Engine::CXMLAttrList& attributes = root.GetChild(0)->GetAttributes();
    std::set<std::string> floats, ints;
    for (int i = 0; i < attributes.GetCount(); ++i)
    {
        const char* name = attributes[i].GetName().GetString();
        if (std::strchr(attributes[i].GetValue().GetString(), '.'))
            floats.insert(name);
        else
            ints.insert(name);
    }
    Check(settings.GetFloats().size() == floats.size());
    Check(settings.GetInts().size() == ints.size());
    for (const auto& entry : settings.GetFloats())
        Check(floats.count(entry.first.GetString()) == 1);
    for (const auto& entry : settings.GetInts())
        Check(ints.count(entry.first.GetString()) == 1);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Engine::CXMLFile xml;
    const Engine::CXMLElement* root = FuzzXml::ParseDocument(xml, data, size);
    if (root == nullptr)
        return 0;

    CGameSettings settings;
    try
    {
        LoadGameSettings(settings, *root, "xml/game.xml");
        CheckSettings(settings, *root);
    }
    catch (const Engine::CException&)
    {
        Check(root->GetChildCount() == 0);
    }

    std::vector<CLevelPackDesc> packs(1);
    packs[0].m_nCorners = 12345;
    int levels = 0;
    for (int i = 0; i < root->GetChildCount(); ++i)
        levels += root->GetChild(i)->GetName().EqualsText("level") ? 1 : 0;
    try
    {
        LoadLevelPacks(packs, *root);
        Check(packs.size() == size_t(levels) + 1);
    }
    catch (const Engine::CException&)
    {
        Check(packs.size() >= 2 && packs.size() <= size_t(levels) + 1);
    }
    Check(packs[0].m_nCorners == 12345);
    for (size_t p = 1; p + 1 < packs.size(); ++p)
    {
        for (const CLevelDesc& level : packs[p].m_Levels)
        {
            Check(level.m_Bonuses.size() == CLevelDesc::BONUS_COUNT);
            Check(level.m_ToolCounts.size() == CLevelDesc::TOOL_COUNT);
        }
    }
    return 0;
}
