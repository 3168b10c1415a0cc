/*
 * Defines the process-wide observer pointer, which is null while no observer is installed.
 */
#include "engine/core/NameObserver.h"

namespace Engine
{

namespace Detail
{
std::atomic<INameObserver*> g_pNameObserver{nullptr};
}

void SetNameObserver(INameObserver* observer) { Detail::g_pNameObserver.store(observer, std::memory_order_relaxed); }

} // namespace Engine
