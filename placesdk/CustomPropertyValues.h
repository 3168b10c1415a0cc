#pragma once
// The custom property values of one document, layer or object: at most one value per declared
// name of the owning document's declaration set, stored in the value chunk (0xCDCD) and copied
// between containers, also of different documents, by name.

#include "placesdk/ApplicationSettings.h"
#include "placesdk/CustomDocProperty.h"

#include <cstdint>

namespace Engine
{
class CArchive;
}

namespace PlaceSDK
{

constexpr uint32_t VALUE_CHUNK_ID = 0xCDCD;
constexpr uint32_t VALUE_CHUNK_VERSION = 0x101;

class CCustomPropertyValues
{
public:
    typedef Engine::CApplicationSettings<CPlaceCustomPropertiesDescFactory> CSettings;

    // Empty, bound to the document's declaration set.
    explicit CCustomPropertyValues(CCustomDocProperty* declarations);
    virtual ~CCustomPropertyValues();
    CCustomPropertyValues(const CCustomPropertyValues&) = delete;
    CCustomPropertyValues& operator=(const CCustomPropertyValues&) = delete;

    // The value stored under the name; throws Engine::CException "Can't find setting named '%s'"
    // when none is (declaring a name makes no value).
    IPlaceCustomPropertyValue* GetSetting(const char* name) const;
    // The value stored under the name, or null.
    IPlaceCustomPropertyValue* FindSetting(const char* name) const;
    // The value of the name as its value class, or null when none is stored or it is of another type.
    template <class T>
    CPlaceCustomPropertyValue<T>* FindValue(const char* name) const
    {
        return dynamic_cast<CPlaceCustomPropertyValue<T>*>(FindSetting(name));
    }
    // A new value with the declared type's default contents; throws "Setting named '%s' has been
    // already added" for a stored name and "Can't find setting named '%s'" for an undeclared one.
    IPlaceCustomPropertyValue* AddSetting(const char* name);
    // Destroys every value in place.
    void Clear() { m_Settings.Clear(); }
    // Cleared, then a copy of every value of the other container, each declaration taken over
    // into this document's declarations (CPlaceCustomPropertiesDescFactory::MergeSettingDesc).
    void CopyFrom(const CCustomPropertyValues& other) { m_Settings.CopyFrom(other.m_Settings); }
    // Writes the value chunk (archive in store mode) or reads it (after the document's declaration
    // chunk). Reading throws PlaceSDK::CPlaceException (no text) for another chunk id, with a message
    // for an identifier the declarations do not define, and "Setting named '%s' has been already
    // added" for a name met twice; the values read before a failure stay.
    void Serialize(Engine::CArchive& archive);

    int GetCount() const { return static_cast<int>(m_Settings.GetValues().size()); }
    const CSettings& GetSettings() const { return m_Settings; }
    CCustomDocProperty* GetDeclarations() const { return m_pDeclarations; }

private:
    CSettings m_Settings;
    CCustomDocProperty* m_pDeclarations;
};

} // namespace PlaceSDK
