/*
 * Reads and edits Internet shortcut files by byte position. Parse walks the lines once and
 * records, for each of the three URL sections, the first URL key's value and line as offsets into
 * the bytes; FindShortcutUrl and ReplaceShortcutUrl both start from that record.
 * ReplaceShortcutUrl splices a new value over the main key and cuts .A and .W lines that disagree
 * with it, copying all other bytes. The remaining functions convert and check URL text: fitting it
 * to the code page, percent-escaping, UTF-7 decoding, splitting off the scheme and deciding what
 * may be opened.
 */
#include "ShortcutFile.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/Ansi.h"
#include "core/Base64.h"
#include "core/Strings.h"

namespace linkquill {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// One URL key of a section: where its value lies in the file and where its line does.
struct UrlKey {
    bool found = false;
    // These are offsets into the whole file, not the line, so a replacement can splice at them
    // directly.
    std::size_t valueBegin = 0, valueEnd = 0;  // the value, without the spaces round it
    // lineNext lies past the line end, CRLF included, so cutting [lineBegin, lineNext) removes the
    // line whole.
    std::size_t lineBegin = 0, lineNext = 0;   // the line with its line end
    // A view into the parsed bytes; it lives only as long as they do.
    std::string_view raw;
};

struct ParsedFile {
    bool utf8 = false;  // a byte-order mark says the text is UTF-8, not the ANSI code page
    UrlKey main, ansi, wide;  // [InternetShortcut], [InternetShortcut.A], [InternetShortcut.W]
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Section and key names match in any case. Lines that start with ';' or '#' after blanks are
// skipped, and keys before any section header are ignored.
ParsedFile Parse(std::string_view bytes) {
    ParsedFile file;
    std::size_t pos = 0;
    if (bytes.starts_with(kBom)) {
        file.utf8 = true;
        pos = kBom.size();
    }
    UrlKey* section = nullptr;  // the URL key of the section we are in, if it is one of ours
    while (pos < bytes.size()) {
        const std::size_t begin = pos;
        std::size_t end = bytes.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = bytes.size();
        // A lone CR, a lone LF or CRLF ends a line: for "a\r\nb" the first line has end 1 and next
        // 3.
        std::size_t next = end;
        if (next < bytes.size() && bytes[next++] == '\r' && next < bytes.size() && bytes[next] == '\n')
            ++next;
        pos = next;

        const std::string_view line = bytes.substr(begin, end - begin);
        std::size_t i = 0;
        while (i < line.size() && IsBlank(line[i])) ++i;
        if (i == line.size() || line[i] == ';' || line[i] == '#') continue;
        if (line[i] == '[') {
            // Without a closing bracket, the rest of the line is taken as the name.
            const std::size_t close = line.find(']', i);
            const std::string_view name =
                Trim(line.substr(i + 1, close == std::string_view::npos ? std::string_view::npos
                                                                         : close - i - 1));
            // Any other section clears section, so URL keys in it are passed over.
            section = core::EqualsNoCase(name, "InternetShortcut")     ? &file.main
                      : core::EqualsNoCase(name, "InternetShortcut.A") ? &file.ansi
                      : core::EqualsNoCase(name, "InternetShortcut.W") ? &file.wide
                                                                       : nullptr;
            continue;
        }
        const std::size_t eq = line.find('=', i);
        // Only the first URL key of a section counts; a repeated section header keeps it too,
        // since found stays set.
        if (!section || section->found || eq == std::string_view::npos ||
            !core::EqualsNoCase(Trim(line.substr(i, eq - i)), "URL"))
            continue;
        std::size_t vb = eq + 1, ve = line.size();
        while (vb < ve && IsBlank(line[vb])) ++vb;
        while (ve > vb && IsBlank(line[ve - 1])) --ve;
        *section = UrlKey{true, begin + vb, begin + ve, begin, next, line.substr(vb, ve - vb)};
    }
    return file;
}

// Walks code points. A U+FFFD from NextCodePoint is accepted only where the bytes it covered are
// U+FFFD's own three-byte form, so one reported for any other bytes makes the text invalid.
bool ValidUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t at = i;
        const char32_t cp = core::NextCodePoint(s, i);
        if (cp == 0xFFFD && s.substr(at, i - at) != "\xEF\xBF\xBD") return false;
    }
    return true;
}

