// Registered window classes, found by name without regard to case or by atom.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "user/User.h"

namespace user::detail {

struct WindowClass {
    std::string name;
    win::ATOM atom = 0;
    win::UINT style = 0;
    win::WNDPROC proc = nullptr;
    int clsExtra = 0;
    int wndExtra = 0;
    win::HINSTANCE instance = 0;
    win::HICON icon = 0;
    win::HICON iconSmall = 0;
    win::HCURSOR cursor = 0;
    win::HBRUSH background = 0;
    std::string menuName;
    std::vector<std::uint8_t> extra;
    bool system = false;  // built in; survives ResetForTests
    int windows = 0;      // live windows of the class
};

class ClassRegistry {
  public:
    WindowClass* Find(const char* nameOrAtom) const;
    WindowClass* Add(const win::WNDCLASSEXA& wc, bool system);
    bool Remove(const char* nameOrAtom);
    void RemoveProgramClasses();

  private:
    std::vector<std::unique_ptr<WindowClass>> classes_;
    win::ATOM nextAtom_ = 0xC000;
};

}  // namespace user::detail
