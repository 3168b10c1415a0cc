#pragma once
// The fourteen custom property types of place and map documents. Each type is one type object
// (CPlaceCustomPropertyType<T>, T the value class), which makes value objects
// (CPlaceCustomPropertyValue<T>) in a declaration set's arena and parses text through the value
// class's reflection parser. A value copies, compares, formats (through the reflection formatter),
// boxes into a reflection value and reads or writes its archive form.
//
//   code  name                    value class                          archive form
//   0     "string"                Engine::CString                      string
//   1     "int"                   int32_t                              4 bytes
//   2     "float"                 float                                4 bytes
//   3     "bool"                  bool                                 1 byte
//   4     "control point"         Engine::Geometry::CVector2           x, y floats
//   5     "link"                  CPlaceCustomPropertyLink             id, count, ids
//   6     "color"                 Engine::CColor                       packed 32-bit colour
//   7     "enum"                  CPlaceCustomPropertyEnum             4 bytes
//   8     "flags"                 CPlaceCustomPropertyFlags            4 bytes
//   9     "place object"          CPlaceCustomPropertyObject           file, layer, count, names
//   10    "place layer"           CPlaceCustomPropertyLayer            file, layer
//   11    "place file"            CPlaceCustomPropertyFile             file
//   12    "place scene"           CPlaceCustomPropertyScene            file, scene
//   13    "place scene interval"  CPlaceCustomPropertySceneInterval    file, scene, interval
//
// Depends on the reflection layer (values, formatters, parsers) and the engine core (archive,
// colour, arena).

#include "engine/core/Color.h"
#include "engine/core/GeometryTypes.h"
#include "placesdk/ApplicationSettings.h"
#include "placesdk/CustomPropertyClasses.h"

#include <cstdint>
#include <new>
#include <type_traits>
#include <vector>

namespace Engine
{
class CArchive;
}

namespace PlaceSDK
{

enum ECustomPropertyTypeCode
{
    PROPERTY_STRING = 0,
    PROPERTY_INT = 1,
    PROPERTY_FLOAT = 2,
    PROPERTY_BOOL = 3,
    PROPERTY_CONTROL_POINT = 4,
    PROPERTY_LINK = 5,
    PROPERTY_COLOR = 6,
    PROPERTY_ENUM = 7,
    PROPERTY_FLAGS = 8,
    PROPERTY_PLACE_OBJECT = 9,
    PROPERTY_PLACE_LAYER = 10,
    PROPERTY_PLACE_FILE = 11,
    PROPERTY_PLACE_SCENE = 12,
    PROPERTY_PLACE_SCENE_INTERVAL = 13,
    PROPERTY_TYPE_COUNT = 14,
};

// Per value class: the default contents, the equality of two values and the archive form.
template <class T>
struct CPlaceCustomPropertyTraits;

#define PLACESDK_PROPERTY_TRAITS(TYPE, PLACE_SPECIFIC)                                                                 \
    template <>                                                                                                        \
    struct CPlaceCustomPropertyTraits<TYPE>                                                                            \
    {                                                                                                                  \
        static constexpr bool IS_PLACE_SPECIFIC = PLACE_SPECIFIC;                                                      \
        static TYPE Default();                                                                                         \
        static bool Equal(const TYPE& a, const TYPE& b);                                                               \
        static void Serialize(Engine::CArchive& archive, TYPE& value);                                                 \
    };
PLACESDK_PROPERTY_TRAITS(Engine::CString, false)
PLACESDK_PROPERTY_TRAITS(int32_t, false)
PLACESDK_PROPERTY_TRAITS(float, false)
PLACESDK_PROPERTY_TRAITS(bool, false)
PLACESDK_PROPERTY_TRAITS(Engine::Geometry::CVector2, false)
PLACESDK_PROPERTY_TRAITS(Engine::CColor, false)
PLACESDK_PROPERTY_TRAITS(CPlaceCustomPropertyLink, true)
PLACESDK_PROPERTY_TRAITS(CPlaceCustomPropertyEnum, true)
PLACESDK_PROPERTY_TRAITS(CPlaceCustomPropertyFlags, true)
PLACESDK_PROPERTY_TRAITS(CPlaceCustomPropertyObject, true)
PLACESDK_PROPERTY_TRAITS(CPlaceCustomPropertyLayer, true)
PLACESDK_PROPERTY_TRAITS(CPlaceCustomPropertyFile, true)
PLACESDK_PROPERTY_TRAITS(CPlaceCustomPropertyScene, true)
PLACESDK_PROPERTY_TRAITS(CPlaceCustomPropertySceneInterval, true)
#undef PLACESDK_PROPERTY_TRAITS

// -------------------------------------------------------------------------------------------------
// Values

class IPlaceCustomPropertyValue : public Engine::IApplicationSettingValue
{
public:
    // The reflection formatter of the value class applied to ToValue (the link has none and
    // throws the reflection layer's "Can't find formatter for type '%s'").
    virtual Engine::CString ToString() const = 0;
    // A reflection value holding a copy of the contents.
    virtual Engine::Reflection::CValue ToValue() const = 0;
    // Writes the contents into an archive in store mode, else reads them.
    virtual void Serialize(Engine::CArchive& archive) = 0;
};

template <class T>
class CPlaceCustomPropertyValueCommon : public IPlaceCustomPropertyValue
{
public:
    explicit CPlaceCustomPropertyValueCommon(const T& value) : m_Value(value) {}

