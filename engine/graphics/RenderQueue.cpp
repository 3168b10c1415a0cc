/*
 * Queues sprite draw commands and turns them into quad-list draws through one dynamic vertex
 * buffer, which it shares with immediate single-quad draws. Callers take slots with NextCommand
 * once AllocateCommands and CreateVertexBuffer have run. Flush then resolves each command's
 * texture and flags, applies the sprite batch's offset and clip, optionally sorts by live texture
 * and states, and groups equal neighbours into runs. It uploads every built quad in one lock and
 * issues one DrawPrimitive per run; while the graphics object is recording, quads go to its
 * recorder one by one instead. m_nVerticesUsed is the write position that Flush and DrawQuadNow
 * share.
 */
#include "engine/graphics/RenderQueue.h"

#include "engine/graphics/DirtyRects.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/SpriteBatch.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace Engine
{
namespace Graphics
{

namespace
{
constexpr int QUAD_BYTES = static_cast<int>(sizeof(SQuad));

// All four corners fully opaque.
bool OpaqueCorners(const CDrawCommand& command)
{
    // Alpha is the top byte of each packed colour, so ANDing the four keeps 0xFF there only if
    // every corner has it. For example, 0xFF000000 with 0x80FFFFFF leaves 0x80, which fails.
    return (command.m_Colors[0] & command.m_Colors[1] & command.m_Colors[2] & command.m_Colors[3]) >> 24 == 0xFF;
}
} // namespace

CRenderQueue::CRenderQueue(CGraphics* graphics)
    : m_pGraphics(graphics), m_nVertexFormat(VERTEX_FORMAT_SPRITE), m_nReserved(0), m_nVerticesUsed(0),
      m_nCapacity(CAPACITY), m_nQueued(0)
{
}

CRenderQueue::~CRenderQueue()
{
    FreeCommands();
    ReleaseVertexBuffer();
}

bool CRenderQueue::CreateVertexBuffer()
{
    if (!m_pVertexBuffer)
    {
        m_pVertexBuffer = m_pGraphics->CreateVertexBuffer(VERTEX_CAPACITY, VERTEX_STRIDE, m_nVertexFormat, true);
        // Restored with the first group, before the textures reload after a reset or a mode
        // change: the reload draws its progress (the loading screen) through this queue.
        if (m_pVertexBuffer)
            m_pVertexBuffer->SetRestoreGroup(1);
    }
    // The buffer is created only once, but every call rewinds the write position so the next
    // upload starts at the beginning.
    m_nVerticesUsed = 0;
    return bool(m_pVertexBuffer);
}

void CRenderQueue::ReleaseVertexBuffer()
{
    m_pVertexBuffer.Reset();
    m_nVerticesUsed = 0;
}

bool CRenderQueue::AllocateCommands()
{
    if (!m_pCommands)
    {
        // The scratch array holds as many quads as the vertex buffer does, and the other three
        // arrays have one entry per queued command. Existing arrays are kept, so a second call
        // only empties the queue.
        m_pScratch = std::make_unique<SQuad[]>(VERTEX_CAPACITY / VERTICES_PER_QUAD);
        m_pCommands = std::make_unique<CDrawCommand[]>(m_nCapacity);
        m_pSortKeys = std::make_unique<SSortKey[]>(m_nCapacity);
        m_pRuns = std::make_unique<SRun[]>(m_nCapacity);
    }
    m_nQueued = 0;
    return true;
}

void CRenderQueue::FreeCommands()
{
    m_pCommands.reset();
    m_pSortKeys.reset();
    m_pRuns.reset();
    m_pScratch.reset();
    m_nQueued = 0;
}

// Returns the next free slot for the caller to fill. It is null before AllocateCommands and once
// m_nCapacity commands are queued; TakeBackCommand gives the most recent slot back when the caller
// drops it.
CDrawCommand* CRenderQueue::NextCommand()
{
    if (!m_pCommands || m_nQueued >= m_nCapacity)
        return nullptr;
    return &m_pCommands[m_nQueued++];
}

void CRenderQueue::TakeBackCommand()
{
    if (m_nQueued > 0)
        --m_nQueued;
}

CTexture* CRenderQueue::LiveTexture(const CDrawCommand& command)
{
    CTexture* texture = command.m_pTexture.Get();
    // A texture whose reference count has fallen to zero counts as no texture, both for sorting
    // and for drawing, so commands on a dead texture group and draw like untextured ones.
    return texture && texture->GetRefCount() > 0 ? texture : nullptr;
}

bool CRenderQueue::CompareCommands(const CDrawCommand& a, const CDrawCommand& b)
{
    const CTexture* ta = LiveTexture(a);
    const CTexture* tb = LiveTexture(b);
    if (ta != tb)
        return std::less<const CTexture*>()(ta, tb);
    return static_cast<int32_t>(a.m_nFlags & DRAW_STATE_MASK) < static_cast<int32_t>(b.m_nFlags & DRAW_STATE_MASK);
}

CRenderQueue::SSortKey CRenderQueue::SortKey(const CDrawCommand& command, int index)
{
    // The key orders by live texture address, then state flags. The command index keeps keys of
    // equal texture and states in submission order.
    return SSortKey{reinterpret_cast<uintptr_t>(LiveTexture(command)),
                    static_cast<int32_t>(command.m_nFlags & DRAW_STATE_MASK), index};
}

void CRenderQueue::SortKeys(SSortKey* keys, int count)
{
    // std::sort runs only when some neighbouring pair is out of order, so an already ordered queue
    // costs one pass.
    for (int i = 1; i < count; ++i)
    {
        if (keys[i] < keys[i - 1])
        {
            std::sort(keys, keys + count);
            return;
        }
    }
}

void CRenderQueue::Prepare(CDrawCommand& command) const
{
    // Only alpha-blended commands at full global alpha with four opaque corners may be switched to
    // opaque.
    const bool opaqueCandidate = (command.m_nFlags & DRAW_BLEND_MASK) == DRAW_BLEND_ALPHA &&
                                 m_pGraphics->GetGlobalAlpha() == 1.0f && OpaqueCorners(command);
    bool transparent = false;
    if (command.m_pSource && command.m_pSource->HasAnimation())
    {
        SSpritePiece piece;
        // Negative frame or piece numbers are clamped to 0. A missing piece counts as transparent
        // and leaves the command without a texture.
        const bool found =
            command.m_pSource->GetPiece(std::max(command.m_nFrame, 0), std::max(command.m_nPiece, 0), piece);
        transparent = !found || piece.m_bHasTransparency;
        if (found && piece.m_pTexture)
            command.m_pTexture = piece.m_pTexture;
        else
            command.m_pTexture.Reset();
    }
    // An opaque piece drawn in opaque white needs no blending, and shares runs with the others.
    if (opaqueCandidate && !transparent)
        command.m_nFlags = (command.m_nFlags & ~uint32_t(0x3C0)) | DRAW_OPAQUE;
}

void CRenderQueue::RecordQuad(const SQuad& quad, CTexture* texture, uint32_t flags)
{
    CGraphics& graphics = *m_pGraphics;
    // The flags are applied before the recorded state is read, so the recorded quad carries them.
    // A smooth filter is put back to point afterwards, as in the direct path.
    graphics.ApplyDrawFlags(flags & DRAW_STATE_MASK);
    if (CBufferedSpritesContainer* container = graphics.GetRecordedQuads())
        container->RecordQuads(graphics.GetRecordedState(), quad.v, 1, texture);
    if (flags & DRAW_SMOOTH)
        graphics.ResetFilterToPoint();
}

void CRenderQueue::Flush(const CSpriteBatch* batch, bool sort)
{
    const int count = m_nQueued;
    if (count == 0 || !m_pCommands)
        return;
    CGraphics& graphics = *m_pGraphics;
    CDrawCommand* commands = m_pCommands.get();
    SSortKey* keys = m_pSortKeys.get();

    for (int i = 0; i < count; ++i)
    {
        CDrawCommand& command = commands[i];
        // Slots are reused from flush to flush, so clip and the low byte of m_nSpare are cleared
        // each time; only the batch below sets clip again.
        command.m_bClip = false;
        command.m_nSpare &= ~0xFF;
        Prepare(command);
        keys[i] = SortKey(command, i);
    }
    if (batch)
    {
        const float offsetX = batch->GetOffsetX();
        const float offsetY = batch->GetOffsetY();
        // Offsets are added to each command's translation once per flush.
        if (offsetX != 0.0f || offsetY != 0.0f)
        {
            for (int i = 0; i < count; ++i)
            {
                commands[i].m_fTranslationX += offsetX;
                commands[i].m_fTranslationY += offsetY;
            }
        }
        if (batch->IsClipEnabled())
        {
            for (int i = 0; i < count; ++i)
            {
                CDrawCommand& command = commands[i];
                command.m_bClip = true;
                command.m_fClipX = batch->GetClipX();
                command.m_fClipY = batch->GetClipY();
                command.m_fClipWidth = batch->GetClipWidth();
                command.m_fClipHeight = batch->GetClipHeight();
            }
        }
    }
    // A driver that presents dirty rectangles draws in submission order. Otherwise commands of
    // equal texture and states keep their submission order (the index breaks ties), so that
    // overlapping sprites of one texture are drawn as they were submitted.
    if (sort && count >= 2 && !graphics.UsesDirtyRects())
        SortKeys(keys, count);

    // Runs of commands that share the live texture and the state flags.
    SRun* runs = m_pRuns.get();
    // For example, sorted keys for textures A, A, B with equal flags make runs of 2 and 1
    // commands. Unsorted A, B, A makes three runs of 1.
    int runCount = 0;
    for (int i = 0; i < count;)
    {
        int end = i + 1;
        while (end < count && keys[end].SharesRun(keys[i]))
            ++end;
        // Quad counts start at zero because a command for which BuildSpriteQuad fails adds no quad
        // to its run.
        runs[runCount++] = SRun{0, end - i};
        i = end;
    }

    const bool recording = graphics.IsRecording();
    const SQuadContext context = SQuadContext::FromGraphics(graphics);
    SQuad* scratch = m_pScratch.get();
    int produced = 0;
    for (int r = 0, position = 0; r < runCount; ++r)
    {
        // The run's first command gives the texture for every quad of the run. The position walks
        // the keys across runs in order.
        CTexture* runTexture = LiveTexture(commands[keys[position].m_nIndex]);
        for (int k = 0; k < runs[r].m_nCommands; ++k, ++position)
        {
            const CDrawCommand& command = commands[keys[position].m_nIndex];
            if (recording)
            {
                SQuad quad;
                if (!BuildSpriteQuad(context, quad, command))
                    continue;
                ++runs[r].m_nQuads;
                RecordQuad(quad, runTexture, command.m_nFlags);
            }
            else if (BuildSpriteQuad(context, scratch[produced], command))
            {
                // Scratch is filled densely in key order, so each run's quads follow the previous
                // run's with no gaps.
                ++produced;
                ++runs[r].m_nQuads;
            }
        }
    }

    if (!recording && produced > 0 && m_pVertexBuffer)
    {
        // Immediate draws may have moved the write position since the queue filled: what does not
        // fit behind them starts the buffer again.
        if (m_nVerticesUsed + produced * VERTICES_PER_QUAD > VERTEX_CAPACITY)
            m_nVerticesUsed = 0;
        // The third Lock argument is true only when writing starts at the buffer's beginning.
        m_pVertexBuffer->Lock(m_nVerticesUsed * VERTEX_STRIDE, produced * QUAD_BYTES, m_nVerticesUsed == 0);
        std::memcpy(m_pVertexBuffer->GetLockedPointer(), scratch, size_t(produced) * QUAD_BYTES);
        m_pVertexBuffer->Unlock();
        // first is the quad index of the write position, and each run draws its m_nQuads quads
        // from there. For example, runs of 3 and 2 quads starting at quad 5 draw quads 5–7, then
        // 8–9. Zero-quad runs are skipped, but the loop still moves position past their commands.
        int first = m_nVerticesUsed / VERTICES_PER_QUAD;
        for (int r = 0, position = 0; r < runCount; position += runs[r].m_nCommands, ++r)
        {
            if (runs[r].m_nQuads == 0)
                continue;
            const CDrawCommand& head = commands[keys[position].m_nIndex];
            graphics.SetTextureFromTexture(0, LiveTexture(head));
            graphics.ApplyDrawFlags(head.m_nFlags);
            graphics.DrawPrimitive(PRIM_QUAD_LIST, m_pVertexBuffer, first, runs[r].m_nQuads, nullptr);
            if (head.m_nFlags & DRAW_SMOOTH)
                graphics.ResetFilterToPoint();
            first += runs[r].m_nQuads;
        }
        // The position advances only after an upload, so it stays put when recording, when nothing
        // was built, or when there is no buffer.
        m_nVerticesUsed += produced * VERTICES_PER_QUAD;
    }

    // Flushed commands keep no texture alive.
    for (int i = 0; i < count; ++i)
        commands[i].m_pTexture.Reset();
    // Resetting the count makes the next NextCommand start again from slot 0.
    m_nQueued = 0;
}

// The command is taken by value, so Prepare's texture and flag changes never reach the caller. The
// quad is built from the command before Prepare runs; if building fails, nothing is drawn or
// recorded.
void CRenderQueue::DrawQuadNow(CDrawCommand command)
{
    CGraphics& graphics = *m_pGraphics;
    SQuad quad;
    if (!BuildSpriteQuad(SQuadContext::FromGraphics(graphics), quad, command))
        return;
    Prepare(command);
    CTexture* texture = LiveTexture(command);
    if (graphics.IsRecording())
    {
        RecordQuad(quad, texture, command.m_nFlags);
        return;
    }
    if (!m_pVertexBuffer)
        return;
    graphics.SetTextureFromTexture(0, texture);
    graphics.ApplyDrawFlags(command.m_nFlags);
    int position = m_nVerticesUsed;
    // The write position restarts at 0 when its quad index reaches m_nCapacity, and the same check
    // after the draw wraps it for the next call.
    if (position / VERTICES_PER_QUAD >= m_nCapacity)
        position = 0;
    m_pVertexBuffer->Lock(position * VERTEX_STRIDE, QUAD_BYTES, position == 0);
    std::memcpy(m_pVertexBuffer->GetLockedPointer(), &quad, QUAD_BYTES);
    m_pVertexBuffer->Unlock();
    graphics.DrawPrimitive(PRIM_QUAD_LIST, m_pVertexBuffer, position / VERTICES_PER_QUAD, 1, nullptr);
    if (command.m_nFlags & DRAW_SMOOTH)
        graphics.ResetFilterToPoint();
    position += VERTICES_PER_QUAD;
    m_nVerticesUsed = position / VERTICES_PER_QUAD >= m_nCapacity ? 0 : position;
}

} // namespace Graphics
} // namespace Engine
