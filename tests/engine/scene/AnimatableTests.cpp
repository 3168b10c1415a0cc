// Animatable objects over a small reflected class: sub-anims from the reflected properties,
// default controllers by value type, evaluation by SetTime, constancy, StoreValues with and
// without automatic keys, change messages held while a composite evaluates.

#include "tests/engine/scene/SceneTestClasses.h"

#include "engine/reflection/Members.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/scene/ClassDir.h"
#include "tests/support/ThrownMessage.h"

#include <gtest/gtest.h>

using namespace Engine;
using namespace Engine::Scene;
using Engine::Reflection::CValue;
using namespace SceneTest;

namespace
{

// A test object with default controllers on its two properties, cut from them at the end.
class AnimatableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pObject = new CTestObject();
        // Width and height are set before the controllers exist, so the automatic key each
        // controller gets at 0 records 10 and 20.
        m_pObject->SetWidth(10);
        m_pObject->SetHeight(20);
        m_pObject->CreateSubAnims();
        m_pObject->CreateDefaultControllers();
    }
    void TearDown() override
    {
        // Cuts the links between the object and its controllers, so neither keeps the other alive
        // after the test.
        m_pObject->DeleteAllReferences();
        // The evaluating flag is static on CAnimatable, so it is reset here to keep a test that
        // sets it from leaking into the next.
        CAnimatable::SetEvaluating(false);
    }
    CTestIntController* Controller(int index) const
    {
        // dynamic_cast yields nullptr when the slot is empty or holds another controller class,
        // which the tests check with ASSERT_NE.
        return dynamic_cast<CTestIntController*>(m_pObject->GetSubController(index).Get());
    }

    ref_ptr<CTestObject> m_pObject;
};

} // namespace

TEST_F(AnimatableTest, SubAnimsFollowTheReflectedPropertiesWithDefaultControllers)
{
    ASSERT_EQ(m_pObject->GetSubAnimCount(), 2);
    EXPECT_STREQ(m_pObject->GetSubAnimName(0).GetString(), "Width");
    EXPECT_STREQ(m_pObject->GetSubAnimName(1).GetString(), "Height");
    EXPECT_EQ(m_pObject->GetSubAnimValueType(1), Reflection::TypeOf<int>());
    EXPECT_EQ(m_pObject->FindSubAnimByName("Height"), 1);
    EXPECT_EQ(m_pObject->FindSubAnimByName("Depth"), -1);
    // A null name finds nothing rather than failing.
    EXPECT_EQ(m_pObject->FindSubAnimByName(nullptr), -1);
    EXPECT_EQ(m_pObject->FindBindingByProperty(m_pObject->GetSubAnimInfo(1)), 1);
    EXPECT_STREQ(m_pObject->GetClassName().GetString(), "SceneTest::CTestObject");
    EXPECT_STREQ(m_pObject->GetName().GetString(), "TestObject");
    // Each controller got one automatic key at 0 with the property's value, and is linked both ways.
    for (int i = 0; i < 2; ++i)
    {
        CTestIntController* controller = Controller(i);
        ASSERT_NE(controller, nullptr);
        ASSERT_EQ(controller->GetKeyCount(), 1);
        EXPECT_EQ(controller->KeyValue(0), i == 0 ? 10 : 20);
        EXPECT_EQ(controller->GetDependent(0).Get(), m_pObject.Get());
        EXPECT_STREQ(controller->GetName().GetString(), "Controller");
    }
    // The object holds one reference per controller.
    EXPECT_EQ(m_pObject->GetReferenceCount(), 2);
}

TEST_F(AnimatableTest, SetTimeAppliesOnlyNonConstantControllersUnlessEvaluating)
{
    // A second key with a different value makes controller 0 non-constant, and with it the whole
    // object.
    Controller(0)->AddIntKey(2.0, 30);
    EXPECT_FALSE(Controller(0)->IsConstant());
    EXPECT_TRUE(Controller(1)->IsConstant());
    EXPECT_FALSE(m_pObject->IsConstant());

    m_pObject->SetHeight(99);
    m_pObject->SetTime(2.5);
    EXPECT_EQ(m_pObject->GetWidth(), 30);
    // The constant height controller is skipped by SetTime, so the 99 written directly survives,
    // while width takes 30 from the key at 2.0.
    EXPECT_EQ(m_pObject->GetHeight(), 99);
    EXPECT_EQ(Controller(1)->m_nGetValueCalls, 1); // only StoreValues of the set-up asked it

    CAnimatable::SetEvaluating(true);
    // While evaluating, every controller reports non-constant, so SetTime applies both. At 1.0
    // width gets 10, the value of its key at 0.
    EXPECT_FALSE(Controller(1)->IsConstant());
    m_pObject->SetTime(1.0);
    EXPECT_EQ(m_pObject->GetWidth(), 10);
    EXPECT_EQ(m_pObject->GetHeight(), 20);
}

