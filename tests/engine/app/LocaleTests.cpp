// The configuration, profile and locale set-up: the configuration file with its profiles, the
// active locale and its fall-backs, and the language's pak or folder.
#include "AppTestSupport.h"

#include "engine/app/ControlsAccess.h"
#include "engine/app/LocaleService.h"
#include "engine/sprites/Font.h"
#include "tests/support/LogCapture.h"
#include "tests/support/NullGraphics.h"
#include "tests/support/ThrownMessage.h"
#include "tools/FontBuilder.h"
#include "tools/LocaleBuilder.h"

#include "engine/core/File.h"
#include "engine/core/FileManager.h"
#include "engine/core/PakFile.h"
#include "engine/core/PakWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>

#include <cstring>
#include <filesystem>

namespace AppTest
{
namespace
{

// Fixture for the locale and configuration tests. Each test writes its settings, paks or data into
// m_Folder before it builds a CTestApplication, so what the application reads comes from those
// writes.
class LocaleSetup : public CAppFixture
{
protected:
    LocaleSetup() : CAppFixture(false) {}

    void SetUp() override
    {
        CAppFixture::SetUp();
        // The base SetUp runs first so that its state is in place. Then each of the three graphics
        // drivers is told not to make a real window, which lets Init create graphics in a test
        // run.
        for (int id : {Engine::GRAPHICS_DRIVER_D3D8, Engine::GRAPHICS_DRIVER_OPENGL, Engine::GRAPHICS_DRIVER_SOFTWARE})
            FakeDriver(id).m_bRealWindow = false;
    }

    // Packs each name/content pair into a pak file in the fixture's game folder. Each content's
    // length comes from strlen, so a content cannot hold a NUL byte and no terminator is stored.
    // Because this helper returns void, the ASSERT_TRUE on WriteFile ends only this helper on
    // failure; the calling test goes on.
    void WritePak(const std::string& name, std::initializer_list<std::pair<const char*, const char*>> entries) const
    {
        Engine::CPakWriter writer;
        for (const auto& entry : entries)
            writer.AddEntry(entry.first, entry.second, std::strlen(entry.second));
        ASSERT_TRUE(writer.WriteFile((m_Folder / ("game/" + name)).c_str()));
    }

