// The flat button as a program uses it: both control libraries registered in a private registry,
// the button created by ProgID on a headless form (its picture a TransImg the button creates by
// ProgID in turn), and its looks, capture, events and property bag checked from the outside with
// the mouse moved as a user moves it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ControlFormTest.h"
#include "ControlLibrary.h"
#include "forms/App.h"
#include "forms/Label.h"
#include "gdi/Gdi.h"
#include "hosting/ControlHost.h"
#include "ole/ObjectSafety.h"
#include "ole/Picture.h"
#include "ole/PropertyBag.h"
#include "registry/Registry.h"
#include "user/CommCtrl.h"

namespace {

using core::Variant;

[[maybe_unused]] ::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(
    new testsupport::RegisteredLibraries({LQ_CLEARPANE_LIBRARY, LQ_HOVERPAD_LIBRARY}));

constexpr win::COLORREF kMask = 0xC0C0C0, kRed = 0x0000FF, kBlue = 0xFF0000, kGreen = 0x00FF00;

win::COLORREF Sys(int index) { return win::GetSysColor(index); }
win::COLORREF Highlight() { return Sys(win::COLOR_3DHIGHLIGHT); }
win::COLORREF Shadow() { return Sys(win::COLOR_BTNSHADOW); }
win::COLORREF Face() { return Sys(win::COLOR_BTNFACE); }

// A 32 x 32 picture in the mask colour with a square of `square` at [8, 24).
ole::PicturePtr TestPicture(win::COLORREF square = kRed, int size = 32) {
    const win::HDC screen = win::GetDC(0);
    const win::HBITMAP bitmap = win::CreateCompatibleBitmap(screen, size, size);
    win::ReleaseDC(0, screen);
    const win::HDC dc = win::CreateCompatibleDC(0);
    const win::HGDIOBJ old = win::SelectObject(dc, bitmap);
    auto fill = [dc](win::RECT r, win::COLORREF c) {
        const win::HBRUSH b = win::CreateSolidBrush(c);
        win::FillRect(dc, &r, b);
        win::DeleteObject(b);
    };
    fill({0, 0, size, size}, kMask);
    fill({size / 4, size / 4, size * 3 / 4, size * 3 / 4}, square);
    win::SelectObject(dc, old);
    win::DeleteDC(dc);
    return ole::Picture::FromBitmap(bitmap, true);
}

// A placeable metafile with nothing in it: a picture of type 2.
[[maybe_unused]] ole::PicturePtr TestMetafile() {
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
std::string FormOf(const std::string& controls) {
    return "Form frmHost {\n ClientWidth = 6000\n ClientHeight = 4000\n" + controls + "}\n";
}

std::string Button(const std::string& name, int left, const std::string& bag) {
    return " Control " + name + " \"HalcyrixFlatBttn.FlatBttn\" {\n  Left = " +
           std::to_string(left) + "\n  Top = 300\n  Width = 540\n  Height = 540\n" + bag +
           "\n }\n";
}

class FlatBttnTest : public testsupport::ControlFormTest {
protected:
    void Open(const std::string& bag, bool userMode = true) {
        OpenForm(Button("Btn1", 300, bag), userMode);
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
        user::PumpPending();
    }
    void OpenForm(const std::string& controls, bool userMode = true) {
        text_ = FormOf(controls);
        form_ = std::make_unique<forms::Form>(forms::Form::FromText{text_});
        ASSERT_FALSE(form_->LoadError()) << form_->LoadError().Description();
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
    std::string text_;
    std::unique_ptr<forms::Form> form_;
};

const std::string kWithPicture = [] {
    ole::PropertyBag bag;
    (void)bag.WriteProperty("Picture", Variant(TestPicture()));
    std::string text = *bag.ToText();
    for (std::size_t at = 0; (at = text.find("picture(", at)) != std::string::npos;)
        text.replace(at, 8, "base64(");
    return text;
}();

TEST_F(FlatBttnTest, NewButtonTakesItsDefaultsAndDescribesItself) {
    Open("");
    EXPECT_EQ(Str(btn, "Version"), "1.5.0");
    const std::vector<std::pair<const char*, std::string>> defaults{
        {"BackColor", std::to_string(std::int32_t(0x8000000F))},
        {"Caption", ""},
        {"Enabled", "True"},
        {"HighlightColor", std::to_string(std::int32_t(0x80000014))},
        {"MaskColor", std::to_string(0xC0C0C0)},
        {"PlaySounds", "True"},
        {"ShadowColor", std::to_string(std::int32_t(0x80000010))},
        {"SoundClickURL", ""},
        {"SoundEnterURL", ""},
        {"SoundLeaveURL", ""},
        {"UseSystemSounds", "True"},
        {"TextColor", std::to_string(std::int32_t(0x80000012))},
        {"ToolTipText", ""},
        {"URLPicture", ""},
        {"URLPictureDown", ""},
        {"URLPictureOver", ""},
        {"Style", "0"}};
    for (const auto& [name, value] : defaults) EXPECT_EQ(Str(btn, name), value) << name;
    for (const char* p : {"Picture", "PictureOver", "PictureDown"}) {
        auto v = btn->Get(p);
        ASSERT_TRUE(v) << p;
        EXPECT_TRUE(v->IsNothing()) << p;
    }
    // The picture control with no picture is 32 x 32: the button is 36 x 36, flat.
    EXPECT_EQ(W(), 36);
    EXPECT_EQ(H(), 36);
    EXPECT_EQ(Look(), 0);

    const ole::ClassInfo* info = btn->GetTypeInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->progId, "HalcyrixFlatBttn.FlatBttn");
    EXPECT_EQ(info->typeLib.name, "HalcyrixFlatBttn");
    EXPECT_EQ(info->typeLib.VersionString(), "2.1");
    EXPECT_EQ(info->interface.name, "_FlatBttn");
    EXPECT_EQ(info->events.name, "__FlatBttn");
    std::vector<std::string> members;
    for (const auto& m : info->interface.members) {
        members.push_back(m.name);
        EXPECT_GT(m.id, 0) << m.name << ": no standard ids";
    }
    EXPECT_EQ(members, (std::vector<std::string>{
                           "BackColor", "Caption", "Enabled", "HighlightColor", "MaskColor",
                           "Picture", "PictureOver", "PictureDown", "PlaySounds", "ShadowColor",
                           "SoundClickURL", "SoundEnterURL", "SoundLeaveURL", "UseSystemSounds",
                           "TextColor", "ToolTipText", "URLPicture", "URLPictureDown",
                           "URLPictureOver", "AboutBox", "Version", "Style"}));
    ASSERT_EQ(info->events.members.size(), 3u);
    const std::vector<std::pair<std::string, ole::DispId>> events{
        {"Click", 1}, {"RightClick", 2}, {"Resize", 3}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(info->events.members[i].name, events[i].first);
        EXPECT_EQ(info->events.members[i].id, events[i].second);
    }
    const auto& resize = info->events.members[2].params;
    ASSERT_EQ(resize.size(), 2u);
    EXPECT_TRUE(resize[0].byRef && resize[1].byRef);
    ASSERT_EQ(info->enums.size(), 1u);
    EXPECT_EQ(info->enums[0].name, "fbStyle");
    ASSERT_EQ(info->enums[0].values.size(), 3u);
    EXPECT_EQ(info->enums[0].values[2].name, "Separator");
    EXPECT_EQ(info->enums[0].values[2].value, 2);
}

// The state machine as a user drives it: each step is an input, then the look, the capture and
// the events it must give.
TEST_F(FlatBttnTest, MouseInputFollowsTheStateTable) {
    Open(kWithPicture);
    enum Input { Move, Press, Release, RightPress, RightRelease };
    struct Step {
        const char* what;
        Input input;
        int x, y;
        int look;
        bool captured;
        std::vector<std::string> events;
    };
    const int in = 18, out = 60;
    const std::vector<Step> steps = {
        {"onto the border", Move, 1, 1, 1, true, {}},
        {"onto the picture", Move, in, in, 1, true, {}},
        {"the last column counts as inside", Move, 36, in, 1, true, {}},
        {"the last row too", Move, in, 36, 1, true, {}},
        {"one further is outside", Move, 37, in, 0, false, {}},
        {"back in", Move, in, in, 1, true, {}},
        {"press inside", Press, in, in, 2, true, {}},
        {"drag off: raised, not flat", Move, out, out, 1, true, {}},
        {"drag back", Move, in, in, 2, true, {}},
        {"release inside", Release, in, in, 1, true, {"Click"}},
        {"leave", Move, out, out, 0, false, {}},
        {"come back and press", Move, in, in, 1, true, {}},
        {"press again", Press, in, in, 2, true, {}},
        {"drag off", Move, out, out, 1, true, {}},
        {"release outside: flat, no click, capture taken again", Release, out, out, 0, true, {}},
        {"the next move outside lets go", Move, out + 1, out, 0, false, {}},
        {"press outside changes nothing", Press, out, out, 0, false, {}},
        {"release outside", Release, out, out, 0, false, {}},
        {"in again", Move, in, in, 1, true, {}},
        {"right press changes nothing", RightPress, in, in, 1, true, {}},
        {"right release inside", RightRelease, in, in, 1, true, {"RightClick"}},
        {"away", Move, out, out, 0, false, {}},
    };
    for (const Step& s : steps) {
        events.clear();
        MoveTo(s.x, s.y);
        switch (s.input) {
            case Move: break;
            case Press:
                // A second press this soon would be a double click.
                screen->AdvanceClock(1000);
                screen->PressButton();
                break;
            case Release: screen->ReleaseButton(); break;
            case RightPress: screen->PressButton(user::MouseButton::Right); break;
            case RightRelease: screen->ReleaseButton(user::MouseButton::Right); break;
        }
        EXPECT_EQ(Look(), s.look) << s.what;
        EXPECT_EQ(Captured(), s.captured) << s.what;
        EXPECT_EQ(events, s.events) << s.what;
    }
}

TEST_F(FlatBttnTest, LooksDrawTheirEdgesAndTheSunkenLookShiftsThePicture) {
    Open(kWithPicture);
    ExpectBorder(0);
    // The picture's square at (2, 2) + [8, 24).
    EXPECT_EQ(At(10, 10), kRed);
    EXPECT_EQ(At(25, 25), kRed);
    EXPECT_EQ(At(26, 26), Face());

    MoveTo(18, 18);
    ExpectBorder(1);
    EXPECT_EQ(At(10, 10), kRed);
    EXPECT_EQ(At(26, 26), Face());

    screen->PressButton();
    ExpectBorder(2);
    EXPECT_EQ(At(10, 10), Face());
    EXPECT_EQ(At(11, 11), kRed);
    EXPECT_EQ(At(26, 26), kRed);
    EXPECT_EQ(At(27, 27), Face());

    screen->ReleaseButton();
    ExpectBorder(1);
    EXPECT_EQ(At(10, 10), kRed);
    MoveTo(80, 80);
    ExpectBorder(0);
}

TEST_F(FlatBttnTest, EachLookShowsItsOwnPictureAndOneWithoutKeepsTheLastShown) {
    Open(kWithPicture);
    Set("PictureDown", TestPicture(kGreen));
    MoveTo(18, 18);
    EXPECT_EQ(At(12, 12), kRed);  // no hover picture: the normal one stays
    screen->PressButton();
    EXPECT_EQ(At(12, 12), kGreen);
    screen->ReleaseButton();
    EXPECT_EQ(At(12, 12), kGreen);  // raised keeps the pressed picture
    MoveTo(80, 80);
    EXPECT_EQ(At(12, 12), kRed);

    Set("PictureOver", TestPicture(kBlue));
    MoveTo(18, 18);
    EXPECT_EQ(At(12, 12), kBlue);
    screen->AdvanceClock(1000);
    screen->PressButton();
    EXPECT_EQ(At(12, 12), kGreen);
    screen->ReleaseButton();
    MoveTo(19, 18);
    EXPECT_EQ(At(12, 12), kBlue);
    // The swaps never resized the button.
    EXPECT_EQ(W(), 36);
    EXPECT_EQ(H(), 36);
}

TEST_F(FlatBttnTest, ADisabledButtonIgnoresTheMouse) {
    Open(kWithPicture);
    MoveTo(18, 18);
    ASSERT_EQ(Look(), 1);
    ASSERT_TRUE(Captured());
    // Disabling at run time lets the capture go and goes flat.
    Let("Enabled", Variant(false));
    EXPECT_FALSE(Captured());
    EXPECT_EQ(Look(), 0);
    events.clear();
    MoveTo(20, 20);
    screen->PressButton();
    screen->ReleaseButton();
    screen->PressButton(user::MouseButton::Right);
    screen->ReleaseButton(user::MouseButton::Right);
    MoveTo(2, 2);
    EXPECT_EQ(Look(), 0);
    EXPECT_FALSE(Captured());
    EXPECT_TRUE(events.empty()) << events.front();
    Let("Enabled", Variant(true));
    MoveTo(18, 18);
    EXPECT_EQ(Look(), 1);
}

}  // namespace
