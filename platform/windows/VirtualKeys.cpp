// SDL keys to Windows virtual-key codes and PC scan codes.
#include "platform/windows/WindowObject.h"

namespace Platform
{
namespace
{
// One row of the positional table: the SDL key position it matches, the virtual key and scan code
// byte it gives, and whether key messages should carry the extended flag.
struct SKeyEntry
{
    SDL_Scancode scancode;
    WORD virtualKey;
    BYTE scanCode;
    // Copied into SKeyCode only when the key is found in PositionalKeys; the keypad and letter or
    // digit paths never set it.
    bool extended;
};

// Keys by position. Modifiers give the generic codes (VK_SHIFT, VK_CONTROL, VK_MENU), as key
// messages do on Windows; the right-hand ones and the cursor block carry the extended flag.
const SKeyEntry PositionalKeys[] = {
    {SDL_SCANCODE_RETURN, VK_RETURN, 0x1C, false},
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE, 0x01, false},
    {SDL_SCANCODE_BACKSPACE, VK_BACK, 0x0E, false},
    {SDL_SCANCODE_TAB, VK_TAB, 0x0F, false},
    {SDL_SCANCODE_SPACE, VK_SPACE, 0x39, false},
    {SDL_SCANCODE_MINUS, VK_OEM_MINUS, 0x0C, false},
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS, 0x0D, false},
    {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4, 0x1A, false},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6, 0x1B, false},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5, 0x2B, false},
    {SDL_SCANCODE_NONUSHASH, VK_OEM_5, 0x2B, false},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1, 0x27, false},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7, 0x28, false},
    {SDL_SCANCODE_GRAVE, VK_OEM_3, 0x29, false},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA, 0x33, false},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD, 0x34, false},
    {SDL_SCANCODE_SLASH, VK_OEM_2, 0x35, false},
    {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102, 0x56, false},
    {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL, 0x3A, false},
    {SDL_SCANCODE_F1, VK_F1, 0x3B, false},
    {SDL_SCANCODE_F2, VK_F1 + 1, 0x3C, false},
    {SDL_SCANCODE_F3, VK_F1 + 2, 0x3D, false},
    {SDL_SCANCODE_F4, VK_F1 + 3, 0x3E, false},
    {SDL_SCANCODE_F5, VK_F1 + 4, 0x3F, false},
    {SDL_SCANCODE_F6, VK_F1 + 5, 0x40, false},
    {SDL_SCANCODE_F7, VK_F1 + 6, 0x41, false},
    {SDL_SCANCODE_F8, VK_F1 + 7, 0x42, false},
    {SDL_SCANCODE_F9, VK_F1 + 8, 0x43, false},
    {SDL_SCANCODE_F10, VK_F1 + 9, 0x44, false},
    {SDL_SCANCODE_F11, VK_F1 + 10, 0x57, false},
    {SDL_SCANCODE_F12, VK_F1 + 11, 0x58, false},
    {SDL_SCANCODE_F13, VK_F1 + 12, 0x64, false},
    {SDL_SCANCODE_F14, VK_F1 + 13, 0x65, false},
    {SDL_SCANCODE_F15, VK_F1 + 14, 0x66, false},
    {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT, 0x37, true},
    {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL, 0x46, false},
    {SDL_SCANCODE_PAUSE, VK_PAUSE, 0x45, false},
    {SDL_SCANCODE_INSERT, VK_INSERT, 0x52, true},
    {SDL_SCANCODE_HOME, VK_HOME, 0x47, true},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR, 0x49, true},
    {SDL_SCANCODE_DELETE, VK_DELETE, 0x53, true},
    {SDL_SCANCODE_END, VK_END, 0x4F, true},
    {SDL_SCANCODE_PAGEDOWN, VK_NEXT, 0x51, true},
    {SDL_SCANCODE_RIGHT, VK_RIGHT, 0x4D, true},
    {SDL_SCANCODE_LEFT, VK_LEFT, 0x4B, true},
    {SDL_SCANCODE_DOWN, VK_DOWN, 0x50, true},
    {SDL_SCANCODE_UP, VK_UP, 0x48, true},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK, 0x45, true},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE, 0x35, true},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY, 0x37, false},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT, 0x4A, false},
    {SDL_SCANCODE_KP_PLUS, VK_ADD, 0x4E, false},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN, 0x1C, true},
    {SDL_SCANCODE_APPLICATION, VK_APPS, 0x5D, true},
    {SDL_SCANCODE_LCTRL, VK_CONTROL, 0x1D, false},
    {SDL_SCANCODE_RCTRL, VK_CONTROL, 0x1D, true},
    {SDL_SCANCODE_LSHIFT, VK_SHIFT, 0x2A, false},
    {SDL_SCANCODE_RSHIFT, VK_SHIFT, 0x36, false},
    {SDL_SCANCODE_LALT, VK_MENU, 0x38, false},
    {SDL_SCANCODE_RALT, VK_MENU, 0x38, true},
    {SDL_SCANCODE_LGUI, VK_LWIN, 0x5B, true},
    {SDL_SCANCODE_RGUI, VK_RWIN, 0x5C, true},
};

