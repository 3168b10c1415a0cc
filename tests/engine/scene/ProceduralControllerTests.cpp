// The Bezier controller's curve, its time solver and handles; the noise and constant controllers;
// curve lists easing the time; composite controllers over their float components.

#include "tests/engine/scene/SceneTestClasses.h"

#include "engine/core/Noise.h"
#include "engine/core/Quaternion.h"
#include "engine/reflection/Members.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/scene/BezierController.h"
#include "engine/scene/ClassDir.h"
#include "engine/scene/CompositeControllers.h"
#include "engine/scene/FloatControllers.h"
#include "engine/scene/NoiseController.h"
#include "tests/support/ThrownMessage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace Engine;
using namespace Engine::Scene;
using Engine::Reflection::CValue;
using namespace SceneTest;

namespace
{

// Two Bezier keys (0 s, 0) and (1 s, 1) with their defaults.
void TwoKeys(CBezierFloatCtrl* bezier)
{
    // The controller starts with one key, so clearing first makes the two added keys indices 0 and
    // 1.
    bezier->DeleteKeys(0);
    bezier->AddKey(0.0, 0);
    bezier->AddKey(1.0, 0);
    // AddKey gives the new key a default value; setting key 1 to 1 makes the curve rise from 0 to
    // 1 over one second.
    bezier->SetKeyValue(1, 1.0f);
}

// A float controller that reports a change every time it is read.
class CChattyController : public CController, public IFloatController
{
public:
    // Each read returns the time as the value and sends a change message, so a composite that
    // reads two of these sees two messages during one read.
    void GetValue(double time, CValue& value) override
    {
        value = CValue(static_cast<float>(time));
        NotifyDependents(REFMSG_CHANGE, true);
    }
    void SetValue(double, const CValue&, int) override {}
    bool IsConstant() const override { return false; }
};

} // namespace

TEST(BezierController, ValuesAlongTheCurve)
{
    SHeld<CBezierFloatCtrl> bezier;
    // A fresh Bezier controller already holds one key.
    ASSERT_EQ(bezier->GetKeyCount(), 1);
    TwoKeys(bezier.Get());
    struct SCase
    {
        int outType, inType;
        double time;
        float expected;
    };
    // With default tangents of 0 and lengths of one third, type 0 on both sides gives y = 3s^2 -
    // 2s^3. At s = 0.25 that is 0.1875 - 0.03125 = 0.15625. Type 1 on both sides gives the
    // straight line. Out type 2 on key 0 holds 0 until key 1's time. Times outside the keys clamp
    // to the first or last value.
    const SCase cases[] = {
        {0, 0, 0.5, 0.5f},  {0, 0, 0.25, 0.15625f}, {0, 0, -1.0, 0.0f}, {0, 0, 2.0, 1.0f},
        {1, 1, 0.25, 0.25f}, {1, 1, 0.75, 0.75f},
        {2, 0, 0.999, 0.0f}, {2, 0, 1.0, 1.0f},
    };
    for (const SCase& c : cases)
    {
        // Only key 0's out side and key 1's in side shape the one segment between them, so these
        // two fields are all each case changes.
        bezier->GetTypedKey(0)->m_nOutType = c.outType;
        bezier->GetTypedKey(1)->m_nInType = c.inType;
        EXPECT_NEAR(bezier->GetBezierValue(c.time), c.expected, 1e-6) << c.outType << " " << c.time;
        // Reading through the controller's value interface must match the direct curve evaluation.
        EXPECT_NEAR(FloatAt(bezier.Get(), c.time), c.expected, 1e-6);
    }
    // At an inner key's time the segment that starts there gives that key's value.
    bezier->GetTypedKey(0)->m_nOutType = 0;
    // A third key at 2 s with value 5 makes key 1 an inner key, starting the segment [1, 2].
    bezier->AddKey(2.0, 0);
    bezier->SetKeyValue(2, 5.0f);
    EXPECT_FLOAT_EQ(bezier->GetBezierValue(1.0), 1.0f);
}

TEST(BezierController, SolveBezierTime)
{
    // The linear shortcut for the default and the reset lengths.
    EXPECT_EQ(CBezierFloatCtrl::SolveBezierTime(0.3333f, 0.6667f, 0.37f), 0.37f);
    EXPECT_EQ(CBezierFloatCtrl::SolveBezierTime(1.0f / 3.0f, 2.0f / 3.0f, 0.81f), 0.81f);
    EXPECT_EQ(CBezierFloatCtrl::SolveBezierTime(0.5f, 0.5f, 0.0f), 0.0f);
    EXPECT_EQ(CBezierFloatCtrl::SolveBezierTime(0.5f, 0.5f, 1.0f), 1.0f);
    // Each pair is the two handle lengths that act as the inner x control points of the cubic.
    const float lengths[][2] = {{0.5f, 0.5f}, {0.1f, 0.9f}, {0.9f, 0.1f}, {0.0f, 1.0f}};
    for (const auto& l : lengths)
    {
        for (float u : {0.05f, 0.3f, 0.5f, 0.77f, 0.99f})
        {
            // The solver inverts x(s) = 3 s r^2 l0 + 3 s^2 r l1 + s^3 with r = 1 - s. For lengths
            // (0.5, 0.5) and fraction 0.5 it returns s = 0.5, since 0.1875 + 0.1875 + 0.125 = 0.5.
            float s = CBezierFloatCtrl::SolveBezierTime(l[0], l[1], u);
            ASSERT_GE(s, 0.0f);
            ASSERT_LE(s, 1.0f);
            float r = 1.0f - s;
            // Substituting the returned parameter back into the x cubic must reproduce the
            // requested fraction to 1e-5.
            float x = 3.0f * s * r * r * l[0] + 3.0f * s * s * r * l[1] + s * s * s;
            EXPECT_NEAR(x, u, 1e-5) << l[0] << " " << l[1] << " " << u;
        }
    }
    // Lengths or fractions that are not numbers end the walk with a parameter on the curve.
    float s = CBezierFloatCtrl::SolveBezierTime(std::numeric_limits<float>::infinity(), 0.5f, 0.5f);
    // An infinite length still yields a parameter inside [0, 1], and a NaN fraction yields exactly
    // 0.
    EXPECT_TRUE(s >= 0.0f && s <= 1.0f);
    EXPECT_EQ(CBezierFloatCtrl::SolveBezierTime(0.5f, 0.5f, std::nanf("")), 0.0f);
}

