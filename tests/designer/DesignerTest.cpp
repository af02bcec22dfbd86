// The designer driven as a user drives it: the toolbox, the mouse on the designed form, keys,
// the property list, the property sheet, saving and closing; the saved form run by lqhost.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ControlFormTest.h"
#include "ControlLibrary.h"
#include "Designer.h"
#include "codecs/Codecs.h"
#include "core/Files.h"
#include "forms/CommandButton.h"
#include "forms/CommonDialog.h"
#include "forms/Font.h"
#include "forms/Label.h"
#include "forms/ListBox.h"
#include "forms/MsgBox.h"
#include "forms/TextBox.h"
#include "forms/Units.h"
#include "gdi/DcState.h"
#include "gdi/Gdi.h"
#include "gdi/GdiPlatform.h"
#include "hosting/PropertyPage.h"
#include "hosting/PropertySheet.h"
#include "hosting/UserControl.h"
#include "ole/ClassBuilder.h"
#include "ole/ClassRegistry.h"
#include "shell/Paths.h"
#include "user/User.h"
#include "user/WindowSystem.h"

namespace {

[[maybe_unused]] ::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(
    new testsupport::RegisteredLibraries({LQ_CLEARPANE_LIBRARY, LQ_HOVERPAD_LIBRARY}));

constexpr const char* kTransImg = "HalcyrixTransImg.TransImg";
constexpr const char* kFlatBttn = "HalcyrixFlatBttn.FlatBttn";

std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// An n x n 24-bit BMP file: silver (the mask colour) with a red square in the middle.
std::string PictureFile(int n = 32) {
    auto le = [](std::string& s, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    std::string pixels;
    for (int y = n - 1; y >= 0; --y)  // bottom-up
        for (int x = 0; x < n; ++x) {
            const bool red = x >= n / 4 && x < n - n / 4 && y >= n / 4 && y < n - n / 4;
            pixels += red ? std::string("\x00\x00\xff", 3) : std::string("\xc0\xc0\xc0", 3);
        }
    std::string f = "BM";
    le(f, 54 + static_cast<std::uint32_t>(pixels.size()), 4);
    le(f, 0, 4);
    le(f, 54, 4);
    le(f, 40, 4);
    le(f, static_cast<std::uint32_t>(n), 4);
    le(f, static_cast<std::uint32_t>(n), 4);
    le(f, 1, 2);
    le(f, 24, 2);
    le(f, 0, 4);
    le(f, static_cast<std::uint32_t>(pixels.size()), 4);
    le(f, 2835, 4);
    le(f, 2835, 4);
    le(f, 0, 4);
    le(f, 0, 4);
    return f + pixels;
}

// A control of this program that lists the host's colour page, so that the sheet has a page
// whatever the control libraries list.
class Chip : public forms::UserControl {
public:
    static const ole::ClassDef& Class() {
        static const ole::ClassDef def =
            ole::ClassBuilder<Chip>("Chip")
                .Clsid(core::MakeGuid("{5D0E6C11-8A47-4B3E-9C2D-1F7A3B9E4D21}"))
                .ProgId("LqDesignerTest.Chip")
                .Control()
                .PropertyPages({"StandardColor"})
                .Property("BackColor", [](Chip& c) { return c.BackColor(); },
                          [](Chip& c, forms::OleColor v) {
                              c.SetBackColor(v);
                              c.PropertyChanged("BackColor");
                          })
                .Persist(core::OleColor(0x8000000Fu))
                .Build();
        return def;
    }
    Chip() : UserControl(Class()) {}
};

class DesignerTest : public testsupport::ControlFormTest {
protected:
    void SetUp() override {
        ControlFormTest::SetUp();
        dir = testsupport::RegisteredLibraries::Dir() /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }

    // A point of the designed form's client area on the screen.
    win::POINT At(designer::Designer& d, int x, int y) {
        win::POINT p{x, y};
        win::ClientToScreen(d.Designed()->ClientHwnd(), &p);
        return p;
    }
    void Drag(win::POINT from, win::POINT to) {
        screen->MoveMouse(from.x, from.y);
        screen->PressButton();
        screen->MoveMouse((from.x + to.x) / 2, (from.y + to.y) / 2);
        screen->MoveMouse(to.x, to.y);
        screen->ReleaseButton();
    }
    void ClickAt(win::POINT p) { screen->ClickAt(p.x, p.y); }
    void ChordAt(win::UINT modifier, win::POINT p) {
        screen->KeyDown(modifier);
        screen->ClickAt(p.x, p.y);
        screen->KeyUp(modifier);
    }
    // Draws a control of the toolbox's class from one client point to another.
    designer::DesignItem* Draw(designer::Designer& d, const std::string& cls, win::POINT from,
                               win::POINT to) {
        d.ChooseTool(cls);
        EXPECT_EQ(d.Tool(), cls) << "the toolbox does not offer " << cls;
        Drag(At(d, from.x, from.y), At(d, to.x, to.y));
        EXPECT_EQ(d.Tool(), "") << "the toolbox goes back to the pointer";
        return d.Selection().empty() ? nullptr : d.Selection().front();
    }
    static std::vector<int> Geometry(const designer::DesignItem* i) {
        return {i->control->Left(), i->control->Top(), i->control->Width(), i->control->Height()};
    }
    void Close(designer::Designer& d) {
        d.Unload();
        forms::detail::ShutdownDownloads();
        ExpectNothingLeft();
        EXPECT_EQ(ole::LiveObjectCount(), objectsBefore) << "a control was not released";
    }

    std::filesystem::path dir;
};

// The designed form's window as its window DC holds it, frame and all, decoded from a PNG.
codecs::DecodedImage WindowPixels(win::HWND hwnd, const std::filesystem::path& png) {
    user::PumpPending();
    const win::HDC dc = win::GetWindowDC(hwnd);
    EXPECT_TRUE(gdi::SaveBitmapPng(gdi::DCBitmap(dc), png.c_str()));
    win::ReleaseDC(hwnd, dc);
    const std::string bytes = ReadFile(png);
    codecs::DecodedPicture pic;
    EXPECT_TRUE(codecs::DecodePicture(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 32, &pic));
    return std::move(pic.bitmap);
}

// lqhost's first frame of a form file, headless, with this test's registry.
codecs::DecodedImage RunInLqhost(const std::filesystem::path& form, const std::filesystem::path& png) {
    const std::string cmd = "LQ_DISPLAY=headless LQ_FIRST_FRAME_PROBE=1 LQ_FIRST_FRAME_PNG='" +
                            png.string() + "' '" LQ_LQHOST "' '" + form.string() + "' >/dev/null";
    const int rc = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << cmd;
    const std::string bytes = ReadFile(png);
    codecs::DecodedPicture pic;
    EXPECT_TRUE(codecs::DecodePicture(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 32, &pic))
        << "lqhost left no first frame";
    return std::move(pic.bitmap);
}

TEST_F(DesignerTest, DrawnMovedAndSizedControlsAreSavedAndRunInLqhostAsDesigned) {
    const auto path = dir / "frmDrawn.lqf";
    {
        designer::Designer d;
        ASSERT_FALSE(d.Open(path.string()));
        ASSERT_TRUE(d.Designed() && d.Designed()->Visible());
        EXPECT_EQ(d.Designed()->Name(), "frmDrawn");

        // A TransImg drawn from (16, 16) to (88, 64): snapped to the 8-pixel grid. A new
        // instance runs InitProperties: AutoSize on, as the control starts.
        designer::DesignItem* img = Draw(d, kTransImg, {17, 15}, {89, 66});
        ASSERT_NE(img, nullptr);
        ASSERT_NE(img->Host(), nullptr);
        ole::Dispatch* object = img->Host()->Object();
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(img->node.name, "TransImg1");
        EXPECT_TRUE(*object->Get("AutoSize")->ToBool());
        EXPECT_FALSE(*img->Host()->Ambient("UserMode")->ToBool()) << "controls run at design time";
        // Without a picture it sized itself to its default picture size at once.
        EXPECT_EQ(Geometry(img), (std::vector<int>{240, 240, 480, 480}));
        // Off with AutoSize, back to the drawn size and on with a picture, through the list.
        EXPECT_FALSE(d.EditProperty("AutoSize", "False"));
        EXPECT_FALSE(d.EditProperty("Width", "1080"));
        EXPECT_FALSE(d.EditProperty("Height", "720"));
        EXPECT_FALSE(d.EditProperty("Stretch", "True"));
        EXPECT_FALSE(d.EditProperty("BackColor", "&H0000FFFF&"));
        std::ofstream(dir / "pic.bmp", std::ios::binary) << PictureFile();
        EXPECT_FALSE(d.EditProperty("Picture", (dir / "pic.bmp").string()));
        EXPECT_EQ(d.Properties()->Rows()[d.Properties()->RowOf("Picture")].value, "(Bitmap)");

        // A command button placed by a click: default size.
        designer::DesignItem* cmd = Draw(d, "CommandButton", {160, 120}, {160, 120});
        ASSERT_NE(cmd, nullptr);
        EXPECT_EQ(cmd->node.name, "Command1");
        EXPECT_EQ(Geometry(cmd), (std::vector<int>{2400, 1800, 1200, 480}));

        // A click selects the image; dragging it moves it by grid steps.
        ClickAt(At(d, 50, 40));
        ASSERT_EQ(d.Selection(), std::vector<designer::DesignItem*>{img});
        EXPECT_EQ(d.Surface().HandleCount(), 8u);
        Drag(At(d, 50, 40), At(d, 50 + 21, 40 + 35));
        EXPECT_EQ(Geometry(img), (std::vector<int>{240 + 360, 240 + 480, 1080, 720}));
        // The bottom-right handle sizes it.
        win::RECT h{};
        win::GetWindowRect(d.Surface().Handle(4), &h);
        Drag({h.left + 3, h.top + 3}, {h.left + 3 + 16, h.top + 3 + 8});
        EXPECT_EQ(Geometry(img), (std::vector<int>{600, 720, 1080 + 240, 720 + 120}));
        // Ctrl+Right: one pixel; Shift+Down: a grid step taller.
        Chord(win::VK_CONTROL, win::VK_RIGHT);
        Chord(win::VK_SHIFT, win::VK_DOWN);
        EXPECT_EQ(Geometry(img), (std::vector<int>{615, 720, 1320, 960}));
        EXPECT_EQ(d.Properties()->Rows()[d.Properties()->RowOf("Left")].value, "615");
        EXPECT_TRUE(d.Dirty());

        // Ctrl+S saves; reopening finds the same controls at the same places.
        Chord(win::VK_CONTROL, 'S');
        EXPECT_FALSE(d.Dirty());
        Close(d);
    }
    const std::string saved = ReadFile(path);
    auto parsed = forms::ParseFormFile(saved);
    ASSERT_TRUE(parsed) << saved;
    ASSERT_EQ(parsed->children.size(), 2u) << saved;
    EXPECT_EQ(parsed->children[0].progId, kTransImg);
    EXPECT_EQ(parsed->children[1].kind, "CommandButton");

    win::RECT designedImg{}, designedCmd{};
    codecs::DecodedImage designed;
    win::POINT clientOffset{};
    {
        designer::Designer d;
        ASSERT_FALSE(d.Open(path.string()));
        EXPECT_FALSE(d.Dirty()) << "a form just opened has nothing to save";
        designer::DesignItem* img = d.Model().FindByName("TransImg1");
        designer::DesignItem* cmd = d.Model().FindByName("Command1");
        ASSERT_TRUE(img && cmd);
        EXPECT_EQ(Geometry(img), (std::vector<int>{615, 720, 1320, 960}));
        EXPECT_EQ(Geometry(cmd), (std::vector<int>{2400, 1800, 1200, 480}));
        EXPECT_FALSE(*img->Host()->Object()->Get("AutoSize")->ToBool());
        designedImg = d.ControlRect(img);
        designedCmd = d.ControlRect(cmd);
        // The layout as the designer shows it, without selection handles or the grid.
        d.Select({});
        d.SetGrid(false);
        designed = WindowPixels(d.Designed()->hWnd(), dir / "designed.png");
        win::RECT wr{};
        win::GetWindowRect(d.Designed()->hWnd(), &wr);
        win::POINT c{0, 0};
        win::ClientToScreen(d.Designed()->ClientHwnd(), &c);
        clientOffset = {c.x - wr.left, c.y - wr.top};
        Close(d);
    }
    EXPECT_EQ(designedImg.left, 41);
    EXPECT_EQ(designedImg.top, 48);
    EXPECT_EQ(designedImg.right - designedImg.left, 88);
    EXPECT_EQ(designedCmd.left, 160);

    // lqhost runs the file: the same window, pixel for pixel in the client area (the caption's
    // colour depends on which window is active).
    const codecs::DecodedImage run = RunInLqhost(path, dir / "run.png");
    ASSERT_EQ(run.width, designed.width);
    ASSERT_EQ(run.height, designed.height);
    int differ = 0;
    for (int y = clientOffset.y; y < designed.height - 4; ++y)
        for (int x = clientOffset.x; x < designed.width - 4; ++x)
            if ((run.argb[y * run.width + x] & 0xFFFFFF) != (designed.argb[y * designed.width + x] & 0xFFFFFF))
                ++differ;
    EXPECT_EQ(differ, 0) << "the run form differs from the designed one; see " << dir;
    // And the image is there: the red square stretched into the control's middle.
    const int mx = clientOffset.x + (designedImg.left + designedImg.right) / 2;
    const int my = clientOffset.y + (designedImg.top + designedImg.bottom) / 2;
    EXPECT_EQ(run.argb[my * run.width + mx] & 0xFFFFFF, 0xFF0000u);
    const int cx = clientOffset.x + designedImg.left + 1, cy = clientOffset.y + designedImg.top + 1;
    EXPECT_EQ(run.argb[cy * run.width + cx] & 0xFFFFFF, 0xFFFF00u) << "the back colour shows";
}

TEST_F(DesignerTest, SelectionKeysDeleteAndUndo) {
    const auto path = dir / "frmKeys.lqf";
    std::ofstream(path) << "Form frmKeys {\n ClientWidth = 4800\n ClientHeight = 3600\n"
                           " CommandButton cmdA { Caption = \"A\" Left = 240 Top = 240 Width = 960 Height = 480 ToolTipText = \"Tip\" }\n"
                           " CommandButton cmdB { Caption = \"B\" Left = 1440 Top = 240 Width = 960 Height = 480 }\n"
                           " Label lblC { Caption = \"C\" Left = 240 Top = 1440 Width = 960 Height = 480 }\n"
                           " TextBox txtD { Text = \"D\" Left = 3000 Top = 2400 Width = 960 Height = 300 }\n"
                           "}\n";
    designer::Designer d;
    ASSERT_FALSE(d.Open(path.string()));
    auto* a = d.Model().FindByName("cmdA");
    auto* b = d.Model().FindByName("cmdB");
    auto* c = d.Model().FindByName("lblC");
    ASSERT_TRUE(a && b && c);
    // At design time keys go to the designer, never into a control of the form.
    auto* d4 = d.Model().FindByName("txtD");
    ASSERT_NE(d4, nullptr);
    EXPECT_EQ(win::GetFocus(), d.Surface().Window());
    Type("zz");
    EXPECT_EQ(static_cast<forms::TextBox*>(d4->control)->Text(), "D");
    // Nor does the pointer resting on a control bring up its tooltip.
    const win::POINT rest = At(d, 30, 30);
    screen->MoveMouse(rest.x, rest.y);
    screen->AdvanceClock(3000);
    const win::HWND tip = d.Designed()->ToolTipWindow();
    EXPECT_TRUE(!tip || !win::IsWindowVisible(tip)) << "a tooltip at design time";

    // Clicks select; Ctrl+click adds and takes away; the first keeps the filled handles.
    ClickAt(At(d, 30, 30));
    ChordAt(win::VK_CONTROL, At(d, 110, 30));
    ChordAt(win::VK_CONTROL, At(d, 30, 110));
    EXPECT_EQ(d.Selection(), (std::vector<designer::DesignItem*>{a, b, c}));
    EXPECT_EQ(d.Surface().HandleCount(), 24u);
    ChordAt(win::VK_CONTROL, At(d, 110, 30));
    EXPECT_EQ(d.Selection(), (std::vector<designer::DesignItem*>{a, c}));
    // The property list shows what they share; a value where they agree.
    EXPECT_EQ(d.Properties()->Rows()[d.Properties()->RowOf("Width")].value, "960");
    EXPECT_EQ(d.Properties()->Rows()[d.Properties()->RowOf("Top")].value, "");
    EXPECT_EQ(d.Properties()->RowOf("Default"), -1) << "a label has no Default";

    // Arrows move both a grid step, Ctrl a pixel; Shift sizes.
    Key(win::VK_RIGHT);
    Chord(win::VK_CONTROL, win::VK_DOWN);
    Chord(win::VK_SHIFT, win::VK_LEFT);
    EXPECT_EQ(Geometry(a), (std::vector<int>{360, 255, 840, 480}));
    EXPECT_EQ(Geometry(c), (std::vector<int>{360, 1455, 840, 480}));
    EXPECT_EQ(Geometry(b), (std::vector<int>{1440, 240, 960, 480})) << "not selected";

    // Delete hides them; undo brings the very same controls back, then their old places.
    Key(win::VK_DELETE);
    EXPECT_TRUE(d.Selection().empty());
    EXPECT_FALSE(a->control->Visible());
    EXPECT_EQ(d.ItemAt({30, 30}), nullptr) << "a deleted control is not hit";
    auto text = d.Model().Text();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->find("cmdA"), std::string::npos) << *text;
    Chord(win::VK_CONTROL, 'Z');
    EXPECT_TRUE(a->control->Visible() && c->control->Visible());
    EXPECT_EQ(d.Selection(), (std::vector<designer::DesignItem*>{a, c}));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(d.Undo());
    EXPECT_EQ(Geometry(a), (std::vector<int>{240, 240, 960, 480}));
    EXPECT_EQ(Geometry(c), (std::vector<int>{240, 1440, 960, 480}));
    EXPECT_FALSE(d.Dirty()) << "everything undone is the file again";

    // Dragging over the empty form selects what it touches; Escape selects the form.
    Drag(At(d, 4, 4), At(d, 70, 120));
    EXPECT_EQ(d.Selection(), (std::vector<designer::DesignItem*>{a, c}));
    Key(win::VK_ESCAPE);
    EXPECT_TRUE(d.Selection().empty());
    EXPECT_NE(d.Properties()->RowOf("Caption"), -1) << "the form's own properties";
    // Tab steps through the controls.
    Key(win::VK_TAB);
    Key(win::VK_TAB);
    EXPECT_EQ(d.Selection(), std::vector<designer::DesignItem*>{b});
    Close(d);
}

TEST_F(DesignerTest, PropertyListEditsInPlaceAndControlsShowTheirDesignTimeMessages) {
    const auto path = dir / "frmList.lqf";
    designer::Designer d;
    ASSERT_FALSE(d.Open(path.string()));
    designer::DesignItem* img = Draw(d, kTransImg, {8, 8}, {200, 184});
    ASSERT_NE(img, nullptr);
    ASSERT_FALSE(d.EditProperty("AutoSize", "False"));
    ASSERT_FALSE(d.EditProperty("Width", "3000"));
    ASSERT_FALSE(d.EditProperty("Height", "2700"));

    // Typed into the list's value cell over the row: Enter applies it.
    const int row = d.Properties()->RowOf("ToolTipText");
    ASSERT_GE(row, 0);
    const win::RECT cell = d.Properties()->ValueRect(row);
    win::POINT p{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
    win::ClientToScreen(d.Properties()->hWnd(), &p);
    screen->ClickAt(p.x, p.y);
    ASSERT_TRUE(d.txtValue->Visible());
    Type("Shows a picture");
    Key(win::VK_RETURN);
    EXPECT_FALSE(d.txtValue->Visible());
    EXPECT_EQ(img->Host()->ToolTipText(), "Shows a picture");

    // Renaming makes the control again under its new name, with what it had; undo names it back.
    forms::Control* before = img->control;
    EXPECT_TRUE(d.EditProperty("(Name)", "2fast"));
    EXPECT_FALSE(d.EditProperty("(Name)", "imgBig"));
    EXPECT_NE(img->control, before);
    EXPECT_EQ(img->node.name, "imgBig");
    EXPECT_EQ(img->control->Name(), "imgBig");
    EXPECT_EQ(img->Host()->ToolTipText(), "Shows a picture");
    EXPECT_EQ(img->control->Width(), 3000);
    EXPECT_FALSE(*img->Host()->Object()->Get("AutoSize")->ToBool());
    EXPECT_EQ(d.Properties()->Rows()[0].value, "imgBig");
    EXPECT_TRUE(d.Undo());
    EXPECT_EQ(img->node.name, "TransImg1");
    EXPECT_EQ(d.ItemAt({100, 100}), img) << "the control made again is the one hit";

    // A check pattern on a control this large: the control's design-time message, once.
    std::string said;
    forms::testing::ExpectModal([&](forms::Form& box) {
        for (const auto& c : box.Controls())
            if (auto* l = dynamic_cast<forms::Label*>(c.get())) said += l->Caption();
        for (const auto& c : box.Controls())
            if (auto* b = dynamic_cast<forms::CommandButton*>(c.get())) Click(b);
    });
    EXPECT_FALSE(d.EditProperty("DrawCheckPattern", "True"));
    EXPECT_EQ(said, "For performance reasons, checks are not recommended on images this large");
    EXPECT_EQ(forms::testing::UnansweredModals(), 0);
    // A double click steps a boolean; a bad value is refused and changes nothing.
    const int stretch = d.Properties()->RowOf("Stretch");
    EXPECT_EQ(d.Properties()->Rows()[stretch].value, "False");
    d.Properties()->rowDoubleClicked(stretch);
    EXPECT_TRUE(*img->Host()->Object()->Get("Stretch")->ToBool());
    EXPECT_TRUE(d.EditProperty("BorderStyle", "seven"));
    EXPECT_FALSE(d.EditProperty("BorderStyle", "1 - FixedSingle"));
    EXPECT_EQ(*img->Host()->Object()->Get("BorderStyle")->ToInt32(), 1);
    EXPECT_EQ(d.Properties()->Rows()[d.Properties()->RowOf("BorderStyle")].value, "1 - FixedSingle");
    // Undo the last edit, and the one before.
    EXPECT_TRUE(d.Undo());
    EXPECT_EQ(*img->Host()->Object()->Get("BorderStyle")->ToInt32(), 0);
    EXPECT_TRUE(d.Undo());
    EXPECT_FALSE(*img->Host()->Object()->Get("Stretch")->ToBool());
    d.Model().Clear();
    Close(d);
}

TEST_F(DesignerTest, PropertiesOpensTheSheetOfTheSelectionFromF4AndTheContextMenu) {
    const auto path = dir / "frmSheet.lqf";
    const std::uint32_t cookie = ole::RegisterClass<Chip>();
    objectsBefore = ole::LiveObjectCount();  // the class factory stays until the end
    designer::Designer d;
    ASSERT_FALSE(d.Open(path.string()));
    designer::DesignItem* one = d.Model().Place("LqDesignerTest.Chip", nullptr, 120, 120, 960, 960);
    designer::DesignItem* two = d.Model().Place("LqDesignerTest.Chip", nullptr, 1200, 120, 960, 960);
    ASSERT_TRUE(one && two && one->Host()->Object() && two->Host()->Object());
    d.Surface().Raise();
    ClickAt(At(d, 30, 30));
    ChordAt(win::VK_CONTROL, At(d, 100, 30));
    ASSERT_EQ(d.Selection(), (std::vector<designer::DesignItem*>{one, two}));

    // F4: the sheet of both, the first selected first; its Cancel changes nothing.
    std::vector<std::string> tabs;
    std::size_t shown = 0;
    forms::testing::ExpectModal([&](forms::Form& modal) {
        auto* sheet = dynamic_cast<forms::PropertySheet*>(&modal);
        ASSERT_NE(sheet, nullptr) << "no property sheet: " << modal.Caption();
        for (std::size_t i = 0; i < sheet->PageCount(); ++i) tabs.push_back(sheet->TabCaption(i));
        if (sheet->PageCount()) shown = sheet->Page(0)->PageWidth() > 0 ? 1 : 0;
        Click(sheet->cmdCancel);
    });
    Key(win::VK_F4);
    EXPECT_EQ(forms::testing::UnansweredModals(), 0);
    EXPECT_FALSE(tabs.empty());
    EXPECT_EQ(shown, 1u);
    EXPECT_EQ(d.UndoDepth(), 0u) << "a cancelled sheet is no edit";

    // The context menu's "Properties..." opens it too; a change applied there is undone.
    bool opened = false;
    forms::testing::ExpectModal([&](forms::Form& modal) {
        auto* sheet = dynamic_cast<forms::PropertySheet*>(&modal);
        ASSERT_NE(sheet, nullptr);
        opened = true;
        ole::Dispatch* first = one->Host()->Object();
        (void)first->Let("BackColor", core::Variant(core::OleColor(0x0000FF)));
        Click(sheet->cmdOK);
    });
    const win::POINT p = At(d, 30, 30);
    screen->MoveMouse(p.x, p.y);
    screen->Click(user::MouseButton::Right);
    ASSERT_TRUE(d.Surface().MenuOpen());
    Click(d.Surface().MenuItemScreenRect(0));
    EXPECT_TRUE(opened);
    EXPECT_FALSE(d.Surface().MenuOpen());
    EXPECT_EQ(*one->Host()->Object()->Get("BackColor")->ToColor(), core::OleColor(0x0000FF));
    ASSERT_EQ(d.UndoDepth(), 1u);
    EXPECT_TRUE(d.Undo());
    EXPECT_EQ(*one->Host()->Object()->Get("BackColor")->ToColor(), core::OleColor(0x8000000Fu));
    d.Model().Clear();
    Close(d);
    ole::RevokeClass(cookie);
}

TEST_F(DesignerTest, AnUnsavedFormAsksBeforeClosing) {
    const auto path = dir / "frmAsk.lqf";
    struct Case {
        int answer;
        bool closes;
        bool written;
    };
    for (const Case& c : {Case{forms::vbCancel, false, false}, Case{forms::vbNo, true, false},
                          Case{forms::vbYes, true, true}}) {
        std::filesystem::remove(path);
        designer::Designer d;
        ASSERT_FALSE(d.Open(path.string()));
        EXPECT_TRUE(d.Unload()) << "nothing changed, nothing asked";
        ASSERT_FALSE(d.Open(path.string()));
        ASSERT_NE(Draw(d, "Label", {8, 8}, {64, 32}), nullptr);
        std::string prompt;
        forms::testing::ExpectModal([&](forms::Form& box) {
            for (const auto& ctl : box.Controls())
                if (auto* l = dynamic_cast<forms::Label*>(ctl.get())) prompt += l->Caption();
            const char* want = c.answer == forms::vbYes ? "&Yes" : c.answer == forms::vbNo ? "&No" : "Cancel";
            for (const auto& ctl : box.Controls())
                if (auto* b = dynamic_cast<forms::CommandButton*>(ctl.get()); b && b->Caption() == want)
                    Click(b);
        });
        // The designed form's close box closes the designer.
        win::SendMessageA(d.Designed()->hWnd(), win::WM_CLOSE, 0, 0);
        user::PumpPending();
        EXPECT_NE(prompt.find("Save changes to frmAsk.lqf?"), std::string::npos) << prompt;
        EXPECT_EQ(!d.Loaded(), c.closes);
        EXPECT_EQ(std::filesystem::exists(path), c.written);
        if (c.written) {
            EXPECT_NE(ReadFile(path).find("Label1"), std::string::npos);
        }
        if (d.Loaded()) {
            d.Model().Clear();
            d.Unload();
        }
        forms::detail::ShutdownDownloads();
        ExpectNothingLeft();
    }
}

TEST_F(DesignerTest, ControlsDrawnInAFrameLieInItAndMoveWithIt) {
    const auto path = dir / "frmFrame.lqf";
    designer::Designer d;
    ASSERT_FALSE(d.Open(path.string()));
    designer::DesignItem* frame = Draw(d, "Frame", {16, 16}, {176, 128});
    ASSERT_NE(frame, nullptr);
    designer::DesignItem* inside = Draw(d, "CheckBox", {40, 48}, {136, 72});
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(inside->container, frame);
    EXPECT_EQ(inside->control->Container(), frame->control);
    const win::RECT before = d.ControlRect(inside);
    // Dragging the frame by its edge carries the check box along.
    ClickAt(At(d, 20, 100));
    ASSERT_EQ(d.Selection(), std::vector<designer::DesignItem*>{frame});
    Drag(At(d, 20, 100), At(d, 36, 108));
    const win::RECT after = d.ControlRect(inside);
    EXPECT_EQ(after.left - before.left, 16);
    EXPECT_EQ(after.top - before.top, 8);
    // A click on the check box selects it, not the frame.
    ClickAt(At(d, (after.left + after.right) / 2, (after.top + after.bottom) / 2));
    EXPECT_EQ(d.Selection(), std::vector<designer::DesignItem*>{inside});
    auto text = d.Model().Text();
    ASSERT_TRUE(text);
    auto parsed = forms::ParseFormFile(*text);
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->children.size(), 1u) << *text;
    ASSERT_EQ(parsed->children[0].children.size(), 1u) << *text;
    EXPECT_EQ(parsed->children[0].children[0].name, "Check1");
    // Deleting the frame takes what lies in it too.
    ClickAt(At(d, 36, 120));
    ASSERT_EQ(d.Selection(), std::vector<designer::DesignItem*>{frame});
    Key(win::VK_DELETE);
    EXPECT_FALSE(inside->control->Visible());
    d.Model().Clear();
    Close(d);
}

// A form naming a class this machine lacks opens; the control keeps what the file says of it,
// and the designer does not let a click on its place or a save lose it.
TEST_F(DesignerTest, AControlWhoseClassIsMissingIsSavedAsTheFileHasIt) {
    const auto path = dir / "frmMissing.lqf";
    std::ofstream(path) << "Form frmMissing {\n"
                           " Control Gone1 \"Nowhere.Gone\" { Left = 120 Top = 120 Width = 960 Height = 480"
                           " Colour = 255 Words = \"kept\" }\n"
                           " Label lblA { Caption = \"A\" Left = 120 Top = 1200 Width = 960 Height = 300 }\n"
                           "}\n";
    designer::Designer d;
    ASSERT_FALSE(d.Open(path.string()));
    ASSERT_NE(d.Model().FindByName("Gone1"), nullptr);
    EXPECT_EQ(d.Model().FindByName("Gone1")->Host()->Object(), nullptr);
    designer::DesignItem* label = d.Model().FindByName("lblA");
    ClickAt(At(d, 20, 86));
    ASSERT_EQ(d.Selection(), std::vector<designer::DesignItem*>{label});
    Key(win::VK_DOWN);
    ASSERT_FALSE(d.Save());
    auto parsed = forms::ParseFormFile(ReadFile(path));
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->children.size(), 2u);
    const forms::FormNode& gone = parsed->children[0];
    EXPECT_EQ(gone.progId, "Nowhere.Gone");
    ASSERT_NE(gone.Find("Words"), nullptr);
    EXPECT_EQ(*gone.Find("Words")->ToString(), "kept");
    EXPECT_EQ(*gone.Find("Colour")->ToInt32(), 255);
    EXPECT_EQ(*parsed->children[1].Find("Top")->ToInt32(), 1320);
    Close(d);
}

