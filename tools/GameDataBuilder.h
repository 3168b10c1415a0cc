#pragma once
// Writers of the game's two data files from text sources (statements as in BuilderText.h):
//
// "xml/game.xml", one tuning value a line:
//   float swapping_time 0.3      a float setting; written with a decimal point whatever the text
//   int fall_new_items 2         an integer setting
//
// "xml/levels.xml", packs in order, each followed by its story pages and its levels:
//   pack corners=3 tool_hint_period=12.5 anim_fx=pack_end
//   page 12                      a story-book page of the last pack
//   level music=m1 relics=2 time=90 need_clear=1 tool1_count=1 ... tool8_count=0 fig1=red ...
//                                a level of the last pack: "music", "relics", "time",
//                                "need_clear" and "tool1_count" to "tool8_count" are required;
//                                "fig<n>", "bonus<n>_start", "bonus<n>_max_count" and
//                                "bonus<n>_prob" (n from 0 to 15) may follow
//
// Integers are checked as integers and floats as numbers; the float attributes ("time",
// "tool_hint_period", "bonus<n>_prob") are written with a decimal point. Errors are
// Engine::CException "line %d: ...".

#include <string>

namespace GameDataBuild
{

// The document of "xml/game.xml": a root "game" with one child "settings" carrying the values.
std::string BuildGameSettings(const std::string& description);
// The document of "xml/levels.xml": a root "levels" with a "level" element for each pack.
std::string BuildLevels(const std::string& description);

// The shortest decimal text that reads back as the same float, always with a '.'.
std::string FloatText(double value);

} // namespace GameDataBuild
