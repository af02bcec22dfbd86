/*
 * Drives shown forms on a headless screen: the tests read composed pixels, move and press the
 * simulated mouse, send keys, and compare what the controls' handlers logged. frmControls, built
 * from the kControls text, binds a typed pointer to each named control and, in its constructor,
 * hooks handlers that append to log or moves. The tests can therefore assert the exact order of
 * clicks from mouse, keyboard and code. Later tests build small forms of their own for icons,
 * window styles and tooltips. Each test unloads its forms before ExpectNothingLeft checks that
 * nothing was left behind.
 */
#include <cstdint>
#include <string>
#include <vector>

#include "FormsTestSupport.h"
#include "display/HeadlessDriver.h"
#include "forms/CheckBox.h"
#include "forms/ComboBox.h"
#include "forms/CommandButton.h"
#include "forms/Image.h"
#include "forms/Label.h"
#include "forms/Line.h"
#include "forms/ListBox.h"
#include "forms/PictureBox.h"
#include "forms/TextBox.h"
#include "gdi/GdiPlatform.h"
#include "user/User.h"

namespace {
using formstest::FormsTest;

// The colours are written with blue in the high byte: the form's 0x00FF0000 reads back as RGB(0,
// 0, 255), and the line's 0x000000FF as RGB(255, 0, 0). lblSolid's TabIndex 0 puts txtAfterLabel
// right after it in tab order.
constexpr const char* kControls = R"(
Form frmControls {
    Caption = "Controls"
    ClientWidth = 6000
    ClientHeight = 4500
    Left = 1500
    Top = 1500
    BackColor = 0x00FF0000
    Label lblClear { Caption = "Clear"; BackStyle = 0; ForeColor = 0x00FFFFFF
                     Left = 120; Top = 120; Width = 1500; Height = 300; MousePointer = 10; TabIndex = 8 }
    Label lblSolid { Caption = "&Solid"; BackColor = 0x0000FF00; Left = 1800; Top = 120
                     Width = 1500; Height = 300; TabIndex = 0 }
    TextBox txtAfterLabel { Left = 3600; Top = 120; Width = 1500; Height = 300; TabIndex = 1 }
    CheckBox chkThree { Caption = "Three"; Value = 2; Left = 120; Top = 600; Width = 1500
                        Height = 300; TabIndex = 2 }
    CommandButton cmdOK { Caption = "OK"; Default = true; Left = 1800; Top = 600; Width = 1200
                          Height = 375; TabIndex = 3 }
    CommandButton cmdCancel { Caption = "Cancel"; Cancel = true; Left = 3150; Top = 600
                              Width = 1200; Height = 375; TabIndex = 4 }
    ListBox lstItems { Left = 120; Top = 1200; Width = 1800; Height = 1000; TabIndex = 5 }
    ComboBox cboItems { Left = 2100; Top = 1200; Width = 1800; Height = 315; TabIndex = 6 }
    Line linDiagonal { X1 = 120; Y1 = 2400; X2 = 1620; Y2 = 3900; BorderColor = 0x000000FF }
    PictureBox picBox { Left = 2100; Top = 2400; Width = 1500; Height = 1500; BackColor = 0x00FFFFFF
                        TabIndex = 7
        Label lblInside { Caption = "in"; Left = 150; Top = 150; Width = 600; Height = 300
                          TabIndex = 9 }
    }
    Image imgPicture { Left = 4000; Top = 2400; Width = 600; Height = 600; Stretch = true }
}
)";

