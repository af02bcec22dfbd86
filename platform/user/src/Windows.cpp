// Creating and destroying windows, their slots, text and relations.
#include <algorithm>
#include <cstring>

#include "Internal.h"
#include "core/Ansi.h"

namespace win {

using namespace user::detail;

namespace {

// WM_DESTROY goes down the tree, parent first, while every child still exists.
void SendDestroy(HWND hwnd) {
    // The destroying flag is set before WM_DESTROY, so a DestroyWindow call from the handler
    // returns FALSE instead of starting again.
    Window* w = Win(hwnd);
    if (!w) return;
    w->destroying = true;
    Send(hwnd, WM_DESTROY, 0, 0);
    // The handler may have freed the window, so it is fetched again after every Send.
    w = Win(hwnd);
    if (!w) return;
    // The children list is copied because handlers may relink or remove children while the loop
    // runs.
    const std::vector<HWND> children = w->children;
    for (HWND c : children) {
        if (Window* cw = Win(c)) {
            cw->destroying = true;
            SendDestroy(c);
        }
    }
}

// WM_NCDESTROY comes up the tree, children first; then the window is gone.
void FreeWindow(HWND hwnd) {
    Window* w = Win(hwnd);
    if (!w) return;
    // Children created during WM_DESTROY are destroyed with the rest.
    while (!w->children.empty()) {
        const HWND c = w->children.front();
        if (Window* cw = Win(c)) {
            // A child added after its parent's SendDestroy has not had WM_DESTROY yet, so it gets
            // it now.
            if (!cw->destroying) SendDestroy(c);
            FreeWindow(c);
        } else {
            std::erase(w->children, c);
        }
        w = Win(hwnd);
        if (!w) return;
    }
    // Sent only after every child is gone, which gives the children-first order.
    Send(hwnd, WM_NCDESTROY, 0, 0);
    w = Win(hwnd);
    if (!w) return;
    ForgetSubtree(hwnd);
    ForgetCaretOf(hwnd);
    St().timers.KillAll(hwnd);
    ReleaseDCsOf(hwnd);
    // Only top-level windows have a native window and a surface to release.
    if (IsTopLevel(*w)) {
        DestroyNative(*w);
        DestroySurface(*w);
    }
    Unlink(*w);
    // Lowers the class's live count so that ClassRegistry::Remove can drop the class later.
    w->cls->windows--;
    St().windows.Remove(hwnd);
}

int DefaultCoord(int v) {
    // CW_USEDEFAULT turns into 0 for the positions and sizes of child and popup windows.
    return v == CW_USEDEFAULT ? 0 : v;
}

}  // namespace

HWND CreateWindowExA(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                     int x, int y, int width, int height, HWND parent, HMENU menu,
                     HINSTANCE instance, void* param) {
    if (!OnUiThread()) return 0;
    EnsureInit();
    State& s = St();
    // className may be a name or an atom, because Find accepts both.
    WindowClass* cls = s.classes.Find(className);
    if (!cls) return 0;

    Window* parentWindow = nullptr;
    HWND owner = 0;
    // A child needs an existing parent. Any other window goes under the desktop, and a given
    // parent becomes its owner, lifted to that parent's top-level root.
    if (style & WS_CHILD) {
        parentWindow = Win(parent);
        if (!parentWindow) return 0;
    } else {
        if (parent && parent != s.desktop) {
            if (!Win(parent)) return 0;
            owner = RootOf(parent);
        }
        parentWindow = Win(s.desktop);
        // An overlapped window always has a caption.
        if (!(style & WS_POPUP)) style |= WS_CAPTION | WS_CLIPSIBLINGS;
    }

    RECT rect;
    // Only overlapped windows get default placement from DefaultTopLevelRect. Otherwise, for
    // example, x = CW_USEDEFAULT with width -5 gives x 0 and width 0.
    if (!(style & (WS_CHILD | WS_POPUP))) {
        rect = DefaultTopLevelRect(x, y, width, height);
    } else {
        x = DefaultCoord(x);
        y = DefaultCoord(y);
        width = std::max(0, DefaultCoord(width));
        height = std::max(0, DefaultCoord(height));
        rect = {x, y, x + width, y + height};
    }

    auto owned = std::make_unique<Window>();
    Window* w = owned.get();
    w->cls = cls;
    w->proc = cls->proc;
    // WS_VISIBLE is held back until creation has finished; the ShowWindow call at the end applies
    // it.
    w->style = style & ~WS_VISIBLE;
    w->exStyle = exStyle;
    // For a child, the menu argument carries the control id.
    w->id = (style & WS_CHILD) ? static_cast<LONG_PTR>(menu) : 0;
    w->instance = instance;
    w->owner = owner;
    w->rect = rect;
    w->extra.assign(static_cast<std::size_t>(cls->wndExtra), 0);
    if (strcasecmp(cls->name.c_str(), "tooltips_class32") == 0) w->role = user::WindowRole::Tooltip;
    if (cls->name == "#32768") w->role = user::WindowRole::Menu;
    const HWND hwnd = s.windows.Add(std::move(owned));
    if (!hwnd) return 0;
    w->hwnd = hwnd;
    cls->windows++;
    // A new child goes below its existing siblings, so earlier children stay above it; a top-level
    // window goes to the top of its band.
    LinkAt(*parentWindow, *w, (style & WS_CHILD) ? HWND_BOTTOM : HWND_TOP);

    CREATESTRUCTA cs;
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    // The parent for a child, and the owner root for any other window.
    cs.hwndParent = (style & WS_CHILD) ? parent : owner;
    cs.cx = rect.right - rect.left;
    cs.cy = rect.bottom - rect.top;
    cs.x = rect.left;
    cs.y = rect.top;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;

    // A zero result from WM_NCCREATE aborts creation. Because destroying is already set, the
    // window itself gets only WM_NCDESTROY, never WM_DESTROY.
    if (!Send(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        if (Win(hwnd)) {
            Win(hwnd)->destroying = true;
            FreeWindow(hwnd);
        }
        return 0;
    }
    if (!Win(hwnd)) return 0;
    // Marks a window that got past WM_NCCREATE.
    Win(hwnd)->created = true;
    // A result of -1 from WM_CREATE tears the window down through the full DestroyWindow path.
    if (Send(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return 0;
    }
    // Any Send may destroy the window, so Win(hwnd) is checked after each one.
    w = Win(hwnd);
    if (!w) return 0;
    ReportGeometry(hwnd);
    if (!(w = Win(hwnd))) return 0;
    if ((style & WS_CHILD) && !(exStyle & WS_EX_NOPARENTNOTIFY)) {
        Send(w->parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, static_cast<int>(w->id)),
             static_cast<LPARAM>(hwnd));
        if (!(w = Win(hwnd))) return 0;
    }
    if (style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
    return Win(hwnd) ? hwnd : 0;
}

BOOL DestroyWindow(HWND hwnd) {
    if (!OnUiThread()) return FALSE;
    Window* w = Win(hwnd);
    // The destroying flag makes nested calls for the same window return FALSE.
    if (!w || hwnd == St().desktop || w->destroying) return FALSE;
    w->destroying = true;

    // Owned windows go first.
    if (IsTopLevel(*w)) {
        // Only windows owned directly by hwnd are collected. Windows they own in turn are handled
        // by their own recursive call, and the collection is a copy because destroying a window
        // changes the desktop's list.
        std::vector<HWND> owned;
        if (Window* d = Win(St().desktop)) {
            for (HWND h : d->children) {
                Window* o = Win(h);
                if (o && o->owner == hwnd) owned.push_back(h);
            }
        }
        for (HWND h : owned) DestroyWindow(h);
        // The window may have gone while its owned windows were destroyed; that still counts as
        // success.
        if (!(w = Win(hwnd))) return TRUE;
    }

    if (w->IsChild() && !(w->exStyle & WS_EX_NOPARENTNOTIFY)) {
        Send(w->parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, static_cast<int>(w->id)),
             static_cast<LPARAM>(hwnd));
        if (!(w = Win(hwnd))) return TRUE;
    }
    if (w->Visible()) {
        // Hide without messages: the window is going, only what it covered matters.
        const bool top = IsTopLevel(*w);
        // The root, the screen area and the chain's visibility are all read before WS_VISIBLE is
        // cleared, because VisibleChain would report false afterwards.
        const HWND root = RootOf(hwnd);
        const RECT area = WindowRectScreen(*w);
        const bool shown = VisibleChain(*w);
        w->style &= ~WS_VISIBLE;
        if (top) {
            if (w->native) St().driver->SetNativeVisible(hwnd, false, false);
        } else if (shown) {
            ExposeArea(root, area, hwnd);
        }
    }
    ForgetSubtree(hwnd);
    // The order matters: WM_DESTROY goes parent-first while the whole subtree exists, and then
    // freeing runs children-first.
    SendDestroy(hwnd);
    FreeWindow(hwnd);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) {
    return Win(hwnd) ? TRUE : FALSE;
}

// ---- Slots -----------------------------------------------------------------------------------

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) {
    Window* w = Win(hwnd);
    if (!w) return 0;
    switch (index) {
        case GWLP_WNDPROC:
            return reinterpret_cast<LONG_PTR>(w->proc);
        case GWLP_HINSTANCE:
            return w->instance;
        case GWLP_HWNDPARENT:
            return w->IsChild() ? w->parent : w->owner;
        case GWLP_ID:
            return w->id;
        case GWL_STYLE:
            return static_cast<LONG_PTR>(w->style);
        case GWL_EXSTYLE:
            return static_cast<LONG_PTR>(w->exStyle);
        case GWLP_USERDATA:
            return w->userData;
        default:
            break;
    }
    // Other negative indexes give 0. A non-negative index is a byte offset into the extra bytes,
    // read with memcpy because it may be unaligned. With 12 extra bytes, an 8-byte LONG_PTR and a
    // 4-byte LONG: index 4 reads 8 bytes, index 8 reads a LONG, and index 12 gives 0.
    if (index < 0) return 0;
    const auto i = static_cast<std::size_t>(index);
    if (i + sizeof(LONG_PTR) <= w->extra.size()) {
        LONG_PTR v;
        std::memcpy(&v, w->extra.data() + i, sizeof v);
        return v;
    }
    if (i + sizeof(LONG) <= w->extra.size()) {
        LONG v;
        std::memcpy(&v, w->extra.data() + i, sizeof v);
        return v;
    }
    return 0;
}

LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
    Window* w = Win(hwnd);
    if (!w || !OnUiThread()) return 0;
    // The old value is read through the getter before any change, so every slot returns its
    // previous value.
    const LONG_PTR old = GetWindowLongPtrA(hwnd, index);
    switch (index) {
        case GWLP_WNDPROC:
            // A null procedure is refused: nothing changes and 0 is returned.
            if (!value) return 0;
            w->proc = reinterpret_cast<WNDPROC>(value);
            return old;
        case GWLP_HINSTANCE:
            w->instance = static_cast<HINSTANCE>(value);
            return old;
        case GWLP_HWNDPARENT:
            if (w->IsChild()) return 0;
            // As in creation, the owner is the given window's root; child windows cannot take an
            // owner.
            w->owner = value ? RootOf(static_cast<HWND>(value)) : 0;
            return old;
        case GWLP_ID:
            w->id = value;
            return old;
        case GWLP_USERDATA:
            w->userData = value;
            return old;
        case GWL_STYLE:
        case GWL_EXSTYLE: {
            STYLESTRUCT ss;
            ss.styleOld = static_cast<DWORD>(old);
            ss.styleNew = static_cast<DWORD>(value);
            // The handler may edit ss.styleNew, and the edited value is the one applied.
            Send(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
            if (!(w = Win(hwnd))) return 0;
            if (index == GWL_STYLE) {
                // WS_CHILD cannot be switched here; SetParent moves windows between trees.
                w->style = (ss.styleNew & ~WS_CHILD) | (w->style & WS_CHILD);
            } else {
                w->exStyle = ss.styleNew;
            }
            Send(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
            return old;
        }
        default:
            break;
    }
    if (index < 0) return 0;
    const auto i = static_cast<std::size_t>(index);
    // Uses the same width rule as the getter: a full LONG_PTR when it fits, otherwise a LONG cut
    // down from the value.
    if (i + sizeof(LONG_PTR) <= w->extra.size()) {
        std::memcpy(w->extra.data() + i, &value, sizeof value);
        return old;
    }
    if (i + sizeof(LONG) <= w->extra.size()) {
        const LONG v = static_cast<LONG>(value);
        std::memcpy(w->extra.data() + i, &v, sizeof v);
        return old;
    }
    // An offset beyond the extra bytes writes nothing and returns 0.
    return 0;
}

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!proc) return 0;
    return proc(hwnd, msg, wParam, lParam);
}

