// Object graphs in archives: shared objects written once, self-references, "NULL", serial IDs
// renumbered on clashes, the older binding chunk, and the errors of malformed archives, after
// which the class directory's table is empty and the objects read are gone.

#include "tests/engine/scene/SceneTestClasses.h"

#include "engine/reflection/TypeRegistry.h"
#include "engine/scene/ClassDir.h"
#include "tests/support/ThrownMessage.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Engine;
using namespace Engine::Scene;
using Engine::Reflection::CValue;
using namespace SceneTest;

namespace
{

// The archive version passed to every Serialize and ReadAnimatableReference call in these tests.
constexpr uint32_t VERSION = 262;

// An object whose Width and Height share one controller, whose own Bias is bound to itself.
struct SSharedGraph
{
    // The object, with slots 0 and 1 both bound to the shared controller.
    ref_ptr<CTestObject> m_pObject;
    // Has keys (0, 4) and (2.5, 8) with ping-pong after, and its own slot 0 bound to itself.
    ref_ptr<CTestIntController> m_pShared;

    SSharedGraph()
    {
        m_pObject = new CTestObject();
        m_pObject->CreateSubAnims();
        m_pShared = new CTestIntController();
        m_pShared->AddIntKey(0.0, 4);
        m_pShared->AddIntKey(2.5, 8);
        m_pShared->SetORT(ORT_PING_PONG, ORT_AFTER);
        m_pObject->AttachController(0, m_pShared.Get());
        m_pObject->AttachController(1, m_pShared.Get());
        // Binds the controller to itself, so the write meets a reference to an object it is
        // already writing.
        m_pShared->AttachController(0, m_pShared.Get());
    }
    // Clears the bindings of both objects, including the controller's binding to itself, before
    // the ref_ptrs are released.
    ~SSharedGraph()
    {
        m_pShared->DeleteAllReferences();
        m_pObject->DeleteAllReferences();
    }
};

std::vector<uint8_t> WriteObject(CAnimatable* object)
{
    // The archive scope covers the whole write. The tests check that the directory is empty again
    // once it closes.
    return WriteBytes([&](CArchive& archive) {
        CClassDir::CArchiveScope scope;
        object->Serialize(archive, VERSION);
    });
}

// Reads one object reference inside its own archive scope.
ref_ptr<CAnimatable> ReadObject(const std::vector<uint8_t>& bytes)
{
    ref_ptr<CAnimatable> object;
    ReadBytes(bytes, [&](CArchive& archive) {
        // The scope closes before the object is returned, so callers get it with the directory
        // already cleared.
        CClassDir::CArchiveScope scope;
        object = CClassDir::GetInstance().ReadAnimatableReference(archive, VERSION, nullptr);
    });
    return object;
}

// The position of the first occurrence of a text in the bytes, or -1.
int Find(const std::vector<uint8_t>& bytes, const char* text, size_t from = 0)
{
    size_t length = strlen(text);
    // A plain byte scan; the bound i + length <= size keeps memcmp inside the vector.
    for (size_t i = from; i + length <= bytes.size(); ++i)
    {
        if (memcmp(bytes.data() + i, text, length) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

int CountOf(const std::vector<uint8_t>& bytes, const char* text)
{
    int count = 0;
    // Resumes one past each match, so overlapping matches are counted too.
    for (int at = Find(bytes, text); at >= 0; at = Find(bytes, text, static_cast<size_t>(at) + 1))
        ++count;
    return count;
}

} // namespace

TEST(ObjectGraph, SharedObjectsAreWrittenOnceAndReadBackShared)
{
    SSharedGraph graph;
    std::vector<uint8_t> bytes = WriteObject(graph.m_pObject.Get());
    // Writing leaves no object registered in the directory.
    EXPECT_EQ(CClassDir::GetInstance().GetObjectCount(), 0);
    // The controller's class name: once as the reference with its body (plus once inside its own
    // chunk), then as mere references (Height, and Bias inside its body).
    EXPECT_EQ(CountOf(bytes, "SceneTest::CTestIntController"), 4);
    // The object's class name appears twice: once as the reference and once inside its own chunk.
    EXPECT_EQ(CountOf(bytes, "SceneTest::CTestObject"), 2);

    ref_ptr<CAnimatable> read = ReadObject(bytes);
    EXPECT_EQ(CClassDir::GetInstance().GetObjectCount(), 0);
    CTestObject* object = dynamic_cast<CTestObject*>(read.Get());
    ASSERT_NE(object, nullptr);
    // The serial IDs read back equal the ones written.
    EXPECT_EQ(object->GetSerialID(), graph.m_pObject->GetSerialID());
    CTestIntController* width = dynamic_cast<CTestIntController*>(object->GetSubController(0).Get());
    ASSERT_NE(width, nullptr);
    // Width and Height come back as one object, and that object's slot 0 points at itself.
    EXPECT_EQ(object->GetSubController(1).Get(), width);
    EXPECT_EQ(width->GetSubController(0).Get(), width);
    EXPECT_EQ(width->GetSerialID(), graph.m_pShared->GetSerialID());
    ASSERT_EQ(width->GetKeyCount(), 2);
    EXPECT_EQ(width->KeyValue(1), 8);
    EXPECT_EQ(width->GetORT(ORT_AFTER), ORT_PING_PONG);
    // The before type was never set and reads as hold.
    EXPECT_EQ(width->GetORT(ORT_BEFORE), ORT_HOLD);

    // Written again, the graph read gives the same bytes.
    EXPECT_EQ(WriteObject(object), bytes);
    // Clears the read graph's bindings, as the graph's destructor does for the written one.
    width->DeleteAllReferences();
    object->DeleteAllReferences();
}

TEST(ObjectGraph, AnimatableChunkFieldsAndTheMark)
{
    ref_ptr<CTestIntController> controller(new CTestIntController());
    // Sets 0x12 in the flags, with the mark cleared.
    controller->SetFlags(0x12);
    controller->SetMarked(false);
    std::vector<uint8_t> bytes = WriteObject(controller.Get());
    // Class name, ID, then the chunk 0xCCDD version 258: flags with bit 31 for the cleared mark, the
    // class name again, and no bindings.
    const char name[] = "SceneTest::CTestIntController";
    // Skips the class name, stored as one leading byte plus its characters, to reach the ID word.
    size_t at = 1 + strlen(name);
    uint32_t words[5];
    // The five words are the serial ID, the chunk id, version 258, a word not checked here, and
    // the flags.
    memcpy(words, bytes.data() + at, sizeof(words));
    EXPECT_EQ(words[0], controller->GetSerialID());
    EXPECT_EQ(words[1], 0xCCDDu);
    EXPECT_EQ(words[2], 258u);
    EXPECT_EQ(words[4], 0x80000012u);
    uint32_t count;
    // After those 20 bytes come the class name again and then the binding count.
    memcpy(&count, bytes.data() + at + 20 + 1 + strlen(name), 4);
    EXPECT_EQ(count, 0u);

    ref_ptr<CAnimatable> read = ReadObject(bytes);
    // The top bit comes back as the mark and is not in the flags.
    EXPECT_FALSE(read->IsMarked());
    EXPECT_EQ(read->GetFlags(), 0x12u);
}

TEST(ObjectGraph, NullReferenceReadsAsNoObjectAndConsumesNoID)
{
    std::vector<uint8_t> bytes = WriteBytes([](CArchive& archive) {
        // The marker written after the name shows that reading "NULL" takes no ID word.
        archive.WriteString(CString("NULL"));
        archive.WriteDWord(0xABCD1234u);
    });
    ReadBytes(bytes, [](CArchive& archive) {
        CClassDir::CArchiveScope scope;
        EXPECT_EQ(CClassDir::GetInstance().ReadAnimatableReference(archive, VERSION, nullptr).Get(), nullptr);
        EXPECT_EQ(archive.ReadDWord(), 0xABCD1234u);
    });
}

TEST(ObjectGraph, RegisterObjectRenumbersAnObjectWhoseIDIsTaken)
{
    CClassDir& directory = CClassDir::GetInstance();
    CClassDir::CArchiveScope scope;
    ref_ptr<CTestObject> first(new CTestObject()), second(new CTestObject());
    // Sets the counter so the renumbered ID is known in advance.
    CAnimatable::SetSerialCounter(5000);
    // Registering the first object at 5000 returns false; registering it at 5000 again returns
    // true, and at 5001 false.
    EXPECT_FALSE(directory.RegisterObject(5000, first.Get()));
    EXPECT_TRUE(directory.RegisterObject(5000, first.Get()));
    EXPECT_FALSE(directory.RegisterObject(5001, first.Get()));
    // 5000 and 5001 are taken: the second object gets 5002 and the counter moves past it.
    EXPECT_FALSE(directory.RegisterObject(5000, second.Get()));
    // Both taken IDs are passed over: the second object gets 5002, and the counter is set one past
    // it, to 5003.
    EXPECT_EQ(second->GetSerialID(), 5002u);
    EXPECT_EQ(CAnimatable::GetSerialCounter(), 5003u);
    EXPECT_EQ(directory.FindObject(5002).Get(), second.Get());
    EXPECT_EQ(directory.FindObject(5000).Get(), first.Get());
    // An ID never registered finds nothing.
    EXPECT_EQ(directory.FindObject(7).Get(), nullptr);
}

TEST(ObjectGraph, TwoObjectsWithOneIDAreWrittenAsTwo)
{
    ref_ptr<CTestObject> object(new CTestObject());
    object->CreateSubAnims();
    ref_ptr<CTestIntController> a(new CTestIntController()), b(new CTestIntController());
    a->AddIntKey(0.0, 1);
    b->AddIntKey(0.0, 2);
    // Now b claims a's ID, so two different objects share it when the write starts.
    b->SetSerialID(a->GetSerialID());
    object->AttachController(0, a.Get());
    object->AttachController(1, b.Get());
    std::vector<uint8_t> bytes = WriteObject(object.Get());
    // The write gives b a new ID.
    EXPECT_NE(a->GetSerialID(), b->GetSerialID());

    ref_ptr<CAnimatable> read = ReadObject(bytes);
    CTestIntController* readA = dynamic_cast<CTestIntController*>(read->GetSubController(0).Get());
    CTestIntController* readB = dynamic_cast<CTestIntController*>(read->GetSubController(1).Get());
    ASSERT_NE(readA, nullptr);
    ASSERT_NE(readB, nullptr);
    // They are read back as two objects, b with its own key value 2.
    EXPECT_NE(readA, readB);
    EXPECT_EQ(readB->KeyValue(0), 2);
    read->DeleteAllReferences();
    object->DeleteAllReferences();
}

TEST(ObjectGraph, AKnownIDWithAnotherClassMakesANewObject)
{
    // A controller and then a text controller under the same ID, both read in one archive.
    ref_ptr<CTestIntController> intController(new CTestIntController());
    ref_ptr<CTextController> textController(new CTextController());
    std::vector<uint8_t> first = WriteObject(intController.Get());
    // The text controller takes the int controller's ID, and both records are read from one
    // archive in one scope.
    textController->SetSerialID(intController->GetSerialID());
    std::vector<uint8_t> bytes = first;
    std::vector<uint8_t> second = WriteObject(textController.Get());
    bytes.insert(bytes.end(), second.begin(), second.end());
    ReadBytes(bytes, [&](CArchive& archive) {
        CClassDir::CArchiveScope scope;
        CClassDir& directory = CClassDir::GetInstance();
        ref_ptr<CAnimatable> a = directory.ReadAnimatableReference(archive, VERSION, nullptr);
        ref_ptr<CAnimatable> b = directory.ReadAnimatableReference(archive, VERSION, nullptr);
        ASSERT_NE(dynamic_cast<CTextController*>(b.Get()), nullptr);
        // The second record gets a new ID instead of resolving to the first object, which has
        // another class. The directory finds each under its own ID.
        EXPECT_NE(b->GetSerialID(), a->GetSerialID());
        EXPECT_EQ(directory.FindObject(b->GetSerialID()).Get(), b.Get());
        EXPECT_EQ(directory.FindObject(a->GetSerialID()).Get(), a.Get());
    });
}

TEST(ObjectGraph, OlderBindingChunkBindsByPropertyAndDropsControllersOfAnotherValueType)
{
    ref_ptr<CTestIntController> intController(new CTestIntController());
    intController->AddIntKey(1.0, 42);
    ref_ptr<CTextController> textController(new CTextController());
    ref_ptr<CTestIntController> unknownProperty(new CTestIntController());
    // The body of an object in the form of version 257: its bindings by class and property name.
    auto writeOld = [](CArchive& archive, const char* className,
                       std::vector<std::pair<const char*, CAnimatable*>> bindings) {
        // Writes the class name and the ID 77, then chunk 0xCCDD at version 257, holding a zero
        // word and the nested chunk 0x12D2.
        archive.WriteString(CString(className));
        archive.WriteDWord(77);
        archive.BeginChunk(0xCCDD, 257);
        archive.WriteDWord(0);
        archive.BeginChunk(0x12D2, 1);
        // A single byte, the class name, the binding count, then for each binding its property
        // name and the controller's own record.
        archive.WriteByte(1);
        archive.WriteString(CString(className));
        archive.WriteDWord(static_cast<uint32_t>(bindings.size()));
        for (const auto& binding : bindings)
        {
            archive.WriteString(CString(binding.first));
            binding.second->Serialize(archive, VERSION);
        }
        archive.EndChunk();
        archive.EndChunk();
    };
    std::vector<uint8_t> object = WriteBytes([&](CArchive& archive) {
        CClassDir::CArchiveScope scope;
        writeOld(archive, "SceneTest::CTestObject",
                 {{"Height", intController.Get()}, {"Width", textController.Get()}, {"Depth", unknownProperty.Get()}});
    });
    // Height takes the int controller with its key 42. Width's text controller and the unknown
    // Depth end up unbound.
    ref_ptr<CAnimatable> read = ReadObject(object);
    // The count is 2, though slot 0, Width, reads as null below.
    ASSERT_EQ(read->GetBindingCount(), 2);
    CTestIntController* height = dynamic_cast<CTestIntController*>(read->GetSubController(1).Get());
    ASSERT_NE(height, nullptr);
    ASSERT_EQ(height->GetKeyCount(), 1);
    EXPECT_EQ(height->KeyValue(0), 42);
    EXPECT_EQ(read->GetSubController(0).Get(), nullptr);
    read->DeleteAllReferences();

    // A property without a binding gets one.
    std::vector<uint8_t> label = WriteBytes([&](CArchive& archive) {
        // A label object given only a text controller, for Label.
        CClassDir::CArchiveScope scope;
        writeOld(archive, "SceneTest::CLabelObject", {{"Label", textController.Get()}});
    });
    read = ReadObject(label);
    // The text controller lands in slot 0, and the count is 1.
    ASSERT_EQ(read->GetBindingCount(), 1);
    CTextController* text = dynamic_cast<CTextController*>(read->GetSubController(0).Get());
    ASSERT_NE(text, nullptr);
    read->DeleteAllReferences();
}

TEST(ObjectGraph, MalformedArchivesFailWithTheirErrorAndLeaveNothingBehind)
{
    SSharedGraph graph;
    std::vector<uint8_t> good = WriteObject(graph.m_pObject.Get());

    // A class name that no reflected class has.
    std::vector<uint8_t> unknown = WriteBytes([](CArchive& archive) {
        // No scope and no body: the read fails on the name alone.
        archive.WriteString(CString("SceneTest::CMissing"));
        archive.WriteDWord(1);
    });
    // A binding that holds an animatable that is no controller.
    ref_ptr<CTestObject> notAController(new CTestObject());
    std::vector<uint8_t> wrongClass = WriteBytes([&](CArchive& archive) {
        CClassDir::CArchiveScope scope;
        archive.WriteString(CString("SceneTest::CTestObject"));
        // ID 5, then a body in the version 258 form whose one binding, Width, holds a CTestObject
        // record.
        archive.WriteDWord(5);
        archive.BeginChunk(0xCCDD, 258);
        archive.WriteDWord(0);
        archive.WriteString(CString("SceneTest::CTestObject"));
        archive.WriteDWord(1);
        archive.WriteString(CString("Width"));
        notAController->Serialize(archive, VERSION);
        archive.EndChunk();
    });
    // Two bytes short of the end, so the last 4-byte read finds only 2.
    std::vector<uint8_t> truncated(good.begin(), good.end() - 2);
    std::vector<uint8_t> wrongChunk = good;
    // Finds the first bytes that match the object chunk id as written. Changing the first of them
    // makes the read throw the integer 1, per the case table.
    int chunk = Find(wrongChunk, "\xDD\xCC\x00\x00");
    ASSERT_GT(chunk, 0);
    wrongChunk[static_cast<size_t>(chunk)] = 0xDE;

    struct SCase
    {
        const char* name;
        const std::vector<uint8_t>* bytes;
        std::string message; // empty: the integer 1
    };
    const SCase cases[] = {
        {"unknown class", &unknown, "CClassDir::ReadAnimatableReference(...) : FAILED : Unknown class 'SceneTest::CMissing'"},
        {"wrong class", &wrongClass,
         "CClassDir::ReadReferenceAs(...) : FAILED : An object of class 'SceneTest::CTestObject' where a "
         "'Engine::Scene::CController' was expected"},
        {"truncated", &truncated, "Archive serialization error: Cannot read 4 bytes, 2 readed"},
        {"wrong chunk", &wrongChunk, ""},
    };
    for (const SCase& c : cases)
    {
        // Live counts taken before the read, to show that every object made by a failed read is
        // destroyed.
        int objectsBefore = CTestObject::s_nLiveCount;
        int controllersBefore = CTestIntController::s_nLiveCount;
        std::string message;
        int integer = 0;
        try
        {
            // The returned object is dropped at once; only what the read throws matters here.
            ReadObject(*c.bytes);
        }
        catch (const CException& error)
        {
            message = error.GetMessage().GetString();
        }
        catch (int value)
        {
            integer = value;
        }
        // The wrong-chunk case throws an int; the others throw a CException with the given
        // message.
        if (c.message.empty())
            EXPECT_EQ(integer, 1) << c.name;
        else
            EXPECT_EQ(message, c.message) << c.name;
        // After every failure the directory's table is empty again.
        EXPECT_EQ(CClassDir::GetInstance().GetObjectCount(), 0) << c.name;
        EXPECT_EQ(CTestObject::s_nLiveCount, objectsBefore) << c.name;
        EXPECT_EQ(CTestIntController::s_nLiveCount, controllersBefore) << c.name;
    }
}

TEST(ObjectGraph, NestingBeyondTheLimitIsRefused)
{
    // One depth just under the limit and one ten past it. The message names the limit, 512.
    for (int depth : {CClassDir::MAX_REFERENCE_DEPTH - 1, CClassDir::MAX_REFERENCE_DEPTH + 10})
    {
        // A chain of controllers, each one's Bias bound to the next.
        std::vector<ref_ptr<CTestIntController>> chain;
        for (int i = 0; i < depth; ++i)
        {
            chain.push_back(new CTestIntController());
            // Each controller's slot 0 holds the next, so the chain is depth objects long.
            if (i > 0)
                chain[static_cast<size_t>(i - 1)]->AttachController(0, chain.back().Get());
        }
        std::vector<uint8_t> bytes = WriteObject(chain.front().Get());
        // Clears every link after writing, so only the chain read back is live below.
        for (const ref_ptr<CTestIntController>& controller : chain)
            controller->DeleteAllReferences();
        int controllersBefore = CTestIntController::s_nLiveCount;
        std::string message = Tests::ThrownMessage([&] {
            ref_ptr<CAnimatable> read = ReadObject(bytes);
            int length = 0;
            // Counts the chain read back through slot 0, stopping at the last link's null.
            for (ref_ptr<CAnimatable> link = read; link; link = link->GetSubAnim(0))
                ++length;
            EXPECT_EQ(length, depth);
            CClassDir::CArchiveScope scope;
            read->DeleteAllReferences();
        });
        // Under the limit nothing is thrown. Past it, the read throws and the length check never
        // runs.
        if (depth <= CClassDir::MAX_REFERENCE_DEPTH)
            EXPECT_EQ(message, "<nothing thrown>");
        else
            EXPECT_EQ(message, "CClassDir::ReadAnimatableReference(...) : FAILED : Object references nested deeper than 512");
        // Either way, the live count ends where it began.
        EXPECT_EQ(CTestIntController::s_nLiveCount, controllersBefore);
    }
}
