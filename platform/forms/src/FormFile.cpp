/*
 * Reads and writes the text form of a control tree, in which each node has a kind, a name, an
 * optional quoted id, key = value properties and nested child nodes. ParseFormFile runs a one-shot
 * recursive-descent Parser that keeps a single position in the text, stops at the first error and
 * reports it with its line and column. Limits on text size, depth, node count, property count,
 * name length and blob size are checked as parsing goes, and a KeyIndex per node rejects a
 * repeated key. WriteFormFile goes the other way, indenting four spaces per level and writing each
 * node's properties before its children, in a shape the parser reads back.
 */
#include "forms/FormFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "core/Guid.h"
#include "core/Base64.h"
#include "core/NumberText.h"
#include "core/QuotedText.h"

namespace forms {

// Linear scan with a case-insensitive key comparison; the pointer points into properties and stays
// valid only until that vector next changes.
const core::Variant* FormNode::Find(std::string_view property) const {
    for (const auto& [key, value] : properties)
        if (EqualsNoCase(key, property)) return &value;
    return nullptr;
}

// An existing key, matched without regard to case, keeps its place and its spelling and only gets
// the new value; a new key is appended, so properties stay in first-set order.
void FormNode::Set(std::string_view property, core::Variant value) {
    for (auto& [key, v] : properties) {
        if (EqualsNoCase(key, property)) {
            v = std::move(value);
            return;
        }
    }
    properties.emplace_back(std::string(property), std::move(value));
}

// ---- Parser ----------------------------------------------------------------------------------

namespace {

// Names start with an ASCII letter or underscore; non-ASCII bytes never start or continue a name.
bool IsIdentStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
// A dot lets a key name the control's own property where the container has one of the same
// name (Object.ToolTipText).
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9') || c == '.'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The keys of one node, so that a repeated key is found without a walk over the node: an
// open-addressed table of each key's hash (without regard to case) and its place in the node.
class KeyIndex {
public:
    // False when the node has `key` already; otherwise it is noted as the node's next property.
    bool Add(std::string_view key, const FormNode& node) {
        // Grows before inserting, so at most half the slots are full and a probe always reaches an
        // empty slot; the first call finds no slots and makes 16. With 16 slots the 9th key gives
        // (8+1)*2 = 18 > 16 and doubles the table to 32.
        if ((count_ + 1) * 2 > slots_.size()) Grow();
        const std::uint64_t hash = Hash(key);
        // Sizes are always powers of two (16, then doubled), so masking does the modulo.
        const std::size_t mask = slots_.size() - 1;
        // Linear probing: walk forward, wrapping, until an equal key or an empty slot is reached.
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& slot = slots_[i];
            if (slot.hash == 0) {
                // The index is the place the property will take, so the caller must append it to
                // node.properties before the next Add; a false return leaves the table unchanged.
                slot = {hash, node.properties.size()};
                ++count_;
                return true;
            }
            // Equal hashes are confirmed against the stored key, so a collision between different
            // keys only costs another probe.
            if (slot.hash == hash && EqualsNoCase(node.properties[slot.index].first, key))
                return false;
        }
    }

private:
    struct Slot {
        std::uint64_t hash = 0;  // 0: empty
        std::size_t index = 0;
    };

    // ASCII letters are lowercased before mixing, so keys that differ only in case hash alike, as
    // EqualsNoCase needs.
    static std::uint64_t Hash(std::string_view key) {
        std::uint64_t h = 14695981039346656037ull;
        for (char c : key) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        }
        // The OR sets the low bit, so a hash is never 0, the value that marks an empty slot.
        return (h ^ (h >> 29)) | 1;
    }

    // Reinserts every used slot into a table twice the size; no keys are compared, since they are
    // already distinct.
    void Grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 16 : old.size() * 2, Slot{});
        const std::size_t mask = slots_.size() - 1;
        for (const Slot& s : old) {
            if (s.hash == 0) continue;
            std::size_t i = s.hash & mask;
            while (slots_[i].hash != 0) i = (i + 1) & mask;
            slots_[i] = s;
        }
    }

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};

// Form files: \xHH is the character U+00HH, and raw tabs and other controls may stand in text.
constexpr core::QuotedTextRules kTextRules{.hexEscapeIsCharacter = true, .rawControlsAllowed = true};
// Form files: no exponents; type suffixes on integers and hex numbers, sized integers.
constexpr core::NumberRules kNumberRules{
    .exponents = false, .integerSuffix = true, .hexSuffixes = true, .wideIntegers = true};

// Single-use: the fields hold the position, running counts checked against the limits and the
// first error, so Run is called once per instance.
class Parser {
public:
    // limits is held by reference and must outlive the parser.
    Parser(std::string_view text, const FormFileLimits& limits) : s_(text), limits_(limits) {}