    // The content of a file as the file manager resolves it; "-" when nothing holds it.
    static std::string Read(const char* name)
    {
        // A name that no mounted pak or folder holds fails Open and gives "-". The tests can then
        // tell a missing file apart from an empty one.
        Engine::CFile file;
        if (!file.Open(name))
            return "-";
        // The string is sized from GetSize up front and then filled in place by a single Read
        // call.
        std::string content(static_cast<size_t>(file.GetSize()), '\0');
        file.Read(content.data(), static_cast<int>(content.size()));
        return content;
    }
};

// Active locale DE and main pak Moravel.pak lead to the language pak name. The locale is inserted
// before the extension, which gives MoravelDE.pak. The language pak is mounted at index 0, in
// front of the main pak. text.txt therefore resolves to the German copy, while only-main.txt,
// which only the main pak has, falls through to index 1.
TEST_F(LocaleSetup, TheLanguagePakIsMountedInFrontOfTheMainPak)
{
    WritePak("Moravel.pak", {{"text.txt", "main"}, {"only-main.txt", "main only"}});
    WritePak("MoravelDE.pak", {{"text.txt", "deutsch"}});
    WriteSettings("<settings active_locale=\"DE\"/>");
    CTestApplication application;
    application.m_PakName = "Moravel.pak";
    application.m_LocaleName = "Locale.xml";
    application.m_LocaleTemplate.m_Locales = {"EN", "DE"};
    application.m_LocaleTemplate.m_WindowTitle = "Moravel (Deutsch)";
    application.Init();

    Engine::CFileManager& files = Engine::CFileManager::GetInstance();
    // Exactly two paks are mounted: the language pak and the main pak.
    ASSERT_EQ(files.GetPakCount(), 2);
    EXPECT_EQ(std::filesystem::path(files.GetPak(0)->GetPath().GetString()).filename(), "MoravelDE.pak");
    EXPECT_EQ(std::filesystem::path(files.GetPak(1)->GetPath().GetString()).filename(), "Moravel.pak");
    EXPECT_EQ(Read("text.txt"), "deutsch");
    EXPECT_EQ(Read("only-main.txt"), "main only");
    EXPECT_STREQ(application.GetActiveLocale().GetString(), "DE");
    // m_bRealLocale is not set here, so the locale manager is the double. It records the file it
    // was asked to load, the active locale and the locales it kept.
    auto* locale = dynamic_cast<CLocaleDouble*>(application.GetLocaleManager());
    ASSERT_NE(locale, nullptr);
    EXPECT_EQ(locale->m_Loaded, "Locale.xml");
    EXPECT_EQ(locale->m_Active, "DE");
    // The template offered EN and DE, but only the active DE is left in the double's list.
    EXPECT_EQ(locale->m_Locales, std::vector<std::string>{"DE"});
    // The window title comes from the locale.
    EXPECT_STREQ(application.GetWindowTitle().GetString(), "Moravel (Deutsch)");
    // The title also reaches the fake graphics object that Init created, not only the
    // application's getter.
    EXPECT_EQ(LastFakeGraphics()->m_Title, "Moravel (Deutsch)");
    application.Done();
}

// debug_mode on puts the file manager in data folder mode, so no pak is mounted. The language
// folder data.FR is added after data. This reverses the pak case: for a name that both hold, the
// common folder wins ("common"). A name found only in data.FR is still reached.
TEST_F(LocaleSetup, InDataFolderModeTheLanguageFolderIsSearchedAfterData)
{
    m_Folder.Write("game/data/text.txt", "common");
    m_Folder.Write("game/data.FR/text.txt", "francais");
    m_Folder.Write("game/data.FR/only-fr.txt", "fr only");
    WriteSettings("<settings debug_mode=\"on\" active_locale=\"FR\"/>");
    CTestApplication application;
    application.m_PakName = "Moravel.pak";
    application.m_LocaleName = "Locale.xml";
    application.m_LocaleTemplate.m_Locales = {"EN", "FR"};
    application.Init();

    Engine::CFileManager& files = Engine::CFileManager::GetInstance();
    EXPECT_TRUE(files.IsDataFolderMode());
    EXPECT_EQ(files.GetPakCount(), 0);
    ASSERT_EQ(files.GetFolders().size(), 2u);
    EXPECT_STREQ(files.GetFolders()[0].GetString(), "data");
    EXPECT_STREQ(files.GetFolders()[1].GetString(), "data.FR");
    EXPECT_EQ(Read("text.txt"), "common");
    EXPECT_EQ(Read("only-fr.txt"), "fr only");
    application.Done();
}

// Each row gives a settings file, a LANG value, the locales the locale file offers and its
// default. It also gives the locale expected to end up active and the log line that should report
// a fall-back. The rows show the order of choice: a setting or the system language is used if the
// file has it, else the file's default if the file has it, else EN. The "On" and "on" rows both
// turn use_system_locale on, and "Off" turns it off.
TEST_F(LocaleSetup, TheActiveLocaleFallsBackToEnglish)
{
    const struct
    {
        const char* m_pName;
        const char* m_pSettings;
        const char* m_pLang;
        std::vector<std::string> m_Locales;
        const char* m_pDefault;
        const char* m_pActive;
        const char* m_pLogged; // null: nothing said
    } cases[] = {
        {"the file's default", "<s/>", "C", {"EN", "DE"}, "DE", "DE", nullptr},
        {"unknown to the file", "<s active_locale=\"XX\"/>", "C", {"EN", "DE"}, "DE", "EN",
         "CStdApplication::LoadLocale() : Settings.xml : active_locale 'XX' : 'Locale.xml' has no such locale : 'EN' "
         "used"},
        {"Swedish system, file has it", "<s use_system_locale=\"On\"/>", "sv_SE.UTF-8", {"EN", "SV"}, "EN", "SV",
         nullptr},
        {"Swedish system, file lacks it", "<s use_system_locale=\"on\"/>", "sv_SE.UTF-8", {"EN", "DE"}, "DE", "EN",
         "CStdApplication::LoadLocale() : Settings.xml : use_system_locale : the system's language 'SV' : 'Locale.xml' "
         "has no such locale : 'EN' used"},
        {"system locale off", "<s use_system_locale=\"Off\"/>", "sv_SE.UTF-8", {"EN", "SV"}, "EN", "EN", nullptr},
        {"the file's default unknown to it", "<s/>", "C", {"EN", "DE"}, "ZZ", "EN",
         "CStdApplication::LoadLocale() : the locale file's default 'ZZ' : 'Locale.xml' has no such locale : 'EN' "
         "used"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        // LC_ALL and LC_MESSAGES override LANG under POSIX rules. Unsetting them for this
        // iteration lets the row's LANG alone decide the system language.
        Tests::CScopedEnvironment all("LC_ALL", nullptr);
        Tests::CScopedEnvironment messages("LC_MESSAGES", nullptr);
        Tests::CScopedEnvironment lang("LANG", c.m_pLang);
        WriteSettings(c.m_pSettings);
        // Capture starts before the application is built, so lines logged during Init are caught.
        Tests::CLogCapture log;
        CTestApplication application;
        application.m_LocaleName = "Locale.xml";
        application.m_LocaleTemplate.m_Locales = c.m_Locales;
        application.m_LocaleTemplate.m_Default = c.m_pDefault;
        application.Init();
        EXPECT_STREQ(application.GetActiveLocale().GetString(), c.m_pActive);
        // The double must hold the same locale as the application. This shows that the fall-back
        // result is what was passed to the locale manager.
        EXPECT_EQ(dynamic_cast<CLocaleDouble*>(application.GetLocaleManager())->m_Active, c.m_pActive);
        if (c.m_pLogged)
            EXPECT_TRUE(log.Contains(c.m_pLogged)) << log.Text();
        else
            EXPECT_FALSE(log.Contains("has no such locale")) << log.Text();
        application.Done();
        // The file manager is reached through GetInstance and is shared, so it is cleared after
        // each row. Otherwise one row's mounts would stay for the next.
        Engine::CFileManager::GetInstance().Clear();
    }
}

// "Content" has no dot, so there is no extension in front of which to insert the locale. No
// language pak is mounted even though ContentDE exists and DE is active, and the count stays at
// the main pak's one.
TEST_F(LocaleSetup, APakNameWithoutADotMountsNoLanguagePak)
{
    WritePak("Content", {{"a.txt", "a"}});
    WritePak("ContentDE", {{"a.txt", "b"}});
    WriteSettings("<settings active_locale=\"DE\"/>");
    CTestApplication application;
    application.m_PakName = "Content";
    application.m_LocaleName = "Locale.xml";
    application.m_LocaleTemplate.m_Locales = {"EN", "DE"};
    application.Init();
    EXPECT_EQ(Engine::CFileManager::GetInstance().GetPakCount(), 1);
    application.Done();
}

// The code follows the language part of LANG, before the underscore, not the region. pt_BR gives
// PT, not BR, and ja_JP gives JP. A language without its own code (fi) and the plain C locale both
// give EN.
TEST(SystemLanguage, ThePrimaryLanguageGivesTheCode)
{
    const struct
    {
        const char* m_pLang;
        const char* m_pCode;
    } cases[] = {{"de_DE.UTF-8", "DE"}, {"es_ES", "ES"},  {"fr_FR", "FR"}, {"it_IT", "IT"}, {"ja_JP", "JP"},
                 {"nl_NL", "NL"},       {"pl_PL", "PL"},  {"pt_BR", "PT"}, {"ru_RU", "RU"}, {"sv_SE", "SV"},
                 {"en_GB", "EN"},       {"fi_FI", "EN"}, {"C", "EN"}};
    // These two variables are unset once for the whole loop. Only LANG changes from row to row.
    Tests::CScopedEnvironment all("LC_ALL", nullptr);
    Tests::CScopedEnvironment messages("LC_MESSAGES", nullptr);
    for (const auto& c : cases)
    {
        Tests::CScopedEnvironment lang("LANG", c.m_pLang);
        EXPECT_STREQ(Engine::CStdApplication::GetSystemLanguage().GetString(), c.m_pCode) << c.m_pLang;
    }
}

// Three applications in turn load Test.cfg from the game folder. The first finds no file. The
// second reads the file the first saved. The third reads a file that does not parse. Saving on
// exit is on unless turned off, and this is what makes the first block write the file that the
// second block reads.
TEST_F(LocaleSetup, TheConfigurationIsLoadedFromTheDataFolderOrMadeWithDefaults)
{
    // No file: the defaults, with a profile store attached.
    {
        CTestApplication application;
        application.LoadProfiles();
        ASSERT_NE(application.GetConfigFile(), nullptr);
        EXPECT_TRUE(application.GetConfigFile()->GetFullScreen());
        ASSERT_NE(application.GetPlayerProfiles(), nullptr);
        // The config file and the application share one profile store. A profile added through the
        // application is therefore written with the configuration.
        EXPECT_EQ(application.GetConfigFile()->GetPlayerProfiles(), application.GetPlayerProfiles());
        EXPECT_STREQ(application.GetConfigFilePath().GetString(), "Test.cfg");
        // Options and a profile changed by the game are saved at the end.
        application.GetConfigFile()->SetFullScreen(false);
        application.GetConfigFile()->Set32BitColor(true);
        Engine::CStdGamePlayerProfile* profile = application.GetPlayerProfiles()->CreateProfile();
        profile->SetName("Ada");
        application.GetPlayerProfiles()->AddProfile(profile);
        // ReleaseConfig saves and then drops the config object, as the null getter after it shows.
        application.ReleaseConfig();
        EXPECT_EQ(application.GetConfigFile(), nullptr);
    }
    // The saved file: its options decide the graphics parameters.
    {
        CTestApplication application;
        application.LoadProfiles();
        ASSERT_EQ(application.GetPlayerProfiles()->GetProfileCount(), 1);
        EXPECT_STREQ(application.GetPlayerProfiles()->GetProfile(0)->GetName().GetString(), "Ada");
        // params starts as full screen, so a false after GetGraphicsParams can only come from the
        // saved options. Set32BitColor(true) in the saved file comes out here as 24 colour bits.
        Engine::Graphics::CGraphics::CParams params;
        params.m_bFullScreen = true;
        application.GetGraphicsParams(params);
        EXPECT_FALSE(params.m_bFullScreen);
        EXPECT_EQ(params.m_nColorBits, 24);
        application.SetSaveConfigOnExit(false);
        application.ReleaseConfig();
    }
    // A damaged file gives the defaults again.
    m_Folder.Write("game/Test.cfg", "not a configuration file");
    {
        CTestApplication application;
        application.LoadProfiles();
        EXPECT_TRUE(application.GetConfigFile()->GetFullScreen());
        // A file that does not parse gives the default options and an empty profile store, with no
        // error thrown to the caller.
        EXPECT_EQ(application.GetPlayerProfiles()->GetProfileCount(), 0);
        application.SetSaveConfigOnExit(false);
        application.ReleaseConfig();
    }
    // Saving on exit was turned off, so the damaged content is still on disk byte for byte.
    EXPECT_EQ(Tests::CTestFolder::Read(m_Folder / "game/Test.cfg"), "not a configuration file");
}

TEST_F(LocaleSetup, AConfigurationThatCouldNotBeLoadedIsKeptBeforeTheFirstSaveOverIt)
{
    const std::string file = m_Folder / "game/Test.cfg";
    const std::string kept = m_Folder / "game/Test.cfg.bad";
    // A file written by a newer version of the record: valid, but refused.
    std::string newer;
    {
        // A record made with one version above DEFAULT_VERSION saves a well-formed file that the
        // application refuses to load. Its bytes are kept in newer, to compare with the copy
        // later.
        Engine::CStdGameConfigFile record(Engine::CStdGameConfigFile::DEFAULT_VERSION + 1);
        record.SetMusicVolume(0.125f);
        ASSERT_TRUE(record.Save(file.c_str()));
        newer = Tests::CTestFolder::Read(file);
    }
    // An older .bad file is already in place, which shows that the copy replaces it.
    m_Folder.Write("game/Test.cfg.bad", "an older damaged file");
    {
        Tests::CLogCapture log;
        CTestApplication application;
        application.LoadProfiles();
        // 0.5 is the default, not the 0.125 stored in the refused file, so nothing was taken from
        // that file.
        EXPECT_EQ(application.GetConfigFile()->GetMusicVolume(), 0.5f);
        Engine::CStdGamePlayerProfile* profile = application.GetPlayerProfiles()->CreateProfile();
        profile->SetName("Ada");
        application.GetPlayerProfiles()->AddProfile(profile);
        // The game saves after a change, and again at the end: the refused file is kept once,
        // replacing the older one.
        application.SaveConfig();
        // The first save after a refused load copies the refused file to Test.cfg.bad before it
        // writes over Test.cfg.
        EXPECT_EQ(Tests::CTestFolder::Read(kept), newer);
        EXPECT_TRUE(log.Contains("CStdApplication::SaveConfig() : 'Test.cfg' could not be loaded : kept as 'Test.cfg.bad'"))
            << log.Text();
        // The copy is overwritten by hand. If ReleaseConfig's save copied again, this text would
        // be lost, so the check after it shows that the copy happens once per application.
        m_Folder.Write("game/Test.cfg.bad", "kept by the player");
        application.ReleaseConfig();
        EXPECT_EQ(Tests::CTestFolder::Read(kept), "kept by the player");
    }
    {
        CTestApplication application;
        application.LoadProfiles();
        ASSERT_EQ(application.GetPlayerProfiles()->GetProfileCount(), 1);
        EXPECT_STREQ(application.GetPlayerProfiles()->GetProfile(0)->GetName().GetString(), "Ada");
        application.ReleaseConfig();
        // This configuration loaded, so the save has nothing to keep and the .bad file still holds
        // the hand-written text.
        EXPECT_EQ(Tests::CTestFolder::Read(kept), "kept by the player") << "a file that loaded is not kept";
    }

    // When the damaged file cannot be kept, nothing is saved over it.
    m_Folder.Write("game/Test.cfg", "damaged");
    // Removing the copy and putting a folder in its place means the refused file cannot be copied
    // to that name.
    std::filesystem::remove(kept);
    m_Folder.Write("game/Test.cfg.bad/in-the-way", "a folder where the copy would go");
    {
        Tests::CLogCapture log;
        CTestApplication application;
        application.LoadProfiles();
        application.ReleaseConfig();
        EXPECT_TRUE(log.Contains("CStdApplication::SaveConfig() : 'Test.cfg' could not be loaded and cannot be kept as "
                                 "'Test.cfg.bad' : not saved over it"))
            << log.Text();
    }
    // With the copy impossible, the save is skipped and the damaged content stays in Test.cfg.
    EXPECT_EQ(Tests::CTestFolder::Read(file), "damaged");
}

TEST_F(LocaleSetup, TheSoundVolumesOfTheConfigurationReachTheSoundManager)
{
    CTestApplication application;
    application.LoadProfiles();
    application.GetConfigFile()->SetSoundVolume(0.6f);
    application.GetConfigFile()->SetMusicVolume(1.0f);
    // ApplySoundVolumes passes the config's volumes to the sound manager double, which records the
    // volume and each kind it was told to update.
    application.ApplySoundVolumes();
    EXPECT_FLOAT_EQ(application.m_Sound.m_fSoundVolume, 0.6f);
    // Only the volume that changed is applied again.
    EXPECT_EQ(application.m_Sound.m_Updates, std::vector<int>{Engine::Sound::SOUND_KIND_EFFECTS});
    // Saving is turned off so the changed volumes are not written to Test.cfg.
    application.SetSaveConfigOnExit(false);
    application.ReleaseConfig();
}

// Any volume outside [0, 1], NaN and infinity included, is replaced by 0.5 on load and logged with
// the value as printed: 7.5, -1, nan, inf. The bounds 0 and 1 themselves are kept and not logged.
// Each volume is checked on its own, so a row can fall back on one volume and keep the other.
TEST_F(LocaleSetup, VolumesOutsideZeroToOneFallBackToTheDefaultAndAreLogged)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        float m_fSound;
        float m_fMusic;
        float m_fSoundUsed;
        float m_fMusicUsed;
        std::vector<const char*> m_Logged;
    } cases[] = {
        {0.0f, 1.0f, 0.0f, 1.0f, {}},
        {7.5f, 0.25f, 0.5f, 0.25f, {"CStdApplication::LoadProfiles() : 'Test.cfg' : sound volume 7.5 out of range [0, 1] : 0.5 used"}},
        {0.25f, -1.0f, 0.25f, 0.5f, {"'Test.cfg' : music volume -1 out of range [0, 1] : 0.5 used"}},
        {nan, std::numeric_limits<float>::infinity(), 0.5f, 0.5f,
         {"'Test.cfg' : sound volume nan out of range [0, 1] : 0.5 used",
          "'Test.cfg' : music volume inf out of range [0, 1] : 0.5 used"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_fSound);
        {
            // The file as the application writes it, with the volumes the test wants.
            CTestApplication writer;
            // A first application writes the file. Its setters accept the out-of-range values, and
            // its ReleaseConfig saves them because saving on exit is on. This is how the bad
            // values reach the file.
            writer.LoadProfiles();
            writer.GetConfigFile()->SetSoundVolume(c.m_fSound);
            writer.GetConfigFile()->SetMusicVolume(c.m_fMusic);
            writer.ReleaseConfig();
        }
        Tests::CLogCapture log;
        CTestApplication application;
        application.LoadProfiles();
        // An exact compare is used because a kept value and the 0.5 fall-back must both come back
        // unchanged.
        EXPECT_EQ(application.GetConfigFile()->GetSoundVolume(), c.m_fSoundUsed);
        EXPECT_EQ(application.GetConfigFile()->GetMusicVolume(), c.m_fMusicUsed);
        for (const char* line : c.m_Logged)
            EXPECT_TRUE(log.Contains(line)) << line << "\n" << log.Text();
        // Only rows that expect no line check that nothing about range was logged.
        if (c.m_Logged.empty())
        {
            EXPECT_FALSE(log.Contains("out of range")) << log.Text();
        }
        application.SetSaveConfigOnExit(false);
        application.ReleaseConfig();
    }
}

// The application with the real locale manager over locale files written by the locale builder.
class RealLocale : public LocaleSetup
{
protected:
    // The locale file of a locale source.
    static std::string LocaleFile(const std::string& source, const std::string& fonts = "")
    {
        // The fonts source is parsed first and the texts second, both into one parsed source. The
        // result is written as one locale XML file.
        LocaleBuild::SLocaleSource parsed;
        LocaleBuild::ParseSource(fonts, "fonts.txt", parsed);
        LocaleBuild::ParseSource(source, "texts.txt", parsed);
        return LocaleBuild::WriteLocaleXml(parsed);
    }
};

// The rows trace the choice of language. The setting beats the file's "active" line, and the
// file's line beats EN. A setting that the file lacks (FR) falls back to EN, not to the file's
// active DE. The fourth row shows this. A file with no WINDOW_TITLE gives an empty title.
TEST_F(RealLocale, TheLanguageIsTheSettingsElseTheFilesElseEnglish)
{
    const std::string englishAndGerman = "[EN]\nWINDOW_TITLE = Moravel\n[DE]\nWINDOW_TITLE = Moravel \xC3\x9C" "bung\n";
    const struct
    {
        const char* m_pName;
        const char* m_pSettings;
        std::string m_Source;
        const char* m_pActive;
        const char* m_pTitle;
    } cases[] = {
        {"the setting", "active_locale=\"DE\"", "active EN\n" + englishAndGerman, "DE", "Moravel \xC3\x9C" "bung"},
        {"the file's", "", "active DE\n" + englishAndGerman, "DE", "Moravel \xC3\x9C" "bung"},
        {"neither", "", englishAndGerman, "EN", "Moravel"},
        {"a setting the file lacks", "active_locale=\"FR\"", "active DE\n" + englishAndGerman, "EN", "Moravel"},
        {"no title", "", "[EN]\nOTHER = x\n", "EN", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        // debug_mode on puts the file manager in folder mode, so Locale.xml is read from
        // game/data.
        WriteSettings(std::string("<settings debug_mode=\"on\" ") + c.m_pSettings + "/>");
        m_Folder.Write("game/data/Locale.xml", LocaleFile(c.m_Source));
        CTestApplication application;
        application.m_bRealLocale = true;
        application.m_LocaleName = "Locale.xml";
        application.Init();
        EXPECT_STREQ(application.GetActiveLocale().GetString(), c.m_pActive);
        auto* locale = dynamic_cast<Engine::CLocaleService*>(application.GetLocaleManager());
        ASSERT_NE(locale, nullptr);
        EXPECT_STREQ(locale->GetManager().GetActiveLocaleName().GetString(), c.m_pActive);
        // Only the active locale remains loaded in the real locale service.
        EXPECT_EQ(locale->GetLocaleCount(), 1) << "the other languages are freed";
        const auto& folders = Engine::CFileManager::GetInstance().GetFolders();
        ASSERT_EQ(folders.size(), 2u);
        // The language folder follows the fall-back. In the FR row, folders[1] is data.EN, not
        // data.FR.
        EXPECT_EQ(std::string(folders[1].GetString()), std::string("data.") + c.m_pActive);
        EXPECT_STREQ(application.GetWindowTitle().GetString(), c.m_pTitle);
        application.Done();
        Engine::CFileManager::GetInstance().Clear();
    }
}

// No setting and no file default leave EN as the choice. The file offers only DE, so
// SetActiveLocale throws, and the exception leaves Init.
TEST_F(RealLocale, WithoutEnglishAnUnsetLanguageStopsTheStart)
{
    WriteSettings("<settings debug_mode=\"on\"/>");
    m_Folder.Write("game/data/Locale.xml", LocaleFile("[DE]\nWINDOW_TITLE = Moravel\n"));
    CTestApplication application;
    application.m_bRealLocale = true;
    application.m_LocaleName = "Locale.xml";
    EXPECT_EQ(Tests::ThrownMessage([&] { application.Init(); }),
              "CLocaleManager::SetActiveLocale(...) : FAILED : Can't find 'EN' locale");
}

TEST_F(RealLocale, TheLanguagePakIsMountedAndTheTitleOutlivesTheLocaleManager)
{
    const std::string locale = LocaleFile("active DE\n[EN]\nWINDOW_TITLE = Moravel\n"
                                          "[DE]\nWINDOW_TITLE = Moravel auf Deutsch, ein langer Titel\n");
    WritePak("Moravel.pak", {{"Locale.xml", locale.c_str()}, {"text.txt", "main"}});
    WritePak("MoravelDE.pak", {{"text.txt", "deutsch"}});
    WriteSettings("<settings/>");
    // The title is declared outside the block and copied before Done. After the application and
    // its locale manager are destroyed, the copy must still read the whole long German title.
    Engine::CString title;
    {
        CTestApplication application;
        application.m_bRealLocale = true;
        application.m_PakName = "Moravel.pak";
        application.m_LocaleName = "Locale.xml";
        application.Init();
        EXPECT_EQ(Engine::CFileManager::GetInstance().GetPakCount(), 2);
        EXPECT_EQ(Read("text.txt"), "deutsch");
        title = application.GetWindowTitle();
        EXPECT_EQ(LastFakeGraphics()->m_Title, "Moravel auf Deutsch, ein langer Titel");
        application.Done();
    }
    EXPECT_STREQ(title.GetString(), "Moravel auf Deutsch, ein langer Titel");
}

// Locale files written by the builder, then cut or altered. A refusal's line names the file, where
// it was found and what was wrong; a font metric that is not wholly a number, or is beyond the
// font's bounds, is read by the rule, held to the bounds and logged with the font and the file.
TEST_F(RealLocale, DamagedLocaleFilesAreNamedWithWhatIsWrong)
{
    // Builder source for one locale with a title and font f. The font uses sprite glyphs, with
    // ascent 7 and height 9, one char A whose advance is 5, and one kerning pair A V of -1. The
    // builder writes these as the sprite, ascent, height, horz_advance and amount attributes that
    // altered targets.
    const std::string whole = LocaleFile("active EN\n[EN]\nWINDOW_TITLE = Moravel\n"
                                         "font f glyphs ascent=7 height=9\nchar A 2 3 5\nkern A V -1\n");
    // Replaces the first match of from with to. A from that is not found fails the EXPECT and
    // returns the file unchanged, so a typo in a row shows up as a failure and not as a silent
    // pass.
    const auto altered = [&whole](const std::string& from, const std::string& to) {
        std::string bytes = whole;
        const size_t at = bytes.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? bytes : bytes.replace(at, from.size(), to);
    };
    const std::string pak = (m_Folder / "game/Moravel.pak");
    // The prefix that log lines give for a locale file found in the data folder.
    const std::string inFolder = "'Locale.xml' in folder '" + (m_Folder / "game/data") + "' : ";
    const std::string refused = "Engine::CLocaleManager::Load(...) : FAILED : ";
    Engine::CFileManager& files = Engine::CFileManager::GetInstance();

    // Where the file is: in the data folder, in a pak, or in a pak whose first byte was flipped.
    enum EWhere
    {
        IN_FOLDER,
        IN_PAK,
        // The pak's first byte XOR 1, which makes AddPak refuse it with "Wrong pak file ID".
        IN_DAMAGED_PAK,
    };
    // Each refusal row gives the exception text expected from Load and fragments that must all
    // appear in the last log line.
    const struct
    {
        const char* m_pName;
        std::string m_File;
        EWhere m_nWhere;
        const char* m_pThrown;
        std::vector<std::string> m_Lines;
    } refusals[] = {
        {"cut in half", whole.substr(0, whole.size() / 2), IN_FOLDER, "Unable to parse locale file",
         {refused + inFolder, " at line "}},
        {"cut in half in a pak", whole.substr(0, whole.size() / 2), IN_PAK, "Unable to parse locale file",
         {refused + "'Locale.xml' in '" + pak + "' : ", " at line "}},
        {"whole in a damaged pak", whole, IN_DAMAGED_PAK,
         "Engine::CLocaleManager::Load(...) : FAILED : Can't open 'Locale.xml' for reading",
         {"CFile::Open(...) : 'Locale.xml' may be in an archive that could not be mounted : '" + pak +
          "' (Wrong pak file ID)"}},
        {"empty", "", IN_FOLDER, "Unable to parse locale file",
         {refused + inFolder + "the file ends before its root element does"}},
        {"a font without its sprite", altered(" sprite=\"glyphs\"", ""), IN_FOLDER, "Unable to find attribute 'sprite'",
         {refused + inFolder + "Unable to find attribute 'sprite'"}},
    };
    for (const auto& c : refusals)
    {
        SCOPED_TRACE(c.m_pName);
        // The shared file manager is cleared so that each row mounts only its own pak or folder.
        files.Clear();
        if (c.m_nWhere == IN_PAK)
        {
            WritePak("Moravel.pak", {{"Locale.xml", c.m_File.c_str()}});
            ASSERT_TRUE(files.AddPak(pak.c_str(), -1));
        }
        else if (c.m_nWhere == IN_DAMAGED_PAK)
        {
            WritePak("Moravel.pak", {{"Locale.xml", c.m_File.c_str()}});
            std::string bytes = Tests::CTestFolder::Read(pak);
            // Flipping one bit of the first byte is enough for AddPak to fail, as the ASSERT_FALSE
            // checks. Locale.xml is then in no mounted place, and Open's line names the pak that
            // could not be mounted.
            bytes[0] = static_cast<char>(bytes[0] ^ 0x01);
            m_Folder.Write("game/Moravel.pak", bytes);
            ASSERT_FALSE(files.AddPak(pak.c_str(), -1));
        }
        else
        {
            m_Folder.Write("game/data/Locale.xml", c.m_File);
            files.SetDataFolderMode(true);
            files.AddFolder((m_Folder / "game/data").c_str());
        }
        Tests::CLogCapture log;
        Engine::CLocaleManager manager;
        // The locale manager is used on its own, without an application, so Load's own exceptions
        // and lines are what gets checked.
        EXPECT_EQ(Tests::ThrownMessage([&] { manager.Load("Locale.xml"); }), c.m_pThrown);
        // The line that names the file is the last before the refusal.
        const std::string last = log.LastLine();
        // Every expected fragment must appear in that last line, in any order.
        EXPECT_TRUE(std::all_of(c.m_Lines.begin(), c.m_Lines.end(),
                                [&last](const std::string& part) { return last.find(part) != std::string::npos; }))
            << log.Text();
    }

    // Metric rows trace the rule for each altered attribute. A leading number is used and the rest
    // is ignored ("7px" gives 7). No leading number gives 0 ("tall", "x"). A value too big for int
    // becomes 2147483647 and is then held to the bound (ascent 1024). Bounds are [-1024, 1024] for
    // ascent and advance and [-1, 1024] for height, so -5 becomes -1 and -99999 becomes -1024.
    const struct
    {
        const char* m_pName;
        std::string m_File;
        int m_nAscent, m_nHeight, m_nAdvance, m_nAmount;
        const char* m_pLine; // after "<file> : font 'f' : "
    } metrics[] = {
        {"whole", whole, 7, 9, 5, -1, nullptr},
        {"a height that is a word", altered("height=\"9\"", "height=\"tall\""), 7, 0, 5, -1,
         "height 'tall' is not a number : 0 used"},
        {"an ascent with a unit", altered("ascent=\"7\"", "ascent=\"7px\""), 7, 9, 5, -1,
         "ascent '7px' is not a number : 7 used"},
        {"an ascent beyond int", altered("ascent=\"7\"", "ascent=\"99999999999\""), 1024, 9, 5, -1,
         "ascent 2147483647 out of range [-1024, 1024] : 1024 used"},
        {"a height below -1", altered("height=\"9\"", "height=\"-5\""), 7, -1, 5, -1,
         "height -5 out of range [-1, 1024] : -1 used"},
        {"an advance far below", altered("horz_advance=\"5\"", "horz_advance=\"-99999\""), 7, 9, -1024, -1,
         "horz_advance -99999 out of range [-1024, 1024] : -1024 used"},
        {"a kerning amount that is a word", altered("amount=\"-1\"", "amount=\"x\""), 7, 9, 5, 0,
         "amount 'x' is not a number : 0 used"},
    };
    for (const auto& c : metrics)
    {
        SCOPED_TRACE(c.m_pName);
        files.Clear();
        m_Folder.Write("game/data/Locale.xml", c.m_File);
        files.SetDataFolderMode(true);
        files.AddFolder((m_Folder / "game/data").c_str());
        Tests::CLogCapture log;
        Engine::CLocaleManager manager;
        // A damaged metric does not stop the load. ThrownMessage yields "<nothing thrown>" when
        // the call returns normally.
        EXPECT_EQ(Tests::ThrownMessage([&] { manager.Load("Locale.xml"); }), "<nothing thrown>");
        ASSERT_TRUE(manager.HasFont("f"));
        const Engine::CLocaleManager::CFontDesc& font = manager.FindFont("f");
        EXPECT_EQ(font.m_nAscent, c.m_nAscent);
        EXPECT_EQ(font.m_nHeight, c.m_nHeight);
        // The char and kerning counts stay at one, so a bad value changes a field and does not
        // drop the entry.
        ASSERT_EQ(font.m_Chars.size(), 1u);
        EXPECT_EQ(font.m_Chars[0].m_nAdvance, c.m_nAdvance);
        ASSERT_EQ(font.m_KerningPairs.size(), 1u);
        EXPECT_EQ(font.m_KerningPairs[0].m_nAmount, c.m_nAmount);
        const std::string prefix = "Engine::CLocaleManager::Load(...) : " + inFolder + "font 'f' : ";
        if (c.m_pLine)
            EXPECT_TRUE(log.Contains(prefix + c.m_pLine)) << prefix + c.m_pLine << "\n" << log.Text();
        else
            EXPECT_FALSE(log.Contains("font 'f'")) << log.Text();
    }

    // What a screen asks for and the file lacks (its string or font taken out, or its id altered):
    // the refusal keeps its message, and the line before it names the file, the language and the id.
    const struct
    {
        const char* m_pName;
        // Each lookup takes the manager as const, so a lookup that fails throws without changing
        // the manager.
        std::function<void(const Engine::CLocaleManager&)> m_Lookup;
        const char* m_pThrown;
        std::string m_Line;
    } lookups[] = {
        {"a string", [](const Engine::CLocaleManager& m) { m.FindString("MENU_PLAY"); },
         "Engine::CLocaleManager::FindString(...) : FAILED: Can't find string for 'MENU_PLAY'",
         "Engine::CLocaleManager::FindString(...) : FAILED : " + inFolder + "the locale 'EN' has no string 'MENU_PLAY'"},
        {"a wide string", [](const Engine::CLocaleManager& m) { m.FindStringW("MENU_PLAY"); },
         "Engine::CLocaleManager::FindString(...) : FAILED: Can't find string for 'MENU_PLAY'",
         "Engine::CLocaleManager::FindString(...) : FAILED : " + inFolder + "the locale 'EN' has no string 'MENU_PLAY'"},
        {"a font", [](const Engine::CLocaleManager& m) { m.FindFont("main_menu_font"); },
         "Engine::CLocaleManager::FindFont(...) : FAILED: Can't find font 'main_menu_font'",
         "Engine::CLocaleManager::FindFont(...) : FAILED : " + inFolder + "the locale 'EN' has no font 'main_menu_font'"},
    };
    // One unaltered file is loaded once into one manager, and that manager serves every lookup
    // row.
    files.Clear();
    m_Folder.Write("game/data/Locale.xml", whole);
    files.SetDataFolderMode(true);
    files.AddFolder((m_Folder / "game/data").c_str());
    Engine::CLocaleManager manager;
    manager.Load("Locale.xml");
    for (const auto& c : lookups)
    {
        SCOPED_TRACE(c.m_pName);
        Tests::CLogCapture log;
        EXPECT_EQ(Tests::ThrownMessage([&] { c.m_Lookup(manager); }), c.m_pThrown);
        // The line that names the file must be the very last one logged before the exception.
        EXPECT_EQ(log.LastLine(), c.m_Line) << log.Text();
    }
    files.Clear();
}

// The null driver with textures of the bitmaps' sizes, so that sprite libraries load.
class CTexturedNullGraphics : public Tests::CNullGraphics
{
public:
    using CNullGraphics::CNullGraphics;
    // Each texture takes the width and height of the description's bitmap. m_pBitmap is
    // dereferenced, so every description passed here must carry a bitmap.
    Engine::ref_ptr<Engine::Graphics::CHardwareTexture>
    CreateHardwareTexture(const Engine::Graphics::STextureDescription& description) override
    {
        return new Tests::CNullTexture(this, description.m_pBitmap->GetWidth(), description.m_pBitmap->GetHeight());
    }
};

TEST_F(RealLocale, TheSymbolFontOfTheDataReachesTheControls)
{
    // A symbol font with the check box's glyphs, drawn and packed by the font builder.
    std::string symbols = "font controls_symbol_font cell=3x2 ascent=2\n";
    // Six glyphs, U+0062 to U+0067, each one row "#.#" in a 3x2 cell. 0x62 is 98, the char whose
    // width is checked later.
    for (const char* code : {"U+0062", "U+0063", "U+0064", "U+0065", "U+0066", "U+0067"})
        symbols += std::string("glyph ") + code + "\n#.#\n";
    std::vector<FontBuild::SPixelFont> fonts;
    FontBuild::ParsePixelFonts(symbols, "symbols.font", fonts);
    m_Folder.MakeFolder("game/data/spr");
    m_Folder.MakeFolder("work");
    // BuildFonts writes the sprite library to game/data/spr/fonts.spr and returns one record per
    // font. WriteFontSource turns those records into source lines for the locale builder.
    const std::vector<LocaleBuild::SFont> records =
        FontBuild::BuildFonts(fonts, m_Folder / "work", m_Folder / "game/data/spr/fonts.spr");
    const std::string fontSource = LocaleBuild::WriteFontSource(records);
    const std::string withFont = LocaleFile("[EN]\nWINDOW_TITLE = Moravel\n", fontSource);
    // The locale file altered: its font names a sprite the library lacks, or one glyph more than
    // the sprite has frames.
    ASSERT_EQ(records.size(), 1u);
    const std::string sprite = records[0].m_Desc.m_strSprite.GetString();
    const std::string fontLine = "font controls_symbol_font " + sprite + " ";
    std::string otherSprite = fontSource;
    // rfind with position 0 checks that the font source starts with the font line. The replace
    // then renames only the sprite in that first line, to a name the library lacks.
    ASSERT_EQ(otherSprite.rfind(fontLine, 0), 0u) << otherSprite;
    otherSprite.replace(0, fontLine.size(), "font controls_symbol_font " + sprite + "_gone ");
    const std::string inData = "'Locale.xml' in folder '" + (m_Folder / "game/data") + "' : font 'controls_symbol_font' : ";
    const std::string ofLibrary = "of 'spr/fonts.spr' in folder '" + (m_Folder / "game/data") + "' : ";

    // The rows break the symbol font in different ways: a sprite the library lacks, one glyph too
    // many (U+0068 makes 7 against 6 frames), or no library. Each break leaves the controls
    // without a symbol font but does not stop their creation. The library is removed in the last
    // row only, because later rows would otherwise find it gone.
    const struct
    {
        const char* m_pName;
        std::string m_Locale;
        bool m_bRemoveLibrary;
        bool m_bFont;
        std::string m_Warning;
        std::string m_Refused; // the line before the refusal, naming the font, the locale file and the library
    } cases[] = {
        {"with the font", withFont, false, true, "", ""},
        {"without the font", LocaleFile("[EN]\nWINDOW_TITLE = Moravel\n"), false, false, "", ""},
        {"its sprite unknown", LocaleFile("[EN]\nWINDOW_TITLE = Moravel\n", otherSprite), false, false,
         "CStdApplication::SetUpSymbolFont() : the symbol font 'controls_symbol_font' is left out : Can't find anim "
         "sprite '" + sprite + "_gone'",
         "CFont::CFont(...) : FAILED : " + inData + "sprite '" + sprite + "_gone' " + ofLibrary +
             "Can't find anim sprite '" + sprite + "_gone'"},
        {"a glyph more than its frames", LocaleFile("[EN]\nWINDOW_TITLE = Moravel\n", fontSource + "char U+0068 0 0 -1\n"),
         false, false, "CStdApplication::SetUpSymbolFont() : the symbol font 'controls_symbol_font' is left out : "
                       "CFont::CheckForValidSprite(...) : Invalid number of frames (6 - found, 7 - should be",
         "CFont::CFont(...) : FAILED : " + inData + "sprite '" + sprite + "' " + ofLibrary +
             "CFont::CheckForValidSprite(...) : Invalid number of frames (6 - found, 7 - should be"},
        {"its library missing", withFont, true, false,
         "CStdApplication::SetUpSymbolFont() : the symbol font 'controls_symbol_font' is left out", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        if (c.m_bRemoveLibrary)
            std::filesystem::remove(m_Folder / "game/data/spr/fonts.spr");
        m_Folder.Write("game/data/Locale.xml", c.m_Locale);
        Engine::CFileManager& files = Engine::CFileManager::GetInstance();
        files.SetDataFolderMode(true);
        files.AddFolder((m_Folder / "game/data").c_str());
        Tests::CLogCapture log;
        CTestApplication application;
        application.m_bRealLocale = true;
        application.m_bRealControls = true;
        application.m_LocaleName = "Locale.xml";
        // The locale is loaded before graphics are attached and the controls service is created,
        // so the controls find the locale's fonts when they set up.
        application.LoadLocale();
        application.AttachGraphics(new CTexturedNullGraphics(640, 480, &application.GetWindow()));
        // OnCreate returns the flag of the service it made, so getting SERVICE_CONTROLS back means
        // the controls were created even in the rows without a font.
        EXPECT_EQ(application.OnCreate(Engine::SERVICE_CONTROLS), Engine::SERVICE_CONTROLS);
        auto* service = dynamic_cast<Engine::Controls::CControlsManagerService*>(application.GetControlsManager());
        ASSERT_NE(service, nullptr);
        Engine::Graphics::CFont* font = service->GetManager().GetSymbolFont();
        EXPECT_EQ(font != nullptr, c.m_bFont) << log.Text();
        if (font)
        {
            // 3 and 2 are the cell width and height from the font source, which checks that this
            // font is the one built above.
            EXPECT_EQ(font->GetCharWidth(98), 3);
            EXPECT_EQ(font->GetLineHeight(), 2);
        }
        if (!c.m_Warning.empty())
        {
            EXPECT_TRUE(log.Contains(c.m_Warning)) << log.Text();
        }
        if (!c.m_Refused.empty())
        {
            EXPECT_TRUE(log.Contains(c.m_Refused)) << c.m_Refused << "\n" << log.Text();
        }
        application.SetSaveConfigOnExit(false);
        // Services are torn down and the file manager is cleared so that the next row starts with
        // no mounts.
        application.DestroyServices(true);
        files.Clear();
    }
}

} // namespace
} // namespace AppTest
