#pragma once
// The window-message ("Callback") input drivers: the application's window event slots feed them
// key, button, wheel, move and touch messages, and the frame's poll reads what they gathered.

#include "engine/app/InputDrivers.h"

#include <cstring>

namespace Engine
{
namespace Input
{

class CMouseState;

namespace Drivers
{
namespace Callback
{

// The down/up state of Count keys or buttons as their messages leave it, read once a poll so that
// no message between two polls is lost: a press already released is reported down at this read and
// up at the next, and a release followed by a new press is reported up at this read and down at the
// next. One edge a read; a repeated down of a held one is no new edge.
template <int Count>
class CEdgeKeeper
{
public:
    CEdgeKeeper()
    {
        std::memset(m_Current, 0, sizeof(m_Current));
        std::memset(m_Reported, 0, sizeof(m_Reported));
        std::memset(m_PressSeen, 0, sizeof(m_PressSeen));
        std::memset(m_ReleaseSeen, 0, sizeof(m_ReleaseSeen));
    }

    // Indices outside 0 to Count - 1 are ignored.
    void OnDown(int index)
    {
        if (index < 0 || index >= Count)
            return;
        m_Current[index] = 1;
        m_PressSeen[index] = 1;
    }
    void OnUp(int index)
    {
        if (index < 0 || index >= Count)
            return;
        m_Current[index] = 0;
        m_ReleaseSeen[index] = 1;
    }

    // The states, and with `edges` what each read reports: EDGE_PRESS, EDGE_RELEASE or EDGE_NONE.
    void Read(BYTE states[Count], int* edges = nullptr)
    {
        for (int i = 0; i < Count; ++i)
        {
            const BYTE before = m_Reported[i];
            // A release the reader has not seen goes first, then a press it has not seen; what is
            // left waits for the next read.
            if (m_Reported[i] && m_ReleaseSeen[i])
            {
                m_Reported[i] = 0;
                m_ReleaseSeen[i] = 0;
            }
            else if (!m_Reported[i] && m_PressSeen[i])
            {
                m_Reported[i] = 1;
                m_PressSeen[i] = 0;
                m_ReleaseSeen[i] = !m_Current[i];
            }
            else
            {
                m_Reported[i] = m_Current[i];
                m_PressSeen[i] = 0;
                m_ReleaseSeen[i] = 0;
            }
            states[i] = m_Reported[i];
            if (edges)
                edges[i] = m_Reported[i] == before ? EDGE_NONE : m_Reported[i] ? EDGE_PRESS : EDGE_RELEASE;
        }
    }

    static constexpr int EDGE_NONE = 0;
    static constexpr int EDGE_PRESS = 1;
    static constexpr int EDGE_RELEASE = 2;

private:
    // The states as the messages left them, what the last read reported, and the edges the
    // messages brought since then.
    BYTE m_Current[Count];
    BYTE m_Reported[Count];
    BYTE m_PressSeen[Count];
    BYTE m_ReleaseSeen[Count];
};

class CKeyboard : public CKeyboardDriver
{
public:
    class CParams : public CDriverParams
    {
    };

    bool Init(const CDriverParams* params) override;
    void Release() override {}
    void Acquire() override {}
    void Unacquire() override {}
    // The keys, with the edges of messages between two calls kept (see CEdgeKeeper).
    bool GetState(BYTE keys[KEY_COUNT]) override;
    // Keys outside 0-255 (the window gives -1 for keys the engine does not know) are ignored.
    void OnKeyDown(int key) override;
    void OnKeyUp(int key) override;

private:
    CEdgeKeeper<KEY_COUNT> m_Keys;
};

class CMouse : public CMouseDriver
{
public:
    class CParams : public CDriverParams
    {
    };

    explicit CMouse(CMouseState* state);

    bool Init(const CDriverParams* params) override;
    void Release() override {}
    void Acquire() override {}
    void Unacquire() override {}
    // The wheel gathered since the last call (then 0), the buttons, and the movement from the
    // state's position to the last message position (clamping state) or to the system cursor in
    // the window's client coordinates (no clamping). Always true.
    // No button message is lost between two calls (see CEdgeKeeper), nor where it happened: while
    // the state clamps, a call that reports a button's press or release moves the mouse to where
    // the mouse was at that message, so that a click whose mouse moved on before the next call
    // still lands on what it was made on; the following call moves on to the last position.
    bool GetState(int x, int y, int width, int height, int& dx, int& dy, int& wheel,
                  BYTE buttons[MOUSE_BUTTON_COUNT]) override;
    void OnWheel(int delta) override;
    void OnButtonUp(int button) override;
    void OnButtonDown(int button) override;
    // Remembered only while the state clamps its position.
    void OnMove(int x, int y) override;

private:
    // Where the mouse was at the first press and the first release of a button since the last
    // call reported one.
    struct SEdgePlace
    {
        bool m_bKept = false;
        int m_nX = 0;
        int m_nY = 0;
    };
    void KeepPlace(SEdgePlace& place) const;

    CMouseState* m_pState;
    int m_nWheel;
    CEdgeKeeper<MOUSE_BUTTON_COUNT> m_Buttons;
    SEdgePlace m_PressPlaces[MOUSE_BUTTON_COUNT];
    SEdgePlace m_ReleasePlaces[MOUSE_BUTTON_COUNT];
    int m_nX;
    int m_nY;
};

class CTouchScreen : public CTouchScreenDriver
{
public:
    class CParams : public CDriverParams
    {
    };

    void GetTouches(std::vector<STouch>& touches) override { touches = m_Touches; }
    void SetTouches(const std::vector<STouch>& touches) override { m_Touches = touches; }
    bool Init(const CDriverParams*) override { return true; }
    void Done() override {}

private:
    std::vector<STouch> m_Touches;
};

} // namespace Callback
} // namespace Drivers
} // namespace Input
} // namespace Engine
