#include "engine/app/DelayedLoaders.h"

namespace Engine
{

void CDelayedLoaders::Begin()
{
    for (const ref_ptr<IDelayedLoader>& loader : m_Loaders)
        loader->Begin();
}

void CDelayedLoaders::End()
{
    for (const ref_ptr<IDelayedLoader>& loader : m_Loaders)
        loader->End();
}

int CDelayedLoaders::GetItemCount()
{
    int total = 0;
    for (const ref_ptr<IDelayedLoader>& loader : m_Loaders)
        total += loader->GetItemCount();
    return total;
}

void CDelayedLoaders::LoadItem(int index)
{
    int first = 0;
    for (const ref_ptr<IDelayedLoader>& loader : m_Loaders)
    {
        const int count = loader->GetItemCount();
        if (index >= first && index < first + count)
        {
            loader->LoadItem(index - first);
            return;
        }
        first += count;
    }
}

} // namespace Engine
