#pragma once
// Place objects: every positioned element of a place document. The base holds what every kind has
// (transform record, transform parent, flags, colour, name, custom property values, an optional
// spline mask, the owning group or layer, the kind code and the element ID); the kinds add theirs
// (PlaceSpriteObject.h, PlaceGroupObject.h, PlaceZeltObject.h, PlaceCameraObject.h,
// PlaceMeshObject.h; points and spline objects below). Objects are made and destroyed only through
// the document's file factory (PlaceFileFactory.h), which also moves them between groups and layers.
//
// Object body, chunk 0x1111 version 0x104: name, u32 ID, the transform record (PlaceRect.h, in the
// form of the document format version), u32 flags (bit 0 hidden, 1 flag 1, 2 opaque, 3 flip X,
// 4 flip Y, 7 flag 7, 8 set when the group is closed, 9 flag 9), colour32 (chunk version 0x102
// on; before it, and for every kind but 1 before 0x103, white), u32 transform parent ID (0x104 on),
// the spline-mask wrapper (chunk id 0 version 0x100 around chunk 0x7383 version 0x101: a bool8
// and, when set, the mask's spline chunk; empty for spline objects), the custom property values.

#include "engine/core/Color.h"
#include "engine/core/Matrix.h"
#include "engine/core/String.h"
#include "placesdk/CustomPropertyValues.h"
#include "placesdk/PlaceAnimatableTarget.h"
#include "placesdk/PlaceFormat.h"
#include "placesdk/PropertyContainer.h"
#include "placesdk/SprSpriteLib.h"
#include "placesdk/UserDataProvider.h"

#include <cstdint>

namespace Engine
{
class CArchive;
}

