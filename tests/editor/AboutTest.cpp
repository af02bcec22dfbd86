#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "EditorTestSupport.h"
#include "RecordingOpener.h"
#include "forms/App.h"
#include "frmAbout.h"
#include "ole/Unknown.h"
#include "user/User.h"

namespace editortest {
namespace {

constexpr forms::OleColor kWhite{0x00FFFFFF};
constexpr forms::OleColor kRed{0x000000FF};

class AboutTest : public EditorTest {
  protected:
    linkquill::frmAbout& About() { return program_->About(); }

    void StartProgram() { program_ = &Start(); }

    // Opens the about window from its menu item; `script` runs while it is shown modally and
    // must close it.
    void ShowAbout(std::function<void(linkquill::frmAbout&)> script) {
        forms::testing::ExpectModal([this, script](forms::Form& modal) {
            ASSERT_EQ(&modal, &About());
            EXPECT_TRUE(About().Visible());
            EXPECT_FALSE(win::IsWindowEnabled(Main().hWnd())) << "the about window is modal";
            script(About());
        });
        ChooseMenu(Main().mnuAbout, Main().mnulinkquill);
    }

    void MoveOnto(const forms::Control* control) {
        const win::RECT r = control->ScreenRect();
        screen->MoveMouse((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // A point of the picture that no label covers: between the version and the web address.
    void MoveOntoPicture() {
        const win::RECT r = About().Image1->ScreenRect();
        screen->MoveMouse(r.left + 150, r.top + 140);
    }
    void ClickPicture() {
        const win::RECT r = About().Image1->ScreenRect();
        screen->ClickAt(r.left + 150, r.top + 140);
    }

    void ExpectLinkColours(forms::OleColor web, forms::OleColor mail) {
        EXPECT_EQ(About().lblweb->ForeColor(), web);
        EXPECT_EQ(About().lblemail->ForeColor(), mail);
    }

    // Whether some pixel of the label's text is drawn in strong red on the screen.
    bool ShowsRed(const forms::Label* label) {
        user::PumpPending();
        screen->ComposeScreen();
        const win::RECT r = label->ScreenRect();
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const win::COLORREF c = screen->ScreenPixel(x, y);
                if (win::GetRValue(c) > 200 && win::GetGValue(c) < 60 && win::GetBValue(c) < 60)
                    return true;
            }
        return false;
    }

    linkquill::Linkquill* program_ = nullptr;
};

TEST_F(AboutTest, IsLoadedHiddenAtStartAndLooksAsDescribed) {
    StartProgram();
    // Loaded with the program, after the main window and before the options window.
    const std::vector<forms::Form*> loaded = forms::LoadedForms();
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(loaded[1], &About());
    EXPECT_EQ(loaded[2], &Options());
    EXPECT_FALSE(About().Visible());

    EXPECT_EQ(About().Caption(), "Form1");
    EXPECT_EQ(About().BorderStyle(), forms::vbBSNone);
    EXPECT_EQ(About().BackColor(), 0x00000000u);
    EXPECT_FALSE(About().ShowInTaskbar());
    EXPECT_EQ(About().ClientWidth(), 4500);
    EXPECT_EQ(About().ClientHeight(), 3360);
    EXPECT_EQ(About().Left(), 3300);
    EXPECT_EQ(About().Top(), 2310);
    ASSERT_TRUE(About().Picture());
    EXPECT_EQ(About().Picture()->Type(), ole::PICTYPE_BITMAP);
    ASSERT_TRUE(About().Image1->Picture());
    EXPECT_EQ(About().Image1->Picture()->Type(), ole::PICTYPE_BITMAP);
    EXPECT_EQ(About().Image1->Left(), 0);
    EXPECT_EQ(About().Image1->Top(), 0);
    EXPECT_EQ(About().Image1->Width(), 4500);
    EXPECT_EQ(About().Image1->Height(), 3375);
    EXPECT_TRUE(About().WebLink1) << "the link control is created with the window";

    struct Case {
        forms::Label* label;
        std::string caption;
        forms::OleColor colour;
        int alignment;
        double points;
        int left, top, width, height;
    };
    const Case cases[] = {
        {About().lblBrackenway, "BRACKENWAY Software", kWhite, 2, 9.75, 1080, 120, 2295, 255},
        {About().lblPresents, "Presents", kWhite, 2, 9.75, 1800, 360, 855, 255},
        {About().lblVersion, "Version 2.0", forms::vbHighlightText, 2, 8.25, 1800, 1440, 975, 255},
        {About().lblweb, linkquill::kMakerWeb, kWhite, 2, 8.25, 960, 2520, 2535, 255},
        {About().lblemail, linkquill::kMakerMail, kWhite, 2, 8.25, 1080, 2760, 2295, 255},
        {About().lblcopyright, "(c) 1998 J. Brackenway", kWhite, 0, 6.75, 120, 3120, 1575, 135},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label->Name());
        EXPECT_EQ(c.label->Caption(), c.caption);
        EXPECT_EQ(c.label->ForeColor(), c.colour);
        EXPECT_EQ(c.label->Alignment(), c.alignment);
        EXPECT_EQ(c.label->BackStyle(), 0) << "transparent over the picture";
        EXPECT_EQ(c.label->GetFont().name, "Arial");
        EXPECT_DOUBLE_EQ(c.label->GetFont().size, c.points);
        EXPECT_EQ(c.label->Left(), c.left);
        EXPECT_EQ(c.label->Top(), c.top);
        EXPECT_EQ(c.label->Width(), c.width);
        EXPECT_EQ(c.label->Height(), c.height);
    }
    EXPECT_TRUE(About().LoadError().Ok()) << About().LoadError().Description();

    ShowAbout([this](linkquill::frmAbout& about) {
        // No frame: the window is its client area, where it was placed.
        const win::RECT r = about.Image1->ScreenRect();
        EXPECT_EQ(r.left, 3300 / 15);
        EXPECT_EQ(r.top, 2310 / 15);
        ScreenShot("linkquill_about");
        ClickPicture();
    });
}

TEST_F(AboutTest, LinkColoursFollowTheMouseAndStayAcrossShowings) {
    StartProgram();
    ShowAbout([this](linkquill::frmAbout& about) {
        MoveOnto(about.lblweb);
        ExpectLinkColours(kRed, kWhite);
        EXPECT_TRUE(ShowsRed(about.lblweb));
        EXPECT_FALSE(ShowsRed(about.lblemail));
        // From the web label back onto the picture: white again.
        MoveOntoPicture();
        ExpectLinkColours(kWhite, kWhite);
        EXPECT_FALSE(ShowsRed(about.lblweb));
        // From the web label straight onto the mail label.
        MoveOnto(about.lblweb);
        MoveOnto(about.lblemail);
        ExpectLinkColours(kWhite, kRed);
        EXPECT_TRUE(ShowsRed(about.lblemail));
        Screenshot(about, "linkquill_about_mail_hover");
        // Other labels change nothing.
        MoveOnto(about.lblVersion);
        ExpectLinkColours(kWhite, kRed);
        // Leaving the window directly keeps the mail label red.
        screen->MoveMouse(2, 2);
        ExpectLinkColours(kWhite, kRed);
        // A click on the picture hides the window; the move onto it whitens both links first.
        ClickPicture();
    });
    EXPECT_FALSE(About().Visible());
    EXPECT_TRUE(About().Loaded());
    ExpectLinkColours(kWhite, kWhite);

    // Hidden while a link is red (the program hides it; the mouse left it directly), the
    // window shows the same colours again.
    ShowAbout([this](linkquill::frmAbout& about) {
        MoveOnto(about.lblweb);
        screen->MoveMouse(2, 2);
        about.Hide();
    });
    ShowAbout([this](linkquill::frmAbout& about) {
        ExpectLinkColours(kRed, kWhite);
        EXPECT_TRUE(ShowsRed(about.lblweb));
        ClickPicture();
    });
}

TEST_F(AboutTest, ClickingThePictureReturnsToTheMainWindow) {
    StartProgram();
    for (int round = 0; round < 2; ++round) {
        ShowAbout([this](linkquill::frmAbout&) { ClickPicture(); });
        EXPECT_FALSE(About().Visible());
        EXPECT_TRUE(About().Loaded()) << "hidden, not unloaded";
        EXPECT_TRUE(win::IsWindowEnabled(Main().hWnd()));
        EXPECT_EQ(win::GetActiveWindow(), Main().hWnd());
        // The main window takes input again.
        TypeInto(Main().txtName, "x");
        EXPECT_EQ(Main().txtName->Text(), std::string(round + 1, 'x'));
    }
}

TEST_F(AboutTest, TheLinksOpenTheMakersAddresses) {
    shelltest::RecordingOpener opener("about");
    StartProgram();
    ShowAbout([this, &opener](linkquill::frmAbout& about) {
        Click(about.lblweb);
        auto runs = opener.WaitForRuns(1);
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].args, std::vector<std::string>{"http://www.brackenway.example"});
        Click(about.lblemail);
        runs = opener.WaitForRuns(2);
        ASSERT_EQ(runs.size(), 2u);
        std::vector<std::string> seen{runs[0].args.at(0), runs[1].args.at(0)};
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(seen, (std::vector<std::string>{"http://www.brackenway.example",
                                                  "mailto:linkquill@brackenway.example"}));
        // Opening a link leaves the window as it is.
        EXPECT_TRUE(about.Visible());
        ClickPicture();
    });
}

TEST_F(AboutTest, ExitUnloadsItAndReleasesTheLinkControl) {
    const std::size_t objects = ole::LiveObjectCount();
    StartProgram();
    ChooseMenu(Main().mnuexit);
    EXPECT_TRUE(forms::Ended());
    EXPECT_FALSE(About().Loaded());
    EXPECT_FALSE(Options().Loaded());
    EXPECT_FALSE(About().WebLink1);
    // The link control, its class and the pictures all went with the program.
    Stop();
    EXPECT_EQ(ole::LiveObjectCount(), objects);
}

}  // namespace
}  // namespace editortest
