/*
 * Tests core::Variant. The first test runs a table of source value, target type and expected value
 * or error number through ConvertTo. The second compares strict operator== with core::ValuesEqual,
 * checking both argument orders. The third checks that objects and pictures are told apart and
 * that a held object keeps a reference only while the Variant lives.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/Variant.h"
#include "ole/Picture.h"

namespace {

using core::OleColor;
using core::Variant;
using core::VarType;

// Used only for traces and failure messages. A value that cannot become text, such as Nothing,
// prints "?" instead of failing.
std::string Show(const Variant& v) {
    const auto s = v.ToString();
    return std::string(v.TypeName()) + "(" + (s ? *s : "?") + ")";
}

// operator== is strict about kinds, so each expected value must be built from the C++ type that
// matches `to`. That is why std::int16_t{} wraps the Int16 rows.
struct ConversionCase {
    Variant from;
    VarType to;
    Variant expected;  // ignored when error != 0
    // Zero means the conversion must succeed and equal expected.
    int error = 0;
};

TEST(Variant, ConvertsAsTheHostDoes) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Numbers round half to even: 12.5 gives 12, 13.5 gives 14, and -2.5 gives -2. A result out of
    // range is kErrOverflow, while unparsable text is kErrTypeMismatch. True converts to -1, so it
    // becomes the all-ones colour. A colour converts as its signed value: 0x8000000F gives
    // -2147483633. Single keeps 24 mantissa bits, so 16777217 becomes 16777216.
    const std::vector<ConversionCase> cases = {
        // Text to numbers.
        {"12", VarType::Int16, std::int16_t{12}},
        {"  -12\t", VarType::Int32, -12},
        {"+7", VarType::Int32, 7},
        {"12.5", VarType::Int16, std::int16_t{12}},  // half to even
        {"13.5", VarType::Int16, std::int16_t{14}},
        {"-32768", VarType::Int16, std::int16_t{-32768}},
        {"32768", VarType::Int16, {}, core::kErrOverflow},
        {"32768", VarType::Int32, 32768},
        {"2147483648", VarType::Int32, {}, core::kErrOverflow},
        {"1e3", VarType::Int32, 1000},
        {"1D2", VarType::Double, 100.0},
        {".5", VarType::Double, 0.5},
        {"1e400", VarType::Double, {}, core::kErrOverflow},
        {"1e-400", VarType::Double, 0.0},
        {"0.000e999999", VarType::Double, 0.0},
        {"abc", VarType::Int16, {}, core::kErrTypeMismatch},
        {"", VarType::Int32, {}, core::kErrTypeMismatch},
        {"12abc", VarType::Int32, {}, core::kErrTypeMismatch},
        {"1e", VarType::Double, {}, core::kErrTypeMismatch},
        {".", VarType::Double, {}, core::kErrTypeMismatch},
        {"--1", VarType::Double, {}, core::kErrTypeMismatch},
        {"&HFF", VarType::Int16, std::int16_t{255}},
        {"&hff", VarType::Int32, 255},
        {"&HFFFF", VarType::Int16, {}, core::kErrOverflow},
        {"&HFFFFFFFF", VarType::Int32, -1},
        {"&H8000000F", VarType::Color, OleColor(0x8000000Fu)},
        {"&H100000000", VarType::Int32, {}, core::kErrOverflow},
        {"&HZZ", VarType::Int32, {}, core::kErrTypeMismatch},
        {"&H", VarType::Int32, {}, core::kErrTypeMismatch},
        {"&O17", VarType::Int32, 15},
        {"&O8", VarType::Int32, {}, core::kErrTypeMismatch},
        {"3.4e39", VarType::Single, {}, core::kErrOverflow},
        // Text to Bool.
        {"True", VarType::Bool, true},
        {" false ", VarType::Bool, false},
        {"0", VarType::Bool, false},
        {"2", VarType::Bool, true},
        {"yes", VarType::Bool, {}, core::kErrTypeMismatch},
        // Bool at the numeric boundary is 0 / -1.
        {true, VarType::Int16, std::int16_t{-1}},
        {false, VarType::Int32, 0},
        {true, VarType::Double, -1.0},
        {true, VarType::String, "True"},
        {true, VarType::Color, OleColor(0xFFFFFFFFu)},
        {std::int16_t{0}, VarType::Bool, false},
        {0.25, VarType::Bool, true},
        // Between numbers.
        {70000, VarType::Int16, {}, core::kErrOverflow},
        {-1, VarType::Color, OleColor(0xFFFFFFFFu)},
        {std::int16_t{-1}, VarType::Color, OleColor(0xFFFFFFFFu)},
        {OleColor(0x8000000Fu), VarType::Int32, -2147483633},
        {OleColor(0x8000000Fu), VarType::Int16, {}, core::kErrOverflow},
        {OleColor(0x00C0C0C0u), VarType::Int16, {}, core::kErrOverflow},
        {OleColor(0x000000FFu), VarType::Int16, std::int16_t{255}},
        {OleColor(0x8000000Fu), VarType::String, "-2147483633"},
        {4294967295.0, VarType::Color, OleColor(0xFFFFFFFFu)},
        {4294967296.0, VarType::Color, {}, core::kErrOverflow},
        {-2147483649.0, VarType::Color, {}, core::kErrOverflow},
        {2.5, VarType::Int16, std::int16_t{2}},
        {3.5, VarType::Int16, std::int16_t{4}},
        {-2.5, VarType::Int32, -2},
        {32767.5, VarType::Int16, {}, core::kErrOverflow},
        {1e10, VarType::Int32, {}, core::kErrOverflow},
        {1e39, VarType::Single, {}, core::kErrOverflow},
        {nan, VarType::Int32, {}, core::kErrOverflow},
        {16777217, VarType::Single, 16777216.0f},
        // Numbers to text.
        {0.1, VarType::String, "0.1"},
        {1e20, VarType::String, "1E+20"},
        {1.0 / 3.0, VarType::String, "0.333333333333333"},
        {-1.5e-7, VarType::String, "-1.5E-07"},
        {1.5f, VarType::String, "1.5"},
        {std::int16_t{-32768}, VarType::String, "-32768"},
        // Empty, Null and kinds that convert to nothing.
        {Variant(), VarType::Int16, std::int16_t{0}},
        {Variant(), VarType::String, ""},
        {Variant(), VarType::Bool, false},
        {Variant::Null(), VarType::Int16, {}, core::kErrInvalidUseOfNull},
        {Variant::Null(), VarType::String, {}, core::kErrInvalidUseOfNull},
        {Variant::FromError(5), VarType::String, "Error 5"},
        {Variant::FromError(5), VarType::Int16, {}, core::kErrTypeMismatch},
        {Variant::Nothing(), VarType::Int32, {}, core::kErrTypeMismatch},
        {Variant::Nothing(), VarType::String, {}, core::kErrTypeMismatch},
        {core::ByteArray{1, 2}, VarType::String, {}, core::kErrTypeMismatch},
        {"12", VarType::Bytes, {}, core::kErrTypeMismatch},
        {12, VarType::Object, {}, core::kErrTypeMismatch},
        {core::ByteArray{1, 2}, VarType::Bytes, core::ByteArray{1, 2}},
    };
    for (const ConversionCase& c : cases) {
        // For error rows expected is empty, so the trace shows the empty Variant's type name.
        SCOPED_TRACE(Show(c.from) + " -> " + Variant(c.expected).TypeName());
        const auto r = c.from.ConvertTo(c.to);
        if (c.error) {
            // The streamed message is built only when the assertion fails, which is exactly when r
            // holds a value.
            ASSERT_FALSE(r.Ok()) << "got " << Show(r.Value());
            EXPECT_EQ(r.GetError().Number(), c.error);
            // Every error must carry a description as well as a number.
            EXPECT_FALSE(r.GetError().Description().empty());
        } else {
            ASSERT_TRUE(r.Ok()) << "error " << r.GetError().Number();
            // The kind is checked separately so that a failure says whether the kind or the value
            // went wrong.
            EXPECT_EQ(r.Value().Type(), c.to);
            EXPECT_EQ(r.Value(), c.expected) << "got " << Show(r.Value());
        }
    }
}

TEST(Variant, StrictEqualityKeepsKindsApartWhileTheDefaultRuleDoesNot) {
    struct Pair {
        Variant a, b;
        bool strict, loose;
    };
    auto picture = ole::Picture::Empty();
    // A colour compares loosely as its signed value. Text never equals a number, and string
    // comparison is case-sensitive. Empty equals neither 0 nor "" under either rule. Missing
    // equals an error value of 448 even strictly.
    const std::vector<Pair> pairs = {
        {std::int16_t{5}, 5, false, true},
        {std::int16_t{0}, OleColor(0), false, true},
        {true, -1, false, true},
        {false, 0.0, false, true},
        {0.5f, 0.5, false, true},
        {OleColor(0x80000012u), std::int16_t{0}, false, false},
        {OleColor(0xFFFFFFFFu), -1, false, true},  // a colour compares as its signed value
        {std::int16_t{0}, "0", false, false},      // no conversion between text and numbers
        {"a", "A", false, false},
        {"a", "a", true, true},
        {Variant(), Variant(), true, true},
        {Variant(), std::int16_t{0}, false, false},
        {Variant(), "", false, false},
        {Variant::Null(), Variant::Null(), true, true},
        {Variant::Nothing(), Variant(ole::PicturePtr()), false, true},
        {Variant(picture), Variant(picture), true, true},
        {Variant(picture), Variant::Nothing(), false, false},
        {core::ByteArray{1}, core::ByteArray{1}, true, true},
        {Variant::FromError(448), Variant::Missing(), true, true},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(Show(p.a) + " vs " + Show(p.b));
        EXPECT_EQ(p.a == p.b, p.strict);
        // Checking both orders requires the loose rule to be symmetric.
        EXPECT_EQ(core::ValuesEqual(p.a, p.b), p.loose);
        EXPECT_EQ(core::ValuesEqual(p.b, p.a), p.loose);
    }
}

// A minimal counted object that is not a picture, so the test can observe its reference count
// directly.
struct Thing : core::RefCounted {};

TEST(Variant, TellsPicturesFromOtherObjectsAndHoldsAReference) {
    auto thing = core::MakeRef<Thing>();
    auto picture = ole::Picture::Empty();
    {
        const Variant t(thing), p(picture);
        EXPECT_EQ(t.Type(), VarType::Object);
        EXPECT_EQ(p.Type(), VarType::Picture);
        // The Variant t holds one reference on top of thing's own. The ObjectAs results are
        // temporaries released at the end of each statement.
        EXPECT_EQ(thing->RefCount(), 2u);
        EXPECT_EQ(t.ObjectAs<Thing>().Get(), thing.Get());
        // Asking for a Picture from a Variant that holds a Thing gives an empty pointer, so the
        // kind follows the object's actual type.
        EXPECT_FALSE(t.ObjectAs<ole::Picture>());
        EXPECT_EQ(p.ObjectAs<ole::Picture>().Get(), picture.Get());
        EXPECT_FALSE(t.IsNothing());
        EXPECT_TRUE(Variant(core::RefPtr<Thing>()).IsNothing());
        EXPECT_TRUE(Variant::Missing().IsMissing());
        EXPECT_FALSE(Variant::FromError(5).IsMissing());
    }
    // Leaving the scope destroys t, so its reference is dropped.
    EXPECT_EQ(thing->RefCount(), 1u);
}

}  // namespace
