/*
 * Links the SDK's layers and objects to their engine partners through each element's user data,
 * and draws them. A layer walks its objects into a sprite batch: sprite objects become batch
 * commands, while Zelt and mesh partners draw directly after the batch is flushed. Objects report
 * their rectangle as float corners and sizes taken from the transform record, and as ints rounded
 * with a clamped rounding. Custom property getters return a value only when it is stored with the
 * type asked for. Name lookups ignore case and log a refusal before throwing when nothing matches.
 */
#include "engine/placefile/PlaceObjects.h"

#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "engine/core/NameObserver.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/placefile/PlaceFile.h"
#include "engine/sprites/Sprite.h"
#include "placesdk/CustomPropertyValues.h"
#include "placesdk/PlaceDoc.h"
#include "placesdk/PlaceGroupObject.h"
#include "placesdk/PlaceRect.h"

#include "animsdk/AnimSprite.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

namespace Engine
{
namespace Graphics
{
namespace PlaceFile
{

namespace
{

// W and H of a transform record (single-precision products).
void ScaledSize(const PlaceSDK::CPlaceRect& rect, float& width, float& height)
{
    // Size times scale on each axis: a size of 40 at scale 0.5 gives a width of 20.
    width = rect.m_Size.x * rect.m_Scale.x;
    height = rect.m_Size.y * rect.m_Scale.y;
}

// The value of the name as value class T; refused when the stored value is of another class.
template <class T>
const T& TypedValue(const PlaceSDK::CCustomPropertyValues& values, const char* name, const char* typeName)
{
    values.GetSetting(name);
    const PlaceSDK::CPlaceCustomPropertyValue<T>* value = values.FindValue<T>(name);
    if (!value)
        throw CException("Property '%s' is not of type %s", name, typeName);
    return value->GetValue();
}

// A name given by a caller against an element's name: ignoring case; an empty element name
// matches only a null name.
bool NameMatches(const CString& elementName, const char* name)
{
    // A null name matches only an element without a name; a non-null name never matches an unnamed
    // element, even when that name is empty.
    if (!name)
        return elementName.IsEmpty();
    return !elementName.IsEmpty() && strcasecmp(elementName.GetString(), name) == 0;
}

} // namespace

Geometry::CRectF CalcPlaceObjectBounds(const PlaceSDK::CPlaceRect& rect)
{
    float width = 0.0f;
    float height = 0.0f;
    ScaledSize(rect, width, height);
    const float x = rect.m_Position.x;
    const float y = rect.m_Position.y;
    // The pivot places the position inside the rectangle: position 100, pivot 0.5 and width 40
    // give left 100 - 20 = 80 and right 100 + 20 = 120; pivot 0 makes the position the left edge.
    return Geometry::CRectF(x - rect.m_Pivot.x * width, y - rect.m_Pivot.y * height, x - (rect.m_Pivot.x - 1.0f) * width,
                            y - (rect.m_Pivot.y - 1.0f) * height);
}

int RoundPlaceCoordinate(float value)
{
    // Files may hold any float: beyond the bound (or NaN) the int conversion would be undefined,
    // and sums of a few held coordinates stay inside int.
    constexpr float BOUND = float(PLACE_COORDINATE_BOUND);
    // The comparisons are negated so that NaN fails both tests; NaN gives 0, and values at or
    // beyond the bound give the bound with their sign.
    if (!(value > -BOUND))
        return std::isnan(value) ? 0 : -PLACE_COORDINATE_BOUND;
    if (!(value < BOUND))
        return PLACE_COORDINATE_BOUND;
    // Rounds half up: 2.5 gives 3 and -2.5 gives -2.
    return static_cast<int>(std::floor(value + 0.5f));
}

uint32_t BlendModeDrawFlags(int32_t mode)
{
    switch (mode)
    {
    case PlaceSDK::CPlaceSpriteObject::BLEND_ALPHA:
        return DRAW_BLEND_ALPHA;
    case PlaceSDK::CPlaceSpriteObject::BLEND_ALPHA_ADDITIVE:
        return DRAW_BLEND_ADD_ALPHA;
    case PlaceSDK::CPlaceSpriteObject::BLEND_ADDITIVE:
        return DRAW_BLEND_ADD;
    case PlaceSDK::CPlaceSpriteObject::BLEND_PREMULTIPLIED:
        return DRAW_BLEND_PREMULTIPLIED;
    case PlaceSDK::CPlaceSpriteObject::BLEND_NONE:
        return DRAW_OPAQUE;
    default:
        // Unknown modes give 0, so no blend flag is added.
        return 0;
    }
}

// -------------------------------------------------------------------------------------------------
// Custom properties

bool CPlaceCustomPropertiesProvider::HasProperty(const char* name) const
{
    return GetCustomProperties().FindSetting(name) != nullptr;
}

int CPlaceCustomPropertiesProvider::GetIntProperty(const char* name) const
{
    const PlaceSDK::CCustomPropertyValues& values = GetCustomProperties();
    values.GetSetting(name);
    // The declared type decides how the int is read: an enum gives its index, a flags value gives
    // its bits, and anything else must be stored as a 32-bit int.
    const int code = values.GetDeclarations()->GetFactory().GetSettingType(CString(name))->GetCode();
    if (code == PlaceSDK::PROPERTY_ENUM)
        return TypedValue<PlaceSDK::CPlaceCustomPropertyEnum>(values, name, "int").m_nIndex;
    if (code == PlaceSDK::PROPERTY_FLAGS)
        return static_cast<int>(TypedValue<PlaceSDK::CPlaceCustomPropertyFlags>(values, name, "int").m_nBits);
    return TypedValue<int32_t>(values, name, "int");
}

float CPlaceCustomPropertiesProvider::GetFloatProperty(const char* name) const
{
    return TypedValue<float>(GetCustomProperties(), name, "float");
}

const CString& CPlaceCustomPropertiesProvider::GetStringProperty(const char* name) const
{
    return TypedValue<CString>(GetCustomProperties(), name, "string");
}

bool CPlaceCustomPropertiesProvider::GetBoolProperty(const char* name) const
{
    return TypedValue<bool>(GetCustomProperties(), name, "bool");
}

// -------------------------------------------------------------------------------------------------
// Layers

CPlaceLayer::CPlaceLayer(CPlaceFile* file, PlaceSDK::CPlaceLayer* layer) : m_pFile(file), m_pLayer(layer)
{
    // The SDK layer points back to this partner; the destructor clears that link.
    layer->SetUserData(this);
}

CPlaceLayer::~CPlaceLayer()
{
    m_pLayer->SetUserData(nullptr);
}

PlaceSDK::CCustomPropertyValues& CPlaceLayer::GetCustomProperties() const
{
    return m_pLayer->GetPropertyValues();
}

void CPlaceLayer::GetTopLeft(float& x, float& y) const
{
    // A layer reports the unit rectangle at the origin, not the extent of its objects.
    x = 0.0f;
    y = 0.0f;
}

void CPlaceLayer::GetSize(float& width, float& height) const
{
    width = 1.0f;
    height = 1.0f;
}

CPlaceObject* CPlaceLayer::FindObject(const char* name) const
{
    NoteAskedName(AskedName::OBJECT, m_pFile ? m_pFile->GetFileName().GetString() : "", GetName().GetString(), '/',
                  name, true);
    // Only the objects the layer lists are searched, in their order; the first match is returned,
    // and its partner may be null.
    for (PlaceSDK::CPlaceObject* object : m_pLayer->GetObjects())
    {
        if (NameMatches(object->m_Name, name))
            return CPlaceObject::FromElement(object);
    }
    return nullptr;
}

CPlaceObject& CPlaceLayer::GetObject(const char* name) const
{
    NoteAskedName(AskedName::OBJECT, m_pFile ? m_pFile->GetFileName().GetString() : "", GetName().GetString(), '/',
                  name, false);
    CPlaceObject* object = FindObject(name);
    if (!object)
    {
        // The message names the layer: the line before it names the file and where it was found.
        CException error("Can't find object '%s' in place layer '%s'", name ? name : "", GetName().GetString());
        // The refusal is logged before the throw, so it is recorded even when the caller catches
        // the exception.
        CFileManager::GetInstance().LogRefusal("CPlaceLayer::GetObject(...)",
                                               m_pFile ? m_pFile->GetFileName().GetString() : "",
                                               error.GetMessage().GetString());
        throw error;
    }
    return *object;
}

void CPlaceLayer::Draw(float x, float y, float alpha)
{
    // The batch lives only for this call, and everything it collected is flushed before it goes.
    CSpriteBatch batch(m_pFile->GetGraphics());
    DrawToBatch(batch, x, y, alpha);
    batch.FlushIfBatching();
}

void CPlaceLayer::DrawToBatch(CSpriteBatch& batch, float x, float y, float alpha)
{
    const bool own = batch.GetSort();
    const bool sort = m_pLayer->m_bSort;
    // Commands already batched are flushed under the batch's own sort setting before the layer's
    // setting is taken, and the old setting is restored afterwards, so the layer's choice applies
    // only to its own objects.
    if (own != sort)
    {
        batch.FlushIfBatching();
        batch.SetSort(sort);
    }
    for (PlaceSDK::CPlaceObject* object : m_pLayer->GetObjects())
        DrawLayerObject(batch, object, x, y, alpha);
    batch.FlushIfBatching();
    if (own != sort)
    {
        batch.FlushIfBatching();
        batch.SetSort(own);
    }
}

void DrawLayerObject(CSpriteBatch& batch, PlaceSDK::CPlaceObject* object, float x, float y, float alpha)
{
    // An object hidden anywhere in its tree is skipped, together with any children.
    if (object->IsHiddenInTree())
        return;
    CPlaceObject* partner = CPlaceObject::FromElement(object);
    switch (object->GetKind())
    {
    case PlaceSDK::KIND_SPRITE:
        // A sprite object draws only when its partner exists and holds a sprite.
        if (partner && static_cast<CPlaceSpriteObject*>(partner)->GetSprite())
            partner->DrawToBatch(batch, x, y, false, alpha);
        break;
    case PlaceSDK::KIND_GROUP:
        // Group children are drawn recursively, with the same offset and alpha.
        for (PlaceSDK::CPlaceObject* child : static_cast<PlaceSDK::CPlaceGroupObject*>(object)->GetChildren())
            DrawLayerObject(batch, child, x, y, alpha);
        break;
    case PlaceSDK::KIND_ZELT:
    case PlaceSDK::KIND_MESH:
        // Zelt and mesh partners draw directly rather than through the batch, so the sprites
        // batched so far are flushed first and end up underneath.
        batch.FlushIfBatching();
        if (partner)
            partner->Draw(x, y, false, alpha);
        break;
    default:
        break;
    }
}

// -------------------------------------------------------------------------------------------------
// Objects

CPlaceObject::CPlaceObject(PlaceSDK::CPlaceObject* object) : m_pObject(object)
{
    // The element's user data points to this partner, and FromElement reads it back; the
    // destructor resets it to null, so FromElement then gives null.
    object->SetUserData(this);
}

CPlaceObject::~CPlaceObject()
{
    m_pObject->SetUserData(nullptr);
}

CPlaceObject* CPlaceObject::FromElement(const PlaceSDK::CPlaceObject* object)
{
    // Null for a null element or for an element without a partner.
    return object ? static_cast<CPlaceObject*>(object->GetUserData()) : nullptr;
}

PlaceSDK::CCustomPropertyValues& CPlaceObject::GetCustomProperties() const
{
    return m_pObject->GetPropertyValues();
}

void CPlaceObject::GetTopLeft(float& x, float& y) const
{
    const PlaceSDK::CPlaceRect& rect = m_pObject->GetRect();
    float width = 0.0f;
    float height = 0.0f;
    ScaledSize(rect, width, height);
    // The position is moved back by the pivot's share of the scaled size, matching
    // CalcPlaceObjectBounds.
    x = rect.m_Position.x - width * rect.m_Pivot.x;
    y = rect.m_Position.y - height * rect.m_Pivot.y;
}

void CPlaceObject::GetSize(float& width, float& height) const
{
    ScaledSize(m_pObject->GetRect(), width, height);
}

void CPlaceObject::DrawToBatch(CSpriteBatch&, float, float, bool, float)
{
}

void CPlaceObject::Draw(float, float, bool, float)
{
}

Geometry::CVector2 CPlaceObject::TopLeft() const
{
    Geometry::CVector2 corner;
    GetTopLeft(corner.x, corner.y);
    return corner;
}

Geometry::CVector2 CPlaceObject::Size() const
{
    Geometry::CVector2 size;
    GetSize(size.x, size.y);
    return size;
}

int CPlaceObject::GetLeft() const
{
    return RoundPlaceCoordinate(TopLeft().x);
}

int CPlaceObject::GetTop() const
{
    return RoundPlaceCoordinate(TopLeft().y);
}

int CPlaceObject::GetWidth() const
{
    return RoundPlaceCoordinate(Size().x);
}

int CPlaceObject::GetHeight() const
{
    return RoundPlaceCoordinate(Size().y);
}

Geometry::CRect CPlaceObject::GetRect() const
{
    const int left = GetLeft();
    const int top = GetTop();
    // Right and bottom come from the rounded left plus the rounded width, not from rounding the
    // far edge: left 10.4 and width 5.4 give 10 and 15, while the true right edge of 15.8 would
    // round to 16.
    return Geometry::CRect(left, top, left + GetWidth(), top + GetHeight());
}

Geometry::CPoint CPlaceObject::GetPosition() const
{
    return Geometry::CPoint(GetLeft(), GetTop());
}

int CPlaceObject::GetCenterX() const
{
    // Integer halving: a width of 5 gives left + 2.
    return GetLeft() + GetWidth() / 2;
}

int CPlaceObject::GetCenterY() const
{
    return GetTop() + GetHeight() / 2;
}

Geometry::CVector2 CPlaceObject::GetCenterF() const
{
    const Geometry::CVector2 corner = TopLeft();
    const Geometry::CVector2 size = Size();
    // A float centre, with no rounding.
    return Geometry::CVector2(corner.x + size.x * 0.5f, corner.y + size.y * 0.5f);
}

CPlaceSpriteObject& CPlaceObject::AsSpriteObject()
{
    // Only sprite objects convert; any other kind throws, naming the object.
    if (GetKind() != PlaceSDK::KIND_SPRITE)
        throw CException("Incompatible region type in '%s', SpriteObject requested", GetName().GetString());
    return static_cast<CPlaceSpriteObject&>(*this);
}

CPlaceFile* CPlaceObject::GetPlaceFile() const
{
    // The document's user data is read as the owning CPlaceFile.
    return static_cast<CPlaceFile*>(m_pObject->GetDocument()->GetUserData());
}

// -------------------------------------------------------------------------------------------------
// Sprite objects

int CPlaceSDKSpriteObject::GetFrame() const
{
    const auto* partner = static_cast<const PlaceFile::CPlaceSpriteObject*>(PlaceFile::CPlaceObject::FromElement(this));
    // When the partner holds a sprite, the sprite's current frame is the frame; otherwise the
    // frame stored in the element is used.
    if (partner && partner->GetSprite())
        return partner->GetSprite()->GetFrame();
    return PlaceSDK::CPlaceSpriteObject::GetFrame();
}

void CPlaceSDKSpriteObject::SetFrame(int frame)
{
    auto* partner = static_cast<PlaceFile::CPlaceSpriteObject*>(PlaceFile::CPlaceObject::FromElement(this));
    // The same split as GetFrame: the sprite takes the frame when there is one, otherwise the
    // element stores it.
    if (partner && partner->GetSprite())
        partner->GetSprite()->SetFrame(frame);
    else
        PlaceSDK::CPlaceSpriteObject::SetFrame(frame);
}

CPlaceSpriteObject::~CPlaceSpriteObject() = default;

void CPlaceSpriteObject::Draw(float x, float y, bool ignoreHidden, float alpha)
{
    CPlaceFile* file = GetPlaceFile();
    if (!file)
        return;
    CSpriteBatch batch(file->GetGraphics());
    DrawToBatch(batch, x, y, ignoreHidden, alpha);
    batch.FlushIfBatching();
}

void CPlaceSpriteObject::DrawToBatch(CSpriteBatch& batch, float x, float y, bool ignoreHidden, float alpha)
{
    if (!ignoreHidden && IsHidden())
        return;
    CSprite* sprite = m_pSprite.Get();
    if (!sprite)
        return;
    const PlaceSDK::CPlaceSpriteObject& object = *GetSpriteObject();
    const PlaceSDK::CPlaceRect& rect = object.GetRect();

    uint32_t color = object.m_Color.PackRGBA();
    // The packed alpha byte is scaled by alpha, rounded, and clamped to 0..255: byte 200 with
    // alpha 0.5 gives 100.5, stored as 100; with alpha 1 and byte 255 nothing changes.
    if (alpha != 1.0f || (color >> 24) != 255)
    {
        const float scaled = static_cast<float>(color >> 24) * alpha + 0.5f;
        const int byte = scaled >= 255.0f ? 255 : scaled <= 0.0f ? 0 : static_cast<int>(scaled);
        color = (color & 0x00FFFFFFu) | (static_cast<uint32_t>(byte) << 24);
    }

    int frameWidth = 0;
    int frameHeight = 0;
    // The current frame gives the size, with negative frames read as 0; without an animation
    // frame, the sprite's own frame size is used.
    if (const AnimSDK::CAnimFrame* frame = sprite->GetAnimFrame(std::max(sprite->GetFrame(), 0)))
    {
        frameWidth = frame->m_nWidth;
        frameHeight = frame->m_nHeight;
    }
    else
        sprite->GetFrameSize(frameWidth, frameHeight);

    const Geometry::CRectF bounds = CalcPlaceObjectBounds(rect);
    const float width = bounds.right - bounds.left;
    const float height = bounds.bottom - bounds.top;

    const bool opaque = object.IsOpaque();
    // Opaque objects ignore their blend mode and draw without blending, and they are drawn even at
    // zero alpha.
    const int32_t blend = opaque ? PlaceSDK::CPlaceSpriteObject::BLEND_NONE : object.m_nBlendMode;
    if ((color >> 24) == 0 && !opaque && blend != PlaceSDK::CPlaceSpriteObject::BLEND_NONE)
        return;
    // A frame or rectangle without extent shows nothing (and would divide by zero below).
    if (frameWidth <= 0 || frameHeight <= 0 || width == 0.0f || height == 0.0f)
        return;

    // With tiling, the frame repeats at scale 1 / tile factor; otherwise it stretches to the
    // rectangle, so width 64 over a frame width of 32 gives scale 2.
    const float scaleX = object.m_bTileX ? 1.0f / object.m_fTileX : width / static_cast<float>(frameWidth);
    const float scaleY = object.m_bTileY ? 1.0f / object.m_fTileY : height / static_cast<float>(frameHeight);

    uint32_t flags = 0;
    if (object.m_bTileX)
        flags |= DRAW_TILE_X;
    if (object.m_bTileY)
        flags |= DRAW_TILE_Y;
    // When neither axis tiles, only the origin tile is drawn.
    if (!object.m_bTileX && !object.m_bTileY)
        flags |= DRAW_ORIGIN_TILE_ONLY;
    if (object.m_bFlipX)
        flags |= DRAW_MIRROR_X;
    if (object.m_bFlipY)
        flags |= DRAW_MIRROR_Y;
    if (object.m_bFilter)
        flags |= DRAW_SMOOTH;
    flags |= BlendModeDrawFlags(blend);

    // The source rectangle is in frame pixels: the offset fractions times the frame size, then the
    // rectangle's extent divided by the scale, which is 64 / 2 = 32 in the example above.
    const float source[4] = {object.m_fOffsetX * static_cast<float>(frameWidth),
                             object.m_fOffsetY * static_cast<float>(frameHeight), width / scaleX, height / scaleY};

    const PlaceSDK::CPlaceObject* parent = object.GetTransformParent();
    const bool parentHasPartner = parent && FromElement(parent);
    // The 2-D path applies only when no transform parent has a partner, the scale orientation's w
    // is 1 and the rotation axis is within 0.0001 of z = 1. It rotates by m_fAngle about the
    // position, which is given as an offset from the rectangle's centre.
    if (!parentHasPartner && rect.m_ScaleOrientation.w == 1.0f && std::fabs(rect.m_RotationAxis.z - 1.0f) <= 0.0001f)
    {
        const float centreX = bounds.left + width * 0.5f;
        const float centreY = bounds.top + height * 0.5f;
        const float point[2] = {centreX + x, centreY + y};
        const float pivot[2] = {rect.m_Position.x - centreX, rect.m_Position.y - centreY};
        batch.DrawTransformed(color, sprite, point, rect.m_fAngle, scaleX, scaleY, pivot, source, flags);
        return;
    }

    // Otherwise the world matrix is scaled by the size to cover the rectangle, moved by the
    // pivot's offset from the centre (pivot - 0.5), and scaled so that one unit is one source
    // pixel. It is then offset by x and y and cut down to its 2-D part.
    Geometry::CMatrix34 matrix = object.GetWorldMatrix();
    matrix.ScaleColumns(rect.m_Size.x, rect.m_Size.y, rect.m_Size.z, 1.0f);
    matrix.Untranslate(Geometry::CVector3(rect.m_Pivot.x - 0.5f, rect.m_Pivot.y - 0.5f, rect.m_Pivot.z - 0.5f));
    matrix.ScaleColumns(scaleX / width, scaleY / height, 1.0f, 1.0f);
    matrix.m[0][3] += x;
    matrix.m[1][3] += y;
    const Geometry::CMatrix23 placed(matrix.m[0][0], matrix.m[0][1], matrix.m[0][3], matrix.m[1][0], matrix.m[1][1],
                                     matrix.m[1][3]);
    CDrawCommand* command = batch.AllocCommand();
    // Without a command, nothing is drawn.
    if (!command)
        return;
    sprite->InitWithMatrix(*command, placed, source[0], source[1], source[2], source[3], color, flags);
    batch.CommitCommand();
}

} // namespace PlaceFile
} // namespace Graphics
} // namespace Engine
