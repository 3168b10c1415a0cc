/*
 * Registers the place-specific value classes with the reflection registry and implements their
 * text forms. Every registered class goes through the same registration chain, differing only in
 * its formatter and parser, and the link class is not registered at all. Path-like values are
 * written as their fields joined by ':' and parsed by splitting the text into components. A file
 * value's text is its name unchanged. The enum and flags parsers store a number rather than an
 * object of their class.
 */
#include "placesdk/CustomPropertyReflection.h"

#include "engine/core/TextScan.h"
#include "engine/reflection/Reflector.h"
#include "placesdk/CustomPropertyClasses.h"
#include "placesdk/CustomPropertyTypes.h"

namespace PlaceSDK
{

using Engine::CString;
using Engine::Reflection::CTypeFormatException;
using Engine::Reflection::CValue;

namespace
{
// Every value class goes through this one chain, so a change here applies to all seven registered
// classes.
template <class X, class FORMATTER, class PARSER>
void DeclareValueType(const char* declaredName)
{
    using namespace Engine::Reflection;
    Declare<X>(declaredName)
        .template Comparator<CPartialOrderComparator<X>>()
        .template Calculator<CVoidCalculator<X>>()
        .template Formatter<FORMATTER>()
        .template Parser<PARSER>()
        .ValueConstructor()
        .VoidPointerConverter();
}
} // namespace

void CPlaceCustomPropertyEnum::RegisterValueType(const char* declaredName)
{
    DeclareValueType<CPlaceCustomPropertyEnum, CPlaceCustomPropertyEnumTypeFormatter,
                     CPlaceCustomPropertyEnumTypeParser>(declaredName);
}

void CPlaceCustomPropertyFlags::RegisterValueType(const char* declaredName)
{
    DeclareValueType<CPlaceCustomPropertyFlags, CPlaceCustomPropertyFlagsTypeFormatter,
                     CPlaceCustomPropertyFlagsTypeParser>(declaredName);
}

void CPlaceCustomPropertyObject::RegisterValueType(const char* declaredName)
{
    DeclareValueType<CPlaceCustomPropertyObject, CPlaceCustomPropertyObjectTypeFormatter,
                     CPlaceCustomPropertyObjectTypeParser>(declaredName);
}

void CPlaceCustomPropertyLayer::RegisterValueType(const char* declaredName)
{
    DeclareValueType<CPlaceCustomPropertyLayer, CPlaceCustomPropertyLayerTypeFormatter,
                     CPlaceCustomPropertyLayerTypeParser>(declaredName);
}

void CPlaceCustomPropertyScene::RegisterValueType(const char* declaredName)
{
    DeclareValueType<CPlaceCustomPropertyScene, CPlaceCustomPropertySceneTypeFormatter,
                     CPlaceCustomPropertySceneTypeParser>(declaredName);
}

void CPlaceCustomPropertySceneInterval::RegisterValueType(const char* declaredName)
{
    DeclareValueType<CPlaceCustomPropertySceneInterval, CPlaceCustomPropertySceneIntervalTypeFormatter,
                     CPlaceCustomPropertySceneIntervalTypeParser>(declaredName);
}

void CPlaceCustomPropertyFile::RegisterValueType(const char* declaredName)
{
    DeclareValueType<CPlaceCustomPropertyFile, CPlaceCustomPropertyFileTypeFormatter,
                     CPlaceCustomPropertyFileTypeParser>(declaredName);
}

// Seven classes are registered under their qualified C++ names; the link class is left out, so it
// gets no reflected type or text form.
void RegisterCustomPropertyValueTypes()
{
    CPlaceCustomPropertyEnum::RegisterValueType("PlaceSDK::CPlaceCustomPropertyEnum");
    CPlaceCustomPropertyFlags::RegisterValueType("PlaceSDK::CPlaceCustomPropertyFlags");
    CPlaceCustomPropertyObject::RegisterValueType("PlaceSDK::CPlaceCustomPropertyObject");
    CPlaceCustomPropertyLayer::RegisterValueType("PlaceSDK::CPlaceCustomPropertyLayer");
    CPlaceCustomPropertyScene::RegisterValueType("PlaceSDK::CPlaceCustomPropertyScene");
    CPlaceCustomPropertySceneInterval::RegisterValueType("PlaceSDK::CPlaceCustomPropertySceneInterval");
    CPlaceCustomPropertyFile::RegisterValueType("PlaceSDK::CPlaceCustomPropertyFile");
}

// -------------------------------------------------------------------------------------------------
// Text forms

void CPlaceCustomPropertyEnumTypeFormatter::Format(CString& text, const CValue& value, uint8_t) const
{
    // The trailing mode argument is ignored; the index is written in decimal, so index 3 gives
    // "3".
    text.AssignFormat("%d", static_cast<int>(value.GetValue<const CPlaceCustomPropertyEnum&>().m_nIndex));
}

void CPlaceCustomPropertyEnumTypeParser::Parse(CValue& value, const CString& text) const
{
    // Delegates to the engine's integer parser, so the resulting value holds that parser's
    // integer, not an enum object.
    Engine::Reflection::Parsers::CIntTypeParser().Parse(value, text);
}

void CPlaceCustomPropertyFlagsTypeFormatter::Format(CString& text, const CValue& value, uint8_t) const
{
    text.AssignFormat("%d", static_cast<int>(value.GetValue<const CPlaceCustomPropertyFlags&>().m_nBits));
}

void CPlaceCustomPropertyFlagsTypeParser::Parse(CValue& value, const CString& text) const
{
    int cursor = 0;
    Engine::SkipWhitespace(text, cursor);
    const int length = text.GetLength();
    // At least one digit must follow any leading whitespace; no sign is accepted, so "-3" or an
    // empty text throws.
    if (cursor >= length || text[cursor] < '0' || text[cursor] > '9')
        throw CTypeFormatException();
    uint32_t bits = 0;
    while (cursor < length && text[cursor] >= '0' && text[cursor] <= '9')
    {
        // Example: "12" gives 1·10 + 2 = 12. The arithmetic is unsigned and wraps modulo 2^32, so
        // "4294967296" gives 0 without an error.
        bits = bits * 10u + static_cast<uint32_t>(text[cursor] - '0');
        ++cursor;
    }
    Engine::SkipWhitespace(text, cursor);
    // Only whitespace may follow the digits: " 12 " parses, while "12x" throws.
    if (cursor != length)
        throw CTypeFormatException();
    // The result holds a uint32_t, not a flags object.
    value = CValue(bits);
}

void CPlaceCustomPropertyObjectTypeFormatter::Format(CString& text, const CValue& value, uint8_t) const
{
    const CPlaceCustomPropertyObject& object = value.GetValue<const CPlaceCustomPropertyObject&>();
    text = object.m_FileName;
    // Fields are joined with ':': file "f", layer "l" and names {"a", "b"} give "f:l:a:b"; with no
    // names the text is "f:l".
    text += ':';
    text += object.m_LayerName;
    for (const CString& name : object.m_ObjectNames)
    {
        text += ':';
        text += name;
    }
}

void CPlaceCustomPropertyObjectTypeParser::Parse(CValue& value, const CString& text) const
{
    // The first two components become file and layer; all the rest, in order, become the object
    // path, the reverse of the formatter.
    const std::vector<CString> components = SplitPropertyComponents(text, 3, false);
    CPlaceCustomPropertyObject object;
    object.m_FileName = components[0];
    object.m_LayerName = components[1];
    object.m_ObjectNames.assign(components.begin() + 2, components.end());
    value = CValue(object);
}

void CPlaceCustomPropertyLayerTypeFormatter::Format(CString& text, const CValue& value, uint8_t) const
{
    const CPlaceCustomPropertyLayer& layer = value.GetValue<const CPlaceCustomPropertyLayer&>();
    // Written as "file:layer"; the layer parser below splits it back into these two fields.
    text = layer.m_FileName;
    text += ':';
    text += layer.m_LayerName;
}

void CPlaceCustomPropertyLayerTypeParser::Parse(CValue& value, const CString& text) const
{
    const std::vector<CString> components = SplitPropertyComponents(text, 2, true);
    CPlaceCustomPropertyLayer layer;
    layer.m_FileName = components[0];
    layer.m_LayerName = components[1];
    value = CValue(layer);
}

void CPlaceCustomPropertySceneTypeFormatter::Format(CString& text, const CValue& value, uint8_t) const
{
    const CPlaceCustomPropertyScene& scene = value.GetValue<const CPlaceCustomPropertyScene&>();
    // Same shape as the layer form: "file:scene".
    text = scene.m_FileName;
    text += ':';
    text += scene.m_SceneName;
}

void CPlaceCustomPropertySceneTypeParser::Parse(CValue& value, const CString& text) const
{
    const std::vector<CString> components = SplitPropertyComponents(text, 2, true);
    CPlaceCustomPropertyScene scene;
    scene.m_FileName = components[0];
    scene.m_SceneName = components[1];
    value = CValue(scene);
}

void CPlaceCustomPropertySceneIntervalTypeFormatter::Format(CString& text, const CValue& value, uint8_t) const
{
    const CPlaceCustomPropertySceneInterval& interval = value.GetValue<const CPlaceCustomPropertySceneInterval&>();
    // Three fields joined in order: file "f", scene "s" and interval "i" give "f:s:i".
    text = interval.m_FileName;
    text += ':';
    text += interval.m_SceneName;
    text += ':';
    text += interval.m_IntervalName;
}

void CPlaceCustomPropertySceneIntervalTypeParser::Parse(CValue& value, const CString& text) const
{
    // Components 0, 1 and 2 become file, scene and interval, matching the formatter's order.
    const std::vector<CString> components = SplitPropertyComponents(text, 3, true);
    CPlaceCustomPropertySceneInterval interval;
    interval.m_FileName = components[0];
    interval.m_SceneName = components[1];
    interval.m_IntervalName = components[2];
    value = CValue(interval);
}

void CPlaceCustomPropertyFileTypeFormatter::Format(CString& text, const CValue& value, uint8_t) const
{
    // A file value's text is its file name unchanged, with no ':' joining or splitting either way.
    text = value.GetValue<const CPlaceCustomPropertyFile&>().m_FileName;
}

void CPlaceCustomPropertyFileTypeParser::Parse(CValue& value, const CString& text) const
{
    CPlaceCustomPropertyFile file;
    // The whole text, whitespace and colons included, becomes the file name; no format check is
    // made.
    file.m_FileName = text;
    value = CValue(file);
}

} // namespace PlaceSDK
