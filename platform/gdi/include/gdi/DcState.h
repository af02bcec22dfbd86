// Scoped changes to a device context, undone when the scope ends, for every module that draws.
#pragma once

#include "gdi/Gdi.h"

namespace gdi {

// Selects an object into a DC for the life of the guard and puts the old one back; deletes the
// object afterwards when the guard owns it.
class Selected {
  public:
    Selected(win::HDC hdc, win::HGDIOBJ obj, bool own = false)
        : hdc_(hdc), obj_(obj), own_(own), old_(obj ? win::SelectObject(hdc, obj) : 0) {}
    ~Selected() {
        if (old_) win::SelectObject(hdc_, old_);
        if (own_ && obj_) win::DeleteObject(obj_);
    }
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;

  private:
    win::HDC hdc_;
    win::HGDIOBJ obj_;
    bool own_;
    win::HGDIOBJ old_;
};

// The whole state of a DC (clip, origin, objects, colours) saved for the life of the guard.
class SavedDC {
  public:
    explicit SavedDC(win::HDC hdc) : hdc_(hdc), saved_(win::SaveDC(hdc)) {}
    ~SavedDC() {
        if (saved_) win::RestoreDC(hdc_, saved_);
    }
    SavedDC(const SavedDC&) = delete;
    SavedDC& operator=(const SavedDC&) = delete;

  private:
    win::HDC hdc_;
    int saved_;
};

}  // namespace gdi
