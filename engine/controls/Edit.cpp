/*
 * Single-line text editing over the wide text. CEditBase draws the background, the selection band
 * and the vertically centred text, and filters typed characters. CEdit keeps a caret index, a
 * selection range and a drag anchor. Every text change goes through EditableText, and each caret
 * move is followed by UpdateCaret, which recomputes m_rcCaret in client pixels from the font's
 * widths. OnEvent routes mouse drags (under capture), key and character records into these
 * helpers, and the clipboard handlers use the same helpers.
 */
#include "engine/controls/Edit.h"

#include "engine/controls/ControlsManager.h"
#include "engine/graphics/Graphics.h"
#include "engine/sprites/Font.h"

#include <algorithm>

namespace Engine
{
namespace Controls
{

// ---------------------------------------------------------------------------------------------
// CEditBase

CWideString& CEditBase::EditableText()
{
    // GetTextW runs before the narrow copy is emptied, so after an edit through the returned
    // reference only m_wstrText holds text.
    GetTextW();
    m_strText.Empty();
    return m_wstrText;
}

char16_t CEditBase::FilterChar(char16_t character)
{
    // Characters 0 to 31 are rejected; 0 is the rejection value every caller tests.
    if (character <= 31)
        return 0;
    ref_ptr<Graphics::CFont> font = GetFont();
    // The glyph check is made only with a font whose reference count is above zero.
    if (font && font->GetRefCount() > 0 && !font->FindGlyph(character))
        return 0;
    if (m_pManager && !m_pManager->IsCharAllowed(character))
        return 0;
    return character;
}

void CEditBase::DrawEditText(CControlsDrawContext& context, int start, int end, bool drawText)
{
    const float width = static_cast<float>(m_rcClient.right - m_rcClient.left);
    const float height = static_cast<float>(m_rcClient.bottom - m_rcClient.top);
    // Without a place object the client area is filled white and flushed first, so the text lands
    // on top of it.
    if (!m_pPlaceObject)
    {
        if (m_bSmooth)
            context.FillRectWithFlags(0xFFFFFFFFu, 0.0f, 0.0f, width, height,
                                      Graphics::DRAW_BLEND_ALPHA | Graphics::DRAW_SMOOTH);
        else
            context.FillRect(0xFFFFFFFFu, 0.0f, 0.0f, width, height);
        context.Flush();
    }
    ref_ptr<Graphics::CFont> font = GetFont();
    if (!font || !drawText)
        return;
    const int lineHeight = font->GetLineHeight();
    // The text is vertically centred: a 24-pixel client with a 16-pixel line gives y = 4.
    const int y = (m_rcClient.bottom - m_rcClient.top - lineHeight) / 2;
    const CWideString& text = GetTextW();
    context.EnableAlphaBlend();
    if (start != end)
    {
        // The band runs from the width of the first start characters to the width of the first end
        // characters.
        const float x1 = CControlsDrawContext::GetTextWidthW(font.Get(), text, start);
        const float x2 = CControlsDrawContext::GetTextWidthW(font.Get(), text, end);
        if (m_bSmooth)
            context.FillRectWithFlags(GetSelectionColor(), x1, float(y), x2 - x1, float(lineHeight),
                                      Graphics::DRAW_BLEND_ALPHA | Graphics::DRAW_SMOOTH);
        else
            context.FillRect(GetSelectionColor(), x1, float(y), x2 - x1, float(lineHeight));
    }
    context.DrawText(font.Get(), text, 0.0f, float(y), width, height, GetTextColor(), 0);
    context.Flush();
    context.DisableAlphaBlend();
}

// ---------------------------------------------------------------------------------------------
// CEdit: text, caret and selection.

void CEdit::RemoveText(int position, int count)
{
    CWideString& text = EditableText();
    // Clamps position into 0..length and count to what follows it. For example, length 5, position
    // 7 and count 3 give position 5 and count 0, so nothing is deleted.
    position = std::max(0, std::min(position, text.GetLength()));
    count = std::min(count, text.GetLength() - position);
    if (count > 0)
        text.Delete(position, count);
}

void CEdit::InsertText(int position, const CWideString& insert)
{
    EditableText().Insert(position, insert);
}

void CEdit::UpdateCaret(int position)
{
    ref_ptr<Graphics::CFont> font = GetFont();
    if (!font)
        return;
    // The 0.0001 keeps a width such as 11.99997 from truncating to 11.
    const int x = static_cast<int>(CControlsDrawContext::GetTextWidthW(font.Get(), GetTextW(), position) + 0.0001f);
    const int lineHeight = static_cast<int>(float(font->GetLineHeight()) + 0.0001f);
    const int y = (m_rcClient.bottom - m_rcClient.top - lineHeight) / 2;
    // A one-pixel-wide caret at the text width before position, centred like the text in
    // DrawEditText.
    m_rcCaret = Geometry::CRect(x, y, x + 1, y + lineHeight);
}

CWideString CEdit::GetSelectedText()
{
    const CWideString& text = GetTextW();
    const int start = std::max(0, std::min(m_nSelStart, text.GetLength()));
    // Both ends are clamped to the text: selection 3..10 on six characters gives Mid(3, 3).
    const int end = std::max(start, std::min(m_nSelEnd, text.GetLength()));
    return text.Mid(start, end - start);
}

bool CEdit::DeleteSelection()
{
    if (!HasSelection())
        return false;
    RemoveText(m_nSelStart, m_nSelEnd - m_nSelStart);
    m_nCaret = m_nSelEnd = m_nSelStart;
    UpdateCaret(m_nCaret);
    return true;
}

void CEdit::Clear()
{
    ClearSelection();
    m_wstrText.Empty();
    m_strText.Empty();
    m_nCaret = 0;
    UpdateCaret(0);
}

int CEdit::IndexFromX(int x)
{
    ref_ptr<Graphics::CFont> font = GetFont();
    const CWideString& text = GetTextW();
    int width = 0;
    int index = 0;
    for (; index < text.GetLength(); ++index)
    {
        const int characterWidth = font ? font->GetCharWidth(text[index]) : 0;
        // A point goes before a character when it lies left of that character's middle. With
        // widths 10 and 10, x = 4 gives 0, x = 5 gives 1 and x = 25 gives 2. Without a font every
        // width is 0, so a negative x gives 0 and any other x gives the length.
        if (x < width + characterWidth / 2)
            break;
        width += characterWidth;
    }
    return index;
}

bool CEdit::OnTextChanged()
{
    ClearSelection();
    // New text puts the caret at its end with no selection.
    m_nCaret = GetTextW().GetLength();
    UpdateCaret(m_nCaret);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Keys.

bool CEdit::ProcessKey(char16_t character, int key, int flags)
{
    if (m_pManager)
        m_pManager->RestartCaret();
    // Key-down records arrive with character 0, so they and character records below 32 go to
    // ProcessControlKey.
    if (character < 32)
        return ProcessControlKey(key, flags);
    // The selection is removed even when the typed character is then rejected or the length limit
    // is reached; a negative m_nMaxLength means no limit.
    DeleteSelection();
    const char16_t insert = FilterChar(character);
    if (insert && (m_nMaxLength < 0 || GetTextW().GetLength() < m_nMaxLength))
    {
        InsertText(m_nCaret, CWideString(insert));
        ++m_nCaret;
        UpdateCaret(m_nCaret);
    }
    ClearSelection();
    return true;
}

bool CEdit::ProcessControlKey(int key, int flags)
{
    const int length = GetTextW().GetLength();
    switch (key)
    {
    case KEY_BACKSPACE:
        if (DeleteSelection())
            return true;
        if (m_nCaret > 0)
        {
            --m_nCaret;
            RemoveText(m_nCaret, 1);
            UpdateCaret(m_nCaret);
        }
        break;
    case KEY_HOME:
        if (m_nCaret > 0)
        {
            m_nCaret = 0;
            UpdateCaret(m_nCaret);
        }
        break;
    case KEY_LEFT:
        if (m_nCaret == 0)
            return true;
        // Shift+Left grows or shrinks the selection at the caret's edge. Caret 3 with no selection
        // gives 2..3 and caret 2. Pressing it again, the caret sits at the start, so the selection
        // becomes 1..3 and the caret 1.
        if (!(flags & MODIFIER_SHIFT))
            ClearSelection();
        else if (!HasSelection())
            SetSelection(m_nCaret - 1, m_nCaret);
        else if (m_nCaret == m_nSelEnd)
            --m_nSelEnd;
        else if (m_nCaret == m_nSelStart)
            --m_nSelStart;
        else
            SetSelection(m_nCaret - 1, m_nCaret);
        --m_nCaret;
        UpdateCaret(m_nCaret);
        // Left and Right return here and skip the ClearSelection below, so Shift selections
        // survive.
        return true;
    case KEY_RIGHT:
        if (m_nCaret >= length)
            return true;
        if (!(flags & MODIFIER_SHIFT))
            ClearSelection();
        else if (!HasSelection())
            SetSelection(m_nCaret, m_nCaret + 1);
        else if (m_nCaret == m_nSelStart)
            ++m_nSelStart;
        else if (m_nCaret == m_nSelEnd)
            ++m_nSelEnd;
        else
            SetSelection(m_nCaret, m_nCaret + 1);
        ++m_nCaret;
        UpdateCaret(m_nCaret);
        return true;
    case KEY_END:
        if (m_nCaret != length)
        {
            m_nCaret = length;
            UpdateCaret(m_nCaret);
        }
        break;
    case KEY_DELETE:
        if (DeleteSelection())
            return true;
        if (m_nCaret < length)
            RemoveText(m_nCaret, 1);
        break;
    default:
        // Other keys return false, so the record goes on to CEditBase::OnEvent.
        return false;
    }
    ClearSelection();
    return true;
}

// ---------------------------------------------------------------------------------------------
// The clipboard.

bool CEdit::OnCopy()
{
    // Without a manager, or without an input source for its graphics, nothing reaches the
    // clipboard.
    if (IControlsInputSource* source = m_pManager ? FindInputSource(m_pManager->GetGraphics()) : nullptr)
        source->SetClipboardText(GetSelectedText());
    return true;
}

bool CEdit::OnCut()
{
    OnCopy();
    DeleteSelection();
    return true;
}

bool CEdit::OnPaste()
{
    IControlsInputSource* source = m_pManager ? FindInputSource(m_pManager->GetGraphics()) : nullptr;
    const CWideString pasted = source ? source->GetClipboardText() : CWideString();
    // The characters the paste replaces do not count against the maximum length.
    const int kept = GetTextW().GetLength() - (m_nSelEnd - m_nSelStart);
    std::u16string insert;
    for (int i = 0; i < pasted.GetLength(); ++i)
    {
        // The characters the paste replaces are freed first. For example, maximum 10 and eight
        // characters with two selected give kept 6, so at most four characters are pasted.
        // Filtered-out characters do not count.
        if (m_nMaxLength >= 0 && int(insert.size()) + kept >= m_nMaxLength)
            break;
        if (const char16_t character = FilterChar(pasted[i]))
            insert.push_back(character);
    }
    if (HasSelection())
        RemoveText(m_nSelStart, m_nSelEnd - m_nSelStart);
    else
        m_nSelStart = m_nSelEnd = m_nCaret;
    InsertText(m_nSelStart, CWideString(int(insert.size()), insert.c_str()));
    m_nCaret = m_nSelEnd = m_nSelStart = m_nSelStart + int(insert.size());
    UpdateCaret(m_nCaret);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Drawing and events.

void CEdit::Draw(CControlsDrawContext& context)
{
    DrawEditText(context, m_nSelStart, m_nSelEnd, true);
}

bool CEdit::OnEvent(CControlEvent& event)
{
    // A disabled or inactive edit leaves every record to the base class.
    if (HasStyle(STYLE_DISABLED) || IsInactive())
        return CEditBase::OnEvent(event);
    ref_ptr<CBaseControl> hold = this;
    // This is read once before the switch, and key and character records are ignored while a drag
    // holds the capture.
    const bool captured = m_pManager && m_pManager->GetCapture() == this;
    switch (event.m_nKind)
    {
    case EVENT_CREATE:
        m_nCaret = GetTextW().GetLength();
        UpdateCaret(m_nCaret);
        return true;
    case EVENT_LBUTTONDOWN:
        if (GetFont())
        {
            m_nCaret = m_nAnchor = m_nSelStart = m_nSelEnd = IndexFromX(event.m_x);
            UpdateCaret(m_nCaret);
            if (m_pManager)
            {
                m_pManager->RestartCaret();
                // Taking the capture makes later mouse-move records come to this edit while it is
                // held.
                m_pManager->SetCaptureControl(this);
            }
        }
        return true;
    case EVENT_MOUSEMOVE:
        if (!GetFont())
            return true;
        if (captured)
        {
            m_nCaret = IndexFromX(event.m_x);
            // The selection spans anchor and caret in either order: anchor 5 dragged to 2 gives
            // 2..5 with the caret at 2.
            SetSelection(std::min(m_nCaret, m_nAnchor), std::max(m_nCaret, m_nAnchor));
            UpdateCaret(m_nCaret);
            m_pManager->RestartCaret();
        }
        break;
    case EVENT_LBUTTONUP:
        if (captured)
            m_pManager->ReleaseCapture();
        break;
    case EVENT_KEYDOWN:
        if (!captured && ProcessKey(0, event.m_nKey, event.m_nFlags))
            return true;
        break;
    case EVENT_CHAR:
        // Character records pass key -1, so a character below 32 falls through ProcessControlKey's
        // default case to the base class.
        if (!captured && ProcessKey(event.m_wChar, -1, event.m_nFlags))
            return true;
        break;
    case EVENT_CAPTURERELEASED:
    case EVENT_CAPTURECANCELLED:
        // The anchor returns to 0 when the drag ends by release or cancel.
        m_nAnchor = 0;
        break;
    case EVENT_SETFOCUS:
        UpdateCaret(m_nCaret);
        break;
    case EVENT_SETCURSOR:
        if (m_pManager)
            m_pManager->SetCursor(Graphics::CURSOR_TEXT);
        return true;
    default:
        break;
    }
    return CEditBase::OnEvent(event);
}

} // namespace Controls
} // namespace Engine
