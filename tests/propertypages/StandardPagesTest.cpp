// The host's standard pages, driven as a user drives them: StandardColor lists the selection's
// colour properties and writes a basic or a system colour unchanged; StandardPicture lists its
// picture properties, loads one through the open dialog, and clears one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FormsTestSupport.h"
#include "forms/ComboBox.h"
#include "forms/Image.h"
#include "forms/Label.h"
#include "forms/ListBox.h"
#include "forms/PictureBox.h"
#include "forms/TextBox.h"
#include "hosting/PropertySheet.h"
#include "ole/ClassBuilder.h"
#include "ole/Picture.h"
#include "ole/Unknown.h"
#include "shell/Paths.h"
#include "user/User.h"

namespace {

// Never registered, so its pages can only be the two standard ones it lists. Caption is neither a
// colour nor a picture, so it must appear on neither page.
class Painted : public ole::DispatchObject {
public:
    static const ole::ClassDef& Class() {
        static const ole::ClassDef def =
            ole::ClassBuilder<Painted>("Painted")
                .PropertyPages({"StandardColor", "StandardPicture"})
                .Property("BackColor", [](Painted& p) { return p.back; },
                          [](Painted& p, forms::OleColor c) { p.back = c; })
                .Property("Caption", [](Painted& p) { return p.caption; },
                          [](Painted& p, std::string s) { p.caption = std::move(s); })
                .Property("ForeColor", [](Painted& p) { return p.fore; },
                          [](Painted& p, forms::OleColor c) { p.fore = c; })
                .Property("Picture", [](Painted& p) { return p.picture; },
                          [](Painted& p, ole::PicturePtr pic) { p.picture = std::move(pic); })
                .Property("PictureDown", [](Painted& p) { return p.down; },
                          [](Painted& p, ole::PicturePtr pic) { p.down = std::move(pic); })
                .Build();
        return def;
    }
    Painted() : DispatchObject(Class()) {}
    // Both start as system colours. The colour page shows 0x8000000F as entry 15 of the system
    // list.
    forms::OleColor back{0x8000000F}, fore{0x80000012};
    std::string caption;
    // Both start null. The picture test sets down before showing the sheet, so that clearing it
    // can be seen.
    ole::PicturePtr picture, down;
};

// A 2 x 2 24-bit bitmap file.
std::vector<std::uint8_t> TinyBmp() {
    std::vector<std::uint8_t> b = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,
                                   40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0,
                                   0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                   0, 0, 0, 0, 0, 0, 0, 0};
    // Each row holds two 3-byte pixels of 0xFF and two zero bytes of padding, making 8 bytes, a
    // multiple of four as BMP rows require.
    for (int row = 0; row < 2; ++row) {
        for (int i = 0; i < 6; ++i) b.push_back(0xFF);
        b.push_back(0);
        b.push_back(0);
    }
    return b;
}

// A bitmap file of w x h pixels, red on a white frame.
std::vector<std::uint8_t> BitmapFile(int w, int h) {
    // A screen-compatible bitmap, filled white and then red inset by an eighth on each side. For w
    // = 16 the red spans 2 to 14.
    const win::HDC screen = win::GetDC(0);
    const win::HBITMAP bitmap = win::CreateCompatibleBitmap(screen, w, h);
    win::ReleaseDC(0, screen);
    const win::HDC dc = win::CreateCompatibleDC(0);
    const win::HGDIOBJ old = win::SelectObject(dc, bitmap);
    for (const auto& [r, c] : {std::pair{win::RECT{0, 0, w, h}, 0xFFFFFFu},
                               std::pair{win::RECT{w / 8, h / 8, w - w / 8, h - h / 8}, 0x0000FFu}}) {
        const win::HBRUSH b = win::CreateSolidBrush(c);
        win::FillRect(dc, &r, b);
        win::DeleteObject(b);
    }
    // The original object is selected back before DeleteDC, so the bitmap is no longer held by a
    // DC when it is wrapped in a Picture.
    win::SelectObject(dc, old);
    win::DeleteDC(dc);
    return ole::Picture::FromBitmap(bitmap, true)->Save();
}

