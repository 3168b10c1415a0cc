#pragma once
// The fixed numbers of two of the engine's file formats, shared by the readers in the engine and by
// the builders in tools/: the pak archive (index keystream and entry-byte substitution table) and
// the checksummed configuration file (its keystream and the table of its check value). They are a
// file format's constants, not a secret: anyone with the program can read them, and they only keep
// casual editors from changing the files by hand.
//
// Both formats scramble a run of bytes with the same kind of keystream: three 8-bit registers
// r, a and b; for each byte r = r + a, a = a + r, b = (a + b) ^ r, and the byte is XORed with b.
// XOR makes the same routine scramble and unscramble.

#include <cstddef>
#include <cstdint>

namespace Engine
{

// XORs `size` bytes with the keystream started from the registers (r, a, b).
void ApplyKeystream(uint8_t* data, size_t size, uint8_t r, uint8_t a, uint8_t b);

namespace PakFormat
{
// "QPAK" at offset 0.
constexpr char MAGIC[4] = {'Q', 'P', 'A', 'K'};
constexpr int HEADER_SIZE = 16;
constexpr int ENTRY_SIZE = 73;
constexpr int NAME_SIZE = 65; // zero-terminated within these bytes
constexpr int ENTRY_OFFSET_FIELD = 65;
constexpr int ENTRY_SIZE_FIELD = 69;
// The version the builder writes; readers log it and test nothing.
constexpr uint32_t VERSION = 0x00010000;

// Header flags.
constexpr uint32_t FLAG_SCRAMBLED_INDEX = 0x1;
constexpr uint32_t FLAG_SUBSTITUTED_BYTES = 0x2;

// Keystream of the index: r starts as the low byte of (index bytes - INDEX_KEY_BIAS).
constexpr uint8_t INDEX_KEY_BIAS = 0x5D;
constexpr uint8_t INDEX_KEY_A = 0x3B;
constexpr uint8_t INDEX_KEY_B = 0xC7;

// Scrambles or unscrambles an index of `size` bytes in place.
void ScrambleIndex(uint8_t* index, size_t size);

// A stored entry byte s reads as SUBSTITUTION[s]; the builder stores REVERSE_SUBSTITUTION[b] for b.
// Both tables have 256 entries.
extern const uint8_t* const SUBSTITUTION;
extern const uint8_t* const REVERSE_SUBSTITUTION;
} // namespace PakFormat

namespace ConfigFormat
{
// A file is at least the file ID, the version and the check value.
constexpr int MIN_FILE_SIZE = 12;
constexpr int CHECK_SIZE = 4;

constexpr uint8_t KEY_R = 0x91;
constexpr uint8_t KEY_A = 0x2F;
constexpr uint8_t KEY_B = 0x6A;

// Scrambles or unscrambles the bytes before the check value in place.
void Scramble(uint8_t* data, size_t size);

// The check value walks this table one word per data bit, lowest bit of each byte first,
// wrapping after the last word; every set bit XORs in the word it stands on.
constexpr int CHECK_TABLE_SIZE = 17;
extern const uint32_t CHECK_TABLE[CHECK_TABLE_SIZE];

// The check value of unscrambled bytes.
uint32_t ComputeCheck(const uint8_t* data, size_t size);
} // namespace ConfigFormat

} // namespace Engine
