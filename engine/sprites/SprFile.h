#pragma once
// The engine's sprite files (namespace Engine::Graphics::SprFile): a loaded ".spr" library with
// its AnimSDK document, one texture per bitmap and the drawable instances (CSprite) of its
// animated sprites, shared by name through the sprite-file manager (SprFileManager.h). Textures
// are made when the file is loaded or, in delayed mode, by the manager's delayed loader while a
// loading screen shows; after a lost device they are uploaded again from the file
// (ReloadFileBitmaps). Instances come from the file's pool (SpritePool.h); those that outlive the
// file stay valid for their holders without frames.
//
// Depends on the AnimSDK document (animsdk/AnimFile.h), the texture manager (TextureManager.h), the
// graphics object that owns the manager, and the decode queue (BitmapDecodeQueue.h), whose workers
// only decode. Main thread only.

#include "engine/core/Referenced.h"
#include "animsdk/AnimFile.h"
#include "engine/sprites/AnimSprite.h"
#include "engine/images/Bitmap.h"
#include "engine/core/ObjectManager.h"
#include "engine/sprites/SprFileReadAhead.h"
#include "engine/sprites/TextureManager.h"

#include <memory>
#include <vector>

namespace Engine
{
class CAbstractFile;
class CArchive;
class CException;

namespace Graphics
{
class CGraphics;
class CSprite;
class CSpritePool;

namespace SprFile
{

class CSprFile;

// Called once per bitmap while bitmaps are reloaded: the caller's context and the running index.
typedef void (*ReloadProgressCallback)(void* context, int index);

// A bitmap of a sprite file: the decoded image that its texture is made from, and the texture.
class CAnimSDKBitmap : public AnimSDK::CAnimBitmap
{
public:
    explicit CAnimSDKBitmap(AnimSDK::CAnimFile* owner);
    // Drops the decoded image and the texture, then the bitmap's own pixels go.
    ~CAnimSDKBitmap() override;

    CTexture* GetTexture() const { return m_pTexture.Get(); }
    bool HasLiveTexture() const { return IsLiveObject(m_pTexture.Get()); }
    // The texture's source bitmap; it holds no pixels once the texture freed them after upload.
    CBitmap* GetDecodedImage() const { return m_pDecodedImage.Get(); }
    bool HasDecodedPixels() const { return m_pDecodedImage->GetPixels() != nullptr; }

private:
    friend class CSprFile;

    ref_ptr<CTexture> m_pTexture;
    ref_ptr<CBitmap> m_pDecodedImage;
};

// The document of a sprite file: it makes engine bitmaps and engine sprites.
class CAnimSDKFile : public AnimSDK::CAnimFile
{
public:
    explicit CAnimSDKFile(CSprFile* file) : m_pSprFile(file) {}
    ~CAnimSDKFile() override = default;

    AnimSDK::CAnimBitmap* CreateBitmap() override;
    AnimSDK::CAnimSprite* CreateSprite() override;

    CSprFile* GetSprFile() const { return m_pSprFile; }
    CAnimSDKBitmap* GetSprBitmap(int index) const { return static_cast<CAnimSDKBitmap*>(GetBitmap(index)); }
    CAnimSDKSprite* GetSprSprite(int index) const { return static_cast<CAnimSDKSprite*>(GetSprite(index)); }

private:
    CSprFile* m_pSprFile;
};

class CSprFile : public CReferenced, public CManagedObject
{
public:
    // An empty document; the resource name is made from the path.
    CSprFile(const char* path, CGraphics* graphics);
    // Clear, then the document goes and the instance pool is abandoned (it goes with the last
    // instance that holders keep).
    ~CSprFile() override;
    CSprFile(const CSprFile&) = delete;
    CSprFile& operator=(const CSprFile&) = delete;

