// The game's data builders read back by the game's and the engine's readers: "xml/game.xml" into
// the settings, "xml/levels.xml" into the level packs, sound banks into the engine's bank with
// their Ogg Vorbis files decoded, and "Moravel.cfg" printed and written as text.
#include "tools/ConfigText.h"
#include "tools/GameDataBuilder.h"
#include "tools/SoundBankBuilder.h"

#include "engine/core/ConfigFile.h"
#include "engine/core/Exception.h"
#include "engine/core/MemoryFile.h"
#include "engine/core/XMLFile.h"
#include "engine/sound/SampleBank.h"
#include "game/field/PlayerProfile.h"
#include "game/screens/GameConfigFile.h"
#include "game/screens/GameDataFiles.h"
#include "tests/support/ThrownMessage.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace
{

// The root of a parsed document (kept alive by `file`).
const Engine::CXMLElement& Root(Engine::CXMLFile& file, std::string document)
{
    Engine::CMemoryFile memory(document.data(), static_cast<int>(document.size()));
    file.Parse(memory);
    if (!file.GetRoot())
        throw Engine::CException("no root");
    return *file.GetRoot();
}

TEST(GameDataBuild, SettingsComeBackWithTheirTypes)
{
    const std::string document = GameDataBuild::BuildGameSettings("# tuning\n"
                                                                   "float swapping_time 0.3\n"
                                                                   "float level_fade_time 2\n"
                                                                   "float big 1e20\n"
                                                                   "float small -0.000125\n"
                                                                   "int fall_new_items 2\n"
                                                                   "int negative -7\n");
    Engine::CXMLFile file;
    CGameSettings settings;
    LoadGameSettings(settings, Root(file, document), "xml/game.xml");
    EXPECT_EQ(settings.GetFloat("swapping_time"), 0.3f);
    EXPECT_EQ(settings.GetFloat("level_fade_time"), 2.0f);
    EXPECT_EQ(settings.GetFloat("big"), 1e20f);
    EXPECT_EQ(settings.GetFloat("small"), -0.000125f);
    EXPECT_EQ(settings.GetInt("fall_new_items"), 2);
    EXPECT_EQ(settings.GetInt("negative"), -7);
    EXPECT_EQ(settings.GetFloats().size(), 4u);
    EXPECT_EQ(settings.GetInts().size(), 2u);
}

TEST(GameDataBuild, FloatsAlwaysCarryAPoint)
{
    for (double value : {0.0, 2.0, -3.0, 0.3, 1e20, 1e-9, 123456789.0, 16777217.0})
    {
        const std::string text = GameDataBuild::FloatText(value);
        EXPECT_NE(text.find('.'), std::string::npos) << text;
        EXPECT_EQ(static_cast<float>(std::atof(text.c_str())), static_cast<float>(value)) << text;
    }
}

TEST(GameDataBuild, LevelsComeBackAsPacks)
{
    const std::string tools = "tool1_count=1 tool2_count=2 tool3_count=3 tool4_count=4 tool5_count=5 "
                              "tool6_count=6 tool7_count=7 tool8_count=8";
    const std::string document =
        GameDataBuild::BuildLevels("pack corners=3 tool_hint_period=12 anim_fx=fan<fare>\n"
                                   "page 12\npage 7\n"
                                   "level music=m1 relics=2 time=90 need_clear=1 " + tools +
                                   " fig1=red fig2=blue bonus3_prob=0.25 bonus3_start=4 bonus15_max_count=9\n"
                                   "level music=m2 relics=0 time=45.5 need_clear=0 " + tools + "\n"
                                   "pack corners=0 tool_hint_period=1.5 anim_fx=end\n");
    EXPECT_NE(document.find("time=\"90.0\""), std::string::npos);
    Engine::CXMLFile file;
    std::vector<CLevelPackDesc> packs;
    LoadLevelPacks(packs, Root(file, document));
    ASSERT_EQ(packs.size(), 2u);
    EXPECT_EQ(packs[0].m_nCorners, 3);
    EXPECT_EQ(packs[0].m_dToolHintPeriod, 12.0);
    EXPECT_STREQ(packs[0].m_sAnimFx.GetString(), "fan<fare>");
    EXPECT_EQ(packs[0].m_Pages, (std::vector<int>{12, 7}));
    ASSERT_EQ(packs[0].m_Levels.size(), 2u);
    const CLevelDesc& level = packs[0].m_Levels[0];
    EXPECT_STREQ(level.m_sMusic.GetString(), "m1");
    EXPECT_EQ(level.m_nRelics, 2);
    EXPECT_EQ(level.m_fTime, 90.0f);
    EXPECT_TRUE(level.m_bNeedClear);
    EXPECT_EQ(level.m_ToolCounts, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    ASSERT_EQ(level.m_FigureNames.size(), 2u);
    EXPECT_STREQ(level.m_FigureNames[1].GetString(), "blue");
    EXPECT_EQ(level.m_Bonuses[3].m_fProb, 0.25f);
    EXPECT_EQ(level.m_Bonuses[3].m_nStart, 4);
    EXPECT_EQ(level.m_Bonuses[15].m_nMaxCount, 9);
    EXPECT_EQ(packs[0].m_Levels[1].m_fTime, 45.5f);
    EXPECT_TRUE(packs[1].m_Levels.empty());
    EXPECT_TRUE(packs[1].m_Pages.empty());
}

TEST(GameDataBuild, BadSourcesAreRefusedWithTheirLine)
{
    const std::string tools = " tool1_count=1 tool2_count=2 tool3_count=3 tool4_count=4 tool5_count=5"
                              " tool6_count=6 tool7_count=7 tool8_count=8";
    const std::string pack = "pack corners=1 tool_hint_period=1 anim_fx=a\n";
    struct SCase
    {
        bool levels;
        std::string source;
        const char* message;
    };
    const SCase cases[] = {
        {false, "float a\n", "line 1: 'float' takes 2 to 2 arguments"},
        {false, "int a 1.5\n", "line 1: a '1.5' is not a number from -2147483648 to 2147483647"},
        {false, "float a x\n", "line 1: a 'x' is not a number"},
        {false, "int a 1\nfloat a 2\n", "line 2: setting 'a' given twice"},
        {false, "double a 1\n", "line 1: unknown statement 'double'"},
        {true, "page 1\n", "line 1: 'page' before the first pack"},
        {true, "pack corners=1 anim_fx=a\n", "line 1: attribute 'tool_hint_period' missing"},
        {true, pack + "level music=m relics=1 time=1 need_clear=1\n", "line 2: attribute 'tool1_count' missing"},
        {true, pack + "level music=m relics=1 time=1 need_clear=1 colour=red" + tools + "\n",
         "line 2: unknown attribute 'colour'"},
        {true, pack + "level music=m relics=1 time=1 need_clear=1 bonus16_prob=1" + tools + "\n",
         "line 2: unknown attribute 'bonus16_prob'"},
        {true, pack + "level music=m relics=1 time=1 need_clear=1 corners=1" + tools + "\n",
         "line 2: unknown attribute 'corners'"},
        {true, pack + "level music=m relics=x time=1 need_clear=1" + tools + "\n",
         "line 2: relics 'x' is not a number from -2147483648 to 2147483647"},
        {true, pack + "level music=m music=n relics=1 time=1 need_clear=1" + tools + "\n",
         "line 2: attribute 'music' given twice"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(Tests::ThrownMessage([&] {
                      c.levels ? GameDataBuild::BuildLevels(c.source) : GameDataBuild::BuildGameSettings(c.source);
                  }),
                  c.message);
    }
}

// Decodes an Ogg Vorbis file: its rate, channels and 16-bit frames.
struct SDecoded
{
    long rate = 0;
    int channels = 0;
    std::vector<int16_t> samples;
};

struct SMemory
{
    const std::string* data;
    size_t position;
};

size_t ReadMemory(void* buffer, size_t size, size_t count, void* source)
{
    SMemory& memory = *static_cast<SMemory*>(source);
    const size_t bytes = std::min(size * count, memory.data->size() - memory.position);
    std::memcpy(buffer, memory.data->data() + memory.position, bytes);
    memory.position += bytes;
    return size ? bytes / size : 0;
}

SDecoded Decode(const std::string& data)
{
    SDecoded decoded;
    SMemory memory{&data, 0};
    OggVorbis_File file;
    const ov_callbacks callbacks = {ReadMemory, nullptr, nullptr, nullptr};
    if (ov_open_callbacks(&memory, &file, nullptr, 0, callbacks) != 0)
        return decoded;
    const vorbis_info* info = ov_info(&file, -1);
    decoded.rate = info->rate;
    decoded.channels = info->channels;
    char buffer[4096];
    int section = 0;
    long bytes = 0;
    while ((bytes = ov_read(&file, buffer, sizeof(buffer), 0, 2, 1, &section)) > 0)
    {
        const size_t at = decoded.samples.size();
        decoded.samples.resize(at + size_t(bytes) / 2);
        std::memcpy(decoded.samples.data() + at, buffer, size_t(bytes));
    }
    ov_clear(&file);
    return decoded;
}

// Sign changes of the frames in [from, to).
int Crossings(const std::vector<int16_t>& samples, size_t from, size_t to)
{
    int count = 0;
    for (size_t i = from + 1; i < to && i < samples.size(); ++i)
    {
        if ((samples[i - 1] < 0) != (samples[i] < 0))
            ++count;
    }
    return count;
}

TEST(SoundBankBuild, TheBankReadsBackAndItsSoundsDecodeAsSynthesised)
{
    const SoundBankBuild::SBank bank =
        SoundBankBuild::Build("bank music_fade_duration=1.5\n"
                              "part common\n"
                              "sample click fx/click.ogg tone=1000 length=0.5 attack=0.1 volume=80\n"
                              "music theme music/theme.ogg sweep=200:800 length=1\n"
                              "part game\n"
                              "sample hiss fx/hiss.ogg noise length=0.25 seed=7 amplitude=0.25 loop=1\n");
    Engine::CXMLFile file;
    Engine::Sound::CSampleBank reader(nullptr);
    reader.m_FolderPrefix = "ogg/";
    reader.Load(Root(file, bank.m_Xml));
    EXPECT_EQ(reader.m_fMusicFadeDuration, 1.5f);
    ASSERT_EQ(reader.m_Parts.size(), 2u);
    Engine::Sound::CSampleBank::CSampleBankFX* click = reader.m_Parts[0]->FindFX("click");
    ASSERT_NE(click, nullptr);
    EXPECT_STREQ(click->m_Path.GetString(), "ogg/fx/click.ogg");
    EXPECT_EQ(click->m_Volume.m_Entries, (std::vector<std::pair<float, float>>{{80.0f, 80.0f}}));
    ASSERT_NE(reader.m_Parts[0]->FindMusic("theme"), nullptr);
    ASSERT_NE(reader.m_Parts[1]->FindFX("hiss"), nullptr);
    EXPECT_TRUE(reader.m_Parts[1]->FindFX("hiss")->m_bLoop);

    ASSERT_EQ(bank.m_Files.size(), 3u);
    EXPECT_EQ(bank.m_Files[0].m_Name, "fx/click.ogg");
    const SDecoded tone = Decode(bank.m_Files[0].m_Data);
    EXPECT_EQ(tone.rate, 22050);
    EXPECT_EQ(tone.channels, 1);
    ASSERT_EQ(tone.samples.size(), 11025u);
    // 1000 Hz: about 100 sign changes in the last 0.05 s; the attack starts from silence.
    EXPECT_NEAR(Crossings(tone.samples, 9922, 11025), 100, 3);
    int peakStart = 0, peakEnd = 0;
    for (size_t i = 0; i < 220; ++i)
        peakStart = std::max(peakStart, std::abs(int(tone.samples[i])));
    for (size_t i = 10000; i < 11025; ++i)
        peakEnd = std::max(peakEnd, std::abs(int(tone.samples[i])));
    EXPECT_LT(peakStart, peakEnd / 5);
    EXPECT_NEAR(peakEnd, 16384, 1500);

    // The sweep rises: more crossings in its last tenth than in its first.
    const SDecoded sweep = Decode(bank.m_Files[1].m_Data);
    ASSERT_EQ(sweep.samples.size(), 22050u);
    EXPECT_NEAR(Crossings(sweep.samples, 0, 2205), 2 * 23, 3);
    EXPECT_NEAR(Crossings(sweep.samples, 19845, 22050), 2 * 77, 4);

    // Noise of the same seed is the same; another seed differs.
    const std::vector<int16_t> noise = SoundBankBuild::Synthesise({SoundBankBuild::SSound::NOISE, 0, 0, 7, 0.25, 0,
                                                                   0, 0.25});
    const std::vector<int16_t> other = SoundBankBuild::Synthesise({SoundBankBuild::SSound::NOISE, 0, 0, 8, 0.25, 0,
                                                                   0, 0.25});
    EXPECT_NE(noise, other);
    const SDecoded hiss = Decode(bank.m_Files[2].m_Data);
    ASSERT_EQ(hiss.samples.size(), noise.size());
    double energy = 0;
    for (int16_t s : hiss.samples)
        energy += double(s) * s;
    EXPECT_NEAR(std::sqrt(energy / double(hiss.samples.size())), 8192.0 / std::sqrt(3.0), 800.0);
}

TEST(SoundBankBuild, BadSourcesAreRefusedWithTheirLine)
{
    struct SCase
    {
        const char* source;
        const char* message;
    };
    const SCase cases[] = {
        {"sample a a.ogg tone=1 length=1\n", "line 1: 'sample' before the first part"},
        {"part p\nsample a a.ogg length=1\n", "line 2: no tone, sweep or noise"},
        {"part p\nsample a a.ogg tone=440\n", "line 2: length must lie above 0 and up to 600 seconds"},
        {"part p\nsample a a.ogg tone=440 length=0\n", "line 2: length must lie above 0 and up to 600 seconds"},
        {"part p\nsample a a.ogg tone=20000 length=1\n", "line 2: frequencies lie between 0 and 11025 Hz"},
        {"part p\nsample a a.ogg tone=440 noise length=1\n", "line 2: a second sound in one entry"},
        {"part p\nsample a a.ogg sweep=440 length=1\n", "line 2: sweep '440' is no <from>:<to>"},
        {"part p\nsample a a.ogg tone=440 length=1 amplitude=2\n",
         "line 2: attack and release are not negative, the amplitude lies in 0..1"},
        {"part p\nsample a a.ogg tone=440 length=1\nsample b a.ogg tone=440 length=1\n",
         "line 3: file 'a.ogg' given twice"},
        {"part p\nsample a a.ogg tone=440 length=1\nsample a b.ogg tone=440 length=1\n",
         "line 3: sample 'a' given twice in the part"},
        {"part p\npart p\n", "line 2: part 'p' given twice"},
        {"part p\nbank x=1\n", "line 2: 'bank' comes first"},
        {"part p\nsound a a.ogg tone=440 length=1\n", "line 2: unknown statement 'sound'"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(Tests::ThrownMessage([&] { SoundBankBuild::Build(c.source); }), c.message);
    }
}

// The configuration record with the game's profile store.
struct SConfig
{
    SConfig() { config.SetPlayerProfiles(&profiles); }
    CGameConfigFile config;
    CGamePlayerProfiles profiles;
};

TEST(ConfigText, AWrittenFilePrintsAsItsSource)
{
    const std::string source = "fullscreen 0\n"
                               "spare_flag 1\n"
                               "color32 1\n"
                               "sound_volume 0.25\n"
                               "music_volume 0.75\n"
                               "counter 42\n"
                               "profile Ann Lee\n"
                               "  pack 1\n"
                               "  level 4\n"
                               "  lives 2\n"
                               "  score 1500\n"
                               "  completion 0\n"
                               "  super_bonuses 0 0 0 2 0 0 0 0 0 0 0 0 0 0 0 7\n"
                               "  hints 1 5 63\n"
                               "profile Bob\n"
                               "  pack 0\n"
                               "  level 0\n"
                               "  lives 3\n"
                               "  score 0\n"
                               "  completion 1\n"
                               "  super_bonuses 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
                               "  hints\n"
                               "current 1\n";
    SConfig written;
    ConfigText::Parse(source, written.config, written.profiles);
    Engine::CMemoryFile image;
    ASSERT_TRUE(Engine::CConfigFile::SaveToMemory(image, written.config));

    SConfig read;
    std::string bytes(reinterpret_cast<const char*>(image.GetBuffer()), size_t(image.GetSize()));
    Engine::CMemoryFile file(bytes.data(), static_cast<int>(bytes.size()));
    ASSERT_TRUE(Engine::CConfigFile::LoadFromMemory(file, read.config));
    EXPECT_EQ(ConfigText::Print(read.config, read.profiles), source);
    const CPlayerProfile* ann = dynamic_cast<const CPlayerProfile*>(read.profiles.GetProfile(0));
    ASSERT_NE(ann, nullptr);
    EXPECT_EQ(ann->GetSuperBonus(15), 7);
}

TEST(ConfigText, BadTextIsRefusedAndChangesNoProfile)
{
    struct SCase
    {
        const char* source;
        const char* message;
    };
    const SCase cases[] = {
        {"pack 1\n", "line 1: 'pack' before the first profile"},
        {"profile A\nhints 64\n", "line 2: hint '64' is not a number from 0 to 63"},
        {"profile A\nsuper_bonuses 1 2\n", "line 2: 'super_bonuses' takes 16 to 16 arguments"},
        {"fullscreen 2\n", "line 1: fullscreen '2' is not a number from 0 to 1"},
        {"profile A\ncurrent 1\n", "current profile 1 of 1 profiles"},
        {"volume 1\n", "line 1: unknown statement 'volume'"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.source);
        SConfig s;
        CPlayerProfile* kept = new CPlayerProfile();
        s.profiles.AddProfile(kept);
        EXPECT_EQ(Tests::ThrownMessage([&] { ConfigText::Parse(c.source, s.config, s.profiles); }), c.message);
        ASSERT_EQ(s.profiles.GetProfileCount(), 1);
        EXPECT_EQ(s.profiles.GetProfile(0), kept);
    }
}

} // namespace
