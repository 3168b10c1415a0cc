#pragma once
// The sprite files a start loads first, read ahead: before the graphics driver exists each file is
// opened on the calling thread, then read on a thread of its own (the document for where its
// bitmaps' packs lie, then the packs) and its bitmaps decoded on worker threads
// (BitmapDecodeQueue.h) while the window and the device are made. The sprite-file manager's
// immediate load of such a file takes the decoded bitmaps in document order instead of decoding
// them again (CSprFile::CreateTextures); the textures are still made by that load, in the
// document's order. Reading ahead is quiet: it logs nothing and throws nothing. A file that is
// missing is left out; one that does not read, or whose bitmaps no longer lie where they were read
// (a file of another size or layout), is loaded as without a read-ahead and meets its faults in
// its turn.
//
// Depends on the file manager (engine/core/FileManager.h), the AnimSDK document and the decode
// queue. Made by the application's start (engine/app), handed to the sprite-file manager once the
// graphics exist (SprFileManager.h). Main thread only; the reading threads touch nothing but
// their entry and its open file, the queues' workers only decode.

#include "animsdk/AnimBitmap.h"
#include "engine/core/String.h"

#include <memory>
#include <thread>
#include <vector>

namespace AnimSDK
{
class CAnimFile;
}

namespace Engine
{
class CFile;

namespace Graphics
{
namespace SprFile
{

class CBitmapDecodeQueue;

class CSprFileReadAhead
{
public:
    // One file read ahead: its open file, where its bitmaps' packs lie, and their decoding.
    class CEntry
    {
    public:
        CEntry() = default;
        // Waits for the reading and for the bitmaps being decoded.
        ~CEntry();
        CEntry(const CEntry&) = delete;
        CEntry& operator=(const CEntry&) = delete;

        const CString& GetName() const { return m_Name; }
        // Waits for the reading; true when the file read and `document`, read from a file of
        // `fileSize` bytes, has as many bitmaps, each with its packs at the same offsets and of
        // the same sizes.
        bool Matches(const AnimSDK::CAnimFile& document, int fileSize);
        // The decoded packs of a matching entry, taken in increasing bitmap order
        // (CBitmapDecodeQueue::Take).
        CBitmapDecodeQueue& GetQueue() { return *m_pQueue; }

    private:
        friend class CSprFileReadAhead;

        struct SPackPlace
        {
            int32_t m_nImageOffset;
            int32_t m_nImageSize;
            int32_t m_nAlphaOffset;
            int32_t m_nAlphaSize;
            bool operator==(const SPackPlace& other) const;
        };
        static SPackPlace PlaceOf(const AnimSDK::CAnimBitmap& bitmap);

        // The reading thread: the document, the packs, then the decoding queue; no queue when the
        // file does not read.
        void Read();
        void WaitForReading();

        CString m_Name;
        std::unique_ptr<CFile> m_pFile;
        int m_nFileSize = 0;
        std::vector<SPackPlace> m_Places;
        std::vector<AnimSDK::CAnimBitmap::CPacks> m_Packs;
        // Made once the packs are read; destroyed first, it waits for its workers.
        std::unique_ptr<CBitmapDecodeQueue> m_pQueue;
        std::thread m_Reader;
    };

    CSprFileReadAhead() = default;
    // The entries not taken go, each waiting for its workers.
    ~CSprFileReadAhead() = default;
    CSprFileReadAhead(const CSprFileReadAhead&) = delete;
    CSprFileReadAhead& operator=(const CSprFileReadAhead&) = delete;

    // Reads ahead each named file that the file manager holds, in the order given (a name
    // already read ahead is read once); the decoding starts as soon as a file's packs are read,
    // with as many workers as a load of one bitmap more would get (CSprFile::GetDecodeWorkers),
    // since the loading thread does not decode meanwhile.
    void Start(const std::vector<CString>& names);
    // The entry of the resource named by `path` (any case, either slash), handed over once; null
    // when there is none.
    std::unique_ptr<CEntry> Take(const char* path);
    // The files being read ahead and not taken.
    int GetCount() const { return static_cast<int>(m_Entries.size()); }

private:
    std::vector<std::unique_ptr<CEntry>> m_Entries;
};

} // namespace SprFile
} // namespace Graphics
} // namespace Engine