namespace PlaceSDK
{

class CPlaceDoc;
class CPlaceGroupObject;
class CPlaceLayer;
class CPlaceRect;
class CPlaceSpline;

class CPlaceObject : public IPlaceCustomPropertyValuesContainer,
                     public SprSDK::ISprSpritesContainer,
                     public CPlaceObjectAnimatableTarget,
                     public CUserDataProvider
{
public:
    // Kind 3, no parent, white, empty name, all flags false; the transform record comes from the
    // document's factory, and the ID from the document's counter.
    explicit CPlaceObject(CPlaceDoc* document);
    // The mask and the transform record go back to the document's factory.
    ~CPlaceObject() override;
    CPlaceObject(const CPlaceObject&) = delete;
    CPlaceObject& operator=(const CPlaceObject&) = delete;

    // Hands this object's values to the visitor (groups add their children's).
    void EnumPropertyContainers(IPlaceCustomPropertyVisitor& visitor) override;
    // Transform record, flags, colour, name, kind, a copy of the mask and the values (each value's
    // declaration taken over into the destination's document).
    virtual void CopyTo(CPlaceObject& destination) const;
    virtual bool IsOpaque() const { return m_bOpaque; }
    // This object when it is `object`, else null.
    virtual CPlaceObject* Match(CPlaceObject* object);
    // Brings derived data up to date (meshes, Zelt shapes); nothing here.
    virtual void Rebuild() {}
    // The object body in the form of document format version `version`; the kinds add their blocks.
    virtual void Serialize(Engine::CArchive& archive, uint32_t version);
    // Resolves references kept as IDs after the scene was read (camera layers); nothing here.
    virtual void ResolveReferences() {}
    // The sprite references the object holds (none here).
    void EnumSprites(SprSDK::CSprSpriteVisitor& visitor) override;

    // The transform record in the form of the document format version.
    void SerializeTransform(Engine::CArchive& archive, uint32_t version);

    // Matrices (3 x 4 affine). Local: translation by the position, the rotation about the axis, and
    // the scale along the axes of the scale orientation. Parent: the transform parent's world matrix
    // (the identity without one). World: parent times local.
    Engine::Geometry::CMatrix34 GetLocalMatrix() const;
    Engine::Geometry::CMatrix34 GetParentMatrix() const;
    Engine::Geometry::CMatrix34 GetWorldMatrix() const;
    Engine::Geometry::CMatrix34 GetWorldMatrixNoOffset() const { return GetWorldMatrix(); }
    // Object-unit coordinates (0..1 across the rectangle) to object space: scaled by the size (a
    // component below 0.00001 in size counts as 1), pivot at the origin.
    Engine::Geometry::CMatrix34 GetScaleRotationMatrix() const;
    // GetWorldMatrixNoOffset times GetScaleRotationMatrix: masks and meshes to the document.
    Engine::Geometry::CMatrix34 GetUnitRectToWorldMatrix() const;

    // True when `parent` may become the transform parent: none, the current parent, or any object
    // that is neither this one nor below it in the transform-parent relation.
    bool CanSetTransformParent(const CPlaceObject* parent) const;
    // Throws PlaceSDK::CPlaceException "PlaceSDK::CPlaceObject::SetTransformParent(...) : FAILED :
    // Unable to set transform parent: reference loop found" when CanSetTransformParent refuses.
    void SetTransformParent(CPlaceObject* parent);
    CPlaceObject* GetTransformParent() const { return m_pTransformParent; }
    // How many objects have this one as their transform parent.
    int GetTransformChildCount() const { return m_nTransformChildren; }

    // Channels from the bytes of a packed colour (red from the low byte), and back.
    void SetPackedColor(uint32_t packed);
    uint32_t GetPackedColor() const { return m_Color.PackRGBA(); }
    // The stored flags word.
    uint32_t GetFlagsWord() const;
    void SetFlagsWord(uint32_t flags);
    // Hidden itself or through any owning group.
    bool IsHiddenInTree() const;
    // The layer of the topmost owning group (or of the object itself).
    CPlaceLayer* GetTopLayer() const;

    int32_t GetKind() const { return m_nKind; }
    void SetKind(int32_t kind) { m_nKind = kind; }
    uint32_t GetID() const { return m_nID; }
    void SetID(uint32_t id) { m_nID = id; }
    CPlaceDoc* GetDocument() const { return m_pDocument; }
    CPlaceRect& GetRect() const { return *m_pRect; }
    CCustomPropertyValues& GetPropertyValues() { return m_Values; }
    const CCustomPropertyValues& GetPropertyValues() const { return m_Values; }
    CPlaceSpline* GetMask() const { return m_pMask; }
    // Makes the mask (through the factory) when the object has none.
    CPlaceSpline* CreateMask();
    // Destroys the mask (spline objects keep their spline).
    void DestroyMask();
    CPlaceGroupObject* GetOwningGroup() const { return m_pOwningGroup; }
    CPlaceLayer* GetOwningLayer() const { return m_pOwningLayer; }

    Engine::CString m_Name;
    Engine::CColor m_Color{1.0f, 1.0f, 1.0f, 1.0f};
    // The flags (bit positions in the flags word).
    bool m_bHidden = false;    // 0
    bool m_bFlag1 = false;     // 1, stored only
    bool m_bOpaque = false;    // 2
    bool m_bFlipX = false;     // 3
    bool m_bFlipY = false;     // 4
    bool m_bFlag7 = false;     // 7, stored only
    bool m_bGroupOpen = false; // 8, stored inverted
    bool m_bFlag9 = false;     // 9, stored only

protected:
    // The mask of spline objects is their spline.
    void SetMask(CPlaceSpline* mask) { m_pMask = mask; }
    // Reads the spline-mask wrapper (the form depends on the kind) or writes it.
    void SerializeMask(Engine::CArchive& archive);

private:
    friend class CPlaceFileFactory;

    CPlaceObject* m_pTransformParent = nullptr;
    int m_nTransformChildren = 0;
    CPlaceRect* m_pRect;
    CCustomPropertyValues m_Values;
    CPlaceGroupObject* m_pOwningGroup = nullptr;
    CPlaceLayer* m_pOwningLayer = nullptr;
    CPlaceDoc* m_pDocument;
    CPlaceSpline* m_pMask = nullptr;
    int32_t m_nKind = KIND_SPRITE_WITHOUT_SPRITE;
    uint32_t m_nID;
};

// Kind 5: a named position.
class CPlacePointObject : public CPlaceObject
{
public:
    explicit CPlacePointObject(CPlaceDoc* document);
    const char* GetAnimatableClassName() const override { return "CAniPointObject"; }
};

// Kind 2: its spline (made with it through the factory) is kept as its mask and is always there.
// Its body's mask block is empty; the spline chunk follows the body. Splines of document format
// versions 0x1011 and older are converted from document coordinates after reading.
class CPlaceSplineObject : public CPlaceObject
{
public:
    explicit CPlaceSplineObject(CPlaceDoc* document);
    void Serialize(Engine::CArchive& archive, uint32_t version) override;
    CPlaceSpline& GetSpline() const { return *GetMask(); }
    const char* GetAnimatableClassName() const override { return "CAniSplineObject"; }
};

} // namespace PlaceSDK
