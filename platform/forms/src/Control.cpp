/*
 * Base of every control: its properties in twips, its window (or none, for a windowless control
 * drawn by its container), its place in a tree of parent and children, and the turning of window
 * messages into events. CreateWindowTree passes the object as creation parameter, so
 * BoundWindowProc sends each message to HandleMessage and on to WndProc. A container window paints
 * its windowless children, finds them under the mouse and routes mouse input to them. busy_ counts
 * handlers running on the object, so a control removed during a handler is reported to its form as
 * idle only after the last one returns.
 */
#include "forms/Control.h"

#include <algorithm>

#include "WindowClasses.h"
#include "core/Ansi.h"
#include "forms/Form.h"
#include "forms/Units.h"
#include "forms/WindowBinding.h"
#include "gdi/DcState.h"
#include "user/User.h"

namespace forms {

// WM_NCCREATE is the first message carrying the window, so hwnd_ is taken there; a message for any
// other window goes to the default procedure.
win::LRESULT Control::HandleMessage(win::HWND hwnd, win::UINT msg, win::WPARAM wParam,
                                    win::LPARAM lParam) {
    if (msg == win::WM_NCCREATE) hwnd_ = hwnd;
    if (hwnd_ != hwnd) return win::DefWindowProcA(hwnd, msg, wParam, lParam);
    // A removed control raises nothing more (no LostFocus as the focus leaves it); its window
    // only goes.
    if (retired_ && msg != win::WM_DESTROY && msg != win::WM_NCDESTROY)
        return win::DefWindowProcA(hwnd, msg, wParam, lParam);
    // Counted so that a removal made inside WndProc does not free the object before WndProc
    // returns.
    ++busy_;
    const win::LRESULT result = WndProc(msg, wParam, lParam);
    // WM_NCDESTROY is the window's last message: the handle and the pressed windowless child are
    // dropped before OnDestroyed.
    if (msg == win::WM_NCDESTROY) {
        hwnd_ = 0;
        windowlessPressed_ = nullptr;
        OnDestroyed();
    }
    LeaveBusy();  // may be the last use of this object
    return result;
}

// Only the local copy of form_ is used in the call, and nothing of this object is touched after
// RemovedControlIdle, which may be the last use of it.
void Control::LeaveBusy() {
    Form* const form = form_;
    if (--busy_ == 0 && retired_ && form) form->RemovedControlIdle();
}

// Each property is registered by name with its getter and setter; the font setter marks
// fontFromFile_ before SetFont.
Control::Control(std::string name) : name_(std::move(name)) {
    ReadOnlyProp("Name", [this] { return name_; });
    Prop<Control>("Left", &Control::Left, &Control::SetLeft);
    Prop<Control>("Top", &Control::Top, &Control::SetTop);
    Prop<Control>("Width", &Control::Width, &Control::SetWidth);
    Prop<Control>("Height", &Control::Height, &Control::SetHeight);
    Prop<Control>("Visible", &Control::Visible, &Control::SetVisible);
    Prop<Control>("Enabled", &Control::Enabled, &Control::SetEnabled);
    Prop<Control>("TabIndex", &Control::TabIndex, &Control::SetTabIndex);
    Prop<Control>("TabStop", &Control::TabStop, &Control::SetTabStop);
    Prop<Control>("BackColor", &Control::BackColor, &Control::SetBackColor);
    Prop<Control>("ForeColor", &Control::ForeColor, &Control::SetForeColor);
    Prop<Control>("MousePointer", &Control::MousePointer, &Control::SetMousePointer);
    Prop<Control>("Tag", &Control::Tag, &Control::SetTag);
    Prop<Control>("ToolTipText", &Control::ToolTipText, &Control::SetToolTipText);
    AddFontProperties([this]() -> const forms::Font& { return props_.font; },
                      [this](const forms::Font& f) {
                          fontFromFile_ = true;
                          SetFont(f);
                      });
    AddPictureProperty(
        "MouseIcon", [this] { return props_.mouseIcon; },
        [this](ole::PicturePtr p) { SetMouseIcon(p); });
}

Control::Control(std::string name, Form& form) : Control(std::move(name)) { form_ = &form; }

// Unbinding first sends the messages DestroyWindow produces to the default procedure instead of
// this object being destroyed.
Control::~Control() {
    if (hwnd_) {
        const win::HWND h = hwnd_;
        UnbindWindow(h);
        hwnd_ = 0;
        win::DestroyWindow(h);
    }
    ReleaseResources();
}

void Control::ResetState() {
    props_ = Properties{};
    fontFromFile_ = false;
    afterDoubleClick_ = false;
}

void Control::SetToolTipText(const std::string& text) {
    props_.toolTipText = text;
    if (FormSite* site = Site()) site->ToolTipChanged(this);
}

void Control::ReleaseResources() {
    if (hfont_) {
        win::DeleteObject(hfont_);
        hfont_ = 0;
    }
}

win::DWORD Control::WindowStyle() const { return 0; }

// A retired control has no site, so it reaches neither tool tips nor focus navigation; site_ wins
// over form_ when set.
FormSite* Control::Site() const {
    if (retired_) return nullptr;
    if (site_) return site_;
    return form_;
}

// The whole subtree gets the same site.
void Control::SetSite(FormSite* site) {
    site_ = site;
    for (Control* c : children_) c->SetSite(site);
}

// A parent that is the form's client area counts as no container.
Control* Control::Container() const {
    return parent_ && !parent_->IsFormClient() ? parent_ : nullptr;
}

// The child takes the form, site and font of this control. If this control has a window already,
// the child's windows are made at once; otherwise they come with this control's CreateWindowTree.
void Control::Adopt(Control& child, int creationOrder) {
    child.form_ = form_;
    child.SetSite(site_);
    child.parent_ = this;
    child.order_ = creationOrder;
    child.props_.font = props_.font;
    children_.push_back(&child);
    if (!hwnd_) return;
    child.CreateWindowTree(hwnd_);
    // A windowless child is drawn by this window, which has already painted without it.
    if (child.IsWindowless()) child.Invalidate();
}

void Control::Disown(Control& child) {
    // A control that is not a child of this one is ignored.
    if (std::find(children_.begin(), children_.end(), &child) == children_.end()) return;
    // Drawn by this window: its place is painted again without it.
    if (child.IsWindowless()) child.Invalidate();
    std::erase(children_, &child);
    ForgetWindowless(&child);
}

// Only the parent links are cut, through the whole subtree; no window or object is destroyed here.
void Control::ReleaseChildren() {
    for (Control* c : children_) {
        c->ReleaseChildren();
        c->parent_ = nullptr;
    }
    children_.clear();
    windowlessPressed_ = nullptr;
}

void Control::ReturnToDefaults() {
    ResetState();
    InheritFont();
}

void Control::InheritFont() {
    if (parent_) props_.font = parent_->props_.font;
}

// A windowless control makes no window, and its children go into the parent window. When creation
// fails hwnd_ stays 0, OnCreated is skipped and the children also go into the parent window.
void Control::CreateWindowTree(win::HWND parent) {
    win::HWND childParent = parent;
    if (!IsWindowless()) {
        const char* cls = WindowClass();
        EnsureWindowClass(cls, &BoundWindowProc<Control, &Control::HandleMessage>,
                          DefaultCursor());
        const win::RECT r = PixelRect();
        const win::DWORD style = win::WS_CHILD | win::WS_CLIPSIBLINGS | win::WS_CLIPCHILDREN |
                                 (props_.visible ? win::WS_VISIBLE : 0) |
                                 (props_.enabled ? 0 : win::WS_DISABLED) | WindowStyle();
        const std::string text = core::Utf8ToAnsi(WindowText());
        win::CreateWindowExA(WindowExStyle(), cls, text.c_str(), style, r.left, r.top,
                             r.right - r.left, r.bottom - r.top, parent, 0, 0, this);
        if (hwnd_) {
            // Later controls lie above earlier ones, as they were placed on the form.
            win::SetWindowPos(hwnd_, win::HWND_TOP, 0, 0, 0, 0,
                              win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOACTIVATE);
            childParent = hwnd_;
            OnCreated();
        }
    }
    for (Control* child : children_) child->CreateWindowTree(childParent);
}

// ---- Geometry --------------------------------------------------------------------------------

win::HWND Control::ContainerHwnd() const { return parent_ ? parent_->hwnd_ : 0; }

// Left 1500 and top 300 twips with a ChildOrigin of (2, 3) give x 102 and y 23; a width of 1507
// twips gives (1507 + 7) / 15 = 100 pixels. A negative size gives 0.
win::RECT Control::PixelRect() const {
    const win::POINT origin = parent_ ? parent_->ChildOrigin() : win::POINT{0, 0};
    const int x = TwipsToPixels(props_.left) + origin.x;
    const int y = TwipsToPixels(props_.top) + origin.y;
    return {x, y, x + std::max(0, TwipsToPixels(props_.width)),
            y + std::max(0, TwipsToPixels(props_.height))};
}

// Without a container window the pixel rectangle is returned unconverted.
win::RECT Control::ScreenRect() const {
    win::RECT r = PixelRect();
    const win::HWND container = ContainerHwnd();
    win::POINT tl{r.left, r.top}, br{r.right, r.bottom};
    if (container) {
        win::ClientToScreen(container, &tl);
        win::ClientToScreen(container, &br);
    }
    return {tl.x, tl.y, br.x, br.y};
}

// Negative sizes are stored as 0. A windowless control invalidates both its old and its new place
// in the container, so the old place is painted again without it.
void Control::Move(int left, int top, int width, int height) {
    const win::RECT before = PixelRect();
    props_.left = left;
    props_.top = top;
    props_.width = std::max(0, width);
    props_.height = std::max(0, height);
    if (hwnd_) {
        const win::RECT r = PixelRect();
        win::MoveWindow(hwnd_, r.left, r.top, r.right - r.left, r.bottom - r.top, win::TRUE);
    } else if (IsWindowless()) {
        if (const win::HWND c = ContainerHwnd()) {
            win::InvalidateRect(c, &before, win::FALSE);
            const win::RECT after = PixelRect();
            win::InvalidateRect(c, &after, win::FALSE);
        }
    }
    OnMoved();
}

// ---- State -----------------------------------------------------------------------------------

bool Control::Usable() const {
    // Hidden or disabled anywhere up the parent chain makes the control unusable; SetFocus needs
    // it usable.
    for (const Control* c = this; c; c = c->parent_)
        if (!c->props_.visible || !c->props_.enabled) return false;
    return true;
}

void Control::SetVisible(bool visible) {
    if (visible == props_.visible) return;
    props_.visible = visible;
    if (hwnd_) {
        // The focus moves on to the next tab stop before the window hides, so it does not stay on
        // a hidden window.
        if (!visible && HasFocus() && Site()) Site()->NavigateTab(this, true);
        win::ShowWindow(hwnd_, visible ? win::SW_SHOWNA : win::SW_HIDE);
    } else {
        Invalidate();
        // A hidden windowless child stops holding the container's mouse.
        if (!visible && parent_) parent_->ForgetWindowless(this);
    }
}

void Control::SetEnabled(bool enabled) {
    if (enabled == props_.enabled) return;
    props_.enabled = enabled;
    if (hwnd_) {
        if (!enabled && HasFocus() && Site()) Site()->NavigateTab(this, true);
        win::EnableWindow(hwnd_, enabled ? win::TRUE : win::FALSE);
    }
    // Runs for windowless controls too, which have no window to enable.
    OnEnabledChanged();
    Invalidate();
}

void Control::SetBackColor(OleColor color) {
    if (color == props_.backColor) return;
    props_.backColor = color;
    OnColorsChanged();
}

void Control::SetForeColor(OleColor color) {
    if (color == props_.foreColor) return;
    props_.foreColor = color;
    OnColorsChanged();
}

// The cached GDI font is deleted; HFont makes a new one on its next call.
void Control::SetFont(const forms::Font& font) {
    props_.font = font;
    fontFromFile_ = true;
    if (hfont_) {
        win::DeleteObject(hfont_);
        hfont_ = 0;
    }
    OnFontChanged();
    Invalidate();
}

win::HFONT Control::HFont() {
    if (!hfont_) hfont_ = CreateGdiFont(props_.font);
    return hfont_;
}

// ---- Methods ---------------------------------------------------------------------------------

void Control::SetFocus() {
    if (hwnd_ && Focusable() && Usable()) win::SetFocus(hwnd_);
}

bool Control::HasFocus() const { return hwnd_ && win::GetFocus() == hwnd_; }

// A windowed control repaints its whole client area and a windowless one its rectangle in the
// container; a windowed control without a window yet does nothing.
void Control::Invalidate() {
    if (hwnd_) {
        win::InvalidateRect(hwnd_, nullptr, win::FALSE);
    } else if (IsWindowless()) {
        if (const win::HWND c = ContainerHwnd()) {
            const win::RECT r = PixelRect();
            win::InvalidateRect(c, &r, win::FALSE);
        }
    }
}

void Control::ExStyleChanged() {
    if (!hwnd_) return;
    win::SetWindowLongPtrA(hwnd_, win::GWL_EXSTYLE, static_cast<win::LONG_PTR>(WindowExStyle()));
    // SWP_FRAMECHANGED makes Windows apply the new extended style to the frame.
    win::SetWindowPos(hwnd_, 0, 0, 0, 0, 0,
                      win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE |
                          win::SWP_FRAMECHANGED);
}

void Control::Refresh() {
    Invalidate();
    if (hwnd_) win::UpdateWindow(hwnd_);
    else if (const win::HWND c = ContainerHwnd()) win::UpdateWindow(c);
}

// Position 0 brings the control to the front, to the end of the sibling list, which is painted
// last and hit-tested first; any other value sends it to the back.
void Control::ZOrder(int position) {
    if (std::vector<Control*>* siblings = parent_ ? &parent_->children_ : nullptr) {
        std::erase(*siblings, this);
        if (position == 0) siblings->push_back(this);
        else siblings->insert(siblings->begin(), this);
    }
    if (hwnd_) {
        win::SetWindowPos(hwnd_, position == 0 ? win::HWND_TOP : win::HWND_BOTTOM, 0, 0, 0, 0,
                          win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOACTIVATE);
    }
    Invalidate();
}

void Control::OnAccessKey() {
    if (Focusable()) SetFocus();
}

win::HCURSOR Control::Cursor() const {
    // vbCustom with a picture that is no icon gives 0, so WM_SETCURSOR falls back to the default
    // procedure.
    if (props_.mousePointer == vbCustom) {
        if (props_.mouseIcon && props_.mouseIcon->Type() == ole::PICTYPE_ICON)
            return static_cast<win::HCURSOR>(props_.mouseIcon->Handle());
        return 0;
    }
    return PointerCursor(props_.mousePointer);
}

int Control::ShiftState() {
    int s = 0;
    // GetKeyState is negative while the key is down.
    if (win::GetKeyState(win::VK_SHIFT) < 0) s |= vbShiftMask;
    if (win::GetKeyState(win::VK_CONTROL) < 0) s |= vbCtrlMask;
    if (win::GetKeyState(win::VK_MENU) < 0) s |= vbAltMask;
    return s;
}

// ---- Messages --------------------------------------------------------------------------------

win::LRESULT Control::DefaultProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    return win::DefWindowProcA(hwnd_, msg, wParam, lParam);
}

