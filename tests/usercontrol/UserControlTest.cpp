// The user-control framework end to end: a control library registered in a private registry,
// its control created by ProgID from form text on a headless form, its properties, events,
// surface and asynchronous reads, and every window, drawing object and component released.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "ControlLibrary.h"
#include "ControlFormTest.h"
#include "hosting/AsyncRead.h"
#include "hosting/UserControl.h"
#include "hosting/ControlHost.h"
#include "forms/Form.h"
#include "forms/Frame.h"
#include "forms/Label.h"
#include "ole/ClassBuilder.h"
#include "ole/PropertyBag.h"
#include "ole/TypeInfo.h"
#include "ole/Unknown.h"

namespace {

namespace fs = std::filesystem;

using RegisteredLibrary = testsupport::RegisteredLibraries;
// Registered as a global gtest environment, so the test control library is set up once before any
// test runs; its Dir() is also where the asynchronous-read test writes its data files.
[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new RegisteredLibrary({LQ_UC_TEST_LIBRARY}));

// Sizes are in twips, and the tests read them back in pixels at 15 twips per pixel: Swatch1's 900
// x 600 becomes a 60 x 40 pixel surface. Swatch1 stores a Caption and Color and so gets
// ReadProperties; Swatch2 stores neither and so gets InitProperties and keeps its default colour.
constexpr const char* kFormText = R"(Form frmHost {
    ClientWidth = 4800
    ClientHeight = 3600
    Control Swatch1 "LqTest.Swatch" {
        Left = 300
        Top = 300
        Width = 900
        Height = 600
        ToolTipText = "Pick me"
        Caption = "Stored"
        Color = 0x00FF00
    }
    Control Swatch2 "LqTest.Swatch" {
        Left = 1500
        Top = 300
        Width = 600
        Height = 600
    }
})";

// COLORREF keeps red in the low byte, so 0x0000FF is red and 0xFF0000 is blue; Swatch's default
// colour_ of 0x0000FF is therefore red.
constexpr win::COLORREF kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kWhite = 0xFFFFFF;

using UserControlTest = testsupport::ControlFormTest;

// A bare user control whose constituents a test gives it.
class Bare : public forms::UserControl {
public:
    static const ole::ClassDef& Class() {
        // A function-local static, so the class definition is built once and the same ClassDef is
        // shared by every Bare instance.
        static const ole::ClassDef def = ole::ClassBuilder<Bare>("Bare").Control().Build();
        return def;
    }
    Bare() : UserControl(Class()) {}
};

// The form text's own keys set the surface through the same property registry a form's
// controls use, and its children are built by the form's builder, with the same checks.
TEST(UserControlConstituents, TheTextSetsTheSurfaceAndBuildsItsControls) {
    auto bare = core::MakeRef<Bare>();
    const core::Error e = bare->LoadConstituents(R"(UserControl Bare {
        BorderStyle = 1
        MaskColor = 0x00FF00
        Width = 600
        Height = 450
        AutoRedraw = true
        Spin = 3
        Label lblA { Caption = "A" }
        Frame fraB { Label lblC { Caption = "C" } }
        Label lblA { Caption = "again" }
    })");
    // Loading does not stop at the unknown key Spin: the keys and controls after it still take
    // effect, as the checks below show, and the error that is returned names Spin.
    EXPECT_EQ(e.Number(), forms::kErrBadFileFormat);
    EXPECT_NE(e.Description().find("Spin"), std::string::npos) << e.Description();
    EXPECT_EQ(bare->BorderStyle(), 1);
    EXPECT_EQ(bare->MaskColor(), core::OleColor(0x00FF00u));
    EXPECT_EQ(bare->Width(), 600);
    EXPECT_EQ(bare->Height(), 450);
    // 600 twips at 15 per pixel gives 40 pixels, and the border takes 2 pixels from each side.
    EXPECT_EQ(bare->ScaleWidth(), 40 - 4);  // inside the two-pixel border
    EXPECT_TRUE(bare->AutoRedraw());
    auto* c = bare->Get<forms::Label>("lblC");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Container(), bare->Get<forms::Frame>("fraB"));
    // A duplicate name does not replace the first control, so lblA keeps the caption "A" from the
    // first declaration.
    EXPECT_EQ(bare->Get<forms::Label>("lblA")->Caption(), "A");  // the second one is refused

    // Values the surface refuses leave it as it was, and no error is made of them.
    auto plain = core::MakeRef<Bare>();
    // BorderStyle 7 is outside what the surface takes, so the value is dropped silently: the load
    // still reports Ok and BorderStyle stays at 0.
    EXPECT_TRUE(plain->LoadConstituents("UserControl Bare { BorderStyle = 7 }").Ok());
    EXPECT_EQ(plain->BorderStyle(), 0);
    plain->Close();
    bare->Close();
}

