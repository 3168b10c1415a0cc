#pragma once
// The engine partners of a place document's layers and objects (namespace
// Engine::Graphics::PlaceFile): every document layer and object of a place file is made together
// with one of these (PlaceFileFactory.h); the document element's user data points at its partner
// and the partner holds the element. Partners answer the positions, sizes and custom properties
// that screens, dialogs and the field lay themselves out by, and draw their objects: sprite objects
// into a sprite batch, Zelt objects (PlaceZeltObject.h) and mesh objects (PlaceMeshObject.h)
// through the device.
//
// Geometry comes from the transform record: W = size x * scale x, H = size y * scale y; pixel
// values are rounded edge by edge as floor(v + 0.5) before any integer arithmetic, so that the right
// edge is left + width and widths stay exact.

#include "engine/core/Rect.h"
#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "engine/sprites/Sprite.h"
#include "placesdk/PlaceLayer.h"
#include "placesdk/PlaceObject.h"
#include "placesdk/PlaceSpriteObject.h"

namespace PlaceSDK
{
class CCustomPropertyValues;
class CPlaceRect;
} // namespace PlaceSDK

namespace Engine
{
namespace Graphics
{
class CSpriteBatch;

namespace PlaceFile
{

class CPlaceFile;
class CPlaceSpriteObject;

// Edges of an object's rectangle from its transform record: left = x - px W, right = x - (px - 1) W,
// top = y - py H, bottom = y - (py - 1) H.
Geometry::CRectF CalcPlaceObjectBounds(const PlaceSDK::CPlaceRect& rect);
// The largest whole-pixel coordinate or size of an object: 2^24, beyond which floats no longer
// hold every whole number.
constexpr int PLACE_COORDINATE_BOUND = 1 << 24;
// floor(v + 0.5), held within +-PLACE_COORDINATE_BOUND; NaN gives 0.
int RoundPlaceCoordinate(float value);

// Custom property values of a layer or an object, read by name. The declared type decides how a
// value is read; a getter of another type than the value's is refused with Engine::CException
// "Property '%s' is not of type %s"; an unknown name throws "Can't find setting named '%s'".
class CPlaceCustomPropertiesProvider
{
public:
    virtual ~CPlaceCustomPropertiesProvider() = default;

    virtual PlaceSDK::CCustomPropertyValues& GetCustomProperties() const = 0;

    // A value is stored under the name; never throws.
    bool HasProperty(const char* name) const;
    // Enum (7) and flags (8) properties give their 32-bit index or bits, int properties their value.
    int GetIntProperty(const char* name) const;
    float GetFloatProperty(const char* name) const;
    const CString& GetStringProperty(const char* name) const;
    bool GetBoolProperty(const char* name) const;
};

class CPlaceObject;

class CPlaceLayer : public CPlaceCustomPropertiesProvider
{
public:
    CPlaceLayer(CPlaceFile* file, PlaceSDK::CPlaceLayer* layer);
    // Clears the element's user data.
    ~CPlaceLayer() override;
    CPlaceLayer(const CPlaceLayer&) = delete;
    CPlaceLayer& operator=(const CPlaceLayer&) = delete;

    PlaceSDK::CCustomPropertyValues& GetCustomProperties() const override;
    virtual void GetTopLeft(float& x, float& y) const;
    virtual void GetSize(float& width, float& height) const;

    // The partner of the first top-level object whose name equals ignoring case (an object without
    // a name matches only a null name); null when absent. Objects inside groups are not searched.
    CPlaceObject* FindObject(const char* name) const;
    // FindObject; absent: a log line naming the place file and where it was found, then
    // Engine::CException "Can't find object '%s' in place layer '%s'".
    CPlaceObject& GetObject(const char* name) const;

    // Draws the layer at the offset through a temporary batch of the graphics, flushed at the end.
    void Draw(float x, float y, float alpha);
    // The layer's top-level objects in order into `batch`, with the layer's sort flag as the
    // batch's while it draws: a different flag first flushes what is queued with the batch's own,
    // the objects are flushed with the layer's, and the batch's own comes back (flushed once
    // more). Each flush happens only when commands are queued.
    void DrawToBatch(CSpriteBatch& batch, float x, float y, float alpha);

    PlaceSDK::CPlaceLayer* GetLayer() const { return m_pLayer; }
    CPlaceFile* GetPlaceFile() const { return m_pFile; }
    const CString& GetName() const { return m_pLayer->m_Name; }

private:
    CPlaceFile* m_pFile;
    PlaceSDK::CPlaceLayer* m_pLayer;
};

class CPlaceObject : public CPlaceCustomPropertiesProvider
{
public:
    explicit CPlaceObject(PlaceSDK::CPlaceObject* object);
    // Clears the element's user data.
    ~CPlaceObject() override;
    CPlaceObject(const CPlaceObject&) = delete;
    CPlaceObject& operator=(const CPlaceObject&) = delete;

