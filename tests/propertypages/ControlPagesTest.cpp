// The controls' own property pages in the property sheet, as a designer's user works them:
// both control libraries registered in a private registry, the controls made by ProgID on a
// headless form at design time, the sheet opened on a selection, and the pages clicked and
// typed into. Downloads come from a local HTTP server, sounds go to a capture device.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "FlatBttnFixture.h"
#include "LocalHttpServer.h"
#include "TestSounds.h"
#include "forms/CheckBox.h"
#include "forms/ComboBox.h"
#include "forms/Label.h"
#include "forms/ListBox.h"
#include "forms/TextBox.h"
#include "hosting/AsyncRead.h"
#include "hosting/PropertySheet.h"
#include "shell/Paths.h"
#include "sound/Sound.h"

namespace {

using core::Variant;
using hoverpadtest::TestPicture;

// The constant exists only so the environment is registered during static initialisation;
// GoogleTest takes ownership of the environment object, which registers both control libraries
// before any test runs.
[[maybe_unused]] ::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(
    new testsupport::RegisteredLibraries({LQ_CLEARPANE_LIBRARY, LQ_HOVERPAD_LIBRARY}));

// ProgIDs that Node writes into each control block; the form creates each control by this ProgID.
constexpr const char* kImage = "HalcyrixTransImg.TransImg";
constexpr const char* kButton = "HalcyrixFlatBttn.FlatBttn";
// One sample rate shared by the WAV served for the click and the capture device, so captured
// levels match what was written.
constexpr int kRate = 48000;

// Serves as the body of /click.wav: a WAV whose samples all sit at `level`.
std::string Wav(float level) { return testsupport::ConstantWav(level, kRate); }

// Compared whole against the label of the message box, so any change of wording fails the
// check-pattern test.
constexpr const char* kChecksTooSlow =
    "For performance reasons, checks are not recommended on images this large";

// A stored picture as form-file text.
std::string PictureKey(win::COLORREF colour, int size) {
    // The picture goes through a property bag so the key text is exactly what a saved form would
    // hold.
    ole::PropertyBag bag;
    (void)bag.WriteProperty("Picture", Variant(TestPicture(colour, size)));
    std::string text = *bag.ToText();
    // Each "picture(" (8 characters) becomes "base64(" so the form text can load it. The search
    // resumes at the replaced spot, and "base64(" cannot match again, so the loop always ends.
    for (std::size_t at = 0; (at = text.find("picture(", at)) != std::string::npos;)
        text.replace(at, 8, "base64(");
    return text;
}

// `bag` is pasted verbatim after the Height line, so callers indent their own lines. Top is fixed
// at 120, and sizes are in form units at 15 per pixel, as the 32 * 15 check shows.
std::string Node(const std::string& name, const char* progId, int left, int width, int height,
                 const std::string& bag) {
    return " Control " + name + " \"" + progId + "\" {\n  Left = " + std::to_string(left) +
           "\n  Top = 120\n  Width = " + std::to_string(width) +
           "\n  Height = " + std::to_string(height) + "\n" + bag + "\n }\n";
}

class ControlPagesTest : public testsupport::ControlFormTest {
protected:
    // form_ is null when a test never opened a form. Unloading before the base teardown lets
    // UnloadAndCheck see the controls still alive.
    void TearDown() override {
        if (form_) UnloadAndCheck(*form_);
        form_.reset();
        ControlFormTest::TearDown();
    }
    // A form of `controls` in a designer (UserMode false) or running, shown.
    void Open(const std::string& controls, bool userMode = false) {
        // Kept in text_ so a failed load can print the exact form text.
        text_ = "Form frmDesign {\n ClientWidth = 9000\n ClientHeight = 5000\n" + controls + "}\n";
        form_ = std::make_unique<forms::Form>(forms::Form::FromText{text_});
        // An ASSERT in a void helper only returns from Open; the calling test then carries on with
        // a form that failed to load.
        ASSERT_FALSE(form_->LoadError()) << form_->LoadError().Description() << "\n" << text_;
        // Each OLE host gets the mode before Show, so the controls come up already in design or
        // run mode.
        for (const auto& c : form_->Controls())
            if (auto* h = dynamic_cast<forms::OleControlHost*>(c.get())) h->SetUserMode(userMode);
        form_->Show();
        // Messages from showing are drained so the windows exist and are laid out before the test
        // clicks.
        user::PumpPending();
    }
    ole::DispatchPtr Object(const char* name) {
        auto* host = form_->Get<forms::OleControlHost>(name);
        ole::Dispatch* o = host->Object();
        // EXPECT rather than ASSERT: a control that failed to create yields an empty DispatchPtr
        // plus the host's error text.
        EXPECT_NE(o, nullptr) << name << ": " << host->CreateError().Description();
        return ole::DispatchPtr(o);
    }
    forms::OleControlHost* Host(const char* name) { return form_->Get<forms::OleControlHost>(name); }
    // False both when the property cannot be read and when it reads false.
    static bool Bool(ole::Dispatch* o, const char* name) {
        auto v = o->Get(name);
        return v && *v->ToBool();
    }
    // Null unless a picture with a real handle is present, so tests can compare identity through
    // Get() and treat empty pictures as absent.
    static ole::PicturePtr Pic(ole::Dispatch* o, const char* name) {
        auto v = o->Get(name);
        if (!v) return nullptr;
        auto p = ole::ValueTraits<ole::PicturePtr>::From(*v);
        return p && *p && (*p)->Handle() ? *p : nullptr;
    }
    static forms::PropertyPage* PageOf(forms::PropertySheet& sheet, std::size_t i) {
        // Null when the sheet's page is not a forms::PropertyPage. A page that loaded with an
        // error is still returned, after the failed expectation.
        auto* page = dynamic_cast<forms::PropertyPage*>(sheet.Page(i));
        EXPECT_NE(page, nullptr) << "page " << i;
        if (page) {
            EXPECT_TRUE(page->LoadError().Ok()) << page->LoadError().Description();
        }
        return page;
    }
    static std::vector<std::string> Tabs(const forms::PropertySheet& sheet) {
        std::vector<std::string> tabs;
        for (std::size_t i = 0; i < sheet.PageCount(); ++i) tabs.push_back(sheet.TabCaption(i));
        return tabs;
    }
    // Empties a text box as a user does: click into it, select everything, delete.
    void Empty(forms::TextBox* box) {
        Click(box);
        Key(win::VK_END);
        Chord(win::VK_SHIFT, win::VK_HOME);
        Key(win::VK_DELETE);
        EXPECT_EQ(box->Text(), "") << box->Name();
    }
    void WaitForDownloads() {
        // After the pending count reaches zero, the remaining messages are pumped so completion
        // handlers have written the pictures or sounds.
        WaitFor([] { return forms::detail::DownloadsPending() == 0; });
        user::PumpPending();
    }
    static std::string Prompt(forms::Form& box) {
        // A message box without lblPrompt yields a marker string, so a comparison fails visibly
        // instead of crashing.
        auto* l = dynamic_cast<forms::Label*>(box.FindControl("lblPrompt"));
        return l ? l->Caption() : "<no prompt>";
    }

