#pragma once
// The chunk identities and versions of the place document format, and the few reading helpers
// every block of it shares: a chunk header whose id must be the expected one, a payload skipped by
// its size, and counts checked against what is left of the stream before anything is reserved for
// them. The layout of each block is described with the class that reads and writes it.

#include "engine/core/Archive.h"

#include <cstdint>

namespace PlaceSDK
{

// The document ('plca' read as four bytes) and its versions.
constexpr uint32_t DOCUMENT_MAGIC = 0x61636C70;
constexpr uint32_t DOCUMENT_VERSION = 0x1030;
// Header versions from this one on carry the string list.
constexpr uint32_t DOCUMENT_VERSION_STRING_LIST = 0x1025;
// Document format versions above this one carry the Zelt library.
constexpr uint32_t DOCUMENT_VERSION_ZELT_LIBRARY = 0x1010;
// Document format versions above this one store float sizes and three-component positions;
// spline objects of this version and older hold document coordinates.
constexpr uint32_t DOCUMENT_VERSION_FLOAT_RECT = 0x1011;
// Above this one the rotation axis is stored.
constexpr uint32_t DOCUMENT_VERSION_ROTATION_AXIS = 0x1020;
// From this one on mesh objects store their flags word.
constexpr uint32_t DOCUMENT_VERSION_MESH_FLAGS = 0x1022;
// From this one on the scale is stored, and from the next the scale orientation.
constexpr uint32_t DOCUMENT_VERSION_SCALE = 0x1029;
constexpr uint32_t DOCUMENT_VERSION_SCALE_ORIENTATION = 0x102E;
// The word after the 'plca' chunk header.
constexpr uint32_t DOCUMENT_LEADING_WORD = 100000;

constexpr uint32_t DISPLAY_CHUNK_ID = 0xEBACB;
constexpr uint32_t DISPLAY_CHUNK_VERSION = 0x110;
constexpr uint32_t VIEW_CHUNK_ID = 0xAAAA;
constexpr uint32_t VIEW_CHUNK_VERSION = 0x103;
constexpr uint32_t ZELT_LIBRARY_CHUNK_ID = 0x0AB2;
constexpr uint32_t ZELT_LIBRARY_CHUNK_VERSION = 0x101;
constexpr uint32_t ZELT_LIBRARY_RESERVED_CHUNK_ID = 0x1A09;
constexpr uint32_t LAYER_CHUNK_ID = 0x2222;
constexpr uint32_t LAYER_CHUNK_VERSION = 0x102;
constexpr uint32_t OBJECT_CHUNK_ID = 0x1111;
constexpr uint32_t OBJECT_CHUNK_VERSION = 0x104;
constexpr uint32_t MASK_WRAPPER_CHUNK_VERSION = 0x100;
constexpr uint32_t MASK_CHUNK_ID = 0x7383;
constexpr uint32_t MASK_CHUNK_VERSION = 0x101;
constexpr uint32_t SPRITE_CHUNK_ID = 0x40;
constexpr uint32_t SPRITE_CHUNK_VERSION = 2;
constexpr uint32_t GROUP_CHUNK_ID = 0xABAB;
constexpr uint32_t GROUP_CHUNK_VERSION = 0x101;
constexpr uint32_t GROUP_RESERVED_CHUNK_ID = 0x100;
constexpr uint32_t ZELT_CHUNK_ID = 0x5151;
constexpr uint32_t ZELT_CHUNK_VERSION = 0x104;
constexpr uint32_t EMITTER_REFERENCE_CHUNK_VERSION = 0x101;
constexpr uint32_t CAMERA_CHUNK_ID = 0xCAAA;
constexpr uint32_t CAMERA_CHUNK_VERSION = 0x102;
constexpr uint32_t CAMERA_LAYERS_CHUNK_ID = 0xCAAD;
constexpr uint32_t CAMERA_LAYERS_CHUNK_VERSION = 0x100;
constexpr uint32_t SNAP_CHUNK_ID = 0xA1A1;
constexpr uint32_t SNAP_CHUNK_VERSION = 0x102;
constexpr uint32_t RULER_CHUNK_ID = 0x1515;
constexpr uint32_t RULER_CHUNK_VERSION = 0x101;
constexpr uint32_t SPLINE_CHUNK_ID = 0xCACA;
constexpr uint32_t SPLINE_CHUNK_VERSION = 0x102;
constexpr uint32_t SPLINE_RESERVED_CHUNK_ID = 0x100;
// The version of the sprite library block inside a place document.
constexpr uint32_t DOCUMENT_SPRITE_LIBRARY_VERSION = 0x1003;

// Object kind codes, stored before every object.
enum EPlaceObjectKind : int32_t
{
    KIND_SPRITE = 1,
    KIND_SPLINE = 2,
    KIND_SPRITE_WITHOUT_SPRITE = 3,
    KIND_GROUP = 4,
    KIND_POINT = 5,
    KIND_ZELT = 6,
    KIND_CAMERA = 7,
    KIND_MESH = 8,
};

// Reads a chunk header; another id throws PlaceSDK::CPlaceException with an empty message.
Engine::CArchive::CChunkHeader ReadChunk(Engine::CArchive& archive, uint32_t id);
// Throws the empty-message PlaceSDK::CPlaceException of a chunk header just read whose id is not
// `expected`, its fault naming the id found and the header's offset.
[[noreturn]] void ThrowUnexpectedChunk(Engine::CArchive& archive, uint32_t found, uint32_t expected);
// Skips the chunk's payload by its size; a size beyond the end of the stream throws the archive's
// short-read error instead of moving there.
void SkipChunkPayload(Engine::CArchive& archive, const Engine::CArchive::CChunkHeader& header);
// Throws Engine::CException when `count` records of at least `recordBytes` bytes each cannot fit in
// what is left of the stream: readers call it before they reserve or loop for a count.
void CheckCount(Engine::CArchive& archive, uint64_t count, uint64_t recordBytes, const char* what);

} // namespace PlaceSDK
