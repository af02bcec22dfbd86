// The text form of a property bag (see ole/PropertyBag.h for the grammar).
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "core/Base64.h"
#include "core/NumberText.h"
#include "core/QuotedText.h"
#include "ole/PropertyBag.h"
#include "ole/TypeInfo.h"

namespace ole {
namespace {

using core::Variant;
using core::VarType;

// ---------------------------------------------------------------------------------------------
// Writing

// Bag text: \xHH is the byte HH, so any bytes survive the trip; raw control characters are
// refused.
constexpr core::QuotedTextRules kTextRules{.hexEscapeIsCharacter = false, .rawControlsAllowed = false};
// Bag numbers: exponents, & and ! only, and an unsuffixed integer is always an Integer, since
// the writer gives every other type its suffix.
constexpr core::NumberRules kNumberRules{
    .exponents = true, .integerSuffix = false, .hexSuffixes = false, .wideIntegers = false};

// Writes s as quoted text under kTextRules, so FromText reads back the same bytes.
std::string Quote(std::string_view s) {
    std::string out;
    core::AppendQuotedText(out, s, kTextRules);
    return out;
}

// Without a precision, to_chars writes the shortest text that reads back to the same value.
template <class F>
core::Result<std::string> FormatFloat(F v) {
    if (!std::isfinite(v))
        return core::Error(core::kErrInvalidPropertyValue,
                           "A number that is not finite cannot be saved");
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    if (ec != std::errc()) return core::HostError(core::kErrOverflow);
    return std::string(buf, end);
}

// The text after "key = " for one entry. Picture bytes become blob("ref") when a blob store is
// given and picture("base64") otherwise.
core::Result<std::string> FormatValue(const PropertyBag::Entry& e, BlobStore* blobs) {
    const Variant& v = e.value;
    if (e.picture) {
        const core::ByteArray* bytes = v.BytesIf();
        if (!bytes) return core::HostError(core::kErrInvalidPicture);
        if (blobs) {
            auto ref = blobs->Put(*bytes);
            if (!ref) return ref.GetError();
            return "blob(" + Quote(*ref) + ")";
        }
        return "picture(\"" + core::Base64Encode(*bytes) + "\")";
    }
    switch (v.Type()) {
        case VarType::Empty:
            return std::string("empty");
        case VarType::Null:
            return std::string("null");
        case VarType::Bool:
            return std::string(*v.ToBool() ? "true" : "false");
        // Only Int16 is written bare; every other number gets a suffix or a point, so the reader
        // can tell the types apart.
        case VarType::Int16:
            return std::to_string(*v.ToInt16());
        case VarType::Int32:
            return std::to_string(*v.ToInt32()) + "&";
        case VarType::Single: {
            // Formatting as float gives its shortest text: 0.1f is written "0.1!" rather than
            // "0.10000000149011612!".
            auto s = FormatFloat(static_cast<float>(*v.ToDouble()));  // exact for a Single
            if (!s) return s;
            return *s + "!";
        }
        case VarType::Double: {
            auto s = FormatFloat(*v.ToDouble());
            if (!s) return s;
            // A whole Double such as 3 becomes "3.0", which would otherwise read back as an
            // Integer.
            if (s->find_first_of(".e") == std::string::npos) *s += ".0";
            return s;
        }
        case VarType::String:
            return Quote(*v.StringIf());
        case VarType::Color: {
            char buf[16];
            // Always 0x and eight upper-case hex digits, e.g. 0x00FF8000.
            std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(v.ToColor()->value));
            return std::string(buf);
        }
        case VarType::Bytes:
            return "bytes(\"" + core::Base64Encode(*v.BytesIf()) + "\")";
        case VarType::Error:
            return "error(" + std::to_string(v.ErrorNumber()) + ")";
        case VarType::Object:
        case VarType::Picture:
            // Only Nothing has a text form among objects; every other object falls through to the
            // type mismatch below.
            if (v.IsNothing()) return std::string("nothing");
            break;
    }
    return core::Error(core::kErrTypeMismatch, "Only pictures can be stored as objects");
}

// ---------------------------------------------------------------------------------------------
// Reading

class Parser {
  public:
    // Only views are kept, so text and blobs must outlive the parser.
    Parser(std::string_view text, const BlobStore* blobs) : text_(text), blobs_(blobs) {}