class StandardPagesTest : public formstest::FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        // Counted before the two objects exist. TearDown drops them first, then expects the same
        // count.
        objectsBefore = ole::LiveObjectCount();
        first = core::MakeRef<Painted>();
        second = core::MakeRef<Painted>();
    }
    void TearDown() override {
        first = nullptr;
        second = nullptr;
        EXPECT_EQ(ole::LiveObjectCount(), objectsBefore);
        FormsTest::TearDown();
    }
    std::size_t objectsBefore = 0;
    core::RefPtr<Painted> first, second;
};

TEST_F(StandardPagesTest, ColorPageWritesABasicAndASystemColourUnchangedToTheSelection) {
    {
        // Both objects are selected, and the colour page writes to both of them, as the loop after
        // Apply checks.
        forms::PropertySheet sheet({first, second});
        ASSERT_EQ(sheet.PageCount(), 2u);
        EXPECT_EQ(sheet.TabCaption(0), "Color");
        EXPECT_EQ(sheet.TabCaption(1), "Picture");
        sheet.Show();
        auto* page = dynamic_cast<forms::PropertyPage*>(sheet.Page(0));
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(page->LoadError().Ok()) << page->LoadError().Description();
        auto* props = page->Get<forms::ComboBox>("cboProperty");
        ASSERT_EQ(props->ListCount(), 2);  // the colour properties only, in their order
        EXPECT_EQ(props->List(0), "BackColor");
        EXPECT_EQ(props->List(1), "ForeColor");
        // A system colour is shown as itself: the system set, its entry chosen.
        EXPECT_EQ(page->Get<forms::ComboBox>("cboColorSet")->ListIndex(), 1);
        // The system list index matches the colour's low byte: 0x8000000F gives 15, and entry 13
        // below writes 0x8000000D.
        EXPECT_EQ(page->Get<forms::ListBox>("lstSystem")->ListIndex(), 15);
        EXPECT_EQ(page->Get<forms::Label>("lblValue")->Caption(), "&H8000000F&");
        Screenshot(sheet, "standardcolor_system");
        // BackColor: the palette's first cell of the second row (pure red).
        page->Get<forms::ComboBox>("cboColorSet")->SetListIndex(0);
        auto* palette = page->Get<forms::PictureBox>("picPalette");
        const win::RECT r = palette->ScreenRect();
        // A small rectangle inside the palette's second row, first cell, in screen pixels.
        Click(win::RECT{r.left + 2, r.top + 26, r.left + 20, r.top + 44});
        EXPECT_EQ(page->Get<forms::Label>("lblValue")->Caption(), "&H000000FF&");
        Screenshot(sheet, "standardcolor_palette");
        // ForeColor: "Highlight" from the system list.
        props->SetListIndex(1);
        page->Get<forms::ComboBox>("cboColorSet")->SetListIndex(1);
        page->Get<forms::ListBox>("lstSystem")->SetListIndex(13);
        // Choosing a colour marks the page changed, which enables Apply.
        EXPECT_TRUE(sheet.cmdApply->Enabled());
        Click(sheet.cmdApply);
        for (Painted* p : {first.Get(), second.Get()}) {
            EXPECT_EQ(p->back.value, 0x000000FFu);
            EXPECT_EQ(p->fore.value, 0x8000000Du);
        }
        sheet.Unload();
    }
    ExpectNothingLeft();
}

