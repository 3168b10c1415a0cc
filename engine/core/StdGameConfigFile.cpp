#include "engine/core/StdGameConfigFile.h"

#include "engine/core/Archive.h"
#include "engine/core/StdGamePlayerProfiles.h"

namespace Engine
{

CStdGameConfigFile::CStdGameConfigFile(uint32_t version)
    : CConfigFile(FILE_ID, version), m_bFullScreen(true), m_bSpareFlag(false), m_b32BitColor(false), m_fSoundVolume(DEFAULT_VOLUME),
      m_fMusicVolume(DEFAULT_VOLUME), m_Counter(), m_pPlayerProfiles(nullptr), m_bKeepsProfiles(true)
{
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
        m_Counter.Store(archive);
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
    CMaskedCounter counter;
    counter.Load(archive);
    if (m_pPlayerProfiles)
        m_pPlayerProfiles->Serialize(archive, version);

    m_bFullScreen = fullScreen;
    m_bSpareFlag = spareFlag;
    m_b32BitColor = color32;
    m_fSoundVolume = soundVolume;
    m_fMusicVolume = musicVolume;
    m_Counter = counter;
    return true;
}

} // namespace Engine
