/*
 * Implements the shared sprite-file manager, one owner's local manager over it, and the delayed
 * loader. LoadSprFile hands GetOrLoad a loader lambda that opens the file, reads the document and,
 * unless delayed, makes the textures at once, using a read-ahead entry when one is held. A local
 * manager forwards each acquisition and release to the graphics object's manager and keeps its own
 * list and detached flags. The delayed loader is driven as Begin (build items), LoadItem per
 * index, then End, which closes the one file it keeps open between decode items.
 */
#include "engine/sprites/SprFileManager.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "engine/core/Log.h"
#include "engine/graphics/Graphics.h"
#include "placesdk/PlaceException.h"

#include <algorithm>

namespace Engine
{
namespace Graphics
{
namespace SprFile
{

namespace
{
constexpr const char* SPR_FILE_PATTERN = "spr/*.spr";

// The load path and the delayed loader share this helper, so both throw the same message.
void OpenSprFile(CFile& file, const char* path)
{
    if (!file.Open(path))
        throw CException("Unable to open .spr file '%s'", path);
}
} // namespace

CSprFileManager::~CSprFileManager()
{
    RemoveAllObjects();
}

ref_ptr<CSprFile> CSprFileManager::LoadSprFile(const char* path, bool delayed)
{
    return GetOrLoad(path, [this, delayed](const char* name) {
        CFile file;
        OpenSprFile(file, name);
        ref_ptr<CSprFile> loaded = new CSprFile(name, m_pGraphics);
        CArchive archive(file, false);
        // Only immediate loads ask the read-ahead; the entry is freed when the lambda returns,
        // after CreateTextures has used it.
        const std::unique_ptr<CSprFileReadAhead::CEntry> readAhead =
            m_pReadAhead && !delayed ? m_pReadAhead->Take(name) : nullptr;
        try
        {
            loaded->Read(archive);
        }
        catch (const CException&)
        {
            // The reader's message (a short read, a bad count) does not say which library it
            // was: the line before it does, with where the file was found and what was wrong.
            PlaceSDK::LogReadFailure("CSprFileManager::LoadSprFile(...)", name, file.Tell());
            throw;
        }
        // Names the library and the bitmap of its failure itself.
        if (!delayed)
            loaded->CreateTextures(archive, readAhead.get());
        return loaded;
    });
}

void CSprFileManager::LoadAllSprFiles(bool delayed, std::vector<ref_ptr<CSprFile>>& files)
{
    std::vector<CString> names;
    CFileManager::GetInstance().FindFiles(SPR_FILE_PATTERN, names);
    for (const CString& name : names)
        files.push_back(LoadSprFile(name.GetString(), delayed));
}

int CSprFileManager::ReloadBitmaps(bool priority, ReloadProgressCallback callback, void* context)
{
    CScopedLogSection section("CSprFileManager::ReloadBitmaps()");
    int handled = 0;
    // A copy of the table: a callback may draw, and drawing may get or release files.
    std::vector<ref_ptr<CSprFile>> files;
    // Holding a reference to each file keeps it alive for the pass even if a callback releases it
    // from the table.
    for (const auto& entry : m_Objects)
        files.push_back(entry.second.m_pObject);
    for (const ref_ptr<CSprFile>& file : files)
    {
        if (!IsLiveObject(file.Get()) || file->GetPriority() != priority)
            continue;
        CLog::GetInstance().WriteLine("Reloading '%s'", file->GetResourceName().GetString());
        // The running total is passed as `first`, so after a 40-bitmap file the next file's first
        // callback reports 40.
        file->ReloadFileBitmaps(callback, context, handled);
        handled += file->GetBitmapCount();
    }
    return handled;
}

int CSprFileManager::GetLoadedBitmapCount() const
{
    int count = 0;
    // Counts the same live non-priority files that ReloadBitmaps(false, ...) handles, so the two
    // totals agree.
    for (const auto& entry : m_Objects)
        if (IsLiveObject(entry.second.m_pObject.Get()) && !entry.second.m_pObject->GetPriority())
            count += entry.second.m_pObject->GetBitmapCount();
    return count;
}

ref_ptr<IDelayedLoader> CSprFileManager::CreateDelayedLoader()
{
    return new CSprFileDelayedLoader(this);
}

CSprFileLocalManager::~CSprFileLocalManager()
{
    ReleaseAll();
    FreeLists();
}

ref_ptr<CSprFileManager> CSprFileLocalManager::GetManager() const
{
    // A null graphics object and a missing manager both end in the same exception.
    ref_ptr<CSprFileManager> manager = m_pGraphics ? m_pGraphics->GetSprFileManager() : nullptr;
    if (!manager)
        throw CException("CSprFileLocalManager : FAILED : No sprite-file manager");
    return manager;
}

ref_ptr<CSprFile> CSprFileLocalManager::GetSprFile(const char* path, bool delayed)
{
    ref_ptr<CSprFile> file = GetManager()->LoadSprFile(path, delayed);
    AddObject(file.Get());
    return file;
}

void CSprFileLocalManager::ReleaseSprFile(CSprFile* file)
{
    // The local reference keeps the file alive until the bookkeeping below, even if the shared
    // release drops its last other reference.
    ref_ptr<CSprFile> held = file;
    // Without a shared manager, only the local records are updated.
    if (ref_ptr<CSprFileManager> manager = m_pGraphics ? m_pGraphics->GetSprFileManager() : nullptr)
        manager->ReleaseSprFile(file);
    RemoveObject(file);
    // The flag is cleared only once no acquisition of the file is left here.
    if (!Contains(file))
        SetDetached(file, false);
}

void CSprFileLocalManager::ReleaseAll()
{
    while (!m_Acquired.empty())
        ReleaseSprFile(m_Acquired.front().Get());
}

void CSprFileLocalManager::LoadAllSprFiles()
{
    std::vector<ref_ptr<CSprFile>> files;
    // Bulk loading here is always delayed, so no textures are made until the delayed loader runs.
    GetManager()->LoadAllSprFiles(true, files);
    for (const ref_ptr<CSprFile>& file : files)
        AddObject(file.Get());
}

void CSprFileLocalManager::SetDetached(CSprFile* file, bool detached)
{
    // Entries whose file has died are pruned along the way; removing this file before re-adding it
    // keeps it in the list once.
    std::erase_if(m_Detached, [file](const weak_ptr<CSprFile>& held) { return !held.IsAlive() || held.Get() == file; });
    if (detached && IsLiveObject(file) && Contains(file))
        m_Detached.push_back(file);
}

void CSprFileLocalManager::DetachAll()
{
    for (const ref_ptr<CSprFile>& file : m_Distinct)
        SetDetached(file.Get(), true);
}

bool CSprFileLocalManager::IsDetached(const CSprFile* file) const
{
    if (!IsLiveObject(file) || !Contains(file))
        return false;
    return std::any_of(m_Detached.begin(), m_Detached.end(),
                       [file](const weak_ptr<CSprFile>& held) { return held.Get() == file; });
}

void CSprFileDelayedLoader::Begin()
{
    m_Items.clear();
    for (int i = 0; i < m_pManager->GetObjectCount(); ++i)
    {
        ref_ptr<CSprFile> file = m_pManager->GetObject(i);
        if (!IsLiveObject(file.Get()))
            continue;
        for (int b = 0; b < file->GetBitmapCount(); ++b)
        {
            const CAnimSDKBitmap& bitmap = *file->GetBitmap(b);
            if (bitmap.HasLiveTexture())
                continue;
            // The decode item comes before its texture item; two bitmaps without textures, one of
            // them with freed pixels, give three items.
            if (!bitmap.HasDecodedPixels())
                m_Items.push_back(SItem{file, b, true, false});
            m_Items.push_back(SItem{file, b, false, true});
        }
    }
}

void CSprFileDelayedLoader::End()
{
    m_Items.clear();
    m_File.Close();
    m_pOpenFile.Reset();
}

void CSprFileDelayedLoader::LoadItem(int index)
{
    if (index < 0 || index >= GetItemCount())
        return;
    // The item is copied, so its file stays referenced even if the item list changes.
    const SItem item = m_Items[static_cast<size_t>(index)];
    if (item.m_bDecode)
    {
        // A file is opened again only when the item belongs to another file or the file has been
        // closed; since items are grouped by file, each file is usually opened once per run.
        if (m_pOpenFile.Get() != item.m_pFile.Get() || !m_File.IsOpen())
        {
            m_File.Close();
            m_pOpenFile.Reset();
            OpenSprFile(m_File, item.m_pFile->GetResourceName().GetString());
            m_pOpenFile = item.m_pFile;
        }
        item.m_pFile->ReloadImage(item.m_nBitmap, m_File);
    }
    if (item.m_bTexture)
        item.m_pFile->UpdateTexture(item.m_nBitmap);
}

} // namespace SprFile
} // namespace Graphics
} // namespace Engine
