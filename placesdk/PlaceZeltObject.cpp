/*
 * Implements Zelt objects. Each object owns one emitter and packs its boolean settings into the
 * stored flags word. It builds a triangle shape from the mask for filled-mask emission, picks
 * particle start offsets from that shape or from the mask outline, and applies the loop rule to
 * the emitter time. Serialize writes the base block, the settings chunk and a nested emitter
 * reference chunk. Reading resolves the emitter ID through the document's Zelt library, creates
 * the emitter through the document's factory, notifies the factory and then calls Rebuild.
 */
#include "placesdk/PlaceZeltObject.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/Tessellation.h"
#include "placesdk/PlaceDoc.h"
#include "placesdk/PlaceFileFactory.h"
#include "placesdk/PlaceSpline.h"
#include "placesdk/ZeltLibrary.h"

namespace PlaceSDK
{

using Engine::CArchive;
using Engine::Geometry::CVector3;

namespace
{
// Zelt chunks of this version and older hold no settings; from the next versions on the emitter
// rate and then the emitter limit are stored.
constexpr uint32_t ZELT_VERSION_NO_SETTINGS = 0x101;
constexpr uint32_t ZELT_VERSION_RATE = 0x103;
constexpr uint32_t ZELT_VERSION_LIMIT = 0x104;
// The flattening tolerance of a filled mask.
constexpr float SHAPE_TOLERANCE = 0.1f;
} // namespace

CPlaceZeltObject::CPlaceZeltObject(CPlaceDoc* document) : CPlaceObject(document)
{
    SetKind(KIND_ZELT);
}

CPlaceZeltObject::~CPlaceZeltObject()
{
    // SetEmitter deletes the held emitter.
    SetEmitter(nullptr);
}

void CPlaceZeltObject::SetEmitter(CZeltEmitter* emitter)
{
    // Setting the pointer already held must not delete the emitter it is about to keep.
    if (emitter == m_pEmitter)
        return;
    delete m_pEmitter;
    m_pEmitter = emitter;
}

uint32_t CPlaceZeltObject::GetFlagsWord() const
{
    // Bits 2 and 7 are inverted: they are set when m_bFlagV or m_bFillMask is false. The defaults
    // (loop on idle, flag V, fill mask) therefore give 0x1.
    return (m_bLoopOnIdle ? 1u : 0u) | (m_bClipTest ? 2u : 0u) | (m_bFlagV ? 0u : 4u) | (m_bPauseWhenInvisible ? 8u : 0u) |
           (m_bLocalEmitters ? 0x10u : 0u) | (m_bNoLoop ? 0x20u : 0u) | (m_bEmitFromMask ? 0x40u : 0u) |
           (m_bFillMask ? 0u : 0x80u) | (m_bMultipleEmitters ? 0x100u : 0u);
}

void CPlaceZeltObject::SetFlagsWord(uint32_t flags)
{
    m_bLoopOnIdle = (flags & 1) != 0;
    m_bClipTest = (flags & 2) != 0;
    m_bFlagV = (flags & 4) == 0;
    m_bPauseWhenInvisible = (flags & 8) != 0;
    m_bLocalEmitters = (flags & 0x10) != 0;
    m_bNoLoop = (flags & 0x20) != 0;
    m_bEmitFromMask = (flags & 0x40) != 0;
    m_bFillMask = (flags & 0x80) == 0;
    m_bMultipleEmitters = (flags & 0x100) != 0;
}

void CPlaceZeltObject::CopyTo(CPlaceObject& destination) const
{
    CPlaceObject::CopyTo(destination);
    CPlaceZeltObject& zelt = static_cast<CPlaceZeltObject&>(destination);
    zelt.m_Shape = m_Shape;
    zelt.m_fShapeOffset = m_fShapeOffset;
    zelt.m_fLoopStart = m_fLoopStart;
    zelt.m_fIdleDelay = m_fIdleDelay;
    zelt.m_fLoopLength = m_fLoopLength;
    // The round trip through the flags word copies all nine flags in one step.
    zelt.SetFlagsWord(GetFlagsWord());
    zelt.m_fEmitterRate = m_fEmitterRate;
    zelt.m_nEmitterLimit = m_nEmitterLimit;
    // A source without an emitter destroys the destination's emitter.
    if (!m_pEmitter)
    {
        zelt.SetEmitter(nullptr);
        return;
    }
    CPlaceDoc* document = zelt.GetDocument();
    // A new emitter is made in the destination's document rather than sharing the pointer, because
    // each object deletes its own emitter in SetEmitter and in its destructor.
    CZeltFile* file = document->GetZeltLibrary()->GetOrAddFile(m_pEmitter->GetFile()->GetName());
    CZeltEmitter* emitter = document->GetFactory()->CreateEmitter(file, m_pEmitter->GetName());
    emitter->m_TintColor = m_pEmitter->m_TintColor;
    emitter->m_bEmitting = m_pEmitter->m_bEmitting;
    // Tint, emitting and the stored value are copied; the ID is not.
    emitter->SetStoredValue(m_pEmitter->GetStoredValue());
    zelt.SetEmitter(emitter);
}

void CPlaceZeltObject::Rebuild()
{
    // The shape is cleared first, so every early return leaves it empty.
    m_Shape.Clear();
    CPlaceSpline* mask = GetMask();
    if (!m_bEmitFromMask || !mask)
        return;
    // Outline emission only needs the mask's length table, which GetPointAtLength uses.
    if (!m_bFillMask)
    {
        mask->GetSpline().UpdateLengthTable();
        return;
    }
    // Fewer than three knots enclose no area, so the shape stays empty.
    if (mask->GetKnotCount() < 3)
        return;
    std::vector<CVector3> outline;
    mask->GetSpline().Tessellate(SHAPE_TOLERANCE, outline);
    Engine::Geometry::CTessellation tessellation;
    tessellation.Init();
    tessellation.TessellateContour(outline);
    const std::vector<Engine::Geometry::CTessVertex>& vertices = tessellation.GetVertices();
    const std::vector<uint16_t>& indices = tessellation.GetIndices();
    // Indices come in triples; a trailing partial triple is ignored.
    for (size_t i = 0; i + 2 < indices.size(); i += 3)
    {
        Engine::Geometry::CTriangle triangle;
        for (size_t k = 0; k < 3; ++k)
        {
            const Engine::Geometry::CTessVertex& vertex = vertices[indices[i + k]];
            triangle.v[k] = CVector3(vertex.x, vertex.y, vertex.z);
        }
        m_Shape.Add(triangle);
    }
    m_Shape.ComputeAreas();
    m_Shape.UpdateTotalArea();
}

CVector3 CPlaceZeltObject::GetParticleStartOffset(Engine::CRandom& random, const CVector3& from) const
{
    const CPlaceSpline* mask = GetMask();
    if (!m_bEmitFromMask || !mask)
        return CVector3();
    const CVector3 unit = m_bFillMask ? m_Shape.GetRandomPoint(random) : mask->GetSpline().GetPointAtLength(m_fShapeOffset);
    // The unit point goes through the object's unit-rectangle-to-world matrix before `from` is
    // subtracted.
    const CVector3 world = GetUnitRectToWorldMatrix().TransformPoint(unit);
    return CVector3(world.x - from.x, world.y - from.y, world.z - from.z);
}

void CPlaceZeltObject::ApplyTimeRule(float& time, bool hasLiveParticles)
{
    if (m_bNoLoop)
        return;
    if (hasLiveParticles)
        m_fIdleStamp = time;
    if (m_bLoopOnIdle)
    {
        // Example: loop start 0 and idle delay 0.2, with particles last alive at 1.0. At time
        // 1.25, 0.25 > 0.2, so time and stamp both return to 0.
        if (time >= m_fLoopStart && time - m_fIdleStamp > m_fIdleDelay)
        {
            time = 0.0f;
            m_fIdleStamp = 0.0f;
        }
    }
    else if (time >= m_fLoopLength)
    {
        // Without loop on idle, the time restarts each loop length, whether or not particles live.
        time = 0.0f;
    }
}

void CPlaceZeltObject::Serialize(CArchive& archive, uint32_t version)
{
    CPlaceObject::Serialize(archive, version);
    if (archive.IsStoring())
    {
        archive.BeginChunk(ZELT_CHUNK_ID, ZELT_CHUNK_VERSION);
        archive.WriteFloat(m_fLoopStart);
        archive.WriteFloat(m_fIdleDelay);
        archive.WriteFloat(m_fLoopLength);
        archive.WriteFloat(m_fEmitterRate);
        archive.WriteDWord(static_cast<uint32_t>(m_nEmitterLimit));
        archive.WriteDWord(GetFlagsWord());
        // The nested reference chunk reuses ZELT_CHUNK_ID with its own version.
        archive.BeginChunk(ZELT_CHUNK_ID, EMITTER_REFERENCE_CHUNK_VERSION);
        archive.WriteDWord(m_pEmitter ? m_pEmitter->GetID() : 0);
        if (m_pEmitter)
            m_pEmitter->Serialize(archive);
        archive.EndChunk();
        archive.EndChunk();
        return;
    }

    const CArchive::CChunkHeader header = ReadChunk(archive, ZELT_CHUNK_ID);
    if (header.m_nVersion > ZELT_VERSION_NO_SETTINGS)
    {
        m_fLoopStart = archive.ReadFloat();
        m_fIdleDelay = archive.ReadFloat();
        m_fLoopLength = archive.ReadFloat();
        // Rate and limit exist only from their versions on; older chunks keep the values held
        // before.
        if (header.m_nVersion >= ZELT_VERSION_RATE)
            m_fEmitterRate = archive.ReadFloat();
        if (header.m_nVersion >= ZELT_VERSION_LIMIT)
            m_nEmitterLimit = static_cast<int32_t>(archive.ReadDWord());
        SetFlagsWord(archive.ReadDWord());
    }
    else
    {
        // Old chunks reset these settings; emit from mask, fill mask, multiple emitters, rate and
        // limit keep their prior values.
        m_bLoopOnIdle = true;
        m_bFlagV = true;
        m_fLoopStart = 0.0f;
        m_fIdleDelay = 0.2f;
        m_fLoopLength = 3.0f;
        m_bPauseWhenInvisible = false;
        m_bClipTest = false;
        m_bLocalEmitters = false;
        m_bNoLoop = false;
    }

    // The emitter reference chunk's header is not checked beyond its id.
    ReadChunk(archive, ZELT_CHUNK_ID);
    const uint32_t emitterID = archive.ReadDWord();
    if (emitterID != 0)
    {
        const CZeltLibrary::SEmitterRow* row = GetDocument()->GetZeltLibrary()->FindEmitter(emitterID);
        if (!row)
            throw Engine::CException("Can't find emitter by ID '%d'", static_cast<int>(emitterID));
        CZeltEmitter* emitter = GetDocument()->GetFactory()->CreateEmitter(row->m_pFile, row->m_EmitterName);
        // The emitter is given its ID and handed to the object before its block is read, so the
        // object owns it even if reading throws.
        emitter->SetID(emitterID);
        SetEmitter(emitter);
        emitter->Serialize(archive);
    }
    // The factory is told of the loaded object before the shape is rebuilt from the mask.
    GetDocument()->GetFactory()->ZeltObjectLoaded(this);
    Rebuild();
}

} // namespace PlaceSDK
