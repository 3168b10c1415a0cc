// The virtual-key to engine-key table the window procedure translates key messages with.
#include "engine/core/VirtualKeyMap.h"

#include <gtest/gtest.h>

#include <set>

using Engine::Input::VirtualKeyToScanCode;

TEST(VirtualKeyMap, TellingRows)
{
    // Each row holds a virtual-key code, the engine key expected for it (-1 meaning not mapped),
    // and a label for the failure message.
    struct SCase
    {
        int virtualKey;
        int engineKey;
        const char* what;
    };
    // Only the left/right Shift, Ctrl and Alt codes are mapped, except the plain Shift code, which
    // maps. Codes below 0, from 256 up, and those with high bits set also give -1.
    const SCase cases[] = {
        {16, 42, "Shift, reported for both Shift keys"},
        {17, -1, "Ctrl is not in the map"},
        {18, -1, "Alt is not in the map"},
        {160, -1, "left Shift by its own code is not in the map"},
        {161, 54, "right Shift"},
        {162, 29, "left Ctrl"},
        {164, 56, "left Alt"},
        {165, 184, "right Alt"},
        {27, 1, "Escape"},
        {13, 28, "Enter"},
        {32, 57, "Space"},
        {'1', 2, "1"},
        {'0', 11, "0"},
        {'Q', 16, "Q"},
        {'A', 30, "A"},
        {'Z', 44, "Z"},
        {'M', 50, "M"},
        {112, 59, "F1"},
        {121, 68, "F10"},
        {122, 87, "F11"},
        {123, 88, "F12"},
        {124, 100, "F13"},
        {126, 102, "F15"},
        {127, -1, "F16"},
        {36, 199, "Home"},
        {35, 207, "End"},
        {33, 201, "Page Up"},
        {34, 209, "Page Down"},
        {37, 203, "Left"},
        {38, 200, "Up"},
        {39, 205, "Right"},
        {40, 208, "Down"},
        {45, 210, "Insert"},
        {46, 211, "Delete"},
        {96, 82, "numpad 0"},
        {110, 83, "numpad decimal"},
        {111, 181, "numpad divide"},
        {93, 221, "Apps"},
        {0, -1, "no key"},
        {255, -1, "last code"},
        {256, -1, "beyond a byte"},
        {-1, -1, "negative"},
        {0x10000 + 16, -1, "only the low byte range is a virtual key"},
    };
    // The label is printed with any mismatch, so a failing row names its key.
    for (const SCase& test : cases)
        EXPECT_EQ(VirtualKeyToScanCode(test.virtualKey), test.engineKey) << test.what;
}

TEST(VirtualKeyMap, EngineKeysAreUnique)
{
    // The map is one to one apart from the keys it leaves out.
    std::set<int> seen;
    int mapped = 0;
    // Every code a byte can hold is checked, mapped or not.
    for (int key = 0; key < 256; ++key)
    {
        const int code = VirtualKeyToScanCode(key);
        if (code < 0)
            continue;
        ++mapped;
        // set::insert returns false in .second when the engine key is already present, which flags
        // a duplicate.
        EXPECT_TRUE(seen.insert(code).second) << "engine key " << code << " twice, at virtual key " << key;
    }
    // Exactly 106 of the 256 byte codes map to an engine key.
    EXPECT_EQ(mapped, 106);
}