TEST(BezierController, HandlesRoundTripAndZeroExtent)
{
    SHeld<CBezierFloatCtrl> bezier;
    bezier->DeleteKeys(0);
    const double times[] = {0.0, 1.0, 3.0};
    const float values[] = {0.0f, 2.0f, 1.0f};
    for (int i = 0; i < 3; ++i)
    {
        bezier->AddKey(times[i], 0);
        bezier->SetKeyValue(i, values[i]);
    }
    IBezFloatKey* middle = bezier->GetTypedKey(1);
    middle->m_fInTangent = 0.004f;
    middle->m_fOutTangent = -0.002f;
    middle->m_fInLength = 0.25f;
    middle->m_fOutLength = 0.4f;
    CBezierFloatCtrl::SHandles handles = bezier->GetHandles(1);
    // Handle times scale the lengths by the neighbouring gaps. The in-handle is at 1 - 0.25 * (1 -
    // 0) = 0.75, and the out-handle is at 1 + 0.4 * (3 - 1) = 1.8.
    EXPECT_DOUBLE_EQ(handles.m_fInTime, 0.75);
    EXPECT_NEAR(handles.m_fOutTime, 1.8, 1e-6);
    // With these tangents, the positive in tangent places the in-handle above the key value 2, and
    // the negative out tangent places the out-handle below it.
    EXPECT_GT(handles.m_fInValue, 2.0f);
    EXPECT_LT(handles.m_fOutValue, 2.0f);
    // Writing back the handles just read must restore the same lengths and tangents, so GetHandles
    // and SetHandles are inverses.
    bezier->SetHandles(1, handles.m_fInValue, handles.m_fOutValue, handles.m_fInTime, handles.m_fOutTime);
    EXPECT_NEAR(middle->m_fInLength, 0.25f, 1e-6);
    EXPECT_NEAR(middle->m_fOutLength, 0.4f, 1e-6);
    EXPECT_NEAR(middle->m_fInTangent, 0.004f, 1e-6);
    EXPECT_NEAR(middle->m_fOutTangent, -0.002f, 1e-6);
    // A second read of the handles agrees with the first within 1e-4.
    CBezierFloatCtrl::SHandles again = bezier->GetHandles(1);
    EXPECT_NEAR(again.m_fInValue, handles.m_fInValue, 1e-4);
    EXPECT_NEAR(again.m_fOutValue, handles.m_fOutValue, 1e-4);

    // The first key's in-side and the last key's out-side are reset.
    IBezFloatKey* first = bezier->GetTypedKey(0);
    first->m_fInTangent = 3.0f;
    first->m_fInLength = 0.9f;
    // Key 0 has no segment before it, so its in-handle at (-2, 5) is ignored. Its in length resets
    // to exactly one third and its in tangent to 0, whatever they held.
    bezier->SetHandles(0, 5.0f, 0.0f, -2.0, 0.3333);
    EXPECT_EQ(first->m_fInLength, 1.0f / 3.0f);
    EXPECT_EQ(first->m_fInTangent, 0.0f);
    // A handle without extent has tangent 0, not a division by zero.
    EXPECT_EQ(CBezierFloatCtrl::TangentFromHandle(2.0f, 0.0f, 1.0f, 7.0f), 0.0f);
    // A zero in either the second or third argument yields a tangent of 0.
    EXPECT_EQ(CBezierFloatCtrl::TangentFromHandle(2.0f, 0.5f, 0.0f, 7.0f), 0.0f);
    // One key: nothing changes.
    SHeld<CBezierFloatCtrl> single;
    single->GetTypedKey(0)->m_fOutTangent = 1.5f;
    // With a single key there is no neighbour gap to measure against, so the out tangent keeps
    // 1.5.
    single->SetHandles(0, 1.0f, 1.0f, -1.0, 1.0);
    EXPECT_EQ(single->GetTypedKey(0)->m_fOutTangent, 1.5f);
}

