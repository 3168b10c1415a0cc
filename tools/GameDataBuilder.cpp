/*
 * Turns two text descriptions into the documents of game.xml and levels.xml. BuildGameSettings
 * reads "float" and "int" statements, each a unique name and a value, into attributes of a single
 * settings element. BuildLevels collects "pack", "page" and "level" statements into packs, where
 * each page or level belongs to the pack opened last, then writes every pack as a level element
 * holding its sub-levels and a history of its pages. Every name=value word passes through
 * Attributes, which asks LevelAttributeKind for the name's kind, rejects misplaced, repeated or
 * missing names, and has Value rewrite the value.
 */
#include "tools/GameDataBuilder.h"

#include "engine/core/Exception.h"
#include "tools/BuilderText.h"
#include "tools/LocaleBuilder.h"

#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <vector>

namespace GameDataBuild
{

namespace
{

// One attribute as it will be written: the value text is already checked and converted by Value.
struct SAttribute
{
    std::string m_Name;
    std::string m_Value;
};

// Decides how Value checks and rewrites an attribute's text.
enum EKind
{
    KIND_TEXT,
    KIND_INT,
    KIND_FLOAT,
};

// The kind of a level or pack attribute, or false when the name is not one of them.
bool LevelAttributeKind(const std::string& name, EKind& kind)
{
    static const std::set<std::string> ints = {"relics", "need_clear", "corners"};
    if (name == "music" || name == "anim_fx")
        kind = KIND_TEXT;
    else if (ints.count(name))
        kind = KIND_INT;
    else if (name == "time" || name == "tool_hint_period")
        kind = KIND_FLOAT;
    else
    {
        // sscanf returns the count of fields filled, so a return of 1 means nothing was read into
        // rest after the number.
        int n = -1;
        char rest[32] = {};
        // Takes "tool<n>_count" for n from 1 to 8 only in exactly that spelling: "tool03_count"
        // scans as n=3 but fails the comparison with "tool3_count", and "tool3x" also scans one
        // field but does not compare equal. A name "fig<n>" with n of 1 or more is text; "fig2x"
        // fills rest and is refused.
        if (std::sscanf(name.c_str(), "tool%d_count%31s", &n, rest) == 1 && n >= 1 && n <= 8 &&
            name == "tool" + std::to_string(n) + "_count")
            kind = KIND_INT;
        else if (std::sscanf(name.c_str(), "fig%d%31s", &n, rest) == 1 && n >= 1 && name == "fig" + std::to_string(n))
            kind = KIND_TEXT;
        else if (std::sscanf(name.c_str(), "bonus%d_%31s", &n, rest) == 2 && n >= 0 && n <= 15 &&
                 name.rfind("bonus" + std::to_string(n) + "_", 0) == 0)
        {
            // The text after "bonus<n>_": "bonus3_prob" gives n=3 and field "prob", a float; the
            // prefix check refuses "bonus03_prob".
            const std::string field = rest;
            if (field == "start" || field == "max_count")
                kind = KIND_INT;
            else if (field == "prob")
                kind = KIND_FLOAT;
            else
                return false;
        }
        else
            return false;
    }
    return true;
}

// Integers are written back as the decimal text of the parsed number and floats through FloatText;
// text values stay as given.
std::string Value(const std::string& name, const std::string& text, EKind kind, int line)
{
    switch (kind)
    {
    case KIND_INT:
        return std::to_string(BuildText::Number(text, line, INT_MIN, INT_MAX, name.c_str()));
    case KIND_FLOAT:
        return FloatText(BuildText::Real(text, line, name.c_str()));
    case KIND_TEXT:
        break;
    }
    return text;
}

// The key=value words of a statement, checked and converted; the required names must be there.
std::vector<SAttribute> Attributes(const std::vector<std::string>& words, int line,
                                   const std::vector<std::string>& required, bool level)
{
    std::vector<SAttribute> attributes;
    std::set<std::string> seen;
    for (size_t i = 1; i < words.size(); ++i)
    {
        const size_t equals = words[i].find('=');
        if (equals == std::string::npos || equals == 0)
            throw Engine::CException("line %d: '%s' is no name=value", line, words[i].c_str());
        const std::string name = words[i].substr(0, equals);
        EKind kind = KIND_TEXT;
        const bool known = LevelAttributeKind(name, kind);
        // These three names belong to packs only, so a pack name on a level (level true) or a
        // level name on a pack (level false) is refused: "corners" on a level, "music" on a pack.
        const bool packName = name == "corners" || name == "tool_hint_period" || name == "anim_fx";
        if (!known || packName == level)
            throw Engine::CException("line %d: unknown attribute '%s'", line, name.c_str());
        if (!seen.insert(name).second)
            throw Engine::CException("line %d: attribute '%s' given twice", line, name.c_str());
        attributes.push_back({name, Value(name, words[i].substr(equals + 1), kind, line)});
    }
    // Required names are checked only after all words, so their order on the line does not matter.
    for (const std::string& name : required)
    {
        if (!seen.count(name))
            throw Engine::CException("line %d: attribute '%s' missing", line, name.c_str());
    }
    return attributes;
}

void WriteAttributes(std::ostringstream& out, const std::vector<SAttribute>& attributes)
{
    // Attributes are written in the order the statement gave them, each value escaped for a
    // double-quoted XML attribute.
    for (const SAttribute& attribute : attributes)
        out << ' ' << attribute.m_Name << "=\"" << LocaleBuild::Escape(attribute.m_Value) << '"';
}

} // namespace

std::string FloatText(double value)
{
    // The shortest text that reads back as the same float.
    const float single = static_cast<float>(value);
    char text[64];
    // One byte is held back so the terminating '\0' always fits after the written characters.
    const std::to_chars_result written = std::to_chars(text, text + sizeof(text) - 1, single);
    *written.ptr = '\0';
    std::string result = text;
    if (result.find('.') == std::string::npos)
    {
        // "2" becomes "2.0", an exponent form "1e+20" becomes "1.0e+20".
        const size_t exponent = result.find_first_of("eE");
        result.insert(exponent == std::string::npos ? result.size() : exponent, ".0");
    }
    return result;
}

std::string BuildGameSettings(const std::string& description)
{
    std::ostringstream out;
    out << "<?xml version=\"1.0\"?>\n<game>\n  <settings";
    std::set<std::string> names;
    BuildText::ForEachStatement(description, [&](const std::vector<std::string>& words, int line) {
        BuildText::Arguments(words, 2, 2, line);
        const std::string& name = words[1];
        // A name may appear once, whether given as float or int.
        if (!names.insert(name).second)
            throw Engine::CException("line %d: setting '%s' given twice", line, name.c_str());
        if (words[0] == "float")
            out << "\n    " << name << "=\"" << FloatText(BuildText::Real(words[2], line, name.c_str())) << '"';
        else if (words[0] == "int")
            out << "\n    " << name << "=\"" << BuildText::Number(words[2], line, INT_MIN, INT_MAX, name.c_str())
                << '"';
        else
            throw Engine::CException("line %d: unknown statement '%s'", line, words[0].c_str());
    });
    // All settings end up as attributes of one self-closing settings element, one per line.
    out << "/>\n</game>\n";
    return out.str();
}

std::string BuildLevels(const std::string& description)
{
    // A pack's attributes, its story pages and its levels, gathered until the whole description is
    // read.
    struct SPack
    {
        std::vector<SAttribute> m_Attributes;
        std::vector<long long> m_Pages;
        std::vector<std::vector<SAttribute>> m_Levels;
    };
    std::vector<SPack> packs;
    // Every level must name "music", "relics", "time", "need_clear" and "tool1_count" to
    // "tool8_count".
    std::vector<std::string> levelRequired = {"music", "relics", "time", "need_clear"};
    for (int t = 1; t <= 8; ++t)
        levelRequired.push_back("tool" + std::to_string(t) + "_count");
    BuildText::ForEachStatement(description, [&](const std::vector<std::string>& words, int line) {
        if (words[0] == "pack")
        {
            // A pack statement opens a new pack; later page and level statements go to it.
            packs.push_back({Attributes(words, line, {"corners", "tool_hint_period", "anim_fx"}, false), {}, {}});
            return;
        }
        if (packs.empty())
            throw Engine::CException("line %d: '%s' before the first pack", line, words[0].c_str());
        if (words[0] == "page")
        {
            BuildText::Arguments(words, 1, 1, line);
            // Pages are kept in source order and written after all of the pack's sub-levels,
            // however pages and levels are interleaved in the source.
            packs.back().m_Pages.push_back(BuildText::Number(words[1], line, INT_MIN, INT_MAX, "page"));
        }
        else if (words[0] == "level")
            packs.back().m_Levels.push_back(Attributes(words, line, levelRequired, true));
        else
            throw Engine::CException("line %d: unknown statement '%s'", line, words[0].c_str());
    });
    std::ostringstream out;
    out << "<?xml version=\"1.0\"?>\n<levels>\n";
    for (const SPack& pack : packs)
    {
        out << "  <level";
        WriteAttributes(out, pack.m_Attributes);
        out << ">\n";
        for (const std::vector<SAttribute>& level : pack.m_Levels)
        {
            out << "    <sub-level";
            WriteAttributes(out, level);
            out << "/>\n";
        }
        // A pack with no pages still gets an empty history element.
        out << "    <history>";
        for (long long page : pack.m_Pages)
            out << "<page>" << page << "</page>";
        out << "</history>\n  </level>\n";
    }
    out << "</levels>\n";
    return out.str();
}

} // namespace GameDataBuild
