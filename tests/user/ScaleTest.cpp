// Which whole factor real windows are shown at, from the settings a desktop leaves behind.
#include <gtest/gtest.h>

#include "display/Scale.h"

namespace {

TEST(ScaleTest, OurVariableThenGdkScaleThenXftDpiRoundedDownWithinBounds) {
    struct Case {
        const char* lq;
        const char* gdk;
        double dpi;
        int want;
    };
    const Case cases[] = {
        {nullptr, nullptr, 0, 1},    // nothing said
        {nullptr, nullptr, 96, 1},   {nullptr, nullptr, 144, 1},  // 1.5 is not a whole factor
        {nullptr, nullptr, 192, 2},  {nullptr, nullptr, 288, 3},
        {nullptr, nullptr, 72, 1},   {nullptr, nullptr, 1e9, 8},
        {nullptr, "2", 96, 2},       {nullptr, "2", 0, 2},
        {"3", "2", 192, 3},          {"1", "2", 192, 1},          // ours says 1: stays 1
        {"2.9", nullptr, 0, 2},      {"", "2", 0, 2},
        {"0", "2", 0, 2},            {"-2", nullptr, 192, 2},     // unusable: the next one counts
        {"two", nullptr, 0, 1},      {"nan", "inf", 0, 1},
        {"1e300", nullptr, 0, 8},    {"100", nullptr, 0, 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(display::ChooseScale(c.lq, c.gdk, c.dpi), c.want)
            << "LQ_SCALE=" << (c.lq ? c.lq : "(unset)") << " GDK_SCALE=" << (c.gdk ? c.gdk : "(unset)")
            << " Xft.dpi=" << c.dpi;
    }
}

TEST(ScaleTest, XftDpiIsReadFromTheResourceText) {
    EXPECT_EQ(display::XftDpiFromResources("Xft.dpi:\t192\n"), 192);
    EXPECT_EQ(display::XftDpiFromResources("*customization:\t-color\nXft.antialias:\t1\nXft.dpi:\t144.5\n"),
              144.5);
    EXPECT_EQ(display::XftDpiFromResources("Xft.dpi:96"), 96);
    EXPECT_EQ(display::XftDpiFromResources(""), 0);
    EXPECT_EQ(display::XftDpiFromResources("Xft.dpi:\tmany\n"), 0);
    EXPECT_EQ(display::XftDpiFromResources("Xft.dpi:\t-5\n"), 0);
    // Another program's resource of the same name is not the screen's.
    EXPECT_EQ(display::XftDpiFromResources("Foo.Xft.dpi:\t192\n"), 0);
}

}  // namespace
