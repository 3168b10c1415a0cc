#pragma once
// The window-message ("Callback") input drivers: the application's window event slots feed them
// key, button, wheel, move and touch messages, and the frame's poll reads what they gathered.

#include "engine/app/InputDrivers.h"

#include <algorithm>
#include <cstring>
#include <vector>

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
// no message between two polls is lost: the edges wait in the order of their messages, and each
// read reports the next one of every key or button. A press already released is reported down at
// this read and up at the next; two clicks between two reads are down, up, down, up over four
// reads; a release followed by a new press is reported up at this read and down at the next. A
// repeated down of a held one (or up of a released one) is no new edge. Each edge keeps the place
// its message gave (the mouse's position; the keyboard gives none).
template <int Count>
class CEdgeKeeper
{
public:
    CEdgeKeeper()
    {
        std::memset(m_Reported, 0, sizeof(m_Reported));
        std::memset(m_Last, 0, sizeof(m_Last));
    }

    // Indices outside 0 to Count - 1 are ignored.
    void OnDown(int index, int x = 0, int y = 0) { Queue(index, 1, x, y); }
    void OnUp(int index, int x = 0, int y = 0) { Queue(index, 0, x, y); }

    // Where a read's edge happened.
    struct SPlace
    {
        bool m_bEdge = false;
        int m_nX = 0;
        int m_nY = 0;
    };

    // The states, and with `places` where the edges this read reports happened.
    void Read(BYTE states[Count], SPlace* places = nullptr)
    {
        bool moved[Count] = {};
        std::vector<SEdge> later;
        for (const SEdge& edge : m_Pending)
        {
            if (moved[edge.m_nIndex])
            {
                later.push_back(edge);
                continue;
            }
            moved[edge.m_nIndex] = true;
            m_Reported[edge.m_nIndex] = edge.m_nDown;
            if (places)
                places[edge.m_nIndex] = SPlace{true, edge.m_nX, edge.m_nY};
        }
        m_Pending.swap(later);
        for (int i = 0; i < Count; ++i)
        {
            states[i] = m_Reported[i];
            if (places && !moved[i])
                places[i] = SPlace();
        }
    }

    // Edges one key or button keeps waiting at most: beyond them its oldest press and release go
    // (a program that does not read, such as an inactive one, does not gather messages forever).
    static constexpr int MOST_WAITING = 16;

private:
    struct SEdge
    {
        int m_nIndex;
        BYTE m_nDown;
        int m_nX;
        int m_nY;
    };

    void Queue(int index, BYTE down, int x, int y)
    {
        if (index < 0 || index >= Count || m_Last[index] == down)
            return;
        m_Last[index] = down;
        m_Pending.push_back(SEdge{index, down, x, y});
        // The edges of one index alternate from the reported state: dropping its two oldest keeps
        // them so.
        int waiting = 0;
        for (const SEdge& edge : m_Pending)
            waiting += edge.m_nIndex == index;
        if (waiting <= MOST_WAITING)
            return;
        for (int dropped = 0; dropped < 2; ++dropped)
            m_Pending.erase(std::find_if(m_Pending.begin(), m_Pending.end(),
                                         [index](const SEdge& edge) { return edge.m_nIndex == index; }));
    }

    // What the last read reported, the state the messages left, and the edges waiting for reads
    // in the order of their messages.
    BYTE m_Reported[Count];
    BYTE m_Last[Count];
    std::vector<SEdge> m_Pending;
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
    // still lands on what it was made on; a call without an edge moves on to the last position.
    bool GetState(int x, int y, int width, int height, int& dx, int& dy, int& wheel,
                  BYTE buttons[MOUSE_BUTTON_COUNT]) override;
    void OnWheel(int delta) override;
    void OnButtonUp(int button) override;
    void OnButtonDown(int button) override;
    // Remembered only while the state clamps its position.
    void OnMove(int x, int y) override;

private:
    CMouseState* m_pState;
    int m_nWheel;
    CEdgeKeeper<MOUSE_BUTTON_COUNT> m_Buttons;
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
