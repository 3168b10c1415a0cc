/*
 * Turns each draw request into a command in the graphics object's single render queue. A builder
 * calls Begin, which gets a slot through AllocCommand and copies the sprite's template into it,
 * then sets its own fields and calls CommitCommand. CommitCommand gives the command a blend mode
 * and hands a multi-piece or tiled animated command back to its source, which re-queues the parts
 * through EmitCommand. Each flush started here passes this batch and its sort choice to the queue.
 */
#include "engine/graphics/SpriteBatch.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/RenderQueue.h"
#include "engine/graphics/SpriteSource.h"

namespace Engine
{
namespace Graphics
{

namespace
{
// The two colours of DrawWithGradient: dark brown on the left, light beige on the right.
constexpr uint32_t GRADIENT_LEFT = 0xFF6A240Au;
constexpr uint32_t GRADIENT_RIGHT = 0xFFEFC9A5u;
} // namespace

// Clipping stays off until EnableClip; the clip rectangle starts at width and height -1, and
// sorting is on.
CSpriteBatch::CSpriteBatch(CGraphics* graphics)
    : m_pGraphics(graphics), m_fOffsetX(0.0f), m_fOffsetY(0.0f), m_fClipX(0.0f), m_fClipY(0.0f), m_fClipWidth(-1.0f),
      m_fClipHeight(-1.0f), m_bClip(false), m_bSort(true)
{
}

CSpriteBatch::CSpriteBatch(CGraphics* graphics, EBatchOrder order) : CSpriteBatch(graphics)
{
    // Any order other than BATCH_SORTED turns sorting off.
    m_bSort = order == BATCH_SORTED;
}

CSpriteBatch::~CSpriteBatch()
{
    // Commands queued through other batches are drawn in this flush as well, with this batch's
    // offset and clip.
    FlushIfBatching();
}

void CSpriteBatch::FlushIfBatching()
{
    // A batch made without a graphics object never queues or flushes anything.
    if (!m_pGraphics)
        return;
    CRenderQueue& queue = m_pGraphics->GetRenderQueue();
    // An empty queue is not flushed, so destroying an idle batch costs nothing.
    if (queue.GetQueuedCount() > 0)
        queue.Flush(this, m_bSort);
}

void CSpriteBatch::SetClipRect(float x, float y, float width, float height)
{
    m_fClipX = x;
    m_fClipY = y;
    m_fClipWidth = width;
    m_fClipHeight = height;
}

CDrawCommand* CSpriteBatch::AllocCommand()
{
    if (!m_pGraphics)
        return nullptr;
    CRenderQueue& queue = m_pGraphics->GetRenderQueue();
    // Before the vertex buffer and command slots exist, every builder queues nothing.
    if (!queue.IsReady())
        return nullptr;
    // Every queued command may become a quad behind those already in the vertex buffer.
    if (queue.GetVerticesUsed() / CRenderQueue::VERTICES_PER_QUAD + queue.GetQueuedCount() >= CRenderQueue::CAPACITY)
    {
        // Worked example: 800 vertices in use are 200 quads; with 56 commands queued, 200 + 56 =
        // 256 reaches CAPACITY, so the queue is flushed before this slot is handed out.
        queue.Flush(this, m_bSort);
        // The reset lets the check above count from zero quads for the commands that follow.
        queue.RestartVertexBuffer();
    }
    return queue.NextCommand();
}

void CSpriteBatch::CommitCommand()
{
    if (!m_pGraphics)
        return;
    CRenderQueue& queue = m_pGraphics->GetRenderQueue();
    // Only the last queued slot is completed, so this must follow the AllocCommand or Begin that
    // produced it with no other allocation in between.
    if (queue.GetQueuedCount() == 0)
        return;
    CDrawCommand& command = *queue.GetCommand(queue.GetQueuedCount() - 1);
    // A command that names no blend mode is alpha blended.
    if (!(command.m_nFlags & DRAW_BLEND_MASK))
        command.m_nFlags |= DRAW_BLEND_ALPHA;
    ISpriteSource* source = command.m_pSource;
    // A negative frame counts as frame 0. A single untiled piece stays in its slot and is turned
    // into a quad whole.
    if (source && source->HasAnimation() &&
        (source->GetPieceCount(command.m_nFrame < 0 ? 0 : command.m_nFrame) > 1 ||
         (command.m_nFlags & DRAW_TILING_MASK) != 0))
    {
        // The slot is reused by the pieces: the command leaves it first.
        const CDrawCommand whole = command;
        queue.TakeBackCommand();
        // DrawPieces gets this batch, so each piece comes back through EmitCommand, and any of
        // them may trigger a flush in AllocCommand.
        source->DrawPieces(whole, this);
    }
}

void CSpriteBatch::EmitCommand(const CDrawCommand& command)
{
    // The copy skips CommitCommand: no blend default and no further cutting. When no slot is
    // available, the command is dropped.
    if (CDrawCommand* slot = AllocCommand())
        *slot = command;
}

CDrawCommand* CSpriteBatch::Begin(ISpriteSource* sprite)
{
    if (!sprite)
        return nullptr;
    CDrawCommand* command = AllocCommand();
    // The template overwrites the whole slot, so nothing of the command that used the slot before
    // carries over.
    if (command)
        *command = sprite->GetCommandTemplate();
    return command;
}

void CSpriteBatch::DrawColored(uint32_t color, ISpriteSource* sprite, float x, float y)
{
    if (CDrawCommand* c = Begin(sprite))
    {
        c->m_fX = x;
        c->m_fY = y;
        c->SetColor(color);
        CommitCommand();
    }
}

void CSpriteBatch::DrawColoredWithFlags(uint32_t color, ISpriteSource* sprite, float x, float y, uint32_t flags)
{
    if (CDrawCommand* c = Begin(sprite))
    {
        c->m_fX = x;
        c->m_fY = y;
        c->SetColor(color);
        // The given flags replace the template's flags entirely; zero flags still get alpha
        // blending in CommitCommand.
        c->m_nFlags = flags;
        CommitCommand();
    }
}

void CSpriteBatch::DrawColoredCentered(uint32_t color, ISpriteSource* sprite, float x, float y)
{
    if (CDrawCommand* c = Begin(sprite))
    {
        c->m_fX = x;
        c->m_fY = y;
        c->SetColor(color);
        // Centred commands are placed with the frame's centre at (x, y), scaled with the command.
        c->m_bCentered = 1;
        CommitCommand();
    }
}

void CSpriteBatch::DrawColoredScaled(uint32_t color, ISpriteSource* sprite, float x, float y, float scaleX,
                                     float scaleY)
{
    if (CDrawCommand* c = Begin(sprite))
    {
        c->m_fX = x;
        c->m_fY = y;
        c->SetColor(color);
        c->m_fScaleX = scaleX;
        c->m_fScaleY = scaleY;
        CommitCommand();
    }
}

void CSpriteBatch::DrawColoredScaledWithFlags(uint32_t color, ISpriteSource* sprite, float x, float y, float scaleX,
                                              float scaleY, uint32_t flags)
{
    if (CDrawCommand* c = Begin(sprite))
    {
        c->m_fX = x;
        c->m_fY = y;
        c->SetColor(color);
        c->m_fScaleX = scaleX;
        c->m_fScaleY = scaleY;
        c->m_nFlags = flags;
        CommitCommand();
    }
}

void CSpriteBatch::DrawColoredScaledCentered(uint32_t color, ISpriteSource* sprite, float x, float y, float scaleX,
                                             float scaleY)
{
    if (CDrawCommand* c = Begin(sprite))
    {
        c->m_fX = x;
        c->m_fY = y;
        c->SetColor(color);
        c->m_fScaleX = scaleX;
        c->m_fScaleY = scaleY;
        c->m_bCentered = 1;
        // Linear filtering replaces any flags the template carried, mirroring and blend mode
        // included.
        c->m_nFlags = DRAW_SMOOTH;
        CommitCommand();
    }
}

void CSpriteBatch::DrawColoredAt(uint32_t color, ISpriteSource* sprite, const float (&point)[2])
{
    if (CDrawCommand* c = Begin(sprite))
    {
        c->m_fX = point[0];
        c->m_fY = point[1];
        c->SetColor(color);
        CommitCommand();
    }
}

void CSpriteBatch::DrawColoredAtSmooth(uint32_t color, ISpriteSource* sprite, const float (&point)[2])
{
    if (CDrawCommand* c = Begin(sprite))
    {
        c->m_fX = point[0];
        c->m_fY = point[1];
        c->SetColor(color);
        // As above, the template's flags are replaced rather than extended.
        c->m_nFlags = DRAW_SMOOTH;
        CommitCommand();
    }
}

void CSpriteBatch::DrawColoredCenteredAt(uint32_t color, ISpriteSource* sprite, const float (&point)[2])
{
    if (CDrawCommand* c = Begin(sprite))
    {
        c->m_fX = point[0];
        c->m_fY = point[1];
        c->SetColor(color);
        c->m_bCentered = 1;
        CommitCommand();
    }
}

void CSpriteBatch::DrawColoredRotated(uint32_t color, ISpriteSource* sprite, const float (&point)[2], float angle,
                                      uint32_t flags)
{
    if (CDrawCommand* c = Begin(sprite))
    {
        c->m_fX = point[0];
        c->m_fY = point[1];
        c->SetColor(color);
        c->m_bCentered = 1;
        c->m_fAngle = angle;
        c->m_nFlags = flags;
        CommitCommand();
    }
}

void CSpriteBatch::DrawTransformed(uint32_t color, ISpriteSource* sprite, const float (&point)[2], float angle,
                                   float scaleX, float scaleY, const float (&pivot)[2], const float (&source)[4],
                                   uint32_t flags)
{
    if (CDrawCommand* c = Begin(sprite))
    {
        c->m_fX = point[0];
        c->m_fY = point[1];
        c->SetColor(color);
        // Centring is forced here, so the point is where the frame's centre lands before the pivot
        // and rotation are applied.
        c->m_bCentered = 1;
        c->m_fAngle = angle;
        c->m_fScaleX = scaleX;
        c->m_fScaleY = scaleY;
        c->m_fPivotX = pivot[0];
        c->m_fPivotY = pivot[1];
        c->m_fSourceX = source[0];
        c->m_fSourceY = source[1];
        c->m_fSourceWidth = source[2];
        c->m_fSourceHeight = source[3];
        c->m_nFlags = flags;
        CommitCommand();
    }
}

void CSpriteBatch::DrawColoredRegion(uint32_t color, ISpriteSource* sprite, int width, int height)
{
    if (CDrawCommand* c = Begin(sprite))
    {
        // The position always returns to the origin; only the region's size comes from the caller,
        // as whole pixels.
        c->m_fX = 0.0f;
        c->m_fY = 0.0f;
        c->m_fSourceX = 0.0f;
        c->m_fSourceY = 0.0f;
        c->m_fSourceWidth = static_cast<float>(width);
        c->m_fSourceHeight = static_cast<float>(height);
        c->SetColor(color);
        CommitCommand();
    }
}

void CSpriteBatch::DrawColoredScaledInt(uint32_t color, ISpriteSource* sprite, int x, int y, int scaleX, int scaleY)
{
    if (CDrawCommand* c = Begin(sprite))
    {
        // Integer arguments are converted exactly for values up to 2^24; the scale factors are
        // whole multiples.
        c->m_fX = static_cast<float>(x);
        c->m_fY = static_cast<float>(y);
        c->SetColor(color);
        c->m_fScaleX = static_cast<float>(scaleX);
        c->m_fScaleY = static_cast<float>(scaleY);
        CommitCommand();
    }
}

void CSpriteBatch::DrawWithGradient(ISpriteSource* sprite, int x, int y, int scaleX, int scaleY)
{
    if (CDrawCommand* c = Begin(sprite))
    {
        c->m_fX = static_cast<float>(x);
        c->m_fY = static_cast<float>(y);
        c->m_fScaleX = static_cast<float>(scaleX);
        c->m_fScaleY = static_cast<float>(scaleY);
        // Each corner is set on its own instead of through SetColor, so the left and right pairs
        // differ and the quad's colour blends across it.
        c->m_Colors[CDrawCommand::TOP_LEFT] = GRADIENT_LEFT;
        c->m_Colors[CDrawCommand::BOTTOM_LEFT] = GRADIENT_LEFT;
        c->m_Colors[CDrawCommand::TOP_RIGHT] = GRADIENT_RIGHT;
        c->m_Colors[CDrawCommand::BOTTOM_RIGHT] = GRADIENT_RIGHT;
        CommitCommand();
    }
}

} // namespace Graphics
} // namespace Engine
