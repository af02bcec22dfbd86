#include "core/Variant.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/Strings.h"

namespace core {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// &H / &O numbers: up to 32 bits, read as a signed 32-bit pattern (&HFFFFFFFF is -1).
Result<double> ParseRadix(std::string_view digits, int radix) {
    if (digits.empty()) return HostError(kErrTypeMismatch);
    std::uint64_t v = 0;
    for (char c : digits) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return HostError(kErrTypeMismatch);
        // "&O8" fails here, because each digit must be below the radix.
        if (d >= radix) return HostError(kErrTypeMismatch);
        v = v * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(d);
        // Any value past 32 bits overflows, as "&H1FFFFFFFF" does. The whole digit string is then
        // rescanned, so a stray character anywhere still reports a mismatch.
        if (v > 0xFFFFFFFFull) {
            // Keep checking the rest for stray characters: those are a mismatch, not overflow.
            for (char r : digits) {
                const bool hex =
                    (r >= '0' && r <= '9') || (r >= 'a' && r <= 'f') || (r >= 'A' && r <= 'F');
                if (!hex) return HostError(kErrTypeMismatch);
            }
            return HostError(kErrOverflow);
        }
    }
    // The low 32 bits are reinterpreted as signed, so &H80000000 gives -2147483648.
    return static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
}

// Text to a number as the host reads it.
Result<double> ParseNumber(std::string_view text) {
    std::string_view s = Trim(text);
    // Only a bare '&' prefix starts a radix number; a sign before it falls to the decimal path and
    // fails there.
    if (s.size() >= 2 && s[0] == '&') {
        if (s[1] == 'H' || s[1] == 'h') return ParseRadix(s.substr(2), 16);
        if (s[1] == 'O' || s[1] == 'o') return ParseRadix(s.substr(2), 8);
        return HostError(kErrTypeMismatch);
    }
    // norm is rebuilt in a form from_chars accepts: '+' is dropped and a D exponent becomes 'e'.
    // So " 1.5D3 " is read as "1.5e3", which is 1500.
    std::string norm;
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        if (s[i] == '-') norm += '-';
        ++i;
    }
    // intDigits counts integer digits from the first nonzero one. fracLeadingZeros counts zeros
    // after the point before any nonzero digit. Both serve only to place the leading digit when
    // from_chars reports out of range.
    int intDigits = 0, fracLeadingZeros = 0, mantissaDigits = 0;
    bool seenNonZero = false, inFraction = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            ++mantissaDigits;
            if (c != '0') seenNonZero = true;
            if (!inFraction && seenNonZero) ++intDigits;
            if (inFraction && !seenNonZero) ++fracLeadingZeros;
            norm += c;
        } else if (c == '.' && !inFraction) {
            inFraction = true;
            norm += c;
        } else {
            break;
        }
    }
    if (mantissaDigits == 0) return HostError(kErrTypeMismatch);
    long exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        ++i;
        bool negative = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
        const std::size_t start = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            // Stops growing past 100000, so a long run of exponent digits cannot overflow long;
            // that value is already far outside double's range.
            if (exponent < 100000) exponent = exponent * 10 + (s[i] - '0');
            ++i;
        }
        if (i == start) return HostError(kErrTypeMismatch);
        if (negative) exponent = -exponent;
        norm += 'e';
        norm += std::to_string(exponent);
    }
    if (i != s.size()) return HostError(kErrTypeMismatch);
    // All-zero mantissas such as "0.00e999" give 0.0 without calling from_chars.
    if (!seenNonZero) return 0.0;

    double value = 0;
    const auto [end, ec] = std::from_chars(norm.data(), norm.data() + norm.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // Decimal exponent of the leading digit: negative means the value is tiny, not huge.
        const long lead = exponent + (intDigits > 0 ? intDigits - 1 : -(fracLeadingZeros + 1));
        if (lead < 0) return 0.0;
        return HostError(kErrOverflow);
    }
    if (ec != std::errc() || end != norm.data() + norm.size()) return HostError(kErrTypeMismatch);
    if (!std::isfinite(value)) return HostError(kErrOverflow);
    return value;
}

// Rounds half to even and checks the range of the integer target.
template <class Int>
Result<Int> RoundToInt(double v) {
    if (!std::isfinite(v)) return HostError(kErrOverflow);
    // nearbyint uses the current rounding mode, which is round half to even by default: 2.5 gives
    // 2 and 3.5 gives 4. The range check applies to the rounded value, so 32767.5 overflows an
    // Int16.
    const double r = std::nearbyint(v);
    if (r < static_cast<double>(std::numeric_limits<Int>::min()) ||
        r > static_cast<double>(std::numeric_limits<Int>::max()))
        return HostError(kErrOverflow);
    return static_cast<Int>(r);
}

