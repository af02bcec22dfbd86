// Message boxes: a modal window with an icon, the prompt, a title and a row of buttons; the
// result tells which button was pressed.
//
//   if (forms::MsgBox("Replace it?", forms::vbYesNo | forms::vbExclamation, "Oops!") == forms::vbYes)
#pragma once

#include <string_view>

namespace forms {

// Buttons.
constexpr int vbOKOnly = 0;
constexpr int vbOKCancel = 1;
constexpr int vbAbortRetryIgnore = 2;
constexpr int vbYesNoCancel = 3;
constexpr int vbYesNo = 4;
constexpr int vbRetryCancel = 5;
// Icons.
constexpr int vbCritical = 16;
constexpr int vbQuestion = 32;
constexpr int vbExclamation = 48;
constexpr int vbInformation = 64;
// Which button is the default.
constexpr int vbDefaultButton1 = 0;
constexpr int vbDefaultButton2 = 256;
constexpr int vbDefaultButton3 = 512;

// Results.
constexpr int vbOK = 1;
constexpr int vbCancel = 2;
constexpr int vbAbort = 3;
constexpr int vbRetry = 4;
constexpr int vbIgnore = 5;
constexpr int vbYes = 6;
constexpr int vbNo = 7;

// Shows the box over the active form and waits for an answer. An empty title takes the
// program's (AppTitle). Closing the box answers Cancel where there is a Cancel button, OK for
// an OK-only box; a Yes/No box has no close box.
int MsgBox(std::string_view prompt, int buttons = vbOKOnly, std::string_view title = {});

}  // namespace forms
