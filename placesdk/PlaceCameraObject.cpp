/*
 * Reads and writes a camera object's block after its base object's block. The block holds the
 * aspect ratio, five switches packed into one word, the projection values, and a nested chunk of
 * layer IDs. Layer IDs that are read stay as numbers until ResolveLayers turns them into layer
 * pointers through the document. Until then, Serialize writes those IDs back unchanged. The
 * document calls RemoveLayer when a layer goes, so the camera holds no stale pointer.
 */
#include "placesdk/PlaceCameraObject.h"

#include "engine/core/Archive.h"
#include "placesdk/PlaceDoc.h"
#include "placesdk/PlaceException.h"
#include "placesdk/PlaceLayer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace PlaceSDK
{

using Engine::CArchive;

namespace
{
// Camera chunks from this version on store the projection values; older ones hold flip Y inverted.
constexpr uint32_t CAMERA_VERSION_PROJECTION = 0x101;
constexpr uint32_t CAMERA_VERSION_FLIP = 0x102;
} // namespace

// The default focal factor is 1 / (tan(π/8) × 100), where π/8 is half the default field of view of
// π/4: about 1 / 41.42 ≈ 0.0241.
CPlaceCameraObject::CPlaceCameraObject(CPlaceDoc* document)
    : CPlaceObject(document), m_fFocalFactor(1.0f / (std::tan(std::numbers::pi_v<float> / 8.0f) * 100.0f)),
      m_fFieldOfView(std::numbers::pi_v<float> / 4.0f)
{
    SetKind(KIND_CAMERA);
    // Cameras start with flip Y set; for chunks older than the flip version, Serialize later
    // inverts whatever the base block left here.
    m_bFlipY = true;
}

void CPlaceCameraObject::SetAspect(int32_t numerator, int32_t denominator)
{
    // In 64 bits: the magnitude of the lowest int does not fit in an int.
    const int64_t divisor = std::gcd(int64_t(numerator), int64_t(denominator));
    // std::gcd is zero only when both parts are zero, and dividing by it would be undefined, so
    // 0:0 is stored unchanged.
    if (divisor == 0)
    {
        m_nAspectNumerator = numerator;
        m_nAspectDenominator = denominator;
        return;
    }
    // Example: 1920:1080 has divisor 120 and becomes 16:9; std::gcd is never negative, so signs
    // stay where they were and -4:6 becomes -2:3.
    m_nAspectNumerator = static_cast<int32_t>(numerator / divisor);
    m_nAspectDenominator = static_cast<int32_t>(denominator / divisor);
}

void CPlaceCameraObject::RemoveLayer(const CPlaceLayer* layer)
{
    // Erase-remove drops every entry equal to the pointer and keeps the rest in order.
    m_Layers.erase(std::remove(m_Layers.begin(), m_Layers.end(), layer), m_Layers.end());
}

void CPlaceCameraObject::ResolveLayers()
{
    // A moved-from vector is valid but unspecified, so the clear is what guarantees the IDs are
    // gone; Serialize relies on an empty ID list to write m_Layers instead.
    const std::vector<uint32_t> ids = std::move(m_LayerIDs);
    m_LayerIDs.clear();
    for (uint32_t id : ids)
    {
        // ID 0 yields null and is skipped.
        if (CPlaceLayer* layer = GetDocument()->GetLayerByID(id))
            m_Layers.push_back(layer);
    }
}

void CPlaceCameraObject::Serialize(CArchive& archive, uint32_t version)
{
    CPlaceObject::Serialize(archive, version);
    if (archive.IsStoring())
    {
        archive.BeginChunk(CAMERA_CHUNK_ID, CAMERA_CHUNK_VERSION);
        archive.WriteDWord(static_cast<uint32_t>(m_nAspectNumerator));
        archive.WriteDWord(static_cast<uint32_t>(m_nAspectDenominator));
        // Switches 0, 1 and 3 are stored inverted (bit set when false), and switches 2 and 4 are
        // stored directly, so the defaults {true, true, false, true, false} write 0.
        archive.WriteDWord((m_Switches[0] ? 0u : 1u) | (m_Switches[1] ? 0u : 2u) | (m_Switches[2] ? 4u : 0u) |
                           (m_Switches[3] ? 0u : 8u) | (m_Switches[4] ? 0x10u : 0u));
        archive.WriteFloat(m_fDistance);
        archive.WriteFloat(m_fFocalFactor);
        archive.WriteFloat(m_fFieldOfView);
        // The layers chunk is nested inside the camera chunk, so the two EndChunk calls below
        // close it first and then the camera chunk.
        archive.BeginChunk(CAMERA_LAYERS_CHUNK_ID, CAMERA_LAYERS_CHUNK_VERSION);
        // Layer IDs read and not resolved yet are written as they were read.
        if (!m_LayerIDs.empty())
        {
            archive.WriteDWord(static_cast<uint32_t>(m_LayerIDs.size()));
            for (uint32_t id : m_LayerIDs)
                archive.WriteDWord(id);
        }
        else
        {
            archive.WriteDWord(static_cast<uint32_t>(m_Layers.size()));
            for (const CPlaceLayer* layer : m_Layers)
                archive.WriteDWord(layer->GetID());
        }
        archive.EndChunk();
        archive.EndChunk();
        return;
    }

    CArchive::CChunkHeader header;
    archive.ReadChunkHeader(header);
    if (header.m_nID != CAMERA_CHUNK_ID)
        throw CPlaceException(Engine::CString("Invalid camera chunk"));
    // The numerator is read into a local first because the evaluation order of function arguments
    // is unspecified, and the two words must be read in file order.
    const int32_t numerator = static_cast<int32_t>(archive.ReadDWord());
    SetAspect(numerator, static_cast<int32_t>(archive.ReadDWord()));
    const uint32_t switches = archive.ReadDWord();
    m_Switches[0] = (switches & 1) == 0;
    m_Switches[1] = (switches & 2) == 0;
    m_Switches[2] = (switches & 4) != 0;
    m_Switches[3] = (switches & 8) == 0;
    m_Switches[4] = (switches & 0x10) != 0;
    // Older chunks lack these values, so the constructor's defaults stay.
    if (header.m_nVersion >= CAMERA_VERSION_PROJECTION)
    {
        m_fDistance = archive.ReadFloat();
        m_fFocalFactor = archive.ReadFloat();
        m_fFieldOfView = archive.ReadFloat();
    }
    CArchive::CChunkHeader layers;
    archive.ReadChunkHeader(layers);
    if (layers.m_nID != CAMERA_LAYERS_CHUNK_ID)
        throw CPlaceException(Engine::CString("Invalid camera layers chunk"));
    const uint32_t count = archive.ReadDWord();
    // The count is checked against 4 bytes per ID before the vector is sized from it.
    CheckCount(archive, count, 4, "camera layer IDs");
    m_LayerIDs.resize(count);
    for (uint32_t& id : m_LayerIDs)
        id = archive.ReadDWord();
    if (header.m_nVersion < CAMERA_VERSION_FLIP)
        m_bFlipY = !m_bFlipY;
}

} // namespace PlaceSDK
