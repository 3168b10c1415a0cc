#pragma once
// The translation of Windows virtual-key codes into engine key codes, which are numbered like
// DirectInput scan codes (Escape 1, Enter 28, Space 57, the arrows 200, 203, 205 and 208). The
// window procedure translates every key message with it before the application sees the key.

namespace Engine
{
namespace Input
{

// The engine key of a virtual key, or -1 for a key the engine does not know (among them the
// generic Ctrl 17 and Alt 18 and every code outside 0..255). The generic Shift 16, which key
// messages report for both Shift keys, is the left Shift 42.
int VirtualKeyToScanCode(int virtualKey);

} // namespace Input
} // namespace Engine
