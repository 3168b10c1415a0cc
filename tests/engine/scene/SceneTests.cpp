// Scenes and sub-scenes: the playback mapping, per-frame and load-time evaluation, re-evaluation
// after a change, and scene archives of every version the reader takes, written by test code.

#include "tests/engine/scene/SceneTestClasses.h"

#include "engine/scene/ClassDir.h"
#include "engine/scene/Scene.h"
#include "tests/support/ThrownMessage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace Engine;
using namespace Engine::Scene;
using Engine::Reflection::CValue;
using namespace SceneTest;

namespace
{

// Chunk ids for a scene and for a sub-scene; the malformed-scene test finds the sub-scene chunk in
// the bytes by searching for the text "SBSC".
constexpr uint32_t SCEN = 0x4E454353;
constexpr uint32_t SBSC = 0x43534253;

// A scene with sub-scenes "First" (enabled) and "Second" (disabled), each holding one test object
// whose Width follows a two-key controller (0 s: 1, 20 s: 2, 40 s: 3 for the second) and whose
// Height has a one-key (constant) controller of value 5.
struct SSceneFixture
{
    // Each object has its Width controller kept here so tests can set keys on it; the Height
    // controllers are held only by their objects.
    ref_ptr<CScene> m_pScene;
    ref_ptr<CSubScene> m_pFirst, m_pSecond;
    ref_ptr<CTestObject> m_pObjects[2];
    ref_ptr<CTestIntController> m_pWidth[2];

