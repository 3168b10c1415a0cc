#pragma once
// The level packs and levels of "xml/levels.xml": one CLevelPackDesc per `level` element with its
// levels (one CLevelDesc per `sub-level` element), the story pages shown for the pack and the
// pack-wide settings. The game application walks the file and appends a default pack before it
// loads each element into it.

#include "engine/core/Exception.h"
#include "engine/core/String.h"

#include <vector>

namespace Engine
{
class CXMLElement;
}

// One bonus setting of a level (bonus n feeds the item kind 2000 + n).
struct CLevelBonusDesc
{
    float m_fProb = 0.0f;
    int m_nStart = 0;
    int m_nMaxCount = 0;
};

class CLevelDesc
{
public:
    static constexpr int BONUS_COUNT = 16;
    static constexpr int TOOL_COUNT = 8;

    // What the game can play; the reader of the file logs a value outside and uses the nearest
    // one inside. The level's seconds: above 0 (the clock's share left divides by them, and a
    // level of no time is lost with a life at its start) and at most a day (the statistics count
    // them in an int); a level without time gets as many as a retry of a level adds.
    static constexpr float MAX_TIME = 86400.0f;
    static constexpr float FALLBACK_TIME = 150.0f;
    // Relics and the bonuses a tool slot needs are counts; a relic count reaches the relic
    // objects of the pack's layout and a tool count the slot's indicator, which one bonus of a
    // thousand moves by less than a pixel.
    static constexpr int MAX_RELICS = 1000;
    static constexpr int MAX_TOOL_COUNT = 1000;
    // Figure kinds are item kinds 0 to 999.
    static constexpr int MAX_FIGURES = 1000;

    // Reads a `sub-level` element. Throws Engine::CException for a missing mandatory attribute
    // ("music", "relics", "time", "need_clear", "tool1_count" to "tool8_count") and for a
    // mandatory number that does not parse; bonus attributes never fail.
    void Load(const Engine::CXMLElement& element);
    // The sprite name of figure kind k; throws Engine::CException naming the kind and the count
    // when the level has no figure of that kind.
    Engine::CString GetFigureName(int kind) const;

    float m_fTime = 0.0f;
    int m_nRelics = 0;
    bool m_bNeedClear = false;
    // Entry k names figure kind k ("fig1" names kind 0).
    std::vector<Engine::CString> m_FigureNames;
    std::vector<CLevelBonusDesc> m_Bonuses;
    // Entry t belongs to tool t + 1.
    std::vector<int> m_ToolCounts;
    Engine::CString m_sMusic;
};

class CLevelPackDesc
{
public:
    // The file the game reads the packs from.
    static constexpr const char* FILE_NAME = "xml/levels.xml";

    // Reads a `level` element: its `sub-level` children, the `page`s of its `history` child
    // (Engine::CException when there is none, after the levels were read) and the mandatory
    // attributes "tool_hint_period", "corners" and "anim_fx".
    void Load(const Engine::CXMLElement& element);

    std::vector<CLevelDesc> m_Levels;
    std::vector<int> m_Pages;
    int m_nCorners = 0;
    double m_dToolHintPeriod = 0.0;
    Engine::CString m_sAnimFx;
};

// The line before a refusal that a value of the packs' file caused elsewhere (a name made from it
// that is not found, a count beyond what a layout holds): "<where> : FAILED : <the file, where it
// was found> : <what: the level and its attribute> : <the refusal's message>".
void LogLevelValueRefusal(const char* where, const Engine::CString& what, const Engine::CException& error);

// Runs the operation; when it throws Engine::CException, LogLevelValueRefusal with what
// `describe` () gives (made only then), and the exception goes on.
template <class DESCRIBE, class OPERATION>
void RunNamingLevelValue(const char* where, DESCRIBE describe, OPERATION operation)
{
    try
    {
        operation();
    }
    catch (const Engine::CException& error)
    {
        LogLevelValueRefusal(where, describe(), error);
        throw;
    }
}

// The leading number of a page text: white space skipped, an optional sign, the decimal digits
// that follow; 0 when the text does not start with a number (or is empty). Saturates at the
// int range.
int ParsePageNumber(const char* text);
