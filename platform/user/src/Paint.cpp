// Invalidation, WM_PAINT, window DCs on the top-level backing surfaces, and presenting them.
#include <algorithm>

#include "Internal.h"
#include "Region.h"
#include "gdi/GdiPlatform.h"

namespace user::detail {

namespace {

// One DC handed out by BeginPaint, GetWindowDC or the GDI provider: `root` is the top-level window
// whose surface it draws on, `dirty` is marked for presenting when it is released, and `screen`
// marks a desktop DC that is released rather than deleted.
struct WindowDC {
    win::HDC hdc = 0;
    win::HWND hwnd = 0;
    win::HWND root = 0;
    win::RECT dirty;  // root window coordinates
    bool screen = false;
};

std::vector<WindowDC>& DCs() {
    // Every DC handed out and not yet released; lookups take the first match.
    static std::vector<WindowDC> dcs;
    return dcs;
}

win::POINT RootOrigin(win::HWND root) {
    Window* r = Win(root);
    if (!r) return {};
    const win::RECT wr = WindowRectScreen(*r);
    return {wr.left, wr.top};
}

// Where a window may draw, in its root's surface coordinates: its client (or whole) area inside
// every ancestor's client area, minus the siblings above it and its ancestors, minus its own
// children. Windows marked WS_EX_TRANSPARENT are not cut out of what lies below them.
Region VisibleRegion(const Window& w, bool client) {
    const win::HWND rootHwnd = RootOf(w.hwnd);
    Window* root = Win(rootHwnd);
    // A window hidden anywhere up its chain, or one without a root, may draw nowhere.
    if (!root || !VisibleChain(w)) return Region();
    Region rg(client ? ClientRectScreen(w) : WindowRectScreen(w));
    for (const Window* a = &w; a && a != root;) {
        Window* parent = Win(a->parent);
        if (!parent) break;
        rg.Intersect(ClientRectScreen(*parent));
        for (win::HWND h : parent->children) {
            // Only siblings listed before the window are taken as lying above it.
            if (h == a->hwnd) break;
            Window* sib = Win(h);
            if (sib && sib->Visible() && !(sib->exStyle & win::WS_EX_TRANSPARENT)) {
                rg.Subtract(WindowRectScreen(*sib));
            }
        }
        a = parent;
    }
    for (win::HWND h : w.children) {
        Window* c = Win(h);
        if (c && c->Visible() && !(c->exStyle & win::WS_EX_TRANSPARENT)) {
            rg.Subtract(WindowRectScreen(*c));
        }
    }
    const win::POINT o = RootOrigin(rootHwnd);
    // Screen coordinates become surface coordinates by moving the root window's corner to 0,0.
    rg.Translate(-o.x, -o.y);
    return rg;
}

win::HDC MakeDC(Window& w, bool client, const win::RECT* limitClient, win::RECT* dirtyOut) {
    const win::HWND rootHwnd = RootOf(w.hwnd);
    Window* root = Win(rootHwnd);
    if (!root) return 0;
    EnsureSurface(*root);
    if (!root->surface) return 0;
    const win::POINT ro = RootOrigin(rootHwnd);
    const win::POINT co = ClientOriginScreen(w);
    const win::RECT wr = WindowRectScreen(w);
    const win::POINT origin =
        client ? win::POINT{co.x - ro.x, co.y - ro.y} : win::POINT{wr.left - ro.x, wr.top - ro.y};
    Region rg = VisibleRegion(w, client);
    // The limit is given relative to the DC origin: origin (4,23) and limit {0,0,50,20} clip to
    // {4,23,54,43}.
    if (limitClient) rg.Intersect(Offset(*limitClient, origin.x, origin.y));
    std::vector<win::RECT> clip = rg.Rects();
    // An empty clip list is one empty rectangle, so "nothing" can never read as "no clipping".
    if (clip.empty()) clip.push_back({0, 0, 0, 0});
    const win::HDC hdc =
        gdi::CreateSurfaceDC(root->surface, origin, clip.data(), static_cast<int>(clip.size()));
    // The dirty area is the clip's bounding box, so releasing the DC marks at most what it could
    // draw.
    if (dirtyOut) *dirtyOut = rg.Bounds();
    return hdc;
}

win::HDC Track(win::HDC hdc, win::HWND hwnd, const win::RECT& dirty, bool screen = false) {
    // A null DC is not recorded and is returned as it is.
    if (hdc) DCs().push_back({hdc, hwnd, RootOf(hwnd), dirty, screen});
    return hdc;
}

// A handle of 0 matches a DC of any window. Releasing a surface DC marks its recorded area on the
// root, which FlushDisplay later presents.
bool Untrack(win::HWND hwnd, win::HDC hdc) {
    auto& dcs = DCs();
    auto it = std::find_if(dcs.begin(), dcs.end(), [&](const WindowDC& d) {
        return d.hdc == hdc && (hwnd == 0 || d.hwnd == hwnd);
    });
    if (it == dcs.end()) return false;
    // The entry is copied because erasing it invalidates the iterator.
    const WindowDC d = *it;
    dcs.erase(it);
    if (d.screen) {
        win::ReleaseDC(0, d.hdc);
        return true;
    }
    if (Window* root = Win(d.root)) AddDirty(*root, d.dirty);
    win::DeleteDC(d.hdc);
    return true;
}

win::HDC ProvideDC(win::HWND hwnd) {
    if (!OnUiThread()) return 0;
    Window* w = Win(hwnd);
    if (!w) return 0;
    // The desktop gets a screen DC, not one on a surface.
    if (hwnd == St().desktop) return Track(win::GetDC(0), hwnd, {}, true);
    win::RECT dirty;
    const win::HDC hdc = MakeDC(*w, true, nullptr, &dirty);
    return Track(hdc, hwnd, dirty);
}

int ReleaseProvidedDC(win::HWND hwnd, win::HDC hdc) {
    return Untrack(hwnd, hdc) ? 1 : 0;
}

void InvalidateClient(Window& w, const win::RECT* rect, bool erase) {
    const win::SIZE cs = ClientSize(w);
    const win::RECT client{0, 0, cs.cx, cs.cy};
    // The update area is one bounding rectangle: {0,0,10,10} invalidated with {50,50,60,60}
    // becomes {0,0,60,60}.
    const win::RECT r = rect ? Intersect(*rect, client) : client;
    if (RectEmpty(r)) return;
    w.update = Union(w.update, r);
    if (erase) w.erase = true;
    // Children that let the parent show through are painted after it, so they must repaint too.
    for (win::HWND h : w.children) {
        Window* c = Win(h);
        if (!c || !(c->exStyle & win::WS_EX_TRANSPARENT) || !c->Visible()) continue;
        // Parent client coordinates become child client coordinates by subtracting the child's
        // rect corner and its insets: child left 20 with a left inset of 2 turns parent x 30 into
        // 8.
        const win::RECT inChild = Intersect(
            Offset(r, -(c->rect.left + NcInsets(*c).left), -(c->rect.top + NcInsets(*c).top)),
            {0, 0, ClientSize(*c).cx, ClientSize(*c).cy});
        if (!RectEmpty(inChild)) InvalidateClient(*c, &inChild, erase);
    }
}

bool HasFrame(const Window& w) {
    const win::RECT in = NcInsets(w);
    return in.left || in.top || in.right || in.bottom;
}

// Sends WM_NCPAINT for a dirty frame, then WM_PAINT, looking the window up again after each send;
// an area the handler left unpainted is cleared so it is not asked for again.
void PaintNow(win::HWND hwnd) {
    Window* w = Win(hwnd);
    if (!w || !VisibleChain(*w)) return;
    if (w->ncDirty) {
        w->ncDirty = false;
        Send(hwnd, win::WM_NCPAINT, 1, 0);
        if (!(w = Win(hwnd))) return;
    }
    if (!NeedsPaint(*w)) return;
    Send(hwnd, win::WM_PAINT, 0, 0);
    if ((w = Win(hwnd)) && NeedsPaint(*w)) {
        w->update = {};
        w->erase = false;
        w->internalPaint = false;
    }
}

}  // namespace

void InstallDCProvider() {
    gdi::SetWindowDCProvider(ProvideDC, ReleaseProvidedDC);
}

bool NeedsPaint(const Window& w) {
    return !RectEmpty(w.update) || w.internalPaint;
}

// Frames are marked dirty only for windows with non-client insets.
void InvalidateWindowArea(Window& w, bool includeChildren, bool erase) {
    InvalidateClient(w, nullptr, erase);
    if (HasFrame(w)) w.ncDirty = true;
    if (!includeChildren) return;
    for (win::HWND h : Descendants(w)) {
        if (Window* c = Win(h)) {
            InvalidateClient(*c, nullptr, erase);
            if (HasFrame(*c)) c->ncDirty = true;
        }
    }
}

// `area` is in screen coordinates. Each visible window it touches, other than `except` and its
// descendants, has the part inside its client invalidated with erase, and its frame marked
// whenever the area reaches outside the client.
void ExposeArea(win::HWND rootHwnd, const win::RECT& area, win::HWND except) {
    Window* root = Win(rootHwnd);
    if (!root) return;
    std::vector<win::HWND> all{rootHwnd};
    const auto d = Descendants(*root);
    all.insert(all.end(), d.begin(), d.end());
    for (win::HWND h : all) {
        Window* w = Win(h);
        if (!w || IsSelfOrDescendant(except, h) || !VisibleChain(*w)) continue;
        const win::RECT r = Intersect(area, WindowRectScreen(*w));
        if (RectEmpty(r)) continue;
        const win::RECT cr = ClientRectScreen(*w);
        const win::RECT inClient = Intersect(r, cr);
        if (!RectEmpty(inClient)) {
            const win::RECT local = Offset(inClient, -cr.left, -cr.top);
            InvalidateClient(*w, &local, true);
        }
        if (inClient.left != r.left || inClient.top != r.top || inClient.right != r.right ||
            inClient.bottom != r.bottom) {
            w->ncDirty = true;
        }
    }
}

void ReleaseDCsOf(win::HWND hwnd) {
    auto& dcs = DCs();
    for (auto it = dcs.begin(); it != dcs.end();) {
        // DCs of the window itself and DCs drawing on its surface are all freed, without marking
        // anything dirty.
        if (it->hwnd == hwnd || it->root == hwnd) {
            if (it->screen) {
                win::ReleaseDC(0, it->hdc);
            } else {
                win::DeleteDC(it->hdc);
            }
            it = dcs.erase(it);
        } else {
            ++it;
        }
    }
}

void EnsureSurface(Window& w) {
    if (!IsTopLevel(w)) return;
    // At least 1 by 1, so a window of zero size still has a surface.
    const int cx = std::max<int>(1, w.rect.right - w.rect.left);
    const int cy = std::max<int>(1, w.rect.bottom - w.rect.top);
    if (w.surface) {
        win::BITMAP bm;
        // A surface of the right size is kept; any other is replaced, and the new one is marked
        // dirty in full.
        if (win::GetObjectA(w.surface, sizeof bm, &bm) && bm.bmWidth == cx && bm.bmHeight == cy) {
            return;
        }
        DestroySurface(w);
    }
    w.surface = win::CreateBitmap(cx, cy, 1, 32, nullptr);
    w.dirty = {0, 0, cx, cy};
}

void DestroySurface(Window& w) {
    if (!w.surface) return;
    // DCs on the old surface die with it.
    auto& dcs = DCs();
    // DCs on the surface are deleted without adding to `dirty`, which is cleared with it.
    for (auto it = dcs.begin(); it != dcs.end();) {
        if (it->root == w.hwnd && !it->screen) {
            win::DeleteDC(it->hdc);
            it = dcs.erase(it);
        } else {
            ++it;
        }
    }
    win::DeleteObject(w.surface);
    w.surface = 0;
    w.dirty = {};
}

void AddDirty(Window& top, const win::RECT& area) {
    // The area is in window coordinates and is clipped to the window before being merged into one
    // bounding rectangle.
    const win::RECT bounds{0, 0, top.rect.right - top.rect.left, top.rect.bottom - top.rect.top};
    top.dirty = Union(top.dirty, Intersect(area, bounds));
}

win::HWND FindWindowToPaint(win::HWND filter) {
    Window* d = Win(St().desktop);
    if (!d) return 0;
    // The lists are copied because WM_NCPAINT handlers may change the window tree.
    const std::vector<win::HWND> tops = d->children;
    for (win::HWND t : tops) {
        Window* tw = Win(t);
        if (!tw || !tw->Visible()) continue;
        std::vector<win::HWND> order{t};
        const auto desc = Descendants(*tw);
        order.insert(order.end(), desc.begin(), desc.end());
        for (win::HWND h : order) {
            Window* w = Win(h);
            if (!w || !VisibleChain(*w)) continue;
            // Windows outside the filter are skipped, so their frames are not painted by this
            // search either.
            if (filter && h != filter && !win::IsChild(filter, h)) continue;
            if (w->ncDirty) {
                // The frame is drawn at once, as a sent message, before any client painting.
                w->ncDirty = false;
                Send(h, win::WM_NCPAINT, 1, 0);
                if (!(w = Win(h))) continue;
            }
            // The first window in desktop order, each top-level before its descendants, that needs
            // painting is returned.
            if (NeedsPaint(*w)) return h;
        }
    }
    return 0;
}

}  // namespace user::detail

