// Position, size, z-order, visibility and enabled state; coordinate mapping and hit testing.
#include <algorithm>
#include <unordered_set>

#include "Internal.h"

namespace user::detail {

// Works out the client size and the client origin (the window rect's top-left plus the non-client
// insets), compares both with the values last reported, and sends WM_SIZE and then WM_MOVE only
// for what differs. `sizeKindChanged` forces WM_SIZE even when the size is unchanged, because a
// minimize or maximize can keep the same rect.
void ReportGeometry(win::HWND hwnd, bool sizeKindChanged) {
    Window* w = Win(hwnd);
    if (!w) return;
    const win::SIZE size = ClientSize(*w);
    const win::RECT in = NcInsets(*w);
    const win::POINT pos{w->rect.left + in.left, w->rect.top + in.top};
    const bool sized = sizeKindChanged || size.cx != w->sentSize.cx || size.cy != w->sentSize.cy;
    const bool moved = pos.x != w->sentPos.x || pos.y != w->sentPos.y;
    // The new values are stored before any message goes out. A handler that resizes again then
    // compares against them, so the same change is not reported twice.
    w->sentSize = size;
    w->sentPos = pos;
    if (sized) {
        const win::WPARAM kind = (w->style & win::WS_MINIMIZE)   ? win::SIZE_MINIMIZED
                                 : (w->style & win::WS_MAXIMIZE) ? win::SIZE_MAXIMIZED
                                                                 : win::SIZE_RESTORED;
        // A minimized window reports lParam 0. Otherwise the width goes in the low word and the
        // height in the high word; a 640x480 client area gives low word 640 and high word 480.
        const win::LPARAM lp = kind == win::SIZE_MINIMIZED ? 0 : win::MAKELPARAM(size.cx, size.cy);
        Send(hwnd, win::WM_SIZE, kind, lp);
    }
    // The WM_SIZE handler may have destroyed the window, so it is looked up again and `w` is not
    // touched after the first Send.
    if (moved && Win(hwnd)) Send(hwnd, win::WM_MOVE, 0, win::MAKELPARAM(pos.x, pos.y));
}

// An inverted rect collapses to zero width or height: left 100 with right 50 becomes right 100. A
// rect equal to the current one returns with no repaint and no messages, and the desktop is never
// moved.
void SetBounds(win::HWND hwnd, const win::RECT& rect, bool repaint) {
    Window* w = Win(hwnd);
    if (!w || hwnd == St().desktop) return;
    win::RECT r = rect;
    r.right = std::max(r.left, r.right);
    r.bottom = std::max(r.top, r.bottom);
    const win::RECT old = w->rect;
    if (old.left == r.left && old.top == r.top && old.right == r.right && old.bottom == r.bottom) {
        return;
    }
    const bool resized = (old.right - old.left) != (r.right - r.left) ||
                         (old.bottom - old.top) != (r.bottom - r.top);
    // A top-level window rebuilds an existing surface and repaints only when its size changed, but
    // its native bounds are updated on every change.
    if (IsTopLevel(*w)) {
        w->rect = r;
        if (resized) {
            if (w->surface) EnsureSurface(*w);
            InvalidateWindowArea(*w, true, true);
        }
        UpdateNativeBounds(*w);
    } else {
        const bool shown = VisibleChain(*w);
        // The old screen area is read before `rect` is replaced, because WindowRectScreen reads
        // `w->rect`. ExposeArea on the root then repaints what the old position leaves uncovered.
        const win::RECT oldArea = WindowRectScreen(*w);
        w->rect = r;
        if (shown) {
            ExposeArea(RootOf(hwnd), oldArea, hwnd);
            if (repaint) InvalidateWindowArea(*w, true, true);
        }
    }
    // Reached only after a real change; the WM_SIZE and WM_MOVE decision is left to
    // ReportGeometry.
    ReportGeometry(hwnd);
}

void SetVisible(Window& target, bool visible, bool activate) {
    const win::HWND hwnd = target.hwnd;
    if (target.Visible() == visible) return;
    // WM_SHOWWINDOW goes out before the style bit changes. Its handler may destroy the window or
    // set the visibility itself, so the window is fetched and compared again afterwards.
    Send(hwnd, win::WM_SHOWWINDOW, visible ? 1 : 0, 0);
    Window* w = Win(hwnd);
    if (!w || w->Visible() == visible) return;
    if (IsTopLevel(*w)) {
        if (visible) {
            w->style |= win::WS_VISIBLE;
            // The surface and the native window are created on the first show. The window is
            // invalidated before the native window appears, so its first frame is painted.
            EnsureSurface(*w);
            if (!w->native) CreateNative(*w);
            InvalidateWindowArea(*w, true, true);
            St().driver->SetNativeVisible(hwnd, true, activate);
            if (activate && !(w->exStyle & win::WS_EX_NOACTIVATE)) {
                RaiseTopLevel(*w);
                ActivateTopLevel(hwnd, win::WA_ACTIVE);
            }
        } else {
            w->style &= ~win::WS_VISIBLE;
            if (w->native) St().driver->SetNativeVisible(hwnd, false, false);
            // Hiding the active top-level window hands activation to another window.
            if (St().active == hwnd) ActivateAnotherThan(hwnd);
        }
        return;
    }
    // A child only repaints or exposes when its whole parent chain is shown. When hiding, the
    // screen area is taken before the visible bit is cleared.
    const bool parentShown = Win(w->parent) && VisibleChain(*Win(w->parent));
    if (visible) {
        w->style |= win::WS_VISIBLE;
        if (parentShown) InvalidateWindowArea(*w, true, true);
    } else {
        const win::RECT area = WindowRectScreen(*w);
        w->style &= ~win::WS_VISIBLE;
        if (parentShown) ExposeArea(RootOf(hwnd), area, hwnd);
    }
}

// With `fromNative` set, the native side has already changed state, so the driver is not told and
// no new rect is computed; when restoring, the saved rect is only dropped. The restore rect is
// saved only on a Normal to Maximized step. For example, Normal (10,10,410,310) maximized on a
// 1920x1080 screen saves that rect and moves to (0,0,1920,1080); going back to Normal restores
// (10,10,410,310).
void SetWindowState(win::HWND hwnd, NativeState state, bool fromNative) {
    Window* w = Win(hwnd);
    if (!w) return;
    const NativeState old = (w->style & win::WS_MINIMIZE)   ? NativeState::Minimized
                            : (w->style & win::WS_MAXIMIZE) ? NativeState::Maximized
                                                            : NativeState::Normal;
    if (old == state) return;
    const bool top = IsTopLevel(*w);
    if (old == NativeState::Normal && state == NativeState::Maximized) {
        w->restoreRect = w->rect;
        w->hasRestoreRect = true;
    }
    w->style &= ~(win::WS_MINIMIZE | win::WS_MAXIMIZE);
    if (state == NativeState::Minimized) w->style |= win::WS_MINIMIZE;
    if (state == NativeState::Maximized) w->style |= win::WS_MAXIMIZE;
    if (top && w->native && !fromNative) St().driver->SetNativeState(hwnd, state);
    win::RECT target = w->rect;
    if (state == NativeState::Maximized && !fromNative) {
        if (top) {
            const win::SIZE screen = St().driver->ScreenSize();
            target = {0, 0, screen.cx, screen.cy};
        } else if (Window* p = Win(w->parent)) {
            const win::SIZE ps = ClientSize(*p);
            target = {0, 0, ps.cx, ps.cy};
        }
    } else if (state == NativeState::Normal && w->hasRestoreRect) {
        w->hasRestoreRect = false;
        if (!fromNative) target = w->restoreRect;
    }
    // An empty target, such as a parent with a zero-size client area, is not applied. SetBounds
    // sends messages that may destroy the window, so it is looked up again.
    if (!RectEmpty(target) && (target.left != w->rect.left || target.top != w->rect.top ||
                               target.right != w->rect.right || target.bottom != w->rect.bottom)) {
        SetBounds(hwnd, target, true);
        if (!(w = Win(hwnd))) return;
    }
    if (state == NativeState::Minimized && St().active == hwnd) ActivateAnotherThan(hwnd);
    w->ncDirty = true;
    // `true` makes WM_SIZE carry the new size kind even though a minimize leaves the rect as it
    // was.
    ReportGeometry(hwnd, true);
}

// The static counter cascades default positions through 8 slots 26 px apart: x and y take the
// values 26, 52 and so on up to 208, then start again at 26. A default x also overrides any given
// y. A default width replaces both width and height with three quarters of the screen, so
// 1920x1080 gives 1440x810.
win::RECT DefaultTopLevelRect(int x, int y, int width, int height) {
    static int cascade = 0;
    const win::SIZE screen = St().driver->ScreenSize();
    if (x == win::CW_USEDEFAULT) {
        const int step = 26 * (cascade++ % 8);
        x = 26 + step;
        y = 26 + step;
    }
    if (width == win::CW_USEDEFAULT) {
        width = screen.cx * 3 / 4;
        height = screen.cy * 3 / 4;
    }
    if (y == win::CW_USEDEFAULT) y = 0;
    width = std::max(0, width);
    height = std::max(0, height);
    return {x, y, x + width, y + height};
}

namespace {

// The deepest visible window under `pt` inside `w`, skipping windows that said they are
// transparent. A disabled child keeps the point for its parent.
win::HWND Descend(Window& w, win::POINT pt, const std::unordered_set<win::HWND>& skip) {
    // A point outside the client area, on the frame, stays with `w`. The first visible, unskipped
    // child in `children` order whose window rect holds the point wins.
    if (!Contains(ClientRectScreen(w), pt)) return w.hwnd;
    for (win::HWND h : w.children) {
        Window* c = Win(h);
        if (!c || !c->Visible() || skip.count(h)) continue;
        if (!Contains(WindowRectScreen(*c), pt)) continue;
        if (!c->Enabled()) return w.hwnd;
        return Descend(*c, pt, skip);
    }
    return w.hwnd;
}

}  // namespace

// Each round finds the deepest window under the point and sends it WM_NCHITTEST. On HTTRANSPARENT
// that window joins `skip` and the search repeats, so the point falls through to a later sibling
// or to the parent. Rounds are capped at 256. `within` limits the search to one top-level window.
win::HWND HitTestWindow(win::POINT pt, win::HWND within, win::LRESULT* hitCode) {
    State& s = St();
    std::unordered_set<win::HWND> skip;
    win::LRESULT hit = win::HTNOWHERE;
    for (int round = 0; round < 256; ++round) {
        std::vector<win::HWND> tops;
        if (within) {
            tops.push_back(within);
        } else if (Window* d = Win(s.desktop)) {
            tops = d->children;
        }
        win::HWND found = 0;
        for (win::HWND t : tops) {
            Window* tw = Win(t);
            if (!tw || !tw->Visible() || skip.count(t)) continue;
            if (!Contains(WindowRectScreen(*tw), pt)) continue;
            found = Descend(*tw, pt, skip);
            break;
        }
        // No top-level window holds the point, so the result is HTNOWHERE and 0.
        if (!found) break;
        hit = Send(found, win::WM_NCHITTEST, 0, win::MAKELPARAM(pt.x, pt.y));
        if (hit != win::HTTRANSPARENT || !Win(found)) {
            if (hitCode) *hitCode = hit;
            // If the window died during WM_NCHITTEST, the hit code is still stored but 0 is
            // returned.
            return Win(found) ? found : 0;
        }
        skip.insert(found);
    }
    if (hitCode) *hitCode = win::HTNOWHERE;
    return 0;
}

}  // namespace user::detail

