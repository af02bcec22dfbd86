#include "forms/TabOrder.h"

#include <algorithm>
#include <map>
#include <numeric>

namespace forms {

namespace {

// All entries by tab index; ties keep the order the controls were made in.
std::vector<int> ByTabIndex(const std::vector<TabEntry>& entries) {
    std::vector<int> order(entries.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return entries[static_cast<std::size_t>(a)].tabIndex <
               entries[static_cast<std::size_t>(b)].tabIndex;
    });
    return order;
}

}  // namespace

std::vector<int> TabSequence(const std::vector<TabEntry>& entries) {
    const std::vector<int> order = ByTabIndex(entries);
    // The stop of each option group: the selected button, else the first that can focus.
    std::map<int, int> groupStop;
    for (int i : order) {
        const TabEntry& e = entries[static_cast<std::size_t>(i)];
        if (e.optionGroup < 0 || !e.focusable) continue;
        auto it = groupStop.find(e.optionGroup);
        if (it == groupStop.end()) {
            groupStop[e.optionGroup] = i;
        } else if (e.optionValue && !entries[static_cast<std::size_t>(it->second)].optionValue) {
            it->second = i;
        }
    }
    std::vector<int> seq;
    for (int i : order) {
        const TabEntry& e = entries[static_cast<std::size_t>(i)];
        if (!e.focusable) continue;
        if (e.optionGroup >= 0 && groupStop[e.optionGroup] != i) continue;
        seq.push_back(i);
    }
    return seq;
}

int NextTabStop(const std::vector<TabEntry>& entries, int current, bool forward) {
    const std::vector<int> seq = TabSequence(entries);
    if (seq.empty()) return -1;
    if (current < 0 || current >= static_cast<int>(entries.size()))
        return forward ? seq.front() : seq.back();

    // Rank of every entry in tab order, so that a control that is no stop has a place too.
    const std::vector<int> order = ByTabIndex(entries);
    std::vector<int> rank(entries.size());
    for (std::size_t r = 0; r < order.size(); ++r) rank[static_cast<std::size_t>(order[r])] = static_cast<int>(r);
    const int here = rank[static_cast<std::size_t>(current)];
    const int group = entries[static_cast<std::size_t>(current)].optionGroup;

    const int n = static_cast<int>(seq.size());
    // The first stop past `here` in the direction of travel, wrapping.
    int start = 0;
    if (forward) {
        start = 0;
        for (int k = 0; k < n; ++k) {
            if (rank[static_cast<std::size_t>(seq[static_cast<std::size_t>(k)])] > here) {
                start = k;
                break;
            }
        }
    } else {
        start = n - 1;
        for (int k = n - 1; k >= 0; --k) {
            if (rank[static_cast<std::size_t>(seq[static_cast<std::size_t>(k)])] < here) {
                start = k;
                break;
            }
        }
    }
    for (int step = 0; step < n; ++step) {
        const int k = forward ? (start + step) % n : ((start - step) % n + n) % n;
        const int candidate = seq[static_cast<std::size_t>(k)];
        // Leaving an option group never lands in it again.
        if (group >= 0 && entries[static_cast<std::size_t>(candidate)].optionGroup == group &&
            candidate != current)
            continue;
        return candidate;
    }
    return current;
}

}  // namespace forms
