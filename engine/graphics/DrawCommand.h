#pragma once
// A 2-D draw command: one sprite, glyph or filled rectangle as the render queue keeps it until
// it is turned into a textured quad, with the draw flags that choose its blending, filtering,
// mirroring and tiling, and the vertex layout of the quads the queue builds.

#include "engine/core/Referenced.h"
#include "engine/graphics/Texture.h"

#include <cstdint>

namespace Engine
{
namespace Graphics
{

class ISpriteSource;

// Bits of CDrawCommand::m_nFlags.
enum EDrawFlags : uint32_t
{
    DRAW_MIRROR_X = 0x1,
    DRAW_MIRROR_Y = 0x2,
    // Linear texture filtering for this quad; the filters return to point after it.
    DRAW_SMOOTH = 0x4,
    // With tiling: only the tile that holds the source origin is drawn.
    DRAW_ORIGIN_TILE_ONLY = 0x8,
    // With tiling and a source rectangle: the other tiles are plain quads of the command's colours.
    DRAW_FILL_OTHER_TILES = 0x10,
    DRAW_BLEND_ALPHA = 0x40,
    DRAW_BLEND_ADD = 0x80,
    DRAW_BLEND_PREMULTIPLIED = 0x100,
    DRAW_BLEND_ADD_ALPHA = 0x200,
    DRAW_OPAQUE = 0x400,
    DRAW_TILE_X = 0x800,
    DRAW_TILE_Y = 0x1000,
    // The command's 2x3 matrix places the quad.
    DRAW_MATRIX = 0x80000000u,
};

// The blend bits; a command without any of them blends by alpha.
constexpr uint32_t DRAW_BLEND_MASK = 0x7C0;
// The bits that decide render states: filtering and blending. Commands whose flags agree under
// this mask (and whose textures agree) share one draw call.
constexpr uint32_t DRAW_STATE_MASK = 0x7C4;
// Bits that send a command through the piece and tile cutting.
constexpr uint32_t DRAW_TILING_MASK = 0x1818;

// Packed white, fully opaque (red in the lowest byte, alpha in the highest).
constexpr uint32_t COLOR_OPAQUE_WHITE = 0xFFFFFFFFu;

class CDrawCommand
{
public:
    // Corners of m_Colors.
    enum ECorner
    {
        TOP_LEFT = 0,
        TOP_RIGHT = 1,
        BOTTOM_LEFT = 2,
        BOTTOM_RIGHT = 3,
    };

    // The state of a fresh sprite: frame 0, no piece chosen, at (0, 0), the whole frame, no
    // rotation, scale 1, no pivot or translation, no clip, pieces placed at their offsets, flags
    // 0, not centred, opaque white.
    void ResetState();
    void SetColor(uint32_t color) { m_Colors[0] = m_Colors[1] = m_Colors[2] = m_Colors[3] = color; }

    // What the command draws; its animation gives frames and pieces. Not owned.
    ISpriteSource* m_pSource = nullptr;
    // The texture drawn with; for animated sources it is set from the piece at flush time.
    ref_ptr<CTexture> m_pTexture;
    // Carried along; a flush clears its lowest byte.
    int m_nSpare = 0;
    // Negative indexes read as 0.
    int m_nFrame = 0;
    int m_nPiece = -1;
    float m_fX = 0.0f;
    float m_fY = 0.0f;
    // In frame pixels; a negative width or height means the whole frame.
    float m_fSourceX = 0.0f;
    float m_fSourceY = 0.0f;
    float m_fSourceWidth = -1.0f;
    float m_fSourceHeight = -1.0f;
    // Radians; 0 = none.
    float m_fAngle = 0.0f;
    float m_fScaleX = 1.0f;
    float m_fScaleY = 1.0f;
    float m_fPivotX = 0.0f;
    float m_fPivotY = 0.0f;
    // Added after the transform; a flush adds its batch's offset here.
    float m_fTranslationX = 0.0f;
    float m_fTranslationY = 0.0f;
    // a, b, tx, c, d, ty of the transform used with DRAW_MATRIX.
    float m_Matrix[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    bool m_bClip = false;
    // Place a piece at its offset within the frame.
    bool m_bPlacePiece = true;
    float m_fClipX = 0.0f;
    float m_fClipY = 0.0f;
    float m_fClipWidth = -1.0f;
    float m_fClipHeight = -1.0f;
    uint32_t m_nFlags = 0;
    // The position is the frame's centre rather than its top-left corner.
    int m_bCentered = 0;
    // Packed colours of the corners top-left, top-right, bottom-left, bottom-right.
    uint32_t m_Colors[4] = {COLOR_OPAQUE_WHITE, COLOR_OPAQUE_WHITE, COLOR_OPAQUE_WHITE, COLOR_OPAQUE_WHITE};
};

// One vertex of a render-queue quad: position, reciprocal w, packed colour, texture coordinates
// (28 bytes, vertex format VERTEX_FORMAT_SPRITE).
struct SQuadVertex
{
    float x;
    float y;
    float z;
    float rhw;
    uint32_t color;
    float u;
    float v;
};
static_assert(sizeof(SQuadVertex) == 28, "the render queue's vertex stride is 28 bytes");

// Corners top-left, top-right, bottom-right, bottom-left: the order of a quad list.
struct SQuad
{
    SQuadVertex v[4];
};
static_assert(sizeof(SQuad) == 112, "a quad is four vertices");

} // namespace Graphics
} // namespace Engine
