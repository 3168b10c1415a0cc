// Reads the input as a place document whose mesh objects hold mesh modifiers (morph, editable mesh,
// flag, spline highlight, ray and noise), then runs the load-time passes (Invalidate, then Apply at
// time 0) on every mesh object. Bad input may only throw Engine::CException (the place SDK's, the
// tessellation's and the mesh library's exceptions derive from it) or, for a modifier class that
// is no mesh modifier, the reflection core's integer; the mesh each mesh object keeps must be
// drawable: every index below the vertex count and the subsets' triangles within the index count.

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/MemoryFile.h"
#include "engine/reflection/Registration.h"
#include "placesdk/CustomPropertyReflection.h"
#include "placesdk/ObjectIterator.h"
#include "placesdk/PlaceDoc.h"
#include "placesdk/PlaceMeshObject.h"
#include "placesdk/PlaceModifier.h"
#include "placesdk/PlainPlaceFactory.h"
#include "placesdk/modifiers/ModifierReflection.h"

#include "FuzzDocumentChecks.h"

#include <vector>

namespace
{
using FuzzDocument::Check;

void CheckMesh(const PlaceSDK::SPlaceMesh& mesh)
{
    for (uint16_t index : mesh.m_Indices)
        Check(index < mesh.m_Vertices.size());
    size_t triangles = 0;
    for (const PlaceSDK::SPlaceMeshSubset& subset : mesh.m_Subsets)
    {
        Check(subset.m_nTriangles >= 0);
        triangles += size_t(subset.m_nTriangles);
    }
    Check(triangles * 3 <= mesh.m_Indices.size());
}

// The library goes after the document, which empties it.
struct SPlace
{
    SPlace() : m_Library(&m_Document), m_Document(&m_Factory, nullptr) { m_Document.SetSpriteLib(&m_Library); }
    PlaceSDK::CPlainPlaceFactory m_Factory;
    SprSDK::CSprSpriteLib m_Library;
    PlaceSDK::CPlaceDoc m_Document;
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    using namespace Engine::Reflection;
    RegisterAll(CRegistrationList()
                    .Add(REGISTRATION_PLACE_PROPERTIES, &PlaceSDK::RegisterCustomPropertyValueTypes)
                    .Add(REGISTRATION_MESH_MODIFIERS, &PlaceSDK::RegisterModifierBases)
                    .Add(REGISTRATION_MESH_MODIFIERS, &PlaceSDK::RegisterMeshModifiers));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SPlace place;
    PlaceSDK::CPlaceDoc& document = place.m_Document;
    std::vector<uint8_t> copy(data, data + size);
    Engine::CMemoryFile file(copy.empty() ? nullptr : copy.data(), static_cast<int>(copy.size()));
    try
    {
        Engine::CArchive archive(file, false);
        document.Serialize(archive);
        document.ResolveAfterScene();
    }
    catch (const Engine::CException&)
    {
    }
    catch (int)
    {
    }
    PlaceSDK::CObjectIterator objects(document);
    while (PlaceSDK::CPlaceObject* object = objects.Next())
    {
        auto* mesh = dynamic_cast<PlaceSDK::CPlaceMeshObject*>(object);
        if (!mesh)
            continue;
        try
        {
            mesh->InvalidateModifiers();
            mesh->ApplyModifiers(0.0, 0.0);
        }
        catch (const Engine::CException&)
        {
            // A spline the tessellator or the mesh library refuses.
        }
        CheckMesh(mesh->GetMesh());
    }
    return 0;
}
