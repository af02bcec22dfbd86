// The transparent image control as a program uses it: the library registered in a private
// registry, the control created by ProgID on a headless form, and its pixels, properties,
// property bag, events and downloads checked from the outside.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "ControlFormTest.h"
#include "ControlLibrary.h"
#include "LocalHttpServer.h"
#include "PaintEffects.h"
#include "forms/App.h"
#include "hosting/ControlHost.h"
#include "forms/Label.h"
#include "forms/MsgBox.h"
#include "gdi/Gdi.h"
#include "ole/ObjectSafety.h"
#include "ole/Picture.h"
#include "registry/Registry.h"
#include "user/User.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using core::Variant;

[[maybe_unused]] ::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(
    new testsupport::RegisteredLibraries({LQ_CLEARPANE_LIBRARY}));

constexpr win::COLORREF kMask = 0xC0C0C0, kRed = 0x0000FF, kYellow = 0x00FFFF,
                        kBlue = 0xFF0000, kWhite = 0xFFFFFF, kFace = 0xC0C0C0;

// A 32 x 32 picture in the mask colour with a red square at [8, 24) and a yellow 2 x 2 block
// at (28, 28): yellow is the back colour the tests use, so that block matches the background.
ole::PicturePtr TestPicture(win::COLORREF square = kRed) {
    const win::HDC screen = win::GetDC(0);
    const win::HBITMAP bitmap = win::CreateCompatibleBitmap(screen, 32, 32);
    win::ReleaseDC(0, screen);
    const win::HDC dc = win::CreateCompatibleDC(0);
    const win::HGDIOBJ old = win::SelectObject(dc, bitmap);
    auto fill = [dc](win::RECT r, win::COLORREF c) {
        const win::HBRUSH b = win::CreateSolidBrush(c);
        win::FillRect(dc, &r, b);
        win::DeleteObject(b);
    };
    fill({0, 0, 32, 32}, kMask);
    fill({8, 8, 24, 24}, square);
    fill({28, 28, 30, 30}, kYellow);
    win::SelectObject(dc, old);
    win::DeleteDC(dc);
    return ole::Picture::FromBitmap(bitmap, true);
}

std::vector<std::uint8_t> TestPictureBytes(win::COLORREF square = kRed) {
    return TestPicture(square)->Save();
}

// One control on a form; `bag` is the control's stored property text (none: a new instance);
// `others` adds controls after it.
std::string FormWith(const std::string& bag, int width = 480, int height = 480,
                     const std::string& others = "") {
    return "Form frmHost {\n ClientWidth = 9000\n ClientHeight = 7000\n"
           " Control Img1 \"HalcyrixTransImg.TransImg\" {\n  Left = 300\n  Top = 300\n"
           "  Width = " + std::to_string(width) + "\n  Height = " + std::to_string(height) +
           "\n" + bag + "\n }\n" + others + "}\n";
}

class TransImgTest : public testsupport::ControlFormTest {
protected:
    void Open(const std::string& bag, int width = 480, int height = 480, bool userMode = true,
              const std::string& others = "") {
        text_ = FormWith(bag, width, height, others);
        form_ = std::make_unique<forms::Form>(forms::Form::FromText{text_});
        ASSERT_FALSE(form_->LoadError()) << form_->LoadError().Description();
        host_ = form_->Get<forms::OleControlHost>("Img1");
        host_->SetUserMode(userMode);
        for (const char* e : {"MouseDown", "MouseMove", "MouseUp", "Click", "DblClick",
                              "RightClick", "Resize"}) {
            host_->On(e, [this, e](std::span<Variant> a) {
                std::string s = e;
                for (const Variant& v : a) s += " " + *v.ToString();
                events.push_back(s);
            });
        }
        form_->Show();
        img = host_->Object();
        ASSERT_NE(img, nullptr) << host_->CreateError().Description();
        user::PumpPending();
    }
    void Close() {
        if (!form_) return;
        UnloadAndCheck(*form_);
        form_.reset();
    }
    void TearDown() override {
        Close();
        ControlFormTest::TearDown();
    }

    void Let(const char* name, Variant v) { ASSERT_FALSE(img->Let(name, std::move(v))) << name; }
    void SetPicture(ole::PicturePtr p) { ASSERT_FALSE(img->Set("Picture", Variant(p))); }
    // A pixel of the control's client area (inside its border).
    win::COLORREF At(int x, int y) {
        const int border = Int(img, "BorderStyle") == 1 ? 2 : 0;
        return PixelIn(host_, x + border, y + border);
    }
    std::int32_t Point(int x, int y) {
        auto v = img->Call("Point", {Variant(std::int32_t{x}), Variant(std::int32_t{y})});
        return v ? *v->ToInt32() : -99;
    }
    // What the painter makes of the test picture on the back colour, at w x h.
    std::vector<win::COLORREF> Expected(int w, int h, bool enabled, win::COLORREF back) {
        return Expected(TestPicture(), w, h, enabled, back);
    }
    std::vector<win::COLORREF> Expected(const ole::PicturePtr& p, int w, int h, bool enabled,
                                        win::COLORREF back, win::COLORREF mask = kMask) {
        // The painter reads the destination over the picture's own size, so a picture shown
        // smaller than it is shows the surface around the control (the form's face colour)
        // through its transparent parts; the surface here reaches that far too.
        const int pw = p->PixelWidth(), ph = p->PixelHeight();
        const int sw = std::max(w, pw), sh = std::max(h, ph);
        const win::HDC screen = win::GetDC(0);
        const win::HBITMAP bitmap = win::CreateCompatibleBitmap(screen, sw, sh);
        win::ReleaseDC(0, screen);
        const win::HDC dc = win::CreateCompatibleDC(0);
        const win::HGDIOBJ old = win::SelectObject(dc, bitmap);
        const win::RECT all{0, 0, sw, sh};
        const win::RECT shown{0, 0, w, h};
        const win::HBRUSH face = win::CreateSolidBrush(kFace);
        const win::HBRUSH b = win::CreateSolidBrush(back);
        win::FillRect(dc, &all, face);
        win::FillRect(dc, &shown, b);
        win::DeleteObject(b);
        win::DeleteObject(face);
        {
            clearpane::PaintEffects painter;
            if (enabled)
                painter.PaintTransparentStdPic(dc, 0, 0, pw, ph, p.Get(), 0, 0, w, h, mask, 0);
            else
                (void)painter.PaintDisabledStdPic(dc, 0, 0, pw, ph, p.Get(), 0, 0, w, h, mask,
                                                  0x80000014, 0x80000010, 0);
        }
        std::vector<win::COLORREF> out;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) out.push_back(win::GetPixel(dc, x, y));
        win::SelectObject(dc, old);
        win::DeleteDC(dc);
        win::DeleteObject(bitmap);
        return out;
    }
    // Counts the pixels of the w x h client area that differ from `expected`.
    int Differences(int w, int h, const std::vector<win::COLORREF>& expected) {
        const int border = Int(img, "BorderStyle") == 1 ? 2 : 0;
        user::PumpPending();
        screen->ComposeScreen();
        const win::RECT r = host_->ScreenRect();
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (screen->ScreenPixel(r.left + border + x, r.top + border + y) !=
                    expected[static_cast<std::size_t>(y * w + x)])
                    ++n;
        return n;
    }

    ole::Dispatch* img = nullptr;
    forms::OleControlHost* host_ = nullptr;
    std::vector<std::string> events;
    std::string text_;
    std::unique_ptr<forms::Form> form_;
};

