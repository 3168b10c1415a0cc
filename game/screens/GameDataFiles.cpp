#include "game/screens/GameDataFiles.h"

#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "engine/core/Log.h"
#include "engine/core/XMLElement.h"
#include "engine/core/XMLFile.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <set>
#include <string>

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

// A setting's number as the log shows it.
Engine::CString NumberText(double value, bool isFloat)
{
    return isFloat ? Engine::CString::Format("%g", value) : Engine::CString::Format("%d", static_cast<int>(value));
}

// The float nearest to a double read from a text: a finite value beyond the float's range is
// held to its largest, infinities and NaN stay.
float ToFloat(double value)
{
    const double largest = std::numeric_limits<float>::max();
    if (value > largest && value <= std::numeric_limits<double>::max())
        return std::numeric_limits<float>::max();
    if (value < -largest && value >= -std::numeric_limits<double>::max())
        return -std::numeric_limits<float>::max();
    return static_cast<float>(value);
}

// A count of a level held to [0, maximum], logged when it was outside.
void CheckCount(int& value, int maximum, const char* prefix, const Engine::CString& where, const char* attribute)
{
    if (value >= 0 && value <= maximum)
        return;
    const int used = value < 0 ? 0 : maximum;
    Engine::CLog::GetInstance().WriteLine("%s : %s : %s %d out of range [0, %d] : %d used", prefix, where.GetString(),
                                          attribute, value, maximum, used);
    value = used;
}

// The figure names of a level: a name given before makes a kind that looks like an earlier one
// and never matches it, a name past the last figure kind would make an item of another kind;
// both are left out, and logged.
void CheckFigures(CLevelDesc& level, const char* prefix, const Engine::CString& where)
{
    // The line lists this many names at most.
    constexpr int LISTED = 20;
    std::vector<Engine::CString> kept;
    std::set<std::string> names;
    Engine::CString left;
    int leftOut = 0;
    for (size_t k = 0; k < level.m_FigureNames.size(); ++k)
    {
        const Engine::CString& name = level.m_FigureNames[k];
        if (kept.size() < static_cast<size_t>(CLevelDesc::MAX_FIGURES) && names.insert(name.GetString()).second)
        {
            kept.push_back(name);
            continue;
        }
        if (++leftOut <= LISTED)
            left += Engine::CString::Format("%s fig%d '%s'", left.IsEmpty() ? "" : ",", static_cast<int>(k) + 1,
                                            name.GetString());
    }
    if (leftOut == 0)
        return;
    if (leftOut > LISTED)
        left += Engine::CString::Format(" and %d more", leftOut - LISTED);
    Engine::CLog::GetInstance().WriteLine("%s : %s : %d figure kinds, at most %d of distinct names : left out (a name "
                                          "given before or past the last kind):%s : %d kinds used",
                                          prefix, where.GetString(), static_cast<int>(level.m_FigureNames.size()),
                                          CLevelDesc::MAX_FIGURES, left.GetString(), static_cast<int>(kept.size()));
    level.m_FigureNames = kept;
}

// The values of a pack just read, each held to what the game can play.
void CheckLevelPack(CLevelPackDesc& pack, int number, const Engine::CString& source)
{
    Engine::CLog& log = Engine::CLog::GetInstance();
    for (size_t l = 0; l < pack.m_Levels.size(); ++l)
    {
        CLevelDesc& level = pack.m_Levels[l];
        const Engine::CString where =
            Engine::CString::Format("%s : level %d-%d", source.GetString(), number, static_cast<int>(l) + 1);
        const char* prefix = "CLevelDesc::Load(...) : WARNING";
        if (!(level.m_fTime > 0.0f && level.m_fTime <= CLevelDesc::MAX_TIME))
        {
            const float used = level.m_fTime > CLevelDesc::MAX_TIME ? CLevelDesc::MAX_TIME : CLevelDesc::FALLBACK_TIME;
            log.WriteLine("%s : %s : time %g out of range (0, %g] : %g used", prefix, where.GetString(),
                          static_cast<double>(level.m_fTime), static_cast<double>(CLevelDesc::MAX_TIME),
                          static_cast<double>(used));
            level.m_fTime = used;
        }
        CheckCount(level.m_nRelics, CLevelDesc::MAX_RELICS, prefix, where, "relics");
        for (size_t t = 0; t < level.m_ToolCounts.size(); ++t)
            CheckCount(level.m_ToolCounts[t], CLevelDesc::MAX_TOOL_COUNT, prefix, where,
                       Engine::CString::Format("tool%d_count", static_cast<int>(t) + 1).GetString());
        for (size_t n = 0; n < level.m_Bonuses.size(); ++n)
        {
            float& probability = level.m_Bonuses[n].m_fProb;
            if (probability >= 0.0f && probability <= 1.0f)
                continue;
            const float used = probability > 1.0f ? 1.0f : 0.0f;
            log.WriteLine("%s : %s : bonus%d_prob %g out of range [0, 1] : %g used", prefix, where.GetString(),
                          static_cast<int>(n), static_cast<double>(probability), static_cast<double>(used));
            probability = used;
        }
        CheckFigures(level, prefix, where);
    }
}

