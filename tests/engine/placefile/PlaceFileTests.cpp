// Place files loaded through the place-file manager: from the data folder and from a pak, shared
// by normalised name with use counts, refused with their messages when they cannot be opened or
// do not end where the scene ends, with the document published only while the scene is read;
// sprites bound at clamped frames, the object lists, the scene standing at time 0 after loading,
// mesh modifiers applied on the immediate path and by the delayed loader, and local managers that
// give back exactly what they took and mark the sprite files of their files detached.
#include "PlaceFileTestSupport.h"

#include "engine/core/MemoryFile.h"
#include "engine/core/PakWriter.h"
#include "engine/placefile/PlaceMeshObject.h"
#include "engine/placefile/PlaceZeltObject.h"
#include "engine/scene/Controller.h"
#include "placesdk/PlaceException.h"
#include "placesdk/PlaceMeshObject.h"
#include "placesdk/PlaceRect.h"
#include "placesdk/PlainPlaceFactory.h"
#include "engine/sprites/SprFileManager.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ThrownMessage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace
{

using namespace PlaceFileTest;
using Engine::Graphics::PlaceFile::CPlaceFileDelayedLoader;
using Engine::Graphics::PlaceFile::CPlaceFileLocalManager;
using Engine::Graphics::PlaceFile::CPlaceObject;
using Engine::Graphics::PlaceFile::CPlaceSpriteObject;

// A shared description: one sprite file with the sprites "wall" and "both", a "back" layer holding
// a 4x4 sprite object "back_front" at 10,20 bound to "wall", and a "front" layer with the point
// "p"; several tests below load it under different names.
const char* const MENU = "file spr/tiles.spr\nsprite wall\nsprite both\nlayer back\n"
                         "object sprite back_front at=10,20 size=4,4 sprite=wall\nlayer front\nobject point p\n";

// A mesh object "cloth" with one test modifier of the value.
std::string MeshPlace(float value)
{
    // The document is built from the description, then the callback gives the first object of
    // layer 0 ("cloth") a CTestModifier carrying the value, while "bare" stays without one; the
    // tests below read that value back as the x of the first mesh vertex, e.g. 3.5 after loading
    // MeshPlace(3.5f).
    return WritePlace("layer main\nobject mesh cloth\nobject mesh bare\n", [value](PlaceSDK::CPlaceDoc& document, Engine::Scene::CScene&) {
        // The cast holds because the description's first object in the only layer is declared
        // "object mesh cloth".
        auto* mesh = static_cast<PlaceSDK::CPlaceMeshObject*>(document.GetLayer(0)->GetObject(0));
        auto* modifier = new CTestModifier(mesh);
        modifier->m_fValue = value;
        // The modifier is attached through the document's factory before the bytes are returned,
        // so loading these bytes brings the modifier back.
        document.GetFactory()->AddModifier(mesh, modifier);
    });
}

// The shared fixture with one shortcut for reading the manager's use count of a name.
class PlaceFiles : public CPlaceFileFixture
{
protected:
    // Tests pass the normalised spelling, lower case with forward slashes, which is the name files
    // are shared under.
    int UseCount(const char* name) const { return m_pManager->GetUseCount(name); }
};

// A second load under another spelling must come from the manager, not from the folder, which is
// why the file is deleted in between.
TEST_F(PlaceFiles, AFileIsReadOnceAndSharedByItsNormalisedName)
{
    WriteData("place/menu.place", WritePlace(MENU));
    ref_ptr<CPlaceFile> first = Load("place/menu.place");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetResourceName(), Engine::CString("place/menu.place"));
    // Gone from the folder: a second load must not read it again.
    std::filesystem::remove(m_Data / "place/menu.place");
    // Upper case and backslashes normalise to "place/menu.place", so the cached file comes back:
    // two uses of one object.
    ref_ptr<CPlaceFile> second = Load("PLACE\\Menu.PLACE");
    EXPECT_EQ(second.Get(), first.Get());
    EXPECT_EQ(UseCount("place/menu.place"), 2);
    EXPECT_EQ(m_pManager->GetObjectCount(), 1);

    // The 4x4 object at 10,20 spans 10-2 to 10+2 and 20-2 to 20+2, giving the rectangle 8,18 to
    // 12,22.
    CPlaceObject& backFront = first->GetBackFrontObject();
    EXPECT_EQ(backFront.GetRect(), Engine::Geometry::CRect(8, 18, 12, 22));
    // Layer and object names are matched without regard to case.
    EXPECT_NE(first->FindLayer("FRONT")->FindObject("P"), nullptr);
}

