#pragma once
// What the graphics layer calls or reads of the application that owns it: the window handler's
// input and activation slots, the start-up and restore hooks of the drivers, and the few
// application states the message pump and the cursor policy consult. The application implements
// this interface; the graphics layer knows nothing else of it.

#include "engine/graphics/Graphics.h"

#include <cstdint>

namespace Engine
{
namespace Graphics
{

class IApplicationEvents
{
public:
    virtual ~IApplicationEvents() = default;

    // Activation and pause, driven by the window (WM_ACTIVATEAPP, the menu and size-move loops).
    virtual void OnActivate(bool active) = 0;
    virtual void Suspend(bool pause) = 0;

    // Input, with engine key codes (VirtualKeyToScanCode), logical mouse positions and buttons
    // 0 left, 1 right, 2 middle.
    virtual void OnKeyDown(int key) = 0;
    virtual void OnKeyUp(int key) = 0;
    virtual void OnChar(char16_t character) = 0;
    virtual void OnMouseWheel(int delta) = 0;
    virtual void OnMouseButtonDown(int button) = 0;
    virtual void OnMouseButtonUp(int button) = 0;
    virtual void OnMouseMove(int x, int y) = 0;
    virtual void OnMouseEnter() = 0;
    virtual void OnMouseLeave() = 0;
    // Alt+Enter.
    virtual void RequestFullscreenToggle() = 0;

    // Lets the application pick the full-screen mode while the graphics object adjusts it.
    virtual void ChooseVideoMode(CGraphics::CParams& params) = 0;
    // After the device is initialised (inside the log section "CApplication::OnGraphicsCreate()");
    // the result is ignored.
    virtual bool OnGraphicsCreate() = 0;
    // After the window exists, before the device is initialised.
    virtual void OnGraphicsWindowCreated() = 0;
    // Before the device is released.
    virtual void OnGraphicsDestroy() = 0;
    // After the textures were reloaded for a new video mode or a recovered device.
    virtual void OnGraphicsRestore() = 0;
    // One progress frame while textures reload.
    virtual void DrawProgress(int total, int done) = 0;

    // The window is the active application.
    virtual bool IsActive() const = 0;
    // Start of every message pump: clears the became-active and became-inactive edges; when a pause
    // is pending, pauses the sound; then clears the pause-pending and resumed edges.
    virtual void BeginMessagePump() = 0;
    // The pause count has just become positive and the frame after it has not run yet.
    virtual bool IsPausePending() const = 0;
    // Non-zero: the system cursor stays visible over the client area.
    virtual int GetUseSystemCursor() const = 0;
    // The screen rotation in quarter turns (any value; taken modulo 4).
    virtual int GetScreenRotation() const = 0;

    // The game clock in microseconds, and moving its base forward (only while it runs): a driver
    // reads the clock before a mode change or a device reset and shifts it by the time spent, so
    // that this time does not count as game time. An application without a game clock reads 0.
    virtual int64_t GetTimerMicroseconds() const { return 0; }
    virtual void ShiftTimer(int64_t) {}
};

} // namespace Graphics
} // namespace Engine
