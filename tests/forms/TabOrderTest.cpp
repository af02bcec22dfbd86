#include <gtest/gtest.h>

#include <vector>

#include "forms/TabOrder.h"
#include "forms/Units.h"

namespace {
using forms::TabEntry;

// The options window: Frame1 (0), optfavourite (1, in Frame1), optdesk (2, on the window),
// optuser (3, in Frame1), txtUserpath (4), cmdaboutok (5). Listed out of tab order on purpose.
struct Options {
    enum { kFrame, kUser, kDesk, kFav, kText, kOk };
    std::vector<TabEntry> e{
        {0, false, -1, false},  // Frame1: takes no focus
        {3, true, 1, false},    // optuser, group Frame1
        {2, true, 0, false},    // optdesk, group window
        {1, true, 1, false},    // optfavourite, group Frame1
        {4, false, -1, false},  // txtUserpath, disabled at start
        {5, true, -1, false},   // cmdaboutok
    };
};

TEST(TabOrder, OptionGroupsAreOneStopEachAndFollowTheSelection) {
    Options o;
    // No option selected: the first of each group in tab order is its stop.
    EXPECT_EQ(forms::TabSequence(o.e), (std::vector<int>{Options::kFav, Options::kDesk, Options::kOk}));
    o.e[Options::kUser].optionValue = true;
    o.e[Options::kText].focusable = true;
    EXPECT_EQ(forms::TabSequence(o.e),
              (std::vector<int>{Options::kDesk, Options::kUser, Options::kText, Options::kOk}));
}

TEST(TabOrder, NextAndPreviousWrapAndStartFromAnyControl) {
    Options o;
    o.e[Options::kText].focusable = true;
    struct Case {
        int from;
        bool forward;
        int to;
    };
    const Case cases[] = {
        {-1, true, Options::kFav},           {-1, false, Options::kOk},
        {Options::kFav, true, Options::kDesk}, {Options::kDesk, true, Options::kText},  // skips optuser
        {Options::kOk, true, Options::kFav},   {Options::kFav, false, Options::kOk},
        {Options::kText, false, Options::kDesk},
        // An unselected member that has the focus leaves its group, never lands in it again.
        {Options::kUser, false, Options::kDesk}, {Options::kUser, true, Options::kText},
        // The frame is no stop; its access key moves on to the next control.
        {Options::kFrame, true, Options::kFav},
    };
    for (const Case& c : cases)
        EXPECT_EQ(forms::NextTabStop(o.e, c.from, c.forward), c.to)
            << "from " << c.from << (c.forward ? " forward" : " back");
}

TEST(TabOrder, NothingFocusable) {
    std::vector<TabEntry> e{{0, false, -1, false}, {1, false, 2, true}};
    EXPECT_TRUE(forms::TabSequence(e).empty());
    EXPECT_EQ(forms::NextTabStop(e, 0, true), -1);
    EXPECT_EQ(forms::NextTabStop({}, -1, true), -1);
}

TEST(Units, TwipsPixelsAndPoints) {
    struct Case {
        int twips;
        int pixels;
    };
    const Case cases[] = {{0, 0}, {15, 1}, {255, 17}, {3255, 217}, {-360, -24}, {7, 0}, {8, 1}, {-8, -1}};
    for (const Case& c : cases) EXPECT_EQ(forms::TwipsToPixels(c.twips), c.pixels) << c.twips;
    EXPECT_EQ(forms::PixelsToTwips(17), 255);
    EXPECT_EQ(forms::PointsToFontHeight(8.25), -11);
    EXPECT_EQ(forms::PointsToFontHeight(9), -12);
    EXPECT_EQ(forms::PointsToFontHeight(12), -16);
}

}  // namespace
