#pragma once
// The engine's standard configuration record, kept in a checksummed configuration file: display
// options, the sound-effect and music volumes, one counter of the game held masked against memory
// editing, and the player-profile store that the application attaches. Games derive their own
// record from it with their version.

#include "engine/core/ConfigFile.h"
#include "engine/core/MaskedCounter.h"

#include <cstdint>

namespace Engine
{

class CStdGamePlayerProfiles;

class CStdGameConfigFile : public CConfigFile
{
public:
    static constexpr uint32_t FILE_ID = 0xFDFDFDFD;
    // The version of the engine's own record.
    static constexpr uint32_t DEFAULT_VERSION = 0x10000;

    explicit CStdGameConfigFile(uint32_t version = DEFAULT_VERSION);

    // Both directions: file ID and version (again), the three option flags (one byte each), the
    // two volumes, the masked counter (12 bytes), then the profiles when a store is attached.
    // Loading returns false when the ID or the version differ from the object's and the file's.
    bool Serialize(CArchive& archive, uint32_t version) override;

    bool GetFullScreen() const { return m_bFullScreen; }
    void SetFullScreen(bool on) { m_bFullScreen = on; }
    // The second option flag, which the game uses.
    bool GetSpareFlag() const { return m_bSpareFlag; }
    void SetSpareFlag(bool on) { m_bSpareFlag = on; }
    bool Get32BitColor() const { return m_b32BitColor; }
    void Set32BitColor(bool on) { m_b32BitColor = on; }
    // Both volumes of a new record; a volume read outside 0..1 falls back to it.
    static constexpr float DEFAULT_VOLUME = 0.5f;
    float GetSoundVolume() const { return m_fSoundVolume; }
    void SetSoundVolume(float volume) { m_fSoundVolume = volume; }
    float GetMusicVolume() const { return m_fMusicVolume; }
    void SetMusicVolume(float volume) { m_fMusicVolume = volume; }

    // The counter, unmasked; setting it masks it afresh.
    uint32_t GetCounter() const { return m_Counter.Get(); }
    void SetCounter(uint32_t value) { m_Counter.Set(value); }

    // The store is the application's; the record only serialises it.
    CStdGamePlayerProfiles* GetPlayerProfiles() const { return m_pPlayerProfiles; }
    void SetPlayerProfiles(CStdGamePlayerProfiles* profiles) { m_pPlayerProfiles = profiles; }
    // Whether the application should attach a profile store (not serialised).
    bool KeepsProfiles() const { return m_bKeepsProfiles; }
    void SetKeepsProfiles(bool on) { m_bKeepsProfiles = on; }

protected:
    bool m_bFullScreen;
    bool m_bSpareFlag;
    bool m_b32BitColor;
    float m_fSoundVolume;
    float m_fMusicVolume;
    CMaskedCounter m_Counter;
    CStdGamePlayerProfiles* m_pPlayerProfiles;
    bool m_bKeepsProfiles;
};

} // namespace Engine