TEST_F(StandardPagesTest, PicturePageLoadsABrowsedPictureAndClearsOne) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("lq_stdpic_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "tiny.bmp";
    {
        const auto bytes = TinyBmp();
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    first->down = ole::Picture::Load(TinyBmp()).Value();
    {
        forms::PropertySheet sheet({first});
        sheet.Show();
        sheet.SelectPage(1);
        auto* page = dynamic_cast<forms::PropertyPage*>(sheet.Page(1));
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(page->LoadError().Ok()) << page->LoadError().Description();
        auto* props = page->Get<forms::ListBox>("lstProperty");
        ASSERT_EQ(props->ListCount(), 2);
        EXPECT_EQ(props->List(0), "Picture");
        EXPECT_EQ(props->List(1), "PictureDown");
        std::string title;
        // Queued before the click, because the open dialog appears during it. It types the file's
        // path in Windows form and presses Enter.
        forms::testing::ExpectModal([&](forms::Form& dlg) {
            title = dlg.Caption();
            Type(shell::ToWindowsPath(file.string()));
            Key(win::VK_RETURN);
        });
        Click(page->FindControl("cmdBrowse"));
        EXPECT_EQ(title, "Load Picture");
        auto* box = page->Get<forms::PictureBox>("picPreview");
        auto* preview = page->Get<forms::Image>("imgPreview");
        ASSERT_TRUE(preview->Picture());
        EXPECT_TRUE(preview->Visible());
        Screenshot(sheet, "standardpicture_browsed");

        // The preview fills the box one way, keeps the picture's shape, and is centred.
        const int boxW = box->ScaleWidth(), boxH = box->ScaleHeight();
        // The cases assume a box wider than it is tall.
        ASSERT_GT(boxW, boxH);
        struct Case {
            int w, h;
            win::RECT expected;  // in the box's client pixels
        };
        // Each picture is scaled to fit and centred. With a 300 x 200 box, the 2 x 2 square
        // becomes 200 x 200 at left 50, and the 1200 x 300 one becomes 300 x 75 at top 62.
        for (const Case c : {Case{2, 2, {(boxW - boxH) / 2, 0, (boxW - boxH) / 2 + boxH, boxH}},
                             Case{boxW * 4, boxW, {0, (boxH - boxW / 4) / 2, boxW, (boxH - boxW / 4) / 2 + boxW / 4}},
                             Case{boxH / 6, boxH, {(boxW - boxH / 6) / 2, 0, (boxW - boxH / 6) / 2 + boxH / 6, boxH}}}) {
            const std::filesystem::path shaped = dir / ("shaped" + std::to_string(c.w) + ".bmp");
            const auto bytes = BitmapFile(c.w, c.h);
            std::ofstream(shaped, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
            forms::testing::ExpectModal([&](forms::Form&) {
                Type(shell::ToWindowsPath(shaped.string()));
                Key(win::VK_RETURN);
            });
            Click(page->FindControl("cmdBrowse"));
            // The preview's rectangle in the box's client pixels, compared field by field with the
            // expected one.
            const win::RECT got = preview->PixelRect();
            EXPECT_EQ(got.left, c.expected.left) << c.w << " x " << c.h;
            EXPECT_EQ(got.top, c.expected.top) << c.w << " x " << c.h;
            EXPECT_EQ(got.right, c.expected.right) << c.w << " x " << c.h;
            EXPECT_EQ(got.bottom, c.expected.bottom) << c.w << " x " << c.h;
        }
        Screenshot(sheet, "standardpicture_tall");
        // Selecting PictureDown makes Clear act on the picture set before the sheet opened.
        props->SetListIndex(1);
        Click(page->FindControl("cmdClear"));
        EXPECT_FALSE(preview->Picture());
        EXPECT_FALSE(preview->Visible());
        Click(sheet.cmdOK);
        EXPECT_FALSE(sheet.Loaded());
    }
    // OK wrote the last browsed picture to Picture and the cleared PictureDown as null.
    ASSERT_TRUE(first->picture);
    EXPECT_EQ(first->picture->Type(), 1);
    EXPECT_FALSE(first->down);
    EXPECT_EQ(forms::testing::UnansweredModals(), 0);
    // The temporary files are removed before the leak check.
    std::filesystem::remove_all(dir);
    first->picture = nullptr;  // the picture's bitmap is the one drawing object left
    ExpectNothingLeft();
}

}  // namespace
