// Internet shortcut files as other programs write them: sections and keys in any letter case,
// a property section before [InternetShortcut], keys after URL, any line ends, a UTF-8 byte-order
// mark, and the [InternetShortcut.W] copy of the URL in UTF-7 for addresses the ANSI code page
// cannot hold. Text in and out is UTF-8; file bytes are the file's own.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace linkquill {

// The URL of the file's [InternetShortcut] section, or nothing when it has no URL key there (the
// file is then read by the program's old two-field rule).
std::optional<std::string> FindShortcutUrl(std::string_view bytes);

// The file with the URL of [InternetShortcut] replaced by `url` and a URL of the .A or .W
// section that would contradict it removed; every other byte kept. The same bytes when the file
// already says `url` (or what UrlForAnsi makes of it); nothing when the file has no URL key in
// [InternetShortcut].
std::optional<std::string> ReplaceShortcutUrl(std::string_view bytes, std::string_view url);

// The URL as ANSI-code-page text can carry it: characters the code page lacks are written as
// percent-escaped UTF-8, which every browser reads as the same address.
std::string UrlForAnsi(std::string_view url);

// The URL with every byte outside ASCII percent-escaped, as it is handed to the browser.
std::string EscapeNonAscii(std::string_view url);

// RFC 2152 UTF-7 (as the .W section is written) to UTF-8; malformed input decodes to U+FFFD.
std::string Utf7ToUtf8(std::string_view utf7);

// How a save writes the scheme of a loaded URL.
struct UrlParts {
    enum Kind { Http, Https, Ftp, Other } kind = Other;
    std::string prefix;   // "http://" (as written, any case) ... ; empty for Other
    std::string address;  // what follows the prefix; the whole URL for Other
};
UrlParts SplitUrl(std::string_view url);

// Why `url` may not be handed to the browser, or empty when it may: http, https and ftp with
// "//" and a host, mailto with an address, no control characters, at most kMaxOpenUrlBytes.
inline constexpr std::size_t kMaxOpenUrlBytes = 2048;
std::string RefusalToOpen(std::string_view url);

}  // namespace linkquill
