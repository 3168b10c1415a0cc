#pragma once
// The switches of this test program's registration pass, set in the environment of a copy of the
// program that a test starts.

// Set: the engine's controls are declared before the game's classes, in the game stage.
constexpr const char* CONTROLS_FIRST_VARIABLE = "MORAVEL_SCREENS_CONTROLS_FIRST";
// The file into which that copy writes its registry.
constexpr const char* REGISTRY_OUT_VARIABLE = "MORAVEL_SCREENS_REGISTRY_OUT";
// Set: the program's registration pass is left to the test (the start of the game's program).
constexpr const char* NO_REGISTRATION_VARIABLE = "MORAVEL_SCREENS_NO_REGISTRATION";