TEST_F(PlaceFiles, FilesLoadFromAPakAsFromTheFolder)
{
    const std::string place = WritePlace(MENU);
    const SprTest::Bytes tiles = SprTest::TilesLibrary();
    // The place file and the sprite library it names both go into one pak written into the data
    // folder.
    Engine::CPakWriter pak;
    pak.AddEntry("place/menu.place", place.data(), place.size());
    pak.AddEntry("spr/tiles.spr", tiles.data(), tiles.size());
    ASSERT_TRUE(pak.WriteFile((m_Data / "data.pak").c_str()));
    Engine::CFileManager& files = Engine::CFileManager::GetInstance();
    // The file manager is cleared and taken out of data folder mode before the pak is added, so
    // both entries below are found through the pak.
    files.Clear();
    files.SetDataFolderMode(false);
    ASSERT_TRUE(files.AddPak((m_Data / "data.pak").c_str(), -1));

    // The name is spelled with a backslash and mixed case and still resolves to the pak entry
    // "place/menu.place".
    ref_ptr<CPlaceFile> file = Load("place\\MENU.place");
    auto& sprite = file->GetLayer("back").GetObject("back_front").AsSpriteObject();
    ASSERT_NE(sprite.GetSprite(), nullptr);
    // The sprite of "back_front" is "wall", bound from the pak's copy of the library with its
    // single frame.
    EXPECT_EQ(sprite.GetSprite()->GetFrameCount(), 1);
    std::vector<ref_ptr<CPlaceFile>> scanned;
    // Scanning finds the one place file and returns the already loaded object, taking a second use
    // of it.
    m_pManager->ScanPlaceFiles(false, scanned);
    ASSERT_EQ(scanned.size(), 1u);
    EXPECT_EQ(scanned[0].Get(), file.Get());
    EXPECT_EQ(UseCount("place/menu.place"), 2);
}

TEST_F(PlaceFiles, BadFilesAreRefusedWithTheirMessagesAndLeaveNothingBehind)
{
    // The good file ends with a scene section, so the variants below fail at different points:
    // past the end, inside the scene, or in the header.
    const std::string good = WritePlace(MENU + std::string("scene s 0 20\nsubscene a\ncontroller linear 0:0 1:1\n"));
    // One extra byte: reading stops at good.size() while the file is good.size() + 1 long, and
    // both figures appear in the message.
    WriteData("place/extra.place", good + "x");
    // Dropping the last 3 bytes makes the archive run out of data before the scene is read.
    WriteData("place/short.place", good.substr(0, good.size() - 3));
    // The sprite "ghost" is not in the library, so the sprite reference check fails after the
    // place data itself has read.
    WriteData("place/ghost.place", WritePlace("file spr/tiles.spr\nsprite ghost\nlayer l\nobject sprite g sprite=ghost\n"));
    WriteData("place/junk.place", "not a place file");
    const struct
    {
        const char* m_pName;
        std::string m_Message;
    } cases[] = {
        {"place/none.place", "Unable to open .place file 'place/none.place'"},
        {"place/extra.place", "Invalid or corrupted .place file 'place/extra.place' (Position = " +
                                  std::to_string(good.size()) + ", Expected = " + std::to_string(good.size() + 1) + ")"},
        {"place/short.place", "Archive serialization error: Cannot read"},
        {"place/ghost.place", "SprSDK::CSprSpriteLib::CheckReferecenes() : FAILED : "},
        {"place/junk.place", "PlaceSDK is outdated"},
    };
    // Each refusal must leave no object in the manager and no document published, whichever stage
    // the load failed at.
    for (const auto& c : cases)
    {
        const std::string message = Tests::ThrownMessage([&] { Load(c.m_pName); });
        // Only a prefix is compared, since some messages carry more text after it, such as the
        // sprite check's details after "FAILED : ".
        EXPECT_EQ(message.substr(0, c.m_Message.size()), c.m_Message) << c.m_pName;
        EXPECT_EQ(m_pManager->GetObjectCount(), 0) << c.m_pName;
        EXPECT_EQ(g_pLoadingPlaceDoc, nullptr) << c.m_pName;
    }
    // The sprite files the refused files took went back with them.
    EXPECT_EQ(m_pGraphics->GetSprFileManager()->GetObjectCount(), 0);
}