TEST(BezierController, HandleEditing)
{
    SHeld<CBezierFloatCtrl> bezier;
    TwoKeys(bezier.Get());
    // The added third key gives key 1 a segment on each side.
    bezier->AddKey(2.0, 0);
    // The out-handle of key 0 lies at (0.3333, 0) and the in-handle of key 1 at (0.6667, 1).
    CKeyHitList hits;
    // The box 0.3..0.4 s by -0.1..0.1 holds key 0's out-handle at (0.3333, 0) but not key 1's
    // in-handle at 0.6667. That gives one hit whose part number 2 stands for an out-handle.
    EXPECT_EQ(bezier->HitTest(hits, 0.3, 0.4, -0.1f, 0.1f, 0x20), 1);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].m_nKey, 0);
    EXPECT_EQ(hits[0].m_nPart, 2);
    bezier->SelectKeys(0, &hits);
    // Selecting with mode 0 and this hit list sets only the out-handle bit on key 0, not the key's
    // own selection.
    EXPECT_EQ(bezier->GetKey(0)->m_nFlags, static_cast<uint32_t>(IKey::KEY_OUT_HANDLE_SELECTED));
    // With flag 0x21 and a box spanning all keys, the search still reports a single hit of part 2.
    EXPECT_EQ(bezier->HitTest(hits, 0.0, 3.0, -9.0f, 9.0f, 0x21), 1);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].m_nPart, 2);
    // Offsetting the selected handle moves only the out-handle of the unselected key 0.
    ref_ptr<CListener> listener(new CListener());
    // The listener records every message the controller sends from here on.
    listener->AddReference(bezier.Get(), 0);
    CBezierFloatCtrl::SHandles before = bezier->GetHandles(0);
    // Only the selected out-handle moves up by 0.5. The key value stays 0, and a single change
    // message is sent.
    bezier->OffsetKeyValues(CValue(0.5f), true);
    CBezierFloatCtrl::SHandles after = bezier->GetHandles(0);
    EXPECT_NEAR(after.m_fOutValue, before.m_fOutValue + 0.5f, 1e-4);
    EXPECT_FLOAT_EQ(bezier->GetTypedKey(0)->m_fValue, 0.0f);
    EXPECT_EQ(listener->m_Messages, std::vector<int>{REFMSG_CHANGE});
    listener->DeleteAllReferences();
    // Deselecting clears the handle bit.
    hits = {{0, 2}};
    // Mode 1 with the same hit clears the out-handle bit again.
    bezier->SelectKeys(1, &hits);
    EXPECT_EQ(bezier->GetKey(0)->m_nFlags, 0u);
}

TEST(NoiseController, ValuesAgainstTheNoiseFunction)
{
    SHeld<CNoiseFloatControl> noise;
    EXPECT_FALSE(noise->IsConstant());
    EXPECT_STREQ(noise->GetName().GetString(), "NoiseFloatControl");
    ASSERT_EQ(noise->GetBindingCount(), 1);
    EXPECT_STREQ(noise->GetSubAnimName(0).GetString(), "Strenght");
    EXPECT_EQ(noise->GetSubController(0).Get(), nullptr);
    for (double t : {0.0, 0.37, 1.0, 12.5})
    {
        float value = FloatAt(noise.Get(), t);
        // With default settings, each value equals 10 times Noise1 taken at the time plus 1000.
        EXPECT_FLOAT_EQ(value, 10.0f * Geometry::Noise1(static_cast<float>(t) + 1000.0f));
        // The default output is expected to stay within plus or minus 5 at these times.
        EXPECT_LE(std::fabs(value), 5.0f);
    }
    noise->m_bPositive = true;
    noise->m_fStrength = 2.0f;
    noise->m_fOffset = 1.0f;
    // With the positive switch set, strength 2 and offset 1, 200 samples spaced 0.173 s apart all
    // lie in [1, 3], the offset plus a term between 0 and the strength.
    for (int i = 0; i < 200; ++i)
    {
        float value = FloatAt(noise.Get(), i * 0.173);
        EXPECT_GE(value, 1.0f);
        EXPECT_LE(value, 3.0f);
    }
    // A ramp of 2 s fades the noise term in; negative times are not ramped.
    noise->m_bPositive = false;
    noise->m_fRampTime = 2.0f;
    auto term = [&](double t) { return 2.0f * Geometry::Noise1(static_cast<float>(t) + 1000.0f); };
    // At 0 s the ramp factor 0 / 2 removes the noise term, leaving only the offset 1.
    EXPECT_FLOAT_EQ(FloatAt(noise.Get(), 0.0), 1.0f);
    // At 1 s the factor is 1 / 2 = 0.5, so half the term is added to the offset.
    EXPECT_FLOAT_EQ(FloatAt(noise.Get(), 1.0), 1.0f + term(1.0) * 0.5f);
    EXPECT_FLOAT_EQ(FloatAt(noise.Get(), 2.5), 1.0f + term(2.5));
    // A negative time gets the full term, just as 2.5 s does past the end of the ramp.
    EXPECT_FLOAT_EQ(FloatAt(noise.Get(), -1.0), 1.0f + term(-1.0));
    // Setting a value changes nothing.
    noise->SetValue(1.0, CValue(100.0f), 0);
    // The value 100 set before is ignored, so reads are unchanged.
    EXPECT_FLOAT_EQ(FloatAt(noise.Get(), 2.5), 1.0f + term(2.5));
}

TEST(ConstController, OneValueForAllTimes)
{
    SHeld<CConstFloatController> constant;
    ASSERT_EQ(constant->GetKeyCount(), 1);
    // The one default key holds 0.
    EXPECT_EQ(FloatAt(constant.Get(), 5.0), 0.0f);
    constant->SetValue(0.0, CValue(3.5f), 0);
    // Setting an out-of-range type does not change that every time reads the key's value.
    constant->SetORT(ORT_RELATIVE_REPEAT, ORT_AFTER);
    for (double t : {-10.0, 0.0, 7.0})
        EXPECT_EQ(FloatAt(constant.Get(), t), 3.5f);
    ILinFloatKey refused;
    // Inserted and added keys are both refused, keeping the table at one key.
    EXPECT_EQ(constant->InsertKey(&refused), -1);
    EXPECT_EQ(constant->AddKey(1.0, 0), nullptr);
    struct SShift : public ITimeMapper
    {
        double MapTime(double time) override { return time + 1.0; }
    } shift;
    // Shifting key times by one second leaves the key at 0, so the key time is fixed.
    constant->MapKeyTimes(shift, 0x02);
    EXPECT_EQ(constant->GetKeyTime(0), 0.0);
    EXPECT_TRUE(constant->IsConstant());
    // A value set at another time goes to the one key.
    constant->SetValue(4.0, CValue(8.0f), 0);
    // The time of the SetValue call is ignored: it overwrites the single key instead of adding
    // one.
    EXPECT_EQ(constant->GetKeyCount(), 1);
    EXPECT_EQ(FloatAt(constant.Get(), 0.0), 8.0f);
    // An empty table (as a file may leave it) yields 0.
    constant->DeleteKeys(0);
    // With no key at all the read yields 0 rather than failing.
    EXPECT_EQ(FloatAt(constant.Get(), 1.0), 0.0f);
    // Setting a value into the empty table creates the one key again.
    constant->SetValue(2.0, CValue(1.5f), 0);
    EXPECT_EQ(constant->GetKeyCount(), 1);
    EXPECT_EQ(FloatAt(constant.Get(), 9.0), 1.5f);
}

