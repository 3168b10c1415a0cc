/*
 * Adds the game's sounds and state frames to the engine button. The mouse handlers play a common
 * sound and then pass on to CButton, unless the button ignores input. Draw picks the picture frame
 * that matches the state, then draws the centred text over it.
 */
#include "game/screens/PuzzleButton.h"

#include "engine/controls/ControlsDrawContext.h"
#include "engine/controls/ControlsManager.h"
#include "engine/graphics/Graphics.h"
#include "engine/placefile/PlaceObjects.h"
#include "engine/sound/SampleBank.h"
#include "engine/sprites/Font.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/TextRenderer.h"
#include "game/screens/GameApplication.h"

using Engine::Controls::STYLE_CHECKED;
using Engine::Controls::STYLE_DISABLED;
using Engine::Controls::STYLE_VISIBLE;

bool CPuzzleButton::IgnoresInput() const
{
    return IsInactive() || !HasStyle(STYLE_VISIBLE);
}

void CPuzzleButton::PlayCommonSound(const char* id)
{
    // Without an application or a common sound part, the button stays silent and works as before.
    CGameApplication* application = CGameApplication::FromControl(*this);
    if (!application)
        return;
    Engine::ref_ptr<Engine::Sound::CSampleBankPart> part = application->GetCommonSoundPart();
    if (part)
        part->PlayFX(id);
}

bool CPuzzleButton::OnLButtonDown(int x, int y, int flags, int hitCode)
{
    // The base handler is not called here, so an inactive or hidden button does not take the
    // press.
    if (IgnoresInput())
        return false;
    // The sound plays before the base handler runs.
    PlayCommonSound(PRESS_SOUND);
    return CButton::OnLButtonDown(x, y, flags, hitCode);
}

bool CPuzzleButton::OnMouseEnter()
{
    if (IgnoresInput())
        return false;
    PlayCommonSound(HOVER_SOUND);
    return CButton::OnMouseEnter();
}

int CPuzzleButton::GetStateFrame(int frameCount) const
{
    // The order of the tests sets precedence: disabled over pressed or checked, and pressed or
    // checked over hover.
    int frame = FRAME_NORMAL;
    if (HasStyle(STYLE_DISABLED))
        frame = FRAME_DISABLED;
    else if (IsPressed() || (IsTwoState() && HasStyle(STYLE_CHECKED)))
        frame = FRAME_PRESSED;
    else if (IsMouseOver() && !IsInactive())
        frame = FRAME_HOVER;
    // A picture with fewer frames falls back to frame 0: a disabled button (frame 3) with a
    // two-frame picture shows frame 0.
    return frame < frameCount ? frame : FRAME_NORMAL;
}

void CPuzzleButton::Draw(Engine::Controls::CControlsDrawContext& context)
{
    Engine::Graphics::PlaceFile::CPlaceSpriteObject* picture = GetPlaceSpriteObject();
    // A button without a sprite picture draws nothing, not even its text.
    if (!picture)
        return;
    Engine::Graphics::CSprite* sprite = picture->GetSprite();
    sprite->SetFrame(GetStateFrame(sprite->GetFrameCount()));
    context.EnableAlphaBlend();
    context.DrawPlaceObject(*picture, 0, 0, 1.0f);
    context.Flush();
    const Engine::CWideString& text = GetTextW();
    Engine::ref_ptr<Engine::Graphics::CFont> font = GetFont();
    if (text.GetLength() == 0 || !font)
        return;
    const int width = m_rcClient.right - m_rcClient.left;
    const int height = m_rcClient.bottom - m_rcClient.top;
    Engine::Graphics::CTextRenderer& renderer = context.GetTextRenderer();
    renderer.SetFont(font.Get());
    // The vertical offset uses integer halving: a height of 40 and a line height of 15 give 12,
    // not 12.5.
    renderer.DrawTextCentered(text.GetString(), 0.0f, float((height - font->GetLineHeight()) / 2), float(width));
    context.Flush();
}