// A number in a form file is read as Integer or Long by its size (hex as a colour); the control
// gets it in the type it declares for the property, and what it does not declare stays as read.
TEST(ControlHostValues, FormFileNumbersTakeTheTypesTheControlDeclares) {
    using core::Variant;
    using core::VarType;
    ole::ClassInfo info;
    // This builds a class description with one gettable and settable member per declared type,
    // which is all WithDeclaredTypes consults. It has no Undeclared or Text member, so those keys
    // must pass through unchanged.
    for (const auto& [name, type] : {std::pair{"BackColor", ole::ValueType::Color},
                                     std::pair{"Count", ole::ValueType::Int32},
                                     std::pair{"Ratio", ole::ValueType::Single},
                                     std::pair{"Shown", ole::ValueType::Bool},
                                     std::pair{"Caption", ole::ValueType::String},
                                     std::pair{"Style", ole::ValueType::Int16}}) {
        ole::MemberInfo m;
        m.name = name;
        m.canGet = m.canLet = true;
        m.type = type;
        info.interface.members.push_back(m);
    }
    ole::PropertyBag bag;
    const struct {
        const char* key;
        Variant read;
        VarType expected;
        Variant expectedValue;
    } cases[] = {
        {"BackColor", Variant(std::int16_t{255}), VarType::Color, Variant(core::OleColor(255u))},
        {"Count", Variant(std::int16_t{5}), VarType::Int32, Variant(std::int32_t{5})},
        {"Ratio", Variant(std::int16_t{2}), VarType::Single, Variant(2.0f)},
        {"Shown", Variant(std::int16_t{-1}), VarType::Bool, Variant(true)},
        {"Caption", Variant(std::int16_t{12}), VarType::String, Variant(std::string("12"))},
        {"Style", Variant(core::OleColor(3u)), VarType::Int16, Variant(std::int16_t{3})},
        {"Undeclared", Variant(std::int16_t{7}), VarType::Int16, Variant(std::int16_t{7})},
        {"Text", Variant(std::string("x")), VarType::String, Variant(std::string("x"))},
    };
    for (const auto& c : cases) ASSERT_TRUE(bag.WriteProperty(c.key, c.read).Ok());
    const ole::PropertyBag typed = forms::OleControlHost::WithDeclaredTypes(bag, info);
    // The conversion only retypes entries; it never adds or drops them, so both bags hold the same
    // number of entries.
    ASSERT_EQ(typed.Entries().size(), bag.Entries().size());
    for (const auto& c : cases) {
        auto v = typed.ReadProperty(c.key);
        ASSERT_TRUE(v) << c.key;
        EXPECT_EQ(v->Type(), c.expected) << c.key;
        EXPECT_TRUE(core::ValuesEqual(*v, c.expectedValue)) << c.key;
    }
}

