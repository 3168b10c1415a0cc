// "Moravel.cfg" through the game's classes: the configuration record at the game's version with
// its CPlayerProfile records, against a byte table worked out by hand, and the files it refuses.
#include "game/screens/GameConfigFile.h"

#include "engine/core/Archive.h"
#include "engine/core/ByteOrder.h"
#include "game/field/PlayerProfile.h"
#include "tests/engine/core/ConfigImages.h"
#include "tests/support/LogCapture.h"
#include "ScreenTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{

// A configuration record with the game's profile store attached.
struct SGameConfig
{
    // The profile store is attached here, so every save and load of the config reads and writes
    // these profiles.
    SGameConfig() { config.SetPlayerProfiles(&profiles); }
    CGameConfigFile config;
    CGamePlayerProfiles profiles;
};

// Builds a profile from the arguments, with fixed extras: super bonus kind 3 set to 2, the others
// 0, and hint 1 shown at time 4.25. It is appended to the store. ExpectProfile mirrors these same
// fixed values.
CPlayerProfile* AddProfile(SGameConfig& s, const char* name, int pack, int level, int lives, int score,
                           int completion)
{
    CPlayerProfile* p = new CPlayerProfile();
    p->SetName(name);
    p->SetPackIndex(pack);
    p->SetLevelIndex(level);
    p->SetLives(lives);
    p->SetScore(score);
    p->SetCompletion(completion);
    for (int k = 0; k < CPlayerProfile::SUPER_BONUS_KINDS; ++k)
        p->SetSuperBonus(k, k == 3 ? 2 : 0);
    p->m_HintShown[1] = true;
    p->m_HintTimes[1] = 4.25;
    s.profiles.AddProfile(p);
    return p;
}

using ConfigImages::Image;
using ConfigImages::LoadImage;
using ConfigImages::Plain;
using ConfigImages::Seal;

// The expected bytes: literal bytes, and masked counters that must decode to a value.
class CExpected
{
public:
    // Writes the word little-endian, low byte first.
    CExpected& Word(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            Byte(uint8_t(v >> (8 * i)));
        return *this;
    }
    // Takes the float's raw bits through memcpy and writes them as one word.
    CExpected& Float(float f)
    {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        return Word(v);
    }
    // Writes a double as eight little-endian bytes, the low word first.
    CExpected& Double(double d)
    {
        uint64_t v;
        std::memcpy(&v, &d, 8);
        Word(uint32_t(v));
        return Word(uint32_t(v >> 32));
    }
    CExpected& Byte(uint8_t b)
    {
        m_Items.push_back({false, b});
        return *this;
    }
    // Writes a single length byte, then the characters without a terminator.
    CExpected& Text(const char* s)
    {
        Byte(uint8_t(std::strlen(s)));
        for (const char* c = s; *c; ++c)
            Byte(uint8_t(*c));
        return *this;
    }
    // Records a counter as one item that Check matches against 12 stored bytes.
    CExpected& Counter(uint32_t value)
    {
        m_Items.push_back({true, value});
        return *this;
    }

    // Compares the plain bytes item by item; a counter is 12 bytes whose first and last words
    // (value word and key) give the value.
    void Check(const std::string& plain) const
    {
        // The offset advances by 1 for a byte and by 12 for a counter. The final equality makes
        // sure no bytes are left over past the last item.
        size_t at = 0;
        for (size_t i = 0; i < m_Items.size(); ++i)
        {
            const SItem& item = m_Items[i];
            const size_t size = item.counter ? 12 : 1;
            ASSERT_LE(at + size, plain.size()) << "item " << i;
            const uint8_t* bytes = reinterpret_cast<const uint8_t*>(plain.data()) + at;
            // The value is the word at offset 0 XOR the word at offset 8, and the middle four
            // bytes are not checked. For example, 77 stored under key k reads as 77 ^ k in the
            // first word and k in the last.
            if (item.counter)
                EXPECT_EQ(Engine::ReadLE32(bytes) ^ Engine::ReadLE32(bytes + 8), item.value)
                    << "counter at byte " << at;
            else
                EXPECT_EQ(bytes[0], item.value) << "byte " << at;
            at += size;
        }
        EXPECT_EQ(at, plain.size());
    }

private:
    struct SItem
    {
        bool counter;
        uint32_t value;
    };
    std::vector<SItem> m_Items;
};

