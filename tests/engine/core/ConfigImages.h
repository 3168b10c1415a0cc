#pragma once
// The file images of configuration records for tests (header only): the image a record saves,
// its bytes unscrambled without the check value, plain bytes sealed into a valid image, and an
// image loaded into a record.

#include "engine/core/ByteOrder.h"
#include "engine/core/ConfigFile.h"
#include "engine/core/FormatConstants.h"
#include "engine/core/MemoryFile.h"

#include <gtest/gtest.h>

#include <string>

namespace ConfigImages
{

// The file image of a configuration record.
inline std::string Image(Engine::CConfigFile& object)
{
    Engine::CMemoryFile file;
    EXPECT_TRUE(Engine::CConfigFile::SaveToMemory(file, object));
    return std::string(reinterpret_cast<const char*>(file.GetBuffer()), static_cast<size_t>(file.GetSize()));
}

// The image with its bytes unscrambled and its check value cut off.
inline std::string Plain(std::string image)
{
    image.resize(image.size() - Engine::ConfigFormat::CHECK_SIZE);
    Engine::ConfigFormat::Scramble(reinterpret_cast<uint8_t*>(image.data()), image.size());
    return image;
}

// A valid image around a plain payload (file ID and version included).
inline std::string Seal(std::string plain)
{
    uint8_t* bytes = reinterpret_cast<uint8_t*>(plain.data());
    const uint32_t check = Engine::ConfigFormat::ComputeCheck(bytes, plain.size());
    Engine::ConfigFormat::Scramble(bytes, plain.size());
    uint8_t word[4];
    Engine::WriteLE32(word, check);
    return plain + std::string(reinterpret_cast<char*>(word), 4);
}

inline bool LoadImage(const std::string& image, Engine::CConfigFile& object)
{
    std::string copy = image;
    Engine::CMemoryFile file(copy.data(), static_cast<int>(copy.size()));
    return Engine::CConfigFile::LoadFromMemory(file, object);
}

} // namespace ConfigImages
