// The player profile: its starting values, the two resets, the stored record byte by byte and a
// record cut short.
#include "game/field/PlayerProfile.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/MemoryFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using Engine::CArchive;
using Engine::CMemoryFile;

namespace
{

// The progress values the tests compare. Bonus kinds 0 and 15 and hint 5 serve as samples of their
// arrays.
struct SProgress
{
    int pack, level, lives, score, completion, bonus0, bonus15;
    bool hint5;
    double time5;
};

SProgress Read(const CPlayerProfile& p)
{
    return {p.GetPackIndex(), p.GetLevelIndex(), p.GetLives(),      p.GetScore(),     p.GetCompletion(),
            p.GetSuperBonus(0), p.GetSuperBonus(15), p.m_HintShown[5], p.m_HintTimes[5]};
}

// Sets every field to a value that differs from a new profile's, so a reset or load that leaves a
// field alone shows up in the comparison.
void Fill(CPlayerProfile& p)
{
    p.SetPackIndex(2);
    p.SetLevelIndex(7);
    p.SetLives(5);
    p.SetScore(12345);
    p.SetCompletion(4);
    for (int k = 0; k < CPlayerProfile::SUPER_BONUS_KINDS; ++k)
        p.SetSuperBonus(k, 10 + k);
    p.m_HintShown[5] = true;
    p.m_HintTimes[5] = 2.5;
}

// Serializes the profile in write mode into a memory file and copies the bytes out. LoadFrom
// passes the same second argument, 0, for reading.
std::string Store(CPlayerProfile& p)
{
    CMemoryFile file;
    CArchive archive(file, true);
    p.Serialize(archive, 0);
    return std::string(reinterpret_cast<const char*>(file.GetBuffer()), static_cast<size_t>(file.GetSize()));
}

// The string is taken by value, so the memory file reads from this function's own copy of the
// bytes.
void LoadFrom(std::string bytes, CPlayerProfile& p)
{
    CMemoryFile file(bytes.data(), static_cast<int>(bytes.size()));
    CArchive archive(file, false);
    p.Serialize(archive, 0);
}

// Writes v least significant byte first, so 2 becomes the bytes 02 00 00 00.
void PutWord(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Writes a counter's words in the order the profile stores them: word 1, then word 2, then word 0
// as the key.
void PutCounter(std::string& out, const Engine::CMaskedCounter& c)
{
    PutWord(out, c.GetWords()[1]);
    PutWord(out, c.GetWords()[2]);
    PutWord(out, c.GetWords()[0]);
}

uint32_t Word(const std::string& bytes, size_t at)
{
    uint32_t v = 0;
    // Builds the value from the highest byte down, so the bytes 02 00 00 00 give 2.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<uint8_t>(bytes[at + size_t(i)]);
    return v;
}

// The counter stored at `at` (12 bytes in the order value word, second copy, key).
uint32_t StoredCounter(const std::string& bytes, size_t at)
{
    // The value word XOR the key at offset 8 gives the plain count.
    return Word(bytes, at) ^ Word(bytes, at + 8);
}

TEST(PlayerProfile, ANewProfileStartsAtPackZeroWithThreeLivesAndNoCompletion)
{
    CPlayerProfile p;
    const SProgress s = Read(p);
    EXPECT_EQ(s.pack, 0);
    EXPECT_EQ(s.level, 0);
    EXPECT_EQ(s.lives, 3);
    EXPECT_EQ(s.score, 0);
    EXPECT_EQ(s.completion, 0);
    EXPECT_EQ(s.bonus0, 0);
    EXPECT_EQ(s.bonus15, 0);
    EXPECT_FALSE(s.hint5);
    EXPECT_TRUE(p.GetName().IsEmpty());
}

TEST(PlayerProfile, ResetsSetTheirCountersAndKeepTheRest)
{
    struct SCase
    {
        const char* what;
        int pack; // pack index before the reset
        void (*reset)(CPlayerProfile&);
        SProgress expected;
    };
    // Both resets set level, score and bonuses to 0 and lives to 3. ResetProgress also sets pack
    // to 0; its first argument also clears hint 5's flag and time, and its second sets completion
    // to 1. ResetGameOver keeps the pack, the hints and the completion.
    const SCase cases[] = {
        {"progress (0, 0)", 2, [](CPlayerProfile& p) { p.ResetProgress(false, false); }, {0, 0, 3, 0, 4, 0, 0, true, 2.5}},
        {"progress (1, 0)", 2, [](CPlayerProfile& p) { p.ResetProgress(true, false); }, {0, 0, 3, 0, 4, 0, 0, false, 0.0}},
        {"progress (0, 1)", 2, [](CPlayerProfile& p) { p.ResetProgress(false, true); }, {0, 0, 3, 0, 1, 0, 0, true, 2.5}},
        {"progress (1, 1)", 2, [](CPlayerProfile& p) { p.ResetProgress(true, true); }, {0, 0, 3, 0, 1, 0, 0, false, 0.0}},
        {"game over at pack 2", 2, [](CPlayerProfile& p) { p.ResetGameOver(); }, {2, 0, 3, 0, 4, 0, 0, true, 2.5}},
        {"game over at pack 0", 0, [](CPlayerProfile& p) { p.ResetGameOver(); }, {0, 0, 3, 0, 4, 0, 0, true, 2.5}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        CPlayerProfile p;
        Fill(p);
        // The pack index is set after Fill so that the game-over cases can start from pack 2 or
        // pack 0.
        p.SetPackIndex(c.pack);
        c.reset(p);
        const SProgress s = Read(p);
        EXPECT_EQ(s.pack, c.expected.pack);
        EXPECT_EQ(s.level, c.expected.level);
        EXPECT_EQ(s.lives, c.expected.lives);
        EXPECT_EQ(s.score, c.expected.score);
        EXPECT_EQ(s.completion, c.expected.completion);
        EXPECT_EQ(s.bonus0, c.expected.bonus0);
        EXPECT_EQ(s.bonus15, c.expected.bonus15);
        EXPECT_EQ(s.hint5, c.expected.hint5);
        EXPECT_EQ(s.time5, c.expected.time5);
    }
}

TEST(PlayerProfile, SuperBonusCountersOutsideTheSixteenThrow)
{
    CPlayerProfile p;
    // Valid kinds are 0 to 15. One below and one above that range both throw, on get and on set.
    for (int kind : {-1, 16})
    {
        EXPECT_THROW(p.GetSuperBonus(kind), Engine::CException) << kind;
        EXPECT_THROW(p.SetSuperBonus(kind, 1), Engine::CException) << kind;
    }
}

TEST(PlayerProfile, TheRecordStoresPackLivesLevelScoreBonusesHintsAndCompletionLast)
{
    CPlayerProfile p;
    p.SetName("Ann");
    Fill(p);
    const std::string bytes = Store(p);
    // The name is stored as one length byte followed by its three characters.
    const size_t counters = 1 + 3;
    // The record is 4 name bytes, four counters of 12, sixteen bonus counters of 12, 64 hint
    // flags, 64 hint times of 8 and the completion counter of 12: 832 bytes.
    ASSERT_EQ(bytes.size(), counters + 4 * 12 + 16 * 12 + 64 + 64 * 8 + 12);
    EXPECT_EQ(bytes.substr(0, counters), std::string("\x03" "Ann", 4));
    EXPECT_EQ(StoredCounter(bytes, counters + 0), 2u);      // pack
    EXPECT_EQ(StoredCounter(bytes, counters + 12), 5u);     // lives
    EXPECT_EQ(StoredCounter(bytes, counters + 24), 7u);     // level
    EXPECT_EQ(StoredCounter(bytes, counters + 36), 12345u); // score
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(StoredCounter(bytes, counters + 48 + size_t(k) * 12), uint32_t(10 + k)) << k;
    // Hint flags start at 4 + 48 + 192 = 244, one byte each. The times follow them as raw 8-byte
    // doubles.
    const size_t hints = counters + 48 + 192;
    for (int h = 0; h < 64; ++h)
        EXPECT_EQ(bytes[hints + size_t(h)], h == 5 ? 1 : 0) << h;
    double time = 0;
    std::memcpy(&time, bytes.data() + hints + 64 + 5 * 8, 8);
    EXPECT_EQ(time, 2.5);
    EXPECT_EQ(StoredCounter(bytes, bytes.size() - 12), 4u); // completion

    // A record whose counters are written in member order reads lives and level swapped.
    std::string memberOrder = bytes.substr(0, counters);
    // Each counter is written with its own key, and the record carries that key, so these counters
    // decode like the stored ones.
    Engine::CMaskedCounter pack(2), level(7), lives(5), score(12345);
    for (const Engine::CMaskedCounter* c : {&pack, &level, &lives, &score})
        PutCounter(memberOrder, *c);
    // The rest of the record, from the bonuses on, is kept unchanged.
    memberOrder += bytes.substr(counters + 48);
    CPlayerProfile swapped;
    LoadFrom(memberOrder, swapped);
    // Written as pack, level, lives, score but read as pack, lives, level, score, the 7 lands in
    // lives and the 5 in level.
    EXPECT_EQ(swapped.GetLives(), 7);
    EXPECT_EQ(swapped.GetLevelIndex(), 5);
}

TEST(PlayerProfile, ARoundTripKeepsEverythingButTheHintTimes)
{
    CPlayerProfile p;
    p.SetName("Bob");
    Fill(p);
    CPlayerProfile q;
    LoadFrom(Store(p), q);
    EXPECT_EQ(std::string(q.GetName().GetString()), "Bob");
    const SProgress s = Read(q);
    EXPECT_EQ(s.pack, 2);
    EXPECT_EQ(s.level, 7);
    EXPECT_EQ(s.lives, 5);
    EXPECT_EQ(s.score, 12345);
    EXPECT_EQ(s.completion, 4);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(q.GetSuperBonus(k), 10 + k);
    EXPECT_TRUE(q.m_HintShown[5]);
    EXPECT_FALSE(q.m_HintShown[6]);
    // The record holds 2.5 for hint 5, yet every loaded hint time is 0.
    for (double t : q.m_HintTimes)
        EXPECT_EQ(t, 0.0);
}

TEST(PlayerProfile, ARecordCutShortThrowsTheArchiveMessageAndChangesNothing)
{
    CPlayerProfile p;
    p.SetName("Cy");
    Fill(p);
    const std::string bytes = Store(p);
    // The cuts fall in an empty record, inside the name (3 of its 4 bytes), inside the lives
    // counter (bytes 16 to 27), and one byte short of the end inside the completion counter.
    for (size_t cut : {size_t(0), size_t(3), size_t(20), bytes.size() - 1})
    {
        CPlayerProfile q;
        q.SetName("Keep");
        q.SetScore(99);
        try
        {
            LoadFrom(bytes.substr(0, cut), q);
            ADD_FAILURE() << "no exception at " << cut;
        }
        catch (const Engine::CException& e)
        {
            EXPECT_NE(std::string(e.GetMessage().GetString()).find("Archive serialization error: Cannot read"),
                      std::string::npos)
                << e.GetMessage().GetString();
        }
        // Name and score stay as they were even after the last cut, where every earlier field was
        // readable. So no field is assigned before the whole record has been read.
        EXPECT_EQ(std::string(q.GetName().GetString()), "Keep") << cut;
        EXPECT_EQ(q.GetScore(), 99) << cut;
    }
}

} // namespace
