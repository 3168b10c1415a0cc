#pragma once
// Sprite references in documents (namespace SprSDK). Place and map documents refer to sprites by
// name through a sprite library of their own: a list of sprite-file entries, each with the named
// references that the document's objects point to. Objects store a reference's id; the document
// maps the ids read with the library to the references. An entry bound to a loaded AnimSDK
// document resolves its references by name; the engine's subclasses (SprSDKSpriteLib.h) bind
// entries to the sprite files of the sprite-file manager. Visitors find, clear or check the
// references a document's objects hold.
//
// Library layout inside a document (the document passes its own library version D):
//   D > 0x1002: chunk 0x9090 (version 0x1002)      file count, then per entry: name, reference
//                                                  count, references
//   reference:  D > 0x1002: chunk 0x2020 (0x101);  id, name, 2 x u32 0, the two numbers, 2 x u32 0
// The writer gives references the ids 1, 2, ... in library order.
//
// Depends on the AnimSDK document (animsdk/) and the engine core. Main thread only.

#include "engine/core/String.h"

#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

namespace AnimSDK
{
class CAnimFile;
class CAnimSprite;
} // namespace AnimSDK

namespace Engine
{
class CAbstractFile;
class CArchive;
} // namespace Engine

namespace SprSDK
{

constexpr uint32_t LIBRARY_CHUNK_ID = 0x9090;
constexpr uint32_t LIBRARY_CHUNK_VERSION = 0x1002;
constexpr uint32_t REFERENCE_CHUNK_ID = 0x2020;
constexpr uint32_t REFERENCE_CHUNK_VERSION = 0x101;
// Libraries of later versions carry the two chunk headers.
constexpr uint32_t LIBRARY_VERSION_CHUNKED = 0x1003;

class CSprSprite;
class CSprSpriteFile;
class CSprSpriteLib;
class CSprSpriteVisitor;

// Something that holds sprite references: it offers each non-null one to a visitor and keeps what
// the visitor leaves.
class ISprSpritesContainer
{
public:
    virtual void EnumSprites(CSprSpriteVisitor& visitor) = 0;

protected:
    ~ISprSpritesContainer() = default;
};

class CSprSpriteVisitor
{
public:
    virtual ~CSprSpriteVisitor() = default;
    // `sprite` is the holder's field (never null when offered); the visitor may clear it.
    virtual void Visit(CSprSprite*& sprite, ISprSpritesContainer* container) = 0;
};

// Clears the references to one reference.
class CSprSpritesRemoveSpriteVisitor : public CSprSpriteVisitor
{
public:
    explicit CSprSpritesRemoveSpriteVisitor(const CSprSprite* target) : m_pTarget(target) {}
    void Visit(CSprSprite*& sprite, ISprSpritesContainer* container) override;

private:
    const CSprSprite* m_pTarget;
};

// Notes whether a reference is used.
class CSprSpritesCheckSpriteUseVisitor : public CSprSpriteVisitor
{
public:
    explicit CSprSpritesCheckSpriteUseVisitor(const CSprSprite* target) : m_pTarget(target) {}
    void Visit(CSprSprite*& sprite, ISprSpritesContainer* container) override;
    bool IsFound() const { return m_bFound; }

private:
    const CSprSprite* m_pTarget;
    bool m_bFound = false;
};

// Clears the references into one file entry.
class CSprSpritesRemoveSpriteFileVisitor : public CSprSpriteVisitor
{
public:
    explicit CSprSpritesRemoveSpriteFileVisitor(const CSprSpriteFile* target) : m_pTarget(target) {}
    void Visit(CSprSprite*& sprite, ISprSpritesContainer* container) override;

private:
    const CSprSpriteFile* m_pTarget;
};

// Base of the documents that hold a sprite library (place and map documents).
class CSpriteLibDoc
{
public:
    CSpriteLibDoc() = default;
    virtual ~CSpriteLibDoc();
    CSpriteLibDoc(const CSpriteLibDoc&) = delete;
    CSpriteLibDoc& operator=(const CSpriteLibDoc&) = delete;

