// Key-table controllers: raw step and linear values, the out-of-range types, setting values, the
// editing operations, the bool controller's own rules, and the key chunk of the archive.

#include "tests/engine/scene/SceneTestClasses.h"

#include "engine/reflection/TypeRegistry.h"
#include "engine/scene/ClassDir.h"
#include "engine/scene/FloatControllers.h"
#include "tests/support/ThrownMessage.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Engine;
using namespace Engine::Scene;
using Engine::Reflection::CValue;
using namespace SceneTest;

namespace
{

// Empties the table with DeleteKeys(0), then adds each pair and sets its value on the key FindKey
// returns for that time. The pairs are always given in rising time order, and the key AddKey hands
// back is not used.
template <class T>
void SetKeys(T* controller, std::initializer_list<std::pair<double, float>> keys)
{
    controller->DeleteKeys(0);
    for (const auto& key : keys)
    {
        IKey* made = controller->AddKey(key.first, 0);
        controller->SetKeyValue(controller->FindKey(key.first), key.second);
        (void)made;
    }
}

// A time mapper that doubles every time it is given, so MapKeyTimes moves a key at 3 to 6.
struct SDouble : public ITimeMapper
{
    double MapTime(double time) override { return time * 2.0; }
};

} // namespace

// Both tables start empty here: no nearest key, an empty time range and 0 at every time. One key
// then gives its value everywhere, whatever the out-of-range types.
TEST(KeyControllers, EmptyAndSingleKeyTables)
{
    SHeld<CStepFloatCtrl> step;
    SHeld<CLinearFloatCtrl> linear;
    linear->DeleteKeys(0);
    // Set to 3 so the check below shows that GetNearestKeyTime writes 0 into it even when it finds
    // no key.
    double out = 3.0;
    EXPECT_FALSE(step->GetNearestKeyTime(1.0, 0, out));
    EXPECT_EQ(out, 0.0);
    STimeRange range = step->GetTimeRange(0);
    EXPECT_EQ(range.m_fStart, EMPTY_TIME);
    EXPECT_EQ(range.m_fEnd, EMPTY_TIME);
    for (double t : {-5.0, 0.0, 9.0})
    {
        EXPECT_EQ(FloatAt(step.Get(), t), 0.0f);
        EXPECT_EQ(FloatAt(linear.Get(), t), 0.0f);
    }
    SetKeys(linear.Get(), {{2.0, 7.0f}});
    // Ping-pong before and relative repeat after still give 7 at -5 and 9, since a single key has
    // no span to repeat.
    linear->SetORT(ORT_PING_PONG, ORT_BEFORE);
    linear->SetORT(ORT_RELATIVE_REPEAT, ORT_AFTER);
    for (double t : {-5.0, 2.0, 9.0})
        EXPECT_EQ(FloatAt(linear.Get(), t), 7.0f);
    EXPECT_TRUE(linear->IsConstant());
    // With a second key in the table, IsConstant turns false.
    linear->AddKey(3.0, 0);
    EXPECT_FALSE(linear->IsConstant());
}

