#pragma once
// The engine's base of a game's application: the standard application that also records where the
// game was started from in the registry.

#include "engine/app/StdApplication.h"

namespace Engine
{

class CStdGameApplication : public CStdApplication
{
public:
    // Stores the current folder as the string value "StartupPath" under HKEY_CURRENT_USER and
    // GetRegistryPath. Failures are silent.
    void RegisterStartupPath() override;
    // The same as the standard application's.
    void ApplySoundVolumes() override;
};

} // namespace Engine
