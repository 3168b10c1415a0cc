// "sound.xml" documents read into a sound bank: the parts and their entries, every refusal with
// its message, value lists and the values drawn from them, and part handles sharing a part's
// local manager.

#include "engine/core/Exception.h"
#include "engine/core/MemoryFile.h"
#include "engine/core/Random.h"
#include "engine/core/XMLFile.h"
#include "engine/sound/SampleBank.h"
#include "tests/engine/sound/FXCallRecorder.h"
#include "tests/engine/sound/ScriptedDriver.h"
#include "tests/engine/sound/SoundTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ThrownMessage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{

using namespace Engine;
using namespace Engine::Sound;
// A short name for the bank's value-list type, used by the parsing and drawing tests.
typedef CSampleBank::CValueList CValueList;

// Loads the document into the bank; the message of the CException it throws, or "" without one.
std::string LoadDocument(CSampleBank& bank, const std::string& document)
{
    // CMemoryFile is given a pointer to the characters, so a local copy is passed instead of the
    // caller's string.
    std::string copy = document;
    CMemoryFile file(copy.data(), static_cast<int>(copy.size()));
    CXMLFile xml;
    EXPECT_TRUE(xml.Parse(file));
    // A document that fails to parse yields "no root", and the bank is left untouched.
    if (!xml.GetRoot())
        return "no root";
    try
    {
        bank.Load(*xml.GetRoot());
    }
    catch (const CException& e)
    {
        // The "threw: " prefix keeps an exception with an empty message apart from the "" of a
        // clean load.
        return std::string("threw: ") + e.GetMessage().GetString();
    }
    return "";
}

// Part wraps a body in a named part, and Doc places parts inside <sounds><parts>. For example,
// Doc(Part("a", "")) gives "<sounds ><parts><part name='a'></part></parts></sounds>".
std::string Part(const std::string& name, const std::string& body)
{
    return "<part name='" + name + "'>" + body + "</part>";
}

std::string Doc(const std::string& parts, const std::string& rootAttributes = "")
{
    return "<sounds " + rootAttributes + "><parts>" + parts + "</parts></sounds>";
}

TEST(SoundXml, ReadsPartsEntriesAndTheirDefaults)
{
    CSampleBank bank(nullptr);
    bank.m_FolderPrefix = "ogg/";
    // The document has unknown elements under the root and under <parts>, plus a second <parts>
    // element. The expectations show that both unknown elements are skipped and only the first
    // <parts> element is read, so 'late' is never found.
    const std::string document =
        "<sounds music_fade_duration='2.5' music_cross_fade='no'><other/><parts>"
        "<part name='common'><sample id='click' file='Click' volume='80,100' pan='-100' channels='3'"
        " music_fade_volume='30' music_fade_out_duration='0.5' music_fade_in_duration='0.25'"
        " music_fade_duration='2'/><music id='menu' file='menu.ogg' preload='yes'/></part>"
        "<ignored/><part name='game'><sample id='drop' file='drop' loop='true' delay='0.5/1.5, 3'/>"
        "<music id='level' file='level' loop='off'/></part></parts><parts><part name='late'/></parts></sounds>";
    ASSERT_EQ(LoadDocument(bank, document), "");
    EXPECT_EQ(bank.m_fMusicFadeDuration, 2.5f);
    EXPECT_FALSE(bank.m_bCrossFade);
    ASSERT_EQ(bank.m_Parts.size(), 2u);
    EXPECT_EQ(bank.FindPartIndex("game"), 1);
    EXPECT_EQ(bank.FindPartIndex("late"), -1);
    // Part names are matched with their case.
    EXPECT_EQ(bank.FindPartIndex("Game"), -1);

    CSampleBank::CSampleBankPartDesc& common = *bank.m_Parts[0];
    EXPECT_TRUE(common.m_bReady);
    CSampleBank::CSampleBankFX* click = common.FindFX("click");
    ASSERT_NE(click, nullptr);
    // The folder prefix is put in front of the file exactly as written, and no extension is added.
    EXPECT_STREQ(click->m_Path.GetString(), "ogg/Click");
    EXPECT_FALSE(click->m_bLoop);
    EXPECT_EQ(click->m_nChannels, 3);
    // music_fade_volume='30' is read back as a fade depth of 70.
    EXPECT_EQ(click->m_fMusicFadeDepth, 70.0f);
    EXPECT_EQ(click->m_fMusicFadeOutDuration, 0.5f);
    EXPECT_EQ(click->m_fMusicFadeInDuration, 0.25f);
    EXPECT_EQ(click->m_fMusicFadeDuration, 2.0f);
    // Each comma-separated value is stored as a range running from itself to itself.
    EXPECT_EQ(click->m_Volume.m_Entries, (std::vector<std::pair<float, float>>{{80.0f, 80.0f}, {100.0f, 100.0f}}));
    EXPECT_EQ(click->m_Pan.m_Entries, (std::vector<std::pair<float, float>>{{-100.0f, -100.0f}}));
    CSampleBank::CSampleBankMusic* menu = common.FindMusic("menu");
    ASSERT_NE(menu, nullptr);
    // Music without a loop attribute loops. Its volume list is empty, so it falls back to its
    // default of 100.
    EXPECT_TRUE(menu->m_bLoop);
    EXPECT_TRUE(menu->m_bPreload);
    EXPECT_EQ(menu->m_Volume.m_Entries.size(), 0u);
    EXPECT_EQ(menu->m_Volume.m_fDefault, 100.0f);

    CSampleBank::CSampleBankPartDesc& game = *bank.m_Parts[1];
    EXPECT_TRUE(game.FindFX("drop")->m_bLoop);
    // "0.5/1.5" is stored as one range, and " 3" after the comma as a single value.
    EXPECT_EQ(game.FindFX("drop")->m_Delay.m_Entries,
              (std::vector<std::pair<float, float>>{{0.5f, 1.5f}, {3.0f, 3.0f}}));
    EXPECT_FALSE(game.FindMusic("level")->m_bLoop);
    // Effects and music are looked up in separate tables, so the music id 'level' is not found as
    // an effect.
    EXPECT_EQ(game.FindFX("level"), nullptr);
}

