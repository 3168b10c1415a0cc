#include "engine/graphics/LineBreak.h"

#include <algorithm>

namespace Engine
{
namespace Graphics
{

namespace
{

// Example pair table of UAX #14 revision 24 (Unicode 5.2.0), Table 2, typed with its symbols:
// _ direct break, % indirect break, # combining indirect break, @ combining prohibited break,
// ^ prohibited break. Rows are the class before the break, columns the class after it.
constexpr const char* PAIR_ROWS[LINE_BREAK_PAIR_CLASSES] = {
    //   OP CL CP QU GL NS EX SY IS PR PO NU AL ID IN HY BA BB B2 ZW CM WJ H2 H3 JL JV JT
    /* OP */ "^  ^  ^  ^  ^  ^  ^  ^  ^  ^  ^  ^  ^  ^  ^  ^  ^  ^  ^  ^  @  ^  ^  ^  ^  ^  ^",
    /* CL */ "_  ^  ^  %  %  ^  ^  ^  ^  %  %  _  _  _  _  %  %  _  _  ^  #  ^  _  _  _  _  _",
    /* CP */ "_  ^  ^  %  %  ^  ^  ^  ^  %  %  %  %  _  _  %  %  _  _  ^  #  ^  _  _  _  _  _",
    /* QU */ "^  ^  ^  %  %  %  ^  ^  ^  %  %  %  %  %  %  %  %  %  %  ^  #  ^  %  %  %  %  %",
    /* GL */ "%  ^  ^  %  %  %  ^  ^  ^  %  %  %  %  %  %  %  %  %  %  ^  #  ^  %  %  %  %  %",
    /* NS */ "_  ^  ^  %  %  %  ^  ^  ^  _  _  _  _  _  _  %  %  _  _  ^  #  ^  _  _  _  _  _",
    /* EX */ "_  ^  ^  %  %  %  ^  ^  ^  _  _  _  _  _  _  %  %  _  _  ^  #  ^  _  _  _  _  _",
    /* SY */ "_  ^  ^  %  %  %  ^  ^  ^  _  _  %  _  _  _  %  %  _  _  ^  #  ^  _  _  _  _  _",
    /* IS */ "_  ^  ^  %  %  %  ^  ^  ^  _  _  %  %  _  _  %  %  _  _  ^  #  ^  _  _  _  _  _",
    /* PR */ "%  ^  ^  %  %  %  ^  ^  ^  _  _  %  %  %  _  %  %  _  _  ^  #  ^  %  %  %  %  %",
    /* PO */ "%  ^  ^  %  %  %  ^  ^  ^  _  _  %  %  _  _  %  %  _  _  ^  #  ^  _  _  _  _  _",
    /* NU */ "%  ^  ^  %  %  %  ^  ^  ^  %  %  %  %  _  %  %  %  _  _  ^  #  ^  _  _  _  _  _",
    /* AL */ "%  ^  ^  %  %  %  ^  ^  ^  _  _  %  %  _  %  %  %  _  _  ^  #  ^  _  _  _  _  _",
    /* ID */ "_  ^  ^  %  %  %  ^  ^  ^  _  %  _  _  _  %  %  %  _  _  ^  #  ^  _  _  _  _  _",
    /* IN */ "_  ^  ^  %  %  %  ^  ^  ^  _  _  _  _  _  %  %  %  _  _  ^  #  ^  _  _  _  _  _",
    /* HY */ "_  ^  ^  %  _  %  ^  ^  ^  _  _  %  _  _  _  %  %  _  _  ^  #  ^  _  _  _  _  _",
    /* BA */ "_  ^  ^  %  _  %  ^  ^  ^  _  _  _  _  _  _  %  %  _  _  ^  #  ^  _  _  _  _  _",
    /* BB */ "%  ^  ^  %  %  %  ^  ^  ^  %  %  %  %  %  %  %  %  %  %  ^  #  ^  %  %  %  %  %",
    /* B2 */ "_  ^  ^  %  %  %  ^  ^  ^  _  _  _  _  _  _  %  %  _  ^  ^  #  ^  _  _  _  _  _",
    /* ZW */ "_  _  _  _  _  _  _  _  _  _  _  _  _  _  _  _  _  _  _  ^  _  _  _  _  _  _  _",
    /* CM */ "%  ^  ^  %  %  %  ^  ^  ^  _  _  %  %  _  %  %  %  _  _  ^  #  ^  _  _  _  _  _",
    /* WJ */ "%  ^  ^  %  %  %  ^  ^  ^  %  %  %  %  %  %  %  %  %  %  ^  #  ^  %  %  %  %  %",
    /* H2 */ "_  ^  ^  %  %  %  ^  ^  ^  _  %  _  _  _  %  %  %  _  _  ^  #  ^  _  _  _  %  %",
    /* H3 */ "_  ^  ^  %  %  %  ^  ^  ^  _  %  _  _  _  %  %  %  _  _  ^  #  ^  _  _  _  _  %",
    /* JL */ "_  ^  ^  %  %  %  ^  ^  ^  _  %  _  _  _  %  %  %  _  _  ^  #  ^  %  %  %  %  _",
    /* JV */ "_  ^  ^  %  %  %  ^  ^  ^  _  %  _  _  _  %  %  %  _  _  ^  #  ^  _  _  _  %  %",
    /* JT */ "_  ^  ^  %  %  %  ^  ^  ^  _  %  _  _  _  %  %  %  _  _  ^  #  ^  _  _  _  _  %",
};

using CPairTable = uint8_t[LINE_BREAK_PAIR_CLASSES][LINE_BREAK_PAIR_CLASSES];

struct SPairTable
{
    CPairTable m_Actions{};
};

constexpr SPairTable BuildPairTable()
{
    SPairTable table;
    for (int row = 0; row < LINE_BREAK_PAIR_CLASSES; ++row)
    {
        int column = 0;
        for (const char* p = PAIR_ROWS[row]; *p != 0; ++p)
        {
            int action;
            switch (*p)
            {
            case ' ': continue;
            case '_': action = BREAK_DIRECT; break;
            case '%': action = BREAK_INDIRECT; break;
            case '#': action = BREAK_COMBINING_INDIRECT; break;
            case '@': action = BREAK_COMBINING_PROHIBITED; break;
            case '^': action = BREAK_PROHIBITED; break;
            default: throw "unknown symbol in the pair table";
            }
            if (column == LINE_BREAK_PAIR_CLASSES)
                throw "pair table row too long";
            table.m_Actions[row][column++] = static_cast<uint8_t>(action);
        }
        if (column != LINE_BREAK_PAIR_CLASSES)
            throw "pair table row too short";
    }
    return table;
}

constexpr SPairTable PAIR_TABLE = BuildPairTable();

// The classes the pair table leaves to the resolution step.
int Resolve(int lineBreakClass)
{
    switch (lineBreakClass)
    {
    case LB_XX:
    case LB_SA:
    case LB_AL_NEW: return LB_AL;
    case LB_AI: return LB_ID;
    default: return lineBreakClass;
    }
}

// The class a character takes when a line starts with it.
int StartClass(int lineBreakClass)
{
    switch (lineBreakClass)
    {
    case LB_LF:
    case LB_NL: return LB_BK;
    case LB_SP: return LB_WJ;
    default: return lineBreakClass;
    }
}

} // namespace

ELineBreakAction GetLineBreakAction(int before, int after)
{
    if (before < 0 || before >= LINE_BREAK_PAIR_CLASSES || after < 0 || after >= LINE_BREAK_PAIR_CLASSES)
        return BREAK_PROHIBITED;
    return static_cast<ELineBreakAction>(PAIR_TABLE.m_Actions[before][after]);
}

void ComputeLineBreaks(const char16_t* text, int count, uint8_t* codes)
{
    if (text == nullptr || codes == nullptr || count < 1)
        return;
    std::fill(codes, codes + count, uint8_t(LINE_BREAK_SKIPPED));

    int current = StartClass(Resolve(GetLineBreakClass(text[0])));
    // Only whether the previous character was a space matters; the first one counts as not.
    int previous = LB_AL;
    for (int i = 1; i < count; ++i)
    {
        const int next = Resolve(GetLineBreakClass(text[i]));
        uint8_t& code = codes[i - 1];

        if (current == LB_BK || (current == LB_CR && next != LB_LF))
        {
            code = LINE_BREAK_FORCED;
            current = StartClass(next);
            previous = next;
            continue;
        }

        switch (next)
        {
        case LB_SP:
            // Spaces stay with the word before them: the class before the spaces decides.
            code = LINE_BREAK_NONE;
            previous = next;
            continue;
        case LB_CR:
            code = LINE_BREAK_NONE;
            current = LB_CR;
            break;
        case LB_CB:
            code = LINE_BREAK_ALLOWED;
            current = LB_BA;
            break;
        case LB_BK:
        case LB_NL:
        case LB_LF:
            code = LINE_BREAK_NONE;
            current = LB_BK;
            break;
        default:
            switch (GetLineBreakAction(current, next))
            {
            case BREAK_DIRECT:
                code = LINE_BREAK_ALLOWED;
                break;
            case BREAK_INDIRECT:
            case BREAK_COMBINING_INDIRECT:
                code = previous == LB_SP ? LINE_BREAK_ALLOWED : LINE_BREAK_NONE;
                break;
            case BREAK_COMBINING_PROHIBITED:
                code = LINE_BREAK_NONE;
                if (previous != LB_SP)
                {
                    // The mark takes its base's class.
                    previous = next;
                    continue;
                }
                break;
            case BREAK_PROHIBITED:
                code = LINE_BREAK_NONE;
                break;
            }
            current = next;
            break;
        }
        previous = next;
    }
    codes[count - 1] = LINE_BREAK_FORCED;
}

void ComputeLineBreaks(const char16_t* text, int count, std::vector<uint8_t>& codes)
{
    if (text == nullptr || count < 1)
    {
        codes.clear();
        return;
    }
    codes.resize(static_cast<size_t>(count));
    ComputeLineBreaks(text, count, codes.data());
}

} // namespace Graphics
} // namespace Engine
