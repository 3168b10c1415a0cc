#pragma once
// The controls manager: owns one control tree (a desktop covering the screen), keeps weak
// references to the controls with an input role (focus, capture, hover, modal, caret owner), turns
// each frame's input into control events (ControlsInput.cpp), runs the control timers and the caret
// blink once per logic tick, and starts the draw passes of the tree.
//
// Main thread only. Deliveries are re-entrant: a handler may change roles, create or destroy
// controls and add or remove timers while the manager is in the middle of a step.

#include "engine/controls/BaseControl.h"
#include "engine/controls/ControlEvent.h"
#include "engine/controls/ControlsDrawContext.h"
#include "engine/controls/ControlsDrawing.h"
#include "engine/controls/InputSource.h"
#include "engine/controls/Timer.h"
#include "engine/core/Referenced.h"
#include "engine/sprites/Font.h"

#include <cstdint>
#include <set>
#include <vector>

namespace Engine
{
namespace Graphics
{
class CGraphics;
class CFont;
} // namespace Graphics

namespace Controls
{

class CDesktop;

// The input of one frame.
struct CInputSnapshot
{
    BYTE m_Keys[256] = {};
    BYTE m_PreviousButtons[3] = {};
    BYTE m_CurrentButtons[3] = {};
    BYTE m_Pressed[3] = {};
    BYTE m_Released[3] = {};
    Geometry::CPoint m_ptPrevious;
    Geometry::CPoint m_ptCurrent;
    Geometry::CPoint m_ptDelta;
    CControlsManager* m_pManager = nullptr;

    // The modifier flags of the key table: 1 Shift, 2 Alt, 4 Ctrl.
    int GetModifierFlags() const;
};

// A queued input record. The queue names the record's target without owning it: a target that
// died before its record's turn is skipped.
struct CEventQueueNode
{
    CControlEvent m_Event;
    weak_ptr<CBaseControl> m_pTarget;
    CEventQueueNode* m_pOlder = nullptr;
    CEventQueueNode* m_pNewer = nullptr;
};

class CControlsManager
{
public:
    static constexpr int COLOR_COUNT = 28;

    explicit CControlsManager(Graphics::CGraphics* graphics);
    // Destroys the tree first.
    ~CControlsManager();
    CControlsManager(const CControlsManager&) = delete;
    CControlsManager& operator=(const CControlsManager&) = delete;

    // Makes the desktop at the graphics object's screen size; it takes the focus.
    bool Create(Graphics::CGraphics* graphics);

    // Once per frame: this frame's input into events, delivered before it returns.
    void ProcessInput();
    // Once per logic tick: caret, timers, queued records, then every control's Update.
    void Update(double time, double elapsed);

    // ---------------------------------------------------------------------------------------
    // Roles.

    ref_ptr<CDesktop> GetDesktop() const;
    CBaseControl* GetFocus() const { return m_pFocus.Get(); }
    CBaseControl* GetCapture() const { return m_pCapture.Get(); }
    CBaseControl* GetHover() const { return m_pHover.Get(); }
    CBaseControl* GetModalControl() const { return m_pModal.Get(); }
    CBaseControl* GetCaretOwner() const { return m_pCaretOwner.Get(); }
    // True when the focus changed.
    bool SetFocus(CBaseControl* control);
    void SetCapture(CBaseControl* control, bool cancel);
    void SetCaptureControl(CBaseControl* control) { SetCapture(control, false); }
    void ReleaseCapture() { SetCapture(nullptr, false); }
    void SetHover(CBaseControl* control);
    void SetModalControl(CBaseControl* control) { m_pModal = control; }
    void SetCaretOwner(CBaseControl* control) { m_pCaretOwner = control; }
    ref_ptr<CBaseControl> ControlFromPoint(int x, int y);

    // ---------------------------------------------------------------------------------------
    // Events.

    bool SendCommand(CBaseControl* target, CBaseControl* source, int code);
    bool SendNotify(CBaseControl* target, CBaseControl* source, int code, CReferenced* extra);
    bool SendNotifyCode(CBaseControl* target, CBaseControl* source, int code)
    {
        return SendNotify(target, source, code, nullptr);
    }

    // ---------------------------------------------------------------------------------------
    // Timers and characters.

    ref_ptr<CTimer> AddTimer(CBaseControl* control, double interval);
    void RemoveTimer(CTimer* timer);
    int GetTimerCount() const { return static_cast<int>(m_Timers.size()); }
    void UpdateTimers(double time);
    bool IsCharAllowed(char16_t character) const;

    // ---------------------------------------------------------------------------------------
    // Tree operations through the manager.