namespace win {

using namespace user::detail;

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
    Window* w = Win(hwnd);
    if (!w || !rect) return FALSE;
    *rect = WindowRectScreen(*w);
    return TRUE;
}

// Client coordinates always start at 0,0, so only the size varies.
BOOL GetClientRect(HWND hwnd, RECT* rect) {
    Window* w = Win(hwnd);
    if (!w || !rect) return FALSE;
    const SIZE s = ClientSize(*w);
    *rect = {0, 0, s.cx, s.cy};
    return TRUE;
}

// Only on the UI thread. Without SWP_NOMOVE the window keeps its size at the new origin; without
// SWP_NOSIZE, negative cx or cy clamp to 0. For example, rect (10,20,110,220) moved to (50,60)
// with cx 300 and cy -5 becomes (50,60,350,60).
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    if (!OnUiThread()) return FALSE;
    Window* w = Win(hwnd);
    if (!w || hwnd == St().desktop) return FALSE;
    RECT r = w->rect;
    if (!(flags & SWP_NOMOVE)) {
        const int width = r.right - r.left;
        const int height = r.bottom - r.top;
        r = {x, y, x + width, y + height};
    }
    if (!(flags & SWP_NOSIZE)) {
        r.right = r.left + std::max(0, cx);
        r.bottom = r.top + std::max(0, cy);
    }
    const bool top = IsTopLevel(*w);
    if (!(flags & SWP_NOZORDER)) {
        Window* parent = Win(w->parent);
        // Inserting a window after itself leaves the z-order alone.
        if (parent && insertAfter != hwnd) {
            if (top && insertAfter == HWND_TOPMOST) {
                w->exStyle |= WS_EX_TOPMOST;
                if (w->native) St().driver->SetNativeTopmost(hwnd, true);
            } else if (top && insertAfter == HWND_NOTOPMOST) {
                w->exStyle &= ~WS_EX_TOPMOST;
                if (w->native) St().driver->SetNativeTopmost(hwnd, false);
            }
            // Topmost and not-topmost also raise the window. Every other case is placed with
            // LinkAt in the parent's child list.
            if (top && (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST ||
                        insertAfter == HWND_NOTOPMOST)) {
                RaiseTopLevel(*w);
                if (w->native && w->Visible()) {
                    St().driver->RaiseNativeWindow(hwnd, !(flags & SWP_NOACTIVATE));
                }
            } else {
                LinkAt(*parent, *w, insertAfter);
                if (!top && VisibleChain(*w)) InvalidateWindowArea(*w, true, true);
            }
        }
    }
    // Frame changes are marked before the bounds change. ReportGeometry runs afterwards because
    // new insets can change the client size even when the rect stays the same.
    if (flags & SWP_FRAMECHANGED) {
        w->ncDirty = true;
        InvalidateWindowArea(*w, true, true);
    }
    SetBounds(hwnd, r, !(flags & SWP_NOREDRAW));
    // A handler run by SetBounds may have destroyed the window; the call still counts as a
    // success.
    if (!(w = Win(hwnd))) return TRUE;
    if (flags & SWP_FRAMECHANGED) ReportGeometry(hwnd);
    if (!(w = Win(hwnd))) return TRUE;
    if (flags & SWP_SHOWWINDOW) {
        SetVisible(*w, true, !(flags & SWP_NOACTIVATE));
    } else if (flags & SWP_HIDEWINDOW) {
        SetVisible(*w, false, false);
    } else if (top && !(flags & SWP_NOACTIVATE) && w->Visible() &&
               !(w->exStyle & WS_EX_NOACTIVATE)) {
        ActivateTopLevel(hwnd, WA_ACTIVE);
    }
    return TRUE;
}

