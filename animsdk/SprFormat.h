#pragma once
// The numbers of the ".spr" sprite-library format, shared by the reader and writer of the
// AnimSDK document (AnimFile.cpp, AnimSprite.cpp, AnimBitmap.cpp, CompressionProfile.cpp) and the
// sprite-library builder (tools/sprbuild), which writes the outer wrapper the engine only reads.
//
// A file: magic, file version, one chunk the reader skips, the "spr" chunk header whose version is
// the sprite format version, then the library: chunk 0x1413 (profiles chunk, bitmaps), then the
// sprites chunk. All numbers little-endian; chunk headers are id, version, payload size.

#include <cstdint>

namespace SprFormat
{

// "anim" read as a little-endian word.
constexpr uint32_t FILE_MAGIC = 0x6D696E61;
// The newest file version the reader accepts.
constexpr uint32_t MAX_FILE_VERSION = 0x1018;
// "spr" and a zero byte.
constexpr uint32_t SPR_CHUNK_ID = 0x00727073;

// The library chunk and its versions: from LIBRARY_VERSION_PROFILES on the library has a
// profile list and every bitmap names its profile by id.
constexpr uint32_t LIBRARY_CHUNK_ID = 0x1413;
constexpr uint32_t LIBRARY_VERSION_PROFILES = 0x1002;
constexpr uint32_t LIBRARY_VERSION_WRITTEN = 0x1002;
constexpr uint32_t PROFILES_CHUNK_ID = 0xE140;
constexpr uint32_t PROFILES_CHUNK_VERSION = 0x1001;
constexpr uint32_t SPRITES_CHUNK_ID = 0x1100;
constexpr uint32_t SPRITES_CHUNK_VERSION = 0x1001;

// Sprite format versions above this one wrap every sprite and frame record in a chunk.
constexpr uint32_t SPRITE_VERSION_PLAIN_RECORDS = 0x1015;
// The oldest sprite format version the engine's writer produces (its records carry chunks).
constexpr uint32_t SPRITE_VERSION_CHUNKED = 0x1016;
constexpr uint32_t SPRITE_CHUNK_ID = 0x1202;
constexpr uint32_t SPRITE_CHUNK_VERSION = 0x101;
constexpr uint32_t FRAME_CHUNK_ID = 0xCCCC;
// Frame versions: 1 and below the grid form; 2 pieces; 3 adds the enabled flag and a reserved
// word per piece; 4 adds the shape lists.
constexpr uint32_t FRAME_VERSION_GRID = 1;
constexpr uint32_t FRAME_VERSION_ENABLED = 3;
constexpr uint32_t FRAME_VERSION_SHAPES = 4;
constexpr uint32_t FRAME_VERSION_WRITTEN = 4;

// Compression profile records: the current chunk and the old six-word form.
constexpr uint32_t PROFILE_CHUNK_ID = 0x1001;
constexpr uint32_t PROFILE_CHUNK_VERSION = 0x1019;
constexpr uint32_t PROFILE_OLD_CHUNK_ID = 0xE071;
// Version gates of the profile fields.
constexpr uint32_t PROFILE_VERSION_FLAGS = 0x1016;
constexpr uint32_t PROFILE_VERSION_NAME = 0x1017;
constexpr uint32_t PROFILE_VERSION_DITHER = 0x1018;
constexpr uint32_t PROFILE_VERSION_PVRTC = 0x1019;

// The id of the first profile of a document; later ones count up from it.
constexpr int32_t FIRST_PROFILE_ID = 1001;

// Byte sizes of the smallest records, for checking counts against what is left of a file.
constexpr int64_t CHUNK_HEADER_BYTES = 12;

} // namespace SprFormat
