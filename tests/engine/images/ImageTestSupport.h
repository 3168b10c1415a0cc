#pragma once
// Shared pieces of the image tests: a scratch folder, running the reference tools (cjpeg, djpeg,
// opj_compress, opj_decompress, ImageMagick's convert) without a shell, PNM files, and procedural
// test pictures.

#include "engine/images/BitmapIO.h"
#include "tests/support/TestFolder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tests
{

using Bytes = std::vector<uint8_t>;

Bytes ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const Bytes& bytes);

// Runs a program found on the PATH (or by its full path) with the arguments, its output
// discarded; the exit status, or -1 when it could not be started or did not exit.
int RunTool(const std::vector<std::string>& arguments);
// ImageMagick's convert.
std::string ConvertTool();

// A PNM picture (P5 grey or P6 colour) with samples of 1 or 2 bytes (maxval above 255).
struct CPNM
{
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nChannels = 0;
    int m_nMaxValue = 255;
    std::vector<uint16_t> m_Samples; // row by row, channel by channel
};
bool ReadPNM(const std::string& path, CPNM& picture);
void WritePNM(const std::string& path, const CPNM& picture);

// An image record in the standard format holding a copy of the pixels.
CBitmapIO::CImage MakeImage(int width, int height, const std::vector<uint32_t>& pixels);
// A smooth, deterministic colour picture with varying alpha (what lossy coders keep well).
CBitmapIO::CImage MakePattern(int width, int height, uint32_t seed = 1);
// The pixels of a record as 32-bit words (red in the low byte).
std::vector<uint32_t> Pixels(const CBitmapIO::CImage& image);
// The record built from a PNM: grey repeated into red, green and blue; 16-bit samples keep their
// high byte; alpha 255.
std::vector<uint32_t> PixelsFromPNM(const CPNM& picture);
// The pixels' red, green and blue (or one byte) as a PNM.
CPNM PNMFromImage(const CBitmapIO::CImage& image, int channel = CBitmapIO::CHANNEL_COLOUR);

// Decoding helpers over bytes.
bool LoadBytes(const Bytes& bytes, CBitmapIO::CImage& image, bool alphaOnly = false);
Bytes MemoryBlock(void* block, int size); // takes and frees the writer's block

// The largest difference of any channel between two equally long pixel lists (256 when the sizes differ).
int MaxChannelDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b);

inline uint32_t RGBA(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255)
{
    return r | (g << 8) | (b << 16) | (a << 24);
}

} // namespace Tests