    SSceneFixture() : m_pScene(new CScene())
    {
        const char* names[] = {"First", "Second"};
        for (int i = 0; i < 2; ++i)
        {
            ref_ptr<CSubScene> subScene(new CSubScene());
            subScene->SetName(names[i]);
            m_pObjects[i] = new CTestObject();
            m_pWidth[i] = new CTestIntController();
            m_pWidth[i]->AddIntKey(0.0, 1);
            m_pWidth[i]->AddIntKey(20.0, 2);
            // Only the second object's Width gets a third key, so at time 40 the first holds its
            // last value 2 and the second reaches 3.
            if (i == 1)
                m_pWidth[i]->AddIntKey(40.0, 3);
            ref_ptr<CTestIntController> height(new CTestIntController());
            height->AddIntKey(0.0, 5);
            // Slot 0 is Width and slot 1 is Height, matching GetSubController(0) and the Width
            // bindings in the archive tests.
            m_pObjects[i]->AttachController(0, m_pWidth[i].Get());
            m_pObjects[i]->AttachController(1, height.Get());
            subScene->AddAnimatable(m_pObjects[i].Get());
            m_pScene->AddSubScene(subScene.Get());
            (i == 0 ? m_pFirst : m_pSecond) = subScene;
        }
        // The sub-scene is disabled only after it has been filled and added, so SetTime must skip
        // it while SetSubScenesTime still reaches it.
        m_pSecond->SetEnabled(false);
    }
    // Items are cleared before the references go, so objects, controllers and sub-scenes let go of
    // one another.
    ~SSceneFixture() { m_pScene->ClearItems(); }
};

std::vector<uint8_t> WriteScene(CScene* scene)
{
    // The scene writes itself through the same SerializeScene that reads it; the archive's
    // direction decides which happens.
    return WriteBytes([&](CArchive& archive) { scene->SerializeScene(archive); });
}

ref_ptr<CScene> ReadScene(const std::vector<uint8_t>& bytes)
{
    // A fresh scene is the target, so anything not in the bytes keeps the constructor's defaults,
    // such as the name "SubScene1".
    ref_ptr<CScene> scene(new CScene());
    ReadBytes(bytes, [&](CArchive& archive) { scene->SerializeScene(archive); });
    return scene;
}

void WriteHeader(CArchive& archive, uint32_t id, uint32_t version)
{
    // A chunk header written by hand: id, version and a third word left at 0, with no EndChunk to
    // fill it in.
    archive.WriteDWord(id);
    archive.WriteDWord(version);
    archive.WriteDWord(0);
}

void WriteBlock(CArchive& archive)
{
    CPlaybackTime block;
    // Range end 80, rate 2 and ping-pong differ from the defaults, so the old-scene test can tell
    // that the block was read.
    block.m_fRangeEnd = 80.0;
    block.m_fRate = 2.0f;
    block.m_nMode = CPlaybackTime::MODE_PING_PONG;
    block.Serialize(archive);
}

// The body of a test object as its Serialize reads it, with no bindings of its own.
void WriteObjectBody(CArchive& archive)
{
    // This chunk holds only the class name, framed by zero words, which is what the test object's
    // reader needs after its bindings.
    archive.BeginChunk(0xCCDD, 258);
    archive.WriteDWord(0);
    archive.WriteString(CString("SceneTest::CTestObject"));
    archive.WriteDWord(0);
    archive.EndChunk();
}

// An item in the older inline form: a test object whose Width is bound to `width`.
void WriteInlineItem(CArchive& archive, CTestIntController* width, const char* className = "SceneTest::CTestObject")
{
    // The leading string and word are written only for their place in the layout; the reader gets
    // nothing from them.
    archive.WriteString(CString("unused"));
    archive.WriteDWord(0);
    WriteHeader(archive, 0xCCDD, 257);
    archive.WriteDWord(0);
    WriteHeader(archive, 0x12D2, 1);
    // The class name after this byte decides the type created, so the malformed test passes an
    // unregistered name to make the read fail.
    archive.WriteByte(1);
    archive.WriteString(CString(className));
    // Two bindings follow: Width gets the controller written at version 262, and Depth names
    // "NULL" so it stays unbound.
    archive.WriteDWord(2);
    archive.WriteString(CString("Width"));
    width->Serialize(archive, 262);
    archive.WriteString(CString("Depth"));
    archive.WriteString(CString("NULL"));
    WriteHeader(archive, 0xA1B3, 1);
    WriteObjectBody(archive);
}

// Sub-scene fields after its header, as the body version `t` (and the scene version V) has them.
void WriteSubSceneFields(CArchive& archive, uint32_t V, uint32_t t, CTestIntController* width, CTestObject* item)
{
    // Only in scene version 259 does a body of version 261 or later open with its own class chunk;
    // from scene version 260 on, that chunk comes before the sub-scene chunk instead.
    if (t >= 261 && V == 259)
    {
        archive.BeginChunk(0xCCDD, 258);
        archive.WriteDWord(0);
        archive.WriteString(CString("Engine::Scene::CSubScene"));
        archive.WriteDWord(0);
        archive.EndChunk();
    }
    // Records start at body version 263: a count of 1, a name and two doubles, so only those cases
    // expect one record.
    if (t >= 263)
    {
        archive.WriteDWord(1);
        archive.WriteString(CString("record"));
        archive.WriteDouble(1.5);
        archive.WriteDouble(2.5);
    }
    // Scenes before version 259 store no sub-scene name, so those cases expect the default
    // "SubScene1".
    if (V >= 259)
        archive.WriteString(CString("Old"));
    // The item count, as in WriteNestedBody; it is always 1 here, so each case expects exactly one
    // item.
    archive.WriteDWord(1);
    // The stored value appears from body version 259; older cases expect the default 10.0 instead
    // of 12.0.
    if (t >= 259)
        archive.WriteDouble(12.0);
    // The enabled flag appears from body version 260; writing 0 makes those sub-scenes read back
    // disabled, while older ones stay enabled.
    if (t >= 260)
        archive.WriteDWord(0);
    // From body version 262 the item writes itself in its own form for scene version V; older
    // bodies use the inline form with the same Width controller.
    if (t >= 262)
        item->Serialize(archive, V);
    else
        WriteInlineItem(archive, width);
}

// A scene of version V with one sub-scene of body version t.
std::vector<uint8_t> WriteOldScene(uint32_t V, uint32_t t)
{
    ref_ptr<CTestIntController> width(new CTestIntController());
    // The second key (10 s: 8) is what the test reads back through KeyValue(1) and through the
    // Width after the load-time pass at 10.
    width->AddIntKey(0.0, 7);
    width->AddIntKey(10.0, 8);
    ref_ptr<CTestObject> item(new CTestObject());
    item->AttachController(0, width.Get());
    std::vector<uint8_t> bytes = WriteBytes([&](CArchive& archive) {
        // The class directory scope spans the whole write, covering the item and controller
        // written by Serialize for body versions from 262.
        CClassDir::CArchiveScope scope;
        archive.BeginChunk(SCEN, V);
        archive.WriteString(CString("Old scene"));
        WriteBlock(archive);
        // From version 258 the serial counter is stored; reading it raises the live counter to at
        // least 7000, which the version test checks.
        if (V >= 258)
            archive.WriteDWord(7000);
        // From version 259 the scene stores its sub-scene count.
        if (V >= 259)
            archive.WriteDWord(1);
        if (V >= 260)
        {
            // From version 260 the sub-scene comes as a typed entry: its class name, a word and a
            // class chunk ahead of the sub-scene chunk.
            archive.WriteString(CString("Engine::Scene::CSubScene"));
            archive.WriteDWord(4242);
            archive.BeginChunk(0xCCDD, 258);
            archive.WriteDWord(0);
            archive.WriteString(CString("Engine::Scene::CSubScene"));
            archive.WriteDWord(0);
            archive.EndChunk();
        }
        if (V >= 259)
        {
            archive.BeginChunk(SBSC, t);
            WriteSubSceneFields(archive, V, t, width.Get(), item.Get());
            archive.EndChunk();
        }
        else
        {
            // Before version 259 there is no sub-scene chunk; its fields follow the scene's data
            // directly, in the oldest body layout.
            WriteSubSceneFields(archive, V, 257, width.Get(), item.Get());
        }
        archive.EndChunk();
    });
    // The item's bindings are cut once the bytes exist; the controller and the item are then
    // dropped when the function returns.
    item->DeleteAllReferences();
    return bytes;
}

} // namespace