const std::string kYellowBack = "  BackColor = 0x00FFFF";

TEST_F(TransImgTest, NewInstanceTakesItsDefaultsAndDescribesItself) {
    Open("");
    EXPECT_EQ(Str(img, "Version"), "2.0.0");
    const std::vector<std::pair<const char*, std::string>> defaults{
        {"AutoSize", "True"},        {"BackColor", std::to_string(std::int32_t(0x8000000F))},
        {"BorderStyle", "0"},        {"CheckColor", std::to_string(std::int32_t(0x80000014))},
        {"DrawCheckPattern", "False"}, {"Enabled", "True"},
        {"MaskColor", std::to_string(0xC0C0C0)}, {"MousePointer", "0"},
        {"Stretch", "False"},        {"ToolTipText", ""},
        {"URLPicture", ""}};
    for (const auto& [name, value] : defaults) EXPECT_EQ(Str(img, name), value) << name;
    // No picture: the empty picture, and AutoSize keeps the control at 32 x 32.
    auto picture = img->Get("Picture");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->ObjectAs<ole::Picture>()->Type(), ole::PICTYPE_NONE);
    EXPECT_EQ(host_->Width(), 480);
    EXPECT_EQ(host_->Height(), 480);

    const ole::ClassInfo* info = img->GetTypeInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->typeLib.name, "HalcyrixTransImg");
    EXPECT_EQ(info->interface.name, "_TransImg");
    EXPECT_EQ(info->events.name, "__TransImg");
    std::vector<std::string> members, events;
    for (const auto& m : info->interface.members) members.push_back(m.name);
    for (const auto& e : info->events.members) events.push_back(e.name);
    EXPECT_EQ(members, (std::vector<std::string>{
                           "AutoSize", "BackColor", "BorderStyle", "CheckColor",
                           "DrawCheckPattern", "Enabled", "MaskColor", "MouseIcon",
                           "MousePointer", "Picture", "Stretch", "ToolTipText", "URLPicture",
                           "AboutBox", "Cls", "Point", "PiSet", "Version"}));
    EXPECT_EQ(events, (std::vector<std::string>{"MouseDown", "MouseMove", "MouseUp", "Click",
                                                "DblClick", "RightClick", "Resize"}));
    ASSERT_EQ(info->enums.size(), 1u);
    EXPECT_EQ(info->enums[0].name, "eBorderStyle");
    EXPECT_EQ(info->enums[0].values[1].name, "FixedSingle");
}

TEST_F(TransImgTest, AboutBoxNamesTheLibraryAndItsVersion) {
    Open("");
    std::string caption, title;
    forms::testing::ExpectModal([&](forms::Form& box) {
        caption = box.Caption();
        if (auto* label = dynamic_cast<forms::Label*>(box.FindControl("lblTitle")))
            title = label->Caption();
        box.Unload();
    });
    ASSERT_TRUE(img->Call("AboutBox"));
    EXPECT_EQ(caption, "About Halcyrix Transparent Image ActiveX Control");
    EXPECT_EQ(title, "Halcyrix Transparent Image ActiveX Control Version 2.0.0");
    EXPECT_EQ(forms::testing::UnansweredModals(), 0);
}

TEST_F(TransImgTest, AnswersScriptHostsAsSafeButDeclaresNoCategories) {
    Open("  Stretch = true");
    core::RefPtr<ole::ObjectSafety> safety = img->QueryAs<ole::ObjectSafety>();
    ASSERT_TRUE(safety);
    std::uint32_t supported = 0, enabled = 0;
    EXPECT_EQ(safety->GetInterfaceSafetyOptions(&ole::Dispatch::kIid, &supported, &enabled),
              ole::S_OK);
    EXPECT_EQ(supported, 3u);
    EXPECT_EQ(enabled, 1u);
    // Only the flat button writes the categories; the image leaves its class key alone.
    const std::string key = "CLSID\\" + img->GetTypeInfo()->clsid.ToString();
    win::HKEY opened = 0;
    ASSERT_EQ(win::RegOpenKeyExA(win::HKEY_CLASSES_ROOT, key.c_str(), 0, win::KEY_READ, &opened),
              0);
    win::RegCloseKey(opened);
    EXPECT_NE(win::RegOpenKeyExA(win::HKEY_CLASSES_ROOT, (key + "\\Implemented Categories").c_str(),
                                 0, win::KEY_READ, &opened),
              0);
}

TEST_F(TransImgTest, PaintsTransparentlyAndEmbossedAsThePainterDoes) {
    Open(kYellowBack);
    SetPicture(TestPicture());
    EXPECT_EQ(At(0, 0), kYellow);
    EXPECT_EQ(At(10, 10), kRed);
    EXPECT_EQ(Differences(32, 32, Expected(32, 32, true, kYellow)), 0);
    Let("Enabled", Variant(false));
    EXPECT_EQ(Differences(32, 32, Expected(32, 32, false, kYellow)), 0);
    EXPECT_NE(At(10, 10), kRed);
    // A metafile-free, picture-free disabled control shows its background only.
    ASSERT_FALSE(img->Set("Picture", Variant::Nothing()));
    EXPECT_EQ(At(10, 10), kYellow);
}

