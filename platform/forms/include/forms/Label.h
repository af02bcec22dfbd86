// A label: windowless text with alignment, a transparent or opaque back, an optional border,
// and an access key that passes the focus to the next control in tab order.
#pragma once

#include "forms/Control.h"

namespace forms {

class Label : public Control {
public:
    explicit Label(std::string name);
    const char* Kind() const override { return "Label"; }

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    int Alignment() const { return alignment_; }  // 0 left, 1 right, 2 centred
    void SetAlignment(int alignment);
    int BackStyle() const { return backStyle_; }  // 0 transparent, 1 opaque
    void SetBackStyle(int style);
    int BorderStyle() const { return borderStyle_; }  // 0 none, 1 fixed single
    void SetBorderStyle(int style);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool on);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool on);
    bool UseMnemonic() const { return useMnemonic_; }
    void SetUseMnemonic(bool on);

    bool IsWindowless() const override { return true; }
    char32_t AccessKey() const override;
    void OnAccessKey() override;

protected:
    void ResetState() override;
    void Draw(win::HDC hdc) override;
    void OnFontChanged() override { Fit(); }

private:
    void Fit();

    std::string caption_;
    int alignment_ = 0;
    int backStyle_ = 1;
    int borderStyle_ = 0;
    bool autoSize_ = false;
    bool wordWrap_ = false;
    bool useMnemonic_ = true;
};

}  // namespace forms
