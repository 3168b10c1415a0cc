/*
 * Implements the engine side of a sprite. It makes instances from the sprite file's pool, either
 * entered in the file's list or not, and keeps one shared instance on which it holds an extra
 * reference. It also renders one frame into a 32-bit bitmap. GenerateBitmap clears a canvas and
 * converts each referenced bitmap once through CopyAsStandard, caching the result by bitmap index.
 * It then cuts each piece to its source and to the frame, copies the pieces row by row and hands
 * the canvas to the target.
 */
#include "engine/sprites/AnimSprite.h"

#include "engine/core/Exception.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpritePool.h"
#include "animsdk/AnimBitmap.h"
#include "engine/images/Bitmap.h"
#include "engine/images/CodecSupport.h"
#include "engine/sprites/SprFile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

namespace Engine
{
namespace Graphics
{
namespace SprFile
{

namespace
{
// Prefix of every GenerateBitmap exception; each message puts it in through its leading %s.
constexpr const char* GENERATE_FAILED = "Graphics::SprFile::CAnimSprite::GenerateBitmap(...) : FAILED : ";

// A standard 32-bit copy of a decoded image (DXT, PVRTC and narrower formats are converted, a
// red-blue swapped image is swapped back); false when its data cannot be read as its format says.
bool CopyAsStandard(const CBitmap& bitmap, CBitmapIO::CImage& copy)
{
    const size_t bytes = bitmap.GetPixelBytes();
    // At least one byte is allocated so that an image of zero bytes still gets a non-null buffer
    // and is not taken as an allocation failure.
    uint8_t* pixels = static_cast<uint8_t*>(malloc(bytes ? bytes : 1));
    if (!pixels)
        return false;
    std::memcpy(pixels, bitmap.GetPixels(), bytes);
    copy.Assign(bitmap.GetWidth(), bitmap.GetHeight(), pixels, bytes, bitmap.GetPixelFormat());
    if (!AnimSDK::ConvertToStandard32(copy))
        return false;
    if (bitmap.IsSwapped())
    {
        // After conversion there are 4 bytes per pixel, so swapping bytes 0 and 2 of each pixel
        // exchanges red and blue; a 2 x 2 image swaps at offsets 0/2, 4/6, 8/10 and 12/14.
        const size_t count = size_t(copy.m_nWidth) * size_t(copy.m_nHeight);
        for (size_t i = 0; i < count; ++i)
            std::swap(copy.m_pPixels[i * 4], copy.m_pPixels[i * 4 + 2]);
    }
    return true;
}
} // namespace

CAnimSprite::~CAnimSprite()
{
    CSprite* shared = m_pSharedInstance;
    // The member is cleared before Detach, so nothing reached from there sees the instance any
    // more; Release then drops the reference taken in GetSprite.
    m_pSharedInstance = nullptr;
    if (shared)
    {
        shared->Detach();
        shared->Release();
    }
}

ref_ptr<CSprite> CAnimSprite::CreateSprite()
{
    ref_ptr<CSprite> sprite = CreateUnlistedSprite();
    // Registration is the only difference from CreateUnlistedSprite.
    m_pSprFile->RegisterSprite(sprite.Get());
    return sprite;
}

ref_ptr<CSprite> CAnimSprite::CreateUnlistedSprite()
{
    return m_pSprFile->GetSpritePool().Create(m_pSprFile, this);
}

CSprite* CAnimSprite::GetSprite()
{
    if (!m_pSharedInstance)
    {
        m_pSharedInstance = m_pSprFile->GetSpritePool().Create(m_pSprFile, this);
        // This is the reference the destructor releases.
        m_pSharedInstance->AddRef();
    }
    return m_pSharedInstance;
}

void CAnimSprite::GenerateBitmap(int frame, CBitmap& target) const
{
    const char* name = m_pAnimSprite->GetName().GetString();
    if (frame < 0 || frame >= m_pAnimSprite->GetFrameCount())
        throw CException("%sNo frame %d, sprite name = '%s'", GENERATE_FAILED, frame, name);
    const AnimSDK::CAnimFrame& record = m_pAnimSprite->m_Frames[static_cast<size_t>(frame)];
    const int width = record.m_nWidth;
    const int height = record.m_nHeight;
    size_t bytes = 0;
    // The allocator reports the buffer size in `bytes`; a frame without area skips allocation and
    // so reaches the throw below.
    uint8_t* pixels = width > 0 && height > 0 ? CBitmapIO::Detail::AllocateImagePixels(width, height, 4, bytes) : nullptr;
    if (!pixels)
        throw CException("%sCan't create a %d x %d bitmap, sprite name = '%s'", GENERATE_FAILED, width, height, name);
    // Zeroing leaves transparent black wherever no piece lands.
    std::memset(pixels, 0, bytes);
    CBitmapIO::CImage canvas;
    canvas.Assign(width, height, pixels, bytes, g_PixelFormatStandard32);

    // Each bitmap is brought to 32 bits once, however many pieces cut from it.
    std::map<int, CBitmapIO::CImage> converted;
    for (size_t p = 0; p < record.m_Pieces.size(); ++p)
    {
        const AnimSDK::CAnimFramePiece& piece = record.m_Pieces[p];
        // A negative index marks a piece without a bitmap, which is left out.
        const int index = record.GetPieceBitmapIndex(static_cast<int>(p));
        if (index < 0 || !m_pSprFile)
            continue;
        auto found = converted.find(index);
        if (found == converted.end())
        {
            const CBitmap& decoded = *m_pSprFile->GetBitmap(index)->GetDecodedImage();
            if (!decoded.GetPixels())
                throw CException("%sNo bitmap image, sprite name = '%s'", GENERATE_FAILED, name);
            CBitmapIO::CImage copy;
            if (!CopyAsStandard(decoded, copy))
                throw CException("%sCan't convert bitmap image, sprite name = '%s'", GENERATE_FAILED, name);
            found = converted.emplace(index, std::move(copy)).first;
        }
        const CBitmapIO::CImage& source = found->second;

        // The piece's rectangle cut to its bitmap, then its place cut to the frame.
        int64_t left = piece.m_nLeft, top = piece.m_nTop, right = piece.m_nRight, bottom = piece.m_nBottom;
        int64_t x = piece.m_nX, y = piece.m_nY;
        if (left < 0)
        {
            x -= left;
            left = 0;
        }
        if (top < 0)
        {
            y -= top;
            top = 0;
        }
        right = std::min<int64_t>(right, source.m_nWidth);
        bottom = std::min<int64_t>(bottom, source.m_nHeight);
        // A negative destination moves the source start by the same amount, so the pixels that
        // stay keep their places.
        if (x < 0)
        {
            left -= x;
            x = 0;
        }
        if (y < 0)
        {
            top -= y;
            y = 0;
        }
        const int64_t copyWidth = std::min<int64_t>(right - left, width - x);
        const int64_t copyHeight = std::min<int64_t>(bottom - top, height - y);
        if (copyWidth <= 0 || copyHeight <= 0)
            continue;
        for (int64_t row = 0; row < copyHeight; ++row)
        {
            // Offsets are in bytes, at 4 per pixel, in both the source and the canvas.
            const uint8_t* from = source.m_pPixels + ((top + row) * source.m_nWidth + left) * 4;
            uint8_t* to = canvas.m_pPixels + ((y + row) * width + x) * 4;
            std::memcpy(to, from, static_cast<size_t>(copyWidth) * 4);
        }
    }
    // The canvas goes to the target as its pixels.
    target.TakePixels(canvas);
}

} // namespace SprFile
} // namespace Graphics
} // namespace Engine