TEST_F(UserControlTest, CreatedByProgIdWithStoredOrNewProperties) {
    forms::Form form(forms::Form::FromText{kFormText});
    ASSERT_FALSE(form.LoadError()) << form.LoadError().Description();
    form.Show();
    auto* one = form.Get<forms::OleControlHost>("Swatch1");
    auto* two = form.Get<forms::OleControlHost>("Swatch2");
    ASSERT_NE(one->Object(), nullptr) << one->CreateError().Description();
    ASSERT_NE(two->Object(), nullptr) << two->CreateError().Description();
    // The log records the order of the lifecycle calls. Initialize always comes first, then
    // ReadProperties for a control with stored values or InitProperties for one without, then the
    // first Resize.
    EXPECT_EQ(Str(one->Object(), "Log"), "Initialize ReadProperties Resize");
    EXPECT_EQ(Str(two->Object(), "Log"), "Initialize InitProperties Resize");
    EXPECT_EQ(Str(one->Object(), "Caption"), "Stored");
    EXPECT_EQ(Str(two->Object(), "Caption"), "New");
    // Ambient and extender properties come from the form's site.
    EXPECT_EQ(Int(one->Object(), "UserMode"), -1);
    // Tip is read from the object, but its value comes from the ToolTipText extender key in the
    // form text.
    EXPECT_EQ(Str(one->Object(), "Tip"), "Pick me");
    EXPECT_EQ(Int(one->Object(), "ScaleWidth"), 60);
    EXPECT_EQ(Int(one->Object(), "ScaleHeight"), 40);
    // Persistent drawing in the stored colour, the constituent line above it.
    EXPECT_EQ(PixelIn(one, 10, 10), kGreen);
    EXPECT_EQ(PixelIn(two, 10, 10), kRed);
    // The pixel at (5, 0) lies on the constituent line, which draws blue over the swatch, while
    // the point at (30, 1) is off the line and shows white.
    EXPECT_EQ(PixelIn(one, 5, 0), kBlue);
    EXPECT_EQ(PixelIn(one, 30, 1), kWhite);
    UnloadAndCheck(form);
}

TEST_F(UserControlTest, UnknownProgIdIsReportedNotFatal) {
    forms::Form form(forms::Form::FromText{
        R"(Form f { Control X1 "LqTest.NoSuchThing" { Width = 300 Height = 300 } })"});
    form.Show();
    auto* x = form.Get<forms::OleControlHost>("X1");
    EXPECT_EQ(x->Object(), nullptr);
    // A ProgID that cannot be created leaves the host in place with a null object and the error
    // kept in CreateError, and the form still shows and unloads normally.
    EXPECT_EQ(x->CreateError().Number(), core::kErrCantCreateObject);
    UnloadAndCheck(form);
}

TEST_F(UserControlTest, PropertiesRoundTripThroughTheFormFile) {
    std::string saved;
    {
        forms::Form form(forms::Form::FromText{kFormText});
        form.Show();
        auto* one = form.Get<forms::OleControlHost>("Swatch1");
        auto* two = form.Get<forms::OleControlHost>("Swatch2");
        // Dirty is set only by property changes made after loading, so a freshly loaded control is
        // clean.
        EXPECT_FALSE(one->Dirty());
        // The embedded quotes check that the saved text escapes them and that reading it back
        // restores them.
        ASSERT_FALSE(two->Object()->Let("Caption", core::Variant("Changed \"quoted\"")));
        ASSERT_FALSE(two->Object()->Let("Color", core::Variant(core::OleColor(0xFF0000u))));
        EXPECT_TRUE(two->Dirty());
        one->SetLeft(450);
        // The save is made against the original text, so the result keeps that text's structure
        // and holds each control's current values.
        auto text = forms::SaveFormText(form, kFormText);
        ASSERT_TRUE(text) << text.GetError().Description();
        saved = *text;
        UnloadAndCheck(form);
    }
    auto node = forms::ParseFormFile(saved);
    ASSERT_TRUE(node);
    const forms::FormNode& one = node->children[0];
    EXPECT_EQ(one.progId, "LqTest.Swatch");
    // The number 450 fits an Integer, so it is read back as int16 and not as Long.
    EXPECT_EQ(*one.Find("Left"), core::Variant(std::int16_t{450}));  // typed as its literal
    EXPECT_EQ(*one.Find("ToolTipText"), core::Variant("Pick me"));
    // The colour equal to its default is not written.
    EXPECT_EQ(*node->children[1].Find("Color"), core::Variant(core::OleColor(0xFF0000u)));

    forms::Form again(forms::Form::FromText{saved});
    ASSERT_FALSE(again.LoadError()) << again.LoadError().Description();
    again.Show();
    auto* two = again.Get<forms::OleControlHost>("Swatch2");
    EXPECT_EQ(Str(two->Object(), "Caption"), "Changed \"quoted\"");
    // Once the Caption is saved, Swatch2 has stored properties, so on reload it takes the
    // ReadProperties path and no longer goes through InitProperties.
    EXPECT_EQ(Str(two->Object(), "Log"), "Initialize ReadProperties Resize");
    EXPECT_EQ(PixelIn(two, 10, 10), kBlue);
    EXPECT_EQ(again.Get<forms::OleControlHost>("Swatch1")->Left(), 450);
    UnloadAndCheck(again);
}

