// The toolbar: five flat buttons made by ProgID from the window's form data, registered on first
// start, each running its menu item's command; and the program without them when a library
// does not load.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ControlLibraries.h"
#include "EditorTestSupport.h"
#include "forms/App.h"
#include "forms/Label.h"
#include "hosting/ControlHost.h"
#include "ole/Picture.h"
#include "registry/Registry.h"
#include "user/User.h"

namespace editortest {
namespace {

namespace fs = std::filesystem;

// The registry's default value of a key under HKEY_CLASSES_ROOT, or "" when there is none.
std::string ClassesValue(const std::string& path) {
    win::HKEY key = 0;
    if (win::RegOpenKeyExA(win::HKEY_CLASSES_ROOT, path.c_str(), 0, win::KEY_READ, &key) !=
        win::ERROR_SUCCESS)
        return {};
    char value[4096] = {};
    win::DWORD size = sizeof value;
    win::DWORD type = 0;
    const auto status = win::RegQueryValueExA(key, "", nullptr, &type,
                                              reinterpret_cast<win::BYTE*>(value), &size);
    win::RegCloseKey(key);
    return status == win::ERROR_SUCCESS ? std::string(value) : std::string();
}

// The library file the registry names for a ProgID's class.
std::string RegisteredLibrary(const std::string& progId) {
    const std::string clsid = ClassesValue(progId + "\\CLSID");
    return clsid.empty() ? std::string() : ClassesValue("CLSID\\" + clsid + "\\InprocServer32");
}

bool AnyVisibleToolTip() {
    bool visible = false;
    win::EnumWindows(
        [](win::HWND hwnd, win::LPARAM found) -> win::BOOL {
            char name[64] = {};
            win::GetClassNameA(hwnd, name, sizeof name);
            if (std::string(name) == "tooltips_class32" && win::IsWindowVisible(hwnd))
                *reinterpret_cast<bool*>(found) = true;
            return win::TRUE;
        },
        reinterpret_cast<win::LPARAM>(&visible));
    return visible;
}

class ToolbarTest : public EditorTest {
protected:
    forms::OleControlHost* Button(int n) {
        forms::OleControlHost* const buttons[] = {Main().FlatBttn1, Main().FlatBttn2,
                                                  Main().FlatBttn3, Main().FlatBttn4,
                                                  Main().FlatBttn5};
        return buttons[n - 1];
    }
    // A click in the middle of a button, as a user gives it: a while after the one before, so
    // that two are not a double click.
    void ClickButton(int n) {
        ASSERT_TRUE(Button(n));
        screen->AdvanceClock(1000);
        Click(Button(n));
        user::PumpPending();
    }
};

TEST_F(ToolbarTest, FiveButtonsStandAlongTheTopAsTheFormDataPlacesThem) {
    linkquill::Linkquill& app = Start();
    ASSERT_TRUE(app.HasToolbar());
    struct Place {
        int left;
        int tabIndex;
    };
    const Place places[] = {{120, 7}, {960, 5}, {1800, 6}, {2640, 8}, {3480, 9}};
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE(n);
        forms::OleControlHost* button = Button(n);
        ASSERT_TRUE(button);
        EXPECT_EQ(button->ProgId(), linkquill::kFlatBttnProgId);
        ASSERT_TRUE(button->Object()) << button->CreateError().Description();
        EXPECT_EQ(button->Left(), places[n - 1].left);
        EXPECT_EQ(button->Top(), 0);
        EXPECT_EQ(button->TabIndex(), places[n - 1].tabIndex);
        EXPECT_TRUE(win::IsWindowVisible(button->hWnd()));
        // The stored properties, read back from the button itself.
        ole::Dispatch* flat = button->Object();
        EXPECT_EQ(*flat->Get("Style"), core::Variant(std::int32_t{0}));
        EXPECT_EQ(*flat->Get("Caption"), core::Variant(std::string()));
        EXPECT_EQ(*flat->Get("ToolTipText"), core::Variant(std::string()));
        EXPECT_EQ(*flat->Get("TextColor")->ToColor(), core::OleColor{0x80000012});
        const auto picture = flat->Get("Picture")->ObjectAs<ole::Picture>();
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->Type(), ole::PICTYPE_BITMAP);
        // The button fits its 32 x 32 picture with two pixels round it: 540 twips.
        EXPECT_EQ(button->Width(), 540);
        EXPECT_EQ(button->Height(), 540);
    }
    // The fields below start under the buttons.
    EXPECT_GE(Main().Label1->Top(), Button(1)->Top() + Button(1)->Height());
    EXPECT_TRUE(Main().LoadError().Ok()) << Main().LoadError().Description();
    ScreenShot("linkquill_toolbar");
}