struct frmControls : forms::Form {
    // The member initialisers below run before this body, so every control pointer is already
    // bound when the handlers are hooked.
    frmControls() : Form(FromText{kControls}) {
        lblClear->Click = [this] { log.push_back("lblClear Click"); };
        lblClear->MouseMove = [this](int, int, float x, float y) {
            moves.push_back({static_cast<int>(x), static_cast<int>(y)});
        };
        // The value is read inside the handler, so the log shows the state after the change: 1,
        // then 0, then 2.
        chkThree->Click = [this] { log.push_back("chk " + std::to_string(chkThree->Value())); };
        cmdOK->Click = [this] { log.push_back("OK"); };
        cmdCancel->Click = [this] { log.push_back("Cancel"); };
        lstItems->Click = [this] { log.push_back("lst " + lstItems->Text()); };
        lstItems->DblClick = [this] { log.push_back("lst dbl"); };
        cboItems->Click = [this] { log.push_back("cbo " + cboItems->Text()); };
        lblInside->Click = [this] { log.push_back("lblInside Click"); };
    }
    forms::Label* lblClear = Get<forms::Label>("lblClear");
    forms::Label* lblSolid = Get<forms::Label>("lblSolid");
    forms::TextBox* txtAfterLabel = Get<forms::TextBox>("txtAfterLabel");
    forms::CheckBox* chkThree = Get<forms::CheckBox>("chkThree");
    forms::CommandButton* cmdOK = Get<forms::CommandButton>("cmdOK");
    forms::CommandButton* cmdCancel = Get<forms::CommandButton>("cmdCancel");
    forms::ListBox* lstItems = Get<forms::ListBox>("lstItems");
    forms::ComboBox* cboItems = Get<forms::ComboBox>("cboItems");
    forms::Line* linDiagonal = Get<forms::Line>("linDiagonal");
    forms::PictureBox* picBox = Get<forms::PictureBox>("picBox");
    forms::Label* lblInside = Get<forms::Label>("lblInside");
    forms::Image* imgPicture = Get<forms::Image>("imgPicture");
    std::vector<std::string> log;
    // Mouse positions on lblClear, in twips relative to the label, as the MouseMove handler gets
    // them.
    std::vector<std::pair<int, int>> moves;
};

TEST_F(FormsTest, LabelsAreDrawnByTheirContainerAndGetItsMouseInput) {
    {
        frmControls f;
        ASSERT_TRUE(f.LoadError().Ok()) << f.LoadError().Description();
        f.Show();
        // A transparent label shows the form's blue through it; an opaque one its own green.
        EXPECT_EQ(PixelIn(f.lblClear, 1, 1), win::RGB(0, 0, 255));
        EXPECT_EQ(PixelIn(f.lblSolid, 1, 1), win::RGB(0, 255, 0));
        // Windowless: no window of their own, yet they are clicked and followed.
        EXPECT_EQ(f.lblClear->hWnd(), 0u);
        const win::RECT r = f.lblClear->ScreenRect();
        // The pointer is 4 by 2 pixels into the label, and the handler gets (60, 30): at 15 twips
        // a pixel, 4 times 15 is 60 and 2 times 15 is 30.
        screen->MoveMouse(r.left + 4, r.top + 2);
        EXPECT_EQ(screen->Cursor(), win::LoadCursorA(0, win::IDC_UPARROW));  // its MousePointer
        ASSERT_FALSE(f.moves.empty());
        EXPECT_EQ(f.moves.back(), (std::pair<int, int>{60, 30}));  // twips, relative to it
        Click(f.lblClear);
        // lblInside belongs to the picture box, so the click reaches it through the box rather
        // than the form.
        Click(f.lblInside);  // inside the picture box: the box routes it
        EXPECT_EQ(f.log, (std::vector<std::string>{"lblClear Click", "lblInside Click"}));
        // Alt+S, the label's access key, focuses the control after it in tab order.
        Chord(win::VK_MENU, 'S');
        EXPECT_TRUE(f.txtAfterLabel->HasFocus());
        // Hiding a label repaints what was under it.
        f.lblSolid->SetVisible(false);
        // Once hidden, the label's spot shows the form's blue again.
        EXPECT_EQ(PixelIn(f.lblSolid, 1, 1), win::RGB(0, 0, 255));
        Screenshot(f, "controls");
        f.Unload();
    }
    ExpectNothingLeft();
}

