// The count of a super bonus the player holds more than one of, as the heads-up display writes it
// over the bonus's picture in the bar ("x2" over the cross lightning's bolt), drawn by the software
// driver from the set the generator wrote in each language: every light pixel of the count's
// letters stands out from the pixels round it that are not letters, whatever picture lies under
// them. With MORAVEL_WAY_SCREENS naming a folder, the bars are kept there as PNG files.
#include "tests/tools/DataSetFixture.h"
#include "tests/tools/ShippedFieldScreen.h"

#include <algorithm>
#include <cstdlib>
#include <set>

namespace
{

using DataSetFiles::DataSet;
using ShippedField::CFieldScreen;

// How far a pixel of the bar with the counts may lie from the bar without them and still count as
// unchanged; how light a letter's pixel is at least; how much darker than it its surroundings are.
constexpr int CHANGED = 24;
constexpr double LETTER = 200.0;
constexpr double STANDS_OUT = 100.0;
// The super bonuses of the bar: the bomb, the cross lightning and the extra life, held twice,
// three times and twice.
const std::vector<int> HELD = {2, 3, 2};
// The first super bonus's slot of the bar, and the rows below a slot its count may take.
constexpr int SUPER_BONUS_SLOT = 8;
constexpr int COUNT_BELOW = 4;

double Brightness(uint32_t colour)
{
    return 0.299 * double((colour >> 16) & 0xFF) + 0.587 * double((colour >> 8) & 0xFF) + 0.114 * double(colour & 0xFF);
}

TEST_F(DataSet, TheCountOfEachSuperBonusInTheBarStandsOutFromItsPictureInEachLanguage)
{
    const char* folder = std::getenv("MORAVEL_WAY_SCREENS");
    for (const char* language : {"EN", "DE"})
    {
        SCOPED_TRACE(language);
        // The bar holding each bonus once, then with the counts: the same field under it.
        CFieldScreen screen(Folder(), language, 2, 4);
        ASSERT_TRUE(screen.IsReady());
        std::vector<int> more;
        for (size_t k = 0; k < HELD.size(); ++k)
            more.push_back(HELD[k] - 1);
        screen.State().CreateSuperBonuses(std::vector<int>(HELD.size(), 1));
        const std::vector<uint32_t> once = screen.Draw(CFieldScreen::BAR);
        screen.State().CreateSuperBonuses(more);
        const std::vector<uint32_t> counted = screen.Draw(CFieldScreen::BAR);
        CFieldScreen::Keep(folder ? folder : "", std::string("bar-counts-") + language, counted);
        // Where the bar keeps them.
        std::vector<Engine::Geometry::CRect> slots(HELD.size());
        for (size_t k = 0; k < HELD.size(); ++k)
            screen.State().GetBonusButtonRect(slots[k], SUPER_BONUS_SLOT + int(k), false);
        const auto inSlot = [&](int x, int y) {
            return std::any_of(slots.begin(), slots.end(), [&](const Engine::Geometry::CRect& slot) {
                return x >= slot.left && x < slot.right && y >= slot.top && y < slot.bottom + COUNT_BELOW;
            });
        };
        const auto at = [&](int x, int y) { return counted[size_t(y) * ShippedField::SCREEN_WIDTH + size_t(x)]; };

        // The counts' letters: the light pixels of those the counts change.
        std::set<std::pair<int, int>> letters;
        for (int y = 0; y < ShippedField::SCREEN_HEIGHT; ++y)
            for (int x = 0; x < ShippedField::SCREEN_WIDTH; ++x)
            {
                const size_t i = size_t(y) * ShippedField::SCREEN_WIDTH + size_t(x);
                if (inSlot(x, y) && Tests::ChannelDistance(once[i], counted[i]) > CHANGED &&
                    Brightness(counted[i]) >= LETTER)
                    letters.insert({x, y});
            }
        ASSERT_GE(letters.size(), 3u * 8u) << "no counts of light letters over the bar";
        int faint = 0;
        std::string where;
        for (const auto& [x, y] : letters)
        {
            bool standsOut = true;
            for (const auto& [dx, dy] : {std::pair(1, 0), std::pair(-1, 0), std::pair(0, 1), std::pair(0, -1)})
                standsOut = standsOut && (letters.count({x + dx, y + dy}) ||
                                          Brightness(at(x, y)) - Brightness(at(x + dx, y + dy)) >= STANDS_OUT);
            if (!standsOut && ++faint <= 5)
                where += " (" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
        EXPECT_EQ(faint, 0) << faint << " of the " << letters.size()
                            << " light pixels of the counts' letters hardly stand out from a pixel next to them, as at"
                            << where;
    }
}

} // namespace