// `repaint` false becomes SWP_NOREDRAW, which SetBounds honours only for child windows; a resized
// top-level window is always invalidated.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    return SetWindowPos(hwnd, 0, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hwnd) {
    // Without SWP_NOACTIVATE, so a visible top-level window is also activated.
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

BOOL ShowWindow(HWND hwnd, int cmd) {
    if (!OnUiThread()) return FALSE;
    Window* w = Win(hwnd);
    if (!w || hwnd == St().desktop) return FALSE;
    // The result is the window's own visibility before the call, whatever its parents' state.
    const BOOL was = w->Visible() ? TRUE : FALSE;
    switch (cmd) {
        case SW_HIDE:
            SetVisible(*w, false, false);
            break;
        case SW_SHOWNOACTIVATE:
        case SW_SHOWNA:
        case SW_SHOW:
            // Only SW_SHOW activates; SW_SHOWNA and SW_SHOWNOACTIVATE show without activation.
            SetVisible(*w, true, cmd == SW_SHOW);
            break;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
        case SW_SHOWMINNOACTIVE:
            SetVisible(*w, true, false);
            SetWindowState(hwnd, user::NativeState::Minimized, false);
            break;
        case SW_SHOWMAXIMIZED:
            SetVisible(*w, true, true);
            SetWindowState(hwnd, user::NativeState::Maximized, false);
            break;
        default:  // SW_SHOWNORMAL, SW_RESTORE, SW_SHOWDEFAULT
            // Every other command shows, activates and returns the window to the normal state.
            SetVisible(*w, true, true);
            SetWindowState(hwnd, user::NativeState::Normal, false);
            break;
    }
    return was;
}

