#pragma once
// Loading spread over frames: every named object manager (sprite files, place files, map files,
// sound samples) owns a delayed loader that loads the objects asked for while a loading screen is
// shown, one item per step; CDelayedLoaders chains the loaders into one numbered list of items.

#include "engine/core/Referenced.h"

#include <vector>

namespace Engine
{

class IDelayedLoader : public CReferenced
{
public:
    // Fixes the items to load.
    virtual void Begin() = 0;
    virtual void End() = 0;
    virtual int GetItemCount() = 0;
    // Loads item `index` (0 .. GetItemCount() - 1).
    virtual void LoadItem(int index) = 0;
};

class CDelayedLoaders : public CReferenced
{
public:
    void Add(const ref_ptr<IDelayedLoader>& loader) { m_Loaders.push_back(loader); }

    void Begin();
    void End();
    // The sum of the loaders' counts.
    int GetItemCount();
    // Item `index` of the chained list: the loader whose range holds it loads its own item; an
    // index outside every range does nothing.
    void LoadItem(int index);

    const std::vector<ref_ptr<IDelayedLoader>>& GetLoaders() const { return m_Loaders; }

private:
    std::vector<ref_ptr<IDelayedLoader>> m_Loaders;
};

} // namespace Engine
