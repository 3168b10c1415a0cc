#pragma once
// "Moravel.cfg" as text, through the game's own classes (CGameConfigFile with its store of
// CPlayerProfile records): the configuration tool prints a file and writes one from the text it
// prints. Statements as in BuilderText.h:
//
//   fullscreen 1                     the options: 0 or 1
//   spare_flag 0
//   color32 0
//   sound_volume 0.6                 the volumes
//   music_volume 0.5
//   counter 0                        the spare counter
//   profile Ann                      a profile (its name: the rest of the line's words joined by
//                                    single blanks); the statements below belong to it
//   pack 1                           its counters
//   level 4
//   lives 3
//   score 1500
//   completion 0
//   super_bonuses 0 0 0 2 0 0 0 0 0 0 0 0 0 0 0 0
//   hints 1 5                        the hints shown (their indexes, 0 to 63)
//   current 1                        the current profile's index (-1: none)
//
// Hint times are not kept: a loaded file has none. Errors are Engine::CException "line %d: ...".

#include <string>

class CGameConfigFile;
class CGamePlayerProfiles;

namespace ConfigText
{

// The record and its profiles as text.
std::string Print(const CGameConfigFile& config, const CGamePlayerProfiles& profiles);
// Sets the record from the text and replaces the store's profiles (the config's store must be
// `profiles`).
void Parse(const std::string& text, CGameConfigFile& config, CGamePlayerProfiles& profiles);

} // namespace ConfigText
