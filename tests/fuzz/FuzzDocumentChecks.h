#pragma once
// What the document fuzz targets share: a failed check traps, and a document read to its end is
// written again and must read back and settle: after `settle` rewritings (reading what was written
// and writing it again), one more gives the same bytes. DOCUMENT is made fresh for every reading
// and has Read (bytes) -> whether all was read, Verify () for its invariants, and Write () -> bytes.

#include <cstdint>
#include <vector>

namespace FuzzDocument
{

inline void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

template <class DOCUMENT>
void CheckRoundTrip(const uint8_t* data, size_t size, int settle)
{
    std::vector<uint8_t> written;
    {
        DOCUMENT document;
        const bool whole = document.Read(std::vector<uint8_t>(data, data + size));
        document.Verify();
        if (!whole)
            return;
        written = document.Write();
    }
    for (int round = 0; round <= settle; ++round)
    {
        DOCUMENT document;
        Check(document.Read(written));
        document.Verify();
        std::vector<uint8_t> again = document.Write();
        if (round == settle)
            Check(again == written);
        written.swap(again);
    }
}

} // namespace FuzzDocument
