#pragma once
// The engine's map files (namespace Engine::Graphics::MapFile): a loaded map document whose
// sprite library is bound to the sprite files of the graphics object's sprite-file manager, so
// that every cell's reference carries a drawable instance. Map files are shared by name through
// the map-file manager (MapFileManager.h), which the graphics object owns.
//
// Depends on the map document model (placesdk/MapDoc.h), the engine's sprite references
// (engine/sprites/SprSDKSpriteLib.h) and the named object managers. Main thread only.
// Front door of engine/mapfile. Used by engine/app and game/ (the level maps).

#include "engine/core/Referenced.h"
#include "engine/core/ObjectManager.h"
#include "placesdk/MapDoc.h"
#include "engine/sprites/SprSDKSpriteLib.h"

#include <memory>

namespace Engine
{
namespace Graphics
{
class CGraphics;

namespace MapFile
{

class CMapFile;

// The engine's layer factory: a layer's user data is the layer itself.
class CMapFactory : public MapSDK::CMapFactory
{
public:
    explicit CMapFactory(CMapFile* file) : m_pMapFile(file) {}

    MapSDK::CMapLayer* CreateLayer(MapSDK::CMapDoc* document) override;
    void DestroyLayer(MapSDK::CMapLayer* layer) override;
    void ReportError(const char*) override {}

    CMapFile* GetMapFile() const { return m_pMapFile; }

private:
    CMapFile* m_pMapFile;
};

class CMapFile : public CReferenced, public CManagedObject
{
public:
    // An empty document (user data: this file) with the file's factory and sprite library.
    CMapFile(CGraphics* graphics, const char* path);
    // The sprite library's entries go first (each releasing its sprite file), then the library,
    // then the document with its layers, then the factory.
    ~CMapFile() override;
    CMapFile(const CMapFile&) = delete;
    CMapFile& operator=(const CMapFile&) = delete;

    // Reads the document from an archive over the map's file (MapSDK::CMapDoc::Serialize).
    void Read(CArchive& archive) { m_pDocument->Serialize(archive); }
    // Binds the library's entries to loaded sprite files (delayed: their textures come with the
    // next delayed-loading run) and notes it. The sprite-file manager's errors propagate.
    void LoadSpriteFiles(bool delayed);
    bool AreSpriteFilesBound() const { return m_bSpriteFilesBound; }

    // The first layer whose name equals the text exactly (letter case counts), or null.
    MapSDK::CMapLayer* FindLayer(const char* name) const { return m_pDocument->FindLayer(name); }
    // FindLayer that throws Engine::CException "Can't find layer '%s' in map file '%s'".
    MapSDK::CMapLayer& GetLayer(const char* name) const;

    MapSDK::CMapDoc& GetDocument() const { return *m_pDocument; }
    SprFile::CSprSDKSpriteLib& GetSpriteLib() const { return *m_pSpriteLib; }
    CGraphics* GetGraphics() const { return m_pGraphics; }

private:
    // Declared first: it outlives the layers it destroys.
    CMapFactory m_Factory;
    std::unique_ptr<MapSDK::CMapDoc> m_pDocument;
    std::unique_ptr<SprFile::CSprSDKSpriteLib> m_pSpriteLib;
    CGraphics* m_pGraphics;
    bool m_bSpriteFilesBound;
};

} // namespace MapFile
} // namespace Graphics
} // namespace Engine
