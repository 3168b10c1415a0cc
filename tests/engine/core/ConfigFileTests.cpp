// The checksummed configuration file with the engine's standard record and its player profiles.

#include "engine/core/Archive.h"
#include "engine/core/ByteOrder.h"
#include "engine/core/ConfigFile.h"
#include "engine/core/Exception.h"
#include "engine/core/FormatConstants.h"
#include "engine/core/MemoryFile.h"
#include "engine/core/StdGameConfigFile.h"
#include "engine/core/StdGamePlayerProfiles.h"

#include "tests/engine/core/ConfigImages.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <vector>

using Engine::CArchive;
using Engine::CConfigFile;
using Engine::CException;
using Engine::CMemoryFile;
using Engine::CStdGameConfigFile;
using Engine::CStdGamePlayerProfile;
using Engine::CStdGamePlayerProfiles;
using Engine::CString;
using Tests::CLogCapture;
using Tests::CTestFolder;
namespace ConfigFormat = Engine::ConfigFormat;

namespace
{
// A game's profile: the name plus a level and a score.
class CTestProfile : public CStdGamePlayerProfile
{
public:
    // CreateProfile hands this zeroed state to loading, which then fills it through Serialize.
    CTestProfile() : m_nLevel(0), m_dScore(0.0) {}
    CTestProfile(const char* name, uint32_t level, double score) : m_nLevel(level), m_dScore(score) { m_Name = name; }
    // Calls the base first, then writes or reads level and score in the same order in both
    // directions. Swapping any two steps would misread every later byte of the file.
    void Serialize(CArchive& archive, uint32_t version) override
    {
        CStdGamePlayerProfile::Serialize(archive, version);
        if (archive.IsStoring())
        {
            archive.WriteDWord(m_nLevel);
            archive.WriteDouble(m_dScore);
        }
        else
        {
            m_nLevel = archive.ReadDWord();
            m_dScore = archive.ReadDouble();
        }
    }
    uint32_t m_nLevel;
    double m_dScore;
};

class CTestProfiles : public CStdGamePlayerProfiles
{
public:
    // Counts every profile built, so tests can check that a refused file created none, even when
    // its stored count is huge.
    CStdGamePlayerProfile* CreateProfile() override
    {
        ++m_nCreated;
        return new CTestProfile();
    }
    int m_nCreated = 0;
};

// A configuration record with a store attached, as the application sets it up.
struct SConfig
{
    // profiles is declared before config, so it is constructed first and destroyed last, outliving
    // the address config keeps.
    explicit SConfig(uint32_t version = CStdGameConfigFile::DEFAULT_VERSION) : config(version)
    {
        config.SetPlayerProfiles(&profiles);
    }
    CTestProfiles profiles;
    CStdGameConfigFile config;
};

// Moves every option away from its default and adds three profiles. The third has a 300-character
// name, the largest level and a negative score, so extremes must round-trip. Bert at index 1
// becomes current, which checks that the current index is stored.
void FillThreeProfiles(SConfig& s)
{
    s.config.SetFullScreen(false);
    s.config.SetSpareFlag(true);
    s.config.Set32BitColor(true);
    s.config.SetSoundVolume(0.25f);
    s.config.SetMusicVolume(0.75f);
    s.config.SetCounter(1234567);
    s.profiles.AddProfile(new CTestProfile("Anna", 3, 1500.5));
    s.profiles.AddProfile(new CTestProfile("Bert", 11, 0.0));
    s.profiles.AddProfile(new CTestProfile(std::string(300, 'c').c_str(), 0xFFFFFFFF, -1.0));
    s.profiles.SetCurrentProfile(s.profiles.GetProfile(1));
}

// The options FillThreeProfiles sets.
void ExpectFilledOptions(const CStdGameConfigFile& config)
{
    EXPECT_FALSE(config.GetFullScreen());
    EXPECT_TRUE(config.GetSpareFlag());
    EXPECT_TRUE(config.Get32BitColor());
    EXPECT_EQ(config.GetSoundVolume(), 0.25f);
    EXPECT_EQ(config.GetMusicVolume(), 0.75f);
    EXPECT_EQ(config.GetCounter(), 1234567u);
}

using ConfigImages::Image;
using ConfigImages::LoadImage;
using ConfigImages::Plain;
using ConfigImages::Seal;

// These are the values of a record where nothing has been set or loaded; a refused load must leave
// them as they are.
void ExpectDefaults(const SConfig& s)
{
    EXPECT_TRUE(s.config.GetFullScreen());
    EXPECT_FALSE(s.config.GetSpareFlag());
    EXPECT_FALSE(s.config.Get32BitColor());
    EXPECT_EQ(s.config.GetSoundVolume(), 0.5f);
    EXPECT_EQ(s.config.GetMusicVolume(), 0.5f);
    EXPECT_EQ(s.config.GetCounter(), 0u);
    EXPECT_EQ(s.profiles.GetProfileCount(), 0);
}
} // namespace