BOOL IsWindowVisible(HWND hwnd) {
    Window* w = Win(hwnd);
    // True only if the window and all its ancestors are shown.
    return w && VisibleChain(*w) ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd) {
    Window* w = Win(hwnd);
    return w && (w->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
    Window* w = Win(hwnd);
    return w && (w->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    if (!OnUiThread()) return FALSE;
    Window* w = Win(hwnd);
    if (!w) return FALSE;
    // The result is the previous disabled state. A call that changes nothing returns early and
    // sends no WM_ENABLE.
    const BOOL wasDisabled = w->Enabled() ? FALSE : TRUE;
    if ((enable != FALSE) == w->Enabled()) return wasDisabled;
    if (!enable) {
        // Any handler here can destroy the window, so it is re-fetched after each step that sends
        // messages.
        Send(hwnd, WM_CANCELMODE, 0, 0);
        if (!(w = Win(hwnd))) return wasDisabled;
        // Disabled first, so that a window losing the capture or the focus below already
        // sees why: it takes no input now, wherever the pointer is.
        w->style |= WS_DISABLED;
        // A capture held inside a window that is being disabled (a modal window is starting)
        // would keep the mouse away from the modal window.
        if (IsSelfOrDescendant(hwnd, St().capture)) ReleaseCapture();
        if (!Win(hwnd)) return wasDisabled;
        if (IsSelfOrDescendant(hwnd, St().focus)) SetFocus(0);
        if (!Win(hwnd)) return wasDisabled;
    } else {
        w->style &= ~WS_DISABLED;
    }
    Send(hwnd, WM_ENABLE, enable ? 1 : 0, 0);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
    Window* w = Win(hwnd);
    return w && w->Enabled() ? TRUE : FALSE;
}

// Grows the client rect by the frame insets for the given styles; a menu adds at least 1 pixel on
// top. With 8 px insets, (0,0,200,100) becomes (-8,-8,208,108), and a 20 px menu moves top to -28.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle) {
    if (!rect) return FALSE;
    const RECT in = NcInsets(style, exStyle);
    rect->left -= in.left;
    rect->top -= in.top;
    rect->right += in.right;
    rect->bottom += in.bottom;
    if (menu) rect->top -= std::max(1, GetSystemMetrics(SM_CYMENU));
    return TRUE;
}

BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu) {
    return AdjustWindowRectEx(rect, style, menu, 0);
}

