// Loads the input as "Moravel.cfg" through the game's classes: the game's configuration record
// with a store of the game's player profiles. The first byte picks the form: the input as it is
// (bit 0 clear), or its payload sealed with a valid check value (bit 0 set), optionally behind
// the game's file ID and version written twice (bit 1 set), so that the records are reached. A
// load that succeeds must save and load again to the same options, profiles and current profile
// (the masked counters take fresh keys, so the bytes differ).

#include "FuzzConfigFrame.h"
#include "engine/core/ConfigFile.h"
#include "engine/core/MemoryFile.h"
#include "game/field/PlayerProfile.h"
#include "game/screens/GameConfigFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace
{
void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

struct SRecord
{
    SRecord() { config.SetPlayerProfiles(&profiles); }
    CGamePlayerProfiles profiles;
    CGameConfigFile config;
};

std::vector<uint8_t> Save(SRecord& record)
{
    Engine::CMemoryFile file;
    Check(Engine::CConfigFile::SaveToMemory(file, record.config));
    return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.GetSize());
}

bool Load(std::vector<uint8_t> image, SRecord& record)
{
    Engine::CMemoryFile file(image.data(), static_cast<int>(image.size()));
    return Engine::CConfigFile::LoadFromMemory(file, record.config);
}

// Everything a load keeps, as text.
std::string Summary(const SRecord& record)
{
    const CGameConfigFile& c = record.config;
    std::string text = std::to_string(c.GetFullScreen()) + std::to_string(c.GetSpareFlag()) +
                       std::to_string(c.Get32BitColor()) + " " + std::to_string(c.GetSoundVolume()) + " " +
                       std::to_string(c.GetMusicVolume()) + " " + std::to_string(c.GetCounter());
    for (int i = 0; i < record.profiles.GetProfileCount(); ++i)
    {
        const CPlayerProfile* p = dynamic_cast<const CPlayerProfile*>(record.profiles.GetProfile(i));
        Check(p != nullptr);
        text += "|" + std::string(p->GetName().GetString()) + " " + std::to_string(p->GetPackIndex()) + " " +
                std::to_string(p->GetLevelIndex()) + " " + std::to_string(p->GetLives()) + " " +
                std::to_string(p->GetScore()) + " " + std::to_string(p->GetCompletion());
        for (int k = 0; k < CPlayerProfile::SUPER_BONUS_KINDS; ++k)
            text += " " + std::to_string(p->GetSuperBonus(k));
        for (int h = 0; h < CPlayerProfile::HINT_COUNT; ++h)
        {
            text += p->m_HintShown[h] ? "1" : "0";
            Check(p->m_HintTimes[h] == 0.0);
        }
    }
    const Engine::CStdGamePlayerProfile* current = record.profiles.GetCurrentProfile();
    text += "|" + std::to_string(current ? record.profiles.GetProfileIndexSafe(current) : -1);
    return text;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::vector<uint8_t> image =
        FrameConfigInput(data, size, CGameConfigFile::FILE_ID, CGameConfigFile::GAME_VERSION);

    SRecord loaded;
    if (!Load(image, loaded))
    {
        // A refused file leaves the new record's defaults.
        Check(loaded.profiles.GetProfileCount() == 0);
        Check(loaded.config.GetSoundVolume() == CGameConfigFile::DEFAULT_SOUND_VOLUME);
        return 0;
    }
    SRecord again;
    Check(Load(Save(loaded), again));
    Check(Summary(again) == Summary(loaded));
    return 0;
}
