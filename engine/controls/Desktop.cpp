/*
 * Root control that consumes every event and, when it has a manager, asks for the arrow cursor on
 * EVENT_SETCURSOR.
 */
#include "engine/controls/Desktop.h"

#include "engine/controls/ControlsManager.h"
#include "engine/graphics/Graphics.h"

namespace Engine
{
namespace Controls
{

bool CDesktop::OnEvent(CControlEvent& event)
{
    if (event.m_nKind == EVENT_SETCURSOR && m_pManager)
        m_pManager->SetCursor(Graphics::CURSOR_ARROW);
    return true;
}

} // namespace Controls
} // namespace Engine
