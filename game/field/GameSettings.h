#pragma once
// The game's named tuning values of "xml/game.xml": floats and integers kept in two maps keyed by
// name (compared exactly, byte by byte). Field objects that outlive a tick keep copies of it.

#include "engine/core/String.h"

#include <map>

class CGameSettings
{
public:
    // The float of that name; throws Engine::CException "Can't find setting '%s'" when absent.
    float GetFloat(const char* name) const;
    // The integer of that name; the same exception when absent.
    int GetInt(const char* name) const;
    // The integer "fall_new_items", the only integer setting the field reads.
    int GetFallNewItems() const { return GetInt("fall_new_items"); }

    // Store a value unless the name already has one of its kind: the first value of a name wins.
    // True when the value was stored.
    bool InsertFloat(const char* name, float value) { return m_Floats.emplace(Engine::CString(name), value).second; }
    bool InsertInt(const char* name, int value) { return m_Ints.emplace(Engine::CString(name), value).second; }

    const std::map<Engine::CString, float>& GetFloats() const { return m_Floats; }
    const std::map<Engine::CString, int>& GetInts() const { return m_Ints; }

    std::map<Engine::CString, float> m_Floats;
    std::map<Engine::CString, int> m_Ints;
};

// The factor a level scales a curve duration by: 1.0 with the first flag, else 0.5; doubled with
// the second.
double DurationFactor(bool first, bool second);