TEST_F(PlaceFiles, TheDocumentIsPublishedWhileTheSceneIsReadAndTheOneBeforeComesBackOnFailure)
{
    const std::string good = WritePlace(MENU + std::string("scene s 0 20\nsubscene a\ncontroller linear 0:0 1:1\n"));
    WriteData("place/short.place", good.substr(0, good.size() - 3));
    // A document from a plain factory is published by a scope object before the load, standing for
    // one already being read further out.
    PlaceSDK::CPlainPlaceFactory factory;
    PlaceSDK::CPlaceDoc outer(&factory, nullptr);
    PlaceSDK::CLoadingPlaceDocScope published(&outer);
    EXPECT_NE(Tests::ThrownMessage([&] { Load("place/short.place"); }), "<nothing thrown>");
    // After the failed read the global must point at that outer document again, not at null and
    // not at the discarded one.
    EXPECT_EQ(g_pLoadingPlaceDoc, &outer);
}

TEST_F(PlaceFiles, AFailedReadLeavesNoDocumentAndNoIDBehind)
{
    const std::string good = WritePlace("layer l\nobject point p\nscene s 0 20\nsubscene a\ncontroller linear 0:0 1:1\n");
    // Two truncations: 3 bytes off the end, inside the scene, and half the file, inside the
    // document.
    for (size_t cut : {size_t(3), good.size() / 2})
    {
        std::vector<uint8_t> bytes(good.begin(), good.end() - std::ptrdiff_t(cut));
        // The file is read straight from a memory stream, without the manager, so what is checked
        // is the state the failed Read itself leaves.
        Engine::CMemoryFile stream(bytes.data(), int(bytes.size()));
        ref_ptr<CPlaceFile> file = new CPlaceFile(m_pGraphics.get(), "place/cut.place", nullptr);
        EXPECT_NE(Tests::ThrownMessage([&] { file->Read(stream); }), "<nothing thrown>") << cut;
        // No layer and no live object from the factory may survive the failure.
        EXPECT_EQ(file->GetDocument().GetLayerCount(), 0) << cut;
        EXPECT_EQ(file->GetFactory().GetLiveCount(), 0) << cut;
        // The ID the point was read under leads nowhere.
        for (uint32_t id = 1; id < 8; ++id)
        {
            // Every ID from 1 to 7 must throw CPlaceException, so no ID handed out during the
            // failed read still resolves.
            EXPECT_NE(Tests::ThrownMessage<PlaceSDK::CPlaceException>([&] { file->GetDocument().GetObjectByID(id); }),
                      "<nothing thrown>")
                << cut << " " << id;
        }
    }
}

