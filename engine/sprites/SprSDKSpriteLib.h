#pragma once
// The engine side of the sprite references in documents (namespace Engine::Graphics::SprFile):
// a document's sprite library whose entries are bound to sprite files of the graphics object's
// sprite-file manager, held through the library's own local manager, and whose resolved
// references each carry a drawable instance (CSprite) from their sprite file's pool. Map files
// and place files build their documents' libraries from it.

#include "engine/core/Referenced.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/SprFileManager.h"
#include "placesdk/SprSpriteLib.h"

namespace Engine
{
namespace Graphics
{
class CGraphics;

namespace SprFile
{

class CSprSDKSprite : public SprSDK::CSprSprite
{
public:
    explicit CSprSDKSprite(SprSDK::CSprSpriteFile* file) : SprSDK::CSprSprite(file) {}
    ~CSprSDKSprite() override;

    // The instance that place objects and map cells draw; null while unresolved.
    CSprite* GetSprite() const { return m_pSprite.Get(); }
    void SetSprite(CSprite* sprite) { m_pSprite = sprite; }

private:
    ref_ptr<CSprite> m_pSprite;
};

class CSprSDKSpriteFile : public SprSDK::CSprSpriteFile
{
public:
    explicit CSprSDKSpriteFile(SprSDK::CSprSpriteLib* library) : SprSDK::CSprSpriteFile(library) {}
    // The references give their instances back before the sprite file is let go.
    ~CSprSDKSpriteFile() override;

    // Keeps the file, binds its document and gives every resolved reference an instance of its
    // sprite (a reference whose instance is missing or of another sprite gets a new one, an
    // unresolved reference has none).
    void SetSprFile(CSprFile* file);
    CSprFile* GetSprFile() const { return m_pSprFile.Get(); }

private:
    ref_ptr<CSprFile> m_pSprFile;
};

class CSprSDKSpriteLib : public SprSDK::CSprSpriteLib
{
public:
    CSprSDKSpriteLib(SprSDK::CSpriteLibDoc* document, CGraphics* graphics);
    // Removes the entries (each releasing its sprite file), then gives back what the local manager
    // still holds.
    ~CSprSDKSpriteLib() override;

    // Binds every entry without a live sprite file to the file of its name, loaded through the
    // local manager (delayed: textures in the next delayed-loading run; otherwise at once). The
    // sprite-file manager's errors propagate.
    void LoadSpriteFiles(bool delayed);

    SprSDK::CSprSpriteFile* CreateSpriteFile() override;
    SprSDK::CSprSprite* CreateSprite(SprSDK::CSprSpriteFile* file) override;
    // Releases the entry's live sprite file through the local manager, then removes the entry.
    void RemoveSpriteFile(SprSDK::CSprSpriteFile* file) override;
    // Writes the text to the log.
    void ReportError(const char* text) override;

    CSprFileLocalManager& GetLocalManager() { return m_LocalManager; }

private:
    CSprFileLocalManager m_LocalManager;
};

} // namespace SprFile
} // namespace Graphics
} // namespace Engine