TEST(PlaybackTime, MapsTheTimeByModeAndRange)
{
    struct SCase
    {
        uint32_t mode;
        bool endless;
        double start, end, sceneTime, expected;
    };
    const SCase cases[] = {
        {CPlaybackTime::MODE_FORWARD, false, 0.0, 50.0, 15.0, 15.0},
        {CPlaybackTime::MODE_FORWARD, false, 0.0, 50.0, 55.0, 5.0},
        {CPlaybackTime::MODE_REVERSE, false, 0.0, 50.0, 15.0, 35.0},
        {CPlaybackTime::MODE_PING_PONG, false, 0.0, 50.0, 55.0, 45.0},
        {CPlaybackTime::MODE_PING_PONG, false, 0.0, 50.0, 115.0, 15.0},
        {CPlaybackTime::MODE_REVERSE, true, 0.0, 50.0, 15.0, 2147483392.0 - 15.0},
        {CPlaybackTime::MODE_FORWARD, true, 10.0, 50.0, 500.0, 510.0},
        {CPlaybackTime::MODE_PING_PONG, true, 10.0, 50.0, 500.0, 510.0},
        // A range without length leaves the scaled time as it is.
        {CPlaybackTime::MODE_FORWARD, false, 10.0, 10.0, 15.0, 25.0},
        {CPlaybackTime::MODE_PING_PONG, false, 10.0, 10.0, 15.0, 25.0},
        {7, false, 0.0, 50.0, 55.0, 5.0},
        // A range stored the wrong way round still wraps by its length.
        {CPlaybackTime::MODE_FORWARD, false, 50.0, 0.0, 15.0, 65.0},
    };
    for (const SCase& c : cases)
    {
        CPlaybackTime block;
        block.m_nMode = c.mode;
        block.m_bEndless = c.endless;
        block.m_fRangeStart = c.start;
        block.m_fRangeEnd = c.end;
        EXPECT_DOUBLE_EQ(block.Map(c.sceneTime), c.expected) << c.mode << " " << c.sceneTime;
    }
    // A zero-length default range passes an infinite time through unchanged.
    CPlaybackTime zero;
    zero.m_fRangeEnd = 0.0;
    EXPECT_DOUBLE_EQ(zero.Map(std::numeric_limits<double>::infinity()), std::numeric_limits<double>::infinity());
}

