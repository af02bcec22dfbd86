// The button's properties with their side effects, its caption and size, its property bag and
// its look in a designer.
#include <unistd.h>

#include <algorithm>
#include <limits>

#include "FlatBttnFixture.h"
#include "forms/Font.h"
#include "forms/Label.h"
#include "modFlatBttn.h"
#include "ole/Events.h"
#include "user/User.h"

namespace {

using namespace hoverpadtest;

[[maybe_unused]] ::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(
    new testsupport::RegisteredLibraries({LQ_CLEARPANE_LIBRARY, LQ_HOVERPAD_LIBRARY}));

const std::string kWithPicture = WithPicture();

// The bag's keys, in the order the button wrote them.
std::vector<std::string> Keys(const ole::PropertyBag& bag) {
    std::vector<std::string> out;
    for (const auto& e : bag.Entries()) out.push_back(e.key);
    return out;
}

// `text` drawn as the button draws its caption, on the button face of a w x h area.
struct CaptionImage {
    int w, h;
    std::vector<win::COLORREF> pixels;
    win::COLORREF At(int x, int y) const { return pixels[static_cast<std::size_t>(y * w + x)]; }
};
CaptionImage DrawnCaption(const std::string& text, int w, int h, int x, int y,
                          win::COLORREF colour) {
    const win::HDC screen = win::GetDC(0);
    const win::HBITMAP bitmap = win::CreateCompatibleBitmap(screen, w, h);
    win::ReleaseDC(0, screen);
    const win::HDC dc = win::CreateCompatibleDC(0);
    const win::HGDIOBJ old = win::SelectObject(dc, bitmap);
    const win::HFONT font = forms::CreateGdiFont(forms::Font{});
    const win::HGDIOBJ oldFont = win::SelectObject(dc, font);
    const win::RECT all{0, 0, w, h};
    const win::HBRUSH face = win::CreateSolidBrush(Face());
    win::FillRect(dc, &all, face);
    win::DeleteObject(face);
    win::SetBkMode(dc, win::TRANSPARENT);
    win::SetTextColor(dc, colour);
    win::TextOutA(dc, x, y, text.data(), static_cast<int>(text.size()));
    CaptionImage out{w, h, {}};
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px) out.pixels.push_back(win::GetPixel(dc, px, py));
    win::SelectObject(dc, oldFont);
    win::DeleteObject(font);
    win::SelectObject(dc, old);
    win::DeleteDC(dc);
    win::DeleteObject(bitmap);
    return out;
}

// Width and height of `text` in the caption's font; the shortened form for `maxWidth`.
struct Measured {
    int width = 0, height = 0;
    std::string shortened;
    int shortWidth = 0;
};
Measured Measure(const std::string& text, int maxWidth) {
    const win::HDC dc = win::CreateCompatibleDC(0);
    const win::HFONT font = forms::CreateGdiFont(forms::Font{});
    const win::HGDIOBJ old = win::SelectObject(dc, font);
    Measured m;
    m.width = hoverpad::MeasureText(dc, text, &m.height);
    m.shortened = text;
    auto w = static_cast<std::int16_t>(maxWidth);
    hoverpad::ShortenCaption(dc, m.shortened, w);
    m.shortWidth = w;
    win::SelectObject(dc, old);
    win::DeleteObject(font);
    win::DeleteDC(dc);
    return m;
}

class FlatBttnPropertiesTest : public FlatBttnTest {
protected:
    // Pixels of the caption area (below the picture, inside the border) that differ from
    // `expected`.
    int CaptionDifferences(const CaptionImage& expected) {
        int n = 0;
        for (int y = 34; y < H() - 1; ++y)
            for (int x = 1; x < W() - 1; ++x)
                if (At(x, y) != expected.At(x, y)) ++n;
        return n;
    }
};

