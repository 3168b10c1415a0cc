// linebreakgen <LineBreak.txt> <output.cpp>
//
// Writes the line-break class table of the text layout (g_LineBreakClasses, one byte per UTF-16
// code unit) from the Unicode data file LineBreak.txt. Run by the build; the output is compiled
// into the graphics library. Code points above U+FFFF are dropped: the layout works on UTF-16 code
// units, and a surrogate unit has a class of its own.

#include "engine/graphics/LineBreakClasses.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>

using namespace Engine::Graphics;

namespace
{

// Every class name the data may use and the table class it becomes.
//
// Kept as they are: the 27 classes of the pair table, and NL, BK, SP, LF, CR, CB.
// Grouped:
//   XX -> 27   unassigned (and, in the data, private use)
//   SG -> 27   surrogates
//   AI -> 28   ambiguous, later resolved to ID
//   SA -> 32   complex-context scripts, later resolved to AL
// Classes newer than the table, each mapped to what its characters were before it was split off:
//   CJ  -> NS (5)    conditional Japanese starters (small kana, prolonged sound mark); the strict
//                    reading, which also gives U+3041 its class NS
//   HL  -> 36 (AL)   Hebrew letters
//   RI  -> 36 (AL)   regional indicators (none in the BMP)
//   EB  -> ID (13)   emoji bases, pictographs like the other emoji
//   EM  -> CM (20)   emoji modifiers attach to their base (none in the BMP)
//   ZWJ -> CM (20)   zero width joiner
//   AK  -> 36 (AL)   aksara
//   AP  -> 36 (AL)   aksara pre-base
//   AS  -> 36 (AL)   aksara start
//   VI  -> CM (20)   virama
//   VF  -> CM (20)   final virama
struct SClassName
{
    const char* m_pName;
    uint8_t m_nClass;
};

constexpr SClassName CLASS_NAMES[] = {
    {"OP", LB_OP}, {"CL", LB_CL}, {"CP", LB_CP}, {"QU", LB_QU}, {"GL", LB_GL}, {"NS", LB_NS},
    {"EX", LB_EX}, {"SY", LB_SY}, {"IS", LB_IS}, {"PR", LB_PR}, {"PO", LB_PO}, {"NU", LB_NU},
    {"AL", LB_AL}, {"ID", LB_ID}, {"IN", LB_IN}, {"HY", LB_HY}, {"BA", LB_BA}, {"BB", LB_BB},
    {"B2", LB_B2}, {"ZW", LB_ZW}, {"CM", LB_CM}, {"WJ", LB_WJ}, {"H2", LB_H2}, {"H3", LB_H3},
    {"JL", LB_JL}, {"JV", LB_JV}, {"JT", LB_JT},
    {"NL", LB_NL}, {"BK", LB_BK}, {"SP", LB_SP}, {"LF", LB_LF}, {"CR", LB_CR}, {"CB", LB_CB},
    {"XX", LB_XX}, {"SG", LB_XX}, {"AI", LB_AI}, {"SA", LB_SA},
    {"CJ", LB_NS}, {"HL", LB_AL_NEW}, {"RI", LB_AL_NEW}, {"EB", LB_ID}, {"EM", LB_CM},
    {"ZWJ", LB_CM}, {"AK", LB_AL_NEW}, {"AP", LB_AL_NEW}, {"AS", LB_AL_NEW}, {"VI", LB_CM},
    {"VF", LB_CM},
};

// Ranges the layout groups whatever the data says.
struct SForcedRange
{
    char32_t m_nFirst, m_nLast;
    uint8_t m_nClass;
};

constexpr SForcedRange FORCED_RANGES[] = {
    {0xAC00, 0xD7A3, LB_XX}, // Hangul syllables break like letters
    {0x2014, 0x2014, LB_XX}, // em dash: no break opportunity around it
    {0xD800, 0xDFFF, LB_XX}, // surrogates
    {0xE000, 0xF8FF, LB_XX}, // private use
};

constexpr uint8_t UNSET = 0xFF;

[[noreturn]] void Fail(const std::string& message)
{
    std::fprintf(stderr, "linebreakgen: %s\n", message.c_str());
    std::exit(1);
}

std::string_view Trim(std::string_view s)
{
    const size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const size_t last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

bool ParseHex(std::string_view s, char32_t& value)
{
    if (s.empty() || s.size() > 6)
        return false;
    value = 0;
    for (char c : s)
    {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            return false;
        value = value * 16 + static_cast<char32_t>(digit);
    }
    return value <= 0x10FFFF;
}

// One "first[..last]; class" record, already stripped of its comment.
struct SRecord
{
    char32_t m_nFirst = 0, m_nLast = 0;
    uint8_t m_nClass = UNSET;
};

SRecord ParseRecord(std::string_view text, int lineNumber)
{
    const std::string where = " at line " + std::to_string(lineNumber);
    const size_t semicolon = text.find(';');
    if (semicolon == std::string_view::npos)
        Fail("no ';'" + where);
    const std::string_view range = Trim(text.substr(0, semicolon));
    const std::string_view name = Trim(text.substr(semicolon + 1));

    SRecord record;
    const size_t dots = range.find("..");
    const bool ok = dots == std::string_view::npos
                        ? ParseHex(range, record.m_nFirst) && ParseHex(range, record.m_nLast)
                        : ParseHex(range.substr(0, dots), record.m_nFirst) &&
                              ParseHex(range.substr(dots + 2), record.m_nLast);
    if (!ok || record.m_nFirst > record.m_nLast)
        Fail("bad code point range '" + std::string(range) + "'" + where);

    for (const SClassName& entry : CLASS_NAMES)
        if (name == entry.m_pName)
            record.m_nClass = entry.m_nClass;
    if (record.m_nClass == UNSET)
        Fail("unknown line-break class '" + std::string(name) + "'" + where);
    return record;
}

void Fill(uint8_t* table, const SRecord& record)
{
    if (record.m_nFirst >= LINE_BREAK_CODE_UNITS)
        return;
    const char32_t last = record.m_nLast < LINE_BREAK_CODE_UNITS ? record.m_nLast : LINE_BREAK_CODE_UNITS - 1;
    for (char32_t c = record.m_nFirst; c <= last; ++c)
        table[c] = record.m_nClass;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        Fail("usage: linebreakgen <LineBreak.txt> <output.cpp>");

    std::ifstream input(argv[1]);
    if (!input)
        Fail(std::string("cannot open ") + argv[1]);

    // Code points the data does not list take the value of the last "@missing" line covering them.
    static uint8_t listed[LINE_BREAK_CODE_UNITS];
    static uint8_t missing[LINE_BREAK_CODE_UNITS];
    std::fill(std::begin(listed), std::end(listed), UNSET);
    std::fill(std::begin(missing), std::end(missing), uint8_t(LB_XX));

    constexpr std::string_view MISSING_TAG = "# @missing:";
    std::string version, line;
    int lineNumber = 0, records = 0;
    while (std::getline(input, line))
    {
        ++lineNumber;
        std::string_view text = line;
        if (lineNumber == 1 && text.substr(0, 1) == "#")
            version = std::string(Trim(text.substr(1))); // "LineBreak-15.0.0.txt"
        if (text.substr(0, MISSING_TAG.size()) == MISSING_TAG)
        {
            Fill(missing, ParseRecord(text.substr(MISSING_TAG.size()), lineNumber));
            continue;
        }
        text = Trim(text.substr(0, text.find('#')));
        if (text.empty())
            continue;
        Fill(listed, ParseRecord(text, lineNumber));
        ++records;
    }
    if (input.bad())
        Fail(std::string("cannot read ") + argv[1]);
    if (records == 0)
        Fail(std::string("no line-break records in ") + argv[1]);

    uint8_t table[LINE_BREAK_CODE_UNITS];
    for (int c = 0; c < LINE_BREAK_CODE_UNITS; ++c)
        table[c] = listed[c] != UNSET ? listed[c] : missing[c];
    for (const SForcedRange& range : FORCED_RANGES)
        for (char32_t c = range.m_nFirst; c <= range.m_nLast; ++c)
            table[c] = range.m_nClass;

    std::ostringstream out;
    out << "// Generated by linebreakgen from " << (version.empty() ? "LineBreak.txt" : version)
        << ". Do not edit.\n"
        << "#include \"engine/graphics/LineBreakClasses.h\"\n\n"
        << "namespace Engine\n{\nnamespace Graphics\n{\n\n"
        << "const uint8_t g_LineBreakClasses[LINE_BREAK_CODE_UNITS] = {\n";
    for (int c = 0; c < LINE_BREAK_CODE_UNITS; c += 32)
    {
        out << "    ";
        for (int i = 0; i < 32; ++i)
            out << int(table[c + i]) << ',';
        out << '\n';
    }
    out << "};\n\n} // namespace Graphics\n} // namespace Engine\n";

    // Written whole or not at all, so that a failed run leaves no table for the build to take.
    const std::string temporary = std::string(argv[2]) + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << out.str();
        if (!file.flush())
            Fail("cannot write " + temporary);
    }
    if (std::rename(temporary.c_str(), argv[2]) != 0)
        Fail(std::string("cannot write ") + argv[2]);
    return 0;
}
