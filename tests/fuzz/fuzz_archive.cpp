// Reads an operation script through CArchive (see FuzzArchiveOps.h). Every value read is written
// to a second archive and must read back identically; every string also goes into a chunk whose
// patched size must equal the string's encoded length. Short input ends the script with the
// archive's exception.

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/MemoryFile.h"

#include "FuzzArchiveOps.h"

#include <cstdint>
#include <cstring>
#include <vector>

using Engine::CAbstractFile;
using Engine::CArchive;
using Engine::CException;
using Engine::CMemoryFile;
using Engine::CString;
namespace Geometry = Engine::Geometry;

namespace
{
// One value as read: its operation, up to three numbers compared bitwise, and the text of a
// string.
struct SValue
{
    uint8_t op;
    // Zeroed with SValue value{} before use, so words an operation leaves unset still compare
    // equal.
    uint64_t words[3];
    CString text;
};

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// Floats are compared by bit pattern, so a NaN read twice matches itself.
uint32_t Bits(float value)
{
    uint32_t bits;
    memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Reads one value of `op` into `value` and writes it to `out`.
void Move(uint8_t op, CArchive& in, CArchive& out, SValue& value)
{
    value.op = op;
    switch (op)
    {
    case Fuzz::OP_BYTE: out.WriteByte(static_cast<uint8_t>(value.words[0] = in.ReadByte())); break;
    case Fuzz::OP_WORD: out.WriteWord(static_cast<uint16_t>(value.words[0] = in.ReadWord())); break;
    case Fuzz::OP_DWORD: out.WriteDWord(static_cast<uint32_t>(value.words[0] = in.ReadDWord())); break;
    case Fuzz::OP_QWORD: out.WriteQWord(value.words[0] = in.ReadQWord()); break;
    case Fuzz::OP_BOOL_BYTE: out.WriteBoolByte((value.words[0] = in.ReadBoolByte()) != 0); break;
    case Fuzz::OP_BOOL: out.WriteBool((value.words[0] = in.ReadBool()) != 0); break;
    case Fuzz::OP_POINT:
    {
        Geometry::CPoint point;
        in.ReadVector2(point);
        value.words[0] = static_cast<uint32_t>(point.x);
        value.words[1] = static_cast<uint32_t>(point.y);
        out.WritePoint(point);
        break;
    }
    case Fuzz::OP_VECTOR2:
    {
        Geometry::CVector2 vector;
        in.ReadVector2(vector);
        value.words[0] = Bits(vector.x);
        value.words[1] = Bits(vector.y);
        out.WriteVector2(vector);
        break;
    }
    case Fuzz::OP_VECTOR3:
    {
        Geometry::CVector3 vector;
        in.ReadVector3(vector);
        value.words[0] = Bits(vector.x);
        value.words[1] = Bits(vector.y);
        value.words[2] = Bits(vector.z);
        out.WriteVector3(vector);
        break;
    }
    case Fuzz::OP_STRING:
        in.ReadString(value.text);
        // strlen stops at the first zero byte, so it never passes the stored length; a string with
        // a zero byte inside is shorter as C text.
        Check(value.text.GetStringOrNull() == nullptr || static_cast<int>(strlen(value.text.GetString())) <= value.text.GetLength());
        out.WriteString(value.text);
        break;
    case Fuzz::OP_CHUNK_HEADER:
    {
        // The header is written as three plain dwords, so reading it back with ReadChunkHeader
        // must give the same three fields.
        CArchive::CChunkHeader header;
        in.ReadChunkHeader(header);
        value.words[0] = header.m_nID;
        value.words[1] = header.m_nVersion;
        value.words[2] = header.m_nSize;
        out.WriteDWord(header.m_nID);
        out.WriteDWord(header.m_nVersion);
        out.WriteDWord(header.m_nSize);
        break;
    }
    // OP_SKIP is handled by the caller before Move, and the modulo means OP_COUNT never arrives.
    default:
        break;
    }
}

// Reads back what Move wrote and compares.
void Verify(CArchive& in, const SValue& value)
{
    // Zeroed like the first read, so the unused words match.
    SValue again{};
    CMemoryFile sink;
    // Move needs somewhere to write; this archive only takes the re-written copy and is dropped.
    CArchive discard(sink, true);
    Move(value.op, in, discard, again);
    Check(memcmp(again.words, value.words, sizeof(value.words)) == 0);
    // A null string and an empty one count as equal.
    Check(again.text == value.text || (again.text.IsEmpty() && value.text.IsEmpty()));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The memory file reads from a copy of the input.
    std::vector<uint8_t> input(data, data + size);
    CMemoryFile source(input.data(), static_cast<int>(input.size()));
    CArchive in(source, false);
    CMemoryFile copy;
    CArchive out(copy, true);
    CMemoryFile chunks;
    CArchive chunked(chunks, true);
    std::vector<SValue> values;
    try
    {
        for (;;)
        {
            // Every byte maps to an operation: with OP_COUNT 12, byte 25 gives 25 % 12 = 1,
            // OP_WORD.
            uint8_t op = static_cast<uint8_t>(in.ReadByte() % Fuzz::OP_COUNT);
            if (op == Fuzz::OP_SKIP)
            {
                // Skips the next byte's count of bytes in the source directly; no value is
                // recorded.
                source.Skip(in.ReadByte());
                continue;
            }
            SValue value{};
            Move(op, in, out, value);
            values.push_back(value);
            if (op == Fuzz::OP_STRING)
            {
                // The chunk's start, used below to find its size field.
                int before = chunks.Tell();
                chunked.BeginChunk(0x5354, 1);
                chunked.WriteString(value.text);
                chunked.EndChunk();
                // The header is 12 bytes (ID, version, size), so a string encoded in 9 bytes makes
                // the chunk 21 bytes long and gives 9.
                uint32_t encoded = static_cast<uint32_t>(chunks.Tell() - before - 12);
                // The size field is the header's third dword, 8 bytes in.
                chunks.Seek(before + 8, CAbstractFile::SEEK_FROM_START);
                CArchive sizeReader(chunks, false);
                Check(sizeReader.ReadDWord() == encoded);
                // Back to the end, so the next string's chunk is added after this one.
                chunks.Seek(0, CAbstractFile::SEEK_TO_END);
            }
        }
    }
    catch (const CException&)
    {
    }

    // The copy holds only the values read before the exception that ended the script.
    copy.Seek(0, CAbstractFile::SEEK_FROM_START);
    CArchive reread(copy, false);
    for (const SValue& value : values)
        Verify(reread, value);
    // Reading back must use up every byte written, no more and no less.
    Check(copy.Tell() == copy.GetSize());
    return 0;
}
