/*
 * Sends the null writer's tick, before-tick, after-tick and render calls straight to the
 * application's own handlers, so a frame runs as it would with no writer between them.
 */
#include "engine/app/StdApplicationDemo.h"

#include "engine/app/StdApplication.h"

namespace Engine
{

void CStdApplicationDemoNullWriter::Tick(double time, double elapsed)
{
    m_pApplication->OnTick(time, elapsed);
}

void CStdApplicationDemoNullWriter::BeforeTicks(double time, double elapsed)
{
    m_pApplication->OnBeforeTicks(time, elapsed);
}

void CStdApplicationDemoNullWriter::AfterTicks(double time, double elapsed)
{
    m_pApplication->OnAfterTicks(time, elapsed);
}

bool CStdApplicationDemoNullWriter::Render()
{
    return m_pApplication->RenderFrame();
}

} // namespace Engine
