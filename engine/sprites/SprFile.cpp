/*
 * Loads a sprite library and turns its bitmaps into textures: the AnimSDK document is read first,
 * then each bitmap's packs are decoded (on worker threads or taken from a read-ahead entry), moved
 * into the bitmap's decoded image and uploaded by UpdateTexture. CAnimSDKFile's factory methods
 * give the document engine bitmaps and sprites, which is what lets the file cast them back with
 * GetSprBitmap and static_cast. ReloadImage and ReloadFileBitmaps decode again from a freshly
 * opened file when a texture has lost its pixels, and LogBitmapRefusal turns a failure into a log
 * line that names the bitmap and the sprites cut from it. Read must precede CreateTextures, and
 * Clear detaches the pooled instances before the document they draw from is emptied.
 */
#include "engine/sprites/SprFile.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/NameObserver.h"
#include "engine/core/File.h"
#include "engine/core/FileManager.h"
#include "engine/core/Log.h"
#include "engine/graphics/Graphics.h"
#include "engine/sprites/BitmapDecodeQueue.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpritePool.h"

#include <algorithm>
#include <exception>

namespace Engine
{
namespace Graphics
{
namespace SprFile
{

namespace
{
// The bitmap keeps its size and format; only the pixels go.
void FreeDecodedPixels(CBitmap& bitmap)
{
    // The width, height and format are copied into a pixel-less image; after the swap
    // HasDecodedPixels is false, so a later reload or delayed pass decodes the bitmap again.
    CBitmapIO::CImage none;
    none.Assign(bitmap.GetWidth(), bitmap.GetHeight(), nullptr, 0, bitmap.GetPixelFormat());
    bitmap.TakePixels(none);
}

// Empty: 0 x 0 without pixels.
void EmptyDecodedImage(CBitmap& bitmap)
{
    // Used before each decode so that a bitmap whose decode throws is left 0 x 0 rather than
    // keeping pixels from an earlier load.
    CBitmapIO::CImage none;
    bitmap.TakePixels(none);
}

// The sprites a refused bitmap's line names; beyond them it counts the others.
constexpr size_t NAMED_SPRITES = 3;
} // namespace

// The decoded image exists from construction on, so HasDecodedPixels and the texture code can
// dereference it without a null check.
CAnimSDKBitmap::CAnimSDKBitmap(AnimSDK::CAnimFile* owner) : AnimSDK::CAnimBitmap(owner), m_pDecodedImage(new CBitmap())
{
}

CAnimSDKBitmap::~CAnimSDKBitmap()
{
    m_pDecodedImage.Reset();
    m_pTexture.Reset();
}

AnimSDK::CAnimBitmap* CAnimSDKFile::CreateBitmap()
{
    return new CAnimSDKBitmap(this);
}

AnimSDK::CAnimSprite* CAnimSDKFile::CreateSprite()
{
    // Each sprite gets the owning CSprFile, the same pointer GetSprFile returns.
    return new CAnimSDKSprite(this, m_pSprFile);
}

// The pool is made here and never deleted by the file: the destructor hands it to
// CSpritePool::Abandon.
CSprFile::CSprFile(const char* path, CGraphics* graphics)
    : CManagedObject(path), m_pDocument(new CAnimSDKFile(this)), m_bPriority(false), m_pGraphics(graphics),
      m_Textures(graphics), m_pSpritePool(new CSpritePool())
{
}

CSprFile::~CSprFile()
{
    // Clear runs while the pool is still valid, because it detaches the pool's instances before
    // the pool is abandoned.
    Clear();
    CSpritePool::Abandon(m_pSpritePool);
    m_pSpritePool = nullptr;
}

void CSprFile::Clear()
{
    // The instances go before the document they draw from: those that holders keep lose the file
    // (and draw nothing) instead of being destroyed under their holders.
    m_pSpritePool->DetachAll();
    // The list is emptied without unregistering each instance one by one.
    m_LiveSprites.clear();
    m_pDocument->Clear();
    m_Textures.Clear();
}

CAnimSprite& CSprFile::FindAnimSprite(const char* name) const
{
    NoteAskedName(AskedName::SPRITE, GetResourceName().GetString(), name);
    // A null name is looked up as the empty name, both here and in the message.
    AnimSDK::CAnimSprite* sprite = m_pDocument->FindSprite(name ? name : "");
    if (!sprite)
    {
        // The message names the sprite: the line before it names the library and where it was found.
        CException error("Can't find anim sprite '%s'", name ? name : "");
        CFileManager::GetInstance().LogRefusal("CSprFile::FindAnimSprite(...)", GetResourceName().GetString(),
                                               error.GetMessage().GetString());
        throw error;
    }
    // The cast holds because CreateSprite makes every document sprite as a CAnimSDKSprite.
    return static_cast<CAnimSDKSprite*>(sprite)->GetEngineSprite();
}

bool CSprFile::HasAnimSprite(const char* name) const
{
    NoteAskedName(AskedName::SPRITE, GetResourceName().GetString(), name, true);
    return m_pDocument->FindSprite(name ? name : "") != nullptr;
}

void CSprFile::UnregisterSprite(CSprite* sprite)
{
    // Only the first match is erased, so an instance registered twice stays listed once.
    auto found = std::find(m_LiveSprites.begin(), m_LiveSprites.end(), sprite);
    if (found != m_LiveSprites.end())
        m_LiveSprites.erase(found);
}

void CSprFile::Read(CArchive& archive)
{
    // The document gets the resource name before it reads.
    m_pDocument->SetFileName(GetResourceName().GetString());
    m_pDocument->Read(archive);
}

// -1 until SetDecodeWorkers is called, which GetDecodeWorkers reads as the default.
int CSprFile::s_nDecodeWorkers = -1;

int CSprFile::GetDecodeWorkers(int bitmaps)
{
    // With -1 the queue's default for the bitmap count is used; any other value is used as given,
    // so 0 decodes on the calling thread.
    return s_nDecodeWorkers < 0 ? CBitmapDecodeQueue::DefaultWorkers(bitmaps) : s_nDecodeWorkers;
}

bool CSprFile::CreateTextures(CArchive& archive, CSprFileReadAhead::CEntry* readAhead)
{
    // The bitmap whose packs are taken or whose texture is made. A failure is named once the log
    // section has closed, so that its line is the last before the exception's.
    int current = -1;
    try
    {
        CScopedLogSection section("CSprFile::CreateTextures(...)");
        CLog::GetInstance().WriteLine("File : %s", GetResourceName().GetString());
        // The log section lives inside the try block, so it has closed by the time the catch
        // writes the refusal line.
        return MakeTextures(archive, readAhead, current);
    }
    catch (const CException& error)
    {
        LogBitmapRefusal("CSprFile::CreateTextures(...)", current, error);
        throw;
    }
}

bool CSprFile::MakeTextures(CArchive& archive, CSprFileReadAhead::CEntry* readAhead, int& current)
{
    const int count = GetBitmapCount();
    std::vector<AnimSDK::CAnimBitmap::CPacks> packs;
    std::unique_ptr<CBitmapDecodeQueue> ownQueue;
    CBitmapDecodeQueue* queue = nullptr;
    int readable = count;
    std::exception_ptr readError;
    // The read-ahead is used only when its entry matches this document and the file's size;
    // otherwise the packs are read here.
    if (readAhead && readAhead->Matches(*m_pDocument, archive.GetFile().GetSize()))
    {
        queue = &readAhead->GetQueue();
        // The file is left where reading the packs leaves it: after the last pack read (a later
        // fault names that offset).
        int end = -1;
        for (int i = 0; i < count; ++i)
        {
            const CAnimSDKBitmap& bitmap = *GetBitmap(i);
            if (bitmap.HasPixels())
                continue;
            // The end of a bitmap's data is its alpha pack's end when it has one, else its image
            // pack's end, e.g. an image pack at 100 of size 50 with no alpha gives 150. The last
            // bitmap without pixels in document order wins.
            end = bitmap.GetAlphaPackSize() > 0 && bitmap.GetAlphaPackOffset() > 0
                      ? bitmap.GetAlphaPackOffset() + bitmap.GetAlphaPackSize()
                      : bitmap.GetImagePackOffset() + bitmap.GetImagePackSize();
        }
        // When every bitmap already has pixels, `end` stays -1 and the file is not moved.
        if (end >= 0)
            archive.GetFile().Seek(end, CAbstractFile::SEEK_FROM_START);
    }
    else
    {
        // The packs of every bitmap up to the first that cannot be read, which fails in its turn.
        packs.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
        {
            const CAnimSDKBitmap& bitmap = *GetBitmap(i);
            if (bitmap.HasPixels())
                continue;
            try
            {
                bitmap.ReadPacks(archive.GetFile(), packs[static_cast<size_t>(i)]);
            }
            catch (const CException&)
            {
                readError = std::current_exception();
                // The error is kept rather than thrown here, so the bitmaps before it still get
                // their textures first.
                readable = i;
                break;
            }
        }
        // Workers are sized by the bitmaps actually read, e.g. a failure at bitmap 3 of 10 asks
        // for workers for 3.
        ownQueue = std::make_unique<CBitmapDecodeQueue>(packs, GetDecodeWorkers(readable));
        queue = ownQueue.get();
    }
    bool all = true;
    for (int i = 0; i < count; ++i)
    {
        // Set before any step that can throw, so the catch in CreateTextures names this bitmap.
        current = i;
        CAnimSDKBitmap& bitmap = *GetBitmap(i);
        EmptyDecodedImage(*bitmap.m_pDecodedImage);
        // When no read failed, `readable` equals `count` and is never reached; otherwise bitmap
        // `readable` throws after bitmaps 0 to readable-1 were made.
        if (i == readable)
            std::rethrow_exception(readError);
        if (!bitmap.HasPixels())
            bitmap.TakeDecodedPacks(queue->Take(i));
        MoveDecodedPixels(bitmap);
        // A texture that does not come alive does not stop the loop; it only makes the result
        // false.
        if (!UpdateTexture(i))
            all = false;
    }
    return all;
}

void CSprFile::ReloadImage(int index, CAbstractFile& file)
{
    CAnimSDKBitmap& bitmap = *GetBitmap(index);
    EmptyDecodedImage(*bitmap.m_pDecodedImage);
    try
    {
        // On failure the decoded image stays empty, and MoveDecodedPixels is not reached.
        bitmap.LoadImageFromSprFile(file);
    }
    catch (const CException& error)
    {
        LogBitmapRefusal("CSprFile::ReloadImage(...)", index, error);
        throw;
    }
    MoveDecodedPixels(bitmap);
}

void CSprFile::LogBitmapRefusal(const char* reader, int index, const CException& error) const
{
    // An empty exception message is logged as "no message".
    const CString message = error.GetMessage().IsEmpty() ? CString("no message") : error.GetMessage();
    // Covers the -1 from CreateTextures and any index the document does not hold.
    if (index < 0 || index >= GetBitmapCount())
    {
        CFileManager::GetInstance().LogRefusal(reader, GetResourceName().GetString(), message.GetString());
        return;
    }
    const CAnimSDKBitmap& bitmap = *GetBitmap(index);
    CString users;
    const std::vector<const AnimSDK::CAnimSprite*> sprites = GetSpritesUsing(&bitmap);
    // At most three sprites are named; five users give "'a', 'b', 'c' and 2 more".
    for (size_t s = 0; s < sprites.size() && s < NAMED_SPRITES; ++s)
        users += CString::Format("%s'%s'", s == 0 ? "" : ", ", sprites[s]->GetName().GetString());
    if (sprites.size() > NAMED_SPRITES)
        users += CString::Format(" and %d more", static_cast<int>(sprites.size() - NAMED_SPRITES));
    const CString fault =
        CString::Format("bitmap %d (image pack at offset %d, cut by %s) : %s", index, bitmap.GetImagePackOffset(),
                        sprites.empty() ? "no sprite" : users.GetString(), message.GetString());
    CFileManager::GetInstance().LogRefusal(reader, GetResourceName().GetString(), fault.GetString());
}

void CSprFile::MoveDecodedPixels(CAnimSDKBitmap& bitmap)
{
    // A bitmap without pixels leaves the decoded image as it was.
    if (!bitmap.HasPixels())
        return;
    CBitmapIO::CImage image;
    bitmap.ReleaseImageTo(image);
    bitmap.m_pDecodedImage->TakePixels(image);
}

std::vector<const AnimSDK::CAnimSprite*> CSprFile::GetSpritesUsing(const AnimSDK::CAnimBitmap* bitmap) const
{
    std::vector<const AnimSDK::CAnimSprite*> users;
    for (int s = 0; s < m_pDocument->GetSpriteCount(); ++s)
    {
        const AnimSDK::CAnimSprite& sprite = *m_pDocument->GetSprite(s);
        bool uses = false;
        // A sprite is listed once however many of its pieces cut from the bitmap; the frame loop
        // stops at the first frame that uses it.
        for (const AnimSDK::CAnimFrame& frame : sprite.m_Frames)
        {
            for (const AnimSDK::CAnimFramePiece& piece : frame.m_Pieces)
                uses = uses || piece.m_pBitmap == bitmap;
            if (uses)
                break;
        }
        if (uses)
            users.push_back(&sprite);
    }
    return users;
}

void CSprFile::GetTextureOptions(const AnimSDK::CAnimBitmap* bitmap, bool& freePixels, bool& mipmaps) const
{
    // With no sprite using the bitmap, the pixels are freed and no mip maps are built; otherwise
    // any one sprite can veto freeing or ask for mip maps.
    freePixels = true;
    mipmaps = false;
    for (const AnimSDK::CAnimSprite* sprite : GetSpritesUsing(bitmap))
    {
        freePixels = freePixels && sprite->m_bFreePixels;
        mipmaps = mipmaps || sprite->m_bMipmaps;
    }
}

bool CSprFile::UpdateTexture(int index)
{
    CAnimSDKBitmap& bitmap = *GetBitmap(index);
    // A live texture is kept and counts as success without touching the decoded image.
    if (bitmap.HasLiveTexture())
        return true;
    bool freePixels = true;
    bool mipmaps = false;
    GetTextureOptions(&bitmap, freePixels, mipmaps);
    const AnimSDK::CCompressionProfile* profile = bitmap.GetProfile();
    // Without a profile, the alpha bits are -1, the colour dither is 1 and the alpha dither is 0.
    bitmap.m_pTexture = m_Textures.CreateTexture(bitmap.m_pDecodedImage.Get(), mipmaps, nullptr, freePixels,
                                                 profile ? profile->m_nAlphaBits : -1,
                                                 profile ? profile->m_nColourDither : 1,
                                                 profile ? profile->m_nAlphaDither : 0);
    return bitmap.HasLiveTexture();
}

void CSprFile::ReloadFileBitmaps(ReloadProgressCallback callback, void* context, int first)
{
    // One file handle serves every bitmap of the library.
    CFile file;
    if (!file.Open(GetResourceName().GetString()))
        throw CException("Unable to open .spr file '%s'", GetResourceName().GetString());
    for (int i = 0; i < GetBitmapCount(); ++i)
    {
        // The index runs across files: with first 120, bitmap 3 reports 123.
        if (callback)
            callback(context, first + i);
        CAnimSDKBitmap& bitmap = *GetBitmap(i);
        // Pixels are decoded only if they were freed after the first upload; otherwise the kept
        // decoded image is reused.
        if (!bitmap.HasDecodedPixels())
            ReloadImage(i, file);
        // A bitmap with no live texture, or whose driver texture is gone, keeps its decoded pixels
        // and is not uploaded here.
        if (!bitmap.HasLiveTexture())
            continue;
        ref_ptr<CHardwareTexture> driverTexture = bitmap.m_pTexture->GetHardwareTexture();
        if (!IsLiveObject(driverTexture.Get()))
            continue;
        // The driver's own description is reused with only its source bitmap replaced, so size,
        // format and options stay as first made.
        STextureDescription description = driverTexture->GetDescription();
        description.m_pBitmap = bitmap.m_pDecodedImage;
        driverTexture->Recreate(description);
        bool freePixels = true;
        bool mipmaps = false;
        GetTextureOptions(&bitmap, freePixels, mipmaps);
        // Pixels are freed on the same rule as UpdateTexture, so the next lost device decodes them
        // again.
        if (freePixels && bitmap.HasDecodedPixels())
            FreeDecodedPixels(*bitmap.m_pDecodedImage);
    }
}

} // namespace SprFile
} // namespace Graphics
} // namespace Engine
