// A small user control for the framework's tests: a coloured swatch drawn on its persistent
// surface, with a line as constituent, a caption and a colour in its property bag, mouse and
// resize events, and an asynchronous read whose outcome it raises as an event.
#pragma once

#include <string>

#include "hosting/UserControl.h"

namespace uctest {

constexpr const char* kSwatchProgId = "LqTest.Swatch";

class Swatch : public forms::UserControl {
public:
    static const ole::ClassDef& Class();
    Swatch();

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    core::OleColor Color() const { return color_; }
    void SetColor(core::OleColor color);
    const std::string& Log() const { return log_; }
    std::int16_t Border() const { return static_cast<std::int16_t>(BorderStyle()); }
    void SetBorder(std::int16_t style) { SetBorderStyle(style); }
    core::Error Fetch(const std::string& target, std::int16_t type);

protected:
    void UserControl_Initialize() override { Note("Initialize"); }
    void UserControl_InitProperties() override;
    void UserControl_ReadProperties(const ole::PropertyBag& bag) override;
    void UserControl_Resize() override;
    void UserControl_MouseDown(int button, int shift, float x, float y) override;
    void UserControl_Click() override;
    void UserControl_AsyncReadComplete(const forms::AsyncProp& prop) override;

private:
    void Note(const char* what);
    void Redraw();

    std::string caption_;
    core::OleColor color_{0x0000FFu};
    std::string log_;
};

}  // namespace uctest

namespace uctest {

constexpr const char* kPanelProgId = "LqTest.Panel";

// A user control holding a Swatch by ProgID as its constituent, as a button holds its picture.
class Panel : public forms::UserControl {
public:
    static const ole::ClassDef& Class();
    Panel();
    int InnerClicks() const { return innerClicks_; }
    std::string InnerLog();

private:
    int innerClicks_ = 0;
};

}  // namespace uctest
