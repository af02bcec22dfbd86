#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "forms/FormFile.h"

namespace {
using namespace std::string_literals;
using forms::FormNode;
using forms::ParseFormFile;
using forms::Value;

constexpr const char* kOptions = R"(# The options window
Form frmOptions {
    Caption = "Options"
    BorderStyle = 2
    ClientWidth = 3255
    BackColor = 0x8000000F
    FontSize = 8.25
    ShowInTaskbar = false
    Frame Frame1 {
        Caption = "Default path"
        Left = 120; Top = 120
        OptionButton optfavourite { Caption = "Favourites Folder"  TabIndex = 1 }
        TextBox txtUserpath { Enabled = false  Text = "tab\there \"quoted\" back\\slash" }
    }
    OptionButton optdesk { Left = -240 }
    Control FlatBttn1 "HalcyrixFlatBttn.FlatBttn" { Caption = "Save" }
    Menu mnuurl {
        Caption = "URL"
        Menu mnuedit { Caption = "Edit" }
    }
}
)";

TEST(FormFile, ReadsNodesPropertiesAndNestingInOrder) {
    auto parsed = ParseFormFile(kOptions);
    ASSERT_TRUE(parsed.Ok()) << parsed.GetError().Description();
    const FormNode& form = *parsed;
    EXPECT_EQ(form.kind, "Form");
    EXPECT_EQ(form.name, "frmOptions");
    ASSERT_EQ(form.properties.size(), 6u);
    EXPECT_EQ(form.properties[0].first, "Caption");
    EXPECT_EQ(*form.Find("caption"), Value("Options"));  // names match without regard to case
    EXPECT_EQ(*form.Find("BackColor"), Value::Hex(0x8000000F));
    EXPECT_TRUE(form.Find("BackColor")->IsHex());
    EXPECT_EQ(*form.Find("FontSize"), Value(8.25));
    EXPECT_EQ(*form.Find("ShowInTaskbar"), Value(false));

    ASSERT_EQ(form.children.size(), 4u);
    const FormNode& frame = form.children[0];
    EXPECT_EQ(frame.kind, "Frame");
    EXPECT_EQ(*frame.Find("Top"), Value(120));
    ASSERT_EQ(frame.children.size(), 2u);
    EXPECT_EQ(frame.children[0].name, "optfavourite");
    EXPECT_EQ(*frame.children[1].Find("Text"), Value("tab\there \"quoted\" back\\slash"));
    EXPECT_EQ(*form.children[1].Find("Left"), Value(-240));
    EXPECT_EQ(form.children[2].progId, "HalcyrixFlatBttn.FlatBttn");
    EXPECT_EQ(form.children[3].children[0].name, "mnuedit");
    EXPECT_EQ(form.children[3].line, 17);
}

TEST(FormFile, WritesWhatItReadsBack) {
    auto parsed = ParseFormFile(kOptions);
    ASSERT_TRUE(parsed.Ok());
    FormNode form = *parsed;
    // Values the sample does not hold: a blob long enough to wrap, control characters,
    // non-ASCII text, extreme numbers.
    forms::Blob blob;
    for (int i = 0; i < 300; ++i) blob.bytes.push_back(static_cast<std::uint8_t>(i * 7));
    form.Set("Icon", Value(blob));
    form.Set("Tag", Value("line\r\nbell\x07 caf\xC3\xA9 \xE2\x82\xAC"));
    form.Set("Big", Value(std::numeric_limits<std::int64_t>::min()));
    form.Set("Tiny", Value(0.1));
    form.Set("Huge", Value(1e300));
    form.Set("Precise", Value(0.25999999999999990));
    form.Set("Empty", Value(forms::Blob{}));
    const std::string text = forms::WriteFormFile(form);
    auto again = ParseFormFile(text);
    ASSERT_TRUE(again.Ok()) << again.GetError().Description() << "\n" << text;
    EXPECT_EQ(*again, form);
    EXPECT_EQ(forms::WriteFormFile(*again), text);
    EXPECT_TRUE(again->Find("BackColor")->IsHex());
}

