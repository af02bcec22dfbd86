/*
 * Builds and runs a modal message box. MsgBox passes the buttons flags to MessageBoxForm, which
 * splits them into a button set, an icon and a default button. The form then lays out an optional
 * icon, a wrapped prompt label and a centred row of command buttons, working in pixels and
 * converting to twips when it applies sizes. Each button's Click stores its result and hides the
 * form, which ends the modal Show. A close from the control menu falls back to closeResult_.
 * MsgBox beeps for the icon, shows the form, reads Result, then unloads the form, so Result must
 * be read before Unload.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "Draw.h"
#include "MessageIcons.h"
#include "core/Ansi.h"
#include "forms/App.h"
#include "forms/CommandButton.h"
#include "forms/Form.h"
#include "forms/Label.h"
#include "forms/MsgBox.h"
#include "forms/Units.h"
#include "user/User.h"

namespace forms {

namespace {

// The icon of a message box, painted by the form like a label.
class MessageIcon : public Control {
public:
    // Not a tab stop, so Tab moves only among the other controls.
    explicit MessageIcon(std::string name) : Control(std::move(name)) { SetTabStop(false); }
    const char* Kind() const override { return "MessageIcon"; }
    bool IsWindowless() const override { return true; }
    // One of the icon values 16, 32, 48 or 64 handed to DrawMessageIcon; any other value draws
    // nothing.
    int icon = 0;

protected:
    // Draws at the top-left of the control's pixel rectangle; the form sizes the control to the 32
    // x 32 icon.
    void Draw(win::HDC hdc) override {
        const win::RECT r = PixelRect();
        DrawMessageIcon(hdc, r.left, r.top, icon);
    }
};

// One button of a set: its control name, its caption with & before the access key, and the value
// MsgBox returns when it is clicked.
struct ButtonDef {
    const char* name;
    const char* caption;
    int result;
};

// Maps the low four bits of the buttons argument to buttons in left-to-right order; an unknown
// kind, vbOKOnly included, gives a single OK button.
std::vector<ButtonDef> ButtonsFor(int kind) {
    switch (kind) {
        case vbOKCancel: return {{"cmdOK", "OK", vbOK}, {"cmdCancel", "Cancel", vbCancel}};
        case vbAbortRetryIgnore:
            return {{"cmdAbort", "&Abort", vbAbort},
                    {"cmdRetry", "&Retry", vbRetry},
                    {"cmdIgnore", "&Ignore", vbIgnore}};
        case vbYesNoCancel:
            return {{"cmdYes", "&Yes", vbYes}, {"cmdNo", "&No", vbNo}, {"cmdCancel", "Cancel", vbCancel}};
        case vbYesNo: return {{"cmdYes", "&Yes", vbYes}, {"cmdNo", "&No", vbNo}};
        case vbRetryCancel: return {{"cmdRetry", "&Retry", vbRetry}, {"cmdCancel", "Cancel", vbCancel}};
        default: return {{"cmdOK", "OK", vbOK}};
    }
}

class MessageBoxForm : public Form {
public:
    MessageBoxForm(std::string_view prompt, int buttons, std::string_view title) {
        // The flags are split by mask: buttons = 0x124 gives kind 4, icon 0x20 and defaultIndex
        // 0x100 / 256 = 1, so the second button is the default.
        const int kind = buttons & 0xF;
        const int iconKind = buttons & 0x70;
        const int defaultIndex = (buttons & 0xF00) / 256;
        const std::vector<ButtonDef> defs = ButtonsFor(kind);

        SetCaption(std::string(title));
        SetBorderStyle(vbFixedDialog);
        SetShowInTaskbar(false);
        SetStartUpPosition(vbStartUpOwner);
        SetMinButton(false);
        SetMaxButton(false);
        // Without a way to say no, the close box goes (Yes/No, Abort/Retry/Ignore).
        SetControlBox(kind != vbYesNo && kind != vbAbortRetryIgnore);
        // Result used when the form closes without a button click: vbOK for an OK-only box,
        // vbCancel for every other kind.
        closeResult_ = kind == vbOKOnly ? vbOK : vbCancel;

        // Measure the prompt in the dialog font, wrapped at most at 5/8 of the screen.
        constexpr int kMargin = 11, kIcon = 32, kButtonW = 75, kButtonH = 23, kGap = 6;
        // Wrapping width is 5/8 of the screen but never under 200 pixels; on a 1024-pixel screen
        // that is 640.
        const int maxText = std::max(200, win::GetSystemMetrics(win::SM_CXSCREEN) * 5 / 8);
        win::RECT text{0, 0, maxText, 0};
        {
            // A memory DC compatible with the screen is used only for measuring and is deleted
            // afterwards.
            const win::HDC hdc = win::CreateCompatibleDC(0);
            const win::HFONT font = CreateGdiFont(GetFont());
            {
                // The inner scope ends the font selection before DeleteDC runs.
                gdi::Selected sel(hdc, font, true);
                // An empty prompt is measured as one space so the text still gets a line's height;
                // the text is converted to ANSI for DrawTextA.
                const std::string ansi = core::Utf8ToAnsi(prompt.empty() ? " " : prompt);
                // DT_CALCRECT measures without drawing: it sets bottom to the wrapped height and
                // can shrink right to the widest line; DT_NOPREFIX matches the label's
                // SetUseMnemonic(false), so & is counted literally.
                win::DrawTextA(hdc, ansi.c_str(), static_cast<int>(ansi.size()), &text,
                               win::DT_CALCRECT | win::DT_WORDBREAK | win::DT_NOPREFIX |
                                   win::DT_EXPANDTABS);
            }
            win::DeleteDC(hdc);
        }
        const int textW = text.right - text.left, textH = text.bottom - text.top;
        // With an icon the text starts 11 + 32 + 17 = 60 pixels in; without one it starts at 18.
        const int textX = iconKind ? kMargin + kIcon + 17 : kMargin + 7;
        // Content height is the taller of icon and text, so one short line beside an icon gives
        // 32.
        const int contentH = std::max(iconKind ? kIcon : 0, textH);
        // For a 13-pixel line beside the icon, textY = 11 + (32 - 13) / 2 = 20.
        const int textY = kMargin + (contentH - textH) / 2;  // centred on the icon
        const int n = static_cast<int>(defs.size());
        // Three buttons take 3 * 75 + 2 * 6 = 237 pixels.
        const int rowW = n * kButtonW + (n - 1) * kGap;
        // The client is as wide as the text block or the button row, whichever needs more, each
        // with its margins.
        const int clientW = std::max(textX + textW + kMargin + 7, rowW + 2 * kMargin);
        const int buttonsY = kMargin + contentH + 17;
        const int clientH = buttonsY + kButtonH + kMargin;
        // Layout is computed in pixels and converted only here, because the form's sizes and Move
        // take twips.
        SetClientWidth(PixelsToTwips(clientW));
        SetClientHeight(PixelsToTwips(clientH));

        if (iconKind) {
            // Added only when an icon bit is set, and sized to the 32-pixel icon.
            auto* icon = Add<MessageIcon>("imgIcon");
            icon->icon = iconKind;
            icon->Move(PixelsToTwips(kMargin), PixelsToTwips(kMargin), PixelsToTwips(kIcon),
                       PixelsToTwips(kIcon));
        }
        auto* label = Add<Label>("lblPrompt");
        label->SetUseMnemonic(false);
        label->SetBackStyle(0);
        label->SetCaption(std::string(prompt));
        label->Move(PixelsToTwips(textX), PixelsToTwips(textY), PixelsToTwips(textW + 2),
                    PixelsToTwips(textH));

        // Buttons are centred: a 237-pixel row in a 300-pixel client starts at 31.
        int x = (clientW - rowW) / 2;
        // A default index past the last button falls back to the first, for example index 2 on a
        // two-button box.
        const int def = defaultIndex < n ? defaultIndex : 0;
        for (int i = 0; i < n; ++i) {
            auto* b = Add<CommandButton>(defs[static_cast<std::size_t>(i)].name);
            b->SetCaption(defs[static_cast<std::size_t>(i)].caption);
            b->Move(PixelsToTwips(x), PixelsToTwips(buttonsY), PixelsToTwips(kButtonW),
                    PixelsToTwips(kButtonH));
            // The default button takes the focus first; the rest follow in order.
            b->SetTabIndex(i == def ? 0 : i + 1);
            if (i == def) b->SetDefault(true);
            const int result = defs[static_cast<std::size_t>(i)].result;
            // Marked as the cancel button: every vbCancel button, and the OK of an OK-only box.
            if (result == vbCancel || (kind == vbOKOnly && result == vbOK)) b->SetCancel(true);
            // Clicking records the result and hides the form, which returns control to MsgBox
            // while the form stays loaded so Result can still be read.
            b->Click = [this, result] {
                result_ = result;
                Hide();
            };
            x += kButtonW + kGap;
        }
        // Sound passed to MessageBeep, chosen by the icon; no icon gives 0.
        beep_ = iconKind == vbCritical ? 0x10 : iconKind == vbExclamation ? 0x30
                : iconKind == vbInformation ? 0x40 : iconKind == vbQuestion ? 0x20 : 0;
    }

    // A button's result wins; otherwise the close result is returned.
    int Result() const { return result_ ? result_ : closeResult_; }
    unsigned Beep() const { return beep_; }

protected:
    // A close from the control menu records closeResult_ unless a button already set a result;
    // unloading is never cancelled here.
    void Form_QueryUnload(int& cancel, int unloadMode) override {
        (void)cancel;
        if (unloadMode == vbFormControlMenu && !result_) result_ = closeResult_;
    }

private:
    int result_ = 0;
    int closeResult_ = vbOK;
    unsigned beep_ = 0;
};

}  // namespace

// Returns vbCancel without showing anything once the application has ended; an empty title uses
// the application's title.
int MsgBox(std::string_view prompt, int buttons, std::string_view title) {
    if (Ended()) return vbCancel;
    MessageBoxForm box(prompt, buttons, title.empty() ? std::string_view(AppTitle()) : title);
    win::MessageBeep(box.Beep());
    // Blocks until a button hides the form or the form is closed.
    box.Show(vbModal);
    const int result = box.Result();
    // Result was read above because the box is unloaded before returning.
    box.Unload();
    return result;
}

}  // namespace forms
