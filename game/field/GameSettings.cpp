#include "game/field/GameSettings.h"

#include "engine/core/Exception.h"

namespace
{

template <class T>
T FindSetting(const std::map<Engine::CString, T>& values, const char* name)
{
    auto found = values.find(Engine::CString(name));
    if (found == values.end())
        throw Engine::CException("Can't find setting '%s'", name);
    return found->second;
}

} // namespace

float CGameSettings::GetFloat(const char* name) const
{
    return FindSetting(m_Floats, name);
}

int CGameSettings::GetInt(const char* name) const
{
    return FindSetting(m_Ints, name);
}

double DurationFactor(bool first, bool second)
{
    const double factor = first ? 1.0 : 0.5;
    return second ? factor * 2.0 : factor;
}
