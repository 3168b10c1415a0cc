#pragma once
// The game's text box: names are typed in capitals and drawn in white.

#include "engine/controls/Edit.h"

class CPuzzleEdit : public Engine::Controls::CEdit
{
public:
    static constexpr uint32_t TEXT_COLOR = 0xFFFFFFFFu;

    // The engine's filter first (a refused character stays refused), then the character in upper
    // case as the wide string's upper-casing makes it.
    char16_t FilterChar(char16_t character) override;
    uint32_t GetTextColor() override { return TEXT_COLOR; }
};
