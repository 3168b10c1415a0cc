// Reads the input as "xml/levels.xml": every `level` child of the root into a pack appended to the
// list as the game application does, and the root itself as a pack and as a level. Loads may
// throw Engine::CException; a level that loads has its sixteen bonus settings, its eight tool
// counts and no empty figure name, and a pack that loads has such levels only.

#include "FuzzXmlDocument.h"
#include "engine/core/Exception.h"
#include "engine/core/XMLFile.h"
#include "game/field/LevelDesc.h"

#include <cstdint>
#include <vector>

namespace
{
void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void CheckLevel(const CLevelDesc& level)
{
    Check(level.m_Bonuses.size() == CLevelDesc::BONUS_COUNT);
    Check(level.m_ToolCounts.size() == CLevelDesc::TOOL_COUNT);
    for (size_t k = 0; k < level.m_FigureNames.size(); ++k)
    {
        Check(!level.m_FigureNames[k].IsEmpty());
        Check(level.GetFigureName(static_cast<int>(k)) == level.m_FigureNames[k]);
    }
    try
    {
        level.GetFigureName(static_cast<int>(level.m_FigureNames.size()));
        Check(false);
    }
    catch (const Engine::CException&)
    {
    }
}

void CheckPack(const CLevelPackDesc& pack)
{
    for (const CLevelDesc& level : pack.m_Levels)
        CheckLevel(level);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Engine::CXMLFile xml;
    const Engine::CXMLElement* root = FuzzXml::ParseDocument(xml, data, size);
    if (root == nullptr)
        return 0;

    std::vector<CLevelPackDesc> packs;
    for (int i = 0; i < root->GetChildCount(); ++i)
    {
        if (!root->GetChild(i)->GetName().EqualsText("level"))
            continue;
        packs.emplace_back();
        try
        {
            packs.back().Load(*root->GetChild(i));
            CheckPack(packs.back());
        }
        catch (const Engine::CException&)
        {
        }
    }

    CLevelPackDesc pack;
    try
    {
        pack.Load(*root);
        CheckPack(pack);
    }
    catch (const Engine::CException&)
    {
    }
    CLevelDesc level;
    try
    {
        level.Load(*root);
        CheckLevel(level);
    }
    catch (const Engine::CException&)
    {
    }
    return 0;
}
