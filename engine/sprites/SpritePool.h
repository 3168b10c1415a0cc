#pragma once
// The pool of a sprite file's instances. Slots are added sixteen at a time and reused once their
// instance is destroyed and nothing refers to it any more. Each slot is an allocation of its own,
// so an instance may outlive the pool's owner: when the sprite file goes it abandons the pool,
// which then gives every unused slot back at once and each remaining instance's slot when its
// last reference goes; the pool itself goes with the last of them.
//
// The pool keeps a weak reference on every instance it made, so that the release that destroys
// an instance leaves its memory to the pool while the pool's owner lives. Main thread only.

#include "engine/core/Referenced.h"

#include <vector>

namespace Engine
{
namespace Graphics
{

class CSprite;

namespace SprFile
{
class CSprFile;
class CAnimSprite;
} // namespace SprFile

class CSpritePool
{
public:
    static constexpr int SLOTS_PER_BLOCK = 16;

    CSpritePool() = default;
    CSpritePool(const CSpritePool&) = delete;
    CSpritePool& operator=(const CSpritePool&) = delete;

    // A new instance in a free slot (unreferenced: the caller takes the first reference).
    CSprite* Create(SprFile::CSprFile* file, SprFile::CAnimSprite* entry);
    // Every live instance forgets its sprite file.
    void DetachAll();
    // The owner lets go of the pool: unused slots go now, the pool goes with its last instance
    // (at once when none lives).
    static void Abandon(CSpritePool* pool);

    int GetLiveCount() const { return m_nLive; }
    int GetSlotCount() const { return static_cast<int>(m_Slots.size()); }
    // Slots ready for a new instance (free, or holding a destroyed one nobody refers to).
    int GetReusableCount() const;

private:
    friend class CSprite;

    enum ESlotState
    {
        SLOT_FREE,
        SLOT_LIVE,
        // Destroyed; reusable once only the pool's weak reference is left.
        SLOT_RETIRED,
        // Given back to the system.
        SLOT_GONE,
    };
    struct SSlot
    {
        void* m_pMemory = nullptr;
        ESlotState m_eState = SLOT_FREE;
        // The counts of the instance made in the slot last.
        SReferenceCounts* m_pCounts = nullptr;
    };

    // Only through Abandon (directly or with the last instance).
    ~CSpritePool();
    // Called by the destructor of an instance of this pool.
    void OnInstanceDestroyed(CSprite* sprite);
    int TakeSlot();
    static bool IsReusable(const SSlot& slot);

    std::vector<SSlot> m_Slots;
    std::vector<int> m_FreeSlots;
    int m_nLive = 0;
    bool m_bAbandoned = false;
};

} // namespace Graphics
} // namespace Engine
