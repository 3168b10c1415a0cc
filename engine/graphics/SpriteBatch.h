#pragma once
// The caller's handle on the render queue: queues 2-D draw commands, adds its origin offset and
// optional clip rectangle to everything it flushes. A batch holds no commands of its own: all
// batches share the graphics object's one queue of 256 commands, so every flush, whoever starts
// it, draws everything queued so far.

#include "engine/graphics/DrawCommand.h"

#include <cstdint>

namespace Engine
{
namespace Graphics
{

class CGraphics;
class ISpriteSource;

// How a flush orders what was queued.
enum EBatchOrder
{
    // By texture and states: a draw call per texture and blend mode. For sprites that do not
    // overlap, or whose overlaps do not change the picture.
    BATCH_SORTED,
    // As queued, each over the ones before it: for layers whose order makes the picture. The
    // sheets of one library, and the opaque and blended pieces of one sheet, would otherwise be
    // drawn in the order of their textures and states.
    BATCH_IN_ORDER,
};

class CSpriteBatch
{
public:
    // Sorted.
    explicit CSpriteBatch(CGraphics* graphics);
    CSpriteBatch(CGraphics* graphics, EBatchOrder order);
    // Flushes what is queued.
    ~CSpriteBatch();
    CSpriteBatch(const CSpriteBatch&) = delete;
    CSpriteBatch& operator=(const CSpriteBatch&) = delete;

    // Flushes (with this batch's sort choice) when the queue holds commands.
    void FlushIfBatching();

    // A free command slot, counted as queued. When the quads already in the vertex buffer and
    // the commands queued fill the 256 slots, the queue is flushed first and the vertex buffer
    // starts again from the front. Null when the queue has not been set up.
    CDrawCommand* AllocCommand();
    // Completes the command just allocated: alpha blending when it names no blend mode; a frame
    // of several pieces, or a tiled command, of an animated source is taken back and re-emitted
    // piece by piece and tile by tile.
    void CommitCommand();
    // Queues a copy of an already completed command (the pieces and tiles of one that was cut).
    void EmitCommand(const CDrawCommand& command);

    // ---------------------------------------------------------------------------------------
    // Builders: each starts from the sprite's command template, sets the fields its name tells
    // and commits. A null sprite queues nothing.

    void DrawColored(uint32_t color, ISpriteSource* sprite, float x, float y);
    void DrawColoredWithFlags(uint32_t color, ISpriteSource* sprite, float x, float y, uint32_t flags);
    void DrawColoredCentered(uint32_t color, ISpriteSource* sprite, float x, float y);
    void DrawColoredScaled(uint32_t color, ISpriteSource* sprite, float x, float y, float scaleX, float scaleY);
    void DrawColoredScaledWithFlags(uint32_t color, ISpriteSource* sprite, float x, float y, float scaleX,
                                    float scaleY, uint32_t flags);
    // Centred, linear filtering.
    void DrawColoredScaledCentered(uint32_t color, ISpriteSource* sprite, float x, float y, float scaleX,
                                   float scaleY);
    void DrawColoredAt(uint32_t color, ISpriteSource* sprite, const float (&point)[2]);
    // Linear filtering.
    void DrawColoredAtSmooth(uint32_t color, ISpriteSource* sprite, const float (&point)[2]);
    void DrawColoredCenteredAt(uint32_t color, ISpriteSource* sprite, const float (&point)[2]);
    // Centred, turned by `angle` radians.
    void DrawColoredRotated(uint32_t color, ISpriteSource* sprite, const float (&point)[2], float angle,
                            uint32_t flags);
    // Centred; the source rectangle is x, y, width, height.
    void DrawTransformed(uint32_t color, ISpriteSource* sprite, const float (&point)[2], float angle, float scaleX,
                         float scaleY, const float (&pivot)[2], const float (&source)[4], uint32_t flags);
    // At (0, 0), the source rectangle (0, 0, width, height).
    void DrawColoredRegion(uint32_t color, ISpriteSource* sprite, int width, int height);
    void DrawColoredScaledInt(uint32_t color, ISpriteSource* sprite, int x, int y, int scaleX, int scaleY);
    // A horizontal gradient from dark brown on the left to light beige on the right.
    void DrawWithGradient(ISpriteSource* sprite, int x, int y, int scaleX, int scaleY);

    // ---------------------------------------------------------------------------------------
    // The context.

    CGraphics* GetGraphics() const { return m_pGraphics; }
    void SetOffset(float x, float y)
    {
        m_fOffsetX = x;
        m_fOffsetY = y;
    }
    float GetOffsetX() const { return m_fOffsetX; }
    float GetOffsetY() const { return m_fOffsetY; }
    // x, y, width, height.
    void SetClipRect(float x, float y, float width, float height);
    void EnableClip(bool enable) { m_bClip = enable; }
    bool IsClipEnabled() const { return m_bClip; }
    float GetClipX() const { return m_fClipX; }
    float GetClipY() const { return m_fClipY; }
    float GetClipWidth() const { return m_fClipWidth; }
    float GetClipHeight() const { return m_fClipHeight; }
    void SetSort(bool sort) { m_bSort = sort; }
    bool GetSort() const { return m_bSort; }

private:
    // A slot holding a copy of the sprite's template; null for a null sprite or a queue not set up.
    CDrawCommand* Begin(ISpriteSource* sprite);

    CGraphics* m_pGraphics;
    float m_fOffsetX;
    float m_fOffsetY;
    float m_fClipX;
    float m_fClipY;
    float m_fClipWidth;
    float m_fClipHeight;
    bool m_bClip;
    bool m_bSort;
};

} // namespace Graphics
} // namespace Engine
