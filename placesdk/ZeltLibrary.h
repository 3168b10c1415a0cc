#pragma once
// The Zelt library of a place document: the particle files the document names and the emitter
// table through which Zelt objects find their emitters by ID. The engine's library (a subclass)
// loads each file it creates; the plain one here only keeps names.
//
// Zelt library chunk 0x0AB2 version 0x101: u32 0, u32 emitter-table count n, n entries (u32 emitter
// ID, file name, emitter name), an empty chunk 0x1A09 version 0x101 (its payload skipped by its
// size when read, its id not checked), u32 file count m, m file names.

#include "engine/core/Color.h"
#include "engine/core/String.h"

#include <cstdint>
#include <map>
#include <vector>

namespace Engine
{
class CArchive;
}

namespace PlaceSDK
{

class CPlaceDoc;
class CZeltFile;
class CZeltLibrary;

// The emitter a Zelt object shows: a named emitter of a library file with the object's settings
// for it. Made by the document's factory; the Zelt object owns it.
class CZeltEmitter
{
public:
    // A new ID from the document of the file's library.
    CZeltEmitter(CZeltFile* file, const Engine::CString& name);
    virtual ~CZeltEmitter();
    CZeltEmitter(const CZeltEmitter&) = delete;
    CZeltEmitter& operator=(const CZeltEmitter&) = delete;

    // The f32 of the emitter block; kept here, handed on by the engine's emitter.
    virtual void SetStoredValue(float value) { m_fStoredValue = value; }
    // Particles alive now (none here).
    virtual int GetLiveCount() const { return 0; }

    // The emitter block: bool8 emitting, f32 stored value, colour32 tint.
    void Serialize(Engine::CArchive& archive);

    CZeltFile* GetFile() const { return m_pFile; }
    const Engine::CString& GetName() const { return m_Name; }
    uint32_t GetID() const { return m_nID; }
    void SetID(uint32_t id) { m_nID = id; }
    float GetStoredValue() const { return m_fStoredValue; }

    Engine::CColor m_TintColor{1.0f, 1.0f, 1.0f, 1.0f};
    bool m_bEmitting = true;
    float m_fTime = 0.0f;
    // Two values the engine's emitters keep.
    float m_fValue1 = 0.0f;
    float m_fValue2 = 0.0f;

private:
    CZeltFile* m_pFile;
    Engine::CString m_Name;
    float m_fStoredValue = 1.0f;
    uint32_t m_nID;
};

// A particle file of the library, by name.
class CZeltFile
{
public:
    CZeltFile(CZeltLibrary* library, const Engine::CString& name) : m_Name(name), m_pLibrary(library) {}
    virtual ~CZeltFile();
    CZeltFile(const CZeltFile&) = delete;
    CZeltFile& operator=(const CZeltFile&) = delete;

    // The names of the file's emitters (none here; the engine's file asks the loaded file).
    virtual Engine::CString GetEmitterName(int index) const;
    virtual int GetEmitterCount() const { return 0; }

    const Engine::CString& GetName() const { return m_Name; }
    CZeltLibrary* GetLibrary() const { return m_pLibrary; }

private:
    Engine::CString m_Name;
    CZeltLibrary* m_pLibrary;
};

class CZeltLibrary
{
public:
    struct SEmitterRow
    {
        CZeltFile* m_pFile = nullptr;
        Engine::CString m_EmitterName;
    };
    typedef std::map<uint32_t, SEmitterRow> CEmitterTable;

    explicit CZeltLibrary(CPlaceDoc* document = nullptr) : m_pDocument(document) {}
    // DestroyFiles.
    virtual ~CZeltLibrary();
    CZeltLibrary(const CZeltLibrary&) = delete;
    CZeltLibrary& operator=(const CZeltLibrary&) = delete;

    // A new file of the name (not yet in the list).
    virtual CZeltFile* CreateFile(const Engine::CString& name);

    // Reads the chunk (files named by the document kept or created, the others destroyed, the
    // emitter table replaced) or writes it with the table as it stands. Reading throws
    // Engine::CException "Unknown zelt filename '%s'" for a table entry whose file the chunk does
    // not name, and PlaceSDK::CPlaceException (empty) for another chunk id.
    void Serialize(Engine::CArchive& archive);

    // The first file whose name equals ignoring case, or null.
    CZeltFile* FindFile(const char* name) const;
    // FindFile, or a new file appended.
    CZeltFile* GetOrAddFile(const Engine::CString& name);
    void AddFile(CZeltFile* file) { m_Files.push_back(file); }
    // Zelt objects showing an emitter of the file lose it; then the file goes.
    void DestroyFile(CZeltFile* file);
    // DestroyFile for every file.
    void DestroyFiles();

    const std::vector<CZeltFile*>& GetFiles() const { return m_Files; }
    CEmitterTable& GetEmitterTable() { return m_EmitterTable; }
    const CEmitterTable& GetEmitterTable() const { return m_EmitterTable; }
    // The row of an emitter ID, or null.
    const SEmitterRow* FindEmitter(uint32_t id) const;
    CPlaceDoc* GetDocument() const { return m_pDocument; }
    void SetDocument(CPlaceDoc* document) { m_pDocument = document; }

private:
    CPlaceDoc* m_pDocument;
    std::vector<CZeltFile*> m_Files;
    CEmitterTable m_EmitterTable;
};

} // namespace PlaceSDK
