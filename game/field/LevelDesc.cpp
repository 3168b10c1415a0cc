/*
 * Fills level and pack descriptions from the XML elements of the levels file, and logs refusals
 * that values from that file cause. CLevelPackDesc::Load walks a `level` element and hands each
 * `sub-level` child to CLevelDesc::Load. It then reads the history pages through ParsePageNumber
 * and finally the pack's own attributes. The two helpers in the anonymous namespace separate
 * attributes that must be present from those that may be absent. LogLevelValueRefusal is what
 * RunNamingLevelValue calls before it rethrows.
 */
#include "game/field/LevelDesc.h"

#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "engine/core/XMLElement.h"

#include <cctype>
#include <climits>

namespace
{

using Engine::CString;
using Engine::CXMLAttr;
using Engine::CXMLAttrList;

// FindAttributeSafe is relied on to throw for an absent name, as the header's contract for Load
// says, so GetAt is only given an index that was found.
const CXMLAttr& Mandatory(const CXMLAttrList& attributes, const char* name)
{
    return attributes.GetAt(attributes.FindAttributeSafe(name));
}

// The attribute when present; null otherwise.
const CXMLAttr* Optional(const CXMLAttrList& attributes, const char* name)
{
    const int index = attributes.FindAttribute(name);
    // FindAttribute reports absence as a negative index. The pointer refers into `attributes` and
    // lives only as long as that list does.
    return index < 0 ? nullptr : &attributes.GetAt(index);
}

} // namespace

void CLevelDesc::Load(const Engine::CXMLElement& element)
{
    const CXMLAttrList& attributes = element.GetAttributes();
    m_sMusic = Mandatory(attributes, "music").GetValue();
    m_nRelics = Mandatory(attributes, "relics").GetIntValue();
    m_fTime = Mandatory(attributes, "time").GetFloatValue();
    // Any positive integer counts as true, and 0 or a negative value counts as false; for example,
    // need_clear="2" sets the flag.
    m_bNeedClear = Mandatory(attributes, "need_clear").GetIntValue() > 0;

    // Each of the BONUS_COUNT slots appends one entry, numbered from 0, whether or not any of its
    // attributes exist. An absent attribute leaves the member's default of 0, and the Try reads do
    // not throw, so a bonus value never stops the load.
    for (int n = 0; n < BONUS_COUNT; ++n)
    {
        CLevelBonusDesc bonus;
        if (const CXMLAttr* start = Optional(attributes, CString::Format("bonus%d_start", n).GetString()))
            start->TryGetIntValue(bonus.m_nStart);
        if (const CXMLAttr* maxCount = Optional(attributes, CString::Format("bonus%d_max_count", n).GetString()))
            maxCount->TryGetIntValue(bonus.m_nMaxCount);
        if (const CXMLAttr* prob = Optional(attributes, CString::Format("bonus%d_prob", n).GetString()))
            prob->TryGetFloatValue(bonus.m_fProb);
        m_Bonuses.push_back(bonus);
    }

    // Tools are numbered from 1, so tool1_count lands at index 0. Each of the eight is read
    // through Mandatory.
    for (int t = 1; t <= TOOL_COUNT; ++t)
        m_ToolCounts.push_back(Mandatory(attributes, CString::Format("tool%d_count", t).GetString()).GetIntValue());

    // The loop's only exit is a value that reads empty, so the list ends at the first fig%d
    // without text. A figure numbered after a gap is never read.
    for (int k = 1;; ++k)
    {
        const CString& name = attributes.GetValue(CString::Format("fig%d", k).GetString());
        if (name.IsEmpty())
            break;
        m_FigureNames.push_back(name);
    }
}

CString CLevelDesc::GetFigureName(int kind) const
{
    // The size is cast to int before the comparison, so a negative kind is refused instead of
    // being compared as a huge unsigned value.
    if (kind < 0 || kind >= static_cast<int>(m_FigureNames.size()))
        throw Engine::CException("CLevelDesc::GetFigureName(...) : FAILED : No figure of kind %d among %d", kind,
                                 static_cast<int>(m_FigureNames.size()));
    return m_FigureNames[static_cast<size_t>(kind)];
}

void CLevelPackDesc::Load(const Engine::CXMLElement& element)
{
    // Only `sub-level` children become levels, in document order. Other children, `history` among
    // them, are skipped here.
    for (int i = 0; i < element.GetChildCount(); ++i)
    {
        const Engine::CXMLElement* child = element.GetChild(i);
        if (!child->GetName().EqualsText("sub-level"))
            continue;
        CLevelDesc level;
        level.Load(*child);
        m_Levels.push_back(level);
    }

    // This runs after the levels were appended, so a pack without `history` throws with m_Levels
    // already filled.
    const Engine::CXMLElement* history = element.FindChildSafe("history");
    for (int i = 0; i < history->GetChildCount(); ++i)
    {
        const Engine::CXMLElement* page = history->GetChild(i);
        // Children of history that are not `page` are ignored. A page whose text does not start
        // with a number contributes 0.
        if (page->GetName().EqualsText("page"))
            m_Pages.push_back(ParsePageNumber(page->GetText().GetString()));
    }

    const CXMLAttrList& attributes = element.GetAttributes();
    m_dToolHintPeriod = Mandatory(attributes, "tool_hint_period").GetDoubleValue();
    m_nCorners = Mandatory(attributes, "corners").GetIntValue();
    m_sAnimFx = Mandatory(attributes, "anim_fx").GetValue();
}

// Joins what and the exception's message as "<what> : <message>", then passes `where` unchanged
// and FILE_NAME as the file to the file manager's refusal log.
void LogLevelValueRefusal(const char* where, const Engine::CString& what, const Engine::CException& error)
{
    const Engine::CString fault =
        Engine::CString::Format("%s : %s", what.GetString(), error.GetMessage().GetString());
    Engine::CFileManager::GetInstance().LogRefusal(where, CLevelPackDesc::FILE_NAME, fault.GetString());
}

// Digits accumulate in a long long that is held at INT_MAX + 1 after each step, so no run of
// digits can overflow. The extra 1 lets "-2147483648" reach INT_MIN exactly, while "+2147483648"
// or more is cut to INT_MAX at the end. For example, " -12ab" skips the space, takes the sign,
// reads 12 and returns -12.
int ParsePageNumber(const char* text)
{
    if (text == nullptr)
        return 0;
    while (*text != '\0' && std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    bool negative = false;
    // At most one sign is taken, so "--5" stops at the second '-' and returns 0.
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    long long value = 0;
    for (; std::isdigit(static_cast<unsigned char>(*text)); ++text)
    {
        value = value * 10 + (*text - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    return static_cast<int>(value);
}
