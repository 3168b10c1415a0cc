#pragma once
// The program's entry point, as the Windows entry point runs it: the registration pass of the
// reflected types, the DPI and COM set-up, the application made by the game's factory, the
// start-up path in the registry, the single-instance guard, then the whole run.

#include "engine/reflection/Registration.h"
#include "platform/kernel/Types.h"

#include <cstddef>

namespace Engine
{

class CStdApplication;

// The heap stretch made at once for the start (Platform::PrepareProcessHeap, before anything else):
// the hardware drivers' textures up to the first frame, their pixels and the decoded bitmaps come
// to about 100 MB (address space only until used).
constexpr size_t START_HEAP_BYTES = size_t(160) << 20;

// Makes the game's application.
typedef CStdApplication* (*ApplicationFactory)();

// Runs the program and returns its exit code: 0 after a run, and at once when another instance
// holds the single-instance mutex; -1 when the registration pass or the factory fails. A fatal
// error during the run ends the process inside (exit code -1). The registration pass runs
// `registrations` together with the engine's stages (REGISTRATION_CONTROLS, REGISTRATION_SCENE,
// REGISTRATION_SCENE_CONTROLLERS and the place documents' stages), which the program therefore
// does not add itself.
int ApplicationMain(HINSTANCE instance, const char* commandLine, ApplicationFactory create,
                    const Reflection::CRegistrationList& registrations = Reflection::CRegistrationList());

} // namespace Engine
