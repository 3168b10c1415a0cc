// Reads the input as a scene archive: the scene chunk with its playback block and sub-scenes, and
// through them the object graph of animatables and controllers with shared objects, references
// to objects read before and nested bodies. Bad input may only throw Engine::CException or the
// integer 1 of the scene chunks and reflection refusals. A scene that reads is evaluated (load-time
// pass and a few frames), written, read back and written again to the same bytes (but for the
// serial counter word); then every link of the graph is cut, so nothing may be left alive.

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/MemoryFile.h"
#include "engine/reflection/Registration.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneReflection.h"

#include "FuzzSceneGraph.h"

#include <cstring>
#include <vector>

using namespace Engine;
using namespace Engine::Scene;

namespace
{

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// Reads a scene; false when the input is refused.
bool Read(CScene& scene, const uint8_t* data, size_t size)
{
    std::vector<uint8_t> copy(data, data + size);
    CMemoryFile file(copy.empty() ? nullptr : copy.data(), static_cast<int>(copy.size()));
    try
    {
        CArchive archive(file, false);
        scene.SerializeScene(archive);
        return true;
    }
    catch (const CException&)
    {
    }
    catch (int)
    {
    }
    return false;
}

std::vector<uint8_t> Write(CScene& scene)
{
    CMemoryFile file;
    CArchive archive(file, true);
    scene.SerializeScene(archive);
    return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.GetSize());
}

void Evaluate(CScene& scene)
{
    const double times[] = {0.25, 3.0, -7.5, 1.0e9};
    try
    {
        scene.SetSubScenesTime(0.0);
        for (double time : times)
            scene.SetTime(time);
    }
    catch (const CException&)
    {
    }
    catch (int)
    {
    }
}

// Drops the scene and everything it reached.
void Release(ref_ptr<CScene>& scene)
{
    FuzzScene::CutGraph(scene.Get());
    scene->ClearItems();
    scene.Reset();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool registered = [] {
        Reflection::CRegistrationList registrations;
        AddSceneRegistrations(registrations);
        Reflection::RegisterAll(registrations);
        return true;
    }();
    Check(registered);

    ref_ptr<CScene> scene(new CScene());
    if (Read(*scene, data, size))
    {
        Evaluate(*scene);
        std::vector<uint8_t> written = Write(*scene);
        ref_ptr<CScene> again(new CScene());
        Check(Read(*again, written.data(), written.size()));
        std::vector<uint8_t> rewritten = Write(*again);
        Check(rewritten.size() == written.size());
        // The serial counter word follows the chunk header, the name and the playback chunk.
        size_t counter = 12 + (again->GetName().GetLength() < 255 ? 1 : 3) + again->GetName().GetLength() + 40;
        if (again->GetName().GetLength() >= 65534)
            counter += 4;
        for (size_t i = 0; i < written.size(); ++i)
            Check(written[i] == rewritten[i] || (i >= counter && i < counter + 4));
        Release(again);
    }
    Release(scene);
    return 0;
}
