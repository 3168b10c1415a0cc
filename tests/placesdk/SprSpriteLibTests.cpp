// Sprite references in documents: binding an AnimSDK document by name, reading libraries of both
// forms (merging entries of one name), the reference check and its text, and the visitors that
// clear what objects hold when entries and references go.
#include "PlaceTestSupport.h"

#include "engine/core/MemoryFile.h"
#include "placesdk/PlaceException.h"
#include "tests/animsdk/SprTestSupport.h"
#include "tests/support/DataFolder.h"

#include <gtest/gtest.h>

namespace
{

using PlaceTest::CSlotDocument;
using PlaceTest::ThrownMessage;
using SprSDK::CSprSprite;
using SprSDK::CSprSpriteFile;
using SprSDK::CSprSpriteLib;

std::vector<std::string> Names(const CSprSpriteFile& file)
{
    // Collects the names of a file's references in GetSprites order, so a test can compare both
    // membership and order.
    std::vector<std::string> names;
    for (const CSprSprite* sprite : file.GetSprites())
        names.push_back(sprite->GetName().GetString());
    return names;
}

CSprSprite* AddReference(CSprSpriteLib& library, CSprSpriteFile* file, const char* name)
{
    // The reference is created through the library, named and added to the file, but nothing binds
    // it. It has no anim sprite until the file binds an anim file.
    CSprSprite* sprite = library.CreateSprite(file);
    sprite->m_Name = name;
    file->AddSprite(sprite);
    return sprite;
}

// A library record as a document of version D stores it: entries of (name, [(id, reference)]).
struct SEntry
{
    const char* m_pName;
    std::vector<std::pair<uint32_t, const char*>> m_References;
};
SprTest::Bytes LibraryBytes(uint32_t version, const std::vector<SEntry>& entries, uint32_t libraryChunk = 0x9090,
                            uint32_t referenceChunk = 0x2020)
{
    SprTest::CRawWriter writer;
    // Versions above 0x1002 wrap the whole library in one chunk header and each reference in its
    // own header. Version 0x1002 and below write the bare fields.
    const bool chunked = version > 0x1002;
    if (chunked)
        writer.ChunkHeader(libraryChunk, 0x1002);
    writer.DWord(uint32_t(entries.size()));
    for (const SEntry& entry : entries)
    {
        writer.String(entry.m_pName);
        writer.DWord(uint32_t(entry.m_References.size()));
        for (const auto& reference : entry.m_References)
        {
            if (chunked)
                writer.ChunkHeader(referenceChunk, 0x101);
            writer.DWord(reference.first);
            writer.String(reference.second);
            // Each reference then carries two zero DWords, the ints 7 and -3 (read back as
            // m_nValue1 and m_nValue2), and two more zero DWords.
            writer.DWord(0);
            writer.DWord(0);
            writer.Int(7);
            writer.Int(-3);
            writer.DWord(0);
            writer.DWord(0);
        }
    }
    return writer.Take();
}

void ReadLibrary(CSprSpriteLib& library, const SprTest::Bytes& bytes, uint32_t version)
{
    SprTest::CByteStream stream(bytes);
    // false makes this a reading archive over the given bytes. The version goes straight to
    // Serialize, so the caller must pass the version the bytes were built for.
    Engine::CArchive archive(stream.File(), false);
    library.Serialize(archive, version);
}

SprTest::Bytes WriteLibrary(CSprSpriteLib& library, uint32_t version)
{
    Engine::CMemoryFile file;
    Engine::CArchive archive(file, true);
    library.Serialize(archive, version);
    // Returns exactly the bytes the storing archive wrote into the memory file.
    return SprTest::Bytes(file.GetBuffer(), file.GetBuffer() + file.GetSize());
}

TEST(SprSpriteLib, BindingResolvesByNameAppendsNewSpritesAndKeepsTheRest)
{
    CSlotDocument document;
    CSprSpriteLib library(&document);
    CSprSpriteFile* file = library.AddSpriteFile("spr/menu.spr");
    CSprSprite* b = AddReference(library, file, "b");
    CSprSprite* c = AddReference(library, file, "c");
    AnimSDK::CAnimFile animFile;
    AnimSDK::CAnimSprite* spriteA = SprTest::AddSprite(animFile, "a", {});
    AnimSDK::CAnimSprite* spriteB = SprTest::AddSprite(animFile, "b", {});

    // Binding matches references to anim sprites by exact name. b finds spriteB, c finds nothing
    // and keeps no frames, and a, which the file did not hold, is added with m_nValue1 set to -1.
    file->BindAnimFile(&animFile);

    EXPECT_EQ(file->GetAnimFile(), &animFile);
    // References already held keep their order, and the newly added name comes last.
    EXPECT_EQ(Names(*file), (std::vector<std::string>{"b", "c", "a"}));
    EXPECT_EQ(b->GetAnimSprite(), spriteB);
    EXPECT_EQ(c->GetAnimSprite(), nullptr);
    EXPECT_EQ(file->FindSprite("a")->GetAnimSprite(), spriteA);
    EXPECT_EQ(file->FindSprite("a")->m_nValue1, -1);
    EXPECT_EQ(c->GetFrameCount(), 0);
    // Exact names only.
    EXPECT_EQ(file->FindSprite("B"), nullptr);
}

TEST(SprSpriteLib, EntriesOfOneNameAreMergedAndTheirIdsRebound)
{
    // Both library forms are checked: the bare one (0x1002) and the chunked one (0x1003).
    for (uint32_t version : {0x1002u, 0x1003u})
    {
        CSlotDocument document;
        CSprSpriteLib library(&document);
        // spr/a.spr appears twice. The entries merge into the first file: y from the second entry
        // matches the first's y and takes id 20, while z exists only in the second entry and is
        // not added, so id 21 finds nothing.
        ReadLibrary(library,
                    LibraryBytes(version, {{"spr/a.spr", {{10, "x"}, {11, "y"}}},
                                           {"spr/b.spr", {{12, "x"}}},
                                           {"spr/a.spr", {{20, "y"}, {21, "z"}}}}),
                    version);

        ASSERT_EQ(library.GetFiles().size(), 2u) << version;
        CSprSpriteFile* first = library.GetFiles()[0];
        EXPECT_STREQ(first->m_Name.GetString(), "spr/a.spr");
        EXPECT_STREQ(library.GetFiles()[1]->m_Name.GetString(), "spr/b.spr");
        EXPECT_EQ(Names(*first), (std::vector<std::string>{"x", "y"}));
        EXPECT_EQ(document.FindSpriteByID(10), first->FindSprite("x"));
        EXPECT_EQ(document.FindSpriteByID(20), first->FindSprite("y"));
        EXPECT_EQ(document.FindSpriteByID(21), nullptr);
        EXPECT_EQ(document.FindSpriteByID(99), nullptr);
        EXPECT_EQ(first->FindSprite("x")->m_nValue1, 7);
        EXPECT_EQ(first->FindSprite("x")->m_nValue2, -3);
    }
}

TEST(SprSpriteLib, ReadingAgainKeepsTheNamedEntriesAndRemovesTheOthers)
{
    CSlotDocument document;
    CSprSpriteLib library(&document);
    ReadLibrary(library, LibraryBytes(0x1003, {{"spr/a.spr", {{1, "x"}}}, {"spr/b.spr", {{2, "y"}}}}), 0x1003);
    CSprSpriteFile* a = library.GetFiles()[0];
    CSprSprite* x = a->FindSprite("x");
    document.m_Slots = {{"keeps", x}, {"loses", library.GetFiles()[1]->FindSprite("y")}};

    // The second read names only spr/a.spr. That file stays the same object and its reference x
    // stays, now under id 5. spr/b.spr goes, the slot that held y is cleared, and id 2 is dropped.
    ReadLibrary(library, LibraryBytes(0x1003, {{"spr/a.spr", {{5, "x"}}}}), 0x1003);

    ASSERT_EQ(library.GetFiles().size(), 1u);
    EXPECT_EQ(library.GetFiles()[0], a);
    EXPECT_EQ(document.FindSpriteByID(5), x);
    EXPECT_EQ(document.FindSpriteByID(2), nullptr);
    EXPECT_EQ(document.m_Slots[0].m_pSprite, x);
    EXPECT_EQ(document.m_Slots[1].m_pSprite, nullptr);
}

TEST(SprSpriteLib, WrongChunksAndShortReadsAreRefused)
{
    const SEntry entry{"spr/a.spr", {{1, "x"}}};
    CSlotDocument document;
    {
        CSprSpriteLib library(&document);
        // A library chunk id of 0x9091 instead of 0x9090 is refused with a CPlaceException that
        // has an empty message.
        EXPECT_EQ(ThrownMessage<PlaceSDK::CPlaceException>(
                      [&] { ReadLibrary(library, LibraryBytes(0x1003, {entry}, 0x9091), 0x1003); }),
                  "");
    }
    {
        CSprSpriteLib library(&document);
        // A wrong reference chunk id (0x2021) is refused with the text "CFileChunk:Error".
        EXPECT_EQ(ThrownMessage<PlaceSDK::CPlaceException>(
                      [&] { ReadLibrary(library, LibraryBytes(0x1003, {entry}, 0x9090, 0x2021), 0x1003); }),
                  "CFileChunk:Error");
    }
    {
        CSprSpriteLib library(&document);
        SprTest::Bytes bytes = LibraryBytes(0x1002, {entry});
        // Cutting three bytes removes most of the last zero DWord, so only 1 of its 4 bytes is
        // left to read. The failed read leaves no files in the library.
        bytes.resize(bytes.size() - 3);
        EXPECT_EQ(ThrownMessage<Engine::CException>([&] { ReadLibrary(library, bytes, 0x1002); }),
                  "Archive serialization error: Cannot read 4 bytes, 1 readed");
        EXPECT_TRUE(library.GetFiles().empty());
    }
    // Nothing read is left behind in the id map.
    EXPECT_TRUE(document.GetSpriteIDs().empty());
}

TEST(SprSpriteLib, WritingNumbersTheReferencesAndReadsBackUnchanged)
{
    CSlotDocument document;
    CSprSpriteLib library(&document);
    CSprSpriteFile* menu = library.AddSpriteFile("spr/menu.spr");
    AddReference(library, menu, "button")->m_nValue1 = 4;
    AddReference(library, menu, "glow");
    AddReference(library, library.AddSpriteFile("spr/font.spr"), "glyphs")->m_nValue2 = 9;

    for (uint32_t version : {0x1002u, 0x1003u})
    {
        const SprTest::Bytes bytes = WriteLibrary(library, version);
        // Ids 1, 2, 3 in library order: the first reference's id follows the counts.
        const size_t firstID = (version > 0x1002 ? 12 : 0) + 4 + 13 + 4 + (version > 0x1002 ? 12 : 0);
        ASSERT_GT(bytes.size(), firstID + 4);
        // The first of the four bytes at that offset must be 1, because writing numbers the
        // references 1, 2, 3 in library order.
        EXPECT_EQ(bytes[firstID], 1) << version;

        CSlotDocument copyDocument;
        CSprSpriteLib copy(&copyDocument);
        ReadLibrary(copy, bytes, version);
        ASSERT_EQ(copy.GetFiles().size(), 2u);
        EXPECT_EQ(Names(*copy.GetFiles()[0]), (std::vector<std::string>{"button", "glow"}));
        EXPECT_EQ(copyDocument.FindSpriteByID(1)->m_nValue1, 4);
        EXPECT_EQ(copyDocument.FindSpriteByID(2)->GetName(), Engine::CString("glow"));
        EXPECT_EQ(copyDocument.FindSpriteByID(3)->m_nValue2, 9);
        // Writing the copy gives the same bytes, so one read-and-write cycle keeps everything that
        // writing stores.
        EXPECT_EQ(WriteLibrary(copy, version), bytes);
    }
}

TEST(SprSpriteLib, TheCheckNamesEveryUnresolvedReferenceThatIsUsed)
{
    CSlotDocument document;
    CSprSpriteLib library(&document);
    CSprSpriteFile* file = library.AddSpriteFile("spr/menu.spr");
    CSprSprite* unused = AddReference(library, file, "spare");
    CSprSprite* used = AddReference(library, file, "missing");
    CSprSprite* resolved = AddReference(library, file, "there");
    AnimSDK::CAnimFile animFile;
    SprTest::AddSprite(animFile, "there", {});
    file->BindAnimFile(&animFile);
    (void)unused;

    document.m_Slots = {{"ok", resolved}};
    // spare is unresolved but held by no slot, and there is resolved, so the check passes.
    EXPECT_NO_THROW(library.CheckReferecenes());

    document.m_Slots = {{"ok", resolved}, {"door", used}, {"window", used}};
    // missing is unresolved and held by two slots. The message lists each user from
    // DescribeSpriteUsers, separated by a space, and ends in "\r\n".
    EXPECT_EQ(ThrownMessage<Engine::CException>([&] { library.CheckReferecenes(); }),
              "SprSDK::CSprSpriteLib::CheckReferecenes() : FAILED : Can't find sprite 'missing', empty assigned: "
              "(Layer: 'main', Object: 'door') (Layer: 'main', Object: 'window')\r\n");
}

TEST(SprSpriteLib, RemovingAnEntryClearsWhatObjectsHoldAndItsIds)
{
    CSlotDocument document;
    CSprSpriteLib library(&document);
    ReadLibrary(library, LibraryBytes(0x1003, {{"spr/a.spr", {{1, "x"}, {2, "y"}}}, {"spr/b.spr", {{3, "z"}}}}),
                0x1003);
    CSprSpriteFile* a = library.GetFiles()[0];
    document.m_Slots = {{"one", document.FindSpriteByID(1)}, {"two", document.FindSpriteByID(3)},
                        {"three", document.FindSpriteByID(2)}};

    // Removing spr/a.spr clears the slots that held x (id 1) and y (id 2), keeps the slot holding
    // z, and leaves only id 3 in the map.
    library.RemoveSpriteFile(a);
    EXPECT_EQ(document.m_Slots[0].m_pSprite, nullptr);
    EXPECT_NE(document.m_Slots[1].m_pSprite, nullptr);
    EXPECT_EQ(document.m_Slots[2].m_pSprite, nullptr);
    EXPECT_EQ(document.FindSpriteByID(1), nullptr);
    EXPECT_EQ(document.GetSpriteIDs().size(), 1u);
    ASSERT_EQ(library.GetFiles().size(), 1u);

    // An entry that is not in the list is left alone; RemoveAll empties the rest.
    CSprSpriteFile stranger(&library);
    // A file that is not in the list is ignored.
    library.RemoveSpriteFile(&stranger);
    EXPECT_EQ(library.GetFiles().size(), 1u);
    library.RemoveAll();
    EXPECT_EQ(document.m_Slots[1].m_pSprite, nullptr);
    EXPECT_TRUE(document.GetSpriteIDs().empty());
}

TEST(SprSpriteLib, DeletingAnEntrysReferencesClearsWhatObjectsHoldAndTheirIdsOnly)
{
    CSlotDocument document;
    CSprSpriteLib library(&document);
    ReadLibrary(library, LibraryBytes(0x1003, {{"spr/a.spr", {{1, "x"}, {2, "y"}}}, {"spr/b.spr", {{3, "z"}}}}),
                0x1003);
    CSprSpriteFile* a = library.GetFiles()[0];
    CSprSprite* z = document.FindSpriteByID(3);
    document.m_Slots = {{"one", document.FindSpriteByID(2)}, {"two", z}, {"three", document.FindSpriteByID(1)}};

    // The entry stays in the library but loses its references. Only the slots and ids of those
    // references are cleared, so z and id 3 remain.
    a->DeleteReferences();
    EXPECT_TRUE(a->GetSprites().empty());
    EXPECT_EQ(document.m_Slots[0].m_pSprite, nullptr);
    EXPECT_EQ(document.m_Slots[1].m_pSprite, z);
    EXPECT_EQ(document.m_Slots[2].m_pSprite, nullptr);
    EXPECT_EQ(document.GetSpriteIDs(), (std::map<uint32_t, CSprSprite*>{{3, z}}));
    ASSERT_EQ(library.GetFiles().size(), 2u);
}

TEST(SprSpriteLib, AnIdTakenOverByALaterReferenceSurvivesTheEarlierOnesRemoval)
{
    CSlotDocument document;
    CSprSpriteLib library(&document);
    // Id 1 is given to x in spr/a.spr and then to y in spr/b.spr. The later reference takes the
    // id, so removing spr/a.spr drops id 2 but not id 1.
    ReadLibrary(library,
                LibraryBytes(0x1003, {{"spr/a.spr", {{1, "x"}, {2, "w"}}}, {"spr/b.spr", {{1, "y"}, {3, "v"}}}}),
                0x1003);
    CSprSprite* y = library.GetFiles()[1]->FindSprite("y");
    ASSERT_EQ(document.FindSpriteByID(1), y);

    library.RemoveSpriteFile(library.GetFiles()[0]);
    EXPECT_EQ(document.FindSpriteByID(1), y);
    EXPECT_EQ(document.FindSpriteByID(2), nullptr);

    // Read again with "spr/b.spr" twice: the second's ids move to the first's references of the
    // same name, and go with them.
    ReadLibrary(library, LibraryBytes(0x1003, {{"spr/b.spr", {{4, "y"}}}, {"spr/b.spr", {{1, "v"}, {5, "u"}}}}),
                0x1003);
    CSprSprite* v = library.GetFiles()[0]->FindSprite("v");
    EXPECT_EQ(document.FindSpriteByID(4), y);
    EXPECT_EQ(document.FindSpriteByID(1), v);
    // In the second entry, id 5 names u, which the merged file does not hold, so it finds nothing.
    // It is still entered in the map with no reference, and RemoveAll leaves it while erasing the
    // ids of the references it removes.
    EXPECT_EQ(document.FindSpriteByID(5), nullptr);
    library.RemoveAll();
    // Only the id rebound to no reference is left, entered as none.
    EXPECT_EQ(document.GetSpriteIDs(), (std::map<uint32_t, CSprSprite*>{{5, nullptr}}));
}

class CReportingLibrary : public CSprSpriteLib
{
public:
    using CSprSpriteLib::CSprSpriteLib;
    // Collects the error texts that ReloadAll reports, instead of passing them to the document.
    void ReportError(const char* text) override { m_Reports.push_back(text); }
    std::vector<std::string> m_Reports;
};

TEST(SprSpriteLib, EntriesLoadTheirOwnFilesThroughTheFileManager)
{
    Tests::CDataFolder folder;
    AnimSDK::CAnimFile source;
    AnimSDK::CCompressionProfile* profile = SprTest::AddLosslessProfile(source);
    AnimSDK::CAnimBitmap* bitmap = SprTest::AddBitmap(source, SprTest::SmoothPicture(4, 4), profile);
    SprTest::AddSprite(source, "icon", {SprTest::Piece(bitmap, 0, 0, 2, 2), SprTest::Piece(bitmap, 2, 2, 4, 4)});
    // A real sprite library holding an icon made of two pieces is written into the data folder
    // under the path the entry names.
    const SprTest::Bytes bytes = SprTest::WriteLibrary(source);
    folder.Write("spr/icons.spr", std::string(bytes.begin(), bytes.end()));

    CSlotDocument document;
    CReportingLibrary library(&document);
    CSprSpriteFile* icons = library.AddSpriteFile("spr/icons.spr");
    CSprSprite* icon = AddReference(library, icons, "icon");
    icons->LoadSpriteFile("spr/icons.spr", nullptr, false);
    ASSERT_NE(icons->GetAnimFile(), nullptr);
    // The icon, written with two pieces, reports two frames once the file is loaded.
    EXPECT_EQ(icon->GetFrameCount(), 2);
    // The decoded pixels are not kept.
    EXPECT_EQ(icons->GetAnimFile()->GetBitmap(0)->GetImage().m_pPixels, nullptr);

    CSprSpriteFile* missing = library.AddSpriteFile("spr/none.spr");
    EXPECT_EQ(ThrownMessage<PlaceSDK::CPlaceException>(
                  [&] { missing->LoadSpriteFile("spr/none.spr", nullptr, false); }),
              "CPlaceSpriteFile::LoadSpriteFile() : FAILED : Can't open 'spr/none.spr'");
    CSprSpriteFile* broken = library.AddSpriteFile("spr/broken.spr");
    folder.Write("spr/broken.spr", "not a sprite library");

    // Reloading goes on past a failing entry and reports each failure.
    library.ReloadAll();
    EXPECT_EQ(library.m_Reports,
              (std::vector<std::string>{"CPlaceSpriteFile::LoadSpriteFile() : FAILED : Can't open 'spr/none.spr'",
                                        ".spr File ID is Wrong"}));
    EXPECT_EQ(broken->GetAnimFile(), nullptr);
    EXPECT_EQ(icons->GetAnimFile() != nullptr, true);
}

} // namespace
