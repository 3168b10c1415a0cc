#pragma once
// Fixtures of the modifier tests: a document holding one mesh object, sprites whose first frame
// has a piece of a sized bitmap, chunk bytes of a modifier and a read of a modifier from bytes,
// and the stand-in wrappers registered under the modifiers' wrapper names.

#include "../PlaceDocTestSupport.h"
#include "../PlaceTestClasses.h"

#include "animsdk/AnimBitmap.h"
#include "engine/core/MemoryFile.h"
#include "placesdk/PlaceMeshObject.h"
#include "placesdk/PlaceRect.h"
#include "placesdk/PlaceSpline.h"

#include <memory>

namespace ModifierTest
{

using PlaceTest::Bytes;

// Registered as "CAniMeshMorphModifier", "CAniMeshMorphModifierTarget",
// "CAniMeshEditableMeshModifier" and "CAniMeshHotelFlagModifier".
typedef PlaceTest::CTestWrapper<3> CMorphWrapper;
typedef PlaceTest::CTestWrapper<4> CTargetWrapper;
typedef PlaceTest::CTestWrapper<5> CEditableWrapper;
typedef PlaceTest::CTestWrapper<6> CFlagWrapper;

// A document with one layer holding one mesh object.
struct SMeshDocument : PlaceTest::SDocument
{
    SMeshDocument()
    {
        PlaceSDK::CPlaceLayer* layer = m_Document.AddLayer();
        m_pMesh = static_cast<PlaceSDK::CPlaceMeshObject*>(m_Document.CreateObjectOfKind(PlaceSDK::KIND_MESH));
        m_pMesh->m_Name = "mesh";
        m_Factory.InsertIntoLayer(m_pMesh, layer, -1);
    }

    // A sprite of one frame whose first piece is (left, top)-(right, bottom) of a bitmap of the
    // given size.
    SprSDK::CSprSprite* AddPieceSprite(const char* name, int width, int height, int left, int top, int right, int bottom)
    {
        SprSDK::CSprSprite* sprite = AddSprite("spr/mesh.spr", name, 1);
        m_Bitmaps.push_back(std::make_unique<AnimSDK::CAnimBitmap>(nullptr));
        AnimSDK::CAnimBitmap* bitmap = m_Bitmaps.back().get();
        if (width > 0 && height > 0)
            bitmap->SetSize(width, height);
        sprite->m_pAnimSprite->m_Frames[0].m_Pieces.push_back(
            AnimSDK::CAnimFramePiece::Cut(bitmap, left, top, right, bottom));
        return sprite;
    }

    // The mesh object read back: the first object of the first layer.
    PlaceSDK::CPlaceMeshObject* Mesh() const
    {
        return static_cast<PlaceSDK::CPlaceMeshObject*>(m_Document.GetLayer(0)->GetObject(0));
    }

    template <class T>
    T* AddModifier()
    {
        T* modifier = new T(Mesh());
        m_Factory.AddModifier(Mesh(), modifier);
        return modifier;
    }

    // Gives the mesh object a square rectangle (100 x 100) and a spline through the points with
    // straight segments, then has the modifiers follow it (Rebuild).
    PlaceSDK::CPlaceSpline* SetSpline(const std::vector<Engine::Geometry::CVector2>& points, bool closed)
    {
        PlaceSDK::CPlaceMeshObject* mesh = Mesh();
        mesh->GetRect().m_Size = Engine::Geometry::CVector3(100.0f, 100.0f, 0.0f);
        PlaceSDK::CPlaceSpline* spline = mesh->CreateMask();
        spline->GetSpline().GetKnots().clear();
        for (const Engine::Geometry::CVector2& point : points)
        {
            Engine::Geometry::CSplineKnot& knot = spline->AddKnot();
            knot.position = Engine::Geometry::CVector3(point.x, point.y, 0.0f);
            knot.inMode = PlaceSDK::HANDLE_LINEAR;
            knot.outMode = PlaceSDK::HANDLE_LINEAR;
        }
        spline->GetSpline().SetClosed(closed);
        spline->RecomputeHandles();
        mesh->Rebuild();
        return spline;
    }

    std::vector<std::unique_ptr<AnimSDK::CAnimBitmap>> m_Bitmaps;
    PlaceSDK::CPlaceMeshObject* m_pMesh = nullptr;
};

// The chunk a modifier writes.
inline Bytes WriteModifier(PlaceSDK::CPlaceBaseModifier& modifier)
{
    Engine::CMemoryFile file;
    Engine::CArchive archive(file, true);
    modifier.Serialize(archive, PlaceSDK::DOCUMENT_VERSION);
    return Bytes(file.GetBuffer(), file.GetBuffer() + file.GetSize());
}

// Reads the bytes into the modifier; true when every byte was read.
inline bool ReadModifier(PlaceSDK::CPlaceBaseModifier& modifier, const Bytes& bytes)
{
    SprTest::CByteStream stream(bytes);
    Engine::CArchive archive(stream.File(), false);
    modifier.Serialize(archive, PlaceSDK::DOCUMENT_VERSION);
    return stream.File().Tell() == stream.File().GetSize();
}

} // namespace ModifierTest