BOOL ClientToScreen(HWND hwnd, POINT* pt) {
    Window* w = Win(hwnd);
    if (!w || !pt) return FALSE;
    const POINT o = ClientOriginScreen(*w);
    pt->x += o.x;
    pt->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* pt) {
    Window* w = Win(hwnd);
    if (!w || !pt) return FALSE;
    const POINT o = ClientOriginScreen(*w);
    pt->x -= o.x;
    pt->y -= o.y;
    return TRUE;
}

// A null handle stands for the screen, with origin 0,0; an unknown handle returns 0 and changes no
// points. The offset is packed as dx in the low word and dy in the high word: mapping from origin
// (100,50) to (30,20) adds (70,30).
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
    POINT of{0, 0};
    POINT ot{0, 0};
    if (from) {
        Window* w = Win(from);
        if (!w) return 0;
        of = ClientOriginScreen(*w);
    }
    if (to) {
        Window* w = Win(to);
        if (!w) return 0;
        ot = ClientOriginScreen(*w);
    }
    const int dx = of.x - ot.x;
    const int dy = of.y - ot.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    return static_cast<int>(MAKELPARAM(dx, dy));
}

HWND WindowFromPoint(POINT screen) {
    if (!OnUiThread()) return 0;
    EnsureInit();
    const HWND h = HitTestWindow(screen, 0, nullptr);
    // Where no window is hit, the desktop is returned.
    return h ? h : St().desktop;
}

// Only direct children are tested, in list order, using their rects in the parent's client
// coordinates. A point outside the client area returns 0, except on the desktop, and a point that
// misses every child returns the parent.
HWND ChildWindowFromPointEx(HWND parent, POINT client, UINT flags) {
    Window* p = Win(parent);
    if (!p) return 0;
    const SIZE s = ClientSize(*p);
    if (parent != St().desktop &&
        (client.x < 0 || client.y < 0 || client.x >= s.cx || client.y >= s.cy)) {
        return 0;
    }
    for (HWND h : p->children) {
        Window* c = Win(h);
        if (!c) continue;
        if ((flags & CWP_SKIPINVISIBLE) && !c->Visible()) continue;
        if ((flags & CWP_SKIPDISABLED) && !c->Enabled()) continue;
        if ((flags & CWP_SKIPTRANSPARENT) && (c->exStyle & WS_EX_TRANSPARENT)) continue;
        if (Contains(c->rect, client)) return h;
    }
    return parent;
}

HWND ChildWindowFromPoint(HWND parent, POINT client) {
    return ChildWindowFromPointEx(parent, client, CWP_ALL);
}

}  // namespace win