TEST_F(FlatBttnPropertiesTest, TheCaptionSetsTheHeightAndIsDrawnCentredShortenedAndShifted) {
    Open(kWithPicture);
    const win::COLORREF text = Sys(win::COLOR_BTNTEXT);
    int height = 36;
    for (const std::string caption : {"Go", "Save the shortcut", "W"}) {
        events.clear();
        Let("Caption", Variant(caption));
        const Measured m = Measure(caption, 36 - 6);
        // The caption adds its height, never its width; Resize comes when the size changed.
        EXPECT_EQ(W(), 36) << caption;
        EXPECT_EQ(H(), 36 + m.height) << caption;
        EXPECT_EQ(events.size(), H() == height ? 0u : 1u) << caption;
        height = H();
        const int x = (36 - m.shortWidth) / 2;
        EXPECT_EQ(CaptionDifferences(DrawnCaption(m.shortened, W(), H(), x, 34, text)), 0)
            << caption << " drawn as " << m.shortened;
        // Sunken, it moves one pixel right and down.
        MoveTo(18, 18);
        screen->AdvanceClock(1000);
        screen->PressButton();
        EXPECT_EQ(CaptionDifferences(DrawnCaption(m.shortened, W(), H(), x + 1, 35, text)), 0)
            << caption;
        screen->ReleaseButton();
        MoveTo(100, 100);
    }
    EXPECT_EQ(Measure("Save the shortcut", 30).shortened.substr(0, 2), "Sa");
    EXPECT_EQ(Measure("W", 30).shortened, "W");

    // Disabled, the caption is in the button-shadow colour whatever TextColor is.
    Let("Caption", Variant(std::string("Go")));
    Let("TextColor", Variant(core::OleColor(kBlue)));
    const Measured m = Measure("Go", 30);
    EXPECT_EQ(CaptionDifferences(DrawnCaption("Go", W(), H(), (36 - m.width) / 2, 34, kBlue)), 0);
    Let("Enabled", Variant(false));
    EXPECT_EQ(CaptionDifferences(DrawnCaption("Go", W(), H(), (36 - m.width) / 2, 34, Shadow())),
              0);

    // An empty caption gives back the height.
    Let("Caption", Variant(std::string()));
    EXPECT_EQ(H(), 36);
}

// A caption of ten megabytes is shown shortened, as a short one is; it once took the button
// hours. The alarm ends the test if it hangs.
TEST_F(FlatBttnPropertiesTest, AHugeCaptionIsShownShortenedPromptly) {
    Open(kWithPicture);
    std::string caption(10u << 20, 'x');
    caption.replace(0, 2, "Go");
    alarm(300);
    Let("Caption", Variant(caption));
    user::PumpPending();
    alarm(0);
    const Measured m = Measure(caption.substr(0, 64), 36 - 6);
    ASSERT_EQ(m.shortened.substr(m.shortened.size() - 3), "...");
    EXPECT_EQ(W(), 36);
    EXPECT_EQ(H(), 36 + m.height);
    const int x = (36 - m.shortWidth) / 2;
    EXPECT_EQ(CaptionDifferences(DrawnCaption(m.shortened, W(), H(), x, 34, Sys(win::COLOR_BTNTEXT))),
              0)
        << "drawn as " << m.shortened;
    EXPECT_EQ(btn->Get("Caption")->StringIf()->size(), caption.size());
}

TEST_F(FlatBttnPropertiesTest, SizeFollowsThePictureWithAMinimumWidthAndTheContainerCannotChangeIt) {
    Open(kWithPicture);
    events.clear();
    Set("Picture", TestPicture(kBlue, 16));
    EXPECT_EQ(W(), 20);
    EXPECT_EQ(H(), 20);
    EXPECT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "Resize 20 20");
    Set("Picture", TestPicture(kBlue, 4));
    EXPECT_EQ(W(), 10);  // never narrower than ten pixels
    EXPECT_EQ(H(), 8);
    // The border follows the size: its right edge on the last column.
    MoveTo(1, 1);
    EXPECT_EQ(At(9, 0), Shadow());
    EXPECT_EQ(At(8, 0), Highlight());
    EXPECT_EQ(At(0, 7), Shadow());
    MoveTo(100, 100);

    Set("Picture", TestPicture());
    events.clear();
    host_->Move(host_->Left(), host_->Top(), 1500, 900);
    user::PumpPending();
    EXPECT_EQ(W(), 36);
    EXPECT_EQ(H(), 36);
    EXPECT_EQ(events, (std::vector<std::string>{"Resize 36 36"}));
}