// The text of a value of the main or .A section.
std::string Decode(const ParsedFile& file, std::string_view raw) {
    // Text after a byte-order mark is taken as UTF-8 only if it is valid; otherwise, and in any
    // file without the mark, it is read as ANSI.
    return file.utf8 && ValidUtf8(raw) ? std::string(raw) : core::AnsiToUtf8(raw);
}

// True when the round trip through the code page gives back the same text, that is, when the code
// page holds every character.
bool FitsAnsi(std::string_view utf8) { return core::AnsiToUtf8(core::Utf8ToAnsi(utf8)) == utf8; }

// The .W value wins only when its text does not fit the code page; the .A section is never read
// here.
std::string Effective(const ParsedFile& file) {
    if (file.wide.found) {
        // The ANSI value of an address the code page cannot hold is only an approximation.
        std::string wide = Utf7ToUtf8(file.wide.raw);
        if (!FitsAnsi(wide)) return wide;
    }
    return Decode(file, file.main.raw);
}

// Escapes every byte it is given: 0xE9 gives "%E9", since 0xE9 >> 4 is 14 ('E') and 0xE9 & 15 is
// 9.
void AppendEscaped(std::string& out, std::string_view utf8) {
    constexpr char kHex[] = "0123456789ABCDEF";
    for (unsigned char b : utf8) {
        out += '%';
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
}

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The scheme before the first colon, lower case; empty when the text starts without one.
std::string SchemeOf(std::string_view url) {
    std::size_t i = 0;
    // The first character must be a letter; digits, '+', '-' and '.' are allowed after it.
    // "Mailto:x" gives "mailto", while "1a:b", and "http" with no colon, give empty.
    while (i < url.size() && (IsAlpha(url[i]) || (i > 0 && ((url[i] >= '0' && url[i] <= '9') ||
                                                            url[i] == '+' || url[i] == '-' ||
                                                            url[i] == '.'))))
        ++i;
    if (i == 0 || i >= url.size() || url[i] != ':') return {};
    std::string scheme(url.substr(0, i));
    for (char& c : scheme)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return scheme;
}

}  // namespace

std::optional<std::string> FindShortcutUrl(std::string_view bytes) {
    const ParsedFile file = Parse(bytes);
    if (!file.main.found) return std::nullopt;
    return Effective(file);
}

std::optional<std::string> ReplaceShortcutUrl(std::string_view bytes, std::string_view url) {
    const ParsedFile file = Parse(bytes);
    if (!file.main.found) return std::nullopt;
    // The address box holds what the ANSI code page can: an address beyond it comes back
    // escaped, and is the same address.
    auto same = [url](const std::string& text) { return text == url || UrlForAnsi(text) == url; };
    if (same(Effective(file))) return std::string(bytes);

    // A file with a byte-order mark takes the URL as UTF-8; any other gets it in the code page,
    // escaped first so nothing is lost in the conversion.
    const std::string value = file.utf8 ? std::string(url) : core::Utf8ToAnsi(UrlForAnsi(url));
    struct Edit {
        std::size_t begin, end;
        std::string_view text;
    };
    std::vector<Edit> edits{{file.main.valueBegin, file.main.valueEnd, value}};
    // .A is kept when it already holds the new value byte for byte or decodes to the same address;
    // .W is kept when its UTF-7 decodes to it. Any other is cut, line end and all.
    if (file.ansi.found && file.ansi.raw != value && !same(Decode(file, file.ansi.raw)))
        edits.push_back({file.ansi.lineBegin, file.ansi.lineNext, {}});
    if (file.wide.found && !same(Utf7ToUtf8(file.wide.raw)))
        edits.push_back({file.wide.lineBegin, file.wide.lineNext, {}});
    // The splice walks the bytes forwards, and .A or .W sections may come before the main one;
    // each edit lies within its own line, so none overlap.
    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.begin < b.begin; });

    std::string out;
    std::size_t pos = 0;
    for (const Edit& e : edits) {
        out.append(bytes.substr(pos, e.begin - pos));
        out.append(e.text);
        pos = e.end;
    }
    out.append(bytes.substr(pos));
    return out;
}

// Works code point by code point, so a character the code page lacks is escaped as all of its
// UTF-8 bytes: a three-byte character becomes nine characters of escapes.
std::string UrlForAnsi(std::string_view url) {
    std::string out;
    for (std::size_t i = 0; i < url.size();) {
        const std::size_t at = i;
        core::NextCodePoint(url, i);
        const std::string_view one = url.substr(at, i - at);
        if (FitsAnsi(one))
            out.append(one);
        else
            AppendEscaped(out, one);
    }
    return out;
}