// A w x h picture of fixed-seed noise in a few colours, the mask colour among them.
ole::PicturePtr NoisePicture(int w, int h, std::uint32_t seed) {
    const win::HDC screen = win::GetDC(0);
    const win::HBITMAP bitmap = win::CreateCompatibleBitmap(screen, w, h);
    win::ReleaseDC(0, screen);
    const win::HDC dc = win::CreateCompatibleDC(0);
    const win::HGDIOBJ old = win::SelectObject(dc, bitmap);
    const win::COLORREF colours[] = {kMask, kMask, kRed, kBlue, kWhite, kYellow, 0x123456};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            seed = seed * 1103515245u + 12345u;
            win::SetPixelV(dc, x, y, colours[(seed >> 16) % std::size(colours)]);
        }
    }
    win::SelectObject(dc, old);
    win::DeleteDC(dc);
    return ole::Picture::FromBitmap(bitmap, true);
}

// A memory DC on a bitmap of one colour.
struct MemSurface {
    win::HDC dc = 0;
    win::HBITMAP bitmap = 0;
    win::HGDIOBJ old = 0;
    MemSurface(int w, int h, win::COLORREF colour) {
        const win::HDC screenDC = win::GetDC(0);
        bitmap = win::CreateCompatibleBitmap(screenDC, w, h);
        win::ReleaseDC(0, screenDC);
        dc = win::CreateCompatibleDC(0);
        old = win::SelectObject(dc, bitmap);
        const win::RECT all{0, 0, w, h};
        const win::HBRUSH brush = win::CreateSolidBrush(colour);
        win::FillRect(dc, &all, brush);
        win::DeleteObject(brush);
    }
    ~MemSurface() {
        win::SelectObject(dc, old);
        win::DeleteDC(dc);
        win::DeleteObject(bitmap);
    }
};

long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A 4096 x 4096 picture (64 MiB) shown at its own size in a 32 x 32 control: its paints, plain
// and embossed, used to compose the whole picture (144 MiB and more each); now they cost the box
// and show the same pixels.
TEST_F(TransImgTest, AHugePictureInASmallControlCostsTheBoxAndShowsTheSamePixels) {
    constexpr int kSide = 4096;
    const win::HDC screenDC = win::GetDC(0);
    const win::HBITMAP bitmap = win::CreateCompatibleBitmap(screenDC, kSide, kSide);
    win::ReleaseDC(0, screenDC);
    ASSERT_NE(bitmap, win::HBITMAP{0});
    {
        const win::HDC dc = win::CreateCompatibleDC(0);
        const win::HGDIOBJ old = win::SelectObject(dc, bitmap);
        win::PatBlt(dc, 0, 0, kSide, kSide, win::WHITENESS);
        const win::RECT hole{4, 4, 12, 12}, red{14, 6, 40, 20};
        const win::HBRUSH mask = win::CreateSolidBrush(kMask), redBrush = win::CreateSolidBrush(kRed);
        win::FillRect(dc, &hole, mask);
        win::FillRect(dc, &red, redBrush);
        win::DeleteObject(mask);
        win::DeleteObject(redBrush);
        win::SelectObject(dc, old);
        win::DeleteDC(dc);
    }
    const ole::PicturePtr huge = ole::Picture::FromBitmap(bitmap, true);
    Open(kYellowBack);
    const long before = PeakKilobytes();
    SetPicture(huge);
    EXPECT_EQ(At(20, 10), kRed);
    EXPECT_EQ(At(6, 6), kYellow);
    Let("Enabled", Variant(false));
    user::PumpPending();
    const long grown = PeakKilobytes() - before;
    EXPECT_LT(grown, 32L * 1024) << "peak grew by " << grown / 1024 << " MiB";
    // What the painter makes of the picture at its own size over the back colour.
    auto expected = [&](bool enabled) {
        MemSurface back(64, 64, kYellow);
        clearpane::PaintEffects painter;
        if (enabled)
            painter.PaintTransparentStdPic(back.dc, 0, 0, kSide, kSide, huge.Get(), 0, 0, kSide,
                                           kSide, kMask, 0);
        else
            (void)painter.PaintDisabledStdPic(back.dc, 0, 0, kSide, kSide, huge.Get(), 0, 0,
                                              kSide, kSide, kMask, 0x80000014, 0x80000010, 0);
        std::vector<win::COLORREF> out;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) out.push_back(win::GetPixel(back.dc, x, y));
        return out;
    };
    EXPECT_EQ(Differences(32, 32, expected(false)), 0);
    Let("Enabled", Variant(true));
    EXPECT_EQ(Differences(32, 32, expected(true)), 0);
}

// A picture shown smaller than it is repaints from a copy sampled to the size shown; what
// shows is still exactly what the painter makes of the picture itself, through new pictures,
// sizes and mask colours.
TEST_F(TransImgTest, AShrunkPictureRepaintsWithThePaintersPixels) {
    Open(kYellowBack + "\n  AutoSize = false\n  Stretch = true\n", 40 * 15, 30 * 15);
    const ole::PicturePtr first = NoisePicture(97, 61, 1);
    SetPicture(first);
    EXPECT_EQ(Differences(40, 30, Expected(first, 40, 30, true, kYellow)), 0);
    Let("MaskColor", Variant(core::OleColor(kMask)));  // a repaint from the samples
    EXPECT_EQ(Differences(40, 30, Expected(first, 40, 30, true, kYellow)), 0);
    Let("MaskColor", Variant(core::OleColor(kRed)));
    EXPECT_EQ(Differences(40, 30, Expected(first, 40, 30, true, kYellow, kRed)), 0);
    Let("MaskColor", Variant(core::OleColor(kMask)));

    // Another picture of the same size (it may take the old one's handle).
    ole::PicturePtr second = NoisePicture(97, 61, 2);
    SetPicture(second);
    EXPECT_EQ(Differences(40, 30, Expected(second, 40, 30, true, kYellow)), 0);

    // New sizes; repainted once more after the form has repainted what the control left.
    auto resize = [&](int w, int h) {
        host_->Move(host_->Left(), host_->Top(), w * 15, h * 15);
        user::PumpPending();
        Let("MaskColor", Variant(core::OleColor(kMask)));
    };
    resize(23, 45);
    EXPECT_EQ(Differences(23, 45, Expected(second, 23, 45, true, kYellow)), 0);
    resize(120, 70);  // larger than the picture: painted from the picture itself
    EXPECT_EQ(Differences(120, 70, Expected(second, 120, 70, true, kYellow)), 0);
    resize(40, 30);
    EXPECT_EQ(Differences(40, 30, Expected(second, 40, 30, true, kYellow)), 0);
    Let("Enabled", Variant(false));
    Let("Enabled", Variant(true));
    EXPECT_EQ(Differences(40, 30, Expected(second, 40, 30, true, kYellow)), 0);
    Let("Stretch", Variant(false));
    Let("Stretch", Variant(true));
    EXPECT_EQ(Differences(40, 30, Expected(second, 40, 30, true, kYellow)), 0);
}