TEST_F(UserControlTest, MouseInputReachesTheFormAsEvents) {
    forms::Form form(forms::Form::FromText{kFormText});
    form.Show();
    auto* one = form.Get<forms::OleControlHost>("Swatch1");
    std::vector<std::string> seen;
    one->On("MouseDown", [&](std::span<core::Variant> a) {
        seen.push_back("down " + *a[0].ToString() + " " + *a[2].ToString() + "," +
                       *a[3].ToString());
    });
    one->On("Click", [&](std::span<core::Variant>) { seen.push_back("click"); });
    const win::RECT r = one->ScreenRect();
    screen->ClickAt(r.left + 7, r.top + 9);
    // The arguments are button, shift, x and y, with x and y in the control's own pixels. The
    // click at offset (7, 9) from the host's screen rectangle therefore arrives as 7,9 with button
    // 1, and the MouseDown comes before the Click.
    EXPECT_EQ(seen, (std::vector<std::string>{"down 1 7,9", "click"}));
    // Disabled: the control's window takes no input.
    seen.clear();
    one->SetEnabled(false);
    screen->ClickAt(r.left + 7, r.top + 9);
    EXPECT_TRUE(seen.empty());
    UnloadAndCheck(form);
}

// A control by ProgID taken off a shown form shuts down as at an unload: its windows and its
// object go and its name is free; removed from inside its own Click, it goes once the event
// and the control's code that raised it have returned.
TEST_F(UserControlTest, RemovedFromTheFormItShutsDownAndLetsItsObjectGo) {
    forms::Form form(forms::Form::FromText{kFormText});
    form.Show();
    auto* one = form.Get<forms::OleControlHost>("Swatch1");
    auto* two = form.Get<forms::OleControlHost>("Swatch2");
    ASSERT_TRUE(one->Object() && two->Object());
    user::PumpPending();
    // The pending messages are pumped first so that deferred work does not distort the baseline
    // counts of windows and objects.
    const std::size_t windows = user::Live().windows;
    const std::size_t objects = ole::LiveObjectCount();
    // This is the control's own window inside the host window, which must be destroyed along with
    // the host.
    const win::HWND inner = ControlWindow(one->hWnd());
    ASSERT_TRUE(win::IsWindow(inner));

    ASSERT_TRUE(form.RemoveControl("Swatch1").Ok());
    user::PumpPending();
    EXPECT_FALSE(win::IsWindow(inner));
    // Only decreases are checked, since removing the control releases an unstated number of
    // windows and objects.
    EXPECT_LT(user::Live().windows, windows);
    EXPECT_LT(ole::LiveObjectCount(), objects) << "the object was not released";
    EXPECT_EQ(form.FindControl("Swatch1"), nullptr);

    const std::size_t objectsWithTwo = ole::LiveObjectCount();
    std::vector<std::string> seen;
    two->On("Click", [&](std::span<core::Variant>) {
        seen.push_back("click");
        EXPECT_TRUE(form.RemoveControl("Swatch2").Ok());
        EXPECT_EQ(form.FindControl("Swatch2"), nullptr);
        seen.push_back("handler ends");
    });
    const win::RECT r = two->ScreenRect();
    screen->ClickAt(r.left + 7, r.top + 9);
    user::PumpPending();
    // The handler runs to its end after asking for its own removal, so the release is deferred
    // until the event and the control code that raised it have returned, and then handled by the
    // pump.
    EXPECT_EQ(seen, (std::vector<std::string>{"click", "handler ends"}));
    EXPECT_LT(ole::LiveObjectCount(), objectsWithTwo) << "the object was not released";
    EXPECT_TRUE(form.Controls().empty());
    // A new control takes the freed name.
    auto* again = form.Add<forms::Label>("Swatch2");
    EXPECT_EQ(form.FindControl("Swatch2"), again);
    UnloadAndCheck(form);
}