TEST(ConfigFile, ThreeProfilesRoundTripByteForByte)
{
    CTestFolder folder;
    std::string path = folder.File("Moravel.cfg");
    SConfig saved;
    FillThreeProfiles(saved);
    ASSERT_TRUE(saved.config.Save(path.c_str()));
    std::string first = CTestFolder::Read(path);

    // The file: ID and version first, all scrambled, then the check value of the plain bytes.
    std::string plain = Plain(first);
    // The ID is read as a little-endian word from the unscrambled bytes, and the version from the
    // four bytes after it.
    EXPECT_EQ(Engine::ReadLE32(reinterpret_cast<const uint8_t*>(plain.data())), 0xFDFDFDFDu);
    EXPECT_EQ(Engine::ReadLE32(reinterpret_cast<const uint8_t*>(plain.data()) + 4), 0x10000u);
    // The name appears only after unscrambling, so the stored file does not show the profile text.
    EXPECT_EQ(first.find("Anna"), std::string::npos);
    EXPECT_NE(plain.find("Anna"), std::string::npos);

    SConfig loaded;
    ASSERT_TRUE(loaded.config.Load(path.c_str()));
    ExpectFilledOptions(loaded.config);
    ASSERT_EQ(loaded.profiles.GetProfileCount(), 3);
    // Loading builds one profile per stored entry through CreateProfile.
    EXPECT_EQ(loaded.profiles.m_nCreated, 3);
    for (int i = 0; i < 3; ++i)
    {
        auto* a = static_cast<CTestProfile*>(saved.profiles.GetProfile(i));
        auto* b = static_cast<CTestProfile*>(loaded.profiles.GetProfile(i));
        EXPECT_EQ(a->GetName(), b->GetName());
        EXPECT_EQ(a->m_nLevel, b->m_nLevel);
        EXPECT_EQ(a->m_dScore, b->m_dScore);
    }
    // The current profile is restored by index, so it points into the loaded list rather than the
    // saved one.
    EXPECT_EQ(loaded.profiles.GetCurrentProfile(), loaded.profiles.GetProfile(1));

    // Saving what was loaded gives the same bytes, so a round trip loses and reorders nothing.
    ASSERT_TRUE(loaded.config.Save(path.c_str()));
    EXPECT_EQ(CTestFolder::Read(path), first);
}

TEST(ConfigFile, EveryChangedByteIsRefused)
{
    SConfig saved;
    FillThreeProfiles(saved);
    const std::string image = Image(saved.config);
    for (size_t i = 0; i < image.size(); ++i)
    {
        std::string damaged = image;
        // XOR with 0x10 always changes the byte. Whether it lands in the scrambled data or in the
        // check value, Load must refuse and create no profiles.
        damaged[i] = static_cast<char>(damaged[i] ^ 0x10);
        SConfig loaded;
        ASSERT_FALSE(LoadImage(damaged, loaded.config)) << "byte " << i;
        ASSERT_EQ(loaded.profiles.GetProfileCount(), 0);
    }
}

