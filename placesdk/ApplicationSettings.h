#pragma once
// Named, typed setting values. A setting type makes values of its kind; a value can be copied from
// another of the same kind and compared with it; a settings container holds at most one value per
// name, made by its factory, which also owns the memory the values live in (values are built in
// the factory's arena and only destroyed in place). The place documents' custom properties are the
// one use: PlaceSDK::CPlaceCustomPropertiesDescFactory is the factory (CustomDocProperty.h).

#include "engine/core/BlockArena.h"
#include "engine/core/Exception.h"
#include "engine/core/String.h"
#include "engine/reflection/Value.h"

#include <map>

namespace Engine
{

class IApplicationSettingValue
{
public:
    virtual ~IApplicationSettingValue() {}
    // Copies the contents of a value of the same kind.
    virtual void Assign(const IApplicationSettingValue& other) = 0;
    // Equal contents (a value of the same kind).
    virtual bool Equals(const IApplicationSettingValue& other) const = 0;
};

class IApplicationSettingType
{
public:
    // A new value of this type in the arena: the default contents for an empty initial value,
    // else the contents read out of it (the reflection layer's conversion errors propagate).
    virtual IApplicationSettingValue* CreateValue(CBlockArena& arena, const Reflection::CValue& initial) = 0;
    // Runs the type's text parser; its result goes to `result`.
    virtual void ParseValue(Reflection::CValue& result, const CString& text) = 0;

protected:
    ~IApplicationSettingType() = default;
};

class IApplicationSettingsProvider
{
public:
    // The value stored under the name; throws CException "Can't find setting named '%s'".
    virtual IApplicationSettingValue* GetSetting(const char* name) const = 0;
    virtual ~IApplicationSettingsProvider() {}
};

// At most one value per name. FACTORY provides CreateSettingValue (name) -> a new value of the
// name's declared type in its arena, and MergeSettingDesc (other factory, name).
template <class FACTORY>
class CApplicationSettings : public IApplicationSettingsProvider
{
public:
    typedef std::map<CString, IApplicationSettingValue*> CValues;

    explicit CApplicationSettings(FACTORY* factory) : m_pFactory(factory) {}
    ~CApplicationSettings() override { Clear(); }
    CApplicationSettings(const CApplicationSettings&) = delete;
    CApplicationSettings& operator=(const CApplicationSettings&) = delete;

    IApplicationSettingValue* GetSetting(const char* name) const override
    {
        IApplicationSettingValue* value = FindSetting(name);
        if (!value)
            throw CException("Can't find setting named '%s'", name ? name : "");
        return value;
    }
    // The value stored under the name, or null.
    IApplicationSettingValue* FindSetting(const char* name) const
    {
        auto found = m_Values.find(CString(name ? name : ""));
        return found == m_Values.end() ? nullptr : found->second;
    }
    // A new value of the name's declared type with the default contents; a name already stored
    // throws CException "Setting named '%s' has been already added".
    IApplicationSettingValue* AddSetting(const CString& name)
    {
        if (m_Values.count(name))
            throw CException("Setting named '%s' has been already added", name.GetString());
        IApplicationSettingValue* value = m_pFactory->CreateSettingValue(name);
        m_Values[name] = value;
        return value;
    }
    // Destroys every value in place (their memory stays in the factory's arena).
    void Clear()
    {
        CValues values;
        values.swap(m_Values);
        for (auto& entry : values)
            entry.second->~IApplicationSettingValue();
    }
    // This container's values become copies of the other's: cleared first, then for each value
    // the name's declaration is taken over from the other factory (which may refuse it), a value
    // is made here and given the other's contents. Copying a container onto itself changes nothing.
    void CopyFrom(const CApplicationSettings& other)
    {
        if (&other == this)
            return;
        Clear();
        for (const auto& entry : other.m_Values)
        {
            m_pFactory->MergeSettingDesc(*other.m_pFactory, entry.first);
            IApplicationSettingValue* value = m_pFactory->CreateSettingValue(entry.first);
            m_Values[entry.first] = value;
            value->Assign(*entry.second);
        }
    }

    const CValues& GetValues() const { return m_Values; }
    FACTORY* GetFactory() const { return m_pFactory; }

private:
    CValues m_Values;
    FACTORY* m_pFactory;
};

} // namespace Engine
