// Forms from outside may hold any 32-bit position or size. Conversions and the form's own
// geometry arithmetic saturate at the int range instead of overflowing (the sanitizer build
// traps an overflow), and the form still shows and unloads.
#include <climits>

#include "FormsTestSupport.h"
#include "forms/Line.h"
#include "forms/Units.h"

namespace formstest {
namespace {

TEST(Units, ConversionsSaturateAtTheIntRange) {
    EXPECT_EQ(forms::TwipsToPixels(INT_MAX), 143165576);
    EXPECT_EQ(forms::TwipsToPixels(INT_MIN), -143165577);
    EXPECT_EQ(forms::TwipsToPixels(-360), -24);
    EXPECT_EQ(forms::PixelsToTwips(INT_MAX / 15 + 1), INT_MAX);
    EXPECT_EQ(forms::PixelsToTwips(INT_MIN / 15 - 1), INT_MIN);
    EXPECT_EQ(forms::PixelsToTwips(-24), -360);
}

TEST_F(FormsTest, ExtremeFormGeometryIsClampedNotOverflowed) {
    const char* texts[] = {
        "Form f { ClientWidth = 2147483647  ClientHeight = 2147483647 }",
        "Form f { Width = 0x8000000F  Height = 0x8000000F }",
        "Form f { Width = 2147483647  Height = 2147483647 }",
        "Form f { Left = -2147483648  Top = 2147483647  Width = 4800 }",
        "Form f { Left = 2147483647  Top = -2147483648  ClientWidth = -2147483648 }",
    };
    for (const char* text : texts) {
        forms::Form f(forms::Form::FromText{text});
        EXPECT_TRUE(f.LoadError().Ok()) << text << ": " << f.LoadError().Description();
        EXPECT_GE(f.ClientWidth(), 0) << text;
        EXPECT_GE(f.ClientHeight(), 0) << text;
        f.SetWidth(INT_MIN);
        EXPECT_EQ(f.ClientWidth(), 0) << text;
        f.SetHeight(INT_MAX);
        f.Move(INT_MAX, INT_MIN, INT_MAX, INT_MAX);
        EXPECT_GE(f.Width(), f.ClientWidth()) << text;
        f.Show();
        f.Unload();
    }
    ExpectNothingLeft();
}

// A line's box is its ends' bounding box grown by the pen: worked out in 64 bits, it stops at
// the int range, and the line still paints.
TEST_F(FormsTest, LineBoxesAtTheEndsOfTheIntRangeSaturate) {
    struct Case {
        const char* line;
        int left, top, width, height;
    };
    const Case cases[] = {
        {"X1 = -2147483648", INT_MIN, -15, INT_MAX, 45},
        {"X1 = -1  X2 = 2147483647", -16, -15, INT_MAX, 45},
        {"Y1 = 2147483647  BorderWidth = 8192", -122880, -122880, 245775, INT_MAX},
        {"X1 = 2147483647  Y1 = -2147483648  X2 = -2147483648  BorderWidth = 300", INT_MIN,
         INT_MIN, INT_MAX, INT_MAX},
    };
    for (const Case& c : cases) {
        const std::string text = std::string("Form f { ClientWidth = 4800 ClientHeight = 3600 "
                                             "Line l { ") + c.line + " } }";
        forms::Form f(forms::Form::FromText{text});
        ASSERT_TRUE(f.LoadError().Ok()) << c.line << ": " << f.LoadError().Description();
        const forms::Line* line = f.Get<forms::Line>("l");
        EXPECT_EQ(line->Left(), c.left) << c.line;
        EXPECT_EQ(line->Top(), c.top) << c.line;
        EXPECT_EQ(line->Width(), c.width) << c.line;
        EXPECT_EQ(line->Height(), c.height) << c.line;
        f.Show();
        user::PumpPending();
        f.Unload();
    }
    ExpectNothingLeft();
}

}  // namespace
}  // namespace formstest
