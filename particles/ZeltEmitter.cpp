/*
 * Reads shapes, emitter definitions and their layers from an archive, and builds running emitters
 * (instances) from definitions. Reading goes in fixed file order: a definition reads its curves,
 * then its layers, and each layer reads its nested sub-emitter definitions with a depth that grows
 * per level. Once everything is read, the definition computes its bounding radius. An instance
 * copies only a few fields and makes one instance layer per definition layer, and each of those
 * reads the rest through Def(). Each layer keeps its live particles in a list from newest to
 * oldest, taken from the process-wide pool, and releasing them deletes the emitters attached to
 * them.
 */
#include "particles/ZeltEmitter.h"

#include "particles/ZeltFile.h"

#include "engine/core/Archive.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace ZeltParticles
{

namespace
{

// Writes the arguments to consecutive floats from `to` in argument order, so StoreValues(m_Wind,
// x, y, z) fills m_Wind[0..2]; `to` must have room for every argument.
template <typename... TValues> void StoreValues(float* to, TValues... values) { ((*to++ = values), ...); }
// Reads consecutive floats from `from` into the arguments in order, the inverse of StoreValues.
template <typename... TValues> void LoadValues(const float* from, TValues&... values) { ((values = *from++), ...); }

} // namespace

void CZeltShape::Read(Engine::CArchive& archive)
{
    // The frame count comes first in the record, ahead of the name and the ID.
    uint32_t frameCount = archive.ReadDWord();
    Engine::CString name;
    // The name is read only to move the archive past it.
    archive.ReadString(name);
    m_nID = archive.ReadDWord();
    for (uint32_t i = 0; i < frameCount; ++i)
    {
        CZeltShapeFrame frame;
        // Only the encoded bytes are kept here; CZeltFile::CreateTextures later turns them into
        // the frame's texture.
        ReadZeltBytes(archive, frame.m_Bytes);
        frame.m_fWidth = archive.ReadFloat();
        frame.m_fHeight = archive.ReadFloat();
        m_Frames.push_back(std::move(frame));
    }
    m_nLoopCount = archive.ReadDWord();
    m_fFrameRate = archive.ReadFloat();
    m_bReverse = archive.ReadBoolByte();
    m_bPingPong = archive.ReadBoolByte();
}

// Maps time to a frame index. The frame rate times the seconds gives n whole frames; n divided by
// the span gives completed passes (q) and the position in the pass (r). Example: 4 frames at rate
// 10 after 0.75 s gives n = 7, so q = 1, r = 3 and frame 3. With ping-pong the span is 3, so n = 7
// gives q = 2, r = 1, a forward pass and frame 1, and n = 0..6 shows 0,1,2,3,2,1,0.
uint32_t CZeltShape::GetFrameAt(float seconds) const
{
    uint32_t count = static_cast<uint32_t>(m_Frames.size());
    if (count < 2)
        return 0;
    // Frame counts from a negative, huge or undefined product are clamped before they are taken
    // as unsigned.
    double product = static_cast<double>(m_fFrameRate) * static_cast<double>(seconds);
    uint32_t n = !(product > 0) ? 0 : product >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(product);
    // Ping-pong passes are one frame shorter so the end frames are not shown twice at a turn;
    // count >= 2 keeps span at 1 or more, so the division cannot be by zero.
    uint32_t span = m_bPingPong ? count - 1 : count;
    uint32_t q = n / span, r = n % span;
    bool forward = true;
    uint32_t cycles = q;
    if (m_bPingPong)
    {
        forward = q % 2 == 0;
        // In ping-pong mode one loop is a forward pass plus a backward pass.
        cycles = q / 2;
    }
    // Once the loops are used up, frame 0 is returned before the reverse mapping, so it stays 0
    // even for a reversed shape.
    if (m_nLoopCount != 0 && cycles >= m_nLoopCount)
        return 0;
    uint32_t frame = m_bPingPong && !forward ? count - r - 1 : r;
    // Reverse mirrors the index: with 4 frames, frame 1 becomes 2.
    return m_bReverse ? count - frame - 1 : frame;
}

// Def() of the given emitter points to the root definition, so an instance made from an instance
// still reads the file's definition. Name, curves, shape settings and meshes are not copied; they
// are read through Def().
CZeltParticleEmitter::CZeltParticleEmitter(const CZeltParticleEmitter& definition)
    : m_pFile(definition.m_pFile), m_pParentLayer(definition.m_pParentLayer), m_pDefinition(&definition.Def())
{
    const CZeltParticleEmitter& def = Def();
    std::copy(std::begin(def.m_Wind), std::end(def.m_Wind), m_Wind);
    std::copy(std::begin(def.m_Tint), std::end(def.m_Tint), m_Tint);
    m_b3D = def.m_b3D;
    m_nTrigger = def.m_nTrigger;
    m_fTimeOffset = def.m_fTimeOffset;
    m_Layers.reserve(def.m_Layers.size());
    for (const auto& layer : def.m_Layers)
        m_Layers.push_back(std::make_unique<CZeltLayer>(*this, *layer));
}

CZeltParticleEmitter::~CZeltParticleEmitter() { Reset(); }

// Empties every layer (particles back to the pool, attached emitters deleted, spawn remainder and
// burst state cleared); tint, wind, transform and callbacks are kept.
void CZeltParticleEmitter::Reset()
{
    for (auto& layer : m_Layers)
        layer->ReleaseParticles();
}

void CZeltParticleEmitter::MoveAtStoredPosition(float time, float timeStep)
{
    // Moves with emission on, at the position held in m_Position.
    Move(time, timeStep, m_Position[0], m_Position[1], m_Position[2], true);
}

void CZeltParticleEmitter::SetMatrix(const float matrix[3][4])
{
    // Only the 3x3 rotation part is kept; the fourth column is ignored here.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m_Rotation[r][c] = matrix[r][c];
    // The full matrix is passed on to every emitter attached to a live particle, and their
    // SetMatrix recurses into their own particles.
    for (auto& layer : m_Layers)
        for (CZeltParticle* p = layer->m_pNewest; p; p = p->m_pNext)
            for (const CZeltAttachedEmitter& attached : p->m_Attached)
                attached.m_pEmitter->SetMatrix(matrix);
}

void CZeltParticleEmitter::SetTransform(const float matrix[3][4])
{
    m_bIdentityTransform = true;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
        {
            m_Transform[r][c] = matrix[r][c];
            // The test is exact: 0.9999999 on the diagonal or any nonzero translation clears the
            // identity flag, which HasIdentityTransform reports.
            if (matrix[r][c] != (r == c ? 1.0f : 0.0f))
                m_bIdentityTransform = false;
        }
}

void CZeltParticleEmitter::SetWind(float x, float y, float z) { StoreValues(m_Wind, x, y, z); }

void CZeltParticleEmitter::GetWind(float& x, float& y, float& z) const { LoadValues(m_Wind, x, y, z); }

void CZeltParticleEmitter::SetColor(float r, float g, float b, float a) { StoreValues(m_Tint, r, g, b, a); }

void CZeltParticleEmitter::GetColor(float& r, float& g, float& b, float& a) const { LoadValues(m_Tint, r, g, b, a); }

void CZeltParticleEmitter::SetColorMultiplier(float r, float g, float b, float a) { StoreValues(m_ColorMultiplier, r, g, b, a); }

void CZeltParticleEmitter::GetColorMultiplier(float& r, float& g, float& b, float& a) const { LoadValues(m_ColorMultiplier, r, g, b, a); }

bool CZeltParticleEmitter::HasParticles() const
{
    // Looks only at this emitter's layers; an attached emitter can only exist on one of their
    // particles.
    for (const auto& layer : m_Layers)
        if (layer->m_pNewest)
            return true;
    return false;
}

int CZeltParticleEmitter::GetOwnParticleCount() const
{
    int count = 0;
    // Particles of emitters attached to these particles are not counted here.
    for (const auto& layer : m_Layers)
        count += layer->m_nLiveCount;
    return count;
}

int CZeltParticleEmitter::GetParticleCount() const
{
    int count = 0;
    for (const auto& layer : m_Layers)
    {
        count += layer->m_nLiveCount;
        // When the layer's definition has no sub-emitters, the particle walk is skipped.
        if (layer->Def().m_SubEmitters.empty())
            continue;
        for (const CZeltParticle* p = layer->m_pNewest; p; p = p->m_pNext)
            for (const CZeltAttachedEmitter& attached : p->m_Attached)
                count += attached.m_pEmitter->GetParticleCount();
    }
    return count;
}

void CZeltParticleEmitter::AddDeflector(IZeltDeflector* deflector)
{
    // An instance's list is its own from the start: the definition's list is never changed.
    if (m_Deflectors.empty())
        m_Deflectors.reserve(4);
    m_Deflectors.push_back(deflector);
}

void CZeltParticleEmitter::SetOffset(float x, float y, float z) { StoreValues(m_Offset, x, y, z); }

void CZeltParticleEmitter::GetOffset(float& x, float& y, float& z) const { LoadValues(m_Offset, x, y, z); }

void CZeltParticleEmitter::SetCreationCallback(ParticleCreationCallback function, void* context)
{
    m_pCallback = function;
    // The context is dropped together with the callback, so GetCreationContext gives null whenever
    // no callback is set.
    m_pCallbackContext = function ? context : nullptr;
}

bool CZeltParticleEmitter::AnyLayerActive() const
{
    for (const auto& layer : m_Layers)
        if (layer->Def().m_nFlags & CZeltLayer::FLAG_IMMORTAL)
            return true;
    return false;
}

void CZeltParticleEmitter::Read(Engine::CArchive& archive, int depth)
{
    // The check comes before any read, so a record nested too deeply throws without consuming it.
    if (depth > CZeltFile::MAX_NESTING)
        throw CZeltException("Invalid .zelt file: sub-emitters nested deeper than %d levels", CZeltFile::MAX_NESTING);
    // The first 15 curves, LIFE_SCALE through WIND_SCALE, are stored together in enum order.
    for (int c = LIFE_SCALE; c <= WIND_SCALE; ++c)
        m_Curves[c].Read(archive);
    m_Wind[0] = archive.ReadFloat();
    m_Wind[1] = archive.ReadFloat();
    // The file stores two wind components; z starts at 0.
    m_Wind[2] = 0;
    m_Curves[SPARE_SCALE].Read(archive);
    uint32_t layerCount = archive.ReadDWord();
    for (uint32_t i = 0; i < layerCount; ++i)
    {
        auto layer = std::make_unique<CZeltLayer>(*this);
        // The layer reads its own sub-emitter definitions, passing them depth + 1.
        layer->Read(archive, depth);
        m_Layers.push_back(std::move(layer));
    }
    archive.ReadString(m_Name);
    for (float& component : m_Tint)
        component = archive.ReadFloat();
    m_bEvenlySpaced = archive.ReadBool();
    m_nParticlesPerPulse = static_cast<int32_t>(archive.ReadDWord());
    m_bReverseDirection = archive.ReadBool();
    m_bBothDirections = archive.ReadBool();
    m_nShapeType = static_cast<int32_t>(archive.ReadDWord());
    // Only the lowest bit of this dword is used.
    m_b3D = (archive.ReadDWord() & 1) != 0;
    for (int c = ORBIT_SCALE; c <= MESH_SPIN_SCALE; ++c)
        m_Curves[c].Read(archive);
    m_nTrigger = archive.ReadDWord();
    m_fTimeOffset = archive.ReadFloat();
    // Computed last because it needs every layer's curves and shape.
    m_fBoundingRadius = ComputeBoundingRadius();
}

// The rule: the extent of the spawn shape (0 for a point, else the largest shape size: the half
// length of a line, the radius of a circle) plus, over the layers, the largest particle size times
// its largest scale. The size is the largest layer size at its widest variation (1 + w for a
// variation w up to 1, 2w above) times the largest size over life; the scale is the largest size
// scale times the largest particle zoom; a size of 1 draws the frame's width and height as half
// extents, so the larger of the two (64 without a shape) turns it into units. Largest means of the
// keys' absolute values. Particles travel further than this (speed, wind, noise, sub-emitters):
// the radius bounds where they are born and how large they are drawn.
float CZeltParticleEmitter::ComputeBoundingRadius() const
{
    float extent = m_nShapeType == SHAPE_POINT ? 0.0f : m_Curves[SHAPE_SIZE].GetMaxMagnitude();
    float scale = m_Curves[SIZE_SCALE].GetMaxMagnitude() * m_Curves[PARTICLE_ZOOM].GetMaxMagnitude();
    float largest = 0;
    for (const auto& layer : m_Layers)
    {
        float variation = layer->m_Curves[CZeltLayer::SIZE_VARIATION].GetMaxMagnitude();
        // A variation of 0.5 widens the size by 1.5, and a variation of 3 widens it by 6.
        float widest = variation <= 1 ? 1 + variation : 2 * variation;
        float size = layer->m_Curves[CZeltLayer::SIZE].GetMaxMagnitude() * widest *
                     layer->m_Curves[CZeltLayer::SIZE_OVER_LIFE].GetMaxMagnitude();
        float frame = 64;
        if (layer->m_pShape && !layer->m_pShape->m_Frames.empty())
        {
            const CZeltShapeFrame& first = layer->m_pShape->m_Frames[0];
            // Only the first frame's size is used; later frames of the shape are not considered.
            frame = std::max(std::fabs(first.m_fWidth), std::fabs(first.m_fHeight));
        }
        // Example: size 2, widest 1.5 and size over life 1 give 3; with scale 1 and a 32-wide
        // frame this is 96, and a shape size of 10 makes the radius 106.
        largest = std::max(largest, size * scale * frame);
    }
    return extent + largest;
}

bool CZeltParticleEmitter::UsesShape(const CZeltShape* shape) const
{
    for (const auto& layer : m_Layers)
    {
        // Reads the layer's own m_pShape and m_SubEmitters, which Read fills on definition layers;
        // instance layers leave them unset.
        if (layer->m_pShape == shape)
            return true;
        for (const auto& sub : layer->m_SubEmitters)
            if (sub->UsesShape(shape))
                return true;
    }
    return false;
}

CZeltLayer::CZeltLayer(CZeltParticleEmitter& emitter, const CZeltLayer& definition)
    : m_pEmitter(&emitter), m_pDefinition(&definition.Def())
{
}

CZeltLayer::~CZeltLayer() { ReleaseParticles(); }

void CZeltLayer::ReleaseParticles()
{
    CZeltParticlePool& pool = CZeltParticlePool::GetInstance();
    while (CZeltParticle* p = m_pNewest)
    {
        // The next link is taken before p is freed, so the list is never read through a freed
        // particle.
        m_pNewest = p->m_pNext;
        for (const CZeltAttachedEmitter& attached : p->m_Attached)
            delete attached.m_pEmitter;
        pool.Free(p);
    }
    // The whole list is gone after the loop, so the oldest end is cleared along with the newest.
    m_pOldest = nullptr;
    m_nLiveCount = 0;
    m_fSpawnRemainder = 0;
    m_bBurstDone = false;
}

void CZeltLayer::Read(Engine::CArchive& archive, int depth)
{
    const CZeltFile& file = *m_pEmitter->m_pFile;
    // A flag says whether a shape ID follows. Shapes are read before emitters, so the lookup can
    // find them; an unknown ID leaves the layer without a shape.
    if (archive.ReadBool())
        m_pShape = file.FindShape(archive.ReadDWord());
    Engine::CString name;
    // The layer's name is read only to skip it.
    archive.ReadString(name);
    m_bAdditive = archive.ReadBool();
    m_nRotationMode = static_cast<int32_t>(archive.ReadDWord());
    m_nRotationAngle = static_cast<int32_t>(archive.ReadDWord());
    m_bFlipU = archive.ReadBool();
    m_bFlipV = archive.ReadBool();
    m_nFlags = archive.ReadDWord();
    m_ColorCurve.Read(archive);
    // The first 23 layer curves, LIFE through OPACITY_OVER_LIFE.
    for (int c = LIFE; c <= OPACITY_OVER_LIFE; ++c)
        m_Curves[c].Read(archive);
    m_fAttachFactor = archive.ReadFloat();
    m_bDrawNewestFirst = archive.ReadBool();
    for (int c = SPARE_VALUE; c <= SPARE_CURVE_1; ++c)
        m_Curves[c].Read(archive);
    uint32_t subCount = archive.ReadDWord();
    for (uint32_t i = 0; i < subCount; ++i)
    {
        // Sub-emitter definitions name this layer as their parent; depth + 1 makes Read throw once
        // nesting passes CZeltFile::MAX_NESTING.
        auto sub = std::make_unique<CZeltParticleEmitter>(*m_pEmitter->m_pFile, this);
        sub->Read(archive, depth + 1);
        m_SubEmitters.push_back(std::move(sub));
    }
    m_nOrientationMode = static_cast<int32_t>(archive.ReadDWord());
    for (float& angle : m_Orientation)
        angle = archive.ReadFloat();
    // Nine curves, SPREAD_3D_MIN through SPIN_VARIATION.
    for (int c = SPREAD_3D_MIN; c <= SPIN_VARIATION; ++c)
        m_Curves[c].Read(archive);
    uint32_t meshCount = archive.ReadDWord();
    // The weight sum is rebuilt from this read: weights 3 and 1 give 4.
    m_nMeshWeight = 0;
    for (uint32_t i = 0; i < meshCount; ++i)
    {
        CZeltMeshEntry entry;
        // Mesh references come from the scene, which the file reads before any emitter.
        entry.m_pMesh = file.GetScene().FindMeshReference(archive.ReadDWord());
        entry.m_nWeight = archive.ReadDWord();
        entry.m_fScale = archive.ReadFloat();
        entry.m_bRandomOrientation = archive.ReadBool();
        m_nMeshWeight += entry.m_nWeight;
        m_Meshes.push_back(entry);
    }
    m_bSourceAlpha = archive.ReadBool();
    m_nBurstCount = archive.ReadDWord();
    for (int c = MESH_SPIN; c <= MESH_SPIN_OVER_LIFE; ++c)
        m_Curves[c].Read(archive);
    m_Pivot[0] = archive.ReadFloat();
    m_Pivot[1] = archive.ReadFloat();
}

} // namespace ZeltParticles
