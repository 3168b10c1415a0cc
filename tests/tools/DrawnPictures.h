#pragma once
// The pictures the data generator drew for a set, read back from its scratch folder
// ("<library>_<sprite>.png" holds a sprite's frames side by side, as many to a row as 2048 pixels
// hold), and the sizes its library sources give the sprites. Header-only.

#include "engine/core/MemoryFile.h"
#include "engine/images/Bitmap.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace DrawnPictures
{

// The pixels as r, g, b, a.
struct SDrawn
{
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::vector<uint8_t> m_Pixels;

    // The pixel (x, y) of frame `frame` of a sprite of the size.
    const uint8_t* At(int frame, int width, int height, int x, int y) const
    {
        const int columns = std::max(1, 2048 / width);
        const int left = (frame % columns) * width + x, top = (frame / columns) * height + y;
        return &m_Pixels[(size_t(top) * size_t(m_nWidth) + size_t(left)) * 4];
    }
    // The rows of frame `frame` of a sprite `width` wide whose frames lie in one row.
    std::vector<uint8_t> Frame(int frame, int width) const
    {
        std::vector<uint8_t> pixels;
        for (int y = 0; y < m_nHeight; ++y)
        {
            const auto row = m_Pixels.begin() + (ptrdiff_t(y) * m_nWidth + ptrdiff_t(frame) * width) * 4;
            pixels.insert(pixels.end(), row, row + ptrdiff_t(width) * 4);
        }
        return pixels;
    }
    // The mean difference of the channels of the box (x0, y0) .. (x1, y1) of a frame of this
    // picture and a frame of the other, both of sprites of the size.
    double Difference(const SDrawn& other, int frame, int otherFrame, int width, int height, int x0, int y0, int x1,
                      int y1) const
    {
        double sum = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
            {
                const uint8_t* a = At(frame, width, height, x, y);
                const uint8_t* b = other.At(otherFrame, width, height, x, y);
                for (int c = 0; c < 4; ++c)
                    sum += std::abs(int(a[c]) - int(b[c]));
            }
        return sum / (4.0 * double(x1 - x0) * double(y1 - y0));
    }
};

inline SDrawn Drawn(const std::string& path)
{
    std::string bytes = Tests::CTestFolder::Read(path);
    Engine::CMemoryFile file(bytes.data(), static_cast<int>(bytes.size()));
    Engine::Graphics::CBitmap picture;
    SDrawn drawn;
    if (bytes.empty() || !picture.LoadFromFile(file))
    {
        ADD_FAILURE() << "no picture " << path;
        return drawn;
    }
    drawn.m_nWidth = picture.GetWidth();
    drawn.m_nHeight = picture.GetHeight();
    const size_t size = size_t(drawn.m_nWidth) * size_t(drawn.m_nHeight) * 4;
    drawn.m_Pixels.assign(picture.GetPixels(), picture.GetPixels() + size);
    return drawn;
}

// A drawn pixel (r, g, b, a, not premultiplied) laid over a screen pixel 0xRRGGBB.
inline uint32_t Over(uint32_t under, const uint8_t* pixel)
{
    const double a = pixel[3] / 255.0;
    uint32_t out = 0;
    for (int c = 0; c < 3; ++c)
    {
        const int shift = 16 - 8 * c;
        const double v = pixel[c] * a + double((under >> shift) & 0xFF) * (1 - a);
        out |= uint32_t(std::clamp(std::lround(v), 0L, 255L)) << shift;
    }
    return out;
}

// How alike two frames of a size look (rows of r, g, b, a, as SDrawn::Frame gives them): laid
// one over the other where they match best, moved by up to `reach` pixels, the share of the
// pixels that either covers (alpha above half) which both cover in colours no farther apart than
// `tolerance`. Frames of another size fail the test and count as alike.
inline double Likeness(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int width, int height, int reach,
                       int tolerance)
{
    const size_t size = size_t(width) * size_t(height) * 4;
    if (a.size() != size || b.size() != size)
    {
        ADD_FAILURE() << "frames of " << a.size() << " and " << b.size() << " bytes, not " << width << " x " << height;
        return 1;
    }
    double best = 0;
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
        {
            int both = 0, either = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                {
                    const uint8_t* p = &a[(size_t(y) * size_t(width) + size_t(x)) * 4];
                    const bool inside = x + dx >= 0 && x + dx < width && y + dy >= 0 && y + dy < height;
                    const uint8_t* q = inside ? &b[(size_t(y + dy) * size_t(width) + size_t(x + dx)) * 4] : nullptr;
                    const bool onA = p[3] > 127, onB = q && q[3] > 127;
                    either += onA || onB;
                    int distance = 0;
                    for (int c = 0; onA && onB && c < 3; ++c)
                        distance += (int(p[c]) - int(q[c])) * (int(p[c]) - int(q[c]));
                    both += onA && onB && distance <= tolerance * tolerance;
                }
            best = std::max(best, either ? double(both) / double(either) : 0.0);
        }
    return best;
}

struct SStatement
{
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nFrames = 1;
};

// The sprite and painting statements of a library's source by name.
inline std::map<std::string, SStatement> Statements(const std::string& source)
{
    std::map<std::string, SStatement> statements;
    std::istringstream lines(source);
    for (std::string line; std::getline(lines, line);)
    {
        std::istringstream words(line);
        std::string keyword, name;
        SStatement statement;
        words >> keyword >> name >> statement.m_nWidth >> statement.m_nHeight;
        if (keyword != "sprite" && keyword != "painting")
            continue;
        for (std::string word; words >> word;)
            if (word.rfind("frames=", 0) == 0)
                statement.m_nFrames = std::atoi(word.c_str() + 7);
        statements[name] = statement;
    }
    return statements;
}

} // namespace DrawnPictures
