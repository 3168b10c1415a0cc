#pragma once
// The archive fuzzer reads its input as a script: one operation byte (taken modulo OP_COUNT),
// then the bytes of the value that operation reads. The seed writer uses the same numbering.

#include <cstdint>

namespace Fuzz
{

enum EArchiveOp : uint8_t
{
    OP_BYTE,
    OP_WORD,
    OP_DWORD,
    OP_QWORD,
    OP_BOOL_BYTE,
    OP_BOOL,
    OP_POINT,
    OP_VECTOR2,
    OP_VECTOR3,
    OP_STRING,
    OP_CHUNK_HEADER,
    OP_SKIP, // one byte: the count to skip
    OP_COUNT
};

} // namespace Fuzz
