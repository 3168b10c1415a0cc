#pragma once
// A control timer: the controls manager keeps a list of them and sends EVENT_TIMER to the timer's
// control once per interval (ControlsManager.cpp). A last tick of 0.0 means not started: the next
// update starts it, so writing 0 restarts a timer.

#include "engine/core/Referenced.h"

namespace Engine
{
namespace Controls
{

class CBaseControl;
class CControlsManager;

class CTimer : public CReferenced
{
public:
    CTimer(CControlsManager* manager, CBaseControl* control, double interval)
        : m_pManager(manager), m_pControl(control), m_dInterval(interval), m_dLastTime(0.0)
    {
    }
    ~CTimer() override;

    // When `time` has reached one interval after the last tick: the last tick becomes `time` and
    // the control receives EVENT_TIMER.
    void Tick(double time);

    CControlsManager* m_pManager;
    ref_ptr<CBaseControl> m_pControl;
    double m_dInterval;
    double m_dLastTime;
};

} // namespace Controls
} // namespace Engine
