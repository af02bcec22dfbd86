/*
 * Implements a single-line text box over an edit model that owns the text, selection, caret,
 * scroll offset, undo and clipboard operations. Mouse, key, character and window messages become
 * model calls. Moves go through AfterMove, which scrolls the caret into view, restarts the blink
 * and repaints. Edits go through AfterEdit, which also raises Change when the model reports a
 * change. Caret positions come from Layout, which measures each byte of the font once and caches
 * the running x offsets of the shown text until the model revision or the password character
 * changes.
 */
#include "forms/TextBox.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "Draw.h"
#include "core/Ansi.h"
#include "user/User.h"
#include "user/WindowSystem.h"

namespace forms {

namespace {

// Timer id for the caret blink; WM_TIMER with any other id goes to the base handler.
constexpr win::UINT_PTR kBlinkTimer = 1;
constexpr win::UINT kBlinkMs = 530;
constexpr int kMargin = 2;

// The display's clipboard, as the text box's edits reach it.
class DisplayClipboard : public Clipboard {
public:
    bool GetText(std::string* utf8) override { return user::GetClipboardText(utf8); }
    bool SetText(std::string_view utf8) override { return user::SetClipboardText(utf8); }
};

}  // namespace

TextBox::TextBox(std::string name) : Control(std::move(name)) {
    Prop<TextBox>("Text", &TextBox::Text, &TextBox::SetText);
    Prop<TextBox>("SelStart", &TextBox::SelStart, &TextBox::SetSelStart);
    Prop<TextBox>("SelLength", &TextBox::SelLength, &TextBox::SetSelLength);
    Prop<TextBox>("SelText", &TextBox::SelText, &TextBox::SetSelText);
    Prop<TextBox>("MaxLength", &TextBox::MaxLength, &TextBox::SetMaxLength);
    Prop<TextBox>("Locked", &TextBox::Locked, &TextBox::SetLocked);
    Prop<TextBox>("PasswordChar", &TextBox::PasswordChar, &TextBox::SetPasswordChar);
    Prop<TextBox>("Alignment", &TextBox::Alignment, &TextBox::SetAlignment);
    Prop<TextBox>("BorderStyle", &TextBox::BorderStyle, &TextBox::SetBorderStyle);
    ResetState();
}

void TextBox::ResetState() {
    Control::ResetState();
    SetBackColor(vbWindowBackground);
    SetForeColor(vbWindowText);
    model_ = EditModel();
    passwordChar_.clear();
    alignment_ = 0;
    borderStyle_ = 1;
    caretOn_ = dragging_ = false;
    widthsValid_ = false;
}

// ---- Properties ------------------------------------------------------------------------------

void TextBox::SetText(const std::string& text) {
    // Compared after the model has applied the text, so a value equal to the current one raises no
    // Change and keeps the scroll position.
    const std::string before = model_.Text();
    model_.SetText(text);
    if (model_.Text() == before) return;
    model_.SetScrollX(0);
    Invalidate();
    Change();
}

void TextBox::SetSelStart(int start) {
    // Negative positions clamp to 0 before the model gets an unsigned value.
    model_.SetSelStart(static_cast<std::size_t>(std::max(0, start)));
    AfterMove();
}

void TextBox::SetSelLength(int length) {
    model_.SetSelLength(static_cast<std::size_t>(std::max(0, length)));
    AfterMove();
}

void TextBox::SetSelText(const std::string& text) { AfterEdit(model_.SetSelText(text)); }

void TextBox::SetMaxLength(int length) {
    model_.SetMaxLength(static_cast<std::size_t>(std::max(0, length)));
}

void TextBox::SetPasswordChar(const std::string& ch) {
    passwordChar_.clear();
    // Only the first code point is kept, so "ab" gives "a" and an empty string turns the mask off.
    if (!ch.empty()) {
        std::size_t i = 0;
        core::AppendUtf8(passwordChar_, core::NextCodePoint(ch, i));
    }
    Invalidate();
}

void TextBox::SetAlignment(int alignment) {
    // 0 keeps the text at the left margin, 1 pushes it right and 2 centres it (see TextOrigin);
    // any other value falls back to 0.
    alignment_ = alignment < 0 || alignment > 2 ? 0 : alignment;
    Invalidate();
}

void TextBox::SetBorderStyle(int style) {
    borderStyle_ = style ? 1 : 0;
    ExStyleChanged();
    Invalidate();
}

// ---- Layout ----------------------------------------------------------------------------------

std::string TextBox::Shown() const {
    if (passwordChar_.empty()) return model_.Text();
    std::string out;
    // One mask per unit of the model's Length, so the offsets stay in step with model positions
    // whatever the real text is.
    for (std::size_t i = 0; i < model_.Length(); ++i) out += passwordChar_;
    return out;
}

void TextBox::Layout() {
    // Byte widths depend only on the font, so they are measured into a 256-entry table indexed by
    // the ANSI byte; a failed measurement counts as width 0.
    if (!widthsValid_) {
        const win::HDC hdc = win::CreateCompatibleDC(0);
        {
            gdi::Selected font(hdc, HFont());
            for (int b = 0; b < 256; ++b) {
                const char c = static_cast<char>(b);
                win::SIZE s;
                widths_[static_cast<std::size_t>(b)] =
                    win::GetTextExtentPoint32A(hdc, &c, 1, &s) ? s.cx : 0;
            }
            win::TEXTMETRICA tm;
            if (win::GetTextMetricsA(hdc, &tm)) textHeight_ = tm.tmHeight;
        }
        win::DeleteDC(hdc);
        widthsValid_ = true;
        // New widths force the offsets to be rebuilt even if the text has not changed.
        layoutValid_ = false;
    }
    if (layoutValid_ && layoutRevision_ == model_.Revision() && layoutPassword_ == passwordChar_)
        return;
    layoutAnsi_ = core::Utf8ToAnsi(Shown());
    layoutXs_.clear();
    layoutXs_.reserve(layoutAnsi_.size() + 1);
    // Summed in 64 bits and held at the int range, so that a text of any length keeps its
    // places in order.
    std::int64_t x = 0;
    // layoutXs_[i] is the x before character i: widths 5, 7 and 6 give 0, 5, 12 and 18, one entry
    // more than there are characters.
    layoutXs_.push_back(0);
    for (char c : layoutAnsi_) {
        x = std::min<std::int64_t>(x + widths_[static_cast<unsigned char>(c)],
                                   std::numeric_limits<int>::max());
        layoutXs_.push_back(static_cast<int>(x));
    }
    // One byte per character in the code page; anything else would be a bug upstream.
    layoutXs_.resize(model_.Length() + 1, static_cast<int>(x));
    layoutRevision_ = model_.Revision();
    layoutPassword_ = passwordChar_;
    layoutValid_ = true;
}

const std::vector<int>& TextBox::CaretXs() {
    Layout();
    return layoutXs_;
}

const std::string& TextBox::ShownAnsi() {
    Layout();
    return layoutAnsi_;
}

int TextBox::ViewWidth() const {
    win::RECT r{};
    if (hWnd()) win::GetClientRect(hWnd(), &r);
    // At least 1, so the scrolling code never gets a zero or negative width when the window is
    // tiny or absent.
    return std::max(1, static_cast<int>(r.right) - 2 * kMargin);
}

int TextBox::TextOrigin() {
    if (alignment_ == 0) return kMargin;
    const std::vector<int>& xs = CaretXs();
    // Free space right of the text, keeping one pixel for the caret: a 100-pixel view and text 60
    // wide give spare 39, so the origin is 41 when right-aligned and 21 when centred.
    const int spare = ViewWidth() - xs.back() - 1;
    // Text wider than the view starts at the margin and relies on scrolling instead.
    if (spare <= 0) return kMargin;
    return kMargin + (alignment_ == 1 ? spare : spare / 2);
}

void TextBox::RestartBlink() {
    if (!HasFocus()) return;
    caretOn_ = true;
    // Setting the timer again with the same id restarts its period, so the caret stays lit while
    // the user types or moves.
    win::SetTimer(hWnd(), kBlinkTimer, kBlinkMs, nullptr);
}

void TextBox::AfterMove() {
    // Scrolling needs the client width, so it is skipped before the window exists.
    if (hWnd()) model_.ScrollToCaret(CaretXs(), ViewWidth());
    RestartBlink();
    Invalidate();
}

void TextBox::AfterEdit(bool changed) {
    AfterMove();
    if (changed) Change();
}

// Widths are measured again at the next Layout after the window is created.
void TextBox::OnCreated() { widthsValid_ = false; }

// ---- Input -----------------------------------------------------------------------------------

bool TextBox::OnMouse(const MouseEvent& e) {
    if (hWnd()) {
        const std::vector<int>& xs = CaretXs();
        // HitTest gets x measured from the text origin and returns a caret position.
        const std::size_t pos = model_.HitTest(xs, e.x - TextOrigin());
        if (e.IsDown(vbLeftButton)) {
            model_.MoveTo(pos, (e.shift & vbShiftMask) != 0);
            dragging_ = true;
            AfterMove();
        } else if (e.IsDoubleClick()) {
            model_.SelectWordAt(pos);
            dragging_ = false;
            AfterMove();
        } else if (e.kind == MouseEvent::Kind::Move) {
            // A drag continues only while the left button is held and the press began in this box.
            if (dragging_ && e.Held(vbLeftButton)) {
                model_.MoveTo(pos, true);
                AfterMove();
            }
        } else if (e.IsUp(vbLeftButton)) {
            dragging_ = false;
        }
    }
    return Control::OnMouse(e);
}

void TextBox::OnKeyDown(win::UINT vk, int shift) {
    const bool extend = (shift & vbShiftMask) != 0;
    const bool ctrl = (shift & vbCtrlMask) != 0;
    DisplayClipboard clipboard;
    switch (vk) {
        case win::VK_LEFT:
            ctrl ? model_.WordLeft(extend) : model_.Left(extend);
            AfterMove();
            break;
        case win::VK_RIGHT:
            ctrl ? model_.WordRight(extend) : model_.Right(extend);
            AfterMove();
            break;
        case win::VK_HOME:
            model_.Home(extend);
            AfterMove();
            break;
        case win::VK_END:
            model_.End(extend);
            AfterMove();
            break;
        case win::VK_DELETE:
            // Shift+Delete cuts; plain Delete deletes.
            AfterEdit(extend ? model_.Cut(clipboard) : model_.Delete());
            break;
        case win::VK_INSERT:
            // Ctrl+Insert copies and Shift+Insert pastes; plain Insert does nothing.
            if (ctrl) model_.Copy(clipboard);
            else if (extend) AfterEdit(model_.Paste(clipboard));
            break;
        default: break;
    }
}

void TextBox::OnChar(char32_t ch) {
    DisplayClipboard clipboard;
    switch (ch) {
        case 0x08: AfterEdit(model_.Backspace()); return;
        case 0x7F: AfterEdit(model_.DeleteWordLeft()); return;  // Ctrl+Backspace
        case 0x01: model_.SelectAll(); AfterMove(); return;     // Ctrl+A
        case 0x03: model_.Copy(clipboard); return;              // Ctrl+C
        case 0x18: AfterEdit(model_.Cut(clipboard)); return;    // Ctrl+X
        case 0x16: AfterEdit(model_.Paste(clipboard)); return;  // Ctrl+V
        case 0x1A: AfterEdit(model_.Undo()); return;            // Ctrl+Z
        default: break;
    }
    // Other control characters, such as Tab and Enter, are dropped rather than typed.
    if (ch < 0x20) return;
    std::string utf8;
    core::AppendUtf8(utf8, ch);
    AfterEdit(model_.Type(utf8));
}

void TextBox::OnFocus(bool gained) {
    if (gained) {
        RestartBlink();
    } else {
        if (hWnd()) win::KillTimer(hWnd(), kBlinkTimer);
        caretOn_ = false;
        dragging_ = false;
    }
    Invalidate();
}

win::LRESULT TextBox::WndProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    DisplayClipboard clipboard;
    switch (msg) {
        case win::WM_TIMER:
            if (wParam == kBlinkTimer) {
                // Toggles the caret, but keeps it off while the box lacks focus.
                caretOn_ = !caretOn_ && HasFocus();
                Invalidate();
                return 0;
            }
            break;
        case win::WM_SIZE:
            // A new width can leave the caret outside the view, so it is scrolled back in.
            model_.ScrollToCaret(CaretXs(), ViewWidth());
            Invalidate();
            break;
        case win::WM_CUT: AfterEdit(model_.Cut(clipboard)); return 0;
        case win::WM_COPY: model_.Copy(clipboard); return 0;
        case win::WM_PASTE: AfterEdit(model_.Paste(clipboard)); return 0;
        // Delete runs only when there is a selection; with none, nothing changes and no Change is
        // raised.
        case win::WM_CLEAR: AfterEdit(model_.HasSelection() && model_.Delete()); return 0;
        case win::WM_UNDO: AfterEdit(model_.Undo()); return 0;
        default: break;
    }
    return Control::WndProc(msg, wParam, lParam);
}

