/*
 * Compares what the game shows under different graphics drivers. A screenshot is sampled down to a
 * fixed logical grid of CLogicalPicture::WIDTH by HEIGHT pixels inside the game window, so
 * captures of windows placed or sized differently line up. CMask collects rectangles, such as
 * manifest regions and the parked cursor, whose pixels Compare skips. Compare counts the remaining
 * pixels whose largest colour-channel difference exceeds a tolerance, and Describe turns that
 * result into a message.
 */
#include "tests/e2e/DriverComparison.h"

#include "tests/support/TestFolder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace E2E
{

const char* const DRIVERS[3] = {"D3D8", "OpenGL", "SFTW"};

std::string DriverGraphics(const std::string& driver)
{
    return "driver=\"" + driver + "\" fullscreen=\"Off\" max_fps=\"60\" window_width=\"800\" window_height=\"600\"";
}

// An empty shot leaves the pixels empty. Sampling takes the nearest pixel by integer division:
// with a window twice WIDTH wide, logical x 10 reads window x + 20.
CLogicalPicture::CLogicalPicture(CFlow& flow, const CScreenShot& shot)
{
    if (shot.IsEmpty())
        return;
    // The window is asked for once: each question is a run of xdotool.
    const SWindow window = flow.Window();
    m_Pixels.resize(size_t(WIDTH) * HEIGHT);
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x)
            m_Pixels[size_t(y) * WIDTH + size_t(x)] =
                shot.Pixel(window.x + x * window.w / WIDTH, window.y + y * window.h / HEIGHT);
}

// The environment variable overrides the compiled source path when it is set and not empty. A
// layer line sets the current layer for the object lines after it. An object that matches both
// layer and name but lacks a readable at= or size= is passed over, and the search goes on.
SRect LayoutRect(const std::string& layout, const std::string& layer, const std::string& object)
{
    const char* source = std::getenv("MORAVEL_SOURCE_DIR");
    const std::string path =
        std::string(source && *source ? source : MORAVEL_SOURCE_PATH) + "/data/game/place/" + layout;
    std::istringstream lines(Tests::CTestFolder::Read(path));
    std::string current;
    for (std::string line; std::getline(lines, line);)
    {
        std::istringstream words(line);
        std::string keyword, kind, name;
        words >> keyword;
        if (keyword == "layer")
            words >> current;
        if (keyword != "object" || current != layer)
            continue;
        words >> kind >> name;
        if (name != object)
            continue;
        SRect rect;
        bool at = false, size = false;
        float pivotX = 0.0f, pivotY = 0.0f;
        for (std::string word; words >> word;)
        {
            if (word.rfind("at=", 0) == 0)
                at = std::sscanf(word.c_str(), "at=%d,%d", &rect.x, &rect.y) == 2;
            else if (word.rfind("size=", 0) == 0)
                size = std::sscanf(word.c_str(), "size=%d,%d", &rect.w, &rect.h) == 2;
            else if (word.rfind("pivot=", 0) == 0 && std::sscanf(word.c_str(), "pivot=%f,%f", &pivotX, &pivotY) != 2)
                pivotX = pivotY = 0.0f;
        }
        // The pivot is a fraction of the size, moved back from the position: pivot 0.5 with width
        // 40 shifts x left by 20. A malformed pivot counts as 0.
        if (at && size)
        {
            rect.x -= int(std::lround(pivotX * float(rect.w)));
            rect.y -= int(std::lround(pivotY * float(rect.h)));
            return rect;
        }
    }
    throw std::runtime_error(path + " has no object '" + object + "' with a rectangle in layer '" + layer + "'");
}

SRect Grown(const SRect& rect, int margin)
{
    return {rect.x - margin, rect.y - margin, rect.w + 2 * margin, rect.h + 2 * margin};
}

// Only regions of the given kind that are narrower or shorter than the whole picture are masked,
// so a full-picture region never hides everything.
void CMask::AddManifestRegions(const CManifest& manifest, const std::string& screen, const std::string& kind)
{
    for (const CManifest::SRegion& region : manifest.Regions(screen))
        if (region.kind == kind && (region.rect.w < CLogicalPicture::WIDTH || region.rect.h < CLogicalPicture::HEIGHT))
            Add(region.rect, region.note);
}

// The height runs from the top to 40 pixels below the last of the PARKING_PLACES, which are spaced
// PARK_STEP apart.
void CMask::AddParkedCursor()
{
    // The cursor's picture is 24 x 24; its hot spot is not its corner.
    Add({0, 0, 40, (CFlow::PARKING_PLACES - 1) * CFlow::PARK_STEP + 40}, "the cursor, parked at the window's left edge");
}

bool CMask::Covers(int x, int y) const
{
    return std::any_of(m_Parts.begin(), m_Parts.end(), [&](const SPart& part) {
        return x >= part.rect.x && x < part.rect.x + part.rect.w && y >= part.rect.y && y < part.rect.y + part.rect.h;
    });
}

// Masked pixels are not counted as compared. Only the low three bytes are compared, so the top
// byte never matters; for example, bytes 0x10 and 0x13 differ by 3, which is within a tolerance of
// 3. The largest difference is kept even for pixels within tolerance.
SDifference Compare(const CLogicalPicture& a, const CLogicalPicture& b, const CMask& mask, int channelTolerance)
{
    SDifference difference;
    for (int y = 0; y < CLogicalPicture::HEIGHT; ++y)
        for (int x = 0; x < CLogicalPicture::WIDTH; ++x)
        {
            if (mask.Covers(x, y))
                continue;
            ++difference.compared;
            const uint32_t pa = a.Pixel(x, y);
            const uint32_t pb = b.Pixel(x, y);
            int largest = 0;
            for (int shift = 0; shift < 24; shift += 8)
                largest = std::max(largest, std::abs(int((pa >> shift) & 0xFF) - int((pb >> shift) & 0xFF)));
            difference.largest = std::max(difference.largest, largest);
            if (largest <= channelTolerance)
                continue;
            if (difference.differing++ == 0)
            {
                difference.firstX = x;
                difference.firstY = y;
            }
        }
    return difference;
}

std::string Describe(const SDifference& difference, const CLogicalPicture& a, const CLogicalPicture& b)
{
    std::ostringstream text;
    text << difference.differing << " of " << difference.compared << " pixels differ (" << 100.0 * difference.Share()
         << " %), largest channel difference " << difference.largest;
    // The first position is printed only when firstX is non-negative, which Compare sets at the
    // first differing pixel.
    if (difference.firstX >= 0)
        text << "; first at (" << difference.firstX << ", " << difference.firstY << "): "
             << ColourText(a.Pixel(difference.firstX, difference.firstY)) << " against "
             << ColourText(b.Pixel(difference.firstX, difference.firstY));
    return text.str();
}

} // namespace E2E
