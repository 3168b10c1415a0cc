#pragma once
// The three graphics drivers compared on the same screen of the game: a screen's picture on the
// logical 800 x 600 screen, the masks over what may rightly differ between two runs or two
// drivers, and the pairwise comparison within a tolerance.

#include "tests/e2e/FlowHarness.h"

#include <cstdint>
#include <string>
#include <vector>

namespace E2E
{

// The graphics drivers by their short names in "Settings.xml".
extern const char* const DRIVERS[3];

// "Settings.xml"'s graphics attributes of the shipped file with the driver named.
std::string DriverGraphics(const std::string& driver);

// The game's picture on its logical screen, read from a capture of the flow's running game.
class CLogicalPicture
{
public:
    static constexpr int WIDTH = 800;
    static constexpr int HEIGHT = 600;

    CLogicalPicture() = default;
    CLogicalPicture(CFlow& flow, const CScreenShot& shot);

    bool IsEmpty() const { return m_Pixels.empty(); }
    uint32_t Pixel(int x, int y) const { return m_Pixels[size_t(y) * WIDTH + size_t(x)]; }

private:
    std::vector<uint32_t> m_Pixels;
};

// An object's rectangle in a layout source under data/game/place ("game.txt"), its pivot taken
// off its position; std::runtime_error when the layout lacks it.
SRect LayoutRect(const std::string& layout, const std::string& layer, const std::string& object);
SRect Grown(const SRect& rect, int margin);

// Rectangles of the logical screen left out of a comparison, each with its reason.
class CMask
{
public:
    struct SPart
    {
        SRect rect;
        std::string reason;
    };

    void Add(const SRect& rect, const std::string& reason) { m_Parts.push_back({rect, reason}); }
    // The manifest's regions of the screen of a kind: "differs" (drawn differently by the drivers)
    // or "animated". A region as large as the whole screen would leave nothing to compare: it is
    // left out, and the caller adds its parts. Most animated regions stand still on an idle
    // screen: the caller chooses the kinds it masks.
    void AddManifestRegions(const CManifest& manifest, const std::string& screen, const std::string& kind);
    // The game's cursor parked at either parking place (CFlow::Park).
    void AddParkedCursor();

    bool Covers(int x, int y) const;
    const std::vector<SPart>& Parts() const { return m_Parts; }

private:
    std::vector<SPart> m_Parts;
};

// How two pictures differ outside a mask.
struct SDifference
{
    int compared = 0;  // pixels outside the mask
    int differing = 0; // of them, those with a channel further apart than the tolerance
    int largest = 0;   // the largest channel difference seen
    int firstX = -1;   // the first differing pixel, row by row
    int firstY = -1;
    double Share() const { return compared ? double(differing) / compared : 0.0; }
};

// Pixel by pixel: a pixel differs when one of its channels differs by more than
// `channelTolerance`.
SDifference Compare(const CLogicalPicture& a, const CLogicalPicture& b, const CMask& mask, int channelTolerance);

// The difference as text for a failing check.
std::string Describe(const SDifference& difference, const CLogicalPicture& a, const CLogicalPicture& b);

} // namespace E2E
