/*
 * Tests for the support library's about box, which is shown modally for a given library name and
 * version. Each test opens the box with ShowAbout, which registers a handler for the next modal
 * form and then calls ShowAboutBox. ShowAboutBox blocks until the box closes, so the handler
 * checks the box, drives the mouse and clicks OK to close it. The fixture helpers move the
 * simulated mouse onto a control or onto empty background. They also scan the composed screen
 * bitmap for the link's hover colour. ExpectNothingLeft runs after each showing to check that
 * nothing stays open.
 */
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "FormsTestSupport.h"
#include "RecordingOpener.h"
#include "forms/App.h"
#include "forms/Units.h"
#include "frmAbout.h"
#include "gdi/GdiPlatform.h"
#include "support/AboutBox.h"
#include "user/User.h"

namespace supporttest {
namespace {

// The product name goes into both the caption and the title line, and the three numbers become the
// version text, so the tests below compare against strings built from these values.
constexpr support::LibraryVersion kClearpane{"Halcyrix Transparent Image ActiveX Control", 2, 0, 0};
constexpr support::LibraryVersion kHoverpad{"Halcyrix Flat Button Control", 1, 5, 0};

TEST(VersionText, IsMajorMinorRevisionInPlainDecimals) {
    struct Case {
        support::LibraryVersion version;
        const char* text;
    };
    // The third case checks that each number is printed in plain decimal without padding or width:
    // 10, 0 and 123 give "10.0.123".
    const Case cases[] = {
        {kClearpane, "2.0.0"},
        {kHoverpad, "1.5.0"},
        {{"x", 10, 0, 123}, "10.0.123"},
    };
    for (const Case& c : cases) EXPECT_EQ(support::VersionText(c.version), c.text);
}

// Each helper drives the simulated screen the fixture provides, so mouse moves and clock steps
// reach the box through that screen's message pumping.
class AboutBoxTest : public formstest::FormsTest {
  protected:
    // Shows the box for `version`; `script` runs while it is up and must close it.
    void ShowAbout(const support::LibraryVersion& version,
                   std::function<void(support::frmAbout&)> script) {
        // The flag proves the handler ran at all; without it a box that never went modal would
        // pass silently.
        bool ran = false;
        forms::testing::ExpectModal([&](forms::Form& modal) {
            ran = true;
            auto* box = dynamic_cast<support::frmAbout*>(&modal);
            // ASSERT inside the lambda returns only from the handler, not from the test.
            ASSERT_NE(box, nullptr) << "another modal window: " << modal.Caption();
            EXPECT_TRUE(box->Visible());
            script(*box);
        });
        // This call returns only after the box has closed, which is why the script must end by
        // clicking OK.
        support::ShowAboutBox(version);
        EXPECT_TRUE(ran) << "the box was not shown modally";
    }