LRESULT CallWindowProcA(LONG_PTR proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return CallWindowProcA(reinterpret_cast<WNDPROC>(proc), hwnd, msg, wParam, lParam);
}

// ---- Text ------------------------------------------------------------------------------------

BOOL SetWindowTextA(HWND hwnd, const char* text) {
    if (!Win(hwnd)) return FALSE;
    // Null text is sent as an empty string; the result is whatever the window's WM_SETTEXT handler
    // returns.
    return Send(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}

int GetWindowTextA(HWND hwnd, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    // The buffer is emptied first, so an invalid window leaves it holding an empty string.
    buffer[0] = '\0';
    if (!Win(hwnd)) return 0;
    // The buffer size travels in wParam, and the count returned comes from the handler.
    return static_cast<int>(
        Send(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthA(HWND hwnd) {
    if (!Win(hwnd)) return 0;
    return static_cast<int>(Send(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

// ---- Relations -------------------------------------------------------------------------------

HWND GetDesktopWindow() {
    EnsureInit();
    return St().desktop;
}

HWND GetParent(HWND hwnd) {
    Window* w = Win(hwnd);
    if (!w) return 0;
    if (w->IsChild()) return w->parent;
    // A popup reports its owner, while an overlapped top-level window reports 0.
    if (w->style & WS_POPUP) return w->owner;
    return 0;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
    Window* w = Win(hwnd);
    if (!w || hwnd == St().desktop) return 0;
    switch (flags) {
        case GA_PARENT:
            return w->parent;
        case GA_ROOT:
            return RootOf(hwnd);
        case GA_ROOTOWNER: {
            HWND r = RootOf(hwnd);
            // Follows owners upward from the root for at most 64 steps, stopping at a window with
            // no owner.
            for (int guard = 0; guard < 64; ++guard) {
                Window* rw = Win(r);
                if (!rw || !rw->owner) break;
                r = RootOf(rw->owner);
            }
            return r;
        }
        default:
            return 0;
    }
}

HWND GetWindow(HWND hwnd, UINT cmd) {
    Window* w = Win(hwnd);
    if (!w) return 0;
    // The front of the list is the topmost child.
    if (cmd == GW_CHILD) return w->children.empty() ? 0 : w->children.front();
    if (cmd == GW_OWNER) return w->owner;
    if (cmd == GW_ENABLEDPOPUP) return 0;
    Window* p = Win(w->parent);
    if (!p) return 0;
    const auto& sib = p->children;
    auto it = std::find(sib.begin(), sib.end(), hwnd);
    if (it == sib.end()) return 0;
    switch (cmd) {
        case GW_HWNDFIRST:
            return sib.front();
        case GW_HWNDLAST:
            return sib.back();
        case GW_HWNDNEXT:
            // Because the list runs topmost first, NEXT moves down the z-order and PREV moves up.
            return it + 1 == sib.end() ? 0 : *(it + 1);
        case GW_HWNDPREV:
            return it == sib.begin() ? 0 : *(it - 1);
        default:
            return 0;
    }
}

HWND GetTopWindow(HWND hwnd) {
    EnsureInit();
    return GetWindow(hwnd ? hwnd : St().desktop, GW_CHILD);
}

BOOL IsChild(HWND parent, HWND hwnd) {
    Window* w = Win(hwnd);
    if (!w || !Win(parent) || parent == hwnd) return FALSE;
    // The walk passes only through child windows, so it stops at the first top-level or popup
    // ancestor.
    for (Window* a = w; a && a->IsChild(); a = Win(a->parent)) {
        if (a->parent == parent) return TRUE;
    }
    return FALSE;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
    Window* w = Win(parent);
    if (!w || !proc) return FALSE;
    // Descendants makes a snapshot first, so handles destroyed by the callback are skipped through
    // the Win check.
    for (HWND h : Descendants(*w)) {
        if (Win(h) && !proc(h, lParam)) return FALSE;
    }
    return TRUE;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
    EnsureInit();
    Window* d = Win(St().desktop);
    if (!d || !proc) return FALSE;
    // A copy, so the callback may create, destroy or reorder top-level windows safely.
    const std::vector<HWND> tops = d->children;
    for (HWND h : tops) {
        if (Win(h) && !proc(h, lParam)) return FALSE;
    }
    return TRUE;
}

HWND GetDlgItem(HWND parent, int id) {
    Window* w = Win(parent);
    if (!w) return 0;
    // Searches only direct children and returns the first match in z-order.
    for (HWND h : w->children) {
        Window* c = Win(h);
        if (c && c->id == id) return h;
    }
    return 0;
}

int GetDlgCtrlID(HWND hwnd) {
    Window* w = Win(hwnd);
    return w && w->IsChild() ? static_cast<int>(w->id) : 0;
}

HWND SetParent(HWND hwnd, HWND newParent) {
    Window* w = Win(hwnd);
    if (!w || hwnd == St().desktop || !OnUiThread()) return 0;
    if (newParent == 0) newParent = St().desktop;
    Window* np = Win(newParent);
    // Refuses to move a window under itself or under one of its own descendants, which would make
    // a cycle.
    if (!np || IsSelfOrDescendant(hwnd, newParent)) return 0;
    const HWND old = w->parent;
    if (old == newParent) return old;
    const bool wasTop = IsTopLevel(*w);
    const bool visible = w->Visible();
    // The window is hidden for the move and shown again afterwards with SW_SHOWNA, which leaves
    // activation alone.
    if (visible) ShowWindow(hwnd, SW_HIDE);
    if (!(w = Win(hwnd)) || !(np = Win(newParent))) return 0;
    if (wasTop) {
        // A top-level window leaving the desktop gives up its native window and surface.
        DestroyNative(*w);
        DestroySurface(*w);
    }
    Unlink(*w);
    // Moving to the desktop clears WS_CHILD and makes the window a popup while keeping its owner.
    // Moving under another window makes it a child and clears its owner.
    if (newParent == St().desktop) {
        w->style &= ~WS_CHILD;
        if (!(w->style & WS_POPUP)) w->style |= WS_POPUP;
        LinkAt(*np, *w, HWND_TOP);
    } else {
        w->style |= WS_CHILD;
        w->style &= ~WS_POPUP;
        w->owner = 0;
        LinkAt(*np, *w, HWND_TOP);
    }
    if (visible) ShowWindow(hwnd, SW_SHOWNA);
    // An old parent that was the desktop is reported as 0.
    return old == St().desktop ? 0 : old;
}

}  // namespace win

namespace user {

using namespace detail;

std::string GetWindowTextUtf8(win::HWND hwnd) {
    Window* w = Win(hwnd);
    // Returns the stored text directly, without sending WM_GETTEXT.
    return w ? w->text : std::string();
}

bool SetWindowTextUtf8(win::HWND hwnd, std::string_view utf8) {
    // The text is converted to the ANSI code page and goes through WM_SETTEXT like any other text
    // change.
    return win::SetWindowTextA(hwnd, core::Utf8ToAnsi(utf8).c_str()) != 0;
}

void SetWindowRole(win::HWND hwnd, WindowRole role) {
    if (Window* w = Win(hwnd)) w->role = role;
}

}  // namespace user
