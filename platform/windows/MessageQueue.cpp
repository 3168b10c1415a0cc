// The message queue: posting, GetMessage / PeekMessage over SDL's event queue, TranslateMessage
// and DispatchMessage.
#include "platform/kernel/Kernel.h"
#include "platform/windows/WindowObject.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

namespace Platform
{
namespace
{
struct SMessageQueue
{
    std::mutex lock;
    std::deque<MSG> messages;
    std::thread::id pumpThread;
    std::atomic<Uint32> wakeEvent{0}; // SDL event type that only wakes a waiting GetMessage
};

SMessageQueue& Queue()
{
    static SMessageQueue* queue = new SMessageQueue;
    return *queue;
}

// The Ctrl and Alt keys as the messages taken from the queue left them (the thread's key state,
// which TranslateMessage reads on Windows): one bit for the left and one for the right key.
// Only touched by the thread that takes the messages.
struct SModifierState
{
    unsigned control = 0;
    unsigned menu = 0;
};
SModifierState s_modifierState;

void NoteKeyMessage(const MSG& message)
{
    const bool down = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
    const bool up = message.message == WM_KEYUP || message.message == WM_SYSKEYUP;
    if (!down && !up)
        return;
    unsigned* keys = message.wParam == VK_CONTROL ? &s_modifierState.control
                     : message.wParam == VK_MENU  ? &s_modifierState.menu
                                                  : nullptr;
    if (!keys)
        return;
    const unsigned bit = (message.lParam & KF_EXTENDED_BIT) ? 2u : 1u;
    *keys = down ? (*keys | bit) : (*keys & ~bit);
}

bool Matches(const MSG& message, HWND window, UINT first, UINT last)
{
    if (window && message.hwnd != window)
        return false;
    if (first == 0 && last == 0)
        return true;
    return message.message >= first && message.message <= last;
}

// A window awaiting WM_PAINT that the filter accepts.
bool FindPaint(MSG& out, HWND filter, UINT first, UINT last)
{
    if (!((first == 0 && last == 0) || (WM_PAINT >= first && WM_PAINT <= last)))
        return false;
    for (HWND handle : ListWindows())
    {
        std::shared_ptr<CWindowObject> window = FindWindowObject(handle);
        if (window && window->m_needsPaint && (!filter || filter == handle))
        {
            out = MSG{};
            out.hwnd = handle;
            out.message = WM_PAINT;
            out.time = timeGetTime();
            GetCursorPos(&out.pt);
            return true;
        }
    }
    return false;
}

// Wakes a GetMessage blocked in SDL_WaitEvent on the pump thread.
void WakePump()
{
    SDL_Event event{};
    event.type = Queue().wakeEvent.load();
    if (event.type != 0)
        SDL_PushEvent(&event);
}

// The next message for the filter: queued, then from SDL, then WM_PAINT; waits when `wait`.
// Returns false when nothing is there and `wait` is false, or when waiting is impossible.
bool NextMessage(MSG& out, HWND filter, UINT first, UINT last, bool remove, bool wait)
{
    SMessageQueue& queue = Queue();
    {
        std::lock_guard<std::mutex> guard(queue.lock);
        queue.pumpThread = std::this_thread::get_id();
    }
    if (wait && !EnsureEvents())
        wait = false;
    if (queue.wakeEvent == 0 && (IsVideoRunning() || wait))
    {
        const Uint32 type = SDL_RegisterEvents(1);
        queue.wakeEvent = type == static_cast<Uint32>(-1) ? 0 : type;
    }
    for (;;)
    {
        {
            std::lock_guard<std::mutex> guard(queue.lock);
            for (auto message = queue.messages.begin(); message != queue.messages.end(); ++message)
            {
                if (Matches(*message, filter, first, last))
                {
                    out = *message;
                    if (remove)
                    {
                        queue.messages.erase(message);
                        NoteKeyMessage(out);
                    }
                    return true;
                }
            }
        }
        SDL_Event event;
        if (SDL_WasInit(SDL_INIT_EVENTS) && SDL_PollEvent(&event))
        {
            TranslateSdlEvent(event);
            continue;
        }
        if (FindPaint(out, filter, first, last))
            return true;
        if (!wait)
            return false;
        if (SDL_WaitEvent(&event))
            TranslateSdlEvent(event);
    }
}

BOOL Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (window && !IsWindow(window))
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    QueueMessage(window, message, wParam, lParam);
    return TRUE;
}

BOOL Get(LPMSG message, HWND window, UINT first, UINT last)
{
    if (!message || (window && !IsWindow(window)))
    {
        SetLastError(message ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (!NextMessage(*message, window, first, last, true, true))
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return -1;
    }
    return message->message == WM_QUIT ? FALSE : TRUE;
}

BOOL Peek(LPMSG message, HWND window, UINT first, UINT last, UINT flags)
{
    if (!message)
        return FALSE;
    return NextMessage(*message, window, first, last, (flags & PM_REMOVE) != 0, false) ? TRUE : FALSE;
}

LRESULT Dispatch(const MSG* message)
{
    if (!message || !message->hwnd || message->message == WM_PLATFORM_TEXT)
        return 0;
    std::shared_ptr<CWindowObject> window = FindWindowObject(message->hwnd);
    if (!window)
        return 0;
    return CallWindowProcedure(window, message->message, message->wParam, message->lParam);
}
}

void QueueMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool atFront)
{
    MSG entry{};
    entry.hwnd = window;
    entry.message = message;
    entry.wParam = wParam;
    entry.lParam = lParam;
    entry.time = timeGetTime();
    GetCursorPos(&entry.pt);
    SMessageQueue& queue = Queue();
    bool otherThread;
    {
        std::lock_guard<std::mutex> guard(queue.lock);
        if (atFront)
            queue.messages.push_front(entry);
        else
            queue.messages.push_back(entry);
        otherThread = std::this_thread::get_id() != queue.pumpThread;
    }
    // The pump's own thread cannot be waiting; another thread's message must end the wait.
    if (otherThread)
        WakePump();
}