// ---- Painting --------------------------------------------------------------------------------

void TextBox::Draw(win::HDC hdc) {
    win::RECT client;
    win::GetClientRect(hWnd(), &client);
    draw::Fill(hdc, client, ToColorRef(BackColor()));
    const std::vector<int>& xs = CaretXs();
    gdi::Selected font(hdc, HFont());
    // The screen x of caret position i is origin + xs[i]; origin goes negative as the text scrolls
    // left.
    const int origin = TextOrigin() - model_.ScrollX();
    const int y = std::max(0, (static_cast<int>(client.bottom) - textHeight_) / 2);
    const std::string& ansi = ShownAnsi();
    const win::COLORREF text = Enabled() ? ToColorRef(ForeColor()) : draw::Sys(win::COLOR_GRAYTEXT);
    const bool focused = HasFocus();
    // Without focus a and b are both 0, so no selection is highlighted.
    const std::size_t a = focused ? model_.SelStart() : 0;
    const std::size_t b = focused ? a + model_.SelLength() : 0;
    const gdi::SavedDC saved(hdc);
    // Clipped to the margins widened by one pixel, so a caret at either edge still shows.
    win::IntersectClipRect(hdc, kMargin - 1, 0, client.right - kMargin + 1, client.bottom);
    win::SetBkMode(hdc, win::TRANSPARENT);
    // Only the characters that can show are drawn: those starting inside the client area, and
    // two more on each side for ink that reaches beyond a character's own cell.
    const int left = static_cast<int>(client.left) - origin;
    const int right = static_cast<int>(client.right) - origin;
    // With xs 0, 10, 20, 30, 40 and left 25, upper_bound gives index 3, so drawing starts at
    // character 0, two before character 2, which holds x 25.
    const std::ptrdiff_t before = std::upper_bound(xs.begin(), xs.end(), left) - xs.begin() - 3;
    const std::size_t firstShown = static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, before));
    const std::size_t endShown = static_cast<std::size_t>(
        std::upper_bound(xs.begin(), xs.end(), right) - xs.begin()) + 2;
    auto run = [&](std::size_t from, std::size_t to, win::COLORREF color) {
        // Runs are clamped to the ANSI string and to the visible range, so an empty or off-screen
        // run draws nothing.
        if (to <= from || to > ansi.size()) return;
        from = std::max(from, firstShown);
        to = std::min(to, endShown);
        if (to <= from) return;
        win::SetTextColor(hdc, color);
        win::TextOutA(hdc, origin + xs[from], y, ansi.data() + from, static_cast<int>(to - from));
    };
    run(0, a, text);
    if (b > a) {
        // The highlight covers the selected cells at text height, and the selected text is then
        // drawn over it.
        draw::Fill(hdc, {origin + xs[a], y, origin + xs[b], y + textHeight_},
                   draw::Sys(win::COLOR_HIGHLIGHT));
        run(a, b, draw::Sys(win::COLOR_HIGHLIGHTTEXT));
    }
    run(std::max(a, b), ansi.size(), text);
    if (focused && caretOn_) {
        const int cx = origin + xs[model_.Caret()];
        // The caret is a 1-pixel column inverted in place, so it shows on any background.
        win::PatBlt(hdc, cx, y, 1, textHeight_, win::DSTINVERT);
    }
}

}  // namespace forms