TEST_F(PlaceFiles, AFailedReadIsLoggedWithTheFileTheOffsetAndTheFault)
{
    const std::string good = WritePlace("layer l\nobject point p\nscene s 0 20\nsubscene a\ncontroller linear 0:0 1:1\n");
    std::string flipped = good;
    // Flipping the lowest bit changes the id while keeping the file's length.
    flipped[8] = static_cast<char>(flipped[8] ^ 0x01); // the document chunk's id
    std::string display = good;
    display[24] = static_cast<char>(display[24] ^ 0x01); // the display record chunk's id
    // An empty m_Message accepts any thrown text, because substr(0, 0) is always empty.
    const struct
    {
        std::string m_Bytes;
        std::string m_Message; // the exception's, unchanged
        std::string m_Fault;   // after the file on the line before
    } cases[] = {
        {flipped, "", "stopped at offset 20 : unknown chunk id 0x"},
        {display, "", "stopped at offset 36 : unknown chunk id 0x000EBACA at offset 24 (0x000EBACB expected)"},
        {good.substr(0, 30), "Archive serialization error: Cannot read ", "stopped at offset 30 : Archive serialization error"},
    };
    for (const auto& c : cases)
    {
        WriteData("place/broken.place", c.m_Bytes);
        // The capture collects the log lines written while it exists.
        Tests::CLogCapture log;
        const std::string message = Tests::ThrownMessage([&] { Load("place/broken.place"); });
        EXPECT_EQ(message.substr(0, c.m_Message.size()), c.m_Message);
        // The expected line starts with this prefix and names the file and its folder; the fault
        // text follows somewhere after it.
        const std::string line = "CPlaceFile::Read(...) : FAILED : 'place/broken.place' in folder '";
        bool found = false;
        for (const std::string& logged : log.Lines())
            found = found || (logged.rfind(line, 0) == 0 && logged.find(c.m_Fault) != std::string::npos);
        EXPECT_TRUE(found) << log.Text();
    }

    // A bit flipped in an object's name (or a layer's): the file reads, and what a screen asks for
    // by its name is missing; the line before the refusal names the file whose damage it is.
    std::string renamed = good;
    // The first 0x01 byte followed by 'p' is taken as the point's name; 'p' (0x70) becoming 'q'
    // (0x71) is a single bit flip.
    const size_t name = renamed.find("\x01p");
    ASSERT_NE(name, std::string::npos);
    renamed[name + 1] = 'q';
    WriteData("place/renamed.place", renamed);
    // A changed name still reads: the damage only shows when a screen asks for the old name.
    ref_ptr<CPlaceFile> file = Load("place/renamed.place");
    // The folder the line names is the fixture's data folder, so the expected lines are built from
    // its path.
    const std::string where = "'place/renamed.place' in folder '" + m_Data.GetPath() + "' : ";
    const struct
    {
        const char* m_pName;
        std::function<void()> m_Lookup;
        std::string m_Message;
        std::string m_Line;
    } lookups[] = {
        {"an object", [&] { file->GetLayer("l").GetObject("p"); }, "Can't find object 'p' in place layer 'l'",
         "CPlaceLayer::GetObject(...) : FAILED : " + where + "Can't find object 'p' in place layer 'l'"},
        {"a layer", [&] { file->GetLayer("m"); }, "Can't find layer 'm' in place file 'place/renamed.place'",
         "CPlaceFile::GetLayer(...) : FAILED : " + where + "Can't find layer 'm' in place file 'place/renamed.place'"},
    };
    // Each lookup throws its bare message, while the log's last line adds the failing method, the
    // file and its folder.
    for (const auto& c : lookups)
    {
        SCOPED_TRACE(c.m_pName);
        Tests::CLogCapture log;
        EXPECT_EQ(Tests::ThrownMessage([&] { c.m_Lookup(); }), c.m_Message);
        EXPECT_EQ(log.LastLine(), c.m_Line);
    }

    // The document chunk's size, which the reader does not go by: a wrong one loads, logged.
    std::string stated = good;
    // The stated size is taken from bytes 16 and 17, low byte first; the log below calls this
    // figure the size the content took.
    const uint32_t size = static_cast<uint32_t>(static_cast<uint8_t>(stated[16])) |
                          static_cast<uint32_t>(static_cast<uint8_t>(stated[17])) << 8;
    // 0x7FFFFFF0 is written into bytes 16 to 19 low byte first, which is 2147483632, the figure
    // the log must report.
    for (size_t i = 0; i < 4; ++i)
        stated[16 + i] = static_cast<char>(0x7FFFFFF0u >> (8 * i));
    WriteData("place/stated.place", stated);
    Tests::CLogCapture log;
    // The load succeeds, because the reader goes by the content, not by the stated size.
    EXPECT_TRUE(Load("place/stated.place"));
    EXPECT_TRUE(log.Contains("CPlaceFile::Read(...) : 'place/stated.place' in folder '" + m_Data.GetPath() +
                             "' : the document chunk states 2147483632 bytes, its content took " + std::to_string(size) +
                             " : the size is ignored"))
        << log.Text();
    // The original size must not appear as the stated one, so the log reports the overwritten
    // value and not a recomputed one.
    EXPECT_FALSE(log.Contains("the document chunk states " + std::to_string(size))) << log.Text();
}

TEST_F(PlaceFiles, SpritesAreBoundAtTheirFramesClampedToTheSprite)
{
    WriteData("place/frames.place",
              WritePlace("file spr/tiles.spr\nsprite wall\nsprite both\nlayer l\nobject sprite past sprite=both frame=7\n"
                         "object sprite below sprite=both frame=-3\nobject sprite one sprite=wall frame=0\n"
                         "object sprite inside sprite=both frame=1\nobject sprite none\n"));
    ref_ptr<CPlaceFile> file = Load("place/frames.place");
    auto& layer = file->GetLayer("l");
    const struct
    {
        const char* m_pName;
        int m_nFrame;
    } cases[] = {{"past", 1}, {"below", 0}, {"one", 0}, {"inside", 1}};
    for (const auto& c : cases)
    {
        auto& object = layer.GetObject(c.m_pName).AsSpriteObject();
        ASSERT_NE(object.GetSprite(), nullptr) << c.m_pName;
        EXPECT_EQ(object.GetSprite()->GetFrame(), c.m_nFrame) << c.m_pName;
        // The document object's frame must agree with the bound sprite instance's frame.
        EXPECT_EQ(object.GetSpriteObject()->GetFrame(), c.m_nFrame) << c.m_pName;
    }
    // Each object has its own instance; the document object's frame is the instance's.
    auto& past = layer.GetObject("past").AsSpriteObject();
    auto& inside = layer.GetObject("inside").AsSpriteObject();
    // Two objects of the same sprite get separate instances, so changing one frame leaves the
    // other alone.
    EXPECT_NE(past.GetSprite(), inside.GetSprite());
    past.GetSpriteObject()->SetFrame(0);
    EXPECT_EQ(past.GetSprite()->GetFrame(), 0);
    EXPECT_EQ(inside.GetSprite()->GetFrame(), 1);
    // A plain cast is used because AsSpriteObject throws for a sprite object without a sprite; the
    // geometry tests show this.
    EXPECT_EQ(static_cast<CPlaceSpriteObject&>(layer.GetObject("none")).GetSprite(), nullptr);
}