namespace user {

using namespace detail;

void FlushDisplay() {
    State& s = St();
    // The flag keeps a Present that leads back here from flushing again.
    if (s.flushing || !s.desktop) return;
    s.flushing = true;
    if (Window* d = Win(s.desktop)) {
        const std::vector<win::HWND> tops = d->children;
        for (win::HWND t : tops) {
            Window* w = Win(t);
            if (!w || !w->Visible() || !w->native || RectEmpty(w->dirty)) continue;
            const win::RECT dirty = w->dirty;
            // The dirty area is cleared before Present, so drawing done during Present is kept for
            // the next flush.
            w->dirty = {};
            s.driver->Present(t, dirty);
        }
    }
    s.flushing = false;
}

bool GetSurface(win::HWND topLevel, Surface* out) {
    Window* w = Win(topLevel);
    if (!w || !out || !IsTopLevel(*w)) return false;
    EnsureSurface(*w);
    out->bitmap = w->surface;
    out->windowRect = WindowRectScreen(*w);
    out->clientRect = ClientRectScreen(*w);
    return out->bitmap != 0;
}

std::vector<win::HWND> VisibleTopLevelsBottomToTop() {
    std::vector<win::HWND> out;
    Window* d = Win(St().desktop);
    if (!d) return out;
    // The desktop's child list is read backwards, so the last entry becomes the first returned.
    for (auto it = d->children.rbegin(); it != d->children.rend(); ++it) {
        Window* w = Win(*it);
        if (w && w->Visible()) out.push_back(*it);
    }
    return out;
}

}  // namespace user

