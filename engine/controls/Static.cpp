/*
 * Draws a static control: first its place object's sprite, at the frame GetPictureFrame picks,
 * then its text over the client rectangle. The text uses layout flags that GetTextLayout derives
 * from the style word. ReadStyle adds the alignment keywords after the base control's keywords.
 * OnEvent turns away focus events before the base control sees them.
 */
#include "engine/controls/Static.h"

#include "engine/controls/ControlsDrawContext.h"
#include "engine/placefile/PlaceObjects.h"
#include "engine/sprites/Font.h"
#include "engine/sprites/TextRenderer.h"

#include <iterator>

namespace Engine
{
namespace Controls
{

namespace
{
// The keywords of the alignment bits, in the order they are read.
constexpr SStyleKeyword STATIC_KEYWORDS[] = {
    {"middle", STATIC_MIDDLE}, {"top", STATIC_TOP},       {"left", STATIC_LEFT},
    {"right", STATIC_RIGHT},   {"bottom", STATIC_BOTTOM}, {"wordwrap", STATIC_WORDWRAP},
};
} // namespace

// Text starts as opaque black in the packed form, with alpha in the top byte. An m_nFrame of -1
// leaves the sprite at its own frame.
CStatic::CStatic() : m_dwTextColor(0xFF000000u), m_nFrame(-1) {}

void CStatic::ReadStyle()
{
    CBaseControl::ReadStyle();
    ReadStyleKeywords(STATIC_KEYWORDS, std::size(STATIC_KEYWORDS));
}

uint32_t CStatic::GetTextLayout(uint32_t style)
{
    uint32_t layout = 0;
    // No vertical bit gives TEXT_VCENTER and STATIC_BOTTOM alone gives TEXT_BOTTOM. STATIC_TOP
    // alone, or both bits together, add no vertical flag.
    const uint32_t vertical = style & (STATIC_TOP | STATIC_BOTTOM);
    if (vertical == 0)
        layout |= Graphics::TEXT_VCENTER;
    else if (vertical == STATIC_BOTTOM)
        layout |= Graphics::TEXT_BOTTOM;
    // Only a single horizontal bit, or none, selects a flag. For example, 0x12 (BOTTOM and
    // WORDWRAP) gives TEXT_BOTTOM, TEXT_CENTER and TEXT_WORD_WRAP. STATIC_LEFT, or two horizontal
    // bits together, add nothing.
    switch (style & (STATIC_LEFT | STATIC_RIGHT | STATIC_MIDDLE))
    {
    case 0:
        layout |= Graphics::TEXT_CENTER;
        break;
    case STATIC_RIGHT:
        layout |= Graphics::TEXT_RIGHT;
        break;
    case STATIC_MIDDLE:
        layout |= Graphics::TEXT_JUSTIFY;
        break;
    default:
        break;
    }
    if (style & STATIC_WORDWRAP)
        layout |= Graphics::TEXT_WORD_WRAP;
    return layout;
}

int CStatic::GetPictureFrame(int frameCount) const
{
    if (m_nFrame < 0)
        return -1;
    if (m_nFrame < frameCount)
        return m_nFrame;
    // Example: an m_nFrame of 5 on a three-frame sprite gives frame 2.
    return frameCount > 0 ? frameCount - 1 : 0;
}

void CStatic::Draw(CControlsDrawContext& context)
{
    if (Graphics::PlaceFile::CPlaceSpriteObject* picture = GetPlaceSpriteObject())
    {
        context.EnableAlphaBlend();
        Graphics::CSprite* sprite = picture->GetSprite();
        const int frame = GetPictureFrame(sprite->GetFrameCount());
        if (frame >= 0)
            sprite->SetFrame(frame);
        context.DrawPlaceObject(*picture, 0, 0, 1.0f);
        // The picture is flushed before the text is queued, so the picture's draw is submitted
        // first.
        context.Flush();
    }
    ref_ptr<Graphics::CFont> font = GetFont();
    if (!font)
        return;
    context.EnableAlphaBlend();
    // The text box starts at the client origin and spans the client rectangle's width and height.
    context.DrawText(font.Get(), GetTextW(), 0.0f, 0.0f, float(m_rcClient.right - m_rcClient.left),
                     float(m_rcClient.bottom - m_rcClient.top), m_dwTextColor, GetTextLayout(m_dwStyle));
    context.Flush();
}

bool CStatic::OnEvent(CControlEvent& event)
{
    if (event.m_nKind == EVENT_SETFOCUS)
        return false;
    return CBaseControl::OnEvent(event);
}

} // namespace Controls
} // namespace Engine
