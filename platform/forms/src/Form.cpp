/*
 * Implements a top-level form built from form-file text, owning its controls, menu tree, top
 * window, client-area window and menu bar. Construction parses the text and builds the controls
 * and menus, and only the first problem found is kept as the load error. Load creates the windows
 * and raises Form_Load, Show may run a modal loop, and Unload asks QueryUnload and Unload before
 * destroying the windows and re-applying the file's values. Keys reach PreviewKeyDown and
 * PreviewChar from the client window or from controls, which drive tab moves, default and cancel
 * buttons, access keys and the keyboard menu tracker. Removed controls are parked in removing_
 * until none of them is busy.
 */
#include "forms/Form.h"

#include <algorithm>

#include "Draw.h"
#include "ToolTipRelay.h"
#include "WindowClasses.h"
#include "core/Ansi.h"
#include "forms/App.h"
#include "forms/CommandButton.h"
#include "forms/ControlTree.h"
#include "forms/Mnemonic.h"
#include "forms/TabOrder.h"
#include "forms/Units.h"
#include "forms/WindowBinding.h"
#include "menus/MenuBar.h"
#include "user/User.h"
#include "user/WindowSystem.h"

namespace forms {

namespace {

// Posted to the form: controls removed while busy may be destroyed now.
constexpr win::WPARAM kFinishRemovalsCommand = 0x4C60;

// A window of w x h centred on `ref`, moved back onto the screen where it would leave it
// (its top-left corner first, when it is larger than the screen).
win::POINT CentredOn(const win::RECT& ref, int w, int h) {
    // Worked case: a 1000 x 300 window on an 800 x 600 screen gives x = -100, then min(-100, -200)
    // = -200, then max(0, -200) = 0. y is 150, so the window goes to (0, 150).
    const int sw = win::GetSystemMetrics(win::SM_CXSCREEN);
    const int sh = win::GetSystemMetrics(win::SM_CYSCREEN);
    const int x = (ref.left + ref.right - w) / 2;
    const int y = (ref.top + ref.bottom - h) / 2;
    return {std::max(0, std::min(x, sw - w)), std::max(0, std::min(y, sh - h))};
}

}  // namespace

// The child window under the menu bar. It paints the form's background, picture and windowless
// controls, raises the form's mouse and click events in twips, and hands keys to the form.
class Form::Client final : public Control {
public:
    explicit Client(Form& form) : Control("(client area)", form), owner_(form) {}
    const char* Kind() const override { return "Form"; }
    bool IsContainer() const override { return true; }
    bool Focusable() const override { return false; }
    bool IsFormClient() const override { return true; }
    void CreateIn(win::HWND top) { CreateWindowTree(top); }

protected:
    const char* WindowClass() const override { return "LqFormClient"; }
    win::HCURSOR Cursor() const override { return PointerCursor(owner_.props_.mousePointer); }
    // Hit-testing uses the live client rectangle, so a point is inside only while the window
    // exists.
    bool MouseInside(int x, int y) const override {
        win::RECT client;
        return hWnd() && win::GetClientRect(hWnd(), &client) && x >= 0 && y >= 0 &&
               x < client.right && y < client.bottom;
    }
    void RaiseMouseEvent(const MouseEvent& e) override {
        const float x = static_cast<float>(PixelsToTwips(e.x));
        const float y = static_cast<float>(PixelsToTwips(e.y));
        switch (e.kind) {
            case MouseEvent::Kind::Down: owner_.Form_MouseDown(e.button, e.shift, x, y); break;
            case MouseEvent::Kind::Move: owner_.Form_MouseMove(e.buttons, e.shift, x, y); break;
            case MouseEvent::Kind::Up: owner_.Form_MouseUp(e.button, e.shift, x, y); break;
            // Double clicks are left to RaiseDblClick, so here they raise nothing.
            case MouseEvent::Kind::DoubleClick: break;
        }
    }
    void RaiseClick() override { owner_.Form_Click(); }
    void RaiseDblClick() override { owner_.Form_DblClick(); }