TEST_F(UserControlTest, ResizeFromContainerAndFromTheControl) {
    forms::Form form(forms::Form::FromText{kFormText});
    form.Show();
    auto* one = form.Get<forms::OleControlHost>("Swatch1");
    std::vector<std::pair<int, int>> sizes;
    one->On("Resize", [&](std::span<core::Variant> a) {
        sizes.emplace_back(*a[0].ToInt32(), *a[1].ToInt32());
    });
    // 1500 twips gives the first Resize at 100 x 40 pixels; the height of 600 twips is unchanged
    // at 40.
    one->SetWidth(1500);  // the container
    ASSERT_TRUE(one->Object()->Call("Grow", {core::Variant(std::int32_t{750}),
                                             core::Variant(std::int32_t{450})}));  // itself
    EXPECT_EQ(one->Width(), 750);
    EXPECT_EQ(one->Height(), 450);
    // A fixed single border takes two pixels on each side.
    ASSERT_FALSE(one->Object()->Let("Border", core::Variant(std::int16_t{1})));
    // The third size, 46 x 26, is 50 x 30 less the 2-pixel border on each side, raised by the
    // change of Border alone.
    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{100, 40}, {50, 30}, {46, 26}}));
    user::PumpPending();
    // The surface's origin moves inside the border, so the swatch's point (10, 10) is now found at
    // (12, 12) in the host.
    EXPECT_EQ(PixelIn(one, 2 + 10, 2 + 10), kGreen);
    UnloadAndCheck(form);
}

TEST_F(UserControlTest, PersistentDrawingSurvivesCovering) {
    forms::Form form(forms::Form::FromText{kFormText});
    form.Show();
    auto* one = form.Get<forms::OleControlHost>("Swatch1");
    ASSERT_EQ(PixelIn(one, 10, 10), kGreen);
    {
        // A black form large enough to cover the control is shown and then unloaded. What shows
        // afterwards must come from repainting the persistent surface, because the cover destroyed
        // the pixels on the screen.
        forms::Form cover(forms::Form::FromText{R"(Form cover { BackColor = 0x000000 })"});
        cover.Move(0, 0, 9000, 9000);
        cover.Show();
        user::PumpPending();
        cover.Unload();
    }
    user::PumpPending();
    EXPECT_EQ(PixelIn(one, 10, 10), kGreen);
    EXPECT_EQ(PixelIn(one, 5, 0), kBlue);
    UnloadAndCheck(form);
}

