// A frame: a captioned, etched border that holds controls (option buttons in it form one
// group). Its access key passes the focus to the first control after it in tab order.
#pragma once

#include "forms/Control.h"

namespace forms {

class Frame : public Control {
public:
    explicit Frame(std::string name);
    const char* Kind() const override { return "Frame"; }

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    int BorderStyle() const { return borderStyle_; }  // 0 none, 1 fixed single
    void SetBorderStyle(int style);

    bool IsContainer() const override { return true; }
    bool Focusable() const override { return false; }
    char32_t AccessKey() const override;
    void OnAccessKey() override;

protected:
    const char* WindowClass() const override { return "LqFrame"; }
    void ResetState() override;
    void Draw(win::HDC hdc) override;

private:
    std::string caption_;
    int borderStyle_ = 1;
};

}  // namespace forms