TEST(Scene, SetTimeMapsAndSkipsDisabledSubScenesAndConstantControllers)
{
    SSceneFixture f;
    EXPECT_STREQ(f.m_pScene->GetName().GetString(), "Default Scene");
    EXPECT_STREQ(f.m_pScene->GetSubAnimName(1).GetString(), "Second");
    EXPECT_EQ(f.m_pFirst->GetScene(), f.m_pScene.Get());
    // Height is set by hand so the test can show that the per-frame pass leaves the constant
    // Height controller alone.
    f.m_pObjects[0]->SetHeight(99);
    // 5 scene units a second: 4 s map to 20.
    f.m_pScene->SetTime(4.0);
    EXPECT_DOUBLE_EQ(f.m_pScene->m_PlaybackTime.m_fTime, 4.0);
    EXPECT_DOUBLE_EQ(f.m_pScene->m_PlaybackTime.m_fMappedTime, 20.0);
    EXPECT_EQ(f.m_pObjects[0]->GetWidth(), 2);
    // The constant Height controller was skipped, so the value 99 set by hand survives.
    EXPECT_EQ(f.m_pObjects[0]->GetHeight(), 99);
    // The disabled second sub-scene was skipped, so its Width keeps its initial 0.
    EXPECT_EQ(f.m_pObjects[1]->GetWidth(), 0);

    // The load-time pass applies every controller, disabled sub-scenes included, at the time
    // itself (not the mapped time).
    f.m_pScene->SetSubScenesTime(40.0);
    // After the load-time pass the mapped time reads 0.0, although the pass ran at 40.
    EXPECT_DOUBLE_EQ(f.m_pScene->m_PlaybackTime.m_fMappedTime, 0.0);
    // At 40 the first Width is past its last key (20 s: 2), so it holds 2.
    EXPECT_EQ(f.m_pObjects[0]->GetWidth(), 2);
    EXPECT_EQ(f.m_pObjects[0]->GetHeight(), 5);
    EXPECT_EQ(f.m_pObjects[1]->GetWidth(), 3);
    // The evaluation flag is cleared again once the pass is over.
    EXPECT_FALSE(CAnimatable::IsEvaluating());
}

TEST(Scene, AChangeIsShownAtTheScenesTimeAtOnce)
{
    SSceneFixture f;
    // At 5 units a second, 2 s map to 10, halfway between the keys for 1 and 2; the Width reads 1.
    f.m_pScene->SetTime(2.0);
    EXPECT_EQ(f.m_pObjects[0]->GetWidth(), 1);
    // A key set at the mapped time 10 reaches the property without another frame.
    f.m_pWidth[0]->SetValue(10.0, CValue(42), 1);
    EXPECT_EQ(f.m_pObjects[0]->GetWidth(), 42);
    // The constant Height is applied too: the re-evaluation runs with the evaluation flag.
    f.m_pObjects[0]->SetHeight(0);
    f.m_pWidth[0]->SetValue(10.0, CValue(43), 1);
    EXPECT_EQ(f.m_pObjects[0]->GetWidth(), 43);
    EXPECT_EQ(f.m_pObjects[0]->GetHeight(), 5);
    // A sub-scene of no scene ignores changes.
    ref_ptr<CSubScene> alone(new CSubScene());
    ref_ptr<CTestObject> object(new CTestObject());
    ref_ptr<CTestIntController> width(new CTestIntController());
    object->AttachController(0, width.Get());
    alone->AddAnimatable(object.Get());
    // With no scene there is no time to re-evaluate at, so the property keeps its initial 0.
    width->SetValue(0.0, CValue(9), 1);
    EXPECT_EQ(object->GetWidth(), 0);
    alone->ClearItems();
}

