#include "engine/sprites/SpritePool.h"

#include "engine/sprites/Sprite.h"

#include <new>

namespace Engine
{
namespace Graphics
{

CSpritePool::~CSpritePool()
{
    for (SSlot& slot : m_Slots)
    {
        if (slot.m_eState == SLOT_FREE)
            ::operator delete(slot.m_pMemory);
    }
}

bool CSpritePool::IsReusable(const SSlot& slot)
{
    if (slot.m_eState == SLOT_FREE)
        return true;
    // The release that destroyed the instance has finished (strong count 0) and no weak
    // reference but the pool's is left.
    return slot.m_eState == SLOT_RETIRED && slot.m_pCounts->m_nStrong == 0 && slot.m_pCounts->m_nWeak == 1;
}

int CSpritePool::GetReusableCount() const
{
    int count = 0;
    for (const SSlot& slot : m_Slots)
        count += IsReusable(slot) ? 1 : 0;
    return count;
}

int CSpritePool::TakeSlot()
{
    if (m_FreeSlots.empty())
    {
        for (int i = 0; i < static_cast<int>(m_Slots.size()); ++i)
        {
            if (m_Slots[i].m_eState == SLOT_RETIRED && IsReusable(m_Slots[i]))
            {
                m_Slots[i].m_eState = SLOT_FREE;
                m_FreeSlots.push_back(i);
            }
        }
    }
    if (m_FreeSlots.empty())
    {
        const int first = static_cast<int>(m_Slots.size());
        m_Slots.reserve(m_Slots.size() + SLOTS_PER_BLOCK);
        for (int i = 0; i < SLOTS_PER_BLOCK; ++i)
        {
            SSlot slot;
            slot.m_pMemory = ::operator new(sizeof(CSprite));
            m_Slots.push_back(slot);
        }
        // Handed out in slot order.
        for (int i = SLOTS_PER_BLOCK - 1; i >= 0; --i)
            m_FreeSlots.push_back(first + i);
    }
    const int index = m_FreeSlots.back();
    m_FreeSlots.pop_back();
    return index;
}

CSprite* CSpritePool::Create(SprFile::CSprFile* file, SprFile::CAnimSprite* entry)
{
    const int index = TakeSlot();
    SSlot& slot = m_Slots[static_cast<size_t>(index)];
    CSprite* sprite = new (slot.m_pMemory) CSprite(file, entry);
    sprite->m_pPool = this;
    sprite->m_nPoolSlot = index;
    slot.m_eState = SLOT_LIVE;
    slot.m_pCounts = sprite->GetCounts();
    // The pool's hold: the release that destroys the instance leaves the memory to the pool.
    sprite->AddWeakRef();
    ++m_nLive;
    return sprite;
}

void CSpritePool::DetachAll()
{
    for (SSlot& slot : m_Slots)
    {
        if (slot.m_eState == SLOT_LIVE)
            static_cast<CSprite*>(slot.m_pMemory)->Detach();
    }
}

void CSpritePool::OnInstanceDestroyed(CSprite* sprite)
{
    SSlot& slot = m_Slots[static_cast<size_t>(sprite->m_nPoolSlot)];
    --m_nLive;
    if (!m_bAbandoned)
    {
        slot.m_eState = SLOT_RETIRED;
        return;
    }
    // The slot leaves the pool: without the pool's weak reference the release that is destroying
    // the instance frees its memory (the strong count is the destruction mark now, so dropping the
    // weak reference frees nothing yet).
    slot.m_eState = SLOT_GONE;
    slot.m_pMemory = nullptr;
    CReferenced::ReleaseWeak(slot.m_pCounts);
    if (m_nLive == 0)
        delete this;
}

void CSpritePool::Abandon(CSpritePool* pool)
{
    if (!pool)
        return;
    pool->m_bAbandoned = true;
    pool->m_FreeSlots.clear();
    for (SSlot& slot : pool->m_Slots)
    {
        if (slot.m_eState == SLOT_FREE)
        {
            ::operator delete(slot.m_pMemory);
        }
        else if (slot.m_eState == SLOT_RETIRED)
        {
            // Frees the memory unless a weak reference elsewhere still needs its counts; that one
            // frees it when it goes.
            CReferenced::ReleaseWeak(slot.m_pCounts);
        }
        else
        {
            continue;
        }
        slot.m_eState = SLOT_GONE;
        slot.m_pMemory = nullptr;
    }
    if (pool->m_nLive == 0)
        delete pool;
}

} // namespace Graphics
} // namespace Engine