    core::Result<PropertyBag> Run() {
        PropertyBag bag;
        std::size_t start = 0;
        // <= also parses the piece after a final newline, so "a = 1\n" gives the lines "a = 1" and
        // an empty one, and empty text gives one empty line.
        while (start <= text_.size()) {
            std::size_t end = text_.find('\n', start);
            if (end == std::string_view::npos) end = text_.size();
            std::string_view line = text_.substr(start, end - start);
            // CRLF line ends are accepted.
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            ++lineNo_;
            // The first bad line stops parsing, and the bag parsed so far is dropped.
            if (core::Error e = ParseLine(line, bag)) return e;
            start = end + 1;
        }
        return bag;
    }

  private:
    // Every parse error is a file-format error that names the current line.
    core::Error Fail(const std::string& what) const {
        return core::Error(core::kErrInvalidFileFormat,
                           "Invalid file format: line " + std::to_string(lineNo_) + ": " + what);
    }

    // Only space and tab count as blanks.
    static bool IsBlank(char c) { return c == ' ' || c == '\t'; }
    void SkipBlanks() {
        while (pos_ < line_.size() && IsBlank(line_[pos_])) ++pos_;
    }
    bool AtEnd() const { return pos_ >= line_.size(); }
    char Peek() const { return AtEnd() ? '\0' : line_[pos_]; }

    core::Error ParseLine(std::string_view line, PropertyBag& bag) {
        line_ = line;
        pos_ = 0;
        SkipBlanks();
        // Blank lines and lines whose first non-blank is # are skipped.
        if (AtEnd() || Peek() == '#') return {};
        const std::size_t keyStart = pos_;
        while (!AtEnd() && !IsBlank(Peek()) && Peek() != '=') ++pos_;
        const std::string_view key = line_.substr(keyStart, pos_ - keyStart);
        if (!PropertyBag::IsValidKey(key)) return Fail("bad property name");
        // A name given twice is an error here, although writing it to the bag would only replace
        // it.
        if (bag.Contains(key)) return Fail("'" + std::string(key) + "' appears twice");
        SkipBlanks();
        if (Peek() != '=') return Fail("'=' expected after the name");
        ++pos_;
        SkipBlanks();
        PropertyBag::Entry entry;
        if (core::Error e = ParseValue(entry)) return e;
        SkipBlanks();
        // A # comment may follow the value on the same line.
        if (!AtEnd() && Peek() != '#') return Fail("unexpected text after the value");
        // Picture values keep their bytes undecoded; a write error becomes a format error carrying
        // this line's number.
        core::Error e = entry.picture ? bag.WritePictureData(key, *entry.value.BytesIf())
                                      : bag.WriteProperty(key, entry.value);
        if (e) return Fail(e.Description());
        return {};
    }

    // The first character picks the kind: a quote reads text, a digit or '-' a number, a letter a
    // word.
    core::Error ParseValue(PropertyBag::Entry& entry) {
        const char c = Peek();
        if (c == '"') {
            std::string s;
            if (core::Error e = ParseString(s)) return e;
            entry.value = Variant(std::move(s));
            return {};
        }
        if (c == '-' || (c >= '0' && c <= '9')) return ParseNumber(entry);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return ParseWord(entry);
        return Fail("value expected");
    }

    core::Error ParseString(std::string& out) {
        using E = core::QuotedTextError;
        switch (core::ReadQuotedText(line_, pos_, out, kTextRules)) {
            case E::None: return {};
            case E::Unclosed: return Fail("unterminated text");
            case E::LineBreak:
            case E::Nul:
            case E::ControlCharacter: return Fail("control character in text");
            case E::UnknownEscape: return Fail("unknown escape in text");
            case E::BadHexEscape:
            case E::NulEscape: return Fail("bad \\x escape");
            case E::NotUtf8: return Fail("text is not valid UTF-8");
        }
        // Reached only by a value that no case above names.
        return Fail("unterminated text");
    }

    core::Error ParseNumber(PropertyBag::Entry& entry) {
        using E = core::NumberError;
        // ReadNumber works out the number's type from its suffix under kNumberRules.
        switch (core::ReadNumber(line_, pos_, entry.value, kNumberRules)) {
            case E::None: return {};
            case E::Malformed: return Fail("bad number");
            case E::FractionSuffix: return Fail("a Long has no fraction");
            case E::SignedHex: return Fail("a colour has no sign");
            case E::NoHexDigits: return Fail("colour digits expected");
            case E::HexTooLong: return Fail("colour has more than eight digits");
            case E::OutOfRange: return Fail("number out of range");
        }
        return Fail("bad number");
    }