    core::Result<FormNode> Run() {
        if (s_.size() > limits_.maxBytes) return Fail("the text is too large");
        // A leading UTF-8 byte order mark is skipped.
        if (s_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
        SkipSpace();
        // SkipSpace reports a NUL only through failed_, so each call is followed by this check.
        if (failed_) return error_;
        FormNode root;
        // The whole text must be exactly one node, the root, at depth 1.
        if (!ParseNode(&root, 1)) return error_;
        SkipSpace();
        if (failed_) return error_;
        // Anything but space and comments after the root's closing brace is an error.
        if (pos_ < s_.size()) return Fail("text after the end of the form");
        return root;
    }

private:
    core::Error Fail(const std::string& what) {
        if (!failed_) {
            int line = 1, col = 1;
            for (std::size_t i = 0; i < pos_ && i < s_.size(); ++i) {
                if (s_[i] == '\n') {
                    ++line;
                    col = 1;
                } else {
                    ++col;
                }
            }
            error_ = core::Error(kErrBadFileFormat, "line " + std::to_string(line) + ", column " +
                                                        std::to_string(col) + ": " + what);
            failed_ = true;
        }
        return error_;
    }

    // Counted onwards from the last call, so that many nodes cost one pass over the text.
    int Line() {
        // If pos_ has gone back behind the counted point, the count restarts from the start of the
        // text.
        if (pos_ < linePos_) {
            linePos_ = 0;
            line_ = 1;
        }
        for (; linePos_ < pos_; ++linePos_)
            if (s_[linePos_] == '\n') ++line_;
        return line_;
    }

    void SkipSpace() {
        while (pos_ < s_.size()) {
            const char c = s_[pos_];
            // ';' counts as white space, so it may end a property or stand between any tokens; '#'
            // starts a comment up to the newline, which is then skipped as space.
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ';') {
                ++pos_;
            } else if (c == '#') {
                while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
            } else if (c == '\0') {
                // Stops with pos_ on the NUL so the error points at it; callers must check
                // failed_.
                Fail("a NUL byte in the text");
                return;
            } else {
                return;
            }
        }
    }

    bool Ident(std::string* out) {
        if (pos_ >= s_.size() || !IsIdentStart(s_[pos_])) {
            Fail(pos_ >= s_.size() ? "unexpected end of the text, a name was expected"
                                   : "a name was expected");
            return false;
        }
        const std::size_t start = pos_;
        while (pos_ < s_.size() && IsIdentChar(s_[pos_])) ++pos_;
        // Too long a name rewinds to its first character, so the error's column points at the
        // name's start.
        if (pos_ - start > limits_.maxIdentifier) {
            pos_ = start;
            Fail("a name is too long");
            return false;
        }
        *out = std::string(s_.substr(start, pos_ - start));
        return true;
    }

    // Skips space itself; on a mismatch pos_ stays on the unexpected character for the message.
    bool Expect(char c) {
        SkipSpace();
        if (failed_) return false;
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        Fail(pos_ >= s_.size() ? std::string("unexpected end of the text, '") + c +
                                     "' was expected"
                               : std::string("'") + c + "' was expected");
        return false;
    }

    bool String(std::string* out) {
        using E = core::QuotedTextError;
        // ReadQuotedText reads the string that opens at pos_; on success pos_ ends after it, where
        // parsing goes on.
        switch (core::ReadQuotedText(s_, pos_, *out, kTextRules)) {
            case E::None: return true;
            case E::Unclosed: return Fail("a string is not closed"), false;
            case E::LineBreak: return Fail("a string runs past the end of its line"), false;
            case E::Nul:
            case E::ControlCharacter: return Fail("a NUL byte in a string"), false;
            case E::UnknownEscape: return Fail("an unknown escape in a string"), false;
            case E::BadHexEscape: return Fail("\\x needs two hex digits"), false;
            case E::NulEscape: return Fail("a NUL character in a string"), false;
            case E::NotUtf8: return Fail("a string is not valid UTF-8"), false;
        }
        return false;
    }

    // A type suffix after a number makes its type explicit: % Integer, & Long, ! Single.
    // Without one, an integer is an Integer, a Long or a Double by its size and a number with
    // a fraction a Double, as literals are typed; hex numbers are colours.
    bool Number(core::Variant* out) {
        using E = core::NumberError;
        // ReadNumber reads the number and any type suffix at pos_; EndOfNumber then checks what
        // follows.
        switch (core::ReadNumber(s_, pos_, *out, kNumberRules)) {
            case E::None: return EndOfNumber();
            case E::OutOfRange: return Fail("a number is out of range"), false;
            case E::HexTooLong: return Fail("a hex number has more than 8 digits"), false;
            case E::SignedHex:
            case E::NoHexDigits: return Fail("a malformed hex number"), false;
            case E::Malformed:
            case E::FractionSuffix: return Fail("a malformed number"), false;
        }
        return false;
    }

