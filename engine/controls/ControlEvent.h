#pragma once
// The event record every control receives through its OnEvent, the event kinds, the parameter
// objects of the handler lists and the handler interface. Records are plain values: cleared to
// zero, filled and copied by value into the controls manager's input queue.

#include "engine/core/Referenced.h"

#include <cstdint>
#include <vector>

namespace Engine
{
namespace Controls
{

class CBaseControl;
class CTimer;

// Event kinds.
enum EEventKind
{
    EVENT_NONE = 0,
    EVENT_NCTRACKING = 1,
    EVENT_COMMAND = 7,
    EVENT_NOTIFY = 8,
    EVENT_TIMER = 9,
    EVENT_CREATE = 10,
    EVENT_DESTROY = 11,
    EVENT_CHILDCREATED = 12,
    EVENT_MOUSEMOVE = 14,
    EVENT_NCMOUSEMOVE = 15,
    EVENT_MOUSEENTER = 16,
    EVENT_MOUSELEAVE = 17,
    EVENT_LBUTTONDOWN = 18,
    EVENT_LBUTTONUP = 19,
    EVENT_RBUTTONDOWN = 20,
    EVENT_RBUTTONUP = 21,
    EVENT_MBUTTONDOWN = 22,
    EVENT_MBUTTONUP = 23,
    EVENT_NCLBUTTONDOWN = 24,
    EVENT_NCLBUTTONUP = 25,
    EVENT_NCRBUTTONDOWN = 26,
    EVENT_NCRBUTTONUP = 27,
    EVENT_NCMBUTTONDOWN = 28,
    EVENT_NCMBUTTONUP = 29,
    EVENT_KEYDOWN = 31,
    EVENT_KEYUP = 32,
    EVENT_CHAR = 33,
    EVENT_CAPTURERELEASED = 34,
    EVENT_CAPTURESET = 35,
    EVENT_CAPTURECANCELLED = 36,
    EVENT_KILLFOCUS = 37,
    EVENT_SETFOCUS = 38,
    EVENT_MENUCANCEL = 39,
    EVENT_SETCURSOR = 40,
};

// The button kinds: EVENT_LBUTTONDOWN + 2 x button (0 left, 1 right, 2 middle) + 1 for a release,
// + NONCLIENT_OFFSET for the non-client kinds.
constexpr int NONCLIENT_OFFSET = 6;
inline int MouseButtonKind(int button, bool release, bool client)
{
    return EVENT_LBUTTONDOWN + 2 * button + (release ? 1 : 0) + (client ? 0 : NONCLIENT_OFFSET);
}

// Modifier flags of input records.
constexpr int MODIFIER_SHIFT = 1;
constexpr int MODIFIER_ALT = 2;
constexpr int MODIFIER_CTRL = 4;

// Key codes (scan codes) the controls handle.
constexpr int KEY_TAB = 15;
constexpr int KEY_ENTER = 28;
constexpr int KEY_SPACE = 57;
constexpr int KEY_UP = 200;
constexpr int KEY_LEFT = 203;
constexpr int KEY_RIGHT = 205;
constexpr int KEY_DOWN = 208;

// Characters with handlers of their own.
constexpr char16_t CHAR_COPY = 3;
constexpr char16_t CHAR_PASTE = 22;
constexpr char16_t CHAR_CUT = 24;

struct CControlEvent
{
    int m_nKind = 0;
    // The kind before the record was relabelled EVENT_NCTRACKING.
    int m_nOriginalKind = 0;
    // Client coordinates for EVENT_MOUSEMOVE and the client button-down kinds, window-relative for
    // the others.
    int m_x = 0;
    int m_y = 0;
    char16_t m_wChar = 0;
    int m_nKey = 0;
    int m_nFlags = 0;
    int m_nHitCode = 0;
    int m_nNotifyCode = 0;
    int m_nNotifyID = 0;
    int m_nCommandID = 0;
    int m_nCommandCode = 0;
    CTimer* m_pTimer = nullptr;
    // Command or notification source, created child, new hover, capture or focus control.
    CBaseControl* m_pControl = nullptr;
    CReferenced* m_pExtra = nullptr;
    // The control a queued input record is for.
    CBaseControl* m_pTarget = nullptr;

    // Calls the control's OnEvent, holding a reference to it for the call. While the control
    // tracks a drag, sizing or caption-box press, the record arrives relabelled EVENT_NCTRACKING
    // with its kind in m_nOriginalKind, and is restored afterwards. False for a dead control.
    static bool Deliver(CControlEvent& event, CBaseControl* control);
};

// Parameter objects of the handler lists.
class CEventControlParams
{
public:
    virtual ~CEventControlParams() = default;
};

class CMouseEventControlParams : public CEventControlParams
{
public:
    CMouseEventControlParams(int x, int y, int flags, int hitCode) : m_x(x), m_y(y), m_nFlags(flags), m_nHitCode(hitCode)
    {
    }
    int m_x;
    int m_y;
    int m_nFlags;
    int m_nHitCode;
};

class CSetFocusControlParams : public CEventControlParams
{
public:
    explicit CSetFocusControlParams(bool* refuse) : m_pRefuse(refuse) {}
    // Set to refuse the pending focus change.
    bool* m_pRefuse;
};

// An object that watches a control's events through one of its handler lists, which owns it.
class IControlEventHandler
{
public:
    // True: handled.
    virtual bool Invoke(const ref_ptr<CBaseControl>& control, CEventControlParams* params) = 0;
    virtual ~IControlEventHandler() = default;
};

typedef std::vector<IControlEventHandler*> CControlEventHandlers;

// Calls every handler of the list in order, each with a new reference to the control; true when
// at least one answered true (all of them run).
bool InvokeHandlers(const CControlEventHandlers& handlers, CBaseControl* control, CEventControlParams* params);

} // namespace Controls
} // namespace Engine
