/*
 * Lets the engine's profile store create the game's own profile records.
 */
#include "game/screens/GameConfigFile.h"

#include "game/field/PlayerProfile.h"

Engine::CStdGamePlayerProfile* CGamePlayerProfiles::CreateProfile()
{
    return new CPlayerProfile();
}
