/*
 * Shows a dialog of property pages for a selection. The constructor asks CreatePropertyPage for
 * each page named by the first selected object's class. It then sizes the dialog around the
 * largest page and places the OK, Cancel and Apply buttons. Form_Load gives each page the sheet as
 * its site, creates the page windows inside the Tabs control and loads the selection into every
 * page. The Tabs control paints the row of tabs and switches pages through SelectPage. Edits reach
 * the sheet through PageChanged, which enables Apply while any page is dirty; OK and Apply write
 * the dirty pages through ApplyChanged, and Apply then reloads every page.
 */
#include "hosting/PropertySheet.h"

#include <algorithm>
#include <map>

#include "core/Ansi.h"
#include "forms/Colors.h"
#include "forms/FormFile.h"
#include "forms/Mnemonic.h"
#include "forms/MsgBox.h"
#include "forms/TabOrder.h"
#include "forms/Units.h"
#include "gdi/DcState.h"
#include "gdi/Gdi.h"
#include "ole/ClassRegistry.h"
#include "StandardPages.h"
#include "user/User.h"

namespace forms {

namespace {

constexpr int kMargin = 7;        // around the tab control and the buttons, in pixels
constexpr int kTabHeight = 20;    // the row of tabs
constexpr int kTabPadding = 6;    // left and right of a tab's caption
constexpr int kPageInset = 4;     // between the tab control's frame and the page
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;

// An ordered list of name and maker pairs; names are compared without regard to case.
struct StandardPages {
    std::vector<std::pair<std::string, PropertyPageMaker>> makers;
};

// Filled once, on first use, with the host's own pages; RegisterStandardPropertyPage then replaces
// or appends entries.
StandardPages& Standard() {
    static StandardPages pages = [] {
        StandardPages made;
        RegisterHostPropertyPages([&made](std::string name, PropertyPageMaker maker) {
            made.makers.emplace_back(std::move(name), std::move(maker));
        });
        return made;
    }();
    return pages;
}

win::COLORREF Sys(int index) { return win::GetSysColor(index); }

// An empty or negative size draws nothing, so the one-pixel edge fills need no clipping on very
// small rectangles.
void FillPx(win::HDC hdc, int x, int y, int w, int h, win::COLORREF color) {
    if (w <= 0 || h <= 0) return;
    const win::RECT r{x, y, x + w, y + h};
    const win::HBRUSH brush = win::CreateSolidBrush(color);
    win::FillRect(hdc, &r, brush);
    win::DeleteObject(brush);
}

}  // namespace

// A name already present, in any case, has its maker replaced in place and keeps its position; a
// new name is appended.
void RegisterStandardPropertyPage(std::string name, PropertyPageMaker maker) {
    auto& makers = Standard().makers;
    for (auto& [n, m] : makers)
        if (EqualsNoCase(n, name)) {
            m = std::move(maker);
            return;
        }
    makers.emplace_back(std::move(name), std::move(maker));
}

// A maker registered under the page name wins. Otherwise the object is created by a name joining
// the class's type library and the page, for example "MyLib" and "MyPage" give "MyLib.MyPage".
core::Result<core::RefPtr<PropertyPageObject>> CreatePropertyPage(const ole::ClassInfo& cls,
                                                                  std::string_view pageName) {
    core::RefPtr<ole::Unknown> object;
    for (const auto& [name, maker] : Standard().makers)
        if (EqualsNoCase(name, pageName) && maker) object = maker();
    if (!object) {
        if (cls.typeLib.name.empty())
            return core::Error(core::kErrCantCreateObject,
                               "class " + cls.name + " has no type library for its pages");
        auto made = ole::CreateObject(cls.typeLib.name + "." + std::string(pageName));
        if (!made) return made.GetError();
        object = *made;
    }
    // The created object must answer for PropertyPageObject; anything else is refused with
    // kErrCantCreateObject.
    auto page = object->QueryAs<PropertyPageObject>();
    if (!page)
        return core::Error(core::kErrCantCreateObject,
                           std::string(pageName) + " is no property page");
    return page;
}

// For error 5 with an empty description, the result is "Run-time error '5':" followed by two line
// breaks and the host's text for 5.
std::string RunTimeErrorText(const core::Error& error) {
    std::string text = "Run-time error '" + std::to_string(error.Number()) + "':\n\n";
    text += error.Description().empty() ? core::HostErrorText(error.Number())
                                         : error.Description();
    return text;
}

// ---- The tab control ------------------------------------------------------------------------------

// A row of tabs above a raised frame that holds the current page's window. With the focus it
// frames the current tab's caption, and Left and Right change the page.
class PropertySheet::Tabs final : public Control {
public:
    explicit Tabs(std::string name) : Control(std::move(name)) {}
    const char* Kind() const override { return "PropertySheetTabs"; }

