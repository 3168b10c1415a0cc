/*
 * Defines the defaults, equality and archive forms of the fourteen custom property value classes,
 * along with the shared template members of the value and type classes and a table that maps each
 * type code to its type object. It also provides the colon splitter that parsers use to break text
 * into components. A value's ToString and a type's ParseValue reach the value class's reflection
 * formatter and parser through TypeOf<T>. The type objects are singletons that live for the whole
 * process. FindPropertyTypeByCode only finds a type after InitPropertyTypeTable has run; before
 * that, every code yields null.
 */
#include "placesdk/CustomPropertyTypes.h"

#include "engine/core/Archive.h"
#include "engine/reflection/Exceptions.h"
#include "engine/reflection/Formatters.h"
#include "engine/reflection/TypeInfo.h"

#include <map>
#include <set>

namespace PlaceSDK
{

using Engine::CArchive;
using Engine::CString;

// -------------------------------------------------------------------------------------------------
// Defaults, equality and archive forms

CString CPlaceCustomPropertyTraits<CString>::Default()
{
    return CString();
}
bool CPlaceCustomPropertyTraits<CString>::Equal(const CString& a, const CString& b)
{
    return a == b;
}
void CPlaceCustomPropertyTraits<CString>::Serialize(CArchive& archive, CString& value)
{
    // One function serves both directions, and the archive's mode picks the branch, so composite
    // types that call it field by field read their fields back in the order they wrote them.
    if (archive.IsStoring())
        archive.WriteString(value);
    else
        archive.ReadString(value);
}

int32_t CPlaceCustomPropertyTraits<int32_t>::Default()
{
    return 0;
}
bool CPlaceCustomPropertyTraits<int32_t>::Equal(const int32_t& a, const int32_t& b)
{
    return a == b;
}
void CPlaceCustomPropertyTraits<int32_t>::Serialize(CArchive& archive, int32_t& value)
{
    // The signed value travels as its 32-bit pattern, so -1 is written as 0xFFFFFFFF and the cast
    // on load turns it back into -1.
    if (archive.IsStoring())
        archive.WriteDWord(static_cast<uint32_t>(value));
    else
        value = static_cast<int32_t>(archive.ReadDWord());
}

float CPlaceCustomPropertyTraits<float>::Default()
{
    return 0.0f;
}
bool CPlaceCustomPropertyTraits<float>::Equal(const float& a, const float& b)
{
    return a == b;
}
void CPlaceCustomPropertyTraits<float>::Serialize(CArchive& archive, float& value)
{
    if (archive.IsStoring())
        archive.WriteFloat(value);
    else
        value = archive.ReadFloat();
}

bool CPlaceCustomPropertyTraits<bool>::Default()
{
    return false;
}
bool CPlaceCustomPropertyTraits<bool>::Equal(const bool& a, const bool& b)
{
    return a == b;
}
void CPlaceCustomPropertyTraits<bool>::Serialize(CArchive& archive, bool& value)
{
    // A bool takes one byte in the archive, unlike the four-byte numeric forms.
    if (archive.IsStoring())
        archive.WriteBoolByte(value);
    else
        value = archive.ReadBoolByte();
}

Engine::Geometry::CVector2 CPlaceCustomPropertyTraits<Engine::Geometry::CVector2>::Default()
{
    return Engine::Geometry::CVector2(0.0f, 0.0f);
}
bool CPlaceCustomPropertyTraits<Engine::Geometry::CVector2>::Equal(const Engine::Geometry::CVector2& a,
                                                                  const Engine::Geometry::CVector2& b)
{
    return a.x == b.x && a.y == b.y;
}
void CPlaceCustomPropertyTraits<Engine::Geometry::CVector2>::Serialize(CArchive& archive,
                                                                      Engine::Geometry::CVector2& value)
{
    if (archive.IsStoring())
        archive.WriteVector2(value);
    else
        archive.ReadVector2(value);
}

Engine::CColor CPlaceCustomPropertyTraits<Engine::CColor>::Default()
{
    return Engine::CColor(0.0f, 0.0f, 0.0f, 0.0f);
}
bool CPlaceCustomPropertyTraits<Engine::CColor>::Equal(const Engine::CColor& a, const Engine::CColor& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
void CPlaceCustomPropertyTraits<Engine::CColor>::Serialize(CArchive& archive, Engine::CColor& value)
{
    // The archive holds one dword produced by PackRGBA, and loading rebuilds the colour from that
    // dword through CColorFromPacked instead of reading four floats.
    if (archive.IsStoring())
        archive.WriteDWord(value.PackRGBA());
    else
        value = Engine::CColorFromPacked(archive.ReadDWord());
}

CPlaceCustomPropertyLink CPlaceCustomPropertyTraits<CPlaceCustomPropertyLink>::Default()
{
    return CPlaceCustomPropertyLink();
}
bool CPlaceCustomPropertyTraits<CPlaceCustomPropertyLink>::Equal(const CPlaceCustomPropertyLink&,
                                                                 const CPlaceCustomPropertyLink&)
{
    return false;
}
void CPlaceCustomPropertyTraits<CPlaceCustomPropertyLink>::Serialize(CArchive& archive, CPlaceCustomPropertyLink& value)
{
    if (archive.IsStoring())
    {
        // Layout: the link's own id, then the count, then each id, one dword apiece; the count is
        // the vector size, so a load knows exactly how many dwords follow.
        archive.WriteDWord(static_cast<uint32_t>(value.m_nID));
        archive.WriteDWord(static_cast<uint32_t>(value.m_IDs.size()));
        for (int32_t id : value.m_IDs)
            archive.WriteDWord(static_cast<uint32_t>(id));
        return;
    }
    value.m_nID = static_cast<int32_t>(archive.ReadDWord());
    const uint32_t count = archive.ReadDWord();
    // Repeated identifiers collapse to their first appearance.
    std::set<int32_t> held(value.m_IDs.begin(), value.m_IDs.end());
    // The set starts with the ids already in m_IDs, so loading into a non-empty link only appends
    // new ones. For example, m_IDs {4} with stored ids 4, 7, 7 ends as {4, 7}. Each stored dword
    // is still read even when it is skipped, which keeps the archive position in step.
    for (uint32_t i = 0; i < count; ++i)
    {
        const int32_t id = static_cast<int32_t>(archive.ReadDWord());
        if (held.insert(id).second)
            value.m_IDs.push_back(id);
    }
}

CPlaceCustomPropertyEnum CPlaceCustomPropertyTraits<CPlaceCustomPropertyEnum>::Default()
{
    return CPlaceCustomPropertyEnum();
}
bool CPlaceCustomPropertyTraits<CPlaceCustomPropertyEnum>::Equal(const CPlaceCustomPropertyEnum& a,
                                                                 const CPlaceCustomPropertyEnum& b)
{
    return a == b;
}
void CPlaceCustomPropertyTraits<CPlaceCustomPropertyEnum>::Serialize(CArchive& archive, CPlaceCustomPropertyEnum& value)
{
    // The index is stored through an unsigned cast and read back into the signed field, so
    // negative indices round-trip bit for bit.
    if (archive.IsStoring())
        archive.WriteDWord(static_cast<uint32_t>(value.m_nIndex));
    else
        value.m_nIndex = static_cast<int32_t>(archive.ReadDWord());
}

CPlaceCustomPropertyFlags CPlaceCustomPropertyTraits<CPlaceCustomPropertyFlags>::Default()
{
    return CPlaceCustomPropertyFlags();
}
bool CPlaceCustomPropertyTraits<CPlaceCustomPropertyFlags>::Equal(const CPlaceCustomPropertyFlags& a,
                                                                  const CPlaceCustomPropertyFlags& b)
{
    return a == b;
}
void CPlaceCustomPropertyTraits<CPlaceCustomPropertyFlags>::Serialize(CArchive& archive,
                                                                      CPlaceCustomPropertyFlags& value)
{
    // The flag bits are already unsigned, so no cast is needed in either direction.
    if (archive.IsStoring())
        archive.WriteDWord(value.m_nBits);
    else
        value.m_nBits = archive.ReadDWord();
}

CPlaceCustomPropertyObject CPlaceCustomPropertyTraits<CPlaceCustomPropertyObject>::Default()
{
    return CPlaceCustomPropertyObject();
}
bool CPlaceCustomPropertyTraits<CPlaceCustomPropertyObject>::Equal(const CPlaceCustomPropertyObject& a,
                                                                   const CPlaceCustomPropertyObject& b)
{
    return a == b;
}
void CPlaceCustomPropertyTraits<CPlaceCustomPropertyObject>::Serialize(CArchive& archive,
                                                                       CPlaceCustomPropertyObject& value)
{
    if (archive.IsStoring())
    {
        archive.WriteString(value.m_FileName);
        archive.WriteString(value.m_LayerName);
        // Layout: file, layer, then the name count followed by that many strings.
        archive.WriteDWord(static_cast<uint32_t>(value.m_ObjectNames.size()));
        for (const CString& name : value.m_ObjectNames)
            archive.WriteString(name);
        return;
    }
    archive.ReadString(value.m_FileName);
    archive.ReadString(value.m_LayerName);
    const uint32_t count = archive.ReadDWord();
    // Loaded names are pushed after whatever m_ObjectNames already holds.
    for (uint32_t i = 0; i < count; ++i)
    {
        CString name;
        archive.ReadString(name);
        value.m_ObjectNames.push_back(name);
    }
}

CPlaceCustomPropertyLayer CPlaceCustomPropertyTraits<CPlaceCustomPropertyLayer>::Default()
{
    return CPlaceCustomPropertyLayer();
}
bool CPlaceCustomPropertyTraits<CPlaceCustomPropertyLayer>::Equal(const CPlaceCustomPropertyLayer& a,
                                                                  const CPlaceCustomPropertyLayer& b)
{
    return a == b;
}
void CPlaceCustomPropertyTraits<CPlaceCustomPropertyLayer>::Serialize(CArchive& archive,
                                                                      CPlaceCustomPropertyLayer& value)
{
    // The archive form is the file name followed by the layer name, each in the string form.
    CPlaceCustomPropertyTraits<CString>::Serialize(archive, value.m_FileName);
    CPlaceCustomPropertyTraits<CString>::Serialize(archive, value.m_LayerName);
}

CPlaceCustomPropertyFile CPlaceCustomPropertyTraits<CPlaceCustomPropertyFile>::Default()
{
    return CPlaceCustomPropertyFile();
}
bool CPlaceCustomPropertyTraits<CPlaceCustomPropertyFile>::Equal(const CPlaceCustomPropertyFile& a,
                                                                 const CPlaceCustomPropertyFile& b)
{
    return a == b;
}
void CPlaceCustomPropertyTraits<CPlaceCustomPropertyFile>::Serialize(CArchive& archive, CPlaceCustomPropertyFile& value)
{
    CPlaceCustomPropertyTraits<CString>::Serialize(archive, value.m_FileName);
}

CPlaceCustomPropertyScene CPlaceCustomPropertyTraits<CPlaceCustomPropertyScene>::Default()
{
    return CPlaceCustomPropertyScene();
}
bool CPlaceCustomPropertyTraits<CPlaceCustomPropertyScene>::Equal(const CPlaceCustomPropertyScene& a,
                                                                  const CPlaceCustomPropertyScene& b)
{
    return a == b;
}
void CPlaceCustomPropertyTraits<CPlaceCustomPropertyScene>::Serialize(CArchive& archive,
                                                                      CPlaceCustomPropertyScene& value)
{
    CPlaceCustomPropertyTraits<CString>::Serialize(archive, value.m_FileName);
    CPlaceCustomPropertyTraits<CString>::Serialize(archive, value.m_SceneName);
}

CPlaceCustomPropertySceneInterval CPlaceCustomPropertyTraits<CPlaceCustomPropertySceneInterval>::Default()
{
    return CPlaceCustomPropertySceneInterval();
}
bool CPlaceCustomPropertyTraits<CPlaceCustomPropertySceneInterval>::Equal(const CPlaceCustomPropertySceneInterval& a,
                                                                          const CPlaceCustomPropertySceneInterval& b)
{
    return a == b;
}
void CPlaceCustomPropertyTraits<CPlaceCustomPropertySceneInterval>::Serialize(CArchive& archive,
                                                                              CPlaceCustomPropertySceneInterval& value)
{
    // Field order is file, scene, interval; storing and loading follow the same sequence.
    CPlaceCustomPropertyTraits<CString>::Serialize(archive, value.m_FileName);
    CPlaceCustomPropertyTraits<CString>::Serialize(archive, value.m_SceneName);
    CPlaceCustomPropertyTraits<CString>::Serialize(archive, value.m_IntervalName);
}

// -------------------------------------------------------------------------------------------------
// Values and types

template <class T>
const CPlaceCustomPropertyValueCommon<T>& CPlaceCustomPropertyValueCommon<T>::Same(
    const Engine::IApplicationSettingValue& other)
{
    // The cast only succeeds for a value of the same T, so Assign and Equals both refuse a value
    // of another property type by throwing before they touch any contents.
    const auto* same = dynamic_cast<const CPlaceCustomPropertyValueCommon*>(&other);
    if (!same)
        throw Engine::CException("PlaceSDK::CPlaceCustomPropertyValue : FAILED : Values of different property types");
    return *same;
}

template <class T>
CString CPlaceCustomPropertyValueCommon<T>::ToString() const
{
    // The contents are formatted from a boxed copy made by ToValue, so the value class needs a
    // formatter registered with the reflection layer.
    CString text;
    Engine::Reflection::TypeOf<T>()->GetFormatter()->Format(text, ToValue());
    return text;
}

template <class T>
void CPlaceCustomPropertyTypeCommon<T>::ParseValue(Engine::Reflection::CValue& result, const CString& text)
{
    // The parser writes straight into the caller's CValue, and any format exception it throws
    // propagates unchanged.
    Engine::Reflection::TypeOf<T>()->GetParser()->Parse(result, text);
}

// The function-local static is initialised only on the first call, so every caller for a given T
// receives the same object.
template <class T>
CPlaceCustomPropertyType<T>* CPlaceCustomPropertyType<T>::GetInstance()
{
    // Never destroyed: values made by it may live as long as the program.
    static CPlaceCustomPropertyType* s_pInstance = new CPlaceCustomPropertyType();
    return s_pInstance;
}

// The out-of-line template members are defined only in this file, so each value class is
// explicitly instantiated here; a value class left out of this list would not link.
#define PLACESDK_INSTANTIATE(TYPE)                                                                                     \
    template class CPlaceCustomPropertyValueCommon<TYPE>;                                                              \
    template class CPlaceCustomPropertyTypeCommon<TYPE>;                                                               \
    template class CPlaceCustomPropertyType<TYPE>;
PLACESDK_INSTANTIATE(CString)
PLACESDK_INSTANTIATE(int32_t)
PLACESDK_INSTANTIATE(float)
PLACESDK_INSTANTIATE(bool)
PLACESDK_INSTANTIATE(Engine::Geometry::CVector2)
PLACESDK_INSTANTIATE(Engine::CColor)
PLACESDK_INSTANTIATE(CPlaceCustomPropertyLink)
PLACESDK_INSTANTIATE(CPlaceCustomPropertyEnum)
PLACESDK_INSTANTIATE(CPlaceCustomPropertyFlags)
PLACESDK_INSTANTIATE(CPlaceCustomPropertyObject)
PLACESDK_INSTANTIATE(CPlaceCustomPropertyLayer)
PLACESDK_INSTANTIATE(CPlaceCustomPropertyFile)
PLACESDK_INSTANTIATE(CPlaceCustomPropertyScene)
PLACESDK_INSTANTIATE(CPlaceCustomPropertySceneInterval)
#undef PLACESDK_INSTANTIATE

namespace
{
// Keeping the map in a function-local static means it exists on first use, whatever order other
// static objects are initialised in.
std::map<int, IPlaceCustomPropertyType*>& TypesByCode()
{
    static std::map<int, IPlaceCustomPropertyType*> s_Types;
    return s_Types;
}

template <class T>
void EnterType(int code, const char* name)
{
    // The code and name are written onto the shared singleton and the map entry is set by
    // assignment, so running the initialisation again writes the same pairs over themselves.
    IPlaceCustomPropertyType* type = CPlaceCustomPropertyType<T>::GetInstance();
    type->SetCodeAndName(code, name);
    TypesByCode()[code] = type;
}
} // namespace

void InitPropertyTypeTable()
{
    // The map is keyed by code, so the call order here does not matter; each of the codes 0 to 13
    // is entered exactly once.
    EnterType<int32_t>(PROPERTY_INT, "int");
    EnterType<float>(PROPERTY_FLOAT, "float");
    EnterType<Engine::Geometry::CVector2>(PROPERTY_CONTROL_POINT, "control point");
    EnterType<bool>(PROPERTY_BOOL, "bool");
    EnterType<Engine::CColor>(PROPERTY_COLOR, "color");
    EnterType<CString>(PROPERTY_STRING, "string");
    EnterType<CPlaceCustomPropertyLink>(PROPERTY_LINK, "link");
    EnterType<CPlaceCustomPropertyEnum>(PROPERTY_ENUM, "enum");
    EnterType<CPlaceCustomPropertyFlags>(PROPERTY_FLAGS, "flags");
    EnterType<CPlaceCustomPropertyFile>(PROPERTY_PLACE_FILE, "place file");
    EnterType<CPlaceCustomPropertyLayer>(PROPERTY_PLACE_LAYER, "place layer");
    EnterType<CPlaceCustomPropertyObject>(PROPERTY_PLACE_OBJECT, "place object");
    EnterType<CPlaceCustomPropertyScene>(PROPERTY_PLACE_SCENE, "place scene");
    EnterType<CPlaceCustomPropertySceneInterval>(PROPERTY_PLACE_SCENE_INTERVAL, "place scene interval");
}

IPlaceCustomPropertyType* FindPropertyTypeByCode(int code)
{
    // A code that was never entered, or any code before InitPropertyTypeTable runs, takes the
    // end() branch and returns nullptr.
    const auto& types = TypesByCode();
    auto found = types.find(code);
    return found == types.end() ? nullptr : found->second;
}

namespace
{
// The reflection layer's format error, carrying a message.
[[noreturn]] void ThrowFormatError(const CString& message)
{
    // The reflection exception is default-constructed, its CException part is overwritten with one
    // that carries the message, and the exception is then thrown by value.
    Engine::Reflection::CTypeFormatException error;
    static_cast<Engine::CException&>(error) = Engine::CException(message);
    throw error;
}
} // namespace

std::vector<CString> SplitPropertyComponents(const CString& text, int required, bool exact)
{
    std::vector<CString> components;
    CString current;
    const int length = text.GetLength();
    // The loop runs one step past the last character, so the end of the text acts as a final
    // separator and flushes the last component.
    for (int i = 0; i <= length; ++i)
    {
        if (i < length && text[i] != ':')
        {
            current += text[i];
            continue;
        }
        // Leading, trailing and doubled colons all yield an empty component and throw, as does
        // empty text. For example, "f::x" throws at the second colon and "f:" throws at the end.
        if (current.IsEmpty())
            ThrowFormatError(CString::Format(
                "Custom property value parsing error '%s', empty components aren't allowed", text.GetString()));
        components.push_back(current);
        current.Empty();
    }
    const int found = static_cast<int>(components.size());
    // With exact set the count must match. Otherwise it is a minimum: with required 3, "f:l" (2
    // components) throws, while "f:l:a:b" returns 4 components.
    if (exact && found != required)
        ThrowFormatError(CString::Format("Custom property value parsing error '%s', found components : %d, required : %d",
                                         text.GetString(), found, required));
    if (!exact && found < required)
        ThrowFormatError(
            CString::Format("Custom property value parsing error '%s', found components : %d, required at least : %d",
                            text.GetString(), found, required));
    return components;
}

} // namespace PlaceSDK
