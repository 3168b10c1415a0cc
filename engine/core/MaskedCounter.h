#pragma once
// A 32-bit counter held masked against memory editing: three words, a fresh random key, the value
// mixed with the key and a second copy mixed with the key another way. Every read and write goes
// through Get and Set; setting masks the value afresh with a new key. The stored form is 12 bytes,
// the words in the order value word, second copy, key.

#include <cstdint>

namespace Engine
{

class CArchive;

class CMaskedCounter
{
public:
    static constexpr int STORED_SIZE = 12;

    explicit CMaskedCounter(uint32_t value = 0) { Set(value); }

    uint32_t Get() const { return m_Words[1] ^ m_Words[0]; }
    void Set(uint32_t value);
    int32_t GetInt() const { return static_cast<int32_t>(Get()); }
    void SetInt(int32_t value) { Set(static_cast<uint32_t>(value)); }

    // Writes the 12 bytes, or reads them (the archive's messages on a short read).
    void Store(CArchive& archive) const;
    void Load(CArchive& archive);

    // The three words in memory order (key, value word, second copy).
    const uint32_t* GetWords() const { return m_Words; }

private:
    uint32_t m_Words[3];
};

} // namespace Engine
