/*
 * Holds a document's sprite references. A library owns its file entries, and each entry owns its
 * references. The document maps the ids read with the library to the references and back, and
 * keeps the ids for the next write. Reading enters each reference's id in the document and merges
 * entries whose name is already held by moving their ids. Deleting a reference or an entry erases
 * its ids and sends a clearing visitor over the document's objects. Loading a sprite file binds an
 * AnimSDK document to an entry by name.
 */
#include "placesdk/SprSpriteLib.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/File.h"
#include "animsdk/AnimFile.h"
#include "placesdk/PlaceException.h"
#include "placesdk/PlaceFormat.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace SprSDK
{

using Engine::CArchive;
using Engine::CString;

// -------------------------------------------------------------------------------------------------
// Visitors

void CSprSpritesRemoveSpriteVisitor::Visit(CSprSprite*& sprite, ISprSpritesContainer*)
{
    // Matched by pointer identity only; the holder keeps the null, since the visitor writes
    // through the holder's own field.
    if (sprite == m_pTarget)
        sprite = nullptr;
}

void CSprSpritesCheckSpriteUseVisitor::Visit(CSprSprite*& sprite, ISprSpritesContainer*)
{
    if (sprite == m_pTarget)
        m_bFound = true;
}

void CSprSpritesRemoveSpriteFileVisitor::Visit(CSprSprite*& sprite, ISprSpritesContainer*)
{
    // Matches by owning entry, so every reference of the target entry is cleared whatever its
    // name; the null test guards the GetFile call.
    if (sprite && sprite->GetFile() == m_pTarget)
        sprite = nullptr;
}

namespace
{
// Clears the references to any of a set of references.
class CRemoveSpritesVisitor : public CSprSpriteVisitor
{
public:
    // Holds the set by reference, so the set must outlive the visitor, as it does in
    // DeleteReferences, where both live on the stack for one walk.
    explicit CRemoveSpritesVisitor(const std::unordered_set<const CSprSprite*>& targets) : m_Targets(targets) {}
    void Visit(CSprSprite*& sprite, ISprSpritesContainer*) override
    {
        if (m_Targets.count(sprite))
            sprite = nullptr;
    }

private:
    const std::unordered_set<const CSprSprite*>& m_Targets;
};
} // namespace

// -------------------------------------------------------------------------------------------------
// The document

CSpriteLibDoc::~CSpriteLibDoc() = default;

// With no objects to offer, walks over the base document visit nothing, and the destructors'
// clearing only erases id entries.
void CSpriteLibDoc::EnumSprites(CSprSpriteVisitor&)
{
}

CString CSpriteLibDoc::DescribeSpriteUsers(const CSprSprite*)
{
    return CString();
}

// Null both for an id never entered and for one entered with null, as RebindSprites leaves an id
// whose name has no match.
CSprSprite* CSpriteLibDoc::FindSpriteByID(uint32_t id) const
{
    auto found = m_SpritesByID.find(id);
    return found == m_SpritesByID.end() ? nullptr : found->second;
}

// Removes one occurrence of the id; when the list empties the whole map entry goes, so
// m_IDsBySprite only keeps references with at least one id.
void CSpriteLibDoc::ForgetID(const CSprSprite* sprite, uint32_t id)
{
    auto found = m_IDsBySprite.find(sprite);
    if (found == m_IDsBySprite.end())
        return;
    std::vector<uint32_t>& ids = found->second;
    auto at = std::find(ids.begin(), ids.end(), id);
    if (at != ids.end())
        ids.erase(at);
    if (ids.empty())
        m_IDsBySprite.erase(found);
}

// Example: id 3 entered for A, then SetSpriteID(3, B): A's list loses 3 (and its map entry if that
// was its last id), and B's list gains 3. Entering the same pair twice forgets and re-adds the id,
// so no list gets a duplicate. A null reference leaves a null entry in m_SpritesByID.
void CSpriteLibDoc::SetSpriteID(uint32_t id, CSprSprite* sprite)
{
    CSprSprite*& entry = m_SpritesByID[id];
    if (entry)
        ForgetID(entry, id);
    entry = sprite;
    if (sprite)
        m_IDsBySprite[sprite].push_back(id);
}

// Costs only the reference's own ids. The write id goes too, so GetWriteID answers 0 for it until
// the next AssignWriteIDs.
void CSpriteLibDoc::RemoveSpriteIDs(const CSprSprite* sprite)
{
    auto found = m_IDsBySprite.find(sprite);
    if (found != m_IDsBySprite.end())
    {
        for (uint32_t id : found->second)
            m_SpritesByID.erase(id);
        m_IDsBySprite.erase(found);
    }
    m_WriteIDs.erase(sprite);
}

// Example: `from` has 'walk' with ids 7 and 9, and `to` has a 'walk'; both ids then point at the
// reference of `to`, whose list gains 7 and 9. Without a match, the ids stay in the map pointing
// at null.
void CSpriteLibDoc::RebindSprites(const CSprSpriteFile* from, const CSprSpriteFile* to)
{
    for (const CSprSprite* sprite : from->GetSprites())
    {
        auto found = m_IDsBySprite.find(sprite);
        if (found == m_IDsBySprite.end())
            continue;
        std::vector<uint32_t> ids;
        ids.swap(found->second);
        m_IDsBySprite.erase(found);
        CSprSprite* target = to->FindSprite(sprite->GetName().GetString());
        for (uint32_t id : ids)
        {
            m_SpritesByID[id] = target;
            if (target)
                m_IDsBySprite[target].push_back(id);
        }
    }
}

uint32_t CSpriteLibDoc::GetWriteID(const CSprSprite* sprite) const
{
    auto found = m_WriteIDs.find(sprite);
    return found == m_WriteIDs.end() ? 0 : found->second;
}

// Cleared first, so references deleted or added since the last write answer 0. Entries of two and
// three references get 1, 2 and then 3, 4, 5.
void CSpriteLibDoc::AssignWriteIDs(const CSprSpriteLib& library)
{
    m_WriteIDs.clear();
    uint32_t next = 1;
    for (const CSprSpriteFile* file : library.GetFiles())
        for (const CSprSprite* sprite : file->GetSprites())
            m_WriteIDs[sprite] = next++;
}

// -------------------------------------------------------------------------------------------------
// References

CSprSprite::~CSprSprite()
{
    // A reference whose m_pFile was cleared (as DeleteReferences does) or whose entry has no
    // library or document skips both the id erase and the walk.
    CSpriteLibDoc* document = m_pFile && m_pFile->GetLibrary() ? m_pFile->GetLibrary()->GetDocument() : nullptr;
    if (!document)
        return;
    document->RemoveSpriteIDs(this);
    CSprSpritesRemoveSpriteVisitor visitor(this);
    document->EnumSprites(visitor);
}

int CSprSprite::GetFrameCount() const
{
    return m_pAnimSprite ? m_pAnimSprite->GetFrameCount() : 0;
}

void CSprSprite::Serialize(CArchive& archive, uint32_t version)
{
    // Needs an owning entry with a library. With no document, ids are written as 0 and not entered
    // on reading.
    CSpriteLibDoc* document = m_pFile->GetLibrary()->GetDocument();
    const bool chunked = version >= LIBRARY_VERSION_CHUNKED;
    if (archive.IsStoring())
    {
        if (chunked)
            archive.BeginChunk(REFERENCE_CHUNK_ID, REFERENCE_CHUNK_VERSION);
        // The library's Serialize calls AssignWriteIDs before writing any entry, so this id
        // matches the reference's place in the written order.
        archive.WriteDWord(document ? document->GetWriteID(this) : 0);
        archive.WriteString(m_Name);
        archive.WriteDWord(0);
        archive.WriteDWord(0);
        archive.WriteDWord(static_cast<uint32_t>(m_nValue1));
        archive.WriteDWord(static_cast<uint32_t>(m_nValue2));
        archive.WriteDWord(0);
        archive.WriteDWord(0);
        if (chunked)
            archive.EndChunk();
        return;
    }
    // Only libraries of version 0x1003 and later carry the header; older records start straight
    // with the id.
    if (chunked)
    {
        CArchive::CChunkHeader header;
        archive.ReadChunkHeader(header);
        if (header.m_nID != REFERENCE_CHUNK_ID)
            throw PlaceSDK::CPlaceException(CString("CFileChunk:Error"));
    }
    const uint32_t id = archive.ReadDWord();
    archive.ReadString(m_Name);
    archive.ReadDWord();
    archive.ReadDWord();
    m_nValue1 = static_cast<int32_t>(archive.ReadDWord());
    m_nValue2 = static_cast<int32_t>(archive.ReadDWord());
    archive.ReadDWord();
    archive.ReadDWord();
    if (document)
        document->SetSpriteID(id, this);
}

// -------------------------------------------------------------------------------------------------
// File entries

CSprSpriteFile::~CSprSpriteFile()
{
    // The objects' pointers into this entry are cleared before DeleteReferences. The owned
    // document is deleted last, after the references bound to its sprites are gone.
    CSpriteLibDoc* document = m_pLibrary ? m_pLibrary->GetDocument() : nullptr;
    if (document)
    {
        CSprSpritesRemoveSpriteFileVisitor visitor(this);
        document->EnumSprites(visitor);
    }
    DeleteReferences();
    delete m_pOwnAnimFile;
}

void CSprSpriteFile::DeleteReferences()
{
    std::vector<CSprSprite*> sprites;
    // Swapped out first, so the entry holds no references while the walk and the deletions run.
    sprites.swap(m_Sprites);
    // What each reference's destructor would do, with one walk of the document's objects for all of
    // them (reference by reference, the walk would be repeated for every reference); the references
    // are then deleted without a document.
    CSpriteLibDoc* document = m_pLibrary ? m_pLibrary->GetDocument() : nullptr;
    if (document && !sprites.empty())
    {
        for (const CSprSprite* sprite : sprites)
            document->RemoveSpriteIDs(sprite);
        const std::unordered_set<const CSprSprite*> going(sprites.begin(), sprites.end());
        CRemoveSpritesVisitor visitor(going);
        document->EnumSprites(visitor);
    }
    for (CSprSprite* sprite : sprites)
    {
        // Cleared, so the destructor finds no document and does not repeat the id erase and the
        // walk done above.
        sprite->m_pFile = nullptr;
        delete sprite;
    }
}

AnimSDK::CAnimFile* CSprSpriteFile::CreateAnimFile()
{
    return new AnimSDK::CAnimFile();
}

void CSprSpriteFile::LoadFromStream(Engine::CAbstractFile& stream, CString*, bool)
{
    stream.Seek(0, Engine::CAbstractFile::SEEK_FROM_START);
    // Held by unique_ptr until the read has worked; until then m_pOwnAnimFile and the binding stay
    // as they were.
    std::unique_ptr<AnimSDK::CAnimFile> document(CreateAnimFile());
    document->SetFileName(m_Name.GetString());
    CArchive archive(stream, false);
    document->Read(archive);
    for (int i = 0; i < document->GetBitmapCount(); ++i)
        document->GetBitmap(i)->FreePixels();
    delete m_pOwnAnimFile;
    m_pOwnAnimFile = document.release();
    BindAnimFile(m_pOwnAnimFile);
}

void CSprSpriteFile::LoadSpriteFile(const char* path, CString* errorText, bool reload)
{
    if (m_pAnimFile)
        return;
    Engine::CFile file;
    if (!file.Open(path))
        throw PlaceSDK::CPlaceException(
            CString::Format("CPlaceSpriteFile::LoadSpriteFile() : FAILED : Can't open '%s'", path ? path : ""));
    LoadFromStream(file, errorText, reload);
}

void CSprSpriteFile::Reload(CString& errorText)
{
    LoadSpriteFile(GetName().GetString(), &errorText, true);
}

void CSprSpriteFile::Serialize(CArchive& archive, uint32_t version)
{
    if (archive.IsStoring())
    {
        archive.WriteString(m_Name);
        archive.WriteDWord(static_cast<uint32_t>(m_Sprites.size()));
        for (CSprSprite* sprite : m_Sprites)
            sprite->Serialize(archive, version);
        return;
    }
    archive.ReadString(m_Name);
    // Written unsigned but read as int32_t, so a count above 0x7FFFFFFF reads as negative and no
    // reference is read.
    const int32_t count = static_cast<int32_t>(archive.ReadDWord());
    for (int32_t i = 0; i < count; ++i)
    {
        CSprSprite* sprite = m_pLibrary->CreateSprite(this);
        // Taken before it is read, so that a failed read leaves nothing unowned.
        m_Sprites.push_back(sprite);
        sprite->Serialize(archive, version);
    }
}

void CSprSpriteFile::BindAnimFile(AnimSDK::CAnimFile* document)
{
    m_pAnimFile = document;
    if (!document)
        return;
    for (int i = 0; i < document->GetSpriteCount(); ++i)
    {
        AnimSDK::CAnimSprite* animSprite = document->GetSprite(i);
        // The search also sees references appended earlier in this loop, so two sprites of one
        // name resolve into one reference, which ends with the later sprite.
        CSprSprite* sprite = FindSprite(animSprite->GetName().GetString());
        if (!sprite)
        {
            sprite = m_pLibrary->CreateSprite(this);
            m_Sprites.push_back(sprite);
        }
        sprite->m_pAnimSprite = animSprite;
        sprite->m_Name = animSprite->GetName();
    }
}

CSprSprite* CSprSpriteFile::FindSprite(const char* name) const
{
    for (CSprSprite* sprite : m_Sprites)
    {
        if (sprite->GetName().EqualsText(name ? name : ""))
            return sprite;
    }
    return nullptr;
}

void CSprSpriteFile::CheckReferences(CString& text) const
{
    CSpriteLibDoc* document = m_pLibrary->GetDocument();
    if (!document)
        return;
    for (CSprSprite* sprite : m_Sprites)
    {
        // Each unresolved reference costs a full walk of the document, and it is reported only if
        // some object holds it.
        if (sprite->IsResolved())
            continue;
        CSprSpritesCheckSpriteUseVisitor visitor(sprite);
        document->EnumSprites(visitor);
        if (!visitor.IsFound())
            continue;
        text += CString::Format("Can't find sprite '%s', empty assigned: ", sprite->GetName().GetString());
        text += document->DescribeSpriteUsers(sprite);
        text += "\r\n";
    }
}

// -------------------------------------------------------------------------------------------------
// The library

CSprSpriteLib::~CSprSpriteLib()
{
    RemoveAll();
}

void CSprSpriteLib::ReloadAll()
{
    CString errors;
    // Texts written to `errors` collect over every entry and are reported once after the loop;
    // thrown exceptions are reported as they come.
    for (size_t i = 0; i < m_Files.size(); ++i)
    {
        try
        {
            m_Files[i]->Reload(errors);
        }
        catch (const Engine::CException& error)
        {
            ReportError(error.GetMessage().GetString());
        }
    }
    if (!errors.IsEmpty())
        ReportError(errors.GetString());
}

CSprSpriteFile* CSprSpriteLib::CreateSpriteFile()
{
    return new CSprSpriteFile(this);
}

CSprSprite* CSprSpriteLib::CreateSprite(CSprSpriteFile* file)
{
    return new CSprSprite(file);
}

void CSprSpriteLib::RemoveSpriteFile(CSprSpriteFile* file)
{
    // Searched from the end: RemoveAll takes the last entry first.
    auto found = std::find(m_Files.rbegin(), m_Files.rend(), file);
    if (found == m_Files.rend())
        return;
    m_Files.erase(std::next(found).base());
    // Erased before the delete, so the list no longer holds the entry while its destructor walks
    // the document.
    delete file;
}

void CSprSpriteLib::ReportError(const char*)
{
}

CSprSpriteFile* CSprSpriteLib::FindSpriteFile(const char* name) const
{
    for (CSprSpriteFile* file : m_Files)
    {
        if (file->m_Name.EqualsText(name ? name : ""))
            return file;
    }
    return nullptr;
}

CSprSpriteFile* CSprSpriteLib::AddSpriteFile(const char* name)
{
    CSprSpriteFile* file = CreateSpriteFile();
    file->m_Name = name ? name : "";
    m_Files.push_back(file);
    return file;
}

void CSprSpriteLib::RemoveAll()
{
    while (!m_Files.empty())
    {
        const size_t before = m_Files.size();
        RemoveSpriteFile(m_Files.back());
        // An override that leaves the entry in the list must not stop the library from emptying.
        if (m_Files.size() == before)
        {
            CSprSpriteFile* file = m_Files.back();
            m_Files.pop_back();
            delete file;
        }
    }
}

void CSprSpriteLib::Serialize(CArchive& archive, uint32_t version)
{
    const bool chunked = version >= LIBRARY_VERSION_CHUNKED;
    if (archive.IsStoring())
    {
        // Numbered before anything is written, so each reference's Serialize finds its id.
        if (m_pDocument)
            m_pDocument->AssignWriteIDs(*this);
        if (chunked)
            archive.BeginChunk(LIBRARY_CHUNK_ID, LIBRARY_CHUNK_VERSION);
        archive.WriteDWord(static_cast<uint32_t>(m_Files.size()));
        for (CSprSpriteFile* file : m_Files)
            file->Serialize(archive, version);
        if (chunked)
            archive.EndChunk();
        return;
    }

    if (chunked)
    {
        CArchive::CChunkHeader header;
        archive.ReadChunkHeader(header);
        if (header.m_nID != LIBRARY_CHUNK_ID)
            PlaceSDK::ThrowUnexpectedChunk(archive, header.m_nID, LIBRARY_CHUNK_ID);
    }
    // A count above 0x7FFFFFFF turns negative: no entry is read, and every held entry is then
    // removed below.
    const int32_t count = static_cast<int32_t>(archive.ReadDWord());
    // FindSpriteFile and the kept list as tables: a library of many entries reads in time linear
    // in its size. A name maps to the first entry that FindSpriteFile would find (a nil name
    // matches nothing).
    std::unordered_map<std::string, CSprSpriteFile*> byName;
    for (CSprSpriteFile* file : m_Files)
    {
        if (!file->m_Name.IsNil())
            byName.emplace(file->m_Name.GetString(), file);
    }
    std::unordered_set<const CSprSpriteFile*> kept;
    for (int32_t i = 0; i < count; ++i)
    {
        // A failed read deletes the half-read entry, whose destructor erases the ids its
        // references entered.
        std::unique_ptr<CSprSpriteFile> file(CreateSpriteFile());
        file->Serialize(archive, version);
        auto found = byName.find(file->m_Name.GetString());
        if (found == byName.end())
        {
            if (!file->m_Name.IsNil())
                byName.emplace(file->m_Name.GetString(), file.get());
            m_Files.push_back(file.get());
            kept.insert(file.release());
            continue;
        }
        // Example: the library holds 'a.spr' with 'walk', and the read brings 'a.spr' with 'walk'
        // under id 7. The temporary 'walk' entered id 7 as it was read, and RebindSprites moves
        // that id to the held 'walk'. The temporary entry is then deleted at the end of the
        // iteration, with no ids left to erase.
        kept.insert(found->second);
        if (m_pDocument)
            m_pDocument->RebindSprites(file.get(), found->second);
    }
    // Entries that the library held but the read did not name go.
    std::vector<CSprSpriteFile*> files = m_Files;
    for (CSprSpriteFile* file : files)
    {
        if (!kept.count(file))
            RemoveSpriteFile(file);
    }
}

void CSprSpriteLib::CheckReferecenes() const
{
    CString text;
    // Every entry appends to one text, so a single exception lists all of them.
    for (const CSprSpriteFile* file : m_Files)
        file->CheckReferences(text);
    if (!text.IsEmpty())
        throw Engine::CException("SprSDK::CSprSpriteLib::CheckReferecenes() : FAILED : %s", text.GetString());
}

} // namespace SprSDK