// A disabled control keeps its last embossed paint and puts it back while nothing it was
// painted from has changed. After each change below, the repaint and the one after it show
// exactly what a fresh paint shows (setting the picture again drops the kept copy), the check
// pattern drawn over them as over a fresh paint. The painter also reads the form around the
// control, so a label beside it counts as well.
TEST_F(TransImgTest, ADisabledRepaintShowsWhatAFreshEmbossedPaintShows) {
    Open(kYellowBack + "\n  AutoSize = false\n  Stretch = true\n  Enabled = false\n", 40 * 15,
         30 * 15, true,
         " Label lblNear {\n  Caption = \"\"\n  BackColor = 0xFF0000\n  Left = 975\n"
         "  Top = 300\n  Width = 300\n  Height = 150\n }\n");
    auto* near = dynamic_cast<forms::Label*>(form_->FindControl("lblNear"));
    ASSERT_NE(near, nullptr);
    ole::PicturePtr picture = NoisePicture(97, 61, 1);
    SetPicture(picture);
    int w = 40, h = 30;
    auto shown = [&] {
        const int border = Int(img, "BorderStyle") == 1 ? 2 : 0;
        user::PumpPending();
        screen->ComposeScreen();
        const win::RECT r = host_->ScreenRect();
        std::vector<win::COLORREF> out;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                out.push_back(screen->ScreenPixel(r.left + border + x, r.top + border + y));
        return out;
    };
    auto repaint = [&] { Let("MaskColor", Variant(core::OleColor(
                                              static_cast<std::uint32_t>(Int(img, "MaskColor"))))); };
    auto fresh = [&] {
        SetPicture(picture);
        return shown();
    };
    auto resize = [&](int cw, int ch) {
        host_->Move(host_->Left(), host_->Top(), cw * 15, ch * 15);
        w = cw - (Int(img, "BorderStyle") == 1 ? 4 : 0);
        h = ch - (Int(img, "BorderStyle") == 1 ? 4 : 0);
    };

    // The kept copy is what shows: the picture drawn on behind the control's back shows only
    // once it is set again.
    repaint();
    const std::vector<win::COLORREF> before = shown();
    {
        const win::HDC dc = win::CreateCompatibleDC(0);
        const win::HGDIOBJ old = win::SelectObject(dc, picture->Handle());
        const win::RECT all{0, 0, 97, 61};
        const win::HBRUSH b = win::CreateSolidBrush(kRed);
        win::FillRect(dc, &all, b);
        win::DeleteObject(b);
        win::SelectObject(dc, old);
        win::DeleteDC(dc);
    }
    repaint();
    EXPECT_EQ(shown(), before);
    EXPECT_NE(fresh(), before);
    picture = NoisePicture(97, 61, 1);
    SetPicture(picture);

    static constexpr int sysIndexes[2] = {win::COLOR_BTNHIGHLIGHT, win::COLOR_BTNSHADOW};
    struct RestoreSysColors {
        win::COLORREF colours[2] = {win::GetSysColor(sysIndexes[0]),
                                    win::GetSysColor(sysIndexes[1])};
        ~RestoreSysColors() { win::SetSysColors(2, sysIndexes, colours); }
    } restoreSysColors;
    struct Case {
        const char* change;
        std::function<void()> make;
    };
    const std::vector<Case> cases{
        {"nothing", [] {}},
        {"mask colour", [&] { Let("MaskColor", Variant(core::OleColor(kRed))); }},
        {"back colour", [&] { Let("BackColor", Variant(core::OleColor(kBlue))); }},
        {"smaller", [&] { resize(23, 45); }},
        {"larger than the picture", [&] { resize(120, 70); }},
        {"the first size", [&] { resize(40, 30); }},
        {"another picture",
         [&] {
             picture = NoisePicture(97, 61, 2);
             SetPicture(picture);
         }},
        {"enabled and disabled again",
         [&] {
             Let("Enabled", Variant(true));
             Let("Enabled", Variant(false));
         }},
        {"system colours of the emboss",
         [&] {
             const win::COLORREF colours[2] = {0x00E0F0FF, 0x00303060};
             win::SetSysColors(2, sysIndexes, colours);
         }},
        {"label beside the control moved",
         [&] { near->Move(near->Left() + 150, near->Top() + 75, near->Width(), near->Height()); }},
        {"form colour", [&] { form_->SetBackColor(core::OleColor(0x00408040)); }},
        {"border", [&] {
             Let("BorderStyle", Variant(std::int32_t{1}));
             resize(40, 30);
         }},
        {"check pattern", [&] {
             Let("CheckColor", Variant(core::OleColor(kWhite)));
             Let("DrawCheckPattern", Variant(true));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        c.make();
        user::PumpPending();  // the form repaints around the control first
        repaint();
        const std::vector<win::COLORREF> first = shown();
        repaint();
        const std::vector<win::COLORREF> second = shown();
        const std::vector<win::COLORREF> expected = fresh();
        EXPECT_EQ(first, expected);
        EXPECT_EQ(second, expected);
    }
    // The pattern is drawn over the kept pixels too: where the plain paint shows the back
    // colour, every other pixel turns to the check colour.
    Let("DrawCheckPattern", Variant(false));
    const std::vector<win::COLORREF> plain = shown();
    Let("DrawCheckPattern", Variant(true));
    repaint();
    const std::vector<win::COLORREF> checked = shown();
    int turned = 0;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        if (checked[i] == plain[i]) continue;
        EXPECT_EQ(plain[i], kBlue) << i;
        EXPECT_EQ(checked[i], kWhite) << i;
        ++turned;
    }
    EXPECT_GT(turned, 0);
}

TEST_F(TransImgTest, AutoSizeStretchAndBorderSizeThePictureOrTheControl) {
    Open(kYellowBack);
    SetPicture(TestPicture());
    events.clear();
    // AutoSize with a border: 36 x 36 outside, 32 x 32 inside.
    Let("BorderStyle", Variant(std::int32_t{1}));
    EXPECT_EQ(host_->Width(), 36 * 15);
    EXPECT_EQ(host_->Height(), 36 * 15);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "Resize 32 32");
    EXPECT_EQ(At(10, 10), kRed);

    // Stretch turns AutoSize off and fills the control.
    Let("BorderStyle", Variant(std::int32_t{0}));
    Let("Stretch", Variant(true));
    EXPECT_EQ(Str(img, "AutoSize"), "False");
    host_->Move(host_->Left(), host_->Top(), 100 * 15, 50 * 15);
    EXPECT_EQ(events.back(), "Resize 100 50");
    EXPECT_EQ(Differences(100, 50, Expected(100, 50, true, kYellow)), 0);
    // Disabled, only the top-left 32 x 32 of the stretched, embossed picture shows.
    Let("Enabled", Variant(false));
    EXPECT_EQ(Differences(100, 50, Expected(100, 50, false, kYellow)), 0);
    EXPECT_EQ(At(60, 25), kYellow);
    Let("Enabled", Variant(true));

    // Neither: the picture top left, the control's own surface around it.
    Let("Stretch", Variant(false));
    EXPECT_EQ(At(10, 10), kRed);
    EXPECT_EQ(At(31, 0), kYellow);
    EXPECT_EQ(At(40, 10), kFace);
    EXPECT_EQ(At(10, 40), kFace);

    // AutoSize turns Stretch off and takes the picture's size.
    Let("Stretch", Variant(true));
    Let("AutoSize", Variant(true));
    EXPECT_EQ(Str(img, "Stretch"), "False");
    EXPECT_EQ(host_->Width(), 32 * 15);
    EXPECT_EQ(host_->Height(), 32 * 15);

    // Setting Stretch to what it is does nothing, not even a notification.
    ASSERT_TRUE(forms::SaveFormText(*host_->GetForm(), FormWith(kYellowBack)));
    EXPECT_FALSE(host_->Dirty());
    Let("Stretch", Variant(false));
    EXPECT_FALSE(host_->Dirty());
    Let("AutoSize", Variant(true));  // runs in full every time
    EXPECT_TRUE(host_->Dirty());
}

