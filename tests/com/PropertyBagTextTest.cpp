/*
 * Checks the text form of PropertyBag: ToText writes one "key = value" line per entry, with
 * suffixes or wrappers marking each value's type, and FromText parses that form back, along with
 * hand-written text that has comments and other line ends. Pictures are written either inline or
 * through a BlobStore that stores their bytes and returns a reference string, which reading then
 * resolves with the same store. Corrupt input is refused with kErrInvalidFileFormat and a message
 * naming the line it is on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "TestPictures.h"
#include "gdi/Gdi.h"
#include "ole/Picture.h"
#include "ole/PropertyBag.h"

namespace {

using core::OleColor;
using core::Variant;
using ole::PropertyBag;

// Keeps blobs in memory under references "blob0", "blob1", ...
class MemoryBlobs : public ole::BlobStore {
  public:
    // Each reference is "blob" plus the number of blobs held before the insert, so the first is
    // "blob0"; nothing is ever removed, so names do not repeat.
    core::Result<std::string> Put(std::span<const std::uint8_t> bytes) override {
        const std::string ref = "blob" + std::to_string(blobs_.size());
        blobs_[ref] = core::ByteArray(bytes.begin(), bytes.end());
        return ref;
    }
    // An unknown reference fails with kErrFileNotFound; FromText reports that failure with the
    // line that held the reference.
    core::Result<core::ByteArray> Get(std::string_view ref) const override {
        const auto it = blobs_.find(std::string(ref));
        if (it == blobs_.end()) return core::HostError(core::kErrFileNotFound);
        return it->second;
    }
    std::size_t Count() const { return blobs_.size(); }

  private:
    std::map<std::string, core::ByteArray> blobs_;
};

// Builds a bag holding one entry of every value kind, with edge values: both ends of the 16-bit
// range, the 32-bit minimum, the smallest subnormal and largest finite double, negative zero,
// quotes, escapes, control characters and a NUL, invalid UTF-8 and an empty byte array.
PropertyBag EveryKind() {
    PropertyBag bag;
    const std::vector<std::pair<const char*, Variant>> values = {
        {"Empty", Variant()},
        {"Null", Variant::Null()},
        {"Yes", true},
        {"No", false},
        {"Int16", std::int16_t{-32768}},
        {"Int16Max", std::int16_t{32767}},
        {"Int32", std::int32_t{-2147483647 - 1}},
        {"SmallLong", 0},
        {"Single", 0.1f},
        {"SingleBig", 3.4e38f},
        {"Double", 0.1},
        {"Whole", 2.0},
        {"NegZero", -0.0},
        {"Tiny", 5e-324},
        {"Huge", 1.7976931348623157e308},
        {"Text", "Say \"hi\"\\n\tnow\r\n"},
        {"Unicode", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"Controls", std::string("\x01\x7F\x00z", 4)},
        {"BadUtf8", std::string("\xC3(\xFF\xE2\x82", 5)},
        {"Hash", "# not a comment"},
        {"Color", OleColor(0x8000000Fu)},
        {"Black", OleColor(0)},
        {"Bytes", core::ByteArray{0, 1, 2, 253, 254, 255, 7}},
        {"NoBytes", core::ByteArray{}},
        {"Missing", Variant::Missing()},
        {"Nothing", Variant::Nothing()},
    };
    // WriteProperty returns an error value that is false on success, so EXPECT_FALSE means the
    // write worked.
    for (const auto& [key, value] : values) EXPECT_FALSE(bag.WriteProperty(key, value)) << key;
    return bag;
}

// Entries are compared by position, so a round trip must keep the order of writing as well as the
// keys.
void ExpectSameEntries(const PropertyBag& a, const PropertyBag& b) {
    ASSERT_EQ(a.Size(), b.Size());
    for (std::size_t i = 0; i < a.Size(); ++i) {
        const auto& x = a.Entries()[i];
        const auto& y = b.Entries()[i];
        SCOPED_TRACE(x.key);
        EXPECT_EQ(x.key, y.key);
        EXPECT_EQ(x.picture, y.picture);
        EXPECT_EQ(x.value.Type(), y.value.Type());
        // -0.0 == 0.0 holds for doubles, so the Variant equality below cannot tell them apart;
        // signbit can.
        if (x.value.Type() == core::VarType::Double) {
            // Compare bits: -0.0 must stay -0.0.
            EXPECT_EQ(std::signbit(*x.value.ToDouble()), std::signbit(*y.value.ToDouble()));
        }
        EXPECT_TRUE(x.value == y.value) << *x.value.ToString() << " vs " << *y.value.ToString();
    }
}

TEST(PropertyBagText, EveryKindOfValueSurvivesTheRoundTrip) {
    const PropertyBag bag = EveryKind();
    // Text is produced without a blob store, so any bytes are written inline.
    auto text = bag.ToText();
    ASSERT_TRUE(text.Ok()) << text.GetError().Description();
    auto back = PropertyBag::FromText(*text);
    ASSERT_TRUE(back.Ok()) << back.GetError().Description() << "\n" << *text;
    ExpectSameEntries(bag, *back);
    // Writing again gives the same text: one canonical form.
    EXPECT_EQ(*back->ToText(), *text);
}

TEST(PropertyBagText, IsOneReadableLinePerEntry) {
    PropertyBag bag;
    bag.WriteProperty("Caption", "Save \"all\"");
    bag.WriteProperty("Style", std::int16_t{2});
    bag.WriteProperty("Count", 70000);
    bag.WriteProperty("Ratio", 0.5f);
    bag.WriteProperty("Scale", 0.25);
    bag.WriteProperty("Whole", 3.0);
    bag.WriteProperty("BackColor", OleColor(0x8000000Fu));
    bag.WriteProperty("Enabled", true);
    bag.WriteProperty("Data", core::ByteArray{0, 1, 2});
    bag.WriteProperty("Tag", Variant::FromError(448));
    // Each kind carries its own mark: a bare integer is 16-bit, a trailing & marks 32-bit (70000
    // does not fit in 16 bits), ! marks a single, a double keeps its point (3.0, so it does not
    // read back as an integer), 0x marks a color, bytes() holds base64 (0, 1, 2 give "AAEC") and
    // error() holds the code.
    EXPECT_EQ(*bag.ToText(),
              "Caption = \"Save \\\"all\\\"\"\n"
              "Style = 2\n"
              "Count = 70000&\n"
              "Ratio = 0.5!\n"
              "Scale = 0.25\n"
              "Whole = 3.0\n"
              "BackColor = 0x8000000F\n"
              "Enabled = true\n"
              "Data = bytes(\"AAEC\")\n"
              "Tag = error(448)\n");
}

// The parser skips whole-line and trailing # comments and blank lines, accepts CRLF and LF,
// leading spaces or tabs, no spaces around =, lowercase hex, FALSE in capitals and a last line
// without a newline: six entries in all.
TEST(PropertyBagText, ReadsHandWrittenTextWithCommentsAndOtherLineEnds) {
    const char* text =
        "# flat button on the toolbar\r\n"
        "\r\n"
        "   style = 0\r\n"
        "caption=\"Save\"   # trailing comment\n"
        "\ttooltiptext = \"Save the shortcut\"\n"
        "textcolor = 0xff\n"
        "_extentx = 2117&\n"
        "Enabled = FALSE";  // no newline at the end
    auto bag = PropertyBag::FromText(text);
    ASSERT_TRUE(bag.Ok()) << bag.GetError().Description();
    EXPECT_EQ(bag->Size(), 6u);
    EXPECT_EQ(*bag->ReadProperty("Style"), Variant(std::int16_t{0}));
    EXPECT_EQ(*bag->ReadProperty("Caption"), Variant("Save"));
    EXPECT_EQ(*bag->ReadProperty("ToolTipText"), Variant("Save the shortcut"));
    // A hex literal reads back as an OleColor, not as an integer.
    EXPECT_EQ(*bag->ReadProperty("TextColor"), Variant(OleColor(0xFF)));
    EXPECT_EQ(*bag->ReadProperty("_ExtentX"), Variant(2117));
    EXPECT_EQ(*bag->ReadProperty("enabled"), Variant(false));
    // Empty text is a valid, empty bag.
    EXPECT_TRUE(PropertyBag::FromText("")->Entries().empty());
}

TEST(PropertyBagText, PicturesTravelInlineOrAsBlobs) {
    const gdi::LiveCounts before = gdi::Live();
    {
        auto picture = ole::Picture::Load(comtest::SolidBmp(4, 3, 0xFF0000));
        ASSERT_TRUE(picture.Ok());
        PropertyBag bag;
        ASSERT_FALSE(bag.WriteProperty("Picture", Variant(*picture)));
        ASSERT_FALSE(bag.WriteProperty("Caption", "x"));

        auto inlineText = bag.ToText();
        ASSERT_TRUE(inlineText.Ok());
        // Inline, the picture's bytes sit inside picture("...") on the entry's own line.
        EXPECT_EQ(inlineText->rfind("Picture = picture(\"Qk", 0), 0u) << *inlineText;

        MemoryBlobs blobs;
        // With a store, the bytes go to the store and the line holds only the reference; the
        // Caption line is unchanged.
        auto blobText = bag.ToText(&blobs);
        ASSERT_TRUE(blobText.Ok());
        EXPECT_EQ(*blobText, "Picture = blob(\"blob0\")\nCaption = \"x\"\n");
        EXPECT_EQ(blobs.Count(), 1u);

        // Both texts must read back to the same entries and to a 4 by 3 picture; the inline text
        // needs no store.
        for (const auto& [text, store] :
             {std::pair<std::string, const ole::BlobStore*>{*inlineText, nullptr},
              {*blobText, &blobs}}) {
            auto back = PropertyBag::FromText(text, store);
            ASSERT_TRUE(back.Ok()) << back.GetError().Description();
            ExpectSameEntries(bag, *back);
            auto read = back->ReadProperty("picture");
            ASSERT_TRUE(read.Ok());
            const auto p = read->ObjectAs<ole::Picture>();
            ASSERT_TRUE(p);
            EXPECT_EQ(p->PixelWidth(), 4);
            EXPECT_EQ(p->PixelHeight(), 3);
        }

        // A blob reference needs its store, and the store must know the reference.
        auto noStore = PropertyBag::FromText(*blobText);
        ASSERT_FALSE(noStore.Ok());
        EXPECT_EQ(noStore.GetError().Number(), core::kErrInvalidFileFormat);
        MemoryBlobs empty;
        auto unknownRef = PropertyBag::FromText(*blobText, &empty);
        ASSERT_FALSE(unknownRef.Ok());
        // The store's own error is carried inside a message that names the line.
        EXPECT_NE(unknownRef.GetError().Description().find("line 1"), std::string::npos);
    }
    // Every picture made, including those built while reading, has released its GDI object.
    EXPECT_EQ(gdi::Live(), before);
}

TEST(PropertyBagText, ValuesThatCannotBeWrittenAreRefused) {
    PropertyBag bag;
    // NaN and infinity have no text form, so ToText fails for the whole bag instead of producing a
    // line.
    bag.WriteProperty("Nan", std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(bag.ToText().GetError().Number(), core::kErrInvalidPropertyValue);
    PropertyBag inf;
    inf.WriteProperty("Inf", std::numeric_limits<float>::infinity());
    EXPECT_FALSE(inf.ToText().Ok());
}

TEST(PropertyBagText, CorruptTextIsRefusedWithTheLineItIsOn) {
    struct Case {
        const char* text;
        int line;
    };
    const std::vector<Case> cases = {
        {"Caption", 1},
        {"Caption =", 1},
        {"= 5", 1},
        {"1abc = 5", 1},
        {"Cap tion = 5", 1},
        {"Caption == 5", 1},
        {"A = 1\nB = 2\nC = \"open", 3},
        {"A = \"bad \\q escape\"", 1},
        {"A = \"\\x4\"", 1},
        {"A = \"\\xZZ\"", 1},
        {"A = \"ends in backslash\\", 1},
        {"A = \"raw\ttab\"", 1},
        {"A = \"raw \xC3( bytes\"", 1},
        {"A = \"overlong \xC0\xAF\"", 1},
        {"A = \"surrogate \xED\xA0\x80\"", 1},
        {"A = \"x\" trailing", 1},
        {"A = 5 5", 1},
        {"A = 32768", 1},
        {"A = -32769", 1},
        {"A = 2147483648&", 1},
        {"A = 1.5&", 1},
        {"A = 1e999", 1},
        {"A = 1e999!", 1},
        {"A = 1e", 1},
        {"A = -", 1},
        {"A = .5", 1},
        {"A = +5", 1},
        {"A = 0x", 1},
        {"A = 0x123456789", 1},
        {"A = -0x1", 1},
        {"A = 0xG", 1},
        {"A = maybe", 1},
        {"A = True(", 1},
        {"A = error()", 1},
        {"A = error(99999)", 1},
        {"A = error(5", 1},
        {"A = bytes(\"AAE\")", 1},
        {"A = bytes(\"AA=A\")", 1},
        {"A = bytes(\"AB==\")", 1},  // unused bits set
        {"A = bytes(AAEC)", 1},
        {"A = bytes(\"AAEC\"", 1},
        {"A = picture(\"!!!!\")", 1},
        {"A = picture", 1},
        {"A = blob(\"x\")", 1},
        {"A = 1\na = 2", 2},  // the same key twice, in another case
        {"A = 1\n\x01 = 2", 2},
        {"A = 1\rB = 2", 1},
        {"A = \"nul\0inside\"", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto bag = PropertyBag::FromText(c.text);
        ASSERT_FALSE(bag.Ok());
        // All corrupt input shares one error number; only the description tells the cases apart.
        EXPECT_EQ(bag.GetError().Number(), core::kErrInvalidFileFormat);
        EXPECT_NE(bag.GetError().Description().find("line " + std::to_string(c.line) + ":"),
                  std::string::npos)
            << bag.GetError().Description();
    }
    // A NUL byte in the middle of the input (not just a C string's end) is refused too.
    const std::string withNul("A = 1\0B = 2", 11);
    // The explicit length 11 keeps the NUL and "B = 2" in the string; the "nul\0inside" case above
    // ends at its NUL as a C string, so it only tests an unclosed quote.
    EXPECT_FALSE(PropertyBag::FromText(withNul).Ok());
}

}  // namespace
