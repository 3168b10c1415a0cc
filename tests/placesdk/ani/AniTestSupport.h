#pragma once
// Fixtures of the animatable place-object tests: a document (the place documents' test fixture)
// with one layer and helpers that add objects of a kind with their wrappers, the place documents'
// test mesh modifier, the bits of a float, and wrappers written to and read from a scene archive
// with the document published, as the place file reads them.

#include "tests/placesdk/PlaceDocTestSupport.h"
#include "tests/placesdk/PlaceTestClasses.h"

#include "engine/core/Archive.h"
#include "engine/scene/ClassDir.h"
#include "placesdk/PlaceLayer.h"
#include "placesdk/PlaceMeshObject.h"
#include "placesdk/PlaceRect.h"
#include "placesdk/PlaceSpriteObject.h"
#include "placesdk/ani/AniMeshModifierList.h"
#include "placesdk/ani/AniPlaceObjects.h"

#include <cstring>

namespace AniTest
{

using Engine::ref_ptr;
using Engine::Scene::CAnimatable;
using PlaceTest::Bytes;

// The scene version the wrappers are written in.
constexpr uint32_t SCENE_VERSION = 262;

inline uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The components of a vector, for comparisons.
inline std::vector<float> F(const Engine::Geometry::CVector2& v)
{
    return {v.x, v.y};
}
inline std::vector<float> F(const Engine::Geometry::CVector3& v)
{
    return {v.x, v.y, v.z};
}
inline std::vector<float> F(const Engine::Geometry::CVector4& v)
{
    return {v.x, v.y, v.z, v.w};
}
inline std::vector<float> F(const Engine::Geometry::CAXYZ& v)
{
    return {v.angle, v.x, v.y, v.z};
}

// A document with one layer; objects added through its factory, destroyed with it.
struct SLayout : PlaceTest::SDocument
{
    SLayout() { m_pLayer = m_Document.AddLayer(); }

    template <class T = PlaceSDK::CPlaceObject>
    T* Add(int32_t kind, const char* name = "object")
    {
        T* object = dynamic_cast<T*>(m_Document.CreateObjectOfKind(kind));
        object->m_Name = name;
        m_Factory.InsertIntoLayer(object, m_pLayer, -1);
        return object;
    }
    // An object of the kind with the wrapper its animation-target part makes.
    template <class W, class T = PlaceSDK::CPlaceObject>
    W* Wrapped(int32_t kind, T** object = nullptr, const char* name = "object")
    {
        T* added = Add<T>(kind, name);
        added->CreateAnimatable();
        if (object)
            *object = added;
        return dynamic_cast<W*>(added->GetAnimatable().Get());
    }
    // A sprite object showing a new sprite of `frames` frames.
    PlaceSDK::CPlaceSpriteObject* Sprite(int frames)
    {
        auto* sprite = Add<PlaceSDK::CPlaceSpriteObject>(PlaceSDK::KIND_SPRITE, "sprite");
        sprite->SetSprite(AddSprite("spr/a.spr", ("s" + std::to_string(m_AnimSprites.size())).c_str(), frames));
        return sprite;
    }
    PlaceTest::CTestMeshModifier* AddModifier(PlaceSDK::CPlaceMeshObject* mesh, int index)
    {
        auto* modifier = new PlaceTest::CTestMeshModifier(mesh);
        modifier->m_nIndex = index;
        m_Factory.AddModifier(mesh, modifier);
        return modifier;
    }

    PlaceSDK::CPlaceLayer* m_pLayer;
};

// The wrappers' object references written one after the other in one archive.
inline Bytes WriteWrappers(const std::vector<CAnimatable*>& wrappers, uint32_t version = SCENE_VERSION)
{
    PlaceTest::CRawWriter writer;
    Engine::Scene::CClassDir::CArchiveScope scope;
    for (CAnimatable* wrapper : wrappers)
        wrapper->Serialize(writer.Archive(), version);
    return writer.Take();
}

// Object references read one after the other while `document` is published (none: nothing is).
inline std::vector<ref_ptr<CAnimatable>> ReadWrappers(const Bytes& bytes, int count, PlaceSDK::CPlaceDoc* document,
                                                     uint32_t version = SCENE_VERSION, int64_t* left = nullptr)
{
    SprTest::CByteStream stream(bytes);
    Engine::CArchive archive(stream.File(), false);
    Engine::Scene::CClassDir::CArchiveScope scope;
    PlaceSDK::CLoadingPlaceDocScope published(document);
    std::vector<ref_ptr<CAnimatable>> read;
    for (int i = 0; i < count; ++i)
        read.push_back(Engine::Scene::CClassDir::GetInstance().ReadAnimatableReference(archive, version, nullptr));
    if (left)
        *left = stream.File().GetBytesLeft();
    return read;
}

// Cuts the links of a wrapper made without an owner (a mesh wrapper and its list hold each other).
inline void Release(ref_ptr<CAnimatable>& wrapper)
{
    if (wrapper)
        wrapper->DeleteAllReferences();
    wrapper = nullptr;
}

} // namespace AniTest
