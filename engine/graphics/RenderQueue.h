#pragma once
// The 2-D render queue: every sprite, glyph and filled rectangle of the program becomes one
// textured quad through it. Callers queue draw commands through a CSpriteBatch (SpriteBatch.h);
// a flush prepares the commands (textures of their pieces, the opaque rewrite), sorts them by
// texture and blend mode unless the driver presents dirty rectangles, groups them into runs,
// builds their quads into a 1024-vertex dynamic vertex buffer and draws each run with one
// DrawPrimitive. In recording mode (dirty rectangles) the quads are recorded with their states
// instead of drawn.
//
// One queue exists, embedded in the graphics object; it has no lock (main thread only) and
// allocates nothing per frame. Depends on the graphics base (driver calls, state cache, recorder)
// and the sprite sources of SpriteSource.h.

#include "engine/graphics/DrawCommand.h"
#include "engine/graphics/SpriteSource.h"
#include "engine/graphics/VertexBuffer.h"

#include <cstdint>
#include <memory>

namespace Engine
{
namespace Geometry
{
struct CSpriteTransform;
}

namespace Graphics
{

class CGraphics;
class CSpriteBatch;

// What BuildSpriteQuad needs of the graphics object, read once per flush.
struct SQuadContext
{
    // Exchange red and blue of the packed colours (the driver does not take the engine's order).
    bool m_bSwapRedBlue = false;
    float m_fGlobalAlpha = 1.0f;
    // GetPixelCenterOffset of the driver.
    float m_fPixelOffsetX = 0.0f;
    float m_fPixelOffsetY = 0.0f;
    const Geometry::CSpriteTransform* m_pTransform = nullptr;
    // Drop quads that lie entirely off the logical screen.
    bool m_bCullOffScreen = true;
    float m_fLogicalWidth = 0.0f;
    float m_fLogicalHeight = 0.0f;

    static SQuadContext FromGraphics(CGraphics& graphics);
};

// Builds the quad of a command (corners top-left, top-right, bottom-right, bottom-left); false
// when nothing of it is to be drawn (culled, clipped away, or a piece the source lacks).
bool BuildSpriteQuad(const SQuadContext& context, SQuad& out, const CDrawCommand& command);
bool BuildSpriteQuad(CGraphics& graphics, SQuad& out, const CDrawCommand& command);

// Channel-wise product of two packed colours through the colour modulation table.
uint32_t ModulateColors(uint32_t a, uint32_t b);
// The alpha byte times `factor`, truncated and kept to 0..255; the other bytes unchanged.
uint32_t ScaleColorAlpha(uint32_t color, float factor);

class CRenderQueue
{
public:
    static constexpr int CAPACITY = 256;
    static constexpr int VERTEX_CAPACITY = 1024;
    static constexpr int VERTEX_STRIDE = 28;
    static constexpr int VERTICES_PER_QUAD = 4;

    // One run of commands that share texture and state flags.
    struct SRun
    {
        int m_nQuads;
        int m_nCommands;
    };

    // A command's place in the sort order, read once per flush: its live texture's address, its
    // state flags as a signed integer and its submission index, which breaks ties, so that every
    // key differs and any sort keeps the submission order among equal commands.
    struct SSortKey
    {
        uintptr_t m_nTexture;
        int32_t m_nStates;
        int32_t m_nIndex;

        // Same texture and state flags: the commands share a run.
        bool SharesRun(const SSortKey& other) const
        {
            return m_nTexture == other.m_nTexture && m_nStates == other.m_nStates;
        }
        bool operator<(const SSortKey& other) const
        {
            if (m_nTexture != other.m_nTexture)
                return m_nTexture < other.m_nTexture;
            if (m_nStates != other.m_nStates)
                return m_nStates < other.m_nStates;
            return m_nIndex < other.m_nIndex;
        }
    };
    // The key of a command at a submission index.
    static SSortKey SortKey(const CDrawCommand& command, int index);
    // Puts keys given in submission order into the sort order; keys already in it (the usual
    // case: one texture, or commands queued texture by texture) are left as they are after one
    // pass.
    static void SortKeys(SSortKey* keys, int count);

    // Empty: no buffer and no commands until the graphics object has a device.
    explicit CRenderQueue(CGraphics* graphics);
    ~CRenderQueue();
    CRenderQueue(const CRenderQueue&) = delete;
    CRenderQueue& operator=(const CRenderQueue&) = delete;

    // ---------------------------------------------------------------------------------------
    // Set-up, after the device exists and before it goes.

    // The dynamic vertex buffer of 1024 quad vertices; false when the driver makes none.
    bool CreateVertexBuffer();
    void ReleaseVertexBuffer();
    // The 256 command slots, the sort keys, the run records and the vertex scratch area.
    bool AllocateCommands();
    // Drops the commands still queued (and their texture references).
    void FreeCommands();
    // Commands can be queued and drawn.
    bool IsReady() const { return m_pCommands != nullptr && m_pVertexBuffer; }

    // ---------------------------------------------------------------------------------------
    // Queuing (through CSpriteBatch) and drawing.

    // The next command slot, counted as queued; the caller has made room (CSpriteBatch::AllocCommand).
    // Null when the slots do not exist or all are taken.
    CDrawCommand* NextCommand();
    // The last command handed out is given back.
    void TakeBackCommand();
    // Prepares, sorts (when `sort` and the driver allows it), batches and draws or records every
    // queued command, then empties the queue. `batch` (may be null) supplies the offset and the
    // clip rectangle for all of them, whoever queued them.
    void Flush(const CSpriteBatch* batch, bool sort);
    // After a flush forced by a full queue: the next write starts the vertex buffer again.
    void RestartVertexBuffer() { m_nVerticesUsed = 0; }
    // Draws (or, in recording mode, records) one command at once, before anything still queued.
    // The command is taken by value: preparing it changes its texture and flags.
    void DrawQuadNow(CDrawCommand command);

    // Sets the texture of an animated command from its piece and rewrites the blending of an
    // opaque white command on an opaque piece to no blending.
    void Prepare(CDrawCommand& command) const;
    // The sort order: live textures by address, then the state flags as signed integers (a flush
    // keeps the submission order among commands that compare equal).
    static bool CompareCommands(const CDrawCommand& a, const CDrawCommand& b);
    // The command's texture when it lives, else null.
    static CTexture* LiveTexture(const CDrawCommand& command);

    // A new reference to the dynamic vertex buffer.
    ref_ptr<CVertexBuffer> GetVertexBuffer() const { return m_pVertexBuffer; }
    int GetQueuedCount() const { return m_nQueued; }
    int GetVerticesUsed() const { return m_nVerticesUsed; }
    CDrawCommand* GetCommand(int index) const { return m_pCommands.get() + index; }

private:
    // Records one quad into the recorder's current container with the recorded blend state.
    void RecordQuad(const SQuad& quad, CTexture* texture, uint32_t flags);

    CGraphics* m_pGraphics;
    ref_ptr<CVertexBuffer> m_pVertexBuffer;
    int m_nVertexFormat;
    int m_nReserved;
    std::unique_ptr<SQuad[]> m_pScratch;
    int m_nVerticesUsed;
    std::unique_ptr<CDrawCommand[]> m_pCommands;
    std::unique_ptr<SSortKey[]> m_pSortKeys;
    int m_nCapacity;
    std::unique_ptr<SRun[]> m_pRuns;
    int m_nQueued;
};

} // namespace Graphics
} // namespace Engine