TEST_F(TransImgTest, CheckPatternCoversWhatShowsThrough) {
    Open(kYellowBack + "\n  AutoSize = false\n", 48 * 15, 40 * 15);
    SetPicture(TestPicture());
    Let("CheckColor", Variant(core::OleColor(kBlue)));
    Let("DrawCheckPattern", Variant(true));
    struct Case {
        int x, y;
        win::COLORREF colour;
    };
    for (const Case& c : std::vector<Case>{
             {0, 0, kYellow}, {1, 0, kBlue}, {0, 1, kBlue}, {1, 1, kYellow},  // background
             {9, 8, kRed}, {10, 10, kRed},                                    // the picture
             {29, 28, kBlue}, {28, 28, kYellow},  // picture pixels of the back colour
             {40, 0, kFace}, {41, 0, kFace}}) {  // the control's own surface is not covered
        EXPECT_EQ(At(c.x, c.y), c.colour) << c.x << "," << c.y;
    }
    // The default check colour, a system colour, draws in the 3D highlight.
    Let("CheckColor", Variant(core::OleColor(0x80000014u)));
    EXPECT_EQ(At(1, 0), kWhite);

    // Off, an RGB check colour that occurs in the picture shows as the background.
    Let("DrawCheckPattern", Variant(false));
    EXPECT_EQ(At(1, 0), kYellow);
    EXPECT_EQ(At(10, 10), kRed);
    Let("CheckColor", Variant(core::OleColor(kRed)));  // no repaint while the pattern is off
    EXPECT_EQ(At(10, 10), kRed);
    Let("MaskColor", Variant(core::OleColor(kMask)));  // any repaint
    EXPECT_EQ(At(10, 10), kYellow);
}

// A large control is compared and recoloured in bands of rows; every pixel of every band, the
// last one short, is what the pattern (or its removal) makes of the plain paint.
TEST_F(TransImgTest, CheckPatternOverManyBandsMatchesThePlainPaintEverywhere) {
    constexpr int w = 301, h = 250;
    Open(kYellowBack + "\n  AutoSize = false\n  Stretch = true\n", w * 15, h * 15);
    SetPicture(TestPicture());
    const std::vector<win::COLORREF> plain = Expected(w, h, true, kYellow);
    std::vector<win::COLORREF> checked = plain, cleared = plain;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y * w + x);
            if (plain[i] == kYellow && (x + y) % 2) checked[i] = kBlue;
            if (plain[i] == kRed) cleared[i] = kYellow;
        }
    Let("CheckColor", Variant(core::OleColor(kBlue)));
    Let("DrawCheckPattern", Variant(true));
    EXPECT_EQ(Differences(w, h, checked), 0);
    Let("CheckColor", Variant(core::OleColor(kRed)));
    Let("DrawCheckPattern", Variant(false));
    EXPECT_EQ(Differences(w, h, cleared), 0);
}

TEST_F(TransImgTest, ClsPointAndPiSetDrawOnTheScreenOnly) {
    Open(kYellowBack);
    SetPicture(TestPicture());
    EXPECT_EQ(Point(10, 10), static_cast<std::int32_t>(kRed));
    EXPECT_EQ(Point(0, 0), static_cast<std::int32_t>(kYellow));
    EXPECT_EQ(Point(-1, 0), -1);
    EXPECT_EQ(Point(32, 5), -1);

    ASSERT_TRUE(img->Call("Cls"));
    EXPECT_EQ(At(10, 10), kYellow);
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(img->Call("PiSet", {Variant(std::int32_t{5}), Variant(std::int32_t{5}),
                                        Variant(std::int32_t{kBlue})}));
    EXPECT_EQ(At(5, 5), kBlue);
    EXPECT_EQ(At(10, 10), kBlue);
    EXPECT_EQ(Point(10, 10), static_cast<std::int32_t>(kBlue));
    // A system colour plots as the colour it names (3D highlight: white).
    ASSERT_TRUE(img->Call("PiSet", {Variant(std::int32_t{1}), Variant(std::int32_t{1}),
                                    Variant(static_cast<std::int32_t>(0x80000014u))}));
    EXPECT_EQ(At(11, 11), kWhite);

    // Exposing the control again brings the picture back. (Each top-level window keeps its
    // own surface, so another window passing over it exposes nothing; hiding does.)
    host_->SetVisible(false);
    host_->SetVisible(true);
    EXPECT_EQ(At(10, 10), kRed);
    EXPECT_EQ(At(5, 5), kYellow);
}

