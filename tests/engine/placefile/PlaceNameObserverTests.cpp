// A place file tells the name observer of each layer and object it is asked for, with its path and
// the object's layer, found or not.

#include "PlaceFileTestSupport.h"

#include "tests/support/NameRecorder.h"

#include <gtest/gtest.h>

namespace
{

using namespace PlaceFileTest;

class PlaceNames : public CPlaceFileFixture
{
};

TEST_F(PlaceNames, LayersAndObjectsAskedForAreToldWithTheFileAndTheLayer)
{
    WriteData("place/menu.place", WritePlace("layer back\nobject point back_front\nlayer front\nobject point p\n"));
    ref_ptr<CPlaceFile> file = Load("place/menu.place");
    ASSERT_TRUE(file);
    Tests::CNameRecorder recorder;
    EXPECT_NE(file->GetLayer("front").FindObject("P"), nullptr);
    EXPECT_EQ(file->FindLayer("absent"), nullptr);
    EXPECT_EQ(file->FindLayer("front")->FindObject("missing"), nullptr);
    EXPECT_NE(&file->GetLayer("back").GetObject("back_front"), nullptr);
    EXPECT_NE(&file->GetBackFrontObject(), nullptr);
    // Find answers null and is told as a probe; Get needs the name.
    EXPECT_EQ(
        recorder.Take(),
        (std::vector<std::string>{"layer place/menu.place front", "layer? place/menu.place front",
                                  "object? place/menu.place front/P", "layer? place/menu.place absent",
                                  "layer? place/menu.place front", "object? place/menu.place front/missing",
                                  "layer place/menu.place back", "layer? place/menu.place back",
                                  "object place/menu.place back/back_front", "object? place/menu.place back/back_front",
                                  "layer place/menu.place back", "object place/menu.place back/back_front",
                                  "layer? place/menu.place back", "object? place/menu.place back/back_front"}));
}

} // namespace
