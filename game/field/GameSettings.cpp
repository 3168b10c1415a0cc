#include "game/field/GameSettings.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "game/field/GameState.h"

#include <cstring>
#include <limits>

namespace
{

// Any finite float: a time or a rate beyond it would never end or never start.
constexpr double FINITE = std::numeric_limits<float>::max();
// The least value of a setting that must stay above 0 (a divisor, the shown score's step): for a
// time, under a tick, so what lasts it ends at its first tick, as one of no time at all would.
constexpr double SHORTEST_DIVISOR = 0.001;

// Every setting the game reads. Durations and start times of the curves: not negative (a curve
// of no duration jumps to its end) and finite (an endless one never lets its step end).
const SSettingRange RANGES[] = {
    {"swapping_time", false, 0.0, FINITE},
    {"score_fly_time", false, 0.0, FINITE},
    {"relic_flying_time", false, 0.0, FINITE},
    {"bonus_flying_time", false, 0.0, FINITE},
    {"level_background_appear_time", false, 0.0, FINITE},
    {"level_field_alpha_appear_start_time", false, 0.0, FINITE},
    {"level_field_alpha_appear_time", false, 0.0, FINITE},
    {"level_field_alpha_disappear_start_time", false, 0.0, FINITE},
    {"level_field_alpha_disappear_time", false, 0.0, FINITE},
    {"level_items_appear_start_time", false, 0.0, FINITE},
    {"level_items_appear_time", false, 0.0, FINITE},
    {"level_items_disappear_start_time", false, 0.0, FINITE},
    {"level_items_disappear_time", false, 0.0, FINITE},
    {"level_relic_appear_start_time", false, 0.0, FINITE},
    {"level_relic_appear_time", false, 0.0, FINITE},
    {"level_fade_time", false, 0.0, FINITE},
    {"mainmenu_appear_duration", false, 0.0, FINITE},
    {"mainmenu_disappear_start_time", false, 0.0, FINITE},
    {"mainmenu_disappear_duration", false, 0.0, FINITE},
    {"mainmenu_dialog_appear_bg_alpha_duration", false, 0.0, FINITE},
    // The idle time before the move hint and the delay between two diagonals of the level's
    // appearance: times, compared and multiplied.
    {"level_think_time", false, 0.0, FINITE},
    {"row_appear_step", false, 0.0, FINITE},
    // Divided by: the removal's progress is the time since the match over it, a cell's opacity
    // at the level's start the time since its diagonal began over it.
    {"item_destroy_time", false, SHORTEST_DIVISOR, FINITE},
    {"row_appear_time", false, SHORTEST_DIVISOR, FINITE},
    // Pixels a second squared, divided by: a fall lasts sqrt(2 x distance / acceleration).
    {"fall_acceleration", false, SHORTEST_DIVISOR, FINITE},
    // Points the shown score moves a tick towards the score: at none, or backwards, it never
    // gets there; any step above 0 does, fractions of a point too.
    {"level_score_update_speed", false, SHORTEST_DIVISOR, FINITE},
    // Frames a second: not negative, and low enough that the frame number (the rate times the
    // seconds since the animation began, a 32-bit integer) holds for weeks of an idle field.
    {"level_move_highlight_fps", false, 0.0, 1000.0},
    {"level_item_hover_fps", false, 0.0, 1000.0},
    // Opacities.
    {"level_fade_alpha", false, 0.0, 1.0},
    {"mainmenu_dialog_appear_bg_alpha", false, 0.0, 1.0},
    // Pixels a flying score rises (or sinks): within the screen's 600 rows.
    {"score_fly_distance", false, -600.0, 600.0},
    // Rows above the field from which new items fall in, a count: the fade-in of the items above
    // the field divides by it, and no field has more rows than the cell layers.
    {"fall_new_items", true, 1.0, double(CGameState::FIELD_SIZE)},
};

} // namespace

const SSettingRange* FindSettingRange(const char* name)
{
    for (const SSettingRange& range : RANGES)
        if (std::strcmp(range.m_pName, name) == 0)
            return &range;
    return nullptr;
}

float CGameSettings::GetFloat(const char* name) const
{
    const auto found = m_Floats.find(Engine::CString(name));
    if (found == m_Floats.end())
        RefuseMissing(name, false);
    return found->second;
}

int CGameSettings::GetInt(const char* name) const
{
    const auto found = m_Ints.find(Engine::CString(name));
    if (found == m_Ints.end())
        RefuseMissing(name, true);
    return found->second;
}

void CGameSettings::RefuseMissing(const char* name, bool integer) const
{
    // The lookup's message names the setting alone: the line before it says which file lacks it
    // and whether the file holds the name as the other kind of number.
    if (!m_sSource.IsEmpty())
    {
        const Engine::CString key(name);
        Engine::CString held;
        if (integer && m_Floats.count(key))
            held = Engine::CString::Format(" (it holds the float %g, written with a '.')",
                                           static_cast<double>(m_Floats.at(key)));
        else if (!integer && m_Ints.count(key))
            held = Engine::CString::Format(" (it holds the int %d, written without a '.')", m_Ints.at(key));
        Engine::CLog::GetInstance().WriteLine("CGameSettings::%s(...) : FAILED : Setting '%s' : %s holds no %s under "
                                              "that name%s",
                                              integer ? "GetInt" : "GetFloat", name, m_sSource.GetString(),
                                              integer ? "int" : "float", held.GetString());
    }
    throw Engine::CException("Can't find setting '%s'", name);
}

double DurationFactor(bool first, bool second)
{
    const double factor = first ? 1.0 : 0.5;
    return second ? factor * 2.0 : factor;
}