    // The document-specific operation handed to the document's object factory.
    virtual void ReportError(const char* text) = 0;
    // Offers every reference the document's objects hold (nothing here).
    virtual void EnumSprites(CSprSpriteVisitor& visitor);
    // The objects that use a reference, as a text (empty here).
    virtual Engine::CString DescribeSpriteUsers(const CSprSprite* sprite);

    // The reference entered under the id, or null.
    CSprSprite* FindSpriteByID(uint32_t id) const;
    // Enters the reference under the id (replacing what was there).
    void SetSpriteID(uint32_t id, CSprSprite* sprite);
    // Erases every entry pointing to the reference.
    void RemoveSpriteIDs(const CSprSprite* sprite);
    // Every entry pointing to a reference of `from` now points at the reference of `to` with
    // exactly the same name, or at none.
    void RebindSprites(const CSprSpriteFile* from, const CSprSpriteFile* to);
    const std::map<uint32_t, CSprSprite*>& GetSpriteIDs() const { return m_SpritesByID; }

    // The id a reference is written with: given by the last library write, 0 for none (an empty
    // cell or a reference outside the library).
    uint32_t GetWriteID(const CSprSprite* sprite) const;
    // Numbers the library's references 1, 2, ... in library order for the write that follows.
    void AssignWriteIDs(const CSprSpriteLib& library);

    CSprSpriteLib* GetSpriteLib() const { return m_pSpriteLib; }
    void SetSpriteLib(CSprSpriteLib* library) { m_pSpriteLib = library; }

private:
    // Takes the id off the reference's list in m_IDsBySprite.
    void ForgetID(const CSprSprite* sprite, uint32_t id);

    std::map<uint32_t, CSprSprite*> m_SpritesByID;
    // The id map read backwards (every non-null reference with the ids entered for it), so that
    // removing and rebinding a reference costs what it holds, not the size of the map.
    std::unordered_map<const CSprSprite*, std::vector<uint32_t>> m_IDsBySprite;
    std::unordered_map<const CSprSprite*, uint32_t> m_WriteIDs;
    // Owned by whoever built the document.
    CSprSpriteLib* m_pSpriteLib = nullptr;
};

// A named reference to a sprite of a sprite file.
class CSprSprite
{
public:
    explicit CSprSprite(CSprSpriteFile* file) : m_pFile(file) {}
    // Erases its id entries and clears the references that the document's objects hold to it.
    virtual ~CSprSprite();
    CSprSprite(const CSprSprite&) = delete;
    CSprSprite& operator=(const CSprSprite&) = delete;
    // A query that answers false; carried for the documents' editors.
    virtual bool IsSelected() const { return false; }

    // Reads the reference record of library version D, entering it in the document's id map under
    // its id, or writes it with its write id. Reading throws PlaceSDK::CPlaceException
    // "CFileChunk:Error" for another chunk id.
    void Serialize(Engine::CArchive& archive, uint32_t version);
    // Frames of the resolved sprite; 0 while unresolved.
    int GetFrameCount() const;

    CSprSpriteFile* GetFile() const { return m_pFile; }
    const Engine::CString& GetName() const { return m_Name; }
    AnimSDK::CAnimSprite* GetAnimSprite() const { return m_pAnimSprite; }
    bool IsResolved() const { return m_pAnimSprite != nullptr; }

    Engine::CString m_Name;
    AnimSDK::CAnimSprite* m_pAnimSprite = nullptr;
    // Read and written unchanged.
    int32_t m_nValue1 = -1;
    int32_t m_nValue2 = -1;

private:
    // Clears the owner of the references it deletes together.
    friend class CSprSpriteFile;

    CSprSpriteFile* m_pFile;
};

// A sprite file of a library with its references.
class CSprSpriteFile
{
public:
    explicit CSprSpriteFile(CSprSpriteLib* library) : m_pLibrary(library) {}
    // Clears the references that the document's objects hold into this entry, then deletes the
    // references.
    virtual ~CSprSpriteFile();
    CSprSpriteFile(const CSprSpriteFile&) = delete;
    CSprSpriteFile& operator=(const CSprSpriteFile&) = delete;

