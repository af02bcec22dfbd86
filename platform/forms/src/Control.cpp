#include "forms/Control.h"

#include <algorithm>

#include "WindowClasses.h"
#include "Windowless.h"
#include "core/Ansi.h"
#include "forms/Form.h"
#include "forms/Units.h"

namespace forms {

win::LRESULT ControlWindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam,
                               win::LPARAM lParam) {
    if (msg == win::WM_NCCREATE) {
        const auto* cs = reinterpret_cast<const win::CREATESTRUCTA*>(lParam);
        auto* control = static_cast<Control*>(cs->lpCreateParams);
        win::SetWindowLongPtrA(hwnd, kObjectSlot, reinterpret_cast<win::LONG_PTR>(control));
        if (control) control->hwnd_ = hwnd;
    }
    auto* control = reinterpret_cast<Control*>(win::GetWindowLongPtrA(hwnd, kObjectSlot));
    if (!control || control->hwnd_ != hwnd) return win::DefWindowProcA(hwnd, msg, wParam, lParam);
    const win::LRESULT result = control->WndProc(msg, wParam, lParam);
    if (msg == win::WM_NCDESTROY) {
        win::SetWindowLongPtrA(hwnd, kObjectSlot, 0);
        control->hwnd_ = 0;
        control->windowless_ = {};
        control->OnDestroyed();
    }
    return result;
}

