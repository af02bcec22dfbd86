// The flat button as a program uses it: both control libraries registered in a private registry,
// the button created by ProgID on a headless form (its picture a TransImg the button creates by
// ProgID in turn), with the mouse moved as a user moves it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ControlFormTest.h"
#include "ControlLibrary.h"
#include "TestPictures.h"
#include "forms/App.h"
#include "gdi/Gdi.h"
#include "hosting/ControlHost.h"
#include "ole/Events.h"
#include "ole/Picture.h"
#include "ole/PropertyBag.h"
#include "user/User.h"

namespace hoverpadtest {

using core::Variant;

inline constexpr win::COLORREF kMask = 0xC0C0C0, kRed = 0x0000FF, kBlue = 0xFF0000, kGreen = 0x00FF00;

inline win::COLORREF Sys(int index) { return win::GetSysColor(index); }
inline win::COLORREF Highlight() { return Sys(win::COLOR_3DHIGHLIGHT); }
inline win::COLORREF Shadow() { return Sys(win::COLOR_BTNSHADOW); }
inline win::COLORREF Face() { return Sys(win::COLOR_BTNFACE); }

// A 32 x 32 picture in the mask colour with a square of `square` at [8, 24).
inline ole::PicturePtr TestPicture(win::COLORREF square = kRed, int size = 32) {
    return testsupport::SquarePicture(square, size, kMask);
}

// A placeable metafile with nothing in it: a picture of type 2.
inline ole::PicturePtr TestMetafile() {
    std::vector<std::uint8_t> b;
    auto put16 = [&b](std::uint32_t v) {
        b.push_back(static_cast<std::uint8_t>(v));
        b.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto put32 = [&](std::uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    put32(0x9AC6CDD7u);
    put16(0);
    for (std::uint32_t v : {0u, 0u, 1440u, 1440u}) put16(v);
    put16(1440);
    put32(0);
    std::uint16_t sum = 0;
    for (std::size_t i = 0; i < 20; i += 2) sum ^= static_cast<std::uint16_t>(b[i] | b[i + 1] << 8);
    put16(sum);
    put16(1);       // in memory
    put16(9);       // header words
    put16(0x0300);  // version
    put32(12);      // size in words
    put16(0);
    put32(3);  // largest record
    put16(0);
    put32(3);  // end of file record
    put16(0);
    auto p = ole::Picture::Load(b);
    return p ? *p : nullptr;
}

// The button's form: `controls` are form-file nodes.
inline std::string FormOf(const std::string& controls) {
    return "Form frmHost {\n ClientWidth = 6000\n ClientHeight = 4000\n" + controls + "}\n";
}

inline std::string Button(const std::string& name, int left, const std::string& bag) {
    return " Control " + name + " \"HalcyrixFlatBttn.FlatBttn\" {\n  Left = " +
           std::to_string(left) + "\n  Top = 300\n  Width = 540\n  Height = 540\n" + bag +
           "\n }\n";
}

class FlatBttnTest : public testsupport::ControlFormTest {
protected:
    void Open(const std::string& bag, bool userMode = true) {
        OpenForm(Button("Btn1", 300, bag), userMode);
        Attach();
    }
    // A whole form's text with Btn1 on it, as SaveFormText gives it back.
    void OpenSaved(const std::string& formText) {
        text_ = formText;
        form_ = std::make_unique<forms::Form>(forms::Form::FromText{text_});
        ASSERT_FALSE(form_->LoadError()) << form_->LoadError().Description();
        form_->Show();
        user::PumpPending();
        Attach();
    }
    void Attach() {
        host_ = form_->Get<forms::OleControlHost>("Btn1");
        btn = host_->Object();
        ASSERT_NE(btn, nullptr) << host_->CreateError().Description();
        for (const char* e : {"Click", "RightClick", "Resize"}) {
            host_->On(e, [this, e](std::span<Variant> a) {
                std::string s = e;
                for (const Variant& v : a) s += " " + *v.ToString();
                events.push_back(s);
            });
        }
        if (auto source = btn->QueryAs<ole::EventSource>())
            source->AdvisePropertyChanged(
                [this](ole::DispId, std::string_view name) { changes.emplace_back(name); });
        user::PumpPending();
    }
    void OpenForm(const std::string& controls, bool userMode = true) {
        text_ = FormOf(controls);
        form_ = std::make_unique<forms::Form>(forms::Form::FromText{text_});
        ASSERT_FALSE(form_->LoadError()) << form_->LoadError().Description() << "\n" << text_;
        for (const auto& c : form_->Controls())
            if (auto* h = dynamic_cast<forms::OleControlHost*>(c.get())) h->SetUserMode(userMode);
        form_->Show();
        user::PumpPending();
    }
    void Close() {
        if (!form_) return;
        UnloadAndCheck(*form_);
        form_.reset();
        btn = nullptr;
        host_ = nullptr;
    }
    void TearDown() override {
        Close();
        ControlFormTest::TearDown();
    }

    void Let(const char* name, Variant v) { ASSERT_FALSE(btn->Let(name, std::move(v))) << name; }
    void Set(const char* name, ole::PicturePtr p) {
        ASSERT_FALSE(btn->Set(name, p ? Variant(p) : Variant::Nothing())) << name;
    }

    // The button's own window, inside the window the form keeps for it.
    win::HWND ButtonWindow() const { return win::GetWindow(host_->hWnd(), win::GW_CHILD); }
    int W() const { return host_->Width() / 15; }
    int H() const { return host_->Height() / 15; }
    win::COLORREF At(int x, int y) { return PixelIn(host_, x, y); }
    // Moves the pointer to the button's client point (x, y).
    void MoveTo(int x, int y) {
        const win::RECT r = host_->ScreenRect();
        screen->MoveMouse(r.left + x, r.top + y);
    }
    bool Captured() const { return win::GetCapture() == ButtonWindow(); }
    // 0 flat, 1 raised, 2 sunken, from the top-left corner pixel; -1 for anything else.
    int Look() {
        const win::COLORREF c = At(0, 0);
        if (c == Face()) return 0;
        if (c == Highlight()) return 1;
        if (c == Shadow()) return 2;
        return -1;
    }
    // Every pixel of the four edges in the colours of `look`.
    void ExpectBorder(int look) {
        const int w = W(), h = H();
        const win::COLORREF lit = look == 1 ? Highlight() : look == 2 ? Shadow() : Face();
        const win::COLORREF dark = look == 1 ? Shadow() : look == 2 ? Highlight() : Face();
        int wrong = 0;
        for (int x = 0; x < w; ++x) {
            // Top edge, without its last pixel: that is the right edge's.
            if (At(x, 0) != (x < w - 1 ? lit : dark)) ++wrong;
            if (At(x, h - 1) != dark) ++wrong;
        }
        for (int y = 0; y < h; ++y) {
            if (At(0, y) != (y < h - 1 ? lit : dark)) ++wrong;
            if (At(w - 1, y) != dark) ++wrong;
        }
        EXPECT_EQ(wrong, 0) << "look " << look;
    }

    ole::Dispatch* btn = nullptr;
    forms::OleControlHost* host_ = nullptr;
    std::vector<std::string> events;
    std::vector<std::string> changes;  // PropertyChanged, by name
    std::string text_;
    std::unique_ptr<forms::Form> form_;
};

// A stored bag with the red-square picture, as form-file text.
inline std::string WithPicture() {
    ole::PropertyBag bag;
    (void)bag.WriteProperty("Picture", Variant(TestPicture()));
    std::string text = *bag.ToText();
    for (std::size_t at = 0; (at = text.find("picture(", at)) != std::string::npos;)
        text.replace(at, 8, "base64(");
    return text;
}

}  // namespace hoverpadtest
