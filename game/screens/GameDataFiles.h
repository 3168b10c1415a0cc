#pragma once
// The game's two data files read into the application's records: the tuning values of
// "xml/game.xml" (CGameSettings) and the level packs of "xml/levels.xml" (CLevelPackDesc). Both
// are opened through the file manager; a file that is missing or does not parse throws
// Engine::CException with the file manager's or the XML reader's message. Numbers convert in the
// C locale.

#include "game/field/GameSettings.h"
#include "game/field/LevelDesc.h"

#include <vector>

namespace Engine
{
class CXMLElement;
}

// Reads the attributes of the root's first child element into `settings`: a value whose text
// holds a '.' is a float (atof), any other an integer (atoi; an empty value is 0); the first
// value of a name wins. A root without a child element throws Engine::CException naming the file.
// A setting the game reads whose text types it as the other kind of number, or whose value lies
// outside its range (FindSettingRange), is logged with the setting and the file; the nearest
// value in the range is stored. The settings keep the file as their source.
void LoadGameSettings(CGameSettings& settings, const char* fileName = "xml/game.xml");
void LoadGameSettings(CGameSettings& settings, const Engine::CXMLElement& root, const char* fileName);

// Appends one pack per child element "level" of the root, each added before it is read, so the
// packs read before a failing one stay. A level's value outside what the game can play (its
// time, relic and tool counts, bonus probabilities, figure names: CLevelDesc's limits) is logged
// with the file, the level, the value read and the value used; so is a file without packs.
void LoadLevelPacks(std::vector<CLevelPackDesc>& packs, const char* fileName = CLevelPackDesc::FILE_NAME);
void LoadLevelPacks(std::vector<CLevelPackDesc>& packs, const Engine::CXMLElement& root,
                    const char* fileName = CLevelPackDesc::FILE_NAME);