Control::Control(std::string name) : name_(std::move(name)) {
    AddProperty("Name", [this] { return Value(name_); }, nullptr);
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

Control::~Control() {
    if (hwnd_) {
        const win::HWND h = hwnd_;
        win::SetWindowLongPtrA(h, kObjectSlot, 0);
        hwnd_ = 0;
        win::DestroyWindow(h);
    }
    ReleaseResources();
}

void Control::ResetState() {
    props_ = Properties{};
    fontFromFile_ = false;
    suppressClick_ = false;
}

void Control::SetToolTipText(const std::string& text) {
    props_.toolTipText = text;
    if (form_) form_->ToolTipChanged(this);
}

void Control::ReleaseResources() {
    if (hfont_) {
        win::DeleteObject(hfont_);
        hfont_ = 0;
    }
}

win::DWORD Control::WindowStyle() const { return 0; }

void Control::CreateWindowTree(win::HWND parent) {
    win::HWND childParent = parent;
    if (!IsWindowless()) {
        const char* cls = WindowClass();
        EnsureWindowClass(cls, ControlWindowProc,
                          std::string_view(cls) == "LqTextBox" ? win::IDC_IBEAM : win::IDC_ARROW);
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

win::HWND Control::ContainerHwnd() const {
    if (container_) return container_->hwnd_;
    return form_ ? form_->ClientHwnd() : 0;
}

win::RECT Control::PixelRect() const {
    const win::POINT origin = container_ ? container_->ChildOrigin() : win::POINT{0, 0};
    const int x = TwipsToPixels(props_.left) + origin.x;
    const int y = TwipsToPixels(props_.top) + origin.y;
    return {x, y, x + std::max(0, TwipsToPixels(props_.width)),
            y + std::max(0, TwipsToPixels(props_.height))};
}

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
    for (const Control* c = this; c; c = c->container_)
        if (!c->props_.visible || !c->props_.enabled) return false;
    return true;
}

void Control::SetVisible(bool visible) {
    if (visible == props_.visible) return;
    props_.visible = visible;
    if (hwnd_) {
        if (!visible && HasFocus() && form_) form_->NavigateTab(this, true);
        win::ShowWindow(hwnd_, visible ? win::SW_SHOWNA : win::SW_HIDE);
    } else {
        Invalidate();
        if (!visible) {
            if (container_) WindowlessHost::Forget(container_->windowless_, this);
        }
    }
}

void Control::SetEnabled(bool enabled) {
    if (enabled == props_.enabled) return;
    props_.enabled = enabled;
    if (hwnd_) {
        if (!enabled && HasFocus() && form_) form_->NavigateTab(this, true);
        win::EnableWindow(hwnd_, enabled ? win::TRUE : win::FALSE);
    }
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
    win::SetWindowPos(hwnd_, 0, 0, 0, 0, 0,
                      win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE |
                          win::SWP_FRAMECHANGED);
}

void Control::Refresh() {
    Invalidate();
    if (hwnd_) win::UpdateWindow(hwnd_);
    else if (const win::HWND c = ContainerHwnd()) win::UpdateWindow(c);
}

void Control::ZOrder(int position) {
    std::vector<Control*>* siblings = nullptr;
    if (container_) siblings = &container_->children_;
    else if (form_) siblings = &form_->rootChildren_;
    if (siblings) {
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
    if (props_.mousePointer == vbCustom) {
        if (props_.mouseIcon && props_.mouseIcon->Type() == ole::PICTYPE_ICON)
            return static_cast<win::HCURSOR>(props_.mouseIcon->Handle());
        return 0;
    }
    return PointerCursor(props_.mousePointer);
}

int MouseShiftState(int keys) {
    return ((keys & win::MK_SHIFT) ? vbShiftMask : 0) | ((keys & win::MK_CONTROL) ? vbCtrlMask : 0) |
           (win::GetKeyState(win::VK_MENU) < 0 ? vbAltMask : 0);
}

int MouseButtonState(int keys) {
    return ((keys & win::MK_LBUTTON) ? vbLeftButton : 0) |
           ((keys & win::MK_RBUTTON) ? vbRightButton : 0) |
           ((keys & win::MK_MBUTTON) ? vbMiddleButton : 0);
}

int Control::ShiftState() {
    int s = 0;
    if (win::GetKeyState(win::VK_SHIFT) < 0) s |= vbShiftMask;
    if (win::GetKeyState(win::VK_CONTROL) < 0) s |= vbCtrlMask;
    if (win::GetKeyState(win::VK_MENU) < 0) s |= vbAltMask;
    return s;
}

// ---- Messages --------------------------------------------------------------------------------

win::LRESULT Control::DefaultProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    return win::DefWindowProcA(hwnd_, msg, wParam, lParam);
}

void Control::OnMouse(win::UINT msg, int x, int y, int keys) {
    const int shift = MouseShiftState(keys);
    const float tx = ToTwips(x), ty = ToTwips(y);
    const win::RECT r = PixelRect();
    const bool inside = x >= 0 && y >= 0 && x < r.right - r.left && y < r.bottom - r.top;
    switch (msg) {
        case win::WM_LBUTTONDOWN: MouseDown(vbLeftButton, shift, tx, ty); break;
        case win::WM_RBUTTONDOWN: MouseDown(vbRightButton, shift, tx, ty); break;
        case win::WM_MBUTTONDOWN: MouseDown(vbMiddleButton, shift, tx, ty); break;
        case win::WM_MOUSEMOVE: {
            MouseMove(MouseButtonState(keys), shift, tx, ty);
            break;
        }
        case win::WM_LBUTTONUP:
            MouseUp(vbLeftButton, shift, tx, ty);
            if (suppressClick_) {
                suppressClick_ = false;
            } else if (inside && !HandlesClickItself()) {
                Click();
            }
            break;
        case win::WM_RBUTTONUP: MouseUp(vbRightButton, shift, tx, ty); break;
        case win::WM_MBUTTONUP: MouseUp(vbMiddleButton, shift, tx, ty); break;
        case win::WM_LBUTTONDBLCLK:
            // Down, up, Click, then DblClick for the second press, and no second Click.
            suppressClick_ = true;
            DblClick();
            break;
        default: break;
    }
}

win::LRESULT Control::WndProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    switch (msg) {
        case win::WM_ERASEBKGND:
            return 1;
        case win::WM_PAINT: {
            win::PAINTSTRUCT ps;
            const win::HDC hdc = win::BeginPaint(hwnd_, &ps);
            if (hdc) {
                Draw(hdc);
                if (IsContainer()) WindowlessHost::Paint(children_, hdc, ps.rcPaint);
                win::EndPaint(hwnd_, &ps);
            }
            return 0;
        }
        case win::WM_SETCURSOR:
            if (static_cast<win::HWND>(wParam) == hwnd_ &&
                win::LOWORD(static_cast<std::uintptr_t>(lParam)) == win::HTCLIENT) {
                const Control* target = this;
                if (IsContainer()) {
                    win::POINT pt;
                    win::GetCursorPos(&pt);
                    win::ScreenToClient(hwnd_, &pt);
                    if (Control* c = WindowlessHost::At(children_, pt.x, pt.y)) target = c;
                }
                if (const win::HCURSOR c = target->Cursor()) {
                    win::SetCursor(c);
                    return win::TRUE;
                }
            }
            return DefaultProc(msg, wParam, lParam);
        case win::WM_MOUSEMOVE:
        case win::WM_LBUTTONDOWN:
        case win::WM_LBUTTONUP:
        case win::WM_LBUTTONDBLCLK:
        case win::WM_RBUTTONDOWN:
        case win::WM_RBUTTONUP:
        case win::WM_RBUTTONDBLCLK:
        case win::WM_MBUTTONDOWN:
        case win::WM_MBUTTONUP:
        case win::WM_MBUTTONDBLCLK: {
            const int x = win::GET_X_LPARAM(lParam), y = win::GET_Y_LPARAM(lParam);
            const int keys = static_cast<int>(wParam);
            if (form_) {
                const Control* under = IsContainer() ? WindowlessHost::At(children_, x, y) : nullptr;
                form_->RelayToolTip(under ? under : this, hwnd_, msg, wParam, lParam);
            }
            if (IsContainer() && WindowlessHost::Route(children_, windowless_, msg, x, y, keys))
                return 0;
            win::UINT m = msg;
            if (m == win::WM_RBUTTONDBLCLK) m = win::WM_RBUTTONDOWN;
            if (m == win::WM_MBUTTONDBLCLK) m = win::WM_MBUTTONDOWN;
            if ((m == win::WM_LBUTTONDOWN || m == win::WM_LBUTTONDBLCLK) && Focusable() &&
                !HasFocus())
                SetFocus();
            if (!hwnd_) return 0;
            OnMouse(m, x, y, keys);
            return 0;
        }
        case win::WM_SETFOCUS:
            if (form_) form_->ControlFocused(this);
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
            if (form_ && form_->PreviewKeyDown(this, vk, sys)) return 0;
            if (sys) return DefaultProc(msg, wParam, lParam);
            int code = static_cast<int>(vk);
            const int shift = ShiftState();
            KeyDown(code, shift);
            if (code && hwnd_) OnKeyDown(static_cast<win::UINT>(code), shift);
            return 0;
        }
        case win::WM_KEYUP: {
            int code = static_cast<int>(wParam);
            KeyUp(code, ShiftState());
            return 0;
        }
        case win::WM_CHAR: {
            const char32_t ch = core::ByteToCodePoint(static_cast<unsigned char>(wParam & 0xFF));
            if (form_ && form_->PreviewChar(this, ch)) return 0;
            int ascii = static_cast<int>(wParam & 0xFF);
            KeyPress(ascii);
            if (ascii && hwnd_) OnChar(core::ByteToCodePoint(static_cast<unsigned char>(ascii)));
            return 0;
        }
        default:
            return DefaultProc(msg, wParam, lParam);
    }
}

}  // namespace forms