TEST(CurveLists, EaseCurvesRemapTheTime)
{
    SHeld<CLinearFloatCtrl> controller;
    controller->DeleteKeys(0);
    controller->SetValue(0.0, CValue(0.0f), 0);
    controller->SetValue(400.0, CValue(400.0f), 0);
    // The keys (0, 0) and (400, 400) make the value equal the time, so each eased time can be read
    // back as the value.
    EXPECT_DOUBLE_EQ(controller->EaseTime(37.0), 37.0);
    // A curve without keys gets (0, 0) and (100, 100): the time maps onto itself.
    ref_ptr<CLinearFloatCtrl> identity(new CLinearFloatCtrl());
    identity->DeleteKeys(0);
    controller->AddEaseCurve(identity.Get());
    // Adding an empty curve gives it two keys, mapping 0 to 0 and 100 to 100.
    ASSERT_EQ(identity->GetKeyCount(), 2);
    EXPECT_FLOAT_EQ(FloatAt(controller.Get(), 50.0), 50.0f);
    // One curve through (0, 0) and (100, 200): read at twice the time.
    ref_ptr<CLinearFloatCtrl> twice(new CLinearFloatCtrl());
    // A new linear controller is taken to already hold (0, 0), so this key makes the curve double
    // the time.
    twice->SetValue(100.0, CValue(200.0f), 0);
    controller->AddEaseCurve(twice.Get());
    EXPECT_EQ(controller->GetEaseCurveCount(), 2);
    // Ease curves are applied in order: identity maps 60 to 60, doubling gives 120, and the
    // controller's value at 120 is 120.
    for (double t : {0.0, 10.0, 60.0, 100.0})
        EXPECT_FLOAT_EQ(FloatAt(controller.Get(), t), static_cast<float>(2.0 * t));
    // Multiplier curves change no value.
    ref_ptr<CLinearFloatCtrl> multiplier(new CLinearFloatCtrl());
    multiplier->SetValue(0.0, CValue(5.0f), 0);
    controller->GetMultCurveList()->Add(multiplier.Get());
    // A multiplier curve holding 5 leaves the value at 20 and the multiplier at 1.
    EXPECT_FLOAT_EQ(FloatAt(controller.Get(), 10.0), 20.0f);
    EXPECT_EQ(controller->GetMultiplier(10.0), 1.0);
    // The sub-anims: bindings, ease curves, multiplier curves.
    ASSERT_EQ(controller->GetSubAnimCount(), 3);
    // With two ease curves and one multiplier curve, sub-anim 1 is the doubling curve, and
    // sub-anim 2 is the multiplier curve named by its class.
    EXPECT_EQ(controller->GetSubAnim(1).Get(), twice.Get());
    EXPECT_EQ(controller->GetSubAnim(2).Get(), multiplier.Get());
    EXPECT_STREQ(controller->GetSubAnimName(2).GetString(), "Engine::Scene::CLinearFloatCtrl");
    EXPECT_EQ(controller->GetSubAnimValueType(0), Reflection::TypeOf<float>());
    // Deleting ease curve 0 removes the identity curve and keeps the doubling one.
    controller->DeleteEaseCurve(0);
    EXPECT_EQ(controller->GetEaseCurveCount(), 1);
    EXPECT_STREQ(controller->GetEaseCurveList()->GetName().GetString(), "EaseCurveList");
    EXPECT_STREQ(controller->GetMultCurveList()->GetName().GetString(), "MultCurveList");
}

TEST(StdController, OutOfRangeTypesOfAControllerWithoutItsOwnEvaluation)
{
    // The noise controller's range is endless, so a controller with a finite range: a constant
    // sub-class of the standard controller whose raw value is its time.
    class CClock : public CStdController, public IFloatController
    {
    public:
        // The finite range [2, 6] with raw value equal to time makes every out-of-range mapping
        // visible in the result.
        STimeRange GetTimeRange(int) const override { return STimeRange{2.0, 6.0}; }
        // The raw value is the time itself, so each mapped time appears directly as the value.
        void GetRawValue(double time, CValue& value) override { value = CValue(static_cast<float>(time)); }
    };
    ref_ptr<CClock> clock(new CClock());
    struct SCase
    {
        int type;
        double time;
        float expected; // -1: the value stays empty
    };
    // These cases use a period of 4. Repeat maps 7 to 2 + (7 - 2) mod 4 = 3, and loop maps 1 to 2
    // + 3 = 5. Ping-pong reflects 7 to 5, folds 11 with period 8 to 3, and mirrors 1 to 3.
    // Relative repeat and linear leave the value empty for this controller.
    const SCase cases[] = {
        {ORT_HOLD, 1.0, 2.0f},    {ORT_HOLD, 7.0, 6.0f},      {ORT_REPEAT, 7.0, 3.0f}, {ORT_LOOP, 1.0, 5.0f},
        {ORT_PING_PONG, 7.0, 5.0f}, {ORT_PING_PONG, 11.0, 3.0f}, {ORT_PING_PONG, 1.0, 3.0f},
        {ORT_HOLD, 4.0, 4.0f},    {ORT_RELATIVE_REPEAT, 7.0, -1.0f}, {ORT_LINEAR, 7.0, -1.0f},
    };
    for (const SCase& c : cases)
    {
        // Both sides get the same type, so cases before and after the range use one setting.
        clock->SetORT(c.type, ORT_BEFORE);
        clock->SetORT(c.type, ORT_AFTER);
        CValue value;
        clock->GetValue(c.time, value);
        // A negative expectation marks the cases where no value is produced.
        if (c.expected < 0.0f)
            EXPECT_TRUE(value.IsEmpty()) << c.type;
        else
            EXPECT_FLOAT_EQ(value.GetValue<float>(), c.expected) << "type " << c.type << " at " << c.time;
    }
    clock->DeleteAllReferences();
}