TEST_F(PlaceFiles, ZeltMeshAndListedSpriteObjectsAreListedInDocumentOrder)
{
    WriteData("place/lists.place",
              WritePlace("file spr/tiles.spr\nsprite wall\nzelt zelt/none.zelt\nlayer a\n"
                         "object sprite s1 sprite=wall listed\nobject zelt z1\nobject group g\nobject sprite s2 sprite=wall "
                         "listed\nobject zelt z2\nobject mesh bare\nend\nobject sprite s3 sprite=wall\n",
                         [](PlaceSDK::CPlaceDoc& document, Engine::Scene::CScene&) {
                             // A mesh "m" with a modifier is appended at the end of layer 0 (index
                             // -1), after the objects built from the description.
                             auto* mesh = document.GetFactory()->CreateMeshObject(&document);
                             mesh->m_Name = "m";
                             document.GetFactory()->InsertIntoLayer(mesh, document.GetLayer(0), -1);
                             document.GetFactory()->AddModifier(mesh, new CTestModifier(mesh));
                         }));
    ref_ptr<CPlaceFile> file = Load("place/lists.place");
    std::vector<std::string> names;
    // The three lists are concatenated in the order zelt, mesh, listed sprite.
    for (auto* object : file->GetZeltObjects())
        names.push_back(object->GetName().GetString());
    for (auto* object : file->GetMeshObjects())
        names.push_back(object->GetName().GetString());
    for (auto* object : file->GetListedSpriteObjects())
        names.push_back(object->GetName().GetString());
    // Objects inside group g (z2, s2) are listed, "bare", which has no modifier, is left out of
    // the mesh list as in the mesh tests below, and s3, not marked listed, is absent.
    EXPECT_EQ(names, (std::vector<std::string>{"z1", "z2", "m", "s1", "s2"}));
}

TEST_F(PlaceFiles, EveryAnimatedPropertyHasItsTimeZeroValueAfterLoadingAndFollowsSetTime)
{
    WriteData("place/anim.place",
              WritePlace("layer l\nobject point p at=100,7\nscene s 0 20\nsubscene a\ncontroller linear 0:5 10:15\n"
                         "subscene b off\ncontroller linear 0:1 1:2\n",
                         [](PlaceSDK::CPlaceDoc& document, Engine::Scene::CScene& scene) {
                             // The point gets an animatable whose channel 0 is driven by subscene
                             // 0's linear controller, and the subscene is told to animate it.
                             PlaceSDK::CPlaceObject* point = document.GetLayer(0)->GetObject(0);
                             point->CreateAnimatable();
                             ref_ptr<Engine::Scene::CAnimatable> wrapper = point->GetAnimatable();
                             ASSERT_TRUE(wrapper);
                             Engine::Scene::CSubScene* sub = scene.GetSubScene(0);
                             ref_ptr<Engine::Scene::CAnimatable> controller = sub->GetSubAnim(0);
                             wrapper->AttachController(0, dynamic_cast<Engine::Scene::CController*>(controller.Get()));
                             sub->AddAnimatable(wrapper.Get());
                         }));
    ref_ptr<CPlaceFile> file = Load("place/anim.place");
    const PlaceSDK::CPlaceRect& rect = file->GetLayer("l").GetObject("p").GetObject()->GetRect();
    // At time 0 the controller's value 5 replaces the x given by at=100,7, while y keeps its 7.
    EXPECT_FLOAT_EQ(rect.m_Position.x, 5.0f);
    EXPECT_FLOAT_EQ(rect.m_Position.y, 7.0f);
    // Time 5 is halfway between the keys 0:5 and 10:15, so x becomes 10.
    file->SetTime(5.0);
    EXPECT_FLOAT_EQ(rect.m_Position.x, 10.0f);
    // 25 lies past the scene's 0 to 20 range, and x keeps the 10 from time 5.
    file->SetTime(25.0);
    EXPECT_FLOAT_EQ(rect.m_Position.x, 10.0f);
    // The scene keeps both subscenes, including "b", which is marked off.
    EXPECT_EQ(file->GetScene()->GetSubAnimCount(), 2);
}