TEST(ConfigFile, DamagedFilesLoadNothing)
{
    SConfig good;
    FillThreeProfiles(good);
    const std::string image = Image(good.config);
    const std::string plain = Plain(image);
    std::string newer = plain;
    // Raises the version to 0x10001, one above the 0x10000 this record writes. Seal builds a file
    // that passes the check value, so this case fails on the version alone.
    Engine::WriteLE32(reinterpret_cast<uint8_t*>(newer.data()) + 4, 0x10001);
    std::string otherID = plain;
    // Changes only the lowest byte of the file ID.
    otherID[0] = 1;
    std::string payloadVersion = plain; // the record's own copy of the version disagrees
    Engine::WriteLE32(reinterpret_cast<uint8_t*>(payloadVersion.data()) + 12, 0xFFFF);
    std::string flipped = image;
    // The last byte belongs to the stored check value.
    flipped[flipped.size() - 1] = static_cast<char>(flipped.back() ^ 1);
    // 39 bytes is the plain length of a record without profiles (43 minus the 4-byte check value).
    // What follows is therefore read as the profile count: 0x7FFFFFFF with only 8 bytes behind it.
    std::string hugeCount = plain.substr(0, 8 + 8 + 3 + 8 + 12);
    hugeCount += std::string("\xFF\xFF\xFF\x7F", 4) + std::string(8, '\0');

    struct
    {
        const char* name;
        std::string file;
        const char* logged;
    } cases[] = {
        {"eleven bytes", image.substr(0, 11), "CConfigFile::Load() : Wrong file size"},
        {"empty", "", "CConfigFile::Load() : Wrong file size"},
        {"flipped check value", flipped, "CConfigFile::LoadFromMemory() : Invalid file CRC"},
        {"cut short", image.substr(0, image.size() - 1), "CConfigFile::LoadFromMemory() : Invalid file CRC"},
        {"newer version", Seal(newer), "CConfigFile::LoadFromMemory(...) : Incompatible file version!"},
        {"other file ID", Seal(otherID), "CConfigFile::LoadFromMemory(...) : Incompatible file ID!"},
        {"record version differs", Seal(payloadVersion), "CConfigFile::LoadFromMemory(...) : Serialize() : FAILED"},
        {"payload cut short", Seal(plain.substr(0, 20)),
         "CConfigFile::LoadFromMemory() : Exception : Archive serialization error: Cannot read 4 bytes, 1 readed"},
        {"profile count beyond the file", Seal(hugeCount),
         "CConfigFile::LoadFromMemory() : Exception : CStdGamePlayerProfiles::Serialize(...) : FAILED : Invalid profile count"},
    };
    // Each case gets a fresh folder, log capture and record. A refused file must return false, log
    // its reason, keep the defaults and never call CreateProfile, so even the huge count is turned
    // down before any profile is built.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTestFolder folder;
        folder.Write("Moravel.cfg", c.file);
        CLogCapture log;
        SConfig loaded;
        EXPECT_FALSE(loaded.config.Load(folder.File("Moravel.cfg").c_str()));
        EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
        ExpectDefaults(loaded);
        EXPECT_EQ(loaded.profiles.GetProfileCount(), 0);
        EXPECT_EQ(loaded.profiles.m_nCreated, 0);
    }

    CLogCapture log;
    SConfig loaded;
    // A missing file and a null path both fail and leave the record at its defaults.
    EXPECT_FALSE(loaded.config.Load("/nonexistent/Moravel.cfg"));
    EXPECT_TRUE(log.Contains("CConfigFile::Load(...) : Cannot open file '/nonexistent/Moravel.cfg' for reading")) << log.Text();
    EXPECT_FALSE(loaded.config.Load(nullptr));
    ExpectDefaults(loaded);
}

