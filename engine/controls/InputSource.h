#pragma once
// What the controls read of the application's input layer and clipboard. The controls sit below
// the application, so the application implements this interface and the controls manager finds it
// through the graphics object's application (IApplicationEvents of the window record).

#include "engine/core/String.h"
#include "platform/kernel/Types.h"

namespace Engine
{
namespace Graphics
{
class CGraphics;
}

namespace Controls
{

// One record of the keyboard's key queue.
struct SKeyRecord
{
    // 1 key down, 2 key up, 3 character; other kinds are ignored.
    int m_nKind = 0;
    // The scan code; 0 for a character.
    int m_nKey = 0;
    char16_t m_Char = 0;
};
constexpr int KEY_RECORD_DOWN = 1;
constexpr int KEY_RECORD_UP = 2;
constexpr int KEY_RECORD_CHAR = 3;

class IControlsInputSource
{
public:
    virtual ~IControlsInputSource();

    // The keyboard's 256-entry key table indexed by scan code, non-zero = down.
    virtual const BYTE* GetKeyTable() = 0;
    // The key queue, oldest record first, until the controls empty it.
    virtual int GetKeyRecordCount() = 0;
    virtual SKeyRecord GetKeyRecord(int index) = 0;
    virtual void ClearKeyRecords() = 0;
    // Button 0 left, 1 right, 2 middle: down now, and down at the previous poll.
    virtual bool IsMouseButtonDown(int button) = 0;
    virtual bool WasMouseButtonDown(int button) = 0;
    // The mouse position in window pixels and the movement since the previous poll.
    virtual void GetMousePosition(int& x, int& y) = 0;
    virtual void GetMouseMovement(int& dx, int& dy) = 0;
    // The clipboard's text (empty when it holds none), and replacing it.
    virtual CWideString GetClipboardText() = 0;
    virtual void SetClipboardText(const CWideString& text) = 0;
};

// The input source of the graphics object's application, or null when it has none.
IControlsInputSource* FindInputSource(const Graphics::CGraphics* graphics);

} // namespace Controls
} // namespace Engine
