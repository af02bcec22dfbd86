// Tab order: the controls that take the focus, in the order of their tab index; an option
// group (the option buttons of one container) is one stop, its selected button, or its first
// in tab order while none is selected.
#pragma once

#include <vector>

namespace forms {

struct TabEntry {
    int tabIndex = 0;
    bool focusable = false;  // takes the focus now: visible and enabled with its containers, TabStop
    int optionGroup = -1;    // option buttons: an id of their container; -1 for other controls
    bool optionValue = false;
};

// Indices into `entries` in the order Tab visits them.
std::vector<int> TabSequence(const std::vector<TabEntry>& entries);

// The stop after (or, with !forward, before) entry `current`, wrapping around; `current` may
// be -1 (no focus: the first or last stop) or a control that is no stop itself, such as a
// label whose access key was pressed. -1 when no control takes the focus.
int NextTabStop(const std::vector<TabEntry>& entries, int current, bool forward);

}  // namespace forms