// The container sizing the button (a designer's handles, Width or Height set at run time):
// the button returns to its own size with its caption whole, however the surface was cut.
TEST_F(FlatBttnPropertiesTest, TheCaptionIsWholeAgainAfterTheContainerResizesTheButton) {
    Open(kWithPicture);
    Let("Caption", Variant(std::string("Open the file")));
    const int w = W(), h = H();
    const Measured m = Measure("Open the file", w - 6);
    const CaptionImage whole =
        DrawnCaption(m.shortened, w, h, (w - m.shortWidth) / 2, 34, Sys(win::COLOR_BTNTEXT));
    ASSERT_EQ(CaptionDifferences(whole), 0);
    struct Size {
        const char* what;
        int width, height;  // twips
    };
    for (const Size& size : {Size{"narrower", 8 * 15, h * 15}, Size{"shorter", w * 15, 20 * 15},
                             Size{"narrower and shorter", 6 * 15, 10 * 15},
                             Size{"wider", 90 * 15, h * 15}, Size{"taller", w * 15, 80 * 15}}) {
        host_->Move(host_->Left(), host_->Top(), size.width, size.height);
        user::PumpPending();
        EXPECT_EQ(W(), w) << size.what;
        EXPECT_EQ(H(), h) << size.what;
        EXPECT_EQ(CaptionDifferences(whole), 0) << size.what;
    }
}

TEST_F(FlatBttnPropertiesTest, PictureAndUrlPairsClearEachOtherOnlyWithinThePair) {
    Open(kWithPicture);
    struct Step {
        const char* what;
        const char* property;
        Variant value;
        std::vector<std::string> changes;
    };
    const ole::PicturePtr blue = TestPicture(kBlue), green = TestPicture(kGreen);
    const std::vector<Step> steps = {
        {"a URL is kept; the picture shown stays until a download brings one", "URLPicture",
         Variant(std::string("http://example.invalid/normal.bmp")), {"URLPicture"}},
        {"the same URL again does nothing", "URLPicture",
         Variant(std::string("http://example.invalid/normal.bmp")), {}},
        {"a URL differing in case is another", "URLPicture",
         Variant(std::string("http://example.invalid/NORMAL.bmp")), {"URLPicture"}},
        {"a hover URL", "URLPictureOver", Variant(std::string("over.bmp")), {"URLPictureOver"}},
        {"a picture set directly empties its own URL first", "Picture", Variant(blue),
         {"URLPicture", "Picture"}},
        {"the pressed picture leaves the hover URL alone", "PictureDown", Variant(green),
         {"PictureDown"}},
        {"an empty URL clears its picture", "URLPictureOver", Variant(std::string()),
         {"URLPictureOver", "PictureOver"}},
        {"a picture of type none is none", "Picture", Variant(ole::Picture::Empty()),
         {"Picture"}},
        {"style takes any value and shows nothing", "Style", Variant(std::int32_t{7}), {"Style"}},
    };
    for (const Step& s : steps) {
        changes.clear();
        const bool object = s.value.IsObjectLike();
        ASSERT_FALSE(object ? btn->Set(s.property, s.value) : btn->Let(s.property, s.value))
            << s.what;
        EXPECT_EQ(changes, s.changes) << s.what;
    }
    EXPECT_EQ(Str(btn, "URLPicture"), "");
    EXPECT_EQ(Str(btn, "URLPictureOver"), "");
    EXPECT_TRUE(btn->Get("Picture")->IsNothing());
    EXPECT_TRUE(btn->Get("PictureOver")->IsNothing());
    EXPECT_EQ(btn->Get("PictureDown")->ObjectAs<ole::Picture>().Get(), green.Get());
    EXPECT_EQ(Int(btn, "Style"), 7);
    EXPECT_EQ(Look(), 0);
    // No picture: nothing shown.
    EXPECT_EQ(At(12, 12), Face());
}

TEST_F(FlatBttnPropertiesTest, BorderColoursFollowTheHeldButtonAndColoursTravelAsTheyAre) {
    Open(kWithPicture);
    MoveTo(18, 18);
    screen->AdvanceClock(1000);
    screen->PressButton();
    // Sunken: the highlight colour is on the bottom and right edges.
    Let("HighlightColor", Variant(core::OleColor(kRed)));
    EXPECT_EQ(At(35, 35), kRed);
    EXPECT_EQ(At(20, 35), kRed);
    EXPECT_EQ(At(0, 0), Shadow());
    screen->ReleaseButton();
    EXPECT_EQ(At(0, 0), kRed);
    Let("ShadowColor", Variant(core::OleColor(0x80000005u)));  // a system colour stays one
    EXPECT_EQ(Str(btn, "ShadowColor"), std::to_string(std::int32_t(0x80000005u)));
    EXPECT_EQ(At(35, 35), Sys(5));
    Let("BackColor", Variant(core::OleColor(kGreen)));
    EXPECT_EQ(At(5, 5), kGreen);
    EXPECT_EQ(At(3, 3), kGreen);  // the picture's background too
    Let("MaskColor", Variant(core::OleColor(kRed)));
    EXPECT_EQ(Str(btn, "MaskColor"), std::to_string(kRed));
    EXPECT_EQ(At(12, 12), kGreen);  // the red square is transparent now
}