namespace win {

using namespace user::detail;

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    if (!OnUiThread()) return FALSE;
    EnsureInit();
    // The whole screen ignores `rect` and invalidates every top-level window with all its
    // descendants and frames.
    if (hwnd == 0 || hwnd == St().desktop) {
        Window* d = Win(St().desktop);
        for (HWND t : d->children) {
            if (Window* w = Win(t)) InvalidateWindowArea(*w, true, erase != FALSE);
        }
        return TRUE;
    }
    Window* w = Win(hwnd);
    if (!w) return FALSE;
    InvalidateClient(*w, rect, erase != FALSE);
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
    Window* w = Win(hwnd);
    if (!w) return FALSE;
    // Without a rectangle, everything is validated, including the erase flag and internal paint.
    if (!rect) {
        w->update = {};
        w->erase = false;
        w->internalPaint = false;
        return TRUE;
    }
    // When what remains is not a rectangle, the bounding box stays invalid.
    RECT left;
    // {0,0,100,100} less {0,0,100,40} leaves {0,40,100,100}; less {0,0,50,50} it stays
    // {0,0,100,100}.
    if (SubtractRect(&left, &w->update, rect)) w->update = left;
    if (RectEmpty(w->update)) {
        w->update = {};
        w->erase = false;
    }
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL) {
    Window* w = Win(hwnd);
    if (!w) return FALSE;
    // The update rectangle is returned in client coordinates; the erase argument has no effect.
    if (rect) *rect = w->update;
    return RectEmpty(w->update) ? FALSE : TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
    if (!OnUiThread() || !Win(hwnd)) return FALSE;
    PaintNow(hwnd);
    return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HANDLE region, UINT flags) {
    // Regions are not supported; passing one fails.
    if (!OnUiThread() || region) return FALSE;
    EnsureInit();
    std::vector<HWND> targets;
    if (hwnd == 0 || hwnd == St().desktop) {
        for (HWND t : Win(St().desktop)->children) targets.push_back(t);
        flags |= RDW_ALLCHILDREN;
        rect = nullptr;
    } else if (Win(hwnd)) {
        targets.push_back(hwnd);
    } else {
        return FALSE;
    }
    std::vector<HWND> all;
    for (HWND t : targets) {
        all.push_back(t);
        if (flags & RDW_ALLCHILDREN) {
            const auto d = Descendants(*Win(t));
            all.insert(all.end(), d.begin(), d.end());
        }
    }
    // A rectangle is given in the first window's client coordinates; children get their share.
    const Window* first = Win(all.front());
    const RECT screenRect =
        rect ? Offset(*rect, ClientOriginScreen(*first).x, ClientOriginScreen(*first).y) : RECT{};
    for (HWND h : all) {
        Window* w = Win(h);
        if (!w) continue;
        RECT local;
        const RECT* part = nullptr;
        if (rect) {
            const POINT o = ClientOriginScreen(*w);
            local = Offset(screenRect, -o.x, -o.y);
            part = &local;
        }
        // Flags are applied in this order, so RDW_VALIDATE undoes an RDW_INVALIDATE given in the
        // same call and RDW_NOERASE clears the erase flag last.
        if (flags & RDW_INVALIDATE) {
            InvalidateClient(*w, part, (flags & RDW_ERASE) != 0);
            if ((flags & RDW_FRAME) && HasFrame(*w)) w->ncDirty = true;
        }
        if (flags & RDW_INTERNALPAINT) w->internalPaint = true;
        if (flags & RDW_VALIDATE) {
            ValidateRect(h, part);
            if (flags & RDW_NOFRAME) w->ncDirty = false;
            if (flags & RDW_NOINTERNALPAINT) w->internalPaint = false;
        }
        if (flags & RDW_NOERASE) w->erase = false;
    }
    // Each window in the list is painted in turn and the result presented before returning.
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
        for (HWND h : all) PaintNow(h);
        user::FlushDisplay();
    }
    return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
    if (!OnUiThread() || !ps) return 0;
    Window* w = Win(hwnd);
    if (!w) return 0;
    if (w->ncDirty) {
        w->ncDirty = false;
        Send(hwnd, WM_NCPAINT, 1, 0);
        if (!(w = Win(hwnd))) return 0;
    }
    const SIZE cs = ClientSize(*w);
    // The update area is taken and the window's paint state cleared before anything else is sent,
    // so invalidation during painting is kept for the next WM_PAINT.
    const RECT update = Intersect(w->update, {0, 0, cs.cx, cs.cy});
    const bool erase = w->erase;
    w->update = {};
    w->erase = false;
    w->internalPaint = false;
    HideCaretForPaint(hwnd);
    // The caret hide may run code that destroys the window, so it is looked up again.
    if (!(w = Win(hwnd))) return 0;
    RECT dirty;
    const HDC hdc = Track(MakeDC(*w, true, &update, &dirty), hwnd, dirty);
    *ps = {};
    ps->hdc = hdc;
    ps->rcPaint = update;
    ps->fErase = FALSE;
    if (hdc && erase && !RectEmpty(update)) {
        // fErase is TRUE when WM_ERASEBKGND returns 0, telling the painter the background is still
        // unerased.
        ps->fErase = Send(hwnd, WM_ERASEBKGND, static_cast<WPARAM>(hdc), 0) ? FALSE : TRUE;
    }
    return hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    if (!ps || !ps->hdc) return FALSE;
    const bool ok = Untrack(hwnd, ps->hdc);
    // The caret is shown again only for a DC this module recorded.
    if (ok) ShowCaretAfterPaint(hwnd);
    return ok ? TRUE : FALSE;
}

HDC GetWindowDC(HWND hwnd) {
    if (!OnUiThread()) return 0;
    Window* w = Win(hwnd);
    if (!w) return 0;
    if (hwnd == St().desktop) return Track(GetDC(0), hwnd, {}, true);
    RECT dirty;
    // A whole-window DC, as used for drawing the frame.
    return Track(MakeDC(*w, false, nullptr, &dirty), hwnd, dirty);
}

}  // namespace win

namespace user::detail {

std::size_t LiveWindowDCs() {
    return DCs().size();
}

void ReleaseAllDCs() {
    // Every DC is freed without marking any surface dirty.
    for (const auto& d : DCs()) {
        if (d.screen) {
            win::ReleaseDC(0, d.hdc);
        } else {
            win::DeleteDC(d.hdc);
        }
    }
    DCs().clear();
}

}  // namespace user::detail
