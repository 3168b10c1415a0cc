// The play screen's own rules: the level number's format from the locale, the zoom of the hint
// and statistics dialogs, and the dark overlay.

#include "game/screens/PartGame.h"

#include "engine/core/Exception.h"
#include "tests/support/ThrownMessage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

TEST(PlayScreenTexts, TheLevelNumberTakesOnlyIntegerConversions)
{
    struct SCase
    {
        const char* format;
        const char* expected;
    };
    const SCase drawn[] = {
        {"%d-%d", "3-12"}, {"%02d.%d", "03.12"}, {"Level %d", "Level 3"}, {"%-3d|%3d", "3  | 12"},
        {"100%% %d", "100% 3"}, {"%+d/%d", "+3/12"}, {"", ""},
    };
    for (const SCase& c : drawn)
        EXPECT_EQ(std::string(CPartGame::FormatLevelNumber(c.format, 3, 12).GetString()), c.expected) << c.format;

    // Texts that would read or write memory as a format, or take a third number, are refused.
    for (const char* refused : {"%s", "%n", "%d%d%d", "%x", "%d %p", "%", "%ld", "%*d"})
    {
        const std::string message = Tests::ThrownMessage([&] { CPartGame::FormatLevelNumber(refused, 3, 12); });
        EXPECT_NE(message.find("GAME_LEVEL_NUMBER"), std::string::npos) << refused << ": " << message;
    }
}

TEST(PlayScreenDrawing, ZoomedDialogsGrowWithAnOvershootAndShrinkWithTheFourthPower)
{
    struct SCase
    {
        float t;
        bool fadingOut;
        float expected;
    };
    // Fading in, e = 1 + 2.70158 (t - 1)^3 + 1.70158 (t - 1)^2 and k = e^2; fading out k = t^4; never
    // below 0.001.
    const double in = 1.0 - 2.70158 * 0.125 + 1.70158 * 0.25;
    const SCase cases[] = {
        {0.0f, false, 0.001f}, {0.5f, false, static_cast<float>(in * in)}, {1.0f, false, 1.0f},
        {0.0f, true, 0.001f},  {0.5f, true, 0.0625f},                       {1.0f, true, 1.0f},
        {0.1f, true, 0.001f},
    };
    for (const SCase& c : cases)
        EXPECT_NEAR(CPartGame::GetZoomScale(c.t, c.fadingOut), c.expected, 1e-6) << c.t << " " << c.fadingOut;
    // The overshoot: past scale 1 before the end of the fade-in.
    EXPECT_GT(CPartGame::GetZoomScale(0.8f, false), 1.0f);
}

TEST(PlayScreenDrawing, TheOverlayJoinsTheDimTheBackgroundTheRoomAndTheDoor)
{
    struct SCase
    {
        float dim, background, room, door;
        float expected;
    };
    const SCase cases[] = {
        {0, 0, 0, 0, 0},       {1, 0, 0, 0, 1},       {0, 1, 0, 0, 1},         {0, 0, 1, 0, 1},
        {0, 0, 0, 1, 1},       {0.5f, 0, 0, 0, 0.5f}, {0.5f, 0.5f, 0, 0, 0.75f}, {0.5f, 0.5f, 0.5f, 0.5f, 0.9375f},
    };
    for (const SCase& c : cases)
        EXPECT_NEAR(CPartGame::GetOverlayAlpha(c.dim, c.background, c.room, c.door), c.expected, 1e-6)
            << c.dim << " " << c.background << " " << c.room << " " << c.door;
}

} // namespace