TEST(CompositeControllers, ComponentsFromTheirControllersWithOneChangeMessage)
{
    SHeld<CVector3Controller> vector;
    ASSERT_EQ(vector->GetSubAnimCount(), 3);
    // Each component of the vector controller is a linear float controller reached as a
    // sub-controller.
    auto component = [&](int i) { return dynamic_cast<CLinearFloatCtrl*>(vector->GetSubController(i).Get()); };
    ASSERT_NE(component(2), nullptr);
    // All components start constant, so the vector does too, until one of them is keyed.
    EXPECT_TRUE(vector->IsConstant());
    component(0)->SetValue(1.0, CValue(10.0f), 0);
    component(2)->SetValue(1.0, CValue(-4.0f), 0);
    EXPECT_FALSE(vector->IsConstant());
    CValue value;
    // Halfway between the implied start value 0 at 0 s and the keys at 1 s, x is 10 / 2 = 5, and z
    // is -4 / 2 = -2. The unkeyed y stays 0.
    vector->GetValue(0.5, value);
    Geometry::CVector3 v = value.GetValue<Geometry::CVector3>();
    EXPECT_FLOAT_EQ(v.x, 5.0f);
    EXPECT_FLOAT_EQ(v.y, 0.0f);
    EXPECT_FLOAT_EQ(v.z, -2.0f);
    // A constant component keeps its last value.
    vector->SetComponentAt(1, 7.0f);
    // Setting component 1 while it is still constant makes it hold 7 at every time.
    vector->GetValue(1.0, value);
    EXPECT_FLOAT_EQ(value.GetValue<Geometry::CVector3>().y, 7.0f);

    // Setting a vector keys each component; offsetting shifts each by its part of the delta.
    vector->SetValue(2.0, CValue(Geometry::CVector3(1.0f, 2.0f, 3.0f)), 0);
    // Component 1 now has its first key plus one at 2 s.
    EXPECT_EQ(component(1)->GetKeyCount(), 2);
    // Each component is offset by its own part of the delta, so z at 2 s becomes 3 + 1 = 4.
    vector->OffsetKeyValues(CValue(Geometry::CVector3(1.0f, 1.0f, 1.0f)), false);
    vector->GetValue(2.0, value);
    EXPECT_FLOAT_EQ(value.GetValue<Geometry::CVector3>().z, 4.0f);
    EXPECT_FLOAT_EQ(vector->GetComponentAt(0), 2.0f);

    // Sub-controllers that report changes while they are read: the composite tells its own
    // dependents once.
    SHeld<CVector2Controller> pair;
    // Both components send a change message during every read.
    ref_ptr<CChattyController> first(new CChattyController()), second(new CChattyController());
    pair->AttachController(0, first.Get());
    pair->AttachController(1, second.Get());
    ref_ptr<CListener> listener(new CListener());
    listener->AddReference(pair.Get(), 0);
    pair->GetValue(3.0, value);
    // Two component messages during one read reach the listener as one change message.
    EXPECT_EQ(listener->m_Messages, std::vector<int>{REFMSG_CHANGE});
    EXPECT_FLOAT_EQ(value.GetValue<Geometry::CVector2>().y, 3.0f);
    // After the read, neither the pending-change nor the hold flag is left set.
    EXPECT_EQ(pair->GetFlags() & (CAnimatable::FLAG_CHANGE_PENDING | CAnimatable::FLAG_HOLD_NOTIFY), 0u);
    listener->DeleteAllReferences();
}

