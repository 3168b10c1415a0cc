#pragma once
// Doubles for the render-queue tests: the recording driver with a vertex buffer in memory that
// notes its locks, textures of known bitmap sizes that the driver names when they are bound, the
// quads each draw call takes from the buffer, and an animated sprite source with frames of
// pieces.

#include "GraphicsTestSupport.h"

#include "engine/graphics/DirtyRects.h"
#include "engine/graphics/RenderQueue.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/graphics/SpriteSource.h"
#include "engine/graphics/Texture.h"

#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace QueueTest
{

using Engine::ref_ptr;
using Engine::Graphics::CDrawCommand;
using Engine::Graphics::CSpriteBatch;
using Engine::Graphics::CTexture;
using Engine::Graphics::SQuad;
using Engine::Graphics::SQuadVertex;
using GraphicsTest::Text;

// A vertex buffer in memory that notes every lock in the calls of its driver.
class CMemoryVertexBuffer : public Engine::Graphics::CVertexBuffer
{
public:
    CMemoryVertexBuffer(Engine::Graphics::CGraphics* graphics, std::vector<std::string>* calls, int vertexCount,
                        int stride)
        : CVertexBuffer(graphics), m_pCalls(calls), m_Memory(size_t(vertexCount) * stride), m_nOffset(0)
    {
    }
    void Lock(int offset, int size, bool discard) override
    {
        m_pCalls->push_back(Text("Lock(%d,%d,%d)", offset, size, discard));
        EXPECT_GE(offset, 0);
        EXPECT_LE(size_t(offset) + size_t(size), m_Memory.size()) << "a lock reaches past the buffer";
        m_nOffset = std::min(size_t(offset), m_Memory.size());
    }
    void Unlock() override {}
    void* GetLockedPointer() override { return m_Memory.data() + m_nOffset; }
    const uint8_t* Memory() const { return m_Memory.data(); }
    size_t Bytes() const { return m_Memory.size(); }

private:
    std::vector<std::string>* m_pCalls;
    std::vector<uint8_t> m_Memory;
    size_t m_nOffset;
};

// A driver texture of a bitmap of the given size (no pixels are uploaded anywhere).
class CSizedHardwareTexture : public Engine::Graphics::CHardwareTexture
{
public:
    CSizedHardwareTexture(Engine::Graphics::CGraphics* graphics, int width, int height) : CHardwareTexture(graphics)
    {
        ref_ptr<Engine::Graphics::CBitmap> bitmap = new Engine::Graphics::CBitmap();
        bitmap->Create(width, height);
        SetSourceBitmap(bitmap.Get());
    }
    void ReleaseDeviceResources() override {}
    void CreateFromBitmap() override {}
    void UpdateRect(const Engine::Geometry::CRect&) override {}
    void DestroyTexture() override {}
};

// One draw call as the driver received it, with the quads or triangles it took from the buffer.
struct SDraw
{
    int type;
    int first;
    int count;
    std::string texture;
    std::vector<SQuadVertex> vertices;
};

// The recording driver with a real vertex buffer, named textures and the drawn vertices.
class CQueueGraphics : public GraphicsTest::CRecordingGraphics
{
public:
    bool dirtyRects = false;
    bool swappedRedBlue = true;
    float pixelOffset = 0.0f;
    std::vector<SDraw> draws;

    CQueueGraphics(int width = 800, int height = 600)
    {
        m_Params.m_nWidth = width;
        m_Params.m_nHeight = height;
    }
    ~CQueueGraphics() override
    {
        m_RenderQueue.ReleaseVertexBuffer();
        m_RenderQueue.FreeCommands();
        DisableDirtyRects();
        m_Textures.clear();
    }
    // The queue as the application sets it up after Create.
    void SetUpQueue()
    {
        ASSERT_TRUE(m_RenderQueue.CreateVertexBuffer());
        ASSERT_TRUE(m_RenderQueue.AllocateCommands());
    }
    // A texture of a bitmap of the size, bound under the name.
    CTexture* MakeTexture(const std::string& name, int width, int height)
    {
        ref_ptr<CSizedHardwareTexture> driverTexture = new CSizedHardwareTexture(this, width, height);
        m_Textures.push_back(new CTexture(driverTexture.Get()));
        m_Names[m_Textures.back().Get()] = name;
        return m_Textures.back().Get();
    }
    std::string NameOf(const CTexture* texture) const
    {
        auto found = m_Names.find(texture);
        return texture == nullptr ? "none" : found == m_Names.end() ? "?" : found->second;
    }
    CMemoryVertexBuffer* Buffer() const
    {
        return static_cast<CMemoryVertexBuffer*>(m_RenderQueue.GetVertexBuffer().Get());
    }
    Engine::Graphics::CRenderQueue& Queue() { return m_RenderQueue; }
    CParams& Parameters() { return m_Params; }

    bool UsesDirtyRects() override { return dirtyRects; }
    bool UsesSwappedRedBlue() override { return swappedRedBlue; }
    void GetPixelCenterOffset(float* x, float* y) override
    {
        *x = pixelOffset;
        *y = pixelOffset;
    }
    ref_ptr<Engine::Graphics::CVertexBuffer> CreateVertexBuffer(int count, int stride, int flags, bool dynamic) override
    {
        calls.push_back(Text("CreateVertexBuffer(%d,%d,%d,%d)", count, stride, flags, dynamic));
        return new CMemoryVertexBuffer(this, &calls, count, stride);
    }
    void SetTextureFromTexture(int stage, const ref_ptr<CTexture>& texture) override
    {
        m_pBound = texture.Get();
        calls.push_back(Text("SetTexture(%d,%s)", stage, NameOf(texture.Get()).c_str()));
    }
    void DrawPrimitive(int type, const ref_ptr<Engine::Graphics::CVertexBuffer>& vertices, int first, int count,
                       const ref_ptr<Engine::Graphics::CIndexBuffer>& indices) override
    {
        CRecordingGraphics::DrawPrimitive(type, vertices, first, count, indices);
        SDraw draw{type, first, count, NameOf(m_pBound), {}};
        const int perPrimitive = type == Engine::Graphics::PRIM_QUAD_LIST ? 4 : 3;
        auto* buffer = static_cast<CMemoryVertexBuffer*>(vertices.Get());
        const size_t begin = size_t(first) * perPrimitive * sizeof(SQuadVertex);
        const size_t bytes = size_t(count) * perPrimitive * sizeof(SQuadVertex);
        EXPECT_LE(begin + bytes, buffer->Bytes()) << "a draw reaches past the buffer";
        if (begin + bytes <= buffer->Bytes())
        {
            draw.vertices.resize(size_t(count) * perPrimitive);
            std::memcpy(draw.vertices.data(), buffer->Memory() + begin, bytes);
        }
        draws.push_back(draw);
    }

private:
    std::vector<ref_ptr<CTexture>> m_Textures;
    std::map<const CTexture*, std::string> m_Names;
    CTexture* m_pBound = nullptr;
};

// An animated source: frames of pieces, each with its texture, rectangle, offset and transparency.
class CFakeAnimation : public Engine::CReferenced, public Engine::Graphics::ISpriteSource
{
public:
    std::vector<std::vector<Engine::Graphics::SSpritePiece>> frames;
    // Commands handed to DrawPieces.
    int piecesCalls = 0;

    CFakeAnimation()
    {
        m_Template.ResetState();
        m_Template.m_pSource = this;
    }
    // A frame of one piece that fills it.
    void AddFrame(CTexture* texture, int width, int height, bool transparent)
    {
        Engine::Graphics::SSpritePiece piece;
        piece.m_pTexture = texture;
        piece.m_bHasTransparency = transparent;
        piece.m_nBitmapWidth = width;
        piece.m_nBitmapHeight = height;
        piece.m_nX1 = width;
        piece.m_nY1 = height;
        piece.m_nFrameWidth = width;
        piece.m_nFrameHeight = height;
        frames.push_back({piece});
    }

    const CDrawCommand& GetCommandTemplate() const override { return m_Template; }
    CDrawCommand& Template() { return m_Template; }
    bool HasAnimation() const override { return true; }
    int GetPieceCount(int frame) const override
    {
        return frame < int(frames.size()) ? int(frames[size_t(frame)].size()) : 0;
    }
    bool GetPiece(int frame, int piece, Engine::Graphics::SSpritePiece& out) const override
    {
        if (frame >= int(frames.size()) || piece >= int(frames[size_t(frame)].size()))
            return false;
        out = frames[size_t(frame)][size_t(piece)];
        return true;
    }
    // One command per piece, the piece chosen and no longer placed by the quad builder.
    void DrawPieces(const CDrawCommand& command, CSpriteBatch* batch) override
    {
        ++piecesCalls;
        for (int piece = 0; piece < GetPieceCount(command.m_nFrame); ++piece)
        {
            CDrawCommand copy = command;
            copy.m_nPiece = piece;
            if (batch)
                batch->EmitCommand(copy);
        }
    }

private:
    CDrawCommand m_Template;
};

} // namespace QueueTest
