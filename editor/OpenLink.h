// "linkquill --open FILE.url": the shortcut's link in the user's browser. Shortcut files come
// from anywhere and are a known way to get people to run things, so only web, ftp and mail
// addresses are handed on, and only to the platform's opener for addresses.
#pragma once

#include <functional>
#include <string>

namespace linkquill {

// Opens the URL of the shortcut at `hostPath`; returns the exit status, 0 once the browser is
// started. A refusal is written to standard error and passed to `tell` (a message box where a
// display is present), and gives 1 with nothing started.
int OpenLink(const std::string& hostPath, const std::function<void(const std::string&)>& tell);

}  // namespace linkquill
