/*
 * Keeps a place document's Zelt files and the emitter table that maps ids to a file and an emitter
 * name. An emitter takes its id from the document when its file has a library with one. Destroying
 * a file detaches the Zelt objects whose emitter belongs to it, tells the factory, and drops the
 * file's table rows. Reading parses the table and the file list, reuses or adds files by name,
 * destroys files not named, and then rebuilds the table, passing each id to the document's NoteID.
 */
#include "placesdk/ZeltLibrary.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "placesdk/ObjectIterator.h"
#include "placesdk/PlaceDoc.h"
#include "placesdk/PlaceFileFactory.h"
#include "placesdk/PlaceFormat.h"
#include "placesdk/PlaceZeltObject.h"

#include <algorithm>
#include <strings.h>

namespace PlaceSDK
{

using Engine::CArchive;
using Engine::CString;

namespace
{
// An emitter-table entry: an ID and two strings of at least their length byte.
constexpr uint64_t MIN_EMITTER_ENTRY_BYTES = 6;
} // namespace

// -------------------------------------------------------------------------------------------------
// Emitters and files

CZeltEmitter::CZeltEmitter(CZeltFile* file, const CString& name)
    : m_pFile(file), m_Name(name),
      m_nID(file && file->GetLibrary() && file->GetLibrary()->GetDocument() ? file->GetLibrary()->GetDocument()->AllocateID() : 0)
{
}

CZeltEmitter::~CZeltEmitter() = default;

// The field order is bool byte, float, packed colour; reading sets the float through
// SetStoredValue.
void CZeltEmitter::Serialize(CArchive& archive)
{
    if (archive.IsStoring())
    {
        archive.WriteBoolByte(m_bEmitting);
        archive.WriteFloat(m_fStoredValue);
        archive.WriteDWord(m_TintColor.PackRGBA());
        return;
    }
    m_bEmitting = archive.ReadBoolByte();
    SetStoredValue(archive.ReadFloat());
    m_TintColor = Engine::CColorFromPacked(archive.ReadDWord());
}

CZeltFile::~CZeltFile() = default;

CString CZeltFile::GetEmitterName(int) const
{
    return CString();
}

// -------------------------------------------------------------------------------------------------
// The library

CZeltLibrary::~CZeltLibrary()
{
    DestroyFiles();
}

CZeltFile* CZeltLibrary::CreateFile(const CString& name)
{
    return new CZeltFile(this, name);
}

CZeltFile* CZeltLibrary::FindFile(const char* name) const
{
    for (CZeltFile* file : m_Files)
    {
        // Compared with strcasecmp, so 'A.zlt' finds 'a.zlt'; a null name matches only a file with
        // an empty name.
        if (strcasecmp(file->GetName().GetString(), name ? name : "") == 0)
            return file;
    }
    return nullptr;
}

CZeltFile* CZeltLibrary::GetOrAddFile(const CString& name)
{
    CZeltFile* file = FindFile(name.GetString());
    if (!file)
    {
        file = CreateFile(name);
        AddFile(file);
    }
    return file;
}

const CZeltLibrary::SEmitterRow* CZeltLibrary::FindEmitter(uint32_t id) const
{
    auto found = m_EmitterTable.find(id);
    return found == m_EmitterTable.end() ? nullptr : &found->second;
}

// Objects are detached and passed to the factory before the rows and the file go, so no Zelt
// object the iterator reaches keeps an emitter of the deleted file.
void CZeltLibrary::DestroyFile(CZeltFile* file)
{
    if (m_pDocument)
    {
        CObjectIterator objects(*m_pDocument);
        while (CPlaceObject* object = objects.Next())
        {
            CPlaceZeltObject* zelt = dynamic_cast<CPlaceZeltObject*>(object);
            if (zelt && zelt->GetEmitter() && zelt->GetEmitter()->GetFile() == file)
            {
                zelt->SetEmitter(nullptr);
                m_pDocument->GetFactory()->ZeltObjectLoaded(zelt);
            }
        }
    }
    for (auto row = m_EmitterTable.begin(); row != m_EmitterTable.end();)
        row = row->second.m_pFile == file ? m_EmitterTable.erase(row) : std::next(row);
    m_Files.erase(std::remove(m_Files.begin(), m_Files.end(), file), m_Files.end());
    delete file;
}

void CZeltLibrary::DestroyFiles()
{
    // Always the front, since DestroyFile removes it from m_Files; the loop ends once the list is
    // empty.
    while (!m_Files.empty())
        DestroyFile(m_Files.front());
}

void CZeltLibrary::Serialize(CArchive& archive)
{
    if (archive.IsStoring())
    {
        archive.BeginChunk(ZELT_LIBRARY_CHUNK_ID, ZELT_LIBRARY_CHUNK_VERSION);
        // The read below expects this order: a zero word, the table rows, an empty reserved chunk,
        // then the file names.
        archive.WriteDWord(0);
        archive.WriteDWord(static_cast<uint32_t>(m_EmitterTable.size()));
        for (const auto& row : m_EmitterTable)
        {
            archive.WriteDWord(row.first);
            archive.WriteString(row.second.m_pFile->GetName());
            archive.WriteString(row.second.m_EmitterName);
        }
        archive.BeginChunk(ZELT_LIBRARY_RESERVED_CHUNK_ID, ZELT_LIBRARY_CHUNK_VERSION);
        archive.EndChunk();
        archive.WriteDWord(static_cast<uint32_t>(m_Files.size()));
        for (const CZeltFile* file : m_Files)
            archive.WriteString(file->GetName());
        archive.EndChunk();
        return;
    }

    struct SEntry
    {
        uint32_t m_nID = 0;
        CString m_FileName;
        CString m_EmitterName;
        CZeltFile* m_pFile = nullptr;
    };
    ReadChunk(archive, ZELT_LIBRARY_CHUNK_ID);
    archive.ReadDWord();
    const uint32_t count = archive.ReadDWord();
    // An entry's smallest size is 6 bytes (4 for the id and 1 length byte per string), the figure
    // given to CheckCount before the vector of `count` entries is made.
    CheckCount(archive, count, MIN_EMITTER_ENTRY_BYTES, "emitter-table entries");
    std::vector<SEntry> entries(count);
    for (SEntry& entry : entries)
    {
        entry.m_nID = archive.ReadDWord();
        archive.ReadString(entry.m_FileName);
        archive.ReadString(entry.m_EmitterName);
    }
    CArchive::CChunkHeader reserved;
    archive.ReadChunkHeader(reserved);
    // The reserved chunk is skipped through its header, whatever its payload.
    SkipChunkPayload(archive, reserved);

    const uint32_t fileCount = archive.ReadDWord();
    CheckCount(archive, fileCount, 1, "Zelt file names");
    std::vector<CZeltFile*> named;
    for (uint32_t i = 0; i < fileCount; ++i)
    {
        CString name;
        archive.ReadString(name);
        // A file that FindFile matches case-insensitively is reused; entries whose file name
        // equals this name get that file.
        CZeltFile* file = GetOrAddFile(name);
        named.push_back(file);
        for (SEntry& entry : entries)
        {
            if (entry.m_FileName == name)
                entry.m_pFile = file;
        }
    }
    // Copied, since DestroyFile erases from m_Files.
    const std::vector<CZeltFile*> files = m_Files;
    for (CZeltFile* file : files)
    {
        if (std::find(named.begin(), named.end(), file) == named.end())
            DestroyFile(file);
    }
    // The table is rebuilt only from this read; a row whose file name matched no file-name record
    // throws below.
    m_EmitterTable.clear();
    for (const SEntry& entry : entries)
    {
        if (!entry.m_pFile)
            throw Engine::CException("Unknown zelt filename '%s'", entry.m_FileName.GetString());
        // A repeated id keeps the last row read.
        m_EmitterTable[entry.m_nID] = SEmitterRow{entry.m_pFile, entry.m_EmitterName};
        if (m_pDocument)
            m_pDocument->NoteID(entry.m_nID);
    }
}

} // namespace PlaceSDK