    // Must run before any drawing, measuring, key or mouse handling, since each of these
    // dereferences sheet_.
    void Attach(PropertySheet* sheet) { sheet_ = sheet; }

    // Tab rectangles in client pixels, the current one drawn raised above the row.
    win::RECT TabRect(std::size_t index) {
        // Positions are measured lazily and cached until Changed is called.
        Measure();
        if (index >= lefts_.size()) return {0, 0, 0, 0};
        // The current tab grows two pixels on each side, reaches row 0 and ends one row lower,
        // covering the frame's top line. Example: left 2 and width 60 give {2,2,62,20}, or
        // {0,0,64,21} when current.
        const bool current = index == sheet_->current_;
        win::RECT r{lefts_[index], 2, lefts_[index] + widths_[index], kTabHeight};
        if (current) {
            r.left -= 2;
            r.right += 2;
            r.top = 0;
            r.bottom += 1;
        }
        return r;
    }

    // Captions or the current page may have changed, so the widths are measured again on the next
    // TabRect and a repaint is requested.
    void Changed() {
        measured_ = false;
        Invalidate();
    }

protected:
    const char* WindowClass() const override { return "LqPropertySheetTabs"; }

    void Draw(win::HDC hdc) override {
        win::RECT client;
        win::GetClientRect(hWnd(), &client);
        // Background first, then the frame: highlight on the top and left, dark shadow on the
        // outer right and bottom, and plain shadow just inside them.
        FillPx(hdc, 0, 0, client.right, client.bottom, Sys(win::COLOR_BTNFACE));
        // The body's raised frame; the current tab opens into it.
        const int w = client.right, h = client.bottom, top = kTabHeight;
        FillPx(hdc, 0, top, w - 1, 1, Sys(win::COLOR_BTNHIGHLIGHT));
        FillPx(hdc, 0, top, 1, h - top - 1, Sys(win::COLOR_BTNHIGHLIGHT));
        FillPx(hdc, w - 1, top, 1, h - top, Sys(win::COLOR_3DDKSHADOW));
        FillPx(hdc, 0, h - 1, w, 1, Sys(win::COLOR_3DDKSHADOW));
        FillPx(hdc, w - 2, top + 1, 1, h - top - 2, Sys(win::COLOR_BTNSHADOW));
        FillPx(hdc, 1, h - 2, w - 2, 1, Sys(win::COLOR_BTNSHADOW));
        gdi::Selected font(hdc, HFont());
        win::SetBkMode(hdc, win::TRANSPARENT);
        for (std::size_t i = 0; i < sheet_->pages_.size(); ++i) {
            win::RECT r = TabRect(i);
            const bool current = i == sheet_->current_;
            FillPx(hdc, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   Sys(win::COLOR_BTNFACE));
            FillPx(hdc, r.left, r.top + 2, 1, r.bottom - r.top - 2, Sys(win::COLOR_BTNHIGHLIGHT));
            FillPx(hdc, r.left + 1, r.top + 1, 1, 1, Sys(win::COLOR_BTNHIGHLIGHT));
            FillPx(hdc, r.left + 2, r.top, r.right - r.left - 4, 1, Sys(win::COLOR_BTNHIGHLIGHT));
            FillPx(hdc, r.right - 2, r.top + 1, 1, 1, Sys(win::COLOR_3DDKSHADOW));
            FillPx(hdc, r.right - 1, r.top + 2, 1, r.bottom - r.top - 2,
                   Sys(win::COLOR_3DDKSHADOW));
            FillPx(hdc, r.right - 2, r.top + 2, 1, r.bottom - r.top - 2, Sys(win::COLOR_BTNSHADOW));
            // Below each tab except the current one, the frame's top line is drawn again, so only
            // the current tab, whose fill reaches row kTabHeight, opens into the body.
            if (!current) FillPx(hdc, r.left, top, r.right - r.left, 1, Sys(win::COLOR_BTNHIGHLIGHT));
            win::SetTextColor(hdc, Sys(win::COLOR_BTNTEXT));
            // Captions are UTF-8 and are converted to ANSI for DrawTextA.
            const std::string text = core::Utf8ToAnsi(sheet_->TabCaption(i));
            win::RECT t = r;
            // The current tab starts two rows higher and ends one row lower, so its text
            // rectangle's top moves down one to keep the caption near the level of the others.
            t.top += current ? 1 : 0;
            win::DrawTextA(hdc, text.c_str(), static_cast<int>(text.size()), &t,
                           win::DT_CENTER | win::DT_VCENTER | win::DT_SINGLELINE);
            // The dotted focus frame is drawn only on the current tab and only while the row of
            // tabs has the focus; OnFocus repaints on both gain and loss.
            if (current && HasFocus()) DottedFrame(hdc, {r.left + 3, r.top + 3, r.right - 3, r.bottom - 2});
        }
    }