    win::LRESULT WndProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override {
        switch (msg) {
            case win::WM_PAINT: {
                win::PAINTSTRUCT ps;
                const win::HDC hdc = win::BeginPaint(hWnd(), &ps);
                if (hdc) {
                    owner_.PaintClient(hdc, ps.rcPaint);
                    PaintWindowlessChildren(hdc, ps.rcPaint);
                    win::EndPaint(hWnd(), &ps);
                }
                return 0;
            }
            // Focus messages skip Control::WndProc and go straight to default handling, so the
            // client area itself never raises a control's focus events.
            case win::WM_SETFOCUS:
            case win::WM_KILLFOCUS:
                return DefaultProc(msg, wParam, lParam);
            case win::WM_KEYDOWN:
            case win::WM_SYSKEYDOWN:
            case win::WM_KEYUP:
            case win::WM_CHAR:
                return owner_.ClientKey(msg, wParam, lParam);
            default:
                return Control::WndProc(msg, wParam, lParam);
        }
    }

private:
    Form& owner_;
};

win::LRESULT Form::HandleTopMessage(win::HWND hwnd, win::UINT msg, win::WPARAM wParam,
                                    win::LPARAM lParam) {
    // The handle is taken at WM_NCCREATE so that the messages sent during CreateWindowExA already
    // reach TopProc, and CreateWindows can test topHwnd_ straight after the call. Messages for any
    // other handle get default handling only.
    if (msg == win::WM_NCCREATE) topHwnd_ = hwnd;
    if (topHwnd_ != hwnd) return win::DefWindowProcA(hwnd, msg, wParam, lParam);
    const win::LRESULT r = TopProc(msg, wParam, lParam);
    // Cleared after the last message, so the form can later be loaded again with a new window.
    if (msg == win::WM_NCDESTROY) topHwnd_ = 0;
    return r;
}

// ---- Construction ----------------------------------------------------------------------------

Form::Form() : client_(std::make_unique<Client>(*this)) {
    RegisterProperties();
    menuRoot_.SetHost(this);
}

Form::Form(std::string_view formName) : Form() {
    name_ = std::string(formName);
    const auto text = FindFormText(formName);
    if (!text) {
        // A name with no compiled form text still yields a usable empty form, with the error kept
        // as the load error.
        NoteError("no form text is compiled in under the name " + name_);
        return;
    }
    Build(*text);
}

Form::Form(FromText source) : Form() { Build(source.text); }

Form::~Form() {
    // A form destroyed while loaded destroys its windows itself and tells the application it is
    // gone, so no Form_QueryUnload or Form_Unload is raised.
    if (loaded_) {
        DestroyWindows();
        loaded_ = false;
        detail::FormUnloaded(this);
    }
    // Controls go before the menus and the rest; their windows are gone already.
    removing_.clear();
    controls_.clear();
}

void Form::RegisterProperties() {
    ReadOnlyProp("Name", [this] { return name_; });
    Prop<Form>("Caption", &Form::Caption, &Form::SetCaption);
    Prop<Form>("BorderStyle", &Form::BorderStyle, &Form::SetBorderStyle);
    Prop<Form>("MinButton", &Form::MinButton, &Form::SetMinButton);
    Prop<Form>("MaxButton", &Form::MaxButton, &Form::SetMaxButton);
    Prop<Form>("ControlBox", &Form::ControlBox, &Form::SetControlBox);
    Prop<Form>("ShowInTaskbar", &Form::ShowInTaskbar, &Form::SetShowInTaskbar);
    Prop<Form>("StartUpPosition", &Form::StartUpPosition, &Form::SetStartUpPosition);
    Prop<Form>("Left", &Form::Left, &Form::SetLeft);
    Prop<Form>("Top", &Form::Top, &Form::SetTop);
    Prop<Form>("Width", &Form::Width, &Form::SetWidth);
    Prop<Form>("Height", &Form::Height, &Form::SetHeight);
    Prop<Form>("ClientWidth", &Form::ClientWidth, &Form::SetClientWidth);
    Prop<Form>("ClientHeight", &Form::ClientHeight, &Form::SetClientHeight);
    // ScaleWidth and ScaleHeight share the client size accessors, so setting one also changes
    // ClientWidth or ClientHeight.
    Prop<Form>("ScaleWidth", &Form::ClientWidth, &Form::SetClientWidth);
    Prop<Form>("ScaleHeight", &Form::ClientHeight, &Form::SetClientHeight);
    Prop<Form>("BackColor", &Form::BackColor, &Form::SetBackColor);
    Prop<Form>("ForeColor", &Form::ForeColor, &Form::SetForeColor);
    Prop<Form>("KeyPreview", &Form::KeyPreview, &Form::SetKeyPreview);
    Prop<Form>("Enabled", &Form::Enabled, &Form::SetEnabled);
    Prop<Form>("WindowState", &Form::WindowState, &Form::SetWindowState);
    Prop<Form>("MousePointer", &Form::MousePointer, &Form::SetMousePointer);
    Prop<Form>("Tag", &Form::Tag, &Form::SetTag);
    AddFontProperties([this]() -> const forms::Font& { return props_.font; },
                      [this](const forms::Font& f) { SetFont(f); });
    AddPictureProperty("Icon", [this] { return props_.icon; }, [this](ole::PicturePtr p) { SetIcon(p); });
    AddPictureProperty(
        "Picture", [this] { return props_.picture; }, [this](ole::PicturePtr p) { SetPicture(p); });
}

void Form::ResetState() {
    props_ = Properties{};
    // Controls placed later take the form's font from its client area.
    client_->SetFont(props_.font);
}

void Form::NoteError(const std::string& what) {
    const std::string where = name_.empty() ? std::string("form") : "form " + name_;
    // Only the first problem is kept. A form file with several errors reports the earliest one.
    if (!loadError_) {
        loadError_ = core::Error(kErrBadFileFormat, where + ": " + what);
    }
}

void Form::Build(std::string_view text) {
    auto parsed = ParseFormFile(text);
    if (!parsed.Ok()) {
        NoteError(parsed.GetError().Description());
        return;
    }
    design_ = std::move(*parsed);
    // Any other kind of root node is reported, but its children are still built.
    if (!EqualsNoCase(design_.kind, "Form")) NoteError("the file describes a " + design_.kind);
    name_ = design_.name;
    ApplyNode(design_);
}

void Form::ApplyProperties(PropertyObject& target, const FormNode& node) {
    ApplyNodeProperties(target, node, [this](const std::string& what) { NoteError(what); });
}

void Form::ApplyNode(const FormNode& node) {
    ApplyProperties(*this, node);
    // A form given a position opens there unless it says otherwise.
    if ((node.Find("Left") || node.Find("Top")) && !node.Find("StartUpPosition"))
        props_.startUpPosition = vbStartUpManual;
    // Controls are built before menus. Each pass skips the other's nodes, and a control node at
    // the root is never reported by BuildMenus.
    BuildChildren(node, nullptr);
    BuildMenus(node, menuRoot_);
}

void Form::BuildChildren(const FormNode& node, Control* container) {
    BuildControlTree(node, container,
                     {[this](std::string_view name) { return FindControl(name); },
                      [this](std::unique_ptr<Control> c, Control* in) {
                          return AddControl(std::move(c), in);
                      },
                      [this](const std::string& what) { NoteError(what); }});
}

void Form::BuildMenus(const FormNode& node, Menu& parent) {
    for (const FormNode& child : node.children) {
        if (!EqualsNoCase(child.kind, "Menu")) {
            if (&parent != &menuRoot_) NoteError("control " + child.name + " inside a menu");
            continue;
        }
        // Checked against the whole menu tree, not only siblings, so two items of one name in
        // different menus are refused too.
        if (menuRoot_.Find(child.name)) {
            NoteError("two menu items are named " + child.name);
            continue;
        }
        Menu* item = parent.Add(child.name, "");
        ApplyProperties(*item, child);
        BuildMenus(child, *item);
    }
}

Control* Form::AddControl(std::unique_ptr<Control> control, Control* container) {
    Control* c = control.get();
    // A container that cannot hold controls, or none at all, puts the control directly on the
    // client area. nextOrder_ gives every control a distinct creation order, which is also used
    // for option groups.
    Control& holder = container && container->IsContainer() ? *container : *client_;
    controls_.push_back(std::move(control));
    holder.Adopt(*c, nextOrder_++);
    return c;
}

core::Error Form::RemoveControl(std::string_view name) {
    Control* control = FindControl(name);
    if (!control)
        return core::Error(kErrControlNotFound, "Control '" + std::string(name) + "' not found");
    return RemoveControl(control);
}

core::Error Form::RemoveControl(Control* control) {
    const bool held = control && std::any_of(controls_.begin(), controls_.end(),
                                             [control](const auto& c) { return c.get() == control; });
    if (!held) {
        const std::string where = name_.empty() ? std::string("the form") : name_;
        return core::Error(kErrControlNotFound, "the control is not on " + where);
    }
    // It and every control inside it, down the tree.
    std::vector<Control*> gone{control};
    // Breadth first: indexing by i lets the loop go on over entries pushed while it runs.
    for (std::size_t i = 0; i < gone.size(); ++i)
        for (Control* c : gone[i]->Children()) gone.push_back(c);
    const auto isGone = [&gone](const Control* c) {
        return std::find(gone.begin(), gone.end(), c) != gone.end();
    };
    const win::HWND own = control->hWnd();
    const win::HWND focus = win::GetFocus();
    const bool hadFocus = own && focus && (focus == own || win::IsChild(own, focus));
    // The focus goes where Tab would take it; found before they leave the order.
    Control* next = nullptr;
    if (hadFocus) {
        const std::vector<Control*> order = TabOrder();
        // Worked case: with three stops and the focus at index 1, k = 1 tries index 2 and k = 2
        // tries index 0. If the focus is not among the stops, at stays 0.
        std::size_t at = 0;
        for (std::size_t i = 0; i < order.size(); ++i)
            if (order[i]->hWnd() == focus) at = i;
        for (std::size_t k = 1; k <= order.size() && !next; ++k) {
            Control* c = order[(at + k) % order.size()];
            if (!isGone(c)) next = c;
        }
    }
    // Nothing of it reaches the form or the program any more.
    for (Control* c : gone) {
        // Each removed control is retired and dropped from the tooltips, and the form lets go of
        // any focus, default or cancel pointer to it, before anything is destroyed.
        c->Retire();
        if (toolTips_) toolTips_->Forget(c);
    }
    if (isGone(lastFocus_)) lastFocus_ = nullptr;
    if (isGone(defaultButton_)) defaultButton_ = nullptr;
    if (isGone(cancelButton_)) cancelButton_ = nullptr;
    if (Control* parent = control->Parent()) parent->Disown(*control);
    if (own) {
        if (hadFocus) {
            if (next && next->hWnd()) win::SetFocus(next->hWnd());
            else if (ClientHwnd()) win::SetFocus(ClientHwnd());
        }
        const win::HWND capture = win::GetCapture();
        // A control that holds the mouse capture would keep receiving input while it waits to be
        // destroyed, so the capture is released first.
        if (capture && (capture == own || win::IsChild(own, capture))) win::ReleaseCapture();
        win::ShowWindow(own, win::SW_HIDE);
    }
    // Dropped from the design tree, so ResetAll at a later unload does not apply the file's values
    // to a new control given the same name.
    for (Control* c : gone) ForgetNode(c->Name());
    // Out of the lookup now, so the name is free; destroyed once no handler of theirs runs.
    const bool wait = !removing_.empty() ||
                      std::any_of(gone.begin(), gone.end(), [](const Control* c) { return c->Busy(); });
    for (auto& c : controls_)
        if (isGone(c.get())) removing_.push_back(std::move(c));
    // The moved-from slots are now null and are erased, leaving only the controls that stay.
    std::erase_if(controls_, [](const auto& c) { return !c; });
    if (!wait) FinishRemovals();
    return {};
}

void Form::RemovedControlIdle() {
    if (removing_.empty() || finishingRemovals_) return;
    // Posted, so that the code that raised the event (a component's too) is off the stack.
    if (!topHwnd_) FinishRemovals();
    else if (!finishPosted_)
        finishPosted_ = win::PostMessageA(topHwnd_, win::WM_COMMAND, kFinishRemovalsCommand, 0) != 0;
}

void Form::FinishRemovals() {
    // Runs at most once at a time. A window destroyed here can send messages that lead back to
    // this method.
    if (finishingRemovals_) return;
    // All together: a control removed from its handler may still use its container.
    for (const auto& c : removing_)
        if (c->Busy()) return;
    finishingRemovals_ = true;
    // The batch is moved out first, so a removal made during destruction goes into a fresh
    // removing_ rather than into the list being destroyed.
    std::vector<std::unique_ptr<Control>> going = std::move(removing_);
    removing_.clear();
    // As an unload does: the windows first (a container's take its controls' along), then
    // the fonts, then the objects (a control by ProgID shuts its own down).
    for (const auto& c : going)
        if (c->hWnd()) win::DestroyWindow(c->hWnd());
    for (const auto& c : going) c->ReleaseResources();
    going.clear();
    finishingRemovals_ = false;
}

void Form::ForgetNode(const std::string& name) {
    // The file's values are applied again at each unload; a control of that name made later
    // is not the removed one.
    std::vector<FormNode*> stack{&design_};
    while (!stack.empty()) {
        FormNode* node = stack.back();
        stack.pop_back();
        const auto before = node->children.size();
        std::erase_if(node->children, [&name](const FormNode& n) {
            return !EqualsNoCase(n.kind, "Menu") && EqualsNoCase(n.name, name);
        });
        if (node->children.size() != before) return;
        for (FormNode& child : node->children) stack.push_back(&child);
    }
}

std::string Form::MissingName(std::string_view name) const {
    // The creation counter keeps placeholder names distinct, as in "(missing) Text1 7".
    return "(missing) " + std::string(name) + " " + std::to_string(nextOrder_);
}

Control* Form::AddMissing(std::string_view name, std::unique_ptr<Control> control) {
    NoteError("no control " + std::string(name) + " of the kind the program expects");
    // Hidden and placed on the client area, so code that expects the control gets a live object
    // and the load error records what the file lacked.
    control->SetVisible(false);
    return AddControl(std::move(control), nullptr);
}

Control* Form::FindControl(std::string_view name) const {
    for (const auto& c : controls_)
        if (EqualsNoCase(c->Name(), name)) return c.get();
    return nullptr;
}

Menu* Form::GetMenu(std::string_view name) {
    // The root is never returned, even for a name that matches it. An unknown name gives a hidden
    // placeholder item whose "(missing)" prefix keeps it out of the menu bar count.
    if (Menu* m = menuRoot_.Find(name); m && m != &menuRoot_) return m;
    NoteError("no menu item " + std::string(name));
    Menu* m = menuRoot_.Add("(missing) " + std::string(name), "");
    m->SetVisible(false);
    return m;
}

// Brings the form back to the file's state after an unload: the form's defaults and the file's
// values first, then every control's kind defaults, then each node's values found by name in the
// design tree.
void Form::ResetAll() {
    ResetState();
    ApplyProperties(*this, design_);
    if ((design_.Find("Left") || design_.Find("Top")) && !design_.Find("StartUpPosition"))
        props_.startUpPosition = vbStartUpManual;
    // Every control back to its kind's defaults, then to the file's values.
    std::vector<const FormNode*> stack{&design_};
    for (const auto& c : controls_) c->ReturnToDefaults();
    while (!stack.empty()) {
        const FormNode* node = stack.back();
        stack.pop_back();
        for (const FormNode& child : node->children) {
            if (EqualsNoCase(child.kind, "Menu")) {
                if (Menu* m = menuRoot_.Find(child.name)) {
                    m->Reset();
                    ApplyProperties(*m, child);
                }
            } else if (Control* c = FindControl(child.name)) {
                // The font of a control follows its container's again unless the file sets it.
                c->InheritFont();
                ApplyProperties(*c, child);
            }
            stack.push_back(&child);
        }
    }
    // Menu items made in code, not in the file, come back as they were made: only shown.
}

// ---- Properties ------------------------------------------------------------------------------

void Form::SetCaption(const std::string& caption) {
    props_.caption = caption;
    if (topHwnd_) user::SetWindowTextUtf8(topHwnd_, props_.caption);
}

void Form::SetIcon(ole::PicturePtr icon) {
    props_.icon = std::move(icon);
    // Without a window only the picture is stored. CreateWindows calls this again once the window
    // exists.
    if (!topHwnd_) return;
    const win::HICON old = hicon_;
    hicon_ = 0;
    // The window gets its own copy of the handle. The old copy is destroyed only after both sizes
    // point at the new one. A picture that is not an icon clears the window's icon.
    if (props_.icon && props_.icon->Type() == ole::PICTYPE_ICON)
        hicon_ = win::CopyIcon(static_cast<win::HICON>(props_.icon->Handle()));
    win::SendMessageA(topHwnd_, win::WM_SETICON, win::ICON_BIG, static_cast<win::LPARAM>(hicon_));
    win::SendMessageA(topHwnd_, win::WM_SETICON, win::ICON_SMALL, static_cast<win::LPARAM>(hicon_));
    if (old) win::DestroyIcon(old);
}

void Form::SetBackColor(OleColor color) {
    props_.backColor = color;
    if (ClientHwnd()) win::InvalidateRect(ClientHwnd(), nullptr, win::FALSE);
}

void Form::SetPicture(ole::PicturePtr picture) {
    props_.picture = std::move(picture);
    if (ClientHwnd()) win::InvalidateRect(ClientHwnd(), nullptr, win::FALSE);
}

void Form::SetEnabled(bool enabled) {
    props_.enabled = enabled;
    if (topHwnd_) win::EnableWindow(topHwnd_, enabled ? win::TRUE : win::FALSE);
}

void Form::SetWindowState(int state) {
    props_.windowState = state;
    // Applied now only to a visible window. Otherwise Show picks the matching show command: 1
    // minimises, 2 maximises, anything else restores.
    if (topHwnd_ && win::IsWindowVisible(topHwnd_)) {
        win::ShowWindow(topHwnd_, state == 1   ? win::SW_MINIMIZE
                                  : state == 2 ? win::SW_SHOWMAXIMIZED
                                               : win::SW_RESTORE);
    }
}

bool Form::HasMenuBar() const {
    for (const auto& title : menuRoot_.Items())
        if (title->Visible() && title->Name().rfind("(missing)", 0) != 0) return true;
    return false;
}

int Form::MenuBarHeightPx() const { return HasMenuBar() ? MenuBarWindow::Height() : 0; }

win::DWORD Form::Style() const {
    win::DWORD s = win::WS_CLIPCHILDREN;
    // Minimise and maximise boxes only go on fixed-single and sizable borders. Worked case:
    // sizable with a control box and MinButton gives clip-children, caption, thick frame, system
    // menu and minimise box.
    const bool boxes = props_.borderStyle == vbFixedSingle || props_.borderStyle == vbSizable;
    switch (props_.borderStyle) {
        case vbBSNone: s |= win::WS_POPUP; break;
        case vbSizable:
        case vbSizableToolWindow: s |= win::WS_CAPTION | win::WS_THICKFRAME; break;
        default: s |= win::WS_CAPTION; break;
    }
    if (props_.borderStyle != vbBSNone && props_.controlBox) {
        s |= win::WS_SYSMENU;
        if (boxes && props_.minButton) s |= win::WS_MINIMIZEBOX;
        if (boxes && props_.maxButton) s |= win::WS_MAXIMIZEBOX;
    }
    if (!props_.enabled) s |= win::WS_DISABLED;
    return s;
}

win::DWORD Form::ExStyle() const {
    win::DWORD s = 0;
    if (props_.borderStyle == vbFixedDialog) s |= win::WS_EX_DLGMODALFRAME;
    if (props_.borderStyle == vbFixedToolWindow || props_.borderStyle == vbSizableToolWindow)
        s |= win::WS_EX_TOOLWINDOW;
    if (props_.showInTaskbar) s |= win::WS_EX_APPWINDOW;
    return s;
}

void Form::ReadWindowGeometry() {
    if (!topHwnd_) return;
    win::RECT wr;
    win::GetWindowRect(topHwnd_, &wr);
    props_.left = PixelsToTwips(wr.left);
    props_.top = PixelsToTwips(wr.top);
}

// While the window exists its live position is read, so a position the user dragged to is seen
// even before WM_MOVE updates props_.
int Form::Left() const {
    if (topHwnd_) {
        win::RECT wr;
        win::GetWindowRect(topHwnd_, &wr);
        return PixelsToTwips(wr.left);
    }
    return props_.left;
}

int Form::Top() const {
    if (topHwnd_) {
        win::RECT wr;
        win::GetWindowRect(topHwnd_, &wr);
        return PixelsToTwips(wr.top);
    }
    return props_.top;
}

int Form::Width() const {
    // Worked out from the stored client size plus the menu bar through the frame the current
    // styles add, so it is right even before any window exists.
    win::RECT r{0, 0, TwipsToPixels(props_.clientWidth), TwipsToPixels(props_.clientHeight) + MenuBarHeightPx()};
    win::AdjustWindowRectEx(&r, Style(), win::FALSE, ExStyle());
    return PixelsToTwips(r.right - r.left);
}

int Form::Height() const {
    win::RECT r{0, 0, TwipsToPixels(props_.clientWidth), TwipsToPixels(props_.clientHeight) + MenuBarHeightPx()};
    win::AdjustWindowRectEx(&r, Style(), win::FALSE, ExStyle());
    return PixelsToTwips(r.bottom - r.top);
}

void Form::SetLeft(int twips) { Move(twips, Top()); }
void Form::SetTop(int twips) { Move(Left(), twips); }

void Form::SetWidth(int twips) {
    // The difference between the wanted and current outer size goes onto the client size. With
    // client 4800, outer 5000 and a request of 6000, the client becomes 5800. The 64-bit sum
    // saturates instead of overflowing.
    SetClientWidth(SaturateToInt(static_cast<long long>(props_.clientWidth) + twips - Width()));
}

void Form::SetHeight(int twips) {
    SetClientHeight(SaturateToInt(static_cast<long long>(props_.clientHeight) + twips - Height()));
}

void Form::SetClientWidth(int twips) {
    props_.clientWidth = std::max(0, twips);
    UpdateWindowGeometry();
}

void Form::SetClientHeight(int twips) {
    props_.clientHeight = std::max(0, twips);
    UpdateWindowGeometry();
}

void Form::Move(int left, int top, int width, int height) {
    props_.left = left;
    props_.top = top;
    // Moving a form before Load cancels the system's default placement, so the given position is
    // used.
    if (props_.startUpPosition == vbStartUpWindowsDefault && !loaded_) props_.startUpPosition = vbStartUpManual;
    // A negative width or height leaves that dimension as it was.
    if (width >= 0) props_.clientWidth = std::max(0, SaturateToInt(static_cast<long long>(props_.clientWidth) + width - Width()));
    if (height >= 0)
        props_.clientHeight = std::max(0, SaturateToInt(static_cast<long long>(props_.clientHeight) + height - Height()));
    UpdateWindowGeometry();
}

void Form::UpdateWindowGeometry() {
    if (!topHwnd_) return;
    win::RECT r{0, 0, TwipsToPixels(props_.clientWidth), TwipsToPixels(props_.clientHeight) + MenuBarHeightPx()};
    win::AdjustWindowRectEx(&r, Style(), win::FALSE, ExStyle());
    win::MoveWindow(topHwnd_, TwipsToPixels(props_.left), TwipsToPixels(props_.top), r.right - r.left,
                    r.bottom - r.top, win::TRUE);
}

bool Form::Visible() const { return topHwnd_ && win::IsWindowVisible(topHwnd_); }

// ---- Life cycle ------------------------------------------------------------------------------

void Form::CreateWindows() {
    EnsureWindowClass("LqForm", &BoundWindowProc<Form, &Form::HandleTopMessage>, win::IDC_ARROW);

    const win::DWORD style = Style();
    const win::DWORD exStyle = ExStyle();
    const int menuH = MenuBarHeightPx();
    win::RECT r{0, 0, TwipsToPixels(props_.clientWidth), TwipsToPixels(props_.clientHeight) + menuH};
    win::AdjustWindowRectEx(&r, style, win::FALSE, exStyle);
    const int w = r.right - r.left, h = r.bottom - r.top;
    int x = TwipsToPixels(props_.left), y = TwipsToPixels(props_.top);
    const int sw = win::GetSystemMetrics(win::SM_CXSCREEN);
    const int sh = win::GetSystemMetrics(win::SM_CYSCREEN);
    // A form kept off the taskbar is owned by the hidden application window. A form shown in the
    // taskbar has no owner.
    win::HWND owner = props_.showInTaskbar ? 0 : static_cast<win::HWND>(detail::HiddenOwner());
    if (props_.startUpPosition == vbStartUpScreen) {
        const win::POINT at = CentredOn({0, 0, sw, sh}, w, h);
        x = at.x;
        y = at.y;
    } else if (props_.startUpPosition == vbStartUpOwner) {
        // The owner Show names is not known yet: the active window for now, Show moves it.
        win::RECT ref{0, 0, sw, sh};
        const win::HWND active = win::GetActiveWindow();
        if (active && active != owner) win::GetWindowRect(active, &ref);
        const win::POINT at = CentredOn(ref, w, h);
        x = at.x;
        y = at.y;
    } else if (props_.startUpPosition == vbStartUpWindowsDefault) {
        // Only for this start-up position does the system choose the place. ReadWindowGeometry at
        // the end then stores the place it chose.
        x = win::CW_USEDEFAULT;
        y = win::CW_USEDEFAULT;
    }
    shownOnce_ = false;
    const std::string title = core::Utf8ToAnsi(props_.caption);
    // The form pointer goes in as the creation parameter for BoundWindowProc, and topHwnd_ is set
    // during this call through HandleTopMessage.
    win::CreateWindowExA(exStyle, "LqForm", title.c_str(), style, x, y, w, h, owner, 0, 0, this);
    if (!topHwnd_) return;
    if (HasMenuBar()) {
        menuBar_ = std::make_unique<MenuBarWindow>(*this);
        menuBar_->Create(topHwnd_);
    }
    // The client area, then every control's window inside it.
    client_->Move(0, PixelsToTwips(menuH), props_.clientWidth, props_.clientHeight);
    client_->CreateIn(topHwnd_);
    Layout();
    // Applies an icon set before the window existed, which SetIcon had only stored.
    SetIcon(props_.icon);
    ReadWindowGeometry();
}

void Form::DestroyWindows() {
    tracker_.Cancel();
    toolTips_.reset();
    // The tracker, tooltips and menu bar go before the top window, since they work on its child
    // windows and the form's focus state.
    if (menuBar_) menuBar_->Destroy();
    menuBar_.reset();
    lastFocus_ = nullptr;
    if (topHwnd_) {
        const win::HWND h = topHwnd_;
        win::DestroyWindow(h);
    }
    topHwnd_ = 0;
    // What waited for a posted message goes now, or when its handler returns.
    finishPosted_ = false;
    FinishRemovals();
    client_->ReleaseResources();
    for (const auto& c : controls_) c->ReleaseResources();
    if (hicon_) {
        win::DestroyIcon(hicon_);
        hicon_ = 0;
    }
}

win::HWND Form::ClientHwnd() const { return client_->hWnd(); }

void Form::SetFont(const forms::Font& font) {
    props_.font = font;
    // Controls placed later take the form's font from its client area.
    client_->SetFont(font);
}

win::HWND Form::ToolTipWindow() const { return toolTips_ ? toolTips_->Window() : 0; }

void Form::RelayToolTip(const Control* target, win::HWND window, win::UINT msg,
                        win::WPARAM wParam, win::LPARAM lParam) {
    if (!topHwnd_) return;
    if (!toolTips_) {
        // Nothing to show until some control has a text.
        if (!target || target->ToolTipText().empty()) return;
        toolTips_ = std::make_unique<ToolTipRelay>(topHwnd_);
    }
    toolTips_->Relay(target, window, msg, wParam, lParam);
}

void Form::ToolTipChanged(const Control* control) {
    if (toolTips_) toolTips_->Forget(control);
}

void Form::Layout() {
    if (!topHwnd_) return;
    win::RECT client;
    win::GetClientRect(topHwnd_, &client);
    const int menuH = MenuBarHeightPx();
    if (menuBar_) menuBar_->Layout(client.right);
    // The client area fills everything below the menu bar. Its height clamps to 0 when the window
    // is shorter than the bar.
    if (ClientHwnd())
        client_->Move(0, PixelsToTwips(menuH), PixelsToTwips(client.right),
                      PixelsToTwips(std::max(0, client.bottom - menuH)));
}

void Form::Load() {
    // loading_ refuses a second Load from code that runs while the windows are being made.
    if (loaded_ || loading_ || Ended()) return;
    loading_ = true;
    CreateWindows();
    loading_ = false;
    if (!topHwnd_) return;
    loaded_ = true;
    // Registered with the application before Form_Load runs, so the handler already sees the form
    // as loaded.
    detail::FormLoaded(this);
    Form_Load();
}

void Form::Show(int modal, Form* owner) {
    if (Ended()) return;
    Load();
    if (!loaded_ || !topHwnd_) return;
    // A form already visible, or already running a modal loop, is not made modal again.
    if (modal == vbModal && (Visible() || modalDepth_ > 0)) return;  // already showing
    // A given owner form wins. Otherwise a modal form is owned by the active window, and a
    // modeless one has no owner.
    const win::HWND ownerHwnd = owner && owner->topHwnd_ ? owner->topHwnd_
                                : modal == vbModal  ? win::GetActiveWindow()
                                                    : 0;
    if (modal == vbModal && ownerHwnd && ownerHwnd != topHwnd_)
        win::SetWindowLongPtrA(topHwnd_, win::GWLP_HWNDPARENT, static_cast<win::LONG_PTR>(ownerHwnd));
    // Centring on the owner is done only before the first Show after the windows were made, so a
    // form the user moved stays where it is on later shows.
    if (!shownOnce_ && props_.startUpPosition == vbStartUpOwner && ownerHwnd &&
        ownerHwnd != topHwnd_ && win::IsWindowVisible(ownerHwnd)) {
        // Centred on the owner it is shown for, which need not be the window active at Load.
        win::RECT ref, mine;
        win::GetWindowRect(ownerHwnd, &ref);
        win::GetWindowRect(topHwnd_, &mine);
        const win::POINT at = CentredOn(ref, mine.right - mine.left, mine.bottom - mine.top);
        win::SetWindowPos(topHwnd_, 0, at.x, at.y, 0, 0,
                          win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
        ReadWindowGeometry();
    }
    shownOnce_ = true;
    win::ShowWindow(topHwnd_, props_.windowState == 1   ? win::SW_SHOWMINIMIZED
                              : props_.windowState == 2 ? win::SW_SHOWMAXIMIZED
                                                  : win::SW_SHOW);
    // Handlers run by ShowWindow can unload the form, so the window is checked again before it is
    // activated.
    if (!topHwnd_) return;
    win::SetActiveWindow(topHwnd_);
    RestoreFocus();
    win::UpdateWindow(topHwnd_);
    if (modal != vbModal) return;

    ++modalDepth_;
    const win::HWND me = topHwnd_;
    // The loop ends once the form is unloaded, its window is replaced or hidden, or the program
    // has ended.
    detail::RunModal(*this, [this, me] {
        return !loaded_ || topHwnd_ != me || !win::IsWindowVisible(me) || Ended();
    });
    --modalDepth_;
}

void Form::Hide() {
    // Hiding a form that is not loaded loads it first. It stays loaded and hidden, and Form_Load
    // runs.
    if (!loaded_) Load();
    if (!topHwnd_) return;
    tracker_.Cancel();
    if (menuBar_) menuBar_->Sync();
    win::ShowWindow(topHwnd_, win::SW_HIDE);
}

bool Form::Unload() { return UnloadWith(vbFormCode); }

bool Form::UnloadWith(int unloadMode) {
    if (!loaded_) return true;
    if (unloading_ || Ended()) return false;
    int cancel = 0;
    Form_QueryUnload(cancel, unloadMode);
    // Either handler may cancel or may unload the form itself. In both cases the result is simply
    // whether the form is now unloaded.
    if (cancel || !loaded_) return !loaded_;
    Form_Unload(cancel);
    if (cancel || !loaded_) return !loaded_;
    // unloading_ makes an Unload from code run during window destruction return false instead of
    // starting again.
    unloading_ = true;
    DestroyWindows();
    loaded_ = false;
    unloading_ = false;
    detail::FormUnloaded(this);
    // Values are restored only after the windows are gone, so the next Load starts from the file's
    // state, not from what the program changed.
    ResetAll();
    return true;
}

// ---- Focus and keyboard ----------------------------------------------------------------------

std::vector<Control*> Form::TabOrder() const {
    std::vector<TabEntry> entries;
    std::vector<Control*> all;
    for (const auto& c : controls_) {
        TabEntry e;
        e.tabIndex = c->TabIndex();
        e.focusable = c->Focusable() && c->TabStop() && c->Usable() && c->hWnd();
        if (c->IsOptionButton()) {
            // Option buttons are grouped by their container's creation order plus one. Buttons
            // directly on the form share group 0.
            e.optionGroup = c->Container() ? c->Container()->CreationOrder() + 1 : 0;
            e.optionValue = c->OptionValue();
        }
        entries.push_back(e);
        all.push_back(c.get());
    }
    std::vector<Control*> out;
    for (int i : TabSequence(entries)) out.push_back(all[static_cast<std::size_t>(i)]);
    return out;
}

void Form::NavigateTab(Control* from, bool forward) {
    std::vector<TabEntry> entries;
    int current = -1;
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        const Control* c = controls_[i].get();
        TabEntry e;
        e.tabIndex = c->TabIndex();
        // The control being left keeps a place in the order so the search can start from it. If it
        // can no longer take focus it is then marked as no stop.
        e.focusable = c->Focusable() && c->TabStop() && c->Usable() && c->hWnd() && c != from;
        if (c == from) e.focusable = true;  // keeps its place in the order
        if (c->IsOptionButton()) {
            e.optionGroup = c->Container() ? c->Container()->CreationOrder() + 1 : 0;
            e.optionValue = c->OptionValue();
        }
        entries.push_back(e);
        if (c == from) current = static_cast<int>(i);
    }
    // A control leaving (hidden or disabled) is no stop of its own any more.
    if (from && current >= 0 && !(from->Focusable() && from->Usable() && from->TabStop()))
        entries[static_cast<std::size_t>(current)].focusable = false;
    const int next = NextTabStop(entries, current, forward);
    if (next >= 0 && next != current) {
        controls_[static_cast<std::size_t>(next)]->SetFocus();
    } else if (next < 0 && ClientHwnd() && from && from->HasFocus()) {
        win::SetFocus(ClientHwnd());
    }
}

void Form::ControlFocused(Control* control) {
    lastFocus_ = control;
    // The default button gives its frame to a button with the focus, and takes it back.
    if (defaultButton_) defaultButton_->Refresh();
}

Control* Form::ActiveControl() const {
    const win::HWND focus = win::GetFocus();
    if (!focus) return nullptr;
    // Only windowed controls are matched, so a windowless control is never reported as active.
    for (const auto& c : controls_)
        if (c->hWnd() == focus) return c.get();
    return nullptr;
}

void Form::RestoreFocus() {
    if (!topHwnd_) return;
    Control* target = nullptr;
    // The last focused control wins while it still has a window and can take focus. Otherwise the
    // first tab stop is used, and failing that the client area.
    if (lastFocus_ && lastFocus_->hWnd() && lastFocus_->Focusable() && lastFocus_->Usable())
        target = lastFocus_;
    if (!target) {
        const std::vector<Control*> order = TabOrder();
        if (!order.empty()) target = order.front();
    }
    if (target) win::SetFocus(target->hWnd());
    else if (ClientHwnd()) win::SetFocus(ClientHwnd());
}

CommandButton* Form::DefaultButton() const {
    // Disabled or hidden holders count as none. The cast relies on this method being the only
    // place that sets the holders.
    return defaultButton_ && defaultButton_->Usable() ? static_cast<CommandButton*>(defaultButton_)
                                                      : nullptr;
}

CommandButton* Form::CancelButton() const {
    return cancelButton_ && cancelButton_->Usable() ? static_cast<CommandButton*>(cancelButton_)
                                                    : nullptr;
}

void Form::ButtonRoleChanged(Control* button, ButtonRole role, bool on) {
    Control*& holder = role == ButtonRole::Default ? defaultButton_ : cancelButton_;
    if (!on) {
        if (holder == button) holder = nullptr;
        return;
    }
    if (holder == button) return;
    // One button holds each role: the previous one gives it up.
    Control* previous = holder;
    // The new holder is stored before the previous button is told, so its SetDefault(false) call
    // back here finds a different holder and changes nothing.
    holder = button;
    if (auto* b = static_cast<CommandButton*>(previous)) {
        if (role == ButtonRole::Default) b->SetDefault(false);
        else b->SetCancel(false);
    }
}

bool Form::PreviewKeyDown(Control* from, win::UINT vk, bool sys) {
    // While the keyboard menu is open it takes every key except Alt and F10, which the system-menu
    // path handles. Enter and Escape also note the WM_CHAR that follows, so it is eaten.
    if (tracker_.Active() && vk != win::VK_MENU && vk != win::VK_F10) {
        if (vk == win::VK_SHIFT || vk == win::VK_CONTROL) return true;
        Menu* run = tracker_.Key(vk);
        if (menuBar_) menuBar_->Sync();
        if (run && topHwnd_)
            win::PostMessageA(topHwnd_, win::WM_COMMAND, kMenuRunCommand,
                              reinterpret_cast<win::LPARAM>(run));
        if (vk == win::VK_RETURN) swallowChar_ = '\r';
        if (vk == win::VK_ESCAPE) swallowChar_ = 0x1B;
        return true;
    }
    if (sys) return false;
    if (from && from->WantsKey(vk)) return false;
    if (props_.keyPreview) {
        int code = static_cast<int>(vk);
        Form_KeyDown(code, Control::ShiftState());
        // A Form_KeyDown handler that sets the code to 0 cancels the key before Tab or the default
        // and cancel buttons can act on it.
        if (code == 0) return true;
    }
    const bool ctrl = win::GetKeyState(win::VK_CONTROL) < 0;
    switch (vk) {
        case win::VK_TAB:
            // Ctrl+Tab is left to the focused control. Tab goes forward, and Shift+Tab goes back.
            if (ctrl) return false;
            NavigateTab(from ? from : lastFocus_, win::GetKeyState(win::VK_SHIFT) >= 0);
            swallowChar_ = '\t';
            return true;
        case win::VK_RETURN: {
            if (from && from->AnswersEnter()) return false;  // the focused button answers
            CommandButton* b = DefaultButton();
            if (!b) return false;
            swallowChar_ = '\r';
            b->Press();
            return true;
        }
        case win::VK_ESCAPE: {
            CommandButton* b = CancelButton();
            if (!b) return false;
            swallowChar_ = 0x1B;
            b->Press();
            return true;
        }
        default:
            return false;
    }
}

bool Form::PreviewChar(Control* from, char32_t ch) {
    // Drops only the character that a key just handled would produce. Any other character clears
    // the mark, so it can never eat a later key.
    if (swallowChar_ && swallowChar_ == ch) {
        swallowChar_ = 0;
        return true;
    }
    swallowChar_ = 0;
    if (tracker_.Active()) {
        // Control characters are eaten while the menu is open but are not given to the tracker.
        Menu* run = ch >= 0x20 ? tracker_.Char(ch) : nullptr;
        if (menuBar_) menuBar_->Sync();
        if (run && topHwnd_)
            win::PostMessageA(topHwnd_, win::WM_COMMAND, kMenuRunCommand,
                              reinterpret_cast<win::LPARAM>(run));
        return true;
    }
    if (props_.keyPreview) {
        std::string u;
        core::AppendUtf8(u, ch);
        const std::string ansi = core::Utf8ToAnsi(u);
        // Form_KeyPress receives the first ANSI byte of the character, or 0 when it has none.
        // Setting it to 0 in the handler cancels the character.
        int ascii = ansi.empty() ? 0 : static_cast<unsigned char>(ansi[0]);
        Form_KeyPress(ascii);
        if (ascii == 0) return true;
    }
    // Without Alt, letters are access keys on controls that do not type them.
    if (ch > 0x20 && (!from || !from->WantsChars())) return TryAccessKey(ch, false);
    return false;
}

bool Form::TryAccessKey(char32_t ch, bool fromMenuKey) {
    const char32_t key = AccessKeyUpper(ch);
    // The controls, in tab order, first; then the titles of the menu bar.
    std::vector<Control*> order;
    for (const auto& c : controls_) order.push_back(c.get());
    // Stable sort, so controls with equal TabIndex are tried in creation order.
    std::stable_sort(order.begin(), order.end(),
                     [](const Control* a, const Control* b) { return a->TabIndex() < b->TabIndex(); });
    for (Control* c : order) {
        if (c->AccessKey() == 0 || c->AccessKey() != key || !c->Usable()) continue;
        // A windowed control whose window is not made yet is skipped. Windowless ones answer
        // without a window.
        if (!c->IsWindowless() && !c->hWnd()) continue;
        c->OnAccessKey();
        return true;
    }
    if (fromMenuKey && menuBar_) {
        Menu* run = nullptr;
        if (tracker_.OpenByAccessKey(ch, &run)) {
            menuBar_->Sync();
            if (run && topHwnd_)
                win::PostMessageA(topHwnd_, win::WM_COMMAND, kMenuRunCommand,
                                  reinterpret_cast<win::LPARAM>(run));
            return true;
        }
    }
    return false;
}

// ---- Menus -----------------------------------------------------------------------------------

void Form::MenuChanged(Menu& item) {
    (void)item;
    if (menuBar_) menuBar_->Refresh();
    // A bar that gains or loses its last title changes the window's layout.
    if (topHwnd_ && (HasMenuBar() != static_cast<bool>(menuBar_))) {
        if (HasMenuBar()) {
            menuBar_ = std::make_unique<MenuBarWindow>(*this);
            menuBar_->Create(topHwnd_);
        } else {
            menuBar_.reset();
        }
        UpdateWindowGeometry();
        Layout();
    }
}

win::HWND Form::MenuBarHwnd() const { return menuBar_ ? menuBar_->Hwnd() : 0; }

bool Form::MenuItemScreenRect(const Menu& item, win::RECT* rect) const {
    return menuBar_ && menuBar_->ItemScreenRect(item, rect);
}

bool Form::OwnsMenuItem(const Menu* item) const {
    std::vector<const Menu*> stack{&menuRoot_};
    while (!stack.empty()) {
        const Menu* m = stack.back();
        stack.pop_back();
        // Searches the whole tree so a pointer posted in a message is run only while it still
        // belongs to this form. The root itself never counts.
        if (m == item) return m != &menuRoot_;
        for (const auto& child : m->Items()) stack.push_back(child.get());
    }
    return false;
}

void Form::RunMenuItem(Menu* item) {
    if (!OwnsMenuItem(item) || !item->Enabled() || Ended()) return;
    item->Click();
}

// Takes twips relative to the client area and returns screen coordinates in pixels. Without a
// client window it returns the unmoved pixel values.
win::POINT Form::ClientToScreenTwips(int x, int y) const {
    win::POINT p{TwipsToPixels(x), TwipsToPixels(y)};
    if (ClientHwnd()) win::ClientToScreen(ClientHwnd(), &p);
    return p;
}

// ---- Window procedures -----------------------------------------------------------------------

win::LRESULT Form::TopProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    switch (msg) {
        case win::WM_ERASEBKGND:
            // Nonzero tells the system the background is handled. The fill in WM_PAINT covers only
            // what the client and menu bar leave showing.
            return 1;
        case win::WM_PAINT: {
            win::PAINTSTRUCT ps;
            const win::HDC hdc = win::BeginPaint(topHwnd_, &ps);
            if (hdc) {
                draw::Fill(hdc, ps.rcPaint, ToColorRef(props_.backColor));
                win::EndPaint(topHwnd_, &ps);
            }
            return 0;
        }
        case win::WM_CLOSE:
            // Returns 0 in every case, so default handling never destroys the window. The form
            // goes only if the unload is not cancelled.
            UnloadWith(vbFormControlMenu);
            return 0;
        case win::WM_ACTIVATE:
            if (win::LOWORD(wParam) != win::WA_INACTIVE) {
                RestoreFocus();
                Form_Activate();
            } else {
                if (tracker_.Active()) {
                    tracker_.Cancel();
                    if (menuBar_) menuBar_->Sync();
                }
                Form_Deactivate();
            }
            return 0;
        case win::WM_SETFOCUS:
            RestoreFocus();
            return 0;
        case win::WM_SIZE:
            Layout();
            // The client size stored leaves out the menu bar. A minimised window keeps its last
            // size, so restoring brings it back.
            if (wParam != win::SIZE_MINIMIZED) {
                const int menuH = MenuBarHeightPx();
                props_.clientWidth = PixelsToTwips(win::LOWORD(static_cast<std::uintptr_t>(lParam)));
                props_.clientHeight = PixelsToTwips(
                    std::max(0, static_cast<int>(win::HIWORD(static_cast<std::uintptr_t>(lParam))) - menuH));
            }
            if (loaded_) Form_Resize();
            return 0;
        case win::WM_MOVE:
            ReadWindowGeometry();
            return 0;
        case win::WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == win::SC_KEYMENU) {
                const char32_t ch = core::ByteToCodePoint(static_cast<unsigned char>(lParam & 0xFF));
                // An lParam of 0 means Alt or F10 alone. With a character, an open menu takes it
                // first, and otherwise it is tried as an access key.
                if (lParam == 0) {
                    // Alt alone or F10: the bar's first title lights up, or goes out again.
                    if (tracker_.Active()) tracker_.Cancel();
                    else if (menuBar_) tracker_.StartKeyboard();
                    if (menuBar_) menuBar_->Sync();
                } else if (tracker_.Active()) {
                    Menu* run = tracker_.Char(ch);
                    if (menuBar_) menuBar_->Sync();
                    if (run) RunMenuItem(run);
                } else {
                    TryAccessKey(ch, true);
                }
                return 0;
            }
            return win::DefWindowProcA(topHwnd_, msg, wParam, lParam);
        case win::WM_COMMAND:
            if (wParam == kFinishRemovalsCommand) {
                finishPosted_ = false;
                FinishRemovals();
                return 0;
            }
            if (wParam == kMenuRunCommand || wParam == kMenuOpenedCommand) {
                RunMenuItem(reinterpret_cast<Menu*>(lParam));
                return 0;
            }
            // Any other command is swallowed here rather than passed to default handling.
            return 0;
        case win::WM_KEYDOWN:
        case win::WM_SYSKEYDOWN:
        case win::WM_KEYUP:
        case win::WM_SYSKEYUP:
        case win::WM_CHAR:
            if (ClientHwnd()) return ClientKey(msg, wParam, lParam);
            return win::DefWindowProcA(topHwnd_, msg, wParam, lParam);
        default:
            return win::DefWindowProcA(topHwnd_, msg, wParam, lParam);
    }
}