TEST(SoundXml, LenientRootAttributesKeepTheirDefaults)
{
    CSampleBank bank(nullptr);
    // Unparseable root values are ignored here and keep their defaults: a fade duration of 0 and
    // cross-fade on. The root's name is not checked, and a root with no <parts> gives no parts. In
    // contrast, loop='maybe' on music throws.
    ASSERT_EQ(LoadDocument(bank, "<x music_fade_duration='soon' music_cross_fade='maybe'/>"), "");
    EXPECT_TRUE(bank.m_bCrossFade);
    EXPECT_EQ(bank.m_fMusicFadeDuration, 0.0f);
    EXPECT_TRUE(bank.m_Parts.empty());
}

TEST(SoundXml, RefusesBadDocumentsWithTheirMessages)
{
    // Each document is paired with the full result LoadDocument is expected to return. Duplicate
    // ids are checked within one kind in a part. Duplicate file names are checked across parts and
    // across kinds, comparing case. Value lists that fail to parse throw with an empty message.
    const struct
    {
        std::string m_Document;
        std::string m_Expected;
    } cases[] = {
        {Doc(Part("a", "") + Part("a", "")), "threw: Sound part 'a' is duplicated"},
        {Doc("<part/>"), "threw: CXMLAttrList : FAILED : Can't find attribute 'name'"},
        {Doc(Part("a", "<sample file='x'/>")), "threw: CXMLAttrList : FAILED : Can't find attribute 'id'"},
        {Doc(Part("a", "<music id='m'/>")), "threw: CXMLAttrList : FAILED : Can't find attribute 'file'"},
        {Doc(Part("a", "<sample id='s' file='x'/><sample id='s' file='y'/>")),
         "threw: Duplicate sample found (ID = 's')"},
        {Doc(Part("a", "<music id='m' file='x'/><music id='m' file='y'/>")), "threw: Duplicate music found (ID = 'm')"},
        {Doc(Part("a", "<sample id='s' file='x'/>") + Part("b", "<sample id='t' file='x'/>")),
         "threw: Duplicate file name found 'x' in sample 't'"},
        {Doc(Part("a", "<sample id='s' file='x'/><music id='m' file='x'/>")),
         "threw: Duplicate file name found 'x' in music 'm'"},
        {Doc(Part("a", "<loop id='s' file='x'/>")), "threw: Sound::CSampleBank::Load(...) : FAILED : Unknown element 'loop'"},
        {Doc(Part("a", "<sample id='s' file='x' music_fade_depth='10' music_fade_volume='20'/>")),
         "threw: Sample can't have 'music_fade_depth' and 'music_fade_volume' defined at the same time (ID='s')"},
        {Doc(Part("a", "<sample id='s' file='x' channels='two'/>")),
         "threw: CXMLAttr : GetIntValue() : FAILED : Can't parse 'two' as int value"},
        {Doc(Part("a", "<sample id='s' file='x' music_fade_depth='deep'/>")),
         "threw: CXMLAttr : GetFloatValue() : FAILED : Can't parse 'deep' as float value"},
        {Doc(Part("a", "<music id='m' file='x' loop='maybe'/>")),
         "threw: CXMLAttr : GetBoolValue() : FAILED : Can't parse 'maybe' as bool value"},
        {Doc(Part("a", "<sample id='s' file='x' volume=''/>")), "threw: "},
        {Doc(Part("a", "<sample id='s' file='x' pan='50,'/>")), "threw: "},
        // Files compare as written: case differs, so both are accepted.
        {Doc(Part("a", "<sample id='s' file='x'/>") + Part("b", "<sample id='s' file='X'/>")), ""},
    };
    for (const auto& c : cases)
    {
        CSampleBank bank(nullptr);
        // Each case gets a fresh bank, so no part from an earlier case can collide with it.
        EXPECT_EQ(LoadDocument(bank, c.m_Document), c.m_Expected) << c.m_Document;
    }
}

