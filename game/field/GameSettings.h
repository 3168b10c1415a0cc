#pragma once
// The game's named tuning values of "xml/game.xml": floats and integers kept in two maps keyed by
// name (compared exactly, byte by byte). Field objects that outlive a tick keep copies of it.
// Each setting the game reads has a range (FindSettingRange): the reader logs a value outside it
// and stores the nearest value inside.

#include "engine/core/String.h"

#include <map>

// The values a setting the game reads may take, and why. A float setting is written with a '.',
// the integer one without (the reader types a value by its text).
struct SSettingRange
{
    const char* m_pName;
    bool m_bInteger;
    double m_fMinimum;
    double m_fMaximum;
};

// The range of a setting the game reads; null for any other name.
const SSettingRange* FindSettingRange(const char* name);

class CGameSettings
{
public:
    // The float of that name; throws Engine::CException "Can't find setting '%s'" when absent.
    // With a source set, the line before names the file and what it holds under the name.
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

    // The file the values came from, as the file manager describes it ("'xml/game.xml' in folder
    // 'data'"); empty for settings made in memory.
    void SetSource(const Engine::CString& source) { m_sSource = source; }
    const Engine::CString& GetSource() const { return m_sSource; }

    std::map<Engine::CString, float> m_Floats;
    std::map<Engine::CString, int> m_Ints;

private:
    // Logs what the source holds under a name looked up in vain (when the source is known) and
    // throws the lookup's exception.
    [[noreturn]] void RefuseMissing(const char* name, bool integer) const;

    Engine::CString m_sSource;
};

// The factor a level scales a curve duration by: 1.0 with the first flag, else 0.5; doubled with
// the second.
double DurationFactor(bool first, bool second);