TEST_F(DesignerTest, AFormFileThatDoesNotParseIsRefusedAndLeftAlone) {
    const auto path = dir / "broken.lqf";
    const std::string broken = "Form frmBroken {\n  Caption = \"unterminated\n";
    std::ofstream(path) << broken;
    designer::Designer d;
    EXPECT_TRUE(d.Open(path.string()));
    EXPECT_EQ(d.Designed(), nullptr);
    d.Unload();
    EXPECT_EQ(ReadFile(path), broken);
    ExpectNothingLeft();
}

// A file that is no form file (a text, a picture, a form file of a control) changes nothing:
// the form open stays designable, with its selection, handles and undo history.
TEST_F(DesignerTest, OpeningAFileThatIsNoFormLeavesTheOpenFormAsItWas) {
    const auto path = dir / "frmKept.lqf";
    std::ofstream(path) << "Form frmKept {\n ClientWidth = 4800\n ClientHeight = 3600\n"
                           " CommandButton cmdA { Caption = \"A\" Left = 240 Top = 240 Width = 960 Height = 480 }\n"
                           " Label lblB { Caption = \"B\" Left = 2400 Top = 240 Width = 960 Height = 480 }\n"
                           "}\n";
    struct Case {
        const char* file;
        std::string text;
        const char* said;  // what the message says after the file's name
    };
    const Case cases[] = {
        {"notes.txt", "Shopping list\n- bread\n", "notes.txt is not a form file: line 2, column 1: '{' was expected"},
        {"picture.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
         "picture.png is not a form file: line 1, column 1: "},
        {"label.lqf", "Label lblA { Caption = \"A\" }\n",
         "label.lqf is not a form file: the file describes a Label"},
    };
    designer::Designer d;
    ASSERT_FALSE(d.Open(path.string()));
    designer::DesignItem* a = d.Model().FindByName("cmdA");
    designer::DesignItem* b = d.Model().FindByName("lblB");
    ASSERT_TRUE(a && b);
    ClickAt(At(d, 30, 30));
    Key(win::VK_RIGHT);
    ASSERT_EQ(d.UndoDepth(), 1u);
    designer::DesignedForm* const form = d.Designed();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::ofstream(dir / c.file, std::ios::binary) << c.text;
        const core::Error e = d.Open((dir / c.file).string());
        EXPECT_EQ(e.Number(), forms::kErrBadFileFormat);
        EXPECT_EQ(e.Description().rfind(c.said, 0), 0u) << e.Description();
        EXPECT_EQ(d.Designed(), form);
        EXPECT_EQ(d.Path(), path.string());
        EXPECT_TRUE(win::IsWindow(d.Surface().Window())) << "the surface over the form went";
        EXPECT_EQ(d.Selection(), std::vector<designer::DesignItem*>{a});
        EXPECT_EQ(d.Surface().HandleCount(), 8u);
        EXPECT_EQ(d.UndoDepth(), 1u) << "the undo history went";
    }
    // Still designed: a click selects, a drag moves, undo takes back the edit before.
    ClickAt(At(d, 170, 30));
    EXPECT_EQ(d.Selection(), std::vector<designer::DesignItem*>{b});
    Drag(At(d, 170, 30), At(d, 170, 94));
    EXPECT_EQ(Geometry(b), (std::vector<int>{2400, 1200, 960, 480}));
    EXPECT_TRUE(d.Undo());
    EXPECT_TRUE(d.Undo());
    EXPECT_EQ(Geometry(a), (std::vector<int>{240, 240, 960, 480}));
    EXPECT_FALSE(d.Dirty());
    d.Model().Clear();
    Close(d);
}

