// The button's looks, capture and clicks as a user drives them with the mouse.
#include <dlfcn.h>

#include "FlatBttnFixture.h"
#include "ole/ServerExports.h"

namespace {

using namespace hoverpadtest;

// Registers both named libraries once for the whole test program, before any test runs, so every
// test can create the button and its picture control; the last test unregisters the first one for
// a while and registers it back.
[[maybe_unused]] ::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(
    new testsupport::RegisteredLibraries({LQ_CLEARPANE_LIBRARY, LQ_HOVERPAD_LIBRARY}));

// Built once and shared by every test that needs a button holding a picture; tests that need more
// lines append to a copy of it, as the last test does with its caption.
const std::string kWithPicture = WithPicture();

TEST_F(FlatBttnTest, NewButtonTakesItsDefaultsAndDescribesItself) {
    Open("");
    // Str reports each property as text, so the version is compared as a string rather than as
    // numbers.
    EXPECT_EQ(Str(btn, "Version"), "1.5.0");
    // Colours with the high bit set are cast to int32 because Str reports them as signed values:
    // 0x8000000F becomes -2147483633, while MaskColor's 0xC0C0C0 is positive and needs no cast.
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
    // The property name is streamed so that a failing default names itself among the seventeen
    // checked.
    for (const auto& [name, value] : defaults) EXPECT_EQ(Str(btn, name), value) << name;
    // The three picture properties hold object references, so they are checked for Nothing instead
    // of being compared as text.
    for (const char* p : {"Picture", "PictureOver", "PictureDown"}) {
        auto v = btn->Get(p);
        ASSERT_TRUE(v) << p;
        EXPECT_TRUE(v->IsNothing()) << p;
    }
    // The picture control with no picture is 32 x 32: the button is 36 x 36, flat.
    EXPECT_EQ(W(), 36);
    EXPECT_EQ(H(), 36);
    // Look is 0 for flat, 1 for raised and 2 for sunken, the same codes the state table below
    // expects.
    EXPECT_EQ(Look(), 0);

    const ole::ClassInfo* info = btn->GetTypeInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->progId, "HalcyrixFlatBttn.FlatBttn");
    EXPECT_EQ(info->typeLib.name, "HalcyrixFlatBttn");
    EXPECT_EQ(info->typeLib.VersionString(), "2.1");
    EXPECT_EQ(info->typeLib.lcid, 0x0409u);
    EXPECT_TRUE(info->typeLib.flags & ole::kTypeLibControl);
    EXPECT_TRUE(info->IsControl());
    EXPECT_EQ(info->interface.name, "_FlatBttn");
    EXPECT_EQ(info->interface.flags,
              ole::kInterfaceDual | ole::kInterfaceHidden | ole::kInterfaceNonExtensible);
    EXPECT_EQ(info->events.name, "__FlatBttn");
    EXPECT_EQ(info->events.flags, ole::kInterfaceSource | ole::kInterfaceHidden);
    std::vector<std::string> members;
    // Each member must carry a positive dispatch id, so none of them reuses a standard
    // (non-positive) id.
    for (const auto& m : info->interface.members) {
        members.push_back(m.name);
        EXPECT_GT(m.id, 0) << m.name << ": no standard ids";
    }
    // The members are compared in order, so reordering the interface fails here as surely as a
    // rename does.
    EXPECT_EQ(members, (std::vector<std::string>{
                           "BackColor", "Caption", "Enabled", "HighlightColor", "MaskColor",
                           "Picture", "PictureOver", "PictureDown", "PlaySounds", "ShadowColor",
                           "SoundClickURL", "SoundEnterURL", "SoundLeaveURL", "UseSystemSounds",
                           "TextColor", "ToolTipText", "URLPicture", "URLPictureDown",
                           "URLPictureOver", "AboutBox", "Version", "Style"}));
    ASSERT_EQ(info->events.members.size(), 3u);
    // Event ids run 1, 2, 3 in declaration order, and the loop checks each name against its id.
    const std::vector<std::pair<std::string, ole::DispId>> events{
        {"Click", 1}, {"RightClick", 2}, {"Resize", 3}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(info->events.members[i].name, events[i].first);
        EXPECT_EQ(info->events.members[i].id, events[i].second);
    }
    // Both Resize parameters are by reference, so a handler can write new values back through
    // them.
    const auto& resize = info->events.members[2].params;
    ASSERT_EQ(resize.size(), 2u);
    EXPECT_TRUE(resize[0].byRef && resize[1].byRef);
    // Only the last of the enum's three values is checked by name and value: Separator is 2.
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
    // Only Press advances the clock first; the other inputs act at once after the move.
    enum Input { Move, Press, Release, RightPress, RightRelease };
    struct Step {
        const char* what;
        Input input;
        int x, y;
        int look;
        bool captured;
        std::vector<std::string> events;
    };
    // 18 is the middle of the 36-pixel button and 60 lies well outside it; the table itself treats
    // column and row 36 as inside and 37 as outside.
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
    // Each step starts from an empty event list and always moves first, so a press or release step
    // also puts the pointer at its point before acting.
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
        // Look, capture and events are all checked after every step, and the step's text says
        // which step failed.
        EXPECT_EQ(Look(), s.look) << s.what;
        EXPECT_EQ(Captured(), s.captured) << s.what;
        EXPECT_EQ(events, s.events) << s.what;
    }
}

