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
    {27, 1},                                                          // Escape
    {49, 2}, {50, 3}, {51, 4}, {52, 5}, {53, 6}, {54, 7}, {55, 8}, {56, 9}, {57, 10}, // 1-9
    {48, 11},                                                         // 0
    {189, 12}, {187, 13},                                             // minus, equals
    {8, 14}, {9, 15},                                                 // Backspace, Tab
    {'Q', 16}, {'W', 17}, {'E', 18}, {'R', 19}, {'T', 20}, {'Y', 21}, {'U', 22}, {'I', 23}, {'O', 24}, {'P', 25},
    {219, 26}, {221, 27},                                             // brackets
    {13, 28},                                                         // Enter
    {162, 29},                                                        // left Ctrl
    {'A', 30}, {'S', 31}, {'D', 32}, {'F', 33}, {'G', 34}, {'H', 35}, {'J', 36}, {'K', 37}, {'L', 38},
    {186, 39}, {222, 40}, {192, 41},                                  // semicolon, apostrophe, grave
    {16, 42},                                                         // Shift (either)
    {220, 43},                                                        // backslash
    {'Z', 44}, {'X', 45}, {'C', 46}, {'V', 47}, {'B', 48}, {'N', 49}, {'M', 50},
    {188, 51}, {190, 52}, {191, 53},                                  // comma, period, slash
    {161, 54},                                                        // right Shift
    {106, 55},                                                        // numpad multiply
    {164, 56},                                                        // left Alt
    {32, 57},                                                         // Space
    {20, 58},                                                         // Caps Lock
    {112, 59}, {113, 60}, {114, 61}, {115, 62}, {116, 63}, {117, 64}, {118, 65}, {119, 66}, {120, 67}, {121, 68},
    {144, 69}, {145, 70},                                             // Num Lock, Scroll Lock
    {103, 71}, {104, 72}, {105, 73},                                  // numpad 7-9
    {109, 74},                                                        // numpad minus
    {100, 75}, {101, 76}, {102, 77},                                  // numpad 4-6
    {107, 78},                                                        // numpad plus
    {97, 79}, {98, 80}, {99, 81},                                     // numpad 1-3
    {96, 82}, {110, 83},                                              // numpad 0, decimal
    {122, 87}, {123, 88},                                             // F11, F12
    {124, 100}, {125, 101}, {126, 102},                               // F13-F15
    {163, 157},                                                       // right Ctrl
    {111, 181},                                                       // numpad divide
    {44, 183},                                                        // Print Screen
    {165, 184},                                                       // right Alt
    {19, 197},                                                        // Pause
    {36, 199}, {38, 200}, {33, 201},                                  // Home, Up, Page Up
    {37, 203}, {39, 205},                                             // Left, Right
    {35, 207}, {40, 208}, {34, 209},                                  // End, Down, Page Down
    {45, 210}, {46, 211},                                             // Insert, Delete
    {91, 219}, {92, 220}, {93, 221},                                  // Windows keys, Apps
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
