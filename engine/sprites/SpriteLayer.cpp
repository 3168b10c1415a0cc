// The sprite-file layer's part of the graphics object: the factories of the texture and sprite-file
// managers the graphics object owns, and the reload of the sprite files' bitmaps after a lost
// device. Installed when this library is loaded, like the map-file manager's factory.
#include "engine/graphics/ApplicationEvents.h"
#include "engine/graphics/Graphics.h"
#include "engine/sprites/SprFileManager.h"
#include "engine/sprites/TextureManager.h"

namespace Engine
{
namespace Graphics
{

namespace
{
CReferenced* CreateTextureManager(CGraphics* graphics)
{
    return new CTextureManager(graphics);
}

CReferenced* CreateSprFileManager(CGraphics* graphics)
{
    return new SprFile::CSprFileManager(graphics);
}

struct SReloadProgress
{
    IApplicationEvents* m_pApplication;
    int m_nTotal;
};

void DrawReloadProgress(void* context, int index)
{
    const SReloadProgress& progress = *static_cast<const SReloadProgress*>(context);
    progress.m_pApplication->DrawProgress(progress.m_nTotal, index);
}

// The bitmaps with the priority flag first, without progress; then the others.
void ReloadBitmaps(CReferenced* manager, IApplicationEvents* application)
{
    SprFile::CSprFileManager* sprFiles = static_cast<SprFile::CSprFileManager*>(manager);
    sprFiles->ReloadBitmaps(true, nullptr, nullptr);
    if (application)
    {
        SReloadProgress progress{application, sprFiles->GetLoadedBitmapCount()};
        sprFiles->ReloadBitmaps(false, &DrawReloadProgress, &progress);
    }
    else
    {
        sprFiles->ReloadBitmaps(false, nullptr, nullptr);
    }
}

[[maybe_unused]] const bool g_bLayerInstalled =
    (CGraphics::InstallSpriteLayer({&CreateTextureManager, &CreateSprFileManager, &ReloadBitmaps}), true);
} // namespace

} // namespace Graphics
} // namespace Engine
