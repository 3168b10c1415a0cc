#include "engine/reflection/Registration.h"

#include "engine/core/Color.h"
#include "engine/core/Exception.h"

namespace Engine
{
namespace Reflection
{

namespace
{
bool g_bRegistered = false;
}

CRegistrationList::CRegistrationList() : m_Functions{}, m_nCounts{} {}

CRegistrationList& CRegistrationList::Add(ERegistrationStage stage, RegistrationFunction function)
{
    if (stage < 0 || stage >= REGISTRATION_STAGE_COUNT || !function)
        throw CException("CRegistrationList::Add(...) : FAILED : Bad registration stage %d", static_cast<int>(stage));
    if (m_nCounts[stage] >= MAX_FUNCTIONS)
        throw CException("CRegistrationList::Add(...) : FAILED : Too many registrations in stage %d",
                         static_cast<int>(stage));
    m_Functions[stage][m_nCounts[stage]++] = function;
    return *this;
}

void CRegistrationList::Run() const
{
    for (int stage = 0; stage < REGISTRATION_STAGE_COUNT; ++stage)
    {
        if (stage == REGISTRATION_CORE_TYPES)
            RegisterCoreTypes();
        for (int i = 0; i < m_nCounts[stage]; ++i)
            m_Functions[stage][i]();
    }
}

bool RegisterAll(const CRegistrationList& contributions)
{
    if (g_bRegistered)
        return false;
    g_bRegistered = true;
    contributions.Run();
    return true;
}

bool IsRegistered()
{
    return g_bRegistered;
}

void RegisterCoreTypes()
{
    RegisterReferencedType();
    RegisterColorType();
    CColor::InitModulationTable();
    RegisterGeometryTypes();
    RegisterBuiltinTypes();
}

} // namespace Reflection
} // namespace Engine
