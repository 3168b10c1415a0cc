/*
 * Every typed value is packed into a small little-endian byte buffer and sent through Read or
 * Write, which turn any short transfer into a CException. Strings carry a variable-length prefix.
 * A chunk is written as a header whose size word stays a zero placeholder until EndChunk seeks
 * back and patches it. Open chunks form a stack, so BeginChunk and EndChunk calls must pair in
 * nesting order.
 */
#include "engine/core/Archive.h"

#include "engine/core/AbstractFile.h"
#include "engine/core/ByteOrder.h"
#include "engine/core/Exception.h"

#include <cstring>

namespace Engine
{

namespace
{
// A first length byte of 0xFF means a u16 length follows, so a one-byte length stops at 254.
constexpr uint8_t STRING_ESCAPE = 0xFF;
constexpr int MAX_BYTE_LENGTH = 254;
// The u16 values 65534 and 65535 are kept for the u32 escape, so a u16 length stops at 65533.
constexpr int MAX_WORD_LENGTH = 65533;
constexpr uint16_t WORD_ESCAPE = 0xFFFF;
constexpr uint16_t FIRST_WORD_ESCAPE = 0xFFFE;
// Strings up to this length are read at once; longer ones are first checked against the stream.
constexpr uint32_t UNCHECKED_STRING_LENGTH = 4096;

// Shared by Read and ReadString so that both report a short read with the same message.
[[noreturn]] void ThrowShortRead(int asked, int delivered)
{
    throw CException("Archive serialization error: Cannot read %d bytes, %d readed", asked, delivered);
}
} // namespace

CArchive::CArchive(CAbstractFile& file, bool storing) : m_pFile(&file), m_bStoring(storing)
{
}

void CArchive::Read(void* buffer, int count)
{
    // One stream call with no retry, so a stream that delivers fewer bytes than asked fails here.
    int delivered = m_pFile->Read(buffer, count);
    if (delivered != count)
        ThrowShortRead(count, delivered);
}

void CArchive::Write(const void* buffer, int count)
{
    int written = m_pFile->Write(buffer, count);
    if (written != count)
        throw CException("Archive serialization error: Cannot write %d bytes, %d writed", count, written);
}

uint8_t CArchive::ReadByte()
{
    uint8_t value;
    Read(&value, 1);
    return value;
}

void CArchive::WriteByte(uint8_t value)
{
    Write(&value, 1);
}

uint16_t CArchive::ReadWord()
{
    uint8_t bytes[2];
    Read(bytes, 2);
    return ReadLE16(bytes);
}

void CArchive::WriteWord(uint16_t value)
{
    uint8_t bytes[2];
    WriteLE16(bytes, value);
    Write(bytes, 2);
}

uint32_t CArchive::ReadDWord()
{
    uint8_t bytes[4];
    Read(bytes, 4);
    return ReadLE32(bytes);
}

void CArchive::WriteDWord(uint32_t value)
{
    uint8_t bytes[4];
    WriteLE32(bytes, value);
    Write(bytes, 4);
}

uint64_t CArchive::ReadQWord()
{
    uint8_t bytes[8];
    Read(bytes, 8);
    return ReadLE64(bytes);
}

void CArchive::WriteQWord(uint64_t value)
{
    uint8_t bytes[8];
    WriteLE64(bytes, value);
    Write(bytes, 8);
}

float CArchive::ReadFloat()
{
    // memcpy reinterprets the four bytes as a float without breaking aliasing rules.
    uint32_t bits = ReadDWord();
    float value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}

void CArchive::WriteFloat(float value)
{
    uint32_t bits;
    memcpy(&bits, &value, sizeof(bits));
    WriteDWord(bits);
}

double CArchive::ReadDouble()
{
    uint64_t bits = ReadQWord();
    double value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}

void CArchive::WriteDouble(double value)
{
    uint64_t bits;
    memcpy(&bits, &value, sizeof(bits));
    WriteQWord(bits);
}

bool CArchive::ReadBoolByte()
{
    return ReadByte() != 0;
}

void CArchive::WriteBoolByte(bool value)
{
    WriteByte(value ? 1 : 0);
}

bool CArchive::ReadBool()
{
    return ReadDWord() != 0;
}

void CArchive::WriteBool(bool value)
{
    WriteDWord(value ? 1 : 0);
}

void CArchive::WritePoint(const Geometry::CPoint& point)
{
    // The casts keep the two's-complement bits, so negative coordinates round-trip through
    // ReadVector2(CPoint).
    WriteDWord(static_cast<uint32_t>(point.x));
    WriteDWord(static_cast<uint32_t>(point.y));
}

void CArchive::ReadVector2(Geometry::CPoint& point)
{
    point.x = static_cast<int32_t>(ReadDWord());
    point.y = static_cast<int32_t>(ReadDWord());
}

void CArchive::ReadVector2(Geometry::CVector2& vector)
{
    vector.x = ReadFloat();
    vector.y = ReadFloat();
}

void CArchive::WriteVector2(const Geometry::CVector2& vector)
{
    WriteFloat(vector.x);
    WriteFloat(vector.y);
}

void CArchive::ReadVector3(Geometry::CVector3& vector)
{
    vector.x = ReadFloat();
    vector.y = ReadFloat();
    vector.z = ReadFloat();
}

void CArchive::WriteVector3(const Geometry::CVector3& vector)
{
    WriteFloat(vector.x);
    WriteFloat(vector.y);
    WriteFloat(vector.z);
}

void CArchive::ReadString(CString& string)
{
    // Trace: a length of 300 is written as FF 2C 01. The reader gets 255, reads the word 300, and
    // stops there because 300 is below 0xFFFE.
    uint32_t length = ReadByte();
    if (length == STRING_ESCAPE)
    {
        length = ReadWord();
        if (length >= FIRST_WORD_ESCAPE)
            length = ReadDWord();
    }
    // An empty string is assigned without reading anything more from the stream.
    if (length == 0)
    {
        string.AssignText("");
        return;
    }
    if (length > UNCHECKED_STRING_LENGTH)
    {
        // The stream must hold the characters before a block is made for them; the error is the
        // one a read of what is left would give.
        const int64_t left = m_pFile->GetBytesLeft();
        // The bytes left are never negative, so the unsigned comparison holds. Example: a length
        // of 10000 with 500 bytes left throws "Cannot read 10000 bytes, 500 readed" before
        // PrepareBuffer runs.
        if (length > static_cast<uint64_t>(left))
            ThrowShortRead(static_cast<int>(length), static_cast<int>(left));
    }
    char* characters = string.PrepareBuffer(static_cast<int>(length));
    int delivered = m_pFile->Read(characters, static_cast<int>(length));
    if (delivered != static_cast<int>(length))
    {
        // Before the throw the string is cut to the bytes that actually arrived, so it never holds
        // unread buffer contents.
        string.SetLength(delivered > 0 ? delivered : 0);
        ThrowShortRead(static_cast<int>(length), delivered);
    }
}

void CArchive::WriteString(const CString& string)
{
    int length = string.GetLength();
    if (length <= MAX_BYTE_LENGTH)
        WriteByte(static_cast<uint8_t>(length));
    else
    {
        WriteByte(STRING_ESCAPE);
        if (length <= MAX_WORD_LENGTH)
            WriteWord(static_cast<uint16_t>(length));
        else
        {
            WriteWord(WORD_ESCAPE);
            WriteDWord(static_cast<uint32_t>(length));
        }
    }
    // A zero length writes only the prefix byte.
    if (length > 0)
        Write(string.GetString(), length);
}

void CArchive::BeginChunk(uint32_t id, uint32_t version)
{
    if (!m_bStoring)
        throw CException("CArchive::BeginChunk() : FAILED : File must be opened for writing");
    const uint32_t placeholder = 0;
    WriteDWord(id);
    WriteDWord(version);
    WriteDWord(placeholder);
    // The payload start is the position just after the 12-byte header, and EndChunk measures from
    // it.
    m_Chunks.push_back(CChunkInfo{id, version, placeholder, m_pFile->Tell()});
}

void CArchive::EndChunk()
{
    if (!m_bStoring)
        throw CException("CArchive::EndChunk() : FAILED : File must be opened for writing");
    if (m_Chunks.empty())
        throw CException("CArchive::EndChunk() : FAILED : No opened chunks were found");
    int end = m_pFile->Tell();
    CChunkInfo chunk = m_Chunks.back();
    m_Chunks.pop_back();
    // The size word is the last four header bytes. Example: a header at 100 puts the payload start
    // at 112. Ending at 150 writes 38 at offset 108, then returns to 150.
    m_pFile->Seek(chunk.m_nPayloadStart - 4, CAbstractFile::SEEK_FROM_START);
    WriteDWord(static_cast<uint32_t>(end - chunk.m_nPayloadStart));
    m_pFile->Seek(end, CAbstractFile::SEEK_FROM_START);
}

void CArchive::ReadChunkHeader(CChunkHeader& header)
{
    header.m_nID = ReadDWord();
    header.m_nVersion = ReadDWord();
    header.m_nSize = ReadDWord();
}

} // namespace Engine