    // Reads a whole ".spr" stream into a new document of this entry (CreateAnimFile) and binds it;
    // a read error deletes the document and throws the read's Engine::CException again. The
    // document's decoded pixels are not kept. The two further arguments are not used here.
    virtual void LoadFromStream(Engine::CAbstractFile& stream, Engine::CString* errorText, bool reload);
    // Nothing when the entry has a document; otherwise opens the file through the file manager
    // (PlaceSDK::CPlaceException "CPlaceSpriteFile::LoadSpriteFile() : FAILED : Can't open '%s'")
    // and loads it from the stream.
    virtual void LoadSpriteFile(const char* path, Engine::CString* errorText, bool reload);
    virtual Engine::CString GetName() const { return m_Name; }
    // LoadSpriteFile with the entry's own name.
    virtual void Reload(Engine::CString& errorText);
    virtual AnimSDK::CAnimFile* CreateAnimFile();

    // Reads the entry (its references made through the library's CreateSprite) or writes it.
    void Serialize(Engine::CArchive& archive, uint32_t version);
    // Keeps the document (without owning it) and resolves by name: for each sprite of the
    // document in order, the first reference of that name gets it, or a new reference is
    // appended; references that match no sprite keep what they had.
    void BindAnimFile(AnimSDK::CAnimFile* document);
    // The first reference of exactly that name, or null.
    CSprSprite* FindSprite(const char* name) const;
    // Appends a line for every unresolved reference that the document uses.
    void CheckReferences(Engine::CString& text) const;
    // Deletes the references (and their id entries) now; the entry stays.
    void DeleteReferences();

    CSprSpriteLib* GetLibrary() const { return m_pLibrary; }
    AnimSDK::CAnimFile* GetAnimFile() const { return m_pAnimFile; }
    const std::vector<CSprSprite*>& GetSprites() const { return m_Sprites; }
    // Takes a reference made for this entry.
    void AddSprite(CSprSprite* sprite) { m_Sprites.push_back(sprite); }

    Engine::CString m_Name;

private:
    CSprSpriteLib* m_pLibrary;
    AnimSDK::CAnimFile* m_pAnimFile = nullptr;
    // A document this entry read itself (LoadFromStream) is deleted with the entry.
    AnimSDK::CAnimFile* m_pOwnAnimFile = nullptr;
    std::vector<CSprSprite*> m_Sprites;
};

class CSprSpriteLib
{
public:
    explicit CSprSpriteLib(CSpriteLibDoc* document) : m_pDocument(document) {}
    // RemoveAll.
    virtual ~CSprSpriteLib();
    CSprSpriteLib(const CSprSpriteLib&) = delete;
    CSprSpriteLib& operator=(const CSprSpriteLib&) = delete;

    // Reloads every entry; each entry's Engine::CException goes to ReportError and the loop goes on.
    virtual void ReloadAll();
    virtual CSprSpriteFile* CreateSpriteFile();
    // A new reference of the entry: empty name, unresolved, both numbers -1.
    virtual CSprSprite* CreateSprite(CSprSpriteFile* file);
    // Deletes the entry and takes it out of the list; an entry not in the list is left alone.
    virtual void RemoveSpriteFile(CSprSpriteFile* file);
    // Nothing here; the engine's library writes the text to the log.
    virtual void ReportError(const char* text);

    // Reads the library of version D (merging entries of a name already in the library and
    // removing those not read) or writes it.
    void Serialize(Engine::CArchive& archive, uint32_t version);
    // The entry of exactly that name, or null.
    CSprSpriteFile* FindSpriteFile(const char* name) const;
    // Appends a new entry of the name.
    CSprSpriteFile* AddSpriteFile(const char* name);
    // Removes every entry, the last first.
    void RemoveAll();
    // Throws Engine::CException "SprSDK::CSprSpriteLib::CheckReferecenes() : FAILED : %s" listing
    // every unresolved reference the document uses ("Can't find sprite '%s', empty assigned: "
    // with the document's description of its users and "\r\n").
    void CheckReferecenes() const;

    const std::vector<CSprSpriteFile*>& GetFiles() const { return m_Files; }
    CSpriteLibDoc* GetDocument() const { return m_pDocument; }

    // Kept and freed with the library; nothing reads it.
    Engine::CString m_Text;

protected:
    std::vector<CSprSpriteFile*> m_Files;

private:
    CSpriteLibDoc* m_pDocument;
};

} // namespace SprSDK
