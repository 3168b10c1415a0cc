#pragma once
// Animatable objects: every object of an animated scene (scenes, sub-scenes, controllers, curve
// lists, the wrappers of place objects and mesh modifiers) is a CAnimatable. Its class's reflected
// properties are its sub-anims; each is bound to a controller or to none. Setting the time
// evaluates the non-constant controllers and writes their values into the properties of the object
// held in the self value, through the reflection system.

#include "engine/core/String.h"
#include "engine/reflection/Value.h"
#include "engine/scene/ReferenceTarget.h"

#include <cstdint>
#include <vector>

namespace Engine
{

class CArchive;

namespace Reflection
{
class CPropertyInfo;
class CTypeInfo;
} // namespace Reflection

namespace Scene
{

class CController;
class IKey;

// The object (a place object, a mesh modifier) that owns an animatable wrapper; the argument
// "pTarget" of every reflected constructor of the scene. The scene's own classes ignore it.
class IAnimatableTarget
{
public:
    virtual ~IAnimatableTarget() {}
};

// One hit of a key hit test: the key's index and the part hit (0 the key, 1 its in-handle, 2 its
// out-handle).
struct SKeyHit
{
    int m_nKey;
    int m_nPart;
};
typedef std::vector<SKeyHit> CKeyHitList;

// Maps key times for MapKeyTimes.
class ITimeMapper
{
public:
    virtual ~ITimeMapper() {}
    virtual double MapTime(double time) = 0;
};

// Names an object and moves it through an archive.
class IReflectionAnimObject : public CReferenceTarget
{
public:
    virtual CString GetName() const = 0;
    // True when the body was written or read; false when the object was handled already in this
    // archive (then derived parts move nothing either).
    virtual bool Serialize(CArchive& archive, uint32_t version) = 0;
};

class CAnimatable : public IReflectionAnimObject
{
public:
    // Bits of the flags word.
    enum : uint32_t
    {
        FLAG_CHANGE_PENDING = 0x1,  // a change message arrived while notifications were held
        FLAG_HOLD_NOTIFY = 0x4,     // change messages are answered REF_STOP and only remembered
    };

    // Serial IDs are handed out from this value on.
    static constexpr uint32_t FIRST_SERIAL_ID = 1001;

    CAnimatable();
    ~CAnimatable() override;

    // The name of the object held in the self value; this class's name when that is the object itself.
    CString GetName() const override;
    // The archive form (chunk 0xCCDD with the bound controllers); ClassDir.cpp.
    bool Serialize(CArchive& archive, uint32_t version) override;
    // Message 16 marks a change pending; while notifications are held it answers REF_STOP.
    int NotifyRefChanged(CReferenceTarget* from, int message) override;
    // Cuts every link, then releases every bound controller and empties the bindings.
    void DeleteAllReferences() override;

    // Sub-anims.
    virtual ref_ptr<CController> GetSubController(int index) const;
    virtual void SetSubController(CController* controller, int index);
    // One binding without controller per reflected property of the object's class (bases first),
    // then StoreValues (0, true).
    virtual void CreateSubAnims();
    // Passes the time to the sub-anims that are not bound controllers, then writes the value of every
    // bound non-constant controller into its property. A time set again on an object still setting
    // one (a cycle in the graph) does nothing.
    virtual void SetTime(double time);
    virtual void DeleteSubAnim(int index);
    virtual int GetSubAnimCount() const;
    virtual ref_ptr<CAnimatable> GetSubAnim(int index) const;
    // Defined for binding indices; other indices answer the empty text and no property.
    virtual CString GetSubAnimName(int index) const;
    virtual Reflection::CPropertyInfo* GetSubAnimInfo(int index) const;
    // The full reflected name of the object's class; empty for a class without a name.
    virtual CString GetClassName() const;
    virtual Reflection::CTypeInfo* GetSubAnimValueType(int index) const;
    // False when a bound controller is not constant; else true while the evaluation flag is clear
    // and the object has fewer than two keys. A cycle of bindings counts as constant where it closes.
    virtual bool IsConstant() const;
    // Brings the bound controllers in line with the current property values: keys set with
    // autoKey, keys offset without it. Sends REFMSG_CHANGE afterwards.
    virtual bool StoreValues(double time, bool autoKey);