void Form::PaintClient(win::HDC hdc, const win::RECT& clip) {
    draw::Fill(hdc, clip, ToColorRef(props_.backColor));
    if (props_.picture && props_.picture->Handle()) {
        if (props_.picture->Type() == ole::PICTYPE_BITMAP) {
            const win::HDC mem = win::CreateCompatibleDC(hdc);
            const win::HGDIOBJ old = win::SelectObject(mem, props_.picture->Handle());
            // Bitmaps and icons are drawn at the top-left at their own size, with no stretching.
            // Form_Paint then draws over them.
            win::BitBlt(hdc, 0, 0, props_.picture->PixelWidth(), props_.picture->PixelHeight(), mem, 0, 0,
                        win::SRCCOPY);
            win::SelectObject(mem, old);
            win::DeleteDC(mem);
        } else if (props_.picture->Type() == ole::PICTYPE_ICON) {
            win::DrawIconEx(hdc, 0, 0, static_cast<win::HICON>(props_.picture->Handle()), 0, 0, 0, 0,
                            win::DI_NORMAL);
        }
    }
    Form_Paint();
}

win::LRESULT Form::ClientKey(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    const win::HWND self = ClientHwnd();
    switch (msg) {
        case win::WM_KEYDOWN:
        case win::WM_SYSKEYDOWN: {
            const bool sys = msg == win::WM_SYSKEYDOWN;
            if (PreviewKeyDown(nullptr, static_cast<win::UINT>(wParam), sys)) return 0;
            if (sys) return win::DefWindowProcA(self, msg, wParam, lParam);
            // With KeyPreview on, PreviewKeyDown has already raised Form_KeyDown, so it is raised
            // here only when KeyPreview is off, and never twice.
            if (!props_.keyPreview) {
                int code = static_cast<int>(wParam);
                Form_KeyDown(code, Control::ShiftState());
            }
            return 0;
        }
        case win::WM_KEYUP: {
            int code = static_cast<int>(wParam);
            Form_KeyUp(code, Control::ShiftState());
            return 0;
        }
        case win::WM_CHAR: {
            // The byte is taken as a character of the ANSI code page. When KeyPreview is off,
            // Form_KeyPress gets the raw byte.
            const char32_t ch = core::ByteToCodePoint(static_cast<unsigned char>(wParam & 0xFF));
            if (PreviewChar(nullptr, ch)) return 0;
            if (!props_.keyPreview) {
                int ascii = static_cast<int>(wParam & 0xFF);
                Form_KeyPress(ascii);
            }
            return 0;
        }
        default:
            return win::DefWindowProcA(self, msg, wParam, lParam);
    }
}

}  // namespace forms