TEST(CompositeControllers, ColourNamesAndEulerAxisAngle)
{
    SHeld<CRGBAController> colour;
    ASSERT_EQ(colour->GetSubAnimCount(), 4);
    const char* names[] = {"r", "g", "b", "a"};
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(colour->GetSubAnimName(i).GetString(), names[i]);
    // An index past the four components yields an empty name.
    EXPECT_STREQ(colour->GetSubAnimName(4).GetString(), "");
    EXPECT_EQ(colour->FindSubAnimByName("a"), 3);
    // The fourth sub-anim's info is named "W" even though its sub-anim name is "a".
    EXPECT_STREQ(colour->GetSubAnimInfo(3)->GetName().GetString(), "W");

    SHeld<CEuler3Controller> euler;
    // Each row is three angles in degrees for the three component controllers, ending with no
    // rotation.
    const float angles[][3] = {{90.0f, 0.0f, 0.0f}, {0.0f, 45.0f, 0.0f}, {30.0f, 60.0f, -20.0f}, {0.0f, 0.0f, 0.0f}};
    for (const auto& a : angles)
    {
        euler->SetComponentAt(0, a[0]);
        euler->SetComponentAt(1, a[1]);
        euler->SetComponentAt(2, a[2]);
        CValue value;
        euler->GetValue(0.0, value);
        Geometry::CAXYZ rotation = value.GetValue<Geometry::CAXYZ>();
        Geometry::CAXYZ expected;
        // This factor converts degrees to radians, matching what the controller's result is
        // compared against.
        const float degrees = 0.0174532905f;
        expected.FromQuaternion(Geometry::QuaternionFromEuler(a[0] * degrees, a[1] * degrees, a[2] * degrees));
        EXPECT_FLOAT_EQ(rotation.angle, expected.angle);
        EXPECT_FLOAT_EQ(rotation.x, expected.x);
        EXPECT_FLOAT_EQ(rotation.z, expected.z);
    }
    euler->SetComponentAt(0, 90.0f);
    euler->SetComponentAt(1, 0.0f);
    euler->SetComponentAt(2, 0.0f);
    CValue value;
    euler->GetValue(0.0, value);
    // A 90-degree angle on the first axis gives a rotation angle of about pi / 2.
    EXPECT_NEAR(value.GetValue<Geometry::CAXYZ>().angle, 1.5707964f, 1e-5);
    // Setting a rotation keeps the angles and keys each angle controller with its current angle.
    euler->SetValue(1.0, CValue(Geometry::CAXYZ(1.0f, 0.0f, 1.0f, 0.0f)), 0);
    // The axis-angle value set does not change the stored angles. Each angle controller is keyed
    // at 1 s with its current angle, 90 for the first.
    EXPECT_FLOAT_EQ(euler->GetComponentAt(0), 90.0f);
    CValue angle;
    euler->GetSubController(0)->GetValue(1.0, angle);
    EXPECT_FLOAT_EQ(angle.GetValue<float>(), 90.0f);
}