    bool EndOfNumber() {
        // A number must not run straight into a name character, so 12px, or 1e5 with exponents
        // off, is an error rather than a number followed by a name.
        if (pos_ < s_.size() && IsIdentChar(s_[pos_])) return Fail("a malformed number"), false;
        return true;
    }

    // base64( "..." "..." ): any number of quoted pieces, separated by space, newlines or ';', are
    // joined and decoded as one, which is how WriteValue splits long data.
    bool Blob(core::Variant* out) {
        if (!Expect('(')) return false;
        std::string text;
        while (true) {
            SkipSpace();
            if (failed_) return false;
            if (pos_ < s_.size() && s_[pos_] == ')') {
                ++pos_;
                break;
            }
            if (pos_ >= s_.size() || s_[pos_] != '"')
                return Fail("base64 data must be given as quoted strings"), false;
            std::string part;
            if (!String(&part)) return false;
            // The joined text is held to maxBytes too, checked before each append.
            if (text.size() + part.size() > limits_.maxBytes) return Fail("a blob is too large"), false;
            text += part;
        }
        auto bytes = core::Base64Decode(text);
        if (!bytes) return Fail("malformed base64 data"), false;
        *out = core::Variant(std::move(*bytes));
        return true;
    }

    // The first character picks the kind of value: a quote, a '-' or digit, or a name; a leading
    // '+' or '.' is not a value.
    bool ParseValue(core::Variant* out) {
        SkipSpace();
        if (failed_) return false;
        if (pos_ >= s_.size()) return Fail("unexpected end of the text, a value was expected"), false;
        const char c = s_[pos_];
        if (c == '"') {
            std::string str;
            if (!String(&str)) return false;
            *out = core::Variant(std::move(str));
            return true;
        }
        if (c == '-' || IsDigit(c)) return Number(out);
        if (IsIdentStart(c)) {
            std::string word;
            if (!Ident(&word)) return false;
            // Only these two spellings are booleans; TRUE or tRue ends as an unknown value.
            if (word == "true" || word == "True") {
                *out = core::Variant(true);
                return true;
            }
            if (word == "false" || word == "False") {
                *out = core::Variant(false);
                return true;
            }
            // base64 is the only word followed by more text, the parenthesised blob.
            if (word == "base64") return Blob(out);
            return Fail("unknown value '" + word + "'"), false;
        }
        return Fail("a value was expected"), false;
    }

    // kind name ["progid"] { (key = value | node)* }
    bool ParseNode(FormNode* node, int depth) {
        // The root is depth 1, so maxDepth counts the root; nodes_ counts every node in the file,
        // not per parent.
        if (depth > limits_.maxDepth) return Fail("controls are nested too deeply"), false;
        if (++nodes_ > limits_.maxNodes) return Fail("too many controls"), false;
        // The line is taken at the node's kind, before any of the node is read.
        node->line = Line();
        if (!Ident(&node->kind)) return false;
        SkipSpace();
        if (failed_ || !Ident(&node->name)) return false;
        SkipSpace();
        if (failed_) return false;
        // The optional quoted id stands between the name and the brace.
        if (pos_ < s_.size() && s_[pos_] == '"') {
            if (!String(&node->progId)) return false;
        }
        if (!Expect('{')) return false;
        // A fresh index per node: a key may appear in different nodes but only once in one.
        KeyIndex keys;
        while (true) {
            SkipSpace();
            if (failed_) return false;
            if (pos_ >= s_.size()) return Fail("unexpected end of the text, '}' was expected"), false;
            if (s_[pos_] == '}') {
                ++pos_;
                return true;
            }
            // The item's start is kept so it can be re-read as a child node or pointed at by an
            // error.
            const std::size_t itemStart = pos_;
            std::string word;
            if (!Ident(&word)) return false;
            SkipSpace();
            if (failed_) return false;
            // A name followed by '=' is a property; otherwise the name was a child node's kind,
            // and the child is parsed again from itemStart.
            if (pos_ < s_.size() && s_[pos_] == '=') {
                ++pos_;
                // properties_ counts over the whole file and is raised before the duplicate check,
                // so a repeated key counts too.
                if (++properties_ > limits_.maxProperties) return Fail("too many properties"), false;
                if (!keys.Add(word, *node)) {
                    // Rewinding makes the error point at the repeated key, not at the '='.
                    pos_ = itemStart;
                    return Fail("property " + word + " is given twice"), false;
                }
                core::Variant v;
                if (!ParseValue(&v)) return false;
                // Appended at the index keys.Add noted; a failed value ends the whole parse, so no
                // noted index is left without its property.
                node->properties.emplace_back(std::move(word), std::move(v));
            } else {
                pos_ = itemStart;
                FormNode child;
                if (!ParseNode(&child, depth + 1)) return false;
                node->children.push_back(std::move(child));
            }
        }
    }