TEST_F(PlaceFiles, TheImmediatePathSetsMeshesUpAndAppliesThemAtTimeZero)
{
    WriteData("place/mesh.place", MeshPlace(3.5f));
    // The modifier log is static and shared across tests, so it is cleared before each load.
    CTestModifier::Log().clear();
    ref_ptr<CPlaceFile> file = Load("place/mesh.place");
    // Loading without delay invalidates and then applies the modifier once, at time 0.
    EXPECT_EQ(CTestModifier::Log(), (std::vector<std::string>{"invalidate", "apply 0.000000 0.000000"}));
    ASSERT_EQ(file->GetMeshObjects().size(), 1u);
    const PlaceSDK::SPlaceMesh& mesh = file->GetMeshObjects()[0]->GetMeshObject()->GetMesh();
    ASSERT_EQ(mesh.m_Vertices.size(), 3u);
    // The first vertex's x carries the value given to MeshPlace.
    EXPECT_FLOAT_EQ(mesh.m_Vertices[0].x, 3.5f);
    EXPECT_TRUE(file->AreMeshesReady());
    EXPECT_TRUE(file->AreParticlesReady());
}

TEST_F(PlaceFiles, EveryModifierIsInvalidatedBeforeAnyIsApplied)
{
    // Two mesh objects with a test modifier each, around one without.
    const std::string bytes = WritePlace("layer main\nobject mesh first\nobject mesh bare\nobject mesh second\n",
                                         [](PlaceSDK::CPlaceDoc& document, Engine::Scene::CScene&) {
                                             // Objects 0 and 2 are "first" and "second"; "bare" at
                                             // index 1 gets no modifier.
                                             for (int i : {0, 2})
                                             {
                                                 auto* mesh = static_cast<PlaceSDK::CPlaceMeshObject*>(
                                                     document.GetLayer(0)->GetObject(i));
                                                 document.GetFactory()->AddModifier(mesh, new CTestModifier(mesh));
                                             }
                                         });
    WriteData("place/now.place", bytes);
    WriteData("place/later.place", bytes);
    // Both invalidations come before either application, on both paths.
    const std::vector<std::string> expected = {"invalidate", "invalidate", "apply 0.000000 0.000000",
                                               "apply 0.000000 0.000000"};
    CTestModifier::Log().clear();
    ref_ptr<CPlaceFile> now = Load("place/now.place");
    ASSERT_EQ(now->GetMeshObjects().size(), 2u);
    EXPECT_EQ(CTestModifier::Log(), expected);

    CTestModifier::Log().clear();
    // The second argument true delays the mesh work until a delayed loader runs Begin, every item
    // and End.
    ref_ptr<CPlaceFile> later = Load("place/later.place", true);
    ref_ptr<Engine::IDelayedLoader> loader = m_pManager->CreateDelayedLoader();
    loader->Begin();
    for (int i = 0; i < loader->GetItemCount(); ++i)
        loader->LoadItem(i);
    loader->End();
    EXPECT_EQ(CTestModifier::Log(), expected);
}