// The other tests in this fixture follow the same pattern: pointer positions and pixel checks are
// given in the button's own coordinates.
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

    // This first press needs no clock advance, because no earlier press could pair with it as a
    // double click.
    screen->PressButton();
    ExpectBorder(2);
    // Sunken moves the picture one pixel right and down: red now spans 11 to 26, so 10 shows the
    // face and 27 does too.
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
    // Only the pressed picture is set here, so hovering has no picture of its own and keeps
    // showing the normal one.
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
    // The clock moves on so this press is not taken as a double click with the press at 358.
    screen->AdvanceClock(1000);
    screen->PressButton();
    EXPECT_EQ(At(12, 12), kGreen);
    screen->ReleaseButton();
    // Moving one pixel further inside gives a move that redraws the raised look, which now has a
    // picture of its own and shows it.
    MoveTo(19, 18);
    EXPECT_EQ(At(12, 12), kBlue);
    // The swaps never resized the button.
    EXPECT_EQ(W(), 36);
    EXPECT_EQ(H(), 36);
}

// A click whose handler opens a modal window: the form is disabled, which takes the capture
// away. The button must not stay raised for good once the window has gone and the pointer
// has left; hovering again raises it and leaving flattens it.
TEST_F(FlatBttnTest, AButtonWhoseClickOpenedAModalWindowGoesFlatAndHoversAgain) {
    Open(kWithPicture);
    // The root window stands for the form: disabling it is what a modal window does to its owner.
    const win::HWND top = win::GetAncestor(ButtonWindow(), win::GA_ROOT);
    host_->On("Click", [&](std::span<Variant>) {
        events.push_back("Click");
        // The window is disabled and messages are pumped while still inside the handler, so the
        // capture is lost before the release handling ends.
        win::EnableWindow(top, win::FALSE);  // as a modal window does while it is shown
        user::PumpPending();
        win::EnableWindow(top, win::TRUE);
    });
    MoveTo(18, 18);
    screen->AdvanceClock(1000);
    screen->PressButton();
    screen->ReleaseButton();
    ASSERT_EQ(events, std::vector<std::string>{"Click"});
    EXPECT_EQ(Look(), 0) << "the pointer was over a disabled form when the capture went";
    EXPECT_FALSE(Captured());
    // This move goes far outside to check that nothing brings the raised look back while the
    // pointer is away.
    MoveTo(300, 200);
    EXPECT_EQ(Look(), 0);
    struct Step {
        const char* what;
        int x, y, look;
        bool captured;
    };
    for (const Step& s : {Step{"hovering again", 18, 18, 1, true},
                          Step{"moving inside", 20, 18, 1, true},
                          Step{"leaving", 300, 200, 0, false}}) {
        MoveTo(s.x, s.y);
        EXPECT_EQ(Look(), s.look) << s.what;
        EXPECT_EQ(Captured(), s.captured) << s.what;
    }
}

