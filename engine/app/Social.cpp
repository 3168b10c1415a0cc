/*
 * Gives the void social service its one non-empty call: event 0 to the application.
 */
#include "engine/app/Social.h"

#include "engine/app/StdApplication.h"

namespace Engine
{
namespace Social
{

void CVoidSocial::RaisePendingEvent()
{
    if (m_pApplication)
        m_pApplication->OnSocialEvent(0);
}

} // namespace Social
} // namespace Engine
