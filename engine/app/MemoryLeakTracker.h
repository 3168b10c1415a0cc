#pragma once
// The record of tracked memory blocks that the application reports as leaks at its end. Nothing in
// the engine registers blocks with it yet; a registering allocator calls Track and Untrack.

#include "engine/core/String.h"

#include <map>

namespace Engine
{

class CMemoryLeakTracker
{
public:
    struct SBlock
    {
        CString m_File;
        int m_nLine = 0;
        int m_nSize = 0;
        int m_nSequence = 0;
        int m_nAllocation = 0;
    };

    CMemoryLeakTracker() = default;
    CMemoryLeakTracker(const CMemoryLeakTracker&) = delete;
    CMemoryLeakTracker& operator=(const CMemoryLeakTracker&) = delete;

    // Records a block while the tracker is enabled; it gets the next sequence number.
    void Track(const void* block, const char* file, int line, int size, int allocation);
    // Forgets a block.
    void Untrack(const void* block);

    // The sequence number the next tracked block will get.
    int GetNextSequence() const { return m_nNextSequence; }
    void SetCheckpoint(int sequence) { m_nCheckpoint = sequence; }
    int GetCheckpoint() const { return m_nCheckpoint; }
    void SetEnabled(bool enabled) { m_bEnabled = enabled; }
    bool IsEnabled() const { return m_bEnabled; }
    int GetBlockCount() const { return static_cast<int>(m_Blocks.size()); }

    // Writes the section "Memory Leaks" with one line per block tracked at or after the checkpoint
    // (in the order they were tracked), moving the checkpoint along; nothing when there is none.
    void ReportLeaks();

private:
    // Keyed by sequence number, so the report follows the order of allocation.
    std::map<int, SBlock> m_Blocks;
    std::map<const void*, int> m_Sequences;
    int m_nNextSequence = 0;
    int m_nCheckpoint = 0;
    bool m_bEnabled = true;
};

// The process-wide tracker, made on first use.
CMemoryLeakTracker& GetMemoryLeakTracker();

} // namespace Engine
