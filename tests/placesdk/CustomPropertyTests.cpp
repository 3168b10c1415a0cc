// Custom property values of the fourteen types: defaults, equality, text forms through the
// reflection formatters and parsers, and the bytes each type stores in a document.
#include "PlaceTestSupport.h"

#include "engine/core/Archive.h"
#include "engine/core/MemoryFile.h"
#include "engine/reflection/Exceptions.h"
#include "placesdk/CustomPropertyValues.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace
{

using Engine::CString;
using Engine::Reflection::CTypeFormatException;
using Engine::Reflection::CValue;
using PlaceTest::ThrownMessage;
using namespace PlaceSDK;

using Bytes = std::vector<uint8_t>;

// Fixture holding a declaration set and a value set built on it. Each Make declares a new setting
// and adds its value, so no two values in a test share a declaration.
class CustomProperty : public ::testing::Test
{
protected:
    // A new value of a fresh declaration of type T.
    template <class T>
    CPlaceCustomPropertyValue<T>& Make()
    {
        // Names run p0, p1 and so on from m_nNext, so every call declares a distinct setting.
        const CString name = CString::Format("p%d", m_nNext++);
        m_Declarations.GetFactory().AddSettingDesc(name, CPlaceCustomPropertyType<T>::GetInstance());
        // The cast matches the type object just declared for this name, so the added setting is
        // taken as a value of T.
        return static_cast<CPlaceCustomPropertyValue<T>&>(*m_Values.AddSetting(name.GetString()));
    }
    template <class T>
    CPlaceCustomPropertyValue<T>& Make(const T& contents)
    {
        CPlaceCustomPropertyValue<T>& value = Make<T>();
        value.SetValue(contents);
        return value;
    }
    template <class T>
    T Parse(const char* text)
    {
        CValue result;
        // Parses with the type object's ParseValue and unpacks the result as T; a refused text
        // throws before GetValue is reached.
        CPlaceCustomPropertyType<T>::GetInstance()->ParseValue(result, CString(text));
        return result.GetValue<T>();
    }
    static Bytes Store(IPlaceCustomPropertyValue& value)
    {
        Engine::CMemoryFile file;
        Engine::CArchive archive(file, true);
        value.Serialize(archive);
        // An archive that wrote nothing may leave the buffer null, and that case gives an empty
        // byte vector.
        return file.GetBuffer() ? Bytes(file.GetBuffer(), file.GetBuffer() + file.GetSize()) : Bytes();
    }
    static void Load(IPlaceCustomPropertyValue& value, const Bytes& bytes)
    {
        Engine::CMemoryFile file(const_cast<uint8_t*>(bytes.data()), int(bytes.size()));
        Engine::CArchive archive(file, false);
        value.Serialize(archive);
        // Reading must consume every byte, so a type that reads fewer bytes than it stored fails
        // here.
        EXPECT_EQ(file.Tell(), file.GetSize());
    }
    // Stores the value, reads it into a new value of its type and compares.
    template <class T>
    CPlaceCustomPropertyValue<T>& RoundTrip(CPlaceCustomPropertyValue<T>& value, size_t expectedSize)
    {
        // expectedSize pins the stored layout. The copy is a fresh value of the same type, so
        // callers compare the loaded value with the original.
        const Bytes bytes = Store(value);
        EXPECT_EQ(bytes.size(), expectedSize);
        CPlaceCustomPropertyValue<T>& copy = Make<T>();
        Load(copy, bytes);
        return copy;
    }

    CCustomDocProperty m_Declarations;
    CCustomPropertyValues m_Values{&m_Declarations};
    int m_nNext = 0;
};

TEST_F(CustomProperty, EveryCodeHasItsTypeObjectAndName)
{
    // The names are indexed by type code 0 to 13, so this list must stay in code order.
    const char* names[] = {"string", "int",         "float", "bool",         "control point",
                           "link",   "color",       "enum",  "flags",        "place object",
                           "place layer", "place file", "place scene", "place scene interval"};
    for (int code = 0; code < PROPERTY_TYPE_COUNT; ++code)
    {
        IPlaceCustomPropertyType* type = FindPropertyTypeByCode(code);
        ASSERT_NE(type, nullptr) << code;
        EXPECT_EQ(type->GetCode(), code);
        EXPECT_STREQ(type->GetName().GetString(), names[code]);
    }
    // Codes past the last type or below zero give null.
    EXPECT_EQ(FindPropertyTypeByCode(14), nullptr);
    EXPECT_EQ(FindPropertyTypeByCode(-1), nullptr);
    // The code lookup returns the same singleton that the template's GetInstance returns.
    EXPECT_EQ(FindPropertyTypeByCode(PROPERTY_ENUM), CPlaceCustomPropertyType<CPlaceCustomPropertyEnum>::GetInstance());
}

TEST_F(CustomProperty, SimpleTypesFormatParseAndStore)
{
    // The text "a: b" stores as 1 + 4 bytes: a length byte, then its four characters, the same
    // string layout the object and short-read tests rely on.
    auto& text = Make<CString>(CString("a: b"));
    EXPECT_STREQ(text.ToString().GetString(), "a: b");
    // The string parser keeps surrounding spaces, while the number parsers below skip them.
    EXPECT_EQ(Parse<CString>(" as is "), CString(" as is "));
    EXPECT_TRUE(RoundTrip(text, 1 + 4).Equals(text));
    EXPECT_TRUE(Make<CString>().Equals(Make<CString>()));

    auto& number = Make<int32_t>(-42);
    EXPECT_STREQ(number.ToString().GetString(), "-42");
    // The integer parser skips leading and trailing spaces, tabs and line breaks.
    EXPECT_EQ(Parse<int32_t>(" \t-17\r\n"), -17);
    EXPECT_EQ(RoundTrip(number, 4).GetValue(), -42);

    auto& real = Make<float>(2.5f);
    // Floats format with six decimals and store as four bytes.
    EXPECT_STREQ(real.ToString().GetString(), "2.500000");
    EXPECT_EQ(Parse<float>(" 0.25 "), 0.25f);
    EXPECT_EQ(RoundTrip(real, 4).GetValue(), 2.5f);

    auto& flag = Make<bool>(true);
    EXPECT_STREQ(flag.ToString().GetString(), "true");
    EXPECT_EQ(Parse<bool>(" false "), false);
    // A bool stores one byte, 1 for true.
    EXPECT_EQ(Store(flag), Bytes{1});
    EXPECT_TRUE(RoundTrip(flag, 1).GetValue());

    auto& point = Make<Engine::Geometry::CVector2>(Engine::Geometry::CVector2(1.5f, -2.0f));
    // A control point formats as x, y with six decimals each and stores two four-byte floats, 8
    // bytes in all.
    EXPECT_STREQ(point.ToString().GetString(), "1.500000, -2.000000");
    const Engine::Geometry::CVector2 parsed = Parse<Engine::Geometry::CVector2>(" 3 , 4.5 ");
    EXPECT_EQ(parsed.x, 3.0f);
    EXPECT_EQ(parsed.y, 4.5f);
    EXPECT_TRUE(RoundTrip(point, 8).Equals(point));

    // A trailing letter, empty text and a space after the sign are each refused. The bool parser
    // is case-sensitive, so TRUE fails.
    for (const char* bad : {"12x", "", "- 1"})
        EXPECT_THROW(Parse<int32_t>(bad), CTypeFormatException) << bad;
    EXPECT_THROW(Parse<bool>("TRUE"), CTypeFormatException);
}

TEST_F(CustomProperty, ColoursStoreFourBytesAndKeepEveryStepOf255)
{
    // A default colour equals one with all components zero and formats as empty text. The parser
    // refuses both a well-formed list and the empty string.
    auto& colour = Make<Engine::CColor>();
    EXPECT_TRUE(colour.Equals(Make<Engine::CColor>(Engine::CColor(0.0f, 0.0f, 0.0f, 0.0f))));
    EXPECT_STREQ(colour.ToString().GetString(), "");
    EXPECT_THROW(Parse<Engine::CColor>("1, 1, 1, 1"), CTypeFormatException);
    EXPECT_THROW(Parse<Engine::CColor>(""), CTypeFormatException);

    // Component 0 in the lowest byte.
    colour.SetValue(Engine::CColor(1.0f, 0.0f, 128.0f / 255.0f, 2.0f));
    // Each component becomes one byte: 1.0 and 2.0 both come out as 0xFF, and 128/255 as 0x80.
    EXPECT_EQ(Store(colour), (Bytes{0xFF, 0x00, 0x80, 0xFF}));
    // For every k from 0 to 255, the value k/255 must come back as the identical float after the
    // byte round trip. Only r, b and a are checked.
    for (int k = 0; k < 256; ++k)
    {
        const float step = float(k) / 255.0f;
        colour.SetValue(Engine::CColor(step, 1.0f - step, step, 128.0f / 255.0f));
        const auto& copy = RoundTrip(colour, 4);
        EXPECT_EQ(copy.GetValue().r, step) << k;
        EXPECT_EQ(copy.GetValue().b, step) << k;
        EXPECT_EQ(copy.GetValue().a, 128.0f / 255.0f) << k;
    }
}

TEST_F(CustomProperty, LinksNeverCompareEqualAndCollapseRepeatedIds)
{
    auto& empty = Make<CPlaceCustomPropertyLink>();
    // A default link has id -1 and an empty id list.
    EXPECT_EQ(empty.GetValue().m_nID, -1);
    EXPECT_TRUE(empty.GetValue().m_IDs.empty());
    // Link equality is false even when a value is compared with itself.
    EXPECT_FALSE(empty.Equals(Make<CPlaceCustomPropertyLink>()));
    EXPECT_FALSE(empty.Equals(empty));
    // Formatting and parsing a link both throw an engine exception whose message begins with the
    // missing formatter or parser text.
    EXPECT_EQ(ThrownMessage<Engine::CException>([&] { empty.ToString(); }).find("Can't find formatter"), 0u);
    EXPECT_EQ(
        ThrownMessage<Engine::CException>([&] { Parse<CPlaceCustomPropertyLink>("1"); }).find("Can't find parser"), 0u);

    CPlaceCustomPropertyLink contents;
    contents.m_nID = 12;
    contents.m_IDs = {5, 5, 7, 5};
    auto& link = Make(contents);
    // The stored size of 4 + 4 + 4 * 4 bytes leaves room for all four ids, repeats included. The
    // repeats collapse only on loading and keep the first appearances in order, so 5, 5, 7, 5
    // becomes 5, 7.
    const auto& copy = RoundTrip(link, 4 + 4 + 4 * 4);
    // Compared field by field: a link equals nothing.
    EXPECT_EQ(copy.GetValue().m_nID, 12);
    EXPECT_EQ(copy.GetValue().m_IDs, (std::vector<int32_t>{5, 7}));
    EXPECT_FALSE(copy.Equals(link));
}

TEST_F(CustomProperty, EnumsAndFlagsAreNumbers)
{
    auto& item = Make<CPlaceCustomPropertyEnum>();
    // An enum formats as its index, 0 by default, and stores it as a four-byte little-endian
    // integer.
    EXPECT_STREQ(item.ToString().GetString(), "0");
    item.GetValue().m_nIndex = 3;
    EXPECT_STREQ(item.ToString().GetString(), "3");
    EXPECT_EQ(Store(item), (Bytes{3, 0, 0, 0}));
    EXPECT_TRUE(RoundTrip(item, 4).Equals(item));
    EXPECT_EQ(Parse<int32_t>(" 4 "), 4);
    CValue parsed;
    // The enum type's parser yields a plain int32_t rather than an enum object, and it accepts
    // negatives and surrounding blanks.
    CPlaceCustomPropertyType<CPlaceCustomPropertyEnum>::GetInstance()->ParseValue(parsed, CString(" -2 "));
    EXPECT_EQ(parsed.GetValue<int32_t>(), -2);

    auto& bits = Make<CPlaceCustomPropertyFlags>();
    bits.GetValue().m_nBits = 0x80000001u;
    // Flags format as a signed 32-bit number, so 0x80000001 prints as -2147483647.
    EXPECT_STREQ(bits.ToString().GetString(), "-2147483647");
    EXPECT_TRUE(RoundTrip(bits, 4).Equals(bits));
    // 4294967297 is 2^32 + 1, and the parser keeps its low 32 bits, which gives 1.
    CPlaceCustomPropertyType<CPlaceCustomPropertyFlags>::GetInstance()->ParseValue(parsed, CString("\t4294967297 "));
    EXPECT_EQ(parsed.GetValue<uint32_t>(), 1u);
    IPlaceCustomPropertyType* flags = CPlaceCustomPropertyType<CPlaceCustomPropertyFlags>::GetInstance();
    // A minus sign, empty text, two numbers and a leading plus are all refused.
    for (const char* bad : {"-2147483647", "-1", "", "1 2", "+3"})
        EXPECT_THROW(flags->ParseValue(parsed, CString(bad)), CTypeFormatException) << bad;
}

TEST_F(CustomProperty, PlaceReferencesAreColonSeparatedComponents)
{
    // Defaults format as a lone colon, which their parsers refuse.
    EXPECT_STREQ(Make<CPlaceCustomPropertyLayer>().ToString().GetString(), ":");
    EXPECT_STREQ(Make<CPlaceCustomPropertyObject>().ToString().GetString(), ":");
    // The message quotes the whole text as it was given.
    EXPECT_EQ(ThrownMessage<CTypeFormatException>([&] { Parse<CPlaceCustomPropertyLayer>(":"); }),
              "Custom property value parsing error ':', empty components aren't allowed");

    CPlaceCustomPropertyObject object;
    object.m_FileName = "place/menu.place";
    object.m_LayerName = "dialog";
    object.m_ObjectNames = {CString("group"), CString("")};
    auto& objectValue = Make(object);
    // File, layer and object names are joined by colons, and an empty last name leaves a trailing
    // colon.
    EXPECT_STREQ(objectValue.ToString().GetString(), "place/menu.place:dialog:group:");
    // 17 + 7 + 4 + 6 + 1 bytes: each string takes a length byte plus its characters (16, 6, 5 and
    // 0), and the 4 is the four-byte count of object names.
    EXPECT_TRUE(RoundTrip(objectValue, 17 + 7 + 4 + 6 + 1).Equals(objectValue));
    // Text is split on colons and keeps its spaces, so the layer keeps its leading space and the
    // first object name keeps its inner one.
    const CPlaceCustomPropertyObject parsed = Parse<CPlaceCustomPropertyObject>("f: l:a b:c");
    EXPECT_EQ(parsed.m_FileName, CString("f"));
    EXPECT_EQ(parsed.m_LayerName, CString(" l"));
    EXPECT_EQ(parsed.m_ObjectNames, (std::vector<CString>{CString("a b"), CString("c")}));
    // Names compare one by one, their number too.
    CPlaceCustomPropertyObject shorter = object;
    shorter.m_ObjectNames.pop_back();
    // Dropping the empty last name makes the values differ, so the number of names is compared as
    // well as the names.
    EXPECT_FALSE(Make(shorter).Equals(objectValue));

    CPlaceCustomPropertyLayer layer;
    layer.m_FileName = "a.place";
    layer.m_LayerName = "top";
    auto& layerValue = Make(layer);
    EXPECT_STREQ(layerValue.ToString().GetString(), "a.place:top");
    EXPECT_TRUE(Parse<CPlaceCustomPropertyLayer>("a.place:top") == layer);
    // A length byte plus the 7 characters of the file name, then a length byte plus the 3 of the
    // layer name.
    EXPECT_TRUE(RoundTrip(layerValue, 8 + 4).Equals(layerValue));

    CPlaceCustomPropertyScene scene;
    scene.m_FileName = "a.place";
    scene.m_SceneName = "intro";
    auto& sceneValue = Make(scene);
    EXPECT_STREQ(sceneValue.ToString().GetString(), "a.place:intro");
    EXPECT_TRUE(Parse<CPlaceCustomPropertyScene>("a.place:intro") == scene);
    EXPECT_TRUE(RoundTrip(sceneValue, 8 + 6).Equals(sceneValue));

    CPlaceCustomPropertySceneInterval interval;
    interval.m_FileName = "f";
    interval.m_SceneName = "s";
    interval.m_IntervalName = "i";
    auto& intervalValue = Make(interval);
    EXPECT_STREQ(intervalValue.ToString().GetString(), "f:s:i");
    EXPECT_TRUE(Parse<CPlaceCustomPropertySceneInterval>("f:s:i") == interval);
    // Three one-character strings at 2 bytes each.
    EXPECT_TRUE(RoundTrip(intervalValue, 3 * 2).Equals(intervalValue));

    CPlaceCustomPropertyFile file;
    // A file reference has a single component, so a colon inside the name is kept when formatting
    // and when parsing.
    file.m_FileName = "c:odd";
    auto& fileValue = Make(file);
    EXPECT_STREQ(fileValue.ToString().GetString(), "c:odd");
    EXPECT_TRUE(Parse<CPlaceCustomPropertyFile>("c:odd") == file);
    EXPECT_TRUE(RoundTrip(fileValue, 6).Equals(fileValue));

    // Each refused text comes with its exact message. An interval needs exactly three components
    // and an object at least three, and any empty component, including a trailing one or the empty
    // text, is refused.
    const struct
    {
        std::function<void()> m_Parse;
        const char* m_pMessage;
    } refused[] = {
        {[&] { Parse<CPlaceCustomPropertySceneInterval>("f:s"); },
         "Custom property value parsing error 'f:s', found components : 2, required : 3"},
        {[&] { Parse<CPlaceCustomPropertySceneInterval>("f:s:i:j"); },
         "Custom property value parsing error 'f:s:i:j', found components : 4, required : 3"},
        {[&] { Parse<CPlaceCustomPropertyObject>("f:l"); },
         "Custom property value parsing error 'f:l', found components : 2, required at least : 3"},
        {[&] { Parse<CPlaceCustomPropertyScene>("f::s"); },
         "Custom property value parsing error 'f::s', empty components aren't allowed"},
        {[&] { Parse<CPlaceCustomPropertyLayer>(""); },
         "Custom property value parsing error '', empty components aren't allowed"},
        {[&] { Parse<CPlaceCustomPropertyLayer>("f:l:"); },
         "Custom property value parsing error 'f:l:', empty components aren't allowed"},
    };
    for (const auto& c : refused)
        EXPECT_EQ(ThrownMessage<CTypeFormatException>(c.m_Parse), c.m_pMessage);
}

TEST_F(CustomProperty, ValuesCopyAndStartFromAReflectionValue)
{
    CPlaceCustomPropertyLayer layer;
    layer.m_FileName = "x";
    layer.m_LayerName = "y";
    auto& source = Make(layer);
    auto& target = Make<CPlaceCustomPropertyLayer>();
    EXPECT_FALSE(target.Equals(source));
    // Assign copies the contents of another value of the same type.
    target.Assign(source);
    EXPECT_TRUE(target.Equals(source));
    EXPECT_TRUE(source.ToValue().GetValue<CPlaceCustomPropertyLayer>() == layer);

    // A type makes a value from a reflection value.
    Engine::CBlockArena arena(256);
    // CreateValue is handed the arena and a reflection value. The result is ended with an explicit
    // destructor call rather than delete.
    IPlaceCustomPropertyType* type = CPlaceCustomPropertyType<CPlaceCustomPropertyLayer>::GetInstance();
    auto* made = static_cast<CPlaceCustomPropertyValue<CPlaceCustomPropertyLayer>*>(
        type->CreateValue(arena, CValue(layer)));
    EXPECT_TRUE(made->Equals(source));
    made->~CPlaceCustomPropertyValue();

    // A value of another type is refused, not reinterpreted.
    EXPECT_THROW(target.Assign(Make<CPlaceCustomPropertyScene>()), Engine::CException);
}

TEST_F(CustomProperty, ShortReadsFailWithTheArchiveMessage)
{
    auto& object = Make<CPlaceCustomPropertyObject>();
    // The bytes read as a length byte 1 and 'f' for the file name, a length byte 0 for an empty
    // layer name, and a four-byte count of 9 object names, after which no byte is left for the
    // first name.
    Bytes bytes = {1, 'f', 0, 9, 0, 0, 0};
    EXPECT_EQ(ThrownMessage<Engine::CException>([&] { Load(object, bytes); }),
              "Archive serialization error: Cannot read 1 bytes, 0 readed");
    // Fields read before the failure stay in the value.
    EXPECT_EQ(object.GetValue().m_FileName, CString("f"));
}

} // namespace
