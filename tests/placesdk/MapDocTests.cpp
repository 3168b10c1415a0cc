// Map documents: reading the three map versions (16-bit ids with a stored library version, 32-bit
// ids with one, 32-bit ids without), writing the newest form byte for byte again, empty cells,
// refused headers and sizes, exact layer names, and the references the cells hold.
#include "PlaceTestSupport.h"

#include "engine/core/MemoryFile.h"
#include "placesdk/MapDoc.h"
#include "placesdk/PlaceException.h"
#include "tests/animsdk/SprTestSupport.h"

#include <gtest/gtest.h>

namespace
{

using Engine::CString;
using MapSDK::CMapDoc;
using MapSDK::CMapLayer;
using PlaceTest::ThrownMessage;
using SprTest::Bytes;

// A map of version V as an old writer stored it: one sprite file "spr/tiles.spr" with the
// references 7 "wall" and 9 "floor", one layer "items" of 3 x 2 cells holding the ids
// 7 0 9 / 9 5 7 (5 has no reference), each cell's values (x, y).
Bytes OldMap(uint32_t version, uint32_t libraryVersion)
{
    SprTest::CRawWriter writer;
    writer.DWord(MapSDK::MAP_MAGIC);
    writer.DWord(version);
    writer.Float(2.0f);
    writer.Bool(false);
    writer.DWord(0x11);
    writer.DWord(0x22);
    writer.Bool(false);
    writer.DWord(0x33);
    writer.DWord(0x44);
    writer.DWord(0x55);
    // From 0x1012 on, a zero and 0x66 are written in place of the library version; the tests
    // expect m_Settings2.m_nFirst to read back as 0x66 for this form and 0 for the older ones.
    if (version >= 0x1012)
    {
        writer.DWord(0);
        writer.DWord(0x66);
    }
    else
    {
        writer.DWord(libraryVersion);
    }
    // A library version above 0x1002 wraps the sprite list in a 0x9090 chunk and each reference in
    // a 0x2020 chunk; for 0x1012 this is all the library version decides, since it is not written.
    const bool chunked = libraryVersion > 0x1002;
    if (chunked)
        writer.ChunkHeader(0x9090, 0x1002);
    // One sprite file, then two references, each an id, a name and six more fields.
    writer.DWord(1);
    writer.String("spr/tiles.spr");
    writer.DWord(2);
    for (const auto& reference : {std::pair<uint32_t, const char*>{7, "wall"}, {9, "floor"}})
    {
        if (chunked)
            writer.ChunkHeader(0x2020, 0x101);
        writer.DWord(reference.first);
        writer.String(reference.second);
        writer.DWord(0);
        writer.DWord(0);
        writer.Int(-1);
        writer.Int(-1);
        writer.DWord(0);
        writer.DWord(0);
    }
    // One layer: name, 3 x 2 cells of 40 x 30, four floats (the test expects m_Values4[1] to be
    // 0.5), a zero word and a flag.
    writer.DWord(1);
    writer.String("items");
    writer.Int(3);
    writer.Int(2);
    writer.Int(40);
    writer.Int(30);
    for (float value : {1.0f, 0.5f, 2.0f, 4.0f})
        writer.Float(value);
    writer.DWord(0);
    writer.Bool(true);
    const uint32_t ids[2][3] = {{7, 0, 9}, {9, 5, 7}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
        {
            // Cell ids are 32-bit from 0x1011 on and 16-bit before, which is the only difference
            // between 0x1010 and 0x1011 here.
            if (version >= 0x1011)
                writer.DWord(ids[y][x]);
            else
                writer.Word(uint16_t(ids[y][x]));
            // The two bytes after each id are the cell's (x, y), read back as m_nValue1 and
            // m_nValue2.
            writer.Raw(std::vector<uint8_t>{uint8_t(x), uint8_t(y)});
        }
    return writer.Take();
}

// A document with a plain library of its own.
struct SMap
{
    // The library is given the document's address and the document is given the library's, so
    // m_Document must come first in the member order.
    SMap() : m_Document(nullptr, nullptr), m_Library(&m_Document) { m_Document.SetSpriteLib(&m_Library); }
    // Members are destroyed in reverse order, library first; unlinking here keeps the document
    // from holding a pointer to a destroyed library.
    ~SMap() { m_Document.SetSpriteLib(nullptr); }

    void Read(const Bytes& bytes)
    {
        SprTest::CByteStream stream(bytes);
        Engine::CArchive archive(stream.File(), false);
        m_Document.Serialize(archive);
        // Where reading stopped, so tests can check that every input byte was consumed.
        m_nReadTo = stream.File().Tell();
    }
    Bytes Write()
    {
        Engine::CMemoryFile file;
        Engine::CArchive archive(file, true);
        m_Document.Serialize(archive);
        return Bytes(file.GetBuffer(), file.GetBuffer() + file.GetSize());
    }
    std::string CellName(const CMapLayer& layer, int x, int y) const
    {
        const SprSDK::CSprSprite* sprite = layer.GetSprite(x, y);
        return sprite ? sprite->GetName().GetString() : ".";
    }

    CMapDoc m_Document;
    SprSDK::CSprSpriteLib m_Library;
    int m_nReadTo = 0;
};

TEST(MapDoc, EveryVersionReadsItsIdsAndLibrary)
{
    const struct
    {
        uint32_t m_nVersion;
        uint32_t m_nLibraryVersion;
    } cases[] = {{0x1010, 0x1002}, {0x1010, 0x1003}, {0x1011, 0x1002}, {0x1011, 0x1003}, {0x1012, 0x1003}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << c.m_nVersion << " " << c.m_nLibraryVersion);
        SMap map;
        const Bytes bytes = OldMap(c.m_nVersion, c.m_nLibraryVersion);
        map.Read(bytes);
        EXPECT_EQ(map.m_nReadTo, int(bytes.size()));
        ASSERT_EQ(map.m_Document.GetLayerCount(), 1);
        const CMapLayer& layer = *map.m_Document.GetLayer(0);
        EXPECT_STREQ(layer.GetName().GetString(), "items");
        EXPECT_EQ(layer.GetWidth(), 3);
        EXPECT_EQ(layer.GetHeight(), 2);
        EXPECT_EQ(layer.GetCellWidth(), 40);
        EXPECT_EQ(layer.GetCellHeight(), 30);
        EXPECT_EQ(layer.m_Values4[1], 0.5f);
        std::vector<std::string> cells;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                cells.push_back(map.CellName(layer, x, y));
        // 0 and an id without a reference are empty cells.
        EXPECT_EQ(cells, (std::vector<std::string>{"wall", ".", "floor", "floor", ".", "wall"}));
        EXPECT_EQ(layer.FindCell(2, 1)->m_nValue1, 2);
        EXPECT_EQ(layer.FindCell(2, 1)->m_nValue2, 1);
        // x = 3 is past the width of 3, so there is no cell.
        EXPECT_EQ(layer.FindCell(3, 0), nullptr);
        EXPECT_EQ(map.m_Document.m_Settings1.m_fValue, 2.0f);
        EXPECT_EQ(map.m_Document.m_Settings1.m_nSecond, 0x22u);
        EXPECT_EQ(map.m_Document.m_Settings2.m_nFourth, 0x55u);
        EXPECT_EQ(map.m_Document.m_Settings2.m_nFirst, c.m_nVersion >= 0x1012 ? 0x66u : 0u);
    }
}

TEST(MapDoc, TheWritersOwnFormReadsAndWritesAgainByteForByte)
{
    SMap map;
    // The oldest form is read; writing always produces the 0x1012 form, and reading that and
    // writing again must give the same bytes.
    map.Read(OldMap(0x1010, 0x1002));
    const Bytes written = map.Write();
    // Magic, then version 0x1012.
    EXPECT_EQ(Bytes(written.begin(), written.begin() + 8), (Bytes{'m', 'a', 'p', 0, 0x12, 0x10, 0, 0}));

    SMap again;
    again.Read(written);
    EXPECT_EQ(again.m_nReadTo, int(written.size()));
    EXPECT_EQ(again.Write(), written);
    const CMapLayer& layer = *again.m_Document.GetLayer(0);
    EXPECT_EQ(again.CellName(layer, 0, 0), "wall");
    EXPECT_EQ(again.CellName(layer, 1, 1), ".");
    EXPECT_EQ(layer.FindCell(1, 1)->m_nValue1, 1);
    // The references carry the ids 1 and 2 now.
    EXPECT_EQ(again.m_Document.FindSpriteByID(1)->GetName(), CString("wall"));
    EXPECT_EQ(again.m_Document.FindSpriteByID(2)->GetName(), CString("floor"));
}

TEST(MapDoc, ANewDocumentWritesItsDefaults)
{
    SMap map;
    // A layer added with no size written and read back keeps width 0 and the defaults asserted
    // below, and writes the same bytes again.
    CMapLayer* layer = map.m_Document.AddLayer();
    layer->m_Name = "empty";
    const Bytes written = map.Write();
    SMap copy;
    copy.Read(written);
    EXPECT_EQ(copy.m_Document.m_Settings1.m_nFirst, 0x00C0C0C0u);
    EXPECT_EQ(copy.m_Document.m_Settings2.m_nFourth, 0x0000FF00u);
    EXPECT_TRUE(copy.m_Document.m_Settings2.m_bFlag);
    ASSERT_EQ(copy.m_Document.GetLayerCount(), 1);
    EXPECT_EQ(copy.m_Document.GetLayer(0)->GetWidth(), 0);
    EXPECT_EQ(copy.m_Document.GetLayer(0)->m_Values4[3], 1.0f);
    EXPECT_EQ(copy.Write(), written);
}

TEST(MapDoc, BadHeadersAndSizesAreRefused)
{
    Bytes wrongMagic = OldMap(0x1012, 0x1003);
    wrongMagic[0] = 'M';
    Bytes tooNew = OldMap(0x1012, 0x1003);
    // Byte 4 is the low byte of the version, turning 0x1012 into 0x1013, newer than the reader
    // accepts.
    tooNew[4] = 0x13;
    for (const Bytes& bytes : {wrongMagic, tooNew})
    {
        SMap map;
        EXPECT_EQ(ThrownMessage<PlaceSDK::CPlaceException>([&] { map.Read(bytes); }), "");
    }

    // A layer larger than the rest of the file is refused before its cells are made.
    Bytes huge = OldMap(0x1012, 0x1003);
    // Counting back from the end: 36 cell bytes (six cells of a 4-byte id and 2 bytes), a 4-byte
    // flag, a 4-byte zero word, 16 float bytes, 16 size bytes, and the 6-byte name, a length byte
    // and "items".
    const size_t layerName = huge.size() - 6 * 6 - 4 - 4 - 16 - 16 - 6;
    ASSERT_EQ(std::string(huge.begin() + long(layerName), huge.begin() + long(layerName) + 6),
              std::string("\x05items"));
    // The top byte of the width becomes 0x7F, so the width reads as 0x7F000003 = 2130706435.
    huge[layerName + 6 + 3] = 0x7F;
    SMap map;
    EXPECT_EQ(ThrownMessage<Engine::CException>([&] { map.Read(huge); }),
              "MapSDK::CMapLayer::Serialize() : FAILED : Layer 'items' of 2130706435 x 2 cells does not fit in the "
              "file");
    // The height's top byte too: 0x7F000002 = 2130706434, and the product is still refused before
    // any cell is made.
    huge[layerName + 6 + 4 + 3] = 0x7F;
    SMap hugeMap;
    EXPECT_EQ(ThrownMessage<Engine::CException>([&] { hugeMap.Read(huge); }),
              "MapSDK::CMapLayer::Serialize() : FAILED : Layer 'items' of 2130706435 x 2130706434 cells does not fit "
              "in the file");

    // One byte short: the size check finds the cells cannot fit.
    Bytes cut = OldMap(0x1011, 0x1003);
    // 3 x 2 cells need 36 bytes, but only 35 are left.
    cut.resize(cut.size() - 1);
    SMap shortMap;
    EXPECT_EQ(ThrownMessage<Engine::CException>([&] { shortMap.Read(cut); }),
              "MapSDK::CMapLayer::Serialize() : FAILED : Layer 'items' of 3 x 2 cells does not fit in the file");
    // At 30 bytes, the 4-byte word at offset 28 has only 2 bytes left, since each flag takes 4
    // bytes.
    cut.resize(30);
    SMap shortHeader;
    EXPECT_EQ(ThrownMessage<Engine::CException>([&] { shortHeader.Read(cut); }),
              "Archive serialization error: Cannot read 4 bytes, 2 readed");

    // A layer without cells keeps its size numbers and costs nothing, however tall.
    Bytes tall = OldMap(0x1012, 0x1003);
    // The file is cut right after the layer name and a new layer record appended: width 0 and
    // height 0x7FFFFFFF, so there are no cells to read or check.
    tall.resize(layerName + 6);
    SprTest::CRawWriter layer;
    for (int32_t value : {0, 0x7FFFFFFF, 8, 8})
        layer.Int(value);
    for (int i = 0; i < 4; ++i)
        layer.Float(1.0f);
    layer.DWord(0);
    layer.Bool(true);
    const Bytes record = layer.Take();
    tall.insert(tall.end(), record.begin(), record.end());
    SMap tallMap;
    tallMap.Read(tall);
    EXPECT_EQ(tallMap.m_nReadTo, int(tall.size()));
    EXPECT_EQ(tallMap.m_Document.GetLayer(0)->GetHeight(), 0x7FFFFFFF);
    EXPECT_EQ(tallMap.m_Document.GetLayer(0)->FindCell(0, 0), nullptr);
    // The same number of bytes is written back, so the size numbers survive without cells.
    EXPECT_EQ(tallMap.Write().size(), tall.size());
}

TEST(MapDoc, LayersAreFoundByTheirExactNameAndCellsLoseRemovedReferences)
{
    SMap map;
    map.Read(OldMap(0x1012, 0x1003));
    CMapLayer* second = map.m_Document.AddLayer();
    second->m_Name = "Items";
    // Lookup is exact and case-sensitive: "items" and "Items" find different layers, and "ITEMS"
    // finds none.
    EXPECT_EQ(map.m_Document.FindLayer("items"), map.m_Document.GetLayer(0));
    EXPECT_EQ(map.m_Document.FindLayer("Items"), second);
    EXPECT_EQ(map.m_Document.FindLayer("ITEMS"), nullptr);

    // Every non-empty cell is offered, layer by layer.
    struct CCounter : SprSDK::CSprSpriteVisitor
    {
        int m_nCount = 0;
        void Visit(SprSDK::CSprSprite*&, SprSDK::ISprSpritesContainer*) override { ++m_nCount; }
    } counter;
    map.m_Document.EnumSprites(counter);
    // Four of the six cells are non-empty: two "wall" and two "floor"; ids 0 and 5 have no sprite.
    EXPECT_EQ(counter.m_nCount, 4);

    // The library's entry goes: the cells that pointed into it are empty.
    map.m_Library.RemoveAll();
    const CMapLayer& layer = *map.m_Document.GetLayer(0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(layer.GetSprite(x, y), nullptr);
}

TEST(MapDoc, PropertyValuesBelongToTheDocumentButAreNotStored)
{
    SMap map;
    map.Read(OldMap(0x1012, 0x1003));
    map.m_Document.GetDeclarations().GetFactory().AddSettingDesc(
        CString("level"), PlaceSDK::CPlaceCustomPropertyType<int32_t>::GetInstance());
    map.m_Document.GetPropertyValues().AddSetting("level");
    map.m_Document.GetLayer(0)->GetPropertyValues().AddSetting("level");
    struct CCounter : PlaceSDK::IPlaceCustomPropertyVisitor
    {
        std::vector<int> m_Counts;
        void Visit(PlaceSDK::CCustomPropertyValues& values) override { m_Counts.push_back(values.GetCount()); }
    } counter;
    // The document's and the layer's containers are each visited with their single value.
    map.m_Document.EnumPropertyContainers(counter);
    EXPECT_EQ(counter.m_Counts, (std::vector<int>{1, 1}));

    SMap plain;
    plain.Read(OldMap(0x1012, 0x1003));
    // With values added, the document still writes the same bytes as one without them.
    EXPECT_EQ(map.Write(), plain.Write());
}

} // namespace
