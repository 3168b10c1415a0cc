#include "engine/app/ApplicationMain.h"

#include "engine/app/StdApplication.h"
#include "engine/app/SystemUtilities.h"
#include "engine/controls/ControlsReflection.h"
#include "engine/core/Exception.h"
#include "engine/scene/SceneReflection.h"
#include "placesdk/CustomPropertyReflection.h"
#include "placesdk/PlaceModifier.h"
#include "placesdk/ani/AniReflection.h"
#include "placesdk/modifiers/ModifierReflection.h"
#include "platform/windows/Dialogs.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/ProcessHeap.h"
#include "platform/windows/Windowing.h"

namespace Engine
{

namespace
{
constexpr int EXIT_FAILED = -1;

// The registration pass runs before anything else, as the static initialisers of the types would.
// The engine's controls, scene classes and controllers, the animatable place objects, the custom
// property value types of place documents and the mesh-modifier bases take their stages beside the
// program's own (the game's classes come first, in their own stage).
bool RunRegistrations(const Reflection::CRegistrationList& registrations)
{
    try
    {
        Reflection::CRegistrationList all = registrations;
        Controls::AddControlsRegistrations(all);
        Scene::AddSceneRegistrations(all);
        AddAnimatablePlaceObjectRegistrations(all);
        all.Add(Reflection::REGISTRATION_PLACE_PROPERTIES, &PlaceSDK::RegisterCustomPropertyValueTypes)
            .Add(Reflection::REGISTRATION_MESH_MODIFIERS, &PlaceSDK::RegisterModifierBases)
            .Add(Reflection::REGISTRATION_MESH_MODIFIERS, &PlaceSDK::RegisterMeshModifiers);
        Reflection::RegisterAll(all);
        return true;
    }
    catch (const CException& exception)
    {
        const char* message = exception.GetStringOrNull();
        MessageBoxA(nullptr, message ? message : "Type registration failed.", "Application Error",
                    MB_OK | MB_ICONERROR);
    }
    catch (...)
    {
        MessageBoxA(nullptr, "Type registration failed.", "Application Error", MB_OK | MB_ICONERROR);
    }
    return false;
}
} // namespace

int ApplicationMain(HINSTANCE instance, const char* commandLine, ApplicationFactory create,
                    const Reflection::CRegistrationList& registrations)
{
    // Before the start's large blocks: the textures' memory is faulted in by huge pages.
    Platform::PrepareProcessHeap(START_HEAP_BYTES);
    if (!RunRegistrations(registrations))
        return EXIT_FAILED;

    if (HMODULE user32 = LoadLibraryA("user32.dll"))
    {
        typedef BOOL (*SetProcessDPIAwareFunction)();
        if (SetProcessDPIAwareFunction setAware =
                reinterpret_cast<SetProcessDPIAwareFunction>(GetProcAddress(user32, "SetProcessDPIAware")))
            setAware();
        FreeLibrary(user32);
    }
    CoInitialize(nullptr);

    CStdApplication* application = create ? create() : nullptr;
    if (!application)
        return EXIT_FAILED;
    application->RegisterStartupPath();
    SetInstanceHandle(instance);
    SetApplicationIcon(LoadIconA(instance, MAKEINTRESOURCEA(Platform::ApplicationIconId)));
    application->SetCommandLine(commandLine ? commandLine : "");
    // A second instance leaves at once; its application object is left to the process's end.
    if (application->CheckSingleInstance())
        return 0;
    application->Execute();
    delete application;
    // The windowing layer ends with the program (its windows are gone by now).
    Platform::ShutdownUserInterface();
    return 0;
}

} // namespace Engine