TEST_F(FormsTest, UnderlinedLabelFontDrawsAnUnderline) {
    {
        frmControls f;
        // An opaque white label with black text gives a background with no black pixels, so every
        // black pixel counted below is ink.
        f.lblClear->SetBackStyle(1);
        f.lblClear->SetBackColor(forms::vbWhite);
        f.lblClear->SetForeColor(forms::vbBlack);
        f.Show();
        // inkRows counts the rows of the label's screen area with more than 20 pure black pixels
        // (the low 24 bits all zero); letter strokes alone stay under that, a line across the word
        // does not.
        auto inkRows = [&] {
            int rows = 0;
            user::PumpPending();
            screen->ComposeScreen();
            gdi::PixelView v;
            EXPECT_TRUE(gdi::GetPixelView(gdi::ScreenBitmap(), &v));
            const win::RECT r = f.lblClear->ScreenRect();
            for (int y = r.top; y < r.bottom; ++y) {
                int ink = 0;
                for (int x = r.left; x < r.right; ++x)
                    if ((v.pixels[y * v.stride + x] & 0xFFFFFF) == 0) ++ink;
                if (ink > 20) ++rows;  // a line across the word, not letters
            }
            return rows;
        };
        // Without underline, no row passes the threshold.
        EXPECT_EQ(inkRows(), 0);
        forms::Font font = f.lblClear->GetFont();
        font.underline = true;
        f.lblClear->SetFont(font);
        EXPECT_GE(inkRows(), 1);
        f.Unload();
    }
    ExpectNothingLeft();
}

TEST_F(FormsTest, CheckBoxThreeStatesDefaultAndCancelButtons) {
    {
        frmControls f;
        f.Show();
        // The Value = 2 from the form text is the grayed state.
        EXPECT_EQ(f.chkThree->Value(), forms::vbGrayed);
        // Two clicks go grayed to 1 and then 1 to 0, logging "chk 1" and "chk 0".
        Click(f.chkThree);
        Click(f.chkThree);
        f.chkThree->SetValue(forms::vbGrayed);  // from code: Click runs too
        f.chkThree->SetValue(forms::vbGrayed);  // no change, no Click
        EXPECT_EQ(f.log, (std::vector<std::string>{"chk 1", "chk 0", "chk 2"}));
        f.log.clear();
        // Enter anywhere but on a button presses the default one, Escape the cancel one.
        f.txtAfterLabel->SetFocus();
        // With the focus on the text box, Enter presses cmdOK and Escape presses cmdCancel, giving
        // "OK" and "Cancel".
        Key(win::VK_RETURN);
        Key(win::VK_ESCAPE);
        // On a button Enter presses that button.
        f.cmdCancel->SetFocus();
        // With the focus on cmdCancel, Enter presses cmdCancel instead of the default cmdOK.
        Key(win::VK_RETURN);
        EXPECT_EQ(f.log, (std::vector<std::string>{"OK", "Cancel", "Cancel"}));
        // A press dragged off the button before release does not click.
        f.log.clear();
        const win::RECT b = f.cmdOK->ScreenRect();
        screen->MoveMouse(b.left + 5, b.top + 5);
        screen->PressButton();
        screen->MoveMouse(b.right + 40, b.top + 5);
        // The release lands 40 pixels to the right of the button, so the press is dropped.
        screen->ReleaseButton();
        EXPECT_TRUE(f.log.empty());
        f.Unload();
    }
    ExpectNothingLeft();
}