TEST(Scene, ItemsAreListedOnceAndToldWhenAdded)
{
    ref_ptr<CSubScene> subScene(new CSubScene());
    ref_ptr<CTestObject> object(new CTestObject());
    ref_ptr<CListener> listener(new CListener());
    // The listener depends on the object, so it receives the object's messages, including
    // REFMSG_ADDED on its first add.
    listener->AddReference(object.Get(), 0);
    EXPECT_TRUE(subScene->AddAnimatable(object.Get()));
    // A second add of the same object, like a null add, is refused and listed nowhere.
    EXPECT_FALSE(subScene->AddAnimatable(object.Get()));
    EXPECT_FALSE(subScene->AddAnimatable(nullptr));
    EXPECT_EQ(subScene->GetSubAnimCount(), 1);
    EXPECT_EQ(subScene->GetAnimatable(0).Get(), object.Get());
    EXPECT_STREQ(subScene->GetSubAnimName(0).GetString(), "TestObject");
    EXPECT_EQ(listener->m_Messages, std::vector<int>{REFMSG_ADDED});
    // Deleting the sub-anim removes the object from the list and cuts its dependents, which the
    // next checks show.
    subScene->DeleteSubAnim(0);
    EXPECT_EQ(subScene->GetSubAnimCount(), 0);
    // A removed item cuts all its links: the listener is told and let go.
    EXPECT_EQ(object->GetDependentCount(), 0);
    EXPECT_EQ(listener->GetReferenceCount(), 0);
    EXPECT_EQ(listener->m_Messages.back(), REFMSG_DELETED);
}

TEST(SceneArchive, WrittenAndReadBackTheSameEveryByteButTheCounter)
{
    SSceneFixture f;
    f.m_pScene->SetName("Level");
    f.m_pScene->m_PlaybackTime.m_fRangeEnd = 75.0;
    f.m_pScene->m_PlaybackTime.m_bEndless = true;
    f.m_pFirst->m_Records.push_back(CSubScene::SRecord{CString("mark"), 1.0, 2.0});
    f.m_pFirst->m_fStoredValue = 3.5;
    // Width of the second object shares the first's controller.
    f.m_pObjects[1]->AttachController(0, f.m_pWidth[0].Get());
    std::vector<uint8_t> bytes = WriteScene(f.m_pScene.Get());
    // Nothing stays in the class directory once the write is over.
    EXPECT_EQ(CClassDir::GetInstance().GetObjectCount(), 0);

    // The counter is set below what the archive stores, so reading must raise it.
    CAnimatable::SetSerialCounter(1001);
    ref_ptr<CScene> read = ReadScene(bytes);
    EXPECT_GT(CAnimatable::GetSerialCounter(), 1001u);
    EXPECT_STREQ(read->GetName().GetString(), "Level");
    EXPECT_EQ(read->m_PlaybackTime.m_fRangeEnd, 75.0);
    EXPECT_TRUE(read->m_PlaybackTime.m_bEndless);
    ASSERT_EQ(read->GetSubAnimCount(), 2);
    CSubScene* first = read->GetSubScene(0);
    CSubScene* second = read->GetSubScene(1);
    EXPECT_STREQ(first->GetName().GetString(), "First");
    EXPECT_TRUE(first->IsEnabled());
    EXPECT_FALSE(second->IsEnabled());
    EXPECT_EQ(first->m_fStoredValue, 3.5);
    ASSERT_EQ(first->m_Records.size(), 1u);
    EXPECT_STREQ(first->m_Records[0].m_Name.GetString(), "mark");
    EXPECT_EQ(first->GetScene(), read.Get());
    CTestObject* a = dynamic_cast<CTestObject*>(first->GetAnimatable(0).Get());
    CTestObject* b = dynamic_cast<CTestObject*>(second->GetAnimatable(0).Get());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->GetSubController(0).Get(), b->GetSubController(0).Get());
    // The load-time pass applies the constant Height controller too, so the read object shows 5.
    read->SetSubScenesTime(0.0);
    EXPECT_EQ(a->GetHeight(), 5);

    std::vector<uint8_t> again = WriteScene(read.Get());
    ASSERT_EQ(again.size(), bytes.size());
    // The counter word follows the header, the name and the playback chunk.
    size_t counter = 12 + 1 + 5 + 12 + 28;
    // The serial counter moved on during the read, so the word differs at first and is copied
    // across before the whole buffers are compared.
    EXPECT_NE(memcmp(again.data() + counter, bytes.data() + counter, 4), 0);
    memcpy(again.data() + counter, bytes.data() + counter, 4);
    EXPECT_EQ(again, bytes);
    read->ClearItems();
}