std::string FormatFloating(double v, int precision) {
    char buf[64];
    const auto [end, ec] =
        std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, precision);
    if (ec != std::errc()) return "0";
    std::string out(buf, end);
    // At precision 15, 1e20 is formatted as "1e+20" and returned as "1E+20".
    for (char& c : out)
        if (c == 'e') c = 'E';
    return out;
}

}  // namespace

Variant Variant::Null() {
    Variant v;
    v.v_ = NullTag{};
    return v;
}

Variant Variant::Nothing() {
    Variant v;
    v.v_ = ObjectTag{};
    return v;
}

Variant Variant::FromError(int number) {
    Variant v;
    v.v_ = ErrorValue{number};
    return v;
}

// A missing optional argument is represented as an Error value carrying kErrParamNotFound.
Variant Variant::Missing() {
    return FromError(kErrParamNotFound);
}

const char* Variant::TypeName() const {
    switch (Type()) {
        case VarType::Empty:
            return "Empty";
        case VarType::Null:
            return "Null";
        case VarType::Bool:
            return "Boolean";
        case VarType::Int16:
            return "Integer";
        case VarType::Int32:
            return "Long";
        case VarType::Single:
            return "Single";
        case VarType::Double:
            return "Double";
        case VarType::String:
            return "String";
        case VarType::Color:
            return "OLE_COLOR";
        case VarType::Picture:
            return "Picture";
        case VarType::Bytes:
            return "Byte()";
        case VarType::Object:
            return IsNothing() ? "Nothing" : "Object";
        case VarType::Error:
            return "Error";
    }
    return "Unknown";
}

// Bool and Color count as numeric; String does not, even when its text is a number.
bool Variant::IsNumeric() const {
    switch (Type()) {
        case VarType::Bool:
        case VarType::Int16:
        case VarType::Int32:
        case VarType::Single:
        case VarType::Double:
        case VarType::Color:
            return true;
        default:
            return false;
    }
}

int Variant::ErrorNumber() const {
    const auto* e = std::get_if<ErrorValue>(&v_);
    return e ? e->number : 0;
}

RefCounted* Variant::ObjectPtr() const {
    return object_.Get();
}

Result<double> Variant::ToDouble() const {
    switch (Type()) {
        case VarType::Empty:
            return 0.0;
        case VarType::Null:
            return HostError(kErrInvalidUseOfNull);
        case VarType::Bool:
            // True reads as -1 and False as 0.
            return std::get<bool>(v_) ? -1.0 : 0.0;
        case VarType::Int16:
            return static_cast<double>(std::get<std::int16_t>(v_));
        case VarType::Int32:
            return static_cast<double>(std::get<std::int32_t>(v_));
        case VarType::Single:
            return static_cast<double>(std::get<float>(v_));
        case VarType::Double:
            return std::get<double>(v_);
        case VarType::String:
            return ParseNumber(std::get<std::string>(v_));
        case VarType::Color:
            // Colours are read as signed 32-bit, so 0xFFFFFFFF gives -1.
            return static_cast<double>(static_cast<std::int32_t>(std::get<OleColor>(v_).value));
        default:
            return HostError(kErrTypeMismatch);
    }
}

Result<std::int32_t> Variant::ToInt32() const {
    switch (Type()) {
        case VarType::Bool:
            return std::get<bool>(v_) ? -1 : 0;
        case VarType::Int16:
            return static_cast<std::int32_t>(std::get<std::int16_t>(v_));
        case VarType::Int32:
            return std::get<std::int32_t>(v_);
        case VarType::Color:
            return static_cast<std::int32_t>(std::get<OleColor>(v_).value);
        default: {
            const Result<double> d = ToDouble();
            if (!d) return d.GetError();
            return RoundToInt<std::int32_t>(*d);
        }
    }
}

Result<std::int16_t> Variant::ToInt16() const {
    const Result<double> d = ToDouble();
    if (!d) return d.GetError();
    return RoundToInt<std::int16_t>(*d);
}

Result<float> Variant::ToSingle() const {
    const Result<double> d = ToDouble();
    if (!d) return d.GetError();
    const float f = static_cast<float>(*d);
    // Narrowing to float gives infinity beyond float's range, as with 1e39, and that is reported
    // as Overflow.
    if (!std::isfinite(f)) return HostError(kErrOverflow);
    return f;
}

Result<bool> Variant::ToBool() const {
    if (Type() == VarType::Bool) return std::get<bool>(v_);
    // Trimmed text "true" or "FALSE", in any case, is accepted before numeric parsing. Other text
    // must be a number, with nonzero meaning true.
    if (const std::string* s = StringIf()) {
        const std::string_view t = Trim(*s);
        if (EqualsNoCase(t, "True")) return true;
        if (EqualsNoCase(t, "False")) return false;
    }
    const Result<double> d = ToDouble();
    if (!d) return d.GetError();
    return *d != 0.0;
}

