/*
 * Reads and writes the editor-state chunks of a place document: the view, the snap settings and
 * the snap's rulers. CPlaceView packs its eleven switches into one word through VIEW_SWITCH_BITS.
 * On reading it keeps only the camera's object ID, and ResolveCamera turns that into m_pCamera
 * once the document's objects have been read. CPlaceSnap owns its rulers as heap objects, deletes
 * them before reading and writes only those not marked transient. Older chunk versions are told
 * apart by the header's version and read with their own layouts.
 */
#include "placesdk/PlaceEditorState.h"

#include "engine/core/Archive.h"
#include "placesdk/PlaceDoc.h"
#include "placesdk/PlaceFormat.h"
#include "placesdk/PlaceObject.h"

#include <cmath>
#include <numbers>

namespace PlaceSDK
{

using Engine::CArchive;

namespace
{
// View chunks from this version on store the camera; snap chunks the switches as bits.
constexpr uint32_t VIEW_VERSION_CAMERA = 0x102;
constexpr uint32_t SNAP_VERSION_SWITCH_BITS = 0x102;
// A ruler chunk: header, value and position.
constexpr uint64_t RULER_BYTES = 20;

// The bits of the view switches and whether each is stored inverted.
constexpr struct
{
    uint32_t m_nBit;
    bool m_bInverted;
} VIEW_SWITCH_BITS[11] = {{4, false}, {5, true},  {6, true},  {7, false}, {8, false}, {9, true},
                          {10, true}, {11, true}, {12, true}, {13, true}, {14, false}};
} // namespace

// -------------------------------------------------------------------------------------------------
// View

CPlaceView::CPlaceView(CPlaceDoc* document)
    : m_fFocalFactor(1.0f / (std::tan(std::numbers::pi_v<float> / 8.0f) * 100.0f)), m_pDocument(document)
{
}

// A switch's bit is set when its value differs from its inverted flag, so an inverted switch is
// stored as set when it is off. With the defaults only switch 1 is set (bit 4), which gives 0x10.
uint32_t CPlaceView::GetSwitchesWord() const
{
    uint32_t word = 0;
    for (int i = 0; i < 11; ++i)
    {
        if (m_Switches[i] != VIEW_SWITCH_BITS[i].m_bInverted)
            word |= 1u << VIEW_SWITCH_BITS[i].m_nBit;
    }
    return word;
}

void CPlaceView::SetSwitchesWord(uint32_t word)
{
    for (int i = 0; i < 11; ++i)
        m_Switches[i] = ((word >> VIEW_SWITCH_BITS[i].m_nBit) & 1) != VIEW_SWITCH_BITS[i].m_bInverted;
}

void CPlaceView::ResolveCamera()
{
    const uint32_t id = m_nCameraID;
    // The ID is cleared before the lookup, so it is gone even when the lookup throws for an
    // unknown ID.
    m_nCameraID = 0;
    CPlaceObject* object = m_pDocument->GetObjectByID(id);
    // A null result, or an object of another kind, leaves m_pCamera null.
    m_pCamera = object && object->GetKind() == KIND_CAMERA ? object : nullptr;
}

void CPlaceView::Serialize(CArchive& archive)
{
    if (archive.IsStoring())
    {
        archive.BeginChunk(VIEW_CHUNK_ID, VIEW_CHUNK_VERSION);
        archive.WriteDWord(static_cast<uint32_t>(m_nValueA));
        archive.WriteDWord(static_cast<uint32_t>(m_nValueB));
        archive.WriteDWord(static_cast<uint32_t>(m_nValueC));
        archive.WriteDWord(GetSwitchesWord());
        archive.WriteDWord(0);
        for (int32_t value : m_nValuesDG)
            archive.WriteDWord(static_cast<uint32_t>(value));
        archive.WriteVector3(m_CameraPosition);
        archive.WriteFloat(m_fFieldOfView);
        archive.WriteFloat(m_fCameraDistance);
        for (float value : m_CameraRotation)
            archive.WriteFloat(value);
        // The ID comes from the resolved camera, not from m_nCameraID, so a view that was read but
        // never resolved writes 0.
        archive.WriteDWord(m_pCamera ? m_pCamera->GetID() : 0);
        archive.EndChunk();
        return;
    }

    const CArchive::CChunkHeader header = ReadChunk(archive, VIEW_CHUNK_ID);
    // Versions below 0x102 begin with an extra word and end with two words in place of the camera
    // fields.
    const bool withCamera = header.m_nVersion >= VIEW_VERSION_CAMERA;
    if (!withCamera)
        archive.ReadDWord();
    m_nValueA = static_cast<int32_t>(archive.ReadDWord());
    m_nValueB = static_cast<int32_t>(archive.ReadDWord());
    m_nValueC = static_cast<int32_t>(archive.ReadDWord());
    SetSwitchesWord(archive.ReadDWord());
    archive.ReadDWord();
    for (int32_t& value : m_nValuesDG)
        value = static_cast<int32_t>(archive.ReadDWord());
    if (!withCamera)
    {
        archive.ReadDWord();
        archive.ReadDWord();
        // Old chunks name no camera, and the camera position, field of view, distance and rotation
        // keep their current values.
        m_nCameraID = 0;
        return;
    }
    archive.ReadVector3(m_CameraPosition);
    m_fFieldOfView = archive.ReadFloat();
    m_fCameraDistance = archive.ReadFloat();
    for (float& value : m_CameraRotation)
        value = archive.ReadFloat();
    // Kept until ResolveCamera, which needs the document's objects to be read first.
    m_nCameraID = archive.ReadDWord();
}

// -------------------------------------------------------------------------------------------------
// Rulers and snap settings

void CPlaceRuler::Serialize(CArchive& archive)
{
    if (archive.IsStoring())
    {
        archive.BeginChunk(RULER_CHUNK_ID, RULER_CHUNK_VERSION);
        archive.WriteDWord(m_nValue);
        archive.WriteFloat(m_fPosition);
        archive.EndChunk();
        return;
    }
    ReadChunk(archive, RULER_CHUNK_ID);
    m_nValue = archive.ReadDWord();
    m_fPosition = archive.ReadFloat();
    // A ruler read from a file is never transient, so it is written back.
    m_bTransient = false;
}

CPlaceSnap::~CPlaceSnap()
{
    DeleteRulers();
}

CPlaceRuler* CPlaceSnap::AddRuler()
{
    m_Rulers.push_back(new CPlaceRuler());
    return m_Rulers.back();
}

void CPlaceSnap::DeleteRulers()
{
    for (CPlaceRuler* ruler : m_Rulers)
        delete ruler;
    m_Rulers.clear();
}

void CPlaceSnap::Serialize(CArchive& archive)
{
    if (archive.IsStoring())
    {
        archive.BeginChunk(SNAP_CHUNK_ID, SNAP_CHUNK_VERSION);
        archive.WriteDWord(static_cast<uint32_t>(m_nStep));
        uint32_t switches = 0;
        for (int i = 0; i < 7; ++i)
            switches |= m_Switches[i] ? 1u << i : 0u;
        archive.WriteDWord(switches);
        for (int32_t value : m_Values)
            archive.WriteDWord(static_cast<uint32_t>(value));
        // The count covers only the rulers that are written, so it matches the chunks that follow.
        uint32_t count = 0;
        for (const CPlaceRuler* ruler : m_Rulers)
            count += ruler->m_bTransient ? 0 : 1;
        archive.WriteDWord(count);
        for (CPlaceRuler* ruler : m_Rulers)
        {
            if (!ruler->m_bTransient)
                ruler->Serialize(archive);
        }
        archive.EndChunk();
        return;
    }

    const CArchive::CChunkHeader header = ReadChunk(archive, SNAP_CHUNK_ID);
    m_nStep = static_cast<int32_t>(archive.ReadDWord());
    if (header.m_nVersion >= SNAP_VERSION_SWITCH_BITS)
    {
        const uint32_t switches = archive.ReadDWord();
        for (int i = 0; i < 7; ++i)
            m_Switches[i] = ((switches >> i) & 1) != 0;
    }
    else
    {
        // Old chunks hold four byte-sized switches, and switches 5 to 7 keep their current values.
        for (int i = 0; i < 4; ++i)
            m_Switches[i] = archive.ReadBoolByte();
    }
    for (int32_t& value : m_Values)
        value = static_cast<int32_t>(archive.ReadDWord());
    // Rulers already present are deleted, so a read replaces them rather than adding to them.
    DeleteRulers();
    const uint32_t count = archive.ReadDWord();
    // Each ruler chunk takes 20 bytes: a 12-byte header, a value and a position. With 100 bytes
    // left a count of 6 throws, since 100 / 20 is 5, and it throws before anything is reserved.
    CheckCount(archive, count, RULER_BYTES, "rulers");
    m_Rulers.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
        AddRuler()->Serialize(archive);
}

} // namespace PlaceSDK
