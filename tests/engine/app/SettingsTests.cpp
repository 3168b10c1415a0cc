// "Settings.xml" and its number readers, and what the values do to the start.
#include "AppTestSupport.h"

#include "engine/app/SystemTimer.h"
#include "engine/core/Exception.h"
#include "engine/core/MemoryFile.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <vector>

namespace AppTest
{
namespace
{

// Each row gives the text, the index to start from and the expected outcome. A failing row expects
// the value to keep its seed of 99 and the position to stay where it began. Only a leading '-'
// counts as a sign, so "+3" fails. Leading zeros are read as digits, so the 22-character row still
// lands on INT_MAX with no flag. The position ends just past the last digit: "x12y" read from 1
// ends at 3.
TEST(ParseDecimalInt, ReadsAnOptionalSignAndDigitsAndStopsAfterThem)
{
    const struct
    {
        const char* m_pText;
        int m_nStart;
        bool m_bResult;
        int m_nValue;
        int m_nEnd;
        // The expected out-of-range flag, checked only for rows whose read succeeds.
        bool m_bOutOfRange;
    } cases[] = {
        {"42", 0, true, 42, 2, false},
        {"-5", 0, true, -5, 2, false},
        {"x12y", 1, true, 12, 3, false},
        {"007", 0, true, 7, 3, false},
        {"-", 0, false, 99, 0, false},
        {"-x", 0, false, 99, 0, false},
        {"abc", 0, false, 99, 0, false},
        {"", 0, false, 99, 0, false},
        {"+3", 0, false, 99, 0, false},
        {"2147483647", 0, true, INT_MAX, 10, false},
        {"-2147483648", 0, true, INT_MIN, 11, false},
        {"0000000000002147483647 ", 0, true, INT_MAX, 22, false},
        // Beyond an int the value is held to its end and said so; nothing wraps (2^32 + 5 would
        // wrap to 5, 10^20 - 1 to 1661992959).
        {"2147483648", 0, true, INT_MAX, 10, true},
        {"-2147483649", 0, true, INT_MIN, 11, true},
        {"4294967301", 0, true, INT_MAX, 10, true},
        {"99999999999999999999x", 0, true, INT_MAX, 20, true},
        {"-99999999999999999999", 0, true, INT_MIN, 21, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pText);
        int position = c.m_nStart;
        int value = 99;
        // Seeded with the opposite of the expected flag, so a row passes only if the reader writes
        // the flag itself, whether it ends up true or false.
        bool outOfRange = !c.m_bOutOfRange;
        EXPECT_EQ(Engine::ParseDecimalInt(c.m_pText, position, value, &outOfRange), c.m_bResult);
        EXPECT_EQ(value, c.m_nValue);
        EXPECT_EQ(position, c.m_nEnd);
        if (c.m_bResult)
        {
            EXPECT_EQ(outOfRange, c.m_bOutOfRange);
        }
        // Without the flag the value is the same.
        position = c.m_nStart;
        value = 99;
        // The first call moved the position and wrote the value, so both were put back. This call
        // without the flag pointer is checked for its result and value only, not for its end
        // position.
        EXPECT_EQ(Engine::ParseDecimalInt(c.m_pText, position, value), c.m_bResult);
        EXPECT_EQ(value, c.m_nValue);
    }
}

// A minus sign, integer digits, a point and fraction digits are each optional, but at least one
// digit must appear: ".5" and "3." succeed while ".", "-" and "-." fail. A trailing point is
// consumed, so "3." ends at 2. Reading stops at the first other character, so "-0.25x" ends at 5.
// A failed read leaves the seed 7.0 and position 0.
TEST(ParseDecimalDouble, ReadsIntegerAndFractionDigits)
{
    const struct
    {
        const char* m_pText;
        bool m_bResult;
        double m_fValue;
        int m_nEnd;
    } cases[] = {
        {"2", true, 2.0, 1},
        {"1.5", true, 1.5, 3},
        {"-0.25x", true, -0.25, 5},
        {".5", true, 0.5, 2},
        {"3.", true, 3.0, 2},
        {"-.75", true, -0.75, 4},
        {".", false, 7.0, 0},
        {"-", false, 7.0, 0},
        {"-.", false, 7.0, 0},
        {"abc", false, 7.0, 0},
        {"", false, 7.0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pText);
        int position = 0;
        double value = 7.0;
        EXPECT_EQ(Engine::ParseDecimalDouble(c.m_pText, position, value), c.m_bResult);
        // The fraction's place factors are single-precision powers of 0.1.
        EXPECT_NEAR(value, c.m_fValue, 1e-6);
        EXPECT_EQ(position, c.m_nEnd);
    }
}

// After the shared set-up it clears m_bRealWindow on the fake driver for each of the three
// graphics driver ids, so whichever driver a row's settings pick, the start runs with that flag
// off.
class SettingsFile : public CAppFixture
{
protected:
    SettingsFile() : CAppFixture(false) {}