// Bring to Front and Send to Back are edits of the form's order: shown at once, deciding which
// of two overlapping controls a click selects, saved as the order of the file, and undone.
TEST_F(DesignerTest, SendToBackAndBringToFrontAreSavedUndoneAndDecideWhichControlIsClicked) {
    const auto path = dir / "frmOrder.lqf";
    std::ofstream(path) << "Form frmOrder {\n ClientWidth = 4800\n ClientHeight = 3600\n"
                           " PictureBox picA { BorderStyle = 0 BackColor = 0x0000FF Left = 240 Top = 240 Width = 1440 Height = 960 }\n"
                           " PictureBox picB { BorderStyle = 0 BackColor = 0xFF0000 Left = 960 Top = 720 Width = 1440 Height = 960 }\n"
                           "}\n";
    constexpr std::uint32_t kRed = 0xFF0000u, kBlue = 0x0000FFu;  // as the pixels read
    const win::POINT overlap{88, 64};
    auto check = [&](designer::Designer& d, const char* top, std::uint32_t colour) {
        SCOPED_TRACE(top);
        win::RECT wr{};
        win::GetWindowRect(d.Designed()->hWnd(), &wr);
        win::POINT o{0, 0};
        win::ClientToScreen(d.Designed()->ClientHwnd(), &o);
        const codecs::DecodedImage img = WindowPixels(d.Designed()->hWnd(), dir / "order.png");
        EXPECT_EQ(img.argb[(o.y - wr.top + overlap.y) * img.width + o.x - wr.left + overlap.x] & 0xFFFFFFu,
                  colour) << "not shown at once";
        ClickAt(At(d, overlap.x, overlap.y));
        ASSERT_EQ(d.Selection().size(), 1u);
        EXPECT_EQ(d.Selection().front()->node.name, top) << "the click selects the one under";
        auto text = d.Model().Text();
        ASSERT_TRUE(text);
        const std::string other = std::string(top) == "picA" ? "picB" : "picA";
        EXPECT_LT(text->find(other), text->find(top)) << "the file keeps the order\n" << *text;
    };
    auto contextMenu = [&](designer::Designer& d, win::POINT on, int item) {
        const win::POINT p = At(d, on.x, on.y);
        screen->MoveMouse(p.x, p.y);
        screen->Click(user::MouseButton::Right);
        ASSERT_TRUE(d.Surface().MenuOpen());
        Click(d.Surface().MenuItemScreenRect(item));
    };
    {
        designer::Designer d;
        ASSERT_FALSE(d.Open(path.string()));
        check(d, "picB", kBlue);
        contextMenu(d, overlap, 2);  // Send to Back
        check(d, "picA", kRed);
        EXPECT_EQ(d.mnuUndo->Caption(), "&Undo Send to Back");
        EXPECT_TRUE(d.Undo());
        check(d, "picB", kBlue);
        EXPECT_TRUE(d.Redo());
        check(d, "picA", kRed);
        ASSERT_FALSE(d.Save());
        d.Model().Clear();
        Close(d);
    }
    {
        designer::Designer d;
        ASSERT_FALSE(d.Open(path.string()));
        check(d, "picA", kRed);
        // Bring to Front on the one under it, where it shows.
        contextMenu(d, {140, 100}, 1);
        check(d, "picB", kBlue);
        EXPECT_TRUE(d.Dirty());
        EXPECT_TRUE(d.Undo());
        EXPECT_FALSE(d.Dirty());
        // Already at the front: no step.
        contextMenu(d, overlap, 1);
        EXPECT_EQ(d.UndoDepth(), 0u);
        d.Model().Clear();
        Close(d);
    }
}

