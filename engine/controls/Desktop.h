#pragma once
// The root of a control tree, made by the controls manager over the whole screen. It answers
// every event, so nothing climbs above it, and asks for the arrow cursor.

#include "engine/controls/BaseControl.h"

namespace Engine
{
namespace Controls
{

class CDesktop : public CBaseControl
{
public:
    bool OnEvent(CControlEvent& event) override;
};

} // namespace Controls
} // namespace Engine
