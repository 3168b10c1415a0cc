#pragma once
// The wrappers of the eight kinds of place object. Plain objects, groups, points and splines have
// the common properties only; their classes name the kind in the scene file. Sprites add their
// frame, texture offset and tile, opacity and flips; meshes their opacity and the list of their
// modifiers' wrappers; cameras the field of view; Zelt objects their emitter's time, emitting flag
// and tint, opacity, shape offset and emitter rate.
//
// The sprite, Zelt and camera wrappers bind only to objects of their own kind (a scene naming one
// of them with the ID of another kind is refused when read); the others bind to any place object.
//
// Archive form after the common part (AniBaseObject.h): sprites chunk 0x5050 version 258 with a
// u32 of flags (bit 0 frame in percent, bit 1 wrap instead of clamp); Zelt objects an empty chunk
// 0xACDC version 257; either reader throws Engine::CException "Invalid chunk" for another id.
// Meshes, from scene version 261 on, their modifier list's entries (AniMeshModifierList.h).

#include "placesdk/ani/AniBaseObject.h"

#include <cstdint>

namespace PlaceSDK
{
class CPlaceCameraObject;
class CPlaceMeshObject;
class CPlaceSpriteObject;
class CPlaceZeltObject;
} // namespace PlaceSDK

class CAniMeshModifierList;

class CAniPlaceObject : public CAniPlaceBaseObject
{
public:
    explicit CAniPlaceObject(Engine::Scene::IAnimatableTarget* pTarget);
};

class CAniGroupObject : public CAniPlaceBaseObject
{
public:
    explicit CAniGroupObject(Engine::Scene::IAnimatableTarget* pTarget);
};

class CAniPointObject : public CAniPlaceBaseObject
{
public:
    explicit CAniPointObject(Engine::Scene::IAnimatableTarget* pTarget);
};

class CAniSplineObject : public CAniPlaceBaseObject
{
public:
    explicit CAniSplineObject(Engine::Scene::IAnimatableTarget* pTarget);
};

class CAniCameraObject : public CAniPlaceBaseObject
{
public:
    explicit CAniCameraObject(Engine::Scene::IAnimatableTarget* pTarget);

    PlaceSDK::CPlaceCameraObject* GetCameraObject() const;
    // Field of view in degrees.
    void SetFOV(float degrees);
    float GetFOV() const;

protected:
    bool Accepts(const PlaceSDK::CPlaceObject& object) const override;
};

class CAniSpriteObject : public CAniPlaceBaseObject
{
public:
    static constexpr uint32_t CHUNK_SPRITE = 0x5050;
    static constexpr uint32_t CHUNK_SPRITE_VERSION = 258;

    explicit CAniSpriteObject(Engine::Scene::IAnimatableTarget* pTarget);

    bool Serialize(Engine::CArchive& archive, uint32_t version) override;

    PlaceSDK::CPlaceSpriteObject* GetSpriteObject() const;
    // In percent of the frame count (m_bFrameInPercent) or as an index; floored, then clamped to the
    // frames or wrapped round them (m_bClampFrame). A sprite without frames shows frame 0.
    void SetFrame(float frame);
    float GetFrame();
    // The texture offset in percent.
    void SetSpriteOffset(Engine::Geometry::CVector2 percent);
    Engine::Geometry::CVector2 GetSpriteOffset();
    void SetSpriteTile(Engine::Geometry::CVector2 tile);
    Engine::Geometry::CVector2 GetSpriteTile();
    void SetOpacity(float percent);
    float GetOpacity();
    void SetFlipX(bool flip);
    bool GetFlipX();
    void SetFlipY(bool flip);
    bool GetFlipY();

    bool m_bFrameInPercent = true;
    bool m_bClampFrame = true;

protected:
    bool Accepts(const PlaceSDK::CPlaceObject& object) const override;
};

class CAniZeltObject : public CAniPlaceBaseObject
{
public:
    static constexpr uint32_t CHUNK_ZELT = 0xACDC;
    static constexpr uint32_t CHUNK_ZELT_VERSION = 257;

    explicit CAniZeltObject(Engine::Scene::IAnimatableTarget* pTarget);

    bool Serialize(Engine::CArchive& archive, uint32_t version) override;

    PlaceSDK::CPlaceZeltObject* GetZeltObject() const;
    // The emitter's time, emitting flag and tint (fractions, clamped into 0..1); without an
    // emitter the setters do nothing and the getters answer zeros.
    void SetTime(float time);
    float GetTime();
    void SetIsEmitting(bool emitting);
    bool GetIsEmitting();
    void SetTintColor(Engine::Geometry::CVector4 color);
    Engine::Geometry::CVector4 GetTintColor();
    void SetOpacity(float percent);
    float GetOpacity();
    // The shape offset in percent.
    void SetEmitterShapeOffset(float percent);
    float GetEmitterShapeOffset();
    // The rate of new running emitters in multiple-emitter mode.
    void SetNumMultipleEmitters(float count);
    float GetNumMultipleEmitters();

    // The scene's time setter (double) stays visible beside the property's (float).
    using CAniPlaceBaseObject::SetTime;

protected:
    bool Accepts(const PlaceSDK::CPlaceObject& object) const override;
};

class CAniMeshObject : public CAniPlaceBaseObject
{
public:
    explicit CAniMeshObject(Engine::Scene::IAnimatableTarget* pTarget);
    // The list goes with the wrapper.
    ~CAniMeshObject() override;

    bool Serialize(Engine::CArchive& archive, uint32_t version) override;
    // Sub-anims: the property bindings, then the modifier list ("ModifierList"), which takes no
    // controller.
    void SetSubController(Engine::Scene::CController* controller, int index) override;
    int GetSubAnimCount() const override { return GetBindingCount() + 1; }
    Engine::ref_ptr<Engine::Scene::CAnimatable> GetSubAnim(int index) const override;
    Engine::CString GetSubAnimName(int index) const override;

    // The wrapped mesh object, or null (unbound, or bound to another kind).
    PlaceSDK::CPlaceMeshObject* GetMeshObject() const;
    CAniMeshModifierList* GetModifierList() const { return m_pModifierList.Get(); }

    void SetOpacity(float percent);
    float GetOpacity();

private:
    Engine::ref_ptr<CAniMeshModifierList> m_pModifierList;
};