TEST(KeyControllers, StepAndLinearValuesBetweenKeys)
{
    SHeld<CStepFloatCtrl> step;
    SHeld<CLinearFloatCtrl> linear;
    SetKeys(step.Get(), {{1.0, 0.0f}, {3.0, 10.0f}});
    SetKeys(linear.Get(), {{1.0, 0.0f}, {3.0, 10.0f}});
    struct SCase
    {
        double time;
        float step, linear;
    };
    // With keys (1, 0) and (3, 10), step keeps the earlier key's value until 3.0 itself. Linear
    // takes 10 · (t − 1) / 2, which is 5 at 2 and 9.995 at 2.999. Outside the keys both hold the
    // nearest key's value.
    const SCase cases[] = {{0.5, 0.0f, 0.0f}, {1.0, 0.0f, 0.0f}, {2.0, 0.0f, 5.0f},
                           {2.999, 0.0f, 9.995f}, {3.0, 10.0f, 10.0f}, {3.5, 10.0f, 10.0f}};
    for (const SCase& c : cases)
    {
        EXPECT_FLOAT_EQ(FloatAt(step.Get(), c.time), c.step) << c.time;
        EXPECT_FLOAT_EQ(FloatAt(linear.Get(), c.time), c.linear) << c.time;
    }
    // Two keys at one time: the first in table order gives the value.
    step->AddKey(2.0, 0);
    step->AddKey(2.0, 0);
    // The two new keys sit between the keys at 1 and 3, at indices 1 and 2, so index 1 is the
    // first key at 2.0.
    step->SetKeyValue(1, 4.0f);
    step->SetKeyValue(2, 6.0f);
    EXPECT_EQ(step->FindKey(2.0), 1);
    EXPECT_FLOAT_EQ(FloatAt(step.Get(), 2.5), 4.0f);
}

TEST(KeyControllers, OutOfRangeTypes)
{
    SHeld<CLinearFloatCtrl> linear;
    SetKeys(linear.Get(), {{1.0, 0.0f}, {3.0, 10.0f}});
    struct SCase
    {
        int type;
        double time;
        float expected;
    };
    // Keys (1, 0) and (3, 10); type 4 holds since every slope is 0.
    const SCase cases[] = {
        {ORT_HOLD, 4.0, 10.0f},           {ORT_REPEAT, 4.0, 5.0f},   {ORT_LOOP, 4.0, 5.0f},
        {ORT_PING_PONG, 4.0, 5.0f},       {ORT_PING_PONG, 7.0, 10.0f}, {ORT_PING_PONG, 5.5, 2.5f},
        {ORT_RELATIVE_REPEAT, 4.0, 15.0f}, {ORT_OFFSET, 4.0, 11.0f},  {ORT_LINEAR, 4.0, 10.0f},
        {ORT_HOLD, 0.0, 0.0f},            {ORT_REPEAT, 0.0, 5.0f},   {ORT_RELATIVE_REPEAT, 0.0, -5.0f},
        {ORT_OFFSET, 0.0, -1.0f},         {ORT_LINEAR, -2.0, 0.0f},  {ORT_REPEAT, 2.0, 5.0f},
        {ORT_RELATIVE_REPEAT, 9.0, 40.0f},
    };
    // Worked cases, with the span 1..3 of length 2. Repeat maps 4 to 2, giving 5. Ping-pong
    // mirrors 4 to 2, 5.5 to 1.5 (giving 2.5) and 7 to 3 (giving 10). Relative repeat adds 10 per
    // span passed: 5 + 10 = 15 at 4, 0 + 4 · 10 = 40 at 9 and 5 − 10 = −5 at 0. Offset gives the
    // end value plus the time beyond it: 10 + 1 = 11 at 4 and 0 − 1 = −1 at 0. Repeat at 2, inside
    // the keys, is plain interpolation.
    for (const SCase& c : cases)
    {
        // Both sides get the case's type, so one table of cases covers times before 1 and after 3
        // alike.
        linear->SetORT(c.type, ORT_BEFORE);
        linear->SetORT(c.type, ORT_AFTER);
        EXPECT_FLOAT_EQ(FloatAt(linear.Get(), c.time), c.expected) << "type " << c.type << " at " << c.time;
    }
    // A side of 0 reads as -1 here. The side 7 in the next call leaves the after type at relative
    // repeat, set by the last case.
    EXPECT_EQ(linear->GetORT(0), -1);
    linear->SetORT(ORT_PING_PONG, 7);
    EXPECT_EQ(linear->GetORT(ORT_AFTER), ORT_RELATIVE_REPEAT);
}