TEST_F(AnimatableTest, StoreValuesWithAutoKey)
{
    // A differing value is keyed at the time; an equal one is not.
    m_pObject->SetWidth(15);
    // StoreValues returns true here. Width's 15 differs from its controller's 10, so a key is
    // added at 4.0, while the matching height gets none.
    EXPECT_TRUE(m_pObject->StoreValues(4.0, true));
    ASSERT_EQ(Controller(0)->GetKeyCount(), 2);
    EXPECT_DOUBLE_EQ(Controller(0)->GetKeyTime(1), 4.0);
    EXPECT_EQ(Controller(0)->KeyValue(1), 15);
    EXPECT_EQ(Controller(1)->GetKeyCount(), 1);
    // StoreValues leaves the evaluating flag off once it returns.
    EXPECT_FALSE(CAnimatable::IsEvaluating());

    // A key controller without keys is keyed even when its value already matches.
    DeleteAllPointers(Controller(1)->m_Keys);
    m_pObject->SetHeight(0);
    m_pObject->StoreValues(1.0, true);
    ASSERT_EQ(Controller(1)->GetKeyCount(), 1);
    EXPECT_DOUBLE_EQ(Controller(1)->GetKeyTime(0), 1.0);
}

TEST_F(AnimatableTest, StoreValuesWithoutAutoKeyOffsetsTheKeysByTheDifference)
{
    struct SCase
    {
        int property;
        int expectedDelta;
    };
    // The controller yields 10 (Width) at every time; the keys move by property minus controller.
    const SCase cases[] = {{16, 6}, {3, -7}, {10, 0}};
    for (const SCase& c : cases)
    {
        int before = Controller(0)->KeyValue(0);
        m_pObject->SetWidth(c.property);
        m_pObject->StoreValues(3.0, false);
        EXPECT_EQ(Controller(0)->KeyValue(0) - before, c.expectedDelta) << c.property;
        EXPECT_EQ(Controller(0)->GetKeyCount(), 1);
        // Reset the keys to 10 for the next case.
        Controller(0)->m_Keys[0]->m_nValue = 10;
    }
    // Height's controller is offset on every StoreValues even when the difference is 0, so three
    // runs give three calls.
    EXPECT_EQ(Controller(1)->m_nOffsetCalls, 3);
}

TEST_F(AnimatableTest, StoreValuesTellsTheDependentsOnce)
{
    ref_ptr<CListener> listener(new CListener());
    // The listener takes a reference to the object so that it receives the object's notifications.
    listener->AddReference(m_pObject.Get(), 0);
    m_pObject->StoreValues(0.0, true);
    // Both controllers change, yet the listener gets exactly one REFMSG_CHANGE.
    EXPECT_EQ(listener->m_Messages, std::vector<int>{REFMSG_CHANGE});
    // The listener's link is cut before the listener is released.
    listener->DeleteAllReferences();
}

TEST_F(AnimatableTest, ChangeMessagesAreHeldWhileTheObjectEvaluates)
{
    // The set-up's automatic keys left a change pending.
    EXPECT_EQ(m_pObject->GetFlags(), static_cast<uint32_t>(CAnimatable::FLAG_CHANGE_PENDING));
    m_pObject->SetFlags(0);
    // A controller's change reaches its object, which marks it pending and lets it through.
    Controller(0)->SetValue(5.0, CValue(1), 1);
    EXPECT_EQ(m_pObject->GetFlags(), static_cast<uint32_t>(CAnimatable::FLAG_CHANGE_PENDING));
    EXPECT_EQ(Controller(0)->NotifyDependents(REFMSG_CHANGE, true), REF_CONTINUE);
    m_pObject->SetFlags(CAnimatable::FLAG_HOLD_NOTIFY);
    // With the hold flag set, the object stops the controller's change message and adds the
    // pending flag to its flags.
    EXPECT_EQ(Controller(0)->NotifyDependents(REFMSG_CHANGE, true), REF_STOP);
    EXPECT_EQ(m_pObject->GetFlags(), static_cast<uint32_t>(CAnimatable::FLAG_HOLD_NOTIFY | CAnimatable::FLAG_CHANGE_PENDING));
    // Other messages are not held.
    EXPECT_EQ(m_pObject->NotifyRefChanged(nullptr, REFMSG_ADDED), REF_CONTINUE);
}

