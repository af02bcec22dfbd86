/*
 * Works out window relations and geometry over the tree under the desktop, reading windows through
 * Win and the desktop handle from St(). A window's rect is relative to its parent's client origin,
 * so screen positions come from walking up the parent chain and adding each ancestor's offset and
 * frame insets. NcInsets derives those insets from the styles and the system metrics. Each
 * children list holds handles in z-order, topmost first. LinkAt and Unlink maintain those lists,
 * and RaiseTopLevel reorders the desktop's list so a window's owned windows stay above it.
 */
#include "WindowTree.h"

#include <algorithm>

#include "State.h"

namespace user::detail {

bool IsTopLevel(const Window& w) {
    // The parent != 0 test keeps a parentless window from counting as top-level while the desktop
    // handle is still 0.
    return w.parent != 0 && w.parent == St().desktop;
}

win::HWND RootOf(win::HWND hwnd) {
    Window* w = Win(hwnd);
    if (!w || w->hwnd == St().desktop) return 0;
    while (w && !IsTopLevel(*w)) w = Win(w->parent);
    return w ? w->hwnd : 0;
}

bool IsSelfOrDescendant(win::HWND ancestor, win::HWND hwnd) {
    if (ancestor == 0) return false;
    // The walk starts at hwnd itself, so ancestor == hwnd counts as a match.
    for (Window* w = Win(hwnd); w; w = Win(w->parent)) {
        if (w->hwnd == ancestor) return true;
    }
    return false;
}

namespace {
int Metric(int index, int fallback) {
    const int v = win::GetSystemMetrics(index);
    // A zero or negative metric falls back to the given default, for example 19 for the caption
    // height.
    return v > 0 ? v : fallback;
}
}  // namespace

int CaptionHeight() {
    return Metric(win::SM_CYCAPTION, 19);
}

win::RECT NcInsets(win::DWORD style, win::DWORD exStyle) {
    int frame = 0;
    // Only one frame kind counts, in this priority, and the edge styles add to it. For example,
    // WS_THICKFRAME with WS_EX_CLIENTEDGE and a frame metric of 4 gives 6 on each side.
    if (style & win::WS_THICKFRAME) {
        frame = Metric(win::SM_CXFRAME, 4);
    } else if ((style & win::WS_DLGFRAME) || (exStyle & win::WS_EX_DLGMODALFRAME)) {
        frame = Metric(win::SM_CXDLGFRAME, 3);
    } else if (style & win::WS_BORDER) {
        frame = Metric(win::SM_CXBORDER, 1);
    }
    if (exStyle & win::WS_EX_CLIENTEDGE) frame += 2;
    if (exStyle & win::WS_EX_STATICEDGE) frame += 1;
    win::RECT r{frame, frame, frame, frame};
    // Every bit of WS_CAPTION must be set before a caption is added. With the fallback height, the
    // top inset in the example above becomes 6 + 19 = 25.
    if ((style & win::WS_CAPTION) == win::WS_CAPTION) r.top += CaptionHeight();
    return r;
}

win::RECT NcInsets(const Window& w) {
    // The desktop has no frame, so its client area is its whole rect.
    if (w.hwnd == St().desktop) return {};
    return NcInsets(w.style, w.exStyle);
}

win::POINT ClientOriginScreen(const Window& w) {
    const win::RECT in = NcInsets(w);
    win::POINT p{w.rect.left + in.left, w.rect.top + in.top};
    // Each ancestor adds its own offset plus its frame, and the desktop's rect is never added, so
    // a top-level window's rect is already in screen coordinates. Example: a frameless child at
    // (10,5) inside a top-level window at (100,50) with insets of left 4 and top 23 has its client
    // origin at (114,78).
    for (Window* a = Win(w.parent); a && a->hwnd != St().desktop; a = Win(a->parent)) {
        const win::RECT ain = NcInsets(*a);
        p.x += a->rect.left + ain.left;
        p.y += a->rect.top + ain.top;
    }
    return p;
}

win::RECT WindowRectScreen(const Window& w) {
    const win::POINT c = ClientOriginScreen(w);
    const win::RECT in = NcInsets(w);
    // Steps back from the client origin by the window's own insets.
    const int x = c.x - in.left;
    const int y = c.y - in.top;
    return {x, y, x + (w.rect.right - w.rect.left), y + (w.rect.bottom - w.rect.top)};
}

win::SIZE ClientSize(const Window& w) {
    const win::RECT in = NcInsets(w);
    const int cx = (w.rect.right - w.rect.left) - in.left - in.right;
    const int cy = (w.rect.bottom - w.rect.top) - in.top - in.bottom;
    // Clamped so that a window smaller than its frame reports 0, not a negative size.
    return {std::max(0, cx), std::max(0, cy)};
}

win::RECT ClientRectScreen(const Window& w) {
    const win::POINT c = ClientOriginScreen(w);
    const win::SIZE s = ClientSize(w);
    return {c.x, c.y, c.x + s.cx, c.y + s.cy};
}

win::RECT ClientRectInWindow(const Window& w) {
    const win::RECT in = NcInsets(w);
    const win::SIZE s = ClientSize(w);
    return {in.left, in.top, in.left + s.cx, in.top + s.cy};
}

bool VisibleChain(const Window& w) {
    // The desktop itself is never tested, so it never makes the chain fail.
    for (const Window* a = &w; a && a->hwnd != St().desktop; a = Win(a->parent)) {
        if (!a->Visible()) return false;
    }
    return true;
}

bool EnabledChain(const Window& w) {
    for (const Window* a = &w; a && a->hwnd != St().desktop; a = Win(a->parent)) {
        if (!a->Enabled()) return false;
    }
    return true;
}

void Unlink(Window& child) {
    // Only the old parent's list changes; child.parent keeps its old value until LinkAt sets it.
    if (Window* p = Win(child.parent)) std::erase(p->children, child.hwnd);
}

namespace {
bool Topmost(win::HWND h) {
    Window* w = Win(h);
    return w && (w->exStyle & win::WS_EX_TOPMOST);
}
}  // namespace

void LinkAt(Window& parent, Window& child, win::HWND insertAfter) {
    // Removing the handle first lets LinkAt also move a child within the same list without leaving
    // a duplicate.
    std::erase(parent.children, child.hwnd);
    auto& list = parent.children;
    child.parent = parent.hwnd;
    // Topmost bands apply only among top-level windows; under any other parent, WS_EX_TOPMOST has
    // no effect on placement.
    const bool topBand = IsTopLevel(child);
    // HWND_TOPMOST is treated like HWND_TOP and does not set WS_EX_TOPMOST; the band comes from
    // the child's existing style.
    if (insertAfter == win::HWND_TOP || insertAfter == win::HWND_TOPMOST) {
        if (topBand && !(child.exStyle & win::WS_EX_TOPMOST)) {
            // Below every topmost window.
            auto it =
                std::find_if(list.begin(), list.end(), [](win::HWND h) { return !Topmost(h); });
            list.insert(it, child.hwnd);
        } else {
            list.insert(list.begin(), child.hwnd);
        }
        return;
    }
    if (insertAfter == win::HWND_BOTTOM || insertAfter == win::HWND_NOTOPMOST) {
        // A topmost window sent to the bottom goes only to the bottom of the topmost band, that
        // is, before the first non-topmost entry, or at the end if there is none.
        if (topBand && (child.exStyle & win::WS_EX_TOPMOST)) {
            // Above every non-topmost window.
            auto it =
                std::find_if(list.begin(), list.end(), [](win::HWND h) { return !Topmost(h); });
            list.insert(it, child.hwnd);
        } else {
            list.push_back(child.hwnd);
        }
        return;
    }
    auto it = std::find(list.begin(), list.end(), insertAfter);
    // An insertAfter handle that is not in the list places the child at the top.
    if (it == list.end()) {
        list.insert(list.begin(), child.hwnd);
    } else {
        list.insert(it + 1, child.hwnd);
    }
}

void RaiseTopLevel(Window& w) {
    Window* desktop = Win(St().desktop);
    if (!desktop || !IsTopLevel(w)) return;
    LinkAt(*desktop, w, win::HWND_TOP);
    // Owned windows stay above their owner: lift them after it, keeping their own order.
    std::vector<win::HWND> owned;
    // Collects, in current z-order, each desktop child whose owner chain reaches w. The guard caps
    // each chain at 64 owners so that an owner cycle cannot loop forever.
    for (win::HWND h : desktop->children) {
        Window* o = Win(h);
        if (!o || o->hwnd == w.hwnd) continue;
        int guard = 0;
        for (Window* a = Win(o->owner); a && guard < 64; a = Win(a->owner), ++guard) {
            if (a->hwnd == w.hwnd) {
                owned.push_back(h);
                break;
            }
        }
    }
    // Raising in reverse order leaves the first-collected window highest, so the owned windows
    // keep their relative order and all of them end above w.
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
        if (Window* o = Win(*it)) LinkAt(*desktop, *o, win::HWND_TOP);
    }
}

// Recursive. A stale handle is still reported, but nothing below it is visited.
std::vector<win::HWND> Descendants(const Window& w) {
    std::vector<win::HWND> out;
    for (win::HWND h : w.children) {
        out.push_back(h);
        if (Window* c = Win(h)) {
            auto sub = Descendants(*c);
            out.insert(out.end(), sub.begin(), sub.end());
        }
    }
    return out;
}

}  // namespace user::detail