TEST(ConfigFile, ARefusedFileLeavesTheRecordAsItWas)
{
    SConfig other;
    other.config.SetSoundVolume(0.0f);
    other.config.SetCounter(7);
    other.profiles.AddProfile(new CTestProfile("Zoe", 1, 2.0));
    other.profiles.AddProfile(new CTestProfile("Yan", 1, 2.0));
    other.profiles.SetCurrentProfile(other.profiles.GetProfile(0));
    // Two profiles give a file whose second profile can be cut off after the first is fully
    // stored.
    const std::string plain = Plain(Image(other.config));
    // The second profile cut short: the first one has been read when the short read throws.
    const std::string secondProfileCut = Seal(plain.substr(0, plain.size() - 10));
    // Cutting the plain bytes at 20 ends the file inside the options, before any profile.
    const std::string payloadCut = Seal(plain.substr(0, 20));
    std::string checkFlipped = Image(other.config);
    checkFlipped.back() = static_cast<char>(checkFlipped.back() ^ 1);

    struct
    {
        const char* name;
        std::string file;
        const char* logged;
    } cases[] = {
        {"second profile cut short", secondProfileCut,
         "CConfigFile::LoadFromMemory() : Exception : Archive serialization error: Cannot read"},
        {"payload cut short", payloadCut, "CConfigFile::LoadFromMemory() : Exception : Archive serialization error"},
        {"flipped check value", checkFlipped, "CConfigFile::LoadFromMemory() : Invalid file CRC : '"},
    };
    // Each case starts from a record already holding three profiles and records their addresses.
    // The loop then expects a refused load to keep the same objects, options and current profile,
    // even when one profile had already been read from the file.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTestFolder folder;
        folder.Write("Moravel.cfg", c.file);
        const std::string path = folder.File("Moravel.cfg");
        SConfig held;
        FillThreeProfiles(held);
        std::vector<CStdGamePlayerProfile*> profiles;
        for (int i = 0; i < held.profiles.GetProfileCount(); ++i)
            profiles.push_back(held.profiles.GetProfile(i));
        CLogCapture log;
        EXPECT_FALSE(held.config.Load(path.c_str()));
        // The refusal names the file it comes from.
        EXPECT_TRUE(log.Contains(std::string(c.logged))) << log.Text();
        // The log must name the file's path in quotes beside the reason.
        EXPECT_TRUE(log.Contains("'" + path + "'")) << log.Text();

        ExpectFilledOptions(held.config);
        ASSERT_EQ(held.profiles.GetProfileCount(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(held.profiles.GetProfile(i), profiles[static_cast<size_t>(i)]);
        EXPECT_STREQ(held.profiles.GetProfile(0)->GetName().GetString(), "Anna");
        EXPECT_EQ(held.profiles.GetCurrentProfile(), profiles[1]);
    }
}

TEST(ConfigFile, OlderVersionsAreAcceptedAndNewerOnesRefused)
{
    // The file is written by a record of version 0x11000.
    SConfig written(0x11000);
    const std::string image = Image(written.config);
    struct
    {
        uint32_t version;
        bool accepted;
    } readers[] = {{0x10000, false}, {0x11000, true}, {0x11001, true}};
    for (const auto& r : readers)
    {
        SConfig reader(r.version);
        EXPECT_EQ(LoadImage(image, reader.config), r.accepted) << std::hex << r.version;
    }
}

TEST(ConfigFile, ARecordWithoutStoreSkipsTheProfiles)
{
    CStdGameConfigFile config;
    // The record reports that it keeps profiles even with no store attached; saving and loading
    // then handle no profile data.
    EXPECT_TRUE(config.KeepsProfiles());
    EXPECT_EQ(config.GetPlayerProfiles(), nullptr);
    config.SetMusicVolume(0.125f);
    const std::string image = Image(config);
    // 43 bytes is the 39 bytes other tests cut at plus the 4-byte check value, with nothing for
    // profiles.
    EXPECT_EQ(image.size(), 8u + 8 + 3 + 8 + 12 + 4);
    CStdGameConfigFile loaded;
    EXPECT_TRUE(LoadImage(image, loaded));
    EXPECT_EQ(loaded.GetMusicVolume(), 0.125f);
}

// A file worked out by hand from the rules beside the format's constants, so that a constant
// changed in both the reader and the writer cannot go unnoticed: file ID 0x12345678, version 1 and
// the four payload bytes 01 02 03 04.
//
// Keystream from r = 0x91, a = 0x2F, b = 0x6A:
//   byte 0: r = 0x91 + 0x2F = 0xC0, a = 0x2F + 0xC0 = 0xEF, b = (0xEF + 0x6A) ^ 0xC0 = 0x99;
//           0x78 ^ 0x99 = 0xE1
//   byte 1: r = 0xC0 + 0xEF = 0xAF, a = 0xEF + 0xAF = 0x9E, b = (0x9E + 0x99) ^ 0xAF = 0x37 ^ 0xAF = 0x98;
//           0x56 ^ 0x98 = 0xCE
//   ... and so on over the version and the payload.
// Check value: bit n of the plain bytes (lowest bit of each byte first) stands on table word
// n mod 17; the set bits are n = 3, 4, 5, 6 (0x78), 9, 10, 12, 14 (0x56), 18, 20, 21 (0x34),
// 25, 28 (0x12), 32 (version 1), 64, 73, 80, 81, 90 (the payload), and their words XORed together
// give 0xD86B5AB2, stored little-endian after the scrambled bytes.
TEST(ConfigFile, AFileWorkedOutByHandLoadsAndIsWrittenAlike)
{
    // A minimal record with its own ID and version whose payload is a single DWORD, so every byte
    // of its file can be worked out.
    class CFourBytes : public CConfigFile
    {
    public:
        CFourBytes() : CConfigFile(0x12345678, 1) {}
        bool Serialize(CArchive& archive, uint32_t) override
        {
            if (archive.IsStoring())
                archive.WriteDWord(m_nPayload);
            else
                m_nPayload = archive.ReadDWord();
            return true;
        }
        uint32_t m_nPayload = 0;
    };
    // Twelve scrambled bytes covering ID, version and payload, followed by the four check-value
    // bytes.
    const uint8_t file[] = {0xE1, 0xCE, 0xFA, 0xDB, 0x1D, 0xAA, 0x01, 0x88,
                            0x4F, 0x83, 0xDF, 0x7E, 0xB2, 0x5A, 0x6B, 0xD8};
    const std::string image(reinterpret_cast<const char*>(file), sizeof(file));

    CFourBytes loaded;
    ASSERT_TRUE(LoadImage(image, loaded));
    // The payload bytes 01 02 03 04 read as the little-endian 0x04030201.
    EXPECT_EQ(loaded.m_nPayload, 0x04030201u);

    CFourBytes written;
    written.m_nPayload = 0x04030201;
    // Writing the same payload must reproduce the hand-made bytes exactly, so both the reader and
    // the writer follow the worked-out rules.
    EXPECT_EQ(Image(written), image);
}

TEST(ConfigFile, AFailedSaveKeepsThePreviousFile)
{
    CTestFolder folder;
    std::string path = folder.File("Moravel.cfg");
    SConfig first;
    FillThreeProfiles(first);
    ASSERT_TRUE(first.config.Save(path.c_str()));
    const std::string previous = CTestFolder::Read(path);

    // A profile whose serialisation fails half-way: the image is never complete.
    class CFailingProfile : public CStdGamePlayerProfile
    {
        // Writes part of its data and then throws, so Save fails while building the image and must
        // leave the file alone.
        void Serialize(CArchive& archive, uint32_t) override
        {
            archive.WriteDWord(1);
            throw CException("disk on fire");
        }
    };
    {
        CLogCapture log;
        SConfig failing;
        FillThreeProfiles(failing);
        failing.profiles.AddProfile(new CFailingProfile());
        EXPECT_FALSE(failing.config.Save(path.c_str()));
        EXPECT_TRUE(log.Contains("CConfigFile::SaveToMemory() : Exception : disk on fire")) << log.Text();
        EXPECT_TRUE(log.Contains("CConfigFile::Save() : Cannot save file '" + path + "'")) << log.Text();
        // The earlier file is still there, byte for byte.
        EXPECT_EQ(CTestFolder::Read(path), previous);
    }

    // The disk refuses the write half-way (a file-size limit below the image's size).
    {
        CLogCapture log;
        SConfig big;
        FillThreeProfiles(big);
        // Twenty 1000-character names push the image past the 8192-byte file-size limit set below.
        for (int i = 0; i < 20; ++i)
            big.profiles.AddProfile(new CTestProfile(std::string(1000, 'x').c_str(), 1, 1.0));
        // SIGXFSZ is ignored so that writing past the limit makes the write fail with an error
        // instead of ending the test process.
        void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
        rlimit oldLimit;
        getrlimit(RLIMIT_FSIZE, &oldLimit);
        rlimit limit = oldLimit;
        limit.rlim_cur = 8192;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        bool saved = big.config.Save(path.c_str());
        // The limit and the handler are restored right after Save and before the checks, so later
        // writes in this process are not capped.
        setrlimit(RLIMIT_FSIZE, &oldLimit);
        signal(SIGXFSZ, oldHandler);
        EXPECT_FALSE(saved);
        EXPECT_TRUE(log.Contains("CConfigFile::Save() : Cannot write file '" + path + "'")) << log.Text();
        EXPECT_EQ(CTestFolder::Read(path), previous);
    }
    // Nothing is left beside it.
    int files = 0;
    // Counts every entry in the folder except the configuration file itself.
    for (const auto& entry : std::filesystem::directory_iterator(folder.GetPath()))
        files += entry.path().filename() == "Moravel.cfg" ? 0 : 1;
    EXPECT_EQ(files, 0);

    CLogCapture log;
    // A path through folders that do not exist fails when opening the file for writing.
    EXPECT_FALSE(first.config.Save(folder.File("no/such/folder.cfg").c_str()));
    EXPECT_TRUE(log.Contains("CConfigFile::Save(...) : Cannot open file '" + folder.File("no/such/folder.cfg") + "' for writing"))
        << log.Text();
}

TEST(PlayerProfiles, CurrentProfileAndRemoval)
{
    CTestProfiles profiles;
    auto* anna = new CTestProfile("Anna", 0, 0);
    auto* bert = new CTestProfile("Bert", 0, 0);
    profiles.AddProfile(anna);
    profiles.AddProfile(bert);
    profiles.SetCurrentProfile(bert);
    EXPECT_EQ(profiles.GetProfileIndexSafe(bert), 1);

    // RemoveProfileAt hands the profile back to the caller, held here by unique_ptr. Removing the
    // current profile clears the current pointer.
    std::unique_ptr<CStdGamePlayerProfile> removed(profiles.RemoveProfileAt(1));
    EXPECT_EQ(removed.get(), bert);
    EXPECT_EQ(profiles.GetCurrentProfile(), nullptr);
    EXPECT_EQ(profiles.GetProfileCount(), 1);
    // An index past the end gives nullptr.
    EXPECT_EQ(profiles.RemoveProfileAt(5), nullptr);

    try
    {
        // Bert is no longer in the list, so the CException raised by GetProfileIndexSafe passes
        // through SetCurrentProfile, with a message naming the profile.
        profiles.SetCurrentProfile(bert);
        FAIL() << "a profile outside the list cannot become current";
    }
    catch (const CException& e)
    {
        EXPECT_STREQ(e.GetMessage().GetString(),
                     "CStdGamePlayerProfiles::GetProfileIndexSafe(...) : FAILED : Can't find profile index (Name = 'Bert')");
    }
    profiles.SetCurrentProfile(anna);
    // nullptr is accepted and clears the current profile.
    profiles.SetCurrentProfile(nullptr);
    EXPECT_EQ(profiles.GetCurrentProfile(), nullptr);
}

TEST(PlayerProfiles, NamesCompareWithoutCase)
{
    CTestProfiles profiles;
    profiles.AddProfile(new CTestProfile("Anna", 0, 0));
    // Lookup ignores case but needs the whole name: a prefix or an empty name finds nothing.
    EXPECT_TRUE(profiles.HasProfile(CString("ANNA")));
    EXPECT_TRUE(profiles.HasProfile(CString("anna")));
    EXPECT_FALSE(profiles.HasProfile(CString("Ann")));
    EXPECT_FALSE(profiles.HasProfile(CString()));

    const CString nil;
    struct
    {
        CString name;
        CString profileName;
        int sign;
    } cases[] = {
        {nil, nil, 0},
        {CString("a"), nil, -1},
        {nil, CString("a"), 1},
        {CString("abc"), CString("ABC"), 0},
        {CString("abc"), CString("abd"), -1},
        {CString("b"), CString("A"), 1},
    };
    for (const auto& c : cases)
    {
        // Only the sign is checked. An empty name sorts after a non-empty one, and letters compare
        // without case, so "b" comes after "A".
        int result = CStdGamePlayerProfiles::CompareProfileName(c.name, c.profileName);
        // (result > 0) - (result < 0) maps any result to -1, 0 or 1.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.name.GetString() << " / " << c.profileName.GetString();
    }
}

TEST(PlayerProfiles, AStoredIndexOutsideTheListMeansNoCurrentProfile)
{
    // Writes a profile block by hand: count 2, two names, then the stored current index. The
    // values -1, 2 and 1000 all lie outside indices 0 and 1.
    for (int32_t stored : {-1, 2, 1000})
    {
        CMemoryFile file;
        CArchive out(file, true);
        out.WriteDWord(2);
        out.WriteString(CString("a"));
        out.WriteString(CString("b"));
        out.WriteDWord(static_cast<uint32_t>(stored));
        // Rewinds so the reading archive starts at the count.
        file.Seek(0, Engine::CAbstractFile::SEEK_FROM_START);

        class CBaseProfiles : public CStdGamePlayerProfiles
        {
            // Plain base profiles match the two bare names written above.
            CStdGamePlayerProfile* CreateProfile() override { return new CStdGamePlayerProfile(); }
        } profiles;
        CArchive in(file, false);
        profiles.Serialize(in, 1);
        EXPECT_EQ(profiles.GetProfileCount(), 2);
        // An out-of-range stored index leaves no current profile, while both profiles still load.
        EXPECT_EQ(profiles.GetCurrentProfile(), nullptr) << stored;
        EXPECT_STREQ(profiles.GetProfile(1)->GetName().GetString(), "b");
    }
}