    void OnFocus(bool gained) override {
        (void)gained;
        Invalidate();
    }

    // Left and Right stop at the first and last page, while Ctrl+Tab in PreviewKeyDown wraps
    // around.
    void OnKeyDown(win::UINT vk, int shift) override {
        (void)shift;
        const std::size_t n = sheet_->pages_.size();
        if (vk == win::VK_LEFT && sheet_->current_ > 0) sheet_->SelectPage(sheet_->current_ - 1);
        if (vk == win::VK_RIGHT && sheet_->current_ + 1 < n) sheet_->SelectPage(sheet_->current_ + 1);
    }

    bool OnMouse(const MouseEvent& e) override {
        // Only a left-button press on a tab changes the page; every other event goes to Control.
        if (e.kind == MouseEvent::Kind::Down && e.button == 1) {
            for (std::size_t i = 0; i < sheet_->pages_.size(); ++i) {
                const win::RECT r = TabRect(i);
                if (e.x >= r.left && e.x < r.right && e.y >= r.top && e.y < r.bottom) {
                    sheet_->SelectPage(i);
                    return true;
                }
            }
        }
        return Control::OnMouse(e);
    }

private:
    // Every other pixel of a rectangle's edge, in the text colour.
    static void DottedFrame(win::HDC hdc, const win::RECT& r) {
        const win::COLORREF c = Sys(win::COLOR_BTNTEXT);
        // Starting at the corners, every second pixel is set, so the two horizontal and two
        // vertical edges share the same pattern.
        for (int x = r.left; x < r.right; x += 2) {
            FillPx(hdc, x, r.top, 1, 1, c);
            FillPx(hdc, x, r.bottom - 1, 1, 1, c);
        }
        for (int y = r.top; y < r.bottom; y += 2) {
            FillPx(hdc, r.left, y, 1, 1, c);
            FillPx(hdc, r.right - 1, y, 1, 1, c);
        }
    }

    // Each width is the caption's text width plus twice kTabPadding, with a minimum of 40 pixels,
    // and tabs are packed from x = 2. Example: a 30-pixel caption gives 42, and a 20-pixel caption
    // gives 40.
    void Measure() {
        if (measured_) return;
        measured_ = true;
        lefts_.clear();
        widths_.clear();
        const win::HDC hdc = win::GetDC(hWnd());
        int x = 2;
        {
            // The inner block ends the font selection before the DC is released.
            gdi::Selected font(hdc, HFont());
            for (std::size_t i = 0; i < sheet_->pages_.size(); ++i) {
                const std::string text = core::Utf8ToAnsi(sheet_->TabCaption(i));
                win::RECT r{0, 0, 0, 0};
                win::DrawTextA(hdc, text.c_str(), static_cast<int>(text.size()), &r,
                               win::DT_CALCRECT | win::DT_SINGLELINE);
                const int width = std::max(40, static_cast<int>(r.right - r.left) + 2 * kTabPadding);
                lefts_.push_back(x);
                widths_.push_back(width);
                x += width;
            }
        }
        win::ReleaseDC(hWnd(), hdc);
    }