TEST(SoundXml, ChannelsOutsideOneToThirtyTwoAreClampedAndLogged)
{
    // Counts outside 1..32 are clamped to the nearer end, and a log line names the id, the value
    // read and the value used. For counts in range, nothing mentioning channels is logged, and
    // even 2147483647 is read without overflow as 32.
    const struct
    {
        const char* m_Text;
        int m_nChannels;
        const char* m_Line; // "" when nothing is logged
    } cases[] = {
        {"1", 1, ""},
        {"32", 32, ""},
        {"0", 1, "Sample 'hit' has channels = 0, 1 used (1..32)"},
        {"-5", 1, "Sample 'hit' has channels = -5, 1 used (1..32)"},
        {"33", 32, "Sample 'hit' has channels = 33, 32 used (1..32)"},
        {"2147483647", 32, "Sample 'hit' has channels = 2147483647, 32 used (1..32)"},
    };
    for (const auto& c : cases)
    {
        // Each case starts its own capture, so lines from earlier cases do not count.
        Tests::CLogCapture log;
        CSampleBank bank(nullptr);
        ASSERT_EQ(LoadDocument(bank, Doc(Part("a", std::string("<sample id='hit' file='x' channels='") + c.m_Text + "'/>"))),
                  "");
        EXPECT_EQ(bank.m_Parts[0]->FindFX("hit")->m_nChannels, c.m_nChannels) << c.m_Text;
        if (*c.m_Line)
            EXPECT_TRUE(log.Contains(c.m_Line)) << log.Text();
        else
            EXPECT_FALSE(log.Contains("channels")) << log.Text();
    }
}

TEST(SoundXml, AThrowKeepsThePartsReadSoFarUnresolved)
{
    CSampleBank bank(nullptr);
    // Part 'b' holds an unknown element, so Load throws after part 'a' has been read completely.
    EXPECT_NE(LoadDocument(bank, Doc(Part("a", "<sample id='s' file='x'/>") + Part("b", "<bad/>"))), "");
    ASSERT_EQ(bank.m_Parts.size(), 2u);
    // Part 'a' is kept but was never made ready. Its effect's path is still empty, whereas a clean
    // load gives the prefixed file.
    EXPECT_FALSE(bank.m_Parts[0]->m_bReady);
    EXPECT_STREQ(bank.m_Parts[0]->FindFX("s")->m_Path.GetString(), "");
}