TEST_F(PlaceFiles, TheDelayedLoaderFinishesDelayedFilesOnceAndLaterLoadsOnlyReuseThem)
{
    WriteData("place/mesh.place", MeshPlace(2.0f));
    WriteData("place/menu.place", WritePlace(MENU));
    CTestModifier::Log().clear();
    ref_ptr<CPlaceFile> mesh = Load("place/mesh.place", true);
    ref_ptr<CPlaceFile> menu = Load("place/menu.place", true);
    // A delayed load does no mesh work at all: no modifier call, nothing ready and no vertices
    // yet.
    EXPECT_TRUE(CTestModifier::Log().empty());
    EXPECT_FALSE(mesh->AreMeshesReady());
    EXPECT_FALSE(mesh->AreParticlesReady());
    EXPECT_TRUE(mesh->GetMeshObjects()[0]->GetMeshObject()->GetMesh().m_Vertices.empty());

    ref_ptr<Engine::IDelayedLoader> loader = m_pManager->CreateDelayedLoader();
    loader->Begin();
    // One item for each of the two delayed files.
    ASSERT_EQ(loader->GetItemCount(), 2);
    // Indices outside 0 to count - 1 do nothing; -1 and 2 must leave the log empty.
    loader->LoadItem(-1);
    loader->LoadItem(2);
    EXPECT_TRUE(CTestModifier::Log().empty());
    for (int i = 0; i < loader->GetItemCount(); ++i)
        loader->LoadItem(i);
    loader->End();
    // Only one modifier call pair, since "menu" has no mesh.
    EXPECT_EQ(CTestModifier::Log(), (std::vector<std::string>{"invalidate", "apply 0.000000 0.000000"}));
    EXPECT_TRUE(mesh->AreMeshesReady());
    EXPECT_TRUE(mesh->AreParticlesReady());
    EXPECT_EQ(mesh->GetMeshObjects()[0]->GetMeshObject()->GetMesh().m_Vertices.size(), 3u);

    // A second run and an immediate load of the same name repeat nothing.
    ref_ptr<Engine::IDelayedLoader> again = m_pManager->CreateDelayedLoader();
    // A second loader run, without End, together with an immediate load of the same name, must add
    // nothing to the two logged calls.
    again->Begin();
    for (int i = 0; i < again->GetItemCount(); ++i)
        again->LoadItem(i);
    EXPECT_EQ(Load("place/mesh.place").Get(), mesh.Get());
    EXPECT_EQ(CTestModifier::Log().size(), 2u);
}

TEST_F(PlaceFiles, LocalManagersGiveBackExactlyWhatTheyTook)
{
    WriteData("place/menu.place", WritePlace(MENU));
    WriteData("place/mesh.place", MeshPlace(1.0f));
    WriteData("other/skip.place", WritePlace(MENU));
    Engine::weak_ptr<CPlaceFile> watched;
    {
        // Two local managers stand for a screen and a dialog sharing the global manager.
        ref_ptr<CPlaceFileLocalManager> screen = new CPlaceFileLocalManager(m_pGraphics.get());
        ref_ptr<CPlaceFileLocalManager> dialog = new CPlaceFileLocalManager(m_pGraphics.get());
        ref_ptr<CPlaceFile> menu = screen->LoadPlaceFile("place/menu.place");
        EXPECT_EQ(screen->GetPlaceFile("Place\\Menu.place", false).Get(), menu.Get());
        EXPECT_EQ(dialog->LoadPlaceFile("place/menu.place").Get(), menu.Get());
        // The screen took two uses (LoadPlaceFile and GetPlaceFile) and the dialog one, giving 3,
        // while the screen's distinct list holds the one file.
        EXPECT_EQ(UseCount("place/menu.place"), 3);
        EXPECT_EQ(screen->GetDistinctObjects().size(), 1u);
        // The weak pointer watches the file once the local reference is dropped, so only the
        // managers keep it alive.
        watched = menu.Get();
        menu.Reset();

        screen->ReleaseAll();
        // ReleaseAll gives back both of the screen's uses and leaves the dialog's one.
        EXPECT_EQ(UseCount("place/menu.place"), 1);
        EXPECT_TRUE(screen->GetAcquiredObjects().empty());
        // Loading all place files takes a use of each file under "place/", so menu reaches 2 and
        // mesh 1, while "other/skip.place" is not loaded.
        dialog->LoadAllPlaceFiles();
        EXPECT_EQ(UseCount("place/menu.place"), 2);
        EXPECT_EQ(UseCount("place/mesh.place"), 1);
        EXPECT_EQ(UseCount("other/skip.place"), 0);
        // Only "menu" names the sprite file, and one loaded place file holds one use of it however
        // many uses the place file has.
        EXPECT_EQ(m_pGraphics->GetSprFileManager()->GetUseCount("spr/tiles.spr"), 1);
    }
    // Leaving the block destroys both local managers, which must give back every use, so the file
    // is freed with its sprite file.
    EXPECT_EQ(m_pManager->GetObjectCount(), 0);
    EXPECT_FALSE(watched.Get());
    // The place file's sprite files went with it.
    EXPECT_EQ(m_pGraphics->GetSprFileManager()->GetUseCount("spr/tiles.spr"), 0);
}