    // Closes a control and its subtree: EVENT_DESTROY to each, its roles cleared, its timers
    // removed, detached from its parent; the focus goes to the parent when the subtree had it.
    void Destroy(CBaseControl* control);
    Geometry::CRect GetScreenRect(const CBaseControl* control) const;
    static void RemoveChild(CBaseControl* parent, CBaseControl* child);

    // ---------------------------------------------------------------------------------------
    // Drawing.

    void DrawControl(CBaseControl* top, CBaseControl* excluded);
    void DrawControls(CBaseControl* top, const std::vector<CBaseControl*>& excluded);

    // ---------------------------------------------------------------------------------------
    // The input steps (ControlsInput.cpp).

    void SnapshotInput();
    void GenerateKeyboardEvents(CBaseControl* target);
    void GenerateMouseEvents();
    void GenerateCursorEvents();
    // Delivers the queued records in the order they were generated.
    void DispatchQueuedEvents();
    Geometry::CPoint MapMousePoint(int x, int y) const;
    // The record of a new queue node, linked as the newest; its target is set by the caller.
    CEventQueueNode* PushEvent();
    const CInputSnapshot& GetInput() const { return m_Input; }
    int GetQueuedEventCount() const { return m_nQueued; }

    // ---------------------------------------------------------------------------------------
    // Plain state.

    Graphics::CGraphics* GetGraphics() const { return m_pGraphics; }
    CControlsDrawing* GetPainter() const { return m_pPainter; }
    CControlsDrawContext& GetDrawContext() { return m_DrawContext; }
    // The font of frame-control glyphs; not owned, null while it is not alive.
    Graphics::CFont* GetSymbolFont() const { return m_pSymbolFont.Get(); }
    void SetSymbolFont(Graphics::CFont* font) { m_pSymbolFont = font; }
    int GetCursor() const { return m_nCursor; }
    void SetCursor(int cursor) { m_nCursor = cursor; }
    bool IsCaretOn() const { return m_bCaretOn != 0; }
    void RestartCaret() { m_bCaretRestart = 1; }
    std::set<char16_t>& GetAllowedChars() { return m_AllowedChars; }

    double m_dCaretStart;
    double m_dRepeatDelay;
    double m_dRepeatInterval;
    double m_dCaretPeriod;
    uint32_t m_clrCaret;
    // The colour of the frame around the focused control; a game may set it, no control draws it.
    uint32_t m_clrFocusFrame;
    int m_nScrollThumbSize;
    int m_nScrollArrowSize;
    int m_nScrollBarWidth;
    int m_nCaptionHeight;
    uint32_t m_Colors[COLOR_COUNT];
    // Input-layer mouse coordinates to desktop coordinates: x' = a x + b y + c, y' = d x + e y + f.
    float m_MouseTransform[6];

private:
    void SetDefaults();
    void DestroyBody(CBaseControl* control, bool& focusFlag);
    // Removes the timers of a control and drops their reference to it.
    void RemoveTimersOf(CBaseControl* control);
    void RemoveTimerAt(size_t index);
    // Every key record of a frame goes to the capture while it lives, else to the focus.
    static CBaseControl* KeyboardTarget(CBaseControl* capture, CBaseControl* focus);
    void PushMouseEvent(int kind, const Geometry::CPoint& position, const Geometry::CRect& window, int hitX,
                        int hitY, CBaseControl* target);
    void FreeQueue();

    Graphics::CGraphics* m_pGraphics;
    weak_ptr<CBaseControl> m_pCapture;
    weak_ptr<CBaseControl> m_pFocus;
    weak_ptr<CBaseControl> m_pHover;
    weak_ptr<CBaseControl> m_pModal;
    weak_ptr<CBaseControl> m_pCaretOwner;
    BYTE m_bCaretRestart;
    BYTE m_bCaretOn;
    int m_nCursor;
    ref_ptr<CDesktop> m_pDesktop;
    weak_ptr<Graphics::CFont> m_pSymbolFont;
    // The queue: oldest and newest node, and the free nodes (linked through m_pOlder).
    CEventQueueNode* m_pOldest;
    CEventQueueNode* m_pNewest;
    CEventQueueNode* m_pFreeNodes;
    int m_nQueued;
    CInputSnapshot m_Input;
    CControlsDrawing* m_pPainter;
    BYTE m_bOwnsPainter;
    std::vector<ref_ptr<CTimer>> m_Timers;
    // The position of the timer walk in m_Timers while UpdateTimers runs, -1 otherwise; removals
    // before it move it back so that no timer is skipped or ticked twice.
    long m_nTimerWalk;
    CControlsDrawContext m_DrawContext;
    std::set<char16_t> m_AllowedChars;
};

} // namespace Controls
} // namespace Engine
