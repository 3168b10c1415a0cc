#pragma once
// The small text scanners shared by the reflection parsers and the sound banks' value lists:
// whitespace skipping and the engine's decimal number reader.

#include "engine/core/String.h"

namespace Engine
{

// Advances the cursor over blanks, tabs, carriage returns and line feeds and returns how many
// characters it passed; 0 when the cursor is at or past the end of the text.
int SkipWhitespace(const CString& text, int& cursor);

// Reads a decimal number at the cursor: an optional "-", decimal digits and, after a ".", more
// digits (no "+", no exponent, no leading whitespace), accumulated in single precision. At the
// end of the text it returns false and changes nothing. A "." with no digit before and none after
// it is refused: the cursor goes back before the "-" and the result is false. A place with
// neither a digit nor a "." gives 0 (negative zero after a "-") and true, having consumed at most
// the "-".
bool ParseFloat(const CString& text, int& cursor, float& value);

} // namespace Engine
