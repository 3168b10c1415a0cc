/*
 * Holds the helpers the image tests share. They read and write whole files, run tools, read and
 * write binary PNM, build and read back 32-bit image records, and compare pixel lists. Records are
 * built from malloc'ed blocks handed to Assign, and MemoryBlock frees each block a writer hands
 * back, so callers never free writer output themselves. The PNM helpers let the tests compare
 * against outside decoders.
 */
#include "ImageTestSupport.h"

#include "tests/support/RunTool.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

using CBitmapIO::CImage;

namespace Tests
{

Bytes ReadFileBytes(const std::string& path)
{
    // A file that cannot be opened yields an empty vector, since the iterator over a failed stream
    // is at its end at once.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const Bytes& bytes)
{
    // Write failures are not reported; callers find out when they read the file back.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

int RunTool(const std::vector<std::string>& arguments)
{
    return RunProgram(arguments);
}

std::string ConvertTool()
{
    // Uses the executable at /usr/bin/convert when present; otherwise leaves the bare name to be
    // looked up on the PATH.
    return access("/usr/bin/convert", X_OK) == 0 ? "/usr/bin/convert" : "convert";
}

namespace
{
// The next number of a PNM header, skipping blanks and comments.
bool NextNumber(const Bytes& data, size_t& at, int& value)
{
    // Blanks and '#' comments may come in any order; a comment ends at its newline, which the
    // blank rule then skips.
    while (at < data.size())
    {
        if (data[at] == '#')
            while (at < data.size() && data[at] != '\n')
                ++at;
        else if (isspace(data[at]))
            ++at;
        else
            break;
    }
    // Fails when the data ends or a non-digit follows the blanks, for example when a header is cut
    // short before the height.
    if (at >= data.size() || !isdigit(data[at]))
        return false;
    value = 0;
    // Digits build the value in base 10, so "45" gives 4 * 10 + 5.
    while (at < data.size() && isdigit(data[at]))
        value = value * 10 + (data[at++] - '0');
    return true;
}
} // namespace

bool ReadPNM(const std::string& path, CPNM& picture)
{
    const Bytes data = ReadFileBytes(path);
    // Only binary grey (P5) and binary colour (P6) files are read; text PNM and anything shorter
    // than three bytes are refused.
    if (data.size() < 3 || data[0] != 'P' || (data[1] != '5' && data[1] != '6'))
        return false;
    picture.m_nChannels = data[1] == '5' ? 1 : 3;
    size_t at = 2;
    if (!NextNumber(data, at, picture.m_nWidth) || !NextNumber(data, at, picture.m_nHeight) ||
        !NextNumber(data, at, picture.m_nMaxValue))
        return false;
    // Exactly one whitespace byte separates the maximum value from the samples, so it is skipped
    // without a check.
    ++at; // the single blank before the samples
    const size_t count = size_t(picture.m_nWidth) * size_t(picture.m_nHeight) * size_t(picture.m_nChannels);
    // A maximum value above 255 means two bytes per sample, high byte first.
    const size_t sampleBytes = picture.m_nMaxValue > 255 ? 2 : 1;
    // A file too short for every sample fails; bytes after the last sample are ignored.
    if (data.size() < at + count * sampleBytes)
        return false;
    picture.m_Samples.resize(count);
    for (size_t i = 0; i < count; ++i)
        picture.m_Samples[i] = sampleBytes == 2 ? uint16_t((data[at + 2 * i] << 8) | data[at + 2 * i + 1]) : data[at + i];
    return true;
}

void WritePNM(const std::string& path, const CPNM& picture)
{
    // The header uses P5 for one channel and P6 for any other count, each part on its own line.
    std::string header = std::string(picture.m_nChannels == 1 ? "P5" : "P6") + "\n" + std::to_string(picture.m_nWidth) +
                         " " + std::to_string(picture.m_nHeight) + "\n" + std::to_string(picture.m_nMaxValue) + "\n";
    Bytes bytes(header.begin(), header.end());
    for (uint16_t s : picture.m_Samples)
    {
        // Samples take two bytes, high byte first, when the maximum value is above 255; otherwise
        // only the low byte is written.
        if (picture.m_nMaxValue > 255)
            bytes.push_back(uint8_t(s >> 8));
        bytes.push_back(uint8_t(s));
    }
    WriteFileBytes(path, bytes);
}

CImage MakeImage(int width, int height, const std::vector<uint32_t>& pixels)
{
    CImage image;
    const size_t bytes = pixels.size() * 4;
    // An empty pixel list still gets a one-byte allocation, so Assign never gets a null block.
    uint8_t* block = static_cast<uint8_t*>(malloc(bytes ? bytes : 1));
    if (bytes)
        memcpy(block, pixels.data(), bytes);
    // The pixel count is not checked against width times height; callers pass matching sizes.
    image.Assign(width, height, block, bytes, Engine::Graphics::g_PixelFormatStandard32);
    return image;
}

CImage MakePattern(int width, int height, uint32_t seed)
{
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    // The seed only starts the noise state, so each seed gives its own deterministic picture.
    uint32_t noise = seed * 2654435761u;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // A linear congruential step: each pixel advances the state once, in row order.
            noise = noise * 1664525u + 1013904223u;
            // Red climbs from 0 at the left edge to 255 at the right; a one-pixel width divides by
            // 1 instead of 0.
            const uint32_t r = uint32_t(x * 255 / (width > 1 ? width - 1 : 1));
            const uint32_t g = uint32_t(y * 255 / (height > 1 ? height - 1 : 1));
            const uint32_t diagonal = uint32_t((x + y) * 255 / (width + height > 2 ? width + height - 2 : 1));
            // Blue runs along the diagonal, reversed for odd seeds.
            const uint32_t b = seed % 2 ? 255 - diagonal : diagonal;
            // The high nibble of alpha is a smooth ramp and the low nibble is noise, so alpha
            // stays within 255; at x 2, y 1 the ramp gives 17 & 0xF0 = 16, plus 0 to 15.
            const uint32_t a = ((noise >> 24) & 0x0F) + uint32_t((x * 7 + y * 3) & 0xF0);
            pixels[size_t(y) * size_t(width) + size_t(x)] = RGBA(r, g, b, a);
        }
    return MakeImage(width, height, pixels);
}

std::vector<uint32_t> Pixels(const CImage& image)
{
    const size_t count = size_t(image.m_nWidth) * size_t(image.m_nHeight);
    // A record without pixels, or whose block is smaller than its size needs, gives an empty list,
    // so a comparison fails instead of reading past the block.
    if (!image.m_pPixels || image.m_nPixelBytes < count * 4)
        return {};
    const uint32_t* p = image.GetPixels32();
    return std::vector<uint32_t>(p, p + count);
}

std::vector<uint32_t> PixelsFromPNM(const CPNM& picture)
{
    const size_t count = size_t(picture.m_nWidth) * size_t(picture.m_nHeight);
    std::vector<uint32_t> pixels(count);
    // Samples above 8 bits keep their high byte: 0x1234 gives 0x12.
    auto byte = [&](uint16_t s) { return picture.m_nMaxValue > 255 ? uint32_t(s >> 8) : uint32_t(s); };
    for (size_t i = 0; i < count; ++i)
    {
        if (picture.m_nChannels == 1)
        {
            const uint32_t v = byte(picture.m_Samples[i]);
            // Grey fills red, green and blue; alpha takes RGBA's default of 255.
            pixels[i] = RGBA(v, v, v);
        }
        else
        {
            pixels[i] = RGBA(byte(picture.m_Samples[i * 3]), byte(picture.m_Samples[i * 3 + 1]), byte(picture.m_Samples[i * 3 + 2]));
        }
    }
    return pixels;
}

CPNM PNMFromImage(const CImage& image, int channel)
{
    CPNM picture;
    picture.m_nWidth = image.m_nWidth;
    picture.m_nHeight = image.m_nHeight;
    // Colour gives three samples per pixel; any other channel constant is used directly as the
    // byte offset within each pixel.
    picture.m_nChannels = channel == CBitmapIO::CHANNEL_COLOUR ? 3 : 1;
    const size_t count = size_t(image.m_nWidth) * size_t(image.m_nHeight);
    for (size_t i = 0; i < count; ++i)
    {
        if (channel == CBitmapIO::CHANNEL_COLOUR)
            for (int c = 0; c < 3; ++c)
                picture.m_Samples.push_back(image.m_pPixels[i * 4 + size_t(c)]);
        else
            picture.m_Samples.push_back(image.m_pPixels[i * 4 + size_t(channel)]);
    }
    return picture;
}

bool LoadBytes(const Bytes& bytes, CImage& image, bool alphaOnly)
{
    return CBitmapIO::LoadFromMemory(bytes.data(), int(bytes.size()), image, alphaOnly, false, false);
}

Bytes MemoryBlock(void* block, int size)
{
    Bytes bytes;
    // An empty or null block gives no bytes.
    if (block && size > 0)
        bytes.assign(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + size);
    // Frees the block in every case, including an empty one.
    free(block);
    return bytes;
}

int MaxChannelDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    // 256 is more than any one-byte difference, so a size mismatch fails every bound the tests
    // use.
    if (a.size() != b.size())
        return 256;
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (int shift = 0; shift < 32; shift += 8)
        {
            // Compares the four bytes of each pair: 0xFF000010 against 0x80000012 differ by 127 in
            // alpha and 2 in red, giving 127.
            const int d = std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF));
            worst = d > worst ? d : worst;
        }
    return worst;
}

} // namespace Tests
