// Custom property declarations (chunk 0xC0C0) and value containers (chunk 0xCDCD): declaring,
// storing and reading back, the duplicate, undeclared and merge failures, and copying values into
// the container of another document.
#include "PlaceTestSupport.h"

#include "engine/core/MemoryFile.h"
#include "placesdk/CustomPropertyValues.h"
#include "placesdk/PlaceException.h"
#include "tests/animsdk/SprTestSupport.h"

#include <gtest/gtest.h>

namespace
{

using Engine::CString;
using PlaceTest::ThrownMessage;
using namespace PlaceSDK;

using Bytes = std::vector<uint8_t>;

// Returns the shared type object for T; the tests compare these pointers directly, so they depend
// on GetInstance giving back the same object each time for a given T.
template <class T>
IPlaceCustomPropertyType* TypeOf()
{
    return CPlaceCustomPropertyType<T>::GetInstance();
}

// The reference form of dynamic_cast throws std::bad_cast when the value is not of type T, so a
// wrong type fails the test with an exception instead of a null dereference.
template <class T>
CPlaceCustomPropertyValue<T>& As(IPlaceCustomPropertyValue* value)
{
    return dynamic_cast<CPlaceCustomPropertyValue<T>&>(*value);
}

// Serializes the object into a memory file through an archive opened with true, and returns every
// byte written, from the chunk header onward.
template <class OBJECT>
Bytes Store(OBJECT& object)
{
    Engine::CMemoryFile file;
    Engine::CArchive archive(file, true);
    object.Serialize(archive);
    return Bytes(file.GetBuffer(), file.GetBuffer() + file.GetSize());
}

// Reads bytes back through the same Serialize method, with an archive over a byte stream opened
// with false.
template <class OBJECT>
void Load(OBJECT& object, const Bytes& bytes)
{
    SprTest::CByteStream stream(bytes);
    Engine::CArchive archive(stream.File(), false);
    object.Serialize(archive);
}

// A document's declarations and its own values.
struct SDocument
{
    // Declared before m_Values, so it is constructed before, and destroyed after, the container
    // that is given its address.
    CCustomDocProperty m_Declarations;
    CCustomPropertyValues m_Values{&m_Declarations};

