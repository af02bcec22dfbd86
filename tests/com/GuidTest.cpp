#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

#include "core/Guid.h"

namespace {

using core::Guid;

constexpr Guid kSample = core::MakeGuid("{7DD95801-9882-11CF-9FA9-00AA006C42C4}");
static_assert(kSample.data1 == 0x7DD95801u && kSample.data4[7] == 0xC4);

TEST(Guid, TextRoundTripsInUpperCase) {
    const auto g = Guid::Parse("{7dd95801-9882-11cf-9fa9-00aa006c42c4}");
    ASSERT_TRUE(g);
    EXPECT_EQ(*g, kSample);
    EXPECT_EQ(g->ToString(), "{7DD95801-9882-11CF-9FA9-00AA006C42C4}");
    EXPECT_EQ(g->ToBareString(), "7DD95801-9882-11CF-9FA9-00AA006C42C4");
    EXPECT_EQ(Guid::Parse(g->ToBareString()), g);
    EXPECT_EQ(Guid::Parse(g->ToString()), g);

    // Every field at its extremes survives the trip.
    const Guid ones = *Guid::Parse("{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}");
    EXPECT_EQ(Guid::Parse(ones.ToString()), ones);
    EXPECT_TRUE(Guid::Parse("{00000000-0000-0000-0000-000000000000}")->IsNull());
    EXPECT_FALSE(ones.IsNull());
}

TEST(Guid, RejectsMalformedText) {
    const char* bad[] = {
        "",
        "{}",
        "{7DD95801-9882-11CF-9FA9-00AA006C42C4",    // no closing brace
        "7DD95801-9882-11CF-9FA9-00AA006C42C4}",    // no opening brace
        "(7DD95801-9882-11CF-9FA9-00AA006C42C4)",   // wrong brackets
        "{7DD95801-9882-11CF-9FA9-00AA006C42C}",    // one digit short
        "{7DD95801-9882-11CF-9FA9-00AA006C42C4A}",  // one digit long
        "{7DD958019882-11CF-9FA9-00AA006C42C4-}",   // hyphen moved
        "{7DD95801 9882 11CF 9FA9 00AA006C42C4}",   // blanks for hyphens
        "{7DD9580G-9882-11CF-9FA9-00AA006C42C4}",   // not hex
        "{+DD95801-9882-11CF-9FA9-00AA006C42C4}",   // a sign is not a digit
        " {7DD95801-9882-11CF-9FA9-00AA006C42C4}",  // leading blank
        "7DD95801-9882-11CF-9FA9-00AA006C42C",      // bare, short
    };
    for (const char* text : bad) EXPECT_FALSE(Guid::Parse(text)) << '"' << text << '"';
}

TEST(Guid, OrdersComparesAndHashes) {
    const Guid a = *Guid::Parse("{00000001-0000-0000-0000-000000000000}");
    const Guid b = *Guid::Parse("{00000000-0000-0000-0000-000000000001}");
    EXPECT_NE(a, b);
    EXPECT_TRUE(b < a);  // data1 is the most significant field
    std::unordered_set<Guid> set{a, b, kSample, a};
    EXPECT_EQ(set.size(), 3u);
    EXPECT_TRUE(set.count(*Guid::Parse("{7dd95801-9882-11cf-9fa9-00aa006c42c4}")));
}

}  // namespace
