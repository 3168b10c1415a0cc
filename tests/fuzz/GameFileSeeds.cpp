// Seeds of the game's file targets: "xml/game.xml" documents, "xml/levels.xml" documents with a
// failing pack, and "Moravel.cfg" files written by the game's configuration record with its
// profiles (whole, and as sealed payloads after the game's header).
#include "GameFileSeeds.h"

#include "engine/core/ConfigFile.h"
#include "engine/core/FormatConstants.h"
#include "engine/core/MemoryFile.h"
#include "game/field/PlayerProfile.h"
#include "game/screens/GameConfigFile.h"

#include <cstdint>

// Each call to save gives the target name, a seed name and the seed bytes.
void WriteGameFileSeeds(const std::function<void(const char*, const std::string&, const std::string&)>& save)
{
    // Attributes cover an empty value, an exponent and a fraction without a leading digit, plus a
    // second child element.
    save("gamefiles", "settings",
         "<?xml version=\"1.0\"?>\n<game>\n  <settings swapping_time=\"0.3\" fall_new_items=\"2\" empty=\"\" "
         "big=\"1e3\" half=\".5\"/>\n  <more x=\"1.0\"/>\n</game>\n");
    save("gamefiles", "no-child", "<game/>");
    // One complete level, one whose corners value is not a number, and one with no attributes.
    save("gamefiles", "levels",
         "<levels><level corners=\"1\" tool_hint_period=\"2.5\" anim_fx=\"a\"><sub-level music=\"m\" relics=\"1\" "
         "time=\"1.0\" need_clear=\"0\" tool1_count=\"1\" tool2_count=\"1\" tool3_count=\"1\" tool4_count=\"1\" "
         "tool5_count=\"1\" tool6_count=\"1\" tool7_count=\"1\" tool8_count=\"1\" fig1=\"a\"/>"
         "<history><page>1</page></history></level><level corners=\"x\"/><level/></levels>");

    // Two profiles with the same pack, score, bonus and one hint flag; the second is made current.
    CGamePlayerProfiles profiles;
    CGameConfigFile config;
    config.SetPlayerProfiles(&profiles);
    config.SetCounter(7);
    for (const char* name : {"Anna", "Bert"})
    {
        CPlayerProfile* profile = new CPlayerProfile();
        profile->SetName(name);
        profile->SetPackIndex(1);
        profile->SetScore(1234);
        profile->SetSuperBonus(2, 3);
        profile->m_HintShown[4] = true;
        profiles.AddProfile(profile);
    }
    profiles.SetCurrentProfile(profiles.GetProfile(1));
    Engine::CMemoryFile image;
    // The whole file as the game writes it, check value included.
    Engine::CConfigFile::SaveToMemory(image, config);
    const std::string file(reinterpret_cast<const char*>(image.GetBuffer()), static_cast<size_t>(image.GetSize()));
    // Mode byte 0: the framing passes the rest on unchanged.
    save("gameconfig", "file", std::string(1, '\0') + file);
    // Drops the trailing check value and applies Scramble, so the framing's bit 0 can compute a
    // new check and seal these bytes itself.
    std::string plain = file.substr(0, file.size() - Engine::ConfigFormat::CHECK_SIZE);
    Engine::ConfigFormat::Scramble(reinterpret_cast<uint8_t*>(plain.data()), plain.size());
    // Mode 3 puts its own 16-byte ID and version header in front, so the file's first 16 bytes are
    // left out here.
    save("gameconfig", "payload", std::string(1, '\x03') + plain.substr(16));
    // Mode 1 seals the bytes, header included, without adding a header.
    save("gameconfig", "sealed", std::string(1, '\x01') + plain);
}
