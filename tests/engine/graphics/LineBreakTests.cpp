/*
 * Checks the line-break data against the rules of UAX #14 at three levels: the class of each
 * UTF-16 unit through GetLineBreakClass and g_LineBreakClasses, the action for a pair of classes
 * through GetLineBreakAction, and the per-unit break codes from ComputeLineBreaks. The pair table
 * is checked twice. Named pairs each carry the rule they exercise, and every pair is compared with
 * ActionByRules, a separate statement of the rules built from NoBreakTouching and
 * NoBreakAfterSpaces. The last tests cover bad arguments and reuse of the output vector.
 */
#include "engine/graphics/LineBreak.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace Engine::Graphics;

namespace
{

// One expected class for one UTF-16 unit, with a label that names the unit in failure output.
struct SClassCase
{
    char16_t m_nUnit;
    int m_nClass;
    const char* m_pWhat;
};

// Checks every case without stopping at the first mismatch, and prints the unit as U+ in
// upper-case hex with its label.
void ExpectClasses(const std::vector<SClassCase>& cases)
{
    for (const SClassCase& c : cases)
        EXPECT_EQ(int(GetLineBreakClass(c.m_nUnit)), c.m_nClass)
            << "U+" << std::hex << std::uppercase << int(c.m_nUnit) << " (" << c.m_pWhat << ")";
}

TEST(LineBreakClasses, TellingRows)
{
    // Classes are bare numbers here. Those below LINE_BREAK_PAIR_CLASSES follow the order of
    // PAIR_NAMES, so the tab's 16 is BA, the letters' 12 is AL and the digits' 11 is NU.
    std::vector<SClassCase> cases = {
        {0x0009, 16, "tab, BA"},
        {0x0028, 0, "left parenthesis"},
        {0x0029, 2, "right parenthesis"},
        {0x005D, 2, "right square bracket"},
        {0x007D, 1, "right curly bracket"},
        {0x002C, 8, "comma"},
        {0x002E, 8, "full stop"},
        {0x0021, 6, "exclamation mark"},
        {0x003F, 6, "question mark"},
        {0x002D, 15, "hyphen-minus"},
        {0x002F, 7, "solidus"},
        {0x0022, 3, "quotation mark"},
        {0x0027, 3, "apostrophe"},
        {0x0024, 9, "dollar sign"},
        {0x005C, 9, "reverse solidus"},
        {0x0025, 10, "percent sign"},
        {0x00B0, 10, "degree sign"},
        {0x00A0, 4, "no-break space"},
        {0x00AD, 16, "soft hyphen"},
        {0x0300, 20, "combining grave accent"},
        {0x200B, 19, "zero width space"},
        {0x2060, 21, "word joiner"},
        {0xFEFF, 21, "zero width no-break space"},
        {0x1100, 24, "Hangul choseong kiyeok"},
        {0x3001, 1, "ideographic comma"},
        {0x3041, 5, "Hiragana small a"},
        {0x4E00, 13, "CJK ideograph one"},
        // The members the class list names.
        {0x00A7, 28, "section sign, ambiguous"},
        {0x00B2, 28, "superscript two, ambiguous"},
        {0x0085, 29, "next line"},
        {0x000B, 30, "line tabulation"},
        {0x000C, 30, "form feed"},
        {0x2028, 30, "line separator"},
        {0x2029, 30, "paragraph separator"},
        {0x0020, 31, "space"},
        {0x000A, 33, "line feed"},
        {0x000D, 34, "carriage return"},
        {0xFFFC, 35, "object replacement character"},
    };
    // Digits and ASCII letters are added in loops. Adding 0x20 to a capital gives its small
    // letter, so 'A' at 0x41 gives 'a' at 0x61.
    for (char16_t d = u'0'; d <= u'9'; ++d)
        cases.push_back({d, 11, "digit"});
    for (char16_t l = u'A'; l <= u'Z'; ++l)
    {
        cases.push_back({l, 12, "capital letter"});
        cases.push_back({char16_t(l + 0x20), 12, "small letter"});
    }
    ExpectClasses(cases);
}

TEST(LineBreakClasses, GroupingsOfTheLayout)
{
    // Units the labels mark as H2, H3 or B2 in the data read as LB_XX, as do surrogates,
    // private-use units and unassigned units. The later rows pin each class newer than the table
    // to the older class it is stored as.
    ExpectClasses({
        {0xAC00, LB_XX, "first Hangul syllable (H2 in the data)"},
        {0xAC01, LB_XX, "Hangul syllable (H3 in the data)"},
        {0xD7A3, LB_XX, "last Hangul syllable"},
        {0x2014, LB_XX, "em dash (B2 in the data)"},
        {0x2E3A, LB_B2, "two-em dash keeps B2"},
        {0xD800, LB_XX, "first high surrogate"},
        {0xDBFF, LB_XX, "last high surrogate"},
        {0xDC00, LB_XX, "first low surrogate"},
        {0xDFFF, LB_XX, "last low surrogate"},
        {0xE000, LB_XX, "first private-use unit"},
        {0xF8FF, LB_XX, "last private-use unit"},
        {0x0378, LB_XX, "unassigned in Greek"},
        {0xFFFF, LB_XX, "noncharacter"},
        {0x0E01, LB_SA, "Thai ko kai, complex context"},
        {0x1000, LB_SA, "Myanmar ka, complex context"},
        {0x2460, LB_AI, "circled digit one, ambiguous"},
        {0x1160, LB_JV, "Hangul jungseong filler"},
        {0x11A8, LB_JT, "Hangul jongseong kiyeok"},
        // Classes newer than the table.
        {0x30FC, LB_NS, "prolonged sound mark, CJ"},
        {0x30A1, LB_NS, "Katakana small a, CJ"},
        {0x05D0, LB_AL_NEW, "Hebrew alef, HL"},
        {0x261D, LB_ID, "white up pointing index, EB"},
        {0x200D, LB_CM, "zero width joiner, ZWJ"},
        {0x1B44, LB_CM, "Balinese adeg adeg, a virama"},
    });

    // Hangul syllables are the only H2 and H3 units, so neither class is left.
    for (int unit = 0; unit < LINE_BREAK_CODE_UNITS; ++unit)
    {
        // ASSERT rather than EXPECT ends the test at the first bad unit, instead of reporting a
        // failure for each of up to LINE_BREAK_CODE_UNITS entries.
        ASSERT_LT(g_LineBreakClasses[unit], LINE_BREAK_CLASS_COUNT) << "U+" << std::hex << unit;
        ASSERT_NE(g_LineBreakClasses[unit], LB_H2) << "U+" << std::hex << unit;
        ASSERT_NE(g_LineBreakClasses[unit], LB_H3) << "U+" << std::hex << unit;
    }
}

// The line-breaking rules LB7 to LB31 of UAX #14 (Unicode 5.2.0) for two classes of the pair
// table, stated independently of the table: whether a break is prohibited between them when they
// touch, and when spaces come between them.
bool In(int c, std::initializer_list<int> set)
{
    // A plain linear search; each set holds only a handful of classes.
    for (int s : set)
        if (c == s)
            return true;
    return false;
}

// The five Hangul classes as one set, used by both halves of LB27 in NoBreakTouching.
const std::initializer_list<int> HANGUL = {LB_JL, LB_JV, LB_JT, LB_H2, LB_H3};

// True when no break may fall between x and y with nothing between them. Rules are tried in order
// and the first match decides, so the order matters. Checking y == LB_ZW before x == LB_ZW makes
// ZW ZW prohibited. Any pair no rule names falls through to LB31 and may break.
bool NoBreakTouching(int x, int y)
{
    if (y == LB_ZW) return true;                                   // LB7
    if (x == LB_ZW) return false;                                  // LB8
    if (x == LB_WJ || y == LB_WJ) return true;                     // LB11
    if (x == LB_GL) return true;                                   // LB12
    // Only BA and HY are exempt before GL, so BA GL may break while AL GL may not.
    if (y == LB_GL && !In(x, {LB_BA, LB_HY})) return true;         // LB12a
    if (In(y, {LB_CL, LB_CP, LB_EX, LB_IS, LB_SY})) return true;   // LB13
    if (x == LB_OP) return true;                                   // LB14
    if (x == LB_QU && y == LB_OP) return true;                     // LB15
    if (In(x, {LB_CL, LB_CP}) && y == LB_NS) return true;          // LB16
    if (x == LB_B2 && y == LB_B2) return true;                     // LB17
    if (x == LB_QU || y == LB_QU) return true;                     // LB19
    // The BB half ignores y, so BB holds before every class not decided by an earlier rule.
    if (In(y, {LB_BA, LB_HY, LB_NS}) || x == LB_BB) return true;   // LB21
    if (y == LB_IN && In(x, {LB_AL, LB_ID, LB_IN, LB_NU})) return true; // LB22
    if ((x == LB_ID && y == LB_PO) || (x == LB_AL && y == LB_NU) || (x == LB_NU && y == LB_AL))
        return true;                                               // LB23
    if ((x == LB_PR && In(y, {LB_ID, LB_AL})) || (x == LB_PO && y == LB_AL)) return true; // LB24
    if ((In(x, {LB_CL, LB_CP, LB_NU}) && In(y, {LB_PO, LB_PR})) ||
        (In(x, {LB_PO, LB_PR}) && In(y, {LB_OP, LB_NU})) ||
        (In(x, {LB_HY, LB_IS, LB_NU, LB_SY}) && y == LB_NU))
        return true;                                               // LB25
    if ((x == LB_JL && In(y, {LB_JL, LB_JV, LB_H2, LB_H3})) ||
        (In(x, {LB_JV, LB_H2}) && In(y, {LB_JV, LB_JT})) || (In(x, {LB_JT, LB_H3}) && y == LB_JT))
        return true;                                               // LB26
    if ((In(x, HANGUL) && In(y, {LB_IN, LB_PO})) || (x == LB_PR && In(y, HANGUL))) return true; // LB27
    if (x == LB_AL && y == LB_AL) return true;                     // LB28
    if (x == LB_IS && y == LB_AL) return true;                     // LB29
    if ((In(x, {LB_AL, LB_NU}) && y == LB_OP) || (x == LB_CP && In(y, {LB_AL, LB_NU}))) return true; // LB30
    return false;                                                  // LB31
}

// True when no break may fall between x and y even with spaces between them. Only rules that reach
// across spaces, or that look only at the class after them, are kept; everything else yields to
// LB18. For example, AL QU holds when touching through LB19 but returns false here.
bool NoBreakAfterSpaces(int x, int y)
{
    if (y == LB_ZW) return true;                                   // LB7
    if (x == LB_ZW) return false;                                  // LB8: ZW SP* ÷
    if (y == LB_WJ) return true;                                   // LB11
    if (In(y, {LB_CL, LB_CP, LB_EX, LB_IS, LB_SY})) return true;   // LB13
    if (x == LB_OP) return true;                                   // LB14: OP SP* ×
    if (x == LB_QU && y == LB_OP) return true;                     // LB15: QU SP* × OP
    if (In(x, {LB_CL, LB_CP}) && y == LB_NS) return true;          // LB16: (CL | CP) SP* × NS
    if (x == LB_B2 && y == LB_B2) return true;                     // LB17: B2 SP* × B2
    return false;                                                  // LB18: SP ÷
}

// The expected pair-table action for before followed by after. It is BREAK_DIRECT when the
// touching pair may break, BREAK_PROHIBITED when it holds even across spaces, and otherwise
// BREAK_INDIRECT. For AL AL, LB28 holds the touching pair and no rule across spaces applies,
// giving BREAK_INDIRECT.
int ActionByRules(int before, int after)
{
    // As the earlier class, a mark is judged as AL. CM AL then traces through LB28 to
    // BREAK_INDIRECT.
    if (before == LB_CM)
        before = LB_AL; // LB10: a mark with no base (at the start or after a space) is a letter
    // With a mark after, only crossing spaces is asked, with the mark judged as AL. OP CM gives
    // BREAK_COMBINING_PROHIBITED through LB14, and AL CM gives BREAK_COMBINING_INDIRECT because no
    // rule across spaces holds it.
    if (after == LB_CM)
    {
        // Returning here keeps ZW followed by a mark as a direct break rather than a combining
        // code.
        if (before == LB_ZW)
            return BREAK_DIRECT; // LB8 comes before LB9, which attaches marks to anything else
        return NoBreakAfterSpaces(before, LB_AL) ? BREAK_COMBINING_PROHIBITED : BREAK_COMBINING_INDIRECT;
    }
    if (!NoBreakTouching(before, after))
        return BREAK_DIRECT;
    return NoBreakAfterSpaces(before, after) ? BREAK_PROHIBITED : BREAK_INDIRECT;
}

// Two-letter class names indexed by class value, used only in failure messages. Their order must
// match the LB_ values for the messages to name the right classes.
const char* const PAIR_NAMES[LINE_BREAK_PAIR_CLASSES] = {
    "OP", "CL", "CP", "QU", "GL", "NS", "EX", "SY", "IS", "PR", "PO", "NU", "AL", "ID",
    "IN", "HY", "BA", "BB", "B2", "ZW", "CM", "WJ", "H2", "H3", "JL", "JV", "JT"};

// Hand-picked pairs, each labelled with the rule it exercises so that a failure names the rule.
// Several sit just outside a rule, such as CL AL beside LB30 or EX IN beside LB22, to catch a
// table that applies a rule too widely.
TEST(LineBreakPairTable, KnownPairsFollowTheRules)
{
    struct SPair
    {
        int m_nBefore, m_nAfter, m_nAction;
        const char* m_pRule;
    } const pairs[] = {
        {LB_OP, LB_AL, BREAK_PROHIBITED, "LB14 OP SP* x"},
        {LB_OP, LB_CM, BREAK_COMBINING_PROHIBITED, "LB14 with a mark after the spaces"},
        {LB_AL, LB_CM, BREAK_COMBINING_INDIRECT, "LB9 marks attach, LB18 after spaces"},
        {LB_ZW, LB_CM, BREAK_DIRECT, "LB8 ZW SP* /"},
        {LB_CM, LB_AL, BREAK_INDIRECT, "LB10 a lone mark is AL, LB28"},
        {LB_AL, LB_ZW, BREAK_PROHIBITED, "LB7 x ZW"},
        {LB_ZW, LB_ZW, BREAK_PROHIBITED, "LB7 before LB8"},
        {LB_ZW, LB_AL, BREAK_DIRECT, "LB8"},
        {LB_ZW, LB_WJ, BREAK_DIRECT, "LB8 before LB11"},
        {LB_AL, LB_WJ, BREAK_PROHIBITED, "LB11 x WJ"},
        {LB_WJ, LB_AL, BREAK_INDIRECT, "LB11 WJ x"},
        {LB_GL, LB_ID, BREAK_INDIRECT, "LB12 GL x"},
        {LB_AL, LB_GL, BREAK_INDIRECT, "LB12a"},
        {LB_HY, LB_GL, BREAK_DIRECT, "LB12a not after HY"},
        {LB_BA, LB_GL, BREAK_DIRECT, "LB12a not after BA"},
        {LB_ID, LB_CL, BREAK_PROHIBITED, "LB13 x CL"},
        {LB_AL, LB_EX, BREAK_PROHIBITED, "LB13 x EX"},
        {LB_NU, LB_IS, BREAK_PROHIBITED, "LB13 x IS"},
        {LB_QU, LB_OP, BREAK_PROHIBITED, "LB15 QU SP* x OP"},
        {LB_CL, LB_NS, BREAK_PROHIBITED, "LB16"},
        {LB_CP, LB_NS, BREAK_PROHIBITED, "LB16"},
        {LB_B2, LB_B2, BREAK_PROHIBITED, "LB17"},
        {LB_B2, LB_AL, BREAK_DIRECT, "LB31"},
        {LB_AL, LB_QU, BREAK_INDIRECT, "LB19 x QU"},
        {LB_QU, LB_ID, BREAK_INDIRECT, "LB19 QU x"},
        {LB_ID, LB_NS, BREAK_INDIRECT, "LB21 x NS"},
        {LB_AL, LB_HY, BREAK_INDIRECT, "LB21 x HY"},
        {LB_BB, LB_ID, BREAK_INDIRECT, "LB21 BB x"},
        {LB_BA, LB_AL, BREAK_DIRECT, "LB31 after BA"},
        {LB_HY, LB_AL, BREAK_DIRECT, "LB31 after HY"},
        {LB_NU, LB_IN, BREAK_INDIRECT, "LB22"},
        {LB_IN, LB_IN, BREAK_INDIRECT, "LB22"},
        {LB_EX, LB_IN, BREAK_DIRECT, "LB22 has no EX in this revision"},
        {LB_ID, LB_PO, BREAK_INDIRECT, "LB23"},
        {LB_AL, LB_NU, BREAK_INDIRECT, "LB23"},
        {LB_AL, LB_PO, BREAK_DIRECT, "LB31"},
        {LB_PR, LB_ID, BREAK_INDIRECT, "LB24"},
        {LB_PO, LB_AL, BREAK_INDIRECT, "LB24"},
        {LB_PR, LB_NU, BREAK_INDIRECT, "LB25"},
        {LB_CP, LB_PO, BREAK_INDIRECT, "LB25"},
        {LB_HY, LB_NU, BREAK_INDIRECT, "LB25"},
        {LB_SY, LB_NU, BREAK_INDIRECT, "LB25"},
        {LB_SY, LB_AL, BREAK_DIRECT, "LB31: a/b may break after the slash"},
        {LB_JL, LB_H2, BREAK_INDIRECT, "LB26"},
        {LB_JL, LB_JT, BREAK_DIRECT, "LB31"},
        {LB_H2, LB_JT, BREAK_INDIRECT, "LB26"},
        {LB_H3, LB_JV, BREAK_DIRECT, "LB31"},
        {LB_JT, LB_PO, BREAK_INDIRECT, "LB27"},
        {LB_PR, LB_JL, BREAK_INDIRECT, "LB27"},
        {LB_AL, LB_AL, BREAK_INDIRECT, "LB28"},
        {LB_IS, LB_AL, BREAK_INDIRECT, "LB29"},
        {LB_AL, LB_OP, BREAK_INDIRECT, "LB30"},
        {LB_CP, LB_AL, BREAK_INDIRECT, "LB30"},
        {LB_CL, LB_AL, BREAK_DIRECT, "LB30 names CP only"},
        {LB_ID, LB_ID, BREAK_DIRECT, "LB31"},
        {LB_ID, LB_AL, BREAK_DIRECT, "LB31"},
    };
    for (const SPair& p : pairs)
        EXPECT_EQ(int(GetLineBreakAction(p.m_nBefore, p.m_nAfter)), p.m_nAction)
            << PAIR_NAMES[p.m_nBefore] << " " << PAIR_NAMES[p.m_nAfter] << " (" << p.m_pRule << ")";
}

// Compares every ordered pair of pair classes with ActionByRules, so any table entry that
// disagrees with the rules is reported by its two class names.
TEST(LineBreakPairTable, EveryEntryFollowsTheRules)
{
    for (int before = 0; before < LINE_BREAK_PAIR_CLASSES; ++before)
        for (int after = 0; after < LINE_BREAK_PAIR_CLASSES; ++after)
            EXPECT_EQ(int(GetLineBreakAction(before, after)), ActionByRules(before, after))
                << PAIR_NAMES[before] << " " << PAIR_NAMES[after];
}

// Classes past the pair classes, such as LB_CB and LB_XX, and values outside any class, -1 and
// 255, give BREAK_PROHIBITED on either side of the pair.
TEST(LineBreakPairTable, ClassesOutsideTheTableAreProhibited)
{
    EXPECT_EQ(GetLineBreakAction(LB_CB, LB_AL), BREAK_PROHIBITED);
    EXPECT_EQ(GetLineBreakAction(LB_AL, LB_XX), BREAK_PROHIBITED);
    EXPECT_EQ(GetLineBreakAction(-1, LB_AL), BREAK_PROHIBITED);
    EXPECT_EQ(GetLineBreakAction(LB_AL, 255), BREAK_PROHIBITED);
}

// Break codes as digits, one per character.
std::string Codes(const std::u16string& text)
{
    // Turns each code into one digit per UTF-16 unit, so "a b c" reads "32321".
    std::vector<uint8_t> codes;
    ComputeLineBreaks(text.data(), int(text.size()), codes);
    std::string digits;
    for (uint8_t c : codes)
        digits += char('0' + c);
    return digits;
}

// Each digit is the code after that unit. The cases show 1 on the last unit and after a mandatory
// break, 2 where a line may break and 3 where it may not. In "ab\r\ncd" the CR gets 3 and the LF
// gets 1, so CR LF breaks once. A surrogate pair is two units and yields two digits.
TEST(ComputeLineBreaks, CodesFollowTheRules)
{
    struct SCase
    {
        std::u16string m_Text;
        const char* m_pCodes;
        const char* m_pWhat;
    } const cases[] = {
        {u"a", "1", "the last character is forced"},
        {u"ab", "31", "letters hold together"},
        {u"a b c", "32321", "a space stays with the word before it"},
        {u"a  b", "3321", "so does a run of spaces"},
        {u" a", "31", "a leading space joins the first word"},
        {u"a\nb", "311", "line feed"},
        {u"a\n\nb", "3111", "an empty line"},
        {u"a\u000Bb", "311", "line tabulation (BK)"},
        {u"a\u2028b", "311", "line separator (BK)"},
        {u"a\u0085b", "311", "next line (NL)"},
        {u"ab\r\ncd", "333131", "CR LF breaks once, after the LF"},
        {u"\r\n", "31", "CR LF alone"},
        {u"a\rb", "311", "a lone CR breaks"},
        {u"\r\r", "11", "two CRs break twice"},
        {u"a\uFFFCb", "221", "CB allows a break before and after it"},
        {u"a \uFFFC", "321", "CB after a space"},
        {u"a\u0300b", "331", "a mark attaches to its letter"},
        {u"(\u0300\u4E00", "331", "a mark takes the class of its opening parenthesis"},
        {u"( \u0300\u4E00", "3321", "a mark after a space stands alone as a letter"},
        {u"a \u0300", "321", "a mark after a space may start a line"},
        {u"\u4E00\u4E00", "21", "ideographs break between each other"},
        {u"\u4E00\u3001\u4E00", "321", "no break before the ideographic comma"},
        {u"\u4E00\u3041", "31", "no break before a small kana"},
        {u"$5%", "331", "prefix, number and postfix hold together"},
        {u"1.5", "331", "a decimal point holds"},
        {u"a. b", "3321", "a break after the full stop's space"},
        {u"a-b", "321", "a break after a hyphen"},
        {u"a\tb", "321", "a break after a tab"},
        {u"(a)", "331", "brackets hold their content"},
        {u"x(y", "331", "no break before an opening parenthesis after a letter"},
        {u"a\u00A0b", "331", "no break at a no-break space"},
        {u"a\u2060b", "331", "no break at a word joiner"},
        {u"a\u200Bb", "321", "a break after a zero width space"},
        {u"a\u2014b", "331", "no break around an em dash"},
        {u"\uAC00\uAC00", "31", "Hangul syllables hold together like letters"},
        {u"\u0E01\u0E02", "31", "Thai holds together like letters"},
        {u"\u00A7\u00A7", "21", "ambiguous characters break like ideographs"},
        {u"\u05D0\u05D1", "31", "Hebrew letters hold together"},
        {u"\U0001F600", "31", "a surrogate pair holds together"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(Codes(c.m_Text), c.m_pCodes) << c.m_pWhat;
}

// Null text, zero or negative length and a null output pointer each leave the caller's bytes as
// they were. The 9s show that not even the first byte is written.
TEST(ComputeLineBreaks, BadInputWritesNothing)
{
    uint8_t codes[2] = {9, 9};
    const char16_t text[] = u"ab";
    ComputeLineBreaks(nullptr, 2, codes);
    ComputeLineBreaks(text, 0, codes);
    ComputeLineBreaks(text, -5, codes);
    // The cast selects the pointer overload rather than the vector one.
    ComputeLineBreaks(text, 2, static_cast<uint8_t*>(nullptr));
    EXPECT_EQ(codes[0], 9);
    EXPECT_EQ(codes[1], 9);

    // The vector overload behaves differently: a negative length leaves the vector empty rather
    // than keeping its old contents.
    std::vector<uint8_t> buffer = {7, 7, 7};
    ComputeLineBreaks(text, -1, buffer);
    EXPECT_TRUE(buffer.empty());
}

// The first text is 18 units long. The second call shrinks the vector to 3, and the test expects
// the same data() pointer, so the storage is reused rather than reallocated.
TEST(ComputeLineBreaks, VectorIsResizedAndReused)
{
    std::vector<uint8_t> buffer;
    const std::u16string longText = u"one two three four";
    ComputeLineBreaks(longText.data(), int(longText.size()), buffer);
    ASSERT_EQ(buffer.size(), longText.size());
    const uint8_t* storage = buffer.data();

    const std::u16string shortText = u"a b";
    ComputeLineBreaks(shortText.data(), int(shortText.size()), buffer);
    // "a b" gives letter 3, space 2 and the last unit 1.
    EXPECT_EQ(buffer, (std::vector<uint8_t>{3, 2, 1}));
    EXPECT_EQ(buffer.data(), storage);
}

} // namespace