// "sound.xml" read from a data folder, whole, missing, damaged or with a value out of range: a
// refusal keeps its message, and the line before it names the file, where it was found, the part
// or entry being read and what was wrong; a part the file lacks is named with the file when it is
// asked for; a channel count out of range is logged with the file, the value read and the value used.
TEST(SoundXml, LoadSoundXmlNamesTheFileOfEveryRefusal)
{
    Tests::CSoundFolder folder;
    // These two strings build the prefixes that the expected log lines carry: the file with its
    // folder, and the Load failure before it.
    const std::string file = "'sound.xml' in folder '" + folder.GetPath() + "'";
    const std::string refused = "Sound::CSampleBank::Load(...) : FAILED : " + file + " : ";
    // m_pThrown is the exception's message, or "" when the load succeeds. m_Logged is the start of
    // the last log line, or "" when nothing may be logged. Elements are numbered from 1 within
    // their part, as in "element 2 <sample>".
    const struct
    {
        const char* m_pName;
        std::string m_Document; // "-": no file
        const char* m_pThrown;
        std::string m_Logged;
    } cases[] = {
        {"no file", "-", "CFileManager::CFile::Open(...) : FAILED : Can't open file 'sound.xml'",
         "CFile::Open(...) : Unable to open file 'sound.xml'"},
        {"empty", "", "CXMLFile::Parse(...) : FAILED : Can't parse xml file", "CXMLFile::Load(...) : FAILED : " + file},
        {"a part twice", Doc(Part("common", "<sample id='s' file='x'/>") + Part("common", "<sample id='t' file='y'/>")),
         "Sound part 'common' is duplicated", refused + "part 'common' : Sound part 'common' is duplicated"},
        {"a part without its name", Doc("<part/>"), "CXMLAttrList : FAILED : Can't find attribute 'name'",
         refused + "a part : CXMLAttrList : FAILED : Can't find attribute 'name'"},
        {"a sample without its file", Doc(Part("common", "<sample id='s' file='x'/><sample id='t'/>")),
         "CXMLAttrList : FAILED : Can't find attribute 'file'",
         refused + "element 2 <sample> (id 't') of part 'common' : CXMLAttrList : FAILED : Can't find attribute 'file'"},
        {"channels that are a word", Doc(Part("common", "<sample id='s' file='x' channels='abc'/>")),
         "CXMLAttr : GetIntValue() : FAILED : Can't parse 'abc' as int value",
         refused + "element 1 <sample> (id 's') of part 'common' : CXMLAttr : GetIntValue() : FAILED : Can't parse "
                   "'abc' as int value"},
        {"channels out of range", Doc(Part("common", "<sample id='s' file='x' channels='100000'/>")), "",
         "Sound::CSampleBank::Load(...) : WARNING : " + file + " : Sample 's' has channels = 100000, 32 used (1..32)"},
        {"whole", Doc(Part("common", "<sample id='s' file='x'/>")), "", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        // Every case overwrites or deletes the same file, so no case depends on what an earlier
        // one left behind.
        if (c.m_Document != "-")
            folder.Write("sound.xml", c.m_Document);
        else
            std::remove(folder.File("sound.xml").c_str());
        CSampleBank bank(nullptr);
        // The capture starts after the file is written, so only the lines from LoadSoundXML are
        // checked.
        Tests::CLogCapture log;
        std::string thrown;
        try
        {
            bank.LoadSoundXML();
        }
        catch (const CException& e)
        {
            thrown = e.GetMessage().GetString();
        }
        EXPECT_EQ(thrown, c.m_pThrown);
        if (!c.m_Logged.empty())
        {
            // The last line before the refusal.
            EXPECT_EQ(log.LastLine().rfind(c.m_Logged, 0), 0u) << c.m_Logged << "\n" << log.Text();
        }
        else
            EXPECT_EQ(log.Text(), "");
        // Only a load that did not throw goes on to ask for a part.
        if (!thrown.empty())
            continue;
        // A part the file lacks, asked for by a screen.
        bank.m_FileName = "sound.xml";
        Tests::CLogCapture asked;
        // The exception carries only the short message. The longer line with the file goes to the
        // log.
        EXPECT_EQ(Tests::ThrownMessage([&] { bank.GetPart("menu"); }), "Can't find sound part 'menu'");
        EXPECT_TRUE(asked.Contains("Sound::CSampleBank::GetPart(...) : FAILED : " + file +
                                   " : Can't find sound part 'menu'"))
            << asked.Text();
    }
}

TEST(ValueLists, ParsesEntriesAndRangesAndRefusesBadText)
{
    const struct
    {
        // Spaces and tabs around values are allowed. "a/b" is a range, and a lone value is a range
        // of one. A bare "-" reads as minus zero, and "12." reads as 12.
        const char* m_pText;
        std::vector<std::pair<float, float>> m_Expected;
    } valid[] = {
        {"100", {{100.0f, 100.0f}}},
        {"80,100", {{80.0f, 80.0f}, {100.0f, 100.0f}}},
        {" 0.5 / 1.5 ,\t3 ", {{0.5f, 1.5f}, {3.0f, 3.0f}}},
        {"-100/-50", {{-100.0f, -50.0f}}},
        {".5", {{0.5f, 0.5f}}},
        {"-", {{-0.0f, -0.0f}}},
        {"12.", {{12.0f, 12.0f}}},
    };
    for (const auto& c : valid)
    {
        CValueList list;
        ASSERT_NO_THROW(CSampleBank::ParseValueList(c.m_pText, list)) << c.m_pText;
        EXPECT_EQ(list.m_Entries, c.m_Expected) << c.m_pText;
    }
    // Each refused text throws a CException with an empty message. They cover empty input, leading
    // or trailing commas, a space between numbers, a three-part range, a half range, another
    // separator and a lone point.
    for (const char* text : {"", "50,", "1 2", "/5", "1/2/3", "1,,2", "1/", "abc", "1;2", ".", "1/2 3", ",1"})
    {
        CValueList list;
        try
        {
            CSampleBank::ParseValueList(text, list);
            ADD_FAILURE() << "accepted '" << text << "'";
        }
        catch (const CException& e)
        {
            EXPECT_STREQ(e.GetMessage().GetString(), "") << text;
        }
    }
    // A list read twice accumulates.
    CValueList list;
    CSampleBank::ParseValueList("1", list);
    CSampleBank::ParseValueList("2/3", list);
    // Parsing into the same list appends to it: "1" and then "2/3" give two entries.
    EXPECT_EQ(list.m_Entries.size(), 2u);
}

TEST(ValueLists, PickValueDrawsEntriesAndRangesFromTheGenerator)
{
    CRandom random(1234);
    // An empty list returns the default it was built with, here 7.
    CValueList empty(7.0f);
    EXPECT_EQ(CSampleBank::PickValue(empty, random), 7.0f);

    // One entry needs no draw.
    CValueList single;
    CSampleBank::ParseValueList("42", single);
    CRandom untouched(99);
    CRandom reference(99);
    EXPECT_EQ(CSampleBank::PickValue(single, untouched), 42.0f);
    // Both generators give the same next value, which shows that picking the single entry drew
    // nothing.
    EXPECT_EQ(untouched.Next(), reference.Next());

    CValueList pair;
    CSampleBank::ParseValueList("80,100", pair);
    int eighty = 0;
    // With two entries, each is drawn about half the time, so 2000 draws give 80 close to 1000
    // times. The test accepts any count from 851 to 1149.
    for (int i = 0; i < 2000; ++i)
    {
        const float value = CSampleBank::PickValue(pair, random);
        ASSERT_TRUE(value == 80.0f || value == 100.0f);
        eighty += value == 80.0f;
    }
    EXPECT_GT(eighty, 850);
    EXPECT_LT(eighty, 1150);

    // A seeded generator gives the same sequence: the entry by Next() % count, then the range.
    CValueList ranges;
    CSampleBank::ParseValueList("50/100, 0/1", ranges);
    CRandom a(7);
    CRandom b(7);
    for (int i = 0; i < 50; ++i)
    {
        // b replays the draw: Next() % 2 picks the entry, then one NextFloatRange call draws
        // within that entry's range. This keeps a and b in step over all 50 picks.
        const uint32_t index = b.Next() % 2;
        const float expected = index == 0 ? b.NextFloatRange(50.0f, 100.0f) : b.NextFloatRange(0.0f, 1.0f);
        const float value = CSampleBank::PickValue(ranges, a);
        EXPECT_EQ(value, expected);
        EXPECT_TRUE(index == 0 ? value >= 50.0f && value <= 100.0f : value >= 0.0f && value <= 1.0f);
    }
}

// The fader draws on the mixing thread: the bank has a generator of its own, so those draws never
// touch the process-wide one the game draws from on the main thread.
TEST(ValueLists, ABankDrawsFromItsOwnGeneratorNotTheProcesssOne)
{
    CSampleBank bank(nullptr);
    // A copy of the process generator is taken before the bank draws. If the bank drew from the
    // process generator, the two sequences would differ below.
    CRandom reference = CRandom::GetInstance();
    CValueList pair;
    CSampleBank::ParseValueList("1/2, 3/4", pair);
    for (int i = 0; i < 100; ++i)
        bank.PickValue(pair);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(CRandom::GetInstance().Next(), reference.Next());
}

class SoundBankParts : public Tests::CSoundManagerFixture
{
protected:
    void SetUp() override
    {
        CSoundManagerFixture::SetUp();
        m_pBank = std::make_unique<CSampleBank>(m_pManager);
        m_pBank->m_FolderPrefix = "ogg/";
    }
    void TearDown() override
    {
        // The bank is cleared and destroyed before the base TearDown calls Done on the manager.
        m_pBank->Clear();
        m_pBank.reset();
        CSoundManagerFixture::TearDown();
    }
    std::unique_ptr<CSampleBank> m_pBank;
};

TEST_F(SoundBankParts, HandlesShareOneLocalManagerUntilAllAreReleased)
{
    ASSERT_EQ(LoadDocument(*m_pBank, Doc(Part("common", "<sample id='s' file='s.ogg' channels='2'/>"))), "");
    // Two handles to one part share a single local manager.
    ref_ptr<CSampleBankPart> first = m_pBank->GetPart("common");
    ref_ptr<CSampleBankPart> second = m_pBank->GetPart("common");
    EXPECT_EQ(first->GetLocalManager(), second->GetLocalManager());
    // Three loads through two handles leave two uses of the sample and two acquisitions in the
    // shared manager.
    first->LoadSamples();
    second->LoadSamples();
    first->LoadSamples();
    EXPECT_EQ(Samples()->GetSampleUseCount("ogg/s.ogg"), 2);
    CSampleLocalManager* shared = first->GetLocalManager();
    EXPECT_EQ(shared->GetAcquiredObjects().size(), 2u);
    // Dropping one handle keeps the uses. Dropping the last handle gives every use back.
    first = nullptr;
    EXPECT_EQ(Samples()->GetSampleUseCount("ogg/s.ogg"), 2);
    second = nullptr;
    EXPECT_EQ(Samples()->GetSampleCount(), 0);
    // A handle taken after that gets a local manager again, with nothing acquired.
    ref_ptr<CSampleBankPart> third = m_pBank->GetPart("common");
    EXPECT_TRUE(third->GetLocalManager());
    EXPECT_EQ(third->GetLocalManager()->GetAcquiredObjects().size(), 0u);

    try
    {
        m_pBank->GetPart("missing");
        FAIL();
    }
    catch (const CException& e)
    {
        EXPECT_STREQ(e.GetMessage().GetString(), "Can't find sound part 'missing'");
    }
}

TEST_F(SoundBankParts, EffectsPlayWithDrawnVolumeAndClampedPan)
{
    ASSERT_EQ(LoadDocument(*m_pBank,
                           Doc(Part("common", "<sample id='left' file='left' pan='-100' volume='50' channels='2'"
                                              " delay='0.25' music_fade_duration='3'/>"))),
              "");
    ref_ptr<CSampleBankPart> part = m_pBank->GetPart("common");
    part->LoadSamples();
    // The sample is found by its decoder text: the prefix plus the file, with no extension.
    Tests::CScriptedSample* impl = m_Driver.Find("ogg/left");
    ASSERT_NE(impl, nullptr);
    // delay becomes the step before the file, and music_fade_duration becomes the minimum duration
    // after it.
    EXPECT_EQ(impl->m_Decoders, (std::vector<std::string>{"delay 0.250000", "file ogg/left", "min 3.000000"}));
    EXPECT_EQ(impl->GetVoiceCount(), 2);
    EXPECT_FALSE(part->IsFXPlaying("left"));
    part->PlayFX("left");
    EXPECT_TRUE(part->IsFXPlaying("left"));
    // The part's pan -100 and volume 50 reach the voice as -1.0 and 0.5.
    EXPECT_EQ(impl->Voice(0)->GetPlayParams().m_fPan, -1.0f);
    EXPECT_EQ(impl->Voice(0)->GetPlayParams().m_fVolume, 0.5f);
    EXPECT_EQ(impl->Voice(0)->GetPlayParams().m_bLoop, 0u);
    // The call's volume of 0.5 gives 0.25 against the sample's 0.5, and its pan of -0.5 leaves the
    // pan at -1.0 rather than going below. The play is expected on voice 1, the first voice not
    // playing.
    part->PlayFXEx("left", 1.5f, 0.5f, -0.5f, false, 0, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(impl->Voice(1)->GetPlayParams().m_fPan, -1.0f);
    EXPECT_EQ(impl->Voice(1)->GetPlayParams().m_fVolume, 0.25f);
    EXPECT_EQ(impl->Voice(1)->GetPlayParams().m_fFrequency, 1.5f);
    part->StopFX("left");
    EXPECT_FALSE(part->IsFXPlaying("left"));
    // After StopFX both voices are stopped, so the looped play lands on voice 0.
    part->PlayFXLooped("left");
    EXPECT_EQ(impl->Voice(0)->GetPlayParams().m_bLoop, 1u);
    EXPECT_EQ(impl->Voice(0)->GetPlayParams().m_fPan, 0.0f);
    // Every effect operation ran under the driver lock and left it.
    EXPECT_EQ(m_Driver.m_nLockDepth, 0);
    // The calls above took the lock at least five times.
    EXPECT_GE(m_Driver.m_nLocks, 5);

    try
    {
        // An unknown id throws, and the lock depth is still zero afterwards.
        part->PlayFX("right");
        FAIL();
    }
    catch (const CException& e)
    {
        EXPECT_STREQ(e.GetMessage().GetString(), "Can't find FX by id = 'right'");
    }
    EXPECT_EQ(m_Driver.m_nLockDepth, 0);
}

// An effect whose sample is gone (never loaded through this handle, or no driver made it) is
// refused with the part and the id instead of being played through a null sample.
TEST_F(SoundBankParts, OperationsOnAGoneSampleThrowNamingPartAndId)
{
    ASSERT_EQ(LoadDocument(*m_pBank, Doc(Part("game", "<sample id='pop' file='pop'/><music id='tune' file='tune'/>"))),
              "");
    // LoadSamples is never called, so this handle holds no sample for either id.
    ref_ptr<CSampleBankPart> part = m_pBank->GetPart("game");
    const std::string expectedFX = "Sound part 'game' has no loaded sample for id 'pop'";
    // Returns the CException message, or "" when the call returns normally.
    const auto message = [](auto call) -> std::string {
        try
        {
            call();
        }
        catch (const CException& e)
        {
            return e.GetMessage().GetString();
        }
        return "";
    };
    EXPECT_EQ(message([&] { part->PlayFX("pop"); }), expectedFX);
    EXPECT_EQ(message([&] { part->PlayFXLooped("pop"); }), expectedFX);
    EXPECT_EQ(message([&] { part->StopFX("pop"); }), expectedFX);
    EXPECT_EQ(message([&] { part->IsFXPlaying("pop"); }), expectedFX);
    EXPECT_EQ(message([&] { part->PlayMusic("tune", 0.0); }), "Sound part 'game' has no loaded sample for id 'tune'");
    // An unknown music id gives the lookup message instead of the part message.
    EXPECT_EQ(message([&] { part->PlayMusic("other", 0.0); }), "Can't find Music by id = 'other'");
    EXPECT_EQ(m_Driver.m_nLockDepth, 0);
}

TEST_F(SoundBankParts, MusicSamplesStartSilentAndPreloadRewinds)
{
    ASSERT_EQ(LoadDocument(*m_pBank, Doc(Part("common", "<music id='a' file='a' preload='1' delay='1'/><music id='b' file='b'/>"))),
              "");
    ref_ptr<CSampleBankPart> part = m_pBank->GetPart("common");
    // LoadSamples makes both music samples.
    part->LoadSamples();
    Tests::CScriptedSample* a = m_Driver.Find("ogg/a");
    ASSERT_NE(a, nullptr);
    // Music asks for zero voices, and SetVoices still makes one.
    EXPECT_EQ(a->m_nVoicesAsked, 0);
    EXPECT_EQ(a->m_nKind, SOUND_KIND_MUSIC);
    EXPECT_EQ(a->m_Decoders, (std::vector<std::string>{"delay 1.000000", "file ogg/a"}));
    // Music starts silent: its second factor is 0 once it is loaded.
    EXPECT_EQ(a->Voice(0)->GetFactor2(), 0.0f);
    // Only the preloaded 'a' is refilled from 0, and 'b' gets no refill.
    EXPECT_EQ(a->Voice(0)->m_Refills, (std::vector<uint32_t>{0}));
    EXPECT_TRUE(m_Driver.Find("ogg/b")->Voice(0)->m_Refills.empty());
}

TEST(SoundBankNoDriver, WithoutADriverNothingIsCreated)
{
    CSoundManager* manager = CSoundManager::GetInstance();
    // No driver is installed before Init.
    manager->SetDriver(nullptr);
    manager->Init();
    {
        CSampleBank bank(manager);
        ASSERT_EQ(LoadDocument(bank, Doc(Part("p", "<sample id='s' file='s'/><music id='m' file='m'/>"))), "");
        ref_ptr<CSampleBankPart> part = bank.GetPart("p");
        // With no driver, LoadSamples creates nothing and PlayFX then throws, while PlayMusic with
        // a null id and -1.0 returns normally.
        part->LoadSamples();
        EXPECT_EQ(manager->GetSampleManager()->GetSampleCount(), 0);
        EXPECT_THROW(part->PlayFX("s"), CException);
        part->PlayMusic(nullptr, -1.0);
        // The bank is cleared inside the block, before the manager's Done.
        bank.Clear();
    }
    manager->Done();
}

} // namespace

TEST(SoundBankPartHook, EffectCallsOfAHookedPartReachTheHookWithTheirValues)
{
    // A part built on the recorder sends its effect calls to the recorder instead of to samples.
    SoundTest::CFXCallRecorder recorder;
    {
        ref_ptr<CSampleBankPart> part = new CSampleBankPart(&recorder);
        part->LoadSamples();
        part->PlayFX("one");
        // PlayFX passes frequency 1, volume 1, pan 0 and no loop.
        EXPECT_EQ(recorder.lastPlay.frequency, 1.0f);
        EXPECT_EQ(recorder.lastPlay.volume, 1.0f);
        EXPECT_EQ(recorder.lastPlay.pan, 0.0f);
        EXPECT_FALSE(recorder.lastPlay.loop);
        // The values given to PlayFXEx, pan -0.5 included, reach the recorder unchanged.
        part->PlayFXEx("two", 0.5f, 0.25f, -0.5f, false, 0, 1.0f, 1.0f, 1.0f);
        EXPECT_EQ(recorder.lastPlay.frequency, 0.5f);
        EXPECT_EQ(recorder.lastPlay.volume, 0.25f);
        EXPECT_EQ(recorder.lastPlay.pan, -0.5f);
        part->PlayFXLooped("three");
        EXPECT_TRUE(recorder.lastPlay.loop);
        // The recorder reports the looped effect as playing until StopFX.
        EXPECT_TRUE(part->IsFXPlaying("three"));
        part->StopFX("three");
        EXPECT_FALSE(part->IsFXPlaying("three"));
        part->PlayMusic("music", 0.0);
    }
    // PlayMusic adds nothing to the recorded calls, and each IsFXPlaying call is recorded as
    // "playing?".
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"play one", "play two", "loop three", "playing? three",
                                                         "stop three", "playing? three"}));
}
