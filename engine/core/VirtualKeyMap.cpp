#include "engine/core/VirtualKeyMap.h"

#include <array>

namespace Engine
{
namespace Input
{

namespace
{
struct SKeyPair
{
    int virtualKey;
    int engineKey;
};

constexpr SKeyPair KEY_PAIRS[] = {
    {27, KEY_ESCAPE}, // Escape
    {49, KEY_1}, {50, KEY_2}, {51, KEY_3}, {52, KEY_4}, {53, KEY_5}, {54, KEY_6}, {55, KEY_7}, {56, KEY_8}, {57, KEY_9}, // 1-9
    {48, KEY_0}, // 0
    {189, KEY_MINUS}, {187, KEY_EQUALS}, // minus, equals
    {8, KEY_BACK}, {9, KEY_TAB}, // Backspace, Tab
    {'Q', KEY_Q}, {'W', KEY_W}, {'E', KEY_E}, {'R', KEY_R}, {'T', KEY_T}, {'Y', KEY_Y}, {'U', KEY_U}, {'I', KEY_I}, {'O', KEY_O}, {'P', KEY_P},
    {219, KEY_LBRACKET}, {221, KEY_RBRACKET}, // brackets
    {13, KEY_RETURN}, // Enter
    {162, KEY_LCONTROL}, // left Ctrl
    {'A', KEY_A}, {'S', KEY_S}, {'D', KEY_D}, {'F', KEY_F}, {'G', KEY_G}, {'H', KEY_H}, {'J', KEY_J}, {'K', KEY_K}, {'L', KEY_L},
    {186, KEY_SEMICOLON}, {222, KEY_APOSTROPHE}, {192, KEY_GRAVE}, // semicolon, apostrophe, grave
    {16, KEY_LSHIFT}, // Shift (either)
    {220, KEY_BACKSLASH}, // backslash
    {'Z', KEY_Z}, {'X', KEY_X}, {'C', KEY_C}, {'V', KEY_V}, {'B', KEY_B}, {'N', KEY_N}, {'M', KEY_M},
    {188, KEY_COMMA}, {190, KEY_PERIOD}, {191, KEY_SLASH}, // comma, period, slash
    {161, KEY_RSHIFT}, // right Shift
    {106, KEY_MULTIPLY}, // numpad multiply
    {164, KEY_LMENU}, // left Alt
    {32, KEY_SPACE}, // Space
    {20, KEY_CAPITAL}, // Caps Lock
    {112, KEY_F1}, {113, KEY_F2}, {114, KEY_F3}, {115, KEY_F4}, {116, KEY_F5}, {117, KEY_F6}, {118, KEY_F7}, {119, KEY_F8}, {120, KEY_F9}, {121, KEY_F10},
    {144, KEY_NUMLOCK}, {145, KEY_SCROLL}, // Num Lock, Scroll Lock
    {103, KEY_NUMPAD7}, {104, KEY_NUMPAD8}, {105, KEY_NUMPAD9}, // numpad 7-9
    {109, KEY_SUBTRACT}, // numpad minus
    {100, KEY_NUMPAD4}, {101, KEY_NUMPAD5}, {102, KEY_NUMPAD6}, // numpad 4-6
    {107, KEY_ADD}, // numpad plus
    {97, KEY_NUMPAD1}, {98, KEY_NUMPAD2}, {99, KEY_NUMPAD3}, // numpad 1-3
    {96, KEY_NUMPAD0}, {110, KEY_DECIMAL}, // numpad 0, decimal
    {122, KEY_F11}, {123, KEY_F12}, // F11, F12
    {124, KEY_F13}, {125, KEY_F14}, {126, KEY_F15}, // F13-F15
    {163, KEY_RCONTROL}, // right Ctrl
    {111, KEY_DIVIDE}, // numpad divide
    {44, KEY_SYSRQ}, // Print Screen
    {165, KEY_RMENU}, // right Alt
    {19, KEY_PAUSE}, // Pause
    {36, KEY_HOME}, {38, KEY_UP}, {33, KEY_PRIOR}, // Home, Up, Page Up
    {37, KEY_LEFT}, {39, KEY_RIGHT}, // Left, Right
    {35, KEY_END}, {40, KEY_DOWN}, {34, KEY_NEXT}, // End, Down, Page Down
    {45, KEY_INSERT}, {46, KEY_DELETE}, // Insert, Delete
    {91, KEY_LWIN}, {92, KEY_RWIN}, {93, KEY_APPS}, // Windows keys, Apps
};

constexpr int VIRTUAL_KEY_COUNT = 256;

// Built at compile time, so the map is complete before any code runs.
constexpr std::array<short, VIRTUAL_KEY_COUNT> BuildKeyMap()
{
    std::array<short, VIRTUAL_KEY_COUNT> map{};
    for (short& entry : map)
        entry = -1;
    for (const SKeyPair& pair : KEY_PAIRS)
        map[pair.virtualKey] = static_cast<short>(pair.engineKey);
    return map;
}

constexpr std::array<short, VIRTUAL_KEY_COUNT> g_KeyMap = BuildKeyMap();
} // namespace

int VirtualKeyToScanCode(int virtualKey)
{
    if (virtualKey < 0 || virtualKey >= VIRTUAL_KEY_COUNT)
        return -1;
    return g_KeyMap[virtualKey];
}

} // namespace Input
} // namespace Engine