TEST_F(ToolbarTest, FirstStartRegistersBothLibrariesForTheUser) {
    const std::vector<fs::path> folders = linkquill::ControlLibraryFolders();
    for (const linkquill::ControlLibrary& library : linkquill::kToolbarLibraries) {
        EXPECT_EQ(RegisteredLibrary(library.progId), "");
        ASSERT_FALSE(linkquill::FindControlLibrary(library.fileName, folders).empty());
    }
    for (int run = 0; run < 2; ++run) {  // a second start finds them registered
        Start();
        for (const linkquill::ControlLibrary& library : linkquill::kToolbarLibraries) {
            const fs::path file = linkquill::FindControlLibrary(library.fileName, folders);
            EXPECT_EQ(RegisteredLibrary(library.progId), fs::canonical(file).string());
        }
    }
}

TEST_F(ToolbarTest, ARegistrationNamingAFileThatIsGoneIsMadeAgain) {
    Start();
    Stop();
    // The user's registry names a library in a folder that was removed since.
    win::HKEY key = 0;
    const std::string clsid = ClassesValue(std::string(linkquill::kTransImgProgId) + "\\CLSID");
    ASSERT_FALSE(clsid.empty());
    ASSERT_EQ(win::RegCreateKeyExA(win::HKEY_CLASSES_ROOT,
                                   ("CLSID\\" + clsid + "\\InprocServer32").c_str(), 0, nullptr, 0,
                                   win::KEY_WRITE, nullptr, &key, nullptr),
              win::ERROR_SUCCESS);
    const std::string gone = (C() / "gone" / "libclearpane.so").string();
    win::RegSetValueExA(key, "", 0, win::REG_SZ, reinterpret_cast<const win::BYTE*>(gone.c_str()),
                        static_cast<win::DWORD>(gone.size() + 1));
    win::RegCloseKey(key);
    linkquill::Linkquill& app = Start();
    EXPECT_TRUE(app.HasToolbar());
    EXPECT_NE(RegisteredLibrary(linkquill::kTransImgProgId), gone);
}

// Another build's copy may differ from the program's own in every structure they share: the
// program registers its own instead, before anything loads the other.
TEST_F(ToolbarTest, ARegistrationOfAnotherCopyIsReplacedByTheProgramsOwn) {
    const fs::path own =
        linkquill::FindControlLibrary("libhoverpad.so", linkquill::ControlLibraryFolders());
    ASSERT_FALSE(own.empty());
    Start();
    Stop();
    const fs::path other = C() / "other-build" / "libhoverpad.so";
    WriteFile(other, "another build's library, never to be loaded");
    const std::string clsid = ClassesValue(std::string(linkquill::kFlatBttnProgId) + "\\CLSID");
    ASSERT_FALSE(clsid.empty());
    win::HKEY key = 0;
    ASSERT_EQ(win::RegOpenKeyExA(win::HKEY_CLASSES_ROOT,
                                 ("CLSID\\" + clsid + "\\InprocServer32").c_str(), 0,
                                 win::KEY_WRITE, &key),
              win::ERROR_SUCCESS);
    const std::string path = other.string();
    win::RegSetValueExA(key, "", 0, win::REG_SZ, reinterpret_cast<const win::BYTE*>(path.c_str()),
                        static_cast<win::DWORD>(path.size() + 1));
    win::RegCloseKey(key);
    ASSERT_EQ(RegisteredLibrary(linkquill::kFlatBttnProgId), path);
    linkquill::Linkquill& app = Start();
    EXPECT_TRUE(app.HasToolbar());
    EXPECT_EQ(RegisteredLibrary(linkquill::kFlatBttnProgId), fs::canonical(own).string());
}

TEST_F(ToolbarTest, ClickingTheTypeButtonTwiceSwitchesToFtpAndBackAsTheTypeMenuDoes) {
    Start();
    ClickButton(3);
    EXPECT_TRUE(Main().mnuftp->Checked());
    EXPECT_FALSE(Main().mnuwww->Checked());
    EXPECT_EQ(Main().Label3->Caption(), " ftp://");
    ClickButton(3);
    EXPECT_TRUE(Main().mnuwww->Checked());
    EXPECT_FALSE(Main().mnuftp->Checked());
    EXPECT_EQ(Main().Label3->Caption(), "http://");
}

TEST_F(ToolbarTest, TheSaveButtonSavesAsTheSaveItemDoes) {
    Start();
    // Nothing filled in: the same message, and no dialog.
    ExpectMessage("You have not filled in all the information");
    ClickButton(2);
    // Filled in: the save dialog offers the name and the file is written.
    Main().txtName->SetText("Example");
    Main().txtAddress->SetText("example.com");
    const fs::path target = C() / "windows" / "favorites" / "Example.url";
    ExpectFileDialog("Save Shortcut", "c:\\windows\\favorites\\Example.url");
    ClickButton(2);
    EXPECT_EQ(ReadFile(target), "[InternetShortcut]\r\nURL=http://example.com\r\n");
}

TEST_F(ToolbarTest, TheEditButtonOpensTheEditDialogAndTheOptionsButtonTheOptionsWindow) {
    Start();
    Main().txtName->SetText("kept");
    ExpectFileDialog("Edit Shortcut", "");  // cancelled
    ClickButton(1);
    EXPECT_EQ(Main().txtName->Text(), "kept");
    EXPECT_FALSE(Options().Visible());
    ClickButton(4);
    EXPECT_TRUE(Options().Visible());
}