    std::string_view s_;
    const FormFileLimits& limits_;
    std::size_t pos_ = 0;
    std::size_t nodes_ = 0;
    std::size_t properties_ = 0;
    std::size_t linePos_ = 0;
    int line_ = 1;
    bool failed_ = false;
    core::Error error_;
};

// ---- Writer ----------------------------------------------------------------------------------

void WriteString(std::string& out, std::string_view s) { core::AppendQuotedText(out, s, kTextRules); }

// Numbers are written without a type suffix: reading gives the same value, and the property
// it is read into gives it its declared type.
void WriteDouble(std::string& out, double d) {
    if (!std::isfinite(d)) d = 0;  // nothing a form file can hold
    // The longest finite double in fixed notation runs to a few hundred characters; the three
    // bytes held back take ".0" and the terminator.
    char buf[400];
    // The shortest text that reads back to the same number, with a fraction always.
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf - 3, d, std::chars_format::fixed);
    // If to_chars fails nothing is kept, and the next line writes 0, giving 0.0.
    char* e = ec == std::errc() ? end : buf;
    if (e == buf) *e++ = '0';
    // A fraction is always added, so 3 is written 3.0 and 1e20 as 100000000000000000000.0; fixed
    // notation is used because the reader takes no exponents.
    if (std::find(buf, e, '.') == e) {
        *e++ = '.';
        *e++ = '0';
    }
    *e = '\0';
    out += buf;
}

// indent is the indent of the property's line; only long base64 data uses it, to place its pieces
// and closing parenthesis.
void WriteValue(std::string& out, const core::Variant& v, const std::string& indent) {
    switch (v.Type()) {
        case core::VarType::Bool:
            out += *v.ToBool() ? "true" : "false";
            break;
        case core::VarType::Int16:
        case core::VarType::Int32:
            out += std::to_string(*v.ToInt32());
            break;
        case core::VarType::Color: {
            char buf[16];
            // Always 8 hex digits, the most the reader accepts, and a hex number reads back as a
            // colour.
            std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(v.ToColor()->value));
            out += buf;
            break;
        }
        case core::VarType::Single:
        case core::VarType::Double:
            WriteDouble(out, *v.ToDouble());
            break;
        case core::VarType::String:
            WriteString(out, *v.StringIf());
            break;
        case core::VarType::Bytes: {
            const std::string b64 = core::Base64Encode(*v.BytesIf());
            out += "base64(";
            constexpr std::size_t kLine = 76;
            // Up to 76 base64 characters stay on the property's line; longer data goes one
            // 76-character quoted piece per line, four spaces deeper, with the closing parenthesis
            // on its own line. 100 characters give pieces of 76 and 24.
            if (b64.size() <= kLine) {
                WriteString(out, b64);
            } else {
                for (std::size_t i = 0; i < b64.size(); i += kLine) {
                    out += '\n';
                    out += indent;
                    out += "    ";
                    WriteString(out, std::string_view(b64).substr(i, kLine));
                }
                out += '\n';
                out += indent;
            }
            out += ')';
            break;
        }
        default:  // Empty, and what a form file cannot hold
            out += "\"\"";
            break;
    }
}

void WriteNode(std::string& out, const FormNode& node, int depth) {
    // Four spaces per depth; the parser ignores indentation, so it only serves someone reading the
    // text.
    const std::string indent(static_cast<std::size_t>(depth) * 4, ' ');
    out += indent + node.kind + " " + node.name;
    // An empty progId writes nothing, so it reads back as empty.
    if (!node.progId.empty()) {
        out += ' ';
        WriteString(out, node.progId);
    }
    out += " {\n";
    // Properties, with their keys as stored, come before children, each list in its stored order.
    for (const auto& [key, value] : node.properties) {
        out += indent + "    " + key + " = ";
        WriteValue(out, value, indent + "    ");
        out += '\n';
    }
    for (const FormNode& child : node.children) WriteNode(out, child, depth + 1);
    out += indent + "}\n";
}

}  // namespace

// Each call makes a new Parser, since a Parser keeps its position and first error.
core::Result<FormNode> ParseFormFile(std::string_view text, const FormFileLimits& limits) {
    return Parser(text, limits).Run();
}

// The root is written at depth 0; the text ends with its closing brace and a newline.
std::string WriteFormFile(const FormNode& node) {
    std::string out;
    WriteNode(out, node, 0);
    return out;
}

}  // namespace forms
