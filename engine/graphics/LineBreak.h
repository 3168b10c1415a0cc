#pragma once
// Line breaking of UTF-16 text by the Unicode line-breaking rules, as the text layout wraps words:
// a class per code unit (LineBreakClasses.h) and a pair table of 27 x 27 classes give one break
// code for the position after every character.

#include "engine/graphics/LineBreakClasses.h"

#include <cstdint>
#include <vector>

namespace Engine
{
namespace Graphics
{

// What the pair table says about a break between two classes.
enum ELineBreakAction : uint8_t
{
    BREAK_DIRECT = 0,               // break allowed
    BREAK_INDIRECT = 1,             // break allowed only when spaces come between
    BREAK_COMBINING_INDIRECT = 2,   // a combining mark: attaches, but may break after spaces
    BREAK_COMBINING_PROHIBITED = 3, // a combining mark that may not break even after spaces
    BREAK_PROHIBITED = 4,           // no break, even across spaces
};

constexpr int LINE_BREAK_PAIR_CLASSES = 27;

// The break code of the position after a character.
enum ELineBreakCode : uint8_t
{
    LINE_BREAK_SKIPPED = 0,
    LINE_BREAK_FORCED = 1,
    LINE_BREAK_ALLOWED = 2,
    LINE_BREAK_NONE = 3,
};

// The pair table's entry for a character of class 'before' followed by one of class 'after';
// prohibited when either class lies outside the table's 27.
ELineBreakAction GetLineBreakAction(int before, int after);

// Writes count break codes, one for the position after each character of text; the last character
// always gets a forced break. Nothing is written for a null text or output or a count below 1.
void ComputeLineBreaks(const char16_t* text, int count, uint8_t* codes);

// The same into a vector, resized to count (and emptied for bad input) but keeping its capacity,
// so that one buffer can serve every layout.
void ComputeLineBreaks(const char16_t* text, int count, std::vector<uint8_t>& codes);

} // namespace Graphics
} // namespace Engine