    PropertySheet* sheet_ = nullptr;
    bool measured_ = false;
    // Parallel vectors indexed by page, valid while measured_ is true.
    std::vector<int> lefts_, widths_;
};

// ---- The sheet --------------------------------------------------------------------------------------

PropertySheet::PropertySheet(std::vector<ole::DispatchPtr> selection)
    : selection_(std::move(selection)) {
    SetCaption("Property Pages");
    SetBorderStyle(vbFixedDialog);
    SetMinButton(false);
    SetMaxButton(false);
    SetShowInTaskbar(false);
    SetStartUpPosition(vbStartUpOwner);

    // Pages come only from the first selected object's class. A page that cannot be made is
    // recorded in problems_ and skipped, so the rest are still created.
    if (!selection_.empty() && selection_[0]) {
        if (const ole::ClassInfo* cls = selection_[0]->GetTypeInfo()) {
            for (const std::string& name : cls->propertyPages) {
                auto page = CreatePropertyPage(*cls, name);
                if (!page) {
                    problems_.push_back(name + ": " + page.GetError().Description());
                    continue;
                }
                pages_.push_back(*page);
            }
        }
    }
    // The page area is the largest page in pixels. It is at least wide enough for three buttons
    // and two gaps (3*75+2*6 = 237) and at least 60 pixels tall.
    int pageW = 0, pageH = 0;
    for (const auto& p : pages_) {
        pageW = std::max(pageW, TwipsToPixels(p->PageWidth()));
        pageH = std::max(pageH, TwipsToPixels(p->PageHeight()));
    }
    pageW = std::max(pageW, 3 * kButtonWidth + 2 * kButtonGap);
    pageH = std::max(pageH, 60);
    // Example: a 400x220 page area gives a 408x248 tab control, with the page placed at (4,24)
    // inside it.
    const int tabsW = pageW + 2 * kPageInset;
    const int tabsH = kTabHeight + pageH + 2 * kPageInset;
    pageX_ = kPageInset;
    pageY_ = kTabHeight + kPageInset;

    tabs_ = Add<Tabs>("tabPages");
    tabs_->Attach(this);
    tabs_->Move(PixelsToTwips(kMargin), PixelsToTwips(kMargin), PixelsToTwips(tabsW),
                PixelsToTwips(tabsH));
    const int buttonsTop = kMargin + tabsH + kMargin;
    const int clientW = kMargin + tabsW + kMargin;
    // Slot 0 is the rightmost button, with x = clientW - 7 - 75 - slot*81. With clientW 422, Apply
    // sits at 340, Cancel at 259 and OK at 178.
    auto place = [&](CommandButton* b, int slotFromRight) {
        const int x = clientW - kMargin - kButtonWidth -
                      slotFromRight * (kButtonWidth + kButtonGap);
        b->Move(PixelsToTwips(x), PixelsToTwips(buttonsTop), PixelsToTwips(kButtonWidth),
                PixelsToTwips(kButtonHeight));
    };
    cmdOK = Add<CommandButton>("cmdOK");
    cmdOK->SetCaption("OK");
    cmdOK->SetDefault(true);
    cmdOK->SetTabIndex(0);
    place(cmdOK, 2);
    cmdCancel = Add<CommandButton>("cmdCancel");
    cmdCancel->SetCaption("Cancel");
    cmdCancel->SetCancel(true);
    cmdCancel->SetTabIndex(1);
    place(cmdCancel, 1);
    cmdApply = Add<CommandButton>("cmdApply");
    cmdApply->SetCaption("&Apply");
    cmdApply->SetTabIndex(2);
    cmdApply->SetEnabled(false);
    place(cmdApply, 0);
    SetClientWidth(PixelsToTwips(clientW));
    SetClientHeight(PixelsToTwips(buttonsTop + kButtonHeight + kMargin));

    // OK closes only if every dirty page applied; Apply keeps the dialog open and reloads the
    // pages; Cancel closes without writing.
    cmdOK->Click = [this] {
        if (ApplyChanged()) Unload();
    };
    cmdCancel->Click = [this] { Unload(); };
    cmdApply->Click = [this] {
        if (ApplyChanged()) ShowSelectionAgain();
    };
}

// Pages are reference counted and may be held elsewhere, so each one loses its window and its
// pointer back to the sheet.
PropertySheet::~PropertySheet() {
    for (const auto& p : pages_) {
        p->DestroyPageWindow();
        p->SetPageSite(nullptr);
    }
}

// Returns null when the index is out of range; callers check for this.
PropertyPageObject* PropertySheet::Page(std::size_t index) const {
    return index < pages_.size() ? pages_[index].Get() : nullptr;
}

std::string PropertySheet::TabCaption(std::size_t index) const {
    if (index >= pages_.size()) return {};
    std::string caption = pages_[index]->PageCaption();
    return caption;
}

// Page windows are children of the tab control's window, so they can only be created once the form
// has loaded. Sites are set first so that errors during SetObjects reach the sheet.
void PropertySheet::Form_Load() {
    for (const auto& p : pages_) {
        p->SetPageSite(this);
        p->CreatePageWindow(tabs_->hWnd(), pageX_, pageY_);
    }
    // Each page shows the selection; an error one lets out is shown and the rest go on.
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        // keep holds the page alive across SetObjects, which runs page code.
        core::RefPtr<PropertyPageObject> keep = pages_[i];
        if (core::Error e = keep->SetObjects(selection_)) ShowError(e);
    }
    // A current_ beyond the last page falls back to 0.
    if (current_ >= pages_.size()) current_ = 0;
    for (std::size_t i = 0; i < pages_.size(); ++i) pages_[i]->ShowPageWindow(i == current_);
    tabs_->Changed();
    UpdateApply();
}