    // Key operations: the defaults describe an object without keys.
    virtual IKey* AddKey(double time, uint32_t flags);
    virtual int GetSelectedKeyCount() const;
    virtual int GetKeyCount() const;
    virtual double GetKeyTime(int index) const;
    virtual IKey* GetKey(int index) const;
    virtual int GetNextSelectedKey(int index) const;
    virtual int FindKey(double time) const;
    virtual bool GetNearestKeyTime(double time, int direction, double& out) const;
    virtual void DeleteKeysAtTime(double time);
    virtual bool HasKeyAtTime(double time) const;
    virtual void SetKeyValue(int index, float value);
    virtual void SetKeyTime(int index, double time);
    virtual void DeleteKeys(uint32_t mode);
    virtual void DeleteKey(int index);
    virtual int HitTest(CKeyHitList& hits, double firstTime, double lastTime, float lowValue, float highValue,
                        uint32_t flags) const;
    virtual bool IsKeySelected(int index) const;
    virtual void SelectKey(int index, bool select);
    virtual void SelectKeys(uint32_t mode, const CKeyHitList* hits);
    virtual void OffsetKeyValues(const Reflection::CValue& delta, bool selectedOnly);
    virtual void MapKeyTimes(ITimeMapper& mapper, uint32_t flags);
    virtual void SnapKeyValues(bool selectedOnly);

    // Bindings.
    int GetBindingCount() const { return static_cast<int>(m_Bindings.size()); }
    // Links a live controller (at the front of the references) and appends the binding.
    void AddBinding(CController* controller, Reflection::CPropertyInfo* property);
    int FindBindingByProperty(const Reflection::CPropertyInfo* property) const;
    // The first binding whose sub-anim name is `name`; -1 for none or no text.
    int FindSubAnimByName(const char* name) const;
    // The same over every sub-anim (GetSubAnimCount).
    int FindAnySubAnimByName(const char* name) const;
    // Replaces the controller of binding `index` (the old one's links are cut) and links the new one.
    void AttachController(int index, CController* controller);
    // Gives every binding a new controller of the default class of its property's value type; throws
    // CException "Can't find default controller for type '%s'" for a type without one.
    void CreateDefaultControllers();

    // The object whose properties are animated.
    const Reflection::CValue& GetSelfValue() const { return m_SelfValue; }
    void SetSelfValue(const Reflection::CValue& value) { m_SelfValue = value; }

    uint32_t GetFlags() const { return m_nFlags; }
    void SetFlags(uint32_t flags) { m_nFlags = flags; }
    uint32_t GetSerialID() const { return m_nSerialID; }
    void SetSerialID(uint32_t id) { m_nSerialID = id; }
    // The boolean stored inverted in bit 31 of the archive's flags word.
    bool IsMarked() const { return m_bMarked; }
    void SetMarked(bool marked) { m_bMarked = marked; }

    // The process-wide serial counter: the next new object's ID.
    static uint32_t GetSerialCounter();
    static void SetSerialCounter(uint32_t counter);
    // The process-wide evaluation flag: while it is set every controller counts as non-constant.
    static bool IsEvaluating();
    static void SetEvaluating(bool evaluating);

protected:
    // Walks over the graph that must not come back to an object they are in (a file may bind an
    // object to itself or put a sub-scene among its own items).
    enum : uint8_t
    {
        WALK_SET_TIME = 0x1,
        WALK_CONSTANT = 0x2,
        WALK_VALUE = 0x4,
        WALK_EASE = 0x8,
    };
    // Marks one walk as running on an object for its scope; IsReentry tells that it ran already.
    class CWalkGuard
    {
    public:
        CWalkGuard(const CAnimatable& object, uint8_t walk)
            : m_nBits(object.m_nWalking), m_nWalk(walk), m_bReentry((object.m_nWalking & walk) != 0)
        {
            m_nBits |= walk;
        }
        ~CWalkGuard()
        {
            if (!m_bReentry)
                m_nBits &= static_cast<uint8_t>(~m_nWalk);
        }
        CWalkGuard(const CWalkGuard&) = delete;
        CWalkGuard& operator=(const CWalkGuard&) = delete;
        bool IsReentry() const { return m_bReentry; }

    private:
        uint8_t& m_nBits;
        uint8_t m_nWalk;
        bool m_bReentry;
    };

    struct SBinding
    {
        Reflection::CPropertyInfo* m_pProperty;
        ref_ptr<CController> m_pController;
    };

    bool m_bMarked = true;
    Reflection::CValue m_SelfValue;
    uint32_t m_nFlags = 0;
    uint32_t m_nSerialID;
    std::vector<SBinding> m_Bindings;
    mutable uint8_t m_nWalking = 0;

    // Whether archives of version 257 and older hold the chunk 0x12D2 of property bindings after
    // the flags word (sub-scenes and curve lists have none).
    virtual bool HasOldBindingChunk() const { return true; }

private:
    void ReadBindings(CArchive& archive, uint32_t version);
    void ReadOldBindings(CArchive& archive, uint32_t version);
};

} // namespace Scene
} // namespace Engine