void ClearMessageQueue()
{
    SMessageQueue& queue = Queue();
    std::lock_guard<std::mutex> guard(queue.lock);
    queue.messages.clear();
    s_modifierState = SModifierState();
    // The wake event type stays registered: SDL keeps registered types across restarts.
}
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Platform::Post(window, message, wParam, lParam);
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Platform::Post(window, message, wParam, lParam);
}

void PostQuitMessage(int exitCode)
{
    Platform::QueueMessage(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0);
}

BOOL GetMessageA(LPMSG message, HWND window, UINT first, UINT last)
{
    return Platform::Get(message, window, first, last);
}

BOOL GetMessageW(LPMSG message, HWND window, UINT first, UINT last)
{
    return Platform::Get(message, window, first, last);
}

BOOL PeekMessageA(LPMSG message, HWND window, UINT first, UINT last, UINT flags)
{
    return Platform::Peek(message, window, first, last, flags);
}

BOOL PeekMessageW(LPMSG message, HWND window, UINT first, UINT last, UINT flags)
{
    return Platform::Peek(message, window, first, last, flags);
}

BOOL TranslateMessage(const MSG* message)
{
    if (!message)
        return FALSE;
    switch (message->message)
    {
    case WM_KEYDOWN:
    {
        // Windows delivers these keys' characters, SDL reports no text for them: the control
        // characters of Backspace, Tab, Enter and Escape, and of Ctrl+A to Ctrl+Z (1 to 26) while
        // Ctrl is held without Alt.
        WPARAM character = 0;
        const Platform::SModifierState& held = Platform::s_modifierState;
        switch (message->wParam)
        {
        case VK_BACK:
            character = 8;
            break;
        case VK_TAB:
            character = 9;
            break;
        case VK_RETURN:
            character = 13;
            break;
        case VK_ESCAPE:
            character = 27;
            break;
        default:
            if (message->wParam >= 'A' && message->wParam <= 'Z' && held.control && !held.menu)
                character = message->wParam - 'A' + 1;
            break;
        }
        if (character)
            Platform::QueueMessage(message->hwnd, WM_CHAR, character, message->lParam, true);
        return TRUE;
    }
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        return TRUE;
    case Platform::WM_PLATFORM_TEXT:
    {
        const char32_t codePoint = static_cast<char32_t>(message->wParam);
        const UINT kind = message->lParam ? WM_SYSCHAR : WM_CHAR;
        std::u16string text;
        if (codePoint >= 0x10000)
        {
            text.push_back(static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10)));
            text.push_back(static_cast<char16_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF)));
        }
        else
            text.push_back(static_cast<char16_t>(codePoint));
        std::vector<WPARAM> units;
        if (IsWindowUnicode(message->hwnd))
            units.assign(text.begin(), text.end());
        else
        {
            for (char byte : Platform::Utf16ToUtf8(text))
                units.push_back(static_cast<unsigned char>(byte));
        }
        // Queued in front, last first, so they come out in order before anything else.
        for (auto unit = units.rbegin(); unit != units.rend(); ++unit)
            Platform::QueueMessage(message->hwnd, kind, *unit, 1, true);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

LRESULT DispatchMessageA(const MSG* message)
{
    return Platform::Dispatch(message);
}

LRESULT DispatchMessageW(const MSG* message)
{
    return Platform::Dispatch(message);
}