void PropertySheet::Form_Unload(int& cancel) {
    (void)cancel;
    // Only the windows go; the pages keep their controls and their site until the destructor.
    for (const auto& p : pages_) p->DestroyPageWindow();
}

void PropertySheet::SelectPage(std::size_t index) {
    // Focus is checked before the switch, because afterwards FocusInPage would look at the new
    // page.
    if (index >= pages_.size() || index == current_) return;
    // The focus does not stay in a page that is hidden: the row of tabs takes it.
    const bool refocus = FocusInPage();
    current_ = index;
    for (std::size_t i = 0; i < pages_.size(); ++i) pages_[i]->ShowPageWindow(i == current_);
    tabs_->Changed();
    if (refocus && tabs_->hWnd()) tabs_->SetFocus();
}

win::RECT PropertySheet::TabScreenRect(std::size_t index) const {
    // Both corners of the tab's client rectangle are converted to screen coordinates.
    win::RECT r = tabs_->TabRect(index);
    win::POINT a{r.left, r.top}, b{r.right, r.bottom};
    win::ClientToScreen(tabs_->hWnd(), &a);
    win::ClientToScreen(tabs_->hWnd(), &b);
    return {a.x, a.y, b.x, b.y};
}

// Dirty pages are applied in order. At the first error, that page is shown and the error reported;
// later pages are not written, and pages already applied keep what they wrote.
bool PropertySheet::ApplyChanged() {
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        core::RefPtr<PropertyPageObject> page = pages_[i];
        if (!page->PageDirty()) continue;
        if (core::Error e = page->Apply()) {
            SelectPage(i);
            ShowError(e);
            UpdateApply();
            return false;
        }
    }
    UpdateApply();
    return true;
}

// ---- The keyboard ----------------------------------------------------------------------------------

bool PropertySheet::FocusInPage() const {
    const PropertyPageObject* page = Page(current_);
    const win::HWND focus = win::GetFocus();
    // True when the focus is the current page's window or any window inside it.
    if (!page || !focus || !page->PageWindow()) return false;
    return focus == page->PageWindow() || win::IsChild(page->PageWindow(), focus);
}

bool PropertySheet::PreviewKeyDown(Control* from, win::UINT vk, bool sys) {
    const bool ctrl = win::GetKeyState(win::VK_CONTROL) < 0;
    // Ctrl+Tab and Ctrl+PageDown move forward, and Ctrl+Shift+Tab and Ctrl+PageUp move back,
    // excluding system keys.
    if (!sys && ctrl && !pages_.empty() &&
        (vk == win::VK_TAB || vk == win::VK_NEXT || vk == win::VK_PRIOR)) {
        const bool back =
            vk == win::VK_PRIOR || (vk == win::VK_TAB && win::GetKeyState(win::VK_SHIFT) < 0);
        const std::size_t n = pages_.size();
        const bool inPage = FocusInPage();
        // Adding n-1 modulo n steps back with wrap-around; for example, with 3 pages, going back
        // from page 0 gives (0+2)%3 = 2.
        SelectPage((current_ + (back ? n - 1 : 1)) % n);
        // From inside a page to the first control of the next one.
        if (inPage) NavigateTab(tabs_, true);
        // The same keystroke later delivers a tab character through PreviewChar, which is dropped
        // so that it reaches no control.
        swallowTab_ = vk == win::VK_TAB;
        return true;
    }
    return Form::PreviewKeyDown(from, vk, sys);
}

