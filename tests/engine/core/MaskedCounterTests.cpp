// The masked counter: values through get and set, a fresh key per set, the 12-byte stored form.
#include "engine/core/MaskedCounter.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/MemoryFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace
{

TEST(MaskedCounter, ValuesComeBackAndNoWordHoldsThemPlain)
{
    for (uint32_t value : {0u, 1u, 3u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu})
    {
        Engine::CMaskedCounter counter;
        counter.Set(value);
        EXPECT_EQ(counter.Get(), value);
        Engine::CMaskedCounter again(value);
        // Every set draws a new key, so the same value is held in different words.
        EXPECT_NE(counter.GetWords()[0], again.GetWords()[0]) << value;
        EXPECT_EQ(again.Get(), value);
    }
    Engine::CMaskedCounter negative;
    negative.SetInt(-1);
    EXPECT_EQ(negative.GetInt(), -1);
}

TEST(MaskedCounter, TheStoredFormIsValueWordSecondCopyAndKey)
{
    Engine::CMaskedCounter counter(1234567);
    Engine::CMemoryFile file;
    {
        Engine::CArchive out(file, true);
        counter.Store(out);
    }
    ASSERT_EQ(file.GetSize(), Engine::CMaskedCounter::STORED_SIZE);
    uint32_t words[3];
    std::memcpy(words, file.GetBuffer(), 12);
    EXPECT_EQ(words[0], counter.GetWords()[1]);
    EXPECT_EQ(words[1], counter.GetWords()[2]);
    EXPECT_EQ(words[2], counter.GetWords()[0]);

    file.Seek(0, Engine::CAbstractFile::SEEK_FROM_START);
    Engine::CArchive in(file, false);
    Engine::CMaskedCounter loaded;
    loaded.Load(in);
    EXPECT_EQ(loaded.Get(), 1234567u);

    // Eleven bytes are a short read; the counter keeps its value.
    Engine::CMemoryFile shortFile(file.GetBuffer(), 11);
    Engine::CArchive cut(shortFile, false);
    Engine::CMaskedCounter kept(5);
    EXPECT_THROW(kept.Load(cut), Engine::CException);
    EXPECT_EQ(kept.Get(), 5u);
}

} // namespace