TEST(SceneArchive, OlderVersionsOfScenesAndSubScenes)
{
    struct SCase
    {
        uint32_t V, t;
        const char* name;
        bool records, enabled;
    };
    const SCase cases[] = {
        {257, 257, "SubScene1", false, true}, {258, 257, "SubScene1", false, true},
        {259, 259, "Old", false, true},       {259, 260, "Old", false, false},
        {259, 261, "Old", false, false},      {259, 262, "Old", false, false},
        {259, 263, "Old", true, false},       {260, 261, "Old", false, false},
        {260, 263, "Old", true, false},       {262, 263, "Old", true, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "scene " << c.V << ", sub-scene " << c.t);
        // Resetting the counter for each case makes the 7000 check depend only on whether that
        // case's version stores the counter.
        CAnimatable::SetSerialCounter(1001);
        ref_ptr<CScene> scene = ReadScene(WriteOldScene(c.V, c.t));
        EXPECT_STREQ(scene->GetName().GetString(), "Old scene");
        EXPECT_EQ(scene->m_PlaybackTime.m_fRangeEnd, 80.0);
        EXPECT_EQ(scene->m_PlaybackTime.m_nMode, static_cast<uint32_t>(CPlaybackTime::MODE_PING_PONG));
        // Only scene versions from 258 carry the counter word 7000.
        EXPECT_EQ(CAnimatable::GetSerialCounter() >= 7000u, c.V >= 258);
        ASSERT_EQ(scene->GetSubAnimCount(), 1);
        CSubScene* subScene = scene->GetSubScene(0);
        EXPECT_STREQ(subScene->GetName().GetString(), c.name);
        EXPECT_EQ(subScene->IsEnabled(), c.enabled);
        EXPECT_EQ(subScene->m_Records.size(), c.records ? 1u : 0u);
        // Body versions before 259 store no value, so the default 10.0 stays.
        EXPECT_EQ(subScene->m_fStoredValue, c.t >= 259 ? 12.0 : 10.0);
        ASSERT_EQ(subScene->GetSubAnimCount(), 1);
        CTestObject* item = dynamic_cast<CTestObject*>(subScene->GetAnimatable(0).Get());
        ASSERT_NE(item, nullptr);
        CTestIntController* width = dynamic_cast<CTestIntController*>(item->GetSubController(0).Get());
        ASSERT_NE(width, nullptr);
        EXPECT_EQ(width->KeyValue(1), 8);
        // SetTime skips disabled sub-scenes, so the load-time pass at the unmapped time 10 is what
        // sets Width to the key value 8 in every case.
        scene->SetTime(1.0);
        scene->SetSubScenesTime(10.0);
        EXPECT_EQ(item->GetWidth(), 8);
        scene->ClearItems();
    }
}