// One button's Enabled releases whatever capture there is, another button's included: that
// one goes on seeing the pointer and flattens when it leaves.
TEST_F(FlatBttnTest, AButtonWhoseCaptureAnotherButtonReleasedStillSeesThePointerLeave) {
    // The second button sits at 1500 twips, clear of the first, so the pointer at 18, 18 is over
    // the first button only.
    OpenForm(Button("Btn1", 300, kWithPicture) + Button("Btn2", 1500, kWithPicture));
    Attach();
    // The other button's object is taken so the handler can change its Enabled property directly.
    ole::Dispatch* other = form_->Get<forms::OleControlHost>("Btn2")->Object();
    ASSERT_NE(other, nullptr);
    // Disabling the other button inside this button's Click releases whatever capture there is,
    // this button's included.
    host_->On("Click", [&](std::span<Variant>) {
        events.push_back("Click");
        (void)other->Let("Enabled", Variant(false));
    });
    MoveTo(18, 18);
    screen->AdvanceClock(1000);
    screen->PressButton();
    screen->ReleaseButton();
    ASSERT_EQ(events, std::vector<std::string>{"Click"});
    EXPECT_EQ(Look(), 1) << "the pointer is still over it";
    // A move inside gives the capture back, and the next move outside lets it go and flattens the
    // button.
    MoveTo(19, 18);
    EXPECT_TRUE(Captured());
    MoveTo(300, 200);
    EXPECT_EQ(Look(), 0);
    EXPECT_FALSE(Captured());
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
    // Every input below, whether a move, a left click or a right click, must change neither the
    // look nor the capture and must give no event.
    MoveTo(20, 20);
    screen->PressButton();
    screen->ReleaseButton();
    screen->PressButton(user::MouseButton::Right);
    screen->ReleaseButton(user::MouseButton::Right);
    MoveTo(2, 2);
    EXPECT_EQ(Look(), 0);
    EXPECT_FALSE(Captured());
    EXPECT_TRUE(events.empty()) << events.front();
    // After re-enabling, a move onto the button must raise it again.
    Let("Enabled", Variant(true));
    MoveTo(18, 18);
    EXPECT_EQ(Look(), 1);
}

TEST_F(FlatBttnTest, TheFirstMoveStraightOntoThePictureComesThroughThePicture) {
    Open(kWithPicture);
    // The picture's own window gets this move; the button hears of it from the picture.
    MoveTo(18, 18);
    // The pointer lands on the picture straight away without crossing the border, so only the
    // picture's report can raise the button.
    EXPECT_EQ(Look(), 1);
    EXPECT_TRUE(Captured());
    MoveTo(100, 100);
    EXPECT_EQ(Look(), 0);
    // Disabled, the picture passes nothing on either.
    Let("Enabled", Variant(false));
    MoveTo(18, 18);
    EXPECT_EQ(Look(), 0);
    EXPECT_FALSE(Captured());
}

// The Click handler unloads the form that holds the button, so the button's own release handling
// goes on after its form has gone.
TEST_F(FlatBttnTest, AClickHandlerMayUnloadTheFormThatHoldsTheButton) {
    Open(kWithPicture);
    bool clicked = false;
    host_->On("Click", [this, &clicked](std::span<Variant>) {
        clicked = true;
        form_->Unload();
    });
    MoveTo(18, 18);
    screen->AdvanceClock(1000);
    screen->PressButton();
    screen->ReleaseButton();
    // Messages posted during the unload are pumped first, then the check is that no window still
    // holds the capture.
    user::PumpPending();
    EXPECT_TRUE(clicked);
    EXPECT_EQ(win::GetCapture(), 0u);
    MoveTo(100, 100);
    Close();
}

// Calls a library's own registration entry point, as the registration tool does.
void CallServerEntry(const char* library, const char* entry) {
    // A failing ASSERT here returns only from this helper, not from the calling test, which goes
    // on after it.
    void* lib = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto fn = reinterpret_cast<LqDllRegisterServerFn>(dlsym(lib, entry));
    ASSERT_NE(fn, nullptr) << entry;
    // The test expects 0 from the entry point on success; the library is closed again right after
    // the call.
    EXPECT_EQ(fn(), 0) << entry;
    dlclose(lib);
}

TEST_F(FlatBttnTest, WithoutTheImageLibraryTheButtonStillWorksWithoutItsPicture) {
    // Unregisters the image library so that creating the button's picture control fails for the
    // rest of this test.
    CallServerEntry(LQ_CLEARPANE_LIBRARY, ole::kDllUnregisterServer);
    // A caption is added so the button has something of its own to show in place of the missing
    // picture.
    Open(kWithPicture + "\n  Caption = \"Go\"");
    // The picture's place stays empty, and the mouse over it is the button's.
    EXPECT_EQ(W(), 36);
    MoveTo(18, 18);
    EXPECT_EQ(Look(), 1);
    EXPECT_TRUE(Captured());
    screen->AdvanceClock(1000);
    screen->PressButton();
    EXPECT_EQ(Look(), 2);
    events.clear();
    screen->ReleaseButton();
    EXPECT_EQ(events, (std::vector<std::string>{"Click"}));
    MoveTo(200, 200);
    EXPECT_EQ(Look(), 0);
    // The Picture property still holds a bitmap even though no control shows it.
    EXPECT_EQ(btn->Get("Picture")->ObjectAs<ole::Picture>()->Type(), ole::PICTYPE_BITMAP);
    Close();
    // Registers the image library back so that tests run after this one in the same program can
    // find it again.
    CallServerEntry(LQ_CLEARPANE_LIBRARY, ole::kDllRegisterServer);
}

}  // namespace