    // A value of another class throws Engine::CException.
    void Assign(const Engine::IApplicationSettingValue& other) override { m_Value = Same(other).m_Value; }
    bool Equals(const Engine::IApplicationSettingValue& other) const override
    {
        return CPlaceCustomPropertyTraits<T>::Equal(m_Value, Same(other).m_Value);
    }
    Engine::CString ToString() const override;
    Engine::Reflection::CValue ToValue() const override { return Engine::Reflection::CValue(m_Value); }

    const T& GetValue() const { return m_Value; }
    T& GetValue() { return m_Value; }
    void SetValue(const T& value) { m_Value = value; }

protected:
    static const CPlaceCustomPropertyValueCommon& Same(const Engine::IApplicationSettingValue& other);

    T m_Value;
};

template <class T>
class CPlaceCustomPropertyValueCommonWithSerialize : public CPlaceCustomPropertyValueCommon<T>
{
public:
    using CPlaceCustomPropertyValueCommon<T>::CPlaceCustomPropertyValueCommon;
};

template <class T>
using CPlaceCustomPropertyValueBase =
    std::conditional_t<CPlaceCustomPropertyTraits<T>::IS_PLACE_SPECIFIC, CPlaceCustomPropertyValueCommonWithSerialize<T>,
                       CPlaceCustomPropertyValueCommon<T>>;

template <class T>
class CPlaceCustomPropertyValue final : public CPlaceCustomPropertyValueBase<T>
{
public:
    explicit CPlaceCustomPropertyValue(const T& value) : CPlaceCustomPropertyValueBase<T>(value) {}
    void Serialize(Engine::CArchive& archive) override { CPlaceCustomPropertyTraits<T>::Serialize(archive, this->m_Value); }
};

// -------------------------------------------------------------------------------------------------
// Types

class IPlaceCustomPropertyType : public Engine::IApplicationSettingType
{
public:
    // Code 1 and no name until a declaration set is constructed.
    int GetCode() const { return m_nCode; }
    const Engine::CString& GetName() const { return m_Name; }
    void SetCodeAndName(int code, const char* name)
    {
        m_nCode = code;
        m_Name = name;
    }

protected:
    ~IPlaceCustomPropertyType() = default;

private:
    int m_nCode = 1;
    Engine::CString m_Name;
};

template <class T>
class CPlaceCustomPropertyTypeCommon : public IPlaceCustomPropertyType
{
public:
    Engine::IApplicationSettingValue* CreateValue(Engine::CBlockArena& arena,
                                                  const Engine::Reflection::CValue& initial) override
    {
        const T contents = initial.IsEmpty() ? CPlaceCustomPropertyTraits<T>::Default() : initial.GetValue<T>();
        return new (arena.Allocate(sizeof(CPlaceCustomPropertyValue<T>))) CPlaceCustomPropertyValue<T>(contents);
    }
    void ParseValue(Engine::Reflection::CValue& result, const Engine::CString& text) override;

protected:
    ~CPlaceCustomPropertyTypeCommon() = default;
};

template <class T>
class CPlaceCustomPropertyType final : public CPlaceCustomPropertyTypeCommon<T>
{
public:
    // The one type object of the value class, made on the first call and kept for the process.
    static CPlaceCustomPropertyType* GetInstance();

private:
    CPlaceCustomPropertyType() = default;
    ~CPlaceCustomPropertyType() = default;
};

// The type object of every code, filled by each construction of a declaration set; null for a
// code outside 0..13.
IPlaceCustomPropertyType* FindPropertyTypeByCode(int code);
// Gives the fourteen type objects their codes and names and enters them in the code table.
void InitPropertyTypeTable();

// Splits a text at its colons into at least (or exactly) `required` components; an empty
// component or a wrong count throws Engine::Reflection::CTypeFormatException with the message
// "Custom property value parsing error '%s', empty components aren't allowed", "... found
// components : %d, required : %d" or "... found components : %d, required at least : %d".
std::vector<Engine::CString> SplitPropertyComponents(const Engine::CString& text, int required, bool exact);

} // namespace PlaceSDK
