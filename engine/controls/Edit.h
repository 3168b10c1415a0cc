#pragma once
// One-line text boxes. CEditBase draws the box, the selection and the text and filters the
// characters that may be typed; CEdit adds the caret, the selection, keyboard editing, selection
// with the mouse and copy, cut and paste through the application's clipboard.
//
// The text is edited in its wide form: every change writes the wide text and empties the UTF-8
// twin, which GetText converts again when asked. Editing does not call OnTextChanged; SetText from
// outside does, and the edit answers it by putting the caret at the end. The text never scrolls:
// text wider than the box runs past its right edge.

#include "engine/controls/BaseControl.h"

namespace Engine
{
namespace Controls
{

class CEditBase : public CBaseControl
{
public:
    static constexpr uint32_t TEXT_COLOR = 0xFF000000u;
    static constexpr uint32_t SELECTION_COLOR = 0xFFC56A31u;

    // Draws the box (unless a place object gives the picture), the selection from `start` to
    // `end` and, with `drawText`, the text, in the client area at the context's origin.
    virtual void DrawEditText(CControlsDrawContext& context, int start, int end, bool drawText);
    // The character to insert for a typed or pasted one, or 0: codes up to 31, characters the
    // font has no glyph for and characters outside the manager's allowed set are refused.
    virtual char16_t FilterChar(char16_t character);
    virtual uint32_t GetTextColor() { return TEXT_COLOR; }
    virtual uint32_t GetSelectionColor() { return SELECTION_COLOR; }

    bool IsSmooth() const { return m_bSmooth != 0; }
    void SetSmooth(bool smooth) { m_bSmooth = smooth ? 1 : 0; }
    int GetMaxLength() const { return m_nMaxLength; }
    // Negative: no limit.
    void SetMaxLength(int length) { m_nMaxLength = length; }

protected:
    // The wide text, ready to be changed: converted from the UTF-8 text when only that is set, and
    // the UTF-8 twin emptied.
    CWideString& EditableText();

    // The box, selection and text are queued with linear filtering.
    BYTE m_bSmooth = 0;
    int m_nMaxLength = -1;
};

class CEdit : public CEditBase
{
public:
    // Key codes the edit handles.
    static constexpr int KEY_BACKSPACE = 14;
    static constexpr int KEY_HOME = 199;
    static constexpr int KEY_END = 207;
    static constexpr int KEY_DELETE = 211;

    bool OnCopy() override;
    bool OnPaste() override;
    bool OnCut() override;
    bool OnTextChanged() override;
    void Draw(CControlsDrawContext& context) override;
    bool OnEvent(CControlEvent& event) override;

    // One key-down (character 0) or one character (key -1); true when handled.
    bool ProcessKey(char16_t character, int key, int flags);
    // The caret rectangle at `position` characters in the font; nothing without a live font.
    void UpdateCaret(int position);
    CWideString GetSelectedText();
    // False without a selection; otherwise removes it and puts caret and selection at its start.
    bool DeleteSelection();
    // Empties the text, caret and selection, without notification.
    void Clear();
    // The character index under client x: the first character whose middle lies right of x.
    int IndexFromX(int x);

    int GetCaret() const { return m_nCaret; }
    int GetSelectionStart() const { return m_nSelStart; }
    int GetSelectionEnd() const { return m_nSelEnd; }
    bool HasSelection() const { return m_nSelStart != m_nSelEnd; }
    void SetSelection(int start, int end)
    {
        m_nSelStart = start;
        m_nSelEnd = end;
    }
    void SetCaret(int caret) { m_nCaret = caret; }

protected:
    int m_nCaret = 0;
    int m_nSelStart = 0;
    int m_nSelEnd = 0;
    // Where the current mouse selection started.
    int m_nAnchor = 0;

private:
    void ClearSelection() { SetSelection(0, 0); }
    // Removes `count` characters at `position` from the text.
    void RemoveText(int position, int count);
    void InsertText(int position, const CWideString& insert);
    bool ProcessControlKey(int key, int flags);
};

} // namespace Controls
} // namespace Engine
