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
    // A contribution is a set of declarations: adding it again to its stage changes nothing (the
    // program's list may already hold what the engine's entry point adds beside it). Running it
    // twice would declare its types afresh while the name index kept the first records, so
    // objects created by class name would no longer convert to the types' current pointers.
    for (int other = 0; other < REGISTRATION_STAGE_COUNT; ++other)
        for (int i = 0; i < m_nCounts[other]; ++i)
        {
            if (m_Functions[other][i] != function)
                continue;
            if (other == stage)
                return *this;
            throw CException("CRegistrationList::Add(...) : FAILED : Registration already added to stage %d, "
                             "not also to stage %d",
                             other, static_cast<int>(stage));
        }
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
