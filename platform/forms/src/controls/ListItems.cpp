/*
 * A vector of list items plus a selected index, which Add, Remove and Clear keep pointing at the
 * same item (or at -1). Add inserts in case-insensitive order when sorted, otherwise at the given
 * index or at the end, and returns the position it used.
 */
#include "forms/ListItems.h"

#include <algorithm>

#include "core/Strings.h"

namespace forms {

int ListItems::Add(std::string text, int index, bool sorted) {
    Item item{std::move(text)};
    // When unsorted, an index outside 0..Count() appends at the end.
    std::size_t at = items_.size();
    if (sorted) {
        // upper_bound places a new item after any equal ones, so duplicates keep their insertion
        // order.
        at = static_cast<std::size_t>(
            std::upper_bound(items_.begin(), items_.end(), item,
                             [](const Item& a, const Item& b) {
                                 return core::LessNoCase(a.text, b.text);
                             }) -
            items_.begin());
    } else if (index >= 0 && index <= Count()) {
        at = static_cast<std::size_t>(index);
    }
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
    // A selection at or after the insert point moves down one place to stay on the same item.
    if (selected >= static_cast<int>(at)) ++selected;
    return static_cast<int>(at);
}

bool ListItems::Remove(int index) {
    if (!Valid(index)) return false;
    items_.erase(items_.begin() + index);
    // Removing the selected item clears the selection; a selection after the removed item moves up
    // one place.
    if (selected == index) selected = -1;
    else if (selected > index) --selected;
    return true;
}

void ListItems::Clear() {
    items_.clear();
    selected = -1;
}

}  // namespace forms