TEST_F(UserControlTest, AsyncReadDeliversOnTheUiThreadOrRaisesTheError) {
    const fs::path bytesFile = RegisteredLibrary::Dir() / "data.bin";
    // The text "twelve bytes" is 12 bytes long, which is the 12 the byte-array read reports.
    std::ofstream(bytesFile, std::ios::binary) << "twelve bytes";
    // A 3 x 2 24-bit bitmap.
    const fs::path bmpFile = RegisteredLibrary::Dir() / "pic.bmp";
    {
        // A 54-byte header (14 for the file header and 40 for the info header) is followed by 2
        // rows. Each row is 3 pixels x 3 bytes = 9 bytes, padded to 12 because BMP rows are
        // multiples of 4 bytes.
        std::vector<std::uint8_t> bmp(54 + 2 * 12, 0);
        auto put32 = [&](int at, std::uint32_t v) {
            for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
        };
        bmp[0] = 'B', bmp[1] = 'M';
        put32(2, static_cast<std::uint32_t>(bmp.size()));
        put32(10, 54);
        put32(14, 40);
        // Width 3 and height 2, then 1 plane and 24 bits per pixel at offsets 26 and 28; the pixel
        // data starts at offset 54.
        put32(18, 3);
        put32(22, 2);
        bmp[26] = 1;
        bmp[28] = 24;
        std::ofstream(bmpFile, std::ios::binary)
            .write(reinterpret_cast<const char*>(bmp.data()), static_cast<long>(bmp.size()));
    }
    forms::Form form(forms::Form::FromText{kFormText});
    form.Show();
    auto* one = form.Get<forms::OleControlHost>("Swatch1");
    std::vector<std::string> done;
    one->On("ReadDone", [&](std::span<core::Variant> a) {
        done.push_back(*a[0].ToString() + " " + (*a[1].ToBool() ? "ok " : "failed ") +
                       *a[2].ToString());
    });
    auto fetch = [&](const fs::path& p, int type) {
        return one->Object()->Call("Fetch", {core::Variant(p.string()),
                                             core::Variant(static_cast<std::int16_t>(type))});
    };
    ASSERT_TRUE(fetch(bytesFile, forms::vbAsyncTypeByteArray));
    // Fetch only starts the read; the outcome is queued to the UI thread, so nothing is raised
    // during the Call itself.
    EXPECT_TRUE(done.empty()) << "completion must wait for the UI thread's queue";
    WaitFor([&] { return done.size() == 1; });
    ASSERT_TRUE(fetch(bmpFile, forms::vbAsyncTypePicture));
    WaitFor([&] { return done.size() == 2; });
    ASSERT_TRUE(fetch(RegisteredLibrary::Dir() / "missing.bmp", forms::vbAsyncTypePicture));
    WaitFor([&] { return done.size() == 3; });
    ASSERT_TRUE(fetch(bytesFile, forms::vbAsyncTypePicture));  // not a picture
    WaitFor([&] { return done.size() == 4; });
    ASSERT_EQ(done.size(), 4u);
    EXPECT_EQ(done[0], "Data ok 12");
    // For a picture the third argument is 3, which matches the width of the bitmap written above.
    EXPECT_EQ(done[1], "Data ok 3");
    EXPECT_EQ(done[2].rfind("Data failed ", 0), 0u) << done[2];
    // The error number for a missing file is not fixed, but it must not be 0.
    EXPECT_NE(done[2], "Data failed 0");
    // A file that exists but is not a picture fails with a fixed error number, unlike the missing
    // file.
    EXPECT_EQ(done[3], "Data failed 481");
    // An unsupported type is refused at once.
    EXPECT_FALSE(fetch(bytesFile, forms::vbAsyncTypeFile));
    UnloadAndCheck(form);
}

TEST_F(UserControlTest, UnloadingWithAReadOutstandingDropsItsCompletion) {
    forms::Form form(forms::Form::FromText{kFormText});
    form.Show();
    auto* one = form.Get<forms::OleControlHost>("Swatch1");
    int completions = 0;
    one->On("ReadDone", [&](std::span<core::Variant>) { ++completions; });
    ASSERT_TRUE(one->Object()->Call(
        "Fetch", {core::Variant("/nonexistent/x.bmp"), core::Variant(std::int16_t{forms::vbAsyncTypePicture})}));
    // The read is still outstanding when the form unloads, and pumping afterwards must not deliver
    // its completion to the unloaded control.
    UnloadAndCheck(form);
    user::PumpPending();
    EXPECT_EQ(completions, 0);
}

TEST_F(UserControlTest, ConstituentByProgIdRaisesItsEventsToTheUserControl) {
    forms::Form form(forms::Form::FromText{
        R"(Form f { Control Panel1 "LqTest.Panel" { Left = 0 Top = 0 Width = 900 Height = 900 } })"});
    form.Show();
    auto* panel = form.Get<forms::OleControlHost>("Panel1");
    ASSERT_NE(panel->Object(), nullptr) << panel->CreateError().Description();
    EXPECT_EQ(Str(panel->Object(), "InnerLog"),
              "inner|from the panel|Initialize ReadProperties Resize");
    // The inner swatch sits at (10, 10) pixels of the panel; its swatch colour shows there.
    EXPECT_EQ(PixelIn(panel, 10 + 10, 10 + 10), kRed);
    const win::RECT r = panel->ScreenRect();
    screen->ClickAt(r.left + 15, r.top + 15);
    // A click on the inner swatch is raised to the panel's code, which counts it; a click on the
    // panel itself leaves the count unchanged.
    EXPECT_EQ(Int(panel->Object(), "InnerClicks"), 1);
    screen->ClickAt(r.left + 40, r.top + 40);  // the panel, outside the swatch
    EXPECT_EQ(Int(panel->Object(), "InnerClicks"), 1);
    UnloadAndCheck(form);
}

}  // namespace