Result<OleColor> Variant::ToColor() const {
    switch (Type()) {
        case VarType::Color:
            return std::get<OleColor>(v_);
        case VarType::Bool:
        case VarType::Int16:
        case VarType::Int32: {
            const Result<std::int32_t> i = ToInt32();
            // ToInt32 always has a value for these three types. Negatives become bit patterns, so
            // -1 gives 0xFFFFFFFF.
            return OleColor(static_cast<std::uint32_t>(*i));
        }
        default: {
            // Colours are 32-bit patterns: both the signed and the unsigned reading fit.
            const Result<double> d = ToDouble();
            if (!d) return d.GetError();
            if (!std::isfinite(*d)) return HostError(kErrOverflow);
            const double r = std::nearbyint(*d);
            // Accepts -2147483648 to 4294967295, so -1.0 and 4294967295.0 both give 0xFFFFFFFF.
            if (r < -2147483648.0 || r > 4294967295.0) return HostError(kErrOverflow);
            const auto bits = r < 0 ? static_cast<std::uint32_t>(static_cast<std::int32_t>(r))
                                    : static_cast<std::uint32_t>(r);
            return OleColor(bits);
        }
    }
}

Result<std::string> Variant::ToString() const {
    switch (Type()) {
        case VarType::Empty:
            return std::string();
        case VarType::Null:
            return HostError(kErrInvalidUseOfNull);
        case VarType::Bool:
            return std::string(std::get<bool>(v_) ? "True" : "False");
        case VarType::Int16:
            return std::to_string(std::get<std::int16_t>(v_));
        case VarType::Int32:
            return std::to_string(std::get<std::int32_t>(v_));
        case VarType::Single:
            // Single uses 7 significant digits and Double uses 15.
            return FormatFloating(std::get<float>(v_), 7);
        case VarType::Double:
            return FormatFloating(std::get<double>(v_), 15);
        case VarType::String:
            return std::get<std::string>(v_);
        case VarType::Color:
            return std::to_string(static_cast<std::int32_t>(std::get<OleColor>(v_).value));
        case VarType::Error:
            return "Error " + std::to_string(ErrorNumber());
        default:
            return HostError(kErrTypeMismatch);
    }
}

Result<ByteArray> Variant::ToBytes() const {
    if (const ByteArray* b = BytesIf()) return *b;
    if (IsNull()) return HostError(kErrInvalidUseOfNull);
    return HostError(kErrTypeMismatch);
}

Result<Variant> Variant::ConvertTo(VarType type) const {
    // A same-type request returns an unchanged copy; that is the only way Empty, Null or Error
    // targets succeed.
    if (type == Type()) return *this;
    auto wrap = [](auto r) -> Result<Variant> {
        if (!r) return r.GetError();
        return Variant(*r);
    };
    switch (type) {
        case VarType::Bool:
            return wrap(ToBool());
        case VarType::Int16:
            return wrap(ToInt16());
        case VarType::Int32:
            return wrap(ToInt32());
        case VarType::Single:
            return wrap(ToSingle());
        case VarType::Double:
            return wrap(ToDouble());
        case VarType::String:
            return wrap(ToString());
        case VarType::Color:
            return wrap(ToColor());
        case VarType::Bytes:
            return wrap(ToBytes());
        case VarType::Picture:
            // Picture and Object convert into each other by relabelling the tag on a copy, which
            // keeps the same object reference.
            if (Type() == VarType::Object) {
                Variant v(*this);
                v.v_ = PictureTag{};
                return v;
            }
            break;
        case VarType::Object:
            if (Type() == VarType::Picture) {
                Variant v(*this);
                v.v_ = ObjectTag{};
                return v;
            }
            break;
        default:
            break;
    }
    // Any other pairing fails, and a Null source reports Invalid use of Null rather than a
    // mismatch.
    if (IsNull()) return HostError(kErrInvalidUseOfNull);
    return HostError(kErrTypeMismatch);
}

bool Variant::operator==(const Variant& o) const {
    // Exact equality needs the same alternative, value and object reference, so Integer 1 differs
    // from Double 1.0.
    return v_ == o.v_ && object_ == o.object_;
}

bool ValuesEqual(const Variant& a, const Variant& b) {
    if (a.IsNumeric() && b.IsNumeric()) return *a.ToDouble() == *b.ToDouble();
    // Object-like values are equal only when they refer to the same object.
    if (a.IsObjectLike() && b.IsObjectLike()) return a.ObjectPtr() == b.ObjectPtr();
    if (a.Type() != b.Type()) return false;
    return a == b;
}

}  // namespace core
