#pragma once
// The two operations of the named resource registry over the name table of a named object manager
// (CObjectManager<T>, engine/core/ObjectManager.h): registering a loaded resource under its own
// resource name, and finding a resource by a path as a caller writes it. The managers use them in
// one pattern: find; on a hit register the found resource again; on a miss load, register, return.

#include "engine/core/ObjectManager.h"
#include "engine/core/Referenced.h"

namespace Engine
{

// Finds or makes the entry of the resource's own name, counts one more registration and makes the
// entry hold the resource (holding the same resource again changes no reference count).
template <class T>
void RegisterNamedResource(CObjectManager<T>& registry, T* resource)
{
    registry.AddObject(resource);
}

// The resource of the path with backslashes made slashes and capitals lowered, as a new reference;
// empty when no entry has that name. Neither the table nor any registration count changes.
template <class T>
ref_ptr<T> FindNamedResource(const CObjectManager<T>& registry, const char* path)
{
    return registry.FindObject(path);
}

} // namespace Engine