    std::string text_;
    std::unique_ptr<forms::Form> form_;
    // Declared before `server`, so it is built before the server's handler can read it. The bytes
    // are made here, on the test thread, not inside the handler.
    const std::string blue_ = Bmp(hoverpadtest::kBlue);
    // Serves two paths and answers 404 to all others; tests count its requests to prove a URL was
    // downloaded only once.
    testsupport::LocalHttpServer server{[this](const std::string& path) {
        testsupport::LocalHttpServer::Response r;
        if (path == "/blue.bmp") r.body = blue_;
        else if (path == "/click.wav") r.body = Wav(0.5f);
        else r.status = "404 Not Found";
        return r;
    }};

private:
    // Drawn on the test's thread: drawing handles belong to one thread.
    static std::string Bmp(win::COLORREF colour) {
        const auto bytes = TestPicture(colour)->Save();
        return std::string(bytes.begin(), bytes.end());
    }
};

// ---- TransImg: General ----------------------------------------------------------------------

TEST_F(ControlPagesTest, ImageGeneralPageChangesTheFirstSelectedImageOnly) {
    // Two stretched images of a 32 x 32 picture, 100 x 60 pixels each.
    const std::string bag = "  AutoSize = False\n  Stretch = True\n" + PictureKey(hoverpadtest::kRed, 32);
    // Both images share the same properties and picture, so any difference after Apply can only
    // come from the page writing to one of them.
    Open(Node("Img1", kImage, 120, 1500, 900, bag) +
         Node("Img2", kImage, 1800, 1500, 900, bag));
    ole::DispatchPtr img1 = Object("Img1"), img2 = Object("Img2");
    {
        // img1 is first in the selection, so the pages read and write img1.
        forms::PropertySheet sheet({img1, img2});
        EXPECT_EQ(Tabs(sheet), (std::vector<std::string>{"General", "Picture", "Color"}));
        EXPECT_TRUE(sheet.PageProblems().empty());
        sheet.Show();
        forms::PropertyPage* page = PageOf(sheet, 0);
        ASSERT_NE(page, nullptr);
        auto* chkAutoSize = page->Get<forms::CheckBox>("chkAutoSize");
        auto* chkStretch = page->Get<forms::CheckBox>("chkStretch");
        auto* chkEnabled = page->Get<forms::CheckBox>("chkEnabled");
        EXPECT_EQ(chkAutoSize->Value(), forms::vbUnchecked);
        EXPECT_EQ(chkStretch->Value(), forms::vbChecked);
        EXPECT_EQ(chkEnabled->Value(), forms::vbChecked);
        // Apply stays disabled until something on a page changes.
        EXPECT_FALSE(sheet.cmdApply->Enabled());
        Screenshot(sheet, "transimg_general");

        // Ticking Auto Size unticks Stretch; a grey box (set by code: a click never greys one)
        // is written as false.
        Click(chkAutoSize);
        // The page itself unticks Stretch when Auto Size is ticked.
        EXPECT_EQ(chkAutoSize->Value(), forms::vbChecked);
        EXPECT_EQ(chkStretch->Value(), forms::vbUnchecked);
        // Grey is set by code because a click never produces it; Apply must then write false.
        chkEnabled->SetValue(forms::vbGrayed);
        Click(page->FindControl("txtToolTip"));
        Type("tip");
        EXPECT_TRUE(sheet.cmdApply->Enabled());
        Click(sheet.cmdApply);
        // Apply turns itself off again once the changes are written.
        EXPECT_FALSE(sheet.cmdApply->Enabled());

        // The about box of the first selected control.
        std::string about;
        // The script is registered before the click that opens the about box; Enter closes it.
        forms::testing::ExpectModal([&](forms::Form& box) {
            about = box.Caption();
            Key(win::VK_RETURN);
        });
        Click(page->FindControl("cmdAbout"));
        EXPECT_EQ(about, "About Halcyrix Transparent Image ActiveX Control");
        sheet.Unload();
    }
    EXPECT_TRUE(Bool(img1.Get(), "AutoSize"));
    EXPECT_FALSE(Bool(img1.Get(), "Stretch"));
    EXPECT_FALSE(Bool(img1.Get(), "Enabled"));
    EXPECT_EQ(Str(img1.Get(), "ToolTipText"), "tip");
    // 32 pixels at 15 units each gives 480.
    EXPECT_EQ(Host("Img1")->Width(), 32 * 15) << "auto sized to the picture";
    // The second selected image is neither changed nor read.
    EXPECT_FALSE(Bool(img2.Get(), "AutoSize"));
    EXPECT_TRUE(Bool(img2.Get(), "Stretch"));
    EXPECT_TRUE(Bool(img2.Get(), "Enabled"));
    EXPECT_EQ(Str(img2.Get(), "ToolTipText"), "");
    EXPECT_EQ(Host("Img2")->Width(), 1500);
    // Counts modal boxes that appeared with no script waiting for them.
    EXPECT_EQ(forms::testing::UnansweredModals(), 0);
}

// ---- FlatBttn: General ----------------------------------------------------------------------

TEST_F(ControlPagesTest, ButtonGeneralPageKeepsADirectPictureAndDownloadsANewUrlOnce) {
    Open(Node("Btn1", kButton, 120, 540, 540, hoverpadtest::WithPicture()));
    ole::DispatchPtr btn = Object("Btn1");
    // Kept to check later that the same picture object survives each Apply, not a reloaded copy.
    const ole::PicturePtr direct = Pic(btn.Get(), "Picture");
    ASSERT_TRUE(direct);
    {
        forms::PropertySheet sheet({btn});
        // The button's page order differs from the image's: Sounds at index 1, Color at 2 and
        // Picture at 3.
        EXPECT_EQ(Tabs(sheet), (std::vector<std::string>{"General", "Sounds", "Color", "Picture"}));
        EXPECT_TRUE(sheet.PageProblems().empty());
        sheet.Show();
        forms::PropertyPage* page = PageOf(sheet, 0);
        ASSERT_NE(page, nullptr);
        Screenshot(sheet, "flatbttn_general");

        // An edit elsewhere on the page writes the empty picture URL too, which keeps the
        // picture set directly.
        Click(page->FindControl("txtCaption"));
        Type("Save");
        Click(sheet.cmdApply);
        EXPECT_EQ(Str(btn.Get(), "Caption"), "Save");
        // Applying an empty picture URL must not clear or replace a picture set directly.
        EXPECT_EQ(Pic(btn.Get(), "Picture").Get(), direct.Get());

        // A URL typed into "Mouse Over:" downloads once; applying again downloads nothing.
        Click(page->FindControl("txtURLPictureOver"));
        Type(server.Url("/blue.bmp"));
        Click(sheet.cmdApply);
        WaitForDownloads();
        EXPECT_EQ(server.Requests(), 1);
        EXPECT_TRUE(Pic(btn.Get(), "PictureOver"));
        EXPECT_EQ(Str(btn.Get(), "URLPictureOver"), server.Url("/blue.bmp"));
        Click(page->FindControl("txtToolTip"));
        Type("Saves it");
        Click(sheet.cmdApply);
        WaitForDownloads();
        // Still one request: the URL in the box is unchanged, so the second Apply fetches nothing.
        EXPECT_EQ(server.Requests(), 1);
        EXPECT_EQ(Str(btn.Get(), "ToolTipText"), "Saves it");
        EXPECT_EQ(Pic(btn.Get(), "Picture").Get(), direct.Get());

        std::string about;
        forms::testing::ExpectModal([&](forms::Form& box) {
            about = box.Caption();
            Key(win::VK_RETURN);
        });
        Click(page->FindControl("cmdAbout"));
        EXPECT_EQ(about, "About Halcyrix Flat Button Control");
        sheet.Unload();
    }
    EXPECT_EQ(forms::testing::UnansweredModals(), 0);
}

TEST_F(ControlPagesTest, ImageEmptiedUrlClearsADownloadedPictureAndNothingElse) {
    // Img1 gets its picture from the server while the form loads; Img2 holds its picture directly.
    Open(Node("Img1", kImage, 120, 480, 480, "  URLPicture = \"" + server.Url("/blue.bmp") + "\"") +
         Node("Img2", kImage, 1800, 480, 480, PictureKey(hoverpadtest::kRed, 32)));
    // Without this wait, Img1's picture could still be missing when the test looks for it.
    WaitForDownloads();
    ole::DispatchPtr img1 = Object("Img1"), img2 = Object("Img2");
    ASSERT_TRUE(Pic(img1.Get(), "Picture"));
    const ole::PicturePtr direct = Pic(img2.Get(), "Picture");
    ASSERT_TRUE(direct);
    {
        forms::PropertySheet sheet({img1});
        sheet.Show();
        forms::PropertyPage* page = PageOf(sheet, 0);
        ASSERT_NE(page, nullptr);
        auto* url = page->Get<forms::TextBox>("txtURLPicture");
        EXPECT_EQ(url->Text(), server.Url("/blue.bmp"));
        Empty(url);
        // OK applies and closes the sheet, which the Loaded check confirms.
        Click(sheet.cmdOK);
        EXPECT_FALSE(sheet.Loaded());
    }
    EXPECT_EQ(Str(img1.Get(), "URLPicture"), "");
    EXPECT_FALSE(Pic(img1.Get(), "Picture")) << "the downloaded picture goes with its URL";
    {
        // An image without a URL: applying its empty box keeps the picture set directly.
        forms::PropertySheet sheet({img2});
        sheet.Show();
        forms::PropertyPage* page = PageOf(sheet, 0);
        ASSERT_NE(page, nullptr);
        Click(page->FindControl("txtToolTip"));
        Type("x");
        Click(sheet.cmdOK);
    }
    EXPECT_EQ(Pic(img2.Get(), "Picture").Get(), direct.Get());
    // The single request is the download made at form load; emptying the URL and applying fetch
    // nothing.
    EXPECT_EQ(server.Requests(), 1);
}

TEST_F(ControlPagesTest, AUrlAnotherPageEmptiedIsNotWrittenBackByTheGeneralPage) {
    Open(Node("Img1", kImage, 120, 480, 480, "  URLPicture = \"" + server.Url("/blue.bmp") + "\""));
    WaitForDownloads();
    ole::DispatchPtr img1 = Object("Img1");
    ASSERT_TRUE(Pic(img1.Get(), "Picture"));
    // Written to disk for the file dialog on the Picture page to open.
    const std::filesystem::path file = testsupport::RegisteredLibraries::Dir() / "red.bmp";
    {
        const auto bytes = TestPicture(hoverpadtest::kRed)->Save();
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before the dialog reads it.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    ole::PicturePtr browsed;
    {
        forms::PropertySheet sheet({img1});
        sheet.Show();
        forms::PropertyPage* general = PageOf(sheet, 0);
        ASSERT_NE(general, nullptr);
        auto* url = general->Get<forms::TextBox>("txtURLPicture");
        EXPECT_EQ(url->Text(), server.Url("/blue.bmp"));

        // A picture browsed on the Picture page replaces the downloaded one and empties the URL.
        Click(sheet.TabScreenRect(1));
        forms::PropertyPage* pictures = PageOf(sheet, 1);
        ASSERT_NE(pictures, nullptr);
        auto* props = pictures->Get<forms::ListBox>("lstProperty");
        // The index is checked before it is selected, so a reordered list cannot make the test
        // browse for the wrong property.
        ASSERT_EQ(props->List(1), "Picture");
        props->SetListIndex(1);
        // Answers the open-file dialog by typing the Windows form of the path and pressing Enter.
        forms::testing::ExpectModal([&](forms::Form&) {
            Type(shell::ToWindowsPath(file.string()));
            Key(win::VK_RETURN);
        });
        Click(pictures->FindControl("cmdBrowse"));
        Click(sheet.cmdApply);
        browsed = Pic(img1.Get(), "Picture");
        ASSERT_TRUE(browsed);
        EXPECT_EQ(Str(img1.Get(), "URLPicture"), "");
        EXPECT_EQ(props->ListIndex(), 1) << "the page stays at the property";

        // The General page shows that, so an edit of its own does not bring the URL back.
        Click(sheet.TabScreenRect(0));
        // The General page re-reads the control when its tab returns, so its URL box is empty by
        // now.
        EXPECT_EQ(url->Text(), "");
        Click(general->FindControl("txtToolTip"));
        Type("red");
        Click(sheet.cmdApply);
        WaitForDownloads();
        sheet.Unload();
    }
    // If the General page wrote back its stale URL, a second request would show up here.
    EXPECT_EQ(server.Requests(), 1) << "no second download";
    EXPECT_EQ(Str(img1.Get(), "URLPicture"), "");
    EXPECT_EQ(Pic(img1.Get(), "Picture").Get(), browsed.Get());
    EXPECT_EQ(forms::testing::UnansweredModals(), 0);
}

TEST_F(ControlPagesTest, ImageCheckPatternAppliedToALargeImageWarnsOnce) {
    // 200 x 200 pixels, not sized to its picture: large enough for the warning.
    Open(Node("Img1", kImage, 120, 3000, 3000, "  AutoSize = False"));
    ole::DispatchPtr img1 = Object("Img1");
    std::vector<std::string> shown;
    auto answer = [&](forms::Form& box) {
        shown.push_back(Prompt(box));
        Key(win::VK_RETURN);
    };
    {
        forms::PropertySheet sheet({img1});
        sheet.Show();
        forms::PropertyPage* page = PageOf(sheet, 0);
        ASSERT_NE(page, nullptr);
        // Ticking alone shows no message; the warning comes only when Apply writes the property.
        Click(page->FindControl("chkDrawChecks"));
        // A second message would find no script and be counted unanswered.
        forms::testing::ExpectModal(answer);
        Click(sheet.cmdApply);
        // Exactly one prompt, with the expected text, despite the single scripted answer.
        EXPECT_EQ(shown, std::vector<std::string>{kChecksTooSlow});
        EXPECT_TRUE(Bool(img1.Get(), "DrawCheckPattern"));
        sheet.Unload();
    }
    EXPECT_EQ(forms::testing::UnansweredModals(), 0);
}

TEST_F(ControlPagesTest, ButtonPagesLetAMissingPropertyOutTheImagePagePassesOverIt) {
    Open(Node("Img1", kImage, 120, 480, 480, "") + Node("Btn1", kButton, 1800, 540, 540, ""));
    ole::DispatchPtr img = Object("Img1"), btn = Object("Btn1");
    // Each button page is created from the button's type info, then given an image that lacks the
    // button's properties.
    for (const char* name : {"pagGeneral", "pagURLs"}) {
        auto page = forms::CreatePropertyPage(*btn->GetTypeInfo(), name);
        ASSERT_TRUE(page) << page.GetError().Description();
        // Both SetObjects and Apply report error number 438 for the image, while the image's
        // General page below accepts a button without error.
        EXPECT_EQ((*page)->SetObjects({img}).Number(), 438) << name;
        EXPECT_EQ((*page)->Apply().Number(), 438) << name;
    }
    auto general = forms::CreatePropertyPage(*img->GetTypeInfo(), "General");
    ASSERT_TRUE(general) << general.GetError().Description();
    EXPECT_TRUE((*general)->SetObjects({btn}).Ok());
    EXPECT_TRUE((*general)->Apply().Ok());
}

TEST_F(ControlPagesTest, StandardPagesFindTheButtonsColoursAndPicturesAndWriteASystemColour) {
    Open(Node("Btn1", kButton, 120, 540, 540, ""));
    ole::DispatchPtr btn = Object("Btn1");
    auto items = [](auto* list) {
        std::vector<std::string> out;
        for (int i = 0; i < list->ListCount(); ++i) out.push_back(list->List(i));
        return out;
    };
    {
        forms::PropertySheet sheet({btn});
        sheet.Show();
        // The Picture page is read at index 3 without clicking its tab; its list holds the
        // button's three picture properties.
        forms::PropertyPage* pictures = PageOf(sheet, 3);
        ASSERT_NE(pictures, nullptr);
        EXPECT_EQ(items(pictures->Get<forms::ListBox>("lstProperty")),
                  (std::vector<std::string>{"Picture", "PictureOver", "PictureDown"}));
        Click(sheet.TabScreenRect(2));
        forms::PropertyPage* colours = PageOf(sheet, 2);
        ASSERT_NE(colours, nullptr);
        auto* props = colours->Get<forms::ComboBox>("cboProperty");
        EXPECT_EQ(items(props), (std::vector<std::string>{"BackColor", "HighlightColor", "MaskColor",
                                                          "ShadowColor", "TextColor"}));
        // Index 3 in the five-item list above is ShadowColor.
        props->SetListIndex(3);
        colours->Get<forms::ComboBox>("cboColorSet")->SetListIndex(1);
        // System colour 13 is selected; the write is checked against 0x80000000 combined with 13
        // (0xD), which gives 0x8000000D.
        colours->Get<forms::ListBox>("lstSystem")->SetListIndex(13);  // Highlight
        Click(sheet.cmdOK);
        EXPECT_FALSE(sheet.Loaded());
    }
    auto shadow = btn->Get("ShadowColor");
    ASSERT_TRUE(shadow);
    EXPECT_EQ(shadow->ToColor()->value, 0x8000000Du);
}

// ---- FlatBttn: Sounds -----------------------------------------------------------------------

TEST_F(ControlPagesTest, ButtonSoundsPageWithAnEmptiedClickUrlSilencesTheClick) {
    // Sound goes to the capture device instead of the speakers, so the test can measure what was
    // played.
    auto out = std::make_shared<sound::CaptureOutput>(kRate);
    sound::SetOutput(out);
    // The level of what was played since the last look, then silence again.
    auto heard = [&out] {
        EXPECT_TRUE(sound::WaitUntilSettled());
        auto s = out->Pull(480);
        double sum = 0;
        for (int i = 0; i < 960; ++i) sum += std::fabs(s[i]);
        win::PlaySoundA(nullptr, 0, 0);
        EXPECT_TRUE(sound::WaitUntilSettled());
        return std::lround(sum / 960 * 100) / 100.0;
    };
    // Run mode (true), so a click on the button plays its sound.
    Open(Node("Btn1", kButton, 120, 540, 540,
              "  UseSystemSounds = False\n  SoundClickURL = \"" + server.Url("/click.wav") + "\""),
         true);
    // The click sound is downloaded while the form loads; it must be in place before the first
    // click.
    WaitForDownloads();
    ole::DispatchPtr btn = Object("Btn1");
    Click(Host("Btn1"));
    EXPECT_EQ(heard(), 0.5) << "the downloaded click";
    {
        forms::PropertySheet sheet({btn});
        sheet.Show();
        Click(sheet.TabScreenRect(1));
        // The click must actually switch pages, so the Sounds page is the one checked.
        ASSERT_EQ(sheet.CurrentPage(), 1u);
        forms::PropertyPage* page = PageOf(sheet, 1);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->Caption(), "Sounds");
        auto* play = page->Get<forms::CheckBox>("chkPlaySound");
        EXPECT_EQ(play->Value(), forms::vbChecked);
        EXPECT_EQ(page->Get<forms::CheckBox>("chkUseSystemSounds")->Value(), forms::vbUnchecked);
        auto* click = page->Get<forms::TextBox>("txtSoundClick");
        EXPECT_EQ(click->Text(), server.Url("/click.wav"));
        Screenshot(sheet, "flatbttn_sounds");
        Empty(click);
        Click(sheet.cmdApply);
        EXPECT_EQ(Str(btn.Get(), "SoundClickURL"), "");
        EXPECT_TRUE(Bool(btn.Get(), "PlaySounds"));
        // The sheet is hidden so the click reaches the button, not the sheet.
        sheet.Hide();
        Click(Host("Btn1"));
        EXPECT_EQ(heard(), 0.0) << "silenced";

        // A grey box writes false.
        sheet.Show();
        // A grey box is again written as false, this time for PlaySounds.
        play->SetValue(forms::vbGrayed);
        Click(sheet.cmdOK);
        EXPECT_FALSE(sheet.Loaded());
    }
    EXPECT_FALSE(Bool(btn.Get(), "PlaySounds"));
    EXPECT_FALSE(Bool(btn.Get(), "UseSystemSounds"));
    // Only the load-time download; emptying the URL fetched nothing.
    EXPECT_EQ(server.Requests(), 1);
    // Resets the sound output so later tests no longer write into this capture device.
    sound::SetOutput(nullptr);
}

}  // namespace
