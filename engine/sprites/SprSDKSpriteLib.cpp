/*
 * Ties a sprite library document to engine sprite files. CSprSDKSpriteLib creates its entries as
 * engine subclasses. It loads each entry's CSprFile through its own local manager and releases it
 * when the entry is removed. CSprSDKSpriteFile keeps its loaded file and gives its resolved
 * references drawable instances. Teardown runs the other way: references return their instances,
 * then the file reference is dropped.
 */
#include "engine/sprites/SprSDKSpriteLib.h"

#include "engine/core/Log.h"
#include "engine/sprites/AnimSprite.h"

#include <algorithm>

namespace Engine
{
namespace Graphics
{
namespace SprFile
{

CSprSDKSprite::~CSprSDKSprite()
{
    m_pSprite.Reset();
}

CSprSDKSpriteFile::~CSprSDKSpriteFile()
{
    // The references' instances live in the sprite file's pool: they go back while it stands.
    SprSDK::CSpriteLibDoc* document = GetLibrary() ? GetLibrary()->GetDocument() : nullptr;
    if (document)
    {
        SprSDK::CSprSpritesRemoveSpriteFileVisitor visitor(this);
        document->EnumSprites(visitor);
    }
    DeleteReferences();
    // The file reference goes last, after every reference has given its instance back to the
    // file's pool.
    m_pSprFile.Reset();
}

void CSprSDKSpriteFile::SetSprFile(CSprFile* file)
{
    m_pSprFile = file;
    // A null file unbinds the document as well.
    BindAnimFile(file ? &file->GetDocument() : nullptr);
    for (SprSDK::CSprSprite* reference : GetSprites())
    {
        CSprSDKSprite* sprite = static_cast<CSprSDKSprite*>(reference);
        // An unresolved reference loses any instance it held.
        if (!sprite->IsResolved())
        {
            sprite->SetSprite(nullptr);
            continue;
        }
        CAnimSprite& entry = static_cast<CAnimSDKSprite*>(sprite->GetAnimSprite())->GetEngineSprite();
        CSprite* current = sprite->GetSprite();
        // An instance that already draws this entry is kept. Only a missing instance or one of
        // another sprite is replaced by a new unlisted one.
        if (!current || current->GetAnimSprite() != &entry)
            sprite->SetSprite(entry.CreateUnlistedSprite().Get());
    }
}

CSprSDKSpriteLib::CSprSDKSpriteLib(SprSDK::CSpriteLibDoc* document, CGraphics* graphics)
    : SprSDK::CSprSpriteLib(document), m_LocalManager(graphics)
{
}

CSprSDKSpriteLib::~CSprSDKSpriteLib()
{
    // RemoveAll goes through RemoveSpriteFile, which releases each entry's file. ReleaseAll then
    // returns whatever the local manager still holds.
    RemoveAll();
    m_LocalManager.ReleaseAll();
}

void CSprSDKSpriteLib::LoadSpriteFiles(bool delayed)
{
    for (SprSDK::CSprSpriteFile* entry : GetFiles())
    {
        CSprSDKSpriteFile* file = static_cast<CSprSDKSpriteFile*>(entry);
        // An entry whose file is still live is skipped, so calling again loads only the entries
        // that lack one.
        if (IsLiveObject(file->GetSprFile()))
            continue;
        const char* name = file->m_Name.GetString();
        ref_ptr<CSprFile> loaded = delayed ? m_LocalManager.LoadSprFile(name) : m_LocalManager.GetSprFileNow(name);
        file->SetSprFile(loaded.Get());
    }
}

SprSDK::CSprSpriteFile* CSprSDKSpriteLib::CreateSpriteFile()
{
    return new CSprSDKSpriteFile(this);
}

SprSDK::CSprSprite* CSprSDKSpriteLib::CreateSprite(SprSDK::CSprSpriteFile* file)
{
    return new CSprSDKSprite(file);
}

void CSprSDKSpriteLib::RemoveSpriteFile(SprSDK::CSprSpriteFile* entry)
{
    // An entry that is not in this library's list is ignored.
    if (std::find(m_Files.rbegin(), m_Files.rend(), entry) == m_Files.rend())
        return;
    CSprFile* file = static_cast<CSprSDKSpriteFile*>(entry)->GetSprFile();
    // A file is released only when it is live and held by this library's own manager. A dead file
    // or another manager's file is left alone.
    if (IsLiveObject(file) && m_LocalManager.Contains(file))
        m_LocalManager.ReleaseSprFile(file);
    SprSDK::CSprSpriteLib::RemoveSpriteFile(entry);
}

void CSprSDKSpriteLib::ReportError(const char* text)
{
    // The text is passed as an argument to "%s", so any percent signs in it are printed as they
    // are. A null text logs an empty line.
    CLog::GetInstance().WriteLine("%s", text ? text : "");
}

} // namespace SprFile
} // namespace Graphics
} // namespace Engine
