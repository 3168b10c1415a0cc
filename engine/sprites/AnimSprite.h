#pragma once
// The animated sprites of the engine's sprite files: every sprite of a sprite file's document is a
// CAnimSDKSprite, whose engine part (CAnimSprite) makes the drawable instances (CSprite) from the
// file's pool, keeps the one shared instance that CSprFile::GetSprite hands out, and renders a
// frame into a bitmap (the desktop wallpaper).

#include "engine/core/Referenced.h"
#include "animsdk/AnimSprite.h"

namespace Engine
{
namespace Graphics
{
class CBitmap;
class CSprite;

namespace SprFile
{

class CAnimSDKFile;
class CSprFile;

class CAnimSprite
{
public:
    CAnimSprite(AnimSDK::CAnimSprite* sprite, CSprFile* file) : m_pAnimSprite(sprite), m_pSprFile(file) {}
    // The shared instance forgets this sprite and loses the reference held here.
    ~CAnimSprite();
    CAnimSprite(const CAnimSprite&) = delete;
    CAnimSprite& operator=(const CAnimSprite&) = delete;

    AnimSDK::CAnimSprite& GetAnimSprite() const { return *m_pAnimSprite; }
    CSprFile* GetSprFile() const { return m_pSprFile; }

    // A new instance from the file's pool, entered in the file's list of live instances.
    ref_ptr<CSprite> CreateSprite();
    // A new instance from the file's pool that is not entered in that list (the instances of
    // sprite references in documents).
    ref_ptr<CSprite> CreateUnlistedSprite();
    // The shared instance, made from the pool on first use; this sprite holds one reference to it.
    CSprite* GetSprite();
    CSprite* GetSharedInstance() const { return m_pSharedInstance; }
    // Called by the shared instance's destructor.
    void ForgetSharedInstance() { m_pSharedInstance = nullptr; }

    // Renders frame `frame` into `target`: a 32-bit bitmap of the frame's size, transparent black
    // where no piece lies, each piece copied from its bitmap's decoded image (brought to 32 bits
    // first) and cut to the bitmap and the frame; pieces without a bitmap are left out. Throws
    // Engine::CException "Graphics::SprFile::CAnimSprite::GenerateBitmap(...) : FAILED : No bitmap
    // image, sprite name = '%s'" when a piece's bitmap has no pixels in memory, and with the same
    // opening for a frame the sprite lacks, a frame without area or a bitmap image that cannot
    // be converted.
    void GenerateBitmap(int frame, CBitmap& target) const;

private:
    AnimSDK::CAnimSprite* m_pAnimSprite;
    CSprFile* m_pSprFile;
    CSprite* m_pSharedInstance = nullptr;
};

// A sprite of a sprite file's document, with its engine part.
class CAnimSDKSprite : public AnimSDK::CAnimSprite
{
public:
    CAnimSDKSprite(AnimSDK::CAnimFile* owner, CSprFile* file) : AnimSDK::CAnimSprite(owner), m_Engine(this, file) {}
    ~CAnimSDKSprite() override = default;

    SprFile::CAnimSprite& GetEngineSprite() { return m_Engine; }
    const SprFile::CAnimSprite& GetEngineSprite() const { return m_Engine; }

private:
    SprFile::CAnimSprite m_Engine;
};

} // namespace SprFile
} // namespace Graphics
} // namespace Engine