// A windowless control (a label) is drawn on its container's surface, below every control with
// a window, whatever their order: a click where a button covers a label selects the button, as
// the screen shows it, and the label is picked where it shows.
TEST_F(DesignerTest, AClickSelectsTheControlShownOnTopWhereAWindowCoversALabel) {
    const auto path = dir / "frmLayers.lqf";
    std::ofstream(path) << "Form frmLayers {\n ClientWidth = 4800\n ClientHeight = 3600\n"
                           " CommandButton cmdOver { Caption = \"Go\" Left = 960 Top = 720 Width = 1440 Height = 960 }\n"
                           " Label lblUnder { Caption = \"Under\" BackColor = 0x00FF00 Left = 240 Top = 240 Width = 1440 Height = 960 }\n"
                           "}\n";
    designer::Designer d;
    ASSERT_FALSE(d.Open(path.string()));
    struct Click {
        const char* what;
        win::POINT at;
        const char* selected;
    };
    for (const Click& c : {Click{"where the button covers the later label", {88, 64}, "cmdOver"},
                           Click{"where the label shows", {30, 30}, "lblUnder"},
                           Click{"where only the button is", {140, 100}, "cmdOver"}}) {
        ClickAt(At(d, c.at.x, c.at.y));
        ASSERT_EQ(d.Selection().size(), 1u) << c.what;
        EXPECT_EQ(d.Selection().front()->node.name, c.selected) << c.what;
    }
    d.Model().Clear();
    Close(d);
}

// An undo step puts back the whole control as it was, not the one value typed: what the
// property procedure changed with it comes back too, redo brings all of it again, and the
// property list shows it after either.
TEST_F(DesignerTest, UndoAndRedoOfAPropertyEditPutBackTheWholeControl) {
    const auto path = dir / "frmWhole.lqf";
    const std::string picture = (dir / "pic.bmp").string(), other = (dir / "big.bmp").string();
    std::ofstream(picture, std::ios::binary) << PictureFile(32);
    std::ofstream(other, std::ios::binary) << PictureFile(64);
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> setup;
        std::string name, value;
    };
    const Case cases[] = {
        {"Stretch clears AutoSize", {{"Picture", picture}}, "Stretch", "True"},
        {"AutoSize sizes the control to the picture",
         {{"Picture", picture}, {"AutoSize", "False"}, {"Width", "3000"}, {"Height", "2700"}},
         "AutoSize", "True"},
        {"a picture clears the URL", {{"URLPicture", picture}}, "Picture", other},
    };
    designer::Designer d;
    ASSERT_FALSE(d.Open(path.string()));
    auto rows = [&] {
        std::vector<std::string> shown;
        for (const auto& r : d.Properties()->Rows()) shown.push_back(r.name + "=" + r.value);
        return shown;
    };
    auto text = [&] {
        auto t = d.Model().Text();
        return t ? *t : std::string("(none)");
    };
    int x = 8;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        designer::DesignItem* img = Draw(d, kTransImg, {x, 8}, {x + 64, 72});
        x += 96;
        ASSERT_NE(img, nullptr);
        for (const auto& [name, value] : c.setup) ASSERT_FALSE(d.EditProperty(name, value)) << name;
        WaitFor([] { return forms::detail::DownloadsPending() == 0; });
        user::PumpPending();
        const std::string textBefore = text();
        const auto rowsBefore = rows();
        const std::size_t depth = d.UndoDepth();
        ASSERT_FALSE(d.EditProperty(c.name, c.value));
        const std::string textAfter = text();
        const auto rowsAfter = rows();
        ASSERT_NE(textAfter, textBefore);
        ASSERT_TRUE(d.Undo());
        EXPECT_EQ(d.UndoDepth(), depth);
        EXPECT_EQ(text(), textBefore);
        EXPECT_EQ(rows(), rowsBefore);
        ASSERT_TRUE(d.Redo());
        EXPECT_EQ(text(), textAfter);
        EXPECT_EQ(rows(), rowsAfter);
    }
    WaitFor([] { return forms::detail::DownloadsPending() == 0; });
    d.Model().Clear();
    Close(d);
}

// Apply on the image's own page sets a URL that brings another picture and size; undo puts
// back picture, URL and size, and a save after it writes no URL.
TEST_F(DesignerTest, UndoOfAnAppliedPropertyPagePutsBackPictureUrlAndSize) {
    const auto path = dir / "frmPage.lqf";
    const std::string picture = (dir / "pic.bmp").string(), other = (dir / "big.bmp").string();
    std::ofstream(picture, std::ios::binary) << PictureFile(32);
    std::ofstream(other, std::ios::binary) << PictureFile(64);
    designer::Designer d;
    ASSERT_FALSE(d.Open(path.string()));
    designer::DesignItem* img = Draw(d, kTransImg, {8, 8}, {72, 72});
    ASSERT_NE(img, nullptr);
    ASSERT_FALSE(d.EditProperty("Picture", picture));
    EXPECT_EQ(Geometry(img), (std::vector<int>{120, 120, 480, 480}));
    auto text = [&] {
        auto t = d.Model().Text();
        return t ? *t : std::string("(none)");
    };
    const std::string before = text();
    forms::testing::ExpectModal([&](forms::Form& modal) {
        auto* sheet = dynamic_cast<forms::PropertySheet*>(&modal);
        ASSERT_NE(sheet, nullptr);
        auto* page = dynamic_cast<forms::PropertyPage*>(sheet->Page(0));
        ASSERT_NE(page, nullptr);
        page->Get<forms::TextBox>("txtURLPicture")->SetText(other);
        Click(sheet->cmdApply);
        Click(sheet->cmdOK);
    });
    Key(win::VK_F4);
    EXPECT_EQ(forms::testing::UnansweredModals(), 0);
    WaitFor([] { return forms::detail::DownloadsPending() == 0; });
    user::PumpPending();
    ASSERT_EQ(*img->Host()->Object()->Get("URLPicture")->ToString(), other);
    ASSERT_EQ(Geometry(img), (std::vector<int>{120, 120, 960, 960})) << "the URL's picture came";
    ASSERT_EQ(d.UndoDepth(), 3u);

    EXPECT_TRUE(d.Undo());
    EXPECT_EQ(*img->Host()->Object()->Get("URLPicture")->ToString(), "");
    EXPECT_EQ(Geometry(img), (std::vector<int>{120, 120, 480, 480}));
    EXPECT_EQ(d.Properties()->Rows()[d.Properties()->RowOf("Picture")].value, "(Bitmap)");
    EXPECT_EQ(d.Properties()->Rows()[d.Properties()->RowOf("Width")].value, "480");
    EXPECT_EQ(text(), before);
    EXPECT_TRUE(d.Redo());
    WaitFor([] { return forms::detail::DownloadsPending() == 0; });
    user::PumpPending();
    EXPECT_EQ(*img->Host()->Object()->Get("URLPicture")->ToString(), other);
    EXPECT_EQ(Geometry(img), (std::vector<int>{120, 120, 960, 960}));
    EXPECT_TRUE(d.Undo());
    ASSERT_FALSE(d.Save());
    EXPECT_EQ(ReadFile(path).find("URLPicture"), std::string::npos) << ReadFile(path);
    d.Model().Clear();
    Close(d);
}

// While a handle is dragged the new size is outlined; a drag that ends where it began (the
// grid takes it back) is no edit, so there is nothing to undo.
TEST_F(DesignerTest, SizingOutlinesTheNewSizeAndADragThatChangesNothingIsNoStep) {
    const auto path = dir / "frmSize.lqf";
    std::ofstream(path) << "Form frmSize {\n ClientWidth = 4800\n ClientHeight = 3600\n"
                           " CommandButton cmdA { Caption = \"A\" Left = 240 Top = 240 Width = 960 Height = 480 }\n"
                           "}\n";
    designer::Designer d;
    ASSERT_FALSE(d.Open(path.string()));
    designer::DesignItem* a = d.Model().FindByName("cmdA");
    ASSERT_NE(a, nullptr);
    ClickAt(At(d, 30, 30));
    ASSERT_EQ(d.Surface().HandleCount(), 8u);
    auto corner = [&] {
        win::RECT h{};
        win::GetWindowRect(d.Surface().Handle(4), &h);
        return win::POINT{h.left + 3, h.top + 3};
    };
    win::POINT from = corner();
    screen->MoveMouse(from.x, from.y);
    screen->PressButton();
    screen->MoveMouse(from.x + 16, from.y + 8);
    ASSERT_EQ(d.Surface().Outlines().size(), 1u) << "no outline of the new size";
    const win::RECT shown = d.Surface().Outlines().front();
    EXPECT_EQ((std::vector<int>{shown.left, shown.top, shown.right, shown.bottom}),
              (std::vector<int>{16, 16, 96, 56}));
    screen->ReleaseButton();
    EXPECT_TRUE(d.Surface().Outlines().empty());
    EXPECT_EQ(Geometry(a), (std::vector<int>{240, 240, 1200, 600}));
    EXPECT_EQ(d.UndoDepth(), 1u);

    // Three pixels on a handle, and on the control, snap back to the grid: no step.
    from = corner();
    Drag(from, {from.x + 3, from.y + 3});
    const win::POINT middle = At(d, 40, 30);
    Drag(middle, {middle.x + 3, middle.y - 3});
    EXPECT_EQ(Geometry(a), (std::vector<int>{240, 240, 1200, 600}));
    EXPECT_EQ(d.UndoDepth(), 1u);
    EXPECT_EQ(d.mnuUndo->Caption(), "&Undo Size");
    d.Model().Clear();
    Close(d);
}