TEST_F(AnimatableTest, AttachControllerCutsTheOldControllersLinks)
{
    // A weak pointer shows whether the old controller was freed once it was replaced.
    weak_ptr<CTestIntController> old(Controller(0));
    ref_ptr<CTestIntController> replacement(new CTestIntController());
    m_pObject->AttachController(0, replacement.Get());
    EXPECT_FALSE(old.IsAlive());
    EXPECT_EQ(m_pObject->GetSubController(0).Get(), replacement.Get());
    EXPECT_EQ(replacement->GetDependentCount(), 1);
    // Replacing a controller keeps the count at two references, one per slot.
    EXPECT_EQ(m_pObject->GetReferenceCount(), 2);

    m_pObject->DeleteSubAnim(0);
    EXPECT_EQ(m_pObject->GetSubController(0).Get(), nullptr);
    EXPECT_EQ(replacement->GetDependentCount(), 0);
    // DeleteSubAnim empties the slot and unlinks both ways, so only the local ref_ptr still holds
    // the replacement.
    EXPECT_EQ(replacement->GetRefCount(), 1);
    EXPECT_EQ(m_pObject->GetReferenceCount(), 1);
}

TEST(Animatable, ObjectsWithoutKeysAnswerTheDefaults)
{
    // This object has no sub-anims or controllers, so every key query below returns its empty
    // answer.
    ref_ptr<CTestObject> object(new CTestObject());
    CKeyHitList hits;
    double out = 5.0;
    EXPECT_EQ(object->AddKey(1.0, 0), nullptr);
    EXPECT_EQ(object->GetKeyCount(), 0);
    EXPECT_EQ(object->FindKey(0.0), -1);
    EXPECT_FALSE(object->GetNearestKeyTime(1.0, 0, out));
    EXPECT_EQ(object->HitTest(hits, 0.0, 1.0, 0.0f, 1.0f, 0x20), 2);
    EXPECT_EQ(object->GetNextSelectedKey(-1), -1);
    EXPECT_TRUE(object->IsConstant());
    // Serial IDs start at FIRST_SERIAL_ID.
    EXPECT_GT(object->GetSerialID(), CAnimatable::FIRST_SERIAL_ID - 1);
    ref_ptr<CTestObject> next(new CTestObject());
    // Two objects created in a row get consecutive serial IDs.
    EXPECT_EQ(next->GetSerialID(), object->GetSerialID() + 1);
}

TEST(Animatable, APropertyTypeWithoutDefaultControllerIsRefused)
{
    ref_ptr<CLabelObject> object(new CLabelObject());
    // CLabelObject has one reflected property, whose type has no default controller.
    object->CreateSubAnims();
    ASSERT_EQ(object->GetSubAnimCount(), 1);
    EXPECT_EQ(Tests::ThrownMessage([&] { object->CreateDefaultControllers(); }),
              "Can't find default controller for type 'Engine::CString'");
}

TEST(ClassDirectory, DefaultControllersByValueType)
{
    CClassDir& directory = CClassDir::GetInstance();
    // Default controllers are looked up by value type: int maps to the test controller, and
    // CString maps to none.
    EXPECT_EQ(directory.FindDefaultController(Reflection::TypeOf<int>()), Reflection::TypeOf<CTestIntController>());
    EXPECT_EQ(directory.FindDefaultController(Reflection::TypeOf<CString>()), nullptr);
    // A controller class's value type comes from its declared attribute. The base controller class
    // has none, so the lookup throws with the class name in the message.
    EXPECT_EQ(CClassDir::GetValueTypeOfController(Reflection::TypeOf<CTextController>()), Reflection::TypeOf<CString>());
    EXPECT_EQ(Tests::ThrownMessage([] { CClassDir::GetValueTypeOfController(Reflection::TypeOf<CController>()); }),
              "Controller \"CController\" Value Type Attribute not Defined");
    ref_ptr<CTestIntController> controller(new CTestIntController());
    EXPECT_EQ(controller->GetValueType(), Reflection::TypeOf<int>());
}