    void MoveOnto(const forms::Control* control) {
        const win::RECT r = control->ScreenRect();
        // Aims at the centre of the control's screen rectangle so the move lands inside it
        // whatever its size.
        screen->MoveMouse((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // A point of the box that no control covers: right of the OK button.
    void MoveOntoBackground(const forms::Form& box) {
        // In twips, (4200, 1200) lies right of OK, whose right edge is 1968 + 972 = 2940. It is
        // inside OK's band of 984 to 1380 and below every label; the lowest, lblWeb, ends at 660 +
        // 192 = 852.
        const win::POINT p = box.ClientToScreenTwips(4200, 1200);
        screen->MoveMouse(p.x, p.y);
    }

    // Whether some pixel of the label is drawn on the screen in the dark red of the hovered link.
    bool ShowsDarkRed(const forms::Label* label) {
        // Pending paint messages are pumped and the screen composed first, so the bitmap shows the
        // label's current colour rather than an older frame.
        user::PumpPending();
        screen->ComposeScreen();
        gdi::PixelView v;
        // Without a pixel view nothing can be seen, so the answer is "not dark red".
        if (!gdi::GetPixelView(gdi::ScreenBitmap(), &v)) return false;
        const win::RECT r = label->ScreenRect();
        // The label's rectangle is clamped to the bitmap, so a label partly off screen reads no
        // pixels outside it.
        for (int y = std::max(0, r.top); y < std::min(v.height, r.bottom); ++y)
            for (int x = std::max(0, r.left); x < std::min(v.width, r.right); ++x)
                if ((v.pixels[static_cast<std::ptrdiff_t>(y) * v.stride + x] & 0xFFFFFF) ==
                    0xC00000)
                    return true;
        return false;
    }
};

// The script checks text, window style, layout, the link's look and pointer, and the tooltip, and
// then closes the box.
TEST_F(AboutBoxTest, ShowsTheProductAndVersionAndLooksAsDesigned) {
    ShowAbout(kClearpane, [this](support::frmAbout& box) {
        EXPECT_TRUE(box.LoadError().Ok()) << box.LoadError().Description();
        EXPECT_EQ(box.Caption(), "About Halcyrix Transparent Image ActiveX Control");
        EXPECT_EQ(box.lblTitle->Caption(),
                  "Halcyrix Transparent Image ActiveX Control Version 2.0.0");

        EXPECT_EQ(box.BorderStyle(), forms::vbFixedDialog);
        EXPECT_FALSE(box.MinButton());
        EXPECT_FALSE(box.MaxButton());
        EXPECT_FALSE(box.ShowInTaskbar());
        // A fixed dialog with no icon, no min or max buttons and no taskbar entry.
        EXPECT_FALSE(box.Icon());
        // The client area in whole pixels of the screen.
        win::RECT client;
        ASSERT_TRUE(win::GetClientRect(box.ClientHwnd(), &client));
        // The client size is given in twips and compared after converting to whole screen pixels.
        EXPECT_EQ(client.right, forms::TwipsToPixels(4836));
        EXPECT_EQ(client.bottom, forms::TwipsToPixels(1464));

        struct Place {
            forms::Control* control;
            // A tabIndex of -1 skips the tab-order check; the image is the only entry that uses
            // it.
            int left, top, width, height, tabIndex;  // -1: none
        };
        const Place places[] = {
            {box.lblWeb, 708, 660, 3672, 192, 0},       {box.lblTitle, 108, 84, 4536, 204, 1},
            {box.lblCopyright, 708, 372, 3540, 204, 2}, {box.cmdOK, 1968, 984, 972, 396, 3},
            {box.imgIcon, 144, 408, 384, 384, -1},
        };
        for (const Place& p : places) {
            SCOPED_TRACE(p.control->Name());
            EXPECT_EQ(p.control->Left(), p.left);
            EXPECT_EQ(p.control->Top(), p.top);
            EXPECT_EQ(p.control->Width(), p.width);
            EXPECT_EQ(p.control->Height(), p.height);
            if (p.tabIndex >= 0) {
                EXPECT_EQ(p.control->TabIndex(), p.tabIndex);
            }
        }

        // rfind with start 0 succeeds only if the caption begins with the scheme, so this is a
        // prefix check.
        EXPECT_EQ(box.lblWeb->Caption().rfind("http://", 0), 0u) << box.lblWeb->Caption();
        EXPECT_EQ(box.lblWeb->ForeColor(), forms::vbHighlight);
        EXPECT_EQ(box.lblWeb->BackStyle(), 0);
        EXPECT_EQ(box.lblWeb->GetFont().name, "MS Sans Serif");
        EXPECT_TRUE(box.lblWeb->GetFont().underline);
        // The custom pointer must be a 32 by 32 cursor whose hot spot sits at (6, 0).
        EXPECT_EQ(box.lblWeb->MousePointer(), forms::vbCustom);
        const ole::PicturePtr& pointer = box.lblWeb->MouseIcon();
        ASSERT_TRUE(pointer);
        EXPECT_TRUE(pointer->IsCursor());
        EXPECT_EQ(pointer->PixelWidth(), 32);
        EXPECT_EQ(pointer->PixelHeight(), 32);
        EXPECT_EQ(pointer->HotSpot().x, 6);
        EXPECT_EQ(pointer->HotSpot().y, 0);
        ASSERT_TRUE(box.imgIcon->Picture());
        EXPECT_EQ(box.imgIcon->Picture()->Type(), ole::PICTYPE_ICON);
        EXPECT_EQ(box.imgIcon->Picture()->PixelWidth(), 32);

        const std::string copyright = box.lblCopyright->Caption();
        EXPECT_NE(copyright.find("1997"), std::string::npos) << copyright;
        EXPECT_NE(copyright.find("1998"), std::string::npos) << copyright;
        EXPECT_EQ(box.cmdOK->Caption(), "&OK");

        // The link shows its own pointer under the mouse, and its tooltip when the mouse rests.
        MoveOnto(box.lblWeb);
        // The link's own cursor must be the active one while the mouse is over it.
        EXPECT_EQ(win::GetCursor(), static_cast<win::HCURSOR>(pointer->Handle()));
        // Advancing 600 ms lets the resting mouse trigger the tooltip.
        screen->AdvanceClock(600);
        char tip[64] = {};
        ASSERT_TRUE(win::IsWindowVisible(box.ToolTipWindow()));
        win::GetWindowTextA(box.ToolTipWindow(), tip, sizeof tip);
        EXPECT_STREQ(tip, "Visit the Halcyrix Web Site");
        // The mouse is parked on background before the screenshot, so the link is captured in its
        // normal colour.
        MoveOntoBackground(box);
        Screenshot(box, "support_about");
        Click(box.cmdOK);
    });
    // The text of the program's own about box may be registered under this name; the
    // library's is not.
    EXPECT_FALSE(forms::FindFormText("frmAbout"));
    // Checks that closing the box left nothing of it behind.
    ExpectNothingLeft();
}

TEST_F(AboutBoxTest, TheAddressTurnsDarkRedUnderTheMouseAndBackOverTheBox) {
    ShowAbout(kClearpane, [this](support::frmAbout& box) {
        // Before any hover the label is drawn in the highlight colour, so no dark red pixel
        // exists.
        EXPECT_FALSE(ShowsDarkRed(box.lblWeb));
        MoveOnto(box.lblWeb);
        EXPECT_EQ(box.lblWeb->ForeColor(), support::kWebHoverColour);
        EXPECT_EQ(box.lblWeb->ForeColor(), 192u);
        EXPECT_TRUE(ShowsDarkRed(box.lblWeb));
        // From the address onto the box's background: the highlight colour again.
        MoveOntoBackground(box);
        EXPECT_EQ(box.lblWeb->ForeColor(), forms::vbHighlight);
        EXPECT_FALSE(ShowsDarkRed(box.lblWeb));
        // Off the box straight from the address: it stays dark red until the mouse comes back.
        MoveOnto(box.lblWeb);
        // The mouse leaves the box straight from the link to (1, 1), so the box never sees it
        // cross its background.
        screen->MoveMouse(1, 1);
        EXPECT_EQ(box.lblWeb->ForeColor(), support::kWebHoverColour);
        EXPECT_TRUE(ShowsDarkRed(box.lblWeb));
        MoveOntoBackground(box);
        EXPECT_EQ(box.lblWeb->ForeColor(), forms::vbHighlight);
        // The other labels are part of neither.
        MoveOnto(box.lblWeb);
        // Moving from the link onto another label keeps the link dark red; only the box's own
        // background restores the colour.
        MoveOnto(box.lblTitle);
        EXPECT_EQ(box.lblWeb->ForeColor(), support::kWebHoverColour);
        Click(box.cmdOK);
    });
    ExpectNothingLeft();
}

TEST_F(AboutBoxTest, ClickingTheAddressOpensItAndAFailureStaysQuiet) {
    // No handler at all: the shell call fails with a code, and that shows no message.
    const char* old = std::getenv("LQ_SHELL_OPENER");
    // The old value is copied, because the getenv pointer may not survive the setenv that follows.
    const std::string saved = old ? old : "";
    ::setenv("LQ_SHELL_OPENER", "/nonexistent/lq-no-browser", 1);
    ShowAbout(kClearpane, [this](support::frmAbout& box) {
        Click(box.lblWeb);
        // A failure must raise no message box, so no modal window is left waiting for an answer.
        EXPECT_EQ(forms::testing::UnansweredModals(), 0) << "a message came up";
        EXPECT_EQ(box.lblWeb->MousePointer(), forms::vbCustom);
        EXPECT_EQ(box.MousePointer(), forms::vbDefault);
        EXPECT_TRUE(box.Visible());
        Click(box.cmdOK);
    });
    // The previous value is restored, or the variable removed if it was unset, before the second
    // part uses the real opener.
    if (old)
        ::setenv("LQ_SHELL_OPENER", saved.c_str(), 1);
    else
        ::unsetenv("LQ_SHELL_OPENER");

    // The recording opener captures each launch, so the test can read the arguments without
    // starting a browser.
    shelltest::RecordingOpener opener("support_about");
    std::string address;
    ShowAbout(kHoverpad, [&](support::frmAbout& box) {
        address = box.lblWeb->Caption();
        Click(box.lblWeb);
        const auto runs = opener.WaitForRuns(1);
        ASSERT_EQ(runs.size(), 1u);
        // The opener must receive exactly one argument, the label's caption as shown.
        EXPECT_EQ(runs[0].args, std::vector<std::string>{address});
        // The pointers are back and the box stays up.
        EXPECT_EQ(box.lblWeb->MousePointer(), forms::vbCustom);
        EXPECT_EQ(box.MousePointer(), forms::vbDefault);
        EXPECT_TRUE(box.Visible());
        Click(box.cmdOK);
    });
    // Waits for the launched process to be reaped, so no child process outlives the test.
    EXPECT_TRUE(shelltest::RecordingOpener::WaitUntilReaped(opener.WaitForRuns(1).at(0).pid));
    ExpectNothingLeft();
}

TEST_F(AboutBoxTest, OkUnloadsTheBoxAndTheNextShowingLoadsItAfresh) {
    support::frmAbout* first = nullptr;
    ShowAbout(kHoverpad, [&](support::frmAbout& box) {
        first = &box;
        EXPECT_EQ(box.Caption(), "About Halcyrix Flat Button Control");
        EXPECT_EQ(box.lblTitle->Caption(), "Halcyrix Flat Button Control Version 1.5.0");
        // Asked again while it is up: still the one box, and no second one waits.
        support::ShowAboutBox(kClearpane);
        EXPECT_EQ(box.Caption(), "About Halcyrix Flat Button Control");
        // Left dark red, as the mouse leaves it straight off the box.
        MoveOnto(box.lblWeb);
        // The link is left dark red on purpose, so the next showing can prove that loading resets
        // the colour.
        screen->MoveMouse(1, 1);
        Click(box.cmdOK);
    });
    ASSERT_NE(first, nullptr);
    // OK unloads the form, not just hides it, and the caption returns to the one from design.
    EXPECT_FALSE(first->Loaded());
    EXPECT_FALSE(first->Visible());
    EXPECT_EQ(first->Caption(), "Halcyrix About Box") << "the design caption again";
    ExpectNothingLeft();

    ShowAbout(kClearpane, [&](support::frmAbout& box) {
        // Both showings reuse the same frmAbout object, but it is loaded again with the new
        // library's text and the default link colour.
        EXPECT_EQ(&box, first) << "one box per library";
        EXPECT_EQ(box.Caption(), "About Halcyrix Transparent Image ActiveX Control");
        EXPECT_EQ(box.lblTitle->Caption(),
                  "Halcyrix Transparent Image ActiveX Control Version 2.0.0");
        EXPECT_EQ(box.lblWeb->ForeColor(), forms::vbHighlight);
        EXPECT_TRUE(box.imgIcon->Picture());
        Click(box.cmdOK);
    });
    ExpectNothingLeft();
}

}  // namespace
}  // namespace supporttest
