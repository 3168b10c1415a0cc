// The locale tells the name observer of each string and font it is asked for, with the file it
// loaded; HasString and HasFont are told as probes.

#include "engine/controls/LocaleManager.h"
#include "engine/core/Exception.h"
#include "tests/support/DataFolder.h"
#include "tests/support/NameRecorder.h"

#include <gtest/gtest.h>

namespace
{

TEST(LocaleNames, StringsAndFontsAskedForAreToldWithTheFileAndProbesMarked)
{
    Tests::CDataFolder files;
    files.Write("Locale.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<locales><locale lang=\"EN\">"
                              "<strings><string id=\"GAME_WIN\">Won</string></strings>"
                              "<fonts><font id=\"f\" ascent=\"7\" sprite=\"glyphs\"></font></fonts>"
                              "</locale></locales>");
    Engine::CLocaleManager locale;
    locale.Load("Locale.xml");
    locale.SetActiveLocale("EN");
    Tests::CNameRecorder recorder;
    EXPECT_STREQ(locale.FindString("GAME_WIN").GetString(), "Won");
    locale.FindStringW("GAME_WIN");
    EXPECT_FALSE(locale.HasString("start_level"));
    EXPECT_TRUE(locale.HasFont("f"));
    locale.FindFont("f");
    EXPECT_THROW(locale.FindFont("absent"), Engine::CException);
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"string Locale.xml GAME_WIN", "string Locale.xml GAME_WIN",
                                                         "string? Locale.xml start_level", "font? Locale.xml f",
                                                         "font Locale.xml f", "font Locale.xml absent"}));
}

} // namespace
