// The game's entry point: the engine's standard start with the game application and the game's
// registration list (the game stage; the engine's own stages are added by the start itself). It
// runs in the folder that holds "Moravel.pak" and "Settings.xml" (./run.sh starts it there).
// Front door of game/: this file and the two folders below it, game/field (the field, its rules
// and the player profile; game/field/Field.h) and game/screens (the game application, its screens
// and dialogs; game/screens/Screens.h). Uses the whole engine. Nothing includes it.
#include "engine/app/ApplicationMain.h"
#include "engine/reflection/Registration.h"
#include "game/screens/GameApplication.h"
#include "game/screens/GameReflection.h"
#include "platform/kernel/Modules.h"

int main()
{
    static Engine::Reflection::CRegistrationList registrations;
    return Engine::ApplicationMain(GetModuleHandleA(nullptr), "", &CGameApplication::Create,
                                   AddGameRegistrations(registrations));
}