std::string Utf7ToUtf8(std::string_view s) {
    std::string out;
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i++];
        // Bytes of 0x80 and above are not UTF-7, and each gives one U+FFFD.
        if (static_cast<unsigned char>(c) >= 0x80) {
            core::AppendUtf8(out, 0xFFFD);
            continue;
        }
        if (c != '+') {
            out += c;
            continue;
        }
        if (i < s.size() && s[i] == '-') {  // "+-" is the plus sign itself
            out += '+';
            ++i;
            continue;
        }
        // Base64 of UTF-16 code units, up to the first character outside the alphabet; a '-'
        // there only ends the run.
        std::uint32_t bits = 0;
        int count = 0;
        char32_t high = 0;
        for (int v; i < s.size() && (v = core::Base64Sextet(s[i])) >= 0; ++i) {
            // Sextets gather in bits until 16 are there: "+AGE-" gives 0, 6 and 4, eighteen bits
            // whose first sixteen are 0x0061, 'a', with two zero bits left over.
            bits = (bits << 6) | static_cast<std::uint32_t>(v);
            count += 6;
            if (count < 16) continue;
            count -= 16;
            const char32_t unit = (bits >> count) & 0xFFFF;
            // Only the leftover bits are kept, so bits never holds more than 20.
            bits &= (1u << count) - 1;
            // A high surrogate waits for its low one. A second high, a lone low, or a plain unit
            // after a high each put U+FFFD for what is unpaired.
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                if (high) core::AppendUtf8(out, 0xFFFD);
                high = unit;
            } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
                core::AppendUtf8(out, high ? 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00)
                                           : 0xFFFD);
                high = 0;
            } else {
                if (high) core::AppendUtf8(out, 0xFFFD);
                high = 0;
                core::AppendUtf8(out, unit);
            }
        }
        // A high surrogate still waiting at the end of the run is unpaired.
        if (high) core::AppendUtf8(out, 0xFFFD);
        // A '-' that ends the run is dropped; any other character stays for the outer loop to
        // copy.
        if (i < s.size() && s[i] == '-') ++i;
    }
    return out;
}

// Works byte by byte, so a two-byte UTF-8 character becomes six characters; ASCII is left as it
// is.
std::string EscapeNonAscii(std::string_view url) {
    std::string out;
    for (std::size_t i = 0; i < url.size(); ++i) {
        if (static_cast<unsigned char>(url[i]) < 0x80)
            out += url[i];
        else
            AppendEscaped(out, url.substr(i, 1));
    }
    return out;
}

UrlParts SplitUrl(std::string_view url) {
    const std::pair<std::string_view, UrlParts::Kind> schemes[] = {
        {"http://", UrlParts::Http}, {"https://", UrlParts::Https}, {"ftp://", UrlParts::Ftp}};
    for (const auto& [scheme, kind] : schemes)
        if (url.size() >= scheme.size() && core::EqualsNoCase(url.substr(0, scheme.size()), scheme))
            return {kind, std::string(url.substr(0, scheme.size())),
                    std::string(url.substr(scheme.size()))};
    return {UrlParts::Other, {}, std::string(url)};
}

std::string RefusalToOpen(std::string_view url) {
    for (std::size_t i = 0; i < url.size();) {
        // Checked by code point, so C1 controls written as two UTF-8 bytes are caught along with
        // C0 and DEL.
        const char32_t cp = core::NextCodePoint(url, i);
        if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return "the address holds control characters";
    }
    if (url.size() > kMaxOpenUrlBytes) return "the address is longer than 2048 bytes";
    const std::string scheme = SchemeOf(url);
    if (scheme.empty()) return "the address has no scheme";
    // rest is what follows "scheme:".
    const std::string_view rest = url.substr(scheme.size() + 1);
    if (scheme == "http" || scheme == "https" || scheme == "ftp") {
        if (!rest.starts_with("//") || rest.size() == 2 || rest[2] == '/')
            return "the address names no host";
        return {};
    }
    if (scheme == "mailto") return rest.empty() ? "the address names no one to write to" : "";
    return "only web, ftp and mail addresses are opened, not \"" + scheme + ":\" links";
}

}  // namespace linkquill