TEST(SceneArchive, MalformedScenesFailWithTheirErrors)
{
    std::vector<uint8_t> good = WriteOldScene(259, 261);
    std::vector<uint8_t> wrongScene = good;
    // Changing the first byte breaks the scene id; the reader gives the same message as for a
    // version too old.
    wrongScene[0] = 'X';
    // Version 256 is below the oldest scene version the version test reads, 257.
    std::vector<uint8_t> tooOld = WriteBytes([](CArchive& archive) { WriteHeader(archive, SCEN, 256); });
    std::vector<uint8_t> wrongSubScene = good;
    int at = -1;
    // The search keeps the last match, so `at` is the offset of the sub-scene chunk's id, which
    // lies past the start of the buffer.
    for (size_t i = 0; i + 4 <= wrongSubScene.size(); ++i)
    {
        if (memcmp(wrongSubScene.data() + i, "SBSC", 4) == 0)
            at = static_cast<int>(i);
    }
    ASSERT_GT(at, 0);
    wrongSubScene[static_cast<size_t>(at)] = 'X';
    ref_ptr<CTestIntController> width(new CTestIntController());
    std::vector<uint8_t> unknownItem = WriteBytes([&](CArchive& archive) {
        CClassDir::CArchiveScope scope;
        archive.BeginChunk(SCEN, 258);
        archive.WriteString(CString("s"));
        WriteBlock(archive);
        // In a version 258 scene these words are the counter (0) and the sub-scene's item count
        // (1); that version has no sub-scene count.
        archive.WriteDWord(0);
        archive.WriteDWord(1);
        WriteInlineItem(archive, width.Get(), "SceneTest::CNowhere");
        archive.EndChunk();
    });
    ref_ptr<CTestObject> notASubScene(new CTestObject());
    std::vector<uint8_t> wrongClass = WriteBytes([&](CArchive& archive) {
        CClassDir::CArchiveScope scope;
        archive.BeginChunk(SCEN, 262);
        archive.WriteString(CString("s"));
        WriteBlock(archive);
        archive.WriteDWord(0);
        // Version 262 stores a sub-scene count and then a typed entry, which here is a test object
        // instead of a sub-scene.
        archive.WriteDWord(1);
        notASubScene->Serialize(archive, 262);
        archive.EndChunk();
    });
    const std::pair<const std::vector<uint8_t>*, std::string> cases[] = {
        {&wrongScene, "Scene.h serialization error: File ID Wrong or Old File Version"},
        {&tooOld, "Scene.h serialization error: File ID Wrong or Old File Version"},
        {&wrongSubScene, "SubScene serialization error"},
        {&unknownItem, "CSubScene::Serialize(...) : FAILED : Unknown class 'SceneTest::CNowhere'"},
        {&wrongClass, "CClassDir::ReadReferenceAs(...) : FAILED : An object of class 'SceneTest::CTestObject' where a "
                      "'Engine::Scene::CSubScene' was expected"},
    };
    for (const auto& c : cases)
    {
        // Live counts are taken before each read so that a failed read can be shown to leave no
        // objects or controllers behind.
        int objects = CTestObject::s_nLiveCount;
        int controllers = CTestIntController::s_nLiveCount;
        ref_ptr<CScene> scene(new CScene());
        EXPECT_EQ(Tests::ThrownMessage([&] { ReadBytes(*c.first, [&](CArchive& archive) { scene->SerializeScene(archive); }); }),
                  c.second);
        // Items are cleared and the scene dropped before counting, so only objects kept alive by
        // the failed read would remain.
        scene->ClearItems();
        scene.Reset();
        EXPECT_EQ(CClassDir::GetInstance().GetObjectCount(), 0);
        EXPECT_EQ(CTestObject::s_nLiveCount, objects) << c.second;
        EXPECT_EQ(CTestIntController::s_nLiveCount, controllers) << c.second;
    }
}

TEST(SceneArchive, APlaybackChunkOfAnotherIdIsSkippedBySize)
{
    std::vector<uint8_t> bytes = WriteBytes([](CArchive& archive) {
        archive.BeginChunk(SCEN, 257);
        archive.WriteString(CString("s"));
        // The reader passes over a chunk whose id is not the playback one by its size, then reads
        // the playback fields that follow it.
        archive.BeginChunk(0x1234, 1);
        archive.WriteDWord(0xDEADBEEF);
        archive.EndChunk();
        archive.WriteDouble(5.0);
        archive.WriteDouble(25.0);
        archive.WriteFloat(3.0f);
        // Mode 1, then 7 for the endless flag, read as true since it is nonzero; the final 0 is
        // the sub-scene's empty item count.
        archive.WriteDWord(1);
        archive.WriteDWord(7);
        archive.WriteDWord(0);
        archive.EndChunk();
    });
    ref_ptr<CScene> scene = ReadScene(bytes);
    EXPECT_EQ(scene->m_PlaybackTime.m_fRangeStart, 5.0);
    EXPECT_EQ(scene->m_PlaybackTime.m_fRangeEnd, 25.0);
    EXPECT_EQ(scene->m_PlaybackTime.m_fRate, 3.0f);
    EXPECT_EQ(scene->m_PlaybackTime.m_nMode, 1u);
    EXPECT_TRUE(scene->m_PlaybackTime.m_bEndless);
    ASSERT_EQ(scene->GetSubAnimCount(), 1);
    // A version 257 scene has no sub-scene chunk or name, so its single sub-scene keeps the
    // default name.
    EXPECT_STREQ(scene->GetSubScene(0)->GetName().GetString(), "SubScene1");
    scene->ClearItems();
}