bool PropertySheet::PreviewChar(Control* from, char32_t ch) {
    if (swallowTab_) {
        swallowTab_ = false;
        if (ch == '\t') return true;
    }
    return Form::PreviewChar(from, ch);
}

void PropertySheet::NavigateTab(Control* from, bool forward) {
    // One tab order: the row of tabs, the shown page's controls in their own order, then the
    // sheet's buttons.
    constexpr int kGroup = 1 << 20;
    std::vector<Control*> all;
    std::vector<TabEntry> entries;
    std::map<const Control*, int> groups;  // option buttons group by container
    auto add = [&](Control* c, int group) {
        TabEntry e;
        e.tabIndex = group * kGroup + std::clamp(c->TabIndex(), 0, kGroup - 1);
        // from counts as focusable so that it can be located in the list; the check below removes
        // it as a stop if it is leaving.
        e.focusable = c == from || (c->Focusable() && c->TabStop() && c->Usable() && c->hWnd());
        if (c->IsOptionButton()) {
            // Option buttons are grouped by parent, with group numbers given in first-seen order.
            e.optionGroup = groups.emplace(c->Parent(), static_cast<int>(groups.size())).first->second;
            e.optionValue = c->OptionValue();
        }
        all.push_back(c);
        entries.push_back(e);
    };
    add(tabs_, 0);
    if (const PropertyPageObject* page = Page(current_))
        for (Control* c : page->PageControls()) add(c, 1);
    for (const auto& c : Controls())
        if (c.get() != tabs_) add(c.get(), 2);
    int current = -1;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i] == from) current = static_cast<int>(i);
    // A control leaving (hidden or disabled) is no stop of its own any more.
    if (from && current >= 0 && !(from->Focusable() && from->Usable() && from->TabStop()))
        entries[static_cast<std::size_t>(current)].focusable = false;
    const int next = NextTabStop(entries, current, forward);
    // Focus moves only if NextTabStop finds a stop that differs from the current one.
    if (next >= 0 && next != current) all[static_cast<std::size_t>(next)]->SetFocus();
}

bool PropertySheet::TryAccessKey(char32_t ch, bool fromMenuKey) {
    // The current page's controls are searched in TabIndex order, and the stable sort keeps build
    // order for ties. The first usable match that has a window or is windowless wins; otherwise
    // the form's own keys, such as &Apply, are tried.
    if (const PropertyPageObject* page = Page(current_)) {
        const char32_t key = AccessKeyUpper(ch);
        std::vector<Control*> order = page->PageControls();
        std::stable_sort(order.begin(), order.end(), [](const Control* a, const Control* b) {
            return a->TabIndex() < b->TabIndex();
        });
        for (Control* c : order) {
            if (c->AccessKey() == 0 || c->AccessKey() != key || !c->Usable()) continue;
            if (!c->IsWindowless() && !c->hWnd()) continue;
            c->OnAccessKey();
            return true;
        }
    }
    return Form::TryAccessKey(ch, fromMenuKey);
}

// A page writes what it shows, edited or not, and a property procedure may change other
// properties too (a picture set directly empties its URL): after Apply every page shows the
// selection again, so that the next Apply cannot write back a value that is gone.
void PropertySheet::ShowSelectionAgain() {
    // Each page is reloaded even if an earlier page reports an error; each error is shown as it
    // occurs.
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        core::RefPtr<PropertyPageObject> keep = pages_[i];
        if (core::Error e = keep->SetObjects(selection_)) ShowError(e);
    }
    UpdateApply();
}

void PropertySheet::PageChanged(bool changed) {
    (void)changed;
    UpdateApply();
}

void PropertySheet::PageError(const core::Error& error) { ShowError(error); }

void PropertySheet::UpdateApply() {
    const bool dirty =
        std::any_of(pages_.begin(), pages_.end(), [](const auto& p) { return p->PageDirty(); });
    cmdApply->SetEnabled(dirty);
}

void PropertySheet::ShowError(const core::Error& error) {
    // Errors appear as a critical message box titled like the sheet.
    MsgBox(RunTimeErrorText(error), vbCritical, "Property Pages");
}

}  // namespace forms
