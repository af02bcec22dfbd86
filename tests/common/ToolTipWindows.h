// The tooltip windows the control libraries make, as the tests see them from outside.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "user/CommCtrl.h"
#include "user/WindowSystem.h"

namespace testsupport {

struct TipWindow {
    win::HWND hwnd = 0;
    win::HINSTANCE instance = 0;  // the library that made it
};

// Every tooltip window there is, in the window system's order.
inline std::vector<TipWindow> TipWindows() {
    std::vector<TipWindow> out;
    win::EnumWindows(
        [](win::HWND h, win::LPARAM l) -> win::BOOL {
            char name[64] = {};
            win::GetClassNameA(h, name, sizeof name);
            if (std::strcmp(name, win::TOOLTIPS_CLASSA) == 0) {
                reinterpret_cast<std::vector<TipWindow>*>(l)->push_back(
                    {h, static_cast<win::HINSTANCE>(win::GetWindowLongPtrA(h, win::GWLP_HINSTANCE))});
            }
            return win::TRUE;
        },
        reinterpret_cast<win::LPARAM>(&out));
    return out;
}

inline int ToolCount(win::HWND tip) {
    return static_cast<int>(win::SendMessageA(tip, win::TTM_GETTOOLCOUNT, 0, 0));
}

}  // namespace testsupport