bool Control::MouseInside(int x, int y) const {
    const win::RECT r = PixelRect();
    return x >= 0 && y >= 0 && x < r.right - r.left && y < r.bottom - r.top;
}

void Control::RaiseMouseEvent(const MouseEvent& e) {
    const float x = ToTwips(e.x), y = ToTwips(e.y);
    switch (e.kind) {
        case MouseEvent::Kind::Down: MouseDown(e.button, e.shift, x, y); break;
        case MouseEvent::Kind::Move: MouseMove(e.buttons, e.shift, x, y); break;
        case MouseEvent::Kind::Up: MouseUp(e.button, e.shift, x, y); break;
        case MouseEvent::Kind::DoubleClick: break;
    }
}

bool Control::OnMouse(const MouseEvent& e) {
    // Down, up, Click, then the double-click message: DblClick is raised and the up that follows
    // raises no second Click.
    if (e.IsDoubleClick()) {
        // Down, up, Click, then DblClick for the second press, and no second Click.
        afterDoubleClick_ = true;
        RaiseDblClick();
        return true;
    }
    RaiseMouseEvent(e);
    if (e.IsUp(vbLeftButton)) {
        // The flag lasts for one button-up only.
        if (afterDoubleClick_) afterDoubleClick_ = false;
        else if (MouseInside(e.x, e.y) && !HandlesClickItself()) RaiseClick();
    }
    return true;
}