TEST(KeyControllers, SettingValuesAddsOrChangesKeys)
{
    SHeld<CLinearFloatCtrl> linear;
    ref_ptr<CListener> listener(new CListener());
    listener->AddReference(linear.Get(), 0);
    // The first value on an empty table makes the single key. The values at 2 and then 1 each add
    // a key, and the table keeps time order, so the key at 1 lands at index 1 between 0 and 2.
    linear->SetValue(0.0, CValue(4.0f), 0);
    EXPECT_EQ(linear->GetKeyCount(), 1);
    linear->SetValue(2.0, CValue(8.0f), 0);
    linear->SetValue(1.0, CValue(6.0f), 0);
    ASSERT_EQ(linear->GetKeyCount(), 3);
    EXPECT_DOUBLE_EQ(linear->GetKeyTime(1), 1.0);
    EXPECT_FLOAT_EQ(linear->GetTypedKey(1)->m_fValue, 6.0f);
    // The listener receives one change message per SetValue call.
    EXPECT_EQ(listener->m_Messages, (std::vector<int>{REFMSG_CHANGE, REFMSG_CHANGE, REFMSG_CHANGE}));
    // Drops the reference that AddReference made above, between the listener and the controller.
    listener->DeleteAllReferences();

    SHeld<CStepBoolCtrl> boolean;
    boolean->SetValue(1.0, CValue(true), 0);
    ASSERT_EQ(boolean->GetKeyCount(), 1);
    // A true value is stored as the key value 1.0.
    EXPECT_EQ(boolean->GetTypedKey(0)->m_fValue, 1.0f);
}

TEST(KeyControllers, BoolRawAndOutOfRangeTestsDiffer)
{
    SHeld<CStepBoolCtrl> boolean;
    boolean->AddKey(0.0, 0);
    boolean->AddKey(1.0, 0);
    boolean->SetKeyValue(0, 0.3f);
    boolean->SetKeyValue(1, 0.3f);
    CValue raw, evaluated;
    // Both keys hold 0.3, so the value at 0.5 is 0.3 either way. The raw read turns it into a bool
    // false, while GetValue gives true from the same keys.
    boolean->GetRawValue(0.5, raw);
    boolean->GetValue(0.5, evaluated);
    EXPECT_EQ(raw.GetType(), Reflection::TypeOf<bool>());
    EXPECT_FALSE(raw.GetValue<bool>());
    EXPECT_TRUE(evaluated.GetValue<bool>());

    // Offsets: a bool adds without limit, a float is clamped, other types change nothing.
    boolean->SetKeyValue(0, 0.0f);
    boolean->SetKeyValue(1, 1.0f);
    // The false flag moves every key, whereas the true flag in the hit-test test moves only
    // selected keys. Here 0 + 0.7 = 0.7, while 1 + 0.7 is clamped back to 1.0.
    boolean->OffsetKeyValues(CValue(0.7f), false);
    EXPECT_FLOAT_EQ(boolean->GetTypedKey(0)->m_fValue, 0.7f);
    EXPECT_FLOAT_EQ(boolean->GetTypedKey(1)->m_fValue, 1.0f);
    // True adds 1 to 1.0 without clamping, giving 2.0. The int 3 that follows leaves it there.
    boolean->OffsetKeyValues(CValue(true), false);
    EXPECT_FLOAT_EQ(boolean->GetTypedKey(1)->m_fValue, 2.0f);
    boolean->OffsetKeyValues(CValue(3), false);
    EXPECT_FLOAT_EQ(boolean->GetTypedKey(1)->m_fValue, 2.0f);
    boolean->SelectKey(0, true);
    // With true only the selected key 0 snaps, from 0.7 to 1.0, and the unselected 2.0 stays. With
    // false every key snaps, and 2.0 becomes 1.0.
    boolean->SnapKeyValues(true);
    EXPECT_EQ(boolean->GetTypedKey(0)->m_fValue, 1.0f);
    EXPECT_EQ(boolean->GetTypedKey(1)->m_fValue, 2.0f);
    boolean->SnapKeyValues(false);
    EXPECT_EQ(boolean->GetTypedKey(1)->m_fValue, 1.0f);
}

