/*
 * Draws the players list and makes its rows. The list draws its rows from the top row downward,
 * each in its own clip, and each row fills itself when selected, then writes its text in the
 * list's font.
 */
#include "game/screens/PlayersList.h"

#include "engine/controls/ControlsDrawContext.h"
#include "engine/sprites/Font.h"
#include "engine/sprites/TextRenderer.h"

void CPlayersList::Draw(Engine::Controls::CControlsDrawContext& context)
{
    if (GetRowCount() == 0)
        return;
    // The layout is recomputed before the row rectangles are read.
    RecalcLayout();
    const int clientHeight = m_rcClient.bottom - m_rcClient.top;
    const int first = GetTopRow();
    const int firstTop = TopEdge();
    int filled = 0;
    // Drawing stops once the drawn heights reach the client height, so the last row may extend
    // past the bottom edge.
    for (int i = first; i < GetRowCount() && filled < clientHeight; ++i)
    {
        CListItem* row = GetRow(i);
        const Engine::Geometry::CRect& rect = row->m_rcItem;
        // Each row's top is shifted up by TopEdge(), so the first drawn row is placed relative to
        // the scroll position.
        context.PushClip(rect.left, rect.top - firstTop, 0, 0, row->GetWidth(), row->GetHeight());
        row->Draw(context);
        context.PopClip();
        filled += row->GetHeight();
    }
}

Engine::Controls::CList::CListItem* CPlayersList::CreateItem()
{
    return new CPlayersListItem(this);
}

void CPlayersListItem::Draw(Engine::Controls::CControlsDrawContext& context)
{
    context.EnableAlphaBlend();
    if (m_pList->GetSelection() == this)
        context.FillRect(SELECTED_COLOR, 0.0f, 0.0f, float(GetWidth()), float(GetHeight()));
    Engine::ref_ptr<Engine::Graphics::CFont> font = m_pList->GetFont();
    // Without a font, a row shows only its selection fill.
    if (font)
    {
        Engine::Graphics::CTextRenderer& renderer = context.GetTextRenderer();
        renderer.SetFont(font.Get());
        renderer.SetColor(TEXT_COLOR);
        renderer.DrawTextUTF8(0.0f, 0.0f, m_strText.GetString(), m_strText.GetLength(), 0.0f, 0.0f, 1.0f, 1.0f, 0, 0);
    }
    context.Flush();
}