// A control saved hidden is shown at design time, hatched, and can be clicked or picked from
// the list of the form's controls; one that draws nothing (an image without a picture) is
// outlined. The file keeps Visible = False.
TEST_F(DesignerTest, HiddenControlsShowHatchedAndEmptyImagesOutlinedAndBothCanBePicked) {
    const auto path = dir / "frmHidden.lqf";
    std::ofstream(path) << "Form frmHidden {\n ClientWidth = 4800\n ClientHeight = 3600\n BackColor = 0xFFFFFF\n"
                           " PictureBox picHidden { Visible = false BorderStyle = 0 BackColor = 0x0000FF"
                           " Left = 240 Top = 240 Width = 1440 Height = 960 }\n"
                           " Control TransImg1 \"HalcyrixTransImg.TransImg\" { Left = 2400 Top = 240"
                           " Width = 960 Height = 960 AutoSize = false BackColor = 0xFFFFFF }\n"
                           "}\n";
    designer::Designer d;
    ASSERT_FALSE(d.Open(path.string()));
    d.SetGrid(false);
    designer::DesignItem* hidden = d.Model().FindByName("picHidden");
    designer::DesignItem* img = d.Model().FindByName("TransImg1");
    ASSERT_TRUE(hidden && img);
    constexpr std::uint32_t kGrey = 0x808080u, kRed = 0xFF0000u;
    // How many pixels of a colour a client rectangle shows.
    auto count = [&](win::RECT r, std::uint32_t colour) {
        win::RECT wr{};
        win::GetWindowRect(d.Designed()->hWnd(), &wr);
        win::POINT o{0, 0};
        win::ClientToScreen(d.Designed()->ClientHwnd(), &o);
        const codecs::DecodedImage shot = WindowPixels(d.Designed()->hWnd(), dir / "marks.png");
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += (shot.argb[(o.y - wr.top + y) * shot.width + o.x - wr.left + x] & 0xFFFFFFu) == colour;
        return n;
    };
    const win::RECT picArea{16, 16, 112, 80}, imgTop{160, 16, 224, 17};
    EXPECT_GT(count(picArea, kRed), 0) << "the hidden control is not shown";
    EXPECT_GT(count(picArea, kGrey), 200) << "the hidden control is not hatched";
    EXPECT_GT(count(imgTop, kGrey), 10) << "the empty image is not outlined";
    ClickAt(At(d, 40, 40));
    EXPECT_EQ(d.Selection(), std::vector<designer::DesignItem*>{hidden});
    EXPECT_EQ(d.Properties()->Rows()[d.Properties()->RowOf("Visible")].value, "False");
    auto text = [&] {
        auto t = d.Model().Text();
        return t ? *t : std::string();
    };
    EXPECT_NE(text().find("Visible = false"), std::string::npos) << text();

    // Shown: no hatch; undone: hatched and saved hidden again.
    ASSERT_FALSE(d.EditProperty("Visible", "True"));
    EXPECT_EQ(count(picArea, kGrey), 0);
    EXPECT_EQ(text().find("Visible = false"), std::string::npos) << text();
    EXPECT_TRUE(d.Undo());
    EXPECT_GT(count(picArea, kGrey), 200);
    EXPECT_FALSE(d.Dirty());

    // The image hidden from the list stays on the screen and in reach; the file hides it.
    ASSERT_EQ(d.cboControls->ListCount(), 3);
    EXPECT_EQ(d.cboControls->List(0), "frmHidden");
    EXPECT_EQ(d.cboControls->ListIndex(), 1);
    d.cboControls->SetListIndex(2);
    EXPECT_EQ(d.Selection(), std::vector<designer::DesignItem*>{img});
    ASSERT_FALSE(d.EditProperty("Visible", "False"));
    EXPECT_TRUE(img->control->Visible());
    EXPECT_EQ(d.ItemAt({180, 40}), img);
    const std::string saved = text();
    const std::size_t at = saved.find("TransImg1");
    ASSERT_NE(at, std::string::npos);
    EXPECT_NE(saved.find("Visible = false", at), std::string::npos) << saved;
    d.cboControls->SetListIndex(0);
    EXPECT_TRUE(d.Selection().empty());
    d.Model().Clear();
    Close(d);
}

// The open and save dialogs start in the open form's folder; a name saved without an
// extension gets ".lqf"; a name that does not exist opens an empty form and the title says
// it is a new file until it is saved.
TEST_F(DesignerTest, FileDialogsStartBesideTheFormSaveAsAddsTheExtensionAndANewFileIsSaidToBeNew) {
    const auto folder = dir / "forms";
    std::filesystem::create_directories(folder);
    const auto path = folder / "frmOne.lqf";
    std::ofstream(path) << "Form frmOne {\n ClientWidth = 4800\n ClientHeight = 3600\n}\n";
    designer::Designer d;
    ASSERT_FALSE(d.Open(path.string()));
    EXPECT_EQ(d.Caption(), "lqdesign - frmOne.lqf");
    auto* dialog = d.Get<forms::CommonDialog>("cdlFile");
    std::string startedIn;
    auto answer = [&](const std::string& typed) {
        forms::testing::ExpectModal([&, typed](forms::Form&) {
            startedIn = dialog->InitDir();
            Type(typed);
            Key(win::VK_RETURN);
        });
    };
    auto same = [](const std::string& a, const std::filesystem::path& b) {
        std::error_code ec;
        return std::filesystem::equivalent(a, b, ec);
    };

    answer("frmTwo");
    d.mnuSaveAs->Click();
    EXPECT_EQ(forms::testing::UnansweredModals(), 0);
    EXPECT_EQ(startedIn, shell::ToWindowsPath(folder.string()));
    EXPECT_TRUE(same(d.Path(), folder / "frmTwo.lqf")) << d.Path();
    ASSERT_FALSE(d.SaveAs((folder / "frmThree").string()));
    EXPECT_EQ(d.Path(), (folder / "frmThree.lqf").string());
    EXPECT_TRUE(std::filesystem::exists(folder / "frmThree.lqf"));
    EXPECT_FALSE(std::filesystem::exists(folder / "frmThree"));

    answer("frmNew.lqf");
    d.mnuOpen->Click();
    EXPECT_EQ(forms::testing::UnansweredModals(), 0);
    EXPECT_EQ(startedIn, shell::ToWindowsPath(folder.string()));
    EXPECT_EQ(std::filesystem::path(d.Path()).filename(), "frmNew.lqf");
    EXPECT_EQ(d.Caption(), "lqdesign - frmNew.lqf (new file)");
    ASSERT_FALSE(d.Save());
    EXPECT_EQ(d.Caption(), "lqdesign - frmNew.lqf");
    EXPECT_TRUE(std::filesystem::exists(folder / "frmNew.lqf"));
    d.Model().Clear();
    Close(d);
}

}  // namespace

// What the designer's own window shows is whole: the property heading of a control with a
// long ProgID wraps onto a second line that is not cut off, and the toolbox is as wide as its
// longest class name.
TEST_F(DesignerTest, PropertyHeadingAndToolboxShowTheirWholeText) {
    const auto path = dir / "frmText.lqf";
    designer::Designer d;
    ASSERT_FALSE(d.Open(path.string()));
    designer::DesignItem* img = d.Model().Place(kTransImg, nullptr, 120, 120, 960, 960);
    ASSERT_NE(img, nullptr);
    d.Select({img});

    const win::HDC dc = win::GetDC(d.hWnd());
    auto* heading = d.Get<forms::Label>("lblProperties");
    const std::string caption = heading->Caption();
    EXPECT_NE(caption.find(kTransImg), std::string::npos) << caption;
    win::RECT line{0, 0, 10000, 0}, wrapped{0, 0, forms::TwipsToPixels(heading->Width()), 0};
    {
        gdi::Selected font(dc, forms::CreateGdiFont(heading->GetFont()), true);
        win::DrawTextA(dc, caption.c_str(), -1, &line, win::DT_CALCRECT | win::DT_SINGLELINE);
        win::DrawTextA(dc, caption.c_str(), -1, &wrapped, win::DT_CALCRECT | win::DT_WORDBREAK);
    }
    EXPECT_GT(wrapped.bottom, line.bottom) << "the heading fits one line; the case shows nothing";
    EXPECT_LE(wrapped.bottom, forms::TwipsToPixels(heading->Height())) << "the heading is cut: " << caption;
    EXPECT_GE(d.Properties()->Top(), heading->Top() + heading->Height()) << "the list covers the heading";

    // Every toolbox entry fits beside a scroll bar.
    const int room = forms::TwipsToPixels(d.lstToolbox->Width()) - 4 - 4 - 16;
    ASSERT_GT(d.lstToolbox->ListCount(), 1);
    {
        gdi::Selected font(dc, forms::CreateGdiFont(d.lstToolbox->GetFont()), true);
        for (int i = 0; i < d.lstToolbox->ListCount(); ++i) {
            const std::string text = d.lstToolbox->List(i);
            win::SIZE size{};
            win::GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
            EXPECT_LE(size.cx, room) << text << " is cut off in the toolbox";
        }
    }
    win::ReleaseDC(d.hWnd(), dc);
    EXPECT_GE(d.Properties()->Left(), d.lstToolbox->Left() + d.lstToolbox->Width())
        << "the property list overlaps the toolbox";
    d.Model().Clear();
    Close(d);
}

// The property sheet and the designer's messages open centred on the designed form, and
// wholly on the screen wherever that form is.
TEST_F(DesignerTest, SheetAndMessagesOpenCentredOnTheDesignedFormAndOnTheScreen) {
    const auto path = dir / "frmPlace.lqf";
    const std::uint32_t cookie = ole::RegisterClass<Chip>();
    objectsBefore = ole::LiveObjectCount();
    designer::Designer d;
    ASSERT_FALSE(d.Open(path.string()));
    designer::DesignItem* chip = d.Model().Place("LqDesignerTest.Chip", nullptr, 120, 120, 960, 960);
    ASSERT_TRUE(chip && chip->Host()->Object());
    d.Surface().Raise();
    const int sw = win::GetSystemMetrics(win::SM_CXSCREEN);
    const int sh = win::GetSystemMetrics(win::SM_CYSCREEN);
    win::RECT form{};
    win::GetWindowRect(d.Designed()->hWnd(), &form);
    const int fw = form.right - form.left, fh = form.bottom - form.top;
    struct Case {
        const char* where;
        int left, top;  // the designed form's window, pixels
    };
    const Case cases[] = {
        {"in the middle", (sw - fw) / 2, (sh - fh) / 2},
        {"at the top-left corner", 0, 0},
        {"at the bottom-right corner", sw - fw, sh - fh},
        {"half off the right", sw - fw / 2, 100},
    };
    for (const Case& c : cases) {
        for (const bool sheet : {true, false}) {
            SCOPED_TRACE(std::string(c.where) + (sheet ? ", the sheet" : ", a message"));
            d.Designed()->Move(forms::PixelsToTwips(c.left), forms::PixelsToTwips(c.top));
            win::GetWindowRect(d.Designed()->hWnd(), &form);
            d.Select(sheet ? std::vector<designer::DesignItem*>{chip} : std::vector<designer::DesignItem*>{});
            win::RECT shown{};
            forms::testing::ExpectModal([&](forms::Form& modal) {
                EXPECT_EQ(dynamic_cast<forms::PropertySheet*>(&modal) != nullptr, sheet) << modal.Caption();
                win::GetWindowRect(modal.hWnd(), &shown);
                modal.Unload();
            });
            d.Surface().Focus();
            Key(win::VK_F4);
            EXPECT_EQ(forms::testing::UnansweredModals(), 0);
            const int w = shown.right - shown.left, h = shown.bottom - shown.top;
            ASSERT_GT(w, 0);
            const int x = std::clamp((form.left + form.right - w) / 2, 0, sw - w);
            const int y = std::clamp((form.top + form.bottom - h) / 2, 0, sh - h);
            EXPECT_EQ(shown.left, x);
            EXPECT_EQ(shown.top, y);
            EXPECT_TRUE(shown.left >= 0 && shown.top >= 0 && shown.right <= sw && shown.bottom <= sh);
        }
    }
    d.Model().Clear();
    Close(d);
    ole::RevokeClass(cookie);
}

// Ctrl+C and Ctrl+V: the selection comes back a grid step down and right, under names not
// used yet, with what it holds (a frame's controls inside the new frame, a control's own
// properties), and is one step to undo and redo. Clipboard text that is no form is ignored.
TEST_F(DesignerTest, CopiedControlsPasteAGridStepOnUnderNewNamesWithTheirProperties) {
    const auto path = dir / "frmPaste.lqf";
    std::ofstream(path) << "Form frmPaste {\n ClientWidth = 6000\n ClientHeight = 3600\n"
                           " Frame fraBox { Caption = \"Box\" Left = 240 Top = 240 Width = 2400 Height = 1200\n"
                           "  Label lblIn { Caption = \"Inside\" Left = 120 Top = 240 Width = 960 Height = 240 }\n"
                           " }\n"
                           " Control FlatBttn1 \"" << kFlatBttn << "\" { Left = 3000 Top = 240 Width = 1200 Height = 900\n"
                           "  Caption = \"Hello\" }\n"
                           "}\n";
    designer::Designer d;
    ASSERT_FALSE(d.Open(path.string()));
    auto* box = d.Model().FindByName("fraBox");
    auto* flat = d.Model().FindByName("FlatBttn1");
    ASSERT_TRUE(box && flat);
    d.Select({box, flat});
    Chord(win::VK_CONTROL, 'C');
    Chord(win::VK_CONTROL, 'V');

    auto* box2 = d.Model().FindByName("fraBox1");
    auto* in2 = d.Model().FindByName("lblIn1");
    auto* flat2 = d.Model().FindByName("FlatBttn2");
    ASSERT_TRUE(box2 && in2 && flat2) << *d.Model().Text();
    EXPECT_EQ(d.Selection(), (std::vector<designer::DesignItem*>{box2, flat2}));
    EXPECT_EQ(Geometry(box2), (std::vector<int>{240 + 120, 240 + 120, 2400, 1200}));
    std::vector<int> moved = Geometry(flat);
    moved[0] += 120;
    moved[1] += 120;
    EXPECT_EQ(Geometry(flat2), moved);
    EXPECT_EQ(in2->container, box2) << "the frame's label is inside the new frame";
    EXPECT_EQ(Geometry(in2), (std::vector<int>{120, 240, 960, 240})) << "where it was in its frame";
    EXPECT_EQ(*d.Model().GetProperty(in2, "Caption")->ToString(), "Inside");
    ASSERT_NE(flat2->Host(), nullptr);
    ASSERT_NE(flat2->Host()->Object(), nullptr);
    EXPECT_EQ(*flat2->Host()->Object()->Get("Caption")->ToString(), "Hello");
    EXPECT_FALSE(*flat2->Host()->Ambient("UserMode")->ToBool()) << "a pasted control runs at design time";

    // One step: undone together, done again together.
    const std::string pasted = *d.Model().Text();
    EXPECT_TRUE(d.Undo());
    EXPECT_EQ(d.Model().FindByName("FlatBttn2"), nullptr);
    EXPECT_EQ(d.Model().FindByName("lblIn1"), nullptr);
    Chord(win::VK_CONTROL, 'Y');
    EXPECT_EQ(*d.Model().Text(), pasted);

    // Pasting again steps on from the original, under yet newer names.
    Chord(win::VK_CONTROL, 'V');
    EXPECT_NE(d.Model().FindByName("FlatBttn3"), nullptr);
    EXPECT_NE(d.Model().FindByName("fraBox2"), nullptr);

    // Text that is not a form file changes nothing.
    const std::string before = *d.Model().Text();
    const std::size_t depth = d.UndoDepth();
    for (const char* text : {"just words", "Form x {", "Form x { Bogus y { Left = 1 } }", ""}) {
        ASSERT_TRUE(user::SetClipboardText(text));
        Chord(win::VK_CONTROL, 'V');
        EXPECT_EQ(*d.Model().Text(), before) << text;
        EXPECT_EQ(d.UndoDepth(), depth) << text;
    }

    // Saved and opened again, the pasted button keeps its caption.
    Chord(win::VK_CONTROL, 'S');
    Close(d);
    designer::Designer again;
    ASSERT_FALSE(again.Open(path.string()));
    auto* reopened = again.Model().FindByName("FlatBttn2");
    ASSERT_TRUE(reopened && reopened->Host() && reopened->Host()->Object());
    EXPECT_EQ(*reopened->Host()->Object()->Get("Caption")->ToString(), "Hello");
    Close(again);
}