TEST(KeyControllers, HitTestAndSelection)
{
    SHeld<CStepFloatCtrl> step;
    SetKeys(step.Get(), {{0.0, 1.0f}, {1.0, 5.0f}, {2.0, 3.0f}, {3.0, 9.0f}});
    // The list starts with a stale entry. Flags 0 return 2, and the list is empty afterwards.
    CKeyHitList hits{{7, 7}};
    EXPECT_EQ(step->HitTest(hits, 0.0, 10.0, 0.0f, 10.0f, 0), 2);
    EXPECT_TRUE(hits.empty());
    struct SCase
    {
        double t0, t1;
        float va, vb;
        uint32_t flags;
        std::vector<int> keys;
    };
    step->SelectKey(1, true);
    // Keys are (0, 1), (1, 5), (2, 3) and (3, 9), with key 1 selected. 0x20 over times 0..2 finds
    // keys 0 to 2. The reversed value bounds 6..2 still find the values 5 and 3. 0x21 keeps only
    // the selected key 1, 0x22 only the others, and 0x60 just key 0, the first in range.
    const SCase cases[] = {
        {0.0, 2.0, 0.0f, 10.0f, 0x20, {0, 1, 2}},
        {0.0, 3.0, 6.0f, 2.0f, 0x20, {1, 2}},
        {0.0, 3.0, 0.0f, 10.0f, 0x60, {0}},
        {0.0, 3.0, 0.0f, 10.0f, 0x21, {1}},
        {0.0, 3.0, 0.0f, 10.0f, 0x22, {0, 2, 3}},
    };
    for (const SCase& c : cases)
    {
        // Each call returns 1 and refills the list, so no hits carry over between cases.
        EXPECT_EQ(step->HitTest(hits, c.t0, c.t1, c.va, c.vb, c.flags), 1);
        std::vector<int> keys;
        for (const SKeyHit& hit : hits)
            keys.push_back(hit.m_nKey);
        EXPECT_EQ(keys, c.keys) << std::hex << c.flags;
    }
    EXPECT_EQ(step->GetSelectedKeyCount(), 1);
    // The search starts after the given index: from 0 it finds key 1, and from 1 it finds nothing,
    // giving -1.
    EXPECT_EQ(step->GetNextSelectedKey(0), 1);
    EXPECT_EQ(step->GetNextSelectedKey(1), -1);
    // Mode 0 selects the keys hit (parts other than 0 and hits past the table end the loop).
    CKeyHitList select{{2, 0}, {3, 1}, {0, 0}, {9, 0}, {3, 0}};
    // Traced: keys 2 and 0 end up selected and key 3 does not, though {3, 0} is the last entry.
    step->SelectKeys(0, &select);
    EXPECT_TRUE(step->IsKeySelected(0));
    EXPECT_TRUE(step->IsKeySelected(2));
    EXPECT_FALSE(step->IsKeySelected(3));
    // Mode 1 deselects with the same list, turning key 2 off.
    step->SelectKeys(1, &select);
    EXPECT_FALSE(step->IsKeySelected(2));
    step->GetKey(3)->m_nFlags = 0x61 | 0x100;
    // Mode 2 takes no list. Key 3 keeps only 0x100 of the 0x161 set above, and no key stays
    // selected.
    step->SelectKeys(2, nullptr);
    EXPECT_EQ(step->GetKey(3)->m_nFlags, 0x100u);
    EXPECT_EQ(step->GetSelectedKeyCount(), 0);

    step->SelectKey(2, true);
    // Only the selected key 2 moves, 3 + 0.5 = 3.5; key 0 keeps 1.
    step->OffsetKeyValues(CValue(0.5f), true);
    EXPECT_FLOAT_EQ(step->GetTypedKey(2)->m_fValue, 3.5f);
    EXPECT_FLOAT_EQ(step->GetTypedKey(0)->m_fValue, 1.0f);
    // DeleteKeys(1) removes the one selected key, taking 4 keys to 3. DeleteKeysAtTime then
    // removes the key at 0, leaving 2.
    step->DeleteKeys(1);
    EXPECT_EQ(step->GetKeyCount(), 3);
    step->DeleteKeysAtTime(0.0);
    EXPECT_EQ(step->GetKeyCount(), 2);
}

