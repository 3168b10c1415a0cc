#pragma once
// The line-breaking class of every UTF-16 code unit. The table itself is generated at build time
// from the Unicode data (LineBreak.txt) by tools/linebreakgen.cpp, which groups the classes the
// text layout does not tell apart; this header is the one place their numbers are defined.

#include <cstdint>

namespace Engine
{
namespace Graphics
{

enum ELineBreakClass : uint8_t
{
    // The classes of the pair table, in its order.
    LB_OP = 0,  // opening punctuation
    LB_CL = 1,  // closing punctuation
    LB_CP = 2,  // closing parenthesis
    LB_QU = 3,  // ambiguous quotation
    LB_GL = 4,  // non-breaking ("glue")
    LB_NS = 5,  // non-starter
    LB_EX = 6,  // exclamation and interrogation
    LB_SY = 7,  // symbols allowing a break after
    LB_IS = 8,  // infix numeric separator
    LB_PR = 9,  // prefix numeric
    LB_PO = 10, // postfix numeric
    LB_NU = 11, // numeric
    LB_AL = 12, // alphabetic
    LB_ID = 13, // ideographic
    LB_IN = 14, // inseparable
    LB_HY = 15, // hyphen
    LB_BA = 16, // break after
    LB_BB = 17, // break before
    LB_B2 = 18, // break opportunity before and after
    LB_ZW = 19, // zero-width space
    LB_CM = 20, // combining mark
    LB_WJ = 21, // word joiner
    LB_H2 = 22, // Hangul LV syllable
    LB_H3 = 23, // Hangul LVT syllable
    LB_JL = 24, // Hangul leading jamo
    LB_JV = 25, // Hangul vowel jamo
    LB_JT = 26, // Hangul trailing jamo

    // Classes resolved or handled before the pair table is consulted.
    LB_XX = 27,    // unassigned, surrogate and private-use units, Hangul syllables, U+2014: as AL
    LB_AI = 28,    // ambiguous characters: as ID
    LB_NL = 29,    // next line (U+0085)
    LB_BK = 30,    // mandatory break
    LB_SP = 31,    // space
    LB_SA = 32,    // complex-context scripts such as Thai: as AL
    LB_LF = 33,    // line feed
    LB_CR = 34,    // carriage return
    LB_CB = 35,    // contingent break (U+FFFC)
    LB_AL_NEW = 36 // letters of classes newer than this table (Hebrew letters and the like): as AL
};

constexpr int LINE_BREAK_CLASS_COUNT = 37;
constexpr int LINE_BREAK_CODE_UNITS = 0x10000;

// Generated: one ELineBreakClass value per UTF-16 code unit.
extern const uint8_t g_LineBreakClasses[LINE_BREAK_CODE_UNITS];

inline ELineBreakClass GetLineBreakClass(char16_t unit)
{
    return static_cast<ELineBreakClass>(g_LineBreakClasses[unit]);
}

} // namespace Graphics
} // namespace Engine
