#pragma once
// The list of a mesh wrapper's modifier wrappers: the extra sub-anim of CAniMeshObject, whose own
// sub-anims are the wrappers of the mesh object's modifiers in list order, so that a scene's time
// reaches every modifier parameter a controller drives. The mesh wrapper makes and holds it; it is
// linked both ways with the mesh wrapper and with the modifier wrappers it lists, and those links
// are cut when the wrappers' references are (DeleteAllReferences).
//
// Archive form (inside the mesh wrapper's, no chunk of its own): u32 count of modifiers with a live
// wrapper, then per such modifier its u32 index and the wrapper's object reference. Reading an
// index that is not below the mesh object's modifier count, or any entry while the owner wraps no
// mesh object, or whose wrapper class does not serve that modifier, throws Engine::CException.

#include "engine/scene/Animatable.h"

class CAniMeshObject;

namespace PlaceSDK
{
class CPlaceBaseMeshModifier;
class CPlaceMeshObject;
} // namespace PlaceSDK

class CAniMeshModifierList : public Engine::Scene::CAnimatable
{
public:
    explicit CAniMeshModifierList(CAniMeshObject* owner);
    ~CAniMeshModifierList() override;

    // "Modifiers".
    Engine::CString GetName() const override;
    bool Serialize(Engine::CArchive& archive, uint32_t version) override;
    // The list takes no controllers.
    void SetSubController(Engine::Scene::CController*, int) override {}
    // The mesh object's modifier count (0 without a mesh object); the wrapper of modifier i (null
    // when it has none); the short name of modifier i's reflected class.
    int GetSubAnimCount() const override;
    Engine::ref_ptr<Engine::Scene::CAnimatable> GetSubAnim(int index) const override;
    Engine::CString GetSubAnimName(int index) const override;

    // Lists a modifier's new wrapper and tells the dependents that a sub-anim was added.
    void AttachModifier(Engine::Scene::CAnimatable* wrapper);

    CAniMeshObject* GetOwner() const { return m_pOwner; }
    // The owner's mesh object, or null.
    PlaceSDK::CPlaceMeshObject* GetMeshObject() const;

private:
    PlaceSDK::CPlaceBaseMeshModifier* GetModifier(int index) const;

    CAniMeshObject* m_pOwner;
};