// The stored order is name, pack, lives, level, score, so lives comes before level, unlike the
// argument order. Then follow 16 super bonus counters, 64 hint-shown bytes, 64 hint times as
// doubles, and the completion counter.
void ExpectProfile(CExpected& e, const char* name, uint32_t pack, uint32_t level, uint32_t lives, uint32_t score,
                   uint32_t completion)
{
    e.Text(name).Counter(pack).Counter(lives).Counter(level).Counter(score);
    for (int k = 0; k < 16; ++k)
        e.Counter(k == 3 ? 2 : 0);
    for (int h = 0; h < 64; ++h)
        e.Byte(h == 1 ? 1 : 0);
    for (int h = 0; h < 64; ++h)
        e.Double(h == 1 ? 4.25 : 0.0);
    e.Counter(completion);
}

TEST(GameConfigFile, ANewRecordHasTheGamesVersionAndVolumes)
{
    SGameConfig s;
    // These are the file ID and version values the byte table below also expects.
    EXPECT_EQ(s.config.GetFileID(), 0xFDFDFDFDu);
    EXPECT_EQ(s.config.GetVersion(), 0x00011000u);
    EXPECT_TRUE(s.config.GetFullScreen());
    EXPECT_FALSE(s.config.GetSpareFlag());
    EXPECT_FALSE(s.config.Get32BitColor());
    EXPECT_EQ(s.config.GetSoundVolume(), 0.6f);
    EXPECT_EQ(s.config.GetMusicVolume(), 0.5f);
    EXPECT_EQ(s.config.GetCounter(), 0u);
}

TEST(GameConfigFile, TwoProfilesAreStoredAsTheByteTableSays)
{
    SGameConfig s;
    s.config.SetFullScreen(false);
    s.config.Set32BitColor(true);
    s.config.SetMusicVolume(0.25f);
    s.config.SetCounter(77);
    AddProfile(s, "Ann", 1, 4, 2, 1500, 0);
    CPlayerProfile* bob = AddProfile(s, "Bob", 0, 0, 3, 0, 1);
    s.profiles.SetCurrentProfile(bob);

    CExpected e;
    // The file ID and version are each written twice, in that order.
    e.Word(0xFDFDFDFD).Word(0x00011000).Word(0xFDFDFDFD).Word(0x00011000);
    // The three flag bytes are 0, 0 and 1, the 1 being the 32-bit colour set here. Then come the
    // sound volume at its 0.6 default, the music volume 0.25, and the counter 77.
    e.Byte(0).Byte(0).Byte(1).Float(0.6f).Float(0.25f).Counter(77);
    // The profile count is a plain word, not a counter.
    e.Word(2);
    ExpectProfile(e, "Ann", 1, 4, 2, 1500, 0);
    ExpectProfile(e, "Bob", 0, 0, 3, 0, 1);
    // The current profile's index closes the record, here 1 for the second profile. The tests
    // below overwrite these last four bytes to change it.
    e.Word(1);
    e.Check(Plain(Image(s.config)));
}