// Ctrl+Y does again what Ctrl+Z took back, for every kind of edit, and a new edit after an
// undo leaves nothing to redo.
TEST_F(DesignerTest, RedoDoesAgainEachEditUndoTookBack) {
    const auto path = dir / "frmRedo.lqf";
    std::ofstream(path) << "Form frmRedo {\n ClientWidth = 4800\n ClientHeight = 3600\n"
                           " CommandButton cmdA { Caption = \"A\" Left = 240 Top = 240 Width = 960 Height = 480 }\n"
                           " Control FlatBttn1 \"" << kFlatBttn << "\" { Left = 2400 Top = 240 Width = 1200 Height = 900 }\n"
                           "}\n";
    designer::Designer d;
    ASSERT_FALSE(d.Open(path.string()));
    auto* cmd = d.Model().FindByName("cmdA");
    auto* flat = d.Model().FindByName("FlatBttn1");
    ASSERT_TRUE(cmd && flat);
    struct Case {
        const char* edit;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"move", [&] { d.Select({cmd}); Key(win::VK_RIGHT); }},
        {"size", [&] { d.Select({cmd, flat}); Chord(win::VK_SHIFT, win::VK_DOWN); }},
        {"property", [&] { d.Select({cmd}); EXPECT_FALSE(d.EditProperty("Caption", "Again")); }},
        {"control property", [&] { d.Select({flat}); EXPECT_FALSE(d.EditProperty("Caption", "Flat")); }},
        {"name", [&] { d.Select({cmd}); EXPECT_FALSE(d.EditProperty("(Name)", "cmdB")); }},
        {"delete", [&] { d.Select({flat}); Key(win::VK_DELETE); }},
        {"place", [&] { Draw(d, "Label", {16, 150}, {100, 170}); }},
        {"paste", [&] { d.Select({cmd}); Chord(win::VK_CONTROL, 'C'); Chord(win::VK_CONTROL, 'V'); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        const std::string before = *d.Model().Text();
        c.run();
        const std::string after = *d.Model().Text();
        ASSERT_NE(after, before) << "the edit changed nothing";
        Chord(win::VK_CONTROL, 'Z');
        EXPECT_EQ(*d.Model().Text(), before);
        EXPECT_EQ(d.RedoDepth(), 1u);
        Chord(win::VK_CONTROL, 'Y');
        EXPECT_EQ(*d.Model().Text(), after);
        EXPECT_EQ(d.RedoDepth(), 0u);
        EXPECT_FALSE(d.Redo()) << "nothing more to redo";
    }
    // A new edit after an undo ends the redo.
    d.Select({cmd});
    Chord(win::VK_CONTROL, 'Z');
    ASSERT_EQ(d.RedoDepth(), 1u);
    Key(win::VK_LEFT);
    EXPECT_EQ(d.RedoDepth(), 0u);
    d.Model().Clear();
    Close(d);
}

// The grid: a dot at every grid step on the designed form's back (dark on a light back, light
// on a dark one), none on a control, gone when switched off, and neither saved nor in lqhost.
TEST_F(DesignerTest, TheGridDotsTheDesignedFormsBackOnlyAndIsNeitherSavedNorRun) {
    struct Case {
        const char* back;
        std::uint32_t backRgb, dotRgb;
    };
    const Case cases[] = {{"0x406020", 0x206040u, 0xFFFFFFu}, {"0xE0F0FF", 0xFFF0E0u, 0x000000u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.back);
        const auto path = dir / "frmGrid.lqf";
        std::ofstream(path) << "Form frmGrid {\n ClientWidth = 4800\n ClientHeight = 3600\n BackColor = "
                            << c.back << "\n Label lblA { Caption = \"\" Left = 480 Top = 480 Width = 960 Height = 480"
                            << " BackColor = 0x0000FF }\n}\n";
        designer::Designer d;
        ASSERT_FALSE(d.Open(path.string()));
        EXPECT_TRUE(d.Grid()) << "the grid is on from the start";
        d.Select({});
        win::RECT wr{};
        win::GetWindowRect(d.Designed()->hWnd(), &wr);
        win::POINT o{0, 0};
        win::ClientToScreen(d.Designed()->ClientHwnd(), &o);
        o = {o.x - wr.left, o.y - wr.top};
        auto at = [&](const codecs::DecodedImage& img, int x, int y) {
            return img.argb[(o.y + y) * img.width + o.x + x] & 0xFFFFFFu;
        };
        const codecs::DecodedImage on = WindowPixels(d.Designed()->hWnd(), dir / "grid.png");
        for (const win::POINT p : {win::POINT{8, 8}, win::POINT{16, 120}, win::POINT{296, 200}})
            EXPECT_EQ(at(on, p.x, p.y), c.dotRgb) << "no dot at " << p.x << "," << p.y;
        EXPECT_EQ(at(on, 9, 8), c.backRgb) << "between the dots";
        EXPECT_EQ(at(on, 12, 12), c.backRgb) << "between the dots";
        EXPECT_EQ(at(on, 40, 40), 0xFF0000u) << "a dot on the label";
        d.SetGrid(false);
        const codecs::DecodedImage off = WindowPixels(d.Designed()->hWnd(), dir / "nogrid.png");
        EXPECT_EQ(at(off, 8, 8), c.backRgb) << "a dot with the grid off";
        d.SetGrid(true);

        // A change and Ctrl+S: the file has no trace of it, and lqhost shows no dots.
        EXPECT_FALSE(d.EditProperty("Caption", "Grid"));
        Chord(win::VK_CONTROL, 'S');
        EXPECT_FALSE(d.Dirty());
        Close(d);
        const codecs::DecodedImage run = RunInLqhost(path, dir / "run.png");
        ASSERT_EQ(run.width, on.width);
        EXPECT_EQ(at(run, 8, 8), c.backRgb) << "lqhost shows the grid";
        EXPECT_EQ(at(run, 296, 200), c.backRgb) << "lqhost shows the grid";
    }
}

// More properties than the list shows: a scroll bar at its right reaches the last row, by its
// arrows, its track and its thumb, and no row lies under it.
TEST_F(DesignerTest, ThePropertyListScrollsToItsLastRowWithAScrollBar) {
    const auto path = dir / "frmRows.lqf";
    designer::Designer d;
    ASSERT_FALSE(d.Open(path.string()));
    d.Select({});
    designer::PropertyList* list = d.Properties();
    const int rows = static_cast<int>(list->Rows().size());
    ASSERT_TRUE(list->Scrolls()) << rows << " rows fit in " << list->VisibleRows();
    const win::RECT r = list->ScreenRect();
    const int barX = r.right - designer::PropertyList::kScrollWidth / 2;
    EXPECT_LE(list->ValueRect(0).right, r.right - r.left - designer::PropertyList::kScrollWidth);

    screen->ClickAt(barX, r.bottom - 4);  // the down arrow
    EXPECT_EQ(list->TopRow(), 1);
    screen->ClickAt(barX, r.top + 4);  // the up arrow
    EXPECT_EQ(list->TopRow(), 0);
    screen->ClickAt(barX, r.bottom - 24);  // the track below the thumb: a page on
    EXPECT_EQ(list->TopRow(), std::min(list->VisibleRows(), rows - list->VisibleRows()));
    // The thumb dragged to the bottom shows the last row whole.
    const forms::listlook::ScrollBar sb = forms::listlook::Layout(
        {0, 0, designer::PropertyList::kScrollWidth, r.bottom - r.top}, rows, list->VisibleRows(),
        list->TopRow());
    Drag({barX, r.top + (sb.thumb.top + sb.thumb.bottom) / 2}, {barX, r.bottom + 40});
    EXPECT_EQ(list->TopRow(), rows - list->VisibleRows());
    const win::RECT last = list->ValueRect(rows - 1);
    EXPECT_GT(last.bottom, last.top) << "the last row is not shown";
    Close(d);
}

namespace {

// The name of the node holding the control `name` in form-file text: the form's name for one
// on the form, "" when the text has no such control.
std::string HolderInFile(const forms::FormNode& node, const std::string& name) {
    for (const forms::FormNode& child : node.children) {
        if (forms::EqualsNoCase(child.name, name)) return node.name;
        if (std::string in = HolderInFile(child, name); !in.empty()) return in;
    }
    return {};
}

std::string HolderInFile(const std::string& text, const std::string& name) {
    auto parsed = forms::ParseFormFile(text);
    return parsed ? HolderInFile(*parsed, name) : std::string("(no form)");
}

win::POINT Middle(const win::RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

}  // namespace

// A drag that leaves a control's top-left corner in another container's client area moves it
// there, where it lies on the screen: into a frame, out of one onto the form, from one into
// another, several at once, a frame with what lies in it. A frame's corner over itself or
// over a frame inside it leaves it where it is. Each drop is one step that Ctrl+Z takes back
// and Ctrl+Y does again exactly, file and screen alike.
TEST_F(DesignerTest, ADraggedControlGoesIntoTheFrameItsCornerIsDroppedOnOrOutOfItAndUndoesExactly) {
    const auto path = dir / "frmDrop.lqf";
    std::ofstream(path) << "Form frmDrop {\n ClientWidth = 6000\n ClientHeight = 4200\n"
                           " Frame fraA { Caption = \"A\" Left = 240 Top = 240 Width = 2400 Height = 1920\n"
                           "  Frame fraIn { Caption = \"\" Left = 0 Top = 0 Width = 720 Height = 480 }\n"
                           "  CheckBox chkIn { Caption = \"In\" Left = 240 Top = 600 Width = 960 Height = 240 }\n"
                           " }\n"
                           " Frame fraB { Caption = \"B\" Left = 3120 Top = 240 Width = 2400 Height = 1920 }\n"
                           " Label lblOut { Caption = \"\" Left = 3120 Top = 2640 Width = 960 Height = 240 BackColor = 0x0000FF }\n"
                           " CommandButton cmdGo { Caption = \"Go\" Left = 480 Top = 2640 Width = 960 Height = 480 }\n"
                           " Control FlatBttn1 \"" << kFlatBttn << "\" { Left = 1920 Top = 2640 Width = 960 Height = 480\n"
                           "  Caption = \"Flat\" }\n"
                           " PictureBox picP { Left = 3120 Top = 3240 Width = 1440 Height = 720 }\n"
                           "}\n";
    designer::Designer d;
    ASSERT_FALSE(d.Open(path.string()));
    auto item = [&](const std::string& name) {
        designer::DesignItem* i = d.Model().FindByName(name);
        EXPECT_NE(i, nullptr) << name;
        return i;
    };
    auto holder = [](const designer::DesignItem* i) {
        return i->container ? i->container->node.name : std::string();
    };
    // The frames' client areas start at their corners: A at (16, 16), B at (208, 16) pixels.
    struct Case {
        const char* what;
        std::vector<std::string> select;  // the first is pressed and dragged
        win::POINT by;                    // pixels
        std::vector<std::pair<std::string, std::string>> holders;  // after the drop; "": the form
        std::vector<int> lead;            // the first's Left and Top after, twips
        bool red = false;                 // the first is red: it shows where it went
    };
    const Case cases[] = {
        {"a button into a frame", {"cmdGo"}, {16, -120}, {{"cmdGo", "fraA"}}, {480, 600}},
        {"a label into a frame", {"lblOut"}, {16, -120}, {{"lblOut", "fraB"}}, {240, 600}, true},
        {"a control by ProgID into a frame", {"FlatBttn1"}, {96, -120}, {{"FlatBttn1", "fraB"}}, {240, 600}},
        {"out of a frame onto the form", {"chkIn"}, {0, 160}, {{"chkIn", ""}}, {480, 3240}},
        {"from one frame into another", {"chkIn"}, {192, 0}, {{"chkIn", "fraB"}}, {240, 600}},
        {"two at once into a frame, the second keeping its distance", {"cmdGo", "FlatBttn1"}, {16, -120},
         {{"cmdGo", "fraA"}, {"FlatBttn1", "fraA"}}, {480, 600}},
        {"a frame into another with what lies in it", {"fraA"}, {208, 8},
         {{"fraA", "fraB"}, {"fraIn", "fraA"}, {"chkIn", "fraA"}}, {240, 120}},
        {"a frame whose corner lies on itself and on a frame inside it stays", {"fraA"}, {8, 8},
         {{"fraA", ""}, {"fraIn", "fraA"}}, {360, 360}},
        {"a check box moved within its frame stays in it", {"chkIn"}, {8, 8}, {{"chkIn", "fraA"}}, {360, 720}},
        {"a button into a frame inside a frame", {"cmdGo"}, {-8, -152}, {{"cmdGo", "fraIn"}}, {120, 120}},
        {"a button into a picture box", {"cmdGo"}, {192, 48}, {{"cmdGo", "picP"}}, {240, 120}},
        {"a button moved on the form stays on it", {"cmdGo"}, {16, 16}, {{"cmdGo", ""}}, {720, 2880}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = *d.Model().Text();
        std::vector<designer::DesignItem*> chosen, all;
        std::vector<win::RECT> rects;
        for (const std::string& n : c.select) chosen.push_back(item(n));
        std::vector<std::string> holdersBefore;
        for (const auto& h : c.holders) {
            all.push_back(item(h.first));
            holdersBefore.push_back(holder(all.back()));
            rects.push_back(d.ControlRect(all.back()));
        }
        d.Select(chosen);
        const win::POINT from = Middle(d.ControlRect(chosen.front()));
        Drag(At(d, from.x, from.y), At(d, from.x + c.by.x, from.y + c.by.y));
        const std::string after = *d.Model().Text();
        for (std::size_t k = 0; k < all.size(); ++k) {
            const std::string& want = c.holders[k].second;
            EXPECT_EQ(holder(all[k]), want) << c.holders[k].first;
            EXPECT_EQ(all[k]->control->Container(), want.empty() ? nullptr : item(want)->control)
                << c.holders[k].first << " lies in another window than its container's";
            EXPECT_EQ(HolderInFile(after, c.holders[k].first), want.empty() ? "frmDrop" : want);
        }
        EXPECT_EQ((std::vector<int>{chosen[0]->control->Left(), chosen[0]->control->Top()}), c.lead);
        // The others moved as the first did, wherever they went.
        for (std::size_t k = 1; k < chosen.size(); ++k) {
            const win::RECT a = d.ControlRect(chosen[0]), b = d.ControlRect(chosen[k]);
            EXPECT_EQ(b.left - a.left, rects[k].left - rects[0].left) << c.select[k];
            EXPECT_EQ(b.top - a.top, rects[k].top - rects[0].top) << c.select[k];
        }
        // A click on it selects it: it lies above its container and below the designer's surface.
        d.Select({});
        if (c.red) {
            // Painted in its new container, gone from where it was.
            win::RECT wr{};
            win::GetWindowRect(d.Designed()->hWnd(), &wr);
            const codecs::DecodedImage shown = WindowPixels(d.Designed()->hWnd(), dir / "dropped.png");
            auto at = [&](win::POINT p) {
                const win::POINT s = At(d, p.x, p.y);
                return shown.argb[(s.y - wr.top) * shown.width + s.x - wr.left] & 0xFFFFFFu;
            };
            EXPECT_EQ(at(Middle(d.ControlRect(chosen[0]))), 0xFF0000u) << "not painted in its frame";
            EXPECT_NE(at(Middle(rects[0])), 0xFF0000u) << "still painted where it was";
        }
        ClickAt(At(d, Middle(d.ControlRect(chosen[0])).x, Middle(d.ControlRect(chosen[0])).y));
        EXPECT_EQ(d.Selection(), std::vector<designer::DesignItem*>{chosen[0]});

        Chord(win::VK_CONTROL, 'Z');
        EXPECT_EQ(*d.Model().Text(), before);
        for (std::size_t k = 0; k < all.size(); ++k) {
            EXPECT_EQ(holder(all[k]), holdersBefore[k]) << "undone: " << c.holders[k].first;
            const win::RECT r = d.ControlRect(all[k]);
            EXPECT_TRUE(r.left == rects[k].left && r.top == rects[k].top && r.right == rects[k].right &&
                        r.bottom == rects[k].bottom)
                << "undone: " << c.holders[k].first << " is not where it was";
        }
        d.Select({});
        ClickAt(At(d, Middle(rects[0]).x, Middle(rects[0]).y));
        EXPECT_EQ(d.Selection(), std::vector<designer::DesignItem*>{all[0]}) << "undone";
        Chord(win::VK_CONTROL, 'Y');
        EXPECT_EQ(*d.Model().Text(), after);
        Chord(win::VK_CONTROL, 'Z');
        ASSERT_EQ(*d.Model().Text(), before);
    }

    // While the button is held, the frame the corner would drop into is outlined; none while
    // the corner stays on the form, none after the release.
    designer::DesignItem* cmd = item("cmdGo");
    designer::DesignItem* fraA = item("fraA");
    d.Select({cmd});
    screen->MoveMouse(At(d, 64, 192).x, At(d, 64, 192).y);
    screen->PressButton();
    screen->MoveMouse(At(d, 72, 200).x, At(d, 72, 200).y);
    EXPECT_EQ(d.Surface().Outlined(), nullptr) << "outlined while staying on the form";
    screen->MoveMouse(At(d, 80, 72).x, At(d, 80, 72).y);
    const win::RECT* outlined = d.Surface().Outlined();
    ASSERT_NE(outlined, nullptr) << "no outline over the frame it would drop into";
    EXPECT_EQ(outlined->left, 16);
    EXPECT_EQ(outlined->top, 16);
    EXPECT_EQ(outlined->right, 16 + 160);
    EXPECT_EQ(outlined->bottom, 16 + 128);
    ASSERT_EQ(d.Surface().Outlines().size(), 2u) << "the button is not outlined with it";
    const win::RECT button = d.ControlRect(cmd), shape = d.Surface().Outlines()[1];
    EXPECT_TRUE(shape.left == button.left && shape.top == button.top && shape.right == button.right &&
                shape.bottom == button.bottom);
    screen->ReleaseButton();
    EXPECT_EQ(d.Surface().Outlined(), nullptr);
    ASSERT_EQ(cmd->container, fraA);
    Chord(win::VK_CONTROL, 'Z');
    ASSERT_EQ(cmd->container, nullptr);

    // Arrow keys move a control within its frame, past its edge too; the frame takes it along.
    d.Select({cmd});
    Drag(At(d, 64, 192), At(d, 80, 72));
    ASSERT_EQ(cmd->container, fraA);
    for (int k = 0; k < 6; ++k) Key(win::VK_LEFT);
    EXPECT_EQ(cmd->control->Left(), 480 - 6 * 120);
    EXPECT_EQ(cmd->container, fraA);
    EXPECT_EQ(HolderInFile(*d.Model().Text(), "cmdGo"), "fraA");
    const win::RECT inFrame = d.ControlRect(cmd);
    d.Select({fraA});
    Key(win::VK_RIGHT);
    EXPECT_EQ(d.ControlRect(cmd).left, inFrame.left + 8);

    // The model refuses a frame into itself, into a frame inside it, and anything into what
    // holds no controls; nothing changes.
    const std::string now = *d.Model().Text();
    EXPECT_TRUE(d.Model().Reparent(fraA, fraA, 0, 0));
    EXPECT_TRUE(d.Model().Reparent(fraA, item("fraIn"), 0, 0));
    EXPECT_TRUE(d.Model().Reparent(item("chkIn"), item("FlatBttn1"), 0, 0));
    EXPECT_EQ(*d.Model().Text(), now);

    // Saved and opened again, the button is in the frame where it was dropped.
    Chord(win::VK_CONTROL, 'S');
    Close(d);
    designer::Designer again;
    ASSERT_FALSE(again.Open(path.string()));
    designer::DesignItem* reopened = again.Model().FindByName("cmdGo");
    ASSERT_NE(reopened, nullptr);
    ASSERT_NE(reopened->container, nullptr);
    EXPECT_EQ(reopened->container->node.name, "fraA");
    EXPECT_EQ(Geometry(reopened), (std::vector<int>{-240, 600, 960, 480}));
    designer::DesignItem* flat = again.Model().FindByName("FlatBttn1");
    ASSERT_TRUE(flat && flat->Host() && flat->Host()->Object());
    EXPECT_EQ(*flat->Host()->Object()->Get("Caption")->ToString(), "Flat");
    Close(again);
}

// Renaming a frame makes it again under the new name with its controls in it: the designer
// shows and hits them there, a control deleted before comes back into it, the file nests them
// in the new name's block, and lqhost shows them inside the frame.
TEST_F(DesignerTest, ARenamedFrameKeepsItsControlsInTheDesignerTheFileAndTheRun) {
    const auto path = dir / "frmRename.lqf";
    std::ofstream(path) << "Form frmRename {\n ClientWidth = 4800\n ClientHeight = 3600\n"
                           " Frame fraOld { Caption = \"Old\" Left = 240 Top = 240 Width = 3000 Height = 2000\n"
                           "  Label lblIn { Caption = \"\" Left = 240 Top = 480 Width = 960 Height = 480 BackColor = 0x0000FF }\n"
                           "  Frame fraSub { Caption = \"Sub\" Left = 1440 Top = 480 Width = 1200 Height = 960\n"
                           "   CheckBox chkDeep { Caption = \"Deep\" Left = 120 Top = 240 Width = 960 Height = 300 }\n"
                           "  }\n"
                           "  Control FlatBttn1 \"" << kFlatBttn << "\" { Left = 240 Top = 1200 Width = 960 Height = 480\n"
                           "   Caption = \"Flat\" }\n"
                           " }\n"
                           "}\n";
    designer::Designer d;
    ASSERT_FALSE(d.Open(path.string()));
    designer::DesignItem* frame = d.Model().FindByName("fraOld");
    designer::DesignItem* label = d.Model().FindByName("lblIn");
    designer::DesignItem* sub = d.Model().FindByName("fraSub");
    designer::DesignItem* deep = d.Model().FindByName("chkDeep");
    designer::DesignItem* flat = d.Model().FindByName("FlatBttn1");
    ASSERT_TRUE(frame && label && sub && deep && flat);
    const std::vector<designer::DesignItem*> inside{label, sub, deep, flat};
    std::vector<win::RECT> rects;
    for (designer::DesignItem* i : inside) rects.push_back(d.ControlRect(i));
    auto expectInPlace = [&](const std::string& frameName) {
        EXPECT_EQ(frame->node.name, frameName);
        for (std::size_t k = 0; k < inside.size(); ++k) {
            designer::DesignItem* i = inside[k];
            SCOPED_TRACE(i->node.name);
            const designer::DesignItem* want = i == deep ? sub : frame;
            EXPECT_EQ(i->container, want);
            EXPECT_EQ(i->control->Container(), want->control) << "shown outside its container";
            EXPECT_TRUE(i->control->Visible());
            const win::RECT r = d.ControlRect(i);
            EXPECT_TRUE(r.left == rects[k].left && r.top == rects[k].top && r.right == rects[k].right)
                << "moved";
        }
        ASSERT_TRUE(flat->Host() && flat->Host()->Object());
        EXPECT_EQ(*flat->Host()->Object()->Get("Caption")->ToString(), "Flat");
        const std::string text = *d.Model().Text();
        EXPECT_EQ(HolderInFile(text, "lblIn"), frameName) << text;
        EXPECT_EQ(HolderInFile(text, "fraSub"), frameName) << text;
        EXPECT_EQ(HolderInFile(text, "FlatBttn1"), frameName) << text;
        EXPECT_EQ(HolderInFile(text, "chkDeep"), "fraSub") << text;
    };

    ClickAt(At(d, 150, 130));
    ASSERT_EQ(d.Selection(), std::vector<designer::DesignItem*>{frame});
    ASSERT_FALSE(d.EditProperty("(Name)", "fraNew"));
    {
        SCOPED_TRACE("renamed");
        expectInPlace("fraNew");
    }
    // The check box two frames down is hit where it shows.
    ClickAt(At(d, Middle(rects[2]).x, Middle(rects[2]).y));
    EXPECT_EQ(d.Selection(), std::vector<designer::DesignItem*>{deep});

    // A label deleted, the frame renamed again and that undone, the deletion undone: the label
    // comes back into the frame as it is now.
    d.Select({label});
    Key(win::VK_DELETE);
    d.Select({frame});
    ASSERT_FALSE(d.EditProperty("(Name)", "fraBox"));
    EXPECT_EQ(HolderInFile(*d.Model().Text(), "lblIn"), "") << "a deleted control is not saved";
    Chord(win::VK_CONTROL, 'Z');
    Chord(win::VK_CONTROL, 'Z');
    {
        SCOPED_TRACE("renamed, deleted, renamed again, two undone");
        expectInPlace("fraNew");
    }
    Chord(win::VK_CONTROL, 'Z');
    {
        SCOPED_TRACE("the first rename undone");
        expectInPlace("fraOld");
    }
    Chord(win::VK_CONTROL, 'Y');

    // The renamed frame takes its controls along when dragged.
    Drag(At(d, 150, 130), At(d, 166, 138));
    EXPECT_EQ(d.ControlRect(deep).left, rects[2].left + 16);
    EXPECT_EQ(d.ControlRect(label).top, rects[0].top + 8);
    Chord(win::VK_CONTROL, 'S');
    Close(d);

    win::RECT labelRect{}, frameRect{};
    win::POINT clientOffset{};
    {
        designer::Designer again;
        ASSERT_FALSE(again.Open(path.string()));
        designer::DesignItem* f = again.Model().FindByName("fraNew");
        designer::DesignItem* l = again.Model().FindByName("lblIn");
        designer::DesignItem* c = again.Model().FindByName("chkDeep");
        ASSERT_TRUE(f && l && c);
        EXPECT_EQ(again.Model().FindByName("fraOld"), nullptr);
        EXPECT_EQ(l->container, f);
        ASSERT_NE(c->container, nullptr);
        EXPECT_EQ(c->container->container, f);
        labelRect = again.ControlRect(l);
        frameRect = again.ControlRect(f);
        win::RECT wr{};
        win::GetWindowRect(again.Designed()->hWnd(), &wr);
        win::POINT o{0, 0};
        win::ClientToScreen(again.Designed()->ClientHwnd(), &o);
        clientOffset = {o.x - wr.left, o.y - wr.top};
        Close(again);
    }
    EXPECT_EQ(labelRect.left - frameRect.left, 16);
    EXPECT_EQ(labelRect.top - frameRect.top, 32);
    // lqhost shows the label's red inside the frame, where the designer had it.
    const codecs::DecodedImage run = RunInLqhost(path, dir / "run.png");
    const win::POINT m = Middle(labelRect);
    ASSERT_LT((clientOffset.y + m.y) * run.width + clientOffset.x + m.x, run.width * run.height);
    EXPECT_EQ(run.argb[(clientOffset.y + m.y) * run.width + clientOffset.x + m.x] & 0xFFFFFF, 0xFF0000u);
}

// Deleting, dropping into a frame and renaming take the replaced controls off the form: the
// old names are free for other controls, no hidden control or window is left over, and undo
// and redo still give back the very text.
// Undo gives back what each step took: a frame comes back with the controls deleted with it,
// not with one deleted from it on its own before; and a frame deleted in one step with a
// control inside it comes back with it whichever of the two was selected first.
TEST_F(DesignerTest, UndoingAFramesDeletionBringsBackOnlyWhatWentWithIt) {
    const auto path = dir / "frmTaken.lqf";
    std::ofstream(path) << "Form frmTaken {\n ClientWidth = 6000\n ClientHeight = 4200\n"
                           " Frame fraA { Caption = \"A\" Left = 240 Top = 240 Width = 2400 Height = 1920\n"
                           "  CheckBox chkIn { Caption = \"In\" Left = 240 Top = 600 Width = 960 Height = 240 }\n"
                           "  CheckBox chkTwo { Caption = \"Two\" Left = 240 Top = 1080 Width = 960 Height = 240 }\n"
                           " }\n"
                           "}\n";
    designer::Designer d;
    ASSERT_FALSE(d.Open(path.string()));
    auto item = [&](const char* name) { return d.Model().FindByName(name); };
    const std::string original = *d.Model().Text();

    d.Select({item("chkIn")});
    Key(win::VK_DELETE);
    const std::string withoutCheck = *d.Model().Text();
    d.Select({item("fraA")});
    Key(win::VK_DELETE);
    EXPECT_EQ(item("chkTwo"), nullptr);
    ASSERT_TRUE(d.Undo());
    EXPECT_EQ(*d.Model().Text(), withoutCheck);
    EXPECT_EQ(item("chkIn"), nullptr) << "a control deleted on its own came back with its frame";
    ASSERT_NE(item("chkTwo"), nullptr);
    EXPECT_EQ(item("chkTwo")->container, item("fraA"));
    ASSERT_TRUE(d.Undo());
    EXPECT_EQ(*d.Model().Text(), original);
    ASSERT_NE(item("chkIn"), nullptr);
    EXPECT_EQ(item("chkIn")->container, item("fraA"));
    EXPECT_TRUE(item("chkIn")->control->Visible());

    for (const bool frameFirst : {true, false}) {
        SCOPED_TRACE(frameFirst ? "frame selected first" : "check box selected first");
        if (frameFirst)
            d.Select({item("fraA"), item("chkIn")});
        else
            d.Select({item("chkIn"), item("fraA")});
        Key(win::VK_DELETE);
        EXPECT_EQ(item("fraA"), nullptr);
        EXPECT_EQ(item("chkIn"), nullptr);
        ASSERT_TRUE(d.Undo());
        EXPECT_EQ(*d.Model().Text(), original);
        ASSERT_NE(item("chkIn"), nullptr);
        EXPECT_EQ(item("chkIn")->container, item("fraA"));
        EXPECT_EQ(item("chkIn")->control->Parent(), item("fraA")->control);
        ASSERT_TRUE(d.Redo());
        EXPECT_EQ(item("chkIn"), nullptr);
        ASSERT_TRUE(d.Undo());
        EXPECT_EQ(*d.Model().Text(), original);
    }
    d.Model().Clear();
    Close(d);
}

TEST_F(DesignerTest, DeletedDroppedAndRenamedControlsFreeTheirNamesAndLeaveNothingHidden) {
    const auto path = dir / "frmFree.lqf";
    std::ofstream(path) << "Form frmFree {\n ClientWidth = 6000\n ClientHeight = 4200\n"
                           " Frame fraA { Caption = \"A\" Left = 240 Top = 240 Width = 2400 Height = 1920\n"
                           "  CheckBox chkIn { Caption = \"In\" Left = 240 Top = 600 Width = 960 Height = 240 }\n"
                           " }\n"
                           " CommandButton cmdGo { Caption = \"Go\" Left = 480 Top = 2640 Width = 960 Height = 480 }\n"
                           " Control FlatBttn1 \"" << kFlatBttn << "\" { Left = 1920 Top = 2640 Width = 960 Height = 480\n"
                           "  Caption = \"Flat\" }\n"
                           " TextBox txtSpare { Text = \"Spare\" Left = 3120 Top = 2640 Width = 960 Height = 360 }\n"
                           "}\n";
    designer::Designer d;
    ASSERT_FALSE(d.Open(path.string()));
    forms::Form& form = *d.Designed();
    auto item = [&](const char* name) {
        designer::DesignItem* i = d.Model().FindByName(name);
        EXPECT_NE(i, nullptr) << name;
        return i;
    };
    auto hidden = [&] {
        std::size_t n = 0;
        for (const auto& c : form.Controls()) n += c->Visible() ? 0 : 1;
        return n;
    };
    auto named = [&](const char* name) {
        std::size_t n = 0;
        for (const auto& c : form.Controls()) n += forms::EqualsNoCase(c->Name(), name) ? 1 : 0;
        return n;
    };
    struct Case {
        const char* what;
        std::function<void()> edit;
        std::vector<const char*> freed;  // names no control holds afterwards
        const char* kept;                // a name held afterwards by one control only
    };
    const Case cases[] = {
        {"delete a button", [&] { d.Select({item("cmdGo")}); Key(win::VK_DELETE); }, {"cmdGo"}, nullptr},
        {"delete a control by ProgID", [&] { d.Select({item("FlatBttn1")}); Key(win::VK_DELETE); },
         {"FlatBttn1"}, nullptr},
        {"delete a frame with a check box in it", [&] { d.Select({item("fraA")}); Key(win::VK_DELETE); },
         {"fraA", "chkIn"}, nullptr},
        {"drop a button into a frame",
         [&] {
             d.Select({item("cmdGo")});
             const win::RECT r = d.ControlRect(item("cmdGo"));
             const win::POINT from{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
             Drag(At(d, from.x, from.y), At(d, from.x + 16, from.y - 120));
             ASSERT_EQ(item("cmdGo")->container, item("fraA"));
         },
         {}, "cmdGo"},
        {"drop a check box out of its frame onto the form",
         [&] {
             d.Select({item("chkIn")});
             const win::RECT r = d.ControlRect(item("chkIn"));
             const win::POINT from{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
             Drag(At(d, from.x, from.y), At(d, from.x, from.y + 160));
             ASSERT_EQ(item("chkIn")->container, nullptr);
         },
         {}, "chkIn"},
        {"rename a frame", [&] { d.Select({item("fraA")}); ASSERT_FALSE(d.EditProperty("(Name)", "fraNew")); },
         {"fraA"}, "chkIn"},
    };
    const std::string original = *d.Model().Text();
    const std::size_t hiddenBefore = hidden();
    const std::size_t controlsBefore = form.Controls().size();
    d.Select({});
    user::PumpPending();
    const std::size_t windowsBefore = user::Live().windows;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Done, undone and done again a few times: nothing piles up.
        for (int round = 0; round < 3; ++round) {
            c.edit();
            const std::string after = *d.Model().Text();
            ASSERT_NE(after, original);
            EXPECT_EQ(hidden(), hiddenBefore) << "a replaced control is left hidden";
            EXPECT_LE(form.Controls().size(), controlsBefore);
            if (c.kept) {
                EXPECT_EQ(named(c.kept), 1u) << c.kept;
            }
            for (const char* name : c.freed) {
                EXPECT_EQ(form.FindControl(name), nullptr) << name;
                // Another control takes the name, on the form and in the file, and gives it back.
                d.Select({item("txtSpare")});
                ASSERT_FALSE(d.EditProperty("(Name)", name)) << name;
                designer::DesignItem* spare = d.Model().FindByName(name);
                ASSERT_NE(spare, nullptr);
                EXPECT_EQ(form.FindControl(name), spare->control);
                EXPECT_EQ(named(name), 1u);
                EXPECT_NE(d.Model().Text()->find("TextBox " + std::string(name)), std::string::npos);
                ASSERT_TRUE(d.Undo());
                EXPECT_EQ(*d.Model().Text(), after);
            }
            ASSERT_TRUE(d.Undo());
            EXPECT_EQ(*d.Model().Text(), original);
            ASSERT_TRUE(d.Redo());
            EXPECT_EQ(*d.Model().Text(), after);
            ASSERT_TRUE(d.Undo());
            EXPECT_EQ(*d.Model().Text(), original);
            EXPECT_EQ(hidden(), hiddenBefore);
            EXPECT_EQ(form.Controls().size(), controlsBefore);
            d.Select({});  // without the selection's handles
            user::PumpPending();
            EXPECT_EQ(user::Live().windows, windowsBefore) << "windows piled up";
        }
    }
    // A new control by ProgID takes the first free name, one a deleted control held too.
    d.Select({item("FlatBttn1")});
    Key(win::VK_DELETE);
    EXPECT_EQ(d.Model().UniqueName("FlatBttn"), "FlatBttn1");
    d.Model().Clear();
    Close(d);
}
