#pragma once
// Decodes the packs of a sprite file's bitmaps on worker threads while the thread that owns the
// file takes the results one by one in document order, decoding the next ones itself while it
// waits. Workers only decode (AnimSDK::CAnimBitmap::DecodePacks touches nothing but its record);
// everything else, from the texture upload to the log, stays with the owner. Workers run at most
// a few bitmaps ahead of the owner, so that no more decoded images wait than there are threads,
// unless the queue is made to decode everything before the owner takes anything (a read-ahead).
//
// Depends on the AnimSDK bitmap (animsdk/AnimBitmap.h).

#include "animsdk/AnimBitmap.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace Engine
{
namespace Graphics
{
namespace SprFile
{

class CBitmapDecodeQueue
{
public:
    using CPacks = AnimSDK::CAnimBitmap::CPacks;

    // Decodes the records of `packs` that hold an image pack, with `workers` threads besides the
    // owner (none: the owner decodes each one when it takes it). The records stay the caller's
    // and must outlive the queue. With `allAhead` the workers decode every record without waiting
    // for the owner to take the ones before.
    CBitmapDecodeQueue(std::vector<CPacks>& packs, int workers, bool allAhead = false);
    // Lets no further record start, waits for those being decoded and ends the workers.
    ~CBitmapDecodeQueue();
    CBitmapDecodeQueue(const CBitmapDecodeQueue&) = delete;
    CBitmapDecodeQueue& operator=(const CBitmapDecodeQueue&) = delete;

    // The record at `index`, decoded; indices are taken in increasing order.
    CPacks& Take(int index);

    // The workers a file's bitmaps get by default: one less than the processor's threads, at
    // most three, none for fewer than two bitmaps.
    static int DefaultWorkers(int bitmaps);

private:
    // The first record a thread may start, or -1; called under the lock.
    int Claim();
    void Decode(std::unique_lock<std::mutex>& lock, int index);
    void Work();

    std::vector<CPacks>& m_Packs;
    std::vector<char> m_Done;
    int m_nNext = 0;   // the first record nobody started
    int m_nTaken = 0;  // the record the owner waits for or takes next
    int m_nAhead = 1;  // records that may start beyond the one the owner takes
    bool m_bStop = false;
    std::mutex m_Lock;
    std::condition_variable m_Changed;
    std::vector<std::thread> m_Workers;
};

} // namespace SprFile
} // namespace Graphics
} // namespace Engine
