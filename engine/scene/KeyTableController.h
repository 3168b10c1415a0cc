#pragma once
// The key table shared by the key controllers: keys of kind K (owned, separately allocated) kept
// sorted by time after every insertion or time change (file order when loaded), looked up by
// exact time, edited by the key operations, and evaluated with the out-of-range types. Every
// lookup scans the table: the tie-breaks follow from the scan orders (first match in table order).

#include "engine/scene/FloatKeys.h"
#include "engine/scene/StdController.h"

#include <vector>

namespace Engine
{
namespace Scene
{

template <class K>
class CStdFloatKeyTableCtrl : public CStdController, public IKeyControl
{
public:
    CStdFloatKeyTableCtrl();
    ~CStdFloatKeyTableCtrl() override;

    // "StdFloatKeyTableCtrl" for every key-table class.
    CString GetName() const override;
    // The standard controller part, then chunk 0x1020 with the keys. A count of keys that does not
    // fit the chunk is refused with CException; a failed load leaves the table as it was.
    bool Serialize(CArchive& archive, uint32_t version) override;

    // IKeyControl.
    int InsertKey(IKey* key) override;
    void SortKeys() override;

    IKey* AddKey(double time, uint32_t flags) override;
    int GetKeyCount() const override;
    double GetKeyTime(int index) const override;
    IKey* GetKey(int index) const override;
    int FindKey(double time) const override;
    bool GetNearestKeyTime(double time, int direction, double& out) const override;
    void DeleteKeysAtTime(double time) override;
    bool HasKeyAtTime(double time) const override;
    void SetKeyValue(int index, float value) override;
    void SetKeyTime(int index, double time) override;
    void DeleteKeys(uint32_t mode) override;
    void DeleteKey(int index) override;
    int HitTest(CKeyHitList& hits, double firstTime, double lastTime, float lowValue, float highValue,
                uint32_t flags) const override;
    bool IsKeySelected(int index) const override;
    void SelectKey(int index, bool select) override;
    void SelectKeys(uint32_t mode, const CKeyHitList* hits) override;
    void OffsetKeyValues(const Reflection::CValue& delta, bool selectedOnly) override;
    void MapKeyTimes(ITimeMapper& mapper, uint32_t flags) override;

    // First and last key in table order; the empty range without keys.
    STimeRange GetTimeRange(int flag) const override;
    void GetRawValue(double time, Reflection::CValue& value) override;
    void GetValueWithORT(double time, Reflection::CValue& value) override;
    void SetValueAtTime(double time, const Reflection::CValue& value, int flag) override;

    K* GetTypedKey(int index) const { return m_Keys[static_cast<size_t>(index)]; }
    // The value at the time without out-of-range handling.
    virtual float RawValue(double time) const = 0;
    // The value at the time with the out-of-range types applied to RawValue.
    float EvaluateWithORT(double time) const;

protected:
    // The float a value sets into a key.
    virtual float ValueToFloat(const Reflection::CValue& value) const;
    // Chunks written after the key chunk (and read back after it).
    virtual void SerializeTrailer(CArchive& archive);
    // The value of the key at the time found by GetNearestKeyTime towards earlier keys; 0 without keys.
    float StepValue(double time) const;

    std::vector<K*> m_Keys;
};

extern template class CStdFloatKeyTableCtrl<ILinFloatKey>;
extern template class CStdFloatKeyTableCtrl<IBoolFloatKey>;
extern template class CStdFloatKeyTableCtrl<IBezFloatKey>;

} // namespace Scene
} // namespace Engine