TEST_F(FlatBttnPropertiesTest, ANewButtonSavesFourKeysAndAFullOneRoundTripsInOrder) {
    Open("");
    auto persist = btn->QueryAs<ole::PersistPropertyBag>();
    ASSERT_TRUE(persist);
    ole::PropertyBag fresh;
    ASSERT_FALSE(persist->SaveProperties(fresh));
    EXPECT_EQ(Keys(fresh),
              (std::vector<std::string>{"Style", "Caption", "ToolTipText", "TextColor"}));
    EXPECT_EQ(*fresh.ReadProperty("Style")->ToInt32(), 0);

    Let("Style", Variant(std::int32_t{2}));
    Let("PlaySounds", Variant(false));
    Let("UseSystemSounds", Variant(false));
    Let("SoundEnterURL", Variant(std::string("enter.wav")));
    Let("SoundClickURL", Variant(std::string("http://example.invalid/click.wav")));
    Let("BackColor", Variant(core::OleColor(0x00FFFF)));
    Let("Caption", Variant(std::string("Go")));
    Let("ToolTipText", Variant(std::string("Go there")));
    Let("MaskColor", Variant(core::OleColor(kGreen)));
    Let("TextColor", Variant(core::OleColor(0)));  // black: the write default
    Let("HighlightColor", Variant(core::OleColor(kRed)));
    Let("ShadowColor", Variant(core::OleColor(kBlue)));
    Let("URLPicture", Variant(std::string("http://example.invalid/normal.bmp")));
    Set("PictureOver", TestPicture(kBlue));
    Set("PictureDown", TestPicture(kGreen));
    Let("Enabled", Variant(false));
    ole::PropertyBag full;
    ASSERT_FALSE(persist->SaveProperties(full));
    EXPECT_EQ(Keys(full), (std::vector<std::string>{
                              "Style", "Enabled", "PlaySounds", "UseSystemSounds",
                              "SoundEnterURL", "SoundClickURL", "BackColor", "Caption",
                              "ToolTipText", "MaskColor", "HighlightColor", "ShadowColor",
                              "URLPicture", "PictureOver", "PictureDown"}));

    // Saved as a designer saves the form, and read back into a new button: the same values.
    auto saved = forms::SaveFormText(*form_, text_);
    ASSERT_TRUE(saved) << saved.GetError().Description();
    std::vector<std::pair<std::string, std::string>> before;
    for (const char* p : {"Style", "Enabled", "PlaySounds", "UseSystemSounds", "SoundEnterURL",
                          "SoundLeaveURL", "SoundClickURL", "BackColor", "Caption", "ToolTipText",
                          "MaskColor", "TextColor", "HighlightColor", "ShadowColor", "URLPicture",
                          "URLPictureOver", "URLPictureDown"})
        before.emplace_back(p, Str(btn, p));
    persist = nullptr;
    Close();
    OpenSaved(*saved);
    for (const auto& [name, value] : before) EXPECT_EQ(Str(btn, name.c_str()), value) << name;
    EXPECT_TRUE(btn->Get("Picture")->IsNothing());  // its URL is not downloaded yet
    EXPECT_EQ(btn->Get("PictureOver")->ObjectAs<ole::Picture>()->Type(), ole::PICTYPE_BITMAP);
    // Disabled at run time: flat, on its own background.
    EXPECT_EQ(At(0, 0), 0x00FFFFu);
    ole::PropertyBag again;
    ASSERT_FALSE(btn->QueryAs<ole::PersistPropertyBag>()->SaveProperties(again));

    EXPECT_EQ(Keys(again), Keys(full));
}

