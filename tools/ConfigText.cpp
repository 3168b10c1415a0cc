/*
 * Converts the game's configuration record and its player profiles to and from line-based text.
 * Print writes the option statements, then one "profile" block per stored profile with its
 * counters, super bonuses and shown hint indexes, and finally the current profile's index. Parse
 * reads the same statements in order. Options go straight into the config, so an error after them
 * leaves those options changed. Profiles are built aside and replace the store's only after the
 * whole text has parsed and the current index has been checked.
 */
#include "tools/ConfigText.h"

#include "engine/core/Exception.h"
#include "game/field/PlayerProfile.h"
#include "game/screens/GameConfigFile.h"
#include "tools/BuilderText.h"
#include "tools/GameDataBuilder.h"

#include <climits>
#include <memory>
#include <sstream>

namespace ConfigText
{

std::string Print(const CGameConfigFile& config, const CGamePlayerProfiles& profiles)
{
    std::ostringstream out;
    out << "fullscreen " << (config.GetFullScreen() ? 1 : 0) << "\n";
    out << "spare_flag " << (config.GetSpareFlag() ? 1 : 0) << "\n";
    out << "color32 " << (config.Get32BitColor() ? 1 : 0) << "\n";
    out << "sound_volume " << GameDataBuild::FloatText(config.GetSoundVolume()) << "\n";
    out << "music_volume " << GameDataBuild::FloatText(config.GetMusicVolume()) << "\n";
    out << "counter " << config.GetCounter() << "\n";
    for (int i = 0; i < profiles.GetProfileCount(); ++i)
    {
        // The store returns base-type profiles; one that is not a CPlayerProfile throws, and the
        // partly built text is discarded.
        const CPlayerProfile* profile = dynamic_cast<const CPlayerProfile*>(profiles.GetProfile(i));
        if (!profile)
            throw Engine::CException("Profile %d is not a player profile", i);
        out << "profile " << profile->GetName().GetString() << "\n";
        out << "  pack " << profile->GetPackIndex() << "\n";
        out << "  level " << profile->GetLevelIndex() << "\n";
        out << "  lives " << profile->GetLives() << "\n";
        out << "  score " << profile->GetScore() << "\n";
        out << "  completion " << profile->GetCompletion() << "\n";
        out << "  super_bonuses";
        for (int k = 0; k < CPlayerProfile::SUPER_BONUS_KINDS; ++k)
            out << " " << profile->GetSuperBonus(k);
        // The leading newline ends the super_bonuses line. Only indexes whose flag is set follow
        // "hints", so a profile with none prints a bare "hints".
        out << "\n  hints";
        for (int h = 0; h < CPlayerProfile::HINT_COUNT; ++h)
        {
            if (profile->m_HintShown[h])
                out << " " << h;
        }
        out << "\n";
    }
    const Engine::CStdGamePlayerProfile* current = profiles.GetCurrentProfile();
    // -1 stands for no current profile, which Parse's lower bound of -1 accepts back.
    out << "current " << (current ? profiles.GetProfileIndexSafe(current) : -1) << "\n";
    return out.str();
}

void Parse(const std::string& text, CGameConfigFile& config, CGamePlayerProfiles& profiles)
{
    // Profiles parsed so far are owned here, so they are freed if a later statement throws and the
    // store is never touched.
    std::vector<std::unique_ptr<CPlayerProfile>> parsed;
    int current = -1;
    // Requires exactly one argument and range-checks it; words[0] names the statement in the
    // error.
    auto value = [](const std::vector<std::string>& words, int line, long long low, long long high) {
        BuildText::Arguments(words, 1, 1, line);
        return BuildText::Number(words[1], line, low, high, words[0].c_str());
    };
    // Counter statements belong to the most recent "profile" line; one before any profile throws.
    auto profile = [&](const std::vector<std::string>& words, int line) -> CPlayerProfile& {
        if (parsed.empty())
            throw Engine::CException("line %d: '%s' before the first profile", line, words[0].c_str());
        return *parsed.back();
    };
    BuildText::ForEachStatement(text, [&](const std::vector<std::string>& words, int line) {
        const std::string& keyword = words[0];
        if (keyword == "fullscreen")
            config.SetFullScreen(value(words, line, 0, 1) != 0);
        else if (keyword == "spare_flag")
            config.SetSpareFlag(value(words, line, 0, 1) != 0);
        else if (keyword == "color32")
            config.Set32BitColor(value(words, line, 0, 1) != 0);
        else if (keyword == "sound_volume" || keyword == "music_volume")
        {
            BuildText::Arguments(words, 1, 1, line);
            const float volume = static_cast<float>(BuildText::Real(words[1], line, keyword.c_str()));
            if (keyword == "sound_volume")
                config.SetSoundVolume(volume);
            else
                config.SetMusicVolume(volume);
        }
        else if (keyword == "counter")
            config.SetCounter(static_cast<uint32_t>(value(words, line, 0, UINT32_MAX)));
        else if (keyword == "profile")
        {
            // The words after the keyword are joined with single blanks, so the words {profile,
            // Ann, Lee} give "Ann Lee". A bare "profile" gives an empty name.
            std::string name;
            for (size_t i = 1; i < words.size(); ++i)
                name += (i > 1 ? " " : "") + words[i];
            parsed.emplace_back(new CPlayerProfile());
            parsed.back()->SetName(name.c_str());
        }
        else if (keyword == "pack")
            profile(words, line).SetPackIndex(static_cast<int>(value(words, line, INT_MIN, INT_MAX)));
        else if (keyword == "level")
            profile(words, line).SetLevelIndex(static_cast<int>(value(words, line, INT_MIN, INT_MAX)));
        else if (keyword == "lives")
            profile(words, line).SetLives(static_cast<int>(value(words, line, INT_MIN, INT_MAX)));
        else if (keyword == "score")
            profile(words, line).SetScore(static_cast<int>(value(words, line, INT_MIN, INT_MAX)));
        else if (keyword == "completion")
            profile(words, line).SetCompletion(static_cast<int>(value(words, line, INT_MIN, INT_MAX)));
        else if (keyword == "super_bonuses")
        {
            // Exactly SUPER_BONUS_KINDS values are required, one per kind in order.
            BuildText::Arguments(words, CPlayerProfile::SUPER_BONUS_KINDS, CPlayerProfile::SUPER_BONUS_KINDS, line);
            CPlayerProfile& p = profile(words, line);
            for (int k = 0; k < CPlayerProfile::SUPER_BONUS_KINDS; ++k)
                p.SetSuperBonus(k, static_cast<int>(BuildText::Number(words[size_t(k) + 1], line, INT_MIN, INT_MAX,
                                                                      "super bonus")));
        }
        else if (keyword == "hints")
        {
            // Each index must lie in 0 to HINT_COUNT-1. A repeated index just sets its flag again,
            // and a fresh profile starts with no flags set.
            CPlayerProfile& p = profile(words, line);
            for (size_t i = 1; i < words.size(); ++i)
                p.m_HintShown[BuildText::Number(words[i], line, 0, CPlayerProfile::HINT_COUNT - 1, "hint")] = true;
        }
        else if (keyword == "current")
            current = static_cast<int>(value(words, line, -1, INT_MAX));
        else
            throw Engine::CException("line %d: unknown statement '%s'", line, keyword.c_str());
    });
    // The lower bound -1 was already enforced by value(). For example, with 2 profiles, "current
    // 2" throws here, before the store changes.
    if (current >= static_cast<int>(parsed.size()))
        throw Engine::CException("current profile %d of %d profiles", current, static_cast<int>(parsed.size()));
    // Each removed profile is deleted here, so the store hands its profiles back to the caller to
    // free.
    while (profiles.GetProfileCount() > 0)
        delete profiles.RemoveProfileAt(0);
    for (std::unique_ptr<CPlayerProfile>& p : parsed)
        profiles.AddProfile(p.release());
    // A current index of -1 clears the current profile.
    profiles.SetCurrentProfile(current >= 0 ? profiles.GetProfile(current) : nullptr);
}

} // namespace ConfigText
