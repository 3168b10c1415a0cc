#pragma once
// The framing of the configuration-file targets (header only): the first input byte picks the
// form of the rest: as it is (bit 0 clear), or sealed with a valid check value (bit 0 set),
// optionally behind the file ID and version written twice (bit 1 set), so that the record's own
// reading is reached.

#include "engine/core/ByteOrder.h"
#include "engine/core/FormatConstants.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The configuration image of a non-empty input.
inline std::vector<uint8_t> FrameConfigInput(const uint8_t* data, size_t size, uint32_t fileID, uint32_t version)
{
    const uint8_t mode = data[0];
    std::vector<uint8_t> image;
    if (mode & 2)
    {
        uint8_t header[16];
        Engine::WriteLE32(header, fileID);
        Engine::WriteLE32(header + 4, version);
        Engine::WriteLE32(header + 8, fileID);
        Engine::WriteLE32(header + 12, version);
        image.assign(header, header + sizeof(header));
    }
    image.insert(image.end(), data + 1, data + size);
    if (mode & 1)
    {
        const uint32_t check = Engine::ConfigFormat::ComputeCheck(image.data(), image.size());
        Engine::ConfigFormat::Scramble(image.data(), image.size());
        uint8_t word[4];
        Engine::WriteLE32(word, check);
        image.insert(image.end(), word, word + 4);
    }
    return image;
}