    // Reads "(" quoted ")" after a function word.
    core::Error ParseQuotedArgument(std::string& out) {
        // Blanks may appear inside the parentheses but not before '('.
        if (Peek() != '(') return Fail("'(' expected");
        ++pos_;
        SkipBlanks();
        if (Peek() != '"') return Fail("quoted text expected");
        if (core::Error e = ParseString(out)) return e;
        SkipBlanks();
        if (Peek() != ')') return Fail("')' expected");
        ++pos_;
        return {};
    }

    core::Error ParseBase64Argument(core::ByteArray& out) {
        std::string text;
        if (core::Error e = ParseQuotedArgument(text)) return e;
        auto bytes = core::Base64Decode(text);
        if (!bytes) return Fail("bad base64 data");
        out = std::move(*bytes);
        return {};
    }

    // Words are letters only, matched with NamesEqual; an argument's '(' must follow the word
    // directly.
    core::Error ParseWord(PropertyBag::Entry& entry) {
        const std::size_t start = pos_;
        while (!AtEnd() && ((Peek() >= 'a' && Peek() <= 'z') || (Peek() >= 'A' && Peek() <= 'Z')))
            ++pos_;
        const std::string_view word = line_.substr(start, pos_ - start);
        if (NamesEqual(word, "true")) {
            entry.value = Variant(true);
        } else if (NamesEqual(word, "false")) {
            entry.value = Variant(false);
        } else if (NamesEqual(word, "empty")) {
            entry.value = Variant();
        } else if (NamesEqual(word, "null")) {
            entry.value = Variant::Null();
        } else if (NamesEqual(word, "nothing")) {
            entry.value = Variant::Nothing();
        } else if (NamesEqual(word, "error")) {
            // Only decimal digits, no sign or blanks, at most 65535: "error(7)" works, and a run
            // of digits too long for int fails in from_chars.
            if (Peek() != '(') return Fail("'(' expected");
            ++pos_;
            const std::size_t numStart = pos_;
            while (!AtEnd() && Peek() >= '0' && Peek() <= '9') ++pos_;
            const std::string_view digits = line_.substr(numStart, pos_ - numStart);
            int n = 0;
            const auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
            if (digits.empty() || ec != std::errc() || n > 65535) return Fail("bad error number");
            if (Peek() != ')') return Fail("')' expected");
            ++pos_;
            entry.value = Variant::FromError(n);
        } else if (NamesEqual(word, "bytes")) {
            core::ByteArray bytes;
            if (core::Error e = ParseBase64Argument(bytes)) return e;
            entry.value = Variant(std::move(bytes));
        } else if (NamesEqual(word, "picture")) {
            core::ByteArray bytes;
            if (core::Error e = ParseBase64Argument(bytes)) return e;
            entry.value = Variant(std::move(bytes));
            entry.picture = true;
        } else if (NamesEqual(word, "blob")) {
            std::string ref;
            if (core::Error e = ParseQuotedArgument(ref)) return e;
            // A blob reference can be resolved only through a blob store.
            if (!blobs_) return Fail("a picture blob needs its binary file");
            auto bytes = blobs_->Get(ref);
            if (!bytes)
                return Fail("picture blob '" + ref + "': " + bytes.GetError().Description());
            entry.value = Variant(std::move(*bytes));
            entry.picture = true;
        } else {
            return Fail("unknown value '" + std::string(word) + "'");
        }
        return {};
    }

    // The text and blob store being read.
    std::string_view text_;
    const BlobStore* blobs_;
    // The line being parsed and the read position within it.
    std::string_view line_;
    std::size_t pos_ = 0;
    // Counts lines from 1 as Run reaches them, for error messages.
    int lineNo_ = 0;
};

}  // namespace

// One "key = value" line per entry, in bag order. The first value that cannot be written ends the
// call with its error and no text.
core::Result<std::string> PropertyBag::ToText(BlobStore* blobs) const {
    std::string out;
    for (const Entry& e : entries_) {
        auto value = FormatValue(e, blobs);
        if (!value) return value.GetError();
        out += e.key;
        out += " = ";
        out += *value;
        out += '\n';
    }
    return out;
}

// Without a blob store, any blob reference in the text fails.
core::Result<PropertyBag> PropertyBag::FromText(std::string_view text, const BlobStore* blobs) {
    return Parser(text, blobs).Run();
}

}  // namespace ole
