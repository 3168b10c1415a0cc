#pragma once
// The game's configuration record in "Moravel.cfg": the engine's record (options, volumes, the
// masked spare counter, the profile store with CPlayerProfile records) at the game's version,
// with an effects volume of 0.6. It has no operation of its own: the file frame and the record
// are the engine's. An older file is read when its payload repeats the header's version; one of
// 0x00010000 holding the engine's own profile records fails at the short read and the defaults
// stay.

#include "engine/core/StdGameConfigFile.h"
#include "engine/core/StdGamePlayerProfiles.h"

class CGameConfigFile : public Engine::CStdGameConfigFile
{
public:
    static constexpr uint32_t GAME_VERSION = 0x00011000;
    static constexpr float DEFAULT_SOUND_VOLUME = 0.6f;

    CGameConfigFile() : CStdGameConfigFile(GAME_VERSION) { m_fSoundVolume = DEFAULT_SOUND_VOLUME; }
};

// A profile store that makes the game's profiles: what the application's store does, for the
// tools and tests that read or write "Moravel.cfg" without an application.
class CGamePlayerProfiles : public Engine::CStdGamePlayerProfiles
{
public:
    Engine::CStdGamePlayerProfile* CreateProfile() override;
};