TEST(KeyControllers, MapKeyTimesFlags)
{
    struct SCase
    {
        uint32_t flags;
        std::vector<double> times;
    };
    // Keys at 1, 2, 3, 4 with the keys at 2 and 3 selected; the mapper doubles times.
    const SCase cases[] = {
        {0x00, {1, 2, 3, 4}},
        {0x02, {2, 4, 6, 8}},
        {0x01, {1, 4, 6, 4}},
        // Unselected keys move by the delta of the last selected key before them.
        {0x05, {1, 4, 6, 7}},
        // Backwards: the walk starts at the last key.
        {0x0D, {3, 4, 6, 4}},
    };
    // Traced against keys 1..4 with 2 and 3 selected. 0x01 maps only the selected keys, to 4 and
    // 6. 0x05 also shifts key 4 by key 3's delta of 3, to 7, while key 1 has no selected key
    // before it and stays. 0x0D walks from key 4, so key 4 stays and key 1 takes key 2's delta of
    // 2, to 3.
    for (const SCase& c : cases)
    {
        // Each case gets a fresh controller, since MapKeyTimes leaves the keys where it moved
        // them.
        SHeld<CStepFloatCtrl> step;
        SetKeys(step.Get(), {{1.0, 0.0f}, {2.0, 0.0f}, {3.0, 0.0f}, {4.0, 0.0f}});
        step->SelectKey(1, true);
        step->SelectKey(2, true);
        SDouble mapper;
        step->MapKeyTimes(mapper, c.flags);
        std::vector<double> times;
        for (int i = 0; i < step->GetKeyCount(); ++i)
            times.push_back(step->GetKeyTime(i));
        std::vector<double> expected = c.times;
        // The table reads back in time order, so the expected times are sorted before comparing;
        // for example 1, 4, 6, 4 becomes 1, 4, 4, 6.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(times, expected) << std::hex << c.flags;
    }
}

TEST(KeyControllers, KeyChunksOfTheArchive)
{
    SHeld<CLinearFloatCtrl> linear;
    SetKeys(linear.Get(), {{0.5, 1.5f}, {2.0, -3.0f}});
    // A flag word with the top bit set, to show all 32 bits are written and read back.
    linear->GetKey(1)->m_nFlags = 0x80000101u;
    std::vector<uint8_t> bytes = WriteBytes([&](CArchive& archive) {
        CClassDir::CArchiveScope scope;
        linear->Serialize(archive, 262);
    });
    // The key chunk closes the record, followed by the empty chunk 0x1111.
    ASSERT_GE(bytes.size(), 12u + 4u + 32u + 12u);
    // The trailer is the last 12 bytes: 0x1111, then 257, then 0.
    size_t tail = bytes.size() - 12;
    uint32_t trailer[3];
    memcpy(trailer, bytes.data() + tail, 12);
    EXPECT_EQ(trailer[0], 0x1111u);
    EXPECT_EQ(trailer[1], 257u);
    EXPECT_EQ(trailer[2], 0u);
    // Walking back from the trailer, the 32 bytes of keys, the 4-byte count and the 12-byte header
    // give the key chunk's start.
    size_t chunk = tail - 32 - 4 - 12;
    uint32_t header[4];
    memcpy(header, bytes.data() + chunk, 16);
    // The header words are 0x1020, then 1, then 36 (the count word plus two 16-byte keys), then
    // the key count 2.
    EXPECT_EQ(header[0], 0x1020u);
    EXPECT_EQ(header[1], 1u);
    EXPECT_EQ(header[2], 36u);
    EXPECT_EQ(header[3], 2u);
    uint32_t flags;
    double time;
    float value;
    // Each key takes 16 bytes, as flags, time and value. The first key starts 16 bytes into the
    // chunk, and the second 16 bytes after that.
    memcpy(&flags, bytes.data() + chunk + 16 + 16, 4);
    memcpy(&time, bytes.data() + chunk + 16 + 20, 8);
    memcpy(&value, bytes.data() + chunk + 16 + 28, 4);
    EXPECT_EQ(flags, 0x80000101u);
    EXPECT_EQ(time, 2.0);
    EXPECT_EQ(value, -3.0f);

    ReadBytes(bytes, [&](CArchive& archive) {
        CClassDir::CArchiveScope scope;
        ref_ptr<CAnimatable> read = CClassDir::GetInstance().ReadAnimatableReference(archive, 262, nullptr);
        CLinearFloatCtrl* copy = dynamic_cast<CLinearFloatCtrl*>(read.Get());
        ASSERT_NE(copy, nullptr);
        ASSERT_EQ(copy->GetKeyCount(), 2);
        EXPECT_EQ(copy->GetKey(1)->m_nFlags, 0x80000101u);
        // This interpolates linearly between (0.5, 1.5) and (2, −3). At 1.25 the fraction is 0.75
        // / 1.5 = 0.5, so the value is 1.5 − 0.5 · 4.5 = −0.75.
        EXPECT_FLOAT_EQ(FloatAt(copy, 1.25), -0.75f);
        copy->DeleteAllReferences();
    });
}