    PlaceSDK::CCustomPropertyValues& GetCustomProperties() const override;
    // position - size * scale * pivot, per axis.
    virtual void GetTopLeft(float& x, float& y) const;
    // size * scale.
    virtual void GetSize(float& width, float& height) const;
    // Nothing here.
    virtual void DrawToBatch(CSpriteBatch& batch, float x, float y, bool ignoreHidden, float alpha);
    virtual void Draw(float x, float y, bool ignoreHidden, float alpha);

    // Rounded geometry (see the top of this file).
    int GetLeft() const;
    int GetTop() const;
    int GetWidth() const;
    int GetHeight() const;
    // {left, top, left + width, top + height}.
    Geometry::CRect GetRect() const;
    Geometry::CPoint GetPosition() const;
    // left + width / 2, truncating.
    int GetCenterX() const;
    int GetCenterY() const;
    // The float centre of the rectangle.
    Geometry::CVector2 GetCenterF() const;
    // This object when it is a sprite object with a sprite (kind 1); else Engine::CException
    // "Incompatible region type in '%s', SpriteObject requested".
    CPlaceSpriteObject& AsSpriteObject();

    // Hidden itself or through an owning group.
    bool IsHidden() const { return m_pObject->IsHiddenInTree(); }
    PlaceSDK::CPlaceObject* GetObject() const { return m_pObject; }
    int32_t GetKind() const { return m_pObject->GetKind(); }
    const CString& GetName() const { return m_pObject->m_Name; }
    // The place file of the document (its user data), or null.
    CPlaceFile* GetPlaceFile() const;
    // The partner of a document object, or null for none.
    static CPlaceObject* FromElement(const PlaceSDK::CPlaceObject* object);

protected:
    PlaceSDK::CPlaceObject* m_pObject;

private:
    // GetTopLeft and GetSize as vectors.
    Geometry::CVector2 TopLeft() const;
    Geometry::CVector2 Size() const;
};

// The document class of sprite objects in place files: its frame is the engine partner's animated
// sprite instance's current frame once the partner has one.
class CPlaceSDKSpriteObject : public PlaceSDK::CPlaceSpriteObject
{
public:
    using PlaceSDK::CPlaceSpriteObject::CPlaceSpriteObject;
    int GetFrame() const override;
    void SetFrame(int frame) override;
};

// Kinds 1 and 3.
class CPlaceSpriteObject : public CPlaceObject
{
public:
    explicit CPlaceSpriteObject(CPlaceSDKSpriteObject* object) : CPlaceObject(object) {}
    ~CPlaceSpriteObject() override;

    // The sprite at its frame: straight through the batch's transformed draw when the object has
    // no transform parent with a partner, no scale orientation and a rotation about z only; else
    // through the object's world matrix. Colour alpha 0 draws nothing unless the object is opaque
    // or blends with mode 4.
    void DrawToBatch(CSpriteBatch& batch, float x, float y, bool ignoreHidden, float alpha) override;
    // DrawToBatch into a temporary batch of the graphics, then flushed.
    void Draw(float x, float y, bool ignoreHidden, float alpha) override;

    PlaceSDK::CPlaceSpriteObject* GetSpriteObject() const { return static_cast<PlaceSDK::CPlaceSpriteObject*>(m_pObject); }
    // The animated sprite instance: none until the file binds its sprites.
    CSprite* GetSprite() const { return m_pSprite.Get(); }
    void SetSprite(CSprite* sprite) { m_pSprite = sprite; }

private:
    ref_ptr<CSprite> m_pSprite;
};

// Kinds 2, 4, 5 and 7 draw nothing themselves.
class CPlaceSplineObject : public CPlaceObject
{
public:
    using CPlaceObject::CPlaceObject;
};
class CPlaceGroupObject : public CPlaceObject
{
public:
    using CPlaceObject::CPlaceObject;
};
class CPlacePointObject : public CPlaceObject
{
public:
    using CPlaceObject::CPlaceObject;
};
class CPlaceCameraObject : public CPlaceObject
{
public:
    using CPlaceObject::CPlaceObject;
};

// The draw flags of a blend mode (0 alpha, 1 source-alpha additive, 2 additive, 3 premultiplied,
// 4 none; other modes add nothing).
uint32_t BlendModeDrawFlags(int32_t mode);

// One object of a layer into the shared batch (hidden objects skipped; groups draw their
// children in order; Zelt and mesh objects flush the batch first and draw themselves).
void DrawLayerObject(CSpriteBatch& batch, PlaceSDK::CPlaceObject* object, float x, float y, float alpha);

} // namespace PlaceFile
} // namespace Graphics
} // namespace Engine
