#include <string>

#include "FormsTestSupport.h"
#include "forms/CommandButton.h"
#include "forms/Label.h"
#include "forms/TextBox.h"

namespace {
using formstest::FormsTest;

constexpr const char* kEditText = R"(
Form frmEdit {
    Caption = "Edit"
    ClientWidth = 4095
    ClientHeight = 1830
    Left = 3450
    Top = 2790
    FontName = "Arial"
    FontSize = 9
    TextBox txtAddress { Left = 720; Top = 1440; Width = 3255; Height = 285; TabIndex = 0 }
    TextBox txtName { Left = 120; Top = 840; Width = 3855; Height = 285; TabIndex = 1 }
    Label Label1 { Caption = "Name"; ForeColor = 0x000000FF; Alignment = 2
                   Left = -360; Top = 600; Width = 1455; Height = 255; TabIndex = 2 }
    Label Label3 { Caption = "http://"; Alignment = 2; Left = 0; Top = 1440; Width = 735
                   Height = 255; TabIndex = 4 }
}
)";

class frmEdit : public forms::Form {
public:
    frmEdit() : Form(FromText{kEditText}) {
        txtName->Change = [this] { ++nameChanges; };
    }
    forms::TextBox* txtAddress = Get<forms::TextBox>("txtAddress");
    forms::TextBox* txtName = Get<forms::TextBox>("txtName");
    forms::Label* Label1 = Get<forms::Label>("Label1");
    forms::Label* Label3 = Get<forms::Label>("Label3");
    int nameChanges = 0;
};

TEST_F(FormsTest, TypingGoesToTheFocusedBoxAndTabMovesOn) {
    {
        frmEdit f;
        ASSERT_TRUE(f.LoadError().Ok()) << f.LoadError().Description();
        f.Show();
        // The caret starts in the box with tab index 0.
        EXPECT_TRUE(f.txtAddress->HasFocus());
        Type("host");
        EXPECT_EQ(f.txtAddress->Text(), "host");
        Key(win::VK_TAB);
        EXPECT_TRUE(f.txtName->HasFocus());
        Type("Example");
        EXPECT_EQ(f.txtName->Text(), "Example");
        EXPECT_EQ(f.nameChanges, 7);
        Chord(win::VK_SHIFT, win::VK_TAB);
        EXPECT_TRUE(f.txtAddress->HasFocus());
        Screenshot(f, "textbox_typed");
        f.Unload();
        // Unloading returns every property to the form file's value.
        EXPECT_EQ(f.txtName->Text(), "");
    }
    ExpectNothingLeft();
}

}  // namespace