TEST(Scene, CyclesInTheGraphEndTheirWalks)
{
    // A controller bound to its own property, a sub-scene among its own items, a composite whose
    // component is bound to itself, and an ease list easing through its own controller.
    ref_ptr<CTestIntController> self(new CTestIntController());
    self->AddIntKey(0.0, 1);
    self->AddIntKey(1.0, 2);
    // Binding the controller's own slot 0 to itself makes a loop, and the constancy check and
    // SetTime must still end.
    self->AttachController(0, self.Get());
    EXPECT_FALSE(self->IsConstant());
    self->SetTime(0.5);
    // At 0.5, between the keys 0 s: 1 and 1 s: 2, the bias reads 1.
    EXPECT_EQ(self->GetBias(), 1);

    ref_ptr<CSubScene> subScene(new CSubScene());
    // A sub-scene can be listed among its own items; SetTime must still end while walking it.
    EXPECT_TRUE(subScene->AddAnimatable(subScene.Get()));
    EXPECT_TRUE(subScene->AddAnimatable(self.Get()));
    subScene->SetTime(1.5);
    EXPECT_EQ(self->GetBias(), 2);
    // The loops are cut by hand, the sub-scene's by ClearItems and the controller's by
    // DeleteAllReferences.
    subScene->ClearItems();
    self->DeleteAllReferences();
}

namespace
{

// The body of a sub-scene of version 258 holding one inline sub-scene item, `levels` deep.
void WriteNestedBody(CArchive& archive, int levels)
{
    // The item count: 1 while levels remain, 0 at the innermost sub-scene, which ends the chain.
    archive.WriteDWord(levels > 0 ? 1 : 0);
    if (levels == 0)
        return;
    archive.WriteString(CString("unused"));
    archive.WriteDWord(0);
    WriteHeader(archive, 0xCCDD, 257);
    archive.WriteDWord(0);
    WriteHeader(archive, 0x12D2, 1);
    archive.WriteByte(1);
    archive.WriteString(CString("Engine::Scene::CSubScene"));
    // The inline sub-scene item has no bindings.
    archive.WriteDWord(0);
    WriteHeader(archive, 0xA1B3, 1);
    // Each level holds the next as its only item, so `levels` = 3 gives a chain of four sub-scenes
    // below the scene.
    WriteNestedBody(archive, levels - 1);
}

} // namespace

TEST(SceneArchive, InlineItemsNestedBeyondTheLimitAreRefused)
{
    // One depth within the limit and one 5 beyond it.
    for (int levels : {20, CClassDir::MAX_REFERENCE_DEPTH + 5})
    {
        std::vector<uint8_t> bytes = WriteBytes([&](CArchive& archive) {
            archive.BeginChunk(SCEN, 258);
            archive.WriteString(CString("nested"));
            WriteBlock(archive);
            // The counter word of a version 258 scene, followed directly by the sub-scene's body.
            archive.WriteDWord(0);
            WriteNestedBody(archive, levels);
            archive.EndChunk();
        });
        ref_ptr<CScene> scene(new CScene());
        std::string message = Tests::ThrownMessage([&] {
            ReadBytes(bytes, [&](CArchive& archive) { scene->SerializeScene(archive); });
        });
        if (levels <= CClassDir::MAX_REFERENCE_DEPTH)
        {
            EXPECT_EQ(message, "<nothing thrown>");
            int depth = 0;
            // The walk counts each sub-scene that has an item; with 20 levels there are 21
            // sub-scenes and the last is empty, so the depth is 20.
            for (ref_ptr<CAnimatable> item = scene->GetSubAnim(0); item && item->GetSubAnimCount() > 0;
                 item = item->GetSubAnim(0))
                ++depth;
            EXPECT_EQ(depth, levels);
        }
        else
        {
            // The message gives the limit's value.
            EXPECT_EQ(message, "CClassDir::ReadAnimatableReference(...) : FAILED : Object references nested deeper than 512");
        }
        // The items are cleared whether or not the read failed.
        scene->ClearItems();
    }
}
