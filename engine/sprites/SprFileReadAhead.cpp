/*
 * Reads the sprite files that a start names into memory ahead of their load and begins decoding
 * their bitmaps. Start opens each file on the calling thread through the file manager and gives it
 * to a thread of its own. Read parses the document and records where each bitmap's packs lie. It
 * then reads the packs, drops the file and starts a decode queue over them. Take hands an entry
 * over by resource name. The load then calls Matches, which joins the reader before comparing, and
 * it may use GetQueue only after a match.
 */
#include "engine/sprites/SprFileReadAhead.h"

#include "animsdk/AnimFile.h"
#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/File.h"
#include "engine/core/FileManager.h"
#include "engine/core/ObjectManager.h"
#include "engine/sprites/BitmapDecodeQueue.h"
#include "engine/sprites/SprFile.h"

#include <algorithm>
#include <exception>
#include <system_error>

namespace Engine
{
namespace Graphics
{
namespace SprFile
{

CSprFileReadAhead::CEntry::~CEntry()
{
    // The reader fills m_Places, m_Packs and m_pQueue, so it must finish before any of them goes.
    // A std::thread still joinable at its destruction would end the program. The queue is reset
    // before m_Packs, the vector it was built over, is destroyed.
    WaitForReading();
    m_pQueue.reset();
}

bool CSprFileReadAhead::CEntry::SPackPlace::operator==(const SPackPlace& other) const
{
    return m_nImageOffset == other.m_nImageOffset && m_nImageSize == other.m_nImageSize &&
           m_nAlphaOffset == other.m_nAlphaOffset && m_nAlphaSize == other.m_nAlphaSize;
}

CSprFileReadAhead::CEntry::SPackPlace CSprFileReadAhead::CEntry::PlaceOf(const AnimSDK::CAnimBitmap& bitmap)
{
    return SPackPlace{bitmap.GetImagePackOffset(), bitmap.GetImagePackSize(), bitmap.GetAlphaPackOffset(),
                      bitmap.GetAlphaPackSize()};
}

void CSprFileReadAhead::CEntry::WaitForReading()
{
    if (m_Reader.joinable())
        m_Reader.join();
}

bool CSprFileReadAhead::CEntry::Matches(const AnimSDK::CAnimFile& document, int fileSize)
{
    // Joining makes the reader's writes to the size, the places and the queue visible here.
    WaitForReading();
    // A null queue means the reading failed. A different size or bitmap count rules the entry out
    // before any pack is compared.
    if (!m_pQueue || fileSize != m_nFileSize || document.GetBitmapCount() != static_cast<int>(m_Places.size()))
        return false;
    for (int i = 0; i < document.GetBitmapCount(); ++i)
        if (!(PlaceOf(*document.GetBitmap(i)) == m_Places[static_cast<size_t>(i)]))
            return false;
    return true;
}

void CSprFileReadAhead::CEntry::Read()
{
    try
    {
        // The size is kept so that Matches can reject a file that changed between the read-ahead
        // and the load.
        m_nFileSize = m_pFile->GetSize();
        CArchive archive(*m_pFile, false);
        AnimSDK::CAnimFile document;
        document.SetFileName(m_Name.GetString());
        document.Read(archive);
        const int count = document.GetBitmapCount();
        m_Places.reserve(static_cast<size_t>(count));
        // The vector is sized up front so that each bitmap's packs are filled in place. The queue
        // is then built over the whole vector.
        m_Packs.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
        {
            const AnimSDK::CAnimBitmap& bitmap = *document.GetBitmap(i);
            m_Places.push_back(PlaceOf(bitmap));
            AnimSDK::CAnimBitmap::CPacks& packs = m_Packs[static_cast<size_t>(i)];
            bitmap.ReadPacks(*m_pFile, packs);
            // A short alpha pack is the load's to report, in its turn.
            if (packs.alphaReadError)
                return;
        }
        // Once every pack is read the file is no longer needed. Closing it here leaves the entry
        // holding only memory.
        m_pFile.reset();
        // Passing one bitmap more than the file has gives the decode queue the worker count that a
        // load of count + 1 bitmaps would get.
        m_pQueue = std::make_unique<CBitmapDecodeQueue>(m_Packs, CSprFile::GetDecodeWorkers(count + 1), true);
    }
    catch (...)
    {
        // Whatever stopped the reading (a damaged file, no memory, no thread for the workers),
        // the load reads the file itself and meets it in its turn; nothing may leave this thread.
        m_pQueue.reset();
    }
}

void CSprFileReadAhead::Start(const std::vector<CString>& names)
{
    for (const CString& path : names)
    {
        // Names are compared in their resource form. Two paths that differ only in case or slash
        // direction are therefore read once.
        const CString name = MakeResourceName(path.GetString());
        const bool known = std::any_of(m_Entries.begin(), m_Entries.end(),
                                       [&name](const std::unique_ptr<CEntry>& entry) { return entry->m_Name == name; });
        if (known)
            continue;
        // The file manager's own lookup, on this thread: CFile::Open would log a missing file
        // here, before its time.
        auto entry = std::make_unique<CEntry>();
        entry->m_Name = name;
        entry->m_pFile = std::make_unique<CFile>();
        try
        {
            // A file the manager does not hold is dropped silently. The entry goes out of scope
            // without a thread, so WaitForReading has nothing to join.
            if (!CFileManager::GetInstance().OpenFile(name.GetString(), *entry->m_pFile))
                continue;
            // The thread gets the entry's raw pointer. Only the unique_ptr moves into m_Entries
            // afterwards, so the CEntry object stays at the same address.
            entry->m_Reader = std::thread(&CEntry::Read, entry.get());
        }
        catch (const CException&)
        {
            continue;
        }
        catch (const std::system_error&)
        {
            // Without a thread the file is loaded as without a read-ahead.
            continue;
        }
        m_Entries.push_back(std::move(entry));
    }
}

std::unique_ptr<CSprFileReadAhead::CEntry> CSprFileReadAhead::Take(const char* path)
{
    // A null path is looked up as an empty name.
    const CString name = MakeResourceName(path ? path : "");
    for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it)
        if ((*it)->m_Name == name)
        {
            std::unique_ptr<CEntry> entry = std::move(*it);
            // The entry leaves the list, so a second Take for the same name returns null.
            m_Entries.erase(it);
            return entry;
        }
    return nullptr;
}

} // namespace SprFile
} // namespace Graphics
} // namespace Engine
