// A single-line text box: typing, the caret and a selection by keyboard and mouse, Home and
// End, word moves, the clipboard (Ctrl+C/X/V, Shift+Del, Ctrl+Ins, Shift+Ins), one undo, and a
// horizontal scroll that keeps the caret in view. Change runs when the text changes, from the
// user or from code.
#pragma once

#include <array>
#include <cstdint>

#include "forms/Control.h"
#include "forms/EditModel.h"

namespace forms {

class TextBox : public Control {
public:
    explicit TextBox(std::string name);
    const char* Kind() const override { return "TextBox"; }

    std::string Text() const { return model_.Text(); }
    void SetText(const std::string& text);
    int SelStart() const { return static_cast<int>(model_.SelStart()); }
    void SetSelStart(int start);
    int SelLength() const { return static_cast<int>(model_.SelLength()); }
    void SetSelLength(int length);
    std::string SelText() const { return model_.SelText(); }
    void SetSelText(const std::string& text);
    int MaxLength() const { return static_cast<int>(model_.MaxLength()); }
    void SetMaxLength(int length);
    bool Locked() const { return model_.Locked(); }
    void SetLocked(bool locked) { model_.SetLocked(locked); }
    const std::string& PasswordChar() const { return passwordChar_; }
    void SetPasswordChar(const std::string& ch);
    int Alignment() const { return alignment_; }  // 0 left, 1 right, 2 centred
    void SetAlignment(int alignment);
    int BorderStyle() const { return borderStyle_; }  // 0 none, 1 fixed single (sunken)
    void SetBorderStyle(int style);

    Event<void()> Change;

    bool WantsChars() const override { return true; }
    const EditModel& Model() const { return model_; }

protected:
    const char* WindowClass() const override { return "LqTextBox"; }
    win::DWORD WindowExStyle() const override { return borderStyle_ ? win::WS_EX_CLIENTEDGE : 0; }
    void ResetState() override;
    void Draw(win::HDC hdc) override;
    bool OnMouse(const MouseEvent& e) override;
    const char* DefaultCursor() const override { return win::IDC_IBEAM; }
    void OnKeyDown(win::UINT vk, int shift) override;
    void OnChar(char32_t ch) override;
    void OnFocus(bool gained) override;
    void OnFontChanged() override { widthsValid_ = false; }
    void OnCreated() override;
    win::LRESULT WndProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;

private:
    // The text as drawn in the code page and the x of every caret place from the text's start,
    // laid out once per change of text, font or password character rather than at each paint:
    // a long text would otherwise cost its whole length at every blink of the caret.
    const std::vector<int>& CaretXs();
    const std::string& ShownAnsi();
    void Layout();
    int ViewWidth() const;
    int TextOrigin();  // x of the text's start in the client area, scroll not applied
    void AfterMove();
    void AfterEdit(bool changed);
    void RestartBlink();
    std::string Shown() const;  // the text as drawn (password characters)

    EditModel model_;
    std::string passwordChar_;
    int alignment_ = 0;
    int borderStyle_ = 1;
    bool caretOn_ = false;
    bool dragging_ = false;
    std::array<int, 256> widths_{};
    bool widthsValid_ = false;
    bool layoutValid_ = false;
    std::uint64_t layoutRevision_ = 0;
    std::string layoutPassword_;
    std::string layoutAnsi_;
    std::vector<int> layoutXs_;
    int textHeight_ = 13;
};

}  // namespace forms
