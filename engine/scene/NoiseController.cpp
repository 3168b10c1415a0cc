/*
 * Implements a float controller whose value depends only on time. Gradient noise is sampled at
 * frequency × time + seed, optionally raised by 0.5, scaled by the strength, faded in over the
 * ramp time and then shifted by the offset. Saving writes the base controller data and then one
 * chunk of fields. Loading also accepts older chunks that have no offset field.
 */
#include "engine/scene/NoiseController.h"

#include "engine/core/Archive.h"
#include "engine/core/Noise.h"

namespace Engine
{
namespace Scene
{

namespace
{
constexpr uint32_t CHUNK_NOISE = 0x1CE;
// Saving always writes this version, so every saved chunk carries the offset field.
constexpr uint32_t NOISE_VERSION = 258;
// Versions above this one store the offset.
constexpr uint32_t NOISE_VERSION_WITHOUT_OFFSET = 257;
} // namespace

CNoiseFloatControl::CNoiseFloatControl()
{
    SetSelfValue(Reflection::CValue(this));
    CreateSubAnims();
    // Builds the noise tables before the first frame.
    GetNoiseValue(0.0);
}

CString CNoiseFloatControl::GetName() const
{
    return CString("NoiseFloatControl");
}

bool CNoiseFloatControl::Serialize(CArchive& archive, uint32_t version)
{
    if (!CController::Serialize(archive, version))
        return false;
    if (archive.IsStoring())
    {
        archive.BeginChunk(CHUNK_NOISE, NOISE_VERSION);
        archive.WriteFloat(m_fSeed);
        archive.WriteFloat(m_fFrequency);
        archive.WriteFloat(m_fStrength);
        archive.WriteFloat(m_fRampTime);
        archive.WriteFloat(m_fReserved);
        archive.WriteBoolByte(m_bPositive);
        archive.WriteFloat(m_fOffset);
        archive.EndChunk();
        return true;
    }
    CArchive::CChunkHeader header;
    archive.ReadChunkHeader(header);
    // A chunk with another id ends loading by throwing the int 1, before any field is changed.
    if (header.m_nID != CHUNK_NOISE)
        throw 1;
    m_fSeed = archive.ReadFloat();
    m_fFrequency = archive.ReadFloat();
    m_fStrength = archive.ReadFloat();
    m_fRampTime = archive.ReadFloat();
    m_fReserved = archive.ReadFloat();
    m_bPositive = archive.ReadBoolByte();
    // The offset is read only from chunks above version 257. For a version 257 chunk it is 0, so
    // such controllers keep their plain noise value.
    m_fOffset = header.m_nVersion > NOISE_VERSION_WITHOUT_OFFSET ? archive.ReadFloat() : 0.0f;
    return true;
}

bool CNoiseFloatControl::IsConstant() const
{
    return false;
}

STimeRange CNoiseFloatControl::GetTimeRange(int) const
{
    // The flag is ignored: every query gets the same range.
    return STimeRange{EMPTY_TIME, ENDLESS_TIME};
}

void CNoiseFloatControl::GetRawValue(double time, Reflection::CValue& value)
{
    value = Reflection::CValue(GetNoiseValue(time));
}

float CNoiseFloatControl::GetNoiseValue(double time) const
{
    float x = m_fFrequency * static_cast<float>(time) + m_fSeed;
    float n = Geometry::Noise1(x);
    if (m_bPositive)
        n += 0.5f;
    n = m_fStrength * n;
    // A ramp time of 0 turns the fade off, and so do negative times and times at or past the ramp.
    // In between, the value is scaled by the smoothstep 3u² − 2u³. For example, with ramp 2 and
    // time 1, u is 0.5 and the factor is (3 − 1) × 0.25 = 0.5.
    if (m_fRampTime != 0.0f && time >= 0.0 && time < m_fRampTime)
    {
        double u = time / m_fRampTime;
        n = static_cast<float>(n * (3.0 - 2.0 * u) * u * u);
    }
    // The offset is added after the fade, so it applies in full from time 0.
    return m_fOffset + n;
}

} // namespace Scene
} // namespace Engine
