// Loads the input as a configuration file of the engine's standard record with a profile store.
// The first byte picks the form: the input as it is (bit 0 clear), or its payload sealed with a
// valid check value (bit 0 set), optionally behind the right file ID and version (bit 1 set), so
// that the record's own reading is reached. A load that succeeds must save, load and save again
// to the same bytes.

#include "FuzzConfigFrame.h"
#include "engine/core/ConfigFile.h"
#include "engine/core/MemoryFile.h"
#include "engine/core/StdGameConfigFile.h"
#include "engine/core/StdGamePlayerProfiles.h"

#include <cstdint>
#include <cstring>
#include <vector>

using Engine::CConfigFile;
using Engine::CMemoryFile;
using Engine::CStdGameConfigFile;
using Engine::CStdGamePlayerProfile;
using Engine::CStdGamePlayerProfiles;

namespace
{
void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

class CProfiles : public CStdGamePlayerProfiles
{
public:
    CStdGamePlayerProfile* CreateProfile() override { return new CStdGamePlayerProfile(); }
};

struct SRecord
{
    SRecord() { config.SetPlayerProfiles(&profiles); }
    CProfiles profiles;
    CStdGameConfigFile config;
};

std::vector<uint8_t> Save(SRecord& record)
{
    CMemoryFile file;
    Check(CConfigFile::SaveToMemory(file, record.config));
    return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.GetSize());
}

bool Load(std::vector<uint8_t> image, SRecord& record)
{
    CMemoryFile file(image.data(), static_cast<int>(image.size()));
    return CConfigFile::LoadFromMemory(file, record.config);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::vector<uint8_t> image =
        FrameConfigInput(data, size, CStdGameConfigFile::FILE_ID, CStdGameConfigFile::DEFAULT_VERSION);

    SRecord loaded;
    if (!Load(image, loaded))
        return 0;
    std::vector<uint8_t> first = Save(loaded);
    SRecord again;
    Check(Load(first, again));
    Check(Save(again) == first);
    Check(again.profiles.GetProfileCount() == loaded.profiles.GetProfileCount());
    return 0;
}
