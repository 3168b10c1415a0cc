#include "engine/mapfile/MapFile.h"

#include "engine/core/Exception.h"

namespace Engine
{
namespace Graphics
{
namespace MapFile
{

MapSDK::CMapLayer* CMapFactory::CreateLayer(MapSDK::CMapDoc* document)
{
    MapSDK::CMapLayer* layer = new MapSDK::CMapLayer(document);
    layer->SetUserData(layer);
    return layer;
}

void CMapFactory::DestroyLayer(MapSDK::CMapLayer* layer)
{
    delete layer;
}

CMapFile::CMapFile(CGraphics* graphics, const char* path)
    : CManagedObject(path), m_Factory(this), m_pGraphics(graphics), m_bSpriteFilesBound(false)
{
    m_pDocument.reset(new MapSDK::CMapDoc(&m_Factory, nullptr));
    m_pSpriteLib.reset(new SprFile::CSprSDKSpriteLib(m_pDocument.get(), graphics));
    m_pDocument->SetSpriteLib(m_pSpriteLib.get());
    m_pDocument->SetUserData(this);
}

CMapFile::~CMapFile()
{
    // The entries clear the cells that point into them while the layers stand; the layers go back
    // to the factory, which is a member and goes last.
    m_pSpriteLib->RemoveAll();
    m_pDocument->SetSpriteLib(nullptr);
    m_pSpriteLib.reset();
    m_pDocument.reset();
}

void CMapFile::LoadSpriteFiles(bool delayed)
{
    m_pSpriteLib->LoadSpriteFiles(delayed);
    m_bSpriteFilesBound = true;
}

MapSDK::CMapLayer& CMapFile::GetLayer(const char* name) const
{
    MapSDK::CMapLayer* layer = FindLayer(name);
    if (!layer)
        throw CException("Can't find layer '%s' in map file '%s'", name ? name : "", GetResourceName().GetString());
    return *layer;
}

} // namespace MapFile
} // namespace Graphics
} // namespace Engine
