#pragma once
// The plain key controllers: step and linear float controllers, the step bool controller (the
// default controllers of float and bool are the linear float and the step bool controller), and
// the constant float controller that holds one value for all times.

#include "engine/scene/ControllerInterfaces.h"
#include "engine/scene/KeyTableController.h"

namespace Engine
{
namespace Scene
{

// Step evaluation over a key table: the value of the last key at or before the time (the first
// key's value before it).
template <class K, class V>
class CStepFloatStrategy : public CStdFloatKeyTableCtrl<K>
{
public:
    float RawValue(double time) const override { return this->StepValue(time); }
};

class CStepFloatCtrl : public CStepFloatStrategy<ILinFloatKey, float>,
                       public IFloatController,
                       public ISupportGetORTControllerValue
{
public:
    CStepFloatCtrl();
};

class CLinearFloatCtrl : public CStdFloatKeyTableCtrl<ILinFloatKey>,
                         public IFloatController,
                         public ISupportGetORTControllerValue
{
public:
    // Starts with one key (time 0, value 0).
    CLinearFloatCtrl();

    // Linear between the nearest keys; the edge keys' values outside them.
    float RawValue(double time) const override;

protected:
    // The empty chunk 0x1111 after the keys.
    void SerializeTrailer(CArchive& archive) override;
};

class CStepBoolCtrl : public CStepFloatStrategy<IBoolFloatKey, float>,
                      public IFloatController,
                      public IBoolController,
                      public ISupportGetORTControllerValue
{
public:
    CStepBoolCtrl();

    // True when the step value is above 0.5.
    void GetRawValue(double time, Reflection::CValue& value) override;
    // True when the value with the out-of-range types applied is not 0.
    void GetValueWithORT(double time, Reflection::CValue& value) override;
    // A bool delta adds 1 or 0 without limit; a float delta is added and the sum clamped to [0, 1];
    // a delta of another type changes nothing.
    void OffsetKeyValues(const Reflection::CValue& delta, bool selectedOnly) override;
    // 1 for values of at least 0.5, else 0.
    void SnapKeyValues(bool selectedOnly) override;

protected:
    // A bool: 1.0 for true, 0.0 for false.
    float ValueToFloat(const Reflection::CValue& value) const override;
};

// One key at time 0 whose value holds for all times, whatever the ease curves and out-of-range
// types. A table left empty by a file yields 0.
class CConstFloatController : public CLinearFloatCtrl
{
public:
    CConstFloatController();

    // Refuses: the table keeps its one key.
    int InsertKey(IKey* key) override;
    IKey* AddKey(double time, uint32_t flags) override;
    void MapKeyTimes(ITimeMapper& mapper, uint32_t flags) override;
    // The first key's value at every time; 0 without keys.
    void GetValue(double time, Reflection::CValue& value) override;
    // Sets the value of the key at the time, or of the one key at any other time (an empty table
    // gets its key at time 0).
    void SetValueAtTime(double time, const Reflection::CValue& value, int flag) override;
};

} // namespace Scene
} // namespace Engine
