#pragma once
// The animated sprites of a sprite library: named sequences of frames, each frame a canvas
// assembled from rectangular pieces of the library's bitmaps, with the playback block that maps a
// time to a frame. The document (AnimFile.h) owns the sprites; the engine's sprite-file layer
// derives its own sprite from CAnimSprite.

#include "engine/core/String.h"

#include <cstdint>
#include <vector>

namespace Engine
{
class CArchive;
}

namespace AnimSDK
{

class CAnimBitmap;
class CAnimFile;
class CAnimSprite;

// How a sprite's frames follow each other in time.
class CAnimPlayback
{
public:
    // The frame shown at `time` seconds of `frameCount` frames, or -1 once the animation has
    // finished (and for no frames). The frame number is frames per second times the time,
    // truncated toward zero: clamped to the 64-bit range first (NaN counting as 0), then taken
    // modulo 2^32 as an unsigned number, so negative times count from the top of that range.
    int GetFrameIndex(double time, int frameCount) const;

    float m_fFramesPerSecond = 15.0f;
    // 0 plays endlessly; otherwise the passes played (a ping-pong pass is forward and back). Taken
    // as unsigned.
    int32_t m_nLoopCount = 0;
    bool m_bReverse = false;
    bool m_bPingPong = false;
};

// One entry of a piece's first shape list.
struct SShapeEntry
{
    float m_Values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

// A rectangle of a bitmap placed on a frame's canvas.
class CAnimFramePiece
{
public:
    // The piece of `bitmap` from (left, top) to (right, bottom), exclusive, placed at (x, y).
    static CAnimFramePiece Cut(CAnimBitmap* bitmap, int32_t left, int32_t top, int32_t right, int32_t bottom,
                               int32_t x = 0, int32_t y = 0)
    {
        CAnimFramePiece piece;
        piece.m_pBitmap = bitmap;
        piece.m_nLeft = left;
        piece.m_nTop = top;
        piece.m_nRight = right;
        piece.m_nBottom = bottom;
        piece.m_nX = x;
        piece.m_nY = y;
        return piece;
    }

    // The rectangle divided by the bitmap's width and height; a bitmap side of 0 or less (or no
    // bitmap) gives 0 for that side's two coordinates.
    void GetTexCoords(float& u0, float& v0, float& u1, float& v1) const;
    // Looks at the piece's rectangle in the bitmap's standard pixels: transparent when any alpha
    // is below 255, and also when the rectangle is empty or reaches outside the bitmap.
    void UpdateTransparency(const uint8_t* pixels, int width, int height);

    CAnimBitmap* m_pBitmap = nullptr;
    bool m_bEnabled = true;
    int32_t m_nX = 0;
    int32_t m_nY = 0;
    // Right and bottom exclusive, in the bitmap's pixels.
    int32_t m_nLeft = 0;
    int32_t m_nTop = 0;
    int32_t m_nRight = 0;
    int32_t m_nBottom = 0;
    // Carried unchanged from files of frame version 4.
    std::vector<SShapeEntry> m_ShapeEntries;
    std::vector<int32_t> m_ShapeIndices;
    // Whether some pixel of the piece is not opaque; true until the bitmap's pixels are decoded.
    bool m_bHasTransparency = true;
};

class CAnimFrame
{
public:
    explicit CAnimFrame(CAnimSprite* owner = nullptr) : m_pOwner(owner) {}

    // The position of the piece's bitmap in the document's bitmap list, or -1.
    int GetPieceBitmapIndex(int piece) const;
    // Reads the frame record of a sprite format version (grid form before frame version 2), or
    // writes the newest form.
    void Serialize(Engine::CArchive& archive, uint32_t spriteVersion);

    std::vector<CAnimFramePiece> m_Pieces;
    CAnimSprite* m_pOwner;
    // The canvas in pixels.
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
};

class CAnimSprite
{
public:
    explicit CAnimSprite(CAnimFile* owner) : m_pOwner(owner) {}
    virtual ~CAnimSprite() = default;
    CAnimSprite(const CAnimSprite&) = delete;
    CAnimSprite& operator=(const CAnimSprite&) = delete;

    // Reads the sprite record of a sprite format version, or writes the newest form. Reading
    // throws Engine::CException "Sprite Loading ERROR!" for a wrong chunk id.
    void Serialize(Engine::CArchive& archive, uint32_t spriteVersion);

    CAnimFile* GetOwner() const { return m_pOwner; }
    const Engine::CString& GetName() const { return m_Name; }
    int GetFrameCount() const { return static_cast<int>(m_Frames.size()); }

    std::vector<CAnimFrame> m_Frames;
    CAnimPlayback m_Playback;
    Engine::CString m_Name;
    // Flag bit 0: the texture may free the decoded pixels once uploaded; bit 1: mip maps.
    bool m_bFreePixels = true;
    bool m_bMipmaps = false;

private:
    CAnimFile* m_pOwner;
};

} // namespace AnimSDK