// Hint-shown flags survive the round trip, but every hint time comes back 0 even though 4.25 was
// saved.
TEST(GameConfigFile, ARoundTripKeepsEverythingButTheHintTimes)
{
    SGameConfig saved;
    saved.config.SetSpareFlag(true);
    saved.config.SetSoundVolume(0.125f);
    saved.config.SetCounter(5);
    AddProfile(saved, "Ann", 1, 4, 2, 1500, 0);
    saved.profiles.SetCurrentProfile(AddProfile(saved, "Bob", 2, 9, 0, 88, 3));

    SGameConfig loaded;
    ASSERT_TRUE(LoadImage(Image(saved.config), loaded.config));
    EXPECT_TRUE(loaded.config.GetSpareFlag());
    EXPECT_EQ(loaded.config.GetSoundVolume(), 0.125f);
    EXPECT_EQ(loaded.config.GetCounter(), 5u);
    ASSERT_EQ(loaded.profiles.GetProfileCount(), 2);
    // The current profile is restored by its stored index, so it is the second loaded profile.
    EXPECT_EQ(loaded.profiles.GetCurrentProfile(), loaded.profiles.GetProfile(1));
    const CPlayerProfile* bob = dynamic_cast<const CPlayerProfile*>(loaded.profiles.GetProfile(1));
    ASSERT_NE(bob, nullptr);
    EXPECT_EQ(std::string(bob->GetName().GetString()), "Bob");
    EXPECT_EQ(bob->GetPackIndex(), 2);
    EXPECT_EQ(bob->GetLevelIndex(), 9);
    EXPECT_EQ(bob->GetLives(), 0);
    EXPECT_EQ(bob->GetScore(), 88);
    EXPECT_EQ(bob->GetCompletion(), 3);
    EXPECT_EQ(bob->GetSuperBonus(3), 2);
    EXPECT_TRUE(bob->m_HintShown[1]);
    for (double t : bob->m_HintTimes)
        EXPECT_EQ(t, 0.0);
}

TEST(GameConfigFile, AStoredIndexOutsideTheListLeavesNoCurrentProfile)
{
    SGameConfig saved;
    AddProfile(saved, "Ann", 0, 0, 3, 0, 0);
    saved.profiles.SetCurrentProfile(AddProfile(saved, "Bob", 0, 0, 3, 0, 0));
    std::string plain = Plain(Image(saved.config));
    uint8_t index[4];
    Engine::WriteLE32(index, 4);
    // An index of 4 with only two profiles is out of range. The load still succeeds and keeps both
    // profiles, but leaves no current one.
    plain.replace(plain.size() - 4, 4, reinterpret_cast<char*>(index), 4);

    SGameConfig loaded;
    ASSERT_TRUE(LoadImage(Seal(plain), loaded.config));
    EXPECT_EQ(loaded.profiles.GetProfileCount(), 2);
    EXPECT_EQ(loaded.profiles.GetCurrentProfile(), nullptr);
}

// An engine record of the version, with a store of the engine's own profiles when `profiles` is
// not negative (that many), else none at all.
std::string EngineImage(uint32_t version, int profiles)
{
    Engine::CStdGameConfigFile config(version);
    config.SetFullScreen(false);
    config.SetMusicVolume(0.75f);
    // A minimal engine store whose CreateProfile makes plain engine profiles. It only has to
    // outlive the Image call below.
    struct CStore : Engine::CStdGamePlayerProfiles
    {
        Engine::CStdGamePlayerProfile* CreateProfile() override { return new Engine::CStdGamePlayerProfile(); }
    } store;
    // A negative count attaches no store at all, which the case table uses for a record without a
    // profile block.
    if (profiles >= 0)
    {
        config.SetPlayerProfiles(&store);
        for (int i = 0; i < profiles; ++i)
        {
            Engine::CStdGamePlayerProfile* p = new Engine::CStdGamePlayerProfile();
            p->SetName("Old");
            store.AddProfile(p);
        }
    }
    return Image(config);
}