namespace
{

// The bytes of one object reference written alone.
std::vector<uint8_t> WriteReference(CAnimatable* object)
{
    // The scope brackets one archive pass through the class directory around the single Serialize
    // call.
    return WriteBytes([&](CArchive& archive) {
        CClassDir::CArchiveScope scope;
        // 262 is the same version that ReadReference passes when reading.
        object->Serialize(archive, 262);
    });
}

ref_ptr<CAnimatable> ReadReference(const std::vector<uint8_t>& bytes)
{
    ref_ptr<CAnimatable> object;
    ReadBytes(bytes, [&](CArchive& archive) {
        CClassDir::CArchiveScope scope;
        // The read is done inside its own scope, matching how the bytes were written.
        object = CClassDir::GetInstance().ReadAnimatableReference(archive, 262, nullptr);
    });
    return object;
}

int Find(const std::vector<uint8_t>& bytes, uint32_t word)
{
    // Every 4-byte window is compared in host byte order, including overlapping ones. The first
    // matching offset is returned, or -1 if there is none.
    for (size_t i = 0; i + 4 <= bytes.size(); ++i)
    {
        if (memcmp(bytes.data() + i, &word, 4) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace

TEST(ControllerArchive, BezierKeysOfFortyBytes)
{
    SHeld<CBezierFloatCtrl> bezier;
    TwoKeys(bezier.Get());
    IBezFloatKey* key = bezier->GetTypedKey(1);
    key->m_fInTangent = 0.25f;
    key->m_fInLength = 0.5f;
    key->m_fOutTangent = -1.0f;
    key->m_fOutLength = 0.125f;
    key->m_nInType = 1;
    key->m_nOutType = 2;
    key->m_nFlags = 0x41;
    std::vector<uint8_t> bytes = WriteReference(bezier.Get());
    // The key chunk ends the record: header, count, two records of 40 bytes.
    ASSERT_GE(bytes.size(), 12u + 4u + 80u);
    // The last 96 bytes are a 12-byte chunk header, a 4-byte key count and two 40-byte key
    // records.
    size_t chunk = bytes.size() - 80 - 4 - 12;
    uint32_t header[4];
    memcpy(header, bytes.data() + chunk, 16);
    // 0x1020 is the chunk id, and the size of 84 covers the count plus the two records.
    EXPECT_EQ(header[0], 0x1020u);
    EXPECT_EQ(header[2], 84u);
    EXPECT_EQ(header[3], 2u);
    // Skipping the header, the count and key 0's record lands on key 1's record.
    const uint8_t* record = bytes.data() + chunk + 16 + 40;
    uint32_t words[10];
    memcpy(words, record, 40);
    float floats[5];
    // The five floats start 12 bytes into the record.
    memcpy(floats, record + 12, 20);
    // The record begins with the flags word; its value, tangents and lengths come next.
    EXPECT_EQ(words[0], 0x41u);
    EXPECT_EQ(floats[0], 1.0f);
    EXPECT_EQ(floats[1], 0.25f);
    EXPECT_EQ(floats[2], 0.5f);
    EXPECT_EQ(floats[3], -1.0f);
    EXPECT_EQ(floats[4], 0.125f);
    // The in type and out type fill the last two words of the record.
    EXPECT_EQ(words[8], 1u);
    EXPECT_EQ(words[9], 2u);

    ref_ptr<CAnimatable> read = ReadReference(bytes);
    CBezierFloatCtrl* copy = dynamic_cast<CBezierFloatCtrl*>(read.Get());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->GetKeyCount(), 2);
    EXPECT_EQ(copy->GetTypedKey(1)->m_fOutLength, 0.125f);
    EXPECT_EQ(copy->GetTypedKey(1)->m_nInType, 1);
    // Key 0's untouched in length comes back as the default.
    EXPECT_EQ(copy->GetTypedKey(0)->m_fInLength, IBezFloatKey::DEFAULT_LENGTH);
    copy->DeleteAllReferences();
}

TEST(ControllerArchive, NoiseChunkWithAndWithoutTheOffset)
{
    SHeld<CNoiseFloatControl> noise;
    noise->m_fSeed = 3.0f;
    noise->m_fOffset = 4.5f;
    noise->m_bPositive = true;
    std::vector<uint8_t> bytes = WriteReference(noise.Get());
    // No curve-list chunk: the controller chunk is followed by the noise chunk.
    EXPECT_EQ(Find(bytes, 0x0C0B), -1);
    // The word 0x0C0B, used for curve lists, must be absent. The noise chunk's id 0x1CE must then
    // appear after the start.
    int chunk = Find(bytes, 0x1CE);
    ASSERT_GT(chunk, 0);
    uint32_t header[3];
    memcpy(header, bytes.data() + chunk, 12);
    // The header reads version 258 and size 25.
    EXPECT_EQ(header[1], 258u);
    EXPECT_EQ(header[2], 25u);
    ref_ptr<CAnimatable> read = ReadReference(bytes);
    CNoiseFloatControl* copy = dynamic_cast<CNoiseFloatControl*>(read.Get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_fSeed, 3.0f);
    EXPECT_EQ(copy->m_fOffset, 4.5f);
    EXPECT_TRUE(copy->m_bPositive);
    copy->DeleteAllReferences();

    // Version 257 has no offset.
    std::vector<uint8_t> old(bytes.begin(), bytes.end() - 4);
    // Dropping the final 4 bytes (the offset) and rewriting version and size to 257 and 21 forms
    // the older chunk. This works because the noise chunk ends the written bytes.
    uint32_t oldVersion = 257, oldSize = 21;
    memcpy(old.data() + chunk + 4, &oldVersion, 4);
    memcpy(old.data() + chunk + 8, &oldSize, 4);
    read = ReadReference(old);
    copy = dynamic_cast<CNoiseFloatControl*>(read.Get());
    ASSERT_NE(copy, nullptr);
    // A version-257 chunk leaves the offset at 0 while the seed still reads.
    EXPECT_EQ(copy->m_fOffset, 0.0f);
    EXPECT_EQ(copy->m_fSeed, 3.0f);
    copy->DeleteAllReferences();
}

TEST(ControllerArchive, CurveListSlotsAndItems)
{
    SHeld<CLinearFloatCtrl> controller;
    ref_ptr<CLinearFloatCtrl> curve(new CLinearFloatCtrl());
    // The curve through (0, 0) and (100, 50) halves the time, so 40 eases to 20 after reading
    // back.
    curve->SetValue(100.0, CValue(50.0f), 0);
    controller->AddEaseCurve(curve.Get());
    std::vector<uint8_t> bytes = WriteReference(controller.Get());
    ref_ptr<CAnimatable> read = ReadReference(bytes);
    CLinearFloatCtrl* copy = dynamic_cast<CLinearFloatCtrl*>(read.Get());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->GetEaseCurveCount(), 1);
    EXPECT_FLOAT_EQ(static_cast<float>(copy->EaseTime(40.0)), 20.0f);
    copy->DeleteAllReferences();

    // "NULL" in a list slot, or an object that is no list of its kind, keeps the controller's own
    // list.
    std::vector<uint8_t> nullLists = WriteBytes([&](CArchive& archive) {
        // The record is written by hand: class name, serial ID, class chunk, a 0x1080 chunk of two
        // zero words, the curve-list chunk and an empty key chunk.
        CClassDir::CArchiveScope scope;
        ref_ptr<CStepFloatCtrl> step(new CStepFloatCtrl());
        CString name("Engine::Scene::CStepFloatCtrl");
        archive.WriteString(name);
        archive.WriteDWord(99999);
        archive.BeginChunk(0xCCDD, 258);
        archive.WriteDWord(0);
        archive.WriteString(name);
        archive.WriteDWord(0);
        archive.EndChunk();
        archive.BeginChunk(0x1080, 1);
        archive.WriteDWord(0);
        archive.WriteDWord(0);
        archive.EndChunk();
        archive.BeginChunk(0x0C0B, 257);
        // The first list slot holds the string "NULL" in place of an object.
        archive.WriteString(CString("NULL"));
        // The second slot holds a whole step controller, which is no curve list.
        step->Serialize(archive, 262);
        archive.EndChunk();
        // A key chunk with count 0 leaves the copy with no keys.
        archive.BeginChunk(0x1020, 1);
        archive.WriteDWord(0);
        archive.EndChunk();
        step->DeleteAllReferences();
    });
    read = ReadReference(nullLists);
    CStepFloatCtrl* step = dynamic_cast<CStepFloatCtrl*>(read.Get());
    ASSERT_NE(step, nullptr);
    // Neither bad slot removes the controller's own lists, which stay empty.
    ASSERT_NE(step->GetEaseCurveList(), nullptr);
    ASSERT_NE(step->GetMultCurveList(), nullptr);
    EXPECT_DOUBLE_EQ(step->EaseTime(3.0), 3.0);
    CValue value;
    step->GetValue(1.0, value);
    // The empty key table reads as 0.
    EXPECT_EQ(value.GetValue<float>(), 0.0f);
    step->DeleteAllReferences();

    // An ease list holding an object that is no controller is refused.
    ref_ptr<CTestObject> object(new CTestObject());
    std::vector<uint8_t> wrongItem = WriteBytes([&](CArchive& archive) {
        CClassDir::CArchiveScope scope;
        ref_ptr<CEaseCurveList> list(new CEaseCurveList());
        CString name("Engine::Scene::CEaseCurveList");
        archive.WriteString(name);
        archive.WriteDWord(list->GetSerialID());
        archive.BeginChunk(0xCCDD, 258);
        archive.WriteDWord(0);
        archive.WriteString(name);
        archive.WriteDWord(0);
        archive.EndChunk();
        // The 0xECEC chunk gives an item count of 1, followed by an object that is not a
        // controller.
        archive.BeginChunk(0xECEC, 257);
        archive.WriteDWord(1);
        object->Serialize(archive, 262);
        archive.EndChunk();
    });
    // The read throws, and the message names both the class found and the class expected.
    EXPECT_EQ(Tests::ThrownMessage([&] { ReadReference(wrongItem); }),
              "CClassDir::ReadReferenceAs(...) : FAILED : An object of class 'SceneTest::CTestObject' where a "
              "'Engine::Scene::CController' was expected");
}

TEST(CurveLists, CurvesGoWithTheirControllerAlsoAfterAnArchiveRoundTrip)
{
    // Curves that only the lists hold: an ease curve, a multiplier curve, one that replaced another
    // multiplier curve, and one that a second controller's ease list holds as well.
    weak_ptr<CController> ease, multiplier, replaced, replacing, shared;
    // This second controller outlives the block and holds curves[4] through its own ease list.
    ref_ptr<CLinearFloatCtrl> other(new CLinearFloatCtrl());
    std::vector<uint8_t> bytes;
    {
        ref_ptr<CLinearFloatCtrl> controller(new CLinearFloatCtrl());
        ref_ptr<CLinearFloatCtrl> curves[5];
        for (auto& curve : curves)
            curve = new CLinearFloatCtrl();
        curves[0]->SetValue(100.0, CValue(50.0f), 0);
        controller->AddEaseCurve(curves[0].Get());
        controller->GetMultCurveList()->Add(curves[1].Get());
        controller->GetMultCurveList()->Add(curves[2].Get());
        // curves[3] replaces curves[2] in multiplier slot 1, so curves[2] loses its last holder.
        controller->GetMultCurveList()->SetSubController(curves[3].Get(), 1);
        controller->AddEaseCurve(curves[4].Get());
        // curves[4] is now held by both controllers' ease lists.
        other->AddEaseCurve(curves[4].Get());
        controller->DeleteEaseCurve(1);
        // After leaving the ease list, curves[4] moves into the multiplier list, leaving one ease
        // curve and three multiplier curves.
        controller->GetMultCurveList()->Add(curves[4].Get());
        ease = curves[0].Get();
        multiplier = curves[1].Get();
        replaced = curves[2].Get();
        replacing = curves[3].Get();
        shared = curves[4].Get();
        bytes = WriteReference(controller.Get());
        // Clearing the controller's references releases its lists, and with them every curve held
        // only by those lists.
        controller->DeleteAllReferences();
    }
    EXPECT_FALSE(ease.IsAlive());
    EXPECT_FALSE(multiplier.IsAlive());
    EXPECT_FALSE(replaced.IsAlive());
    EXPECT_FALSE(replacing.IsAlive());
    // Only curves[4] survives, because the other controller's list still holds it.
    EXPECT_TRUE(shared.IsAlive()) << "the other controller's list still holds it";
    other->DeleteAllReferences();
    other.Reset();
    EXPECT_FALSE(shared.IsAlive());

    // The copy read back holds its own curves, which go with it.
    {
        ref_ptr<CAnimatable> read = ReadReference(bytes);
        auto* copy = dynamic_cast<CLinearFloatCtrl*>(read.Get());
        ASSERT_NE(copy, nullptr);
        ASSERT_EQ(copy->GetEaseCurveCount(), 1);
        // The copy has the three multiplier curves in order: curves[1], curves[3], curves[4].
        ASSERT_EQ(copy->GetMultCurveCount(), 3);
        // The ease curve through (0, 0) and (100, 50) maps 40 to 20.
        EXPECT_FLOAT_EQ(static_cast<float>(copy->EaseTime(40.0)), 20.0f);
        ease = copy->GetEaseCurveList()->GetCurve(0);
        multiplier = copy->GetMultCurveList()->GetCurve(0);
        replacing = copy->GetMultCurveList()->GetCurve(1);
        shared = copy->GetMultCurveList()->GetCurve(2);
        copy->DeleteAllReferences();
    }
    EXPECT_FALSE(ease.IsAlive());
    EXPECT_FALSE(multiplier.IsAlive());
    EXPECT_FALSE(replacing.IsAlive());
    EXPECT_FALSE(shared.IsAlive());
}

TEST(CurveLists, ReadingRefusesACurveThatIsNoFloatController)
{
    // Curves are read as floats: a composite or bool controller in either list is refused when the
    // list is read, naming its class.
    struct
    {
        bool m_bEase;
        ref_ptr<CController> m_pCurve;
        const char* m_pClass;
    } cases[] = {
        {true, new CVector3Controller(), "Engine::Scene::CVector3Controller"},
        {false, new CVector3Controller(), "Engine::Scene::CVector3Controller"},
        {true, new CStepBoolCtrl(), "Engine::Scene::CStepBoolCtrl"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pClass);
        SHeld<CLinearFloatCtrl> controller;
        CCurveList* list = c.m_bEase ? static_cast<CCurveList*>(controller->GetEaseCurveList())
                                     : static_cast<CCurveList*>(controller->GetMultCurveList());
        // Adding the wrong curve type is accepted, and writing it also succeeds.
        list->Add(c.m_pCurve.Get());
        std::vector<uint8_t> bytes = WriteReference(controller.Get());
        // The list refuses the curve only on reading, naming the curve's class in the message.
        EXPECT_EQ(Tests::ThrownMessage([&] { ReadReference(bytes); }),
                  std::string("CCurveList::Serialize(...) : FAILED : A controller of class '") + c.m_pClass +
                      "' is no float curve");
    }
}