// ---- Windowless children ---------------------------------------------------------------------

void Control::PaintWindowlessChildren(win::HDC hdc, const win::RECT& clip) {
    // List order gives the paint order, so later children cover earlier ones; each is clipped to
    // its rectangle and the DC state is restored when saved goes out of scope.
    for (Control* c : children_) {
        if (!c->IsWindowless() || !c->Visible()) continue;
        const win::RECT r = c->PixelRect();
        win::RECT meet;
        if (!win::IntersectRect(&meet, &r, &clip)) continue;
        const gdi::SavedDC saved(hdc);
        win::IntersectClipRect(hdc, r.left, r.top, r.right, r.bottom);
        c->Draw(hdc);
    }
}

Control* Control::WindowlessChildAt(int x, int y) const {
    // Walked from the end, so the child drawn on top is found first; hidden or disabled children
    // are skipped and the mouse falls through to the container.
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        Control* c = *it;
        if (!c->IsWindowless() || !c->Visible() || !c->Enabled()) continue;
        const win::RECT r = c->PixelRect();
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return c;
    }
    return nullptr;
}

bool Control::RouteToWindowless(const MouseEvent& e) {
    // The child a button went down on keeps the mouse until the last button is up, as a
    // window keeps its implicit capture.
    Control* target = windowlessPressed_ ? windowlessPressed_ : WindowlessChildAt(e.x, e.y);
    if (!target) return false;
    // A double click counts as a press as well.
    const bool press = e.kind == MouseEvent::Kind::Down || e.IsDoubleClick();
    if (press && !windowlessPressed_) windowlessPressed_ = target;
    const win::RECT r = target->PixelRect();
    bool used;
    {
        // Keeps the child's busy count up while its handler runs, so a removal inside it is
        // reported only afterwards.
        const BusyScope busy(*target);  // its handler may remove it
        used = target->OnMouse(e.Offset(-r.left, -r.top));
    }
    // The hold on the child ends when an up leaves no button down.
    if (e.kind == MouseEvent::Kind::Up && e.buttons == 0) windowlessPressed_ = nullptr;
    return used;
}

