// What the application hands to the desktop and the log: the clipboard text, the wallpaper and
// the report of the resources still held.
#include "engine/app/Application.h"

#include "engine/app/DirectXDrivers.h"
#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/images/PixelConverter.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/AnimSprite.h"
#include "engine/images/Bitmap.h"
#include "platform/windows/Clipboard.h"
#include "platform/windows/Desktop.h"
#include "platform/kernel/Kernel.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Engine
{

namespace
{
// Copies `bytes` into a new movable block for the clipboard; null when it cannot be made.
HGLOBAL MakeClipboardBlock(const void* bytes, size_t size)
{
    // The clipboard takes only movable global memory; the block is filled through a temporary lock
    // and handed over unlocked.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size);
    if (!block)
        return nullptr;
    void* target = GlobalLock(block);
    if (!target)
    {
        GlobalFree(block);
        return nullptr;
    }
    std::memcpy(target, bytes, size);
    GlobalUnlock(block);
    return block;
}

void GiveToClipboard(UINT format, HGLOBAL block)
{
    // When SetClipboardData succeeds the clipboard owns the block; when it fails the block is
    // still ours and is freed here, so nothing leaks. A null block from a failed copy is ignored.
    if (block && !SetClipboardData(format, block))
        GlobalFree(block);
}

// A name that stays inside the folder it is given to.
bool IsPlainFileName(const char* name)
{
    // Rejects null, empty, "." and ".."; any slash or backslash is rejected below, so the name can
    // only name a file directly inside the folder.
    if (!name || !*name || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return false;
    return std::strpbrk(name, "/\\") == nullptr;
}

// The bitmap resampled to `width` x `height` with the area-averaging box filter; null on failure.
ref_ptr<Graphics::CBitmap> Resample(const Graphics::CBitmap& bitmap, int width, int height)
{
    try
    {
        Graphics::CPixelConverter source;
        source.Allocate(bitmap.GetWidth(), bitmap.GetHeight());
        // The copy assumes 4 bytes per pixel: a 640 x 480 bitmap needs 1,228,800 bytes, and a
        // bitmap holding fewer, or no pixels, gives null instead of a short read.
        const size_t bytes = size_t(bitmap.GetWidth()) * size_t(bitmap.GetHeight()) * 4;
        if (!bitmap.GetPixels() || bitmap.GetPixelBytes() < bytes)
            return nullptr;
        std::memcpy(source.GetPixels(), bitmap.GetPixels(), bytes);
        source.SetPixelFormat(bitmap.GetPixelFormat());
        Graphics::CPixelConverter target;
        source.ResampleTo(width, height, target);
        ref_ptr<Graphics::CBitmap> resampled = new Graphics::CBitmap();
        if (!resampled->Create(width, height))
            return nullptr;
        std::memcpy(resampled->GetPixels(), target.GetPixels(), size_t(width) * size_t(height) * 4);
        return resampled;
    }
    catch (const CException&)
    {
        return nullptr;
    }
}

// Writes the BMP beside its final name under a name of its own and renames it into place: the
// rename replaces whatever has the final name (a link too) without following it, and the
// temporary name is made exclusively, so no existing file or link is ever written through.
bool WriteBitmapFile(const Graphics::CBitmap& bitmap, const std::string& folder, const std::string& path)
{
    char temporary[MAX_PATH];
    // With a unique value of 0 the call makes a new empty file with the "wal" prefix in `folder`
    // and writes its name into `temporary`; 0 means no file was made.
    if (GetTempFileNameA(folder.c_str(), "wal", 0, temporary) == 0)
        return false;
    // If saving or renaming fails, the temporary file is removed, so a failed call leaves no extra
    // file in the folder.
    if (!bitmap.SaveToBMP(temporary) || std::rename(temporary, path.c_str()) != 0)
    {
        std::remove(temporary);
        return false;
    }
    return true;
}
} // namespace

void CApplication::SetClipboardText(const CWideString& text)
{
    // When another window holds the clipboard, the call does nothing and the clipboard keeps its
    // contents.
    if (!OpenClipboard(m_Window.GetHandle()))
        return;
    // Emptying first means an empty text leaves the clipboard empty rather than keeping older
    // data.
    EmptyClipboard();
    if (!text.IsEmpty())
    {
        // The unit count includes the terminating zero, so a text of 5 characters gives 6 units,
        // or 12 bytes, in the Unicode block.
        const size_t units = size_t(text.GetLength()) + 1;
        GiveToClipboard(CF_UNICODETEXT, MakeClipboardBlock(text.GetString(), units * sizeof(char16_t)));
        // The ANSI code page is UTF-8 here: sized by the converted text, not by the character count.
        const LPCWSTR wide = reinterpret_cast<LPCWSTR>(text.GetString());
        // A length of -1 makes the result count the terminating zero, so the buffer and the block
        // below both hold it.
        const int bytes = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
        if (bytes > 0)
        {
            std::string ansi(size_t(bytes), '\0');
            WideCharToMultiByte(CP_ACP, 0, wide, -1, ansi.data(), bytes, nullptr, nullptr);
            GiveToClipboard(CF_TEXT, MakeClipboardBlock(ansi.data(), size_t(bytes)));
        }
    }
    CloseClipboard();
}

CWideString CApplication::GetClipboardText()
{
    CWideString result;
    if (!OpenClipboard(m_Window.GetHandle()))
        return result;
    // Unicode text is preferred; the ANSI text is read only when no Unicode data can be had.
    HANDLE unicode = IsClipboardFormatAvailable(CF_UNICODETEXT) ? GetClipboardData(CF_UNICODETEXT) : nullptr;
    if (unicode)
    {
        if (const char16_t* units = static_cast<const char16_t*>(GlobalLock(unicode)))
        {
            // The text is copied while the block is locked, before it is unlocked.
            result = units;
            GlobalUnlock(unicode);
        }
    }
    else if (HANDLE ansi = IsClipboardFormatAvailable(CF_TEXT) ? GetClipboardData(CF_TEXT) : nullptr)
    {
        if (const char* bytes = static_cast<const char*>(GlobalLock(ansi)))
        {
            const int units = MultiByteToWideChar(CP_ACP, 0, bytes, -1, nullptr, 0);
            // The count includes the terminator, so 1 means an empty text and 0 a failed
            // conversion; both leave the result empty.
            if (units > 1)
            {
                std::u16string wide(size_t(units), u'\0');
                MultiByteToWideChar(CP_ACP, 0, bytes, -1, reinterpret_cast<LPWSTR>(wide.data()), units);
                result = wide.c_str();
            }
            GlobalUnlock(ansi);
        }
    }
    CloseClipboard();
    return result;
}

bool CApplication::SetWallpaper(Graphics::CBitmap& bitmap, const char* name, bool stretch)
{
    // The graphics object is needed for the desktop size, and the name check keeps the file inside
    // the temporary folder.
    if (!m_pGraphics || !IsPlainFileName(name))
        return false;
    const Graphics::CGraphics::SVideoMode& desktop = m_pGraphics->GetDesktopVideoMode();
    ref_ptr<Graphics::CBitmap> resampled;
    const Graphics::CBitmap* picture = &bitmap;
    // A resample happens only when stretching, the desktop size is known and differs: an 800 x 600
    // bitmap on a 1920 x 1080 desktop is resampled to 1920 x 1080, while a matching bitmap is
    // written as it is.
    if (stretch && desktop.m_nWidth > 0 && desktop.m_nHeight > 0 &&
        (bitmap.GetWidth() != desktop.m_nWidth || bitmap.GetHeight() != desktop.m_nHeight))
    {
        resampled = Resample(bitmap, desktop.m_nWidth, desktop.m_nHeight);
        if (!resampled)
            return false;
        picture = resampled.Get();
    }
    char folder[MAX_PATH] = {};
    const DWORD length = GetTempPathA(sizeof(folder), folder);
    // A length at or above the buffer size means the path did not fit, and 0 means the call
    // failed.
    if (length == 0 || length >= sizeof(folder))
        return false;
    const std::string path = std::string(folder) + name + ".bmp";
    if (!WriteBitmapFile(*picture, folder, path))
        return false;
    // The copy exists because SystemParametersInfoA takes a non-const pointer to the path.
    std::string parameter = path;
    return SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, parameter.data(),
                                 SPIF_UPDATEINIFILE | SPIF_SENDWININICHANGE) != FALSE;
}

bool CApplication::SetWallpaperFromSprite(Graphics::CSprite* sprite, int frame, const char* name)
{
    if (!m_pGraphics || !sprite || !sprite->GetAnimSprite())
        return false;
    ref_ptr<Graphics::CBitmap> bitmap = new Graphics::CBitmap();
    try
    {
        // A frame that cannot be rendered throws; the error is logged and the wallpaper is left
        // unchanged.
        sprite->GetAnimSprite()->GenerateBitmap(frame, *bitmap);
    }
    catch (const CException& error)
    {
        CLog::GetInstance().WriteLine("CApplication::SetWallpaperFromSprite(...) : FAILED : %s",
                                      error.GetMessage().GetString());
        return false;
    }
    return SetWallpaper(*bitmap, name, true);
}

void CApplication::ReportResources()
{
    CLog& log = CLog::GetInstance();
    log.BeginSection("CApplication::ReportResources()");
    // The managers are fetched once for the report; a subsystem that has no manager gives null and
    // is skipped below.
    const SGraphicsObjectManagers managers = GetGraphicsObjectManagers();
    Sound::ISoundManagerService* sound = GetSoundManager();
    const struct
    {
        const char* m_pName;
        IObjectManagerService* m_pManager;
    } reported[] = {
        {"SampleFileManager", sound ? sound->GetSampleManagerService() : nullptr},
        {"PlaceFileManager", managers.m_pPlaceFiles},
        {"SprFileManager", managers.m_pSprFiles},
        {"MapFileManager", managers.m_pMapFiles},
        {"ZeltFileManager", m_pParticleSystem ? m_pParticleSystem->GetFileManager() : nullptr},
    };
    for (const auto& entry : reported)
    {
        if (!entry.m_pManager)
            continue;
        std::vector<CString> names;
        entry.m_pManager->GetLiveObjectNames(names);
        // A manager with no live objects writes nothing, so only managers that still hold objects
        // get a section.
        if (names.empty())
            continue;
        log.BeginSection(entry.m_pName);
        for (const CString& name : names)
            log.WriteLine("'%s'", name.GetString());
        log.EndSection();
    }
    log.BeginSection("Video Memory");
    DWORD total = 0;
    DWORD free = 0;
    CDirectXDrivers::GetVideoMemory(total, free);
    log.EndSection();
    // The count is 0 when no graphics object exists.
    log.WriteLine("Device Objects : %d",
                  m_pGraphics ? static_cast<int>(m_pGraphics->GetDeviceObjectManager().GetCount()) : 0);
    log.EndSection();
}

} // namespace Engine