TEST(GameConfigFile, VersionsFromTheEngineRecordToANewerOne)
{
    SGameConfig current;
    current.config.SetFullScreen(false);
    current.config.SetMusicVolume(0.75f);
    AddProfile(current, "Ann", 0, 0, 3, 0, 0);
    const std::string currentImage = Image(current.config);
    std::string newer = Plain(currentImage);
    // Offsets 4 and 12 are the two version words; the ID words sit at 0 and 8. Writing 0x00011001
    // into both makes the record newer than the game's own.
    for (size_t at : {size_t(4), size_t(12)})
    {
        uint8_t word[4];
        Engine::WriteLE32(word, 0x00011001);
        newer.replace(at, 4, reinterpret_cast<char*>(word), 4);
    }
    struct SCase
    {
        const char* what;
        std::string image;
        bool loads;
        int profiles;
    };
    // Only the game's version and the engine version with an empty profile store load. A newer
    // record, engine profiles and a missing profile block are all refused.
    const SCase cases[] = {
        {"0x00011001", Seal(newer), false, 0},
        {"0x00011000", currentImage, true, 1},
        {"0x00010000 without profiles", EngineImage(0x00010000, 0), true, 0},
        {"0x00010000 with the engine's profiles", EngineImage(0x00010000, 2), false, 0},
        {"0x00010000 without a profile block", EngineImage(0x00010000, -1), false, 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        SGameConfig loaded;
        EXPECT_EQ(LoadImage(c.image, loaded.config), c.loads);
        EXPECT_EQ(loaded.profiles.GetProfileCount(), c.profiles);
        // A loaded file brings its options; a refused one leaves the defaults.
        EXPECT_EQ(loaded.config.GetFullScreen(), !c.loads);
        EXPECT_EQ(loaded.config.GetMusicVolume(), c.loads ? 0.75f : 0.5f);
    }
}

TEST(GameConfigFile, ATruncatedRecordIsRefusedAndChangesNothing)
{
    SGameConfig saved;
    saved.config.SetFullScreen(false);
    AddProfile(saved, "Ann", 1, 2, 3, 4, 5);
    const std::string plain = Plain(Image(saved.config));
    // Payloads a few bytes short of the last field would reach into the check value's place.
    for (size_t cut : {size_t(9), size_t(20), size_t(40), size_t(50), plain.size() - 13, plain.size() - 8,
                       plain.size() - 4, plain.size() - 3, plain.size() - 2, plain.size() - 1})
    {
        SCOPED_TRACE(cut);
        SGameConfig loaded;
        // A profile added before the load shows that a refused load leaves the store exactly as it
        // was.
        CPlayerProfile* kept = AddProfile(loaded, "Kept", 0, 0, 3, 0, 0);
        Tests::CLogCapture log;
        EXPECT_FALSE(LoadImage(Seal(plain.substr(0, cut)), loaded.config));
        EXPECT_TRUE(log.Contains("CConfigFile::LoadFromMemory() : Exception : Archive serialization error: Cannot read "))
            << log.Text();
        EXPECT_TRUE(loaded.config.GetFullScreen());
        ASSERT_EQ(loaded.profiles.GetProfileCount(), 1);
        EXPECT_EQ(loaded.profiles.GetProfile(0), kept);
    }
}

// A stored profile holding what play cannot give it, read by the game's start: each value is
// logged with the file, the profile, the value read and the value used, and held to its range.
TEST(GameConfigFile, StoredProfileValuesOutsideWhatPlayGivesAreLoggedAndHeld)
{
    struct CConfigApplication : ScreenTest::CScreensApplication
    {
        // The application reads its data from the test folder, whose path gets a trailing slash.
        explicit CConfigApplication(const std::string& folder) { m_DataFolder = (folder + "/").c_str(); }
    };
    // A 300-byte name is cut to its first 12 characters.
    const std::string longName(300, 'x');
    struct SCase
    {
        const char* name;
        std::function<void(CPlayerProfile&)> store;
        int32_t current; // written over the stored index
        std::vector<std::string> logged;
        std::function<void(const CPlayerProfile&)> check;
    };
    // Lives above 999 become 999 and a negative score becomes 0. A name that is not UTF-8 is
    // replaced by the text its log line names. Index 7 of a single profile leaves no current
    // profile.
    const std::vector<SCase> cases = {
        {"in range", [](CPlayerProfile&) {}, 0, {}, [](const CPlayerProfile& p) { EXPECT_EQ(p.GetLives(), 3); }},
        {"lives and score",
         [](CPlayerProfile& p) {
             p.SetLives(2000000000);
             p.SetScore(-2000000000);
         },
         0,
         {"CPlayerProfile : '<file>' : profile 1 'Ann' : lives 2000000000 out of range [0, 999] : 999 used",
          "CPlayerProfile : '<file>' : profile 1 'Ann' : score -2000000000 out of range [0, 999999999] : 0 used"},
         [](const CPlayerProfile& p) {
             EXPECT_EQ(p.GetLives(), 999);
             EXPECT_EQ(p.GetScore(), 0);
         }},
        {"a name not of UTF-8", [](CPlayerProfile& p) { p.SetName("\xff" "Bob"); }, 0,
         {"CPlayerProfile : '<file>' : profile 1 : name '\xff" "Bob' (4 bytes) is no name of at most 12 characters of "
          "UTF-8 : '\xc3\xbf" "Bob' used"},
         [](const CPlayerProfile& p) { EXPECT_STREQ(p.GetName().GetString(), "\xc3\xbf" "Bob"); }},
        {"a long name", [&](CPlayerProfile& p) { p.SetName(longName.c_str()); }, 0,
         {"CPlayerProfile : '<file>' : profile 1 : name '" + longName +
          "' (300 bytes) is no name of at most 12 characters of UTF-8 : 'xxxxxxxxxxxx' used"},
         [](const CPlayerProfile& p) { EXPECT_STREQ(p.GetName().GetString(), "xxxxxxxxxxxx"); }},
        {"current 7 of one", [](CPlayerProfile&) {}, 7,
         {"CStdApplication::LoadProfiles() : '<file>' : current profile index 7 outside the 1 profiles : no current "
          "profile"},
         [](const CPlayerProfile&) {}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Tests::CTestFolder folder;
        const std::string file = folder.File("Moravel.cfg");
        {
            // The file as the game writes it, the current index put over the stored one.
            SGameConfig saved;
            // The case edits the profile before the record is saved.
            c.store(*AddProfile(saved, "Ann", 0, 0, 3, 0, 0));
            std::string plain = Plain(Image(saved.config));
            uint8_t index[4];
            // The index is written as an unsigned 32-bit word over the stored one.
            Engine::WriteLE32(index, static_cast<uint32_t>(c.current));
            plain.replace(plain.size() - 4, 4, reinterpret_cast<char*>(index), 4);
            folder.Write("Moravel.cfg", Seal(plain));
        }
        Tests::CLogCapture log;
        CConfigApplication application(folder.GetPath());
        application.LoadProfiles();
        Engine::CStdGamePlayerProfiles* profiles = application.GetPlayerProfiles();
        ASSERT_EQ(profiles->GetProfileCount(), 1);
        const auto* profile = dynamic_cast<const CPlayerProfile*>(profiles->GetProfile(0));
        ASSERT_NE(profile, nullptr);
        c.check(*profile);
        // A current profile exists only when the stored index is 0.
        EXPECT_EQ(profiles->GetCurrentProfile() != nullptr, c.current == 0);
        for (std::string line : c.logged)
        {
            line.replace(line.find("<file>"), 6, file);
            EXPECT_TRUE(log.Contains(line)) << line << "\n" << log.Text();
        }
        // The in-range case must log none of the three warning phrases, and every other case must
        // log at least one.
        EXPECT_EQ(log.Contains("out of range") || log.Contains(" is no name ") || log.Contains("outside the"),
                  !c.logged.empty())
            << log.Text();
        // Saving on exit is turned off, so releasing the config does not write over the test's
        // file.
        application.SetSaveConfigOnExit(false);
        application.ReleaseConfig();
    }
}

} // namespace