TEST(KeyControllers, AKeyCountBeyondTheChunkIsRefusedAndTheKeysStay)
{
    SHeld<CStepFloatCtrl> step;
    SetKeys(step.Get(), {{0.0, 1.0f}, {1.0, 2.0f}});
    std::vector<uint8_t> bytes = WriteBytes([&](CArchive& archive) {
        CClassDir::CArchiveScope scope;
        step->Serialize(archive, 262);
    });
    // The key count is the word after the key chunk's header, 36 bytes before the end.
    std::vector<uint8_t> tooMany = bytes;
    // 0x10000000 is 268435456 keys, the count the message sets against the 36-byte chunk.
    uint32_t count = 0x10000000u;
    memcpy(tooMany.data() + tooMany.size() - 32 - 4, &count, 4);
    EXPECT_EQ(Tests::ThrownMessage([&] {
                  ReadBytes(tooMany, [](CArchive& archive) {
                      CClassDir::CArchiveScope scope;
                      CClassDir::GetInstance().ReadAnimatableReference(archive, 262, nullptr);
                  });
              }),
              "CStdFloatKeyTableCtrl::Serialize(...) : FAILED : 268435456 keys do not fit a chunk of 36 bytes");

    // A load that fails midway leaves the table it had.
    SHeld<CStepFloatCtrl> target;
    SetKeys(target.Get(), {{5.0, 9.0f}});
    // Cutting the last 2 bytes leaves a final 4-byte read with only 2 bytes, as the message says.
    std::vector<uint8_t> truncated(bytes.begin(), bytes.end() - 2);
    std::string message = Tests::ThrownMessage([&] {
        ReadBytes(truncated, [&](CArchive& archive) {
            CClassDir::CArchiveScope scope;
            // The class name and ID are read by hand, so Serialize runs on the existing target
            // rather than on a new object.
            CString name;
            archive.ReadString(name);
            target->SetSerialID(archive.ReadDWord());
            target->Serialize(archive, 262);
        });
    });
    EXPECT_EQ(message, "Archive serialization error: Cannot read 4 bytes, 2 readed");
    // The target still has its one key (5, 9), which gives 9 at time 0.
    ASSERT_EQ(target->GetKeyCount(), 1);
    EXPECT_FLOAT_EQ(FloatAt(target.Get(), 0.0), 9.0f);
}
