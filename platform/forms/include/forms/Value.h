// A property value as form files and the name-keyed property registry carry it: empty, a
// boolean, an integer (written in hex when it was read so, as colours are), a number with a
// fraction, a string (UTF-8) or a blob of bytes (pictures).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace forms {

struct Blob {
    std::vector<std::uint8_t> bytes;
    bool operator==(const Blob&) const = default;
};

class Value {
public:
    enum class Type { Empty, Bool, Int, Float, String, Blob };

    Value() = default;
    Value(bool b) : v_(b) {}                     // NOLINT(google-explicit-constructor)
    Value(int i) : v_(std::int64_t{i}) {}        // NOLINT(google-explicit-constructor)
    Value(std::int64_t i) : v_(i) {}             // NOLINT(google-explicit-constructor)
    Value(double d) : v_(d) {}                   // NOLINT(google-explicit-constructor)
    Value(const char* s) : v_(std::string(s)) {}  // NOLINT(google-explicit-constructor)
    Value(std::string s) : v_(std::move(s)) {}   // NOLINT(google-explicit-constructor)
    Value(std::string_view s) : v_(std::string(s)) {}  // NOLINT(google-explicit-constructor)
    Value(Blob b) : v_(std::move(b)) {}          // NOLINT(google-explicit-constructor)
    static Value Hex(std::uint32_t v) {
        Value r(std::int64_t{v});
        r.hex_ = true;
        return r;
    }

    Type GetType() const { return static_cast<Type>(v_.index()); }
    bool IsEmpty() const { return GetType() == Type::Empty; }
    bool IsHex() const { return hex_ && GetType() == Type::Int; }

    // Conversions as the host's assignment makes them; false when the value cannot convert.
    // A boolean converts to -1 or 0, a number to a boolean by being non-zero, a number with a
    // fraction to an integer by rounding half to even.
    bool ToInt(std::int64_t* out) const;
    bool ToInt32(int* out) const;
    bool ToDouble(double* out) const;
    bool ToBool(bool* out) const;
    bool ToString(std::string* out) const;
    const Blob* AsBlob() const { return std::get_if<Blob>(&v_); }

    // Readable form for messages and tests.
    std::string Describe() const;

    bool operator==(const Value& o) const { return v_ == o.v_; }

private:
    std::variant<std::monostate, bool, std::int64_t, double, std::string, Blob> v_;
    bool hex_ = false;
};

}  // namespace forms
