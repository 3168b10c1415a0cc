// Compression profile records: the current form written and read back, the quirks of the stored
// fields, the version gates of older records and the old six-word form.
#include "SprTestSupport.h"

#include "engine/core/Exception.h"
#include "animsdk/CompressionProfile.h"

#include <gtest/gtest.h>

namespace
{
using AnimSDK::CCompressionProfile;
using SprTest::CByteStream;
using SprTest::CRawWriter;

// Default-constructs the profile before loading (archive flag false), so any field the record
// lacks keeps its default value; the stream owns its own copy of the bytes.
CCompressionProfile ReadProfile(const SprTest::Bytes& bytes)
{
    CByteStream stream(bytes);
    Engine::CArchive archive(stream.File(), false);
    CCompressionProfile profile;
    profile.Serialize(archive);
    return profile;
}

// Serializes through the writer's archive, which is opened with flag true for storing, and returns
// everything written, chunk header included.
SprTest::Bytes WriteProfile(CCompressionProfile& profile)
{
    CRawWriter writer;
    profile.Serialize(writer.Archive());
    return writer.Take();
}

TEST(CompressionProfile, ANewProfileHasTheDefaults)
{
    const CCompressionProfile p;
    EXPECT_EQ(p.m_nID, 1001);
    EXPECT_EQ(p.m_nImageMethod, 5);
    EXPECT_EQ(p.m_nAlphaMethod, 8);
    EXPECT_EQ(p.m_nImageQuality, 75);
    EXPECT_EQ(p.m_nAlphaQuality, 75);
    EXPECT_EQ(p.m_nDXTVariant, 0);
    EXPECT_EQ(p.m_nPVRTC4Bits, 0);
    EXPECT_EQ(p.m_nFormatCode, 0);
    EXPECT_EQ(p.m_nAlphaBits, 8);
    EXPECT_EQ(p.m_nAlphaThreshold, 128);
    EXPECT_FALSE(p.m_bFlag);
    EXPECT_STREQ(p.m_Name.GetString(), "Default Profile");
    EXPECT_EQ(p.m_nFirstSize, 512);
    EXPECT_EQ(p.m_nSecondSize, 512);
    EXPECT_FALSE(p.m_bFirstFlag);
    EXPECT_TRUE(p.m_bSecondFlag);
    EXPECT_FALSE(p.m_bThirdFlag);
    EXPECT_EQ(p.m_nColourDither, 1);
    EXPECT_EQ(p.m_nAlphaDither, 0);
}

// Every field gets a non-default value, so a field that is written in the wrong slot or left out
// changes the bytes.
TEST(CompressionProfile, TheCurrentRecordIsLaidOutFieldByField)
{
    CCompressionProfile p;
    p.m_Name = "Hi";
    p.m_nFirstSize = 256;
    p.m_nSecondSize = 128;
    p.m_nImageMethod = 17;
    p.m_nAlphaMethod = 7;
    p.m_nImageQuality = 90;
    p.m_nAlphaQuality = 60;
    p.m_nDXTVariant = 4;
    p.m_nPVRTC4Bits = 1;
    p.m_nAlphaBits = 4;
    p.m_nAlphaThreshold = 100;
    p.m_bFlag = true;
    p.m_nColourDither = 2;
    p.m_nAlphaDither = 1;
    p.m_nFormatCode = 6;
    p.m_bFirstFlag = true;
    p.m_bSecondFlag = false;
    p.m_bThirdFlag = true;

    CRawWriter expected;
    // This size word is the real body length, 59 bytes, with its terms in write order: the name,
    // eight dwords, two words, the bool and four dwords. Unlike the hand-made records, this one is
    // compared byte for byte.
    expected.ChunkHeader(0x1001, 0x1019, 1 + 2 + 8 * 4 + 2 + 2 + 4 + 4 * 4);
    expected.String("Hi");
    // The stored order is not the declaration order: both sizes come first, then the methods, the
    // qualities, the DXT variant and the PVRTC4 bits.
    for (uint32_t value : {256u, 128u, 17u, 7u, 90u, 60u, 4u, 1u})
        expected.DWord(value);
    expected.Word(4);
    expected.Word(101); // the threshold plus one
    expected.Bool(true);
    for (uint32_t value : {2u, 1u, 6u})
        expected.DWord(value);
    // The value is 1 for the first flag, 2 for a false second flag and 4 for the third flag.
    expected.DWord(1 | 2 | 4); // the second flag is stored inverted
    EXPECT_EQ(WriteProfile(p), expected.Take());

    // Reading the written bytes back must restore every field, including the threshold's plus-one
    // and the inverted flag.
    const CCompressionProfile back = ReadProfile(WriteProfile(p));
    EXPECT_STREQ(back.m_Name.GetString(), "Hi");
    EXPECT_EQ(back.m_nFirstSize, 256);
    EXPECT_EQ(back.m_nSecondSize, 128);
    EXPECT_EQ(back.m_nImageMethod, 17);
    EXPECT_EQ(back.m_nAlphaMethod, 7);
    EXPECT_EQ(back.m_nImageQuality, 90);
    EXPECT_EQ(back.m_nAlphaQuality, 60);
    EXPECT_EQ(back.m_nDXTVariant, 4);
    EXPECT_EQ(back.m_nPVRTC4Bits, 1);
    EXPECT_EQ(back.m_nAlphaBits, 4);
    EXPECT_EQ(back.m_nAlphaThreshold, 100);
    EXPECT_TRUE(back.m_bFlag);
    EXPECT_EQ(back.m_nColourDither, 2);
    EXPECT_EQ(back.m_nAlphaDither, 1);
    EXPECT_EQ(back.m_nFormatCode, 6);
    EXPECT_TRUE(back.m_bFirstFlag);
    EXPECT_FALSE(back.m_bSecondFlag);
    EXPECT_TRUE(back.m_bThirdFlag);
}

// A record of the current form with the given method, threshold word and flags word.
SprTest::Bytes CurrentRecord(uint32_t imageMethod, uint16_t thresholdWord, uint32_t flags)
{
    // The header's size word is left 0 because the reader ignores it. Every other field is its
    // default except the name, so each case varies only the three words under test.
    CRawWriter w;
    w.ChunkHeader(0x1001, 0x1019);
    w.String("P");
    for (uint32_t value : {512u, 512u, imageMethod, 8u, 75u, 75u, 0u, 0u})
        w.DWord(value);
    w.Word(8);
    w.Word(thresholdWord);
    w.Bool(false);
    for (uint32_t value : {1u, 0u, 0u, flags})
        w.DWord(value);
    return w.Take();
}

// Each row gives the stored words and the values they must read as; for example, a threshold word
// of 256 reads as 255, and a method word of 14 reads as 10.
TEST(CompressionProfile, StoredWordsReadByTheirRules)
{
    const struct
    {
        uint32_t m_nMethodWord;
        uint16_t m_nThresholdWord;
        uint32_t m_nFlagsWord;
        int m_nMethod;
        int m_nThreshold;
        bool m_bFirst, m_bSecond, m_bThird;
    } cases[] = {
        // The threshold is stored plus one; a stored 0 is the default 128.
        {5, 0, 0, 5, 128, false, true, false},
        {5, 1, 0, 5, 0, false, true, false},
        {5, 101, 0, 5, 100, false, true, false},
        {5, 256, 0, 5, 255, false, true, false},
        // Methods 10 to 14 are the DDS method.
        {9, 129, 0, 9, 128, false, true, false},
        {10, 129, 0, 10, 128, false, true, false},
        {11, 129, 0, 10, 128, false, true, false},
        {14, 129, 0, 10, 128, false, true, false},
        {15, 129, 0, 15, 128, false, true, false},
        // Bit 1 set means the second flag is clear.
        {5, 129, 1, 5, 128, true, true, false},
        {5, 129, 2, 5, 128, false, false, false},
        {5, 129, 4, 5, 128, false, true, true},
        {5, 129, 7, 5, 128, true, false, true},
    };
    for (const auto& c : cases)
    {
        // The trace names the failing row, since every row runs inside one test.
        SCOPED_TRACE(testing::Message() << "method " << c.m_nMethodWord << " threshold word " << c.m_nThresholdWord
                                        << " flags " << c.m_nFlagsWord);
        const CCompressionProfile p = ReadProfile(CurrentRecord(c.m_nMethodWord, c.m_nThresholdWord, c.m_nFlagsWord));
        EXPECT_EQ(p.m_nImageMethod, c.m_nMethod);
        EXPECT_EQ(p.m_nAlphaThreshold, c.m_nThreshold);
        EXPECT_EQ(p.m_bFirstFlag, c.m_bFirst);
        EXPECT_EQ(p.m_bSecondFlag, c.m_bSecond);
        EXPECT_EQ(p.m_bThirdFlag, c.m_bThird);
    }
}

// An older record: fields from the version's gates only.
SprTest::Bytes OlderRecord(uint32_t version)
{
    // Gates by version: the name from 0x1017, the PVRTC4 dword from 0x1019, the two dithers and
    // the format code from 0x1018, and the flags word from 0x1016. The rest is present in every
    // version.
    CRawWriter w;
    w.ChunkHeader(0x1001, version);
    if (version >= 0x1017)
        w.String("Old");
    for (uint32_t value : {300u, 200u, 3u, 7u, 80u, 70u, 2u})
        w.DWord(value);
    if (version >= 0x1019)
        w.DWord(1);
    w.Word(6);
    // Threshold word 51, read back as 50.
    w.Word(51);
    w.Bool(true);
    if (version >= 0x1018)
        for (uint32_t value : {2u, 2u, 4u})
            w.DWord(value);
    if (version >= 0x1016)
        w.DWord(1 | 2 | 4);
    return w.Take();
}

TEST(CompressionProfile, OlderRecordsKeepTheDefaultsOfWhatTheyLack)
{
    // 0x1015 has none of the gated fields, and each later version adds one gate, up to the current
    // 0x1019.
    for (uint32_t version : {0x1015u, 0x1016u, 0x1017u, 0x1018u, 0x1019u})
    {
        SCOPED_TRACE(testing::Message() << std::hex << "version 0x" << version);
        // Start from a profile whose flags are not the defaults: reading sets them first.
        CByteStream stream(OlderRecord(version));
        Engine::CArchive archive(stream.File(), false);
        CCompressionProfile p;
        // For 0x1015, which has no flags word, the expectations below are the defaults (first
        // false, second true, third false). This shows that reading resets the flags before the
        // gates rather than leaving these values.
        p.m_bFirstFlag = true;
        p.m_bSecondFlag = false;
        p.m_bThirdFlag = true;
        p.Serialize(archive);
        // Reading must end exactly at the end of the record; a gate read at the wrong version
        // would leave bytes over or run short.
        EXPECT_EQ(stream.File().Tell(), stream.File().GetSize());

        EXPECT_STREQ(p.m_Name.GetString(), version >= 0x1017 ? "Old" : "Default Profile");
        EXPECT_EQ(p.m_nFirstSize, 300);
        EXPECT_EQ(p.m_nSecondSize, 200);
        EXPECT_EQ(p.m_nImageMethod, 3);
        EXPECT_EQ(p.m_nAlphaMethod, 7);
        EXPECT_EQ(p.m_nImageQuality, 80);
        EXPECT_EQ(p.m_nAlphaQuality, 70);
        EXPECT_EQ(p.m_nDXTVariant, 2);
        EXPECT_EQ(p.m_nPVRTC4Bits, version >= 0x1019 ? 1 : 0);
        EXPECT_EQ(p.m_nAlphaBits, 6);
        EXPECT_EQ(p.m_nAlphaThreshold, 50);
        EXPECT_TRUE(p.m_bFlag);
        EXPECT_EQ(p.m_nColourDither, version >= 0x1018 ? 2 : 1);
        EXPECT_EQ(p.m_nAlphaDither, version >= 0x1018 ? 2 : 0);
        EXPECT_EQ(p.m_nFormatCode, version >= 0x1018 ? 4 : 0);
        const bool flagged = version >= 0x1016;
        EXPECT_EQ(p.m_bFirstFlag, flagged);
        EXPECT_EQ(p.m_bSecondFlag, !flagged);
        EXPECT_EQ(p.m_bThirdFlag, flagged);
    }
}

// Chunk id 0xE071, version 1, holds in order the id, the second size, the first size, the alpha
// bits, the image method and the alpha method; the read consumes all six dwords.
TEST(CompressionProfile, TheOldFormHoldsSixWordsWithTheSizesSwapped)
{
    CRawWriter w;
    w.ChunkHeader(0xE071, 1);
    for (uint32_t value : {1234u, 64u, 128u, 4u, 2u, 9u})
        w.DWord(value);
    CByteStream stream(w.Take());
    Engine::CArchive archive(stream.File(), false);
    CCompressionProfile p;
    p.Serialize(archive);
    EXPECT_EQ(stream.File().Tell(), stream.File().GetSize());
    EXPECT_EQ(p.m_nID, 1234);
    EXPECT_EQ(p.m_nSecondSize, 64);
    EXPECT_EQ(p.m_nFirstSize, 128);
    EXPECT_EQ(p.m_nAlphaBits, 4);
    EXPECT_EQ(p.m_nImageMethod, 2);
    EXPECT_EQ(p.m_nAlphaMethod, 9);
    // Everything else keeps its default.
    EXPECT_EQ(p.m_nImageQuality, 75);
    EXPECT_EQ(p.m_nAlphaThreshold, 128);
    EXPECT_STREQ(p.m_Name.GetString(), "Default Profile");
}

TEST(CompressionProfile, AnotherChunkIdIsNotSupported)
{
    CRawWriter w;
    w.ChunkHeader(0x1002, 0x1019);
    w.DWord(0);
    try
    {
        // The id 0x1002 is rejected by throwing Engine::CException; reaching FAIL means nothing
        // was thrown.
        ReadProfile(w.Take());
        FAIL() << "no exception";
    }
    catch (const Engine::CException& error)
    {
        EXPECT_STREQ(error.GetMessage().GetString(), "File Format not Supported");
    }
}

TEST(CompressionProfile, ATruncatedRecordIsAShortRead)
{
    SprTest::Bytes bytes = CurrentRecord(5, 129, 0);
    // Dropping 3 bytes leaves 1 of the 4 bytes of the final flags dword, which the message below
    // reports as 1 read out of 4.
    bytes.resize(bytes.size() - 3);
    try
    {
        ReadProfile(bytes);
        FAIL() << "no exception";
    }
    catch (const Engine::CException& error)
    {
        EXPECT_STREQ(error.GetMessage().GetString(), "Archive serialization error: Cannot read 4 bytes, 1 readed");
    }
}

} // namespace
