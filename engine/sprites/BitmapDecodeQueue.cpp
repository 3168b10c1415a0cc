/*
 * Implements the decode queue. One mutex and one condition variable guard the done flags, the next
 * unstarted index, the owner's position and the stop flag. Workers and the owner both pick work
 * through Claim under the lock, run DecodePacks with the lock released, and notify all waiters
 * when a record finishes. Take publishes the owner's position, which widens the window Claim
 * allows and wakes waiting workers.
 */
#include "engine/sprites/BitmapDecodeQueue.h"

#include <algorithm>
#include <system_error>

namespace Engine
{
namespace Graphics
{
namespace SprFile
{

namespace
{
constexpr int MAX_WORKERS = 3;
} // namespace

CBitmapDecodeQueue::CBitmapDecodeQueue(std::vector<CPacks>& packs, int workers, bool allAhead)
    : m_Packs(packs), m_Done(packs.size(), 0),
      m_nAhead(allAhead ? static_cast<int>(packs.size()) : std::max(workers, 0) + 1)
{
    // Records without an image pack have nothing to decode.
    for (size_t i = 0; i < packs.size(); ++i)
        m_Done[i] = packs[i].image.empty() ? 1 : 0;
    // If a thread cannot be started, the loop stops creating threads and the queue runs with fewer
    // workers; with none, Take decodes everything.
    for (int i = 0; i < workers; ++i)
    {
        try
        {
            m_Workers.emplace_back(&CBitmapDecodeQueue::Work, this);
        }
        catch (const std::system_error&)
        {
            // Without more threads the owner decodes the rest itself.
            break;
        }
    }
}

CBitmapDecodeQueue::~CBitmapDecodeQueue()
{
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // The flag is set under the lock so that a worker cannot check it and then start waiting
        // after the notification has passed.
        m_bStop = true;
    }
    m_Changed.notify_all();
    for (std::thread& worker : m_Workers)
        worker.join();
}

int CBitmapDecodeQueue::DefaultWorkers(int bitmaps)
{
    const int processors = static_cast<int>(std::thread::hardware_concurrency());
    // Example: 8 hardware threads and 10 bitmaps give min(7, 9) = 7, held to 3; 1 bitmap gives 0.
    // An unknown thread count of 0 also yields 0.
    return std::clamp(std::min(processors - 1, bitmaps - 1), 0, MAX_WORKERS);
}

int CBitmapDecodeQueue::Claim()
{
    const int count = static_cast<int>(m_Packs.size());
    while (m_nNext < count && m_Done[static_cast<size_t>(m_nNext)])
        ++m_nNext;
    // Example: with the owner at 2 and a window of 2, records 2 to 4 may start and record 5 waits.
    if (m_nNext >= count || m_nNext > m_nTaken + m_nAhead)
        return -1;
    return m_nNext++;
}

void CBitmapDecodeQueue::Decode(std::unique_lock<std::mutex>& lock, int index)
{
    // Decoding with the lock released lets the other threads claim and finish records meanwhile.
    lock.unlock();
    CPacks& packs = m_Packs[static_cast<size_t>(index)];
    AnimSDK::CAnimBitmap::DecodePacks(packs);
    // The compressed packs are not needed any more.
    std::vector<uint8_t>().swap(packs.image);
    std::vector<uint8_t>().swap(packs.alpha);
    lock.lock();
    m_Done[static_cast<size_t>(index)] = 1;
    m_Changed.notify_all();
}

void CBitmapDecodeQueue::Work()
{
    std::unique_lock<std::mutex> lock(m_Lock);
    // A worker ends on stop or once every record has been started.
    while (!m_bStop && m_nNext < static_cast<int>(m_Packs.size()))
    {
        const int index = Claim();
        if (index < 0)
            m_Changed.wait(lock);
        else
            Decode(lock, index);
    }
}

CBitmapDecodeQueue::CPacks& CBitmapDecodeQueue::Take(int index)
{
    std::unique_lock<std::mutex> lock(m_Lock);
    // The notification wakes workers that were held back by the old position.
    m_nTaken = index;
    m_Changed.notify_all();
    while (!m_Done[static_cast<size_t>(index)])
    {
        const int claimed = Claim();
        if (claimed < 0)
            m_Changed.wait(lock);
        else
            Decode(lock, claimed);
    }
    return m_Packs[static_cast<size_t>(index)];
}

} // namespace SprFile
} // namespace Graphics
} // namespace Engine