// The number block: the digit codes with Num Lock on, the cursor codes without (not extended,
// which tells them from the cursor block, as on Windows).
struct SKeypadEntry
{
    // The SDL position that selects this row; LookupVirtualKey searches this table before
    // PositionalKeys.
    SDL_Scancode scancode;
    // Chosen when KMOD_NUM is set in the key's modifier state.
    WORD numberKey;
    // Chosen when Num Lock is off, so keypad 4 gives VK_LEFT with the keypad's own scan code and
    // no extended flag.
    WORD cursorKey;
    BYTE scanCode;
};

// Searched with a linear scan; none of these positions also appears in PositionalKeys, so each
// keypad key matches only here.
const SKeypadEntry KeypadKeys[] = {
    {SDL_SCANCODE_KP_0, VK_NUMPAD0, VK_INSERT, 0x52},     {SDL_SCANCODE_KP_1, VK_NUMPAD0 + 1, VK_END, 0x4F},
    {SDL_SCANCODE_KP_2, VK_NUMPAD0 + 2, VK_DOWN, 0x50},   {SDL_SCANCODE_KP_3, VK_NUMPAD0 + 3, VK_NEXT, 0x51},
    {SDL_SCANCODE_KP_4, VK_NUMPAD0 + 4, VK_LEFT, 0x4B},   {SDL_SCANCODE_KP_5, VK_NUMPAD0 + 5, VK_CLEAR, 0x4C},
    {SDL_SCANCODE_KP_6, VK_NUMPAD0 + 6, VK_RIGHT, 0x4D},  {SDL_SCANCODE_KP_7, VK_NUMPAD0 + 7, VK_HOME, 0x47},
    {SDL_SCANCODE_KP_8, VK_NUMPAD0 + 8, VK_UP, 0x48},     {SDL_SCANCODE_KP_9, VK_NUMPAD0 + 9, VK_PRIOR, 0x49},
    {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, VK_DELETE, 0x53},
};

// Set-1 scan codes of the letters A to Z and the digits 1 to 9, 0 (US positions).
const BYTE LetterScanCodes[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                  0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
}

// The scan code comes from the key's position, and the virtual key from the layout's character
// where that is a letter or digit. Otherwise it comes from the position: first the US letter or
// digit, then the keypad table, then the positional table. A key found nowhere gives an empty
// SKeyCode.
SKeyCode LookupVirtualKey(const SDL_Keysym& key)
{
    SKeyCode code;
    const SDL_Scancode scancode = key.scancode;
    // SDL numbers A to Z contiguously, so the offset indexes the 26-entry table directly. SDL
    // orders the number row 1 to 9 and then 0, so the digit branch gives 0x02 for 1 and 0x02 + 9 =
    // 0x0B for 0.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        code.scanCode = LetterScanCodes[scancode - SDL_SCANCODE_A];
    else if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0)
        code.scanCode = static_cast<BYTE>(0x02 + (scancode - SDL_SCANCODE_1));

    // Letters and digits by the character the layout gives the key, as Windows maps them.
    const SDL_Keycode symbol = key.sym;
    // For example, a letter key whose layout gives 'a' yields 'A' here, while its scan code still
    // comes from its physical position above.
    if (symbol >= SDLK_a && symbol <= SDLK_z)
    {
        code.virtualKey = static_cast<WORD>('A' + (symbol - SDLK_a));
        return code;
    }
    // A key whose layout gives a digit takes that digit's code even when it sits elsewhere; if
    // that key is not a letter or digit position, its scan code is left unset.
    if (symbol >= SDLK_0 && symbol <= SDLK_9)
    {
        code.virtualKey = static_cast<WORD>('0' + (symbol - SDLK_0));
        return code;
    }
    // A letter or digit key whose layout gives another character keeps its US meaning.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
    {
        // Reached only when a letter key's layout character is neither a letter nor a digit.
        code.virtualKey = static_cast<WORD>('A' + (scancode - SDL_SCANCODE_A));
        return code;
    }
    // SDL_SCANCODE_1 to SDL_SCANCODE_9 are contiguous, but SDL_SCANCODE_0 follows 9, so 0 needs
    // its own case below.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
    {
        code.virtualKey = static_cast<WORD>('1' + (scancode - SDL_SCANCODE_1));
        return code;
    }
    if (scancode == SDL_SCANCODE_0)
    {
        code.virtualKey = '0';
        return code;
    }
    for (const SKeypadEntry& entry : KeypadKeys)
    {
        if (entry.scancode == scancode)
        {
            // The keypad row also sets the scan code, which overrides nothing because keypad
            // positions are never letters or digits.
            code.virtualKey = (key.mod & KMOD_NUM) ? entry.numberKey : entry.cursorKey;
            code.scanCode = entry.scanCode;
            return code;
        }
    }
    // Only now is the extended flag copied; for example, Right Ctrl gives VK_CONTROL with extended
    // set, and Left Ctrl gives it without.
    for (const SKeyEntry& entry : PositionalKeys)
    {
        if (entry.scancode == scancode)
        {
            code.virtualKey = entry.virtualKey;
            code.scanCode = entry.scanCode;
            code.extended = entry.extended;
            return code;
        }
    }
    // An unmatched key returns all fields at their defaults, which callers can use to tell that
    // the key has no Windows code.
    return SKeyCode{};
}
}
