// Shortcut files as other systems and browsers write them (tests/editor/shortcuts): each loads
// to its address, scheme and type, and a save with nothing edited gives the file back byte for
// byte, or, under another name, the program's own two lines with the same URL.
#include <fstream>
#include <iterator>

#include "EditorTestSupport.h"
#include "ShortcutFile.h"

namespace editortest {
namespace {

std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(LQ_SHORTCUT_FIXTURES) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct RealCase {
    const char* file;
    const char* address;  // UTF-8
    const char* label;
    bool ftp;             // the type after loading (it starts as www)
    std::string twoLines;  // what a save under another name writes
};

class RealShortcuts : public EditorTest, public ::testing::WithParamInterface<RealCase> {};

TEST_P(RealShortcuts, LoadToTheirUrlAndSaveBackUnchanged) {
    const RealCase& c = GetParam();
    const std::string original = Fixture(c.file);
    WriteFile(C() / "Shortcuts" / c.file, original);
    Start();
    ExpectFileDialog("Edit Shortcut", std::string("C:\\Shortcuts\\") + c.file);
    ChooseMenu(Main().mnuurl, Main().mnuedit);
    EXPECT_EQ(Main().txtName->Text(), c.file);
    EXPECT_EQ(Main().txtAddress->Text(), c.address);
    EXPECT_EQ(Main().Label3->Caption(), c.label);
    EXPECT_EQ(Main().mnuftp->Checked(), c.ftp);
    EXPECT_EQ(Main().mnuwww->Checked(), !c.ftp);

    // Over itself, through the dialog and its overwrite prompt: the same bytes.
    ExpectFileDialog("Save Shortcut", std::string("C:\\Shortcuts\\") + c.file);
    forms::testing::ExpectModal([this](forms::Form&) { Key(win::VK_RETURN); });  // overwrite? Yes
    ChooseMenu(Main().mnuurl, Main().mnusave);
    EXPECT_EQ(ReadFile(C() / "Shortcuts" / c.file), original);

    // Under another name: the two lines, with the same URL.
    ExpectFileDialog("Save Shortcut", "C:\\Shortcuts\\Copy.url");
    ChooseMenu(Main().mnuurl, Main().mnusave);
    EXPECT_EQ(ReadFile(C() / "Shortcuts" / "Copy.url"), c.twoLines);
    EXPECT_EQ(ReadFile(C() / "Shortcuts" / c.file), original);
}

const std::string kHead = "[InternetShortcut]\r\n";

INSTANTIATE_TEST_SUITE_P(
    Files, RealShortcuts,
    ::testing::Values(
        // A property section first, icon and hot key after the URL, a comma in the address.
        RealCase{"modern.url", "www.example.org/news?a=1,b=2", "https://", false,
                 kHead + "URL=https://www.example.org/news?a=1,b=2\r\n"},
        RealCase{"lf-only.url", "files.example.org/pub/", " ftp://", true,
                 kHead + "URL=ftp://files.example.org/pub/\r\n"},
        RealCase{"cr-only.url", "host/cr", "http://", false, kHead + "URL=http://host/cr\r\n"},
        // UTF-8 after a byte-order mark; what the ANSI code page lacks is shown and written
        // escaped, which is the same address.
        RealCase{"bom.url", "%E4%BE%8B%E3%81%88.jp/caf\xC3\xA9", "https://", false,
                 kHead + "URL=https://%E4%BE%8B%E3%81%88.jp/caf\xE9\r\n"},
        // The ANSI value has '?' for what the code page lacks; the UTF-7 value of .W wins.
        RealCase{"wide.url", "example.org/Z\xC3\xBCrich/%E6%9D%B1%E4%BA%AC", "https://", false,
                 kHead + "URL=https://example.org/Z\xFCrich/%E6%9D%B1%E4%BA%AC\r\n"},
        // Names in any case, spaces round '='; the scheme's letters are kept as written.
        RealCase{"mixed-case.url", "Example.org/Path", "http://", false,
                 kHead + "URL=HTTP://Example.org/Path\r\n"},
        // A comment line, keys after the URL, a section of another program; a mail address is
        // kept whole and saved as it stands.
        RealCase{"mailto-comment.url", "mailto:ann@example.org?subject=Hello", "(as is)", false,
                 kHead + "URL=mailto:ann@example.org?subject=Hello\r\n"}),
    [](const auto& info) {
        std::string name = info.param.file;
        std::erase_if(name, [](char ch) { return ch == '-' || ch == '.'; });
        return name;
    });

// An edited address replaces only the URL value: the other keys, sections and line ends stay.
// A .A or .W URL that would now say something else goes; the two-field rule is not involved.
TEST_F(EditorTest, AnEditedUrlReplacesOnlyTheUrlValue) {
    WriteFile(C() / "Shortcuts" / "modern.url", Fixture("modern.url"));
    WriteFile(C() / "Shortcuts" / "wide.url", Fixture("wide.url"));
    WriteFile(C() / "Shortcuts" / "lf-only.url", Fixture("lf-only.url"));
    std::filesystem::permissions(C() / "Shortcuts" / "lf-only.url", std::filesystem::perms(0640));
    Start();
    auto loadEditSave = [this](const std::string& file, const std::string& address) {
        Main().shortcutpath = "C:\\Shortcuts\\" + file;
        Main().fileload();
        Main().txtAddress->SetText(address);
        Main().shortcutpath = "C:\\Shortcuts\\" + file;
        EXPECT_EQ(Main().filesave().Number(), 0);
        return ReadFile(C() / "Shortcuts" / file);
    };

    std::string expected = Fixture("modern.url");
    expected.replace(expected.find("www.example.org/news?a=1,b=2"), 28, "example.net/");
    EXPECT_EQ(loadEditSave("modern.url", "example.net/"), expected);

    // Beyond the code page the address is edited in its escaped form.
    std::string wide = Fixture("wide.url");
    const std::string kept = wide.substr(0, wide.find("[InternetShortcut.A]"));
    EXPECT_EQ(loadEditSave("wide.url", "example.org/Z\xC3\xBCrich/%E6%9D%B1%E4%BA%AC"), wide);
    EXPECT_EQ(loadEditSave("wide.url", "example.org/Zurich/%E6%9D%B1%E4%BA%AC"),
              kept.substr(0, kept.find("URL=")) +
                  "URL=https://example.org/Zurich/%E6%9D%B1%E4%BA%AC\r\n"
                  "[InternetShortcut.A]\r\n[InternetShortcut.W]\r\n");
    EXPECT_EQ(loadEditSave("wide.url", "example.org/Gen\xC3\xA8ve"),
              "[{000214A0-0000-0000-C000-000000000046}]\r\nProp3=19,11\r\n[InternetShortcut]\r\n"
              "IDList=\r\nURL=https://example.org/Gen\xE8ve\r\n[InternetShortcut.A]\r\n"
              "[InternetShortcut.W]\r\n");

    // The type menu still decides when chosen: www's scheme replaces the file's ftp.
    Main().shortcutpath = "C:\\Shortcuts\\lf-only.url";
    Main().fileload();
    Main().urlwww();
    Main().shortcutpath = "C:\\Shortcuts\\lf-only.url";
    EXPECT_EQ(Main().filesave().Number(), 0);
    EXPECT_EQ(ReadFile(C() / "Shortcuts" / "lf-only.url"),
              "[InternetShortcut]\nURL=http://files.example.org/pub/\n");
    EXPECT_EQ(std::filesystem::status(C() / "Shortcuts" / "lf-only.url").permissions(),
              std::filesystem::perms(0640));
}

// A file loaded by the two-field rule (no URL key in [InternetShortcut]) is saved as the two
// lines, and after a failed load nothing counts as loaded.
TEST_F(EditorTest, OnlyAShortcutWithAUrlKeyIsEditedInPlace) {
    WriteFile(C() / "Shortcuts" / "Old.url", "[DEFAULT]\r\nBASEURL=http://host\r\n");
    WriteFile(C() / "Shortcuts" / "Modern.url", Fixture("modern.url"));
    Start();
    Main().shortcutpath = "C:\\Shortcuts\\Old.url";
    Main().fileload();
    Main().txtAddress->SetText("host");
    Main().shortcutpath = "C:\\Shortcuts\\Old.url";
    EXPECT_EQ(Main().filesave().Number(), 0);
    EXPECT_EQ(ReadFile(C() / "Shortcuts" / "Old.url"), kHead + "URL=http://host\r\n");

    Main().shortcutpath = "C:\\Shortcuts\\Modern.url";
    Main().fileload();
    ExpectMessage("Sorry can not load that file");
    Main().shortcutpath = "C:\\Shortcuts\\Missing.url";
    Main().fileload();
    Main().txtAddress->SetText("host");
    Main().shortcutpath = "C:\\Shortcuts\\Modern.url";
    EXPECT_EQ(Main().filesave().Number(), 0);
    EXPECT_EQ(ReadFile(C() / "Shortcuts" / "Modern.url"), kHead + "URL=http://host\r\n");
}

TEST(ShortcutUtf7, DecodesTheWideSection) {
    const std::pair<std::string, std::string> cases[] = {
        {"https://example.org/", "https://example.org/"},
        {"a+-b", "a+b"},
        {"Z+APw-rich", "Z\xC3\xBCrich"},
        {"+Z3FOrA-", "\xE6\x9D\xB1\xE4\xBA\xAC"},
        {"+Z3FOrA.", "\xE6\x9D\xB1\xE4\xBA\xAC."},  // the run ends at any non-base64 character
        {"+2D3eAA-", "\xF0\x9F\x98\x80"},             // a surrogate pair
        {"+2D0-x", "\xEF\xBF\xBDx"},                  // a lone high surrogate
        {"\xFF", "\xEF\xBF\xBD"},
        {"+", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(linkquill::Utf7ToUtf8(in), out) << in;
}

}  // namespace
}  // namespace editortest
