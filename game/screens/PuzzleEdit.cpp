/*
 * Upper-cases each character the engine edit accepts, using a one-character wide string.
 */
#include "game/screens/PuzzleEdit.h"

#include "engine/core/String.h"

char16_t CPuzzleEdit::FilterChar(char16_t character)
{
    const char16_t accepted = CEdit::FilterChar(character);
    if (!accepted)
        return 0;
    Engine::CWideString text;
    text += accepted;
    text.MakeUpper();
    return text[0];
}
