/*
 * Finds the controls' input source by casting the graphics object's application to the interface;
 * a null graphics object or an application that does not implement it gives null.
 */
#include "engine/controls/InputSource.h"

#include "engine/graphics/ApplicationEvents.h"
#include "engine/graphics/Graphics.h"

namespace Engine
{
namespace Controls
{

IControlsInputSource::~IControlsInputSource() = default;

IControlsInputSource* FindInputSource(const Graphics::CGraphics* graphics)
{
    if (!graphics)
        return nullptr;
    return dynamic_cast<IControlsInputSource*>(graphics->GetApplication());
}

} // namespace Controls
} // namespace Engine