TEST_F(TransImgTest, PointAndPiSetTakeAnyCoordinateAndAHiddenSurfaceReadsAsZero) {
    Open(kYellowBack);
    SetPicture(TestPicture());
    constexpr std::int32_t kMin = INT32_MIN, kMax = INT32_MAX;
    for (auto [x, y] : {std::pair{kMax, 0}, {0, kMax}, {kMin, 0}, {kMin, kMax}, {kMax, kMax}})
        EXPECT_EQ(Point(x, y), -1) << x << "," << y;

    // Plotting far out draws nothing, and the relative position still adds up exactly.
    ASSERT_TRUE(img->Call("Cls"));
    auto piSet = [this](std::int32_t x, std::int32_t y) {
        ASSERT_TRUE(img->Call("PiSet", {Variant(x), Variant(y), Variant(std::int32_t{kBlue})}));
    };
    piSet(kMax, kMax);
    piSet(kMin, kMin);
    EXPECT_EQ(At(0, 0), kBlue);
    piSet(7, 3);
    EXPECT_EQ(At(7, 3), kBlue);
    EXPECT_EQ(Point(7, 3), static_cast<std::int32_t>(kBlue));

    // Nothing can be read from a hidden surface: the call fails quietly, leaving 0. Outside
    // the surface is still -1.
    host_->SetVisible(false);
    EXPECT_EQ(Point(10, 10), 0);
    EXPECT_EQ(Point(-1, 0), -1);
    host_->SetVisible(true);
    user::PumpPending();
    EXPECT_EQ(Point(10, 10), static_cast<std::int32_t>(kRed));
}

TEST_F(TransImgTest, ValuesOutsideTheEnumerationsAreRefusedButTheSetterGoesOn) {
    Open(kYellowBack);
    Let("BorderStyle", Variant(std::int32_t{1}));
    Let("MousePointer", Variant(std::int16_t{forms::vbCrosshair}));
    struct Case {
        const char* property;
        Variant value;
        int kept;
    };
    const Case cases[] = {
        {"BorderStyle", Variant(std::int32_t{5}), 1},
        {"BorderStyle", Variant(std::int32_t{-1}), 1},
        {"MousePointer", Variant(std::int16_t{1000}), forms::vbCrosshair},
        {"MousePointer", Variant(std::int16_t{16}), forms::vbCrosshair},
        {"MousePointer", Variant(std::int16_t{-1}), forms::vbCrosshair},
    };
    for (const Case& c : cases) {
        forms::FormNode node;
        (void)host_->SaveInto(node);  // clears Dirty
        events.clear();
        // The let itself succeeds: the surface's refusal is one skipped step of the setter.
        Let(c.property, c.value);
        EXPECT_EQ(Int(img, c.property), c.kept) << c.property << " " << *c.value.ToString();
        EXPECT_TRUE(host_->Dirty()) << c.property;
        if (std::string(c.property) == "BorderStyle") {
            EXPECT_EQ(events, (std::vector<std::string>{"Resize 32 32"}));
        }
    }
    // The ends of the enumerations are taken.
    Let("MousePointer", Variant(std::int16_t{forms::vbSizeAll}));
    EXPECT_EQ(Int(img, "MousePointer"), forms::vbSizeAll);
    Let("MousePointer", Variant(std::int16_t{forms::vbCustom}));
    EXPECT_EQ(Int(img, "MousePointer"), forms::vbCustom);
    Close();

    // Stored out-of-range values are refused the same way, so they are not saved back.
    Open(kYellowBack + std::string("\n  BorderStyle = 5\n  MousePointer = 1000"));
    EXPECT_EQ(Int(img, "BorderStyle"), 0);
    EXPECT_EQ(Int(img, "MousePointer"), 0);
    auto text = forms::SaveFormText(*host_->GetForm(), FormWith(kYellowBack));
    ASSERT_TRUE(text) << text.GetError().Description();
    EXPECT_EQ(text->find("BorderStyle"), std::string::npos) << *text;
    EXPECT_EQ(text->find("MousePointer"), std::string::npos) << *text;
}

TEST_F(TransImgTest, DesignTimeMessagesAndRefusedPictures) {
    std::vector<std::string> shown;
    auto expectBox = [&shown] {
        forms::testing::ExpectModal([&shown](forms::Form& box) {
            auto* label = dynamic_cast<forms::Label*>(box.FindControl("lblPrompt"));
            shown.push_back(box.Caption() + ": " + (label ? label->Caption() : ""));
            box.Unload();
        });
    };
    const std::string slow =
        ": For performance reasons, checks are not recommended on images this large";
    // A saved large control with the pattern on warns while it loads in a designer.
    expectBox();
    Open("  AutoSize = false\n  Stretch = true\n  DrawCheckPattern = true", 151 * 15, 151 * 15,
         false);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], forms::AppTitle() + slow);
    EXPECT_EQ(Str(img, "DrawCheckPattern"), "True");  // accepted all the same

    // 150 x 400 is not large.
    Let("DrawCheckPattern", Variant(false));
    host_->Move(host_->Left(), host_->Top(), 150 * 15, 400 * 15);
    Let("DrawCheckPattern", Variant(true));
    EXPECT_EQ(shown.size(), 1u);

    // A picture that is neither bitmap nor icon is refused, with a message only in design mode.
    SetPicture(TestPicture());
    expectBox();
    ASSERT_FALSE(img->Set("Picture", Variant(ole::Picture::Empty())));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], "TransImg: The Picture property must be an icon or bitmap.");
    EXPECT_EQ(img->Get("Picture")->ObjectAs<ole::Picture>()->Type(), ole::PICTYPE_BITMAP);
    host_->SetUserMode(true);
    ASSERT_FALSE(img->Set("Picture", Variant(ole::Picture::Empty())));
    Let("DrawCheckPattern", Variant(false));
    host_->Move(host_->Left(), host_->Top(), 200 * 15, 200 * 15);
    Let("DrawCheckPattern", Variant(true));
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_EQ(forms::testing::UnansweredModals(), 0);
    EXPECT_EQ(img->Get("Picture")->ObjectAs<ole::Picture>()->Type(), ole::PICTYPE_BITMAP);
}

