/*
 * Drives the menu tracker directly with keys, letters and mouse events over a fixed menu tree.
 * After each step it checks the mode, the lit title, the stack of open drop-downs and the
 * selection at each level. It also checks the caption parser that finds access keys. The Bar
 * fixture builds the tree, records every menu the tracker reports as opened, and feeds key runs
 * through Key. Each test begins a session with StartKeyboard or PressTitle first, because an
 * inactive tracker declines keys.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/MenuTracker.h"
#include "forms/Mnemonic.h"
#include "user/VirtualKeys.h"

namespace {
using forms::Menu;
using forms::MenuTracker;
using Mode = MenuTracker::Mode;
namespace vk {
using namespace win;
}

// The editor's menu bar: URL (Edit, Save), Options, Type (www, ftp), About (Linkquill), Exit,
// plus a separator and a disabled item to step over.
struct Bar {
    // Declared before tracker on purpose: members are built in declaration order, so tracker{root}
    // binds to a root that already exists.
    Menu root{"(bar)"};
    Menu* url;
    Menu* edit;
    Menu* save;
    Menu* options;
    Menu* type;
    Menu* www;
    Menu* ftp;
    Menu* about;
    Menu* exit;
    // Names in the order the tracker's opened callback fires; only drop-downs that actually open
    // appear.
    std::vector<std::string> opened;
    MenuTracker tracker{root};

    Bar() {
        url = root.Add("mnuurl", "URL");
        edit = url->Add("mnuedit", "Edit");
        url->Add("sep", "-");
        save = url->Add("mnusave", "Save");
        options = root.Add("mnuoptions", "Options");
        type = root.Add("mnutype", "Type");
        www = type->Add("mnuwww", "www");
        ftp = type->Add("mnuftp", "ftp");
        about = root.Add("mnuAbout", "About");
        about->Add("mnulinkquill", "Linkquill");
        exit = root.Add("mnuexit", "Exit");
        // Set after the tree is built; the lambda captures this, so a copy of Bar would still log
        // into the original.
        tracker.opened = [this](Menu& m) { opened.push_back(m.Name()); };
    }
    // Returns the last non-null result of tracker.Key, so a command run mid-sequence is still
    // reported when later keys return nothing; nullptr when no key ran a command.
    Menu* Keys(std::initializer_list<unsigned> keys) {
        Menu* run = nullptr;
        for (unsigned k : keys) {
            Menu* r = tracker.Key(k);
            if (r) run = r;
        }
        return run;
    }
};

TEST(MenuTracker, F10DownArrowsAndEnterRunACommand) {
    Bar b;
    b.tracker.StartKeyboard();
    EXPECT_EQ(b.tracker.GetMode(), Mode::Bar);
    EXPECT_EQ(b.tracker.Title(), 0);
    EXPECT_TRUE(b.tracker.OpenMenus().empty());

    // Down from the lit bar drops URL down and selects its first item; the item indices are Edit
    // 0, separator 1, Save 2.
    EXPECT_EQ(b.Keys({vk::VK_DOWN}), nullptr);
    ASSERT_EQ(b.tracker.OpenMenus().size(), 1u);
    EXPECT_EQ(b.tracker.Selection(0), 0);  // Edit
    EXPECT_EQ(b.opened, std::vector<std::string>{"mnuurl"});
    EXPECT_EQ(b.Keys({vk::VK_DOWN}), nullptr);
    EXPECT_EQ(b.tracker.Selection(0), 2);  // the separator is stepped over
    EXPECT_EQ(b.Keys({vk::VK_DOWN}), nullptr);
    EXPECT_EQ(b.tracker.Selection(0), 0);  // wraps
    // Up from Edit (0) wraps to Save (2), so the Enter below runs save and closes everything.
    EXPECT_EQ(b.Keys({vk::VK_UP}), nullptr);
    EXPECT_EQ(b.Keys({vk::VK_RETURN}), b.save);
    EXPECT_EQ(b.tracker.GetMode(), Mode::Inactive);
    EXPECT_TRUE(b.tracker.OpenMenus().empty());
}

TEST(MenuTracker, RightAndLeftWalkTheBarWithDropDownsOpen) {
    Bar b;
    b.tracker.StartKeyboard();
    // Down opens URL, then Right moves to title 1 while a drop-down is open.
    b.Keys({vk::VK_DOWN, vk::VK_RIGHT});
    // Options is a command on the bar: highlighted, nothing drops down.
    EXPECT_EQ(b.tracker.Title(), 1);
    EXPECT_TRUE(b.tracker.OpenMenus().empty());
    EXPECT_EQ(b.tracker.GetMode(), Mode::Open);
    b.Keys({vk::VK_RIGHT});
    EXPECT_EQ(b.tracker.Title(), 2);
    ASSERT_EQ(b.tracker.OpenMenus().size(), 1u);
    EXPECT_EQ(b.tracker.OpenMenus()[0], b.type);
    EXPECT_EQ(b.Keys({vk::VK_DOWN, vk::VK_RETURN}), b.ftp);

    // A new session starts on title 0 again, because the Enter above ended the previous one.
    b.tracker.StartKeyboard();
    b.Keys({vk::VK_LEFT});  // wraps to Exit
    EXPECT_EQ(b.tracker.Title(), 4);
    EXPECT_EQ(b.Keys({vk::VK_RETURN}), b.exit);
}

TEST(MenuTracker, EscapeClosesOneLevelThenLeaves) {
    Bar b;
    b.tracker.StartKeyboard();
    b.Keys({vk::VK_DOWN});
    // Escape with a drop-down open goes back to Bar mode and keeps the same title lit.
    b.Keys({vk::VK_ESCAPE});
    EXPECT_EQ(b.tracker.GetMode(), Mode::Bar);
    EXPECT_EQ(b.tracker.Title(), 0);
    b.Keys({vk::VK_ESCAPE});
    EXPECT_EQ(b.tracker.GetMode(), Mode::Inactive);
    // Alt or F10 leaves at once.
    b.tracker.StartKeyboard();
    b.Keys({vk::VK_DOWN, vk::VK_F10});
    EXPECT_FALSE(b.tracker.Active());
    // Starts true so the test can see Key write false into it.
    bool handled = true;
    EXPECT_EQ(b.tracker.Key(vk::VK_DOWN, &handled), nullptr);
    EXPECT_FALSE(handled);  // inactive: the key is not the menu's
}

TEST(MenuTracker, DisabledItemsHighlightButDoNotRunAndHiddenOnesAreSkipped) {
    Bar b;
    // Disabled Edit still takes selection 0 but Enter on it returns nothing and keeps the tracker
    // active; hidden Options drops out of the Right walk, so from URL (0) Right lands on Type (2).
    b.edit->SetEnabled(false);
    b.options->SetVisible(false);
    b.tracker.StartKeyboard();
    EXPECT_EQ(b.Keys({vk::VK_DOWN}), nullptr);
    EXPECT_EQ(b.tracker.Selection(0), 0);
    EXPECT_EQ(b.Keys({vk::VK_RETURN}), nullptr);
    EXPECT_TRUE(b.tracker.Active());
    b.Keys({vk::VK_ESCAPE, vk::VK_RIGHT});
    EXPECT_EQ(b.tracker.Title(), 2);  // past the hidden Options
}

TEST(MenuTracker, LettersPickByAccessKeyOrFirstLetter) {
    Bar b;
    b.tracker.StartKeyboard();
    // With no access keys, a letter matches a caption's first letter; 'F' against "ftp" shows the
    // match ignores case.
    EXPECT_EQ(b.tracker.Char('t'), nullptr);  // opens Type
    EXPECT_EQ(b.tracker.OpenMenus().back(), b.type);
    EXPECT_EQ(b.tracker.Char('F'), b.ftp);

    b.tracker.StartKeyboard();
    // A letter that matches nothing returns nullptr and leaves the bar lit, so 'e' can still pick
    // Exit.
    EXPECT_EQ(b.tracker.Char('x'), nullptr);  // no title starts with x
    EXPECT_EQ(b.tracker.Char('e'), b.exit);

    // With access keys the marked letter counts, not the first.
    b.save->SetCaption("Sa&ve");
    b.edit->SetCaption("&Edit");
    b.tracker.StartKeyboard();
    b.tracker.Char('u');
    // Once Save's caption marks v, its first letter s no longer picks it; Edit's marked E matches
    // only 'e'.
    EXPECT_EQ(b.tracker.Char('s'), nullptr);
    EXPECT_EQ(b.tracker.Char('v'), b.save);

    b.url->SetCaption("&URL");
    forms::Menu* run = nullptr;
    // Returns true and opens URL without running anything, since URL has a drop-down; 'q' matches
    // no marked letter, so the call returns false.
    EXPECT_TRUE(b.tracker.OpenByAccessKey('u', &run));
    EXPECT_EQ(run, nullptr);
    EXPECT_EQ(b.tracker.OpenMenus().back(), b.url);
    EXPECT_FALSE(b.tracker.OpenByAccessKey('q', &run));
}

TEST(MenuTracker, MouseOpensSwitchesAndChooses) {
    Bar b;
    // A mouse press opens Type with no item selected (-1), unlike Down from the keyboard.
    b.tracker.PressTitle(2);
    ASSERT_EQ(b.tracker.OpenMenus().size(), 1u);
    EXPECT_EQ(b.tracker.Selection(0), -1);  // the mouse selects nothing yet
    EXPECT_EQ(b.tracker.ReleaseTitle(2), nullptr);  // stays open after the click
    b.tracker.HoverTitle(0);
    EXPECT_EQ(b.tracker.OpenMenus()[0], b.url);
    // Hovering the separator at index 1 leaves the selection at -1, and releasing over it runs
    // nothing.
    b.tracker.HoverItem(0, 1);  // the separator
    EXPECT_EQ(b.tracker.Selection(0), -1);
    EXPECT_EQ(b.tracker.ReleaseItem(0, 1), nullptr);
    EXPECT_TRUE(b.tracker.Active());
    b.tracker.HoverItem(0, 0);
    EXPECT_EQ(b.tracker.ReleaseItem(0, 0), b.edit);
    EXPECT_FALSE(b.tracker.Active());

    // A second press on the open title closes it.
    b.tracker.PressTitle(0);
    b.tracker.PressTitle(0);
    EXPECT_FALSE(b.tracker.Active());

    // A command on the bar runs when released over itself, not elsewhere.
    b.tracker.PressTitle(1);
    // A bar command runs only when pressed and released over the same title; releasing over title
    // 4 returns nullptr and ends the session.
    EXPECT_EQ(b.tracker.ReleaseTitle(1), b.options);
    b.tracker.PressTitle(1);
    EXPECT_EQ(b.tracker.ReleaseTitle(4), nullptr);
    EXPECT_FALSE(b.tracker.Active());
}

TEST(MenuTracker, NestedSubmenus) {
    // The tree is File holding Recent (One, Two) and Quit, so Recent is a submenu one level down.
    Menu root("(bar)");
    Menu* file = root.Add("file", "File");
    Menu* recent = file->Add("recent", "Recent");
    Menu* one = recent->Add("one", "One");
    Menu* two = recent->Add("two", "Two");
    file->Add("quit", "Quit");
    MenuTracker t(root);
    t.StartKeyboard();
    // Down opens File with Recent selected; Right on a submenu item then pushes Recent as level 1
    // with One selected.
    t.Key(win::VK_DOWN);
    t.Key(win::VK_RIGHT);
    ASSERT_EQ(t.OpenMenus().size(), 2u);
    EXPECT_EQ(t.Selection(1), 0);
    // Left pops only the innermost level, leaving File open.
    t.Key(win::VK_LEFT);
    EXPECT_EQ(t.OpenMenus().size(), 1u);
    t.Key(win::VK_RETURN);  // Enter on a submenu opens it
    EXPECT_EQ(t.Key(win::VK_DOWN), nullptr);
    EXPECT_EQ(t.Key(win::VK_RETURN), two);
    // The mouse: hovering the submenu's parent opens it; an item of it runs.
    t.PressTitle(0);
    // Hovering item 0 of level 0 (Recent) opens it as level 1, so the release at (1, 0) runs One.
    t.HoverItem(0, 0);
    ASSERT_EQ(t.OpenMenus().size(), 2u);
    EXPECT_EQ(t.ReleaseItem(1, 0), one);
}

// An ampersand marks the next character; underline is that character's index in the stripped text
// and key its upper case, e.g. "Sa&ve" gives "Save", 2, 'V'. A doubled ampersand is a literal one,
// a trailing ampersand is dropped, and only the first mark counts.
TEST(Mnemonic, MarksAndEscapes) {
    struct Case {
        const char* caption;
        const char* text;
        int underline;
        char32_t key;
    };
    const Case cases[] = {
        {"&Ok", "Ok", 0, 'O'},         {"Sa&ve", "Save", 2, 'V'},
        {"Fish && Chips", "Fish & Chips", -1, 0}, {"&&&a", "&a", 1, 'A'},
        {"trailing&", "trailing", -1, 0},        {"caf\xC3\xA9 &\xC3\xA9t\xC3\xA9", "caf\xC3\xA9 \xC3\xA9t\xC3\xA9", 5, 0xC9},
        {"&One &Two", "One Two", 0, 'O'},
    };
    for (const Case& c : cases) {
        const forms::Mnemonic m = forms::ParseMnemonic(c.caption);
        EXPECT_EQ(m.text, c.text) << c.caption;
        EXPECT_EQ(m.underline, c.underline) << c.caption;
        EXPECT_EQ(m.key, c.key) << c.caption;
    }
    // The lower-case 'o' matches the marked O; a caption with no mark has no access key.
    EXPECT_TRUE(forms::HasAccessKey("&Ok", 'o'));
    EXPECT_FALSE(forms::HasAccessKey("Ok", 'o'));
}

}  // namespace
