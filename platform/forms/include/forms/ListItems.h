// The items of a list or combo box and which one is selected. Each item has its text, item
// data and (in list boxes) a look; a sorted list keeps its items in order without regard to
// case, and the selection stays on its item as other items come and go.
#pragma once

#include <string>
#include <vector>

namespace forms {

enum class ListIcon { None, FolderOpen, FolderClosed, Drive, File };

class ListItems {
public:
    struct Item {
        std::string text;
        int data = 0;
        ListIcon icon = ListIcon::None;
        int indent = 0;
    };

    int Count() const { return static_cast<int>(items_.size()); }
    bool Valid(int index) const { return index >= 0 && index < Count(); }
    // At `index`, at the end when it is out of range, or after its equals when sorted; returns
    // where the item went.
    int Add(std::string text, int index, bool sorted);
    // False when there is no such item. Removing the selected item leaves none selected.
    bool Remove(int index);
    void Clear();
    // Empty text and no data outside the list.
    std::string Text(int index) const { return Valid(index) ? At(index).text : std::string(); }
    int Data(int index) const { return Valid(index) ? At(index).data : 0; }
    // An item that exists.
    const Item& At(int index) const { return items_[static_cast<std::size_t>(index)]; }
    Item& At(int index) { return items_[static_cast<std::size_t>(index)]; }
    const std::vector<Item>& All() const { return items_; }

    int selected = -1;  // the list index, -1 for none

private:
    std::vector<Item> items_;
};

}  // namespace forms