TEST_F(TransImgTest, PropertiesRoundTripThroughTheFormFile) {
    std::string saved;
    {
        Open(kYellowBack);
        SetPicture(TestPicture());
        Let("AutoSize", Variant(false));
        Let("BorderStyle", Variant(std::int32_t{1}));
        Let("CheckColor", Variant(core::OleColor(kBlue)));
        Let("DrawCheckPattern", Variant(true));
        Let("Enabled", Variant(false));
        Let("MaskColor", Variant(core::OleColor(0x00FF00u)));
        Let("MousePointer", Variant(std::int16_t{2}));
        Let("ToolTipText", Variant("own tip"));
        auto text = forms::SaveFormText(*host_->GetForm(), FormWith(kYellowBack));
        ASSERT_TRUE(text) << text.GetError().Description();
        saved = *text;
        Close();
    }
    auto node = forms::ParseFormFile(saved);
    ASSERT_TRUE(node);
    std::vector<std::string> keys;
    for (const auto& [key, value] : node->children[0].properties) keys.push_back(key);
    // Extender first, then the bag in its order, defaults left out.
    EXPECT_EQ(keys, (std::vector<std::string>{"Left", "Top", "Width", "Height", "AutoSize",
                                              "BackColor", "BorderStyle", "CheckColor",
                                              "DrawCheckPattern", "Enabled", "MaskColor",
                                              "MousePointer", "Object.ToolTipText",
                                              "Picture"}));

    text_ = saved;
    form_ = std::make_unique<forms::Form>(forms::Form::FromText{text_});
    ASSERT_FALSE(form_->LoadError()) << form_->LoadError().Description();
    form_->Show();
    host_ = form_->Get<forms::OleControlHost>("Img1");
    img = host_->Object();
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(Str(img, "AutoSize"), "False");
    EXPECT_EQ(Int(img, "BorderStyle"), 1);
    EXPECT_EQ(Int(img, "CheckColor"), static_cast<int>(kBlue));
    EXPECT_EQ(Str(img, "DrawCheckPattern"), "True");
    EXPECT_EQ(Str(img, "Enabled"), "False");
    EXPECT_EQ(Int(img, "MaskColor"), 0x00FF00);
    EXPECT_EQ(Int(img, "MousePointer"), 2);
    EXPECT_EQ(Str(img, "ToolTipText"), "own tip");
    EXPECT_EQ(img->Get("Picture")->ObjectAs<ole::Picture>()->PixelWidth(), 32);
    EXPECT_EQ(host_->ToolTipText(), "");  // the container's own stays apart
}

TEST_F(TransImgTest, DamagedStoredPropertiesAreSkipped) {
    // Values of the wrong kind and a picture that does not decode: each is skipped (AutoSize
    // keeps the false of a member never set) and the others still apply.
    Open("  AutoSize = \"yes\"\n  BorderStyle = \"thick\"\n  MaskColor = 0x00FF00\n"
         "  Picture = base64(\"Qk0AAAAAAAAA\")\n  Stretch = \"much\"\n  Object.ToolTipText = 12\n"
         "  DrawCheckPattern = true");
    EXPECT_EQ(Str(img, "AutoSize"), "False");
    EXPECT_EQ(Int(img, "BorderStyle"), 0);
    EXPECT_EQ(Int(img, "MaskColor"), 0x00FF00);
    EXPECT_EQ(img->Get("Picture")->ObjectAs<ole::Picture>()->Type(), ole::PICTYPE_NONE);
    EXPECT_EQ(Str(img, "DrawCheckPattern"), "True");
    EXPECT_EQ(Str(img, "ToolTipText"), "12");
}

TEST_F(TransImgTest, AStoredUrlIsReadInsteadOfTheStoredPicture) {
    const fs::path file = testsupport::RegisteredLibraries::Dir() / "stored.bmp";
    {
        const auto bytes = TestPictureBytes(kBlue);
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    }
    ole::PropertyBag bag;
    ASSERT_FALSE(bag.WriteProperty("Picture", Variant(TestPicture())));
    ASSERT_FALSE(bag.WriteProperty("URLPicture", Variant(file.string())));
    ASSERT_FALSE(bag.WriteProperty("BackColor", Variant(core::OleColor(kYellow))));
    auto text = bag.ToText();
    ASSERT_TRUE(text);
    // The bag's text form and the form file share their value syntax.
    std::string props = *text;
    for (std::size_t at = 0; (at = props.find("picture(", at)) != std::string::npos;)
        props.replace(at, 8, "base64(");
    Open(props);
    EXPECT_EQ(Str(img, "URLPicture"), file.string());
    WaitFor([&] { return At(10, 10) == kBlue; });
    EXPECT_EQ(At(10, 10), kBlue);

    // Saving writes the URL and no picture; a picture set directly empties the URL.
    ole::PropertyBag out;
    auto persist = img->QueryAs<ole::PersistPropertyBag>();
    ASSERT_TRUE(persist);
    ASSERT_FALSE(persist->SaveProperties(out));
    EXPECT_TRUE(out.Contains("URLPicture"));
    EXPECT_FALSE(out.Contains("Picture"));
    SetPicture(TestPicture());
    EXPECT_EQ(Str(img, "URLPicture"), "");
    out.Clear();
    ASSERT_FALSE(persist->SaveProperties(out));
    EXPECT_FALSE(out.Contains("URLPicture"));
    EXPECT_TRUE(out.Contains("Picture"));
    EXPECT_EQ(At(10, 10), kRed);
}

