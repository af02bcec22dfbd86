// What lies over the designed form at design time: a window over its whole client area that
// takes every mouse press and key (the controls under it get none, so they neither click nor
// hover), the selection handles as small windows above it, the outline drawn while a control
// is being drawn or a selection dragged out, and the context menu.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "user/User.h"

namespace designer {

class DesignSurface {
public:
    // What the surface tells the designer, in the form's client pixels.
    struct Events {
        std::function<void(win::POINT pt, int shift)> press;  // left button down
        std::function<void(win::POINT pt, int shift)> drag;   // moved with the left button held
        std::function<void(win::POINT pt, int shift)> release;
        std::function<void(win::POINT pt)> contextMenu;       // right button up
        std::function<void(int handle)> handlePressed;        // 0..7, clockwise from top-left
        std::function<bool(win::UINT vk, int shift)> key;     // true when used
        std::function<void(int item)> menuChosen;
        std::function<void()> cancelled;  // the capture was taken away during a drag
    };

    explicit DesignSurface(Events events);
    ~DesignSurface();
    DesignSurface(const DesignSurface&) = delete;
    DesignSurface& operator=(const DesignSurface&) = delete;

    // Lays the surface over `client` (the designed form's client window), above its controls.
    void Attach(win::HWND client);
    void Detach();
    win::HWND Window() const { return overlay_; }
    // Back above every control (a control placed since got its window on top).
    void Raise();
    // Follows the client window's size.
    void FitClient();
    // Called after each paint of the client window with the area painted (client pixels), to
    // draw what only the designer shows under the controls (the grid).
    void SetClientPainter(std::function<void(win::HDC, const win::RECT&)> painter) {
        clientPainter_ = std::move(painter);
    }
    // Called as the surface paints, to mark what lies under it (drawn over the controls).
    void SetOverlayPainter(std::function<void(win::HDC)> painter) { overlayPainter_ = std::move(painter); }
    // The marks drawn again.
    void Repaint();
    void Focus();

    // Handles around each rectangle (client pixels); the first rectangle's are filled.
    void ShowHandles(const std::vector<win::RECT>& rects);
    std::size_t HandleCount() const { return handles_.size(); }
    win::HWND Handle(std::size_t index) const { return handles_[index].hwnd; }

    // An inverted outline, drawn or taken away (one at a time).
    void Outline(const win::RECT* rect);
    // Several at once, taken away together.
    void Outline(std::vector<win::RECT> rects);
    // The outlines shown, in client pixels; Outlined() the first, null when none is.
    const std::vector<win::RECT>& Outlines() const { return outlines_; }
    const win::RECT* Outlined() const { return outlines_.empty() ? nullptr : &outlines_.front(); }

    // A context menu of `items` at a client point; the chosen index comes through menuChosen.
    void ShowMenu(win::POINT clientPt, std::vector<std::string> items);
    bool MenuOpen() const { return menu_ != 0; }
    void CloseMenu();
    win::RECT MenuItemScreenRect(int index) const;

    static constexpr int kHandleSize = 6;

private:
    struct HandleWindow {
        win::HWND hwnd = 0;
        int which = 0;
        bool primary = false;
    };

    static win::LRESULT OverlayProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam,
                                    win::LPARAM lParam);
    static win::LRESULT HandleProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam,
                                   win::LPARAM lParam);
    static win::LRESULT MenuProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam,
                                 win::LPARAM lParam);
    static win::LRESULT ClientProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam,
                                   win::LPARAM lParam);
    void Unhook();
    win::LRESULT Overlay(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
    bool MenuMouse(win::UINT msg, win::POINT screen);
    int MenuItemAt(win::POINT screen) const;
    void PaintMenu(win::HDC hdc);
    void DrawOutline();

    Events events_;
    win::HWND client_ = 0;
    win::LONG_PTR clientProc_ = 0;  // the client window's own procedure, while hooked
    std::function<void(win::HDC, const win::RECT&)> clientPainter_;
    std::function<void(win::HDC)> overlayPainter_;
    win::HWND overlay_ = 0;
    std::vector<HandleWindow> handles_;
    bool dragging_ = false;
    std::vector<win::RECT> outlines_;
    win::HWND menu_ = 0;
    std::vector<std::string> menuItems_;
    int menuHot_ = -1;
};

}  // namespace designer
