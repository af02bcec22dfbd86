/*
 * Checks that handle tables give out nonzero handles that stop working once removed, even after
 * their slot is reused. A table never resolves another kind's handle, and live entries are counted
 * and visited.
 */
#include <gtest/gtest.h>

#include "core/HandleTable.h"

namespace {

using core::HandleKind;
using core::HandleTable;

TEST(HandleTable, StaleAndForeignHandlesFindNothing) {
    HandleTable<int> ints(HandleKind::Bitmap);
    HandleTable<int> others(HandleKind::Brush);
    const std::uint32_t h = ints.Add(std::make_unique<int>(7));
    ASSERT_NE(h, 0u);
    ASSERT_NE(ints.Get(h), nullptr);
    EXPECT_EQ(*ints.Get(h), 7);
    // Tables of different kinds reject each other's handles.
    EXPECT_EQ(others.Get(h), nullptr);
    EXPECT_EQ(ints.Get(0), nullptr);
    EXPECT_EQ(ints.Get(h + 1), nullptr);

    EXPECT_NE(ints.Remove(h), nullptr);
    EXPECT_EQ(ints.Get(h), nullptr);
    // A second Remove of the same handle returns null instead of an entry.
    EXPECT_EQ(ints.Remove(h), nullptr);

    // The slot is reused under a new generation: the old handle stays dead.
    const std::uint32_t h2 = ints.Add(std::make_unique<int>(8));
    // The reused slot carries a new generation, so the new handle differs from the old one.
    EXPECT_NE(h2, h);
    EXPECT_EQ(ints.Get(h), nullptr);
    EXPECT_EQ(*ints.Get(h2), 8);
}

TEST(HandleTable, CountsLiveEntries) {
    HandleTable<int> t(HandleKind::DC);
    std::vector<std::uint32_t> hs;
    for (int i = 0; i < 10; ++i) hs.push_back(t.Add(std::make_unique<int>(i)));
    EXPECT_EQ(t.LiveCount(), 10u);
    // Removing indices 0, 2, 4, 6 and 8 leaves the odd values 1 to 9, five entries, and ForEach
    // visits only those.
    for (int i = 0; i < 10; i += 2) t.Remove(hs[i]);
    EXPECT_EQ(t.LiveCount(), 5u);
    int seen = 0;
    t.ForEach([&](std::uint32_t, int v) {
        EXPECT_EQ(v % 2, 1);
        ++seen;
    });
    EXPECT_EQ(seen, 5);
}

}  // namespace