TEST_F(FormsTest, ListAndComboByKeyboardAndMouse) {
    {
        frmControls f;
        for (const char* s : {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta",
                              "iota", "kappa"})
            f.lstItems->AddItem(s);
        for (const char* s : {"one", "two", "three"}) f.cboItems->AddItem(s);
        f.Show();
        // Clicking item 1 selects "beta" and logs it.
        Click(f.lstItems->ItemScreenRect(1));
        EXPECT_EQ(f.lstItems->ListIndex(), 1);
        Key(win::VK_DOWN);
        // No item starts with S, so the selection stays on "gamma" and nothing is logged; the key
        // is not taken as lblSolid's access key, since the list keeps the focus.
        Key('S');  // first letters jump, even one that is a label's access key
        Key('K');
        Key(win::VK_HOME);
        EXPECT_EQ(f.log, (std::vector<std::string>{"lst beta", "lst gamma", "lst kappa", "lst alpha"}));
        EXPECT_TRUE(f.lstItems->HasFocus());
        // The list scrolls to show the end.
        Key(win::VK_END);
        // Ten items do not fit in the 1000-twip list, so jumping to the end scrolls it and
        // TopIndex becomes positive.
        EXPECT_GT(f.lstItems->TopIndex(), 0);
        DoubleClick(f.lstItems->ItemScreenRect(f.lstItems->TopIndex()));
        EXPECT_EQ(f.log.back(), "lst dbl");

        f.log.clear();
        f.cboItems->SetFocus();
        // With nothing selected, the first Down picks "one" and the second "two", each logged.
        Key(win::VK_DOWN);
        Key(win::VK_DOWN);
        EXPECT_EQ(f.cboItems->Text(), "two");
        Chord(win::VK_MENU, win::VK_DOWN);  // opens the list
        ASSERT_TRUE(f.cboItems->DroppedDown());
        // In the open list Down moves to "three", and Enter takes it.
        Key(win::VK_DOWN);
        Key(win::VK_RETURN);  // takes the item, and does not press the default button
        EXPECT_FALSE(f.cboItems->DroppedDown());
        EXPECT_EQ(f.log, (std::vector<std::string>{"cbo one", "cbo two", "cbo three"}));
        Click(f.cboItems);
        ASSERT_TRUE(f.cboItems->DroppedDown());
        Key(win::VK_ESCAPE);  // closes the list, not the form's cancel button
        EXPECT_FALSE(f.cboItems->DroppedDown());
        // Escape closes the list without pressing cmdCancel, so the log still holds only the three
        // combo entries.
        EXPECT_EQ(f.log.size(), 3u);
        f.Unload();
    }
    ExpectNothingLeft();
}

TEST_F(FormsTest, LinesPictureBoxesAndImagesPaint) {
    {
        frmControls f;
        // A 2 x 2 bitmap picture: red, green / blue, white, stretched over the image.
        const win::HDC screenDC = win::GetDC(0);
        const win::HBITMAP bmp = win::CreateCompatibleBitmap(screenDC, 2, 2);
        win::ReleaseDC(0, screenDC);
        const win::HDC mem = win::CreateCompatibleDC(0);
        const win::HGDIOBJ old = win::SelectObject(mem, bmp);
        win::SetPixelV(mem, 0, 0, win::RGB(255, 0, 0));
        win::SetPixelV(mem, 1, 0, win::RGB(0, 255, 0));
        win::SetPixelV(mem, 0, 1, win::RGB(0, 0, 255));
        win::SetPixelV(mem, 1, 1, win::RGB(255, 255, 255));
        // The bitmap is deselected and the memory DC deleted before the picture is made from it,
        // so the bitmap is not left selected into any DC.
        win::SelectObject(mem, old);
        win::DeleteDC(mem);
        f.imgPicture->SetPicture(ole::Picture::FromBitmap(bmp, true));
        f.Show();
        // The 600-twip image is 40 pixels square at 15 twips a pixel, so each source pixel covers
        // 20 by 20: (5, 5) falls in the red quarter and (35, 35) in the white one.
        EXPECT_EQ(PixelIn(f.imgPicture, 5, 5), win::RGB(255, 0, 0));
        EXPECT_EQ(PixelIn(f.imgPicture, 35, 35), win::RGB(255, 255, 255));
        // The line's both ends are drawn, in its colour.
        const win::RECT line = f.linDiagonal->ScreenRect();
        screen->ComposeScreen();
        // The line's end points are given in form twips and turned into screen pixels to read them
        // from the composed screen.
        const win::POINT start = f.ClientToScreenTwips(120, 2400);
        const win::POINT end = f.ClientToScreenTwips(1620, 3900);
        EXPECT_EQ(screen->ScreenPixel(start.x, start.y), win::RGB(255, 0, 0));
        EXPECT_EQ(screen->ScreenPixel(end.x, end.y), win::RGB(255, 0, 0));
        // One pixel past the end shows the form's blue, so the line stops at its end point.
        EXPECT_EQ(screen->ScreenPixel(end.x + 1, end.y), win::RGB(0, 0, 255));
        (void)line;
        // The picture box: white inside its sunken edge.
        EXPECT_EQ(PixelIn(f.picBox, 40, 60), win::RGB(255, 255, 255));
        f.Unload();
        // The picture is cleared after the unload so the bitmap it holds is freed before
        // ExpectNothingLeft.
        f.imgPicture->SetPicture(nullptr);
    }
    ExpectNothingLeft();
}