    void SetUp() override
    {
        CAppFixture::SetUp();
        for (int id : {Engine::GRAPHICS_DRIVER_D3D8, Engine::GRAPHICS_DRIVER_OPENGL, Engine::GRAPHICS_DRIVER_SOFTWARE})
            FakeDriver(id).m_bRealWindow = false;
    }
};

// Each row is one start, read through the driver name, the two fps limits and the create
// parameters. The "no file" row holds the defaults that bad values fall back to. bpp32 "On" gives
// 24 colour bits, not 32. Driver values match without case ("sftw" picks "SFTW"), while element
// and attribute names match with case. Only the first graphics element counts. A width without a
// valid height, such as 640 alone or 0 with 480, leaves both sides at 800x600.
TEST_F(SettingsFile, ValuesAndTheirEffectsOnTheStart)
{
    const struct
    {
        const char* m_pName;
        const char* m_pXml; // null: no file
        const char* m_pDriver;
        int m_nMinFps;
        int m_nMaxFps;
        int m_nWidth;
        int m_nHeight;
        bool m_bFullScreen;
        int m_nColorBits;
        bool m_bVerticalSync;
        bool m_bTopmost;
        double m_fMultiplier;
    } cases[] = {
        {"no file", nullptr, "D3D8", 30, 0, 800, 600, true, 16, true, true, 1.0},
        {"every value",
         "<settings timer_multiplier=\"2.5\"><graphics driver=\"opengl\" fullscreen=\"off\" bpp32=\"On\" "
         "vsynch=\"OFF\" fullscreen_topmost=\"off\" min_fps=\"60\" max_fps=\"120\" window_width=\"1024\" "
         "window_height=\"768\"/></settings>",
         "OpenGL", 60, 120, 1024, 768, false, 24, false, false, 2.5},
        {"bad values",
         "<settings timer_multiplier=\"fast\"><graphics driver=\"Glide\" fullscreen=\"yes\" bpp32=\"1\" "
         "min_fps=\"-5\" max_fps=\"abc\" window_width=\"640\"/></settings>",
         "D3D8", 30, 0, 800, 600, true, 16, true, true, 1.0},
        {"a number with a tail", "<s><graphics min_fps=\"45fps\" window_width=\"0\" window_height=\"480\"/></s>",
         "D3D8", 30, 0, 800, 600, true, 16, true, true, 1.0},
        {"names are matched with case",
         "<s><Graphics fullscreen=\"off\"/><graphics FullScreen=\"off\" vsynch=\"on\" driver=\"sftw\"/></s>", "SFTW",
         30, 0, 800, 600, true, 16, true, true, 1.0},
        {"the first graphics element", "<s><other/><graphics min_fps=\"10\"/><graphics min_fps=\"20\"/></s>", "D3D8",
         10, 0, 800, 600, true, 16, true, true, 1.0},
        {"unparsable", "<settings><graphics min_fps=\"10\"", "D3D8", 30, 0, 800, 600, true, 16, true, true, 1.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        // Removed first so that a row without XML really starts with no file, instead of reading
        // the file the previous row wrote.
        std::filesystem::remove(m_Folder / "game/Settings.xml");
        if (c.m_pXml)
            WriteSettings(c.m_pXml);
        CTestApplication application;
        application.Init();
        // The fake graphics object the start created last; its name and create parameters show
        // what the settings chose.
        CFakeGraphics* graphics = LastFakeGraphics();
        ASSERT_NE(graphics, nullptr);
        EXPECT_EQ(graphics->m_Name, c.m_pDriver);
        EXPECT_EQ(application.GetMinFps(), c.m_nMinFps);
        EXPECT_EQ(application.GetMaxFps(), c.m_nMaxFps);
        EXPECT_EQ(graphics->m_CreateParams.m_nWidth, c.m_nWidth);
        EXPECT_EQ(graphics->m_CreateParams.m_nHeight, c.m_nHeight);
        EXPECT_EQ(graphics->m_CreateParams.m_bFullScreen, c.m_bFullScreen);
        EXPECT_EQ(graphics->m_CreateParams.m_nColorBits, c.m_nColorBits);
        EXPECT_EQ(graphics->m_CreateParams.m_bVerticalSync, c.m_bVerticalSync);
        EXPECT_EQ(graphics->m_CreateParams.m_bTopmost, c.m_bTopmost);
        // No row sets a refresh rate, and every start passes 85.
        EXPECT_EQ(graphics->m_CreateParams.m_nRefreshRate, 85);
        // Fraction digits are weighted by single-precision powers of 0.1.
        EXPECT_NEAR(Engine::CSystemTimer::GetInstance().GetMultiplier(), c.m_fMultiplier, 1e-7);
        application.Done();
        // The multiplier lives in the timer's single instance and outlasts the application. It
        // goes back to 1 before the next row, whose expectation assumes that starting value.
        Engine::CSystemTimer::GetInstance().SetMultiplier(1.0);
    }
}

// timer_multiplier must be a finite number above 0, or it is refused and 1 is kept. A finite value
// outside [0.01, 100] is clamped, so 1000000 becomes 100 and 0.001 becomes 0.01. min_fps is
// clamped to [1, 1000] in the same way, but 0 is ignored and leaves 30. A file that does not parse
// drops every value, even a multiplier written before the fault, and the log gives the parser's
// reason.
TEST_F(SettingsFile, ClockValuesAreRefusedOrHeldToTheirRangesAndTheLogSaysSo)
{
    // 400 nines exceed a double's largest value, so the reader cannot produce a finite number.
    const std::string huge(400, '9'); // beyond the range of a double
    const struct
    {
        std::string m_Xml;
        double m_fMultiplier;
        int m_nMinFps;
        const char* m_pLogged; // null: nothing said
    } cases[] = {
        {"<s timer_multiplier=\"2.5\"><graphics min_fps=\"60\"/></s>", 2.5, 60, nullptr},
        {"<s timer_multiplier=\"0\"/>", 1.0, 30,
         "Settings.xml : timer_multiplier '0' refused (not a finite number above 0) : 1 kept"},
        {"<s timer_multiplier=\"-2\"/>", 1.0, 30, "Settings.xml : timer_multiplier '-2' refused"},
        {"<s timer_multiplier=\"fast\"/>", 1.0, 30, "Settings.xml : timer_multiplier 'fast' refused"},
        {"<s timer_multiplier=\"" + huge + "\"/>", 1.0, 30, "refused (not a finite number above 0)"},
        {"<s timer_multiplier=\"1000000\"/>", 100.0, 30,
         "Settings.xml : timer_multiplier 1e+06 out of range [0.01, 100] : 100 used"},
        {"<s timer_multiplier=\"0.001\"/>", 0.01, 30, "timer_multiplier 0.001 out of range [0.01, 100] : 0.01 used"},
        {"<s><graphics min_fps=\"1000000\"/></s>", 1.0, 1000,
         "Settings.xml : min_fps 1000000 out of range [1, 1000] : 1000 used"},
        {"<s><graphics min_fps=\"0\"/></s>", 1.0, 30, "Settings.xml : min_fps 0 ignored (not above 0)"},
        {"<s><graphics driver=\"Glide\"/></s>", 1.0, 30,
         "Settings.xml : graphics driver 'Glide' ignored (no such driver) : the drivers are tried in their order"},
        {"<s timer_multiplier=\"3\"><graphics min_fps=\"10\"", 1.0, 30,
         "Settings.xml : ignored, it does not parse (unclosed token at line 1) : every setting keeps its default"},
        {"<s timer_multiplier=\"3\"/><junk/>", 1.0, 30, "Settings.xml : ignored, it does not parse (junk after document element"},
        {"", 1.0, 30, "Settings.xml : ignored, it does not parse (no element)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_Xml.substr(0, 80));
        WriteSettings(c.m_Xml);
        // The capture starts before Init, so it holds every line the start logs about the file.
        Tests::CLogCapture log;
        CTestApplication application;
        application.Init();
        // Fraction digits are weighted by single-precision powers of 0.1.
        EXPECT_NEAR(Engine::CSystemTimer::GetInstance().GetMultiplier(), c.m_fMultiplier, 1e-7);
        EXPECT_EQ(application.GetMinFps(), c.m_nMinFps);
        // A null expectation means that no log line may mention Settings.xml at all, so a valid
        // value logs nothing.
        if (c.m_pLogged)
            EXPECT_TRUE(log.Contains(c.m_pLogged)) << log.Text();
        else
            EXPECT_FALSE(log.Contains("Settings.xml")) << log.Text();
        application.Done();
        Engine::CSystemTimer::GetInstance().SetMultiplier(1.0);
    }
}

// Unlike min_fps and the multiplier, max_fps and the window sides are not clamped: a value out of
// range, or not a number, keeps the default and says so. The ranges [1, 1000] and [1, 8192]
// include their ends, as the 1000 and 8192x4096 row shows. One bad side leaves both sides at
// 800x600, so width 1024 with height -768 keeps 800 too.
TEST_F(SettingsFile, WindowSizeAndMaxFpsOutOfRangeFallBackLikeWordsAndTheLogSaysSo)
{
    const struct
    {
        const char* m_pXml;
        int m_nMaxFps;
        int m_nWidth;
        int m_nHeight;
        std::vector<const char*> m_Logged; // empty: nothing said
    } cases[] = {
        {"<s><graphics max_fps=\"60\" window_width=\"1024\" window_height=\"768\"/></s>", 60, 1024, 768, {}},
        {"<s><graphics max_fps=\"1000\" window_width=\"8192\" window_height=\"4096\"/></s>", 1000, 8192, 4096, {}},
        {"<s><graphics window_width=\"100000\" window_height=\"768\"/></s>", 0, 800, 600,
         {"Settings.xml : window_width 100000 out of range [1, 8192] : the default is kept"}},
        {"<s><graphics window_width=\"abc\" window_height=\"768\"/></s>", 0, 800, 600,
         {"Settings.xml : window_width 'abc' refused (not a number) : the default is kept"}},
        {"<s><graphics window_width=\"1024\" window_height=\"-768\"/></s>", 0, 800, 600,
         {"Settings.xml : window_height -768 out of range [1, 8192] : the default is kept"}},
        {"<s><graphics max_fps=\"5000\"/></s>", 0, 800, 600,
         {"Settings.xml : max_fps 5000 out of range [1, 1000] : the default is kept"}},
        {"<s><graphics max_fps=\"fast\" window_height=\"\"/></s>", 0, 800, 600,
         {"Settings.xml : max_fps 'fast' refused (not a number) : the default is kept",
          "Settings.xml : window_height '' refused (not a number) : the default is kept"}},
        // The switches take On and Off (any case); another word leaves the default, said so.
        {"<s><graphics fullscreen=\"maybe\" vsynch=\"1\" bpp32=\"on\" fullscreen_topmost=\"\"/></s>", 0, 800, 600,
         {"Settings.xml : fullscreen 'maybe' ignored (neither On nor Off) : the default is kept",
          "Settings.xml : vsynch '1' ignored (neither On nor Off) : the default is kept",
          "Settings.xml : fullscreen_topmost '' ignored (neither On nor Off) : the default is kept"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pXml);
        WriteSettings(c.m_pXml);
        Tests::CLogCapture log;
        CTestApplication application;
        application.Init();
        CFakeGraphics* graphics = LastFakeGraphics();
        ASSERT_NE(graphics, nullptr);
        EXPECT_EQ(application.GetMaxFps(), c.m_nMaxFps);
        EXPECT_EQ(graphics->m_CreateParams.m_nWidth, c.m_nWidth);
        EXPECT_EQ(graphics->m_CreateParams.m_nHeight, c.m_nHeight);
        // Each expected line must appear somewhere in the log; their order and any further lines
        // are not checked here.
        for (const char* line : c.m_Logged)
            EXPECT_TRUE(log.Contains(line)) << line << "\n" << log.Text();
        // An empty list means that no line at all may mention Settings.xml.
        if (c.m_Logged.empty())
        {
            EXPECT_FALSE(log.Contains("Settings.xml")) << log.Text();
        }
        // A switch's word the reader refuses leaves the parameter as the configuration has it
        // (a new one: full screen); "on" is On.
        EXPECT_FALSE(log.Contains("bpp32")) << log.Text();
        EXPECT_TRUE(graphics->m_CreateParams.m_bFullScreen);
        application.Done();
    }
}

// An int that overflows, or text left after a number, is refused outright rather than clamped or
// cut off. The wide values are picked so that wrapping would land on an acceptable value:
// 4294967356 is 2^32 + 60 and would give max_fps 60, 4294967326 is 2^32 + 30, and -4294966272 is
// 1024 - 2^32 and would give width 1024. Each must still keep its default. An exponent is not
// read, so "1e400" fails on its "e400" tail.
TEST_F(SettingsFile, ANumberItsTypeCannotHoldOrWithATailKeepsTheDefaultAndTheLogSaysSo)
{
    // With a tail after such a number, as in the ".5x" row, the log still gives the not-finite
    // reason and not the tail.
    const std::string huge(400, '9'); // beyond the range of a double
    const struct
    {
        std::string m_Xml;
        int m_nMinFps;
        int m_nMaxFps;
        int m_nWidth;
        int m_nHeight;
        double m_fMultiplier;
        std::vector<std::string> m_Logged; // empty: nothing said
    } cases[] = {
        // Numbers that wrapped into an int or stopped before a tail.
        {"<s><graphics window_width=\"99999999999999999999\" window_height=\"1e400\" max_fps=\"4294967356\"/></s>", 30,
         0, 800, 600, 1.0,
         {"Settings.xml : window_width '99999999999999999999' refused (outside an int's range) : the default is kept",
          "Settings.xml : window_height '1e400' refused (characters after the number) : the default is kept",
          "Settings.xml : max_fps '4294967356' refused (outside an int's range) : the default is kept"}},
        {"<s><graphics min_fps=\"4294967326\" window_width=\"-4294966272\" window_height=\"768px\"/></s>", 30, 0,
         800, 600, 1.0,
         {"Settings.xml : min_fps '4294967326' refused (outside an int's range) : the default is kept",
          "Settings.xml : window_width '-4294966272' refused (outside an int's range) : the default is kept",
          "Settings.xml : window_height '768px' refused (characters after the number) : the default is kept"}},
        {"<s timer_multiplier=\"1e400\"><graphics min_fps=\"60.5\" max_fps=\"2 0\"/></s>", 30, 0, 800, 600, 1.0,
         {"Settings.xml : timer_multiplier '1e400' refused (characters after the number) : 1 kept",
          "Settings.xml : min_fps '60.5' refused (characters after the number) : the default is kept",
          "Settings.xml : max_fps '2 0' refused (characters after the number) : the default is kept"}},
        {"<s timer_multiplier=\"" + huge + ".5x\"/>", 30, 0, 800, 600, 1.0,
         {"refused (not a finite number above 0) : 1 kept"}},
        // A sign and the whitespace the attribute keeps after the number (a line break in the
        // file arrives as a blank, a character reference as itself) are legal.
        {"<s timer_multiplier=\"2.5 \"><graphics min_fps=\"60&#9;\" max_fps=\"120\n\" window_width=\"1024&#13;&#10;\" "
         "window_height=\"0768  \"/></s>",
         60, 120, 1024, 768, 2.5, {}},
        {"<s><graphics min_fps=\"-2147483648\" window_width=\"2147483647\"/></s>", 30, 0, 800, 600, 1.0,
         {"Settings.xml : min_fps -2147483648 ignored (not above 0)",
          "Settings.xml : window_width 2147483647 out of range [1, 8192] : the default is kept"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_Xml.substr(0, 100));
        WriteSettings(c.m_Xml);
        Tests::CLogCapture log;
        CTestApplication application;
        application.Init();
        CFakeGraphics* graphics = LastFakeGraphics();
        ASSERT_NE(graphics, nullptr);
        EXPECT_EQ(application.GetMinFps(), c.m_nMinFps);
        EXPECT_EQ(application.GetMaxFps(), c.m_nMaxFps);
        EXPECT_EQ(graphics->m_CreateParams.m_nWidth, c.m_nWidth);
        EXPECT_EQ(graphics->m_CreateParams.m_nHeight, c.m_nHeight);
        EXPECT_NEAR(Engine::CSystemTimer::GetInstance().GetMultiplier(), c.m_fMultiplier, 1e-7);
        for (const std::string& line : c.m_Logged)
            EXPECT_TRUE(log.Contains(line)) << line << "\n" << log.Text();
        // Counting every log line that names Settings.xml, and requiring exactly as many as
        // expected, shows that each bad value is reported once and the whitespace row reports
        // nothing.
        size_t said = 0;
        for (const std::string& line : log.Lines())
            said += line.find("Settings.xml") != std::string::npos ? 1 : 0;
        EXPECT_EQ(said, c.m_Logged.size()) << log.Text();
        application.Done();
        Engine::CSystemTimer::GetInstance().SetMultiplier(1.0);
    }
}

// Unlike the other settings, a bad debug_mode is not ignored: the start stops with an exception
// whose message quotes the refused word.
TEST_F(SettingsFile, ABadDebugModeStopsTheStartWithTheConversionsMessage)
{
    WriteSettings("<settings debug_mode=\"maybe\"/>");
    CTestApplication application;
    try
    {
        application.Init();
        // Reached only if Init returns normally; an exception of any other type would leave the
        // test instead of reaching the handler.
        FAIL() << "Init must throw";
    }
    catch (const Engine::CException& exception)
    {
        EXPECT_NE(std::string(exception.GetMessage().GetString()).find("'maybe'"), std::string::npos)
            << exception.GetMessage().GetString();
    }
    // With Init stopped part way, the test takes the services down with DestroyServices rather
    // than calling Done.
    application.DestroyServices(false);
}

// ParseSettings is called directly on an in-memory file, without a start, and the application then
// reports what it read. debug_mode accepts "yes" here, a word the On/Off switches refuse.
TEST_F(SettingsFile, TheStandardApplicationReadsItsRootAttributes)
{
    Engine::CMemoryFile file;
    const std::string xml = "<settings debug_mode=\"yes\" active_locale=\"FR\" use_system_locale=\"On\"/>";
    file.Write(xml.data(), static_cast<int>(xml.size()));
    // Writing left the file's position at its end; seeking back to 0 lets the parser read from the
    // first byte.
    file.Seek(0, 0);
    CTestApplication application;
    Engine::CApplication::CSettings settings;
    Engine::ParseSettings(file, application, settings);
    EXPECT_TRUE(application.GetDebugMode());
    // An active locale that is set wins over the system's.
    EXPECT_STREQ(application.GetActiveLocale().GetString(), "FR");
}

} // namespace
} // namespace AppTest
