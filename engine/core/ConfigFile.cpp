/*
 * Saves and loads a config object as a file image: a u32 file id, a u32 version, the object's
 * serialised fields, then a u32 check value. On save, the check is computed over the bytes before
 * it, and then those bytes are scrambled. On load, the bytes go through Scramble again and their
 * check is compared before any field is read. Load reads the whole disk file into a buffer for
 * LoadFromMemory. Save writes the image beside the target and renames it over the target only when
 * every write succeeded. Failures are logged and return false.
 */
#include "engine/core/ConfigFile.h"

#include "engine/core/Archive.h"
#include "engine/core/ByteOrder.h"
#include "engine/core/Exception.h"
#include "engine/core/FormatConstants.h"
#include "engine/core/Log.h"
#include "engine/core/MemoryFile.h"

#include "platform/kernel/Files.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

namespace Engine
{

namespace
{
const char* PathText(const char* path)
{
    return path ? path : "";
}

// The new file's name while it is written: beside the old one, so that the rename replacing it
// stays on the same file system.
std::string TemporaryPath(const std::string& path)
{
    return path + ".new";
}
} // namespace

bool CConfigFile::SaveToMemory(CMemoryFile& file, CConfigFile& object)
{
    CLog& log = CLog::GetInstance();
    try
    {
        CArchive archive(file, true);
        archive.WriteDWord(object.m_nFileID);
        archive.WriteDWord(object.m_nVersion);
        if (!object.Serialize(archive, object.m_nVersion))
        {
            log.WriteLine("CConfigFile::SaveToMemory() : Serialize() : FAILED");
            return false;
        }
        // At this point the size covers the id, version and fields only. The check is taken over
        // these bytes before they are scrambled.
        size_t size = static_cast<size_t>(file.GetSize());
        uint32_t check = ConfigFormat::ComputeCheck(file.GetBuffer(), size);
        ConfigFormat::Scramble(file.GetBuffer(), size);
        // Moving to the end puts the check after the last byte, wherever the serialiser left the
        // position.
        file.Seek(0, CAbstractFile::SEEK_TO_END);
        archive.WriteDWord(check);
        return true;
    }
    catch (const CException& exception)
    {
        log.WriteLine("CConfigFile::SaveToMemory() : Exception : %s", exception.GetMessage().GetString());
    }
    catch (const std::exception& exception)
    {
        log.WriteLine("CConfigFile::SaveToMemory() : Exception : %s", exception.what());
    }
    return false;
}

bool CConfigFile::LoadFromMemory(CMemoryFile& file, CConfigFile& object)
{
    return LoadFromMemory(file, object, nullptr);
}

bool CConfigFile::LoadFromMemory(CMemoryFile& file, CConfigFile& object, const char* path)
{
    // Each refusal names the file it comes from, when there is one.
    const std::string from = path ? std::string(" : '") + path + "'" : std::string();
    CLog& log = CLog::GetInstance();
    int size = file.GetSize();
    // A file shorter than MIN_FILE_SIZE is refused without a log line.
    if (size < ConfigFormat::MIN_FILE_SIZE)
        return false;
    try
    {
        uint8_t* bytes = file.GetBuffer();
        size_t checked = static_cast<size_t>(size - ConfigFormat::CHECK_SIZE);
        // The stored check is read first because Scramble covers only the bytes before it.
        uint32_t stored = ReadLE32(bytes + checked);
        // This rewrites the caller's buffer in place, so after the call it no longer holds the
        // scrambled image.
        ConfigFormat::Scramble(bytes, checked);
        if (ConfigFormat::ComputeCheck(bytes, checked) != stored)
        {
            log.WriteLine("CConfigFile::LoadFromMemory() : Invalid file CRC%s", from.c_str());
            return false;
        }

        // The record is read from the bytes before the check value only: a payload cut short
        // must fail at its short read, not go on into the check value's bytes.
        CMemoryFile payload(bytes, static_cast<int>(checked), false);
        CArchive archive(payload, false);
        if (archive.ReadDWord() != object.m_nFileID)
        {
            log.WriteLine("CConfigFile::LoadFromMemory(...) : Incompatible file ID!%s", from.c_str());
            return false;
        }
        uint32_t version = archive.ReadDWord();
        // Older versions are accepted and passed to Serialize so it can read their layout; newer
        // ones are refused.
        if (version > object.m_nVersion)
        {
            log.WriteLine("CConfigFile::LoadFromMemory(...) : Incompatible file version!%s", from.c_str());
            return false;
        }
        if (!object.Serialize(archive, version))
        {
            log.WriteLine("CConfigFile::LoadFromMemory(...) : Serialize() : FAILED%s", from.c_str());
            return false;
        }
        return true;
    }
    catch (const CException& exception)
    {
        log.WriteLine("CConfigFile::LoadFromMemory() : Exception : %s%s", exception.GetMessage().GetString(), from.c_str());
    }
    catch (const std::exception& exception)
    {
        log.WriteLine("CConfigFile::LoadFromMemory() : Exception : %s%s", exception.what(), from.c_str());
    }
    return false;
}

bool CConfigFile::Load(const char* path)
{
    CLog& log = CLog::GetInstance();
    FILE* stream = path ? Platform::OpenFile(path, "rb") : nullptr;
    if (!stream)
    {
        log.WriteLine("CConfigFile::Load(...) : Cannot open file '%s' for reading", PathText(path));
        return false;
    }
    // If the seek fails, or ftell returns -1, the size check below refuses the file.
    long size = fseek(stream, 0, SEEK_END) == 0 ? ftell(stream) : -1;
    // Sizes above INT_MAX are refused because the memory file takes an int length.
    if (size < ConfigFormat::MIN_FILE_SIZE || size > INT_MAX)
    {
        fclose(stream);
        log.WriteLine("CConfigFile::Load() : Wrong file size '%s'", path);
        return false;
    }
    uint8_t* bytes = static_cast<uint8_t*>(malloc(static_cast<size_t>(size)));
    if (!bytes)
    {
        fclose(stream);
        log.WriteLine("CConfigFile::Load() : Cannot allocate memory '%s'", path);
        return false;
    }
    // Measuring the size left the stream at the end, so it is rewound before reading.
    bool read = fseek(stream, 0, SEEK_SET) == 0 && fread(bytes, 1, static_cast<size_t>(size), stream) == static_cast<size_t>(size);
    fclose(stream);
    if (!read)
    {
        free(bytes);
        log.WriteLine("CConfigFile::Load() : Error while reading file '%s'", path);
        return false;
    }
    bool loaded;
    {
        // The scope destroys the memory file before the buffer it views is freed.
        CMemoryFile file(bytes, static_cast<int>(size), false);
        loaded = LoadFromMemory(file, *this, path);
    }
    free(bytes);
    return loaded;
}

bool CConfigFile::Save(const char* path)
{
    CLog& log = CLog::GetInstance();
    CMemoryFile image;
    if (!SaveToMemory(image, *this))
    {
        log.WriteWarning("CConfigFile::Save() : Cannot save file '%s'", PathText(path));
        return false;
    }

    // The image goes to a new file first; only a complete one replaces the old file.
    std::string target;
    // A null path leaves the target empty, which refuses the open below.
    if (path)
        Platform::ResolvePath(path, target);
    std::string temporary = TemporaryPath(target);
    FILE* stream = target.empty() ? nullptr : Platform::OpenFile(temporary.c_str(), "wb");
    if (!stream)
    {
        log.WriteWarning("CConfigFile::Save(...) : Cannot open file '%s' for writing", PathText(path));
        return false;
    }
    size_t size = static_cast<size_t>(image.GetSize());
    bool written = fwrite(image.GetBuffer(), 1, size, stream) == size;
    // Flush and close failures count too, and the order makes fclose run even after a failed
    // write.
    written = fflush(stream) == 0 && written;
    written = fclose(stream) == 0 && written;
    // The old file is replaced only by a complete new image. On any failure the temporary file is
    // deleted, so the old file stays untouched.
    if (!written || !MoveFileExA(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    {
        DeleteFileA(temporary.c_str());
        log.WriteWarning("CConfigFile::Save() : Cannot write file '%s'", PathText(path));
        return false;
    }
    return true;
}

} // namespace Engine
