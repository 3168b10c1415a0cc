/*
 * Sizes the hint bubble around its text and places it next to a point. The setters, FitText and
 * PlaceAt find the button and the text control through RequireChild, which throws with the
 * layout's object name and the missing id instead of returning null. FitText grows the text
 * control to the measured text, then moves the button and the bubble's right and bottom edges by
 * the same amounts. PlaceAt moves the whole bubble next to a point, sets the mirror flags that
 * Draw reads and nudges the children down. Both move things relative to their current rectangles,
 * so PlaceAt's result depends on OnInitDialog and on any earlier FitText.
 */
#include "engine/controls/ControlsManager.h"
#include "engine/controls/Desktop.h"
#include "engine/controls/LocaleManager.h"
#include "engine/core/Exception.h"
#include "engine/core/String.h"
#include "engine/placefile/PlaceObjects.h"
#include "engine/sprites/SprFile.h"
#include "engine/sprites/TextRenderer.h"
#include "game/screens/LevelDlgs.h"

namespace
{
// The nine frame pieces by name, in the dialog's piece order.
const char* const TIP_SPRITE_NAMES[CGameHintDlg::TIP_PIECE_COUNT] = {
    "tip_left",  "tip_right",       "tip_left_top", "tip_top",   "tip_right_top",
    "tip_left_bottom", "tip_bottom", "tip_right_bottom", "tip_center",
};

// Shifts a control by dx, dy and keeps its size.
void MoveBy(Engine::Controls::CBaseControl& control, int dx, int dy)
{
    const Engine::Geometry::CRect& rect = control.GetWindowRect();
    control.MoveWindow(rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy);
}
} // namespace

void CGameHintDlg::OnInitDialog()
{
    CPuzzleDlg::OnInitDialog();
    // PlaceAt compares the current rectangle against this one, taken before FitText grows the
    // bubble.
    m_rcOriginal = GetWindowRect();
    // The bubble cannot work without its button: the throwing lookup names the missing id.
    m_nTextBottom = GetScreenRect().bottom - GetChildByID(BUTTON_ID)->GetScreenRect().bottom;
}

Engine::Controls::CBaseControl* CGameHintDlg::RequireChild(int id) const
{
    // Callers never test the result, because a missing child throws here rather than returning
    // null.
    Engine::ref_ptr<Engine::Controls::CBaseControl> child = FindChildByID(id);
    if (!child)
    {
        const Engine::Graphics::PlaceFile::CPlaceObject* object = GetPlaceObject();
        throw Engine::CException("CGameHintDlg : FAILED : The hint dialog '%s' has no control %d",
                                 object ? object->GetName().GetString() : "", id);
    }
    return child.Get();
}

void CGameHintDlg::SetTipSprites(Engine::Graphics::SprFile::CSprFile* sprites)
{
    // Both children are checked first, so a layout without them throws before any sprite is
    // stored.
    RequireChild(BUTTON_ID);
    RequireChild(TEXT_ID);
    // Piece i takes the sprite named TIP_SPRITE_NAMES[i], so the name table and ETipPiece must
    // stay in the same order.
    for (int piece = 0; piece < TIP_PIECE_COUNT; ++piece)
        m_pTipSprites[piece] = sprites->GetSprite(TIP_SPRITE_NAMES[piece]);
}

void CGameHintDlg::SetTextFont(Engine::Graphics::CFont* font)
{
    RequireChild(BUTTON_ID);
    RequireChild(TEXT_ID)->SetFont(font, false);
}

void CGameHintDlg::SetHintText(int hint, Engine::CLocaleManager* locale)
{
    RequireChild(BUTTON_ID);
    Engine::Controls::CBaseControl* text = RequireChild(TEXT_ID);
    Engine::CString id;
    // Hint 3 looks up the key "HINT3".
    id.AssignFormat("HINT%d", hint);
    text->SetText(locale->FindString(id.GetString()).GetString());
}

void CGameHintDlg::FitText()
{
    Engine::Controls::CBaseControl* button = RequireChild(BUTTON_ID);
    Engine::Controls::CBaseControl* text = RequireChild(TEXT_ID);

    Engine::Graphics::CTextRenderer renderer(GetManager()->GetGraphics());
    renderer.SetFont(text->GetFont().Get());
    float measuredWidth = 0.0f;
    float measuredHeight = 0.0f;
    const Engine::Geometry::CRect& client = text->GetClientRect();
    // The wrap width is the text's client width plus 12.
    renderer.MeasureTextUTF8(text->GetText().GetString(), static_cast<float>(client.right - client.left + 12),
                             measuredWidth, measuredHeight);
    const int w = static_cast<int>(measuredWidth);
    const int h = static_cast<int>(measuredHeight);

    const Engine::Geometry::CRect before = text->GetWindowRect();
    // Example: a 100 x 20 text window with 120 x 30 measured text gives dx = 136 - 100 = 36 and dy
    // = 51 - 20 = 31.
    const int dx = (w + 16) - (before.right - before.left);
    const int dy = (h + 21) - (before.bottom - before.top);
    // The text becomes w + 1 by h + 1 in size and is shifted 5 right and 10 down from where it
    // was.
    text->MoveWindow(before.left + 5, before.top + 10, before.left + w + 6, before.top + h + 11);
    MoveBy(*button, dx, dy);
    const Engine::Geometry::CRect& own = GetWindowRect();
    MoveWindow(own.left, own.top, own.right + dx, own.bottom + dy);
}

void CGameHintDlg::PlaceAt(int x, int y)
{
    Engine::Controls::CBaseControl* button = RequireChild(BUTTON_ID);
    Engine::Controls::CBaseControl* text = RequireChild(TEXT_ID);

    const Engine::Geometry::CRect desktop = GetManager()->GetDesktop()->GetClientRect();
    // A point in the right half sets mirror X, and a point in the upper half sets mirror Y.
    const bool right = x > (desktop.right - desktop.left) / 2;
    const bool top = y < (desktop.bottom - desktop.top) / 2;
    m_bMirrorX = right ? 1 : 0;
    m_bMirrorY = top ? 1 : 0;

    const Engine::Geometry::CRect rect = GetWindowRect();
    int dx = x;
    // Example: with both rectangles at left 0 and top 0, an original height of 100 and a current
    // rectangle of 236 x 131, the unmirrored bubble goes to (x, y - 31) to (x + 236, y + 100).
    // With mirror X, dx gains -236, so the right edge lands on x. With mirror Y, dy gains 131, so
    // the top lands on y + 100.
    int dy = y + (m_rcOriginal.bottom - m_rcOriginal.top) - (rect.bottom - rect.top);
    if (right)
        dx += rect.left - 2 * m_rcOriginal.left - rect.right;
    if (top)
        dy += rect.bottom - m_rcOriginal.top;
    MoveWindow(rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy);
    // Each call moves the children again from wherever they are now.
    if (top)
    {
        MoveBy(*button, 0, 10);
        MoveBy(*text, 0, 14);
    }
    else
        MoveBy(*button, 0, 2);
}
