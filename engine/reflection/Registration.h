#pragma once
// The one ordered registration pass. Every subsystem contributes a function that declares its
// types; `RegisterAll` runs them stage by stage in a fixed order, before the program's main work,
// so that nothing depends on the order of static initialisers across files or on the linker
// keeping an object. The order decides which of two declarations of one full name comes first.
// This library's own stage (the counted-object root, the colour, the modulation table, the
// geometry and the built-in types) is always part of the pass.

namespace Engine
{
namespace Reflection
{

// The stages, in the order they run.
enum ERegistrationStage
{
    REGISTRATION_GAME_CLASSES,        // the game's dialogs and controls
    REGISTRATION_CONTROLS,            // the frame-drawing flags enumeration, then the engine's controls
    REGISTRATION_INPUT_TABLES,        // the key-code tables of the input layer
    REGISTRATION_CORE_TYPES,          // counted objects, colour, modulation table, geometry, built-ins
    REGISTRATION_GRAPHICS,            // static records of the graphics core
    REGISTRATION_SCENE,               // scene classes
    REGISTRATION_ANIMATABLE_OBJECTS,  // animatable place objects and their modifiers
    REGISTRATION_SCENE_CONTROLLERS,   // the float and bool controllers
    REGISTRATION_PLACE_PROPERTIES,    // custom property value types of place documents
    REGISTRATION_MESH_MODIFIERS,      // mesh modifiers
    REGISTRATION_PLACE_REGISTRIES,    // the place documents' custom-property registries
    REGISTRATION_STAGE_COUNT
};

typedef void (*RegistrationFunction)();

// The contributions of the subsystems a program is made of.
class CRegistrationList
{
public:
    CRegistrationList();
    // Functions of one stage run in the order they were added. A function already in the list is
    // not added again: once more to its own stage it is ignored (it runs once, at its first place);
    // to another stage it throws CException "CRegistrationList::Add(...) : FAILED : Registration
    // already added to stage %d, not also to stage %d".
    CRegistrationList& Add(ERegistrationStage stage, RegistrationFunction function);
    // Runs every stage in order (the core stage first runs RegisterCoreTypes).
    void Run() const;

private:
    static constexpr int MAX_FUNCTIONS = 16;
    RegistrationFunction m_Functions[REGISTRATION_STAGE_COUNT][MAX_FUNCTIONS];
    int m_nCounts[REGISTRATION_STAGE_COUNT];
};

// Runs the registration pass once per process; later calls do nothing and return false. An
// exception of a declaration (a duplicate full name) leaves the pass and the program's start.
bool RegisterAll(const CRegistrationList& contributions = CRegistrationList());
bool IsRegistered();

// The declarations of this library, in their fixed order: `Engine::CReferenced`, `Engine::CColor`,
// the colour modulation table, the five geometry types, the seventeen built-in types.
void RegisterCoreTypes();
void RegisterReferencedType();
void RegisterColorType();
void RegisterGeometryTypes();
void RegisterBuiltinTypes();

} // namespace Reflection
} // namespace Engine
