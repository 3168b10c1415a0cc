/*
 * Keeps one record per tracked block, stored under a rising sequence number, plus a map from
 * address to sequence so that Untrack can find the record. ReportLeaks walks the records in
 * tracking order from the checkpoint on and logs each one. The tracker is one process-wide
 * instance, made on first use.
 */
#include "engine/app/MemoryLeakTracker.h"

#include "engine/core/Log.h"

namespace Engine
{

void CMemoryLeakTracker::Track(const void* block, const char* file, int line, int size, int allocation)
{
    if (!m_bEnabled || !block)
        return;
    // Untracking first means an address tracked twice keeps only its newest record, so m_Sequences
    // and m_Blocks stay one to one.
    Untrack(block);
    SBlock record;
    record.m_File = file ? file : "";
    record.m_nLine = line;
    record.m_nSize = size;
    record.m_nSequence = m_nNextSequence++;
    record.m_nAllocation = allocation;
    m_Sequences[block] = record.m_nSequence;
    m_Blocks[record.m_nSequence] = record;
}

void CMemoryLeakTracker::Untrack(const void* block)
{
    auto found = m_Sequences.find(block);
    if (found == m_Sequences.end())
        return;
    m_Blocks.erase(found->second);
    m_Sequences.erase(found);
}

void CMemoryLeakTracker::ReportLeaks()
{
    CLog& log = CLog::GetInstance();
    bool opened = false;
    for (const auto& entry : m_Blocks)
    {
        const SBlock& block = entry.second;
        if (block.m_nSequence < m_nCheckpoint)
            continue;
        if (!opened)
        {
            log.BeginSection("Memory Leaks");
            opened = true;
        }
        log.WriteLine("File : %s, Line : %d, Size : %d, Allocated : %d", block.m_File.GetString(), block.m_nLine,
                      block.m_nSize, block.m_nAllocation);
        // The checkpoint ends at the last written block's sequence, so a later report skips blocks
        // tracked before that one.
        m_nCheckpoint = block.m_nSequence;
    }
    if (opened)
        log.EndSection();
}

CMemoryLeakTracker& GetMemoryLeakTracker()
{
    static CMemoryLeakTracker tracker;
    return tracker;
}

} // namespace Engine