TEST_F(TransImgTest, MouseEventsReachTheContainerOnlyWhileEnabled) {
    Open(kYellowBack);
    SetPicture(TestPicture());
    const win::RECT r = host_->ScreenRect();
    events.clear();
    screen->MoveMouse(r.left + 10, r.top + 12);  // over the picture
    screen->PressButton();
    screen->ReleaseButton();
    EXPECT_EQ(events, (std::vector<std::string>{"MouseMove 0 0 10 12", "MouseDown 1 0 10 12",
                                                "MouseUp 1 0 10 12", "Click"}));
    events.clear();
    screen->DoubleClick();
    EXPECT_NE(std::find(events.begin(), events.end(), "DblClick"), events.end());

    // The right button held: RightClick after every move; with the left as well, none.
    events.clear();
    screen->PressButton(user::MouseButton::Right);
    screen->ReleaseButton(user::MouseButton::Right);
    EXPECT_EQ(std::count(events.begin(), events.end(), "RightClick"), 0);
    screen->PressButton(user::MouseButton::Right);
    screen->MoveMouse(r.left + 11, r.top + 12);
    screen->MoveMouse(r.left + 12, r.top + 12);
    screen->PressButton();
    screen->MoveMouse(r.left + 13, r.top + 12);
    screen->ReleaseButton();
    screen->ReleaseButton(user::MouseButton::Right);
    EXPECT_EQ(std::count(events.begin(), events.end(), "RightClick"), 2);
    EXPECT_NE(std::find(events.begin(), events.end(), "MouseMove 2 0 12 12"), events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), "MouseMove 3 0 13 12"), events.end());

    // The pointer over the picture is the control's.
    Let("MousePointer", Variant(std::int16_t{forms::vbCrosshair}));
    screen->MoveMouse(r.left + 14, r.top + 14);
    EXPECT_EQ(screen->Cursor(), win::LoadCursorA(0, win::IDC_CROSS));

    // Disabled: no mouse or click events, but Resize still comes.
    Let("Enabled", Variant(false));
    events.clear();
    screen->MoveMouse(r.left + 5, r.top + 5);
    screen->ClickAt(r.left + 6, r.top + 6);
    screen->ClickAt(r.left + 6, r.top + 6, user::MouseButton::Right);
    EXPECT_TRUE(events.empty()) << events.front();
    Let("AutoSize", Variant(true));
    EXPECT_EQ(events, (std::vector<std::string>{"Resize 32 32"}));
}

class TransImgDownloadTest : public TransImgTest {
protected:
    testsupport::LocalHttpServer server{[](const std::string& path) {
        testsupport::LocalHttpServer::Response r;
        if (path == "/blue.bmp") {
            const auto bytes = TestPictureBytes(kBlue);
            r.body.assign(bytes.begin(), bytes.end());
        } else if (path == "/slow.bmp") {
            const auto bytes = TestPictureBytes(0x00FF00);
            r.body.assign(bytes.begin(), bytes.end());
            r.delay = 1500ms;
        } else if (path == "/text") {
            r.body = "not a picture";
        } else {
            r.status = "404 Not Found";
        }
        return r;
    }};
};

TEST_F(TransImgDownloadTest, UrlPictureLoadsOrKeepsTheOldPicture) {
    Open(kYellowBack);
    SetPicture(TestPicture());
    Let("URLPicture", Variant(server.Url("/blue.bmp")));
    EXPECT_EQ(At(10, 10), kRed) << "the picture arrives later";
    WaitFor([&] { return At(10, 10) == kBlue; });
    EXPECT_EQ(At(10, 10), kBlue);
    EXPECT_EQ(Str(img, "URLPicture"), server.Url("/blue.bmp"));
    // The same URL again starts nothing.
    const int requests = server.Requests();
    Let("URLPicture", Variant(server.Url("/blue.bmp")));
    user::PumpPending();
    EXPECT_EQ(server.Requests(), requests);

    // Failures leave the picture and keep the new address.
    for (const std::string& bad :
         {server.Url("/missing.bmp"), server.Url("/text"), std::string("http://127.0.0.1:1/x.bmp"),
          std::string("gopher://example/x.bmp")}) {
        Let("URLPicture", Variant(bad));
        WaitFor([] { return false; }, 300ms);
        EXPECT_EQ(At(10, 10), kBlue) << bad;
        EXPECT_EQ(Str(img, "URLPicture"), bad);
    }

    // A path.
    const fs::path file = testsupport::RegisteredLibraries::Dir() / "red.bmp";
    const auto bytes = TestPictureBytes(kRed);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    Let("URLPicture", Variant(file.string()));
    WaitFor([&] { return At(10, 10) == kRed; });
    EXPECT_EQ(At(10, 10), kRed);

    // Empty removes the picture.
    Let("URLPicture", Variant(""));
    EXPECT_EQ(At(10, 10), kYellow);
    EXPECT_EQ(img->Get("Picture")->ObjectAs<ole::Picture>()->Type(), ole::PICTYPE_NONE);
}

TEST_F(TransImgDownloadTest, ASlowDownloadLeavesTheUiWorkingAndStillArrives) {
    Open(kYellowBack);
    Let("URLPicture", Variant(server.Url("/slow.bmp")));
    // While it is under way the control keeps answering input.
    events.clear();
    const win::RECT r = host_->ScreenRect();
    screen->ClickAt(r.left + 3, r.top + 3);
    EXPECT_NE(std::find(events.begin(), events.end(), "Click"), events.end());
    // A picture set meanwhile empties the URL; the download still replaces it when done.
    SetPicture(TestPicture());
    EXPECT_EQ(Str(img, "URLPicture"), "");
    EXPECT_EQ(At(10, 10), kRed);
    WaitFor([&] { return At(10, 10) == 0x00FF00; });
    EXPECT_EQ(At(10, 10), 0x00FF00u);
    EXPECT_EQ(Str(img, "URLPicture"), "");
}

TEST_F(TransImgDownloadTest, OnlyTheDownloadOfTheCurrentUrlIsShown) {
    Open(kYellowBack);
    // A slow URL, then a fast one: the fast picture stays after the slow one would have come.
    Let("URLPicture", Variant(server.Url("/slow.bmp")));
    Let("URLPicture", Variant(server.Url("/blue.bmp")));
    WaitFor([&] { return At(10, 10) == kBlue; });
    EXPECT_EQ(At(10, 10), kBlue);
    WaitFor([] { return false; }, 1800ms);
    EXPECT_EQ(At(10, 10), kBlue) << "the earlier URL's picture came back";
    EXPECT_EQ(Str(img, "URLPicture"), server.Url("/blue.bmp"));

    // Emptied while the slow one runs: the picture stays away.
    Let("URLPicture", Variant(server.Url("/slow.bmp")));
    Let("URLPicture", Variant(""));
    EXPECT_EQ(At(10, 10), kYellow);
    WaitFor([] { return false; }, 1800ms);
    EXPECT_EQ(At(10, 10), kYellow);
    EXPECT_EQ(img->Get("Picture")->ObjectAs<ole::Picture>()->Type(), ole::PICTYPE_NONE);
}

}  // namespace