TEST_F(PlaceFiles, DetachingAHoldersListedObjectsFlagsEverySpriteFileOfItsFilesAndKeepsEveryUse)
{
    using Engine::Graphics::SprFile::CSprFile;
    using Engine::Graphics::SprFile::CSprFileLocalManager;
    // "more.spr" is a copy of the tiles library under another name.
    const SprTest::Bytes library = SprTest::TilesLibrary();
    WriteData("spr/more.spr", std::string(library.begin(), library.end()));
    // "both" uses both sprite files, "tiles" one of them; the dialog's "more" shares the other.
    WriteData("place/both.place",
              WritePlace("file spr/tiles.spr\nsprite wall\nfile spr/more.spr\nsprite both\nlayer l\n"
                         "object sprite a sprite=wall@spr/tiles.spr listed\n"
                         "object sprite b sprite=both@spr/more.spr\n"));
    WriteData("place/tiles.place", WritePlace(MENU));
    WriteData("place/more.place", WritePlace("file spr/more.spr\nsprite wall\nlayer l\nobject sprite c sprite=wall\n"));
    ref_ptr<CPlaceFileLocalManager> screen = new CPlaceFileLocalManager(m_pGraphics.get());
    ref_ptr<CPlaceFileLocalManager> dialog = new CPlaceFileLocalManager(m_pGraphics.get());
    ref_ptr<CPlaceFile> both = screen->LoadPlaceFile("place/both.place");
    ref_ptr<CPlaceFile> tiles = screen->LoadPlaceFile("place/tiles.place");
    // The second load of "tiles" gives the screen a second use of the same file.
    screen->LoadPlaceFile("place/tiles.place");
    ref_ptr<CPlaceFile> more = dialog->LoadPlaceFile("place/more.place");
    auto spr = m_pGraphics->GetSprFileManager();
    ref_ptr<CSprFile> tilesSpr = spr->FindObject("spr/tiles.spr");
    ref_ptr<CSprFile> moreSpr = spr->FindObject("spr/more.spr");
    ASSERT_TRUE(tilesSpr && moreSpr);
    // Counts the sprite files the place file's own local manager holds.
    const auto heldBy = [](const CPlaceFile& file) {
        return file.GetSprFileLocalManager().GetAcquiredObjects().size();
    };
    ASSERT_EQ(heldBy(*both), 2u);
    // The counts are recorded to show that detaching takes and gives back no uses.
    const int tilesUses = spr->GetUseCount("spr/tiles.spr");
    const int moreUses = spr->GetUseCount("spr/more.spr");
    EXPECT_FALSE(both->GetSprFileLocalManager().IsDetached(tilesSpr.Get()));

    // Detaching the screen's listed objects flags each sprite file held by the screen's place
    // files, including "tiles", whose object is not marked listed.
    screen->DetachAllListedObjects();
    const struct
    {
        CPlaceFile* m_pFile;
        CSprFile* m_pSpr;
        bool m_bDetached;
    } cases[] = {{both.Get(), tilesSpr.Get(), true},
                 {both.Get(), moreSpr.Get(), true},
                 {tiles.Get(), tilesSpr.Get(), true},
                 // Held by the dialog only: the flag belongs to the holder, not to the shared file.
                 {more.Get(), moreSpr.Get(), false},
                 // Not held by the file at all.
                 {tiles.Get(), moreSpr.Get(), false}};
    for (const auto& c : cases)
        EXPECT_EQ(c.m_pFile->GetSprFileLocalManager().IsDetached(c.m_pSpr), c.m_bDetached)
            << c.m_pFile->GetFileName().GetString() << " " << c.m_pSpr->GetResourceName().GetString();
    // Everything stays held and bound.
    EXPECT_EQ(heldBy(*both), 2u);
    // Flags aside, every place file keeps its sprite files, and "tiles" keeps both uses from the
    // screen.
    EXPECT_EQ(heldBy(*tiles), 1u);
    EXPECT_EQ(spr->GetUseCount("spr/tiles.spr"), tilesUses);
    EXPECT_EQ(spr->GetUseCount("spr/more.spr"), moreUses);
    EXPECT_EQ(UseCount("place/tiles.place"), 2);
    EXPECT_NE(both->GetLayer("l").GetObject("a").AsSpriteObject().GetSprite(), nullptr);
    EXPECT_NE(both->GetLayer("l").GetObject("b").AsSpriteObject().GetSprite(), nullptr);

    // Giving the files back works as without the flag.
    both.Reset();
    tiles.Reset();
    // With the local references dropped, releasing the screen frees "both" and "tiles": tiles.spr
    // falls to 0, and more.spr keeps the one use held by the dialog's "more".
    screen->ReleaseAll();
    EXPECT_EQ(spr->GetUseCount("spr/tiles.spr"), 0);
    EXPECT_EQ(spr->GetUseCount("spr/more.spr"), 1);
    EXPECT_FALSE(more->GetSprFileLocalManager().IsDetached(moreSpr.Get()));
}

} // namespace
