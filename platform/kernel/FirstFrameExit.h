#pragma once
// A switch for start-up measurements, set from the environment: with
// MORAVEL_EXIT_AFTER_FIRST_FRAME set (to anything but an empty text or "0") the process ends with
// status 0 as soon as it has presented its first frame, so a program that starts it can time the
// way from the start to the first picture on the screen.

namespace Platform
{

constexpr const char* EXIT_AFTER_FIRST_FRAME_VARIABLE = "MORAVEL_EXIT_AFTER_FIRST_FRAME";

// Whether the environment sets the switch; read on every call.
bool IsExitAfterFirstFrameSet();

// Called once a frame has been handed to the screen: with the switch set the process ends here
// with status 0, as ExitProcess ends it (C streams flushed, no destructors or exit handlers);
// otherwise nothing happens.
void OnFramePresented();

} // namespace Platform