TEST_F(ToolbarTest, TheExitButtonEndsTheProgram) {
    Start();
    ClickButton(5);
    EXPECT_TRUE(forms::Ended());
    EXPECT_EQ(Main().hWnd(), 0u);
    EXPECT_FALSE(Options().Loaded());
}

TEST_F(ToolbarTest, PointingAtAButtonShowsNoTooltip) {
    Start();
    for (int n = 1; n <= 5; ++n) {
        const win::RECT r = Button(n)->ScreenRect();
        screen->MoveMouse((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        screen->AdvanceClock(3000);
        user::PumpPending();
        EXPECT_FALSE(AnyVisibleToolTip()) << "button " << n;
    }
}

TEST_F(ToolbarTest, WithoutItsLibrariesTheProgramStartsWithoutTheToolbarAndSaysSo) {
    const fs::path empty = C() / "no-libraries";
    fs::create_directories(empty);
    SetEnv("LQ_CONTROL_LIBRARIES", empty.string());
    ::testing::internal::CaptureStderr();
    linkquill::Linkquill& app = Start();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(app.HasToolbar());
    EXPECT_NE(said.find("linkquill: starting without the toolbar"), std::string::npos) << said;
    EXPECT_NE(said.find("cannot find libclearpane.so"), std::string::npos) << said;
    EXPECT_NE(said.find(empty.string()), std::string::npos) << said;
    EXPECT_FALSE(Main().FlatBttn1);
    EXPECT_FALSE(Main().FindControl("FlatBttn5"));
    EXPECT_TRUE(Main().LoadError().Ok()) << Main().LoadError().Description();
    // The rest of the window works.
    EXPECT_TRUE(Main().Visible());
    ChooseMenu(Main().mnutype, Main().mnuwww);
    EXPECT_EQ(Main().Label3->Caption(), " ftp://");
}

// A damaged store can neither name the libraries nor take their registration: the window comes
// without its toolbar, and the user is shown where the store is.
TEST_F(ToolbarTest, ADamagedRegistryStoreLeavesTheToolbarOutAndIsShown) {
    const fs::path store = C() / "damaged.db";
    WriteFile(store, std::string(8192, 'x'));
    SetEnv("LQ_REGISTRY", store.string());
    registry::SetDamageReporter([](const std::string&) {});
    registry::Reset();
    ::testing::internal::CaptureStderr();
    std::string shown;
    linkquill::Linkquill& app = Start([&] {
        forms::testing::ExpectModal([&](forms::Form& box) {
            if (auto* prompt = dynamic_cast<forms::Label*>(box.FindControl("lblPrompt")))
                shown = prompt->Caption();
            Key(win::VK_RETURN);
        });
    });
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(app.HasToolbar());
    EXPECT_FALSE(Main().FlatBttn2);
    EXPECT_NE(said.find("linkquill: starting without the toolbar: cannot register"),
              std::string::npos)
        << said;
    EXPECT_EQ(shown, "The registry store " + store.string() +
                         " is damaged, so the toolbar buttons cannot be made. Move the file "
                         "aside to start a new store.");
    EXPECT_TRUE(Main().Visible());
    registry::SetDamageReporter(nullptr);
    registry::Reset();
}

// A store that cannot be opened is what the user is told about, with SQLite's reason, rather
// than a registration that failed for no reason given.
TEST_F(ToolbarTest, ARegistryStoreThatCannotBeOpenedIsNamedWithTheReason) {
    const fs::path store = C() / "store-is-a-folder";
    fs::create_directories(store);
    SetEnv("LQ_REGISTRY", store.string());
    registry::Reset();
    ::testing::internal::CaptureStderr();
    linkquill::Linkquill& app = Start();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(app.HasToolbar());
    EXPECT_NE(said.find("linkquill: starting without the toolbar: cannot register"), std::string::npos)
        << said;
    EXPECT_NE(said.find(": cannot open the registry store " + store.string() +
                        ": unable to open database file"),
              std::string::npos)
        << said;
    registry::Reset();
}

TEST_F(ToolbarTest, ALibraryThatDoesNotLoadIsNamedWithTheReason) {
    const fs::path folder = C() / "broken";
    const fs::path clearpane =
        linkquill::FindControlLibrary("libclearpane.so", linkquill::ControlLibraryFolders());
    ASSERT_FALSE(clearpane.empty());
    fs::create_directories(folder);
    // The same file, so that the process never holds two copies of one library.
    fs::create_symlink(fs::canonical(clearpane), folder / "libclearpane.so");
    WriteFile(folder / "libhoverpad.so", "not a library");
    SetEnv("LQ_CONTROL_LIBRARIES", folder.string());
    ::testing::internal::CaptureStderr();
    linkquill::Linkquill& app = Start();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(app.HasToolbar());
    EXPECT_NE(said.find("cannot load " + (folder / "libhoverpad.so").string()), std::string::npos)
        << said;
}

}  // namespace
}  // namespace editortest
