/*
 * Tests the insertion order and selection tracking of ListItems.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/ListItems.h"

namespace {

std::string Texts(const forms::ListItems& items) {
    std::string out;
    for (const auto& it : items.All()) out += (out.empty() ? "" : ",") + it.text;
    return out;
}

TEST(ListItems, SortedInsertsGoAfterTheirEqualsWithoutRegardToCase) {
    forms::ListItems items;
    for (const char* t : {"beta", "Alpha", "alpha", "Gamma", "BETA", "al"})
        items.Add(t, 0, true);
    EXPECT_EQ(Texts(items), "al,Alpha,alpha,beta,BETA,Gamma");
    // Unsorted: at the index, or at the end when it is out of range.
    forms::ListItems plain;
    plain.Add("a", -1, false);
    plain.Add("b", 0, false);
    plain.Add("c", 9, false);
    // Trace: a is appended; b at 0 gives b,a; c at 9 is out of range, giving b,a,c; d at 1 gives
    // b,d,a,c.
    plain.Add("d", 1, false);
    EXPECT_EQ(Texts(plain), "b,d,a,c");
}

TEST(ListItems, TheSelectionFollowsItsItem) {
    forms::ListItems items;
    for (const char* t : {"a", "b", "c", "d"}) items.Add(t, -1, false);
    items.selected = 2;  // "c"
    // Inserting before c moves selected from 2 to 3.
    items.Add("x", 0, false);
    EXPECT_EQ(items.Text(items.selected), "c");
    items.Add("y", 4, false);  // after "c"
    EXPECT_EQ(items.Text(items.selected), "c");
    EXPECT_TRUE(items.Remove(0));
    EXPECT_EQ(items.Text(items.selected), "c");
    EXPECT_FALSE(items.Remove(99));
    EXPECT_TRUE(items.Remove(items.selected));
    // Removing the selected item clears the selection.
    EXPECT_EQ(items.selected, -1);
    EXPECT_EQ(items.Text(-1), "");
    // Out-of-range reads give empty text and zero data.
    EXPECT_EQ(items.Data(42), 0);
    items.selected = 1;
    items.Clear();
    EXPECT_EQ(items.selected, -1);
    EXPECT_EQ(items.Count(), 0);
}

}  // namespace