void Control::ForgetWindowless(const Control* child) {
    if (windowlessPressed_ == child) windowlessPressed_ = nullptr;
}

void Control::HandleMouse(const MouseEvent& e, win::UINT msg, win::WPARAM wParam,
                          win::LPARAM lParam) {
    if (FormSite* site = Site()) {
        // The tool tip is asked for the windowless child under the pointer, if any, so that
        // child's text can show.
        const Control* under = IsContainer() ? WindowlessChildAt(e.x, e.y) : nullptr;
        site->RelayToolTip(under ? under : this, hwnd_, msg, wParam, lParam);
    }
    if (IsContainer() && RouteToWindowless(e)) return;
    // A left press focuses the control first, so its focus events come before the mouse events;
    // hwnd_ is checked after because that may run code that destroys the window.
    if (e.IsLeftPress() && Focusable() && !HasFocus()) SetFocus();
    if (!hwnd_) return;
    OnMouse(e);
}

win::LRESULT Control::WndProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    switch (msg) {
        // Nonzero tells Windows the background is erased; Draw paints the whole area.
        case win::WM_ERASEBKGND:
            return 1;
        case win::WM_PAINT: {
            win::PAINTSTRUCT ps;
            const win::HDC hdc = win::BeginPaint(hwnd_, &ps);
            if (hdc) {
                Draw(hdc);
                if (IsContainer()) PaintWindowlessChildren(hdc, ps.rcPaint);
                win::EndPaint(hwnd_, &ps);
            }
            return 0;
        }
        case win::WM_SETCURSOR:
            // Only for this window's own client area; elsewhere the default procedure sets the
            // cursor.
            if (static_cast<win::HWND>(wParam) == hwnd_ &&
                win::LOWORD(static_cast<std::uintptr_t>(lParam)) == win::HTCLIENT) {
                win::HCURSOR cursor = 0;
                if (IsContainer()) {
                    win::POINT pt;
                    win::GetCursorPos(&pt);
                    win::ScreenToClient(hwnd_, &pt);
                    if (const Control* c = WindowlessChildAt(pt.x, pt.y)) cursor = c->Cursor();
                }
                if (!cursor) cursor = Cursor();
                if (cursor) {
                    win::SetCursor(cursor);
                    return win::TRUE;
                }
            }
            return DefaultProc(msg, wParam, lParam);
        case win::WM_SETFOCUS:
            if (FormSite* site = Site()) site->ControlFocused(this);
            OnFocus(true);
            GotFocus();
            return 0;
        case win::WM_KILLFOCUS:
            OnFocus(false);
            LostFocus();
            return 0;
        case win::WM_KEYDOWN:
        case win::WM_SYSKEYDOWN: {
            const bool sys = msg == win::WM_SYSKEYDOWN;
            const win::UINT vk = static_cast<win::UINT>(wParam);
            // The site may take the key, and the control then sees nothing of it.
            if (Site() && Site()->PreviewKeyDown(this, vk, sys)) return 0;
            if (sys) return DefaultProc(msg, wParam, lParam);
            int code = static_cast<int>(vk);
            const int shift = ShiftState();
            KeyDown(code, shift);
            // OnKeyDown runs only while code is nonzero after KeyDown and the window still exists.
            if (code && hwnd_) OnKeyDown(static_cast<win::UINT>(code), shift);
            return 0;
        }
        case win::WM_KEYUP: {
            int code = static_cast<int>(wParam);
            KeyUp(code, ShiftState());
            return 0;
        }
        case win::WM_CHAR: {
            // The byte is turned into a code point for the preview through core::ByteToCodePoint.
            const char32_t ch = core::ByteToCodePoint(static_cast<unsigned char>(wParam & 0xFF));
            if (Site() && Site()->PreviewChar(this, ch)) return 0;
            int ascii = static_cast<int>(wParam & 0xFF);
            KeyPress(ascii);
            // OnChar runs only while ascii is nonzero after KeyPress and the window still exists.
            if (ascii && hwnd_) OnChar(core::ByteToCodePoint(static_cast<unsigned char>(ascii)));
            return 0;
        }
        default:
            // Mouse messages that Decode recognises are handled here; any other message goes to
            // the default procedure.
            if (const auto e = MouseEvent::Decode(msg, wParam, lParam)) {
                HandleMouse(*e, msg, wParam, lParam);
                return 0;
            }
            return DefaultProc(msg, wParam, lParam);
    }
}

}  // namespace forms