    // Reads the document from an archive over the open sprite file.
    void Read(CArchive& archive);
    // Decodes every bitmap from the open file and makes its texture (log section
    // "CSprFile::CreateTextures(...)"); true when every bitmap ends with a live texture. The packs
    // are read first and decoded on worker threads (BitmapDecodeQueue.h); the textures are made
    // on this thread in document order, and a bitmap that fails throws after those before it
    // were made, as one by one. With the file's read-ahead (SprFileReadAhead.h), when its bitmaps
    // lie where the document says, the packs it decoded are taken instead of reading them again.
    // A failure is logged after the section, naming the library and the bitmap (LogBitmapRefusal).
    bool CreateTextures(CArchive& archive, CSprFileReadAhead::CEntry* readAhead = nullptr);
    // The worker threads CreateTextures decodes with: -1 (the default) picks by the processor,
    // 0 decodes on the calling thread only.
    static void SetDecodeWorkers(int workers) { s_nDecodeWorkers = workers; }
    // The workers a library of `bitmaps` bitmaps is decoded with.
    static int GetDecodeWorkers(int bitmaps);
    // Makes the bitmap's texture from its decoded image unless it has a live one: the pixels are
    // freed after the upload when every sprite cutting from the bitmap allows it (flag bit 0; also
    // when none does), mip maps are built when one asks for them (flag bit 1); alpha bits and
    // dithering come from the bitmap's profile. True when the texture lives.
    bool UpdateTexture(int bitmap);
    // Empties the bitmap's decoded image, decodes its packs from the open file and moves the
    // pixels in. A bitmap that cannot be read or decoded is logged as CreateTextures logs it.
    void ReloadImage(int bitmap, CAbstractFile& file);
    // After a lost device: opens the file again ("Unable to open .spr file '%s'"), and for every
    // bitmap calls the callback (context, first + index), decodes the packs again when the pixels
    // were freed and uploads the texture again, freeing the pixels afterwards as UpdateTexture does.
    void ReloadFileBitmaps(ReloadProgressCallback callback, void* context, int first);
    // Every instance forgets the file (those that holders keep stay valid, without frames), the
    // list of live instances is emptied, the document is emptied (its sprites drop their shared
    // instances) and every texture is handed back.
    void Clear();

    // The engine part of the animated sprite of exactly that name (null reads as the empty name);
    // throws Engine::CException "Can't find anim sprite '%s'" when the document has none, after a
    // log line naming the library and where it was found.
    CAnimSprite& FindAnimSprite(const char* name) const;
    // The same test without throwing.
    bool HasAnimSprite(const char* name) const;
    // The shared instance of the named animated sprite, made on first use (FindAnimSprite's
    // exception for a name the file lacks).
    CSprite* GetSprite(const char* name) { return FindAnimSprite(name).GetSprite(); }
    CSprite* GetSpriteByString(const CString& name) { return GetSprite(name.GetString()); }
    // The live instance list: the instances made by CAnimSprite::CreateSprite, in creation order.
    void RegisterSprite(CSprite* sprite) { m_LiveSprites.push_back(sprite); }
    // Takes the instance out of the list, keeping the order of the others; an instance not in the
    // list is left alone.
    void UnregisterSprite(CSprite* sprite);
    const std::vector<CSprite*>& GetLiveSprites() const { return m_LiveSprites; }
    CSpritePool& GetSpritePool() { return *m_pSpritePool; }

    CAnimSDKFile& GetDocument() { return *m_pDocument; }
    const CAnimSDKFile& GetDocument() const { return *m_pDocument; }
    int GetBitmapCount() const { return m_pDocument->GetBitmapCount(); }
    CAnimSDKBitmap* GetBitmap(int index) const { return m_pDocument->GetSprBitmap(index); }
    // Files with the flag are reloaded first, without progress.
    bool GetPriority() const { return m_bPriority; }
    void SetPriority(bool priority) { m_bPriority = priority; }
    CGraphics* GetGraphics() const { return m_pGraphics; }
    CTextureList& GetTextures() { return m_Textures; }

private:
    // CreateTextures inside its log section; `current` follows the bitmap being taken.
    bool MakeTextures(CArchive& archive, CSprFileReadAhead::CEntry* readAhead, int& current);
    // The line before the exception that stopped bitmap `index`, in CFileManager::LogRefusal's
    // form: "<reader> : FAILED : <the library, where it was found> : bitmap <index> (image pack at
    // offset <offset>, cut by <its first sprites' names>) : <message>" (without the bitmap for an
    // index the document does not hold).
    void LogBitmapRefusal(const char* reader, int index, const CException& error) const;
    // The sprites with a piece cut from the bitmap, in document order.
    std::vector<const AnimSDK::CAnimSprite*> GetSpritesUsing(const AnimSDK::CAnimBitmap* bitmap) const;
    // What the sprites cutting from the bitmap ask of its texture.
    void GetTextureOptions(const AnimSDK::CAnimBitmap* bitmap, bool& freePixels, bool& mipmaps) const;
    // Moves a bitmap's decoded pixels into its decoded image.
    static void MoveDecodedPixels(CAnimSDKBitmap& bitmap);

    static int s_nDecodeWorkers;

    std::unique_ptr<CAnimSDKFile> m_pDocument;
    bool m_bPriority;
    CGraphics* m_pGraphics;
    std::vector<CSprite*> m_LiveSprites;
    CTextureList m_Textures;
    // Owned until the destructor abandons it.
    CSpritePool* m_pSpritePool;
};

} // namespace SprFile
} // namespace Graphics
} // namespace Engine
