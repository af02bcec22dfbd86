/*
 * Reads and writes double-quoted text literals with backslash escapes, checking UTF-8 on the way.
 * ReadQuotedText decodes a literal starting at its opening quote. AppendQuotedText writes text so
 * that ReadQuotedText reads the same bytes back under the same rules. The rules decide whether raw
 * control characters are allowed and whether \xNN means a byte or a character.
 */
#include "core/QuotedText.h"

#include <algorithm>

#include "core/Ansi.h"
#include "core/Guid.h"

namespace core {

// Returns the byte count of a well-formed character at i, or 0. Lead bytes C0, C1 and F5 to FF are
// refused, which rules out two-byte overlong forms. E0 80 80 is refused as overlong, and ED A0 80
// because it encodes a surrogate.
std::size_t Utf8SequenceLength(std::string_view s, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    std::size_t n;
    char32_t cp;
    if (b0 < 0x80) return 1;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        n = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        n = 3;
        cp = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        n = 4;
        cp = b0 & 0x07;
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    if ((n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000)) return 0;  // overlong
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

bool IsValidUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = Utf8SequenceLength(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

QuotedTextError ReadQuotedText(std::string_view text, std::size_t& pos, std::string& out,
                               const QuotedTextRules& rules) {
    out.clear();
    ++pos;  // the opening quote
    // Room for the raw text up to the closing quote, which the text never outgrows: a long text
    // grown a piece at a time would keep up to twice its size.
    std::size_t raw = pos;
    // A backslash skips itself and the byte after it, so an escaped quote does not end the scan. A
    // trailing backslash can carry raw one past the end, hence the min below.
    while (raw < text.size() && text[raw] != '"' && text[raw] != '\n' && text[raw] != '\r')
        raw += text[raw] == '\\' ? 2 : 1;
    out.reserve(std::min(raw, text.size()) - pos);
    // Escapes always give whole characters, so the text is UTF-8 when its raw parts are; a
    // fault there is reported once the whole text is read.
    bool utf8 = true;
    while (true) {
        // Errors other than escape errors leave pos on the offending character; escape errors put
        // it back on the backslash.
        if (pos >= text.size()) return QuotedTextError::Unclosed;
        const auto c = static_cast<unsigned char>(text[pos]);
        if (c == '"') {
            ++pos;
            return utf8 ? QuotedTextError::None : QuotedTextError::NotUtf8;
        }
        if (c == '\n' || c == '\r') return QuotedTextError::LineBreak;
        if (c == '\0') return QuotedTextError::Nul;
        // Tab counts as a control here, so a raw tab needs rawControlsAllowed; NUL is refused even
        // then.
        if ((c < 0x20 || c == 0x7F) && !rules.rawControlsAllowed)
            return QuotedTextError::ControlCharacter;
        if (c != '\\') {
            const std::size_t n = c < 0x80 ? 1 : Utf8SequenceLength(text, pos);
            // A byte that starts no valid sequence is kept as it is, and the literal is then
            // reported as NotUtf8 once its closing quote is reached.
            if (n == 0) {
                utf8 = false;
                out += static_cast<char>(c);
                ++pos;
            } else {
                out.append(text.substr(pos, n));
                pos += n;
            }
            continue;
        }
        if (pos + 1 >= text.size()) return QuotedTextError::Unclosed;
        const std::size_t escape = pos;
        const char e = text[pos + 1];
        pos += 2;
        switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'x': {
                const int hi = pos < text.size() ? detail::HexDigit(text[pos]) : -1;
                const int lo = pos + 1 < text.size() ? detail::HexDigit(text[pos + 1]) : -1;
                if (hi < 0 || lo < 0) {
                    pos = escape;
                    return QuotedTextError::BadHexEscape;
                }
                const int v = hi * 16 + lo;
                // In character mode \xE9 is passed on as the code point U+00E9, not as the single
                // byte E9, and \x00 is refused.
                if (rules.hexEscapeIsCharacter) {
                    if (v == 0) {
                        pos = escape;
                        return QuotedTextError::NulEscape;
                    }
                    AppendUtf8(out, static_cast<char32_t>(v));
                } else {
                    out += static_cast<char>(v);
                }
                pos += 2;
                break;
            }
            default:
                pos = escape;
                return QuotedTextError::UnknownEscape;
        }
    }
}

namespace {

void AppendHexEscape(std::string& out, unsigned char b) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += "\\x";
    out += kHex[b >> 4];
    out += kHex[b & 15];
}

}  // namespace

// Writes the named escapes, \xNN for other control bytes, and valid UTF-8 unchanged.
void AppendQuotedText(std::string& out, std::string_view s, const QuotedTextRules& rules) {
    out += '"';
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const char* named = nullptr;
        switch (c) {
            case '"': named = "\\\""; break;
            case '\\': named = "\\\\"; break;
            case '\n': named = "\\n"; break;
            case '\r': named = "\\r"; break;
            case '\t': named = "\\t"; break;
            default: break;
        }
        if (named) {
            out += named;
            ++i;
            continue;
        }
        if (c < 0x20 || c == 0x7F) {
            AppendHexEscape(out, c);
            ++i;
            continue;
        }
        const std::size_t n = Utf8SequenceLength(s, i);
        // In character mode a \xNN escape would read back as a code point and change the bytes. So
        // there the stray byte is written raw, and ReadQuotedText reports it as NotUtf8.
        if (n == 0) {
            // A stray byte: as an escape it survives the trip where \x means a byte.
            if (rules.hexEscapeIsCharacter) out += static_cast<char>(c);
            else AppendHexEscape(out, c);
            ++i;
            continue;
        }
        out.append(s.substr(i, n));
        i += n;
    }
    out += '"';
}

}  // namespace core
