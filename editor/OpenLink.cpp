/*
 * Opens an Internet shortcut's URL in the browser. The file is read up to kMaxShortcutBytes, its
 * URL is found, escaped to ASCII and checked, and only then given to ShellExecuteA. Every refusal
 * goes through one lambda, which writes the message and passes it to tell.
 */
#include "OpenLink.h"

#include <cstdio>

#include "ShortcutFile.h"
#include "core/Files.h"
#include "shell/Shell.h"

namespace linkquill {

namespace {
// The read limit, 64 << 10 = 65536 bytes.
constexpr std::size_t kMaxShortcutBytes = 64u << 10;
constexpr int kShowNormal = 1;
}  // namespace

int OpenLink(const std::string& hostPath, const std::function<void(const std::string&)>& tell) {
    auto refuse = [&](const std::string& why) {
        const std::string message = "Linkquill did not open " + hostPath + ": " + why + ".";
        std::fprintf(stderr, "linkquill: %s\n", message.c_str());
        if (tell) tell(message);
        return 1;
    };
    auto bytes = core::ReadRegularFile(hostPath, kMaxShortcutBytes);
    if (!bytes) return refuse("the file cannot be read (" + bytes.GetError().Description() + ")");
    const auto url = FindShortcutUrl(*bytes);
    if (!url) return refuse("it is not an Internet shortcut (no URL in [InternetShortcut])");
    // The opener takes ANSI text; escaped, an address outside ASCII reaches the browser whole.
    const std::string target = EscapeNonAscii(*url);
    // The address is checked before escaping, because a C1 control such as U+0085 can be caught
    // only as a code point.
    if (const std::string why = RefusalToOpen(*url); !why.empty()) return refuse(why);
    // The address is checked again after escaping, which triples each non-ASCII byte: 700 such
    // bytes grow to 2100, past kMaxOpenUrlBytes.
    if (const std::string why = RefusalToOpen(target); !why.empty()) return refuse(why);
    const win::HANDLE started = win::ShellExecuteA(0, "open", target.c_str(), nullptr, nullptr, kShowNormal);
    // ShellExecute reports success with a value above 32.
    if (started <= 32) return refuse("the web browser could not be started (xdg-open)");
    return 0;
}

}  // namespace linkquill
