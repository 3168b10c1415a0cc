#pragma once
// The scene graph of the fuzz targets that read scenes: every object reachable from a root through
// sub-anims (bindings, curves, items), and the cutting of all their links, so that objects a file
// linked in cycles can go.

#include "engine/scene/Animatable.h"

#include <set>
#include <vector>

namespace FuzzScene
{

// The root and every object reachable from it, each once, with a strong reference.
inline std::vector<Engine::ref_ptr<Engine::Scene::CAnimatable>> ReachableObjects(Engine::Scene::CAnimatable* root)
{
    std::set<Engine::Scene::CAnimatable*> seen;
    std::vector<Engine::ref_ptr<Engine::Scene::CAnimatable>> pending{Engine::ref_ptr<Engine::Scene::CAnimatable>(root)};
    std::vector<Engine::ref_ptr<Engine::Scene::CAnimatable>> all;
    while (!pending.empty())
    {
        Engine::ref_ptr<Engine::Scene::CAnimatable> object = pending.back();
        pending.pop_back();
        if (!object || !seen.insert(object.Get()).second)
            continue;
        all.push_back(object);
        for (int i = 0; i < object->GetSubAnimCount(); ++i)
            pending.push_back(object->GetSubAnim(i));
    }
    return all;
}

// Cuts the links of every object reachable from the root.
inline void CutGraph(Engine::Scene::CAnimatable* root)
{
    for (const Engine::ref_ptr<Engine::Scene::CAnimatable>& object : ReachableObjects(root))
        object->DeleteAllReferences();
}

} // namespace FuzzScene