// A 16 x 16 icon file: 32-bit colour, all of it a solid red.
std::vector<std::uint8_t> RedIcon() {
    std::vector<std::uint8_t> b;
    auto u16 = [&](int v) {
        b.push_back(static_cast<std::uint8_t>(v));
        b.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto u32 = [&](std::uint32_t v) {
        u16(static_cast<int>(v & 0xFFFF));
        u16(static_cast<int>(v >> 16));
    };
    // 1128 bytes: the 40 bytes written by the line that starts with u32(40), 16 by 16 four-byte
    // pixels (1024) and 16 rows of four mask bytes (64).
    const std::uint32_t image = 40 + 16 * 16 * 4 + 16 * 4;
    u16(0), u16(1), u16(1);                                  // ICONDIR
    b.push_back(16), b.push_back(16), b.push_back(0), b.push_back(0);
    // 22 is where the image starts: the three u16 values make 6 bytes and this entry makes 16
    // more.
    u16(1), u16(32), u32(image), u32(22);                    // the one entry
    u32(40), u32(16), u32(32), u16(1), u16(32), u32(0), u32(0), u32(0), u32(0), u32(0), u32(0);
    // Written low byte first, 0xFFFF0000 gives the bytes 00 00 FF FF in the file.
    for (int i = 0; i < 16 * 16; ++i) u32(0xFFFF0000);       // BGRA red, opaque
    for (int i = 0; i < 16 * 4; ++i) b.push_back(0);         // AND mask: all shown
    return b;
}

TEST_F(FormsTest, FormIconTaskbarAndBorder) {
    {
        forms::Form withIcon(forms::Form::FromText{"Form frmIcon { Caption = \"Icon\" }"});
        // The icon is set from raw file bytes through the generic property path, as a form file's
        // data would be.
        ASSERT_TRUE(withIcon.SetProperty("Icon", core::Variant(core::ByteArray(RedIcon()))).Ok());
        ASSERT_TRUE(withIcon.Icon());
        EXPECT_EQ(withIcon.Icon()->Type(), ole::PICTYPE_ICON);
        withIcon.Show();
        EXPECT_NE(screen->Native(withIcon.hWnd())->icon, 0u);  // the window shows it
        // Bytes that are no picture are refused with 481 and change nothing.
        EXPECT_EQ(withIcon.SetProperty("Icon", core::Variant(core::ByteArray{1, 2, 3})).Number(), 481);
        // The refused bytes leave the earlier icon in place.
        EXPECT_TRUE(withIcon.Icon());
        // The same picture as a label's custom mouse pointer.
        auto* label = withIcon.Add<forms::Label>("lblPointer");
        label->Move(0, 0, 1500, 600);
        ASSERT_TRUE(label->SetProperty("MouseIcon", core::Variant(core::ByteArray(RedIcon()))).Ok());
        // vbCustom makes the label use its MouseIcon as the cursor, compared below by handle.
        label->SetMousePointer(forms::vbCustom);
        const win::RECT lr = label->ScreenRect();
        screen->MoveMouse(lr.left + 5, lr.top + 5);
        EXPECT_EQ(screen->Cursor(), static_cast<win::HCURSOR>(label->MouseIcon()->Handle()));
        screen->MoveMouse(lr.right + 5, lr.bottom + 5);
        // Outside the label the cursor goes back to the standard arrow.
        EXPECT_EQ(screen->Cursor(), win::LoadCursorA(0, win::IDC_ARROW));
        withIcon.Unload();
        // A 16 x 16 icon as a form file carries it.
        forms::Form f(forms::Form::FromText{R"(Form frmTool {
            Caption = "Tool"
            ShowInTaskbar = false
            BorderStyle = 3
        })"});
        f.Show();
        const auto* native = screen->Native(f.hWnd());
        ASSERT_TRUE(native);
        // ShowInTaskbar = false shows up as skipTaskbar on the native window, and BorderStyle 3
        // leaves it not resizable.
        EXPECT_TRUE(native->desc.skipTaskbar);
        EXPECT_FALSE(native->desc.resizable);
        EXPECT_EQ(native->desc.title, "Tool");
        f.SetCaption("Renamed");
        // A new caption is passed on to the native window's title.
        EXPECT_EQ(screen->Native(f.hWnd())->desc.title, "Renamed");
        // A form with default settings serves as the contrast: in the taskbar and resizable.
        forms::Form main(forms::Form::FromText{"Form frmMain { Caption = \"Main\" }"});
        main.Show();
        EXPECT_FALSE(screen->Native(main.hWnd())->desc.skipTaskbar);
        EXPECT_TRUE(screen->Native(main.hWnd())->desc.resizable);
        f.Unload();
        main.Unload();
    }
    ExpectNothingLeft();
}

// A tooltip comes up for the control the pointer rests on, windowed or drawn by its container,
// with the control's text; none over a control without one, none while buttons are pressed.
TEST_F(FormsTest, ToolTipTextShowsForTheControlUnderThePointer) {
    forms::Form form(forms::Form::FromText{R"(Form frmTips {
        ClientWidth = 6000
        ClientHeight = 3000
        Label lblTip { Caption = "Label"; Left = 120; Top = 120; Width = 1500; Height = 300
                       ToolTipText = "Visit the site" }
        CommandButton cmdTip { Caption = "OK"; Left = 1800; Top = 120; Width = 1200; Height = 375
                               ToolTipText = "Save it" }
        Label lblPlain { Caption = "Plain"; Left = 3300; Top = 120; Width = 1500; Height = 300 }
    })"});
    form.Show();
    auto* label = form.Get<forms::Label>("lblTip");
    auto* button = form.Get<forms::CommandButton>("cmdTip");
    // "(none)" stands for either no tooltip window at all or one that is hidden; otherwise the
    // window's text is the tip shown.
    auto tip = [&]() -> std::string {
        const win::HWND h = form.ToolTipWindow();
        if (!h || !win::IsWindowVisible(h)) return "(none)";
        char text[100] = {};
        win::GetWindowTextA(h, text, sizeof text);
        return text;
    };
    // Two small moves put the pointer over the control, then the headless clock is advanced by 600
    // before the tip is read.
    auto restOn = [&](const forms::Control* c) {
        const win::RECT r = c->ScreenRect();
        screen->MoveMouse(r.left + 4, r.top + 4);
        screen->MoveMouse(r.left + 5, r.top + 5);
        screen->AdvanceClock(600);
    };
    restOn(form.Get<forms::Label>("lblPlain"));
    EXPECT_EQ(tip(), "(none)");
    restOn(label);
    EXPECT_EQ(tip(), "Visit the site");
    restOn(button);
    EXPECT_EQ(tip(), "Save it");
    screen->PressButton();
    // Pressing a mouse button hides the tip shown over the button.
    EXPECT_EQ(tip(), "(none)");
    screen->ReleaseButton();
    // A new text shows from the next rest on.
    label->SetToolTipText("Another text");
    restOn(label);
    EXPECT_EQ(tip(), "Another text");
    restOn(form.Get<forms::Label>("lblPlain"));
    EXPECT_EQ(tip(), "(none)");
    form.Unload();
    ExpectNothingLeft();
}

}  // namespace
