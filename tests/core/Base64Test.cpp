/*
 * Checks that Base64 encoding round-trips every length up to 19 bytes, decodes wrapped text, and
 * rejects malformed input.
 */
#include <gtest/gtest.h>

#include "core/Base64.h"

namespace {

TEST(Base64, RoundTripsEveryLengthAndRejectsGarbage) {
    std::vector<std::uint8_t> bytes;
    // Lengths 0 to 19 cover every remainder modulo 3, so each padding form is encoded and decoded.
    for (int n = 0; n < 20; ++n) {
        const std::string text = core::Base64Encode(bytes);
        EXPECT_EQ(text.size() % 4, 0u);
        auto back = core::Base64Decode(text);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, bytes);
        bytes.push_back(static_cast<std::uint8_t>(255 - n * 13));
    }
    EXPECT_EQ(core::Base64Encode(std::vector<std::uint8_t>{'M', 'a', 'n'}), "TWFu");
    // Wrapped text reads as the same bytes.
    EXPECT_EQ(core::Base64Decode(" TW\n Fu\r\n\tTWE=\n"),
              (std::vector<std::uint8_t>{'M', 'a', 'n', 'M', 'a'}));
    // These fail through padding inside a group, a bad character, a length that is not a multiple
    // of four, data after padding, or extra padding.
    for (const char* bad : {"TW=u", "T", "TW!u", "TWE", "TWF=TWFu", "TWF=="})
        EXPECT_FALSE(core::Base64Decode(bad)) << bad;
}

}  // namespace
