/*
 * Tests the form-file text format. ParseFormFile turns text into a tree of FormNode values, each
 * with a kind, name, optional progId, ordered properties, children and a source line. On failure
 * it returns kErrBadFileFormat with a description that starts with the line and column, and
 * WriteFormFile turns a tree back into text. The tests cover literal typing and suffixes, and
 * round trips that must give back both the same tree and the same text. They also cover case-blind
 * duplicate keys and the FormFileLimits sizes. The last two tests check how the core Variant
 * values stored in the tree convert.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <string>

#include "forms/Form.h"
#include "forms/FormFile.h"

namespace {
using namespace std::string_literals;
using forms::FormNode;
using forms::ParseFormFile;
using core::Variant;
using core::VarType;

// The sample holds a comment line, hex and decimal literals, a nested frame, a negative value and
// an escaped string. It also has a Control with a quoted class string, nested menus, and two
// properties on one line separated by ';'.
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
    // There are six properties; the frame, the controls and the menu are children, not properties.
    ASSERT_EQ(form.properties.size(), 6u);
    EXPECT_EQ(form.properties[0].first, "Caption");
    EXPECT_EQ(*form.Find("caption"), Variant("Options"));  // names match without regard to case
    // A hex literal becomes a colour, not an integer.
    EXPECT_EQ(*form.Find("BackColor"), Variant(core::OleColor(0x8000000Fu)));  // hex: a colour
    EXPECT_EQ(*form.Find("FontSize"), Variant(8.25));
    EXPECT_EQ(*form.Find("ShowInTaskbar"), Variant(false));

    ASSERT_EQ(form.children.size(), 4u);
    const FormNode& frame = form.children[0];
    EXPECT_EQ(frame.kind, "Frame");
    // 120 fits in 16 bits, so it is stored as int16.
    EXPECT_EQ(*frame.Find("Top"), Variant(std::int16_t{120}));  // typed as literals are
    ASSERT_EQ(frame.children.size(), 2u);
    EXPECT_EQ(frame.children[0].name, "optfavourite");
    EXPECT_EQ(*frame.children[1].Find("Text"), Variant("tab\there \"quoted\" back\\slash"));
    EXPECT_EQ(*form.children[1].Find("Left"), Variant(std::int16_t{-240}));
    // The quoted string after a Control's name is kept as its progId.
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
    core::ByteArray blob;
    // i * 7 wraps in the byte cast, so the 300 bytes take many different values, and the blob is
    // long enough to wrap when written.
    for (int i = 0; i < 300; ++i) blob.push_back(static_cast<std::uint8_t>(i * 7));
    form.Set("Icon", Variant(blob));
    form.Set("Tag", Variant("line\r\nbell\x07 caf\xC3\xA9 \xE2\x82\xAC"));
    // The extreme and inexact doubles need enough digits when written to read back equal.
    form.Set("Big", Variant(static_cast<double>(std::numeric_limits<std::int64_t>::min())));
    form.Set("Long", Variant(std::numeric_limits<std::int32_t>::min()));
    form.Set("Tiny", Variant(0.1));
    form.Set("Huge", Variant(1e300));
    form.Set("Precise", Variant(0.25999999999999990));
    form.Set("Empty", Variant(core::ByteArray{}));
    const std::string text = forms::WriteFormFile(form);
    auto again = ParseFormFile(text);
    ASSERT_TRUE(again.Ok()) << again.GetError().Description() << "\n" << text;
    // Both the tree and a second write must match, so writing has to be stable, not just readable.
    EXPECT_EQ(*again, form);
    EXPECT_EQ(forms::WriteFormFile(*again), text);
    EXPECT_EQ(again->Find("BackColor")->Type(), VarType::Color);
}

TEST(FormFile, RejectsCorruptTextWithALineAndColumn) {
    struct Case {
        std::string text;
        const char* where;  // expected start of the message
    };
    // The s suffix builds std::string literals, so the "Form f\0" case keeps its embedded NUL. The
    // expected columns fall on or just past the offending text, depending on where each reader
    // stops. For example, the second "Left" in the duplicate case starts at column 19.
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
    // Every failure uses the one error number. Only the start of the description is compared.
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
    // A hundred thousand unclosed frames must be refused with the nesting message, not followed.
    for (int i = 0; i < 100000; ++i) deep += "Frame f {";
    auto parsed = ParseFormFile(deep);
    ASSERT_FALSE(parsed.Ok());
    EXPECT_NE(parsed.GetError().Description().find("nested too deeply"), std::string::npos);

    forms::FormFileLimits limits;
    // A form holding 20 labels has 21 nodes, which is over the limit of 10.
    limits.maxNodes = 10;
    std::string many = "Form f {";
    for (int i = 0; i < 20; ++i) many += " Label l" + std::to_string(i) + " { }";
    many += "}";
    parsed = ParseFormFile(many, limits);
    ASSERT_FALSE(parsed.Ok());
    EXPECT_NE(parsed.GetError().Description().find("too many controls"), std::string::npos);

    limits = {};
    // The input is longer than 16 bytes, so it is refused.
    limits.maxBytes = 16;
    EXPECT_FALSE(ParseFormFile("Form f { Caption = \"long enough\" }", limits).Ok());

    const std::string longName = "Form " + std::string(300, 'n') + " { }";
    // A 300-character name is refused under the default limits.
    EXPECT_FALSE(ParseFormFile(longName).Ok());
}

TEST(FormFile, RepeatedKeysAreFoundWhateverTheirCaseAndPlace) {
    struct Case {
        std::string text;
        const char* where;
    };
    // The position reported is the repeated key's. The cases are a case-only difference, a repeat
    // after other keys, a repeat after a child node whose own Left does not count, and a dotted
    // name.
    const Case cases[] = {
        {"Form f { Caption = 1 caption = 2 }"s, "line 1, column 22"},
        {"Form f { A = 1 B = 2 C = 3 b = 4 }"s, "line 1, column 28"},
        {"Form f { Label l { Left = 1 } Left = 2 LEFT = 3 }"s, "line 1, column 40"},
        {"Form f { Object.Tag = 1 object.tag = 2 }"s, "line 1, column 25"},
    };
    for (const Case& c : cases) {
        auto parsed = ParseFormFile(c.text);
        ASSERT_FALSE(parsed.Ok()) << c.text;
        EXPECT_EQ(parsed.GetError().Description().rfind(c.where, 0), 0u)
            << "text: " << c.text << "\nmessage: " << parsed.GetError().Description();
        EXPECT_NE(parsed.GetError().Description().find("given twice"), std::string::npos);
    }
    // The same key on different nodes, and keys that differ only past a common start, are fine.
    EXPECT_TRUE(ParseFormFile("Form f { Left = 1 Label l { Left = 2 } Frame g { Left = 3 } }").Ok());
    EXPECT_TRUE(ParseFormFile("Form f { Tag = 1 Tag2 = 2 Ta = 3 Object.Tag = 4 }").Ok());
}

// Every property is checked against the node's earlier keys; that check must not walk them.
TEST(FormFile, TheMostPropertiesANodeMayHoldLoadInSeconds) {
    // n is the default per-node property limit, so this is the largest property list a node may
    // hold. Both parsing and building the Form are timed.
    const std::size_t n = forms::FormFileLimits{}.maxProperties;
    std::string text = "Form f {\n Label l {\n";
    for (std::size_t i = 0; i < n; ++i) text += "  Unknown" + std::to_string(i) + " = 1\n";
    text += " }\n}\n";
    const auto start = std::chrono::steady_clock::now();
    auto parsed = ParseFormFile(text);
    forms::Form form(forms::Form::FromText{text});
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(parsed.Ok()) << parsed.GetError().Description();
    ASSERT_EQ(parsed->children.at(0).properties.size(), n);
    // The Form's load error naming Unknown0 shows the form's loading reports unknown properties by
    // name.
    EXPECT_NE(form.LoadError().Description().find("Unknown0"), std::string::npos);
    // Linear, this is well under a second; the walk took over a minute.
    EXPECT_LT(seconds, 20.0);
}

TEST(FormFile, AcceptsByteOrderMarkCommentsAndSemicolons) {
    // A leading UTF-8 byte order mark, '#' comments running to the end of the line, and ';'
    // between properties are all skipped.
    auto parsed = ParseFormFile("\xEF\xBB\xBF# head\nForm f { A = 1; B = true # note\n C = -2.5 }\n");
    ASSERT_TRUE(parsed.Ok()) << parsed.GetError().Description();
    EXPECT_EQ(*parsed->Find("B"), Variant(true));
    EXPECT_EQ(*parsed->Find("C"), Variant(-2.5));
}


// A form file's values are Variants and convert as the host assigns values.
TEST(FormFileValues, ConvertAsTheHostAssignsValues) {
    // True converts to -1, and halves round to even. Strings must be whole numbers, so "4x" fails.
    EXPECT_EQ(*Variant(true).ToInt32(), -1);
    EXPECT_EQ(*Variant(2.5).ToInt32(), 2);  // half to even
    EXPECT_EQ(*Variant(3.5).ToInt32(), 4);
    EXPECT_EQ(*Variant("-42").ToInt32(), -42);
    EXPECT_FALSE(Variant("4x").ToInt32());
    EXPECT_FALSE(*Variant(std::int16_t{0}).ToBool());
    EXPECT_TRUE(*Variant("True").ToBool());
    // An empty byte array has no string form. A colour keeps its bit pattern as int32. 2^40 does
    // not fit an int32, so that conversion fails.
    EXPECT_FALSE(Variant(core::ByteArray{}).ToString());
    EXPECT_EQ(static_cast<std::uint32_t>(*Variant(core::OleColor(0x80000012u)).ToInt32()),
              0x80000012u);  // colours keep their bits
    EXPECT_FALSE(Variant(static_cast<double>(std::int64_t{1} << 40)).ToInt32());
}

// Numbers are typed as literals are, unless a suffix says otherwise; a property that declares
// a type converts them when set.
TEST(FormFileValues, NumbersAreTypedAsLiteralsOrByTheirSuffix) {
    // Unsuffixed integers take the first of int16, int32 or double that holds them, and hex gives
    // a colour. & forces int32, % int16 and ! single. Hex with % or & keeps its bits, so 0xFFFF%
    // is -1 and 0x8000000F& is -2147483633.
    const struct {
        const char* literal;
        Variant expected;
    } cases[] = {
        {"5", Variant(std::int16_t{5})},
        {"-32768", Variant(std::int16_t{-32768})},
        {"32768", Variant(std::int32_t{32768})},
        {"-2147483648", Variant(std::int32_t{INT32_MIN})},
        {"2147483648", Variant(2147483648.0)},
        {"0xFF", Variant(core::OleColor(0xFFu))},
        {"2.5", Variant(2.5)},
        {"5&", Variant(std::int32_t{5})},
        {"5%", Variant(std::int16_t{5})},
        {"5!", Variant(5.0f)},
        {"0.1!", Variant(0.1f)},
        {"0xFFFF%", Variant(std::int16_t{-1})},
        {"0x8000000F&", Variant(std::int32_t{-2147483633})},
    };
    for (const auto& c : cases) {
        auto parsed = ParseFormFile("Form f { V = " + std::string(c.literal) + " }");
        ASSERT_TRUE(parsed.Ok()) << c.literal << ": " << parsed.GetError().Description();
        EXPECT_EQ(*parsed->Find("V"), c.expected) << c.literal;
    }
    // The bad literals are values too big for their suffix, fractions with an integer suffix, hex
    // with !, and text after a suffix.
    for (const char* bad : {"32768%", "2147483648&", "2.5&", "2.5%", "0x10000%", "0xFF!", "5&x"}) {
        auto parsed = ParseFormFile("Form f { V = " + std::string(bad) + " }");
        ASSERT_FALSE(parsed.Ok()) << bad;
        EXPECT_EQ(parsed.GetError().Number(), forms::kErrBadFileFormat);
    }
}

}  // namespace