TEST(FormFile, RejectsCorruptTextWithALineAndColumn) {
    struct Case {
        std::string text;
        const char* where;  // expected start of the message
    };
    const Case cases[] = {
        {""s, "line 1, column 1"},
        {"Form"s, "line 1, column 5"},
        {"Form f"s, "line 1, column 7"},
        {"Form f {"s, "line 1, column 9"},
        {"Form f {\n  Caption = \n}"s, "line 3, column 1"},
        {"Form f { Caption = \"open }"s, "line 1, column 27"},
        {"Form f { Caption = \"two\nlines\" }"s, "line 1, column 24"},
        {"Form f { Caption = \"bad \\q\" }"s, "line 1, column 25"},
        {"Form f { Caption = \"\\x4\" }"s, "line 1, column 21"},
        {"Form f { Caption = \"\\x00\" }"s, "line 1, column 21"},
        {"Form f { Left = 12abc }"s, "line 1, column 19"},
        {"Form f { Left = 99999999999999999999 }"s, "line 1, column 17"},
        {"Form f { Left = 1. }"s, "line 1, column 19"},
        {"Form f { Left = - }"s, "line 1, column 17"},
        {"Form f { Color = 0x }"s, "line 1, column 18"},
        {"Form f { Color = 0x123456789 }"s, "line 1, column 29"},
        {"Form f { Left = maybe }"s, "line 1, column 22"},
        {"Form f { Icon = base64(AAAA) }"s, "line 1, column 24"},
        {"Form f { Icon = base64(\"A===\") }"s, "line 1, column 31"},
        {"Form f { Icon = base64(\"AAAA\" }"s, "line 1, column 31"},
        {"Form f { Left = 1 Left = 2 }"s, "line 1, column 19"},
        {"Form f { } extra"s, "line 1, column 12"},
        {"Form f { = 3 }"s, "line 1, column 10"},
        {"Form f { 3 = 3 }"s, "line 1, column 10"},
        {"Form f { Caption = \"\xC3\" }"s, "line 1, column 23"},     // truncated UTF-8
        {"Form f { Caption = \"\xC0\xAF\" }"s, "line 1, column 24"},  // overlong
        {"Form f { Caption = \"\xED\xA0\x80\" }"s, "line 1, column 25"},  // surrogate
        {"Form f\0 { }"s, "line 1, column 7"},
        {"Form f { TextBox { } }"s, "line 1, column 18"},
        {"{ }"s, "line 1, column 1"},
    };
    for (const Case& c : cases) {
        auto parsed = ParseFormFile(c.text);
        ASSERT_FALSE(parsed.Ok()) << c.text;
        EXPECT_EQ(parsed.GetError().Number(), forms::kErrBadFileFormat);
        EXPECT_EQ(parsed.GetError().Description().rfind(c.where, 0), 0u)
            << "text: " << c.text << "\nmessage: " << parsed.GetError().Description();
    }
}

TEST(FormFile, HostileSizesAreRefusedNotFollowed) {
    // Nesting far beyond the limit fails cleanly instead of exhausting the stack.
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "Frame f {";
    auto parsed = ParseFormFile(deep);
    ASSERT_FALSE(parsed.Ok());
    EXPECT_NE(parsed.GetError().Description().find("nested too deeply"), std::string::npos);

    forms::FormFileLimits limits;
    limits.maxNodes = 10;
    std::string many = "Form f {";
    for (int i = 0; i < 20; ++i) many += " Label l" + std::to_string(i) + " { }";
    many += "}";
    parsed = ParseFormFile(many, limits);
    ASSERT_FALSE(parsed.Ok());
    EXPECT_NE(parsed.GetError().Description().find("too many controls"), std::string::npos);

    limits = {};
    limits.maxBytes = 16;
    EXPECT_FALSE(ParseFormFile("Form f { Caption = \"long enough\" }", limits).Ok());

    const std::string longName = "Form " + std::string(300, 'n') + " { }";
    EXPECT_FALSE(ParseFormFile(longName).Ok());
}

TEST(FormFile, AcceptsByteOrderMarkCommentsAndSemicolons) {
    auto parsed = ParseFormFile("\xEF\xBB\xBF# head\nForm f { A = 1; B = true # note\n C = -2.5 }\n");
    ASSERT_TRUE(parsed.Ok()) << parsed.GetError().Description();
    EXPECT_EQ(*parsed->Find("B"), Value(true));
    EXPECT_EQ(*parsed->Find("C"), Value(-2.5));
}


TEST(Value, ConvertsAsTheHostAssignsValues) {
    std::int64_t i = 0;
    bool b = false;
    std::string s;
    int i32 = 0;
    EXPECT_TRUE(Value(true).ToInt(&i));
    EXPECT_EQ(i, -1);
    EXPECT_TRUE(Value(2.5).ToInt(&i));
    EXPECT_EQ(i, 2);  // half to even
    EXPECT_TRUE(Value(3.5).ToInt(&i));
    EXPECT_EQ(i, 4);
    EXPECT_TRUE(Value("-42").ToInt(&i));
    EXPECT_EQ(i, -42);
    EXPECT_FALSE(Value("4x").ToInt(&i));
    EXPECT_TRUE(Value(0).ToBool(&b));
    EXPECT_FALSE(b);
    EXPECT_TRUE(Value("True").ToBool(&b));
    EXPECT_TRUE(b);
    EXPECT_FALSE(Value(forms::Blob{}).ToString(&s));
    EXPECT_TRUE(Value::Hex(0x80000012).ToInt32(&i32));  // colours keep their bits
    EXPECT_EQ(static_cast<std::uint32_t>(i32), 0x80000012u);
    EXPECT_FALSE(Value(std::int64_t{1} << 40).ToInt32(&i32));
}

}  // namespace
