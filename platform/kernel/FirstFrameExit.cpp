// The start-up measurement switch: the process ends after its first presented frame.
#include "platform/kernel/FirstFrameExit.h"

#include "platform/kernel/Kernel.h"

#include <cstdlib>
#include <cstring>

namespace Platform
{

bool IsExitAfterFirstFrameSet()
{
    const char* value = getenv(EXIT_AFTER_FIRST_FRAME_VARIABLE);
    return value && *value && strcmp(value, "0") != 0;
}

void OnFramePresented()
{
    if (IsExitAfterFirstFrameSet())
        ExitProcess(0);
}

} // namespace Platform
