/*
 * Implements the drawable sprite instance. Its draw-command template names the sprite itself as
 * the source. An animated instance reads its frames through its CAnimSprite and its textures
 * through its CSprFile's bitmaps; Detach cuts both links. DrawPieces turns one command into one
 * command per piece and tile. It lists the pieces, builds the rotated, scaled and mirrored axes,
 * and places the area's origin from the pivot. It then derives the tile range from the source
 * phase and clips each piece to the area before emitting it. The destructor unhooks the instance
 * from its entry or file before telling its pool.
 */
#include "engine/sprites/Sprite.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/sprites/SpritePool.h"
#include "engine/sprites/AnimSprite.h"
#include "engine/sprites/SprFile.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Engine
{
namespace Graphics
{

namespace
{
// The source of the plain quads that stand for the other tiles of a filled tiling: no animation
// and no texture. It draws nothing itself, so one serves every graphics object.
CPlainSprite& EmptySource()
{
    // The object is never destroyed, so it outlives every command that points to it.
    static CPlainSprite* s_pSource = new CPlainSprite(nullptr);
    return *s_pSource;
}

// A batch takes precedence. With neither a batch nor a graphics object the command is dropped.
void Emit(CGraphics* graphics, CSpriteBatch* batch, const CDrawCommand& command)
{
    if (batch)
        batch->EmitCommand(command);
    else if (graphics)
        graphics->GetRenderQueue().DrawQuadNow(command);
}
} // namespace

CSprite::CSprite(SprFile::CSprFile* file, SprFile::CAnimSprite* entry)
    : m_pSprFile(IsLiveObject(file) ? file : nullptr), m_pAnimSprite(entry),
      m_pGraphics(file ? file->GetGraphics() : nullptr), m_bAnimated(false), m_pPool(nullptr), m_nPoolSlot(-1)
{
    // An instance is animated only with both a live file and an entry. A dead file also clears the
    // entry, so frame lookups return null.
    m_bAnimated = m_pSprFile && m_pAnimSprite;
    if (!m_pSprFile)
        m_pAnimSprite = nullptr;
    m_Template.ResetState();
    // Commands copied from the template draw through this instance.
    m_Template.m_pSource = this;
}

CSprite::CSprite(CGraphics* graphics)
    : m_pSprFile(nullptr), m_pAnimSprite(nullptr), m_pGraphics(graphics), m_bAnimated(false), m_pPool(nullptr),
      m_nPoolSlot(-1)
{
    m_Template.ResetState();
    m_Template.m_pSource = this;
}

CSprite::~CSprite()
{
    // The entry's shared instance clears that cache instead of leaving the file's list. A detached
    // instance has both pointers null and skips both steps.
    if (m_pAnimSprite && m_pAnimSprite->GetSharedInstance() == this)
        m_pAnimSprite->ForgetSharedInstance();
    else if (m_pSprFile)
        m_pSprFile->UnregisterSprite(this);
    m_Template.m_pTexture.Reset();
    // Last: the pool may go with its last instance.
    if (m_pPool)
        m_pPool->OnInstanceDestroyed(this);
}

void CSprite::Detach()
{
    m_pSprFile = nullptr;
    m_pAnimSprite = nullptr;
}

const AnimSDK::CAnimFrame* CSprite::GetAnimFrame(int frame) const
{
    if (!m_pAnimSprite)
        return nullptr;
    const AnimSDK::CAnimSprite& sprite = m_pAnimSprite->GetAnimSprite();
    // Out-of-range frames, negative ones included, yield null rather than index past the frames.
    if (frame < 0 || frame >= sprite.GetFrameCount())
        return nullptr;
    return &sprite.m_Frames[static_cast<size_t>(frame)];
}

int CSprite::GetFrameCount() const
{
    // Without animation there is one frame. An animated instance whose entry was detached has
    // none.
    if (!m_bAnimated)
        return 1;
    return m_pAnimSprite ? m_pAnimSprite->GetAnimSprite().GetFrameCount() : 0;
}

void CSprite::SelectLastFrame()
{
    const int count = m_bAnimated ? GetFrameCount() : 0;
    // With 5 frames this selects 4. With no frames, or without animation, it selects 0.
    m_Template.m_nFrame = count > 0 ? count - 1 : 0;
}

void CSprite::GetFrameSize(int& width, int& height) const
{
    width = 0;
    height = 0;
    if (m_bAnimated)
    {
        // A negative current frame is read as frame 0.
        if (const AnimSDK::CAnimFrame* frame = GetAnimFrame(std::max(m_Template.m_nFrame, 0)))
        {
            width = frame->m_nWidth;
            height = frame->m_nHeight;
        }
        return;
    }
    // A texture with no readable bitmap size, or no texture at all, counts as 1 x 1.
    if (!GetTextureBitmapSize(m_Template.m_pTexture.Get(), width, height))
    {
        width = 1;
        height = 1;
    }
}

int CSprite::GetPieceCount(int frame) const
{
    if (!m_bAnimated)
        return 1;
    const AnimSDK::CAnimFrame* record = GetAnimFrame(frame);
    return record ? static_cast<int>(record->m_Pieces.size()) : 0;
}

bool CSprite::GetPiece(int frame, int piece, SSpritePiece& out) const
{
    const AnimSDK::CAnimFrame* record = GetAnimFrame(frame);
    if (!record || piece < 0 || piece >= static_cast<int>(record->m_Pieces.size()))
        return false;
    const AnimSDK::CAnimFramePiece& source = record->m_Pieces[static_cast<size_t>(piece)];
    out = SSpritePiece();
    // A piece whose bitmap is not in the file's list has no texture and no bitmap size.
    const int bitmap = record->GetPieceBitmapIndex(piece);
    if (bitmap >= 0 && m_pSprFile)
    {
        // The bitmap's texture and pixel size let the render queue map the piece's rectangle to
        // texture coordinates.
        const SprFile::CAnimSDKBitmap* sprBitmap = m_pSprFile->GetBitmap(bitmap);
        out.m_pTexture = sprBitmap->GetTexture();
        out.m_nBitmapWidth = sprBitmap->GetWidth();
        out.m_nBitmapHeight = sprBitmap->GetHeight();
    }
    out.m_bHasTransparency = source.m_bHasTransparency;
    out.m_nX0 = source.m_nLeft;
    out.m_nY0 = source.m_nTop;
    out.m_nX1 = source.m_nRight;
    out.m_nY1 = source.m_nBottom;
    out.m_nOffsetX = source.m_nX;
    out.m_nOffsetY = source.m_nY;
    out.m_nFrameWidth = record->m_nWidth;
    out.m_nFrameHeight = record->m_nHeight;
    return true;
}

void CSprite::DrawPieces(const CDrawCommand& command, CSpriteBatch* batch)
{
    // 1. The frame, its pieces and the area to cover.
    struct SPart
    {
        float x, y, width, height;
    };
    std::vector<SPart> parts;
    float frameWidth = 0.0f, frameHeight = 0.0f;
    if (m_bAnimated)
    {
        // Each piece becomes a part at its offset in the frame, sized by its rectangle in the
        // bitmap.
        const AnimSDK::CAnimFrame* frame = GetAnimFrame(std::max(command.m_nFrame, 0));
        if (!frame)
            return;
        frameWidth = static_cast<float>(frame->m_nWidth);
        frameHeight = static_cast<float>(frame->m_nHeight);
        for (const AnimSDK::CAnimFramePiece& piece : frame->m_Pieces)
            parts.push_back({static_cast<float>(piece.m_nX), static_cast<float>(piece.m_nY),
                             static_cast<float>(piece.m_nRight - piece.m_nLeft),
                             static_cast<float>(piece.m_nBottom - piece.m_nTop)});
    }
    else
    {
        // Without animation the whole texture is one part covering the frame.
        int width = 1, height = 1;
        if (!GetTextureBitmapSize(command.m_pTexture.Get(), width, height))
            width = height = 1;
        frameWidth = static_cast<float>(width);
        frameHeight = static_cast<float>(height);
        parts.push_back({0.0f, 0.0f, frameWidth, frameHeight});
    }
    // A frame without area has no tiles.
    if (!(frameWidth > 0.0f) || !(frameHeight > 0.0f))
        return;
    // A negative source width means no source area was given, so the area is the whole frame.
    const bool fromSource = command.m_fSourceWidth >= 0.0f;
    const float areaWidth = fromSource ? command.m_fSourceWidth : frameWidth;
    const float areaHeight = fromSource ? command.m_fSourceHeight : frameHeight;

    // 2. The axes.
    const bool mirrorX = (command.m_nFlags & DRAW_MIRROR_X) != 0;
    const bool mirrorY = (command.m_nFlags & DRAW_MIRROR_Y) != 0;
    // The axes map area units to screen units. With angle 0, scaleX 2 and scaleY 1 they are u =
    // (2, 0) and v = (0, 1). Mirroring negates an axis.
    const float s = std::sin(command.m_fAngle);
    const float c = std::cos(command.m_fAngle);
    float ux = command.m_fScaleX * c, uy = command.m_fScaleX * s;
    float vx = -command.m_fScaleY * s, vy = command.m_fScaleY * c;
    if (mirrorX)
    {
        ux = -ux;
        uy = -uy;
    }
    if (mirrorY)
    {
        vx = -vx;
        vy = -vy;
    }

    // 3. The anchor and the origin of the area.
    const float pivotX = command.m_fScaleX != 0.0f ? command.m_fPivotX / command.m_fScaleX : 0.0f;
    const float pivotY = command.m_fScaleY != 0.0f ? command.m_fPivotY / command.m_fScaleY : 0.0f;
    float tx, ty;
    // (tx, ty) is the area point that lands at the command's position plus its pivot. For a 100 x
    // 50 area with unit axes and no pivot, centring gives t = (50, 25) and an origin of (x - 50, y
    // - 25).
    if (command.m_bCentered)
    {
        tx = areaWidth / 2.0f + (mirrorX ? -pivotX : pivotX);
        ty = areaHeight / 2.0f + (mirrorY ? -pivotY : pivotY);
    }
    else
    {
        tx = mirrorX ? areaWidth - pivotX : pivotX;
        ty = mirrorY ? areaHeight - pivotY : pivotY;
    }
    const float originX = command.m_fX + command.m_fPivotX - (tx * ux + ty * vx);
    const float originY = command.m_fY + command.m_fPivotY - (tx * uy + ty * vy);

    // 4. The source phase and 5. the tile range.
    float phaseX = std::fmod(command.m_fSourceX, frameWidth);
    if (phaseX < 0.0f)
        phaseX += frameWidth;
    float phaseY = std::fmod(command.m_fSourceY, frameHeight);
    if (phaseY < 0.0f)
        phaseY += frameHeight;
    float firstColumn, extentX, firstRow, extentY;
    if (command.m_nFlags & DRAW_TILE_X)
    {
        // When tiling, the phase lies in [0, width), so this yields -1 for a nonzero phase and 0
        // otherwise. The extent is then just the area.
        firstColumn = std::floor(-phaseX / frameWidth);
        extentX = areaWidth;
    }
    else
    {
        firstColumn = std::floor(command.m_fSourceX / frameWidth);
        extentX = command.m_fSourceX + areaWidth;
    }
    if (command.m_nFlags & DRAW_TILE_Y)
    {
        firstRow = std::floor(-phaseY / frameHeight);
        extentY = areaHeight;
    }
    else
    {
        firstRow = std::floor(command.m_fSourceY / frameHeight);
        extentY = command.m_fSourceY + areaHeight;
    }
    // Tile counts from a file's numbers are bounded: a tiling that would cover more than the
    // largest texture many times over is not drawn.
    const float columnsFloat = std::ceil(extentX / frameWidth) - firstColumn;
    const float rowsFloat = std::ceil(extentY / frameHeight) - firstRow;
    constexpr float MAX_TILES = 65536.0f;
    // Empty ranges, NaN and tilings of more than 65536 tiles draw nothing.
    if (!(columnsFloat > 0.0f) || !(rowsFloat > 0.0f) || columnsFloat * rowsFloat > MAX_TILES)
        return;
    const int columns = static_cast<int>(columnsFloat);
    const int rows = static_cast<int>(rowsFloat);
    const int originColumn = static_cast<int>(-firstColumn);
    const int originRow = static_cast<int>(-firstRow);
    // Other tiles are replaced by plain quads only when the command names a source area.
    const bool fillOthers = (command.m_nFlags & DRAW_FILL_OTHER_TILES) && fromSource &&
                            (command.m_nFlags & (DRAW_TILE_X | DRAW_TILE_Y | DRAW_FILL_OTHER_TILES));

    // 6. to 9. Every piece of every tile, cut to the area.
    for (size_t piece = 0; piece < parts.size(); ++piece)
    {
        const SPart& part = parts[piece];
        for (int row = 0; row < rows; ++row)
        {
            for (int column = 0; column < columns; ++column)
            {
                float x = static_cast<float>(column) * frameWidth - phaseX + part.x;
                float y = static_cast<float>(row) * frameHeight - phaseY + part.y;
                // A part entirely outside the area, or without width or height, emits nothing.
                if (x + part.width < 0.0f || y + part.height < 0.0f || x > areaWidth || y > areaHeight ||
                    part.width == 0.0f || part.height == 0.0f)
                    continue;
                // The cut is clipped at both edges of the area. With x = -10 and width 64 it loses
                // 10 on the left, leaving 54 at x = 0. With x = 54, width 64 and area 100 it loses
                // 18 on the right, leaving 46.
                const float cutLeft = std::max(0.0f, -x);
                const float cutTop = std::max(0.0f, -y);
                float visibleWidth = part.width;
                float visibleHeight = part.height;
                if (x + part.width - areaWidth > 0.0f)
                    visibleWidth -= x + part.width - areaWidth;
                if (y + part.height - areaHeight > 0.0f)
                    visibleHeight -= y + part.height - areaHeight;
                visibleWidth -= cutLeft;
                visibleHeight -= cutTop;
                x = std::max(x, 0.0f);
                y = std::max(y, 0.0f);
                if (visibleWidth <= 0.0f || visibleHeight <= 0.0f)
                    continue;

                // The tile's source rectangle is the cut inside the piece. The pivot is cleared
                // because it is already in the origin.
                CDrawCommand tile = command;
                tile.m_nPiece = static_cast<int>(piece);
                tile.m_bPlacePiece = false;
                tile.m_fPivotX = 0.0f;
                tile.m_fPivotY = 0.0f;
                tile.m_fSourceX = cutLeft;
                tile.m_fSourceY = cutTop;
                tile.m_fSourceWidth = visibleWidth;
                tile.m_fSourceHeight = visibleHeight;
                float anchorX, anchorY;
                // The anchor is the cut's centre when centred. Otherwise it is its near corner, or
                // the far edge on a mirrored axis.
                if (command.m_bCentered)
                {
                    anchorX = x + visibleWidth / 2.0f;
                    anchorY = y + visibleHeight / 2.0f;
                }
                else
                {
                    anchorX = mirrorX ? x + visibleWidth : x;
                    anchorY = mirrorY ? y + visibleHeight : y;
                }
                // The anchor is mapped from area units to the screen through the axes, relative to
                // the area's origin.
                tile.m_fX = originX + anchorX * ux + anchorY * vx;
                tile.m_fY = originY + anchorX * uy + anchorY * vy;

                const bool origin = column == originColumn && row == originRow;
                // With DRAW_ORIGIN_TILE_ONLY every tile but the origin one is dropped.
                if (!origin && (command.m_nFlags & DRAW_ORIGIN_TILE_ONLY))
                    continue;
                if (!origin && fillOthers)
                {
                    // A plain quad of the command's colours in place of the tile.
                    tile.m_pSource = &EmptySource();
                    tile.m_pTexture.Reset();
                    // The untextured quad takes the visible size as its scale, and its source is
                    // reset to the whole.
                    tile.m_fScaleX = command.m_fScaleX * visibleWidth;
                    tile.m_fScaleY = command.m_fScaleY * visibleHeight;
                    tile.m_fSourceX = 0.0f;
                    tile.m_fSourceY = 0.0f;
                    tile.m_fSourceWidth = -1.0f;
                    tile.m_fSourceHeight = -1.0f;
                }
                Emit(m_pGraphics, batch, tile);
            }
        }
    }
}

} // namespace Graphics
} // namespace Engine
