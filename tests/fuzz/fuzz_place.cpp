// Reads the input as a place document into a document of the plain factory with a sprite library,
// as the place-file layer does before it reads the scene. Bad input may only throw
// Engine::CException (the place SDK's exceptions derive from it); whatever was read (also before a
// throw) must hold together: every object's owner lists it, transform parents form no loop, and
// the document goes down cleanly. A document read to its end is written again and must read back
// and settle (FuzzDocumentChecks.h).

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/MemoryFile.h"
#include "engine/reflection/Registration.h"
#include "placesdk/ObjectIterator.h"
#include "placesdk/PlaceDoc.h"
#include "placesdk/PlaceGroupObject.h"
#include "placesdk/PlaceLayer.h"
#include "placesdk/PlaceModifier.h"
#include "placesdk/PlainPlaceFactory.h"

#include "FuzzDocumentChecks.h"

#include <algorithm>
#include <vector>

namespace
{
using FuzzDocument::Check;

struct SPlace
{
    SPlace() : m_Library(&m_Document), m_Document(&m_Factory, nullptr) { m_Document.SetSpriteLib(&m_Library); }

    // True when the whole input was read.
    bool Read(const std::vector<uint8_t>& bytes)
    {
        std::vector<uint8_t> copy = bytes;
        Engine::CMemoryFile file(copy.empty() ? nullptr : copy.data(), static_cast<int>(copy.size()));
        try
        {
            Engine::CArchive archive(file, false);
            m_Document.Serialize(archive);
            m_Document.ResolveAfterScene();
        }
        catch (const Engine::CException&)
        {
            return false;
        }
        catch (int)
        {
            // The reflection core's failure value: a modifier class that is no mesh modifier.
            return false;
        }
        return true;
    }
    std::vector<uint8_t> Write()
    {
        Engine::CMemoryFile file;
        Engine::CArchive archive(file, true);
        m_Document.Serialize(archive);
        return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.GetSize());
    }
    void Verify() const
    {
        int count = 0;
        PlaceSDK::CObjectIterator objects(m_Document);
        while (PlaceSDK::CPlaceObject* object = objects.Next())
        {
            ++count;
            const PlaceSDK::CPlaceGroupObject* group = object->GetOwningGroup();
            if (group)
                Check(std::count(group->GetChildren().begin(), group->GetChildren().end(), object) == 1);
            else
                Check(object->GetOwningLayer() && std::count(object->GetOwningLayer()->GetObjects().begin(),
                                                             object->GetOwningLayer()->GetObjects().end(), object) == 1);
        }
        objects = PlaceSDK::CObjectIterator(m_Document);
        while (PlaceSDK::CPlaceObject* object = objects.Next())
        {
            int steps = 0;
            for (const PlaceSDK::CPlaceObject* parent = object->GetTransformParent(); parent; parent = parent->GetTransformParent())
                Check(++steps <= count);
        }
    }

    PlaceSDK::CPlainPlaceFactory m_Factory;
    SprSDK::CSprSpriteLib m_Library;
    PlaceSDK::CPlaceDoc m_Document;
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Mesh objects look their modifiers up by name: the bases are there, none can be made.
    Engine::Reflection::RegisterAll(Engine::Reflection::CRegistrationList().Add(
        Engine::Reflection::REGISTRATION_MESH_MODIFIERS, &PlaceSDK::RegisterModifierBases));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first writing may renumber the custom property declarations (they are numbered in name
    // order when read): the form settles after one rewriting.
    FuzzDocument::CheckRoundTrip<SPlace>(data, size, 1);
    return 0;
}