// The line before a refusal whose message does not say which file it is about.
void LogRefusedFile(const char* where, const char* fileName, const Engine::CException& error)
{
    Engine::CFileManager::GetInstance().LogRefusal(where, fileName, error.GetMessage().GetString());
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
    const Engine::CString source = Engine::CFileManager::GetInstance().DescribeFile(fileName);
    settings.SetSource(source);
    Engine::CLog& log = Engine::CLog::GetInstance();
    const Engine::CXMLAttrList& attributes = root.GetChild(0)->GetAttributes();
    for (int i = 0; i < attributes.GetCount(); ++i)
    {
        const Engine::CXMLAttr& attribute = attributes[i];
        const char* name = attribute.GetName().GetString();
        const char* text = attribute.GetValue().GetString();
        // A '.' makes a float setting, anything else an int; a text that is not wholly a number
        // of that type keeps the value the reading gives (0 for a word) and is logged.
        const bool isFloat = std::strchr(text, '.') != nullptr;
        if (!IsWholeNumber(text, isFloat))
            log.WriteLine("CGameSettings::Load(...) : WARNING : Setting '%s' of %s : '%s' does not parse as %s", name,
                          source.GetString(), text, isFloat ? "a float" : "an int");
        const bool first = isFloat ? settings.GetFloats().count(attribute.GetName()) == 0
                                   : settings.GetInts().count(attribute.GetName()) == 0;
        double value = isFloat ? std::atof(text) : std::atoi(text);
        const SSettingRange* range = first ? FindSettingRange(name) : nullptr;
        if (range && range->m_bInteger == isFloat)
        {
            // Typed by its text, the value lands in the other map: the game's lookup will not
            // find it.
            log.WriteLine("CGameSettings::Load(...) : WARNING : Setting '%s' of %s : '%s' is written %s a '.', so it "
                          "is read as %s, but the game reads %s : the setting is missing",
                          name, source.GetString(), text, isFloat ? "with" : "without",
                          isFloat ? "a float" : "an int", range->m_bInteger ? "an int" : "a float");
        }
        else if (range && !(value >= range->m_fMinimum && value <= range->m_fMaximum))
        {
            // Not a number at all counts as below the range.
            const double used = value > range->m_fMaximum ? range->m_fMaximum : range->m_fMinimum;
            log.WriteLine("CGameSettings::Load(...) : WARNING : Setting '%s' of %s : '%s' out of range [%s, %s] : %s "
                          "used",
                          name, source.GetString(), text, NumberText(range->m_fMinimum, isFloat).GetString(),
                          NumberText(range->m_fMaximum, isFloat).GetString(), NumberText(used, isFloat).GetString());
            value = used;
        }
        if (isFloat)
            settings.InsertFloat(name, ToFloat(value));
        else
            settings.InsertInt(name, static_cast<int>(value));
    }
}

void LoadLevelPacks(std::vector<CLevelPackDesc>& packs, const char* fileName)
{
    Engine::CXMLFile file;
    file.Load(fileName);
    try
    {
        LoadLevelPacks(packs, *file.GetRoot(), fileName);
    }
    catch (const Engine::CException& error)
    {
        LogRefusedFile("CLevelPackDesc::Load(...)", fileName, error);
        throw;
    }
}

void LoadLevelPacks(std::vector<CLevelPackDesc>& packs, const Engine::CXMLElement& root, const char* fileName)
{
    const Engine::CString source = Engine::CFileManager::GetInstance().DescribeFile(fileName);
    int number = 0;
    for (Engine::CXMLElement* level = root.FindChild("level"); level; level = root.FindChild("level", level))
    {
        packs.emplace_back();
        packs.back().Load(*level);
        CheckLevelPack(packs.back(), ++number, source);
    }
    if (number == 0)
        Engine::CLog::GetInstance().WriteWarning("CLevelPackDesc::Load(...) : %s holds no 'level' element : there is "
                                                 "no level to play",
                                                 source.GetString());
}
