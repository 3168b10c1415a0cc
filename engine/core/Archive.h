#pragma once
// The engine's one binary serialiser: an object's Serialize is handed an archive in store or load
// mode and moves its fields through it, little-endian and unaligned. Records nest as chunks of a
// 12-byte header (u32 id, u32 version, u32 payload size back-patched when the chunk closes).
// Every short read or write throws CException ("Archive serialization error: Cannot read %d bytes,
// %d readed" / "... Cannot write %d bytes, %d writed"), so serialisers carry no error paths of
// their own; the archive's owner catches. The stream is not owned.

#include "engine/core/GeometryTypes.h"
#include "engine/core/String.h"

#include <cstdint>
#include <vector>

namespace Engine
{

class CAbstractFile;

class CArchive
{
public:
    // A chunk header as read.
    struct CChunkHeader
    {
        uint32_t m_nID = 0;
        uint32_t m_nVersion = 0;
        uint32_t m_nSize = 0;
    };

    // An open chunk on the write side.
    struct CChunkInfo
    {
        uint32_t m_nID;
        uint32_t m_nVersion;
        uint32_t m_nSize;  // the size word as written (the placeholder)
        int m_nPayloadStart; // stream position just after the header
    };

    CArchive(CAbstractFile& file, bool storing);

    bool IsStoring() const { return m_bStoring; }
    CAbstractFile& GetFile() const { return *m_pFile; }

    // Raw transfers of `count` bytes in one stream call; short ones throw.
    void Read(void* buffer, int count);
    void Write(const void* buffer, int count);

    uint8_t ReadByte();
    void WriteByte(uint8_t value);
    uint16_t ReadWord();
    void WriteWord(uint16_t value);
    uint32_t ReadDWord();
    void WriteDWord(uint32_t value);
    uint64_t ReadQWord();
    void WriteQWord(uint64_t value);
    // Floats and doubles as their raw 4 and 8 bytes.
    float ReadFloat();
    void WriteFloat(float value);
    double ReadDouble();
    void WriteDouble(double value);
    // Short bool: one byte, any non-zero byte reads as true.
    bool ReadBoolByte();
    void WriteBoolByte(bool value);
    // Long bool: four bytes, any non-zero value reads as true.
    bool ReadBool();
    void WriteBool(bool value);

    // x then y (then z), four bytes each.
    void WritePoint(const Geometry::CPoint& point);
    void ReadVector2(Geometry::CPoint& point);
    void ReadVector2(Geometry::CVector2& vector);
    void WriteVector2(const Geometry::CVector2& vector);
    void ReadVector3(Geometry::CVector3& vector);
    void WriteVector3(const Geometry::CVector3& vector);

    // Length prefix, then the characters without terminator. Lengths 0 to 254 take one byte;
    // 255 to 65533 the byte 0xFF and a u16; longer ones 0xFF, the u16 0xFFFF and a u32.
    // A reader takes a u16 of 0xFFFE or 0xFFFF as the escape to a u32 length. A length longer
    // than what is left of the stream throws the short-read error before anything is allocated.
    void ReadString(CString& string);
    void WriteString(const CString& string);

    // Write side only: throws "CArchive::BeginChunk() : FAILED : File must be opened for writing"
    // when loading.
    void BeginChunk(uint32_t id, uint32_t version);
    // Patches the innermost chunk's size. Throws "CArchive::EndChunk() : FAILED : File must be
    // opened for writing" when loading and "CArchive::EndChunk() : FAILED : No opened chunks were
    // found" when none is open.
    void EndChunk();
    int GetOpenChunkCount() const { return static_cast<int>(m_Chunks.size()); }

    // Reads the three words of a chunk header; checks nothing.
    void ReadChunkHeader(CChunkHeader& header);

private:
    std::vector<CChunkInfo> m_Chunks;
    CAbstractFile* m_pFile;
    bool m_bStoring;
};

} // namespace Engine
