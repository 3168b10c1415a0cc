#include "engine/core/StdGameConfigFile.h"

#include "engine/core/Archive.h"
#include "engine/core/Random.h"
#include "engine/core/StdGamePlayerProfiles.h"

#include <algorithm>
#include <ctime>

namespace Engine
{

namespace
{
constexpr uint32_t COUNTER_MIX = 0x6D2B79F5;

// Keys come from a generator of their own, so that masking never disturbs the sequence of the
// process-wide generator that the game draws from.
CRandom& KeyGenerator()
{
    static CRandom generator(static_cast<uint32_t>(clock()) ^ COUNTER_MIX);
    return generator;
}

uint32_t RotateLeft(uint32_t value, int bits)
{
    return (value << bits) | (value >> (32 - bits));
}
} // namespace

CStdGameConfigFile::CStdGameConfigFile(uint32_t version)
    : CConfigFile(FILE_ID, version), m_bFullScreen(true), m_bSpareFlag(false), m_b32BitColor(false), m_fSoundVolume(0.5f),
      m_fMusicVolume(0.5f), m_Counter(), m_pPlayerProfiles(nullptr), m_bKeepsProfiles(true)
{
    SetCounter(0);
}

uint32_t CStdGameConfigFile::GetCounter() const
{
    return m_Counter[1] ^ m_Counter[0];
}

void CStdGameConfigFile::SetCounter(uint32_t value)
{
    uint32_t key = KeyGenerator().Next();
    m_Counter[0] = key;
    m_Counter[1] = value ^ key;
    m_Counter[2] = RotateLeft(value, 13) ^ RotateLeft(key, 7) ^ COUNTER_MIX;
}

bool CStdGameConfigFile::Serialize(CArchive& archive, uint32_t version)
{
    if (archive.IsStoring())
    {
        archive.WriteDWord(m_nFileID);
        archive.WriteDWord(version);
        archive.WriteBoolByte(m_bFullScreen);
        archive.WriteBoolByte(m_bSpareFlag);
        archive.WriteBoolByte(m_b32BitColor);
        archive.WriteFloat(m_fSoundVolume);
        archive.WriteFloat(m_fMusicVolume);
        archive.WriteDWord(m_Counter[1]);
        archive.WriteDWord(m_Counter[2]);
        archive.WriteDWord(m_Counter[0]);
        if (m_pPlayerProfiles)
            m_pPlayerProfiles->Serialize(archive, version);
        return true;
    }

    // The payload is read into locals: the record changes only once all of it has been read, so a
    // refused or damaged file leaves the record as it was. The profile store keeps its list alike.
    const uint32_t fileID = archive.ReadDWord();
    const uint32_t fileVersion = archive.ReadDWord();
    if (fileID != m_nFileID || fileVersion != version)
        return false;
    const bool fullScreen = archive.ReadBoolByte();
    const bool spareFlag = archive.ReadBoolByte();
    const bool color32 = archive.ReadBoolByte();
    const float soundVolume = archive.ReadFloat();
    const float musicVolume = archive.ReadFloat();
    uint32_t counter[3];
    counter[1] = archive.ReadDWord();
    counter[2] = archive.ReadDWord();
    counter[0] = archive.ReadDWord();
    if (m_pPlayerProfiles)
        m_pPlayerProfiles->Serialize(archive, version);

    m_bFullScreen = fullScreen;
    m_bSpareFlag = spareFlag;
    m_b32BitColor = color32;
    m_fSoundVolume = soundVolume;
    m_fMusicVolume = musicVolume;
    std::copy(counter, counter + 3, m_Counter);
    return true;
}

} // namespace Engine