// Style takes any 32-bit value and keeps it through a save and a load, -1 included (which a
// bag compares equal to True).
TEST_F(FlatBttnPropertiesTest, EveryStyleValueSurvivesASaveAndALoad) {
    Open("");
    auto persist = btn->QueryAs<ole::PersistPropertyBag>();
    ASSERT_TRUE(persist);
    for (std::int32_t style : {-1, 0, 1, 2, 7, std::numeric_limits<std::int32_t>::min(),
                               std::numeric_limits<std::int32_t>::max()}) {
        Let("Style", Variant(style));
        ole::PropertyBag bag;
        ASSERT_FALSE(persist->SaveProperties(bag));
        ASSERT_TRUE(bag.ReadProperty("Style")) << style << " was not written";
        Let("Style", Variant(std::int32_t{5}));
        ASSERT_FALSE(persist->LoadProperties(bag));
        EXPECT_EQ(Int(btn, "Style"), style);
    }
}

TEST_F(FlatBttnPropertiesTest, StoredKeysMatchWithoutCaseAndAMissingCaptionFailsNothingElse) {
    // As the editor's form data stores them.
    std::string bag = kWithPicture;
    for (std::size_t at = 0; (at = bag.find("Picture", at)) != std::string::npos;)
        bag.replace(at, 7, "picture");
    Open(bag + "\n  style = 0\n  tooltiptext = \"\"\n  textcolor = -2147483630");
    EXPECT_EQ(btn->Get("Picture")->ObjectAs<ole::Picture>()->Type(), ole::PICTYPE_BITMAP);
    EXPECT_EQ(At(12, 12), kRed);
    EXPECT_EQ(Str(btn, "TextColor"), std::to_string(std::int32_t(0x80000012u)));
    EXPECT_EQ(Str(btn, "Caption"), "");
    Close();
    // No TextColor stored: black, not the button-text colour of a new button.
    Open("  Caption = \"Go\"");
    EXPECT_EQ(Int(btn, "TextColor"), 0);
    EXPECT_EQ(Str(btn, "Caption"), "Go");
}

TEST_F(FlatBttnPropertiesTest, InADesignerTheButtonIsRaisedShowsItsHoverPictureAndRefusesMetafiles) {
    std::string bag = kWithPicture;
    {
        ole::PropertyBag over;
        (void)over.WriteProperty("PictureOver", Variant(TestPicture(kBlue)));
        std::string text = *over.ToText();
        for (std::size_t at = 0; (at = text.find("picture(", at)) != std::string::npos;)
            text.replace(at, 8, "base64(");
        bag += "\n" + text;
    }
    Open(bag, /*userMode=*/false);
    ExpectBorder(1);
    EXPECT_EQ(At(12, 12), kBlue);
    // A new normal picture is stored but the hover one stays shown.
    Set("Picture", TestPicture(kGreen));
    EXPECT_EQ(At(12, 12), kBlue);
    EXPECT_EQ(btn->Get("Picture")->ObjectAs<ole::Picture>()->Type(), ole::PICTYPE_BITMAP);
    ole::PicturePtr metafile = TestMetafile();
    ASSERT_TRUE(metafile);
    ASSERT_EQ(metafile->Type(), ole::PICTYPE_METAFILE);
    ole::PicturePtr down = TestPicture(kRed);
    Set("PictureDown", down);
    std::vector<std::string> shown;
    forms::testing::ExpectModal([&shown](forms::Form& box) {
        auto* label = dynamic_cast<forms::Label*>(box.FindControl("lblPrompt"));
        shown.push_back(box.Caption() + ": " + (label ? label->Caption() : ""));
        box.Unload();
    });
    changes.clear();
    Set("PictureDown", metafile);
    EXPECT_EQ(shown, (std::vector<std::string>{
                         "FlatBttn: Picture properties must be an icon, bitmap, metafile, GIF or "
                         "JPEG."}));
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(btn->Get("PictureDown")->ObjectAs<ole::Picture>().Get(), down.Get());
    // At run time the same is refused without a word.
    host_->SetUserMode(true);
    Set("PictureDown", metafile);
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(btn->Get("PictureDown")->ObjectAs<ole::Picture>().Get(), down.Get());

    // A button dropped new on a designer's form is raised too.
    metafile = nullptr;
    down = nullptr;
    Close();
    Open("", /*userMode=*/false);
    ExpectBorder(1);
}

TEST_F(FlatBttnPropertiesTest, TheAboutBoxNamesTheButtonLibrary) {
    Open("");
    std::string caption;
    forms::testing::ExpectModal([&caption](forms::Form& box) {
        caption = box.Caption();
        box.Unload();
    });
    ASSERT_TRUE(btn->Call("AboutBox"));
    EXPECT_EQ(caption, "About Halcyrix Flat Button Control");
}

}  // namespace