    // Adds a declaration to the factory and, only when items is given, attaches the item text
    // under the same name.
    void Declare(const char* name, IPlaceCustomPropertyType* type, const char* items = nullptr)
    {
        m_Declarations.GetFactory().AddSettingDesc(CString(name), type);
        if (items)
            m_Declarations.GetFactory().SetSettingEnumNames(CString(name), CString(items));
    }
};

// One document with a value of every type but the link.
void Fill(SDocument& document)
{
    // Fourteen declarations but thirteen values: "unused" is declared and never given a value,
    // which is why later tests expect 14 declarations, 13 values and no value named "unused".
    document.Declare("title", TypeOf<CString>());
    document.Declare("count", TypeOf<int32_t>());
    document.Declare("speed", TypeOf<float>());
    document.Declare("visible", TypeOf<bool>());
    document.Declare("anchor", TypeOf<Engine::Geometry::CVector2>());
    document.Declare("tint", TypeOf<Engine::CColor>());
    document.Declare("style", TypeOf<CPlaceCustomPropertyEnum>(), "left|centre|right");
    document.Declare("options", TypeOf<CPlaceCustomPropertyFlags>(), "a|b|c");
    document.Declare("target", TypeOf<CPlaceCustomPropertyObject>());
    document.Declare("panel", TypeOf<CPlaceCustomPropertyLayer>());
    document.Declare("next", TypeOf<CPlaceCustomPropertyFile>());
    document.Declare("intro", TypeOf<CPlaceCustomPropertyScene>());
    document.Declare("loop", TypeOf<CPlaceCustomPropertySceneInterval>());
    document.Declare("unused", TypeOf<int32_t>());
    CCustomPropertyValues& values = document.m_Values;
    As<CString>(values.AddSetting("title")).SetValue(CString("Menu"));
    As<int32_t>(values.AddSetting("count")).SetValue(-5);
    As<float>(values.AddSetting("speed")).SetValue(0.75f);
    As<bool>(values.AddSetting("visible")).SetValue(true);
    As<Engine::Geometry::CVector2>(values.AddSetting("anchor")).SetValue(Engine::Geometry::CVector2(3.0f, -1.0f));
    As<Engine::CColor>(values.AddSetting("tint")).SetValue(Engine::CColor(1.0f, 51.0f / 255.0f, 0.0f, 1.0f));
    As<CPlaceCustomPropertyEnum>(values.AddSetting("style")).GetValue().m_nIndex = 2;
    As<CPlaceCustomPropertyFlags>(values.AddSetting("options")).GetValue().m_nBits = 5;
    CPlaceCustomPropertyObject& target = As<CPlaceCustomPropertyObject>(values.AddSetting("target")).GetValue();
    target.m_FileName = "place/menu.place";
    target.m_LayerName = "dialog";
    target.m_ObjectNames = {CString("ok")};
    As<CPlaceCustomPropertyLayer>(values.AddSetting("panel")).GetValue().m_LayerName = "panel";
    As<CPlaceCustomPropertyFile>(values.AddSetting("next")).GetValue().m_FileName = "place/next.place";
    As<CPlaceCustomPropertyScene>(values.AddSetting("intro")).GetValue().m_SceneName = "intro";
    As<CPlaceCustomPropertySceneInterval>(values.AddSetting("loop")).GetValue().m_IntervalName = "idle";
}

// Equal counts plus every name of a being found in b with an equal value means b holds no extra
// names; ASSERT failures here only leave this helper, not the calling test.
void ExpectSameValues(const CCustomPropertyValues& a, const CCustomPropertyValues& b)
{
    ASSERT_EQ(a.GetCount(), b.GetCount());
    for (const auto& entry : a.GetSettings().GetValues())
    {
        IPlaceCustomPropertyValue* other = b.FindSetting(entry.first.GetString());
        ASSERT_NE(other, nullptr) << entry.first.GetString();
        EXPECT_TRUE(entry.second->Equals(*other)) << entry.first.GetString();
    }
}

// Declaring a name and giving it a value are separate steps: GetSetting fails alike for a declared
// name without a value and for an undeclared one.
TEST(CustomPropertyValues, DeclaringANameMakesNoValue)
{
    SDocument document;
    document.Declare("count", TypeOf<int32_t>());
    for (const char* name : {"count", "other"})
        EXPECT_EQ(ThrownMessage<Engine::CException>([&] { document.m_Values.GetSetting(name); }),
                  std::string("Can't find setting named '") + name + "'");
    // A value made by AddSetting starts at the type's default, 0 for an int.
    EXPECT_EQ(As<int32_t>(document.m_Values.AddSetting("count")).GetValue(), 0);
    EXPECT_EQ(ThrownMessage<Engine::CException>([&] { document.m_Values.AddSetting("count"); }),
              "Setting named 'count' has been already added");
    EXPECT_EQ(ThrownMessage<Engine::CException>([&] { document.m_Values.AddSetting("other"); }),
              "Can't find setting named 'other'");
    // A second declaration is refused even with another type, and the first declaration's int type
    // stays.
    EXPECT_EQ(ThrownMessage<Engine::CException>([&] { document.Declare("count", TypeOf<float>()); }),
              "Setting named 'count' has been already added");
    EXPECT_EQ(document.m_Declarations.GetFactory().GetSettingType(CString("count")), TypeOf<int32_t>());
}

TEST(CustomPropertyValues, DeclarationsAndValuesReadBackIntoAFreshDocument)
{
    SDocument source;
    Fill(source);
    const Bytes declarations = Store(source.m_Declarations);
    const Bytes values = Store(source.m_Values);
    // Chunk headers: id, version, then the payload size.
    EXPECT_EQ(Bytes(declarations.begin(), declarations.begin() + 8), (Bytes{0xC0, 0xC0, 0, 0, 0x02, 0x10, 0, 0}));
    // Both headers are little-endian 32-bit words: declarations 0xC0C0 with version 0x1002, values
    // 0xCDCD with version 0x101, the same ids and versions DeclarationChunk and ValueChunk write.
    EXPECT_EQ(Bytes(values.begin(), values.begin() + 8), (Bytes{0xCD, 0xCD, 0, 0, 0x01, 0x01, 0, 0}));

    SDocument copy;
    Load(copy.m_Declarations, declarations);
    Load(copy.m_Values, values);
    const CPlaceCustomPropertiesDescFactory& factory = copy.m_Declarations.GetFactory();
    // All fourteen of Fill's declarations come back, including "unused", which has no value.
    EXPECT_EQ(factory.GetDeclarations().size(), 14u);
    EXPECT_EQ(factory.GetSettingType(CString("loop")), TypeOf<CPlaceCustomPropertySceneInterval>());
    EXPECT_EQ(factory.GetSettingEnumNames(CString("style")), CString("left|centre|right"));
    EXPECT_EQ(factory.GetSettingEnumNames(CString("options")), CString("a|b|c"));
    EXPECT_TRUE(factory.GetSettingEnumNames(CString("count")).IsEmpty());
    ExpectSameValues(source.m_Values, copy.m_Values);
    EXPECT_EQ(copy.m_Values.FindSetting("unused"), nullptr);
    // Written again and read into a third document, nothing changes.
    SDocument third;
    Load(third.m_Declarations, Store(copy.m_Declarations));
    Load(third.m_Values, Store(copy.m_Values));
    ExpectSameValues(source.m_Values, third.m_Values);
}

TEST(CustomPropertyValues, AnIntDeclarationStoresNoItemText)
{
    SDocument document;
    // The item text is passed in, but an int declaration does not write it, so the copy reads back
    // an empty one.
    document.Declare("n", TypeOf<int32_t>(), "ignored");
    const Bytes bytes = Store(document.m_Declarations);
    // Header, count, id, name "n", code 1: nothing after it.
    EXPECT_EQ(bytes.size(), 12u + 4 + 4 + 2 + 4);
    SDocument copy;
    Load(copy.m_Declarations, bytes);
    EXPECT_TRUE(copy.m_Declarations.GetFactory().GetSettingEnumNames(CString("n")).IsEmpty());
}

// A declaration chunk of (id, name, code) records.
Bytes DeclarationChunk(const std::vector<std::tuple<uint32_t, const char*, uint32_t>>& records, uint32_t id = 0xC0C0)
{
    SprTest::CRawWriter writer;
    writer.ChunkHeader(id, 0x1002, 0);
    writer.DWord(uint32_t(records.size()));
    for (const auto& record : records)
    {
        writer.DWord(std::get<0>(record));
        writer.String(std::get<1>(record));
        writer.DWord(std::get<2>(record));
        if (std::get<2>(record) == 7 || std::get<2>(record) == 8)
            writer.String("x|y");
    }
    return writer.Take();
}

// A count of -1 writes the number of records; a count of 0 or more is written as given, so an
// empty chunk can be made with an explicit zero.
Bytes ValueChunk(const std::vector<std::pair<uint32_t, int32_t>>& records, uint32_t id = 0xCDCD, int32_t count = -1)
{
    SprTest::CRawWriter writer;
    writer.ChunkHeader(id, 0x101, 0);
    writer.Int(count >= 0 ? count : int32_t(records.size()));
    for (const auto& record : records)
    {
        writer.DWord(record.first);
        writer.Int(record.second);
    }
    return writer.Take();
}

TEST(CustomPropertyValues, BadChunksAreRefusedKeepingWhatCameBefore)
{
    {
        SDocument document;
        // A wrong chunk id is refused with a CPlaceException carrying an empty message.
        EXPECT_EQ(ThrownMessage<CPlaceException>([&] { Load(document.m_Declarations, DeclarationChunk({}, 0xC0C1)); }),
                  "");
        EXPECT_EQ(ThrownMessage<Engine::CException>([&] {
                      // The second record repeats the name "a", so reading stops there, while the
                      // first record's int declaration is kept.
                      Load(document.m_Declarations, DeclarationChunk({{1, "a", 1}, {2, "a", 2}}));
                  }),
                  "Setting named 'a' has been already added");
        EXPECT_EQ(document.m_Declarations.GetFactory().GetSettingType(CString("a")), TypeOf<int32_t>());
    }
    {
        SDocument document;
        // Code 14 is not a known type, so the declaration is refused and the message names both
        // the code and the property.
        EXPECT_EQ(ThrownMessage<CPlaceException>(
                      [&] { Load(document.m_Declarations, DeclarationChunk({{1, "a", 14}})); }),
                  "PlaceSDK::CCustomDocProperty::Serialize() : FAILED : Unknown type 14 of property 'a'");
    }

    SDocument document;
    // Ids 10, 11 and 12 name "a", "b" and the enum "e"; value records refer to declarations by
    // these ids.
    Load(document.m_Declarations, DeclarationChunk({{10, "a", 1}, {11, "b", 1}, {12, "e", 7}}));
    Load(document.m_Values, ValueChunk({}, 0xCDCD, 0));
    EXPECT_EQ(document.m_Values.GetCount(), 0);
    EXPECT_EQ(ThrownMessage<CPlaceException>([&] { Load(document.m_Values, ValueChunk({}, 0xCDCE)); }), "");
    // The third record repeats id 10; the two values before it, 4 and 5, stay stored.
    EXPECT_EQ(ThrownMessage<Engine::CException>(
                  [&] { Load(document.m_Values, ValueChunk({{10, 4}, {11, 5}, {10, 6}})); }),
              "Setting named 'a' has been already added");
    EXPECT_EQ(As<int32_t>(document.m_Values.GetSetting("a")).GetValue(), 4);
    EXPECT_EQ(As<int32_t>(document.m_Values.GetSetting("b")).GetValue(), 5);

    // Emptied so the next read starts from no values.
    document.m_Values.Clear();
    EXPECT_EQ(ThrownMessage<CPlaceException>([&] { Load(document.m_Values, ValueChunk({{12, 1}, {13, 2}})); }),
              "PlaceSDK::CCustomPropertyValues::Serialize() : FAILED : Undeclared property identifier 13");
    // The enum's int record, 1, becomes its item index and stays after id 13 is refused.
    EXPECT_EQ(As<CPlaceCustomPropertyEnum>(document.m_Values.GetSetting("e")).GetValue().m_nIndex, 1);

}

TEST(CustomPropertyValues, CopyingTakesTheDeclarationsOver)
{
    SDocument source;
    Fill(source);
    SDocument target;
    target.Declare("count", TypeOf<int32_t>());
    As<int32_t>(target.m_Values.AddSetting("count")).SetValue(99);

    // The target's own value 99 for "count" is replaced by the source's -5, and the source's
    // declarations, including the enum item text, are merged into the target's factory.
    target.m_Values.CopyFrom(source.m_Values);
    ExpectSameValues(source.m_Values, target.m_Values);
    EXPECT_EQ(target.m_Declarations.GetFactory().GetSettingEnumNames(CString("style")), CString("left|centre|right"));
    // Copies, not shared values.
    As<int32_t>(source.m_Values.GetSetting("count")).SetValue(1);
    EXPECT_EQ(As<int32_t>(target.m_Values.GetSetting("count")).GetValue(), -5);
    // A copy onto itself changes nothing.
    target.m_Values.CopyFrom(target.m_Values);
    // Thirteen values: Fill's fourteen declarations minus "unused".
    EXPECT_EQ(target.m_Values.GetCount(), 13);
}

TEST(CustomPropertyValues, ConflictingDeclarationsStopACopyAfterTheClear)
{
    const struct
    {
        const char* m_pItems;
        IPlaceCustomPropertyType* m_pType;
        const char* m_pMessage;
    } cases[] = {
        {"Left|Centre|Right", TypeOf<CPlaceCustomPropertyEnum>(),
         "Property enum names are different: 'Left|Centre|Right' and 'left|centre|right' for property 'style'"},
        {"left|centre|right", TypeOf<CPlaceCustomPropertyFlags>(), "Property types are different for property 'style'"},
    };
    // The first case differs only in letter case of the item text, so the comparison is
    // case-sensitive; the second keeps the text and changes the type.
    for (const auto& c : cases)
    {
        SDocument source;
        source.Declare("style", TypeOf<CPlaceCustomPropertyEnum>(), "left|centre|right");
        source.m_Values.AddSetting("style");
        SDocument target;
        target.Declare("style", c.m_pType, c.m_pItems);
        target.Declare("kept", TypeOf<int32_t>());
        target.m_Values.AddSetting("kept");
        // The target's "style" declaration conflicts with the source's, so the merge throws.
        EXPECT_EQ(ThrownMessage<Engine::CException>([&] { target.m_Values.CopyFrom(source.m_Values); }), c.m_pMessage);
        // "kept" is gone as well: the target's values are cleared before the conflicting
        // declaration is met.
        EXPECT_EQ(target.m_Values.GetCount(), 0);
    }

    // Types differ with equal (empty) item texts.
    CPlaceCustomPropertiesDescFactory mine;
    CPlaceCustomPropertiesDescFactory theirs;
    mine.AddSettingDesc(CString("n"), TypeOf<int32_t>());
    theirs.AddSettingDesc(CString("n"), TypeOf<float>());
    // Int and float declarations under one name conflict even though neither has item text.
    EXPECT_EQ(ThrownMessage<Engine::CException>([&] { mine.MergeSettingDesc(theirs, CString("n")); }),
              "Property types are different for property 'n'");
    // Merging a name the other factory does not declare fails with the lookup message.
    EXPECT_EQ(ThrownMessage<Engine::CException>([&] { mine.MergeSettingDesc(theirs, CString("none")); }),
              "Can't find setting named 'none'");
    theirs.AddSettingDesc(CString("m"), TypeOf<bool>());
    // A name only the other factory declares is added to this one with its type.
    mine.MergeSettingDesc(theirs, CString("m"));
    EXPECT_EQ(mine.GetSettingType(CString("m")), TypeOf<bool>());
}

} // namespace
